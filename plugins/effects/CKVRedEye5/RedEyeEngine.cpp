// The red-eye engine.

#include "RedEyeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Indexed by half the green value, which keeps the index within 0 to 127 for a byte. Entries up to
// index 8 are 0 and those from index 118 are 255, so dark pupils turn black and bright ones white.
// Green 100 reads entry 50 and gives grey 98. The circle correction uses this table.
const int RedEyeEngine::G1[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 7, 9, 12, 14, 16,
    19, 21, 23, 26, 28, 30, 33, 35, 37, 40, 42, 44, 47, 49, 51, 53,
    56, 58, 61, 63, 65, 68, 70, 72, 75, 77, 79, 81, 84, 86, 88, 91,
    93, 95, 98, 100, 102, 105, 107, 109, 112, 114, 116, 119, 121, 123, 126, 128,
    130, 133, 135, 137, 140, 142, 144, 147, 149, 151, 154, 156, 158, 161, 163, 165,
    168, 170, 172, 175, 177, 179, 182, 184, 186, 189, 191, 193, 196, 198, 200, 203,
    205, 207, 210, 212, 214, 217, 219, 221, 224, 226, 228, 230, 233, 235, 237, 240,
    242, 244, 247, 249, 251, 253, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

// The counterpart for the whole-picture correction, slightly lighter in the middle range: green
// 100 gives 103 here against 98 in G1.
const int RedEyeEngine::G2[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 10, 12, 14, 17, 19, 21,
    24, 26, 28, 31, 33, 35, 38, 40, 42, 45, 47, 49, 52, 54, 56, 58,
    61, 62, 65, 67, 69, 72, 74, 76, 79, 81, 83, 85, 88, 90, 91, 94,
    97, 100, 103, 106, 105, 108, 111, 112, 114, 116, 119, 121, 123, 126, 128, 130,
    133, 135, 137, 140, 142, 144, 147, 149, 151, 154, 156, 158, 161, 163, 165, 168,
    170, 172, 175, 177, 179, 182, 184, 186, 189, 191, 193, 196, 198, 200, 203, 205,
    207, 210, 212, 214, 217, 219, 221, 224, 226, 228, 230, 233, 235, 237, 240, 242,
    244, 247, 249, 251, 253, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

RedEyeEngine::RedEyeEngine() : m_bStop(0)
{
    // A zero first byte selects grey, so a whole-picture run without SetDocument has a defined
    // mode.
    std::memset(m_aDoc, 0, sizeof(m_aDoc));
}

// Keeps the pointer, not a copy, so the pixels must stay valid until the correction has returned.
// Assigning a fresh ImageDesc first brings the remaining members back to their defaults.
void RedEyeEngine::BindSource(const uint8_t* pBuffer, int iWidth, int iHeight, int iRowBytes, int iPixelBytes)
{
    m_src = ImageDesc();
    m_src.pBuffer = const_cast<uint8_t*>(pBuffer); // read only
    m_src.iWidth = iWidth;
    m_src.iHeight = iHeight;
    m_src.iRowBytes = iRowBytes;
    m_src.iPixels = iWidth * iHeight;
    m_src.iPixelBytes = iPixelBytes;
    m_src.iAlpha = iPixelBytes == 4 ? 3 : 0;
}

// Both corrections step through this buffer with the source's iPixelBytes, so the two images must
// have the same pixel size. Their widths and heights may differ, as the loops stay inside both.
void RedEyeEngine::BindDestination(uint8_t* pBuffer, int iWidth, int iHeight, int iRowBytes, int iPixelBytes)
{
    m_dst = ImageDesc();
    m_dst.pBuffer = pBuffer;
    m_dst.iWidth = iWidth;
    m_dst.iHeight = iHeight;
    m_dst.iRowBytes = iRowBytes;
    m_dst.iPixels = iWidth * iHeight;
    m_dst.iPixelBytes = iPixelBytes;
    m_dst.iAlpha = iPixelBytes == 4 ? 3 : 0;
}

void RedEyeEngine::SetDocument(const uint8_t aBytes[4])
{
    // Of the four bytes, RemoveRedEyeInImage reads the first; values other than 1 to 3 give plain
    // grey.
    std::memcpy(m_aDoc, aBytes, 4);
}

// Takes effect at the next RemoveRedEyeInCircle. The centre is in source pixels, and r must not be
// negative because twice its value becomes a buffer size.
void RedEyeEngine::SetCircle(int cx, int cy, int r, int iApplyCount, int iColorMode)
{
    m_cx = cx;
    m_cy = cy;
    m_r = r;
    m_iApplyCount = iApplyCount;
    m_iColorMode = iColorMode;
}

void RedEyeEngine::ClearMask()
{
    m_mask.clear();
    // clear alone would keep the capacity, which is one float for each pixel of the source.
    m_mask.shrink_to_fit();
    m_iMaskWidth = m_iMaskHeight = 0;
}

// ---- Colour conversions -----------------------------------------------------

namespace {

// The cube root in double precision, rounded to single precision.
inline float LabF(float t)
{
    // The straight line replaces the cube root near zero, where the root is too steep. Both
    // branches give about 0.2069 at the threshold, so there is no jump.
    return t > 0.008856f ? float(std::cbrt(double(t))) : 7.787f * t + 0.137931f;
}

} // namespace

void RedEyeEngine::RGBtoLab(int R, int G, int B, float* L, float* a, float* b)
{
    // The divisors are 255 times the sum of each row's weights, so white gives X = Y = Z = 1 and
    // therefore L 100.5, a 0.5 and b 0.5. The added 0.5 is part of the results, and the limits in
    // IsRed are compared with these shifted values.
    const float Y = (0.212671f * R + 0.715160f * G + 0.072169f * B) / 255.0f;
    const float X = (0.412453f * R + 0.357580f * G + 0.180423f * B) / 242.36628f;
    const float Z = (0.019334f * R + 0.119193f * G + 0.950227f * B) / 277.63227f;
    const float fX = LabF(X), fY = LabF(Y), fZ = LabF(Z);
    *L = Y > 0.008856f ? 116.0f * fY - 16.0f + 0.5f : 903.3f * Y + 0.5f;
    *a = 500.0f * (fX - fY) + 0.5f;
    *b = 200.0f * (fY - fZ) + 0.5f;
}

// Pure red (255, 0, 0) gives L about 53.7, a about 80.6 and b about 67.7, and passes all three
// tests. Black gives L 0.5 and fails the first, which the circle correction relies on for its
// blank surroundings.
bool RedEyeEngine::IsRed(int R, int G, int B)
{
    // The same values as RGBtoLab, each computed only when the tests
    // before it passed.
    const float Y = (0.212671f * R + 0.715160f * G + 0.072169f * B) / 255.0f;
    const float fY = LabF(Y);
    const float L = Y > 0.008856f ? 116.0f * fY - 16.0f + 0.5f : 903.3f * Y + 0.5f;
    if (!(L > 30.0f))
        return false;
    const float X = (0.412453f * R + 0.357580f * G + 0.180423f * B) / 242.36628f;
    const float a = 500.0f * (LabF(X) - fY) + 0.5f;
    if (!(a > 13.0f && a < 100.0f))
        return false;
    const float Z = (0.019334f * R + 0.119193f * G + 0.950227f * B) / 277.63227f;
    const float b = 200.0f * (fY - LabF(Z)) + 0.5f;
    return b > -50.0f;
}

// H is a fraction of the full hue turn, from 0 up to but not including 1, and S and V lie in 0 to
// 1. V above 1 would wrap round in the final byte mask. H 0.125, S 0.3, V 0.5 falls in sector 0
// with f 0.75, so p is 0.35 and t is 0.4625, giving 127, 117, 89 after truncation.
void RedEyeEngine::HSVtoRGBf(float H, float S, float V, int* r, int* g, int* b)
{
    float fr, fg, fb;
    if (S == 0.0f) {
        fr = fg = fb = V;
    } else {
        const int i = int(6.0f * H);
        const float f = 6.0f * H - float(i);
        const float p = V * (1.0f - S);
        const float q = V * (1.0f - S * f);
        const float t = V * (1.0f - S * (1.0f - f));
        switch (i) {
        case 0: fr = V; fg = t; fb = p; break;
        case 1: fr = q; fg = V; fb = p; break;
        case 2: fr = p; fg = V; fb = t; break;
        case 3: fr = p; fg = q; fb = V; break;
        case 4: fr = t; fg = p; fb = V; break;
        default: fr = V; fg = p; fb = q; break;
        }
    }
    *r = int(255.0f * fr) & 0xFF;
    *g = int(255.0f * fg) & 0xFF;
    *b = int(255.0f * fb) & 0xFF;
}

// ---- Segmentation -----------------------------------------------------------

bool RedEyeEngine::SegmentRedRegion(const uint8_t* pBuffer, int w, int h, int iRowBytes, int iPixelBytes,
                                    Segmentation* pResult)
{
    Segmentation& seg = *pResult;
    // Starting from an empty result means that a stop before the first pass leaves no labels or
    // box from an earlier call.
    seg = Segmentation();
    if (Stopped())
        return false;
    const size_t n = size_t(w) * size_t(h);
    // Classes: 0 not red, 1 red, 2 not red but added to the rim of a red run. The labelling below
    // treats 1 and 2 alike, so the rim joins neighbouring runs and counts towards an area's size.
    std::vector<uint8_t> cls(n, 0);
    // On large pictures the colour test is remembered per colour (0 not yet
    // known, 1 not red, 2 red): photos repeat their colours many times.
    std::vector<uint8_t> known;
    // The table takes 16 MiB, which would cost more to clear than it saves on a small picture. A
    // picture of 256 by 256 is exactly at the limit and still tests each pixel directly.
    if (n > (size_t(1) << 16))
        known.assign(size_t(1) << 24, 0);
    auto isRed = [&known](int R, int G, int B) {
        if (known.empty())
            return IsRed(R, G, B);
        uint8_t& k = known[(size_t(R) << 16) | (size_t(G) << 8) | size_t(B)];
        if (!k)
            k = IsRed(R, G, B) ? 2 : 1;
        return k == 2;
    };
    int iRed = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* pRow = pBuffer + size_t(y) * size_t(iRowBytes);
        uint8_t* pc = cls.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = pRow + size_t(x) * size_t(iPixelBytes);
            if (!isRed(p[2], p[1], p[0])) {
                // An earlier pixel to the left or above has already put this one in a rim;
                // resetting it to 0 would undo that.
                if (pc[x] == 2)
                    continue;
                pc[x] = 0;
                // The first pixel after a red run marks itself and the next two, and the limit w -
                // 3 keeps those writes inside the row. With red at columns 10 to 12 of a wide row,
                // columns 13 to 15 become rim here, and columns 9 and 8 were marked when column 10
                // was reached.
                if (x > 0 && x < w - 3 && pc[x - 1] == 1)
                    pc[x] = pc[x + 1] = pc[x + 2] = 2;
                if (y > 0 && y < h - 3 && pc[x - w] == 1)
                    pc[x] = pc[x + w] = 2;
            } else {
                ++iRed;
                pc[x] = 1;
                if (x > 3 && pc[x - 1] == 0)
                    pc[x - 1] = pc[x - 2] = 2;
                // The same growth upwards: a red pixel under an unmarked one adds the two rows
                // above it, which the scan has already passed. The limit on y keeps both rows
                // inside the picture.
                if (y > 3 && pc[x - w] == 0)
                    pc[x - w] = pc[x - 2 * w] = 2;
            }
        }
    }
    // Filled before the early return, so a successful result has one label per pixel even when
    // nothing is red, and callers can address its rows.
    seg.labels.assign(n, 0);
    if (iRed == 0)
        return true;
    if (Stopped()) {
        seg.labels.clear();
        return false;
    }

    // 8-connected components of the classes 1 and 2, numbered in the order
    // in which a row-major scan meets their first pixel.
    uint32_t lNext = 0;
    // Slot 0 stands for the background, so a label can index its own count directly.
    std::vector<uint32_t> counts(1, 0);
    // An explicit stack replaces recursion, which could exhaust the call stack on a large area.
    // Positions are stored as int, so the pixel count must fit in one.
    std::vector<int> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!cls[i] || seg.labels[i])
                continue;
            const uint32_t lLabel = ++lNext;
            uint32_t lCount = 0;
            // A pixel is labelled when it is pushed, not when it is popped. Otherwise several
            // neighbours could push it again and it would be counted more than once.
            seg.labels[i] = lLabel;
            stack.push_back(int(i));
            while (!stack.empty()) {
                const int k = stack.back();
                stack.pop_back();
                ++lCount;
                const int kx = k % w, ky = k / w;
                for (int dy = -1; dy <= 1; ++dy) {
                    const int yy = ky + dy;
                    if (yy < 0 || yy >= h)
                        continue;
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = kx + dx;
                        if (xx < 0 || xx >= w || (!dx && !dy))
                            continue;
                        const size_t j = size_t(yy) * size_t(w) + size_t(xx);
                        if (cls[j] && !seg.labels[j]) {
                            seg.labels[j] = lLabel;
                            stack.push_back(int(j));
                        }
                    }
                }
            }
            counts.push_back(lCount);
        }
    }
    // The flag is looked at between passes, not inside them. A stop that arrives after this point
    // no longer has an effect on this segmentation.
    if (Stopped()) {
        seg.labels.clear();
        return false;
    }
    seg.iLabels = int(lNext);
    if (lNext == 0)
        return true;
    uint32_t lBest = 1;
    // The strict comparison lets the lower label win a tie, which is the area met first from the
    // top.
    for (uint32_t l = 2; l <= lNext; ++l)
        if (counts[l] > counts[lBest])
            lBest = l;
    int iMinX = w, iMaxX = -1, iMinY = h, iMaxY = -1;
    for (int y = 0; y < h; ++y) {
        uint32_t* pl = seg.labels.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            // Smaller areas are erased while the box is measured, so the labels end up holding
            // just 0 and lBest.
            if (pl[x] != lBest) {
                pl[x] = 0;
                continue;
            }
            iMinX = std::min(iMinX, x);
            iMaxX = std::max(iMaxX, x);
            iMinY = std::min(iMinY, y);
            iMaxY = std::max(iMaxY, y);
        }
    }
    seg.lChosen = lBest;
    seg.iLeft = iMinX;
    seg.iTop = iMinY;
    seg.iWidth = iMaxX + 1 - iMinX;
    seg.iHeight = iMaxY + 1 - iMinY;
    return true;
}

// ---- Circle correction -------------------------------------------------------

int RedEyeEngine::RemoveRedEyeInCircle()
{
    // Clears a stop left over from an earlier run, so Stop affects only an operation that has
    // already started.
    m_bStop.store(0);
    if (!m_src.pBuffer || !m_dst.pBuffer)
        return 1;
    const int r = m_r;
    const int iSide = 2 * r;
    const int bpp = m_src.iPixelBytes;
    // Near the left or top edge the square is moved inside the picture instead of being cut. With
    // centre column 10 and radius 20 it covers columns 0 to 39, and the distance test below still
    // uses the true centre.
    const int ox = std::max(m_cx - r, 0);
    const int oy = std::max(m_cy - r, 0);
    const int iRowBytes = iSide * bpp;
    // Zero bytes are black, which IsRed rejects, so whatever is not copied from the circle cannot
    // join an area.
    std::vector<uint8_t> region(size_t(iSide) * size_t(iRowBytes), 0);
    // A square larger than the picture copies nothing; the run then finds no red and returns 1
    // without changing the destination.
    if (iSide <= m_src.iWidth && iSide <= m_src.iHeight) {
        const float fR = float(r);
        for (int y = 0; y < iSide; ++y) {
            const int sy = oy + y;
            if (sy >= m_src.iHeight)
                break;
            for (int x = 0; x < iSide; ++x) {
                const int sx = ox + x;
                if (sx >= m_src.iWidth)
                    break;
                const float fdx = float(sx - m_cx), fdy = float(sy - m_cy);
                if (std::sqrt(fdx * fdx + fdy * fdy) > fR)
                    continue;
                const uint8_t* s = m_src.pBuffer + size_t(sy) * size_t(m_src.iRowBytes) + size_t(sx) * size_t(bpp);
                uint8_t* d = region.data() + size_t(y) * size_t(iRowBytes) + size_t(x) * size_t(bpp);
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                if (bpp == 4)
                    d[3] = s[3];
            }
        }
    }
    Segmentation seg;
    if (!SegmentRedRegion(region.data(), iSide, iSide, iRowBytes, bpp, &seg))
        return 0;

    // The mask belongs to the source size; a source of another size starts a new one.
    if (m_mask.empty() || m_iMaskWidth != m_src.iWidth || m_iMaskHeight != m_src.iHeight) {
        m_mask.assign(size_t(m_src.iWidth) * size_t(m_src.iHeight), 0.0f);
        m_iMaskWidth = m_src.iWidth;
        m_iMaskHeight = m_src.iHeight;
    }
    if (!seg.lChosen)
        return 1;
    // The fade is centred on the box of the area found, in coordinates of the square, and not on
    // the circle the caller marked.
    const int iCentreX = seg.iLeft + seg.iWidth / 2;
    const int iCentreY = seg.iTop + seg.iHeight / 2;
    const float fR = float(r);
    // A count of 1 gives strength 1.0 and each further application adds 0.2, so 3 gives 1.4.
    const double dStrength = 0.2 * double(m_iApplyCount - 1) + 1.0;
    for (int y = 0; y < iSide; ++y) {
        for (int x = 0; x < iSide; ++x) {
            if (seg.labels[size_t(y) * size_t(iSide) + size_t(x)] != seg.lChosen)
                continue;
            const int sx = ox + x, sy = oy + y;
            if (sx >= m_src.iWidth || sy >= m_src.iHeight || sx >= m_dst.iWidth || sy >= m_dst.iHeight)
                continue;
            const float fdx = float(x - iCentreX), fdy = float(y - iCentreY);
            const float d = std::sqrt(fdx * fdx + fdy * fdy);
            const uint8_t* s = m_src.pBuffer + size_t(sy) * size_t(m_src.iRowBytes) + size_t(sx) * size_t(bpp);
            const int v = G1[s[1] / 2];
            // The weight falls linearly with distance. With radius 20 and distance 10 it is 0.5 at
            // strength 1.0 and 0.7 at 1.4. The clamp keeps a strong centre at 1 and a far rim at
            // 0. The radius cannot be zero here, since an empty square has no chosen area.
            float f = float(dStrength * double(1.0f - d / fR));
            f = std::min(1.0f, std::max(0.0f, f));
            float& mask = m_mask[size_t(sy) * size_t(m_src.iWidth) + size_t(sx)];
            // Weights of overlapping circles add up to at most 1, so 0.5 followed by 0.7 gives
            // full correction.
            const double m = std::min(1.0, double(f) + double(mask));
            mask = float(m);
            uint8_t* q = m_dst.pBuffer + size_t(sy) * size_t(m_dst.iRowBytes) + size_t(sx) * size_t(bpp);
            // Blends from the source with the accumulated weight, so with separate buffers a
            // repeated circle replaces the earlier result instead of blending it again. At weight
            // 0.5 a red of 200 and a grey of 98 give 149. The destination's alpha byte is not
            // touched.
            for (int c = 0; c < 3; ++c)
                q[c] = uint8_t(int((1.0 - m) * s[c] + m * v));
        }
    }
    return 1;
}

// ---- Whole-picture correction ---------------------------------------------------

int RedEyeEngine::RemoveRedEyeInImage()
{
    m_bStop.store(0);
    if (!m_src.pBuffer || !m_dst.pBuffer)
        return 1;
    // Just the overlap of the two images is written, although the segmentation below covers the
    // whole source.
    const int w = std::min(m_src.iWidth, m_dst.iWidth);
    const int h = std::min(m_src.iHeight, m_dst.iHeight);
    const int bpp = m_src.iPixelBytes;
    Segmentation seg;
    if (!SegmentRedRegion(m_src.pBuffer, m_src.iWidth, m_src.iHeight, m_src.iRowBytes, bpp, &seg))
        return 0;
    // Distance from the area's centre within which the layer is fully opaque: a quarter of the
    // longer side, so 10 for an area of 40 by 30.
    const int q = std::max(seg.iWidth, seg.iHeight) / 4;
    const int iCentreX = seg.iLeft + seg.iWidth / 2;
    const int iCentreY = seg.iTop + seg.iHeight / 2;
    const int iHalf = seg.iWidth / 2;
    const int iMode = m_aDoc[0];
    for (int y = 0; y < h; ++y) {
        const uint8_t* pS = m_src.pBuffer + size_t(y) * size_t(m_src.iRowBytes);
        uint8_t* pD = m_dst.pBuffer + size_t(y) * size_t(m_dst.iRowBytes);
        // Label rows are as long as the source is wide, even when the destination is narrower.
        const uint32_t* pl = seg.labels.data() + size_t(y) * size_t(m_src.iWidth);
        for (int x = 0; x < w; ++x) {
            uint8_t* d = pD + size_t(x) * size_t(bpp);
            if (!seg.lChosen || pl[x] != seg.lChosen) {
                // Outside the area the layer becomes transparent but keeps its colour bytes. With
                // three-byte pixels nothing is written there.
                if (bpp == 4)
                    d[3] = 0;
                continue;
            }
            const uint8_t* s = pS + size_t(x) * size_t(bpp);
            const int v = G2[s[1] / 2];
            const double dx = x - iCentreX, dy = y - iCentreY;
            const double dist = std::sqrt(dx * dx + dy * dy);
            int iAlpha;
            if (int(dist) < q)
                iAlpha = 255;
            else if (iHalf > 0)
                iAlpha = std::min(255, (255 / iHalf) * std::abs(x - iCentreX));
            else
                iAlpha = 255; // an area one pixel wide
            int r = v, g = v, b = v;
            if (iMode >= 1 && iMode <= 3) {
                const float fv = float(v) / 255.0f;
                const float V = std::min(fv, 1.0f);
                // Saturation drops to 0 above 0.7, so highlights stay neutral: grey 178 is still
                // toned and 179 is not.
                const float S = fv <= 0.7f ? 0.3f : 0.0f;
                const float S2 = fv <= 0.7f ? 0.28f : 0.0f;
                if (iMode == 1)
                    HSVtoRGBf(0.125f, S, V, &r, &g, &b);
                else if (iMode == 2)
                    HSVtoRGBf(0.175f, S2, V, &r, &g, &b);
                else
                    HSVtoRGBf(0.58f, S, V, &r, &g, &b);
            }
            // Pixels are stored blue, green, red, the reverse of the order in which HSVtoRGBf
            // returns them.
            d[0] = uint8_t(b);
            d[1] = uint8_t(g);
            d[2] = uint8_t(r);
            if (bpp == 4)
                d[3] = uint8_t(iAlpha);
        }
    }
    return 1;
}
