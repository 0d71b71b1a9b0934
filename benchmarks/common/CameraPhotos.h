#ifndef TESSEL_BENCH_CAMERA_PHOTOS_H
#define TESSEL_BENCH_CAMERA_PHOTOS_H

// Photos for the benchmarks that read picture files: what a camera's JPEG
// holds once decoded, not flat fills. Smooth light across the frame, objects
// with hard edges, fine texture, and sensor noise in every channel, so that
// a file is as large and as slow to decode as a real photo of its size.
// iGrain is the noise's spread (about 12 for a camera at base sensitivity,
// 40 and more for a dense, grainy picture).

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>

namespace tessel::bench {

inline QImage MakeCameraPhoto(int w, int h, uint32_t uSeed, int iGrain = 12)
{
    QImage img(w, h, QImage::Format_RGB32);
    uint32_t s = uSeed * 2654435761u + 1u;
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    const int r0 = 60 + int(next() % 120), g0 = 60 + int(next() % 120), b0 = 60 + int(next() % 120);
    for (int y = 0; y < h; ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double fy = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w;
            // Light and a texture of a few pixels' period (foliage, fabric).
            const double light = 0.6 + 0.4 * std::sin(3.1 * fx + 1.7 * fy + uSeed);
            const int tex = int(18 * std::sin(x * 0.9 + std::sin(y * 0.13) * 3) * std::cos(y * 0.7));
            const uint32_t n = next();
            const int nr = int(n % uint32_t(2 * iGrain + 1)) - iGrain;
            const int ng = int((n >> 10) % uint32_t(2 * iGrain + 1)) - iGrain;
            const int nb = int((n >> 20) % uint32_t(2 * iGrain + 1)) - iGrain;
            p[x] = qRgb(qBound(0, int(r0 * light) + tex + nr, 255), qBound(0, int(g0 * light) + tex + ng, 255),
                        qBound(0, int(b0 * light) + tex + nb, 255));
        }
    }
    // Objects: hard-edged shapes of their own colours, some with the grain
    // left on them.
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        const int cx = int(next() % uint32_t(w)), cy = int(next() % uint32_t(h));
        const int rw = w / 40 + int(next() % uint32_t(w / 8 + 1)), rh = h / 40 + int(next() % uint32_t(h / 8 + 1));
        QColor c(int(next() % 256), int(next() % 256), int(next() % 256), 120 + int(next() % 100));
        painter.setPen(QPen(c.darker(160), 1 + int(next() % 4)));
        painter.setBrush(c);
        if (i % 2)
            painter.drawEllipse(cx, cy, rw, rh);
        else
            painter.drawRect(cx, cy, rw, rh);
    }
    return img;
}

} // namespace tessel::bench

#endif
