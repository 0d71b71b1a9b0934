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
// straight from the decoder, also where QImage::fromData would refuse it
// for its allocation limit (another layout, a comment or a colour profile
// included: the comments and profile are attached as the reader attaches
// them); a null image where the same cases are left to QImage::fromData
// and it would not refuse them, and where the picture's decode would pass
// the one memory bound for pictures (then *pboTooLarge is set, and no
// decoder was started).
QImage ReadJpegData(const QByteArray& bytes, bool* pboTooLarge = nullptr);

// How the print's reading of a picture went.
enum class PrintPictureRead
{
    Read,         // the picture is the one returned
    CannotBeRead, // missing, a read that failed, a file that ended before the size it had when opened
    Damaged,      // its picture data end early or must be skipped or resynced over (as the check judges)
    TooLarge,     // its decode would pass the one memory bound for pictures
    NotPicture,   // no picture the station reads
};

struct PrintPicture
{
    QImage image;  // the picture, at a long side of at least the one asked for (or whole)
    QSize size;    // the picture's own size
    PrintPictureRead read = PrintPictureRead::NotPicture;
    QString strReason; // for a diagnosis row: "cannot be read", "damaged", "too large"
};

// The size a picture file tells in its header (its kind told by its first
// bytes; a BMP's read from its header by the station, rows stored top first
// included), without decoding it; an invalid size where it tells none.
QSize PictureFileSize(const QString& strPath);

// The one reader of a photo for its print unit: the picture of the file,
// judged as the picture check judges it (a JPEG whose data end early or
// that the decoder must resync over is damaged; a read that ends before
// the size taken at opening cannot be read), at no more pixels than the
// unit needs: its long side scaled down to llLongSide (not below it; 0:
// the whole picture), never beyond the picture's own. A JPEG of any colour
// layout and any sides is decoded by the fewest eighths that keep that
// long side and scaled on as its rows come, so that neither its full size
// nor Qt's allocation limit bound it (a target that the streaming scaler
// declines is read at its decoded size and scaled then); a JPEG's markers
// are walked first: one of more scans than the check allows is damaged,
// before a scan is decoded. Other kinds are judged and read by the picture
// check's own judges (ReadJudgedPicture: a GIF whose codes stop early or a
// BMP cut short is damaged, as the check calls it), read whole and scaled
// with their rows converted a strip at a time. A side is never scaled below
// a pixel. What is decoded is held in the one memory bound for pictures
// (kPictureCheckBytes, shared with the checks; a large progressive JPEG up
// to PictureBudgetMost(), alone): a picture that would pass it is too
// large. The file is read with plain reads, never mapped. RGB32 for a JPEG;
// for other kinds RGB32 (ARGB32 premultiplied with an alpha channel) where
// scaled, the reader's format where not.
PrintPicture ReadPrintPicture(const QString& strPath, qint64 llLongSide);

} // namespace kvimaging

#endif
