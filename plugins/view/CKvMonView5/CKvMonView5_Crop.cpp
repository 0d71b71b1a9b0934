// The crop frame (placing, handles, hit test and crop mode) and the red-eye
// mark (rectangle or circle moved by press and drag).

#include "CKvMonView5.h"

#include "CKvMonScene5.h"

#include <new>

namespace {

// Handle codes run clockwise from the top-left, which makes corners odd and edges even. The four
// are listed because 9 and 11 are odd too but stand for the body and the border.
bool IsCorner(unsigned char b)
{
    return b == 1 || b == 3 || b == 5 || b == 7;
}

} // namespace

// ---- Crop frame -----------------------------------------------------------------------

int CKvMonView5::GetCropPos(double* pdCenterX, double* pdCenterY, double* pdWidth, double* pdHeight,
                            float* pfAngle)
{
    // Without a frame nothing is written. With one, null pointers are skipped, so a caller can ask
    // for just the values it needs.
    if (!m_pCropRect)
        return -2;
    if (pdCenterX)
        *pdCenterX = m_pCropRect->dCenterX;
    if (pdCenterY)
        *pdCenterY = m_pCropRect->dCenterY;
    if (pdWidth)
        *pdWidth = m_pCropRect->dWidth;
    if (pdHeight)
        *pdHeight = m_pCropRect->dHeight;
    if (pfAngle)
        *pfAngle = m_pCropRect->fAngle;
    return 1;
}

// Creates the frame on first use in half-transparent red; an existing frame keeps its colour. The
// numbers are stored as given, and the signal goes out even when they equal the old ones, so a
// slot that calls back here must end the loop itself.
int CKvMonView5::SetCropPos(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle)
{
    if (!m_pCropRect) {
        m_pCropRect = new (std::nothrow) KV_CROP_PARAM{0, 0, 0, 0, 0, QColor(255, 0, 0, 128)};
        if (!m_pCropRect)
            return -3;
    }
    m_pCropRect->dCenterX = dCenterX;
    m_pCropRect->dCenterY = dCenterY;
    m_pCropRect->dWidth = dWidth;
    m_pCropRect->dHeight = dHeight;
    m_pCropRect->fAngle = fAngle;
    viewport()->update();
    emit CropPosChanged();
    return 1;
}

int CKvMonView5::SetCropPos(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle,
                            QColor clColor)
{
    // The frame and its colour must exist before the other overload runs, or that one would create
    // the frame in its default red. Repaint and signal are left to it.
    if (!m_pCropRect) {
        m_pCropRect = new (std::nothrow) KV_CROP_PARAM{0, 0, 0, 0, 0, clColor};
        if (!m_pCropRect)
            return -3;
    }
    m_pCropRect->clColor = clColor;
    return SetCropPos(dCenterX, dCenterY, dWidth, dHeight, fAngle);
}

// 0 means the setting was already so and 1 that it changed; neither is an error.
int CKvMonView5::SetAlwaysShowCrop(bool boShow)
{
    if (m_boAlwaysShowCrop == boShow)
        return 0;
    m_boAlwaysShowCrop = boShow;
    viewport()->update();
    return 1;
}

int CKvMonView5::SetCropMask(bool boMask, QColor clColor)
{
    const QBrush brush(clColor, Qt::SolidPattern);
    // Comparing the whole brush saves a repaint when neither switch nor colour changes. The result
    // is 1 in both cases.
    if (m_boCropMask == boMask && m_brCropMask == brush)
        return 1;
    m_boCropMask = boMask;
    m_brCropMask = brush;
    viewport()->update();
    return 1;
}

int CKvMonView5::SetCornerMargin(unsigned char bMargin)
{
    m_bCornerMargin = bMargin;
    return 1;
}

// Gives the scene position of a handle's point on the frame outline, with the rotation applied.
// Without a frame, or for a code outside 1 to 8, the result is still 1 and *pPoint keeps its old
// value.
int CKvMonView5::GetCropCornerPoint(unsigned char bCorner, QPointF* pPoint)
{
    if (!m_pCropRect || !pPoint || bCorner < 1 || bCorner > 8)
        return 1;
    const double w = m_pCropRect->dWidth, h = m_pCropRect->dHeight;
    // Offsets from the centre as fractions of the sides, indexed by handle code; entry 0 is a
    // filler. Code 3 on a 200 x 100 frame gives (100, -50) before the turn.
    static const double kX[9] = {0, -0.5, 0, 0.5, 0.5, 0.5, 0, -0.5, -0.5};
    static const double kY[9] = {0, -0.5, -0.5, -0.5, 0, 0.5, 0.5, 0.5, 0};
    *pPoint = CropTransform().map(QPointF(kX[bCorner] * w, kY[bCorner] * h));
    return 1;
}

// Builds the area in which a handle can be grabbed, or the whole frame for code 9. Handle squares
// lie inside the frame and touch its outline, so they overlap the body.
int CKvMonView5::GetCropCornerPolygon(unsigned char bCorner, QPolygonF* pPolygon, double dMargin)
{
    if (!m_pCropRect || !pPolygon || bCorner < 1 || bCorner > 9)
        return 1;
    const double w = m_pCropRect->dWidth, h = m_pCropRect->dHeight;
    // The fraction is dropped: a margin of 10.7 gives squares of 10. On a 200 x 100 frame the
    // square of code 5 then starts at (90, 40) and ends at the corner (100, 50).
    const int m = int(dMargin);
    double x = 0, y = 0;
    switch (bCorner) {
    case 1:
        x = -w / 2, y = -h / 2;
        break;
    case 2:
        x = -m / 2.0, y = -h / 2;
        break;
    case 3:
        x = w / 2 - m, y = -h / 2;
        break;
    case 4:
        x = w / 2 - m, y = -m / 2.0;
        break;
    case 5:
        x = w / 2 - m, y = h / 2 - m;
        break;
    case 6:
        x = -m / 2.0, y = h / 2 - m;
        break;
    case 7:
        x = -w / 2, y = h / 2 - m;
        break;
    case 8:
        x = -w / 2, y = -m / 2.0;
        break;
    default:
        x = -w / 2, y = -h / 2;
        break;
    }
    // The rectangle is built around the origin in whole units and only then moved and turned, so
    // the polygon's corners are also rounded to whole scene units.
    const QRect rc = bCorner == 9 ? QRect(int(x), int(y), int(w), int(h)) : QRect(int(x), int(y), m, m);
    *pPolygon = QPolygonF(CropTransform().mapToPolygon(rc));
    return 1;
}

int CKvMonView5::DetectCropCorner(QPointF point, double dMargin, unsigned char* pbCorner)
{
    if (!pbCorner)
        return -2;
    *pbCorner = 0;
    if (!m_pCropRect)
        return 1;
    // The body is tested first as the fallback, since the handle squares lie within it and must be
    // able to replace the 9.
    QPolygonF frame;
    GetCropCornerPolygon(9, &frame, dMargin);
    if (frame.containsPoint(point, Qt::OddEvenFill))
        *pbCorner = 9;
    // Where squares overlap on a small frame, the lowest code wins.
    for (unsigned char b = 1; b <= 8; ++b) {
        QPolygonF handle;
        GetCropCornerPolygon(b, &handle, dMargin);
        if (handle.containsPoint(point, Qt::OddEvenFill)) {
            *pbCorner = b;
            break;
        }
    }
    return 1;
}

// Handles press (0), move (1) and release (2). The press fixes the handle and whether it rotates;
// moves then change the frame directly, or just choose the hover cursor while no drag runs.
void CKvMonView5::CropMode(unsigned char bAction, QPointF ptScene, Qt::KeyboardModifiers modifiers)
{
    if (!m_pMonScene || !m_pCropRect)
        return;
    const bool boHandles = m_lEditFlags & (KV_EDIT_FLAG_RESIZE | KV_EDIT_FLAG_ROTATE);
    // Shared by press and hover, so the cursor shown matches what a press would do. With neither
    // the resize nor the rotate flag set, only the body can be hit.
    auto detect = [&](bool* pboRotate) {
        *pboRotate = false;
        unsigned char bCode = 0;
        if (!boHandles) {
            QPolygonF frame;
            GetCropCornerPolygon(9, &frame, 0);
            return frame.containsPoint(ptScene, Qt::OddEvenFill) ? (unsigned char)KV_CORNER_INSIDE
                                                                  : (unsigned char)KV_CORNER_NONE;
        }
        DetectCropCorner(ptScene, CornerMarginScene(), &bCode);
        return ApplyHandleRule(bCode, modifiers, pboRotate);
    };

    if (bAction == 0) {
        m_boRotateDrag = false;
        bool boRotate = false;
        const unsigned char bCode = detect(&boRotate);
        m_bHitCorner = bCode;
        m_boRotateDrag = boRotate;
        // A press that hits nothing starts no drag.
        if (bCode != 0)
            StartDrag(ptScene);
        return;
    }
    if (bAction == 1) {
        if (!m_boDragging) {
            bool boRotate = false;
            const unsigned char bCode = detect(&boRotate);
            if (!boHandles) {
                SetCursor(bCode, 0, QPointF(), QPointF());
                return;
            }
            // The top-right corner tells SetCursor how far the frame is turned, whichever handle
            // is hovered.
            QPointF ptCorner;
            GetCropCornerPoint(3, &ptCorner);
            SetCursor(boRotate ? (unsigned char)KV_CORNER_ROTATE : bCode, m_pCropRect->fAngle,
                      QPointF(m_pCropRect->dCenterX, m_pCropRect->dCenterY), ptCorner);
            return;
        }
        // The handle of the press stays in force for the whole drag, even when the pointer leaves
        // its square or crosses another one.
        const unsigned char bCode = m_bHitCorner;
        const QPointF c(m_pCropRect->dCenterX, m_pCropRect->dCenterY);
        if (bCode == KV_CORNER_INSIDE) {
            setCursor(Qt::ClosedHandCursor);
            m_pCropRect->dCenterX += ptScene.x() - m_ptLastScene.x();
            m_pCropRect->dCenterY += ptScene.y() - m_ptLastScene.y();
        } else if (IsCorner(bCode) && m_boRotateDrag) {
            QPointF ptCorner;
            GetCropCornerPoint(bCode, &ptCorner);
            // The corner is recomputed from the current angle, so each step adds just the
            // remaining difference: corner at 45 degrees, pointer at 60, adds 15. Across the zero
            // direction, 350 to 10 adds -340, which is the same turn as 20; the stored angle is
            // not brought back to 0 to 360.
            m_pCropRect->fAngle =
                float(double(m_pCropRect->fAngle) + DirectionAngle(c, ptScene) - DirectionAngle(c, ptCorner));
        } else if (bCode >= 1 && bCode <= 8) {
            QPointF ptAnchor;
            GetCropCornerPoint(AnchorCorner(bCode), &ptAnchor);
            QPointF c1;
            double w1 = 0, h1 = 0;
            // The results go to locals first, so a refused step leaves the frame as it was,
            // without repaint or signal. An edit value of 0 resizes freely; any other is the width
            // / height ratio to keep.
            if (!ResizeByHandle(bCode, c, m_pCropRect->dWidth, m_pCropRect->dHeight, m_pCropRect->fAngle, ptScene,
                                m_fEditValue, m_lEditFlags & KV_EDIT_FLAG_SUBSCENE_SYMMETRIC, ptAnchor, m_bMinSize,
                                &c1, &w1, &h1))
                return;
            m_pCropRect->dCenterX = c1.x();
            m_pCropRect->dCenterY = c1.y();
            m_pCropRect->dWidth = w1;
            m_pCropRect->dHeight = h1;
        }
        // The body move works with differences, so the last point must advance at each step, or
        // earlier movement would be added again.
        m_ptLastScene = ptScene;
        viewport()->update();
        emit CropPosChanged();
        return;
    }
    // No signal here: each step of the drag has already sent CropPosChanged.
    if (bAction == 2)
        m_boDragging = false;
}

// ---- Red-eye mark ---------------------------------------------------------------------

int CKvMonView5::SetRedEyeRect(double x, double y, double dWidth, double dHeight)
{
    // The rectangle can be set only in red-eye mode with sub-mode 0; the circle needs sub-mode 1.
    if (m_bEditMode != KV_EDIT_RED_EYE || m_bSubMode != 0 || !m_pRedEyeRect)
        return -2;
    // Taken before the overwrite, so the update covers both places and the old mark is erased. A
    // 20 x 20 mark moved from (10, 10) to (50, 10) repaints x 10 to 70.
    const QRectF rcOld(m_pRedEyeRect->x, m_pRedEyeRect->y, m_pRedEyeRect->dWidth, m_pRedEyeRect->dHeight);
    *m_pRedEyeRect = KV_REDEYE_RECT{x, y, dWidth, dHeight};
    if (m_pMonScene)
        m_pMonScene->update(rcOld.united(QRectF(x, y, dWidth, dHeight)));
    emit RedEyeRectChanged();
    return 1;
}

int CKvMonView5::GetRedEyeRect(double* px, double* py, double* pdWidth, double* pdHeight)
{
    // Unlike GetCropPos, all four pointers are required; if one is null, none is written.
    if (m_bEditMode != KV_EDIT_RED_EYE || m_bSubMode != 0 || !m_pRedEyeRect || !px || !py || !pdWidth ||
        !pdHeight)
        return -2;
    *px = m_pRedEyeRect->x;
    *py = m_pRedEyeRect->y;
    *pdWidth = m_pRedEyeRect->dWidth;
    *pdHeight = m_pRedEyeRect->dHeight;
    return 1;
}

int CKvMonView5::SetRedEyeCircle(double x, double y, double r)
{
    if (m_bEditMode != KV_EDIT_RED_EYE || m_bSubMode != 1 || !m_pRedEyeCircle)
        return -2;
    const double r0 = m_pRedEyeCircle->r;
    // The square around the old circle, 2r on each side, kept for the repaint before the fields
    // change.
    const QRectF rcOld(m_pRedEyeCircle->x - r0, m_pRedEyeCircle->y - r0, 2 * r0, 2 * r0);
    m_pRedEyeCircle->x = x;
    m_pRedEyeCircle->y = y;
    m_pRedEyeCircle->r = r;
    if (m_pMonScene)
        m_pMonScene->update(rcOld.united(QRectF(x - r, y - r, 2 * r, 2 * r)));
    // The circle shares the rectangle's signal, so a receiver has to know the sub-mode to pick the
    // right getter.
    emit RedEyeRectChanged();
    return 1;
}

int CKvMonView5::GetRedEyeCircle(double* px, double* py, double* pr)
{
    if (m_bEditMode != KV_EDIT_RED_EYE || m_bSubMode != 1 || !m_pRedEyeCircle || !px || !py || !pr)
        return -2;
    *px = m_pRedEyeCircle->x;
    *py = m_pRedEyeCircle->y;
    *pr = m_pRedEyeCircle->r;
    return 1;
}

// A press puts the mark at the pointer and moves shift it by the pointer's steps, both through the
// public setters, which repaint and signal.
void CKvMonView5::RedEyeMode(unsigned char bAction, QPointF ptScene)
{
    if (bAction == 0) {
        if (!m_pMonScene)
            return;
        const QRectF rcScene = m_pMonScene->sceneRect();
        // Compared with 0 and the size, so the scene is taken to begin at (0, 0). Only the press
        // is tested; a drag can carry the mark past the edges.
        const double W = rcScene.width(), H = rcScene.height();
        // The edges belong to the picture.
        if (W <= 0 || H <= 0 || ptScene.x() < 0 || ptScene.y() < 0 || ptScene.x() > W || ptScene.y() > H)
            return;
        // The pointer becomes the rectangle's top-left corner, but the circle's centre; the size
        // is kept.
        if (m_bSubMode == 0 && m_pRedEyeRect)
            SetRedEyeRect(ptScene.x(), ptScene.y(), m_pRedEyeRect->dWidth, m_pRedEyeRect->dHeight);
        else if (m_bSubMode == 1 && m_pRedEyeCircle)
            SetRedEyeCircle(ptScene.x(), ptScene.y(), m_pRedEyeCircle->r);
        else
            return;
        StartDrag(ptScene);
        return;
    }
    if (bAction == 1) {
        if (!m_boDragging)
            return;
        const double dx = ptScene.x() - m_ptLastScene.x(), dy = ptScene.y() - m_ptLastScene.y();
        if (m_bSubMode == 0 && m_pRedEyeRect)
            SetRedEyeRect(m_pRedEyeRect->x + dx, m_pRedEyeRect->y + dy, m_pRedEyeRect->dWidth,
                          m_pRedEyeRect->dHeight);
        else if (m_bSubMode == 1 && m_pRedEyeCircle)
            SetRedEyeCircle(m_pRedEyeCircle->x + dx, m_pRedEyeCircle->y + dy, m_pRedEyeCircle->r);
        m_ptLastScene = ptScene;
        return;
    }
    if (bAction == 2)
        m_boDragging = false;
}
