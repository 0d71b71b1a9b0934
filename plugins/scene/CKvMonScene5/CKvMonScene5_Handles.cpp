// Grips, hit tests and the plain attributes of layers.

#include "CKvMonScene5.h"

#include "CKvMonItem.h"
#include "CMyMonWidget.h"

#include <QRegion>

namespace {

// Grip points in item coordinates; false for codes without a point.
bool GripPoint(bool boItem, double W, double H, unsigned char bCorner, QPointF* pPoint)
{
    // A layer item halves and quarters in whole pixels.
    const double dHalfW = boItem ? double(int(W) / 2) : W / 2;
    // Integer division drops the half unit for a layer item: a height of 101 gives 50 here, while
    // a widget of the same height gets 50.5.
    const double dHalfH = boItem ? double(int(H) / 2) : H / 2;
    const double dQuarterH = boItem ? double(int(H) / 4) : H / 4;
    // Codes 1 to 8 run clockwise from the top left corner, odd ones on corners and even ones on
    // edge middles. Code 10 lies on the vertical centre line, a quarter of the height down.
    switch (bCorner) {
    case 1:
        *pPoint = QPointF(0, 0);
        return true;
    case 2:
        *pPoint = QPointF(dHalfW, 0);
        return true;
    case 3:
        *pPoint = QPointF(W, 0);
        return true;
    case 4:
        *pPoint = QPointF(W, dHalfH);
        return true;
    case 5:
        *pPoint = QPointF(W, H);
        return true;
    case 6:
        *pPoint = QPointF(dHalfW, H);
        return true;
    case 7:
        *pPoint = QPointF(0, H);
        return true;
    case 8:
        *pPoint = QPointF(0, dHalfH);
        return true;
    case 10:
        *pPoint = QPointF(dHalfW, dQuarterH);
        return true;
    default:
        return false;
    }
}

} // namespace

// The layer's item, its size in item coordinates and whether it is a layer item.
static QGraphicsItem* LayerGeometry(CKvMonItem* pItem, CMyMonWidget* pWidget, double* pW, double* pH)
{
    if (pItem) {
        *pW = pItem->GetOrgWidth();
        *pH = pItem->GetOrgHeight();
        return pItem;
    }
    if (pWidget) {
        // Only the size is wanted, so the two centre outputs are passed as null.
        pWidget->GetLayerPosition(nullptr, nullptr, pW, pH);
        return pWidget;
    }
    return nullptr;
}

// Returns -2 for a null output or a layer without an item. A code without a grip still returns 1
// and leaves the caller's point as it was, so callers should preset it.
int CKvMonScene5::GetLayerCornerPoint(void* pLayer, unsigned char bCorner, QPointF* pScenePoint)
{
    if (!pScenePoint)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    double W = 0, H = 0;
    QGraphicsItem* pGraphics = LayerGeometry(NodeMonItem(pNode), NodeWidget(pNode), &W, &H);
    if (!pGraphics)
        return -2;
    QPointF pt;
    if (GripPoint(NodeMonItem(pNode) != nullptr, W, H, bCorner, &pt))
        *pScenePoint = pGraphics->mapToScene(pt);
    return 1;
}

// Builds the hit area of grip 1 to 8 as a scene polygon. The rectangle is laid out in item
// coordinates, pushed inward from the edge it belongs to, and then mapped, so it follows the
// layer's rotation.
int CKvMonScene5::GetLayerCornerPolygon(void* pLayer, unsigned char bCorner, QPolygonF* pCornerPolygon,
                                        double dMargin)
{
    if (!pCornerPolygon)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    const bool boItem = NodeMonItem(pNode) != nullptr;
    double W = 0, H = 0;
    QGraphicsItem* pGraphics = LayerGeometry(NodeMonItem(pNode), NodeWidget(pNode), &W, &H);
    if (!pGraphics)
        return -2;
    double sx = 1, sy = 1;
    GetLayerScale(pNode, &sx, &sy);
    // The margin is given in scene units, so it is divided by the layer's scale before mapping
    // scales it back. With dMargin 10 and a scale of 0.5 the rectangle is 20 item units wide and
    // again 10 in the scene. A scale of 0 would divide by zero and keeps the margin unscaled.
    const double mx = sx != 0 ? dMargin / sx : dMargin;
    const double my = sy != 0 ? dMargin / sy : dMargin;
    const double dHalfW = boItem ? double(int(W) / 2) : W / 2;
    const double dHalfH = boItem ? double(int(H) / 2) : H / 2;
    QPointF tl;
    switch (bCorner) {
    case 1:
        tl = QPointF(0, 0);
        break;
    case 2:
        // Edge grips are centred on the middle of their edge: with W 200 and mx 20 this one spans
        // 90 to 110.
        tl = QPointF(dHalfW - mx / 2, 0);
        break;
    case 3:
        tl = QPointF(W - mx, 0);
        break;
    case 4:
        tl = QPointF(W - mx, dHalfH - my / 2);
        break;
    case 5:
        tl = QPointF(W - mx, H - my);
        break;
    case 6:
        tl = QPointF(dHalfW - mx / 2, H - my);
        break;
    case 7:
        tl = QPointF(0, H - my);
        break;
    case 8:
        tl = QPointF(0, dHalfH - my / 2);
        break;
    // Other codes, 10 among them, leave the caller's polygon untouched.
    default:
        return 1;
    }
    *pCornerPolygon = pGraphics->mapToScene(QRectF(tl.x(), tl.y(), mx, my));
    return 1;
}

// Reports 0 for a miss, 9 for the layer's body and 1 to 8 for a grip. The body is tested first, so
// a grip hit replaces the 9.
int CKvMonScene5::DetectLayerCorner(void* pLayer, QPointF ptScene, double dMargin, unsigned char* pbCorner)
{
    if (!pbCorner)
        return -2;
    *pbCorner = 0;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    double W = 0, H = 0;
    QGraphicsItem* pGraphics = LayerGeometry(NodeMonItem(pNode), NodeWidget(pNode), &W, &H);
    if (!pGraphics)
        return -2;
    if (pGraphics->mapToScene(QRectF(0, 0, W, H)).containsPoint(ptScene, Qt::OddEvenFill))
        *pbCorner = 9;
    // On a small layer the grip rectangles overlap, and the lowest code wins because the loop
    // stops at the first hit. A 10 by 10 layer at scale 1 with a margin of 10 reports 1 for points
    // well inside it.
    for (unsigned char bCode = 1; bCode <= 8; ++bCode) {
        QPolygonF polygon;
        if (GetLayerCornerPolygon(pNode, bCode, &polygon, dMargin) == 1 &&
            polygon.containsPoint(ptScene, Qt::OddEvenFill)) {
            *pbCorner = bCode;
            break;
        }
    }
    return 1;
}

int CKvMonScene5::NewDetectLayerCorner(void* pLayer, QPointF ptScene, double dMargin, unsigned char* pbCorner,
                                       double dBorderMargin)
{
    const int iRet = DetectLayerCorner(pLayer, ptScene, dMargin, pbCorner);
    // Only a body hit is refined further; a miss, a grip or an error goes back unchanged.
    if (iRet != 1 || *pbCorner != 9)
        return iRet;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    QPointF pt;
    GetLayerCornerPoint(pNode, 10, &pt);
    // The point is already in scene coordinates, so this circle does not shrink or grow with the
    // layer. For a point at 100, 50 and a margin of 10 it fills the square from 95, 45 with a side
    // of 10.
    const QRegion ellipse(int(pt.x() - dMargin / 2), int(pt.y() - dMargin / 2), int(dMargin), int(dMargin),
                          QRegion::Ellipse);
    if (ellipse.contains(QPoint(int(ptScene.x()), int(ptScene.y())))) {
        *pbCorner = 10;
        return 1;
    }
    if (CMyMonWidget* pWidget = NodeWidget(pNode)) {
        double w = 0, h = 0;
        pWidget->GetLayerPosition(nullptr, nullptr, &w, &h);
        // Code 11 is the band between the widget's edge and this inner rectangle. A 200 by 100
        // widget with a border margin of 5 has an inner part of 190 by 90. Layer items have no
        // such band and stay at 9.
        const QPolygonF inner = pWidget->mapToScene(
            QRectF(dBorderMargin, dBorderMargin, w - 2 * dBorderMargin, h - 2 * dBorderMargin));
        if (!inner.containsPoint(ptScene, Qt::OddEvenFill))
            *pbCorner = 11;
    }
    return 1;
}

// Swaps the layer with its direct neighbour. The list runs from the top layer down, so pPrevious
// is the layer above. Returns 0 when there is no neighbour or the neighbour is a foreground or
// background layer that has to keep its end of the stack.
int CKvMonScene5::ChangeLayerLevel(void* pLayer, bool boUp)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (!NodeItem(pNode))
        return -2;
    tagKV_SCENE_LAYER* pUpper = nullptr;
    tagKV_SCENE_LAYER* pLower = nullptr;
    if (boUp) {
        tagKV_SCENE_LAYER* p = pNode->pPrevious;
        if (!p || (NodeStyle(p) & KV_LAYER_STYLE_FOREGROUND))
            return 0;
        pUpper = p;
        pLower = pNode;
    } else {
        tagKV_SCENE_LAYER* n = pNode->pNext;
        if (!n || (NodeStyle(n) & KV_LAYER_STYLE_BACKGROUND))
            return 0;
        pUpper = pNode;
        pLower = n;
    }
    // The outer neighbours are saved before any link is overwritten. The order A, upper, lower, B
    // becomes A, lower, upper, B.
    tagKV_SCENE_LAYER* pAbove = pUpper->pPrevious;
    tagKV_SCENE_LAYER* pBelow = pLower->pNext;
    pLower->pPrevious = pAbove;
    if (pAbove)
        pAbove->pNext = pLower;
    else
        m_pTopSceneLayer = pLower;
    pLower->pNext = pUpper;
    pUpper->pPrevious = pLower;
    pUpper->pNext = pBelow;
    if (pBelow)
        pBelow->pPrevious = pUpper;
    QGraphicsItem* pU = NodeItem(pUpper);
    QGraphicsItem* pL = NodeItem(pLower);
    if (pU && pL) {
        // Exchanging the two z values keeps the drawing order in step with the list without
        // touching any other layer.
        const qreal z = pU->zValue();
        pU->setZValue(pL->zValue());
        pL->setZValue(z);
    }
    return 1;
}

void* CKvMonScene5::GetLayerFromLayerID(uint32_t lLayerID)
{
    // NodeLayerID gives 0 for a node without an item, so 0 cannot serve as a search key. The walk
    // covers the top level list and does not enter child lists.
    if (lLayerID == 0)
        return nullptr;
    for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext) {
        if (NodeLayerID(p) == lLayerID)
            return p;
    }
    return nullptr;
}

int CKvMonScene5::GetLayerID(void* pLayer, uint32_t* plLayerID)
{
    if (!plLayerID)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    // Without this test a missing layer would report ID 0 as a success.
    if (!NodeItem(pNode))
        return -2;
    *plLayerID = NodeLayerID(pNode);
    return 1;
}

int CKvMonScene5::SetLayerName(void* pLayer, QString strName)
{
    CKvMonItem* pItem = NodeMonItem(GetSceneLayer(pLayer));
    if (!pItem)
        return -2;
    pItem->SetName(strName);
    return 1;
}

int CKvMonScene5::GetLayerName(void* pLayer, QString* pstrName)
{
    if (!pstrName)
        return -2;
    CKvMonItem* pItem = NodeMonItem(GetSceneLayer(pLayer));
    if (!pItem)
        return -2;
    *pstrName = pItem->GetName();
    return 1;
}

int CKvMonScene5::ShowLayer(void* pLayer, bool boShow)
{
    CKvMonItem* pItem = NodeMonItem(GetSceneLayer(pLayer));
    if (!pItem)
        return -2;
    // Only the item's visibility changes; the node keeps its place in the list and may remain the
    // work layer.
    pItem->setVisible(boShow);
    return 1;
}

int CKvMonScene5::GetLayerClipPosition(void* pLayer, double* pdCenterX, double* pdCenterY, double* pdWidth,
                                       double* pdHeight, float* pfAngle)
{
    if (!pdCenterX || !pdCenterY || !pdWidth || !pdHeight || !pfAngle)
        return -2;
    CKvMonItem* pItem = NodeMonItem(GetSceneLayer(pLayer));
    if (!pItem)
        return -2;
    return pItem->GetClipPosition(pdCenterX, pdCenterY, pdWidth, pdHeight, pfAngle);
}

int CKvMonScene5::SetLayerClipPosInfo(void* pLayer, double dCenterX, double dCenterY, double dWidth,
                                      double dHeight, float fAngle)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (!NodeItem(pNode))
        return -2;
    // A widget layer is accepted but has no clip set here, so the call returns 1 without effect,
    // whereas GetLayerClipPosition answers -2 for it.
    if (CKvMonItem* pItem = NodeMonItem(pNode))
        pItem->SetClipPosition(dCenterX, dCenterY, dWidth, dHeight, fAngle);
    return 1;
}

int CKvMonScene5::SetLayerClipFill(void* pLayer, bool boFill, QColor clColor)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (!NodeItem(pNode))
        return -2;
    if (CKvMonItem* pItem = NodeMonItem(pNode))
        pItem->SetClipFill(boFill, clColor);
    return 1;
}

int CKvMonScene5::SetLayerUIStyle(void* pLayer, uint32_t lUIStyle)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (CKvMonItem* pItem = NodeMonItem(pNode)) {
        pItem->SetUIStyle(lUIStyle);
        return 1;
    }
    if (CMyMonWidget* pWidget = NodeWidget(pNode)) {
        pWidget->SetUIStyle(lUIStyle);
        return 1;
    }
    return -2;
}
