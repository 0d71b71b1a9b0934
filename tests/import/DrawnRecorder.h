#ifndef DRAWN_RECORDER_H
#define DRAWN_RECORDER_H

// Records the drawing thread's drawItem indices in the thread that emits
// them, under a lock of its own, so that the test reads them safely while
// the thread runs or after it has ended.

#include "CDrawThumbThread.h"

#include <QList>

#include <mutex>

class DrawnRecorder
{
public:
    explicit DrawnRecorder(CDrawThumbThread* pThread)
    {
        QObject::connect(
            pThread, &CDrawThumbThread::drawItem, pThread,
            [this](int i) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_indices.append(i);
            },
            Qt::DirectConnection);
    }
    QList<int> indices() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_indices;
    }
    int count() const { return int(indices().size()); }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_indices.clear();
    }

private:
    mutable std::mutex m_mutex;
    QList<int> m_indices;
};

#endif
