// Pages painted on the 32-bit canvas against the same drawing on an RGB888
// picture: fills, pictures at whole and fractional offsets, scaled and
// turned with smooth transforms, translucent pictures, antialiased shapes and
// text, clips; odd widths (row padding) and rows too short for the vector
// step; the in-place row conversion against the plain one.

#include "ImagingTestPictures.h"
#include "KvRgb888Canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <cstdint>
#include <functional>

namespace {

using imagingtest::LargestDifference;
using imagingtest::NoisePicture;

using Drawing = std::function<void(QPainter&)>;

} // namespace

// Paints each drawing twice, once straight onto an RGB888 image and once onto the surface of an
// Rgb888Canvas, and demands that the page taken from the canvas match the first pixel for pixel. A
// data row carries a page size and the drawing as a std::function, which must be a declared
// metatype to pass through a QTest column and come back by QFETCH. A further test holds
// Rgb32RowToRgb888 against bytes built one pixel at a time, and the last covers a canvas without
// area and one never taken.
Q_DECLARE_METATYPE(Drawing)

class TestRgb888Canvas : public QObject
{
    Q_OBJECT

private slots:
    void sameAsPaintingRgb888_data();
    void sameAsPaintingRgb888();
    void rowConversion();
    void nothingToPaintOn();
};

void TestRgb888Canvas::sameAsPaintingRgb888_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Drawing>("drawing");
    // The drawings capture these pictures by value because they run after this function has
    // returned; QImage's implicit sharing keeps the copies cheap.
    const QImage photo = NoisePicture(301, 203, QImage::Format_RGB32, false);
    const QImage layer = NoisePicture(157, 99, QImage::Format_ARGB32_Premultiplied, true);
    const QImage plain = NoisePicture(120, 80, QImage::Format_ARGB32, false);
    QTest::newRow("white page") << QSize(301, 203) << Drawing([](QPainter&) {});
    QTest::newRow("photo filling the page") << QSize(301, 203) << Drawing([photo](QPainter& p) {
        p.drawImage(QPointF(0, 0), photo);
    });
    QTest::newRow("photo at a fractional offset") << QSize(333, 217) << Drawing([photo](QPainter& p) {
        p.drawImage(QPointF(7.5, 3.25), photo);
    });
    QTest::newRow("photo scaled and turned") << QSize(333, 217) << Drawing([photo](QPainter& p) {
        // The last call acts on the picture first: it is scaled, then turned, then shifted. Photo
        // point (150, 100) therefore lands on page point (160, 100).
        p.translate(160, 100);
        p.rotate(7.5);
        p.scale(0.61, 0.58);
        p.drawImage(QPointF(-150, -100), photo);
    });
    QTest::newRow("translucent layer over a photo") << QSize(301, 203) << Drawing([photo, layer](QPainter& p) {
        p.drawImage(QPointF(0, 0), photo);
        p.setOpacity(0.7);
        p.drawImage(QRectF(20.5, 10, 200, 130), layer);
    });
    QTest::newRow("opaque ARGB32 picture, clipped") << QSize(257, 190) << Drawing([plain](QPainter& p) {
        p.setClipRect(QRect(10, 10, 90, 50));
        p.drawImage(QPointF(3, 4), plain);
        // This replaces the rectangular clip instead of narrowing it, and the ellipse gives the
        // rows spans of different lengths.
        p.setClipRegion(QRegion(QRect(120, 20, 60, 60), QRegion::Ellipse));
        p.drawImage(QPointF(110, 10), plain);
    });
    QTest::newRow("antialiased shapes and text") << QSize(299, 201) << Drawing([](QPainter& p) {
        p.setPen(QPen(QColor(255, 150, 0, 200), 3.5));
        p.setBrush(QColor(20, 90, 200, 120));
        p.drawEllipse(QRectF(10.3, 12.7, 180.2, 120.9));
        QPainterPath path;
        path.moveTo(5, 190);
        path.cubicTo(80, 10, 200, 250, 290, 20);
        p.drawPath(path);
        QFont font;
        font.setPointSize(30);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 280, 190), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("2026-12-18"));
    });
    QTest::newRow("rows shorter than a vector step") << QSize(5, 3) << Drawing([photo](QPainter& p) {
        p.drawImage(QPointF(-2, -1), photo);
    });
}

void TestRgb888Canvas::sameAsPaintingRgb888()
{
    QFETCH(QSize, size);
    QFETCH(Drawing, drawing);
    auto paint = [&](QImage* pImage) {
        // The painter ends with the lambda, so none is still active on the surface when Take() is
        // called.
        QPainter painter(pImage);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.fillRect(QRectF(0, 0, pImage->width(), pImage->height()), Qt::white);
        drawing(painter);
    };
    QImage expected(size, QImage::Format_RGB888);
    // Both pages need the same resolution before painting, because it sizes text given in points:
    // 11811 dots per metre is about 300 per inch, so 30 points become about 125 pixels.
    expected.setDotsPerMeterX(11811);
    expected.setDotsPerMeterY(11811);
    paint(&expected);
    kvimaging::Rgb888Canvas canvas(size.width(), size.height());
    QVERIFY(canvas.Surface());
    canvas.Surface()->setDotsPerMeterX(11811);
    canvas.Surface()->setDotsPerMeterY(11811);
    paint(canvas.Surface());
    const QImage page = canvas.Take();
    QCOMPARE(page.format(), QImage::Format_RGB888);
    QCOMPARE(page.dotsPerMeterX(), 11811);
    QCOMPARE(LargestDifference(page, expected), 0);
    QVERIFY(!canvas.Surface());
    // The page keeps its pixels when it is painted on again.
    QImage copy = page;
    QPainter(&copy).fillRect(0, 0, 1, 1, Qt::black);
    QCOMPARE(LargestDifference(page, expected), 0);
}

void TestRgb888Canvas::rowConversion()
{
    for (int n : {0, 1, 5, 6, 7, 16, 17, 1844}) {
        // A QImage of width 0 is null, so n = 0 still gets a one-pixel source of which nothing is
        // converted.
        const QImage row = NoisePicture(std::max(1, n), 1, QImage::Format_RGB32, false);
        QByteArray expected;
        for (int x = 0; x < n; ++x) {
            const QRgb c = row.pixel(x, 0);
            expected.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        }
        QByteArray apart(n * 3 + 16, '\0');
        kvimaging::Rgb32RowToRgb888(row.constBits(), reinterpret_cast<uchar*>(apart.data()), n);
        QCOMPARE(apart.left(n * 3), expected);
        // The array is a deep copy, so the row itself stays intact. Packing in place has to run
        // from the front: pixel 1 is read from bytes 4 to 7 and written to bytes 3 to 5, which
        // reach only into source bytes already read.
        QByteArray inPlace(reinterpret_cast<const char*>(row.constBits()), n * 4);
        kvimaging::Rgb32RowToRgb888(reinterpret_cast<const uchar*>(inPlace.constData()),
                                    reinterpret_cast<uchar*>(inPlace.data()), n);
        QCOMPARE(inPlace.left(n * 3), expected);
    }
}

void TestRgb888Canvas::nothingToPaintOn()
{
    kvimaging::Rgb888Canvas none(0, 10);
    QVERIFY(!none.Surface());
    QVERIFY(none.Take().isNull());
    // A canvas never taken frees its memory (the sanitizers' leak check).
    kvimaging::Rgb888Canvas unused(40, 30);
    QVERIFY(unused.Surface());
}

// Drawing text needs the GUI application object that this macro creates.
QTEST_MAIN(TestRgb888Canvas)
#include "tst_rgb888_canvas.moc"
