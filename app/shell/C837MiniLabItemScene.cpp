// The default-setting action of the single-image edit dialog: an item of
// the current work whose file is a scene file gets its record refilled from
// the untouched copy of that file.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "KvsItemScene.h"

#include <QSize>
#include <QVariant>

void C837MiniLab::defaultFillStruct(int itemIndex)
{
    if (m_iCurrentWork < 0 || m_iCurrentWork >= m_lstEditWorks.size())
        return;
    CKvListItem5* pList = m_lstEditWorks.at(m_iCurrentWork)->pItemList;
    if (!pList)
        return;
    QVariant v;
    pList->GetItemAttribute(itemIndex, ITEM_ATTRI_PATH, &v);
    QString strPath = v.toString();
    const bool boOrderItem = pList->GetItemUserData(itemIndex, ITEM_UDATA_ORDER_FILE, &v);
    if (boOrderItem)
        strPath = v.toString();
    void* pData = nullptr;
    if (!pList->GetItemData(itemIndex, &pData) || !pData || !IsKvsScenePath(strPath))
        return;
    pList->SetItemUserData(itemIndex, ITEM_UDATA_PLACEMENT_SET, false);
    // The next thumbnail read fills the record from the scene file again.
    pList->SetItemUserData(itemIndex, ITEM_UDATA_SCENE_READ, false);
    double w = 0, h = 0;
    LoadKvsIntoItemRecord(UntouchedScenePath(strPath), boOrderItem, static_cast<MINILAB_IMAGE_INFO*>(pData),
                          m_pMonScene, &w, &h);
    pList->SetItemUserData(itemIndex, ITEM_UDATA_SCENE_SIZE, QSize(KvsCutToInt(w), KvsCutToInt(h)));
}
