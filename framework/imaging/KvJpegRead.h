#ifndef KV_JPEG_READ_H
#define KV_JPEG_READ_H

// Reading a JPEG picture straight into the size it is wanted at: the
// decoder's rows go into the smooth scaler as they come, so that the
// decoded picture at its full size is never held in memory, and its rows
// are made in the scaler's own pixel order (no second pass to turn the
// decoder's three bytes a pixel into four).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace kvimaging {

// How a JPEG file's reading went.
enum class JpegFileRead
{
    Read,         // the picture is the one returned
    LeftToReader, // not this reading's to give (see below): the caller reads it with QImageReader
    CannotBeRead  // the file could not be read (a read that failed, a file shortened while it
                  // was read: a card pulled out, its writer cutting it): no reader should try
};

// The picture of a JPEG file of three colour components, with the pixels
// and resolution QImageReader gives it (RGB32), smoothly scaled to
// SizeScaledToLimit(its size, iLimit) as it is decoded: what
// SmoothScaledToLimit(QImageReader(strPath).read(), iLimit) gives.
// *pFullSize gets the picture's own size. A null image where that reading
// is not this one's to give: not a JPEG, another colour layout (grey,
// CMYK), a colour profile or comment that the reader would attach, an
// orientation it would apply, a picture near or over its allocation limit,
// a damaged file (any warning of the decoder included). The caller reads
// the picture with QImageReader then. The file is read with plain reads in
// pieces of a bounded buffer as the decoder asks for them, never mapped:
// a file on a card or in the incoming folder can change or go while it is
// read, and a read that fails is told (*pRead CannotBeRead), not a signal
// that ends the process.
QImage ReadJpegScaledToLimit(const QString& strPath, qint64 iLimit, QSize* pFullSize = nullptr,
                             JpegFileRead* pRead = nullptr);

// For tests: called with the file's path once its size is taken and before
// its bytes are read (where a writer or a pulled card shortens it); an empty
// function removes it. Never set in the station.
void SetJpegFileReadHook(std::function<void(const QString&)> hook);

// QImage::fromData's picture of JPEG bytes, made in its own pixel order
// straight from the decoder; a null image where the same cases are left
// to QImage::fromData.
QImage ReadJpegData(const QByteArray& bytes);

} // namespace kvimaging

#endif
