#include "KvPictureReading.h"

#include "KvJpegRead.h"

#include "CKvImgRW5.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include <utility>

namespace kvpictures {

static_assert(int(ExifRecord::kSize) == int(CKvImgRW5::kExifInfoSize), "EXIF record size");

void RotateImage(QImage& image, double dAngle, Qt::TransformationMode mode)
{
    if (!image.isNull())
        image = image.transformed(QTransform().rotate(dAngle), mode);
}

bool OrientationAngle(int iOrientation, double* pdAngle)
{
    switch (iOrientation) {
    case 1:
        return false;
    case 3:
    case 4:
        *pdAngle = 180;
        return true;
    case 6:
    case 7:
        *pdAngle = 90;
        return true;
    case 5:
    case 8:
        *pdAngle = 270;
        return true;
    default:
        *pdAngle = 0;
        return true;
    }
}

bool OrientationMirrored(int iOrientation)
{
    return iOrientation == 2 || iOrientation == 4 || iOrientation == 5 || iOrientation == 7;
}

void FramePicture(QImage& image, bool boMirror, double dAngle, Qt::TransformationMode mode)
{
    if (image.isNull())
        return;
    if (boMirror)
        image = image.mirrored(true, false);
    if (std::fmod(dAngle, 360.0) != 0.0)
        RotateImage(image, dAngle, mode);
}

QImage CropToPicture(const QImage& thumb, qint64 D, qint64 E)
{
    const qint64 w = thumb.width(), h = thumb.height();
    if ((w - h) * (D - E) < 0)
        std::swap(D, E);
    if (D < 1 || E < 1)
        return thumb;
    if (h * D < w * E) {
        const qint64 w2 = D * h / E;
        return thumb.copy(int((w - w2) / 2), 0, int(w2), int(h));
    }
    const qint64 h2 = E * w / D;
    return thumb.copy(0, int((h - h2) / 2), int(w), int(h2));
}

namespace {

// Whether a file holds a BMP, by its first bytes.
bool HoldsBmp(const QString& strPath)
{
    QFile file(strPath);
    char head[2] = {0, 0};
    return file.open(QIODevice::ReadOnly) && file.read(head, 2) == 2 && head[0] == 'B' && head[1] == 'M';
}

// Whether pictures of a format have more than 8 bits a channel and straight
// alpha (a 16-bit PNG or TIFF with alpha). QImage premultiplies such a
// picture's alpha by itself on its way to its deep premultiplied form, as its
// smooth scaling of a large one takes it (and the image reader's reduced read
// scales it so): a cell came out nearly white where the picture is
// translucent. Such a picture is read whole and shown in its 8-bit form.
bool DeepStraightAlpha(QImage::Format format)
{
    return format == QImage::Format_RGBA64 || format == QImage::Format_RGBA16FPx4 ||
           format == QImage::Format_RGBA32FPx4;
}

// The picture in the form cells and views show and scale.
QImage ShownDepth(const QImage& image)
{
    return DeepStraightAlpha(image.format()) ? image.convertToFormat(QImage::Format_ARGB32) : image;
}

// The picture as a print reads it, at the size ReadPicture asks for a
// picture of `full` (whole for no box or no size); null when it is not read.
QImage ReadAsPrinted(const QString& strPath, const QSize& full, const QSize& box, bool boKeepAspect,
                     QSize* pFullSize)
{
    qint64 llLongSide = 0;
    if (box.isValid() && full.isValid() && !full.isEmpty()) {
        const QSize target = full.scaled(boKeepAspect ? box : box * 2, Qt::KeepAspectRatio);
        llLongSide = qMax(1, qMax(target.width(), target.height()));
    }
    const kvimaging::PrintPicture read = kvimaging::ReadPrintPicture(strPath, llLongSide);
    if (read.read != kvimaging::PrintPictureRead::Read)
        return QImage();
    if (pFullSize)
        *pFullSize = read.size;
    return read.image;
}

} // namespace

QImage ReadPicture(const QString& strPath, const QSize& box, QSize* pFullSize, bool boKeepAspect)
{
    if (HoldsBmp(strPath)) {
        // A BMP is shown as it prints: read by the station's own reader,
        // which judges it as the check does, gives what a run-length coded
        // one's codes do not give paper-white (the image reader leaves
        // those pixels as its memory held them) and reads one with its rows
        // stored top first.
        return ReadAsPrinted(strPath, kvimaging::PictureFileSize(strPath), box, boKeepAspect, pFullSize);
    }
    QImageReader reader(strPath);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    QSize deepTarget;
    if (full.isValid() && full.width() > 0 && full.height() > 0 && box.isValid() &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        QSize target;
        if (boKeepAspect) {
            target = full.scaled(box, Qt::KeepAspectRatio);
        } else {
            const QSize twice = box * 2;
            target = full.scaled(twice, Qt::KeepAspectRatio);
        }
        if (target.width() >= 1 && target.height() >= 1 && target.width() < full.width() &&
            target.height() < full.height()) {
            if (DeepStraightAlpha(reader.imageFormat()))
                deepTarget = target;
            else
                reader.setScaledSize(target);
        }
    }
    QImage image = ShownDepth(reader.read());
    if (!image.isNull() && deepTarget.isValid())
        image = image.scaled(deepTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!image.isNull() && pFullSize)
        *pFullSize = ((reader.scaledSize().isValid() || deepTarget.isValid()) && full.isValid()) ? full : image.size();
    if (image.isNull() && box.isValid() && full.isValid() && !full.isEmpty()) {
        // A kind the reader reads whole only, above its default allocation
        // limit (a scan, a panorama): read as a print reads it, within the
        // station's own bound for pictures, at the size asked for.
        image = ReadAsPrinted(strPath, full, box, boKeepAspect, pFullSize);
    }
    return image;
}

int ExifOrientation(const unsigned char* pRecord)
{
    quint32 v = 0;
    std::memcpy(&v, pRecord + CKvImgRW5::kExifInfoOrientationOffset, sizeof(v));
    return int(v);
}

namespace {

// A file's EXIF orientation: from the image reader's EXIF record when there
// is a reader, else from Qt's own reading of it; 1 when none can be read.
int FileOrientation(CKvImgRW5* pReader, const QString& strPath, const QImageReader& reader)
{
    if (pReader) {
        ExifRecord record;
        if (pReader->ReadExifInfo(strPath, record.info()))
            return ExifOrientation(record.bytes);
        return 1;
    }
    switch (int(reader.transformation())) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
    }
}

// The clockwise turn that follows the orientation's mirror.
double TurnOf(int iOrientation)
{
    double dAngle = 0;
    return OrientationAngle(iOrientation, &dAngle) ? dAngle : 0;
}

bool TurnsSideways(double dAngle) { return int(dAngle) % 180 != 0; }

} // namespace

bool ThumbnailHasPhotoShape(const QSize& thumb, const QSize& photo)
{
    if (thumb.width() < 1 || thumb.height() < 1 || photo.width() < 1 || photo.height() < 1)
        return false;
    // The thumbnail and the photo are stored in one frame and take the same
    // EXIF turn, so their stored shapes compare as the turned ones do. The
    // thumbnail's height may be off by its rounding, a pixel.
    const double dHeight = double(thumb.width()) * photo.height() / photo.width();
    return std::fabs(thumb.height() - dHeight) <= std::max(1.0, 0.02 * dHeight);
}

QImage ReadThumbnail(CKvImgRW5* pReader, const QString& strPath, const QSize& box)
{
    if (!box.isValid() || box.isEmpty())
        return QImage();
    QImageReader reader(strPath);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    const int iOrientation = FileOrientation(pReader, strPath, reader);
    const double dTurn = TurnOf(iOrientation);
    const bool boMirror = OrientationMirrored(iOrientation);

    // The embedded thumbnail, when it fills the fit without enlargement and
    // has the photo's proportions.
    if (pReader && full.isValid() && !full.isEmpty() && pReader->HasThumbnail(strPath)) {
        QImage thumb = pReader->GetThumbnail(strPath);
        if (!thumb.isNull() && ThumbnailHasPhotoShape(thumb.size(), full)) {
            thumb = CropToPicture(thumb, full.width(), full.height());
            const QSize upright = TurnsSideways(dTurn) ? full.transposed() : full;
            FramePicture(thumb, boMirror, dTurn);
            const QSize fit = upright.scaled(box, Qt::KeepAspectRatio);
            if (thumb.width() >= fit.width() && thumb.height() >= fit.height())
                return thumb.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }

    // The picture itself, decoded no larger than needed.
    const int iPre = 4 * box.width();
    if (full.isValid() && full.width() > iPre && full.height() > iPre &&
        reader.supportsOption(QImageIOHandler::ScaledSize) && !DeepStraightAlpha(reader.imageFormat()))
        reader.setScaledSize(full.scaled(QSize(iPre, iPre), Qt::KeepAspectRatio));
    QImage image = ShownDepth(reader.read());
    if (image.isNull())
        return image;
    if (image.width() > iPre && image.height() > iPre)
        image = image.scaled(QSize(iPre, iPre), Qt::KeepAspectRatio, Qt::FastTransformation);
    image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    FramePicture(image, boMirror, dTurn);
    return image;
}

} // namespace kvpictures
