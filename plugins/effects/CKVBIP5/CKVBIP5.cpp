/*
 * Turns calls with untyped parameter blocks into runs of the filters held by one CKVBIPDoc, and
 * into reads and writes of parameter records. A filter call checks its arguments, builds a view of
 * both images, reduces the slider values to one level and then copies, when that level is neutral,
 * or runs. StopProcess reaches the same filters through the shared document. The record methods
 * keep no state: they hand s_record and the same messages to the record functions.
 */
#include "CKVBIP5.h"
#include "CKVBIPDoc.h"
#include "KvBipCheck.h"
#include "KvParamRecord.h"

#include <QFile>
#include <QImage>

#include <new>

namespace {

// The kind-6 record: one field per tag, in the order the tags are written.
const KvParamField s_fields[] = {
    {1, 0xAA01, 2, offsetof(tagKVSHARPEN_PARAM, Version), 1, 1},
    {1, 0xAA02, 2, offsetof(tagKVSHARPEN_PARAM, Mode), 1, 1},
    {1, 0xAA03, 2, offsetof(tagKVSHARPEN_PARAM, nMin), 1, 0},
    {1, 0xAA04, 2, offsetof(tagKVSHARPEN_PARAM, nMax), 1, 100},
    {1, 0xAA05, 2, offsetof(tagKVSHARPEN_PARAM, nOffset), 1, 0},
    {1, 0xAA06, 2, offsetof(tagKVSHARPEN_PARAM, nVal), 1, 0},
    {2, 0xBB01, 2, offsetof(tagKVBIP_PARAM, Version), 1, 1},
    {2, 0xBB02, 2, offsetof(tagKVBIP_PARAM, Mode), 1, 0},
    {2, 0xBB03, 2, offsetof(tagKVBIP_PARAM, nOffsetN), 1, 0},
    {2, 0xBB04, 2, offsetof(tagKVBIP_PARAM, nOffsetP), 1, 0},
    {2, 0xBB05, 3, offsetof(tagKVBIP_PARAM, nMin), 2, -100},
    {2, 0xBB06, 3, offsetof(tagKVBIP_PARAM, nMax), 2, 100},
    {2, 0xBB07, 3, offsetof(tagKVBIP_PARAM, nVal), 2, 0},
    {3, 0xCC01, 2, offsetof(tagKVLIGHT_ENH_PARAM, Version), 1, 1},
    {3, 0xCC02, 2, offsetof(tagKVLIGHT_ENH_PARAM, Mode), 1, 0},
};
const KvParamBlock s_blocks[] = {
    {1, 128, true},
    {2, 128, true},
    {3, 128, true},
};
// The field count follows the array, but the block count 3 is written by hand and must change with
// s_blocks.
const KvParamRecordDesc s_record = {KV_FILE_ID_BIP, s_fields, int(sizeof(s_fields) / sizeof(s_fields[0])),
                                    s_blocks, 3, false};

KvFileMessages Messages()
{
    return KvFileMessages::ForPrefix(QStringLiteral("MonScene"));
}

// -3 without the engine, -2 for a null argument or images the filters do
// not take, else 1 and the view of both images.
int CheckFilterArguments(const CKVBIPDoc* pDoc, QImage* pSrc, QImage* pDst, const void* pParam, KvBipImage* pImg)
{
    if (!pDoc)
        return -3;
    if (!pSrc || !pDst || !pParam)
        return -2;
    if (KvBipMakeView(pSrc, pDst, pImg) != 1)
        return -2;
    return 1;
}

} // namespace

// A failed allocation leaves m_pDoc null instead of throwing; the filters then answer -3.
CKVBIP5::CKVBIP5(void* hDll) : CKvDllBase5(hDll), m_pDoc(new (std::nothrow) CKVBIPDoc) {}

CKVBIP5::~CKVBIP5()
{
    delete m_pDoc;
}

int CKVBIP5::StopProcess()
{
    // Each Run clears its own flag as it starts, so a stop that arrives between calls does not
    // cancel the next one.
    if (m_pDoc)
        m_pDoc->Stop();
    return 1;
}

int CKVBIP5::ApplySharpeImage(QImage* pSrc, QImage* pDst, void* pParam)
{
    KvBipImage img;
    const int iCheck = CheckFilterArguments(m_pDoc, pSrc, pDst, pParam, &img);
    if (iCheck != 1)
        return iCheck;
    const tagKVSHARPEN_PARAM& param = *static_cast<const tagKVSHARPEN_PARAM*>(pParam);
    // For example, nVal 50 of nMax 100 with nOffset 0 gives 0.5 x 255 + 0.5, so 128.
    const int s = SharpenStrength(param);
    // Strong mode still has a gain of 2 and a threshold of 32 at strength 0, so running it would
    // change pixels at hard edges.
    if (s == 0) {
        img.CopyAll();
        return 1;
    }
    if (param.Mode == 2)
        return m_pDoc->m_smart.Run(img, s);
    return m_pDoc->m_sharp.Run(img, s, param.Mode == 1);
}

int CKVBIP5::ApplySaturateImage(QImage* pSrc, QImage* pDst, void* pParam)
{
    KvBipImage img;
    const int iCheck = CheckFilterArguments(m_pDoc, pSrc, pDst, pParam, &img);
    if (iCheck != 1)
        return iCheck;
    const int b = SaturationLevel(*static_cast<const tagKVBIP_PARAM*>(pParam));
    // At 128 the curve lies slightly below the identity: a pixel of 255, 0, 0 would lose some of
    // its 255. The copy keeps every colour byte.
    if (b == 128) {
        img.CopyAll();
        return 1;
    }
    return m_pDoc->m_saturation.Run(img, b);
}

int CKVBIP5::ApplySharpBlurImage(QImage*, QImage*, void*)
{
    return -2;
}

int CKVBIP5::ApplyLightEnhanceImage(QImage* pSrc, QImage* pDst, void* pParam)
{
    if (!m_pDoc)
        return -3;
    if (!pSrc || !pDst || !pParam)
        return -2;
    // Tested before the view is made, so a switched-off filter returns 0 whatever the image
    // formats. The destination is not written, unlike in the neutral cases above.
    if (static_cast<const tagKVLIGHT_ENH_PARAM*>(pParam)->Mode == 0)
        return 0;
    KvBipImage img;
    if (KvBipMakeView(pSrc, pDst, &img) != 1)
        return -2;
    return m_pDoc->m_light.Run(img);
}

// ---- Record -----------------------------------------------------------------------

int CKVBIP5::Save(QFile* pFile, unsigned char bType, void* pParam)
{
    return KvParamSave(pFile, s_record, bType, pParam, Messages());
}

// pParam must point to the struct that belongs to bType: nVal is one byte at offset 5 for type 1,
// but two bytes at offset 12 for type 2.
int CKVBIP5::Load(QFile* pFile, unsigned char bType, void* pParam)
{
    return KvParamLoad(pFile, s_record, bType, pParam, Messages());
}

int CKVBIP5::WriteFileHeader(QFile* pFile, unsigned char bType)
{
    return KvParamWriteHeader(pFile, s_record, bType, Messages());
}

int CKVBIP5::WriteTags(QFile* pFile, unsigned char bType, void* pParam)
{
    return KvParamWriteTags(pFile, s_record, bType, pParam, Messages());
}

int CKVBIP5::WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue)
{
    // long has 64 bits on some platforms; the cast passes on 32 everywhere.
    return KvWriteTag1(pFile, sID, sType, static_cast<int32_t>(lValue), Messages());
}

// Comes before ReadTags, which takes the counts and the swap flag filled in here.
int CKVBIP5::ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count, bool* pboSwap)
{
    return KvParamReadHeader(pFile, s_record, psTag1Count, psTag2Count, pboSwap, Messages());
}

int CKVBIP5::ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boSwap,
                      unsigned char bType, void* pParam)
{
    return KvParamReadTags(pFile, s_record, sTag1Count, sTag2Count, boSwap, bType, pParam, Messages());
}
