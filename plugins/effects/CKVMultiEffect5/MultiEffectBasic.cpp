// Colour conversions, the box filter, and the skin-tone, old-photo, black,
// tint and fish-eye filters of the multi-effect plug-in.

#include "MultiEffectEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace multieffect {

namespace {

inline bool Stopped(const StopFlag& stop)
{
    // A relaxed load is enough because the flag is tested by itself and no other data depends on
    // its ordering.
    return stop.load(std::memory_order_relaxed) != 0;
}

inline int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The rounded mean of a window of n x n values: int(sum / n^2 + 0.5). n^2 is
// odd, so the exact half never occurs and integer arithmetic gives the same:
// (2 sum + n^2) / (2 n^2). The division by the constant 2 n^2 is a multiply
// by m = ceil(2^40 / D) and a shift: for x = 2 sum + n^2 <= 511 n^2 the error
// x (m - 2^40 / D) / 2^40 stays below 1 / D as long as D < 65536, so the
// quotient is exact; larger windows divide.
class BoxDivider
{
public:
    // For radius 5, n^2 is 121 and D is 242: a window full of the value 100 sums to 12100, x is
    // 24321 and the quotient is 100. The shift serves radii up to 90 (n = 181, D = 65522); radius
    // 91 gives D = 66978 and takes the division.
    explicit BoxDivider(uint32_t n2)
        : m_n2(n2), m_d(2u * n2), m_m(((uint64_t(1) << 40) + m_d - 1) / m_d), m_boShift(m_d < 65536u)
    {
    }
    uint8_t operator()(uint32_t sum) const
    {
        const uint64_t x = 2u * uint64_t(sum) + m_n2;
        return uint8_t(m_boShift ? (x * m_m) >> 40 : x / m_d);
    }

private:
    // The order of these fields matters: members are initialised in the order of declaration, and
    // both m_m and m_boShift are computed from m_d.
    uint32_t m_n2;
    uint32_t m_d;
    uint64_t m_m;
    bool m_boShift;
};

// One row of means from the column sums of a window: col holds, for every
// byte of a row of B-byte pixels, the sum of that byte over the window's
// rows; the means of bytes 0 ... C - 1 of each pixel go to out (same
// layout). Edge pixels repeat.
template <int B, int C>
void MeanRow(const uint32_t* col, int w, int r, const BoxDivider& div, uint8_t* out)
{
    uint32_t sum[C];
    for (int c = 0; c < C; ++c) {
        // The starting sum belongs to the window centred on x = 0, where the clamp counts column 0
        // r + 1 times.
        uint32_t v = 0;
        for (int dx = -r; dx <= r; ++dx)
            v += col[Clamp(dx, 0, w - 1) * B + c];
        sum[c] = v;
    }
    // Left edge, middle (no clamping), right edge.
    const int xMid0 = std::min(r, w);
    // With w = 10 and r = 2 the left part is x = 0 and 1, the middle 2 to 6 and the right 7 to 9.
    // The max keeps the middle range from ending before it starts on rows narrower than 2 r + 1.
    const int xMid1 = std::max(xMid0, w - r - 1);
    int x = 0;
    // Each step writes the mean for x before it moves the window on to x + 1, so column x + r + 1
    // enters and column x - r leaves.
    auto step = [&](int xAdd, int xSub) {
        for (int c = 0; c < C; ++c) {
            out[x * B + c] = div(sum[c]);
            sum[c] += col[xAdd * B + c];
            sum[c] -= col[xSub * B + c];
        }
    };
    for (; x < xMid0; ++x)
        step(std::min(x + r + 1, w - 1), 0);
    for (; x < xMid1; ++x)
        step(x + r + 1, x - r);
    for (; x < w; ++x)
        step(w - 1, std::max(x - r, 0));
}

// col[i] += add[i] - sub[i] over a row of bytes.
void SlideCols(uint32_t* col, const uint8_t* add, const uint8_t* sub, int n)
{
    // The row sub is already part of the sums, so the unsigned result cannot fall below zero. One
    // such slide per row keeps the cost independent of the radius.
    for (int i = 0; i < n; ++i)
        col[i] = col[i] + add[i] - sub[i];
}

// The box filter of the bytes 0 ... C - 1 of each B-byte pixel of src, into
// dst (another buffer of the same layout) row by row: each row of means goes
// to emit(y, means), which writes it. Edge replication at every border.
// False when stopped before the last row.
template <int B, int C, class Emit>
bool BoxBlurInto(const uint8_t* src, int w, int h, int iRowBytes, int iRadius, const StopFlag* pStop, Emit emit)
{
    const int n = 2 * iRadius + 1;
    const uint32_t n2 = uint32_t(n) * uint32_t(n);
    const BoxDivider div(n2);
    const int iBytes = w * B;
    std::vector<uint32_t> col(size_t(iBytes), 0);
    // MeanRow writes C of the B bytes of a pixel. The rest keep this initial 0, which is how byte
    // 3 of a 4-byte pixel reaches emit as 0.
    std::vector<uint8_t> out(size_t(iBytes), 0);
    auto row = [&](int y) { return src + size_t(Clamp(y, 0, h - 1)) * size_t(iRowBytes); };
    // Column sums for the window centred on row 0; the clamp counts row 0 iRadius + 1 times.
    for (int dy = -iRadius; dy <= iRadius; ++dy) {
        const uint8_t* p = row(dy);
        for (int i = 0; i < iBytes; ++i)
            col[size_t(i)] += p[i];
    }
    for (int y = 0; y < h; ++y) {
        if (pStop && Stopped(*pStop))
            return false;
        MeanRow<B, C>(col.data(), w, iRadius, div, out.data());
        emit(y, static_cast<const uint8_t*>(out.data()));
        // Row y - iRadius is read a second time here to take it out of the sums. This is why emit
        // must not write into src: a row already overwritten with means would subtract values that
        // were never added.
        if (y + 1 < h)
            SlideCols(col.data(), row(y + iRadius + 1), row(y - iRadius), iBytes);
    }
    return true;
}

// The window fits the image.
inline bool BoxFits(int w, int h, int iRadius)
{
    // The test also turns away negative radii and, since n is at least 1, empty or negative image
    // sizes, so callers can size their buffers after it.
    const int n = 2 * iRadius + 1;
    return iRadius >= 0 && n <= w && n <= h;
}

// The colour means of a row into a destination row, every other byte 0.
template <int B>
void PutMeans(uint8_t* d, const uint8_t* means, int w, int iRowBytes)
{
    if (B == 4) {
        for (int x = 0; x < w; ++x) {
            // The word is built with byte 0 lowest, which gives the pixel's byte order on a
            // little-endian machine. The top eight bits stay clear, so byte 3 becomes 0.
            const uint32_t v = uint32_t(means[4 * x]) | uint32_t(means[4 * x + 1]) << 8 |
                               uint32_t(means[4 * x + 2]) << 16;
            std::memcpy(d + 4 * x, &v, 4);
        }
        if (iRowBytes > 4 * w)
            std::memset(d + 4 * w, 0, size_t(iRowBytes - 4 * w));
    } else {
        std::memcpy(d, means, size_t(3 * w));
        if (iRowBytes > 3 * w)
            std::memset(d + 3 * w, 0, size_t(iRowBytes - 3 * w));
    }
}

template <int B>
bool BoxBlurImageInto(const uint8_t* pSrc, uint8_t* pDst, int iRadius, int w, int h, int iRowBytes,
                      const StopFlag* pStop)
{
    return BoxBlurInto<B, 3>(pSrc, w, h, iRowBytes, iRadius, pStop, [&](int y, const uint8_t* means) {
        PutMeans<B>(pDst + size_t(y) * size_t(iRowBytes), means, w, iRowBytes);
    });
}

} // namespace

// ---- Colour conversions ---------------------------------------------------

void RGBtoHSV(double r, double g, double b, double* h, double* s, double* v)
{
    // Inputs are 0 to 1; the hue comes out in degrees, the other two as 0 to 1. For (0.2, 0.4,
    // 0.6) blue is the largest and the spread is 0.4, so the hue is (4 + (0.2 - 0.4) / 0.4) x 60 =
    // 210, the saturation 2/3 and the value 0.6.
    const double dMax = std::max(r, std::max(g, b));
    const double dMin = std::min(r, std::min(g, b));
    *v = dMax;
    // Black is handled first because the saturation divides by the largest component.
    if (dMax == 0.0) {
        *s = 0.0;
        *h = -1.0;
        return;
    }
    const double dDelta = dMax - dMin;
    *s = dDelta / dMax;
    if (dDelta == 0.0) {
        // A grey pixel has no hue.
        *h = -1.0;
        return;
    }
    double dh;
    if (dMax == r)
        dh = (g - b) / dDelta;
    else if (dMax == g)
        dh = 2.0 + (b - r) / dDelta;
    else
        dh = 4.0 + (r - g) / dDelta;
    dh *= 60.0;
    // A red maximum with more blue than green gives a negative angle: (1, 0, 0.5) yields -30,
    // which is stored as 330.
    if (dh < 0.0)
        dh += 360.0;
    *h = dh;
}

void HSVtoRGB(double h, double s, double v, double* r, double* g, double* b)
{
    // With no saturation the hue is not looked at, so the -1 that RGBtoHSV stores for greys never
    // reaches the sector arithmetic.
    if (s == 0.0) {
        *r = *g = *b = v;
        return;
    }
    // The factor stands for 1/60 and splits the circle into six sectors, with f the position
    // inside one. Hue 210 with saturation 2/3 and value 0.6 falls in sector 3 with f near 0.5, so
    // p is 0.2, q about 0.4, and the result is about (0.2, 0.4, 0.6).
    const double dScaled = h * 0.016667;
    const int i = int(std::floor(dScaled));
    const double f = dScaled - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (i) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}

// ---- Box filters ------------------------------------------------------------

void BoxBlurPlane(uint8_t* pPlane, int iWidth, int iHeight, int iRadius)
{
    if (!BoxFits(iWidth, iHeight, iRadius))
        return;
    // The filter needs an unchanged source while it overwrites the plane, hence the copy. A plane
    // smaller than the window has already been left as it was.
    const std::vector<uint8_t> copy(pPlane, pPlane + size_t(iWidth) * size_t(iHeight));
    BoxBlurInto<1, 1>(copy.data(), iWidth, iHeight, iWidth, iRadius, nullptr, [&](int y, const uint8_t* means) {
        std::memcpy(pPlane + size_t(y) * size_t(iWidth), means, size_t(iWidth));
    });
}

bool BoxBlurImageInto(const uint8_t* pSrc, uint8_t* pDst, int iRadius, int iWidth, int iHeight, int iRowBytes,
                      int iBitsPerPixel, const StopFlag* pStop)
{
    // An image the filter cannot handle still counts as finished: the destination receives the
    // source and the result is true, so callers can go on to read pDst either way.
    if ((iBitsPerPixel != 32 && iBitsPerPixel != 24) || !BoxFits(iWidth, iHeight, iRadius)) {
        if (pSrc != pDst)
            std::memcpy(pDst, pSrc, size_t(iRowBytes) * size_t(iHeight));
        return true;
    }
    if (iBitsPerPixel == 32)
        return BoxBlurImageInto<4>(pSrc, pDst, iRadius, iWidth, iHeight, iRowBytes, pStop);
    return BoxBlurImageInto<3>(pSrc, pDst, iRadius, iWidth, iHeight, iRowBytes, pStop);
}

int BoxBlurImageRows(const uint8_t* pSrc, int iRadius, int iWidth, int iHeight, int iRowBytes, int iBitsPerPixel,
                     const StopFlag* pStop, const std::function<void(int y, const uint8_t* pMeans)>& emit)
{
    // Nothing has been emitted when 0 comes back, so a caller can tell this case from a stopped
    // run and do the work another way.
    if ((iBitsPerPixel != 32 && iBitsPerPixel != 24) || !BoxFits(iWidth, iHeight, iRadius))
        return 0;
    const bool ok = iBitsPerPixel == 32 ? BoxBlurInto<4, 3>(pSrc, iWidth, iHeight, iRowBytes, iRadius, pStop, emit)
                                        : BoxBlurInto<3, 3>(pSrc, iWidth, iHeight, iRowBytes, iRadius, pStop, emit);
    return ok ? 1 : -1;
}

void BoxBlurImage(uint8_t* pBuffer, int iRadius, int iWidth, int iHeight, int iRowBytes, int iBitsPerPixel,
                  const StopFlag* pStop)
{
    if ((iBitsPerPixel != 32 && iBitsPerPixel != 24) || !BoxFits(iWidth, iHeight, iRadius))
        return;
    // The copy serves as the source for the whole run. If the run is stopped, rows already emitted
    // are blurred and the others still hold the original picture.
    const std::vector<uint8_t> copy(pBuffer, pBuffer + size_t(iRowBytes) * size_t(iHeight));
    BoxBlurImageInto(copy.data(), pBuffer, iRadius, iWidth, iHeight, iRowBytes, iBitsPerPixel, pStop);
}

// ---- Skin tone ----------------------------------------------------------------

void DoSkinEffect(int iType, const Pixels& px, const StopFlag& stop)
{
    // fA is the change of brightness and fB the turn of the hue in degrees, both at full mask
    // strength. Types 1 to 3 brighten and 4 to 6 darken, each group with no turn, +7 and -7.
    float fA;
    float fB;
    switch (iType) {
    case 1: fA = 0.06f; fB = 0.0f; break;
    case 2: fA = 0.06f; fB = 7.0f; break;
    case 3: fA = 0.06f; fB = -7.0f; break;
    case 4: fA = -0.06f; fB = 0.0f; break;
    case 5: fA = -0.06f; fB = 7.0f; break;
    case 6: fA = -0.06f; fB = -7.0f; break;
    default: return;
    }
    const int w = px.iWidth;
    const int h = px.iHeight;
    const int bpp = px.iPixelBytes;
    // One byte per pixel says how strongly the pixel is to be changed. The mask is completed and
    // blurred before the second pass reads it.
    std::vector<uint8_t> mask(size_t(w) * size_t(h));

    for (int y = 0; y < h; ++y) {
        if (Stopped(stop))
            return;
        const uint8_t* pRow = px.pW + size_t(y) * size_t(px.iRowBytes);
        uint8_t* pM = mask.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = pRow + x * bpp;
            const double r = p[RED] * (1.0 / 255.0);
            const double g = p[GREEN] * (1.0 / 255.0);
            const double b = p[BLUE] * (1.0 / 255.0);
            if (r == g && g == b) {
                pM[x] = 0; // grey or black: no hue
                continue;
            }
            double hh, ss, vv;
            RGBtoHSV(r, g, b, &hh, &ss, &vv);
            // The three distances from a reference hue, saturation and value are multiplied into
            // one measure, small for a close match.
            double d1 = std::fabs(hh - 41.64);
            double d2 = std::fabs(ss - 0.43);
            double d3 = std::fabs(vv - 0.675);
            // Without the lower limit of 0.15 a single exact match would make the product 0 and
            // hide the other two distances. At the limit in all three the product is 0.003375 and
            // the mask 254; a hue 10 degrees off with the other two at the limit gives 0.225 and
            // 197.
            if (d1 <= 0.15) d1 = 0.15;
            if (d2 <= 0.15) d2 = 0.15;
            if (d3 <= 0.15) d3 = 0.15;
            const double dp = d1 * d2 * d3;
            pM[x] = dp > 1.0 ? 0 : uint8_t(int((1.0 - dp) * 255.0));
        }
    }
    // The blur turns hard mask borders into ramps, so the correction fades out instead of ending
    // in a visible line. It uses a 21 x 21 window, and a smaller picture keeps the unblurred mask.
    // It takes no stop flag, which is why the flag is tested right after it.
    BoxBlurPlane(mask.data(), w, h, 10);
    if (Stopped(stop))
        return;

    const double dA = fA;
    const double dB = fB;
    for (int y = 0; y < h; ++y) {
        if (Stopped(stop))
            return;
        const uint8_t* pRow = px.pW + size_t(y) * size_t(px.iRowBytes);
        uint8_t* pOut = px.pD + size_t(y) * size_t(px.iRowBytes);
        const uint8_t* pM = mask.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = pRow + x * bpp;
            double hh, ss, vv;
            RGBtoHSV(p[RED] * (1.0 / 255.0), p[GREEN] * (1.0 / 255.0), p[BLUE] * (1.0 / 255.0), &hh, &ss, &vv);
            const double k = pM[x] / 255.0;
            // Value is held to 0 ... 1 so that the bytes written below stay in range. A grey pixel
            // beside matching colours can have a blurred mask above 0: its value then shifts,
            // while its hue has no effect because its saturation is 0.
            double v2 = vv + dA * k;
            if (v2 > 1.0)
                v2 = 1.0;
            else if (v2 <= 0.0)
                v2 = 0.0;
            double h2 = hh + dB * k;
            if (h2 > 360.0)
                h2 -= 360.0;
            else if (h2 < 0.0)
                h2 += 360.0;
            double r2, g2, b2;
            HSVtoRGB(h2, ss, v2, &r2, &g2, &b2);
            uint8_t* q = pOut + x * bpp;
            q[RED] = uint8_t(int(255.0 * r2));
            q[GREEN] = uint8_t(int(255.0 * g2));
            q[BLUE] = uint8_t(int(255.0 * b2));
        }
    }
}

// ---- Old photo ----------------------------------------------------------------

void DoOldPhotoEffect(int iType, const Pixels& px, const StopFlag& stop)
{
    if (iType < 1 || iType > 3)
        return;
    int TR[256], TG[256], TB[256];
    // The sum of three bytes runs from 0 to 765, hence 766 entries. K and S serve types 1 and 2,
    // index3 serves type 3.
    std::vector<float> K(256), S(766);
    std::vector<int> index3(766);
    if (iType == 1) {
        for (int i = 0; i < 256; ++i) {
            TR[i] = i;
            TG[i] = 240 * i / 255; // int(i x 0.9411765f)
            TB[i] = 190 * i / 255; // int(i x 0.7450981f)
            // The table index for type 1 is 0.8 of the channel plus sum / 15, that is 0.2 of the
            // mean, which pulls the colours towards grey. It peaks at 204 + 51 = 255, the last
            // entry. For (200, 100, 50) the indices are 183, 103 and 63, giving (183, 96, 46).
            K[size_t(i)] = float(0.8 * i);
        }
        const long double d = 1.0 / 15.0;
        for (int n = 0; n < 766; ++n)
            S[size_t(n)] = float(static_cast<long double>(n) * d);
    } else if (iType == 2) {
        for (int i = 0; i < 256; ++i) {
            int v = 50;
            if (i >= 1) {
                // A contrast line of slope 1.5 through 128, raised by 25 and held between 50 and
                // 255. Input 59 still gives 50, 128 gives 153, and from 196 on it is 255. The
                // darkest tint is therefore (47, 44, 34). Here the index is 0.4 of the channel
                // plus 0.6 of the mean, again at most 255.
                const int t = int(-1.5 * (128 - i) + 128);
                v = t <= 24 ? 50 : (t <= 230 ? t + 25 : 255);
            }
            TR[i] = 241 * v / 255;
            TG[i] = 225 * v / 255;
            TB[i] = 176 * v / 255;
            K[size_t(i)] = float(0.4 * i);
        }
        const long double d = 0.2;
        for (int n = 0; n < 766; ++n)
            S[size_t(n)] = float(static_cast<long double>(n) * d);
    } else {
        const double a = 226.0 / 255.0;
        const double b = 211.0 / 255.0;
        const double c = 163.0 / 255.0;
        for (int i = 0; i < 256; ++i) {
            // Type 3 looks up the mean alone, so the original hue is lost. The flat lower end
            // joins the slope without a step: a mean of 30 gives e = 60 and again (53, 49, 38).
            if (i <= 29) {
                TR[i] = 53; TG[i] = 49; TB[i] = 38;
            } else if (i <= 225) {
                const int e = i + 30;
                // The products are formed exactly (extended precision) before
                // truncation: e = 255 gives (225, 210, 162).
                TR[i] = int(static_cast<long double>(e) * a);
                TG[i] = int(static_cast<long double>(e) * b);
                TB[i] = int(static_cast<long double>(e) * c);
            } else {
                TR[i] = 226; TG[i] = 211; TB[i] = 163;
            }
        }
        for (int n = 0; n < 766; ++n)
            index3[size_t(n)] = n / 3;
    }

    const int bpp = px.iPixelBytes;
    for (int y = 0; y < px.iHeight; ++y) {
        if (Stopped(stop))
            return;
        const uint8_t* pRow = px.pW + size_t(y) * size_t(px.iRowBytes);
        uint8_t* pOut = px.pD + size_t(y) * size_t(px.iRowBytes);
        for (int x = 0; x < px.iWidth; ++x) {
            const uint8_t* p = pRow + x * bpp;
            uint8_t* q = pOut + x * bpp;
            const int n = p[RED] + p[GREEN] + p[BLUE];
            if (iType == 3) {
                const int k = index3[size_t(n)];
                q[RED] = uint8_t(TR[k]);
                q[GREEN] = uint8_t(TG[k]);
                q[BLUE] = uint8_t(TB[k]);
            } else {
                const double s = S[size_t(n)];
                q[RED] = uint8_t(TR[int(double(K[p[RED]]) + s)]);
                q[GREEN] = uint8_t(TG[int(double(K[p[GREEN]]) + s)]);
                q[BLUE] = uint8_t(TB[int(double(K[p[BLUE]]) + s)]);
            }
        }
    }
}

// ---- Black --------------------------------------------------------------------

void DoBlackEffect(int iType, const Pixels& px, const StopFlag& stop)
{
    if (iType < 1 || iType > 6)
        return;
    // The tables are filled for types 1 and 5 only, and the switch below reads them in just those
    // two cases. Type 1 turns (200, 100, 50) into 80 + 40 + 10 = 130.
    float A[256], B[256], C[256];
    for (int i = 0; i < 256; ++i) {
        if (iType == 1) {
            A[i] = float(double(0.4f) * i);
            B[i] = A[i];
            C[i] = float(double(0.2f) * i);
        } else if (iType == 5) {
            A[i] = float(double(0.33f) * i);
            B[i] = float(double(0.67f) * i);
            C[i] = 0.0f;
        }
    }
    const int bpp = px.iPixelBytes;
    for (int y = 0; y < px.iHeight; ++y) {
        if (Stopped(stop))
            return;
        const uint8_t* pRow = px.pW + size_t(y) * size_t(px.iRowBytes);
        uint8_t* pOut = px.pD + size_t(y) * size_t(px.iRowBytes);
        for (int x = 0; x < px.iWidth; ++x) {
            const uint8_t* p = pRow + x * bpp;
            int g;
            switch (iType) {
            case 1: g = int(double(A[p[RED]]) + double(B[p[GREEN]]) + double(C[p[BLUE]])); break;
            case 2: g = p[RED]; break;
            case 3: g = p[GREEN]; break;
            case 4: g = p[BLUE]; break;
            case 5: g = int(double(A[p[RED]]) + double(B[p[GREEN]])); break;
            default: g = int(0.5 * p[RED] + 0.5 * p[GREEN]); break;
            }
            g = Clamp(g, 0, 255);
            uint8_t* q = pOut + x * bpp;
            q[RED] = q[GREEN] = q[BLUE] = uint8_t(g);
        }
    }
}

// ---- Tint ---------------------------------------------------------------------

void DoTintEffect(int iType, const Pixels& px, const StopFlag& stop)
{
    static const float aGamma[6][3] = {
        {0.5f, 1.0f, 1.0f}, {1.0f, 0.5f, 1.0f}, {1.0f, 1.0f, 0.5f},
        {0.7f, 0.7f, 1.0f}, {0.7f, 1.0f, 0.7f}, {1.0f, 0.7f, 0.7f}};
    if (iType < 1 || iType > 6)
        return;
    const float* pG = aGamma[iType - 1];
    std::vector<uint8_t> T[3];
    for (auto& t : T)
        t.resize(766);
    double x = 0.0;
    const double d = 1.0 / 765.0;
    // The index is the sum of the three bytes, so the output depends on brightness alone. An
    // exponent below 1 lifts its channel: type 1 at n = 191 gives red 127 and green and blue 64.
    // The clamp covers x drifting slightly past 1 through the repeated addition.
    for (int n = 0; n < 766; ++n) {
        for (int c = 0; c < 3; ++c)
            T[c][size_t(n)] = uint8_t(Clamp(int(std::pow(x, double(pG[c])) * 255.0 + 0.5), 0, 255));
        x = x + d;
    }
    const int bpp = px.iPixelBytes;
    for (int y = 0; y < px.iHeight; ++y) {
        if (Stopped(stop))
            return;
        const uint8_t* pRow = px.pW + size_t(y) * size_t(px.iRowBytes);
        uint8_t* pOut = px.pD + size_t(y) * size_t(px.iRowBytes);
        for (int xx = 0; xx < px.iWidth; ++xx) {
            const uint8_t* p = pRow + xx * bpp;
            uint8_t* q = pOut + xx * bpp;
            const size_t n = size_t(p[RED] + p[GREEN] + p[BLUE]);
            q[RED] = T[0][n];
            q[GREEN] = T[1][n];
            q[BLUE] = T[2][n];
        }
    }
}

// ---- Fish-eye -----------------------------------------------------------------

void DoFishEyeEffect(int iType, const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth;
    const int h = px.iHeight;
    int cx, cy;
    double g;
    // The type chooses the centre (middle, left third or right third) and the exponent; the
    // further the exponent is below 1, the stronger the distortion. An unknown type leaves before
    // the copy, so the destination is not touched.
    switch (iType) {
    case 1: cx = w / 2; g = 0.95; break;
    case 2: cx = w / 3; g = 0.9; break;
    case 3: cx = 2 * w / 3; g = 0.9; break;
    case 4: cx = w / 2; g = 0.7; break;
    case 5: cx = w / 3; g = 0.83; break;
    case 6: cx = 2 * w / 3; g = 0.83; break;
    default: return;
    }
    cy = h / 2;
    const int R0 = w / 3;
    // The copy supplies the pixels outside the lens, which the loop skips.
    std::memcpy(px.pD, px.pW, size_t(px.iRowBytes) * size_t(h));
    if (cx < 0 || cx > w || cy < 0 || cy > h)
        return;
    // The radius is cut until the circle lies inside the picture. For 300 x 200 and type 1 the
    // centre is (150, 100) and R0 is 100; the distance to the lower edge cuts it to 99, the last
    // step to 98. Pictures up to 5 pixels wide end with no radius and stay a plain copy.
    int r = R0;
    if (cx < r) r = cx - 1;
    if (w - cx <= r) r = w - cx - 1;
    if (cy < r) r = cy - 1;
    if (h - cy <= r) r = h - cy - 1;
    r = r - 1;
    if (r <= 0)
        return;
    const int y0 = std::max(cy - r, 0), y1 = std::min(cy + r, h - 1);
    const int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, w - 1);
    const int64_t lR02 = int64_t(R0) * R0;
    const int bpp = px.iPixelBytes;
    auto P = [&](int a, int b, int c) -> double {
        const int xx = Clamp(cx + a, 0, w - 1);
        const int yy = Clamp(cy + b, 0, h - 1);
        return px.pW[size_t(yy) * size_t(px.iRowBytes) + size_t(xx * bpp + c)];
    };
    for (int y = y0; y <= y1; ++y) {
        if (Stopped(stop))
            return;
        const int dy = y - cy;
        uint8_t* pOut = px.pD + size_t(y) * size_t(px.iRowBytes);
        for (int x = x0; x <= x1; ++x) {
            const int dx = x - cx;
            // The comparison is with R0, not the shortened r, so corners of the box between the
            // two radii are remapped as well. P clamps its coordinates, which keeps these reads
            // inside the picture.
            if (int64_t(dx) * dx + int64_t(dy) * dy >= lR02)
                continue;
            double d = std::sqrt(double(dx) * dx + double(dy) * dy);
            // d / r rather than d x (1 / r): a pixel at exactly r then gets
            // the factor 1 and keeps its value.
            const double p = std::pow(d / r, g);
            // The power has been taken from the true distance already, so this only prevents a
            // division by zero. At the centre f becomes -1, and as dx and dy are 0 the pixel
            // samples itself.
            if (d == 0.0)
                d = 0.1;
            // The source lies on the same ray at distance r (d / r)^g. With r = 98 and g = 0.7, a
            // pixel 10 from the centre is read from about 19.8.
            const double f = (r * p - d) / d;
            const double sx = dx + dx * f;
            const double sy = dy + dy * f;
            const int fx = int(std::floor(sx));
            const int fy = int(std::floor(sy));
            // wx and wy are the weights of the left and upper neighbours: sx = 19.83 takes 0.17 of
            // column 19 and 0.83 of column 20. A whole number gives weight 1 to its own pixel.
            const double wx = fx + 1 - sx;
            const double wy = fy + 1 - sy;
            for (int c = 0; c < 3; ++c) {
                const double v = ((1 - wx) * P(fx + 1, fy + 1, c) + wx * P(fx, fy + 1, c)) * (1 - wy) +
                                 ((1 - wx) * P(fx + 1, fy, c) + wx * P(fx, fy, c)) * wy;
                pOut[x * bpp + c] = uint8_t(Clamp(int(v), 0, 255));
            }
        }
    }
}

} // namespace multieffect
