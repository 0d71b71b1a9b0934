// The layer tree: nodes, stacking, placement, the work layer and deletion.

#include "CKvMonScene5.h"

#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonItem.h"
#include "CMyMonWidget.h"
#include "KVTool5.h"

#include <QGraphicsItem>

QGraphicsItem* CKvMonScene5::NodeItem(tagKV_SCENE_LAYER* pNode)
{
    if (!pNode || !pNode->pLayer)
        return nullptr;
    if (pNode->bType == 0)
        return static_cast<CKvMonItem*>(pNode->pLayer);
    if (pNode->bType == 1)
        return static_cast<CMyMonWidget*>(pNode->pLayer);
    return nullptr;
}

void CKvMonScene5::ReleaseSceneLayer(tagKV_SCENE_LAYER* pCurrentSceneLayer, bool boDeleteItem)
{
    tagKV_SCENE_LAYER* p = pCurrentSceneLayer;
    while (p) {
        tagKV_SCENE_LAYER* pNext = p->pNext;
        if (p->pChild)
            ReleaseSceneLayer(p->pChild, boDeleteItem);
        if (p == m_pWorkSceneLayer)
            SetWorkLayer(nullptr);
        if (boDeleteItem) {
            if (p->bType == 0)
                delete static_cast<CKvMonItem*>(p->pLayer);
            else if (p->bType == 1)
                delete static_cast<CMyMonWidget*>(p->pLayer);
        }
        delete p;
        p = pNext;
    }
}
