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

bool PlaceStagedFiles(const QList<StagedPlacement>& lstFiles, QString* pstrFailed)
{
    std::shared_ptr<const PlacementRename> hook;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        hook = Hook();
    }
    auto rename = [&hook](const QString& strFrom, const QString& strTo, bool bNoReplace) {
        return hook ? (*hook)(strFrom, strTo, bNoReplace) : RenameOnDisk(strFrom, strTo, bNoReplace);
    };
    struct Done
    {
        bool bSetAside = false; // its earlier file waits beside it
        bool bPlaced = false;
    };
    QList<Done> lstDone;
    lstDone.reserve(lstFiles.size());
    // Every place as it was: the new files out, the earlier ones back; the
    // staged files go.
    auto putBack = [&](const QString& strPlace) {
        for (int i = int(lstDone.size()) - 1; i >= 0; --i) {
            const StagedPlacement& file = lstFiles.at(i);
            if (lstDone.at(i).bSetAside)
                RenameOnDisk(SetAsidePathOf(file.strPlace), file.strPlace, false);
            else if (lstDone.at(i).bPlaced)
                QFile::remove(file.strPlace);
        }
        for (const StagedPlacement& file : lstFiles)
            QFile::remove(file.strStaged);
        if (pstrFailed)
            *pstrFailed = strPlace;
        return false;
    };
    for (const StagedPlacement& file : lstFiles) {
        lstDone.append(Done());
        Done& done = lstDone.last();
        const QFileInfo place(file.strPlace);
        if (!file.bNoReplace && (place.exists() || place.isSymLink())) {
            // What a crash left beside the place goes first.
            QFile::remove(SetAsidePathOf(file.strPlace));
            if (!rename(file.strPlace, SetAsidePathOf(file.strPlace), true))
                return putBack(file.strPlace);
            done.bSetAside = true;
        }
        if (!rename(file.strStaged, file.strPlace, file.bNoReplace))
            return putBack(file.strPlace);
        done.bPlaced = true;
    }
    for (int i = 0; i < lstFiles.size(); ++i)
        if (lstDone.at(i).bSetAside)
            QFile::remove(SetAsidePathOf(lstFiles.at(i).strPlace));
    return true;
}

} // namespace tessel::intake
