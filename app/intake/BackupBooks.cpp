#include "BackupBooks.h"

#include "BackupSteps.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "KioskPaths.h"
#include "ProfileSnapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace tessel::intake {

namespace {

const QString kInfo = QStringLiteral("Info");
const QString kSum = QStringLiteral("DiskSpaceSum");
const QString kQueueIndex = QStringLiteral("JobQueueIndex");
const QString kReplaceIndex = QStringLiteral("JobReplaceIndex");
const QString kSize = QStringLiteral("FolderSize");
const QString kName = QStringLiteral("KioskFolderName");
const QString kMoveId = QStringLiteral("MoveId");
const QString kKiosk = QStringLiteral("MinilabKiosk");
const QString kCounted = QStringLiteral("Counted");
const QString kMoveName = QStringLiteral("MoveName");
const QString kMoveFolder = QStringLiteral("MoveFolder");

// Sizes in the books are hand-editable: a size that is no number or
// negative counts 0, and sums stop at the largest 64-bit size.
int64_t BookSize(const QString& strText)
{
    bool bOk = false;
    const qlonglong ll = strText.toLongLong(&bOk);
    return bOk && ll > 0 ? int64_t(ll) : 0;
}

int64_t Add(int64_t a, int64_t b)
{
    int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}

int RingIndex(const QString& strText)
{
    const int i = strText.toInt();
    return ((i % kBackupRingEntries) + kBackupRingEntries) % kBackupRingEntries;
}

struct RingEntry
{
    int n = 0;
    int64_t llSize = 0;
    QString strName;
    QString strMoveId;
};

// A backup folder's ring as read once.
struct Ring
{
    QString strFile;
    int iQueue = 0;
    int iReplace = 0;
    QList<RingEntry> lstLive; // oldest first

    explicit Ring(const QString& strBackup) : strFile(strBackup + QStringLiteral("/DiskSpace.xml"))
    {
        const ProfileSnapshot ring(strFile);
        iQueue = RingIndex(ring.Read(kInfo, kQueueIndex, QStringLiteral("0")));
        iReplace = RingIndex(ring.Read(kInfo, kReplaceIndex, QStringLiteral("0")));
        for (int n = iReplace; n != iQueue; n = (n + 1) % kBackupRingEntries) {
            const QString strEntry = QString::number(n);
            lstLive.append({n, BookSize(ring.Read(strEntry, kSize, QStringLiteral("0"))), ring.Read(strEntry, kName),
                            ring.Read(strEntry, kMoveId)});
        }
    }
    int64_t Bytes() const
    {
        int64_t ll = 0;
        for (const RingEntry& e : lstLive)
            ll = Add(ll, e.llSize);
        return ll;
    }
};

// The writes that take an entry out of the books.
void ClearEntry(QList<QStringList>* pWrites, int n)
{
    const QString strEntry = QString::number(n);
    *pWrites << QStringList{strEntry, kSize, QStringLiteral("0")} << QStringList{strEntry, kName, QString()}
             << QStringList{strEntry, kMoveId, QString()};
}

// The order file of a backed-up order's folder in the backup's "xml": the
// one that names the folder as its data folder (the order's own name, a
// "<name>_2.xml" set beside another order's file, a name its kiosk gave
// it); "<folder>.xml" where no order file names it and that file names no
// other folder. Empty when there is none.
QString BackedUpOrderFile(const QString& strBackup, const QString& strFolderName)
{
    const QString strXmlFolder = strBackup + QStringLiteral("/xml/");
    const QString strUsual = strXmlFolder + strFolderName + QStringLiteral(".xml");
    auto folderOf = [](const QString& strFile) {
        return ProfileSnapshot(strFile).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    };
    const bool bUsual = QFileInfo(strUsual).isFile();
    QString strUsualFolder;
    if (bUsual) {
        strUsualFolder = folderOf(strUsual);
        if (strUsualFolder == strFolderName)
            return strUsual;
    }
    const QDir xml(strXmlFolder);
    for (const QString& strFile : xml.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        if (folderOf(xml.filePath(strFile)) == strFolderName)
            return xml.filePath(strFile);
    return bUsual && strUsualFolder.isEmpty() ? strUsual : QString();
}

// Removes the order of a ring entry from its backup folder, whole (set
// aside first, then deleted; a crash between is settled at the next start
// from its journal); only a name that stays inside the backup folder and
// names an order's folder (not the backup's own "xml" or "png") is removed.
// False on a stop, or when it could not be set aside (it stays, and the
// next removal tries it again), with *pstrWhy.
bool RemoveEntryOrder(const QString& strBackup, const RingEntry& entry, const std::atomic_bool* pboStop,
                      QString* pstrWhy = nullptr)
{
    if (entry.strName.isEmpty() || !IsOrderName(entry.strName))
        return true;
    const QString strFolder = strBackup + QLatin1Char('/') + entry.strName;
    BackupStepReached(BackupStep::QuotaRemoval, strFolder);
    if (!RemoveBackupWhole(strFolder, BackedUpOrderFile(strBackup, entry.strName), pboStop, pstrWhy))
        return false;
    BackupStepReached(BackupStep::QuotaRemoved, strFolder);
    return true;
}

QString NewMoveId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The size of the order file once lstMarks are written into it: the marks
// go into a copy of it, which is measured, so that the books count the
// order file as it goes into the backup. The file's own size when no copy
// can be made.
int64_t MarkedOrderFileBytes(const QString& strXmlFile, const QList<QStringList>& lstMarks)
{
    const QFileInfo xml(strXmlFile);
    if (!xml.isFile())
        return 0;
    QTemporaryDir dir;
    const QString strCopy = dir.filePath(QStringLiteral("order.xml"));
    CKVTool5 tool;
    if (!dir.isValid() || !QFile::copy(strXmlFile, strCopy) || !tool.WriteProfiles(lstMarks, strCopy))
        return xml.size();
    return QFileInfo(strCopy).size();
}

} // namespace

int64_t OrderBytes(const QString& strXmlFile, const QString& strFolder)
{
    int64_t llSize = 0;
    const QFileInfo xml(strXmlFile);
    if (xml.isFile())
        llSize += xml.size();
    const QDir dir(strFolder);
    for (const QString& strName : dir.entryList(QDir::Files, QDir::NoSort))
        llSize = Add(llSize, QFileInfo(strFolder + QLatin1Char('/') + strName).size());
    return llSize;
}

QStringList BackupFolders(const QString& strProcess)
{
    return {strProcess + QStringLiteral("/BackupJobClose"), strProcess + QStringLiteral("/BackupJobPrinted")};
}

BackupCount CountBackupOrder(const QString& strXmlFile, const QString& strBackup, const QString& strProcess,
                             int64_t llQuota, const std::atomic_bool* pboStop, QString* pstrWhy)
{
    auto refuse = [pstrWhy](const QString& strWhy) {
        if (pstrWhy)
            *pstrWhy = strWhy;
        return BackupCount::Refused;
    };
    if (llQuota <= 0)
        return BackupCount::Off;
    BackupStepReached(BackupStep::CountBegin, strXmlFile);
    CKVTool5 tool;
    const ProfileSnapshot order(strXmlFile);
    const QString strDataFolder = order.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    // A data folder name that is not one plain component, or that is one of
    // the station's own, names no folder of this order: such an order is not
    // moved.
    if (!strDataFolder.isEmpty() && !IsOrderName(strDataFolder))
        return refuse(QStringLiteral("its data folder is not a plain name"));
    // The ring names the folder the order takes in the backup.
    const QString strBackupFolder = BackupPlaceOf(order, strBackup).strDataFolder;
    QString strMoveId = order.Read(kKiosk, kMoveId);
    const QString strMark = order.Read(kKiosk, kCounted);
    const Ring ring(strBackup);
    // The request counted before a crash or a quit: its id is in the ring.
    if (!strMoveId.isEmpty()) {
        for (const RingEntry& e : ring.lstLive) {
            if (e.strMoveId != strMoveId)
                continue;
            if (strMark != strMoveId && !tool.WriteProfiles({{kKiosk, kCounted, strMoveId}}, strXmlFile))
                return refuse(QStringLiteral("its order file cannot be written"));
            return BackupCount::AlreadyCounted;
        }
    }
    if (strMoveId.isEmpty())
        strMoveId = NewMoveId();
    const int iSlash = strXmlFile.lastIndexOf(QLatin1Char('/'));
    const QString strBase = strXmlFile.left(qMax(0, iSlash - 4));
    const QString strPictures = strDataFolder.isEmpty() ? strBase : strBase + QLatin1Char('/') + strDataFolder;
    const QString strTotal = strProcess + QStringLiteral("/DiskSpace.xml");
    int64_t llSum = BookSize(ProfileSnapshot(strTotal).Read(kInfo, kSum, QStringLiteral("0")));
    // The order file is counted with the marks the count writes into it.
    const QList<QStringList> lstMarks{{kKiosk, kMoveId, strMoveId}, {kKiosk, kCounted, strMoveId}};
    const int64_t llJob = Add(MarkedOrderFileBytes(strXmlFile, lstMarks), OrderBytes(QString(), strPictures));
    // A ring of 4999 orders makes room for one more before it takes it, so
    // that its next entry never meets its oldest.
    const bool bFull = ring.lstLive.size() >= kBackupRingEntries - 1;
    QList<QStringList> lstRing;
    int iReplace = ring.iReplace;
    if (Add(llJob, llSum) > llQuota || bFull) {
        const int64_t llExcess = Add(llJob, llSum) - llQuota;
        int64_t llFreed = 0;
        int iFreed = 0;
        while (iFreed < ring.lstLive.size() && (iFreed == 0 || llFreed <= llExcess)) {
            llFreed = Add(llFreed, ring.lstLive.at(iFreed).llSize);
            ++iFreed;
        }
        if (iFreed == 0 || llFreed <= llExcess)
            return refuse(QStringLiteral("the quota of %1 bytes cannot be kept (the order has %2 bytes, the backups "
                                         "%3 bytes, of which %4 can be removed)")
                              .arg(llQuota)
                              .arg(llJob)
                              .arg(llSum)
                              .arg(llFreed));
        for (int i = 0; i < iFreed; ++i) {
            QString strKept;
            if (!RemoveEntryOrder(strBackup, ring.lstLive.at(i), pboStop, &strKept)) {
                if (pboStop && pboStop->load())
                    return BackupCount::Stopped;
                // Nothing is written: the order stays where it is.
                return refuse(QStringLiteral("an older backed-up order cannot be removed to make room: %1").arg(strKept));
            }
            ClearEntry(&lstRing, ring.lstLive.at(i).n);
            llSum = std::max<int64_t>(0, llSum - ring.lstLive.at(i).llSize);
        }
        iReplace = (ring.lstLive.at(iFreed - 1).n + 1) % kBackupRingEntries;
        lstRing << QStringList{kInfo, kReplaceIndex, QString::number(iReplace)};
    }
    const QString strEntry = QString::number(ring.iQueue);
    lstRing << QStringList{kInfo, kQueueIndex, QString::number((ring.iQueue + 1) % kBackupRingEntries)}
            << QStringList{strEntry, kName, strBackupFolder} << QStringList{strEntry, kSize, QString::number(llJob)}
            << QStringList{strEntry, kMoveId, strMoveId};
    if (!tool.WriteProfiles(lstRing, ring.strFile))
        return refuse(QStringLiteral("the ring %1 cannot be written").arg(ring.strFile));
    BackupStepReached(BackupStep::RingWritten, strXmlFile);
    // A total that cannot be written is summed again from the rings at the
    // next start; the order is in its ring and moves.
    tool.WriteProfiles({{kInfo, kSum, QString::number(Add(llSum, llJob))}}, strTotal);
    BackupStepReached(BackupStep::TotalWritten, strXmlFile);
    tool.WriteProfiles(lstMarks, strXmlFile);
    BackupStepReached(BackupStep::MarkWritten, strXmlFile);
    return BackupCount::Counted;
}

bool SameKioskOrder(const ProfileSnapshot& a, const ProfileSnapshot& b)
{
    for (const char* pszKey : {"KioskName", "Barcode", "Year", "Month", "Day", "Hour", "Minute"})
        if (a.Read(QStringLiteral("JobInfo"), QLatin1String(pszKey)) != b.Read(QStringLiteral("JobInfo"), QLatin1String(pszKey)))
            return false;
    return true;
}

EarlierBackup RemoveEarlierBackup(const QString& strXmlFile, const QString& strBackup, const QString& strProcess,
                                  const std::atomic_bool* pboStop)
{
    const ProfileSnapshot order(strXmlFile);
    const QString strDataFolder = order.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    const QString strName = QFileInfo(strXmlFile).fileName();
    if (!IsOrderName(strDataFolder) || !IsPlainPathComponent(strName))
        return EarlierBackup::None;
    const QString strEarlierXml = strBackup + QStringLiteral("/xml/") + strName;
    if (!QFileInfo(strEarlierXml).isFile())
        return EarlierBackup::None;
    const ProfileSnapshot earlier(strEarlierXml);
    const QString strEarlierId = earlier.Read(kKiosk, kMoveId);
    if (earlier.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) != strDataFolder)
        return EarlierBackup::None;
    // The copy of the order file that this request's own move left beside
    // the files it moved (a move cut short) is this backup, not an earlier
    // one.
    if (strEarlierId == order.Read(kKiosk, kMoveId))
        return EarlierBackup::None;
    // Another order under the same names (another kiosk's, or one whose
    // kiosk began its counting again) is kept beside it.
    if (!SameKioskOrder(order, earlier))
        return EarlierBackup::None;
    const QString strEarlierFolder = ResolveInside(strBackup, strDataFolder);
    if (strEarlierFolder.isEmpty())
        return EarlierBackup::None;
    if (!RemoveBackupWhole(strEarlierFolder, strEarlierXml, pboStop))
        return EarlierBackup::Stopped;
    // Its books: its entry by the id of the request that backed it up, else
    // the newest entry of its name. A crash before they are written leaves
    // an entry of an order that is gone, which the next start takes out.
    const Ring ring(strBackup);
    if (!QFileInfo::exists(ring.strFile))
        return EarlierBackup::Replaced;
    const RingEntry* pEntry = nullptr;
    for (const RingEntry& e : ring.lstLive)
        if (!strEarlierId.isEmpty() && e.strMoveId == strEarlierId)
            pEntry = &e;
    for (int i = int(ring.lstLive.size()) - 1; !pEntry && i >= 0; --i)
        if (ring.lstLive.at(i).strName == strDataFolder)
            pEntry = &ring.lstLive.at(i);
    if (!pEntry)
        return EarlierBackup::Replaced;
    QList<QStringList> lstRing;
    ClearEntry(&lstRing, pEntry->n);
    CKVTool5 tool;
    if (!tool.WriteProfiles(lstRing, ring.strFile))
        return EarlierBackup::Replaced;
    const QString strTotal = strProcess + QStringLiteral("/DiskSpace.xml");
    if (QFileInfo::exists(strTotal)) {
        const int64_t llSum = BookSize(ProfileSnapshot(strTotal).Read(kInfo, kSum, QStringLiteral("0")));
        tool.WriteProfiles({{kInfo, kSum, QString::number(std::max<int64_t>(0, llSum - pEntry->llSize))}}, strTotal);
    }
    return EarlierBackup::Replaced;
}

QStringList BackupMarkKeys()
{
    return {QStringLiteral("MoveTo"), QStringLiteral("MoveThumbs"), kMoveId, kCounted, kMoveName, kMoveFolder};
}

BackupPlace BackupPlaceOf(const ProfileSnapshot& order, const QString& strBackup)
{
    BackupPlace place;
    place.strDataFolder = order.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    const QString strName = order.Read(kKiosk, kMoveName);
    const QString strFolder = order.Read(kKiosk, kMoveFolder);
    if (order.Read(kKiosk, QStringLiteral("MoveTo")) != strBackup || !IsPlainPathComponent(strName) ||
        !strName.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) || !IsOrderName(strFolder))
        return place;
    place.strXmlName = strName;
    place.strDataFolder = strFolder;
    return place;
}

namespace {

// Whether the backed-up order file strBackedUpXml is the order (as read) or
// a copy of it that its own request's move left there: the same request,
// or the same order file but for the station's marks.
bool BackedUpAsThisOrder(const ProfileSnapshot& order, const QString& strOrderXml, const QString& strBackedUpXml)
{
    const ProfileSnapshot backedUp(strBackedUpXml);
    const QString strId = order.Read(kKiosk, kMoveId);
    if (!strId.isEmpty() && backedUp.Read(kKiosk, kMoveId) == strId)
        return true;
    return SameOrderFile(strOrderXml, strBackedUpXml);
}

} // namespace

BackupPlace ChooseBackupPlace(const QString& strXmlFile, const QString& strBackup, bool* pbChosenNow)
{
    const ProfileSnapshot order(strXmlFile);
    BackupPlace place = BackupPlaceOf(order, strBackup);
    if (pbChosenNow)
        *pbChosenNow = place.strXmlName.isEmpty();
    if (!place.strXmlName.isEmpty())
        return place;
    const QString strName = QFileInfo(strXmlFile).fileName();
    const QString strDataFolder = place.strDataFolder;
    const QString strXmlFolder = strBackup + QStringLiteral("/xml/");
    // The order file's name: its own, unless another order's file has it
    // there; then the first of "<name>_2.xml", "<name>_3.xml", ... that is
    // free (or holds this order).
    const QString strBase = QFileInfo(strName).completeBaseName();
    const QString strSuffix = strName.mid(strBase.size());
    place.strXmlName = strName;
    for (int n = 2; QFileInfo::exists(strXmlFolder + place.strXmlName) &&
                    !BackedUpAsThisOrder(order, strXmlFile, strXmlFolder + place.strXmlName);
         ++n)
        place.strXmlName = strBase + QStringLiteral("_%1").arg(n) + strSuffix;
    // Its data folder: its own, unless a backed-up order of another request
    // names that folder; then the first of "<folder>_2", ... that is free.
    auto foreignFolder = [&](const QString& strFolder) {
        if (!QFileInfo::exists(strBackup + QLatin1Char('/') + strFolder))
            return false;
        const QDir xml(strXmlFolder);
        for (const QString& strFile : xml.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::NoSort)) {
            const ProfileSnapshot other(xml.filePath(strFile));
            if (other.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) == strFolder &&
                !BackedUpAsThisOrder(order, strXmlFile, xml.filePath(strFile)))
                return true;
        }
        return false;
    };
    if (IsOrderName(strDataFolder))
        for (int n = 2; foreignFolder(place.strDataFolder); ++n)
            place.strDataFolder = strDataFolder + QStringLiteral("_%1").arg(n);
    return place;
}

bool UncountReturnedOrder(const QString& strBackup, const QString& strNewXml, const QString& strProcess,
                          const QString& strAttribute, QString* pstrWhy)
{
    // What finds its ring entry, read before the marks go.
    const ProfileSnapshot order(strNewXml);
    const QString strDataFolder = order.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    const QString strMoveId = order.Read(kKiosk, kMoveId);
    CKVTool5 tool;
    QList<QStringList> lstOrder{{QStringLiteral("BackupKiosk"), QStringLiteral("JobAttributeType"), strAttribute}};
    for (const QString& strKey : BackupMarkKeys())
        lstOrder << QStringList{kKiosk, strKey, QString()};
    if (!tool.WriteProfiles(lstOrder, strNewXml)) {
        if (pstrWhy)
            *pstrWhy = QStringLiteral("its order file %1 cannot be written; it still names its backup, into which "
                                      "the next start moves it again")
                           .arg(strNewXml);
        return false;
    }
    const Ring ring(strBackup);
    if (!QFileInfo::exists(ring.strFile))
        return true;
    // Its entry by the id of the request that backed it up, else the newest
    // entry of its name.
    const RingEntry* pEntry = nullptr;
    for (const RingEntry& e : ring.lstLive)
        if (!strMoveId.isEmpty() && e.strMoveId == strMoveId)
            pEntry = &e;
    for (int i = int(ring.lstLive.size()) - 1; !pEntry && i >= 0; --i)
        if (!strDataFolder.isEmpty() && ring.lstLive.at(i).strName == strDataFolder)
            pEntry = &ring.lstLive.at(i);
    if (!pEntry)
        return true;
    QList<QStringList> lstRing;
    ClearEntry(&lstRing, pEntry->n);
    // A ring that cannot be written keeps an entry of an order that is
    // gone from its backup: the next start takes it out.
    if (!tool.WriteProfiles(lstRing, ring.strFile))
        return true;
    const QString strTotal = strProcess + QStringLiteral("/DiskSpace.xml");
    const int64_t llSum = BookSize(ProfileSnapshot(strTotal).Read(kInfo, kSum, QStringLiteral("0")));
    tool.WriteProfiles({{kInfo, kSum, QString::number(std::max<int64_t>(0, llSum - pEntry->llSize))}}, strTotal);
    return true;
}

void RecountBackupTotal(const QString& strProcess)
{
    int64_t llSum = 0;
    for (const QString& strBackup : BackupFolders(strProcess))
        llSum = Add(llSum, Ring(strBackup).Bytes());
    const QString strTotal = strProcess + QStringLiteral("/DiskSpace.xml");
    const QString strNow = QString::number(llSum);
    const ProfileSnapshot total(strTotal);
    if (total.Read(kInfo, kSum, QStringLiteral("0")) == strNow && (llSum == 0 || total.Has(kInfo, kSum)))
        return;
    CKVTool5 tool;
    tool.WriteProfiles({{kInfo, kSum, strNow}}, strTotal);
}

void SettleBackupBooks(const QString& strProcess, int64_t llQuota, const std::atomic_bool* pboStop)
{
    if (llQuota <= 0)
        return;
    CKVTool5 tool;
    for (const QString& strBackup : BackupFolders(strProcess)) {
        if (!QFileInfo(strBackup).isDir())
            continue;
        const Ring ring(strBackup);
        QList<QStringList> lstRing;
        QSet<QString> setNamed;
        for (const RingEntry& e : ring.lstLive) {
            if (e.strName.isEmpty())
                continue;
            // An order that is gone (removed by hand, or brought back before
            // its books were written) leaves the ring.
            if (!QFileInfo::exists(strBackup + QLatin1Char('/') + e.strName) &&
                !QFileInfo::exists(strBackup + QStringLiteral("/xml/") + e.strName + QStringLiteral(".xml")))
                ClearEntry(&lstRing, e.n);
            else
                setNamed.insert(e.strName);
        }
        // Order folders that no entry names, oldest first; they go before the
        // ring's oldest, into the entries the ring does not use.
        QFileInfoList lstUnknown;
        for (const QFileInfo& folder : QDir(strBackup).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
            if (IsOrderName(folder.fileName()) && !setNamed.contains(folder.fileName()))
                lstUnknown << folder;
        std::sort(lstUnknown.begin(), lstUnknown.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return a.lastModified() != b.lastModified() ? a.lastModified() < b.lastModified()
                                                        : a.fileName() < b.fileName();
        });
        const int iRoom = kBackupRingEntries - 1 - int(ring.lstLive.size());
        if (lstUnknown.size() > iRoom)
            lstUnknown = lstUnknown.mid(lstUnknown.size() - qMax(0, iRoom));
        if (!lstUnknown.isEmpty()) {
            const int k = int(lstUnknown.size());
            const int iFirst = ((ring.iReplace - k) % kBackupRingEntries + kBackupRingEntries) % kBackupRingEntries;
            for (int i = 0; i < k; ++i) {
                const QString strEntry = QString::number((iFirst + i) % kBackupRingEntries);
                const QString strName = lstUnknown.at(i).fileName();
                lstRing << QStringList{strEntry, kName, strName}
                        << QStringList{strEntry, kSize,
                                       QString::number(OrderBytes(strBackup + QStringLiteral("/xml/") + strName +
                                                                      QStringLiteral(".xml"),
                                                                  lstUnknown.at(i).filePath()))}
                        << QStringList{strEntry, kMoveId, QString()};
            }
            lstRing << QStringList{kInfo, kReplaceIndex, QString::number(iFirst)}
                    << QStringList{kInfo, kQueueIndex, QString::number(ring.iQueue)};
        }
        if (!lstRing.isEmpty())
            tool.WriteProfiles(lstRing, ring.strFile);
    }
    RecountBackupTotal(strProcess);
    // The quota: the oldest orders go (by their folders' times across the
    // backup folders) while the total passes it.
    const QString strTotal = strProcess + QStringLiteral("/DiskSpace.xml");
    int64_t llSum = BookSize(ProfileSnapshot(strTotal).Read(kInfo, kSum, QStringLiteral("0")));
    if (llSum <= llQuota)
        return;
    struct Books
    {
        QString strBackup;
        Ring ring;
        int iNext = 0;
        QList<QStringList> lstWrites;
    };
    QList<Books> lstBooks;
    for (const QString& strBackup : BackupFolders(strProcess))
        lstBooks.append({strBackup, Ring(strBackup), 0, {}});
    auto folderTime = [](const Books& b) {
        const RingEntry& e = b.ring.lstLive.at(b.iNext);
        const QFileInfo folder(b.strBackup + QLatin1Char('/') + e.strName);
        return e.strName.isEmpty() || !folder.exists() ? QDateTime() : folder.lastModified();
    };
    bool bStopped = false;
    while (llSum > llQuota && !bStopped) {
        Books* pOldest = nullptr;
        for (Books& b : lstBooks)
            if (b.iNext < b.ring.lstLive.size() && (!pOldest || folderTime(b) < folderTime(*pOldest)))
                pOldest = &b;
        if (!pOldest)
            break;
        const RingEntry& e = pOldest->ring.lstLive.at(pOldest->iNext);
        if (!RemoveEntryOrder(pOldest->strBackup, e, pboStop)) {
            bStopped = true;
            break;
        }
        ClearEntry(&pOldest->lstWrites, e.n);
        ++pOldest->iNext;
        pOldest->lstWrites << QStringList{kInfo, kReplaceIndex, QString::number((e.n + 1) % kBackupRingEntries)};
        llSum = std::max<int64_t>(0, llSum - e.llSize);
    }
    // What was removed leaves the books, also when a stop came between.
    for (const Books& b : qAsConst(lstBooks))
        if (!b.lstWrites.isEmpty())
            tool.WriteProfiles(b.lstWrites, b.ring.strFile);
    RecountBackupTotal(strProcess);
}

} // namespace tessel::intake
