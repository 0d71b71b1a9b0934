// The work dialog's Search (going to a picture by its number), Add Size and
// Add Picture (the photo picker, whose files the main window appends to the
// current work).

#include "CKVWorkImageDlg5.h"

#include "CAddSizeDlg.h"
#include "CKvListItem5.h"
#include "CSearchDlg.h"
#include "MinilabWork.h"
#include "MyDialog.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"

#include <QLabel>

void CKVWorkImageDlg5::OnSearchBtn()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!m_pImgPool || !pWork || !pWork->pItemList)
        return;
    CKvListItem5* pList = pWork->pItemList;
    // 1
    const int count = pList->GetItemCnt();
    const int iSelected = m_pImgPool->GetSelItemCnt();
    const int current = iSelected > 0 ? m_pImgPool->GetCrrntSelIndex(0) : -1;
    // 2 - 5: the search dialog gets the keys while it is open.
    int target = -1;
    {
        CSearchDlg dialog(1, count, current + 1, m_strAppPath, Language(), this, Qt::WindowCloseButtonHint);
        ReleaseKeyboardGrab();
        const int iResult = tessel::RunModalDialog(&dialog);
        RestoreKeyboardGrab();
        if (iResult == 0)
            return;
        target = dialog.m_iItemNumber - 1;
    }
    if (target < 0 || target >= count)
        return;
    // 6
    const tagTHUMB_AREA_TYPE_1* pArea = m_pImgPool->GetThumbAreaType();
    const int iCells = pArea ? std::max(1, int(pArea->wCellsAcross) * int(pArea->wCellsDown)) : std::max(1, m_iCellCount);
    const int start = target - target % iCells;
    m_pImgPool->Turn(start);
    // 7
    if (m_pCurPageLabel)
        m_pCurPageLabel->setText(QString::number(m_pImgPool->GetCurrentPageNo()) + QLatin1Char('/') +
                                 QString::number(m_pImgPool->GetTtlPageNumbers()));
    // 8: every other selected picture loses its selection (the indices are
    // taken before any of them changes).
    for (int s : SelectedItemsNow()) {
        if (s == target || s < 0)
            continue;
        pList->SetItemAttribute(s, ITEM_ATTRI_SELECT, false);
        m_pImgPool->Redraw(s, s);
    }
    // 9 - 11
    pList->SetItemAttribute(target, ITEM_ATTRI_SELECT, true);
    OnItemClick(target, 0);
    pWork->iPageStartItem = start;
}

void CKVWorkImageDlg5::OnAddSizeBtn()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pDlgInfo)
        return;
    int iResult = 0;
    {
        CAddSizeDlg dialog(pWork, m_pDlgInfo->pPrinterTable, m_strAppPath, Language(), this, Qt::WindowFlags());
        ReleaseKeyboardGrab();
        iResult = tessel::RunModalDialog(&dialog);
        RestoreKeyboardGrab();
    }
    if (iResult != 1)
        return;
    if (m_pImgPool)
        m_pImgPool->Redraw(true);
    emit AddPaperSize(pWork);
}

void CKVWorkImageDlg5::OnAddPictureBtn()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pDlgInfo)
        return;
    // 1
    MINILAB_PHOTO_PICK_INFO request;
    request.strFolder = m_pDlgInfo->strOpenFilePath;
    request.bScanSubFolder = m_pDlgInfo->boScanSubFolder;
    if (!pWork->lstFunTemplates.isEmpty()) {
        request.iHasTemplate = 1;
        request.strTemplatePath = pWork->lstFunTemplates.first().strTemplatePath;
    }
    request.strWorkingFolder = m_strAppPath;
    request.bLanguage = Language();
    request.strDataFolder = tessel::UserDataFolder();
    if (m_pDlgInfo->plstRecentFunTemplate)
        request.lstRecently = *m_pDlgInfo->plstRecentFunTemplate;
    static const int paperBits[4] = {1, 2, 4, 8};
    for (int k = 0; k < 4; ++k)
        if (pWork->boSize[k])
            request.iPaperMask |= paperBits[k];
    // 2
    int iResult = 0;
    {
        MyDialog picker(&request, this, Qt::WindowFlags());
        ReleaseKeyboardGrab();
        picker.directoryPath(request.strFolder);
        iResult = tessel::RunModalDialog(&picker);
        RestoreKeyboardGrab();
    }
    if (iResult == 0)
        return;
    // 3
    m_pDlgInfo->strOpenFilePath = request.strFolder;
    m_pDlgInfo->boScanSubFolder = request.bScanSubFolder;
    // A template chosen through Browse is recently used from now on.
    if (m_pDlgInfo->plstRecentFunTemplate && request.iHasTemplate == 1)
        *m_pDlgInfo->plstRecentFunTemplate = request.lstRecently;
    emit AddPic(request.lstFiles, request.bScanSubFolder, *m_pDlgInfo->piCurrentWork,
                request.iHasTemplate == 1 ? request.strTemplatePath : QString());
    // The totals are counted when the dialog is drawn: drawn again now that
    // the new pictures are in the work (it may have been drawn while they
    // were read).
    update();
    UpdatePageButtons();
    if (m_pCurPageLabel && m_pImgPool)
        m_pCurPageLabel->setText(QString::number(m_pImgPool->GetCurrentPageNo()) + QLatin1Char('/') +
                                 QString::number(m_pImgPool->GetTtlPageNumbers()));
}
