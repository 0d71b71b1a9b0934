// Handing the work to the main window for printing, closing it, and moving
// on to the next open work.

#include "CImageProcessDialog5.h"

#include "CKvListItem5.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "PromptLayer.h"
#include "WorkPrintCounts.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

void CImageProcessDialog5::slotPrint() { PrintWork(false); }

void CImageProcessDialog5::slotPriorityPrint() { PrintWork(true); }

void CImageProcessDialog5::PrintWork(bool bPriority)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem)
        return;
    // A work without prints is not handed over.
    int totals[MINILAB_SIZE_SLOTS] = {};
    int iSum = 0;
    for (int i = 0; i < m_iItemCount; ++i) {
        MINILAB_IMAGE_INFO local;
        InitImageProcessParam(&local);
        MINILAB_IMAGE_INFO* p = &local;
        GetItemImageInfo(&p, pWork, i);
        if (!p->bPass)
            for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                if (pWork->boSize[k] || !pWork->strKioskName.isEmpty())
                    totals[k] += p->iPrintCount[k] + p->iMattePrintCount[k];
        ClearImageRecord(&local);
    }
    for (int t : totals)
        iSum += t;
    if (iSum == 0)
        return;
    // 1, 2
    m_pListItem->ReleaseItemThumb(-1);
    if (m_pDlgInfo->pEditWorkList->size() == 1)
        SelectOnlyCurrent();
    // The pending writes of this work go first; it then leaves the list.
    FlushPendingWrites();
    const int iIndex = *m_pDlgInfo->piCurrentWork;
    // 3, 4: the main window marks a work it takes as sent (state 2).
    pWork->iState = 1;
    m_pDlgInfo->pEditWorkList->removeAt(iIndex);
    m_pListItem = nullptr;
    m_pOpeningWork = nullptr;
    emit Print(bPriority, pWork);
    if (pWork->iState != 2) {
        // Refused (no ready printer, say): the work stays open where it was
        // and is shown again.
        m_pDlgInfo->pEditWorkList->insert(qBound(0, iIndex, int(m_pDlgInfo->pEditWorkList->size())), pWork);
        *m_pDlgInfo->piCurrentWork = iIndex;
    }
    // 5
    ShowNextWork();
}

void CImageProcessDialog5::ShowNextWork()
{
    QList<MINILAB_WORK_INFO*>* pList = m_pDlgInfo ? m_pDlgInfo->pEditWorkList : nullptr;
    if (!pList || !m_pDlgInfo->piCurrentWork)
        return;
    // 1
    if (pList->isEmpty()) {
        *m_pDlgInfo->piCurrentWork = 0;
        m_pListItem = nullptr;
        m_iItemCount = 0;
        m_pOpeningWork = nullptr;
        emit CloseWorkImageDialog();
        return;
    }
    // 2
    int& iCurrent = *m_pDlgInfo->piCurrentWork;
    if (iCurrent >= pList->size())
        iCurrent = int(pList->size()) - 1;
    if (iCurrent < 0)
        iCurrent = 0;
    // 3, 4
    m_pDlgInfo->iItemIndex = 0;
    MINILAB_WORK_INFO* pWork = pList->at(iCurrent);
    m_iItemIndex = 0;
    m_pListItem = pWork->pItemList;
    m_iItemCount = m_pListItem ? m_pListItem->GetItemCnt() : 0;
    // 5
    if (pWork->strKioskName.isEmpty())
        ShowWorkSizes();
    // 6
    if (pWork->pHoldParam) {
        holdSettingButton->setText(HoldSettingText(pWork->iHoldImageIndex));
        holdSettingButton->setChecked(true);
        applySettingButton->setEnabled(true);
    } else {
        holdSettingButton->setText(HoldSettingText(-1));
        holdSettingButton->setChecked(false);
        applySettingButton->setEnabled(false);
    }
    TakeOpeningCopy();
    MarkPreviewStale();
    // 7
    InitImageView();
    UpdatePrintTotals();
}

void CImageProcessDialog5::slotClose()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork)
        return;
    QMessageBox box(QMessageBox::Question, tr("Attention"), tr("Are you sure to close this work?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (tessel::RunModalDialog(&box) != QMessageBox::Yes)
        return;
    // Nothing of the closed work is written any more.
    m_uPendingRestore = 0;
    m_boPendingLog = false;
    m_tmWrites.stop();
    m_pDlgInfo->pEditWorkList->removeAt(*m_pDlgInfo->piCurrentWork);
    m_pListItem = nullptr;
    m_pOpeningWork = nullptr;
    delete pWork;
    ShowNextWork();
}
