#ifndef LIST_ITEM_THREADS_H
#define LIST_ITEM_THREADS_H

// The item list's two worker threads. Neither owns the list.

#include "CKvListItem5.h"
#include "LowPriorityThread.h"

#include <QDebug>
#include <QThread>

#include <atomic>
#include <exception>

// A worker's end as the waiting thread sees it: run() stores the flag as
// its last step, and whoever waited for the thread loads it before touching
// what the thread used. QThread::wait() orders the two already; the flag
// makes that order visible to the thread sanitizer, which cannot look into
// the toolkit's own wait.
class CListWorkerThread : public QThread
{
public:
    void WaitEnded()
    {
        wait();
        (void)m_boEnded.load(std::memory_order_acquire);
    }

protected:
    void MarkEnded() { m_boEnded.store(true, std::memory_order_release); }
    void MarkStarted() { m_boEnded.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_boEnded{false};
};

// Makes the thumbnails of the list from a start index, wraps to the
// beginning and sleeps while there is nothing to do. It reads at the lowest
// priority, so that the GUI thread's steps run first.
class CRImgThread : public CListWorkerThread
{
    Q_OBJECT
public:
    explicit CRImgThread(CKvListItem5* pList) : m_pListItem(pList) {}

    CKvListItem5* m_pListItem;

protected:
    void run() override
    {
        MarkStarted();
        YieldToNormalThreads();
        if (m_pListItem) {
            try {
                m_pListItem->RunReadThread();
            } catch (...) {
                qDebug("Have error in KVListItem::Rimgthread run");
            }
        }
        MarkEnded();
    }
};

// Inserts one folder into the list.
class CInsertFileThread : public CListWorkerThread
{
    Q_OBJECT
public:
    explicit CInsertFileThread(CKvListItem5* pList) : m_pListItem(pList) {}

    CKvListItem5* m_pListItem;
    QString m_strPath;
    int m_iTypeMask = 0;
    bool m_boRecursive = false;

protected:
    void run() override
    {
        MarkStarted();
        if (m_pListItem)
            m_pListItem->InsertFolderFiles(m_strPath, m_iTypeMask, m_boRecursive, true);
        MarkEnded();
    }
};

#endif
