// The two algorithmic colour mappers: parameters, tables, the per-pixel
// generations on a small fixed image, gray conversion and second plane sets.
//
// Expected bytes of the fixed images were computed with a separate Python
// script written from the mapping formulas (HSL hexcone, saturation boost,
// sector warp, gamma tables), not from this code; the worked values quoted in
// the comments come out of hand calculation.
#include "CMapColorKV.h"
#include "CMapColorKVOld.h"
#include "ClrMaTestImages.h"

#include <QtTest>

#include <array>
#include <vector>

using clrmatest::Rgb;
using Triple = std::array<int, 3>;
// The test tables carry these vectors as columns, and QVariant can store only types known to Qt's
// meta-type system, so both declarations must stand before the first addColumn or QFETCH that
// names them.
Q_DECLARE_METATYPE(std::vector<Rgb>)
Q_DECLARE_METATYPE(std::vector<Triple>)

namespace {

// The fixed image: saturated, mid, gray, white and near-black colours.
const std::vector<Rgb> kImage = {{255, 0, 0},   {30, 60, 200}, {200, 150, 100}, {128, 128, 128},
                                 {0, 200, 100}, {90, 30, 150}, {255, 255, 255}, {10, 10, 10}};

// Converts one row, interleaved, and returns the three outputs per pixel.
template <typename M, typename Fn>
std::vector<Triple> ConvertRow(M& mapper, Fn convert, const std::vector<Rgb>& pixels, uint8_t dataMode)
{
    // The row is padded to a multiple of 4 and its size is passed on as the stride, so 3 pixels
    // give 9 bytes of colour but a stride of 12.
    std::vector<uint8_t> src = clrmatest::BgrRow(pixels);
    // Twice the source size leaves room for the second image that some media write behind the
    // first. The 0xEE fill makes bytes the mapper did not write recognisable.
    std::vector<uint8_t> dst(src.size() * 2, 0xEE);
    (mapper.*convert)(src.data(), dst.data(), uint32_t(src.size()), uint32_t(pixels.size()), 1, dataMode);
    // Only the first image is read back; row padding and any second image are ignored. Each triple
    // keeps the byte order of the output, which for 3-byte pixels is blue, green, red, the reverse
    // of how an Rgb is written.
    std::vector<Triple> out;
    for (size_t i = 0; i < pixels.size(); ++i)
        out.push_back({dst[3 * i], dst[3 * i + 1], dst[3 * i + 2]});
    return out;
}

// Turns light-high samples into ink amounts, 255 minus each sample, so one expected list serves
// both data mode 2 and data mode 0: (9, 9, 242) becomes (246, 246, 13).
std::vector<Triple> Ink(const std::vector<Triple>& light)
{
    std::vector<Triple> out;
    for (const Triple& t : light)
        out.push_back({255 - t[0], 255 - t[1], 255 - t[2]});
    return out;
}

// Prints a whole row for a failure message, so a mismatch shows every output triple at once and
// not just the first one that differs.
QByteArray Show(const std::vector<Triple>& v)
{
    QByteArray s;
    for (const Triple& t : v)
        s += "(" + QByteArray::number(t[0]) + "," + QByteArray::number(t[1]) + "," + QByteArray::number(t[2]) + ")";
    return s;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once for each
// row of the function with the same name plus _data. Every test builds its own mappers, so no
// state passes from one test to the next.
class TstClrMaAlgo : public QObject
{
    Q_OBJECT

private slots:
    // older mapper
    void oldPassThrough();
    void oldParameters_data();
    void oldParameters();
    void oldTables();
    void oldFixedImage_data();
    void oldFixedImage();
    void oldGrayAndSecondPlane();
    // algorithmic mapper
    void kvConstructedState();
    void kvConfiguration_data();
    void kvConfiguration();
    void kvSaturationSteps();
    void kvSectorWarp();
    void kvFixedImage_data();
    void kvFixedImage();
    void kvPassThroughLayouts();
    void kvRedishCurves();
    void kvRepeatedPixels();
    void wholeRowMatchesSinglePixels_data();
    void wholeRowMatchesSinglePixels();
    void kvGray_data();
    void kvGray();
    void kvSecondPlaneTables();
    void kvSecondPlaneFillsSecondHalf_data();
    void kvSecondPlaneFillsSecondHalf();
    void kvFadingStoredOnly();
    void kvMugColourHasItsOwnTables();
};

// --- older mapper -------------------------------------------------------------

void TstClrMaAlgo::oldPassThrough()
{
    CMapColorKVOld m; // user mode 0 from the start
    // The output comes back blue first, so this pixel reads as 10, 20, 30 before any complement is
    // taken.
    const std::vector<Rgb> px = {{30, 20, 10}};
    // Data mode 0 asks for ink: 255 - 10, 255 - 20 and 255 - 30.
    QCOMPARE(ConvertRow(m, &CMapColorKVOld::CMConvert, px, 0), (std::vector<Triple>{{245, 235, 225}}));
    // With the 2 set in the data mode the samples stay light-high, so pass-through returns the
    // source bytes as they are.
    QCOMPARE(ConvertRow(m, &CMapColorKVOld::CMConvert, px, 2), (std::vector<Triple>{{10, 20, 30}}));

    // Planar, 4-byte source (unused, red, green, blue), width 3: planes of 4 x 2.
    uint8_t src[2 * 12];
    // Each byte is ten times its own offset, up to 230, so an output value tells exactly which
    // source byte it was taken from.
    for (int i = 0; i < 24; ++i)
        src[i] = uint8_t(i * 10);
    uint8_t dst[3 * 8];
    std::memset(dst, 0xEE, sizeof dst);
    // Stride 12 is 3 pixels of 4 bytes. In the data mode, 1 selects separate planes, 2 keeps light
    // values and 4 announces 4-byte source pixels. A plane row is the width rounded up to 4, so
    // two rows make a plane of 8 bytes.
    m.CMConvert(src, dst, 12, 3, 2, 1 | 2 | 4);
    // pixel 1 of row 1: bytes 16..19 = 160 (unused), 170 red, 180 green, 190 blue
    QCOMPARE(int(dst[0 * 8 + 4 + 1]), 190);
    // The planes follow each other as blue, green, red, although the 4-byte source stores red
    // before green and blue.
    QCOMPARE(int(dst[1 * 8 + 4 + 1]), 180);
    QCOMPARE(int(dst[2 * 8 + 4 + 1]), 170);
    QCOMPARE(int(dst[3]), 0xEE); // padding of the plane row is not written
    QCOMPARE(int(dst[8 + 7]), 0xEE);
}

// The red hue is signed: a shift below 0 is expected as -7.5 and not as 352.5. Only the model 22
// row has a sector 0 gamma other than 1, which lets the test tell a change caused by gamma from
// one caused by the hue.
void TstClrMaAlgo::oldParameters_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("userMode");
    QTest::addColumn<double>("redHue");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("sector0Gamma");
    QTest::newRow("um1") << 5 << 1 << 7.5 << 1.8 << 1.0;
    QTest::newRow("um3") << 5 << 3 << -7.5 << 1.8 << 1.0;
    QTest::newRow("um5") << 5 << 5 << 0.0 << 1.5 << 1.0;
    QTest::newRow("um9") << 5 << 9 << -7.5 << 1.3 << 1.0;
    QTest::newRow("um12 base") << 5 << 12 << 0.0 << 1.5 << 1.0;
    QTest::newRow("22 um2") << 22 << 2 << 0.0 << 1.8 << 1.0 / 1.3;
    QTest::newRow("23 um7") << 23 << 7 << 7.5 << 1.3 << 1.0;
}

void TstClrMaAlgo::oldParameters()
{
    QFETCH(int, model);
    QFETCH(int, userMode);
    QFETCH(double, redHue);
    QFETCH(double, gamma);
    QFETCH(double, sector0Gamma);
    CMapColorKVOld m;
    // The media byte carries two things: the low bits give media type 4 and the top bit, 0x80,
    // sets the mug flag. The two checks that follow make sure they are taken apart.
    QVERIFY(m.CMSetModelTypeMode(uint32_t(model), 0x84, uint8_t(userMode)));
    QVERIFY(m.IfMug);
    QCOMPARE(int(m.PrintMediaType), 4);
    QVERIFY(!m.IfNon);
    QCOMPARE(m.HL[0].hue, redHue);
    QCOMPARE(m.DstGammaT, gamma);
    QCOMPARE(m.HueG[0].Gamma, sector0Gamma);
    QCOMPARE(m.HueG[2].Gamma, 1.0 / 1.2);
    // Sectors 0 and 5 keep their hues only while red stays at 0 with gamma 1.
    const bool redStays = redHue == 0.0 && sector0Gamma == 1.0;
    // Sector 0 counts as changed for either reason. In the model 22 row red stays at 0, yet the
    // gamma of 1 / 1.3 alone sets the flag.
    QCOMPARE(int(m.IfChange[0]), redStays ? 0 : 1);
    // Sector 5 ends at red but does not share sector 0's gamma, so only the red hue matters here;
    // the model 22 row therefore expects 0.
    QCOMPARE(int(m.IfChange[5]), redHue == 0.0 ? 0 : 1);
    QCOMPARE(int(m.IfChange[1]), 1); // green primary at 105, not 120

    // A second call with the same arguments leaves exactly the same state.
    CMapColorKVOld twice;
    twice.CMSetModelTypeMode(uint32_t(model), 0x84, uint8_t(userMode));
    twice.CMSetModelTypeMode(uint32_t(model), 0x84, uint8_t(userMode));
    // The byte comparison wants identical values, not merely close ones, so a parameter that is
    // adjusted in place and drifts on a repeated call would show up.
    QCOMPARE(std::memcmp(m.HL, twice.HL, sizeof m.HL), 0);
    QCOMPARE(std::memcmp(m.IfChange, twice.IfChange, sizeof m.IfChange), 0);
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(m.HueG[k].Gamma, twice.HueG[k].Gamma);
        QCOMPARE(m.HueG[k].GammaMode, twice.HueG[k].GammaMode);
    }
}

void TstClrMaAlgo::oldTables()
{
    CMapColorKVOld m;
    uint8_t d[256], t[256];
    // Both build functions fill a 256-byte buffer supplied by the caller from the parameters set
    // last, so each change of user mode has to be followed by a new build.
    m.CMSetModelTypeMode(5, 0, 5);
    // In user mode 5 only the dark end is bent: 32 drops to 25, while everything from 48 upward
    // maps to itself.
    m.BuildGammaTable(d);
    QCOMPARE(int(d[1]), 1);
    QCOMPARE(int(d[8]), 6);
    QCOMPARE(int(d[16]), 11);
    QCOMPARE(int(d[32]), 25);
    for (int i = 48; i < 256; ++i)
        QCOMPARE(int(d[i]), i);
    // The gray curve is 0 up to about an eighth of the range: 32 gives (32/255 - 0.125) / 0.375 *
    // 0.5 * 255 + 0.5, about 0.67, which truncates to 0. The same formula gives 43 for 64. The
    // upper half does not mirror this, as 192 rises by only 15.
    m.BuildGrayTable(t);
    const int gray[][2] = {{31, 0}, {32, 0}, {64, 43}, {128, 128}, {192, 207}, {255, 255}};
    for (const auto& g : gray)
        QCOMPARE(int(t[g[0]]), g[1]);
    // User mode 2 lightens the middle tones. The two values agree with 255 * (i/255)^(1.5/1.8): 64
    // gives 80.6 and 128 gives 143.6, rounded to 81 and 144.
    m.CMSetModelTypeMode(5, 0, 2);
    m.BuildGammaTable(d);
    QCOMPARE(int(d[64]), 81);
    QCOMPARE(int(d[128]), 144);
    // User mode 8 darkens them, with the exponent 1.5/1.3: 64 gives 51.7 and 128 gives 115.1.
    m.CMSetModelTypeMode(5, 0, 8);
    m.BuildGammaTable(d);
    QCOMPARE(int(d[64]), 52);
    QCOMPARE(int(d[128]), 115);
}

// The expected triples are light values in blue, green, red order, one for each pixel of the fixed
// image.
void TstClrMaAlgo::oldFixedImage_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("userMode");
    QTest::addColumn<std::vector<Triple>>("light");
    // (255, 0, 0) on model 5: no remap of sector 0, saturation 0.9, RGB
    // (0.95, 0.05, 0.05), gamma table 9 and 242.
    QTest::newRow("5 um5") << 5 << 5
                           << std::vector<Triple>{{9, 9, 242},    {223, 73, 28}, {100, 150, 200}, {128, 128, 128},
                                                  {51, 215, 15},  {160, 22, 94}, {255, 255, 255}, {7, 7, 7}};
    // Pure red leans toward magenta here, with blue 56 above green 16. Gray 128 becomes 144, the
    // value the lightening gamma table has for it.
    QTest::newRow("22 um3") << 22 << 3
                            << std::vector<Triple>{{56, 16, 244},  {228, 90, 49}, {117, 149, 208}, {144, 144, 144},
                                                   {67, 221, 25},  {173, 36, 111}, {255, 255, 255}, {12, 12, 12}};
    // Here red leans the other way, toward yellow, with green 56 above blue 16. Against the row
    // before, only the two colours near red differ, the first and third pixels; the other six
    // triples are the same.
    QTest::newRow("1 um1") << 1 << 1
                           << std::vector<Triple>{{16, 56, 244},  {228, 90, 49}, {117, 169, 208}, {144, 144, 144},
                                                  {67, 221, 25},  {173, 36, 111}, {255, 255, 255}, {12, 12, 12}};
}

void TstClrMaAlgo::oldFixedImage()
{
    QFETCH(int, model);
    QFETCH(int, userMode);
    QFETCH(std::vector<Triple>, light);
    CMapColorKVOld m;
    m.CMSetModelTypeMode(uint32_t(model), 0, uint8_t(userMode));
    const std::vector<Triple> got = ConvertRow(m, &CMapColorKVOld::CMConvert, kImage, 2);
    QVERIFY2(got == light, Show(got).constData());
    // The same mapper converts the row a second time, and its ink output must be the exact
    // complement of the light output, so the data mode may not affect the mapping itself.
    QCOMPARE(ConvertRow(m, &CMapColorKVOld::CMConvert, kImage, 0), Ink(light));
}

void TstClrMaAlgo::oldGrayAndSecondPlane()
{
    CMapColorKVOld m;
    // Media 2: three equal channels, gray table of target gamma 1.5.
    m.CMSetModelTypeMode(5, 2, 5);
    // The three pixels cover a colour that has to be weighted to gray, a middle gray that the
    // curve leaves at 128, and black, which is full ink.
    const std::vector<Rgb> px = {{255, 0, 0}, {128, 128, 128}, {0, 0, 0}};
    // red: Y = (765 + 5) / 10 = 77 -> T[77] = trunc((77/255 - 0.125) / 0.375 * 0.5 * 255 + 0.5) = 60
    QCOMPARE(ConvertRow(m, &CMapColorKVOld::CMConvert, px, 2),
             (std::vector<Triple>{{60, 60, 60}, {128, 128, 128}, {0, 0, 0}}));

    // Media 3: the second image holds 0 wherever the first holds 127 or less.
    m.CMSetModelTypeMode(5, 3, 5);
    std::vector<uint8_t> src = clrmatest::BgrRow(px);
    // The buffer must hold two images, since media 3 writes a second one straight after the first.
    std::vector<uint8_t> dst(src.size() * 2, 0xEE);
    m.CMConvert(src.data(), dst.data(), uint32_t(src.size()), 3, 1, 0);
    // The second image starts after the padded row, at 12, and not after the 9 bytes that hold
    // pixels.
    const size_t second = src.size();
    QCOMPARE(int(dst[0]), 195); // 255 - 60
    QCOMPARE(int(dst[second]), 135); // P[195] = trunc(68 / 128 * 255 + 0.5)
    // Gray 128 is ink 127, the highest value that the second image still turns into 0.
    QCOMPARE(int(dst[3]), 127);
    QCOMPARE(int(dst[second + 3]), 0);
    QCOMPARE(int(dst[6]), 255);
    QCOMPARE(int(dst[second + 6]), 255);

    // Media 4 with the mug flag: the second set is a copy.
    m.CMSetModelTypeMode(5, 0x84, 5);
    // Eight pixels take 24 bytes with no padding, so the two images need 48 bytes and the last 8
    // are spare.
    std::vector<uint8_t> dst2(kImage.size() * 3 * 2 + 8, 0xEE);
    std::vector<uint8_t> src2 = clrmatest::BgrRow(kImage);
    m.CMConvert(src2.data(), dst2.data(), uint32_t(src2.size()), uint32_t(kImage.size()), 1, 0);
    for (size_t i = 0; i < kImage.size() * 3; ++i)
        QCOMPARE(dst2[src2.size() + i], dst2[i]);
}

// --- algorithmic mapper -------------------------------------------------------

void TstClrMaAlgo::kvConstructedState()
{
    // No setter is called, so the checks below pin down the defaults that the constructor alone
    // must provide, the tables included.
    CMapColorKV m;
    QCOMPARE(m.PrinterModel, 3u);
    QVERIFY(qAbs(m.DstGammaT - 1.65) < 1e-12);
    // The decoding table turns a byte into a linear value from 0 to 1. By default its darkest 17
    // entries are cut to exactly 0, so near-black input counts as black.
    for (int i = 0; i <= 16; ++i)
        QCOMPARE(m.TableInvsRGB[i], 0.0);
    QCOMPARE(m.TableInvsRGB[255], 1.0);
    QVERIFY(qAbs(m.TableInvsRGB[128] - 0.18614) < 1e-5);
    // The encoding table goes the other way, from a linear value scaled to 0..4095 back to a byte,
    // and its ends must reach the full range of 0 and 255.
    QCOMPARE(int(m.TablesRGB[0]), 0);
    QCOMPARE(int(m.TablesRGB[4095]), 255);
    QCOMPARE(m.MaxSatRate, 0.5);
}

// A value of -1 in the last three columns means that the row makes no claim about it, and the test
// skips that comparison.
void TstClrMaAlgo::kvConfiguration_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("media");
    QTest::addColumn<int>("userMode");
    QTest::addColumn<int>("colorMode");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("mid"); // TableInvsRGB[128]
    QTest::addColumn<double>("org0");
    QTest::addColumn<double>("hue0");
    QTest::newRow("4 um5") << 4 << 0 << 5 << 1 << 1.4 << 0.21586 << 37.5 << 0.0;
    // This row puts the red primary at 359 instead of 0, the setting behind the sector numbers
    // worked out in kvSectorWarp.
    QTest::newRow("9 cm1 um5") << 9 << 0 << 5 << 1 << 1.5 << 0.21586 << 45.0 << 359.0;
    QTest::newRow("9 cm0 um2") << 9 << 0 << 2 << 0 << 1.8 << 0.21586 << 40.625 << 0.0;
    QTest::newRow("9 cm1 um3") << 9 << 0 << 3 << 1 << 1.8 << 0.21586 << 52.5 << 0.0;
    QTest::newRow("6 um7") << 6 << 0 << 7 << 1 << 1.15 << 0.19369 << 30.0 << 0.0;
    QTest::newRow("3 um6") << 3 << 0 << 6 << 1 << 1.65 << 0.18614 << 48.25 << 0.0;
    QTest::newRow("11 um1") << 11 << 0 << 1 << 1 << 1.7 << 0.21586 << 30.0 << 0.0;
    // media 3 undoes the model's adjustment
    QTest::newRow("6 media3 um8") << 6 << 3 << 8 << 1 << 1.3 << -1.0 << 45.0 << 0.0;
    // The first row has the same model and user mode on media 0 and expects 1.4; on media 3 the
    // gamma is back at 1.5.
    QTest::newRow("4 media3 um5") << 4 << 3 << 5 << 1 << 1.5 << -1.0 << 37.5 << 0.0;
    QTest::newRow("um0") << 3 << 0 << 0 << 1 << 1.5 << -1.0 << -1.0 << -1.0;
}

void TstClrMaAlgo::kvConfiguration()
{
    QFETCH(int, model);
    QFETCH(int, media);
    QFETCH(int, userMode);
    QFETCH(int, colorMode);
    QFETCH(double, gamma);
    QFETCH(double, mid);
    QFETCH(double, org0);
    QFETCH(double, hue0);
    CMapColorKV m;
    // The colour mode goes in before the model, as in every test here that sets one, so the values
    // checked are those of the two settings together.
    m.SetColorMode(uint16_t(colorMode));
    m.SetModelTypeMode(uint32_t(model), uint8_t(media), uint8_t(userMode));
    QVERIFY2(qAbs(m.DstGammaT - gamma) < 1e-12, qPrintable(QString::number(m.DstGammaT)));
    QCOMPARE(m.IfNon, userMode == 0);
    if (mid >= 0)
        QVERIFY2(qAbs(m.TableInvsRGB[128] - mid) < 1e-5, qPrintable(QString::number(m.TableInvsRGB[128])));
    // OrgHue and PrimaryHue are checked as a pair, so a row gives either both values or neither.
    if (org0 >= 0) {
        QCOMPARE(m.MapColorDefPar.OrgHue[0], org0);
        QCOMPARE(m.MapColorDefPar.PrimaryHue[0], hue0);
    }
    // Index 2048 is about half of the linear range, which sRGB encodes as 0.735 of 255, or 188;
    // index 1024, a quarter, gives 137.
    if (model == 9 && userMode == 5 && colorMode == 1) {
        // plain sRGB encoding at target gamma 1.5
        QCOMPARE(int(m.TablesRGB[2048]), 188);
        QCOMPARE(int(m.TablesRGB[1024]), 137);
    }
}

void TstClrMaAlgo::kvSaturationSteps()
{
    CMapColorKV m; // MaxSatRate 0.5
    struct Cap { double lh, l, s, expect, expect200302; };
    // Where the saturation is capped, the 2003-02 variant takes away half as much from the limit:
    // 0.55 lies 0.45 below 1 and 0.775 lies 0.225 below it. A saturation already under the limit
    // is kept, as with 0.3, so the step never raises it.
    const Cap caps[] = {{0.725, 0.4, 0.9, 0.55, 0.775}, {0.725, 0.6, 0.9, 0.75, 0.875}, {0.725, 0.8, 0.9, 0.9, 0.9},
                        {0.3, 0.4, 0.9, 0.6, 0.8},      {0.5, 0.2, 0.9, 0.9, 0.9},      {0.725, 0.4, 0.3, 0.3, 0.3}};
    for (const Cap& c : caps) {
        // Both functions change their array in place, so each gets its own copy. The order is hue,
        // saturation, lightness.
        double a[3] = {100.0, c.s, c.l}, b[3] = {100.0, c.s, c.l};
        m.ModifySbyL(c.lh, a);
        m.ModifySbyL200302(c.lh, b);
        QVERIFY2(qAbs(a[1] - c.expect) < 1e-12, qPrintable(QString::number(a[1])));
        QVERIFY2(qAbs(b[1] - c.expect200302) < 1e-12, qPrintable(QString::number(b[1])));
        QCOMPARE(a[2], c.l);
    }

    struct Vivid { int model, colorMode; double h, s, expect; };
    // The boost acts strictly between hues 60 and 300: 90 and 299 are raised, 60 and 300 are not.
    // Saturations 0 and 1 stay fixed, and very small ones are pushed down, 0.04 to 0.02, which
    // keeps near-grays gray. Model 9 in colour mode 1 matches model 4, so the stronger boost
    // belongs to colour mode 2.
    const Vivid vivid[] = {{4, 1, 150, 0.5, 0.62732}, {4, 1, 90, 0.5, 0.57413},   {4, 1, 270, 0.5, 0.57413},
                           {4, 1, 30, 0.5, 0.5},      {4, 1, 60, 0.5, 0.5},       {4, 1, 300, 0.5, 0.5},
                           {4, 1, 320, 0.5, 0.5},     {4, 1, 150, 0.04, 0.02},    {4, 1, 150, 0.07, 0.055},
                           {4, 1, 150, 0.0, 0.0},     {4, 1, 150, 1.0, 1.0},      {9, 2, 150, 0.5, 0.79296},
                           {9, 2, 90, 0.5, 0.77586},  {9, 2, 299, 0.5, 0.75102},  {9, 2, 300, 0.5, 0.5},
                           {9, 1, 150, 0.5, 0.62732}};
    for (const Vivid& v : vivid) {
        CMapColorKV k;
        k.SetColorMode(uint16_t(v.colorMode));
        k.SetModelTypeMode(uint32_t(v.model), 0, 5);
        double hsl[3] = {v.h, v.s, 0.4};
        k.DoSomeVivid(hsl);
        // The expected numbers are given to five decimals, so the tolerance is half a unit of the
        // last one.
        QVERIFY2(qAbs(hsl[1] - v.expect) < 5e-6, qPrintable(QString("%1 %2 -> %3").arg(v.h).arg(v.s).arg(hsl[1])));
    }
}

void TstClrMaAlgo::kvSectorWarp()
{
    // Model 9, colour mode 1: hue 5 is warped to 10/3 (LeftRate 30/45); the
    // sector runs from 359 to 422, so 359 + 63 * (10/3) / 60 = 362.5 -> 2.5.
    CMapColorKV m;
    m.SetColorMode(1);
    m.SetModelTypeMode(9, 0, 5);
    // The rate is the target hue 30 over the original hue 45, so hues left of 45 are squeezed: 5 *
    // 30 / 45 = 10/3.
    QVERIFY(qAbs(m.MapColorDefPar.LeftRate[0] - 30.0 / 45.0) < 1e-12);
    double hsl[3] = {5.0, 0.5, 0.4};
    m.SectorWarp(hsl);
    // The warped hue of 362.5 passes a full turn and has to come back as 2.5.
    QVERIFY2(qAbs(hsl[0] - 2.5) < 1e-9, qPrintable(QString::number(hsl[0])));

    // User mode 1 on model 3: sector 0 has OrgHue = DstHue, rates 1, hues kept.
    CMapColorKV u;
    // The colour mode is left as the constructor set it. With equal original and target hues both
    // rates are 1, and the sector warp must then be an identity.
    u.SetModelTypeMode(3, 0, 1);
    QCOMPARE(u.MapColorDefPar.LeftRate[0], 1.0);
    QCOMPARE(u.MapColorDefPar.RightRate[0], 1.0);
    double h2[3] = {20.0, 0.5, 0.4};
    u.SectorWarp(h2);
    QVERIFY(qAbs(h2[0] - 20.0) < 1e-9);
}

// The triples are in blue, green, red order. Rows with data mode 0 list ink and rows with data
// mode 2 list light values, so pure red appears as (255, 255, 0) in the one and as (0, 0, 255) in
// the other.
void TstClrMaAlgo::kvFixedImage_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("userMode");
    QTest::addColumn<int>("colorMode");
    QTest::addColumn<int>("dataMode");
    QTest::addColumn<std::vector<Rgb>>("pixels");
    QTest::addColumn<std::vector<Triple>>("expect");
    // 2002-09, model 4: red keeps hue, lightness and saturation: (255, 255,
    // 0); gray 128 decodes to 0.21586, index 884, value 122, ink 133;
    // (30, 60, 200): hue 236.58 stays, table results 16, 51, 199.
    std::vector<Rgb> withYellow = kImage;
    // Yellow goes at the end so that the first eight expected triples still line up with the fixed
    // image. As ink it must use the blue channel only, (255, 0, 0).
    withYellow.push_back({255, 255, 0});
    QTest::newRow("2002-09 model 4") << 4 << 5 << 1 << 0 << withYellow
                                     << std::vector<Triple>{{255, 255, 0}, {56, 204, 239}, {161, 119, 58},
                                                            {133, 133, 133}, {197, 61, 161}, {108, 243, 196},
                                                            {0, 0, 0},       {247, 247, 247}, {255, 0, 0}};
    // The light value 122 is the complement of the ink 133 that the row above gives for the same
    // gray.
    QTest::newRow("2002-09 light") << 4 << 5 << 1 << 2 << std::vector<Rgb>{{128, 128, 128}}
                                   << std::vector<Triple>{{122, 122, 122}};
    // 2003-02, light values (DataMode 2).
    QTest::newRow("2003-02 model 3") << 3 << 5 << 1 << 2 << kImage
                                     << std::vector<Triple>{{0, 0, 255},    {201, 60, 32}, {99, 139, 201},
                                                            {128, 128, 128}, {64, 199, 108}, {152, 18, 66},
                                                            {255, 255, 255}, {0, 0, 8}};
    // Pure red picks up blue 35 because this setup puts the red primary at hue 359: that leaves
    // 1/60 of full blue, which the sRGB curve encodes as about 0.137, or 35 of 255.
    QTest::newRow("2003-02 model 9 original") << 9 << 5 << 1 << 2 << kImage
                                              << std::vector<Triple>{{35, 0, 255},    {202, 59, 26}, {103, 139, 201},
                                                                     {130, 130, 130}, {60, 200, 54}, {150, 17, 64},
                                                                     {255, 255, 255}, {1, 1, 1}};
    QTest::newRow("2003-02 model 9 redish") << 9 << 5 << 2 << 2 << kImage
                                            << std::vector<Triple>{{35, 0, 255},    {200, 58, 26}, {106, 140, 202},
                                                                   {129, 129, 129}, {60, 199, 54}, {149, 13, 62},
                                                                   {255, 255, 255}, {0, 0, 0}};
    // User mode 1 lightens the whole image: gray 128 rises to 144 and near-black 10 to 17.
    QTest::newRow("2003-02 model 9 none um1") << 9 << 1 << 0 << 2 << kImage
                                              << std::vector<Triple>{{0, 0, 255},    {210, 75, 38}, {117, 164, 208},
                                                                     {144, 144, 144}, {54, 208, 89}, {166, 27, 82},
                                                                     {255, 255, 255}, {17, 17, 17}};
    // Near-black ends with only red lifted, (0, 0, 8), as it does on models 3 and 10, while the
    // three model 9 rows keep it neutral.
    QTest::newRow("2003-02 model 6 um3") << 6 << 3 << 1 << 2 << kImage
                                         << std::vector<Triple>{{0, 0, 255},    {203, 62, 32}, {101, 134, 202},
                                                                {130, 130, 130}, {38, 201, 99}, {154, 19, 68},
                                                                {255, 255, 255}, {0, 0, 8}};
    QTest::newRow("2003-02 model 10 um7") << 10 << 7 << 1 << 2 << kImage
                                          << std::vector<Triple>{{0, 0, 255},    {195, 49, 24}, {86, 140, 195},
                                                                 {116, 116, 116}, {53, 193, 95}, {141, 13, 56},
                                                                 {255, 255, 255}, {0, 0, 8}};
    // Model 6 "Redish": the shaped output curves, ink.
    QTest::newRow("2003-02 model 6 redish ink") << 6 << 5 << 2 << 0 << kImage
                                                << std::vector<Triple>{{255, 255, 0},   {56, 211, 234}, {172, 136, 51},
                                                                       {143, 145, 137}, {231, 59, 170}, {118, 244, 200},
                                                                       {0, 0, 0},       {255, 255, 246}};
    // Black on model 3: red result 0 at L = 0 lifts to D[0] = 8, ink 247.
    QTest::newRow("2003-02 black") << 3 << 5 << 1 << 0 << std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}
                                   << std::vector<Triple>{{255, 255, 247}, {0, 0, 0}};
}

void TstClrMaAlgo::kvFixedImage()
{
    QFETCH(int, model);
    QFETCH(int, userMode);
    QFETCH(int, colorMode);
    QFETCH(int, dataMode);
    QFETCH(std::vector<Rgb>, pixels);
    QFETCH(std::vector<Triple>, expect);
    CMapColorKV m;
    m.SetColorMode(uint16_t(colorMode));
    m.SetModelTypeMode(uint32_t(model), 0, uint8_t(userMode));
    const std::vector<Triple> got = ConvertRow(m, &CMapColorKV::Convert, pixels, uint8_t(dataMode));
    QVERIFY2(got == expect, Show(got).constData());

    // Planar layout gives the same samples in three planes.
    std::vector<uint8_t> src = clrmatest::BgrRow(pixels);
    // In the planar layout a row is one byte per pixel rounded up to 4, so 9 pixels take 12 bytes
    // in each plane.
    const size_t s = (pixels.size() + 3) / 4 * 4;
    std::vector<uint8_t> planes(3 * s, 0xEE);
    // Media 0 has no second image, so three planes are enough. Only the planar bit is added to the
    // data mode, which makes the expected values the same as before.
    m.Convert(src.data(), planes.data(), uint32_t(src.size()), uint32_t(pixels.size()), 1, uint8_t(dataMode | 1));
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int k = 0; k < 3; ++k)
            QCOMPARE(int(planes[k * s + i]), expect[i][k]);
}

void TstClrMaAlgo::kvPassThroughLayouts()
{
    CMapColorKV m;
    m.SetModelTypeMode(4, 0, 0);
    QCOMPARE(ConvertRow(m, &CMapColorKV::Convert, {{30, 20, 10}}, 0), (std::vector<Triple>{{245, 235, 225}}));

    // 4-byte source, interleaved: outputs in the source's geometry, the
    // fourth byte untouched.
    const uint8_t src4[4] = {99, 10, 20, 30};
    // The buffer starts with known values, so the last byte shows whether the mapper leaves the
    // unused position of a 4-byte pixel alone.
    uint8_t dst4[4] = {1, 2, 3, 4};
    m.Convert(src4, dst4, 4, 1, 1, 4);
    // The source holds an unused byte, then red 10, green 20 and blue 30. The ink comes out blue
    // first from offset 0: 225, 235, 245, written here as E1, EB, F5.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(dst4), 4), QByteArray("\xE1\xEB\xF5\x04", 4));

    // Planar, 4-byte source, width 3, height 2: planes 8 bytes apart.
    uint8_t src[24];
    for (int i = 0; i < 24; ++i)
        src[i] = uint8_t(i);
    uint8_t dst[24];
    std::memset(dst, 0xEE, sizeof dst);
    m.Convert(src, dst, 12, 3, 2, 5);
    // Blue sits at offset 3 of each source pixel, so the first plane begins with 255 - 3, 255 - 7,
    // 255 - 11, and its second row starts at source byte 15 with 240. The 0xEE entries are row
    // padding, which must stay unwritten.
    const int expect[24] = {252, 248, 244, 0xEE, 240, 236, 232, 0xEE, 253, 249, 245, 0xEE,
                            241, 237, 233, 0xEE, 254, 250, 246, 0xEE, 242, 238, 234, 0xEE};
    for (int i = 0; i < 24; ++i)
        QCOMPARE(int(dst[i]), expect[i]);

    // A later user mode maps colours again.
    m.SetModelTypeMode(4, 0, 5);
    QCOMPARE(ConvertRow(m, &CMapColorKV::Convert, {{255, 0, 0}}, 0), (std::vector<Triple>{{255, 255, 0}}));
    // Models outside both generations write nothing.
    m.SetModelTypeMode(24, 0, 5);
    // Convert still returns true for such a model, so a caller cannot learn from the result that
    // the destination was left as it was.
    uint8_t one[4] = {1, 2, 3, 4};
    QVERIFY(m.Convert(src4, one, 4, 1, 1, 0));
    QCOMPARE(int(one[0]), 1);
}

void TstClrMaAlgo::kvRedishCurves()
{
    // Pass-through of model 6 "Redish": blue 192 -> Curve[192] = 56, red 128
    // -> CurveC[128] = 121, green 64 -> CurveM[64] = 192.
    CMapColorKV m;
    // User mode 0 lets the colours through unmapped, so what this test sees is the effect of the
    // output curves alone.
    m.SetColorMode(2);
    m.SetModelTypeMode(6, 0, 0);
    QCOMPARE(ConvertRow(m, &CMapColorKV::Convert, {{128, 64, 192}}, 0), (std::vector<Triple>{{56, 192, 121}}));
    // Light-high samples are the complement of the shaped ink curves.
    QCOMPARE(ConvertRow(m, &CMapColorKV::Convert, {{128, 64, 192}}, 2), (std::vector<Triple>{{199, 63, 134}}));
    // Colour mode 1: plain complement.
    m.SetColorMode(1);
    m.SetModelTypeMode(6, 0, 0);
    QCOMPARE(ConvertRow(m, &CMapColorKV::Convert, {{128, 64, 192}}, 0), (std::vector<Triple>{{63, 191, 127}}));
}

void TstClrMaAlgo::kvRepeatedPixels()
{
    // Runs and alternations give every pixel its own colour's result.
    for (int model : {4, 9}) {
        // Model 4 runs the 2002-09 generation and model 9 the 2003-02 one, so both per-pixel loops
        // are covered.
        CMapColorKV m;
        m.SetModelTypeMode(uint32_t(model), 0, 5);
        // Each colour is first converted alone to get its reference result.
        const std::vector<Triple> a = ConvertRow(m, &CMapColorKV::Convert, {{30, 60, 200}}, 0);
        const std::vector<Triple> b = ConvertRow(m, &CMapColorKV::Convert, {{200, 150, 100}}, 0);
        // The pattern has a pixel equal to its neighbour, a change of colour, and a return to a
        // colour seen earlier, the cases where a kept result could be given to the wrong pixel.
        const std::vector<Triple> got = ConvertRow(
            m, &CMapColorKV::Convert, {{30, 60, 200}, {30, 60, 200}, {200, 150, 100}, {30, 60, 200}, {30, 60, 200}}, 0);
        QCOMPARE(got, (std::vector<Triple>{a[0], a[0], b[0], a[0], a[0]}));
    }
}

void TstClrMaAlgo::wholeRowMatchesSinglePixels_data()
{
    // The first column picks the mapper class. The colour mode has no effect on the row for the
    // older mapper, which has no such setting in this test.
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("colorMode");
    QTest::newRow("older 5") << true << 5 << 0;
    QTest::newRow("2002-09") << false << 4 << 1;
    QTest::newRow("2003-02") << false << 3 << 1;
    QTest::newRow("2003-02 lightness") << false << 9 << 2;
}

void TstClrMaAlgo::wholeRowMatchesSinglePixels()
{
    // A long row drawn from a palette, with runs, returns and colours that
    // share memo slots: every pixel must come out as it does alone.
    QFETCH(bool, older);
    QFETCH(int, model);
    QFETCH(int, colorMode);
    std::vector<Rgb> palette;
    // The fixed seed makes the palette and the row the same in every run, so a failure can be
    // repeated.
    uint32_t seed = 7;
    // The comma operator first steps the generator, whose unsigned arithmetic wraps at 32 bits,
    // and then returns bits 16 to 23 of the new state.
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, uint8_t(seed >> 16); };
    for (int i = 0; i < 600; ++i)
        palette.push_back({next(), next(), next()});
    std::vector<Rgb> row;
    // About one pixel in seven comes from the first three palette entries, so those colours keep
    // returning. The others use next() * 600 / 256, at most 597, which stays inside the 600
    // entries.
    for (int i = 0; i < 5000; ++i)
        row.push_back(palette[(next() % 7 == 0) ? row.size() % 3 : next() * 600u / 256u]);
    CMapColorKVOld o;
    CMapColorKV k;
    o.CMSetModelTypeMode(uint32_t(model), 0, 5);
    k.SetColorMode(uint16_t(colorMode));
    k.SetModelTypeMode(uint32_t(model), 0, 5);
    const std::vector<Triple> whole = older ? ConvertRow(o, &CMapColorKVOld::CMConvert, row, 0)
                                            : ConvertRow(k, &CMapColorKV::Convert, row, 0);
    // Every seventh pixel is compared, 715 of the 5000. The single conversions use the mapper that
    // has already done the whole row, so results remembered from it must not change what a pixel
    // gets on its own.
    for (size_t i = 0; i < row.size(); i += 7) {
        const std::vector<Triple> one = older ? ConvertRow(o, &CMapColorKVOld::CMConvert, {row[i]}, 0)
                                              : ConvertRow(k, &CMapColorKV::Convert, {row[i]}, 0);
        QCOMPARE(whole[i], one[0]);
    }
}

// The ink column has one number per pixel, because gray media write the same value to all three
// channels.
void TstClrMaAlgo::kvGray_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("media");
    QTest::addColumn<int>("userMode");
    QTest::addColumn<std::vector<Rgb>>("pixels");
    QTest::addColumn<std::vector<int>>("ink");
    // gray values: red 77, green 153, blue 26, white 255; (128, 128, 128) is 128
    QTest::newRow("um0 media 2") << 9 << 2 << 0 << std::vector<Rgb>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}
                                 << std::vector<int>{178, 102, 229, 0};
    // set 1 of model 9 at gamma 1: 128 -> 116, ink 139
    QTest::newRow("9 media 2") << 9 << 2 << 5 << std::vector<Rgb>{{128, 128, 128}, {0, 0, 0}} << std::vector<int>{139, 255};
    // set 2 of model 6 (F = 232): 255 -> 255, 254 -> 231
    QTest::newRow("6 media 3") << 6 << 3 << 5 << std::vector<Rgb>{{255, 255, 255}, {254, 254, 254}}
                               << std::vector<int>{0, 24};
    // set 1 of models 3, 10, 12, 13 at gamma 1.5 / 1.65: x = (128/255)^(1/1.1),
    // trunc(((x - 0.15625) / 0.6875 * 0.84375 + 0.078125) * 255 + 0.5) = 138, ink 117
    QTest::newRow("3 media 2") << 3 << 2 << 5 << std::vector<Rgb>{{128, 128, 128}} << std::vector<int>{117};
}

void TstClrMaAlgo::kvGray()
{
    QFETCH(int, model);
    QFETCH(int, media);
    QFETCH(int, userMode);
    QFETCH(std::vector<Rgb>, pixels);
    QFETCH(std::vector<int>, ink);
    CMapColorKV m;
    m.SetModelTypeMode(uint32_t(model), uint8_t(media), uint8_t(userMode));
    // On media 3 the mapper also writes a second image; it lands in the spare half of ConvertRow's
    // buffer and is not checked here.
    const std::vector<Triple> got = ConvertRow(m, &CMapColorKV::Convert, pixels, 0);
    for (size_t i = 0; i < pixels.size(); ++i)
        QCOMPARE(got[i], (Triple{ink[i], ink[i], ink[i]}));
}

void TstClrMaAlgo::kvSecondPlaneTables()
{
    // One planar pixel per plane set; the first set holds (s0, s1, s2).
    auto second = [](const CMapColorKV& m, uint8_t s0, uint8_t s1, uint8_t s2, bool color, bool inv) {
        // The buffer stands for six planes of 4 bytes. In colour the first set fills planes 0 to 2
        // and the second planes 3 to 5; in gray the sets alternate, so sources are at 0, 8, 16 and
        // results at 4, 12, 20.
        uint8_t buf[6 * 4] = {};
        buf[0] = s0;
        buf[color ? 4 : 8] = s1;
        buf[color ? 8 : 16] = s2;
        m.DoSecondPlane(buf, 1, 1, 4, false, inv, color);
        return color ? Triple{buf[12], buf[16], buf[20]} : Triple{buf[4], buf[12], buf[20]};
    };
    CMapColorKV m;
    // The gray ramp of this model is (v - 127) / 121 * 255 + 0.5, truncated, so 128 gives 2. A
    // light-high sample takes the same ramp as ink: 100 is ink 155, which gives 59 and returns as
    // 196.
    m.SetModelTypeMode(4, 4, 5);
    // mixed (209, 23, 23); R(127, 121)[209] = trunc(82 / 121 * 255 + 0.5) = 173
    QCOMPARE(second(m, 255, 0, 0, true, false), (Triple{173, 0, 0}));
    // gray ramp of model 4: up to 127 -> 0, 128 -> 2, 248 and above -> 255
    QCOMPARE(second(m, 127, 128, 248, false, false), (Triple{0, 2, 255}));
    // mirrored for light-high samples: 6 -> 0, 100 -> 196, 127 -> 253
    QCOMPARE(second(m, 6, 100, 127, false, true), (Triple{0, 196, 253}));
    m.SetModelTypeMode(4, 0x84, 5);
    QCOMPARE(second(m, 255, 0, 0, true, false), (Triple{209, 23, 23})); // mug: mixing only
    m.SetModelTypeMode(9, 4, 5);
    // model 9: P(1.2), P(1.1), P(1) at 200 give 152, 159, 166
    QCOMPARE(second(m, 200, 200, 200, true, false), (Triple{152, 159, 166}));
    // Here 160 gives (160 - 95) / 153 * 255, about 108.3. Three equal samples are not altered by
    // the mixing, so the ramp can be read off directly.
    m.SetModelTypeMode(3, 4, 5);
    // models 3, 10, 12, 13: R(95, 153) at 160 -> 108
    QCOMPARE(second(m, 160, 160, 160, true, false), (Triple{108, 108, 108}));
}

void TstClrMaAlgo::kvSecondPlaneFillsSecondHalf_data()
{
    QTest::addColumn<int>("media");
    QTest::addColumn<int>("dataMode");
    QTest::newRow("colour interleaved") << 4 << 0;
    QTest::newRow("colour planar") << 4 << 1;
    QTest::newRow("gray interleaved") << 3 << 0;
    QTest::newRow("gray planar") << 3 << 1;
    QTest::newRow("colour 4-byte interleaved") << 4 << 4;
}

void TstClrMaAlgo::kvSecondPlaneFillsSecondHalf()
{
    QFETCH(int, media);
    QFETCH(int, dataMode);
    // A width of 5 is no multiple of 4, so every layout has padded rows: stride 16 for 3-byte
    // pixels and 8 for a plane.
    const uint32_t w = 5, h = 3;
    const uint32_t jmp = (dataMode & 4) ? 4 : 3;
    const uint32_t stride = (w * jmp + 3) / 4 * 4;
    std::vector<uint8_t> src(stride * h);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 37 + 200);
    // Size of the first image, and so the offset of the second: 72 bytes planar, 48 interleaved,
    // and 60 with 4-byte pixels, whose output keeps the source's stride of 20.
    const size_t firstSize = (dataMode & 1) ? 3 * 8 * h : stride * h;
    const size_t guard = 16;
    // The guard bytes behind both images must keep their fill value, which catches a write past
    // the end.
    std::vector<uint8_t> dst(2 * firstSize + guard, 0xEE);
    CMapColorKV m;
    m.SetModelTypeMode(4, uint8_t(media), 5);
    m.Convert(src.data(), dst.data(), stride, w, h, uint8_t(dataMode));
    // The second set is written behind the first, and nothing beyond it.
    bool wroteSecond = false;
    // One changed byte is enough here; the exact second-set values are the subject of
    // kvSecondPlaneTables.
    for (size_t i = firstSize; i < 2 * firstSize; ++i)
        wroteSecond |= dst[i] != 0xEE;
    QVERIFY(wroteSecond);
    for (size_t i = 2 * firstSize; i < dst.size(); ++i)
        QCOMPARE(int(dst[i]), 0xEE);
    if (dataMode == 1 && media == 3) {
        // pairs of (gray, second panel): planes 0, 2, 4 hold the same gray image
        for (size_t i = 0; i < 8 * h; ++i) {
            // A plane is 8 bytes by 3 rows. Whole planes are compared, padding included, which
            // works because unwritten bytes hold the same fill everywhere.
            QCOMPARE(dst[2 * 8 * h + i], dst[i]);
            QCOMPARE(dst[4 * 8 * h + i], dst[i]);
            QCOMPARE(dst[5 * 8 * h + i], dst[1 * 8 * h + i]);
        }
    }
    if (dataMode == 4) {
        // 4-byte pixels: the second image follows the first's pixel step
        for (uint32_t r = 0; r < h; ++r)
            for (uint32_t i = 0; i < w; ++i)
                QCOMPARE(int(dst[firstSize + r * stride + i * 4 + 3]), 0xEE);
    }
}

void TstClrMaAlgo::kvFadingStoredOnly()
{
    CMapColorKV m;
    // A negative top length is stored as 0, while the bottom length is kept as given.
    m.SetFadingLength(-5, 12);
    QCOMPARE(m.m_FadingTop, 0);
    QCOMPARE(m.m_FadingBtn, 12);
    m.SetModelTypeMode(4, 0, 5);
    const std::vector<Triple> before = ConvertRow(m, &CMapColorKV::Convert, kImage, 0);
    // New lengths after the first conversion must not change the output: they are stored but do
    // not take part in the mapping.
    m.SetFadingLength(100, 100);
    QCOMPARE(ConvertRow(m, &CMapColorKV::Convert, kImage, 0), before);
}

void TstClrMaAlgo::kvMugColourHasItsOwnTables()
{
    // A mug job in colour after another model converts exactly as the same
    // model without the mug flag (only the second plane set differs).
    CMapColorKV plain, mug;
    plain.SetModelTypeMode(6, 0, 5);
    // The mug mapper is first set up for another model and user mode, so anything left over from
    // that would show in the table comparison.
    mug.SetModelTypeMode(4, 0, 2);
    // 0x80 is the mug flag on media 0, so the first image must equal that of the plain mapper.
    mug.SetModelTypeMode(6, 0x80, 5);
    QVERIFY(mug.IfMug);
    QCOMPARE(std::memcmp(mug.TablesRGB, plain.TablesRGB, sizeof plain.TablesRGB), 0);
    QCOMPARE(std::memcmp(mug.TableInvsRGB, plain.TableInvsRGB, sizeof plain.TableInvsRGB), 0);
    QCOMPARE(ConvertRow(mug, &CMapColorKV::Convert, kImage, 0), ConvertRow(plain, &CMapColorKV::Convert, kImage, 0));
    // Gray media keep their gamma only: a mug on media 3 skips the media-3 step.
    CMapColorKV kk;
    // The result is 1.35, so model 6 keeps its reduction of 0.15 from the 1.5 of user mode 5,
    // which media 3 without the mug flag would undo.
    kk.SetModelTypeMode(6, 0x83, 5);
    QVERIFY(qAbs(kk.DstGammaT - 1.35) < 1e-12);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TstClrMaAlgo)
#include "tst_clrma_algo.moc"
