#ifndef KV_EFFECT_IMAGE_H
#define KV_EFFECT_IMAGE_H

// Image checks shared by the effect plug-ins: the pixel formats the filters
// take, and the view of a source and a destination image of one format and
// size.

#include <QImage>

// RGB32, ARGB32 and ARGB32_Premultiplied: blue, green, red, alpha at bytes 0 to 3.
inline bool KvIs32BitFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// The 32-bit formats and RGB888.
inline bool KvEffectFormatOk(QImage::Format f)
{
    return KvIs32BitFormat(f) || f == QImage::Format_RGB888;
}

// -2 when the two images differ in format or size, are empty, or the format
// is not one pfnFormatOk takes; else 1 and the view of both images (the
// first pixel bytes, the size and the row lengths). The destination is
// detached first, so that an image sharing its buffer with the source never
// writes into the source's pixels.
template <class View>
int KvMakeImageView(QImage* pSrc, QImage* pDst, bool (*pfnFormatOk)(QImage::Format), View* pView)
{
    if (pSrc->format() != pDst->format() || !pfnFormatOk(pDst->format()))
        return -2;
    if (pSrc->width() != pDst->width() || pSrc->height() != pDst->height())
        return -2;
    if (pSrc->width() < 1 || pSrc->height() < 1)
        return -2;
    pView->pDst = pDst->bits();
    pView->pSrc = pSrc == pDst ? pView->pDst : pSrc->constBits();
    pView->iWidth = pSrc->width();
    pView->iHeight = pSrc->height();
    pView->iSrcBpl = int(pSrc->bytesPerLine());
    pView->iDstBpl = int(pDst->bytesPerLine());
    return 1;
}

#endif
