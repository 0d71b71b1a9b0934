// The ID-photo auto-fit plug-in: reference lines and result codes of the
// conditions, drawing, and the fit of a real portrait through the face
// detector loaded from the program folder.

#include "CKVIDAutoFit.h"
#include "CKVIDAutoFit5.h"
#include "KVTool5.h"
#include "TesselPlaces.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using tessel::test::MessageRecorderScope;
using tessel::test::TemporaryPlaces;

namespace {

const char kPhoto[] = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";

// The code is narrowed to a byte, so iCode must stay within 0 to 255. The bounds are stored as
// given, even when they are negative or reversed, because several tests depend on such input.
tagKV_Condition Cond(int iCode, int iMin, int iMax)
{
    tagKV_Condition c;
    std::memset(&c, 0, sizeof(c));
    c.bCond = uint8_t(iCode);
    c.lMin = iMin;
    c.lMax = iMax;
    return c;
}

// The result of one Compute call. The vector holds iCount + 1 entries: the lines themselves and a
// last one that must keep its fill pattern.
struct Lines
{
    int iCount = 0;
    int iCode = 0;
    std::vector<tagKV_RefLine> lines;
};

// Sets the three conditions, asks for the number of lines, and only then makes the buffer, because
// GetRefLines receives a bare pointer without a size. The count must therefore match what
// GetRefLines writes. Passing the same object again keeps its state, which codeIsNotReset uses on
// purpose.
Lines Compute(CKVIDAutoFit& fit, tagKV_Condition rel, tagKV_Condition abs, tagKV_Condition width, int W, int H)
{
    Lines out;
    fit.SetSPECCondition(&rel, &abs, &width);
    out.iCount = fit.GetRefLineNum();
    tagKV_RefLine blank;
    // Read as a float, this pattern is a huge negative number, so an entry that GetRefLines leaves
    // unwritten cannot pass for an expected line.
    std::memset(&blank, 0xEE, sizeof(blank));
    // The extra entry also gives GetRefLines a valid address when the count is 0.
    out.lines.assign(size_t(out.iCount) + 1, blank); // one guard entry
    out.iCode = fit.GetRefLines(W, H, out.lines.data());
    return out;
}

// The height is computed in floating point and gets a tolerance of 0.01. The ends must be exactly
// 0 and W, so a line that stops short of the page edge fails.
bool Horizontal(const tagKV_RefLine& l, float y, int W, int iType)
{
    return qAbs(l.P1.y - y) < 0.01f && qAbs(l.P2.y - y) < 0.01f && l.P1.x == 0.0f && l.P2.x == float(W) &&
           l.bLineType == iType;
}

bool Vertical(const tagKV_RefLine& l, float x, int H, int iType)
{
    return qAbs(l.P1.x - x) < 0.01f && qAbs(l.P2.x - x) < 0.01f && l.P1.y == 0.0f && l.P2.y == float(H) &&
           l.bLineType == iType;
}

// Compares the last entry byte by byte. A single changed byte means that GetRefLines wrote more
// lines than GetRefLineNum had announced.
bool GuardUntouched(const Lines& r)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r.lines.back());
    for (size_t i = 0; i < sizeof(tagKV_RefLine); ++i)
        if (p[i] != 0xEE)
            return false;
    return true;
}

} // namespace

// Most tests work on CKVIDAutoFit directly through Compute and compare its lines with positions
// worked out by hand. The drawing and failure tests construct the plug-in class CKVIDAutoFit5, and
// fitRealPhoto loads it through CKVTool5. The fitting tests follow one order: set the conditions,
// call AutoFit, then read the face with GetIDCoord.
class TestIDAutoFit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot with the suffix _data first and then runs the slot of the same name
    // once for each row. The column names and types must match the QFETCH calls there.
    void lineCounts_data();
    void lineCounts();
    void ratioLines();
    void relativeFromBottom();
    void widthLines();
    void faceAreaLines();
    void resultCodes_data();
    void resultCodes();
    void codeIsNotReset();
    void extremeLimits_data();
    void extremeLimits();
    void conditionCopies();
    void drawRefLines();
    void coordinatesBeforeFit();
    void fitWithoutDetector();
    void fitRealPhoto();
    void fitFaceAreaScale();
    void debugImagesOnlyWithDiagnostics();
};

void TestIDAutoFit::lineCounts_data()
{
    QTest::addColumn<int>("rel");
    QTest::addColumn<int>("relMin");
    QTest::addColumn<int>("relMax");
    QTest::addColumn<int>("abs");
    QTest::addColumn<int>("absMin");
    QTest::addColumn<int>("absMax");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("widthMin");
    QTest::addColumn<int>("widthMax");
    QTest::addColumn<int>("count");
    // The values follow the order of the columns: code, minimum and maximum for each of the three
    // conditions, then the expected count.
    QTest::newRow("none") << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("relative equal") << 1 << 300 << 300 << 0 << 0 << 0 << 0 << 0 << 0 << 2;
    QTest::newRow("relative range") << 1 << 280 << 300 << 0 << 0 << 0 << 0 << 0 << 0 << 4;
    // A code alone gives no lines: with both bounds 0 the condition counts as not set.
    QTest::newRow("relative zero bounds") << 3 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    // Each face size needs two horizontal and two vertical lines, so a range takes 8 and equal
    // bounds take 4.
    QTest::newRow("face area range") << 6 << 50 << 60 << 0 << 0 << 0 << 0 << 0 << 0 << 8;
    QTest::newRow("face area equal") << 6 << 60 << 60 << 0 << 0 << 0 << 0 << 0 << 0 << 4;
    QTest::newRow("absolute range") << 0 << 0 << 0 << 2 << 30 << 40 << 0 << 0 << 0 << 2;
    QTest::newRow("absolute equal") << 0 << 0 << 0 << 2 << 30 << 30 << 0 << 0 << 0 << 1;
    QTest::newRow("width range") << 0 << 0 << 0 << 0 << 0 << 0 << 1 << 150 << 170 << 4;
    QTest::newRow("width equal") << 1 << 300 << 300 << 0 << 0 << 0 << 1 << 150 << 150 << 4;
    // Relative code 6 already fixes the face width, so the width condition adds nothing: 4 lines,
    // not 8.
    QTest::newRow("width with face area") << 6 << 60 << 60 << 0 << 0 << 0 << 1 << 150 << 170 << 4;
    QTest::newRow("other width code") << 0 << 0 << 0 << 0 << 0 << 0 << 2 << 150 << 170 << 0;
    // The counts add up: 4 for the relative range, 2 for the absolute range and 4 for the width
    // range.
    QTest::newRow("all three") << 5 << 100 << 140 << 4 << 180 << 200 << 1 << 150 << 170 << 10;
}

void TestIDAutoFit::lineCounts()
{
    QFETCH(int, rel);
    QFETCH(int, relMin);
    QFETCH(int, relMax);
    QFETCH(int, abs);
    QFETCH(int, absMin);
    QFETCH(int, absMax);
    QFETCH(int, width);
    QFETCH(int, widthMin);
    QFETCH(int, widthMax);
    QFETCH(int, count);
    CKVIDAutoFit fit;
    Lines r = Compute(fit, Cond(rel, relMin, relMax), Cond(abs, absMin, absMax), Cond(width, widthMin, widthMax),
                      413, 531);
    QCOMPARE(r.iCount, count);
    QVERIFY(GuardUntouched(r));
}

void TestIDAutoFit::ratioLines()
{
    CKVIDAutoFit fit;
    // Code 1 puts a fifth of the free height above the head: (531 - 300) x 0.2 = 46.2, and the
    // lower line follows 300 further down at 346.2.
    Lines r = Compute(fit, Cond(1, 300, 300), Cond(0, 0, 0), Cond(0, 0, 0), 413, 531);
    QCOMPARE(r.iCount, 2);
    QCOMPARE(r.iCode, 1);
    QVERIFY(Horizontal(r.lines[0], 46.2f, 413, 1));
    QVERIFY(Horizontal(r.lines[1], 346.2f, 413, 1));
    QVERIFY(fit.IsChgOffset());
    QCOMPARE(fit.TopMargin(), 231 * 0.2f);

    // With a range the two middle lines follow: T + max/2 - min/2, T + max/2 + min/2.
    CKVIDAutoFit range;
    Lines q = Compute(range, Cond(2, 280, 300), Cond(0, 0, 0), Cond(0, 0, 0), 413, 531);
    // Code 2 uses the share 0.35 instead, so T = 231 x 0.35 = 80.85. The smaller head of 280 is
    // centred within the larger one, which gives 90.85 and 370.85 for the middle lines.
    const float T = (531 - 300) * 0.35f;
    QCOMPARE(q.iCount, 4);
    QVERIFY(Horizontal(q.lines[0], T, 413, 1));
    QVERIFY(Horizontal(q.lines[1], T + 300, 413, 1));
    QVERIFY(Horizontal(q.lines[2], T + 150 - 140, 413, 1));
    QVERIFY(Horizontal(q.lines[3], T + 150 + 140, 413, 1));
}

void TestIDAutoFit::relativeFromBottom()
{
    CKVIDAutoFit fit;
    const int H = 531;
    // Absolute code 4 measures upwards from the bottom edge, so its bounds lie at 531 - 180 = 351
    // and 531 - 200 = 331. The absolute lines come first with type 2, and the four relative ones
    // follow with type 1.
    Lines r = Compute(fit, Cond(5, 100, 140), Cond(4, 180, 200), Cond(0, 0, 0), 413, H);
    QCOMPARE(r.iCount, 6);
    QCOMPARE(r.iCode, 1);
    QVERIFY(Horizontal(r.lines[0], H - 180, 413, 2));
    QVERIFY(Horizontal(r.lines[1], H - 200, 413, 2));
    QVERIFY(Horizontal(r.lines[2], H - 180, 413, 1));       // Y1
    // The minimum is taken from the higher line and the maximum from the lower one: 331 - 100 =
    // 231 and 351 - 140 = 211.
    QVERIFY(Horizontal(r.lines[3], H - 200 - 100, 413, 1)); // Y2 = Y3 - min
    QVERIFY(Horizontal(r.lines[4], H - 200, 413, 1));       // Y3
    QVERIFY(Horizontal(r.lines[5], H - 180 - 140, 413, 1)); // Y4 = Y1 - max
    // An absolute condition fixes the position here, whereas the relative condition alone in
    // ratioLines leaves the offset changeable.
    QVERIFY(!fit.IsChgOffset());

    // From the top, mode 1 (relative code 1 against absolute code 1).
    CKVIDAutoFit top;
    // The bounds are paired crosswise: the smaller top goes with the larger head, 20 + 280 = 300,
    // and the larger top with the smaller head, 40 + 250 = 290.
    Lines t = Compute(top, Cond(1, 250, 280), Cond(1, 20, 40), Cond(0, 0, 0), 413, H);
    QCOMPARE(t.iCount, 6);
    QVERIFY(Horizontal(t.lines[2], 20, 413, 1));
    QVERIFY(Horizontal(t.lines[3], 20 + 280, 413, 1));
    QVERIFY(Horizontal(t.lines[4], 40, 413, 1));
    QVERIFY(Horizontal(t.lines[5], 40 + 250, 413, 1));
}

void TestIDAutoFit::widthLines()
{
    CKVIDAutoFit fit;
    Lines r = Compute(fit, Cond(0, 0, 0), Cond(0, 0, 0), Cond(1, 150, 170), 413, 531);
    QCOMPARE(r.iCount, 4);
    // The left line is rounded down to a whole pixel and the right one is set from it: (413 - 150)
    // / 2 = 131.5 becomes 131, and 131 + 150 = 281. For 170 the same steps give 121 and 291. The
    // lines are stored from the end, so the left line of the minimum is last.
    QVERIFY(Vertical(r.lines[3], 131, 531, 1));
    QVERIFY(Vertical(r.lines[2], 281, 531, 1));
    QVERIFY(Vertical(r.lines[1], 121, 531, 1));
    QVERIFY(Vertical(r.lines[0], 291, 531, 1));
    // With relative lines first, the width lines take the last places.
    CKVIDAutoFit both;
    Lines b = Compute(both, Cond(1, 300, 300), Cond(0, 0, 0), Cond(1, 150, 170), 413, 531);
    QCOMPARE(b.iCount, 6);
    QVERIFY(Horizontal(b.lines[0], 46.2f, 413, 1));
    QVERIFY(Vertical(b.lines[5], 131, 531, 1));
    QVERIFY(Vertical(b.lines[2], 291, 531, 1));
}

void TestIDAutoFit::faceAreaLines()
{
    CKVIDAutoFit fit;
    Lines r = Compute(fit, Cond(6, 60, 60), Cond(0, 0, 0), Cond(0, 0, 0), 400, 500);
    QCOMPARE(r.iCount, 4);
    QCOMPARE(r.iCode, 1);
    // The percentage applies to the page area, and the face box is 1.25 times as high as wide. For
    // 60 percent of 400 x 500 the box covers 120000, so the width is the root of 120000 / 1.25 =
    // 96000, about 309.84.
    const float w = std::sqrt(0.6f * 200000 / 1.25f);
    const float h = w * 1.25f;
    QVERIFY(qAbs(w - 309.84f) < 0.01f);
    QVERIFY(qAbs(h - 387.30f) < 0.01f);
    // The same fifth of the free height as for relative code 1 goes above the box: 0.2 x (500 -
    // 387.30) = 22.54.
    const float T = 0.2f * (500 - h);
    QVERIFY(Horizontal(r.lines[0], T, 400, 1));
    QVERIFY(Horizontal(r.lines[1], T + h, 400, 1));
    QVERIFY(Vertical(r.lines[2], 200 - w / 2, 500, 1));
    QVERIFY(Vertical(r.lines[3], 200 + w / 2, 500, 1));

    // With the absolute top condition the top lengths are its bounds.
    CKVIDAutoFit top;
    Lines t = Compute(top, Cond(6, 50, 60), Cond(1, 20, 30), Cond(0, 0, 0), 400, 500);
    // Two absolute lines come first, then eight for the two face sizes, so the face lines start at
    // index 2.
    QCOMPARE(t.iCount, 10);
    QVERIFY(Horizontal(t.lines[0], 20, 400, 2));
    QVERIFY(Horizontal(t.lines[1], 30, 400, 2));
    QVERIFY(Horizontal(t.lines[2], 20, 400, 1));
}

void TestIDAutoFit::resultCodes_data()
{
    QTest::addColumn<int>("rel");
    QTest::addColumn<int>("relMin");
    QTest::addColumn<int>("relMax");
    QTest::addColumn<int>("abs");
    QTest::addColumn<int>("absMin");
    QTest::addColumn<int>("absMax");
    QTest::addColumn<int>("widthMax");
    QTest::addColumn<int>("code");
    // Code 1 means that the conditions can be met on the page of 413 x 531 used below. The other
    // codes tell which check failed.
    QTest::newRow("fine") << 1 << 300 << 320 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("minimum above maximum") << 0 << 0 << 0 << 1 << 200 << 100 << 0 << 7;
    QTest::newRow("negative bound") << 1 << -5 << 300 << 0 << 0 << 0 << 0 << 3;
    // A bound beyond the page gives the same code 3 as a negative one: 600 is more than the height
    // of 531.
    QTest::newRow("relative above height") << 1 << 300 << 600 << 0 << 0 << 0 << 0 << 3;
    QTest::newRow("width above width") << 0 << 0 << 0 << 0 << 0 << 0 << 500 << 3;
    QTest::newRow("face area percent") << 6 << 50 << 120 << 0 << 0 << 0 << 0 << 5;
    // Even 95 percent fits: the box is about 408 wide and 510 high on a page of 413 x 531.
    QTest::newRow("face area fits") << 6 << 90 << 95 << 0 << 0 << 0 << 0 << 1;
    // The smallest box, at 50 percent, is about 370 high. Below the smallest top of 200 it would
    // end near 570, past the page height of 531.
    QTest::newRow("face area below a deep top") << 6 << 50 << 60 << 1 << 200 << 300 << 0 << 3;
    QTest::newRow("face area with absolute 3") << 6 << 50 << 60 << 3 << 100 << 120 << 0 << 0;
    // Each bound fits by itself, but the two maxima together give 200 + 400 = 600, more than 531.
    QTest::newRow("absolute plus relative above height") << 1 << 300 << 400 << 1 << 100 << 200 << 0 << 8;
    // The largest absolute length, 120, is less than the smallest relative length, 150, although
    // both fit the page.
    QTest::newRow("absolute below relative minimum") << 3 << 150 << 160 << 3 << 100 << 120 << 0 << 9;
}

void TestIDAutoFit::resultCodes()
{
    QFETCH(int, rel);
    QFETCH(int, relMin);
    QFETCH(int, relMax);
    QFETCH(int, abs);
    QFETCH(int, absMin);
    QFETCH(int, absMax);
    QFETCH(int, widthMax);
    QFETCH(int, code);
    CKVIDAutoFit fit;
    // A widthMax of 0 stands for no width condition. Otherwise the minimum is fixed at 100, so the
    // row with 500 breaks the page width and not the order of the bounds.
    Lines r = Compute(fit, Cond(rel, relMin, relMax), Cond(abs, absMin, absMax),
                      Cond(widthMax ? 1 : 0, widthMax ? 100 : 0, widthMax), 413, 531);
    QCOMPARE(r.iCode, code);
    QVERIFY(GuardUntouched(r));
}

// Limits at the ends of the integer range, as a crafted scene file can
// store them, on targets up to the largest size: the lines are computed
// without overflow (the sanitizer builds check the arithmetic) and within
// their room.
void TestIDAutoFit::extremeLimits_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("size");
    const int kMin = std::numeric_limits<int>::min();
    const int kMax = std::numeric_limits<int>::max();
    QTest::newRow("whole range") << kMin << kMax << 531;
    QTest::newRow("largest values") << kMax << kMax << 531;
    QTest::newRow("smallest values") << kMin << kMin << 531;
    // The bounds differ by one so that the range case runs, with its larger number of lines, and
    // not the case of equal bounds.
    QTest::newRow("largest values, largest target") << kMax - 1 << kMax << kMax;
    QTest::newRow("whole range, smallest target") << kMin << kMax << kMin;
}

void TestIDAutoFit::extremeLimits()
{
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, size);
    for (int rel = 1; rel <= 6; ++rel) {
        for (int abs = 0; abs <= 5; ++abs) {
            // A new object for each pair of codes is needed because a result code stays with its
            // object. A reused one could pass the check for negative limits with a code left over
            // from an earlier pair.
            CKVIDAutoFit fit;
            const Lines r = Compute(fit, Cond(rel, lo, hi), Cond(abs, lo, hi), Cond(1, lo, hi), size, size);
            QVERIFY2(GuardUntouched(r), qPrintable(QStringLiteral("rel %1 abs %2").arg(rel).arg(abs)));
            // A negative limit is always reported.
            if (lo < 0)
                QVERIFY(r.iCode != 1);
        }
    }
}

void TestIDAutoFit::codeIsNotReset()
{
    CKVIDAutoFit fit;
    // The first call fails with 7 because its minimum of 200 is above its maximum of 100. The
    // second uses conditions that give 1 on a new object, as in ratioLines, yet the object still
    // reports 7. Callers that want a fresh verdict need a new object.
    QCOMPARE(Compute(fit, Cond(0, 0, 0), Cond(1, 200, 100), Cond(0, 0, 0), 413, 531).iCode, 7);
    QCOMPARE(Compute(fit, Cond(1, 300, 300), Cond(0, 0, 0), Cond(0, 0, 0), 413, 531).iCode, 7);
}

void TestIDAutoFit::conditionCopies()
{
    CKVIDAutoFit fit;
    tagKV_Condition rel = Cond(0, 100, 200);
    // Null pointers are accepted for conditions that the caller does not pass. Code 0 switches a
    // condition off whatever its bounds are, so 100 to 200 gives no lines here.
    QVERIFY(fit.SetSPECCondition(&rel, nullptr, nullptr));
    QCOMPARE(fit.GetRefLineNum(), 0);
    tagKV_Condition abs = Cond(2, 10, 20);
    QVERIFY(fit.SetSPECCondition(nullptr, &abs, nullptr));
    QCOMPARE(fit.GetRefLineNum(), 2);
}

void TestIDAutoFit::drawRefLines()
{
    CKVIDAutoFit5 plugin(reinterpret_cast<void*>(1));
    QPixmap pix(413, 531);
    pix.fill(Qt::white);
    tagKV_RefLine lines[2];
    std::memset(lines, 0, sizeof(lines));
    // The fractional height checks the conversion to pixels: the line at 120.7 has to cover row
    // 120.
    lines[0].P1 = {0.0f, 120.7f};
    lines[0].P2 = {413.0f, 120.7f};
    lines[0].bLineType = 2;
    lines[1].P1 = {200.0f, 0.0f};
    lines[1].P2 = {200.0f, 531.0f};
    lines[1].bLineType = 1;
    // A count of 0 succeeds and draws nothing, even though the array holds two usable lines.
    QVERIFY(plugin.DrawRefLines(&pix, lines, 0));
    QCOMPARE(pix.toImage().pixelColor(100, 120), QColor(Qt::white));
    QVERIFY(plugin.DrawRefLines(&pix, lines, 2));
    const QImage img = pix.toImage();
    // Type 2 is drawn in red and type 1 in blue. The white pixel six rows further down limits how
    // thick the line may be.
    QCOMPARE(img.pixelColor(100, 120), QColor(Qt::red));
    QCOMPARE(img.pixelColor(100, 126), QColor(Qt::white));
    int iBlue = 0;
    // Counting starts at row 200, well below the red line. A solid line would colour all 331 rows
    // and a missing one none, so a count between 50 and 300 shows that the line has gaps.
    for (int y = 200; y < 531; ++y)
        if (img.pixelColor(200, y) == QColor(Qt::blue))
            ++iBlue;
    QVERIFY(iBlue > 50 && iBlue < 300); // dashed
}

void TestIDAutoFit::coordinatesBeforeFit()
{
    CKVIDAutoFit5 plugin(reinterpret_cast<void*>(1));
    tagKV_FaceCoord f;
    // GetIDCoord fails for a null target and also before any fit, so callers must check its result
    // before they read the coordinates.
    QVERIFY(!plugin.GetIDCoord(nullptr));
    QVERIFY(!plugin.GetIDCoord(&f));
}

void TestIDAutoFit::fitWithoutDetector()
{
    TemporaryPlaces places(true); // an empty program folder
    MessageRecorderScope rec;
    CKVIDAutoFit5 plugin(reinterpret_cast<void*>(1));
    QPixmap photo(120, 160);
    photo.fill(Qt::gray);
    // Three different starting values show that a failed fit leaves the caller's offsets and scale
    // as they were.
    double dx = 11, dy = 12;
    float s = 13;
    QVERIFY(!plugin.AutoFit(&photo, 413, 531, &dx, &dy, &s, nullptr, nullptr, 0));
    QCOMPARE(dx, 11.0);
    QCOMPARE(dy, 12.0);
    QCOMPARE(s, 13.0f);
    QVERIFY(!plugin.AutoFit(nullptr, 413, 531, &dx, &dy, &s, nullptr, nullptr, 0));
}

void TestIDAutoFit::fitRealPhoto()
{
    if (!QFileInfo::exists(kPhoto))
        QSKIP("The sample photo of python-matplotlib-data is not installed "
              "(/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg)");
    QPixmap photo(kPhoto);
    CKVTool5 tool;
    CKVIDAutoFit5* p =
        static_cast<CKVIDAutoFit5*>(tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKVIDAutoFit5"));
    QVERIFY(p);
    // Head with hair to chin 300 pixels, on a 413 x 531 ID photo.
    tagKV_Condition rel = Cond(1, 300, 300), none = Cond(0, 0, 0);
    QVERIFY(p->SetSPECCondition(&rel, &none, &none));
    // The count is checked before the next call because the array has room for exactly two lines.
    QCOMPARE(p->GetRefLineNum(), 2);
    tagKV_RefLine lines[2];
    QCOMPARE(p->GetRefLines(413, 531, lines), 1);
    double dx = 0, dy = 0;
    float s = 0;
    QVERIFY(p->AutoFit(&photo, 413, 531, &dx, &dy, &s, lines, nullptr, 0));
    tagKV_FaceCoord f;
    QVERIFY(p->GetIDCoord(&f));
    QVERIFY(f.Face.fTop > 0 && f.Face.fHeight > 100);

    // The scale makes the head 0.95 x 300 (x 1.01) high, unless the photo would
    // then not cover the page, where the maximum counts.
    float fTarget = 0.95f * 300;
    // The scaled photo must still cover the page in both directions. With a photo height of 600,
    // the aim of 285 falls short once the head is higher than 600 x 285 / 531, about 322 photo
    // pixels; then the full 300 is used.
    if (photo.width() * fTarget / f.Face.fHeight < 413 || photo.height() * fTarget / f.Face.fHeight < 531)
        fTarget = 300;
    QVERIFY(qAbs(s - 1.01f * fTarget / f.Face.fHeight) < 1e-4f);

    // The photo, scaled and centred on the page, then shifted by the offsets:
    // the head's top lies at the margin 0.2 x (531 - head height).
    const double mv = (s * photo.height() - 531) / 2.0 - dy;
    const double headTop = s * f.Face.fTop - mv;
    const double margin = 0.2 * (531 - s * f.Face.fHeight);
    // The second case is for a photo with too little room above the head. Moving it down to the
    // full margin would bare the top of the page, so the photo's top edge stays on the page's top
    // edge and the head keeps its own scaled distance.
    QVERIFY2(qAbs(headTop - margin) < 0.5 || (margin > s * f.Face.fTop && qAbs(headTop - s * f.Face.fTop) < 0.5),
             qPrintable(QString("%1 %2").arg(headTop).arg(margin)));
    // The face's middle is centred horizontally.
    const double faceX = s * f.MiddleFace.x - ((s * photo.width() - 413) / 2.0 - dx);
    QVERIFY(qAbs(faceX - 206.5) < 0.5);
    // The ratio lines follow the face: at the head's top and chin.
    QVERIFY(qAbs(lines[0].P1.y - headTop) < 0.5);
    QVERIFY(qAbs(lines[1].P1.y - (s * f.Face.fDown - mv)) < 0.5);
    tool.ReleaseRZ7Class(&p);
}

void TestIDAutoFit::fitFaceAreaScale()
{
    if (!QFileInfo::exists(kPhoto))
        QSKIP("The sample photo of python-matplotlib-data is not installed");
    QPixmap photo(kPhoto);
    CKVIDAutoFit fit;
    tagKV_Condition rel = Cond(6, 50, 60), none = Cond(0, 0, 0);
    fit.SetSPECCondition(&rel, &none, &none);
    double dx = 0, dy = 0;
    float s = 0;
    QVERIFY(fit.AutoFit(&photo, 400, 500, &dx, &dy, &s, nullptr, nullptr, 0));
    tagKV_FaceCoord f;
    QVERIFY(fit.GetIDCoord(&f));
    // The aim is the middle of the range, 55 percent of the page area, which is 110000.
    const float fTarget = 0.55f * 400 * 500;
    // An area grows with the square of the scale, hence the root. The detector's face area enters
    // 1.35 times, and the factor 1.01 stands inside the root here, unlike in the fit by head
    // height.
    QVERIFY(qAbs(s - std::sqrt(1.01f * fTarget / (1.35f * f.lFaceArea))) < 1e-4f);
}

void TestIDAutoFit::debugImagesOnlyWithDiagnostics()
{
    if (!QFileInfo::exists(kPhoto))
        QSKIP("The sample photo of python-matplotlib-data is not installed");
    // This has to exist before DiagnosticsFolder is asked for below, so that the images are looked
    // for in the temporary places.
    TemporaryPlaces places;
    QPixmap photo(kPhoto);
    tagKV_Condition rel = Cond(1, 300, 300), none = Cond(0, 0, 0);
    double dx = 0, dy = 0;
    float s = 0;
    const QString strFolder = tessel::DiagnosticsFolder() + "/IDImages";
    {
        // The variable may be set in the environment the test was started from, so it is removed
        // first. This half must also run before the other one, which leaves files in the same
        // folder.
        qunsetenv("TESSEL_DIAGNOSTICS");
        CKVIDAutoFit fit;
        fit.SetSPECCondition(&rel, &none, &none);
        QVERIFY(fit.AutoFit(&photo, 413, 531, &dx, &dy, &s, nullptr, nullptr, 0));
        QVERIFY(!QFileInfo::exists(strFolder) || QDir(strFolder).isEmpty());
    }
    {
        qputenv("TESSEL_DIAGNOSTICS", "1");
        CKVIDAutoFit fit;
        fit.SetSPECCondition(&rel, &none, &none);
        QVERIFY(fit.AutoFit(&photo, 413, 531, &dx, &dy, &s, nullptr, nullptr, 0));
        qunsetenv("TESSEL_DIAGNOSTICS");
        const QStringList files = QDir(strFolder).entryList(QDir::Files);
        // One fit with diagnostics on writes exactly two images, and just one of them has Detect_
        // in its name.
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.filter("Detect_").size(), 1);
    }
}

QTEST_MAIN(TestIDAutoFit)
#include "tst_idautofit.moc"
