/*
 * Works out the special folders from the environment, the Qt standard locations and the data home,
 * keeping nothing between calls.
 */
#include "SpecialFolders.h"

#include "TesselPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessel {

std::optional<QString> CommonDocumentsFolder()
{
    const QString strFolder = QDir::cleanPath(SharedDocumentsFolder());
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        return std::nullopt;
    return strFolder;
}

QString CommonDocumentsOrDataHome() { return CommonDocumentsFolder().value_or(QDir::cleanPath(DataHome())); }

QString DesktopFolder()
{
    const QString strEnv = qEnvironmentVariable("TESSEL_DESKTOP");
    // The variable is taken as it is, even when the folder does not exist; the user's own desktop
    // folder must exist, or home is used.
    if (!strEnv.isEmpty())
        return QDir::cleanPath(strEnv);
    const QString strDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!strDesktop.isEmpty() && QFileInfo(strDesktop).isDir())
        return QDir::cleanPath(strDesktop);
    return QDir::homePath();
}

QString DefaultBrowseFolder() { return QDir::homePath(); }

QString Orrery2Folder() { return QDir::cleanPath(DataHome()) + QStringLiteral("/Kelv/Orrery2"); }

} // namespace tessel
