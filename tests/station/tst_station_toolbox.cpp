// The toolbox's pure helpers: paper and print-size codes, crop rectangles
// and record rescaling, geometry and the crop mask, key matching, the
// version and filter utilities, the rectangle text form and the template
// paths.

#include "CKvMonScene5.h"
#include "CStationTool.h"
#include "CropGeometry.h"
#include "KeyBindings.h"
#include "MinilabImageInfo.h"
#include "MinilabSetting.h"
#include "MinilabWork.h"
#include "PaperCodes.h"
#include "TemplatePaths.h"
#include "ToolboxUtilities.h"

#include <QDir>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The scene's layer queries as RotatePoint uses them, answered from fixed
// values.
class LayerSceneStandIn : public CKvMonScene5
{
public:
    // The fixed values describe one layer: centre, size and angle. The base scene gets a null
    // argument, because the two overridden queries need nothing from a real scene.
    LayerSceneStandIn(double cx, double cy, double w, double h, float angle)
        : CKvMonScene5(nullptr), m_cx(cx), m_cy(cy), m_w(w), m_h(h), m_angle(angle)
    {
    }
    // Hands back this object as the opaque layer handle, so the caller sees a non-null layer, and
    // records the type asked for. GetLayerPosInfo ignores the handle, so its value carries no
    // meaning beyond being non-null.
    void* GetLayer(unsigned char bLayerType) override
    {
        m_askedType = bLayerType;
        return this;
    }
    // Fills all five outputs, whatever the handle, and reports success with 1. The pointers are
    // written without a check, so the caller must pass real variables for each.
    int GetLayerPosInfo(void*, double* cx, double* cy, double* w, double* h, float* angle) override
    {
        *cx = m_cx;
        *cy = m_cy;
        *w = m_w;
        *h = m_h;
        *angle = m_angle;
        return 1;
    }
    // Starts at -1, a value no unsigned char can give, so a later comparison with 1 also proves
    // that GetLayer was called at all.
    int m_askedType = -1;

private:
    double m_cx, m_cy, m_w, m_h;
    float m_angle;
};

// A version source with one fixed answer. It ignores the key it is asked for and keeps the item
// number, so a test can check both the parsed result and which item was requested.
class VersionText : public IVersionTextSource
{
public:
    explicit VersionText(QString text) : m_text(std::move(text)) {}
    // Copies at most iCapacity UTF-16 units and writes no terminator. With text as long as the
    // buffer or longer, every unit is overwritten, so the reader has to bound the text by itself;
    // the 300-digit row of versionAtLeast_data relies on this.
    void queryText(const QString&, int iItem, char16_t* pBuffer, int iCapacity) override
    {
        m_item = iItem;
        const int n = std::min(int(m_text.size()), iCapacity);
        std::memcpy(pBuffer, m_text.utf16(), size_t(n) * sizeof(char16_t));
    }
    int m_item = -1;

private:
    QString m_text;
};

// Compares position and size separately with an absolute tolerance, not a relative one. A NaN in
// any component makes its comparison false, so a result that is not a number fails the test
// instead of slipping through.
bool Near(const QRectF& a, const QRectF& b, double eps = 1e-6)
{
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps && std::abs(a.width() - b.width()) < eps &&
           std::abs(a.height() - b.height()) < eps;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// a table first, and the slot without the suffix then runs once for each row, reading the columns
// by name with QFETCH. A new test must be declared among these slots to run, and its column names
// and types must agree in both functions.
class TestStationToolbox : public QObject
{
    Q_OBJECT

private slots:
    void printPixelSize_data();
    void printPixelSize();
    void paperCodesCompatible_data();
    void paperCodesCompatible();
    void paperCodeGroups();
    void workPrintKind();
    void centredCropRect_data();
    void centredCropRect();
    void centredCropRectRounded_data();
    void centredCropRectRounded();
    void roundHalfUp_data();
    void roundHalfUp();
    void rescaleCropRect_data();
    void rescaleCropRect();
    void rescaleImageRecord_data();
    void rescaleImageRecord();
    void rescaleImageRecordLeavesUnplacedRecords();
    void rotateAndScaleRect();
    void pointInItemRect();
    void rotatePoint_data();
    void rotatePoint();
    void fitPlacementIntoPage_data();
    void fitPlacementIntoPage();
    void drawExcludedRegion();
    void keyBindingMatches_data();
    void keyBindingMatches();
    void defaultKeysAndFunctionButtons();
    void versionAtLeast_data();
    void versionAtLeast();
    void parseFileFilter_data();
    void parseFileFilter();
    void rectToString_data();
    void rectToString();
    void stringToRect_data();
    void stringToRect();
    void templatePaperCode_data();
    void templatePaperCode();
    void smallPrintPath_data();
    void smallPrintPath();
    void windowsVersionHere();
};

// Code 17 is the one size that depends on the picture: the width stays 1844 and the length follows
// the picture's long side over its short side. The other codes give a fixed size or none, which is
// why many of their rows pass 0 x 0 as the picture.
void TestStationToolbox::printPixelSize_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("code");
    QTest::addColumn<QSize>("size");
    // 3072 / 1024 is 3, and 3 * 1844 gives 5532. The portrait row below expects the same size, so
    // the picture's orientation must not matter.
    QTest::newRow("6xN landscape") << 3072 << 1024 << 17 << QSize(1844, 5532);
    QTest::newRow("6xN portrait") << 1024 << 3072 << 17 << QSize(1844, 5532);
    // The ratio 10 would give 18440, which is over the limit, so the length stops at 16892.
    QTest::newRow("6xN capped") << 1024 << 10240 << 17 << QSize(1844, 16892);
    QTest::newRow("6xN square") << 500 << 500 << 17 << QSize(1844, 1844);
    // With a short side of 0 there is no finite ratio; the longest length is expected rather than
    // a division by zero.
    QTest::newRow("6xN one side 0") << 0 << 700 << 17 << QSize(1844, 16892);
    // 1844 * 1001 / 1000 is 1845.844, and the fraction is dropped, not rounded.
    QTest::newRow("6xN truncated") << 1000 << 1001 << 17 << QSize(1844, 1845);
    // QSize() is -1 x -1, an invalid size. It differs from the 0 x 0 expected below for codes
    // without a size, so the two failures can be told apart.
    QTest::newRow("6xN no pixels") << 0 << 0 << 17 << QSize();
    QTest::newRow("6xN unreadable picture") << -1 << -1 << 17 << QSize();
    QTest::newRow("5x7 whatever the picture") << 100 << 100 << 2 << QSize(1548, 2140);
    // A tall picture of 100 x 5000 does not turn a fixed size: the result stays 1844 x 1240.
    QTest::newRow("6x4 landscape") << 100 << 5000 << 1 << QSize(1844, 1240);
    QTest::newRow("6x8") << 0 << 0 << 3 << QSize(1844, 2434);
    QTest::newRow("6x9") << 0 << 0 << 4 << QSize(1844, 2740);
    QTest::newRow("6x6") << 0 << 0 << 14 << QSize(1844, 1844);
    QTest::newRow("6x12") << 0 << 0 << 15 << QSize(1844, 3648);
    QTest::newRow("6x28") << 0 << 0 << 16 << QSize(1844, 8464);
    QTest::newRow("6x18") << 0 << 0 << 18 << QSize(1844, 5456);
    QTest::newRow("6x24") << 0 << 0 << 19 << QSize(1844, 7260);
    QTest::newRow("6x26") << 0 << 0 << 20 << QSize(1844, 7864);
    QTest::newRow("6x30") << 0 << 0 << 21 << QSize(1844, 9068);
    QTest::newRow("6x36") << 0 << 0 << 22 << QSize(1844, 10872);
    QTest::newRow("6x5") << 0 << 0 << 23 << QSize(1844, 1540);
    // The gaps between the known codes are covered as well as both ends, 0 or -1 below and 24
    // above.
    for (int code : {0, 5, 12, 13, 24, -1})
        QTest::addRow("no size for %d", code) << 3000 << 2000 << code << QSize(0, 0);
}

void TestStationToolbox::printPixelSize()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, code);
    QFETCH(QSize, size);
    QCOMPARE(PrintPixelSize(w, h, code), size);
}

// The relation has a direction: the first code is what is loaded and the second what is wanted. 8
// serves 4, but 4 does not serve 8, so swapping the arguments changes the answer.
void TestStationToolbox::paperCodesCompatible_data()
{
    QTest::addColumn<int>("ribbon");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<bool>("ok");
    QTest::newRow("6x9 serves 6x8") << 8 << 4 << true;
    QTest::newRow("6x9 serves 4x6") << 8 << 1 << true;
    QTest::newRow("6x9 serves 6x9") << 8 << 8 << true;
    QTest::newRow("6x9 not 5x7") << 8 << 2 << false;
    QTest::newRow("6x8 serves 4x6") << 4 << 1 << true;
    QTest::newRow("6x8 not 6x9") << 4 << 8 << false;
    QTest::newRow("5x7 not 4x6") << 2 << 1 << false;
    QTest::newRow("8x10 itself") << 16 << 16 << true;
    QTest::newRow("none and none") << 0 << 0 << true;
    // 5 is 4 | 1, and 4 serves both of these alone. A bit test such as ribbon & wanted would
    // accept the pair, yet the combined value must be refused.
    QTest::newRow("6x8 not a set of bits") << 4 << 5 << false;
}

void TestStationToolbox::paperCodesCompatible()
{
    QFETCH(int, ribbon);
    QFETCH(int, wanted);
    QFETCH(bool, ok);
    QCOMPARE(PaperCodesCompatible(ribbon, wanted), ok);
}

void TestStationToolbox::paperCodeGroups()
{
    // Pairs of paper code and group. Neighbouring sizes share a group, 1 with 2 and 4 with 8, and
    // the groups do not rise with the codes: 16 gives 8 while 32 gives 4. A value that is not one
    // known bit, such as 3 or 256, gives 0.
    const QList<QPair<int, int>> groups = {{1, 1}, {2, 1},  {4, 2},   {8, 2},  {16, 8}, {32, 4},
                                           {64, 16}, {128, 32}, {3, 0}, {0, 0}, {256, 0}, {-1, 0}};
    for (const auto& g : groups)
        QCOMPARE(PaperCodeToGroup(g.first), g.second);
    // A kiosk PaperId names the size bit directly: 3 is 6x8, not 5x7 as the
    // selector's code 4 would be.
    const int kiosk[] = {0, 1, 2, 4, 8, 16, 32, 64, 0};
    // From 1 to 7 the expected bit is 1 << (n - 1), so 3 gives 4 and 7 gives 64. Both 0 and 8 lie
    // outside that range and give 0.
    for (int n = 0; n <= 8; ++n)
        QCOMPARE(KioskPaperIdToSizeBit(n), kiosk[n]);
    QCOMPARE(KioskPaperIdToSizeBit(-3), 0);
    // Computed as a shift, 33 would mean shifting by 32 places, which is undefined for a 32-bit
    // int, so the range has to be checked before shifting.
    QCOMPARE(KioskPaperIdToSizeBit(33), 0);
}

// The same record is filled step by step, so each check also shows which entry takes precedence
// over those set before it.
void TestStationToolbox::workPrintKind()
{
    QCOMPARE(int(WorkPrintKind(nullptr)), 0);
    MINILAB_WORK_INFO work;
    QCOMPARE(int(WorkPrintKind(&work)), 1);
    work.strIDTemplate = QStringLiteral("t.kvs");
    QCOMPARE(int(WorkPrintKind(&work)), 4);
    // strIDTemplate is still set here. The result moves from 4 to 7, so an entry in
    // lstFunTemplates outranks it.
    work.lstFunTemplates << MINILAB_FUN_TEMPLATE{3, QStringLiteral("f.kvs")};
    QCOMPARE(int(WorkPrintKind(&work)), 7);
}

void TestStationToolbox::centredCropRect_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QRectF>("crop");
    // The picture is wider than high, so the 4:6 target is used as 6:4. At the full height of 50
    // the width is 50 * 1.5 = 75, and the 25 left over are split into 12.5 on each side.
    QTest::newRow("landscape turns the target") << QSizeF(100, 50) << 4.0 << 6.0 << QRectF(12.5, 0, 75, 50);
    QTest::newRow("portrait") << QSizeF(50, 100) << 4.0 << 6.0 << QRectF(0, 12.5, 50, 75);
    QTest::newRow("square whole") << QSizeF(100, 100) << 1.0 << 1.0 << QRectF(0, 0, 100, 100);
    QTest::newRow("same proportions whole") << QSizeF(100, 50) << 2.0 << 1.0 << QRectF(0, 0, 100, 50);
    QTest::newRow("square target in landscape") << QSizeF(200, 100) << 1.0 << 1.0 << QRectF(50, 0, 100, 100);
    // A square picture has no long side to turn the target to, so 2:1 is used as given: 100 wide,
    // 50 high, with 25 above and below.
    QTest::newRow("square picture, long target") << QSizeF(100, 100) << 2.0 << 1.0 << QRectF(0, 25, 100, 50);
    // An aspect with a zero side defines no shape, so the whole picture comes back uncropped.
    QTest::newRow("no aspect gives the picture") << QSizeF(100, 50) << 0.0 << 1.0 << QRectF(0, 0, 100, 50);
    QTest::newRow("no picture") << QSizeF(0, 0) << 4.0 << 6.0 << QRectF(0, 0, 0, 0);
}

void TestStationToolbox::centredCropRect()
{
    QFETCH(QSizeF, picture);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QRectF, crop);
    QVERIFY2(Near(CentredCropRect(picture, a, b), crop), qPrintable(QString::number(CentredCropRect(picture, a, b).x())));
    // toSize() rounds, so the comparison holds for whole-number sizes. Those rows must give the
    // same rectangle through the QSize overload.
    if (picture == picture.toSize())
        QVERIFY(Near(CentredCropRect(picture.toSize(), a, b), crop));
}

// With whole-number target sides the crop comes back as a QRect, its left, top, width and height
// each rounded. The 1844 x 1240 target is the size that printPixelSize expects for code 1.
void TestStationToolbox::centredCropRectRounded_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QRect>("crop");
    // The width is 1200 * 1844 / 1240 = 1784.516, rounded to 1785. The left edge is (1800 -
    // 1784.516) / 2 = 7.742, rounded to 8.
    QTest::newRow("1800x1200 4x6") << QSize(1800, 1200) << 1844 << 1240 << QRect(8, 0, 1785, 1200);
    // This picture is narrower in proportion than the target, so the height is cut instead: 480 *
    // 1240 / 1844 = 322.776 gives 323, and the top edge 18.612 gives 19.
    QTest::newRow("480x360 4x6") << QSize(480, 360) << 1844 << 1240 << QRect(0, 19, 480, 323);
    // The width is 51 * 1.5 = 76.5, which must become 77; the left edge is 12.25 and becomes 12.
    QTest::newRow("halves up") << QSize(101, 51) << 3 << 2 << QRect(12, 0, 77, 51);
}

void TestStationToolbox::centredCropRectRounded()
{
    QFETCH(QSize, picture);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QRect, crop);
    QCOMPARE(CentredCropRect(picture, a, b), crop);
    QCOMPARE(CentredCropRect(QSizeF(picture), a, b), crop);
}

void TestStationToolbox::roundHalfUp_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("half up") << 2.5 << 3;
    // Halves go towards positive infinity, as floor(value + 0.5) does. std::round would move away
    // from zero and give -3.
    QTest::newRow("negative half up") << -2.5 << -2;
    // Values of a damaged log or record saturate.
    QTest::newRow("huge") << 1e10 << std::numeric_limits<int>::max();
    // Converting a double outside the range of int is undefined in C++, so the limits must be
    // applied before the cast.
    QTest::newRow("huge negative") << -2e300 << std::numeric_limits<int>::min();
    // NaN compares false with both limits, so a clamp by comparison alone does not catch it; it
    // needs a case of its own.
    QTest::newRow("not a number") << std::nan("") << 0;
}

void TestStationToolbox::roundHalfUp()
{
    QFETCH(double, value);
    QTEST(RoundHalfUp(value), "rounded");
}

// The centre of the rectangle follows each axis by its own factor, while width and height share a
// single factor so that the crop keeps its proportions. In these rows the shared factor is
// whichever of the two axis factors lies nearer to 1.
void TestStationToolbox::rescaleCropRect_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QSize>("newSize");
    QTest::addColumn<QSize>("oldSize");
    QTest::addColumn<QRectF>("result");
    const QRectF r(10, 20, 40, 30);
    // The centre (30, 35) moves to (60, 35) because x doubles and y stays. The size keeps the
    // factor 1, so the left edge is 60 - 20 = 40.
    QTest::newRow("wider") << r << QSize(200, 100) << QSize(100, 100) << QRectF(40, 20, 40, 30);
    // The factors are 0.5 and 0.25. The centre goes to (15, 8.75) and the size takes 0.5, giving
    // 20 x 15 with its corner at (5, 1.25).
    QTest::newRow("smaller") << r << QSize(50, 25) << QSize(100, 100) << QRectF(5, 1.25, 20, 15);
    QTest::newRow("larger") << r << QSize(200, 300) << QSize(100, 100) << QRectF(20, 75, 80, 60);
    QTest::newRow("all zero stays") << QRectF(0, 0, 0, 0) << QSize(200, 300) << QSize(100, 100) << QRectF(0, 0, 0, 0);
    // An old width of 0 gives no factor to scale by, so the rectangle must stay as it was.
    QTest::newRow("old size without area") << r << QSize(200, 300) << QSize(0, 100) << r;
}

void TestStationToolbox::rescaleCropRect()
{
    QFETCH(QRectF, rect);
    QFETCH(QSize, newSize);
    QFETCH(QSize, oldSize);
    QFETCH(QRectF, result);
    // The function changes its argument and also returns the result, so both are checked. QFETCH
    // made rect a local copy, and the table row keeps its value.
    const QRectF returned = RescaleCropRect(rect, newSize, oldSize);
    QVERIFY(Near(returned, result));
    QVERIFY(Near(rect, result));
}

// Each row starts from the same record of 100 x 80, built in the test below, and gives the new
// size, the requested size bit and the expected placement and crop.
void TestStationToolbox::rescaleImageRecord_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QRectF>("place"); // centre x, centre y, width, height
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<QRectF>("returned");
    QTest::newRow("twice") << 200 << 160 << 1 << QRectF(100, 80, 160, 120) << QRectF(20, 20, 160, 120)
                           << QRectF(20, 20, 160, 120);
    // The height doubles, so the centre moves from y 40 to y 80. The size factor is 1, and the
    // crop's top edge becomes 80 - 30 = 50.
    QTest::newRow("taller, s 1") << 100 << 160 << 1 << QRectF(50, 80, 80, 60) << QRectF(10, 50, 80, 60)
                                 << QRectF(10, 50, 80, 60);
    // The factors are 0.6 for x and 1.25 for y, and the size takes 1.25. The crop becomes 100 wide
    // around x 30, so it starts at -20: it may reach outside the picture and is not clipped.
    QTest::newRow("narrower, s 1.25") << 60 << 100 << 1 << QRectF(30, 50, 100, 75) << QRectF(-20, 12.5, 100, 75)
                                      << QRectF(-20, 12.5, 100, 75);
    // 3 names no single size, so there is no crop to return, but the record itself is still
    // rescaled exactly as in the first row.
    QTest::newRow("bit 3 rescales, returns nothing") << 200 << 160 << 3 << QRectF(100, 80, 160, 120)
                                                     << QRectF(20, 20, 160, 120) << QRectF(0, 0, 0, 0);
}

void TestStationToolbox::rescaleImageRecord()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, bit);
    QFETCH(QRectF, place);
    QFETCH(QRectF, crop);
    QFETCH(QRectF, returned);
    MINILAB_IMAGE_INFO r;
    InitImageProcessParam(&r);
    r.szDownScale = QSize(100, 80);
    r.stImageRegion[0] = MINILAB_IMAGE_REGION{50, 40, 80, 60, 10.0f};
    // The crop has the same centre, (50, 40), and the same size as the placement above, so both
    // are expected to move and grow alike.
    r.rc4x6 = QRectF(10, 10, 80, 60);
    r.stImageRegion[3] = MINILAB_IMAGE_REGION{0, 40, 80, 60, 0.0f}; // centre x 0: unset, not moved
    QVERIFY(Near(RescaleImageRecord(&r, w, h, bit), returned));
    QVERIFY(Near(QRectF(r.stImageRegion[0].dCenterX, r.stImageRegion[0].dCenterY, r.stImageRegion[0].dWidth,
                        r.stImageRegion[0].dHeight),
                 place));
    // Rescaling moves and resizes a placement but must leave its angle alone.
    QCOMPARE(r.stImageRegion[0].fAngle, 10.0f);
    QVERIFY(Near(r.rc4x6, crop));
    // A crop that was never set stays all zero, so it can still be told from one in use.
    QCOMPARE(r.rc5x7, QRectF(0, 0, 0, 0));
    QCOMPARE(r.stImageRegion[3].dCenterY, 40.0);
    // The new size is stored in the record, since the next call will take it as the old size.
    // Without this, a second rescale would apply the factor again.
    QCOMPARE(r.szDownScale, QSize(w, h));
    ClearImageRecord(&r);
}

void TestStationToolbox::rescaleImageRecordLeavesUnplacedRecords()
{
    QCOMPARE(RescaleImageRecord(nullptr, 10, 10, 1), QRectF(0, 0, 0, 0));
    MINILAB_IMAGE_INFO r;
    InitImageProcessParam(&r); // -1 x -1: never placed
    r.rc4x6 = QRectF(1, 1, 2, 2);
    // A size of -1 x -1 gives nothing to scale from. Neither the crop nor the stored size may
    // change, so the requested size is not recorded here.
    QCOMPARE(RescaleImageRecord(&r, 200, 100, 1), QRectF(0, 0, 0, 0));
    QCOMPARE(r.rc4x6, QRectF(1, 1, 2, 2));
    QCOMPARE(r.szDownScale, QSize(-1, -1));
    r.szDownScale = QSize(200, 100); // asked for its own size
    QCOMPARE(RescaleImageRecord(&r, 200, 100, 1), QRectF(0, 0, 0, 0));
    QCOMPARE(r.rc4x6, QRectF(1, 1, 2, 2));
}

void TestStationToolbox::rotateAndScaleRect()
{
    // The arguments are the centre, the size and an angle in degrees; the result is the upright
    // box around the turned rectangle. At 90 degrees 100 x 20 becomes 20 x 100, so the corner lies
    // at (50 - 10, 50 - 50).
    QVERIFY(Near(RotateRect(50, 50, 100, 20, 90), QRectF(40, 0, 20, 100)));
    QVERIFY(Near(RotateRect(50, 50, 100, 20, 0), QRectF(0, 40, 100, 20)));
    const QRectF turned = RotateRect(10, 20, 100, 100, 45);
    // The box around a square of 100 turned by 45 degrees is 100 * (cos 45 + sin 45) = 141.421356
    // wide, and its centre does not move.
    QVERIFY(std::abs(turned.width() - 141.421356) < 1e-4);
    QVERIFY(std::abs(turned.center().x() - 10) < 1e-9 && std::abs(turned.center().y() - 20) < 1e-9);

    QRectF f(10, 20, 30, 40);
    // Sizes are passed new first, then old. Here x and width double while y and height stay, and
    // the rectangle passed in is changed as well.
    QVERIFY(Near(ScaleRect(f, QSizeF(200, 100), QSizeF(100, 100)), QRectF(20, 20, 60, 40)));
    QVERIFY(Near(f, QRectF(20, 20, 60, 40)));
    QRect i(1, 1, 3, 3);
    QCOMPARE(ScaleRect(i, QSize(3, 3), QSize(2, 2)), QRect(2, 2, 5, 5)); // 1.5 and 4.5 round up
    QCOMPARE(i, QRect(2, 2, 5, 5));
    QRectF unchanged(1, 2, 3, 4);
    // With an old width of 0 neither axis is scaled, not even y, whose sizes are usable.
    QCOMPARE(ScaleRect(unchanged, QSizeF(10, 10), QSizeF(0, 10)), QRectF(1, 2, 3, 4));
}

void TestStationToolbox::pointInItemRect()
{
    QVERIFY(!PointInItemRect(nullptr, QRectF(0, 0, 10, 10)));
    // The event is built by hand and gets just its item position. Its scene position stays at (0,
    // 0), which lies in the rectangle, so the refusal at 10.5 shows that the item position is the
    // one tested.
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setPos(QPointF(10, 5)); // on the right edge
    QVERIFY(PointInItemRect(&event, QRectF(0, 0, 10, 10)));
    event.setPos(QPointF(10.5, 5));
    QVERIFY(!PointInItemRect(&event, QRectF(0, 0, 10, 10)));
}

// The layer is 480 x 320 around (240, 240), so it covers x 0 to 480 and y 80 to 400. It is mapped
// onto 960 x 640, which doubles every distance.
void TestStationToolbox::rotatePoint_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("mapped");
    QTest::newRow("centre, upright") << 0.0f << QPointF(240, 240) << QPointF(480, 320);
    // The point lies 10 below the centre. Undoing the layer's 90 degrees turns that into 10 to the
    // right, and doubling it gives 480 + 20 = 500.
    QTest::newRow("below the centre, turned 90") << 90.0f << QPointF(240, 250) << QPointF(500, 320);
    // The layer starts at y 80, so this scene point is the layer's own origin and maps to (0, 0).
    QTest::newRow("top-left corner") << 0.0f << QPointF(0, 80) << QPointF(0, 0);
}

void TestStationToolbox::rotatePoint()
{
    QFETCH(float, angle);
    QFETCH(QPointF, point);
    QFETCH(QPointF, mapped);
    LayerSceneStandIn scene(240, 240, 480, 320, angle);
    double x = point.x(), y = point.y(), length = 10;
    QVERIFY(RotatePoint(x, y, length, &scene, 960, 640));
    QCOMPARE(scene.m_askedType, 1);
    QVERIFY(std::abs(x - mapped.x()) < 1e-9);
    QVERIFY(std::abs(y - mapped.y()) < 1e-9);
    // The length is scaled with the point but has no direction, so the angle does not affect it.
    QCOMPARE(length, 20.0);
    // Refusals change nothing.
    x = 1;
    QVERIFY(!RotatePoint(x, y, length, nullptr, 960, 640));
    // A target height of 0 is refused, and so is the layer without area below, which would leave
    // nothing to divide by.
    QVERIFY(!RotatePoint(x, y, length, &scene, 960, 0));
    LayerSceneStandIn empty(0, 0, 0, 0, 0);
    QVERIFY(!RotatePoint(x, y, length, &empty, 960, 640));
    QCOMPARE(x, 1.0);
}

void TestStationToolbox::fitPlacementIntoPage_data()
{
    QTest::addColumn<QRectF>("place"); // centre x, centre y, width, height
    QTest::addColumn<float>("angle");
    QTest::addColumn<QSizeF>("fitted");
    // On the page of 400 x 400 the centre is 100 from the left edge, so at most 200 of width fits
    // around it. The height shrinks by the same 2/3.
    QTest::newRow("too wide") << QRectF(100, 100, 300, 100) << 0.0f << QSizeF(200, 200.0 / 3);
    QTest::newRow("inside stays") << QRectF(200, 200, 100, 100) << 0.0f << QSizeF(100, 100);
    // Turned by 90 degrees the width of 300 runs vertically. The centre is 100 above the bottom
    // edge, so 200 fits, and the factor 2/3 applies to both sides.
    QTest::newRow("turned too tall") << QRectF(200, 300, 300, 100) << 90.0f << QSizeF(200, 200.0 / 3);
    // The nearer edge decides: 100 to the right allows a width of 200, half of 400, so the height
    // halves to 50.
    QTest::newRow("right half") << QRectF(300, 200, 400, 100) << 0.0f << QSizeF(200, 50);
    // Around a centre beyond the page no size would fit, so the placement is kept rather than
    // shrunk to nothing.
    QTest::newRow("centre outside stays") << QRectF(500, 200, 100, 100) << 0.0f << QSizeF(100, 100);
    // From a damaged log: nothing fits, nothing is converted undefined.
    QTest::newRow("centre far outside stays") << QRectF(-2e300, 200, 100, 100) << 0.0f << QSizeF(100, 100);
}

void TestStationToolbox::fitPlacementIntoPage()
{
    QFETCH(QRectF, place);
    QFETCH(float, angle);
    QFETCH(QSizeF, fitted);
    MINILAB_IMAGE_REGION region{place.x(), place.y(), place.width(), place.height(), angle};
    FitPlacementIntoPage(region, 400, 400);
    QVERIFY(std::abs(region.dWidth - fitted.width()) < 1e-9);
    QVERIFY(std::abs(region.dHeight - fitted.height()) < 1e-9);
    // Fitting works by size alone; the centre and the angle stay as placed.
    QCOMPARE(region.dCenterX, place.x());
    QCOMPARE(region.fAngle, angle);
    // A work without an item record is left alone.
    MINILAB_WORK_INFO work;
    // These calls have no result to compare. The test passes when they return, with a work that
    // holds no items and with no work at all.
    FitPlacementIntoPage(&work, 0, 400, 400, 1);
    FitPlacementIntoPage(nullptr, 0, 400, 400, 1);
}

void TestStationToolbox::drawExcludedRegion()
{
    QImage image(20, 20, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is compared.
    image.fill(Qt::black);
    QPainter painter(&image);
    // The excluded region must ignore this opacity and then restore it. At 0.25 the grey over
    // black would come out near 50, not the 200 checked below.
    painter.setOpacity(0.25);
    DrawExcludedRegion(&painter, QRectF(0, 0, 20, 20), QRectF(5, 5, 10, 10), QColor(200, 200, 200, 255));
    QCOMPARE(painter.opacity(), 0.25);
    DrawExcludedRegion(nullptr, QRectF(0, 0, 20, 20), QRectF(), Qt::red);
    painter.end();
    QCOMPARE(image.pixelColor(1, 1), QColor(200, 200, 200)); // outside the crop
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::black));   // inside it
    // The crop runs from 5 up to, but not including, 15. Pixel 14 is therefore the last one inside
    // and 15 the first outside, which catches an edge that is off by one.
    QCOMPARE(image.pixelColor(14, 14), QColor(Qt::black));
    QCOMPARE(image.pixelColor(15, 15), QColor(200, 200, 200));

    // Equal rectangles paint nothing; an empty inner fills all of outer, at
    // the colour's alpha.
    QImage second(8, 8, QImage::Format_ARGB32);
    second.fill(Qt::black);
    QPainter p2(&second);
    DrawExcludedRegion(&p2, QRectF(0, 0, 8, 8), QRectF(0, 0, 8, 8), Qt::white);
    p2.end();
    QCOMPARE(second.pixelColor(3, 3), QColor(Qt::black));
    second.fill(Qt::black);
    QPainter p3(&second);
    DrawExcludedRegion(&p3, QRectF(0, 0, 8, 8), QRectF(), QColor(255, 255, 255, 128));
    p3.end();
    // White at alpha 128 over black gives about 128. The margin of 2 allows for rounding in the
    // blending.
    QVERIFY(std::abs(second.pixelColor(3, 3).red() - 128) <= 2);
}

// A stored value is the Qt modifier bits combined with the key code, for example 0x04000000 | 0x4E
// for Ctrl+N. An entry of 0 means unassigned: the call writes the default into it, whether or not
// the key then matches.
void TestStationToolbox::keyBindingMatches_data()
{
    QTest::addColumn<uint>("stored");  // user entry before the call
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<uint>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<uint>("after"); // user entry after the call
    const uint ctrl = 0x04000000, shift = 0x02000000, keypad = 0x20000000;
    QTest::newRow("default Ctrl+N") << 0u << ctrl << uint('N') << 1 << true << 0x0400004Eu;
    QTest::newRow("default stored on a miss too") << 0u << ctrl << uint('A') << 1 << false << 0x0400004Eu;
    // Once the user has an entry of their own, the default key no longer works and the entry is
    // not overwritten.
    QTest::newRow("reassigned: old key") << 0x04000041u << ctrl << uint('N') << 1 << false << 0x04000041u;
    QTest::newRow("reassigned: new key") << 0x04000041u << ctrl << uint('A') << 1 << true << 0x04000041u;
    // The modifiers must agree exactly, so Ctrl+Shift+N does not count as Ctrl+N.
    QTest::newRow("extra modifier") << 0u << (ctrl | shift) << uint('N') << 1 << false << 0x0400004Eu;
    // The default for this entry contains the keypad bit, 0x20000000 | 0x2B, so the same character
    // from the main keyboard is a miss.
    QTest::newRow("main keyboard plus") << 0u << 0u << uint('+') << 17 << false << 0x2000002Bu;
    QTest::newRow("keypad plus") << 0u << keypad << uint('+') << 17 << true << 0x2000002Bu;
    QTest::newRow("F1 opens files") << 0u << 0u << 0x01000030u << 0 << true << 0x01000030u;
    QTest::newRow("Ctrl+F1 switches tab") << 0u << ctrl << 0x01000030u << 45 << true << 0x05000030u;
}

void TestStationToolbox::keyBindingMatches()
{
    QFETCH(uint, stored);
    QFETCH(uint, modifiers);
    QFETCH(uint, key);
    QFETCH(int, index);
    QFETCH(bool, matches);
    QFETCH(uint, after);
    uint32_t table[MINILAB_KEYMAP_SIZE] = {};
    table[index] = stored;
    QCOMPARE(KeyBindingMatches(modifiers, key, index, table), matches);
    QCOMPARE(uint(table[index]), after);
    // A call may fill in the entry it was asked about but no other.
    for (int i = 0; i < MINILAB_KEYMAP_SIZE; ++i) {
        if (i != index)
            QCOMPARE(table[i], 0u);
    }
    // Without a table the default is used.
    if (stored == 0)
        QCOMPARE(KeyBindingMatches(modifiers, key, index, nullptr), matches);
}

void TestStationToolbox::defaultKeysAndFunctionButtons()
{
    QCOMPARE(DefaultKeyBinding(45), 0x05000030u);
    QCOMPARE(DefaultKeyBinding(0), 0x01000030u);
    QCOMPARE(DefaultKeyBinding(50), 0x08000043u);
    QCOMPARE(DefaultKeyBinding(51), 0u);
    QCOMPARE(DefaultKeyBinding(-1), 0u);
    QCOMPARE(QString::fromLatin1(KeyBindingName(5)), QStringLiteral("Send to Quenda"));
    uint32_t table[MINILAB_KEYMAP_SIZE] = {};
    // Index 51 lies past the last default. It has no key to match, and nothing may be written to
    // its entry.
    QVERIFY(!KeyBindingMatches(0, 0x01000030u, 51, table)); // outside the table
    QCOMPARE(table[51], 0u);
    // Within one window every default key is distinct.
    for (auto range : {std::pair<int, int>{1, 20}, std::pair<int, int>{21, 50}}) {
        // Each pair is compared once within a range. A key used in both ranges passes, and index 0
        // belongs to neither range.
        for (int i = range.first; i <= range.second; ++i)
            for (int j = i + 1; j <= range.second; ++j)
                QVERIFY2(DefaultKeyTable[i] != DefaultKeyTable[j], qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
    }

    QVERIFY(!FindFunctionButtonByKey(1, 1, nullptr));
    MINILAB_FUNCTION_BUTTON_INFO buttons[MINILAB_FUNCTION_BUTTONS];
    buttons[2].uiKeyMap = 0x04000041;
    buttons[6].uiKeyMap = 0x04000041;
    // The two values are combined with AND: 0x0400FFFF & 0xFFFF0041 is 0x04000041. Buttons 2 and 6
    // both carry that key, and the first one found wins.
    QCOMPARE(FindFunctionButtonByKey(0x0400FFFF, 0xFFFF0041, buttons), &buttons[2]);
    QVERIFY(!FindFunctionButtonByKey(0x04000042, 0xFFFFFFFF, buttons));
}

// The text must have at least three parts separated by dots, of which the first two are compared,
// the major one first.
void TestStationToolbox::versionAtLeast_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("atLeast");
    QTest::newRow("equal") << "2.5.1" << 2 << 5 << true;
    QTest::newRow("minor above") << "2.5.1" << 2 << 6 << false;
    // 2 is greater than 1, so the minor numbers, 5 against 9, are not consulted.
    QTest::newRow("major below") << "2.5.1" << 1 << 9 << true;
    QTest::newRow("major above") << "2.5.1" << 3 << 0 << false;
    // 2.5 would be above 1.0, but a text with two parts is not accepted as a version.
    QTest::newRow("two parts") << "2.5" << 1 << 0 << false;
    QTest::newRow("empty") << "" << 0 << 0 << false;
    QTest::newRow("not a number reads 0") << "x.5.1" << 0 << 5 << true;
    // The empty middle part counts as a part and reads as 0. If empty parts were dropped, two
    // would be left and the answer would be false.
    QTest::newRow("empty parts kept") << "3..1" << 3 << 0 << true;
    QTest::newRow("fills the buffer") << QString(300, QLatin1Char('9')) << 0 << 0 << false;
}

void TestStationToolbox::versionAtLeast()
{
    QFETCH(QString, text);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, atLeast);
    VersionText device(text);
    QCOMPARE(IsVersionAtLeast(&device, QStringLiteral("key"), major, minor), atLeast);
    // The version must be asked for as item 7.
    QCOMPARE(device.m_item, 7);
    QVERIFY(!IsVersionAtLeast(nullptr, QStringLiteral("key"), 0, 0));
}

void TestStationToolbox::parseFileFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("patterns");
    QTest::newRow("described") << "Images (*.jpg *.png)" << QStringList{"*.jpg", "*.png"};
    QTest::newRow("bare with two blanks") << "*.jpg  *.bmp" << QStringList{"*.jpg", "*.bmp"};
    // A comma does not separate patterns, so the text in parentheses is not taken as a pattern
    // list. The whole filter is then split at its blanks, description included.
    QTest::newRow("comma outside the pattern") << "Images (*.jpg,*.png)" << QStringList{"Images", "(*.jpg,*.png)"};
    QTest::newRow("empty") << "" << QStringList{};
    // Where the description has parentheses of its own, the group at the end holds the patterns.
    QTest::newRow("last parentheses") << "A (b) (*.kvs)" << QStringList{"*.kvs"};
}

void TestStationToolbox::parseFileFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, patterns);
    QCOMPARE(ParseFileFilter(filter), patterns);
}

void TestStationToolbox::rectToString_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << QRectF(0, 0, 0, 0) << "0,0,0,0";
    QTest::newRow("plain") << QRectF(0.5, 90, -0.5, 12.25) << "0.5,90,-0.5,12.25";
    // Numbers are written with six significant digits, as %g does: 123456 still fits, while
    // 1234567 becomes 1.23457e+06.
    QTest::newRow("exponents") << QRectF(1e6, 2.5e-5, 123456, 1234567) << "1e+06,2.5e-05,123456,1.23457e+06";
    QTest::newRow("six digits") << QRectF(1.23456789, 0.0001, 3, 4) << "1.23457,0.0001,3,4";
}

void TestStationToolbox::rectToString()
{
    QFETCH(QRectF, rect);
    QFETCH(QString, text);
    QCOMPARE(RectToString(rect), text);
    const QRectF back = StringToRect(text);
    // Writing six digits loses the rest, so the value read back is compared with a relative
    // tolerance. For 0 that tolerance is 0 and the match must be exact.
    QVERIFY(std::abs(back.x() - rect.x()) <= std::abs(rect.x()) * 1e-5);
    QVERIFY(std::abs(back.height() - rect.height()) <= std::abs(rect.height()) * 1e-5);
}

void TestStationToolbox::stringToRect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("four parts") << "1,2,3,4" << QRectF(1, 2, 3, 4);
    QTest::newRow("negative and exponent") << "-0.5,1e+06,2.5e-05,7" << QRectF(-0.5, 1e6, 2.5e-5, 7);
    // Any count of parts other than four gives the empty rectangle as a whole, whereas one
    // unreadable part among four becomes 0 and the others are kept.
    QTest::newRow("three parts") << "1,2,3" << QRectF(0, 0, 0, 0);
    QTest::newRow("five parts") << "1,2,3,4,5" << QRectF(0, 0, 0, 0);
    QTest::newRow("empty") << "" << QRectF(0, 0, 0, 0);
    QTest::newRow("no comma") << "1234" << QRectF(0, 0, 0, 0);
    QTest::newRow("empty part reads 0") << "1,,3,4" << QRectF(1, 0, 3, 4);
    QTest::newRow("text part reads 0") << "1,2,abc,4" << QRectF(1, 2, 0, 4);
    QTest::newRow("no finite number reads 0") << "nan,inf,3,4" << QRectF(0, 0, 3, 4);
    QTest::newRow("blanks tolerated") << " 1, 2 ,3,4" << QRectF(1, 2, 3, 4);
}

void TestStationToolbox::stringToRect()
{
    QFETCH(QString, text);
    QFETCH(QRectF, rect);
    QCOMPARE(StringToRect(text), rect);
}

// The size folder is found by counting path parts from the end: the third from last for kind 2,
// the fourth from last for kind 1. In the first row this is P5x7 for kind 2; in the second row,
// with the same path, kind 1 lands on b and gives 0.
void TestStationToolbox::templatePaperCode_data()
{
    QTest::addColumn<QString>("path"); // relative to a scratch folder
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("create");
    QTest::newRow("kind 2, seven parts") << "C:/t/a/b/P5x7/c/x.kvs" << 2 << 2 << true;
    QTest::newRow("kind 1, seven parts") << "C:/t/a/b/P5x7/c/x.kvs" << 1 << 0 << true;
    QTest::newRow("kind 1, eight parts") << "C:/t/a/b/P6x9/c/d/x.kvs" << 1 << 8 << true;
    QTest::newRow("kind 2, eight parts") << "C:/t/a/b/c/P6xN/d/x.kvs" << 2 << 64 << true;
    // The folder name is matched with its case, so p4x6 is not recognised.
    QTest::newRow("lower case") << "C:/t/a/b/p4x6/c/x.kvs" << 2 << 0 << true;
    QTest::newRow("unknown size") << "C:/t/a/b/P7x9/c/x.kvs" << 2 << 0 << true;
    // The doubled separator counts as an empty part. The third part from the end is then b, not
    // P8x12; in the next row the shift lands on P8x12 and gives 32.
    QTest::newRow("doubled separator shifts") << "C:/t/a/P8x12/b//x.kvs" << 2 << 0 << true;
    QTest::newRow("doubled separator, name moved") << "C:/t/a/b/P8x12//x.kvs" << 2 << 32 << true;
    // The folder names a known size, but without the file itself the answer is 0.
    QTest::newRow("missing file") << "C:/t/a/b/P5x7/c/y.kvs" << 2 << 0 << false;
    QTest::newRow("kind 3") << "C:/t/a/b/P5x7/c/x.kvs" << 3 << 0 << true;
}

void TestStationToolbox::templatePaperCode()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(bool, create);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    // On this platform a path such as C:/t is relative, with C: as an ordinary folder name. Making
    // the scratch folder current keeps the created files inside it.
    QVERIFY(QDir::setCurrent(dir.path()));
    if (create) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const int result = TemplatePaperCode(path, kind);
    // The old folder is restored before the comparison, because a failing QCOMPARE leaves the
    // function at once, and before dir removes the scratch folder on return.
    QDir::setCurrent(previous);
    QCOMPARE(result, code);
}

// A kind starting with p selects the print folder; the other kinds here, the empty one included,
// select small. The extension always becomes png in these rows.
void TestStationToolbox::smallPrintPath_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::newRow("small") << "D:/orders/17/IMG_0001.JPG" << "s4x6" << "D:/orders/17/small/IMG_0001.png";
    QTest::newRow("print") << "D:/orders/17/IMG_0001.JPG" << "p4x6" << "D:/orders/17/print/IMG_0001.png";
    QTest::newRow("b is small") << "D:/orders/17/IMG_0001.JPG" << "b6xN" << "D:/orders/17/small/IMG_0001.png";
    // Without a separator there is no folder to cut off, so the whole file name stands in the
    // folder's place.
    QTest::newRow("no folder") << "photo.jpg" << "s4x6" << "photo.jpg/small/photo.png";
    // The dot belongs to the folder and the file has no extension, so only the last path part may
    // be searched for one.
    QTest::newRow("dot in the folder") << "D:/a.b/c" << "s4x6" << "D:/a.b/small/c.png";
    QTest::newRow("empty kind") << "/x/y.tif" << "" << "/x/small/y.png";
}

void TestStationToolbox::smallPrintPath()
{
    QFETCH(QString, image);
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QCOMPARE(SmallPrintPath(image, kind), path);
}

void TestStationToolbox::windowsVersionHere()
{
    CStationTool tool;
    QCOMPARE(tool.IsWow64(), 0);
    QCOMPARE(tool.GetWindowsVersion(), 0); // not recognised on this platform
}

// Generates main() with an application object in place before the slots run. The .moc include
// below is needed because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestStationToolbox)
#include "tst_station_toolbox.moc"
