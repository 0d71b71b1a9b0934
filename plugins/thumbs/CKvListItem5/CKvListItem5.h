#ifndef CKV_LIST_ITEM5_H
#define CKV_LIST_ITEM5_H

// The item list plug-in (library "CKVListItem5"): the pictures of one work
// (image files, scene files and the folders they came from) with their
// selection, copies, rotation, caller data and cached pictures. It reads
// thumbnails on demand or on a reading thread of its own and inserts whole
// folders on an insertion thread.
//
// Other deliverables create it by name through the framework and call only
// its virtual operations: their order below is a binary interface and must
// not change (new operations go at the end).
//
// Threads. The GUI thread, the reading thread and the insertion thread use a
// list at the same time, so the items, the folder tree and the per-item
// tables are guarded by one lock. The lock is never held while a picture is
// decoded, while the thumbnail callback runs or while a signal is emitted.
// Pixmaps belong to the GUI thread: the worker threads make QImage pictures,
// and the operations that hand out a QPixmap make it from that image on the
// GUI thread (on any other thread they give a null pixmap: use
// GetItemThumbImage and GetItemImageAsImage there).

#include "KvDllBase5.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <condition_variable>
#include <mutex>

#include <atomic>

class QPainter;
class CKvImgRW5;
class CKvMonScene5;
class CKvListItem5;
class CMyFolder;
class CRImgThread;
class CInsertFileThread;

// Attribute keys of GetItemAttribute / SetItemAttribute.
enum {
    ITEM_ATTRI_SELECT = 1,
    ITEM_ATTRI_COPIES = 2,
    ITEM_ATTRI_ROTATE = 3,
    ITEM_ATTRI_PATH = 4,
    ITEM_ATTRI_FILESIZE = 5,
    ITEM_ATTRI_KIND = 6,
    ITEM_ATTRI_MARK = 16,
    ITEM_ATTRI_QUALITY = 256,
    ITEM_ATTRI_GOODRES = 512,
    ITEM_ATTRI_RENAME = 1024,
    ITEM_ATTRI_SHOWNAME = 2048,
    // Read only: bool, true when the item's picture is read mirrored left to
    // right before its angle turns it (a photo whose EXIF orientation is 2,
    // 4, 5 or 7, read with EXIF on). Whoever reads the item's file itself
    // mirrors it so, then turns it by ITEM_ATTRI_ROTATE (ItemReadsMirrored,
    // kvpictures::FramePicture).
    ITEM_ATTRI_MIRROR = 4096
};

// Item kinds.
enum { LIST_ITEM_FILE = 0, LIST_ITEM_FOLDER = 1, LIST_ITEM_UP_LEVEL = 2 };

// File-kind bits of the insert type masks.
enum {
    LIST_TYPE_JPG = 0x01,
    LIST_TYPE_BMP = 0x02,
    LIST_TYPE_TIF = 0x04,
    LIST_TYPE_GIF = 0x10,
    LIST_TYPE_PNG = 0x20,
    LIST_TYPE_JPEG = 0x80,
    LIST_TYPE_KVS = 0x100,
    LIST_TYPE_ALL = 0x1B7
};

// One picture file, one sub-folder entry or one up-level entry. File items
// belong to the flat list, sub-folder and up-level entries to the folder
// tree. Callers reach the fields only through the list's operations.
struct tagLIST_ITEM
{
    tagLIST_ITEM() { Reset(); }
    ~tagLIST_ITEM() { Reset(); }
    void Reset();

    bool boSelect;
    bool boMark;
    bool boTempThumb;
    qint64 llFileSize;
    int iOrientation;
    int iCopies;
    double dRotate;
    double dQuality;
    void* pData;
    QMap<int, QVariant>* pUserData = nullptr;
    QDate dtFile;
    int iWidth;
    int iHeight;
    QString strPath;
    QString strShowName;
    QPixmap pixThumb;   // GUI-thread pixmap of imgThumb, made on first ask
    QPixmap pixImage;   // GUI-thread pixmap of imgImage, made on first ask
    int iKind;
    // The pictures themselves, as the reading and the GUI threads make them.
    QImage imgThumb;
    QImage imgImage;
    qint64 llThumbKey;  // cache key of the image pixThumb was made from
    qint64 llImageKey;  // the same for pixImage
    bool boBlankThumb;  // the thumbnail is the blank one of an unreadable file
    // The file as it was when it was found unreadable (whether it existed,
    // its size, its write and state-change times): a read finds it so and
    // keeps the blank, a read that finds it changed reads it again.
    QByteArray blankStamp;
    // The angle the item had before its thumbnail was read, and the angle
    // that reading gave it (its EXIF turn or that earlier angle, then the
    // landscape or print-size turn): a read again after the file grew
    // starts from the first and keeps any turn made since the second.
    double dRotateBeforeRead;
    double dRotateRead;
    // The read that made the thumbnail mirrored the picture left to right
    // before turning it by the item's angle (its EXIF orientation is 2, 4,
    // 5 or 7, read with EXIF on); the display image and every other reader
    // of the item's file mirror it alike.
    bool boMirror;
};

// Fifteen floats that lay out an index print page (page units).
struct tagINDEX_PAGE_LAYOUT
{
    float fPageWidth;
    float fPageHeight;
    float fColumns;
    float fRows;
    float fCellWidth;
    float fCellHeight;
    float fLeft;
    float fTop;
    float fSpaceX;
    float fSpaceY;
    float fNameX;
    float fNameY;
    float fNumberX;
    float fNumberY;
    float fFontSize;
};
static_assert(sizeof(tagINDEX_PAGE_LAYOUT) == 60, "index layout is fifteen floats");

// Called while a thumbnail or a display image is made, on the thread that
// makes it: a copy of the item's path (the callback may change the copy),
// the item, the list, a context and the item's index. The context is the
// thumbnail being made, as a QImage*, when a thumbnail is made, and the
// list's scene object (possibly null) when a display image is made.
typedef void (*ThumbCallback)(QString* pstrPath, tagLIST_ITEM* pItem, CKvListItem5* pList, void* pContext,
                              int iIndex);

// One node of the folder tree: its entries are an up-level entry (not for
// the root), its sub-folder entries in creation order, then its files.
class CMyFolder : public QObject
{
    Q_OBJECT
public:
    explicit CMyFolder(const QString& strPath);
    ~CMyFolder() override;

    QList<tagLIST_ITEM*> m_lstEntry;
    CMyFolder* m_pParent;
    CMyFolder* m_pPrevious;
    CMyFolder* m_pNext;
    CMyFolder* m_pChild;
    int m_iFileCount;
    QString m_strPath;
};

class CKvListItem5 : public QObject, public CKvDllBase5
{
    Q_OBJECT
public:
    explicit CKvListItem5(void* hDll, QObject* pParent = nullptr);
    ~CKvListItem5() override;

    // Own virtual operations, in slot order.
    virtual void SetThumbSize(int iWidth, int iHeight);
    virtual bool Initial(const QString& strWorkDir, const QString& strImgRWPath);
    virtual bool SetDefaultThumb(const QString& strFile);
    virtual bool InsertFolder(const QString& strPath, int iTypeMask, bool boRecursive, bool boClearFirst,
                              bool boUseThread);
    virtual QPixmap LoadItemThumb(int iIndex);
    virtual QPixmap GetItemThumb(int iIndex);
    virtual void SetThumbCallback(ThumbCallback pfnCallback);
    virtual int GetItemCnt();
    virtual int GetCaptionCnt();
    virtual bool AppendList(CKvListItem5* pOther);
    virtual bool GetCaption(short sIndex, QString* pstrCaption);
    virtual bool DeleteItem(int iIndex);
    virtual bool ClearAll();
    virtual bool AddFile(const QString& strPath);
    virtual bool AddFileWithThumb(const QString& strPath, const QPixmap& pixThumb, int iTypeMask);
    virtual void ReverseOrder();
    virtual bool Sort(int iKey, bool boAscending);
    virtual void GetSortMode(int* piKey, bool* pboAscending);
    virtual bool ReleaseItemThumb(int iIndex);
    virtual void SwapItems(int iIndexA, int iIndexB);
    virtual bool GetItemImageSize(int iIndex, int* piWidth, int* piHeight, bool boUnrotated);
    virtual bool SetItemUserData(int iIndex, int iKey, const QVariant& value);
    virtual bool SetItemUserData(tagLIST_ITEM* pItem, int iKey, const QVariant& value);
    virtual bool GetItemUserData(int iIndex, int iKey, QVariant* pValue);
    virtual bool GetItemUserData(tagLIST_ITEM* pItem, int iKey, QVariant* pValue);
    virtual bool SetItemData(int iIndex, void* pData);
    virtual bool SetItemData(tagLIST_ITEM* pItem, void* pData);
    virtual bool GetItemData(int iIndex, void** ppData);
    virtual bool GetItemData(tagLIST_ITEM* pItem, void** ppData);
    virtual bool SetItemAttribute(int iIndex, int iKey, const QVariant& value);
    virtual bool GetItemAttribute(int iIndex, int iKey, QVariant* pValue);
    virtual void SetChangeNotify(bool boNotify);
    virtual void SetReadStart(int iIndex);
    virtual bool StopReadThumb();
    virtual bool StartReadThumb();
    virtual void SetReadNotify(bool boNotify);
    virtual void SetAutoReadThumb(bool boAuto);
    virtual int BuildIndexPages();
    virtual void SetIndexTextOptions(bool boShowName, bool boShowNumber, bool boColumnMajor);
    virtual void GetIndexTextOptions(bool* pboShowName, bool* pboShowNumber, bool* pboColumnMajor);
    virtual void SetIndexLayout(const tagINDEX_PAGE_LAYOUT* pLayout);
    virtual tagINDEX_PAGE_LAYOUT* GetIndexLayout();
    virtual bool DrawIndexPage(QPainter* pPainter, int iPage, bool boWholePage, int iPosition);
    virtual void ResetIndexPages();
    virtual int GetIndexPageStart(int iPage);
    virtual void SetFullImageThumb(bool boFull);
    virtual bool RefreshItem(int iIndex);
    virtual bool SetItemThumb(int iIndex, const QPixmap& pixThumb);
    virtual bool SetInsertFilter(int iValue1, int iValue2, const QSize* pMinSize, double dMinQuality);
    virtual void GetInsertFilter(int piValues[2], int piMinSize[2], double* pdMinQuality);
    virtual QPixmap GetItemImage(int iIndex, const QSize& size);
    virtual bool ReleaseItemImage(int iIndex);
    virtual void SetUseExif(bool boUse);
    virtual void SetAutoRotate(bool boLandscape, int iWidth, int iHeight);
    virtual void SetItemPrintSize(int iFrom, int iTo, int iWidth, int iHeight);
    virtual QSize GetItemPrintSize(int iIndex);
    virtual void SetMinResolution(int iA, int iB);
    virtual void PauseInsert();
    virtual void ResumeInsert();
    virtual void StopInsert();
    virtual bool AppendItemFrom(CKvListItem5* pOther, int iIndex);
    virtual CMyFolder* SetRootFolder(const QString& strPath);
    virtual tagLIST_ITEM* FindFolderItem(const QString& strPath, bool boFolder);
    virtual bool RefreshItem(tagLIST_ITEM* pItem);
    virtual bool SetListMode(int iMode, const int* piJulianDay);
    virtual tagLIST_ITEM* EnterFolder(int iIndex);
    virtual bool SetItemAttribute(tagLIST_ITEM* pItem, int iKey, const QVariant& value);
    virtual bool GetItemAttribute(tagLIST_ITEM* pItem, int iKey, QVariant* pValue);
    virtual int GetCopiesState();
    virtual int GetTotalCopies(bool boSum);
    // The thumbnail and the display image as images, for threads other than
    // the GUI thread (print threads): the same rules as GetItemThumb and
    // GetItemImage.
    virtual QImage GetItemThumbImage(int iIndex);
    virtual QImage GetItemImageAsImage(int iIndex, const QSize& size);
    // True when SetItemThumb would replace the item's thumbnail (it is an
    // embedded one), so a caller reads a better picture only when it is
    // taken.
    virtual bool IsItemThumbReplaceable(int iIndex);
    // Hands the item's caller data (as GetItemData, null without it) to
    // pfnRead while no thumbnail callback runs, so that a reader on one
    // thread never sees the data half filled by a callback on another.
    // pfnRead must be short and must not call into the list's thumbnail or
    // image making. False (and no call) for an index outside the list.
    virtual bool ReadItemData(int iIndex, void (*pfnRead)(const void* pData, void* pContext), void* pContext);
    // Runs the thumbnail callback for the item as a read of its thumbnail
    // would (the callback lock held, the item's path and no picture), without
    // reading the picture: for a caller that needs only what the callback
    // settles in the item's record, not the thumbnail. False (and no call)
    // for an index outside the list or a list without a callback.
    virtual bool RunItemThumbCallback(int iIndex);

signals:
    void sendReadImageIndex(int iThumbIndex);
    void itemPreChange(int iItemIndex);
    void itemAdd(int iItemIndex);
    void itemDel(int iItemIndex);
    void itemModify(int iItemIndex);
    void insertFileStatus(int iStatus, int iParameter);
    // The thumbnail reading was started (true) or stopped (false) by
    // StartReadThumb / StopReadThumb; the list's own pauses around a change
    // of its items say nothing.
    void readThumbSwitched(bool boReading);

public:
    // Run by the worker threads.
    void RunReadThread();
    bool InsertFolderFiles(const QString& strPath, int iTypeMask, bool boRecursive, bool boThreaded);

private:
    // Members in the order of the model.
    QStringList m_lstCaption;
    QList<tagLIST_ITEM*> m_lstItem;
    CMyFolder* m_pRootFolder;
    CMyFolder* m_pCurFolder;
    CMyFolder* m_pLastFolder;
    int m_iListMode;
    QDate m_dateFilter;
    bool m_boUseExif;
    CKvImgRW5* m_pImgRW;
    QString m_strWorkDir;
    int m_iThumbWidth;
    int m_iThumbHeight;
    int m_iFilterValue1;
    int m_iFilterValue2;
    int m_iMinSizeLong;
    int m_iMinSizeShort;
    double m_dMinQuality;
    bool m_boFilter;
    CRImgThread* m_pReadThread;
    std::atomic<bool> m_boAutoRead;
    std::atomic<bool> m_boReadRestart;
    std::atomic<bool> m_boReadIdle;
    std::atomic<bool> m_boReadStop;
    std::atomic<int> m_iReadStart;
    std::atomic<bool> m_boReadNotify;
    std::atomic<bool> m_boChangeNotify;
    ThumbCallback m_pfnThumbCallback;
    int m_iSortKey;
    bool m_boSortAscending;
    bool m_boIndexColumnMajor;
    bool m_boIndexShowName;
    bool m_boIndexShowNumber;
    QPixmap m_pixDefaultThumb;
    QMap<int, int> m_mapPosToItem;
    QMap<int, int> m_mapItemToPos;
    tagINDEX_PAGE_LAYOUT* m_pIndexLayout;
    bool m_boFullImageThumb;
    bool m_boAutoRotate;
    CKvMonScene5* m_pMonScene;
    int m_iAutoRotateWidth;
    int m_iAutoRotateHeight;
    QList<QSize*> m_lstPrintSize;
    int m_iMinResLong;
    int m_iMinResShort;
    CInsertFileThread* m_pInsertThread;
    std::atomic<bool> m_boInsertPause;
    std::atomic<bool> m_boInsertStop;
    std::atomic<bool> m_boThreadInsert;
    std::atomic<bool> m_boInsertDone;

    // The lock of the items, the folder tree and the per-item tables, and
    // what the reading thread waits on while it is idle (standard locks: the
    // thread sanitizer follows them exactly).
    mutable std::recursive_mutex m_lock;
    std::condition_variable m_readWake;
    std::mutex m_readWakeLock;
    // The default picture as an image, for the worker threads.
    QImage m_imgDefaultThumb;
    // Every item and entry that exists, so that an item pointer handed in
    // can be checked before it is used.
    QSet<tagLIST_ITEM*> m_setLive;
    // Serialises the calls into the image reader, which the GUI thread and
    // the reading thread share.
    std::mutex m_imgRWLock;
    // The thumbnail callback fills the item's record and user data; the
    // reading thread and the caller's thread may make the same item's
    // thumbnail at once, so one callback runs at a time (taken before the
    // list's own lock, never while holding it).
    std::mutex m_callbackLock;

    // Helpers; "Locked" ones expect the caller to hold m_lock.
    QList<tagLIST_ITEM*>* CurrentListLocked();
    tagLIST_ITEM* ItemAtLocked(int iIndex);
    bool IndexValidLocked(int iIndex);
    tagLIST_ITEM* NewItemLocked();
    void DestroyItemLocked(tagLIST_ITEM* pItem);
    CMyFolder* FolderHoldingLocked(tagLIST_ITEM* pItem, CMyFolder* pFrom) const;
    QList<tagLIST_ITEM*> CopyFlatItems(int iIndex);
    int AppendCopies(const QList<tagLIST_ITEM*>& copies);
    int ItemCountLocked() const;
    bool IsRootHandle(const tagLIST_ITEM* pItem) const;
    bool IsOnGuiThread() const;
    QPixmap ThumbPixmap(tagLIST_ITEM* pItem);
    QPixmap ImagePixmap(tagLIST_ITEM* pItem);

    void StopReadThreadAndWait();
    bool StartReadThread();
    void RestartReadThread();
    void WakeReadThread();

    void ClearList();
    static tagLIST_ITEM* CopyItem(const tagLIST_ITEM* pSource);
    bool ApplyAttribute(tagLIST_ITEM* pItem, int iKey, const QVariant& value);
    bool ReadAttribute(const tagLIST_ITEM* pItem, int iKey, QVariant* pValue, bool* pboKnown);

    // Thumbnails and display images.
    QImage LoadItemThumbImage(int iIndex, bool* pboMade);
    QImage MakeDisplayImage(int iIndex, const QSize& size);
    QImage BlankThumb() const;
    bool RefreshItemAt(int iIndex, tagLIST_ITEM* pItem);
    QImage ReplacePlaceholder(int iIndex, tagLIST_ITEM* pItem, const QString& strPath, double dEarlier,
                              double dSeenRotate, qint64 llPlaceholder, bool boUseExif, bool boAutoRotate, int iBoxW,
                              int iBoxH, const QSize& printSize);
    struct ThumbRead
    {
        QImage image;
        bool boTemp = false;
        int iOrientation = -1;
        QSize size = QSize(-1, -1);
        double dRotate = 0;
        bool boMirror = false;
    };
    // Gives the item the thumbnail read from the angle dEarlier, with the
    // turn dTurned made since (already applied to read.image) on top.
    static void TakeThumbRead(tagLIST_ITEM* pItem, const ThumbRead& read, bool boTemp, double dEarlier,
                              double dTurned);
    ThumbRead ReadThumb(const QString& strPath, double dEarlier, bool boUseExif, bool boAutoRotate, int iBoxW,
                        int iBoxH, const QSize& printSize, tagLIST_ITEM* pItem, int iIndex, ThumbCallback pfnCallback,
                        bool boUseEmbedded = true);

    // Folder insertion and the tree.
    QString ReadCaption(const QString& strKey, const QString& strPrevious) const;
    void CompleteCaptionsForAdd();
    bool AddItemFromValues(const QString& strPath, const QDate& date, qint64 llSize, int n,
                           tagLIST_ITEM** ppItem, int* piNewFolders);
    bool PlaceInFolderTreeLocked(tagLIST_ITEM* pItem, const QString& strPath, int* piNewFolders);
    CMyFolder* NewFolderLocked(const QString& strPath, CMyFolder* pParent, CMyFolder* pPrevious);
    void DeleteFolderTreeLocked(CMyFolder* pFolder);
    void ScanFolder(const QString& strPath, int iTypeMask, bool boThreaded);
    void SetCaptionLocked(int iIndex, const QString& strText);
    bool IsTooSmall(const QString& strPath) const;
    bool WaitWhilePaused();
    void EmitNewFolders(int n);
    void ReportInsertedFile();

    Q_DISABLE_COPY(CKvListItem5)
};

// Whether item iIndex of the list reads its picture mirrored
// (ITEM_ATTRI_MIRROR); false for a null list or an index outside it.
inline bool ItemReadsMirrored(CKvListItem5* pList, int iIndex)
{
    QVariant value;
    return pList && pList->GetItemAttribute(iIndex, ITEM_ATTRI_MIRROR, &value) && value.toBool();
}

#endif
