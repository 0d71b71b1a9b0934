#include "UploadRemoval.h"

#include "KioskOrder.h"
#include "KioskPaths.h"
#include "ProfileSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <errno.h>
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

// Puts a file set aside back under its name unless a newer file took the
// name (the one set aside equals its copy then, and goes); false when it
// could not be put back otherwise (it stays where it is).
bool PutBackNoReplace(const QString& strFrom, const QString& strTo)
{
    if (RenameNoReplace(strFrom, strTo))
        return true;
    if (errno == EEXIST) {
        QFile::remove(strFrom);
        return true;
    }
    return false;
}

} // namespace

QString RemovalAsidePathOf(const QString& strUploadXml, const QString& strUploadFolder)
{
    const QString strFolder = QDir::cleanPath(strUploadFolder);
    const QString strParent = strFolder.isEmpty() ? QFileInfo(QFileInfo(strUploadXml).path()).path()
                                                  : QFileInfo(strFolder).path();
    const QString strBaseName =
        strFolder.isEmpty() ? QFileInfo(strUploadXml).completeBaseName() : QFileInfo(strFolder).fileName();
    return strParent + QStringLiteral("/.") + strBaseName + QStringLiteral(".tessel-removing");
}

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
    UploadRemovalStepReached(UploadRemovalStep::Stating, strUploadXml.isEmpty() ? strUploadFolder : strUploadXml);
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
    const QString strAside = RemovalAsidePathOf(strUploadXml, strUploadFolder);
    const QString strAsideFiles = strAside + QStringLiteral("/files");
    const QString strAsideXml = strAside + QStringLiteral("/order.xml");
    // What a crash left of an earlier removal (files its copy held) goes:
    // the start put back or finished every removal with a journal.
    if (!FinishPendingStepsOn(strAside))
        return stays(UploadRemoval::Changed,
                     QStringLiteral("an earlier removal left files in %1 that could not be put back").arg(strAside));
    if (QFileInfo::exists(strAside))
        QDir(strAside).removeRecursively();
    if (!QDir().mkpath(strAsideFiles))
        return stays(UploadRemoval::Changed, QStringLiteral("%1 cannot be made").arg(strAside));
    StepJournal journal;
    if (!journal.Begin(QString::fromLatin1(kUploadRemovalJournal),
                       {{QStringLiteral("xml"), look.xml.bThere ? strUploadXml : QString()},
                        {QStringLiteral("folder"), look.folder.bThere ? strFolder : QString()},
                        {QStringLiteral("aside"), strAside}})) {
        QDir(strAside).removeRecursively();
        return stays(UploadRemoval::Changed, QStringLiteral("the removal's journal cannot be written"));
    }

    QStringList lstAside;   // names set aside, in order
    bool bFolderGone = false;
    bool bXmlAside = false;
    // Puts back what went aside: the data folder's files (a newer file of a
    // name keeps its place), then the order file, so that the order file
    // is seen again after its files. A file that cannot be put back for
    // another reason stays aside, told, and the journal stays for the next
    // removal of the upload and the next start.
    auto putBack = [&](const QString& strWhy) {
        // Marked first: a removal cut short while it is put back is undone
        // at the next start, whatever was set aside.
        QFile(strAside + QStringLiteral("/undo")).open(QIODevice::WriteOnly);
        QStringList lstNotBack;
        if (bFolderGone && !QDir().mkdir(strFolder) && !QFileInfo(strFolder).isDir())
            lstNotBack << QStringLiteral("the data folder %1 could not be made again").arg(strFolder);
        for (const QString& strName : qAsConst(lstAside)) {
            const QString strFrom = strAsideFiles + QLatin1Char('/') + strName;
            if (!PutBackNoReplace(strFrom, strFolder + QLatin1Char('/') + strName))
                lstNotBack << strName;
        }
        if (bXmlAside && !PutBackNoReplace(strAsideXml, strUploadXml))
            lstNotBack << QFileInfo(strUploadXml).fileName();
        if (lstNotBack.isEmpty()) {
            QDir(strAside).removeRecursively();
            journal.End();
            return stays(UploadRemoval::Changed, strWhy);
        }
        KeepStepJournalPending(journal.Path());
        return stays(UploadRemoval::Changed,
                     strWhy + QStringLiteral("; %1 could not be put back and waits in %2")
                                  .arg(lstNotBack.join(QStringLiteral(", ")), strAside));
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
            UploadRemovalStepReached(UploadRemovalStep::SetAside, strFolder);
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
    journal.End();
    return UploadRemoval::Removed;
}

StepRecovery::Outcome RecoverUploadRemoval(const QList<QStringList>& lstLines, QString* pstrWhat, QString* pstrWhy)
{
    StepJournalPlaces places;
    if (!ReadStepJournalPlaces(lstLines, &places)) {
        *pstrWhy = QStringLiteral("its journal is not an upload removal's");
        return StepRecovery::Refused;
    }
    const QString strXml = places.strXml, strFolder = places.strFolder, strAside = places.strAside;
    if (strAside.isEmpty() || (strXml.isEmpty() && strFolder.isEmpty()) ||
        !QFileInfo(strAside).fileName().endsWith(QStringLiteral(".tessel-removing"))) {
        *pstrWhy = QStringLiteral("its journal is not an upload removal's");
        return StepRecovery::Refused;
    }
    *pstrWhat = strFolder.isEmpty() ? strXml : strFolder;
    const QString strAsideFiles = strAside + QStringLiteral("/files");
    const QString strAsideXml = strAside + QStringLiteral("/order.xml");
    // The order file went last: once it is aside the upload was taken whole,
    // unless the removal was being put back.
    const bool bUndo = QFileInfo::exists(strAside + QStringLiteral("/undo"));
    const bool bWhole =
        !bUndo && (strXml.isEmpty() ? !QFileInfo::exists(strFolder) : QFileInfo::exists(strAsideXml));
    if (bWhole) {
        QDir(strAside).removeRecursively();
        return StepRecovery::Finished;
    }
    if (!QFileInfo::exists(strAside))
        return StepRecovery::Undone; // nothing was set aside
    QStringList lstNotBack;
    const QStringList lstNames =
        QDir(strAsideFiles).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!strFolder.isEmpty() && !lstNames.isEmpty() && !QFileInfo(strFolder).isDir() && !QDir().mkdir(strFolder))
        lstNotBack << strFolder;
    for (const QString& strName : lstNames)
        if (!PutBackNoReplace(strAsideFiles + QLatin1Char('/') + strName, strFolder + QLatin1Char('/') + strName))
            lstNotBack << strName;
    if (!strXml.isEmpty() && QFileInfo::exists(strAsideXml) && !PutBackNoReplace(strAsideXml, strXml))
        lstNotBack << QFileInfo(strXml).fileName();
    if (!lstNotBack.isEmpty()) {
        *pstrWhy = QStringLiteral("%1 could not be put back from %2").arg(lstNotBack.join(QStringLiteral(", ")), strAside);
        return StepRecovery::Left;
    }
    QDir(strAside).removeRecursively();
    return StepRecovery::Undone;
}

QList<OtherUploadState> OtherUploadsAsTakenIn(const QString& strCopyXml, const QString& strIncomingFolder)
{
    QList<OtherUploadState> lst;
    if (strIncomingFolder.isEmpty())
        return lst;
    const ProfileSnapshot copy(strCopyXml);
    for (const QString& strEntry : copy.Read(QStringLiteral("MinilabKiosk"), QString::fromLatin1(kOtherUploadsKey))
                                       .split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString strName = strEntry.left(strEntry.lastIndexOf(QLatin1Char(':')));
        if (!IsPlainPathComponent(strName))
            continue;
        const QString strPath = strIncomingFolder + QStringLiteral("/xml/") + strName;
        // Its state before its bytes are read: a rewrite after the read
        // changes the state, and the removal keeps the file then.
        const QByteArray state = UploadState(strPath, QString());
        QFile file(strPath);
        if (!QFileInfo(strPath).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > (qint64(64) << 20))
            continue;
        if (CopyTookInUpload(copy, strName, file.readAll()))
            lst.append({strPath, state});
    }
    return lst;
}

} // namespace tessel::intake
