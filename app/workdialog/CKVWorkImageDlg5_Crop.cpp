// Where the picture sits in the print size checked in its cell: the crop
// frame moved with the move buttons or dragged on the thumbnail, the
// picture turned by quarter turns, the frame zoomed; and the two
// operations no control reaches (an adjustment and the Pass mark of the
// selected item). Each change goes into the item's record (a loose item
// gets one of its own), is redrawn and saved.

#include "CKVWorkImageDlg5.h"

#include "CKvListItem5.h"
#include "CropGeometry.h"
#include "FrameOnPicture.h"
#include "KvsItemScene.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "PageComposition.h"
#include "WorkCropSteps.h"

#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

// The edges of the picture that the frame touches: there it cannot move
// (the box's edges where the picture fills the box). Left and up as the
// frame's own edges at 0 are; right and down as the rounded edges are. A
// frame that is not on the picture (none yet, or stored so) is judged by
// the box's edges.
CropFrameEdges EdgesOnPicture(const QRectF& frame, const MINILAB_IMAGE_REGION& place, QSizeF box)
{
    if (!FrameOnPicture(frame, place, box))
        return EdgesOfCropFrame(frame, int(box.width()), int(box.height()));
    const FrameRoom room = RoomOfFrame(frame, place, box);
    CropFrameEdges edges;
    edges.bLeft = room.dLeft <= 1e-7;
    edges.bRight = room.dRight <= 0.5;
    edges.bUp = room.dUp <= 1e-7;
    edges.bDown = room.dDown <= 0.5;
    return edges;
}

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

MINILAB_IMAGE_REGION CKVWorkImageDlg5::StepPlacement(ItemStep* pStep)
{
    const QSizeF box(m_iThumbWidth, m_iThumbHeight);
    if (!pStep || !pStep->pRecord || pStep->iClass < 0)
        return MINILAB_IMAGE_REGION{0.0, 0.0, 0.0, 0.0, 0.0f};
    const MINILAB_IMAGE_REGION& stored = pStep->pRecord->stImageRegion[pStep->iClass];
    if (stored.dWidth > 0 && stored.dHeight > 0)
        return stored;
    int iw = 0;
    int ih = 0;
    CKvListItem5* pList = pStep->pWork ? pStep->pWork->pItemList : nullptr;
    if (pList) {
        const QPixmap thumb = pList->GetItemThumb(pStep->iItem);
        iw = thumb.width();
        ih = thumb.height();
        if (iw <= 0 || ih <= 0)
            pList->GetItemImageSize(pStep->iItem, &iw, &ih, false);
    }
    return FittedPlacement(iw, ih, box);
}

QRectF CKVWorkImageDlg5::PrintedPartOf(ItemStep* pStep, const QRectF& frame) const
{
    // A print takes the frame's width at its page's proportions; under a
    // template the frame is the template's window.
    if (!pStep || !pStep->pWork || pStep->iClass < 0 ||
        (!pStep->bKiosk && (!pStep->pWork->strIDTemplate.isEmpty() || !pStep->pWork->lstFunTemplates.isEmpty())))
        return frame;
    return PrintedPart(frame, pStep->iClass);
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
    // The frame moves by the step and stops where it meets the picture's
    // edge (the box's, where the picture fills it).
    const QRectF old = StepCropFrame(&step, false);
    const MINILAB_IMAGE_REGION place = StepPlacement(&step);
    const QSizeF box(m_iThumbWidth, m_iThumbHeight);
    const double s = 2.0 * iStep;
    const QPointF delta = iDirection == 1 ? QPointF(-s, 0) : iDirection == 2 ? QPointF(s, 0)
                          : iDirection == 3 ? QPointF(0, -s) : iDirection == 4 ? QPointF(0, s) : QPointF();
    const QRectF part = PrintedPartOf(&step, old);
    const QRectF printed = MoveFrameOnPicture(part, delta, place, box);
    const double f = part.width() > 0 ? printed.width() / part.width() : 1.0;
    const QRectF frame(printed.topLeft(), old.size() * f);
    SetMoveButtons(buttons, m_pZoomOutBtn, EdgesOnPicture(PrintedPartOf(&step, frame), place, box));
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
    const QPointF p = event->scenePos();
    const double dx = p.x() - m_dPressX;
    const double dy = p.y() - m_dPressY;
    m_dPressX = p.x();
    m_dPressY = p.y();
    // Across, then down: each stops where the frame meets the picture's
    // edge, and the anchor takes the excess, so that a frame stopped at an
    // edge follows the pointer again once it has come back that far.
    const MINILAB_IMAGE_REGION place = StepPlacement(&step);
    const QSizeF box(m_iThumbWidth, m_iThumbHeight);
    const QRectF printed = PrintedPartOf(&step, frame);
    QPointF applied;
    QRectF moved = MoveFrameOnPicture(printed, QPointF(dx, 0), place, box, &applied);
    m_dPressX -= dx - applied.x();
    moved = MoveFrameOnPicture(moved, QPointF(0, dy), place, box, &applied);
    m_dPressY -= dy - applied.y();
    const double f = printed.width() > 0 ? moved.width() / printed.width() : 1.0;
    CropRect(*step.pRecord, step.iClass) = QRectF(moved.topLeft(), frame.size() * f);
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
        TakeFrameOntoTurnedPicture(&step, k);
    } else {
        PrepareItemStep(&step, true);
    }
    SaveCropStep(&step);
}

void CKVWorkImageDlg5::TakeFrameOntoTurnedPicture(ItemStep* pStep, int iClass)
{
    if (!pStep || !pStep->pWork || iClass < 0 || iClass >= 6)
        return;
    // The steps' helpers read the class of the step: this one for now.
    const int iChecked = pStep->iClass;
    pStep->iClass = iClass;
    const int k = iClass;
    FitPlacementIntoPage(pStep->pRecord->stImageRegion[k], m_iThumbWidth, m_iThumbHeight);
    // The turned picture takes the frame along: a frame still on it is
    // kept (moved on where the turn left it beside the picture), any
    // other becomes the frame a picture of that shape gets when it is
    // placed, so that the print never shows paper beside the picture.
    const MINILAB_IMAGE_REGION place = StepPlacement(pStep);
    const QSizeF box(m_iThumbWidth, m_iThumbHeight);
    QRectF& frame = CropRect(*pStep->pRecord, k);
    if (frame.isEmpty()) {
        // No frame yet: the size gets its frame when it is shown.
        pStep->iClass = iChecked;
        return;
    }
    const QRectF part = PrintedPartOf(pStep, frame);
    const QSize print = PrintSizeOfClass(pStep->pWork, pStep->iItem, k);
    const QRectF kept = KeepFrameOnPicture(part, place, box);
    if (kept.size() == part.size())
        frame = QRectF(kept.topLeft(), frame.size());
    else if (!pStep->bKiosk)
        frame = LargestFrameOnPicture(print.width(), print.height(), place, box);
    else
        frame = QRectF(kept.topLeft(), frame.size() * (part.width() > 0 ? kept.width() / part.width() : 1.0));
    pStep->iClass = iChecked;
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
        const QRectF old = StepCropFrame(&step, false);
        QRectF frame = old;
        // A frame that would outgrow the picture box is not enlarged.
        if (!ZoomCropFrame(frame, iDirection, m_iThumbWidth, m_iThumbHeight)) {
            if (m_pZoomOutBtn)
                m_pZoomOutBtn->setEnabled(false);
            return;
        }
        // Nor past the picture: a larger frame grows only as far as the
        // picture lets it (moved on where there is room), and a frame that
        // cannot grow stays as it was.
        const MINILAB_IMAGE_REGION place = StepPlacement(&step);
        const QSizeF box(m_iThumbWidth, m_iThumbHeight);
        const QRectF part = PrintedPartOf(&step, frame);
        const QRectF kept = KeepFrameOnPicture(part, place, box);
        const double f = part.width() > 0 ? kept.width() / part.width() : 1.0;
        frame = QRectF(kept.topLeft(), frame.size() * f);
        if (iDirection < 0 && !(frame.width() > old.width() + 1e-9) && FrameOnPicture(PrintedPartOf(&step, old), place, box)) {
            if (m_pZoomOutBtn)
                m_pZoomOutBtn->setEnabled(false);
            return;
        }
        QPushButton* const buttons[4] = {m_pMovLeftBtn, m_pMovRightBtn, m_pMovUpBtn, m_pMovDownBtn};
        SetMoveButtons(buttons, m_pZoomOutBtn, EdgesOnPicture(PrintedPartOf(&step, frame), place, box));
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
