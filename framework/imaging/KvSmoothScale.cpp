#include "KvSmoothScale.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KV_SCALE_X86 1
#endif

namespace kvimaging {
namespace {

// The weights of one axis are fixed point with 14 fraction bits: the whole
// box of an output pixel weighs kOne. An enlarged axis interpolates between
// two neighbours with an 8-bit fraction instead.
constexpr int kOne = 1 << 14;

// How one axis of the picture maps source positions to output positions.
struct Axis
{
    bool boUp = false;        // output size at least the source size
    std::vector<int> pos;     // first source pixel of each output pixel
    std::vector<int> frac;    // enlarged: 8-bit share of the next pixel
    std::vector<int> first;   // reduced: first weight in weights
    std::vector<int> count;   // reduced: taps of the output pixel
    std::vector<int> weights; // reduced: the taps' weights, in order
    int iMaxTaps = 0;
};

// The axis of s source pixels scaled to d; false when a box would reach past
// the last source pixel (QImage's own scaling is then left to do it).
bool MakeAxis(int s, int d, Axis* pAxis)
{
    Axis& a = *pAxis;
    a.boUp = d >= s;
    a.pos.resize(size_t(d));
    const int64_t step = (int64_t(s) << 16) / d;
    if (a.boUp) {
        a.frac.resize(size_t(d));
        int64_t v = int64_t(0x8000) * s / d - 0x8000;
        for (int i = 0; i < d; ++i, v += step) {
            const int64_t p = v >> 16;
            a.pos[size_t(i)] = int(std::max<int64_t>(0, p));
            a.frac[size_t(i)] = (p < 0 || p >= s - 1) ? 0 : int((v >> 8) & 0xff);
        }
        a.iMaxTaps = 2;
        return true;
    }
    const int full = int(((int64_t(d) << 14) + s - 1) / s);
    a.first.resize(size_t(d));
    a.count.resize(size_t(d));
    a.weights.clear();
    a.weights.reserve(size_t(d) * size_t(s / d + 3));
    int64_t v = 0;
    for (int i = 0; i < d; ++i, v += step) {
        const int p = int(v >> 16);
        const int lead = int(((0x10000 - (v & 0xffff)) * full) >> 16);
        a.pos[size_t(i)] = p;
        a.first[size_t(i)] = int(a.weights.size());
        a.weights.push_back(lead);
        int rest = kOne - lead;
        for (; rest > full; rest -= full)
            a.weights.push_back(full);
        a.weights.push_back(rest);
        const int n = int(a.weights.size()) - a.first[size_t(i)];
        a.count[size_t(i)] = n;
        a.iMaxTaps = std::max(a.iMaxTaps, n);
        if (p + n > s)
            return false;
    }
    return true;
}

// A reduced horizontal axis laid out for the vector kernel: every output
// pixel reads the same number of pixel pairs from a window that stays inside
// the row, the taps outside its box weighing nothing.
struct PairPlan
{
    int iPairs = 0;
    std::vector<int> offset;       // window start (source pixel)
    std::vector<uint32_t> weights; // per pair: low 16 bits first pixel, high second
    // Two output pixels side by side: per pair of outputs and pair of taps,
    // the first's weights four times, then the second's.
    std::vector<uint32_t> wide;
};

bool MakePairPlan(const Axis& a, int s, PairPlan* pPlan)
{
    const int pairs = (a.iMaxTaps + 1) / 2;
    if (2 * pairs > s)
        return false;
    const size_t d = a.pos.size();
    pPlan->iPairs = pairs;
    pPlan->offset.resize(d);
    pPlan->weights.assign(d * size_t(pairs), 0);
    std::vector<int> window(size_t(2 * pairs));
    for (size_t i = 0; i < d; ++i) {
        const int p = a.pos[i];
        const int start = std::min(p, s - 2 * pairs);
        std::fill(window.begin(), window.end(), 0);
        for (int t = 0; t < a.count[i]; ++t)
            window[size_t(p - start + t)] = a.weights[size_t(a.first[i] + t)];
        pPlan->offset[i] = start;
        for (int k = 0; k < pairs; ++k)
            pPlan->weights[i * size_t(pairs) + size_t(k)] =
                uint32_t(window[size_t(2 * k)]) | (uint32_t(window[size_t(2 * k + 1)]) << 16);
    }
    pPlan->wide.assign((d / 2) * size_t(pairs) * 8, 0);
    for (size_t i = 0; i + 1 < d; i += 2) {
        for (int k = 0; k < pairs; ++k) {
            uint32_t* w = pPlan->wide.data() + ((i / 2) * size_t(pairs) + size_t(k)) * 8;
            std::fill(w, w + 4, pPlan->weights[i * size_t(pairs) + size_t(k)]);
            std::fill(w + 4, w + 8, pPlan->weights[(i + 1) * size_t(pairs) + size_t(k)]);
        }
    }
    return true;
}

// A reduced horizontal axis laid out for the kernels that keep each sum
// split in two 16-bit halves, the form the vertical pass multiplies with
// pmaddwd: with h the horizontal sum of QImage's arithmetic (the weighted
// sum of the taps >> 4, below 2^18), hi = h >> 9 and lo16 = (h & 511) << 4,
// both below 2^15. Output pixels go in groups of eight, two registers of
// 32-bit sums per four; slot j of a group is the register pair of j-th
// pixels of the group's two halves, one pixel in each 128-bit half. A pixel reads pairs of source pixels from its first tap on
// (the taps outside its box weigh nothing). Where most pixels need fewer
// pairs than the most, the pixels of a half that need the most go in its
// last iHeavySlots slots and the others keep their order in the first ones;
// the vertical pass puts the pixels back in order. The windows of the last
// groups may reach past the row: those read a padded copy of its end.
struct SplitPlan
{
    int iLight = 0;      // pairs read by the first 4 - iHeavySlots slots
    int iHeavy = 0;      // pairs read by the other slots
    int iHeavySlots = 0; // 0: every slot reads iHeavy pairs and the pixels stay in order
    int iGroups = 0;
    std::vector<int32_t> offset;   // per group and slot: byte offsets of the two pixels' windows
    std::vector<uint32_t> weights; // per group, slot and pair: the pair's weights (low 16 bits the
                                   // first tap) 4 times for each of the two pixels
    std::vector<uint8_t> order;    // per group, with heavy slots: the byte shuffle back to pixel order
    int iTailGroup = 0;            // first group that reads the padded copy
    int iTailStart = 0;            // first source pixel of the copy
    int iTailPixels = 0;           // source pixels copied
    int iTailSize = 0;             // pixels of the copy with its padding

    int SlotPairs(int j) const { return j < 4 - iHeavySlots ? iLight : iHeavy; }
};

// Source pixels a window of iPairs pairs reads: two pairs a 16-byte load.
constexpr int WindowPixels(int iPairs)
{
    return 4 * ((iPairs + 1) / 2);
}

void MakeSplitPlan(const Axis& a, int s, SplitPlan* pPlan)
{
    SplitPlan& plan = *pPlan;
    const int d = int(a.pos.size());
    plan.iGroups = (d + 7) / 8;
    std::vector<int> need(size_t(plan.iGroups) * 8, 0);
    for (int x = 0; x < d; ++x)
        need[size_t(x)] = (a.count[size_t(x)] + 1) / 2;
    plan.iHeavy = *std::max_element(need.begin(), need.end());
    plan.iLight = 0;
    plan.iHeavySlots = 0;
    for (size_t h = 0; h < need.size(); h += 4) {
        int heavy = 0;
        for (size_t i = h; i < h + 4; ++i) {
            if (need[i] == plan.iHeavy)
                ++heavy;
            else
                plan.iLight = std::max(plan.iLight, need[i]);
        }
        plan.iHeavySlots = std::max(plan.iHeavySlots, heavy);
    }
    // The kernels reorder for pixels of one pair beside pixels of two.
    if (plan.iLight != 1 || plan.iHeavy != 2 || plan.iHeavySlots == 4) {
        plan.iLight = plan.iHeavy;
        plan.iHeavySlots = 0;
    }

    const int reach = WindowPixels(plan.iHeavy);
    plan.iTailGroup = plan.iGroups;
    for (int g = 0; g < plan.iGroups; ++g) {
        const int last = std::min(d, 8 * g + 8) - 1;
        if (a.pos[size_t(last)] + reach > s) {
            plan.iTailGroup = g;
            break;
        }
    }
    plan.iTailStart = plan.iTailGroup < plan.iGroups ? a.pos[size_t(8 * plan.iTailGroup)] : s;
    plan.iTailPixels = s - plan.iTailStart;
    plan.iTailSize = plan.iTailPixels + reach;

    int groupPairs = 0;
    for (int j = 0; j < 4; ++j)
        groupPairs += plan.SlotPairs(j);
    plan.offset.assign(size_t(plan.iGroups) * 8, 0);
    plan.weights.assign(size_t(plan.iGroups) * size_t(groupPairs) * 8, 0);
    plan.order.assign(plan.iHeavySlots > 0 ? size_t(plan.iGroups) * 32 : 0, 0);
    for (int g = 0; g < plan.iGroups; ++g) {
        const int base = g >= plan.iTailGroup ? plan.iTailStart : 0;
        for (int half = 0; half < 2; ++half) {
            // The half's pixels by slot: those needing fewer pairs first.
            int bySlot[4];
            int n = 0;
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i < 4; ++i) {
                    const int x = 8 * g + 4 * half + i;
                    const bool boHeavy = plan.iHeavySlots > 0 && need[size_t(x)] == plan.iHeavy;
                    if (boHeavy == (pass == 1))
                        bySlot[n++] = i;
                }
            }
            uint32_t* w = plan.weights.data() + size_t(g) * size_t(groupPairs) * 8;
            for (int j = 0; j < 4; ++j) {
                const int i = bySlot[j];
                const int x = 8 * g + 4 * half + i;
                if (!plan.order.empty())
                    for (int c = 0; c < 4; ++c)
                        plan.order[size_t(32 * g + 16 * half + 4 * i + c)] = uint8_t(4 * j + c);
                if (x < d) {
                    plan.offset[size_t(8 * g + 2 * j + half)] = (a.pos[size_t(x)] - base) * 4;
                    const int* wx = a.weights.data() + a.first[size_t(x)];
                    for (int t = 0; t < a.count[size_t(x)]; ++t)
                        for (int c = 0; c < 4; ++c)
                            w[8 * (t / 2) + 4 * half + c] |= uint32_t(wx[t]) << (16 * (t % 2));
                }
                w += 8 * plan.SlotPairs(j);
            }
        }
    }
}

// ---- Portable kernels -------------------------------------------------------------------

// The sums of one source row over every output column of a reduced
// horizontal axis, each channel shifted right by iShift.
void HorizontalRow(const uchar* src, const Axis& a, uint32_t* out, int iShift)
{
    const int d = int(a.pos.size());
    for (int x = 0; x < d; ++x) {
        const uchar* p = src + size_t(a.pos[size_t(x)]) * 4;
        const int* w = a.weights.data() + a.first[size_t(x)];
        const int n = a.count[size_t(x)];
        uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
        for (int t = 0; t < n; ++t, p += 4) {
            const uint32_t wt = uint32_t(w[t]);
            c0 += p[0] * wt;
            c1 += p[1] * wt;
            c2 += p[2] * wt;
            c3 += p[3] * wt;
        }
        uint32_t* o = out + size_t(x) * 4;
        o[0] = c0 >> iShift;
        o[1] = c1 >> iShift;
        o[2] = c2 >> iShift;
        o[3] = c3 >> iShift;
    }
}

// One output row of two reduced axes: the weighted rows' sum, >> 24.
void VerticalRow(const uint32_t* const* rows, const int* w, int n, int iValues, uchar* dst)
{
    for (int i = 0; i < iValues; ++i) {
        uint32_t acc = 0;
        for (int k = 0; k < n; ++k)
            acc += rows[k][i] * uint32_t(w[k]);
        dst[i] = uchar(acc >> 24);
    }
}

#ifdef KV_SCALE_X86

// ---- AVX2 kernels -------------------------------------------------------------------------

template <int kPairs>
__attribute__((target("avx2"))) void HorizontalPairsAvx2(const uchar* src, const PairPlan& plan, int d,
                                                           uint32_t* out, int iShift, int iPairs)
{
    // Two neighbouring pixels, each channel's pair side by side as 16-bit
    // values: one multiply-add gives the channel's sum over both.
    const __m128i spread = _mm_setr_epi8(0, -128, 4, -128, 1, -128, 5, -128, 2, -128, 6, -128, 3, -128, 7, -128);
    const __m128i shift = _mm_cvtsi32_si128(iShift);
    const int pairs = kPairs > 0 ? kPairs : iPairs;
    const int* offset = plan.offset.data();
    // Two output pixels at a time, one in each half of the register.
    const __m256i spread2 = _mm256_broadcastsi128_si256(spread);
    const __m256i* wide = reinterpret_cast<const __m256i*>(plan.wide.data());
    int x = 0;
    for (; x + 2 <= d; x += 2) {
        const uchar* p0 = src + size_t(offset[x]) * 4;
        const uchar* p1 = src + size_t(offset[x + 1]) * 4;
        __m256i acc = _mm256_setzero_si256();
        for (int k = 0; k < pairs; ++k, ++wide) {
            const __m256i v = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0 + 8 * k))),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1 + 8 * k)), 1);
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(v, spread2), _mm256_loadu_si256(wide)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(x) * 4), _mm256_srl_epi32(acc, shift));
    }
    const uint32_t* weights = plan.weights.data() + size_t(x) * size_t(pairs);
    for (; x < d; ++x, weights += pairs) {
        const uchar* p = src + size_t(offset[x]) * 4;
        __m128i acc = _mm_setzero_si128();
        for (int k = 0; k < pairs; ++k) {
            const __m128i v =
                _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * k)), spread);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(v, _mm_set1_epi32(int(weights[k]))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4), _mm_srl_epi32(acc, shift));
    }
}

void HorizontalRowAvx2(const uchar* src, const PairPlan& plan, int d, uint32_t* out, int iShift)
{
    switch (plan.iPairs) {
    case 1:
        HorizontalPairsAvx2<1>(src, plan, d, out, iShift, 1);
        break;
    case 2:
        HorizontalPairsAvx2<2>(src, plan, d, out, iShift, 2);
        break;
    case 3:
        HorizontalPairsAvx2<3>(src, plan, d, out, iShift, 3);
        break;
    default:
        HorizontalPairsAvx2<0>(src, plan, d, out, iShift, plan.iPairs);
        break;
    }
}

// One slot of a group: the sums of its two pixels, 4 channels each, 32 bits
// a channel, from the windows at p0 and p1 and the slot's pair weights w.
template <int kPairs>
__attribute__((target("avx2"), always_inline)) inline __m256i SplitSlotAvx2(const uchar* p0, const uchar* p1,
                                                                             const uint32_t* w, int iPairs)
{
    // A window's pixels 0 and 1 (2 and 3), each channel's pair side by
    // side as 16-bit values: one multiply-add gives the channel's sum over
    // the pair.
    const __m256i spreadA =
        _mm256_setr_epi8(0, -128, 4, -128, 1, -128, 5, -128, 2, -128, 6, -128, 3, -128, 7, -128, 0, -128, 4, -128, 1,
                         -128, 5, -128, 2, -128, 6, -128, 3, -128, 7, -128);
    const __m256i spreadB =
        _mm256_setr_epi8(8, -128, 12, -128, 9, -128, 13, -128, 10, -128, 14, -128, 11, -128, 15, -128, 8, -128, 12,
                         -128, 9, -128, 13, -128, 10, -128, 14, -128, 11, -128, 15, -128);
    const int pairs = kPairs > 0 ? kPairs : iPairs;
    const __m256i* wv = reinterpret_cast<const __m256i*>(w);
    __m256i acc = _mm256_setzero_si256();
    for (int k = 0; k < pairs; k += 2) {
        const __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + 8 * k))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + 8 * k)), 1);
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(v, spreadA), _mm256_loadu_si256(wv + k)));
        if (k + 1 < pairs)
            acc = _mm256_add_epi32(acc,
                                   _mm256_madd_epi16(_mm256_shuffle_epi8(v, spreadB), _mm256_loadu_si256(wv + k + 1)));
    }
    return acc;
}

// One group of the split sums: its 8 pixels' 4 channels in the hi plane and
// the lo16 plane, in the order of the group's slots.
template <int kP0, int kP1, int kP2, int kP3>
__attribute__((target("avx2"), always_inline)) inline void SplitGroupAvx2(const uchar* base, const int32_t* off,
                                                                           const uint32_t* w, const int* pairs,
                                                                           uint16_t* hi, uint16_t* lo)
{
    const uint32_t* w1 = w + 8 * (kP0 > 0 ? kP0 : pairs[0]);
    const uint32_t* w2 = w1 + 8 * (kP1 > 0 ? kP1 : pairs[1]);
    const uint32_t* w3 = w2 + 8 * (kP2 > 0 ? kP2 : pairs[2]);
    const __m256i a0 = SplitSlotAvx2<kP0>(base + off[0], base + off[1], w, pairs[0]);
    const __m256i a1 = SplitSlotAvx2<kP1>(base + off[2], base + off[3], w1, pairs[1]);
    const __m256i a2 = SplitSlotAvx2<kP2>(base + off[4], base + off[5], w2, pairs[2]);
    const __m256i a3 = SplitSlotAvx2<kP3>(base + off[6], base + off[7], w3, pairs[3]);
    // The weighted sums are below 2^22: hi = sum >> 13, lo16 = sum & 0x1ff0.
    const __m256i lowBits = _mm256_set1_epi32(0x1ff << 4);
    __m256i* h = reinterpret_cast<__m256i*>(hi);
    __m256i* l = reinterpret_cast<__m256i*>(lo);
    _mm256_storeu_si256(h, _mm256_packus_epi32(_mm256_srli_epi32(a0, 13), _mm256_srli_epi32(a1, 13)));
    _mm256_storeu_si256(h + 1, _mm256_packus_epi32(_mm256_srli_epi32(a2, 13), _mm256_srli_epi32(a3, 13)));
    _mm256_storeu_si256(l, _mm256_packus_epi32(_mm256_and_si256(a0, lowBits), _mm256_and_si256(a1, lowBits)));
    _mm256_storeu_si256(l + 1, _mm256_packus_epi32(_mm256_and_si256(a2, lowBits), _mm256_and_si256(a3, lowBits)));
}

// The split sums of one source row over every output column. next: the
// row worked out after this one, fetched into the cache meanwhile.
template <int kLight, int kHeavy, int kHeavySlots>
__attribute__((target("avx2"))) void HorizontalSplitAvx2(const uchar* src, const uchar* next, const uchar* tail,
                                                           const SplitPlan& plan, uint16_t* hi, uint16_t* lo)
{
    constexpr int kP0 = 0 < 4 - kHeavySlots ? kLight : kHeavy;
    constexpr int kP1 = 1 < 4 - kHeavySlots ? kLight : kHeavy;
    constexpr int kP2 = 2 < 4 - kHeavySlots ? kLight : kHeavy;
    constexpr int kP3 = 3 < 4 - kHeavySlots ? kLight : kHeavy;
    int pairs[4];
    for (int j = 0; j < 4; ++j)
        pairs[j] = plan.SlotPairs(j);
    const size_t groupWeights = size_t(pairs[0] + pairs[1] + pairs[2] + pairs[3]) * 8;
    const int32_t* off = plan.offset.data();
    const uint32_t* w = plan.weights.data();
    int g = 0;
    for (; g < plan.iTailGroup; ++g, off += 8, w += groupWeights, hi += 32, lo += 32) {
        // A group reads less than a cache line: every other one fetches.
        if ((g & 1) == 0)
            _mm_prefetch(reinterpret_cast<const char*>(next + off[0]), _MM_HINT_T0);
        SplitGroupAvx2<kP0, kP1, kP2, kP3>(src, off, w, pairs, hi, lo);
    }
    for (; g < plan.iGroups; ++g, off += 8, w += groupWeights, hi += 32, lo += 32)
        SplitGroupAvx2<kP0, kP1, kP2, kP3>(tail, off, w, pairs, hi, lo);
}

void HorizontalSplitRowAvx2(const uchar* src, const uchar* next, const uchar* tail, const SplitPlan& plan, uint16_t* hi, uint16_t* lo)
{
    if (plan.iHeavySlots > 0) {
        // One pair beside two.
        switch (plan.iHeavySlots) {
        case 1:
            HorizontalSplitAvx2<1, 2, 1>(src, next, tail, plan, hi, lo);
            break;
        case 2:
            HorizontalSplitAvx2<1, 2, 2>(src, next, tail, plan, hi, lo);
            break;
        default:
            HorizontalSplitAvx2<1, 2, 3>(src, next, tail, plan, hi, lo);
            break;
        }
        return;
    }
    switch (plan.iHeavy) {
    case 1:
        HorizontalSplitAvx2<1, 1, 0>(src, next, tail, plan, hi, lo);
        break;
    case 2:
        HorizontalSplitAvx2<2, 2, 0>(src, next, tail, plan, hi, lo);
        break;
    case 3:
        HorizontalSplitAvx2<3, 3, 0>(src, next, tail, plan, hi, lo);
        break;
    case 4:
        HorizontalSplitAvx2<4, 4, 0>(src, next, tail, plan, hi, lo);
        break;
    default:
        HorizontalSplitAvx2<0, 0, 0>(src, next, tail, plan, hi, lo);
        break;
    }
}

// Sixteen values of one output row from split rows, per pair of source
// rows a pmaddwd of the two rows' interleaved halves with the two weights.
// With A the weighted sum of the hi halves and B that of lo16, QImage's sum
// of the weighted horizontal sums is 512 * A + B / 16, below 2^32 as the
// weights add up to 2^14; its top 8 bits are (A + (B >> 13)) >> 15. A and B
// stay below 2^31. The values come out as 16-bit numbers.
template <int kPairs>
__attribute__((target("avx2"), always_inline)) inline __m256i VerticalSixteenAvx2(const uint16_t* const* rows,
                                                                                   const uint32_t* w, int iPairs,
                                                                                   size_t at, size_t loOffset)
{
    const int pairs = kPairs > 0 ? kPairs : iPairs;
    __m256i h0 = _mm256_setzero_si256(), h1 = _mm256_setzero_si256();
    __m256i l0 = _mm256_setzero_si256(), l1 = _mm256_setzero_si256();
    for (int k = 0; k < pairs; ++k) {
        const __m256i wk = _mm256_set1_epi32(int(w[k]));
        const uint16_t* ra = rows[2 * k] + at;
        const uint16_t* rb = rows[2 * k + 1] + at;
        const __m256i ha = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ra));
        const __m256i hb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rb));
        const __m256i la = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ra + loOffset));
        const __m256i lb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rb + loOffset));
        h0 = _mm256_add_epi32(h0, _mm256_madd_epi16(_mm256_unpacklo_epi16(ha, hb), wk));
        h1 = _mm256_add_epi32(h1, _mm256_madd_epi16(_mm256_unpackhi_epi16(ha, hb), wk));
        l0 = _mm256_add_epi32(l0, _mm256_madd_epi16(_mm256_unpacklo_epi16(la, lb), wk));
        l1 = _mm256_add_epi32(l1, _mm256_madd_epi16(_mm256_unpackhi_epi16(la, lb), wk));
    }
    const __m256i v0 = _mm256_srli_epi32(_mm256_add_epi32(h0, _mm256_srli_epi32(l0, 13)), 15);
    const __m256i v1 = _mm256_srli_epi32(_mm256_add_epi32(h1, _mm256_srli_epi32(l1, 13)), 15);
    return _mm256_packus_epi32(v0, v1);
}

// One output row of iValues bytes from split rows: rows holds two rows a
// pair (the second of an odd last pair weighs nothing), w the pairs'
// weights. order: the groups' shuffles back to pixel order, or null.
template <int kPairs, bool kOrder>
__attribute__((target("avx2"))) void VerticalSplitAvx2(const uint16_t* const* pRows, const uint32_t* pW, int iPairs,
                                                         size_t loOffset, int iGroups, int iValues, uint32_t alpha,
                                                         const uint8_t* order, uchar* dst)
{
    // Local copies: the stores to dst cannot change them.
    const uint16_t* rowsHere[kPairs > 0 ? 2 * kPairs : 1];
    uint32_t wHere[kPairs > 0 ? kPairs : 1];
    const uint16_t* const* rows = pRows;
    const uint32_t* w = pW;
    if (kPairs > 0) {
        for (int k = 0; k < 2 * kPairs; ++k)
            rowsHere[k] = pRows[k];
        for (int k = 0; k < kPairs; ++k)
            wHere[k] = pW[k];
        rows = rowsHere;
        w = wHere;
    }
    const __m256i opaque = _mm256_set1_epi32(int(alpha));
    const int full = iValues / 32;
    for (int g = 0; g < iGroups; ++g) {
        const size_t at = size_t(g) * 32;
        __m256i bytes = _mm256_packus_epi16(VerticalSixteenAvx2<kPairs>(rows, w, iPairs, at, loOffset),
                                            VerticalSixteenAvx2<kPairs>(rows, w, iPairs, at + 16, loOffset));
        if (kOrder)
            bytes = _mm256_shuffle_epi8(bytes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(order + at)));
        bytes = _mm256_or_si256(bytes, opaque);
        if (g < full) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at), bytes);
        } else {
            alignas(32) uchar last[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(last), bytes);
            std::memcpy(dst + at, last, size_t(iValues) - at);
        }
    }
}

template <bool kOrder>
void VerticalSplitRowAvx2(const uint16_t* const* rows, const uint32_t* w, int iPairs, size_t loOffset, int iGroups,
                          int iValues, uint32_t alpha, const uint8_t* order, uchar* dst)
{
    switch (iPairs) {
    case 1:
        VerticalSplitAvx2<1, kOrder>(rows, w, 1, loOffset, iGroups, iValues, alpha, order, dst);
        break;
    case 2:
        VerticalSplitAvx2<2, kOrder>(rows, w, 2, loOffset, iGroups, iValues, alpha, order, dst);
        break;
    default:
        VerticalSplitAvx2<0, kOrder>(rows, w, iPairs, loOffset, iGroups, iValues, alpha, order, dst);
        break;
    }
}

bool CpuHasAvx2()
{
    static const bool boHas = __builtin_cpu_supports("avx2") != 0;
    return boHas;
}

#endif

// ---- The directions -------------------------------------------------------------------------

// The source picture's rows: a picture in memory (any row, any number of
// times), or rows handed over once each, top to bottom, by a RowSource.
struct Source
{
    const QImage* pImage = nullptr;
    RowSource* pStream = nullptr;
    int iNext = 0;          // the stream's next row
    bool boFailed = false;  // the stream gave no row

    // Row r; a stream is only ever asked for its next row.
    const uchar* Row(int r)
    {
        if (pImage)
            return pImage->constScanLine(r);
        const uchar* p = r == iNext ? pStream->NextRow() : nullptr;
        ++iNext;
        if (!p)
            boFailed = true;
        return p;
    }
    // Row r to prefetch while row `current` is worked on: a stream has
    // nothing ahead of its present row.
    const uchar* Ahead(int r, const uchar* current) const { return pImage ? pImage->constScanLine(r) : current; }
};

struct Job
{
    Source* pSrc = nullptr;
    QImage* pDst = nullptr;
    int sw = 0, sh = 0, dw = 0, dh = 0;
    Axis ax, ay;
    bool boPairs = false; // one axis reduced: the horizontal vector kernel (on pairs)
    bool boSplit = false; // both reduced: the vector kernels on split sums
    uint32_t alpha = 0;   // or-ed into every output pixel
    PairPlan pairs;
    SplitPlan split;
    // Painted onto another picture (opaque pixels copied, as a painter
    // copies them at a whole-pixel position): its rows, the scaled
    // picture's top left corner on it, and one row to scale into.
    QImage* pOnto = nullptr;
    int ox = 0, oy = 0;
    mutable std::vector<uchar> scratch;
};

// Whether output row y is worked out: painting onto another picture, a row
// above it is left out and a row below it ends the scaling (false for both,
// *pboEnd set for the second); for a row that shows, the source rows above
// its box are marked done, as no later row reads them.
bool RowShows(const Job& job, int y, int* pDone, bool* pboEnd)
{
    if (!job.pOnto)
        return true;
    const int ty = job.oy + y;
    if (ty < 0 || ty >= job.pOnto->height()) {
        *pboEnd = ty >= job.pOnto->height();
        return false;
    }
    *pDone = std::max(*pDone, job.ay.pos[size_t(y)] - 1);
    return true;
}

// Where output row y is worked out: its own row, or the scratch row.
uchar* OutRow(const Job& job, int y)
{
    return job.pOnto ? job.scratch.data() : job.pDst->scanLine(y);
}

// The scratch row copied onto the other picture where it falls inside it.
void PlaceRow(const Job& job, int y)
{
    if (!job.pOnto)
        return;
    const int x0 = std::max(0, job.ox);
    const int x1 = std::min(job.pOnto->width(), job.ox + job.dw);
    if (x1 > x0)
        std::memcpy(job.pOnto->scanLine(job.oy + y) + size_t(x0) * 4, job.scratch.data() + size_t(x0 - job.ox) * 4,
                    size_t(x1 - x0) * 4);
}

// Horizontal sums of source row r over every output column.
bool SumRow(const Job& job, int r, uint32_t* out, int iShift)
{
    const uchar* src = job.pSrc->Row(r);
    if (!src)
        return false;
#ifdef KV_SCALE_X86
    if (job.boPairs) {
        HorizontalRowAvx2(src, job.pairs, job.dw, out, iShift);
        return true;
    }
#endif
    HorizontalRow(src, job.ax, out, iShift);
    return true;
}

// Sets the alpha byte of every pixel of a row.
void SetOpaque(uchar* row, int iPixels)
{
    uint32_t* p = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < iPixels; ++x)
        p[x] |= 0xff000000u;
}

// The rows held at once by a ring of source rows: from the first row of an
// output row to the last row worked out so far.
int RingRows(const Axis& ay)
{
    int ring = 1;
    int last = -1;
    for (size_t y = 0; y < ay.pos.size(); ++y) {
        last = std::max(last, ay.pos[y] + ay.count[y] - 1);
        ring = std::max(ring, last - ay.pos[y] + 1);
    }
    return ring;
}

#ifdef KV_SCALE_X86
// Both axes reduced, the vector kernels: the ring's rows hold the split
// sums, hi plane then lo plane.
bool ScaleDownBothSplit(const Job& job)
{
    const Axis& ay = job.ay;
    const SplitPlan& plan = job.split;
    const int ring = RingRows(ay);
    const size_t plane = size_t(plan.iGroups) * 32;
    std::vector<uint16_t> rows(size_t(ring) * 2 * plane);
    std::vector<uchar> tail(size_t(plan.iTailSize) * 4, 0);
    const int pairs = (ay.iMaxTaps + 1) / 2;
    std::vector<const uint16_t*> taps(size_t(2 * pairs));
    std::vector<uint32_t> w(static_cast<size_t>(pairs));
    int done = -1;
    for (int y = 0; y < job.dh; ++y) {
        const int r0 = ay.pos[size_t(y)];
        const int n = ay.count[size_t(y)];
        bool boEnd = false;
        if (!RowShows(job, y, &done, &boEnd)) {
            if (boEnd)
                break;
            continue;
        }
        while (done < r0 + n - 1) {
            ++done;
            const uchar* src = job.pSrc->Row(done);
            if (!src)
                return false;
            if (plan.iTailPixels > 0)
                std::memcpy(tail.data(), src + size_t(plan.iTailStart) * 4, size_t(plan.iTailPixels) * 4);
            const uchar* next = job.pSrc->Ahead(std::min(done + 1, job.sh - 1), src);
            uint16_t* hi = rows.data() + size_t(done % ring) * 2 * plane;
            HorizontalSplitRowAvx2(src, next, tail.data(), plan, hi, hi + plane);
        }
        const int* wy = ay.weights.data() + ay.first[size_t(y)];
        const int np = (n + 1) / 2;
        for (int k = 0; k < np; ++k) {
            const int a = 2 * k;
            const int b = std::min(2 * k + 1, n - 1);
            taps[size_t(a)] = rows.data() + size_t((r0 + a) % ring) * 2 * plane;
            taps[size_t(a + 1)] = rows.data() + size_t((r0 + b) % ring) * 2 * plane;
            w[size_t(k)] = uint32_t(wy[a]) | (b > a ? uint32_t(wy[b]) << 16 : 0u);
        }
        uchar* dst = OutRow(job, y);
        if (plan.order.empty())
            VerticalSplitRowAvx2<false>(taps.data(), w.data(), np, plane, plan.iGroups, job.dw * 4, job.alpha,
                                        nullptr, dst);
        else
            VerticalSplitRowAvx2<true>(taps.data(), w.data(), np, plane, plan.iGroups, job.dw * 4, job.alpha,
                                       plan.order.data(), dst);
        PlaceRow(job, y);
    }
    return true;
}
#endif

// Both axes reduced: horizontal sums (>> 4) of each source row once, kept in
// a ring of rows as long as an output row still reads them.
bool ScaleDownBoth(const Job& job)
{
#ifdef KV_SCALE_X86
    if (job.boSplit)
        return ScaleDownBothSplit(job);
#endif
    const Axis& ay = job.ay;
    const int iValues = job.dw * 4;
    const int ring = RingRows(ay);
    std::vector<uint32_t> rows(size_t(ring) * size_t(iValues));
    std::vector<const uint32_t*> taps(size_t(ay.iMaxTaps));
    int done = -1;
    for (int y = 0; y < job.dh; ++y) {
        const int r0 = ay.pos[size_t(y)];
        const int n = ay.count[size_t(y)];
        bool boEnd = false;
        if (!RowShows(job, y, &done, &boEnd)) {
            if (boEnd)
                break;
            continue;
        }
        while (done < r0 + n - 1) {
            ++done;
            if (!SumRow(job, done, rows.data() + size_t(done % ring) * size_t(iValues), 4))
                return false;
        }
        for (int k = 0; k < n; ++k)
            taps[size_t(k)] = rows.data() + size_t((r0 + k) % ring) * size_t(iValues);
        uchar* dst = OutRow(job, y);
        const int* w = ay.weights.data() + ay.first[size_t(y)];
        VerticalRow(taps.data(), w, n, iValues, dst);
        if (job.alpha != 0)
            SetOpaque(dst, job.dw);
        PlaceRow(job, y);
    }
    return true;
}

// Width reduced, height enlarged: each output row between the sums of two
// neighbouring source rows.
void ScaleDownXUpY(const Job& job)
{
    const Axis& ay = job.ay;
    const size_t iValues = size_t(job.dw) * 4;
    std::vector<uint32_t> rows(2 * iValues);
    int held[2] = {-1, -1};
    auto row = [&](int r) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == r)
                return rows.data() + size_t(k) * iValues;
        // Keep the row that is not the one just before r.
        const int slot = held[0] == r - 1 ? 1 : 0;
        held[slot] = r;
        uint32_t* p = rows.data() + size_t(slot) * iValues;
        SumRow(job, r, p, 0);
        return p;
    };
    for (int y = 0; y < job.dh; ++y) {
        const int r0 = ay.pos[size_t(y)];
        const uint32_t f = uint32_t(ay.frac[size_t(y)]);
        uchar* dst = job.pDst->scanLine(y);
        const uint32_t* a = row(r0);
        if (f > 0) {
            const uint32_t* b = row(r0 + 1);
            a = row(r0);
            for (size_t i = 0; i < iValues; ++i)
                dst[i] = uchar(((a[i] * (256 - f) + b[i] * f) >> 8) >> 14);
        } else {
            for (size_t i = 0; i < iValues; ++i)
                dst[i] = uchar(a[i] >> 14);
        }
        if (job.alpha != 0)
            SetOpaque(dst, job.dw);
    }
}

// Width enlarged (or kept), height reduced: the weighted sums of each output
// row's source rows per source column, then between two neighbouring columns.
void ScaleUpXDownY(const Job& job)
{
    const Axis& ax = job.ax;
    const Axis& ay = job.ay;
    const size_t iColumns = size_t(job.sw) * 4;
    std::vector<uint32_t> sums(iColumns);
    for (int y = 0; y < job.dh; ++y) {
        const int r0 = ay.pos[size_t(y)];
        const int n = ay.count[size_t(y)];
        const int* w = ay.weights.data() + ay.first[size_t(y)];
        std::fill(sums.begin(), sums.end(), 0u);
        for (int k = 0; k < n; ++k) {
            const uchar* src = job.pSrc->Row(r0 + k);
            const uint32_t wk = uint32_t(w[k]);
            for (size_t i = 0; i < iColumns; ++i)
                sums[i] += src[i] * wk;
        }
        uchar* dst = job.pDst->scanLine(y);
        for (int x = 0; x < job.dw; ++x) {
            const uint32_t* a = sums.data() + size_t(ax.pos[size_t(x)]) * 4;
            const uint32_t f = uint32_t(ax.frac[size_t(x)]);
            uchar* o = dst + size_t(x) * 4;
            if (f > 0) {
                for (int c = 0; c < 4; ++c)
                    o[c] = uchar(((a[c] * (256 - f) + a[c + 4] * f) >> 8) >> 14);
            } else {
                for (int c = 0; c < 4; ++c)
                    o[c] = uchar(a[c] >> 14);
            }
        }
        if (job.alpha != 0)
            SetOpaque(dst, job.dw);
    }
}

void CopyMetadata(const QImage& from, QImage* pTo)
{
    pTo->setDotsPerMeterX(from.dotsPerMeterX());
    pTo->setDotsPerMeterY(from.dotsPerMeterY());
    pTo->setOffset(from.offset());
    pTo->setDevicePixelRatio(from.devicePixelRatio());
    pTo->setColorSpace(from.colorSpace());
    const QStringList keys = from.textKeys();
    for (const QString& key : keys)
        pTo->setText(key, from.text(key));
}

// The job of scaling sw x sh to dw x dh from `source`; false when the sizes
// are out of this code's reach.
bool PlanJob(Job& job, Source& source, int sw, int sh, int dw, int dh, ScaleKernel kernel)
{
    job.pSrc = &source;
    job.sw = sw;
    job.sh = sh;
    job.dw = dw;
    job.dh = dh;
    // The fixed-point positions hold 16 bits of whole pixels.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || sw > 0x7fff || sh > 0x7fff || dw > 0x7fff || dh > 0x7fff)
        return false;
    if (dw >= sw && dh >= sh)
        return false;
    if (!MakeAxis(sw, dw, &job.ax) || !MakeAxis(sh, dh, &job.ay))
        return false;
#ifdef KV_SCALE_X86
    const bool boVector = kernel == ScaleKernel::Best && CpuHasAvx2();
    job.boSplit = boVector && !job.ax.boUp && !job.ay.boUp;
    if (job.boSplit)
        MakeSplitPlan(job.ax, job.sw, &job.split);
    job.boPairs = boVector && !job.ax.boUp && !job.boSplit && MakePairPlan(job.ax, job.sw, &job.pairs);
#else
    Q_UNUSED(kernel);
#endif
    return true;
}

// Scales a 32-bit picture of sw x sh (4 bytes a pixel, any order of
// channels) into a new picture of format outFormat; boOpaque sets every
// alpha byte. A null image when the sizes are out of this code's reach, or
// when a stream of rows fails (a stream only takes both sides reduced).
QImage Scale32Rows(Source& source, int sw, int sh, int dw, int dh, QImage::Format outFormat, bool boOpaque,
                   ScaleKernel kernel)
{
    Job job;
    if (!PlanJob(job, source, sw, sh, dw, dh, kernel))
        return QImage();
    if (source.pStream && (job.ax.boUp || job.ay.boUp))
        return QImage();
    QImage dst(dw, dh, outFormat);
    if (dst.isNull())
        return QImage();
    job.pDst = &dst;
    // Each row's alpha set while the row is still in cache.
    job.alpha = boOpaque ? 0xff000000u : 0u;
    if (!job.ax.boUp && !job.ay.boUp) {
        if (!ScaleDownBoth(job))
            return QImage();
    } else if (!job.ax.boUp) {
        ScaleDownXUpY(job);
    } else {
        ScaleUpXDownY(job);
    }
    return dst;
}

QImage Scale32(const QImage& src, int dw, int dh, QImage::Format outFormat, bool boOpaque, ScaleKernel kernel)
{
    Source source;
    source.pImage = &src;
    QImage dst = Scale32Rows(source, src.width(), src.height(), dw, dh, outFormat, boOpaque, kernel);
    if (!dst.isNull())
        CopyMetadata(src, &dst);
    return dst;
}

bool AllOpaque(const QImage& image)
{
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        uint32_t all = 0xffffffffu;
        for (int x = 0; x < w; ++x)
            all &= p[x];
        if ((all >> 24) != 0xff)
            return false;
    }
    return true;
}

// QImage's smooth scaling to dw x dh (the size its transform gives: the
// scale factors times the picture's size, rounded); the
// picture's own format kept. fallback is QImage's call for what this code
// does not cover.
QImage ScaleTo(const QImage& src, int dw, int dh, ScaleKernel kernel, const std::function<QImage()>& fallback)
{
    const int sw = src.width();
    const int sh = src.height();
    // QImage scales pictures of its two 32-bit formats directly; a picture
    // of another format is converted to one of them and back when it is
    // reduced to less than half or is large, and painted otherwise.
    const bool boDirect = (int64_t(dw) * 2 < sw || int64_t(dh) * 2 < sh || int64_t(sw) * sh >= (1 << 20));
    QImage out;
    switch (src.format()) {
    case QImage::Format_RGB32:
        out = Scale32(src, dw, dh, QImage::Format_RGB32, true, kernel);
        break;
    case QImage::Format_ARGB32_Premultiplied:
        out = Scale32(src, dw, dh, QImage::Format_ARGB32_Premultiplied, false, kernel);
        break;
    case QImage::Format_ARGB32:
        if (!boDirect)
            break;
        // Opaque pixels are their own premultiplied form.
        if (AllOpaque(src)) {
            out = Scale32(src, dw, dh, QImage::Format_ARGB32, false, kernel);
        } else {
            out = Scale32(src.convertToFormat(QImage::Format_ARGB32_Premultiplied), dw, dh,
                          QImage::Format_ARGB32_Premultiplied, false, kernel);
            if (!out.isNull())
                out = out.convertToFormat(QImage::Format_ARGB32);
        }
        break;
    case QImage::Format_RGBA64:
        // Sixteen bits a channel with straight alpha is scaled in its 8-bit
        // premultiplied form and given back in its own format, through the
        // straight 8-bit form: QImage premultiplies such a picture's alpha
        // by itself when it converts it to its 16-bit premultiplied form,
        // as its smooth scaling of a large one does (a 16-bit PNG or TIFF
        // with alpha came out nearly white where it is translucent).
        {
            const QImage premultiplied = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            out = Scale32(premultiplied, dw, dh, QImage::Format_ARGB32_Premultiplied, false, kernel);
            if (out.isNull() && !premultiplied.isNull())
                out = premultiplied.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (!out.isNull())
                out = out.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGBA64);
        }
        break;
    case QImage::Format_RGB888:
        if (!boDirect)
            break;
        out = Scale32(src.convertToFormat(QImage::Format_RGB32), dw, dh, QImage::Format_RGB32, true, kernel);
        if (!out.isNull())
            out = out.convertToFormat(QImage::Format_RGB888);
        break;
    default:
        break;
    }
    return out.isNull() ? fallback() : out;
}

} // namespace

QImage SmoothScaled(const QImage& image, int w, int h, ScaleKernel kernel)
{
    if (image.isNull() || w <= 0 || h <= 0)
        return QImage();
    if (w == image.width() && h == image.height())
        return image;
    const double sx = double(w) / image.width();
    const double sy = double(h) / image.height();
    const int dw = qRound(std::abs(sx) * image.width());
    const int dh = qRound(std::abs(sy) * image.height());
    if (dw <= 0 || dh <= 0)
        return QImage();
    return ScaleTo(image, dw, dh, kernel,
                   [&] { return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); });
}

namespace {

// One factor for both sides, as Qt's scaledToWidth and scaledToHeight take
// it: each side is the factor times the picture's, rounded.
QSize FactorSize(const QSize& size, double factor)
{
    return QSize(qRound(std::abs(factor) * size.width()), qRound(std::abs(factor) * size.height()));
}

QImage ScaledByFactor(const QImage& image, double factor, ScaleKernel kernel,
                      const std::function<QImage()>& fallback)
{
    if (factor == 1.0)
        return image;
    const QSize size = FactorSize(image.size(), factor);
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    return ScaleTo(image, size.width(), size.height(), kernel, fallback);
}

} // namespace

QImage SmoothScaledToWidth(const QImage& image, int w, ScaleKernel kernel)
{
    if (image.isNull() || w <= 0)
        return QImage();
    return ScaledByFactor(image, double(w) / image.width(), kernel,
                          [&] { return image.scaledToWidth(w, Qt::SmoothTransformation); });
}

QImage SmoothScaledToHeight(const QImage& image, int h, ScaleKernel kernel)
{
    if (image.isNull() || h <= 0)
        return QImage();
    return ScaledByFactor(image, double(h) / image.height(), kernel,
                          [&] { return image.scaledToHeight(h, Qt::SmoothTransformation); });
}

QSize SizeScaledToLimit(const QSize& size, qint64 iLimit)
{
    if (size.height() < size.width()) {
        if (size.width() > iLimit)
            return FactorSize(size, double(iLimit) / size.width());
    } else if (size.height() > iLimit) {
        return FactorSize(size, double(iLimit) / size.height());
    }
    return size;
}

QImage SmoothScaledToLimit(const QImage& image, qint64 iLimit, ScaleKernel kernel)
{
    if (image.height() < image.width()) {
        if (image.width() > iLimit)
            return SmoothScaledToWidth(image, int(iLimit), kernel);
    } else if (image.height() > iLimit) {
        return SmoothScaledToHeight(image, int(iLimit), kernel);
    }
    return image;
}

bool SmoothScaledOnto(const QImage& image, int dw, int dh, QImage* pTarget, const QPoint& at, ScaleKernel kernel)
{
    if (!pTarget || image.format() != QImage::Format_RGB32 || pTarget->format() != QImage::Format_RGB32 ||
        pTarget->isNull() || &image == pTarget)
        return false;
    if (image.width() == dw && image.height() == dh)
        return false;
    Source source;
    source.pImage = &image;
    Job job;
    if (!PlanJob(job, source, image.width(), image.height(), dw, dh, kernel) || job.ax.boUp || job.ay.boUp)
        return false;
    job.pOnto = pTarget;
    job.ox = at.x();
    job.oy = at.y();
    job.scratch.resize(size_t(dw) * 4);
    job.alpha = 0xff000000u;
    return ScaleDownBoth(job);
}

bool SmoothScaledRowsTakes(int sw, int sh, int dw, int dh)
{
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || sw > 0x7fff || sh > 0x7fff || dw >= sw || dh >= sh)
        return false;
    Axis ax, ay;
    return MakeAxis(sw, dw, &ax) && MakeAxis(sh, dh, &ay);
}

QImage SmoothScaledRows(RowSource& source, int sw, int sh, int dw, int dh, ScaleKernel kernel)
{
    if (dw >= sw || dh >= sh)
        return QImage();
    Source rows;
    rows.pStream = &source;
    QImage out = Scale32Rows(rows, sw, sh, dw, dh, QImage::Format_RGB32, true, kernel);
    return rows.boFailed ? QImage() : out;
}

bool HasVectorKernel()
{
#ifdef KV_SCALE_X86
    return CpuHasAvx2();
#else
    return false;
#endif
}

} // namespace kvimaging
