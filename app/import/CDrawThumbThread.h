#ifndef CDRAW_THUMB_THREAD_H
#define CDRAW_THUMB_THREAD_H

// The worker that draws the thumbnails of the file dialog's thumbnail page.
// Entry i belongs to row i of the page. The loop draws every entry that has
// no picture yet, from the start index to the end, then from the top over
// what it skipped; a scroll moves the start index to the first visible row.
// Each finished entry is announced by drawItem(i), also one that is no
// readable picture (it keeps a null image).
//
// The GUI thread calls every operation; the list is changed only while the
// loop is not running (the dialog stops it first). The flags and the start
// index are atomic; one mutex guards the entry images, held only for a store
// or a TakeImage copy, never while a file is read.

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>

class CKvImgRW5;

struct tagTHUMB_ITEM
{
    QString strPath;
    QImage image;
};

class CDrawThumbThread : public QThread
{
    Q_OBJECT

public:
    explicit CDrawThumbThread(QObject* parent = nullptr);
    ~CDrawThumbThread() override;

    void SetThumbSize(int iWidth, int iHeight);
    void SetStartIndex(int iIndex);
    void AddFile(const QString& strPath);
    void Stop();
    void Resume();
    void StartFrom(int iIndex);
    void StopAndClear();
    tagTHUMB_ITEM TakeImage(int iIndex);
    // Set while the loop is not running.
    void SetShowHiddenFiles(bool) {}
    // The reader of embedded thumbnails and EXIF orientations (not owned;
    // null reads the files alone). Set while the loop is not running.
    void SetImageReader(CKvImgRW5* pReader) { m_pImageReader = pReader; }
    int Count() const { return m_ItemList.size(); }

signals:
    void drawItem(int iIndex);

protected:
    void run() override;

private:
    void DrawEntry(int i, const QSize& box);

    // Counted up (release) as the loop returns and read (acquire) after
    // each wait, so that everything the loop did is ordered before Stop
    // returns, also for the thread checker.
    std::atomic_int m_iRunsEnded{0};
    std::atomic_bool m_boStop;
    std::atomic_bool m_boContinue;
    std::atomic_int m_iStartIndex;
    QSize m_ThumbSize;
    QVector<tagTHUMB_ITEM> m_ItemList;
    QMutex m_imageLock;
    CKvImgRW5* m_pImageReader = nullptr;
};

#endif
