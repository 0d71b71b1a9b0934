// Photos as phones, cameras and programs write them, on the real station
// window under a virtual X server with a window manager: each kind chosen
// with Load File (its own folder typed into the folder tree), its cell
// looked at, sent, and its unit read back from the scene file and compared
// with the picture as a viewer shows it; a photo changed after it was
// chosen is told in a box when its job ends. A few kinds also come in a
// kiosk order over FTP. Only X input goes in.
//
// The photos of 100 and 200 megapixels take minutes to write and read: they
// join the table with TESSEL_JOURNEY_LARGE_KINDS=1 (the imaging and road
// tests read them headless on every run).

#include "HostilePictures.h"
#include "JourneyScreen.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "PhonePhotos.h"
#include "PhotoFiles.h"
#include "StationJourney.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

#include <functional>

namespace {

using namespace journey;
using namespace picturetest;

const QString kWarningTitle = QStringLiteral("Warning");

// Bands over gradients, the same at every size: a flip, a shift, a grey or
// a stretched part shows.
void PatternRow(int w, int h, int y, uchar* p, int iComponents = 3)
{
    const int iBandY = y * 6 / h;
    for (int x = 0; x < w; ++x) {
        uchar* q = p + x * iComponents;
        q[0] = ((x * 8 / w + iBandY) & 1) ? 220 : 30;
        q[1] = uchar(qint64(x) * 255 / w);
        q[2] = uchar(qint64(y) * 255 / h);
    }
}

QImage Pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        PatternRow(w, h, y, image.scanLine(y));
    return image;
}

// The pattern at no more than 1200 pixels across, kept in proportion: what
// the unit is compared with.
QImage Model(int w, int h)
{
    const QSize model = w > 1200 ? QSize(1200, std::max(1, int(qint64(h) * 1200 / w))) : QSize(w, h);
    return Pattern(model.width(), model.height());
}

QByteArray PatternJpeg(int w, int h, bool bProgressive, bool b444, int iQuality = 80)
{
    phonephotos::JpegKind kind;
    kind.boProgressive = bProgressive;
    kind.iQuality = iQuality;
    kind.iLumaH = kind.iLumaV = b444 ? 1 : 2;
    return phonephotos::EncodeJpegRows(w, h, kind, [&](int y, JSAMPLE* p) { PatternRow(w, h, y, p); });
}

// The picture with its alpha falling from opaque at the left to clear at
// the right: a viewer shows it over white paper.
QImage WithAlpha(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            p[x] = qRgba(qRed(p[x]), qGreen(p[x]), qBlue(p[x]), 255 - x * 200 / image.width());
    }
    return image;
}

QImage OverWhite(const QImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(0, 0, image);
    return out;
}

// A GIF of the picture in a table of 6 x 6 x 6 colours (nine-bit codes, the
// table cleared every 200 pixels), and the picture as the table gives it.
QImage InCube(const QImage& picture)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            p[x] = qRgb((qRed(p[x]) * 5 + 127) / 255 * 51, (qGreen(p[x]) * 5 + 127) / 255 * 51,
                        (qBlue(p[x]) * 5 + 127) / 255 * 51);
    }
    return out;
}

// With a second frame, the first frame's colours turned over: an animated
// GIF, which a viewer's still shows at its first frame.
QByteArray CubeGif(const QImage& picture, bool bSecondFrame = false)
{
    QByteArray table;
    for (int i = 0; i < 256; ++i) {
        const int c = std::min(i, 215);
        table.append(char(c / 36 * 51)).append(char(c / 6 % 6 * 51)).append(char(c % 6 * 51));
    }
    QByteArray out = GifOpening(quint16(picture.width()), quint16(picture.height()), char(0xf7), table, 8);
    GifCodes codes(9);
    const QImage cube = InCube(picture);
    int i = 0;
    for (int y = 0; y < cube.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(cube.constScanLine(y));
        for (int x = 0; x < cube.width(); ++x, ++i) {
            if (i % 200 == 0)
                codes.put(256);
            codes.put(quint32(qRed(p[x]) / 51 * 36 + qGreen(p[x]) / 51 * 6 + qBlue(p[x]) / 51));
        }
    }
    codes.put(257);
    AppendGifDataAndEnd(out, codes.finish());
    if (!bSecondFrame)
        return out;
    // The frame's data, then the second frame in place of the trailer.
    out.chop(1);
    QImage turned = picture;
    turned.invertPixels();
    const QByteArray second = CubeGif(turned);
    const int iFrame = int(second.indexOf(',', 13 + 768));
    return out + second.mid(iFrame);
}

// The picture as an editor leaves it: its colours turned over, its sides
// kept.
QImage Edited(const QImage& picture)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    out.invertPixels();
    return out;
}

// What becomes of a photo between its choice and Send.
enum class After { Nothing, PixelsChanged, SidesChanged };
// What the station does with it.
enum class Outcome { Prints, RefusedAtLoad, ToldAtSend };

struct Kind
{
    QString strFolder; // the card's folder, typed into the folder tree
    QString strFile;
    std::function<QByteArray()> bytes;
    std::function<QImage()> viewer; // the picture as a viewer shows it
    After after = After::Nothing;
    Outcome outcome = Outcome::Prints;
};

QList<Kind> Kinds()
{
    QList<Kind> kinds;
    const auto jpegKind = [&](const QString& strFolder, int w, int h, bool bProgressive, bool b444,
                              Outcome outcome = Outcome::Prints) {
        kinds.append({strFolder, strFolder + QStringLiteral(".jpg"),
                      [=] { return PatternJpeg(w, h, bProgressive, b444); }, [=] { return Model(w, h); },
                      After::Nothing, outcome});
    };
    kinds.append({QStringLiteral("motion"), QStringLiteral("PXL_MP.jpg"),
                  [] { return phonephotos::MotionPhoto(PatternJpeg(4032, 3024, false, false), phonephotos::PhoneVideo(4 << 20)); },
                  [] { return Model(4032, 3024); }});
    kinds.append({QStringLiteral("trailer"), QStringLiteral("DSC_TRAILER.jpg"),
                  [] {
                      return phonephotos::PhoneTrailer(PatternJpeg(3000, 2000, false, true), phonephotos::NoiseBytes(300000)) +
                             QByteArray(65536, '\0');
                  },
                  [] { return Model(3000, 2000); }});
    kinds.append({QStringLiteral("tiffrgb"), QStringLiteral("scan.tif"),
                  [] { return phonephotos::EncodeTiff(Pattern(1800, 1200), QImage::Format_RGB888, true); },
                  [] { return Pattern(1800, 1200); }});
    kinds.append({QStringLiteral("deeptiff"), QStringLiteral("scan16.tif"),
                  [] { return phonephotos::EncodeTiff(Pattern(1800, 1200), QImage::Format_RGBX64, false); },
                  [] { return Pattern(1800, 1200); }});
    kinds.append({QStringLiteral("alpha"), QStringLiteral("cutout.png"),
                  [] { return Encoded(WithAlpha(Pattern(1500, 1000)), "png"); },
                  [] { return OverWhite(WithAlpha(Pattern(1500, 1000))); }});
    kinds.append({QStringLiteral("gif"), QStringLiteral("anim.gif"), [] { return CubeGif(Pattern(900, 600)); },
                  [] { return InCube(Pattern(900, 600)); }});
    kinds.append({QStringLiteral("png16"), QStringLiteral("deep.png"),
                  [] { return Encoded(Pattern(1500, 1000).convertToFormat(QImage::Format_RGBX64), "png"); },
                  [] { return Pattern(1500, 1000); }});
    kinds.append({QStringLiteral("animated"), QStringLiteral("loop.gif"), [] { return CubeGif(Pattern(900, 600), true); },
                  [] { return InCube(Pattern(900, 600)); }});
    kinds.append({QStringLiteral("cmyk"), QStringLiteral("press.jpg"),
                  [] { return tessel::test::EncodeJpegKind(Pattern(1800, 1200), 4, false); },
                  [] { return QImage::fromData(tessel::test::EncodeJpegKind(Pattern(1800, 1200), 4, false)); }});
    kinds.append({QStringLiteral("greyjpeg"), QStringLiteral("grey.jpg"),
                  [] { return tessel::test::EncodeJpegKind(Pattern(1800, 1200), 1, true); },
                  [] { return Pattern(1800, 1200).convertToFormat(QImage::Format_Grayscale8); }});
    kinds.append({QStringLiteral("tiffalpha"), QStringLiteral("layer.tif"),
                  [] { return phonephotos::EncodeTiff(WithAlpha(Pattern(1500, 1000)), QImage::Format_RGBA64, true); },
                  [] { return OverWhite(WithAlpha(Pattern(1500, 1000))); }});
    kinds.append({QStringLiteral("alphapng16"), QStringLiteral("layer16.png"),
                  [] { return Encoded(WithAlpha(Pattern(1500, 1000)).convertToFormat(QImage::Format_RGBA64), "png"); },
                  [] { return OverWhite(WithAlpha(Pattern(1500, 1000))); }});
    kinds.append({QStringLiteral("greypng16"), QStringLiteral("grey16.png"),
                  [] { return Encoded(Pattern(1500, 1000).convertToFormat(QImage::Format_Grayscale16), "png"); },
                  [] { return Pattern(1500, 1000).convertToFormat(QImage::Format_Grayscale8); }});
    kinds.append({QStringLiteral("greyalpha16"), QStringLiteral("mask16.png"),
                  [] {
                      QImage grey = WithAlpha(Pattern(1500, 1000).convertToFormat(QImage::Format_Grayscale8));
                      return Encoded(grey.convertToFormat(QImage::Format_RGBA64), "png");
                  },
                  [] { return OverWhite(WithAlpha(Pattern(1500, 1000).convertToFormat(QImage::Format_Grayscale8))); }});
    kinds.append({QStringLiteral("palette"), QStringLiteral("indexed.png"),
                  [] { return Encoded(WithAlpha(InCube(Pattern(1200, 800))).convertToFormat(QImage::Format_Indexed8), "png"); },
                  [] { return OverWhite(WithAlpha(InCube(Pattern(1200, 800))).convertToFormat(QImage::Format_Indexed8)); }});
    // A portrait panorama: its cell and its print take the landscape turn
    // (a quarter clockwise).
    kinds.append({QStringLiteral("tallpano"), QStringLiteral("tallpano.jpg"),
                  [] { return PatternJpeg(1500, 12000, false, false); },
                  [] { return Model(1500, 12000).transformed(QTransform().rotate(90)); }});
    jpegKind(QStringLiteral("mp24base"), 6000, 4000, false, false);
    jpegKind(QStringLiteral("mp24prog"), 6000, 4000, true, true);
    jpegKind(QStringLiteral("mp48base"), 8000, 6000, false, true);
    jpegKind(QStringLiteral("mp48prog"), 8000, 6000, true, false);
    jpegKind(QStringLiteral("pano8"), 12000, 1500, false, false);
    jpegKind(QStringLiteral("pano10"), 30000, 3000, true, false);
    if (qEnvironmentVariableIntValue("TESSEL_JOURNEY_LARGE_KINDS")) {
        kinds.append({QStringLiteral("bigpng"), QStringLiteral("big.png"),
                      [] { return Encoded(Pattern(7800, 7800), "png"); }, [] { return Model(7800, 7800); }});
        kinds.append({QStringLiteral("bigalpha"), QStringLiteral("bigalpha.png"),
                      [] { return Encoded(WithAlpha(Pattern(7000, 7000)), "png"); },
                      [] { return OverWhite(WithAlpha(Model(7000, 7000))); }});
        kinds.append({QStringLiteral("bigtiff16"), QStringLiteral("big16.tif"),
                      [] { return phonephotos::EncodeTiff(Pattern(5600, 5600), QImage::Format_RGBX64, false); },
                      [] { return Model(5600, 5600); }, After::Nothing, Outcome::RefusedAtLoad});
        kinds.append({QStringLiteral("bigtiff"), QStringLiteral("big.tif"),
                      [] { return phonephotos::EncodeTiff(Pattern(8000, 6000), QImage::Format_RGB888, true); },
                      [] { return Model(8000, 6000); }});
        kinds.append({QStringLiteral("deep5000"), QStringLiteral("deep5000.tif"),
                      [] { return phonephotos::EncodeTiff(Pattern(5000, 5000), QImage::Format_RGBX64, false); },
                      [] { return Model(5000, 5000); }});
        kinds.append({QStringLiteral("deepalpha5000"), QStringLiteral("deepalpha5000.tif"),
                      [] { return phonephotos::EncodeTiff(WithAlpha(Pattern(5000, 5000)), QImage::Format_RGBA64, true); },
                      [] { return OverWhite(WithAlpha(Model(5000, 5000))); }});
        jpegKind(QStringLiteral("mp100base"), 12248, 8165, false, true);
        jpegKind(QStringLiteral("mp100prog"), 12248, 8165, true, true);
        jpegKind(QStringLiteral("mp200base"), 17320, 11547, false, false);
        jpegKind(QStringLiteral("mp200prog"), 17320, 11547, true, false);
        jpegKind(QStringLiteral("mp200full"), 17320, 11547, true, true, Outcome::RefusedAtLoad);
    }
    kinds.append({QStringLiteral("edited"), QStringLiteral("IMG_EDIT.jpg"),
                  [] { return PatternJpeg(2400, 1600, false, false); },
                  [] { return Edited(Pattern(2400, 1600)); }, After::PixelsChanged});
    kinds.append({QStringLiteral("replaced"), QStringLiteral("IMG_SWAP.jpg"),
                  [] { return PatternJpeg(2400, 1600, false, false); }, [] { return QImage(); }, After::SidesChanged,
                  Outcome::ToldAtSend});
    return kinds;
}

} // namespace

class TestJourneyKinds : public QObject, public StationJourney
{
    Q_OBJECT

private slots:
    void initTestCase() { StartJourney(); }
    void cleanupTestCase() { StopJourney(); }
    void kindFromLoadFile_data();
    void kindFromLoadFile();
    void kindInAKioskOrder_data();
    void kindInAKioskOrder();

private:
    const QList<Kind> m_kinds = Kinds();

    // The one order folder made since lstBefore, once its marker is
    // written; its unit as its scene file renders it, compared with the
    // middle of the picture a viewer shows at the page's proportions.
    void CheckUnit(const QStringList& lstBefore, const QImage& viewer, const QString& strShot);
    // F1, the folder typed into the folder tree and opened, every file
    // selected, Ok.
    void LoadFolder(const QString& strFolder, const QString& strShot);
};

void TestJourneyKinds::CheckUnit(const QStringList& lstBefore, const QImage& viewer, const QString& strShot)
{
    QString strOrder;
    WaitForNewFinishedOrder(lstBefore, &strOrder);
    if (QTest::currentTestFailed())
        return;
    const QString strFolder = OrderFolder(strOrder);
    const QStringList lstUnits = QDir(strFolder).entryList({QStringLiteral("*.kvs")}, QDir::Files);
    QCOMPARE(lstUnits.size(), 1);
    const UnitPages pages(m_driver->ProgramFolder(), strFolder);
    const QImage unit = pages.Page(lstUnits.first());
    QVERIFY(!unit.isNull());
    unit.save(QStringLiteral(TESSEL_JOURNEY_SHOTS) + QLatin1Char('/') + strShot + QStringLiteral("-unit.png"));
    const QImage expected = PageOfPicture(viewer, unit.size());
    const double dMean = tessel::test::MeanDifference(unit, expected);
    QVERIFY2(dMean < 8.0, qPrintable(QStringLiteral("%1: mean difference %2").arg(strShot).arg(dMean)));
    qInfo("%s: mean difference %.2f", qPrintable(strShot), dMean);
}

void TestJourneyKinds::LoadFolder(const QString& strFolder, const QString& strShot)
{
    QString strDialog;
    OpenLoadFileFolder(strFolder, &strDialog);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(ClickInClient(strDialog, kFileList.center()));
    QVERIFY(m_driver->Key(QStringLiteral("ctrl+a")));
    m_driver->Shot(strShot + QStringLiteral("-load-file"));
    QVERIFY(ClickInClient(strDialog, QPoint(500 + 50, 475 + 20)));
    JOURNEY_WAIT(!Shown(kLoadFileTitle), 10000);
}

void TestJourneyKinds::kindFromLoadFile_data()
{
    QTest::addColumn<int>("kind");
    for (int i = 0; i < m_kinds.size(); ++i)
        QTest::newRow(qPrintable(m_kinds[i].strFolder)) << i;
}

// Each kind through Load File: one that prints shows no import warning, and
// its unit is the picture as a viewer shows it; one refused is told in a box
// at its load; one changed after its choice is told in a box when its job
// ends, no unit of it made.
void TestJourneyKinds::kindFromLoadFile()
{
    QFETCH(int, kind);
    const Kind& k = m_kinds.at(kind);
    QVERIFY(StationRunning());
    const QString strShot = QStringLiteral("kinds-") + k.strFolder;
    const QString strCard = m_driver->Root() + QLatin1Char('/') + k.strFolder;
    const QString strPath = strCard + QLatin1Char('/') + k.strFile;
    QVERIFY(QDir().mkpath(strCard));
    const QByteArray bytes = k.bytes();
    if (bytes.isEmpty())
        QSKIP("no writer for this kind");
    QVERIFY(tessel::test::WriteBytes(strPath, bytes));
    const QStringList lstBefore = OrderFolders();
    LoadFolder(k.strFolder, strShot);
    if (QTest::currentTestFailed())
        return;
    if (k.outcome == Outcome::RefusedAtLoad) {
        JOURNEY_WAIT(Shown(kWarningTitle), 120000);
        m_driver->Shot(strShot + QStringLiteral("-refused"));
        QVERIFY(m_driver->Focus(m_driver->FirstWindow(kWarningTitle)));
        QVERIFY(m_driver->Key(QStringLiteral("Return")));
        JOURNEY_WAIT(!Shown(kWarningTitle), 10000);
        QImage last;
        JOURNEY_WAIT(m_driver->Painted(&last), 30000);
        m_driver->Shot(strShot + QStringLiteral("-after-refusal"));
        return;
    }
    WaitForWorkDialog();
    QVERIFY(!Shown(kWarningTitle));
    m_driver->Shot(strShot + QStringLiteral("-work"));
    if (k.after == After::PixelsChanged)
        QVERIFY(tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(Edited(Pattern(2400, 1600)), 95)));
    else if (k.after == After::SidesChanged)
        QVERIFY(tessel::test::WriteBytes(strPath, PatternJpeg(1600, 2400, false, false)));
    SendShownWork();
    if (k.outcome == Outcome::ToldAtSend) {
        QString strOrder;
        WaitForNewFinishedOrder(lstBefore, &strOrder);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_WAIT(Shown(kWarningTitle), 30000);
        m_driver->Shot(strShot + QStringLiteral("-told"));
        QCOMPARE(QDir(OrderFolder(strOrder)).entryList({QStringLiteral("*.kvs")}, QDir::Files), QStringList());
        QVERIFY(m_driver->Focus(m_driver->FirstWindow(kWarningTitle)));
        QVERIFY(m_driver->Key(QStringLiteral("Return")));
        JOURNEY_WAIT(!Shown(kWarningTitle), 10000);
        return;
    }
    CheckUnit(lstBefore, k.viewer(), strShot);
    QVERIFY(!Shown(kWarningTitle));
    m_driver->Shot(strShot + QStringLiteral("-sent"));
}

void TestJourneyKinds::kindInAKioskOrder_data()
{
    QTest::addColumn<int>("kind");
    for (int i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i].strFolder == QLatin1String("motion") || m_kinds[i].strFolder == QLatin1String("deeptiff") ||
            m_kinds[i].strFolder == QLatin1String("alpha") || m_kinds[i].strFolder == QLatin1String("tiffalpha") ||
            m_kinds[i].strFolder == QLatin1String("alphapng16") || m_kinds[i].strFolder == QLatin1String("gif") ||
            m_kinds[i].strFolder == QLatin1String("pano8"))
            QTest::newRow(qPrintable(m_kinds[i].strFolder)) << i;
}

// A few kinds as a kiosk's 4x6 print: uploaded, loaded through the
// kiosk-order button, sent; one unit, the picture as a viewer shows it.
void TestJourneyKinds::kindInAKioskOrder()
{
    QFETCH(int, kind);
    const Kind& k = m_kinds.at(kind);
    QVERIFY(StationRunning());
    QTemporaryDir stage;
    const QString strData = QStringLiteral("kiosk") + k.strFolder;
    const QString strName = k.strFile.toLower();
    QList<tessel::test::KioskJob> jobs(1);
    jobs[0].iPaperId = 1;
    jobs[0].pictures << tessel::test::KioskPicture{strName, 1, QString(), true};
    tessel::test::MakeKioskUpload(stage.path(), strData, jobs, {}, 640);
    QVERIFY(tessel::test::WriteBytes(stage.path() + QLatin1Char('/') + strData + QLatin1Char('/') + strName, k.bytes()));
    const QStringList lstBefore = OrderFolders();
    LoadKioskOrder(stage.path(), strData);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!Shown(kWarningTitle));
    m_driver->Shot(QStringLiteral("kinds-kiosk-") + k.strFolder + QStringLiteral("-work"));
    SendShownWork();
    CheckUnit(lstBefore, k.viewer(), QStringLiteral("kinds-kiosk-") + k.strFolder);
    QVERIFY(!Shown(kWarningTitle));
}

QTEST_MAIN(TestJourneyKinds)
#include "tst_journey_kinds.moc"
