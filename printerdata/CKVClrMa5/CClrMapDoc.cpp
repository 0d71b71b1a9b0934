/*
 * Holds the current printer model and colour mode and passes requests on to three colour mappers.
 * RouteOf turns the model into a route, and the route is worked out again from PrinterModel for
 * each request, so the model has to be set before the mode, folder, fading and conversion calls
 * that depend on it. Models with a mixed route choose between two mappers at conversion time, from
 * the stored ColorMode. Failures are left in m_LastErrCode, which a later success does not clear.
 */
#include "CClrMapDoc.h"

#include "KVClrMaTypes.h"

// Until a model is set, model 1 applies, which RouteOf sends to the older mapper.
CClrMapDoc::CClrMapDoc() : PrinterModel(1), ColorMode(0), m_LastErrCode(0) {}

CClrMapDoc::~CClrMapDoc() = default;

CClrMapDoc::Route CClrMapDoc::RouteOf(uint32_t model)
{
    switch (model) {
    case 3: case 10:
        return routeKVOrTable0;
    case 9:
        return routeKVOrTable2;
    case 4: case 6: case 7: case 11: case 12: case 13: case 17: case 27:
        return routeKV;
    case 16: case 24: case 25: case 26:
        return routeTable;
    case 22: case 23:
        return routeOldTable;
    case 18:
        return routeNone;
    default:
        break;
    }
    // The limits are inclusive: 28 and 40 read tables, while 41, 99 and 110 fall through to the
    // older mapper.
    if ((model >= 28 && model <= 40) || (model >= 100 && model <= 109))
        return routeTable;
    return routeOld;
}

bool CClrMapDoc::CMSetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode)
{
    PrinterModel = Model;
    switch (RouteOf(PrinterModel)) {
    // Both mappers learn the model because the colour mode, which picks one of them in CMConvert,
    // can change later without another model call.
    case routeKVOrTable0:
    case routeKVOrTable2:
        CMapColor.SetModelTypeMode(Model, MediaType, UserMode);
        CMapColorPof.SetModelTypeMode(Model, MediaType, UserMode);
        break;
    case routeKV:
        CMapColor.SetModelTypeMode(Model, MediaType, UserMode);
        break;
    case routeTable:
        CMapColorPof.SetModelTypeMode(Model, MediaType, UserMode);
        break;
    case routeOldTable:
        // These models convert with the older mapper, but their table
        // versions are asked of the table mapper: it must know the model.
        CMapColorOld.CMSetModelTypeMode(Model, MediaType, UserMode);
        CMapColorPof.SetModelTypeMode(Model, MediaType, UserMode);
        break;
    case routeOld:
        CMapColorOld.CMSetModelTypeMode(Model, MediaType, UserMode);
        break;
    case routeNone:
        break;
    }
    return true;
}

bool CClrMapDoc::CMSetTypeMode(uint8_t ModeType, uint8_t UserMode) { return CMSetModelTypeMode(ModeType, 0, UserMode); }

bool CClrMapDoc::CMSetColorMode(int32_t Mode)
{
    ColorMode = Mode;
    bool ok = true;
    // The algorithmic mapper takes just the low 16 bits, whereas the table mapper is given the
    // whole value with the table version in the high half.
    const uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(Mode) & 0xFFFF);
    switch (RouteOf(PrinterModel)) {
    case routeKVOrTable0:
    case routeTable:
        ok = CMapColorPof.SetColorMode(static_cast<uint32_t>(Mode));
        break;
    case routeKVOrTable2:
        // The whole value is compared, so a table version counts too: mode 1 with version 1 is
        // 65537, which is above 2 and goes to the table mapper.
        if (ColorMode > 2)
            ok = CMapColorPof.SetColorMode(static_cast<uint32_t>(Mode));
        else
            CMapColor.SetColorMode(low);
        break;
    case routeKV:
        CMapColor.SetColorMode(low);
        break;
    default:
        break;
    }
    if (!ok)
        m_LastErrCode = static_cast<int32_t>(CMapColorPof.m_ErrorCode);
    return ok;
}

bool CClrMapDoc::CMConvert(uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                           uint32_t ImageHeight, uint8_t DataMode)
{
    enum { none, old, kv, table } mapper = none;
    switch (RouteOf(PrinterModel)) {
    case routeKVOrTable0: mapper = ColorMode > 0 ? table : kv; break;
    case routeKVOrTable2: mapper = ColorMode > 2 ? table : kv; break;
    case routeKV: mapper = kv; break;
    case routeTable: mapper = table; break;
    case routeOldTable:
    case routeOld: mapper = old; break;
    case routeNone: mapper = none; break;
    }
    bool ok = true;
    if (mapper == table) {
        ok = CMapColorPof.Convert(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
    } else if (mapper != none && (!pOrgImage || !pDstImage)) {
        // The algorithmic mappers have nothing to read or write: report it
        // as the table mapper does.
        m_LastErrCode = kvErrData;
    } else if (mapper == kv) {
        CMapColor.Convert(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
    } else if (mapper == old) {
        CMapColorOld.CMConvert(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
    }
    if (!ok)
        m_LastErrCode = static_cast<int32_t>(CMapColorPof.m_ErrorCode);
    return true;
}

bool CClrMapDoc::CMBmpConvert(int32_t* pSrcBMP, int32_t* pDstBMP, uint8_t DataMode)
{
    if (!pSrcBMP || !pDstBMP) {
        m_LastErrCode = kvErrData;
        return true;
    }
    // Only bmBits is taken from the destination header; its buffer must suit the source's width,
    // height and row stride, which drive the conversion.
    const tagKVBITMAP* src = reinterpret_cast<const tagKVBITMAP*>(pSrcBMP);
    const tagKVBITMAP* dst = reinterpret_cast<const tagKVBITMAP*>(pDstBMP);
    return CMConvert(static_cast<uint8_t*>(src->bmBits), static_cast<uint8_t*>(dst->bmBits),
                     static_cast<uint32_t>(src->bmWidthBytes), static_cast<uint32_t>(src->bmWidth),
                     static_cast<uint32_t>(src->bmHeight), DataMode);
}

bool CClrMapDoc::CMSetTablePath(char* TablePath)
{
    switch (RouteOf(PrinterModel)) {
    case routeKVOrTable0:
    case routeKVOrTable2:
    case routeTable:
    case routeOldTable:
        CMapColorPof.CMSetTablePath(TablePath);
        break;
    // The folder is dropped on the other routes, so a host that later switches to a table model
    // has to give it after that switch.
    default:
        break;
    }
    return true;
}

bool CClrMapDoc::CMSetFadingLength(int32_t nFromTop, int32_t nFromBtn)
{
    return CMSetFadingLengthAdv(nFromTop, nFromBtn, nFromTop, nFromBtn, 128, 128);
}

bool CClrMapDoc::CMSetFadingLengthAdv(int32_t nFromTop, int32_t nFromBtn, int32_t nEffPxTop, int32_t nEffPxBot,
                                      uint8_t StartValTop, uint8_t StartValBot)
{
    switch (RouteOf(PrinterModel)) {
    case routeKVOrTable0:
    case routeKVOrTable2:
    // The algorithmic mapper takes the two lengths alone; the effect pixels and start values reach
    // the table mapper only.
    case routeKV:
        CMapColor.SetFadingLength(nFromTop, nFromBtn);
        break;
    case routeTable:
        CMapColorPof.SetFadingLength(nFromTop, nFromBtn, nEffPxTop, nEffPxBot, StartValTop, StartValBot);
        break;
    default:
        break;
    }
    return true;
}

int32_t CClrMapDoc::GetMaxCTVersion(uint16_t Mode)
{
    switch (RouteOf(PrinterModel)) {
    case routeTable:
    case routeOldTable:
        return CMapColorPof.GetMaxCTVersion(Mode);
    // The mixed routes (models 3, 9 and 10) also answer -1 here.
    default:
        return -1;
    }
}
