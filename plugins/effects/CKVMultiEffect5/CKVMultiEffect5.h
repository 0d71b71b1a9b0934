#ifndef CKV_MULTI_EFFECT5_H
#define CKV_MULTI_EFFECT5_H

// The multi-effect plug-in: six artistic effect categories, each switched on
// by a 64-byte parameter block whose byte 4 is the category's sub-type
// (0 = off):
//   0 old photo (tagKV_OLD_EFFECT)        1 black (tagKV_Black_EFFECT)
//   2 tint (tagKV_TINT_EFFECT)            3 fish-eye (tagKV_FISH_EYE_EFFECT)
//   4 style (tagKV_STYLE_EFFECT)          5 skin tone (tagKV_SKIN_EFFECT)
// DoEffect runs the active categories in the order 5, 0, 1, 2, 3, 4.
//
// Callers create it with CKVTool5::CreateRZ7Class("<folder>/CKVMultiEffect5")
// and use only the virtual operations below, in this slot order. The blocks
// stay the caller's: the plug-in keeps the pointers given to setDoEffect
// until DoEffect has run or the category is switched off.

#include "KvDllBase5.h"

#include <atomic>
#include <cstdint>

class QFile;
class QImage;

#pragma pack(push, 4)

typedef struct tagKV_OLD_EFFECT
{
    uint32_t Version;
    uint16_t bType; // sub-type 1 to 3 (low byte)
    uint16_t bLevel;
    int32_t Dumy[14];
} KV_OLD_EFFECT;

typedef struct tagKV_Black_EFFECT
{
    uint32_t Version;
    uint16_t bType; // sub-type 1 to 6 (low byte)
    uint16_t bLevel;
    int32_t Dumy[14];
} KV_Black_EFFECT;

typedef struct tagKV_TINT_EFFECT
{
    uint32_t Version;
    uint16_t bType; // sub-type 1 to 6 (low byte)
    uint16_t bDumy1;
    uint16_t bDumy2;
    uint16_t bDumy3;
    float RGamma;
    float GGamma;
    float BGamma;
    float nouse;
    int32_t Dumy[9];
} KV_TINT_EFFECT;

typedef struct tagKV_FISH_EYE_EFFECT
{
    uint32_t Version;
    uint16_t bType; // sub-type 1 to 6 (low byte)
    uint16_t bDumy1;
    uint16_t bDumy2;
    uint16_t bDumy3;
    uint16_t sCenterX;
    uint16_t sCenterY;
    uint16_t sRadiusX;
    uint16_t sRadiusY;
    float fGamma;
    int32_t Dumy[10];
} KV_FISH_EYE_EFFECT;

typedef struct tagKV_STYLE_EFFECT
{
    uint32_t Version;
    uint8_t bType; // sub-type 1 to 12
    uint8_t bDumy;
    uint8_t bDumy2;
    uint8_t bDumy3;
    uint16_t sPageWidth;
    uint16_t sPageHeight;
    int32_t Dumy[13];
} KV_STYLE_EFFECT;

typedef struct tagKV_SKIN_EFFECT
{
    uint32_t Version;
    uint8_t bType; // sub-type 1 to 6
    uint8_t bDumy1;
    uint8_t bDumy2;
    uint8_t bDumy3;
    float fHue;
    float fValue;
    int32_t Dumy[12];
} KV_SKIN_EFFECT;

#pragma pack(pop)

static_assert(sizeof(tagKV_OLD_EFFECT) == 64, "old-photo block is 64 bytes");
static_assert(sizeof(tagKV_Black_EFFECT) == 64, "black block is 64 bytes");
static_assert(sizeof(tagKV_TINT_EFFECT) == 64, "tint block is 64 bytes");
static_assert(sizeof(tagKV_FISH_EYE_EFFECT) == 64, "fish-eye block is 64 bytes");
static_assert(sizeof(tagKV_STYLE_EFFECT) == 64, "style block is 64 bytes");
static_assert(sizeof(tagKV_SKIN_EFFECT) == 64, "skin-tone block is 64 bytes");

class CKVMultiEffect5 : public CKvDllBase5
{
public:
    enum { EFFECT_COUNT = 6, BLOCK_SIZE = 64 };

    explicit CKVMultiEffect5(void* hDll);
    virtual ~CKVMultiEffect5();

    // Category 0-5; a null block switches the category off. Returns the category.
    virtual int setDoEffect(unsigned char bCategory, void* pBlock);
    virtual void setUnDoEffect(unsigned char bCategory, unsigned char bUnused);
    virtual unsigned char getDoEffectType(unsigned char bCategory);
    // Switches all six categories off; returns 1.
    virtual int ClearAllEffect();
    // Copies the source into the destination and runs the active categories.
    virtual bool DoEffect(QImage* pSrc, QImage* pDst);
    // Safe from any thread; the running DoEffect ends at its next poll. Returns 1.
    virtual int StopEffect();
    // The kind-9 parameter record of one category at the file's position.
    virtual int Load(QFile* pFile, unsigned char bType, void* pBlock);
    virtual int Save(QFile* pFile, unsigned char bType, void* pBlock);

    int WriteFileHeader(QFile* pFile, unsigned char bType);
    int WriteTags(QFile* pFile, unsigned char bType, void* pBlock);
    int WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue);
    int ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count, bool* pboSwap);
    int ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boSwap,
                 unsigned char bType, void* pBlock);

protected:
    std::atomic<unsigned char> m_bStop;
    unsigned char m_bEffectCount;
    unsigned char m_bDoEffectType[EFFECT_COUNT];
    void* m_pDoEffectParam[EFFECT_COUNT];
};

#endif
