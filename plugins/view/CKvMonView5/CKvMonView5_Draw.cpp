// Painting: the white page, the items and the edit overlays, and over
// everything the area outside the page, its outline and shadow, the crop
// mask, the rulers and the reference lines. All drawing is in scene units
// through the view transform; pixel measures are taken afresh at every paint.

#include "CKvMonView5.h"

#include "CKVIDAutoFit5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "TesselPlaces.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleOptionGraphicsItem>
#include <qdrawutil.h>

#include <cmath>
#include <vector>

namespace {

// The half-transparent colours, those with alpha 128, let the picture show through handles and
// marks; the frame and slot colours are opaque.
const QColor kFrameOrange(210, 137, 64, 255);
const QColor kLayerRed(255, 0, 0, 128);
const QColor kHandleBlue(0, 0, 255, 128);
const QColor kHandlePen(0, 0, 0, 128);
const QColor kSlotOrange(255, 128, 0, 255);
const QColor kSlotGrey(128, 128, 128, 255);
const QColor kLetterRed(255, 0, 0, 255);
const QColor kLetterGrey(0, 0, 0, 128);
const QColor kWhite(255, 255, 255, 255);

// The width is in scene units, so callers pass a ViewPixels length to get a line of constant width
// on screen. The square cap makes an open line longer by half its width at both ends.
QPen OverlayPen(const QColor& color, double dWidth, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(color), dWidth, style, Qt::SquareCap, Qt::BevelJoin);
}

const QString kRulerFamily = QStringLiteral("Times New Roman");

} // namespace

// Two viewport points are mapped into the scene and their distance is measured, so scrolling has
// no influence. At a view scale of 0.5, 4 pixels give 8 scene units. The cast drops fractions: a
// request for 0.5 pixels returns 0.
double CKvMonView5::ViewPixels(double dPixels) const
{
    return QLineF(mapToScene(QPoint(0, 0)), mapToScene(QPoint(int(dPixels), 0))).length();
}

QTransform CKvMonView5::CropTransform() const
{
    // QTransform puts each further operation in front of the earlier ones, so a point is first
    // turned about the origin and then moved to the centre. Callers must therefore give
    // coordinates relative to the middle of the frame. Without a frame the result is the identity.
    QTransform t;
    if (m_pCropRect) {
        t.translate(m_pCropRect->dCenterX, m_pCropRect->dCenterY);
        t.rotate(m_pCropRect->fAngle);
    }
    return t;
}

void CKvMonView5::drawBackground(QPainter* painter, const QRectF& rect)
{
    // The page is white under every item.
    painter->fillRect(rect, QBrush(Qt::white, Qt::SolidPattern));
}

void CKvMonView5::drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                            const QStyleOptionGraphicsItem options[])
{
    // The graphics view calls this only when some item is exposed, so the
    // edit overlays are drawn first thing in drawForeground instead: right
    // after the items, in the same order, also over an empty page.
    QGraphicsView::drawItems(painter, numItems, items, options);
}

// Draws what belongs to the current edit mode, in scene coordinates. Each block saves and restores
// the painter, so the page and ruler painting that follows in drawForeground starts from an
// unchanged pen and brush.
void CKvMonView5::DrawEditOverlays(QPainter* painter)
{
    if (!m_pMonScene)
        return;

    const double w2 = ViewPixels(2);
    const double w4 = ViewPixels(4);
    // Handle size in scene units: a margin of 5 gives 4 * 5 * 0.5 = 10 view pixels. That is twice
    // the length CornerMarginScene returns for the same margin, so a change to one should be
    // weighed against the other.
    const double H = w4 * m_bCornerMargin * 0.5;

    // The crop frame's outline, as whole scene units.
    auto cropPolygon = [this]() {
        // The casts cut towards zero: a width of 101 gives a left edge of -50 and a right edge of
        // 51. The drawn outline can thus differ from the exact frame by a part of a unit, while
        // the crop mask further down works with the exact halves.
        const QRect rc(int(-m_pCropRect->dWidth / 2), int(-m_pCropRect->dHeight / 2), int(m_pCropRect->dWidth),
                       int(m_pCropRect->dHeight));
        return CropTransform().mapToPolygon(rc);
    };

    // Crop frame outside crop mode.
    if (m_boAlwaysShowCrop && m_bEditMode != KV_EDIT_CROP && m_pCropRect) {
        painter->save();
        painter->setPen(OverlayPen(kFrameOrange, w4));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(cropPolygon(), Qt::OddEvenFill);
        painter->restore();
    }

    // Working-layer frame (a sub-scene gives no outline).
    if (m_boShowWorkLayerRect && m_bEditMode != KV_EDIT_PAGE && m_pMonScene->GetLayer(0)) {
        // The outline is asked for as a polygon, not as a rectangle, so that the frame can follow
        // a turned layer.
        QPolygonF outline;
        if (m_pMonScene->GetLayerBounding(nullptr, &outline) == 1 && !outline.isEmpty()) {
            painter->save();
            painter->setPen(OverlayPen(kLayerRed, w4, Qt::DashLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawPolygon(outline);
            painter->restore();
        }
    }

    // Handle codes run from 1 to 8 and the odd ones are the corners. A step of 2 visits 1, 3, 5
    // and 7, so a mode that can rotate but not resize shows no handles on the edges.
    const int iStep = (m_lEditFlags & KV_EDIT_FLAG_RESIZE) ? 1 : 2;
    const bool boHandles = m_lEditFlags & (KV_EDIT_FLAG_RESIZE | KV_EDIT_FLAG_ROTATE);

    // One save covers the whole switch. The cases may change pen, brush and font freely, but must
    // leave by break, not by return, so that the restore at the end is reached.
    painter->save();
    switch (m_bEditMode) {
    case KV_EDIT_MOVE:
        if (boHandles) {
            painter->setBrush(kHandleBlue);
            unsigned char bDocType = 0;
            CKvMonScene5* pNested = nullptr;
            QPointF ptAnchor;
            // If the working layer is itself a scene, the handles belong to the working layer
            // inside it. Their positions are relative to that inner scene, so corner 1 of the
            // outer layer is fetched as the offset to add.
            if (m_pMonScene->GetLayerDocType(nullptr, &bDocType) == 1 && bDocType == KV_DOC_SUBSCENE) {
                void* pDoc = nullptr;
                if (m_pMonScene->GetLayerDoc(nullptr, &pDoc) == 1)
                    pNested = static_cast<CKvMonScene5*>(pDoc);
                m_pMonScene->GetLayerCornerPoint(nullptr, 1, &ptAnchor);
            }
            for (int i = 1; i <= 8; i += iStep) {
                QPolygonF polygon;
                if (!pNested) {
                    // This break ends the loop over the handles, not the switch; when one polygon
                    // is refused, the rest are not asked for.
                    if (m_pMonScene->GetLayerCornerPolygon(nullptr, i, &polygon, H) != 1)
                        break;
                    painter->drawPolygon(polygon);
                    continue;
                }
                QPointF pt;
                pNested->GetLayerCornerPoint(nullptr, i, &pt);
                // A handle of the inner layer is shown only if its point, moved into outer
                // coordinates, lies within the outer layer. Handles on parts that the slot cuts
                // off are skipped, and the loop goes on with the next one.
                if (!m_pMonScene->PointInLayer(nullptr, pt + ptAnchor))
                    continue;
                if (pNested->GetLayerCornerPolygon(nullptr, i, &polygon, H) != 1)
                    break;
                painter->drawPolygon(polygon.translated(ptAnchor));
            }
        }
        break;
    case KV_EDIT_RED_EYE:
        if (m_bSubMode == 0 && m_pRedEyeRect) {
            painter->setPen(OverlayPen(kFrameOrange, w4));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(m_pRedEyeRect->x, m_pRedEyeRect->y, m_pRedEyeRect->dWidth,
                                     m_pRedEyeRect->dHeight));
        } else if (m_bSubMode == 1 && m_pRedEyeCircle) {
            const double x = m_pRedEyeCircle->x, y = m_pRedEyeCircle->y, r = m_pRedEyeCircle->r;
            const QPen halo = OverlayPen(kWhite, w4 + w2);
            const QPen pen = OverlayPen(m_pRedEyeCircle->clColor, w4);
            // Half the length of the cross in the middle. With w4 = 4 the limit is 24: a radius of
            // 30 gives arms of 12, a radius of 15 gives 15 / 3 = 5. A small circle thus keeps its
            // cross well inside.
            const double L = r >= 6 * w4 ? 3 * w4 : r / 3;
            painter->setBrush(Qt::NoBrush);
            // The halo has to be drawn before the coloured line, or it would cover it. The circle
            // is finished in both pens before the cross is begun.
            for (const QPen& p : {halo, pen}) {
                painter->setPen(p);
                painter->drawEllipse(QRectF(x - r, y - r, 2 * r, 2 * r));
            }
            for (const QPen& p : {halo, pen}) {
                painter->setPen(p);
                painter->drawLine(QPointF(x - L, y), QPointF(x + L, y));
                painter->drawLine(QPointF(x, y - L), QPointF(x, y + L));
            }
        }
        break;
    case KV_EDIT_PAGE: {
        // The list is handed out by the scene and has to go back through ReleaseLayersInfo. The
        // early break is taken before there is a list to give back; any new exit further down must
        // release it first.
        tagKV_LAYER_INFO* pList = nullptr;
        if (m_pMonScene->GetLayersInfo(0x08, &pList) != 1 || !pList)
            break;
        // The sub-scene of the working layer marks the slot that has the focus. It stays null if
        // the scene has no layer, and then no slot gets the orange frame or a red letter.
        CKvMonScene5* pFocused = nullptr;
        if (m_pMonScene->GetLayer(0))
            m_pMonScene->GetSubScene(static_cast<void*>(nullptr), &pFocused, nullptr);
        const int iPanelLine = int(w4) / 2;
        // The value -1 means that no slot has been measured yet. Afterwards it holds the shortest
        // side found among the slots, so that the letters of all slots share one size that suits
        // the smallest.
        float fMinSide = -1;
        QPalette palette(kSlotGrey);
        for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO) {
            QRectF rc;
            m_pMonScene->GetLayerBounding(p->pLayer, &rc);
            // Flag bit 0x10 leaves out the sunken panels only; the slot is still measured below,
            // because the letters need the size. The panel takes whole scene units, so the
            // rectangle is cut to integers.
            if (!(m_lEditFlags & 0x10))
                qDrawShadePanel(painter, QRect(int(rc.x()), int(rc.y()), int(rc.width()), int(rc.height())),
                                palette, true, iPanelLine, nullptr);
            const float fSide = float(qMin(rc.width(), rc.height()));
            if (fMinSide < 0 || fSide < fMinSide)
                fMinSide = fSide;
        }
        painter->setPen(OverlayPen(kSlotOrange, w4));
        painter->setBrush(Qt::NoBrush);
        for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO) {
            CKvMonScene5* pNested = static_cast<CKvMonScene5*>(p->pDoc);
            if (!pNested || pNested != pFocused)
                continue;
            // The frame is moved inwards by its own line width. As a pen is centred on its path,
            // the line covers the strip from 2 to 6 view pixels inside the slot and does not spill
            // over a neighbour.
            QRectF rc;
            m_pMonScene->GetLayerBounding(p->pLayer, &rc);
            painter->drawRect(QRectF(rc.x() + w4, rc.y() + w4, rc.width() - 2 * w4, rc.height() - 2 * w4));
        }
        // The test also catches an empty list: fMinSide is then still -1, the product is -0.25,
        // and no font is set up, since a point size has to be greater than 0.
        if (fMinSide * 0.25f > 0) {
            QFont font(kRulerFamily);
            font.setPointSizeF(fMinSide * 0.25f);
            painter->setFont(font);
            for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO) {
                CKvMonScene5* pNested = static_cast<CKvMonScene5*>(p->pDoc);
                // Only slots whose inner scene has no layer yet get a letter; a filled slot shows
                // its picture instead.
                if (!pNested || pNested->HasAnyLayer())
                    continue;
                short sIndex = 0;
                m_pMonScene->GetSubScene(p->pLayer, nullptr, &sIndex);
                QRectF rc;
                m_pMonScene->GetLayerBounding(p->pLayer, &rc);
                painter->setPen(pNested == pFocused ? kLetterRed : kLetterGrey);
                // The slot's index is counted from A: index 0 shows A and index 2 shows C.
                painter->drawText(rc, Qt::AlignCenter, QString(QChar(char16_t(u'A' + sIndex))));
            }
        }
        // Both letters and frames read the list, so it is released only after the last loop over
        // it.
        m_pMonScene->ReleaseLayersInfo(pList);
        if (m_bSubMode == 0 && (m_lEditFlags & KV_EDIT_FLAG_RESIZE)) {
            // The pen still has the colour of the last letter or of the slot frame, so it is set
            // back to the default before the handles are outlined.
            painter->setPen(QPen());
            painter->setBrush(kHandleBlue);
            for (int i = 1; i <= 8; ++i) {
                QPolygonF polygon;
                if (m_pMonScene->GetLayerCornerPolygon(nullptr, i, &polygon, H) != 1)
                    break;
                painter->drawPolygon(polygon);
            }
        }
        break;
    }
    case KV_EDIT_CROP:
        if (m_pCropRect) {
            painter->setPen(OverlayPen(m_pCropRect->clColor, w4));
            painter->setBrush(Qt::NoBrush);
            painter->drawPolygon(cropPolygon(), Qt::OddEvenFill);
            if (boHandles) {
                painter->setPen(OverlayPen(kHandlePen, w4));
                painter->setBrush(kHandleBlue);
                for (int i = 1; i <= 8; i += iStep) {
                    QPolygonF polygon;
                    // The handles come from the view itself here, because the crop frame is no
                    // layer of the scene. The loop ends at the first corner that gives no polygon.
                    if (GetCropCornerPolygon(i, &polygon, H) != 1)
                        break;
                    painter->drawPolygon(polygon);
                }
            }
        }
        break;
    case KV_EDIT_ALBUM:
        if (boHandles) {
            uint32_t lUIStyle = 0;
            // In this mode the layer itself decides which handles it offers. Without a readable
            // style the break leaves the switch, since no loop is open here, and nothing is drawn.
            if (m_pMonScene->GetLayerUIStyle(nullptr, &lUIStyle) != 1)
                break;
            if (lUIStyle & KV_UI_RESIZE) {
                painter->setBrush(kHandleBlue);
                for (int i = 1; i <= 8; i += iStep) {
                    QPolygonF polygon;
                    // Unlike in the other modes, a corner without a polygon is just passed over
                    // and the remaining ones are still drawn.
                    if (m_pMonScene->GetLayerCornerPolygon(nullptr, i, &polygon, H) != 1)
                        continue;
                    painter->drawPolygon(polygon);
                }
            }
            if (lUIStyle & KV_UI_ROTATE) {
                QPointF P;
                m_pMonScene->GetLayerCornerPoint(nullptr, KV_CORNER_ROTATE, &P);
                // Three cases are told apart: no image object gives a red dot, an object with a
                // loaded picture is scaled to the handle size, and an object that holds a null
                // image draws nothing.
                if (!m_pRotateImage) {
                    painter->setPen(Qt::NoPen);
                    painter->setBrush(kLayerRed);
                    painter->drawEllipse(QRectF(P.x() - H / 2, P.y() - H / 2, H, H));
                } else if (!m_pRotateImage->isNull()) {
                    painter->drawImage(QRect(int(P.x() - H / 2), int(P.y() - H / 2), int(H), int(H)),
                                       *m_pRotateImage);
                }
            }
        }
        break;
    default:
        break;
    }
    painter->restore();
}

void CKvMonView5::drawForeground(QPainter* painter, const QRectF& rect)
{
    // The overlays come first so that the fills below cover whatever reaches beyond the page, such
    // as the outer half of a handle on the page edge.
    DrawEditOverlays(painter);

    const QRectF& R = rect;
    const QRectF S = sceneRect();
    const double Rr = R.left() + R.width(), Rb = R.top() + R.height();
    const double Sr = S.left() + S.width(), Sb = S.top() + S.height();

    // Four strips fill the exposed area outside the page. The left and right ones take the full
    // exposed height, the upper and lower ones only the width of the page, so the strips do not
    // overlap in the corners. Example: exposed from -50, with the page starting at 0, gives a left
    // strip 50 wide.
    if (R.left() < S.left())
        painter->fillRect(QRectF(R.left(), R.top(), S.left() - R.left(), R.height()), m_brBackground);
    if (Rr > Sr)
        painter->fillRect(QRectF(Sr, R.top(), Rr - Sr, R.height()), m_brBackground);
    if (R.top() < S.top())
        painter->fillRect(QRectF(S.left(), R.top(), S.width(), S.top() - R.top()), m_brBackground);
    if (Rb > Sb)
        painter->fillRect(QRectF(S.left(), Sb, S.width(), Rb - Sb), m_brBackground);

    if (m_bViewMode == KV_VIEW_SHADOW) {
        const QTransform t = transform();
        // Dividing by the view scale keeps the shadow 5 pixels thick on screen: at a scale of 0.5
        // in both directions it is 10 scene units.
        const double dx = 5 / t.m11(), dy = 5 / t.m22();
        const QRectF right(Sr, S.top() + dx, dy, S.height());
        const QRectF below(S.left() + dx, Sb, S.width(), dy);
        for (const QRectF& rc : {right, below})
            if (rc.intersects(R) || R.contains(rc))
                painter->fillRect(rc, Qt::darkGray);
    }
    // The outline comes after the shadow, so that its line stays visible where the two meet. The
    // brush is switched off because drawRect would otherwise fill the page and hide the items.
    if (m_bViewMode == KV_VIEW_OUTLINE || m_bViewMode == KV_VIEW_SHADOW) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(S);
        painter->restore();
    }
    // Up to here nothing needs a scene, so an empty view still shows its surroundings and page
    // outline. All that follows asks the scene or is of use only with one.
    if (!m_pMonScene)
        return;

    // Mask outside the crop frame.
    if (m_boCropMask && m_pCropRect && (m_boAlwaysShowCrop || m_bEditMode == KV_EDIT_CROP)) {
        painter->save();
        const QTransform t = CropTransform();
        const double hw = m_pCropRect->dWidth / 2, hh = m_pCropRect->dHeight / 2;
        // A, B, C and D are the frame's upper left, upper right, lower right and lower left corner
        // as they stand before turning. After a turn they keep these names but may lie anywhere
        // around the centre.
        const QPointF A = t.map(QPointF(-hw, -hh)), B = t.map(QPointF(hw, -hh)), C = t.map(QPointF(hw, hh)),
                      D = t.map(QPointF(-hw, hh));
        // The angle is brought into the range from 0 up to, but not including, 360, as the
        // comparisons below expect: 750 becomes 30, and -30 becomes 330.
        double dAngle = double(m_pCropRect->fAngle);
        dAngle = dAngle - 360.0 * std::trunc(dAngle / 360.0);
        if (dAngle < 0)
            dAngle += 360.0;
        // At a multiple of 90 degrees the frame fills its upright bounding box exactly, and the
        // four strips below are enough. At other angles a triangle stays open between each side of
        // the frame and the nearest corner of the box.
        if (dAngle != 0 && dAngle != 90 && dAngle != 180 && dAngle != 270) {
            // The quadrant decides which end of a side gives x and which gives y. At 45 degrees A
            // is the topmost and B the rightmost point, so the box corner beyond side AB is (B.x,
            // A.y). At 135 degrees A is rightmost and B lowest, so it is (A.x, B.y).
            const bool boFirst = (dAngle > 0 && dAngle < 90) || (dAngle > 180 && dAngle < 270);
            QPointF c1, c2, c3, c4;
            if (boFirst) {
                c1 = QPointF(B.x(), A.y());
                c2 = QPointF(B.x(), C.y());
                c3 = QPointF(D.x(), C.y());
                c4 = QPointF(D.x(), A.y());
            } else {
                c1 = QPointF(A.x(), B.y());
                c2 = QPointF(C.x(), B.y());
                c3 = QPointF(C.x(), D.y());
                c4 = QPointF(A.x(), D.y());
            }
            QPainterPath path;
            path.addPolygon(QPolygonF({A, B, c1, A}));
            path.addPolygon(QPolygonF({B, C, c2, B}));
            path.addPolygon(QPolygonF({C, D, c3, C}));
            path.addPolygon(QPolygonF({D, A, c4, D}));
            painter->fillPath(path, m_brCropMask);
        }
        // Taking the smallest and largest of all four corners gives the bounding box at any angle,
        // whichever corner has turned to which side.
        const double left = std::min({A.x(), B.x(), C.x(), D.x()});
        const double right = std::max({A.x(), B.x(), C.x(), D.x()});
        const double top = std::min({A.y(), B.y(), C.y(), D.y()});
        const double bottom = std::max({A.y(), B.y(), C.y(), D.y()});
        // The upper and lower strips run across the page, while the side strips reach only from
        // the top to the bottom of the box. They do not overlap, so a translucent mask brush is
        // not laid twice on one spot.
        if (R.top() < top)
            painter->fillRect(QRectF(S.left() + 1, R.top() + 1, S.width() - 1, top - R.top() - 1), m_brCropMask);
        if (bottom < Rb)
            painter->fillRect(QRectF(S.left() + 1, bottom, S.width() - 1, Rb - bottom - 1), m_brCropMask);
        if (right < Rr)
            painter->fillRect(QRectF(right, top, Rr - right - 1, bottom - top), m_brCropMask);
        if (R.left() < left)
            painter->fillRect(QRectF(R.left() + 1, top, left - R.left() - 1, bottom - top), m_brCropMask);
        painter->restore();
    }

    // The rulers and lines follow the mask so that it does not dim them. Each of these functions
    // brings the painter back to the state it found.
    if (m_boShowRuler)
        drawRuler(painter);
    if (m_boShowReferenceLine)
        drawReferenceLine(painter);
    // Either flag leads into the function; whether the lines are then drawn is decided there by
    // m_boShowAdjustLine.
    if (m_boShowAdjustCircle || m_boShowAdjustLine)
        drawReferenceCondition(painter);
    if (m_boUserDefineRefCondition)
        drawUserDefineRefLines(painter);
}

// ---- Rulers --------------------------------------------------------------------------

float CKvMonView5::GetLengthPixel(float fResoultion, unsigned char bResolutionUnit, unsigned char bLengthType,
                                  float fLength)
{
    // Resolution unit 0 counts pixels per inch. Length type 0 is already in pixels, 1 is in inches
    // and 2 in centimetres: 2.54 cm at 300 gives 300 * (2.54 / 2.54) = 300. An unknown type gives
    // 0.
    if (bResolutionUnit == 0) {
        switch (bLengthType) {
        case 0:
            return fLength;
        case 1:
            return fResoultion * fLength;
        case 2:
            return fResoultion * (fLength / 2.54f);
        default:
            return 0;
        }
    }
    // Resolution unit 1 counts pixels per centimetre, so here the inches are converted: 1 inch at
    // 100 gives 254.
    if (bResolutionUnit == 1) {
        switch (bLengthType) {
        case 0:
            return fLength;
        case 1:
            return fResoultion * (fLength * 2.54f);
        case 2:
            return fResoultion * fLength;
        default:
            return 0;
        }
    }
    return 0;
}

// Here u is the scene length of one ruler unit and p that of one view pixel, so u / p is the
// unit's size on screen. Below 20 pixels, several units share one tick. With u = 11.8 and p = 4, n
// is int(80 / 11.8) = 6 and the step 70.8, which is 17.7 pixels. As n is rounded down, such a gap
// lies above 10 and at most at 20 pixels.
void CKvMonView5::RulerTickStep(double u, double p, int* pn, double* pd)
{
    *pn = 1;
    *pd = u;
    if (p > 0 && u / p < 20) {
        *pn = int(20 * p / u);
        *pd = u * *pn;
    }
}

void CKvMonView5::drawRuler(QPainter* painter)
{
    if (!m_pMonScene)
        return;
    painter->save();
    // The rulers stick to the upper left of the view, not to the page, so their origin is the
    // scene point that is under that corner at the moment. Thickness and line width are converted
    // from view pixels for the same reason.
    const QPointF O = mapToScene(QPoint(0, 0));
    const QPointF E = mapToScene(QPoint(width(), height()));
    const double T = QLineF(O, mapToScene(QPoint(m_bRulerSize, 0))).length();
    const double p = QLineF(O, mapToScene(QPoint(1, 0))).length();

    const QRectF corner(O.x(), O.y(), T, T);
    painter->fillRect(corner, QColor(128, 128, 128, 255));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(corner);

    QString strLabel;
    // The longer the unit's name, the smaller its share of the ruler thickness: for T = 24 the
    // sizes are 12, 8 and 6. An unknown unit keeps 0 and leaves the corner without text.
    double dLabelSize = 0;
    switch (m_bRulerUnit) {
    case KV_RULER_MM:
        strLabel = QStringLiteral("mm");
        dLabelSize = T * 0.5;
        break;
    case KV_RULER_INCH:
        strLabel = QStringLiteral("Inch");
        dLabelSize = T / 3;
        break;
    case KV_RULER_PIXEL:
        strLabel = QStringLiteral("Pixel");
        dLabelSize = T * 0.25;
        break;
    default:
        break;
    }
    QFont font(kRulerFamily);
    if (dLabelSize > 0) {
        font.setPointSizeF(dLabelSize);
        painter->setFont(font);
        painter->drawText(corner, Qt::AlignHCenter | Qt::AlignVCenter, strLabel);
    }

    // Both bands begin behind the corner square, so the unit's name is not painted over.
    const QRectF top(O.x() + T, O.y(), E.x() - O.x() - T, T);
    const QRectF left(O.x(), O.y() + T, T, E.y() - O.y() - T);
    for (const QRectF& band : {top, left}) {
        painter->fillRect(band, QColor(255, 255, 255, 255));
        painter->drawRect(band);
    }

    // Scene pixels per unit.
    float fResolution = 0;
    unsigned char bResolutionUnit = 0;
    m_pMonScene->GetMontResoultion(&fResolution, &bResolutionUnit);
    // Scene units per ruler unit. A resolution of 300 per inch gives 300 / 25.4 = 11.81 per
    // millimetre. An unknown ruler or resolution unit leaves 0, which ends the function below with
    // blank bands.
    double u = 0;
    switch (m_bRulerUnit) {
    case KV_RULER_MM:
        u = bResolutionUnit == 0 ? fResolution / 25.4 : bResolutionUnit == 1 ? fResolution / 10.0 : 0;
        break;
    case KV_RULER_INCH:
        u = bResolutionUnit == 0 ? fResolution : bResolutionUnit == 1 ? 2.54 * fResolution : 0;
        break;
    case KV_RULER_PIXEL:
        u = 1;
        break;
    default:
        break;
    }
    if (u <= 0 || p <= 0 || T <= 0) {
        painter->restore();
        return;
    }
    int n = 1;
    double d = u;
    RulerTickStep(u, p, &n, &d);
    // The tick loops end only when a position passes the edge of the view; with a step of 0 they
    // would never get there.
    if (d <= 0) {
        painter->restore();
        return;
    }

    painter->setPen(QPen(QBrush(QColor(0, 0, 0, 255)), p));
    font.setPointSizeF(T * 0.5);
    painter->setFont(font);
    const bool boInch = m_bRulerUnit == KV_RULER_INCH;
    // Every tick stands for n units, so tick 5 at n = 6 is labelled 30 and tick -5 is labelled
    // -30.
    auto label = [n](int i) {
        return i < 0 ? QStringLiteral("-") + QString::number(n * -i) : QString::number(n * i);
    };
    // Draws one tick and returns its position, which the loops below use to find the end. In
    // inches each tick gets a number, otherwise only each fifth, to leave room for the digits. The
    // text is moved left by half its width so that it is centred on the tick.
    auto topTick = [&](int i) {
        const float x = float(d) * float(i);
        painter->drawLine(QPointF(x, O.y()), QPointF(x, O.y() + T * 0.25));
        if (boInch || i % 5 == 0) {
            const QString str = label(i);
            const QRectF br = painter->boundingRect(QRectF(x, O.y() + T / 2, T, T / 2), Qt::AlignCenter, str);
            painter->drawText(QPointF(x - br.width() / 2, br.top() + T / 2), str);
        }
        return x;
    };
    // The counterpart for the left ruler. The number stands in the outer half of the band, and its
    // baseline is a quarter of the text height below the tick, which brings the digits level with
    // it.
    auto leftTick = [&](int i) {
        const float y = float(d) * float(i);
        painter->drawLine(QPointF(O.x(), y), QPointF(O.x() + T * 0.25, y));
        if (boInch || i % 5 == 0) {
            const QString str = label(i);
            const QRectF br = painter->boundingRect(QRectF(O.x() + T / 2, y, T, T / 2), Qt::AlignCenter, str);
            painter->drawText(QPointF(O.x() + T / 2, y + br.height() / 4), str);
        }
        return y;
    };
    // Ticks are counted from the zero of the scene, so the numbers stay with the page when it is
    // scrolled. The tick is drawn before the test, so the first one past the edge is still drawn
    // and then ends the loop.
    for (int i = 0;; ++i)
        if (topTick(i) > E.x())
            break;
    // Negative ticks appear only if the scene's zero lies to the right of the corner square, and
    // they stop where the square begins.
    for (int i = -1; float(d) * float(i) >= O.x() + T; --i)
        topTick(i);
    for (int i = 0;; ++i)
        if (leftTick(i) > E.y())
            break;
    for (int i = -1; float(d) * float(i) >= O.y() + T; --i)
        leftTick(i);
    painter->restore();
}

// ---- Reference lines and conditions ---------------------------------------------

void CKvMonView5::drawReferenceLine(QPainter* painter)
{
    if (!m_pMonScene)
        return;
    const unsigned char n = m_pMonScene->GetReferenceLineNo();
    if (n == 0)
        return;
    painter->save();
    const double p = ViewPixels(1);
    painter->setPen(OverlayPen(QColor(0, 255, 255, 128), p));
    // The lines run from one edge of the view to the other, also beyond the page, so the two outer
    // corners are mapped into the scene.
    const QPointF A = mapToScene(QPoint(0, 0));
    const QPointF B = mapToScene(QPoint(width(), height()));
    float fResolution = 0;
    unsigned char bResolutionUnit = 0;
    m_pMonScene->GetMontResoultion(&fResolution, &bResolutionUnit);
    for (unsigned char i = 0; i < n; ++i) {
        unsigned char bType = 0, bUnit = 0;
        float fPos = 0;
        if (m_pMonScene->GetReferenceLineInfo(i, &bType, &bUnit, &fPos) != 1)
            continue;
        // Each line has its own unit, so its position is converted one by one with the resolution
        // of the scene. One inch at 300 per inch lies at 300.
        const double pos = GetLengthPixel(fResolution, bResolutionUnit, bUnit, fPos);
        // Type 0 is a horizontal line at height pos, type 1 a vertical one; other types are not
        // drawn.
        if (bType == 0)
            painter->drawLine(QPointF(A.x(), pos), QPointF(B.x(), pos));
        else if (bType == 1)
            painter->drawLine(QPointF(pos, A.y()), QPointF(pos, B.y()));
    }
    painter->restore();
}

void CKvMonView5::drawReferenceCondition(QPainter* painter)
{
    if (!m_pMonScene)
        return;
    // The index is the condition's type. The array starts zeroed, so a type for which the scene
    // has no condition is passed on as all zeros; if none of the three is set, the function ends.
    tagKV_Condition cond[3] = {};
    bool boAny = false;
    for (unsigned char bType = 0; bType < 3; ++bType) {
        unsigned char bCode = 0;
        int32_t lMin = 0, lMax = 0;
        if (m_pMonScene->GetReferenceCondition(bType, &bCode, &lMin, &lMax) == 1) {
            cond[bType].bCond = bCode;
            cond[bType].lMin = lMin;
            cond[bType].lMax = lMax;
            boAny = true;
        }
    }
    if (!boAny)
        return;

    // The plug-in comes from the program folder, once; it is kept for the
    // next paints.
    if (!m_pAutoFit && !m_boAutoFitFailed) {
        CKVTool5 tool;
        m_pAutoFit = static_cast<CKVIDAutoFit5*>(
            tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKVIDAutoFit5")));
        // A failed load is remembered, or every paint would try it again.
        m_boAutoFitFailed = !m_pAutoFit;
    }
    if (!m_pAutoFit)
        return;

    float fResolution = 0;
    unsigned char bResolutionUnit = 0;
    double dWidth = 0, dHeight = 0;
    unsigned char bWidthUnit = 0, bHeightUnit = 0;
    m_pMonScene->GetMontResoultion(&fResolution, &bResolutionUnit);
    m_pMonScene->GetMontWidthHeight(&dWidth, &dHeight, &bWidthUnit, &bHeightUnit);
    // The page size goes to the plug-in in whole scene units; fractions are cut off.
    const int W = int(GetLengthPixel(fResolution, bResolutionUnit, bWidthUnit, float(dWidth)));
    const int H = int(GetLengthPixel(fResolution, bResolutionUnit, bHeightUnit, float(dHeight)));

    m_pAutoFit->SetSPECCondition(&cond[0], &cond[1], &cond[2]);
    // The order matters: the conditions are set, then the count is read, and it sizes the buffer.
    // GetRefLines is not told the length, so the array must hold at least the number of lines just
    // reported.
    const int iCount = m_pAutoFit->GetRefLineNum();
    if (iCount <= 0)
        return;
    std::vector<tagKV_RefLine> lines(static_cast<size_t>(iCount));
    m_pAutoFit->GetRefLines(W, H, lines.data());
    if (!m_boShowAdjustLine)
        return;

    painter->save();
    const double p = ViewPixels(1);
    for (const tagKV_RefLine& line : lines) {
        // Line type 2 is solid green, the other types are dotted blue. The user's own lines use
        // the same type for solid, but in a colour of their own.
        if (line.bLineType == 2)
            painter->setPen(OverlayPen(QColor(0, 255, 0, 128), p));
        else
            painter->setPen(OverlayPen(QColor(0, 0, 255, 128), p, Qt::DotLine));
        painter->drawLine(QPointF(line.P1.x, line.P1.y), QPointF(line.P2.x, line.P2.y));
    }
    painter->restore();
}

void CKvMonView5::drawUserDefineRefLines(QPainter* painter)
{
    if (!m_pUserRefLines || m_iUserRefLineCount <= 0)
        return;
    painter->save();
    // With a crop frame the lines are measured from its upper left corner and move and turn with
    // it. For a frame of 200 by 100 centred at (300, 200) without a turn, point (0, 0) becomes
    // (-100, -50) and then (200, 150). Without a frame the points are plain scene coordinates.
    const QTransform t = m_pCropRect ? CropTransform() : QTransform();
    const double p = ViewPixels(1);
    const double hw = m_pCropRect ? m_pCropRect->dWidth / 2 : 0;
    const double hh = m_pCropRect ? m_pCropRect->dHeight / 2 : 0;
    for (int i = 0; i < m_iUserRefLineCount; ++i) {
        const tagKV_RefLine& line = m_pUserRefLines[i];
        painter->setPen(OverlayPen(m_clUserDefineRefCondition, p, line.bLineType == 2 ? Qt::SolidLine : Qt::DotLine));
        const QPointF a = t.map(QPointF(line.P1.x - hw, line.P1.y - hh));
        const QPointF b = t.map(QPointF(line.P2.x - hw, line.P2.y - hh));
        painter->drawLine(a, b);
    }
    painter->restore();
}
