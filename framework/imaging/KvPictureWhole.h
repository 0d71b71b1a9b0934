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

#include <QImage>
#include <QSize>
#include <QString>

namespace kvimaging {

class PictureFile;

// The most memory the checks of pictures take, all checks running at once
// together (the copy thread and the load-file check judge several pictures
// side by side): a check holds what its decoders need before they take it
// and waits while the others hold too much for it (KvPictureBudget.h). A
// JPEG is decoded at an eighth of its size, a baseline one in a few MB
// whatever its pixel count; a progressive one holds its coefficients whole
// (two bytes for each sample of every component). PNG, GIF and BMP are held
// whole, the file's bytes and the picture at its full size; other kinds
// (TIFF) the picture at its full size, their files read as the reader asks.
// The image reader's default allocation limit plays no part: the picture is
// read into one held at the size counted here. A picture that needs more is
// too large, except a JPEG whose coefficients pass it: on a machine with the
// memory its check and its print are served alone, up to
// kPictureLargeReadBytes (PictureBudgetMost, KvPictureBudget.h), its need
// counted as the print's reader counts it.
constexpr qint64 kPictureCheckBytes = qint64(256) << 20;

// The most scans a JPEG may have, and the most blocks its scans may pass
// over together. Encoders write one scan (baseline), or a progression of 6
// (grey) to 10 (colour) scans, 2 + 4 a component for other colour spaces
// (18 for CMYK), a few more when they optimise the progression; together
// they pass over the picture's blocks 5 to 8 times. Every scan makes the
// decoder pass over all the blocks of its components (about 7 ns a block
// Huffman coded, 15 arithmetic coded, on one core), so a file of thousands
// of empty scans takes minutes, and 64 scans of the largest progressive
// picture the check holds (2 Mi blocks) a second or two. A JPEG of more
// scans, or of several scans that pass over more blocks, is called damaged
// from its markers, before a scan is read: 24 Mi blocks, 12 passes over the
// largest picture, are read in about half a second, arithmetic coded.
constexpr int kMostJpegScans = 64;
constexpr quint64 kMostJpegBlockPasses = quint64(24) << 20;

enum class PictureVerdict {
    Whole,      // the station's image reader reads it to its full size
    NotWhole,   // not yet whole (cut short, empty, missing), damaged, or no picture
    TooLarge,   // it needs more memory to be read than the station gives a picture
    Unreadable, // the file could not be read (a read error, a card pulled out, shortened while read)
};

struct PictureJudgement
{
    PictureVerdict verdict = PictureVerdict::NotWhole;
    // Why it is not whole, for a diagnosis row: "20000 x 20000 pixels,
    // larger than the station takes (1145 MB to be read, at most 256 MB)",
    // "cut short", "damaged: <the decoder's words>", "cannot be read".
    // Empty when whole.
    QString strReason;
};

// What PictureFileIsWhole looks at:
// - Decode: every picture is read to its end: a JPEG decoded at an eighth
//   of its size up to its end marker (every scan, without a warning of the
//   decoder that tells damage; what follows the end marker, such as a
//   phone's video or a maker's trailer, is not part of the picture), a PNG's
//   chunks with their checksums and its picture data read by the station's
//   image reader, a GIF's blocks and the codes of each frame, a BMP's pixel
//   rows present and read, other kinds read by the image reader;
// - Markers leaves the picture data out (the file's structure and sizes
//   alone: a JPEG's markers from its start to its end marker, a PNG's chunks, a
//   GIF's blocks, a BMP's header): for a copy of pictures that were judged
//   whole before they were copied, such as the kiosk orders' copies, whose
//   uploads the copy thread checked.
// Scene files (".kvs") must only not be empty. Files are read with read(),
// never mapped; the kind of picture is told by the content alone.
enum class PictureCheck { Decode, Markers };

PictureJudgement JudgePictureFile(const QString& strPath, PictureCheck check = PictureCheck::Decode);

// JudgePictureFile(...).verdict == PictureVerdict::Whole.
bool PictureFileIsWhole(const QString& strPath, PictureCheck check = PictureCheck::Decode);

// For the print: an opened file of any kind but JPEG (the print decodes
// those itself) judged as JudgePictureFile(Decode) judges it, by the same
// code, so that a picture changed since its check is judged the same; when
// whole, *pImage is its picture at PrintReadSize(its size, llLongSide),
// smoothly scaled as QImage scales it (four bytes a pixel where it is
// scaled; as read where it is not). What the read holds is counted in the
// one bound: the file's bytes, the picture read, and its scaling (its rows
// converted a strip at a time, never the whole picture twice where both
// sides shrink). A whole picture that cannot be made at that size is too
// large.
PictureJudgement ReadJudgedPicture(PictureFile& file, qint64 llLongSide, QImage* pImage);

// The size a picture of `full` is read at for a print of long side
// llLongSide: scaled down to it (never up), each side at least a pixel;
// `full` itself for 0.
QSize PrintReadSize(const QSize& full, qint64 llLongSide);

// The picture size in a BMP's header (rows stored top first included) from
// its first 54 bytes (26 for the oldest header); invalid where it tells none.
QSize BmpHeaderSize(const uchar* pData, qint64 llSize);

} // namespace kvimaging

#endif
