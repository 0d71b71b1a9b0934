// The twelve style variants of the multi-effect plug-in.

#include "LibcRandStream.h"
#include "MultiEffectEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace multieffect {

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be private to its source file. With 256 entries, any byte is a valid
// index.
const uint8_t g_VignetteLUT[256] = {
    0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8,
    8, 9, 10, 10, 11, 11, 12, 13, 13, 14, 14, 15, 16, 16, 17, 18,
    18, 19, 20, 21, 21, 22, 23, 24, 24, 25, 26, 27, 28, 29, 30, 31,
    31, 32, 33, 34, 35, 36, 37, 38, 40, 41, 42, 43, 44, 45, 47, 48,
    49, 50, 52, 53, 54, 56, 57, 58, 60, 61, 63, 64, 66, 67, 69, 70,
    72, 74, 75, 77, 78, 80, 82, 83, 85, 87, 88, 90, 92, 94, 95, 97,
    99, 101, 102, 104, 106, 108, 110, 111, 113, 115, 117, 119, 121, 122, 124, 126,
    128, 130, 132, 133, 135, 137, 139, 141, 142, 144, 146, 148, 150, 151, 153, 155,
    157, 159, 160, 162, 164, 165, 167, 169, 171, 172, 174, 176, 177, 179, 181, 182,
    184, 185, 187, 188, 190, 192, 193, 195, 196, 198, 199, 201, 202, 203, 205, 206,
    208, 209, 210, 212, 213, 214, 216, 217, 218, 219, 220, 222, 223, 224, 225, 226,
    227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 239, 240, 241,
    242, 242, 243, 244, 244, 245, 246, 246, 247, 247, 248, 248, 249, 249, 250, 250,
    250, 251, 251, 251, 252, 252, 252, 253, 253, 253, 253, 254, 254, 254, 254, 254,
    254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

namespace {

inline bool Stopped(const StopFlag& stop)
{
    return stop.load(std::memory_order_relaxed) != 0;
}

inline int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline uint8_t Sat2(int v)
{
    // This equals what the edge overlay gives a pixel without any edge: Base(s, 0) is 255 and the
    // overlay of s with it is 2 s up to 127 and 255 above. Borders filled this way therefore match
    // flat interior areas; 100 becomes 200 in both.
    return v < 128 ? uint8_t(2 * v) : uint8_t(255);
}

// Byte 3 of a 4-byte pixel is not in the list, so loops over it leave that byte alone.
const int kChannels[3] = {RED, GREEN, BLUE};

// A writable view of a buffer owned elsewhere, with L the row length and bpp the pixel size in
// bytes. At does no range check and converts its coordinates to size_t, so they must not be
// negative.
struct Img
{
    uint8_t* p;
    int L;
    int bpp;
    uint8_t* At(int x, int y) const { return p + size_t(y) * size_t(L) + size_t(x) * size_t(bpp); }
};

// The read-only counterpart, used for the working copy so that a filter cannot write to its source
// by mistake.
struct CImg
{
    const uint8_t* p;
    int L;
    int bpp;
    const uint8_t* At(int x, int y) const { return p + size_t(y) * size_t(L) + size_t(x) * size_t(bpp); }
};

// Edge strength of one channel at an interior pixel, from the byte p of W:
// L is the row length, b the pixel size.
inline int EdgeAt(const uint8_t* p, int L, int b)
{
    // Two diagonal differences count once, the vertical and horizontal ones twice. All eight
    // neighbours are read, so p must not lie on the border. A step from 100 to 120 between the
    // left and right columns gives 20 + 20 + 2 x 20 = 80; larger sums are capped at 255.
    const int e = std::abs(int(p[b - L]) - int(p[L - b])) + std::abs(int(p[b + L]) - int(p[-b - L])) +
                  2 * (std::abs(int(p[L]) - int(p[-L])) + std::abs(int(p[b]) - int(p[-b])));
    return e > 254 ? 255 : e;
}

// Edge strength of channel c of W at an interior pixel.
inline int Edge(const CImg& W, int x, int y, int c)
{
    return EdgeAt(W.At(x, y) + c, W.L, W.bpp);
}

inline int Base(int s, int e)
{
    // The base runs from 255 with no edge down to s at full edge strength. For s = 100 and e = 80
    // it is 255 - 48 = 207.
    return 255 - e * (255 - s) / 255;
}

inline int OverlayValue(int s, int base)
{
    // Dark values multiply, light ones are screened. With s = 100 a base of 207 gives 162 where a
    // flat area gives 200, so edges come out as darker lines.
    if (s < 128)
        return int(double(base * 2 * s) * (1.0 / 255.0));
    const double v = 2.0 * (1.0 - s * (1.0 / 255.0)) * (255 - base);
    return v < 255.0 ? int(255.0 - v) : 0;
}

inline float Unit(int byte)
{
    // The value is rounded to float before the callers compute in double. They truncate the result
    // to a byte, so keeping full precision here could shift some results by one.
    return float(byte / 255.0);
}

inline int SoftLightValue(int iLayer, int iBase)
{
    const double a = Unit(iLayer);
    const double t = Unit(iBase);
    double r;
    // A base above one half moves the layer towards its square root, a lower one towards its
    // square. A layer of 100 becomes 133 under base 200 and 63 under base 50.
    if (t > 0.5)
        r = (std::sqrt(a) - a) * (2.0 * t - 1.0) + a;
    else
        r = (a - a * a) * (2.0 * t - 1.0) + a;
    return Clamp(int(255.0 * r), 0, 255);
}

// Both blends depend on two bytes only: tables of all their values, made once.
struct BlendTables
{
    // Both tables take the blend's first argument as the first index. The two functions are not
    // symmetric, so swapping the indices changes the picture.
    uint8_t overlay[256][256]; // [s][base]
    uint8_t softLight[256][256]; // [layer][base]
    BlendTables()
    {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                overlay[a][b] = uint8_t(Clamp(OverlayValue(a, b), 0, 255));
                softLight[a][b] = uint8_t(SoftLightValue(a, b));
            }
    }
};

const BlendTables& Blends()
{
    // The tables are built on the first call. Initialisation of a local static is thread-safe, so
    // filters running in parallel share one finished set.
    static const BlendTables s_tables;
    return s_tables;
}

inline int Overlay(int s, int base)
{
    return Blends().overlay[s][base];
}

inline int SoftLight(int iLayer, int iBase)
{
    return Blends().softLight[iLayer][iBase];
}

inline int Grey333(const uint8_t* p)
{
    // The weights add up to 0.999 and the result is truncated, so white gives 254 rather than 255.
    return int(0.333 * (p[RED] + p[GREEN] + p[BLUE]));
}

// One jitter offset pair from two numbers of the C library's rand()
// sequence: row first, then column.
inline void JitterOffset(LibcRandStream& rand, int* pdy, int* pdx)
{
    *pdy = rand.Next() % 3 - 1;
    *pdx = rand.Next() % 3 - 1;
}

// The border: first and last row, first and last pixel of every row.
template <class F>
void ForBorder(int w, int h, F f)
{
    // The tests for h > 1 and w > 1, and the row loop starting at 1, make f run exactly once for
    // each border pixel even in a picture of one row or column.
    for (int x = 0; x < w; ++x) {
        f(x, 0);
        if (h > 1)
            f(x, h - 1);
    }
    for (int y = 1; y < h - 1; ++y) {
        f(0, y);
        if (w > 1)
            f(w - 1, y);
    }
}

// Border rows and columns: every byte of the first and last row (all L
// bytes), the colour bytes of the first and last pixel of the other rows.
void BorderSat2(const CImg& W, const Img& D, const Img* pT, int w, int h)
{
    // The whole row is processed, including byte 3 and any padding. D's row length is also used to
    // address T, so the two must share one layout.
    for (int y : {0, h - 1}) {
        const uint8_t* s = W.p + size_t(y) * size_t(W.L);
        uint8_t* d = D.p + size_t(y) * size_t(D.L);
        for (int i = 0; i < D.L; ++i) {
            d[i] = Sat2(s[i]);
            if (pT)
                pT->p[size_t(y) * size_t(D.L) + size_t(i)] = d[i];
        }
        if (h == 1)
            break;
    }
    for (int y = 1; y < h - 1; ++y) {
        for (int x : {0, w - 1}) {
            for (int c : kChannels) {
                const uint8_t v = Sat2(W.At(x, y)[c]);
                D.At(x, y)[c] = v;
                if (pT)
                    pT->At(x, y)[c] = v;
            }
            if (w == 1)
                break;
        }
    }
}

// Interior edge overlay, channel by channel: v = O(s, base(s, E)).
// Writes D and/or T. False when stopped.
bool InteriorOverlay(const CImg& W, const Img* pD, const Img* pT, int w, int h, const StopFlag& stop)
{
    // Each value is computed from W alone, so neither the channel order nor writing D and T at
    // once affects the result. A stopped run can leave some channels finished and others not,
    // which is why the caller is told.
    for (int c : kChannels) {
        if (Stopped(stop))
            return false;
        for (int y = 1; y < h - 1; ++y) {
            if (Stopped(stop))
                return false;
            const uint8_t* ps = W.At(1, y) + c;
            uint8_t* pd = pD ? pD->At(1, y) + c : nullptr;
            uint8_t* pt = pT ? pT->At(1, y) + c : nullptr;
            for (int x = 1; x < w - 1; ++x, ps += W.bpp) {
                const int s = *ps;
                const uint8_t v = uint8_t(Overlay(s, Base(s, EdgeAt(ps, W.L, W.bpp))));
                if (pd) {
                    *pd = v;
                    pd += W.bpp;
                }
                if (pt) {
                    *pt = v;
                    pt += W.bpp;
                }
            }
        }
    }
    return true;
}

// ---- Variants -------------------------------------------------------------

// The screen blend of two bytes: 255 - (255 - a)(255 - b) / 255.
inline uint8_t Screen(unsigned a, unsigned b)
{
    // For a = b = 100, x is 24025; 24025 + 1 + 93 shifted right by 8 is 94, and the result is 161.
    // The blend never darkens either input.
    const unsigned x = (255u - a) * (255u - b);
    return uint8_t(255u - ((x + 1u + (x >> 8)) >> 8)); // x / 255 exactly for x <= 65025
}

// A row of the glow: the screen of the source and its box means, alpha 255
// (4-byte pixels), padding 0 (3-byte pixels).
template <int B>
void GlowRow(const uint8_t* s, const uint8_t* m, uint8_t* d, int w, int iRowBytes)
{
    if (B == 4) {
        for (int x = 0; x < w; ++x) {
            // As the bytes are packed with byte 0 lowest, the constant lands in byte 3 on a
            // little-endian machine and makes the pixel opaque.
            const uint32_t v = uint32_t(Screen(s[4 * x], m[4 * x])) |
                               uint32_t(Screen(s[4 * x + 1], m[4 * x + 1])) << 8 |
                               uint32_t(Screen(s[4 * x + 2], m[4 * x + 2])) << 16 | 0xFF000000u;
            std::memcpy(d + 4 * x, &v, 4);
        }
    } else {
        for (int i = 0; i < 3 * w; ++i)
            d[i] = Screen(s[i], m[i]);
        if (iRowBytes > 3 * w)
            std::memset(d + 3 * w, 0, size_t(iRowBytes - 3 * w));
    }
}

void Glow(const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    const size_t L = size_t(px.iRowBytes);
    // The destination holds the source on entry: each row of the blurred
    // source is blended with the source row as it comes.
    const int iBlur = BoxBlurImageRows(px.pW, 5, w, h, px.iRowBytes, bpp * 8, &stop,
                                       [&](int y, const uint8_t* m) {
                                           const uint8_t* s = px.pW + size_t(y) * L;
                                           uint8_t* d = px.pD + size_t(y) * L;
                                           if (bpp == 4)
                                               GlowRow<4>(s, m, d, w, px.iRowBytes);
                                           else
                                               GlowRow<3>(s, m, d, w, px.iRowBytes);
                                       });
    // Both a finished and a stopped run end here. Only 0, which means that no row was emitted,
    // goes on to the fallback.
    if (iBlur != 0)
        return;
    // No blur (a window larger than the picture): the screen of the source
    // with itself.
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};
    for (int y = 0; y < h; ++y) {
        if (Stopped(stop))
            return;
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = W.At(x, y);
            uint8_t* d = D.At(x, y);
            // d still holds the copied source here, so the filter relies on the caller having
            // filled the destination with the picture beforehand.
            for (int c : kChannels)
                d[c] = Screen(s[c], d[c]);
            if (bpp == 4)
                d[3] = 255;
        }
    }
}

void Vignette(const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    // c, a quarter of width plus height, is the radius inside which only the curve applies.
    const int a = (h / 2) + (w / 2);
    const int c = a / 2;
    const int64_t c2 = int64_t(c) * c;
    const double ac = double(a) * double(c);
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};
    for (int y = 0; y < h; ++y) {
        if (Stopped(stop))
            return;
        const int64_t dy = y - h / 2;
        for (int x = 0; x < w; ++x) {
            const int64_t dx = x - w / 2;
            const int64_t dist2 = dx * dx + dy * dy;
            const uint8_t* s = W.At(x, y);
            uint8_t* d = D.At(x, y);
            if (dist2 < c2) {
                for (int ch : kChannels)
                    d[ch] = g_VignetteLUT[s[ch]];
            } else {
                // Outside the radius the factor falls linearly with the squared distance and
                // reaches 0 near 3 c^2. In a 400 x 300 picture c is 175 and a c is 61250; the top
                // left corner has a squared distance of 62500, so f is about 0.48 and a byte of
                // 200 enters the curve as 95. Pictures too small for a radius have a c = 0 and use
                // 0 instead of dividing.
                double f = ac > 0 ? 1.0 - double(dist2 - c2) / ac : 0.0;
                if (f < 0.0)
                    f = 0.0;
                for (int ch : kChannels)
                    d[ch] = g_VignetteLUT[Clamp(int(f * s[ch]), 0, 255)];
            }
        }
    }
}

void BlurredOverlay(const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    // The radius grows with the picture: 2000 x 1000 gives 10 x 2 + 2 = 22. The loop below reads
    // the blurred bytes from D and overwrites them, while the edges come from the sharp copy W.
    // The outermost pixels keep the plain blur.
    BoxBlurImageInto(px.pW, px.pD, ((h + w) / 300) * 2 + 2, w, h, px.iRowBytes, bpp * 8, &stop);
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};
    for (int y = 1; y < h - 1; ++y) {
        if (Stopped(stop))
            return;
        for (int x = 1; x < w - 1; ++x) {
            uint8_t* d = D.At(x, y);
            for (int c : kChannels) {
                const int s = W.At(x, y)[c];
                const int base = Base(s, Edge(W, x, y, c));
                const int b = d[c];
                int v;
                // Here the blurred byte selects the branch, unlike in OverlayValue, where the
                // sharp one does. A blurred 110 on a base of 207 gives 2 x 110 x 207 / 255 = 178.
                if (b >= 128)
                    v = int((1.0 - b / 255.0) * (-2.0) * (255 - base) + 255.0);
                else
                    v = 2 * b * base / 255;
                d[c] = uint8_t(Clamp(v, 0, 255));
            }
            // The blur has set byte 3 to 0, so it is made opaque again.
            if (bpp == 4)
                d[3] = 255;
        }
    }
}

void EdgeOverlay(const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};
    // The border is filled separately because the edge formula needs all eight neighbours. No
    // scratch image is wanted here, and nothing follows the interior pass, so its result is not
    // looked at.
    BorderSat2(W, D, nullptr, w, h);
    InteriorOverlay(W, &D, nullptr, w, h, stop);
}

void SoftLightEdges(const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};
    auto borderValue = [](int s) -> uint8_t {
        // Halfway between s and white, so 100 becomes 177. The interior formula gives the same for
        // a pixel without an edge, where the base is 255 and both soft-light terms vanish.
        const float g = (float(s) * (1.0f / 255.0f) + 1.0f) * 0.5f;
        if (g >= 1.0f)
            return 255;
        const int v = int(255.0f * g);
        return v > 254 ? 255 : uint8_t(v);
    };
    for (int y : {0, h - 1}) {
        const uint8_t* s = W.p + size_t(y) * size_t(W.L);
        uint8_t* d = D.p + size_t(y) * size_t(D.L);
        for (int i = 0; i < D.L; ++i)
            d[i] = borderValue(s[i]);
        if (h == 1)
            break;
    }
    for (int y = 1; y < h - 1; ++y)
        for (int x : {0, w - 1})
            for (int c : kChannels)
                D.At(x, y)[c] = borderValue(W.At(x, y)[c]);
    for (int c : kChannels) {
        if (Stopped(stop))
            return;
        for (int y = 1; y < h - 1; ++y) {
            if (Stopped(stop))
                return;
            for (int x = 1; x < w - 1; ++x) {
                const int s = W.At(x, y)[c];
                const int e = Edge(W, x, y, c);
                // Capping the edge strength at 127 keeps the base at 128 or above, even for s = 0,
                // so strong edges darken only to a limited degree.
                const int t = e < 128 ? e : 127;
                const int base = 255 - (255 - s) * t / 255;
                const double a = Unit(base);
                const double u = Unit(s);
                double r;
                // The mean of the pixel and its base, shifted by a soft-light term whose sign
                // depends on the pixel. For s = 100 and e = 80 the base is 207 and the result 145,
                // against 177 in a flat area.
                if (u > 0.5)
                    r = (u + a) * 0.5 + (std::sqrt(a) - a) * (2.0 * u - 1.0);
                else
                    r = (a - a * a) * (2.0 * u - 1.0) + 0.5 * (u + a);
                const float fr = float(r);
                int v;
                if (fr >= 1.0f)
                    v = 255;
                else if (fr < 0.0f)
                    v = 0;
                else {
                    v = int(255.0 * double(fr));
                    if (v > 254)
                        v = 255;
                }
                D.At(x, y)[c] = uint8_t(v);
            }
        }
    }
}

void SoftFocus(const Pixels& px, int iPageWidth, int iPageHeight, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    // The radius follows the page size rather than the size of the picture passed in: a page of
    // 2000 x 2000 gives 10 x 2 + 2 = 22.
    BoxBlurImageInto(px.pW, px.pD, ((iPageWidth + iPageHeight) / 400) * 2 + 2, w, h, px.iRowBytes, bpp * 8, &stop);
    uint8_t T[256];
    // A brightening curve for the interior, so 100 becomes 145. It is tabulated to avoid a power
    // per byte.
    for (int i = 0; i < 256; ++i)
        T[i] = uint8_t(Clamp(int(std::pow(i / 255.0, 0.6) * 255.0), 0, 255));
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};
    // This has to come after the blur, which has written the border too. Border pixels get the
    // sharp source without the curve.
    ForBorder(w, h, [&](int x, int y) {
        for (int c : kChannels)
            D.At(x, y)[c] = W.At(x, y)[c];
    });
    for (int c : kChannels) {
        if (Stopped(stop))
            return;
        for (int y = 1; y < h - 1; ++y) {
            if (Stopped(stop))
                return;
            for (int x = 1; x < w - 1; ++x) {
                const int s = W.At(x, y)[c];
                const int d = D.At(x, y)[c];
                const int e = Edge(W, x, y, c);
                int v;
                // Edge strength decides between sharp and blurred: up to 30 takes the blur, 255
                // the source, and values between mix them. With e = 80, t is 175 and the blur
                // weighs 0.78, so a source of 100 and a blur of 120 give 115.
                if (e >= 255)
                    v = s;
                else {
                    const int t = 255 - e;
                    if (t >= 225)
                        v = d;
                    else {
                        const double wt = float(t / 225.0);
                        v = std::min(255, int((1.0 - wt) * s + wt * d));
                    }
                }
                D.At(x, y)[c] = T[Clamp(v, 0, 255)];
            }
        }
    }
}

void PopArt(const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    BoxBlurImageInto(px.pW, px.pD, ((h + w) / 300) * 2 + 4, w, h, px.iRowBytes, bpp * 8, &stop);
    // The flag is tested before counting, since a stopped blur leaves rows in D that do not belong
    // to the blurred picture.
    if (Stopped(stop))
        return;
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};

    struct Bin { int n; int r; int g; int b; };
    // A histogram with 16 steps per channel, 16 x 16 x 16 = 4096 bins, indexed by idx.
    std::vector<Bin> bins(4096, Bin{0, 0, 0, 0});
    auto idx = [](int r, int g, int b) { return (r * 16 + g) * 16 + b; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = D.At(x, y);
            const int ri = p[RED] / 16, gi = p[GREEN] / 16, bi = p[BLUE] / 16;
            Bin& bin = bins[size_t(idx(ri, gi, bi))];
            // Pixels of one bin share the same ri, gi and bi, so the running mean stays at the
            // bin's lower corner: a red of 200 falls in step 12 and counts as 192.
            bin.r = (bin.r * bin.n + 16 * ri) / (bin.n + 1);
            bin.g = (bin.g * bin.n + 16 * gi) / (bin.n + 1);
            bin.b = (bin.b * bin.n + 16 * bi) / (bin.n + 1);
            ++bin.n;
        }
    }

    static const int t[30] = {0, 0, 0, 1, 2, 0, 2, 0, 2, 0, 2, 2, 0, 1, 0,
                              0, 2, 0, 1, 1, 0, 2, 0, 1, 0, 0, 2, 0, 2, 1};
    uint8_t palette[6][30];
    for (int k = 0; k < 6; ++k) {
        // Each round takes the fullest bin that is not too dark. Starting from -1 lets an empty
        // bin win, so iBest is valid even when no bright pixel exists. On a tie the lowest index
        // stays.
        int iBest = -1, iBestN = -1;
        for (int ri = 0; ri < 16; ++ri)
            for (int gi = 0; gi < 16; ++gi)
                for (int bi = 0; bi < 16; ++bi) {
                    if (ri + gi + bi <= 20)
                        continue;
                    const int n = bins[size_t(idx(ri, gi, bi))].n;
                    if (n > iBestN) {
                        iBestN = n;
                        iBest = idx(ri, gi, bi);
                    }
                }
        Bin& chosen = bins[size_t(iBest)];
        const int M = chosen.n;
        const int cr = iBest / 256, cg = (iBest / 16) % 16, cb = iBest % 16;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dg = -1; dg <= 1; ++dg)
                for (int db = -1; db <= 1; ++db) {
                    if (!dr && !dg && !db)
                        continue;
                    const int nr = cr + dr, ng = cg + dg, nb = cb + db;
                    if (nr < 0 || nr > 15 || ng < 0 || ng > 15 || nb < 0 || nb > 15)
                        continue;
                    Bin& nbn = bins[size_t(idx(nr, ng, nb))];
                    // A neighbour with more than a quarter of the chosen bin's original count is
                    // merged, weighted by counts: 100 pixels at 192 and 50 at 176 give 186. Its
                    // count is above 0, so c + m is never 0. Setting it to 0 keeps these pixels
                    // from being counted again in later rounds.
                    if (nbn.n > M / 4) {
                        const int c = chosen.n, m = nbn.n;
                        const double u = double(c) / double(c + m);
                        chosen.r = int(nbn.r * (1.0 - u) + chosen.r * u);
                        chosen.g = int(nbn.g * (1.0 - u) + chosen.g * u);
                        chosen.b = int(nbn.b * (1.0 - u) + chosen.b * u);
                        chosen.n = c + m;
                        nbn.n = 0;
                    }
                }
        uint8_t* row = palette[k];
        row[0] = uint8_t(chosen.r);
        row[1] = uint8_t(chosen.g);
        row[2] = uint8_t(chosen.b);
        // Entries 3 to 29 hold nine tile colours of three bytes each, made by rearranging the
        // first three entries, which the loop itself never overwrites.
        for (int i = 3; i < 30; ++i)
            row[i] = row[t[i]];
        // Entries 15 to 17 belong to the middle tile (H = 1, V = 1). They are set to blue, green,
        // red, which is the byte order of a pixel, so that tile shows the palette colour
        // unpermuted.
        row[15] = row[2];
        row[16] = row[1];
        row[17] = row[0];
        // The chosen bin is emptied so that the next round finds another colour.
        chosen.n = 0;
    }

    // The blurred colours at the sample points, read before the tiles are
    // written over the picture.
    const int sw = (w + 2) / 3, sh = (h + 2) / 3;
    std::vector<uint8_t> samples(size_t(sw) * size_t(sh) * 3);
    for (int i = 0; i < h; i += 3)
        for (int j = 0; j < w; j += 3) {
            const uint8_t* p = D.At(j, i);
            uint8_t* q = &samples[(size_t(i / 3) * size_t(sw) + size_t(j / 3)) * 3];
            q[0] = p[RED];
            q[1] = p[GREEN];
            q[2] = p[BLUE];
        }
    // The picture is repeated as 3 x 3 tiles, each built from every third pixel. With w = 10, tw
    // is 3 and the last sample column is 3, so the last tile ends at x = 2 x 3 + 3 = 9, still
    // inside the row.
    const int tw = w / 3, th = h / 3;
    for (int i = 0; i < h; i += 3) {
        if (Stopped(stop))
            return;
        for (int j = 0; j < w; j += 3) {
            // The darkness test reads the sharp source, which the tiles do not overwrite. Below 96
            // the sample is black in all nine tiles.
            const int grey = Grey333(W.At(j, i));
            int entry = -1;
            if (grey >= 96) {
                const uint8_t* q = &samples[(size_t(i / 3) * size_t(sw) + size_t(j / 3)) * 3];
                // entry starts at 0, so a colour whose squared distances are all 50000 or more
                // still gets the first palette row.
                int iBestD = 50000;
                entry = 0;
                for (int e = 0; e < 5; ++e) {
                    const int d0 = q[0] - palette[e][0], d1 = q[1] - palette[e][1], d2 = q[2] - palette[e][2];
                    const int dist = d0 * d0 + d1 * d1 + d2 * d2;
                    if (dist < iBestD) {
                        iBestD = dist;
                        entry = e;
                    }
                }
            }
            for (int H = 0; H < 3; ++H)
                for (int V = 0; V < 3; ++V) {
                    uint8_t* d = D.At(H * tw + j / 3, V * th + i / 3);
                    if (entry < 0) {
                        d[0] = d[1] = d[2] = 0;
                    } else {
                        const uint8_t* tile = &palette[entry][3 + 3 * (3 * H + V)];
                        d[0] = tile[0];
                        d[1] = tile[1];
                        d[2] = tile[2];
                    }
                    if (bpp == 4)
                        d[3] = 255;
                }
        }
    }
}

void Sketch(int iType, const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    std::vector<uint8_t> tbuf(size_t(px.iRowBytes) * size_t(h), 0);
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};
    Img T{tbuf.data(), px.iRowBytes, bpp};
    BorderSat2(W, D, &T, w, h);
    // Type 6 needs the overlay only in the scratch image; type 7 also keeps it in D for the final
    // mix. A stop ends the filter before any random numbers are drawn.
    if (!InteriorOverlay(W, iType == 7 ? &D : nullptr, &T, w, h, stop))
        return;
    const int N = JitterPassCount(w, h);
    // The stream lives until the function returns, so its destructor hands the generator state
    // back on an early stop as well.
    LibcRandStream rand;
    for (int pass = 0; pass < N; ++pass) {
        for (int y = 1; y < h - 1; ++y) {
            if (Stopped(stop))
                return;
            for (int x = 1; x < w - 1; ++x) {
                uint8_t* p = T.At(x, y);
                // Bright pixels take the colour of a random neighbour or of themselves; dark ones,
                // such as lines, stay but may be copied outwards. The work is in place, so a
                // colour can travel several pixels in one pass. Staying off the border keeps x +
                // dx and y + dy inside the image.
                if (0.333 * (p[RED] + p[GREEN] + p[BLUE]) > 128.0) {
                    int dy, dx;
                    JitterOffset(rand, &dy, &dx);
                    const uint8_t* q = T.At(x + dx, y + dy);
                    p[RED] = q[RED];
                    p[GREEN] = q[GREEN];
                    p[BLUE] = q[BLUE];
                }
            }
        }
    }
    for (int y = 1; y < h - 1; ++y) {
        if (Stopped(stop))
            return;
        for (int x = 1; x < w - 1; ++x) {
            for (int c : kChannels) {
                // The weights add up to 1.5, so this smooths and brightens: a flat 100 gives 100 +
                // 50 = 150, and 200 is capped at 255. T is not changed here, so all neighbours are
                // unsmoothed. Type 7 averages the result with the overlay, so 150 and 200 give
                // 175.
                const int v = std::min(255, (T.At(x - 1, y)[c] + T.At(x + 1, y)[c] + T.At(x, y - 1)[c] +
                                             T.At(x, y + 1)[c]) / 4 +
                                                T.At(x, y)[c] / 2);
                uint8_t* d = D.At(x, y) + c;
                *d = iType == 6 ? uint8_t(v) : uint8_t((v + *d) / 2);
            }
        }
    }
}

void GreyJitter(int iType, const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    std::vector<uint8_t> tbuf(size_t(px.iRowBytes) * size_t(h), 0);
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};
    Img T{tbuf.data(), px.iRowBytes, bpp};
    // setGrey reads D, so it must be called after the colour of that pixel has been written.
    auto setGrey = [&](int x, int y) {
        const uint8_t g = uint8_t(Grey333(D.At(x, y)));
        uint8_t* t = T.At(x, y);
        t[0] = t[1] = t[2] = g;
    };
    ForBorder(w, h, [&](int x, int y) {
        for (int c : kChannels)
            D.At(x, y)[c] = Sat2(W.At(x, y)[c]);
        setGrey(x, y);
    });
    for (int y = 1; y < h - 1; ++y) {
        if (Stopped(stop))
            return;
        for (int x = 1; x < w - 1; ++x) {
            const uint8_t* ps = W.At(x, y);
            uint8_t* pd = D.At(x, y);
            for (int c : kChannels) {
                const int s = ps[c];
                pd[c] = uint8_t(Overlay(s, Base(s, EdgeAt(ps + c, W.L, W.bpp))));
            }
            setGrey(x, y);
        }
    }
    const int N = JitterPassCount(w, h);
    LibcRandStream rand;
    for (int pass = 0; pass < N; ++pass) {
        for (int y = 1; y < h - 1; ++y) {
            if (Stopped(stop))
                return;
            for (int x = 1; x < w - 1; ++x) {
                uint8_t* p = T.At(x, y);
                // The three bytes of T are equal, so testing and copying one of them is enough.
                if (p[0] >= 128) {
                    int dy, dx;
                    JitterOffset(rand, &dy, &dx);
                    const uint8_t g = T.At(x + dx, y + dy)[0];
                    p[0] = p[1] = p[2] = g;
                }
            }
        }
    }
    for (int y = 1; y < h - 1; ++y) {
        if (Stopped(stop))
            return;
        for (int x = 1; x < w - 1; ++x) {
            uint8_t* p = T.At(x, y);
            // Four eighths plus one half keep the brightness: a flat 100 stays 100. The pass runs
            // in place, so the left and upper neighbours are already smoothed.
            const int g = (T.At(x - 1, y)[0] + T.At(x + 1, y)[0] + T.At(x, y - 1)[0] + T.At(x, y + 1)[0]) / 8 +
                          p[0] / 2;
            p[0] = p[1] = p[2] = uint8_t(std::min(255, g));
        }
    }
    // Type 8 ends here with the grey image as the layer and the overlay colours in D as the base
    // of the soft light.
    if (iType == 8) {
        for (int y = 1; y < h - 1; ++y) {
            if (Stopped(stop))
                return;
            for (int x = 1; x < w - 1; ++x)
                for (int c : kChannels)
                    D.At(x, y)[c] = uint8_t(SoftLight(T.At(x, y)[c], D.At(x, y)[c]));
        }
        return;
    }
    // Type 9 drops the overlay colours, which were needed only to make the grey image, and starts
    // again from a blur of the source.
    BoxBlurImageInto(px.pW, px.pD, 5, w, h, px.iRowBytes, bpp * 8, &stop);
    if (h < 3)
        return;
    for (int y = 1; y < h - 1; ++y) {
        if (Stopped(stop))
            return;
        for (int x = 1; x < w - 1; ++x) {
            uint8_t* d = D.At(x, y);
            const uint8_t* t = T.At(x, y);
            // A multiplication brightened by half: grey 200 on colour 150 gives 176. The min caps
            // light areas at 255.
            for (int c = 0; c < 3; ++c)
                d[c] = uint8_t(std::min(255.0, std::floor(double(t[c] * d[c]) * (1.0 / 255.0) * 1.5)));
            if (bpp == 4)
                d[3] = 255;
        }
    }
}

void Mosaic(const Pixels& px, const StopFlag& stop)
{
    const int w = px.iWidth, h = px.iHeight, bpp = px.iPixelBytes;
    const int R = MosaicHalfSize(w, h);
    // R is at least 1 for the sizes DoStyleEffect lets through, so a block is at least 3 x 3.
    const int n = 2 * R + 1;
    CImg W{px.pW, px.iRowBytes, bpp};
    Img D{px.pD, px.iRowBytes, bpp};
    auto put = [&](int x, int y, const uint8_t* s) {
        uint8_t* d = D.At(x, y);
        d[RED] = s[RED];
        d[GREEN] = s[GREEN];
        d[BLUE] = s[BLUE];
    };
    // Each block takes the colour of its centre pixel. Reading from W keeps blocks independent of
    // what was already written to D.
    int cy = R;
    for (; cy < h - R; cy += n) {
        if (Stopped(stop))
            return;
        int cx = R;
        for (; cx < w - R; cx += n) {
            const uint8_t* s = W.At(cx, cy);
            for (int y = cy - R; y <= cy + R; ++y)
                for (int x = cx - R; x <= cx + R; ++x)
                    put(x, y, s);
        }
        // After the inner loop cx - R is the first column without a block. With w = 10 and R = 1
        // the centres are 1, 4 and 7, leaving column 9, which takes the colour of the last column.
        const uint8_t* s = W.At(w - 1, cy);
        for (int y = cy - R; y <= cy + R; ++y)
            for (int x = cx - R; x < w; ++x)
                put(x, y, s);
    }
    // The bottom rows below the last row of blocks.
    const int yRest = cy - R;
    if (yRest < h) {
        int cx = R;
        for (; cx < w - R; cx += n) {
            const uint8_t* s = W.At(cx, h - 1);
            for (int y = yRest; y < h; ++y)
                for (int x = cx - R; x <= cx + R; ++x)
                    put(x, y, s);
        }
        const uint8_t* s = W.At(w - 1, h - 1);
        for (int y = yRest; y < h; ++y)
            for (int x = std::max(cx - R, 0); x < w; ++x)
                put(x, y, s);
    }
    LibcRandStream rand;
    // The passes roughen the block borders by swapping in random neighbours. Smoothing joins in
    // after pass R: for R = 3 there are six passes and numbers 4 and 5 smooth as well, while for R
    // = 1 none does.
    for (int p = 0; p < 2 * R; ++p) {
        for (int y = 1; y < h - 1; ++y) {
            if (Stopped(stop))
                return;
            for (int x = 1; x < w - 1; ++x) {
                int dy, dx;
                JitterOffset(rand, &dy, &dx);
                // Both numbers are drawn before this test, so a pixel uses up two of the sequence
                // even when it stays as it is.
                if (dx || dy)
                    put(x, y, D.At(x + dx, y + dy));
            }
        }
        if (p > R) {
            for (int y = 1; y < h - 1; ++y) {
                if (Stopped(stop))
                    return;
                for (int x = 1; x < w - 1; ++x) {
                    uint8_t* d = D.At(x, y);
                    for (int c : kChannels)
                        d[c] = uint8_t(std::min(255, (D.At(x - 1, y)[c] + D.At(x + 1, y)[c] + D.At(x, y - 1)[c] +
                                                      D.At(x, y + 1)[c]) / 8 +
                                                         d[c] / 2));
                }
            }
        }
    }
}

} // namespace

int JitterPassCount(int iWidth, int iHeight)
{
    // The larger of the two ratios counts and the fraction is dropped: a small picture gives 1
    // pass, a width of 2740 gives 2.5 and so 2.
    return int(std::max(float(iWidth) / 2740.0f + 1.5f, float(iHeight) / 1844.0f + 1.5f));
}

int MosaicHalfSize(int iWidth, int iHeight)
{
    // The factor is applied before truncation: a width of 2740 gives 1.5 x 2.5 = 3.75 and so 3,
    // and a very small picture 1.25 and so 1.
    return int(std::max(float(iWidth) / 2740.0f + 0.5f, float(iHeight) / 1844.0f + 0.5f) * 2.5f);
}

void DoStyleEffect(int iType, const Pixels& px, int iPageWidth, int iPageHeight, const StopFlag& stop)
{
    // The variants address row h - 1 and column w - 1 without a check, so empty pictures must be
    // turned away here.
    if (iType <= 0 || px.iWidth <= 0 || px.iHeight <= 0)
        return;
    switch (iType) {
    case 2: Vignette(px, stop); break;
    case 3: BlurredOverlay(px, stop); break;
    case 4: PopArt(px, stop); break;
    case 5: EdgeOverlay(px, stop); break;
    case 6:
    case 7: Sketch(iType, px, stop); break;
    case 8:
    case 9: GreyJitter(iType, px, stop); break;
    case 10: SoftLightEdges(px, stop); break;
    case 11: SoftFocus(px, iPageWidth, iPageHeight, stop); break;
    case 12: Mosaic(px, stop); break;
    default: Glow(px, stop); break; // 1 and every value above 12
    }
}

} // namespace multieffect
