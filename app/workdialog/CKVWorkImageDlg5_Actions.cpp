// The work dialog's actions that end or hand over a work or a picture:
// Main Menu, closing the current work, sending it to print, opening a
// picture in the single-image editor, and the keyboard-grab policy around
// everything that opens a window of its own.

#include "CKVWorkImageDlg5.h"

#include "CKvListItem5.h"
#include "ItemSavePaths.h"
#include "MinilabWork.h"
#include "SkinnedMessageBox.h"

#include <QButtonGroup>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

namespace {

const char kSection[] = "CWorkImgDlg";

QString TabCaption(const MINILAB_WORK_INFO* pWork, int i)
{
    return pWork && !pWork->strBarcode.isEmpty() ? pWork->strBarcode
                                                 : QStringLiteral("Job-") + QString::number(i + 1);
}

} // namespace

// The keyboard grab.

void CKVWorkImageDlg5::ReleaseKeyboardGrab()
{
    releaseKeyboard();
    m_boKeyboardGrabbed = false;
}

void CKVWorkImageDlg5::RestoreKeyboardGrab()
{
    if (!isVisible())
        return;
    grabKeyboard();
    m_boKeyboardGrabbed = true;
}

int CKVWorkImageDlg5::AskWorkQuestion(const QString& strText)
{
    MINILAB_MESSAGE_BOX_INFO request;
    request.language = static_cast<unsigned char>(m_pDlgInfo ? m_pDlgInfo->wLanguage : 1);
    request.icon = QMessageBox::Question;
    request.parent = this;
    request.programFolder = m_strAppPath;
    request.context = QString::fromLatin1(kSection);
    request.title = QStringLiteral("Attention");
    request.text = strText;
    request.button1 = QStringLiteral("OK");
    request.button1Width = 200;
    request.button1Height = 40;
    request.button2 = QStringLiteral("Cancel");
    request.button2Width = 200;
    request.button2Height = 40;
    request.x = m_iScreenWidth / 2 - 300;
    request.y = m_iScreenHeight / 2 - 300;
    request.width = 500;
    request.height = 500;
    ReleaseKeyboardGrab();
    const int iAnswer = ShowSkinnedMessageBox(&request);
    RestoreKeyboardGrab();
    return iAnswer;
}

bool CKVWorkImageDlg5::HandWorkToPrint(bool bPriority, MINILAB_WORK_INFO* pWork)
{
    if (!pWork)
        return false;
    // The main window may ask its own questions ("No ready printer").
    ReleaseKeyboardGrab();
    emit Print(bPriority, pWork);
    // A direct connection: the main window has decided when the emit
    // returns. A work it took is its own from here on and is not touched
    // further.
    const bool bTaken = pWork->iState == 2;
    RestoreKeyboardGrab();
    return bTaken;
}

// Main Menu, Close, Send.

void CKVWorkImageDlg5::OnMainMenuBtn()
{
    FlushPendingWrites();
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (pWork && pWork->pItemList)
        pWork->pItemList->StopReadThumb();
    emit CloseWorkImageDialog();
}

void CKVWorkImageDlg5::OnCloseCurWorkBtn()
{
    if (AskWorkQuestion(QStringLiteral("Cancel current print job?")) == 1)
        CloseCurrentWork();
}

void CKVWorkImageDlg5::CloseCurrentWork()
{
    // 1, 2
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pWorkTabBar)
        return;
    const int i = *m_pDlgInfo->piCurrentWork;
    if (pWork->pItemList)
        pWork->pItemList->StopReadThumb();
    // Its saves go with it.
    if (m_pPendingWork == pWork) {
        m_pendingWrites.clear();
        m_pPendingWork = nullptr;
    }
    // 3: the tab change shows the neighbour, still at its old index.
    m_pWorkTabBar->removeTab(m_pWorkTabBar->currentIndex());
    // The pool never shows a work that is about to go.
    if (m_pImgPool && m_pImgPool->GetListItem() == pWork->pItemList)
        m_pImgPool->SetListItem(nullptr);
    m_pagePictures.clear();
    m_pPagePicturesWork = nullptr;
    // 4, 5
    ClearWorkSavedPictures(pWork, m_pDlgInfo->pSavePicAgent);
    m_pWorkList->removeAt(i);
    delete pWork;
    // 6
    if (*m_pDlgInfo->piCurrentWork > i)
        --*m_pDlgInfo->piCurrentWork;
    // 7
    const bool bWasInitializing = m_boInitializing;
    m_boInitializing = true;
    for (int t = 0; t < m_pWorkTabBar->count(); ++t) {
        m_pWorkTabBar->setTabText(t, TabCaption(m_pWorkList->value(t), t));
        const int iData = m_pWorkTabBar->tabData(t).toInt();
        if (iData > i)
            m_pWorkTabBar->setTabData(t, iData - 1);
    }
    m_boInitializing = bWasInitializing;
    // 8
    if (m_pWorkTabBar->count() == 0) {
        *m_pDlgInfo->piCurrentWork = 0;
        emit CloseWorkImageDialog();
    }
}

void CKVWorkImageDlg5::OnPriorityPrintBtn()
{
    if (AskWorkQuestion(QStringLiteral("Are you sure you want to send this print job?")) == 1)
        SendCurrentWork(true);
}

void CKVWorkImageDlg5::OnPrintBtn()
{
    SendCurrentWork(false);
}

void CKVWorkImageDlg5::SendCurrentWork(bool bPriority)
{
    // 1
    if (!m_pWorkList || m_pWorkList->isEmpty()) {
        emit CloseWorkImageDialog();
        return;
    }
    // 2: the work's own prints decide, not the state of the last paint.
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !pWork->pItemList || CountWorkTotal(pWork, nullptr) <= 0)
        return;
    const int i = *m_pDlgInfo->piCurrentWork;
    FlushPendingWrites();
    // 3: before the work can reach a print thread, nothing of the dialog
    // reads it any more.
    pWork->pItemList->StopReadThumb();
    pWork->pItemList->ReleaseItemThumb(-1);
    if (m_pImgPool)
        m_pImgPool->SetListItem(nullptr);
    m_pagePictures.clear();
    m_pPagePicturesWork = nullptr;
    if (!HandWorkToPrint(bPriority, pWork)) {
        // Refused: the work, its tab and the index stay; it is shown again.
        if (m_pWorkTabBar && m_pWorkTabBar->count() > 0)
            ShowWorkOfTab(m_pWorkTabBar->currentIndex());
        return;
    }
    // Taken: the main window has moved it to its sent works.
    m_pWorkList->removeAll(pWork);
    if (m_pWorkList->isEmpty()) {
        const bool bWasInitializing = m_boInitializing;
        m_boInitializing = true;
        while (m_pWorkTabBar && m_pWorkTabBar->count() > 0)
            m_pWorkTabBar->removeTab(m_pWorkTabBar->count() - 1);
        m_boInitializing = bWasInitializing;
        *m_pDlgInfo->piCurrentWork = 0;
        emit CloseWorkImageDialog();
        return;
    }
    if (i >= m_pWorkList->size())
        *m_pDlgInfo->piCurrentWork = int(m_pWorkList->size()) - 1;
    RebuildWorkTabs();
}

// Opening a picture in the single-image editor.

void CKVWorkImageDlg5::OpenItemInEditor(int iItemIndex)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !pWork->pItemList || iItemIndex < 0 || m_iCellCount <= 0)
        return;
    FlushPendingWrites();
    pWork->pItemList->StopReadThumb();
    const int id = CheckedSizeId(iItemIndex % m_iCellCount);
    if (m_pDlgInfo->piEditCounter)
        *m_pDlgInfo->piEditCounter = id % 7 + 1;
    emit next(iItemIndex);
}

void CKVWorkImageDlg5::OnItemDoubleClick(QGraphicsSceneMouseEvent*, int iItemIndex)
{
    OpenItemInEditor(iItemIndex);
}

void CKVWorkImageDlg5::OnChangeViewBtn()
{
    // The selection is counted first, so the index read is of this count.
    if (m_pImgPool && m_pImgPool->GetSelItemCnt() > 0)
        OpenItemInEditor(m_pImgPool->GetCrrntSelIndex(0));
}

void CKVWorkImageDlg5::OpenSelectedPicture()
{
    OnChangeViewBtn();
}

// The keyboard-grab policy.

void CKVWorkImageDlg5::OnFocusChange(QWidget* old, QWidget* now)
{
    if (!m_pSearchEdit)
        return;
    if (now == m_pSearchEdit)
        ReleaseKeyboardGrab();
    else if (old == m_pSearchEdit)
        RestoreKeyboardGrab();
}

void CKVWorkImageDlg5::hideEvent(QHideEvent* event)
{
    if (parentWidget() && parentWidget()->window()->isMinimized())
        m_boMinimized = true;
    FlushPendingWrites();
    ReleaseKeyboardGrab();
    CKvTimeoutDialog5::hideEvent(event);
}

void CKVWorkImageDlg5::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}
