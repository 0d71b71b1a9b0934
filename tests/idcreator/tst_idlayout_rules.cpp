// The ID layout creator's pure rules: typed numbers, lengths, the paper
// table, centring, capacity, arrangements, the placement order and walk.

#include "IdLayoutRules.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cstdlib>

using namespace idlayout;

// Checks the layout arithmetic as plain functions with literal expected values, without a dialog
// or a scene. Most rules come in pairs: QtTest calls the slot ending in _data first, then runs its
// partner once for each row, and QFETCH and QTEST pick the row's values by column name. The cases
// therefore share no state in the class; only the comma-locale case changes something
// process-wide, and it puts that back before it compares. Lengths are tenths of a millimetre
// throughout, so 4 inches are 1016. The walk case feeds results of the centring rule into the
// placement, which ties the two rules together.
class TestIdLayoutRules : public QObject
{
    Q_OBJECT

private slots:
    void paper_data();
    void paper();
    void paperRefused();
    void numberText_data();
    void numberText();
    void integerText_data();
    void integerText();
    void tenths_data();
    void tenths();
    void readers();
    void readsNumbersInACommaLocale();
    void centring_data();
    void centring();
    void capacity_data();
    void capacity();
    void arrangements_data();
    void arrangements();
    void parseArrangement();
    void order_data();
    void order();
    void walkStops();
    void letters();
};

// Widths and heights are the paper's sides in tenths of a millimetre, the long side as the width:
// 6 x 254 = 1524 and 4 x 254 = 1016. The preview width follows from a fixed height of 340 with the
// fraction dropped: for 6x8, 2032 x 340 / 1524 = 453.3, so 453.
void TestIdLayoutRules::paper_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("printArea");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("marginX");
    QTest::addColumn<int>("marginY");
    QTest::addColumn<int>("previewWidth");
    QTest::newRow("4x6") << 1 << false << false << 1524 << 1016 << 18 << 16 << 510;
    QTest::newRow("5x7") << 2 << false << false << 1778 << 1270 << 16 << 20 << 476;
    QTest::newRow("6x8") << 3 << false << false << 2032 << 1524 << 14 << 18 << 453;
    QTest::newRow("6x9") << 4 << false << false << 2286 << 1524 << 16 << 18 << 510;
    QTest::newRow("3.5x5") << 5 << false << false << 1270 << 889 << 20 << 16 << 485;
    // With the print area the same codes give slightly larger sizes and no margins, and the
    // preview width follows the new ratio: 1561 x 340 / 1049 = 505.9, so 505.
    QTest::newRow("4x6 print area") << 1 << true << false << 1561 << 1049 << 0 << 0 << 505;
    QTest::newRow("5x7 print area") << 2 << true << false << 1811 << 1310 << 0 << 0 << 470;
    QTest::newRow("6x8 print area") << 3 << true << false << 2060 << 1561 << 0 << 0 << 448;
    QTest::newRow("6x9 print area") << 4 << true << false << 2319 << 1561 << 0 << 0 << 505;
    QTest::newRow("3.5x5 print area") << 5 << true << false << 1310 << 921 << 0 << 0 << 483;
    // Portrait swaps the two sides but keeps the preview height, so the width shrinks to 1016 x
    // 340 / 1524 = 226. The negative vertical margin is an expected result and must not be clamped
    // to 0.
    QTest::newRow("4x6 portrait") << 1 << false << true << 1016 << 1524 << 272 << -237 << 226;
}

void TestIdLayoutRules::paper()
{
    QFETCH(int, code);
    QFETCH(bool, printArea);
    QFETCH(bool, portrait);
    Paper p;
    QVERIFY(SetUpPaper(1, static_cast<unsigned char>(code), printArea, portrait, &p));
    QTEST(p.iWidth, "width");
    QTEST(p.iHeight, "height");
    QTEST(p.iMarginX, "marginX");
    QTEST(p.iMarginY, "marginY");
    QTEST(p.iPreviewWidth, "previewWidth");
    QCOMPARE(p.iPreviewHeight, 340);
    QCOMPARE(p.iResolution, 300);
    // The scale is tenths of a millimetre per preview pixel, taken from the height after any
    // portrait swap: 1016 / 340 for landscape 4x6, but 1524 / 340 for portrait.
    QCOMPARE(p.fScale, static_cast<float>(p.iHeight / 340.0));
    if (code == 1 && !printArea) {
        // The printer's image keeps its landscape pixels, also for portrait paper.
        QCOMPARE(p.iPixelWidth, 1844);
        QCOMPARE(p.iPixelHeight, 1240);
        if (!portrait)
            QCOMPARE(p.fScale, 2.98823524f);
    }
}

// A refused call can still have written to the paper. An unknown code, 6 or 0, leaves the
// resolution at 300, while a first argument of 2 is refused with the resolution at 0.
void TestIdLayoutRules::paperRefused()
{
    Paper p;
    QVERIFY(!SetUpPaper(1, 6, false, false, &p));
    QCOMPARE(p.iResolution, 300);
    QVERIFY(!SetUpPaper(1, 0, false, false, &p));
    // A new object is needed here, as the first one already holds 300 from the calls above.
    Paper q;
    QVERIFY(!SetUpPaper(2, 1, false, false, &q));
    QCOMPARE(q.iResolution, 0);
}

// The rule judges text while it is being typed, so unfinished forms such as an empty text, "0."
// and "5." pass. Unit 0 allows one decimal and unit 1 two, so "12.34" passes only for unit 1. A
// leading point, a superfluous leading zero, a sign, a space or a comma is refused.
void TestIdLayoutRules::numberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("accepted");
    const struct { const char* t; int unit; bool ok; } cases[] = {
        {"", 0, true},        {"0", 0, true},      {"0.", 0, true},     {"0.5", 0, true},     {"0.5", 1, true},
        {".5", 0, false},     {".5", 1, false},    {"5.", 0, true},     {"5.", 1, true},      {"12.3", 0, true},
        {"12.34", 0, false},  {"12.34", 1, true},  {"12.345", 1, false}, {"00", 0, false},    {"05", 0, false},
        {"007", 0, false},    {"-1", 0, false},    {" 1", 0, false},    {"1,5", 0, false},    {"a", 0, false},
        {"1.2.3", 1, false},  {"100", 0, true},    {"1000000", 0, true}, {"1.5", 0, true},    {"0.25", 0, false},
        {"0.25", 1, true},
    };
    // The unit is part of the row's name because texts such as "0.5" occur under both units.
    for (const auto& c : cases)
        QTest::newRow(qPrintable(QStringLiteral("'%1' unit %2").arg(QLatin1String(c.t)).arg(c.unit)))
            << QString::fromLatin1(c.t) << c.unit << c.ok;
}

void TestIdLayoutRules::numberText()
{
    QFETCH(QString, text);
    QFETCH(int, unit);
    QTEST(CheckNumberText(text, unit), "accepted");
}

void TestIdLayoutRules::integerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("100") << "100" << true;
    QTest::newRow("1.5") << "1.5" << false;
    QTest::newRow("05") << "05" << false;
    QTest::newRow("00") << "00" << false;
    QTest::newRow("-1") << "-1" << false;
    QTest::newRow("1a") << "1a" << false;
}

void TestIdLayoutRules::integerText()
{
    QFETCH(QString, text);
    QTEST(CheckIntegerText(text), "accepted");
}

// Unit 0 multiplies by 10 and unit 1 by 254, and the fraction is dropped, not rounded: 1.25 inch
// is 317.5 and gives 317, 0.4 inch is 101.6 and gives 101.
void TestIdLayoutRules::tenths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("tenths");
    QTest::newRow("35 mm") << "35" << 0 << 350;
    QTest::newRow("35.5 mm") << "35.5" << 0 << 355;
    // 45.3 has no exact binary form; a product left a little under 453 would be cut to 452.
    QTest::newRow("45.3 mm") << "45.3" << 0 << 453;
    QTest::newRow("25.4 mm") << "25.4" << 0 << 254;
    QTest::newRow("1.5 mm") << "1.5" << 0 << 15;
    QTest::newRow("1.25 inch") << "1.25" << 1 << 317;
    QTest::newRow("0.4 inch") << "0.4" << 1 << 101;
    QTest::newRow("0.39 inch") << "0.39" << 1 << 99;
    QTest::newRow("0.25 inch") << "0.25" << 1 << 63;
    QTest::newRow("5. mm") << "5." << 0 << 50;
    QTest::newRow("empty") << "" << 0 << 0;
    // Twelve digits give a product far beyond a 32-bit int, so the result is held at the maximum
    // instead of wrapping.
    QTest::newRow("12 digits held") << "123456789012" << 0 << kMaxTenths;
    QTest::newRow("12 digits inch held") << "123456789012" << 1 << kMaxTenths;
    QTest::newRow("other unit unchanged") << "35" << 2 << -7;
}

void TestIdLayoutRules::tenths()
{
    // The third argument, -7, comes back only for a unit that is neither 0 nor 1. No other row
    // expects it, so a fallback returned by mistake shows up; empty text must give 0, not the
    // fallback.
    QFETCH(QString, text);
    QFETCH(int, unit);
    QTEST(ToTenths(text, unit, -7), "tenths");
}

// Unlike the typing checks, the readers accept loose text: they skip leading spaces, read the
// longest number at the start and ignore the rest, giving 0 if there is none. An exponent without
// digits is left out, so "1e" is 1. An integer too large is held at INT32_MAX.
void TestIdLayoutRules::readers()
{
    QCOMPARE(ReadNumber("12abc"), 12.0);
    QCOMPARE(ReadNumber("  -3.5x"), -3.5);
    QCOMPARE(ReadNumber(".5"), 0.5);
    QCOMPARE(ReadNumber("abc"), 0.0);
    QCOMPARE(ReadNumber("1e2"), 100.0);
    QCOMPARE(ReadNumber("1e"), 1.0);
    QCOMPARE(ReadInteger(" 11 x 30"), 11);
    QCOMPARE(ReadInteger("x"), 0);
    QCOMPARE(ReadInteger("-4"), -4);
    QCOMPARE(ReadInteger("99999999999999"), INT32_MAX);
}

// With a comma locale in force the C library reads "35.5" as 35; the
// dialog's reader still gives 355 tenths.
void TestIdLayoutRules::readsNumbersInACommaLocale()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strLocale = dir.path() + "/de_DE.UTF-8";
    QProcess localedef;
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", strLocale});
    QVERIFY2(localedef.waitForFinished(60000), "localedef did not finish");
    // The compiled file decides, not the exit code, since localedef can report warnings through
    // its exit code and still have written the locale.
    QVERIFY2(QFileInfo::exists(strLocale + "/LC_NUMERIC"), qPrintable(localedef.readAllStandardError()));
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    // The C library looks up LOCPATH when it loads a locale, so this has to come before the
    // setlocale call that asks for the German one.
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    const char* pszPrevious = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string the pointer
    // refers to.
    const QByteArray previous(pszPrevious ? pszPrevious : "C");
    QVERIFY(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
    const double dLibrary = std::atof("35.5");
    const int iTenths = ToTenths("35.5", kUnitMillimetre, 0);
    // Locale and environment are restored before the results are compared: a failing QCOMPARE
    // leaves the function at once, and later cases would then run with a decimal comma.
    std::setlocale(LC_NUMERIC, previous.constData());
    // A null value means the variable was not set, which differs from set but empty, so it is
    // removed again.
    if (oldLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldLocPath);
    // Proves that the comma locale was really in force; without this the 355 below would show
    // nothing.
    QCOMPARE(dLibrary, 35.0);
    QCOMPARE(iTenths, 355);
}

// The expected start is the first photo's own edge. For an even count the middle of the area falls
// in the middle of an interval: 762 / 2 - 350 - 10 = 21. For an odd count it falls in the middle
// of a photo: 381 - 175 = 206.
void TestIdLayoutRules::centring_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("A");
    QTest::addColumn<int>("O");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("B");
    QTest::addColumn<int>("I");
    QTest::addColumn<int>("start");
    // Two 350 wide photos with interval 20 in a 762 wide area, two 450 high in 1016.
    QTest::newRow("two columns") << 2 << 762 << 0 << 350 << 0 << 20 << 21;
    QTest::newRow("two rows") << 2 << 1016 << 0 << 450 << 0 << 20 << 48;
    QTest::newRow("one column") << 1 << 762 << 0 << 350 << 0 << 20 << 381 - 175;
    // The odd interval's half is truncated: 7, not 7.5.
    QTest::newRow("interval 15") << 2 << 762 << 0 << 350 << 0 << 15 << 381 - 350 - 7;
    QTest::newRow("second area offset") << 1 << 762 << 762 << 350 << 0 << 0 << 762 + 381 - 175;
    // The start lies inside the border: the bordered photo is 370 wide and begins at 381 - 370 =
    // 11, so the photo itself begins 10 further in, at 21.
    QTest::newRow("border, even count") << 2 << 762 << 0 << 350 << 10 << 0 << 381 + 10 - 370;
    // 250 x 250 with interval 5: the Part's top 2 would end the 4th row at 1017.
    QTest::newRow("block held in its area") << 4 << 1016 << 0 << 250 << 0 << 5 << 1;
}

void TestIdLayoutRules::centring()
{
    QFETCH(int, n);
    QFETCH(int, A);
    QFETCH(int, O);
    QFETCH(int, L);
    QFETCH(int, B);
    QFETCH(int, I);
    const int start = CentreStart(n, A, O, L, B, L + 2 * B, I);
    QTEST(start, "start");
    // Whatever the rounding, the block with its borders and intervals must end within the area.
    // The held block just does: 1 + 4 x 250 + 3 x 5 = 1016.
    QVERIFY(start - B + n * (L + 2 * B) + (n - 1) * I <= O + A);
}

// The interval counts only between photos, not after the last: with 200, two photos need 350 + 200
// + 350 = 900 of 1016 and fit, though two full steps of 550 would not. With 400 they need 1100, so
// one is left.
void TestIdLayoutRules::capacity_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("columns");
    QTest::newRow("interval 0") << 0 << 2;
    QTest::newRow("interval 200") << 200 << 2;
    QTest::newRow("interval 400") << 400 << 1;
}

void TestIdLayoutRules::capacity()
{
    QFETCH(int, interval);
    int iColumns = -1, iRows = -1;
    QVERIFY(Capacity(1016, 1016, 350, 350, interval, &iColumns, &iRows));
    QTEST(iColumns, "columns");
    // One tenth too wide is refused, while the exact fit of 1016 on the next line is accepted.
    QVERIFY(!Capacity(1016, 1016, 1017, 350, interval, &iColumns, &iRows));
    QVERIFY(Capacity(1016, 1016, 1016, 350, 0, &iColumns, &iRows));
    QCOMPARE(iColumns, 1);
    // A huge interval never overflows: one photo each way.
    QVERIFY(Capacity(2286, 1524, 1, 1, kMaxTenths, &iColumns, &iRows));
    QCOMPARE(iColumns, 1);
    QCOMPARE(iRows, 1);
}

// The items are the factor pairs in rising order of the first factor, which goes no higher than
// 12; the second has no such limit. So 12 ends with "12 x 1", but 24 has no "24 x 1" and 13 has
// only "1 x 13".
void TestIdLayoutRules::arrangements_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("1") << 1 << QStringList{"1 x 1"};
    QTest::newRow("2") << 2 << QStringList{"1 x 2", "2 x 1"};
    QTest::newRow("6") << 6 << QStringList{"1 x 6", "2 x 3", "3 x 2", "6 x 1"};
    QTest::newRow("12") << 12 << QStringList{"1 x 12", "2 x 6", "3 x 4", "4 x 3", "6 x 2", "12 x 1"};
    QTest::newRow("13") << 13 << QStringList{"1 x 13"};
    QTest::newRow("24") << 24 << QStringList{"1 x 24", "2 x 12", "3 x 8", "4 x 6", "6 x 4", "8 x 3", "12 x 2"};
    QTest::newRow("36") << 36 << QStringList{"1 x 36", "2 x 18", "3 x 12", "4 x 9", "6 x 6", "9 x 4", "12 x 3"};
    QTest::newRow("0") << 0 << QStringList{};
}

void TestIdLayoutRules::arrangements()
{
    QFETCH(int, n);
    QTEST(Arrangements(n), "items");
}

// Without a small x the first number serves for both values. Both outputs are written even for
// empty text, which replaces the 7s of the call before with 0.
void TestIdLayoutRules::parseArrangement()
{
    int a = -1, b = -1;
    ParseArrangement("11 x 30", &a, &b);
    QCOMPARE(a, 11);
    QCOMPARE(b, 30);
    ParseArrangement("7", &a, &b);
    QCOMPARE(a, 7);
    QCOMPARE(b, 7);
    ParseArrangement("", &a, &b);
    QCOMPARE(a, 0);
    QCOMPARE(b, 0);
    ParseArrangement("4 X 3", &a, &b); // the separator is a small x
    QCOMPARE(a, 4);
    QCOMPARE(b, 4);
}

// Rows are filled first when the group size equals the photos in a row, so that each row holds one
// group. A size equal to the photos in a column, or matching neither, gives column order.
void TestIdLayoutRules::order_data()
{
    QTest::addColumn<int>("G");
    QTest::addColumn<int>("R");
    QTest::addColumn<int>("C");
    QTest::addColumn<bool>("byRows");
    // Six photos in 2 rows of 3.
    QTest::newRow("group 3: rows") << 3 << 2 << 3 << true;
    QTest::newRow("group 2: columns") << 2 << 2 << 3 << false;
    QTest::newRow("group 0: columns") << 0 << 2 << 3 << false;
    QTest::newRow("group 5 in 4x5: rows") << 5 << 4 << 5 << true;
    QTest::newRow("group 4 in 4x5: columns") << 4 << 4 << 5 << false;
    QTest::newRow("neither: columns") << 7 << 2 << 3 << false;
}

void TestIdLayoutRules::order()
{
    QFETCH(int, G);
    QFETCH(int, R);
    QFETCH(int, C);
    QFETCH(bool, byRows);
    QCOMPARE(PlacementOrder(G, R, C) == Order::Rows, byRows);
}

void TestIdLayoutRules::walkStops()
{
    // 6 photos, 2 rows of 3, group size 3 (row order) in a 300 x 200 area.
    WalkSize s;
    s.iLeft = 0;
    s.iTop = 0;
    s.iWidth = 100;
    s.iHeight = 100;
    s.iCount = 6;
    s.iRows = 2;
    s.iColumns = 3;
    s.iGroupSize = 3;
    QVector<PlacedPhoto> placed;
    QCOMPARE(WalkPhotos(s, 0, 300, 200, true, &placed), WalkEnd::Complete);
    QCOMPARE(placed.size(), 6);
    // In row order the fourth photo opens the second row.
    QCOMPARE(placed[3].x, 0);
    QCOMPARE(placed[3].y, 100);
    placed.clear();
    // The second row would end at 200, one past the bound, so the walk stops with the first row's
    // three photos kept.
    QCOMPARE(WalkPhotos(s, 0, 300, 199, true, &placed), WalkEnd::BottomBound);
    QCOMPARE(placed.size(), 3);
    // Column order (group size 2): the third column past the right bound.
    s.iGroupSize = 2;
    placed.clear();
    // Columns of two end at 100, 200 and 300; the third passes 250, which leaves four photos, the
    // third of them opening the second column.
    QCOMPARE(WalkPhotos(s, 0, 250, 200, true, &placed), WalkEnd::RightBound);
    QCOMPARE(placed.size(), 4);
    QCOMPARE(placed[2].x, 100);
    // Unbounded: one column.
    placed.clear();
    // Without bounds the zero sizes are ignored and the rows and columns still set do not apply:
    // the sixth photo is at 5 x 100 = 500.
    QCOMPARE(WalkPhotos(s, 0, 0, 0, false, &placed), WalkEnd::Complete);
    QCOMPARE(placed.last().y, 500);
    // The 250 x 250 photos of the held block all fit a 1016 high paper.
    WalkSize big;
    big.iLeft = CentreStart(5, 1524, 0, 250, 0, 250, 5);
    // The top is 1 and the step 255, so the rows begin at 1, 256, 511 and 766 and the last ends
    // exactly at 1016. The walk must accept an end equal to the bound and use the same interval,
    // 5, as the centring.
    big.iTop = CentreStart(4, 1016, 0, 250, 0, 250, 5);
    big.iWidth = big.iHeight = 250;
    big.iCount = 20;
    big.iRows = 4;
    big.iColumns = 5;
    big.iGroupSize = 5;
    placed.clear();
    QCOMPARE(WalkPhotos(big, 5, 1524, 1016, true, &placed), WalkEnd::Complete);
    QCOMPARE(placed.size(), 20);
}

// The letters run from A to Z and on to a, in both directions, although other characters lie
// between Z and a in ASCII. A group is complete when the count is a multiple of its size; a size
// of 0 completes none.
void TestIdLayoutRules::letters()
{
    QCOMPARE(NextGroupLetter('A'), 'B');
    QCOMPARE(NextGroupLetter('Z'), 'a');
    QCOMPARE(PreviousGroupLetter('a'), 'Z');
    QVERIFY(CompletesGroup(1, 1));
    QVERIFY(!CompletesGroup(1, 2));
    QVERIFY(CompletesGroup(4, 2));
    QVERIFY(!CompletesGroup(4, 0));
}

// The guiless main creates a QCoreApplication, so these cases run without a display.
QTEST_GUILESS_MAIN(TestIdLayoutRules)
#include "tst_idlayout_rules.moc"
