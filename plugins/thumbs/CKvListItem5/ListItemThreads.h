#ifndef LIST_ITEM_THREADS_H
#define LIST_ITEM_THREADS_H

// The item list's two worker threads. Neither owns the list.

#include "CKvListItem5.h"

#include <QDebug>
#include <QThread>

#include <exception>

// Makes the thumbnails of the list from a start index, wraps to the
// beginning and sleeps while there is nothing to do.
class CRImgThread : public QThread
{
    Q_OBJECT
public:
    explicit CRImgThread(CKvListItem5* pList) : m_pListItem(pList) {}

    CKvListItem5* m_pListItem;

protected:
    void run() override
    {
        if (!m_pListItem)
            return;
        try {
            m_pListItem->RunReadThread();
        } catch (...) {
            qDebug("Have error in KVListItem::Rimgthread run");
        }
    }
};

// Inserts one folder into the list.
class CInsertFileThread : public QThread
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
        if (m_pListItem)
            m_pListItem->InsertFolderFiles(m_strPath, m_iTypeMask, m_boRecursive, true);
    }
};

#endif
