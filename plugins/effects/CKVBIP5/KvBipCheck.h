#ifndef KV_BIP_CHECK_H
#define KV_BIP_CHECK_H

// Argument checks shared by the image operations of CKVBIP5.

#include "KvBipImage.h"

#include <QImage>

// True for the formats the filters take: RGB32, ARGB32, ARGB32_Premultiplied, RGB888.
inline bool KvBipFormatOk(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied ||
           f == QImage::Format_RGB888;
}

// -2 when the two images differ in format or size, or the format is not
// one of the four; else 1 and the view of both images.
inline int KvBipMakeView(QImage* pSrc, QImage* pDst, KvBipImage* pView)
{
    if (pSrc->format() != pDst->format() || !KvBipFormatOk(pDst->format()))
        return -2;
    if (pSrc->width() != pDst->width() || pSrc->height() != pDst->height())
        return -2;
    if (pSrc->width() < 1 || pSrc->height() < 1)
        return -2;
    // The destination is detached first, so that an image sharing its
    // buffer with the source never writes into the source's pixels.
    pView->pDst = pDst->bits();
    pView->pSrc = pSrc == pDst ? pView->pDst : pSrc->constBits();
    pView->iWidth = pSrc->width();
    pView->iHeight = pSrc->height();
    pView->iSrcBpl = int(pSrc->bytesPerLine());
    pView->iDstBpl = int(pDst->bytesPerLine());
    pView->iStep = pDst->format() == QImage::Format_RGB888 ? 3 : 4;
    return 1;
}

#endif
