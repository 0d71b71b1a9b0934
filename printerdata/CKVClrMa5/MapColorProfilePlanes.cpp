// The table mapper's gray conversion, second plane set and edge fading.
#include "CMapColorProfile.h"

#include "KVClrMaTypes.h"

#include <cmath>
#include <cstring>

namespace {

// Rows with their own gray tone table and second-plane curves.
bool InModelSetM2(uint32_t m)
{
    return m == 3 || m == 9 || m == 10 || m == 16 || (m >= 22 && m <= 26) || (m >= 28 && m <= 34) ||
           (m >= 36 && m <= 40) || (m >= 100 && m <= 109);
}

inline uint8_t R255(double x) { return kvclrma::RoundByte(255.0 * x); }

} // namespace

// Picks the source byte offsets from DataMode, folds the tone steps into one lookup table, writes
// the gray value to the color positions and, for media type 3, derives the second plane set from
// the result. A null buffer makes it return without writing.
void CMapColorProfile::CMConvertToGray(const uint8_t* pOrgImage, uint8_t* pDstImage, unsigned long BytePerLine,
                                       unsigned long ImageWidth, unsigned long ImageHeight, uint8_t DataMode)
{
    if (!pOrgImage || !pDstImage)
        return;
    const bool IfInter = (DataMode & dmPlanar) == 0;
    const bool IfInv = (DataMode & dmLightHigh) != 0;
    // Without a source flag, pixels are three bytes with blue first. The flags are tested in
    // order, so the first one that matches decides when several are set.
    uint32_t jmp = 3, offR = 2, offG = 1, offB = 0;
    if (DataMode & dmSrcBGRX) {
        jmp = 4;
    } else if (DataMode & dmSrcXRGB) {
        jmp = 4;
        offR = 1;
        offG = 2;
        offB = 3;
    } else if (DataMode & dmSrcRGB) {
        offR = 0;
        offB = 2;
    }
    uint8_t Curve[256];
    kvclrma::FillOutputCurve(Curve, IfInv);
    uint8_t DstGammaTable[256];
    for (int i = 0; i < 256; ++i)
        DstGammaTable[i] = static_cast<uint8_t>(i);
    if (!IfNon && (PrintMediaType == 2 || IfMug) && InModelSetM2(PrinterModel)) {
        for (int i = 0; i < 256; ++i) {
            double t = i / 255.0;
            // The two segments meet at 0.15625, where both give 0.078125, and the upper one ends
            // at 1. Inputs below the joint are halved, so level 20 becomes about 10.
            t = t < 0.15625 ? t / 2.0 : (t - 0.15625) / 0.84375 * 0.921875 + 0.078125;
            DstGammaTable[i] = R255(t);
        }
    }
    uint8_t out[256];
    // The tone table is applied first and the output curve second. IfNon skips the tone table but
    // keeps the output curve. Joining them here leaves one lookup per pixel.
    for (int i = 0; i < 256; ++i)
        out[i] = Curve[IfNon ? i : DstGammaTable[i]];

    const size_t W = ImageWidth, H = ImageHeight;
    // S is the byte distance between rows of a plane and P the size of one plane, so plane k
    // starts at k * P.
    const size_t S = kvclrma::PlaneStride(W), P = S * H;
    // With a second black panel in planar layout, the pass reads planes 0, 2
    // and 4: all three receive the gray image, so none is left undefined.
    const bool fillFifth = !IfInter && PrintMediaType == 3;
    for (size_t r = 0; r < H; ++r) {
        const uint8_t* src = pOrgImage + r * BytePerLine;
        for (size_t i = 0; i < W; ++i, src += jmp) {
            // The weights 3, 6 and 1 add up to 10, and the 5 rounds. White gives 2555 / 10 = 255,
            // so the index stays inside the table; pure red gives 77, green 153 and blue 26.
            const unsigned gray = (3u * src[offR] + 6u * src[offG] + src[offB] + 5u) / 10u;
            const uint8_t v = out[gray];
            if (IfInter) {
                // The destination uses the source's row length and pixel step, and with four-byte
                // pixels the fourth byte is not written. The gray value is computed before its
                // pixel is overwritten.
                uint8_t* d = pDstImage + r * BytePerLine + i * jmp;
                d[0] = d[1] = d[2] = v;
            } else {
                uint8_t* d = pDstImage + r * S + i;
                d[0] = d[P] = d[2 * P] = v;
                if (fillFifth)
                    d[4 * P] = v;
            }
        }
    }
    // Has to follow the loop because it reads the gray values just written. The destination needs
    // room for the second set: another BytePerLine * ImageHeight bytes when interleaved, six
    // planes in all when planar.
    if (PrintMediaType == 3)
        DoSecondPlane(pDstImage, ImageWidth, ImageHeight, BytePerLine, IfInter, IfInv, false, jmp);
}

// Builds one table per color in T, mirrors them for inverted data, then fills the second plane set
// from the first. T stays zero for low levels, so the second set only starts to act above a
// threshold.
void CMapColorProfile::DoSecondPlane(uint8_t* pDstImage, unsigned long ImageWidth, unsigned long ImageHeight,
                                     unsigned long BytePerLine, bool IfInter, bool IfInv, bool IfColor,
                                     unsigned long PixelStep) const
{
    uint8_t T[3][256];
    // Here the second set repeats the first unchanged, and the mirroring for IfInv is skipped, as
    // the identity mirrored is the identity again.
    if (IfMug) {
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 256; ++i)
                T[k][i] = static_cast<uint8_t>(i);
    } else {
        const bool m2 = InModelSetM2(PrinterModel);
        for (int i = 0; i < 256; ++i) {
            if (IfColor && m2) {
                if (i <= 111) {
                    T[0][i] = T[1][i] = T[2][i] = 0;
                } else if (i >= 249) {
                    T[0][i] = T[1][i] = T[2][i] = 255;
                } else {
                    // The ramp starts above 111 and reaches 1 at 248, so it joins the fixed 255
                    // from 249 on. The larger exponents hold the first two tables back: level 180
                    // gives about 112, 120 and 128.
                    const double x = (i - 111) / 137.0;
                    T[0][i] = R255(std::pow(x, 1.2));
                    T[1][i] = R255(std::pow(x, 1.1));
                    T[2][i] = R255(x);
                }
            } else {
                // In both cases a + w is 248, so the ramp reaches 255 just before the fixed part.
                // In the gray case 95 still gives 0 and 171 gives about 127.
                const int a = IfColor ? 127 : 95;
                const double w = IfColor ? 121.0 : 153.0;
                const uint8_t v = i <= a ? 0 : (i >= 249 ? 255 : R255((i - a) / w));
                T[0][i] = T[1][i] = T[2][i] = v;
            }
        }
        if (IfInv) {
            for (int k = 0; k < 3; ++k) {
                // Each mirrored entry needs the entry from the opposite end, so the result is
                // built in a copy. A table that is 0 up to 95 becomes 255 from 160 upward.
                uint8_t m[256];
                for (int i = 0; i < 256; ++i)
                    m[i] = static_cast<uint8_t>(255 - T[k][255 - i]);
                std::memcpy(T[k], m, 256);
            }
        }
    }

    const size_t W = ImageWidth, H = ImageHeight;
    if (IfInter) {
        // The second set is a whole interleaved image placed directly behind the first, with the
        // same row length.
        const size_t second = size_t(BytePerLine) * H;
        for (size_t r = 0; r < H; ++r) {
            uint8_t* p = pDstImage + r * BytePerLine;
            for (size_t i = 0; i < W; ++i, p += PixelStep) {
                const unsigned a = p[0], b = p[1], c = p[2];
                if (IfColor) {
                    // Each sample is mixed with a little of its two neighbors. The weights 9, 1
                    // and 1 add up to 11 and the 5 rounds, so the index cannot pass 255; 200, 0, 0
                    // gives index 164 here.
                    p[second] = T[0][(9 * a + b + c + 5) / 11];
                    p[second + 1] = T[1][(a + 9 * b + c + 5) / 11];
                    p[second + 2] = T[2][(a + b + 9 * c + 5) / 11];
                } else {
                    // The tables are taken in reverse order, which has no effect on the result
                    // while the three are equal, as they are whenever IfColor is false.
                    p[second] = T[2][a];
                    p[second + 1] = T[1][b];
                    p[second + 2] = T[0][c];
                }
            }
        }
        return;
    }
    const size_t S = kvclrma::PlaneStride(W), P = S * H;
    for (size_t r = 0; r < H; ++r) {
        for (size_t i = 0; i < W; ++i) {
            uint8_t* p = pDstImage + r * S + i;
            if (IfColor) {
                const unsigned a = p[0], b = p[P], c = p[2 * P];
                // In color the sources are planes 0 to 2 and the results go to planes 3 to 5.
                p[3 * P] = T[0][(9 * a + b + c + 5) / 11];
                p[4 * P] = T[1][(a + 9 * b + c + 5) / 11];
                p[5 * P] = T[2][(a + b + 9 * c + 5) / 11];
            } else {
                // In gray, source and result alternate: 0 to 1, 2 to 3 and 4 to 5. This replaces
                // the gray image that CMConvertToGray left in plane 1.
                p[P] = T[2][p[0]];
                p[3 * P] = T[1][p[2 * P]];
                p[5 * P] = T[0][p[4 * P]];
            }
        }
    }
}

namespace {

// Peak of one row: 0 when the row is not dense (at most a fifth of its
// samples at 128 or above), else the level more than about 5 % reach.
uint8_t RowPeak(const uint8_t* const planes[3], size_t step, size_t W, unsigned long pct5, unsigned long pct20)
{
    uint32_t hist[256] = {};
    for (int k = 0; k < 3; ++k) {
        const uint8_t* p = planes[k];
        for (size_t i = 0; i < W; ++i, p += step)
            ++hist[*p];
    }
    // Summing from the top down turns the counts into "samples at v or above", so the tests below
    // need a single lookup each.
    for (int v = 254; v >= 0; --v)
        hist[v] += hist[v + 1];
    if (hist[128] <= pct20)
        return 0;
    // The limit for 5 % is not above the one for 20 %, so a row that passed the density test gives
    // a peak of at least 128.
    for (int v = 255; v >= 1; --v)
        if (hist[v] > pct5)
            return static_cast<uint8_t>(v);
    return 0;
}

} // namespace

// Darkens a band at the top and one at the bottom. Each band is measured first and scaled
// afterwards, with a factor that rises from the edge inward.
void CMapColorProfile::DoFadingImage(uint8_t* pDstImage, unsigned long ImageWidth, unsigned long ImageHeight,
                                     unsigned long BytePerLine, bool IfInter, unsigned long LineToFront,
                                     unsigned long LineToEnd, unsigned long EffPx_Top, unsigned long EffPx_Bot,
                                     uint8_t StartValTop, uint8_t StartValBot) const
{
    const size_t W = ImageWidth, H = ImageHeight;
    const size_t S = kvclrma::PlaneStride(W), P = S * H;
    const size_t rowStride = IfInter ? BytePerLine : S;
    const size_t step = IfInter ? 3 : 1;
    const size_t slot = IfInter ? 1 : P;
    // The limits come from the row length in bytes, which for three-byte pixels is the sample
    // count of a row plus any padding. A length of 3000 gives 150 and 600.
    const unsigned long pct5 = static_cast<unsigned long>(BytePerLine * 0.05 + 0.5);
    const unsigned long pct20 = static_cast<unsigned long>(BytePerLine * 0.2 + 0.5);

    auto rowPlanes = [&](size_t row, uint8_t* planes[3]) {
        uint8_t* base = pDstImage + row * rowStride;
        planes[0] = base;
        planes[1] = base + slot;
        planes[2] = base + 2 * slot;
    };

    // Bands are clipped to the image.
    auto fadeBand = [&](size_t n, size_t E, uint8_t Vs, bool fromTop) {
        // n is clipped to the image before E is clipped to n; otherwise n - E below could wrap
        // around.
        if (n > H)
            n = H;
        if (E > n)
            E = n;
        if (n == 0)
            return;
        // d counts rows from the image edge inward, so both bands share the code below.
        auto rowOf = [&](size_t d) { return fromTop ? d : H - 1 - d; };
        // One peak is taken over the whole band before any row changes. Scaling while measuring
        // would lower the later peaks.
        uint8_t peak = 0;
        for (size_t d = 0; d < n; ++d) {
            uint8_t* planes[3];
            rowPlanes(rowOf(d), planes);
            const uint8_t* cp[3] = {planes[0], planes[1], planes[2]};
            const uint8_t p = RowPeak(cp, step, W, pct5, pct20);
            if (p > peak)
                peak = p;
        }
        const double Ve = peak;
        // Without a dense row there is no peak to divide by, and a start level at or above the
        // peak would brighten the band instead of fading it.
        if (peak == 0 || Ve <= Vs)
            return;
        const size_t Ls = n - E;
        const double stepV = E ? (Ve - Vs) / double(E) : 0.0;
        for (size_t d = 0; d < n; ++d) {
            // The Ls rows at the edge keep the factor Vs / Ve, then it climbs. With n = 100, E =
            // 80, Vs = 51 and a peak of 255, rows 0 to 20 get 0.2 and row 99 gets 0.99, next to
            // the unscaled image.
            const double ratio = d < Ls ? Vs / Ve : (Vs + double(d - Ls) * stepV) / Ve;
            uint8_t table[256];
            for (int v = 0; v < 256; ++v)
                table[v] = static_cast<uint8_t>(static_cast<long long>(v * ratio + 0.5));
            uint8_t* planes[3];
            rowPlanes(rowOf(d), planes);
            for (int k = 0; k < 3; ++k) {
                uint8_t* p = planes[k];
                for (size_t i = 0; i < W; ++i, p += step)
                    *p = table[*p];
            }
        }
    };
    fadeBand(LineToFront, EffPx_Top, StartValTop, true);
    // Runs on the result of the top band. Where the two bands overlap, the peak is measured on
    // rows already faded and those rows are scaled a second time.
    fadeBand(LineToEnd, EffPx_Bot, StartValBot, false);
}
