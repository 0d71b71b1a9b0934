// The red-eye plug-in class: argument checks, binding the images to the
// engine, and the kind-8 record of one circle.

#include "CKVRedEye5.h"

#include "KVTool5.h"
#include "KvEffectImage.h"
#include "KvFileFormat.h"
#include "MessageSink.h"
#include "RedEyeEngine.h"

#include <QFile>
#include <QImage>

#include <cstring>
#include <vector>

namespace {

const KvFileMessages& Messages()
{
    // Built once, on the first call, and shared by the readers and writers below. The prefix fills
    // in the texts, then the header-write text is replaced with its own wording.
    static const KvFileMessages msg = [] {
        KvFileMessages m = KvFileMessages::ForPrefix(QStringLiteral("RedEye"));
        m.strHeaderWrite = QStringLiteral("RedEye: Write KV_FILE_HEADER error! ");
        return m;
    }();
    return msg;
}

// The destination is written with the source's layout: it must have the
// source's size, format and row length.
bool SameLayout(const QImage* pSrc, const QImage* pDst)
{
    return pSrc->width() == pDst->width() && pSrc->height() == pDst->height() &&
           pSrc->format() == pDst->format() && pSrc->bytesPerLine() == pDst->bytesPerLine();
}

int PixelBytes(const QImage* p)
{
    // Everything but RGB888 counts as 4 bytes, so callers must pass KvEffectFormatOk before they
    // bind.
    return p->format() == QImage::Format_RGB888 ? 3 : 4;
}

// Shared by the header's entry count, the field array and the tag ID range, which must agree.
const int kFieldCount = 7;

} // namespace

CKVRedEye5::CKVRedEye5(void* hDll) : CKvDllBase5(hDll), m_pEngine(new RedEyeEngine) {}

CKVRedEye5::~CKVRedEye5()
{
    delete m_pEngine;
}

static void Bind(RedEyeEngine* pEngine, QImage* pSrc, QImage* pDst)
{
    const int bpp = PixelBytes(pSrc);
    // bits() detaches a QImage whose pixels are shared, so writes don't reach other copies. Taking
    // it before constBits() matters when both pointers name one image: the source address is then
    // read after the detach.
    uint8_t* pD = pDst->bits();
    pEngine->BindSource(pSrc->constBits(), pSrc->width(), pSrc->height(), int(pSrc->bytesPerLine()), bpp);
    pEngine->BindDestination(pD, pDst->width(), pDst->height(), int(pDst->bytesPerLine()), bpp);
}

int CKVRedEye5::initial(QImage* pSrc, QImage* pDst, tagKV_RedEyeDoc* pDoc)
{
    if (!m_pEngine || !pSrc || !pDst || !pDoc)
        return 0;
    if (!KvEffectFormatOk(pSrc->format()) || !SameLayout(pSrc, pDst))
        return 0;
    Bind(m_pEngine, pSrc, pDst);
    m_pEngine->SetDocument(reinterpret_cast<const uint8_t*>(pDoc));
    return 1;
}

// Works on the images and document bound by an earlier call to initial.
int CKVRedEye5::doRedEyeRemove()
{
    if (!m_pEngine)
        return 0;
    m_pEngine->RemoveRedEyeInImage();
    return 1;
}

int CKVRedEye5::doRedEyeRemove(QImage* pSrc, QImage* pDst, tagKV_RedEyeDoc* pDoc)
{
    if (CKVRedEye5::initial(pSrc, pDst, pDoc) != 1)
        return 0;
    return m_pEngine->RemoveRedEyeInImage();
}

int CKVRedEye5::doRedEyeRemove(QImage* pSrc, QImage* pDst, tagKV_RedEyePara* pPara)
{
    if (!m_pEngine || !pSrc || !pDst || !pPara)
        return 0;
    if (pSrc->width() != pDst->width() || pSrc->height() != pDst->height())
        return 0;
    // Going through int32_t turns 0xFFFFFFFF into -1, which the sign test catches. The 64-bit type
    // keeps centre plus radius from overflowing.
    const int64_t cx = int32_t(pPara->lRedEyeCenterX);
    const int64_t cy = int32_t(pPara->lRedEyeCenterY);
    const int64_t r = int32_t(pPara->lRedEyeRadius);
    if (cx < 0 || cy < 0 || r < 0)
        return 1;
    // A circle crossing the right or bottom edge leaves the picture unchanged and counts as
    // success. At width 100 and radius 10, centre 90 passes (100) and centre 91 does not (101).
    if (cx + r > pSrc->width() || cy + r > pSrc->height())
        return 1;
    if (!KvEffectFormatOk(pSrc->format()) || !SameLayout(pSrc, pDst))
        return 0;
    // The engine is bound even if the next test returns early. A centre equal to the width gets
    // this far only with radius 0.
    Bind(m_pEngine, pSrc, pDst);
    // A centre outside the picture is a circle outside: nothing changes.
    if (cx >= pSrc->width() || cy >= pSrc->height())
        return 1;
    m_pEngine->SetCircle(int(cx), int(cy), int(r), int(pPara->lApplyCount), int(pPara->lColorMode));
    return m_pEngine->RemoveRedEyeInCircle();
}

bool CKVRedEye5::setWorkingFolder(QString)
{
    return true;
}

int CKVRedEye5::StopProcess()
{
    if (m_pEngine)
        m_pEngine->Stop();
    return 1;
}

int CKVRedEye5::clearAlphaMask()
{
    if (!m_pEngine)
        return 0;
    m_pEngine->ClearMask();
    return 1;
}

// ---- Record ---------------------------------------------------------------------

int CKVRedEye5::WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue)
{
    // The record methods share these results: 1 for success, -2 for a null argument, -1 for a
    // failed operation.
    if (!pFile)
        return -2;
    return KvWriteTag1(pFile, sID, sType, int32_t(lValue), Messages()) == 1 ? 1 : -1;
}

int CKVRedEye5::WriteFileHeader(QFile* pFile)
{
    if (!pFile)
        return -2;
    return KvWriteFileHeader(pFile, KV_FILE_ID_RED_EYE, kFieldCount, 0, Messages()) == 1 ? 1 : -1;
}

int CKVRedEye5::WriteTags(QFile* pFile, void* pBlock)
{
    if (!pFile || !pBlock)
        return -2;
    // The block must hold at least seven 32-bit values, 28 bytes. Copying them avoids any
    // alignment demand on pBlock.
    uint32_t aField[kFieldCount];
    std::memcpy(aField, pBlock, sizeof(aField));
    // Every entry is tried; one that fails makes the record fail.
    int iResult = 1;
    // Tag IDs start at 1: field 0 is written as tag 1 and field 6 as tag 7.
    for (int i = 0; i < kFieldCount; ++i)
        if (WriteTag1(pFile, uint16_t(i + 1), KV_TAG_ULONG, long(int32_t(aField[i]))) != 1)
            iResult = -1;
    return iResult;
}

int CKVRedEye5::Save(QFile* pFile, void* pBlock)
{
    if (!pFile || !pBlock)
        return -2;
    if (WriteFileHeader(pFile) != 1)
        return -1;
    return WriteTags(pFile, pBlock);
}

int CKVRedEye5::ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count, bool* pboSwap)
{
    const int iResult = KvReadFileHeader(pFile, KV_FILE_ID_RED_EYE, psTag1Count, psTag2Count, pboSwap, Messages());
    return iResult == 1 ? 1 : (iResult == -2 ? -2 : -1);
}

int CKVRedEye5::ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short, bool boSwap, void* pBlock)
{
    if (!pFile || !pBlock)
        return -2;
    std::vector<KV_FILE_TAG1> tags(sTag1Count);
    const qint64 iWant = qint64(sTag1Count) * qint64(sizeof(KV_FILE_TAG1));
    // With no entries the read is skipped. A short read fails before pBlock is touched.
    if (iWant > 0 && pFile->read(reinterpret_cast<char*>(tags.data()), iWant) != iWant) {
        tessel::ShowError(Messages().strTag1Read);
        return -1;
    }
    tagKV_RedEyePara local;
    // Fields that have no entry in the file stay zero.
    std::memset(&local, 0, sizeof(local));
    uint32_t* aField = reinterpret_cast<uint32_t*>(&local);
    for (KV_FILE_TAG1& t : tags) {
        // The swap must come before the ID is tested, or a foreign byte order would give the wrong
        // ID.
        if (boSwap)
            KvSwapTag1(&t);
        // Other IDs are skipped, and the last of several duplicates wins.
        if (t.sTagID >= 1 && t.sTagID <= kFieldCount)
            aField[t.sTagID - 1] = uint32_t(t.lOffset);
    }
    // The caller puts the lowest version it accepts in the block's first four bytes. It is saved
    // here because the copy overwrites it. With 5 there, a file with version 4 returns -1, though
    // the block is already filled; 5 or 6 returns 1.
    uint32_t lCallerVersion;
    std::memcpy(&lCallerVersion, pBlock, 4);
    std::memcpy(pBlock, &local, sizeof(local));
    return local.lVersion < lCallerVersion ? -1 : 1;
}

int CKVRedEye5::Load(QFile* pFile, void* pBlock)
{
    if (!pFile || !pBlock)
        return -2;
    unsigned short sTag1 = 0, sTag2 = 0;
    bool boSwap = false;
    if (ReadFileHeader(pFile, &sTag1, &sTag2, &boSwap) != 1)
        return -1;
    return ReadTags(pFile, sTag1, sTag2, boSwap, pBlock);
}
