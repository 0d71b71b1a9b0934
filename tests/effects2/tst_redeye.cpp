// The red-eye plug-in and its engine: colour test, circle and whole-picture
// corrections, the correction mask, labelling, argument checks, the kind-8
// record and concurrent corrections.

#include "CKVRedEye5.h"
#include "KVTool5.h"
#include "RedEyeEngine.h"
#include "EffectsTestSupport.h"
#include "TestSupport.h"

#include <QColor>
#include <QImage>
#include <QTemporaryFile>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <atomic>
#include <thread>

using tessel::test::ImageBytes;
using tessel::test::MessageRecorderScope;
using tessel::test::OpenWithBytes;

namespace {

// Grey is not red to the engine's colour test, so the background stays out of the detected areas
// and can be compared exactly.
const QColor kBackground(90, 90, 90);
// The green value 30 fixes the corrected grey: the circle correction looks up G1[30 / 2] = 16 and
// the whole-picture one G2[15]. Changing it invalidates the literal 16 in the tests below.
const QColor kPupil(200, 30, 30);

// A grey picture with a red disc.
QImage Eye(int w, int h, int cx, int cy, int r, QImage::Format f = QImage::Format_RGB32)
{
    // The disc includes its rim (distance squared <= r * r), so radius 7 around x = 40 reaches x =
    // 47. applyCountDoublesWeight and maskAccumulatesUntilCleared probe exactly that last red
    // pixel.
    QImage img(w, h, f);
    img.fill(kBackground);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                img.setPixelColor(x, y, kPupil);
    return img;
}

// Builds a version 1 parameter block. The fields it does not name stay 0 through the memset, which
// recordSave relies on when it compares whole entries.
tagKV_RedEyePara Circle(int cx, int cy, int r, int iApply = 1)
{
    tagKV_RedEyePara p;
    std::memset(&p, 0, sizeof(p));
    p.lVersion = 1;
    p.lRedEyeCenterX = uint32_t(cx);
    p.lRedEyeCenterY = uint32_t(cy);
    p.lRedEyeRadius = uint32_t(r);
    p.lApplyCount = uint32_t(iApply);
    return p;
}

} // namespace

class TestRedEye : public QObject
{
    Q_OBJECT

private slots:
    void loadsThroughFramework();
    void labColours_data();
    void labColours();
    void tables();
    void circleCorrectsPupil();
    void circleChecks();
    void circleNearCorner();
    void nonRedCircleChangesNothing();
    void applyCountDoublesWeight();
    void maskAccumulatesUntilCleared();
    void largestAreaWins();
    void labelsDoNotWrap();
    void wholePictureWithoutRed();
    void wholePictureCorrection();
    void refusesOtherLayouts();
    void concurrentCorrections();
    void stopEndsSegmentation();
    void recordSave();
    void recordLoad();
    void recordErrors();
};

void TestRedEye::loadsThroughFramework()
{
    // The object comes from the tool and goes back through ReleaseRZ7Class, which takes the
    // address of the pointer; it is not deleted here.
    CKVTool5 tool;
    CKVRedEye5* p = static_cast<CKVRedEye5*>(tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKVRedEye5"));
    QVERIFY(p);
    // A folder that does not exist is accepted, and the correction below still works after it.
    QVERIFY(p->setWorkingFolder("/no/such/folder"));
    QImage src = Eye(60, 60, 30, 30, 5), dst = src.copy();
    tagKV_RedEyePara c = Circle(30, 30, 12);
    QCOMPARE(p->doRedEyeRemove(&src, &dst, &c), 1);
    // The probe is one column right of the disc's centre, because the weight peaks at the centre
    // of the detected area, not of the disc.
    QCOMPARE(dst.pixelColor(31, 30), QColor(16, 16, 16));
    QCOMPARE(p->clearAlphaMask(), 1);
    tool.ReleaseRZ7Class(&p);
}

void TestRedEye::labColours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("red");
    QTest::newRow("pupil") << QColor(200, 30, 30) << true;
    // Skin this red passes the colour test as well, so colour alone does not tell a pupil from
    // skin. largestAreaWins uses the same colour to show what follows from that.
    QTest::newRow("reddish skin") << QColor(200, 120, 100) << true;
    QTest::newRow("light skin") << QColor(220, 170, 140) << false;
    QTest::newRow("white") << QColor(255, 255, 255) << false;
    QTest::newRow("black") << QColor(0, 0, 0) << false;
    QTest::newRow("grey") << QColor(128, 128, 128) << false;
}

void TestRedEye::labColours()
{
    QFETCH(QColor, colour);
    QFETCH(bool, red);
    QCOMPARE(RedEyeEngine::IsRed(colour.red(), colour.green(), colour.blue()), red);
    float L, a, b;
    RedEyeEngine::RGBtoLab(200, 30, 30, &L, &a, &b);
    // Tolerances are used because the expected values are rounded; the Lab checks do not depend on
    // the data row and repeat for each one.
    QVERIFY(std::fabs(L - 58) < 1.5f && std::fabs(a - 52) < 1.5f && std::fabs(b - 27) < 1.5f);
    RedEyeEngine::RGBtoLab(128, 128, 128, &L, &a, &b);
    // The channels enter the Lab formula without gamma decoding: 116 * cbrt(128 / 255) - 16 is
    // about 76.2, within 1 of 77. With sRGB decoding first, L would be near 54.
    QVERIFY(std::fabs(L - 77) < 1.0f);
    QVERIFY(std::fabs(a - 0.5f) < 0.01f);
}

void TestRedEye::tables()
{
    // Both tables are indexed by half the channel value, so 0..255 maps to 0..127 and two
    // neighbouring levels share an entry. Index 15 is the pupil's green of 30.
    QCOMPARE(RedEyeEngine::G1[30 / 2], 16);
    QCOMPARE(RedEyeEngine::G1[255 / 2], 255);
    QCOMPARE(RedEyeEngine::G2[9], 7);
    int r, g, b;
    // With saturation 0 the hue has no influence. The value 0.5 * 255 = 127.5 is truncated, not
    // rounded, hence 127.
    RedEyeEngine::HSVtoRGBf(0.58f, 0.0f, 0.5f, &r, &g, &b);
    QCOMPARE(r, 127);
    QCOMPARE(g, 127);
}

void TestRedEye::circleCorrectsPupil()
{
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    QImage src = Eye(80, 80, 40, 40, 6);
    QImage dst = src.copy();
    tagKV_RedEyePara c = Circle(40, 40, 15);
    QCOMPARE(re.doRedEyeRemove(&src, &dst, &c), 1);
    // The area's centre gets the full weight: the grey of G = 30. The area
    // holds the rim marks too (two pixels left, three right), so its centre
    // is one column right of the disc's.
    QCOMPARE(dst.pixelColor(41, 40), QColor(16, 16, 16));
    // Towards the rim the weight falls: darker than the pupil, not yet grey.
    const QColor edge = dst.pixelColor(45, 40);
    // The weight is 1 - distance / radius. Here the distance from (41, 40) is 4, so the weight is
    // 1 - 4 / 15 = 0.733 and red becomes about 0.267 * 200 + 0.733 * 16 = 65.
    QVERIFY(edge.red() < 200 && edge.red() > 16);
    QCOMPARE(edge.red() - 16 > 0, true);
    // Far from the pupil and outside the circle nothing changes.
    QCOMPARE(dst.pixelColor(40, 25), kBackground);
    QCOMPARE(dst.pixelColor(5, 5), kBackground);
    // Only the destination is written; the source has to stay intact because later corrections
    // blend from it again.
    QCOMPARE(src.pixelColor(40, 40), kPupil);
}

// Separates two outcomes: a circle that does not fit returns 1 and changes nothing, while unusable
// images or a missing parameter block return 0.
void TestRedEye::circleChecks()
{
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    QImage src = Eye(110, 300, 100, 100, 5), dst = src.copy();
    const QByteArray before = ImageBytes(dst);
    tagKV_RedEyePara c = Circle(100, 100, 20); // 100 + 20 > 110
    QCOMPARE(re.doRedEyeRemove(&src, &dst, &c), 1);
    QCOMPARE(ImageBytes(dst), before);
    tagKV_RedEyePara neg = Circle(50, 50, 10);
    // The field is unsigned, so -5 is stored as 4294967291. The call must treat this as a circle
    // outside the picture, not as an index.
    neg.lRedEyeCenterX = uint32_t(-5);
    QCOMPARE(re.doRedEyeRemove(&src, &dst, &neg), 1);
    QCOMPARE(ImageBytes(dst), before);
    QImage small = src.copy(0, 0, 100, 300);
    // The circle c does not fit either, and that alone would give 1. The result 0 shows that the
    // size mismatch decides first.
    QCOMPARE(re.doRedEyeRemove(&src, &small, &c), 0);
    QCOMPARE(re.doRedEyeRemove(nullptr, &dst, &c), 0);
    // The cast picks the overload: doRedEyeRemove also takes a tagKV_RedEyeDoc pointer, so a bare
    // nullptr would be ambiguous.
    QCOMPARE(re.doRedEyeRemove(&src, &dst, static_cast<tagKV_RedEyePara*>(nullptr)), 0);
    QImage indexed(110, 300, QImage::Format_Indexed8);
    indexed.fill(0);
    // This circle lies well inside the picture, so the 0 that follows can only come from the 8-bit
    // indexed format.
    tagKV_RedEyePara inside = Circle(50, 50, 10);
    QCOMPARE(re.doRedEyeRemove(&indexed, &indexed, &inside), 0);
}

void TestRedEye::circleNearCorner()
{
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    QImage src = Eye(60, 60, 5, 5, 4), dst = src.copy();
    // The circle reaches 5 - 20 = -15 on the left and at the top. Unlike one that passes the right
    // edge in circleChecks, it is still corrected, using the part inside the picture.
    tagKV_RedEyePara c = Circle(5, 5, 20);
    QCOMPARE(re.doRedEyeRemove(&src, &dst, &c), 1);
    QVERIFY(dst.pixelColor(5, 5).red() < 60);
    QCOMPARE(dst.pixelColor(50, 50), kBackground);
}

void TestRedEye::nonRedCircleChangesNothing()
{
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    QImage src = Eye(80, 80, 10, 10, 3), dst = src.copy();
    const QByteArray before = ImageBytes(dst);
    // The circle spans 35..65 in both directions and misses the disc at (10, 10). Finding no red
    // is a success that returns 1, not an error.
    tagKV_RedEyePara c = Circle(50, 50, 15);
    QCOMPARE(re.doRedEyeRemove(&src, &dst, &c), 1);
    QCOMPARE(ImageBytes(dst), before);
}

void TestRedEye::applyCountDoublesWeight()
{
    // A pixel at 6 of radius 15 from the area's centre (41, 40): weight 0.6
    // once, 1.2 capped at 1 with apply count 6.
    QImage src = Eye(80, 80, 40, 40, 7);
    // Checks the precondition of the sums below: (47, 40) must still be a pupil pixel, or the
    // blend would start from another value than 200.
    const int s = src.pixelColor(47, 40).red();
    QCOMPARE(s, kPupil.red());
    // Two objects are needed because weights accumulate inside one object; sharing it would add
    // the first circle's 0.6 to the second run.
    CKVRedEye5 once(reinterpret_cast<void*>(1)), six(reinterpret_cast<void*>(1));
    QImage d1 = src.copy(), d6 = src.copy();
    tagKV_RedEyePara c1 = Circle(40, 40, 15, 1), c6 = Circle(40, 40, 15, 6);
    QCOMPARE(once.doRedEyeRemove(&src, &d1, &c1), 1);
    QCOMPARE(six.doRedEyeRemove(&src, &d6, &c6), 1);
    const double m = 1.0 - 6.0 / 15.0;
    // With m = 0.6 this is 0.4 * 200 + 0.6 * 16 = 89.6, truncated to 89. Pupil green 30 gives the
    // 16.
    QCOMPARE(d1.pixelColor(47, 40).red(), int((1.0 - m) * s + m * 16));
    QCOMPARE(d6.pixelColor(47, 40).red(), 16);
}

void TestRedEye::maskAccumulatesUntilCleared()
{
    QImage src = Eye(80, 80, 40, 40, 7);
    const int s = kPupil.red();
    // One object is kept for the whole test, since the mask of weights lives in it between calls.
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    QImage dst = src.copy();
    tagKV_RedEyePara c = Circle(40, 40, 15);
    const double m = 1.0 - 6.0 / 15.0; // weight at (47, 40)
    QCOMPARE(re.doRedEyeRemove(&src, &dst, &c), 1);
    QCOMPARE(dst.pixelColor(47, 40).red(), int((1.0 - m) * s + m * 16));
    // The same circle again: the weights add up (capped at 1), blended from the source.
    QCOMPARE(re.doRedEyeRemove(&src, &dst, &c), 1);
    // 0.6 + 0.6 = 1.2 is capped at 1, so the pixel becomes exactly 16. Blending the first result
    // of 89 again with weight 0.6 would give 45 instead. The float cast follows single-precision
    // weights.
    const double m2 = std::min(1.0, double(float(m)) * 2.0);
    QCOMPARE(dst.pixelColor(47, 40).red(), int((1.0 - m2) * s + m2 * 16));
    // After clearAlphaMask a new list starts from zero weights.
    QCOMPARE(re.clearAlphaMask(), 1);
    QImage fresh = src.copy();
    QCOMPARE(re.doRedEyeRemove(&src, &fresh, &c), 1);
    // The result is back at 89. Had the old weights survived clearAlphaMask, the sum would be
    // capped and the pixel would be 16.
    QCOMPARE(fresh.pixelColor(47, 40).red(), int((1.0 - m) * s + m * 16));
}

void TestRedEye::largestAreaWins()
{
    // A small pupil next to a larger reddish skin area inside one circle.
    QImage src(100, 100, QImage::Format_RGB32);
    // Both areas lie inside the circle, which spans 20..70: the pupil has 4 * 4 = 16 pixels, the
    // skin block 20 * 30 = 600. A circle corrects one area only, the largest, so the pupil keeps
    // its red.
    src.fill(kBackground);
    for (int y = 40; y < 44; ++y)
        for (int x = 30; x < 34; ++x)
            src.setPixelColor(x, y, kPupil);
    for (int y = 30; y < 60; ++y)
        for (int x = 45; x < 65; ++x)
            src.setPixelColor(x, y, QColor(200, 120, 100));
    QImage dst = src.copy();
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    tagKV_RedEyePara c = Circle(45, 45, 25);
    QCOMPARE(re.doRedEyeRemove(&src, &dst, &c), 1);
    QCOMPARE(dst.pixelColor(31, 41), kPupil);
    QVERIFY(dst.pixelColor(55, 45) != QColor(200, 120, 100));
}

void TestRedEye::labelsDoNotWrap()
{
    // 300 separate red areas; number 257 (in scan order) is the largest. With
    // labels that wrapped at 256 it would count together with area 1.
    const int w = 510, h = 70;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kBackground);
    for (int k = 0; k < 300; ++k) {
        // Fifty areas per row at a pitch of 10. The gaps must stay wider than the rim marks the
        // segmentation adds around an area, or neighbours would merge and the count would drop
        // below 300.
        const int x0 = 4 + 10 * (k % 50), y0 = 4 + 10 * (k / 50);
        // Labels start at 1, so k = 256 gets label 257. Its 9 pixels beat the 4 of each other
        // area; in 8 bits 257 would become 1.
        const int side = k == 256 ? 3 : 2;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                img.setPixelColor(x, y, kPupil);
    }
    RedEyeEngine engine;
    RedEyeEngine::Segmentation seg;
    QVERIFY(engine.SegmentRedRegion(img.constBits(), w, h, int(img.bytesPerLine()), 4, &seg));
    QCOMPARE(seg.iLabels, 300);
    QCOMPARE(seg.lChosen, 257u);
    // 256 % 50 = 6 and 256 / 50 = 5 give the column and row, so the area starts at (64, 54).
    const int x257 = 4 + 10 * 6, y257 = 4 + 10 * 5;
    // The box may start up to two pixels early because it includes the rim marks. The size limit
    // of 10, the pitch, shows that it covers this area alone.
    QVERIFY(seg.iLeft >= x257 - 2 && seg.iLeft <= x257);
    QVERIFY(seg.iTop >= y257 - 2 && seg.iTop <= y257);
    QVERIFY(seg.iWidth < 10 && seg.iHeight < 10);
}

void TestRedEye::wholePictureWithoutRed()
{
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    QImage src(40, 30, QImage::Format_ARGB32);
    src.fill(QColor(20, 120, 200));
    QImage dst = src.copy();
    // The whole-picture overload takes this block instead of a circle, and its destination is a
    // layer: alpha 255 marks corrected pixels, alpha 0 all others.
    tagKV_RedEyeDoc doc = {0, {0, 0, 0}};
    QCOMPARE(re.doRedEyeRemove(&src, &dst, &doc), 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb p = dst.pixel(x, y);
            // The copied picture was opaque, so the 0 is written by the call, even though no red
            // was found. The colour under it keeps its values.
            QCOMPARE(qAlpha(p), 0);
            QCOMPARE(qRed(p), 20);
            QCOMPARE(qBlue(p), 200);
        }
}

void TestRedEye::wholePictureCorrection()
{
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    QImage src = Eye(60, 60, 30, 30, 8, QImage::Format_ARGB32);
    QImage dst = src.copy();
    tagKV_RedEyeDoc doc = {0, {0, 0, 0}};
    // initial hands over the images and settings, and the call without arguments then works on
    // them. The destination must therefore stay alive until that second call has returned.
    QCOMPARE(re.initial(&src, &dst, &doc), 1);
    QCOMPARE(re.doRedEyeRemove(), 1);
    const QRgb centre = dst.pixel(30, 30);
    QCOMPARE(qAlpha(centre), 255);
    // The whole-picture correction takes its grey from G2, not from the G1 table of the circle, at
    // the same index 30 / 2 = 15.
    QCOMPARE(qRed(centre), RedEyeEngine::G2[15]);
    QCOMPARE(qAlpha(dst.pixel(2, 2)), 0);
    // A toned colour mode.
    QImage toned = src.copy();
    // A toned mode replaces the neutral grey by a colour of the same value: mode 3 uses hue 0.58
    // (about 209 degrees, a blue) and saturation 0.3, so blue must exceed red.
    doc.bColorMode = 3;
    QCOMPARE(re.doRedEyeRemove(&src, &toned, &doc), 1);
    const QRgb t = toned.pixel(30, 30);
    int r, g, b;
    const float v = RedEyeEngine::G2[15] / 255.0f;
    RedEyeEngine::HSVtoRGBf(0.58f, 0.3f, v, &r, &g, &b);
    QCOMPARE(qRed(t), r);
    QCOMPARE(qBlue(t), b);
    QVERIFY(qBlue(t) > qRed(t));

    // A picture large enough that the colour test is remembered per colour.
    QImage large = Eye(400, 300, 200, 150, 12, QImage::Format_ARGB32), largeDst = large.copy();
    // Back to the neutral mode, so the large picture must give the same grey as the small one. Its
    // 400 * 300 = 120000 pixels must not change the result.
    doc.bColorMode = 0;
    QCOMPARE(re.doRedEyeRemove(&large, &largeDst, &doc), 1);
    QCOMPARE(qAlpha(largeDst.pixel(200, 150)), 255);
    QCOMPARE(qRed(largeDst.pixel(200, 150)), RedEyeEngine::G2[15]);
    QCOMPARE(qAlpha(largeDst.pixel(20, 20)), 0);
    QCOMPARE(qRed(largeDst.pixel(20, 20)), kBackground.red());
}

void TestRedEye::refusesOtherLayouts()
{
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    QImage src = Eye(60, 60, 30, 30, 5);
    QImage dst888 = src.convertToFormat(QImage::Format_RGB888);
    const QByteArray before = ImageBytes(dst888);
    tagKV_RedEyePara c = Circle(30, 30, 12);
    // The source has 4 bytes per pixel and the destination 3. The call has to refuse before its
    // first write, which the byte comparison confirms.
    QCOMPARE(re.doRedEyeRemove(&src, &dst888, &c), 0);
    QCOMPARE(ImageBytes(dst888), before);
    tagKV_RedEyeDoc doc = {0, {0, 0, 0}};
    QCOMPARE(re.doRedEyeRemove(&src, &dst888, &doc), 0);
    QCOMPARE(re.initial(&src, &dst888, &doc), 0);
    QImage other(61, 60, QImage::Format_RGB32);
    QCOMPARE(re.initial(&src, &other, &doc), 0);
    QCOMPARE(re.initial(&src, &src, nullptr), 0);
    QCOMPARE(ImageBytes(dst888), before);
    // The 3-byte layout: byte 2 is read as red, which is the image's blue byte.
    QImage s3 = src.rgbSwapped().convertToFormat(QImage::Format_RGB888), d3 = s3.copy();
    QCOMPARE(re.doRedEyeRemove(&s3, &d3, &c), 1);
    QCOMPARE(d3.pixelColor(31, 30), QColor(16, 16, 16));
    // Without the swap byte 2 holds 30 and byte 0 holds 200. The disc is then read as blue, so the
    // call succeeds and changes nothing.
    QImage n3 = src.convertToFormat(QImage::Format_RGB888), e3 = n3.copy();
    QCOMPARE(re.doRedEyeRemove(&n3, &e3, &c), 1);
    QCOMPARE(ImageBytes(e3), ImageBytes(n3));
}

void TestRedEye::concurrentCorrections()
{
    // Four print threads and the GUI may correct at the same time: each
    // object's result equals the one it gets alone.
    QImage src = Eye(200, 160, 90, 70, 9);
    tagKV_RedEyePara c = Circle(90, 70, 20);
    QImage reference = src.copy();
    {
        CKVRedEye5 re(reinterpret_cast<void*>(1));
        QCOMPARE(re.doRedEyeRemove(&src, &reference, &c), 1);
    }
    // The workers only collect bytes; comparing waits until they are joined, because a failing
    // check returns just from the function it stands in and must not leave a thread unjoined.
    QList<QByteArray> results;
    QMutex mutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < 5; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                // Each round has its own object and deep image copies, so no weights carry over
                // between rounds and a difference could only come from state shared between
                // objects.
                CKVRedEye5 re(reinterpret_cast<void*>(1));
                QImage s = src.copy(), d = src.copy();
                re.doRedEyeRemove(&s, &d, &c);
                // The lock guards only the shared list. It is taken after the correction, so the
                // corrections themselves still overlap.
                QMutexLocker lock(&mutex);
                results << ImageBytes(d);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // 5 threads * 20 rounds = 100 results.
    QCOMPARE(results.size(), 100);
    for (const QByteArray& r : results)
        QVERIFY(r == ImageBytes(reference));
}

void TestRedEye::stopEndsSegmentation()
{
    RedEyeEngine engine;
    QImage img = Eye(40, 40, 20, 20, 5);
    // The engine keeps the flag until someone clears it, and SegmentRedRegion does not: a stop set
    // beforehand makes it return false. Clearing is left to the operation that calls it.
    engine.Stop();
    RedEyeEngine::Segmentation seg;
    QVERIFY(!engine.SegmentRedRegion(img.constBits(), 40, 40, int(img.bytesPerLine()), 4, &seg));
    // A circle operation clears the flag when it starts.
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    re.StopProcess();
    QImage dst = img.copy();
    tagKV_RedEyePara c = Circle(20, 20, 10);
    QCOMPARE(re.doRedEyeRemove(&img, &dst, &c), 1);
    QCOMPARE(dst.pixelColor(21, 20), QColor(16, 16, 16));
    // From another thread while whole-picture corrections run: each ends
    // with 0 (stopped) or 1, and a stopped one leaves the destination alone.
    QImage big = Eye(600, 400, 300, 200, 30), bigDst = big.copy();
    tagKV_RedEyeDoc doc = {0, {0, 0, 0}};
    std::atomic<bool> boDone(false);
    // A value that no correction returns here, so a worker that never stored its result would be
    // noticed. The plain int is read only after join.
    int iResult = -1;
    std::thread worker([&] {
        iResult = re.doRedEyeRemove(&big, &bigDst, &doc);
        boDone = true;
    });
    // A single stop could arrive before the correction starts and be cleared by it, so the request
    // is repeated until the worker reports its end.
    while (!boDone)
        re.StopProcess();
    worker.join();
    QVERIFY(iResult == 0 || iResult == 1);
    if (iResult == 0)
        QCOMPARE(ImageBytes(bigDst), ImageBytes(big));
}

void TestRedEye::recordSave()
{
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    tagKV_RedEyePara p = Circle(320, 240, 15);
    // The dummy fields are not part of the record: 77 must not show up in the bytes below.
    p.lDummy[0] = 77;
    QTemporaryFile f;
    QVERIFY(f.open());
    QCOMPARE(re.Save(&f, &p), 1);
    f.seek(0);
    // The header is 10 bytes: byte order "II", the mark, kind 8, seven entries and a closing zero.
    // Each entry has an id, the type 6 and a 32-bit value, all little-endian: 320 = 0x140 is
    // stored as 40 01 00 00. In total 10 + 7 * 8 = 66 bytes.
    QCOMPARE(f.readAll(), QByteArray::fromHex("4949" "4b56" "0800" "0700" "0000"
                                              "0100" "0600" "01000000"
                                              "0200" "0600" "40010000"
                                              "0300" "0600" "f0000000"
                                              "0400" "0600" "0f000000"
                                              "0500" "0600" "00000000"
                                              "0600" "0600" "01000000"
                                              "0700" "0600" "00000000"));
}

void TestRedEye::recordLoad()
{
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    QTemporaryFile f;
    // An entry with id 9 is skipped; written on a big-endian host.
    QVERIFY(OpenWithBytes(f, QByteArray::fromHex("4d4d" "4b56" "0008" "0004" "0000"
                                                 "0001" "0006" "00000002"
                                                 "0009" "0006" "00000063"
                                                 "0002" "0006" "00000140"
                                                 "0004" "0006" "0000000f")));
    tagKV_RedEyePara p;
    // The filler makes leftovers visible: fields without an entry in the record must come back as
    // 0, as the Y centre and the dummy field do.
    std::memset(&p, 0xAB, sizeof(p));
    // Load reads this field as the version the caller expects and then overwrites it with the
    // stored one. It must be set before each call; a stored 2 satisfies an expected 1.
    p.lVersion = 1;
    QCOMPARE(re.Load(&f, &p), 1);
    QCOMPARE(p.lVersion, 2u);
    QCOMPARE(p.lRedEyeCenterX, 320u);
    QCOMPARE(p.lRedEyeCenterY, 0u);
    QCOMPARE(p.lRedEyeRadius, 15u);
    QCOMPARE(p.lDummy[3], 0);
    // A caller expecting a newer version: -1, but the block is filled.
    f.seek(0);
    p.lVersion = 3;
    QCOMPARE(re.Load(&f, &p), -1);
    QCOMPARE(p.lRedEyeCenterX, 320u);
    // Round trip.
    QTemporaryFile g;
    QVERIFY(g.open());
    // Every field gets a value of its own, so two entries exchanged in Save or Load would show.
    tagKV_RedEyePara c = Circle(7, 8, 9, 3);
    c.lColorMode = 2;
    c.lLevel = 5;
    QCOMPARE(re.Save(&g, &c), 1);
    g.seek(0);
    tagKV_RedEyePara back;
    std::memset(&back, 0, sizeof(back));
    back.lVersion = 1;
    QCOMPARE(re.Load(&g, &back), 1);
    // 28 bytes are the seven stored values of four bytes each; the dummy fields behind them are
    // left out.
    QCOMPARE(std::memcmp(&back, &c, 28), 0);
}

void TestRedEye::recordErrors()
{
    MessageRecorderScope rec;
    CKVRedEye5 re(reinterpret_cast<void*>(1));
    tagKV_RedEyePara p = Circle(1, 2, 3);
    // A missing file gives -2 without a message. The exact list compared after the failed Save
    // below would also show any text from these three calls.
    QCOMPARE(re.Save(nullptr, &p), -2);
    QCOMPARE(re.Load(nullptr, &p), -2);
    QCOMPARE(re.WriteTag1(nullptr, 1, 6, 0), -2);

    QTemporaryFile ro;
    QVERIFY(ro.open());
    // Closing the temporary file keeps it on disk until the object is destroyed, so it can be
    // opened again by name, this time for reading only.
    ro.close();
    QFile readOnly(ro.fileName());
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QCOMPARE(re.Save(&readOnly, &p), -1);
    // Exactly one message: Save gives up after the header and does not try the entries.
    QCOMPARE(rec.texts(), QStringList{"RedEye: Write KV_FILE_HEADER error! "});
    rec.clear();
    // Nothing was written, so the file is empty and the header cannot be read.
    QCOMPARE(re.Load(&readOnly, &p), -1);
    QCOMPARE(rec.texts(), QStringList{"RedEye: Can't Read KV_FILE_HEADER!"});
    rec.clear();
    // Entries that cannot be written make the record fail.
    QCOMPARE(re.WriteTags(&readOnly, &p), -1);
    QVERIFY(rec.count() > 0);
    rec.clear();

    QTemporaryFile f;
    // A complete header with kind 9 instead of 8. It is readable, so the message must differ from
    // the one for a short header.
    QVERIFY(OpenWithBytes(f, QByteArray::fromHex("4949" "4b56" "0900" "0700" "0000")));
    QCOMPARE(re.Load(&f, &p), -1);
    QCOMPARE(rec.texts(), QStringList{"RedEye: File format error!"});
    rec.clear();

    QTemporaryFile g;
    // The header announces seven entries but one follows, so reading the second reaches the end of
    // the file and the whole load fails.
    QVERIFY(OpenWithBytes(g, QByteArray::fromHex("4949" "4b56" "0800" "0700" "0000" "0100060001000000")));
    QCOMPARE(re.Load(&g, &p), -1);
    QCOMPARE(rec.texts(), QStringList{"RedEye: Can't Read KV_FILE_TAG1!"});
}

// The guiless main creates no window system connection; QImage and QColor work without one.
QTEST_GUILESS_MAIN(TestRedEye)
#include "tst_redeye.moc"
