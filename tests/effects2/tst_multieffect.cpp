// The multi-effect plug-in: DoEffect's contract, the filters' worked values
// and the kind-9 parameter record.

#include "CKVMultiEffect5.h"
#include "KVTool5.h"
#include "MultiEffectEngine.h"
#include "EffectsTestSupport.h"
#include "TestSupport.h"

#include <QColor>
#include <QImage>
#include <QTemporaryFile>
#include <QDeadlineTimer>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <cstring>

using tessel::test::ImageBytes;
using tessel::test::MessageRecorderScope;
using tessel::test::OpenWithBytes;

namespace {

struct Block64
{
    uint32_t Version;
    uint8_t bytes[60];
};

// A 64-byte block of a category with the given sub-type at byte 4.
QByteArray MakeBlock(int iType, uint16_t sPageWidth = 0, uint16_t sPageHeight = 0)
{
    QByteArray b(64, '\0');
    uint32_t v = 1000;
    std::memcpy(b.data(), &v, 4);
    b[4] = char(iType);
    std::memcpy(b.data() + 8, &sPageWidth, 2);
    std::memcpy(b.data() + 10, &sPageHeight, 2);
    return b;
}

QImage Flat(int w, int h, QColor c, QImage::Format f = QImage::Format_RGB32)
{
    QImage img(w, h, f);
    img.fill(c);
    return img;
}

// Runs one category with one sub-type through DoEffect.
QImage Run(int iCategory, int iType, const QImage& src, uint16_t sPageW = 0, uint16_t sPageH = 0)
{
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QByteArray block = MakeBlock(iType, sPageW, sPageH);
    fx.setDoEffect(uchar(iCategory), block.data());
    QImage s = src.copy();
    QImage d = src.copy();
    if (!fx.DoEffect(&s, &d))
        return QImage();
    return d;
}

QImage Gradient(int w, int h, QImage::Format f = QImage::Format_RGB32)
{
    QImage img(w, h, f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x * 7 + y) % 256, (x * 3 + y * 5) % 256, (x + y * 11) % 256));
    return img;
}

} // namespace

class TestMultiEffect : public QObject
{
    Q_OBJECT

private slots:
    void loadsThroughFramework();
    void categorySettings();
    void noCategoryCopiesEveryByte();
    void refusesBadImages();
    void sameImageAsSourceAndDestination();
    void categoriesRunInFixedOrder();
    void stopBeforeRunHasNoEffect();
    void presetStopLeavesDestination();
    void stopFromAnotherThread();
    void pixelValues_data();
    void pixelValues();
    void rgb888UsesSameOffsets();
    void skinTone();
    void fishEye();
    void styleFlatPictures_data();
    void styleFlatPictures();
    void vignetteCorners();
    void popArtDarkIsBlack();
    void tinyPictures();
    void passCounts();
    void randomVariantsRepeatWithSeed_data();
    void randomVariantsRepeatWithSeed();
    void boxBlurMatchesDirectMean();
    void recordSaveLayout();
    void recordLoad();
    void recordBigEndian();
    void recordErrors();
};

void TestMultiEffect::loadsThroughFramework()
{
    CKVTool5 tool;
    void* p = tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKVMultiEffect5");
    QVERIFY(p);
    CKVMultiEffect5* pFx = static_cast<CKVMultiEffect5*>(p);
    QByteArray block = MakeBlock(1);
    pFx->setDoEffect(2, block.data());
    QCOMPARE(int(pFx->getDoEffectType(2)), 1);
    QImage s = Flat(8, 8, QColor(128, 128, 128));
    QImage d = s.copy();
    QVERIFY(pFx->DoEffect(&s, &d));
    QCOMPARE(d.pixelColor(3, 3), QColor(181, 128, 128));
    tool.ReleaseRZ7Class(&pFx);
    QVERIFY(!pFx);
}

void TestMultiEffect::categorySettings()
{
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QByteArray block = MakeBlock(3);
    QCOMPARE(fx.setDoEffect(7, block.data()), 7);
    QCOMPARE(int(fx.getDoEffectType(7)), 0);
    fx.setDoEffect(4, block.data());
    QCOMPARE(int(fx.getDoEffectType(4)), 3);
    fx.setDoEffect(4, nullptr);
    QCOMPARE(int(fx.getDoEffectType(4)), 0);
    fx.setDoEffect(1, block.data());
    fx.setUnDoEffect(1, 9);
    QCOMPARE(int(fx.getDoEffectType(1)), 0);
    for (int i = 0; i < 6; ++i)
        fx.setDoEffect(uchar(i), block.data());
    fx.ClearAllEffect();
    for (int i = 0; i < 6; ++i)
        QCOMPARE(int(fx.getDoEffectType(uchar(i))), 0);
}

void TestMultiEffect::noCategoryCopiesEveryByte()
{
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    // RGB888 of width 5: 15 bytes of pixels and one byte of row padding.
    QImage s = Gradient(5, 4, QImage::Format_RGB888);
    for (int y = 0; y < 4; ++y)
        s.scanLine(y)[15] = uchar(0xA0 + y);
    QImage d(5, 4, QImage::Format_RGB888);
    d.fill(Qt::black);
    QVERIFY(fx.DoEffect(&s, &d));
    QCOMPARE(ImageBytes(d), ImageBytes(s));

    QImage a = Gradient(6, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        a.scanLine(y)[3] = uchar(17 * y);
    QImage b(6, 3, QImage::Format_ARGB32);
    b.fill(Qt::white);
    QVERIFY(fx.DoEffect(&a, &b));
    QCOMPARE(ImageBytes(b), ImageBytes(a));
}

void TestMultiEffect::refusesBadImages()
{
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QByteArray block = MakeBlock(1);
    fx.setDoEffect(1, block.data());
    QImage dst = Flat(4, 4, QColor(1, 2, 3));
    const QByteArray before = ImageBytes(dst);

    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.fill(0);
    QVERIFY(!fx.DoEffect(&indexed, &dst));
    QImage rgb16(4, 4, QImage::Format_RGB16);
    rgb16.fill(Qt::red);
    QVERIFY(!fx.DoEffect(&rgb16, &dst));
    QImage other = Flat(5, 4, QColor(200, 0, 0));
    QVERIFY(!fx.DoEffect(&other, &dst));
    // A destination of another format or row length is refused untouched.
    QImage rgb888 = Flat(4, 4, QColor(200, 0, 0), QImage::Format_RGB888);
    QVERIFY(!fx.DoEffect(&rgb888, &dst));
    QImage argb = Flat(4, 4, QColor(200, 0, 0), QImage::Format_ARGB32);
    QVERIFY(!fx.DoEffect(&argb, &dst));
    QVERIFY(!fx.DoEffect(nullptr, &dst));
    QVERIFY(!fx.DoEffect(&dst, nullptr));
    QCOMPARE(ImageBytes(dst), before);
}

void TestMultiEffect::sameImageAsSourceAndDestination()
{
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QByteArray block = MakeBlock(1);
    fx.setDoEffect(4, block.data()); // glow reads W while writing D
    QImage img = Gradient(40, 30);
    QImage ref = img.copy();
    QImage refDst = img.copy();
    QVERIFY(fx.DoEffect(&ref, &refDst));
    QVERIFY(fx.DoEffect(&img, &img));
    QCOMPARE(ImageBytes(img), ImageBytes(refDst));
}

void TestMultiEffect::categoriesRunInFixedOrder()
{
    // Skin tone (5) then old photo (0), whatever order they were set in.
    QImage src = Gradient(40, 40);
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QByteArray old = MakeBlock(1), skin = MakeBlock(1);
    fx.setDoEffect(0, old.data());
    fx.setDoEffect(5, skin.data());
    QImage s = src.copy(), d = src.copy();
    QVERIFY(fx.DoEffect(&s, &d));

    QImage step = Run(5, 1, src);
    QImage expected = Run(0, 1, step);
    QCOMPARE(ImageBytes(d), ImageBytes(expected));
    QVERIFY(ImageBytes(d) != ImageBytes(Run(5, 1, Run(0, 1, src))));
}

void TestMultiEffect::stopBeforeRunHasNoEffect()
{
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QByteArray block = MakeBlock(1);
    fx.setDoEffect(2, block.data());
    fx.StopEffect();
    QImage s = Flat(4, 4, QColor(128, 128, 128)), d = s.copy();
    QVERIFY(fx.DoEffect(&s, &d));
    QCOMPARE(d.pixelColor(0, 0), QColor(181, 128, 128));
}

void TestMultiEffect::presetStopLeavesDestination()
{
    // A filter that finds the stop flag set writes nothing.
    QImage w = Gradient(30, 30);
    QImage d = w.copy();
    multieffect::StopFlag stop(1);
    multieffect::Pixels px;
    px.pW = w.constBits();
    px.pD = d.bits();
    px.iWidth = 30;
    px.iHeight = 30;
    px.iRowBytes = int(w.bytesPerLine());
    px.iPixelBytes = 4;
    const QByteArray before = ImageBytes(d);
    multieffect::DoSkinEffect(1, px, stop);
    multieffect::DoOldPhotoEffect(1, px, stop);
    multieffect::DoBlackEffect(1, px, stop);
    multieffect::DoTintEffect(1, px, stop);
    QCOMPARE(ImageBytes(d), before);
}

void TestMultiEffect::stopFromAnotherThread()
{
    // StopEffect from another thread ends the running DoEffect with false,
    // before the later categories ran. A run can end on its own before a
    // stop reaches it (the stop of a run that has not begun is cleared when
    // it begins), so the pass is repeated until one was stopped.
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QByteArray skin = MakeBlock(1), tint = MakeBlock(1);
    fx.setDoEffect(5, skin.data());
    fx.setDoEffect(2, tint.data());
    const QImage s = Gradient(400, 300);
    QImage d;
    auto stoppedRun = [&] {
        QImage src = s;
        d = s.copy();
        std::atomic<bool> boDone(false);
        bool boResult = true;
        std::thread worker([&] {
            boResult = fx.DoEffect(&src, &d);
            boDone = true;
        });
        while (!boDone)
            fx.StopEffect();
        worker.join();
        return !boResult;
    };
    // Each call is a fresh race, so the result is kept, not evaluated again.
    bool boStopped = false;
    QDeadlineTimer deadline(30000);
    while (!boStopped && !deadline.hasExpired())
        boStopped = stoppedRun();
    QVERIFY(boStopped);
    // The tint never ran: no pixel carries its reddish grey (green = blue).
    QVERIFY(d.pixelColor(399, 299) == s.pixelColor(399, 299) || d.pixelColor(399, 299).green() !=
                                                                     d.pixelColor(399, 299).blue());
}

void TestMultiEffect::pixelValues_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("in");
    QTest::addColumn<QColor>("out");

    QTest::newRow("old 1 white") << 0 << 1 << QColor(255, 255, 255) << QColor(255, 240, 190);
    QTest::newRow("old 1 black") << 0 << 1 << QColor(0, 0, 0) << QColor(0, 0, 0);
    // R = 1 with a channel sum of 63: index 4 in single precision, not 5.
    QTest::newRow("old 1 single precision") << 0 << 1 << QColor(1, 31, 31) << QColor(4, 26, 20);
    QTest::newRow("old 2 black") << 0 << 2 << QColor(0, 0, 0) << QColor(47, 44, 34);
    QTest::newRow("old 2 white") << 0 << 2 << QColor(255, 255, 255) << QColor(241, 225, 176);
    QTest::newRow("old 3 dark") << 0 << 3 << QColor(29, 30, 30) << QColor(53, 49, 38);
    QTest::newRow("old 3 sum 678") << 0 << 3 << QColor(226, 226, 226) << QColor(226, 211, 163);
    QTest::newRow("old 3 sum 675") << 0 << 3 << QColor(225, 225, 225) << QColor(225, 210, 162);
    QTest::newRow("black 1") << 1 << 1 << QColor(0, 1, 23) << QColor(4, 4, 4);
    QTest::newRow("black 2") << 1 << 2 << QColor(10, 20, 30) << QColor(10, 10, 10);
    QTest::newRow("black 3") << 1 << 3 << QColor(10, 20, 30) << QColor(20, 20, 20);
    QTest::newRow("black 4") << 1 << 4 << QColor(10, 20, 30) << QColor(30, 30, 30);
    QTest::newRow("black 5") << 1 << 5 << QColor(1, 101, 77) << QColor(67, 67, 67);
    QTest::newRow("black 6") << 1 << 6 << QColor(11, 20, 200) << QColor(15, 15, 15);
    QTest::newRow("tint 1 grey") << 2 << 1 << QColor(128, 128, 128) << QColor(181, 128, 128);
    QTest::newRow("tint 4 grey") << 2 << 4 << QColor(128, 128, 128) << QColor(157, 157, 128);
    QTest::newRow("tint 1 sum 1") << 2 << 1 << QColor(1, 0, 0) << QColor(9, 0, 0);
    for (int t = 1; t <= 6; ++t) {
        QTest::newRow(qPrintable(QString("tint %1 white").arg(t))) << 2 << t << QColor(255, 255, 255)
                                                                   << QColor(255, 255, 255);
        QTest::newRow(qPrintable(QString("tint %1 black").arg(t))) << 2 << t << QColor(0, 0, 0) << QColor(0, 0, 0);
    }
    // The vignette's curve inside the circle.
    QTest::newRow("vignette 128") << 4 << 2 << QColor(128, 100, 255) << QColor(157, 106, 255);
    QTest::newRow("unknown old type") << 0 << 4 << QColor(10, 20, 30) << QColor(10, 20, 30);
}

void TestMultiEffect::pixelValues()
{
    QFETCH(int, category);
    QFETCH(int, type);
    QFETCH(QColor, in);
    QFETCH(QColor, out);
    QImage d = Run(category, type, Flat(9, 7, in));
    QVERIFY(!d.isNull());
    QCOMPARE(d.pixelColor(4, 3), out);
}

void TestMultiEffect::rgb888UsesSameOffsets()
{
    // Byte 2 is called red: in RGB888 that is the image's blue byte.
    QImage d = Run(1, 2, Flat(3, 3, QColor(10, 20, 30), QImage::Format_RGB888));
    QCOMPARE(d.pixelColor(1, 1), QColor(30, 30, 30));
}

void TestMultiEffect::skinTone()
{
    // A pure red picture is no skin: only the round trip through
    // hue-saturation-value applies, which keeps pure red.
    QImage red = Run(5, 1, Flat(30, 30, QColor(255, 0, 0)));
    QCOMPARE(red.pixelColor(15, 15), QColor(255, 0, 0));
    // Grey keeps its grey.
    // Grey keeps its grey; the truncated round trip may lower it by one level.
    const QColor grey = Run(5, 1, Flat(30, 30, QColor(90, 90, 90))).pixelColor(15, 15);
    QVERIFY(grey.red() == grey.green() && grey.green() == grey.blue());
    QVERIFY(grey.red() == 90 || grey.red() == 89);
    // Skin near the skin centre colour: sub-type 1 brightens by at most 0.06
    // of the value, sub-type 4 darkens by as much.
    const QColor skin(172, 149, 98); // close to the skin centre colour
    const int v0 = skin.value();
    const int up = Run(5, 1, Flat(30, 30, skin)).pixelColor(15, 15).value();
    const int down = Run(5, 4, Flat(30, 30, skin)).pixelColor(15, 15).value();
    QVERIFY2(up > v0 + 10 && up <= v0 + 16, qPrintable(QString::number(up)));
    QVERIFY2(down < v0 - 10 && down >= v0 - 16, qPrintable(QString::number(down)));
    // Turning the hue: sub-type 2 towards yellow (+), 3 towards red (-).
    const int h0 = skin.hue();
    QVERIFY(Run(5, 2, Flat(30, 30, skin)).pixelColor(15, 15).hue() > h0 + 4);
    QVERIFY(Run(5, 3, Flat(30, 30, skin)).pixelColor(15, 15).hue() < h0 - 4);
    // 20 pixels wide: no smoothing; still works.
    QVERIFY(Run(5, 1, Flat(20, 30, skin)).pixelColor(10, 15).value() > v0 + 10);
}

void TestMultiEffect::fishEye()
{
    QImage src = Gradient(300, 200);
    QImage d = Run(3, 1, src);
    // The centre keeps its value, pixels outside the lens are unchanged.
    QCOMPARE(d.pixelColor(150, 100), src.pixelColor(150, 100));
    QCOMPARE(d.pixelColor(10, 10), src.pixelColor(10, 10));
    QCOMPARE(d.pixelColor(150, 1), src.pixelColor(150, 1));
    QCOMPARE(d.pixelColor(50, 100), src.pixelColor(50, 100));
    // The clamps give r = 98: a pixel at exactly r from the centre keeps its value.
    QCOMPARE(d.pixelColor(150 + 98, 100), src.pixelColor(150 + 98, 100));
    QCOMPARE(d.pixelColor(150, 100 - 98), src.pixelColor(150, 100 - 98));
    // The lens magnifies: a pixel between centre and rim comes from nearer the centre.
    QVERIFY(d.pixelColor(190, 100) != src.pixelColor(190, 100));
    // Too small a picture is only copied.
    QImage tiny = Gradient(6, 4);
    QCOMPARE(ImageBytes(Run(3, 4, tiny)), ImageBytes(tiny));
}

void TestMultiEffect::styleFlatPictures_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("glow white") << 1 << 255 << 255;
    QTest::newRow("glow black") << 1 << 0 << 0;
    QTest::newRow("glow for sub-type 13") << 13 << 0 << 0;
    QTest::newRow("edge overlay 200") << 5 << 200 << 255;
    QTest::newRow("edge overlay dark") << 5 << 40 << 80;
    QTest::newRow("soft light of edges 100") << 10 << 100 << 177;
    QTest::newRow("soft focus 128") << 11 << 128 << 168;
    QTest::newRow("soft focus 255") << 11 << 255 << 255;
    QTest::newRow("sketch 6 flat 60") << 6 << 60 << 180;
    QTest::newRow("sketch 7 flat 60") << 7 << 60 << 150;
}

void TestMultiEffect::styleFlatPictures()
{
    QFETCH(int, type);
    QFETCH(int, in);
    QFETCH(int, out);
    QImage d = Run(4, type, Flat(40, 30, QColor(in, in, in)));
    QVERIFY(!d.isNull());
    QCOMPARE(d.pixelColor(20, 15), QColor(out, out, out));
    QCOMPARE(qAlpha(d.pixel(20, 15)), 255);
}

void TestMultiEffect::vignetteCorners()
{
    // More than 5.8 times wider than high: the factor in the corners is
    // negative and raised to 0, so the corners come out black.
    QImage d = Run(4, 2, Flat(600, 100, QColor(200, 200, 200)));
    QCOMPARE(d.pixelColor(0, 0), QColor(0, 0, 0));
    QCOMPARE(d.pixelColor(599, 99), QColor(0, 0, 0));
    QCOMPARE(d.pixelColor(300, 50), QColor(multieffect::g_VignetteLUT[200], multieffect::g_VignetteLUT[200],
                                            multieffect::g_VignetteLUT[200]));
}

void TestMultiEffect::popArtDarkIsBlack()
{
    QImage d = Run(4, 4, Flat(300, 300, QColor(40, 60, 50)));
    for (int y = 0; y < 300; y += 37)
        for (int x = 0; x < 300; x += 41)
            QCOMPARE(d.pixelColor(x, y), QColor(0, 0, 0));
    // A bright picture: the middle tile shows the palette colour itself,
    // the top-left tile the colour with green and blue exchanged.
    QImage b = Run(4, 4, Flat(300, 300, QColor(200, 120, 40)));
    const QColor mid = b.pixelColor(150, 150);
    const QColor tl = b.pixelColor(50, 50);
    QCOMPARE(tl, QColor(mid.red(), mid.blue(), mid.green()));
}

void TestMultiEffect::tinyPictures()
{
    // Every variant on pictures smaller than its windows and borders.
    const QSize sizes[] = {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(5, 5), QSize(1, 9)};
    const int types[6] = {3, 6, 6, 6, 12, 6};
    for (const QSize& size : sizes)
        for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_RGB888})
            for (int c = 0; c < 6; ++c)
                for (int t = 1; t <= types[c]; ++t) {
                    std::srand(1);
                    QImage d = Run(c, t, Gradient(size.width(), size.height(), f));
                    QVERIFY2(!d.isNull() && d.size() == size, qPrintable(QString("%1 %2").arg(c).arg(t)));
                }
}

void TestMultiEffect::passCounts()
{
    QCOMPARE(multieffect::JitterPassCount(3000, 2000), 2);
    QCOMPARE(multieffect::JitterPassCount(640, 480), 1);
    QCOMPARE(multieffect::MosaicHalfSize(3000, 2000), 3);
    QCOMPARE(multieffect::MosaicHalfSize(640, 480), 1);
    QCOMPARE(int(multieffect::g_VignetteLUT[224]), 254);
    QCOMPARE(int(multieffect::g_VignetteLUT[225]), 255);
}

void TestMultiEffect::randomVariantsRepeatWithSeed_data()
{
    QTest::addColumn<int>("type");
    for (int t : {6, 7, 8, 9, 12})
        QTest::newRow(qPrintable(QString("style %1").arg(t))) << t;
}

void TestMultiEffect::randomVariantsRepeatWithSeed()
{
    QFETCH(int, type);
    QImage src = Gradient(64, 48);
    std::srand(7);
    const QByteArray a = ImageBytes(Run(4, type, src));
    std::srand(7);
    const QByteArray b = ImageBytes(Run(4, type, src));
    QCOMPARE(a, b);
    std::srand(8);
    const QByteArray c = ImageBytes(Run(4, type, src));
    QVERIFY(a != c);
}

void TestMultiEffect::boxBlurMatchesDirectMean()
{
    // The running-sum box filter equals the direct mean with edge replication.
    const int w = 23, h = 17, r = 3, n = 2 * r + 1;
    std::srand(3);
    QByteArray plane(w * h, '\0');
    for (auto& c : plane)
        c = char(std::rand() % 256);
    QByteArray blurred = plane;
    multieffect::BoxBlurPlane(reinterpret_cast<uint8_t*>(blurred.data()), w, h, r);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    sum += uchar(plane[qBound(0, y + dy, h - 1) * w + qBound(0, x + dx, w - 1)]);
            QCOMPARE(int(uchar(blurred[y * w + x])), int(double(sum) / (n * n) + 0.5));
        }
    // A window larger than the plane leaves it unchanged.
    QByteArray small = plane.left(5 * 5);
    QByteArray copy = small;
    multieffect::BoxBlurPlane(reinterpret_cast<uint8_t*>(copy.data()), 5, 5, 3);
    QCOMPARE(copy, small);
}

void TestMultiEffect::recordSaveLayout()
{
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QTemporaryFile f;
    QVERIFY(f.open());
    QByteArray block = MakeBlock(3);
    QCOMPARE(fx.Save(&f, 2, block.data()), 1);
    const QByteArray expected = QByteArray::fromHex("4949" "4b56" "0900" "0200" "0000"
                                                    "01cc" "0600" "e8030000"
                                                    "02cc" "0200" "03000000");
    f.seek(0);
    QCOMPARE(f.readAll(), expected);
}

void TestMultiEffect::recordLoad()
{
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QTemporaryFile f;
    QVERIFY(f.open());
    QByteArray block = MakeBlock(3);
    block[20] = 9; // not stored
    QCOMPARE(fx.Save(&f, 2, block.data()), 1);

    QByteArray in = MakeBlock(0);
    f.seek(0);
    QCOMPARE(fx.Load(&f, 2, in.data()), 1);
    QByteArray expected(64, '\0');
    expected[0] = char(0xe8);
    expected[1] = char(0x03);
    expected[4] = 3;
    QCOMPARE(in, expected);

    QByteArray other = MakeBlock(5);
    f.seek(0);
    QCOMPARE(fx.Load(&f, 3, other.data()), -1);
    QCOMPARE(other, QByteArray(64, '\0'));

    // The style category stores its sub-type as one byte.
    QTemporaryFile g;
    QVERIFY(g.open());
    QByteArray style = MakeBlock(11, 1844, 1240);
    QCOMPARE(fx.Save(&g, 4, style.data()), 1);
    QByteArray back = MakeBlock(0);
    g.seek(0);
    QCOMPARE(fx.Load(&g, 4, back.data()), 1);
    QCOMPARE(int(back[4]), 11);
    QCOMPARE(int(uchar(back[8])), 0); // page size not stored
}

void TestMultiEffect::recordBigEndian()
{
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QTemporaryFile f;
    QVERIFY(OpenWithBytes(f, QByteArray::fromHex("4d4d" "4b56" "0009" "0002" "0000"
                                                 "dd01" "0006" "000003e8"
                                                 "dd02" "0002" "00000004")));
    QByteArray in = MakeBlock(0);
    QCOMPARE(fx.Load(&f, 3, in.data()), 1);
    uint32_t v;
    std::memcpy(&v, in.constData(), 4);
    QCOMPARE(v, 1000u);
    QCOMPARE(int(in[4]), 4);
}

void TestMultiEffect::recordErrors()
{
    MessageRecorderScope rec;
    CKVMultiEffect5 fx(reinterpret_cast<void*>(1));
    QByteArray block = MakeBlock(1);
    QTemporaryFile f;
    QVERIFY(f.open());
    QCOMPARE(fx.Save(nullptr, 0, block.data()), -2);
    QCOMPARE(fx.Save(&f, 0, nullptr), -2);
    QCOMPARE(fx.Save(&f, 6, block.data()), -2);
    QCOMPARE(fx.Load(&f, 6, block.data()), -2);
    QCOMPARE(fx.WriteTags(&f, 6, block.data()), -1);
    QCOMPARE(rec.count(), 0);
    {
        // Entries that cannot be written make the record fail.
        QFile readOnly(f.fileName());
        QVERIFY(readOnly.open(QIODevice::ReadOnly));
        QCOMPARE(fx.WriteTags(&readOnly, 0, block.data()), -1);
        QCOMPARE(rec.count(), 2);
        rec.clear();
    }

    // A short header.
    f.write("II");
    f.seek(0);
    QCOMPARE(fx.Load(&f, 0, block.data()), -1);
    QCOMPARE(rec.texts(), QStringList{"MonScene: Can't Read KV_FILE_HEADER!"});
    rec.clear();

    // Another record kind.
    QTemporaryFile g;
    QVERIFY(OpenWithBytes(g, QByteArray::fromHex("4949" "4b56" "0800" "0200" "0000")));
    QCOMPARE(fx.Load(&g, 0, block.data()), -1);
    QCOMPARE(rec.texts(), QStringList{"MonScene: File format error!"});
    rec.clear();

    // Missing entries.
    QTemporaryFile h;
    QVERIFY(OpenWithBytes(h, QByteArray::fromHex("4949" "4b56" "0900" "0200" "0000" "01aa0600")));
    QCOMPARE(fx.Load(&h, 0, block.data()), -1);
    QCOMPARE(rec.texts(), QStringList{"MonScene: Can't Read KV_FILE_TAG1!"});
    rec.clear();

    // An unknown tag ends the read without a message.
    QTemporaryFile k;
    QVERIFY(OpenWithBytes(k, QByteArray::fromHex("4949" "4b56" "0900" "0200" "0000" "01aa0600e8030000" "0900020001000000")));
    QCOMPARE(fx.Load(&k, 0, block.data()), -1);
    QCOMPARE(rec.count(), 0);
}

QTEST_GUILESS_MAIN(TestMultiEffect)
#include "tst_multieffect.moc"
