// The image reader and writer through its plug-in interface: EXIF
// orientation and date, EXIF thumbnails, scene-file names, byte arrays.

#include "CKvImgRW5.h"
#include "KVTool5.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <cstdlib>
#include <cstring>

namespace {

// Builds small JPEG and PNG files in a temporary folder and checks what a CKvImgRW5 object,
// created through the CKVTool5 loader, reports about them. An ExifFixture says which tags and
// thumbnail a photo gets; MakeExifJpeg turns it into an EXIF block with libexif and splices that
// into a JPEG encoded by Qt, and WriteFile puts the bytes on disk for the reader. The tests tell a
// thumbnail from its photo by size alone, 16 x 12 against 64 x 48. They share one reader object,
// so their order in the class matters.
QByteArray EncodeJpeg(int iWidth, int iHeight, QColor color)
{
    QImage image(iWidth, iHeight, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

struct ExifFixture
{
    ExifByteOrder order = EXIF_BYTE_ORDER_INTEL;
    int iOrientation0 = 0;     // 0: no entry in IFD 0
    int iOrientation1 = 0;     // 0: no entry in IFD 1
    QByteArray date;           // empty: no DateTimeOriginal
    QByteArray thumbnail;      // empty: no thumbnail
    // Adds a ResolutionUnit entry without suppressing the other fields; with those left at their
    // defaults, the block exists but has neither orientation nor date.
    bool bResolutionOnly = false;
};

void AddShort(ExifData* pData, ExifIfd ifd, ExifTag tag, int iValue, ExifByteOrder order)
{
    ExifEntry* pEntry = exif_entry_new();
    // The entry must join its IFD before it is initialized, since libexif finds the byte order
    // through the parent and leaves an entry without one uninitialized.
    exif_content_add_entry(pData->ifd[ifd], pEntry);
    exif_entry_initialize(pEntry, tag);
    exif_set_short(pEntry->data, order, static_cast<ExifShort>(iValue));
    // The IFD holds its own reference by now; this gives up only the one from exif_entry_new.
    exif_entry_unref(pEntry);
}

// A JPEG with an APP1 EXIF segment built with libexif.
QByteArray MakeExifJpeg(const ExifFixture& f, int iWidth = 64, int iHeight = 48)
{
    ExifData* pData = exif_data_new();
    // Under this option libexif may add, change or remove tags to suit the specification, while
    // the tests need just the entries the fixture names.
    exif_data_unset_option(pData, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Set ahead of the entries: their values are written in f.order, and a later change of order
    // would make libexif convert those already present.
    exif_data_set_byte_order(pData, f.order);
    if (f.iOrientation0)
        AddShort(pData, EXIF_IFD_0, EXIF_TAG_ORIENTATION, f.iOrientation0, f.order);
    if (f.iOrientation1)
        AddShort(pData, EXIF_IFD_1, EXIF_TAG_ORIENTATION, f.iOrientation1, f.order);
    if (f.bResolutionOnly)
        AddShort(pData, EXIF_IFD_0, EXIF_TAG_RESOLUTION_UNIT, 2, f.order);
    if (!f.date.isEmpty()) {
        ExifEntry* pEntry = exif_entry_new();
        exif_content_add_entry(pData->ifd[EXIF_IFD_EXIF], pEntry);
        exif_entry_initialize(pEntry, EXIF_TAG_DATE_TIME_ORIGINAL);
        // libexif initializes a date entry to the current time in 20 bytes, so it is cleared
        // first. A date of 19 characters then keeps a closing zero, and a longer one is cut at the
        // entry's size.
        std::memset(pEntry->data, 0, pEntry->size);
        std::memcpy(pEntry->data, f.date.constData(), qMin<size_t>(f.date.size(), pEntry->size));
        exif_entry_unref(pEntry);
    }
    if (!f.thumbnail.isEmpty()) {
        // The ExifData takes ownership and frees this block in exif_data_unref, so it has to come
        // from malloc rather than point into the QByteArray.
        pData->data = static_cast<unsigned char*>(std::malloc(f.thumbnail.size()));
        std::memcpy(pData->data, f.thumbnail.constData(), f.thumbnail.size());
        pData->size = f.thumbnail.size();
    }
    unsigned char* pBlock = nullptr;
    unsigned int uSize = 0;
    // The saved block is a separate allocation that outlives pData and is freed below, once its
    // bytes have been copied.
    exif_data_save_data(pData, &pBlock, &uSize);
    exif_data_unref(pData);

    const QByteArray jpeg = EncodeJpeg(iWidth, iHeight, Qt::darkCyan);
    // The first two bytes are the start-of-image marker; the APP1 segment goes right behind it,
    // before the other segments.
    QByteArray out = jpeg.left(2);
    out.append(char(0xFF)).append(char(0xE1));
    // The segment length counts its own two bytes and is big-endian whatever f.order says: a block
    // of 300 bytes gives 302, stored as 01 2E. Sixteen bits limit the block to 65533 bytes.
    const int iLength = int(uSize) + 2;
    out.append(char((iLength >> 8) & 0xFF)).append(char(iLength & 0xFF));
    out.append(reinterpret_cast<const char*>(pBlock), int(uSize));
    out.append(jpeg.mid(2));
    std::free(pBlock);
    return out;
}

QString WriteFile(const QTemporaryDir& dir, const QString& strName, const QByteArray& bytes)
{
    const QString strPath = dir.filePath(strName);
    // The destructor closes and flushes the file on return, so the reader can open the path at
    // once. An empty path reports that the file could not be opened.
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return strPath;
}

} // namespace

class TestImgRW : public QObject
{
    Q_OBJECT
    CKVTool5 m_tool;
    // Created in initTestCase and used by the tests until missingScenePlugin releases it; a test
    // that needs it must stand before that one.
    CKvImgRW5* m_pRW = nullptr;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pRW = static_cast<CKvImgRW5*>(m_tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKvImgRW5"));
        QVERIFY(m_pRW);
    }
    void cleanupTestCase() { m_tool.ReleaseRZ7Class(&m_pRW); }

    void exifInfo_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("little-endian") << int(EXIF_BYTE_ORDER_INTEL);
        QTest::newRow("big-endian") << int(EXIF_BYTE_ORDER_MOTOROLA);
    }
    // Orientation 6 in IFD 0 and 3 in the thumbnail's IFD 1: the photo's own
    // value is the one reported.
    void exifInfo()
    {
        QFETCH(int, order);
        ExifFixture f;
        f.order = ExifByteOrder(order);
        f.iOrientation0 = 6;
        f.iOrientation1 = 3;
        f.date = "2011:05:04 10:20:30";
        f.thumbnail = EncodeJpeg(16, 12, Qt::red);
        const QString strFile = WriteFile(m_dir, QString("exif%1.jpg").arg(order), MakeExifJpeg(f));

        // The filler makes any byte the reader fails to write show up in the checks below.
        QByteArray record(CKvImgRW5::kExifInfoSize, char(0xAB));
        QVERIFY(m_pRW->ReadExifInfo(strFile, reinterpret_cast<tagIMAGE_EXIF_INFO*>(record.data())));
        uint32_t uOrientation = 0;
        // Copied out because a byte array promises no alignment for a uint32_t. The value is
        // expected in the host's byte order for both kinds of file.
        std::memcpy(&uOrientation, record.constData() + 100, 4);
        QCOMPARE(uOrientation, 6u);
        QCOMPARE(QByteArray(record.constData() + 72, 20), QByteArray("2011:05:04 10:20:30", 20));
        QCOMPARE(record.at(0), char(0));
        QCOMPARE(record.at(CKvImgRW5::kExifInfoSize - 1), char(0));
        // Everything else must be zero: the date has 19 non-zero characters and the orientation 6
        // a single non-zero byte, hence the 20 subtracted.
        QCOMPARE(record.count(char(0)), CKvImgRW5::kExifInfoSize - 19 - 1);
    }

    void exifWithoutTheTags()
    {
        ExifFixture f;
        f.bResolutionOnly = true;
        const QString strFile = WriteFile(m_dir, "notags.jpg", MakeExifJpeg(f));
        QByteArray record(CKvImgRW5::kExifInfoSize, char(0x55));
        QVERIFY(m_pRW->ReadExifInfo(strFile, reinterpret_cast<tagIMAGE_EXIF_INFO*>(record.data())));
        // An EXIF block without the wanted tags still counts as success, and the record is
        // cleared; with no EXIF at all the call fails and leaves the record as it was.
        QCOMPARE(record, QByteArray(CKvImgRW5::kExifInfoSize, char(0)));
        QVERIFY(!m_pRW->HasThumbnail(strFile));
        QCOMPARE(m_pRW->GetThumbnail(strFile).size(), QSize(64, 48));
    }

    void noExif()
    {
        const QString strFile = WriteFile(m_dir, "plain.jpg", EncodeJpeg(40, 30, Qt::blue));
        QVERIFY(!m_pRW->HasThumbnail(strFile));
        QCOMPARE(m_pRW->GetThumbnail(strFile).size(), QSize(40, 30));
        QByteArray record(CKvImgRW5::kExifInfoSize, char(0xAB));
        QVERIFY(!m_pRW->ReadExifInfo(strFile, reinterpret_cast<tagIMAGE_EXIF_INFO*>(record.data())));
        QCOMPARE(record, QByteArray(CKvImgRW5::kExifInfoSize, char(0xAB)));
    }

    void missingFile()
    {
        const QString strFile = m_dir.filePath("absent.jpg");
        QByteArray record(CKvImgRW5::kExifInfoSize, char(0x11));
        QVERIFY(!m_pRW->ReadExifInfo(strFile, reinterpret_cast<tagIMAGE_EXIF_INFO*>(record.data())));
        QCOMPARE(record.count(char(0x11)), CKvImgRW5::kExifInfoSize);
        QVERIFY(!m_pRW->HasThumbnail(strFile));
        QVERIFY(m_pRW->GetThumbnail(strFile).isNull());
        QVERIFY(m_pRW->ReadImage(strFile).isNull());
    }

    void exifThumbnail()
    {
        ExifFixture f;
        f.iOrientation0 = 1;
        f.thumbnail = EncodeJpeg(16, 12, Qt::red);
        const QString strFile = WriteFile(m_dir, "thumb.jpg", MakeExifJpeg(f, 64, 48));
        QVERIFY(m_pRW->HasThumbnail(strFile));
        QCOMPARE(m_pRW->GetThumbnail(strFile).size(), QSize(16, 12));
        QCOMPARE(m_pRW->ReadImage(strFile).size(), QSize(64, 48));
    }

    void undecodableThumbnail()
    {
        ExifFixture f;
        f.iOrientation0 = 1;
        f.thumbnail = QByteArray(200, char(0x5A));
        const QString strFile = WriteFile(m_dir, "badthumb.jpg", MakeExifJpeg(f, 64, 48));
        // HasThumbnail reports that thumbnail data is present, not that it decodes; GetThumbnail
        // then falls back to the photo itself.
        QVERIFY(m_pRW->HasThumbnail(strFile));
        QCOMPARE(m_pRW->GetThumbnail(strFile).size(), QSize(64, 48));
    }

    // Only the ".kvs" ending, in any case, makes a scene file: a photo with an
    // EXIF thumbnail under a scene name is not read as a photo.
    void sceneNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("photo");
        QTest::newRow("upper") << "a.KVS" << false;
        QTest::newRow("lower") << "a.kvs" << false;
        QTest::newRow("jpg after kvs") << "a.kvs.jpg" << true;
    }
    void sceneNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, photo);
        tessel::test::MessageRecorderScope recorder;
        ExifFixture f;
        f.thumbnail = EncodeJpeg(16, 12, Qt::red);
        f.iOrientation0 = 1;
        const QString strFile = WriteFile(m_dir, name, MakeExifJpeg(f, 64, 48));
        QCOMPARE(m_pRW->HasThumbnail(strFile), photo);
        // The file's bytes are the same in each row, so only the name decides. A null image has
        // the size 0 x 0.
        QCOMPARE(m_pRW->GetThumbnail(strFile).size(), photo ? QSize(16, 12) : QSize(0, 0));
    }

    void readImageByContent()
    {
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString strFile = WriteFile(m_dir, "really-png.jpg", png);
        // The decoder may choose another 32-bit format, and QImage's comparison takes the format
        // into account, so both sides are brought to ARGB32.
        QCOMPARE(m_pRW->ReadImage(strFile).convertToFormat(QImage::Format_ARGB32), image);
    }

    void byteArrays()
    {
        QImage image(9, 7, QImage::Format_ARGB32);
        image.fill(QColor(200, 100, 50, 128));
        // One pixel off the centre that differs from the rest would reveal a picture that came
        // back flipped or shifted.
        image.setPixel(3, 4, qRgba(1, 2, 3, 255));
        QByteArray bytes = m_pRW->ImageToByteArray(&image, "PNG");
        QVERIFY(bytes.startsWith("\x89PNG"));
        QCOMPARE(m_pRW->ByteArrayToImage(&bytes, "PNG").convertToFormat(QImage::Format_ARGB32), image);
        QCOMPARE(m_pRW->ByteArrayToImage(&bytes, nullptr).size(), image.size());

        QByteArray garbage("not an image");
        QVERIFY(m_pRW->ByteArrayToImage(&garbage, "PNG").isNull());
        // A named format is binding: PNG bytes announced as JPG are refused, whereas a null format
        // above leaves the kind to be found from the data.
        QVERIFY(m_pRW->ByteArrayToImage(&bytes, "JPG").isNull());
        QImage none;
        QVERIFY(m_pRW->ImageToByteArray(&none, "PNG").isEmpty());
        QVERIFY(m_pRW->ImageToByteArray(&image, "NOSUCHFORMAT").isEmpty());
    }

    // Runs last: it releases the shared object first.
    // Without a scene plug-in in the folder the scene paths fail quietly
    // (only the loader reports its failure).
    void missingScenePlugin()
    {
        tessel::test::MessageRecorderScope recorder;
        QTemporaryDir empty;
        m_tool.ReleaseRZ7Class(&m_pRW); // one object of the library at a time
        CKvImgRW5* pRW = static_cast<CKvImgRW5*>(m_tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + "/CKvImgRW5"));
        QVERIFY(pRW);
        // The folder is empty, so setting it is expected to report failure, and the scene queries
        // that follow must give plain negative answers.
        QVERIFY(!pRW->SetWorkingFolder(empty.path()));
        const QString strScene = WriteFile(m_dir, "missing.kvs", QByteArray("KVS"));
        QVERIFY(!pRW->HasThumbnail(strScene));
        QVERIFY(pRW->GetThumbnail(strScene).isNull());
        m_tool.ReleaseRZ7Class(&pRW);
        QVERIFY(!pRW);
    }
};

QTEST_MAIN(TestImgRW)
#include "tst_imgrw.moc"
