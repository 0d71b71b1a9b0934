#ifndef KV_PICTURE_READING_H
#define KV_PICTURE_READING_H

// How picture files are read for thumbnails and display images, shared by
// the item list and the station's file dialog: decoding at a reduced size
// where the format can, the bars of an embedded thumbnail whose shape differs
// from the photo's, and the mirror and turn of the photo's EXIF orientation.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstring>

class CKvImgRW5;
struct tagIMAGE_EXIF_INFO;

namespace kvpictures {

void RotateImage(QImage& image, double dAngle, Qt::TransformationMode mode = Qt::SmoothTransformation);

inline bool NotWholeTurn(double dRotate) { return int(dRotate) % 360 != 0; }

// A photo stands upright as every viewer shows it when its stored pixels
// are mirrored left to right for the orientations that say so (2, 4, 5, 7),
// then turned clockwise by the orientation's angle.
//
// EXIF orientation to the clockwise turn that follows the mirror: 0 for 2,
// 180 for 3 and 4, 270 for 5 and 8, 90 for 6 and 7, and 0 for a value
// outside 1 to 8; false for 1 (no turn at all).
bool OrientationAngle(int iOrientation, double* pdAngle);
// Whether the orientation stores the picture mirrored: 2, 4, 5 and 7.
bool OrientationMirrored(int iOrientation);

// The stored pixels as an item sees them: mirrored left to right when
// boMirror, then turned clockwise by dAngle (nothing for a whole turn).
void FramePicture(QImage& image, bool boMirror, double dAngle, Qt::TransformationMode mode = Qt::SmoothTransformation);

// Removes the bars of an embedded thumbnail whose shape differs from the
// picture's (D x E, either way round).
QImage CropToPicture(const QImage& thumb, qint64 D, qint64 E);

// Reads a whole picture file. With a box, a format that can decode at a
// reduced size (JPEG) is decoded at twice the size that fits the box (or at
// the fit itself with boKeepAspect), which the caller's fit then brings down;
// *pFullSize receives the picture's own size.
QImage ReadPicture(const QString& strPath, const QSize& box, QSize* pFullSize, bool boKeepAspect = false);

// The orientation of an EXIF record as the image reader fills it.
int ExifOrientation(const unsigned char* pRecord);

// The caller's EXIF record for CKvImgRW5::ReadExifInfo.
struct ExifRecord
{
    enum { kSize = 2264 };
    alignas(8) unsigned char bytes[kSize];
    ExifRecord() { std::memset(bytes, 0, sizeof(bytes)); }
    ::tagIMAGE_EXIF_INFO* info() { return reinterpret_cast<::tagIMAGE_EXIF_INFO*>(bytes); }
};

// Whether an embedded thumbnail of the size thumb stands for a photo of the
// size photo: its proportions are the photo's within 2 %. A photo cropped
// after it was taken, or turned by a program that left the camera's
// thumbnail, has a thumbnail of another shape.
bool ThumbnailHasPhotoShape(const QSize& thumb, const QSize& photo);

// A file's thumbnail fitted into box, aspect kept, upright by the file's EXIF
// orientation (its mirror and turn). The EXIF thumbnail (through pReader,
// which may be null) is taken, as file managers take it, when it needs no
// enlargement to fill the fit and has the photo's proportions; otherwise the
// picture is decoded at a reduced size (no smaller than four times the box
// width), then fitted smoothly. Null when the file is no readable picture.
QImage ReadThumbnail(CKvImgRW5* pReader, const QString& strPath, const QSize& box);

} // namespace kvpictures

#endif
