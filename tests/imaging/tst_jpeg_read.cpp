// JPEG pictures read and scaled as they are decoded, against QImageReader's
// picture scaled afterwards: colour samplings, restart intervals,
// progressive files, sizes off the decoder's blocks, a picture that fits
// its limit, stored RGB; the pictures this reading leaves to QImageReader
// (grey, CMYK, comments, colour profiles, orientations, damaged files,
// other formats); and a file that changes while it is read (shortened by
// its writer or a pulled card between its size and its bytes), which is
// told as one that cannot be read.

#include "ImagingTestPictures.h"
#include "KvJpegRead.h"
#include "KvSmoothScale.h"

#include <QColorSpace>
#include <QScopeGuard>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

using imagingtest::LargestDifference;
using imagingtest::NoisePicture;

enum class Layout
{
    YCbCr,
    Rgb,
    Grey,
    Cmyk
};

struct JpegOptions
{
    Layout layout = Layout::YCbCr;
    int hSample = 2; // of the first component
    int vSample = 2;
    int iRestartRows = 0;
    bool boProgressive = false;
    int iDpi = 300;
    QByteArray comment;
    QByteArray app2;           // an APP2 marker's bytes
    int iOrientation = 0;      // an EXIF orientation when not 0
};

// An EXIF block with one orientation entry.
QByteArray ExifOrientation(int iOrientation)
{
    QByteArray b("Exif\0\0", 6);
    b += QByteArray("II*\0\x08\0\0\0", 8);
    b += QByteArray("\x01\0", 2);                                   // one entry
    b += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);                 // orientation, SHORT, 1
    b += char(iOrientation);
    b += QByteArray("\0\0\0", 3);
    b += QByteArray("\0\0\0\0", 4); // no next directory
    return b;
}

// The picture written as a JPEG file with libjpeg, in the layout asked for.
bool WriteJpeg(const QImage& picture, const QString& strPath, const JpegOptions& o)
{
    FILE* f = std::fopen(QFile::encodeName(strPath).constData(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    const bool boGrey = o.layout == Layout::Grey;
    const bool boCmyk = o.layout == Layout::Cmyk;
    info.input_components = boGrey ? 1 : boCmyk ? 4 : 3;
    info.in_color_space = boGrey ? JCS_GRAYSCALE : boCmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    if (o.layout == Layout::Rgb)
        jpeg_set_colorspace(&info, JCS_RGB);
    jpeg_set_quality(&info, 90, TRUE);
    if (!boGrey) {
        info.comp_info[0].h_samp_factor = o.hSample;
        info.comp_info[0].v_samp_factor = o.vSample;
    }
    info.restart_in_rows = o.iRestartRows;
    if (o.boProgressive)
        jpeg_simple_progression(&info);
    info.density_unit = 1;
    info.X_density = UINT16(o.iDpi);
    info.Y_density = UINT16(o.iDpi);
    jpeg_start_compress(&info, TRUE);
    if (o.iOrientation != 0) {
        const QByteArray exif = ExifOrientation(o.iOrientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                          unsigned(exif.size()));
    }
    if (!o.comment.isEmpty())
        jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(o.comment.constData()),
                          unsigned(o.comment.size()));
    if (!o.app2.isEmpty())
        jpeg_write_marker(&info, JPEG_APP0 + 2, reinterpret_cast<const JOCTET*>(o.app2.constData()),
                          unsigned(o.app2.size()));
    std::vector<uchar> row(size_t(picture.width()) * 4);
    while (info.next_scanline < info.image_height) {
        const QRgb* p = reinterpret_cast<const QRgb*>(picture.constScanLine(int(info.next_scanline)));
        for (int x = 0; x < picture.width(); ++x) {
            if (boGrey) {
                row[size_t(x)] = uchar(qGray(p[x]));
            } else if (boCmyk) {
                row[size_t(x) * 4] = uchar(255 - qRed(p[x]));
                row[size_t(x) * 4 + 1] = uchar(255 - qGreen(p[x]));
                row[size_t(x) * 4 + 2] = uchar(255 - qBlue(p[x]));
                row[size_t(x) * 4 + 3] = uchar(x & 0xff);
            } else {
                row[size_t(x) * 3] = uchar(qRed(p[x]));
                row[size_t(x) * 3 + 1] = uchar(qGreen(p[x]));
                row[size_t(x) * 3 + 2] = uchar(qBlue(p[x]));
            }
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

} // namespace

Q_DECLARE_METATYPE(JpegOptions)

class TestJpegRead : public QObject
{
    Q_OBJECT

private slots:
    void sameAsReadingThenScaling_data();
    void sameAsReadingThenScaling();
    void leftToTheReader_data();
    void leftToTheReader();
    void fileChangedWhileReadIsTold_data();
    void fileChangedWhileReadIsTold();

private:
    QTemporaryDir m_dir;
};

void TestJpegRead::sameAsReadingThenScaling_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<JpegOptions>("options");
    QTest::addColumn<int>("limit");
    JpegOptions o;
    QTest::newRow("4:2:0 landscape to width") << QSize(600, 400) << o << 553;
    QTest::newRow("4:2:0 portrait to height") << QSize(400, 600) << o << 371;
    QTest::newRow("4:2:0 square to height") << QSize(300, 300) << o << 97;
    QTest::newRow("4:2:0 odd size off the blocks") << QSize(613, 419) << o << 600;
    QTest::newRow("4:2:0 reduced to less than half") << QSize(640, 430) << o << 211;
    QTest::newRow("4:2:0 fits its limit") << QSize(333, 221) << o << 333;
    QTest::newRow("4:2:0 no limit reached") << QSize(333, 221) << o << 5000;
    JpegOptions s444 = o;
    s444.hSample = 1;
    s444.vSample = 1;
    QTest::newRow("4:4:4") << QSize(501, 377) << s444 << 480;
    JpegOptions s422 = o;
    s422.vSample = 1;
    QTest::newRow("4:2:2") << QSize(502, 376) << s422 << 470;
    JpegOptions s440 = o;
    s440.hSample = 1;
    QTest::newRow("4:4:0") << QSize(377, 502) << s440 << 470;
    JpegOptions restart = o;
    restart.iRestartRows = 3;
    QTest::newRow("restart intervals") << QSize(480, 320) << restart << 400;
    JpegOptions progressive = o;
    progressive.boProgressive = true;
    QTest::newRow("progressive") << QSize(480, 320) << progressive << 401;
    JpegOptions rgb = s444;
    rgb.layout = Layout::Rgb;
    QTest::newRow("stored as RGB") << QSize(300, 200) << rgb << 250;
    JpegOptions dpi = o;
    dpi.iDpi = 72;
    QTest::newRow("72 dpi") << QSize(300, 200) << dpi << 250;
    JpegOptions app2 = o;
    app2.app2 = QByteArray("NOT A PROFILE");
    QTest::newRow("another APP2 marker") << QSize(300, 200) << app2 << 250;
    JpegOptions upright = o;
    upright.iOrientation = 1;
    QTest::newRow("EXIF orientation upright") << QSize(300, 200) << upright << 250;
}

void TestJpegRead::sameAsReadingThenScaling()
{
    QFETCH(QSize, size);
    QFETCH(JpegOptions, options);
    QFETCH(int, limit);
    const QString strPath = m_dir.filePath(QStringLiteral("%1.jpg").arg(QTest::currentDataTag()));
    QVERIFY(WriteJpeg(NoisePicture(size.width(), size.height(), QImage::Format_RGB32, false), strPath, options));
    QImageReader reader(strPath);
    const QImage read = reader.read();
    QCOMPARE(read.format(), QImage::Format_RGB32);
    const QImage expected = kvimaging::SmoothScaledToLimit(read, limit);
    QSize full;
    const QImage got = kvimaging::ReadJpegScaledToLimit(strPath, limit, &full);
    QVERIFY(!got.isNull());
    QCOMPARE(full, size);
    QCOMPARE(got.size(), kvimaging::SizeScaledToLimit(size, limit));
    QCOMPARE(got.format(), expected.format());
    QCOMPARE(LargestDifference(got, expected), 0);
    QCOMPARE(got.dotsPerMeterX(), read.dotsPerMeterX());
    QCOMPARE(got.dotsPerMeterY(), read.dotsPerMeterY());
    QCOMPARE(got.colorSpace(), read.colorSpace());
    // The same bytes in memory, at their full size, as QImage::fromData.
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QImage fromData = QImage::fromData(bytes);
    const QImage data = kvimaging::ReadJpegData(bytes);
    QCOMPARE(data.format(), fromData.format());
    QCOMPARE(LargestDifference(data, fromData), 0);
    QCOMPARE(data.dotsPerMeterX(), fromData.dotsPerMeterX());
}

void TestJpegRead::leftToTheReader_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("grey") << QStringLiteral("grey");
    QTest::newRow("CMYK") << QStringLiteral("cmyk");
    QTest::newRow("a comment") << QStringLiteral("comment");
    QTest::newRow("a colour profile") << QStringLiteral("icc");
    QTest::newRow("turned by its EXIF orientation") << QStringLiteral("turned");
    QTest::newRow("cut short") << QStringLiteral("short");
    QTest::newRow("a PNG named .jpg") << QStringLiteral("png");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("missing") << QStringLiteral("missing");
}

void TestJpegRead::leftToTheReader()
{
    QFETCH(QString, kind);
    const QImage picture = NoisePicture(320, 240, QImage::Format_RGB32, false);
    const QString strPath = m_dir.filePath(kind + QStringLiteral(".jpg"));
    JpegOptions o;
    if (kind == QLatin1String("grey")) {
        o.layout = Layout::Grey;
    } else if (kind == QLatin1String("cmyk")) {
        o.layout = Layout::Cmyk;
        o.hSample = 1;
        o.vSample = 1;
    } else if (kind == QLatin1String("comment")) {
        o.comment = "a kiosk's note";
    } else if (kind == QLatin1String("icc")) {
        o.app2 = QByteArray("ICC_PROFILE\0\x01\x01", 14) + QByteArray(128, '\0');
    } else if (kind == QLatin1String("turned")) {
        o.iOrientation = 6;
    }
    if (kind == QLatin1String("png")) {
        QVERIFY(picture.save(strPath, "PNG"));
    } else if (kind == QLatin1String("empty")) {
        QFile f(strPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind != QLatin1String("missing")) {
        QVERIFY(WriteJpeg(picture, strPath, o));
    }
    if (kind == QLatin1String("short")) {
        QFile f(strPath);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2));
    }
    if (kind == QLatin1String("turned")) {
        // Left to the reader where it turns the picture; where it does not,
        // the picture is read as it is stored, here too.
        QImageReader reader(strPath);
        if (!reader.autoTransform()) {
            const QImage got = kvimaging::ReadJpegScaledToLimit(strPath, 200);
            QCOMPARE(LargestDifference(got, kvimaging::SmoothScaledToLimit(reader.read(), 200)), 0);
            return;
        }
    }
    QSize full(1, 1);
    kvimaging::JpegFileRead read = kvimaging::JpegFileRead::Read;
    QVERIFY(kvimaging::ReadJpegScaledToLimit(strPath, 200, &full, &read).isNull());
    QCOMPARE(full, QSize());
    QCOMPARE(read, kvimaging::JpegFileRead::LeftToReader);
    QFile file(strPath);
    QVERIFY(!file.open(QIODevice::ReadOnly) || kvimaging::ReadJpegData(file.readAll()).isNull());
}

void TestJpegRead::fileChangedWhileReadIsTold_data()
{
    QTest::addColumn<qint64>("keep"); // the bytes left of the file; -1: it is removed
    QTest::addColumn<bool>("boTold");
    QTest::newRow("cut to half") << qint64(-2) << true;
    QTest::newRow("emptied") << qint64(0) << true;
    QTest::newRow("cut inside its header") << qint64(64) << true;
    QTest::newRow("cut before its last byte") << qint64(-3) << true;
    // An open file keeps its bytes when its name goes.
    QTest::newRow("removed") << qint64(-1) << false;
}

// The file changes between the reading's look at its size and the reading
// of its bytes: a file shortened is told as one that cannot be read (no
// other reader is to try it), and the process goes on.
void TestJpegRead::fileChangedWhileReadIsTold()
{
    QFETCH(qint64, keep);
    QFETCH(bool, boTold);
    const QString strPath = m_dir.filePath(QStringLiteral("changing %1.jpg").arg(QTest::currentDataTag()));
    // Large enough for many pages past any cut.
    QVERIFY(WriteJpeg(NoisePicture(1200, 800, QImage::Format_RGB32, false), strPath, JpegOptions()));
    const QImage expected = kvimaging::ReadJpegScaledToLimit(strPath, 300);
    QVERIFY(!expected.isNull());
    const qint64 llSize = QFileInfo(strPath).size();
    const qint64 llKeep = keep == -2 ? llSize / 2 : keep == -3 ? llSize - 1 : keep;
    int iCalls = 0;
    kvimaging::SetJpegFileReadHook([&](const QString& strRead) {
        ++iCalls;
        if (strRead != strPath)
            return;
        if (llKeep < 0)
            QFile::remove(strPath);
        else
            QFile::resize(strPath, llKeep);
    });
    const auto unhook = qScopeGuard([] { kvimaging::SetJpegFileReadHook({}); });
    QSize full(1, 1);
    kvimaging::JpegFileRead read = kvimaging::JpegFileRead::LeftToReader;
    const QImage got = kvimaging::ReadJpegScaledToLimit(strPath, 300, &full, &read);
    QCOMPARE(iCalls, 1);
    if (boTold) {
        QVERIFY(got.isNull());
        QCOMPARE(full, QSize());
        QCOMPARE(read, kvimaging::JpegFileRead::CannotBeRead);
    } else {
        QCOMPARE(read, kvimaging::JpegFileRead::Read);
        QCOMPARE(full, QSize(1200, 800));
        QCOMPARE(LargestDifference(got, expected), 0);
    }
}

QTEST_GUILESS_MAIN(TestJpegRead)
#include "tst_jpeg_read.moc"
