// Whether a picture file is whole: the check the kiosk intake and the
// chosen-file check share. Pictures of every kind a station meets, whole and
// cut short in the ways a pulled card or a broken upload leaves them,
// including the cuts that a search for the end marker alone lets through;
// and hostile files (headers claiming sizes their data do not hold, a
// picture named as another kind, damaged data behind an intact end), each
// beside its whole twin.

#include "HostilePictures.h"
#include "KvPictureBudget.h"
#include "KvPictureWhole.h"
#include "PhonePhotos.h"
#include "PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <vector>

using namespace tessel::test;
using namespace picturetest;
using kvimaging::PictureCheck;
using kvimaging::PictureVerdict;

Q_DECLARE_METATYPE(kvimaging::PictureVerdict)

namespace {

// A camera's JPEG whose EXIF block holds a large thumbnail, cut a little
// after the thumbnail's end marker: the file's last 4 KiB still hold an end
// marker, the thumbnail's.
QByteArray CutAfterThumbnail()
{
    const QByteArray bytes = MakeExifJpeg(MakePicture(1200, 900, Qt::darkCyan), 1,
                                          MakeNoisePicture(160, 120), 90);
    const int iThumbEnd = bytes.indexOf(QByteArray("\xff\xd9", 2), 2);
    return iThumbEnd > 0 ? bytes.left(iThumbEnd + 2 + 600) : QByteArray();
}

QString VerdictName(PictureVerdict verdict)
{
    switch (verdict) {
    case PictureVerdict::Whole:
        return QStringLiteral("whole");
    case PictureVerdict::NotWhole:
        return QStringLiteral("not whole");
    case PictureVerdict::TooLarge:
        return QStringLiteral("too large");
    case PictureVerdict::Unreadable:
        return QStringLiteral("cannot be read");
    }
    return QString();
}

// The process's resident size and the peak of it since the last reset, in
// bytes (the kernel's VmRSS and VmHWM); the reset sets the peak to now.
qint64 StatusBytes(const char* pszField)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString strStatus = QString::fromLatin1(file.readAll());
    const QRegularExpression field(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(pszField)),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = field.match(strStatus);
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

bool ResetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

} // namespace

class TestPictureWhole : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void hostileSizesStayWithinTheBound_data();
    void hostileSizesStayWithinTheBound();
    void tooLargeTellsItsSize_data();
    void tooLargeTellsItsSize();
    void missingAndFolders();
    void largePhotos_data();
    void largePhotos();
    void scansAndPanoramas_data();
    void scansAndPanoramas();
    void fileShortenedWhileRead_data();
    void fileShortenedWhileRead();
    void checksAtOnceShareOneBudget();
    void jpegDamageTold_data();
    void jpegDamageTold();
};

void TestPictureWhole::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PictureVerdict>("verdict");
    // Leaving the picture data out: the file's structure and sizes alone.
    QTest::addColumn<PictureVerdict>("markers");

    const PictureVerdict whole = PictureVerdict::Whole;
    const PictureVerdict notWhole = PictureVerdict::NotWhole;
    const PictureVerdict tooLarge = PictureVerdict::TooLarge;

    const QImage photo = MakePicture(640, 480, Qt::darkYellow);
    const QByteArray baseline = EncodeJpegKind(photo, 3, false);
    const QByteArray progressive = EncodeJpegKind(photo, 3, true);
    const QByteArray grey = EncodeJpegKind(photo, 1, false);
    const QByteArray greyProgressive = EncodeJpegKind(photo, 1, true);
    const QByteArray cmyk = EncodeJpegKind(photo, 4, false);
    const QByteArray png = Encoded(photo, "PNG");
    const QByteArray bmp = Encoded(photo, "BMP");
    // Noise: its picture data fill many chunks.
    const QByteArray noisePng = Encoded(MakeNoisePicture(320, 240), "PNG");
    const QByteArray gif = MakeGif(160, 120);
    const QByteArray tinyProgressive = EncodeJpegKind(MakePicture(16, 16, Qt::darkRed), 3, true);

    QTest::newRow("baseline") << "photo.jpg" << baseline << whole << whole;
    QTest::newRow("progressive") << "photo.jpg" << progressive << whole << whole;
    QTest::newRow("grey") << "photo.jpg" << grey << whole << whole;
    QTest::newRow("grey progressive") << "photo.jpeg" << greyProgressive << whole << whole;
    QTest::newRow("CMYK") << "photo.jpg" << cmyk << whole << whole;
    QTest::newRow("upper-case name") << "PHOTO.JPG" << baseline << whole << whole;
    QTest::newRow("padded after its end") << "photo.jpg" << baseline + QByteArray(3000, '\0') << whole << whole;
    QTest::newRow("EXIF thumbnail") << "photo.jpg" << MakeExifJpeg(photo, 6, MakePicture(160, 120, Qt::red), 90)
                                    << whole << whole;
    QTest::newRow("PNG") << "photo.png" << png << whole << whole;
    QTest::newRow("BMP") << "photo.bmp" << bmp << whole << whole;
    QTest::newRow("scene file") << "page.kvs" << QByteArray("KVS scene") << whole << whole;

    QTest::newRow("zero bytes") << "photo.jpg" << QByteArray() << notWhole << notWhole;
    QTest::newRow("baseline cut at half") << "photo.jpg" << CutShort(baseline, 50) << notWhole << notWhole;
    QTest::newRow("progressive cut at half") << "photo.jpg" << CutShort(progressive, 50) << notWhole << notWhole;
    QTest::newRow("progressive cut at 90%") << "photo.jpg" << CutShort(progressive, 90) << notWhole << notWhole;
    QTest::newRow("grey progressive cut at 80%") << "photo.jpg" << CutShort(greyProgressive, 80) << notWhole
                                                 << notWhole;
    QTest::newRow("CMYK cut at half") << "photo.jpg" << CutShort(cmyk, 50) << notWhole << notWhole;
    // The markers alone do not see this one.
    QTest::newRow("cut, end marker after") << "photo.jpg" << CutShort(baseline, 60) + QByteArray("\xff\xd9", 2)
                                           << notWhole << whole;
    QTest::newRow("cut after the thumbnail") << "photo.jpg" << CutAfterThumbnail() << notWhole << notWhole;
    QTest::newRow("no start marker") << "photo.jpg" << baseline.mid(2) << notWhole << notWhole;
    QTest::newRow("text named as a photo") << "photo.jpg" << QByteArray("not a picture at all") << notWhole
                                           << notWhole;
    QTest::newRow("PNG cut") << "photo.png" << png.chopped(20) << notWhole << notWhole;
    QTest::newRow("BMP cut") << "photo.bmp" << CutShort(bmp, 50) << notWhole << notWhole;
    QTest::newRow("empty scene file") << "page.kvs" << QByteArray() << notWhole << notWhole;

    // (a) A BMP header whose width, height and bit count overflow the sum
    // of its pixel data's size; beside it, whole BMPs stored both ways up.
    QTest::newRow("BMP claiming 2^31 x 2^31 at 65535 bits") << "photo.bmp" << BmpClaiming(0x7fffffff, 0x7fffffff, 0xffff)
                                                            << notWhole << notWhole;
    QTest::newRow("BMP claiming 2^31 x -2^31 at 32 bits") << "photo.bmp" << BmpClaiming(0x7fffffff, -0x7fffffff, 32)
                                                          << tooLarge << tooLarge;
    QTest::newRow("BMP claiming 16384 x 16384") << "photo.bmp" << BmpClaiming(16384, 16384, 24) << tooLarge
                                                << tooLarge;
    QTest::newRow("BMP top-down") << "photo.bmp" << TopDownBmp(bmp) << whole << whole;

    // (b) A progressive JPEG of a few hundred bytes claiming a picture whose
    // coefficients the decoder would hold whole; one within the pixels the
    // station takes whose full-resolution colour would need more than the
    // check's bound; beside them the small picture they were.
    QTest::newRow("progressive claiming 65317 x 65430") << "photo.jpg" << JpegClaiming(tinyProgressive, 65317, 65430)
                                                        << tooLarge << tooLarge;
    QTest::newRow("progressive claiming 20000 x 20000") << "photo.jpg" << JpegClaiming(tinyProgressive, 20000, 20000)
                                                        << tooLarge << tooLarge;
    // Full-resolution colour counts three whole components: 12000 x 12000
    // passes even the most one read may hold (with 4:2:0 colour it would not).
    QTest::newRow("progressive claiming 12000 x 12000, full colour")
        << "photo.jpg" << JpegClaiming(tinyProgressive, 12000, 12000, true) << tooLarge << tooLarge;
    QTest::newRow("progressive 16 x 16") << "photo.jpg" << tinyProgressive << whole << whole;

    // (c) A picture is judged by its content, whatever its name.
    QTest::newRow("cut JPEG named .tif") << "photo.tif" << CutShort(progressive, 90) << notWhole << notWhole;
    QTest::newRow("cut JPEG without a suffix") << "photo" << CutShort(baseline, 60) + QByteArray("\xff\xd9", 2)
                                               << notWhole << whole;
    QTest::newRow("JPEG named .tif") << "photo.tif" << baseline << whole << whole;
    QTest::newRow("JPEG without a suffix") << "photo" << progressive << whole << whole;
    QTest::newRow("PNG named .jpg") << "photo.jpg" << png << whole << whole;
    QTest::newRow("cut PNG named .bmp") << "photo.bmp" << png.chopped(20) << notWhole << notWhole;

    // (d) A GIF is read by its blocks, not called whole for its name.
    QTest::newRow("GIF of 44 bytes claiming 16383 x 16383") << "photo.gif" << GifClaiming(16383, 16383) << tooLarge
                                                            << tooLarge;
    QTest::newRow("GIF cut at 60%") << "photo.gif" << CutShort(gif, 60) << notWhole << notWhole;
    QTest::newRow("GIF without its last pixels' codes") << "photo.gif" << MakeGif(160, 120, 2000) << notWhole
                                                        << whole;
    QTest::newRow("text named .gif") << "photo.gif" << QByteArray("GIF89a, or not") << notWhole << notWhole;
    QTest::newRow("GIF") << "photo.gif" << gif << whole << whole;
    QTest::newRow("GIF of 44 bytes claiming 2 x 7") << "photo.gif" << GifClaiming(2, 7) << whole << whole;

    // (e) A PNG whose picture data are damaged, its end chunk intact.
    QTest::newRow("PNG with a byte of its data changed") << "photo.png" << DamagedPng(noisePng, PngDamage::ByteFlipped)
                                                         << notWhole << whole;
    QTest::newRow("PNG with a byte changed, checksum mended")
        << "photo.png" << DamagedPng(noisePng, PngDamage::ByteFlippedChecksumMended) << notWhole << whole;
    QTest::newRow("PNG with its data cut, end chunk after") << "photo.png" << DamagedPng(noisePng, PngDamage::DataCut)
                                                            << notWhole << whole;
    QTest::newRow("PNG of noise") << "photo.png" << noisePng << whole << whole;

    // (f) What phones and cameras write after a JPEG's end marker is not
    // part of its picture; its damaged twins are still named, whatever
    // follows the cut.
    using namespace phonephotos;
    const QByteArray video = PhoneVideo(1 << 20);
    const QList<QPair<const char*, QByteArray>> photos = {{"baseline", baseline}, {"progressive", progressive}};
    for (const auto& [kindName, jpeg] : photos) {
        const QByteArray k(kindName);
        QTest::newRow(k + " motion photo, a video of 1 MB") << "photo.jpg" << MotionPhoto(jpeg, video) << whole
                                                            << whole;
        QTest::newRow(k + " with a phone's trailer") << "photo.jpg" << PhoneTrailer(jpeg, video) << whole << whole;
        QTest::newRow(k + " with 64 KB of maker data after its end") << "photo.jpg" << jpeg + NoiseBytes(64 << 10)
                                                                     << whole << whole;
        QTest::newRow(k + " with 8 bytes of padding before its end") << "photo.jpg" << PaddedBeforeEnd(jpeg, 8)
                                                                     << whole << whole;
        QTest::newRow(k + " with 2 bytes between header segments") << "photo.jpg" << PaddedBetweenSegments(jpeg, 2)
                                                                   << whole << whole;
        QTest::newRow(k + " of JFIF revision 2") << "photo.jpg" << JfifRevision(jpeg, 2) << whole << whole;
        QTest::newRow(k + " cut at half") << "photo.jpg" << CutShort(jpeg, 50) << notWhole << notWhole;
        QTest::newRow(k + " cut at 90% of its picture data") << "photo.jpg" << PictureDataCut(jpeg, 90) << notWhole
                                                             << notWhole;
        QTest::newRow(k + " cut at half, a video after the cut") << "photo.jpg" << CutShort(jpeg, 50) + video
                                                                 << notWhole << whole;
    }

    // (g) The decoder's warnings that tell damage, one case each
    // (JWRN_JPEG_EOF and JWRN_HIT_MARKER are the cuts above).
    JpegKind restarts;
    restarts.iRestartRows = 1;
    JpegKind arithmetic;
    arithmetic.boArithmetic = true;
    const QByteArray withRestarts = EncodePhotoJpeg(320, 240, restarts);
    const QByteArray arithmeticJpeg = EncodePhotoJpeg(320, 240, arithmetic);
    QTest::newRow("with restart markers") << "photo.jpg" << withRestarts << whole << whole;
    QTest::newRow("a restart marker out of turn") << "photo.jpg" << RestartOutOfTurn(withRestarts) << notWhole
                                                  << whole;
    QTest::newRow("data that are no Huffman code") << "photo.jpg"
                                                   << DataOverwritten(baseline, QByteArray("\xff\x00", 2).repeated(8))
                                                   << notWhole << whole;
    QTest::newRow("arithmetic coded") << "photo.jpg" << arithmeticJpeg << whole << whole;
    QTest::newRow("data that are no arithmetic code")
        << "photo.jpg" << DataOverwritten(arithmeticJpeg, QByteArray(64, '\x7f')) << notWhole << whole;
    QTest::newRow("progressive without its DC scan") << "photo.jpg" << FirstScanLeftOut(progressive) << notWhole
                                                     << whole;

    // (h) More scans than any encoder writes, named before they are read.
    QTest::newRow("8192 x 8192, 3000 empty scans, Huffman") << "photo.jpg" << ManyScansJpeg(false, 3000)
                                                            << notWhole << notWhole;
    QTest::newRow("8192 x 8192, 3000 empty scans, arithmetic") << "photo.jpg" << ManyScansJpeg(true, 3000)
                                                               << notWhole << notWhole;

    // (i) The kind is told by the content: a GIF whose first two bytes are others,
    // named .gif, is no picture the station reads.
    QTest::newRow("GIF whose signature is two other bytes, named .gif") << "photo.gif" << QByteArray("\x01\x02") + GifClaiming(2, 7).mid(2)
                                                      << notWhole << notWhole;
    QTest::newRow("flat GIF disposed to the previous") << "photo.gif" << FlatGif(600, 400, true) << whole << whole;

    // (j) TIFF: 8- and 16-bit RGB and grey, uncompressed and LZW; cut.
    const QImage scan = MakeNoisePicture(300, 200);
    const QList<QPair<const char*, QImage::Format>> depths = {{"RGB 8-bit", QImage::Format_RGB888},
                                                              {"RGB 16-bit", QImage::Format_RGBX64},
                                                              {"grey 8-bit", QImage::Format_Grayscale8},
                                                              {"grey 16-bit", QImage::Format_Grayscale16}};
    for (const auto& [depthName, format] : depths) {
        for (const bool boLzw : {false, true}) {
            const QByteArray tiff = EncodeTiff(scan, format, boLzw);
            const QByteArray k = QByteArray("TIFF ") + depthName + (boLzw ? ", LZW" : ", uncompressed");
            QTest::newRow(k) << "scan.tif" << tiff << whole << whole;
            QTest::newRow(k + ", cut at 60%") << "scan.tif" << CutShort(tiff, 60) << notWhole << notWhole;
        }
    }
    QTest::newRow("TIFF named .jpg") << "scan.jpg" << EncodeTiff(scan, QImage::Format_RGB888, true) << whole << whole;

    // (k) The check and the copy's check say what the decoder does. A
    // segment the decoder passes over unread, whose length field is 0 or 1,
    // is skipped as far as that field: the picture after it is whole.
    // Segments the decoder reads (tables) with such a length are damage.
    for (const auto& [kindName, jpeg] : photos) {
        const QByteArray k(kindName);
        QTest::newRow(k + " with an APP1 segment of length 0") << "IMG_0001.jpg" << JpegWithSegment(jpeg, 0xe1, 0)
                                                               << whole << whole;
        QTest::newRow(k + " with an APP0 segment of length 1") << "IMG_0001.jpg" << JpegWithSegment(jpeg, 0xe0, 1)
                                                               << whole << whole;
        QTest::newRow(k + " with an APP15 segment of length 0") << "IMG_0001.jpg" << JpegWithSegment(jpeg, 0xef, 0)
                                                                << whole << whole;
        QTest::newRow(k + " with a comment of length 1") << "IMG_0001.jpg" << JpegWithSegment(jpeg, 0xfe, 1) << whole
                                                         << whole;
        QTest::newRow(k + " with a DNL segment of length 0 before its end")
            << "IMG_0001.jpg" << JpegWithSegment(jpeg, 0xdc, 0, true) << whole << whole;
        QTest::newRow(k + " with a DNL segment of length 1 at its start")
            << "IMG_0001.jpg" << JpegWithSegment(jpeg, 0xdc, 1) << whole << whole;
        QTest::newRow(k + " with an APP1 segment of length 0, cut at half")
            << "IMG_0001.jpg" << CutShort(JpegWithSegment(jpeg, 0xe1, 0), 50) << notWhole << notWhole;
        QTest::newRow(k + " with a table segment of length 0") << "IMG_0001.jpg" << JpegWithSegment(jpeg, 0xdb, 0)
                                                               << notWhole << notWhole;
    }
    // A BMP of run-length coded pixels ends at its end-of-bitmap code, its
    // header giving the size of its pixel data or not.
    QTest::newRow("BMP RLE8") << "scan.bmp" << RunLengthBmp(300, 200, true) << whole << whole;
    QTest::newRow("BMP RLE8 without its pixel data's size") << "scan.bmp" << RunLengthBmp(300, 200, false) << whole
                                                            << whole;
    QTest::newRow("BMP RLE4 without its pixel data's size") << "scan.bmp" << RunLengthBmp(300, 200, false, true)
                                                            << whole << whole;
    QTest::newRow("BMP RLE8 without its pixel data's size, cut at 60%")
        << "scan.bmp" << CutShort(RunLengthBmp(300, 200, false), 60) << notWhole << notWhole;
    QTest::newRow("BMP RLE8 without its pixel data's size, its end code cut off")
        << "scan.bmp" << RunLengthBmp(300, 200, false).chopped(3) << notWhole << notWhole;
    QTest::newRow("BMP RLE8 with its pixel data's size, cut at 60%")
        << "scan.bmp" << CutShort(RunLengthBmp(300, 200, true), 60) << notWhole << notWhole;
    // A PNG header's sides are checked before they are multiplied: the
    // picture's bytes at 8 a pixel are more than 64 bits count.
    QTest::newRow("16-bit PNG claiming 2147437309 x 1073764994") << "photo.png" << PngClaiming(2147437309u, 1073764994u, 16)
                                                                 << tooLarge << tooLarge;
    QTest::newRow("16-bit PNG claiming 2147483647 x 2147483647") << "photo.png" << PngClaiming(0x7fffffffu, 0x7fffffffu, 16)
                                                                 << tooLarge << tooLarge;
    QTest::newRow("8-bit PNG claiming 2147437309 x 1073764994") << "photo.png" << PngClaiming(2147437309u, 1073764994u, 8)
                                                                << tooLarge << tooLarge;
}

void TestPictureWhole::pictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(PictureVerdict, verdict);
    QFETCH(PictureVerdict, markers);
    QVERIFY2(!bytes.isEmpty() || name == "photo.jpg" || name == "page.kvs",
             "the picture could not be made (a TIFF needs the Qt image-format plug-ins)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(name);
    QVERIFY(WriteBytes(strPath, bytes));
    const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath);
    QCOMPARE(VerdictName(judged.verdict), VerdictName(verdict));
    QCOMPARE(kvimaging::PictureFileIsWhole(strPath), verdict == PictureVerdict::Whole);
    QCOMPARE(judged.strReason.isEmpty(), verdict == PictureVerdict::Whole);
    QCOMPARE(VerdictName(kvimaging::JudgePictureFile(strPath, PictureCheck::Markers).verdict), VerdictName(markers));
    // What is called whole, the station's image reader reads to its size
    // (where it tells one).
    if (verdict == PictureVerdict::Whole && !name.endsWith(QLatin1String(".kvs"))) {
        QImageReader reader(strPath);
        const QSize size = reader.size();
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        if (size.isValid())
            QCOMPARE(image.size(), size);
    }
}

// The check's own memory stays within its bound whatever the file claims:
// its peak resident size, measured around each check.
void TestPictureWhole::hostileSizesStayWithinTheBound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray tinyProgressive = EncodeJpegKind(MakePicture(16, 16, Qt::darkRed), 3, true);
    QTest::newRow("progressive claiming 65317 x 65430") << "photo.jpg" << JpegClaiming(tinyProgressive, 65317, 65430);
    QTest::newRow("progressive claiming 20000 x 20000") << "photo.jpg" << JpegClaiming(tinyProgressive, 20000, 20000);
    QTest::newRow("progressive claiming 8192 x 8192, full colour")
        << "photo.jpg" << JpegClaiming(tinyProgressive, 8192, 8192, true);
    // At the bound: its coefficients (192 MB) are held, and no more.
    QTest::newRow("progressive claiming 8192 x 8192") << "photo.jpg" << JpegClaiming(tinyProgressive, 8192, 8192);
    QTest::newRow("the same without a suffix") << "upload" << JpegClaiming(tinyProgressive, 8192, 8192);
    QTest::newRow("GIF claiming 16383 x 16383") << "photo.gif" << GifClaiming(16383, 16383);
}

void TestPictureWhole::hostileSizesStayWithinTheBound()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(name);
    QVERIFY(WriteBytes(strPath, bytes));
    if (!ResetPeak())
        QSKIP("the peak resident size cannot be reset here");
    const qint64 llBefore = StatusBytes("VmRSS");
    QVERIFY(llBefore > 0);
    const bool boWhole = kvimaging::PictureFileIsWhole(strPath);
    const qint64 llGrowth = StatusBytes("VmHWM") - llBefore;
    // The bound and what a process's allocator keeps beside it.
    QVERIFY2(llGrowth < kvimaging::kPictureCheckBytes + (qint64(16) << 20),
             qPrintable(QStringLiteral("the check's peak grew by %1 MB").arg(llGrowth >> 20)));
    QVERIFY(!boWhole);
}

void TestPictureWhole::tooLargeTellsItsSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("progressive JPEG") << "big.jpg"
                                      << JpegClaiming(EncodeJpegKind(MakePicture(16, 16, Qt::red), 3, true), 20000, 20000)
                                      << "20000 x 20000 pixels, larger than the station takes";
    QTest::newRow("16-bit PNG beyond 64 bits") << "big.png" << PngClaiming(2147437309u, 1073764994u, 16)
                                               << "2147437309 x 1073764994 pixels, larger than the station takes";
}

void TestPictureWhole::tooLargeTellsItsSize()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(name);
    QVERIFY(WriteBytes(strPath, bytes));
    for (const PictureCheck check : {PictureCheck::Decode, PictureCheck::Markers}) {
        const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath, check);
        QCOMPARE(VerdictName(judged.verdict), VerdictName(PictureVerdict::TooLarge));
        QVERIFY2(judged.strReason.startsWith(reason), qPrintable(judged.strReason));
    }
}

void TestPictureWhole::missingAndFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(!kvimaging::PictureFileIsWhole(dir.filePath("missing.jpg")));
    QVERIFY(QDir(dir.path()).mkdir("folder.jpg"));
    QVERIFY(!kvimaging::PictureFileIsWhole(dir.filePath("folder.jpg")));
}

// A large photo is judged by its decode at the size the station prints it,
// whatever its pixel count: a baseline JPEG of 108 megapixels is whole, and
// its cut twin is damaged; a picture that truly needs more memory than the
// station gives is too large, with its size.
void TestPictureWhole::largePhotos_data()
{
    using namespace phonephotos;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PictureVerdict>("verdict");
    QTest::addColumn<QString>("reason"); // how the reason starts
    static const QByteArray large = EncodePhotoJpeg(12000, 9000, JpegKind());
    const QByteArray tinyProgressive = EncodeJpegKind(MakePicture(16, 16, Qt::darkRed), 3, true);
    QTest::newRow("12000 x 9000 baseline") << large << PictureVerdict::Whole << QString();
    QTest::newRow("12000 x 9000 baseline, a video after its end")
        << MotionPhoto(large, PhoneVideo(1 << 20)) << PictureVerdict::Whole << QString();
    QTest::newRow("12000 x 9000 baseline cut at half") << CutShort(large, 50) << PictureVerdict::NotWhole
                                                       << "cut short";
    QTest::newRow("12000 x 9000 baseline cut at 90% of its picture data")
        << PictureDataCut(large, 90) << PictureVerdict::NotWhole << "cut short";
    // A progressive picture's coefficients of 12000 x 9000 are held alone,
    // beyond the shared bound, on a machine with the memory (this one's
    // taken as 16 GB): its few bytes are judged by their decode.
    QTest::newRow("progressive claiming 12000 x 9000")
        << JpegClaiming(tinyProgressive, 12000, 9000) << PictureVerdict::NotWhole << "damaged";
    QTest::newRow("progressive claiming 20000 x 15000")
        << JpegClaiming(tinyProgressive, 20000, 15000) << PictureVerdict::TooLarge
        << "20000 x 15000 pixels, larger than the station takes";
    QByteArray png = picturetest::Encoded(MakePicture(90, 90, Qt::red), "PNG");
    png.replace(16, 8, QByteArray("\0\0\x23\x28\0\0\x23\x28", 8));
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(picturetest::PngCrc(png.mid(12, 17)), crc.data());
    png.replace(29, 4, crc);
    QTest::newRow("PNG claiming 9000 x 9000") << png << PictureVerdict::TooLarge
                                              << "9000 x 9000 pixels, larger than the station takes";
}

void TestPictureWhole::largePhotos()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PictureVerdict, verdict);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("large.jpg"));
    QVERIFY(WriteBytes(strPath, bytes));
    const auto machine = qScopeGuard([] { kvimaging::SetPictureBudgetMachineBytes(0); });
    kvimaging::SetPictureBudgetMachineBytes(qint64(16) << 30);
    const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath);
    QCOMPARE(VerdictName(judged.verdict), VerdictName(verdict));
    QVERIFY2(judged.strReason.startsWith(reason), qPrintable(judged.strReason));
    if (verdict == PictureVerdict::Whole) {
        // The station's reader takes it at the size it prints it.
        QImageReader reader(strPath);
        QCOMPARE(reader.size(), QSize(12000, 9000));
        reader.setScaledSize(QSize(1500, 1125));
        QVERIFY2(!reader.read().isNull(), qPrintable(reader.errorString()));
    }
}

void TestPictureWhole::scansAndPanoramas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("format");
    QTest::newRow("600 dpi A4 scan, TIFF uncompressed") << "scan.tif" << QSize(4960, 7016) << "tiff";
    QTest::newRow("600 dpi A4 scan, TIFF LZW") << "scan_lzw.tif" << QSize(4960, 7016) << "tiff-lzw";
    QTest::newRow("12000 x 3000 panorama, PNG") << "pano.png" << QSize(12000, 3000) << "png";
}

// Pictures above the image reader's default allocation limit (128 MB) and
// within the station's bound: a scan and a panorama are whole (the print's
// reader takes them as well).
void TestPictureWhole::scansAndPanoramas()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(name);
    {
        QImage picture(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y) {
            uchar* p = picture.scanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                p[3 * x] = uchar(x * 7 / 13);
                p[3 * x + 1] = uchar(y / 11);
                p[3 * x + 2] = uchar((x / 64 + y / 64) * 40);
            }
        }
        QByteArray bytes;
        if (format.startsWith("tiff"))
            bytes = phonephotos::EncodeTiff(picture, QImage::Format_RGB888, format == "tiff-lzw");
        else
            bytes = picturetest::Encoded(picture, "PNG");
        QVERIFY(!bytes.isEmpty());
        QVERIFY(WriteBytes(strPath, bytes));
    }
    const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath);
    QVERIFY2(judged.verdict == PictureVerdict::Whole, qPrintable(judged.strReason));
}

// A file that changes under the check (a card pulled out, a writer that
// shortens it) between its size and its read is told as one that cannot be
// read, apart from a damaged one; the process lives on.
namespace {
QString g_strShorten;
qint64 g_llShortenTo = 0;
void ShortenOnRead(const QString& strPath)
{
    if (strPath == g_strShorten)
        QFile::resize(strPath, g_llShortenTo);
}
} // namespace

void TestPictureWhole::fileShortenedWhileRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("keep"); // bytes left
    QTest::addColumn<PictureVerdict>("then"); // as it is left
    const QImage photo = MakePicture(320, 240, Qt::darkGreen);
    const QByteArray baseline = EncodeJpegKind(photo, 3, false);
    const QByteArray motion = phonephotos::MotionPhoto(baseline, phonephotos::PhoneVideo(300 << 10));
    QTest::newRow("JPEG, to half") << "photo.jpg" << baseline << int(baseline.size() / 2) << PictureVerdict::NotWhole;
    QTest::newRow("JPEG, to nothing") << "photo.jpg" << baseline << 0 << PictureVerdict::NotWhole;
    QTest::newRow("progressive JPEG, to half") << "photo.jpg" << EncodeJpegKind(photo, 3, true)
                                               << int(EncodeJpegKind(photo, 3, true).size() / 2) << PictureVerdict::NotWhole;
    QTest::newRow("motion photo, its video cut") << "photo.jpg" << motion << int(baseline.size() + 1000)
                                                 << PictureVerdict::Whole;
    QTest::newRow("PNG") << "photo.png" << picturetest::Encoded(photo, "PNG") << 100 << PictureVerdict::NotWhole;
    QTest::newRow("GIF") << "photo.gif" << picturetest::MakeGif(160, 120) << 800 << PictureVerdict::NotWhole;
    QTest::newRow("BMP") << "photo.bmp" << picturetest::Encoded(photo, "BMP") << 2000 << PictureVerdict::NotWhole;
    QTest::newRow("TIFF") << "scan.tif" << phonephotos::EncodeTiff(photo, QImage::Format_RGB888, true) << 500 << PictureVerdict::NotWhole;
}

void TestPictureWhole::fileShortenedWhileRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, keep);
    QFETCH(PictureVerdict, then);
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(name);
    QVERIFY(WriteBytes(strPath, bytes));
    g_strShorten = strPath;
    g_llShortenTo = keep;
    kvimaging::SetPictureReadHook(ShortenOnRead);
    const auto unhook = qScopeGuard([] { kvimaging::SetPictureReadHook(nullptr); });
    for (const PictureCheck check : {PictureCheck::Decode, PictureCheck::Markers}) {
        QVERIFY(WriteBytes(strPath, bytes));
        const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath, check);
        QVERIFY2(judged.verdict == PictureVerdict::Unreadable, qPrintable(judged.strReason));
        QCOMPARE(judged.strReason, QStringLiteral("cannot be read"));
    }
    // Read again as it now is: an ordinary verdict (a motion photo without
    // all its video is still the whole photo).
    kvimaging::SetPictureReadHook(nullptr);
    QCOMPARE(VerdictName(kvimaging::JudgePictureFile(strPath).verdict), VerdictName(then));
}

// Checks running side by side (the copy thread's four, the load-file
// check's eight) share one memory bound: eight hostile pictures that each
// need most of it, judged at once, never hold more than the bound together
// (the budget's own high-water mark), and the process's peak stays within
// the bound and what its allocator keeps beside it.
void TestPictureWhole::checksAtOnceShareOneBudget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray tinyProgressive = EncodeJpegKind(MakePicture(16, 16, Qt::darkRed), 3, true);
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << dir.filePath(QStringLiteral("coefficients%1.jpg").arg(i));
        QVERIFY(WriteBytes(paths.last(), picturetest::JpegClaiming(tinyProgressive, 8192, 8192)));
        paths << dir.filePath(QStringLiteral("restored%1.gif").arg(i));
        QVERIFY(WriteBytes(paths.last(), picturetest::FlatGif(4096, 4096, true)));
    }
    if (!ResetPeak())
        QSKIP("the peak resident size cannot be reset here");
    kvimaging::ResetPictureBudgetPeak();
    const qint64 llBefore = StatusBytes("VmRSS");
    QVERIFY(llBefore > 0);
    std::vector<kvimaging::PictureJudgement> judged(size_t(paths.size()));
    std::vector<std::thread> threads;
    for (int i = 0; i < paths.size(); ++i)
        threads.emplace_back([&, i] { judged[size_t(i)] = kvimaging::JudgePictureFile(paths.at(i)); });
    for (std::thread& thread : threads)
        thread.join();
    const qint64 llGrowth = StatusBytes("VmHWM") - llBefore;
    QVERIFY2(llGrowth < kvimaging::kPictureCheckBytes + (qint64(64) << 20),
             qPrintable(QStringLiteral("the checks' peak grew by %1 MB").arg(llGrowth >> 20)));
    const qint64 llHeld = kvimaging::PictureBudgetPeak();
    QVERIFY2(llHeld <= kvimaging::kPictureCheckBytes,
             qPrintable(QStringLiteral("the checks held %1 MB at once").arg(llHeld >> 20)));
    // Each of them needs more than half of the bound: they were judged one
    // at a time, and the budget counted what each held.
    QVERIFY2(llHeld > kvimaging::kPictureCheckBytes / 2, qPrintable(QString::number(llHeld >> 20)));
    QCOMPARE(kvimaging::PictureBudgetHeld(), qint64(0));
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(VerdictName(judged[size_t(i)].verdict),
                 VerdictName(paths.at(i).endsWith(".gif") ? PictureVerdict::Whole : PictureVerdict::NotWhole));
}

// The decoder's warnings that tell a JPEG damaged, one case each, with the
// words the reason gives; and the scans a JPEG may have, named from its
// markers before a scan is read.
void TestPictureWhole::jpegDamageTold_data()
{
    using namespace phonephotos;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    JpegKind restarts;
    restarts.iRestartRows = 1;
    JpegKind arithmetic;
    arithmetic.boArithmetic = true;
    JpegKind progressive;
    progressive.boProgressive = true;
    const QByteArray baseline = EncodePhotoJpeg(320, 240, JpegKind());
    QTest::newRow("JWRN_JPEG_EOF: cut at half") << CutShort(baseline, 50) << "cut short";
    QTest::newRow("JWRN_HIT_MARKER: cut, the end marker after")
        << CutShort(baseline, 60) + QByteArray("\xff\xd9", 2) << "premature end of data segment";
    QTest::newRow("JWRN_MUST_RESYNC: a restart marker out of turn")
        << RestartOutOfTurn(EncodePhotoJpeg(320, 240, restarts)) << "instead of RST";
    // (Where the decoder reads with plenty of data ahead it takes a code
    // that is none as a zero without a warning; near a marker it warns.)
    QTest::newRow("JWRN_HUFF_BAD_CODE: data that are no Huffman code")
        << DataOverwritten(baseline, QByteArray("\xff\x00", 2).repeated(8), 40) << "bad Huffman code";
    QTest::newRow("JWRN_ARITH_BAD_CODE: data that are no arithmetic code")
        << DataOverwritten(EncodePhotoJpeg(320, 240, arithmetic), QByteArray(64, '\x7f')) << "bad arithmetic code";
    QTest::newRow("JWRN_BOGUS_PROGRESSION: AC scans without the DC scan")
        << FirstScanLeftOut(EncodePhotoJpeg(320, 240, progressive)) << "Inconsistent progression sequence";
    for (const bool boArithmetic : {false, true}) {
        const QByteArray k = boArithmetic ? ", arithmetic" : ", Huffman";
        QTest::newRow("3000 empty scans of 8192 x 8192" + k) << ManyScansJpeg(boArithmetic, 3000) << "scans";
        QTest::newRow("65 empty scans of 64 x 64" + k) << ManyScansJpeg(boArithmetic, 64, 64, 64)
                                                       << "more than 64 scans";
        // Under the count, over the blocks its scans may pass over.
        QTest::newRow("40 empty scans of 8192 x 8192" + k) << ManyScansJpeg(boArithmetic, 39)
                                                           << "its scans go over its picture more often";
    }
}

void TestPictureWhole::jpegDamageTold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(WriteBytes(strPath, bytes));
    const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath);
    QCOMPARE(VerdictName(judged.verdict), VerdictName(PictureVerdict::NotWhole));
    QVERIFY2(judged.strReason.contains(reason), qPrintable(judged.strReason));
}

QTEST_MAIN(TestPictureWhole)

#include "tst_picture_whole.moc"
