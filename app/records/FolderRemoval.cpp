#include "FolderRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void RemoveFolderTree(const QString& strFolder, const QString& strFile)
{
    if (!strFolder.isEmpty()) {
        QDir dir(strFolder);
        const QStringList names =
            dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QString& name : names)
            QFile::remove(strFolder + QLatin1Char('/') + name);
        if (dir.exists())
            QDir().rmdir(strFolder);
    }
    if (!strFile.isEmpty() && QFileInfo(strFile).isFile())
        QFile::remove(strFile);
}
