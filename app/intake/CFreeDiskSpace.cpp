#include "CFreeDiskSpace.h"

#include "BackupSteps.h"

#include "FolderRemoval.h"
#include "KVTool5.h"
#include "KioskPaths.h"
#include "ProfileSnapshot.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <algorithm>
#include <limits>

namespace {

constexpr int kRingEntries = 5000;

QString Read(CKVTool5& tool, const QString& strFile, const QString& strSection, const QString& strKey,
             const QString& strDefault)
{
    QString strValue;
    tool.ReadProfile(strSection, strKey, strValue, strDefault, strFile);
    return strValue;
}

// Sizes in the disk-space books are hand-editable: a size that is no number
// or negative counts 0, and sums stop at the largest 64-bit size.
int64_t BookSize(const QString& strText)
{
    bool bOk = false;
    const qlonglong ll = strText.toLongLong(&bOk);
    return bOk && ll > 0 ? int64_t(ll) : 0;
}

int64_t SaturatingSum(int64_t a, int64_t b)
{
    int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}

} // namespace

CFreeDiskSpace::CFreeDiskSpace(QObject* parent) : QObject(parent), m_pMaxDiskSpace(nullptr) {}

CFreeDiskSpace::~CFreeDiskSpace() = default;

int64_t CFreeDiskSpace::GetFolderSize(QString strXmlFile, QString strFolder)
{
    int64_t llSize = 0;
    const QFileInfo xml(strXmlFile);
    if (xml.isFile())
        llSize += xml.size();
    const QDir dir(strFolder);
    for (const QString& strName : dir.entryList(QDir::Files, QDir::NoSort))
        llSize = SaturatingSum(llSize, QFileInfo(strFolder + QLatin1Char('/') + strName).size());
    return llSize;
}

bool CFreeDiskSpace::UpdateDiskSpace(QString strXmlFile, QString strMoveToFolder, QString strProcessFolder)
{
    if (!m_pMaxDiskSpace || *m_pMaxDiskSpace == 0)
        return true;
    const int64_t llQuota = *m_pMaxDiskSpace;
    tessel::intake::BackupStepReached(tessel::intake::BackupStep::CountBegin, strXmlFile);
    CKVTool5 tool;
    const QString strRing = strMoveToFolder + QStringLiteral("/DiskSpace.xml");
    const QString strTotal = strProcessFolder + QStringLiteral("/DiskSpace.xml");
    const QString strInfo = QStringLiteral("Info");
    const int iSlash = strXmlFile.lastIndexOf(QLatin1Char('/'));
    const QString strBase = strXmlFile.left(qMax(0, iSlash - 4));
    const QString strDataFolder = Read(tool, strXmlFile, QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"), QString());
    // A data folder name that is not one plain component, or that is one of
    // the station's own, names no folder of this order: such an order is not
    // moved.
    if (!strDataFolder.isEmpty() && !tessel::intake::IsOrderName(strDataFolder))
        return false;
    const QString strPictures = strDataFolder.isEmpty() ? strBase : strBase + QLatin1Char('/') + strDataFolder;
    int64_t llSum = BookSize(Read(tool, strTotal, strInfo, QStringLiteral("DiskSpaceSum"), QStringLiteral("0")));
    const int64_t llJob = GetFolderSize(strXmlFile, strPictures);
    if (SaturatingSum(llJob, llSum) > llQuota) {
        // The ring is read once for the walk; it is not written before the
        // walk has ended.
        const tessel::intake::ProfileSnapshot ring(strRing);
        const int iStart = Read(tool, strRing, strInfo, QStringLiteral("JobReplaceIndex"), QStringLiteral("0")).toInt();
        const int iFirst = ((iStart % kRingEntries) + kRingEntries) % kRingEntries;
        const int64_t llExcess = SaturatingSum(llJob, llSum) - llQuota;
        int64_t llFreed = 0;
        QList<QPair<int, QString>> lstFreed;
        int n = iFirst;
        for (;;) {
            if ((n + 1) % kRingEntries == iFirst)
                return false;
            const QString strEntry = QString::number(n);
            llFreed = SaturatingSum(llFreed, BookSize(ring.Read(strEntry, QStringLiteral("FolderSize"), QStringLiteral("0"))));
            const QString strName = ring.Read(strEntry, QStringLiteral("KioskFolderName"));
            if (!strName.isEmpty())
                lstFreed.append({n, strName});
            if (llFreed > llExcess)
                break;
            n = (n + 1) % kRingEntries;
        }
        for (const auto& entry : qAsConst(lstFreed)) {
            llSum = std::max<int64_t>(
                0, llSum - BookSize(ring.Read(QString::number(entry.first), QStringLiteral("FolderSize"), QStringLiteral("0"))));
            // Only a name that stays inside the backup folder and names an
            // order's folder (not the backup's own "xml" or "png") is deleted.
            if (tessel::intake::IsOrderName(entry.second)) {
                const QString strOld = strMoveToFolder + QLatin1Char('/') + entry.second;
                tessel::intake::BackupStepReached(tessel::intake::BackupStep::QuotaRemoval, strOld);
                RemoveFolderTree(strOld, strMoveToFolder + QStringLiteral("/xml/") + entry.second + QStringLiteral(".xml"));
                tessel::intake::BackupStepReached(tessel::intake::BackupStep::QuotaRemoved, strOld);
            }
        }
        tool.WriteProfile(strInfo, QStringLiteral("JobReplaceIndex"), QString::number((n + 1) % kRingEntries), strRing);
    }
    const QString strQueue = Read(tool, strRing, strInfo, QStringLiteral("JobQueueIndex"), QStringLiteral("0"));
    tool.WriteProfile(strInfo, QStringLiteral("JobQueueIndex"), QString::number((strQueue.toInt() + 1) % kRingEntries),
                      strRing);
    if (!strDataFolder.isEmpty())
        tool.WriteProfile(strQueue, QStringLiteral("KioskFolderName"), strDataFolder, strRing);
    tool.WriteProfile(strQueue, QStringLiteral("FolderSize"), QString::number(llJob), strRing);
    tessel::intake::BackupStepReached(tessel::intake::BackupStep::RingWritten, strXmlFile);
    tool.WriteProfile(strInfo, QStringLiteral("DiskSpaceSum"), QString::number(SaturatingSum(llSum, llJob)), strTotal);
    tessel::intake::BackupStepReached(tessel::intake::BackupStep::TotalWritten, strXmlFile);
    return true;
}
