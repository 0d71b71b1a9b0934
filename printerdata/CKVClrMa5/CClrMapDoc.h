#ifndef KV_CCLRMAPDOC_H
#define KV_CCLRMAPDOC_H

// The dispatcher behind CKVClrMa5: remembers the printer model and the
// colour mode and routes every call, by printer model, to the older
// algorithmic mapper, the algorithmic mapper or the colour-table mapper.

#include "CMapColorKV.h"
#include "CMapColorKVOld.h"
#include "CMapColorProfile.h"

#include <cstdint>

class CClrMapDoc
{
public:
    CClrMapDoc();
    virtual ~CClrMapDoc();

    // Which mapper serves a printer model.
    enum Route {
        routeKVOrTable0, // 3, 10: the table mapper while the colour mode is above 0
        routeKVOrTable2, // 9: the table mapper while the colour mode is above 2
        routeKV,         // 4, 6, 7, 11, 12, 13, 17, 27
        routeTable,      // 16, 24 to 26, 28 to 40, 100 to 109
        routeOldTable,   // 22, 23: older mapper; table folder and version query to the table mapper
        routeOld,        // every other value
        routeNone        // 18
    };
    static Route RouteOf(uint32_t model);

    bool CMSetColorMode(int32_t Mode);
    bool CMSetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode);
    bool CMBmpConvert(int32_t* pSrcBMP, int32_t* pDstBMP, uint8_t DataMode);
    bool CMConvert(uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                   uint32_t ImageHeight, uint8_t DataMode);
    bool CMSetTypeMode(uint8_t ModeType, uint8_t UserMode);
    bool CMSetTablePath(char* TablePath);
    bool CMSetFadingLength(int32_t nFromTop, int32_t nFromBtn);
    bool CMSetFadingLengthAdv(int32_t nFromTop, int32_t nFromBtn, int32_t nEffPxTop, int32_t nEffPxBot,
                              uint8_t StartValTop, uint8_t StartValBot);
    int32_t GetLastErrorCode() const { return m_LastErrCode; }
    int32_t GetMaxCTVersion(uint16_t Mode);

    uint32_t PrinterModel;
    int32_t ColorMode;
    int32_t m_LastErrCode;
    CMapColorKV CMapColor;
    CMapColorKVOld CMapColorOld;
    CMapColorProfile CMapColorPof;

private:
    CClrMapDoc(const CClrMapDoc&) = delete;
    CClrMapDoc& operator=(const CClrMapDoc&) = delete;
};

#endif
