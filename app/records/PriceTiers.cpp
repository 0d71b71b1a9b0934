#include "PriceTiers.h"

#include "KVTool5.h"

#include <QDomDocument>
#include <QStringList>

#include <cmath>

namespace tessel::records {

namespace {

constexpr double kMaxTierPrice = 1e9;

QString PriceSection(unsigned char bKind)
{
    switch (bKind) {
    case 1: return QStringLiteral("PricePhoto");
    case 2: return QStringLiteral("PricePrintAll");
    case 3: return QStringLiteral("PriceIndexPhoto");
    case 4: return QStringLiteral("PriceIdPhoto");
    case 5: return QStringLiteral("PriceBurnCD");
    case 7:
    case 15: return QStringLiteral("PriceFunPhotoFrame");
    case 8: return QStringLiteral("PriceFunPhotoCollage");
    case 9: return QStringLiteral("PriceFunPhotoCalendar");
    case 10: return QStringLiteral("PriceFunPhotoT-Shirt");
    case 11: return QStringLiteral("PriceFunPhotoMugs");
    default: return QString();
    }
}

QString SizePrefix(unsigned char bKind, unsigned char bSize)
{
    if (bKind == 5)
        return bSize == 0 ? QStringLiteral("CD") : QStringLiteral("DVD");
    switch (bSize) {
    case 1: return QStringLiteral("P4x6");
    case 2: return QStringLiteral("P5x7");
    case 3: return QStringLiteral("P6x8");
    case 4: return QStringLiteral("P6x9");
    case 5: return QStringLiteral("P35x5");
    default: return QString();
    }
}

bool InGroup(const PriceItem* pOther, const PriceItem* pItem)
{
    if (pItem->strItemKey == QLatin1String("0"))
        return pOther->bKind == pItem->bKind && pOther->bSize == pItem->bSize;
    return pOther->strItemKey == pItem->strItemKey && pOther->bGroupClass == pItem->bGroupClass;
}

} // namespace

bool ReadPriceTiers(unsigned char bKind, unsigned char bSize, PriceTiers* pTiers, QDomDocument* pDoc)
{
    if (!pTiers)
        return false;
    *pTiers = PriceTiers();
    pTiers->iSize = bSize;
    const QString section = PriceSection(bKind);
    if (section.isEmpty())
        return false;
    const QString prefix = SizePrefix(bKind, bSize);
    CKVTool5 tool;
    auto read = [&](const char* szKey) {
        QString v;
        tool.ReadProfile(section, prefix + QLatin1String(szKey), v, QStringLiteral("0"), pDoc);
        return v;
    };
    // A price that is no number a till could charge (not finite, or beyond
    // a billion: a damaged or hand-edited file) is read as no price.
    auto price = [&](const char* szKey) {
        bool ok = false;
        const double d = read(szKey).trimmed().toDouble(&ok);
        return ok && std::isfinite(d) && std::fabs(d) <= kMaxTierPrice ? d : 0.0;
    };
    auto limit = [&](const char* szKey) {
        bool ok = false;
        const int i = read(szKey).trimmed().toInt(&ok);
        return ok ? i : 0;
    };
    pTiers->dPrice1 = price("UnitPrice");
    pTiers->dPrice2 = price("UnitPrice_2");
    pTiers->dPrice3 = price("UnitPrice_3");
    pTiers->iLimit1 = read("Check_2") == QLatin1String("1") ? limit("QuantityMax") : -1;
    pTiers->iLimit2 = read("Check_3") == QLatin1String("1") ? limit("QuantityMax_2") : -1;
    return true;
}

float GetTierUnitPrice(unsigned char bKind, unsigned char bSize, int iQuantity, QDomDocument* pDoc, bool* pbPriced)
{
    PriceTiers t;
    const bool bPriced = ReadPriceTiers(bKind, bSize, &t, pDoc);
    if (pbPriced)
        *pbPriced = bPriced;
    if (t.iLimit1 == -1 || iQuantity <= t.iLimit1)
        return float(t.dPrice1);
    if (t.iLimit2 == -1 || iQuantity <= t.iLimit2)
        return float(t.dPrice2);
    return float(t.dPrice3);
}

int SumGroupQuantity(PriceItem* pHead, PriceItem* pItem, bool bIncludeItem)
{
    int iSum = 0;
    if (!pItem)
        return 0;
    for (PriceItem* p = pHead; p; p = p->pNext) {
        if (p->bSelected != 1 || (p == pItem && !bIncludeItem) || !InGroup(p, pItem))
            continue;
        iSum += p->sQuantity;
    }
    return iSum;
}

double OwnTierPrice(const OwnPriceList& s, int iQuantity)
{
    if (s.iLimit1 == -1 || iQuantity <= s.iLimit1)
        return s.dPrice1;
    if (s.iLimit2 == -1 || iQuantity <= s.iLimit2)
        return s.dPrice2;
    if (s.iLimit3 == -1 || iQuantity <= s.iLimit3)
        return s.dPrice3;
    return s.dPrice4;
}

void PriceItemList(PriceItem* pHead, const QString& strXmlFile)
{
    if (!pHead)
        return;
    CKVTool5 tool;
    QDomDocument doc;
    tool.InitialReadProfile(&doc, strXmlFile);
    for (PriceItem* p = pHead; p; p = p->pNext) {
        if (p->bSelected != 1)
            continue;
        bool ok = false;
        int iNumber = p->strItemKey.split(QLatin1Char('_')).value(0).toInt(&ok);
        if (!ok)
            iNumber = 0;
        if (iNumber >= 0) {
            const int iCombined = p->sQuantity + SumGroupQuantity(pHead, p, false);
            if (p->strItemKey == QLatin1String("0"))
                p->fUnitPrice = GetTierUnitPrice(p->bKind, p->bSize, iCombined, &doc);
            else if (p->bPairPrice == 0)
                p->fUnitPrice = float(OwnTierPrice(p->stOwnPrices, iCombined));
            else
                // Priced per pair: the tier of the pairs, half the copies rounded up.
                p->fUnitPrice = float(OwnTierPrice(p->stOwnPrices, (iCombined + 1) / 2));
        }
        if (p->bFixedPrice != 1)
            p->fPrice = p->fUnitPrice * float(p->sQuantity);
    }
}

} // namespace tessel::records
