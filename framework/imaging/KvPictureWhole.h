#ifndef KV_PICTURE_WHOLE_H
#define KV_PICTURE_WHOLE_H

// Whether a picture file is whole, the one check every intake of pictures
// makes before it takes a picture in: the kiosk orders' pictures and the
// files an operator chooses in the station's dialogs. A picture cut short
// (a card pulled while copying, an upload broken off) still tells its size,
// and Qt's reader still gives a picture of it: the part that is missing
// comes out flat grey, or, for a progressive JPEG, the whole picture at a
// lower detail. Neither may be printed as if it were the photo.
//
// The files come from kiosks and cards, so the check is a reader of hostile
// input: the kind of picture is told by the file's first bytes (never by its
// name), every size a header gives is checked before it is used in a sum
// or an allocation, and the check holds at most kPictureCheckBytes whatever
// the file claims.

#include <QString>

namespace kvimaging {

// The most memory the check of one picture takes, and the most a picture
// the station takes may need held whole at four bytes a pixel (eight for a
// PNG of 16-bit samples): 64 Mi pixels for a JPEG, which the station reads
// at a reduced size where it must; the other kinds are read whole, so they
// are held to the image reader's allocation limit as well when it is lower
// (QImageReader::allocationLimit()). A progressive JPEG whose coefficients
// (held whole by the decoder) would pass the bound is too large as well.
constexpr qint64 kPictureCheckBytes = qint64(256) << 20;

enum class PictureVerdict {
    Whole,    // the station's image reader reads it to its full size
    NotWhole, // not yet whole (cut short, empty, missing), damaged, or no picture
    TooLarge, // its header tells a picture larger than the station takes
};

struct PictureJudgement
{
    PictureVerdict verdict = PictureVerdict::NotWhole;
    // Why it is not whole or too large, for a diagnosis row: "20000 x 20000
    // pixels, larger than the station takes (at most 67.1 megapixels)",
    // "cut short", "damaged: <the decoder's words>". Empty when whole.
    QString strReason;
};

// What PictureFileIsWhole looks at:
// - Decode: every picture is read to its end: a JPEG decoded at an eighth
//   of its size (every scan, without a warning of the decoder), a PNG's
//   chunks with their checksums and its picture data read by the station's
//   image reader, a GIF's blocks and the codes of each frame, a BMP's pixel
//   rows present and read, other kinds read by the image reader;
// - Markers leaves the picture data out (the file's structure and sizes
//   alone: a JPEG's start and end markers and header, a PNG's chunks, a
//   GIF's blocks, a BMP's header): for a copy of pictures that were judged
//   whole before they were copied, such as the kiosk orders' copies, whose
//   uploads the copy thread checked.
// Scene files (".kvs") must only not be empty.
enum class PictureCheck { Decode, Markers };

PictureJudgement JudgePictureFile(const QString& strPath, PictureCheck check = PictureCheck::Decode);

// JudgePictureFile(...).verdict == PictureVerdict::Whole.
bool PictureFileIsWhole(const QString& strPath, PictureCheck check = PictureCheck::Decode);

} // namespace kvimaging

#endif
