#ifndef IMAGING_HOSTILE_PICTURES_H
#define IMAGING_HOSTILE_PICTURES_H

// Pictures as a hostile or broken upload leaves them, made small: headers
// that claim sizes their data do not hold, picture data damaged behind an
// intact end, and the whole pictures they are made from (a GIF written
// here, as Qt writes none). The wholeness check's test and its fuzz target
// share them.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <algorithm>

namespace picturetest {

inline QByteArray Encoded(const QImage& image, const char* pFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, pFormat);
    return bytes;
}

// A JPEG whose frame header claims another size (and, with boFullChroma,
// every component at full resolution): its scans still hold the picture
// it was, so its data stop far short of the claim.
inline QByteArray JpegClaiming(QByteArray jpeg, quint16 uiWidth, quint16 uiHeight, bool boFullChroma = false)
{
    for (int i = 2; i + 10 < jpeg.size(); ++i) {
        const uchar m = uchar(jpeg.at(i + 1));
        if (uchar(jpeg.at(i)) != 0xff || !(m == 0xc0 || m == 0xc1 || m == 0xc2))
            continue;
        qToBigEndian<quint16>(uiHeight, jpeg.data() + i + 5);
        qToBigEndian<quint16>(uiWidth, jpeg.data() + i + 7);
        const int iComponents = uchar(jpeg.at(i + 9));
        for (int c = 0; boFullChroma && c < iComponents && i + 12 + 3 * c < jpeg.size(); ++c)
            jpeg[i + 11 + 3 * c] = char(0x11);
        return jpeg;
    }
    return QByteArray();
}

// A BMP header (the common 40-byte one) and iPayload bytes of pixel data.
inline QByteArray BmpClaiming(qint32 iWidth, qint32 iHeight, quint16 uiBits, int iPayload = 64)
{
    QByteArray bytes(54, '\0');
    char* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + iPayload), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<quint32>(quint32(iWidth), p + 18);
    qToLittleEndian<quint32>(quint32(iHeight), p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(uiBits, p + 28);
    return bytes + QByteArray(iPayload, '\x55');
}

// A BMP made upside down: the same rows, stored top first.
inline QByteArray TopDownBmp(const QByteArray& bmp)
{
    QByteArray bytes = bmp;
    const qint32 iHeight = qFromLittleEndian<qint32>(bytes.constData() + 22);
    qToLittleEndian<qint32>(-iHeight, bytes.data() + 22);
    return bytes;
}

// The opening of a GIF of one frame that fills its screen of
// uiWidth x uiHeight: the header, the screen with its packed flags and its
// colour table, the frame's descriptor and the first code size.
inline QByteArray GifOpening(quint16 uiWidth, quint16 uiHeight, char cScreenFlags, const QByteArray& table,
                             int iCodeSize, const QByteArray& beforeFrame = QByteArray())
{
    QByteArray out("GIF89a");
    auto u16 = [&](quint16 v) {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    };
    u16(uiWidth);
    u16(uiHeight);
    out.append(cScreenFlags);
    out.append('\0');
    out.append('\0');
    out.append(table);
    out.append(beforeFrame);
    out.append(',');
    u16(0);
    u16(0);
    u16(uiWidth);
    u16(uiHeight);
    out.append('\0');
    out.append(char(iCodeSize));
    return out;
}

// Packs codes of one width, lowest bit first, into the bytes of GIF data.
class GifCodes
{
public:
    explicit GifCodes(int iCodeBits) : m_iCodeBits(iCodeBits) {}
    void put(quint32 uiCode) { put(uiCode, m_iCodeBits); }
    // A code iWidth bits wide (codes widen as the decoder's table grows).
    void put(quint32 uiCode, int iWidth)
    {
        m_uiHeld |= uiCode << m_iBits;
        m_iBits += iWidth;
        while (m_iBits >= 8) {
            m_data.append(char(m_uiHeld & 0xff));
            m_uiHeld >>= 8;
            m_iBits -= 8;
        }
    }
    // The packed bytes, the last one holding what is left of the codes.
    QByteArray finish()
    {
        if (m_iBits > 0)
            m_data.append(char(m_uiHeld & 0xff));
        m_uiHeld = 0;
        m_iBits = 0;
        return m_data;
    }

private:
    int m_iCodeBits;
    QByteArray m_data;
    quint32 m_uiHeld = 0;
    int m_iBits = 0;
};

// The image's LZW codes as GIF data sub-blocks (at most 255 bytes each),
// the block terminator and the file's trailer.
inline void AppendGifDataAndEnd(QByteArray& out, const QByteArray& data)
{
    for (int i = 0; i < data.size(); i += 255) {
        const int n = std::min(255, int(data.size()) - i);
        out.append(char(n));
        out.append(data.mid(i, n));
    }
    out.append('\0');
    out.append(';');
}

// A GIF of 256 grey levels, its codes nine bits wide (a clear code before
// every 200 pixels keeps the table from growing past them); with
// iPixelsLeftOut, its codes end that many pixels short, its blocks whole.
inline QByteArray MakeGif(int iWidth, int iHeight, int iPixelsLeftOut = 0)
{
    QByteArray table;
    for (int i = 0; i < 256; ++i)
        table.append(QByteArray(3, char(i)));
    // 0xf7: a table of 256 colours.
    QByteArray out = GifOpening(quint16(iWidth), quint16(iHeight), char(0xf7), table, 8);
    GifCodes codes(9);
    for (int i = 0; i < iWidth * iHeight - iPixelsLeftOut; ++i) {
        if (i % 200 == 0)
            codes.put(256);
        codes.put(quint32((i % iWidth) * 255 / std::max(1, iWidth - 1)));
    }
    codes.put(257);
    const QByteArray data = codes.finish();
    AppendGifDataAndEnd(out, data);
    return out;
}

// 44 bytes: a GIF of two colours whose screen and frame claim
// iWidth x iHeight, with the codes of 14 pixels.
inline QByteArray GifClaiming(quint16 uiWidth, quint16 uiHeight)
{
    // 0x80: a table of two colours.
    QByteArray out = GifOpening(uiWidth, uiHeight, char(0x80), QByteArray("\0\0\0\xff\xff\xff", 6), 2);
    // Codes of three bits: a clear code before each pixel, then the end.
    GifCodes codes(3);
    for (int i = 0; i < 14; ++i) {
        codes.put(4);
        codes.put(quint32(i & 1));
    }
    codes.put(5);
    const QByteArray data = codes.finish();
    out.append(char(data.size()));
    out.append(data);
    out.append('\0');
    out.append(';');
    return out;
}

// A GIF of one flat colour filling a screen of uiWidth x uiHeight in a
// few KB (its codes name ever longer strings of the colour, as an encoder
// writes a flat picture), its frame, with bRestore, disposed to the
// previous picture (the reader keeps a copy of what the frame covers).
inline QByteArray FlatGif(quint16 uiWidth, quint16 uiHeight, bool bRestore)
{
    // The graphic control block: disposal 3 (to the previous) or 1 (kept).
    QByteArray control("\x21\xf9\x04", 3);
    control.append(char((bRestore ? 3 : 1) << 2));
    control.append(QByteArray("\0\0\0\0", 4));
    // A table of two colours; code size 2: clear 4, end 5, first free 6.
    QByteArray out = GifOpening(uiWidth, uiHeight, char(0x80), QByteArray("\x20\x60\xa0\xff\xff\xff", 6), 2,
                                control);
    // The codes, each as wide as the decoder reads it.
    GifCodes codes(3);
    auto put = [&](quint32 uiCode, int iWidth) { codes.put(uiCode, iWidth); };
    const quint64 ullPixels = quint64(uiWidth) * uiHeight;
    quint64 ullGiven = 0;
    while (ullGiven < ullPixels) {
        int iCodeSize = 3;
        put(4, iCodeSize); // clear
        int iNext = 6;
        put(0, iCodeSize); // one pixel of colour 0
        ullGiven += 1;
        quint64 ullLength = 1; // the last string's length
        while (ullGiven < ullPixels && iNext < 4095) {
            // The next free code: the last string and its first pixel; a
            // single pixel where that would pass the picture's end.
            const bool bLonger = ullGiven + ullLength + 1 <= ullPixels;
            put(bLonger ? quint32(iNext) : 0u, iCodeSize);
            ullLength = bLonger ? ullLength + 1 : 1;
            ullGiven += ullLength;
            ++iNext;
            if (iNext == (1 << iCodeSize) && iCodeSize < 12)
                ++iCodeSize;
        }
        if (ullGiven >= ullPixels) {
            put(5, iCodeSize); // end
            break;
        }
    }
    AppendGifDataAndEnd(out, codes.finish());
    return out;
}

inline quint32 PngCrc(const QByteArray& bytes)
{
    quint32 c = 0xffffffffu;
    for (const char ch : bytes) {
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

inline QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    out += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(PngCrc(type + data), crc.data());
    return out + crc;
}

struct PngChunkAt
{
    int iAt; // its length field
    QByteArray type;
    QByteArray data;
};

inline QList<PngChunkAt> PngChunks(const QByteArray& png)
{
    QList<PngChunkAt> chunks;
    for (int i = 8; i + 12 <= png.size();) {
        const int n = int(qFromBigEndian<quint32>(png.constData() + i));
        if (n < 0 || i + 12 + n > png.size())
            break;
        chunks.append({i, png.mid(i + 4, 4), png.mid(i + 8, n)});
        i += 12 + n;
    }
    return chunks;
}

// A PNG's picture data damaged, its end chunk intact.
enum class PngDamage { ByteFlipped, ByteFlippedChecksumMended, DataCut };

inline QByteArray DamagedPng(const QByteArray& png, PngDamage damage)
{
    const QList<PngChunkAt> chunks = PngChunks(png);
    QByteArray out = png.left(8);
    bool boDone = false;
    for (const PngChunkAt& chunk : chunks) {
        if (chunk.type != "IDAT" || boDone) {
            // A cut leaves out the picture data after it.
            if (chunk.type != "IDAT" || damage != PngDamage::DataCut)
                out += png.mid(chunk.iAt, 12 + chunk.data.size());
            continue;
        }
        boDone = true;
        QByteArray data = chunk.data;
        if (damage == PngDamage::DataCut) {
            out += PngChunk("IDAT", data.left(data.size() / 2));
            continue;
        }
        data[data.size() / 2] = char(data.at(data.size() / 2) ^ 0x5a);
        QByteArray whole = PngChunk("IDAT", data);
        if (damage == PngDamage::ByteFlipped)
            whole.replace(whole.size() - 4, 4, png.mid(chunk.iAt + 8 + chunk.data.size(), 4));
        out += whole;
    }
    return out;
}

// A JPEG with one more segment of the given marker and length field (a
// length below 2 cannot hold the field itself), placed after the start
// marker or, with boBeforeEnd, before the end marker.
inline QByteArray JpegWithSegment(const QByteArray& jpeg, uchar marker, quint16 uiLength, bool boBeforeEnd = false)
{
    QByteArray segment("\xff", 1);
    segment += char(marker);
    segment += char(uiLength >> 8);
    segment += char(uiLength & 0xff);
    if (uiLength > 2)
        segment += QByteArray(uiLength - 2, '\x11');
    const int iAt = boBeforeEnd ? int(jpeg.lastIndexOf(QByteArray("\xff\xd9", 2))) : 2;
    if (iAt < 2)
        return QByteArray();
    QByteArray out = jpeg;
    out.insert(iAt, segment);
    return out;
}

// A grey BMP of 8 (or, with boFourBits, 4) bits a pixel whose rows are run-
// length coded: each row a few pixels as they are, then runs, then its
// end-of-line code; the end-of-bitmap code last. With boSize its header
// gives the size of the coded pixels, else 0 as some writers leave it.
inline QByteArray RunLengthBmp(int iWidth, int iHeight, bool boSize, bool boFourBits = false)
{
    const int iColours = boFourBits ? 16 : 256;
    QByteArray runs;
    for (int y = 0; y < iHeight; ++y) {
        const uchar c = uchar(boFourBits ? ((y % 16) * 0x11) : (y * 7) & 0xff);
        // Three pixels as they are (a 16-bit padded group).
        runs += QByteArray("\x00\x03", 2);
        if (boFourBits)
            runs += QByteArray("\x12\x30", 2);
        else
            runs += QByteArray("\x10\x20\x30\x00", 4);
        for (int x = 3; x < iWidth;) {
            const int n = std::min(255, iWidth - x);
            runs += char(n);
            runs += char(c);
            x += n;
        }
        runs += QByteArray("\x00\x00", 2);
    }
    runs += QByteArray("\x00\x01", 2);
    const int iOffset = 54 + 4 * iColours;
    QByteArray bytes(iOffset, '\0');
    char* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(iOffset + runs.size()), p + 2);
    qToLittleEndian<quint32>(quint32(iOffset), p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<quint32>(quint32(iWidth), p + 18);
    qToLittleEndian<quint32>(quint32(iHeight), p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(boFourBits ? 4 : 8, p + 28);
    qToLittleEndian<quint32>(boFourBits ? 2 : 1, p + 30);
    qToLittleEndian<quint32>(boSize ? quint32(runs.size()) : 0, p + 34);
    qToLittleEndian<quint32>(quint32(iColours), p + 46);
    for (int i = 0; i < iColours; ++i) {
        const char v = char(boFourBits ? i * 0x11 : i);
        p[54 + 4 * i] = v;
        p[55 + 4 * i] = v;
        p[56 + 4 * i] = v;
    }
    return bytes + runs;
}

// A PNG of RGB samples of iDepth bits whose header claims
// uiWidth x uiHeight pixels, with a little picture data.
inline QByteArray PngClaiming(quint32 uiWidth, quint32 uiHeight, int iDepth)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(uiWidth, header.data());
    qToBigEndian<quint32>(uiHeight, header.data() + 4);
    header[8] = char(iDepth);
    header[9] = 2;
    // A stored deflate block of a few zero bytes.
    const QByteArray data("\x78\x01\x01\x08\x00\xf7\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00\x08\x00\x01", 19);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", data) +
           PngChunk("IEND", QByteArray());
}

} // namespace picturetest

#endif
