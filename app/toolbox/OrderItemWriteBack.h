#ifndef TESSEL_ORDER_ITEM_WRITE_BACK_H
#define TESSEL_ORDER_ITEM_WRITE_BACK_H

// Edits of a kiosk order's item written back into the order file (its
// copies and its "SaveKVS%1" value) and into the item's scene file.

#include <QString>

class CKvMonScene5;
struct MINILAB_IMAGE_INFO;
struct MINILAB_WORK_INFO;

// The item's job section (user data 81) and copy key (user data 82); empty
// texts for an item without order keys.
void GetOrderItemKeys(MINILAB_WORK_INFO* pWork, int iIndex, QString* pstrSection, QString* pstrCopyKey);

// "1;cx;cy;w;h;angle;x;y;w;h;refW;refH" of the first size with copies ("%g"
// numbers), or "1;0;0;0;0;0;;refW;refH" when no size has copies.
QString BuildSaveKvsValue(const MINILAB_IMAGE_INFO* pInfo);

// Writes the item's scene file (page, image layer, effects, red-eye circles)
// and its "SaveKVS%1" value. The scene file is written only inside the
// order's own folder.
void WriteOrderItemSettings(CKvMonScene5* pScene, MINILAB_WORK_INFO* pWork, int iIndex);
// Writes the item's copies of the sizes the work uses under its copy key.
void WriteOrderItemCopies(MINILAB_WORK_INFO* pWork, int iIndex);
// The same for every item of the work, the order file read and written once.
void WriteAllOrderItemCopies(MINILAB_WORK_INFO* pWork);

#endif
