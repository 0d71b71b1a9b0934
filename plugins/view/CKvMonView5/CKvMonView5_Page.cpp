// Page edit (slots of a page moved and resized, or their pictures panned),
// garnish stamping, and album edit (slots, texts and other layers moved,
// resized and turned without descending into the slots).

#include "CKvMonView5.h"

#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonScene5.h"

#include <algorithm>

namespace {

// The even codes 2 to 8 fail this test, and AlbumDetect turns them into a body hit when only
// turning is enabled.
bool IsCorner(unsigned char b)
{
    return b == 1 || b == 3 || b == 5 || b == 7;
}

// The nested scene and its bottom picture of a slot that is the working layer.
bool SlotPicture(CKvMonScene5* pScene, CKvMonScene5** ppNested, void** ppPicture)
{
    unsigned char bDocType = 0;
    // The type check has to come first: it is what makes the cast of the document pointer to a
    // scene valid. The two results may be used only after a return of true.
    if (pScene->GetLayerDocType(nullptr, &bDocType) != 1 || bDocType != KV_DOC_SUBSCENE)
        return false;
    void* pDoc = nullptr;
    if (pScene->GetLayerDoc(nullptr, &pDoc) != 1 || !pDoc)
        return false;
    *ppNested = static_cast<CKvMonScene5*>(pDoc);
    *ppPicture = (*ppNested)->GetLayer(1);
    return *ppPicture != nullptr;
}

} // namespace

// ---- Page edit -----------------------------------------------------------------------

void CKvMonView5::PageEditMode(unsigned char bAction, QPointF ptScene)
{
    // Works on the page's own layers. Sub mode 0 moves or resizes a slot, sub mode 1 pans the
    // picture inside it; in other sub modes a press only selects and a move does nothing.
    if (!m_pMonScene)
        return;
    CKvMonScene5* pScene = m_pMonScene;

    if (bAction == 0) {
        tagKV_LAYER_INFO* pList = nullptr;
        pScene->GetLayersInfo(0x08, &pList);
        for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO) {
            uint32_t lUIStyle = 0;
            pScene->GetLayerUIStyle(p->pLayer, &lUIStyle);
            // The point must lie inside the layer, so a handle's margin outside the slot does not
            // select it. A press that hits nothing leaves the working layer as it was.
            if (!pScene->PointInLayer(p->pLayer, ptScene) || !(lUIStyle & KV_UI_SELECT))
                continue;
            // Must come before the corner test and the focus lookup, which both work on the
            // current selection.
            pScene->SetWorkLayer(p->pLayer);
            if (m_bSubMode == 0 && (m_lEditFlags & (KV_EDIT_FLAG_KEEP_WORK_LAYER | KV_EDIT_FLAG_RESIZE))) {
                unsigned char bCode = 0;
                pScene->DetectLayerCorner(nullptr, ptScene, CornerMarginScene(), &bCode);
                // Without the resize flag a hit on any handle counts as the body, so pulling at
                // the frame moves the slot.
                if (!(m_lEditFlags & KV_EDIT_FLAG_RESIZE) && bCode != 0)
                    bCode = KV_CORNER_INSIDE;
                m_bHitCorner = bCode;
                StartDrag(ptScene);
            } else if (m_bSubMode == 1 && (m_lEditFlags & KV_EDIT_FLAG_KEEP_WORK_LAYER)) {
                CKvMonScene5* pNested = nullptr;
                const int iFocus = pScene->GetFocusSubSceneIndex();
                // Panning starts only if the focused slot really holds a bottom picture.
                if (iFocus != -1 && pScene->GetSubScene(iFocus, &pNested) == 1 && pNested && pNested->GetLayer(1))
                    StartDrag(ptScene);
            }
            break;
        }
        if (pList)
            pScene->ReleaseLayersInfo(pList);
        return;
    }

    if (bAction == 1) {
        if (m_bSubMode == 1) {
            if (!m_boDragging)
                return;
            CKvMonScene5* pNested = nullptr;
            const int iFocus = pScene->GetFocusSubSceneIndex();
            // The step on the page is applied to the picture unchanged, while the slot stays in
            // place. This path sends no LayerMovedByView.
            if (iFocus != -1 && pScene->GetSubScene(iFocus, &pNested) == 1 && pNested)
                pNested->MoveLayer(pNested->GetLayer(1), ptScene.x() - m_ptLastScene.x(),
                                   ptScene.y() - m_ptLastScene.y());
            m_ptLastScene = ptScene;
            return;
        }
        if (m_bSubMode != 0)
            return;
        if (!m_boDragging) {
            if (!(m_lEditFlags & (KV_EDIT_FLAG_KEEP_WORK_LAYER | KV_EDIT_FLAG_RESIZE)))
                return;
            // Repeats the mapping of the press, so the cursor shows what a drag from here would
            // do.
            unsigned char bCode = 0;
            if (pScene->GetLayer(0))
                pScene->DetectLayerCorner(nullptr, ptScene, CornerMarginScene(), &bCode);
            if (!(m_lEditFlags & KV_EDIT_FLAG_RESIZE) && bCode != 0)
                bCode = KV_CORNER_INSIDE;
            SetLayerCursor(pScene, bCode);
            return;
        }
        const unsigned char bCode = m_bHitCorner;
        if (bCode == KV_CORNER_INSIDE) {
            setCursor(Qt::ClosedHandCursor);
            pScene->MoveLayer(nullptr, ptScene.x() - m_ptLastScene.x(), ptScene.y() - m_ptLastScene.y());
        } else if (bCode >= 1 && bCode <= 8) {
            // Here KV_EDIT_FLAG_ROTATE drives the last argument; move mode and album edit use
            // KV_EDIT_FLAG_SUBSCENE_SYMMETRIC for it. A failed resize keeps m_ptLastScene and
            // sends no signal.
            if (!ResizeWorkingLayer(pScene, ptScene, LayerRatio(pScene, bCode), m_lEditFlags & KV_EDIT_FLAG_ROTATE))
                return;
        }
        m_ptLastScene = ptScene;
        emit LayerMovedByView();
        return;
    }

    if (bAction == 2)
        m_boDragging = false;
}

// ---- Garnish ---------------------------------------------------------------------------

void CKvMonView5::GarnishEditMode(unsigned char bAction, QPointF ptScene)
{
    // Each press adds one stamp; moves and releases do nothing, so dragging does not draw a trail.
    // Both the picture and the stamp settings must be set.
    if (bAction != 0 || !m_pMonScene || !m_pBmpDoc || !m_pGarnishParam)
        return;
    const double W = m_pBmpDoc->GetImageWidth();
    const double H = m_pBmpDoc->GetImageHeight();
    // An empty picture has no proportions, and the divisions below need both sides above zero.
    if (W <= 0 || H <= 0)
        return;
    // The stamp's longer side is fSize; the other follows the picture.
    const double dSize = m_pGarnishParam->fSize;
    // With fSize 100 a picture of 400 x 200 gives a stamp of 100 x 50, and one of 200 x 400 gives
    // 50 x 100.
    const double dWidth = W >= H ? dSize : dSize * W / H;
    const double dHeight = W >= H ? dSize * H / W : dSize;
    m_pMonScene->AddLayerDoc(ptScene.x(), ptScene.y(), dWidth, dHeight, m_pGarnishParam->fAngle, KV_DOC_GARNISH,
                             m_pBmpDoc, 0x3f, m_pGarnishParam->bAboveTemplate ? 4 : 0, QString(), 0);
}

// ---- Album edit --------------------------------------------------------------------------

unsigned char CKvMonView5::AlbumDetect(void* pLayer, QPointF pt, double dMargin, Qt::KeyboardModifiers modifiers,
                                       bool* pboRotate) const
{
    *pboRotate = false;
    // Turns the scene's raw hit code into what album edit may do with it, reporting a turn
    // separately through pboRotate. The press stores both results, and the drag later depends on
    // the pair.
    const bool boResize = m_lEditFlags & KV_EDIT_FLAG_RESIZE;
    const bool boRotate = m_lEditFlags & KV_EDIT_FLAG_ROTATE;
    // With neither flag there are no handles to grab, only the body. KV_EDIT_FLAG_ROTATE_ANY has
    // no effect in that case either.
    if (!boResize && !boRotate)
        return m_pMonScene->PointInLayer(pLayer, pt) ? KV_CORNER_INSIDE : KV_CORNER_NONE;
    unsigned char bCode = 0;
    if (m_pMonScene->NewDetectLayerCorner(pLayer, pt, dMargin, &bCode, dMargin / 2) != 1)
        bCode = 0;
    if (boRotate) {
        if (bCode == KV_CORNER_ROTATE) {
            *pboRotate = true;
        } else if (!boResize) {
            // With turning alone a corner turns and an edge moves: code 3 stays 3 with *pboRotate
            // set, code 4 becomes KV_CORNER_INSIDE. With resizing enabled as well, a corner
            // resizes unless Ctrl is held.
            if (IsCorner(bCode))
                *pboRotate = true;
            else if (bCode == 2 || bCode == 4 || bCode == 6 || bCode == 8)
                bCode = KV_CORNER_INSIDE;
        } else if (IsCorner(bCode) && (modifiers & Qt::ControlModifier)) {
            *pboRotate = true;
        }
    }
    // Any hit, even on the body, becomes a turn. Code 1 is used because the drag takes its turning
    // branch only for a corner or KV_CORNER_ROTATE; this comes last so that it overrides the
    // mapping above.
    if ((m_lEditFlags & KV_EDIT_FLAG_ROTATE_ANY) && bCode != 0) {
        bCode = 1;
        *pboRotate = true;
    }
    return bCode;
}

// A slot is treated as one layer of the page and is never descended into. Its picture is reached
// through SlotPicture when a drag has to pan or turn it or fit it to the slot.
void CKvMonView5::AlbumEditMode(unsigned char bAction, QPointF ptScene, Qt::KeyboardModifiers modifiers)
{
    if (!m_pMonScene)
        return;
    CKvMonScene5* pScene = m_pMonScene;
    const bool boHandles = m_lEditFlags & (KV_EDIT_FLAG_RESIZE | KV_EDIT_FLAG_ROTATE);

    // Reads the members at the time of the call, so it may run only once m_boRotateDrag and
    // m_bHitCorner are settled for this press.
    auto pressCursor = [&]() {
        if (m_boRotateDrag)
            SetCursor(KV_CORNER_ROTATE, 0, QPointF(), QPointF());
        else
            SetLayerCursor(pScene, m_bHitCorner);
    };

    if (bAction == 0) {
        m_boRotateDrag = false;
        const double dMargin = CornerMarginScene();
        // The working layer gets the press first in sub modes 0 and 2; mode 2 never looks further.
        if (m_bSubMode == 0 || m_bSubMode == 2) {
            if (pScene->GetLayer(0)) {
                bool boRotate = false;
                unsigned char bCode = AlbumDetect(nullptr, ptScene, dMargin, modifiers, &boRotate);
                uint32_t lUIStyle = 0;
                pScene->GetLayerUIStyle(nullptr, &lUIStyle);
                if (bCode != 0 && (lUIStyle & KV_UI_SELECT)) {
                    m_boRotateDrag = boRotate;
                    // The first step of a turn is measured from the press, so the layer does not
                    // jump when the drag begins.
                    if (boRotate)
                        m_ptRotateFrom = ptScene;
                    m_bHitCorner = bCode;
                    if (!(lUIStyle & KV_UI_DRAG))
                        return;
                    StartDrag(ptScene);
                    if (IsCorner(bCode) && boRotate) {
                        if (!(lUIStyle & KV_UI_ROTATE))
                            m_boDragging = false;
                    } else if (bCode >= 1 && bCode <= 8 && !(lUIStyle & KV_UI_RESIZE)) {
                        // On the layer already selected, a handle that may not resize becomes a
                        // plain move. A layer picked from the list below gets no drag at all in
                        // the same case.
                        m_bHitCorner = KV_CORNER_INSIDE;
                    }
                    pressCursor();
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
            m_boRotateDrag = false;
            bool boRotate = false;
            const unsigned char bCode = AlbumDetect(p->pLayer, ptScene, dMargin, modifiers, &boRotate);
            uint32_t lUIStyle = 0;
            pScene->GetLayerUIStyle(p->pLayer, &lUIStyle);
            // Layers that are missed or not selectable are passed over, so a later entry can still
            // take the press.
            if (bCode == 0 || !(lUIStyle & KV_UI_SELECT))
                continue;
            boHit = true;
            m_boRotateDrag = boRotate;
            if (boRotate)
                m_ptRotateFrom = ptScene;
            m_bHitCorner = bCode;
            pScene->SetWorkLayer(p->pLayer);
            if (lUIStyle & KV_UI_DRAG) {
                StartDrag(ptScene);
                if (IsCorner(bCode) && boRotate) {
                    if (!(lUIStyle & KV_UI_ROTATE))
                        m_boDragging = false;
                } else if (bCode >= 1 && bCode <= 8 && !(lUIStyle & KV_UI_RESIZE)) {
                    // The layer is now selected, but this press does not move it; the next press
                    // on it goes through the working layer branch above.
                    m_boDragging = false;
                }
            }
            break;
        }
        // A press on nothing clears the selection unless the flag asks to keep it.
        if (!boHit && !(m_lEditFlags & KV_EDIT_FLAG_KEEP_WORK_LAYER))
            pScene->SetWorkLayer(nullptr);
        if (pList)
            pScene->ReleaseLayersInfo(pList);
        if (m_boDragging)
            pressCursor();
        return;
    }

    if (bAction == 1) {
        if (!m_boDragging) {
            if (!boHandles) {
                SetCursor(pScene->PointInLayer(nullptr, ptScene) ? KV_CORNER_INSIDE : KV_CORNER_NONE, 0, QPointF(),
                          QPointF());
                return;
            }
            unsigned char bCode = 0;
            if (pScene->GetLayer(0))
                pScene->NewDetectLayerCorner(nullptr, ptScene, CornerMarginScene(), &bCode, CornerMarginScene() / 2);
            const bool boResize = m_lEditFlags & KV_EDIT_FLAG_RESIZE;
            const bool boRotate = m_lEditFlags & KV_EDIT_FLAG_ROTATE;
            // The same rules as in AlbumDetect, but a turn is written into the code itself,
            // because only the cursor needs it here.
            if (boRotate && !boResize) {
                if (IsCorner(bCode))
                    bCode = KV_CORNER_ROTATE;
                else if (bCode == 2 || bCode == 4 || bCode == 6 || bCode == 8)
                    bCode = KV_CORNER_INSIDE;
            } else if (boRotate && boResize && IsCorner(bCode) && (modifiers & Qt::ControlModifier)) {
                bCode = KV_CORNER_ROTATE;
            }
            uint32_t lUIStyle = 0;
            pScene->GetLayerUIStyle(nullptr, &lUIStyle);
            // A layer without KV_UI_RESIZE shows the body cursor on its handles, matching the move
            // that a press there would start.
            if (bCode >= 1 && bCode <= 8 && !(lUIStyle & KV_UI_RESIZE))
                bCode = KV_CORNER_INSIDE;
            SetLayerCursor(pScene, bCode);
            return;
        }

        const unsigned char bCode = m_bHitCorner;
        CKvMonScene5* pNested = nullptr;
        void* pPicture = nullptr;
        // Looked up again at every step; it decides whether a turn or body drag acts on the
        // picture or on the layer itself.
        const bool boSlotPicture = SlotPicture(pScene, &pNested, &pPicture);

        if ((IsCorner(bCode) || bCode == KV_CORNER_ROTATE) && m_boRotateDrag) {
            double cx = 0, cy = 0, w = 0, h = 0;
            float a = 0;
            if (boSlotPicture) {
                // The picture turns about its own centre, seen on the page.
                QPointF ptTopLeft;
                pScene->GetLayerCornerPoint(nullptr, 1, &ptTopLeft);
                if (pNested->GetLayerPosInfo(pPicture, &cx, &cy, &w, &h, &a) == 1) {
                    // The nested centre is shifted by the slot's corner to compare it with the
                    // pointer: (40, 30) in a slot at (200, 100) is (240, 130) on the page. Only
                    // the angle uses this point; the picture is written back with its own nested
                    // centre.
                    const QPointF c = QPointF(cx, cy) + ptTopLeft;
                    const double dNew = double(a) + DirectionAngle(c, ptScene) - DirectionAngle(c, m_ptRotateFrom);
                    pNested->SetLayerPosInfo(pPicture, cx, cy, w, h, float(dNew));
                }
            } else if (pScene->GetLayerPosInfo(nullptr, &cx, &cy, &w, &h, &a) == 1) {
                const QPointF c(cx, cy);
                // The layer turns by the change in the pointer's direction: at 15 degrees, a
                // pointer going from 40 to 55 gives 30.
                const double dNew = double(a) + DirectionAngle(c, ptScene) - DirectionAngle(c, m_ptRotateFrom);
                pScene->SetLayerPosInfo(nullptr, cx, cy, w, h, float(dNew));
            }
            // The angle is read afresh at each step, so the start must move along or the earlier
            // part of the turn would be added again.
            m_ptRotateFrom = ptScene;
            return;
        }
        if (bCode >= 1 && bCode <= 8) {
            // The slot is resized first, because the picture check below needs its new size.
            if (!ResizeWorkingLayer(pScene, ptScene, LayerRatio(pScene, bCode),
                                    m_lEditFlags & KV_EDIT_FLAG_SUBSCENE_SYMMETRIC))
                return;
            if (boSlotPicture) {
                double sx = 0, sy = 0, W = 0, H = 0, cx = 0, cy = 0, w = 0, h = 0;
                float sa = 0, a = 0;
                pScene->GetLayerPosInfo(nullptr, &sx, &sy, &W, &H, &sa);
                // Applies only when the slot has outgrown the picture on at least one side; a
                // shrinking slot leaves the picture alone.
                if (pNested->GetLayerPosInfo(pPicture, &cx, &cy, &w, &h, &a) == 1 && w > 0 && h > 0 &&
                    (W > w || H > h)) {
                    // The picture grows to cover the slot again.
                    const float k = std::max(float(W / w), float(H / h));
                    if (k != 1.0f)
                        pNested->SetLayerPosInfo(pPicture, cx, cy, w * k, h * k, a);
                }
            }
        } else if (bCode == KV_CORNER_INSIDE) {
            // Dragging the body of a slot pans its picture; the slot itself moves only when taken
            // by its border, in the next branch.
            if (boSlotPicture)
                pNested->MoveLayer(pPicture, ptScene.x() - m_ptLastScene.x(), ptScene.y() - m_ptLastScene.y());
            else
                pScene->MoveLayer(nullptr, ptScene.x() - m_ptLastScene.x(), ptScene.y() - m_ptLastScene.y());
        } else if (bCode == KV_CORNER_BORDER) {
            pScene->MoveLayer(nullptr, ptScene.x() - m_ptLastScene.x(), ptScene.y() - m_ptLastScene.y());
        }
        m_ptLastScene = ptScene;
        emit LayerMovedByView();
        return;
    }

    if (bAction == 2) {
        SetCursor(KV_CORNER_NONE, 0, QPointF(), QPointF());
        // The finishing work below belongs to a real drag; a release without one only resets the
        // cursor.
        if (!m_boDragging)
            return;
        m_boDragging = false;
        unsigned char bDocType = 0;
        if (pScene->GetLayerDocType(nullptr, &bDocType) != 1)
            return;
        if (bDocType == KV_DOC_TEXT) {
            void* pDoc = nullptr;
            double cx = 0, cy = 0, w = 0, h = 0;
            float a = 0;
            if (pScene->GetLayerDoc(nullptr, &pDoc) != 1 || !pDoc ||
                pScene->GetLayerPosInfo(nullptr, &cx, &cy, &w, &h, &a) != 1)
                return;
            CKVTextDoc5* pText = static_cast<CKVTextDoc5*>(pDoc);
            const QImage image = pText->getImage();
            if (image.width() <= 0 || image.height() <= 0)
                return; // no rendering, no scale: the point size stays
            // Turns the stretched box into a font size. A rendering of 200 x 50 in a box of 300 x
            // 100 gives k = 2, so 12 points become 24. The conversion to int cuts off fractions:
            // 15.6 becomes 15.
            const float k = std::max(float(w / image.width()), float(h / image.height()));
            KV_TextDoc prop;
            prop.lFlags = KV_TEXTDOC_ALL;
            pText->getProperty(&prop);
            // Set again so that the write covers all properties whatever getProperty left in the
            // flags.
            prop.lFlags = KV_TEXTDOC_ALL;
            prop.iPointSize = int(float(prop.iPointSize) * k);
            pText->setProperty(&prop);
            // Puts back the box read before the text was changed, so the layer keeps the place,
            // size and angle the user dragged it to.
            pScene->SetLayerPosInfo(nullptr, cx, cy, w, h, a);
        } else if (bDocType == KV_DOC_SUBSCENE) {
            if (m_lEditFlags & KV_EDIT_FLAG_SCALE_MASK) {
                if (pScene->ScaleSubSceneMask(pScene->GetFocusSubSceneIndex()) == 1)
                    pScene->update(QRectF());
            }
            void* pDoc = nullptr;
            if (pScene->GetLayerDoc(nullptr, &pDoc) == 1 && pDoc) {
                CKvMonScene5* pNestedScene = static_cast<CKvMonScene5*>(pDoc);
                // Fits the slot's layer 2, if it has one, after every finished drag of a slot,
                // whether or not the mask was scaled.
                if (void* pForeground = pNestedScene->GetLayer(2))
                    pNestedScene->FitLayer(pForeground, 2);
            }
        }
    }
}
