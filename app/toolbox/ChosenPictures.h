#ifndef CHOSEN_PICTURES_H
#define CHOSEN_PICTURES_H

// How the paths an operator chooses (files and folders) turn into pictures
// of a work: which paths count as files and folders by their attributes, how
// a chosen folder is walked, when a picture cannot be taken and when that is
// reported. The main window's check of chosen files and the load-file
// dialog's question whether a choice holds anything to load use the same
// rules.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessel {

namespace intake {
class FileWorkProgress;
}

enum class ChosenPathKind { File, Folder, Skipped };

// By the path's attributes: a file; a folder; or a system folder or a path
// whose attributes cannot be read (a missing path among them), which is
// passed over.
ChosenPathKind KindOfChosenPath(const QString& strPath);

// Calls visit for every entry of the folder that carries the archive bit,
// in the one order of names (FileNameOrder.h), entering sub-folders (not
// system ones) when bRecursive.
// visit returns false to end the walk; the result is then false.
bool WalkChosenFolder(const QString& strFolder, bool bRecursive, const std::function<bool(const QString&)>& visit);

// The picture's size as a reader that finds the format itself tells it
// (height -1 when it cannot).
QSize ProbeChosenPictureSize(const QString& strPath);

// A picture cannot be taken when a reader that finds the format itself
// cannot tell its size, or when the file is not whole (cut short or
// damaged, kvimaging::JudgePictureFile): printed, the part that is
// missing would come out grey.
// With pstrNote, what the load-file warning says of it after its path
// where the warning's own words (damaged, an unsupported format or
// compression) would misname it: "too large: " and its size for a picture
// that needs more memory than the station gives a picture, "cannot be
// read" for a file whose reading failed (a card pulled out, a read error);
// empty otherwise.
// "it is gone" for a file that no longer exists (deleted or moved since it
// was chosen).
bool ChosenPictureUnreadable(const QString& strPath, QString* pstrNote = nullptr);
// Whether a chosen path no longer exists at all.
bool ChosenPictureGone(const QString& strPath);
// ChosenPictureUnreadable of each path, in the paths' order; the pictures
// are probed on several threads at once (the calling one among them). With
// pProgress, every picture probed advances it, and a stop asked of it ends
// the probing before the pictures not yet begun: the result is then empty.
// With pNotes, each path's note, in step with the result.
QList<bool> ChosenPicturesUnreadable(const QStringList& lstPaths, intake::FileWorkProgress* pProgress = nullptr,
                                     QStringList* pNotes = nullptr);

// The load-file check: ChosenPicturesUnreadable of the chosen pictures run
// beside the GUI thread's event loop (intake::RunFileWork), so that the
// windows keep painting and timers and queued calls run, with the progress
// window once it takes longer than a moment, the operator's input held and
// the busy cursor shown, as for a kiosk load. False when the station's end
// (the event loops told to quit) stopped it; *pUnreadable is then empty.
// With pNotes, each picture's note for the warning (ChosenPictureUnreadable).
bool CheckChosenPictures(const QStringList& lstPaths, QList<bool>* pUnreadable, QStringList* pNotes = nullptr);

// For tests: called on the check's threads with each picture's path before
// it is probed; it may block. An empty function removes it. Never set in the
// station.
void SetChosenPictureCheckHook(std::function<void(const QString&)> hook);

// Inside a chosen folder an entry that cannot be taken is reported when its
// name is a picture's (ItemListTakesName, in any case) or its second piece,
// split at ".", is "jpg"; the others (notes, a camera's index files) are
// passed over.
bool ReportedInChosenFolder(const QString& strPath);

// Whether a work's item list takes a file of this name: its name ends in
// ".jpg", ".bmp", ".tif", ".gif", ".png" or ".jpeg", in any case.
bool ItemListTakesName(const QString& strPath);

// Whether checking the chosen paths (with or without their sub-folders)
// would add a picture to a work or report one that cannot be taken: false
// when the choice holds nothing to load. Stops at the first such picture.
bool ChoiceHoldsPictures(const QStringList& lstPaths, bool bScanSubFolder);

} // namespace tessel

#endif
