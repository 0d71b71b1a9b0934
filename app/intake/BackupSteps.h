#ifndef TESSEL_BACKUP_STEPS_H
#define TESSEL_BACKUP_STEPS_H

// The steps that the work on the backup folders passes (a job queued, the
// quota's bookkeeping, its removals and writes, a move file by file). A
// test sets a hook to see them, to hold a job at one of them while it asks
// for other work, or to end the process there; without a hook they cost a
// lock and nothing else.

#include <QString>

#include <functional>

namespace tessel::intake {

enum class BackupStep {
    Queued,        // a job was queued; iAhead: the jobs before it, the running one included
    CountBegin,    // the quota's bookkeeping of an order begins (strWhat: its order file)
    QuotaRemoval,  // an old backed-up order is about to be removed (strWhat: its folder)
    QuotaRemoved,  // an old backed-up order has been removed (strWhat: its folder)
    RingWritten,   // the backup's ring has been written (strWhat: the order file)
    TotalWritten,  // the total has been written (strWhat: the order file)
    MarkWritten,   // the order file's count mark has been written (strWhat: the order file)
    MoveBegin,     // a move of an order begins (strWhat: its order file)
    MoveFileMoved, // one file of the order has been moved (strWhat: the file's new path)
    MoveEnded,     // the move of an order has ended (strWhat: its order file)
    ThumbRetry,    // thumbnails not written are tried again (strWhat: the order file)
    Stopping,      // the queue was asked to stop (strWhat empty)
};

using BackupStepHook = std::function<void(BackupStep step, const QString& strWhat, int iAhead)>;

// Sets (or with an empty function clears) the hook; any thread.
void SetBackupStepHook(BackupStepHook hook);
// Calls the hook, when one is set, in the calling thread.
void BackupStepReached(BackupStep step, const QString& strWhat, int iAhead = 0);

} // namespace tessel::intake

#endif
