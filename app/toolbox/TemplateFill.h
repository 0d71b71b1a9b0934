#ifndef TESSEL_TEMPLATE_FILL_H
#define TESSEL_TEMPLATE_FILL_H

// Filling the photo windows of a work's template scene, one window per
// call, with the item's picture: the print production composes a template
// page this way on its printer's thread, with the scene of its own printer
// slot.

#include <QRectF>
#include <QSize>

class CKvMonScene5;
class QImage;
class QString;
struct MINILAB_IMAGE_INFO;
struct MINILAB_PRINTER_SLOT;
struct MINILAB_WORK_INFO;

// One window's fill, built by the print production.
struct MINILAB_FRAME_FILL_REQUEST
{
    int iPrinterIndex = 0;
    int iItemIndex = 0;
    int iReserved1 = 0;
    int iReserved2 = 0;
    int iPaperCode = 0; // paper-size bit of the print: 1, 2, 4, 8, 16, 32 or 64
    int iReserved3 = 0;
    // The part of the item's page that the window shows, in the pixels of
    // the placement; a width or height of 0: the whole page.
    QRectF rcRegion;
    QImage* pImage = nullptr; // the item's picture; may be turned in place
    // The picture's own size as its item frames it, when pImage was read
    // smaller (what the item's red-eye circles are recorded against); an
    // empty size: pImage's own.
    QSize szFramed;
    MINILAB_WORK_INFO* pWork = nullptr;
    MINILAB_IMAGE_INFO* pItem = nullptr;
};

// Fills window iFrame (0 loads the work's template into the slot's scene
// first) with the picture, placed by the item's placement of the request's
// size (scaled from the region to the print size), when the window has no
// layer yet. Without a region, a picture whose orientation differs from the
// print's is turned by 90 degrees first. A new item of an index-print work
// also adds the window's page to the slot's index thumbnails. The item's
// placement is left as it was. 0 when the request lacks its picture, work
// or item, else 1.
int RotateImage(MINILAB_FRAME_FILL_REQUEST* pRequest, int iFrame, MINILAB_PRINTER_SLOT* pSlot);

// The ID photos of the work's ID template, read on pScene as a load of
// files reads them: the template loaded, the print size taken from its
// focused window, one window record per nested scene with the reference
// lines of its conditions (from the ID auto-fit of strAppFolder; a window
// with conditions is left out when that cannot be loaded; one without
// takes the print size). True when the print size was set.
bool ReadIDTemplateWindows(CKvMonScene5* pScene, const QString& strAppFolder, MINILAB_WORK_INFO* pWork);

// The pixel size of a (sub-)scene's montage from its own size, units and
// resolution, fractions dropped: the size of a template's window.
QSize MontagePixelSize(CKvMonScene5* pScene);

#endif
