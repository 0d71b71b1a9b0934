// The item list model: items, attributes, user data, list modes, sorting
// and the operations that edit the list as a whole.

#include "CKvListItem5.h"
#include "ListItemPictures.h"
#include "ListItemThreads.h"

#include "CKvImgRW5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "ThumbNames.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QMutexLocker>
#include <QTransform>

#include <algorithm>
#include <chrono>

using listitem::ListLocker;

// Brings an item back to its empty state, so one object can be filled anew. The pixmaps and their
// keys are cleared together, because ThumbPixmap and ImagePixmap compare a key with the image's
// cacheKey to tell whether a pixmap is still current.
void tagLIST_ITEM::Reset()
{
    boSelect = false;
    boMark = false;
    boTempThumb = false;
    llFileSize = 0;
    iOrientation = 0;
    iCopies = 0;
    dRotate = 0.0;
    dQuality = -1.0;
    // pData is only forgotten, since it belongs to whoever set it. The user data map is the item's
    // own, so it is deleted, and nulled so that a second Reset or a later write finds no dangling
    // map.
    pData = nullptr;
    delete pUserData;
    pUserData = nullptr;
    dtFile = QDate();
    iWidth = 0;
    iHeight = 0;
    strPath.clear();
    strShowName.clear();
    pixThumb = QPixmap();
    pixImage = QPixmap();
    llThumbKey = 0;
    llImageKey = 0;
    dRotateBeforeRead = 0.0;
    dRotateRead = 0.0;
    boMirror = false;
    iKind = LIST_ITEM_FILE;
    imgThumb = QImage();
    imgImage = QImage();
    boBlankThumb = false;
    blankStamp.clear();
}

CMyFolder::CMyFolder(const QString& strPath)
    : m_pParent(nullptr), m_pPrevious(nullptr), m_pNext(nullptr), m_pChild(nullptr), m_iFileCount(0),
      m_strPath(strPath)
{
}

// Forgets the links and entries without deleting what they point to. Freeing one folder therefore
// leaves its neighbours, children and items alone; whoever removes a whole tree has to walk it.
CMyFolder::~CMyFolder()
{
    m_strPath.clear();
    m_lstEntry.clear();
    m_pParent = m_pPrevious = m_pNext = m_pChild = nullptr;
}

// Starts with no reading thread and with the stop and idle flags set; StartReadThread creates the
// thread and clears both. The minimum resolution of -1 by -1 lets a picture of any size pass the
// ITEM_ATTRI_GOODRES test.
CKvListItem5::CKvListItem5(void* hDll, QObject* pParent)
    : QObject(pParent), CKvDllBase5(hDll), m_pRootFolder(nullptr), m_pCurFolder(nullptr),
      m_pLastFolder(nullptr), m_iListMode(0), m_dateFilter(100, 1, 1), m_boUseExif(true), m_pImgRW(nullptr),
      m_iThumbWidth(80), m_iThumbHeight(80), m_iFilterValue1(0), m_iFilterValue2(0), m_iMinSizeLong(-1),
      m_iMinSizeShort(-1), m_dMinQuality(-1.0), m_boFilter(false), m_pReadThread(nullptr), m_boAutoRead(true),
      m_boReadRestart(false), m_boReadIdle(true), m_boReadStop(true), m_iReadStart(0), m_boReadNotify(true),
      m_boChangeNotify(true), m_pfnThumbCallback(nullptr), m_iSortKey(0), m_boSortAscending(true),
      m_boIndexColumnMajor(true), m_boIndexShowName(true), m_boIndexShowNumber(true), m_pIndexLayout(nullptr),
      m_boFullImageThumb(false), m_boAutoRotate(false), m_pMonScene(nullptr), m_iAutoRotateWidth(-1),
      m_iAutoRotateHeight(-1), m_iMinResLong(-1), m_iMinResShort(-1), m_pInsertThread(nullptr),
      m_boInsertPause(false), m_boInsertStop(false), m_boThreadInsert(false), m_boInsertDone(false)
{
}

CKvListItem5::~CKvListItem5()
{
    // Comes first because it waits for the reading thread and stops the insertion thread. Both
    // work on this object, so the thread object and the helpers below may go only after that.
    ClearList();
    delete m_pReadThread;
    m_pReadThread = nullptr;
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&m_pImgRW);
    tool.ReleaseRZ7Class(&m_pMonScene);
    m_pixDefaultThumb = QPixmap();
    m_imgDefaultThumb = QImage();
    m_mapPosToItem.clear();
    m_mapItemToPos.clear();
    delete m_pIndexLayout;
    m_pIndexLayout = nullptr;
    m_pfnThumbCallback = nullptr;
}

// ---- Helpers -----------------------------------------------------------------------

QList<tagLIST_ITEM*>* CKvListItem5::CurrentListLocked()
{
    // Mode 2 shows the entries of the current folder, and without a current folder there is no
    // list at all, so callers must test for null. Other modes get the flat list; for mode 1 the
    // date limit is applied in ItemCountLocked, not here.
    if (m_iListMode == 2)
        return m_pCurFolder ? &m_pCurFolder->m_lstEntry : nullptr;
    return &m_lstItem;
}

// Turns an index into an item of the list now shown, or null when the index is out of range or
// there is no list. The pointer holds good only while the caller keeps m_lock, as another thread
// could delete the item afterwards.
tagLIST_ITEM* CKvListItem5::ItemAtLocked(int iIndex)
{
    QList<tagLIST_ITEM*>* pList = CurrentListLocked();
    if (!pList || iIndex < 0 || iIndex >= pList->size())
        return nullptr;
    return pList->at(iIndex);
}

bool CKvListItem5::IndexValidLocked(int iIndex)
{
    QList<tagLIST_ITEM*>* pList = CurrentListLocked();
    return pList && iIndex >= 0 && iIndex < pList->size();
}

int CKvListItem5::ItemCountLocked() const
{
    if (m_iListMode == 2)
        return m_pCurFolder ? int(m_pCurFolder->m_lstEntry.size()) : 0;
    // Mode 1 counts the run of items at the front that are dated on or after m_dateFilter, and
    // stops at the first that is not. The list must therefore be ordered newest first. With a
    // filter day of 100 and items of days 120, 105, 90 and 110 the result is 2.
    if (m_iListMode == 1) {
        int n = 0;
        for (const tagLIST_ITEM* pItem : m_lstItem) {
            if (!(pItem->dtFile.toJulianDay() >= m_dateFilter.toJulianDay() && pItem->dtFile.isValid()))
                break;
            ++n;
        }
        return n;
    }
    return int(m_lstItem.size());
}

// Callers can hold the root folder's address as if it were an item handle. Only the addresses are
// compared here, so the pointer is not read through the wrong type; the handle methods refuse it
// before touching any member.
bool CKvListItem5::IsRootHandle(const tagLIST_ITEM* pItem) const
{
    return pItem && m_pRootFolder && static_cast<const void*>(pItem) == static_cast<const void*>(m_pRootFolder);
}

bool CKvListItem5::IsOnGuiThread() const
{
    // The cast fails for a plain QCoreApplication, so a program without a GUI gets false even on
    // its main thread.
    QCoreApplication* pApp = QCoreApplication::instance();
    return pApp && qobject_cast<QGuiApplication*>(pApp) && QThread::currentThread() == pApp->thread();
}

// Gives the thumbnail as a pixmap, converting it on first use and again when the image has
// changed. Threads work on imgThumb, a QImage, while QPixmap belongs to the GUI thread; a call
// from elsewhere gets an empty pixmap and leaves the cached one alone.
QPixmap CKvListItem5::ThumbPixmap(tagLIST_ITEM* pItem)
{
    if (!pItem || !IsOnGuiThread())
        return QPixmap();
    if (pItem->imgThumb.isNull()) {
        pItem->pixThumb = QPixmap();
        pItem->llThumbKey = 0;
        return QPixmap();
    }
    // cacheKey changes when a QImage is replaced or modified, so an unequal key means the pixmap
    // shows an older picture.
    if (pItem->pixThumb.isNull() || pItem->llThumbKey != pItem->imgThumb.cacheKey()) {
        pItem->pixThumb = QPixmap::fromImage(pItem->imgThumb);
        pItem->llThumbKey = pItem->imgThumb.cacheKey();
    }
    return pItem->pixThumb;
}

// The same lazy conversion as ThumbPixmap, for the large picture, with its own pixmap and key.
QPixmap CKvListItem5::ImagePixmap(tagLIST_ITEM* pItem)
{
    if (!pItem || !IsOnGuiThread())
        return QPixmap();
    if (pItem->imgImage.isNull()) {
        pItem->pixImage = QPixmap();
        pItem->llImageKey = 0;
        return QPixmap();
    }
    if (pItem->pixImage.isNull() || pItem->llImageKey != pItem->imgImage.cacheKey()) {
        pItem->pixImage = QPixmap::fromImage(pItem->imgImage);
        pItem->llImageKey = pItem->imgImage.cacheKey();
    }
    return pItem->pixImage;
}

// Creates an item and enters it in m_setLive. The methods that take an item pointer look it up in
// that set before reading it, so an item that is not entered would be refused by them.
tagLIST_ITEM* CKvListItem5::NewItemLocked()
{
    tagLIST_ITEM* pItem = new tagLIST_ITEM;
    m_setLive.insert(pItem);
    return pItem;
}

void CKvListItem5::DestroyItemLocked(tagLIST_ITEM* pItem)
{
    if (!pItem)
        return;
    // The address leaves the set before the memory is freed, so a handle still held outside is
    // recognised as dead. The caller must also take the pointer out of the lists.
    m_setLive.remove(pItem);
    delete pItem;
}

// Searches depth first: along the siblings by m_pNext, and below each one by recursion into its
// children. A null start ends at once, which covers both a list without folders and a folder
// without children.
CMyFolder* CKvListItem5::FolderHoldingLocked(tagLIST_ITEM* pItem, CMyFolder* pFrom) const
{
    for (CMyFolder* p = pFrom; p; p = p->m_pNext) {
        if (p->m_lstEntry.contains(pItem))
            return p;
        if (CMyFolder* pFound = FolderHoldingLocked(pItem, p->m_pChild))
            return pFound;
    }
    return nullptr;
}

// ---- Reading-thread control -------------------------------------------------------

bool CKvListItem5::StartReadThread()
{
    // With automatic reading off nothing is started or woken, and the caller learns it from the
    // false.
    if (!m_boAutoRead)
        return false;
    // The flags are cleared before the start, since RunReadThread would otherwise see the stop
    // flag and return at once.
    m_boReadStop = false;
    m_boReadIdle = false;
    m_boReadRestart = false;
    if (!m_pReadThread)
        m_pReadThread = new CRImgThread(this);
    // start() does nothing on a thread that is already running; the wake then makes sure that a
    // sleeping one notices the cleared idle flag.
    m_pReadThread->start(QThread::LowPriority);
    WakeReadThread();
    return true;
}

// Ends the reading thread and returns once it is done. The caller must not hold m_lock: the thread
// takes that lock to count the items, so waiting with it held could block both for good.
void CKvListItem5::StopReadThreadAndWait()
{
    if (!m_pReadThread)
        return;
    m_boReadStop = true;
    m_boReadIdle = true;
    WakeReadThread();
    // A thread that waited for itself would never return, so a call from the reading thread only
    // sets the flags and lets the loop run out.
    if (QThread::currentThread() != m_pReadThread)
        m_pReadThread->WaitEnded();
}

// Counterpart of StopReadThreadAndWait for the methods that edit the list. If no thread was ever
// made, none is made here, so editing a list does not begin reading on its own.
void CKvListItem5::RestartReadThread()
{
    if (m_pReadThread)
        StartReadThread();
}

void CKvListItem5::WakeReadThread()
{
    // The sleeper tests its flags under this same lock just before it waits. Taking it here keeps
    // the notification from falling between that test and the wait, where it would be lost. The
    // flags must be set before this call.
    std::lock_guard<std::mutex> locker(m_readWakeLock);
    m_readWake.notify_all();
}

// Reads the thumbnails in passes over the list until it is told to stop. A pass that began in the
// middle is followed by one from the top: with 200 items and a start at 50 it goes through 50 to
// 199, then 0 to 199, and then sleeps.
void CKvListItem5::RunReadThread()
{
    while (!m_boReadStop) {
        if (m_boReadIdle) {
            // The idle sleep: 200 ms, cut short when the list wakes or stops
            // the thread.
            std::unique_lock<std::mutex> locker(m_readWakeLock);
            // Tested again under the lock, because the flags may have changed since the check
            // above; waiting regardless would waste up to 200 ms.
            if (m_boReadIdle && !m_boReadStop)
                m_readWake.wait_for(locker, std::chrono::milliseconds(200));
            continue;
        }
        const int s = m_iReadStart;
        int i = s;
        bool boBroke = false;
        // The count is asked again before every item, so items that the
        // insertion thread appends during a pass are read in that pass.
        for (; i < GetItemCnt(); ++i) {
            // exchange takes the restart request and clears it in one step, so one request breaks
            // off one pass. The outer loop then starts over from the present m_iReadStart, sleeps
            // or ends, depending on the flags.
            if (m_boReadRestart.exchange(false) || m_boReadIdle || m_boReadStop) {
                boBroke = true;
                break;
            }
            bool boMade = false;
            LoadItemThumbImage(i, &boMade);
        }
        if (boBroke)
            continue;
        if (s <= 0) {
            // Go idle unless a restart came in while the pass ended.
            if (!m_boReadRestart.exchange(false))
                m_boReadIdle = true;
        } else {
            // The start goes back to 0 only if it is still the one this pass used. If SetReadStart
            // moved it from 50 to 80 meanwhile, the exchange fails and the next pass begins at 80.
            int iExpected = s;
            m_iReadStart.compare_exchange_strong(iExpected, 0);
        }
    }
}

// Moves the reading to the items wanted first, for example those in view. The new start is stored
// before the flags change and before the wake, so that the thread does not act on the request with
// the old index.
void CKvListItem5::SetReadStart(int iIndex)
{
    m_iReadStart = iIndex;
    m_boReadIdle = false;
    m_boReadRestart = true;
    WakeReadThread();
}

bool CKvListItem5::StopReadThumb()
{
    if (!m_pReadThread)
        return false;
    // The signal follows the wait, so its receivers can count on the thread having ended. When no
    // thread was ever made there is no signal and the result is false.
    StopReadThreadAndWait();
    emit readThumbSwitched(false);
    return true;
}

bool CKvListItem5::StartReadThumb()
{
    // A running thread needs only its idle flag cleared, which lets it make another pass.
    // Otherwise automatic reading has to be switched on first, as StartReadThread refuses without
    // it.
    if (m_pReadThread && m_pReadThread->isRunning() && !m_boReadStop) {
        m_boReadIdle = false;
        WakeReadThread();
    } else {
        m_boAutoRead = true;
        StartReadThread();
    }
    emit readThumbSwitched(true);
    return true;
}

void CKvListItem5::SetReadNotify(bool boNotify) { m_boReadNotify = boNotify; }

void CKvListItem5::SetAutoReadThumb(bool boAuto) { m_boAutoRead = boAuto; }

void CKvListItem5::SetChangeNotify(bool boNotify) { m_boChangeNotify = boNotify; }

// ---- Counts, captions, sort -------------------------------------------------------

int CKvListItem5::GetItemCnt()
{
    ListLocker locker(&m_lock);
    return ItemCountLocked();
}

int CKvListItem5::GetCaptionCnt()
{
    ListLocker locker(&m_lock);
    return int(m_lstCaption.size());
}

bool CKvListItem5::GetCaption(short sIndex, QString* pstrCaption)
{
    ListLocker locker(&m_lock);
    // The index and the output pointer are both checked before anything is written, so a failed
    // call leaves the caller's string as it was.
    if (sIndex < 0 || sIndex >= m_lstCaption.size() || !pstrCaption)
        return false;
    *pstrCaption = m_lstCaption.at(sIndex);
    return true;
}

// Sorts the flat list by path (1), date (2) or file size (3); another key leaves the order alone
// but is still remembered. The entries of the folders keep their order. The reading thread is
// stopped first because it addresses items by index, and after a sort an index means another item.
bool CKvListItem5::Sort(int iKey, bool boAscending)
{
    m_boReadNotify = false;
    emit itemPreChange(-1);
    StopReadThreadAndWait();
    {
        ListLocker locker(&m_lock);
        // std::sort needs a strict order, where equal items compare false both ways. Descending is
        // therefore written with its own greater-than and not as the negated ascending test. Items
        // that compare equal may end up in any order among themselves.
        auto byName = [boAscending](const tagLIST_ITEM* a, const tagLIST_ITEM* b) {
            const int c = QString::compare(a->strPath, b->strPath, Qt::CaseInsensitive);
            return boAscending ? c < 0 : c > 0;
        };
        // dtFile is a date without a time, so files of the same day count as equal.
        auto byTime = [boAscending](const tagLIST_ITEM* a, const tagLIST_ITEM* b) {
            const qint64 ja = a->dtFile.toJulianDay(), jb = b->dtFile.toJulianDay();
            return boAscending ? ja < jb : ja > jb;
        };
        auto bySize = [boAscending](const tagLIST_ITEM* a, const tagLIST_ITEM* b) {
            return boAscending ? a->llFileSize < b->llFileSize : a->llFileSize > b->llFileSize;
        };
        if (iKey == 1)
            std::sort(m_lstItem.begin(), m_lstItem.end(), byName);
        else if (iKey == 2)
            std::sort(m_lstItem.begin(), m_lstItem.end(), byTime);
        else if (iKey == 3)
            std::sort(m_lstItem.begin(), m_lstItem.end(), bySize);
        m_iSortKey = iKey;
        m_boSortAscending = boAscending;
    }
    emit itemModify(-2);
    RestartReadThread();
    m_boReadNotify = true;
    return true;
}

void CKvListItem5::GetSortMode(int* piKey, bool* pboAscending)
{
    ListLocker locker(&m_lock);
    if (piKey)
        *piKey = m_iSortKey;
    if (pboAscending)
        *pboAscending = m_boSortAscending;
}

// Turns the flat list round; folder entries are not touched. The reading thread is stopped outside
// the lock, as it needs that lock to finish, and started again once the new order stands.
void CKvListItem5::ReverseOrder()
{
    if (m_boChangeNotify)
        emit itemPreChange(-1);
    StopReadThreadAndWait();
    {
        ListLocker locker(&m_lock);
        std::reverse(m_lstItem.begin(), m_lstItem.end());
    }
    if (m_boChangeNotify)
        emit itemModify(-1);
    RestartReadThread();
}

// Swaps two places in the list now shown, so in mode 2 only the order within the current folder
// changes and m_lstItem keeps its own.
void CKvListItem5::SwapItems(int iIndexA, int iIndexB)
{
    if (m_boChangeNotify)
        emit itemPreChange(-1);
    // Carries the outcome out of the locked block, so that itemModify is emitted with the lock
    // released and only after a real swap.
    bool boSwapped = false;
    {
        ListLocker locker(&m_lock);
        QList<tagLIST_ITEM*>* pList = CurrentListLocked();
        if (pList && iIndexA >= 0 && iIndexB >= 0 && iIndexA < pList->size() && iIndexB < pList->size()) {
            pList->swapItemsAt(iIndexA, iIndexB);
            boSwapped = true;
        }
    }
    if (boSwapped && m_boChangeNotify)
        emit itemModify(-1);
}

// ---- Deleting and clearing --------------------------------------------------------

bool CKvListItem5::DeleteItem(int iIndex)
{
    {
        // A first check, so that a bad index neither sends a signal nor interrupts the reading.
        // The lock is released before the signal and before the wait for the reading thread, which
        // needs it.
        ListLocker locker(&m_lock);
        if (!IndexValidLocked(iIndex))
            return false;
    }
    if (m_boChangeNotify)
        emit itemPreChange(-1);
    StopReadThreadAndWait();
    {
        ListLocker locker(&m_lock);
        // A receiver of the signal may have changed the list.
        QList<tagLIST_ITEM*>* pList = CurrentListLocked();
        if (!pList || iIndex < 0 || iIndex >= pList->size()) {
            // Released by hand before the reading thread is restarted; that thread was stopped
            // above and has to run again on this way out too.
            locker.unlock();
            RestartReadThread();
            return false;
        }
        // Taken from the list now shown and then from m_lstItem. In mode 2 these are two lists
        // holding the same pointer; in the flat modes they are one list and the second removal
        // finds nothing.
        tagLIST_ITEM* pItem = pList->takeAt(iIndex);
        m_lstItem.removeAll(pItem);
        if (pItem->iKind == LIST_ITEM_FILE) {
            // In mode 2 the holder is known and the entry is already out of it, so its count is
            // simply lowered. In the flat modes the tree is searched, and the count falls only if
            // the folder really held the item. qMax keeps it from going below 0.
            CMyFolder* pHolder = (m_iListMode == 2) ? m_pCurFolder : FolderHoldingLocked(pItem, m_pRootFolder);
            if (pHolder && m_iListMode == 2) {
                pHolder->m_iFileCount = qMax(0, pHolder->m_iFileCount - 1);
                pHolder->m_lstEntry.removeAll(pItem);
            } else if (pHolder && pHolder->m_lstEntry.removeAll(pItem) > 0) {
                pHolder->m_iFileCount = qMax(0, pHolder->m_iFileCount - 1);
            }
        }
        // Comes after all the removals, since each of them still needs the pointer to search by.
        DestroyItemLocked(pItem);
        // The print sizes are matched to items by position and can be fewer than the items. Taking
        // out the one at this place moves the later ones up along with their items.
        if (iIndex < m_lstPrintSize.size())
            delete m_lstPrintSize.takeAt(iIndex);
    }
    if (m_boChangeNotify)
        emit itemDel(iIndex);
    RestartReadThread();
    return true;
}

// Empties the list without emitting the change signals itself; ClearAll adds them. The caller must
// not hold m_lock, as both threads are waited for before it is taken here.
void CKvListItem5::ClearList()
{
    StopReadThreadAndWait();
    // The insertion thread adds items: it is stopped before anything is
    // destroyed.
    StopInsert();
    ListLocker locker(&m_lock);
    DeleteFolderTreeLocked(m_pRootFolder);
    for (tagLIST_ITEM* pItem : m_lstItem)
        DestroyItemLocked(pItem);
    m_lstItem.clear();
    // With the folder pointers null, mode 2 finds no current folder and reports 0 items instead of
    // reaching into freed folders.
    m_pRootFolder = m_pCurFolder = m_pLastFolder = nullptr;
    qDeleteAll(m_lstPrintSize);
    m_lstPrintSize.clear();
    m_mapPosToItem.clear();
    m_mapItemToPos.clear();
}

bool CKvListItem5::ClearAll()
{
    {
        ListLocker locker(&m_lock);
        // An empty list returns false and sends no signals, so receivers do not rebuild for
        // nothing. The check has its own short lock, because ClearList has to stop the threads
        // with the lock free.
        if (m_lstItem.isEmpty())
            return false;
    }
    if (m_boChangeNotify)
        emit itemPreChange(-1);
    ClearList();
    if (m_boChangeNotify)
        emit itemDel(-1);
    return true;
}

// ---- Copies of items --------------------------------------------------------------

tagLIST_ITEM* CKvListItem5::CopyItem(const tagLIST_ITEM* pSource)
{
    // Makes an item that shares no pictures with its source, so either can be changed or deleted
    // alone. It is made with plain new because it is not in any list yet; AppendCopies enters it
    // in the live set of the list that takes it. Pixmaps are left out, as ThumbPixmap and
    // ImagePixmap build them when asked.
    tagLIST_ITEM* pCopy = new tagLIST_ITEM;
    pCopy->imgThumb = pSource->imgThumb.copy();
    pCopy->imgImage = pSource->imgImage.copy();
    pCopy->boBlankThumb = pSource->boBlankThumb;
    pCopy->blankStamp = pSource->blankStamp;
    pCopy->strPath = pSource->strPath;
    pCopy->strShowName = pSource->strShowName;
    pCopy->dtFile = pSource->dtFile;
    pCopy->llFileSize = pSource->llFileSize;
    pCopy->boSelect = pSource->boSelect;
    pCopy->boMark = pSource->boMark;
    pCopy->boTempThumb = pSource->boTempThumb;
    pCopy->iOrientation = pSource->iOrientation;
    pCopy->iCopies = pSource->iCopies;
    pCopy->dRotate = pSource->dRotate;
    pCopy->dRotateBeforeRead = pSource->dRotateBeforeRead;
    pCopy->dRotateRead = pSource->dRotateRead;
    pCopy->boMirror = pSource->boMirror;
    pCopy->dQuality = pSource->dQuality;
    pCopy->iWidth = pSource->iWidth;
    pCopy->iHeight = pSource->iHeight;
    // The bare pointer is copied, so both items refer to the same caller's data. The user data map
    // below is duplicated instead, because each item deletes its own.
    pCopy->pData = pSource->pData;
    if (pSource->pUserData)
        pCopy->pUserData = new QMap<int, QVariant>(*pSource->pUserData);
    return pCopy;
}

// A negative index copies the whole flat list, a valid one a single item, and one past the end
// gives an empty result. The caller owns the copies until AppendCopies takes them over.
QList<tagLIST_ITEM*> CKvListItem5::CopyFlatItems(int iIndex)
{
    ListLocker locker(&m_lock);
    QList<tagLIST_ITEM*> copies;
    if (iIndex >= 0) {
        if (iIndex < m_lstItem.size())
            copies.append(CopyItem(m_lstItem.at(iIndex)));
        return copies;
    }
    for (const tagLIST_ITEM* pItem : m_lstItem)
        copies.append(CopyItem(pItem));
    return copies;
}

// Takes ownership of the copies and places them in the flat list and the folder tree. The number
// of new folders is returned rather than signalled here, because the lock is held; the callers
// pass it to EmitNewFolders afterwards.
int CKvListItem5::AppendCopies(const QList<tagLIST_ITEM*>& copies)
{
    int iNewFolders = 0;
    ListLocker locker(&m_lock);
    for (tagLIST_ITEM* pItem : copies) {
        m_setLive.insert(pItem);
        m_lstItem.append(pItem);
        PlaceInFolderTreeLocked(pItem, pItem->strPath, &iNewFolders);
    }
    return iNewFolders;
}

bool CKvListItem5::AppendList(CKvListItem5* pOther)
{
    if (!pOther || !pOther->QueryClassOnce())
        return false;
    if (m_boChangeNotify)
        emit itemPreChange(-1);
    StopReadThreadAndWait();
    // All copies are made under the other list's lock, and appended afterwards under this one's.
    // The two locks are not held together, so two lists that append from each other cannot block
    // one another.
    const QList<tagLIST_ITEM*> copies = pOther->CopyFlatItems(-1);
    EmitNewFolders(AppendCopies(copies));
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&pOther);
    if (m_boChangeNotify)
        emit itemAdd(-1);
    RestartReadThread();
    return true;
}

bool CKvListItem5::AppendItemFrom(CKvListItem5* pOther, int iIndex)
{
    if (!pOther || iIndex < 0 || iIndex >= pOther->GetItemCnt())
        return false;
    const QList<tagLIST_ITEM*> copies = pOther->CopyFlatItems(iIndex);
    // The other list may have shrunk after its count was checked, since the lock is free between
    // the two calls; an empty result catches that.
    if (copies.isEmpty())
        return false;
    EmitNewFolders(AppendCopies(copies));
    return true;
}

// ---- Attributes -------------------------------------------------------------------

bool CKvListItem5::ApplyAttribute(tagLIST_ITEM* pItem, int iKey, const QVariant& value)
{
    // Changes one item; the caller holds m_lock and sends the signals. Selection, copies and
    // rotation apply to files only. Keys that cannot be set, such as the file size, end in the
    // default and give false.
    switch (iKey) {
    case ITEM_ATTRI_SELECT:
        if (pItem->iKind != LIST_ITEM_FILE)
            return false;
        pItem->boSelect = value.toBool();
        return true;
    case ITEM_ATTRI_COPIES:
        if (pItem->iKind != LIST_ITEM_FILE)
            return false;
        pItem->iCopies = value.toInt();
        return true;
    case ITEM_ATTRI_ROTATE: {
        if (pItem->iKind != LIST_ITEM_FILE)
            return false;
        // The angle is absolute, but the thumbnail is already turned by the old one, so it is
        // turned by the difference. Going from 90 to 270 turns it by another 180 degrees. Without
        // a thumbnail just the angle is stored.
        const double dNew = value.toDouble();
        if (!pItem->imgThumb.isNull() && dNew != pItem->dRotate)
            pItem->imgThumb =
                pItem->imgThumb.transformed(QTransform().rotate(dNew - pItem->dRotate), Qt::SmoothTransformation);
        pItem->dRotate = dNew;
        return true;
    }
    case ITEM_ATTRI_PATH:
        // A new path means another file, so the pictures of the old one are dropped and have to be
        // read again. ITEM_ATTRI_RENAME also sets the path but keeps them, as the file is the same
        // under another name.
        pItem->strPath = value.toString();
        pItem->imgThumb = QImage();
        pItem->imgImage = QImage();
        pItem->boBlankThumb = false;
        pItem->boTempThumb = false;
        // The mirror was the old file's; the new one's comes with its read.
        pItem->boMirror = false;
        return true;
    case ITEM_ATTRI_MARK:
        pItem->boMark = value.toBool();
        return true;
    case ITEM_ATTRI_RENAME:
        pItem->strPath = value.toString();
        return true;
    case ITEM_ATTRI_SHOWNAME:
        pItem->strShowName = value.toString();
        return true;
    default:
        return false;
    }
}

bool CKvListItem5::ReadAttribute(const tagLIST_ITEM* pItem, int iKey, QVariant* pValue, bool* pboKnown)
{
    *pboKnown = true;
    // Copies one attribute out under the caller's lock. For an unknown key *pValue is left as it
    // was and *pboKnown becomes false.
    switch (iKey) {
    case ITEM_ATTRI_SELECT:
        *pValue = int(pItem->boSelect);
        return true;
    case ITEM_ATTRI_COPIES:
        *pValue = pItem->iCopies;
        return true;
    case ITEM_ATTRI_ROTATE:
        *pValue = pItem->dRotate;
        return true;
    case ITEM_ATTRI_PATH:
        *pValue = pItem->strPath;
        return true;
    case ITEM_ATTRI_FILESIZE:
        *pValue = qint64(pItem->llFileSize);
        return true;
    case ITEM_ATTRI_KIND:
        *pValue = pItem->iKind;
        return true;
    case ITEM_ATTRI_MARK:
        *pValue = int(pItem->boMark);
        return true;
    case ITEM_ATTRI_QUALITY:
        *pValue = pItem->dQuality;
        return true;
    case ITEM_ATTRI_GOODRES: {
        bool boGood = true;
        // A picture counts as good when both minimums are 0 or its own size is still 0 by 0.
        // Otherwise longer and shorter sides are compared, so its orientation does not matter.
        // With minimums of 800 and 600, 700 by 1200 passes, and 1000 by 500 fails on its shorter
        // side.
        if (!(m_iMinResLong == 0 && m_iMinResShort == 0) && !(pItem->iWidth == 0 && pItem->iHeight == 0)) {
            const int iLong = qMax(pItem->iWidth, pItem->iHeight);
            const int iShort = qMin(pItem->iWidth, pItem->iHeight);
            boGood = iLong >= m_iMinResLong && iShort >= m_iMinResShort;
        }
        *pValue = boGood;
        return true;
    }
    // An item without a name of its own is shown by its path.
    case ITEM_ATTRI_SHOWNAME:
        *pValue = pItem->strShowName.isEmpty() ? pItem->strPath : pItem->strShowName;
        return true;
    case ITEM_ATTRI_MIRROR:
        *pValue = pItem->boMirror;
        return true;
    default:
        *pboKnown = false;
        return false;
    }
}

// Sets an attribute by index, between itemPreChange and itemModify. File size and quality are
// refused before any signal; another key that cannot be set still sends both signals and then
// returns false.
bool CKvListItem5::SetItemAttribute(int iIndex, int iKey, const QVariant& value)
{
    {
        ListLocker locker(&m_lock);
        if (!IndexValidLocked(iIndex) || iKey == ITEM_ATTRI_FILESIZE || iKey == ITEM_ATTRI_QUALITY)
            return false;
    }
    if (m_boChangeNotify)
        emit itemPreChange(iIndex);
    bool boResult = false;
    {
        ListLocker locker(&m_lock);
        // The lock was free while itemPreChange was sent, so a receiver may have removed items;
        // the index has to be checked afresh.
        if (!IndexValidLocked(iIndex))
            return false;
        tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
        if (!pItem)
            return false;
        boResult = ApplyAttribute(pItem, iKey, value);
    }
    if (m_boChangeNotify)
        emit itemModify(iIndex);
    return boResult;
}

// Sets an attribute by item pointer. The pointer is first looked up in m_setLive, where only its
// address matters, so one to a deleted item is refused without being read.
bool CKvListItem5::SetItemAttribute(tagLIST_ITEM* pItem, int iKey, const QVariant& value)
{
    int iPos = -1;
    {
        ListLocker locker(&m_lock);
        if (!pItem || IsRootHandle(pItem) || !m_setLive.contains(pItem))
            return false;
        // The signals carry a position within the current folder, whatever the list mode. An item
        // that is not in that folder gets -1: it is changed all the same, but without signals.
        if (m_pCurFolder)
            iPos = int(m_pCurFolder->m_lstEntry.indexOf(pItem));
    }
    if (m_boChangeNotify && iPos != -1)
        emit itemPreChange(iPos);
    bool boResult = false;
    {
        ListLocker locker(&m_lock);
        if (m_setLive.contains(pItem))
            boResult = ApplyAttribute(pItem, iKey, value);
    }
    if (m_boChangeNotify && iPos != -1)
        emit itemModify(iPos);
    return boResult;
}

bool CKvListItem5::GetItemAttribute(int iIndex, int iKey, QVariant* pValue)
{
    ListLocker locker(&m_lock);
    tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
    if (!pItem || !pValue)
        return false;
    bool boKnown = false;
    // The result tells that the item exists, not that the key was known; for an unknown key
    // *pValue keeps its old content. The overload taking a pointer returns false there.
    ReadAttribute(pItem, iKey, pValue, &boKnown);
    return true;
}

bool CKvListItem5::GetItemAttribute(tagLIST_ITEM* pItem, int iKey, QVariant* pValue)
{
    ListLocker locker(&m_lock);
    if (!pItem || !pValue || IsRootHandle(pItem) || !m_setLive.contains(pItem))
        return false;
    bool boKnown = false;
    return ReadAttribute(pItem, iKey, pValue, &boKnown);
}

// ---- User data and item data ------------------------------------------------------

bool CKvListItem5::SetItemUserData(int iIndex, int iKey, const QVariant& value)
{
    ListLocker locker(&m_lock);
    tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
    // An invalid QVariant is refused. The map is created with the first value, so items without
    // user data carry just a null pointer; a second value under the same key replaces the first.
    if (!pItem || !value.isValid())
        return false;
    if (!pItem->pUserData)
        pItem->pUserData = new QMap<int, QVariant>;
    pItem->pUserData->insert(iKey, value);
    return true;
}

bool CKvListItem5::SetItemUserData(tagLIST_ITEM* pItem, int iKey, const QVariant& value)
{
    ListLocker locker(&m_lock);
    if (!pItem || IsRootHandle(pItem) || !m_setLive.contains(pItem))
        return false;
    if (!pItem->pUserData)
        pItem->pUserData = new QMap<int, QVariant>;
    pItem->pUserData->insert(iKey, value);
    return true;
}

// Two failures look different to the caller: an item without any user data leaves *pValue alone,
// while one that has data but not this key sets it to the integer 0. Both return false.
static bool ReadUserData(const tagLIST_ITEM* pItem, int iKey, QVariant* pValue)
{
    if (!pItem || !pItem->pUserData || !pValue)
        return false;
    auto it = pItem->pUserData->constFind(iKey);
    if (it == pItem->pUserData->constEnd()) {
        *pValue = QVariant(int(0));
        return false;
    }
    *pValue = it.value();
    return true;
}

bool CKvListItem5::GetItemUserData(int iIndex, int iKey, QVariant* pValue)
{
    ListLocker locker(&m_lock);
    return ReadUserData(ItemAtLocked(iIndex), iKey, pValue);
}

bool CKvListItem5::GetItemUserData(tagLIST_ITEM* pItem, int iKey, QVariant* pValue)
{
    ListLocker locker(&m_lock);
    if (!pItem || IsRootHandle(pItem) || !m_setLive.contains(pItem))
        return false;
    return ReadUserData(pItem, iKey, pValue);
}

// Stores a bare pointer that the list does not delete, neither when it is replaced nor when the
// item goes. Its owner must keep it alive for as long as it can be fetched.
bool CKvListItem5::SetItemData(int iIndex, void* pData)
{
    ListLocker locker(&m_lock);
    tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
    if (!pItem)
        return false;
    pItem->pData = pData;
    return true;
}

bool CKvListItem5::SetItemData(tagLIST_ITEM* pItem, void* pData)
{
    ListLocker locker(&m_lock);
    if (!pItem || IsRootHandle(pItem) || !m_setLive.contains(pItem))
        return false;
    pItem->pData = pData;
    return true;
}

bool CKvListItem5::GetItemData(int iIndex, void** ppData)
{
    ListLocker locker(&m_lock);
    tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
    if (!pItem || !ppData)
        return false;
    *ppData = pItem->pData;
    return true;
}

bool CKvListItem5::GetItemData(tagLIST_ITEM* pItem, void** ppData)
{
    ListLocker locker(&m_lock);
    if (!pItem || !ppData || IsRootHandle(pItem) || !m_setLive.contains(pItem))
        return false;
    *ppData = pItem->pData;
    return true;
}

bool CKvListItem5::ReadItemData(int iIndex, void (*pfnRead)(const void* pData, void* pContext), void* pContext)
{
    // The callback lock before the list's own, as where the callback runs.
    std::lock_guard<std::mutex> callback(m_callbackLock);
    // GetItemData takes and releases m_lock, so the callback runs without it and may use the list.
    // m_callbackLock stays held throughout, and as a std::mutex it must not be locked twice by one
    // thread: the callback must not call ReadItemData again.
    void* pData = nullptr;
    if (!GetItemData(iIndex, &pData))
        return false;
    if (pfnRead)
        pfnRead(pData, pContext);
    return true;
}

// ---- Modes, sizes, copies ---------------------------------------------------------

bool CKvListItem5::SetListMode(int iMode, const int* piJulianDay)
{
    ListLocker locker(&m_lock);
    // Mode 1 needs a date; without one the call fails and both the mode and the old filter stay.
    // Mode 2 shows the current folder, and other values show the whole flat list. No signal is
    // sent, so the caller has to refresh its view.
    if (iMode == 1) {
        if (!piJulianDay)
            return false;
        m_dateFilter = QDate::fromJulianDay(*piJulianDay);
    }
    m_iListMode = iMode;
    return true;
}

// Gives the stored size, or with boUnrotated false the box around the picture turned by dRotate:
// 400 by 300 at 90 degrees becomes 300 by 400. An index out of range returns false and leaves 0 by
// 0 in the outputs.
bool CKvListItem5::GetItemImageSize(int iIndex, int* piWidth, int* piHeight, bool boUnrotated)
{
    if (!piWidth || !piHeight)
        return false;
    *piWidth = 0;
    *piHeight = 0;
    ListLocker locker(&m_lock);
    tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
    if (!pItem)
        return false;
    *piWidth = pItem->iWidth;
    *piHeight = pItem->iHeight;
    if (boUnrotated)
        return true;
    const QRect r = QTransform().rotate(pItem->dRotate).mapRect(QRect(0, 0, pItem->iWidth, pItem->iHeight));
    *piWidth = r.width();
    *piHeight = r.height();
    return true;
}

void CKvListItem5::SetItemPrintSize(int iFrom, int iTo, int iWidth, int iHeight)
{
    if (iFrom < 0 || iFrom > iTo)
        return;
    ListLocker locker(&m_lock);
    const int n = int(m_lstPrintSize.size());
    // With five sizes stored, the range 5 to 7 appends three new ones, and 2 to 4 overwrites three
    // in place. The QSize objects belong to the list, which frees them in DeleteItem and
    // ClearList.
    if (iFrom >= n) {
        for (int i = iFrom; i <= iTo; ++i)
            m_lstPrintSize.append(new QSize(iWidth, iHeight));
    } else if (iTo < n) {
        for (int i = iFrom; i <= iTo; ++i)
            *m_lstPrintSize[i] = QSize(iWidth, iHeight);
    }
}

QSize CKvListItem5::GetItemPrintSize(int iIndex)
{
    ListLocker locker(&m_lock);
    // An item without a stored size gives -1 by -1, which tells it from a size that was set.
    if (iIndex < 0 || iIndex >= m_lstPrintSize.size())
        return QSize(-1, -1);
    return *m_lstPrintSize.at(iIndex);
}

// The two values may come in either order: 600, 800 and 800, 600 both store 800 for the longer
// side and 600 for the shorter.
void CKvListItem5::SetMinResolution(int iA, int iB)
{
    ListLocker locker(&m_lock);
    m_iMinResLong = qMax(iA, iB);
    m_iMinResShort = qMin(iA, iB);
}

// Answers 1 when some file has no copies, 2 when none lacks them, and 0 when there is no list or
// no file in it. Copies of 2, 0, 3 give 1, and 2, 1, 3 give 2. Entries that are not files are
// passed over.
int CKvListItem5::GetCopiesState()
{
    ListLocker locker(&m_lock);
    if (m_iListMode == 1) {
        for (const tagLIST_ITEM* pItem : m_lstItem) {
            // The same run at the front as in ItemCountLocked: the first item older than the
            // filter, or without a date, ends it.
            if (!(pItem->dtFile.isValid() && pItem->dtFile.toJulianDay() >= m_dateFilter.toJulianDay()))
                break;
            if (pItem->iCopies == 0)
                return 1;
        }
        return 2;
    }
    QList<tagLIST_ITEM*>* pList = CurrentListLocked();
    if (!pList)
        return 0;
    bool boSeen = false;
    for (const tagLIST_ITEM* pItem : *pList) {
        if (pItem->iKind != LIST_ITEM_FILE)
            continue;
        if (pItem->iCopies == 0)
            return 1;
        boSeen = true;
    }
    return boSeen ? 2 : 0;
}

// Without boSum this is the number of items, with it the sum of their copies: three items with 2,
// 0 and 3 copies give 3 and 5. Both cover the whole flat list in every mode.
int CKvListItem5::GetTotalCopies(bool boSum)
{
    ListLocker locker(&m_lock);
    if (!boSum)
        return int(m_lstItem.size());
    int iSum = 0;
    for (const tagLIST_ITEM* pItem : m_lstItem)
        iSum += pItem->iCopies;
    return iSum;
}

// ---- Index pages ------------------------------------------------------------------
// The positions and the layout; painting the pages belongs to the index
// print page builder.

int CKvListItem5::BuildIndexPages()
{
    // Numbers the items that have copies and returns how many pages they fill. Each takes one
    // position, however many copies it has: copies of 1, 0, 2 put item 0 at position 0 and item 2
    // at position 1. The maps are filled even when 0 is returned for want of a layout.
    ListLocker locker(&m_lock);
    m_mapPosToItem.clear();
    m_mapItemToPos.clear();
    int p = 0;
    for (int i = 0; i < m_lstItem.size(); ++i) {
        if (m_lstItem.at(i)->iCopies > 0) {
            m_mapPosToItem.insert(p, i);
            m_mapItemToPos.insert(i, p);
            ++p;
        }
    }
    if (!m_pIndexLayout)
        return 0;
    const int n = int(m_pIndexLayout->fColumns * m_pIndexLayout->fRows);
    if (n <= 0)
        return 0;
    // Rounds up, so a partly filled page counts: 10 positions at 9 to a page give (10 + 8) / 9 =
    // 2.
    return (p + n - 1) / n;
}

void CKvListItem5::SetIndexTextOptions(bool boShowName, bool boShowNumber, bool boColumnMajor)
{
    {
        ListLocker locker(&m_lock);
        m_boIndexShowName = boShowName;
        m_boIndexShowNumber = boShowNumber;
        m_boIndexColumnMajor = boColumnMajor;
    }
    // Sent after the lock is released, with -1 for the whole list, and regardless of
    // m_boChangeNotify.
    emit itemModify(-1);
}

void CKvListItem5::GetIndexTextOptions(bool* pboShowName, bool* pboShowNumber, bool* pboColumnMajor)
{
    ListLocker locker(&m_lock);
    if (pboShowName)
        *pboShowName = m_boIndexShowName;
    if (pboShowNumber)
        *pboShowNumber = m_boIndexShowNumber;
    if (pboColumnMajor)
        *pboColumnMajor = m_boIndexColumnMajor;
}

// Keeps its own copy, so the caller's structure may go away afterwards. The earlier copy is
// deleted, which ends the life of a pointer obtained from GetIndexLayout; a null layout changes
// nothing.
void CKvListItem5::SetIndexLayout(const tagINDEX_PAGE_LAYOUT* pLayout)
{
    if (!pLayout)
        return;
    ListLocker locker(&m_lock);
    delete m_pIndexLayout;
    m_pIndexLayout = new tagINDEX_PAGE_LAYOUT(*pLayout);
}

// Returns the list's own structure, not a copy. The caller must not delete it, and must fetch it
// again after SetIndexLayout.
tagINDEX_PAGE_LAYOUT* CKvListItem5::GetIndexLayout()
{
    ListLocker locker(&m_lock);
    return m_pIndexLayout;
}

// Draws a whole page, or with boWholePage false the single cell iPosition, which must lie on
// iPage. The picture is fitted into its cell with its proportions kept, and the name and number
// are drawn on top as the options say.
bool CKvListItem5::DrawIndexPage(QPainter* pPainter, int iPage, bool boWholePage, int iPosition)
{
    if (!pPainter || iPage < 0)
        return false;
    // What the page needs, copied under the lock; the pictures are read and
    // drawn without it (a whole page may read files).
    tagINDEX_PAGE_LAYOUT L;
    bool boShowName, boShowNumber, boColumnMajor, boNoPositions;
    QImage imgDefault;
    {
        ListLocker locker(&m_lock);
        if (!m_pIndexLayout)
            return false;
        L = *m_pIndexLayout;
        boShowName = m_boIndexShowName;
        boShowNumber = m_boIndexShowNumber;
        boColumnMajor = m_boIndexColumnMajor;
        boNoPositions = m_mapPosToItem.isEmpty();
        imgDefault = m_imgDefaultThumb;
    }
    if (L.fColumns <= 0 || L.fRows <= 0)
        return false;
    // The positions are built on first use, and the call fails if there is nothing to place.
    // BuildIndexPages takes the lock itself, hence the flag copied out of the locked block above.
    if (boNoPositions && BuildIndexPages() <= 0)
        return false;
    const int n = int(L.fColumns * L.fRows);
    int iCount;
    {
        ListLocker locker(&m_lock);
        iCount = int(m_mapPosToItem.size());
    }
    int iFrom, iTo, iFirstOfPage;
    QImage fallback;
    if (boWholePage) {
        pPainter->fillRect(QRectF(0, 0, L.fPageWidth, L.fPageHeight), QColor(255, 255, 255));
        iFrom = iPage * n;
        // The last page may be partly filled: with 11 positions at 9 to a page, page 1 runs from 9
        // up to, but not including, 11.
        iTo = qMin(iPage * n + n, iCount);
        iFirstOfPage = iPage * n;
    } else {
        // Fractions can multiply to less than 1 and give n = 0, although both passed the check
        // above; the divisions below need it to be at least 1.
        if (n == 0)
            return false;
        if (iPosition < 0 || iPosition / n != iPage)
            return false;
        iFrom = iPosition;
        iTo = iPosition + 1;
        // Position 11 at 9 to a page belongs to page 1, whose first position is 9; the cell is
        // then number 2 of the page.
        iFirstOfPage = n * (iPosition / n);
        fallback = imgDefault;
    }
    QFont font(QStringLiteral("Arial"));
    if (boShowName || boShowNumber) {
        font.setPointSize(qMax(1, int(L.fFontSize)));
        font.setWeight(QFont::DemiBold);
        pPainter->setFont(font);
    }
    const QFontMetrics fm(pPainter->font());
    const int cw = int(L.fCellWidth);
    const int ch = int(L.fCellHeight);
    for (int p = iFrom; p < iTo; ++p) {
        int E = -1;
        QString strPath;
        {
            ListLocker locker(&m_lock);
            // Looked up again for every cell, because the lock is free while pictures are read and
            // drawn. If the positions were reset meanwhile the drawing stops with false, and the
            // cells done so far stay on the painter.
            E = m_mapPosToItem.value(p, -1);
            if (E >= 0 && E < m_lstItem.size())
                strPath = m_lstItem.at(E)->strPath;
        }
        if (E < 0)
            return false;
        QImage pic;
        if (boWholePage) {
            bool boMade = false;
            pic = LoadItemThumbImage(E, &boMade);
        } else {
            pic = GetItemThumbImage(E);
        }
        if (pic.isNull()) {
            if (!fallback.isNull()) {
                pic = fallback;
            } else {
                // At least one pixel each way, because a QImage of width or height 0 is null and
                // could not be filled or drawn.
                pic = QImage(qMax(1, cw), qMax(1, ch), QImage::Format_RGB32);
                pic.fill(QColor(0, 0, 0));
            }
        }
        // Number of the cell within its page. With 3 rows and 2 columns, cell 4 lies in column 1,
        // row 1 when counting down the columns, and in row 2, column 0 when counting along the
        // rows.
        const int r = p - iFirstOfPage;
        int iColumn, iRow;
        if (boColumnMajor) {
            iColumn = int(float(r) / L.fRows);
            iRow = r % qMax(1, int(L.fRows));
        } else {
            iRow = r / qMax(1, int(L.fColumns));
            iColumn = r % qMax(1, int(L.fColumns));
        }
        // A cell's place is the margin plus whole steps of cell and gap: a width of 100, a gap of
        // 10 and a left margin of 20 put column 2 at 240.
        const int x = int((L.fCellWidth + L.fSpaceX) * iColumn + L.fLeft);
        const int y = int((L.fCellHeight + L.fSpaceY) * iRow + L.fTop);
        const int w = pic.width();
        const int h = pic.height();
        QRect target;
        // Compares the proportions by cross-multiplying, which avoids dividing by a height of 0.
        // In a cell of 120 by 90, a picture of 400 by 200 gives 24000 <= 36000 and fills the
        // width: it becomes 60 high and sits 15 below the cell's top. One of 200 by 400 fills the
        // height instead and becomes 45 wide.
        if (L.fCellWidth * h <= w * L.fCellHeight) {
            const int th = w > 0 ? h * cw / w : 0;
            target = QRect(x, y + (ch - th) / 2, cw, th);
        } else {
            const int tw = h > 0 ? w * ch / h : 0;
            target = QRect(x + (cw - tw) / 2, y, tw, ch);
        }
        pPainter->drawImage(target, pic);
        if (boShowName) {
            const QString strName = tessel::thumbs::IndexCellName(strPath, tr("~1"));
            pPainter->drawText(QRect(int(x + L.fNameX), int(y + L.fNameY), fm.horizontalAdvance(strName), fm.height()),
                               Qt::AlignLeft, strName);
        }
        if (boShowNumber) {
            // Counted from 1 over all pages, not per page: with 9 to a page, the second page
            // begins with 10.
            const QString strNumber = QString::asprintf("%d", p + 1);
            pPainter->drawText(QRect(int(x + L.fNumberX), int(y + L.fNumberY), fm.horizontalAdvance(strNumber),
                                     fm.height()),
                               Qt::AlignRight, strNumber);
        }
    }
    return true;
}

// Empties both maps, so the next DrawIndexPage builds them again. Setting an item's copies does
// not update the maps, so this or BuildIndexPages has to follow such a change.
void CKvListItem5::ResetIndexPages()
{
    ListLocker locker(&m_lock);
    m_mapPosToItem.clear();
    m_mapItemToPos.clear();
}

// Returns the flat list index of the page's first item, not its position: with 3 by 3 cells, page
// 1 starts at position 9, and the map tells which item stands there. A page past the end gives -1,
// as do a missing layout and positions not built yet.
int CKvListItem5::GetIndexPageStart(int iPage)
{
    ListLocker locker(&m_lock);
    if (!m_pIndexLayout || m_mapPosToItem.isEmpty())
        return -1;
    const int iPos = int(float(iPage) * m_pIndexLayout->fColumns * m_pIndexLayout->fRows);
    return m_mapPosToItem.value(iPos, -1);
}
