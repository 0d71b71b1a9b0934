#include "UploadRemoval.h"

#include "KioskPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>

namespace tessel::intake {

namespace {

struct EntryStamp
{
    bool bThere = false;
    bool bDir = false;
    qint64 llSize = 0;
    qint64 llMtimeSec = 0, llMtimeNsec = 0;
    qint64 llCtimeSec = 0, llCtimeNsec = 0;
    quint64 ullInode = 0;
    uint uMode = 0;

    QByteArray Text() const
    {
        if (!bThere)
            return QByteArrayLiteral("-");
        return QByteArray::number(llSize) + ':' + QByteArray::number(llMtimeSec) + '.' +
               QByteArray::number(llMtimeNsec) + ':' + QByteArray::number(llCtimeSec) + '.' +
               QByteArray::number(llCtimeNsec) + ':' + QByteArray::number(ullInode) + ':' + QByteArray::number(uMode);
    }
    // The same file, as a rename leaves it (a rename changes its change
    // time only).
    bool SameFileAs(const EntryStamp& other) const
    {
        return bThere && other.bThere && ullInode == other.ullInode && llSize == other.llSize &&
               llMtimeSec == other.llMtimeSec && llMtimeNsec == other.llMtimeNsec && uMode == other.uMode;
    }
};

EntryStamp StampOf(const QString& strPath)
{
    EntryStamp stamp;
    struct stat st;
    if (strPath.isEmpty() || ::lstat(QFile::encodeName(strPath).constData(), &st) != 0)
        return stamp;
    stamp.bThere = true;
    stamp.bDir = S_ISDIR(st.st_mode);
    stamp.llSize = qint64(st.st_size);
    stamp.llMtimeSec = qint64(st.st_mtim.tv_sec);
    stamp.llMtimeNsec = qint64(st.st_mtim.tv_nsec);
    stamp.llCtimeSec = qint64(st.st_ctim.tv_sec);
    stamp.llCtimeNsec = qint64(st.st_ctim.tv_nsec);
    stamp.ullInode = quint64(st.st_ino);
    stamp.uMode = uint(st.st_mode);
    return stamp;
}

struct Look
{
    EntryStamp xml;
    EntryStamp folder;
    QList<QPair<QString, EntryStamp>> lstEntries; // by name, hidden ones too

    QByteArray Text() const
    {
        QByteArray text = xml.Text() + '\n' + folder.Text() + '\n';
        for (const auto& entry : lstEntries)
            text += entry.first.toUtf8() + '\t' + entry.second.Text() + '\n';
        return text;
    }
};

Look LookAt(const QString& strUploadXml, const QString& strFolder)
{
    Look look;
    look.xml = StampOf(strUploadXml);
    look.folder = StampOf(strFolder);
    if (look.folder.bDir)
        for (const QString& strName :
             QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            look.lstEntries.append({strName, StampOf(strFolder + QLatin1Char('/') + strName)});
    return look;
}

std::mutex& HookLock()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const UploadRemovalHook>& Hook()
{
    static std::shared_ptr<const UploadRemovalHook> hook;
    return hook;
}

} // namespace

void SetUploadRemovalHook(UploadRemovalHook hook)
{
    std::lock_guard<std::mutex> lock(HookLock());
    Hook() = hook ? std::make_shared<const UploadRemovalHook>(std::move(hook)) : nullptr;
}

void UploadRemovalStepReached(UploadRemovalStep step, const QString& strWhat)
{
    std::shared_ptr<const UploadRemovalHook> hook;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        hook = Hook();
    }
    if (hook)
        (*hook)(step, strWhat);
}

QByteArray UploadState(const QString& strUploadXml, const QString& strUploadFolder)
{
    return LookAt(strUploadXml, strUploadFolder).Text();
}

UploadRemoval RemoveUploadAsCompared(const QString& strUploadXml, const QString& strUploadFolder,
                                     const QByteArray& stateCompared, QString* pstrWhy)
{
    auto stays = [pstrWhy](UploadRemoval result, const QString& strWhy) {
        if (pstrWhy)
            *pstrWhy = strWhy;
        return result;
    };
    UploadRemovalStepReached(UploadRemovalStep::Removing, strUploadFolder);
    if (!strUploadFolder.isEmpty() && FolderHasUploadInProgress(strUploadFolder))
        return stays(UploadRemoval::InProgress, QStringLiteral("an upload into its data folder is in progress"));
    const Look look = LookAt(strUploadXml, strUploadFolder);
    if (look.Text() != stateCompared)
        return stays(UploadRemoval::Changed, QStringLiteral("it changed after it was compared with its copy"));
    if (!look.xml.bThere && !look.folder.bThere)
        return UploadRemoval::Removed;

    // Everything goes aside first, into a hidden folder beside the data
    // folder (one file system: each step is a rename), each file checked to
    // be the one compared.
    const QString strFolder = QDir::cleanPath(strUploadFolder);
    const QString strParent = strFolder.isEmpty() ? QFileInfo(QFileInfo(strUploadXml).path()).path()
                                                  : QFileInfo(strFolder).path();
    const QString strBaseName =
        strFolder.isEmpty() ? QFileInfo(strUploadXml).completeBaseName() : QFileInfo(strFolder).fileName();
    const QString strAside = strParent + QStringLiteral("/.") + strBaseName + QStringLiteral(".tessel-removing");
    const QString strAsideFiles = strAside + QStringLiteral("/files");
    const QString strAsideXml = strAside + QStringLiteral("/order.xml");
    // What a crash left of an earlier removal (files its copy held) goes.
    if (QFileInfo::exists(strAside))
        QDir(strAside).removeRecursively();
    if (!QDir().mkpath(strAsideFiles))
        return stays(UploadRemoval::Changed, QStringLiteral("%1 cannot be made").arg(strAside));

    QStringList lstAside;   // names set aside, in order
    bool bFolderGone = false;
    bool bXmlAside = false;
    // Puts back what went aside: the data folder's files (a newer file of a
    // name keeps its place), then the order file, so that the order file
    // is seen again after its files.
    auto putBack = [&](const QString& strWhy) {
        if (bFolderGone)
            QDir().mkdir(strFolder);
        for (const QString& strName : qAsConst(lstAside)) {
            const QString strFrom = strAsideFiles + QLatin1Char('/') + strName;
            if (!RenameNoReplace(strFrom, strFolder + QLatin1Char('/') + strName))
                QFile::remove(strFrom);
        }
        if (bXmlAside && !RenameNoReplace(strAsideXml, strUploadXml))
            QFile::remove(strAsideXml);
        QDir(strAside).removeRecursively();
        return stays(UploadRemoval::Changed, strWhy);
    };

    QStringList lstSubFolders;
    for (const auto& entry : look.lstEntries) {
        if (entry.second.bDir) {
            lstSubFolders << entry.first;
            continue;
        }
        const QString strTo = strAsideFiles + QLatin1Char('/') + entry.first;
        if (!RenameNoReplace(strFolder + QLatin1Char('/') + entry.first, strTo))
            return putBack(QStringLiteral("%1 could not be taken away").arg(entry.first));
        lstAside << entry.first;
        UploadRemovalStepReached(UploadRemovalStep::SetAside, strTo);
        if (!StampOf(strTo).SameFileAs(entry.second))
            return putBack(QStringLiteral("%1 changed while the upload was removed").arg(entry.first));
    }
    if (look.folder.bThere) {
        if (::rmdir(QFile::encodeName(strFolder).constData()) == 0) {
            bFolderGone = true;
        } else {
            // Only the sub-folders that were there keep the data folder.
            const QStringList lstLeft =
                QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& strName : lstLeft)
                if (!lstSubFolders.contains(strName))
                    return putBack(QStringLiteral("%1 arrived while the upload was removed").arg(strName));
        }
    }
    if (look.xml.bThere) {
        if (!RenameNoReplace(strUploadXml, strAsideXml))
            return putBack(QStringLiteral("its order file could not be taken away"));
        bXmlAside = true;
        UploadRemovalStepReached(UploadRemovalStep::SetAside, strAsideXml);
        if (!StampOf(strAsideXml).SameFileAs(look.xml))
            return putBack(QStringLiteral("its order file changed while the upload was removed"));
    }
    QDir(strAside).removeRecursively();
    return UploadRemoval::Removed;
}

} // namespace tessel::intake
