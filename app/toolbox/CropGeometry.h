#ifndef CROP_GEOMETRY_H
#define CROP_GEOMETRY_H

// Crop rectangles, record rescaling and the small geometry the dialogs and
// previews share. Geometry is held in doubles; angles are degrees, clockwise
// on the screen (y axis down). Where whole pixels are needed a rectangle is
// rounded component by component, halves upward (RoundRectComponents).

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class QColor;
class QGraphicsSceneMouseEvent;
class QPainter;
class CKvMonScene5;
struct MINILAB_IMAGE_INFO;
struct MINILAB_IMAGE_REGION;
struct MINILAB_WORK_INFO;

// A number rounded to the nearest whole number, halves upward.
int RoundHalfUp(double v);
// x, y, width and height rounded each on its own, halves upward.
QRect RoundRectComponents(const QRectF& rect);

// The largest rectangle of proportions a : b centred in the picture, turned
// so that its longer side lies along the picture's longer side. A picture or
// an aspect without area gives the whole picture.
QRectF CentredCropRect(const QSize& picture, double a, double b);
QRectF CentredCropRect(QSizeF picture, double a, double b);
// The rounded forms.
QRect CentredCropRect(const QSize& picture, int a, int b);
QRect CentredCropRect(QSizeF picture, int a, int b);

// Rescales rect in place from oldSize to newSize: its centre moves with
// each axis, its size with one factor (the larger axis factor when the width
// shrinks, the smaller otherwise). An old size without area leaves rect as
// it is.
QRectF RescaleCropRect(QRectF& rect, const QSize& newSize, const QSize& oldSize);

// Rescales the record's placements and crops to the reference size
// newWidth x newHeight and returns the crop of size bit iSizeBit (0, 0, 0, 0
// for any other value). A null record, one never placed (reference below
// 1) or one already at that size is left as it is and gives (0, 0, 0, 0).
QRectF RescaleImageRecord(MINILAB_IMAGE_INFO* pRecord, int newWidth, int newHeight, int iSizeBit);

// The axis-aligned bounding box of a w x h rectangle centred at (cx, cy)
// and turned by fAngle about its centre.
QRectF RotateRect(double cx, double cy, double w, double h, float fAngle);

// Scales rect in place from the pixel space from to the space to. A space
// without area leaves rect as it is.
QRectF ScaleRect(QRectF& rect, const QSizeF& to, const QSizeF& from);
QRect ScaleRect(QRect& rect, const QSize& to, const QSize& from);

// Whether the event's item position lies in rect, edges included; false for
// a null event.
bool PointInItemRect(QGraphicsSceneMouseEvent* pEvent, QRectF rect);

// Maps a point of the scene (and a length) into the pixels of the scene's
// picture (its bottom image layer), both axes by pictureWidth / layer width.
// False, nothing changed, for a null scene, a picture below 1 x 1 or a layer
// without width.
bool RotatePoint(double& x, double& y, double& length, CKvMonScene5* pScene, int pictureWidth, int pictureHeight);

// Shrinks a placement, keeping its centre and angle, until its turned
// picture fits in the page 0, 0, pageWidth x pageHeight. A placement whose
// centre lies outside the page (or on its edge) is left as it is.
void FitPlacementIntoPage(MINILAB_IMAGE_REGION& place, int pageWidth, int pageHeight);
// The same for the placement of size bit iSizeBit of one item of a work;
// nothing for a work or item without record, or another size value.
void FitPlacementIntoPage(MINILAB_WORK_INFO* pWork, int index, int pageWidth, int pageHeight, int iSizeBit);

// Paints outer minus inner (both rounded to whole pixels) with the colour's
// red, green and blue at the colour's alpha as opacity; the painter's
// opacity is restored. Nothing for a null painter.
void DrawExcludedRegion(QPainter* pPainter, QRectF outer, QRectF inner, const QColor& colour);

#endif
