#ifndef KIOSK_PATHS_H
#define KIOSK_PATHS_H

// Kiosk orders arrive from the network, so every name an order file gives
// (its data folder, its pictures, its scene files, its barcode) is taken as
// one plain path component below a root folder of the station, and every
// number is checked before it is used. These helpers make those checks and
// the verified file copies that the copy and move threads rely on.

#include <QString>
#include <QStringList>

#include <atomic>

namespace tessel::intake {

// One plain path component: not empty, not "." or "..", no "/" or "\",
// no NUL or other control character, no drive letter.
bool IsPlainPathComponent(const QString& strName);

// The names the station itself gives entries of its incoming, print-job and
// processing folders and of the backups below the processing folder: "xml",
// "Restore", "clientdata", "BackupJobPrinted", "BackupJobClose",
// "PrintedInfo", "png", "DiskSpace.xml", "ClientRecord.sqlite" and "Queue"
// followed by digits (the printers' queue folders). An order that took one of
// them for its folder, a picture or its barcode would have the station read,
// move or delete its own files as the order's. Compared ignoring case, as a
// kiosk's file system or a mounted share may.
bool IsStationFolderName(const QString& strName);
// The fixed names of IsStationFolderName, for messages and tests.
const QStringList& StationFolderNames();

// A name a kiosk order may give for its data folder, a picture, a scene file
// or its barcode: one plain path component that is not a station name.
bool IsOrderName(const QString& strName);

// strRoot + "/" + strName when strName is an order name (IsOrderName) and
// the path stays inside strRoot once resolved: an existing entry must not be a
// symbolic link and its canonical path must lie directly in the canonical
// root. Empty (and *pstrWhy says why) otherwise.
QString ResolveInside(const QString& strRoot, const QString& strName, QString* pstrWhy = nullptr);

// Whether strPath (existing or not) lies inside strRoot once both are
// canonicalised as far as they exist.
bool PathIsInside(const QString& strRoot, const QString& strPath);

// The plain files of a folder that an order holds: no hidden or system
// entries, no sub-folders, sorted by name ignoring case. Symbolic links
// are listed in *plstLinks (when given) instead.
QStringList OrderFolderFiles(const QString& strFolder, QStringList* plstLinks = nullptr);

// Whether a hidden upload in progress or a file still held open lies
// directly in strFolder.
bool FolderHasUploadInProgress(const QString& strFolder);

// Copies strSource to strTarget through a temporary file beside the target
// and renames it into place, then checks that the target holds the same
// bytes. With bReplace false an existing target is kept and the copy counts
// as done when the existing file holds the same bytes. A stop request
// (pboStop) ends the copy and removes the partial file. False on any
// failure; the target is then as it was.
bool CopyFileVerified(const QString& strSource, const QString& strTarget, bool bReplace,
                      const std::atomic_bool* pboStop = nullptr);

// Moves strSource to strTarget, which must not exist yet, by renaming it
// when both lie on one file system: the file is under one of its two names
// at every moment and no byte is written. False when the target exists or
// the file system cannot rename it so (another disk, no such rename); the
// source is then as it was and a copy must do.
bool RenameFileNoReplace(const QString& strSource, const QString& strTarget);

// Renames any entry (a file, a folder, a link) to strTarget unless
// something already has that name: the kernel refuses the rename then, so
// an entry that arrived there meanwhile is never replaced. False (errno
// as the rename left it) when it was not renamed.
bool RenameNoReplace(const QString& strSource, const QString& strTarget);

// Writes bytes as strPath (created or emptied first), whole and synced to
// the disk; a file that could not be written so is removed again.
bool WriteFileSynced(const QString& strPath, const QByteArray& bytes);

// Whether two files hold the same bytes.
bool FilesEqual(const QString& strA, const QString& strB);

// One lock per copy of a kiosk order, named by the path of its order file in
// the print-job folder. Every writer of a copy's order file holds it: the
// copy thread while it puts a re-send's files in place, the main window
// while it records a copy and while it loads a copy into a work, the move
// thread while it moves an order; so a re-send's copy and a load of the
// same copy are one after the other. The lock belongs to an owner, not to
// a thread: an owner that holds it takes it again at once (the main window,
// whose load turns the event loop while it holds its copies), and it may be
// let go in another thread than the one that took it.
class OrderCopyLock
{
public:
    OrderCopyLock() = default;
    // Waits until no other owner holds the lock of strCopyXml, then holds
    // it; with pboStop, gives up once the stop is set (IsHeld is then false).
    OrderCopyLock(const QString& strCopyXml, const void* pOwner, const std::atomic_bool* pboStop = nullptr);
    OrderCopyLock(OrderCopyLock&& other) noexcept;
    OrderCopyLock& operator=(OrderCopyLock&& other) noexcept;
    OrderCopyLock(const OrderCopyLock&) = delete;
    OrderCopyLock& operator=(const OrderCopyLock&) = delete;
    ~OrderCopyLock() { Unlock(); }
    bool IsHeld() const { return !m_strKey.isEmpty(); }
    void Unlock();

private:
    QString m_strKey;
    const void* m_pOwner = nullptr;
};

// Integer text as the order file holds it: decimal, optionally signed; any
// other text is 0 (*pbOk false). The full 64-bit value is kept so that a
// caller can refuse values out of its range.
qint64 OrderInteger(const QString& strText, bool* pbOk = nullptr);
// Number text with a point as decimal separator; other text is 0. *pbFinite
// is false for NaN, infinities and values beyond the float range.
double OrderNumber(const QString& strText, bool* pbFinite = nullptr);

} // namespace tessel::intake

#endif
