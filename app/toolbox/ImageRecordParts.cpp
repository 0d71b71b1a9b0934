/*
 * Reads and writes single fields of a picture record in place, with null checks first so that a
 * missing record or scene changes nothing.
 */
#include "ImageRecordParts.h"

#include "CKvMonScene5.h"
#include "MinilabImageInfo.h"

#include <algorithm>
#include <iterator>

bool IsPlacementEmpty(const MINILAB_IMAGE_INFO* pInfo, int iSizeIndex)
{
    // False here means only "not known to be empty", so it does not prove that a placement exists.
    if (!pInfo || iSizeIndex < 0)
        return false;
    // The index wraps over the slots: with 7 of them, index 9 reads slot 2.
    const MINILAB_IMAGE_REGION& place = pInfo->stImageRegion[iSizeIndex % MINILAB_SIZE_SLOTS];
    return place.dWidth == 0.0 && place.dHeight == 0.0;
}

int StorePlacementFromScene(MINILAB_IMAGE_INFO* pInfo, int iSizeIndex, CKvMonScene5* pScene)
{
    if (!pInfo || !pScene || iSizeIndex < 0)
        return 0;
    void* pLayer = pScene->GetLayer(1);
    if (!pLayer)
        return 0;
    MINILAB_IMAGE_REGION& place = pInfo->stImageRegion[iSizeIndex % MINILAB_SIZE_SLOTS];
    return pScene->GetLayerPosInfo(pLayer, &place.dCenterX, &place.dCenterY, &place.dWidth, &place.dHeight, &place.fAngle);
}

void CopyPrintCounts(MINILAB_IMAGE_INFO* pDst, const MINILAB_IMAGE_INFO* pSrc)
{
    // std::copy must not write into its own source range, hence the pDst == pSrc test.
    if (!pDst || !pSrc || pDst == pSrc)
        return;
    std::copy(std::begin(pSrc->iPrintCount), std::end(pSrc->iPrintCount), std::begin(pDst->iPrintCount));
    std::copy(std::begin(pSrc->iMattePrintCount), std::end(pSrc->iMattePrintCount),
              std::begin(pDst->iMattePrintCount));
}
