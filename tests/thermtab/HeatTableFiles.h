#ifndef HEAT_TABLE_FILES_H
#define HEAT_TABLE_FILES_H

// Writers of the heat-table file layouts, for the tests: each builds the
// bytes of one file from its records as the layouts describe them.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QVector>

#include <cstdint>

namespace heatfiles {

inline void Put8(QByteArray& b, uint32_t v) { b.append(char(v & 0xFF)); }
inline void Put16(QByteArray& b, uint32_t v)
{
    Put8(b, v);
    Put8(b, v >> 8);
}
inline void Put32(QByteArray& b, uint32_t v)
{
    Put16(b, v);
    Put16(b, v >> 16);
}
inline void SetAt32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

using Values = QVector<uint16_t>;
using Record = QPair<uint8_t, Values>; // id (or type, or key) and values

inline QByteArray RecordBytes(const Record& r)
{
    QByteArray b;
    Put8(b, r.first);
    Put32(b, uint32_t(r.second.size()));
    for (uint16_t v : r.second)
        Put16(b, v);
    return b;
}

// Basic heat-table file, sequential layout: the records, then 0xFF.
inline QByteArray BasicSequential(const QList<Record>& records)
{
    QByteArray b;
    for (const Record& r : records)
        b += RecordBytes(r);
    Put8(b, 0xFF);
    return b;
}

// Basic heat-table file, indexed layout.
inline QByteArray BasicIndexed(const QList<Record>& records)
{
    QByteArray b;
    Put8(b, 0x00);
    Put32(b, uint32_t(records.size()));
    const int indexEnd = 5 + 5 * int(records.size());
    QByteArray body;
    for (const Record& r : records) {
        Put8(b, r.first);
        Put32(b, uint32_t(indexEnd + body.size()));
        body += RecordBytes(r);
    }
    return b + body;
}

// Controller heat-table file (also the inner table of a container block):
// u8 N, N entries (type, n, offset of the values), then the values.
inline QByteArray Controller(const QList<Record>& records)
{
    QByteArray b;
    Put8(b, uint32_t(records.size()));
    uint32_t offset = uint32_t(1 + 9 * records.size());
    QByteArray body;
    for (const Record& r : records) {
        Put8(b, r.first);
        Put32(b, uint32_t(r.second.size()));
        Put32(b, offset);
        for (uint16_t v : r.second)
            Put16(body, v);
        offset += uint32_t(2 * r.second.size());
    }
    return b + body;
}

// A container: the controller index whose entries are keyed blocks of raw
// bytes (an even number of them).
inline QByteArray Container(const QList<QPair<uint8_t, QByteArray>>& blocks)
{
    QByteArray b;
    Put8(b, uint32_t(blocks.size()));
    uint32_t offset = uint32_t(1 + 9 * blocks.size());
    QByteArray body;
    for (const auto& blk : blocks) {
        QByteArray data = blk.second;
        if (data.size() % 2)
            data.append('\0');
        Put8(b, blk.first);
        Put32(b, uint32_t(data.size() / 2));
        Put32(b, offset);
        body += data;
        offset += uint32_t(data.size());
    }
    return b + body;
}

struct Table428
{
    uint32_t key1, key2;
    QVector<uint32_t> cells;
};

inline QByteArray File428(const QList<Table428>& tables)
{
    QByteArray b;
    Put32(b, uint32_t(tables.size()));
    uint32_t offset = uint32_t(4 + 12 * tables.size());
    QByteArray body;
    for (const Table428& t : tables) {
        Put32(b, t.key1);
        Put32(b, t.key2);
        Put32(b, offset);
        for (uint32_t c : t.cells)
            Put32(body, c);
        offset += uint32_t(4 * t.cells.size());
    }
    return b + body;
}

inline bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace heatfiles

#endif
