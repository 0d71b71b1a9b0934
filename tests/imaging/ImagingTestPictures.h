#ifndef IMAGING_TEST_PICTURES_H
#define IMAGING_TEST_PICTURES_H

// Test pictures of the imaging tests, and how far two pictures differ.

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace imagingtest {

// Noise over a gradient: every weight of every tap shows in the sums.
inline QImage NoisePicture(int w, int h, QImage::Format format, bool boTranslucent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    uint32_t seed = uint32_t(w) * 2654435761u ^ uint32_t(h);
    for (int y = 0; y < h; ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int n = int((seed >> 16) & 0x3f);
            const int r = (x * 191 / std::max(1, w) + n) & 0xff;
            const int g = (y * 223 / std::max(1, h) + 2 * n) & 0xff;
            const int b = ((x + y) * 7 + n * 3) & 0xff;
            const int a = boTranslucent ? int((seed >> 8) & 0xff) : 255;
            p[x] = qRgba(r, g, b, a);
        }
    }
    return image.convertToFormat(format);
}

// The largest difference of one channel between two pictures, or -1 when
// their sizes or formats differ.
inline int LargestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return -1;
    const int n = a.width() * a.depth() / 8;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int i = 0; i < n; ++i)
            worst = std::max(worst, std::abs(int(p[i]) - int(q[i])));
    }
    return worst;
}

} // namespace imagingtest

#endif
