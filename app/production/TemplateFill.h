#ifndef TESSEL_TEMPLATE_FILL_H
#define TESSEL_TEMPLATE_FILL_H

// Filling the photo openings of a work's template scene, on the print
// thread of the printer whose slot scene holds the template.

#include <QImage>
#include <QRectF>

struct MINILAB_IMAGE_INFO;
struct MINILAB_PRINTER_SLOT;
struct MINILAB_WORK_INFO;

// One opening's fill request, built by the page composition.
struct MINILAB_FRAME_FILL
{
    int iPrinterIndex = 0;
    int iItemIndex = 0;
    int iPageWidth = 0;
    int iPageHeight = 0;
    int iSizeCode = 0;          // 1, 2, 4, 8, 16 or 32
    int iReserved = 0;
    QRectF rcCrop;              // no width or height: no crop
    QImage* pImage = nullptr;
    MINILAB_WORK_INFO* pWork = nullptr;
    MINILAB_IMAGE_INFO* pItem = nullptr;
};

// Places the request's image into opening iFrame of the work's template,
// loaded into the slot's scene (loaded anew for opening 0). An opening that
// holds a layer already is left as it is. 0 when the request lacks its
// image, work or item; else 1.
int RotateImage(MINILAB_FRAME_FILL* pRequest, int iFrame, MINILAB_PRINTER_SLOT* pSlot);

#endif
