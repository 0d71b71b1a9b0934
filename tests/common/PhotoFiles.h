#ifndef TESSEL_PHOTO_FILES_H
#define TESSEL_PHOTO_FILES_H

// Photo files made on the spot for tests and benchmarks: JPEGs with and
// without an EXIF block (orientation, embedded thumbnail).

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace tessel::test {

// A picture with some structure, so that JPEG sizes are realistic.
QImage MakePicture(int iWidth, int iHeight, QColor color);

// The picture as a BMP of 24 bits a pixel, its rows stored top first (a
// negative height), as some Windows programs write it.
QByteArray TopDownBmp(const QImage& picture);

QByteArray EncodeJpeg(const QImage& image, int iQuality = 90);

// A picture of noise: its JPEG stays about as large as its pixels (for
// tests that fill a disk).
QImage MakeNoisePicture(int iWidth, int iHeight);

// A JPEG of the image with an EXIF block: the orientation (0: none) and,
// when thumb is not null, that picture as the embedded thumbnail. The block
// is in Intel byte order, or in Motorola order when bMotorola (as some
// cameras write it).
QByteArray MakeExifJpeg(const QImage& image, int iOrientation, const QImage& thumb, int iQuality = 90,
                        bool bMotorola = false);

// A JPEG of the image whose EXIF block holds only the capture date
// (DateTimeOriginal, "YYYY:MM:DD HH:MM:SS").
QByteArray MakeDatedJpeg(const QImage& image, const QString& strDateTime, int iQuality = 90);

bool WriteBytes(const QString& strPath, const QByteArray& bytes);

// A two-way gradient (red rising to the right, green downwards): every turn
// or mirror of it differs from it.
QImage GradientPicture(int iWidth, int iHeight);

// The gradient picture as a camera stores it: a JPEG with the EXIF
// orientation and, when bThumb, the picture made small as its embedded
// thumbnail. Returns strPath.
QString WriteTurnedPhoto(const QString& strPath, int iWidth, int iHeight, int iOrientation, bool bThumb = true);

// The mean absolute difference per channel of two pictures of one size,
// over all their pixels.
double MeanChannelDifference(const QImage& a, const QImage& b);

// A JPEG of the image as other cameras and programs write it: grey
// (iComponents 1), colour (3) or CMYK (4, with the Adobe marker and
// inverted values as such files hold them), baseline or progressive.
QByteArray EncodeJpegKind(const QImage& image, int iComponents, bool boProgressive, int iQuality = 90);

// The first iPercent per cent of a file's bytes: a file cut short, as a
// card pulled while copying or a broken upload leaves it.
QByteArray CutShort(const QByteArray& bytes, int iPercent);

// One camera photo of an EXIF table: its orientation, its stored shape and
// whether the camera embedded a thumbnail.
struct ExifPhotoCase
{
    int iOrientation;
    bool bPortrait;
    bool bThumb;
    // "<prefix><i>_o<orientation>_<landscape|portrait>_<thumb|plain>"
    QString Name(char cPrefix, int i) const;
};
// Orientations 1, 3, 6 and 8, then the mirrored 2, 4, 5 and 7, each stored
// landscape and portrait, each with and without an embedded thumbnail (the
// first 16 cases keep their places).
QList<ExifPhotoCase> ExifPhotoCases();

// How a viewer stands a photo of an EXIF orientation upright: the stored
// pixels mirrored left to right (2, 4, 5, 7), then turned clockwise by the
// turn (0 for 1 and 2, 180 for 3 and 4, 270 for 5 and 8, 90 for 6 and 7).
// This table was checked against ImageMagick's "convert -auto-orient" for
// every orientation (tst_road_exif checks it again with each run).
bool ExifMirror(int iOrientation);
double ExifTurn(int iOrientation);
QImage UprightAsViewersShow(const QImage& stored, int iOrientation);

// The picture file turned upright by a standard tool, ImageMagick's
// "convert <file> -auto-orient" (scripts/install-deps.sh installs it);
// null when the tool cannot be run or fails (*pstrError says why).
QImage UprightByStandardTool(const QString& strPath, QString* pstrError = nullptr);

// The mean difference of one channel between two pictures of one size
// (1000 when the sizes differ).
double MeanDifference(const QImage& a, const QImage& b);

} // namespace tessel::test

#endif
