// The file dialog's drawing thread and how it reads a picture: result sizes,
// embedded thumbnails, the EXIF turn, the reader's allocation limit, the
// passes of the loop, stopping and taking pictures.

#include "CDrawThumbThread.h"
#include "DrawnRecorder.h"
#include "CKvImgRW5.h"
#include "KVTool5.h"
#include "KvPictureReading.h"
#include "PhotoFiles.h"
#include "TesselPlaces.h"

#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using tessel::test::EncodeJpeg;
using tessel::test::MakeExifJpeg;
using tessel::test::MakePicture;
using tessel::test::WriteBytes;

namespace {

// A picture whose top half is red and bottom half blue, to tell which way
// up a thumbnail came out.
QImage TwoHalves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 220));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(220, 30, 30));
    return image;
}

bool Reddish(QRgb c) { return qRed(c) > 150 && qBlue(c) < 110; }
bool Bluish(QRgb c) { return qBlue(c) > 150 && qRed(c) < 110; }
bool Magenta(QRgb c) { return qRed(c) > 200 && qBlue(c) > 200 && qGreen(c) < 60; }


} // namespace

class TestDrawThumbs : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    CKvImgRW5* m_pReader = nullptr;
    QStringList m_series; // 40 small photos

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!WriteBytes(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CKVTool5 tool;
        m_pReader = static_cast<CKvImgRW5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKvImgRW5")));
        QVERIFY(m_pReader);
        Write("big.jpg", EncodeJpeg(MakePicture(4000, 3000, QColor(90, 160, 90)), 80));
        Write("wide.jpg", EncodeJpeg(MakePicture(450, 300, QColor(90, 160, 90))));
        Write("small.jpg", EncodeJpeg(MakePicture(64, 48, QColor(90, 160, 90))));
        Write("small.png", [] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            MakePicture(64, 48, QColor(90, 160, 90)).save(&buffer, "PNG");
            return bytes;
        }());
        Write("turned.jpg", MakeExifJpeg(TwoHalves(400, 300), 6, QImage()));
        QImage magenta(160, 120, QImage::Format_RGB32);
        magenta.fill(QColor(255, 0, 255));
        Write("thumbed.jpg", MakeExifJpeg(MakePicture(1600, 1200, QColor(90, 160, 90)), 1, magenta));
        Write("thumbed_small.jpg",
              MakeExifJpeg(MakePicture(1600, 1200, QColor(90, 160, 90)), 1, magenta.scaled(40, 30)));
        QImage turnedThumb = TwoHalves(160, 120);
        Write("thumbed_turned.jpg", MakeExifJpeg(TwoHalves(1600, 1200), 6, turnedThumb));
        QByteArray whole = EncodeJpeg(MakePicture(300, 200, QColor(200, 100, 50)));
        Write("truncated.jpg", whole.left(160)); // the header and no picture
        Write("notes.txt", "not a picture");
        const QByteArray tiny = EncodeJpeg(MakePicture(48, 36, QColor(120, 120, 200)));
        for (int i = 0; i < 40; ++i)
            m_series.append(Write(QStringLiteral("s%1.jpg").arg(i, 2, 10, QLatin1Char('0')), tiny));
    }

    void cleanupTestCase()
    {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&m_pReader);
    }

    void resultSizes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("withReader");
        QTest::addColumn<QSize>("size");
        QTest::newRow("4000 x 3000") << "big.jpg" << true << QSize(100, 75);
        QTest::newRow("450 x 300, truncated height") << "wide.jpg" << true << QSize(100, 66);
        QTest::newRow("64 x 48 enlarged") << "small.jpg" << true << QSize(100, 75);
        QTest::newRow("64 x 48 PNG") << "small.png" << true << QSize(100, 75);
        QTest::newRow("orientation 6 upright") << "turned.jpg" << true << QSize(75, 100);
        QTest::newRow("orientation 6 without the reader") << "turned.jpg" << false << QSize(75, 100);
        QTest::newRow("embedded thumbnail") << "thumbed.jpg" << true << QSize(100, 75);
    }

    void resultSizes()
    {
        QFETCH(QString, file);
        QFETCH(bool, withReader);
        QFETCH(QSize, size);
        const QImage image =
            kvpictures::ReadThumbnail(withReader ? m_pReader : nullptr, m_dir.filePath(file), QSize(100, 100));
        QCOMPARE(image.size(), size);
    }

    void uprightAfterTheTurn()
    {
        // Orientation 6: the picture's top is shown on the right.
        for (const char* file : {"turned.jpg", "thumbed_turned.jpg"}) {
            const QImage image = kvpictures::ReadThumbnail(m_pReader, m_dir.filePath(file), QSize(100, 100));
            QCOMPARE(image.size(), QSize(75, 100));
            QVERIFY2(Reddish(image.pixel(70, 50)), file);
            QVERIFY2(Bluish(image.pixel(4, 50)), file);
        }
    }

    void embeddedThumbnailOnlyWhenItCoversTheBox()
    {
        const QImage fromThumb = kvpictures::ReadThumbnail(m_pReader, m_dir.filePath("thumbed.jpg"), QSize(100, 100));
        QVERIFY(Magenta(fromThumb.pixel(50, 37)));
        const QImage fromPhoto =
            kvpictures::ReadThumbnail(m_pReader, m_dir.filePath("thumbed_small.jpg"), QSize(100, 100));
        QCOMPARE(fromPhoto.size(), QSize(100, 75));
        QVERIFY(!Magenta(fromPhoto.pixel(50, 37)));
    }

    void aPhotoBeyondTheReaderLimitStillGetsItsPicture()
    {
        const int saved = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(8); // MB; the 4000 x 3000 photo needs 46
        QVERIFY(QImageReader(m_dir.filePath("big.jpg")).read().isNull());
        const QImage image = kvpictures::ReadThumbnail(m_pReader, m_dir.filePath("big.jpg"), QSize(100, 100));
        QImageReader::setAllocationLimit(saved);
        QCOMPARE(image.size(), QSize(100, 75));
    }

    void unreadableEntriesAreReportedOncePerPass()
    {
        CDrawThumbThread thread;
        thread.SetImageReader(m_pReader);
        DrawnRecorder spy(&thread);
        for (const char* file : {"truncated.jpg", "small.jpg", "notes.txt"})
            thread.AddFile(m_dir.filePath(file));
        thread.AddFile(m_dir.path()); // a folder row
        thread.StartFrom(0);
        QVERIFY(thread.wait(20000));
        QCOMPARE(spy.indices(), (QList<int>{0, 1, 2, 3}));
        QVERIFY(thread.TakeImage(0).image.isNull());
        QCOMPARE(thread.TakeImage(1).image.size(), QSize(100, 75));
        QVERIFY(thread.TakeImage(2).image.isNull());
        // A second run draws only what is still missing.
        spy.clear();
        thread.Resume();
        QVERIFY(thread.wait(20000));
        QCOMPARE(spy.indices(), (QList<int>{0, 2, 3}));
    }

    void anEmptyListEndsAtOnce()
    {
        CDrawThumbThread thread;
        DrawnRecorder spy(&thread);
        thread.StartFrom(0);
        QVERIFY(thread.wait(5000));
        QCOMPARE(spy.count(), 0);
    }

    void aStartIndexBeyondTheListDrawsEverythingOnce()
    {
        CDrawThumbThread thread;
        DrawnRecorder spy(&thread);
        for (int i = 0; i < 3; ++i)
            thread.AddFile(m_series.at(i));
        thread.SetStartIndex(10);
        thread.Resume();
        QVERIFY(thread.wait(20000));
        QCOMPARE(spy.indices(), (QList<int>{0, 1, 2}));
    }

    void aStartFromTheMiddleWrapsOnce()
    {
        CDrawThumbThread thread;
        DrawnRecorder spy(&thread);
        for (const QString& path : m_series)
            thread.AddFile(path);
        thread.StartFrom(30);
        QVERIFY(thread.wait(20000));
        QList<int> expected;
        for (int i = 30; i < 40; ++i)
            expected.append(i);
        for (int i = 0; i < 30; ++i)
            expected.append(i);
        QCOMPARE(spy.indices(), expected);
    }

    void aScrollWhileDrawingMovesTheNextEntry()
    {
        CDrawThumbThread thread;
        DrawnRecorder spy(&thread);
        for (const QString& path : m_series)
            thread.AddFile(path);
        // The view scrolls while entry 2 is being finished.
        connect(
            &thread, &CDrawThumbThread::drawItem, &thread,
            [&thread](int i) {
                if (i == 2)
                    thread.SetStartIndex(30);
            },
            Qt::DirectConnection);
        thread.StartFrom(0);
        QVERIFY(thread.wait(20000));
        QList<int> expected{0, 1, 2};
        for (int i = 30; i < 40; ++i)
            expected.append(i);
        for (int i = 3; i < 30; ++i)
            expected.append(i);
        QCOMPARE(spy.indices(), expected);
    }

    void stopAndDelete()
    {
        // Stop on a thread that never ran returns at once.
        CDrawThumbThread idle;
        idle.Stop();
        QVERIFY(!idle.isRunning());

        // Stop while drawing ends the loop after the current entry.
        CDrawThumbThread thread;
        DrawnRecorder spy(&thread);
        for (const QString& path : m_series)
            thread.AddFile(path);
        thread.StartFrom(0);
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 20000);
        thread.Stop();
        QVERIFY(!thread.isRunning());
        const int drawn = spy.count();
        QVERIFY(drawn <= 40);

        // Deleting a thread while it draws stops it first.
        auto* pBusy = new CDrawThumbThread();
        pBusy->SetImageReader(m_pReader);
        for (const QString& path : m_series)
            pBusy->AddFile(path);
        pBusy->StartFrom(0);
        delete pBusy;
    }

    void takeImage()
    {
        CDrawThumbThread thread;
        thread.AddFile(m_series.at(0));
        thread.AddFile(m_series.at(1));
        for (int index : {-1, 2}) {
            const tagTHUMB_ITEM entry = thread.TakeImage(index);
            QVERIFY(entry.strPath.isEmpty());
            QVERIFY(entry.image.isNull());
        }
        const tagTHUMB_ITEM undrawn = thread.TakeImage(1);
        QCOMPARE(undrawn.strPath, m_series.at(1));
        QVERIFY(undrawn.image.isNull());
        thread.StopAndClear();
        QCOMPARE(thread.Count(), 0);
    }
};

QTEST_MAIN(TestDrawThumbs)
#include "tst_draw_thumbs.moc"
