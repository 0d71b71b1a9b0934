// The item menu (Pass and Black/White), the held setting applied to the
// selected pictures, the paper finish of the count labels and Auto Color.

#include "CKVWorkImageDlg5.h"

#include "CKVBIP5.h"
#include "CKVMultiEffect5.h"
#include "CKvListItem5.h"
#include "CropGeometry.h"
#include "KvEffectIds.h"
#include "KvsItemScene.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "PromptLayer.h"
#include "TranslateLookups.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>

namespace {

// Changes the records of pictures by menu, button or check box and shows the matching copy counts.
// The commands share one frame: BeginItemStep finds the record, or lends a temporary one to an
// item without its own, the change is made, and PrepareItemStep stores a loose item's new record
// in the list. Apply setting and Auto Color end with FinishItemStep, which redraws the picture and
// queues its save, while the menu command redraws and writes by itself. For kiosk pictures without
// a scene file, Apply setting changes just the Pass mark and Auto Color does nothing.
const char kSection[] = "CWorkImgDlg";

// A null record and a missing block both count as off.
bool IsAutoColoured(const MINILAB_IMAGE_INFO* p)
{
    const auto* b = p ? static_cast<const KVLIGHT_ENH_PARAM*>(p->pIPParam[IP_LIGHT_ENHANCE]) : nullptr;
    return b && b->Mode == 1;
}

// Only the presence of the entry matters, its value is dropped. The work must have an item list.
bool HasSceneFile(MINILAB_WORK_INFO* pWork, int iItemIndex)
{
    QVariant scene;
    return pWork->pItemList->GetItemUserData(iItemIndex, ITEM_UDATA_ORDER_FILE, &scene);
}

} // namespace

// The item menu.

void CKVWorkImageDlg5::OnRightClickMenu(QGraphicsSceneContextMenuEvent*, int itemIndex)
{
    if (!m_pImgPool || !m_pPassMenu || m_pImgPool->GetSelItemCnt() > 1 || itemIndex < 0 ||
        itemIndex != m_iPressItem)
        return;
    ItemStep step;
    if (!BeginItemStep(itemIndex, &step))
        return;
    // popup() returns at once and the step ends with this method, taking its temporary record
    // along. So only the index is kept, and OnMenuPass looks the record up again.
    m_iMenuItem = itemIndex;
    const MINILAB_IMAGE_INFO* p = step.pRecord;
    // setChecked does not emit triggered, so showing the present state here does not run
    // OnMenuPass.
    m_pPassAction->setChecked(p->bPass);
    const auto* pBlack = static_cast<const KV_Black_EFFECT*>(p->pIPParam[IP_BLACK_EFFECT]);
    m_pBlackWhiteAction->setChecked(pBlack && pBlack->bType != 0);
    // Shown without a modal loop: its triggered signal reaches OnMenuPass.
    m_pPassMenu->popup(QCursor::pos());
}

void CKVWorkImageDlg5::OnMenuPass(QAction* pAction)
{
    // 1
    const int code = pAction ? pAction->data().toInt() : 0;
    if (m_iMenuItem < 0)
        return;
    // 2
    ItemStep step;
    if (!BeginItemStep(m_iMenuItem, &step))
        return;
    MINILAB_IMAGE_INFO* p = step.pRecord;
    // 3
    const bool bChecked = pAction && pAction->isChecked();
    if (code == 1) {
        p->bPass = bChecked;
    } else if (code == 2) {
        auto* pBlack = static_cast<KV_Black_EFFECT*>(p->pIPParam[IP_BLACK_EFFECT]);
        if (bChecked) {
            if (!pBlack)
                pBlack = static_cast<KV_Black_EFFECT*>(SetImageEffectBlock(p, IP_BLACK_EFFECT));
            pBlack->Version = 1000;
            pBlack->bType = 1;
        } else if (pBlack) {
            // Switching off keeps the block and sets its type to 0, which the menu reads as
            // unchecked.
            pBlack->bType = 0;
        }
    }
    // 4: a loose item keeps the mark in a record of its own.
    PrepareItemStep(&step);
    // For a loose item PrepareItemStep has put a new record in place of the temporary one, so the
    // pointer is taken again and the lines below read the stored record.
    p = step.pRecord;
    // 5 - 9
    if (m_pImgPool)
        m_pImgPool->Redraw(m_iMenuItem, m_iMenuItem);
    WriteOrderItemCopies(step.pWork, m_iMenuItem);
    if (m_pAutoColorCheck)
        m_pAutoColorCheck->setEnabled(!p->bPass);
    SetFunctionButtonsDisabled(p->bPass);
    OnItemClick(m_iMenuItem, 0);
}

// Apply setting.

void CKVWorkImageDlg5::OnApplySetBtn()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !pWork->pItemList || !m_pImgPool)
        return;
    const MINILAB_IMAGE_INFO* pHeld = pWork->pHoldParam;
    // 1
    if (!pHeld) {
        // A keyboard grab would keep key presses away from the message box, so it is released for
        // the modal run and restored afterwards.
        ReleaseKeyboardGrab();
        QMessageBox box(QMessageBox::Information, tr("Attention"), tr("Please hold setting first!"), QMessageBox::Ok,
                        this);
        tessel::RunModalDialog(&box);
        RestoreKeyboardGrab();
        return;
    }
    // 2
    bool bPassOnly = false;
    const QList<int> lstSelected = SelectedItemsNow();
    for (int i : lstSelected) {
        ItemStep step;
        if (!BeginItemStep(i, &step))
            continue;
        // The turns are saved before the held setting is copied over the record, because
        // TurnAsHeld compares against them to find the sizes whose turn changed.
        float fTurns[MINILAB_SIZE_SLOTS];
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
            fTurns[k] = step.pRecord->stImageRegion[k].fAngle;
        bool bTurns = true;
        if (!step.bKiosk) {
            // The order differs on purpose. PrepareItemStep builds a loose item's new record from
            // the temporary one, so the held values must already be in it. A record of its own
            // first gets an empty placement filled from the scene and then takes the held values.
            if (!step.bOwn) {
                // The new record takes the held adjustments, the work's
                // copies and, for 4x6 to 8x12, the default crop frame.
                CopyHoldSetting(step.pRecord, pHeld);
                PrepareItemStep(&step, step.iClass == 6);
            } else {
                PrepareItemStep(&step);
                CopyHoldSetting(step.pRecord, pHeld);
            }
        } else if (HasSceneFile(pWork, i)) {
            CopyHoldSetting(step.pRecord, pHeld);
        } else {
            // Without a scene file only the Pass mark is taken over, and the picture is not
            // turned.
            step.pRecord->bPass = pHeld->bPass;
            bPassOnly = true;
            bTurns = false;
        }
        if (bTurns)
            TurnAsHeld(&step, fTurns, pHeld);
        FinishItemStep(&step);
        WriteOrderItemCopies(pWork, i);
    }
    // 3
    if (m_pAutoColorCheck) {
        if (pHeld->bPass) {
            m_pAutoColorCheck->setEnabled(false);
        } else {
            // A single picture that took just the Pass mark is enough to disable the box and leave
            // its check state alone.
            m_pAutoColorCheck->setEnabled(!bPassOnly);
            if (!bPassOnly)
                m_pAutoColorCheck->setChecked(IsAutoColoured(pHeld));
        }
    }
    // 4
    if (!lstSelected.isEmpty())
        OnItemClick(lstSelected.first(), 0);
}

// A held turn turns the picture in each size as the turn buttons do: the
// position of the checked size, just taken from the scene, gets the held
// turn too, and every size whose turn changed has its picture fitted into
// the box and its frame brought onto the turned picture.
void CKVWorkImageDlg5::TurnAsHeld(ItemStep* pStep, const float* pfTurnsBefore, const MINILAB_IMAGE_INFO* pHeld)
{
    if (!pStep || !pStep->bOwn || !pHeld)
        return;
    RescaleImageRecord(pStep->pRecord, m_iThumbWidth, m_iThumbHeight, 0);
    // Classes 0 to 5 are turned; class 6 is left out.
    for (int k = 0; k < 6; ++k) {
        MINILAB_IMAGE_REGION& place = pStep->pRecord->stImageRegion[k];
        const float fHeld = pHeld->stImageRegion[k].fAngle;
        // Both tests are needed. Before 0 and held 90, the copied angle may already be 90, yet the
        // picture still has to be fitted. Before 90 and held 90, a placement just taken from the
        // scene may carry another angle and needs the held one.
        if (fHeld == pfTurnsBefore[k] && place.fAngle == fHeld)
            continue;
        place.fAngle = fHeld;
        // A size without a placed picture keeps just the angle, as there is nothing to fit.
        if (place.dWidth > 0 && place.dHeight > 0)
            TakeFrameOntoTurnedPicture(pStep, k);
    }
}

// Paper finish.

void CKVWorkImageDlg5::OnPaperFinishBtn(bool bChecked)
{
    if (m_pPaperFinishBtn)
        m_pPaperFinishBtn->setText(bChecked ? QStringLiteral("Matte") : QStringLiteral("Glossy"));
    RefreshPageCounts();
    // This runs after setText, which has just put the English word on the button.
    TranslateDialog(this, Language(), m_strAppPath, QString::fromLatin1(kSection));
}

void CKVWorkImageDlg5::RefreshPageCounts()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    int first = 0;
    int end = 0;
    if (!pWork || !VisiblePage(&first, &end))
        return;
    // The button only selects which of the two count arrays is shown, and no count changes.
    // Without the button the glossy counts appear.
    const bool bMatte = m_pPaperFinishBtn && m_pPaperFinishBtn->isChecked();
    for (int i = first; i < end; ++i) {
        ItemStep step;
        if (!BeginItemStep(i, &step) || (step.bKiosk && !HasSceneFile(pWork, i)))
            continue;
        if (step.iCell >= m_listCellWidgets.size())
            continue;
        const MINILAB_CELL_WIDGETS& cell = m_listCellWidgets.at(step.iCell);
        for (int k = 0; k < 7; ++k)
            if (cell.pCountLabel[k])
                cell.pCountLabel[k]->setText(
                    QString::number(bMatte ? step.pRecord->iMattePrintCount[k] : step.pRecord->iPrintCount[k]));
    }
}

// Auto Color.

void CKVWorkImageDlg5::OnAutoColor()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !pWork->pItemList || !m_pImgPool || !m_pAutoColorCheck)
        return;
    const bool bOn = m_pAutoColorCheck->isChecked();
    KVLIGHT_ENH_PARAM autoColour;
    std::memset(&autoColour, 0, sizeof(autoColour));
    autoColour.Version = 1;
    autoColour.Mode = 1;
    // A passed picture stops the loop but undoes nothing: with items 3, 5 and 8 selected and 5
    // passed, 3 is changed and 8 is not reached.
    for (int i : SelectedItemsNow()) {
        ItemStep step;
        if (!BeginItemStep(i, &step))
            continue;
        // 1
        if (step.bKiosk && !HasSceneFile(pWork, i))
            continue;
        // 3: a passed picture ends the command.
        if (step.pRecord->bPass)
            return;
        // 4
        if (bOn) {
            SetImageEffectBlock(step.pRecord, IP_LIGHT_ENHANCE, &autoColour);
            // While Auto Color is on, AdjustItemByCode refuses codes above 3 and ChangeItemYMCD
            // refuses every step, so the function buttons are disabled to match.
            SetFunctionButtonsDisabled(true);
        } else {
            // Here the block is removed, and a missing block reads as off wherever Auto Color is
            // tested.
            RemoveImageEffectBlock(step.pRecord, IP_LIGHT_ENHANCE);
            SetFunctionButtonsDisabled(false);
        }
        // 5
        if (!step.bKiosk)
            PrepareItemStep(&step, !step.bOwn && step.iClass == 6);
        // 6
        FinishItemStep(&step);
    }
}
