// Move mode (pick a layer, move, resize or turn it by its body and
// handles, continuing inside sub-scenes), gesture move mode and the
// two-finger touch handling.

#include "CKvMonView5.h"

#include "CKvMonScene5.h"

#include <QHash>
#include <QLineF>
#include <QTouchEvent>

namespace {

// Only the odd codes 1, 3, 5 and 7 count as corners. The even codes 2 to 8 are handles too, but
// they can only resize, so a turn is started from a corner alone.
bool IsCorner(unsigned char b)
{
    return b == 1 || b == 3 || b == 5 || b == 7;
}

// True only if the type query succeeds and reports a sub-scene, so a failed query counts as an
// ordinary layer. Callers pass nullptr to ask about the working layer.
bool IsSubScene(CKvMonScene5* pScene, void* pLayer)
{
    unsigned char bDocType = 0;
    return pScene->GetLayerDocType(pLayer, &bDocType) == 1 && bDocType == KV_DOC_SUBSCENE;
}

} // namespace

// Passes the event on to the scene held by the working layer. The caller must therefore have made
// the sub-scene the working layer first; without a document the event is dropped.
void CKvMonView5::DescendSubScene(CKvMonScene5* pScene, unsigned char bAction, QPointF ptScene,
                                  Qt::KeyboardModifiers modifiers)
{
    void* pDoc = nullptr;
    if (pScene->GetLayerDoc(nullptr, &pDoc) != 1 || !pDoc)
        return;
    // The nested scene counts from the layer's corner 1. With that corner at (100, 50), a pointer
    // at (130, 90) becomes (30, 40) inside.
    QPointF ptTopLeft;
    pScene->GetLayerCornerPoint(nullptr, 1, &ptTopLeft);
    // GestureMoveMode descends through here as well, so inside a sub-scene the handle rules of
    // move mode apply even to a gesture drag. Deeper sub-scenes repeat the step, each subtracting
    // its own corner.
    MoveModeSubScene(static_cast<CKvMonScene5*>(pDoc), bAction, ptScene - ptTopLeft, modifiers);
}

void CKvMonView5::MoveMode(unsigned char bAction, QPointF ptScene, Qt::KeyboardModifiers modifiers)
{
    MoveModeSubScene(m_pMonScene, bAction, ptScene, modifiers);
}

// One level of move mode: bAction 0 picks and starts a drag, 1 hovers or drags, 2 ends it. The
// drag state lives in the view and is shared by all levels, so m_ptLastScene is in the coordinates
// of the scene that does the moving.
void CKvMonView5::MoveModeSubScene(CKvMonScene5* pScene, unsigned char bAction, QPointF ptScene,
                                   Qt::KeyboardModifiers modifiers)
{
    if (!pScene)
        return;
    const bool boHandles = m_lEditFlags & (KV_EDIT_FLAG_RESIZE | KV_EDIT_FLAG_ROTATE);

    if (bAction == 0) {
        const double dMargin = CornerMarginScene();
        m_boRotateDrag = false;
        // Sub modes 0 and 2 offer the press to the working layer before the others. Mode 2 stops
        // there; mode 0 goes on to the list after a miss. Other sub modes start with the list.
        if (m_bSubMode == 0 || m_bSubMode == 2) {
            if (pScene->GetLayer(0)) {
                // Tested before the handles: a press inside a working sub-scene belongs to its
                // content, and only one outside its area can still reach its own handles.
                if (IsSubScene(pScene, nullptr) && pScene->PointInLayer(nullptr, ptScene)) {
                    DescendSubScene(pScene, 0, ptScene, modifiers);
                    return;
                }
                bool boRotate = false;
                const unsigned char bCode =
                    DetectLayerHandle(pScene, nullptr, ptScene, dMargin, modifiers, &boRotate);
                uint32_t lUIStyle = 0;
                pScene->GetLayerUIStyle(nullptr, &lUIStyle);
                if (bCode != 0 && (lUIStyle & KV_UI_SELECT)) {
                    m_bHitCorner = bCode;
                    m_boRotateDrag = boRotate;
                    // A layer that may be selected but not dragged still uses up the press, so
                    // nothing else is picked in its place.
                    if (!(lUIStyle & KV_UI_DRAG))
                        return;
                    StartDrag(ptScene);
                    // Checked after StartDrag so that m_boDragging ends up false for a refused
                    // handle; the layer stays selected.
                    if (!HandleAllowed(bCode, boRotate, lUIStyle))
                        m_boDragging = false;
                    return;
                }
            }
            if (m_bSubMode == 2)
                return;
        }

        tagKV_LAYER_INFO* pList = nullptr;
        // The list must go back through ReleaseLayersInfo on every way out of the loop, the early
        // returns included. The first entry that accepts the press wins.
        pScene->GetLayersInfo(m_pEditParam ? uint32_t(*m_pEditParam) : 0, &pList);
        bool boHit = false;
        for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO) {
            // With this flag a sub-scene is entered by its area alone, without asking for
            // KV_UI_SELECT or testing its handles.
            if (p->bDocType == KV_DOC_SUBSCENE && (m_lEditFlags & KV_EDIT_FLAG_SUBSCENE_SYMMETRIC) &&
                pScene->PointInLayer(p->pLayer, ptScene)) {
                pScene->SetWorkLayer(p->pLayer);
                // The working layer is already set, so the list can go before the descent; p must
                // not be used after this.
                pScene->ReleaseLayersInfo(pList);
                DescendSubScene(pScene, 0, ptScene, modifiers);
                return;
            }
            m_boRotateDrag = false;
            bool boRotate = false;
            const unsigned char bCode = DetectLayerHandle(pScene, p->pLayer, ptScene, dMargin, modifiers, &boRotate);
            uint32_t lUIStyle = 0;
            pScene->GetLayerUIStyle(p->pLayer, &lUIStyle);
            if (bCode == 0 || !(lUIStyle & KV_UI_SELECT))
                continue;
            boHit = true;
            pScene->SetWorkLayer(p->pLayer);
            m_bHitCorner = bCode;
            m_boRotateDrag = boRotate;
            // The nested press starts by clearing m_boRotateDrag and makes its own pick, so a turn
            // found on the outer frame does not carry over.
            if (p->bDocType == KV_DOC_SUBSCENE) {
                pScene->ReleaseLayersInfo(pList);
                DescendSubScene(pScene, 0, ptScene, modifiers);
                return;
            }
            if (lUIStyle & KV_UI_DRAG) {
                StartDrag(ptScene);
                if (!HandleAllowed(bCode, boRotate, lUIStyle))
                    m_boDragging = false;
            }
            break;
        }
        // A press on nothing drops the selection unless the flag asks to keep it.
        if (!boHit && !(m_lEditFlags & KV_EDIT_FLAG_KEEP_WORK_LAYER))
            pScene->SetWorkLayer(nullptr);
        if (pList)
            pScene->ReleaseLayersInfo(pList);
        return;
    }

    if (bAction == 1) {
        // Hovering only changes the cursor; no layer is touched.
        if (!m_boDragging) {
            if (!boHandles) {
                SetCursor(pScene->PointInLayer(nullptr, ptScene) ? KV_CORNER_INSIDE : KV_CORNER_NONE, 0, QPointF(),
                          QPointF());
                return;
            }
            bool boRotate = false;
            unsigned char bCode = 0;
            if (pScene->GetLayer(0))
                bCode = DetectLayerHandle(pScene, nullptr, ptScene, CornerMarginScene(), modifiers, &boRotate);
            SetLayerCursor(pScene, boRotate ? (unsigned char)KV_CORNER_ROTATE : bCode);
            return;
        }
        // Takes the same way down as the press did, so each step is measured in the scene where
        // the drag began.
        if (IsSubScene(pScene, nullptr)) {
            DescendSubScene(pScene, 1, ptScene, modifiers);
            return;
        }
        const unsigned char bCode = m_bHitCorner;
        if (bCode == KV_CORNER_INSIDE) {
            setCursor(Qt::ClosedHandCursor);
            // Moves by the step since the last event: from (12, 8) to (15, 6) is (3, -2).
            pScene->MoveLayer(nullptr, ptScene.x() - m_ptLastScene.x(), ptScene.y() - m_ptLastScene.y());
        } else if (IsCorner(bCode) && m_boRotateDrag) {
            // Returns at once, so neither m_ptLastScene nor the signal below is touched by a turn.
            RotateWorkingLayerByCorner(pScene, ptScene);
            return;
        } else if (bCode >= 1 && bCode <= 8) {
            // After a failed resize m_ptLastScene stays where it was and no signal is sent.
            if (!ResizeWorkingLayer(pScene, ptScene, LayerRatio(pScene, bCode),
                                    m_lEditFlags & KV_EDIT_FLAG_SUBSCENE_SYMMETRIC))
                return;
        }
        m_ptLastScene = ptScene;
        emit LayerMovedByView();
        return;
    }

    // No descent is needed, because m_boDragging is the one flag for all levels.
    if (bAction == 2)
        m_boDragging = false;
}

// Follows the course of move mode but tests only the layer's body, never its handles. Resizing and
// turning come from two fingers instead, through viewportEvent and ScaleRotateWorkingLayer.
void CKvMonView5::GestureMoveMode(CKvMonScene5* pScene, unsigned char bAction, QPointF ptScene,
                                  Qt::KeyboardModifiers modifiers)
{
    if (!pScene)
        return;
    if (bAction == 0) {
        m_boRotateDrag = false;
        if (m_bSubMode == 0 || m_bSubMode == 2) {
            if (pScene->GetLayer(0)) {
                const bool boInside = pScene->PointInLayer(nullptr, ptScene);
                if (boInside && IsSubScene(pScene, nullptr)) {
                    DescendSubScene(pScene, 0, ptScene, modifiers);
                    return;
                }
                m_bHitCorner = boInside ? KV_CORNER_INSIDE : KV_CORNER_NONE;
                uint32_t lUIStyle = 0;
                pScene->GetLayerUIStyle(nullptr, &lUIStyle);
                if (boInside && (lUIStyle & KV_UI_SELECT)) {
                    if (lUIStyle & KV_UI_DRAG)
                        StartDrag(ptScene);
                    return;
                }
            }
            if (m_bSubMode == 2)
                return;
        }
        tagKV_LAYER_INFO* pList = nullptr;
        pScene->GetLayersInfo(m_pEditParam ? uint32_t(*m_pEditParam) : 0, &pList);
        bool boHit = false;
        for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO) {
            const bool boInside = pScene->PointInLayer(p->pLayer, ptScene);
            // As in move mode, the flag lets a sub-scene be entered without KV_UI_SELECT; without
            // the flag it must pass the selection test further down.
            if (p->bDocType == KV_DOC_SUBSCENE && (m_lEditFlags & KV_EDIT_FLAG_SUBSCENE_SYMMETRIC) && boInside) {
                pScene->SetWorkLayer(p->pLayer);
                pScene->ReleaseLayersInfo(pList);
                DescendSubScene(pScene, 0, ptScene, modifiers);
                return;
            }
            if (!boInside) {
                m_bHitCorner = KV_CORNER_NONE;
                continue;
            }
            m_bHitCorner = KV_CORNER_INSIDE;
            uint32_t lUIStyle = 0;
            pScene->GetLayerUIStyle(p->pLayer, &lUIStyle);
            // A layer that cannot be selected does not block the press; the search goes on with
            // the next entry.
            if (!(lUIStyle & KV_UI_SELECT))
                continue;
            boHit = true;
            pScene->SetWorkLayer(p->pLayer);
            if (p->bDocType == KV_DOC_SUBSCENE) {
                pScene->ReleaseLayersInfo(pList);
                DescendSubScene(pScene, 0, ptScene, modifiers);
                return;
            }
            if (lUIStyle & KV_UI_DRAG)
                StartDrag(ptScene);
            break;
        }
        if (!boHit && !(m_lEditFlags & KV_EDIT_FLAG_KEEP_WORK_LAYER))
            pScene->SetWorkLayer(nullptr);
        if (pList)
            pScene->ReleaseLayersInfo(pList);
        return;
    }
    if (bAction == 1) {
        if (!m_boDragging) {
            SetCursor(pScene->PointInLayer(nullptr, ptScene) ? KV_CORNER_INSIDE : KV_CORNER_NONE, 0, QPointF(),
                      QPointF());
            return;
        }
        if (IsSubScene(pScene, nullptr)) {
            DescendSubScene(pScene, 1, ptScene, modifiers);
            return;
        }
        if (m_bHitCorner == KV_CORNER_INSIDE) {
            setCursor(Qt::ClosedHandCursor);
            pScene->MoveLayer(nullptr, ptScene.x() - m_ptLastScene.x(), ptScene.y() - m_ptLastScene.y());
        }
        m_ptLastScene = ptScene;
        emit LayerMovedByView();
        return;
    }
    if (bAction == 2)
        m_boDragging = false;
}

// ---- Touch ---------------------------------------------------------------------------

bool CKvMonView5::viewportEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only these three touch events are handled here; everything else keeps the normal view
    // behaviour.
    if (type != QEvent::TouchBegin && type != QEvent::TouchUpdate && type != QEvent::TouchEnd)
        return QGraphicsView::viewportEvent(event);

    if (type == QEvent::TouchBegin)
        emit TouchBegin();
    else if (type == QEvent::TouchUpdate)
        emit TouchUpdate();
    else
        emit TouchEnd();

    const QTouchEvent* pTouch = static_cast<QTouchEvent*>(event);
    const QList<QEventPoint>& points = pTouch->points();
    // Each step is measured from the positions of the previous touch event
    // of the same fingers (a finger lifted without moving has not moved,
    // whatever its last position says).
    QHash<int, QPointF> previous;
    // The swap empties the member, which is then refilled with the fingers of this event only.
    // After TouchEnd it stays empty, so the next touch does not measure from old positions.
    previous.swap(m_touchPositions);
    if (type != QEvent::TouchEnd)
        for (const QEventPoint& point : points)
            m_touchPositions.insert(point.id(), point.position());
    if (points.size() == 2) {
        const QEventPoint& a = points.first();
        const QEventPoint& b = points.last();
        const QLineF now(a.position(), b.position());
        // A finger with no stored position falls back to the one Qt reports as its last.
        const QLineF before(previous.value(a.id(), a.lastPosition()), previous.value(b.id(), b.lastPosition()));
        // A pair that was on one spot has no scale; it only turns.
        const float fScale = before.length() > 0 ? float(now.length() / before.length()) : 0.0f;
        // angleTo gives 0 up to 360 degrees, never a negative value: a clockwise turn of 10
        // degrees on the screen yields 10, a counter-clockwise one 350.
        const float fAngle = float(now.angleTo(before));
        // The mode decides the target and the flags needed. Outside page and gesture mode the
        // pinch needs the rotate flag, even for scaling; ScaleRotate then checks each flag again
        // for its own part.
        if (m_bEditMode == KV_EDIT_PAGE && m_bSubMode == 1)
            ScaleRotateSubSceneBottomImage(fScale, fAngle);
        else if (m_bEditMode == KV_EDIT_GESTURE_MOVE) {
            if (m_lEditFlags & (KV_EDIT_FLAG_RESIZE | KV_EDIT_FLAG_ROTATE))
                ScaleRotateWorkingLayer(fScale, fAngle);
        } else if (m_lEditFlags & KV_EDIT_FLAG_ROTATE)
            ScaleRotateWorkingLayer(fScale, fAngle);
    }
    // Taking TouchBegin is what makes Qt deliver the updates and the end that follow.
    return true;
}

namespace {

void ScaleRotate(CKvMonScene5* pScene, void* pLayer, long lFlags, float fScale, float fAngle)
{
    if (!pScene || !pLayer)
        return;
    // A scale of 0 marks a finger pair without a usable distance and is skipped, as it would
    // collapse the layer.
    if ((lFlags & KV_EDIT_FLAG_RESIZE) && fScale > 0)
        pScene->ScaleLayer(pLayer, fScale, fScale, false);
    // An angle just below 360 can round to exactly 360 as a float; that is a full turn, so nothing
    // is done.
    if ((lFlags & KV_EDIT_FLAG_ROTATE) && fAngle != 360.0f)
        pScene->RotateLayer(pLayer, fAngle, false);
}

} // namespace

void CKvMonView5::ScaleRotateWorkingLayer(float fScale, float fAngle)
{
    if (!m_pMonScene)
        return;
    // A focused sub-scene takes the gesture for its own working layer. If it has none, nothing
    // happens; the outer layer is not used instead. An index of -1 means no focus.
    const int iFocus = m_pMonScene->GetFocusSubSceneIndex();
    if (iFocus != -1) {
        CKvMonScene5* pNested = nullptr;
        if (m_pMonScene->GetSubScene(iFocus, &pNested) == 1 && pNested)
            ScaleRotate(pNested, pNested->GetLayer(0), m_lEditFlags, fScale, fAngle);
        return;
    }
    ScaleRotate(m_pMonScene, m_pMonScene->GetLayer(0), m_lEditFlags, fScale, fAngle);
}

// Layer 1 of the focused sub-scene is its bottom picture. Without a focused sub-scene there is no
// fallback, so the slot itself is never scaled here.
void CKvMonView5::ScaleRotateSubSceneBottomImage(float fScale, float fAngle)
{
    if (!m_pMonScene)
        return;
    const int iFocus = m_pMonScene->GetFocusSubSceneIndex();
    if (iFocus == -1)
        return;
    CKvMonScene5* pNested = nullptr;
    if (m_pMonScene->GetSubScene(iFocus, &pNested) == 1 && pNested)
        ScaleRotate(pNested, pNested->GetLayer(1), m_lEditFlags, fScale, fAngle);
}
