/*
 * Finds an item's crop in view coordinates by two routes. The stored crop is tried first and only
 * scaled, which leaves the scene alone; when any condition for it fails, the picture is laid out
 * in the scene and a centred crop is measured from the resulting layer.
 */
#include "ItemCropRect.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CropGeometry.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "WorkPrintCounts.h"

namespace {

// The crop slot a paper's long side in print pixels selects; -1 for none.
int CropSlotOfPrintWidth(int printW)
{
    // Only exact widths match: 1844 gives slot 0, while 1843 gives -1 and so leads to the default
    // crop.
    switch (printW) {
    case 1844:
        return 0;
    case 2140:
        return 1;
    case 2434:
        return 2;
    case 2740:
        return 3;
    case 3036:
        return 4;
    case 3636:
        return 5;
    default:
        return -1;
    }
}

QRectF DefaultCrop(CKvMonScene5* scene, MINILAB_WORK_INFO* work, int index, bool bigImage, int viewW, int viewH,
                   int printW, int printH, const QImage& image)
{
    // The resize comes before the picture is added, because the layer read back below must be in
    // view pixels.
    scene->ChangeMontWidthHeight(viewW, viewH, 0, 0, true, 0);
    QImage picture = image;
    if (picture.isNull())
        picture = bigImage ? work->pItemList->GetItemImageAsImage(index, QSize(viewW, viewH))
                           : work->pItemList->GetItemThumbImage(index);
    if (picture.isNull())
        return QRectF(0, 0, 0, 0);
    scene->CreateImageFromQImage(nullptr, &picture, 4, 0, 0, 0.0f, 0x3F, QString(), 0);
    double cx = 0, cy = 0, lw = 0, lh = 0;
    float fAngle = 0;
    void* pLayer = scene->GetLayer(1);
    if (pLayer)
        scene->GetLayerPosInfo(pLayer, &cx, &cy, &lw, &lh, &fAngle);
    QRect crop;
    // A template's window goes before the item's own print size, and the paper's proportions come
    // last.
    if (!work->strIDTemplate.isEmpty()) {
        crop = CentredCropRect(QSize(int(lw), int(lh)), work->iPrintWidth, work->iPrintHeight);
    } else if (!work->lstFunTemplates.isEmpty()) {
        const QSize print = work->pItemList->GetItemPrintSize(index);
        crop = CentredCropRect(QSize(int(lw), int(lh)), print.width(), print.height());
    } else {
        crop = CentredCropRect(QSizeF(lw, lh), printW, printH);
    }
    // The crop is relative to the layer's top left corner, so that corner is added. A 400 x 400
    // layer centred at (300, 200) with a 2:1 crop at (0, 100) gives (100, 100, 400, 200).
    return QRectF(cx - lw / 2 + crop.x(), cy - lh / 2 + crop.y(), crop.width(), crop.height());
}

} // namespace

QRectF GetItemCropRect(CKvMonScene5* scene, MINILAB_WORK_INFO* work, int index, bool bigImage, int viewW,
                       int viewH, int printW, int printH, const QImage& image)
{
    return GetItemCropRect(scene, work, index, bigImage, viewW, viewH, printW, printH, image, -1);
}

QRectF GetItemCropRect(CKvMonScene5* scene, MINILAB_WORK_INFO* work, int index, bool bigImage, int viewW,
                       int viewH, int printW, int printH, const QImage& image, int iSizeClass)
{
    if (!work || !work->pItemList || !scene || viewW < 1 || viewH < 1)
        return QRectF(0, 0, 0, 0);
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* pInfo = &local;
    QRectF result;
    bool boStored = false;
    // A class outside the slots, not just -1, falls back to the print width.
    const bool bGivenClass = iSizeClass >= 0 && iSizeClass < MINILAB_SIZE_SLOTS;
    if (GetItemImageInfo(&pInfo, work, index) &&
        (bGivenClass || !(work->iPaperCode >= 14 && work->iPaperCode <= 23))) {
        const int slot = bGivenClass ? iSizeClass : CropSlotOfPrintWidth(printW);
        // A crop is stored in the pixels of the reference size; without one
        // (a kiosk order's whole-picture crop) it cannot be placed in a view.
        if (slot >= 0) {
            // Taken as a copy, so scaling it cannot alter the record's own crop.
            QRectF crop = CropRect(*pInfo, slot);
            const QSize ref = pInfo->szDownScale;
            if (crop.width() > 0 && crop.height() > 0 && ref.width() >= 1 && ref.height() >= 1) {
                result = ScaleRect(crop, QSizeF(viewW, viewH), QSizeF(ref));
                boStored = true;
            }
        }
    }
    if (!boStored)
        result = DefaultCrop(scene, work, index, bigImage, viewW, viewH, printW, printH, image);
    // The result is held by value, so it outlives the record; only the local record is cleared,
    // wherever pInfo points by now.
    ClearImageRecord(&local);
    return result;
}
