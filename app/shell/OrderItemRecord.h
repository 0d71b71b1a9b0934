#ifndef ORDER_ITEM_RECORD_H
#define ORDER_ITEM_RECORD_H

// The per-picture record of one picture of a kiosk order, attached to the
// picture's item once the picture is in the work's item list.

#include "KvsItemScene.h" // the item user-data keys

#include <QString>

class CKvListItem5;
struct MINILAB_WORK_INFO;

// Creates a fresh record; for iSizeClass 1 to 7 (4x6 ... 6xN) it takes
// iCopies as the picture's copies of that size (matte copies when
// bSecondSet), the whole picture as that size's crop, and sets the work's
// size flag; any other size class gives a record without copies. The record
// becomes the item's data (the list's item owns it from here on, released
// with the work); the section and copies key become user data 81 and 82,
// the scene file user data 83 when it is not empty. A null work, list or an
// index outside the list attaches nothing.
void AttachOrderItemRecord(MINILAB_WORK_INFO* pWork, CKvListItem5* pItemList, int iItemIndex, int iSizeClass,
                           int iCopies, QString strSection, QString strCopyKey, QString strSceneFile,
                           bool bSecondSet);

#endif
