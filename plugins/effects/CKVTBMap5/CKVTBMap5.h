#ifndef CKV_TBMAP5_H
#define CKV_TBMAP5_H

// The table-map plug-in: tone and colour adjustments that reduce to one
// lookup table per colour channel (brightness, contrast, channel brightness,
// gamma, levels, negative, monochrome, automatic colour and level
// correction), and their parameter records (kind 7) inside a scene file.
//
// A caller folds adjustments into the object's tables with SetTBMapParam (one
// call each; they accumulate until ResetAll) and maps an image through the
// chained tables with ApplyTBMap2Image. Callers create it with
// CKVTool5::CreateRZ7Class("<folder>/CKVTBMap5") and use only the virtual
// operations below, in this slot order, and the inline InitAUTOCOLORParam.
//
// Images: RGB32, ARGB32, ARGB32_Premultiplied or RGB888; the colour bytes at
// offsets 2, 1, 0 are channels 0, 1, 2 and only they are written. Source and
// destination may be the same image.
//
// Results: 1 done; -1 stopped, or a record that could not be read or
// written; -2 a bad argument; -3 no engine, no memory, or no table set up yet.

#include "KvDllBase5.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class QFile;
class QImage;
class CTableMapDoc;

// Map types 1 (brightness), 2 (contrast), 3 (brightness of nChannel),
// 4 (gamma from the level), 8 (final stretch). Record block types alike.
typedef struct tagKVTBMAP_PARAM
{
    uint8_t nVersion; // 1
    uint8_t nChannel; // 0, 1 or 2 (map type 3)
    uint8_t nOffsetN; // level span below neutral, 1 to 127 (else 128)
    uint8_t nOffsetP; // level span above neutral, 1 to 126 (else 127)
    uint8_t npad[4];
    int16_t nMin; // slider range, -100 in the dialog
    int16_t nMax; // slider range, 100 in the dialog
    int16_t nVal; // slider value
    int16_t wpad[5];
    uint8_t nReserved[24];
    int16_t wReserved[8];
    int32_t lReserved[16];
} KVTBMAP_PARAM;

// Map type 11: automatic correction. 128 bytes of settings followed by the
// image to measure, which the caller sets before each call and which is
// never stored in a record.
typedef struct tagAUTOCOLORRZ7_PARAM
{
    uint8_t nVersion; // 1
    uint8_t nMode;    // 1 per-channel levels, 2 luminance levels, 3 contrast, 4 equalisation
    uint8_t npad[6];
    uint16_t nMinPercent; // low clip point, per mille
    uint16_t nMaxPercent; // high clip point, per mille
    uint16_t wpad[6];
    uint8_t nReserved[24];
    int16_t wReserved[8];
    int32_t lReserved[8];
    uint32_t lpad[8];
    QImage* pSrcImage;
} KVAUTOCOLORRZ7_PARAM;

// Map type 5.
typedef struct tagKVGAMMA_PARAM
{
    float fGamma;
} KVGAMMA_PARAM;

// Map type 7.
typedef struct tagKVLEVELS_PARAM
{
    uint8_t nVersion; // 1
    uint8_t nChannel; // 0 to 2 one channel, 3 all channels, 4 the equalisation table
    uint8_t bSpare1[6];
    int32_t lInLow;
    int32_t lInHigh;
    int32_t lOutLow;
    int32_t lOutHigh;
    uint8_t bSpare2[16];
    float fGamma;
    uint8_t bSpare3[100];
} KVLEVELS_PARAM;

// Map type 10. nParam and the three floats are stored only.
typedef struct tagKVMONO_PARAM
{
    uint8_t nVersion; // 1
    uint8_t nMode;    // 0 colour, 1 grey, 2 grey with a cool cast, 3 grey with a warm cast
    uint8_t nParam;
    uint8_t bSpare1[5];
    float fParam1;
    float fParam2;
    float fParam3;
    uint8_t bSpare2[108];
} KVMONO_PARAM;

static_assert(sizeof(tagKVTBMAP_PARAM) == 128, "table-map block is 128 bytes");
static_assert(offsetof(tagAUTOCOLORRZ7_PARAM, pSrcImage) == 128, "the image follows 128 bytes of settings");
static_assert(sizeof(tagAUTOCOLORRZ7_PARAM) == 128 + sizeof(void*), "auto-colour block is 128 bytes and a pointer");
static_assert(sizeof(tagKVGAMMA_PARAM) == 4, "gamma block is 4 bytes");
static_assert(sizeof(tagKVLEVELS_PARAM) == 144, "levels block is 144 bytes");
static_assert(offsetof(tagKVLEVELS_PARAM, fGamma) == 40, "levels gamma at byte 40");
static_assert(sizeof(tagKVMONO_PARAM) == 128, "monochrome block is 128 bytes");

class CKVTBMap5 : public CKvDllBase5
{
public:
    explicit CKVTBMap5(void* hDll);
    virtual ~CKVTBMap5();

    // Every table back to identity, monochrome off, automatic-correction
    // flags and the stored gamma back to their start values. 1.
    virtual int ResetAll();
    // Folds one adjustment (map type 1 to 11) into the tables. 1, -2, -3.
    virtual int SetTBMapParam(unsigned char bType, void* pParam);
    // The kind-7 record of block type 1 to 11 at the file's current position.
    virtual int Load(QFile* pFile, unsigned char bType, void* pParam);
    virtual int Save(QFile* pFile, unsigned char bType, void* pParam);
    virtual int ApplyTBMap2Image(QImage* pSrc, QImage* pDst);
    // Safe from any thread: a running ApplyTBMap2Image ends with -1 after
    // its current row. 1.
    virtual int StopProcess();

    // Default automatic colour correction: version 1, mode 1, clip points
    // 5 and 995 per mille, everything else 0. -3 for a null block, else 1.
    int InitAUTOCOLORParam(tagAUTOCOLORRZ7_PARAM* pParam)
    {
        if (!pParam)
            return -3;
        std::memset(static_cast<void*>(pParam), 0, sizeof(tagAUTOCOLORRZ7_PARAM));
        pParam->nVersion = 1;
        pParam->nMode = 1;
        pParam->nMinPercent = 5;
        pParam->nMaxPercent = 995;
        return 1;
    }

    // Record pieces (used by Save and Load; not callable across libraries).
    int WriteFileHeader(QFile* pFile, unsigned char bType);
    int WriteTags(QFile* pFile, unsigned char bType, void* pParam);
    int WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue);
    int WriteTag2(QFile* pFile, unsigned short sID, unsigned short sType, float fValue);
    int ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count, bool* pboSwap);
    int ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boSwap,
                 unsigned char bType, void* pParam);

protected:
    CTableMapDoc* m_pDoc;
};

#endif
