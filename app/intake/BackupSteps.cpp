#include "BackupSteps.h"

#include "KioskPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <errno.h>

#include <memory>
#include <mutex>

namespace tessel::intake {

namespace {

std::mutex& HookLock()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const BackupStepHook>& Hook()
{
    static std::shared_ptr<const BackupStepHook> hook;
    return hook;
}

QString BackupAsidePathOf(const QString& strFolder)
{
    const QString strClean = QDir::cleanPath(strFolder);
    return QFileInfo(strClean).path() + QStringLiteral("/.") + QFileInfo(strClean).fileName() +
           QStringLiteral(".tessel-replacing");
}

// Deletes what a removal set aside: the files of the data folder, then the
// folder, then the order file. A data folder that keeps a sub-folder goes
// back under its name (without its files), as a removal file by file leaves
// it. False when something could not go.
bool DeleteSetAside(const QString& strAside, const QString& strFolder)
{
    const QString strFiles = strAside + QStringLiteral("/files");
    bool bAll = true;
    if (QFileInfo(strFiles).isDir()) {
        const QDir dir(strFiles);
        for (const QString& strName : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
            bAll = QFile::remove(strFiles + QLatin1Char('/') + strName) && bAll;
        if (!QDir().rmdir(strFiles) && !strFolder.isEmpty() && !RenameNoReplace(strFiles, strFolder))
            bAll = false;
    }
    QFile::remove(strAside + QStringLiteral("/order.xml"));
    return QDir().rmdir(strAside) && bAll;
}

} // namespace

bool RemoveBackupWhole(const QString& strFolder, const QString& strXml, const std::atomic_bool* pboStop,
                       QString* pstrWhy)
{
    auto kept = [pstrWhy](const QString& strWhy) {
        if (pstrWhy)
            *pstrWhy = strWhy;
        return false;
    };
    if (pboStop && pboStop->load())
        return kept(QStringLiteral("the station stops"));
    const QString strAside = BackupAsidePathOf(strFolder);
    const QString strAsideFiles = strAside + QStringLiteral("/files");
    const QString strAsideXml = strAside + QStringLiteral("/order.xml");
    if (!FinishPendingStepsOn(strAside))
        return kept(QStringLiteral("an earlier removal left %1, which could not be put back").arg(strAside));
    // Left by a removal that the start finished or undid: nobody's.
    if (QFileInfo::exists(strAside))
        QDir(strAside).removeRecursively();
    const bool bFolder = QFileInfo(strFolder).isDir();
    const bool bXml = QFileInfo(strXml).isFile();
    if (!bFolder && !bXml)
        return true;
    if (!QDir().mkpath(strAside))
        return kept(QStringLiteral("%1 cannot be made").arg(strAside));
    StepJournal journal;
    if (!journal.Begin(QString::fromLatin1(kBackupRemovalJournal),
                       {{QStringLiteral("folder"), bFolder ? strFolder : QString()},
                        {QStringLiteral("xml"), bXml ? strXml : QString()},
                        {QStringLiteral("aside"), strAside}})) {
        QDir().rmdir(strAside);
        return kept(QStringLiteral("the removal's journal cannot be written"));
    }
    if (bFolder) {
        if (!RenameNoReplace(strFolder, strAsideFiles)) {
            QDir().rmdir(strAside);
            journal.End();
            return kept(QStringLiteral("%1 cannot be set aside").arg(strFolder));
        }
        BackupStepReached(BackupStep::EarlierSetAside, strAsideFiles);
    }
    if (bXml) {
        if (!RenameNoReplace(strXml, strAsideXml)) {
            // The folder goes back; one that cannot is put back by the next
            // removal of this backup or the next start.
            if (bFolder && !RenameNoReplace(strAsideFiles, strFolder)) {
                KeepStepJournalPending(journal.Path());
                return kept(QStringLiteral("%1 cannot be set aside, and its folder waits in %2")
                                .arg(strXml, strAside));
            }
            QDir().rmdir(strAside);
            journal.End();
            return kept(QStringLiteral("%1 cannot be set aside").arg(strXml));
        }
        BackupStepReached(BackupStep::EarlierSetAside, strAsideXml);
    }
    // Out of the backup whole: what it held goes.
    DeleteSetAside(strAside, strFolder);
    journal.End();
    BackupStepReached(BackupStep::EarlierRemoved, strFolder);
    return true;
}

StepRecovery::Outcome RecoverBackupRemoval(const QList<QStringList>& lstLines, QString* pstrWhat, QString* pstrWhy)
{
    StepJournalPlaces places;
    if (!ReadStepJournalPlaces(lstLines, &places)) {
        *pstrWhy = QStringLiteral("its journal is not a backup removal's");
        return StepRecovery::Refused;
    }
    const QString strXml = places.strXml, strFolder = places.strFolder, strAside = places.strAside;
    if (strAside.isEmpty() || (strFolder.isEmpty() && strXml.isEmpty()) ||
        (!strFolder.isEmpty() && BackupAsidePathOf(strFolder) != strAside)) {
        *pstrWhy = QStringLiteral("its journal is not a backup removal's");
        return StepRecovery::Refused;
    }
    *pstrWhat = strFolder.isEmpty() ? strXml : strFolder;
    const QString strAsideFiles = strAside + QStringLiteral("/files");
    const QString strAsideXml = strAside + QStringLiteral("/order.xml");
    // The order file went last: once it is aside the backup was taken whole.
    const bool bWhole = strXml.isEmpty() ? !QFileInfo::exists(strFolder) : QFileInfo::exists(strAsideXml) ||
                                                                                (!QFileInfo::exists(strXml) &&
                                                                                 !QFileInfo::exists(strAsideFiles));
    if (bWhole) {
        if (QFileInfo::exists(strAside) && !DeleteSetAside(strAside, strFolder)) {
            *pstrWhy = QStringLiteral("%1 could not be deleted").arg(strAside);
            return StepRecovery::Left;
        }
        return StepRecovery::Finished;
    }
    if (QFileInfo::exists(strAsideFiles) && !RenameNoReplace(strAsideFiles, strFolder)) {
        *pstrWhy = QStringLiteral("%1 could not be put back from %2").arg(strFolder, strAside);
        return StepRecovery::Left;
    }
    QDir().rmdir(strAside);
    return StepRecovery::Undone;
}

void SetBackupStepHook(BackupStepHook hook)
{
    std::lock_guard<std::mutex> lock(HookLock());
    Hook() = hook ? std::make_shared<const BackupStepHook>(std::move(hook)) : nullptr;
}

void BackupStepReached(BackupStep step, const QString& strWhat, int iAhead)
{
    std::shared_ptr<const BackupStepHook> hook;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        hook = Hook();
    }
    if (hook)
        (*hook)(step, strWhat, iAhead);
}

} // namespace tessel::intake
