#include "KvPictureReading.h"

#include "CKvImgRW5.h"

#include <QImageReader>
#include <QTransform>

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
        *pdAngle = 180;
        return true;
    case 6:
        *pdAngle = 90;
        return true;
    case 8:
        *pdAngle = 270;
        return true;
    default:
        *pdAngle = 0;
        return true;
    }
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

QImage ReadPicture(const QString& strPath, const QSize& box, QSize* pFullSize, bool boKeepAspect)
{
    QImageReader reader(strPath);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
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
            target.height() < full.height())
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (!image.isNull() && pFullSize)
        *pFullSize = (reader.scaledSize().isValid() && full.isValid()) ? full : image.size();
    return image;
}

int ExifOrientation(const unsigned char* pRecord)
{
    quint32 v = 0;
    std::memcpy(&v, pRecord + CKvImgRW5::kExifInfoOrientationOffset, sizeof(v));
    return int(v);
}

namespace {

// The clockwise turn of a file's orientation: from the image reader's EXIF
// record when there is a reader, else from Qt's own reading of it.
double FileTurn(CKvImgRW5* pReader, const QString& strPath, const QImageReader& reader)
{
    if (pReader) {
        ExifRecord record;
        double dAngle = 0;
        if (pReader->ReadExifInfo(strPath, record.info()) &&
            OrientationAngle(ExifOrientation(record.bytes), &dAngle))
            return dAngle;
        return 0;
    }
    const QImageIOHandler::Transformations t = reader.transformation();
    if (t == QImageIOHandler::TransformationRotate90)
        return 90;
    if (t == QImageIOHandler::TransformationRotate180)
        return 180;
    if (t == QImageIOHandler::TransformationRotate270)
        return 270;
    return 0;
}

bool TurnsSideways(double dAngle) { return int(dAngle) % 180 != 0; }

} // namespace

QImage ReadThumbnail(CKvImgRW5* pReader, const QString& strPath, const QSize& box)
{
    if (!box.isValid() || box.isEmpty())
        return QImage();
    QImageReader reader(strPath);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    const double dTurn = FileTurn(pReader, strPath, reader);

    // The embedded thumbnail, when it fills the fit without enlargement.
    if (pReader && full.isValid() && !full.isEmpty() && pReader->HasThumbnail(strPath)) {
        QImage thumb = pReader->GetThumbnail(strPath);
        if (!thumb.isNull()) {
            thumb = CropToPicture(thumb, full.width(), full.height());
            const QSize upright = TurnsSideways(dTurn) ? full.transposed() : full;
            if (dTurn != 0)
                RotateImage(thumb, dTurn);
            const QSize fit = upright.scaled(box, Qt::KeepAspectRatio);
            if (thumb.width() >= fit.width() && thumb.height() >= fit.height())
                return thumb.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }

    // The picture itself, decoded no larger than needed.
    const int iPre = 4 * box.width();
    if (full.isValid() && full.width() > iPre && full.height() > iPre &&
        reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(full.scaled(QSize(iPre, iPre), Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (image.width() > iPre && image.height() > iPre)
        image = image.scaled(QSize(iPre, iPre), Qt::KeepAspectRatio, Qt::FastTransformation);
    image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (dTurn != 0)
        RotateImage(image, dTurn);
    return image;
}

} // namespace kvpictures
