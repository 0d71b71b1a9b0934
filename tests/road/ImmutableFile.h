#ifndef TESSEL_TEST_IMMUTABLE_FILE_H
#define TESSEL_TEST_IMMUTABLE_FILE_H

// A file that nothing may change, replace or remove, while it can still be
// read: the file system's immutable attribute (root needs the capability to
// set it, and it holds for root too). The road tests make restore files
// unwritable with it; a write then really fails, as on a locked or damaged
// file.

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tessel::test {

// Sets or clears the attribute; false with the reason when the file system
// or the process's rights do not allow it.
inline bool SetFileImmutable(const QString& strPath, bool bImmutable, QString* pstrWhy = nullptr)
{
    const int fd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int iError = 0;
    if (fd < 0) {
        iError = errno;
    } else {
        int iFlags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &iFlags) != 0) {
            iError = errno;
        } else {
            iFlags = bImmutable ? (iFlags | FS_IMMUTABLE_FL) : (iFlags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &iFlags) != 0)
                iError = errno;
        }
        ::close(fd);
    }
    if (iError != 0 && pstrWhy)
        *pstrWhy = QStringLiteral("%1: %2").arg(strPath, QString::fromLocal8Bit(std::strerror(iError)));
    return iError == 0;
}

} // namespace tessel::test

#endif
