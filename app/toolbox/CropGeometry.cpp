/*
 * Computes centred crops, carries stored placements and crops over to a new reference size, and
 * fits turned pictures into a page. The integer forms do their work in doubles and round once at
 * the end through RoundRectComponents, so rounding errors do not add up. RescaleImageRecord
 * applies RescaleCropRect to the crop of every size slot, and FitPlacementIntoPage takes the
 * turned outline from RotateRect. Several functions change their argument in place and also return
 * it, so a caller that needs the old rectangle must copy it first.
 */
#include "CropGeometry.h"

#include "CKvMonScene5.h"
#include "../../plugins/common/fileformat/KvCheckedNumbers.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"

#include <QColor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

// Values from logs and records may lie far outside int: they saturate (NaN
// gives 0) instead of converting undefined.
int RoundHalfUp(double v) { return kv::Saturated<int>(std::floor(v + 0.5)); }

QRect RoundRectComponents(const QRectF& rect)
{
    // Width and height are rounded as they are, not derived from rounded edges, so equal sizes
    // stay equal wherever they lie: x 0.5 with width 10.4 gives x 1, width 10.
    return QRect(RoundHalfUp(rect.x()), RoundHalfUp(rect.y()), RoundHalfUp(rect.width()), RoundHalfUp(rect.height()));
}

QRectF CentredCropRect(QSizeF picture, double a, double b)
{
    const double W = picture.width();
    const double H = picture.height();
    // Written as !(v > 0.0) so that NaN also ends here and never reaches the divisions below.
    if (!(a > 0.0) || !(b > 0.0) || !(W > 0.0) || !(H > 0.0))
        return QRectF(0.0, 0.0, std::max(W, 0.0), std::max(H, 0.0));
    // A negative product means one shape is upright and the other lying, so the aspect is turned.
    // For a square picture the product is 0 and a : b stays as given.
    if ((a - b) * (W - H) < 0.0)
        std::swap(a, b);
    // Cross-multiplied test of which side limits the crop. A 4000 x 3000 picture with 4 : 6 has
    // become 6 : 4; 18000 > 16000, so the full width is kept and the height is 16000 / 6, about
    // 2666.7, starting at y 166.7.
    if (H * a <= W * b) {
        const double width = (H * a) / b;
        return QRectF((W - width) * 0.5, 0.0, width, H);
    }
    const double height = (W * b) / a;
    return QRectF(0.0, (H - height) * 0.5, W, height);
}

QRectF CentredCropRect(const QSize& picture, double a, double b) { return CentredCropRect(QSizeF(picture), a, b); }

QRect CentredCropRect(const QSize& picture, int a, int b)
{
    return RoundRectComponents(CentredCropRect(QSizeF(picture), double(a), double(b)));
}

QRect CentredCropRect(QSizeF picture, int a, int b)
{
    return RoundRectComponents(CentredCropRect(picture, double(a), double(b)));
}

QRectF RescaleCropRect(QRectF& rect, const QSize& newSize, const QSize& oldSize)
{
    if (oldSize.width() <= 0 || oldSize.height() <= 0)
        return rect;
    const double sx = double(newSize.width()) / oldSize.width();
    const double sy = double(newSize.height()) / oldSize.height();
    // Only the width decides between shrinking and growing. From 200 x 100 to 100 x 100 the
    // factors are 0.5 and 1, so s is 1: a crop at (50, 25) of 100 x 50 keeps its size and moves to
    // (0, 25).
    const double s = newSize.width() < oldSize.width() ? std::max(sx, sy) : std::min(sx, sy);
    const double w = rect.width() * s;
    const double h = rect.height() * s;
    const double x = (rect.x() + rect.width() * 0.5) * sx - w * 0.5;
    const double y = (rect.y() + rect.height() * 0.5) * sy - h * 0.5;
    rect = QRectF(x, y, w, h);
    return rect;
}

QRectF RescaleImageRecord(MINILAB_IMAGE_INFO* pRecord, int newWidth, int newHeight, int iSizeBit)
{
    if (!pRecord)
        return QRectF(0, 0, 0, 0);
    const int refW = pRecord->szDownScale.width();
    const int refH = pRecord->szDownScale.height();
    if (refW < 1 || refH < 1)
        return QRectF(0, 0, 0, 0);
    // A record already at the size returns an empty rectangle, not its crop, so callers cannot
    // read the result as the current crop.
    if (refW == newWidth && refH == newHeight)
        return QRectF(0, 0, 0, 0);
    const double sx = double(newWidth) / refW;
    const double sy = double(newHeight) / refH;
    const double s = newWidth < refW ? std::max(sx, sy) : std::min(sx, sy);
    for (MINILAB_IMAGE_REGION& place : pRecord->stImageRegion) {
        // A centre x of exactly 0 marks a slot without a placement; rescaling it would give it a
        // centre that looks real.
        if (place.dCenterX == 0.0)
            continue;
        // Unlike crops, placements move about the page centre with the same factor as their size.
        // From 400 x 600 to 800 x 900 s is 1.5, and a centre x of 300 becomes (300 - 200) * 1.5 +
        // 400 = 550.
        place.dCenterX = (place.dCenterX - refW / 2) * s + newWidth / 2;
        place.dCenterY = (place.dCenterY - refH / 2) * s + newHeight / 2;
        place.dWidth *= s;
        place.dHeight *= s;
    }
    const QSize oldSize(refW, refH);
    const QSize newSize(newWidth, newHeight);
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        RescaleCropRect(CropRect(*pRecord, k), newSize, oldSize);
    // Stored with the rescaled values, so that a second call with the same size stops at the check
    // above instead of scaling twice.
    pRecord->szDownScale = newSize;
    const int slot = SizeClassOfCode(iSizeBit);
    return slot < 0 ? QRectF(0, 0, 0, 0) : CropRect(*pRecord, slot);
}

QRectF RotateRect(double cx, double cy, double w, double h, float fAngle)
{
    // The turn is about the origin, which throws the box elsewhere but leaves its size right; only
    // the size is used, and the box is centred again on (cx, cy).
    const QRectF box = QTransform().rotate(fAngle).mapRect(QRectF(cx - w * 0.5, cy - h * 0.5, w, h));
    return QRectF(cx - box.width() * 0.5, cy - box.height() * 0.5, box.width(), box.height());
}

QRectF ScaleRect(QRectF& rect, const QSizeF& to, const QSizeF& from)
{
    if (!(from.width() > 0.0) || !(from.height() > 0.0))
        return rect;
    const double sx = to.width() / from.width();
    const double sy = to.height() / from.height();
    rect = QTransform::fromScale(sx, sy).mapRect(rect);
    return rect;
}

QRect ScaleRect(QRect& rect, const QSize& to, const QSize& from)
{
    QRectF r(rect.x(), rect.y(), rect.width(), rect.height());
    ScaleRect(r, QSizeF(to), QSizeF(from));
    rect = RoundRectComponents(r);
    return rect;
}

bool PointInItemRect(QGraphicsSceneMouseEvent* pEvent, QRectF rect)
{
    return pEvent && rect.contains(pEvent->pos());
}

bool RotatePoint(double& x, double& y, double& length, CKvMonScene5* pScene, int pictureWidth, int pictureHeight)
{
    if (!pScene || pictureWidth < 1 || pictureHeight < 1)
        return false;
    double cx = 0.0, cy = 0.0, lw = 0.0, lh = 0.0;
    float angle = 0.0f;
    void* layer = pScene->GetLayer(1);
    pScene->GetLayerPosInfo(layer, &cx, &cy, &lw, &lh, &angle);
    if (!(lw > 0.0))
        return false;
    // Turning back by the layer's angle about its centre gives the offset along the picture's own
    // axes. Adding half the layer's size then moves the origin to its top left corner.
    const QPointF offset = QTransform().rotate(-angle).map(QPointF(x - cx, y - cy));
    const double k = pictureWidth / lw;
    x = (offset.x() + lw * 0.5) * k;
    y = (offset.y() + lh * 0.5) * k;
    length = length * k;
    return true;
}

void FitPlacementIntoPage(MINILAB_IMAGE_REGION& place, int pageWidth, int pageHeight)
{
    const QRectF r = RotateRect(place.dCenterX, place.dCenterY, place.dWidth, place.dHeight, place.fAngle);
    if (QRectF(0, 0, pageWidth, pageHeight).contains(r))
        return;
    const double cx = place.dCenterX;
    const double cy = place.dCenterY;
    // The room is twice the distance from the centre to the nearer edge, since the centre stays
    // put. On a 600 x 400 page a centre at (200, 200) leaves 400 x 400, so a 500 x 300 outline
    // gets the factor 0.8.
    const int limW = kv::Saturated<int>(cx <= pageWidth / 2 ? 2.0 * cx : 2.0 * (pageWidth - cx));
    const int limH = kv::Saturated<int>(cy <= pageHeight / 2 ? 2.0 * cy : 2.0 * (pageHeight - cy));
    // A centre outside the page leaves no room on one side: shrinking could
    // only give a negative size.
    if (limW <= 0 || limH <= 0 || !(r.width() > 0.0) || !(r.height() > 0.0))
        return;
    double factor = 1.0;
    if (r.width() > limW || r.height() > limH) {
        if (r.height() * limW > limH * r.width())
            factor = limH / r.height();
        else
            factor = limW / r.width();
    }
    place.dWidth *= factor;
    place.dHeight *= factor;
}

void FitPlacementIntoPage(MINILAB_WORK_INFO* pWork, int index, int pageWidth, int pageHeight, int iSizeBit)
{
    MINILAB_IMAGE_INFO* record = WorkItemRecord(pWork, index);
    const int slot = SizeClassOfCode(iSizeBit);
    if (!record || slot < 0)
        return;
    FitPlacementIntoPage(record->stImageRegion[slot], pageWidth, pageHeight);
}

void DrawExcludedRegion(QPainter* pPainter, QRectF outer, QRectF inner, const QColor& colour)
{
    if (!pPainter)
        return;
    const QRegion region = QRegion(RoundRectComponents(outer)).subtracted(QRegion(RoundRectComponents(inner)));
    QPainterPath path;
    path.addRegion(region);
    path.closeSubpath();
    const qreal opacity = pPainter->opacity();
    // This replaces the painter's own opacity instead of multiplying it, and the fill colour is
    // opaque so that the alpha is applied once.
    pPainter->setOpacity(colour.alphaF());
    pPainter->fillPath(path, QBrush(QColor(colour.red(), colour.green(), colour.blue())));
    pPainter->setOpacity(opacity);
}
