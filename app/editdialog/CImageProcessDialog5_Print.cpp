// Handing the work to the main window for printing, closing it, and moving
// on to the next open work.

#include "CImageProcessDialog5.h"

#include "CKvListItem5.h"
#include "KVTool5.h"
#include "KvIDPhotoRecords.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "PromptLayer.h"
#include "WorkPrintCounts.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The one-picture work of picture iIndex of pWork: its settings, texts and
// lists (owned ones copied), no held setting, no jobs, ordinary mode, and no
// restore folder of its own, so finishing it removes none of the original's.
MINILAB_WORK_INFO* NewSinglePictureWork(const MINILAB_WORK_INFO* pWork, int iIndex, CKvListItem5* pList)
{
    MINILAB_WORK_INFO* pNew = NewPartWork(pWork, pList);
    pNew->boMatte = pWork->boMatte;
    pNew->fPrice = pWork->fPrice;
    pNew->fPriceWithoutTax = pWork->fPriceWithoutTax;
    pNew->fAdjust = pWork->fAdjust;
    pNew->fTotalTax = pWork->fTotalTax;
    pNew->fTax1 = pWork->fTax1;
    pNew->fTax2 = pWork->fTax2;
    pNew->fTax3 = pWork->fTax3;
    pNew->fSurcharge = pWork->fSurcharge;
    pNew->strTax1Name = pWork->strTax1Name;
    pNew->strTax2Name = pWork->strTax2Name;
    // One template entry: the one that covers the picture.
    if (!pWork->lstFunTemplates.isEmpty()) {
        MINILAB_FUN_TEMPLATE entry = pWork->lstFunTemplates.first();
        for (const MINILAB_FUN_TEMPLATE& t : pWork->lstFunTemplates)
            if (t.iLastItem >= iIndex) {
                entry = t;
                break;
            }
        entry.iLastItem = 0;
        pNew->lstFunTemplates.append(entry);
    }
    // The order section that holds the picture, for one picture.
    int iFrom = 0;
    for (const MINILAB_ORDER_PAPER_INFO* paper : pWork->lstOrderPapers) {
        if (iIndex >= iFrom && iIndex < paper->iEndItem) {
            auto* pCopy = new MINILAB_ORDER_PAPER_INFO(*paper);
            pCopy->iEndItem = 1;
            pNew->lstOrderPapers.append(pCopy);
            break;
        }
        iFrom = paper->iEndItem;
    }
    return pNew;
}

} // namespace

void CImageProcessDialog5::slotPrintCurImage()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || m_iItemIndex < 0 || m_iItemIndex >= m_iItemCount)
        return;
    // 1: only a record of the picture's own counts.
    void* pData = nullptr;
    if (!m_pListItem->GetItemData(m_iItemIndex, &pData) || !pData)
        return;
    auto* pRecord = static_cast<MINILAB_IMAGE_INFO*>(pData);
    if (pRecord->bPass)
        return;
    int iSum = 0;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        iSum += pRecord->iPrintCount[k] + pRecord->iMattePrintCount[k];
    if (iSum == 0)
        return;
    // 2
    CKVTool5 tool;
    auto* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKVListItem5")));
    if (!pList)
        return;
    pList->SetThumbSize(220, 220);
    pList->Initial(m_strAppPath, m_strAppPath + QStringLiteral("/CKvImgRW5"));
    // The picture lies as in the work: a kiosk's as stored, a chosen photo
    // by its EXIF turn; the copy takes the item's thumbnail and angle along.
    pList->SetUseExif(pWork->strKioskName.isEmpty());
    m_pListItem->LoadItemThumb(m_iItemIndex);
    // 3, 4
    pList->AppendItemFrom(m_pListItem, m_iItemIndex);
    const int iNew = pList->GetItemCnt() - 1;
    const QSize print = m_pListItem->GetItemPrintSize(m_iItemIndex);
    if (iNew >= 0 && print.width() > 0 && print.height() > 0)
        pList->SetItemPrintSize(iNew, iNew, print.width(), print.height());
    // 5: the copy travels with the new work.
    if (iNew >= 0) {
        auto* pCopy = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pCopy);
        CopyImageProcessParam(pRecord, pCopy);
        pList->SetItemData(iNew, pCopy);
    }
    // 7, 8
    MINILAB_WORK_INFO* pNew = NewSinglePictureWork(pWork, m_iItemIndex, pList);
    // 9: the main window marks a work it takes as sent.
    pNew->iState = 1;
    emit Print(false, pNew);
    if (pNew->iState != 2) {
        // Refused: the picture keeps its copies; the new work goes whole.
        delete pNew;
        return;
    }
    // 6, only now: the copies left with the work that was taken.
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        pRecord->iPrintCount[k] = 0;
        pRecord->iMattePrintCount[k] = 0;
    }
    SaveRestoreData(0x10);
    // The labels, totals and buttons show the zeroed counts at once.
    ShowSizeCopies();
    subtractCopyButton->setEnabled(false);
    UpdatePrintTotals();
}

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
