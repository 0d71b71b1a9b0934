/*
 * Turns a path into a real folder and reports how that went. What the path holds, seen without
 * following a link, picks the route: keep a folder, rename anything else aside and make the
 * folder, or make a missing one with its parents. No route deletes anything.
 */
#include "IncomingFolder.h"

#include "KioskPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace tessel::intake {

FolderRepair MakeOrderFileFolder(const QString& strFolder, QString* pstrAside, QString* pstrWhy)
{
    const QByteArray path = QFile::encodeName(strFolder);
    struct stat st;
    if (::lstat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return FolderRepair::WasThere;
        // Not a folder (a file, or a link that the watch would not follow):
        // moved aside, never deleted, under a name that no other entry has.
        QString strAside;
        bool bMoved = false;
        for (int i = 1; i <= 100 && !bMoved; ++i) {
            // The first name has no number and the second ends in -2: "xml.not-a-folder", then
            // "xml.not-a-folder-2". Another try follows only when a name is taken; a different
            // errno ends the loop and is the one reported.
            strAside = strFolder + (i == 1 ? QStringLiteral(".not-a-folder") : QStringLiteral(".not-a-folder-%1").arg(i));
            bMoved = RenameNoReplace(strFolder, strAside);
            if (!bMoved && errno != EEXIST)
                break;
        }
        if (!bMoved) {
            if (pstrWhy)
                *pstrWhy = QStringLiteral("something that is not a folder has its name and cannot be moved aside (%1)")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return FolderRepair::Failed;
        }
        if (pstrAside)
            *pstrAside = strAside;
        // EEXIST passes, because another process may have made the name since the rename; the
        // folder test below decides.
        if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) {
            if (pstrWhy)
                *pstrWhy = QString::fromLocal8Bit(std::strerror(errno));
            return FolderRepair::Failed;
        }
        return QFileInfo(strFolder).isDir() ? FolderRepair::MovedAside : FolderRepair::Failed;
    }
    // Kept at once, since the Qt calls below may change errno.
    const int iLookErrno = errno;
    if (iLookErrno != ENOENT || !QDir().mkpath(strFolder)) {
        // mkdir tells why; a missing parent was made by mkpath already.
        const int iErrno = iLookErrno != ENOENT ? iLookErrno
                                                : (::mkdir(path.constData(), 0777) == 0 ? 0 : errno);
        if (iErrno == 0 && QFileInfo(strFolder).isDir())
            return FolderRepair::Made;
        if (pstrWhy)
            *pstrWhy = QString::fromLocal8Bit(std::strerror(iErrno ? iErrno : EIO));
        return FolderRepair::Failed;
    }
    return FolderRepair::Made;
}

} // namespace tessel::intake
