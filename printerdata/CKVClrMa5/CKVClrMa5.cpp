/*
 * Forwards each operation of the exported interface unchanged to a CClrMapDoc owned by the object,
 * which holds the model, the mode, the mappers and the last error. Two library objects therefore
 * do not share these settings.
 */
#include "CKVClrMa5.h"

#include "CClrMapDoc.h"

// The document lives as long as this object; copying is deleted in the header, so the pointer has
// one owner.
CKVClrMa5::CKVClrMa5(void* hDll) : CKvDllBase5(hDll), m_pClrMapDoc(new CClrMapDoc) {}

// Defined here because the header only forward-declares CClrMapDoc, and delete needs the complete
// type to run its destructor.
CKVClrMa5::~CKVClrMa5() { delete m_pClrMapDoc; }

bool CKVClrMa5::CMSetColorMode(int32_t Mode) { return m_pClrMapDoc->CMSetColorMode(Mode); }

bool CKVClrMa5::CMSetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode)
{
    return m_pClrMapDoc->CMSetModelTypeMode(Model, MediaType, UserMode);
}

bool CKVClrMa5::CMBmpConvert(int32_t* pSrcBMP, int32_t* pDstBMP, uint8_t DataMode)
{
    return m_pClrMapDoc->CMBmpConvert(pSrcBMP, pDstBMP, DataMode);
}

bool CKVClrMa5::CMConvert(uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                          uint32_t ImageHeight, uint8_t DataMode)
{
    return m_pClrMapDoc->CMConvert(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
}

bool CKVClrMa5::CMSetTypeMode(uint8_t ModeType, uint8_t UserMode)
{
    return m_pClrMapDoc->CMSetTypeMode(ModeType, UserMode);
}

bool CKVClrMa5::CMSetTablePath(char* TablePath) { return m_pClrMapDoc->CMSetTablePath(TablePath); }

bool CKVClrMa5::CMSetFadingLength(int32_t nFromTop, int32_t nFromBtn)
{
    return m_pClrMapDoc->CMSetFadingLength(nFromTop, nFromBtn);
}

bool CKVClrMa5::CMSetFadingLengthAdv(int32_t nFromTop, int32_t nFromBtn, int32_t nEffPxTop, int32_t nEffPxBot,
                                     uint8_t StartValTop, uint8_t StartValBot)
{
    return m_pClrMapDoc->CMSetFadingLengthAdv(nFromTop, nFromBtn, nEffPxTop, nEffPxBot, StartValTop, StartValBot);
}

// Reading the code does not reset it, so an earlier failure stays visible until another one
// replaces it.
int32_t CKVClrMa5::GetLastErrorCode() { return m_pClrMapDoc->GetLastErrorCode(); }

int32_t CKVClrMa5::GetMaxCTVersion(uint16_t Mode) { return m_pClrMapDoc->GetMaxCTVersion(Mode); }
