// The step buttons of the print-range and rescale pages: moves of the print
// range or the picture by two preview pixels, the range zoom by one per
// cent, the picture zoom by two preview pixels, and the rotations. Every
// step stays inside the 480 box.

#include "CImageProcessDialog5.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "CropGeometry.h"
#include "FrameOnPicture.h"
#include "MinilabWork.h"
#include "TemplatePaths.h"
#include "WorkPrintCounts.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr double kBox = 480.0;

// Whether a picture covers its print range, give or take the part of a
// preview pixel by which a range of whole pixels at its page's proportions
// can stand over the picture's edge.
bool HeldByRange(const MINILAB_IMAGE_REGION& P, const QRectF& range)
{
    return range.width() > 2 && range.height() > 2 && PictureCoversFrame(P, range.adjusted(1, 1, -1, -1));
}

QColor StepFrameColour(int id)
{
    switch (id) {
    case 1: return QColor(45, 177, 249, 255);
    case 2: return QColor(0, 255, 0, 255);
    case 3: return QColor(10, 248, 236, 255);
    case 4: case 5: case 6: case 7: return QColor(248, 10, 194, 255);
    default: return QColor();
    }
}

void ReadPlacement(CKvMonScene5* pScene, MINILAB_IMAGE_REGION* P)
{
    if (!pScene || !P)
        return;
    if (void* pLayer = pScene->GetLayer(1))
        pScene->GetLayerPosInfo(pLayer, &P->dCenterX, &P->dCenterY, &P->dWidth, &P->dHeight, &P->fAngle);
}



} // namespace

void CImageProcessDialog5::slotMoveCropRect()
{
    if (m_iCurrentTab != 0 && m_iCurrentTab != 1)
        return;
    const QObject* p = sender();
    int iDirection = -1;
    if (p == moveLeftButton)
        iDirection = 0;
    else if (p == moveRightButton)
        iDirection = 1;
    else if (p == moveTopButton)
        iDirection = 2;
    else if (p == moveBottomButton)
        iDirection = 3;
    if (iDirection >= 0)
        MoveCropOrImage(2, iDirection, m_iCurrentTab == 1);
}

void CImageProcessDialog5::MoveCropOrImage(int iStep, int iDirection, bool boImage)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    const int c = CheckedSize();
    // With no size checked there is nothing to move.
    if (!pWork || !m_pMonScene || c < 1 || c > MINILAB_SIZE_SLOTS)
        return;
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    RescaleInto480(pRecord);
    QRectF& crop = CropRect(*pRecord, c - 1);
    if (!boImage) {
        // 1, 2
        QRectF r = crop;
        if (r.width() <= 0 || r.height() <= 0)
            r = DefaultCropOfSize(c);
        // The range moves by the step and stops where it meets the
        // picture's edge (the box's, where the picture fills the box).
        const QPointF delta = iDirection == 0 ? QPointF(-iStep, 0) : iDirection == 1 ? QPointF(iStep, 0)
                              : iDirection == 2 ? QPointF(0, -iStep) : QPointF(0, iStep);
        const QRectF part = PrintedPart(r, PrintedSlot(pWork, c));
        r = FrameOfPart(r, part, MoveFrameOnPicture(part, delta, ShownPlacement(pRecord), QSizeF(kBox, kBox)));
        const double left = r.left(), top = r.top();
        const double w = r.width(), h = r.height();
        // 3
        crop = QRectF(left, top, w, h);
        pRecord->szDownScale = QSize(480, 480);
        // 4: the overlay of the template that covers the picture.
        QString strOverlay = GetItemTemplatePath(pWork, m_iItemIndex);
        if (!strOverlay.isEmpty()) {
            static const char* const keys[7] = {"b4x6", "b5x7", "b6x8", "b6x9", "b8x10", "b8x12", "b6xN"};
            strOverlay = SmallPrintPath(strOverlay, QString::fromLatin1(keys[c - 1]));
            m_pMonScene->AddGarnishTemplate(strOverlay, left + w / 2, top + h / 2, w, h, 0.0f, 63, false);
        }
        // 5
        if (m_pMonView)
            m_pMonView->SetCropPos(left + (w - 1) / 2, top + (h - 1) / 2, w - 1, h - 1, 0.0f, StepFrameColour(c));
        // 6
        m_pMonScene->SetWorkLayer(m_pMonScene->GetLayer(1));
        MarkPreviewStale();
    } else {
        // 1, 2
        MINILAB_IMAGE_REGION* P = GetCheckedSizePos(pRecord);
        if (!P)
            return;
        if (pRecord->szDownScale.width() <= 0 || pRecord->szDownScale.height() <= 0) {
            pRecord->szDownScale = QSize(480, 480);
            if (crop.width() == 0 && crop.height() == 0)
                crop = DefaultCropOfSize(c);
            ReadPlacement(m_pMonScene, P);
        }
        // 3, 4
        const QRectF B = RotateRect(P->dCenterX, P->dCenterY, P->dWidth, P->dHeight, P->fAngle);
        const QPointF before(P->dCenterX, P->dCenterY);
        switch (iDirection) {
        case 0: P->dCenterX -= B.left() - iStep <= 0 ? B.left() : iStep; break;
        case 1: P->dCenterX += B.right() + iStep >= kBox ? kBox - B.right() : iStep; break;
        case 2: P->dCenterY -= B.top() - iStep <= 0 ? B.top() : iStep; break;
        default: P->dCenterY += B.bottom() + iStep >= kBox ? kBox - B.bottom() : iStep; break;
        }
        // The picture keeps covering the print range: it stops where its
        // edge meets the range.
        const QRectF printed = PrintedPart(crop, PrintedSlot(pWork, c));
        if (printed.width() > 0 && printed.height() > 0) {
            MINILAB_IMAGE_REGION from = *P;
            from.dCenterX = before.x();
            from.dCenterY = before.y();
            const QPointF to = MovePictureUnderFrame(from, QPointF(P->dCenterX, P->dCenterY) - before, printed);
            P->dCenterX = to.x();
            P->dCenterY = to.y();
        }
        // 5, 6
        pRecord->szDownScale = QSize(480, 480);
        UpdatePreview();
        m_pMonScene->SetWorkLayer(m_pMonScene->GetLayer(1));
        if (m_pMonView)
            m_pMonView->SetEditMode(KV_EDIT_MOVE, 2, 0, 0.0f, nullptr);
    }
    // 7
    UpdateMoveButtons();
    SaveRestoreData(0x01);
}

void CImageProcessDialog5::slotZoomInOut()
{
    const QObject* p = sender();
    bool boImage = false;
    if (p == RectReduceButton)
        ZoomCropOrImage(1, false);
    else if (p == RectEnlargeButton)
        ZoomCropOrImage(-1, false);
    else if (p == ImageZoomInButton)
        ZoomCropOrImage(-1, boImage = true);
    else if (p == ImageZoomOutButton)
        ZoomCropOrImage(1, boImage = true);
    UpdatePreview();
    if (boImage && m_pMonScene) {
        m_pMonScene->SetWorkLayer(m_pMonScene->GetLayer(1));
        if (m_pMonView)
            m_pMonView->SetEditMode(KV_EDIT_MOVE, 2, 0, 0.0f, nullptr);
    }
    UpdateMoveButtons();
    SaveRestoreData(0x01);
}

void CImageProcessDialog5::ZoomCropOrImage(int iStep, bool boImage)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    const int c = CheckedSize();
    if (!pWork || !m_pListItem || c < 1 || c > MINILAB_SIZE_SLOTS)
        return;
    // The record is made at once (with the work's copies and the scene's
    // placement), so that its geometry lies in the 480 box from the start.
    void* pData = nullptr;
    const bool boOwn = m_pListItem->GetItemData(m_iItemIndex, &pData) && pData;
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    if (!boOwn) {
        pRecord->szDownScale = QSize(480, 480);
        ReadPlacement(m_pMonScene, GetCheckedSizePos(pRecord));
    }
    // A record recorded in another box is rescaled whole first.
    RescaleInto480(pRecord);
    QRectF& crop = CropRect(*pRecord, c - 1);
    if (!boImage) {
        QRectF r = crop;
        if (r.width() == 0 && r.height() == 0)
            r = DefaultCropOfSize(c);
        const double f = (100 - iStep) / 100.0;
        const double w = r.width() * f, h = r.height() * f;
        crop = QRectF(r.left() + r.width() / 2 - w / 2, r.top() + r.height() / 2 - h / 2, w, h);
        // The range stays on the picture: a larger range stops where it
        // meets the picture's edges (moved on where there is room).
        const QRectF part = PrintedPart(crop, PrintedSlot(pWork, c));
        crop = FrameOfPart(crop, part, KeepFrameOnPicture(part, ShownPlacement(pRecord), QSizeF(kBox, kBox)));
        pRecord->szDownScale = QSize(480, 480);
        return;
    }
    MINILAB_IMAGE_REGION* P = GetCheckedSizePos(pRecord);
    if (!P)
        return;
    if (pRecord->szDownScale.width() <= 0 || pRecord->szDownScale.height() <= 0) {
        pRecord->szDownScale = QSize(480, 480);
        if (crop.width() == 0 && crop.height() == 0)
            crop = DefaultCropOfSize(c);
        ReadPlacement(m_pMonScene, P);
    }
    if (P->dWidth == 0)
        ReadPlacement(m_pMonScene, P);
    // The range the picture has to keep covering; a record that has none
    // yet takes the default one the preview shows.
    if (crop.width() <= 0 || crop.height() <= 0)
        crop = DefaultCropOfSize(c);
    const QRectF range = PrintedPart(crop, PrintedSlot(pWork, c));
    if (iStep > 0) {
        // A picture covering the print range keeps covering it: moved under
        // it where it can, else it is not made smaller.
        if (!CanZoomPictureOut(*P, range)) {
            pRecord->szDownScale = QSize(480, 480);
            ImageZoomOutButton->setEnabled(false);
            return;
        }
        *P = ZoomedOutPlacement(*P, range);
    } else {
        // The thumbnail's proportions; without a thumbnail the placement's own.
        const QPixmap thumb = m_pListItem->GetItemThumb(m_iItemIndex);
        const double dOldWidth = P->dWidth;
        P->dWidth = P->dWidth - 2 * iStep;
        if (thumb.width() > 0)
            P->dHeight = P->dWidth * thumb.height() / thumb.width();
        else if (dOldWidth != 0)
            P->dHeight = P->dHeight * P->dWidth / dOldWidth;
    }
    pRecord->szDownScale = QSize(480, 480);
    const QRectF B = RotateRect(P->dCenterX, P->dCenterY, P->dWidth, P->dHeight, P->fAngle);
    ImageZoomInButton->setEnabled(B.left() > 0 && B.top() > 0 && B.right() <= kBox && B.bottom() <= kBox);
    ImageZoomOutButton->setEnabled(CanZoomPictureOut(*P, range));
}

MINILAB_IMAGE_REGION CImageProcessDialog5::ZoomedOutPlacement(const MINILAB_IMAGE_REGION& P, const QRectF& range)
{
    MINILAB_IMAGE_REGION Q = P;
    // The thumbnail's proportions; without a thumbnail the placement's own.
    const QPixmap thumb = m_pListItem ? m_pListItem->GetItemThumb(m_iItemIndex) : QPixmap();
    Q.dWidth = P.dWidth - 2;
    if (thumb.width() > 0)
        Q.dHeight = Q.dWidth * thumb.height() / thumb.width();
    else if (P.dWidth != 0)
        Q.dHeight = P.dHeight * Q.dWidth / P.dWidth;
    if (HeldByRange(P, range) && !PictureCoversFrame(Q, range)) {
        const QPointF centre = KeepPictureUnderFrame(Q, range);
        Q.dCenterX = centre.x();
        Q.dCenterY = centre.y();
    }
    return Q;
}

bool CImageProcessDialog5::CanZoomPictureOut(const MINILAB_IMAGE_REGION& P, const QRectF& range)
{
    const QRectF B = RotateRect(P.dCenterX, P.dCenterY, P.dWidth, P.dHeight, P.fAngle);
    if (!(B.width() >= 100 && B.height() >= 100))
        return false;
    // A picture that does not cover its range (a record made elsewhere)
    // is not held by it.
    if (!HeldByRange(P, range))
        return true;
    return PictureCoversFrame(ZoomedOutPlacement(P, range), range);
}

void CImageProcessDialog5::slotRotate()
{
    const QObject* p = sender();
    bool bOk = false;
    int iOld = RotateEdit->text().toInt(&bOk);
    if (!bOk)
        iOld = 0;
    int iNew = iOld;
    float fTurn = 0;
    if (p == RotateRightButton || p == RotateLeftButton) {
        const int d = p == RotateRightButton ? 1 : -1;
        iNew = iOld + d;
        if (iNew < 0)
            iNew += 360;
        else if (iNew > 359)
            iNew -= 360;
        fTurn = float(d);
    } else if (p == RotateLeft90Button) {
        if (iOld < 0 || iOld > 359) {
            iNew = 0;
        } else {
            iNew = iOld == 0 ? 270 : ((iOld - 1) / 90) * 90;
            fTurn = float(iNew - iOld);
        }
    } else if (p == RotateRight90Button) {
        if (iOld < 0 || iOld > 359) {
            iNew = 0;
        } else {
            iNew = (iOld / 90 + 1) * 90 % 360;
            fTurn = float((iNew == 0 ? 360 : iNew) - iOld);
        }
    } else {
        return;
    }
    if (fTurn != 0) {
        if (MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true))
            RescaleInto480(pRecord);
        RefitCropAfterRotate(fTurn);
    }
    RotateEdit->setText(QString::number(iNew));
    UpdatePreview();
    UpdateMoveButtons();
    SaveRestoreData(0x01);
}
