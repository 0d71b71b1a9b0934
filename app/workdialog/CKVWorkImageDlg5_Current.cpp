// The current item (the first selected picture) and the controls that
// follow it, the selection within a page, the cells' groups and Add/Dec
// buttons, the function buttons and Hold setting.

#include "CKVWorkImageDlg5.h"

#include "CKvListItem5.h"
#include "KvEffectIds.h"
#include "KvsItemScene.h"
#include "MinilabWork.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// The stored value itself is dropped: what counts is whether the item has such an entry. A null
// list or a negative index answers false, so callers need not check either first.
bool HasSceneFile(CKvListItem5* pList, int iItemIndex)
{
    QVariant value;
    return pList && iItemIndex >= 0 && pList->GetItemUserData(iItemIndex, ITEM_UDATA_ORDER_FILE, &value);
}

// A null widget is passed over, so callers can hand in controls that may not exist.
void SetEnabledIfChanged(QWidget* p, bool bEnabled)
{
    if (p && p->isEnabled() != bEnabled)
        p->setEnabled(bEnabled);
}

} // namespace

// Brings the controls in line with the selection as it stands, so the slots below change the
// selection first and call this last. The index is used for the entry check and the redraw; the
// controls follow the first selected item, which may be another one when several are selected.
void CKVWorkImageDlg5::OnItemClick(const int index, const int)
{
    // 1
    MINILAB_WORK_INFO* pWork = CurrentWork();
    CKvListItem5* pList = pWork ? pWork->pItemList : nullptr;
    if (index == -1 || !pList || pList->GetItemCnt() == 0 || !m_pImgPool)
        return;
    // 2
    const bool bMulti = m_pImgPool->GetSelItemCnt() > 1;
    // Hold keeps the adjustments of one picture, and OnHoldSetCheck refuses a selection of
    // several.
    SetEnabledIfChanged(m_pHoldSettingCheck, !bMulti);
    // 3
    const int iCurrent = m_pImgPool->GetCrrntSelIndex(0);
    const bool bKiosk = !pWork->strKioskName.isEmpty();
    const bool bScene = HasSceneFile(pList, iCurrent);
    QPushButton* const editButtons[8] = {m_pMovLeftBtn, m_pMovRightBtn, m_pMovUpBtn,     m_pMovDownBtn,
                                         m_pZoomInBtn,  m_pZoomOutBtn,  m_pRotateLeftBtn, m_pRotateRightBtn};
    // Collects what closes the colour check and the function buttons. The move, zoom and turn
    // buttons are set apart from it, because with several pictures selected they go off while
    // adjustments may stay open.
    bool bLocked = false;
    if (bMulti) {
        // The crop steps behind these eight buttons work on exactly one selected item, so with
        // more they would do nothing.
        for (QPushButton* p : editButtons)
            SetEnabledIfChanged(p, false);
        bLocked = bKiosk && !bScene;
    } else if (!bKiosk) {
        // The move buttons and zoom out are left alone here: whether they can act depends on where
        // the frame meets the picture's edges, which the crop steps work out through
        // SetMoveButtons.
        SetEnabledIfChanged(m_pZoomInBtn, true);
        SetEnabledIfChanged(m_pRotateLeftBtn, true);
        SetEnabledIfChanged(m_pRotateRightBtn, true);
    } else {
        for (QPushButton* p : {m_pZoomInBtn, m_pZoomOutBtn, m_pRotateLeftBtn, m_pRotateRightBtn})
            SetEnabledIfChanged(p, bScene);
        bLocked = !bScene;
    }
    // 4
    MINILAB_IMAGE_INFO local;
    // The local record stands in until GetItemImageInfo, given the pointer's address, has had the
    // chance to point it at another. From here to the end every way out has to pass
    // ClearImageRecord, so a new early return needs that call too.
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* pRecord = &local;
    const bool bOwn = GetItemImageInfo(&pRecord, pWork, iCurrent, EditCopiesOf(pWork));
    // 5
    if (pRecord->bPass) {
        // Comes after the branches above so that the Pass mark overrides whatever they enabled.
        for (QPushButton* p : editButtons)
            SetEnabledIfChanged(p, false);
        bLocked = true;
    }
    // 6, 7
    const bool bAutoColour = bOwn && pRecord->pIPParam[IP_LIGHT_ENHANCE];
    SetEnabledIfChanged(m_pAutoColorCheck, !bLocked);
    if (m_pAutoColorCheck && m_pAutoColorCheck->isChecked() != bAutoColour)
        m_pAutoColorCheck->setChecked(bAutoColour);
    // 8
    SetFunctionButtonsDisabled(bLocked || bAutoColour);
    // 9
    m_pImgPool->Redraw(index, index);
    update();
    // 10
    ClearImageRecord(&local);
}

void CKVWorkImageDlg5::OnYMCDBtnGroup(int id)
{
    if (!m_pImgPool)
        return;
    // The group numbers four buttons to a cell: id 9 is channel 1 of cell 2, which on a page
    // starting at item 12 is item 14.
    const int iFirst = m_pImgPool->GetFirstCellndex();
    SelectCellByYMCDButton(id);
    OnItemClick(iFirst + id / 4, 0);
}

void CKVWorkImageDlg5::OnCountBtnGroup(int id)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pImgPool)
        return;
    // 1: a loose work shows one size on every cell of the page.
    if (pWork->strKioskName.isEmpty()) {
        // Seven size radios to a cell: id 16 is radio 2 of cell 2.
        const int k = id % 7;
        // The 6xN radio keeps a strip work's own length.
        if (k == 6 && !(pWork->iPaperCode >= 14 && pWork->iPaperCode <= 23))
            pWork->iPaperCode = 7;
        // setChecked emits no clicked signal, unlike the click() in ClickSizeRadio, so bringing
        // the other cells along does not count as a press on each of them.
        for (int c = 0; c < m_iCellCount && c < m_listCellWidgets.size(); ++c) {
            QRadioButton* pRadio = m_listCellWidgets[c].pSizeRadio[k];
            if (m_listSizeGroup.value(c) && m_listSizeGroup.value(c)->checkedButton() != pRadio)
                pRadio->setChecked(true);
        }
    }
    // 2, 3
    SelectCellByCountButton(id);
    OnItemClick(m_pImgPool->GetFirstCellndex() + id / 7, 0);
}

// Codes 1 to 6 stand for radios 0 to 5; the seventh radio is not reached from here. Any other code
// presses nothing but still refreshes the controls.
void CKVWorkImageDlg5::ClickSizeRadio(int iCode, bool boVisibleOnly)
{
    if (!m_pImgPool || m_iCellCount <= 0 || m_pImgPool->GetSelItemCnt() != 1)
        return;
    const int item = m_pImgPool->GetCrrntSelIndex(0);
    const int cell = item % m_iCellCount;
    if (iCode >= 1 && iCode <= 6 && cell >= 0 && cell < m_listCellWidgets.size()) {
        QRadioButton* pRadio = m_listCellWidgets[cell].pSizeRadio[iCode - 1];
        if (!(boVisibleOnly && pRadio->isHidden()))
            pRadio->click();
    }
    OnItemClick(item, 0);
}

void CKVWorkImageDlg5::MoveSelectedItem(int iDirection)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !pWork->pItemList || !m_pImgPool || m_pImgPool->GetSelItemCnt() != 1)
        return;
    const tagTHUMB_AREA_TYPE_1* pArea = m_pImgPool->GetThumbAreaType();
    if (!pArea || pArea->wCellsAcross == 0 || pArea->wCellsDown == 0)
        return;
    const int iAcross = pArea->wCellsAcross;
    const int iDown = pArea->wCellsDown;
    const int iCells = iAcross * iDown;
    const int iFirst = m_pImgPool->GetFirstCellndex();
    const int iCurrent = m_pImgPool->GetCrrntSelIndex(0);
    // The cell within the page. A selected item that lies on another page falls outside 0 to
    // iCells - 1 and is not moved.
    const int c = iCurrent - iFirst;
    if (c < 0 || c >= iCells)
        return;
    int iRow = c / iAcross;
    int iCol = c % iAcross;
    switch (iDirection) {
    case 1:
        // Left and right wrap round within the row. Adding iAcross first keeps the remainder from
        // going negative: from column 0 of 3, (0 + 3 - 1) % 3 gives column 2.
        iCol = (iCol + iAcross - 1) % iAcross;
        break;
    case 2:
        iCol = (iCol + 1) % iAcross;
        break;
    case 3:
        // Up and down stop at the first and last row instead of wrapping.
        iRow = std::max(iRow - 1, 0);
        break;
    case 4:
        iRow = std::min(iRow + 1, iDown - 1);
        break;
    default:
        break;
    }
    const int t = iRow * iAcross + iCol;
    const int iPages = m_pImgPool->GetTtlPageNumbers();
    // Pages count from 1, and those before the last are full. With 14 items in cells of 6 there
    // are 3 pages, and the last holds 14 - 12 = 2. A target on an empty cell leaves the selection
    // untouched.
    const int iHolding = m_pImgPool->GetCurrentPageNo() < iPages
                             ? iCells
                             : pWork->pItemList->GetItemCnt() - iCells * (iPages - 1);
    if (t >= iHolding)
        return;
    // Deselect first, then select: at the top or bottom row the target can be the same item, and
    // the other order would leave it unselected.
    pWork->pItemList->SetItemAttribute(iCurrent, ITEM_ATTRI_SELECT, false);
    pWork->pItemList->SetItemAttribute(iFirst + t, ITEM_ATTRI_SELECT, true);
    m_pImgPool->Redraw(iCurrent, iCurrent);
    OnItemClick(iFirst + t, 0);
}

void CKVWorkImageDlg5::MoveCellSelection(int iDirection)
{
    if (!m_pImgPool || m_iCellCount <= 0 || !m_pImgPool->GetListItem())
        return;
    // 1: counted now, so the index is of this selection.
    if (m_pImgPool->GetSelItemCnt() < 1)
        return;
    const int s = m_pImgPool->GetCrrntSelIndex(0);
    const int p = m_pImgPool->GetCurrentPageNo();
    const int c = s % m_iCellCount;
    // 2: the page is three cells across and two down.
    int t = c;
    // Cells 0 to 2 are the upper row, 3 to 5 the lower. From cell 4, up gives 1 and right gives 5.
    // Nothing wraps here, unlike MoveSelectedItem: a step off the page leaves t equal to c.
    if (iDirection == 1 && c >= 3)
        t = c - 3;
    else if (iDirection == 2 && c <= 2)
        t = c + 3;
    else if (iDirection == 3 && c != 0 && c != 3)
        t = c - 1;
    else if (iDirection == 4 && c != 2 && c != 5)
        t = c + 1;
    if (t == c)
        return;
    // 3
    CKvListItem5* pList = m_pImgPool->GetListItem();
    // Page numbers start at 1: cell 1 of page 3 with six cells is item 13.
    const int iFrom = (p - 1) * m_iCellCount + c;
    const int iTo = (p - 1) * m_iCellCount + t;
    // The last page may be partly empty, so this is tested before the old item loses its
    // selection.
    if (iTo < 0 || iTo >= pList->GetItemCnt())
        return;
    pList->SetItemAttribute(iFrom, ITEM_ATTRI_SELECT, false);
    pList->SetItemAttribute(iTo, ITEM_ATTRI_SELECT, true);
    m_pImgPool->Redraw(iFrom, iFrom);
    OnItemClick(iTo, 0);
}

// Leaves the item in the given cell as the one selected. For a cell past the end of the list
// nothing stays selected. The target is not redrawn here; the slots do that through the
// OnItemClick that follows.
void CKVWorkImageDlg5::SelectOnlyCellItem(int iCell)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !pWork->pItemList || !m_pImgPool)
        return;
    CKvListItem5* pList = pWork->pItemList;
    const int iTarget = m_pImgPool->GetFirstCellndex() + iCell;
    // One count; every selected item but the target is reached from it.
    const int n = m_pImgPool->GetSelItemCnt();
    for (int k = 0; k < n; ++k) {
        const int i = m_pImgPool->GetCrrntSelIndex(k);
        if (i != iTarget) {
            pList->SetItemAttribute(i, ITEM_ATTRI_SELECT, false);
            m_pImgPool->Redraw(i, i);
        }
    }
    if (iTarget >= 0 && iTarget < pList->GetItemCnt())
        pList->SetItemAttribute(iTarget, ITEM_ATTRI_SELECT, true);
}

void CKVWorkImageDlg5::SelectCellByCountButton(int iButtonId)
{
    SelectOnlyCellItem(iButtonId / 7);
}

void CKVWorkImageDlg5::SelectCellByYMCDButton(int iButtonId)
{
    SelectOnlyCellItem(iButtonId / 4);
}

void CKVWorkImageDlg5::SelectCellByAddDecButton(int iButtonId)
{
    SelectOnlyCellItem(iButtonId / 11);
}

void CKVWorkImageDlg5::ClickYMCDOfSelected(int iChannel)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !pWork->pItemList || !m_pImgPool || m_iCellCount <= 0 || m_pImgPool->GetSelItemCnt() != 1)
        return;
    const int s = m_pImgPool->GetCrrntSelIndex(0);
    // A kiosk item without a scene file takes no colour change, matching the lock OnItemClick puts
    // on it.
    if (!pWork->strKioskName.isEmpty() && !HasSceneFile(pWork->pItemList, s))
        return;
    const int cell = s % m_iCellCount;
    if (iChannel >= 1 && iChannel <= 4 && cell < m_listCellWidgets.size())
        m_listCellWidgets[cell].pYMCDRadio[iChannel - 1]->click();
    m_pImgPool->Redraw(s, s);
}

void CKVWorkImageDlg5::OnADDDecBtnGroup(int id)
{
    if (!m_pImgPool || !CurrentWork())
        return;
    // 1 - 3
    const int item = m_pImgPool->GetFirstCellndex() + id / 11;
    SelectCellByAddDecButton(id);
    OnItemClick(item, 0);
    // 4
    const int k = id % 11;
    // Buttons 0 and 1 add and take a copy. Buttons 2 to 9 are four colour pairs, even up and odd
    // down, so button 5 lowers. Button 10 opens the editor, provided the selection made above
    // found an item in the cell.
    if (k == 0 || k == 1)
        ChangeItemCopies(k == 0 ? 1 : -1, false, item);
    else if (k <= 9)
        ChangeItemYMCD(k % 2 == 0 ? 1 : -1, item, id);
    else if (m_pImgPool->GetSelItemCnt() > 0)
        OpenItemInEditor(item);
}

// The function buttons.

#define TESSEL_FUNCTION_SLOT(N)                                                                                     \
    void CKVWorkImageDlg5::OnFunction##N##BtnClick()                                                               \
    {                                                                                                              \
        const int iCode = m_pDlgInfo ? m_pDlgInfo->functionButton[N - 1].iIndex : -1;                              \
        if (iCode != -1)                                                                                           \
            AdjustSelectedByCode(iCode);                                                                           \
    }
// Slots count from 1 and the button table from 0. An index of -1, or no dialog information, makes
// the press do nothing.
TESSEL_FUNCTION_SLOT(1)
TESSEL_FUNCTION_SLOT(2)
TESSEL_FUNCTION_SLOT(3)
TESSEL_FUNCTION_SLOT(4)
TESSEL_FUNCTION_SLOT(5)
TESSEL_FUNCTION_SLOT(6)
TESSEL_FUNCTION_SLOT(7)
TESSEL_FUNCTION_SLOT(8)
TESSEL_FUNCTION_SLOT(9)
#undef TESSEL_FUNCTION_SLOT

// Hold setting: one picture's adjustments kept in its work.

void CKVWorkImageDlg5::OnHoldSetCheck()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pHoldSettingCheck)
        return;
    if (m_pHoldSettingCheck->isChecked()) {
        // None or several selected gives -1, which unchecks the box and falls through to the
        // release below.
        const int item = m_pImgPool && m_pImgPool->GetSelItemCnt() == 1 ? m_pImgPool->GetCrrntSelIndex(0) : -1;
        if (item != -1) {
            // 1
            ChangeHoldSettingText(item);
            // The work owns this record. It is made once and overwritten when another picture is
            // held, until unchecking frees it.
            if (!pWork->pHoldParam) {
                pWork->pHoldParam = new MINILAB_IMAGE_INFO;
                InitImageProcessParam(pWork->pHoldParam);
            }
            MINILAB_IMAGE_INFO local;
            InitImageProcessParam(&local);
            MINILAB_IMAGE_INFO* pRecord = &local;
            GetItemImageInfo(&pRecord, pWork, item, EditCopiesOf(pWork));
            CopyHoldSetting(pWork->pHoldParam, pRecord);
            pWork->iHoldImageIndex = item;
            if (m_pApplySettingBtn)
                m_pApplySettingBtn->setEnabled(true);
            // Must follow the copy, since pRecord may still point at the local record.
            ClearImageRecord(&local);
            return;
        }
        // 2
        m_pHoldSettingCheck->setChecked(false);
    }
    // 3
    ChangeHoldSettingText(-1);
    // The record's contents are cleared before the record is deleted, and the pointer is set to
    // null so that the next hold makes a new one.
    if (pWork->pHoldParam) {
        ClearImageRecord(pWork->pHoldParam);
        delete pWork->pHoldParam;
        pWork->pHoldParam = nullptr;
    }
    pWork->iHoldImageIndex = -1;
    if (m_pApplySettingBtn)
        m_pApplySettingBtn->setEnabled(false);
}
