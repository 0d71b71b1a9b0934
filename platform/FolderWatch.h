#ifndef TESSEL_FOLDER_WATCH_H
#define TESSEL_FOLDER_WATCH_H

// Change notification on a whole folder tree with a stop event, for a worker
// thread that sleeps until something under the folder changes, a stop is
// asked for, or a time-out passes.
//
// The watch covers every folder of the tree (symbolic links are not
// followed); folders created later are watched as they appear. Changes are
// file writes and closes, entries created, moved in or out and deleted. All
// events queued when the thread wakes count as one change.
//
// wait() and rearm() belong to the watching thread; wake() may be called
// from any thread, before or during a wait (a wake before the wait makes the
// next wait return Stopped at once: the stop event stays set until a wait
// consumes it).

#include <QHash>
#include <QMutex>
#include <QString>

namespace tessel {

class FolderWatch
{
public:
    enum class Wait { Changed, Stopped, Timeout, Failed };

    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Creates the stop event; false when it cannot be created.
    bool createStopEvent();
    bool hasStopEvent() const { return m_iEventFd >= 0; }
    // Starts watching the tree under root; false when the root is missing,
    // not a folder, or cannot be watched.
    bool open(const QString& strRoot);
    bool isOpen() const { return m_iInotifyFd >= 0; }
    // Waits for a change, the stop event or the time-out (-1: no time-out).
    // Failed when nothing is open, the wait itself fails, or the root folder
    // was deleted or moved away.
    Wait wait(int iTimeoutMs);
    // Prepares the next wait; changes that arrive in between are kept.
    void rearm();
    // Signals the stop event.
    void wake();
    // Ends the watch and closes the stop event.
    void close();

private:
    void AddTree(const QString& strFolder, int iDepth);
    void AddFolder(const QString& strFolder);
    bool DrainEvents();

    int m_iInotifyFd = -1;
    int m_iEventFd = -1;      // written under m_eventMutex; wake() reads it there
    QMutex m_eventMutex;
    int m_iRootWatch = -1;
    bool m_bDegraded = false; // some folder could not be watched: changes also wake every second
    QHash<int, QString> m_hashWatches;
};

} // namespace tessel

#endif
