// Tier prices and the total of a chain of works.

#include "CStationTool.h"
#include "PrintWork.h"

float CStationTool::GetTierPrice(const PRICE_TIER* pTier, short sQuantity)
{
    if (!pTier)
        return 0.0f;
    if (pTier->iLimit1 == -1 || pTier->iLimit1 >= sQuantity)
        return float(pTier->dPrice1);
    if (pTier->iLimit2 == -1 || pTier->iLimit2 >= sQuantity)
        return float(pTier->dPrice2);
    if (pTier->iLimit3 == -1 || pTier->iLimit3 >= sQuantity)
        return float(pTier->dPrice3);
    return float(pTier->dPrice4);
}

float CStationTool::GetTotalPrice(MINILAB_PRINT_WORK* pFirstWork, const TAX_SETTING* pTax)
{
    long double sum = 0.0L;
    // A chain that loops back on itself is cut after a million works.
    int iGuard = 0;
    for (MINILAB_PRINT_WORK* p = pFirstWork; p && iGuard < 1000000; p = p->pNext, ++iGuard) {
        if (p->bState != 1)
            continue;
        if (p->boTwoPerSheet)
            sum += static_cast<long double>((p->sCopies + 1) / 2) * p->fUnitPrice;
        else
            sum += p->fPrice;
    }
    if (!pTax)
        return CStationTool::RoundPrice(float(sum), 0, 2);
    if (pTax->boAddTax) {
        const long double t1 = pTax->fTax1 / 100.0L;
        const long double t2 = pTax->fTax2 / 100.0L;
        if (!pTax->boSecondTax)
            sum *= 1.0L + t1;
        else if (pTax->bCalcMethod == 1)
            sum *= 1.0L + t1 + t2;
        else if (pTax->bCalcMethod == 2)
            sum *= (1.0L + t1) * (1.0L + t2);
    }
    if (pTax->boSurcharge)
        sum += pTax->fSurcharge;
    return CStationTool::RoundPrice(float(sum), pTax->bRoundMethod, pTax->iDecimals);
}
