// Cursor and icon files decoded with the toolkit's icon reader; the hot
// spot of a cursor entry is read from the directory entry, and animated
// cursors give their first frame.

#include "CursorFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace {

quint16 U16(const QByteArray& data, int i)
{
    return quint16(quint8(data[i])) | quint16(quint8(data[i + 1])) << 8;
}

quint32 U32(const QByteArray& data, int i)
{
    return quint32(U16(data, i)) | quint32(U16(data, i + 2)) << 16;
}

// An icon directory (".ico" type 1 or ".cur" type 2) with its first
// picture and the hot spot of that entry.
bool DecodeIconDirectory(QByteArray data, QImage* pImage, QPoint* pHotSpot)
{
    if (data.size() < 6 + 16 || U16(data, 0) != 0)
        return false;
    const quint16 sType = U16(data, 2);
    const quint16 sCount = U16(data, 4);
    if ((sType != 1 && sType != 2) || sCount == 0 || data.size() < 6 + 16 * int(sCount))
        return false;
    int iWidth = quint8(data[6]);
    int iHeight = quint8(data[7]);
    QPoint hotSpot(-1, -1);
    if (sType == 2) {
        hotSpot = QPoint(U16(data, 10), U16(data, 12));
        // The icon reader knows only icons: the same entries as an icon,
        // with the planes and bit count left to the picture's own header.
        data[2] = 1;
        data[3] = 0;
        for (int i = 0; i < int(sCount); ++i) {
            const int e = 6 + 16 * i;
            data[e + 4] = 1;
            data[e + 5] = 0;
            data[e + 6] = 0;
            data[e + 7] = 0;
        }
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage image = reader.read();
    if (image.isNull())
        return false;
    if (iWidth == 0)
        iWidth = image.width();
    if (iHeight == 0)
        iHeight = image.height();
    if (hotSpot.x() < 0 || hotSpot.x() >= image.width() || hotSpot.y() >= image.height())
        hotSpot = QPoint(image.width() / 2, image.height() / 2);
    *pImage = image;
    *pHotSpot = hotSpot;
    return true;
}

// The first "icon" chunk of an animated cursor (RIFF "ACON").
QByteArray FirstAnimationFrame(const QByteArray& data)
{
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "ACON")
        return QByteArray();
    // Walks chunks; descends into LIST chunks.
    int i = 12;
    while (i + 8 <= data.size()) {
        const QByteArray id = data.mid(i, 4);
        const quint32 lSize = U32(data, i + 4);
        const int iBody = i + 8;
        if (lSize > quint32(data.size() - iBody))
            return QByteArray();
        if (id == "LIST") {
            i = iBody + 4; // the list type ("fram", "INFO")
            continue;
        }
        if (id == "icon")
            return data.mid(iBody, int(lSize));
        i = iBody + int(lSize) + (lSize & 1);
    }
    return QByteArray();
}

} // namespace

namespace tessel {

bool DecodeCursorBytes(const QByteArray& data, QImage* pImage, QPoint* pHotSpot)
{
    if (!pImage || !pHotSpot)
        return false;
    if (data.startsWith("RIFF"))
        return DecodeIconDirectory(FirstAnimationFrame(data), pImage, pHotSpot);
    return DecodeIconDirectory(data, pImage, pHotSpot);
}

QCursor LoadCursorFile(const QString& strPath, Qt::CursorShape fallback)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QCursor(fallback);
    // Cursor files are small; anything above a megabyte is not one.
    const QByteArray data = file.read(1 << 20);
    QImage image;
    QPoint hotSpot;
    if (!DecodeCursorBytes(data, &image, &hotSpot))
        return QCursor(fallback);
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

} // namespace tessel
