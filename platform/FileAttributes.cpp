/*
 * Turns lstat results into FileAttr values, for one path in fileAttributes() or for a folder's
 * entries in listEntries(). Both ask FakeOf() first, so a path in the test table never shows its
 * real attributes, and both hand a successful lstat to FromStat(), the one place where mode bits
 * become flags. The test table is a process-wide pointer guarded by g_fakeMutex and null while no
 * ScopedFakeFileAttributes is alive.
 */
#include "FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace {

FileAttr FromStat(const QString& strName, const QByteArray& path, const struct stat& st)
{
    FileAttr a;
    a.valid = true;
    a.isSymLink = S_ISLNK(st.st_mode);
    a.isDir = S_ISDIR(st.st_mode);
    a.isArchive = S_ISREG(st.st_mode);
    a.isHidden = strName.startsWith(QLatin1Char('.'));
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        a.isSystem = true;
    } else if (a.isSymLink) {
        // st describes the link itself; stat follows it, so a failure here means that the target
        // cannot be reached.
        struct stat target;
        a.isSystem = ::stat(path.constData(), &target) != 0;
    }
    // access follows links, so a link reports whether its target is writable, and a dangling one
    // reads as read-only.
    a.isReadOnly = ::access(path.constData(), W_OK) != 0;
    a.size = a.isArchive ? quint64(st.st_size) : 0;
    // Whole milliseconds, the rest cut off: 5 s and 250900000 ns give 5250.
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    a.lastWriteUtc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return a;
}

QMutex g_fakeMutex;
QHash<QString, FileAttr>* g_pFakes = nullptr; // while a ScopedFakeFileAttributes lives

std::optional<FileAttr> FakeOf(const QString& strPath)
{
    QMutexLocker lock(&g_fakeMutex);
    if (!g_pFakes)
        return std::nullopt;
    const auto it = g_pFakes->constFind(QDir::cleanPath(strPath));
    if (it == g_pFakes->constEnd())
        return std::nullopt;
    // Copied while the lock is held, so the caller's value outlives a change to the table.
    return *it;
}

// Trailing slashes go first, so "/a/.b/" gives ".b" and still counts as hidden. "/" gives an empty
// name, and a name without a slash comes back whole.
QString BaseName(const QString& strPath)
{
    QString s = strPath;
    while (s.size() > 1 && s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s.mid(s.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

FileAttr fileAttributes(const QString& strPath)
{
    if (strPath.isEmpty())
        return FileAttr();
    if (const std::optional<FileAttr> fake = FakeOf(strPath))
        return *fake;
    const QByteArray path = QFile::encodeName(strPath);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return FileAttr();
    return FromStat(BaseName(strPath), path, st);
}

quint32 windowsAttributeBits(const FileAttr& attr)
{
    if (!attr.valid)
        return 0xFFFFFFFFu;
    // A hidden, read-only regular file gives 0x1 | 0x2 | 0x20 = 0x23.
    quint32 bits = 0;
    if (attr.isReadOnly)
        bits |= kFileAttrReadOnly;
    if (attr.isHidden)
        bits |= kFileAttrHidden;
    if (attr.isSystem)
        bits |= kFileAttrSystem;
    if (attr.isDir)
        bits |= kFileAttrDirectory;
    if (attr.isArchive)
        bits |= kFileAttrArchive;
    return bits;
}

QList<DirEntry> listEntries(const QString& strFolder)
{
    QList<DirEntry> entries;
    if (strFolder.isEmpty())
        return entries;
    QString folder = strFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    DIR* pDir = ::opendir(QFile::encodeName(folder).constData());
    if (!pDir)
        return entries;
    while (struct dirent* pEntry = ::readdir(pDir)) {
        const QString name = QFile::decodeName(pEntry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QByteArray path = QFile::encodeName(folder + name);
        struct stat st;
        DirEntry e;
        e.name = name;
        // The table only replaces the attributes of names that readdir gave; a path that is not on
        // disk is answered by fileAttributes() but does not appear here.
        if (const std::optional<FileAttr> fake = FakeOf(folder + name))
            e.attr = *fake;
        else if (::lstat(path.constData(), &st) == 0)
            e.attr = FromStat(name, path, st);
        // Appended even when lstat failed: the entry then keeps its name with attr.valid false.
        entries.append(e);
    }
    ::closedir(pDir);
    return entries;
}

ScopedFakeFileAttributes::ScopedFakeFileAttributes()
{
    QMutexLocker lock(&g_fakeMutex);
    delete g_pFakes;
    g_pFakes = new QHash<QString, FileAttr>();
}

ScopedFakeFileAttributes::~ScopedFakeFileAttributes()
{
    QMutexLocker lock(&g_fakeMutex);
    delete g_pFakes;
    g_pFakes = nullptr;
}

void ScopedFakeFileAttributes::set(const QString& strPath, const FileAttr& attr)
{
    QMutexLocker lock(&g_fakeMutex);
    if (g_pFakes)
        g_pFakes->insert(QDir::cleanPath(strPath), attr);
}

} // namespace tessel
