// Sub-scene layers: adding, indices shared per nested scene, focus.

#include "CKvMonScene5.h"

#include "CMyMonWidget.h"

#include <new>

// Puts nested scenes into this scene as CMyMonWidget layers and finds them again by layer or by
// index. Layers that show the same nested scene share one index, and the one added first is marked
// as first, which decides which of them saves the nested scene's content. AddSubScene builds the
// widget, picks its index, wraps it in a layer node and only then adds it to the scene, so a
// failed node leaves just the widget to delete. The lookups by index walk the layer list and read
// each index through GetSubSceneInfo.
int CKvMonScene5::AddSubScene(double dLeft, double dTop, double dWidth, double dHeight,
                              CKvMonScene5* pCKvMonScene, uint32_t lLayerUIStyle, bool boAboveGarnishTemplate)
{
    // A sub-scene always shows a nested scene: without one its record could
    // not be written.
    if (!pCKvMonScene)
        return -2;
    CMyMonWidget* pWidget = new (std::nothrow) CMyMonWidget(dLeft, dTop, dWidth, dHeight, nullptr);
    if (!pWidget)
        return -3;
    m_lLayerID++;
    pWidget->SetLayerID(m_lLayerID);
    pWidget->SetWorkingFolder(m_strWorkingFolder);

    bool boFirst = true;
    // Starting at -1 makes the first index 0. With scenes A and B at 0 and 1, adding A again takes
    // 0 and is not first, while adding a third scene C takes 2.
    int iHighest = -1;
    short sIndex = 0;
    for (tagKV_SCENE_LAYER* pOtherNode : SubSceneNodes()) {
        CMyMonWidget* pOther = NodeWidget(pOtherNode);
        short sOther = 0;
        CKvMonScene5* pOtherScene = nullptr;
        pOther->GetSubSceneInfo(nullptr, &sOther, &pOtherScene);
        if (pOtherScene == pCKvMonScene) {
            boFirst = false;
            sIndex = sOther;
            break;
        }
        if (sOther > iHighest)
            iHighest = sOther;
    }
    if (boFirst)
        sIndex = short(iHighest + 1);
    pWidget->SetScene(pCKvMonScene, lLayerUIStyle, boFirst, sIndex);

    tagKV_SCENE_LAYER* pNode = NewNode(1, pWidget);
    if (!pNode) {
        // No node took the widget over, so it is deleted here; its destructor gives up the hold
        // that SetScene took on the nested scene.
        delete pWidget;
        return -3;
    }
    InsertBelowFixed(pNode, boAboveGarnishTemplate);
    addItem(pWidget);
    // Connected by member, not by signature: a signature lookup registers
    // the type CKvMonScene5* with the toolkit from this library's data, which
    // goes away when the library is unloaded after its last object.
    connect(pCKvMonScene, &CKvMonScene5::SubSceneContentChanged, this, &CKvMonScene5::OnSubSceneContentChanged,
            Qt::UniqueConnection);
    if (lLayerUIStyle & KV_UI_STYLE_SELECTABLE)
        SetWorkLayer(pNode);
    return 1;
}

// Either output may be null. The scene is handed out without a QueryClassOnce call, so the caller
// gets no hold of its own to release.
int CKvMonScene5::GetSubScene(void* pLayer, CKvMonScene5** ppSubMonScene, short* psSubSceneIndex)
{
    CMyMonWidget* pWidget = NodeWidget(GetSceneLayer(pLayer));
    if (!pWidget)
        return -2;
    pWidget->GetSubSceneInfo(nullptr, psSubSceneIndex, ppSubMonScene);
    return 1;
}

// Works from the highest index, not from the number of layers: indices 0, 0 and 1 give 2, and
// indices 0 and 2 give 3. Without a sub-scene the result is 0.
int CKvMonScene5::GetSubSceneNo()
{
    int iHighest = -1;
    for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext)
        if (CMyMonWidget* pWidget = NodeWidget(p)) {
            short sIndex = 0;
            pWidget->GetSubSceneInfo(nullptr, &sIndex, nullptr);
            if (sIndex > iHighest)
                iHighest = sIndex;
        }
    return iHighest + 1;
}

// The -1 for a work layer without a sub-scene widget cannot be confused with an index from
// AddSubScene, since those start at 0.
int CKvMonScene5::GetFocusSubSceneIndex()
{
    CMyMonWidget* pWidget = NodeWidget(m_pWorkSceneLayer);
    if (!pWidget)
        return -1;
    short sIndex = 0;
    pWidget->GetSubSceneInfo(nullptr, &sIndex, nullptr);
    return sIndex;
}

// If several layers share the index, the first one found from m_pTopSceneLayer becomes the work
// layer.
int CKvMonScene5::SetFocusSubSceneIndex(int iIndex)
{
    for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext)
        if (CMyMonWidget* pWidget = NodeWidget(p)) {
            short sIndex = 0;
            pWidget->GetSubSceneInfo(nullptr, &sIndex, nullptr);
            if (sIndex == iIndex)
                return SetWorkLayer(p);
        }
    return -2;
}

int CKvMonScene5::GetSubScene(int iIndex, CKvMonScene5** ppSubMonScene)
{
    if (!ppSubMonScene)
        return -2;
    for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext)
        if (CMyMonWidget* pWidget = NodeWidget(p)) {
            short sIndex = 0;
            CKvMonScene5* pSub = nullptr;
            pWidget->GetSubSceneInfo(nullptr, &sIndex, &pSub);
            // A match returns 1 even if its widget holds no nested scene, so the caller must check
            // the pointer as well.
            if (sIndex == iIndex) {
                *ppSubMonScene = pSub;
                return 1;
            }
        }
    return -2;
}
