#ifndef KV_FILE_FORMAT_H
#define KV_FILE_FORMAT_H

// The tagged record layout of scene files (".kvs"), shared by the scene, its
// layer and sub-scene items, the layer documents and the effect plug-ins.
//
// A record is: a 10-byte header (KV_FILE_HEADER), sTag1Count 8-byte integer
// tag entries (KV_FILE_TAG1), sTag2Count 8-byte float tag entries
// (KV_FILE_TAG2), then the data blocks the tags point to. Nested records are
// data blocks too. Every position stored in a tag or in an array of
// positions is absolute (the byte offset from the start of the file).
// Writers use the host byte order (0x4949 here); readers accept 0x4949 and
// 0x4D4D and convert multi-byte fields when the marker is not the host's.
//
// Writing a record (link the static library kv_fileformat):
//
//     CKvFileRecordWriter w(pFile, KV_FILE_ID_TEXT_DOC, KvFileMessages::ForPrefix("CKVTextDoc5"));
//     int iName = w.AddBlock(strName.toUtf8(), "CKVTextDoc5: Write Name error!");
//     w.AddUInt32(2, uint32_t(strName.toUtf8().size()));   // count before its array
//     w.AddPosition(3, KV_TAG_TEXT, iName);                 // patched with the block start
//     w.AddByte(4, bBold);
//     w.AddFloat(5, fSize);                                  // a TAG2 entry
//     int iChild = w.AddNested([&](QFile* f) { return pChild->Save(f); });
//     w.AddPosition(6, KV_TAG_DATA, iChild);
//     return w.Finish();  // 1, or -1 after the message of the write that failed
//
// Tag entries are written in the order they were added (TAG1 and TAG2 kept
// apart), blocks in the order they were added, and the header counts are
// those of the entries added. Finish() writes the whole record at the file's
// current position in one pass: header, entries with 0 in every position
// tag, the blocks (each nested writer is called at its block's start), then
// every position tag and every reserved array of positions is patched, and
// the file is left at the end of the record.
//
// Reading a record:
//
//     CKvFileRecordReader r(pFile, KV_FILE_ID_TEXT_DOC, KvFileMessages::ForPrefix("CKVTextDoc5"));
//     if (r.ReadHeader() != 1 || r.ReadTag1Table() != 1 || r.ReadTag2Table() != 1) return -1;
//     uint32_t n = r.Tag1Value(2);                           // 0 when the tag is missing
//     QByteArray name;
//     if (n && r.CountBefore(2, 3)) r.ReadBytes(r.Tag1Value(3), n, &name);
//     float f = r.Tag2Value(5, 1.0f);
//
// Values handed out are already in host byte order. Array readers check that
// the bytes are in the file before allocating, so a corrupt count or
// position gives false, never a crash or a huge allocation.
//
// All messages go through tessel::ShowError (a box titled "Error").

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>

class QFile;

// ---- On-disk records ------------------------------------------------------

#pragma pack(push, 1)
typedef struct tagKV_FILE_HEADER
{
    int16_t sEndian;     // 0x4949 little-endian writer, 0x4D4D big-endian writer
    char cKV[2];         // 'K', 'V'
    uint16_t sID;        // record kind, KV_FILE_ID
    uint16_t sTag1Count; // TAG1 entries that follow
    uint16_t sTag2Count; // TAG2 entries that follow the TAG1 entries
} KV_FILE_HEADER;

typedef struct tagKV_FILE_TAG1
{
    uint16_t sTagID;
    uint16_t sTagType; // KV_TAG_TYPE
    int32_t lOffset;   // a value, or the absolute position of a block or nested record
} KV_FILE_TAG1;

typedef struct tagKV_FILE_TAG2
{
    uint16_t sTagID;
    uint16_t sTagType; // 7 or 8
    float fData;
} KV_FILE_TAG2;
#pragma pack(pop)

static_assert(sizeof(KV_FILE_HEADER) == 10, "KV_FILE_HEADER is 10 bytes");
static_assert(sizeof(KV_FILE_TAG1) == 8, "KV_FILE_TAG1 is 8 bytes");
static_assert(sizeof(KV_FILE_TAG2) == 8, "KV_FILE_TAG2 is 8 bytes");
static_assert(sizeof(float) == 4, "floats are IEEE 754 single precision");

// The byte-order markers.
enum : uint16_t { KV_ENDIAN_LITTLE = 0x4949, KV_ENDIAN_BIG = 0x4D4D };

// KV_TAG_TYPE: the value of sTagType.
enum KV_TAG_TYPE : uint16_t {
    KV_TAG_DATA = 0,   // position of an opaque block, a nested record or an array of positions
    KV_TAG_TEXT = 1,   // position of UTF-8 text (its length is the tag before); text documents: a byte
    KV_TAG_BYTE = 2,   // unsigned byte value, or position of an array of bytes
    KV_TAG_SHORT = 3,  // signed 16-bit value, sign-extended
    KV_TAG_LONG = 5,   // signed 32-bit value
    KV_TAG_ULONG = 6,  // unsigned 32-bit value (count, size, bits), or position of an array of them
    KV_TAG_FLOAT = 7,  // TAG2: a float; TAG1: position of an array of floats
    KV_TAG_DOUBLE = 8  // TAG2 only: a double in memory, stored narrowed to a float
};

// KV_FILE_ID: the value of sID.
enum KV_FILE_ID : uint16_t {
    KV_FILE_ID_MON_SCENE = 1,   // CKvMonScene5
    KV_FILE_ID_MON_ITEM = 2,    // CKvMonItem
    KV_FILE_ID_MON_WIDGET = 3,  // CMyMonWidget
    KV_FILE_ID_BMP_DOC = 4,     // CKvBmpDoc5
    KV_FILE_ID_TEXT_DOC = 5,    // CKVTextDoc5
    KV_FILE_ID_BIP = 6,         // CKVBIP5 parameters
    KV_FILE_ID_BR_TBMAP = 7,    // CKVBR5 and CKVTBMap5 parameters
    KV_FILE_ID_RED_EYE = 8,     // CKVRedEye5
    KV_FILE_ID_MULTI_EFFECT = 9, // CKVMultiEffect5 parameters
    KV_FILE_ID_BARCODE = 10      // CKVBarcode5, the barcode document's own record
};

// ---- Messages ---------------------------------------------------------------

// The texts a record reader or writer shows, one per situation. ForPrefix
// gives "<prefix>: Write KV_FILE_HEADER error!" and so on; a class whose
// texts differ sets the fields it needs afterwards.
struct KvFileMessages
{
    QString strHeaderWrite; // header not written whole
    QString strHeaderRead;  // header not read whole
    QString strFormat;      // wrong magic, marker or kind
    QString strTag1Write;   // TAG1 entry not written whole
    QString strTag2Write;   // TAG2 entry not written whole
    QString strTag1Read;    // TAG1 table not read whole
    QString strTag2Read;    // TAG2 table not read whole

    static KvFileMessages ForPrefix(const QString& strPrefix);
    // The texts of the scene's own three record kinds, as they stand (the
    // layer item's tag-write texts carry the sub-scene's prefix, and the
    // TAG2-table read texts of kinds 2 and 3 name TAG1).
    static KvFileMessages MonScene();
    static KvFileMessages MonItem();
    static KvFileMessages MonWidget();
};

// ---- The four record operations -----------------------------------------------

// Writes a header with the host marker, 'K','V', the kind and the counts:
// 1, or -1 with strHeaderWrite when fewer than 10 bytes were written; -2 for a null file.
int KvWriteFileHeader(QFile* pFile, uint16_t sID, uint16_t sTag1Count, uint16_t sTag2Count,
                      const KvFileMessages& msg);

// Reads 10 bytes at the current position and checks: 10 bytes read
// (strHeaderRead), 'K','V', a marker of 0x4949 or 0x4D4D, the kind equal to
// sID after conversion (strFormat). 1 with the counts and the conversion
// flag, -1 after a message, -2 for a null file or out-pointer.
int KvReadFileHeader(QFile* pFile, uint16_t sID, uint16_t* psTag1Count, uint16_t* psTag2Count,
                     bool* pboEndianConvert, const KvFileMessages& msg);

// Write one 8-byte entry in host order: 1, or -1 with the message.
int KvWriteTag1(QFile* pFile, uint16_t sTagID, uint16_t sTagType, int32_t lOffset, const KvFileMessages& msg);
int KvWriteTag2(QFile* pFile, uint16_t sTagID, uint16_t sTagType, float fData, const KvFileMessages& msg);

// Host-order helpers.
void KvSwapTag1(KV_FILE_TAG1* pTag);
void KvSwapTag2(KV_FILE_TAG2* pTag);

// ---- Writer -------------------------------------------------------------------

class CKvFileRecordWriter
{
public:
    // A nested record (or any block that writes itself): called with the file
    // positioned at the block's start; returns the child's result code.
    using NestedWriter = std::function<int(QFile*)>;

    CKvFileRecordWriter(QFile* pFile, uint16_t sID, const KvFileMessages& msg);

    // TAG1 entries holding a value.
    void AddTag1(uint16_t sTagID, uint16_t sTagType, int32_t lValue);
    void AddByte(uint16_t sTagID, uint8_t bValue) { AddTag1(sTagID, KV_TAG_BYTE, bValue); }
    void AddShort(uint16_t sTagID, int16_t sValue) { AddTag1(sTagID, KV_TAG_SHORT, sValue); }
    void AddLong(uint16_t sTagID, int32_t lValue) { AddTag1(sTagID, KV_TAG_LONG, lValue); }
    void AddUInt32(uint16_t sTagID, uint32_t lValue) { AddTag1(sTagID, KV_TAG_ULONG, int32_t(lValue)); }

    // TAG2 entries.
    void AddTag2(uint16_t sTagID, uint16_t sTagType, float fValue);
    void AddFloat(uint16_t sTagID, float fValue) { AddTag2(sTagID, KV_TAG_FLOAT, fValue); }
    void AddDouble(uint16_t sTagID, double dValue) { AddTag2(sTagID, KV_TAG_DOUBLE, float(dValue)); }

    // Blocks, appended after the tables in the order added. Each returns the
    // block's index for AddPosition/AddSize. When a block is not written
    // whole the record ends with -1, after strError when it is not empty.
    int AddBlock(const QByteArray& data, const QString& strError = QString());
    int AddBytesBlock(const QVector<uint8_t>& values, const QString& strError = QString());
    int AddUInt32Block(const QVector<uint32_t>& values, const QString& strError = QString());
    int AddFloatBlock(const QVector<float>& values, const QString& strError = QString());
    // A nested record. With boMustSucceed false its result is not examined
    // (its own failures have shown their messages); with true a result other
    // than 1 ends the record with that result.
    int AddNested(const NestedWriter& writer, bool boMustSucceed = false);
    // An array of one 32-bit position per listed block (which must come
    // later): written as zeros, then again with the blocks' start positions.
    // A listed index of -1 keeps 0 in its place.
    int AddPositionArray(const QVector<int>& blocks, const QString& strError = QString());

    // TAG1 entries patched with a block's start position / byte size.
    void AddPosition(uint16_t sTagID, uint16_t sTagType, int iBlock);
    void AddSize(uint16_t sTagID, uint16_t sTagType, int iBlock);

    int Tag1Count() const { return int(m_tag1.size()); }
    int Tag2Count() const { return int(m_tag2.size()); }

    // Writes the record: 1; -1 after the message of the first write that
    // failed (the record stops there); -2 for a null file; a nested result
    // when a must-succeed nested record failed.
    int Finish();

    // Start and end positions of the record after Finish().
    qint64 StartPosition() const { return m_iStart; }
    qint64 BlockStart(int iBlock) const;

private:
    enum BlockKind { Bytes, Nested, PositionArray };
    struct Tag1 { uint16_t sID; uint16_t sType; int32_t lValue; int iBlock; bool boSize; };
    struct Tag2 { uint16_t sID; uint16_t sType; float fValue; };
    struct Block
    {
        BlockKind kind;
        QByteArray data;
        NestedWriter writer;
        bool boMustSucceed = false;
        QVector<int> blocks;
        QString strError;
        qint64 iStart = -1;
        qint64 iSize = 0;
    };

    bool WriteAll(const QByteArray& data);
    bool Patch(qint64 iPos, int32_t lValue);

    QFile* m_pFile;
    uint16_t m_sID;
    KvFileMessages m_msg;
    QList<Tag1> m_tag1;
    QList<Tag2> m_tag2;
    QList<Block> m_blocks;
    qint64 m_iStart = -1;
};

// ---- Reader -------------------------------------------------------------------

class CKvFileRecordReader
{
public:
    CKvFileRecordReader(QFile* pFile, uint16_t sID, const KvFileMessages& msg);

    // Each: 1, -1 after its message, -2 for a null file. ReadHeader reads at
    // the current position; the tables follow it directly.
    int ReadHeader();
    int ReadTag1Table();
    int ReadTag2Table();
    // All three in order; the first failure's result.
    int ReadRecord();

    bool EndianConvert() const { return m_boConvert; }
    uint16_t Tag1Count() const { return m_sTag1Count; }
    uint16_t Tag2Count() const { return m_sTag2Count; }
    qint64 RecordStart() const { return m_iStart; }

    // Entries in file order, converted to host order.
    const QList<KV_FILE_TAG1>& Tag1Entries() const { return m_tag1; }
    const QList<KV_FILE_TAG2>& Tag2Entries() const { return m_tag2; }

    // By id (the last entry with that id counts); missing gives the default.
    bool HasTag1(uint16_t sTagID) const { return Tag1Index(sTagID) >= 0; }
    bool HasTag2(uint16_t sTagID) const { return Tag2Index(sTagID) >= 0; }
    int32_t Tag1Value(uint16_t sTagID, int32_t lDefault = 0) const;
    uint16_t Tag1Type(uint16_t sTagID) const;
    float Tag2Value(uint16_t sTagID, float fDefault = 0.0f) const;
    int Tag1Index(uint16_t sTagID) const;
    int Tag2Index(uint16_t sTagID) const;
    // True when both TAG1 entries are there and the count came first.
    bool CountBefore(uint16_t sCountID, uint16_t sArrayID) const;

    // Block readers: seek to the absolute position, read, and seek back to
    // where the file was. False (nothing allocated) when the position or the
    // size lies outside the file or the read is short. Arrays of 32-bit
    // values and floats are converted to host order.
    bool ReadBytes(qint64 iPos, qint64 iSize, QByteArray* pData) const;
    bool ReadByteArray(qint64 iPos, qint64 iCount, QVector<uint8_t>* pValues) const;
    bool ReadUInt32Array(qint64 iPos, qint64 iCount, QVector<uint32_t>* pValues) const;
    bool ReadInt32Array(qint64 iPos, qint64 iCount, QVector<int32_t>* pValues) const;
    bool ReadFloatArray(qint64 iPos, qint64 iCount, QVector<float>* pValues) const;
    // UTF-8 text of a length tag and a position tag (length first, not 0).
    bool ReadText(uint16_t sLengthID, uint16_t sPosID, QString* pText) const;

    // Seeks to an absolute position inside the file (for nested records).
    bool Seek(qint64 iPos) const;

private:
    bool Available(qint64 iPos, qint64 iSize) const;

    QFile* m_pFile;
    uint16_t m_sID;
    KvFileMessages m_msg;
    bool m_boConvert = false;
    uint16_t m_sTag1Count = 0;
    uint16_t m_sTag2Count = 0;
    qint64 m_iStart = -1;
    QList<KV_FILE_TAG1> m_tag1;
    QList<KV_FILE_TAG2> m_tag2;
};

#endif
