#ifndef TESSEL_SHELL_NAMESPACE_H
#define TESSEL_SHELL_NAMESPACE_H

// The folder tree of the station's file dialogs, in this platform's terms.
//
// The tree starts at "Desktop" (the desktop folder). Below it: "Computer"
// (the mounted volumes), "Home" (the home folder), "Network" (empty), then
// the desktop folder's own sub-folders. Every node has a display name and a
// parsing name: an absolute folder path, or one of the tokens below for the
// virtual folders. A folder lists its sub-folders only (hidden ones too,
// marked as such, symbolic links to folders as folders), in the station's
// one order of names (FileNameOrder.h); a folder that cannot be read lists
// nothing.
//
// Volumes are whatever is mounted: "/" as "File System" first, then the
// removable volumes (USB storage, or mounted below "/media" or "/run/media")
// by name, then the others by name; pseudo file systems and the system's own
// mount points are left out, and a device mounted twice is listed once, at
// its shortest mount point. The station mounts nothing itself: a station
// without a desktop environment needs an automounter for inserted cards.
//
// The tree and the dialogs reach the namespace through CurrentShellNamespace();
// tests install a fake (tests/common/FakeShellNamespace.h). GUI thread only.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace tessel {

extern const char* const kShellComputerToken; // "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"
extern const char* const kShellNetworkToken;  // "::{208D2C60-3AEA-1069-A2D7-08002B30309D}"
extern const char* const kShellLibraryToken;  // "::{6AF09EC9-B429-11D4-A1FB-0090960218CB}"

struct ShellNode
{
    QString displayName;
    QString parsingName;
    bool hasSubfolders = false;
    // A hidden folder (its name starts with "."): the tree shows it only
    // while the operator asks for hidden files.
    bool hidden = false;
};

// One row of the mount table, as the volume source gives it.
struct MountedVolume
{
    QString mountPoint;
    QString device;     // "/dev/sdb1", "server:/share", "tmpfs"
    QString fileSystem; // "vfat", "ext4", "nfs4", "proc"
    QString label;      // the volume's own name; may be empty
    bool ready = true;
};

// A volume as the dialogs show it.
struct ShellVolume
{
    QString displayName;
    QString mountPoint;
    bool removable = false;
};

class IShellNamespace : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString rootDisplayName() = 0;
    // The desktop's file-system path.
    virtual QString rootPath() = 0;
    // The children of a parsing name; the empty name is the root.
    virtual QList<ShellNode> children(const QString& strParsingName) = 0;
    // The chain of parsing names from the first level below the root down to
    // the path: the Computer token, the volume, then each folder (and a file
    // last when the path names one). Empty for a missing, relative or empty
    // path.
    virtual QStringList parse(const QString& strPath) = 0;
    // Whether the folder may be copied from: false for the virtual folders.
    virtual bool canCopy(const QString& strParsingName) = 0;
    // The mounted volumes in their shown order.
    virtual QList<ShellVolume> volumes() = 0;

signals:
    // What is mounted has changed.
    void volumesChanged();
};

// Sorts and lists folders (shared by the implementation and the fake).
QList<ShellNode> ListSubfolders(const QString& strFolder);
// Whether a folder holds at least one sub-folder; stops at the first.
bool HasSubfolder(const QString& strFolder);
// The volume list of a mount table: filtered, deduplicated, named, ordered.
QList<ShellVolume> ShowVolumes(const QList<MountedVolume>& table,
                               const std::function<bool(const QString&)>& isUsb);

// This platform's namespace: the file system and the mount table.
class LocalShellNamespace : public IShellNamespace
{
    Q_OBJECT

public:
    using VolumeSource = std::function<QList<MountedVolume>()>;
    using UsbTest = std::function<bool(const QString& mountPoint)>;

    // Defaults: the mounted volumes of QStorageInfo; UsbProbe.
    explicit LocalShellNamespace(VolumeSource source = VolumeSource(), UsbTest usb = UsbTest(),
                                 QObject* parent = nullptr);
    ~LocalShellNamespace() override;

    QString rootDisplayName() override;
    QString rootPath() override;
    QList<ShellNode> children(const QString& strParsingName) override;
    QStringList parse(const QString& strPath) override;
    bool canCopy(const QString& strParsingName) override;
    QList<ShellVolume> volumes() override;

    // Compares the volume list with the last one and signals a change.
    void checkVolumes();

    static QList<MountedVolume> SystemVolumes();

private:
    void startWatch();

    VolumeSource m_source;
    UsbTest m_usb;
    QList<ShellVolume> m_lastVolumes;
    int m_iMountInfoFd = -1;
    QSocketNotifier* m_pNotifier = nullptr;
    QTimer* m_pTimer = nullptr;
};

// The namespace the tree and the dialogs use: the installed one, else a
// LocalShellNamespace made on first use.
IShellNamespace* CurrentShellNamespace();
// Installs a namespace (not owned; null goes back to the local one).
void InstallShellNamespace(IShellNamespace* pNamespace);

} // namespace tessel

#endif
