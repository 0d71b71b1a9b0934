#ifndef CKV_BR_H
#define CKV_BR_H

// The engine of CKVBR5: general background removal (effect 16) and the
// ID-photo skin tone (18), auto level (19) and green-screen removal (20).
// Images are 32-bit: blue, green, red, alpha at bytes 0 to 3.

#include "CKVBR5.h"

#include <atomic>
#include <cstdint>

struct KvBrImage
{
    const uint8_t* pSrc = nullptr;
    uint8_t* pDst = nullptr;
    int iWidth = 0;
    int iHeight = 0;
    int iSrcBpl = 0;
    int iDstBpl = 0;

    const uint8_t* Src(int x, int y) const { return pSrc + static_cast<intptr_t>(y) * iSrcBpl + 4 * x; }
    uint8_t* Dst(int x, int y) const { return pDst + static_cast<intptr_t>(y) * iDstBpl + 4 * x; }
};

// The integer colour triple of the removals: hue in whole degrees, chroma
// (max - min) and lightness ((max + min) / 2).
struct KvHsl
{
    int h, c, l;
};
KvHsl KvToHsl(int B, int G, int R);

// Full-range YCbCr of the ID-photo corrections.
void KvToYCbCr(int R, int G, int B, double* pY, double* pCb, double* pCr);
void KvFromYCbCr(double Y, double Cb, double Cr, int* pR, int* pG, int* pB);
bool KvIsSkin(int R, int G, int B);

// A face rectangle limited to the image; false when it is empty.
bool KvFaceRect(const tagKV_IDBBI_PARAM& param, int W, int H, int* pLeft, int* pTop, int* pWidth, int* pHeight);

class CKVBR
{
public:
    virtual ~CKVBR() {}

    // Effect 16. The source and the destination are one image here (the
    // plug-in copies the source first when they differ).
    int BackgroundRemoval(const KvBrImage& img, const tagKV_BR_PARAM& param);
    // Effects 18 and 19 over a face rectangle that is not empty.
    int SkinTone(const KvBrImage& img, int iLeft, int iTop, int iWidth, int iHeight);
    int AutoLevel(const KvBrImage& img, int iLeft, int iTop, int iWidth, int iHeight);
    // Effect 20.
    int IDRemoval(const KvBrImage& img, const tagKV_IDBR_PARAM& param);

    // The gamma of the auto level for an average skin luminance.
    static double AutoLevelGamma(double dAvgY);

    std::atomic<bool> m_boStop{false};
};

#endif
