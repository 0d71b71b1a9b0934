#ifndef IMAGING_PHONE_PHOTOS_H
#define IMAGING_PHONE_PHOTOS_H

// Photos as phones, cameras, scanners and editors write them, made on the
// spot: a JPEG followed by a motion photo's video or a maker's trailer,
// padding between its segments, an unknown JFIF revision, restart markers,
// arithmetic coding, a picture of 108 megapixels written row by row, TIFFs
// of every depth; their damaged twins (picture data cut short, damaged
// codes); and the hostile JPEG of thousands of empty scans. The picture
// check's test and the intake tests share them.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace phonephotos {

// Bytes as a compressed stream leaves them (a video's, a maker's data):
// every value, 0xff followed by every other byte among them.
inline QByteArray NoiseBytes(int iBytes, quint32 uiSeed = 1)
{
    QByteArray bytes(iBytes, '\0');
    quint32 x = uiSeed * 2654435761u + 1;
    for (int i = 0; i < iBytes; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// An MP4 video of about iBytes: its file-type box, then its media data.
inline QByteArray PhoneVideo(int iBytes)
{
    QByteArray video;
    auto box = [&](const char* pType, const QByteArray& body) {
        QByteArray size(4, '\0');
        qToBigEndian<quint32>(quint32(8 + body.size()), size.data());
        video += size + QByteArray(pType, 4) + body;
    };
    box("ftyp", QByteArray("mp42\0\0\0\0isommp42", 16));
    box("mdat", NoiseBytes(qMax(0, iBytes - 32), 7));
    return video;
}

// A motion photo: the video right after the JPEG's end marker.
inline QByteArray MotionPhoto(const QByteArray& jpeg, const QByteArray& video) { return jpeg + video; }

// A phone's trailer after the end marker: a marker text, the video, and a
// directory of the trailer's blocks closed by its own end tag.
inline QByteArray PhoneTrailer(const QByteArray& jpeg, const QByteArray& video)
{
    const QByteArray data = QByteArray("MotionPhoto_Data") + video;
    QByteArray directory("SEFH");
    QByteArray fields(12, '\0');
    qToLittleEndian<quint32>(107, fields.data());                           // version
    qToLittleEndian<quint32>(1, fields.data() + 4);                         // blocks
    qToLittleEndian<quint32>(0x0a30, fields.data() + 8);                    // the block's kind
    directory += fields;
    QByteArray place(8, '\0');
    qToLittleEndian<quint32>(quint32(data.size() + directory.size() + 8), place.data()); // back to its start
    qToLittleEndian<quint32>(quint32(data.size()), place.data() + 4);
    directory += place;
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(quint32(directory.size()), length.data());
    return jpeg + data + directory + length + QByteArray("SEFT");
}

// Where a JPEG's segments are: the offset of each marker (its 0xff) up to
// the first scan's, the start of the first scan's data and the offset of
// the end marker (the last one of the file).
struct JpegLayout
{
    std::vector<int> segments; // from the first after the start marker
    int iData = -1;
    int iEnd = -1;
};

inline JpegLayout LayoutOf(const QByteArray& jpeg)
{
    JpegLayout layout;
    int i = 2;
    while (i + 4 <= jpeg.size() && uchar(jpeg.at(i)) == 0xff) {
        const uchar m = uchar(jpeg.at(i + 1));
        const int iLength = (uchar(jpeg.at(i + 2)) << 8) | uchar(jpeg.at(i + 3));
        layout.segments.push_back(i);
        if (m == 0xda) {
            layout.iData = i + 2 + iLength;
            break;
        }
        i += 2 + iLength;
    }
    layout.iEnd = int(jpeg.lastIndexOf(QByteArray("\xff\xd9", 2)));
    return layout;
}

// iBytes of padding (zero bytes) before the end marker.
inline QByteArray PaddedBeforeEnd(const QByteArray& jpeg, int iBytes)
{
    QByteArray bytes = jpeg;
    return bytes.insert(LayoutOf(jpeg).iEnd, QByteArray(iBytes, '\0'));
}

// iBytes of padding between the second and the third segment of the header.
inline QByteArray PaddedBetweenSegments(const QByteArray& jpeg, int iBytes)
{
    QByteArray bytes = jpeg;
    return bytes.insert(LayoutOf(jpeg).segments.at(2), QByteArray(iBytes, '\0'));
}

// The JFIF revision changed to iMajor.01.
inline QByteArray JfifRevision(const QByteArray& jpeg, int iMajor)
{
    QByteArray bytes = jpeg;
    const int i = int(bytes.indexOf(QByteArray("JFIF\0", 5)));
    if (i > 0)
        bytes[i + 5] = char(iMajor);
    return bytes;
}

// The file cut at iPercent of its picture data (from the first scan's data
// to the end marker).
inline QByteArray PictureDataCut(const QByteArray& jpeg, int iPercent)
{
    const JpegLayout layout = LayoutOf(jpeg);
    return jpeg.left(layout.iData + int(qint64(layout.iEnd - layout.iData) * iPercent / 100));
}

// Bytes of the picture data replaced with `fill`: from the middle on, or,
// with iFromEnd, that many bytes before the end marker.
inline QByteArray DataOverwritten(const QByteArray& jpeg, const QByteArray& fill, int iFromEnd = 0)
{
    const JpegLayout layout = LayoutOf(jpeg);
    QByteArray bytes = jpeg;
    const int iAt = iFromEnd > 0 ? layout.iEnd - iFromEnd : layout.iData + (layout.iEnd - layout.iData) / 2;
    return bytes.replace(iAt, fill.size(), fill);
}

// The first restart marker after the middle of the picture data numbered
// out of turn (as if the data before it had lost a piece).
inline QByteArray RestartOutOfTurn(const QByteArray& jpeg)
{
    const JpegLayout layout = LayoutOf(jpeg);
    QByteArray bytes = jpeg;
    for (int i = layout.iData + (layout.iEnd - layout.iData) / 2; i + 1 < layout.iEnd; ++i) {
        const uchar m = uchar(bytes.at(i + 1));
        if (uchar(bytes.at(i)) == 0xff && m >= 0xd0 && m <= 0xd7) {
            bytes[i + 1] = char(0xd0 + ((m - 0xd0 + 3) & 7));
            return bytes;
        }
    }
    return QByteArray();
}

// A progressive JPEG without its first scan (the DC one): its AC scans
// refine what no scan gave.
inline QByteArray FirstScanLeftOut(const QByteArray& jpeg)
{
    const JpegLayout layout = LayoutOf(jpeg);
    const int iFirst = layout.segments.back();
    const int iNext = int(jpeg.indexOf(QByteArray("\xff\xda", 2), layout.iData));
    if (iNext < 0)
        return QByteArray();
    QByteArray bytes = jpeg;
    return bytes.remove(iFirst, iNext - iFirst);
}

// How a JPEG is written by the system's JPEG library.
struct JpegKind
{
    bool boProgressive = false;
    bool boArithmetic = false;
    int iRestartRows = 0; // a restart marker every that many rows of blocks
    int iQuality = 90;
    int iComponents = 3;
    // The first colour component's sampling (2 x 2: 4:2:0 colour, as
    // phones write it; 1 x 1: full-resolution colour, 4:4:4).
    int iLumaH = 2;
    int iLumaV = 2;
};

// The rows of a picture of iWidth x iHeight written one by one (a picture
// far larger than a test may hold whole): fill(y, row) gives row y.
template <class Fill>
QByteArray EncodeJpegRows(int iWidth, int iHeight, const JpegKind& kind, Fill fill)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* pOut = nullptr;
    unsigned long ulOut = 0;
    jpeg_mem_dest(&info, &pOut, &ulOut);
    info.image_width = JDIMENSION(iWidth);
    info.image_height = JDIMENSION(iHeight);
    info.input_components = kind.iComponents;
    info.in_color_space = kind.iComponents == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kind.iQuality, TRUE);
    info.arith_code = kind.boArithmetic ? TRUE : FALSE;
    info.restart_in_rows = kind.iRestartRows;
    if (kind.iComponents == 3) {
        info.comp_info[0].h_samp_factor = kind.iLumaH;
        info.comp_info[0].v_samp_factor = kind.iLumaV;
    }
    if (kind.boProgressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(iWidth) * size_t(kind.iComponents));
    while (info.next_scanline < info.image_height) {
        fill(int(info.next_scanline), row.data());
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(pOut), int(ulOut));
    std::free(pOut);
    return bytes;
}

// A photo-like picture (gradients with some detail) of any size.
inline QByteArray EncodePhotoJpeg(int iWidth, int iHeight, const JpegKind& kind)
{
    return EncodeJpegRows(iWidth, iHeight, kind, [&](int y, JSAMPLE* p) {
        for (int x = 0; x < iWidth; ++x)
            for (int c = 0; c < kind.iComponents; ++c)
                p[x * kind.iComponents + c] =
                    JSAMPLE((x * 255 / iWidth + y * (c + 1) * 97 / iHeight + ((x ^ y) & 15) * 3) & 0xff);
    });
}

// The hostile JPEG of thousands of scans: a progressive picture of
// iWidth x iHeight (Huffman or arithmetic coded), one DC scan and the same
// empty AC scan iScans times; about 10 bytes a scan.
inline QByteArray ManyScansJpeg(bool boArithmetic, int iScans, quint16 uiWidth = 8192, quint16 uiHeight = 8192)
{
    JpegKind kind;
    kind.boProgressive = true;
    kind.boArithmetic = boArithmetic;
    const QByteArray small = EncodePhotoJpeg(16, 16, kind);
    const JpegLayout layout = LayoutOf(small);
    // The header up to the first scan, with every Huffman table of the
    // file (the encoder writes the AC tables before the AC scans), the
    // frame claiming the size.
    QByteArray tables;
    for (int i = int(small.indexOf(QByteArray("\xff\xc4", 2))); i >= 0 && i + 4 <= small.size();
         i = int(small.indexOf(QByteArray("\xff\xc4", 2), i + 2)))
        tables += small.mid(i, 2 + ((uchar(small.at(i + 2)) << 8) | uchar(small.at(i + 3))));
    const int iFirstScan = layout.segments.back();
    QByteArray out = small.left(iFirstScan) + tables + small.mid(iFirstScan, layout.iData - iFirstScan);
    for (int i = 2; i + 9 < out.size(); ++i) {
        const uchar m = uchar(out.at(i + 1));
        if (uchar(out.at(i)) == 0xff && (m == 0xc2 || m == 0xca)) {
            qToBigEndian<quint16>(uiHeight, out.data() + i + 5);
            qToBigEndian<quint16>(uiWidth, out.data() + i + 7);
            break;
        }
    }
    // An AC scan of the first component, coefficients 1 to 63 at once.
    const QByteArray ac("\xff\xda\x00\x08\x01\x01\x00\x01\x3f\x00", 10);
    for (int i = 0; i < iScans; ++i)
        out += ac;
    return out + QByteArray("\xff\xd9", 2);
}

// A TIFF of the picture at the given format (RGB888, RGBX64, Grayscale8,
// Grayscale16), uncompressed or LZW-compressed; empty when no TIFF writer
// is installed.
inline QByteArray EncodeTiff(const QImage& image, QImage::Format format, bool boLzw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(boLzw ? 1 : 0);
    if (!writer.write(image.convertToFormat(format)))
        return QByteArray();
    return bytes;
}

} // namespace phonephotos

#endif
