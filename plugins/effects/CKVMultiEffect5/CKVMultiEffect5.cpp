// The multi-effect plug-in class: category settings, DoEffect and the
// kind-9 parameter record.

#include "CKVMultiEffect5.h"

#include "KVTool5.h"
#include "KvEffectImage.h"
#include "KvFileFormat.h"
#include "MessageSink.h"
#include "MultiEffectEngine.h"

#include <QFile>
#include <QImage>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

const KvFileMessages& Messages()
{
    static const KvFileMessages msg = KvFileMessages::MonScene();
    return msg;
}

// Tag ids of the Version entry and the sub-type entry, by category.
const uint16_t kVersionTag[CKVMultiEffect5::EFFECT_COUNT] = {0xAA01, 0xBB01, 0xCC01, 0xDD01, 0xEE01, 0xFF01};
const uint16_t kTypeTag[CKVMultiEffect5::EFFECT_COUNT] = {0xAA02, 0xBB02, 0xCC02, 0xDD02, 0xEE02, 0xFF02};

} // namespace

CKVMultiEffect5::CKVMultiEffect5(void* hDll)
    : CKvDllBase5(hDll), m_bStop(0), m_bEffectCount(EFFECT_COUNT)
{
    for (int i = 0; i < EFFECT_COUNT; ++i) {
        m_bDoEffectType[i] = 0;
        m_pDoEffectParam[i] = nullptr;
    }
}

CKVMultiEffect5::~CKVMultiEffect5() {}

int CKVMultiEffect5::setDoEffect(unsigned char bCategory, void* pBlock)
{
    if (bCategory >= EFFECT_COUNT)
        return bCategory;
    if (!pBlock) {
        m_bDoEffectType[bCategory] = 0;
        m_pDoEffectParam[bCategory] = nullptr;
        return bCategory;
    }
    m_pDoEffectParam[bCategory] = pBlock;
    m_bDoEffectType[bCategory] = static_cast<const unsigned char*>(pBlock)[4];
    return bCategory;
}

void CKVMultiEffect5::setUnDoEffect(unsigned char bCategory, unsigned char)
{
    if (bCategory >= EFFECT_COUNT)
        return;
    m_bDoEffectType[bCategory] = 0;
    m_pDoEffectParam[bCategory] = nullptr;
}

unsigned char CKVMultiEffect5::getDoEffectType(unsigned char bCategory)
{
    return bCategory < EFFECT_COUNT ? m_bDoEffectType[bCategory] : 0;
}

int CKVMultiEffect5::ClearAllEffect()
{
    for (int i = 0; i < m_bEffectCount; ++i) {
        m_bDoEffectType[i] = 0;
        m_pDoEffectParam[i] = nullptr;
    }
    return 1;
}

int CKVMultiEffect5::StopEffect()
{
    m_bStop.store(1);
    return 1;
}

bool CKVMultiEffect5::DoEffect(QImage* pSrc, QImage* pDst)
{
    m_bStop.store(0);
    if (!pSrc || !pDst || pSrc->isNull() || pDst->isNull())
        return false;
    if (pSrc->width() != pDst->width() || pSrc->height() != pDst->height())
        return false;
    if (!KvEffectFormatOk(pSrc->format()))
        return false;
    // The filters write the destination with the source's layout: a
    // destination of another format or row length is refused untouched.
    if (pDst->format() != pSrc->format() || pDst->bytesPerLine() != pSrc->bytesPerLine())
        return false;

    const int iRowBytes = int(pSrc->bytesPerLine());
    const int h = pSrc->height();
    const size_t iBytes = size_t(iRowBytes) * size_t(h);
    // Every filter reads a source W and writes the destination D, which
    // holds W on entry. The first filter reads the caller's source itself
    // when it is another buffer; a working copy is made only when the source
    // is the destination, or for the filters that follow the first.
    uint8_t* pD = pDst->bits();
    std::unique_ptr<uint8_t[]> work;
    auto copyOfD = [&]() -> const uint8_t* {
        if (!work)
            work.reset(new (std::nothrow) uint8_t[iBytes]);
        if (!work)
            return nullptr;
        std::memcpy(work.get(), pD, iBytes);
        return work.get();
    };
    const uint8_t* pW = nullptr;
    // Two images over the same pixel memory count as one.
    if (pSrc == pDst || pSrc->constBits() == pD) {
        pW = copyOfD();
    } else {
        pW = pSrc->constBits();
        std::memcpy(pD, pW, iBytes);
    }
    if (!pW)
        return false;

    multieffect::Pixels px;
    px.pW = pW;
    px.pD = pD;
    px.iWidth = pSrc->width();
    px.iHeight = h;
    px.iRowBytes = iRowBytes;
    px.iPixelBytes = pSrc->format() == QImage::Format_RGB888 ? 3 : 4;

    static const int kOrder[EFFECT_COUNT] = {5, 0, 1, 2, 3, 4};
    bool boFirst = true;
    for (int iCategory : kOrder) {
        const int iType = m_bDoEffectType[iCategory];
        if (!iType)
            continue;
        if (!boFirst) {
            px.pW = copyOfD();
            if (!px.pW)
                return false;
        }
        boFirst = false;
        switch (iCategory) {
        case 5: multieffect::DoSkinEffect(iType, px, m_bStop); break;
        case 0: multieffect::DoOldPhotoEffect(iType, px, m_bStop); break;
        case 1: multieffect::DoBlackEffect(iType, px, m_bStop); break;
        case 2: multieffect::DoTintEffect(iType, px, m_bStop); break;
        case 3: multieffect::DoFishEyeEffect(iType, px, m_bStop); break;
        default: {
            const tagKV_STYLE_EFFECT* pStyle = static_cast<const tagKV_STYLE_EFFECT*>(m_pDoEffectParam[4]);
            multieffect::DoStyleEffect(iType, px, pStyle ? pStyle->sPageWidth : 0, pStyle ? pStyle->sPageHeight : 0,
                                       m_bStop);
            return m_bStop.load() == 0;
        }
        }
        if (m_bStop.load())
            return false;
    }
    return true;
}

// ---- Parameter record -----------------------------------------------------

int CKVMultiEffect5::WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue)
{
    if (!pFile)
        return -2;
    return KvWriteTag1(pFile, sID, sType, int32_t(lValue), Messages()) == 1 ? 1 : -1;
}

int CKVMultiEffect5::WriteFileHeader(QFile* pFile, unsigned char)
{
    if (!pFile)
        return -2;
    return KvWriteFileHeader(pFile, KV_FILE_ID_MULTI_EFFECT, 2, 0, Messages()) == 1 ? 1 : -1;
}

int CKVMultiEffect5::WriteTags(QFile* pFile, unsigned char bType, void* pBlock)
{
    if (bType >= EFFECT_COUNT)
        return -1;
    if (!pFile || !pBlock)
        return -2;
    const unsigned char* p = static_cast<const unsigned char*>(pBlock);
    uint32_t lVersion;
    std::memcpy(&lVersion, p, 4);
    uint32_t lType;
    if (bType <= 3) {
        uint16_t s;
        std::memcpy(&s, p + 4, 2);
        lType = s; // all 16 bits
    } else {
        lType = p[4];
    }
    // Both entries are tried; one that fails makes the record fail.
    const int iVersion = WriteTag1(pFile, kVersionTag[bType], KV_TAG_ULONG, long(int32_t(lVersion)));
    const int iType = WriteTag1(pFile, kTypeTag[bType], KV_TAG_BYTE, long(lType));
    return iVersion == 1 && iType == 1 ? 1 : -1;
}

int CKVMultiEffect5::Save(QFile* pFile, unsigned char bType, void* pBlock)
{
    if (!pFile || !pBlock || bType >= EFFECT_COUNT)
        return -2;
    if (WriteFileHeader(pFile, bType) != 1)
        return -1;
    return WriteTags(pFile, bType, pBlock);
}

int CKVMultiEffect5::ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count,
                                    bool* pboSwap)
{
    const int iResult =
        KvReadFileHeader(pFile, KV_FILE_ID_MULTI_EFFECT, psTag1Count, psTag2Count, pboSwap, Messages());
    return iResult == 1 ? 1 : (iResult == -2 ? -2 : -1);
}

int CKVMultiEffect5::ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short, bool boSwap,
                              unsigned char bType, void* pBlock)
{
    if (!pFile || !pBlock || bType >= EFFECT_COUNT)
        return -2;
    unsigned char blocks[EFFECT_COUNT][BLOCK_SIZE];
    std::memset(blocks, 0, sizeof(blocks));

    std::vector<KV_FILE_TAG1> tags(sTag1Count);
    const qint64 iWant = qint64(sTag1Count) * qint64(sizeof(KV_FILE_TAG1));
    if (iWant > 0 && pFile->read(reinterpret_cast<char*>(tags.data()), iWant) != iWant) {
        tessel::ShowError(Messages().strTag1Read);
        return -1;
    }
    for (KV_FILE_TAG1& t : tags) {
        if (boSwap)
            KvSwapTag1(&t);
        int iBlock = -1;
        bool boVersion = false;
        for (int i = 0; i < EFFECT_COUNT; ++i) {
            if (t.sTagID == kVersionTag[i]) {
                iBlock = i;
                boVersion = true;
            } else if (t.sTagID == kTypeTag[i]) {
                iBlock = i;
            }
        }
        if (iBlock < 0)
            return -1; // a tag outside the table ends the read, without a message
        if (boVersion) {
            const uint32_t v = uint32_t(t.lOffset);
            std::memcpy(blocks[iBlock], &v, 4);
        } else if (iBlock <= 3) {
            const uint16_t s = uint16_t(uint32_t(t.lOffset) & 0xFFu);
            std::memcpy(blocks[iBlock] + 4, &s, 2);
        } else {
            blocks[iBlock][4] = uint8_t(uint32_t(t.lOffset) & 0xFFu);
        }
    }
    uint32_t lCallerVersion;
    std::memcpy(&lCallerVersion, pBlock, 4);
    std::memcpy(pBlock, blocks[bType], BLOCK_SIZE);
    uint32_t lStored;
    std::memcpy(&lStored, blocks[bType], 4);
    return lStored < lCallerVersion ? -1 : 1;
}

int CKVMultiEffect5::Load(QFile* pFile, unsigned char bType, void* pBlock)
{
    if (!pFile || !pBlock || bType >= EFFECT_COUNT)
        return -2;
    unsigned short sTag1 = 0, sTag2 = 0;
    bool boSwap = false;
    if (ReadFileHeader(pFile, &sTag1, &sTag2, &boSwap) != 1)
        return -1;
    return ReadTags(pFile, sTag1, sTag2, boSwap, bType, pBlock);
}
