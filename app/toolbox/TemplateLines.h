#ifndef TESSEL_TEMPLATE_LINES_H
#define TESSEL_TEMPLATE_LINES_H

// The reference lines of a template's photo windows over an item's crop
// view, and the check that the picture inside a crop has pixels enough for
// the window (or the paper) it is printed on.
//
// The prints of a work fill the template's windows in turn, so the window
// of an item follows from the copies of the template's size of the items
// before it (items passed over count nothing).

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class CKvMonScene5;
class QPainter;
struct MINILAB_WORK_INFO;
struct tagKV_RefLine;

// The window (line set) that item iItemIndex's print falls in: the copies
// (matte ones with bMatte) of the template's size before it, modulo the
// template's window count. -1 when it cannot be told: no work, list, line
// sets or windows; a template of no known size gives -1 modulo the window
// count with the sign of -1 (so 0 for a single window).
int TemplateLineSetIndex(const MINILAB_WORK_INFO* pWork, int iItemIndex, bool bMatte);

// That window's lines scaled into rcView (one scale, the view's width over
// the window's), written into the window's view lines, which are returned;
// *piLineCount gets their number. Null when there is nothing to map (the
// count is then left alone).
tagKV_RefLine* MapTemplateLines(int* piLineCount, const MINILAB_WORK_INFO* pWork, int iItemIndex, QRectF rcView,
                                bool bMatte);

// The mapped lines drawn from ptOrigin with a 1-pixel pen of colour: solid
// for line type 2, dotted for every other type. The painter's state is kept.
void DrawTemplateLines(QPainter* pPainter, const QColor& colour, QPointF ptOrigin, QRectF rcView,
                       const MINILAB_WORK_INFO* pWork, int iItemIndex, bool bMatte);

// True when the picture pixels across or down the crop (a crop of the
// scene's bottom image layer) are fewer than dFactor times the pixels the
// item's window needs, or, without line sets, the print of paper-size bit
// iPaperCode. Everything is compared in the layer's orientation. False for
// a missing scene, work or list, a scene without an image layer, and when
// nothing is needed (an unknown paper code, no window).
bool IsLowResolution(double dFactor, CKvMonScene5* pScene, QRectF rcCrop, const MINILAB_WORK_INFO* pWork,
                     int iItemIndex, int iPaperCode, bool bMatte);
// The same test against a picture layer of the given size (the crop in the
// layer's pixels, the layer showing the whole picture): for a cell whose
// preview is the picture itself, without a scene.
bool IsLowResolutionOnLayer(double dFactor, QSizeF layer, QRectF rcCrop, const MINILAB_WORK_INFO* pWork,
                            int iItemIndex, int iPaperCode, bool bMatte);

// The least picture size (long side, short side) that the prints of a work
// need at dFactor, rounded up: the least long side and the least short side
// over its photo windows with an ID-photo template, else over the standard
// prints (4x6 to 8x12) it makes. A picture below it is too small for every
// print of the work: the item list's minimum resolution. (0, 0) when
// nothing is known.
QSize WorkMinimumResolution(const MINILAB_WORK_INFO* pWork, double dFactor);

#endif
