/*
 * Manages the memory behind a picture's record, so that copies of a record never share effect
 * blocks, red-eye circles or text arrays. ImageEffectBlockSize decides which effect ids may hold a
 * block and how large it is, and the functions that create, fill, clear and copy blocks rely on
 * it. A record starts in InitImageProcessParam, which overwrites pointers without freeing them,
 * and ends in ClearImageRecord, which frees them. A full copy clears its destination first and
 * then duplicates the source, while CopyImageAdjustments changes the destination in place. There
 * is no locking here, so callers must keep two threads off the same record.
 */
#include "MinilabImageInfo.h"

#include "CKVRedEye5.h"
#include "CKVTextDoc5.h"

#include <algorithm>
#include <cstring>
#include <new>

// The size also serves as the validity test for an id: a result of 0 makes the callers refuse it.
// An id added to the enumeration gets no block until it has a case here, and changing a size
// changes how many bytes SetImageEffectBlock reads from its caller's data.
int ImageEffectBlockSize(int iEffectId)
{
    switch (iEffectId) {
    case IP_SHARPEN:
    case IP_CONTRAST:
    case IP_BRIGHTNESS:
    case IP_CHANNEL_LEVEL_1:
    case IP_CHANNEL_LEVEL_2:
    case IP_CHANNEL_LEVEL_3:
    case IP_SATURATION:
    case IP_LIGHT_ENHANCE:
        return 128;
    case IP_OLD_EFFECT:
    case IP_BLACK_EFFECT:
    case IP_TINT_EFFECT:
    case IP_FISH_EYE_EFFECT:
    case IP_STYLE_EFFECT:
    case IP_SKIN_EFFECT:
        return 64;
    case IP_GAMMA:
        return int(sizeof(float));
    default:
        return 0;
    }
}

void* NewImageEffectBlock(int iEffectId)
{
    const int size = ImageEffectBlockSize(iEffectId);
    if (size <= 0)
        return nullptr;
    // The block is raw, untyped memory, so it must go back through FreeImageEffectBlock; a plain
    // delete or delete[] would not match this allocation.
    void* block = ::operator new(size_t(size));
    std::memset(block, 0, size_t(size));
    return block;
}

void FreeImageEffectBlock(void* pBlock) { ::operator delete(pBlock); }

// Needs an initialised record, because a slot that is not null is taken for a block of the right
// size. A block already there is overwritten in place, so pointers to it stay valid but see the
// new values.
void* SetImageEffectBlock(MINILAB_IMAGE_INFO* pInfo, int iEffectId, const void* pData)
{
    const int size = ImageEffectBlockSize(iEffectId);
    // This also guards the array index below: an id outside the slots has size 0 and returns here.
    if (!pInfo || size <= 0)
        return nullptr;
    if (!pInfo->pIPParam[iEffectId])
        pInfo->pIPParam[iEffectId] = NewImageEffectBlock(iEffectId);
    if (pData)
        std::memcpy(pInfo->pIPParam[iEffectId], pData, size_t(size));
    else
        std::memset(pInfo->pIPParam[iEffectId], 0, size_t(size));
    return pInfo->pIPParam[iEffectId];
}

void RemoveImageEffectBlock(MINILAB_IMAGE_INFO* pInfo, int iEffectId)
{
    // The range is tested directly rather than by block size, so ids that hold no block are
    // accepted too; freeing their null slot does nothing.
    if (!pInfo || iEffectId < 0 || iEffectId >= MINILAB_EFFECT_SLOTS)
        return;
    FreeImageEffectBlock(pInfo->pIPParam[iEffectId]);
    pInfo->pIPParam[iEffectId] = nullptr;
}

namespace {

void FreeRedEyes(MINILAB_IMAGE_INFO* p)
{
    delete[] p->pRedEyePara;
    p->pRedEyePara = nullptr;
    // The count goes to 0 together with the pointer, so no loop over the circles can run on a
    // freed array.
    p->bRedEyeCount = 0;
}

// The six arrays run in parallel and share bTextCount, so they are released together. A new
// per-layer array must be added here, in AllocImageTextLayers, in InitImageProcessParam and in
// CopyImageRecord.
void FreeTextLayers(MINILAB_IMAGE_INFO* p)
{
    delete[] p->pdTextCenterX;
    delete[] p->pdTextCenterY;
    delete[] p->pdTextWidth;
    delete[] p->pdTextHeight;
    delete[] p->pfTextAngle;
    p->pdTextCenterX = p->pdTextCenterY = p->pdTextWidth = p->pdTextHeight = nullptr;
    p->pfTextAngle = nullptr;
    // delete[] destroys the entries (their strings) from the last to the first.
    delete[] p->pTextDoc;
    p->pTextDoc = nullptr;
    p->bTextCount = 0;
}

// Copies n entries of a text array; the source may hold fewer than its count
// says only if it is broken, which the record's invariant rules out.
template <typename T> T* CopyArray(const T* src, int n)
{
    if (!src || n <= 0)
        return nullptr;
    T* dst = new T[size_t(n)];
    // Assigns element by element instead of copying bytes, because text entries own strings that
    // must be duplicated by their own assignment.
    std::copy(src, src + n, dst);
    return dst;
}

} // namespace

void AllocImageRedEyes(MINILAB_IMAGE_INFO* pInfo, int iCount)
{
    if (!pInfo)
        return;
    FreeRedEyes(pInfo);
    // The count is stored in a uint8_t. Without the cap, 300 circles would be allocated but
    // recorded as 44 (300 - 256).
    iCount = std::min(iCount, 255);
    if (iCount <= 0)
        return;
    // The trailing parentheses value-initialise the array; without them, plain members would hold
    // indeterminate values.
    pInfo->pRedEyePara = new tagKV_RedEyePara[size_t(iCount)]();
    pInfo->bRedEyeCount = uint8_t(iCount);
}

void AllocImageTextLayers(MINILAB_IMAGE_INFO* pInfo, int iCount)
{
    if (!pInfo)
        return;
    FreeTextLayers(pInfo);
    iCount = std::min(iCount, 255);
    if (iCount <= 0)
        return;
    const size_t n = size_t(iCount);
    pInfo->pdTextCenterX = new double[n]();
    pInfo->pdTextCenterY = new double[n]();
    pInfo->pdTextWidth = new double[n]();
    pInfo->pdTextHeight = new double[n]();
    pInfo->pfTextAngle = new float[n]();
    pInfo->pTextDoc = new tagKV_TextDoc[n]();
    // Set last, so that if an allocation above throws, the count is still 0 and ClearImageRecord
    // can free the arrays already made.
    pInfo->bTextCount = uint8_t(iCount);
}

// Reads nothing from the record, since a record fresh from the stack holds indeterminate pointers.
// Passing such a record to ClearImageRecord first would free garbage addresses.
void InitImageProcessParam(MINILAB_IMAGE_INFO* pInfo)
{
    if (!pInfo)
        return;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        pInfo->stImageRegion[k] = MINILAB_IMAGE_REGION{0.0, 0.0, 0.0, 0.0, 0.0f};
        pInfo->iPrintCount[k] = 0;
        pInfo->iMattePrintCount[k] = 0;
        // CropRect returns a reference to the named member of slot k, so this assignment writes
        // the record itself.
        CropRect(*pInfo, k) = QRectF(0.0, 0.0, 0.0, 0.0);
    }
    pInfo->szDownScale = QSize(-1, -1);
    for (void*& block : pInfo->pIPParam)
        block = nullptr;
    pInfo->iD = 0;
    pInfo->iBrightness = 0;
    pInfo->bRedEyeCount = 0;
    pInfo->pRedEyePara = nullptr;
    pInfo->bPass = false;
    pInfo->bTextCount = 0;
    pInfo->pdTextCenterX = nullptr;
    pInfo->pdTextCenterY = nullptr;
    pInfo->pdTextWidth = nullptr;
    pInfo->pdTextHeight = nullptr;
    pInfo->pfTextAngle = nullptr;
    pInfo->pTextDoc = nullptr;
}

void ClearImageRecord(MINILAB_IMAGE_INFO* pInfo)
{
    if (!pInfo)
        return;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        pInfo->stImageRegion[k] = MINILAB_IMAGE_REGION{0.0, 0.0, 0.0, 0.0, 0.0f};
        pInfo->iPrintCount[k] = 0;
        pInfo->iMattePrintCount[k] = 0;
        CropRect(*pInfo, k) = QRectF(0.0, 0.0, 0.0, 0.0);
    }
    // Differs on purpose from the -1 x -1 of InitImageProcessParam, so a cleared record can be
    // told from one that was only initialised.
    pInfo->szDownScale = QSize(0, 0);
    pInfo->iD = 0;
    pInfo->iBrightness = 0;
    pInfo->bPass = false;
    for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id) {
        // Ids that never hold a block are only nulled.
        if (ImageEffectBlockSize(id) > 0)
            FreeImageEffectBlock(pInfo->pIPParam[id]);
        pInfo->pIPParam[id] = nullptr;
    }
    FreeRedEyes(pInfo);
    FreeTextLayers(pInfo);
}

// The source comes first here but second in CopyImageAdjustments; both take record pointers, so
// the compiler catches a swap only when the source is const.
void CopyImageRecord(const MINILAB_IMAGE_INFO* pSrc, MINILAB_IMAGE_INFO* pDst)
{
    // The test for the same record matters: clearing the destination would otherwise destroy the
    // source before it is read.
    if (!pSrc || !pDst || pSrc == pDst)
        return;
    // The destination may hold blocks already; release them so that nothing
    // leaks and nothing is shared.
    ClearImageRecord(pDst);
    pDst->bPass = pSrc->bPass;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        pDst->stImageRegion[k] = pSrc->stImageRegion[k];
        pDst->iPrintCount[k] = pSrc->iPrintCount[k];
        pDst->iMattePrintCount[k] = pSrc->iMattePrintCount[k];
        CropRect(*pDst, k) = CropRect(*pSrc, k);
    }
    pDst->iD = pSrc->iD;
    pDst->iBrightness = pSrc->iBrightness;
    pDst->szDownScale = pSrc->szDownScale;
    for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id) {
        // The slots of the destination are all null after the clear, so each block copied here
        // gets memory of its own.
        if (pSrc->pIPParam[id] && ImageEffectBlockSize(id) > 0)
            SetImageEffectBlock(pDst, id, pSrc->pIPParam[id]);
    }
    const int texts = pSrc->bTextCount;
    if (texts > 0) {
        pDst->pdTextCenterX = CopyArray(pSrc->pdTextCenterX, texts);
        pDst->pdTextCenterY = CopyArray(pSrc->pdTextCenterY, texts);
        pDst->pdTextWidth = CopyArray(pSrc->pdTextWidth, texts);
        pDst->pdTextHeight = CopyArray(pSrc->pdTextHeight, texts);
        pDst->pfTextAngle = CopyArray(pSrc->pfTextAngle, texts);
        pDst->pTextDoc = CopyArray(pSrc->pTextDoc, texts);
        pDst->bTextCount = pSrc->bTextCount;
    }
    // Without an array the count is not taken over either, and the destination keeps the 0 that
    // the clear left.
    if (pSrc->bRedEyeCount > 0 && pSrc->pRedEyePara) {
        pDst->pRedEyePara = CopyArray(pSrc->pRedEyePara, pSrc->bRedEyeCount);
        pDst->bRedEyeCount = pSrc->bRedEyeCount;
    }
}

// Works on a destination in use: its crops, copy counts, red-eye circles and text layers stay
// untouched.
void CopyImageAdjustments(MINILAB_IMAGE_INFO* pDst, const MINILAB_IMAGE_INFO* pSrc, bool bCopyAngles)
{
    if (!pSrc || !pDst || pSrc == pDst)
        return;
    pDst->bPass = pSrc->bPass;
    pDst->iD = pSrc->iD;
    pDst->iBrightness = pSrc->iBrightness;
    // Tint, fish-eye and style are not in this list, so the destination keeps its own blocks for
    // them. Each id listed has a block size above 0, which SetImageEffectBlock needs in order to
    // store anything.
    static const int ids[] = {IP_SHARPEN,         IP_OLD_EFFECT,      IP_BLACK_EFFECT,    IP_SKIN_EFFECT,
                              IP_CONTRAST,        IP_BRIGHTNESS,      IP_CHANNEL_LEVEL_1, IP_CHANNEL_LEVEL_2,
                              IP_CHANNEL_LEVEL_3, IP_SATURATION,      IP_LIGHT_ENHANCE,   IP_GAMMA};
    for (int id : ids) {
        if (pSrc->pIPParam[id])
            SetImageEffectBlock(pDst, id, pSrc->pIPParam[id]);
        else
            RemoveImageEffectBlock(pDst, id);
    }
    if (bCopyAngles) {
        // Only the angle is taken; centre and size remain those of the destination's own
        // placement.
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
            pDst->stImageRegion[k].fAngle = pSrc->stImageRegion[k].fAngle;
    }
}
