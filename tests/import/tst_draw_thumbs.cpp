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

#include <QDeadlineTimer>
#include <QFile>
#include <QSemaphore>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using tessel::test::EncodeJpeg;
using tessel::test::MakeExifJpeg;
using tessel::test::MakePicture;
using tessel::test::WriteBytes;

namespace {

// A picture whose top half is red and bottom half blue, to tell which way
// up a thumbnail came out.
QImage TwoHalves(int w, int h)
{
    // The whole picture starts blue and rows 0 to h / 2 - 1 are then painted red, so with an odd
    // height the middle row stays blue. At 400 x 300 rows 0 to 149 are red and rows 150 to 299
    // blue.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 220));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(220, 30, 30));
    return image;
}

// Thresholds instead of exact colours, because JPEG coding and scaling shift the values. The three
// tests exclude one another: red above 150 cannot be below 110, and magenta has red and blue both
// high. The green of the plain photos, (90, 160, 90), passes none of them.
bool Reddish(QRgb c) { return qRed(c) > 150 && qBlue(c) < 110; }
bool Bluish(QRgb c) { return qBlue(c) > 150 && qRed(c) < 110; }
bool Magenta(QRgb c) { return qRed(c) > 200 && qBlue(c) > 200 && qGreen(c) < 60; }


// Whether a thread of this process is asleep (blocked), read from
// /proc/self/task/<tid>/stat.
bool ThreadAsleep(pid_t tid)
{
    // The file is opened anew for each call, as its content is the state at the moment of reading.
    // A thread that has ended has no such file and counts as not asleep.
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or a closing one, so the
    // last ")" is looked for. The state letter follows it after one space: in "1234 (tst) S 1" the
    // bracket is at 9 and the letter at 11.
    const int i = line.lastIndexOf(')');
    return i > 0 && i + 2 < line.size() && (line.at(i + 2) == 'S' || line.at(i + 2) == 'D');
}

// Holds the drawing thread inside the announcement of one entry until the
// test has asked it to stop: the thread is let go only once the stopping
// call is blocked waiting for it, so the stop request is made while that
// entry is the current one.
class Hold
{
public:
    // The connection is not undone when the Hold goes, and its lambda uses the Hold's semaphores.
    // The thread must therefore have ended before the Hold is destroyed, which StopWhileHeld sees
    // to by returning after the stopping call.
    Hold(CDrawThumbThread* pThread, int iEntry)
    {
        // With a direct connection the lambda runs on the thread that emits drawItem, which is
        // what blocks the drawing loop. A queued one would run on the thread that owns pThread and
        // hold up nothing there.
        QObject::connect(
            pThread, &CDrawThumbThread::drawItem, pThread,
            [this, iEntry](int i) {
                if (i != iEntry)
                    return;
                m_reached.release();
                // The wait ends after 60 seconds even if nobody releases it, so a failing test
                // ends with a report and does not hang.
                m_go.tryAcquire(1, 60000);
            },
            Qt::DirectConnection);
    }
    // Waits for the entry, then runs stop, which waits for the thread.
    void StopWhileHeld(const std::function<void()>& stop)
    {
        // On failure QVERIFY leaves this function at once: stop is then not called and no helper
        // thread has been started that would need joining.
        QVERIFY(m_reached.tryAcquire(1, 60000));
        // The kernel's thread number is needed here, since the directories under /proc/self/task
        // carry it as their names. It is read on the calling thread, the one that is going to
        // block in stop.
        const pid_t tid = pid_t(syscall(SYS_gettid));
        // The caller cannot let the drawing thread go itself, because it sits blocked inside stop.
        // This helper watches the caller's state in its place and releases the entry once the
        // caller sleeps, or after 60 seconds if it never does.
        std::thread release([this, tid] {
            // Keeps the helper from looking too early: the caller could be asleep for a moment for
            // some other reason before it gets to stop, and the entry would be let go with no stop
            // requested.
            m_started.acquire();
            QDeadlineTimer deadline(60000);
            while (!ThreadAsleep(tid) && !deadline.hasExpired())
                std::this_thread::yield();
            m_go.release();
        });
        m_started.release();
        stop();
        // A std::thread destroyed while still joinable ends the process, and the helper's lambda
        // uses this object and tid, so it is joined before the function returns.
        release.join();
    }

private:
    // All three start at zero, so an acquire waits for its release. m_reached goes from the
    // drawing thread to the test, m_started from the test to the helper, and m_go from the helper
    // back to the drawing thread.
    QSemaphore m_reached, m_go, m_started;
};

} // namespace

// The picture files and the reader are made once and shared by the tests, while each test of the
// loop builds its own CDrawThumbThread, so no announcement leaks from one to the next. The thread
// tests wait for the run to end before they compare what the recorder saw.
class TestDrawThumbs : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Null until initTestCase has made it and owned by this class until cleanupTestCase releases
    // it. The drawing threads and ReadThumbnail merely borrow it.
    CKvImgRW5* m_pReader = nullptr;
    QStringList m_series; // 40 small photos

    // Returns the full path of the written file. A failure ends the program through qFatal,
    // because QVERIFY leaves with a bare return and cannot stand in a function that returns a
    // value.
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
        // Stored as 400 x 300 and shown as 300 x 400 by orientation 6. The null image means that
        // there is no thumbnail to embed, so the turn is tested on the photo's own pixels.
        Write("turned.jpg", MakeExifJpeg(TwoHalves(400, 300), 6, QImage()));
        // A magenta thumbnail in a green photo: the colour of the result tells which of the two it
        // was made from. Both are 4 : 3, so the shape gives no reason to refuse the thumbnail.
        QImage magenta(160, 120, QImage::Format_RGB32);
        magenta.fill(QColor(255, 0, 255));
        Write("thumbed.jpg", MakeExifJpeg(MakePicture(1600, 1200, QColor(90, 160, 90)), 1, magenta));
        Write("thumbed_small.jpg",
              MakeExifJpeg(MakePicture(1600, 1200, QColor(90, 160, 90)), 1, magenta.scaled(40, 30)));
        // Photo and thumbnail hold the same two halves in the stored position, so the result has
        // to be turned whichever of them is used.
        QImage turnedThumb = TwoHalves(160, 120);
        Write("thumbed_turned.jpg", MakeExifJpeg(TwoHalves(1600, 1200), 6, turnedThumb));
        QByteArray whole = EncodeJpeg(MakePicture(300, 200, QColor(200, 100, 50)));
        Write("truncated.jpg", whole.left(160)); // the header and no picture
        Write("notes.txt", "not a picture");
        // One set of bytes serves all 40 files, named s00.jpg to s39.jpg. The loop tests compare
        // indices and paths, so the entries need no pictures of their own.
        const QByteArray tiny = EncodeJpeg(MakePicture(48, 36, QColor(120, 120, 200)));
        for (int i = 0; i < 40; ++i)
            m_series.append(Write(QStringLiteral("s%1.jpg").arg(i, 2, 10, QLatin1Char('0')), tiny));
    }

    void cleanupTestCase()
    {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&m_pReader);
    }

    // Each size is the picture fitted into 100 x 100 with its proportions kept. 450 x 300 gives
    // 300 * 100 / 450 = 66.67, cut to 66; 64 x 48 grows by 1.5625 to 100 x 75; 400 x 300 with
    // orientation 6 counts as 300 x 400 and gives 75 x 100.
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
        // A null reader is allowed: the row without it expects the same upright size as the row
        // with it.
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
            // Before the turn the fitted picture is 100 x 75, and its row y ends up in column 74 -
            // y. Column 70 therefore shows row 4 from the red top half and column 4 shows row 70
            // from the blue bottom half, both well away from the border near column 37.
            QVERIFY2(Reddish(image.pixel(70, 50)), file);
            QVERIFY2(Bluish(image.pixel(4, 50)), file);
        }
    }

    void embeddedThumbnailOnlyWhenItCoversTheBox()
    {
        const QImage fromThumb = kvpictures::ReadThumbnail(m_pReader, m_dir.filePath("thumbed.jpg"), QSize(100, 100));
        // The centre of the 100 x 75 result. The 160 x 120 thumbnail is large enough to be scaled
        // down to that size.
        QVERIFY(Magenta(fromThumb.pixel(50, 37)));
        const QImage fromPhoto =
            kvpictures::ReadThumbnail(m_pReader, m_dir.filePath("thumbed_small.jpg"), QSize(100, 100));
        // The 40 x 30 thumbnail would have to be enlarged. The size comes out the same as before,
        // so it is the colour that shows the photo's own pixels were used.
        QCOMPARE(fromPhoto.size(), QSize(100, 75));
        QVERIFY(!Magenta(fromPhoto.pixel(50, 37)));
    }

    // The embedded thumbnail stands for the photo only in the photo's
    // proportions (a pixel of rounding kept): the thumbnail a camera made
    // of the whole frame is not the picture of a photo cropped or turned
    // since, and the photo's own pixels take its place.
    void embeddedThumbnailOnlyOfThePhotosShape_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("thumb");
        QTest::addColumn<bool>("embedded");
        // A width of 160 at 1500 x 1000 asks for a height of 106.67. The rows with 107 and 108 lie
        // within the allowed pixel, while the photo of 1500 x 1030 asks for 109.87, nearly three
        // pixels off 107, and is refused.
        QTest::newRow("the photo's shape") << QSize(1500, 1000) << 1 << QSize(160, 107) << true;
        QTest::newRow("a pixel of rounding") << QSize(1500, 1000) << 1 << QSize(160, 108) << true;
        QTest::newRow("the photo's shape, orientation 6") << QSize(1500, 1000) << 6 << QSize(160, 107) << true;
        QTest::newRow("cropped square") << QSize(1000, 1000) << 1 << QSize(160, 107) << false;
        QTest::newRow("cropped square, orientation 6") << QSize(1000, 1000) << 6 << QSize(160, 107) << false;
        QTest::newRow("cropped by 3 %") << QSize(1500, 1030) << 1 << QSize(160, 107) << false;
        QTest::newRow("turned by a program") << QSize(1000, 1500) << 1 << QSize(160, 107) << false;
        QTest::newRow("one pixel") << QSize(1, 1) << 1 << QSize(160, 107) << false;
    }
    void embeddedThumbnailOnlyOfThePhotosShape()
    {
        QFETCH(QSize, photo);
        QFETCH(int, orientation);
        QFETCH(QSize, thumb);
        QFETCH(bool, embedded);
        QImage magenta(thumb, QImage::Format_RGB32);
        magenta.fill(QColor(255, 0, 255));
        QImage green(photo, QImage::Format_RGB32);
        green.fill(QColor(60, 170, 60));
        // The name carries both sizes and the orientation, so each data row writes a file of its
        // own.
        const QString path = Write(QStringLiteral("shape_%1x%2_o%3_%4x%5.jpg")
                                       .arg(photo.width()).arg(photo.height()).arg(orientation)
                                       .arg(thumb.width()).arg(thumb.height()),
                                   MakeExifJpeg(green, orientation, magenta));
        const QImage image = kvpictures::ReadThumbnail(m_pReader, path, QSize(100, 100));
        QVERIFY(!image.isNull());
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        // Compares in both directions: magenta where the thumbnail must be used, and not magenta
        // where the green photo must be. On failure the message gives the size and the centre
        // colour found.
        QVERIFY2(Magenta(centre) == embedded,
                 qPrintable(QStringLiteral("%1 x %2, centre %3").arg(image.width()).arg(image.height())
                                .arg(QColor(centre).name())));
    }

    void aPhotoBeyondTheReaderLimitStillGetsItsPicture()
    {
        const int saved = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(8); // MB; the 4000 x 3000 photo needs 46
        // Shows that the limit really bites: a plain read of the whole photo fails, so the picture
        // obtained next cannot have come from such a read.
        QVERIFY(QImageReader(m_dir.filePath("big.jpg")).read().isNull());
        const QImage image = kvpictures::ReadThumbnail(m_pReader, m_dir.filePath("big.jpg"), QSize(100, 100));
        // The limit holds for the whole process, so it is put back before the size is compared, as
        // a failing comparison leaves the function.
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
        // An entry that gives no picture is announced like the others, in list order and once, and
        // the run still ends by itself. TakeImage then returns a null image for it.
        QCOMPARE(spy.indices(), (QList<int>{0, 1, 2, 3}));
        QVERIFY(thread.TakeImage(0).image.isNull());
        QCOMPARE(thread.TakeImage(1).image.size(), QSize(100, 75));
        QVERIFY(thread.TakeImage(2).image.isNull());
        // A second run draws only what is still missing.
        spy.clear();
        thread.Resume();
        QVERIFY(thread.wait(20000));
        // Entry 1 is left out although its picture was taken above: taking a picture does not make
        // the entry count as missing again. The three failed entries are tried once more.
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
        // Index 10 lies behind the last of three entries. The run then begins at entry 0 and
        // neither skips nor repeats one.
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
                // Runs on the drawing thread inside the announcement, so the new start is set
                // before the loop chooses its next entry. The test thread is blocked in wait at
                // that time and could not deliver a queued call.
                if (i == 2)
                    thread.SetStartIndex(30);
            },
            Qt::DirectConnection);
        thread.StartFrom(0);
        QVERIFY(thread.wait(20000));
        QList<int> expected{0, 1, 2};
        for (int i = 30; i < 40; ++i)
            expected.append(i);
        // After the jump to 30 the loop reaches the end, wraps to the front and passes over 0, 1
        // and 2, which already have their pictures.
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

        // Stop while entry 2 is being finished: the loop ends after it.
        // Every announced entry holds its picture and no other one does;
        // a Resume draws the rest, each entry once in all.
        {
            CDrawThumbThread thread;
            DrawnRecorder spy(&thread);
            for (const QString& path : m_series)
                thread.AddFile(path);
            Hold hold(&thread, 2);
            thread.StartFrom(0);
            hold.StopWhileHeld([&thread] { thread.Stop(); });
            QVERIFY(!thread.isRunning());
            QCOMPARE(spy.indices(), (QList<int>{0, 1, 2}));
            // Runs over all 40 entries: 0 to 2 must hold a picture and 3 to 39 must not, so a
            // picture finished without an announcement would show up here.
            for (int i = 0; i < m_series.size(); ++i)
                QCOMPARE(!thread.TakeImage(i).image.isNull(), i <= 2);
            spy.clear();
            thread.Resume();
            QVERIFY(thread.wait(20000));
            QList<int> rest;
            for (int i = 3; i < m_series.size(); ++i)
                rest.append(i);
            QCOMPARE(spy.indices(), rest);
        }

        // Deleting a thread while it draws stops it first: nothing is
        // announced after the entry it was finishing.
        {
            auto* pBusy = new CDrawThumbThread();
            pBusy->SetImageReader(m_pReader);
            DrawnRecorder spy(pBusy);
            for (const QString& path : m_series)
                pBusy->AddFile(path);
            Hold hold(pBusy, 2);
            pBusy->StartFrom(0);
            // The destructor is the stopping call this time. It has to block until the drawing
            // thread ends, and that block is what lets the helper in Hold release the entry.
            hold.StopWhileHeld([&pBusy] {
                delete pBusy;
                pBusy = nullptr;
            });
            QCOMPARE(spy.indices(), (QList<int>{0, 1, 2}));
        }
    }

    void takeImage()
    {
        CDrawThumbThread thread;
        thread.AddFile(m_series.at(0));
        thread.AddFile(m_series.at(1));
        // The two indices next to the valid range 0 to 1. Both give an entry with an empty path
        // and a null image.
        for (int index : {-1, 2}) {
            const tagTHUMB_ITEM entry = thread.TakeImage(index);
            QVERIFY(entry.strPath.isEmpty());
            QVERIFY(entry.image.isNull());
        }
        // An entry that was never drawn already has its path, so a null image together with a path
        // means "not drawn" and not "no such entry".
        const tagTHUMB_ITEM undrawn = thread.TakeImage(1);
        QCOMPARE(undrawn.strPath, m_series.at(1));
        QVERIFY(undrawn.image.isNull());
        thread.StopAndClear();
        QCOMPARE(thread.Count(), 0);
    }
};

QTEST_MAIN(TestDrawThumbs)
#include "tst_draw_thumbs.moc"
