#ifndef KV_BIP_CHECK_H
#define KV_BIP_CHECK_H

// Argument checks shared by the image operations of CKVBIP5.

#include "KvBipImage.h"
#include "KvEffectImage.h"

// -2 when the two images differ in format or size, or the format is not
// RGB32, ARGB32, ARGB32_Premultiplied or RGB888; else 1 and the view of
// both images.
inline int KvBipMakeView(QImage* pSrc, QImage* pDst, KvBipImage* pView)
{
    if (KvMakeImageView(pSrc, pDst, KvEffectFormatOk, pView) != 1)
        return -2;
    pView->iStep = pDst->format() == QImage::Format_RGB888 ? 3 : 4;
    return 1;
}

#endif
