// The shared record reader: any header, tag tables and block reads that
// follow the tags' own values as positions, sizes and counts.

#include "FuzzSupport.h"

#include "KvFileFormat.h"

#include <QFile>

// Treats the input as one record file and lets its contents steer the reads: each entry of the
// first tag table serves as a position and the entry before it as the element count for five block
// reads. Their results go unchecked, because a refused read is a normal outcome and the loop
// simply moves on. FuzzMakeSeeds builds a valid record with the matching writer and puts counts
// directly before their positions, so the same pairing gives sensible reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = tessel::fuzz::WriteInput(data, size);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    // The kind the record claims, so that every kind is read.
    uint16_t sID = 1;
    // Bytes 4 and 5 are taken low byte first, so 0x02 0x01 gives 258. Inputs shorter than six
    // bytes keep the 1 set above.
    if (size >= 6)
        sID = uint16_t(data[4] | (data[5] << 8));
    const KvFileMessages msg = KvFileMessages::ForPrefix(QStringLiteral("Fuzz"));
    uint16_t n1 = 0, n2 = 0;
    bool boConvert = false;
    KvReadFileHeader(&file, sID, &n1, &n2, &boConvert, msg);
    file.seek(0);
    CKvFileRecordReader r(&file, sID, msg);
    if (r.ReadRecord() != 1)
        return 0;
    const QList<KV_FILE_TAG1>& tags = r.Tag1Entries();
    for (int i = 0; i < tags.size(); ++i) {
        const KV_FILE_TAG1& t = tags.at(i);
        const qint64 iPos = t.lOffset;
        // The cast to uint32_t keeps the count from being negative: a previous value of -1 asks
        // for 4294967295 elements. The first entry has no predecessor and asks for one.
        const qint64 iCount = i > 0 ? qint64(uint32_t(tags.at(i - 1).lOffset)) : 1;
        QByteArray bytes;
        QVector<uint8_t> b;
        QVector<uint32_t> u;
        QVector<int32_t> s;
        QVector<float> f;
        r.ReadBytes(iPos, iCount, &bytes);
        r.ReadByteArray(iPos, iCount, &b);
        r.ReadUInt32Array(iPos, iCount, &u);
        r.ReadInt32Array(iPos, iCount, &s);
        r.ReadFloatArray(iPos, iCount, &f);
        if (i > 0) {
            QString text;
            r.CountBefore(tags.at(i - 1).sTagID, t.sTagID);
            r.ReadText(tags.at(i - 1).sTagID, t.sTagID, &text);
        }
        r.Tag1Value(t.sTagID);
        r.Tag1Type(t.sTagID);
        r.Seek(iPos);
    }
    for (const KV_FILE_TAG2& t : r.Tag2Entries())
        r.Tag2Value(t.sTagID, 1.0f);
    return 0;
}

int FuzzMakeSeeds(const QString& strFolder)
{
    const QString path = tessel::fuzz::WorkPath(QStringLiteral("seed"));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return 1;
    CKvFileRecordWriter w(&file, KV_FILE_ID_TEXT_DOC, KvFileMessages::ForPrefix(QStringLiteral("Seed")));
    const QByteArray name("Tessel");
    const int iName = w.AddBlock(name);
    // Comes directly before tag 3, so that block is read back with 6, the length of "Tessel", as
    // its count.
    w.AddUInt32(2, uint32_t(name.size()));
    w.AddPosition(3, KV_TAG_TEXT, iName);
    w.AddByte(4, 1);
    w.AddShort(5, -7);
    const int iBytes = w.AddBytesBlock({1, 2, 3});
    w.AddUInt32(6, 3);
    w.AddPosition(7, KV_TAG_BYTE, iBytes);
    const int iFloats = w.AddFloatBlock({1.5f, -2.0f});
    w.AddUInt32(8, 2);
    w.AddPosition(9, KV_TAG_FLOAT, iFloats);
    const int iLongs = w.AddUInt32Block({10, 20});
    w.AddPosition(10, KV_TAG_ULONG, iLongs);
    const int iNested = w.AddNested([](QFile* f) {
        CKvFileRecordWriter n(f, KV_FILE_ID_BIP, KvFileMessages::ForPrefix(QStringLiteral("Nested")));
        n.AddLong(1, 42);
        n.AddDouble(2, 0.25);
        return n.Finish();
    });
    w.AddPosition(11, KV_TAG_DATA, iNested);
    w.AddFloat(12, 3.0f);
    w.AddDouble(13, 12.5);
    if (w.Finish() != 1)
        return 1;
    // Closing flushes what QFile still buffers, so that ReadFile, which goes by path, gets the
    // complete record.
    file.close();
    return tessel::fuzz::WriteSeed(strFolder, QStringLiteral("record.bin"), tessel::fuzz::ReadFile(path)) ? 0 : 1;
}
