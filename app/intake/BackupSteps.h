#ifndef TESSEL_BACKUP_STEPS_H
#define TESSEL_BACKUP_STEPS_H

// The steps that the work on the backup folders passes (a job queued, the
// quota's bookkeeping, its removals and writes, a move file by file). A
// test sets a hook to see them, to hold a job at one of them while it asks
// for other work, or to end the process there; without a hook they cost a
// lock and nothing else.

#include "StepJournal.h"

#include <QString>

#include <atomic>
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
    EarlierSetAside, // a part of an earlier backup being replaced was set aside (strWhat: where it went)
    EarlierRemoved,  // an earlier backup being replaced has gone whole (strWhat: its folder)
    Stopping,      // the queue was asked to stop (strWhat empty)
};

using BackupStepHook = std::function<void(BackupStep step, const QString& strWhat, int iAhead)>;

// Sets (or with an empty function clears) the hook; any thread.
void SetBackupStepHook(BackupStepHook hook);
// Calls the hook, when one is set, in the calling thread.
void BackupStepReached(BackupStep step, const QString& strWhat, int iAhead = 0);

// Removes a backed-up order (its data folder strFolder and its order file
// strXml) whole or not at all: both are set aside into a hidden folder
// beside the data folder under a journal (StepJournal), the order file last,
// and deleted from there; a station stopped in between finishes the removal
// at its next start once the order file was set aside, else puts the folder
// back. A sub-folder of the data folder (no order holds one) keeps that
// folder, as it was. False (the backup as it was) on a stop or when a part
// cannot be set aside; *pstrWhy says why.
bool RemoveBackupWhole(const QString& strFolder, const QString& strXml, const std::atomic_bool* pboStop,
                       QString* pstrWhy = nullptr);

// A backup removal's journal read back at a start. *pstrWhat: its folder.
StepRecovery::Outcome RecoverBackupRemoval(const QList<QStringList>& lstLines, QString* pstrWhat, QString* pstrWhy);

} // namespace tessel::intake

#endif
