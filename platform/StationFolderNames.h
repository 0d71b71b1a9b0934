#ifndef TESSEL_STATION_FOLDER_NAMES_H
#define TESSEL_STATION_FOLDER_NAMES_H

// The names the station itself gives entries of its incoming, print-job and
// processing folders and of the backups below the processing folder: "xml"
// (where order files arrive and their copies lie), "Restore", "clientdata",
// "BackupJobPrinted", "BackupJobClose", "PrintedInfo", "png",
// "DiskSpace.xml", "ClientRecord.sqlite" and "Queue" followed by digits (the
// printers' queue folders). Compared ignoring case, as a kiosk's file system
// or a mounted share may. Header only: the kiosk FTP server library, which
// keeps these entries of the incoming folder from its clients, links
// nothing of the station.

#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace tessel {

// The fixed names, for messages and tests.
inline const QStringList& StationFolderNames()
{
    static const QStringList lst = {QStringLiteral("xml"),
                                    QStringLiteral("Restore"),
                                    QStringLiteral("clientdata"),
                                    QStringLiteral("BackupJobPrinted"),
                                    QStringLiteral("BackupJobClose"),
                                    QStringLiteral("PrintedInfo"),
                                    QStringLiteral("png"),
                                    QStringLiteral("DiskSpace.xml"),
                                    QStringLiteral("ClientRecord.sqlite")};
    return lst;
}

inline bool IsStationFolderName(const QString& strName)
{
    if (StationFolderNames().contains(strName, Qt::CaseInsensitive))
        return true;
    // The queue folders "Queue1" to "Queue4" and any later number.
    const QLatin1String queue("Queue");
    if (strName.size() <= queue.size() || !strName.startsWith(queue, Qt::CaseInsensitive))
        return false;
    for (int i = queue.size(); i < strName.size(); ++i)
        if (strName.at(i) < QLatin1Char('0') || strName.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace tessel

#endif
