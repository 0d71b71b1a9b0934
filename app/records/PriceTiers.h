#ifndef TESSEL_PRICE_TIERS_H
#define TESSEL_PRICE_TIERS_H

// Quantity-tier pricing of a list of order items: a standard product takes
// its three tiers from the price sections of a settings file, an item with
// a price list of its own from that list; all selected items of one group
// share the tier of their summed quantity.

#include <QString>

class QDomDocument;

namespace tessel::records {

struct PriceTiers
{
    int iSize = 0;
    double dPrice1 = 0.0;
    int iLimit1 = -1;
    double dPrice2 = 0.0;
    int iLimit2 = -1;
    double dPrice3 = 0.0;
};

struct OwnPriceList
{
    qint32 iReserved = 0;
    double dPrice1 = 0.0;
    qint32 iLimit1 = -1;
    double dPrice2 = 0.0;
    qint32 iLimit2 = -1;
    double dPrice3 = 0.0;
    qint32 iLimit3 = -1;
    double dPrice4 = 0.0;
    QString str1, str2, str3;
};

struct PriceItem
{
    unsigned char bKind = 0;
    unsigned char bSize = 0;
    unsigned char bSelected = 0;
    short sQuantity = 0;
    float fUnitPrice = 0.0f;
    float fPrice = 0.0f;
    PriceItem* pNext = nullptr;
    unsigned char bFixedPrice = 0;
    QString strItemKey = QStringLiteral("0");
    OwnPriceList stOwnPrices;
    unsigned char bGroupClass = 0;
    unsigned char bPairPrice = 0;
};

// Fills the tiers of a product from the loaded settings. A kind without a
// price section leaves every price at 0 and every limit at -1 and gives
// false; true otherwise.
bool ReadPriceTiers(unsigned char bKind, unsigned char bSize, PriceTiers* pTiers, QDomDocument* pDoc);

// The unit price of a product for a quantity; 0 (and *pbPriced false) for
// a kind without a price section.
float GetTierUnitPrice(unsigned char bKind, unsigned char bSize, int iQuantity, QDomDocument* pDoc,
                       bool* pbPriced = nullptr);

// The summed quantity of the selected items of pItem's group (32 bits).
int SumGroupQuantity(PriceItem* pHead, PriceItem* pItem, bool bIncludeItem);

// The unit price of an own price list for a quantity.
double OwnTierPrice(const OwnPriceList& prices, int iQuantity);

// Prices every selected item of the list with the settings file.
void PriceItemList(PriceItem* pHead, const QString& strXmlFile);

} // namespace tessel::records

#endif
