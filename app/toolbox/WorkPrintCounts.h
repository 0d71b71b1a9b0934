#ifndef WORK_PRINT_COUNTS_H
#define WORK_PRINT_COUNTS_H

// Which record holds a picture's print settings, how many prints a work
// makes per size, and which frame template applies to a picture.

#include "MinilabImageInfo.h"
#include "MinilabWork.h"

#include <QHash>
#include <QString>

// The copies of an edit-mode work's pictures as its ClientRecord.sqlite
// holds them ("Copy" of ImageTable by ImageId = unit number + 1), read
// once so that counting and painting open no database.
struct EditModeCopies
{
    bool boRead = false;   // the table was read (a missing file reads as empty)
    QHash<int, int> copies; // ImageId -> copies (already bounded)
};

// Reads the table of an edit-mode work (run mode 1); an empty, unread table
// for any other work.
EditModeCopies ReadEditModeCopies(MINILAB_WORK_INFO* pWork);

// The record of picture iIndex of the work. *ppInfo points to the caller's
// default record (or is null). When the picture carries a record of its own
// (the item data of the work's list), *ppInfo is set to it and the result
// is true. Otherwise the result is false and, when *ppInfo is not null, the
// copy counts of the default record are filled from the work by its run
// mode:
//  - 0: each used size's default copies, no matte copies;
//  - 1 (started with "-Edit"): all 0, then the "Copy" of the row of the
//    picture's unit (ImageId = unit number + 1, EditModeUnits.h) of
//    ImageTable in the work's ClientRecord.sqlite, in the slot of the
//    work's print-size code (1 to 4, or 14 to 23 for 6xN);
//    every call opens and closes a connection of its own in the calling
//    thread, so print threads may call it too;
//  - 2: all 0; any other mode: unchanged.
// A missing work, item list or ppInfo gives false with nothing changed.
bool GetItemImageInfo(MINILAB_IMAGE_INFO** ppInfo, MINILAB_WORK_INFO* pWork, int iIndex);
// The same, taking an edit-mode work's copies from the table when it was
// read (no database is opened then); an unread table reads the database as
// the form above does.
bool GetItemImageInfo(MINILAB_IMAGE_INFO** ppInfo, MINILAB_WORK_INFO* pWork, int iIndex,
                      const EditModeCopies& editCopies);

// Fills each given counter (null ones are skipped) with the work's prints
// of that size, plain or, with boMatte, matte; pictures passed over count
// nothing. A work with two-up 4x6 halves the 4x6 count, rounding up. A work
// with a frame template counts pages: the first used size that has prints
// gives (prints + windows - 1) / windows pages, stored in its counter (the
// 4x6 counter halved for two-up) and returned; a template with no window
// count counts one picture per page. Without a template the result is 0; a
// missing work or item list gives 0 and leaves the counters alone.
int CountWorkPrints(MINILAB_WORK_INFO* pWork, int* p4x6, int* p5x7, int* p6x8, int* p6x9, int* p8x10,
                    int* p8x12, int* p6xN, bool boMatte);
int CountWorkPrints(MINILAB_WORK_INFO* pWork, int* p4x6, int* p5x7, int* p6x8, int* p6x9, int* p8x10,
                    int* p8x12, int* p6xN, bool boMatte, const EditModeCopies& editCopies);

// Both forms at once (boMatte false into plain, true into matte, every
// counter given), the pictures read once. A missing work or item list
// leaves the counters alone.
void CountWorkPrintsBoth(MINILAB_WORK_INFO* pWork, int plain[MINILAB_SIZE_SLOTS], int matte[MINILAB_SIZE_SLOTS],
                         const EditModeCopies& editCopies);

// The frame template of picture iIndex: the work's own template when it has
// no per-picture ranges, else the template of the first range that reaches
// iIndex (empty when none does).
QString GetItemTemplatePath(MINILAB_WORK_INFO* pWork, int iIndex);

#endif
