#ifndef TESSEL_RECORD_DATA_TYPES_H
#define TESSEL_RECORD_DATA_TYPES_H

// Plain records of the record and pricing object: the price tiers of one
// paper size, the tax settings, and the export settings that the main
// window hands to the business-day thread.

#include <QDate>
#include <QString>
#include <QTime>

// Price tiers of one paper size (paper index 1 4x6, 2 5x7, 3 6x8, 4 6x9,
// 5 3.5x5). A bound is the largest quantity of its tier; -1 means the tier
// has no upper bound.
struct MINILAB_PRICE_INFO
{
    int iPaperIndex = 0;
    double dUnitPrice = 0.0;
    int iQuantityMax = -1;
    double dUnitPrice2 = 0.0;
    int iQuantityMax2 = -1;
    double dUnitPrice3 = 0.0;
};

// Taxes, surcharge and rounding of every computed amount.
struct MINILAB_TAX_INFO
{
    bool bTaxExclusive = true;          // prices are net; taxes are added on top
    bool bEnableTax2 = false;           // a second tax is charged
    bool bEnableSurcharge = false;      // a fixed surcharge per order
    unsigned char byPriceCalcMethod = 0; // 1 both taxes on the net amount, 2 compound
    float fTax1Percent = 0.0f;
    float fTax2Percent = 0.0f;
    float fSurcharge = 0.0f;            // already rounded
    QString strTax1Name;
    QString strTax2Name;
    int iTaxDecimalNum = 2;
    unsigned char byTaxDecimalRoundMethod = 1; // method of CStationTool::RoundPrice
};

// The business-day and export settings, copied out of the record object
// after every settings load.
struct MINILAB_LOG_EXPORT_INFO
{
    bool boEnableBusinessDay = false;
    QDate dtBusinessDay;
    QTime tmBusinessDayTime;
    QString strExportFolder;
    unsigned char byExportPeriodUnit = 0;
    unsigned char byExportPeriodDay = 0;
    QString strDataIntervalSymbol;
    int iFileKeepPeriodDay = 0;
    int iKeepPeriodDay = 0;
    QTime tmExportTime;
    QString strStoreName;
    QString strStoreCode;
    unsigned char byDateType = 0;
    unsigned char byMeasureUnit = 0;
    QString strHomeFolder;
};

#endif
