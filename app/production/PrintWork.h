#ifndef TESSEL_PRINT_WORK_H
#define TESSEL_PRINT_WORK_H

// The records the station tool's page builders, renderers and price total
// read: one work of a print job (chained into a job), its quantity price
// steps, the tax block, and the page settings attached to a picture item.

#include <QList>
#include <QString>

#include <cstdint>

#include "CKVTextDoc5.h"

class CKvListItem5;
struct tagKV_RedEyePara;

// Quantity price steps: a limit is the largest quantity that still gets the
// price before it; -1 = no upper limit.
struct PRICE_TIER
{
    double dPrice1 = 0.0;
    int iLimit1 = -1;
    double dPrice2 = 0.0;
    int iLimit2 = -1;
    double dPrice3 = 0.0;
    int iLimit3 = -1;
    double dPrice4 = 0.0;
};

struct TAX_SETTING
{
    uint8_t boAddTax = 0;      // prices do not yet include the taxes
    uint8_t boSecondTax = 0;   // the second tax applies
    uint8_t boSurcharge = 0;   // the surcharge is added
    uint8_t bCalcMethod = 1;   // 1 the two rates add up, 2 the second is charged on the first
    float fTax1 = 0.0f;        // percent
    float fTax2 = 0.0f;        // percent
    float fSurcharge = 0.0f;   // amount
    QString strTax1Name;
    QString strTax2Name;
    int iDecimals = 2;
    uint8_t bRoundMethod = 0;
};

struct MINILAB_PRINT_WORK
{
    uint8_t bWorkKind = 0;
    uint8_t bPaperSize = 0;   // 1 .. 15, see StationPagePixelSize
    uint8_t bState = 0;       // 1 = counted in a price total
    uint8_t bFitMode = 0;     // items without page settings: 0 fills the page, else fits the picture
    uint8_t boDatePrint = 0;  // 1 = date imprint
    uint8_t boWhiteBorder = 0; // 1 = white border
    short sCopies = 0;
    float fUnitPrice = 0.0f;
    float fPrice = 0.0f;
    CKvListItem5* pPhotoList = nullptr;
    MINILAB_PRINT_WORK* pNext = nullptr;
    CKvListItem5* pSceneList = nullptr;
    uint8_t bDateType = 0;    // date format index 0 .. 12
    QString strPanoramaCode;  // "28000" .. "28003"
    PRICE_TIER stPriceTier;
    uint8_t boTwoPerSheet = 0;
};

struct tagITEM_PAGE_LAYER
{
    uint8_t bLayerType = 0; // 2 text, 5 decoration picture; others skipped
    uint8_t bReserved = 0;
    uint16_t wReserved = 0;
    float fAngle = 0.0f;
    double dCenterX = 0.0;
    double dCenterY = 0.0;
    double dWidth = 0.0;
    double dHeight = 0.0;
    KV_TextDoc stTextDoc;
    QString strImageFile;
};

// The page settings of one picture item, attached as the item's item data.
// The record does not own its blocks or layers: whoever fills it releases
// them.
struct tagITEM_PAGE_SETTING
{
    QString strImageFile;
    double dCenterX = 0.0;
    double dCenterY = 0.0;
    double dWidth = 0.0;
    double dHeight = 0.0;
    float fAngle = 0.0f;
    uint8_t boIP[21] = {};
    void* pIP_Param[21] = {};
    unsigned long lIP_Bytes[21] = {};
    uint8_t bRedEyeCount = 0;
    float fRedEyeScale = 1.0f;
    tagKV_RedEyePara* pRedEye = nullptr;
    uint8_t boRotated = 0; // 1 = the page is used turned
    QList<tagITEM_PAGE_LAYER*> lstLayers;
};

// Landscape page size of a paper code in pixels (0 x 0 for codes without a
// page).
void StationPagePixelSize(int iPaperSize, int* piWidth, int* piHeight);

#endif
