#ifndef CFREE_DISK_SPACE_H
#define CFREE_DISK_SPACE_H

// Disk-space bookkeeping of the backup folders of kiosk orders. Before an
// order is moved into a backup folder its size is added to a running total
// ("DiskSpace.xml" of the processing folder, "Info"/"DiskSpaceSum"); when the
// total would pass the quota, the oldest orders recorded in that backup
// folder's ring of 5000 entries ("DiskSpace.xml" of the backup folder) are
// deleted first, and the move is refused when not enough can be freed. A
// quota of 0 switches the bookkeeping off. The books themselves are kept by
// BackupBooks; the backup folders' queue (CMoveFileThread) runs them.

#include <QObject>
#include <QString>

#include <cstdint>

class CFreeDiskSpace : public QObject
{
    Q_OBJECT

public:
    explicit CFreeDiskSpace(QObject* parent = nullptr);
    ~CFreeDiskSpace() override;

    // True when the order may be moved (also while the bookkeeping is off),
    // false when the quota cannot be kept (nothing is written then).
    bool UpdateDiskSpace(QString strXmlFile, QString strMoveToFolder, QString strProcessFolder);
    // The size of the order file plus every plain file directly in strFolder
    // that is neither hidden nor a system file.
    int64_t GetFolderSize(QString strXmlFile, QString strFolder);

    int64_t* m_pMaxDiskSpace; // the quota in bytes; owned by the main window
};

#endif
