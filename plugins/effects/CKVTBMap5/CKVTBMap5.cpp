/*
 * Applies tone and colour tables to images and stores their settings as records in a file.
 * SetTBMapParam folds settings into the table object owned by m_pDoc, and ApplyTBMap2Image checks
 * both images before mapping one through it, so settings have to come first. StopProcess raises a
 * flag in that same object. The record methods do not touch the document: they pass one shared
 * description, s_record, to common routines together with the caller's block.
 */
#include "CKVTBMap5.h"
#include "CTableMapDoc.h"
#include "KvEffectImage.h"
#include "KvParamRecord.h"

#include <QFile>
#include <QImage>

#include <new>

namespace {

// Gives the seven entries shared by the block types that use tagKVTBMAP_PARAM; base 0xAA00 yields
// the IDs 0xAA01 to 0xAA07. The number after each offset equals the member's width in bytes, so
// changing a member's type means changing its entry too.
#define KV_TBMAP_FIELDS(block, base)                                                   \
    {block, base + 1, 2, offsetof(tagKVTBMAP_PARAM, nVersion), 1, 1},                  \
        {block, base + 2, 2, offsetof(tagKVTBMAP_PARAM, nChannel), 1, 0},              \
        {block, base + 3, 2, offsetof(tagKVTBMAP_PARAM, nOffsetN), 1, 0},              \
        {block, base + 4, 2, offsetof(tagKVTBMAP_PARAM, nOffsetP), 1, 0},              \
        {block, base + 5, 3, offsetof(tagKVTBMAP_PARAM, nMin), 2, -100},               \
        {block, base + 6, 3, offsetof(tagKVTBMAP_PARAM, nMax), 2, 100},                \
        {block, base + 7, 3, offsetof(tagKVTBMAP_PARAM, nVal), 2, 0}

// The kind-7 records of the table map: one field per tag, in the order the
// tags are written.
const KvParamField s_fields[] = {
    KV_TBMAP_FIELDS(1, 0xAA00),
    KV_TBMAP_FIELDS(2, 0xAB00),
    KV_TBMAP_FIELDS(3, 0xAC00),
    KV_TBMAP_FIELDS(4, 0xAD00),
    KV_TBMAP_FIELDS(8, 0xAE00),
    {5, 0xED01, 7, offsetof(tagKVGAMMA_PARAM, fGamma), 4, 1.0},
    {7, 0xBA01, 2, offsetof(tagKVLEVELS_PARAM, nVersion), 1, 1},
    {7, 0xBA02, 2, offsetof(tagKVLEVELS_PARAM, nChannel), 1, 3},
    {7, 0xBA03, 5, offsetof(tagKVLEVELS_PARAM, lInLow), 4, 0},
    {7, 0xBA04, 5, offsetof(tagKVLEVELS_PARAM, lInHigh), 4, 255},
    {7, 0xBA05, 5, offsetof(tagKVLEVELS_PARAM, lOutLow), 4, 0},
    {7, 0xBA06, 5, offsetof(tagKVLEVELS_PARAM, lOutHigh), 4, 255},
    {7, 0xBA07, 7, offsetof(tagKVLEVELS_PARAM, fGamma), 4, 1.0},
    {10, 0xCA01, 2, offsetof(tagKVMONO_PARAM, nVersion), 1, 1},
    {10, 0xCA02, 2, offsetof(tagKVMONO_PARAM, nMode), 1, 1},
    {10, 0xCA03, 2, offsetof(tagKVMONO_PARAM, nParam), 1, 0},
    {10, 0xCA04, 7, offsetof(tagKVMONO_PARAM, fParam1), 4, 0},
    {10, 0xCA05, 7, offsetof(tagKVMONO_PARAM, fParam2), 4, 0},
    {10, 0xCA06, 7, offsetof(tagKVMONO_PARAM, fParam3), 4, 0},
    {11, 0xDA01, 2, offsetof(tagAUTOCOLORRZ7_PARAM, nVersion), 1, 1},
    {11, 0xDA02, 2, offsetof(tagAUTOCOLORRZ7_PARAM, nMode), 1, 1},
    {11, 0xDA03, 4, offsetof(tagAUTOCOLORRZ7_PARAM, nMinPercent), 2, 5},
    {11, 0xDA04, 4, offsetof(tagAUTOCOLORRZ7_PARAM, nMaxPercent), 2, 995},
};
// Bytes copied over the caller's block by Load: the whole block (for the
// automatic correction its image pointer too, which becomes null), only the
// float for the gamma, nothing for types 6 and 9.
const KvParamBlock s_blocks[] = {
    {1, 128, true}, {2, 128, true}, {3, 128, true}, {4, 128, true}, {5, 4, false}, {6, 0, false},
    {7, 144, true}, {8, 128, true}, {9, 0, false}, {10, 128, true},
    {11, int(sizeof(tagAUTOCOLORRZ7_PARAM)), true},
};
// The counts come from the array sizes, so a new field or block entry is picked up without further
// edits.
const KvParamRecordDesc s_record = {KV_FILE_ID_BR_TBMAP, s_fields, int(sizeof(s_fields) / sizeof(s_fields[0])),
                                    s_blocks, int(sizeof(s_blocks) / sizeof(s_blocks[0])), true};

KvFileMessages Messages()
{
    return KvFileMessages::ForPrefix(QStringLiteral("MonScene"));
}

} // namespace

// A failed allocation leaves the pointer null instead of throwing. The table methods then return
// -3, while the record methods below still work.
CKVTBMap5::CKVTBMap5(void* hDll) : CKvDllBase5(hDll), m_pDoc(new (std::nothrow) CTableMapDoc) {}

CKVTBMap5::~CKVTBMap5()
{
    delete m_pDoc;
}

int CKVTBMap5::ResetAll()
{
    if (!m_pDoc)
        return -3;
    m_pDoc->m_table.ResetAll();
    return 1;
}

// The pointer carries no type or size, so the caller must pass the block that belongs to bType. A
// missing document is reported before a null block.
int CKVTBMap5::SetTBMapParam(unsigned char bType, void* pParam)
{
    if (!m_pDoc)
        return -3;
    if (!pParam)
        return -2;
    return m_pDoc->m_table.SetParam(bType, pParam);
}

int CKVTBMap5::ApplyTBMap2Image(QImage* pSrc, QImage* pDst)
{
    if (!m_pDoc)
        return -3;
    if (!pSrc || !pDst)
        return -2;
    // The formats are compared first, so checking the destination's format covers the source as
    // well.
    if (pSrc->format() != pDst->format() || !KvEffectFormatOk(pDst->format()))
        return -2;
    if (pSrc->width() != pDst->width() || pSrc->height() != pDst->height())
        return -2;
    return m_pDoc->m_table.Apply(pSrc, pDst);
}

int CKVTBMap5::StopProcess()
{
    if (!m_pDoc)
        return -3;
    // Relaxed order is enough because the flag announces no other data.
    m_pDoc->m_table.m_boStop.store(true, std::memory_order_relaxed);
    return 1;
}

// ---- Record -----------------------------------------------------------------------

int CKVTBMap5::Save(QFile* pFile, unsigned char bType, void* pParam)
{
    return KvParamSave(pFile, s_record, bType, pParam, Messages());
}

int CKVTBMap5::Load(QFile* pFile, unsigned char bType, void* pParam)
{
    return KvParamLoad(pFile, s_record, bType, pParam, Messages());
}

int CKVTBMap5::WriteFileHeader(QFile* pFile, unsigned char bType)
{
    return KvParamWriteHeader(pFile, s_record, bType, Messages());
}

int CKVTBMap5::WriteTags(QFile* pFile, unsigned char bType, void* pParam)
{
    return KvParamWriteTags(pFile, s_record, bType, pParam, Messages());
}

int CKVTBMap5::WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue)
{
    // long has 64 bits on some platforms and 32 on others. The cast gives the tag the same width
    // everywhere, so values must fit in 32 bits.
    return KvWriteTag1(pFile, sID, sType, static_cast<int32_t>(lValue), Messages());
}

int CKVTBMap5::WriteTag2(QFile* pFile, unsigned short sID, unsigned short sType, float fValue)
{
    return KvWriteTag2(pFile, sID, sType, fValue, Messages());
}

int CKVTBMap5::ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count, bool* pboSwap)
{
    return KvParamReadHeader(pFile, s_record, psTag1Count, psTag2Count, pboSwap, Messages());
}

// The counts and the swap flag are those that ReadFileHeader hands back, so the header has to be
// read first.
int CKVTBMap5::ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boSwap,
                        unsigned char bType, void* pParam)
{
    return KvParamReadTags(pFile, s_record, sTag1Count, sTag2Count, boSwap, bType, pParam, Messages());
}
