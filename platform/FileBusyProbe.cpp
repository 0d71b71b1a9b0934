#include "FileBusyProbe.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace {

struct Seen
{
    qint64 llSize = -1;
    qint64 llMtimeNs = -1;
};

QMutex& SeenMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Seen>& SeenTable()
{
    static QHash<QString, Seen> table;
    return table;
}

FileBusy StabilityFallback(const QString& strPath, const struct stat& st)
{
    const qint64 llMtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    const qint64 llNowNs = QDateTime::currentMSecsSinceEpoch() * 1000000LL;
    QMutexLocker locker(&SeenMutex());
    Seen& seen = SeenTable()[strPath];
    const bool bChanged = seen.llSize != qint64(st.st_size) || seen.llMtimeNs != llMtimeNs;
    seen.llSize = st.st_size;
    seen.llMtimeNs = llMtimeNs;
    if (bChanged || llNowNs - llMtimeNs < 2000000000LL)
        return FileBusy::Locked;
    SeenTable().remove(strPath);
    return FileBusy::Complete;
}

// A write lease is broken by any other open of the file, and the break is
// signalled to the lease holder with SIGIO, whose default action ends the
// process. The lease is only held for the instant of the test and given up
// at once, so the signal carries nothing this probe needs: it is ignored,
// unless the program has a handler of its own.
void IgnoreLeaseBreakSignal()
{
    static const bool bDone = [] {
        struct sigaction current;
        if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            !(current.sa_flags & SA_SIGINFO)) {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGIO, &ignore, nullptr);
        }
        return true;
    }();
    (void)bDone;
}

} // namespace

FileBusy ProbeFileBusy(const QString& strPath)
{
    IgnoreLeaseBreakSignal();
    const QByteArray path = QFile::encodeName(strPath);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return FileBusy::Complete;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileBusy::Complete;
    }
    FileBusy result = FileBusy::Complete;
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    } else if (errno == EAGAIN || errno == EBUSY) {
        result = FileBusy::Locked;
    } else {
        result = StabilityFallback(strPath, st);
    }
    ::close(fd);
    return result;
}


} // namespace tessel
