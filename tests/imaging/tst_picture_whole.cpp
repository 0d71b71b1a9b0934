// Whether a picture file is whole: the check the kiosk intake and the
// chosen-file check share. Pictures of every kind a station meets, whole and
// cut short in the ways a pulled card or a broken upload leaves them,
// including the cuts that a search for the end marker alone lets through.

#include "KvPictureWhole.h"
#include "PhotoFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::test;

namespace {

QByteArray Encoded(const QImage& image, const char* pFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, pFormat);
    return bytes;
}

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

} // namespace

class TestPictureWhole : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void missingAndFolders();
};

void TestPictureWhole::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");

    const QImage photo = MakePicture(640, 480, Qt::darkYellow);
    const QByteArray baseline = EncodeJpegKind(photo, 3, false);
    const QByteArray progressive = EncodeJpegKind(photo, 3, true);
    const QByteArray grey = EncodeJpegKind(photo, 1, false);
    const QByteArray greyProgressive = EncodeJpegKind(photo, 1, true);
    const QByteArray cmyk = EncodeJpegKind(photo, 4, false);
    const QByteArray png = Encoded(photo, "PNG");
    const QByteArray bmp = Encoded(photo, "BMP");

    QTest::newRow("baseline") << "photo.jpg" << baseline << true;
    QTest::newRow("progressive") << "photo.jpg" << progressive << true;
    QTest::newRow("grey") << "photo.jpg" << grey << true;
    QTest::newRow("grey progressive") << "photo.jpeg" << greyProgressive << true;
    QTest::newRow("CMYK") << "photo.jpg" << cmyk << true;
    QTest::newRow("upper-case name") << "PHOTO.JPG" << baseline << true;
    QTest::newRow("padded after its end") << "photo.jpg" << baseline + QByteArray(3000, '\0') << true;
    QTest::newRow("EXIF thumbnail") << "photo.jpg"
                                    << MakeExifJpeg(photo, 6, MakePicture(160, 120, Qt::red), 90) << true;
    QTest::newRow("PNG") << "photo.png" << png << true;
    QTest::newRow("BMP") << "photo.bmp" << bmp << true;
    QTest::newRow("scene file") << "page.kvs" << QByteArray("KVS scene") << true;

    QTest::newRow("zero bytes") << "photo.jpg" << QByteArray() << false;
    QTest::newRow("baseline cut at half") << "photo.jpg" << CutShort(baseline, 50) << false;
    QTest::newRow("progressive cut at half") << "photo.jpg" << CutShort(progressive, 50) << false;
    QTest::newRow("progressive cut at 90%") << "photo.jpg" << CutShort(progressive, 90) << false;
    QTest::newRow("grey progressive cut at 80%") << "photo.jpg" << CutShort(greyProgressive, 80) << false;
    QTest::newRow("CMYK cut at half") << "photo.jpg" << CutShort(cmyk, 50) << false;
    QTest::newRow("cut, end marker after") << "photo.jpg" << CutShort(baseline, 60) + QByteArray("\xff\xd9", 2)
                                           << false;
    QTest::newRow("cut after the thumbnail") << "photo.jpg" << CutAfterThumbnail() << false;
    QTest::newRow("no start marker") << "photo.jpg" << baseline.mid(2) << false;
    QTest::newRow("text named as a photo") << "photo.jpg" << QByteArray("not a picture at all") << false;
    QTest::newRow("PNG cut") << "photo.png" << png.chopped(20) << false;
    QTest::newRow("BMP cut") << "photo.bmp" << CutShort(bmp, 50) << false;
    QTest::newRow("empty scene file") << "page.kvs" << QByteArray() << false;
}

void TestPictureWhole::pictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(name);
    QVERIFY(WriteBytes(strPath, bytes));
    QCOMPARE(kvimaging::PictureFileIsWhole(strPath), whole);
}

void TestPictureWhole::missingAndFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(!kvimaging::PictureFileIsWhole(dir.filePath("missing.jpg")));
    QVERIFY(QDir(dir.path()).mkdir("folder.jpg"));
    QVERIFY(!kvimaging::PictureFileIsWhole(dir.filePath("folder.jpg")));
}

QTEST_MAIN(TestPictureWhole)

#include "tst_picture_whole.moc"
