#ifndef TESSEL_FILE_BUSY_PROBE_H
#define TESSEL_FILE_BUSY_PROBE_H

// Whether a file has finished arriving: a file that another program (or
// another part of this one) still holds open is busy; a file nobody holds
// is complete. A file that cannot be opened at all (vanished, no read
// permission) counts as complete, so that the caller's own open reports the
// failure. Nothing is written to the file.
//
// The test takes a write lease on a read-only descriptor, which the kernel
// grants only while no other descriptor of the file is open. Where leases
// are refused (a file of another user, a file system without leases) the
// file counts as busy while it was written in the last two seconds or its
// size or time changed since the previous probe of the same path.

#include <QString>

namespace tessel {

enum class FileBusy { Complete, Locked };

FileBusy ProbeFileBusy(const QString& strPath);

} // namespace tessel

#endif
