#include "CDrawThumbThread.h"

#include "KvPictureReading.h"

#include <QMutexLocker>

CDrawThumbThread::CDrawThumbThread(QObject* parent)
    : QThread(parent), m_boStop(false), m_boContinue(true), m_iStartIndex(0), m_ThumbSize(100, 100)
{
}

CDrawThumbThread::~CDrawThumbThread()
{
    Stop();
    m_ItemList.clear();
}

void CDrawThumbThread::SetThumbSize(int iWidth, int iHeight) { m_ThumbSize = QSize(iWidth, iHeight); }

void CDrawThumbThread::SetStartIndex(int iIndex)
{
    m_iStartIndex = qMax(0, iIndex);
    m_boContinue = false;
}

void CDrawThumbThread::AddFile(const QString& strPath) { m_ItemList.append(tagTHUMB_ITEM{strPath, QImage()}); }

void CDrawThumbThread::Stop()
{
    m_boStop = true;
    m_boContinue = false;
    wait();
    (void)m_iRunsEnded.load(std::memory_order_acquire);
    m_boStop = false;
}

void CDrawThumbThread::Resume()
{
    m_boContinue = true;
    if (!isRunning())
        start(QThread::LowPriority);
}

void CDrawThumbThread::StartFrom(int iIndex)
{
    m_iStartIndex = qMax(0, iIndex);
    Resume();
}

void CDrawThumbThread::StopAndClear()
{
    Stop();
    m_ItemList.clear();
}

tagTHUMB_ITEM CDrawThumbThread::TakeImage(int iIndex)
{
    if (iIndex < 0 || iIndex >= m_ItemList.size())
        return tagTHUMB_ITEM();
    QMutexLocker locker(&m_imageLock);
    return m_ItemList.at(iIndex);
}

void CDrawThumbThread::DrawEntry(int i, const QSize& box)
{
    // The file is read without the lock; only the store takes it.
    const QImage image = kvpictures::ReadThumbnail(m_pImageReader, m_ItemList.at(i).strPath, box);
    {
        QMutexLocker locker(&m_imageLock);
        m_ItemList[i].image = image;
    }
    emit drawItem(i);
}

void CDrawThumbThread::run()
{
    struct Ended
    {
        std::atomic_int& count;
        ~Ended() { count.fetch_add(1, std::memory_order_release); }
    } ended{m_iRunsEnded};
    // The list, its length and the box stay as they are while the loop runs.
    const QSize box = m_ThumbSize;
    const int n = m_ItemList.size();
    int s = m_iStartIndex;
    for (;;) {
        // A pass from s to the end; a start at or beyond the end visits
        // nothing and counts as having reached it.
        bool boInterrupted = false;
        if (s < n && !m_boContinue) {
            boInterrupted = true;
        } else {
            for (int i = s; i < n; ++i) {
                if (i > s && (!m_boContinue || m_boStop)) {
                    boInterrupted = true;
                    break;
                }
                bool boDrawn;
                {
                    QMutexLocker locker(&m_imageLock);
                    boDrawn = !m_ItemList.at(i).image.isNull();
                }
                if (!boDrawn)
                    DrawEntry(i, box);
            }
        }
        if (m_boStop)
            return;
        if (boInterrupted) {
            m_boContinue = true;
            s = m_iStartIndex;
            continue;
        }
        // A pass that began in the middle is followed by one over the whole
        // list, which skips what is drawn.
        if (s <= 0)
            return;
        s = 0;
    }
}
