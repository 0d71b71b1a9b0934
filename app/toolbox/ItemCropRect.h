#ifndef ITEM_CROP_RECT_H
#define ITEM_CROP_RECT_H

// The part of an item's picture that ends up on the paper, in the
// coordinates of a view of a given size.

#include <QImage>
#include <QRectF>

class CKvMonScene5;
struct MINILAB_WORK_INFO;

// The item's stored crop for the paper whose long side is printW pixels
// (1844 4x6, 2140 5x7, 2434 6x8, 2740 6x9, 3036 8x10, 3636 8x12), scaled
// from the record's reference size to viewW x viewH; or, for a panoramic
// work, an item without a usable stored crop, or a crop whose reference
// size was never set, the default crop: the picture (image when not null,
// else the item's thumbnail, or with bigImage its picture read at the view
// size) fitted whole into the scene resized to the view, and the largest
// centred rectangle of the template window's, the item's print size's or
// printW : printH proportions cut from it. Only the default crop changes
// the scene, which then holds exactly that picture. The null rectangle for
// missing inputs, a view below 1 x 1 or no picture.
//
// Safe on a print thread with that printer's own scene: pictures travel as
// QImage only.
QRectF GetItemCropRect(CKvMonScene5* scene, MINILAB_WORK_INFO* work, int index, bool bigImage, int viewW,
                       int viewH, int printW, int printH, const QImage& image);
// The same for the size class iSizeClass (0 4x6 .. 6 6xN) given by the
// caller: the stored crop of that class is used whatever the print width or
// the work's code; -1 finds the class as the form above does.
QRectF GetItemCropRect(CKvMonScene5* scene, MINILAB_WORK_INFO* work, int index, bool bigImage, int viewW,
                       int viewH, int printW, int printH, const QImage& image, int iSizeClass);

#endif
