/*
 * Runs each correction as reset, fold in, apply on a table object the caller lends, so whatever
 * that object held before is lost. The apply step comes last because it maps the picture through
 * what was folded in until then.
 */
#include "ToneTables.h"

#include "CKVTBMap5.h"

#include <cstring>

namespace {

void FoldLevel(CKVTBMap5* pTables, unsigned char bType, int iChannel, int iLevel)
{
    tagKVTBMAP_PARAM param;
    std::memset(&param, 0, sizeof(param));
    param.nVersion = 1;
    param.nChannel = uint8_t(iChannel);
    param.nMin = -100;
    param.nMax = 100;
    param.nVal = int16_t(iLevel);
    pTables->SetTBMapParam(bType, &param);
}

} // namespace

int ApplyAutoColor(QImage* pDst, QImage* pSrc, CKVTBMap5* pTables)
{
    if (!pTables || !pDst || !pSrc)
        return -2;
    pTables->ResetAll();
    tagAUTOCOLORRZ7_PARAM param;
    std::memset(static_cast<void*>(&param), 0, sizeof(param));
    param.nVersion = 0;
    param.nMode = 1;
    param.nMinPercent = 5;
    param.nMaxPercent = 995;
    param.pSrcImage = pSrc;
    pTables->SetTBMapParam(11, &param);
    return pTables->ApplyTBMap2Image(pSrc, pDst);
}

// The channel levels arrive in the order 2, 0, 1; arguments given as 0, 1, 2 would move the wrong
// channels.
int ApplyChannelLevels(QImage* pDst, QImage* pSrc, int iLevel2, int iLevel0, int iLevel1, int iDarken,
                       CKVTBMap5* pTables)
{
    if (!pTables || !pDst || !pSrc)
        return -2;
    pTables->ResetAll();
    // The sign turns here: iDarken 20 is folded in as -20.
    FoldLevel(pTables, 1, 0, -iDarken);
    FoldLevel(pTables, 3, 0, iLevel0);
    FoldLevel(pTables, 3, 1, iLevel1);
    FoldLevel(pTables, 3, 2, iLevel2);
    return pTables->ApplyTBMap2Image(pSrc, pDst);
}
