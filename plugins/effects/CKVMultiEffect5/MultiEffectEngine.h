#ifndef MULTI_EFFECT_ENGINE_H
#define MULTI_EFFECT_ENGINE_H

// The filters of the multi-effect plug-in. Every filter reads the working
// copy W and writes the destination D; both have the same layout. The colour
// bytes of a pixel are at offsets 2, 1, 0 (called red, green, blue).

#include <atomic>
#include <cstdint>
#include <functional>

namespace multieffect {

using StopFlag = std::atomic<unsigned char>;

struct Pixels
{
    const uint8_t* pW = nullptr; // working copy (source of the filter)
    uint8_t* pD = nullptr;       // destination
    int iWidth = 0;
    int iHeight = 0;
    int iRowBytes = 0;           // row length of both buffers
    int iPixelBytes = 4;         // 4 or 3
};

enum { RED = 2, GREEN = 1, BLUE = 0 };

// Colour conversions and the box filter shared by the filters.
void RGBtoHSV(double r, double g, double b, double* h, double* s, double* v);
void HSVtoRGB(double h, double s, double v, double* r, double* g, double* b);
// In place on a packed byte plane; linear in the pixel count for any radius.
void BoxBlurPlane(uint8_t* pPlane, int iWidth, int iHeight, int iRadius);
// In place on an interleaved image: the bytes at offsets 2, 1, 0; every other
// byte of a processed row becomes 0. Nothing for other pixel sizes or when
// the window is larger than the image.
void BoxBlurImage(uint8_t* pBuffer, int iRadius, int iWidth, int iHeight, int iRowBytes, int iBitsPerPixel,
                  const StopFlag* pStop);
// The same from pSrc into pDst (another buffer of the same layout): every
// byte of pDst is written, a copy of pSrc when the window is larger than
// the image or the pixel size is neither. False when stopped, with the rows
// not reached left as they were.
bool BoxBlurImageInto(const uint8_t* pSrc, uint8_t* pDst, int iRadius, int iWidth, int iHeight, int iRowBytes,
                      int iBitsPerPixel, const StopFlag* pStop);
// The same filter handing each row of means to emit (bytes 0, 1, 2 of each
// pixel; the layout of a row without its padding). 1 done; 0 nothing done
// (the window is larger than the image or the pixel size is neither);
// -1 stopped.
int BoxBlurImageRows(const uint8_t* pSrc, int iRadius, int iWidth, int iHeight, int iRowBytes, int iBitsPerPixel,
                     const StopFlag* pStop, const std::function<void(int y, const uint8_t* pMeans)>& emit);

// The fixed contrast curve of the vignette.
extern const uint8_t g_VignetteLUT[256];

// The filters; an unknown sub-type does nothing.
void DoSkinEffect(int iType, const Pixels& px, const StopFlag& stop);
void DoOldPhotoEffect(int iType, const Pixels& px, const StopFlag& stop);
void DoBlackEffect(int iType, const Pixels& px, const StopFlag& stop);
void DoTintEffect(int iType, const Pixels& px, const StopFlag& stop);
void DoFishEyeEffect(int iType, const Pixels& px, const StopFlag& stop);
void DoStyleEffect(int iType, const Pixels& px, int iPageWidth, int iPageHeight, const StopFlag& stop);

// The number of jitter passes of the sketch and grey-jitter variants, and
// the mosaic's block half-size.
int JitterPassCount(int iWidth, int iHeight);
int MosaicHalfSize(int iWidth, int iHeight);

} // namespace multieffect

#endif
