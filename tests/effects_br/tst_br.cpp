// CKVBR5: argument checks, the colour model, background removal, the
// ID-photo corrections, the stop flag, the debug logs and the kind-7 records.

#include "CKVBR.h"
#include "CKVBR5.h"
#include "EffectsTestSupport.h"
#include "KVTool5.h"
#include "KvFileFormat.h"
#include "TesselPlaces.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryFile>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using tessel::test::FlatImage;
using tessel::test::SamePixels;

// Builds a complete removal block. Its 35, 40 and the point (20, 20) are the same values that
// defaultsAndVersion expects Load to fill in when a record has no tags. Mode and SampMode stay 0,
// so the point is not range-checked: greenScreenValues uses this block on a picture only 10 rows
// high and still gets 1.
tagKV_BR_PARAM BrParam(uint8_t tolerance = 35)
{
    tagKV_BR_PARAM p;
    // Clearing the whole struct, not just its fields, also fixes the padding and reserved bytes,
    // which the memcmp checks on records depend on.
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.nVal_H = tolerance;
    p.nVal_S = 40;
    p.x = 20;
    p.y = 20;
    return p;
}

// The rectangle is taken as given, with no limiting, so tests can pass negative or oversized
// values and see how the plugin cuts them to the picture.
tagKV_IDBBI_PARAM Face(int l, int t, int w, int h)
{
    tagKV_IDBBI_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.Mode = 1;
    p.Rect_Left = l;
    p.Rect_Top = t;
    p.Rect_Width = w;
    p.Rect_Height = h;
    return p;
}

// Arguments are pixel positions of the two eyes. A zero for the left eye's x is enough to switch
// off the eye-region step, which idRemovalGreenScreen uses for its comparison run.
tagKV_IDBR_PARAM Eyes(int lx, int ly, int rx, int ry)
{
    tagKV_IDBR_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.Version = 1;
    p.Mode = 1;
    p.left_eye_x = lx;
    p.left_eye_y = ly;
    p.right_eye_x = rx;
    p.right_eye_y = ry;
    return p;
}

// A green-screen picture: bright green all round, a skin-coloured subject
// in the lower middle.
QImage GreenScreen(int w, int h)
{
    QImage img = FlatImage(w, h, qRgb(40, 200, 60));
    // Integer division sets the subject's edges: for 100 x 120 it covers x 33 to 65 and y 40 to
    // 119, for 20 x 10 it covers x 6 to 12 and y 3 to 9. The top third and both sides stay pure
    // background. Tests that probe single pixels rely on these edges, so changing the proportions
    // means moving their coordinates too.
    for (int y = h / 3; y < h; ++y)
        for (int x = w / 3; x < 2 * w / 3; ++x)
            img.setPixel(x, y, qRgb(200, 150, 120));
    return img;
}

} // namespace

// Qt Test runs the private slots in order of declaration against one plugin instance, created in
// initTestCase and released in cleanupTestCase. Tests that need their own message recorder or
// diagnostics folder build a local CKVBR5 instead. A slot with a matching _data slot runs once per
// row of that table. Most results are checked by return code: 1 done, 0 nothing to work on, -1
// stopped or a record failure, -2 and -3 refused arguments.
class TestBr : public QObject
{
    Q_OBJECT

private:
    // Must outlive the plugin pointer, because the same tool object both creates the instance and
    // releases it.
    CKVTool5 m_tool;
    CKVBR5* m_pPlugin = nullptr;

private slots:
    void initTestCase()
    {
        // The cast is unchecked, so the name at the end of the path has to belong to a class of
        // this type. If the check on the next line fails, Qt Test runs none of the test functions,
        // so they can use the pointer without testing it.
        m_pPlugin = static_cast<CKVBR5*>(m_tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKVBR5"));
        QVERIFY(m_pPlugin);
    }
    void cleanupTestCase() { m_tool.ReleaseRZ7Class(&m_pPlugin); }

    // ---- Argument checks ----------------------------------------------------------

    void argumentChecks()
    {
        QImage a = FlatImage(20, 20, qRgb(1, 2, 3));
        QImage rgb888 = FlatImage(20, 20, qRgb(1, 2, 3), QImage::Format_RGB888);
        QImage taller = FlatImage(20, 21, qRgb(1, 2, 3));
        QImage rgb32 = FlatImage(20, 20, qRgb(1, 2, 3), QImage::Format_RGB32);
        tagKV_BR_PARAM br = BrParam();
        tagKV_IDBBI_PARAM face = Face(0, 0, 10, 10);
        tagKV_IDBR_PARAM eyes = Eyes(0, 0, 0, 0);
        // Source and destination agree in size and format here, so the refusal comes from the
        // 24-bit format alone. The next two calls keep a valid source and vary just the
        // destination, first its height, then its format.
        QCOMPARE(m_pPlugin->Background_Removal_Image(&rgb888, &rgb888, &br), -2);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&a, &taller, &br), -2);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&a, &rgb32, &br), -2);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&a, &a, nullptr), -2);
        QCOMPARE(m_pPlugin->Background_Removal_Image(nullptr, &a, &br), -2);
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&a, &a, nullptr), -2);
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&a, &taller, &eyes), -2);
        // The two correction calls answer a missing block with -3, while the two removal calls
        // answer it with -2. With a valid block, a bad image gives -2 in all four, so callers
        // can't treat the codes as interchangeable.
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(&a, &a, nullptr), -3);
        QCOMPARE(m_pPlugin->ID_Background_Brightness_Image(&a, &a, nullptr), -3);
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(nullptr, &a, &face), -2);
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(&rgb888, &rgb888, &face), -2);
        // A destination of another size is refused before anything is written.
        const QImage before = taller.copy();
        QCOMPARE(m_pPlugin->ID_Background_Brightness_Image(&a, &taller, &face), -2);
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(&a, &taller, &face), -2);
        QVERIFY(SamePixels(taller, before));
    }

    void removalBlockChecks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("samp");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("expected");
        // Modes 0 to 3 are the accepted range, so 4 is the first value to be refused. The picture
        // in this table is 20 wide and 10 high.
        QTest::newRow("mode 4") << 4 << 0 << 0 << 0 << -2;
        QTest::newRow("sampling mode 3") << 0 << 3 << 0 << 0 << -2;
        QTest::newRow("sampling mode 2, x = W + 1") << 0 << 2 << 21 << 5 << -2;
        QTest::newRow("sampling mode 2, y = H + 1") << 0 << 2 << 5 << 11 << -2;
        // The limits are inclusive: a point equal to the width and height is accepted, and 21 or
        // 11 is the first value refused. This row also covers mode 3, the highest valid mode.
        QTest::newRow("sampling mode 2, x = W, y = H") << 3 << 2 << 20 << 10 << 1;
        QTest::newRow("sampling mode 1 ignores the point") << 0 << 1 << 500 << 500 << 1;
    }
    void removalBlockChecks()
    {
        QFETCH(int, mode);
        QFETCH(int, samp);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, expected);
        QImage src = GreenScreen(20, 10);
        const QImage srcBefore = src.copy();
        // The destination starts with a colour the picture doesn't contain, so any write during a
        // refused call shows up in the comparison with its copy.
        QImage dst = FlatImage(20, 10, qRgba(9, 9, 9, 9));
        const QImage dstBefore = dst.copy();
        tagKV_BR_PARAM p = BrParam();
        p.Mode = uint8_t(mode);
        p.SampMode = uint8_t(samp);
        p.x = uint16_t(x);
        p.y = uint16_t(y);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&src, &dst, &p), expected);
        QVERIFY(SamePixels(src, srcBefore));
        if (expected != 1)
            QVERIFY(SamePixels(dst, dstBefore));
    }

    // ---- Colour model ---------------------------------------------------------------

    void hsl_data()
    {
        QTest::addColumn<int>("B");
        QTest::addColumn<int>("G");
        QTest::addColumn<int>("R");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("l");
        // Arguments run blue, green, red, the reverse of qRgb. Lightness is the mean of the
        // largest and smallest channel, rounded down: (255 + 0) / 2 gives 127. The c column is
        // their difference.
        QTest::newRow("red") << 0 << 0 << 255 << 0 << 255 << 127;
        QTest::newRow("green") << 0 << 255 << 0 << 120 << 255 << 127;
        QTest::newRow("blue") << 255 << 0 << 0 << 240 << 255 << 127;
        QTest::newRow("grey") << 90 << 90 << 90 << 0 << 0 << 90;
        QTest::newRow("orange-brown") << 10 << 20 << 30 << 30 << 20 << 20;
        // On a tie the channel named in the row is used as the maximum, which fixes the base
        // angle. For magenta that is 240 + 60 x (200 - 100) / 100 = 300. For yellow, with green as
        // the maximum, it is 120 + 60 x (0 - 200) / 200 = 60.
        QTest::newRow("magenta, blue counts as max") << 200 << 100 << 200 << 300 << 100 << 150;
        // With red as the maximum, 60 x (20 - 60) / 180 is -13.3. Adding 360 gives 346.7, yet 347
        // is expected, so cutting the final sum down to a whole number would fail this row.
        QTest::newRow("red above, negative hue") << 60 << 20 << 200 << 347 << 180 << 110;
        QTest::newRow("yellow, green counts as max") << 0 << 200 << 200 << 60 << 200 << 100;
        QTest::newRow("cyan, blue counts as max") << 200 << 200 << 0 << 180 << 200 << 100;
    }
    void hsl()
    {
        QFETCH(int, B);
        QFETCH(int, G);
        QFETCH(int, R);
        QFETCH(int, h);
        QFETCH(int, c);
        QFETCH(int, l);
        const KvHsl o = KvToHsl(B, G, R);
        QCOMPARE(o.h, h);
        QCOMPARE(o.c, c);
        QCOMPARE(o.l, l);
    }

    // ---- Background removal (effect 16) ------------------------------------------------

    // Green screen (pass A): the background goes, a grey pixel with green
    // spill loses it, and the yellow pixel after it is pulled back by that
    // spill amount.
    void greenScreenValues()
    {
        // The background has h 120 and c 150. The two special pixels must stay neighbours in one
        // row, the grey one on the left, because the spill found at x 2 is what alters the pixel
        // at x 3.
        QImage src = FlatImage(20, 10, qRgba(50, 200, 50, 255));
        src.setPixel(2, 5, qRgba(100, 110, 100, 255)); // h 120, c 10: grey with spill 5
        src.setPixel(3, 5, qRgba(200, 180, 100, 255)); // h 48, c 100, l 150
        const QImage srcBefore = src.copy();
        QImage dst = FlatImage(20, 10, 0);
        tagKV_BR_PARAM p = BrParam(35);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&src, &dst, &p), 1);
        // A removed pixel keeps a neutral colour as well as alpha 0. Green gives way to the mean
        // of red and blue, then all is scaled: (50 + 50) / 2 x 255 / 256 = 49.8, cut to 49.
        QCOMPARE(dst.pixel(0, 0), qRgba(49, 49, 49, 0));
        QCOMPARE(dst.pixel(2, 5), qRgba(100, 100, 100, 255));
        // Without the spill carried over from its left neighbour, this pixel has no reason to
        // change: its hue of 48 lies outside the band of 85 to 155 around the sample. The expected
        // values therefore pin both the colour shift and the partial alpha.
        QCOMPARE(dst.pixel(3, 5), qRgba(186, 169, 116, 212));
        // The source is not changed, so a second pass gives the same result.
        QVERIFY(SamePixels(src, srcBefore));
        QImage again = FlatImage(20, 10, 0);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&src, &again, &p), 1);
        QVERIFY(SamePixels(again, dst));
        // In place gives the same result.
        QImage same = src.copy();
        // Working in place is the delicate case: a pixel's result depends on the one before it, so
        // reading an already overwritten neighbour as if it were source would give other values
        // than the two-image run.
        QCOMPARE(m_pPlugin->Background_Removal_Image(&same, &same, &p), 1);
        QVERIFY(SamePixels(same, dst));
    }

    // Tolerance 0: the band wraps round and holds every hue.
    void toleranceZeroTakesEveryHue()
    {
        // With T = 0 both ends of the band fall on the sample's hue, 0, and that is taken as the
        // full circle, not as one single hue. Only the c threshold of 68 still separates pixels:
        // 200 passes it and is removed, 10 doesn't and is kept.
        QImage src = FlatImage(20, 20, qRgb(150, 50, 50)); // sample: h 0, c 100, thr 68
        src.setPixel(3, 3, qRgb(20, 220, 90));         // c 200, h 141: background too
        src.setPixel(4, 4, qRgb(100, 105, 95));        // c 10: kept
        QImage dst = FlatImage(20, 20, 0);
        tagKV_BR_PARAM p = BrParam(0);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&src, &dst, &p), 1);
        QCOMPARE(qAlpha(dst.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(dst.pixel(3, 3)), 0);
        QCOMPARE(dst.pixel(3, 3), qRgba(54, 54, 54, 0)); // (20 + 90) / 2 x 255 / 256
        QCOMPARE(dst.pixel(4, 4), qRgba(100, 105, 95, 255));
    }

    // h0 = 350, T = 35: hi = 25, lo = 315.
    void wrappingBand()
    {
        // 350 + 35 = 385 passes 360 and becomes 25, so the upper end is numerically below the
        // lower end, 315. The band is then everything from 315 up or from 25 down. A plain test
        // for lo <= h <= hi would match no hue at all.
        QImage src = FlatImage(20, 20, qRgb(255, 0, 43)); // h 350, c 255
        src.setPixel(1, 1, qRgb(255, 0, 128));       // h 330: in the band
        src.setPixel(2, 2, qRgb(255, 43, 0));        // h 10: in the band
        src.setPixel(3, 3, qRgb(85, 255, 0));        // h 100: not in the band
        // These checks guard the test's own data: if the hue calculation changed, they would fail
        // first and show that the pictures no longer sit where the band test needs them. The
        // arguments are in blue, green, red order, so qRgb(255, 0, 43) becomes (43, 0, 255).
        QVERIFY(KvToHsl(43, 0, 255).h == 350);
        QVERIFY(KvToHsl(128, 0, 255).h == 330);
        QVERIFY(KvToHsl(0, 43, 255).h == 10);
        QVERIFY(KvToHsl(0, 255, 85).h == 100);
        QImage dst = src.copy();
        tagKV_BR_PARAM p = BrParam(35);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&src, &dst, &p), 1);
        QCOMPARE(qAlpha(dst.pixel(1, 1)), 0);
        QCOMPARE(qAlpha(dst.pixel(2, 2)), 0);
        QCOMPARE(dst.pixel(3, 3), qRgba(85, 255, 0, 255)); // kept: an exact copy
    }

    void greySampleRemovesTheBand()
    {
        // Grey has no hue of its own and counts as h 0, which places the band around red. The
        // threshold of 0 lets pixels with c 0 through as well, so the grey background itself is
        // removed, and so is the weakly coloured pixel at hue 30 with c 20.
        QImage src = FlatImage(20, 20, qRgb(128, 128, 128)); // c0 = 0, thr = 0, band 325 ... 35
        src.setPixel(5, 5, qRgb(200, 190, 180));        // h 30: in the band
        src.setPixel(6, 6, qRgb(20, 200, 20));          // h 120: outside
        QImage dst = src.copy();
        tagKV_BR_PARAM p = BrParam(35);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&src, &dst, &p), 1);
        QCOMPARE(qAlpha(dst.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(dst.pixel(5, 5)), 0);
        QCOMPARE(dst.pixel(6, 6), qRgba(20, 200, 20, 255));
    }

    // Pass B (a sample hue of 190 or more) lowers the threshold.
    void blueScreen()
    {
        QImage src = FlatImage(20, 20, qRgb(30, 60, 230)); // h 231, c 200, thr 136 then 122
        // Its c of 130 lies between the two thresholds, below 136 and above 122, so it is removed
        // only if the lower one is in force. That makes it the pixel that tells pass B from pass
        // A.
        src.setPixel(2, 2, qRgb(100, 110, 230));     // h 235, c 130: background in pass B
        src.setPixel(3, 3, qRgb(200, 120, 100));     // h 12: kept
        QImage dst = src.copy();
        tagKV_BR_PARAM p = BrParam(35);
        QCOMPARE(m_pPlugin->Background_Removal_Image(&src, &dst, &p), 1);
        QCOMPARE(qAlpha(dst.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(dst.pixel(2, 2)), 0);
        QCOMPARE(dst.pixel(3, 3), qRgba(200, 120, 100, 255));
    }

    // ---- ID-photo brightness and auto level (effects 18 and 19) ------------------------

    void skinTone()
    {
        // A flat skin colour: AvgY 161.53, so DiffY is limited to 5 while
        // Cb and Cr move all the way to 109 and 149.
        QImage src = FlatImage(30, 30, qRgba(200, 150, 120, 77));
        // Being outside the face and not skin, this pixel can't affect the averages, but it does
        // show whether the correction reaches beyond the face.
        src.setPixel(0, 0, qRgba(30, 200, 30, 77)); // outside the face, not skin
        QImage dst = src.copy();
        tagKV_IDBBI_PARAM face = Face(5, 5, 20, 20);
        QCOMPARE(m_pPlugin->ID_Background_Brightness_Image(&src, &dst, &face), 1);
        // Y drops by the limit, 161.53 - 5 = 156.53. Red is then 156.53 + 1.402 x (149 - 128) =
        // 185.97, rounded to 186, and blue is 156.53 + 1.772 x (109 - 128) = 122.86, rounded to
        // 123. Alpha stays at 77.
        QCOMPARE(dst.pixel(10, 10), qRgba(186, 148, 123, 77));
        // The shift is the same as for the skin pixel: red -14, green -2, blue +3, so 30, 200, 30
        // becomes 16, 198, 33.
        QCOMPARE(dst.pixel(0, 0), qRgba(16, 198, 33, 77)); // the whole photo moves
    }

    void faceRect_data()
    {
        QTest::addColumn<QRect>("face");
        QTest::addColumn<QRect>("limited");
        QTest::newRow("inside") << QRect(2, 3, 10, 5) << QRect(2, 3, 10, 5);
        // Cutting at the left edge must shrink the width too: 4 of the 10 columns lie outside,
        // leaving 6. Moving the left side to 0 while keeping the width of 10 would take in columns
        // that are not part of the face.
        QTest::newRow("negative left") << QRect(-4, 0, 10, 5) << QRect(0, 0, 6, 5);
        QTest::newRow("past the right") << QRect(25, 25, 10, 10) << QRect(25, 25, 5, 5);
        // A left side equal to the picture's width of 30 is already outside, since the last column
        // is 29.
        QTest::newRow("empty") << QRect(30, 0, 10, 10) << QRect();
        QTest::newRow("zero width") << QRect(3, 3, 0, 10) << QRect();
    }
    void faceRect()
    {
        QFETCH(QRect, face);
        QFETCH(QRect, limited);
        int l = -1, t = -1, w = -1, h = -1;
        const bool ok = KvFaceRect(Face(face.x(), face.y(), face.width(), face.height()), 30, 30, &l, &t, &w, &h);
        // A null QRect in the table stands for a call that must return false. The outputs are
        // compared only after success, so nothing is required of them when the face is empty.
        QCOMPARE(ok, !limited.isNull());
        if (ok)
            QCOMPARE(QRect(l, t, w, h), limited);
    }

    void emptyFaceOrNoSkin()
    {
        QImage src = FlatImage(30, 30, qRgb(30, 200, 30));
        QImage dst = src.copy();
        tagKV_IDBBI_PARAM empty = Face(40, 40, 5, 5);
        // The two cases end differently on purpose for callers: a face wholly outside the picture
        // gives 0, while a valid face without any skin pixel counts as success with 1. The picture
        // is left as it was in both.
        QCOMPARE(m_pPlugin->ID_Background_Brightness_Image(&src, &dst, &empty), 0);
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(&src, &dst, &empty), 0);
        tagKV_IDBBI_PARAM face = Face(5, 5, 10, 10);
        QCOMPARE(m_pPlugin->ID_Background_Brightness_Image(&src, &dst, &face), 1); // no skin: nothing done
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(&src, &dst, &face), 1);
        QVERIFY(SamePixels(src, dst));
    }

    void autoLevelGamma_data()
    {
        QTest::addColumn<double>("avgY");
        QTest::addColumn<double>("gamma");
        // The first three rows lie on one straight line, gamma = 3.025 - avgY / 80: 90 gives 1.9,
        // 130 gives 1.4, and 40 gives 2.525 before the limit of 2.2. At 150 the line would give
        // 1.15, but 1.0 is expected, so brighter skin leaves the line and gets no correction.
        QTest::newRow("90") << 90.0 << 1.9;
        QTest::newRow("40: 2.525 limited") << 40.0 << 2.2;
        QTest::newRow("130") << 130.0 << 1.4;
        QTest::newRow("150") << 150.0 << 1.0;
    }
    void autoLevelGamma()
    {
        QFETCH(double, avgY);
        QFETCH(double, gamma);
        QVERIFY(qAbs(CKVBR::AutoLevelGamma(avgY) - gamma) < 1e-12);
    }

    void autoLevel()
    {
        // Dark skin (Y 89.68) under a grey top: brightened with g = 1.904.
        QImage src = FlatImage(30, 30, qRgb(120, 80, 60));
        // The top three rows are what the background test looks at. They lie above the face, which
        // starts at row 10, so recolouring them later leaves the skin average untouched and
        // isolates the effect of the white background.
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 3; ++y)
                src.setPixel(x, y, qRgb(150, 150, 150));
        QImage dst = src.copy();
        tagKV_IDBBI_PARAM face = Face(5, 10, 20, 15);
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(&src, &dst, &face), 1);
        const QRgb p = dst.pixel(10, 15);
        QVERIFY(qRed(p) > 120 && qGreen(p) > 80);
        // A pure white top middle third: nothing done, still 1.
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 3; ++y)
                src.setPixel(x, y, qRgb(255, 255, 255));
        // The destination has to be reset, because it still holds the brightened picture from the
        // first call and a call that writes nothing would leave it that way.
        dst = src.copy();
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(&src, &dst, &face), 1);
        QVERIFY(SamePixels(src, dst));
        // Too few rows for the background test.
        QImage low = FlatImage(30, 2, qRgb(120, 80, 60));
        tagKV_IDBBI_PARAM lowFace = Face(0, 0, 30, 2);
        // The face covers the whole picture and holds skin, so the -2 is due to the height of 2
        // alone. This differs from an empty face, which gives 0.
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(&low, &low, &lowFace), -2);
    }

    void autoLevelBrightSkinIsOnlyRoundTripped()
    {
        // Skin with Y above 130: g = 1, t[i] = i, so only the truncation of Y
        // and the YCbCr round trip remain.
        QImage src = FlatImage(30, 30, qRgb(200, 150, 120));
        QImage dst = src.copy();
        tagKV_IDBBI_PARAM face = Face(0, 5, 30, 20);
        QCOMPARE(m_pPlugin->ID_Background_AutoLevel(&src, &dst, &face), 1);
        double Y, Cb, Cr;
        KvToYCbCr(200, 150, 120, &Y, &Cb, &Cr);
        int R, G, B;
        // The expected colour is made with the plugin's own conversion helpers, so the test pins
        // the order of steps and not the conversion factors. Here Y is 161.53 and enters the way
        // back as 161.
        KvFromYCbCr(double(int(Y)), Cb, Cr, &R, &G, &B);
        QCOMPARE(dst.pixel(3, 3), qRgb(R, G, B));
    }

    // ---- ID-photo background removal (effect 20) ------------------------------------

    void idRemovalGreenScreen()
    {
        QImage src = GreenScreen(100, 120);
        QImage dst = src.copy();
        tagKV_IDBR_PARAM eyes = Eyes(40, 50, 60, 50);
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&src, &dst, &eyes), 1);
        QCOMPARE(qAlpha(dst.pixel(10, 60)), 0);  // background
        // 254 and not 255 shows that the pixel went through the per-pixel pass. Pixels that pass
        // never reaches keep the 255 checked in idRemovalMakesOpaque.
        QCOMPARE(qAlpha(dst.pixel(50, 100)), 254); // subject: outside the background hues
        QCOMPARE(qAlpha(dst.pixel(50, 0)), 0);   // top rows
        QCOMPARE(qAlpha(dst.pixel(0, 100)), 0);  // left strip
        QCOMPARE(qAlpha(dst.pixel(99, 100)), 0); // right strip
        // In place gives the same.
        QImage same = src.copy();
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&same, &same, &eyes), 1);
        QVERIFY(SamePixels(same, dst));
        // The eye region is raised: 2 x alpha + 128.
        QImage noEyes = src.copy();
        // Only the left eye's x differs from the first run, so the difference at (31, 45) can come
        // from nothing but the eye step. That pixel is background, just left of the subject's edge
        // at 33.
        tagKV_IDBR_PARAM none = Eyes(0, 50, 60, 50);
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&src, &noEyes, &none), 1);
        QCOMPARE(qAlpha(noEyes.pixel(31, 45)), 0);
        // Background there has alpha 0, and 2 x 0 + 128 = 128. For the subject 2 x 254 + 128 =
        // 636, which is limited to 255.
        QCOMPARE(qAlpha(dst.pixel(31, 45)), 128);
        QCOMPARE(qAlpha(dst.pixel(40, 45)), 255); // subject inside the eye region
    }

    void idRemovalEightRows()
    {
        // A picture of only 8 rows must still be cleared everywhere. It leaves no room for a
        // middle part between the rows treated specially at the edges, which is why every pixel is
        // checked.
        QImage src = FlatImage(40, 8, qRgb(40, 200, 60));
        QImage dst = src.copy();
        tagKV_IDBR_PARAM eyes = Eyes(0, 0, 0, 0);
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&src, &dst, &eyes), 1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 40; ++x)
                QCOMPARE(qAlpha(dst.pixel(x, y)), 0);
        // Unlike Background_Removal_Image, which also neutralises the colour of removed pixels,
        // this call changes only alpha on a green background.
        QCOMPARE(qRed(dst.pixel(20, 4)), 40); // colours untouched
    }

    void idRemovalWhiteBackground()
    {
        // White background with a dark head from row 30; the top is lightened
        // with the colour of the first clean band.
        QImage src = FlatImage(100, 100, qRgb(250, 250, 250));
        for (int y = 30; y < 100; ++y)
            for (int x = 30; x < 70; ++x)
                src.setPixel(x, y, qRgb(90, 60, 50));
        QImage dst = src.copy();
        tagKV_IDBR_PARAM eyes = Eyes(0, 0, 0, 0);
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&src, &dst, &eyes), 1);
        // Bands start at row 8; the first has no dark pixel, so y0 = 9.
        QCOMPARE(dst.pixel(50, 8), qRgb(252, 252, 252));
        QCOMPARE(dst.pixel(50, 9), qRgb(250, 250, 250));
        QCOMPARE(dst.pixel(50, 40), qRgb(90, 60, 50));
    }

    void idRemovalGivesUp()
    {
        QImage src = FlatImage(60, 60, qRgb(120, 110, 100)); // neither green nor white
        QImage dst = src.copy();
        tagKV_IDBR_PARAM eyes = Eyes(20, 20, 40, 20);
        // With no usable background colour the answer is 0, and the destination must not have been
        // touched by then, so a caller can keep using it.
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&src, &dst, &eyes), 0);
        QVERIFY(SamePixels(src, dst));
    }

    void idRemovalMakesOpaque()
    {
        QImage src = GreenScreen(50, 60);
        QImage dst = src.copy();
        // A fully transparent start means the alpha of 255 checked below must have been written by
        // the call; a destination copied from the source would have it already.
        dst.fill(Qt::transparent);
        tagKV_IDBR_PARAM eyes = Eyes(0, 0, 0, 0);
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&src, &dst, &eyes), 1);
        QCOMPARE(qAlpha(dst.pixel(25, 59)), 255); // the subject, outside the per-pixel pass
    }

    // Blocks of any content give a result code and stay inside the images.
    void anyBlockIsSafe()
    {
        // A fixed seed repeats the same sequence on the same C library, so a failing block can be
        // reproduced.
        std::srand(7);
        auto fill = [](void* p, size_t n) {
            uint8_t* b = static_cast<uint8_t*>(p);
            for (size_t i = 0; i < n; ++i)
                b[i] = uint8_t(std::rand());
        };
        // The three pictures take different routes: a green screen with odd dimensions, a plain
        // white one only 9 rows high, and one of 5 x 4, where most random points and rectangles
        // fall outside.
        const QImage pictures[] = {GreenScreen(41, 33), FlatImage(23, 9, qRgb(250, 250, 250)), FlatImage(5, 4, qRgb(9, 200, 9))};
        for (const QImage& pic : pictures)
            for (int k = 0; k < 150; ++k) {
                QImage src = pic.copy(), dst = pic.copy();
                tagKV_BR_PARAM br;
                tagKV_IDBBI_PARAM face;
                tagKV_IDBR_PARAM eyes;
                fill(&br, sizeof(br));
                fill(&face, sizeof(face));
                fill(&eyes, sizeof(eyes));
                // Wholly random 32-bit coordinates nearly always miss the picture and would be
                // turned away early. Every second round therefore uses small values, -5 to 44 for
                // the face's corner, so that cut rectangles and real work are tried too. The other
                // fields stay random.
                if (k % 2) { // small values that land inside the picture
                    face.Rect_Left = std::rand() % 50 - 5;
                    face.Rect_Top = std::rand() % 50 - 5;
                    face.Rect_Width = std::rand() % 50;
                    face.Rect_Height = std::rand() % 50;
                    eyes.left_eye_x = std::rand() % 45;
                    eyes.left_eye_y = std::rand() % 35;
                    eyes.right_eye_x = std::rand() % 45;
                    eyes.right_eye_y = std::rand() % 35;
                    br.Mode = uint8_t(k % 4);
                    br.SampMode = uint8_t(k % 3);
                }
                // All four calls run one after another on the same pair of images, so later ones
                // start from a destination the earlier ones may have changed. -3 can't occur,
                // because no block is null.
                const int r[] = {m_pPlugin->Background_Removal_Image(&src, &dst, &br),
                                 m_pPlugin->ID_Background_Brightness_Image(&src, &dst, &face),
                                 m_pPlugin->ID_Background_AutoLevel(&src, &dst, &face),
                                 m_pPlugin->ID_Background_Removal_Image(&src, &dst, &eyes)};
                for (int v : r)
                    QVERIFY(v >= -2 && v <= 1);
            }
    }

    // ---- Stop flag -------------------------------------------------------------------

    void stopEndsTheRunningRemoval()
    {
        // The picture is large so that the removal lasts long enough for a stop from the other
        // thread to arrive while it is running.
        const QImage base = GreenScreen(1500, 1500);
        tagKV_BR_PARAM p = BrParam();
        // The stops keep coming while the removal runs; a run that slipped
        // through between its start and the next stop is tried again.
        int result = 0;
        for (int attempt = 0; attempt < 20 && result != -1; ++attempt) {
            // A fresh copy per attempt, since a run in place changes its picture even when it is
            // stopped partway or finishes.
            QImage img = base.copy();
            // Shared by both threads and so atomic. The plain int result needs no protection,
            // because the main thread reads it only after join.
            std::atomic<bool> done{false};
            std::thread worker([&] {
                result = m_pPlugin->Background_Removal_Image(&img, &img, &p);
                done = true;
            });
            while (!done)
                m_pPlugin->StopProcess();
            // The join comes before the check because a failed QVERIFY returns from the function,
            // and destroying a thread that is still joinable ends the whole program.
            worker.join();
            QVERIFY(result == -1 || result == 1);
        }
        QCOMPARE(result, -1);
        QImage small = GreenScreen(40, 30);
        // A stop given while nothing is running must not be remembered: the next run finishes with
        // 1. This is also why the surplus stops from the loop above don't disturb later tests on
        // the shared plugin.
        m_pPlugin->StopProcess();
        QCOMPARE(m_pPlugin->Background_Removal_Image(&small, &small, &p), 1);
        tagKV_IDBR_PARAM eyes = Eyes(0, 0, 0, 0);
        QImage fresh = GreenScreen(40, 30);
        m_pPlugin->StopProcess();
        QCOMPARE(m_pPlugin->ID_Background_Removal_Image(&fresh, &fresh, &eyes), 1);
    }

    // ---- Debug logs ------------------------------------------------------------------

    void logsOnlyWithDiagnostics()
    {
        // Redirects the diagnostics folder for the length of this test, so the existence checks
        // below see only files written here.
        tessel::test::TemporaryPlaces places;
        CKVBR5 local(this);
        QImage src = GreenScreen(100, 120);
        QImage dst = src.copy();
        tagKV_IDBR_PARAM eyes = Eyes(40, 50, 60, 50);
        tagKV_IDBBI_PARAM face = Face(40, 50, 20, 40);
        // The same plugin object is used with the variable unset and then set, so the switch has
        // to be read when a call is made; a value stored at construction would fail the second
        // half.
        qunsetenv("TESSEL_DIAGNOSTICS");
        QCOMPARE(local.ID_Background_Removal_Image(&src, &dst, &eyes), 1);
        QCOMPARE(local.ID_Background_Brightness_Image(&src, &dst, &face), 1);
        QVERIFY(!QFile::exists(tessel::DiagnosticsFolder() + "/IDBR.txt"));
        QVERIFY(!QFile::exists(tessel::DiagnosticsFolder() + "/AutoSkin.txt"));

        qputenv("TESSEL_DIAGNOSTICS", "1");
        dst = src.copy();
        QCOMPARE(local.ID_Background_Removal_Image(&src, &dst, &eyes), 1);
        QCOMPARE(local.ID_Background_Brightness_Image(&src, &dst, &face), 1);
        QCOMPARE(local.ID_Background_AutoLevel(&src, &dst, &face), 1);
        qunsetenv("TESSEL_DIAGNOSTICS");
        QFile idbr(tessel::DiagnosticsFolder() + "/IDBR.txt");
        QVERIFY(idbr.open(QIODevice::ReadOnly));
        // The background colour (40, 200, 60) given in blue, green, red order. The expected text
        // is built from the helper's result, so it follows its rounding. Comparing the whole file
        // also shows that one removal leaves exactly one entry, without a line end.
        const KvHsl s = KvToHsl(60, 200, 40);
        QCOMPARE(QString::fromLatin1(idbr.readAll()), QString("%1 %2 %3 1").arg(s.h).arg(s.c).arg(s.l));
        QFile skin(tessel::DiagnosticsFolder() + "/AutoSkin.txt");
        QVERIFY(skin.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(skin.readAll());
        QVERIFY2(text.startsWith('[') && text.contains(" AvgY=") && text.endsWith("\n"), qPrintable(text));
        QFile level(tessel::DiagnosticsFolder() + "/AutoAutoLevel.txt");
        QVERIFY(level.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromLatin1(level.readAll()).startsWith("AutoLevel fAvg="));
    }

    // ---- Records ----------------------------------------------------------------------

    void recordRoundTrips()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        tagKV_BR_PARAM br = BrParam(12);
        br.Mode = 2;
        br.SampMode = 1;
        br.r = 1;
        br.g = 2;
        br.b = 3;
        br.nVal_L = 9;
        br.x = 640;
        br.y = 480;
        br.feather_size = -7;
        // The values are picked to catch narrow or unsigned storage: 70000 doesn't fit in 16 bits,
        // and -3 and -400 must keep their sign.
        tagKV_IDBBI_PARAM face = Face(-3, 40, 500, 70000);
        face.parameter6 = 6;
        face.angle = 12.5f;
        face.FaceCoord_Face_fLeft = 0.25f;
        face.FaceCoord_Face_fHeight = 0.75f;
        tagKV_IDBR_PARAM eyes = Eyes(100, 200, 300, -400);
        eyes.Mode = 3;
        QCOMPARE(m_pPlugin->Save(&file, 1, &br), 1);
        QCOMPARE(m_pPlugin->Save(&file, 2, &face), 1);
        QCOMPARE(m_pPlugin->Save(&file, 3, &eyes), 1);
        // A record is a 10-byte header followed by 8 bytes per tag. With 12, 17 and 6 tags that is
        // 106 + 146 + 58 = 310 bytes.
        QCOMPARE(file.pos(), qint64(10 + 12 * 8 + 10 + 17 * 8 + 10 + 6 * 8));
        file.seek(0);
        tagKV_BR_PARAM br2;
        // Filling with 0x11 shows that Load sets every byte of the block, reserved ones included.
        // Version is put back to 1 because Load compares it with the stored version and returns -1
        // if the stored one is older.
        std::memset(&br2, 0x11, sizeof(br2));
        br2.Version = 1;
        QCOMPARE(m_pPlugin->Load(&file, 1, &br2), 1);
        QVERIFY(std::memcmp(&br, &br2, sizeof(br)) == 0);
        tagKV_IDBBI_PARAM face2;
        std::memset(&face2, 0, sizeof(face2));
        // There is no seek between the loads, so each must stop exactly at the end of its own
        // record for the next to find its header.
        QCOMPARE(m_pPlugin->Load(&file, 2, &face2), 1);
        QVERIFY(std::memcmp(&face, &face2, sizeof(face)) == 0);
        tagKV_IDBR_PARAM eyes2;
        std::memset(&eyes2, 0, sizeof(eyes2));
        QCOMPARE(m_pPlugin->Load(&file, 3, &eyes2), 1);
        QVERIFY(std::memcmp(&eyes, &eyes2, sizeof(eyes)) == 0);
    }

    void faceRecordLayout()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        tagKV_IDBBI_PARAM face = Face(1, 2, 3, 4);
        face.angle = 90.0f;
        QCOMPARE(m_pPlugin->Save(&file, 2, &face), 1);
        file.seek(0);
        const QByteArray b = file.readAll();
        KV_FILE_HEADER h;
        // Copied out instead of read through a cast pointer: after a 10-byte header the tags don't
        // start on an aligned address.
        std::memcpy(&h, b.constData(), 10);
        QCOMPARE(int(h.sID), 7);
        QCOMPARE(int(h.sTag1Count), 12);
        QCOMPARE(int(h.sTag2Count), 5);
        KV_FILE_TAG1 t;
        // Skips the header and eight tags to reach the ninth, which holds Rect_Left, here 1. The
        // 12 integer tags come first and the 5 float tags follow, so the last float tag starts at
        // 10 + 12 x 8 + 4 x 8 = 138.
        std::memcpy(&t, b.constData() + 10 + 8 * 8, 8);
        QCOMPARE(int(t.sTagID), 0xAB09);
        QCOMPARE(int(t.sTagType), 6);
        QCOMPARE(t.lOffset, 1);
        KV_FILE_TAG2 last;
        std::memcpy(&last, b.constData() + 10 + 12 * 8 + 4 * 8, 8);
        QCOMPARE(int(last.sTagID), 0xAB12);
        QCOMPARE(int(last.sTagType), 7);
        QCOMPARE(last.fData, 90.0f);
    }

    void unknownIdIsSkipped()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        KvFileMessages msg = KvFileMessages::ForPrefix("X");
        QCOMPARE(KvWriteFileHeader(&file, 7, 1, 2, msg), 1);
        QCOMPARE(KvWriteTag1(&file, 0xAB0B, 6, 321, msg), 1);
        // This id matches no field, so its 5.0 must turn up nowhere, and reading must go on to the
        // next tag, which carries the angle.
        QCOMPARE(KvWriteTag2(&file, 0xAB11, 7, 5.0f, msg), 1);
        QCOMPARE(KvWriteTag2(&file, 0xAB12, 7, 33.0f, msg), 1);
        file.seek(0);
        tagKV_IDBBI_PARAM face;
        // The fill makes leftovers visible: fields without a tag must come back as their defaults,
        // which are 0 apart from Version and Mode.
        std::memset(&face, 0x7f, sizeof(face));
        face.Version = 1;
        QCOMPARE(m_pPlugin->Load(&file, 2, &face), 1);
        tagKV_IDBBI_PARAM expect;
        std::memset(&expect, 0, sizeof(expect));
        expect.Version = 1;
        expect.Mode = 1;
        expect.Rect_Width = 321;
        expect.angle = 33.0f;
        QVERIFY(std::memcmp(&face, &expect, sizeof(face)) == 0);
    }

    void bigEndianRecord()
    {
        tessel::test::BigEndianRecord r(7, 12, 0);
        const uint32_t values[12] = {1, 3, 2, 10, 20, 30, 40, 50, 60, 1024, 768, uint32_t(-5)};
        // The first nine entries are type 2, x and y are type 4, and the signed last one is type
        // 3. The ids run from 0xAA01 in the order of the values, so index 9, id 0xAA0A, is x.
        for (int i = 0; i < 12; ++i)
            r.Tag(uint16_t(0xAA01 + i), i < 9 ? 2 : (i < 11 ? 4 : 3), values[i]);
        QTemporaryFile file;
        QVERIFY(tessel::test::OpenWithBytes(file, r.Bytes()));
        tagKV_BR_PARAM p;
        std::memset(&p, 0, sizeof(p));
        QCOMPARE(m_pPlugin->Load(&file, 1, &p), 1);
        QCOMPARE(int(p.Mode), 3);
        QCOMPARE(int(p.SampMode), 2);
        QCOMPARE(int(p.r), 10);
        QCOMPARE(int(p.nVal_L), 60);
        // 1024 shows a missed byte swap clearly: its two bytes the wrong way round would read as
        // 4.
        QCOMPARE(int(p.x), 1024);
        QCOMPARE(int(p.y), 768);
        QCOMPARE(int(p.feather_size), -5);
    }

    void defaultsAndVersion()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        KvFileMessages msg = KvFileMessages::ForPrefix("X");
        QCOMPARE(KvWriteFileHeader(&file, 7, 0, 0, msg), 1);
        file.seek(0);
        tagKV_BR_PARAM p;
        std::memset(&p, 0x44, sizeof(p));
        p.Version = 2;
        // The record has no version tag, so the default of 1 is what gets compared with the
        // caller's 2. Despite the -1 the block has been filled with defaults by then, unlike the
        // cut-off record in recordFailures, which leaves it alone.
        QCOMPARE(m_pPlugin->Load(&file, 1, &p), -1); // stored version 1 is older
        QCOMPARE(int(p.Version), 1);
        QCOMPARE(int(p.nVal_H), 35);
        QCOMPARE(int(p.nVal_S), 40);
        QCOMPARE(int(p.x), 20);
        QCOMPARE(int(p.y), 20);
        QCOMPARE(int(p.nReserved[0]), 0);
    }

    void recordFailures()
    {
        tessel::test::MessageRecorderScope rec;
        CKVBR5 local(this);
        tagKV_IDBR_PARAM eyes = Eyes(1, 2, 3, 4);
        QTemporaryFile file;
        QVERIFY(file.open());
        // Block kinds run from 1 to 3. Kinds 0 and 4 are refused without a message, since the
        // recorder later holds only the text from the third call.
        QCOMPARE(local.Save(&file, 4, &eyes), -2);
        QCOMPARE(local.Load(&file, 0, &eyes), -2);
        QCOMPARE(local.Load(&file, 3, &eyes), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene1: Can't BR Read KV_FILE_HEADER!"});
        rec.clear();

        KvFileMessages msg = KvFileMessages::ForPrefix("X");
        QCOMPARE(KvWriteFileHeader(&file, 6, 0, 0, msg), 1);
        file.seek(0);
        QCOMPARE(local.Load(&file, 3, &eyes), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: File format error!"});
        rec.clear();

        QTemporaryFile cut;
        QVERIFY(cut.open());
        // The header promises six tags and none follow, so reading fails at the first tag. The
        // caller's block must stay as it was, which the memcmp below confirms.
        QCOMPARE(KvWriteFileHeader(&cut, 7, 6, 0, msg), 1);
        cut.seek(0);
        const tagKV_IDBR_PARAM before = eyes;
        QCOMPARE(local.Load(&cut, 3, &eyes), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: Can't BR Read KV_FILE_TAG1!"});
        QVERIFY(std::memcmp(&before, &eyes, sizeof(eyes)) == 0);
        rec.clear();

        QFile ro(cut.fileName());
        QVERIFY(ro.open(QIODevice::ReadOnly));
        // Save gives up at the header and reports once. WriteTags, called directly below, has no
        // header to fail on, so it shows how the tags alone behave: 12 integer and 5 float entries
        // make the 17 messages.
        QCOMPARE(local.Save(&ro, 3, &eyes), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: Write KV_FILE_HEADER error!"});
        rec.clear();
        tagKV_IDBBI_PARAM face = Face(1, 2, 3, 4);
        QCOMPARE(local.WriteTags(&ro, 2, &face), -1); // every entry tried, each with its message, and the record fails
        QCOMPARE(rec.count(), 17);
        QCOMPARE(rec.texts().first(), QString("MonScene: Write KV_FILE_TAG1 error!"));
        QCOMPARE(rec.texts().last(), QString("MonScene: Write KV_FILE_TAG2 error!"));
    }
};

// The pictures need no screen or window system, so a core application is enough. The moc file has
// to be included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBr)
#include "tst_br.moc"
