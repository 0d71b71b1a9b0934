/*
 * Adds up the file sizes of the pictures to be printed and warns once, at the first picture that
 * takes the sum over the allowance. Each file counts once, however many copies are ordered.
 */
#include "DiskMaxSize.h"

#include "CKvListItem5.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PromptLayer.h"
#include "WorkPrintCounts.h"

#include <QMessageBox>
#include <QVariant>

bool CheckDiskMaxSize(QWidget* parent, MINILAB_WORK_INFO* work, qint64 limitMiB)
{
    if (!parent || !work || !work->pItemList || limitMiB <= 0)
        return false;
    const qint64 allowance = limitMiB * qint64(1048576);
    qint64 total = 0;
    const int n = work->pItemList->GetItemCnt();
    for (int i = 0; i < n; ++i) {
        MINILAB_IMAGE_INFO local;
        InitImageProcessParam(&local);
        MINILAB_IMAGE_INFO* pInfo = &local;
        GetItemImageInfo(&pInfo, work, i);
        bool boCopies = false;
        for (int k = 0; k < 6; ++k)
            boCopies = boCopies || pInfo->iPrintCount[k] != 0;
        // Worked out before the record is cleared, because pInfo may still point to local.
        const bool boCounts = !pInfo->bPass && boCopies;
        ClearImageRecord(&local);
        if (!boCounts)
            continue;
        QVariant size;
        if (work->pItemList->GetItemAttribute(i, ITEM_ATTRI_FILESIZE, &size))
            total += size.toLongLong();
        // A sum equal to the allowance still passes: with a limit of 1, 1048576 bytes raise no
        // warning. The remaining items are not looked at after the box.
        if (total > allowance) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Warning"),
                            QStringLiteral("Exceed Disk Max Size!!\nPlease dec print count!"), QMessageBox::Ok,
                            parent);
            tessel::RunModalDialog(&box);
            return true;
        }
    }
    return false;
}
