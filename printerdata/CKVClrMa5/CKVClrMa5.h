#ifndef CKV_CLRMA5_H
#define CKV_CLRMA5_H

// The printer colour-mapping library: turns an RGB image held in memory into
// the three 8-bit ink planes of a printer model, media, user mode and colour
// mode. A printing host creates the object through CreateClassOnce and calls
// the virtual operations below, whose slot order is the library's binary
// interface; the class and its operations are also exported by name.
//
// Calling order: CMSetModelTypeMode (or CMSetTypeMode), CMSetTablePath for
// the models that read colour tables, CMSetColorMode (loads the colour
// table), CMSetFadingLength or CMSetFadingLengthAdv, then any number of
// CMConvert or CMBmpConvert. After a model change the host gives the colour
// mode again. Failures are kept for GetLastErrorCode (codes in
// KVClrMaTypes.h); the conversions themselves always return true.
//
// Buffers are the host's: the library cannot check that they hold what the
// geometry and DataMode imply (a second plane set doubles the destination).

#include "KVClrMaTypes.h"
#include "KvDllBase5.h"

#include <cstdint>

class CClrMapDoc;

class __attribute__((visibility("default"))) CKVClrMa5 : public CKvDllBase5
{
public:
    explicit CKVClrMa5(void* hDll);
    virtual ~CKVClrMa5();

    // Low 16 bits colour mode, high 16 bits colour-table version.
    virtual bool CMSetColorMode(int32_t Mode);
    // MediaType: media code in bits 0 to 6, the mug flag in bit 7.
    virtual bool CMSetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode);
    // Each pointer is a tagKVBITMAP; the source's width, height and row
    // stride and both bmBits are read.
    virtual bool CMBmpConvert(int32_t* pSrcBMP, int32_t* pDstBMP, uint8_t DataMode);
    virtual bool CMConvert(uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                           uint32_t ImageHeight, uint8_t DataMode);
    // CMSetModelTypeMode(ModeType, 0, UserMode).
    virtual bool CMSetTypeMode(uint8_t ModeType, uint8_t UserMode);
    // The folder of the colour-table files, without a trailing separator.
    virtual bool CMSetTablePath(char* TablePath);
    // CMSetFadingLengthAdv(nFromTop, nFromBtn, nFromTop, nFromBtn, 128, 128).
    virtual bool CMSetFadingLength(int32_t nFromTop, int32_t nFromBtn);
    virtual bool CMSetFadingLengthAdv(int32_t nFromTop, int32_t nFromBtn, int32_t nEffPxTop, int32_t nEffPxBot,
                                      uint8_t StartValTop, uint8_t StartValBot);
    virtual int32_t GetLastErrorCode();
    // The number of colour-table versions present without a gap for colour
    // mode Mode; -1 when all 37 are present or the model reads no tables.
    virtual int32_t GetMaxCTVersion(uint16_t Mode);

private:
    CKVClrMa5(const CKVClrMa5&) = delete;
    CKVClrMa5& operator=(const CKVClrMa5&) = delete;

    CClrMapDoc* m_pClrMapDoc;
};

#endif
