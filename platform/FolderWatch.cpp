/*
 * Watches a folder tree through one inotify descriptor, with an eventfd beside it through which
 * wake() ends a wait. createStopEvent() and open() must both have succeeded, in either order,
 * before wait() can do anything but fail. open() watches the root and then walks the folders below
 * it; wait() polls both descriptors, drains the queued events and adds watches for folders that
 * appear. The caller learns that something changed, not what. Once the root is deleted or moved,
 * wait() fails and the tree has to be opened again.
 */
#include "FolderWatch.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tessel {

namespace {

// The last two flags are conditions, not events: adding a watch fails if the path is no longer a
// directory or has become a symbolic link.
constexpr uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// Deeper trees than this are not walked (a loop of bind mounts would never end).
constexpr int kMaxDepth = 64;
constexpr int kDegradedWakeMs = 1000;

} // namespace

FolderWatch::FolderWatch() = default;

FolderWatch::~FolderWatch() { close(); }

bool FolderWatch::createStopEvent()
{
    // The lock is shared with wake() and close(). An existing descriptor is kept, so repeated
    // calls are harmless.
    QMutexLocker locker(&m_eventMutex);
    if (m_iEventFd < 0)
        m_iEventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return m_iEventFd >= 0;
}

bool FolderWatch::open(const QString& strRoot)
{
    // Closing the descriptor drops all its kernel watches, so the table of their numbers must be
    // emptied with it. The stop event stays, and a wake() not yet consumed still ends the next
    // wait.
    if (m_iInotifyFd >= 0) {
        ::close(m_iInotifyFd);
        m_iInotifyFd = -1;
        m_hashWatches.clear();
    }
    const QFileInfo fi(strRoot);
    if (strRoot.isEmpty() || !fi.isDir() || fi.isSymLink())
        return false;
    m_iInotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_iInotifyFd < 0)
        return false;
    m_bDegraded = false;
    // Watched before the walk, so that a folder created meanwhile is either found by the walk or
    // queued as an event. AddTree() keeps the same order for each folder it enters.
    m_iRootWatch = ::inotify_add_watch(m_iInotifyFd, QFile::encodeName(strRoot).constData(), kWatchMask);
    if (m_iRootWatch < 0) {
        ::close(m_iInotifyFd);
        m_iInotifyFd = -1;
        return false;
    }
    m_hashWatches.insert(m_iRootWatch, strRoot);
    AddTree(strRoot, 0);
    return true;
}

void FolderWatch::AddFolder(const QString& strFolder)
{
    const int wd = ::inotify_add_watch(m_iInotifyFd, QFile::encodeName(strFolder).constData(), kWatchMask);
    if (wd < 0) {
        // Out of watches (or a folder that went away): fall back to a
        // regular wake so that nothing is missed for good.
        if (errno == ENOSPC)
            m_bDegraded = true;
        return;
    }
    // inotify returns the same number for a folder that is already watched, so adding one twice
    // only rewrites its path here.
    m_hashWatches.insert(wd, strFolder);
}

void FolderWatch::AddTree(const QString& strFolder, int iDepth)
{
    if (iDepth >= kMaxDepth)
        return;
    const QDir dir(strFolder);
    const QFileInfoList lst = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& fi : lst) {
        const QString strPath = fi.absoluteFilePath();
        AddFolder(strPath);
        AddTree(strPath, iDepth + 1);
    }
}

bool FolderWatch::DrainEvents()
{
    // Reads every queued event; false when the root itself went away.
    alignas(struct inotify_event) char buffer[8192];
    bool bRootGone = false;
    for (;;) {
        // The descriptor does not block: an empty queue makes read fail, which ends the loop.
        const ssize_t n = ::read(m_iInotifyFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t off = 0; off < n;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(buffer + off);
            // Events vary in size, as the padded name follows the header; off moves on here so
            // that each continue below is free to skip the rest.
            off += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW)
                continue;
            if (ev->wd == m_iRootWatch && (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                bRootGone = true;
                continue;
            }
            if (ev->mask & IN_IGNORED) {
                // The kernel has already removed this watch; only the table entry is left to drop.
                m_hashWatches.remove(ev->wd);
                continue;
            }
            if ((ev->mask & IN_ISDIR) && (ev->mask & (IN_CREATE | IN_MOVED_TO)) && ev->len > 0) {
                const QString strParent = m_hashWatches.value(ev->wd);
                if (!strParent.isEmpty()) {
                    const QString strChild = strParent + QLatin1Char('/') + QFile::decodeName(ev->name);
                    if (!QFileInfo(strChild).isSymLink()) {
                        AddFolder(strChild);
                        // Folders may have been made inside the new one before its watch existed,
                        // and those send no event, so the tree is walked as well.
                        AddTree(strChild, 1);
                    }
                }
            }
        }
    }
    return !bRootGone;
}

FolderWatch::Wait FolderWatch::wait(int iTimeoutMs)
{
    if (m_iInotifyFd < 0 || m_iEventFd < 0)
        return Wait::Failed;
    int iTimeout = iTimeoutMs;
    // When degraded, -1 or 5000 becomes 1000, while 500 stays as asked.
    if (m_bDegraded && (iTimeout < 0 || iTimeout > kDegradedWakeMs))
        iTimeout = kDegradedWakeMs;
    struct pollfd fds[2] = {{m_iInotifyFd, POLLIN, 0}, {m_iEventFd, POLLIN, 0}};
    int r;
    do {
        r = ::poll(fds, 2, iTimeout);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return Wait::Failed;
    // The stop event is looked at first, so a wake wins over folder changes; those stay queued for
    // the next wait.
    if (fds[1].revents & POLLIN) {
        uint64_t value = 0;
        // Auto-reset: the wake is consumed by this wait.
        (void)!::read(m_iEventFd, &value, sizeof value);
        return Wait::Stopped;
    }
    if (fds[0].revents & POLLIN)
        return DrainEvents() ? Wait::Changed : Wait::Failed;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
        return Wait::Failed;
    if (r == 0) {
        // A shortened wait counts as a change, so that the caller looks at the folder itself: with
        // 5000 asked for, this happens after 1000 ms. A wait that ran its full length is a plain
        // timeout.
        if (m_bDegraded && (iTimeoutMs < 0 || iTimeoutMs > kDegradedWakeMs))
            return Wait::Changed;
        return Wait::Timeout;
    }
    return Wait::Failed;
}

void FolderWatch::rearm()
{
    // inotify keeps queuing while nobody waits; nothing to do.
}

void FolderWatch::wake()
{
    // Held across the write, so that close() cannot release the descriptor in between and leave
    // its number to some other file.
    QMutexLocker locker(&m_eventMutex);
    if (m_iEventFd < 0)
        return;
    const uint64_t one = 1;
    (void)!::write(m_iEventFd, &one, sizeof one);
}

void FolderWatch::close()
{
    // The inotify members have no lock, so no other thread may be inside wait() or open() at this
    // point; the mutex below only covers a concurrent wake().
    if (m_iInotifyFd >= 0)
        ::close(m_iInotifyFd);
    m_iInotifyFd = -1;
    m_iRootWatch = -1;
    m_hashWatches.clear();
    QMutexLocker locker(&m_eventMutex);
    if (m_iEventFd >= 0)
        ::close(m_iEventFd);
    m_iEventFd = -1;
}

} // namespace tessel
