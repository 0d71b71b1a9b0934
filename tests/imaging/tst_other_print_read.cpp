// The print's reading of pictures of kinds other than JPEG (BMP, GIF, PNG,
// TIFF): it judges a file as the picture check does, by the check's own
// judges (a BMP with its rows stored top first prints; a GIF whose codes
// stop early and a BMP cut short are damaged for both), never gives a
// picture with a side of 0 pixels, makes what run-length codes do not give
// paper-white (the image reader leaves it as the memory it was given), and
// holds no more than it counts in the one memory bound when it scales a
// paletted, grey, 1-bit, alpha or 16-bit picture.

#include "HostilePictures.h"
#include "ImagingTestPictures.h"
#include "KvJpegRead.h"
#include "KvPictureReading.h"
#include "KvPictureBudget.h"
#include "KvPictureWhole.h"
#include "KvSmoothScale.h"
#include "PhotoFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QScopeGuard>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <array>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KV_TEST_SANITIZED 1
#endif
#endif

using namespace picturetest;

namespace {

// A smooth picture with hard edges, so that a shift, a flip or a grey part shows.
QImage ShadedPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            p[x] = qRgb(x * 255 / w, y * 255 / h, ((x / 37 + y / 29) & 1) ? 200 : 60);
    }
    return image;
}

// A picture's BMP of 32 bits a pixel, rows bottom first (as Qt writes them
// for 24 bits) or top first.
QByteArray Bmp32(const QImage& picture, bool boTopDown)
{
    const int w = picture.width(), h = picture.height();
    QByteArray bytes(54, '\0');
    char* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + w * h * 4), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(w, p + 18);
    qToLittleEndian<qint32>(boTopDown ? -h : h, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(32, p + 28);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < h; ++i) {
        const int y = boTopDown ? i : h - 1 - i;
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), w * 4);
    }
    return bytes;
}

// A run-length coded BMP of 8 (or 4) bits a pixel of w x h whose colour
// table is grey (index i grey i, or i * 17) with index 0 black (without
// boWhite, the last entry of a full table light grey: no white in it); its
// codes `runs`, from the bottom row.
QByteArray RunsBmp(int w, int h, bool boFourBits, const QByteArray& runs, bool boWhite = true)
{
    const int iColours = boFourBits ? 16 : 256;
    const int iOffset = 54 + 4 * iColours;
    QByteArray bytes(iOffset, '\0');
    char* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(iOffset + runs.size()), p + 2);
    qToLittleEndian<quint32>(quint32(iOffset), p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(w, p + 18);
    qToLittleEndian<qint32>(h, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(boFourBits ? 4 : 8, p + 28);
    qToLittleEndian<quint32>(boFourBits ? 2 : 1, p + 30);
    qToLittleEndian<quint32>(quint32(iColours), p + 46);
    for (int i = 0; i < iColours; ++i)
        std::memset(p + 54 + 4 * i, boFourBits ? i * 17 : i, 3);
    if (!boWhite)
        std::memset(p + 54 + 4 * (iColours - 1), 250, 3);
    return bytes + runs;
}

// The most the process has held resident since the peak was last reset.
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

QRgb Grey(int v) { return qRgb(v, v, v); }

QByteArray Codes(std::initializer_list<int> codes)
{
    QByteArray bytes;
    for (int c : codes)
        bytes.append(char(c));
    return bytes;
}

} // namespace

class TestOtherPrintRead : public QObject
{
    Q_OBJECT

private slots:
    void judgedAsTheCheck_data();
    void judgedAsTheCheck();
    void whatRunsDoNotGiveIsPaperWhite_data();
    void whatRunsDoNotGiveIsPaperWhite();
    void scaledReadsHoldWhatTheyCount_data();
    void scaledReadsHoldWhatTheyCount();
    void picturesNearTheBoundPrint_data();
    void picturesNearTheBoundPrint();
    void deepTranslucentPicturesShowAsTheyPrint_data();
    void deepTranslucentPicturesShowAsTheyPrint();

private:
    QString Write(const QString& strName, const QByteArray& bytes)
    {
        const QString strPath = m_dir.filePath(strName);
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return strPath;
    }

    QTemporaryDir m_dir;
};

void TestOtherPrintRead::judgedAsTheCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("picture"); // as a viewer shows it; null when it is not read
    QTest::addColumn<int>("longSide");
    QTest::addColumn<int>("read"); // kvimaging::PrintPictureRead
    const int iRead = int(kvimaging::PrintPictureRead::Read);
    const int iDamaged = int(kvimaging::PrintPictureRead::Damaged);
    const QImage photo = ShadedPicture(640, 480);
    const QByteArray bmp24 = Encoded(photo.convertToFormat(QImage::Format_RGB888), "bmp");
    QTest::newRow("BMP, 24 bits") << bmp24 << photo << 500 << iRead;
    // The same rows stored top first show the picture upside down.
    QTest::newRow("BMP, 24 bits, rows top first")
        << TopDownBmp(bmp24) << photo.mirrored(false, true) << 500 << iRead;
    QTest::newRow("BMP, 24 bits, rows top first, whole") << TopDownBmp(bmp24) << photo.mirrored(false, true) << 0
                                                         << iRead;
    QTest::newRow("BMP, 32 bits, rows top first") << Bmp32(photo, true) << photo << 300 << iRead;
    QTest::newRow("BMP cut short") << bmp24.left(bmp24.size() * 6 / 10) << QImage() << 500 << iDamaged;
    QTest::newRow("BMP, rows top first, cut short")
        << TopDownBmp(bmp24).left(bmp24.size() * 6 / 10) << QImage() << 500 << iDamaged;
    const QByteArray gif = MakeGif(300, 200);
    QImage gifPicture;
    QVERIFY(gifPicture.loadFromData(gif));
    QTest::newRow("GIF") << gif << gifPicture << 150 << iRead;
    QTest::newRow("GIF whose codes stop early") << MakeGif(300, 200, 5000) << QImage() << 150 << iDamaged;
    const QByteArray runs = RunLengthBmp(300, 200, false);
    QImage runsPicture;
    QVERIFY(runsPicture.loadFromData(runs));
    QTest::newRow("BMP, run-length coded") << runs << runsPicture << 120 << iRead;
    QTest::newRow("BMP, run-length coded, 4 bits") << RunLengthBmp(300, 200, true, true)
                                                   << QImage::fromData(RunLengthBmp(300, 200, true, true)) << 120
                                                   << iRead;
    // Scaled to a long side of 100, the short side would be 0 pixels.
    const QImage strip = ShadedPicture(3000, 2);
    QTest::newRow("PNG of 3000 x 2 at 100") << Encoded(strip, "png") << strip << 100 << iRead;
    QTest::newRow("PNG of 2 x 3000 at 100") << Encoded(strip.transformed(QTransform().rotate(90)), "png")
                                            << strip.transformed(QTransform().rotate(90)) << 100 << iRead;
    QTest::newRow("BMP of 3000 x 2 at 100, rows top first")
        << TopDownBmp(Encoded(strip.convertToFormat(QImage::Format_RGB888), "bmp")) << strip.mirrored(false, true)
        << 100 << iRead;
    QTest::newRow("no picture") << QByteArray("plain words, no picture at all") << QImage() << 500
                                << int(kvimaging::PrintPictureRead::NotPicture);
}

// The print's verdict is the check's (read exactly where the check calls
// the file whole), and what it reads is the picture at the size asked for,
// each side at least a pixel.
void TestOtherPrintRead::judgedAsTheCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, picture);
    QFETCH(int, longSide);
    QFETCH(int, read);
    QVERIFY(!bytes.isEmpty());
    const QString strPath = Write("judged.pic", bytes);
    QVERIFY(!strPath.isEmpty());
    const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath);
    const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, longSide);
    QCOMPARE(int(got.read), read);
    QCOMPARE(judged.verdict == kvimaging::PictureVerdict::Whole, read == int(kvimaging::PrintPictureRead::Read));
    QCOMPARE(got.image.isNull(), read != int(kvimaging::PrintPictureRead::Read));
    QCOMPARE(kvimaging::PictureBudgetHeld(), qint64(0));
    if (picture.isNull())
        return;
    QCOMPARE(kvimaging::PictureFileSize(strPath), picture.size());
    QCOMPARE(got.size, picture.size());
    const QSize target = longSide > 0 ? kvimaging::SizeScaledToLimit(picture.size(), longSide) : picture.size();
    const QSize expected(qMax(1, target.width()), qMax(1, target.height()));
    QCOMPARE(got.image.size(), expected);
    const QImage reference = picture.convertToFormat(QImage::Format_RGB32)
                                 .scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double dMean = tessel::test::MeanDifference(got.image.convertToFormat(QImage::Format_RGB32), reference);
    QVERIFY2(dMean < 1.0, qPrintable(QString("mean difference %1").arg(dMean)));
}

void TestOtherPrintRead::whatRunsDoNotGiveIsPaperWhite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("picture"); // the pixels the print must give
    QTest::addColumn<int>("longSide");
    const QRgb white = qRgb(255, 255, 255);
    {
        // 40 x 532, 8 bits: the bottom 4 rows given (grey 10 + row), then
        // the end of the picture.
        QByteArray runs;
        QImage picture(40, 532, QImage::Format_RGB32);
        picture.fill(white);
        for (int row = 0; row < 4; ++row) {
            runs += Codes({40, 10 + row, 0, 0});
            for (int x = 0; x < 40; ++x)
                picture.setPixel(x, 531 - row, Grey(10 + row));
        }
        runs += Codes({0, 1});
        const QByteArray bmp = RunsBmp(40, 532, false, runs);
        QTest::newRow("8 bits, ended after 4 rows of 532") << bmp << picture << 0;
        QTest::newRow("8 bits, ended after 4 rows of 532, scaled") << bmp << picture << 266;
        // A full colour table without white: the picture is made at four
        // bytes a pixel.
        QTest::newRow("8 bits, ended after 4 rows of 532, no white in the table")
            << RunsBmp(40, 532, false, runs, false) << picture << 0;
    }
    {
        // 16 x 6, 8 bits: a row ended after 5 pixels, a move of 3 right
        // and 2 up (row 1 col 5 to row 3 col 8), 4 pixels as they are,
        // then the codes stop at the end of the file.
        QImage picture(16, 6, QImage::Format_RGB32);
        picture.fill(white);
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, 5, Grey(50));
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, 4, Grey(60));
        const int given[] = {70, 80, 90, 100};
        for (int i = 0; i < 4; ++i)
            picture.setPixel(8 + i, 2, Grey(given[i]));
        const QByteArray runs =
            Codes({5, 50, 0, 0, 5, 60, 0, 2, 3, 2, 0, 4, 70, 80, 90, 100, 0, 0, 0, 0, 0, 1});
        QTest::newRow("8 bits, a short row, a move, an end") << RunsBmp(16, 6, false, runs) << picture << 0;
    }
    {
        // 10 x 3, 4 bits: a run of 7 alternating 1 and 2, then the end.
        QImage picture(10, 3, QImage::Format_RGB32);
        picture.fill(white);
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, 2, Grey((x & 1) ? 34 : 17));
        QTest::newRow("4 bits, part of a row") << RunsBmp(10, 3, true, Codes({7, 0x12, 0, 1})) << picture << 0;
    }
}

// A run-length coded BMP whose codes end before its last pixel (or pass
// pixels over) is whole for the check, and prints the pixels its codes
// give on paper-white: never the memory its picture was made in. Its cell
// and the edit view show it so too (what the list and the views read).
void TestOtherPrintRead::whatRunsDoNotGiveIsPaperWhite()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, picture);
    QFETCH(int, longSide);
    // Memory given back just before, full of another picture's pixels.
    {
        QImage other(picture.width() * 4, picture.height() * 4, QImage::Format_Indexed8);
        other.fill(7);
    }
    const QString strPath = Write("runs.bmp", bytes);
    QVERIFY(!strPath.isEmpty());
    QCOMPARE(kvimaging::JudgePictureFile(strPath).verdict, kvimaging::PictureVerdict::Whole);
    const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, longSide);
    QCOMPARE(got.read, kvimaging::PrintPictureRead::Read);
    QCOMPARE(got.size, picture.size());
    const QImage image = got.image.convertToFormat(QImage::Format_RGB32);
    if (longSide == 0) {
        int iWrong = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                iWrong += image.pixel(x, y) != picture.pixel(x, y);
        QCOMPARE(iWrong, 0);
    } else {
        const QImage reference = picture.scaled(kvimaging::SizeScaledToLimit(picture.size(), longSide),
                                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(image.size(), reference.size());
        QVERIFY(imagingtest::LargestDifference(image, reference) <= 1);
    }
    QSize full;
    const QImage shown =
        kvpictures::ReadPicture(strPath, longSide == 0 ? QSize() : QSize(longSide / 2, longSide / 2), &full);
    QCOMPARE(full, picture.size());
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), image);
}

void TestOtherPrintRead::scaledReadsHoldWhatTheyCount_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format"); // QImage::Format the image reader gives
    const int w = 4000, h = 4000;
    QImage paletted(w, h, QImage::Format_Indexed8);
    paletted.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        paletted.setColor(i, qRgb(i, 255 - i, (i * 5) & 0xff));
    QImage grey(w, h, QImage::Format_Grayscale8);
    QImage mono(w, h, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    QImage alpha(w, h, QImage::Format_ARGB32);
    QImage deep(3000, 3000, QImage::Format_RGBA64);
    for (int y = 0; y < h; ++y) {
        uchar* pP = paletted.scanLine(y);
        uchar* pG = grey.scanLine(y);
        uchar* pM = mono.scanLine(y);
        auto* pA = reinterpret_cast<QRgb*>(alpha.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int v = ((x / 40) ^ (y / 40)) & 0xff;
            pP[x] = uchar(v);
            pG[x] = uchar(v);
            pA[x] = qRgba(v, x & 0xff, y & 0xff, (x / 16) & 0xff);
        }
        for (int i = 0; i < mono.bytesPerLine(); ++i)
            pM[i] = uchar(((i / 5) ^ (y / 40)) & 1 ? 0xf0 : 0x0f);
    }
    for (int y = 0; y < deep.height(); ++y) {
        auto* p = reinterpret_cast<QRgba64*>(deep.scanLine(y));
        for (int x = 0; x < deep.width(); ++x)
            p[x] = QRgba64::fromRgba64(quint16(x * 21), quint16(y * 21), quint16((x ^ y) * 16), quint16(x * 20 + 1000));
    }
    QTest::newRow("paletted PNG") << Encoded(paletted, "png") << int(QImage::Format_Indexed8);
    QTest::newRow("grey PNG") << Encoded(grey, "png") << int(QImage::Format_Grayscale8);
    QTest::newRow("1-bit PNG") << Encoded(mono, "png") << int(QImage::Format_Mono);
    QTest::newRow("RGBA PNG") << Encoded(alpha, "png") << int(QImage::Format_ARGB32);
    QTest::newRow("16-bit RGBA PNG") << Encoded(deep, "png") << int(QImage::Format_RGBA64);
    QTest::newRow("run-length coded BMP") << RunLengthBmp(w, h, false) << int(QImage::Format_Indexed8);
    QImage deepGrey(3000, 3000, QImage::Format_Grayscale16);
    for (int y = 0; y < deepGrey.height(); ++y) {
        auto* p = reinterpret_cast<quint16*>(deepGrey.scanLine(y));
        for (int x = 0; x < deepGrey.width(); ++x)
            p[x] = quint16((x * 37 + y * 11) & 0xffff);
    }
    QTest::newRow("16-bit grey PNG") << Encoded(deepGrey, "png") << int(QImage::Format_Grayscale16);
}

void TestOtherPrintRead::picturesNearTheBoundPrint_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("past"); // the print holds more than the shared bound
    QImage paletted(8000, 8000, QImage::Format_Indexed8);
    paletted.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        paletted.setColor(i, qRgb(i, 255 - i, 128));
    for (int y = 0; y < paletted.height(); ++y)
        std::memset(paletted.scanLine(y), (y / 500) * 16, size_t(paletted.width()));
    QTest::newRow("paletted PNG of 8000 x 8000") << Encoded(paletted, "png") << QSize(8000, 8000) << false;
    QTest::newRow("run-length coded BMP of 8000 x 8000") << RunLengthBmp(8000, 8000, false) << QSize(8000, 8000) << false;
    // Read at the size the check counts them: the scaled picture beside
    // the picture read passes the bound the check judged them by.
    QImage colour(7800, 7800, QImage::Format_RGB888);
    for (int y = 0; y < colour.height(); ++y)
        std::memset(colour.scanLine(y), (y / 300) * 9, size_t(colour.bytesPerLine()));
    QTest::newRow("RGB PNG of 7800 x 7800") << Encoded(colour, "png") << QSize(7800, 7800) << true;
    QImage translucent = colour.convertToFormat(QImage::Format_ARGB32);
    colour = QImage();
    for (int y = 0; y < translucent.height(); y += 7)
        reinterpret_cast<QRgb*>(translucent.scanLine(y))[y] = qRgba(10, 20, 30, 40);
    QTest::newRow("RGBA PNG of 7800 x 7800") << Encoded(translucent, "png") << QSize(7800, 7800) << true;
    translucent = QImage();
    QImage deep(5500, 5500, QImage::Format_RGBA64);
    for (int y = 0; y < deep.height(); ++y)
        std::memset(deep.scanLine(y), (y / 300) * 9, size_t(deep.bytesPerLine()));
    QTest::newRow("16-bit RGBA PNG of 5500 x 5500") << Encoded(deep, "png") << QSize(5500, 5500) << true;
}

// Pictures the check takes with little room to spare in the bound: the
// print reads them too, at a 6x9 unit's long side. A picture read at one
// byte a pixel (counted at four) is scaled within what the check counted;
// one read as counted holds its scaling beside it, past the shared bound,
// as a large read served alone where the machine has the memory for it
// (here a machine of 8 GB); on a machine without it the print tells it too
// large, never reads less.
void TestOtherPrintRead::picturesNearTheBoundPrint()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, past);
    QVERIFY(!bytes.isEmpty());
    const QString strPath = Write("near.pic", bytes);
    QVERIFY(!strPath.isEmpty());
    const auto machine = qScopeGuard([] { kvimaging::SetPictureBudgetMachineBytes(0); });
    kvimaging::SetPictureBudgetMachineBytes(qint64(8) << 30);
    QCOMPARE(kvimaging::JudgePictureFile(strPath).verdict, kvimaging::PictureVerdict::Whole);
    kvimaging::ResetPictureBudgetPeak();
    const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, 4110);
    QVERIFY2(got.read == kvimaging::PrintPictureRead::Read, qPrintable(got.strReason));
    QCOMPARE(got.size, size);
    QCOMPARE(got.image.size(), kvimaging::SizeScaledToLimit(size, 4110));
    QCOMPARE(kvimaging::PictureBudgetHeld(), qint64(0));
    QCOMPARE(kvimaging::PictureBudgetPeak() > kvimaging::kPictureCheckBytes, past);
    QVERIFY(kvimaging::PictureBudgetPeak() <= kvimaging::PictureBudgetMost());
    // A machine of 512 MB serves no read past the shared bound.
    kvimaging::SetPictureBudgetMachineBytes(qint64(512) << 20);
    const kvimaging::PrintPicture small = kvimaging::ReadPrintPicture(strPath, 4110);
    QCOMPARE(int(small.read), int(past ? kvimaging::PrintPictureRead::TooLarge : kvimaging::PrintPictureRead::Read));
    QCOMPARE(kvimaging::PictureBudgetHeld(), qint64(0));
}

// A picture read whole and scaled to a unit's size: what the process holds
// grows by no more than the budget counted (the kernel's peak measure; the
// sanitizers' own allocators keep freed buffers resident, so there the
// budget's figures alone are checked), and the picture is QImage's smooth
// scaling of it.
void TestOtherPrintRead::deepTranslucentPicturesShowAsTheyPrint_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QImage bands(1500, 1000, QImage::Format_ARGB32);
    for (int y = 0; y < bands.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(bands.scanLine(y));
        for (int x = 0; x < bands.width(); ++x)
            p[x] = qRgba(((x / 187 + y / 167) & 1) ? 220 : 30, x * 255 / 1500, y * 255 / 1000, 255 - x * 200 / 1500);
    }
    QTest::newRow("PNG of 16 bits with alpha") << Encoded(bands.convertToFormat(QImage::Format_RGBA64), "png");
    QBuffer tiff;
    tiff.open(QIODevice::WriteOnly);
    if (QImageWriter(&tiff, "tiff").write(bands.convertToFormat(QImage::Format_RGBA64)))
        QTest::newRow("TIFF of 16 bits with alpha") << tiff.data();
    QTest::newRow("PNG with alpha") << Encoded(bands, "png");
}

// A translucent picture of 16 bits a channel read for a cell, a view or a
// thumbnail and fitted smoothly, as the item list fits it, shows over white
// paper as the picture does (its prints' colours).
void TestOtherPrintRead::deepTranslucentPicturesShowAsTheyPrint()
{
    QFETCH(QByteArray, bytes);
    const QString strPath = Write("deep.pic", bytes);
    QVERIFY(!strPath.isEmpty());
    const auto onPaper = [](const QImage& image) {
        QImage paper(image.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, image);
        return paper;
    };
    const QImage picture = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!picture.isNull());
    const QSize cell(300, 200);
    const QImage expected =
        onPaper(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).scaled(cell, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QSize full;
    const QImage read = kvpictures::ReadPicture(strPath, cell, &full, true);
    QCOMPARE(full, picture.size());
    const QImage shown = onPaper(read.scaled(cell, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QVERIFY2(imagingtest::LargestDifference(shown, expected) <= 2,
             qPrintable(QStringLiteral("cell differs by up to %1 levels").arg(imagingtest::LargestDifference(shown, expected))));
    const QImage thumb = onPaper(kvpictures::ReadThumbnail(nullptr, strPath, QSize(100, 100)));
    // (A thumbnail's picture is first brought near four times its box, by
    // the reader or by a fast step: its edges differ, not its colours.)
    const QImage expectedThumb = onPaper(
        picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).scaled(QSize(100, 100), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const double dThumb = tessel::test::MeanDifference(thumb, expectedThumb);
    QVERIFY2(dThumb < 2.0, qPrintable(QStringLiteral("thumbnail's mean difference %1").arg(dThumb)));
}

void TestOtherPrintRead::scaledReadsHoldWhatTheyCount()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QVERIFY(!bytes.isEmpty());
    const QString strPath = Write("held.pic", bytes);
    QVERIFY(!strPath.isEmpty());
    QImage whole;
    {
        QImageReader reader(strPath);
        QCOMPARE(int(reader.imageFormat()), format);
        whole = reader.read();
        QVERIFY(!whole.isNull());
    }
    const QSize target = kvimaging::SizeScaledToLimit(whole.size(), 1200);
    const QImage reference = whole.convertToFormat(whole.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                          : QImage::Format_RGB32)
                                 .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    whole = QImage();
    kvimaging::ResetPictureBudgetPeak();
    QFile refs("/proc/self/clear_refs");
    QVERIFY(refs.open(QIODevice::WriteOnly));
    QCOMPARE(refs.write("5"), qint64(1));
    refs.close();
    const qint64 llBefore = PeakResident();
    kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, 1200);
    const qint64 llGrown = PeakResident() - llBefore;
    const qint64 llCounted = kvimaging::PictureBudgetPeak();
    QCOMPARE(got.read, kvimaging::PrintPictureRead::Read);
    QCOMPARE(kvimaging::PictureBudgetHeld(), qint64(0));
    // The picture read at its reader's depth and the scaled one at least.
    QVERIFY(llCounted >= qint64(kvimaging::PictureBytes(got.size, QImage::Format(format)) +
                                kvimaging::PictureBytes(target, QImage::Format_RGB32)));
#ifndef KV_TEST_SANITIZED
    QVERIFY2(llGrown <= llCounted + (qint64(8) << 20),
             qPrintable(QString("held %1 MB, counted %2 MB").arg(llGrown >> 20).arg(llCounted >> 20)));
#else
    Q_UNUSED(llGrown);
#endif
    QCOMPARE(got.image.size(), target);
    const double dMean = tessel::test::MeanDifference(
        got.image.convertToFormat(reference.format()), reference);
    QVERIFY2(dMean < 0.5, qPrintable(QString("mean difference %1").arg(dMean)));
}

QTEST_GUILESS_MAIN(TestOtherPrintRead)
#include "tst_other_print_read.moc"
