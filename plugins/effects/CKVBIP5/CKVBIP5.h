#ifndef CKV_BIP5_H
#define CKV_BIP5_H

// The basic image processing plug-in: sharpening (effect 0), saturation
// (effect 13) and light enhancement (effect 14), and their parameter records
// (kind 6) inside a scene file.
//
// Callers create it with CKVTool5::CreateRZ7Class("<folder>/CKVBIP5") and use
// only the virtual operations below, in this slot order. Images are QImage in
// the formats RGB32, ARGB32, ARGB32_Premultiplied (4 bytes a pixel) or RGB888
// (3 bytes a pixel); only the colour bytes at offsets 0, 1 and 2 of a pixel
// are written. Source and destination may be the same image.
//
// Results: 1 done; 0 nothing done (light enhancement switched off, adaptive
// sharpening on a grid of 1-pixel blocks); -1 stopped, or a record that could
// not be read or written; -2 a bad argument (null pointer, unsupported or
// differing format, differing size, an image too small for the filter);
// -3 no engine or no memory.

#include "KvDllBase5.h"

#include <cstddef>
#include <cstdint>

class QFile;
class QImage;
class CKVBIPDoc;

// Sharpening (record block type 1).
typedef struct tagKVSHARPEN_PARAM
{
    uint8_t Version; // 1
    uint8_t Mode;    // 1 soft, 2 adaptive, anything else strong
    uint8_t nMin;    // slider range, stored only
    uint8_t nMax;    // slider range, 100 in the dialog
    uint8_t nOffset; // strength at nVal = nMax; 0 means 255
    uint8_t nVal;    // slider value
    uint8_t pad[2];
    uint8_t nReserved[24];
    int16_t wReserved[16];
    int32_t lReserved[16];
} KVSHARPEN_PARAM;

// Saturation (record block type 2).
typedef struct tagKVBIP_PARAM
{
    uint8_t Version;  // 1
    uint8_t Mode;     // stored only
    uint8_t nOffsetN; // level span below neutral, 1 to 127 (else 128)
    uint8_t nOffsetP; // level span above neutral, 1 to 126 (else 127)
    uint8_t npad[4];
    int16_t nMin; // slider range, -100 in the dialog
    int16_t nMax; // slider range, 100 in the dialog
    int16_t nVal; // slider value, 0 neutral
    int16_t wpad[5];
    uint8_t nReserved[24];
    int16_t wReserved[8];
    int32_t lReserved[16];
} KVBIP_PARAM;

// Light enhancement (record block type 3). fRate and fGamma are carried but
// drive nothing: the filter has fixed constants.
typedef struct tagKVLIGHT_ENH_PARAM
{
    uint8_t Version; // 1
    uint8_t Mode;    // 0 off, anything else on
    uint8_t npad[6];
    float fRate;
    float fGamma;
    float fpad[12];
    int32_t lReserved[16];
} KVLIGHT_ENH_PARAM;

static_assert(sizeof(tagKVSHARPEN_PARAM) == 128, "sharpening block is 128 bytes");
static_assert(sizeof(tagKVBIP_PARAM) == 128, "saturation block is 128 bytes");
static_assert(sizeof(tagKVLIGHT_ENH_PARAM) == 128, "light enhancement block is 128 bytes");
static_assert(offsetof(tagKVBIP_PARAM, nMin) == 8, "saturation range starts at byte 8");
static_assert(offsetof(tagKVLIGHT_ENH_PARAM, fRate) == 8, "light enhancement floats start at byte 8");

class CKVBIP5 : public CKvDllBase5
{
public:
    explicit CKVBIP5(void* hDll);
    virtual ~CKVBIP5();

    // Safe from any thread: the running filter ends with -1 at its next row
    // or block; the next call runs normally. Returns 1.
    virtual int StopProcess();
    virtual int ApplySharpeImage(QImage* pSrc, QImage* pDst, void* pParam);
    virtual int ApplySaturateImage(QImage* pSrc, QImage* pDst, void* pParam);
    // Not a filter: always -2.
    virtual int ApplySharpBlurImage(QImage* pSrc, QImage* pDst, void* pParam);
    // The kind-6 record of block type 1 (sharpening), 2 (saturation) or
    // 3 (light enhancement) at the file's current position.
    virtual int Load(QFile* pFile, unsigned char bType, void* pParam);
    virtual int Save(QFile* pFile, unsigned char bType, void* pParam);
    virtual int ApplyLightEnhanceImage(QImage* pSrc, QImage* pDst, void* pParam);

    // Record pieces (used by Save and Load; not callable across libraries).
    int WriteFileHeader(QFile* pFile, unsigned char bType);
    int WriteTags(QFile* pFile, unsigned char bType, void* pParam);
    int WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue);
    int ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count, bool* pboSwap);
    int ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boSwap,
                 unsigned char bType, void* pParam);

protected:
    CKVBIPDoc* m_pDoc;
};

#endif
