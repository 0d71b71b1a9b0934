// Records of the scene file layout: golden bytes, both byte orders, every
// tag type, nested records with absolute positions, and damaged records.

#include "KvFileFormat.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// A file whose writes stop succeeding after a given number of bytes.
class CFailingFile : public QFile
{
public:
    CFailingFile(const QString& strName, qint64 iLimit) : QFile(strName), m_iLimit(iLimit) {}

protected:
    qint64 writeData(const char* pData, qint64 iLen) override
    {
        if (m_iWritten + iLen > m_iLimit)
            return -1;
        m_iWritten += iLen;
        return QFile::writeData(pData, iLen);
    }

private:
    qint64 m_iLimit;
    qint64 m_iWritten = 0;
};

void PutLE16(QByteArray& a, uint16_t v) { a.append(char(v & 0xFF)); a.append(char(v >> 8)); }
void PutBE16(QByteArray& a, uint16_t v) { a.append(char(v >> 8)); a.append(char(v & 0xFF)); }
void PutBE32(QByteArray& a, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        a.append(char((v >> (8 * i)) & 0xFF));
}
void PutLE32(QByteArray& a, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        a.append(char((v >> (8 * i)) & 0xFF));
}
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// One small record of kind 5 in either byte order: a byte, a short, a
// length and its text, a position of a float array, one float tag.
QByteArray SampleRecord(bool boBig)
{
    auto p16 = boBig ? PutBE16 : PutLE16;
    auto p32 = boBig ? PutBE32 : PutLE32;
    QByteArray a;
    a.append(boBig ? "MM" : "II");
    a.append("KV");
    p16(a, 5);
    p16(a, 5);
    p16(a, 1);
    const uint32_t iBlocks = 10 + 5 * 8 + 8;
    p16(a, 7); p16(a, 2); p32(a, 200);
    p16(a, 8); p16(a, 3); p32(a, uint32_t(int32_t(-3)));
    p16(a, 9); p16(a, 6); p32(a, 3);
    p16(a, 10); p16(a, 1); p32(a, iBlocks);
    p16(a, 11); p16(a, 7); p32(a, iBlocks + 3);
    p16(a, 12); p16(a, 7); p32(a, FloatBits(2.5f));
    a.append("abc");
    p32(a, FloatBits(1.25f));
    p32(a, FloatBits(-4.0f));
    return a;
}

} // namespace

class TestSceneFileFormat : public QObject
{
    Q_OBJECT

private slots:
    void headerGoldenBytes();
    void emptySceneSizedRecord();
    void readBothByteOrders_data();
    void readBothByteOrders();
    void roundTripEveryTagType();
    void nestedRecordsAndPositionArrays();
    void headerFailures_data();
    void headerFailures();
    void truncatedTables();
    void corruptPositionsAndCounts();
    void countBeforeArray();
    void failedWritesGiveMinusOne_data();
    void failedWritesGiveMinusOne();
    void sceneMessageTexts();

private:
    QTemporaryDir m_dir;
    QString Path(const QString& strName) const { return m_dir.filePath(strName); }
    QByteArray WriteWith(const std::function<int(QFile*)>& fn, int* piRet, qint64 iLead = 0);
};

QByteArray TestSceneFileFormat::WriteWith(const std::function<int(QFile*)>& fn, int* piRet, qint64 iLead)
{
    QFile f(Path("w.kvs"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (iLead)
        f.write(QByteArray(int(iLead), 'x'));
    *piRet = fn(&f);
    f.close();
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void TestSceneFileFormat::headerGoldenBytes()
{
    int iRet = 0;
    const QByteArray a = WriteWith(
        [](QFile* f) { return KvWriteFileHeader(f, 1, 0x0110, 5, KvFileMessages::MonScene()); }, &iRet);
    QCOMPARE(iRet, 1);
    QCOMPARE(a, QByteArray("\x49\x49KV\x01\x00\x10\x01\x05\x00", 10));
}

void TestSceneFileFormat::emptySceneSizedRecord()
{
    // The shape of an empty scene: ten byte tags and five float tags.
    int iRet = 0;
    const QByteArray a = WriteWith(
        [](QFile* f) {
            CKvFileRecordWriter w(f, KV_FILE_ID_MON_SCENE, KvFileMessages::MonScene());
            for (uint16_t id : {0, 1, 2, 3, 4, 9, 11, 12, 36, 37})
                w.AddByte(id, 0);
            w.AddFloat(5, 300.0f);
            w.AddDouble(6, 4.0);
            w.AddDouble(7, 6.0);
            w.AddFloat(8, 0.0f);
            w.AddFloat(10, 0.0f);
            return w.Finish();
        },
        &iRet);
    QCOMPARE(iRet, 1);
    QCOMPARE(a.size(), 130);
    QCOMPARE(a.left(10), QByteArray("\x49\x49KV\x01\x00\x0A\x00\x05\x00", 10));
    // The first TAG1 entry: id 0, type 2, value 0; the first TAG2: id 5, type 7, 300.0f.
    QCOMPARE(a.mid(10, 8), QByteArray("\x00\x00\x02\x00\x00\x00\x00\x00", 8));
    QByteArray t2;
    PutLE16(t2, 5);
    PutLE16(t2, 7);
    PutLE32(t2, FloatBits(300.0f));
    QCOMPARE(a.mid(90, 8), t2);
}

void TestSceneFileFormat::readBothByteOrders_data()
{
    QTest::addColumn<bool>("big");
    QTest::newRow("little-endian") << false;
    QTest::newRow("big-endian") << true;
}

void TestSceneFileFormat::readBothByteOrders()
{
    QFETCH(bool, big);
    QFile f(Path("order.kvs"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(SampleRecord(big));
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    tessel::test::MessageRecorderScope rec;
    CKvFileRecordReader r(&f, 5, KvFileMessages::ForPrefix("T"));
    QCOMPARE(r.ReadRecord(), 1);
    QCOMPARE(r.EndianConvert(), big);
    QCOMPARE(int(r.Tag1Count()), 5);
    QCOMPARE(r.Tag1Value(7), 200);
    QCOMPARE(r.Tag1Type(7), uint16_t(2));
    QCOMPARE(r.Tag1Value(8), -3);
    QCOMPARE(r.Tag2Value(12), 2.5f);
    QString s;
    QVERIFY(r.ReadText(9, 10, &s));
    QCOMPARE(s, QString("abc"));
    QVector<float> fl;
    QVERIFY(r.ReadFloatArray(r.Tag1Value(11), 2, &fl));
    QCOMPARE(fl, (QVector<float>{1.25f, -4.0f}));
    QCOMPARE(f.pos(), qint64(10 + 5 * 8 + 8)); // readers seek back
    QCOMPARE(rec.count(), 0);
}

void TestSceneFileFormat::roundTripEveryTagType()
{
    const QString strName = QString::fromUtf8("Grüße 写真");
    int iRet = 0;
    WriteWith(
        [&](QFile* f) {
            CKvFileRecordWriter w(f, KV_FILE_ID_TEXT_DOC, KvFileMessages::ForPrefix("T"));
            const QByteArray name = strName.toUtf8();
            const int iName = w.AddBlock(name);
            const int iBytes = w.AddBytesBlock({1, 2, 255});
            const int iLongs = w.AddUInt32Block({7, 0xFFFFFFFFu});
            const int iFloats = w.AddFloatBlock({0.5f, -1.5f});
            const int iBlob = w.AddBlock(QByteArray("\x89PNG", 4));
            w.AddByte(1, 254);
            w.AddShort(2, -12345);
            w.AddLong(3, -70000);
            w.AddUInt32(4, 0xDEADBEEF);
            w.AddUInt32(5, uint32_t(name.size()));
            w.AddPosition(6, KV_TAG_TEXT, iName);
            w.AddUInt32(7, 3);
            w.AddPosition(8, KV_TAG_BYTE, iBytes);
            w.AddPosition(9, KV_TAG_ULONG, iLongs);
            w.AddPosition(10, KV_TAG_FLOAT, iFloats);
            w.AddSize(11, KV_TAG_ULONG, iBlob);
            w.AddPosition(12, KV_TAG_DATA, iBlob);
            w.AddFloat(20, 3.25f);
            w.AddDouble(21, 1.0 / 3.0);
            return w.Finish();
        },
        &iRet, 17); // not at the start of the file: positions stay absolute
    QCOMPARE(iRet, 1);

    QFile f(Path("w.kvs"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    f.seek(17);
    CKvFileRecordReader r(&f, KV_FILE_ID_TEXT_DOC, KvFileMessages::ForPrefix("T"));
    QCOMPARE(r.ReadRecord(), 1);
    QCOMPARE(r.RecordStart(), qint64(17));
    QCOMPARE(uint8_t(r.Tag1Value(1)), uint8_t(254));
    QCOMPARE(r.Tag1Type(1), uint16_t(KV_TAG_BYTE));
    QCOMPARE(r.Tag1Value(2), -12345);
    QCOMPARE(r.Tag1Type(2), uint16_t(KV_TAG_SHORT));
    QCOMPARE(r.Tag1Value(3), -70000);
    QCOMPARE(r.Tag1Type(3), uint16_t(KV_TAG_LONG));
    QCOMPARE(uint32_t(r.Tag1Value(4)), 0xDEADBEEFu);
    QString s;
    QVERIFY(r.ReadText(5, 6, &s));
    QCOMPARE(s, strName);
    QCOMPARE(r.Tag1Value(5), int(strName.toUtf8().size())); // byte length, not characters
    QVector<uint8_t> b;
    QVERIFY(r.ReadByteArray(r.Tag1Value(8), r.Tag1Value(7), &b));
    QCOMPARE(b, (QVector<uint8_t>{1, 2, 255}));
    QVector<uint32_t> l;
    QVERIFY(r.ReadUInt32Array(r.Tag1Value(9), 2, &l));
    QCOMPARE(l, (QVector<uint32_t>{7, 0xFFFFFFFFu}));
    QVector<float> fl;
    QVERIFY(r.ReadFloatArray(r.Tag1Value(10), 2, &fl));
    QCOMPARE(fl, (QVector<float>{0.5f, -1.5f}));
    QByteArray blob;
    QVERIFY(r.ReadBytes(r.Tag1Value(12), r.Tag1Value(11), &blob));
    QCOMPARE(blob, QByteArray("\x89PNG", 4));
    QCOMPARE(r.Tag2Value(20), 3.25f);
    QCOMPARE(r.Tag2Value(21), float(1.0 / 3.0)); // a double comes back with float precision
    QCOMPARE(r.Tag2Value(99, 7.0f), 7.0f);
    QCOMPARE(r.Tag1Value(99), 0);
}

void TestSceneFileFormat::nestedRecordsAndPositionArrays()
{
    auto child = [](QFile* f, uint8_t v) {
        CKvFileRecordWriter w(f, KV_FILE_ID_MON_ITEM, KvFileMessages::MonItem());
        w.AddByte(0, v);
        w.AddFloat(4, float(v) / 2);
        return w.Finish();
    };
    int iRet = 0;
    const QByteArray a = WriteWith(
        [&](QFile* f) {
            CKvFileRecordWriter w(f, KV_FILE_ID_MON_SCENE, KvFileMessages::MonScene());
            const int iTypes = w.AddBytesBlock({0, 0});
            const int iC1 = 2, iC2 = 3; // the two nested blocks come after the array
            const int iArr = w.AddPositionArray({iC1, iC2});
            w.AddNested([&](QFile* g) { return child(g, 10); });
            w.AddNested([&](QFile* g) { return child(g, 20); });
            w.AddUInt32(13, 2);
            w.AddPosition(14, KV_TAG_BYTE, iTypes);
            w.AddPosition(15, KV_TAG_DATA, iArr);
            return w.Finish();
        },
        &iRet);
    QCOMPARE(iRet, 1);
    const int iChildSize = 10 + 8 + 8;
    QCOMPARE(a.size(), 10 + 3 * 8 + 2 + 8 + 2 * iChildSize);

    QFile f(Path("w.kvs"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    CKvFileRecordReader r(&f, KV_FILE_ID_MON_SCENE, KvFileMessages::MonScene());
    QCOMPARE(r.ReadRecord(), 1);
    QVERIFY(r.CountBefore(13, 15));
    QVector<uint32_t> pos;
    QVERIFY(r.ReadUInt32Array(r.Tag1Value(15), r.Tag1Value(13), &pos));
    QCOMPARE(pos.size(), 2);
    QCOMPARE(int(pos[0]), 10 + 24 + 2 + 8);
    QCOMPARE(int(pos[1]), int(pos[0]) + iChildSize);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(r.Seek(pos[i]));
        CKvFileRecordReader c(&f, KV_FILE_ID_MON_ITEM, KvFileMessages::MonItem());
        QCOMPARE(c.ReadRecord(), 1);
        QCOMPARE(c.Tag1Value(0), 10 * (i + 1));
        QCOMPARE(c.Tag2Value(4), 5.0f * (i + 1));
    }
}

void TestSceneFileFormat::headerFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString fmt = "MonScene: File format error!";
    QTest::newRow("short") << QByteArray("IIKV\x01\x00\x00", 7) << QString("MonScene: Can't Read KV_FILE_HEADER!");
    QTest::newRow("empty") << QByteArray() << QString("MonScene: Can't Read KV_FILE_HEADER!");
    QTest::newRow("magic") << QByteArray("IIKW\x01\x00\x00\x00\x00\x00", 10) << fmt;
    QTest::newRow("marker") << QByteArray("IMKV\x01\x00\x00\x00\x00\x00", 10) << fmt;
    QTest::newRow("kind") << QByteArray("IIKV\x02\x00\x00\x00\x00\x00", 10) << fmt;
    QTest::newRow("kind big-endian") << QByteArray("MMKV\x01\x00\x00\x00\x00\x00", 10) << fmt;
}

void TestSceneFileFormat::headerFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFile f(Path("bad.kvs"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    tessel::test::MessageRecorderScope rec;
    CKvFileRecordReader r(&f, KV_FILE_ID_MON_SCENE, KvFileMessages::MonScene());
    QCOMPARE(r.ReadRecord(), -1);
    QCOMPARE(rec.texts(), QStringList{message});
    QCOMPARE(rec.messages().first().strTitle, QString("Error"));
}

void TestSceneFileFormat::truncatedTables()
{
    const QByteArray full = SampleRecord(false);
    struct Case { int iLen; const char* pszMsg; };
    for (const Case& c : {Case{10 + 12, "T: Can't Read KV_FILE_TAG1!"}, Case{10 + 40 + 3, "T: Can't Read KV_FILE_TAG2!"}}) {
        QFile f(Path("trunc.kvs"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(full.left(c.iLen));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        tessel::test::MessageRecorderScope rec;
        CKvFileRecordReader r(&f, 5, KvFileMessages::ForPrefix("T"));
        QCOMPARE(r.ReadRecord(), -1);
        QCOMPARE(rec.texts(), QStringList{QString(c.pszMsg)});
    }
    // The messages of the item and sub-scene kinds for a short TAG2 table.
    QCOMPARE(KvFileMessages::MonItem().strTag2Read, QString("CKvMonItem: Can't Read KV_FILE_TAG1!"));
    QCOMPARE(KvFileMessages::MonWidget().strTag2Read, QString("MonScene: Can't Read KV_FILE_TAG1!"));
}

void TestSceneFileFormat::corruptPositionsAndCounts()
{
    // Blocks cut off: the tables are whole but the data is not.
    QByteArray a = SampleRecord(false);
    a.chop(6);
    QFile f(Path("cut.kvs"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(a);
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    CKvFileRecordReader r(&f, 5, KvFileMessages::ForPrefix("T"));
    QCOMPARE(r.ReadRecord(), 1);
    QVector<float> fl;
    QVERIFY(!r.ReadFloatArray(r.Tag1Value(11), 2, &fl));
    QVector<uint32_t> huge;
    QVERIFY(!r.ReadUInt32Array(0, 0x7FFFFFFF, &huge)); // a corrupt count: no allocation
    QVERIFY(!r.ReadUInt32Array(-8, 1, &huge));
    QByteArray blob;
    QVERIFY(!r.ReadBytes(a.size() + 100, 1, &blob));
    QVERIFY(!r.Seek(-1));
    QVERIFY(huge.isEmpty());
}

void TestSceneFileFormat::countBeforeArray()
{
    // The position comes before its length: the text is not read.
    int iRet = 0;
    WriteWith(
        [](QFile* f) {
            CKvFileRecordWriter w(f, 5, KvFileMessages::ForPrefix("T"));
            const int i = w.AddBlock("xyz");
            w.AddPosition(3, KV_TAG_TEXT, i);
            w.AddUInt32(2, 3);
            w.AddUInt32(4, 0);
            w.AddPosition(5, KV_TAG_TEXT, i);
            return w.Finish();
        },
        &iRet);
    QCOMPARE(iRet, 1);
    QFile f(Path("w.kvs"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    CKvFileRecordReader r(&f, 5, KvFileMessages::ForPrefix("T"));
    QCOMPARE(r.ReadRecord(), 1);
    QString s;
    QVERIFY(!r.CountBefore(2, 3));
    QVERIFY(!r.ReadText(2, 3, &s));
    QVERIFY(!r.ReadText(4, 5, &s)); // a length of 0
    QVERIFY(r.CountBefore(2, 5));
}

void TestSceneFileFormat::failedWritesGiveMinusOne_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("message");
    QTest::newRow("header") << 5 << QString("CKvMonItem: Write KV_FILE_HEADER error!");
    QTest::newRow("tag1") << 10 + 8 + 3 << QString("CKvMonWidget: Write KV_FILE_TAG1 error!");
    QTest::newRow("tag2") << 10 + 16 + 2 << QString("CKvMonWidget: Write KV_FILE_TAG2 error!");
    QTest::newRow("name") << 10 + 24 + 2 << QString("CKvMonItem: Write Name error!");
}

void TestSceneFileFormat::failedWritesGiveMinusOne()
{
    QFETCH(int, limit);
    QFETCH(QString, message);
    CFailingFile f(Path("fail.kvs"), limit);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    tessel::test::MessageRecorderScope rec;
    CKvFileRecordWriter w(&f, KV_FILE_ID_MON_ITEM, KvFileMessages::MonItem());
    const int iName = w.AddBlock("name", "CKvMonItem: Write Name error!");
    w.AddUInt32(11, 4);
    w.AddPosition(12, KV_TAG_TEXT, iName);
    w.AddDouble(4, 1.0);
    QCOMPARE(w.Finish(), -1);
    QCOMPARE(rec.texts(), QStringList{message});

    // A must-succeed nested record hands its failure up.
    QFile g(Path("nested.kvs"));
    QVERIFY(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
    CKvFileRecordWriter w2(&g, KV_FILE_ID_MON_ITEM, KvFileMessages::MonItem());
    w2.AddNested([](QFile*) { return -3; }, true);
    QCOMPARE(w2.Finish(), -3);
    CKvFileRecordWriter w3(&g, KV_FILE_ID_MON_ITEM, KvFileMessages::MonItem());
    w3.AddNested([](QFile*) { return -3; });
    QCOMPARE(w3.Finish(), 1);
}

void TestSceneFileFormat::sceneMessageTexts()
{
    const KvFileMessages m = KvFileMessages::MonScene();
    QCOMPARE(m.strHeaderWrite, QString("MonScene: Write KV_FILE_HEADER error!"));
    QCOMPARE(m.strHeaderRead, QString("MonScene: Can't Read KV_FILE_HEADER!"));
    QCOMPARE(m.strFormat, QString("MonScene: File format error!"));
    QCOMPARE(m.strTag1Write, QString("MonScene: Write KV_FILE_TAG1 error!"));
    QCOMPARE(m.strTag2Write, QString("MonScene: Write KV_FILE_TAG2 error!"));
    QCOMPARE(m.strTag1Read, QString("MonScene: Can't Read KV_FILE_TAG1!"));
    QCOMPARE(m.strTag2Read, QString("MonScene: Can't Read KV_FILE_TAG2!"));
    const KvFileMessages w = KvFileMessages::MonWidget();
    QCOMPARE(w.strTag1Write, QString("CKvMonWidget: Write KV_FILE_TAG1 error!"));
    QCOMPARE(w.strFormat, QString("CKvMonWidget: File format error!"));
    QCOMPARE(KvFileMessages::MonItem().strTag1Write, QString("CKvMonWidget: Write KV_FILE_TAG1 error!"));
}

QTEST_GUILESS_MAIN(TestSceneFileFormat)
#include "tst_scene_fileformat.moc"
