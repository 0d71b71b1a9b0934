#ifndef TESSEL_PRINT_JOB_MANAGER_PRESENCE_H
#define TESSEL_PRINT_JOB_MANAGER_PRESENCE_H

// Whether the print-job manager runs on this machine. The manager announces
// itself with a lock file (QLockFile): the key "LockFile" of the section
// "PrintJobManager" of the user's 837MiniLab.xml, by default
// "<common documents>/Kelv/Quenda/Quenda.lock". It runs when that lock names
// a live process of this host and, when the key "ProcessName" of the same
// section is set, that process runs the program of that name (the file name
// of /proc/<pid>/exe or of the first field of its command line; the
// kernel's short name, cut to 15 characters, only when neither reads). A
// missing, unreadable or stale lock means not running. The station only
// reads the lock: it never creates, takes or removes it.

#include <QString>

namespace tessel {

bool IsPrintJobManagerRunning();

// The lock file the check reads.
QString PrintJobManagerLockFile();

// Answers IsPrintJobManagerRunning with a fixed value while it lives
// (tests).
class ScopedFakePrintJobManager
{
public:
    explicit ScopedFakePrintJobManager(bool bRunning);
    ~ScopedFakePrintJobManager();
    ScopedFakePrintJobManager(const ScopedFakePrintJobManager&) = delete;
    ScopedFakePrintJobManager& operator=(const ScopedFakePrintJobManager&) = delete;

private:
    int m_iPrevious;
};

} // namespace tessel

#endif
