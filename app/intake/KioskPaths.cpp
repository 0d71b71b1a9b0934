/*
 * Checks names and numbers taken from kiosk orders and does the file work that follows from them:
 * listing, comparing, copying and renaming files. Name checks run from plain text rules to a
 * comparison of resolved paths, so a name is judged both as written and as the file system sees
 * it. Copying writes a temporary file, commits it and compares the result with its source. Order
 * copy locks share one process-wide table, guarded by a mutex, in which an owner pointer and a
 * count stand for the hold on a path.
 */
#include "KioskPaths.h"

#include "FileBusyProbe.h"
#include "StationFolderNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QHash>

#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#include <stdio.h>

namespace tessel::intake {

namespace {

// Drops trailing components until something exists, then resolves that head. If "/srv/in" is a
// link to "/data/in" and holds no "a", "/srv/in/a/b.xml" gives the tail "/a/b.xml" and the result
// "/data/in/a/b.xml". A dangling link counts as not existing, so it stays in the tail under its
// own name.
QString CanonicalAsFarAsExists(const QString& strPath)
{
    // The canonical form of the longest existing head, with the rest
    // appended as it stands (the rest holds no "." or ".." after cleaning).
    QString strClean = QDir::cleanPath(QFileInfo(strPath).absoluteFilePath());
    QString strHead = strClean;
    QString strTail;
    while (!strHead.isEmpty() && !QFileInfo::exists(strHead)) {
        const int i = strHead.lastIndexOf(QLatin1Char('/'));
        // No existing head was found below the file system root, so there is nothing to resolve.
        if (i <= 0)
            return strClean;
        strTail = strHead.mid(i) + strTail;
        strHead = strHead.left(i);
    }
    const QString strCanonical = QFileInfo(strHead).canonicalFilePath();
    if (strCanonical.isEmpty())
        return strClean;
    return strCanonical + strTail;
}

} // namespace

bool IsPlainPathComponent(const QString& strName)
{
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String(".."))
        return false;
    if (strName.size() > 255)
        return false;
    for (const QChar c : strName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // "C:" would be a drive on the kiosk's side.
    if (strName.size() >= 2 && strName.at(1) == QLatin1Char(':'))
        return false;
    return true;
}

// One list for the station and its kiosk FTP server.
const QStringList& StationFolderNames() { return tessel::StationFolderNames(); }

bool IsStationFolderName(const QString& strName) { return tessel::IsStationFolderName(strName); }

bool IsOrderName(const QString& strName)
{
    return IsPlainPathComponent(strName) && !IsStationFolderName(strName);
}

bool PathIsInside(const QString& strRoot, const QString& strPath)
{
    if (strRoot.isEmpty() || strPath.isEmpty())
        return false;
    const QString strRootCanonical = CanonicalAsFarAsExists(strRoot);
    const QString strCanonical = CanonicalAsFarAsExists(strPath);
    // The added slash keeps siblings out: "/data/in10" does not start with "/data/in/". The root
    // itself is not inside either.
    return strCanonical.startsWith(strRootCanonical + QLatin1Char('/'));
}

QString ResolveInside(const QString& strRoot, const QString& strName, QString* pstrWhy)
{
    auto refuse = [&](const QString& strWhy) {
        if (pstrWhy)
            *pstrWhy = strWhy;
        return QString();
    };
    if (!IsPlainPathComponent(strName))
        return refuse(QStringLiteral("\"%1\" is not a plain file or folder name").arg(strName));
    if (IsStationFolderName(strName))
        return refuse(QStringLiteral("\"%1\" is a name the station keeps for its own folders and files").arg(strName));
    const QString strPath = strRoot + QLatin1Char('/') + strName;
    const QFileInfo fi(strPath);
    // This has to be asked before the paths are compared: a dangling link resolves to its own name
    // and would pass the comparison below.
    if (fi.isSymLink())
        return refuse(QStringLiteral("\"%1\" is a symbolic link").arg(strName));
    const QString strRootCanonical = CanonicalAsFarAsExists(strRoot);
    const QString strCanonical = CanonicalAsFarAsExists(strPath);
    // Equality, not a prefix test, because the entry must lie directly in the root. Only the
    // root's own links are resolved away on both sides; the path returned is still the one built
    // from strRoot as given.
    if (strCanonical != strRootCanonical + QLatin1Char('/') + strName)
        return refuse(QStringLiteral("\"%1\" leads outside its folder").arg(strName));
    return strPath;
}

QStringList OrderFolderFiles(const QString& strFolder, QStringList* plstLinks)
{
    QStringList lst;
    const QDir dir(strFolder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : entries) {
        // The Files filter follows links, so a link to a file arrives here like a plain file and
        // has to be sorted out by hand.
        if (fi.isSymLink()) {
            if (plstLinks)
                plstLinks->append(fi.fileName());
            continue;
        }
        lst.append(fi.fileName());
    }
    return lst;
}

bool FolderHasUploadInProgress(const QString& strFolder)
{
    const QDir dir(strFolder);
    // Hidden entries must be asked for, since the partial uploads looked for below have names that
    // start with a dot.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        if (fi.isSymLink())
            continue;
        // A name such as ".a.jpg.part" is enough to count as an upload; visible files are probed
        // for a lock instead.
        if (fi.fileName().startsWith(QLatin1Char('.')) && fi.fileName().endsWith(QLatin1String(".part")))
            return true;
        if (!fi.isHidden() && ProbeFileBusy(fi.absoluteFilePath()) == FileBusy::Locked)
            return true;
    }
    return false;
}

bool FilesEqual(const QString& strA, const QString& strB)
{
    const QFileInfo a(strA), b(strB);
    // Differing sizes settle the matter without reading a byte.
    if (!a.isFile() || !b.isFile() || a.size() != b.size())
        return false;
    QFile fileA(strA), fileB(strB);
    if (!fileA.open(QIODevice::ReadOnly) || !fileB.open(QIODevice::ReadOnly))
        return false;
    // Byte for byte, a block at a time: a picture is read twice from the
    // page cache instead of hashed twice.
    constexpr qint64 kBlock = 1 << 20;
    QByteArray blockA(int(kBlock), Qt::Uninitialized), blockB(int(kBlock), Qt::Uninitialized);
    for (;;) {
        const qint64 nA = fileA.read(blockA.data(), kBlock);
        const qint64 nB = fileB.read(blockB.data(), kBlock);
        if (nA < 0 || nB < 0 || nA != nB)
            return false;
        // Both reads returned nothing, so all earlier blocks matched. Two empty files get here on
        // the first pass and are equal.
        if (nA == 0)
            return fileA.atEnd() && fileB.atEnd();
        if (std::memcmp(blockA.constData(), blockB.constData(), size_t(nA)) != 0)
            return false;
    }
}

bool CopyFileVerified(const QString& strSource, const QString& strTarget, bool bReplace, const std::atomic_bool* pboStop)
{
    const QFileInfo target(strTarget);
    if (target.isSymLink() || target.isDir())
        return false;
    // Repeating a finished copy thus succeeds without writing, while a different file under that
    // name is a failure and stays untouched.
    if (target.exists() && !bReplace)
        return FilesEqual(strSource, strTarget);
    QFile source(strSource);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(strTarget);
    // With the fallback on, Qt could write straight into the target when no temporary file can be
    // made, and a broken copy would damage the old file.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer;
    for (;;) {
        if (pboStop && pboStop->load()) {
            // After cancelWriting, commit discards the temporary file instead of renaming it, so
            // the target keeps its former content.
            out.cancelWriting();
            out.commit();
            return false;
        }
        buffer = source.read(1 << 20);
        if (buffer.isEmpty())
            break;
        if (out.write(buffer) != buffer.size()) {
            out.cancelWriting();
            out.commit();
            return false;
        }
    }
    // An empty read means either the end or an error. The position must also match the current
    // size, which catches a source that changed length during the copy.
    if (source.error() != QFileDevice::NoError || source.size() != source.pos()) {
        out.cancelWriting();
        out.commit();
        return false;
    }
    if (!out.commit())
        return false;
    // The copy read back against its source (both from the page cache).
    if (!FilesEqual(strSource, strTarget)) {
        QFile::remove(strTarget);
        return false;
    }
    return true;
}

bool RenameFileNoReplace(const QString& strSource, const QString& strTarget)
{
    const QFileInfo source(strSource);
    // isFile follows links, hence the separate link test. Folders and links are refused here,
    // though RenameNoReplace would take them.
    if (!source.isFile() || source.isSymLink())
        return false;
    return RenameNoReplace(strSource, strTarget);
}

bool WriteFileSynced(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    // The order matters: flush hands Qt's buffer to the system, and only then can fsync bring
    // those bytes to the disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush() ||
        ::fsync(file.handle()) != 0) {
        file.close();
        QFile::remove(strPath);
        return false;
    }
    return true;
}

bool RenameNoReplace(const QString& strSource, const QString& strTarget)
{
    // The kernel checks and renames in one step. A separate test for existence would leave a gap
    // in which another process could create the target.
    return ::renameat2(AT_FDCWD, QFile::encodeName(strSource).constData(), AT_FDCWD,
                       QFile::encodeName(strTarget).constData(), RENAME_NOREPLACE) == 0;
}

namespace {

// A path has an entry only while it is held; iCount is how many times its owner has taken it.
struct CopyLocks
{
    struct Holder
    {
        const void* pOwner = nullptr;
        int iCount = 0;
    };
    std::mutex mutex;
    std::condition_variable released;
    QHash<QString, Holder> hashHeld;
};

CopyLocks& Locks()
{
    static CopyLocks locks;
    return locks;
}

} // namespace

// The key is the cleaned absolute path, so "/p/x/../a.xml" and "/p/a.xml" share a lock. Links are
// not resolved, so two paths through different links are two locks.
OrderCopyLock::OrderCopyLock(const QString& strCopyXml, const void* pOwner, const std::atomic_bool* pboStop)
    : m_strKey(QDir::cleanPath(QFileInfo(strCopyXml).absoluteFilePath())), m_pOwner(pOwner)
{
    CopyLocks& locks = Locks();
    std::unique_lock<std::mutex> lock(locks.mutex);
    // Reads the shared table, so it must be called with the mutex held.
    auto free = [&] {
        const auto it = locks.hashHeld.constFind(m_strKey);
        return it == locks.hashHeld.constEnd() || it->pOwner == m_pOwner;
    };
    // A stop is looked at while the lock is waited for.
    while (!free()) {
        // An empty key marks the object as not holding, which also makes its later Unlock do
        // nothing. The stop is looked at only when the lock is taken; a free one is acquired even
        // with the stop set.
        if (pboStop && pboStop->load()) {
            m_strKey.clear();
            m_pOwner = nullptr;
            return;
        }
        // Setting the stop flag does not signal the condition, so the wait wakes every 50 ms to
        // look at it.
        if (pboStop)
            locks.released.wait_for(lock, std::chrono::milliseconds(50));
        else
            locks.released.wait(lock);
    }
    // Creates the entry with count 0 on a first take. An owner that takes the path twice reaches 2
    // and needs two unlocks before others get in.
    CopyLocks::Holder& holder = locks.hashHeld[m_strKey];
    holder.pOwner = m_pOwner;
    ++holder.iCount;
}

OrderCopyLock::OrderCopyLock(OrderCopyLock&& other) noexcept
    : m_strKey(std::move(other.m_strKey)), m_pOwner(other.m_pOwner)
{
    // The hold changes hands with the count unchanged, so the source must be emptied or its
    // destructor would release it as well.
    other.m_strKey.clear();
    other.m_pOwner = nullptr;
}

OrderCopyLock& OrderCopyLock::operator=(OrderCopyLock&& other) noexcept
{
    if (this != &other) {
        Unlock();
        m_strKey = std::move(other.m_strKey);
        m_pOwner = other.m_pOwner;
        other.m_strKey.clear();
        other.m_pOwner = nullptr;
    }
    return *this;
}

void OrderCopyLock::Unlock()
{
    if (m_strKey.isEmpty())
        return;
    CopyLocks& locks = Locks();
    {
        std::lock_guard<std::mutex> lock(locks.mutex);
        const auto it = locks.hashHeld.find(m_strKey);
        if (it != locks.hashHeld.end() && --it->iCount <= 0)
            locks.hashHeld.erase(it);
    }
    // Waiters for all paths share one condition; waking a single one might pick a thread that
    // waits for another path.
    locks.released.notify_all();
    m_strKey.clear();
    m_pOwner = nullptr;
}

qint64 OrderInteger(const QString& strText, bool* pbOk)
{
    bool bOk = false;
    // Base 10 is fixed, so "010" is 10 and "0x10" is refused, as is a number beyond 64 bits.
    const qint64 v = strText.toLongLong(&bOk, 10);
    if (pbOk)
        *pbOk = bOk;
    return bOk ? v : 0;
}

double OrderNumber(const QString& strText, bool* pbFinite)
{
    if (pbFinite)
        *pbFinite = true;
    bool bOk = false;
    const double d = strText.toDouble(&bOk);
    const QString strLower = strText.trimmed().toLower();
    // NaN and infinities in any spelling, and values that overflow (which
    // the conversion answers with an infinity or a refusal).
    const bool bSpecial = strLower.contains(QLatin1String("nan")) || strLower.contains(QLatin1String("inf"));
    // "1e39" converts to a double but exceeds the float range of about 3.4e38, so it gives 0 with
    // *pbFinite false. "abc" also gives 0, but leaves *pbFinite true.
    const bool bOverflow = std::isinf(d) || (bOk && std::fabs(d) > double(FLT_MAX));
    if (bSpecial || bOverflow) {
        if (pbFinite)
            *pbFinite = false;
        return 0.0;
    }
    return bOk ? d : 0.0;
}

} // namespace tessel::intake
