// Cursor files: static cursors, icons and animated cursors decoded with
// their hot spots; anything else gives the standard shape.

#include "CursorFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds icon, cursor and animated cursor files in memory and checks what the decoder makes of
// them. Qt's own ico writer supplies the picture data, CursorBytes turns it into a cursor by
// patching the header, and AnimatedBytes wraps two such files in RIFF chunks. The table test feeds
// these bytes, whole or cut short, to DecodeCursorBytes. The last test goes through real files and
// checks the fallback shape.
QByteArray IconBytes(int iSize, QColor color)
{
    QImage image(iSize, iSize, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    writer.write(image);
    return data;
}

QByteArray CursorBytes(int iSize, QPoint hotSpot)
{
    QByteArray data = IconBytes(iSize, Qt::red);
    // In this format type 1 is an icon and type 2 a cursor. The first directory entry starts at
    // byte 6, and a cursor keeps its hot spot at bytes 10 and 12 of the file. Just the low bytes
    // are written, so a coordinate has to fit in one byte.
    data[2] = 2;
    data[10] = char(hotSpot.x());
    data[12] = char(hotSpot.y());
    return data;
}

// Appends the low byte first, as RIFF sizes require: 36 becomes the bytes 36, 0, 0, 0.
void PutU32(QByteArray* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p->append(char((v >> (8 * i)) & 0xff));
}

QByteArray Chunk(const char* id, const QByteArray& body)
{
    QByteArray chunk(id, 4);
    PutU32(&chunk, quint32(body.size()));
    chunk += body;
    // RIFF chunks start at even offsets. The padding byte is not part of the stored size: a body
    // of 5 bytes is stored with size 5 but takes 14 bytes in all.
    if (body.size() & 1)
        chunk += '\0';
    return chunk;
}

// An animated cursor: a header chunk, then the frames in a "fram" list.
QByteArray AnimatedBytes(const QByteArray& first, const QByteArray& second)
{
    QByteArray body("ACON");
    body += Chunk("anih", QByteArray(36, '\0'));
    body += Chunk("LIST", QByteArray("fram") + Chunk("icon", first) + Chunk("icon", second));
    return Chunk("RIFF", body);
}

} // namespace

class TestCursorFile : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void loadsFromFile();
};

void TestCursorFile::decode_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("boOk");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::newRow("cursor") << CursorBytes(32, QPoint(3, 7)) << true << QSize(32, 32) << QPoint(3, 7);
    QTest::newRow("icon: the centre") << IconBytes(16, Qt::blue) << true << QSize(16, 16) << QPoint(8, 8);
    // x is 40 in a picture 16 wide, so the point is dropped as a whole and y does not stay 2.
    QTest::newRow("hot spot outside: the centre") << CursorBytes(16, QPoint(40, 2)) << true << QSize(16, 16)
                                                  << QPoint(8, 8);
    // The second frame differs in size and hot spot, so taking the wrong frame shows.
    QTest::newRow("animated: first frame") << AnimatedBytes(CursorBytes(32, QPoint(1, 2)), CursorBytes(16, QPoint()))
                                           << true << QSize(32, 32) << QPoint(1, 2);
    QTest::newRow("animated without frames") << Chunk("RIFF", QByteArray("ACON")) << false << QSize() << QPoint();
    // 60 bytes hold the RIFF header (8), the form name (4), the whole anih chunk (44) and the four
    // letters LIST, while the RIFF size still promises the full length.
    QTest::newRow("animated chunk past the end")
        << AnimatedBytes(CursorBytes(32, QPoint()), QByteArray()).left(60) << false << QSize() << QPoint();
    // Keeps the 6-byte header and 4 of the 16 bytes of the directory entry.
    QTest::newRow("truncated directory") << CursorBytes(32, QPoint()).left(10) << false << QSize() << QPoint();
    QTest::newRow("not a cursor") << QByteArray("GIF89a not a cursor at all") << false << QSize() << QPoint();
    QTest::newRow("empty") << QByteArray() << false << QSize() << QPoint();
}

void TestCursorFile::decode()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, boOk);
    QFETCH(QSize, size);
    QFETCH(QPoint, hotSpot);
    QImage image;
    QPoint pt;
    QCOMPARE(tessel::DecodeCursorBytes(data, &image, &pt), boOk);
    // For refused data the outputs are not looked at, so the empty size and point in those rows
    // are mere fillers.
    if (boOk) {
        QCOMPARE(image.size(), size);
        QCOMPARE(pt, hotSpot);
    }
}

void TestCursorFile::loadsFromFile()
{
    QTemporaryDir dir;
    const QString strGood = dir.filePath("hand.cur");
    const QString strBad = dir.filePath("bad.cur");
    QFile good(strGood), bad(strBad);
    QVERIFY(good.open(QIODevice::WriteOnly) && bad.open(QIODevice::WriteOnly));
    good.write(CursorBytes(32, QPoint(5, 6)));
    bad.write("nonsense");
    // Closing writes out the buffered bytes before the loader opens the files by name.
    good.close();
    bad.close();
    const QCursor cursor = tessel::LoadCursorFile(strGood, Qt::SizeAllCursor);
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(5, 6));
    QCOMPARE(tessel::LoadCursorFile(strBad, Qt::SizeAllCursor).shape(), Qt::SizeAllCursor);
    // A different fallback from the one above shows that the shape returned follows the argument.
    QCOMPARE(tessel::LoadCursorFile(dir.filePath("missing.cur"), Qt::PointingHandCursor).shape(),
             Qt::PointingHandCursor);
}

QTEST_MAIN(TestCursorFile)
#include "tst_cursorfile.moc"
