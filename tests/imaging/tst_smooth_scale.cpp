// The station's smooth scaling against QImage's own, pixel for pixel: sizes
// reduced on both axes (the print units' 3000 x 2000 -> 2766 x 1844 ->
// 1860 x 1240 among them), one axis reduced and the other enlarged or kept,
// odd sizes, one-pixel edges; each 32-bit format and the formats QImage
// converts on the way; the vector and the portable kernels.

#include "ImagingTestPictures.h"
#include "KvSmoothScale.h"

#include <QPainter>
#include <QtTest>

#include <cstdint>

namespace {

using imagingtest::LargestDifference;
using imagingtest::NoisePicture;

enum Call { Scaled, ToWidth, ToHeight };

} // namespace

class TestSmoothScale : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQImage_data();
    void sameAsQImage();
    void keepsWhatQImageKeeps();
    void scaledOntoAPage_data();
    void scaledOntoAPage();
    void sixteenBitAlphaScalesAsItsColoursShow_data();
    void sixteenBitAlphaScalesAsItsColoursShow();
};

void TestSmoothScale::sameAsQImage_data()
{
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("sh");
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("translucent");
    // w and h: the size asked for; scaledToWidth and scaledToHeight are
    // given w alone.
    struct Row
    {
        const char* name;
        int sw, sh, call, w, h;
        QImage::Format format;
        bool translucent;
    };
    const Row rows[] = {
        // The print unit's two scalings of a 3000 x 2000 kiosk picture.
        {"unit 3000x2000 to 2766 wide", 3000, 2000, ToWidth, 2766, 0, QImage::Format_RGB32, false},
        {"unit 2766x1844 to 1860x1240", 2766, 1844, Scaled, 1860, 1240, QImage::Format_RGB32, false},
        {"unit 3000x2000 to 2766x1844", 3000, 2000, Scaled, 2766, 1844, QImage::Format_RGB32, false},
        {"portrait to height", 1200, 1800, ToHeight, 1001, 0, QImage::Format_RGB32, false},
        // Reduced on both axes, odd sizes and factors.
        {"odd factors", 641, 479, Scaled, 333, 250, QImage::Format_RGB32, false},
        {"one pixel less", 101, 77, Scaled, 100, 76, QImage::Format_RGB32, false},
        {"to a third and a seventh", 300, 700, Scaled, 100, 100, QImage::Format_RGB32, false},
        {"many taps", 997, 991, Scaled, 13, 17, QImage::Format_RGB32, false},
        // Five, six to seven and seven to eight taps a pixel.
        {"a fifth across, a sixth and a half down", 450, 650, Scaled, 90, 100, QImage::Format_RGB32, false},
        {"a sixth and a half across, a fifth down", 653, 455, Scaled, 100, 90, QImage::Format_RGB32, false},
        {"to one pixel", 57, 31, Scaled, 1, 1, QImage::Format_RGB32, false},
        {"to one column", 64, 48, Scaled, 1, 20, QImage::Format_RGB32, false},
        {"to one row", 64, 48, Scaled, 30, 1, QImage::Format_RGB32, false},
        {"from one column", 1, 90, Scaled, 1, 31, QImage::Format_RGB32, false},
        {"from one row", 90, 1, Scaled, 29, 1, QImage::Format_RGB32, false},
        {"height rounds to nothing", 100, 1, ToWidth, 10, 0, QImage::Format_RGB32, false},
        {"width rounds up", 1201, 1800, ToHeight, 1001, 0, QImage::Format_RGB32, false},
        {"two columns to one", 2, 9, Scaled, 1, 5, QImage::Format_RGB32, false},
        {"three pixels to two", 3, 3, Scaled, 2, 2, QImage::Format_RGB32, false},
        // One axis reduced, the other enlarged or kept.
        {"narrower, taller", 400, 300, Scaled, 250, 451, QImage::Format_RGB32, false},
        {"wider, lower", 300, 400, Scaled, 451, 250, QImage::Format_RGB32, false},
        {"width kept", 320, 240, Scaled, 320, 111, QImage::Format_RGB32, false},
        {"height kept", 320, 240, Scaled, 201, 240, QImage::Format_RGB32, false},
        {"thin strip wider", 3000, 2, ToWidth, 2766, 0, QImage::Format_RGB32, false},
        {"one row to many", 50, 1, Scaled, 20, 7, QImage::Format_RGB32, false},
        // Both enlarged (left to QImage).
        {"enlarged", 120, 80, Scaled, 301, 199, QImage::Format_RGB32, false},
        // Alpha, premultiplied and not.
        {"premultiplied alpha", 777, 555, Scaled, 500, 321, QImage::Format_ARGB32_Premultiplied, true},
        {"premultiplied alpha taller", 300, 200, Scaled, 170, 333, QImage::Format_ARGB32_Premultiplied, true},
        {"premultiplied alpha wider", 300, 200, Scaled, 420, 133, QImage::Format_ARGB32_Premultiplied, true},
        {"opaque ARGB32 large", 1500, 1000, Scaled, 1000, 667, QImage::Format_ARGB32, false},
        {"translucent ARGB32 large", 1500, 1000, Scaled, 1000, 667, QImage::Format_ARGB32, true},
        {"opaque ARGB32 small", 300, 200, Scaled, 200, 150, QImage::Format_ARGB32, false},
        {"opaque ARGB32 to a third", 300, 200, Scaled, 100, 66, QImage::Format_ARGB32, false},
        // Three bytes a pixel, and formats that stay QImage's.
        {"RGB888 large", 1500, 1000, ToWidth, 1383, 0, QImage::Format_RGB888, false},
        {"RGB888 small", 300, 200, Scaled, 250, 150, QImage::Format_RGB888, false},
        {"RGB888 to a quarter", 300, 200, Scaled, 75, 50, QImage::Format_RGB888, false},
        {"grey", 640, 480, Scaled, 300, 200, QImage::Format_Grayscale8, false},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.sw << r.sh << r.call << r.w << r.h << int(r.format) << r.translucent;
}

void TestSmoothScale::sameAsQImage()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(int, call);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, format);
    QFETCH(bool, translucent);
    const QImage src = NoisePicture(sw, sh, QImage::Format(format), translucent);
    QVERIFY(!src.isNull());
    QImage expected;
    switch (call) {
    case Scaled:
        expected = src.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        break;
    case ToWidth:
        expected = src.scaledToWidth(w, Qt::SmoothTransformation);
        break;
    default:
        expected = src.scaledToHeight(w, Qt::SmoothTransformation);
        break;
    }
    for (kvimaging::ScaleKernel kernel : {kvimaging::ScaleKernel::Best, kvimaging::ScaleKernel::Portable}) {
        QImage got;
        switch (call) {
        case Scaled:
            got = kvimaging::SmoothScaled(src, w, h, kernel);
            break;
        case ToWidth:
            got = kvimaging::SmoothScaledToWidth(src, w, kernel);
            break;
        default:
            got = kvimaging::SmoothScaledToHeight(src, w, kernel);
            break;
        }
        const char* pszKernel = kernel == kvimaging::ScaleKernel::Best ? "best" : "portable";
        QCOMPARE(got.isNull(), expected.isNull());
        QVERIFY2(got.size() == expected.size() && got.format() == expected.format(),
                 qPrintable(QStringLiteral("%1 kernel: %2x%3 format %4, QImage %5x%6 format %7")
                                .arg(QLatin1String(pszKernel))
                                .arg(got.width())
                                .arg(got.height())
                                .arg(int(got.format()))
                                .arg(expected.width())
                                .arg(expected.height())
                                .arg(int(expected.format()))));
        const int diff = LargestDifference(got, expected);
        QVERIFY2(diff == 0, qPrintable(QStringLiteral("%1 kernel: pixels differ by up to %2 levels")
                                           .arg(QLatin1String(pszKernel))
                                           .arg(diff)));
        QCOMPARE(got.dotsPerMeterX(), expected.dotsPerMeterX());
    }
}

void TestSmoothScale::keepsWhatQImageKeeps()
{
    // The same size is the picture itself; no size, or a null picture, none.
    QImage src = NoisePicture(40, 30, QImage::Format_RGB32, false);
    src.setDotsPerMeterX(11811);
    src.setDotsPerMeterY(5906);
    src.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
    QCOMPARE(kvimaging::SmoothScaled(src, 40, 30).constBits(), src.constBits());
    QCOMPARE(kvimaging::SmoothScaledToWidth(src, 40).constBits(), src.constBits());
    QVERIFY(kvimaging::SmoothScaled(src, 0, 10).isNull());
    QVERIFY(kvimaging::SmoothScaledToHeight(src, -1).isNull());
    QVERIFY(kvimaging::SmoothScaled(QImage(), 10, 10).isNull());
    const QImage scaled = kvimaging::SmoothScaled(src, 21, 13);
    const QImage expected = src.scaled(21, 13, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(scaled, expected);
    QCOMPARE(scaled.dotsPerMeterY(), expected.dotsPerMeterY());
    QCOMPARE(scaled.text(QStringLiteral("Comment")), expected.text(QStringLiteral("Comment")));
}

void TestSmoothScale::sixteenBitAlphaScalesAsItsColoursShow_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<int>("format");
    // A 16-bit PNG or TIFF with alpha as the print unit's layer takes it
    // (1500 x 1000 onto a 4x6 page), reduced, and small.
    QTest::newRow("straight, enlarged onto a page") << QSize(1500, 1000) << QSize(1860, 1240) << int(QImage::Format_RGBA64);
    QTest::newRow("straight, reduced") << QSize(1500, 1000) << QSize(1000, 667) << int(QImage::Format_RGBA64);
    QTest::newRow("straight, small") << QSize(300, 200) << QSize(450, 300) << int(QImage::Format_RGBA64);
    QTest::newRow("premultiplied, enlarged onto a page")
        << QSize(1500, 1000) << QSize(1860, 1240) << int(QImage::Format_RGBA64_Premultiplied);
}

// A picture of 16 bits a channel with alpha keeps its format, and its
// pixels are those of its 8-bit form scaled (QImage's own smooth scaling of
// a large one with straight alpha weighs its colours by their alpha twice:
// its translucent parts came out nearly white on the page).
void TestSmoothScale::sixteenBitAlphaScalesAsItsColoursShow()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(int, format);
    const QImage eight = NoisePicture(from.width(), from.height(), QImage::Format_ARGB32_Premultiplied, true);
    const QImage src = eight.convertToFormat(QImage::Format(format));
    const QImage got = kvimaging::SmoothScaled(src, to.width(), to.height());
    QCOMPARE(got.size(), to);
    QCOMPARE(int(got.format()), format);
    // Both over white paper, as a page shows them.
    const auto onPaper = [](const QImage& image) {
        QImage paper(image.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, image);
        return paper;
    };
    const QImage expected = onPaper(kvimaging::SmoothScaled(eight, to.width(), to.height()));
    const int diff = LargestDifference(onPaper(got), expected);
    QVERIFY2(diff >= 0 && diff <= 2, qPrintable(QStringLiteral("pixels differ by up to %1 levels").arg(diff)));
}

void TestSmoothScale::scaledOntoAPage_data()
{
    // A picture scaled onto a page at a whole-pixel position, against
    // scaling it and painting the scaled picture there: inside the page,
    // over each of its edges, covering it, beside it; the other kernel.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("scaled");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("portable");
    const QSize page(301, 203);
    QTest::newRow("inside") << QSize(400, 300) << QSize(200, 150) << QPoint(30, 20) << false;
    QTest::newRow("over the left and top edges") << QSize(400, 300) << QSize(277, 181) << QPoint(-9, -13) << false;
    QTest::newRow("over the right and bottom edges") << QSize(400, 300) << QSize(277, 181) << QPoint(100, 90) << false;
    QTest::newRow("covering the page") << QSize(600, 420) << QSize(311, 207) << QPoint(-5, -2) << false;
    QTest::newRow("beside the page") << QSize(400, 300) << QSize(100, 80) << QPoint(page.width(), 5) << false;
    QTest::newRow("below the page") << QSize(400, 300) << QSize(100, 80) << QPoint(5, page.height() + 3) << false;
    QTest::newRow("portable kernel, covering") << QSize(600, 420) << QSize(311, 207) << QPoint(-5, -2) << true;
}

void TestSmoothScale::scaledOntoAPage()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, scaled);
    QFETCH(QPoint, at);
    QFETCH(bool, portable);
    const kvimaging::ScaleKernel kernel = portable ? kvimaging::ScaleKernel::Portable : kvimaging::ScaleKernel::Best;
    const QImage source = NoisePicture(picture.width(), picture.height(), QImage::Format_RGB32, false);
    QImage expected(301, 203, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(at, kvimaging::SmoothScaled(source, scaled.width(), scaled.height(), kernel));
    }
    QImage got(301, 203, QImage::Format_RGB32);
    got.fill(Qt::white);
    QVERIFY(kvimaging::SmoothScaledOnto(source, scaled.width(), scaled.height(), &got, at, kernel));
    QCOMPARE(LargestDifference(got, expected), 0);
    // What it does not cover it leaves alone.
    QImage untouched = got;
    QVERIFY(!kvimaging::SmoothScaledOnto(source, picture.width() * 2, picture.height(), &untouched, at, kernel));
    QVERIFY(!kvimaging::SmoothScaledOnto(source.convertToFormat(QImage::Format_ARGB32), scaled.width(),
                                         scaled.height(), &untouched, at, kernel));
    QCOMPARE(LargestDifference(untouched, got), 0);
}

QTEST_GUILESS_MAIN(TestSmoothScale)
#include "tst_smooth_scale.moc"
