// A work's item list: the record attached to one of its items, and the
// release of the list with every picture's record.

#include "MinilabWork.h"

#include "CKvListItem5.h"
#include "KVTool5.h"

MINILAB_IMAGE_INFO* WorkItemRecord(MINILAB_WORK_INFO* pWork, int index)
{
    if (!pWork || !pWork->pItemList)
        return nullptr;
    void* pData = nullptr;
    if (!pWork->pItemList->GetItemData(index, &pData))
        return nullptr;
    return static_cast<MINILAB_IMAGE_INFO*>(pData);
}

void ReleaseWorkItemList(MINILAB_WORK_INFO* pWork)
{
    if (!pWork || !pWork->pItemList)
        return;
    CKvListItem5* pList = pWork->pItemList;
    // The reading thread's thumbnail callback holds an item's record while it
    // writes a scene's settings into it (a kiosk order's pictures): the
    // thread ends before the first record goes.
    pList->StopReadThumb();
    // Records hang on the items of the flat list; a list shown folder by
    // folder would hide some of them.
    pList->SetListMode(0, nullptr);
    const int n = pList->GetItemCnt();
    for (int i = 0; i < n; ++i) {
        void* pData = nullptr;
        if (pList->GetItemData(i, &pData) && pData) {
            MINILAB_IMAGE_INFO* pInfo = static_cast<MINILAB_IMAGE_INFO*>(pData);
            pList->SetItemData(i, nullptr);
            ClearImageRecord(pInfo);
            delete pInfo;
        }
    }
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&pWork->pItemList);
}
