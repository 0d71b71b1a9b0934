/*
 * Maps RGB images to three output channels by warping hue, lightness and saturation pixel by
 * pixel. CMSetModelTypeMode fills the six sector entries and the print gamma, and InitialParameter
 * marks sectors that need no warp; CMConvert then builds its tables from these settings and runs
 * MapPixel for colours not found in its cache. Media 2 and 3 take CMConvertToGray instead, and
 * media 3 and 4 get a second image from DoSecondPlane, computed from the finished first one. With
 * user mode 0 (IfNon) colours skip the warp and the print gamma.
 */
#include "CMapColorKVOld.h"

#include "CConvertP.h"
#include "KVClrMaTypes.h"
#include "KvColourCache.h"

#include <cmath>
#include <cstring>

using kvclrma::RoundByte;

namespace {

// Entry k is where source hue k * 60 lands, and sector k runs from entry k to entry (k + 1) % 6.
// Source hue 120, for example, goes to 105 with lightness 0.5625.
const double kBaseHue[6] = {0.0, 60.0, 105.0, 160.0, 240.0, 300.0};
const double kBaseLight[6] = {0.5, 0.5, 0.5625, 0.625, 0.5625, 0.5};
const uint8_t kBaseGammaMode[6] = {1, 2, 1, 2, 1, 2};
const double kBaseGamma[6] = {1.0, 1.0, 1.2, 1.2, 1.0, 1.0};

// Source pixel format and destination addressing of one conversion.
struct Layout
{
    bool bInter;
    bool bLightHigh;
    uint32_t jmp;
    uint32_t offR, offG, offB;
    size_t planeStride;
    size_t planeSize;

    Layout(uint8_t dataMode, uint32_t width, uint32_t height)
    {
        bInter = (dataMode & dmPlanar) == 0;
        bLightHigh = (dataMode & dmLightHigh) != 0;
        // A 4-byte source pixel has its unused byte first, then red, green, blue; a 3-byte one is
        // stored blue, green, red.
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

} // namespace

CMapColorKVOld::CMapColorKVOld()
    : DstGammaT(1.5), IfNon(true), IfMug(false), PrinterModel(1), PrintMediaType(0)
{
    for (int k = 0; k < 6; ++k) {
        HL[k] = {kBaseHue[k], kBaseLight[k]};
        HueG[k] = {kBaseGammaMode[k], 1.0 / kBaseGamma[k]};
        IfChange[k] = 1;
    }
}

bool CMapColorKVOld::CMSetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode)
{
    IfMug = (MediaType & 0x80) != 0;
    PrintMediaType = static_cast<uint8_t>(MediaType & 0x7F);
    PrinterModel = Model;
    // The sector entries may keep older values here, since no conversion reads them while IfNon is
    // set.
    if (UserMode == 0) {
        IfNon = true;
        DstGammaT = 1.5;
        return true;
    }
    IfNon = false;
    double gamma[6];
    for (int k = 0; k < 6; ++k) {
        // Reload the base values, because an earlier call may have moved the red hue and
        // InitialParameter may have zeroed gamma modes.
        HL[k] = {kBaseHue[k], kBaseLight[k]};
        HueG[k].GammaMode = kBaseGammaMode[k];
        gamma[k] = kBaseGamma[k];
    }
    DstGammaT = 1.5;
    // User modes 1 to 9 form a grid of three red hues by three print gammas: mode 6 picks index 2
    // and index 1, so hue -7.5 and gamma 1.5. Modes above 9 keep hue 0 and gamma 1.5.
    if (UserMode >= 1 && UserMode <= 9) {
        static const double s_redHue[3] = {7.5, 0.0, -7.5};
        static const double s_gamma[3] = {1.8, 1.5, 1.3};
        HL[0].hue = s_redHue[(UserMode - 1) % 3];
        DstGammaT = s_gamma[(UserMode - 1) / 3];
    }
    if ((Model == 22 || Model == 23) && UserMode <= 9 && UserMode % 3 != 1)
        gamma[0] = 1.3;
    for (int k = 0; k < 6; ++k) {
        HueG[k].Gamma = 1.0 / gamma[k];
        IfChange[k] = 1;
    }
    // Has to come last: it reads the hues and reciprocal gammas, and clears some of the IfChange
    // flags just set to 1.
    InitialParameter();
    return true;
}

void CMapColorKVOld::InitialParameter()
{
    for (int i = 0; i < 6; ++i) {
        if (HueG[i].Gamma != 1.0)
            continue;
        HueG[i].GammaMode = 0;
        const int next = (i + 1) % 6;
        const double endHue = next == 0 ? 0.0 : next * 60.0;
        // Such a sector maps onto itself, so MapPixel can skip it. User mode 2 on model 1 clears
        // sectors 0 and 5; sector 1 stays because it ends at 105 instead of 120.
        if (HL[i].light == 0.5 && HL[i].hue == i * 60.0 && HL[next].hue == endHue)
            IfChange[i] = 0;
    }
}

void CMapColorKVOld::BuildGammaTable(uint8_t* pTable) const
{
    // A DstGammaT of 1.5 is neutral; 1.8 gives an exponent of about 0.83 and lightens, 1.3 gives
    // about 1.15 and darkens.
    const double g = 1.5 / DstGammaT;
    for (int i = 0; i < 256; ++i) {
        double x = i / 255.0;
        if (g != 1.0)
            x = std::pow(x, g);
        // Darkens the shadows while still meeting the untouched part at 0.1875: half of that,
        // 0.09375, drops to about 0.07.
        if (x <= 0.1875)
            x = 0.1875 * (1.0 - std::pow(1.0 - x / 0.1875, 0.67));
        pTable[i] = RoundByte(255.0 * x);
    }
}

void CMapColorKVOld::BuildGrayTable(uint8_t* pTable) const
{
    const double g = 1.5 / DstGammaT;
    for (int i = 0; i < 256; ++i) {
        double x = i / 255.0;
        if (g != 1.0)
            x = std::pow(x, g);
        // The pieces join without a step: 0.125 gives 0, 0.5 gives 0.5 and 0.84375 gives 0.921875
        // from either side.
        if (x < 0.125)
            x = 0.0;
        else if (x < 0.5)
            x = (x - 0.125) / 0.375 * 0.5;
        else if (x < 0.84375)
            x = (x - 0.15625) / 0.6875 * 0.84375 + 0.078125;
        else
            x = 1.0 - (1.0 - x) / 2.0;
        pTable[i] = RoundByte(255.0 * x);
    }
}

void CMapColorKVOld::ModifySbyL(double Lh, double* pHSL) const
{
    const double lmax = Lh > 1.0 - Lh ? Lh : 1.0 - Lh;
    const double lmin = Lh > 1.0 - Lh ? 1.0 - Lh : Lh;
    double d = lmax - lmin;
    if (d < 0.00001)
        return;
    d /= 2.0;
    const double l = pHSL[2];
    if (l >= lmax)
        return;
    // Saturation is scaled by s0 up to lightness 0.5, then eases back to full at lmax. For Lh
    // 0.625 the rate is 0.75 at lightness 0.5 and 0.875 at 0.5625.
    const double s0 = lmin / 0.5;
    double rate = s0;
    if (l > 0.5) {
        const double t = (l - 0.5) / d;
        rate = s0 * (1.0 - t) + t;
    }
    if (rate < 1.0)
        pHSL[1] *= rate;
}

void CMapColorKVOld::MapPixel(const CConvertP& conv, uint8_t R, uint8_t G, uint8_t B, const uint8_t* pGamma,
                              uint8_t* pRes) const
{
    const double rgb[3] = {R / 255.0, G / 255.0, B / 255.0};
    double hsl[3];
    conv.RGBtoHSL_CM(rgb, hsl);
    double& H = hsl[0];
    double& S = hsl[1];
    double& L = hsl[2];
    // The correction fades in from hues 60 and 300 and has its full strength between 120 and 240.
    if (H > 60.0 && S > 0.0 && S < 1.0 && H < 300.0) {
        double n, e;
        if (H < 120.0) {
            n = (H - 60.0) / 1200.0;
            e = 1.0 + (H - 60.0) / 120.0;
        } else if (H < 240.0) {
            n = 0.05;
            e = 1.5;
        } else {
            n = (300.0 - H) / 1200.0;
            e = 1.0 + (300.0 - H) / 120.0;
        }
        const double m = 2.0 * n;
        // Three joined pieces weaken faint colours and strengthen the rest. At hue 180, n is 0.05
        // and m is 0.1: saturation 0.04 becomes 0.02, 0.08 becomes 0.07, 0.1 stays and 0.55
        // becomes about 0.68.
        if (S < n)
            S = S / 2.0;
        else if (S < m)
            S = 0.5 * n + 1.5 * (S - n);
        else
            S = m + (1.0 - m) * (1.0 - std::pow((1.0 - S) / (1.0 - m), e));
    }
    // Grays have no real hue, so they skip the warp and are changed by the gamma table alone.
    if (!(R == G && G == B)) {
        const int k = static_cast<int>(H) / 60;
        if (IfChange[k] == 1) {
            double t = (H - 60.0 * k) / 60.0;
            // The stored exponent is a reciprocal. At gamma 1.2, mode 1 pulls t = 0.5 towards the
            // sector start, to about 0.44, and mode 2 towards its end, to about 0.56.
            if (HueG[k].GammaMode == 1)
                t = 1.0 - std::pow(1.0 - t, HueG[k].Gamma);
            else if (HueG[k].GammaMode == 2)
                t = std::pow(t, HueG[k].Gamma);
            const int next = (k + 1) % 6;
            double hs = HL[k].hue, he = HL[next].hue;
            const double ls = HL[k].light, le = HL[next].light;
            // Both ends are unrolled so that the end is not below the start. With the red entry at
            // -7.5, sector 0 runs from 352.5 to 420; t = 0.5 gives 386.25, wrapped to 26.25 below.
            if (hs < 0.0)
                hs += 360.0;
            if (he < hs)
                he += 360.0;
            H = hs + (he - hs) * t;
            if (H >= 360.0)
                H -= 360.0;
            const double Lh = ls + (le - ls) * t;
            const double d = Lh - 0.5;
            // Black and white stay fixed and the middle moves towards Lh: lightness 0.5 at
            // saturation 1 becomes exactly Lh.
            if (L > 0.5)
                L = 1.0 - (1.0 - L) * (1.0 - 2.0 * S * d);
            else
                L = L * (1.0 + 2.0 * S * d);
            ModifySbyL(Lh, hsl);
        }
        if (S > 0.9)
            S = 0.9;
    }
    double out[3];
    conv.HSLtoRGB_CM(hsl, out);
    pRes[0] = pGamma[RoundByte(255.0 * out[0])];
    pRes[1] = pGamma[RoundByte(255.0 * out[1])];
    pRes[2] = pGamma[RoundByte(255.0 * out[2])];
}

bool CMapColorKVOld::CMConvert(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine,
                               uint32_t ImageWidth, uint32_t ImageHeight, uint8_t DataMode)
{
    if (!pOrgImage || !pDstImage)
        return true;
    if (PrintMediaType == 2 || PrintMediaType == 3) {
        CMConvertToGray(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
        return true;
    }
    const Layout lay(DataMode, ImageWidth, ImageHeight);
    uint8_t curve[256];
    kvclrma::FillOutputCurve(curve, lay.bLightHigh);
    uint8_t gammaTable[256];
    if (!IfNon)
        BuildGammaTable(gammaTable);

    const CConvertP conv;
    // Lives for this one conversion, because its results depend on the current settings.
    kvclrma::ColourCache cache;
    // Starts as if the previous pixel were white, whose mapped result is gammaTable[255], so
    // leading white pixels need no lookup.
    uint8_t lastR = 255, lastG = 255, lastB = 255;
    uint8_t resR = 0, resG = 0, resB = 0;
    if (!IfNon)
        resR = resG = resB = gammaTable[255];

    for (uint32_t r = 0; r < ImageHeight; ++r) {
        const uint8_t* src = pOrgImage + size_t(r) * BytePerLine;
        uint8_t* dst0;
        uint8_t* dst1;
        uint8_t* dst2;
        size_t step;
        if (lay.bInter) {
            // Interleaved output reuses the source's row stride and pixel step; with 4-byte pixels
            // the fourth destination byte is not written.
            dst0 = pDstImage + size_t(r) * BytePerLine;
            dst1 = dst0 + 1;
            dst2 = dst0 + 2;
            step = lay.jmp;
        } else {
            dst0 = pDstImage + size_t(r) * lay.planeStride;
            dst1 = dst0 + lay.planeSize;
            dst2 = dst1 + lay.planeSize;
            step = 1;
        }
        for (uint32_t i = 0; i < ImageWidth; ++i, src += lay.jmp) {
            const uint8_t R = src[lay.offR], G = src[lay.offG], B = src[lay.offB];
            if (IfNon) {
                resB = B;
                resG = G;
                resR = R;
            } else if (R != lastR || G != lastG || B != lastB) {
                lastR = R;
                lastG = G;
                lastB = B;
                const uint32_t key = kvclrma::ColourCache::Key(R, G, B);
                uint8_t res[3];
                if (!cache.Find(key, res)) {
                    MapPixel(conv, R, G, B, gammaTable, res);
                    cache.Store(key, res);
                }
                resR = res[0];
                resG = res[1];
                resB = res[2];
            }
            *dst0 = curve[resB];
            *dst1 = curve[resG];
            *dst2 = curve[resR];
            dst0 += step;
            dst1 += step;
            dst2 += step;
        }
    }
    if (PrintMediaType == 4)
        DoSecondPlane(pDstImage, ImageWidth, ImageHeight, BytePerLine, lay.bInter, lay.bLightHigh, true, lay.jmp);
    return true;
}

void CMapColorKVOld::CMConvertToGray(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine,
                                     uint32_t ImageWidth, uint32_t ImageHeight, uint8_t DataMode)
{
    if (!pOrgImage || !pDstImage)
        return;
    const Layout lay(DataMode, ImageWidth, ImageHeight);
    uint8_t curve[256];
    kvclrma::FillOutputCurve(curve, lay.bLightHigh);
    uint8_t table[256];
    if (IfNon) {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<uint8_t>(i);
    } else {
        BuildGrayTable(table);
    }
    uint8_t out[256];
    for (int i = 0; i < 256; ++i)
        out[i] = curve[table[i]];

    for (uint32_t r = 0; r < ImageHeight; ++r) {
        const uint8_t* src = pOrgImage + size_t(r) * BytePerLine;
        for (uint32_t i = 0; i < ImageWidth; ++i, src += lay.jmp) {
            // Weights 3, 6 and 1 out of 10, with 5 added for rounding: white gives 2555 / 10 = 255
            // and pure red 770 / 10 = 77.
            const unsigned y = (3u * src[lay.offR] + 6u * src[lay.offG] + src[lay.offB] + 5u) / 10u;
            const uint8_t v = out[y];
            if (lay.bInter) {
                uint8_t* d = pDstImage + size_t(r) * BytePerLine + size_t(i) * lay.jmp;
                d[0] = d[1] = d[2] = v;
            } else {
                uint8_t* d = pDstImage + size_t(r) * lay.planeStride + i;
                d[0] = d[lay.planeSize] = d[2 * lay.planeSize] = v;
            }
        }
    }
    if (PrintMediaType == 3)
        DoSecondPlane(pDstImage, ImageWidth, ImageHeight, BytePerLine, lay.bInter, lay.bLightHigh, false, lay.jmp);
}

void CMapColorKVOld::DoSecondPlane(uint8_t* pDstImage, uint32_t ImageWidth, uint32_t ImageHeight,
                                   uint32_t BytePerLine, bool IfInter, bool IfInv, bool IfColor,
                                   uint32_t PixelStep) const
{
    uint8_t p[256];
    if (IfMug) {
        for (int v = 0; v < 256; ++v)
            p[v] = static_cast<uint8_t>(v);
    } else {
        for (int v = 0; v < 256; ++v) {
            // Without the mug flag only the upper half of the range carries over. The colour ramp
            // reaches 255 at 248, so higher values are set directly; the gray ramp reaches it at
            // 255.
            if (v <= 127)
                p[v] = 0;
            else if (IfColor)
                p[v] = v >= 249 ? 255 : RoundByte((v - 127) / 121.0 * 255.0);
            else
                p[v] = RoundByte((v - 127) / 128.0 * 255.0);
        }
        // Mirrors the curve for inverted data: 200 reads p[55], which is 0, and becomes 255. The
        // separate array is needed because p is still being read from its other end.
        if (IfInv) {
            uint8_t m[256];
            for (int v = 0; v < 256; ++v)
                m[v] = static_cast<uint8_t>(255 - p[255 - v]);
            std::memcpy(p, m, sizeof p);
        }
    }
    if (IfInter) {
        // The second image follows the first directly, so the buffer has to hold twice BytePerLine
        // * ImageHeight.
        const size_t second = size_t(BytePerLine) * ImageHeight;
        for (uint32_t r = 0; r < ImageHeight; ++r) {
            uint8_t* a = pDstImage + size_t(r) * BytePerLine;
            for (uint32_t i = 0; i < ImageWidth; ++i, a += PixelStep) {
                a[second] = p[a[0]];
                a[second + 1] = p[a[1]];
                a[second + 2] = p[a[2]];
            }
        }
    } else {
        const size_t stride = kvclrma::PlaneStride(ImageWidth);
        const size_t plane = stride * ImageHeight;
        for (int k = 0; k < 3; ++k) {
            uint8_t* a = pDstImage + k * plane;
            uint8_t* b = pDstImage + (3 + k) * plane;
            for (uint32_t r = 0; r < ImageHeight; ++r)
                for (uint32_t i = 0; i < ImageWidth; ++i)
                    b[r * stride + i] = p[a[r * stride + i]];
        }
    }
}
