#ifndef TESSEL_ITEM_PREVIEW_H
#define TESSEL_ITEM_PREVIEW_H

// The preview of one item of a work as it will print: the picture placed on
// the paper the way its kiosk order placed it, with the item's effects, the
// kiosk border when the order asks for it, and the order's text items.
//
// A kiosk order gives the placement and crop in paper pixels. The first
// full preview converts them in place into the view's pixels (and marks the
// item as converted, user data 36); later previews only rescale the record
// to a new view size; a placement the kiosk's settings gave in the
// picture's stored frame comes into the view with one scale. An item whose
// order names no scene file (user data 33 absent, or a file of another
// kind) gives the picture alone, and its crop becomes the default centred
// crop, as it prints.

#include <QImage>
#include <QRectF>
#include <QString>

class CKvMonScene5;
class CKVTextDoc5;
struct MINILAB_WORK_INFO;

// The kiosk border template: strAppFolder + "/Template/Kiosk/Border/" +
// "big/" or "small/" + the size name + "P.png" for a crop higher than wide,
// else "L.png".
QString KioskBorderTemplatePath(const QString& strAppFolder, bool bBig, const QString& strSizeName, QRectF rcCrop);

// Renders item iIndex of the work into the scene at viewW x viewH and
// returns the rendered montage (or, without a scene file, the picture
// itself). bBigImage reads the item's picture at the view size instead of
// its thumbnail and picks the "big/" border templates; a non-null image is
// used instead of the item's picture, with the stored placement as it is.
// iEffectId -1 applies all the item's effects. The border templates come
// from the program folder. A null image for missing inputs, an item without
// a record of its own, a null picture, a record without a paper size (no
// crop of some print size), or a scene without an image layer.
QImage RenderItemPreview(CKvMonScene5* pScene, int viewW, int viewH, MINILAB_WORK_INFO* pWork, int iIndex,
                         bool bBigImage, CKVTextDoc5* pTextDoc, int iEffectId, const QImage& image);

#endif
