// The face-smoothing engine against the sigma filter written out pixel by
// pixel: every neighbour within the radius whose lightness lies within the
// threshold of the centre's is averaged, and the average is mixed in by the
// skin weight and the strength.

#include "FaceSmoothEngine.h"

#include <QImage>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// The weights add up to 256, so a grey keeps its value (200 gives 200) and the result stays within
// 0 ... 255.
int Luma(QRgb c)
{
    return (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c)) >> 8;
}

// Reads src and writes to a copy, so a pixel already smoothed never enters a later average, and
// pixels outside the area or without skin weight keep their source value.
QImage Reference(const QImage& src, const tagKV_FaceSmooth_PARAM& param)
{
    const int w = src.width();
    const int h = src.height();
    // 0 selects the default radius 3; 40 is limited to 15.
    const int radius = std::clamp(param.MaskSize == 0 ? 3 : int(param.MaskSize), 1, 15);
    const int strength = std::min(param.nReserved[0] == 0 ? 80 : int(param.nReserved[0]), 100);
    const int threshold = param.nReserved[1] == 0 ? 24 : int(param.nReserved[1]);
    QRect area(0, 0, w, h);
    // Only the pixels written are confined to the rectangle: 40, 5, 30 x 10 on a 50 x 30 picture
    // leaves x 40 ... 49. The averages below still take neighbours from outside it.
    if (param.Mode == 1)
        area = area.intersected(QRect(param.X, param.Y, param.W, param.H));
    QImage out = src.copy();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = src.pixel(x, y);
            const int mask = facesmooth::SkinWeight(qRed(c), qGreen(c), qBlue(c));
            if (mask == 0)
                continue;
            int sr = 0, sg = 0, sb = 0, n = 0;
            for (int yy = std::max(0, y - radius); yy <= std::min(h - 1, y + radius); ++yy)
                for (int xx = std::max(0, x - radius); xx <= std::min(w - 1, x + radius); ++xx) {
                    const QRgb q = src.pixel(xx, yy);
                    if (std::abs(Luma(q) - Luma(c)) > threshold)
                        continue;
                    sr += qRed(q);
                    sg += qGreen(q);
                    sb += qBlue(q);
                    // The centre differs from itself by 0 and is always counted, so n is at least
                    // 1 when mix divides by it.
                    ++n;
                }
            const int k = mask * strength / 100;
            // Both divisions cut towards zero, and an exact match depends on that. With v = 100,
            // an average of 90 and k = 80, -800 / 256 gives -3 and the result 97, where a right
            // shift would give 96.
            auto mix = [k, n](int v, int sum) { return v + ((sum / n - v) * k) / 256; };
            out.setPixel(x, y, qRgba(mix(qRed(c), sr), mix(qGreen(c), sg), mix(qBlue(c), sb), qAlpha(c)));
        }
    return out;
}

// Skin tones with noise, dark and light patches (neighbours beyond the
// threshold) and a varying alpha byte.
QImage Picture(int w, int h, uint32_t seed)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps, so the same seed repeats the same picture on every run.
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 27);
            // Tiles of 6 x 5 pixels take 0, 40 or 80. The 80 lifts the lightness by about 27 and
            // the noise by up to 31, so neighbours fall on both sides of the default threshold 24.
            const int patch = ((x / 6 + y / 5) % 3) * 40;
            img.setPixel(x, y, qRgba(std::min(255, 170 + n + patch / 2), 120 + n + patch / 3, 95 + n, int(seed >> 8) & 255));
        }
    return img;
}

} // namespace

class TestFaceSmooth : public QObject
{
    Q_OBJECT

private slots:
    void sigmaFilter_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("strength");
        QTest::addColumn<QRect>("rect"); // mode 1 when not null
        QTest::newRow("defaults") << QSize(40, 30) << 0 << 0 << 0 << QRect();
        QTest::newRow("radius 1, threshold 1") << QSize(23, 17) << 1 << 1 << 100 << QRect();
        QTest::newRow("radius 8: window wider than 16") << QSize(61, 29) << 8 << 24 << 60 << QRect();
        // At 255 no neighbour is rejected, which leaves a plain average over up to 31 x 31 pixels.
        QTest::newRow("radius 15, threshold 255") << QSize(70, 40) << 15 << 255 << 100 << QRect();
        QTest::newRow("radius beyond 15 is 15") << QSize(33, 45) << 40 << 30 << 80 << QRect();
        QTest::newRow("window wider than the picture") << QSize(9, 50) << 15 << 60 << 90 << QRect();
        QTest::newRow("one pixel") << QSize(1, 1) << 5 << 0 << 0 << QRect();
        QTest::newRow("rectangle at the right edge") << QSize(50, 30) << 6 << 20 << 70 << QRect(40, 5, 30, 10);
    }
    void sigmaFilter()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QFETCH(int, threshold);
        QFETCH(int, strength);
        QFETCH(QRect, rect);
        tagKV_FaceSmooth_PARAM param;
        std::memset(&param, 0, sizeof param);
        param.Version = 1;
        param.MaskSize = uint16_t(radius);
        param.nReserved[0] = uint8_t(strength);
        param.nReserved[1] = uint8_t(threshold);
        if (!rect.isNull()) {
            param.Mode = 1;
            param.X = uint16_t(rect.x());
            param.Y = uint16_t(rect.y());
            param.W = uint16_t(rect.width());
            param.H = uint16_t(rect.height());
        }
        const QImage src = Picture(size.width(), size.height(), uint32_t(size.width() * 31 + radius));
        // Filled with black so that a pixel Smooth does not write shows up, including those
        // outside the rectangle, which must arrive as copies of the source.
        QImage dst(size, QImage::Format_ARGB32);
        dst.fill(Qt::black);
        std::atomic<int> stop{0};
        QCOMPARE(facesmooth::Smooth(&src, &dst, param, stop), 1);
        const QImage expected = Reference(src, param);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (dst.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QString("pixel %1, %2: %3, not %4")
                                         .arg(x).arg(y).arg(dst.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16)));
        // In place gives the same picture.
        QImage same = src.copy();
        // Results overwrite the input here, so the engine must not average values it has already
        // changed.
        QCOMPARE(facesmooth::Smooth(&same, &same, param, stop), 1);
        QCOMPARE(same, expected);
    }
};

QTEST_GUILESS_MAIN(TestFaceSmooth)
#include "tst_facesmooth.moc"
