// The two per-pixel generations of the algorithmic mapper on their shared
// frame, and its gray conversion and second plane set.
#include "CMapColorKV.h"

#include "CConvertP.h"
#include "KVClrMaTypes.h"
#include "KvColourCache.h"

#include <cmath>
#include <cstring>

namespace {

// Runs the frame loops that turn source pixels into printer samples. Both colour generations
// decode a pixel to linear light, adjust it in HSL, encode it again and pass it through an output
// curve that selects ink or light values. They skip repeated colours through the previous pixel
// and a per-call cache, whose results are held before the output curve. Media 2 and 3 branch to
// the gray conversion instead. Media 3 and 4 finish with DoSecondPlane, which reads the first
// image back from the destination and so has to run last. The tables and sectors must have been
// configured beforehand.
inline long long Trunc(double x) { return static_cast<long long>(x); }

// Source byte positions and destination geometry derived from DataMode. Without the 4-byte flag
// the source is blue, green, red. Plane rows are padded to 4, so width 10 and height 5 give a
// stride of 12 and a plane of 60 bytes.
struct FrameLayout
{
    bool bInter, bLightHigh;
    uint32_t jmp, offR, offG, offB;
    size_t planeStride, planeSize;

    FrameLayout(uint8_t dataMode, uint32_t width, uint32_t height)
    {
        bInter = (dataMode & dmPlanar) == 0;
        bLightHigh = (dataMode & dmLightHigh) != 0;
        if (dataMode & dmSrcXRGB) {
            jmp = 4;
            offR = 1;
            offG = 2;
            offB = 3;
        } else {
            jmp = 3;
            offB = 0;
            offG = 1;
            offR = 2;
        }
        planeStride = kvclrma::PlaneStride(width);
        planeSize = planeStride * height;
    }
};

// The models of configuration groups C and D, whose decoding tables flatten the darkest codes;
// keep the two lists in step.
bool DarkEndModel(uint32_t m)
{
    return m == 3 || m == 6 || m == 7 || m == 10 || m == 12 || m == 13 || m == 27;
}

// The three output curves of a 2003-02 conversion: ink complements, shaped
// for the "Redish" mode of models 6, 7 and 27. Light-high samples take the
// complement of the shaped ink curves.
void BuildCurves200302(uint32_t model, uint16_t colorMode, bool bLightHigh, uint8_t* Curve, uint8_t* CurveM,
                       uint8_t* CurveC)
{
    for (int i = 0; i < 256; ++i)
        Curve[i] = CurveC[i] = CurveM[i] = static_cast<uint8_t>(255 - i);
    if ((model == 6 || model == 7 || model == 27) && colorMode == 2) {
        // Reduces ink between 15 and 95 while both ends stay fixed: at i = 200, ink 55 becomes 47.
        for (int i = 160; i <= 240; ++i) {
            const double t = (Curve[i] - 15) / 80.0;
            Curve[i] = CurveC[i] = CurveM[i] = static_cast<uint8_t>(Trunc(std::pow(t, 1.3) * 80.0 + 15.5));
        }
        {
            const double base = CurveC[240];
            const double span = std::fabs(double(CurveC[240]) - double(CurveC[0]));
            // Stops at 240 because beyond it Curve falls below base, and a negative number to a
            // fractional power is NaN. Base and span are taken before the loop, which overwrites
            // the entries they come from. At i = 160, ink 95 becomes 89.
            for (int i = 0; i <= 240; ++i) {
                const double t = (Curve[i] - base) / span;
                CurveC[i] = static_cast<uint8_t>(Trunc(std::pow(t, 1.075) * span + 0.5 + base));
            }
        }
        {
            const double base = CurveM[255];
            const double span = std::fabs(double(CurveM[255]) - double(CurveM[0]));
            // The exponent below 1 adds a little ink instead: at i = 160, 95 becomes 97.
            for (int i = 0; i <= 255; ++i) {
                const double t = (Curve[i] - base) / span;
                CurveM[i] = static_cast<uint8_t>(Trunc(std::pow(t, 0.975) * span + 0.5 + base));
            }
        }
    }
    // Comes after the shaping, which is defined on ink amounts.
    if (bLightHigh) {
        for (int i = 0; i < 256; ++i) {
            Curve[i] = static_cast<uint8_t>(255 - Curve[i]);
            CurveM[i] = static_cast<uint8_t>(255 - CurveM[i]);
            CurveC[i] = static_cast<uint8_t>(255 - CurveC[i]);
        }
    }
}

// Lightness curve of model 9 for colour modes 1 and 2.
void BuildLightCurve(uint16_t colorMode, double* curve)
{
    // a, b and c add up to 1 in both modes, which pins black to 0 and white to 1. Changing one of
    // them means rebalancing the others.
    const double a = -0.1;
    const double b = colorMode == 1 ? 0.6 : 0.55;
    const double c = colorMode == 1 ? 0.5 : 0.55;
    for (int i = 0; i < 1024; ++i) {
        const double x = 1.0 - i / 1023.0;
        const double y = a * std::pow(x, 15.0) + b * std::pow(x, 1.3) + c * x;
        double v = 1.0 - y;
        if (colorMode == 2) {
            // Clamped before the power, since a value just below 0 from rounding would turn into
            // NaN.
            if (v < 0.0)
                v = 0.0;
            // An S-curve around 0.5 that adds contrast: 0.25 drops to about 0.218 and 0.75 rises
            // to about 0.782.
            v = v < 0.5 ? std::pow(2.0 * v, 1.2) / 2.0 : (1.0 - std::pow(2.0 * (1.0 - v), 1.2)) / 2.0 + 0.5;
        }
        if (v < 0.0)
            v = 0.0;
        else if (v > 1.0)
            v = 1.0;
        curve[i] = v;
    }
}

} // namespace

bool CMapColorKV::DoMC200209(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine,
                             uint32_t ImageWidth, uint32_t ImageHeight, uint8_t DataMode)
{
    // A null buffer counts as success, with nothing written.
    if (!pOrgImage || !pDstImage)
        return true;
    // The gray conversion makes its own second plane set for media 3, so nothing may follow it
    // here.
    if (PrintMediaType == 2 || PrintMediaType == 3) {
        CMConvertToGray(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
        return true;
    }
    const FrameLayout lay(DataMode, ImageWidth, ImageHeight);
    uint8_t Curve[256];
    kvclrma::FillOutputCurve(Curve, lay.bLightHigh);
    const CConvertP conv;
    // Must not outlive the call, because its entries depend on the tables and sectors of the
    // current configuration.
    kvclrma::ColourCache cache;
    // OldRGB and DstCMY always describe the same colour. They start as white giving white, so
    // leading white pixels need no arithmetic.
    uint8_t OldRGB[3] = {255, 255, 255};
    uint8_t DstCMY[3] = {255, 255, 255};

    for (uint32_t r = 0; r < ImageHeight; ++r) {
        const uint8_t* src = pOrgImage + size_t(r) * BytePerLine;
        uint8_t* d0;
        size_t step, slot;
        // slot is the distance between a pixel's three samples: 1 when interleaved, a whole plane
        // when planar. Interleaved output keeps the source's pixel step, so with 4-byte pixels the
        // last byte of each is not written.
        if (lay.bInter) {
            d0 = pDstImage + size_t(r) * BytePerLine;
            step = lay.jmp;
            slot = 1;
        } else {
            d0 = pDstImage + size_t(r) * lay.planeStride;
            step = 1;
            slot = lay.planeSize;
        }
        for (uint32_t i = 0; i < ImageWidth; ++i, src += lay.jmp, d0 += step) {
            const uint8_t R = src[lay.offR], G = src[lay.offG], B = src[lay.offB];
            if (IfNon) {
                d0[0] = Curve[B];
                d0[slot] = Curve[G];
                d0[2 * slot] = Curve[R];
                continue;
            }
            if (R != OldRGB[0] || G != OldRGB[1] || B != OldRGB[2]) {
                OldRGB[0] = R;
                OldRGB[1] = G;
                OldRGB[2] = B;
                const uint32_t key = kvclrma::ColourCache::Key(R, G, B);
                if (!cache.Find(key, DstCMY)) {
                    const double TmpRGB[3] = {TableInvsRGB[R], TableInvsRGB[G], TableInvsRGB[B]};
                    double TmpHSL[3];
                    conv.RGBtoHSL_CM(TmpRGB, TmpHSL);
                    // Grays have no meaningful hue, so they skip the warp and boost, stay neutral
                    // and get just the two tables.
                    if (!(R == G && G == B)) {
                        const double RealHL = SectorWarp(TmpHSL);
                        // The cap needs the lightness SectorWarp returned and the lightness it has
                        // already changed, so it cannot move ahead of it. The boost comes last and
                        // may raise saturation above the cap.
                        ModifySbyL(RealHL, TmpHSL);
                        DoSomeVivid(TmpHSL);
                    }
                    double DstRGB[3];
                    conv.HSLtoRGB_CM(TmpHSL, DstRGB);
                    // The components must lie in 0 to 1 for the index to stay within the 4096
                    // entries.
                    for (int c = 0; c < 3; ++c)
                        DstCMY[c] = TablesRGB[Trunc(DstRGB[c] * 4095.0 + 0.5)];
                    cache.Store(key, DstCMY);
                }
            }
            // The blue-derived sample goes first and the red-derived one last, whatever the source
            // order.
            d0[0] = Curve[DstCMY[2]];
            d0[slot] = Curve[DstCMY[1]];
            d0[2 * slot] = Curve[DstCMY[0]];
        }
    }
    // The first image already went through the output curve, so the pass is told whether it holds
    // light values. The destination needs room for two images.
    if (PrintMediaType == 4)
        DoSecondPlane(pDstImage, ImageWidth, ImageHeight, BytePerLine, lay.bInter, lay.bLightHigh, true, lay.jmp);
    return true;
}

bool CMapColorKV::DoMC200302(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine,
                             uint32_t ImageWidth, uint32_t ImageHeight, uint8_t DataMode)
{
    if (!pOrgImage || !pDstImage)
        return true;
    if (PrintMediaType == 2 || PrintMediaType == 3) {
        CMConvertToGray(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
        return true;
    }
    const FrameLayout lay(DataMode, ImageWidth, ImageHeight);
    uint8_t Curve[256], CurveM[256], CurveC[256];
    // The three curves differ just for models 6, 7 and 27 in colour mode 2; elsewhere they equal
    // the plain output curve.
    BuildCurves200302(PrinterModel, ColorMode, lay.bLightHigh, Curve, CurveM, CurveC);

    const bool darkEnd = !IfNon && DarkEndModel(PrinterModel);
    // Lifts the shadow end and joins the unchanged range at the top: entry 0 becomes 8 and entry
    // 63 stays 63.
    uint8_t D[64];
    if (darkEnd)
        for (int i = 0; i < 64; ++i)
            D[i] = static_cast<uint8_t>(Trunc(0.875 * i + 8.5));
    // A lightness curve exists for the modes "Original" and "Redish" only.
    const bool lightCurve = !IfNon && PrinterModel == 9 && (ColorMode == 1 || ColorMode == 2);
    double LCurve[1024];
    if (lightCurve)
        BuildLightCurve(ColorMode, LCurve);

    const CConvertP conv;
    kvclrma::ColourCache cache;
    uint8_t OldRGB[3] = {255, 255, 255};
    uint8_t DstCMY[3] = {255, 255, 255};

    for (uint32_t r = 0; r < ImageHeight; ++r) {
        const uint8_t* src = pOrgImage + size_t(r) * BytePerLine;
        uint8_t* d0;
        size_t step, slot;
        if (lay.bInter) {
            d0 = pDstImage + size_t(r) * BytePerLine;
            step = lay.jmp;
            slot = 1;
        } else {
            d0 = pDstImage + size_t(r) * lay.planeStride;
            step = 1;
            slot = lay.planeSize;
        }
        for (uint32_t i = 0; i < ImageWidth; ++i, src += lay.jmp, d0 += step) {
            const uint8_t R = src[lay.offR], G = src[lay.offG], B = src[lay.offB];
            if (IfNon) {
                d0[0] = Curve[B];
                d0[slot] = CurveM[G];
                d0[2 * slot] = CurveC[R];
                continue;
            }
            if (R != OldRGB[0] || G != OldRGB[1] || B != OldRGB[2]) {
                OldRGB[0] = R;
                OldRGB[1] = G;
                OldRGB[2] = B;
                const uint32_t key = kvclrma::ColourCache::Key(R, G, B);
                if (!cache.Find(key, DstCMY)) {
                    const double TmpRGB[3] = {TableInvsRGB[R], TableInvsRGB[G], TableInvsRGB[B]};
                    double TmpHSL[3];
                    conv.RGBtoHSL_CM(TmpRGB, TmpHSL);
                    if (!(R == G && G == B)) {
                        // Unlike the older generation, the boost runs first and so judges the
                        // source hue; the cap then has the last word on saturation.
                        DoSomeVivid(TmpHSL);
                        const double RealHL = SectorWarp(TmpHSL);
                        ModifySbyL200302(RealHL, TmpHSL);
                    }
                    double DstRGB[3];
                    conv.HSLtoRGB_CM(TmpHSL, DstRGB);
                    int res[3];
                    for (int c = 0; c < 3; ++c)
                        res[c] = TablesRGB[Trunc(DstRGB[c] * 4095.0 + 0.5)];
                    const double L = TmpHSL[2];
                    // Lifts the red-derived sample alone, and less as lightness grows. L is the
                    // linear lightness after the warp. With res[0] = 20 and L = 0.1, D gives 26, w
                    // is 0.2 and the result is 25.
                    if (darkEnd && res[0] <= 63 && L < 0.25) {
                        const double w = L / 0.5;
                        res[0] = int(Trunc((1.0 - w) * D[res[0]] + res[0] * w + 0.5));
                    }
                    if (lightCurve) {
                        // A second HSL pass, this time on the encoded values rather than on linear
                        // light.
                        const double rgb2[3] = {res[0] / 255.0, res[1] / 255.0, res[2] / 255.0};
                        double hsl2[3];
                        conv.RGBtoHSL_CM(rgb2, hsl2);
                        const long long e = Trunc(hsl2[2] * 1023.0 + 0.5);
                        // Saturation weighs the curve: a gray takes it in full, while a fully
                        // saturated colour keeps its lightness.
                        hsl2[2] = (1.0 - hsl2[1]) * LCurve[e] + hsl2[1] * hsl2[2];
                        double out[3];
                        conv.HSLtoRGB_CM(hsl2, out);
                        for (int c = 0; c < 3; ++c)
                            res[c] = int(Trunc(out[c] * 255.0 + 0.5));
                    }
                    for (int c = 0; c < 3; ++c)
                        DstCMY[c] = static_cast<uint8_t>(res[c]);
                    cache.Store(key, DstCMY);
                }
            }
            d0[0] = Curve[DstCMY[2]];
            d0[slot] = CurveM[DstCMY[1]];
            d0[2 * slot] = CurveC[DstCMY[0]];
        }
    }
    if (PrintMediaType == 4)
        DoSecondPlane(pDstImage, ImageWidth, ImageHeight, BytePerLine, lay.bInter, lay.bLightHigh, true, lay.jmp);
    return true;
}

void CMapColorKV::CMConvertToGray(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine,
                                  uint32_t ImageWidth, uint32_t ImageHeight, uint8_t DataMode)
{
    if (!pOrgImage || !pDstImage)
        return;
    const FrameLayout lay(DataMode, ImageWidth, ImageHeight);
    uint8_t Curve[256];
    kvclrma::FillOutputCurve(Curve, lay.bLightHigh);
    uint8_t DstGammaTable[256];
    for (int i = 0; i < 256; ++i)
        DstGammaTable[i] = static_cast<uint8_t>(i);
    // With IfNon set the table stays the identity, and the gray value meets just the output curve.
    if (!IfNon) {
        const double DstGamma = 1.5 / DstGammaT;
        const uint32_t m = PrinterModel;
        const bool set1 = PrintMediaType == 2 || IfMug;
        double F = 255.0;
        // Scales the tones below white for the branch without set1. With F = 240 and exponent 1,
        // input 254 gives 239 while 255 is kept at 255, so blank paper gets no ink.
        if (m == 3 || m == 4 || m == 10 || m == 11 || m == 12 || m == 13 || m == 17)
            F = 240.0;
        else if (m == 6 || m == 7 || m == 27)
            F = 232.0;
        for (int i = 0; i < 256; ++i) {
            double x = i / 255.0;
            if (DstGamma != 1.0)
                x = std::pow(x, DstGamma);
            if (set1) {
                // Darkens the shadows to half, then climbs linearly back to 1. The constants make
                // the pieces meet: 0.15625 / 2 = 0.078125 and 0.25 / 2 = 0.125. The third shape
                // also halves the distance to white above 0.84375, meeting at 0.921875.
                double y = x;
                if (m == 4 || m == 9 || m == 11 || m == 17)
                    y = x < 0.15625 ? x / 2.0 : (x - 0.15625) / 0.84375 * 0.921875 + 0.078125;
                else if (m == 6 || m == 7 || m == 27)
                    y = x < 0.25 ? x / 2.0 : (x - 0.25) / 0.75 * 0.875 + 0.125;
                else if (m == 3 || m == 10 || m == 12 || m == 13)
                    y = x < 0.15625 ? x / 2.0
                                    : (x < 0.84375 ? (x - 0.15625) / 0.6875 * 0.84375 + 0.078125 : 1.0 + (1.0 - x) / (-2.0));
                DstGammaTable[i] = static_cast<uint8_t>(Trunc(y * 255.0 + 0.5));
            } else {
                DstGammaTable[i] = i == 255 ? 255 : static_cast<uint8_t>(Trunc(x * F + 0.5));
            }
        }
    }
    // Folds tone table and output curve into one lookup per pixel.
    uint8_t out[256];
    for (int i = 0; i < 256; ++i)
        out[i] = Curve[DstGammaTable[i]];

    // With a second black panel in planar layout the pass reads planes 0, 2
    // and 4: all three receive the gray image, so none is left undefined.
    const bool fillFifth = !lay.bInter && PrintMediaType == 3;
    const size_t P = lay.planeSize;
    for (uint32_t r = 0; r < ImageHeight; ++r) {
        const uint8_t* src = pOrgImage + size_t(r) * BytePerLine;
        for (uint32_t i = 0; i < ImageWidth; ++i, src += lay.jmp) {
            // Integer luma with weights 3, 6 and 1 of 10, rounded: pure red gives 770 / 10 = 77,
            // and white stays 255.
            const unsigned v = (3u * src[lay.offR] + 6u * src[lay.offG] + src[lay.offB] + 5u) / 10u;
            const uint8_t s = out[v];
            if (lay.bInter) {
                uint8_t* d = pDstImage + size_t(r) * BytePerLine + size_t(i) * lay.jmp;
                d[0] = d[1] = d[2] = s;
            } else {
                uint8_t* d = pDstImage + size_t(r) * lay.planeStride + i;
                d[0] = d[P] = d[2 * P] = s;
                if (fillFifth)
                    d[4 * P] = s;
            }
        }
    }
    // Has to wait for the whole gray image, since the pass takes its input from the destination.
    if (PrintMediaType == 3)
        DoSecondPlane(pDstImage, ImageWidth, ImageHeight, BytePerLine, lay.bInter, lay.bLightHigh, false, lay.jmp);
}

void CMapColorKV::DoSecondPlane(uint8_t* pDstImage, uint32_t ImageWidth, uint32_t ImageHeight, uint32_t BytePerLine,
                                bool IfInter, bool IfInv, bool IfColor, uint32_t PixelStep) const
{
    uint8_t T[3][256];
    // No second-panel ink up to a, then a linear rise to full at 248. With a = 95 and w = 153, ink
    // 172 gives 128. The w values equal 248 - a, so a and w must change together.
    auto ramp = [](uint8_t* t, int a, double w) {
        for (int i = 0; i < 256; ++i)
            t[i] = i <= a ? 0 : (i >= 249 ? 255 : static_cast<uint8_t>(Trunc((i - a) / w * 255.0 + 0.5)));
    };
    // The same idea starting above 111, with an exponent that lowers the middle tones when above
    // 1.
    auto power = [](uint8_t* t, double e) {
        for (int i = 0; i < 256; ++i)
            t[i] = i <= 111 ? 0
                            : (i >= 249 ? 255 : static_cast<uint8_t>(Trunc(std::pow((i - 111) / 137.0, e) * 255.0 + 0.5)));
    };
    // A mug gets identity tables: gray samples are copied as they are, while colour samples still
    // go through mix.
    if (IfMug) {
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 256; ++i)
                T[k][i] = static_cast<uint8_t>(i);
    } else {
        const uint32_t m = PrinterModel;
        if (IfColor && m == 9) {
            power(T[0], 1.2);
            power(T[1], 1.1);
            power(T[2], 1.0);
        } else {
            bool wide;
            if (IfColor)
                wide = m == 3 || m == 10 || m == 12 || m == 13;
            else
                wide = !(m == 4 || m == 11 || m == 17);
            for (int k = 0; k < 3; ++k)
                ramp(T[k], wide ? 95 : 127, wide ? 153.0 : 121.0);
        }
        // The tables are built for ink. Complementing and then reversing them gives 255 - T[255 -
        // i], the same curve for light values: light 83 is ink 172, which gives 128, stored as
        // 127.
        if (IfInv) {
            for (int k = 0; k < 3; ++k) {
                for (int i = 0; i < 256; ++i)
                    T[k][i] = static_cast<uint8_t>(255 - T[k][i]);
                for (int i = 0; i < 128; ++i) {
                    const uint8_t t = T[k][i];
                    T[k][i] = T[k][255 - i];
                    T[k][255 - i] = t;
                }
            }
        }
    }

    // Each sample keeps 9/11 of itself and takes 1/11 of each of the other two, rounded. Samples
    // 255, 0, 0 give indexes 209, 23 and 23, and three times 255 gives 255, so the index never
    // leaves the table.
    auto mix = [&](unsigned s0, unsigned s1, unsigned s2, uint8_t* n) {
        const unsigned sum = s0 + s1 + s2;
        n[0] = T[0][(8 * s0 + sum + 5) / 11];
        n[1] = T[1][(8 * s1 + sum + 5) / 11];
        n[2] = T[2][(8 * s2 + sum + 5) / 11];
    };
    const size_t W = ImageWidth, H = ImageHeight;
    if (IfInter) {
        // The second image starts right after the first with the same row length, so the buffer
        // must hold twice BytePerLine * H bytes.
        const size_t second = size_t(BytePerLine) * H;
        for (size_t r = 0; r < H; ++r) {
            uint8_t* p = pDstImage + r * BytePerLine;
            for (size_t i = 0; i < W; ++i, p += PixelStep) {
                if (IfColor) {
                    mix(p[0], p[1], p[2], p + second);
                } else {
                    p[second] = T[0][p[0]];
                    p[second + 1] = T[1][p[1]];
                    p[second + 2] = T[2][p[2]];
                }
            }
        }
        return;
    }
    // The planar layout needs six planes, with the same padded stride the first pass used.
    const size_t S = kvclrma::PlaneStride(W), P = S * H;
    for (size_t r = 0; r < H; ++r) {
        for (size_t i = 0; i < W; ++i) {
            uint8_t* p = pDstImage + r * S + i;
            if (IfColor) {
                uint8_t n[3];
                // Colour keeps the two sets apart: planes 0 to 2 are read and 3 to 5 written.
                mix(p[0], p[P], p[2 * P], n);
                p[3 * P] = n[0];
                p[4 * P] = n[1];
                p[5 * P] = n[2];
            } else {
                // Gray pairs the planes instead: 0, 2 and 4 are read and each result goes to the
                // odd plane behind it. Plane 1 loses the gray copy written earlier, but no source
                // plane is overwritten.
                p[P] = T[0][p[0]];
                p[3 * P] = T[1][p[2 * P]];
                p[5 * P] = T[2][p[4 * P]];
            }
        }
    }
}
