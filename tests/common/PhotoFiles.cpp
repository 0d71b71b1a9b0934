/*
 * Draws repeatable test pictures, encodes them as BMP or JPEG of chosen kinds, and measures how
 * far two pictures differ. EXIF photos are made by encoding a plain JPEG and inserting a libexif
 * block right after its start marker. The orientation is only recorded there, the pixels stay as
 * they are; ExifMirror and ExifTurn give the steps by which UprightAsViewersShow stands them up.
 * UprightByStandardTool has ImageMagick do the same work, so that the mean differences can compare
 * both results.
 */
#include "PhotoFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTransform>
#include <QtEndian>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace tessel::test {

QByteArray TopDownBmp(const QImage& picture)
{
    const int w = picture.width(), h = picture.height();
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and fill 16, while 4
    // pixels take 12 and need no padding.
    const int iRow = (w * 3 + 3) & ~3;
    // File header (14 bytes) and info header (40). Fields not set below stay zero, among them the
    // compression, where zero means uncompressed pixels.
    QByteArray bytes(54, '\0');
    char* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + iRow * h), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(w, p + 18);
    qToLittleEndian<qint32>(-h, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    for (int y = 0; y < h; ++y) {
        QByteArray row(iRow, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = picture.pixel(x, y);
            // BMP stores each pixel as blue, green, red.
            row[3 * x] = char(qBlue(c));
            row[3 * x + 1] = char(qGreen(c));
            row[3 * x + 2] = char(qRed(c));
        }
        bytes += row;
    }
    return bytes;
}


QImage MakePicture(int iWidth, int iHeight, QColor color)
{
    QImage image(iWidth, iHeight, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    // Fixed steps scatter the blocks, so the same size and colour give the same picture. qMax
    // avoids a remainder by zero and keeps each block at least 1 pixel wide and high.
    for (int i = 0; i < 24; ++i)
        painter.fillRect((i * 37) % qMax(1, iWidth), (i * 53) % qMax(1, iHeight), qMax(1, iWidth / 8),
                         qMax(1, iHeight / 8), QColor((i * 41) & 255, (i * 97) & 255, (i * 13) & 255));
    return image;
}

QByteArray EncodeJpeg(const QImage& image, int iQuality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image is not saved and leaves the array empty.
    image.save(&buffer, "JPG", iQuality);
    return bytes;
}

QImage MakeNoisePicture(int iWidth, int iHeight)
{
    QImage image(iWidth, iHeight, QImage::Format_RGB32);
    // The fixed seed gives the same noise for a size on each run. The alpha bits are set only in
    // the stored pixel; v itself runs on without them.
    quint32 v = 12345;
    for (int y = 0; y < iHeight; ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < iWidth; ++x)
            pLine[x] = (v = v * 1664525u + 1013904223u) | 0xff000000u;
    }
    return image;
}

QByteArray MakeExifJpeg(const QImage& image, int iOrientation, const QImage& thumb, int iQuality, bool bMotorola)
{
    ExifData* pData = exif_data_new();
    // Keeps libexif from adding or changing entries to follow the specification, so the block
    // holds what is put in here.
    exif_data_unset_option(pData, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    const ExifByteOrder order = bMotorola ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL;
    exif_data_set_byte_order(pData, order);
    if (iOrientation) {
        ExifEntry* pEntry = exif_entry_new();
        // Must come before exif_entry_initialize, which does nothing for an entry outside a
        // directory and would leave its data null.
        exif_content_add_entry(pData->ifd[EXIF_IFD_0], pEntry);
        exif_entry_initialize(pEntry, EXIF_TAG_ORIENTATION);
        exif_set_short(pEntry->data, order, ExifShort(iOrientation));
        // The directory holds its own reference; this drops the one from exif_entry_new.
        exif_entry_unref(pEntry);
    }
    if (!thumb.isNull()) {
        const QByteArray t = EncodeJpeg(thumb, 80);
        // exif_data_unref frees this buffer with pData, so it has to be a malloc copy and not
        // point into t.
        pData->data = static_cast<unsigned char*>(std::malloc(size_t(t.size())));
        std::memcpy(pData->data, t.constData(), size_t(t.size()));
        pData->size = unsigned(t.size());
    }
    unsigned char* pBlock = nullptr;
    unsigned int uSize = 0;
    exif_data_save_data(pData, &pBlock, &uSize);
    exif_data_unref(pData);

    const QByteArray jpeg = EncodeJpeg(image, iQuality);
    // The first 2 bytes are the JPEG start marker. The EXIF segment, marker FF E1, goes between
    // them and the rest.
    QByteArray out = jpeg.left(2);
    out.append(char(0xFF)).append(char(0xE1));
    // The length counts its own 2 bytes and is stored high byte first, whatever the byte order
    // inside the block: 300 bytes give 302, stored as 01 2E. It has 16 bits, so the block with its
    // thumbnail may take at most 65533 bytes.
    const int iLength = int(uSize) + 2;
    out.append(char((iLength >> 8) & 0xFF)).append(char(iLength & 0xFF));
    out.append(reinterpret_cast<const char*>(pBlock), int(uSize));
    out.append(jpeg.mid(2));
    std::free(pBlock);
    return out;
}

QByteArray MakeDatedJpeg(const QImage& image, const QString& strDateTime, int iQuality)
{
    ExifData* pData = exif_data_new();
    exif_data_unset_option(pData, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(pData, EXIF_BYTE_ORDER_INTEL);
    const QByteArray text = strDateTime.toLatin1();
    ExifEntry* pEntry = exif_entry_new();
    // The capture date belongs in the EXIF directory, not in IFD 0 like the orientation.
    exif_content_add_entry(pData->ifd[EXIF_IFD_EXIF], pEntry);
    exif_entry_initialize(pEntry, EXIF_TAG_DATE_TIME_ORIGINAL);
    // exif_entry_initialize gives a 20-byte buffer; the text plus its end.
    const unsigned int uSize = unsigned(qMin<int>(text.size(), 19));
    // Zeroed first, so a shorter text ends in zeros; a longer one is cut and the last byte stays
    // zero.
    std::memset(pEntry->data, 0, pEntry->size);
    std::memcpy(pEntry->data, text.constData(), uSize);
    exif_entry_unref(pEntry);
    unsigned char* pBlock = nullptr;
    unsigned int uBlock = 0;
    exif_data_save_data(pData, &pBlock, &uBlock);
    exif_data_unref(pData);

    const QByteArray jpeg = EncodeJpeg(image, iQuality);
    // Spliced in as in MakeExifJpeg, with the same limit on the block's size.
    QByteArray out = jpeg.left(2);
    out.append(char(0xFF)).append(char(0xE1));
    const int iLength = int(uBlock) + 2;
    out.append(char((iLength >> 8) & 0xFF)).append(char(iLength & 0xFF));
    out.append(reinterpret_cast<const char*>(pBlock), int(uBlock));
    out.append(jpeg.mid(2));
    std::free(pBlock);
    return out;
}

// Replaces an existing file, but does not create the folder. A short write counts as failure.
bool WriteBytes(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

// Both sides must be at least 2, as the ramps divide by the side less one. Multiplying before
// dividing keeps the steps: a width of 3 gives red 20, 127 and 235.
QImage GradientPicture(int iWidth, int iHeight)
{
    QImage image(iWidth, iHeight, QImage::Format_RGB32);
    for (int y = 0; y < iHeight; ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < iWidth; ++x)
            pLine[x] = qRgb(20 + 215 * x / (iWidth - 1), 20 + 215 * y / (iHeight - 1), 90);
    }
    return image;
}

QString WriteTurnedPhoto(const QString& strPath, int iWidth, int iHeight, int iOrientation, bool bThumb)
{
    const QImage image = GradientPicture(iWidth, iHeight);
    // Scaled from the stored pixels, so the thumbnail lies the same way as the photo and needs the
    // same turn. Its longer side is 160.
    const QImage thumb = bThumb ? image.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation) : QImage();
    QDir().mkpath(QFileInfo(strPath).path());
    WriteBytes(strPath, MakeExifJpeg(image, iOrientation, thumb, 95));
    return strPath;
}

double MeanChannelDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    // The loops and the divisor go by the size of b, so the sizes must match; MeanDifference is
    // the variant that compares them first.
    for (int j = 0; j < y.height(); ++j)
        for (int i = 0; i < y.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return double(sum) / (3.0 * y.width() * y.height());
}

QByteArray EncodeJpegKind(const QImage& image, int iComponents, bool boProgressive, int iQuality)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The standard handler ends the process on a libjpeg error, so a failure never comes back as a
    // return value.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* pOut = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &pOut, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    // Values other than 1 and 4 mean colour.
    info.input_components = iComponents == 1 ? 1 : iComponents == 4 ? 4 : 3;
    info.in_color_space = iComponents == 1 ? JCS_GRAYSCALE : iComponents == 4 ? JCS_CMYK : JCS_RGB;
    // Needs the input colour space set above. Quality, progression and the Adobe marker follow,
    // because this call would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, iQuality, TRUE);
    if (boProgressive)
        jpeg_simple_progression(&info);
    info.write_Adobe_marker = iComponents == 4 ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> line(size_t(rgb.width()) * size_t(info.input_components));
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* pIn = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = pIn[3 * x], g = pIn[3 * x + 1], b = pIn[3 * x + 2];
            if (info.input_components == 1) {
                line[size_t(x)] = JSAMPLE(qGray(r, g, b));
            } else if (info.input_components == 4) {
                // Inverted CMYK, the form of such files.
                const int k = 255 - std::max({r, g, b});
                // k is the part common to all three inks, so none falls below zero: r 200, g 100,
                // b 50 give k 55, c 0, m 100, yy 150, stored as 255, 155, 105, 200.
                const int c = 255 - r - k, m = 255 - g - k, yy = 255 - b - k;
                JSAMPLE* p = &line[size_t(4 * x)];
                p[0] = JSAMPLE(255 - c);
                p[1] = JSAMPLE(255 - m);
                p[2] = JSAMPLE(255 - yy);
                p[3] = JSAMPLE(255 - k);
            } else {
                std::memcpy(&line[size_t(3 * x)], pIn + 3 * x, 3);
            }
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // pOut and size are final only after jpeg_finish_compress. jpeg_destroy_compress does not free
    // the buffer, hence the free below.
    const QByteArray bytes(reinterpret_cast<const char*>(pOut), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(pOut);
    return bytes;
}

QByteArray CutShort(const QByteArray& bytes, int iPercent)
{
    // Rounds down: 50 per cent of 1001 bytes is 500.
    return bytes.left(bytes.size() * iPercent / 100);
}

QString ExifPhotoCase::Name(char cPrefix, int i) const
{
    // The number is padded to two digits: prefix e and i 5 with orientation 3, landscape and a
    // thumbnail give "e05_o3_landscape_thumb".
    return QStringLiteral("%1%2_o%3_%4_%5")
        .arg(QLatin1Char(cPrefix))
        .arg(i, 2, 10, QLatin1Char('0'))
        .arg(iOrientation)
        .arg(bPortrait ? "portrait" : "landscape", bThumb ? "thumb" : "plain");
}

QList<ExifPhotoCase> ExifPhotoCases()
{
    // The thumbnail changes fastest and the orientation slowest, 32 cases in all; index 5 is
    // orientation 3, landscape, with a thumbnail.
    QList<ExifPhotoCase> cases;
    for (int o : {1, 3, 6, 8, 2, 4, 5, 7})
        for (bool bPortrait : {false, true})
            for (bool bThumb : {false, true})
                cases.append({o, bPortrait, bThumb});
    return cases;
}

bool ExifMirror(int iOrientation)
{
    return iOrientation == 2 || iOrientation == 4 || iOrientation == 5 || iOrientation == 7;
}

double ExifTurn(int iOrientation)
{
    switch (iOrientation) {
    case 3:
    case 4: return 180.0;
    case 5:
    case 8: return 270.0;
    case 6:
    case 7: return 90.0;
    // Also reached by values outside 1 to 8, which thus count as upright.
    default: return 0.0;
    }
}

QImage UprightAsViewersShow(const QImage& stored, int iOrientation)
{
    // The mirror has to come before the turn: the other way round, 5 and 7 would change places.
    // For 5, the pixel at column x, row y ends at column y, row x.
    QImage image = ExifMirror(iOrientation) ? stored.mirrored(true, false) : stored;
    const double dTurn = ExifTurn(iOrientation);
    return dTurn == 0.0 ? image : image.transformed(QTransform().rotate(dTurn), Qt::SmoothTransformation);
}

QImage UprightByStandardTool(const QString& strPath, QString* pstrError)
{
    QProcess tool;
    tool.start(QStringLiteral("convert"), {strPath, QStringLiteral("-auto-orient"), QStringLiteral("png:-")});
    QString strError;
    QImage image;
    if (!tool.waitForStarted(30000)) {
        strError = QStringLiteral("convert (ImageMagick) does not start: ") + tool.errorString();
    } else {
        tool.closeWriteChannel();
        tool.waitForFinished(60000);
        const QByteArray out = tool.readAllStandardOutput();
        // Loading is tried last, so an exit code of 0 with output that does not load as PNG is a
        // failure too.
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0 || !image.loadFromData(out, "PNG"))
            strError = QStringLiteral("convert -auto-orient %1 failed: %2")
                           .arg(strPath, QString::fromLocal8Bit(tool.readAllStandardError()));
    }
    // Written on success as well, then empty, so no older message remains.
    if (pstrError)
        *pstrError = strError;
    return strError.isEmpty() ? image.convertToFormat(QImage::Format_RGB32) : QImage();
}

double MeanDifference(const QImage& a, const QImage& b)
{
    // A channel differs by 255 at most, so 1000 cannot be mistaken for a measured value.
    if (a.size() != b.size())
        return 1000;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double dSum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            dSum += qAbs(qRed(p[c]) - qRed(q[c])) + qAbs(qGreen(p[c]) - qGreen(q[c])) + qAbs(qBlue(p[c]) - qBlue(q[c]));
    }
    // The mean runs over the three channels: red off by 30 everywhere, with green and blue equal,
    // gives 10.
    return dSum / (3.0 * x.width() * x.height());
}

} // namespace tessel::test
