// Print Page: the printable pictures of the page on screen go to print as a
// work of their own; their copies leave the current work only once the
// main window has taken that work.

#include "CKVWorkImageDlg5.h"

#include "CKvListItem5.h"
#include "CropGeometry.h"
#include "KVTool5.h"
#include "KvIDPhotoRecords.h"
#include "KvsItemScene.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "SavePicLog.h"

#include <QDateTime>

#include <algorithm>

namespace {

bool IsPrintable(bool bOwn, const MINILAB_IMAGE_INFO* p)
{
    if (!bOwn || !p || p->bPass)
        return false;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        if (p->iPrintCount[k] != 0 || p->iMattePrintCount[k] != 0)
            return true;
    return false;
}

// The index of the work's template range that holds picture i: the first
// range reaching i whose predecessor ends below i; 0 when none does.
int TemplateRangeOf(const QList<MINILAB_FUN_TEMPLATE>& ranges, int i)
{
    for (int r = 0; r < ranges.size(); ++r) {
        const int iBefore = r > 0 ? ranges.at(r - 1).iLastItem : 0;
        if (ranges.at(r).iLastItem >= i && iBefore < i)
            return r;
    }
    return 0;
}

// The page work: the work's sizes, copies, kiosk order data, templates and
// printers, its print-size code, run mode and record folders, and a time
// stamp (so a restore folder) of its own. Money, jobs, the held setting and
// the remembered page stay as a new work has them.
MINILAB_WORK_INFO* NewPageWork(const MINILAB_WORK_INFO* pWork, CKvListItem5* pList)
{
    MINILAB_WORK_INFO* pNew = NewPartWork(pWork, pList);
    pNew->iPriority = pWork->iPriority;
    pNew->iSentIndex = pWork->iSentIndex;
    pNew->strTimeStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz"));
    pNew->iRunMode = pWork->iRunMode;
    pNew->strClientRecordFolder = pWork->strClientRecordFolder;
    for (const MINILAB_ORDER_PAPER_INFO* paper : pWork->lstOrderPapers)
        pNew->lstOrderPapers.append(new MINILAB_ORDER_PAPER_INFO(*paper));
    return pNew;
}

} // namespace

void CKVWorkImageDlg5::PreparePageItems()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    int first = 0;
    int end = 0;
    if (!pWork || !VisiblePage(&first, &end))
        return;
    CKvListItem5* pList = pWork->pItemList;
    for (int i = first; i < end; ++i) {
        ItemStep step;
        if (!BeginItemStep(i, &step))
            continue;
        QVariant scene;
        if (step.bKiosk && !pList->GetItemUserData(i, ITEM_UDATA_ORDER_FILE, &scene))
            continue;
        if (step.pRecord->bPass)
            continue;
        if (step.bOwn)
            RescaleImageRecord(step.pRecord, m_iThumbWidth, m_iThumbHeight, 1);
        for (int s = 0; s < 4; ++s) {
            if (!pWork->boSize[s])
                continue;
            // This class's frame and position, as a step on it would leave
            // them.
            step.iClass = s;
            step.iSizeId = 7 * step.iCell + s;
            step.bComposed = false;
            QRectF& frame = CropRect(*step.pRecord, s);
            if (frame.width() == 0.0 && frame.height() == 0.0) {
                frame = DefaultCropFrame(pWork, i, s);
                step.bComposed = true;
            }
            PrepareItemStep(&step, true);
        }
        SaveCropStep(&step);
    }
}

void CKVWorkImageDlg5::OnPagePrintBtn()
{
    // 1, 2
    if (!m_pImgPool)
        return;
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || m_iCellCount <= 0)
        return;
    // The work's files hold every step before the page leaves.
    FlushPendingWrites();
    PreparePageItems();
    // 3
    CKvListItem5* pCurrent = m_pImgPool->GetListItem();
    int first = 0;
    int end = 0;
    if (!pCurrent || !VisiblePage(&first, &end))
        return;
    // 4, 5
    QList<int> lstPrinted;
    int table[6] = {};
    CKvListItem5* pList = nullptr;
    for (int i = first; i < end; ++i) {
        ItemStep step;
        if (!BeginItemStep(i, &step) || !IsPrintable(step.bOwn, step.pRecord))
            continue;
        if (!pList) {
            CKVTool5 tool;
            pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKVListItem5")));
            if (!pList)
                return;
            const bool b6xN = step.pRecord->iPrintCount[6] != 0 || step.pRecord->iMattePrintCount[6] != 0;
            pList->SetThumbSize(b6xN ? 461 : 220, b6xN ? 461 : 220);
            pList->Initial(m_strAppPath, m_strAppPath + QStringLiteral("/CKvImgRW5"));
            // The page's pictures lie as in the work: a kiosk's as stored,
            // chosen photos by their EXIF turn.
            pList->SetUseExif(pWork->strKioskName.isEmpty());
        }
        // The copy takes the item's thumbnail and angle along, so that the
        // page prints each picture turned as its cell shows it.
        pCurrent->LoadItemThumb(i);
        pList->AppendItemFrom(pCurrent, i);
        const int n = pList->GetItemCnt() - 1;
        if (n < 0)
            continue;
        const QSize print = pCurrent->GetItemPrintSize(i);
        if (print.width() > 0 && print.height() > 0)
            pList->SetItemPrintSize(n, n, print.width(), print.height());
        auto* pCopy = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pCopy);
        CopyImageParam(step.pRecord, pCopy);
        pList->SetItemData(n, pCopy);
        if (lstPrinted.size() < 6)
            table[lstPrinted.size()] = TemplateRangeOf(pWork->lstFunTemplates, i);
        lstPrinted.append(i);
    }
    if (!pList)
        return;
    // 6, 7
    MINILAB_WORK_INFO* pPage = NewPageWork(pWork, pList);
    const QList<MINILAB_FUN_TEMPLATE>& L = pWork->lstFunTemplates;
    const int N = pList->GetItemCnt();
    if (L.size() == 1) {
        MINILAB_FUN_TEMPLATE range = L.first();
        range.iLastItem = N - 1;
        pPage->lstFunTemplates.append(range);
    } else if (L.size() > 1) {
        for (int j = 0; j < N; ++j) {
            const int t = table[std::min(j, 5)];
            if (j + 1 < N && table[std::min(j + 1, 5)] == t)
                continue;
            MINILAB_FUN_TEMPLATE range;
            range.iLastItem = j;
            range.strTemplatePath = L.value(t).strTemplatePath;
            pPage->lstFunTemplates.append(range);
        }
    }
    // 8: the copies leave the work only when the main window took the page
    // work; a refused one is released whole and nothing changes.
    const qsizetype iOpenBefore = m_pWorkList ? m_pWorkList->size() : 0;
    if (!HandWorkToPrint(false, pPage)) {
        delete pPage;
        return;
    }
    for (int i : lstPrinted) {
        MINILAB_IMAGE_INFO* p = WorkItemRecord(pWork, i);
        if (!p)
            continue;
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            p->iPrintCount[k] = 0;
            p->iMattePrintCount[k] = 0;
        }
        ItemStep step;
        if (BeginItemStep(i, &step))
            SaveCropStep(&step);
    }
    // A page print is one press, not a held run: its copies are written now.
    FlushPendingWrites();
    // Prints of a size no printer has paper for stayed behind in a work of
    // their own: it gets its tab.
    if (m_pWorkList && m_pWorkList->size() != iOpenBefore)
        RebuildWorkTabs();
    // The totals follow at the next paint.
    update();
}
