/*
 * Builds one picture's image record, fills in its copies and crop, and hands it to the picture's
 * list item along with the lookup strings.
 */
#include "OrderItemRecord.h"

#include "CKvListItem5.h"
#include "MinilabWork.h"

#include <QVariant>

void AttachOrderItemRecord(MINILAB_WORK_INFO* pWork, CKvListItem5* pItemList, int iItemIndex, int iSizeClass,
                           int iCopies, QString strSection, QString strCopyKey, QString strSceneFile,
                           bool bSecondSet)
{
    // Checked before the allocation, so a refused call leaves no record without an owner.
    if (!pWork || !pItemList || iItemIndex < 0 || iItemIndex >= pItemList->GetItemCnt())
        return;
    auto* pInfo = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pInfo);
    if (iSizeClass >= 1 && iSizeClass <= MINILAB_SIZE_CLASSES) {
        // Size classes count from 1, the arrays from 0: class 3 uses index 2.
        const int k = iSizeClass - 1;
        if (bSecondSet)
            pInfo->iMattePrintCount[k] = iCopies;
        else
            pInfo->iPrintCount[k] = iCopies;
        CropRect(*pInfo, k) = QRectF(0.0, 0.0, 1.0, 1.0);
        pWork->boSize[k] = true;
    }
    // A record the item held before is replaced; it is freed here, since
    // the item owns it.
    void* pOld = nullptr;
    // The old pointer must be fetched before SetItemData overwrites it, or the earlier record
    // could no longer be freed.
    if (pItemList->GetItemData(iItemIndex, &pOld) && pOld) {
        auto* pPrevious = static_cast<MINILAB_IMAGE_INFO*>(pOld);
        ClearImageRecord(pPrevious);
        delete pPrevious;
    }
    pItemList->SetItemData(iItemIndex, pInfo);
    pItemList->SetItemUserData(iItemIndex, ITEM_UDATA_JOB_SECTION, QVariant(strSection));
    pItemList->SetItemUserData(iItemIndex, ITEM_UDATA_COPY_KEY, QVariant(strCopyKey));
    if (!strSceneFile.isEmpty())
        pItemList->SetItemUserData(iItemIndex, ITEM_UDATA_KVS_SETTINGS, QVariant(strSceneFile));
}
