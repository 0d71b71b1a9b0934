#ifndef KVS_ITEM_SCENE_H
#define KVS_ITEM_SCENE_H

// Scene files (".kvs") of work items: reading a scene file's settings into
// an item's record, and the thumbnail callback that keeps a kiosk item's
// record, its untouched copy of the scene file and its scene settings in
// step.

#include <QString>

class CKvListItem5;
class CKvMonScene5;
struct MINILAB_IMAGE_INFO;
struct tagLIST_ITEM;

// Item user-data keys of these items.
enum {
    ITEM_UDATA_ORDER_FILE = 33,     // QString: the file the kiosk order names for the item
    ITEM_UDATA_SCENE_SIZE = 35,     // QSize: montage size of the item's scene file
    ITEM_UDATA_PLACEMENT_SET = 36,  // bool: the record's placement is settled
    ITEM_UDATA_SCENE_READ = 84,     // bool: the item's scene file is in its record
    ITEM_UDATA_KVS_SETTINGS = 83,   // QString: the item's scene settings string
    ITEM_UDATA_BORDER_TYPE = 37,    // int: 1 prints the item with the kiosk border
    ITEM_UDATA_DATE_FORMAT = 38,    // int: the capture date's format, 0 or less none
    ITEM_UDATA_APPLICATION_ID = 39, // int: the "ApplicationId" of the item's job
    ITEM_UDATA_JOB_SECTION = 81,    // QString: the item's "Job%1" section of the order file
    ITEM_UDATA_COPY_KEY = 82        // QString: the key of the item's copies, "Order_Copy%1"
};

// Whether a path names a scene file: its last four characters are ".kvs"
// in any case.
bool IsKvsScenePath(const QString& strPath);
// A montage length as a whole number, cut toward zero (and kept inside the
// int range).
int KvsCutToInt(double d);

// The untouched copy of a scene file: the path without its last four
// characters followed by "_org.kvs" (D:/in/IMG_7.KVS gives
// D:/in/IMG_7_org.kvs).
QString UntouchedScenePath(const QString& strScenePath);

// Loads the scene file into the scene (relative names resolve against the
// file's folder). With boCopyParams and a bottom image layer, the record
// takes the layer's placement (into the first of the sizes 4x6 to 8x12 that
// has a crop), its effect blocks (effects 0, 1, 2, 6, 14, 8, 10, 11, 12, 13,
// 9; an effect the layer lacks is removed), the brightness pair from the
// brightness block, its red-eye circles, and, when the record has no text
// layers yet, the scene's text layers. The montage size always goes to
// *pdMontWidth and *pdMontHeight (when given). A null scene or record does
// nothing.
void LoadKvsIntoItemRecord(const QString& strKvsFile, bool boCopyParams, MINILAB_IMAGE_INFO* pRecord,
                           CKvMonScene5* pScene, double* pdMontWidth, double* pdMontHeight);

// The item list's thumbnail callback for kiosk works. For an item whose
// file (its order file when it has one) is a scene file and that has a
// record: unless its placement is settled or its scene file was read into
// its record already, loads the scene file's settings into the record
// through a scene object of its own, keeps an untouched copy beside an order
// item's scene file (never replacing one), stores the montage size, and
// applies the item's scene settings string to the first size that has
// copies. Runs on the list's reading thread, and on a print thread that
// prints an item before the reading thread came to it; the list runs one
// callback at a time, and the record is filled once: a second read of the
// item's thumbnail (the other thread's, at the same time, or one after the
// thumbnail was dropped) leaves it as the first left it, until the default
// setting reads the scene file again.
void KvsItemThumbCallback(QString* pstrPath, tagLIST_ITEM* pItem, CKvListItem5* pList, void* pContext,
                          int iItemIndex);

// Whether the callback above may still be filling the item's record from
// its scene file (on the reading thread): the item names a scene file and
// has a record, and neither its placement nor its scene file is in the
// record yet. Until then the record's frames and placements are the
// callback's; the callback marks the item only once the record is filled.
bool SceneReadPending(CKvListItem5* pList, int iItemIndex);

#endif
