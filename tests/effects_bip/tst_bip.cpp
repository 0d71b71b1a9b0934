// CKVBIP5: argument checks, sharpening, saturation, light enhancement, the
// block machinery and the kind-6 records.

#include "CKVBIP5.h"
#include "CKVBIPDoc.h"
#include "EffectsTestSupport.h"
#include "KVTool5.h"
#include "KvBlockDetail.h"
#include "KvCpu.h"
#include "KvFileFormat.h"
#include "TestSupport.h"

#include <QImage>
#include <QTemporaryFile>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using tessel::test::FlatImage;
using tessel::test::SamePixels;

// A deterministic picture with every kind of local structure.
QImage Pattern(int w, int h, QImage::Format f = QImage::Format_ARGB32)
{
    // The colours are always written in ARGB32 and converted last, so the same w and h give the
    // same starting picture for every format. A format without an alpha channel loses the alpha
    // ramp in that conversion.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red climbs by 37 a column and wraps at 256, so it has hard edges between gentle
            // steps: in row 0, x = 6 gives 222 and x = 7 gives 259 % 256 = 3.
            const int r = (x * 37 + y * 11) % 256;
            const int g = (x * x + y * 7) % 256;
            // Integer division makes blue constant over cells of 3 x 2 pixels: x = 0..2 with y =
            // 0..1 gives 0, and x = 3 jumps to 50.
            const int b = ((x / 3) * 50 + (y / 2) * 30) % 256;
            // Alpha changes from pixel to pixel, so a filter that copies or overwrites the fourth
            // byte shows up in the comparisons.
            img.setPixel(x, y, qRgba(r, g, b, (x + y) % 256));
        }
    return f == QImage::Format_ARGB32 ? img : img.convertToFormat(f);
}

// Mode 1 is the soft filter, 2 the adaptive one and 3 the strong one in the rows below. With the
// default max of 100 and offset of 0, val reads as a percentage of full strength.
tagKVSHARPEN_PARAM Sharpen(uint8_t mode, uint8_t val, uint8_t max = 100, uint8_t offset = 0)
{
    tagKVSHARPEN_PARAM p;
    // Clearing the whole block sets nMin and nReserved to 0 and also gives any padding a known
    // value. The record tests compare blocks with memcmp and depend on that.
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.Mode = mode;
    p.nMax = max;
    p.nVal = val;
    p.nOffset = offset;
    return p;
}

// Both offsets and Mode stay 0 from the memset. An offset of 0 selects the full span on its side
// of the neutral level, as the rows of saturationLevel show, so val runs from -100 (grey) to 100
// (full).
tagKVBIP_PARAM Saturation(int16_t val, int16_t mn = -100, int16_t mx = 100)
{
    tagKVBIP_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.nMin = mn;
    p.nMax = mx;
    p.nVal = val;
    return p;
}

// Mode 0 means off and the tests run the filter with mode 1. fRate and fGamma stay 0.
tagKVLIGHT_ENH_PARAM Light(uint8_t mode)
{
    tagKVLIGHT_ENH_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.Mode = mode;
    return p;
}

// The alpha bytes of two 32-bit images agree.
bool SameAlpha(const QImage& a, const QImage& b)
{
    // The loop takes its bounds from a, so b must be at least as large. Both images must have four
    // bytes a pixel, because the alpha is read straight from byte 3 of each pixel.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.constScanLine(y)[4 * x + 3] != b.constScanLine(y)[4 * x + 3])
                return false;
    return true;
}

// A picture of noise from a fixed seed: kind 0 colour noise, 1 grey noise
// in 120..128, 2 two greys (low, high) in cells cellWidth x 3 pixels, 3 a
// diagonal grey gradient with noise.
QImage NoisePicture(int width, int height, int kind, uint32_t seed, int cellWidth, int low, int high)
{
    // The picture depends on the arguments alone. The seed is a by-value parameter that the lambda
    // advances, so each call starts the sequence afresh and a failing block or column can be
    // reproduced.
    QImage img(width, height, QImage::Format_ARGB32);
    auto next = [&seed] {
        // A linear congruential step that wraps modulo 2^32. The top byte is used because the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 24);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // One number is drawn for every pixel, even for kind 2, which then replaces it. Kind 1
            // folds it into 120 + 0..8, and kind 3 adds 0..22 to the ramp and cuts the sum at 255.
            int v = next();
            if (kind == 1)
                v = 120 + v % 9;
            else if (kind == 2)
                v = (x / cellWidth + y / 3) % 2 ? high : low;
            else if (kind == 3)
                v = std::min(255, (x + y) * 255 / (width + height) + v % 23);
            // Only kind 0 draws separate green and blue values; the other kinds repeat v and stay
            // grey.
            img.setPixel(x, y, qRgb(v, kind == 0 ? next() : v, kind == 0 ? next() : v));
        }
    return img;
}

// The whole picture as the block statistics read it.
KvBipImage SourceView(const QImage& img)
{
    // The view holds a bare pointer into the image and owns nothing. The image must outlive it and
    // must not be written to afterwards, since a write may detach the pixels to another address.
    KvBipImage view;
    view.pSrc = img.constBits();
    view.iWidth = img.width();
    view.iHeight = img.height();
    view.iSrcBpl = int(img.bytesPerLine());
    return view;
}

} // namespace

// Qt Test runs the private slots in order and feeds each slot the rows of its _data partner. Calls
// through m_pPlugin go to the loaded library, while the static functions and the locally built
// objects are the engine linked into the test.
class TestBip : public QObject
{
    Q_OBJECT

private:
    // Creates and releases the plug-in object, so it is a member and outlives all test functions.
    CKVTool5 m_tool;
    // One object serves all tests, so no test may rely on settings left by another. Each call gets
    // its whole parameter block from the caller.
    CKVBIP5* m_pPlugin = nullptr;

private slots:
    void initTestCase()
    {
        // The library is looked up in the folder of the built program, so it has to be built
        // before this test runs. If the pointer is null, the failing QVERIFY here keeps Qt Test
        // from running any test function, and none of them checks it again.
        m_pPlugin = static_cast<CKVBIP5*>(m_tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKVBIP5"));
        QVERIFY(m_pPlugin);
    }
    // The object goes back through the tool that created it and is not deleted directly.
    void cleanupTestCase() { m_tool.ReleaseRZ7Class(&m_pPlugin); }

    // ---- Argument checks ----------------------------------------------------------

    void formatsAndSizes_data()
    {
        // Formats travel through the table as int and are cast back in the test. The rows pin the
        // rule: source and destination need the same format and the same size, and a 16-bit format
        // is refused even when both sides agree.
        QTest::addColumn<int>("srcFormat");
        QTest::addColumn<int>("dstFormat");
        QTest::addColumn<QSize>("dstSize");
        QTest::addColumn<int>("expected");
        QTest::newRow("rgb16 both") << int(QImage::Format_RGB16) << int(QImage::Format_RGB16) << QSize(20, 20) << -2;
        QTest::newRow("rgb32 to argb32") << int(QImage::Format_RGB32) << int(QImage::Format_ARGB32) << QSize(20, 20) << -2;
        QTest::newRow("height differs") << int(QImage::Format_ARGB32) << int(QImage::Format_ARGB32) << QSize(20, 19) << -2;
        QTest::newRow("width differs") << int(QImage::Format_RGB888) << int(QImage::Format_RGB888) << QSize(21, 20) << -2;
        QTest::newRow("rgb32") << int(QImage::Format_RGB32) << int(QImage::Format_RGB32) << QSize(20, 20) << 1;
        QTest::newRow("argb32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied)
                                              << int(QImage::Format_ARGB32_Premultiplied) << QSize(20, 20) << 1;
        QTest::newRow("rgb888") << int(QImage::Format_RGB888) << int(QImage::Format_RGB888) << QSize(20, 20) << 1;
    }
    void formatsAndSizes()
    {
        QFETCH(int, srcFormat);
        QFETCH(int, dstFormat);
        QFETCH(QSize, dstSize);
        QFETCH(int, expected);
        QImage src = Pattern(20, 20, QImage::Format(srcFormat));
        QImage dst(dstSize, QImage::Format(dstFormat));
        dst.fill(Qt::black);
        const QImage before = dst;
        // The three parameter blocks all ask for real work. A strength of 0 or a light mode of 0
        // would take an early way out and the format check would not be what is measured.
        tagKVSHARPEN_PARAM sp = Sharpen(1, 50);
        tagKVBIP_PARAM bp = Saturation(50);
        tagKVLIGHT_ENH_PARAM lp = Light(1);
        QCOMPARE(m_pPlugin->ApplySharpeImage(&src, &dst, &sp), expected);
        QCOMPARE(m_pPlugin->ApplySaturateImage(&src, &dst, &bp), expected);
        QCOMPARE(m_pPlugin->ApplyLightEnhanceImage(&src, &dst, &lp), expected);
        // A refused call must leave the destination alone. Accepted calls have overwritten it
        // three times by now, so nothing is compared for them.
        if (expected != 1)
            QVERIFY(SamePixels(dst, before));
    }

    void nullArguments()
    {
        QImage img = Pattern(20, 20);
        tagKVSHARPEN_PARAM sp = Sharpen(1, 50);
        // One argument is null at a time, so each check is hit on its own. The same image may
        // serve as source and destination, which means the -2 cannot come from the aliasing.
        QCOMPARE(m_pPlugin->ApplySharpeImage(nullptr, &img, &sp), -2);
        QCOMPARE(m_pPlugin->ApplySharpeImage(&img, nullptr, &sp), -2);
        QCOMPARE(m_pPlugin->ApplySharpeImage(&img, &img, nullptr), -2);
        QCOMPARE(m_pPlugin->ApplySaturateImage(&img, &img, nullptr), -2);
        QCOMPARE(m_pPlugin->ApplyLightEnhanceImage(&img, &img, nullptr), -2);
        // This entry point answers -2 even with complete, valid arguments, so the result says
        // nothing about null here.
        QCOMPARE(m_pPlugin->ApplySharpBlurImage(&img, &img, &sp), -2);
        QCOMPARE(m_pPlugin->ApplySharpBlurImage(nullptr, nullptr, nullptr), -2);
    }

    void lightEnhancementOffTouchesNothing()
    {
        QImage src = Pattern(30, 30);
        // The destination has another size on purpose. With the filter on, 12 x 7 against 30 x 30
        // would give -2; the expected 0 shows that the mode is looked at before the sizes.
        QImage dst = FlatImage(12, 7, 0xff102030);
        const QImage before = dst;
        tagKVLIGHT_ENH_PARAM lp = Light(0);
        QCOMPARE(m_pPlugin->ApplyLightEnhanceImage(&src, &dst, &lp), 0);
        QVERIFY(SamePixels(dst, before));
    }

    // Images too small for a filter are refused and the destination stays.
    void tooSmall_data()
    {
        QTest::addColumn<int>("op"); // 0 standard sharpening, 1 adaptive, 2 light
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("expected");
        QTest::newRow("standard 2 rows") << 0 << QSize(20, 2) << -2;
        QTest::newRow("standard 3 rows") << 0 << QSize(20, 3) << 1;
        // Adaptive sharpening has three outcomes: 8 rows or 8 columns are refused with -2, 10 rows
        // end with 0 and nothing written, and 18 x 18 runs and gives 1. A caller must not take 0
        // for success.
        QTest::newRow("adaptive 8 rows") << 1 << QSize(40, 8) << -2;
        QTest::newRow("adaptive 8 columns") << 1 << QSize(8, 40) << -2;
        QTest::newRow("adaptive 10 rows: blocks 1 pixel high") << 1 << QSize(40, 10) << 0;
        QTest::newRow("adaptive 18 x 18") << 1 << QSize(18, 18) << 1;
        QTest::newRow("light 9 rows") << 2 << QSize(40, 9) << -2;
        QTest::newRow("light 9 columns") << 2 << QSize(9, 40) << -2;
        QTest::newRow("light 10 x 10") << 2 << QSize(10, 10) << 1;
    }
    void tooSmall()
    {
        QFETCH(int, op);
        QFETCH(QSize, size);
        QFETCH(int, expected);
        QImage src = Pattern(size.width(), size.height());
        // A colour that is neither black nor transparent, so clearing the destination before the
        // refusal would be noticed as well.
        QImage dst = FlatImage(size.width(), size.height(), 0x80402010);
        const QImage before = dst;
        // Op 1 becomes mode 2 and op 0 becomes mode 3. For op 2 the sharpening block is filled but
        // not passed on.
        tagKVSHARPEN_PARAM sp = Sharpen(op == 1 ? 2 : 3, 100);
        tagKVLIGHT_ENH_PARAM lp = Light(1);
        const int r = op == 2 ? m_pPlugin->ApplyLightEnhanceImage(&src, &dst, &lp)
                              : m_pPlugin->ApplySharpeImage(&src, &dst, &sp);
        QCOMPARE(r, expected);
        if (expected != 1)
            QVERIFY(SamePixels(dst, before));
    }

    // ---- Sharpening -----------------------------------------------------------------

    void strength_data()
    {
        QTest::addColumn<int>("val");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("s");
        QTest::newRow("full, offset 0 means 255") << 100 << 100 << 0 << 255;
        // 255 x 50 / 100 is 127.5 and rounds up to 128.
        QTest::newRow("half") << 50 << 100 << 0 << 128;
        QTest::newRow("value above max") << 200 << 100 << 0 << 255;
        // A non-zero offset replaces 255 as the strength at full value: 100 x 30 / 100 = 30.
        QTest::newRow("offset 100") << 30 << 100 << 100 << 30;
        // A maximum of 0 leaves no range to scale by, so the strength must be 0 and not the result
        // of a division by zero.
        QTest::newRow("max 0") << 50 << 0 << 0 << 0;
        QTest::newRow("value 0") << 0 << 100 << 0 << 0;
    }
    void strength()
    {
        QFETCH(int, val);
        QFETCH(int, max);
        QFETCH(int, offset);
        QFETCH(int, s);
        QCOMPARE(SharpenStrength(Sharpen(1, uint8_t(val), uint8_t(max), uint8_t(offset))), s);
    }

    void constants()
    {
        // Strength 255 is the top of the range. The soft gain 1.9921875 is 255 / 128. The limit L
        // is the same for both filters, 160 / 3, and is compared with a tolerance because the
        // decimal written here is cut off.
        const CDoSharp::Constants soft = CDoSharp::For(255, true);
        QCOMPARE(soft.w, 1.0 / 36.0);
        QCOMPARE(soft.g, 1.9921875);
        QCOMPARE(soft.T, 0.0);
        QVERIFY(qAbs(soft.L - 53.333333) < 1e-5);
        const CDoSharp::Constants strong = CDoSharp::For(255, false);
        QCOMPARE(strong.w, 1.0 / 12.0);
        QCOMPARE(strong.g, 3.0);
        QCOMPARE(strong.T, 8.0);
        QVERIFY(qAbs(strong.L - 53.333333) < 1e-5);
    }

    void strengthZeroCopiesEverything()
    {
        // The picture has only 2 rows, too few for either filter. Getting 1 therefore shows that
        // strength 0 is handled before the size check.
        QImage src = Pattern(16, 2);
        QImage dst = FlatImage(16, 2, 0x00000000);
        tagKVSHARPEN_PARAM sp = Sharpen(3, 0);
        QCOMPARE(m_pPlugin->ApplySharpeImage(&src, &dst, &sp), 1); // 2 rows are fine when nothing is done
        // This path is a plain copy that carries the alpha along, while a real filter run leaves
        // the destination's fourth byte alone.
        QVERIFY(SamePixels(src, dst));
        // The third argument sets the maximum to 0, the other way to reach strength 0, this time
        // with the adaptive mode.
        sp = Sharpen(2, 50, 0);
        dst.fill(0);
        QCOMPARE(m_pPlugin->ApplySharpeImage(&src, &dst, &sp), 1);
        QVERIFY(SamePixels(src, dst));
    }

    // A bright pixel (130) in a 5 x 5 field of 100, at full strength.
    void standardSharpeningValues_data()
    {
        // Both rows fit weights of 6 for an edge neighbour and 3 for a corner one, 36 in all. With
        // w = 1/36 the centre difference of 30 stays 30, an edge neighbour gets -5 and a corner
        // -2.5; with w = 1/12 these become 90, -15 and -7.5.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("edgeNeighbour");
        QTest::addColumn<int>("cornerNeighbour");
        QTest::addColumn<int>("far");
        // soft: d = 30, -5, -2.5 times 1.9921875, limited to 53.33
        QTest::newRow("soft") << 1 << 183 << 90 << 95 << 100;
        // strong: d = 90, -15, -7.5; threshold 8, gain 3
        QTest::newRow("strong") << 3 << 183 << 79 << 100 << 100;
    }
    void standardSharpeningValues()
    {
        QFETCH(int, mode);
        QFETCH(int, centre);
        QFETCH(int, edgeNeighbour);
        QFETCH(int, cornerNeighbour);
        QFETCH(int, far);
        // The source alpha of 7 and the destination alpha of 99 differ, so the last check can tell
        // a kept byte from a copied one.
        QImage src = FlatImage(5, 5, qRgba(100, 100, 100, 7));
        src.setPixel(2, 2, qRgba(130, 130, 130, 7));
        QImage dst = FlatImage(5, 5, qRgba(0, 0, 0, 99));
        tagKVSHARPEN_PARAM sp = Sharpen(uint8_t(mode), 100);
        QCOMPARE(m_pPlugin->ApplySharpeImage(&src, &dst, &sp), 1);
        QCOMPARE(qRed(dst.pixel(2, 2)), centre);
        QCOMPARE(qBlue(dst.pixel(2, 2)), centre);
        QCOMPARE(qGreen(dst.pixel(2, 1)), edgeNeighbour);
        QCOMPARE(qGreen(dst.pixel(3, 2)), edgeNeighbour);
        QCOMPARE(qGreen(dst.pixel(1, 1)), cornerNeighbour);
        // This pixel lies on the picture's border and two columns and rows from the bright one, so
        // it covers the border handling and the reach of the filter together.
        QCOMPARE(qGreen(dst.pixel(0, 4)), far);
        QCOMPARE(qAlpha(dst.pixel(2, 2)), 99); // the fourth byte is never written
    }

    void flatImagesStayFlat_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("soft") << 1;
        QTest::newRow("adaptive") << 2;
        QTest::newRow("strong") << 3;
    }
    void flatImagesStayFlat()
    {
        QFETCH(int, mode);
        QImage src = FlatImage(40, 30, qRgba(90, 150, 200, 255));
        // The destination starts with alpha 255 like the source. The filters do not write that
        // byte, so a different start would make the whole-pixel comparison fail.
        QImage dst = FlatImage(40, 30, qRgba(0, 0, 0, 255));
        tagKVSHARPEN_PARAM sp = Sharpen(uint8_t(mode), 100);
        QCOMPARE(m_pPlugin->ApplySharpeImage(&src, &dst, &sp), 1);
        QVERIFY(SamePixels(src, dst));
    }

    // Every filter gives the same result in place as into another image, and
    // never writes the fourth byte.
    void inPlace_data()
    {
        // Ops 1 to 3 double as the sharpening mode, 4 and 5 are saturation up and down, and 6 is
        // light enhancement.
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("format");
        const int formats[] = {QImage::Format_ARGB32, QImage::Format_RGB888};
        for (int f : formats) {
            const char* fn = f == QImage::Format_RGB888 ? "rgb888" : "argb32";
            QTest::newRow(qPrintable(QString("soft %1").arg(fn))) << 1 << f;
            QTest::newRow(qPrintable(QString("adaptive %1").arg(fn))) << 2 << f;
            QTest::newRow(qPrintable(QString("strong %1").arg(fn))) << 3 << f;
            QTest::newRow(qPrintable(QString("saturation up %1").arg(fn))) << 4 << f;
            QTest::newRow(qPrintable(QString("saturation down %1").arg(fn))) << 5 << f;
            QTest::newRow(qPrintable(QString("light %1").arg(fn))) << 6 << f;
        }
    }
    void inPlace()
    {
        QFETCH(int, op);
        QFETCH(int, format);
        // The odd width leaves a remainder after steps of eight pixels, and in RGB888 a row of 61
        // x 3 = 183 bytes is padded to 184, so a filter that ignored the line length would drift.
        const QImage src = Pattern(61, 47, QImage::Format(format));
        QImage other(src.size(), src.format());
        other.fill(Qt::transparent);
        // A deep copy: the in-place run writes here while src stays as the reference.
        QImage same = src.copy();
        tagKVSHARPEN_PARAM sp = Sharpen(uint8_t(op), 80);
        // Only op 4 gets the upward setting. Every other op gets -40, which matters for op 5
        // alone.
        tagKVBIP_PARAM bp = Saturation(op == 4 ? 60 : -40);
        tagKVLIGHT_ENH_PARAM lp = Light(1);
        auto run = [&](QImage* s, QImage* d) {
            if (op <= 3)
                return m_pPlugin->ApplySharpeImage(s, d, &sp);
            if (op <= 5)
                return m_pPlugin->ApplySaturateImage(s, d, &bp);
            return m_pPlugin->ApplyLightEnhanceImage(s, d, &lp);
        };
        // The filters take non-const pointers, so the first run gets its own copy, which can then
        // be compared with the untouched src.
        QImage srcCopy = src.copy();
        QCOMPARE(run(&srcCopy, &other), 1);
        QVERIFY(SamePixels(srcCopy, src)); // the source is not changed
        QCOMPARE(run(&same, &same), 1);
        // a and b share pixels with the results until a.scanLine() below detaches a, so other
        // keeps what the filter wrote.
        QImage a = other, b = same;
        // In a four-byte format the two results must differ in byte 3: the separate destination
        // keeps its 0, the in-place one keeps the source alpha. Both are checked, then b's alpha
        // is moved into a so that one whole-image comparison can cover the colours.
        if (format == QImage::Format_ARGB32) {
            // the destination kept its own fourth byte: 0 from the fill
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    QCOMPARE(int(a.constScanLine(y)[4 * x + 3]), 0);
            QVERIFY(SameAlpha(b, src));
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    uchar* p = a.scanLine(y) + 4 * x;
                    p[3] = b.constScanLine(y)[4 * x + 3];
                }
        }
        QVERIFY(SamePixels(a, b));
        // Without this a filter that returned 1 and did nothing would pass all the checks above
        // for RGB888.
        QVERIFY(!SamePixels(b, src)); // the filter did something
    }

    // ---- Saturation -----------------------------------------------------------------

    void saturationLevel_data()
    {
        // Level 128 is neutral, 0 is grey and 255 is full. offN and offP narrow the span below and
        // above 128, and 0 in either stands for the full span.
        QTest::addColumn<int>("val");
        QTest::addColumn<int>("mn");
        QTest::addColumn<int>("mx");
        QTest::addColumn<int>("offN");
        QTest::addColumn<int>("offP");
        QTest::addColumn<int>("level");
        QTest::newRow("-100") << -100 << -100 << 100 << 0 << 0 << 0;
        QTest::newRow("0") << 0 << -100 << 100 << 0 << 0 << 128;
        QTest::newRow("100") << 100 << -100 << 100 << 0 << 0 << 255;
        QTest::newRow("-50") << -50 << -100 << 100 << 0 << 0 << 63;
        // Half of the 127 levels above 128 is 63.5, so 191.5 rounds to 192.
        QTest::newRow("50") << 50 << -100 << 100 << 0 << 0 << 192;
        // The value is first limited to the maximum of 100, so 300 gives the same level as 100.
        QTest::newRow("beyond range") << 300 << -100 << 100 << 0 << 0 << 255;
        // An empty range gives the neutral level, whatever the value is.
        QTest::newRow("max = min") << 50 << 10 << 10 << 0 << 0 << 128;
        // With a span of 32 above neutral, the full value ends at 128 + 32 = 160. The 64 below
        // plays no part for a positive value.
        QTest::newRow("spans 64 and 32") << 100 << -100 << 100 << 64 << 32 << 160;
        QTest::newRow("span 127 above means 127") << 100 << -100 << 100 << 0 << 127 << 255;
        // A positive value is measured from 0 and not from the minimum: 127 x 20 / 100 = 25.4 on
        // top of 128 gives 153.
        QTest::newRow("positive min") << 20 << 10 << 100 << 0 << 0 << 153;
    }
    void saturationLevel()
    {
        QFETCH(int, val);
        QFETCH(int, mn);
        QFETCH(int, mx);
        QFETCH(int, offN);
        QFETCH(int, offP);
        QFETCH(int, level);
        tagKVBIP_PARAM p = Saturation(int16_t(val), int16_t(mn), int16_t(mx));
        p.nOffsetN = uint8_t(offN);
        p.nOffsetP = uint8_t(offP);
        QCOMPARE(SaturationLevel(p), level);
    }

    void saturationPixels_data()
    {
        QTest::addColumn<int>("val"); // with the dialog's block
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        // The sum of the largest and smallest byte is kept: 200 + 50 = 250 + 0. The middle byte
        // keeps its relative place, here a third of the way up, so it becomes 250 / 3 = 83.
        QTest::newRow("full: 200 100 50") << 100 << qRgb(200, 100, 50) << qRgb(250, 83, 0);
        QTest::newRow("full: order does not matter") << 100 << qRgb(50, 200, 100) << qRgb(0, 250, 83);
        QTest::newRow("full: grey stays") << 100 << qRgb(77, 77, 77) << qRgb(77, 77, 77);
        // The sum 201 is kept as far as bytes allow: half of it is 100.5, which rounds to 101 in
        // all three.
        QTest::newRow("full: difference 1 becomes grey") << 100 << qRgb(100, 101, 100) << qRgb(101, 101, 101);
        QTest::newRow("none: grey at (max + min) / 2") << -100 << qRgb(200, 100, 50) << qRgb(125, 125, 125);
        QTest::newRow("none: rounding") << -100 << qRgb(200, 100, 51) << qRgb(126, 126, 126);
        QTest::newRow("level 192: index 151 is past k = 127") << 50 << qRgb(200, 100, 50) << qRgb(250, 83, 0);
        // 124 + 36 is still 160, and 60 still lies a quarter of the way up: 36 + 88 / 4 = 58.
        QTest::newRow("level 141: k = 229, m = 125 / 229") << 10 << qRgb(120, 60, 40) << qRgb(124, 58, 36);
        // m is about 0.288, and 0.288 x 250 gives a new spread of 72. Around the mean of 125 that
        // makes 161 and 89, and the middle byte lands at 89 + 72 / 3 = 113.
        QTest::newRow("level 63: m = 151 x 125 / 65536") << -50 << qRgb(200, 100, 50) << qRgb(161, 113, 89);
        QTest::newRow("level 63, sum above 255") << -50 << qRgb(250, 200, 100) << qRgb(211, 187, 139);
        // With a sum of 350 the top byte reaches 255 first, so the smallest can only fall to 95.
        // The spread is 160, and the middle byte, two thirds up, becomes 95 + 106.7 = 202.
        QTest::newRow("full, sum above 255") << 100 << qRgb(250, 200, 100) << qRgb(255, 202, 95);
    }
    void saturationPixels()
    {
        QFETCH(int, val);
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        // Source and destination alpha differ, 33 against 44, so the last check proves that the
        // destination's own byte survives.
        QImage src = FlatImage(3, 2, qRgba(qRed(in), qGreen(in), qBlue(in), 33));
        QImage dst = FlatImage(3, 2, qRgba(0, 0, 0, 44));
        tagKVBIP_PARAM p = Saturation(int16_t(val));
        QCOMPARE(m_pPlugin->ApplySaturateImage(&src, &dst, &p), 1);
        const QRgb got = dst.pixel(1, 1);
        QCOMPARE(qRed(got), qRed(out));
        QCOMPARE(qGreen(got), qGreen(out));
        QCOMPARE(qBlue(got), qBlue(out));
        QCOMPARE(qAlpha(got), 44);
    }

    void saturationNeutralCopies()
    {
        QImage src = Pattern(9, 5);
        QImage dst = FlatImage(9, 5, 0);
        // Value 0 gives level 128. That case copies whole pixels, unlike a real run, which leaves
        // byte 3 of the destination as it was.
        tagKVBIP_PARAM p = Saturation(0);
        QCOMPARE(m_pPlugin->ApplySaturateImage(&src, &dst, &p), 1);
        QVERIFY(SamePixels(src, dst)); // alpha included
        // Minimum equal to maximum is neutral as well, so a value of 70 must still give an exact
        // copy.
        p = Saturation(70, 5, 5);
        dst.fill(0);
        QCOMPARE(m_pPlugin->ApplySaturateImage(&src, &dst, &p), 1);
        QVERIFY(SamePixels(src, dst));
    }

    // ---- Light enhancement ----------------------------------------------------------

    void radius_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("r");
        // 625 is an eighth of 3000 + 2000. For 500 x 3000 the same rule would give 437, but the
        // short side limits it to (500 - 1) / 2 = 249. At 10 x 10, 20 / 8 is cut down to 2.
        QTest::newRow("3000 x 2000") << QSize(3000, 2000) << 625;
        QTest::newRow("500 x 3000") << QSize(500, 3000) << 249;
        QTest::newRow("3000 x 500") << QSize(3000, 500) << 249;
        QTest::newRow("10 x 10") << QSize(10, 10) << 2;
    }
    void radius()
    {
        QFETCH(QSize, size);
        QFETCH(int, r);
        QCOMPARE(CLightEnhancement::Radius(size.width(), size.height()), r);
    }

    void gridOf3000x2000()
    {
        int qH = 0, qW = 0;
        // The order turns round inside the call: width before height going in, the step for the
        // height before the one for the width coming out.
        CLightEnhancement::GridSteps(3000, 2000, &qH, &qW);
        QCOMPARE(qH, 20);
        QCOMPARE(qW, 30);
        QCOMPARE(2000 / qH, 100);
        QCOMPARE(3000 / qW, 100);
    }

    void blend_data()
    {
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("D");
        QTest::addColumn<int>("out");
        // v is the colour byte, D the detail added to it, and u the inverted local mean, 255 minus
        // the mean. Mean grey 128 therefore appears as u = 127, and a byte equal to it stays put.
        QTest::newRow("mid grey in mid grey") << 128 << 127 << 0 << 128;
        // A byte of 40 where the mean is 20 gives u = 235. The sum 56.5 is truncated to 56, and in
        // the next row a detail of 10 moves it to 66.
        QTest::newRow("dark in dark: 36.5 + 20") << 40 << 235 << 0 << 56;
        QTest::newRow("dark in dark with detail") << 40 << 235 << 10 << 66;
        QTest::newRow("128 in black: index limited to 255") << 128 << 255 << 0 << 191;
        QTest::newRow("black in black") << 0 << 255 << 0 << 0;
        QTest::newRow("white in white") << 255 << 0 << 0 << 255;
        QTest::newRow("negative clamps to 0") << 0 << 255 << -32 << 0;
        QTest::newRow("above 255 clamps") << 255 << 0 << 32 << 255;
    }
    void blend()
    {
        QFETCH(int, v);
        QFETCH(int, u);
        QFETCH(int, D);
        QFETCH(int, out);
        QCOMPARE(int(CLightEnhancement::Blend(v, u, D)), out);
    }

    // The per-pixel look-up gives exactly the blend of the tone tables.
    void fastBlendIsTheBlend()
    {
        // The tables are fetched once, outside the loops. The loops make 256 x 256 x 65, over four
        // million, comparisons, so a plain test with QFAIL replaces a QCOMPARE for each.
        const CLightEnhancement::BlendIndex& bi = CLightEnhancement::BlendIndices();
        for (int u = 0; u < 256; ++u)
            for (int v = 0; v < 256; ++v)
                for (int D = -32; D <= 32; ++D)
                    if (CLightEnhancement::FastBlend(bi, v, u, D) != CLightEnhancement::Blend(v, u, D))
                        QFAIL(qPrintable(QString("u %1 v %2 D %3").arg(u).arg(v).arg(D)));
    }

    // A row of the blend, on the wide and on the baseline path, is FastBlend
    // of each colour byte, for every inverted mean u, byte v and detail D
    // (beyond the limits of +-32 too), with byte 3 of the destination kept.
    // The rows mix the u of neighbouring pixels; the width leaves a
    // remainder after eight pixels a step.
    void blendRowIsFastBlend_data()
    {
        QTest::addColumn<bool>("baseline");
        QTest::addColumn<int>("run"); // pixels that share an inverted mean
        QTest::newRow("best, a mean a pixel") << false << 1;
        QTest::newRow("best, runs of 12") << false << 12;
        QTest::newRow("best, runs of 40") << false << 40;
        QTest::newRow("baseline") << true << 1;
    }
    void blendRowIsFastBlend()
    {
        QFETCH(bool, baseline);
        QFETCH(int, run);
        const CLightEnhancement::BlendIndex& bi = CLightEnhancement::BlendIndices();
        // 261 pixels are 32 steps of eight and 5 left over, and the first 256 give every byte
        // value once in each channel.
        const int W = 256 + 5;
        std::vector<uint8_t> src(size_t(4 * W)), dst(size_t(4 * W));
        std::vector<int32_t> U(static_cast<size_t>(W));
        std::vector<int> D(static_cast<size_t>(W));
        for (int j = 0; j < W; ++j) {
            src[size_t(4 * j)] = uint8_t(j);
            // The factors 7 and 13 are odd, so j times either still runs through all 256 byte
            // values, but in a different order in each channel.
            src[size_t(4 * j + 1)] = uint8_t(j * 7 + 3);
            src[size_t(4 * j + 2)] = uint8_t(j * 13 + 5);
            src[size_t(4 * j + 3)] = uint8_t(j * 3);
        }
        // A switch that outlives this test. It has to be set back to false on every way out, and
        // that is why the failure branch resets it before QFAIL, which returns at once.
        KvForceBaseline(baseline);
        for (int u0 = 0; u0 < 256; ++u0)
            for (int d = -40; d <= 40; ++d) {
                for (int j = 0; j < W; ++j) {
                    // u0 takes all 256 values, so every pixel meets every mean, whatever the run
                    // length. Within one row the mean steps up by one after each run, and a run of
                    // 12 or 40 pixels spans at least one step of eight.
                    U[size_t(j)] = (u0 + j / run) & 255;
                    // Every fifth pixel has the opposite sign, so neighbouring details differ. d
                    // runs from -40 to 40, so each pixel still meets every value.
                    D[size_t(j)] = j % 5 == 4 ? -d : d;
                }
                // Refilled for every row, so results of the previous row cannot pass for new ones
                // and a write to byte 3 is caught.
                std::fill(dst.begin(), dst.end(), uint8_t(0xA5));
                CLightEnhancement::BlendRow(bi, src.data(), dst.data(), 4, W, U.data(), D.data());
                for (int j = 0; j < W; ++j)
                    for (int c = 0; c < 4; ++c) {
                        const int v = src[size_t(4 * j + c)];
                        // BlendRow is given raw details up to +-40 and must limit them itself.
                        // FastBlend is compared on the limited value.
                        const int want = c == 3 ? 0xA5
                                                : CLightEnhancement::FastBlend(bi, v, U[size_t(j)],
                                                                               std::clamp(D[size_t(j)], -32, 32));
                        if (dst[size_t(4 * j + c)] != want) {
                            KvForceBaseline(false);
                            QFAIL(qPrintable(QString("u %1 v %2 D %3 byte %4: %5, not %6")
                                                 .arg(U[size_t(j)]).arg(v).arg(D[size_t(j)]).arg(c)
                                                 .arg(dst[size_t(4 * j + c)]).arg(want)));
                        }
                    }
            }
        KvForceBaseline(false);
    }

    void lightFlatImages_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QSize>("size");
        // 128, 0 and 255 are values that the blend leaves unchanged when the mean equals the byte.
        // Other flat greys move: lightLiftsShadows expects a flat 20 to rise.
        QTest::newRow("grey 128, 40 x 30") << 128 << QSize(40, 30);
        QTest::newRow("grey 128, 123 x 77") << 128 << QSize(123, 77);
        QTest::newRow("grey 128, 250 x 180") << 128 << QSize(250, 180);
        QTest::newRow("black") << 0 << QSize(64, 48);
        QTest::newRow("white") << 255 << QSize(64, 48);
    }
    void lightFlatImages()
    {
        QFETCH(int, value);
        QFETCH(QSize, size);
        QImage src = FlatImage(size.width(), size.height(), qRgba(value, value, value, 255));
        QImage dst = FlatImage(size.width(), size.height(), 0);
        tagKVLIGHT_ENH_PARAM lp = Light(1);
        QCOMPARE(m_pPlugin->ApplyLightEnhanceImage(&src, &dst, &lp), 1);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(qRed(dst.pixel(x, y)), value);
    }

    void lightLiftsShadows()
    {
        // A dark field (mean 20) with a dark patch of 40 in its middle.
        QImage src = FlatImage(200, 200, qRgba(20, 20, 20, 255));
        // The patch is 100 of 40000 pixels and lifts the overall mean by only 0.05, so its
        // surroundings still count as 20.
        for (int y = 95; y < 105; ++y)
            for (int x = 95; x < 105; ++x)
                src.setPixel(x, y, qRgba(40, 40, 40, 255));
        QImage dst = src.copy();
        tagKVLIGHT_ENH_PARAM lp = Light(1);
        QCOMPARE(m_pPlugin->ApplyLightEnhanceImage(&src, &dst, &lp), 1);
        const int centre = qRed(dst.pixel(100, 100));
        // With a mean near 20 the blend turns 40 into about 56. The range leaves room for the
        // detail and for a local mean that is not exactly 20.
        QVERIFY2(centre >= 50 && centre <= 60, qPrintable(QString::number(centre)));
        // The flat field far from the patch has to get lighter too, not just the patch.
        QVERIFY(qRed(dst.pixel(5, 5)) > 20);
    }

    // ---- Block machinery ------------------------------------------------------------

    void luminanceIsTruncatedThirds_data()
    {
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("lum");
        // The truncation bites only where the single-precision sum falls just short: 5 becomes 4
        // and 20 becomes 19, while 1 and 255 come out whole. A rounding or integer average would
        // therefore give a different plane.
        QTest::newRow("1 1 1") << 1 << 1;
        QTest::newRow("5 5 5: 3 x 1.6666666 = 4.9999998") << 5 << 4;
        QTest::newRow("20 20 20") << 20 << 19;
        QTest::newRow("255") << 255 << 255;
    }
    void luminanceIsTruncatedThirds()
    {
        QFETCH(int, v);
        QFETCH(int, lum);
        const uint8_t p[3] = {uint8_t(v), uint8_t(v), uint8_t(v)};
        QCOMPARE(CBlockDetail::Luminance(p), lum);
    }

    // The plane of a picture of every colour (and the alpha byte varying) is
    // the luminance of each pixel, on the wide path and the baseline alike.
    void planeOfEveryColourIsTheLuminance_data()
    {
        QTest::addColumn<bool>("baseline");
        QTest::newRow("best") << false;
        QTest::newRow("baseline") << true;
    }
    void planeOfEveryColourIsTheLuminance()
    {
        QFETCH(bool, baseline);
        // x supplies the low 12 bits of the colour and y the high 12, so the first 4096 rows hold
        // each of the 2^24 colours once. The last row repeats the first.
        QImage img(4096, 4096 + 1, QImage::Format_ARGB32);
        for (int y = 0; y <= 4096; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
            for (int x = 0; x < 4096; ++x)
                row[x] = (uint32_t(x * 7 + y) << 24) | (uint32_t(y & 4095) << 12) | uint32_t(x);
        }
        CBlockDetail d;
        std::atomic<bool> stop{false};
        KvForceBaseline(baseline);
        // The baseline switch covers Build alone and is reset before the result is checked,
        // because a failing QCOMPARE returns from the function.
        const int r = d.Build(SourceView(img), 64, 64, 0.25f, stop);
        KvForceBaseline(false);
        QCOMPARE(r, 1);
        for (int y = 0; y <= 4096; ++y) {
            const uchar* row = img.constScanLine(y);
            // The plane is packed, one byte a pixel and no padding, so a row starts at y times the
            // width.
            const uint8_t* l = d.Plane() + size_t(y) * 4096;
            for (int x = 0; x < 4096; ++x) {
                if (l[x] != CBlockDetail::Luminance(row + 4 * x))
                    QFAIL(qPrintable(QString("pixel %1, %2: %3, not %4").arg(x).arg(y).arg(l[x])
                                         .arg(CBlockDetail::Luminance(row + 4 * x))));
            }
        }
    }

    void blockGrid()
    {
        QImage img = Pattern(100, 100);
        img.setPixel(99, 99, qRgb(30, 60, 90)); // outside every block
        // The view is taken after the last setPixel, so its pointer refers to the final pixels.
        const KvBipImage view = SourceView(img);
        CBlockDetail d;
        std::atomic<bool> stop{false};
        QCOMPARE(d.Build(view, 11, 11, 0.5f, stop), 1);
        // 100 / 11 gives 9 blocks of 11 pixels, 99 in all. Row and column 99 belong to no block,
        // yet the plane must still hold their luminance, here (30 + 60 + 90) / 3 = 60.
        QCOMPARE(d.BlockRows(), 9);
        QCOMPARE(d.BlockCols(), 9);
        QCOMPARE(int(d.Plane()[99 * 100 + 99]), 60);
        QCOMPARE(int(d.Plane()[99 * 100 + 0]), CBlockDetail::Luminance(img.constScanLine(99)));
        // The flag is already set when Build starts, and it must notice that and return -1.
        stop = true;
        QCOMPARE(d.Build(view, 11, 11, 0.5f, stop), -1);
    }

    void blockGains()
    {
        // Left half black, right half white: blocks of 10 x 10.
        QImage img = FlatImage(40, 20, qRgb(0, 0, 0));
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x)
                img.setPixel(x, y, qRgb(255, 255, 255));
        const KvBipImage view = SourceView(img);
        CBlockDetail d;
        std::atomic<bool> stop{false};
        QCOMPARE(d.Build(view, 10, 10, 0.25f, stop), 1);
        // The black and white halves meet on a block border, so each block is flat and has a
        // deviation of 0. The gain constant x (deviation + 1) / (mean + 1) is then 0.25 / 1 for
        // black and 0.25 / 256 for white.
        QCOMPARE(d.Gain(0, 0), 0.25f);
        QCOMPARE(d.Gain(1, 3), 0.25f / 256.0f);
    }

    // Every block gain is the formula over the block's histogram: the shares
    // count / N in single precision, the mean and the variance summed in
    // double over the bins in rising order. Blocks from 2 x 3 to past 4096
    // pixels (where the shares stop coming from a table), pictures that use
    // the whole range, a narrow one, two values.
    void blockGainsAreTheBinSums_data()
    {
        // The names give blocks as width x height, matching the columns qW and qH, but Build takes
        // the height step first. 64 x 64 is exactly 4096 pixels and 65 x 64 = 4160 is the first
        // past it.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("qW");
        QTest::addColumn<int>("qH");
        QTest::addColumn<float>("constant");
        QTest::addRow("noise, 18 x 12") << 0 << 360 << 240 << 18 << 12 << 0.25f;
        QTest::addRow("narrow noise, 18 x 12") << 1 << 361 << 241 << 18 << 12 << 0.25f;
        QTest::addRow("gradient and noise, 18 x 12") << 3 << 362 << 250 << 18 << 12 << 0.25f;
        QTest::addRow("two values, 7 x 9") << 2 << 140 << 90 << 7 << 9 << 1.5f;
        QTest::addRow("noise, 3 x 2") << 0 << 60 << 40 << 3 << 2 << 0.25f;
        QTest::addRow("noise, 97 x 41") << 0 << 291 << 123 << 97 << 41 << 0.7f;
        QTest::addRow("noise, 64 x 64") << 0 << 256 << 128 << 64 << 64 << 0.25f;
        QTest::addRow("gradient and noise, 65 x 64") << 3 << 260 << 128 << 65 << 64 << 0.25f;
        QTest::addRow("noise, 130 x 100") << 0 << 260 << 200 << 130 << 100 << 0.25f;
    }
    void blockGainsAreTheBinSums()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, qW);
        QFETCH(int, qH);
        QFETCH(float, constant);
        const QImage img = NoisePicture(width, height, kind, 777u + uint32_t(kind), 4, 20, 220);
        const KvBipImage view = SourceView(img);
        CBlockDetail d;
        std::atomic<bool> stop{false};
        QCOMPARE(d.Build(view, qH, qW, constant, stop), 1);
        // The block size is worked out again from the number of blocks. For a width of 361 and a
        // step of 18 there are 20 blocks, and 361 / 20 is 18 again; the last column is left out.
        const int bh = height / d.BlockRows();
        const int bw = width / d.BlockCols();
        const float fN = float(bh * bw);
        for (int by = 0; by < d.BlockRows(); ++by)
            for (int bx = 0; bx < d.BlockCols(); ++bx) {
                uint32_t hist[256] = {};
                for (int y = by * bh; y < by * bh + bh; ++y)
                    for (int x = bx * bw; x < bx * bw + bw; ++x)
                        ++hist[d.Plane()[size_t(y) * size_t(width) + size_t(x)]];
                // Sums in floating point depend on order and width, so the bins are added from 0
                // upwards with each share rounded to float first. Another order or double shares
                // could change the last bit.
                double mu = 0.0;
                for (int i = 0; i < 256; ++i)
                    if (hist[i] != 0)
                        mu += i * double(float(hist[i]) / fN);
                double var = 0.0;
                for (int i = 0; i < 256; ++i)
                    if (hist[i] != 0)
                        var += (i - mu) * (i - mu) * double(float(hist[i]) / fN);
                const float sigma = float(std::sqrt(var));
                // The arithmetic stays in double and is rounded to float once, at the end; sigma
                // was already rounded when it was stored.
                const float gain = float(double(constant) * (double(sigma) + 1.0) / (mu + 1.0));
                // An exact comparison, since QCOMPARE would accept floats that are merely close.
                // Written as a negated equality, it also fails on a NaN.
                if (!(d.Gain(by, bx) == gain))
                    QFAIL(qPrintable(QString("block %1, %2: %3, not %4")
                                         .arg(by)
                                         .arg(bx)
                                         .arg(double(d.Gain(by, bx)), 0, 'g', 17)
                                         .arg(double(gain), 0, 'g', 17)));
            }
    }

    void detailOfALonePixel()
    {
        QImage img = FlatImage(30, 30, qRgb(0, 0, 0));
        img.setPixel(15, 15, qRgb(255, 255, 255));
        const KvBipImage view = SourceView(img);
        CBlockDetail d;
        std::atomic<bool> stop{false};
        QCOMPARE(d.Build(view, 3, 3, 1.0f, stop), 1);
        // Detail works on the row chosen here, so SetRow has to come before the Detail calls for
        // that row.
        d.SetRow(15);
        // The lone pixel is brighter than its surroundings and gets a positive detail. Its
        // neighbours on the left, right, above and below are darker than theirs and go negative,
        // and flat areas give exactly 0.
        QVERIFY(d.Detail(15) > 0);
        QVERIFY(d.Detail(14) < 0);
        QVERIFY(d.Detail(16) < 0);
        QCOMPARE(d.Detail(5), 0);
        d.SetRow(14);
        QVERIFY(d.Detail(15) < 0);
        d.SetRow(16);
        QVERIFY(d.Detail(15) < 0);
        d.SetRow(3);
        QCOMPARE(d.Detail(3), 0);
    }

    // The single-precision square root of every q the detail can meet
    // (gx^2 + gy^2 with |g| <= 510) rounds as the double one rounded to
    // single does; the wide detail relies on it.
    void singleRootIsDoubleRootRounded()
    {
        // The largest q is 520200. It is below 2^24, so float(q) is exact and only the rounding of
        // the root itself is tested.
        for (int q = 0; q <= 2 * 510 * 510; ++q)
            if (std::sqrt(float(q)) != float(std::sqrt(double(q))))
                QFAIL(qPrintable(QString("q %1").arg(q)));
    }

    // A whole row's detail, on the wide and on the baseline path, is the
    // per-column formula, for pictures whose gradients and gains span the
    // whole range (noise, fine noise on grey, hard edges) and widths that
    // leave a remainder after eight columns a step.
    void detailRowIsDetail_data()
    {
        QTest::addColumn<bool>("baseline");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<float>("constant");
        for (bool baseline : {false, true}) {
            const char* path = baseline ? "baseline" : "best";
            // 517 is 64 x 8 + 5 and 123 is 15 x 8 + 3, while 256 and 64 leave no remainder. The
            // constant scales all block gains, so small ones keep the details near 0 and large
            // ones drive them towards the limits.
            QTest::addRow("%s: noise, gain 0.25", path) << baseline << 0 << 517 << 0.25f;
            QTest::addRow("%s: noise, gain 40", path) << baseline << 0 << 256 << 40.0f;
            // Details around 1, where the smooth-part test of the wide path
            // has to give way to the formula.
            QTest::addRow("%s: noise, gain 0.015", path) << baseline << 0 << 517 << 0.015f;
            QTest::addRow("%s: noise, gain 0.03", path) << baseline << 0 << 301 << 0.03f;
            QTest::addRow("%s: fine noise on grey, gain 1.5", path) << baseline << 1 << 517 << 1.5f;
            QTest::addRow("%s: fine noise on grey, gain 3", path) << baseline << 1 << 301 << 3.0f;
            QTest::addRow("%s: fine noise on grey, gain 0.01", path) << baseline << 1 << 64 << 0.01f;
            QTest::addRow("%s: edges, gain 1", path) << baseline << 2 << 123 << 1.0f;
        }
    }
    void detailRowIsDetail()
    {
        QFETCH(bool, baseline);
        QFETCH(int, kind);
        QFETCH(int, width);
        QFETCH(float, constant);
        const int height = 60;
        const QImage img = NoisePicture(width, height, kind, 12345u + uint32_t(kind), 5, 0, 255);
        const KvBipImage view = SourceView(img);
        CBlockDetail d;
        std::atomic<bool> stop{false};
        // The block statistics are built before the switch is set, so both paths of DetailRow
        // start from the same plane and gains.
        QCOMPARE(d.Build(view, 7, 9, constant, stop), 1);
        KvForceBaseline(baseline);
        // INT_MIN marks columns that have not been written, so a column skipped in the first row
        // is reported too.
        std::vector<int> row(size_t(width), INT_MIN);
        for (int y = 0; y < height; ++y) {
            // One SetRow serves both forms: DetailRow fills the whole line and Detail gives the
            // reference for each column. The first and last rows are included, so the border
            // handling is compared as well.
            d.SetRow(y);
            d.DetailRow(row.data());
            for (int j = 0; j < width; ++j)
                if (row[size_t(j)] != d.Detail(j)) {
                    KvForceBaseline(false);
                    QFAIL(qPrintable(QString("row %1 column %2: %3, not %4").arg(y).arg(j).arg(row[size_t(j)]).arg(d.Detail(j))));
                }
        }
        KvForceBaseline(false);
    }

    // ---- Stop flag --------------------------------------------------------------------

    void stopEndsTheRunningFilterOnly()
    {
        // Large enough for the run to last a while, so that a stop can arrive in the middle. The
        // picture is filtered in place again on each attempt; only the return value matters.
        QImage img = Pattern(1200, 1200);
        tagKVBIP_PARAM p = Saturation(60);
        // The stops keep coming while the filter runs; a run that slipped
        // through between its start and the next stop is tried again.
        int result = 0;
        // A run clears the flag when it starts, so a stop that comes too early is lost. Hence the
        // steady stops during a run and up to 20 runs.
        for (int attempt = 0; attempt < 20 && result != -1; ++attempt) {
            std::atomic<bool> done{false};
            std::thread worker([&] {
                // A plain int is enough here, because the test thread reads it only after join().
                result = m_pPlugin->ApplySaturateImage(&img, &img, &p);
                done = true;
            });
            while (!done)
                m_pPlugin->StopProcess();
            // The join comes before the QVERIFY. A failing check returns at once, and destroying a
            // thread that is still joinable would end the program.
            worker.join();
            QVERIFY(result == -1 || result == 1);
        }
        QCOMPARE(result, -1);
        // A stop before a call does not reach it: every run clears its flag.
        m_pPlugin->StopProcess();
        QImage small = Pattern(50, 40);
        QCOMPARE(m_pPlugin->ApplySaturateImage(&small, &small, &p), 1);
        tagKVSHARPEN_PARAM sp = Sharpen(2, 100);
        m_pPlugin->StopProcess();
        QCOMPARE(m_pPlugin->ApplySharpeImage(&small, &small, &sp), 1);
    }

    // ---- Records ----------------------------------------------------------------------

    void recordRoundTrips()
    {
        tessel::test::MessageRecorderScope rec;
        QTemporaryFile file;
        QVERIFY(file.open());
        tagKVSHARPEN_PARAM sp = Sharpen(2, 77, 90, 200);
        sp.nMin = 3;
        // A value the record does not carry; the expected block below has it back at 0.
        sp.nReserved[0] = 9; // not stored
        tagKVBIP_PARAM bp = Saturation(-37, -80, 60);
        bp.Mode = 4;
        bp.nOffsetN = 100;
        bp.nOffsetP = 50;
        tagKVLIGHT_ENH_PARAM lp = Light(5);
        lp.fRate = 1.5f;
        lp.fGamma = 2.2f;
        QCOMPARE(m_pPlugin->Save(&file, 1, &sp), 1);
        QCOMPARE(m_pPlugin->Save(&file, 2, &bp), 1);
        QCOMPARE(m_pPlugin->Save(&file, 3, &lp), 1);
        // Each record has a 10-byte header and 8 bytes an entry: 58 for sharpening with 6 entries,
        // 66 for saturation with 7 and 26 for light with 2, 150 in all.
        QCOMPARE(file.pos(), qint64(10 + 6 * 8 + 10 + 7 * 8 + 10 + 2 * 8));
        file.seek(0);

        tagKVSHARPEN_PARAM sp2;
        // The block starts as garbage, so the memcmp passes only if Load sets every byte, the
        // reserved ones included. Version is put back to 1 because Load compares it with the
        // record's.
        std::memset(&sp2, 0xee, sizeof(sp2));
        sp2.Version = 1;
        // The three records lie one after another in the file, so each Load has to stop exactly at
        // the end of its own record for the next to work.
        QCOMPARE(m_pPlugin->Load(&file, 1, &sp2), 1);
        tagKVSHARPEN_PARAM expect = sp;
        expect.nReserved[0] = 0;
        QVERIFY(std::memcmp(&sp2, &expect, sizeof(sp2)) == 0);

        tagKVBIP_PARAM bp2;
        std::memset(&bp2, 0, sizeof(bp2));
        // The caller's Version is 0 here and the record's is 1, which is accepted. Only a caller
        // newer than the record gets -1, as olderVersionCopiesAndFails shows.
        QCOMPARE(m_pPlugin->Load(&file, 2, &bp2), 1);
        QVERIFY(std::memcmp(&bp2, &bp, sizeof(bp2)) == 0);

        tagKVLIGHT_ENH_PARAM lp2;
        std::memset(&lp2, 0x55, sizeof(lp2));
        lp2.Version = 1;
        QCOMPARE(m_pPlugin->Load(&file, 3, &lp2), 1);
        QCOMPARE(int(lp2.Version), 1);
        QCOMPARE(int(lp2.Mode), 5);
        // The light record holds just version and mode. The rate and gamma come back as 0, neither
        // the saved 1.5 and 2.2 nor the garbage from before the call.
        QCOMPARE(lp2.fRate, 0.0f);
        QCOMPARE(lp2.fGamma, 0.0f);
        QCOMPARE(rec.count(), 0);
    }

    void recordLayoutOfSaturation()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        tagKVBIP_PARAM bp = Saturation(-5);
        QCOMPARE(m_pPlugin->Save(&file, 2, &bp), 1);
        file.seek(0);
        const QByteArray b = file.readAll();
        QCOMPARE(b.size(), 10 + 7 * 8);
        KV_FILE_HEADER h;
        std::memcpy(&h, b.constData(), 10);
        // Both bytes of the mark are equal, so it reads the same in either byte order.
        QCOMPARE(uint16_t(h.sEndian), uint16_t(0x4949));
        QCOMPARE(h.cKV[0], 'K');
        QCOMPARE(h.sID, uint16_t(6));
        QCOMPARE(h.sTag1Count, uint16_t(7));
        QCOMPARE(h.sTag2Count, uint16_t(0));
        const uint16_t ids[] = {0xBB01, 0xBB02, 0xBB03, 0xBB04, 0xBB05, 0xBB06, 0xBB07};
        // Type 2 goes with the four byte-sized fields and type 3 with the 16-bit minimum, maximum
        // and value. The values sit in the entry itself, and negative ones are sign-extended to 32
        // bits.
        const uint16_t types[] = {2, 2, 2, 2, 3, 3, 3};
        const int32_t values[] = {1, 0, 0, 0, -100, 100, -5};
        for (int i = 0; i < 7; ++i) {
            KV_FILE_TAG1 t;
            std::memcpy(&t, b.constData() + 10 + 8 * i, 8);
            QCOMPARE(t.sTagID, ids[i]);
            QCOMPARE(t.sTagType, types[i]);
            QCOMPARE(t.lOffset, values[i]);
        }
    }

    // A record written on a big-endian host reads back to the same block.
    void bigEndianRecord()
    {
        tessel::test::BigEndianRecord r(6, 7, 0);
        // All seven values differ, so two fields swapped on loading would be noticed. The negative
        // ones are passed on as their 32-bit pattern.
        const int32_t values[] = {1, 3, 20, 110, -60, 90, -12};
        const uint16_t types[] = {2, 2, 2, 2, 3, 3, 3};
        for (int i = 0; i < 7; ++i)
            r.Tag(uint16_t(0xBB01 + i), types[i], uint32_t(values[i]));
        QTemporaryFile file;
        QVERIFY(tessel::test::OpenWithBytes(file, r.Bytes()));
        tagKVBIP_PARAM p;
        std::memset(&p, 0, sizeof(p));
        QCOMPARE(m_pPlugin->Load(&file, 2, &p), 1);
        QCOMPARE(int(p.Version), 1);
        QCOMPARE(int(p.Mode), 3);
        QCOMPARE(int(p.nOffsetN), 20);
        QCOMPARE(int(p.nOffsetP), 110);
        QCOMPARE(int(p.nMin), -60);
        QCOMPARE(int(p.nMax), 90);
        QCOMPARE(int(p.nVal), -12);
    }

    void recordDefaultsAndUnknownIds()
    {
        // A sharpening record with one known and one unknown id.
        QTemporaryFile file;
        QVERIFY(file.open());
        KvFileMessages msg = KvFileMessages::ForPrefix("MonScene");
        // The header announces two entries and no version entry is among them; the block must
        // still end up with Version 1.
        QCOMPARE(KvWriteFileHeader(&file, 6, 2, 0, msg), 1);
        QCOMPARE(KvWriteTag1(&file, 0xAA06, 2, 42, msg), 1);
        QCOMPARE(KvWriteTag1(&file, 0xAA77, 2, 9, msg), 1);
        file.seek(0);
        tagKVSHARPEN_PARAM p;
        // Every byte starts as 0x33, which is 51, so a field that Load left alone would not match
        // its default.
        std::memset(&p, 0x33, sizeof(p));
        p.Version = 1;
        QCOMPARE(m_pPlugin->Load(&file, 1, &p), 1);
        QCOMPARE(int(p.Version), 1);
        QCOMPARE(int(p.Mode), 1);
        QCOMPARE(int(p.nMin), 0);
        QCOMPARE(int(p.nMax), 100);
        QCOMPARE(int(p.nOffset), 0);
        QCOMPARE(int(p.nVal), 42);
        QCOMPARE(int(p.nReserved[3]), 0);
    }

    void olderVersionCopiesAndFails()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        tagKVSHARPEN_PARAM sp = Sharpen(3, 60);
        QCOMPARE(m_pPlugin->Save(&file, 1, &sp), 1);
        file.seek(0);
        tagKVSHARPEN_PARAM p;
        std::memset(&p, 0, sizeof(p));
        // The caller asks for version 2 and the record holds version 1. Load returns -1 but still
        // fills in the block, Version included, so this -1 does not mean the block is unchanged.
        p.Version = 2;
        QCOMPARE(m_pPlugin->Load(&file, 1, &p), -1);
        QCOMPARE(int(p.Version), 1);
        QCOMPARE(int(p.Mode), 3);
        QCOMPARE(int(p.nVal), 60);
    }

    // The messages are recorded in this process's message sink, so these
    // cases use an object of the linked engine rather than the loaded library.
    void recordFailures()
    {
        tessel::test::MessageRecorderScope rec;
        CKVBIP5 local(this);
        CKVBIP5* pPlugin = &local;
        tagKVSHARPEN_PARAM sp = Sharpen(1, 10);
        QTemporaryFile file;
        QVERIFY(file.open());
        // Bad arguments, a null pointer or a kind outside 1 to 3, give -2 without a message. File
        // trouble gives -1 and exactly one message, as the cases below check.
        QCOMPARE(pPlugin->Save(nullptr, 1, &sp), -2);
        QCOMPARE(pPlugin->Save(&file, 4, &sp), -2);
        QCOMPARE(pPlugin->Save(&file, 0, &sp), -2);
        QCOMPARE(pPlugin->Load(&file, 1, nullptr), -2);
        QCOMPARE(rec.count(), 0);

        // Empty file.
        QCOMPARE(pPlugin->Load(&file, 1, &sp), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: Can't Read KV_FILE_HEADER!"});
        rec.clear();

        // Kind 7 is not this plug-in's record.
        KvFileMessages msg = KvFileMessages::ForPrefix("X");
        // The prefix X belongs to this helper's own writes. The plug-in's messages below carry
        // MonScene whatever prefix wrote the file.
        QCOMPARE(KvWriteFileHeader(&file, 7, 0, 0, msg), 1);
        file.seek(0);
        QCOMPARE(pPlugin->Load(&file, 1, &sp), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: File format error!"});
        rec.clear();

        // Entries cut short: the caller's block stays as it was.
        QTemporaryFile cut;
        QVERIFY(cut.open());
        // The header promises six entries and only one follows, so reading fails at the second.
        QCOMPARE(KvWriteFileHeader(&cut, 6, 6, 0, msg), 1);
        QCOMPARE(KvWriteTag1(&cut, 0xAA06, 2, 5, msg), 1);
        cut.seek(0);
        tagKVSHARPEN_PARAM before = sp;
        QCOMPARE(pPlugin->Load(&cut, 1, &sp), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: Can't Read KV_FILE_TAG1!"});
        // Reading fails after one valid entry, and even that one must not have reached the
        // caller's block.
        QVERIFY(std::memcmp(&before, &sp, sizeof(sp)) == 0);
        rec.clear();

        // A file that cannot be written.
        QFile ro(file.fileName());
        QVERIFY(ro.open(QIODevice::ReadOnly));
        QCOMPARE(pPlugin->Save(&ro, 1, &sp), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: Write KV_FILE_HEADER error!"});
        QCOMPARE(rec.messages().first().strTitle, QString("Error"));
    }
};

// The tests need an event-loop application object but no window system, since QImage works without
// one. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBip)
#include "tst_bip.moc"
