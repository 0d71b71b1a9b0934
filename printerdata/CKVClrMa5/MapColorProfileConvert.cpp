// The table mapper's conversion: curves, table lookup or pass-through, the
// skin-tone step of the photo models, then the second plane set and the edge
// fading.
#include "CMapColorProfile.h"

#include "CConvertP.h"
#include "KVClrMaTypes.h"
#include "KvColourCache.h"
#include "KvPrinterCodes.h"

#include <cmath>
#include <memory>

namespace {

// Source pixel format of the table mapper: bit 5, then bit 2, then bit 3.
struct SourceFormat
{
    // With none of the three format bits set, the source is three bytes per pixel in the order
    // blue, green, red.
    uint32_t jmp = 3;
    uint32_t offR = 2, offG = 1, offB = 0;

    explicit SourceFormat(uint8_t dataMode)
    {
        // The tests are exclusive and their order matters: a four-byte format wins over dmSrcRGB
        // when both bits are set.
        if (dataMode & dmSrcBGRX) {
            jmp = 4;
            offB = 0;
            offG = 1;
            offR = 2;
        } else if (dataMode & dmSrcXRGB) {
            jmp = 4;
            offR = 1;
            offG = 2;
            offB = 3;
        } else if (dataMode & dmSrcRGB) {
            offR = 0;
            offG = 1;
            offB = 2;
        }
    }
};

// Exponents applied to a lightness between 0 and 1: 0.833 lifts 0.5 to about 0.56, 1.2 lowers it
// to about 0.44, and 1.0 changes nothing.
const double kLum[3] = {0.833, 1.0, 1.2};
// Pairs sharing an index: the hue in kOrgHue is moved to the one in kDstHue, so index 1 maps 30 to
// 30 and leaves hues as they are.
const double kOrgHue[3] = {30, 30, 40};
const double kDstHue[3] = {37, 30, 30};

// Hue and lightness variants of a user mode (5 takes no skin-tone step).
void SkinVariants(uint8_t userMode, int& h, int& l)
{
    // Modes 1 to 9 form a 3 x 3 grid: mode 8 gives h = 1 and l = 2. Other values take the neutral
    // centre, the same pair as mode 5.
    if (userMode >= 1 && userMode <= 9) {
        h = (userMode - 1) % 3;
        l = (userMode - 1) / 3;
    } else {
        h = 1;
        l = 1;
    }
}

} // namespace

// Converts the image row by row. Call SetColorMode beforehand, since it supplies the table and the
// pass-through flags. False is returned for null images or a failed curve analysis, in both cases
// before any pixel is written here.
bool CMapColorProfile::Convert(const uint8_t* pOrgImage, uint8_t* pDstImage, unsigned long BytePerLine,
                               unsigned long ImageWidth, unsigned long ImageHeight, uint8_t DataMode)
{
    if (!pOrgImage || !pDstImage) {
        m_ErrorCode = kvErrData;
        return false;
    }
    // These media leave for the grey conversion before any curve or table is used.
    if (PrintMediaType == 2 || PrintMediaType == 3) {
        CMConvertToGray(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
        return true;
    }
    const bool IfInter = (DataMode & dmPlanar) == 0;
    const bool IfInv = (DataMode & dmLightHigh) != 0;
    const SourceFormat fmt(DataMode);

    uint8_t CurveR[256], CurveG[256], CurveB[256], CurveC[256], CurveM[256], CurveY[256];
    // Identity curves are the starting point, so the steps below replace only what a model needs.
    // R, G and B curves act before the table lookup, C, M and Y curves after it.
    for (int i = 0; i < 256; ++i)
        CurveR[i] = CurveG[i] = CurveB[i] = CurveC[i] = CurveM[i] = CurveY[i] = static_cast<uint8_t>(i);
    if (m_bPT_Mode) {
        switch (PrinterModel) {
        case 100: case 102: case 105: case 106:
            RGBCurve_ForPT(CurveC, CurveM, CurveY);
            break;
        case 31:
            RGBCurve_R227(CurveC, CurveM, CurveY);
            break;
        default:
            break;
        }
    } else if (PrinterModel == 107) {
        // This curve is derived from the whole image, so it must be ready before the first pixel
        // is converted.
        if (!ModifyRGBCurve(pOrgImage, BytePerLine, ImageWidth, ImageHeight, uint8_t(fmt.jmp), uint8_t(fmt.offR),
                            uint8_t(fmt.offG), uint8_t(fmt.offB), CurveR, CurveG, CurveB)) {
            m_ErrorCode = kvErrCurve;
            return false;
        }
    }
    // Inversion is folded into the output curves after they are set, so each pixel needs just one
    // lookup: a curve value of 200 becomes 55.
    if (!IfInv) {
        for (int i = 0; i < 256; ++i) {
            CurveC[i] = static_cast<uint8_t>(255 - CurveC[i]);
            CurveM[i] = static_cast<uint8_t>(255 - CurveM[i]);
            CurveY[i] = static_cast<uint8_t>(255 - CurveY[i]);
        }
    }

    // Destination: planar rows of S bytes, or interleaved rows of 3 W rounded
    // up to 4. Output slots 0, 1, 2 receive yellow, magenta, cyan, or cyan,
    // magenta, yellow with bit 4.
    const size_t W = ImageWidth, H = ImageHeight;
    const size_t S = kvclrma::PlaneStride(W);
    // For W = 5 this is 18 / 4 = 4, times 4 = 16 bytes, which holds the 15 used. The integer
    // division has to come before the multiplication.
    const size_t D = ((W + 1) * 3 / 4) * 4;
    const size_t rowStride = IfInter ? D : S;
    const size_t sampleStep = IfInter ? 3 : 1;
    const size_t slotStep = IfInter ? 1 : S * H;
    const bool cyanFirst = (DataMode & dmCyanFirst) != 0;
    // Slots are one byte apart when interleaved and one whole plane apart when planar. Magenta is
    // the middle slot in both orders, so dmCyanFirst only swaps the other two.
    uint8_t* const slotY = pDstImage + (cyanFirst ? 2 : 0) * slotStep;
    uint8_t* const slotM = pDstImage + slotStep;
    uint8_t* const slotC = pDstImage + (cyanFirst ? 0 : 2) * slotStep;

    // Converts white in advance so that OldRGB and DstCMY match from the start; the pixel loop can
    // then compare even its first pixel with them.
    uint8_t OldRGB[3] = {CurveR[255], CurveG[255], CurveB[255]};
    uint8_t DstCMY[3] = {255, 255, 255};
    if (m_pTable)
        Interp33To256(DstCMY, OldRGB, m_pTable);
    else
        IfNon = true;

    // IfNon must be final here, because the skin-tone path interpolates from m_pTable without
    // another check.
    const bool skin = !IfNon && (PrinterModel == 3 || PrinterModel == 9 || PrinterModel == 10) && PrintUserMode != 5;

    double pSkin_L[101], pSkin_H[360], unit[256];
    if (skin) {
        int hv, lv;
        SkinVariants(PrintUserMode, hv, lv);
        double x = 0.0;
        // One entry per percent of lightness, both ends included, hence 101 entries.
        for (int k = 0; k <= 100; ++k) {
            pSkin_L[k] = std::pow(x, kLum[lv]);
            x += 0.01;
        }
        const double orgH = kOrgHue[hv], dstH = kDstHue[hv];
        const double leftRate = dstH / orgH, rightRate = (60.0 - dstH) / (60.0 - orgH);
        // Two straight pieces meet at orgH, and hues from 60 up stay unchanged. With 30 moved to
        // 37, hue 15 becomes 18.5 and hue 45 becomes 48.5; 0 and 60 stay fixed, so there is no
        // jump at either end.
        for (int h = 0; h < 360; ++h)
            pSkin_H[h] = h >= 60 ? h : (h < orgH ? h * leftRate : 60.0 - (60.0 - h) * rightRate);
        for (int i = 0; i < 256; ++i)
            unit[i] = i / 255.0;
    }
    const CConvertP conv;
    // OldRGB was primed without the skin-tone step, so the first pixel must not reuse that result,
    // even if it is white.
    bool skinCached = false;
    std::unique_ptr<kvclrma::ColourCache> cache;
    if (skin)
        cache = std::make_unique<kvclrma::ColourCache>();

    for (size_t r = 0; r < H; ++r) {
        const uint8_t* src = pOrgImage + r * BytePerLine;
        size_t o = r * rowStride;
        for (size_t i = 0; i < W; ++i, src += fmt.jmp, o += sampleStep) {
            const uint8_t sr = src[fmt.offR], sg = src[fmt.offG], sb = src[fmt.offB];
            uint8_t c, m, y;
            // Without a table, red, green and blue directly index the cyan, magenta and yellow
            // curves. With identity curves red 255 gives cyan 0, or 255 when dmLightHigh is set.
            if (IfNon) {
                c = CurveC[sr];
                m = CurveM[sg];
                y = CurveY[sb];
            } else if (skin) {
                // Repeats of the previous pixel are answered first, then colours held in the
                // cache; only a new colour pays for the hue and lightness conversion. The
                // comparison uses raw source values, as the R, G and B curves are still identity
                // for these models.
                if (!skinCached || sr != OldRGB[0] || sg != OldRGB[1] || sb != OldRGB[2]) {
                    OldRGB[0] = sr;
                    OldRGB[1] = sg;
                    OldRGB[2] = sb;
                    skinCached = true;
                    const uint32_t key = kvclrma::ColourCache::Key(sr, sg, sb);
                    if (!cache->Find(key, DstCMY)) {
                        const double rgb[3] = {unit[sr], unit[sg], unit[sb]};
                        double hsl[3];
                        conv.RGBtoHSL_CM(rgb, hsl);
                        int hi = static_cast<int>(hsl[0] + 0.5);
                        // Rounding can turn a hue such as 359.7 into 360, one past the end of
                        // pSkin_H; it is the same angle as 0.
                        if (hi >= 360)
                            hi = 0;
                        hsl[0] = pSkin_H[hi];
                        // Rounds to the nearest percent, so 0.504 reads entry 50. The lightness
                        // has to lie within 0 to 1 to stay inside the table.
                        hsl[2] = pSkin_L[static_cast<int>(hsl[2] * 100.0 + 0.5)];
                        double out[3];
                        conv.HSLtoRGB_CM(hsl, out);
                        const uint8_t adj[3] = {kvclrma::RoundByte(out[0] * 255.0), kvclrma::RoundByte(out[1] * 255.0),
                                                kvclrma::RoundByte(out[2] * 255.0)};
                        Interp33To256(DstCMY, adj, m_pTable);
                        cache->Store(key, DstCMY);
                    }
                }
                c = CurveC[DstCMY[0]];
                m = CurveM[DstCMY[1]];
                y = CurveY[DstCMY[2]];
            } else {
                const uint8_t in[3] = {CurveR[sr], CurveG[sg], CurveB[sb]};
                // Compares the values after the curves, so neighbouring pixels that the curves
                // make equal also share one interpolation.
                if (in[0] != OldRGB[0] || in[1] != OldRGB[1] || in[2] != OldRGB[2]) {
                    OldRGB[0] = in[0];
                    OldRGB[1] = in[1];
                    OldRGB[2] = in[2];
                    Interp33To256(DstCMY, in, m_pTable);
                }
                c = CurveC[DstCMY[0]];
                m = CurveM[DstCMY[1]];
                y = CurveY[DstCMY[2]];
            }
            // The output is written after the caches, which hold raw table results; the C, M and Y
            // curves are applied afresh to each pixel.
            slotY[o] = y;
            slotM[o] = m;
            slotC[o] = c;
        }
    }

    // The passes that follow step through the rows this conversion wrote.
    const unsigned long passStride = IfInter ? static_cast<unsigned long>(D) : BytePerLine;
    if (PrintMediaType == 4)
        DoSecondPlane(pDstImage, ImageWidth, ImageHeight, passStride, IfInter, IfInv, true, 3);
    // Fading runs last, after any second plane set has been made. SetFadingLength keeps the four
    // lengths at 0 or above, so the casts to unsigned do not change them.
    if (kvprinter::IsCardPrinterRow(PrinterModel))
        DoFadingImage(pDstImage, ImageWidth, ImageHeight, passStride, IfInter, uint32_t(m_FadingTop),
                      uint32_t(m_FadingBtn), uint32_t(m_Fading_EffPxTop), uint32_t(m_Fading_EffPxBot),
                      m_Fading_StartValTop, m_Fading_StartValBot);
    return true;
}
