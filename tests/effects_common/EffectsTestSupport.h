#ifndef TESSEL_EFFECTS_TEST_SUPPORT_H
#define TESSEL_EFFECTS_TEST_SUPPORT_H

// Small helpers shared by the effect plug-in tests: plain pictures, pixel
// comparisons and hand-built records.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QTemporaryFile>

#include <cstdint>
#include <cstring>

namespace tessel::test {

// A picture of one colour.
inline QImage FlatImage(int w, int h, QRgb c, QImage::Format f = QImage::Format_ARGB32)
{
    QImage img(w, h, f);
    img.fill(QColor::fromRgba(c));
    return img;
}

// Same size, format and pixel bytes (the padding at the row ends is not compared).
inline bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width() * a.depth() / 8)) != 0)
            return false;
    return true;
}

// Every byte of the image buffer, row padding included.
inline QByteArray ImageBytes(const QImage& img)
{
    return QByteArray(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes()));
}

// A record as a big-endian host writes it.
class BigEndianRecord
{
public:
    // The 10-byte header: "MM", "KV", the kind and the two entry counts.
    BigEndianRecord(uint16_t sKind, uint16_t sTag1Count, uint16_t sTag2Count)
    {
        U16(0x4D4D);
        m_bytes.append("KV", 2);
        U16(sKind);
        U16(sTag1Count);
        U16(sTag2Count);
    }
    void U16(uint16_t v) { m_bytes.append(char(v >> 8)).append(char(v & 0xff)); }
    void U32(uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            m_bytes.append(char((v >> s) & 0xff));
    }
    // One 8-byte entry: id, type, value.
    void Tag(uint16_t sID, uint16_t sType, uint32_t lValue)
    {
        U16(sID);
        U16(sType);
        U32(lValue);
    }
    void TagFloat(uint16_t sID, float fValue)
    {
        uint32_t bits;
        std::memcpy(&bits, &fValue, 4);
        Tag(sID, 7, bits);
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Opens a temporary file holding the bytes, positioned at its start; false
// when it cannot be opened or written.
inline bool OpenWithBytes(QTemporaryFile& file, const QByteArray& bytes)
{
    if (!file.open() || file.write(bytes) != bytes.size())
        return false;
    return file.seek(0);
}

} // namespace tessel::test

#endif
