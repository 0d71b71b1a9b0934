// JPEG pictures read and scaled as they are decoded, against QImageReader's
// picture scaled afterwards: colour samplings, restart intervals,
// progressive files, sizes off the decoder's blocks, a picture that fits
// its limit, stored RGB; the pictures this reading leaves to QImageReader
// (grey, CMYK, comments, colour profiles, orientations, damaged files,
// other formats); and a file that changes while it is read (shortened by
// its writer or a pulled card between its size and its bytes), which is
// told as one that cannot be read. The print's reader: every colour
// layout, odd sides and other kinds at the long side a unit asks for, and
// its verdicts as the picture check gives them (data that end early are
// damaged, a file shortened while read cannot be read). A picture whose
// header claims a size beyond the memory bound is refused before the
// decoder takes any buffer of that size.

#include "PhotoFiles.h"
#include "ImagingTestPictures.h"
#include "KvJpegRead.h"
#include "KvPictureBudget.h"
#include "KvPictureWhole.h"
#include "KvSmoothScale.h"
#include "PhonePhotos.h"

#include <QBuffer>
#include <QColorSpace>
#include <QSet>
#include <QScopeGuard>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <thread>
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

// A smooth picture with a few hard edges.
QImage ShadedPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            p[x] = qRgb(x * 255 / w, y * 255 / h, ((x / 97 + y / 89) & 1) ? 200 : 60);
    }
    return image;
}

// The most the process has held resident, in bytes, since the last reset.
qint64 PeakResident()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void ResetPeakResident()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A small progressive JPEG whose frame header claims w x h pixels.
QByteArray ClaimingJpeg(const QString& strPath, int w, int h)
{
    JpegOptions o;
    o.boProgressive = true;
    if (!WriteJpeg(ShadedPicture(16, 16), strPath, o))
        return QByteArray();
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    const int iFrame = bytes.indexOf("\xff\xc2");
    if (iFrame < 0)
        return QByteArray();
    bytes[iFrame + 5] = char(h >> 8);
    bytes[iFrame + 6] = char(h & 0xff);
    bytes[iFrame + 7] = char(w >> 8);
    bytes[iFrame + 8] = char(w & 0xff);
    return bytes;
}

// A sound grey progressive JPEG of w x h whose scans refine every
// coefficient on its own, in two steps: 2 DC scans and 126 AC scans, each
// one whole (no warning of the decoder), more scans than any encoder writes.
QByteArray ManyValidScansJpeg(int w, int h)
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* pOut = nullptr;
    unsigned long ulOut = 0;
    jpeg_mem_dest(&info, &pOut, &ulOut);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> scans;
    auto scan = [&](int ss, int se, int ah, int al) {
        jpeg_scan_info s{};
        s.comps_in_scan = 1;
        s.component_index[0] = 0;
        s.Ss = ss;
        s.Se = se;
        s.Ah = ah;
        s.Al = al;
        scans.push_back(s);
    };
    scan(0, 0, 0, 1);
    for (int k = 1; k < 64; ++k)
        scan(k, k, 0, 1);
    scan(0, 0, 1, 0);
    for (int k = 1; k < 64; ++k)
        scan(k, k, 1, 0);
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w));
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < w; ++x)
            row[size_t(x)] = JSAMPLE((x * 7 + int(info.next_scanline) * 3) & 0xff);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(pOut), int(ulOut));
    std::free(pOut);
    return bytes;
}

bool WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile out(strPath);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// The long side a print unit reads a photo of `own` at for a layer of
// long side dLayer, within a quarter of the one bound (as the production
// asks it).
int PrintLongSide(const QSize& own, double dLayer)
{
    const double dLong = std::max(own.width(), own.height());
    double d = std::ceil(dLayer);
    const double dArea = double(own.width()) * own.height() / (dLong * dLong) * d * d * 4;
    const double dMost = double(kvimaging::kPictureCheckBytes) / 4;
    if (dArea > dMost)
        d = std::floor(d * std::sqrt(dMost / dArea));
    return int(std::min(d, dLong));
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
    void printReadAtTheSizeAsked_data();
    void printReadAtTheSizeAsked();
    void printReadJudgesAsTheCheck_data();
    void printReadJudgesAsTheCheck();
    void hugeClaimRefusedBeforeDecoding_data();
    void hugeClaimRefusedBeforeDecoding();
    void printReadKeepsTheSizeAsked_data();
    void printReadKeepsTheSizeAsked();
    void printReadBoundsScansAsTheCheck_data();
    void printReadBoundsScansAsTheCheck();
    void largeProgressivePhotosPrint_data();
    void largeProgressivePhotosPrint();
    void largeReadsTakeTheirTurn();
    void greyDataReadWithinTheBudget_data();
    void greyDataReadWithinTheBudget();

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

void TestJpegRead::printReadAtTheSizeAsked_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<JpegOptions>("options");
    QTest::addColumn<QString>("kind"); // "jpg", "png", "tif"
    QTest::addColumn<int>("longSide");
    JpegOptions o;
    QTest::newRow("odd sides, an eighth and more") << QSize(1401, 947) << o << "jpg" << 500;
    QTest::newRow("odd sides, portrait") << QSize(947, 1401) << o << "jpg" << 700;
    QTest::newRow("whole") << QSize(701, 525) << o << "jpg" << 0;
    QTest::newRow("asked beyond its own size") << QSize(701, 525) << o << "jpg" << 5000;
    JpegOptions grey = o;
    grey.layout = Layout::Grey;
    QTest::newRow("grey") << QSize(1203, 801) << grey << "jpg" << 400;
    JpegOptions cmyk = o;
    cmyk.layout = Layout::Cmyk;
    QTest::newRow("cmyk") << QSize(1203, 801) << cmyk << "jpg" << 400;
    JpegOptions progressive = o;
    progressive.boProgressive = true;
    QTest::newRow("progressive") << QSize(1203, 801) << progressive << "jpg" << 601;
    JpegOptions profiled = o;
    profiled.comment = "a comment";
    profiled.iOrientation = 6;
    QTest::newRow("comment and orientation") << QSize(1203, 801) << profiled << "jpg" << 300;
    QTest::newRow("png") << QSize(1203, 801) << o << "png" << 400;
    QTest::newRow("tiff") << QSize(801, 1203) << o << "tif" << 400;
}

// The picture at the long side asked for (never beyond its own), as
// QImageReader's whole picture scaled to it shows it.
void TestJpegRead::printReadAtTheSizeAsked()
{
    QFETCH(QSize, size);
    QFETCH(JpegOptions, options);
    QFETCH(QString, kind);
    QFETCH(int, longSide);
    const QImage picture = ShadedPicture(size.width(), size.height());
    const QString strPath = m_dir.filePath("print." + kind);
    if (kind == "jpg")
        QVERIFY(WriteJpeg(picture, strPath, options));
    else
        QVERIFY(picture.save(strPath));
    QCOMPARE(kvimaging::PictureFileSize(strPath), size);
    const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, longSide);
    QCOMPARE(got.read, kvimaging::PrintPictureRead::Read);
    QCOMPARE(got.size, size);
    QImageReader reader(strPath);
    const QImage expected = kvimaging::SmoothScaledToLimit(reader.read().convertToFormat(QImage::Format_RGB32),
                                                           longSide > 0 ? longSide : 1 << 30);
    QCOMPARE(got.image.size(), expected.size());
    const double dMean = tessel::test::MeanDifference(got.image, expected);
    QVERIFY2(dMean < 2.0, qPrintable(QString("mean difference %1").arg(dMean)));
}

void TestJpegRead::printReadJudgesAsTheCheck_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("read"); // kvimaging::PrintPictureRead
    QTest::newRow("whole") << "" << int(kvimaging::PrintPictureRead::Read);
    QTest::newRow("padding between segments") << "padding" << int(kvimaging::PrintPictureRead::Read);
    QTest::newRow("data ending early") << "cut" << int(kvimaging::PrintPictureRead::Damaged);
    QTest::newRow("restart marker out of turn") << "resync" << int(kvimaging::PrintPictureRead::Damaged);
    QTest::newRow("shortened while read") << "shortened" << int(kvimaging::PrintPictureRead::CannotBeRead);
    QTest::newRow("gone") << "gone" << int(kvimaging::PrintPictureRead::CannotBeRead);
    QTest::newRow("png cut short") << "png cut" << int(kvimaging::PrintPictureRead::Damaged);
    QTest::newRow("png shortened while read") << "png shortened" << int(kvimaging::PrintPictureRead::CannotBeRead);
}

// The print's reader gives no picture of a file the check would not call
// whole (Qt's reader would give one with its missing part grey), and tells
// a file that changed under it as one that cannot be read.
void TestJpegRead::printReadJudgesAsTheCheck()
{
    QFETCH(QString, damage);
    QFETCH(int, read);
    const QImage picture = ShadedPicture(960, 640);
    const bool boPng = damage.startsWith("png");
    const QString strPath = m_dir.filePath(boPng ? "judged.png" : "judged.jpg");
    JpegOptions o;
    o.iRestartRows = damage == "resync" ? 2 : 0;
    if (boPng)
        QVERIFY(picture.save(strPath));
    else
        QVERIFY(WriteJpeg(picture, strPath, o));
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    if (damage == "cut" || damage == "png cut") {
        bytes = bytes.left(bytes.size() * 6 / 10);
    } else if (damage == "padding") {
        bytes.insert(2, QByteArray(7, '\0'));
        bytes.insert(bytes.size() - 2, QByteArray(5, '\0'));
    } else if (damage == "resync") {
        const int iRst = bytes.indexOf("\xff\xd2");
        QVERIFY(iRst > 0);
        bytes[iRst + 1] = char(0xd5);
    }
    QFile out(strPath);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    kvimaging::SetJpegFileReadHook([&](const QString& strRead) {
        if (strRead != strPath)
            return;
        if (damage.endsWith("shortened"))
            QFile::resize(strPath, bytes.size() / 2);
    });
    const auto unhook = qScopeGuard([] { kvimaging::SetJpegFileReadHook({}); });
    if (damage == "gone")
        QFile::remove(strPath);
    const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, 500);
    QCOMPARE(int(got.read), read);
    QCOMPARE(got.image.isNull(), read != int(kvimaging::PrintPictureRead::Read));
}

void TestJpegRead::hugeClaimRefusedBeforeDecoding_data()
{
    QTest::addColumn<QSize>("claim");
    QTest::newRow("20000 x 20000") << QSize(20000, 20000);
    QTest::newRow("65000 x 65000") << QSize(65000, 65000);
}

// A few hundred bytes claiming a picture whose progressive decode would
// hold gigabytes: the bytes of a scene's embedded picture and a print's
// file alike are refused before the decoder takes a buffer of that size
// (what the process holds grows by far less than the picture).
void TestJpegRead::hugeClaimRefusedBeforeDecoding()
{
    QFETCH(QSize, claim);
    const QString strPath = m_dir.filePath("claim.jpg");
    const QByteArray bytes = ClaimingJpeg(strPath, claim.width(), claim.height());
    QVERIFY(bytes.size() > 0 && bytes.size() < 2048);
    QFile out(strPath);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    ResetPeakResident();
    const qint64 llBefore = PeakResident();
    QVERIFY(llBefore > 0);
    QVERIFY(kvimaging::ReadJpegData(bytes).isNull());
    const qint64 llGrown = PeakResident() - llBefore;
    QVERIFY2(llGrown < (qint64(64) << 20), qPrintable(QString("held %1 MB more").arg(llGrown >> 20)));
    const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, 1844);
    QCOMPARE(got.read, kvimaging::PrintPictureRead::TooLarge);
    QCOMPARE(got.size, claim);
    QVERIFY(PeakResident() - llBefore < (qint64(64) << 20));
}

void TestJpegRead::printReadKeepsTheSizeAsked_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("longSide");
    QSet<QString> seen;
    auto add = [&](const QSize& size, int iLong, const QString& strWhat) {
        if (size.width() < 8 || size.height() < 8 || size.width() > 65500 || size.height() > 65500 || iLong < 1)
            return;
        const QString strTag = QStringLiteral("%1: %2 x %3 at %4").arg(strWhat).arg(size.width()).arg(size.height()).arg(iLong);
        if (seen.contains(strTag))
            return;
        seen.insert(strTag);
        QTest::newRow(qPrintable(strTag)) << size << iLong;
    };
    // Every paper the station prints (its long side in pixels; the layer a
    // photo is read for is half as long again), with and without a crop of
    // four fifths of the photo's long side: photos whose long side is a
    // pixel or two either side of the side read, at the aspects a camera,
    // a phone's panorama or the paper itself gives (on the panorama papers,
    // of 6x18 and longer, one 8:1 panorama each).
    const int papers[] = {1540, 1844, 2140, 2434, 2740, 3036, 3636, 3648, 5456, 7260, 7864, 8464, 9068, 10872};
    const double aspects[] = {1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
    for (const int iPaper : papers) {
        const bool boPanoramaPaper = iPaper > 3648;
        for (const bool boCrop : {false, true}) {
            for (const double dAspect : aspects) {
                for (const int d : {-1, 1, 2}) {
                    const double dLayer = 1.5 * iPaper * (boCrop ? 1.25 : 1.0);
                    const int w = int(std::ceil(dLayer)) + d;
                    const QSize size(w, int(std::lround(w / dAspect)));
                    if (boPanoramaPaper ? (boCrop || dAspect != 8.0 || d != 1)
                                        : qint64(size.width()) * size.height() > 6'000'000)
                        continue;
                    add(size, PrintLongSide(size, dLayer), QStringLiteral("paper %1%2").arg(iPaper).arg(boCrop ? " cropped" : ""));
                    if (dAspect == 3.0)
                        add(size.transposed(), PrintLongSide(size.transposed(), dLayer),
                            QStringLiteral("paper %1%2 portrait").arg(iPaper).arg(boCrop ? " cropped" : ""));
                }
            }
        }
    }
    // Every eighth the decoder scales by: widths on each side of the width
    // whose eighths land on the side read, at aspects 1:1 to 8:1.
    for (const int iLong : {401}) {
        for (int k = 1; k <= 8; ++k) {
            for (const double dAspect : aspects) {
                for (const int d : {-1, 0, 1, 2}) {
                    const int w = int(std::floor(double(iLong + d) * 8 / k));
                    const QSize size(w, int(std::lround(w / dAspect)));
                    add(size, iLong, QStringLiteral("eighths %1").arg(k));
                }
            }
        }
    }
    // Decoded sides beyond the streaming scaler's reach.
    add(QSize(40000, 120), 34990, QStringLiteral("beyond reach"));
    add(QSize(60000, 100), 40000, QStringLiteral("beyond reach"));
    add(QSize(120, 40000), 34990, QStringLiteral("beyond reach"));
    add(QSize(65000, 200), 32700, QStringLiteral("beyond reach"));
}

// Every read of a sound JPEG gives a picture of the size asked (its long
// side the side asked, never beyond its own; its short side as the
// picture's aspect gives it), with the pixels of the reader's picture
// scaled: a side the decoded picture keeps, or one beyond the streaming
// scaler's reach, is scaled otherwise, never refused.
void TestJpegRead::printReadKeepsTheSizeAsked()
{
    QFETCH(QSize, size);
    QFETCH(int, longSide);
    const QString strPath = m_dir.filePath(QStringLiteral("kept.jpg"));
    // Pictures whose pixels are compared are smooth ones with a few hard
    // edges; larger ones are written row by row.
    const bool boCompared = qint64(size.width()) * size.height() <= 4'000'000;
    if (boCompared) {
        QVERIFY(WriteJpeg(ShadedPicture(size.width(), size.height()), strPath, JpegOptions()));
    } else {
        phonephotos::JpegKind kind;
        kind.iQuality = 75;
        QVERIFY(WriteFile(strPath, phonephotos::EncodePhotoJpeg(size.width(), size.height(), kind)));
    }
    const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, longSide);
    QCOMPARE(got.strReason, QString());
    QCOMPARE(got.read, kvimaging::PrintPictureRead::Read);
    QCOMPARE(got.size, size);
    const int iOwnLong = std::max(size.width(), size.height());
    const int iOwnShort = std::min(size.width(), size.height());
    const int iLong = std::min(longSide, iOwnLong);
    const QSize gotSize = got.image.size();
    QCOMPARE(std::max(gotSize.width(), gotSize.height()), iLong);
    QCOMPARE(gotSize.width() >= gotSize.height(), size.width() >= size.height());
    // (The decoder rounds a side it scales by eighths up, by less than a
    // pixel, before it is scaled on.)
    const double dShort = double(iOwnShort) * iLong / iOwnLong;
    QVERIFY2(std::abs(std::min(gotSize.width(), gotSize.height()) - dShort) < 1.5,
             qPrintable(QStringLiteral("%1 x %2").arg(gotSize.width()).arg(gotSize.height())));
    if (boCompared) {
        QImageReader reader(strPath);
        const QImage expected =
            reader.read().convertToFormat(QImage::Format_RGB32).scaled(gotSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // (An eighth's decode averages whole blocks, the reader's picture
        // scaled averages boxes across them: near hard edges of a picture
        // decoded at an eighth they part by a few levels.)
        const double dMean = tessel::test::MeanDifference(got.image, expected);
        QVERIFY2(dMean < 4.0, qPrintable(QString("mean difference %1").arg(dMean)));
    }
}

void TestJpegRead::printReadBoundsScansAsTheCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("read"); // kvimaging::PrintPictureRead
    QTest::newRow("128 sound scans") << ManyValidScansJpeg(64, 48) << int(kvimaging::PrintPictureRead::Damaged);
    QTest::newRow("3000 empty scans") << phonephotos::ManyScansJpeg(false, 3000, 64, 48)
                                      << int(kvimaging::PrintPictureRead::Damaged);
    QTest::newRow("3000 empty scans, arithmetic coded") << phonephotos::ManyScansJpeg(true, 3000, 64, 48)
                                                        << int(kvimaging::PrintPictureRead::Damaged);
    phonephotos::JpegKind progressive;
    progressive.boProgressive = true;
    QTest::newRow("an encoder's progression") << phonephotos::EncodePhotoJpeg(640, 480, progressive)
                                              << int(kvimaging::PrintPictureRead::Read);
}

// The print's reader bounds a JPEG's scans by the check's rule, from its
// markers before a scan is decoded: a file of more scans than any encoder
// writes is damaged at print as at its check (sound as its scans are), and
// an encoder's own progression prints.
void TestJpegRead::printReadBoundsScansAsTheCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, read);
    const QString strPath = m_dir.filePath(QStringLiteral("scans.jpg"));
    QVERIFY(WriteFile(strPath, bytes));
    const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath);
    QCOMPARE(judged.verdict == kvimaging::PictureVerdict::Whole, read == int(kvimaging::PrintPictureRead::Read));
    const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, 500);
    QCOMPARE(int(got.read), read);
    QCOMPARE(got.image.isNull(), read != int(kvimaging::PrintPictureRead::Read));
}

void TestJpegRead::largeProgressivePhotosPrint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("lumaSampling"); // 2: 4:2:0 colour, 1: 4:4:4
    QTest::newRow("12000 x 9000, 4:2:0") << QSize(12000, 9000) << 2;
    QTest::newRow("7952 x 5304, 4:4:4") << QSize(7952, 5304) << 1;
}

// Progressive photos of a phone's or a camera's largest sizes: the check
// takes them and the print reads them at 4x6 and 6x9 on a machine with the
// memory for their coefficients (held alone, beyond the shared bound); on
// a machine without it both judge them too large, with the same need.
void TestJpegRead::largeProgressivePhotosPrint()
{
    QFETCH(QSize, size);
    QFETCH(int, lumaSampling);
    const QString strPath = m_dir.filePath(QStringLiteral("large-progressive.jpg"));
    phonephotos::JpegKind kind;
    kind.boProgressive = true;
    kind.iQuality = 80;
    kind.iLumaH = lumaSampling;
    kind.iLumaV = lumaSampling;
    QVERIFY(WriteFile(strPath, phonephotos::EncodePhotoJpeg(size.width(), size.height(), kind)));
    const auto machine = qScopeGuard([] { kvimaging::SetPictureBudgetMachineBytes(0); });
    kvimaging::SetPictureBudgetMachineBytes(qint64(16) << 30);
    const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath);
    QVERIFY2(judged.verdict == kvimaging::PictureVerdict::Whole, qPrintable(judged.strReason));
    for (const int iLayer : {2766, 4110}) { // 4x6, 6x9
        kvimaging::ResetPictureBudgetPeak();
        const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, PrintLongSide(size, iLayer));
        QVERIFY2(got.read == kvimaging::PrintPictureRead::Read, qPrintable(got.strReason));
        QCOMPARE(std::max(got.image.width(), got.image.height()), iLayer);
        QVERIFY(kvimaging::PictureBudgetPeak() > kvimaging::kPictureCheckBytes);
        QVERIFY(kvimaging::PictureBudgetPeak() <= kvimaging::PictureBudgetMost());
    }
    QCOMPARE(kvimaging::PictureBudgetHeld(), qint64(0));
    // A machine of 1 GB: the shared bound only.
    kvimaging::SetPictureBudgetMachineBytes(qint64(1) << 30);
    const kvimaging::PictureJudgement small = kvimaging::JudgePictureFile(strPath);
    QCOMPARE(int(small.verdict), int(kvimaging::PictureVerdict::TooLarge));
    QVERIFY2(small.strReason.endsWith(QStringLiteral("at most 256 MB)")), qPrintable(small.strReason));
    QCOMPARE(kvimaging::ReadPrintPicture(strPath, 2766).read, kvimaging::PrintPictureRead::TooLarge);
}

// Large reads at once (two printers' units and a check of the same large
// progressive photo) take their turn: never two beside each other, and
// every one made.
void TestJpegRead::largeReadsTakeTheirTurn()
{
    const QString strPath = m_dir.filePath(QStringLiteral("turns.jpg"));
    phonephotos::JpegKind kind;
    kind.boProgressive = true;
    kind.iQuality = 75;
    kind.iLumaH = 1;
    kind.iLumaV = 1;
    QVERIFY(WriteFile(strPath, phonephotos::EncodePhotoJpeg(7952, 5304, kind)));
    const auto machine = qScopeGuard([] { kvimaging::SetPictureBudgetMachineBytes(0); });
    kvimaging::SetPictureBudgetMachineBytes(qint64(16) << 30);
    kvimaging::ResetPictureBudgetPeak();
    std::vector<kvimaging::PrintPictureRead> reads(2, kvimaging::PrintPictureRead::NotPicture);
    kvimaging::PictureVerdict verdict = kvimaging::PictureVerdict::NotWhole;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] { reads[size_t(i)] = kvimaging::ReadPrintPicture(strPath, 2766 + 1344 * i).read; });
    threads.emplace_back([&] { verdict = kvimaging::JudgePictureFile(strPath).verdict; });
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(reads, (std::vector<kvimaging::PrintPictureRead>(2, kvimaging::PrintPictureRead::Read)));
    QCOMPARE(int(verdict), int(kvimaging::PictureVerdict::Whole));
    const qint64 llPeak = kvimaging::PictureBudgetPeak();
    QVERIFY2(llPeak > kvimaging::kPictureCheckBytes && llPeak <= kvimaging::PictureBudgetMost(),
             qPrintable(QString::number(llPeak >> 20)));
    QCOMPARE(kvimaging::PictureBudgetHeld(), qint64(0));
}

void TestJpegRead::greyDataReadWithinTheBudget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("36 MP") << QSize(6000, 6000);
    QTest::newRow("120 MP") << QSize(12000, 10000);
}

// A grey JPEG's bytes (a scene's embedded picture) beyond the reader's
// default allocation limit (which counts four bytes a pixel) are read into
// the grey picture the reader makes of them, with the pixels it gives
// without that limit, and counted in the one budget while they are decoded.
void TestJpegRead::greyDataReadWithinTheBudget()
{
    QFETCH(QSize, size);
    phonephotos::JpegKind kind;
    kind.iComponents = 1;
    kind.iQuality = 75;
    const QByteArray bytes = phonephotos::EncodePhotoJpeg(size.width(), size.height(), kind);
    kvimaging::ResetPictureBudgetPeak();
    bool boTooLarge = true;
    const QImage got = kvimaging::ReadJpegData(bytes, &boTooLarge);
    QVERIFY(!boTooLarge);
    QCOMPARE(got.size(), size);
    QCOMPARE(got.format(), QImage::Format_Grayscale8);
    QVERIFY(kvimaging::PictureBudgetPeak() >= qint64(size.width()) * size.height());
    QCOMPARE(kvimaging::PictureBudgetHeld(), qint64(0));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const int iLimit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([iLimit] { QImageReader::setAllocationLimit(iLimit); });
    QImageReader::setAllocationLimit(0);
    const QImage expected = reader.read();
    QCOMPARE(expected.format(), got.format());
    QCOMPARE(LargestDifference(got, expected), 0);
}

QTEST_GUILESS_MAIN(TestJpegRead)
#include "tst_jpeg_read.moc"
