#ifndef MINILAB_IMAGE_INFO_H
#define MINILAB_IMAGE_INFO_H

// The per-image record: everything the station knows about one picture of a
// work beyond its file. Per print size it holds where the picture lies on the
// page, its crop and its glossy and matte copies; then the reference size in
// whose pixels those are expressed, the effect parameter blocks, the red-eye
// circles, the text layers and the pass-over flag.
//
// One type serves every user: it is the item data of a work's item list, the
// work's held setting, the default record callers build on the stack, and
// what the saved-picture log stores (whose keys are these field names:
// "szDownScale", "rc4x6" ...).
//
// Print-size slots: every per-size array has seven entries, slot k holding
// the size whose paper-size bit is 1 << k: 4x6, 5x7, 6x8, 6x9, 8x10, 8x12,
// 6xN.
//
// The record owns its blocks and arrays outright. It is a plain record: it
// must pass through InitImageProcessParam before first use and through
// ClearImageRecord before its memory goes, and it is copied only with
// CopyImageRecord (a plain assignment would share the owned blocks).

#include <QRectF>
#include <QSize>

#include <cstdint>

struct tagKV_RedEyePara;
struct tagKV_TextDoc;

// Number of print-size slots of every per-size array.
constexpr int MINILAB_SIZE_SLOTS = 7;
// Number of effect slots (effect ids 0 to 20).
constexpr int MINILAB_EFFECT_SLOTS = 21;

// Effect ids of the parameter blocks: the bitmap document's numbering.
#include "KvEffectIds.h"

// Bytes of the block a record holds for an effect id: 128 for sharpen,
// contrast, brightness, the three channel levels, saturation and light
// enhancement; 64 for the old, black, tint, fish-eye, style and skin
// effects; 4 (one float) for gamma; 0 for the ids that never get a block
// (7 and 16 to 20) and for ids outside 0 to 20.
int ImageEffectBlockSize(int iEffectId);

// Where the picture's image layer sits on one print size's page: centre,
// size and angle (degrees) as the scene reports and takes them. A width of 0
// means no placement is recorded for that size.
struct MINILAB_IMAGE_REGION
{
    double dCenterX;
    double dCenterY;
    double dWidth;
    double dHeight;
    float fAngle;
};

struct MINILAB_IMAGE_INFO
{
    MINILAB_IMAGE_REGION stImageRegion[MINILAB_SIZE_SLOTS];
    int32_t iPrintCount[MINILAB_SIZE_SLOTS];      // glossy (plain) copies per size
    int32_t iMattePrintCount[MINILAB_SIZE_SLOTS]; // matte copies per size
    // Crop per size in the pixels of the picture scaled to szDownScale; a
    // width or height of 0 or less: no crop recorded. (0, 0, 1, 1) from a
    // kiosk order stands for the whole picture.
    QRectF rc4x6;
    QRectF rc5x7;
    QRectF rc6x8;
    QRectF rc6x9;
    QRectF rc8x10;
    QRectF rc8x12;
    QRectF rc6xN;
    // Reference size; -1 x -1 before the picture was first placed, 0 x 0
    // after a clear.
    QSize szDownScale;
    void* pIPParam[MINILAB_EFFECT_SLOTS]; // owned effect blocks, null = effect off
    int32_t iD;                           // density offset of the quick colour keys
    int32_t iBrightness;                  // brightness of the edit dialog
    uint8_t bRedEyeCount;
    tagKV_RedEyePara* pRedEyePara; // owned array of bRedEyeCount circles
    bool bPass;                    // passed over: not printed, not counted
    uint8_t bTextCount;
    double* pdTextCenterX; // owned arrays of bTextCount entries each
    double* pdTextCenterY;
    double* pdTextWidth;
    double* pdTextHeight;
    float* pfTextAngle;
    tagKV_TextDoc* pTextDoc; // owned array of bTextCount text properties
};

// The crop rectangle of print-size slot k (0 to 6); the toolbox reaches the
// seven crops by slot through this one accessor.
inline QRectF& CropRect(MINILAB_IMAGE_INFO& info, int k)
{
    QRectF* const crops[MINILAB_SIZE_SLOTS] = {&info.rc4x6, &info.rc5x7, &info.rc6x8, &info.rc6x9,
                                               &info.rc8x10, &info.rc8x12, &info.rc6xN};
    return *crops[k];
}
inline const QRectF& CropRect(const MINILAB_IMAGE_INFO& info, int k)
{
    return CropRect(const_cast<MINILAB_IMAGE_INFO&>(info), k);
}

// Gives every field its initial value: all zero, false or null, except the
// reference size, which becomes -1 x -1. Whatever the record held before is
// not released (call ClearImageRecord first on a used record).
void InitImageProcessParam(MINILAB_IMAGE_INFO* pInfo);

// Releases everything the record owns and empties it: placements, counts,
// crops, iD and iBrightness zero, the reference size 0 x 0, not passed, every
// effect slot, the red-eye array and the text arrays freed and null, both
// counts 0. A cleared record can be cleared again (nothing is freed twice)
// or reused. Null does nothing.
void ClearImageRecord(MINILAB_IMAGE_INFO* pInfo);

// The one deep copy of a whole record into a record fresh from
// InitImageProcessParam (or cleared): every block, array and text entry is
// duplicated, so the copy outlives its source. Nothing happens when either
// pointer is null or both are the same record.
void CopyImageRecord(const MINILAB_IMAGE_INFO* pSrc, MINILAB_IMAGE_INFO* pDst);

// Copies only the colour adjustments onto a record that keeps its other
// fields: bPass, iD, iBrightness and the blocks of effects 0, 1, 2, 6 and 8
// to 15 (a block missing in the source is removed from the destination).
// With bCopyAngles (the work dialog's form) the seven placement angles are
// copied too. Nothing happens when either pointer is null.
void CopyImageAdjustments(MINILAB_IMAGE_INFO* pDst, const MINILAB_IMAGE_INFO* pSrc, bool bCopyAngles = false);

// Owned memory is allocated only through these, so that ClearImageRecord
// frees it the same way:
// - the effect block of an id: zeroed, of ImageEffectBlockSize bytes; null
//   for an id that never holds a block;
void* NewImageEffectBlock(int iEffectId);
void FreeImageEffectBlock(void* pBlock);
// - stores a block for an id (a new one when the slot is empty), copying
//   ImageEffectBlockSize bytes from pData (zeroes when pData is null);
//   returns the block, or null for an id that never holds one;
void* SetImageEffectBlock(MINILAB_IMAGE_INFO* pInfo, int iEffectId, const void* pData = nullptr);
// - removes and frees the block of an id;
void RemoveImageEffectBlock(MINILAB_IMAGE_INFO* pInfo, int iEffectId);
// - replaces the red-eye array by iCount zeroed circles (at most 255; 0 or
//   less leaves none);
void AllocImageRedEyes(MINILAB_IMAGE_INFO* pInfo, int iCount);
// - replaces the text layers by iCount empty ones (at most 255).
void AllocImageTextLayers(MINILAB_IMAGE_INFO* pInfo, int iCount);

#endif
