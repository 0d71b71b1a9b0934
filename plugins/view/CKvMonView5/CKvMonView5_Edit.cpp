// Edit modes: their state and parameter blocks, the mouse dispatch, and the
// drag geometry that the modes share (handle size and rule, rotating by a
// corner, resizing by a handle).

#include "CKvMonView5.h"

#include "CKvBmpDoc5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "TesselPlaces.h"

#include <QLineF>
#include <QMouseEvent>
#include <QTransform>

#include <cmath>
#include <new>

namespace {

// The codes go clockwise round a frame from the upper left: 1, 3, 5 and 7 are the corners, and 2,
// 4, 6 and 8 the top, right, bottom and left edge. The resize code and the anchor table rely on
// this order.
bool IsCorner(unsigned char b)
{
    return b == 1 || b == 3 || b == 5 || b == 7;
}

bool IsEdge(unsigned char b)
{
    return b == 2 || b == 4 || b == 6 || b == 8;
}

} // namespace

// ---- Mode state ---------------------------------------------------------------------

void CKvMonView5::DeletePParam()
{
    // The pointers are set to null because painting and GetEditMode take a non-null block as
    // present. The crop frame is left alone: it outlives its mode, since it can also be shown
    // outside crop mode.
    delete m_pEditParam;
    m_pEditParam = nullptr;
    delete m_pRedEyeRect;
    m_pRedEyeRect = nullptr;
    delete m_pRedEyeCircle;
    m_pRedEyeCircle = nullptr;
    delete m_pGarnishParam;
    m_pGarnishParam = nullptr;
}

void CKvMonView5::RepaintRedEyeMark()
{
    // Asks for a repaint where the mark is now, going by the current mode and shape. It therefore
    // has to run once before the shape is replaced, to clear the old place, and once after, to
    // show the new one.
    if (!m_pMonScene || m_bEditMode != KV_EDIT_RED_EYE)
        return;
    if (m_bSubMode == 0 && m_pRedEyeRect)
        m_pMonScene->update(
            QRectF(m_pRedEyeRect->x, m_pRedEyeRect->y, m_pRedEyeRect->dWidth, m_pRedEyeRect->dHeight));
    else if (m_bSubMode == 1 && m_pRedEyeCircle)
        m_pMonScene->update(QRectF(m_pRedEyeCircle->x - m_pRedEyeCircle->r, m_pRedEyeCircle->y - m_pRedEyeCircle->r,
                                   2 * m_pRedEyeCircle->r, 2 * m_pRedEyeCircle->r));
}

// Returns 1 on success, -2 if a mode that needs a parameter block gets none, and -3 if the crop
// frame cannot be allocated. On -2 the mode, its flags and its blocks stay as they were; on -3 the
// new mode has already been entered.
int CKvMonView5::SetEditMode(unsigned char bEditMode, unsigned char bSubMode, long lFlags, float fValue,
                             void* pParam)
{
    setAttribute(Qt::WA_MouseTracking, bEditMode == KV_EDIT_ALBUM);
    // Moves without a button reach the view through its viewport, which
    // the graphics view leaves untracked while no item takes hover events:
    // the modes that show a hover cursor track it there.
    viewport()->setMouseTracking(bEditMode == KV_EDIT_MOVE || bEditMode == KV_EDIT_PAGE ||
                                 bEditMode == KV_EDIT_CROP || bEditMode == KV_EDIT_ALBUM ||
                                 bEditMode == KV_EDIT_GESTURE_MOVE);
    if ((bEditMode == KV_EDIT_RED_EYE || bEditMode == KV_EDIT_GARNISH || bEditMode == KV_EDIT_CROP) && !pParam)
        return -2;

    // This must come before the fields change, because the mark's old place is worked out from the
    // old mode and shape.
    RepaintRedEyeMark();

    m_bEditMode = bEditMode;
    m_bSubMode = bSubMode;
    m_lEditFlags = lFlags;
    m_fEditValue = fValue;

    CKVTool5 tool;
    // The file names have to be compared before DeletePParam frees the old block. With the same
    // picture the loaded document is kept, and the garnish case below then has nothing to read.
    if (bEditMode == KV_EDIT_GARNISH && m_pGarnishParam &&
        m_pGarnishParam->strFile == static_cast<KV_GARNISH_PARAM*>(pParam)->strFile) {
        DeletePParam(); // the document of the same picture stays
    } else {
        DeletePParam();
        tool.ReleaseRZ7Class(&m_pBmpDoc);
    }

    const bool boTouch = lFlags & (KV_EDIT_FLAG_RESIZE | KV_EDIT_FLAG_ROTATE);
    switch (bEditMode) {
    case KV_EDIT_MOVE:
    case KV_EDIT_ALBUM:
        // The number is copied, so the caller's variable may go away afterwards. Without a
        // parameter the pointer stays null after DeletePParam.
        if (pParam)
            m_pEditParam = new (std::nothrow) int32_t(*static_cast<int32_t*>(pParam));
        break;
    case KV_EDIT_RED_EYE:
        // The sub-mode tells what pParam points to: a rectangle for 0, a circle for 1. A wrong
        // pair would be read as the wrong type. Other sub-modes store nothing.
        if (bSubMode == 0)
            m_pRedEyeRect = new (std::nothrow) KV_REDEYE_RECT(*static_cast<KV_REDEYE_RECT*>(pParam));
        else if (bSubMode == 1)
            m_pRedEyeCircle = new (std::nothrow) KV_REDEYE_CIRCLE(*static_cast<KV_REDEYE_CIRCLE*>(pParam));
        RepaintRedEyeMark();
        break;
    case KV_EDIT_PAGE:
        if (bSubMode == 1 && boTouch)
            viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
        break;
    case KV_EDIT_GARNISH:
        m_pGarnishParam = new (std::nothrow) KV_GARNISH_PARAM(*static_cast<KV_GARNISH_PARAM*>(pParam));
        if (m_pGarnishParam && !m_pBmpDoc) {
            // The decoration is read by a bitmap document from the program folder.
            m_pBmpDoc = static_cast<CKvBmpDoc5*>(
                tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKvBmpDoc5")));
            // A picture that cannot be read gives its document back at once, so the view does not
            // hold on to an empty one. The mode is entered all the same and the function still
            // returns 1.
            if (m_pBmpDoc && m_pBmpDoc->ReadBmapFromImgFile(m_pGarnishParam->strFile, 0, 0) != 1)
                tool.ReleaseRZ7Class(&m_pBmpDoc);
        }
        break;
    case KV_EDIT_CROP: {
        const KV_CROP_PARAM* pCrop = static_cast<KV_CROP_PARAM*>(pParam);
        // The frame is allocated on first use and later only overwritten, as it stays in place
        // between the modes.
        if (!m_pCropRect)
            m_pCropRect = new (std::nothrow) KV_CROP_PARAM{0, 0, 0, 0, 0, QColor()};
        if (!m_pCropRect)
            return -3;
        *m_pCropRect = *pCrop;
        // Resizing keeps the proportions of the frame given here; a frame
        // without height has none to keep and resizes freely.
        m_fEditValue = pCrop->dHeight != 0 ? float(pCrop->dWidth / pCrop->dHeight) : 0.0f;
        break;
    }
    case KV_EDIT_GESTURE_MOVE:
        if (boTouch)
            viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
        if (pParam)
            m_pEditParam = new (std::nothrow) int32_t(*static_cast<int32_t*>(pParam));
        break;
    default:
        break;
    }
    // The whole viewport is repainted, since handles, frames and masks of the old mode may be
    // anywhere on it.
    viewport()->update();
    return 1;
}

// Each pointer may be null if the value is not wanted. What pParam points to must match the
// current mode and sub-mode: a 32-bit number, a red-eye shape or a garnish block. In the remaining
// modes, or when no block is held, it is left untouched, yet the result is still 1.
int CKvMonView5::GetEditMode(unsigned char* pbEditMode, unsigned char* pbSubMode, long* plFlags, float* pfValue,
                             void* pParam)
{
    if (pbEditMode)
        *pbEditMode = m_bEditMode;
    if (pbSubMode)
        *pbSubMode = m_bSubMode;
    if (plFlags)
        *plFlags = m_lEditFlags;
    if (pfValue)
        *pfValue = m_fEditValue;
    if (pParam) {
        switch (m_bEditMode) {
        case KV_EDIT_MOVE:
            if (m_pEditParam)
                *static_cast<int32_t*>(pParam) = *m_pEditParam;
            break;
        case KV_EDIT_RED_EYE:
            if (m_bSubMode == 0 && m_pRedEyeRect)
                *static_cast<KV_REDEYE_RECT*>(pParam) = *m_pRedEyeRect;
            else if (m_bSubMode == 1 && m_pRedEyeCircle)
                *static_cast<KV_REDEYE_CIRCLE*>(pParam) = *m_pRedEyeCircle;
            break;
        case KV_EDIT_GARNISH:
            if (m_pGarnishParam)
                *static_cast<KV_GARNISH_PARAM*>(pParam) = *m_pGarnishParam;
            break;
        default:
            break;
        }
    }
    return 1;
}

// ---- Mouse dispatch -----------------------------------------------------------------

namespace {

// The actions are 0 for press, 1 for move and 2 for release, and pt is in scene coordinates. In a
// mode without a case the mouse does nothing here.
template <class View>
void Dispatch(View* pView, unsigned char bAction, QPointF pt, Qt::KeyboardModifiers modifiers)
{
    switch (pView->m_bEditMode) {
    case KV_EDIT_MOVE:
        pView->MoveMode(bAction, pt, modifiers);
        break;
    case KV_EDIT_RED_EYE:
        pView->RedEyeMode(bAction, pt);
        break;
    case KV_EDIT_PAGE:
        pView->PageEditMode(bAction, pt);
        break;
    case KV_EDIT_GARNISH:
        pView->GarnishEditMode(bAction, pt);
        break;
    case KV_EDIT_CROP:
        pView->CropMode(bAction, pt, modifiers);
        break;
    case KV_EDIT_ALBUM:
        pView->AlbumEditMode(bAction, pt, modifiers);
        break;
    case KV_EDIT_GESTURE_MOVE:
        pView->GestureMoveMode(pView->m_pMonScene, bAction, pt, modifiers);
        break;
    default:
        break;
    }
}

} // namespace

void CKvMonView5::mousePressEvent(QMouseEvent* event)
{
    // Scene items get no mouse events through the view: the modes edit.
    if (event->button() == Qt::RightButton) {
        emit MouseRightClick(*event);
    } else if (event->button() == Qt::LeftButton) {
        // The signal goes out before the mode acts, so a directly connected receiver still sees
        // the state before the press.
        emit MouseClick(*event);
        Dispatch(this, 0, mapToScene(event->position().toPoint()), event->modifiers());
    }
}

void CKvMonView5::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(*event);
    // Moves are passed on whether or not a button is down, and releases for any button. The mode
    // functions have to tell a drag from mere hovering by themselves.
    Dispatch(this, 1, mapToScene(event->position().toPoint()), event->modifiers());
}

void CKvMonView5::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseRelease(*event);
    Dispatch(this, 2, mapToScene(event->position().toPoint()), event->modifiers());
}

// ---- Shared drag geometry ---------------------------------------------------------

double CKvMonView5::CornerMarginScene() const
{
    // The margin is given in view pixels and converted at each call, so a handle is equally easy
    // to hit at every zoom.
    return QLineF(mapToScene(QPoint(0, 0)), mapToScene(QPoint(int(m_bCornerMargin), 0))).length();
}

void CKvMonView5::StartDrag(QPointF pt)
{
    m_boDragging = true;
    m_ptLastScene = pt;
}

// With rotation alone, a corner rotates and an edge counts as the inside of the layer. With both
// flags, a corner resizes unless Ctrl is held, which makes it rotate. With resizing alone, or no
// flag, the code passes unchanged and nothing rotates.
unsigned char CKvMonView5::ApplyHandleRule(unsigned char bCode, Qt::KeyboardModifiers modifiers,
                                           bool* pboRotate) const
{
    *pboRotate = false;
    const bool boResize = m_lEditFlags & KV_EDIT_FLAG_RESIZE;
    const bool boRotate = m_lEditFlags & KV_EDIT_FLAG_ROTATE;
    if (boRotate && !boResize) {
        if (IsCorner(bCode))
            *pboRotate = true;
        else if (IsEdge(bCode))
            bCode = KV_CORNER_INSIDE;
    } else if (boRotate && boResize) {
        if (IsCorner(bCode) && (modifiers & Qt::ControlModifier))
            *pboRotate = true;
    }
    return bCode;
}

unsigned char CKvMonView5::DetectLayerHandle(CKvMonScene5* pScene, void* pLayer, QPointF pt, double dMargin,
                                             Qt::KeyboardModifiers modifiers, bool* pboRotate) const
{
    *pboRotate = false;
    // If neither flag is set there are no handles to hit, and only inside or outside matters.
    if (!(m_lEditFlags & (KV_EDIT_FLAG_RESIZE | KV_EDIT_FLAG_ROTATE)))
        return pScene->PointInLayer(pLayer, pt) ? KV_CORNER_INSIDE : KV_CORNER_NONE;
    unsigned char bCode = 0;
    // A failed detection counts as no hit, whatever it may have left in bCode.
    if (pScene->DetectLayerCorner(pLayer, pt, dMargin, &bCode) != 1)
        bCode = 0;
    return ApplyHandleRule(bCode, modifiers, pboRotate);
}

// Checks a hit against what the layer itself permits: a rotating corner needs the rotate bit,
// other handles the resize bit. Codes that are no handle, such as the inside, are not restricted.
bool CKvMonView5::HandleAllowed(unsigned char bCode, bool boRotate, uint32_t lUIStyle) const
{
    if (IsCorner(bCode) && boRotate)
        return lUIStyle & KV_UI_ROTATE;
    if (IsCorner(bCode) || IsEdge(bCode))
        return lUIStyle & KV_UI_RESIZE;
    return true;
}

double CKvMonView5::LayerRatio(CKvMonScene5* pScene, unsigned char bHandle) const
{
    // The corner flag takes precedence: when it is set, corners keep the ratio and edges resize
    // freely, whatever KEEP_RATIO says. Without it, KEEP_RATIO applies to all handles alike.
    const bool boWanted = (m_lEditFlags & KV_EDIT_FLAG_CORNER_RATIO) ? IsCorner(bHandle)
                                                                     : bool(m_lEditFlags & KV_EDIT_FLAG_KEEP_RATIO);
    if (!boWanted)
        return 0;
    uint32_t lWidth = 0, lHeight = 0;
    if (pScene->GetLayerOrgSize(nullptr, &lWidth, &lHeight) != 1 || lHeight == 0)
        return 0;
    // The ratio is that of the original size, not of the present one: 4000 by 3000 gives 1.333
    // even if the layer has been stretched since. A result of 0 stands for free resizing.
    return double(lWidth) / double(lHeight);
}

// Angle of the ray from c to p, from 0 to 360 degrees. As y grows downwards it runs clockwise,
// like QTransform::rotate: a point straight below c gives 90. One straight above gives acos(0) =
// 90 and then 360 - 90 = 270. Equal points give 0.
double CKvMonView5::DirectionAngle(QPointF c, QPointF p)
{
    const double dx = p.x() - c.x(), dy = p.y() - c.y();
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0)
        return 0;
    double dCos = dx / len;
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    if (dCos > 1)
        dCos = 1;
    else if (dCos < -1)
        dCos = -1;
    const double deg = std::acos(dCos) * 180.0 / 3.14159265359;
    return p.y() < c.y() ? 360.0 - deg : deg;
}

unsigned char CKvMonView5::AnchorCorner(unsigned char bHandle)
{
    // For a corner the fixed point is the corner opposite; for an edge it is a corner on the
    // opposite side, such as 7, lower left, for the top edge 2. The offsets in ResizeByHandle are
    // measured from just these corners, so the two have to be changed together.
    static const unsigned char kAnchor[9] = {0, 5, 7, 7, 1, 1, 1, 3, 3};
    return bHandle <= 8 ? kAnchor[bHandle] : 0;
}

bool CKvMonView5::ResizeByHandle(unsigned char bHandle, QPointF c, double w, double h, float a, QPointF ptPointer,
                                 double dRatio, bool boSymmetric, QPointF ptAnchor, double dMinSize,
                                 QPointF* pNewCenter, double* pdNewWidth, double* pdNewHeight)
{
    if (bHandle < 1 || bHandle > 8)
        return false;
    // The pointer is brought into the frame's own axes, relative to its centre and with the
    // rotation undone. After that the sides can be treated as if the frame stood upright.
    const QPointF q = QTransform().rotate(-a).map(ptPointer - c);
    double w1 = w, h1 = h;
    // The dragged side moves to the pointer while the opposite one stays half a height from the
    // old centre. With h = 100 and the pointer 70 above the centre, q.y is -70 and the new height
    // 50 + 70 = 120.
    if (bHandle == 1 || bHandle == 2 || bHandle == 3)
        h1 = h / 2 - q.y();
    if (bHandle == 5 || bHandle == 6 || bHandle == 7)
        h1 = h / 2 + q.y();
    if (bHandle == 1 || bHandle == 7 || bHandle == 8)
        w1 = w / 2 - q.x();
    if (bHandle == 3 || bHandle == 4 || bHandle == 5)
        w1 = w / 2 + q.x();
    // Too small a size, or a pointer pulled past the opposite side, is refused and the outputs are
    // not written.
    if (w1 <= dMinSize || h1 <= dMinSize)
        return false;

    const bool boCorner = IsCorner(bHandle);
    const bool boTopBottom = bHandle == 2 || bHandle == 6;
    if (boSymmetric) {
        // Both sides move by the same amount, so the change counts twice: from 100 to 120 on one
        // side becomes 2 * 120 - 100 = 140 about the same centre. With a ratio, the height leads
        // for corners and for the top and bottom edge, the width for the other two.
        double w2 = 2 * w1 - w, h2 = 2 * h1 - h;
        if (dRatio != 0) {
            if (boCorner || boTopBottom)
                w2 = h2 * dRatio;
            else
                h2 = w2 / dRatio;
        }
        *pNewCenter = c;
        *pdNewWidth = w2;
        *pdNewHeight = h2;
        return true;
    }

    // For a corner the width has to be fitted to the ratio before the offset is taken, or the
    // centre would belong to another width and the anchor corner would drift.
    if (dRatio != 0 && boCorner)
        w1 = h1 * dRatio;
    // The way from the fixed corner to the new centre, in the frame's axes; it is turned back by
    // the frame's angle before it is added to the anchor.
    QPointF offset;
    switch (bHandle) {
    case 1:
        offset = QPointF(-w1 / 2, -h1 / 2);
        break;
    case 2:
    case 3:
        offset = QPointF(w1 / 2, -h1 / 2);
        break;
    case 4:
    case 5:
    case 6:
        offset = QPointF(w1 / 2, h1 / 2);
        break;
    default:
        offset = QPointF(-w1 / 2, h1 / 2);
        break;
    }
    *pNewCenter = ptAnchor + QTransform().rotate(a).map(offset);
    // For an edge the other dimension follows only after the centre is set. It therefore grows or
    // shrinks evenly on both sides of the line through the centre, instead of from the anchor
    // corner.
    if (dRatio != 0) {
        if (boTopBottom)
            w1 = h1 * dRatio;
        else if (!boCorner)
            h1 = w1 / dRatio;
    }
    *pdNewWidth = w1;
    *pdNewHeight = h1;
    return true;
}

// Null stands for the working layer in these scene calls. The handle is the one in m_bHitCorner,
// so that must be set before. On false, when the layer has no position or would get too small,
// nothing is written; the angle is always handed back unchanged.
bool CKvMonView5::ResizeWorkingLayer(CKvMonScene5* pScene, QPointF ptScene, double dRatio, bool boSymmetric)
{
    double cx = 0, cy = 0, w = 0, h = 0;
    float a = 0;
    if (pScene->GetLayerPosInfo(nullptr, &cx, &cy, &w, &h, &a) != 1)
        return false;
    QPointF ptAnchor;
    pScene->GetLayerCornerPoint(nullptr, AnchorCorner(m_bHitCorner), &ptAnchor);
    QPointF c;
    double w1 = 0, h1 = 0;
    if (!ResizeByHandle(m_bHitCorner, QPointF(cx, cy), w, h, a, ptScene, dRatio, boSymmetric, ptAnchor, m_bMinSize,
                        &c, &w1, &h1))
        return false;
    pScene->SetLayerPosInfo(nullptr, c.x(), c.y(), w1, h1, a);
    return true;
}

void CKvMonView5::RotateWorkingLayerByCorner(CKvMonScene5* pScene, QPointF ptScene)
{
    double cx = 0, cy = 0, w = 0, h = 0;
    float a = 0;
    if (pScene->GetLayerPosInfo(nullptr, &cx, &cy, &w, &h, &a) != 1)
        return;
    QPointF ptCorner;
    pScene->GetLayerCornerPoint(nullptr, m_bHitCorner, &ptCorner);
    const QPointF c(cx, cy);
    // The layer turns by the difference between the pointer's direction and the corner's, both
    // seen from the centre. With an angle of 10, a corner at 220 and a pointer at 235, it becomes
    // 25. The sum is not brought into 0 to 360: from 355 to 5 adds -350, which is the same
    // direction as +10.
    const double dNew = double(a) + DirectionAngle(c, ptScene) - DirectionAngle(c, ptCorner);
    pScene->SetLayerPosInfo(nullptr, cx, cy, w, h, float(dNew));
}

void CKvMonView5::SetLayerCursor(CKvMonScene5* pScene, unsigned char bCode)
{
    double cx = 0, cy = 0, w = 0, h = 0;
    float a = 0;
    QPointF ptCorner;
    pScene->GetLayerPosInfo(nullptr, &cx, &cy, &w, &h, &a);
    // The cursor gets the layer's angle, its centre and corner 3, the upper right one, besides the
    // code that was hit.
    pScene->GetLayerCornerPoint(nullptr, 3, &ptCorner);
    SetCursor(bCode, a, QPointF(cx, cy), ptCorner);
}

float CKvMonView5::GetAngle(QPointF p1, QPointF p2)
{
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0)
        return 0;
    float f = float(std::acos(dx / len) * 180.0 / 3.14159265359);
    if (dx < 0 && dy > 0)
        f += 90;
    else if (dx > 0 && dy > 0)
        f += 270;
    return f;
}

double CKvMonView5::DistanceFromPointToLine(QPointF pt, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    // The foot of the perpendicular is sought on the endless line through a and b, since t is not
    // limited to the stretch between them. If both points coincide, t is 0 and the distance to a
    // is measured.
    const double t = len2 != 0 ? QPointF::dotProduct(pt - a, ab) / len2 : 0;
    // The foot is cut to whole units, so the result is only about a unit exact. For a line from
    // (0, 0) to (10, 0) and the point (3.7, 4), the foot is (3, 0) and the distance 4.06 instead
    // of 4.
    const QPointF foot(std::trunc(a.x() + t * ab.x()), std::trunc(a.y() + t * ab.y()));
    return QLineF(pt, foot).length();
}
