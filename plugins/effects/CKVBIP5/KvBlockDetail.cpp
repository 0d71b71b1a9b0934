#include "KvBlockDetail.h"

#include "KvByteTable.h"
#include "KvCpu.h"

#include <algorithm>
#if KV_HAVE_AVX2_PATH
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <new>

namespace {

struct ThirdTable
{
    float v[256];
    // The same thirds as whole multiples of 2^-25: every single-precision
    // third of 0 ... 255 is one (the smallest, 1/3, has steps of 2^-25), so
    // the sum of three and its truncation are exact in integers.
    int64_t fixed[256];
    // Each third's rounding: 3 fixed - i 2^25, 0 or a power of two up to
    // 2^8 either way, as 16 high + low with the low part 0 ... 15.
    int8_t errHigh[256];
    uint8_t errLow[256];
    ThirdTable()
    {
        for (int i = 0; i < 256; ++i) {
            v[i] = static_cast<float>(i) / 3.0f;
            fixed[i] = static_cast<int64_t>(std::ldexp(static_cast<double>(v[i]), 25));
            const int64_t e = 3 * fixed[i] - (static_cast<int64_t>(i) << 25);
            errHigh[i] = static_cast<int8_t>(e >> 4);
            errLow[i] = static_cast<uint8_t>(e & 15);
        }
    }
};

const ThirdTable& Third()
{
    static const ThirdTable s_table;
    return s_table;
}

#if KV_HAVE_AVX2_PATH
// The luminance of four-byte pixels, sixteen a step. With S the sum of the
// three bytes and E the sum of their thirds' roundings (above), the exact
// sum of the three thirds is (S 2^25 + E) / (3 2^25), |E| <= 3 x 2^8: its
// truncation is S / 3, less one where S is a multiple of 3 and E below 0.
// Returns the pixels done.
KV_TARGET_AVX512VBMI int LuminanceRowVbmi(const uint8_t* sp, int W, uint8_t* l)
{
    const ThirdTable& t = Third();
    __m512i high[4], low[4];
    KvLoadByteTable(reinterpret_cast<const uint8_t*>(t.errHigh), high);
    KvLoadByteTable(t.errLow, low);
    const __m512i weights = _mm512_set1_epi32(0x00010101);
    const __m512i ones = _mm512_set1_epi16(1);
    // S 0x5556 >> 16 is S / 3 for S < 2^15: the 16-bit high product of each
    // lane's low half (its high half is 0, and so is its product).
    const __m512i third = _mm512_set1_epi32(0x5556);
    const __m512i one = _mm512_set1_epi32(1);
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        const __m512i px = _mm512_loadu_si512(static_cast<const void*>(sp + 4 * x));
        const __m512i S = _mm512_madd_epi16(_mm512_maddubs_epi16(px, weights), ones);
        const __m512i eHigh = _mm512_maddubs_epi16(weights, KvLookUp64(high, px));
        const __m512i eLow = _mm512_maddubs_epi16(weights, KvLookUp64(low, px));
        const __m512i E = _mm512_madd_epi16(_mm512_add_epi16(_mm512_slli_epi16(eHigh, 4), eLow), ones);
        const __m512i q = _mm512_mulhi_epu16(S, third);
        const __m512i q3 = _mm512_add_epi32(q, _mm512_add_epi32(q, q));
        const __mmask16 down = _mm512_cmpeq_epi32_mask(q3, S) & _mm512_cmplt_epi32_mask(E, _mm512_setzero_si512());
        const __m512i lum = _mm512_mask_sub_epi32(q, down, q, one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(l + x), _mm512_maskz_cvtepi32_epi8(0xFFFF, lum));
    }
    return x;
}
#endif

} // namespace

void KvBipImage::CopyAll() const
{
    if (InPlace())
        return;
    const int iBytes = std::min(iSrcBpl, iDstBpl);
    for (int y = 0; y < iHeight; ++y)
        std::memcpy(DstRow(y), SrcRow(y), static_cast<size_t>(iBytes));
}

int CBlockDetail::Luminance(const uint8_t* p)
{
    const float* t = Third().v;
    // The three thirds are added exactly (double holds their sum without
    // rounding), then truncated.
    return static_cast<int>(static_cast<double>(t[p[2]]) + static_cast<double>(t[p[1]]) +
                            static_cast<double>(t[p[0]]));
}

int CBlockDetail::Build(const KvBipImage& img, int qH, int qW, float fC, const std::atomic<bool>& boStop)
{
    const int W = img.iWidth;
    const int H = img.iHeight;
    if (qH < 1 || qW < 1 || W < 1 || H < 1)
        return 0;
    m_iWidth = W;
    m_iHeight = H;
    m_pRowGainOf = nullptr;
    m_qH = qH;
    m_qW = qW;
    m_nBy = H / qH;
    m_nBx = W / qW;
    if (m_nBy < 1 || m_nBx < 1)
        return 0;
    const int bh = H / m_nBy;
    const int bw = W / m_nBx;
    if (bh == 1 || bw == 1)
        return 0;

    try {
        // Every byte of the plane is written below.
        m_vPlane.resize(static_cast<size_t>(W) * H);
        m_vGain.assign(static_cast<size_t>(m_nBy) * m_nBx, 0.0f);
        m_vColBlock.resize(static_cast<size_t>(W));
    } catch (const std::bad_alloc&) {
        return -3;
    }
    for (int j = 0; j < W; ++j)
        m_vColBlock[j] = std::min((j + 1) / qW, m_nBx - 1);

    // The luminance plane, row by row: the rows of each block row right
    // before its blocks are counted (while they are in the cache), the rows
    // below the last block row at the end.
    const int step = img.iStep;
    const int64_t* T = Third().fixed;
    auto luminanceRows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* sp = img.SrcRow(y);
            uint8_t* l = m_vPlane.data() + static_cast<size_t>(y) * W;
            int x = 0;
#if KV_HAVE_AVX2_PATH
            if (step == 4 && KvUseAvx512Vbmi()) {
                x = LuminanceRowVbmi(sp, W, l);
                sp += 4 * static_cast<intptr_t>(x);
            }
#endif
#pragma GCC unroll 4
            for (; x < W; ++x, sp += step)
                l[x] = static_cast<uint8_t>((T[sp[2]] + T[sp[1]] + T[sp[0]]) >> 25);
        }
    };

    // The block gains from the histograms of the plane.
    const float fN = static_cast<float>(bh * bw);
    // The shares count / N of every count a block can have, when there are
    // not too many of them (small blocks, where the division per used bin
    // would weigh).
    const int N = bh * bw;
    const bool boShares = N <= 4096;
    if (boShares && (m_vShare.size() != static_cast<size_t>(N) + 1)) {
        try {
            m_vShare.resize(static_cast<size_t>(N) + 1);
        } catch (const std::bad_alloc&) {
            return -3;
        }
        for (int c = 0; c <= N; ++c)
            m_vShare[static_cast<size_t>(c)] = static_cast<float>(c) / fN;
        // The same shares as whole multiples of 2^-36. A share is at least
        // 1/N >= 2^-12, so its 24 significant bits end at 2^-35 or above:
        // every one is such a multiple (checked below all the same).
        try {
            m_vShareFix.resize(static_cast<size_t>(N) + 1);
        } catch (const std::bad_alloc&) {
            m_vShare.clear();
            return -3;
        }
        m_boShareFix = true;
        for (int c = 0; c <= N; ++c) {
            const double f = std::ldexp(static_cast<double>(m_vShare[static_cast<size_t>(c)]), 36);
            m_vShareFix[static_cast<size_t>(c)] = static_cast<int64_t>(f);
            m_boShareFix = m_boShareFix && static_cast<double>(m_vShareFix[static_cast<size_t>(c)]) == f;
        }
    }
    const float* share = m_vShare.data();
    const int64_t* shareFix = m_vShareFix.data();
    const bool boFix = boShares && m_boShareFix;
    uint32_t hist[256];
    // Four part histograms, so that runs of one value do not wait on each
    // other's increments.
    uint32_t part[4][256];
    std::memset(part, 0, sizeof(part));
    // The least and the greatest value of each column over the rows of a
    // block row (loops the compiler widens).
    std::vector<uint8_t> colMin, colMax;
    try {
        colMin.resize(static_cast<size_t>(W));
        colMax.resize(static_cast<size_t>(W));
    } catch (const std::bad_alloc&) {
        return -3;
    }
    for (int by = 0; by < m_nBy; ++by) {
        luminanceRows(by * bh, by * bh + bh);
        {
            const uint8_t* l = m_vPlane.data() + static_cast<size_t>(by) * bh * W;
            uint8_t* mn = colMin.data();
            uint8_t* mx = colMax.data();
            std::memcpy(mn, l, static_cast<size_t>(W));
            std::memcpy(mx, l, static_cast<size_t>(W));
            for (int y = 1; y < bh; ++y) {
                l += W;
                for (int x = 0; x < W; ++x) {
                    mn[x] = std::min(mn[x], l[x]);
                    mx[x] = std::max(mx[x], l[x]);
                }
            }
        }
        for (int bx = 0; bx < m_nBx; ++bx) {
            if (boStop.load(std::memory_order_relaxed))
                return -1;
            // The bins from the block's least to its greatest value are all
            // that can be other than 0 (small blocks use a few of the 256);
            // only they are read, and cleared after.
            int lo = 255, hi = 0;
            for (int x = bx * bw; x < bx * bw + bw; ++x) {
                lo = std::min(lo, static_cast<int>(colMin[static_cast<size_t>(x)]));
                hi = std::max(hi, static_cast<int>(colMax[static_cast<size_t>(x)]));
            }
            for (int y = by * bh; y < by * bh + bh; ++y) {
                const uint8_t* l = m_vPlane.data() + static_cast<size_t>(y) * W + static_cast<size_t>(bx) * bw;
                int x = 0;
                for (; x + 4 <= bw; x += 4) {
                    ++part[0][l[x]];
                    ++part[1][l[x + 1]];
                    ++part[2][l[x + 2]];
                    ++part[3][l[x + 3]];
                }
                for (; x < bw; ++x)
                    ++part[0][l[x]];
            }
            // Mean and variance over the values that occur, in rising order:
            // an empty bin adds exactly +0 to either sum, so leaving it out
            // changes nothing.
            int used[256];
            float p[256];
            int nUsed = 0;
            double mu = 0.0;
            if (boFix) {
                // The mean in integers. Each term i p of the double sum is
                // exact (8 by 24 bits) and a multiple of 2^-36, and so is
                // every partial sum, below 256 (the shares add up to about
                // 1): 44 bits, which a double holds. So the double sum never
                // rounds, whatever its order, and is this integer sum times
                // 2^-36 (below 2^53, converted exactly).
                int64_t sum = 0;
                for (int i = lo; i <= hi; ++i) {
                    const uint32_t h = part[0][i] + part[1][i] + part[2][i] + part[3][i];
                    used[nUsed] = i;
                    p[nUsed] = share[h];
                    nUsed += h != 0;
                    sum += i * shareFix[h];
                }
                mu = static_cast<double>(sum) * 0x1p-36;
            } else {
                for (int i = lo; i <= hi; ++i) {
                    hist[i] = part[0][i] + part[1][i] + part[2][i] + part[3][i];
                    used[nUsed] = i;
                    nUsed += hist[i] != 0;
                }
                for (int k = 0; k < nUsed; ++k) {
                    const int i = used[k];
                    p[k] = boShares ? share[hist[i]] : static_cast<float>(hist[i]) / fN;
                    mu += i * static_cast<double>(p[k]);
                }
            }
            for (int k = 0; k < 4; ++k)
                std::memset(&part[k][lo], 0, static_cast<size_t>(hi - lo + 1) * sizeof(uint32_t));
            double var = 0.0;
            for (int k = 0; k < nUsed; ++k) {
                const double d = used[k] - mu;
                var += d * d * static_cast<double>(p[k]);
            }
            const float sigma = static_cast<float>(std::sqrt(var));
            m_vGain[static_cast<size_t>(by) * m_nBx + bx] =
                static_cast<float>(static_cast<double>(fC) * (static_cast<double>(sigma) + 1.0) / (mu + 1.0));
        }
    }
    luminanceRows(m_nBy * bh, H);
    return 1;
}

void CBlockDetail::SetRow(int y)
{
    const uint8_t* plane = m_vPlane.data();
    const size_t W = static_cast<size_t>(m_iWidth);
    m_pCur = plane + static_cast<size_t>(y) * W;
    m_pUp = plane + static_cast<size_t>(y > 0 ? y - 1 : 0) * W;
    m_pDown = plane + static_cast<size_t>(y + 1 < m_iHeight ? y + 1 : m_iHeight - 1) * W;
    const int by = std::min(y / m_qH, m_nBy - 1);
    m_pGainRow = m_vGain.data() + static_cast<size_t>(by) * m_nBx;
}

namespace {

// The detail of columns j0 ... j1 - 1 (each with both neighbours inside the
// row): the formula of Detail, branch-free.
KV_ALWAYS_INLINE void DetailSpan(const uint8_t* up, const uint8_t* cur, const uint8_t* down, const float* gain,
                                 int j0, int j1, int* out)
{
    for (int j = j0; j < j1; ++j) {
        const int l = cur[j];
        const int gx = 2 * l - cur[j + 1] - cur[j - 1];
        const int gy = 2 * l - up[j] - down[j];
        const int q = gx * gx + gy * gy;
        // q = 0 means gx = gy = 0, a detail of 0 whatever the divisor.
        const double dm = q == 0 ? 1.0 : static_cast<double>(static_cast<float>(std::sqrt(static_cast<double>(q))));
        const double E = std::fabs(gy / dm) * gy + std::fabs(gx / dm) * gx;
        out[j] = static_cast<int>(E * static_cast<double>(gain[j]));
    }
}

void DetailSpanBaseline(const uint8_t* up, const uint8_t* cur, const uint8_t* down, const float* gain, int j0,
                        int j1, int* out)
{
    DetailSpan(up, cur, down, gain, j0, j1, out);
}

#if KV_HAVE_AVX2_PATH
// Four doubles a step: square root, division, multiplication, addition and
// the conversions round lane by lane as the scalar ones do (and nothing is
// fused into a multiply-add).
KV_TARGET_AVX2 inline __m128i Load4(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(v));
}

KV_TARGET_AVX2 void DetailSpanAvx2(const uint8_t* up, const uint8_t* cur, const uint8_t* down, const float* gain,
                                   int j0, int j1, int* out)
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    int j = j0;
    for (; j + 4 <= j1; j += 4) {
        const __m128i l = Load4(cur + j);
        const __m128i l2 = _mm_add_epi32(l, l);
        const __m128i gx = _mm_sub_epi32(_mm_sub_epi32(l2, Load4(cur + j + 1)), Load4(cur + j - 1));
        const __m128i gy = _mm_sub_epi32(_mm_sub_epi32(l2, Load4(up + j)), Load4(down + j));
        const __m128i q = _mm_add_epi32(_mm_mullo_epi32(gx, gx), _mm_mullo_epi32(gy, gy));
        const __m256d root = _mm256_sqrt_pd(_mm256_cvtepi32_pd(q));
        const __m256d dm0 = _mm256_cvtps_pd(_mm256_cvtpd_ps(root));
        const __m256d zero = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(q, _mm_setzero_si128())));
        const __m256d dm = _mm256_blendv_pd(dm0, one, zero);
        const __m256d dgx = _mm256_cvtepi32_pd(gx);
        const __m256d dgy = _mm256_cvtepi32_pd(gy);
        const __m256d ey = _mm256_mul_pd(_mm256_and_pd(_mm256_div_pd(dgy, dm), absMask), dgy);
        const __m256d ex = _mm256_mul_pd(_mm256_and_pd(_mm256_div_pd(dgx, dm), absMask), dgx);
        const __m256d e = _mm256_add_pd(ey, ex);
        const __m256d g = _mm256_cvtps_pd(_mm_loadu_ps(gain + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_cvttpd_epi32(_mm256_mul_pd(e, g)));
    }
    DetailSpan(up, cur, down, gain, j, j1, out);
}

KV_TARGET_AVX2 inline __m256i Load8(const uint8_t* p)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The details of eight columns in single precision, from their
// q = gx^2 + gy^2, N = gx |gx| + gy |gy| and gains, where that gives the
// same whole numbers as the double formula: false where it may not. Both use the same divisor
// dm = float(sqrt(q)) (the single-precision square root of q rounds as the
// double one rounded to single does for every q up to 2 x 510^2; the tests
// check all of them). The double formula |gy / dm| gy + |gx / dm| gx is, but
// for its roundings of 2^-53, the exact N / dm with the whole number
// N = gy |gy| + gx |gx| (|N| < 2^24, exact in single precision too), whose
// size is at most q / dm <= dm (1 + 2^-23). Here x = (N / dm) x gain takes
// two roundings of 2^-24, so it lies within 2^-20 (dm |gain| + |x|) of the
// double value with room to spare. Where x is within that of a whole number
// other than 0, the columns take the double formula; else both truncate to
// the same number.
KV_TARGET_AVX2 inline bool DetailFloat8(__m256i q, __m256i N, __m256 g, __m256i* pOut)
{
    // Smooth parts first: the detail is 0 where |N gain| / sqrt(q) < 1
    // with room to spare, i.e. (N gain)^2 <= q (1 - 2^-12) in single
    // precision (its three roundings move the sides by less than 2^-21,
    // so |N gain| / sqrt(q) < 1 - 2^-13; the double formula differs
    // from that by a relative 2^-23 and under 2^-20 more for the gains
    // of a block, below 2^20). q = 0 passes (N = 0). Where all eight
    // pass, the root and the division are not needed.
    const __m256 fq = _mm256_cvtepi32_ps(q);
    const __m256 fN = _mm256_cvtepi32_ps(N);
    const __m256 ng = _mm256_mul_ps(fN, g);
    const __m256 nearOne = _mm256_set1_ps(1.0f - 1.0f / 4096.0f);
    if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_mul_ps(ng, ng), _mm256_mul_ps(fq, nearOne), _CMP_LE_OQ)) == 0xFF) {
        *pOut = _mm256_setzero_si256();
        return true;
    }
    // q = 0 means gx = gy = 0: N = 0 and a detail of 0 whatever the
    // divisor; for q >= 1 the root is at least 1.
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 dm = _mm256_max_ps(_mm256_sqrt_ps(fq), _mm256_set1_ps(1.0f));
    const __m256 x = _mm256_mul_ps(_mm256_div_ps(fN, dm), g);
    const __m256 ax = _mm256_and_ps(x, absMask);
    const __m256 bound = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(dm, _mm256_and_ps(g, absMask)), ax),
                                       _mm256_set1_ps(1.0f / 1048576.0f));
    const __m256 nearest = _mm256_round_ps(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 dist = _mm256_and_ps(_mm256_sub_ps(x, nearest), absMask);
    const __m256 sure =
        _mm256_or_ps(_mm256_cmp_ps(dist, bound, _CMP_GT_OQ), _mm256_cmp_ps(ax, _mm256_set1_ps(0.5f), _CMP_LT_OQ));
    if (_mm256_movemask_ps(sure) != 0xFF)
        return false;
    *pOut = _mm256_cvttps_epi32(x);
    return true;
}

KV_TARGET_AVX2 inline __m256i Load16(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

KV_TARGET_AVX2 void DetailSpanFastAvx2(const uint8_t* up, const uint8_t* cur, const uint8_t* down, const float* gain,
                                       int j0, int j1, int* out)
{
    int j = j0;
    // Sixteen columns a step: gx and gy in 16-bit lanes (|g| <= 510), and
    // q and N from them paired column by column. The pairs of a 128-bit half
    // hold columns 0-3 and 8-11 (low) or 4-7 and 12-15 (high).
    for (; j + 16 <= j1; j += 16) {
        const __m256i l = Load16(cur + j);
        const __m256i l2 = _mm256_add_epi16(l, l);
        const __m256i gx = _mm256_sub_epi16(_mm256_sub_epi16(l2, Load16(cur + j + 1)), Load16(cur + j - 1));
        const __m256i gy = _mm256_sub_epi16(_mm256_sub_epi16(l2, Load16(up + j)), Load16(down + j));
        const __m256i ax = _mm256_abs_epi16(gx);
        const __m256i ay = _mm256_abs_epi16(gy);
        const __m256i lo = _mm256_unpacklo_epi16(gx, gy);
        const __m256i hi = _mm256_unpackhi_epi16(gx, gy);
        const __m256i qLo = _mm256_madd_epi16(lo, lo);
        const __m256i qHi = _mm256_madd_epi16(hi, hi);
        const __m256i nLo = _mm256_madd_epi16(lo, _mm256_unpacklo_epi16(ax, ay));
        const __m256i nHi = _mm256_madd_epi16(hi, _mm256_unpackhi_epi16(ax, ay));
        const __m256 g0 = _mm256_loadu_ps(gain + j);
        const __m256 g1 = _mm256_loadu_ps(gain + j + 8);
        const __m256 gLo = _mm256_permute2f128_ps(g0, g1, 0x20);
        const __m256 gHi = _mm256_permute2f128_ps(g0, g1, 0x31);
        __m256i rLo, rHi;
        if (DetailFloat8(qLo, nLo, gLo, &rLo) && DetailFloat8(qHi, nHi, gHi, &rHi)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permute2x128_si256(rLo, rHi, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 8), _mm256_permute2x128_si256(rLo, rHi, 0x31));
        } else {
            DetailSpanAvx2(up, cur, down, gain, j, j + 16, out);
        }
    }
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    for (; j + 8 <= j1; j += 8) {
        const __m256i l = Load8(cur + j);
        const __m256i l2 = _mm256_add_epi32(l, l);
        const __m256i gx = _mm256_sub_epi32(_mm256_sub_epi32(l2, Load8(cur + j + 1)), Load8(cur + j - 1));
        const __m256i gy = _mm256_sub_epi32(_mm256_sub_epi32(l2, Load8(up + j)), Load8(down + j));
        // gx^2 + gy^2 from the two as 16-bit halves of one lane, and
        // gx |gx| + gy |gy| the same way.
        const __m256i gxy = _mm256_or_si256(_mm256_and_si256(gx, low16), _mm256_slli_epi32(gy, 16));
        const __m256i q = _mm256_madd_epi16(gxy, gxy);
        const __m256i axy = _mm256_or_si256(_mm256_and_si256(_mm256_abs_epi32(gx), low16),
                                            _mm256_slli_epi32(_mm256_abs_epi32(gy), 16));
        const __m256i N = _mm256_madd_epi16(gxy, axy);
        __m256i r;
        if (DetailFloat8(q, N, _mm256_loadu_ps(gain + j), &r))
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), r);
        else
            DetailSpanAvx2(up, cur, down, gain, j, j + 8, out);
    }
    DetailSpanAvx2(up, cur, down, gain, j, j1, out);
}
#endif

} // namespace

void CBlockDetail::DetailRow(int* pOut)
{
    const int W = m_iWidth;
    // The gain of every column of the row (the same for every row of a
    // block row).
    if (m_pRowGainOf != m_pGainRow || m_vRowGain.size() != static_cast<size_t>(W)) {
        m_vRowGain.resize(static_cast<size_t>(W));
        for (int j = 0; j < W; ++j)
            m_vRowGain[static_cast<size_t>(j)] = m_pGainRow[m_vColBlock[static_cast<size_t>(j)]];
        m_pRowGainOf = m_pGainRow;
    }
    pOut[0] = Detail(0);
    if (W > 1)
        pOut[W - 1] = Detail(W - 1);
    if (W <= 2)
        return;
#if KV_HAVE_AVX2_PATH
    if (KvUseAvx2()) {
        DetailSpanFastAvx2(m_pUp, m_pCur, m_pDown, m_vRowGain.data(), 1, W - 1, pOut);
        return;
    }
#endif
    DetailSpanBaseline(m_pUp, m_pCur, m_pDown, m_vRowGain.data(), 1, W - 1, pOut);
}
