// Sub-scene layout by index: placing a slot in a length unit, deleting
// slots with the renumbering of the others, and slot masks.

#include "CKvMonScene5.h"

#include "CMyMonWidget.h"

#include <QBitmap>
#include <QList>

namespace {

// The index comes back through an out-parameter that starts at -1, so a widget that writes no
// index is reported as -1.
short WidgetIndex(CMyMonWidget* pWidget)
{
    short sIndex = -1;
    pWidget->GetSubSceneInfo(nullptr, &sIndex, nullptr);
    return sIndex;
}

} // namespace

// Copies the node pointers into a list of its own, so the layer list can be released before the
// caller starts work. Nodes without a widget are left out, which is why callers use NodeWidget on
// the result without a null test. The pointers still belong to the scene and go stale once their
// layer is deleted.
QList<tagKV_SCENE_LAYER*> CKvMonScene5::SubSceneNodes()
{
    QList<tagKV_SCENE_LAYER*> nodes;
    tagKV_LAYER_INFO* pList = nullptr;
    GetLayersInfo(0x08, &pList);
    for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO) {
        tagKV_SCENE_LAYER* pNode = static_cast<tagKV_SCENE_LAYER*>(p->pLayer);
        if (NodeWidget(pNode))
            nodes.append(pNode);
    }
    if (pList)
        ReleaseLayersInfo(pList);
    return nodes;
}

// Several widgets can carry one index, because RefreshSubSceneIndexInfo gives widgets that show
// the same sub-scene the same number. The result is therefore a list, and the setters below apply
// their change to each entry. An unknown index gives an empty list.
QList<CMyMonWidget*> CKvMonScene5::SubSceneItems(int iIndex)
{
    QList<CMyMonWidget*> items;
    for (tagKV_SCENE_LAYER* pNode : SubSceneNodes()) {
        CMyMonWidget* pWidget = NodeWidget(pNode);
        if (WidgetIndex(pWidget) == iIndex)
            items.append(pWidget);
    }
    return items;
}

int CKvMonScene5::MoveSubScene(int iIndex, double dLeft, double dTop, double dWidth, double dHeight,
                               unsigned char bLengthUnit)
{
    CMyMonWidget* pWidget = nullptr;
    // Stops at the first widget with this index, counted from the top layer; others that share the
    // index stay where they are.
    for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p && !pWidget; p = p->pNext) {
        CMyMonWidget* pCandidate = NodeWidget(p);
        if (pCandidate && WidgetIndex(pCandidate) == iIndex)
            pWidget = pCandidate;
    }
    if (!pWidget)
        return -2;
    const float fRes = m_stMonDoc.fResoultion;
    const unsigned char bRes = m_stMonDoc.bResolutionUnit;
    const float fLeft = GetLengthPixel(fRes, bRes, bLengthUnit, float(dLeft));
    const float fTop = GetLengthPixel(fRes, bRes, bLengthUnit, float(dTop));
    const float fWidth = GetLengthPixel(fRes, bRes, bLengthUnit, float(dWidth));
    const float fHeight = GetLengthPixel(fRes, bRes, bLengthUnit, float(dHeight));
    // The position is given as a centre, not a corner: left 100, top 50, width 200 and height 80
    // in pixels become centre (200, 90).
    pWidget->SetLayerPosition(fLeft + fWidth / 2, fTop + fHeight / 2, fWidth, fHeight);
    CKvMonScene5* pSub = nullptr;
    pWidget->GetSubSceneInfo(nullptr, nullptr, &pSub);
    // The sub-scene receives the caller's lengths with their unit, not the pixel values worked out
    // above.
    if (pSub)
        pSub->ChangeMontWidthHeight(dWidth, dHeight, bLengthUnit, bLengthUnit, false, 0);
    return 1;
}

int CKvMonScene5::DeleteSubScene(int iIndex)
{
    bool boDeleted = false;
    QList<tagKV_SCENE_LAYER*> nodes;
    // The matches are gathered before the first deletion, so the search never walks a layer chain
    // that is being changed.
    for (tagKV_SCENE_LAYER* pNode : SubSceneNodes()) {
        if (WidgetIndex(NodeWidget(pNode)) == iIndex)
            nodes.append(pNode);
    }
    for (tagKV_SCENE_LAYER* pNode : nodes) {
        // While this flag is false RefreshSubSceneIndexInfo returns at once, so the indices are
        // not renumbered between two deletions.
        m_boRefreshSubSceneIndex = false;
        if (DeleteLayer(pNode) == 1)
            boDeleted = true;
    }
    // The flag has to be true again before the call, or the renumbering would be skipped.
    m_boRefreshSubSceneIndex = true;
    RefreshSubSceneIndexInfo();
    return boDeleted ? 1 : -2;
}

// Walks from the bottom layer upwards and numbers the distinct sub-scenes from 0 without gaps.
// Widgets showing A, B, A, C from the bottom get 0, 1, 0, 2; if B is then deleted, C moves from 2
// to 1. Indices held by a caller are thus outdated after a deletion.
void CKvMonScene5::RefreshSubSceneIndexInfo()
{
    if (!m_boRefreshSubSceneIndex || !m_pTopSceneLayer)
        return;
    short sCounter = 0;
    tagKV_SCENE_LAYER* pBottom = LastNode();
    for (tagKV_SCENE_LAYER* p = pBottom; p; p = p->pPrevious) {
        CMyMonWidget* pWidget = NodeWidget(p);
        if (!pWidget)
            continue;
        CKvMonScene5* pSub = nullptr;
        pWidget->GetSubSceneInfo(nullptr, nullptr, &pSub);
        CMyMonWidget* pEarlier = nullptr;
        for (tagKV_SCENE_LAYER* q = pBottom; q && q != p; q = q->pPrevious) {
            CMyMonWidget* pOther = NodeWidget(q);
            if (!pOther)
                continue;
            CKvMonScene5* pOtherSub = nullptr;
            pOther->GetSubSceneInfo(nullptr, nullptr, &pOtherSub);
            if (pOtherSub == pSub) {
                pEarlier = pOther;
                break;
            }
        }
        if (!pEarlier) {
            pWidget->SetSubSceneInfo(true, sCounter);
            ++sCounter;
        } else {
            // The earlier widget was already handled in this pass, so its index is the new one.
            // The counter stays put, as no new sub-scene was met.
            pWidget->SetSubSceneInfo(false, WidgetIndex(pEarlier));
        }
    }
}

int CKvMonScene5::SetSubSceneMask(int iIndex, QString strMask)
{
    // Stays -2 when no widget has the index; with several, the result of the last one wins.
    int iRet = -2;
    for (CMyMonWidget* pWidget : SubSceneItems(iIndex))
        iRet = pWidget->SetMask(GetFullFilePath(strMask));
    return iRet;
}

int CKvMonScene5::DeleteSubSceneMask(int iIndex)
{
    int iRet = -2;
    for (CMyMonWidget* pWidget : SubSceneItems(iIndex))
        iRet = pWidget->DeleteMask();
    // Any result that is not negative is reported as 1, so a 0 from the widget also counts as
    // success here.
    return iRet < 0 ? iRet : 1;
}

int CKvMonScene5::SetSubSceneMask(int iIndex, QBitmap biMask)
{
    return SetSubSceneMask(iIndex, biMask, 1.0f, 1.0f);
}

int CKvMonScene5::SetSubSceneMask(int iIndex, QBitmap biMask, float fXMaskScale, float fYMaskScale)
{
    int iRet = -2;
    for (CMyMonWidget* pWidget : SubSceneItems(iIndex))
        iRet = pWidget->SetMask(biMask, fXMaskScale, fYMaskScale);
    return iRet;
}

int CKvMonScene5::GetSubSceneMask(int iIndex, QBitmap* pbiMask, float* pfXMaskScale, float* pfYMaskScale)
{
    if (!pbiMask)
        return -2;
    // Widgets sharing the index are represented by the first one. Only the bitmap pointer is
    // tested above; the two scale pointers are passed on as they came.
    const QList<CMyMonWidget*> items = SubSceneItems(iIndex);
    if (items.isEmpty())
        return -2;
    return items.first()->GetMask(pbiMask, pfXMaskScale, pfYMaskScale);
}

int CKvMonScene5::ScaleSubSceneMask(int iIndex)
{
    int iRet = -2;
    for (CMyMonWidget* pWidget : SubSceneItems(iIndex))
        iRet = pWidget->ScaleMask();
    return iRet;
}
