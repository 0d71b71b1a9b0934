/*
 * Checks the caller's images and parameter block, turns the two QImages into one plain pixel view
 * and hands that to the engine. The two removals share one set of argument checks, while the two
 * face corrections go through a common runner that also works out the face rectangle. The engine
 * is created with the object, lives as long as it does, and carries the stop flag that another
 * thread may set during a run. The record methods use no engine: they pass one table of fields and
 * blocks, with this plug-in's messages, to shared routines.
 */
#include "CKVBR5.h"
#include "CKVBR.h"
#include "KvEffectImage.h"
#include "KvParamRecord.h"

#include <QFile>
#include <QImage>

#include <cstring>
#include <new>

namespace {

// -2 when the images differ in format or size, are empty or are not 32-bit;
// else 1 and the view of both.
int MakeView(QImage* pSrc, QImage* pDst, KvBrImage* pView)
{
    // The predicate limits the accepted formats, so the engine can step 4 bytes per pixel without
    // looking at the format again.
    return KvMakeImageView(pSrc, pDst, KvIs32BitFormat, pView);
}

// -3 without the engine, -2 for a null argument or images the removals do
// not take, else 1 and the view of both images.
int CheckArguments(const CKVBR* pEngine, QImage* pSrc, QImage* pDst, const void* pParam, KvBrImage* pImg)
{
    // The engine is tested first, so a call without one gives -3 even when its arguments are null
    // too.
    if (!pEngine)
        return -3;
    if (!pSrc || !pDst || !pParam)
        return -2;
    if (MakeView(pSrc, pDst, pImg) != 1)
        return -2;
    return 1;
}

// The ID-photo corrections over the face rectangle of a tagKV_IDBBI_PARAM
// block: -3 without an engine or a block, -2 for bad images, 0 when the
// rectangle is empty, a negative result of the engine, else 1.
int RunOnFace(CKVBR* pEngine, int (CKVBR::*pfnRun)(const KvBrImage&, int, int, int, int), QImage* pSrc,
              QImage* pDst, void* pParam)
{
    // A null block counts as -3 here, but as -2 in CheckArguments; callers of the two groups see
    // different codes for the same mistake.
    if (!pEngine || !pParam)
        return -3;
    if (!pSrc || !pDst)
        return -2;
    KvBrImage img;
    if (MakeView(pSrc, pDst, &img) != 1)
        return -2;
    int l = 0, t = 0, w = 0, h = 0;
    // The engine methods require a rectangle that is not empty, so an empty one must end here,
    // before the call.
    if (!KvFaceRect(*static_cast<const tagKV_IDBBI_PARAM*>(pParam), img.iWidth, img.iHeight, &l, &t, &w, &h))
        return 0;
    const int r = (pEngine->*pfnRun)(img, l, t, w, h);
    // Any result that is not negative becomes 1, so an engine result of 0 is reported as done; 0
    // from this function means only an empty rectangle.
    return r < 0 ? r : 1;
}

// The kind-7 records of the background removal: one field per tag, in the
// order the tags are written.
const KvParamField s_fields[] = {
    {1, 0xAA01, 2, offsetof(tagKV_BR_PARAM, Version), 1, 1},
    {1, 0xAA02, 2, offsetof(tagKV_BR_PARAM, Mode), 1, 0},
    {1, 0xAA03, 2, offsetof(tagKV_BR_PARAM, SampMode), 1, 0},
    {1, 0xAA04, 2, offsetof(tagKV_BR_PARAM, r), 1, 0},
    {1, 0xAA05, 2, offsetof(tagKV_BR_PARAM, g), 1, 0},
    {1, 0xAA06, 2, offsetof(tagKV_BR_PARAM, b), 1, 0},
    {1, 0xAA07, 2, offsetof(tagKV_BR_PARAM, nVal_H), 1, 35},
    {1, 0xAA08, 2, offsetof(tagKV_BR_PARAM, nVal_S), 1, 40},
    {1, 0xAA09, 2, offsetof(tagKV_BR_PARAM, nVal_L), 1, 0},
    {1, 0xAA0A, 4, offsetof(tagKV_BR_PARAM, x), 2, 20},
    {1, 0xAA0B, 4, offsetof(tagKV_BR_PARAM, y), 2, 20},
    {1, 0xAA0C, 3, offsetof(tagKV_BR_PARAM, feather_size), 2, 0},
    {2, 0xAB01, 2, offsetof(tagKV_IDBBI_PARAM, Version), 1, 1},
    {2, 0xAB02, 2, offsetof(tagKV_IDBBI_PARAM, Mode), 1, 1},
    {2, 0xAB03, 2, offsetof(tagKV_IDBBI_PARAM, parameter1), 1, 0},
    {2, 0xAB04, 2, offsetof(tagKV_IDBBI_PARAM, parameter2), 1, 0},
    {2, 0xAB05, 2, offsetof(tagKV_IDBBI_PARAM, parameter3), 1, 0},
    {2, 0xAB06, 2, offsetof(tagKV_IDBBI_PARAM, parameter4), 1, 0},
    {2, 0xAB07, 2, offsetof(tagKV_IDBBI_PARAM, parameter5), 1, 0},
    {2, 0xAB08, 2, offsetof(tagKV_IDBBI_PARAM, parameter6), 1, 0},
    {2, 0xAB09, 6, offsetof(tagKV_IDBBI_PARAM, Rect_Left), 4, 0},
    {2, 0xAB0A, 6, offsetof(tagKV_IDBBI_PARAM, Rect_Top), 4, 0},
    {2, 0xAB0B, 6, offsetof(tagKV_IDBBI_PARAM, Rect_Width), 4, 0},
    {2, 0xAB0C, 6, offsetof(tagKV_IDBBI_PARAM, Rect_Height), 4, 0},
    {2, 0xAB0D, 7, offsetof(tagKV_IDBBI_PARAM, FaceCoord_Face_fLeft), 4, 0},
    {2, 0xAB0E, 7, offsetof(tagKV_IDBBI_PARAM, FaceCoord_Face_fTop), 4, 0},
    {2, 0xAB0F, 7, offsetof(tagKV_IDBBI_PARAM, FaceCoord_Face_fWidth), 4, 0},
    {2, 0xAB10, 7, offsetof(tagKV_IDBBI_PARAM, FaceCoord_Face_fHeight), 4, 0},
    {2, 0xAB12, 7, offsetof(tagKV_IDBBI_PARAM, angle), 4, 0},
    {3, 0xAC01, 2, offsetof(tagKV_IDBR_PARAM, Version), 1, 1},
    {3, 0xAC02, 2, offsetof(tagKV_IDBR_PARAM, Mode), 1, 1},
    {3, 0xAC03, 6, offsetof(tagKV_IDBR_PARAM, left_eye_x), 4, 0},
    {3, 0xAC04, 6, offsetof(tagKV_IDBR_PARAM, left_eye_y), 4, 0},
    {3, 0xAC05, 6, offsetof(tagKV_IDBR_PARAM, right_eye_x), 4, 0},
    {3, 0xAC06, 6, offsetof(tagKV_IDBR_PARAM, right_eye_y), 4, 0},
};
const KvParamBlock s_blocks[] = {
    {1, int(sizeof(tagKV_BR_PARAM)), true},
    {2, int(sizeof(tagKV_IDBBI_PARAM)), true},
    {3, int(sizeof(tagKV_IDBR_PARAM)), true},
};
// The field count follows the table by itself, but the block count 3 is written by hand and must
// change together with s_blocks. The first number of a field row names the block type it belongs
// to.
const KvParamRecordDesc s_record = {KV_FILE_ID_BR_TBMAP, s_fields, int(sizeof(s_fields) / sizeof(s_fields[0])),
                                    s_blocks, 3, true};

// Starts from the common set of texts for the prefix and replaces the two that differ for this
// record.
KvFileMessages Messages()
{
    KvFileMessages m = KvFileMessages::ForPrefix(QStringLiteral("MonScene"));
    m.strHeaderRead = QStringLiteral("MonScene1: Can't BR Read KV_FILE_HEADER!");
    m.strTag1Read = QStringLiteral("MonScene: Can't BR Read KV_FILE_TAG1!");
    return m;
}

} // namespace

// A failed allocation leaves a null engine instead of throwing; the effects then answer -3, while
// the record methods still work.
CKVBR5::CKVBR5(void* hDll) : CKvDllBase5(hDll), m_pEngine(new (std::nothrow) CKVBR) {}

CKVBR5::~CKVBR5()
{
    delete m_pEngine;
}

int CKVBR5::StopProcess()
{
    // Relaxed order is enough because the flag publishes no other data; the running thread only
    // has to see the flag itself.
    if (m_pEngine)
        m_pEngine->m_boStop.store(true, std::memory_order_relaxed);
    return 1;
}

// Works in place on the destination. When the images differ, the destination already holds the
// copied source before the engine starts, so it has changed even if the result is 0 or -1.
int CKVBR5::Background_Removal_Image(QImage* pSrc, QImage* pDst, void* pParam)
{
    KvBrImage img;
    const int iCheck = CheckArguments(m_pEngine, pSrc, pDst, pParam, &img);
    if (iCheck != 1)
        return iCheck;
    const tagKV_BR_PARAM& param = *static_cast<const tagKV_BR_PARAM*>(pParam);
    // The fields are unsigned, so only upper limits are tested. The sampling point matters only
    // with SampMode 2: on an image 10 pixels wide, x = 20 passes with SampMode 0 but gives -2 with
    // SampMode 2.
    if (param.Mode > 3 || param.SampMode > 2 ||
        (param.SampMode == 2 && (param.x > img.iWidth || param.y > img.iHeight)))
        return -2;
    // The removal corrects the spill in the colours it reads: it works on
    // the destination, so that the source is never changed.
    if (pSrc != pDst) {
        // Rows are copied one at a time because the two images may have different line lengths in
        // bytes; only the pixels are copied, not any padding.
        const size_t iBytes = static_cast<size_t>(img.iWidth) * 4;
        for (int y = 0; y < img.iHeight; ++y)
            std::memcpy(img.Dst(0, y), img.Src(0, y), iBytes);
    }
    KvBrImage work = img;
    // Address and line length must be switched together, or rows after the first would be read
    // from the wrong place.
    work.pSrc = img.pDst;
    work.iSrcBpl = img.iDstBpl;
    return m_pEngine->BackgroundRemoval(work, param);
}

int CKVBR5::ID_Background_Brightness_Image(QImage* pSrc, QImage* pDst, void* pParam)
{
    return RunOnFace(m_pEngine, &CKVBR::SkinTone, pSrc, pDst, pParam);
}

int CKVBR5::ID_Background_AutoLevel(QImage* pSrc, QImage* pDst, void* pParam)
{
    return RunOnFace(m_pEngine, &CKVBR::AutoLevel, pSrc, pDst, pParam);
}

int CKVBR5::ID_Background_Removal_Image(QImage* pSrc, QImage* pDst, void* pParam)
{
    KvBrImage img;
    const int iCheck = CheckArguments(m_pEngine, pSrc, pDst, pParam, &img);
    if (iCheck != 1)
        return iCheck;
    // Source and destination stay separate here, with no copy made first, and the eye positions go
    // to the engine unchecked.
    return m_pEngine->IDRemoval(img, *static_cast<const tagKV_IDBR_PARAM*>(pParam));
}

// ---- Record -----------------------------------------------------------------------

int CKVBR5::Save(QFile* pFile, unsigned char bType, void* pParam)
{
    return KvParamSave(pFile, s_record, bType, pParam, Messages());
}

int CKVBR5::Load(QFile* pFile, unsigned char bType, void* pParam)
{
    return KvParamLoad(pFile, s_record, bType, pParam, Messages());
}

int CKVBR5::WriteFileHeader(QFile* pFile, unsigned char bType)
{
    return KvParamWriteHeader(pFile, s_record, bType, Messages());
}

int CKVBR5::WriteTags(QFile* pFile, unsigned char bType, void* pParam)
{
    return KvParamWriteTags(pFile, s_record, bType, pParam, Messages());
}

int CKVBR5::WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue)
{
    // The record stores 32 bits, while long has 64 on some platforms; a value outside the 32-bit
    // range does not survive the cast.
    return KvWriteTag1(pFile, sID, sType, static_cast<int32_t>(lValue), Messages());
}

int CKVBR5::WriteTag2(QFile* pFile, unsigned short sID, unsigned short sType, float fValue)
{
    return KvWriteTag2(pFile, sID, sType, fValue, Messages());
}

int CKVBR5::ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count, bool* pboSwap)
{
    return KvParamReadHeader(pFile, s_record, psTag1Count, psTag2Count, pboSwap, Messages());
}

// Takes the two tag counts and the swap flag that ReadFileHeader delivers, so the header has to be
// read first.
int CKVBR5::ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boSwap,
                     unsigned char bType, void* pParam)
{
    return KvParamReadTags(pFile, s_record, sTag1Count, sTag2Count, boSwap, bType, pParam, Messages());
}
