/*
 * Writes and reads records made of a header, a table of integer entries (tag 1), a table of float
 * entries (tag 2) and the data blocks they refer to. The writer collects entries and blocks in
 * memory; Finish() writes them in one pass and then goes back to patch in positions and sizes. The
 * reader loads header and tables in that order, after which values are looked up by id and arrays
 * fetched by absolute file position. Operations that return an int give 1 for success, -1 for
 * failed input or output and -2 for unusable arguments; a nested writer's code is passed on.
 */
#include "KvFileFormat.h"

#include "KVTool5.h"
#include "MessageSink.h"

#include <QFile>

#include <cstring>

namespace {

void Swap(void* p, int iBytes)
{
    CKVTool5 tool;
    tool.ByteSwap(static_cast<unsigned char*>(p), iBytes);
}

uint16_t HostEndian()
{
    CKVTool5 tool;
    return uint16_t(tool.SystemEndian());
}

// With an empty text nothing is shown, and the failure is visible only in the caller's return
// code.
void Fail(const QString& strText)
{
    if (!strText.isEmpty())
        tessel::ShowError(strText);
}

} // namespace

// ---- Messages -------------------------------------------------------------------

KvFileMessages KvFileMessages::ForPrefix(const QString& strPrefix)
{
    KvFileMessages m;
    m.strHeaderWrite = strPrefix + QStringLiteral(": Write KV_FILE_HEADER error!");
    m.strHeaderRead = strPrefix + QStringLiteral(": Can't Read KV_FILE_HEADER!");
    m.strFormat = strPrefix + QStringLiteral(": File format error!");
    m.strTag1Write = strPrefix + QStringLiteral(": Write KV_FILE_TAG1 error!");
    m.strTag2Write = strPrefix + QStringLiteral(": Write KV_FILE_TAG2 error!");
    m.strTag1Read = strPrefix + QStringLiteral(": Can't Read KV_FILE_TAG1!");
    m.strTag2Read = strPrefix + QStringLiteral(": Can't Read KV_FILE_TAG2!");
    return m;
}

KvFileMessages KvFileMessages::MonScene()
{
    return ForPrefix(QStringLiteral("MonScene"));
}

KvFileMessages KvFileMessages::MonItem()
{
    KvFileMessages m = ForPrefix(QStringLiteral("CKvMonItem"));
    m.strTag1Write = QStringLiteral("CKvMonWidget: Write KV_FILE_TAG1 error!");
    m.strTag2Write = QStringLiteral("CKvMonWidget: Write KV_FILE_TAG2 error!");
    m.strTag2Read = QStringLiteral("CKvMonItem: Can't Read KV_FILE_TAG1!");
    return m;
}

KvFileMessages KvFileMessages::MonWidget()
{
    KvFileMessages m = ForPrefix(QStringLiteral("CKvMonWidget"));
    m.strTag2Read = QStringLiteral("MonScene: Can't Read KV_FILE_TAG1!");
    return m;
}

// ---- Record operations -----------------------------------------------------------

int KvWriteFileHeader(QFile* pFile, uint16_t sID, uint16_t sTag1Count, uint16_t sTag2Count,
                      const KvFileMessages& msg)
{
    if (!pFile)
        return -2;
    KV_FILE_HEADER h;
    // Records are written in the host's byte order and marked with it; nothing is swapped on
    // writing. The reader converts when its own order differs.
    h.sEndian = int16_t(HostEndian());
    h.cKV[0] = 'K';
    h.cKV[1] = 'V';
    h.sID = sID;
    h.sTag1Count = sTag1Count;
    h.sTag2Count = sTag2Count;
    if (pFile->write(reinterpret_cast<const char*>(&h), sizeof(h)) != qint64(sizeof(h))) {
        Fail(msg.strHeaderWrite);
        return -1;
    }
    return 1;
}

int KvReadFileHeader(QFile* pFile, uint16_t sID, uint16_t* psTag1Count, uint16_t* psTag2Count,
                     bool* pboEndianConvert, const KvFileMessages& msg)
{
    if (!pFile || !psTag1Count || !psTag2Count || !pboEndianConvert)
        return -2;
    KV_FILE_HEADER h;
    if (pFile->read(reinterpret_cast<char*>(&h), sizeof(h)) != qint64(sizeof(h))) {
        Fail(msg.strHeaderRead);
        return -1;
    }
    if (h.cKV[0] != 'K' || h.cKV[1] != 'V') {
        Fail(msg.strFormat);
        return -1;
    }
    // Both markers read the same in either byte order.
    const uint16_t sMarker = uint16_t(h.sEndian);
    if (sMarker != KV_ENDIAN_LITTLE && sMarker != KV_ENDIAN_BIG) {
        Fail(msg.strFormat);
        return -1;
    }
    const bool boConvert = sMarker != HostEndian();
    // The swap has to come before the id is compared: an id 0x0102 written in the other byte order
    // arrives here as 0x0201.
    if (boConvert) {
        Swap(&h.sID, 2);
        Swap(&h.sTag1Count, 2);
        Swap(&h.sTag2Count, 2);
    }
    // This is the last check before the outputs are set, so after a failure the caller's counts
    // and conversion flag are as they were.
    if (h.sID != sID) {
        Fail(msg.strFormat);
        return -1;
    }
    *psTag1Count = h.sTag1Count;
    *psTag2Count = h.sTag2Count;
    *pboEndianConvert = boConvert;
    return 1;
}

int KvWriteTag1(QFile* pFile, uint16_t sTagID, uint16_t sTagType, int32_t lOffset, const KvFileMessages& msg)
{
    if (!pFile)
        return -2;
    KV_FILE_TAG1 t;
    t.sTagID = sTagID;
    t.sTagType = sTagType;
    t.lOffset = lOffset;
    if (pFile->write(reinterpret_cast<const char*>(&t), sizeof(t)) != qint64(sizeof(t))) {
        Fail(msg.strTag1Write);
        return -1;
    }
    return 1;
}

int KvWriteTag2(QFile* pFile, uint16_t sTagID, uint16_t sTagType, float fData, const KvFileMessages& msg)
{
    if (!pFile)
        return -2;
    KV_FILE_TAG2 t;
    t.sTagID = sTagID;
    t.sTagType = sTagType;
    t.fData = fData;
    if (pFile->write(reinterpret_cast<const char*>(&t), sizeof(t)) != qint64(sizeof(t))) {
        Fail(msg.strTag2Write);
        return -1;
    }
    return 1;
}

void KvSwapTag1(KV_FILE_TAG1* pTag)
{
    if (!pTag)
        return;
    Swap(&pTag->sTagID, 2);
    Swap(&pTag->sTagType, 2);
    Swap(&pTag->lOffset, 4);
}

void KvSwapTag2(KV_FILE_TAG2* pTag)
{
    if (!pTag)
        return;
    Swap(&pTag->sTagID, 2);
    Swap(&pTag->sTagType, 2);
    // The float is handed over as four raw bytes, with no numeric conversion.
    Swap(&pTag->fData, 4);
}

// ---- Writer -------------------------------------------------------------------------

CKvFileRecordWriter::CKvFileRecordWriter(QFile* pFile, uint16_t sID, const KvFileMessages& msg)
    : m_pFile(pFile), m_sID(sID), m_msg(msg)
{
}

void CKvFileRecordWriter::AddTag1(uint16_t sTagID, uint16_t sTagType, int32_t lValue)
{
    // Block index -1 marks a plain value, which Finish() writes as given and never patches.
    m_tag1.append(Tag1{sTagID, sTagType, lValue, -1, false});
}

void CKvFileRecordWriter::AddTag2(uint16_t sTagID, uint16_t sTagType, float fValue)
{
    m_tag2.append(Tag2{sTagID, sTagType, fValue});
}

// Returns the block's index, which is what AddPosition(), AddSize() and AddPositionArray() take to
// refer to it. Blocks are written in the order they were added.
int CKvFileRecordWriter::AddBlock(const QByteArray& data, const QString& strError)
{
    Block b;
    b.kind = Bytes;
    b.data = data;
    b.strError = strError;
    m_blocks.append(b);
    return int(m_blocks.size()) - 1;
}

int CKvFileRecordWriter::AddBytesBlock(const QVector<uint8_t>& values, const QString& strError)
{
    return AddBlock(QByteArray(reinterpret_cast<const char*>(values.constData()), int(values.size())), strError);
}

// The values are copied in host byte order. Three of them make a block of 12 bytes, and 12 is what
// an AddSize() entry for it receives, not the count 3.
int CKvFileRecordWriter::AddUInt32Block(const QVector<uint32_t>& values, const QString& strError)
{
    return AddBlock(QByteArray(reinterpret_cast<const char*>(values.constData()), int(values.size() * 4)),
                    strError);
}

int CKvFileRecordWriter::AddFloatBlock(const QVector<float>& values, const QString& strError)
{
    return AddBlock(QByteArray(reinterpret_cast<const char*>(values.constData()), int(values.size() * 4)),
                    strError);
}

// The function runs inside Finish(), not here, so whatever it refers to must live until then. It
// has to leave the file at the end of what it wrote, because the distance moved is taken as the
// block's size and the next block starts there.
int CKvFileRecordWriter::AddNested(const NestedWriter& writer, bool boMustSucceed)
{
    Block b;
    b.kind = Nested;
    b.writer = writer;
    b.boMustSucceed = boMustSucceed;
    m_blocks.append(b);
    return int(m_blocks.size()) - 1;
}

// Reserves four zero bytes for each listed block. The indexes are resolved only in Finish(), once
// all blocks are placed, so they may name blocks that are added later.
int CKvFileRecordWriter::AddPositionArray(const QVector<int>& blocks, const QString& strError)
{
    Block b;
    b.kind = PositionArray;
    b.blocks = blocks;
    b.strError = strError;
    b.data = QByteArray(int(blocks.size() * 4), '\0');
    m_blocks.append(b);
    return int(m_blocks.size()) - 1;
}

void CKvFileRecordWriter::AddPosition(uint16_t sTagID, uint16_t sTagType, int iBlock)
{
    m_tag1.append(Tag1{sTagID, sTagType, 0, iBlock, false});
}

void CKvFileRecordWriter::AddSize(uint16_t sTagID, uint16_t sTagType, int iBlock)
{
    m_tag1.append(Tag1{sTagID, sTagType, 0, iBlock, true});
}

// The result is an absolute position in the file, not an offset from the record's start, and is
// known only once Finish() has reached that block.
qint64 CKvFileRecordWriter::BlockStart(int iBlock) const
{
    if (iBlock < 0 || iBlock >= m_blocks.size())
        return -1;
    return m_blocks[iBlock].iStart;
}

bool CKvFileRecordWriter::WriteAll(const QByteArray& data)
{
    if (data.isEmpty())
        return true;
    return m_pFile->write(data) == qint64(data.size());
}

// Leaves the file just behind the patched field, so Finish() has to seek back to the end of the
// record after its last patch.
bool CKvFileRecordWriter::Patch(qint64 iPos, int32_t lValue)
{
    if (!m_pFile->seek(iPos))
        return false;
    return m_pFile->write(reinterpret_cast<const char*>(&lValue), 4) == 4;
}

int CKvFileRecordWriter::Finish()
{
    if (!m_pFile)
        return -2;
    m_iStart = m_pFile->pos();
    // The header keeps both counts in 16 bits, so a table holds at most 65535 entries. Checking
    // first means that a record that is too large writes nothing.
    if (m_tag1.size() > 0xFFFF || m_tag2.size() > 0xFFFF)
        return -2;

    int iRet = KvWriteFileHeader(m_pFile, m_sID, uint16_t(m_tag1.size()), uint16_t(m_tag2.size()), m_msg);
    if (iRet != 1)
        return iRet;

    // Entries; a value that a later block gives is written as 0 and its
    // value field remembered.
    QVector<qint64> valueFields(m_tag1.size(), -1);
    for (int i = 0; i < m_tag1.size(); ++i) {
        const Tag1& t = m_tag1[i];
        // An index that matches no block leaves the entry unlinked; it is written with its stored
        // value, 0, and not patched.
        const bool boLinked = t.iBlock >= 0 && t.iBlock < m_blocks.size();
        iRet = KvWriteTag1(m_pFile, t.sID, t.sType, boLinked ? 0 : t.lValue, m_msg);
        if (iRet != 1)
            return iRet;
        // The file now stands just behind the entry, whose value is its last four bytes: an entry
        // from 100 to 108 has its value field at 104.
        if (boLinked)
            valueFields[i] = m_pFile->pos() - 4;
    }
    for (const Tag2& t : m_tag2) {
        iRet = KvWriteTag2(m_pFile, t.sID, t.sType, t.fValue, m_msg);
        if (iRet != 1)
            return iRet;
    }

    // Blocks.
    for (Block& b : m_blocks) {
        b.iStart = m_pFile->pos();
        if (b.kind == Nested) {
            const int iChild = b.writer ? b.writer(m_pFile) : 1;
            // A child that may fail does not stop the record; whatever it wrote stays in the file
            // and counts toward the block's size.
            if (b.boMustSucceed && iChild != 1)
                return iChild;
            b.iSize = m_pFile->pos() - b.iStart;
        } else {
            if (!WriteAll(b.data)) {
                Fail(b.strError);
                return -1;
            }
            b.iSize = b.data.size();
        }
    }
    const qint64 iEnd = m_pFile->pos();

    // Patch the value fields and the arrays of positions.
    for (int i = 0; i < m_tag1.size(); ++i) {
        if (valueFields[i] < 0)
            continue;
        const Block& b = m_blocks[m_tag1[i].iBlock];
        // A 12-byte block written at 200 gives 200 to an AddPosition() entry and 12 to an
        // AddSize() entry.
        const qint64 v = m_tag1[i].boSize ? b.iSize : b.iStart;
        // The field is a signed 32-bit number, so a position or size above 2147483647 fails the
        // record instead of being stored cut off.
        if (v > 0x7FFFFFFF || !Patch(valueFields[i], int32_t(v))) {
            Fail(m_msg.strTag1Write);
            m_pFile->seek(iEnd);
            return -1;
        }
    }
    for (const Block& b : m_blocks) {
        if (b.kind != PositionArray || b.blocks.isEmpty())
            continue;
        QVector<int32_t> positions(b.blocks.size(), 0);
        for (int i = 0; i < b.blocks.size(); ++i) {
            const int iBlock = b.blocks[i];
            if (iBlock >= 0 && iBlock < m_blocks.size() && m_blocks[iBlock].iStart >= 0)
                positions[i] = int32_t(m_blocks[iBlock].iStart);
        }
        const QByteArray data(reinterpret_cast<const char*>(positions.constData()), int(positions.size() * 4));
        // The array overwrites the zero bytes reserved for it, with the same length, so nothing
        // behind it moves. Slots whose index matches no block stay 0.
        if (!m_pFile->seek(b.iStart) || !WriteAll(data)) {
            Fail(b.strError);
            m_pFile->seek(iEnd);
            return -1;
        }
    }
    // An enclosing record measures a nested one by the file position and continues writing there,
    // so success must leave the file at the end of this record.
    if (!m_pFile->seek(iEnd))
        return -1;
    return 1;
}

// ---- Reader -------------------------------------------------------------------------

CKvFileRecordReader::CKvFileRecordReader(QFile* pFile, uint16_t sID, const KvFileMessages& msg)
    : m_pFile(pFile), m_sID(sID), m_msg(msg)
{
}

int CKvFileRecordReader::ReadHeader()
{
    if (!m_pFile)
        return -2;
    m_iStart = m_pFile->pos();
    return KvReadFileHeader(m_pFile, m_sID, &m_sTag1Count, &m_sTag2Count, &m_boConvert, m_msg);
}

// Must follow ReadHeader() directly: it reads at the current file position and relies on the
// header's count and byte order.
int CKvFileRecordReader::ReadTag1Table()
{
    if (!m_pFile)
        return -2;
    m_tag1.clear();
    // The count has 16 bits, so even a damaged header asks for no more than 65535 * 8 = 524280
    // bytes.
    const qint64 iBytes = qint64(m_sTag1Count) * 8;
    QByteArray data = iBytes ? m_pFile->read(iBytes) : QByteArray();
    // A short read means the file ends inside the table. The old entries are already cleared, so
    // lookups then return their defaults.
    if (data.size() != iBytes) {
        Fail(m_msg.strTag1Read);
        return -1;
    }
    for (int i = 0; i < m_sTag1Count; ++i) {
        KV_FILE_TAG1 t;
        // Copying avoids reading a structure through a pointer into a byte buffer.
        std::memcpy(&t, data.constData() + i * 8, 8);
        if (m_boConvert)
            KvSwapTag1(&t);
        m_tag1.append(t);
    }
    return 1;
}

// Expects the file right behind the tag 1 table, where ReadTag1Table() leaves it.
int CKvFileRecordReader::ReadTag2Table()
{
    if (!m_pFile)
        return -2;
    m_tag2.clear();
    const qint64 iBytes = qint64(m_sTag2Count) * 8;
    QByteArray data = iBytes ? m_pFile->read(iBytes) : QByteArray();
    if (data.size() != iBytes) {
        Fail(m_msg.strTag2Read);
        return -1;
    }
    for (int i = 0; i < m_sTag2Count; ++i) {
        KV_FILE_TAG2 t;
        std::memcpy(&t, data.constData() + i * 8, 8);
        if (m_boConvert)
            KvSwapTag2(&t);
        m_tag2.append(t);
    }
    return 1;
}

int CKvFileRecordReader::ReadRecord()
{
    int iRet = ReadHeader();
    if (iRet == 1)
        iRet = ReadTag1Table();
    if (iRet == 1)
        iRet = ReadTag2Table();
    return iRet;
}

// Searching from the end makes the last of several equal ids win: with the ids 5, 7, 5 the index
// for 5 is 2.
int CKvFileRecordReader::Tag1Index(uint16_t sTagID) const
{
    for (int i = int(m_tag1.size()) - 1; i >= 0; --i)
        if (m_tag1[i].sTagID == sTagID)
            return i;
    return -1;
}

int CKvFileRecordReader::Tag2Index(uint16_t sTagID) const
{
    for (int i = int(m_tag2.size()) - 1; i >= 0; --i)
        if (m_tag2[i].sTagID == sTagID)
            return i;
    return -1;
}

// A missing entry gives the default, so the result alone does not tell it from an entry that
// stores the same value.
int32_t CKvFileRecordReader::Tag1Value(uint16_t sTagID, int32_t lDefault) const
{
    const int i = Tag1Index(sTagID);
    return i < 0 ? lDefault : m_tag1[i].lOffset;
}

uint16_t CKvFileRecordReader::Tag1Type(uint16_t sTagID) const
{
    const int i = Tag1Index(sTagID);
    return i < 0 ? 0 : m_tag1[i].sTagType;
}

float CKvFileRecordReader::Tag2Value(uint16_t sTagID, float fDefault) const
{
    const int i = Tag2Index(sTagID);
    return i < 0 ? fDefault : m_tag2[i].fData;
}

bool CKvFileRecordReader::CountBefore(uint16_t sCountID, uint16_t sArrayID) const
{
    // The first array entry must follow some count entry.
    int iArray = -1;
    for (int i = 0; i < m_tag1.size(); ++i)
        if (m_tag1[i].sTagID == sArrayID) {
            iArray = i;
            break;
        }
    if (iArray < 0)
        return false;
    // Only entries ahead of the first array entry count: count then array gives true, array then
    // count gives false.
    for (int i = 0; i < iArray; ++i)
        if (m_tag1[i].sTagID == sCountID)
            return true;
    return false;
}

bool CKvFileRecordReader::Available(qint64 iPos, qint64 iSize) const
{
    if (!m_pFile || iPos < 0 || iSize < 0)
        return false;
    const qint64 iFileSize = m_pFile->size();
    // Subtracting instead of adding the two values rules out overflow. In a file of 100 bytes, 20
    // bytes at 90 fail because 20 is more than the 10 that remain.
    return iPos <= iFileSize && iSize <= iFileSize - iPos;
}

// The position just behind the last byte is accepted, although nothing can be read there.
bool CKvFileRecordReader::Seek(qint64 iPos) const
{
    if (!Available(iPos, 0))
        return false;
    return m_pFile->seek(iPos);
}

bool CKvFileRecordReader::ReadBytes(qint64 iPos, qint64 iSize, QByteArray* pData) const
{
    // The range is compared with the file's size before any buffer is made, so an absurd size from
    // a damaged file is refused without allocating it.
    if (!pData || !Available(iPos, iSize))
        return false;
    const qint64 iBack = m_pFile->pos();
    if (!m_pFile->seek(iPos))
        return false;
    QByteArray data = iSize ? m_pFile->read(iSize) : QByteArray();
    // The position is put back before the length is judged, so a short read does not disturb a
    // caller that is reading in sequence. *pData changes only on success.
    m_pFile->seek(iBack);
    if (data.size() != iSize)
        return false;
    *pData = data;
    return true;
}

bool CKvFileRecordReader::ReadByteArray(qint64 iPos, qint64 iCount, QVector<uint8_t>* pValues) const
{
    QByteArray data;
    if (!pValues || !ReadBytes(iPos, iCount, &data))
        return false;
    pValues->resize(int(iCount));
    if (iCount)
        std::memcpy(pValues->data(), data.constData(), size_t(iCount));
    return true;
}

bool CKvFileRecordReader::ReadUInt32Array(qint64 iPos, qint64 iCount, QVector<uint32_t>* pValues) const
{
    QByteArray data;
    // The limit is tested before the multiplication: 2^29 values are 2^31 bytes, so iCount * 4
    // cannot overflow, and the count fits the int that resize() is given.
    if (!pValues || iCount < 0 || iCount > (qint64(1) << 29) || !ReadBytes(iPos, iCount * 4, &data))
        return false;
    pValues->resize(int(iCount));
    if (iCount)
        std::memcpy(pValues->data(), data.constData(), size_t(iCount * 4));
    // The swap works on the copied values, once the array is complete.
    if (m_boConvert)
        for (uint32_t& v : *pValues)
            Swap(&v, 4);
    return true;
}

bool CKvFileRecordReader::ReadInt32Array(qint64 iPos, qint64 iCount, QVector<int32_t>* pValues) const
{
    QVector<uint32_t> values;
    if (!pValues || !ReadUInt32Array(iPos, iCount, &values))
        return false;
    pValues->resize(values.size());
    // The values arrive already in host order, and the cast keeps their bits: 0xFFFFFFFF becomes
    // -1.
    for (int i = 0; i < values.size(); ++i)
        (*pValues)[i] = int32_t(values[i]);
    return true;
}

bool CKvFileRecordReader::ReadFloatArray(qint64 iPos, qint64 iCount, QVector<float>* pValues) const
{
    QVector<uint32_t> values;
    if (!pValues || !ReadUInt32Array(iPos, iCount, &values))
        return false;
    pValues->resize(values.size());
    // Byte order is settled while the values are still integers; only then are the bits taken over
    // as floats, so 0x3F800000 becomes 1.0. NaN and infinity come through unchanged.
    if (!values.isEmpty())
        std::memcpy(pValues->data(), values.constData(), size_t(values.size()) * 4);
    return true;
}

bool CKvFileRecordReader::ReadText(uint16_t sLengthID, uint16_t sPosID, QString* pText) const
{
    if (!pText || !CountBefore(sLengthID, sPosID))
        return false;
    // Read as unsigned, a stored length of -1 becomes 4294967295, which ReadBytes() refuses unless
    // the file really holds that many bytes.
    const uint32_t lLength = uint32_t(Tag1Value(sLengthID));
    // An empty text is reported like a missing one: false, with *pText left as it was.
    if (lLength == 0)
        return false;
    QByteArray data;
    // The length counts UTF-8 bytes, not characters, and the position is absolute in the file.
    if (!ReadBytes(Tag1Value(sPosID), lLength, &data))
        return false;
    *pText = QString::fromUtf8(data);
    return true;
}
