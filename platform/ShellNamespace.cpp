/*
 * Builds the folder tree from directory listings and the mount table. children() lists one level,
 * and parse() gives the chain of parsing names that leads through those levels to a path. Both
 * take their volumes from volumes(), which reads the source afresh and passes the rows through
 * ShowVolumes. A watch on the mount table calls checkVolumes(), which compares the new list with
 * the last one and signals a difference. CurrentShellNamespace() hands out the installed namespace
 * or a local one.
 */
#include "ShellNamespace.h"

#include "FileNameOrder.h"
#include "SpecialFolders.h"
#include "UsbProbe.h"

#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

const char* const kShellComputerToken = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
const char* const kShellNetworkToken = "::{208D2C60-3AEA-1069-A2D7-08002B30309D}";
const char* const kShellLibraryToken = "::{6AF09EC9-B429-11D4-A1FB-0090960218CB}";

namespace {

// Walks the sub-folders of a folder: entry types come from the listing; only
// links and entries of unknown type are asked about. The visitor answers
// false to stop.
template <typename Visit>
void ForEachSubfolder(const QString& strFolder, Visit visit)
{
    const QByteArray folder = QFile::encodeName(strFolder);
    DIR* pDir = ::opendir(folder.constData());
    if (!pDir)
        return;
    while (dirent* pEntry = ::readdir(pDir)) {
        const char* name = pEntry->d_name;
        // Skips only "." and ".."; other names with a leading dot are hidden folders and go to the
        // visitor.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool boFolder = pEntry->d_type == DT_DIR;
        if (pEntry->d_type == DT_LNK || pEntry->d_type == DT_UNKNOWN) {
            struct stat st;
            // Flag 0 follows links, so a link to a folder counts as one, while a dangling link
            // fails and is passed over. The name is resolved against the open folder, so no full
            // path is needed.
            boFolder = ::fstatat(::dirfd(pDir), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (boFolder && !visit(QFile::decodeName(name)))
            break;
    }
    ::closedir(pDir);
}

QString JoinPath(const QString& strFolder, const QString& strName)
{
    // The root already ends in a slash; adding another would give "//home".
    return strFolder.endsWith(QLatin1Char('/')) ? strFolder + strName : strFolder + QLatin1Char('/') + strName;
}

bool IsBelow(const QString& strPath, const QString& strFolder)
{
    // The root needs its own case because adding a slash to it would give "//". For other folders
    // the added slash keeps "/media2" from counting as below "/media".
    if (strFolder == QLatin1String("/"))
        return strPath.startsWith(QLatin1Char('/'));
    return strPath == strFolder || strPath.startsWith(strFolder + QLatin1Char('/'));
}

bool IsSystemMount(const QString& strMount)
{
    // Must come before the "/run" test, which would also catch the cards mounted here:
    // "/run/media/kiosk/CARD" is kept, "/run/media" itself is not.
    if (IsBelow(strMount, QStringLiteral("/run/media")))
        return strMount == QLatin1String("/run/media");
    static const char* const kSystem[] = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"};
    for (const char* folder : kSystem)
        if (IsBelow(strMount, QLatin1String(folder)))
            return true;
    return false;
}

bool IsNetworkFileSystem(const QString& strType)
{
    static const char* const kNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs"};
    for (const char* type : kNetwork)
        if (strType == QLatin1String(type))
            return true;
    return false;
}

bool BelowMediaFolder(const QString& strMount)
{
    return strMount.startsWith(QLatin1String("/media/")) || strMount.startsWith(QLatin1String("/run/media/"));
}

IShellNamespace* g_pInstalled = nullptr;

} // namespace

QList<ShellNode> ListSubfolders(const QString& strFolder)
{
    QList<ShellNode> nodes;
    ForEachSubfolder(strFolder, [&](const QString& name) {
        ShellNode node;
        node.displayName = name;
        node.parsingName = JoinPath(strFolder, name);
        node.hidden = name.startsWith(QLatin1Char('.'));
        nodes.append(node);
        return true;
    });
    std::stable_sort(nodes.begin(), nodes.end(), [](const ShellNode& a, const ShellNode& b) {
        return FileNameLess(a.displayName, b.displayName);
    });
    // Opens each child folder once more, so a folder with 300 sub-folders costs 301 listings.
    for (ShellNode& node : nodes)
        node.hasSubfolders = HasSubfolder(node.parsingName);
    return nodes;
}

bool HasSubfolder(const QString& strFolder)
{
    bool boFound = false;
    ForEachSubfolder(strFolder, [&](const QString&) {
        boFound = true;
        // One hit is enough, so the walk ends here instead of reading the whole folder.
        return false;
    });
    return boFound;
}

QList<ShellVolume> ShowVolumes(const QList<MountedVolume>& table, const std::function<bool(const QString&)>& isUsb)
{
    // Each device once, at its shortest mount point.
    QList<MountedVolume> kept;
    for (const MountedVolume& volume : table) {
        const QString mount = QDir::cleanPath(volume.mountPoint);
        if (!volume.ready || mount.isEmpty() || !mount.startsWith(QLatin1Char('/')))
            continue;
        // Drops pseudo file systems such as "tmpfs" and "proc", whose device is no "/dev/" path.
        // Network shares have none either, so they are let in by type.
        if (!volume.device.startsWith(QLatin1String("/dev/")) && !IsNetworkFileSystem(volume.fileSystem))
            continue;
        if (mount != QLatin1String("/") && IsSystemMount(mount))
            continue;
        bool boSeen = false;
        for (MountedVolume& other : kept) {
            if (other.device == volume.device) {
                boSeen = true;
                // A shorter mount point replaces the whole row, label included, but keeps its
                // place; on equal length the first stays. Rows filtered out above never compete,
                // so a device at "/boot" and "/mnt/boot" is shown at the longer one.
                if (mount.size() < other.mountPoint.size()) {
                    other = volume;
                    other.mountPoint = mount;
                }
                break;
            }
        }
        if (!boSeen) {
            kept.append(volume);
            kept.last().mountPoint = mount;
        }
    }

    QList<ShellVolume> shown;
    for (const MountedVolume& volume : kept) {
        ShellVolume v;
        v.mountPoint = volume.mountPoint;
        if (v.mountPoint == QLatin1String("/")) {
            v.displayName = QStringLiteral("File System");
        } else {
            v.displayName = volume.label.trimmed();
            // Without a label the last part of the mount point serves: "/media/kiosk/CARD" gives
            // "CARD".
            if (v.displayName.isEmpty())
                v.displayName = v.mountPoint.mid(v.mountPoint.lastIndexOf(QLatin1Char('/')) + 1);
            // The mount point is tested first, so the USB test runs only for volumes mounted
            // elsewhere. isUsb may be empty.
            v.removable = BelowMediaFolder(v.mountPoint) || (isUsb && isUsb(v.mountPoint));
        }
        shown.append(v);
    }
    // Two equal names are told apart by their mount points.
    QHash<QString, int> uses;
    // Names are counted before any is changed, so both of two "CARD" volumes get their mount point
    // added. A volume labelled "File System" gets it too, while the root keeps its plain name.
    for (const ShellVolume& v : shown)
        ++uses[v.displayName];
    for (ShellVolume& v : shown)
        if (uses.value(v.displayName) > 1 && v.mountPoint != QLatin1String("/"))
            v.displayName += QStringLiteral(" (") + v.mountPoint + QLatin1Char(')');
    auto rank = [](const ShellVolume& v) { return v.mountPoint == QLatin1String("/") ? 0 : (v.removable ? 1 : 2); };
    std::stable_sort(shown.begin(), shown.end(), [&](const ShellVolume& a, const ShellVolume& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return FileNameLess(a.displayName, b.displayName);
    });
    return shown;
}

// ---- The local namespace --------------------------------------------------------

LocalShellNamespace::LocalShellNamespace(VolumeSource source, UsbTest usb, QObject* parent)
    : IShellNamespace(parent), m_source(std::move(source)), m_usb(std::move(usb))
{
    // Both functions must be set before volumes() is called below. That first list is the
    // baseline, so volumes mounted at startup are not signalled as a change.
    if (!m_source)
        m_source = &LocalShellNamespace::SystemVolumes;
    if (!m_usb)
        m_usb = [](const QString& path) { return IsPathOnUsbStorage(path); };
    m_lastVolumes = volumes();
    startWatch();
}

LocalShellNamespace::~LocalShellNamespace()
{
    // The notifier goes before its descriptor is closed. Left to the parent's clean-up it would be
    // deleted later and watch a closed descriptor, or one reused for another file.
    delete m_pNotifier;
    if (m_iMountInfoFd >= 0)
        ::close(m_iMountInfoFd);
}

void LocalShellNamespace::startWatch()
{
    // The kernel marks the mount table with an exceptional condition on every
    // change; where it cannot be watched, the list is compared every 2 s.
    m_iMountInfoFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_iMountInfoFd >= 0) {
        m_pNotifier = new QSocketNotifier(m_iMountInfoFd, QSocketNotifier::Exception, this);
        connect(m_pNotifier, &QSocketNotifier::activated, this, &LocalShellNamespace::checkVolumes);
        return;
    }
    // Reached only when the mount table could not be opened. The timer is a child of this object
    // and goes with it.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(2000);
    connect(m_pTimer, &QTimer::timeout, this, &LocalShellNamespace::checkVolumes);
    m_pTimer->start();
}

void LocalShellNamespace::checkVolumes()
{
    const QList<ShellVolume> now = volumes();
    bool boSame = now.size() == m_lastVolumes.size();
    // Compares position by position, so a changed order counts as a change. The size test comes
    // first and keeps the index within both lists.
    for (int i = 0; boSame && i < now.size(); ++i)
        boSame = now[i].mountPoint == m_lastVolumes[i].mountPoint && now[i].displayName == m_lastVolumes[i].displayName;
    // Stored before the signal, so a slot that leads back here compares with the new list and does
    // not signal the same change again.
    m_lastVolumes = now;
    if (!boSame)
        emit volumesChanged();
}

QList<MountedVolume> LocalShellNamespace::SystemVolumes()
{
    QList<MountedVolume> table;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        MountedVolume volume;
        volume.mountPoint = info.rootPath();
        volume.device = QString::fromLocal8Bit(info.device());
        volume.fileSystem = QString::fromLatin1(info.fileSystemType());
        volume.label = info.name();
        volume.ready = info.isValid() && info.isReady();
        table.append(volume);
    }
    return table;
}

QString LocalShellNamespace::rootDisplayName() { return QStringLiteral("Desktop"); }

QString LocalShellNamespace::rootPath() { return DesktopFolder(); }

QList<ShellVolume> LocalShellNamespace::volumes() { return ShowVolumes(m_source(), m_usb); }

QList<ShellNode> LocalShellNamespace::children(const QString& strParsingName)
{
    QList<ShellNode> nodes;
    if (strParsingName.isEmpty()) {
        // "Computer" is always marked as having sub-folders and "Network" as having none; only
        // "Home" is looked into.
        nodes.append({QStringLiteral("Computer"), QLatin1String(kShellComputerToken), true});
        nodes.append({QStringLiteral("Home"), QDir::homePath(), HasSubfolder(QDir::homePath())});
        nodes.append({QStringLiteral("Network"), QLatin1String(kShellNetworkToken), false});
        nodes.append(ListSubfolders(rootPath()));
        return nodes;
    }
    if (strParsingName == QLatin1String(kShellComputerToken)) {
        for (const ShellVolume& volume : volumes())
            nodes.append({volume.displayName, volume.mountPoint, HasSubfolder(volume.mountPoint)});
        return nodes;
    }
    // Comes after the Computer test, so what remains here are virtual folders without content.
    // Without it a token would be opened as a relative folder name.
    if (strParsingName.startsWith(QLatin1String("::")))
        return nodes;
    return ListSubfolders(strParsingName);
}

QStringList LocalShellNamespace::parse(const QString& strPath)
{
    if (strPath.isEmpty() || QDir::isRelativePath(strPath))
        return {};
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(strPath));
    if (!QFileInfo::exists(path))
        return {};
    QString volumeMount;
    // The longest mount point that contains the path wins, since "/" contains every absolute path.
    for (const ShellVolume& volume : volumes())
        if (IsBelow(path, volume.mountPoint) && volume.mountPoint.size() > volumeMount.size())
            volumeMount = volume.mountPoint;
    if (volumeMount.isEmpty())
        return {};
    QStringList chain{QLatin1String(kShellComputerToken), volumeMount};
    // Cuts off the mount point and the slash after it. For "/media/kiosk/CARD/a/b" the mount point
    // has 17 characters, so the rest from 18 is "a/b", and the chain gains ".../a" and then
    // ".../a/b". The root is itself the slash, so only 1 is cut. A path equal to the mount point
    // leaves nothing to add.
    const QString rest = path.mid(volumeMount == QLatin1String("/") ? 1 : volumeMount.size() + 1);
    QString current = volumeMount;
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current = JoinPath(current, part);
        chain.append(current);
    }
    return chain;
}

bool LocalShellNamespace::canCopy(const QString& strParsingName)
{
    if (strParsingName.startsWith(QLatin1String("::")) || strParsingName.isEmpty())
        return false;
    const QFileInfo info(strParsingName);
    // Listing a folder needs the read right and reaching its entries needs the execute right, so
    // both are asked for.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

IShellNamespace* CurrentShellNamespace()
{
    if (g_pInstalled)
        return g_pInstalled;
    // Made once and never deleted. Installing another namespace does not move existing signal
    // connections; they stay with the object they were made on.
    static LocalShellNamespace* s_pLocal = new LocalShellNamespace();
    return s_pLocal;
}

void InstallShellNamespace(IShellNamespace* pNamespace) { g_pInstalled = pNamespace; }

} // namespace tessel
