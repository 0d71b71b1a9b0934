#ifndef CKV_FACE_SMOOTH5_H
#define CKV_FACE_SMOOTH5_H

// The face-smoothing plug-in: an edge-preserving blur weighted by a
// skin-tone mask, so that skin gets smoother while edges (eyes, lips, hair)
// and non-skin areas stay as they are; and its parameter record inside a
// scene file.
//
// Callers create it with CKVTool5::CreateRZ7Class("<folder>/CKVFaceSmooth5")
// and use only the virtual operations below, in this slot order (slots 0
// and 1 are the destructors).
//
// Images: 32-bit (RGB32, ARGB32, ARGB32_Premultiplied); source and
// destination have the same size and may be the same image. Alpha is kept.
// Results: 1 done; -1 stopped, or a record that could not be read or
// written; -2 a bad image, block or argument.

#include "KvDllBase5.h"

#include <atomic>
#include <cstdint>

class QFile;
class QImage;

// Effect 17 parameter block (128 bytes).
typedef struct tagKV_FaceSmooth_PARAM
{
    uint8_t Version;   // 1
    uint8_t Mode;      // 0 the whole image, 1 only inside the rectangle X, Y, W, H
    uint16_t X, Y;     // rectangle in pixels of the source image (mode 1)
    uint16_t W, H;
    uint16_t MaskSize; // radius of the filter window in pixels, 1 to 15; 0 means 3
    uint8_t nReserved[28]; // [0] strength in per cent, 0 means 80; [1] edge threshold, 0 means 24
    int16_t wReserved[12];
    int32_t lReserved[16];
} KV_FaceSmooth_PARAM;

static_assert(sizeof(tagKV_FaceSmooth_PARAM) == 128, "face-smoothing block is 128 bytes");

// The record kind of the face-smoothing parameters in a scene file.
#define KV_FILE_ID_FACE_SMOOTH 10

class CKVFaceSmooth5 : public CKvDllBase5
{
public:
    explicit CKVFaceSmooth5(void* hDll);
    virtual ~CKVFaceSmooth5();

    // Smooths the skin of pSrc into pDst with a tagKV_FaceSmooth_PARAM block.
    virtual int ApplyFaceSmooth(QImage* pSrc, QImage* pDst, void* pParam);
    // Safe from any thread: the running filter ends with -1 at its next row;
    // the next call runs normally. Returns 1.
    virtual int StopProcess();
    // The parameter record (kind 10) of block type 1 at the file's position.
    virtual int Load(QFile* pFile, unsigned char bType, void* pParam);
    virtual int Save(QFile* pFile, unsigned char bType, void* pParam);

private:
    std::atomic<int> m_iStop;
};

#endif
