#ifndef TESSEL_COPY_PLACEMENT_H
#define TESSEL_COPY_PLACEMENT_H

// Putting the files of a kiosk order's copy in place together. The copy
// thread writes each file beside its place under a hidden name first
// (staged); then every file goes into its place, the order file last. A
// place that holds an earlier file has that file set aside first (renamed
// beside it under a hidden name), so that a rename that fails half-way puts
// every place back as it was: the earlier files renamed back, the places
// that were new removed, the staged files removed. The copy is then the
// earlier order or the new one, never a mix. The earlier files set aside go
// once every file is in place.
//
// The placement's journal (StepJournal) is written before its first rename:
// a station stopped between two renames finishes the placement at its next
// start when the order file was put in place (the last rename), else puts
// every place back as it was.

#include "StepJournal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessel::intake {

struct StagedPlacement
{
    QString strStaged; // the file written beside its place
    QString strPlace;  // where it goes
    bool bNoReplace = false; // a place that must not exist (a new copy's order file)
};

// The renames of a placement (tests make one fail); true when renamed.
using PlacementRename = std::function<bool(const QString& strFrom, const QString& strTo, bool bNoReplace)>;
// Sets (or with an empty function clears) the rename that placements use
// from now on instead of the file system's; any thread.
void SetPlacementRenameHook(PlacementRename rename);

// Puts the staged files in place, in list order, whole or not at all. False
// (and *pstrFailed, the place that failed) when a rename failed: the staged
// files are gone then, and every place is as it was, unless an earlier file
// could not be put back: *pstrNotPutBack names it and where it waits (the
// journal stays, so that the next placement on it or the next start puts it
// back first); empty when every place is as it was.
bool PlaceStagedFiles(const QList<StagedPlacement>& lstFiles, QString* pstrFailed = nullptr,
                      QString* pstrNotPutBack = nullptr);

// A placement's journal read back at a start: finished (its order file was
// put in place) or undone. *pstrWhat: the placement's last place.
StepRecovery::Outcome RecoverPlacement(const QList<QStringList>& lstLines, QString* pstrWhat, QString* pstrWhy);

// Where an earlier file of a place waits while the placement runs.
QString SetAsidePathOf(const QString& strPlace);

} // namespace tessel::intake

#endif
