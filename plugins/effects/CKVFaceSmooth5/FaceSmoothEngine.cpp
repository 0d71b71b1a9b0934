#include "FaceSmoothEngine.h"

#include "KVTool5.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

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

    std::vector<uint8_t> luma(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        for (int x = 0; x < w; ++x)
            luma[size_t(y) * w + x] = uint8_t(Luma(p[x]));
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
            const int x1 = std::min(w - 1, x + radius);
            int sr = 0, sg = 0, sb = 0, n = 0;
            for (int yy = y0; yy <= y1; ++yy) {
                const QRgb* pRow = reinterpret_cast<const QRgb*>(in.constScanLine(yy));
                const uint8_t* pL = luma.data() + size_t(yy) * w;
                for (int xx = x0; xx <= x1; ++xx) {
                    if (std::abs(int(pL[xx]) - l) > threshold)
                        continue;
                    const QRgb q = pRow[xx];
                    sr += qRed(q);
                    sg += qGreen(q);
                    sb += qBlue(q);
                    ++n;
                }
            }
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
