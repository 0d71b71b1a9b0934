// Where the picture sits in the print size checked in its cell: the crop
// frame moved with the move buttons or dragged on the thumbnail, the
// picture turned by quarter turns, the frame zoomed; and the two
// operations no control reaches (an adjustment and the Pass mark of the
// selected item). Each change goes into the item's record (a loose item
// gets one of its own), is redrawn and saved.

#include "CKVWorkImageDlg5.h"

#include "CKvListItem5.h"
#include "CropGeometry.h"
#include "KvsItemScene.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "WorkCropSteps.h"

#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

void SetMoveButtons(QPushButton* const buttons[4], QPushButton* pZoomOut, const CropFrameEdges& edges)
{
    const bool disabled[4] = {edges.bLeft, edges.bRight, edges.bUp, edges.bDown};
    for (int k = 0; k < 4; ++k)
        if (buttons[k])
            buttons[k]->setEnabled(!disabled[k]);
    if (pZoomOut)
        pZoomOut->setEnabled(!edges.Any());
}

} // namespace

unsigned char CKVWorkImageDlg5::Language() const
{
    return static_cast<unsigned char>(m_pDlgInfo ? m_pDlgInfo->wLanguage : 1);
}

QList<int> CKVWorkImageDlg5::SelectedItemsNow()
{
    QList<int> lstSelected;
    const int iCount = m_pImgPool ? m_pImgPool->GetSelItemCnt() : 0;
    for (int n = 0; n < iCount; ++n)
        lstSelected.append(m_pImgPool->GetCrrntSelIndex(n));
    return lstSelected;
}

bool CKVWorkImageDlg5::VisiblePage(int* pFirst, int* pEnd)
{
    CKvListItem5* pList = m_pImgPool ? m_pImgPool->GetListItem() : nullptr;
    if (!pList || m_iCellCount <= 0)
        return false;
    *pFirst = std::max(0, m_pImgPool->GetFirstCellndex());
    *pEnd = std::min(*pFirst + m_iCellCount, pList->GetItemCnt());
    return *pFirst < *pEnd;
}

bool CKVWorkImageDlg5::BeginSelectedStep(ItemStep* pStep, bool boKioskSceneOnly)
{
    if (!m_pImgPool || m_pImgPool->GetSelItemCnt() != 1)
        return false;
    const int item = m_pImgPool->GetCrrntSelIndex(0);
    if (!BeginItemStep(item, pStep))
        return false;
    if (boKioskSceneOnly && pStep->bKiosk) {
        QVariant scene;
        if (!pStep->pWork->pItemList->GetItemUserData(item, ITEM_UDATA_ORDER_FILE, &scene))
            return false;
    }
    return true;
}

QRectF CKVWorkImageDlg5::StepCropFrame(ItemStep* pStep, bool bStore)
{
    if (!pStep || pStep->iClass < 0)
        return QRectF();
    const int k = pStep->iClass;
    // A frame stored for another picture box is brought to this one first,
    // together with the positions and the reference size.
    if (pStep->bOwn)
        RescaleImageRecord(pStep->pRecord, m_iThumbWidth, m_iThumbHeight, 1 << k);
    QRectF frame = CropRect(*pStep->pRecord, k);
    if (frame.width() == 0.0 && frame.height() == 0.0) {
        frame = DefaultCropFrame(pStep->pWork, pStep->iItem, k);
        pStep->bComposed = true;
        if (bStore && pStep->bOwn)
            CropRect(*pStep->pRecord, k) = frame;
    }
    return frame;
}

void CKVWorkImageDlg5::RedrawAndLogItem(MINILAB_WORK_INFO* pWork, int iItemIndex)
{
    if (m_pImgPool)
        m_pImgPool->Redraw(iItemIndex, iItemIndex);
    // The log entry alone (a drag writes no settings entry), queued as the
    // other steps' saves are: a drag moves many times a second.
    QueueItemSave(pWork, iItemIndex, 0);
}

void CKVWorkImageDlg5::SaveCropStep(ItemStep* pStep)
{
    // The copies entry and the log, queued as the other picture steps'
    // saves are (written once a moment after the last step of a run),
    // without the dialog's repaint that a copies step does: the crop steps
    // repeat while a button is held.
    if (!pStep || !pStep->pWork)
        return;
    if (m_pImgPool)
        m_pImgPool->Redraw(pStep->iItem, pStep->iItem);
    QueueItemWrite(pStep->pWork, pStep->iItem, true);
}

// Moving.

void CKVWorkImageDlg5::OnMoveLeftBtn()
{
    MoveCropRect(1, 1);
}

void CKVWorkImageDlg5::OnMoveRightBtn()
{
    MoveCropRect(1, 2);
}

void CKVWorkImageDlg5::OnMoveUpBtn()
{
    MoveCropRect(1, 3);
}

void CKVWorkImageDlg5::OnMoveDownBtn()
{
    MoveCropRect(1, 4);
}

void CKVWorkImageDlg5::MoveCropRect(int iStep, int iDirection)
{
    ItemStep step;
    if (!BeginSelectedStep(&step, true) || step.pRecord->bPass || step.iClass < 0)
        return;
    QPushButton* const buttons[4] = {m_pMovLeftBtn, m_pMovRightBtn, m_pMovUpBtn, m_pMovDownBtn};
    if (iDirection >= 1 && iDirection <= 4 && buttons[iDirection - 1] && !buttons[iDirection - 1]->isEnabled())
        return;
    const QRectF frame =
        MoveCropFrame(StepCropFrame(&step, false), iDirection, 2.0 * iStep, m_iThumbWidth, m_iThumbHeight);
    SetMoveButtons(buttons, m_pZoomOutBtn, EdgesOfCropFrame(frame, m_iThumbWidth, m_iThumbHeight));
    CropRect(*step.pRecord, step.iClass) = frame;
    PrepareItemStep(&step, true);
    SaveCropStep(&step);
}

// Dragging.

void CKVWorkImageDlg5::OnItemPress(QGraphicsSceneMouseEvent* event, int itemIndex)
{
    m_iPressItem = itemIndex;
    m_iMoveItem = -1;
    if (itemIndex < 0)
        return;
    // Only the left button drags; a right click opens the item menu.
    if (!event || event->button() != Qt::LeftButton)
        return;
    ItemStep step;
    if (!BeginItemStep(itemIndex, &step) || step.pRecord->bPass || step.iClass < 0)
        return;
    const QRectF frame = StepCropFrame(&step, true);
    if (PointInItemRect(event, frame)) {
        m_iMoveItem = itemIndex;
        m_dPressX = event->scenePos().x();
        m_dPressY = event->scenePos().y();
    }
}

void CKVWorkImageDlg5::OnItemMouseMove(QGraphicsSceneMouseEvent* event, int)
{
    if (m_iMoveItem < 0)
        return;
    // A move without the left button held ends the drag: the frame never
    // follows the bare pointer.
    if (!event || !(event->buttons() & Qt::LeftButton)) {
        m_iMoveItem = -1;
        return;
    }
    ItemStep step;
    if (!BeginItemStep(m_iPressItem, &step) || step.iClass < 0) {
        m_iMoveItem = -1;
        return;
    }
    const QRectF frame = StepCropFrame(&step, true);
    const double w = frame.width();
    const double h = frame.height();
    const QPointF p = event->scenePos();
    double nx = frame.x() + (p.x() - m_dPressX);
    double ny = frame.y() + (p.y() - m_dPressY);
    m_dPressX = p.x();
    m_dPressY = p.y();
    if (nx < 0.0) {
        m_dPressX -= nx;
        nx = 0.0;
    } else if (nx + w > m_iThumbWidth) {
        m_dPressX -= nx + w - m_iThumbWidth;
        nx = m_iThumbWidth - w;
    }
    if (ny < 0.0) {
        m_dPressY -= ny;
        ny = 0.0;
    } else if (ny + h > m_iThumbHeight) {
        m_dPressY -= ny + h - m_iThumbHeight;
        ny = m_iThumbHeight - h;
    }
    CropRect(*step.pRecord, step.iClass) = QRectF(nx, ny, w, h);
    if (step.bOwn && !IsPrintRegionEmpty(step.pRecord, step.iSizeId))
        step.pRecord->szDownScale = QSize(m_iThumbWidth, m_iThumbHeight);
    PrepareItemStep(&step, true);
    RedrawAndLogItem(step.pWork, m_iMoveItem);
}

void CKVWorkImageDlg5::AdjustSelectedItem(int iCode)
{
    ItemStep step;
    if (!BeginSelectedStep(&step, true))
        return;
    AdjustItemByCode(step.iItem, iCode);
}

// Turning and zooming.

void CKVWorkImageDlg5::OnRotateRightBtnClick()
{
    RotateSelectedItem(true);
}

void CKVWorkImageDlg5::OnRotateLeftBtnClick()
{
    RotateSelectedItem(false);
}

void CKVWorkImageDlg5::RotateSelectedItem(bool bRight)
{
    ItemStep step;
    if (!BeginSelectedStep(&step, true) || step.pRecord->bPass)
        return;
    const int k = step.iClass;
    if (k >= 0) {
        CropRect(*step.pRecord, k) = StepCropFrame(&step, false);
        const bool bNew = !step.bOwn;
        const bool bUnset = IsPrintRegionEmpty(step.pRecord, step.iSizeId);
        const float fAngle = NextQuarterTurn(step.pRecord->stImageRegion[k].fAngle, bRight);
        step.pRecord->stImageRegion[k].fAngle = fAngle;
        PrepareItemStep(&step, true);
        // The position just stored from the scene carries the old turn.
        if (bNew || bUnset)
            step.pRecord->stImageRegion[k].fAngle = fAngle;
        FitPlacementIntoPage(step.pWork, step.iItem, m_iThumbWidth, m_iThumbHeight, 1 << k);
    } else {
        PrepareItemStep(&step, true);
    }
    SaveCropStep(&step);
}

void CKVWorkImageDlg5::OnZoomInBtnClick()
{
    ZoomCropRect(1);
}

void CKVWorkImageDlg5::OnZoomOutBtClick()
{
    ZoomCropRect(-1);
}

void CKVWorkImageDlg5::ZoomCropRect(int iDirection)
{
    ItemStep step;
    if (!BeginSelectedStep(&step, true) || step.pRecord->bPass)
        return;
    const int k = step.iClass;
    if (k >= 0) {
        QRectF frame = StepCropFrame(&step, false);
        // A frame that would outgrow the picture box is not enlarged.
        if (!ZoomCropFrame(frame, iDirection, m_iThumbWidth, m_iThumbHeight)) {
            if (m_pZoomOutBtn)
                m_pZoomOutBtn->setEnabled(false);
            return;
        }
        QPushButton* const buttons[4] = {m_pMovLeftBtn, m_pMovRightBtn, m_pMovUpBtn, m_pMovDownBtn};
        SetMoveButtons(buttons, m_pZoomOutBtn, EdgesOfCropFrame(frame, m_iThumbWidth, m_iThumbHeight));
        if (m_pZoomInBtn)
            m_pZoomInBtn->setEnabled(std::min(frame.width(), frame.height()) >= 25.0);
        CropRect(*step.pRecord, k) = frame;
    }
    PrepareItemStep(&step, true);
    SaveCropStep(&step);
}

void CKVWorkImageDlg5::TogglePassSelectedItem()
{
    ItemStep step;
    if (!BeginSelectedStep(&step, false))
        return;
    step.pRecord->bPass = !step.pRecord->bPass;
    PrepareItemStep(&step);
    const bool bPass = step.pRecord->bPass;
    if (m_pAutoColorCheck)
        m_pAutoColorCheck->setEnabled(!bPass);
    SetFunctionButtonsDisabled(bPass);
    WriteOrderItemCopies(step.pWork, step.iItem);
    if (m_pImgPool)
        m_pImgPool->Redraw(step.iItem, step.iItem);
}
