#ifndef KIOSK_ITEM_SETTINGS_H
#define KIOSK_ITEM_SETTINGS_H

// A kiosk delivers each ordered picture n with a scene file "<folder>/n.kvs"
// carrying the effects chosen at the kiosk, and an item description
// ("<folder>/item.xml", section "Item<n>", key "itemInfo") listing the
// red-eye circles.

#include <QString>

class CKvMonScene5;
struct MINILAB_IMAGE_INFO;

// Takes picture n's effects and red-eye circles back into the record: the
// effect blocks of the scene file's working layer (sharpen, old, black,
// skin, light enhancement, contrast, the three channel levels, saturation,
// brightness; an effect the layer lacks is switched off in the record), the
// brightness pair from the brightness block, and the circles of the item
// description (field 15 the count, then centre X, centre Y and radius per
// circle; missing fields leave a circle zero). The record keeps the low 8
// bits of the count, and holds exactly that many circles. Nothing happens
// for a null scene or record or when the scene file does not exist.
void ReadKioskItemSettings(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, const QString& strFolder, int n);

#endif
