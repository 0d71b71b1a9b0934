#ifndef CKV_BR5_H
#define CKV_BR5_H

// The background-removal plug-in: general background removal (effect 16),
// and for ID photos skin-tone brightness (effect 18), auto level (effect 19)
// and green-screen background removal (effect 20); and their parameter
// records (kind 7) inside a scene file.
//
// Callers create it with CKVTool5::CreateRZ7Class("<folder>/CKVBR5") and use
// only the virtual operations below, in this slot order. Images are 32-bit
// QImages (RGB32, ARGB32, ARGB32_Premultiplied) of one format and size:
// blue, green, red, alpha at bytes 0 to 3 of a pixel. Source and destination
// may be the same image; the source is never changed when they differ.
//
// Results: 1 done; 0 nothing done (no background found, an empty face
// rectangle...); -1 stopped, or a record that could not be read or written;
// -2 a bad argument; -3 no engine, or (effects 18 and 19) no block.

#include "KvDllBase5.h"

#include <cstddef>
#include <cstdint>

class QFile;
class QImage;
class CKVBR;

// Effect 16 (record block type 1).
typedef struct tagKV_BR_PARAM
{
    uint8_t Version;  // 1
    uint8_t Mode;     // 0 to 3
    uint8_t SampMode; // 0 to 2; with 2, x and y must lie within the image
    uint8_t r, g, b;  // a sample colour, stored only
    uint8_t nVal_H;   // hue tolerance in degrees around the background hue
    uint8_t nVal_S;   // stored only
    uint8_t nVal_L;   // stored only
    uint8_t nReserved[19];
    uint16_t x, y; // sampling point, checked only
    int16_t feather_size;
    int16_t wReserved[15];
    int32_t lReserved[16];
} KVBR_PARAM;

// Effects 18 and 19 (record block type 2): the face rectangle in pixels of
// the source image.
typedef struct tagKV_IDBBI_PARAM
{
    uint8_t Version; // 1
    uint8_t Mode;    // 1
    uint8_t parameter1, parameter2, parameter3, parameter4, parameter5, parameter6;
    uint8_t nReserved[24];
    int16_t wReserved[16];
    int32_t lReserved[12];
    int32_t Rect_Left;
    int32_t Rect_Top;
    int32_t Rect_Width;
    int32_t Rect_Height;
    float angle;
    float FaceCoord_Face_fLeft;
    float FaceCoord_Face_fTop;
    float FaceCoord_Face_fWidth;
    float FaceCoord_Face_fHeight;
} KVIDBBI_PARAM;

// Effect 20 (record block type 3): eye centres in pixels of the source image.
typedef struct tagKV_IDBR_PARAM
{
    uint8_t Version; // 1
    uint8_t Mode;    // 1
    int32_t left_eye_x;
    int32_t left_eye_y;
    int32_t right_eye_x;
    int32_t right_eye_y;
} KVIDBR_PARAM;

static_assert(sizeof(tagKV_BR_PARAM) == 128, "background-removal block is 128 bytes");
static_assert(offsetof(tagKV_BR_PARAM, x) == 28, "sampling point at byte 28");
static_assert(sizeof(tagKV_IDBBI_PARAM) == 148, "ID brightness block is 148 bytes");
static_assert(offsetof(tagKV_IDBBI_PARAM, Rect_Left) == 112, "face rectangle at bytes 112 to 127");
static_assert(sizeof(tagKV_IDBR_PARAM) == 20, "ID removal block is 20 bytes");
static_assert(offsetof(tagKV_IDBR_PARAM, left_eye_x) == 4, "eye positions from byte 4");

class CKVBR5 : public CKvDllBase5
{
public:
    explicit CKVBR5(void* hDll);
    virtual ~CKVBR5();

    // Safe from any thread: a running removal (effects 16 and 20) ends with
    // -1 at its next row; the next call runs normally. Returns 1.
    virtual int StopProcess();
    virtual int Background_Removal_Image(QImage* pSrc, QImage* pDst, void* pParam);
    virtual int ID_Background_Brightness_Image(QImage* pSrc, QImage* pDst, void* pParam);
    virtual int ID_Background_AutoLevel(QImage* pSrc, QImage* pDst, void* pParam);
    virtual int ID_Background_Removal_Image(QImage* pSrc, QImage* pDst, void* pParam);
    // The kind-7 record of block type 1 (tagKV_BR_PARAM), 2 (tagKV_IDBBI_PARAM)
    // or 3 (tagKV_IDBR_PARAM) at the file's current position. The type is not
    // stored: Load must be given the type Save was given.
    virtual int Load(QFile* pFile, unsigned char bType, void* pParam);
    virtual int Save(QFile* pFile, unsigned char bType, void* pParam);

    // Record pieces (used by Save and Load; not callable across libraries).
    int WriteFileHeader(QFile* pFile, unsigned char bType);
    int WriteTags(QFile* pFile, unsigned char bType, void* pParam);
    int WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue);
    int WriteTag2(QFile* pFile, unsigned short sID, unsigned short sType, float fValue);
    int ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count, bool* pboSwap);
    int ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boSwap,
                 unsigned char bType, void* pParam);

protected:
    CKVBR* m_pEngine;
};

#endif
