// The composition toolbox on its own: rotated rectangles, the job queue
// order, the printer's colour settings on a page (through recording
// stand-ins of the tone-table and basic-processing objects), the station
// tool's geometry, tier prices and totals, its overlay dialog, and the date
// texts of the imprint.

#include "CKVBIP5.h"
#include "CKVTBMap5.h"
#include "CStationTool.h"
#include "DateImprint.h"
#include "MinilabPrinter.h"
#include "MinilabPrinterSlot.h"
#include "MinilabWork.h"
#include "PageComposition.h"
#include "PrintWork.h"
#include "ToneTables.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <random>

namespace {

// Calls the composition helpers directly and compares what they return with tables worked out
// beforehand. Where a helper works through a tone-table or basic-processing object, a recording
// subclass takes that object's place, appends a Call to a log the test owns, and Describe turns
// the log into one line of text, so a test checks both which calls came and in what order. Both
// recorders can write to the same log, which makes the order across the two objects visible. A
// recorder needs its pLog set before the first call. The helpers under test are partly free
// functions and partly methods of CStationTool, and where both exist they must agree.
struct Call
{
    QString name;
    // Stays -1 for a call that carries no type, such as ResetAll; toneTableCalls relies on this to
    // pass over those calls when it checks versions.
    int type = -1;
    int channel = -1;
    int value = 0;
    // Filled for type 5 alone, where channel and value keep their defaults.
    float gamma = 0.0f;
    int mode = -1;
    // Describe does not print the version, so a test that cares about it must read this field
    // itself.
    int version = -1;
};

// Paints nothing and answers 1 to each of the three calls it takes over, so the code under test
// runs on as after a success while the images stay as they were.
class RecordingTBMap : public CKVTBMap5
{
public:
    RecordingTBMap() : CKVTBMap5(nullptr) {}
    // Borrowed from the test and used without a null check: it must be set before the first call
    // and must outlive the recorder's use.
    QList<Call>* pLog = nullptr;
    int ResetAll() override
    {
        pLog->append({QStringLiteral("ResetAll")});
        return 1;
    }
    int SetTBMapParam(unsigned char bType, void* pParam) override
    {
        Call c{QStringLiteral("SetTBMapParam")};
        c.type = bType;
        // The type decides what pParam points to: a bare float for 5, a tagKVTBMAP_PARAM for the
        // others. Reading one as the other would log garbage, so a new type with its own layout
        // needs a branch here.
        if (bType == 5) {
            c.gamma = *static_cast<float*>(pParam);
        } else {
            const tagKVTBMAP_PARAM* p = static_cast<tagKVTBMAP_PARAM*>(pParam);
            c.channel = p->nChannel;
            c.value = p->nVal;
            c.version = p->nVersion;
        }
        pLog->append(c);
        return 1;
    }
    int ApplyTBMap2Image(QImage* pSrc, QImage* pDst) override
    {
        // The question mark records that source and destination are different images. Printer
        // settings are expected to work in place and log no mark; ApplyChannelLevels and
        // ApplyAutoColor are given two images and log it.
        pLog->append({pSrc == pDst ? QStringLiteral("ApplyTBMap2Image") : QStringLiteral("ApplyTBMap2Image?")});
        return 1;
    }
};

// The image pointers are ignored here, so the log tells the order and strength of these calls but
// not which picture they were given.
class RecordingBIP : public CKVBIP5
{
public:
    RecordingBIP() : CKVBIP5(nullptr) {}
    QList<Call>* pLog = nullptr;
    int ApplySaturateImage(QImage*, QImage*, void* pParam) override
    {
        const tagKVBIP_PARAM* p = static_cast<tagKVBIP_PARAM*>(pParam);
        Call c{QStringLiteral("Saturate")};
        c.value = p->nVal;
        c.version = p->Version;
        pLog->append(c);
        return 1;
    }
    int ApplySharpeImage(QImage*, QImage*, void* pParam) override
    {
        const tagKVSHARPEN_PARAM* p = static_cast<tagKVSHARPEN_PARAM*>(pParam);
        Call c{QStringLiteral("Sharpen")};
        c.value = p->nVal;
        c.mode = p->Mode;
        c.version = p->Version;
        pLog->append(c);
        return 1;
    }
};

// Joins the calls with single blanks, for example "Saturate(12) ResetAll SetTBMapParam(2,0,-7)".
// An empty log gives an empty text, which is how a row says that no call may be made.
QString Describe(const QList<Call>& log)
{
    QStringList parts;
    for (const Call& c : log) {
        QString s = c.name;
        // Type 5 prints its gamma, the others print type, channel and value. QString::arg writes a
        // double with six significant digits by default, so 1.2f widened to double still prints as
        // 1.2 and can be matched as text.
        if (c.name == QLatin1String("SetTBMapParam"))
            s += c.type == 5 ? QStringLiteral("(5,%1)").arg(double(c.gamma))
                             : QStringLiteral("(%1,%2,%3)").arg(c.type).arg(c.channel).arg(c.value);
        else if (c.name == QLatin1String("Saturate"))
            s += QStringLiteral("(%1)").arg(c.value);
        else if (c.name == QLatin1String("Sharpen"))
            s += QStringLiteral("(%1,%2)").arg(c.mode).arg(c.value);
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data is not a test but
// supplies the rows for its namesake, which then runs once per row. A column fetched under a name
// or type other than the one added there fails at run time, not when compiling.
class TestStationCompose : public QObject
{
    Q_OBJECT

private slots:
    void rotatedCorners_data();
    void rotatedCorners();
    void boundingRect_data();
    void boundingRect();
    void sortJobsIsStable();
    void pagePrinterSettings_data();
    void pagePrinterSettings();
    void toneTableCalls();
    void lengthPixel_data();
    void lengthPixel();
    void imageReadSize_data();
    void imageReadSize();
    void panoramaSizes();
    void tierPrice_data();
    void tierPrice();
    void totalPrice_data();
    void totalPrice();
    void maskDialog();
    void dateTexts_data();
    void dateTexts();
};

// Corners are listed by where they start, not by where they land: top left, top right, bottom
// right, bottom left. At 90 degrees the top left offset (-20, -10) becomes (10, -20), so the first
// corner is (110, 30). A result with the right points in another order fails.
void TestStationCompose::rotatedCorners_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<QList<QPointF>>("corners");
    const QPointF c(100, 50);
    // 40 x 20 about (100, 50): offsets -20/20 and -10/10.
    QTest::newRow("0") << 0.0f << 40.0f << 20.0f
                       << QList<QPointF>{{80, 40}, {120, 40}, {120, 60}, {80, 60}};
    QTest::newRow("90") << 90.0f << 40.0f << 20.0f
                        << QList<QPointF>{{110, 30}, {110, 70}, {90, 70}, {90, 30}};
    QTest::newRow("-270 as 90") << -270.0f << 40.0f << 20.0f
                                << QList<QPointF>{{110, 30}, {110, 70}, {90, 70}, {90, 30}};
    QTest::newRow("450 as 90") << 450.0f << 40.0f << 20.0f
                               << QList<QPointF>{{110, 30}, {110, 70}, {90, 70}, {90, 30}};
    QTest::newRow("180") << 180.0f << 40.0f << 20.0f
                         << QList<QPointF>{{120, 60}, {80, 60}, {80, 40}, {120, 40}};
    QTest::newRow("-180") << -180.0f << 40.0f << 20.0f
                          << QList<QPointF>{{120, 60}, {80, 60}, {80, 40}, {120, 40}};
    QTest::newRow("270") << 270.0f << 40.0f << 20.0f
                         << QList<QPointF>{{90, 70}, {90, 30}, {110, 30}, {110, 70}};
    QTest::newRow("-90") << -90.0f << 40.0f << 20.0f
                         << QList<QPointF>{{90, 70}, {90, 30}, {110, 30}, {110, 70}};
    // Odd sizes: the offsets are made whole first (5 x 3 turns as 4 x 2).
    QTest::newRow("5x3 at 0") << 0.0f << 5.0f << 3.0f
                              << QList<QPointF>{{98, 49}, {102, 49}, {102, 51}, {98, 51}};
    // The halves 2.5 and 1.5 are cut to 2 and 1 before the turn. Offset (-2, -1) becomes (1, -2),
    // which puts the first corner at (101, 48).
    QTest::newRow("5x3 at 90") << 90.0f << 5.0f << 3.0f
                               << QList<QPointF>{{101, 48}, {101, 52}, {99, 52}, {99, 48}};
    // 30 degrees with the float cosine and sine.
    const float cs = float(std::cos(30 * 3.1415926535 / 180));
    const float sn = float(std::sin(30 * 3.1415926535 / 180));
    // The products are taken in double but with the cosine and sine already rounded to float. A
    // double cosine would differ by about 1.5e-8, times 20 about 3e-7, which is far beyond the
    // 1e-9 that rotatedCorners allows.
    auto turn = [&](double dx, double dy) { return QPointF(dx * cs - dy * sn + 100, dx * sn + dy * cs + 50); };
    QTest::newRow("30") << 30.0f << 40.0f << 20.0f
                        << QList<QPointF>{turn(-20, -10), turn(20, -10), turn(20, 10), turn(-20, 10)};
}

void TestStationCompose::rotatedCorners()
{
    QFETCH(float, angle);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(QList<QPointF>, corners);
    QPointF got[4];
    RotatedRectCorners(angle, width, height, QPointF(100, 50), got);
    QPointF viaTool[4];
    CStationTool().GetRotatedCorners(angle, width, height, QPointF(100, 50), viaTool);
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(qAbs(got[i].x() - corners[i].x()) < 1e-9 && qAbs(got[i].y() - corners[i].y()) < 1e-9,
                 qPrintable(QStringLiteral("corner %1: %2,%3").arg(i).arg(got[i].x()).arg(got[i].y())));
        // The tool's method must give the same corners as the free function, so a change to one
        // has to reach the other.
        QCOMPARE(viaTool[i], got[i]);
    }
}

void TestStationCompose::boundingRect_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("0") << 0.0f << 100.0f << 50.0f << QPointF(0, 0) << QRectF(-50, -25, 100, 50);
    QTest::newRow("90 swaps") << 90.0f << 100.0f << 50.0f << QPointF(0, 0) << QRectF(-25, -50, 50, 100);
    QTest::newRow("180") << 180.0f << 100.0f << 50.0f << QPointF(10, 10) << QRectF(-40, -15, 100, 50);
    // Half of 1845 is cut to 922, so the box runs from 922.5 - 922 = 0.5 and is 1844 wide: an odd
    // side comes out one pixel shorter. The even height keeps its 1240.
    QTest::newRow("odd width at 0") << 0.0f << 1845.0f << 1240.0f << QPointF(922.5, 620)
                                    << QRectF(0.5, 0, 1844, 1240);
}

void TestStationCompose::boundingRect()
{
    QFETCH(float, angle);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(QPointF, centre);
    QFETCH(QRectF, expected);
    QCOMPARE(BoundingRectOfTransformedRect(width, height, centre, angle), expected);
    QCOMPARE(CStationTool().GetRotatedBoundingRect(width, height, centre, angle), expected);
}

void TestStationCompose::sortJobsIsStable()
{
    // Holds the jobs while the lists under test carry bare pointers. When the vector grows it
    // moves the owners, not the jobs, so pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<MINILAB_JOB_INFO>> owned;
    auto make = [&](int iPriority, int iTag) {
        owned.push_back(std::make_unique<MINILAB_JOB_INFO>());
        owned.back()->iPriority = iPriority;
        // The table row serves as a tag for the place a job had before sorting, which tells jobs
        // of equal priority apart.
        owned.back()->iTableRow = iTag;
        return owned.back().get();
    };
    QList<MINILAB_JOB_INFO*> empty;
    SortJobPointers(empty);
    QVERIFY(empty.isEmpty());
    QList<MINILAB_JOB_INFO*> one{make(3, 0)};
    SortJobPointers(one);
    QCOMPARE(one.size(), 1);

    QList<MINILAB_JOB_INFO*> jobs{make(10, 0), make(0, 1), make(10, 2), make(5, 3)};
    SortJobPointers(jobs);
    QList<int> tags;
    for (MINILAB_JOB_INFO* p : jobs)
        tags << p->iTableRow;
    // Lower numbers come first: priorities 10, 0, 10, 5 with tags 0 to 3 sort to 0, 5, 10, 10. Tag
    // 0 must stay ahead of tag 2, as both have priority 10.
    QCOMPARE(tags, (QList<int>{1, 3, 0, 2}));

    // A long queue with many equal priorities sorts as a stable sort does.
    std::mt19937 random(17);
    QList<MINILAB_JOB_INFO*> many;
    // 301 jobs share the four priorities 0, 3, 6 and 9, so ties are plentiful. The fixed seed
    // gives the same queue on each run, which keeps a failure repeatable.
    for (int i = 0; i < 301; ++i)
        many << make(int(random() % 4) * 3, i);
    QList<MINILAB_JOB_INFO*> expected = many;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const MINILAB_JOB_INFO* a, const MINILAB_JOB_INFO* b) { return a->iPriority < b->iPriority; });
    SortJobPointers(many);
    // Compares the pointers themselves, so two equal jobs that changed places count as a failure
    // even though their priorities still read in order.
    QCOMPARE(many, expected);
}

// A setting is neutral at 0, gamma at 1.0, and a neutral setting makes no call. The tables are
// reset and applied just when a tone setting is in use. The order is part of the result:
// saturation, then contrast (type 2), brightness (1), gamma (5) and the colours (3, channels 0 to
// 2), then sharpening.
void TestStationCompose::pagePrinterSettings_data()
{
    QTest::addColumn<QList<int>>("settings"); // brightness, contrast, sharpness, saturation, c, m, y, edge
    QTest::addColumn<float>("gamma");
    QTest::addColumn<QString>("calls");
    QTest::newRow("neutral") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << 1.0f << QString();
    QTest::newRow("gamma only") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << 1.2f
                                << QStringLiteral("ResetAll SetTBMapParam(5,1.2) ApplyTBMap2Image");
    QTest::newRow("everything, soft sharpening")
        << QList<int>{5, -7, 40, 12, 1, -2, 3, 0} << 0.8f
        << QStringLiteral("Saturate(12) ResetAll SetTBMapParam(2,0,-7) SetTBMapParam(1,0,5) SetTBMapParam(5,0.8) "
                          "SetTBMapParam(3,0,1) SetTBMapParam(3,1,-2) SetTBMapParam(3,2,3) ApplyTBMap2Image "
                          "Sharpen(1,40)");
    // Edge sharpening is logged as mode 0 and soft sharpening as mode 1, the reverse of the flag's
    // own value. The tone tables are not touched, not even reset.
    QTest::newRow("edge sharpening only") << QList<int>{0, 0, 30, 0, 0, 0, 0, 1} << 1.0f
                                          << QStringLiteral("Sharpen(0,30)");
    QTest::newRow("yellow only") << QList<int>{0, 0, 0, 0, 0, 0, -9, 0} << 1.0f
                                 << QStringLiteral("ResetAll SetTBMapParam(3,2,-9) ApplyTBMap2Image");
}

void TestStationCompose::pagePrinterSettings()
{
    QFETCH(QList<int>, settings);
    QFETCH(float, gamma);
    QFETCH(QString, calls);
    QList<Call> log;
    RecordingTBMap tbmap;
    RecordingBIP bip;
    // Both recorders get the same log; with two logs the place of saturation and sharpening around
    // the tone table calls could not be checked.
    tbmap.pLog = &log;
    bip.pLog = &log;
    MINILAB_PRINTER_SLOT slot;
    slot.pTBMap = &tbmap;
    slot.pBIP = &bip;
    MINILAB_PRINTER_PROPERTY property;
    property.iBrightness = settings[0];
    property.iContrast = settings[1];
    property.iSharpness = settings[2];
    property.iSaturation = settings[3];
    property.iCyan = settings[4];
    property.iMagenta = settings[5];
    property.iYellow = settings[6];
    property.boEdgeSharp = settings[7] != 0;
    property.fGamma = gamma;
    QImage page(64, 48, QImage::Format_RGB888);
    page.fill(QColor(90, 120, 150));
    const QImage before = page.copy();
    FillPageParameters(&page, &property, &slot);
    QCOMPARE(Describe(log), calls);
    QCOMPARE(page, before); // the stand-ins paint nothing; the page itself is left as it was
    // Without the objects, or without settings, nothing is called.
    log.clear();
    MINILAB_PRINTER_SLOT bare;
    FillPageParameters(&page, &property, &bare);
    FillPageParameters(&page, nullptr, &slot);
    FillPageParameters(nullptr, &property, &slot);
    QVERIFY(log.isEmpty());
    // The recorders live on this stack and must not be deleted through the slot, so the slot lets
    // go of them before it is destroyed.
    slot.pTBMap = nullptr;
    slot.pBIP = nullptr;
}

// The unit says what the resolution of 300 is counted per (0 inch, 1 centimetre), the type what
// the length is given in (0 pixels, 1 inches, 2 centimetres). Pixels pass through unchanged. Half
// a centimetre at 300 per inch is 0.5 / 2.54 x 300, about 59.06.
void TestStationCompose::lengthPixel_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("length");
    QTest::addColumn<float>("expected");
    QTest::newRow("pixels per inch") << 0 << 0 << 17.5f << 17.5f;
    QTest::newRow("pixels per cm") << 1 << 0 << 17.5f << 17.5f;
    QTest::newRow("inches at 300 dpi") << 0 << 1 << 2.0f << 600.0f;
    QTest::newRow("0.5 cm at 300 dpi") << 0 << 2 << 0.5f << float(0.5 / 2.54 * 300);
    QTest::newRow("inches at 300 per cm") << 1 << 1 << 1.0f << float(2.54 * 300);
    QTest::newRow("cm at 300 per cm") << 1 << 2 << 0.5f << 150.0f;
    // A length in pixels needs no conversion, yet an unknown unit still gives 0 and not 5: the
    // unit is judged whatever the type.
    QTest::newRow("unknown resolution unit") << 2 << 0 << 5.0f << 0.0f;
    QTest::newRow("unknown length type") << 0 << 3 << 5.0f << 0.0f;
}

void TestStationCompose::lengthPixel()
{
    QFETCH(int, unit);
    QFETCH(int, type);
    QFETCH(float, length);
    QFETCH(float, expected);
    QVERIFY(qAbs(CStationTool().GetLengthPixel(300.0f, uchar(unit), uchar(type), length) - expected) < 1e-3f);
}

void TestStationCompose::imageReadSize_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("fit");
    QTest::addColumn<int>("expected");
    // The result is the longer side of the scaled picture, cut to a whole number. The 4000 x 3000
    // picture fills the 1844 x 1240 box at 1844 x 1383, and fits it at a width of 4000 x 1240 /
    // 3000 = 1653.3, so 1653.
    QTest::newRow("fill") << 0.0 << 0 << 1844;
    QTest::newRow("fit") << 0.0 << 1 << 1653;
    // Turned, the picture counts as 3000 x 4000: filling scales to the box
    // width (1844 x 2458), fitting to the box height (930 x 1240).
    QTest::newRow("turned fill") << 90.0 << 0 << 2458;
    // A turn of -270 counts as a quarter turn just as 90 does.
    QTest::newRow("turned fit") << -270.0 << 1 << 1240;
    QTest::newRow("45 is not a quarter turn") << 45.0 << 0 << 1844;
}

void TestStationCompose::imageReadSize()
{
    QFETCH(double, angle);
    QFETCH(int, fit);
    QFETCH(int, expected);
    // Static, so the folder lasts across the rows and the picture is written by the first row
    // alone. One bit per pixel keeps 4000 x 3000 at about 1.5 MB in memory.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    if (!QFile::exists(path)) {
        QImage image(4000, 3000, QImage::Format_Mono);
        image.fill(0);
        QVERIFY(image.save(path, "PNG"));
    }
    QCOMPARE(CStationTool().GetImageReadSize(path, angle, 1844, 1240, uchar(fit)), expected);
    // A file that is not there gives 0, whatever the angle and the fit.
    QCOMPARE(CStationTool().GetImageReadSize(dir.filePath(QStringLiteral("missing.jpg")), angle, 1844, 1240,
                                             uchar(fit)),
             0);
}

void TestStationCompose::panoramaSizes()
{
    CStationTool tool;
    const struct {
        // The widths are 2, 3, 4 and 5 times 2364, all at one height.
        const char* code;
        int w;
    } rows[] = {{"28000", 4728}, {"28001", 7092}, {"28002", 9456}, {"28003", 11820}};
    for (const auto& row : rows) {
        int w = 0, h = 0;
        QVERIFY(tool.GetPanoramaPixelSize(QLatin1String(row.code), &w, &h));
        QCOMPARE(w, row.w);
        QCOMPARE(h, 1774);
    }
    // A refused code must leave the caller's sizes alone, so 7 and 8 have to survive both
    // refusals. A null target is refused even for a code that is known.
    int w = 7, h = 8;
    QVERIFY(!tool.GetPanoramaPixelSize(QStringLiteral("28004"), &w, &h));
    QVERIFY(!tool.GetPanoramaPixelSize(QString(), &w, &h));
    QCOMPARE(w, 7);
    QCOMPARE(h, 8);
    QVERIFY(!tool.GetPanoramaPixelSize(QStringLiteral("28000"), nullptr, &h));
}

// A limit is the last quantity still in its step, so 10 pays the first price and 11 the second. A
// limit of -1 leaves its step open to the top. The fourth price is reached only when all three
// limits are closed and passed, as 31 passes 30.
void TestStationCompose::tierPrice_data()
{
    QTest::addColumn<QList<int>>("limits");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<float>("expected");
    const QList<int> open{10, 20, -1};
    QTest::newRow("10 in step 1") << open << 10 << 1.5f;
    QTest::newRow("11 in step 2") << open << 11 << 1.25f;
    QTest::newRow("21 in step 3") << open << 21 << 1.0f;
    QTest::newRow("large in the open step") << open << 32000 << 1.0f;
    QTest::newRow("31 past the closed steps") << QList<int>{10, 20, 30} << 31 << 0.75f;
    // The open first step takes every quantity, so the limits 20 and 30 after it no longer matter
    // for 500 copies.
    QTest::newRow("open first step") << QList<int>{-1, 20, 30} << 500 << 1.5f;
    QTest::newRow("0 copies") << open << 0 << 1.5f;
}

void TestStationCompose::tierPrice()
{
    QFETCH(QList<int>, limits);
    QFETCH(int, quantity);
    QFETCH(float, expected);
    PRICE_TIER tier;
    tier.dPrice1 = 1.5;
    tier.dPrice2 = 1.25;
    tier.dPrice3 = 1.0;
    tier.dPrice4 = 0.75;
    tier.iLimit1 = limits[0];
    tier.iLimit2 = limits[1];
    tier.iLimit3 = limits[2];
    // The quantity is passed as a short, so a row here must stay within 32767.
    QCOMPARE(CStationTool().GetTierPrice(&tier, short(quantity)), expected);
}

void TestStationCompose::totalPrice_data()
{
    QTest::addColumn<int>("works"); // 0: empty chain; 1: one 100.00 work; 2: the mixed chain
    QTest::addColumn<int>("addTax");
    QTest::addColumn<int>("secondTax");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("surcharge");
    QTest::addColumn<float>("expected");
    // On 100.00 at 10 % and 5 %, added taxes both count from the net price (100 + 10 + 5), while
    // compound taxes put the second on top of the first (100 x 1.1 x 1.05 = 115.5).
    QTest::newRow("added taxes") << 1 << 1 << 1 << 1 << 0 << 115.0f;
    QTest::newRow("compound taxes") << 1 << 1 << 1 << 2 << 0 << 115.5f;
    QTest::newRow("first tax only") << 1 << 1 << 0 << 2 << 0 << 110.0f;
    // Without the first flag no tax is added at all; the second flag alone has no effect.
    QTest::newRow("prices include taxes") << 1 << 0 << 1 << 1 << 0 << 100.0f;
    QTest::newRow("unknown method untaxed") << 1 << 1 << 1 << 3 << 0 << 100.0f;
    QTest::newRow("surcharge without tax flag") << 1 << 0 << 0 << 1 << 1 << 102.5f;
    // The surcharge stays outside the tax: with both taxes switched on it is still 2.50, not
    // 2.875. It is also charged when there is no work.
    QTest::newRow("empty chain, surcharge") << 0 << 1 << 1 << 1 << 1 << 2.5f;
    QTest::newRow("empty chain") << 0 << 1 << 1 << 1 << 0 << 0.0f;
    // 5 copies two per sheet at 2.00 = 6.00; 4.35; an uncounted work; 19.99:
    // 30.34, with 10 % and 5 % added = 34.891, cut to 34.89.
    QTest::newRow("mixed chain, added") << 2 << 1 << 1 << 1 << 0 << 34.89f;
    // Compound: 30.34 x 1.1 x 1.05 = 35.04270, cut to 35.04.
    QTest::newRow("mixed chain, compound") << 2 << 1 << 1 << 2 << 0 << 35.04f;
    QTest::newRow("mixed chain, no tax") << 2 << 0 << 0 << 1 << 0 << 30.34f;
}

void TestStationCompose::totalPrice()
{
    QFETCH(int, works);
    QFETCH(int, addTax);
    QFETCH(int, secondTax);
    QFETCH(int, method);
    QFETCH(int, surcharge);
    QFETCH(float, expected);
    MINILAB_PRINT_WORK w[4];
    MINILAB_PRINT_WORK* pFirst = nullptr;
    if (works == 1) {
        w[0].bState = 1;
        w[0].fPrice = 100.0f;
        pFirst = &w[0];
    } else if (works == 2) {
        w[0].bState = 1;
        w[0].boTwoPerSheet = 1;
        // An odd copy needs a sheet of its own, so 5 copies make 3 sheets, priced from fUnitPrice.
        w[0].sCopies = 5;
        w[0].fUnitPrice = 2.0f;
        w[0].fPrice = 10.0f; // not used for a two-per-sheet work
        w[1].bState = 1;
        w[1].fPrice = 4.35f;
        // State 0 keeps a work out of the total, but the chain is followed past it: the 19.99
        // behind it must still be counted.
        w[2].bState = 0;
        w[2].fPrice = 1000.0f;
        w[3].bState = 1;
        w[3].fPrice = 19.99f;
        w[0].pNext = &w[1];
        w[1].pNext = &w[2];
        w[2].pNext = &w[3];
        pFirst = &w[0];
    }
    TAX_SETTING tax;
    tax.boAddTax = uint8_t(addTax);
    tax.boSecondTax = uint8_t(secondTax);
    tax.bCalcMethod = uint8_t(method);
    tax.boSurcharge = uint8_t(surcharge);
    tax.fTax1 = 10.0f;
    tax.fTax2 = 5.0f;
    tax.fSurcharge = 2.5f;
    tax.iDecimals = 2;
    tax.bRoundMethod = 0;
    // QCOMPARE allows floats a relative difference of about 1 in 100000, some 0.00035 at 34.89. An
    // uncut 34.891 is 0.001 away and would fail.
    QCOMPARE(CStationTool().GetTotalPrice(pFirst, &tax), expected);
}

void TestStationCompose::maskDialog()
{
    // Declared before the tools so that it outlives them; the detached dialog further down is
    // still its child and is deleted with it.
    QWidget parent;
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("mask.qss"));
    {
        // The inner block closes the file, which writes out its buffer before the tool reads the
        // sheet.
        QFile f(sheet);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is given because a QByteArray made from a plain text would end at the first
        // zero byte. The 55 bytes are 30 of the first rule, a zero, 23 of the second rule and the
        // closing zero. The dialog is later expected to carry the first rule alone.
        f.write(QByteArray("QDialog { background: black; }\0QDialog { color: red; }", 55));
    }
    {
        CStationTool tool;
        tool.ShowMaskDialog(QRect(10, 20, 300, 200), 0.5, &parent, sheet);
        QPointer<QDialog> first = tool.MaskDialog();
        QVERIFY(first);
        tool.ShowMaskDialog(QRect(0, 0, 100, 100), 0.3, &parent, QString());
        // A second call replaces the dialog and deletes the old one at once. No event loop runs
        // here, so a deletion merely put off with deleteLater would leave this pointer set.
        QVERIFY(!first);
        QCOMPARE(parent.findChildren<QDialog*>(QStringLiteral("MaskDlg")).size(), 1);
        QDialog* pSecond = tool.MaskDialog();
        QCOMPARE(pSecond->windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        // A dialog is a window of its own and so can be visible although the parent is never
        // shown.
        QVERIFY(pSecond->isVisible());
        QCOMPARE(pSecond->geometry(), QRect(0, 0, 100, 100));
        QVERIFY(pSecond->styleSheet().isEmpty());
        tool.ShowMaskDialog(QRect(10, 20, 300, 200), 0.5, &parent, sheet);
        QCOMPARE(tool.MaskDialog()->styleSheet(), QStringLiteral("QDialog { background: black; }"));
        // A sheet that cannot be found leaves the new dialog without a style; nothing is carried
        // over from the dialog before it.
        tool.ShowMaskDialog(QRect(10, 20, 300, 200), 0.5, &parent, dir.filePath(QStringLiteral("none.qss")));
        QVERIFY(tool.MaskDialog()->styleSheet().isEmpty());
    }
    // The parent is still alive, so it is the tool's end that must have removed the dialog.
    QVERIFY(parent.findChildren<QDialog*>(QStringLiteral("MaskDlg")).isEmpty());

    QPointer<QDialog> detached;
    {
        CStationTool tool;
        tool.ShowMaskDialog(QRect(0, 0, 50, 50), 0.4, &parent, QString());
        detached = tool.MaskDialog();
        // After this the tool's end must leave the dialog alone, still open and in its parent's
        // care.
        tool.DetachMaskDialog();
    }
    QVERIFY(detached);
    QVERIFY(detached->isVisible());

    // The parent going first: the object does not delete the dialog again.
    {
        CStationTool tool;
        // On the heap so that it can go before the tool does. Deleting it deletes the dialog as
        // its child; the tool must then report none and must still end cleanly with the block.
        auto* pOther = new QWidget;
        tool.ShowMaskDialog(QRect(0, 0, 50, 50), 0.4, pOther, QString());
        delete pOther;
        QVERIFY(!tool.MaskDialog());
    }
    QVERIFY(CStationTool::PluginUnloadLock());
}

// Day 4 and month 3 differ, so a format that exchanges them is caught: type 1 puts the day first,
// type 2 the month. Types outside 1 to 12 give an empty text, and so does a date that does not
// exist.
void TestStationCompose::dateTexts_data()
{
    QTest::addColumn<QString>("exif");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    const QString d = QStringLiteral("2012:03:04 10:11:12");
    QTest::newRow("1") << d << 1 << QStringLiteral("04/03/2012");
    QTest::newRow("2") << d << 2 << QStringLiteral("03/04/2012");
    QTest::newRow("3") << d << 3 << QStringLiteral("2012/03/04");
    QTest::newRow("4") << d << 4 << QStringLiteral("03/04/12");
    QTest::newRow("5") << d << 5 << QStringLiteral("12/03/04");
    // Types 6 and 12 drop the leading zeros of day and month; the other types keep two digits.
    QTest::newRow("6") << d << 6 << QStringLiteral("4/3/12");
    QTest::newRow("7") << d << 7 << QStringLiteral("04/03 2012");
    QTest::newRow("8") << d << 8 << QStringLiteral("04-03-2012");
    QTest::newRow("9") << d << 9 << QStringLiteral("2012-03-04");
    QTest::newRow("10") << d << 10 << QStringLiteral("2012 03 04");
    QTest::newRow("11") << d << 11 << QStringLiteral("04.03.2012");
    QTest::newRow("12") << d << 12 << QStringLiteral("4.3.2012");
    QTest::newRow("0 none") << d << 0 << QString();
    QTest::newRow("13 none") << d << 13 << QString();
    // Exif writes an unknown date as blanks between the colons, so this is a form real photos can
    // carry and must print nothing.
    QTest::newRow("blank date") << QStringLiteral("    :  :     :  :  ") << 1 << QString();
    QTest::newRow("empty date") << QString() << 1 << QString();
    QTest::newRow("month 0") << QStringLiteral("2012:00:04 10:11:12") << 1 << QString();
    QTest::newRow("31 February") << QStringLiteral("2012:02:31 10:11:12") << 1 << QString();
    QTest::newRow("letters") << QStringLiteral("20x2:03:04 10:11:12") << 1 << QString();
}

void TestStationCompose::dateTexts()
{
    QFETCH(QString, exif);
    QFETCH(int, type);
    QFETCH(QString, expected);
    QCOMPARE(DateImprintText(exif, type), expected);
}

void TestStationCompose::toneTableCalls()
{
    QList<Call> log;
    RecordingTBMap tbmap;
    tbmap.pLog = &log;
    QImage src(8, 8, QImage::Format_RGB32);
    QImage dst(8, 8, QImage::Format_RGB32);
    // Darkening first (as an all-channel level of the opposite sign), then
    // channels 0, 1 and 2, each call from fresh tables.
    QCOMPARE(ApplyChannelLevels(&dst, &src, 3, -5, 7, 10, &tbmap), 1);
    // The levels do not reach the channels in the order they are passed: of 3, -5 and 7, the first
    // goes to channel 2, the second to 0 and the third to 1. The darkening of 10 arrives as -10
    // under type 1.
    QCOMPARE(Describe(log), QStringLiteral("ResetAll SetTBMapParam(1,0,-10) SetTBMapParam(3,0,-5) "
                                           "SetTBMapParam(3,1,7) SetTBMapParam(3,2,3) ApplyTBMap2Image?"));
    QVERIFY(std::all_of(log.begin(), log.end(), [](const Call& c) { return c.type < 0 || c.version == 1; }));
    // The recorder goes on appending to the same log, so it is emptied before the next helper is
    // checked by position.
    log.clear();
    QCOMPARE(ApplyAutoColor(&dst, &src, &tbmap), 1);
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].name, QStringLiteral("ResetAll"));
    QCOMPARE(log[1].type, 11);
    QCOMPARE(log[2].name, QStringLiteral("ApplyTBMap2Image?"));
}

// Supplies main with the application object that the widgets in maskDialog need. The moc output
// has to be included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestStationCompose)
#include "tst_station_compose.moc"
