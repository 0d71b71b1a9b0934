#ifndef TESSEL_BACKUP_BOOKS_H
#define TESSEL_BACKUP_BOOKS_H

// The books of the backup quota: the total of the processing folder
// ("DiskSpace.xml", "Info"/"DiskSpaceSum") and the ring of each backup
// folder (its "DiskSpace.xml": "Info"/"JobQueueIndex" and "JobReplaceIndex",
// and per entry "FolderSize", "KioskFolderName" and "MoveId"). The orders in
// a ring are its entries from "JobReplaceIndex" up to, not including,
// "JobQueueIndex" (wrapping at 5000); an entry taken out of the books keeps
// its place with size 0 and no name.
//
// Every change is one write per file, the ring first, then the total, then
// the order file's mark ("MinilabKiosk"/"Counted", the request's "MoveId"),
// each checked. A crash between two of them leaves books that the next
// start settles: the total is summed again from the rings, an order whose
// request's id is in its ring is not counted again, and entries of orders
// that are gone leave the ring. A return goes the other way: the order
// file first (its marks gone), then the ring, then the total. These run on
// the backup folders' one queue (CMoveFileThread) only.

#include "ProfileSnapshot.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

namespace tessel::intake {

constexpr int kBackupRingEntries = 5000;

enum class BackupCount {
    Off,            // the quota is off: nothing is counted
    Counted,        // counted now
    AlreadyCounted, // the request was counted before (a crash or a quit came between)
    Refused,        // the quota cannot be kept, or the books cannot be written: not to be moved
    Stopped,        // a stop came while old orders were removed; nothing was written
};

// The size of an order: its order file and the plain files directly in its
// folder (hidden and system files and sub-folders left out).
int64_t OrderBytes(const QString& strXmlFile, const QString& strFolder);

// The quota's bookkeeping of the order strXmlFile before its move into
// strBackup: with the order's size the total would pass llQuota, the oldest
// orders of the ring are removed until it fits (a stop ends the removals
// between files); then the ring records it, the total adds it and the order
// file gets its mark. *pstrWhy says why when refused.
BackupCount CountBackupOrder(const QString& strXmlFile, const QString& strBackup, const QString& strProcess,
                             int64_t llQuota, const std::atomic_bool* pboStop = nullptr, QString* pstrWhy = nullptr);

// The order that came back from strBackup (its order file now strNewXml)
// is no order on its way into a backup any more, and leaves its books.
// First its order file takes "BackupKiosk"/"JobAttributeType" =
// strAttribute and loses the marks of its backup (BackupMarkKeys) in one
// checked write; then it leaves the ring and the total. False, with
// *pstrWhy, when that write fails: the books are left as they are, so the
// order, still naming its backup, goes back there at the next start,
// counted once. A crash after the write leaves a ring entry of an order
// that is gone, which the next start takes out.
bool UncountReturnedOrder(const QString& strBackup, const QString& strNewXml, const QString& strProcess,
                          const QString& strAttribute, QString* pstrWhy = nullptr);

// An earlier backup of the order strXmlFile in strBackup: the order file
// of its name there, naming its data folder, from another request than
// this order's (a print of the order before it was sent again and printed
// anew). The order's backup replaces it as a whole: its files, its folder
// and its order file are removed, and it leaves its ring and the total
// (the new backup is then counted as any other). None: there is no such
// backup (also the backup that this request's own move began); Stopped: a
// stop came while it was removed (what is left stays, and the move waits
// for the next start, whose move of the order finds it again).
enum class EarlierBackup { None, Replaced, Stopped };
EarlierBackup RemoveEarlierBackup(const QString& strXmlFile, const QString& strBackup, const QString& strProcess,
                                  const std::atomic_bool* pboStop = nullptr);

// The keys of section "MinilabKiosk" that mark an order on its way into a
// backup and counted there: the backup it goes to ("MoveTo"), whether with
// thumbnails ("MoveThumbs"), the request's id ("MoveId"), its count mark
// ("Counted") and the names it takes there ("MoveName", "MoveFolder").
QStringList BackupMarkKeys();

// Whether two order files are one kiosk order (its own, sent again): the
// same kiosk, barcode, and order date and time.
bool SameKioskOrder(const ProfileSnapshot& a, const ProfileSnapshot& b);

// Where an order goes in a backup: its order file's name in the backup's
// "xml" and its data folder there. An order keeps its names, unless an
// order of another request has them (another order under the same order
// file name or data folder, kept beside it); it then takes the first free
// "<name>_2.xml", ... and "<folder>_2", ... The order file, once in the
// backup, names that folder as its Data_Folder.
struct BackupPlace
{
    QString strXmlName;    // empty: its own
    QString strDataFolder; // the folder in the backup
};
// The place the order's marks name for strBackup ("MoveName",
// "MoveFolder"), else its own names (strXmlName empty).
BackupPlace BackupPlaceOf(const ProfileSnapshot& order, const QString& strBackup);
// The place its marks name, else the one chosen now (*pbChosenNow); a
// place other than its own names the caller writes into its marks before
// anything is moved, so that a move taken up again goes to the same place.
BackupPlace ChooseBackupPlace(const QString& strXmlFile, const QString& strBackup, bool* pbChosenNow);

// The backup folders under the processing folder that the books keep.
QStringList BackupFolders(const QString& strProcess);

// The total summed again from the rings of the backup folders; written
// when it differs.
void RecountBackupTotal(const QString& strProcess);

// The start's bookkeeping with the quota on: entries of orders that are
// gone leave the rings; order folders that no ring names (made while the
// quota was off) are counted, oldest first by their folder's time, as the
// oldest of their ring; the total is summed again; then the oldest orders
// are removed while the total passes the quota. A stop ends it between
// files (the next start does the rest).
void SettleBackupBooks(const QString& strProcess, int64_t llQuota, const std::atomic_bool* pboStop = nullptr);

} // namespace tessel::intake

#endif
