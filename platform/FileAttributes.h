#ifndef TESSEL_FILE_ATTRIBUTES_H
#define TESSEL_FILE_ATTRIBUTES_H

// File attributes and folder listings in the terms the station's callers
// use (folder, system, archive, hidden), taken from lstat:
//  - folder: a directory (symbolic links are never taken as folders);
//  - hidden: the name begins with ".";
//  - archive: a regular file (this platform keeps no archive bit, so every
//    regular file counts);
//  - system: a FIFO, socket, device or dangling symbolic link, which is what
//    Qt's QDir::System means on this platform.
// A path whose lstat fails (vanished, no search permission) is not valid;
// its attribute bits read as all set, so callers skip it like a system
// folder. A folder that cannot be listed yields no entries.

#include <QDateTime>
#include <QList>
#include <QString>

namespace tessel {

struct FileAttr
{
    bool valid = false;
    bool isDir = false;
    bool isSystem = false;
    bool isArchive = false;
    bool isHidden = false;
    bool isReadOnly = false;
    bool isSymLink = false;
    quint64 size = 0;
    QDateTime lastWriteUtc; // invalid when the path is not valid
};

struct DirEntry
{
    QString name;
    FileAttr attr;
};

enum : quint32 {
    kFileAttrReadOnly = 0x1,
    kFileAttrHidden = 0x2,
    kFileAttrSystem = 0x4,
    kFileAttrDirectory = 0x10,
    kFileAttrArchive = 0x20
};

FileAttr fileAttributes(const QString& strPath);
// The attribute bits above; an invalid entry gives 0xFFFFFFFF.
quint32 windowsAttributeBits(const FileAttr& attr);
// The entries of a folder in the order the file system gives them,
// without "." and "..".
QList<DirEntry> listEntries(const QString& strFolder);

// For tests: attributes this platform cannot produce (such as a regular file
// without the archive bit) for chosen paths. While an object lives,
// fileAttributes and listEntries report the given attributes for those paths
// (compared after QDir::cleanPath) and the real ones for every other path.
class ScopedFakeFileAttributes
{
public:
    ScopedFakeFileAttributes();
    ~ScopedFakeFileAttributes();
    ScopedFakeFileAttributes(const ScopedFakeFileAttributes&) = delete;
    ScopedFakeFileAttributes& operator=(const ScopedFakeFileAttributes&) = delete;
    void set(const QString& strPath, const FileAttr& attr);
};

} // namespace tessel

#endif
