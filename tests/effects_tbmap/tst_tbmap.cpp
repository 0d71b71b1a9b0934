// CKVTBMap5: tables, the chain, automatic corrections, stop flag and the
// kind-7 records.

#include "CKVTBMap5.h"
#include "CTableMapDoc.h"
#include "EffectsTestSupport.h"
#include "KVTool5.h"
#include "KvFileFormat.h"
#include "TestSupport.h"

#include <QImage>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdlib>
#include <cstring>

namespace {

// The range is -100 ... 100 and all fields not named here are 0, so whole blocks can be compared
// with memcmp after a round trip.
tagKVTBMAP_PARAM Level(int16_t val, uint8_t channel = 0)
{
    tagKVTBMAP_PARAM p;
    std::memset(&p, 0, sizeof(p));
    p.nVersion = 1;
    p.nChannel = channel;
    p.nMin = -100;
    p.nMax = 100;
    p.nVal = val;
    return p;
}

// A block whose level is exactly v (spans 127 above and 128 below, range
// -128 ... 127).
tagKVTBMAP_PARAM RawLevel(int v, uint8_t channel = 0)
{
    tagKVTBMAP_PARAM p = Level(0, channel);
    p.nMin = -128;
    p.nMax = 127;
    // The upper half counts from 128 and the lower half from 127: 255 becomes 127, 128 becomes 0,
    // 126 becomes -1 and 0 becomes -127.
    p.nVal = int16_t(v >= 128 ? v - 128 : v - 127);
    return p;
}

// a and b bound the input, p and q the output. Nothing is limited here, so a test can pass values
// that must be refused, such as a gamma of 0.
tagKVLEVELS_PARAM Levels(int ch, int a, int b, int p, int q, float g)
{
    tagKVLEVELS_PARAM l;
    std::memset(&l, 0, sizeof(l));
    l.nVersion = 1;
    l.nChannel = uint8_t(ch);
    l.lInLow = a;
    l.lInHigh = b;
    l.lOutLow = p;
    l.lOutHigh = q;
    l.fGamma = g;
    return l;
}

// The defaults come from InitAUTOCOLORParam on a throwaway object; only the mode and the picture
// are then replaced. The block keeps a bare pointer, so img must outlive its use, and it may be
// null for the refusal test.
tagAUTOCOLORRZ7_PARAM Auto(int mode, QImage* img)
{
    tagAUTOCOLORRZ7_PARAM a;
    CKVTBMap5 tmp(nullptr);
    tmp.InitAUTOCOLORParam(&a);
    a.nMode = uint8_t(mode);
    a.pSrcImage = img;
    return a;
}

// A fixed pattern drawn in ARGB32 and converted afterwards, so every format starts from the same
// colours. The alpha of 17 differs from the 200 used in a destination, which exposes a copied
// alpha byte.
QImage Ramp(int w, int h, QImage::Format f = QImage::Format_ARGB32)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x + y * w) % 256, (3 * x + y) % 256, (x * 7 + 5 * y) % 256, 17));
    return img.convertToFormat(f);
}

} // namespace

class TestTBMap : public QObject
{
    Q_OBJECT

private:
    // Creates and releases the objects that come from the built plug-in; the other tests construct
    // CKVTBMap5 or CMapTable directly.
    CKVTool5 m_tool;

    // The cast is not checked at run time, so the path must lead to the CKVTBMap5 plug-in. Callers
    // test the result for null and hand it back through ReleaseRZ7Class.
    CKVTBMap5* Load()
    {
        return static_cast<CKVTBMap5*>(m_tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKVTBMap5"));
    }

private slots:
    // ---- Plug-in contract ------------------------------------------------------------

    void newObjectHasNoTables()
    {
        CKVTBMap5* p = Load();
        QVERIFY(p);
        QImage src = Ramp(16, 8);
        QImage dst(16, 8, QImage::Format_ARGB32);
        dst.fill(QColor(0, 0, 0, 200));
        // -3 means that there are no tables yet. The types 0, 12 and 255 below are accepted with 1
        // but create none, so the same call still gives -3 after them.
        QCOMPARE(p->ApplyTBMap2Image(&src, &dst), -3);
        char any[4] = {};
        QCOMPARE(p->SetTBMapParam(0, any), 1);
        QCOMPARE(p->SetTBMapParam(12, any), 1);
        QCOMPARE(p->SetTBMapParam(255, any), 1);
        QCOMPARE(p->ApplyTBMap2Image(&src, &dst), -3);
        // Type 6 changes no colour, yet after it tables exist: the mapping now returns 1 and
        // reproduces the source.
        QCOMPARE(p->SetTBMapParam(6, any), 1);
        QCOMPARE(p->ApplyTBMap2Image(&src, &dst), 1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                QCOMPARE(qRgb(qRed(dst.pixel(x, y)), qGreen(dst.pixel(x, y)), qBlue(dst.pixel(x, y))),
                         qRgb(qRed(src.pixel(x, y)), qGreen(src.pixel(x, y)), qBlue(src.pixel(x, y))));
                QCOMPARE(qAlpha(dst.pixel(x, y)), 200); // only the colour bytes
            }
        m_tool.ReleaseRZ7Class(&p);
    }

    void argumentChecks()
    {
        CKVTBMap5* p = Load();
        QVERIFY(p);
        char any[4] = {};
        QCOMPARE(p->SetTBMapParam(1, nullptr), -2);
        // Tables must exist before the picture checks, or a -2 below could not be told from the -3
        // of an object without tables.
        QCOMPARE(p->SetTBMapParam(6, any), 1);
        QImage a = Ramp(10, 10), b(10, 11, QImage::Format_ARGB32), c = Ramp(10, 10, QImage::Format_RGB32);
        QImage d = Ramp(10, 10, QImage::Format_RGB16);
        QCOMPARE(p->ApplyTBMap2Image(nullptr, &a), -2);
        QCOMPARE(p->ApplyTBMap2Image(&a, &b), -2);
        // ARGB32 and RGB32 both use 32 bits a pixel, but the two formats must be equal, not just
        // equally wide.
        QCOMPARE(p->ApplyTBMap2Image(&a, &c), -2);
        // Size and format agree here, so the refusal is due to the 16-bit format itself.
        QCOMPARE(p->ApplyTBMap2Image(&d, &d), -2);
        QCOMPARE(p->ApplyTBMap2Image(&a, &a), 1);
        tagAUTOCOLORRZ7_PARAM ac = Auto(1, nullptr);
        QCOMPARE(p->SetTBMapParam(11, &ac), -2);
        ac.pSrcImage = &d;
        QCOMPARE(p->SetTBMapParam(11, &ac), -2);
        tagKVGAMMA_PARAM g = {0.0f};
        QCOMPARE(p->SetTBMapParam(5, &g), -2);
        g.fGamma = -1.0f;
        QCOMPARE(p->SetTBMapParam(5, &g), -2);
        // A null block gives -3 here, unlike the -2 that SetTBMapParam returns for one.
        QCOMPARE(p->InitAUTOCOLORParam(nullptr), -3);
        m_tool.ReleaseRZ7Class(&p);
    }

    void initAutoColor()
    {
        tagAUTOCOLORRZ7_PARAM a;
        // A non-zero fill makes every field that InitAUTOCOLORParam leaves unset visible in the
        // checks below.
        std::memset(&a, 0x5a, sizeof(a));
        CKVTBMap5 t(nullptr);
        QCOMPARE(t.InitAUTOCOLORParam(&a), 1);
        QCOMPARE(int(a.nVersion), 1);
        QCOMPARE(int(a.nMode), 1);
        QCOMPARE(int(a.nMinPercent), 5);
        // The limits count in thousandths, not hundredths: in a picture of 1000 pixels they stand
        // for the 5th and the 995th pixel.
        QCOMPARE(int(a.nMaxPercent), 995);
        QCOMPARE(a.pSrcImage, static_cast<QImage*>(nullptr));
        QCOMPARE(int(a.nReserved[7]), 0);
    }

    // ---- Tables ----------------------------------------------------------------------

    void level_data()
    {
        QTest::addColumn<int>("val");
        QTest::addColumn<int>("level");
        QTest::newRow("-100") << -100 << 0;
        QTest::newRow("0") << 0 << 128;
        QTest::newRow("100") << 100 << 255;
        // The two sides of 0 are not mirror images: 1 gives 128 + 127 / 100 = 129.27, cut to 129,
        // while -1 already drops to 126.
        QTest::newRow("-1") << -1 << 126;
        QTest::newRow("1") << 1 << 129;
    }
    void level()
    {
        QFETCH(int, val);
        QFETCH(int, level);
        QCOMPARE(TBMapLevel(Level(int16_t(val))), level);
        // The same level must come back from the wider range: 126 is stored as -1 and 255 as 127.
        QCOMPARE(TBMapLevel(RawLevel(level)), level);
    }

    void tables_data()
    {
        QTest::addColumn<int>("kind"); // 1 brightness, 2 contrast, 5 final
        QTest::addColumn<int>("v");
        QTest::addColumn<QList<int>>("inputs");
        QTest::addColumn<QList<int>>("outputs");
        // Brightness adds half the distance from 128, cut to a whole number: (255 - 128) / 2 = 63,
        // so 191 gives 254 and 192 is the first input to reach 255.
        QTest::newRow("brightness 255") << 1 << 255 << QList<int>{0, 100, 191, 192, 255} << QList<int>{63, 163, 254, 255, 255};
        // Here the shift is (0 - 128) / 2 = -64: 64 and everything below it ends at 0, and 255
        // falls to 191.
        QTest::newRow("brightness 0") << 1 << 0 << QList<int>{0, 64, 65, 255} << QList<int>{0, 0, 1, 191};
        QTest::newRow("brightness 128") << 1 << 128 << QList<int>{0, 77, 255} << QList<int>{0, 77, 255};
        // Inputs 63 ... 192 are spread over the whole range: 191 gives (191 - 63) x 255 / 129 =
        // 253, and 127 gives 126.5, rounded to 127.
        QTest::newRow("contrast 255") << 2 << 255 << QList<int>{0, 62, 63, 127, 191, 192, 255}
                                      << QList<int>{0, 0, 0, 127, 253, 255, 255};
        QTest::newRow("contrast 0") << 2 << 0 << QList<int>{0, 128, 255} << QList<int>{64, 128, 191};
        // The final rows carry kind 8; tables() sends every kind other than 1 and 2 to TBMapFinal.
        QTest::newRow("final 255") << 8 << 255 << QList<int>{0, 100, 254, 255} << QList<int>{0, 100, 255, 255};
        // The low end doubles the input: 127 gives 254, and 128 would give 256 and is limited to
        // 255.
        QTest::newRow("final 1") << 8 << 1 << QList<int>{0, 1, 127, 128} << QList<int>{0, 2, 254, 255};
    }
    void tables()
    {
        QFETCH(int, kind);
        QFETCH(int, v);
        QFETCH(QList<int>, inputs);
        QFETCH(QList<int>, outputs);
        uint16_t t[256];
        if (kind == 1)
            TBMapBrightness(t, v);
        else if (kind == 2)
            TBMapContrast(t, v);
        else
            TBMapFinal(t, v);
        // Inputs and outputs are paired by position, so both lists of a row need the same length.
        for (int k = 0; k < inputs.size(); ++k)
            QCOMPARE(int(t[inputs[k]]), outputs[k]);
    }

    void gammaCurves()
    {
        uint16_t t[256];
        TBMapGammaCurve(t, 1.0);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t[i]), i);
        // The second argument is the exponent itself, hence the reciprocal of the gamma. A pure
        // power curve would give 20 at input 1 and 58 at 10; the toe holds them down to 4 and 40,
        // and from 32 on the power curve applies.
        TBMapGammaCurve(t, 1.0 / double(2.2f)); // the toe for the first 32 entries
        QCOMPARE(int(t[1]), 4);
        QCOMPARE(int(t[10]), 40);
        QCOMPARE(int(t[31]), 97);
        QCOMPARE(int(t[32]), 99);
        QCOMPARE(int(t[128]), 186);
        QCOMPARE(int(t[255]), 255);
        // Level 128 is neutral. An exponent above 1 darkens the middle tones and one below 1
        // lightens them, so a higher level means a lighter picture.
        QCOMPARE(TBMapLevelExponent(128), 1.0);
        QCOMPARE(TBMapLevelExponent(0), 3.0);
        QCOMPARE(TBMapLevelExponent(255), 0.2);
    }

    void levels_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("p");
        QTest::addColumn<int>("q");
        QTest::addColumn<QList<int>>("inputs");
        QTest::addColumn<QList<int>>("outputs");
        // With no width between the bounds the table becomes a step: up to 100 gives 0, above it
        // 255, and nothing is divided by b - a = 0.
        QTest::newRow("a = b = 100") << 100 << 100 << 0 << 255 << QList<int>{0, 100, 101, 255} << QList<int>{0, 0, 255, 255};
        // Results are cut, not rounded: 51 gives 255 / 100 = 2.55, so 2, and 100 gives 127.5, so
        // 127.
        QTest::newRow("stretch 50 ... 150") << 50 << 150 << 0 << 255 << QList<int>{50, 51, 100, 150, 151}
                                            << QList<int>{0, 2, 127, 255, 255};
        // Input 1 gives 20 + 200 / 255 = 20.78, which is cut to 20.
        QTest::newRow("output 20 ... 220") << 0 << 255 << 20 << 220 << QList<int>{0, 1, 255} << QList<int>{20, 20, 220};
        QTest::newRow("out of range limited") << -10 << 300 << -5 << 400 << QList<int>{0, 255} << QList<int>{0, 255};
        QTest::newRow("b below a: unchanged") << 200 << 100 << 0 << 255 << QList<int>{0, 150, 255} << QList<int>{0, 150, 255};
    }
    void levels()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, p);
        QFETCH(int, q);
        QFETCH(QList<int>, inputs);
        QFETCH(QList<int>, outputs);
        uint16_t t[256];
        // TBMapLevels may leave the table as it finds it (the row with b below a), so the table
        // needs defined contents first.
        TBMapIdentity(t);
        TBMapLevels(t, a, b, p, q, 1.0);
        for (int k = 0; k < inputs.size(); ++k)
            QCOMPARE(int(t[inputs[k]]), outputs[k]);
    }

    void levelsWithToe()
    {
        uint16_t t[256];
        TBMapIdentity(t);
        // The last argument is the gamma, not the exponent that TBMapGammaCurve takes. The toe
        // reaches 97 at 30 and the power curve gives 97 at 31, so the two parts meet without a
        // step down.
        TBMapLevels(t, 0, 255, 0, 255, double(2.2f)); // e = 0.4545: the toe below 255 / 8 = 31
        QCOMPARE(int(t[0]), 0);
        QCOMPARE(int(t[1]), 4);
        QCOMPARE(int(t[10]), 40);
        QCOMPARE(int(t[30]), 97);
        QCOMPARE(int(t[31]), 97);
        QCOMPARE(int(t[100]), 166);
        QCOMPARE(int(t[255]), 255);
        // A gamma of 0 or below is refused and changes nothing.
        CKVTBMap5 m(nullptr);
        tagKVLEVELS_PARAM l = Levels(3, 0, 255, 0, 255, 0.0f);
        QCOMPARE(m.SetTBMapParam(7, &l), -2);
        QImage img(1, 1, QImage::Format_RGB32);
        // -3 shows that the refused block did not create tables in the new object either.
        QCOMPARE(m.ApplyTBMap2Image(&img, &img), -3);
    }

    // ---- The chain -----------------------------------------------------------------

    void negativeComesFirst()
    {
        // Level 200 adds (200 - 128) / 2 = 36.
        tagKVTBMAP_PARAM b200 = RawLevel(200);
        char any[4] = {};
        CMapTable one, two;
        QCOMPARE(one.SetParam(9, any), 1);
        QCOMPARE(one.SetParam(1, &b200), 1);
        QCOMPARE(two.SetParam(1, &b200), 1);
        QCOMPARE(two.SetParam(9, any), 1);
        // Compose joins the tables in a fixed order, whatever the order of the SetParam calls, and
        // Output is read after it.
        QVERIFY(one.Compose());
        QVERIFY(two.Compose());
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i) {
                // The order shows at the ends: negative first turns 255 into 0 and then 36, while
                // brightness first would limit 255 + 36 to 255 and invert that to 0.
                QCOMPARE(int(one.Output(c)[i]), std::min(255 - i + 36, 255));
                QCOMPARE(int(two.Output(c)[i]), int(one.Output(c)[i]));
            }
    }

    void channelBrightnessAndRgb888()
    {
        // Channels follow byte positions, not colour names. In a little-endian 32-bit pixel byte 2
        // is red, but in RGB888 it is blue, so the same block brightens another colour there.
        CKVTBMap5 t(nullptr);
        tagKVTBMAP_PARAM ch0 = RawLevel(255, 0); // +63 on channel 0 (byte 2)
        QCOMPARE(t.SetTBMapParam(3, &ch0), 1);
        tagKVTBMAP_PARAM bad = RawLevel(255, 3); // no such channel: nothing changes
        QCOMPARE(t.SetTBMapParam(3, &bad), 1);
        QImage img(2, 1, QImage::Format_RGB888);
        img.scanLine(0)[0] = 10; // red of RGB888 is byte 0: channel 2
        img.scanLine(0)[1] = 20;
        img.scanLine(0)[2] = 30; // blue of RGB888 is byte 2: channel 0
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
        QCOMPARE(int(img.scanLine(0)[0]), 10);
        QCOMPARE(int(img.scanLine(0)[1]), 20);
        // 30 + 63 = 93. The other two bytes stay as they were, which also shows that the block for
        // channel 3 was ignored although it returned 1.
        QCOMPARE(int(img.scanLine(0)[2]), 93);
    }

    void monochrome()
    {
        CKVTBMap5 t(nullptr);
        tagKVMONO_PARAM m;
        std::memset(&m, 0, sizeof(m));
        m.nMode = 3;
        QCOMPARE(t.SetTBMapParam(10, &m), 1);
        QImage img(1, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, qRgb(255, 0, 0));
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
        // Mode 3 turns the red into grey 77 and then adds its cast of +3 on channel 0.
        QCOMPARE(img.pixel(0, 0), qRgb(80, 77, 77));
        // Grey with a cool cast: +3 on channel 2 as well from now on.
        m.nMode = 2;
        QCOMPARE(t.SetTBMapParam(10, &m), 1);
        img.setPixel(0, 0, qRgb(100, 100, 100));
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
        QCOMPARE(img.pixel(0, 0), qRgb(103, 100, 103));
        // Mode 0 ends the conversion to grey but leaves the casts of the earlier modes in force:
        // 10, 20, 30 keeps its colours and gains 3 on red and blue. ResetAll is what removes them.
        m.nMode = 0;
        QCOMPARE(t.SetTBMapParam(10, &m), 1);
        img.setPixel(0, 0, qRgb(10, 20, 30));
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
        QCOMPARE(img.pixel(0, 0), qRgb(13, 20, 33));
        QCOMPARE(t.ResetAll(), 1);
        img.setPixel(0, 0, qRgb(10, 20, 30));
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
        QCOMPARE(img.pixel(0, 0), qRgb(10, 20, 30));
    }

    void resetAndAccumulate()
    {
        CKVTBMap5 t(nullptr);
        tagKVTBMAP_PARAM b = RawLevel(160); // +16
        tagKVTBMAP_PARAM c = RawLevel(130); // stretch by 1
        tagKVGAMMA_PARAM g = {1.0f};
        QCOMPARE(t.SetTBMapParam(1, &b), 1);
        QCOMPARE(t.SetTBMapParam(5, &g), 1);
        b = RawLevel(140); // replaces the brightness table: +6
        QCOMPARE(t.SetTBMapParam(1, &b), 1);
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setPixel(0, 0, qRgba(100, 0, 250, 255));
        // The second brightness replaces the first: 100 gives 106, not 122, and 250 + 6 is limited
        // to 255.
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
        QCOMPARE(img.pixel(0, 0), qRgba(106, 6, 255, 255));
        QCOMPARE(t.SetTBMapParam(2, &c), 1);
        img.setPixel(0, 0, qRgba(100, 0, 250, 255));
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
        // Contrast works on the brightened value: 0 becomes 6, then (6 - 1) x 255 / 253 = 5.04, so
        // 5. In the opposite order 0 would stay 0 and end at 6.
        QCOMPARE(img.pixel(0, 0), qRgba(106, 5, 255, 255));
        // After a reset the object still has tables, now neutral ones: the mapping returns 1 and
        // not the -3 of a new object.
        QCOMPARE(t.ResetAll(), 1);
        img.setPixel(0, 0, qRgba(100, 0, 250, 255));
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
        QCOMPARE(img.pixel(0, 0), qRgba(100, 0, 250, 255));
    }

    // The flag stops the next mapping after its first row, until a
    // SetTBMapParam or ResetAll clears it.
    void stopFlag()
    {
        CKVTBMap5 t(nullptr);
        char any[4] = {};
        QCOMPARE(t.SetTBMapParam(9, any), 1);
        // No mapping is running at this point; the flag stays set and takes effect in the next
        // one.
        QCOMPARE(t.StopProcess(), 1);
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(qRgb(10, 10, 10));
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), -1);
        QCOMPARE(img.pixel(0, 0), qRgb(245, 245, 245));
        QCOMPARE(img.pixel(0, 1), qRgb(10, 10, 10));
        // The negative tables are still in place, so this run inverts the first row again, back to
        // 10, and stops there.
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), -1); // Apply does not clear it
        // Type 6 leaves the negative as it is and serves here to clear the flag, so the next run
        // reaches the last row.
        QCOMPARE(t.SetTBMapParam(6, any), 1);
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
        QCOMPARE(img.pixel(0, 2), qRgb(245, 245, 245));
        QCOMPARE(t.StopProcess(), 1);
        QCOMPARE(t.ResetAll(), 1);
        QCOMPARE(t.ApplyTBMap2Image(&img, &img), 1);
    }

    // Blocks of any content never take the tables outside 0 ... 255.
    void anyBlockIsSafe()
    {
        // A fixed seed repeats the same sequence of blocks with a given C library, so a failure
        // can be reproduced.
        std::srand(11);
        CMapTable t;
        QImage img = Ramp(31, 7);
        for (int k = 0; k < 2000; ++k) {
            uint8_t block[144];
            for (uint8_t& b : block)
                b = uint8_t(std::rand());
            // Types 1 ... 10 only: the block of type 11 holds a picture pointer, and random bytes
            // would make that a wild address.
            const int type = 1 + std::rand() % 10;
            const int r = t.SetParam(uint8_t(type), block);
            // Random contents may be refused, for example a gamma of 0 or below, so -2 is as
            // acceptable as 1.
            QVERIFY(r == 1 || r == -2);
            // Tables pile up for a hundred rounds between resets, so combinations of many random
            // settings are composed as well.
            if (k % 100 == 0)
                t.ResetAll();
            QVERIFY(t.Compose());
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 256; ++i)
                    QVERIFY(t.Output(c)[i] <= 255);
        }
        QCOMPARE(t.Apply(&img, &img), 1);
    }

    // ---- Automatic correction ------------------------------------------------------------

    void autoLevelsPerChannel()
    {
        // 1000 pixels: red spread evenly over 0 ... 255, green within 20 ... 25,
        // blue within 60 ... 160.
        QImage img(100, 10, QImage::Format_RGB32);
        // Red holds 4 pixels at value 0 and 8 up to value 1, which passes 5, so lo is 1. Up to 253
        // there are 993 and up to 254 there are 997, which passes 995, so hi is 254.
        for (int i = 0; i < 1000; ++i)
            img.setPixel(i % 100, i / 100, qRgb(i * 256 / 1000, 20 + i % 6, 60 + i % 101));
        CMapTable t;
        tagAUTOCOLORRZ7_PARAM a = Auto(1, &img);
        QCOMPARE(t.SetParam(11, &a), 1);
        QVERIFY(t.m_boLevelsApplied);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t.m_chLevels[1][i]), i); // green: hi - lo < 10
        // red: lo = 1 (5 pixels at 0 and 1 reach 5), hi = 254
        QCOMPARE(int(t.m_chLevels[0][1]), 0);
        QCOMPARE(int(t.m_chLevels[0][2]), 1); // 1 / 253 x 255
        QCOMPARE(int(t.m_chLevels[0][3]), 2);
        QCOMPARE(int(t.m_chLevels[0][254]), 255);
        // blue: lo = 60, hi = 160: a plain stretch
        QCOMPARE(int(t.m_chLevels[2][60]), 0);
        // (110 - 60) x 255 / 100 = 127.5, cut to 127.
        QCOMPARE(int(t.m_chLevels[2][110]), 127);
        QCOMPARE(int(t.m_chLevels[2][161]), 255);
    }

    void autoLevelsKeepGreyGrey()
    {
        QImage img(50, 20, QImage::Format_ARGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 50; ++x) {
                const int v = 40 + (x * 3 + y) % 120;
                img.setPixel(x, y, qRgb(v, v, v));
            }
        // Each mode gets a new object, so no table of an earlier mode can take part in the result.
        for (int mode = 1; mode <= 4; ++mode) {
            CKVTBMap5 t(nullptr);
            tagAUTOCOLORRZ7_PARAM a = Auto(mode, &img);
            QCOMPARE(t.SetTBMapParam(11, &a), 1);
            // The copy already has the alpha bytes of the source, so a difference found below
            // comes from the colours.
            QImage out = img.copy();
            QCOMPARE(t.ApplyTBMap2Image(&img, &out), 1);
            bool changed = false;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 50; ++x) {
                    const QRgb p = out.pixel(x, y);
                    QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
                    changed = changed || p != img.pixel(x, y);
                }
            // An unchanged picture would also be grey throughout; this makes sure that the
            // correction did something.
            QVERIFY(changed);
        }
    }

    void autoContrastLevel_data()
    {
        QTest::addColumn<int>("bright"); // value of the brightest 5 % of the pixels
        QTest::addColumn<int>("level");
        // The first three rows fit 128 + 2 x (256 - bright): 255 gives 130, 250 gives 140, and 192
        // gives 256, limited to 255. At 128 the result is the lowest level instead.
        QTest::newRow("255") << 255 << 130;
        QTest::newRow("250") << 250 << 140;
        QTest::newRow("192") << 192 << 255;
        QTest::newRow("128") << 128 << 0;
    }
    void autoContrastLevel()
    {
        QFETCH(int, bright);
        QFETCH(int, level);
        QImage img(100, 10, QImage::Format_RGB32);
        img.fill(qRgb(10, 10, 10));
        // 50 of the 1000 pixels are bright. The 950 dark ones do not reach the upper limit of 995,
        // so the bright value decides the level.
        for (int x = 0; x < 50; ++x)
            img.setPixel(x, 0, qRgb(bright, bright, bright));
        CMapTable t;
        tagAUTOCOLORRZ7_PARAM a = Auto(3, &img);
        QCOMPARE(t.SetParam(11, &a), 1);
        QVERIFY(t.m_boContrastApplied);
        // The level itself is not looked at; the stored table is compared with one built directly
        // for the expected level.
        uint16_t expect[256];
        TBMapContrast(expect, level);
        QVERIFY(std::memcmp(expect, t.m_contrast, sizeof(expect)) == 0);
    }

    void equalisation()
    {
        // A flat black image: C[255] = C[0], the table stays as it was.
        QImage flat(20, 20, QImage::Format_RGB32);
        flat.fill(qRgb(0, 0, 0));
        CMapTable t;
        tagAUTOCOLORRZ7_PARAM a = Auto(4, &flat);
        QCOMPARE(t.SetParam(11, &a), 1);
        QVERIFY(t.m_boEqualise);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t.m_equal[i]), i);
        // Two values, half each.
        QImage two(20, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                two.setPixel(x, y, x < 10 ? qRgb(50, 50, 50) : qRgb(200, 200, 200));
        a.pSrcImage = &two;
        QCOMPARE(t.SetParam(11, &a), 1);
        QCOMPARE(int(t.m_equal[0]), 0);
        // Half of the 400 pixels lie at or below 50: 200 x 255 / 400 = 127.5, rounded to 128. No
        // pixels follow until 200, so the entry at 199 is the same.
        QCOMPARE(int(t.m_equal[50]), 128);
        QCOMPARE(int(t.m_equal[199]), 128);
        QCOMPARE(int(t.m_equal[200]), 255);
        QVERIFY(t.Compose());
        QCOMPARE(int(t.Output(0)[50]), 128);
        // A flat image of another value: every value below it maps to 0.
        flat.fill(qRgb(90, 90, 90));
        // Unlike the black picture, this one has no pixels at 0, so C[0] is 0 and C[255] is 400:
        // the table jumps from 0 to 255 at 90.
        a.pSrcImage = &flat;
        QCOMPARE(t.SetParam(11, &a), 1);
        QCOMPARE(int(t.m_equal[89]), 0);
        QCOMPARE(int(t.m_equal[90]), 255);
        // A later mode ends the equalisation.
        a.nMode = 2;
        QCOMPARE(t.SetParam(11, &a), 1);
        QVERIFY(!t.m_boEqualise);
    }

    void modesKeepEachOthersTables()
    {
        QImage img(100, 10, QImage::Format_RGB32);
        for (int i = 0; i < 1000; ++i)
            img.setPixel(i % 100, i / 100, qRgb(60 + i % 101, 60 + i % 101, 60 + i % 101));
        CMapTable t;
        tagAUTOCOLORRZ7_PARAM a = Auto(1, &img);
        QCOMPARE(t.SetParam(11, &a), 1);
        uint16_t levels[256];
        std::memcpy(levels, t.m_chLevels[0], sizeof(levels));
        // The table must differ from the neutral one, or the comparison after the mode change
        // would prove nothing.
        QVERIFY(levels[110] != 110);
        a.nMode = 3;
        QCOMPARE(t.SetParam(11, &a), 1);
        QVERIFY(std::memcmp(levels, t.m_chLevels[0], sizeof(levels)) == 0);
        // Mode 3 switches the levels off by their flag but keeps the table contents.
        QVERIFY(!t.m_boLevelsApplied);
        QVERIFY(t.m_boContrastApplied);
    }

    // ---- Records ----------------------------------------------------------------------

    void recordRoundTrips()
    {
        CKVTBMap5* p = Load();
        QVERIFY(p);
        QTemporaryFile file;
        QVERIFY(file.open());
        // These five types share one block layout. The records are written one after another into
        // a single file and must be read back in the same order.
        const int types[] = {1, 2, 3, 4, 8};
        for (int ty : types) {
            // The values differ from type to type, so a mixed-up record shows. Type 8 gives -136,
            // below nMin, and must still come back unchanged.
            tagKVTBMAP_PARAM b = Level(int16_t(-17 * ty), uint8_t(ty % 3));
            b.nOffsetN = uint8_t(ty);
            b.nOffsetP = uint8_t(2 * ty);
            QCOMPARE(p->Save(&file, uint8_t(ty), &b), 1);
        }
        tagKVGAMMA_PARAM g = {2.2f};
        QCOMPARE(p->Save(&file, 5, &g), 1);
        tagKVLEVELS_PARAM lv = Levels(4, 12, 200, 3, 250, 1.8f);
        // The spare byte is not stored: after loading, the expected block has it set back to 0.
        lv.bSpare3[0] = 7;
        QCOMPARE(p->Save(&file, 7, &lv), 1);
        tagKVMONO_PARAM m;
        std::memset(&m, 0, sizeof(m));
        m.nVersion = 1;
        m.nMode = 2;
        m.nParam = 9;
        m.fParam1 = 0.5f;
        m.fParam3 = -3.25f;
        QCOMPARE(p->Save(&file, 10, &m), 1);
        QImage img(2, 2, QImage::Format_RGB32);
        tagAUTOCOLORRZ7_PARAM a = Auto(4, &img);
        a.nMinPercent = 10;
        a.nMaxPercent = 990;
        QCOMPARE(p->Save(&file, 11, &a), 1);
        char any[8] = {};
        QCOMPARE(p->Save(&file, 6, any), 1);
        QCOMPARE(p->Save(&file, 9, any), 1);

        file.seek(0);
        for (int ty : types) {
            tagKVTBMAP_PARAM b;
            // A fill of 0xff shows any byte that Load leaves out. Only the version is set
            // beforehand, because Load compares the stored version with the caller's.
            std::memset(&b, 0xff, sizeof(b));
            b.nVersion = 1;
            QCOMPARE(p->Load(&file, uint8_t(ty), &b), 1);
            tagKVTBMAP_PARAM e = Level(int16_t(-17 * ty), uint8_t(ty % 3));
            e.nOffsetN = uint8_t(ty);
            e.nOffsetP = uint8_t(2 * ty);
            QVERIFY(std::memcmp(&b, &e, sizeof(b)) == 0);
        }
        struct { float f; uint32_t tail; } g2 = {0.0f, 0xdeadbeef};
        QCOMPARE(p->Load(&file, 5, &g2), 1);
        QCOMPARE(g2.f, 2.2f);
        QCOMPARE(g2.tail, 0xdeadbeefu); // only the 4-byte float is written
        tagKVLEVELS_PARAM lv2;
        std::memset(&lv2, 0, sizeof(lv2));
        QCOMPARE(p->Load(&file, 7, &lv2), 1);
        lv.bSpare3[0] = 0;
        QVERIFY(std::memcmp(&lv2, &lv, sizeof(lv)) == 0);
        QCOMPARE(lv2.fGamma, 1.8f);
        tagKVMONO_PARAM m2;
        std::memset(&m2, 0, sizeof(m2));
        QCOMPARE(p->Load(&file, 10, &m2), 1);
        QVERIFY(std::memcmp(&m2, &m, sizeof(m)) == 0);
        tagAUTOCOLORRZ7_PARAM a2;
        std::memset(&a2, 0, sizeof(a2));
        // Starts as a valid pointer to show that Load sets it to null; the caller has to supply
        // the picture again.
        a2.pSrcImage = &img;
        QCOMPARE(p->Load(&file, 11, &a2), 1);
        QCOMPARE(int(a2.nMode), 4);
        QCOMPARE(int(a2.nMinPercent), 10);
        QCOMPARE(int(a2.nMaxPercent), 990);
        QCOMPARE(a2.pSrcImage, static_cast<QImage*>(nullptr));
        char before[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        char after[8];
        std::memcpy(after, before, 8);
        // Types 6 and 9 have no parameters: Load reads their header and leaves the caller's bytes
        // alone.
        QCOMPARE(p->Load(&file, 6, after), 1);
        QCOMPARE(p->Load(&file, 9, after), 1);
        QVERIFY(std::memcmp(before, after, 8) == 0);
        // Reading to the exact end shows that every Load took as many bytes as its Save wrote.
        QCOMPARE(file.pos(), file.size());
        m_tool.ReleaseRZ7Class(&p);
    }

    void recordLayout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("tag1");
        QTest::addColumn<int>("tag2");
        QTest::addColumn<int>("firstId");
        QTest::newRow("1") << 1 << 7 << 0 << 0xAA01;
        QTest::newRow("8") << 8 << 7 << 0 << 0xAE01;
        QTest::newRow("5") << 5 << 0 << 1 << 0xED01;
        QTest::newRow("6") << 6 << 0 << 0 << 0;
        // Six TAG1 entries and one TAG2 entry make 10 + 8 x 7 = 66 bytes.
        QTest::newRow("7") << 7 << 6 << 1 << 0xBA01;
        QTest::newRow("10") << 10 << 3 << 3 << 0xCA01;
        QTest::newRow("11") << 11 << 4 << 0 << 0xDA01;
    }
    void recordLayout()
    {
        QFETCH(int, type);
        QFETCH(int, tag1);
        QFETCH(int, tag2);
        QFETCH(int, firstId);
        CKVTBMap5 t(nullptr);
        QTemporaryFile file;
        QVERIFY(file.open());
        char block[256] = {1};
        std::memset(block + 128, 0, 128);
        QCOMPARE(t.Save(&file, uint8_t(type), block), 1);
        file.seek(0);
        const QByteArray b = file.readAll();
        QCOMPARE(b.size(), 10 + 8 * (tag1 + tag2));
        KV_FILE_HEADER h;
        std::memcpy(&h, b.constData(), 10);
        QCOMPARE(int(h.sID), 7);
        QCOMPARE(int(h.sTag1Count), tag1);
        QCOMPARE(int(h.sTag2Count), tag2);
        // Type 6 consists of the header alone and has no first entry. For type 5 the first entry
        // is a TAG2, but the id can be read through KV_FILE_TAG1 all the same.
        if (tag1 + tag2) {
            KV_FILE_TAG1 e;
            std::memcpy(&e, b.constData() + 10, 8);
            QCOMPARE(int(e.sTagID), firstId);
        }
        // The TAG2 entries follow all the TAG1 entries, and their type 7 marks a float value.
        if (tag2) {
            KV_FILE_TAG2 e;
            std::memcpy(&e, b.constData() + 10 + 8 * tag1, 8);
            QCOMPARE(int(e.sTagType), 7);
        }
    }

    void bigEndianMonochrome()
    {
        // Kind 7 with three integer and three float entries, high bytes first: 1.5 is stored as 3F
        // C0 00 00, so Load has to swap the floats as well as the integers.
        tessel::test::BigEndianRecord r(7, 3, 3);
        r.Tag(0xCA01, 2, 1);
        r.Tag(0xCA02, 2, 3);
        r.Tag(0xCA03, 2, 77);
        const float fs[3] = {1.5f, -2.0f, 0.125f};
        for (int i = 0; i < 3; ++i)
            r.TagFloat(uint16_t(0xCA04 + i), fs[i]);
        QTemporaryFile file;
        QVERIFY(tessel::test::OpenWithBytes(file, r.Bytes()));
        CKVTBMap5 t(nullptr);
        tagKVMONO_PARAM m;
        std::memset(&m, 0, sizeof(m));
        QCOMPARE(t.Load(&file, 10, &m), 1);
        QCOMPARE(int(m.nMode), 3);
        QCOMPARE(int(m.nParam), 77);
        QCOMPARE(m.fParam1, 1.5f);
        QCOMPARE(m.fParam2, -2.0f);
        QCOMPARE(m.fParam3, 0.125f);
    }

    void recordFailures()
    {
        tessel::test::MessageRecorderScope rec;
        CKVTBMap5 t(nullptr);
        tagKVTBMAP_PARAM b = Level(5);
        QTemporaryFile file;
        QVERIFY(file.open());
        // Save refuses the types 0 and 12 with -2, although SetTBMapParam accepts them with 1.
        QCOMPARE(t.Save(&file, 0, &b), -2);
        QCOMPARE(t.Save(&file, 12, &b), -2);
        QCOMPARE(t.Load(&file, 1, nullptr), -2);
        QCOMPARE(t.Load(nullptr, 1, &b), -2);

        KvFileMessages msg = KvFileMessages::ForPrefix("X");
        // Kind 6 in an otherwise valid header: Load must reject the record for its kind alone.
        QCOMPARE(KvWriteFileHeader(&file, 6, 0, 0, msg), 1);
        file.seek(0);
        QCOMPARE(t.Load(&file, 1, &b), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: File format error!"});
        rec.clear();

        // TAG2 entries missing: the caller's block is untouched.
        QTemporaryFile cut;
        QVERIFY(cut.open());
        // The header promises one entry of each sort, but only the TAG1 follows, so Load fails
        // after part of the data has been read.
        QCOMPARE(KvWriteFileHeader(&cut, 7, 1, 1, msg), 1);
        QCOMPARE(KvWriteTag1(&cut, 0xBA02, 2, 1, msg), 1);
        cut.seek(0);
        tagKVLEVELS_PARAM lv = Levels(2, 1, 2, 3, 4, 2.0f);
        const tagKVLEVELS_PARAM before = lv;
        QCOMPARE(t.Load(&cut, 7, &lv), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: Can't Read KV_FILE_TAG2!"});
        QVERIFY(std::memcmp(&before, &lv, sizeof(lv)) == 0);
        rec.clear();

        // An older stored version is copied and reported.
        QTemporaryFile ok;
        QVERIFY(ok.open());
        QCOMPARE(t.Save(&ok, 2, &b), 1);
        ok.seek(0);
        tagKVTBMAP_PARAM newer = Level(0);
        // The caller expects version 2 and the file holds 1. The -1 therefore does not mean that
        // nothing was loaded: nVal is 5 afterwards, and no message is issued.
        newer.nVersion = 2;
        QCOMPARE(t.Load(&ok, 2, &newer), -1);
        QCOMPARE(int(newer.nVal), 5);
        QCOMPARE(rec.count(), 0);

        // A second handle opened for reading only makes every write fail.
        QFile ro(ok.fileName());
        QVERIFY(ro.open(QIODevice::ReadOnly));
        tagKVGAMMA_PARAM g = {1.0f};
        QCOMPARE(t.Save(&ro, 5, &g), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: Write KV_FILE_HEADER error!"});
        rec.clear();
        // Called directly because Save already gives up at the header and would not get as far as
        // an entry.
        QCOMPARE(t.WriteTag2(&ro, 0xED01, 7, 1.0f), -1);
        QCOMPARE(rec.texts(), QStringList{"MonScene: Write KV_FILE_TAG2 error!"});
    }
};

QTEST_GUILESS_MAIN(TestTBMap)
#include "tst_tbmap.moc"
