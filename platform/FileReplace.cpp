#include "FileReplace.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

namespace {

// The whole of a file of iSize bytes, and nothing after them.
bool ReadExactly(int fd, char* p, qint64 iSize)
{
    qint64 done = 0;
    while (done < iSize) {
        const ssize_t n = ::pread(fd, p + done, size_t(iSize - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    char c;
    ssize_t n;
    do {
        n = ::pread(fd, &c, 1, off_t(iSize));
    } while (n < 0 && errno == EINTR);
    return n == 0;
}

// The position of the one byte in which two texts of one length differ; -1
// when they differ in none or in more than one.
qsizetype OnlyDifference(const QByteArray& a, const QByteArray& b)
{
    const char* pa = a.constData();
    const char* pb = b.constData();
    const qsizetype n = a.size();
    qsizetype i = 0;
    while (i < n && pa[i] == pb[i])
        ++i;
    if (i == n)
        return -1;
    const qsizetype rest = n - i - 1;
    return rest == 0 || std::memcmp(pa + i + 1, pb + i + 1, size_t(rest)) == 0 ? i : -1;
}

enum class InPlace { NotDone, Unchanged, Written };

// The text compared with what the file holds, read through the descriptor
// that would write it, so that a file replaced meanwhile is never written at
// a position taken from another text.
InPlace TryInPlace(const QString& strFile, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(strFile);
    int fd;
    do {
        fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return InPlace::NotDone;
    InPlace result = InPlace::NotDone;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == off_t(bytes.size())) {
        QByteArray old(bytes.size(), Qt::Uninitialized);
        if (ReadExactly(fd, old.data(), old.size())) {
            if (old == bytes) {
                result = InPlace::Unchanged;
            } else if (st.st_nlink == 1) {
                // A second name would see the change too, where a
                // replacement leaves it the old text.
                const qsizetype i = OnlyDifference(old, bytes);
                ssize_t n = -1;
                if (i >= 0) {
                    do {
                        n = ::pwrite(fd, bytes.constData() + i, 1, off_t(i));
                    } while (n < 0 && errno == EINTR);
                }
                // Not synced: a one-byte write is whole on disk or not
                // there at all, so a crash can lose the change but never
                // leaves a third text (a replacement is synced before its
                // rename, which could otherwise leave an empty file).
                if (n == 1)
                    result = InPlace::Written;
            }
        }
    }
    ::close(fd);
    return result;
}

} // namespace

FileTextWrite WriteFileText(const QString& strFile, const QByteArray& bytes)
{
    if (strFile.isEmpty())
        return FileTextWrite::Failed;
    switch (TryInPlace(strFile, bytes)) {
    case InPlace::Unchanged: return FileTextWrite::Unchanged;
    case InPlace::Written: return FileTextWrite::InPlace;
    case InPlace::NotDone: break;
    }
    QSaveFile f(strFile);
    if (!f.open(QIODevice::WriteOnly))
        return FileTextWrite::Failed;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting(); // the new file goes with f
        return FileTextWrite::Failed;
    }
    return CommitWhole(f) ? FileTextWrite::Replaced : FileTextWrite::Failed;
}

bool CommitWhole(QSaveFile& file)
{
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace tessel
