#ifndef TESSEL_FILE_REPLACE_H
#define TESSEL_FILE_REPLACE_H

// Giving a small file new text without ever leaving it half written or
// missing, for readers at any moment and after a crash:
//  - a file that already holds exactly the text is not touched;
//  - a regular file of one link whose text has the same length and differs
//    in one byte gets that byte by one write in place: the file holds the
//    old or the new text at every moment and keeps its inode (a mark that
//    flips between "0" and "1"), unsynced: after a crash the file holds
//    the old or the new text;
//  - any other text goes into a new file beside it, which is synced and then
//    renamed over it (QSaveFile: the file's permissions are kept, a symbolic
//    link's target is the file replaced).
// A file that cannot be opened for writing goes the replacing way (and
// fails where QSaveFile fails). Making a new file costs an inode; on a file
// system without a journal each new inode is searched past every inode freed
// in the last minutes, so a few hundred replacements in a row cost far more
// than the writes themselves.

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace tessel {

enum class FileTextWrite {
    Failed,    // not written; the file is as it was
    Unchanged, // the file held the text already
    InPlace,   // one byte written in place
    Replaced   // a new file renamed over the old one (or the file made)
};

FileTextWrite WriteFileText(const QString& strFile, const QByteArray& bytes);

// Commits a new file only when every byte written reached it. QSaveFile's
// commit alone renames a file over the old one even when its last buffered
// bytes could not be written (a nearly full disk), which leaves a cut-off
// file under the name. On false the writing is cancelled and whatever had
// the name before keeps it.
bool CommitWhole(QSaveFile& file);

} // namespace tessel

#endif
