#include "FaceSmoothEngine.h"

#include "KVTool5.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace facesmooth {

namespace {

bool Is32Bit(const QImage& img)
{
    switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

inline int Luma(QRgb c)
{
    return (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c)) >> 8;
}

// The sums of the colour bytes and the number of the pixels of a window
// (rows rows of span pixels, the first at plane index at, rows w apart)
// whose lightness lies within threshold of l. Integer sums: the order of the
// additions does not matter.
void WindowSums(const uint8_t* pLuma, const uint8_t* pRed, const uint8_t* pGreen, const uint8_t* pBlue, size_t at,
                size_t w, int rows, int span, int l, int threshold, int* pR, int* pG, int* pB, int* pN)
{
#if defined(__SSE2__)
    // Sixteen pixels a step: |L - l| from two saturating differences,
    // kept where it is at most the threshold and the pixel lies in the
    // span; the kept bytes summed with the sum of absolute differences
    // from zero.
    alignas(16) static const uint8_t kIota[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                  22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    const __m128i vSpan = _mm_set1_epi8(static_cast<char>(span));
    const __m128i inSpan[2] = {
        _mm_cmplt_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kIota)), vSpan),
        _mm_cmplt_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kIota + 16)), vSpan)};
    const int halves = span > 16 ? 2 : 1;
    const __m128i vl = _mm_set1_epi8(static_cast<char>(l));
    const __m128i vt = _mm_set1_epi8(static_cast<char>(threshold));
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    __m128i accR = zero, accG = zero, accB = zero, accN = zero;
    for (int r = 0; r < rows; ++r, at += w) {
        for (int k = 0; k < halves; ++k) {
            const size_t i = at + size_t(16 * k);
            const __m128i L = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pLuma + i));
            const __m128i d = _mm_or_si128(_mm_subs_epu8(L, vl), _mm_subs_epu8(vl, L));
            const __m128i keep = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(d, vt), vt), inSpan[k]);
            const auto sum = [&](const uint8_t* p) {
                return _mm_sad_epu8(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), keep),
                                    zero);
            };
            accR = _mm_add_epi64(accR, sum(pRed));
            accG = _mm_add_epi64(accG, sum(pGreen));
            accB = _mm_add_epi64(accB, sum(pBlue));
            accN = _mm_add_epi64(accN, _mm_sad_epu8(_mm_and_si128(keep, one), zero));
        }
    }
    const auto total = [](__m128i v) {
        return int(_mm_cvtsi128_si32(v)) + int(_mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)));
    };
    *pR = total(accR);
    *pG = total(accG);
    *pB = total(accB);
    *pN = total(accN);
#else
    int sr = 0, sg = 0, sb = 0, n = 0;
    for (int r = 0; r < rows; ++r, at += w)
        for (int i = 0; i < span; ++i) {
            if (std::abs(int(pLuma[at + i]) - l) > threshold)
                continue;
            sr += pRed[at + i];
            sg += pGreen[at + i];
            sb += pBlue[at + i];
            ++n;
        }
    *pR = sr;
    *pG = sg;
    *pB = sb;
    *pN = n;
#endif
}

} // namespace

int SkinWeight(int r, int g, int b)
{
    // BT.601 chroma, scaled by 1000.
    const int cb = 128000 - 169 * r - 331 * g + 500 * b;
    const int cr = 128000 + 500 * r - 419 * g - 81 * b;
    // The skin box: Cb 77 to 127, Cr 133 to 173, with a soft edge of 10.
    auto inside = [](int v, int lo, int hi) {
        const int edge = 10000;
        if (v >= lo && v <= hi)
            return 256;
        const int d = v < lo ? lo - v : v - hi;
        return d >= edge ? 0 : 256 - d * 256 / edge;
    };
    return std::min(inside(cb, 77000, 127000), inside(cr, 133000, 173000));
}

int Smooth(const QImage* pSrc, QImage* pDst, const tagKV_FaceSmooth_PARAM& param, const std::atomic<int>& stop)
{
    if (!pSrc || !pDst || pSrc->isNull() || pDst->isNull() || pSrc->size() != pDst->size() || !Is32Bit(*pSrc)
        || !Is32Bit(*pDst))
        return -2;
    const int w = pSrc->width();
    const int h = pSrc->height();
    const int radius = std::clamp(param.MaskSize == 0 ? 3 : int(param.MaskSize), 1, 15);
    const int strength = std::min(param.nReserved[0] == 0 ? 80 : int(param.nReserved[0]), 100);
    const int threshold = param.nReserved[1] == 0 ? 24 : int(param.nReserved[1]);

    QRect area(0, 0, w, h);
    if (param.Mode == 1)
        area = area.intersected(QRect(param.X, param.Y, param.W, param.H));

    // Work from a private copy: source and destination may be one image.
    const QImage in = pSrc->copy();
    if (in.isNull())
        return -2;
    if (pDst != pSrc || pDst->constBits() != pSrc->constBits()) {
        for (int y = 0; y < h; ++y)
            std::memcpy(pDst->scanLine(y), in.constScanLine(y), size_t(w) * 4);
    }
    if (area.isEmpty())
        return 1;

    // The lightness and the colour bytes as planes of their own, so that
    // the window sums below run over plain bytes.
    // The window sums read up to 32 bytes from a window row's first column;
    // the planes carry that much more at their end.
    const size_t planeSize = size_t(w) * h + 32;
    std::vector<uint8_t> luma(planeSize), red(planeSize), green(planeSize), blue(planeSize);
    for (int y = 0; y < h; ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        const size_t row = size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            luma[row + x] = uint8_t(Luma(p[x]));
            red[row + x] = uint8_t(qRed(p[x]));
            green[row + x] = uint8_t(qGreen(p[x]));
            blue[row + x] = uint8_t(qBlue(p[x]));
        }
    }

    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (stop.load())
            return -1;
        const QRgb* pIn = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        QRgb* pOut = reinterpret_cast<QRgb*>(pDst->scanLine(y));
        const int y0 = std::max(0, y - radius);
        const int y1 = std::min(h - 1, y + radius);
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = pIn[x];
            const int mask = SkinWeight(qRed(c), qGreen(c), qBlue(c));
            if (mask == 0)
                continue;
            // Sigma filter: average only neighbours of similar lightness, so
            // that edges stay sharp.
            const int l = luma[size_t(y) * w + x];
            const int x0 = std::max(0, x - radius);
            const int span = std::min(w - 1, x + radius) - x0 + 1; // at most 31
            int sr = 0, sg = 0, sb = 0, n = 0;
            WindowSums(luma.data(), red.data(), green.data(), blue.data(), size_t(y0) * w + x0, size_t(w), y1 - y0 + 1,
                       span, l, threshold, &sr, &sg, &sb, &n);
            const int k = mask * strength / 100; // 0 to 256
            auto mix = [k, n](int v, int sum) { return v + ((sum / n - v) * k) / 256; };
            pOut[x] = qRgba(mix(qRed(c), sr), mix(qGreen(c), sg), mix(qBlue(c), sb), qAlpha(c));
        }
    }
    return 1;
}

void SwapBlock(tagKV_FaceSmooth_PARAM* pBlock)
{
    CKVTool5 tool;
    auto swap = [&tool](void* p, int n) { tool.ByteSwap(static_cast<unsigned char*>(p), n); };
    swap(&pBlock->X, 2);
    swap(&pBlock->Y, 2);
    swap(&pBlock->W, 2);
    swap(&pBlock->H, 2);
    swap(&pBlock->MaskSize, 2);
    for (int16_t& v : pBlock->wReserved)
        swap(&v, 2);
    for (int32_t& v : pBlock->lReserved)
        swap(&v, 4);
}

} // namespace facesmooth
