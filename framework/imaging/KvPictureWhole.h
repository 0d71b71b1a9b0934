#ifndef KV_PICTURE_WHOLE_H
#define KV_PICTURE_WHOLE_H

// Whether a picture file is whole, the one check every intake of pictures
// makes before it takes a picture in: the kiosk orders' pictures and the
// files an operator chooses in the station's dialogs. A picture cut short
// (a card pulled while copying, an upload broken off) still tells its size,
// and Qt's reader still gives a picture of it: the part that is missing
// comes out flat grey, or, for a progressive JPEG, the whole picture at a
// lower detail. Neither may be printed as if it were the photo.

#include <QString>

namespace kvimaging {

// Whether a picture file is whole:
// - not empty;
// - a JPEG file (".jpg", ".jpeg") starts with its start marker, has its end
//   marker in its last 4 KiB (some cameras pad after it), and decodes to
//   its end without the decoder finding its data cut short (the file ending
//   early, or a marker where picture data should go) and without an error;
// - a PNG file (".png") has its end chunk at its end;
// - a BMP file (".bmp") reaches the end of the pixel data its header gives;
// - other picture types must be read to their end by an image reader;
// - scene files (".kvs") must only not be empty.
// The decode reads every scan of the file at an eighth of its size, so it
// costs a fraction of a full read.
//
// PictureCheck::Markers leaves the JPEG decode out (the markers alone): for
// a copy of pictures that were decoded whole before they were copied, such
// as the kiosk orders' copies, whose uploads the copy thread checked.
enum class PictureCheck { Decode, Markers };
bool PictureFileIsWhole(const QString& strPath, PictureCheck check = PictureCheck::Decode);

} // namespace kvimaging

#endif
