// The works as tabs, showing the dialog (and coming back from the
// single-image editor), switching works, turning pages, and the print
// totals of the header.

#include "CKVWorkImageDlg5.h"

#include "CKvListItem5.h"
#include "KvsItemScene.h"
#include "MinilabWork.h"
#include "PaperCodes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>

namespace {

void SetEnabledIfChanged(QWidget* p, bool bEnabled)
{
    if (p && p->isEnabled() != bEnabled)
        p->setEnabled(bEnabled);
}

int CellsPerPage(CKvImgPool5* pPool)
{
    const tagTHUMB_AREA_TYPE_1* pArea = pPool ? pPool->GetThumbAreaType() : nullptr;
    return pArea ? int(pArea->wCellsAcross) * int(pArea->wCellsDown) : 0;
}

} // namespace

void CKVWorkImageDlg5::ReadShownEditModeCopies(MINILAB_WORK_INFO* pWork)
{
    m_editModeCopies = ReadEditModeCopies(pWork);
    m_pEditModeCopiesWork = pWork;
}

const EditModeCopies& CKVWorkImageDlg5::EditCopiesOf(const MINILAB_WORK_INFO* pWork) const
{
    static const EditModeCopies unread;
    return pWork && pWork == m_pEditModeCopiesWork ? m_editModeCopies : unread;
}

void CKVWorkImageDlg5::UpdatePageLabel()
{
    if (!m_pImgPool || !m_pCurPageLabel)
        return;
    const QString strText = QString::number(m_pImgPool->GetCurrentPageNo()) + QLatin1Char('/') +
                            QString::number(m_pImgPool->GetTtlPageNumbers());
    if (m_pCurPageLabel->text() != strText)
        m_pCurPageLabel->setText(strText);
}

void CKVWorkImageDlg5::showEvent(QShowEvent* event)
{
    CKvTimeoutDialog5::showEvent(event);
    // 1
    grabKeyboard();
    m_boKeyboardGrabbed = true;
    // 2
    if (m_boMinimized) {
        m_boMinimized = false;
        return;
    }
    // 3
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork)
        return;
    // 4
    const int iCells = CellsPerPage(m_pImgPool);
    if (pWork->pItemList && iCells > 0) {
        const int n = pWork->pItemList->GetItemCnt();
        for (int i = 0; i < n; ++i) {
            QVariant selected;
            if (pWork->pItemList->GetItemAttribute(i, ITEM_ATTRI_SELECT, &selected) && selected.toBool()) {
                pWork->iPageStartItem = i - i % iCells;
                break;
            }
        }
    }
    // 5
    RebuildWorkTabs();
    // 6: back from the single-image editor on the size it was opened with.
    int* piCode = m_pDlgInfo->piEditCounter;
    if (piCode && *piCode >= 1 && *piCode <= 4) {
        ClickSizeRadio(*piCode, false);
        *piCode = 0;
    }
}

void CKVWorkImageDlg5::RebuildWorkTabs()
{
    if (!m_pWorkTabBar || !CurrentWork())
        return;
    // 1 - 4
    m_boInitializing = true;
    for (int t = m_pWorkTabBar->count() - 1; t >= 0; --t)
        m_pWorkTabBar->removeTab(t);
    for (int i = 0; i < m_pWorkList->size(); ++i) {
        const MINILAB_WORK_INFO* pTab = m_pWorkList->at(i);
        const QString strCaption = pTab && !pTab->strBarcode.isEmpty()
                                       ? pTab->strBarcode
                                       : QStringLiteral("Job-") + QString::number(i + 1);
        const int iTab = m_pWorkTabBar->addTab(strCaption);
        m_pWorkTabBar->setTabData(iTab, i);
    }
    m_boInitializing = false;
    // 5
    const int iCurrent = *m_pDlgInfo->piCurrentWork;
    m_pWorkTabBar->setCurrentIndex(iCurrent);
    ShowWorkOfTab(iCurrent);
}

void CKVWorkImageDlg5::OnWorkTabBarChange(int index)
{
    // 1
    if (m_boInitializing || !m_pWorkTabBar || m_pWorkTabBar->count() == 0)
        return;
    // 2: the work left stops reading its thumbnails.
    MINILAB_WORK_INFO* pLeft = CurrentWork();
    if (pLeft && pLeft->pItemList)
        pLeft->pItemList->StopReadThumb();
    // 3
    ShowWorkOfTab(index);
}

void CKVWorkImageDlg5::ShowWorkOfTab(int iTab)
{
    // 1
    if (m_boInitializing || !m_pWorkTabBar || m_pWorkTabBar->count() == 0 || iTab < 0 ||
        iTab >= m_pWorkTabBar->count() || !m_pDlgInfo || !m_pDlgInfo->piCurrentWork)
        return;
    // 2: the saves of the work left are written first.
    FlushPendingWrites();
    OnTurnBegin();
    // 3
    *m_pDlgInfo->piCurrentWork = m_pWorkTabBar->tabData(iTab).toInt();
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !pWork->pItemList || !m_pImgPool)
        return;
    CKvListItem5* pList = pWork->pItemList;
    // The per-work tables: the edit-mode copies once per shown work, no
    // picture of another work.
    ReadShownEditModeCopies(pWork);
    m_pagePictures.clear();
    m_pPagePicturesWork = nullptr;
    // 4
    ReadCellPictures(pList);
    m_pImgPool->SetListItem(pList);
    m_pImgPool->Turn(pWork->iPageStartItem);
    // 5
    int iItem = pWork->iPageStartItem;
    const int n = m_pImgPool->GetSelItemCnt();
    for (int k = 0; k < n; ++k) {
        const int i = m_pImgPool->GetCrrntSelIndex(k);
        if (i >= pWork->iPageStartItem) {
            iItem = i;
            break;
        }
    }
    // 6
    m_pImgPool->RepaintItems(-1, -1);
    const bool bKiosk = !pWork->strKioskName.isEmpty();
    if (bKiosk) {
        // 7
        SetEnabledIfChanged(m_pAddPicBtn, false);
        SetEnabledIfChanged(m_pAddSizeBtn, false);
        QVariant scene;
        SetEnabledIfChanged(m_pAutoColorCheck, pList->GetItemUserData(iItem, ITEM_UDATA_ORDER_FILE, &scene));
        // The page label of a kiosk work too, or it shows the work left.
        UpdatePageLabel();
    } else {
        // 8
        SetEnabledIfChanged(m_pAddPicBtn, true);
        SetEnabledIfChanged(m_pAddSizeBtn, pWork->lstFunTemplates.isEmpty() && pWork->lstIDPhotos.isEmpty());
        // 9
        UpdatePageLabel();
        // 10
        const int iPage = m_pImgPool->GetCurrentPageNo();
        const int iPages = m_pImgPool->GetTtlPageNumbers();
        const int iCellRecords = int(m_listCellWidgets.size());
        const int iHolding = iPage < iPages ? iCellRecords : pList->GetItemCnt() - (iPages - 1) * iCellRecords;
        if (iHolding <= 0) {
            m_pImgPool->RepaintItems(-1, -1);
            return;
        }
        // 11
        for (int c = 0; c < iHolding && c < iCellRecords; ++c)
            CheckFirstPrintSize(c);
        const int k = SizeClassOfPaperId(pWork->iPaperCode);
        if (k >= 0) {
            for (int c = 0; c < m_iCellCount && c < iCellRecords; ++c) {
                QRadioButton* pRadio = m_listCellWidgets[c].pSizeRadio[k];
                QAbstractButton* pChecked = m_listSizeGroup.value(c) ? m_listSizeGroup[c]->checkedButton() : nullptr;
                if (pChecked && pChecked != pRadio)
                    pRadio->setChecked(true);
            }
        }
    }
    // 12
    if (m_pHoldSettingCheck && m_pHoldSettingCheck->isChecked() != (pWork->pHoldParam != nullptr))
        m_pHoldSettingCheck->setChecked(pWork->pHoldParam != nullptr);
    ChangeHoldSettingText(pWork->iHoldImageIndex);
    SetEnabledIfChanged(m_pApplySettingBtn, pWork->iHoldImageIndex != -1);
    // 13, 14
    OnItemClick(iItem, 0);
    UpdatePageButtons();
}

void CKVWorkImageDlg5::TurnPage(bool boForward)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    // 1
    if (!pWork || !m_pImgPool || m_pImgPool->GetTtlPageNumbers() <= 1)
        return;
    // 2 - 4
    m_pImgPool->Turn(boForward);
    UpdatePageLabel();
    pWork->iPageStartItem = m_pImgPool->GetFirstCellndex();
    // 5, 6
    SelectCellByAddDecButton(0);
    OnItemClick(m_pImgPool->GetFirstCellndex(), 0);
}

void CKVWorkImageDlg5::OnLeftPage()
{
    TurnPage(false);
}

void CKVWorkImageDlg5::OnRightPage()
{
    TurnPage(true);
}

int CKVWorkImageDlg5::CountWorkTotal(MINILAB_WORK_INFO* pWork, int* pCounts)
{
    int counts[7] = {};
    if (pWork && pWork->pItemList) {
        if (!pWork->strKioskName.isEmpty()) {
            // A kiosk work prints the sizes its pictures have frames for.
            const int n = pWork->pItemList->GetItemCnt();
            // One default record for the pictures without a record of their
            // own: GetItemImageInfo sets its counts alike in every call.
            MINILAB_IMAGE_INFO local;
            InitImageProcessParam(&local);
            for (int i = 0; i < n; ++i) {
                MINILAB_IMAGE_INFO* pRecord = &local;
                GetItemImageInfo(&pRecord, pWork, i, EditCopiesOf(pWork));
                if (!pRecord->bPass) {
                    // A record the reading thread is still filling from its
                    // scene file keeps its sizes (the order's): its frames
                    // are not read until it is filled.
                    const bool bPending = pRecord != &local && SceneReadPending(pWork->pItemList, i);
                    for (int k = 0; k < 7; ++k) {
                        const QRectF frame = bPending ? QRectF(0, 0, 1, 1) : CropRect(*pRecord, k);
                        if (frame.width() > 0 && frame.height() > 0)
                            counts[k] += pRecord->iPrintCount[k] + pRecord->iMattePrintCount[k];
                    }
                }
            }
            ClearImageRecord(&local);
        } else {
            // Prints, not sheets: two-up is off while counting.
            const bool boTwoUp = pWork->boTwoUp;
            pWork->boTwoUp = false;
            int plain[MINILAB_SIZE_SLOTS] = {};
            int matte[MINILAB_SIZE_SLOTS] = {};
            CountWorkPrintsBoth(pWork, plain, matte, EditCopiesOf(pWork));
            for (int k = 0; k < 7; ++k)
                counts[k] += plain[k] + matte[k];
            pWork->boTwoUp = boTwoUp;
        }
    }
    int iTotal = 0;
    for (int k = 0; k < 7; ++k) {
        iTotal += counts[k];
        if (pCounts)
            pCounts[k] = counts[k];
    }
    return iTotal;
}

void CKVWorkImageDlg5::paintEvent(QPaintEvent* event)
{
    // One background: the skin's where the sheet gives the dialog one (an
    // opaque white), else the palette's, as the automatic fill would.
    {
        // The two bands at the top cover the white with an opaque colour
        // of their skin: leave them out.
        QRegion region = event->region();
        for (QLabel* pBand : {m_pTopBGLabel, m_pToolBarBGLabel}) {
            if (pBand && pBand->isVisible() && pBand->testAttribute(Qt::WA_StyledBackground))
                region -= pBand->geometry();
        }
        QPainter painter(this);
        painter.setClipRegion(region);
        if (testAttribute(Qt::WA_StyledBackground)) {
            QStyleOption opt;
            opt.initFrom(this);
            style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, this);
        } else {
            painter.fillRect(rect(), palette().brush(backgroundRole()));
        }
    }
    CKvTimeoutDialog5::paintEvent(event);
    // 1
    if (!m_pWorkList || m_pWorkList->isEmpty())
        return;
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork)
        return;
    // 2 - 5: no file and no database is read here, and a widget is set
    // only when its value changes.
    int counts[7] = {};
    const int iTotal = CountWorkTotal(pWork, counts);
    for (int k = 0; k < 7; ++k) {
        if (!m_pCountLabel[k])
            continue;
        const QString strText = QString::number(counts[k]);
        if (m_pCountLabel[k]->text() != strText)
            m_pCountLabel[k]->setText(strText);
    }
    // 6, 7
    SetEnabledIfChanged(m_pPagePrintBtn, iTotal > 0);
    SetEnabledIfChanged(m_pPriorityPrintBtn, iTotal > 0);
    SetEnabledIfChanged(m_pPrintBtn, iTotal > 0);
    ChangeTotalPrintText(iTotal);
}
