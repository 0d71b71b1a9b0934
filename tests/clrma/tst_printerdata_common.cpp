// The code both printer-data libraries compile in (the file wrapper and the
// printer job codes) and the HSL conversion of the colour mappers.
#include "CAFile.h"
#include "CConvertP.h"
#include "CMapColorProfile.h"
#include "KvPrinterCodes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

// Checks a file wrapper, printer naming tables and an RGB/HSL conversion against fixed expected
// values. Qt Test runs the private slots in declaration order; a slot ending in _data fills a
// table, and the slot of the same name without that ending runs once per row. No slot hands
// anything to another: each builds its own objects, and the file tests work in temporary
// directories of their own. A failed check leaves the slot at once, so later checks in it count on
// the earlier ones having held.
class TstPrinterDataCommon : public QObject
{
    Q_OBJECT

private slots:
    void fileWrapperModes();
    void fileWrapperSeekAndReopen();
    void modelNames_data();
    void modelNames();
    void printModeType_data();
    void printModeType();
    void hslFromRgb_data();
    void hslFromRgb();
    void rgbFromHsl_data();
    void rgbFromHsl();
    void hslRoundTrip();
};

void TstPrinterDataCommon::fileWrapperModes()
{
    // Declared before the wrapper, so it is destroyed after it: the stream is closed before the
    // directory is removed.
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + "/f.bin").toLocal8Bit();
    char data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    CAFile f;
    QVERIFY(f.Close()); // closed: nothing to do, still true
    // Mode 3 is refused, and the failed open must leave the object closed. The next attempt fails
    // for another reason, a parent directory that does not exist.
    QVERIFY(!f.Open(path.constData(), 3, 0));
    QVERIFY(!f.IsOpen());
    QVERIFY(!f.Open((dir.path() + "/missing/x").toLocal8Bit().constData(), CAFile::modeRead, 0));
    QVERIFY(!f.IsOpen());
    // Without an open stream both transfers report 0 rather than a negative error code.
    QCOMPARE(f.Read(data, 10), 0);
    QCOMPARE(f.Write(data, 10), 0);

    QVERIFY(f.Open(path.constData(), CAFile::modeWrite, 0));
    QCOMPARE(f.Write(data, 10), 1); // 1, not the byte count
    QCOMPARE(f.Read(data, 10), 0);
    QVERIFY(f.Close());
    // The size is taken only after Close, since buffered bytes may not have reached the file
    // earlier. It also shows that all 10 bytes were written, which the return value of 1 does not
    // tell.
    QCOMPARE(QFile(dir.path() + "/f.bin").size(), 10);

    QVERIFY(f.Open(path.constData(), CAFile::modeAppend, 0));
    QCOMPARE(f.Read(data, 10), 0); // appending never reads
    // Adds the first 5 bytes of data again, making 10 + 5 = 15. Byte 10 read back below must
    // therefore be 1, which proves that the append neither truncated nor overwrote the file.
    QCOMPARE(f.Write(data, 5), 1);
    QVERIFY(f.Close());

    char back[32] = {};
    QVERIFY(f.Open(path.constData(), CAFile::modeRead, 0));
    QCOMPARE(f.Read(back, 32), 15); // fewer at the end of the file
    QCOMPARE(back[10], char(1));
    QCOMPARE(f.Write(data, 1), 0);
    QVERIFY(f.Close());
}

void TstPrinterDataCommon::fileWrapperSeekAndReopen()
{
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + "/s.bin").toLocal8Bit();
    {
        // The inner scope destroys this QFile, which flushes and closes it, before the wrapper
        // opens the same path.
        QFile q(dir.path() + "/s.bin");
        QVERIFY(q.open(QIODevice::WriteOnly));
        q.write("0123456789");
    }
    CAFile f;
    QVERIFY(!f.Seek(0, CAFile::begin)); // closed
    QVERIFY(f.Open(path.constData(), CAFile::modeRead, 0));
    // An origin of 3 is refused even though the stream is open.
    QVERIFY(!f.Seek(0, 3));
    char c = 0;
    // Each digit equals its own offset, so the character read names the position. Here 10 - 3 = 7;
    // the read moves on to 8, and the next seek of -3 from there lands on 5.
    QVERIFY(f.Seek(-3, CAFile::end));
    QCOMPARE(f.Read(&c, 1), 1);
    QCOMPARE(c, '7');
    QVERIFY(f.Seek(-3, CAFile::current));
    QCOMPARE(f.Read(&c, 1), 1);
    QCOMPARE(c, '5');
    QVERIFY(f.Seek(2, CAFile::begin));
    QCOMPARE(f.Read(&c, 1), 1);
    QCOMPARE(c, '2');
    QVERIFY(!f.Seek(-20, CAFile::begin)); // the stream refuses
    // Opening again closes the stream held first; the destructor closes the
    // last one (the sanitizer build sees a leak otherwise).
    QVERIFY(f.Open(path.constData(), CAFile::modeRead, 0));
    // The old stream stood at offset 3 after reading '2', so getting '0' shows that reading
    // restarted at the beginning.
    QCOMPARE(f.Read(&c, 1), 1);
    QCOMPARE(c, '0');
}

void TstPrinterDataCommon::modelNames_data()
{
    // The column type must match the streamed values exactly, hence the u suffix on the model
    // numbers below. String literals are converted to QString by Qt Test itself.
    QTest::addColumn<uint>("model");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0u << "Others";
    QTest::newRow("3") << 3u << "428QK";
    // A number without a name of its own, inside the range or past its end, yields "Others"
    // instead of failing.
    QTest::newRow("12") << 12u << "Others";
    QTest::newRow("18") << 18u << "428 Mist";
    QTest::newRow("34") << 34u << "JOSA : DR881-customerize for long card";
    QTest::newRow("35") << 35u << "Others";
    QTest::newRow("41") << 41u << "Others";
    QTest::newRow("106") << 106u << "Mirabelago r627UU";
    QTest::newRow("110") << 110u << "Others";
}

void TstPrinterDataCommon::modelNames()
{
    QFETCH(uint, model);
    QFETCH(QString, name);
    QCOMPARE(QString::fromLatin1(kvprinter::ModelName(model)), name);
    // Every model name fits its buffer with its terminator.
    QVERIFY(std::strlen(kvprinter::ModelName(model)) < kvprinter::kModelNameSize);
}

// The same number can be named differently by model: colour mode 6 gives three names in the first
// three rows, and media byte 128 gives two.
void TstPrinterDataCommon::printModeType_data()
{
    QTest::addColumn<uint>("model");
    QTest::addColumn<int>("mediaByte");
    QTest::addColumn<int>("colorMode"); // given to GetColorTableName (remapped on row 9)
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("media");
    QTest::newRow("mug photo") << 24u << 128 << 6 << "T915" << "Kelv Classic(6)" << "Photo Paper";
    QTest::newRow("mug on 100") << 100u << 128 << 6 << "R627" << "Not support(6)" << "RMJ Paper";
    QTest::newRow("193") << 101u << 193 << 6 << "R827" << "Passport ID(6)" << "NDV Media Quality mode";
    QTest::newRow("card unknown") << 28u << 81 << 300 << "DR871" << "Unknown - Color Mode:300"
                                  << "Suvo Raxi media Quality mode";
    // 65535 is the largest value a uint16_t holds, so its five digits make the longest number this
    // text can carry.
    QTest::newRow("card widest") << 34u << 7 << 65535 << "JOSA : DR881-customerize for long card"
                                 << "Unknown - Color Mode:65535" << "Unknown";
    QTest::newRow("33 on card") << 16u << 0 << 33 << "DR861" << "Unknown - Color Mode:33" << "Photo Paper";
    QTest::newRow("33 on PT") << 31u << 0 << 33 << "R227" << "Unknown" << "Photo Paper";
    QTest::newRow("9 landscape") << 9u << 1 << 5 << "519QT" << "ICM" << "Sticker";
    QTest::newRow("9 unknown") << 9u << 0 << 300 << "519QT" << "No Color Preference" << "Photo Paper";
    QTest::newRow("card gen") << 32u << 2 << 258 << "DR971" << "General Yellow" << "K Paper";
    QTest::newRow("redish") << 27u << 4 << 2 << "425KF" << "Redish color mode" << "YMCYMC Paper";
}

void TstPrinterDataCommon::printModeType()
{
    QFETCH(uint, model);
    QFETCH(int, mediaByte);
    QFETCH(int, colorMode);
    QFETCH(QString, printer);
    QFETCH(QString, color);
    QFETCH(QString, media);
    CMapColorProfile p;
    p.SetModelTypeMode(model, uint8_t(mediaByte), 1);
    char slash[4] = {}, med[8] = {}, mode[4] = {}, mod[8] = {};
    // GetPrintModeType takes no model or mode, only output buffers, so the object has to be given
    // both by this call and the one before. The four strings filled here are not checked.
    p.GetColorTableName(uint16_t(colorMode), slash, med, mode, mod);
    // Buffers of exactly the documented sizes, fenced, so that an overrun shows.
    char a[kvprinter::kModelNameSize + 1], b[kvprinter::kColorModeNameSize + 1], c[kvprinter::kMediaNameSize + 1];
    // Filling the whole array, not just the fence byte, means that the terminator the comparisons
    // rely on must come from the call. A non-zero filler also exposes a terminator written one
    // byte too far.
    std::memset(a, 'x', sizeof a);
    std::memset(b, 'x', sizeof b);
    std::memset(c, 'x', sizeof c);
    p.GetPrintModeType(a, b, c);
    QCOMPARE(QString::fromLatin1(a), printer);
    QCOMPARE(QString::fromLatin1(b), color);
    QCOMPARE(QString::fromLatin1(c), media);
    QCOMPARE(a[kvprinter::kModelNameSize], 'x');
    QCOMPARE(b[kvprinter::kColorModeNameSize], 'x');
    QCOMPARE(c[kvprinter::kMediaNameSize], 'x');
}

void TstPrinterDataCommon::hslFromRgb_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("g");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("l");
    QTest::newRow("red") << 1.0 << 0.0 << 0.0 << 0.0 << 1.0 << 0.5;
    QTest::newRow("blue") << 0.0 << 0.0 << 1.0 << 240.0 << 1.0 << 0.5;
    // At a tie both candidate channels lead to the same hue. For yellow, counted in steps of 60
    // degrees, red gives 0 + 1 and green gives 2 - 1, both 60.
    QTest::newRow("yellow: tie to green") << 1.0 << 1.0 << 0.0 << 60.0 << 1.0 << 0.5;
    QTest::newRow("magenta: tie to blue") << 1.0 << 0.0 << 1.0 << 300.0 << 1.0 << 0.5;
    QTest::newRow("cyan: tie to blue") << 0.0 << 1.0 << 1.0 << 180.0 << 1.0 << 0.5;
    // Largest and smallest channel are equal, so a division by their difference would give NaN and
    // fail the comparison; hue and saturation are expected as 0.
    QTest::newRow("gray") << 0.5 << 0.5 << 0.5 << 0.0 << 0.0 << 0.5;
    // (0.8 - 0.6) / 0.6 = 1/3 below 0 -> 340; L = 0.5, S = 0.6
    QTest::newRow("negative hue wraps") << 0.8 << 0.2 << 0.4 << 340.0 << 0.6 << 0.5;
    // L = 0.7 > 0.5: S = 0.4 / (2 - 1.4)
    QTest::newRow("light") << 0.9 << 0.5 << 0.5 << 0.0 << 0.4 / 0.6 << 0.7;
}

void TstPrinterDataCommon::hslFromRgb()
{
    QFETCH(double, r);
    QFETCH(double, g);
    QFETCH(double, b);
    QFETCH(double, h);
    QFETCH(double, s);
    QFETCH(double, l);
    const CConvertP c;
    const double rgb[3] = {r, g, b};
    double hsl[3];
    c.RGBtoHSL_CM(rgb, hsl);
    // An absolute tolerance is used because QCOMPARE on doubles is relative and unsuitable where 0
    // is expected.
    QVERIFY2(qAbs(hsl[0] - h) < 1e-9, qPrintable(QString::number(hsl[0])));
    QVERIFY(qAbs(hsl[1] - s) < 1e-9);
    QVERIFY(qAbs(hsl[2] - l) < 1e-9);
}

// In the wrap row blue is taken at 359.6 - 120 = 239.6, just 0.4 degrees before the falling ramp
// ends at 240, which leaves 0.4 / 60 of the full height.
void TstPrinterDataCommon::rgbFromHsl_data()
{
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("l");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("g");
    QTest::addColumn<double>("b");
    // red at hue 120 (m2), green at 0 (m1), blue at -120 taken as 240 (m1)
    QTest::newRow("red") << 0.0 << 1.0 << 0.5 << 1.0 << 0.0 << 0.0;
    // With S = 0 the hue has no influence and every channel equals L.
    QTest::newRow("no saturation") << 200.0 << 0.0 << 0.3 << 0.3 << 0.3 << 0.3;
    // m2 = 0.95, m1 = 0.05: red 0.95, green 0.05, blue 0.05
    QTest::newRow("red 0.9") << 0.0 << 0.9 << 0.5 << 0.95 << 0.05 << 0.05;
    // hue 359.6 + 120 passes 360 and wraps to 119.6 -> m2 for red
    QTest::newRow("wrap above 360") << 359.6 << 1.0 << 0.5 << 1.0 << 0.0 << (0.4 / 60.0);
    // L = 0.75, S = 1: m2 = 1, m1 = 0.5
    QTest::newRow("light green") << 120.0 << 1.0 << 0.75 << 0.5 << 1.0 << 0.5;
}

void TstPrinterDataCommon::rgbFromHsl()
{
    QFETCH(double, h);
    QFETCH(double, s);
    QFETCH(double, l);
    QFETCH(double, r);
    QFETCH(double, g);
    QFETCH(double, b);
    const CConvertP c;
    const double hsl[3] = {h, s, l};
    double rgb[3];
    c.HSLtoRGB_CM(hsl, rgb);
    QVERIFY2(qAbs(rgb[0] - r) < 1e-9, qPrintable(QString::number(rgb[0])));
    QVERIFY2(qAbs(rgb[1] - g) < 1e-9, qPrintable(QString::number(rgb[1])));
    QVERIFY2(qAbs(rgb[2] - b) < 1e-9, qPrintable(QString::number(rgb[2])));
    // Hue 100 lies on the plateau that returns the second argument, 1.5, which is cut to 1. Hue
    // 300 lies past the ramp and returns the first, -0.5, which is raised to 0.
    QCOMPARE(CConvertP::FunRGB_CM(0.0, 1.5, 100.0), 1.0); // clamped
    QCOMPARE(CConvertP::FunRGB_CM(-0.5, 1.0, 300.0), 0.0);
}

void TstPrinterDataCommon::hslRoundTrip()
{
    // Every 8-bit colour on a coarse grid comes back to itself.
    const CConvertP c;
    // 15 divides 255, so each channel takes 18 values including both ends, and the grid covers
    // black, white and the greys between.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const double rgb[3] = {r / 255.0, g / 255.0, b / 255.0};
                double hsl[3], back[3];
                c.RGBtoHSL_CM(rgb, hsl);
                // The upper bound is exclusive: a full turn has to come out as 0, not 360.
                QVERIFY(hsl[0] >= 0.0 && hsl[0] < 360.0);
                c.HSLtoRGB_CM(hsl, back);
                for (int k = 0; k < 3; ++k)
                    QVERIFY(qAbs(back[k] - rgb[k]) < 1e-9);
            }
}

// Supplies main without needing a display. The moc include after it is required because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TstPrinterDataCommon)
#include "tst_printerdata_common.moc"
