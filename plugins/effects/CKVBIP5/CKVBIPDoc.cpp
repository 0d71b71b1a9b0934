#include "CKVBIPDoc.h"
#include "KvBlockDetail.h"
#include "KvByteTable.h"
#include "KvCpu.h"
#include "KvSliderLevel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#if KV_HAVE_AVX2_PATH
#include <immintrin.h>
#endif

void CKVBIPDoc::Stop()
{
    m_sharp.m_boStop.store(true, std::memory_order_relaxed);
    m_saturation.m_boStop.store(true, std::memory_order_relaxed);
    m_light.m_boStop.store(true, std::memory_order_relaxed);
    m_smart.m_boStop.store(true, std::memory_order_relaxed);
}

// ---- Strength and level ---------------------------------------------------------

int SharpenStrength(const tagKVSHARPEN_PARAM& param)
{
    if (param.nMax == 0)
        return 0;
    const int v = param.nVal > param.nMax ? param.nMax : param.nVal;
    const int span = param.nOffset == 0 ? 255 : param.nOffset;
    return static_cast<int>(static_cast<double>(v) / param.nMax * span + 0.5);
}

int SaturationLevel(const tagKVBIP_PARAM& param)
{
    return KvSliderLevel(param.nOffsetN, param.nOffsetP, param.nMin, param.nMax, param.nVal);
}

// ---- Standard sharpening --------------------------------------------------------

CDoSharp::Constants CDoSharp::For(int s, bool bSoft)
{
    Constants c;
    if (bSoft) {
        c.w = 1.0 / 36.0;
        c.g = s * 0.0078125;
        c.T = 0.0;
        c.L = 32.0 + (s / 255.0) * 64.0 / 3.0;
    } else {
        const double b = s / 255.0;
        c.w = 1.0 / 12.0;
        c.g = b * 3.0 / 3.0 + 2.0;
        c.T = 8.0 + 3.0 * ((1.0 - b) * 8.0);
        c.L = 32.0 + b * 64.0 / 3.0;
    }
    return c;
}

namespace {

// The correction of a pixel from its integer 3x3 value v, in double as the
// filter defines it; false when the pixel is left as it is.
bool SharpCorrection(int v, const CDoSharp::Constants& k, double* pd)
{
    double d = v * k.w;
    if (-k.T < d && d < k.T)
        return false;
    if (d > 0)
        d -= k.T;
    else if (d < 0)
        d += k.T;
    d *= k.g;
    if (d > k.L)
        d = k.L;
    else if (d < -k.L)
        d = -k.L;
    *pd = d;
    return true;
}

// The byte of a channel byte c corrected by d: rounded, limited to 0 ... 255.
inline uint8_t SharpByte(int c, double d)
{
    const double v = c + d;
    return v > 255.0 ? 255 : (v < 0.0 ? 0 : static_cast<uint8_t>(v + 0.5));
}

// The 3x3 value 12 c - corners - 2 edges of three channel sums (each 0 to
// 765) lies within +-12 x 765.
constexpr int kSharpSpan = 12 * 765;
// A table entry whose correction lies too near a half for an integer step:
// such pixels take the double formula.
constexpr int16_t kSharpExact = INT16_MIN;

// The integer correction of every 3x3 value: SharpByte(c, d) equals
// clamp(c + round(d)) whenever the fraction of d is not within a hair of a
// half (then the sum c + d and its rounding cannot land on the other side).
void SharpTable(const CDoSharp::Constants& k, int16_t* t)
{
    for (int v = -kSharpSpan; v <= kSharpSpan; ++v) {
        double d = 0.0;
        int16_t e = 0;
        if (SharpCorrection(v, k, &d)) {
            const double f = d - std::floor(d);
            e = std::fabs(f - 0.5) < 1e-9 ? kSharpExact : static_cast<int16_t>(std::floor(d + 0.5));
        }
        t[v + kSharpSpan] = e;
    }
}

// A row of corrections (the sharpening's entries, the adaptive filter's
// details): the pixel's D added to each colour byte, limited to 0 ... 255
// (bytes at offsets 0, 1, 2; the others of the destination are kept).
void AddDetailRow(const uint8_t* p, uint8_t* o, int step, int j0, int W, const int* D)
{
    p += static_cast<intptr_t>(j0) * step;
    o += static_cast<intptr_t>(j0) * step;
    for (int j = j0; j < W; ++j, p += step, o += step) {
        const int d = D[j];
        for (int c = 0; c < 3; ++c)
            o[c] = static_cast<uint8_t>(std::clamp(p[c] + d, 0, 255));
    }
}

#if KV_HAVE_AVX2_PATH
// The same for four-byte pixels, eight a step, in 16-bit lanes: the detail
// limited to -32768 ... 32767 and the sum to the same range change no byte
// (any detail beyond those limits takes every byte to 0 or 255 anyway), and
// the packing to bytes is the limit to 0 ... 255. Returns the pixels done.
KV_TARGET_AVX2 int AddDetailRowAvx2(const uint8_t* p, uint8_t* o, int W, const int* D)
{
    // Each 16-bit detail spread over the lanes of bytes 0, 1, 2 of its pixel
    // (0 for byte 3): pixels 0 and 1 in the low half, 2 and 3 in the high
    // half, and the same for pixels 4 to 7.
    const __m256i spread03 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 2, 3, 2, 3, 2, 3, -128, -128, //
                                              4, 5, 4, 5, 4, 5, -128, -128, 6, 7, 6, 7, 6, 7, -128, -128);
    const __m256i spread47 = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, -128, -128, 10, 11, 10, 11, 10, 11, -128, -128, //
                                              12, 13, 12, 13, 12, 13, -128, -128, 14, 15, 14, 15, 14, 15, -128, -128);
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int j = 0;
    for (; j + 8 <= W; j += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(D + j));
        const __m256i d16 = _mm256_broadcastsi128_si256(
            _mm_packs_epi32(_mm256_castsi256_si128(d), _mm256_extracti128_si256(d, 1)));
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * j));
        const __m256i s03 =
            _mm256_adds_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(px)), _mm256_shuffle_epi8(d16, spread03));
        const __m256i s47 = _mm256_adds_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(px, 1)),
                                              _mm256_shuffle_epi8(d16, spread47));
        // The packing takes 64 bits at a time from each half: pixels 0 1, 4 5,
        // 2 3, 6 7; the permutation puts them in order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(s03, s47), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + 4 * j));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 4 * j), _mm256_blendv_epi8(bytes, old, keep));
    }
    return j;
}
#endif

#if KV_HAVE_AVX2_PATH
// The channel sums p[0] + p[1] + p[2] of four-byte pixels, sixteen a step.
// Returns the pixels done.
KV_TARGET_AVX2 int ChannelSumsAvx2(const uint8_t* p, int W, uint16_t* out)
{
    const __m256i weights = _mm256_set1_epi32(0x00010101);
    const __m256i ones = _mm256_set1_epi16(1);
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * x + 32));
        const __m256i sa = _mm256_madd_epi16(_mm256_maddubs_epi16(a, weights), ones);
        const __m256i sb = _mm256_madd_epi16(_mm256_maddubs_epi16(b, weights), ones);
        const __m256i s = _mm256_permute4x64_epi64(_mm256_packus_epi32(sa, sb), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), s);
    }
    return x;
}

KV_TARGET_AVX2 inline __m256i Load16(const uint16_t* q)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

// Eight table entries of pixels x ... x + 7 from their indices.
KV_TARGET_AVX2 inline void SharpEntries8(const int16_t* table, __m256i index, int x, int* E, int* pAt, int* pnAt)
{
    const int* base = reinterpret_cast<const int*>(table);
    const __m256i e = _mm256_srai_epi32(_mm256_slli_epi32(_mm256_i32gather_epi32(base, index, 2), 16), 16);
    const __m256i m = _mm256_cmpeq_epi32(e, _mm256_set1_epi32(kSharpExact));
    unsigned bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m)));
    for (; bits != 0; bits &= bits - 1)
        pAt[(*pnAt)++] = x + __builtin_ctz(bits);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(E + x), _mm256_andnot_si256(m, e));
}

// The table entries of the 3x3 values of a row, sixteen pixels a step, from
// the three padded rows of sums (pixel x at index x + 1); table holds the
// entry of v = -kSharpSpan first and one entry more at its end (each look-up
// reads two). A pixel whose entry asks for the double formula gets 0 and is
// listed in pAt (*pnAt of them). Returns the pixels done.
KV_TARGET_AVX2 int SharpEntriesAvx2(const uint16_t* above, const uint16_t* cur, const uint16_t* below,
                                    const int16_t* table, int W, int* E, int* pAt, int* pnAt)
{
    const __m256i twelve = _mm256_set1_epi16(12);
    const __m256i span = _mm256_set1_epi16(kSharpSpan);
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        // |v| <= 12 x 765 and its index below 2 x 12 x 765: both fit 16 bits.
        const __m256i corners = _mm256_add_epi16(_mm256_add_epi16(Load16(above + x), Load16(above + x + 2)),
                                                 _mm256_add_epi16(Load16(below + x), Load16(below + x + 2)));
        const __m256i edges = _mm256_add_epi16(_mm256_add_epi16(Load16(above + x + 1), Load16(cur + x)),
                                               _mm256_add_epi16(Load16(cur + x + 2), Load16(below + x + 1)));
        const __m256i v = _mm256_sub_epi16(
            _mm256_sub_epi16(_mm256_mullo_epi16(Load16(cur + x + 1), twelve), corners), _mm256_add_epi16(edges, edges));
        const __m256i index = _mm256_add_epi16(v, span);
        SharpEntries8(table, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(index)), x, E, pAt, pnAt);
        SharpEntries8(table, _mm256_cvtepi16_epi32(_mm256_extracti128_si256(index, 1)), x + 8, E, pAt, pnAt);
    }
    return x;
}
#endif

} // namespace

int CDoSharp::Run(const KvBipImage& img, int s, bool bSoft)
{
    m_boStop.store(false, std::memory_order_relaxed);
    const int W = img.iWidth;
    const int H = img.iHeight;
    if (H < 3 || W < 1)
        return -2;
    const Constants k = For(s, bSoft);
    const int step = img.iStep;

    // Three rows of channel sums, each padded with a copy of its first and
    // last value, and the correction table (one entry more at its end, read
    // by the wide look-ups).
    std::unique_ptr<uint16_t[]> buf(new (std::nothrow) uint16_t[3 * (static_cast<size_t>(W) + 2)]);
    std::unique_ptr<int16_t[]> table(new (std::nothrow) int16_t[2 * kSharpSpan + 2]);
    if (!buf || !table)
        return -3;
    SharpTable(k, table.get());
    table[2 * kSharpSpan + 1] = 0;
    const int16_t* T = table.get() + kSharpSpan;
#if KV_HAVE_AVX2_PATH
    const bool boWide = step == 4 && KvUseAvx2();
#else
    const bool boWide = false;
#endif
    // The wide rows: the table entry of every pixel, and the pixels that take
    // the double formula.
    std::vector<int> rowEntry;
    std::vector<int> exactAt;
    if (boWide) {
        try {
            rowEntry.resize(static_cast<size_t>(W));
            exactAt.resize(static_cast<size_t>(W));
        } catch (const std::bad_alloc&) {
            return -3;
        }
    }
    uint16_t* above = buf.get();
    uint16_t* cur = above + (W + 2);
    uint16_t* below = above + 2 * (W + 2);
    auto sums = [&](int y, uint16_t* out) {
        const uint8_t* p = img.SrcRow(y);
        int x = 0;
#if KV_HAVE_AVX2_PATH
        if (boWide)
            x = ChannelSumsAvx2(p, W, out + 1);
#endif
        for (p += static_cast<intptr_t>(x) * step; x < W; ++x, p += step)
            out[x + 1] = static_cast<uint16_t>(p[0] + p[1] + p[2]);
        out[0] = out[1];
        out[W + 1] = out[W];
    };
    // The 3x3 value of pixel x of the current row.
    auto value = [&](int x) {
        const int i = x + 1;
        const int corners = above[i - 1] + above[i + 1] + below[i - 1] + below[i + 1];
        const int edges = above[i] + cur[i - 1] + cur[i + 1] + below[i];
        return 12 * cur[i] - corners - 2 * edges;
    };
    sums(H - 1, below);
    std::memcpy(cur, below, (static_cast<size_t>(W) + 2) * sizeof(uint16_t));
    sums(H - 2, above);

    // Channel byte plus correction, limited: c + e for c 0 ... 255 and e
    // within the largest correction (below 64 for every strength).
    uint8_t clampTable[256 + 2 * 64];
    for (int i = 0; i < 256 + 2 * 64; ++i)
        clampTable[i] = static_cast<uint8_t>(std::clamp(i - 64, 0, 255));
    const uint8_t* C = clampTable + 64;

    for (int y = H - 1; y >= 0; --y) {
        const uint8_t* sp = img.SrcRow(y);
        uint8_t* o = img.DstRow(y);
        if (boWide) {
#if KV_HAVE_AVX2_PATH
            // The entries of the row, the bytes plus their entries, then the
            // pixels of the double formula (left as they were by an entry of
            // 0, so that their source bytes are still there in place).
            int* E = rowEntry.data();
            int nExact = 0;
            int x = SharpEntriesAvx2(above, cur, below, table.get(), W, E, exactAt.data(), &nExact);
            for (; x < W; ++x) {
                E[x] = T[value(x)];
                if (E[x] == kSharpExact) {
                    E[x] = 0;
                    exactAt[static_cast<size_t>(nExact++)] = x;
                }
            }
            const int j = AddDetailRowAvx2(sp, o, W, E);
            AddDetailRow(sp, o, step, j, W, E);
            for (int n = 0; n < nExact; ++n) {
                const int xe = exactAt[static_cast<size_t>(n)];
                double d = 0.0;
                SharpCorrection(value(xe), k, &d);
                for (int c = 0; c < 3; ++c)
                    o[4 * xe + c] = SharpByte(sp[4 * xe + c], d);
            }
#endif
        } else {
            for (int x = 0; x < W; ++x, sp += step, o += step) {
                const int v = value(x);
                const int e = T[v];
                if (e == kSharpExact) {
                    double d = 0.0;
                    SharpCorrection(v, k, &d);
                    for (int c = 0; c < 3; ++c)
                        o[c] = SharpByte(sp[c], d);
                    continue;
                }
                const uint8_t* Ce = C + e;
                const uint8_t b0 = Ce[sp[0]], b1 = Ce[sp[1]], b2 = Ce[sp[2]];
                o[0] = b0;
                o[1] = b1;
                o[2] = b2;
            }
        }
        if (y >= 2 && m_boStop.load(std::memory_order_relaxed))
            return -1;
        if (y > 0) {
            // The sums of row y - 2 are taken before row y - 1 is written.
            uint16_t* t = below;
            below = cur;
            cur = above;
            above = t;
            sums(y >= 2 ? y - 2 : 0, above);
        }
    }
    return 1;
}

// ---- Adaptive sharpening --------------------------------------------------------

int CSmartSharpen::Run(const KvBipImage& img, int s)
{
    const float k = static_cast<float>(s) / 255.0f;
    m_boStop.store(false, std::memory_order_relaxed);
    const int W = img.iWidth;
    const int H = img.iHeight;
    if (W < 9 || H < 9)
        return -2;
    CBlockDetail& detail = m_detail;
    const int r = detail.Build(img, H / 9, W / 9, k, m_boStop);
    if (r != 1)
        return r;
    const int step = img.iStep;
    std::vector<int> rowDetail;
    try {
        rowDetail.resize(static_cast<size_t>(W));
    } catch (const std::bad_alloc&) {
        return -3;
    }
    for (int y = 0; y < H; ++y) {
        detail.SetRow(y);
        detail.DetailRow(rowDetail.data());
        const uint8_t* p = img.SrcRow(y);
        uint8_t* o = img.DstRow(y);
        int j = 0;
#if KV_HAVE_AVX2_PATH
        if (step == 4 && KvUseAvx2())
            j = AddDetailRowAvx2(p, o, W, rowDetail.data());
#endif
        AddDetailRow(p, o, step, j, W, rowDetail.data());
        if (y < H - 1 && m_boStop.load(std::memory_order_relaxed))
            return -1;
    }
    return 1;
}

// ---- Saturation -----------------------------------------------------------------

bool CSaturation::MakeTables()
{
    try {
        if (m_vA.empty()) {
            std::vector<int32_t> a(256);
            std::vector<double> b(511);
            a[0] = 0;
            for (int d = 1; d < 256; ++d)
                a[d] = (d - 1) * 255;
            b[0] = 1.0;
            for (int s = 1; s <= 255; ++s)
                b[s] = 1.0 / s;
            for (int s = 256; s <= 509; ++s)
                b[s] = 1.0 / (510 - s);
            b[510] = 1.0;
            m_vA.swap(a);
            m_vB.swap(b);
        }
        if (m_vC.empty())
            m_vC.assign(256, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CSaturation::FillCurve(int b)
{
    double* C = m_vC.data();
    if (b == 255) {
        C[0] = 0.0;
        for (int i = 1; i < 256; ++i)
            C[i] = 1.0;
    } else if (b == 0) {
        for (int i = 0; i < 256; ++i)
            C[i] = 0.0;
    } else if (b > 128) {
        const int k = 511 - 2 * b;
        for (int i = 0; i < 256; ++i)
            C[i] = i < k ? static_cast<double>(i) / k : 1.0;
    } else {
        const double f = ((128 - b) * (-2) + 255) * (1.0 / 65536.0);
        for (int i = 0; i < 256; ++i)
            C[i] = i * f;
    }
}

int CSaturation::Run(const KvBipImage& img, int b)
{
    m_boStop.store(false, std::memory_order_relaxed);
    if (!MakeTables())
        return -3;
    FillCurve(b);
    const int32_t* A = m_vA.data();
    const double* B = m_vB.data();
    const double* C = m_vC.data();
    const int step = img.iStep;
    for (int y = 0; y < img.iHeight; ++y) {
        const uint8_t* p = img.SrcRow(y);
        uint8_t* o = img.DstRow(y);
        for (int x = 0; x < img.iWidth; ++x, p += step, o += step) {
            // Offsets of the largest, middle and smallest byte.
            int iMax = 0, iMid = 1, iMin = 2;
            if (p[iMax] < p[iMid])
                std::swap(iMax, iMid);
            if (p[iMid] < p[iMin])
                std::swap(iMid, iMin);
            if (p[iMax] < p[iMid])
                std::swap(iMax, iMid);
            const int vMax = p[iMax], vMid = p[iMid], vMin = p[iMin];
            const int sum = vMax + vMin;
            const int d = vMax - vMin;
            const int index = static_cast<int>(A[d] * B[sum]);
            const double m = C[index];
            if (m < 0.00001) {
                const uint8_t g = static_cast<uint8_t>(sum * 0.5 + 0.5);
                o[0] = g;
                o[1] = g;
                o[2] = g;
                continue;
            }
            const double M = sum < 255 ? (m + 1.0) * sum * 0.5 : (1.0 - m) * 0.5 * sum + m * 255.0;
            const double newMin = sum - M;
            const double newMid = (M - newMin) * (vMid - vMin) / (vMax - vMin) + newMin;
            o[iMax] = static_cast<uint8_t>(M + 0.5);
            o[iMin] = static_cast<uint8_t>(newMin + 0.5);
            o[iMid] = static_cast<uint8_t>(newMid + 0.5);
        }
        if (m_boStop.load(std::memory_order_relaxed))
            return -1;
    }
    return 1;
}

// ---- Light enhancement ----------------------------------------------------------

void CLightEnhancement::GridSteps(int W, int H, int* pqH, int* pqW)
{
    *pqH = H / std::min(H / 10, 100);
    *pqW = W / std::min(W / 10, 100);
}

const CLightEnhancement::Tables& CLightEnhancement::ToneTables()
{
    static const Tables s_tables;
    return s_tables;
}

CLightEnhancement::BlendIndex::BlendIndex()
{
    const Tables& tb = ToneTables();
    for (int u = 0; u < 256; ++u)
        for (int v = 0; v < 256; ++v) {
            const double t = v <= 128 ? static_cast<double>(tb.weight[v]) * tb.up[u]
                                      : 255.0 - static_cast<double>(tb.weight[v]) * tb.down[u];
            const int i = static_cast<int>(t);
            ti[u][v] = static_cast<uint8_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
        }
}

const CLightEnhancement::BlendIndex& CLightEnhancement::BlendIndices()
{
    static const BlendIndex s_index;
    return s_index;
}

int CLightEnhancement::Radius(int W, int H)
{
    const int e = (W + H) / 8;
    if (W / 2 - 1 < e)
        return W / 2 - 1;
    return std::min(e, H / 2 - 1);
}

CLightEnhancement::Tables::Tables()
{
    // a_i: the single-precision 1/255 added i times in extended precision.
    const long double step = static_cast<long double>(1.0f / 255.0f);
    long double a = 0.0L;
    for (int i = 0; i < 256; ++i) {
        if (i <= 128) {
            up[i] = static_cast<float>(i) * 0.0078125f * 32.0f + 96.0f;
            down[i] = 255.0f - up[i];
            weight[i] = static_cast<float>(2.0L * a);
        } else {
            up[i] = static_cast<float>(i);
            down[i] = 255.0f - static_cast<float>(i);
            weight[i] = static_cast<float>(2.0L * (1.0L - a));
        }
        half[i] = static_cast<float>(i) * 0.5f;
        a += step;
    }
}

namespace {

// The inverted local mean of a window sum: clamp(int(255 - float(sum) x
// fInv), 0, 255).
template <class S>
KV_ALWAYS_INLINE int32_t InvertedMean(S sum, float fInv)
{
    const int u = static_cast<int>(255.0f - static_cast<float>(sum) * fInv);
    return u < 0 ? 0 : (u > 255 ? 255 : u);
}

// The window sums of a row from its column sums C (r < W / 2): B[0] the
// first sum, B[j] the step from window j - 1 to window j (the entering
// column less the leaving one, edge columns repeated). Every partial sum of
// the steps is a window sum, so nothing overflows.
template <class S>
KV_ALWAYS_INLINE void BoxSteps(const S* C, S* B, int W, int r)
{
    for (int j = 1; j <= r; ++j)
        B[j] = C[j + r] - C[0];
    for (int j = r + 1; j < W - r; ++j)
        B[j] = C[j + r] - C[j - r - 1];
    for (int j = std::max(W - r, r + 1); j < W; ++j)
        B[j] = C[W - 1] - C[j - r - 1];
    S s = static_cast<S>(r + 1) * C[0];
    for (int k = 1; k <= r; ++k)
        s += C[k];
    B[0] = s;
}

// The column sums one row down: the plane row pAdd comes in, pSub goes.
template <class S>
KV_ALWAYS_INLINE void MoveWindowDown(S* col, const uint8_t* pAdd, const uint8_t* pSub, int W)
{
    for (int j = 0; j < W; ++j)
        col[j] = col[j] + pAdd[j] - pSub[j];
}

#if KV_HAVE_AVX2_PATH
// The same loop compiled for AVX2 (whole numbers: the same sums).
KV_TARGET_AVX2 void MoveWindowDownAvx2(int32_t* col, const uint8_t* pAdd, const uint8_t* pSub, int W)
{
    MoveWindowDown(col, pAdd, pSub, W);
}

// The inverted local means clamp(int(255 - float(sum) x fInv), 0, 255) of a
// row from its column sums C (r < W / 2), eight a step, with the same
// single-precision products and differences (no multiply-add). Each window
// sum, edge columns repeated, is a difference of the row's running sums
// P[k] = C[0] + ... + C[k - 1] (P holds W + 1), plus the repeated edge
// columns. The running sums are kept modulo 2^32: a window sum is below
// 2^31, so the difference is exact all the same.
KV_TARGET_AVX2 inline __m256i WindowMean8(__m256i sums, __m256 k)
{
    const __m256i u = _mm256_cvttps_epi32(_mm256_sub_ps(_mm256_set1_ps(255.0f), _mm256_mul_ps(_mm256_cvtepi32_ps(sums), k)));
    return _mm256_min_epi32(_mm256_max_epi32(u, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

KV_TARGET_AVX2 void WindowMeansAvx2(const int32_t* C, int W, int r, float fInv, uint32_t* P, int32_t* U)
{
    P[0] = 0;
    __m256i carry = _mm256_setzero_si256(); // P[k] in every lane
    int k = 0;
    for (; k + 8 <= W; k += 8) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(C + k));
        x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
        x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
        // The low half's total added to the high half.
        const __m256i t = _mm256_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
        x = _mm256_add_epi32(_mm256_add_epi32(x, _mm256_permute2x128_si256(t, t, 0x08)), carry);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(P + k + 1), x);
        carry = _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(7));
    }
    for (; k < W; ++k)
        P[k + 1] = P[k] + static_cast<uint32_t>(C[k]);

    const __m256 f = _mm256_set1_ps(fInv);
    auto mean = [&](int j, uint32_t sum) { U[j] = InvertedMean(static_cast<int32_t>(sum), fInv); };
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Left: (r - j) C[0] + P[j + r + 1], for j < r.
    const uint32_t c0 = static_cast<uint32_t>(C[0]);
    const __m256i vc0 = _mm256_set1_epi32(static_cast<int>(c0));
    int j = 0;
    for (; j + 8 <= r; j += 8) {
        const __m256i times = _mm256_sub_epi32(_mm256_set1_epi32(r - j), lane);
        const __m256i sums = _mm256_add_epi32(_mm256_mullo_epi32(times, vc0),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + j + r + 1)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(U + j), WindowMean8(sums, f));
    }
    for (; j < r; ++j)
        mean(j, static_cast<uint32_t>(r - j) * c0 + P[j + r + 1]);
    // Middle: P[j + r + 1] - P[j - r].
    for (; j + 8 <= W - r; j += 8) {
        const __m256i sums = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + j + r + 1)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + j - r)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(U + j), WindowMean8(sums, f));
    }
    for (; j < W - r; ++j)
        mean(j, P[j + r + 1] - P[j - r]);
    // Right: P[W] - P[j - r] + (j + r - W + 1) C[W - 1].
    const uint32_t cLast = static_cast<uint32_t>(C[W - 1]);
    const __m256i vcLast = _mm256_set1_epi32(static_cast<int>(cLast));
    const __m256i total = _mm256_set1_epi32(static_cast<int>(P[W]));
    for (; j + 8 <= W; j += 8) {
        const __m256i times = _mm256_add_epi32(_mm256_set1_epi32(j + r - W + 1), lane);
        const __m256i sums =
            _mm256_add_epi32(_mm256_sub_epi32(total, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + j - r))),
                             _mm256_mullo_epi32(times, vcLast));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(U + j), WindowMean8(sums, f));
    }
    for (; j < W; ++j)
        mean(j, P[W] - P[j - r] + static_cast<uint32_t>(j + r - W + 1) * cLast);
}

// One colour byte v of eight pixels (32-bit lanes): (ti + v + 2 D) / 2 rounded
// down, not yet limited, with ti from the multiply-add below.
KV_TARGET_AVX2 inline __m256i BlendChannelAvx2(__m256i v, __m256i U4, __m256i bHigh, __m256i d2, __m256 inv510)
{
    const __m256i b = _mm256_blendv_epi8(U4, bHigh, _mm256_cmpgt_epi32(v, _mm256_set1_epi32(128)));
    const __m256i n = _mm256_madd_epi16(_mm256_or_si256(v, _mm256_set1_epi32(255 << 16)), b);
    const __m256i ti = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), inv510)),
                                        _mm256_set1_epi32(255));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(ti, v), d2), 1);
}

// The blend of the first multiple of eight pixels of a row of four-byte
// pixels, eight a step. For each colour byte v the blend index ti[u][v] is
// computed: with U4 = 4 up(u) and D4 = 4 down(u) = 1020 - U4, both whole
// numbers, the product of a weight and up(u) or down(u) truncates to
// floor(n / 510) with n = v U4 for v <= 128 (at most 255) and
// n = 255 (510 - D4) + v D4 = 255 (U4 - 510) + v D4 for v > 128 (that is
// 255 - ceil((255 - v) D4 / 510)); the tests compare every u and v with the
// table. n is one 16-bit multiply-add of (v, 255) and (U4, 0) or
// (D4, U4 - 510). Then FastBlend: (ti + v + 2 D) / 2 rounded down, which the
// packing to bytes limits to 0 ... 255. Byte 3 of the destination is kept.
// Returns the pixels done.
KV_TARGET_AVX2 int BlendRowAvx2(const uint8_t* p, uint8_t* o, int W, const int32_t* U, const int* Dr)
{
    // floor(n / 510) for 0 <= n <= 130560 as the truncated product with
    // 1/510 raised by 2^-20: a multiple of 510 gives at least its quotient k,
    // any other n at most k + 509/510 + 2^-11, which rounds below k + 1.
    const __m256 inv510 = _mm256_set1_ps(static_cast<float>((1.0 / 510.0) * (1.0 + 1.0 / 1048576.0)));
    const __m256i c128 = _mm256_set1_epi32(128);
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Byte c of each pixel into the low byte of its 32-bit lane.
    const __m256i byte0 = _mm256_setr_epi32(
        static_cast<int>(0x80808000u), static_cast<int>(0x80808004u), static_cast<int>(0x80808008u),
        static_cast<int>(0x8080800Cu), static_cast<int>(0x80808000u), static_cast<int>(0x80808004u),
        static_cast<int>(0x80808008u), static_cast<int>(0x8080800Cu));
    const __m256i byte1 = _mm256_add_epi32(byte0, _mm256_set1_epi32(1));
    const __m256i byte2 = _mm256_add_epi32(byte0, _mm256_set1_epi32(2));
    // Each half after the packing holds byte 0 of its four pixels, then
    // bytes 1, bytes 2 and four zeros; back to pixel order, byte 3 0.
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, //
                                           0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    int j = 0;
    for (; j + 8 <= W; j += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * j));
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(U + j));
        // up(u) = u / 4 + 96 for u <= 128, u above.
        const __m256i U4 = _mm256_blendv_epi8(_mm256_add_epi32(u, _mm256_set1_epi32(384)), _mm256_slli_epi32(u, 2),
                                              _mm256_cmpgt_epi32(u, c128));
        const __m256i D4 = _mm256_sub_epi32(_mm256_set1_epi32(1020), U4);
        const __m256i bHigh =
            _mm256_or_si256(D4, _mm256_slli_epi32(_mm256_sub_epi32(U4, _mm256_set1_epi32(510)), 16));
        const __m256i d = _mm256_min_epi32(
            _mm256_max_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Dr + j)), _mm256_set1_epi32(-32)),
            _mm256_set1_epi32(32));
        const __m256i d2 = _mm256_add_epi32(d, d);
        const __m256i r0 = BlendChannelAvx2(_mm256_shuffle_epi8(px, byte0), U4, bHigh, d2, inv510);
        const __m256i r1 = BlendChannelAvx2(_mm256_shuffle_epi8(px, byte1), U4, bHigh, d2, inv510);
        const __m256i r2 = BlendChannelAvx2(_mm256_shuffle_epi8(px, byte2), U4, bHigh, d2, inv510);
        // -32 ... 287 each: exact in 16 bits, limited by the byte packing.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(r0, r1),
                                                  _mm256_packs_epi32(r2, _mm256_setzero_si256()));
        const __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + 4 * j)), keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 4 * j),
                            _mm256_or_si256(_mm256_shuffle_epi8(bytes, order), a));
    }
    return j;
}
#endif

// The blend of sixteen pixels of four bytes a step where their inverted
// means take at most two values, the first pixel's and the last's (the
// window is wide, so neighbours share them): the blend indices of all their colour bytes from the one or two
// rows ti[u] by the byte permutes, then (ti + v + 2 D) / 2 limited to
// 0 ... 255, which is floor((ti + v) / 2) + D, in bytes with saturation.
// Byte 3 is kept (the store leaves it). Steps of more values go to the AVX2
// blend. Returns the pixels done.
KV_TARGET_AVX512VBMI int BlendRowVbmi(const CLightEnhancement::BlendIndex& bi, const uint8_t* p, uint8_t* o, int W,
                                      const int32_t* U, const int* Dr)
{
    const __mmask64 colour = 0x7777777777777777ull;
    // Byte k of the spread detail is the detail of pixel k / 4.
    alignas(64) uint8_t spreadIndex[64];
    for (int k = 0; k < 64; ++k)
        spreadIndex[k] = static_cast<uint8_t>(k / 4);
    const __m512i spread = _mm512_load_si512(static_cast<const void*>(spreadIndex));
    const __m512i one8 = _mm512_set1_epi8(1);
    int j = 0;
    for (; j + 16 <= W; j += 16) {
        // The first and the last pixel's values; the others must be one of
        // them. Both tables are always looked up (no branch to mispredict
        // where the value changes).
        const __m512i u = _mm512_loadu_si512(static_cast<const void*>(U + j));
        const int u0 = U[j];
        const int u1 = U[j + 15];
        const __mmask16 first = _mm512_cmpeq_epi32_mask(u, _mm512_set1_epi32(u0));
        if ((first | _mm512_cmpeq_epi32_mask(u, _mm512_set1_epi32(u1))) != 0xFFFF) {
            BlendRowAvx2(p + 4 * j, o + 4 * j, 16, U + j, Dr + j);
            continue;
        }
        const __m512i px = _mm512_loadu_si512(static_cast<const void*>(p + 4 * j));
        __m512i t0[4], t1[4];
        KvLoadByteTable(bi.ti[u0], t0);
        KvLoadByteTable(bi.ti[u1], t1);
        const __mmask64 second =
            _mm512_movepi8_mask(_mm512_maskz_mov_epi32(static_cast<__mmask16>(~first), _mm512_set1_epi32(-1)));
        const __m512i ti = _mm512_mask_blend_epi8(second, KvLookUp64(t0, px), KvLookUp64(t1, px));
        const __m512i h = _mm512_sub_epi8(_mm512_avg_epu8(ti, px), _mm512_and_si512(_mm512_xor_si512(ti, px), one8));
        // (The zero-masked forms of all lanes: the same operations.)
        const __m512i d = _mm512_maskz_min_epi32(
            0xFFFF,
            _mm512_maskz_max_epi32(0xFFFF, _mm512_loadu_si512(static_cast<const void*>(Dr + j)),
                                   _mm512_set1_epi32(-32)),
            _mm512_set1_epi32(32));
        const __m512i dd = _mm512_maskz_permutexvar_epi8(
            ~__mmask64(0), spread, _mm512_castsi128_si512(_mm512_maskz_cvtepi32_epi8(0xFFFF, d)));
        const __m512i up = _mm512_max_epi8(dd, _mm512_setzero_si512());
        const __m512i down = _mm512_sub_epi8(up, dd);
        _mm512_mask_storeu_epi8(o + 4 * j, colour, _mm512_subs_epu8(_mm512_adds_epu8(h, up), down));
    }
    return j;
}
} // namespace

void CLightEnhancement::BlendRow(const BlendIndex& bi, const uint8_t* p, uint8_t* o, int step, int W,
                                 const int32_t* U, const int* D)
{
    // FastBlend after its table look-up: the halved sum s2 = ti + v + 2 D,
    // limited to 0 ... 255, for every s2 from -64 to 574.
    struct HalfTable
    {
        uint8_t v[64 + 575];
        HalfTable()
        {
            for (int i = 0; i < 64 + 575; ++i) {
                const int s2 = i - 64;
                v[i] = static_cast<uint8_t>(s2 < 0 ? 0 : (s2 >= 511 ? 255 : s2 >> 1));
            }
        }
    };
    static const HalfTable s_half;
    const uint8_t* half = s_half.v + 64;
    int j = 0;
#if KV_HAVE_AVX2_PATH
    if (step == 4 && KvUseAvx512Vbmi()) {
        j = BlendRowVbmi(bi, p, o, W, U, D);
        j += BlendRowAvx2(p + 4 * j, o + 4 * j, W - j, U + j, D + j);
        p += 4 * j;
        o += 4 * j;
    } else if (step == 4 && KvUseAvx2()) {
        j = BlendRowAvx2(p, o, W, U, D);
        p += 4 * j;
        o += 4 * j;
    }
#endif
    for (; j < W; ++j, p += step, o += step) {
        const int D2 = 2 * std::clamp(D[j], -32, 32);
        const uint8_t* ti = bi.ti[U[j]];
        const int v0 = p[0], v1 = p[1], v2 = p[2];
        o[0] = half[ti[v0] + v0 + D2];
        o[1] = half[ti[v1] + v1 + D2];
        o[2] = half[ti[v2] + v2 + D2];
    }
}

int CLightEnhancement::Run(const KvBipImage& img)
{
    const int W = img.iWidth;
    const int H = img.iHeight;
    if (W < 10 || H < 10)
        return -2;
    const int r = Radius(W, H);
    const int n = 2 * r + 1;
    m_boStop.store(false, std::memory_order_relaxed);

    CBlockDetail& detail = m_detail;
    int qH = 1, qW = 1;
    GridSteps(W, H, &qH, &qW);
    const int iBuild = detail.Build(img, qH, qW, 0.25f, m_boStop);
    if (iBuild != 1)
        return iBuild;

    const BlendIndex& bi = BlendIndices();

    if (r < 0 || n >= W || n >= H)
        return -3;

    // The window sums: per column the sum over the window's rows (edge rows
    // repeated), then per row a running sum of those across the window's
    // columns (edge columns repeated). In integers the order of the sums
    // does not change them. They are kept in 32 bits where they fit
    // (windows up to 2901 pixels square: 255 n^2), else in 64.
    auto pass = [&](auto zero) -> int {
        using S = decltype(zero);
        std::vector<S> col;
        std::vector<S> box;
        std::vector<int32_t> rowU;
        std::vector<int> rowDetail;
        std::vector<uint32_t> running;
        try {
            col.assign(static_cast<size_t>(W), 0);
            box.resize(static_cast<size_t>(W));
            rowU.resize(static_cast<size_t>(W));
            rowDetail.resize(static_cast<size_t>(W));
            running.resize(static_cast<size_t>(W) + 1);
        } catch (const std::bad_alloc&) {
            return -3;
        }
        const uint8_t* plane = detail.Plane();
        auto planeRow = [&](int y) { return plane + static_cast<size_t>(std::clamp(y, 0, H - 1)) * W; };
        for (int dy = -r; dy <= r; ++dy) {
            const uint8_t* l = planeRow(dy);
            for (int j = 0; j < W; ++j)
                col[j] += l[j];
        }
        // One row of window sums from the column sums (r < W / 2): the first
        // sum and the steps from each window to the next; their running sum
        // is taken with the means below.
        auto boxSteps = [&]() { BoxSteps(col.data(), box.data(), W, r); };
        auto moveDown = [&](const uint8_t* pAdd, const uint8_t* pSub) {
#if KV_HAVE_AVX2_PATH
            if constexpr (std::is_same<S, int32_t>::value) {
                if (KvUseAvx2()) {
                    MoveWindowDownAvx2(col.data(), pAdd, pSub, W);
                    return;
                }
            }
#endif
            MoveWindowDown(col.data(), pAdd, pSub, W);
        };

        const float fInv = 1.0f / static_cast<float>(n * n);
        // The running sum of the row's window steps.
        auto scalarMeans = [&](int32_t* U) {
            boxSteps();
            const S* B = box.data();
            S s = 0;
            for (int j = 0; j < W; ++j) {
                s += B[j];
                U[j] = InvertedMean(s, fInv);
            }
        };
        const int step = img.iStep;
        for (int y = 0; y < H; ++y) {
            detail.SetRow(y);
            detail.DetailRow(rowDetail.data());
            // The window sums and the inverted local mean of the row.
            int32_t* U = rowU.data();
#if KV_HAVE_AVX2_PATH
            if constexpr (std::is_same<S, int32_t>::value) {
                if (KvUseAvx2())
                    WindowMeansAvx2(col.data(), W, r, fInv, running.data(), U);
                else
                    scalarMeans(U);
            } else {
                scalarMeans(U);
            }
#else
            scalarMeans(U);
#endif
            BlendRow(bi, img.SrcRow(y), img.DstRow(y), step, W, U, rowDetail.data());
            // The window moves down a row: row y + r + 1 comes in (the last row
            // near the bottom), row y - r goes (the first row near the top).
            moveDown(planeRow(y + r + 1), planeRow(y - r));
        }
        return 1;
    };
    if (static_cast<int64_t>(n) * n * 255 <= INT32_MAX)
        return pass(int32_t(0));
    return pass(int64_t(0));
}
