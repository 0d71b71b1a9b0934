// The JPEG read in pieces: for every kind of file it reads, piece by piece
// or at once, it gives exactly the picture of the whole-file read
// (kvpictures::ReadPicture with the same box, through Qt's reader), pixel for
// pixel; files it does not read in pieces say so, and broken ones fail.
// The files are written with the JPEG library itself, so that the test holds
// the subsamplings, colour spaces and scan orders Qt's writer never makes.

#include "KvPictureReading.h"
#include "KvSteppedJpeg.h"
#include "PhotoFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <csetjmp>
#include <cstdio>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

using kvpictures::SteppedJpegRead;

namespace {

// What the library is asked to write.
struct Encoding
{
    int iComponents = 3; // 1 grey, 3 colour, 4 CMYK
    // Used for three-component YCbCr files only. The other components keep 1 x 1, so 2 x 2 halves
    // the colour in both directions, 2 x 1 only across, and 1 x 1 not at all.
    int h = 2, v = 2;    // the first component's sampling (2 x 2: 4:2:0)
    bool boProgressive = false;
    bool boRgbSpace = false; // colour stored as RGB, not YCbCr
    // Rows of coding blocks between restart markers; 0 writes none.
    int iRestartRows = 0;
};

// Noise over shapes: detail the decoder cannot shortcut.
QImage Photo(int w, int h)
{
    QImage image = tessel::test::MakeNoisePicture(w, h).convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 140, 220, 160));
    p.drawEllipse(QRect(w / 8, h / 6, w / 2, h / 2));
    p.setBrush(QColor(240, 200, 20, 200));
    p.drawRect(QRect(w / 2, h / 3, w / 3, h / 2));
    return image;
}

// Compresses in memory with the settings of e. The order of the calls matters: the defaults depend
// on the input colour space, and each later setting overrides part of them.
QByteArray Encode(const QImage& src, const Encoding& e)
{
    const QImage image = src.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    // A null pointer and size 0 make the library allocate the buffer itself with malloc and
    // enlarge it as needed. It stays the caller's to free, since destroying the compressor does
    // not do so.
    unsigned char* pOut = nullptr;
    unsigned long ulSize = 0;
    jpeg_mem_dest(&info, &pOut, &ulSize);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = e.iComponents;
    // Must be set before jpeg_set_defaults, which derives the stored colour space from it.
    info.in_color_space = e.iComponents == 1 ? JCS_GRAYSCALE : e.iComponents == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 88, TRUE);
    // The defaults turn RGB input into YCbCr; this keeps the three channels as they are.
    if (e.boRgbSpace)
        jpeg_set_colorspace(&info, JCS_RGB);
    if (e.iComponents == 3 && !e.boRgbSpace) {
        info.comp_info[0].h_samp_factor = e.h;
        info.comp_info[0].v_samp_factor = e.v;
    }
    // Comes after the colour space is settled, because the list of scans is built from the
    // components and the colour space.
    if (e.boProgressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = e.iRestartRows;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(image.width()) * size_t(e.iComponents));
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const QRgb* p = reinterpret_cast<const QRgb*>(image.constScanLine(int(info.next_scanline)));
        for (int x = 0; x < image.width(); ++x) {
            JSAMPLE* q = &row[size_t(x) * size_t(e.iComponents)];
            if (e.iComponents == 1) {
                q[0] = JSAMPLE(qGray(p[x]));
            } else {
                q[0] = JSAMPLE(qRed(p[x]));
                q[1] = JSAMPLE(qGreen(p[x]));
                q[2] = JSAMPLE(qBlue(p[x]));
                // The fourth sample is 255 minus the grey value, so a white pixel gets 0. The
                // colours need not be true ones: this format is only checked for whether it can be
                // read.
                if (e.iComponents == 4)
                    q[3] = JSAMPLE(255 - qGray(p[x]));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Writes out what is still buffered; pOut and ulSize are final only after this call.
    jpeg_finish_compress(&info);
    // This constructor copies the bytes, so the library's buffer can be freed before returning.
    const QByteArray bytes(reinterpret_cast<const char*>(pOut), int(ulSize));
    jpeg_destroy_compress(&info);
    std::free(pOut);
    return bytes;
}

// Steps with a deadline already passed until the read is over; the number
// of steps.
int StepToEnd(SteppedJpegRead& read)
{
    // A passed deadline makes each Step do its smallest piece of work. The step that ends the read
    // is not counted in the loop, hence n + 1, and the limit keeps a read that never ends from
    // hanging the test.
    int n = 0;
    while (read.Step(QDeadlineTimer(0)) == SteppedJpegRead::State::Working && n < 100000)
        ++n;
    return n + 1;
}

} // namespace

// Both readers get the same file and the same box, with kvpictures::ReadPicture as the reference.
// The expected pictures are therefore not stored but made anew on each run.
class TestSteppedJpeg : public QObject
{
    Q_OBJECT

private slots:
    // The same picture as the whole-file read, in pieces and at once.
    void sameAsWholeRead_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("components");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("v");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<bool>("rgbSpace");
        QTest::addColumn<int>("restartRows");
        QTest::addColumn<int>("cutTo"); // percent of the file kept; 100 whole
        const QSize box(400, 400);
        QTest::newRow("4:2:0, reduced by a quarter and fitted") << QSize(1600, 1067) << box << 3 << 2 << 2 << false << false << 0 << 100;
        // 1203 x 805 is no multiple of the block sizes: 1203 = 75 x 16 + 3, so the last blocks of
        // each row are only partly picture. Rows of this size test the right and bottom edges.
        QTest::newRow("4:2:2, odd size") << QSize(1203, 805) << box << 3 << 2 << 1 << false << false << 0 << 100;
        QTest::newRow("4:4:4") << QSize(1203, 805) << box << 3 << 1 << 1 << false << false << 0 << 100;
        QTest::newRow("portrait") << QSize(805, 1203) << box << 3 << 2 << 2 << false << false << 0 << 100;
        // 3200 / 8 = 400 and 2000 / 8 = 250: the reduced picture fits the box as it is, so no
        // scaling follows the decoding.
        QTest::newRow("an eighth exactly, no fitting") << QSize(3200, 2000) << box << 3 << 2 << 2 << false << false << 0 << 100;
        QTest::newRow("a wide box") << QSize(1600, 1067) << QSize(1040, 300) << 3 << 2 << 2 << false << false << 0 << 100;
        QTest::newRow("smaller than the box: whole size") << QSize(300, 200) << box << 3 << 2 << 2 << false << false << 0 << 100;
        QTest::newRow("as high as the box") << QSize(600, 400) << box << 3 << 2 << 2 << false << false << 0 << 100;
        QTest::newRow("grey") << QSize(1203, 805) << box << 1 << 1 << 1 << false << false << 0 << 100;
        QTest::newRow("colour stored as RGB") << QSize(1203, 805) << box << 3 << 1 << 1 << false << true << 0 << 100;
        QTest::newRow("restart markers") << QSize(1203, 805) << box << 3 << 2 << 2 << false << false << 2 << 100;
        QTest::newRow("progressive") << QSize(1203, 805) << box << 3 << 2 << 2 << true << false << 0 << 100;
        QTest::newRow("progressive grey") << QSize(1203, 805) << box << 1 << 1 << 1 << true << false << 0 << 100;
        // A file that ends early still gives a picture, and the part that is missing must be
        // filled in the same way by both readers.
        QTest::newRow("cut off") << QSize(1203, 805) << box << 3 << 2 << 2 << false << false << 0 << 55;
        QTest::newRow("progressive, cut off") << QSize(1203, 805) << box << 3 << 2 << 2 << true << false << 0 << 70;
    }
    void sameAsWholeRead()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, box);
        QFETCH(int, components);
        QFETCH(int, h);
        QFETCH(int, v);
        QFETCH(bool, progressive);
        QFETCH(bool, rgbSpace);
        QFETCH(int, restartRows);
        QFETCH(int, cutTo);
        Encoding e;
        e.iComponents = components;
        e.h = h;
        e.v = v;
        e.boProgressive = progressive;
        e.boRgbSpace = rgbSpace;
        e.iRestartRows = restartRows;
        QByteArray bytes = Encode(Photo(size.width(), size.height()), e);
        // Worked out in 64 bits, because the size times 100 could overflow an int. A file of
        // 1,000,000 bytes at 55 is cut to 550,000; 100 leaves it whole.
        bytes.truncate(int(qint64(bytes.size()) * cutTo / 100));
        QTemporaryDir dir;
        const QString strPath = dir.filePath(QStringLiteral("P.JPG"));
        QVERIFY(tessel::test::WriteBytes(strPath, bytes));

        QSize wholeFull;
        const QImage whole = kvpictures::ReadPicture(strPath, box, &wholeFull, true);
        // Checked first, since without a reference picture the comparisons below would mean
        // nothing. It holds for the cut-off rows too.
        QVERIFY(!whole.isNull());

        // A new read for each way, as one that is over cannot show the other. Both start as
        // Working before any step was made.
        for (bool boPieces : {true, false}) {
            SteppedJpegRead read(strPath, box);
            QCOMPARE(read.GetState(), SteppedJpegRead::State::Working);
            const int iSteps = boPieces ? StepToEnd(read) : 1;
            // With no deadline a single Step has to carry the read to its end.
            if (!boPieces)
                read.Step(QDeadlineTimer(QDeadlineTimer::Forever));
            QCOMPARE(read.GetState(), SteppedJpegRead::State::Done);
            if (boPieces) // a piece is a few rows: many pieces
                QVERIFY2(iSteps > 10, qPrintable(QString::number(iSteps)));
            QCOMPARE(read.FullSize(), wholeFull);
            // Size and format come before the pixels, because comparing the images only says that
            // they differ, not in what.
            QCOMPARE(read.Image().size(), whole.size());
            QCOMPARE(read.Image().format(), whole.format());
            QVERIFY(read.Image() == whole);
            QVERIFY(read.FileUnchanged());
        }
    }

    // What it does not read in pieces is left to the whole-file read; a file
    // that is broken or missing fails, as that read does; a file changed
    // after the read began is no longer the same.
    void otherFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Kept as an int so that the enum need not be registered as a type for test data.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("wholeReads");
        Encoding cmyk;
        cmyk.iComponents = 4;
        cmyk.h = cmyk.v = 1;
        QByteArray png;
        {
            // The inner block ends the writer and closes the buffer before the bytes are used in a
            // row.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "png");
            QVERIFY(writer.write(Photo(300, 200)));
        }
        QByteArray broken = tessel::test::EncodeJpeg(Photo(300, 200));
        // The first 20 bytes stay, so the file still starts like a JPEG, and all that follows is
        // overwritten with a fixed pattern that is the same on every run.
        for (int i = 20; i < broken.size(); ++i)
            broken[i] = char(0xA5 ^ i);
        QTest::newRow("CMYK") << Encode(Photo(600, 400), cmyk) << int(SteppedJpegRead::State::NotStepped) << true;
        QTest::newRow("PNG") << png << int(SteppedJpegRead::State::NotStepped) << true;
        QTest::newRow("broken after its start") << broken << int(SteppedJpegRead::State::Failed) << false;
        // Empty bytes mean that the test writes no file at all, so the path leads nowhere.
        QTest::newRow("missing") << QByteArray() << int(SteppedJpegRead::State::Failed) << false;
    }
    void otherFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        QFETCH(bool, wholeReads);
        QTemporaryDir dir;
        const QString strPath = dir.filePath(QStringLiteral("P.JPG"));
        if (!bytes.isEmpty())
            QVERIFY(tessel::test::WriteBytes(strPath, bytes));
        SteppedJpegRead read(strPath, QSize(400, 400));
        QCOMPARE(int(read.Step(QDeadlineTimer(QDeadlineTimer::Forever))), state);
        // Neither outcome leaves a partial picture behind.
        QVERIFY(read.Image().isNull());
        QSize full;
        // Shows what the state is worth to a caller: after NotStepped the whole-file read
        // succeeds, after Failed it gives no picture either.
        QCOMPARE(!kvpictures::ReadPicture(strPath, QSize(400, 400), &full, true).isNull(), wholeReads);
    }

    // FileUnchanged looks at the file again on each call, also after the read is done.
    void changedFile()
    {
        QTemporaryDir dir;
        const QString strPath = dir.filePath(QStringLiteral("P.JPG"));
        QVERIFY(tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(Photo(800, 600))));
        SteppedJpegRead read(strPath, QSize(400, 400));
        QCOMPARE(read.Step(QDeadlineTimer(QDeadlineTimer::Forever)), SteppedJpegRead::State::Done);
        QVERIFY(read.FileUnchanged());
        // The new picture has other dimensions and so other contents under the same path.
        QVERIFY(tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(Photo(640, 480))));
        QVERIFY(!read.FileUnchanged());
        // A file that has gone counts as changed, not as an error of its own.
        QVERIFY(QFile::remove(strPath));
        QVERIFY(!read.FileUnchanged());
    }
};

QTEST_MAIN(TestSteppedJpeg)
#include "tst_stepped_jpeg.moc"
