#include "CopyPlacement.h"

#include "KioskPaths.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>

#include <memory>
#include <mutex>

namespace tessel::intake {

namespace {

std::mutex& HookLock()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const PlacementRename>& Hook()
{
    static std::shared_ptr<const PlacementRename> hook;
    return hook;
}

bool RenameOnDisk(const QString& strFrom, const QString& strTo, bool bNoReplace)
{
    if (bNoReplace)
        return RenameNoReplace(strFrom, strTo);
    return ::rename(QFile::encodeName(strFrom).constData(), QFile::encodeName(strTo).constData()) == 0;
}

} // namespace

void SetPlacementRenameHook(PlacementRename rename)
{
    std::lock_guard<std::mutex> lock(HookLock());
    Hook() = rename ? std::make_shared<const PlacementRename>(std::move(rename)) : nullptr;
}

QString SetAsidePathOf(const QString& strPlace)
{
    const int i = strPlace.lastIndexOf(QLatin1Char('/'));
    return strPlace.left(i + 1) + QLatin1Char('.') + strPlace.mid(i + 1) + QStringLiteral(".tessel-old");
}

bool PlaceStagedFiles(const QList<StagedPlacement>& lstFiles, QString* pstrFailed, QString* pstrNotPutBack)
{
    std::shared_ptr<const PlacementRename> hook;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        hook = Hook();
    }
    auto rename = [&hook](const QString& strFrom, const QString& strTo, bool bNoReplace) {
        return hook ? (*hook)(strFrom, strTo, bNoReplace) : RenameOnDisk(strFrom, strTo, bNoReplace);
    };
    if (pstrNotPutBack)
        pstrNotPutBack->clear();
    // A placement left to be undone keeps its last staged file: its journal
    // is then read as a placement to undo, never as one done.
    bool bKeepLastStaged = false;
    auto removeStaged = [&] {
        for (int i = 0; i < lstFiles.size(); ++i)
            if (!bKeepLastStaged || i + 1 < lstFiles.size())
                QFile::remove(lstFiles.at(i).strStaged);
    };
    auto failed = [&](const QString& strPlace) {
        removeStaged();
        if (pstrFailed)
            *pstrFailed = strPlace;
        return false;
    };
    if (lstFiles.isEmpty())
        return true;
    // An earlier placement on these places that could not put an earlier
    // file back is undone first; its file set aside is never taken for
    // what a crash left.
    for (const StagedPlacement& file : lstFiles)
        if (!FinishPendingStepsOn(file.strPlace)) {
            if (pstrNotPutBack)
                *pstrNotPutBack = QStringLiteral("an earlier placement of %1 is not undone").arg(file.strPlace);
            return failed(file.strPlace);
        }
    // What a crash left beside the places (the start finished or undid every
    // step with a journal, so it is no file's) goes first; the journal names
    // the places that hold an earlier file now.
    QList<QStringList> lstLines;
    QList<bool> lstEarlier;
    for (const StagedPlacement& file : lstFiles) {
        const QFileInfo place(file.strPlace);
        const bool bEarlier = !file.bNoReplace && (place.exists() || place.isSymLink());
        if (bEarlier)
            QFile::remove(SetAsidePathOf(file.strPlace));
        lstEarlier << bEarlier;
        lstLines << QStringList{QStringLiteral("file"), file.strStaged, file.strPlace,
                                bEarlier ? QStringLiteral("earlier") : QStringLiteral("new")};
    }
    StepJournal journal;
    if (!journal.Begin(QString::fromLatin1(kPlacementJournal), lstLines))
        return failed(lstFiles.last().strPlace);
    struct Done
    {
        bool bSetAside = false; // its earlier file waits beside it
        bool bPlaced = false;
    };
    QList<Done> lstDone;
    lstDone.reserve(lstFiles.size());
    // Every place as it was: the new files out, the earlier ones back; the
    // staged files go. A place that cannot be put back is told, and its
    // journal stays for the next placement on it and the next start.
    auto putBack = [&](const QString& strPlace) {
        QStringList lstNotBack;
        for (int i = int(lstDone.size()) - 1; i >= 0; --i) {
            const StagedPlacement& file = lstFiles.at(i);
            if (lstDone.at(i).bSetAside) {
                if (!RenameOnDisk(SetAsidePathOf(file.strPlace), file.strPlace, false))
                    lstNotBack << QStringLiteral("the earlier %1 waits as %2")
                                      .arg(file.strPlace, SetAsidePathOf(file.strPlace));
            } else if (lstDone.at(i).bPlaced) {
                if (!QFile::remove(file.strPlace) && QFileInfo(file.strPlace).exists())
                    lstNotBack << QStringLiteral("the new %1 could not be removed").arg(file.strPlace);
            }
        }
        if (lstNotBack.isEmpty()) {
            journal.End();
        } else {
            bKeepLastStaged = QFileInfo::exists(lstFiles.last().strStaged);
            KeepStepJournalPending(journal.Path());
            if (pstrNotPutBack)
                *pstrNotPutBack = lstNotBack.join(QStringLiteral("; "));
        }
        return failed(strPlace);
    };
    for (int i = 0; i < lstFiles.size(); ++i) {
        const StagedPlacement& file = lstFiles.at(i);
        lstDone.append(Done());
        if (lstEarlier.at(i)) {
            if (!rename(file.strPlace, SetAsidePathOf(file.strPlace), true))
                return putBack(file.strPlace);
            lstDone.last().bSetAside = true;
        }
        if (!rename(file.strStaged, file.strPlace, file.bNoReplace))
            return putBack(file.strPlace);
        lstDone.last().bPlaced = true;
    }
    for (int i = 0; i < lstFiles.size(); ++i)
        if (lstDone.at(i).bSetAside)
            QFile::remove(SetAsidePathOf(lstFiles.at(i).strPlace));
    journal.End();
    return true;
}

StepRecovery::Outcome RecoverPlacement(const QList<QStringList>& lstLines, QString* pstrWhat, QString* pstrWhy)
{
    struct File
    {
        QString strStaged, strPlace;
        bool bEarlier = false;
    };
    QList<File> lstFiles;
    for (const QStringList& lstLine : lstLines) {
        if (lstLine.size() != 4 || lstLine.at(0) != QLatin1String("file")) {
            *pstrWhy = QStringLiteral("its journal is not a placement's");
            return StepRecovery::Refused;
        }
        lstFiles.append({lstLine.at(1), lstLine.at(2), lstLine.at(3) == QLatin1String("earlier")});
    }
    if (lstFiles.isEmpty())
        return StepRecovery::Finished;
    *pstrWhat = lstFiles.last().strPlace;
    auto there = [](const QString& strPath) {
        const QFileInfo info(strPath);
        return info.exists() || info.isSymLink();
    };
    // The last rename put the order file in place: the placement is whole,
    // only the earlier files set aside are left to go.
    if (!there(lstFiles.last().strStaged) && there(lstFiles.last().strPlace)) {
        for (const File& file : qAsConst(lstFiles))
            if (file.bEarlier)
                QFile::remove(SetAsidePathOf(file.strPlace));
        return StepRecovery::Finished;
    }
    // Else every place as it was, from the last one placed.
    QStringList lstNotBack;
    for (int i = int(lstFiles.size()) - 1; i >= 0; --i) {
        const File& file = lstFiles.at(i);
        const QString strAside = SetAsidePathOf(file.strPlace);
        if (file.bEarlier) {
            if (there(strAside) && !RenameOnDisk(strAside, file.strPlace, false))
                lstNotBack << file.strPlace;
        } else if (!there(file.strStaged) && there(file.strPlace)) {
            // Its staged file went into the place, which was new.
            if (!QFile::remove(file.strPlace))
                lstNotBack << file.strPlace;
        }
    }
    // A placement left to be undone keeps its last staged file, so that it is
    // read as one to undo again.
    for (int i = 0; i < lstFiles.size(); ++i)
        if (lstNotBack.isEmpty() || i + 1 < lstFiles.size())
            QFile::remove(lstFiles.at(i).strStaged);
    if (!lstNotBack.isEmpty()) {
        *pstrWhy = QStringLiteral("%1 could not be put back").arg(lstNotBack.join(QStringLiteral(", ")));
        return StepRecovery::Left;
    }
    return StepRecovery::Undone;
}

} // namespace tessel::intake
