// Adding files and folders to the item list, the insertion thread, the
// folder tree and the captions.

#include "CKvListItem5.h"
#include "ListItemPictures.h"
#include "ListItemThreads.h"

#include "FileAttributes.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImageReader>
#include <QMutexLocker>

// Files reach the list singly (AddFile, AddFileWithThumb) or by folder (InsertFolder, run on the
// caller's thread or the insertion thread), and both ways meet in AddItemFromValues. It appends
// the item to the flat list and hangs it in the folder tree, creating missing folder nodes on the
// way. The captions limit which values an item receives, so they are filled before items are
// added. New folders are counted under the lock and signalled after it is released. Atomic stop,
// pause and done flags steer the insertion thread, and EnterFolder moves the current folder
// through the finished tree.
typedef QMutexLocker<QRecursiveMutex> ListLocker;

namespace {

// The test goes by file extension, whatever its case, and not by content. Each extension has its
// own bit: a mask of LIST_TYPE_JPG takes "A.JPG" but not "a.jpeg", which needs LIST_TYPE_JPEG.
bool KindAccepted(const QString& strPath, int iTypeMask)
{
    const QString s = strPath.toLower();
    if ((iTypeMask & LIST_TYPE_JPG) && s.endsWith(QLatin1String(".jpg")))
        return true;
    if ((iTypeMask & LIST_TYPE_BMP) && s.endsWith(QLatin1String(".bmp")))
        return true;
    if ((iTypeMask & LIST_TYPE_TIF) && s.endsWith(QLatin1String(".tif")))
        return true;
    if ((iTypeMask & LIST_TYPE_GIF) && s.endsWith(QLatin1String(".gif")))
        return true;
    if ((iTypeMask & LIST_TYPE_PNG) && s.endsWith(QLatin1String(".png")))
        return true;
    if ((iTypeMask & LIST_TYPE_JPEG) && s.endsWith(QLatin1String(".jpeg")))
        return true;
    if ((iTypeMask & LIST_TYPE_KVS) && s.endsWith(QLatin1String(".kvs")))
        return true;
    return false;
}

// The folder's own name: the last component of a path ending in "/".
QString FolderName(const QString& strFolderPath)
{
    QString s = strFolderPath;
    if (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    // "/p/x/" is cut to "/p/x" and gives "x". For "/" nothing is left, lastIndexOf returns -1 and
    // the name is empty.
    return s.mid(s.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// ---- Captions ---------------------------------------------------------------------

QString CKvListItem5::ReadCaption(const QString& strKey, const QString& strPrevious) const
{
    // The lock covers just the copy of the directory name, so opening and parsing the XML holds up
    // no other thread.
    QString strWorkDir;
    {
        ListLocker locker(&m_lock);
        strWorkDir = m_strWorkDir;
    }
    QFile file(strWorkDir + QStringLiteral("/LstItm5Ml.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return strPrevious;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return strPrevious;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("kelv"))
        return strPrevious;
    // The first Translation section that contains the key wins. When the file, its root tag or the
    // key is missing, the caller gets strPrevious back.
    const QDomNodeList sections = root.elementsByTagName(QStringLiteral("Translation"));
    for (int i = 0; i < sections.size(); ++i) {
        const QDomElement e = sections.at(i).toElement().firstChildElement(strKey);
        if (!e.isNull())
            return e.text();
    }
    return strPrevious;
}

// AddItemFromValues stores no more values than there are captions, so this must run before a
// single file is added. Lists that already have two or more captions are left alone.
void CKvListItem5::CompleteCaptionsForAdd()
{
    int n;
    {
        ListLocker locker(&m_lock);
        n = int(m_lstCaption.size());
    }
    if (n == 0) {
        QString s;
        QStringList captions;
        for (const char* pKey : {"Name", "Time", "Size"}) {
            // The previous caption is passed as the fallback, so a missing "Time" repeats the text
            // of "Name" instead of leaving a gap.
            s = ReadCaption(QLatin1String(pKey), s);
            captions.append(s);
        }
        ListLocker locker(&m_lock);
        m_lstCaption.append(captions);
    } else if (n == 1) {
        const QString s = ReadCaption(QStringLiteral("Size"), QString());
        ListLocker locker(&m_lock);
        m_lstCaption.append(s);
    }
}

// ---- New items and the folder tree ------------------------------------------------

bool CKvListItem5::AddItemFromValues(const QString& strPath, const QDate& date, qint64 llSize, int n,
                                     tagLIST_ITEM** ppItem, int* piNewFolders)
{
    if (ppItem)
        *ppItem = nullptr;
    ListLocker locker(&m_lock);
    // The caption count caps the values: with n = 3 but two captions, the item gets its path and
    // date and no file size. With no captions the path counts as empty and nothing is added.
    n = qMin(n, int(m_lstCaption.size()));
    const QString path = n >= 1 ? strPath : QString();
    if (path.isEmpty())
        return false;
    tagLIST_ITEM* pItem = NewItemLocked();
    pItem->strPath = path;
    if (n >= 2)
        pItem->dtFile = date;
    if (n >= 3)
        pItem->llFileSize = llSize;
    m_lstItem.append(pItem);
    // The result is ignored on purpose of the flat list: an item whose path lies outside the root
    // folder stays in m_lstItem without a place in the tree.
    PlaceInFolderTreeLocked(pItem, path, piNewFolders);
    if (ppItem)
        *ppItem = pItem;
    return true;
}

// Makes a node and, unless it is the root, the two entries that lead in and out of it. pPrevious
// must be the last sibling, or null when the parent has no child yet, since otherwise the sibling
// chain would lose nodes.
CMyFolder* CKvListItem5::NewFolderLocked(const QString& strPath, CMyFolder* pParent, CMyFolder* pPrevious)
{
    CMyFolder* pFolder = new CMyFolder(strPath);
    pFolder->m_pParent = pParent;
    pFolder->m_pPrevious = pPrevious;
    if (pPrevious)
        pPrevious->m_pNext = pFolder;
    else if (pParent)
        pParent->m_pChild = pFolder;
    if (pParent) {
        tagLIST_ITEM* pUp = NewItemLocked();
        pUp->iKind = LIST_ITEM_UP_LEVEL;
        pUp->strPath = QStringLiteral("UP_LEVEL");
        // An up-level entry carries the parent node in pData and a folder entry carries its own
        // node. EnterFolder follows this pointer for both kinds.
        pUp->pData = pParent;
        pFolder->m_lstEntry.append(pUp);
        tagLIST_ITEM* pEntry = NewItemLocked();
        pEntry->iKind = LIST_ITEM_FOLDER;
        pEntry->strPath = FolderName(strPath);
        pEntry->pData = pFolder;
        // Files sit at the end of a folder's entries, so the new folder goes just before them.
        // With one up-level entry, two folders and three files, 6 - 3 = 3 puts it after the second
        // folder.
        const int iAt = qMax(0, int(pParent->m_lstEntry.size()) - pParent->m_iFileCount);
        pParent->m_lstEntry.insert(iAt, pEntry);
    }
    return pFolder;
}

// Finds the folder for a path, creating missing levels, and leaves it in m_pLastFolder. With an
// item, the item's own path is used and the item is appended there. With a null item only the
// folders are made, and strPath must end in "/" for its last component to count as a folder. False
// means the path has no place under the root.
bool CKvListItem5::PlaceInFolderTreeLocked(tagLIST_ITEM* pItem, const QString& strPath, int* piNewFolders)
{
    const QString full = pItem ? pItem->strPath : strPath;
    if (!m_pRootFolder) {
        // Without an earlier SetRootFolder, the root is the path up to its first "/": "/p/x/a.jpg"
        // gives "/". This root is not counted in piNewFolders.
        const int iFirst = full.indexOf(QLatin1Char('/'));
        if (iFirst < 0)
            return false;
        m_pRootFolder = NewFolderLocked(full.left(iFirst + 1), nullptr, nullptr);
        m_pCurFolder = m_pLastFolder = m_pRootFolder;
    }
    const QString dir = full.left(full.lastIndexOf(QLatin1Char('/')) + 1);
    // Shortcut for runs of files from one folder: when the directory equals that of the last
    // placement, the walk from the root is skipped.
    if (m_pLastFolder && !dir.isEmpty() && m_pLastFolder->m_strPath == dir) {
        if (pItem) {
            m_pLastFolder->m_lstEntry.append(pItem);
            ++m_pLastFolder->m_iFileCount;
        }
        return true;
    }
    // The prefixes of the path that end in "/", shortest first.
    QList<int> ends;
    for (int i = full.indexOf(QLatin1Char('/')); i >= 0; i = full.indexOf(QLatin1Char('/'), i + 1))
        ends.append(i);
    int k = 0;
    // Looks for the prefix that is the root. With root "/p/" and path "/p/x/a.jpg" the prefixes
    // are "/", "/p/" and "/p/x/", so k stops at 1 and the loop below starts at "/p/x/". The file
    // name follows the last "/" and never becomes a folder.
    while (k < ends.size() && full.left(ends.at(k) + 1) != m_pRootFolder->m_strPath)
        ++k;
    if (k >= ends.size())
        return false;
    CMyFolder* pFolder = m_pRootFolder;
    for (++k; k < ends.size(); ++k) {
        const QString prefix = full.left(ends.at(k) + 1);
        CMyFolder* pFound = nullptr;
        CMyFolder* pLast = nullptr;
        for (CMyFolder* p = pFolder->m_pChild; p; p = p->m_pNext) {
            // When no child matches, pLast ends on the last sibling, which NewFolderLocked needs
            // to link the new node behind it.
            pLast = p;
            if (p->m_strPath == prefix) {
                pFound = p;
                break;
            }
        }
        if (!pFound) {
            pFound = NewFolderLocked(prefix, pFolder, pLast);
            if (piNewFolders)
                ++*piNewFolders;
        }
        pFolder = pFound;
    }
    if (pItem) {
        pFolder->m_lstEntry.append(pItem);
        ++pFolder->m_iFileCount;
    }
    m_pLastFolder = pFolder;
    return true;
}

// Deletes a node, its later siblings and everything below them, recursing by level and looping
// over siblings. The root, current and last folder members are not reset here, so the caller must
// not go on using them for deleted nodes.
void CKvListItem5::DeleteFolderTreeLocked(CMyFolder* pFolder)
{
    while (pFolder) {
        CMyFolder* pNext = pFolder->m_pNext;
        DeleteFolderTreeLocked(pFolder->m_pChild);
        for (tagLIST_ITEM* pEntry : pFolder->m_lstEntry) {
            // Only up-level and folder entries are destroyed. File items belong to the flat list
            // and outlive the tree.
            if (pEntry->iKind != LIST_ITEM_FILE)
                DestroyItemLocked(pEntry);
        }
        pFolder->m_lstEntry.clear();
        delete pFolder;
        pFolder = pNext;
    }
}

// Sends one itemAdd per new folder, whatever m_boChangeNotify says. It must be called with the
// lock released, which is why the count travels out of the tree code in a variable.
void CKvListItem5::EmitNewFolders(int n)
{
    for (int i = 0; i < n; ++i)
        emit itemAdd(0);
}

// ---- Adding files -----------------------------------------------------------------

bool CKvListItem5::AddFile(const QString& strPath)
{
    if (strPath.isEmpty() || !KindAccepted(strPath, LIST_TYPE_ALL))
        return false;
    if (m_boChangeNotify)
        emit itemPreChange(-1);
    // Reading is stopped before the list changes and started again at the end. The return value is
    // that of the restart, not whether the item was added.
    StopReadThreadAndWait();
    CompleteCaptionsForAdd();
    const tessel::FileAttr attr = tessel::fileAttributes(strPath);
    const QDate date = attr.valid ? attr.lastWriteUtc.date() : QDate();
    tagLIST_ITEM* pItem = nullptr;
    int iNewFolders = 0;
    AddItemFromValues(strPath, date, qint64(attr.size), 3, &pItem, &iNewFolders);
    EmitNewFolders(iNewFolders);
    if (pItem && m_boChangeNotify)
        emit itemAdd(GetTotalCopies(false) - 1);
    return StartReadThread();
}

bool CKvListItem5::AddFileWithThumb(const QString& strPath, const QPixmap& pixThumb, int iTypeMask)
{
    int iBoxW, iBoxH;
    {
        ListLocker locker(&m_lock);
        iBoxW = m_iThumbWidth;
        iBoxH = m_iThumbHeight;
    }
    if (iBoxW < 1 || iBoxH < 1)
        return false;
    // A mask of -1 skips the extension test and takes a file of any kind.
    if (iTypeMask != -1 && !KindAccepted(strPath, iTypeMask))
        return false;
    if (m_boChangeNotify)
        emit itemPreChange(-1);
    StopReadThreadAndWait();
    CompleteCaptionsForAdd();
    const tessel::FileAttr attr = tessel::fileAttributes(strPath);
    const QDate date = attr.valid ? attr.lastWriteUtc.date() : QDate();
    // The conversion and the fitting to the thumbnail box are done before the lock is taken, so
    // that picture work does not block other threads.
    QImage thumb = pixThumb.toImage();
    listitem::FitImage(thumb, iBoxW, iBoxH);
    tagLIST_ITEM* pItem = nullptr;
    int iNewFolders = 0;
    int iIndex = -1;
    if (AddItemFromValues(strPath, date, attr.valid ? qint64(attr.size) : 0, 3, &pItem, &iNewFolders)) {
        ListLocker locker(&m_lock);
        pItem->imgThumb = thumb;
        iIndex = int(m_lstItem.indexOf(pItem));
    }
    EmitNewFolders(iNewFolders);
    if (pItem && m_boChangeNotify)
        emit itemAdd(iIndex);
    RestartReadThread();
    return pItem != nullptr;
}

// ---- Folder insertion -------------------------------------------------------------

bool CKvListItem5::InsertFolder(const QString& strPath, int iTypeMask, bool boRecursive, bool boClearFirst,
                                bool boUseThread)
{
    if (m_boChangeNotify)
        emit itemPreChange(-1);
    if (boClearFirst)
        ClearList();
    int iBefore;
    {
        ListLocker locker(&m_lock);
        // Counted after the optional clearing, so the result of an unthreaded insert tells whether
        // this call added files.
        iBefore = int(m_lstItem.size());
        m_lstCaption.clear();
    }
    const QString strName = ReadCaption(QStringLiteral("Name"), QString());
    {
        ListLocker locker(&m_lock);
        m_lstCaption.append(strName);
    }
    m_boThreadInsert = boUseThread;
    if (boUseThread) {
        if (m_pInsertThread && m_pInsertThread->isRunning()) {
            // A running insertion is ended and waited for first, because the thread object's path,
            // mask and recursion flag are rewritten below for the new run.
            m_boInsertStop = true;
            m_boInsertPause = false;
            m_pInsertThread->wait();
        }
        // Cleared after the wait, since the earlier run may just have set it on finishing. Left
        // true, it would make ResumeInsert return without starting the thread.
        m_boInsertDone = false;
        if (!m_pInsertThread)
            m_pInsertThread = new CInsertFileThread(this);
        m_pInsertThread->m_strPath = strPath;
        m_pInsertThread->m_iTypeMask = iTypeMask;
        m_pInsertThread->m_boRecursive = boRecursive;
        ResumeInsert();
        // Here true means that the insertion was handed to the thread, not that files were found.
        return true;
    }
    InsertFolderFiles(strPath, iTypeMask, boRecursive, false);
    if (m_boChangeNotify)
        emit itemAdd(0);
    StartReadThread();
    ListLocker locker(&m_lock);
    return m_lstItem.size() > iBefore;
}

// An index past the end appends, wherever that lands, so captions must be set in rising order:
// from the single "Name", setting 1 and then 2 gives three captions.
void CKvListItem5::SetCaptionLocked(int iIndex, const QString& strText)
{
    if (iIndex < m_lstCaption.size())
        m_lstCaption[iIndex] = strText;
    else
        m_lstCaption.append(strText);
}

// Runs on the insertion thread or, with boThreaded false, inside InsertFolder, where the stop and
// pause flags are ignored and no insertFileStatus is sent. It returns true even for an empty
// folder or a stopped run.
bool CKvListItem5::InsertFolderFiles(const QString& strPath, int iTypeMask, bool boRecursive, bool boThreaded)
{
    const QString strTime = ReadCaption(QStringLiteral("Time"), QString());
    const QString strSize = ReadCaption(QStringLiteral("Size"), QString());
    {
        ListLocker locker(&m_lock);
        SetCaptionLocked(1, strTime);
        SetCaptionLocked(2, strSize);
    }
    if (boRecursive) {
        ScanFolder(strPath, iTypeMask, boThreaded);
    } else {
        const QDir dir(strPath);
        const QList<tessel::DirEntry> entries = tessel::listEntries(strPath);
        for (const tessel::DirEntry& e : entries) {
            if (boThreaded && m_boInsertStop)
                break;
            if (boThreaded && !WaitWhilePaused())
                break;
            if (!e.attr.valid || !e.attr.isArchive || !KindAccepted(e.name, iTypeMask))
                continue;
            const QString path = dir.absoluteFilePath(e.name);
            if (m_boFilter && IsTooSmall(path))
                continue;
            int iNewFolders = 0;
            AddItemFromValues(path, e.attr.lastWriteUtc.toLocalTime().date(), qint64(e.attr.size), 3, nullptr,
                              &iNewFolders);
            EmitNewFolders(iNewFolders);
            if (boThreaded)
                emit insertFileStatus(1, GetTotalCopies(false));
        }
    }
    if (boThreaded) {
        // A run cut short is not marked done, so ResumeInsert may start the thread again. Status 2
        // is sent in both cases.
        m_boInsertDone = !m_boInsertStop;
        emit insertFileStatus(2, GetTotalCopies(false));
        if (m_boChangeNotify)
            emit itemAdd(0);
    }
    return true;
}

void CKvListItem5::ScanFolder(const QString& strPath, int iTypeMask, bool boThreaded)
{
    QString folder = strPath;
    // The trailing "/" is dropped so that joined paths never get "//", which the tree would treat
    // as another folder level. For "/" the string becomes empty: the listing falls back to "/" and
    // paths still come out as "/name".
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QList<tessel::DirEntry> entries = tessel::listEntries(folder.isEmpty() ? QStringLiteral("/") : folder);
    for (const tessel::DirEntry& e : entries) {
        if (boThreaded && m_boInsertStop)
            return;
        if (boThreaded && !WaitWhilePaused())
            return;
        if (!e.attr.valid)
            continue;
        if (e.attr.isArchive && KindAccepted(e.name, iTypeMask)) {
            const QString path = folder + QLatin1Char('/') + e.name;
            if (!(m_boFilter && IsTooSmall(path))) {
                int iNewFolders = 0;
                AddItemFromValues(path, e.attr.lastWriteUtc.date(), qint64(e.attr.size), 3, nullptr, &iNewFolders);
                EmitNewFolders(iNewFolders);
            }
            // Sent for each file of an accepted kind, including one that the size filter has just
            // left out.
            if (boThreaded)
                emit insertFileStatus(1, GetTotalCopies(false));
        } else if (e.attr.isDir && !e.attr.isSystem) {
            // Subfolders are walked depth first as the listing meets them. After a stop the inner
            // call returns and the outer loop ends at its own check before the next entry.
            ScanFolder(folder + QLatin1Char('/') + e.name, iTypeMask, boThreaded);
        }
    }
}

// Polls every 100 ms while paused. A stop also ends the pause, and false tells the scan to give
// up.
bool CKvListItem5::WaitWhilePaused()
{
    while (m_boInsertPause && !m_boInsertStop)
        QThread::msleep(100);
    return !m_boInsertStop;
}

bool CKvListItem5::IsTooSmall(const QString& strPath) const
{
    // QImageReader can usually take the size from the header without decoding the picture. An
    // unknown size becomes -1 by -1, which fails any minimum of 0 or more.
    QSize size = QImageReader(strPath).size();
    if (!size.isValid())
        size = QSize(-1, -1);
    int iLong, iShort;
    {
        ListLocker locker(&m_lock);
        iLong = m_iMinSizeLong;
        iShort = m_iMinSizeShort;
    }
    // The limits turn with the picture. With a minimum of 1200 and 800, a 1000 by 1500 portrait
    // passes, while 1500 by 700 is too small because 700 is below 800.
    if (size.width() > size.height())
        return size.width() < iLong || size.height() < iShort;
    return size.width() < iShort || size.height() < iLong;
}

bool CKvListItem5::SetInsertFilter(int iValue1, int iValue2, const QSize* pMinSize, double dMinQuality)
{
    ListLocker locker(&m_lock);
    m_iFilterValue1 = iValue1;
    m_iFilterValue2 = iValue2;
    const QSize size = pMinSize ? *pMinSize : QSize(-1, -1);
    // The sides are stored as long and short, so 800 by 1200 and 1200 by 800 set the same filter,
    // and GetInsertFilter returns the long side first.
    m_iMinSizeLong = qMax(size.width(), size.height());
    m_iMinSizeShort = qMin(size.width(), size.height());
    m_dMinQuality = dMinQuality;
    // A null pMinSize stores -1 for both sides, which still switches the filter on, though
    // IsTooSmall then rejects nothing. Switching it off takes zero values, a 0 by 0 size and a
    // quality of -1 or less.
    m_boFilter = iValue1 != 0 || iValue2 != 0 || m_iMinSizeLong != 0 || m_iMinSizeShort != 0 || dMinQuality > -1;
    return true;
}

void CKvListItem5::GetInsertFilter(int piValues[2], int piMinSize[2], double* pdMinQuality)
{
    ListLocker locker(&m_lock);
    if (piValues) {
        piValues[0] = m_iFilterValue1;
        piValues[1] = m_iFilterValue2;
    }
    if (piMinSize) {
        piMinSize[0] = m_iMinSizeLong;
        piMinSize[1] = m_iMinSizeShort;
    }
    if (pdMinQuality)
        *pdMinQuality = m_dMinQuality;
}

// Sets the flag and returns at once; the insertion thread notices it before its next directory
// entry.
void CKvListItem5::PauseInsert() { m_boInsertPause = true; }

void CKvListItem5::ResumeInsert()
{
    // The flags are cleared before the start, as a new run would otherwise quit at its first
    // entry. A paused thread that is still running simply goes on.
    m_boInsertStop = false;
    m_boInsertPause = false;
    if (m_boInsertDone)
        return;
    if (m_pInsertThread && !m_pInsertThread->isRunning())
        m_pInsertThread->start(QThread::InheritPriority);
}

void CKvListItem5::StopInsert()
{
    if (!m_pInsertThread)
        return;
    m_boInsertStop = true;
    m_boInsertPause = false;
    // The thread must have ended before it is deleted, so the caller blocks until the entry in
    // hand is finished.
    m_pInsertThread->wait();
    delete m_pInsertThread;
    m_pInsertThread = nullptr;
}

// ---- Folders ----------------------------------------------------------------------

CMyFolder* CKvListItem5::SetRootFolder(const QString& strPath)
{
    ListLocker locker(&m_lock);
    // The root can be set once, and before the first file is placed, because that placement would
    // make a root of its own.
    if (m_pRootFolder)
        return nullptr;
    QString path = strPath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    m_pRootFolder = NewFolderLocked(path, nullptr, nullptr);
    m_pCurFolder = m_pLastFolder = m_pRootFolder;
    return m_pRootFolder;
}

// Returns the entry for a path, adding what is missing; a root must exist already. For a file it
// does not search but calls AddFile, so asking twice for the same path adds two items.
tagLIST_ITEM* CKvListItem5::FindFolderItem(const QString& strPath, bool boFolder)
{
    {
        ListLocker locker(&m_lock);
        if (!m_pRootFolder)
            return nullptr;
    }
    if (!boFolder) {
        const int iBefore = GetTotalCopies(false);
        AddFile(strPath);
        ListLocker locker(&m_lock);
        // Whether the file was added, not whether reading started.
        if (m_lstItem.size() <= iBefore || !m_pLastFolder || m_pLastFolder->m_lstEntry.isEmpty())
            return nullptr;
        return m_pLastFolder->m_lstEntry.last();
    }
    QString path = strPath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    int iNewFolders = 0;
    tagLIST_ITEM* pFound = nullptr;
    {
        ListLocker locker(&m_lock);
        // The root is excluded because no entry stands for it. Any other folder is represented in
        // its parent's entries, where its node is matched through pData.
        if (PlaceInFolderTreeLocked(nullptr, path, &iNewFolders) && m_pLastFolder != m_pRootFolder &&
            m_pLastFolder->m_pParent) {
            for (tagLIST_ITEM* pEntry : m_pLastFolder->m_pParent->m_lstEntry) {
                if (pEntry->pData == m_pLastFolder) {
                    pFound = pEntry;
                    break;
                }
            }
        }
    }
    EmitNewFolders(iNewFolders);
    return pFound;
}

// Works in list mode 2 and returns the entry that stands for the folder just entered. Going up
// from "/p/x/" to "/p/", for example, returns the "p" entry held by the parent of "/p/", unless
// "/p/" is the root.
tagLIST_ITEM* CKvListItem5::EnterFolder(int iIndex)
{
    ListLocker locker(&m_lock);
    if (m_iListMode != 2 || !m_pCurFolder || iIndex < 0 || iIndex >= m_pCurFolder->m_lstEntry.size())
        return nullptr;
    tagLIST_ITEM* pEntry = m_pCurFolder->m_lstEntry.at(iIndex);
    if (pEntry->iKind == LIST_ITEM_FILE || !pEntry->pData)
        return nullptr;
    m_pCurFolder = static_cast<CMyFolder*>(pEntry->pData);
    if (pEntry->iKind == LIST_ITEM_FOLDER)
        return pEntry;
    // The root has no entry, so its node pointer is returned as a mere handle. It may be compared
    // but must not be read as a tagLIST_ITEM.
    if (m_pCurFolder == m_pRootFolder)
        return reinterpret_cast<tagLIST_ITEM*>(m_pRootFolder);
    if (!m_pCurFolder->m_pParent)
        return nullptr;
    for (tagLIST_ITEM* p : m_pCurFolder->m_pParent->m_lstEntry) {
        // The kind is checked too, because pData of a file item is caller data and says nothing
        // about folders.
        if (p->pData == m_pCurFolder && p->iKind == LIST_ITEM_FOLDER)
            return p;
    }
    return nullptr;
}
