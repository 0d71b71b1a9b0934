// Moves made in the view read back into the picture's record: the crop
// frame and the picture held inside the 480 box, and the move and zoom
// buttons following the checked size's range or placement.

#include "CImageProcessDialog5.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "CropGeometry.h"
#include "FrameOnPicture.h"
#include "ItemCropRect.h"
#include "MinilabWork.h"
#include "PaperCodes.h"
#include "WorkPrintCounts.h"

#include <QButtonGroup>
#include <cmath>
#include <QPushButton>

namespace {

QColor FrameColour(int id)
{
    switch (id) {
    case 1: return QColor(45, 177, 249, 255);
    case 2: return QColor(0, 255, 0, 255);
    case 3: return QColor(10, 248, 236, 255);
    case 4: case 5: case 6: case 7: return QColor(248, 10, 194, 255);
    default: return QColor();
    }
}



} // namespace

QRectF CImageProcessDialog5::DefaultCropOfSize(int c)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || c < 1 || c > MINILAB_SIZE_SLOTS)
        return QRectF();
    int w = 0, h = 0;
    m_pListItem->GetItemImageSize(m_iItemIndex, &w, &h, false);
    const QSize page = c == 7 ? PrintPixelSize(w, h, pWork->iPaperCode) : SizeSlotPixelSize(c - 1);
    return GetItemCropRect(m_pWorkScene, pWork, m_iItemIndex, true, 480, 480, page.width(), page.height(), QImage());
}

void CImageProcessDialog5::RescaleInto480(MINILAB_IMAGE_INFO* pRecord)
{
    const QSize box = pRecord->szDownScale;
    if (box.width() > 0 && box.height() > 0 && box != QSize(480, 480)) {
        RescaleImageRecord(pRecord, 480, 480, 0x7f);
        pRecord->szDownScale = QSize(480, 480);
    }
}

MINILAB_IMAGE_REGION CImageProcessDialog5::ShownPlacement(const MINILAB_IMAGE_INFO* pRecord)
{
    const int c = CheckedSize();
    if (pRecord && c >= 1 && c <= MINILAB_SIZE_SLOTS) {
        const MINILAB_IMAGE_REGION& stored = pRecord->stImageRegion[c - 1];
        if (stored.dWidth > 0 && stored.dHeight > 0)
            return stored;
    }
    MINILAB_IMAGE_REGION place{0.0, 0.0, 0.0, 0.0, 0.0f};
    void* pLayer = m_pMonScene ? m_pMonScene->GetLayer(1) : nullptr;
    if (pLayer)
        m_pMonScene->GetLayerPosInfo(pLayer, &place.dCenterX, &place.dCenterY, &place.dWidth, &place.dHeight,
                                     &place.fAngle);
    if (!(place.dWidth > 0) && m_pListItem) {
        const QPixmap thumb = m_pListItem->GetItemThumb(m_iItemIndex);
        place = FittedPlacement(thumb.width(), thumb.height(), QSizeF(480, 480));
    }
    return place;
}

void CImageProcessDialog5::slotMoveCropPos()
{
    // The view changed the frame: the last build's frame is gone.
    MarkPreviewStale();
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pMonView)
        return;
    // 1, 2: with no checked size nothing is stored and the frame stays as
    // the view has it (W = H = 0 would set an empty frame).
    const int c = CheckedSize();
    if (c < 1 || c > MINILAB_SIZE_SLOTS)
        return;
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* R = &local;
    GetItemImageInfo(&R, pWork, m_iItemIndex);
    QRectF& crop = CropRect(*R, c - 1);
    const double W = crop.width();
    const double H = crop.height();
    // 3
    double cx = 0, cy = 0, w = 0, h = 0;
    m_pMonView->GetCropPos(&cx, &cy, &w, &h, nullptr);
    double top = cy - 0.5 * h;
    double left = cx - 0.5 * w;
    // 4
    m_boCropInBox = true;
    if (int(top) < -1) {
        top = 0;
        m_boCropInBox = false;
    }
    if (int(left) < -1) {
        left = 0;
        m_boCropInBox = false;
    }
    if (int(top + H) > 482) {
        top = 480 - H;
        m_boCropInBox = false;
    }
    if (int(left + W) > 482) {
        left = 480 - W;
        m_boCropInBox = false;
    }
    // The frame stays on the picture: where the picture does not fill the
    // box, its edges stop the frame as the box's do.
    // A frame shown where it is stored is left as it is.
    const bool boMoved = std::abs(left - crop.left()) > 1e-9 || std::abs(top - crop.top()) > 1e-9;
    if (W > 0 && H > 0 && boMoved) {
        const QRectF proposed(left, top, W, H);
        const QRectF part = PrintedPart(proposed, PrintedSlot(pWork, c));
        const QRectF on =
            FrameOfPart(proposed, part, KeepFrameOnPicture(part, ShownPlacement(R), QSizeF(480, 480)));
        if (on.size() == QSizeF(W, H) && (std::abs(on.left() - left) > 1e-9 || std::abs(on.top() - top) > 1e-9)) {
            left = on.left();
            top = on.top();
            m_boCropInBox = false;
        }
    }
    // 6 (before the frame is set back, whose re-entry then finds it stored)
    crop = QRectF(left, top, W, H);
    // 5
    if (!m_boCropInBox)
        m_pMonView->SetCropPos(left + 0.5 * W, top + 0.5 * H, W, H, 0.0f, FrameColour(c));
    // 7
    if (m_pMonScene && W != 0 && H != 0) {
        if (void* pFrame = m_pMonScene->GetLayer(4))
            m_pMonScene->SetLayerPosInfo(pFrame, left + 0.5 * W, top + 0.5 * H, W, H, 0.0f);
    }
    // 8
    UpdateMoveButtons();
    ClearImageRecord(&local);
}

void CImageProcessDialog5::slotMoveLayerPos()
{
    MarkPreviewStale();
    if (!m_pListItem || !m_pMonScene)
        return;
    // 1
    void* pData = nullptr;
    m_pListItem->GetItemData(m_iItemIndex, &pData);
    MINILAB_IMAGE_REGION* P = GetCheckedSizePos(static_cast<MINILAB_IMAGE_INFO*>(pData));
    if (!P)
        return;
    // 2
    void* pLayer = m_pMonScene->GetLayer(1);
    if (pLayer)
        m_pMonScene->GetLayerPosInfo(pLayer, &P->dCenterX, &P->dCenterY, &P->dWidth, &P->dHeight, &P->fAngle);
    // 3, 4: the right and bottom tests use the box before the corrections.
    const QRectF B = RotateRect(P->dCenterX, P->dCenterY, P->dWidth, P->dHeight, P->fAngle);
    m_boLayerInBox = true;
    if (int(B.left()) < -1) {
        P->dCenterX -= B.left();
        m_boLayerInBox = false;
    }
    if (int(B.left() + B.width()) > 482) {
        P->dCenterX = 480 - 0.5 * B.width();
        m_boLayerInBox = false;
    }
    if (int(B.top()) < -1) {
        P->dCenterY -= B.top();
        m_boLayerInBox = false;
    }
    if (int(B.top() + B.height()) > 482) {
        P->dCenterY = 480 - 0.5 * B.height();
        m_boLayerInBox = false;
    }
    // The picture keeps covering the print range: a drag stops where the
    // picture's edge meets the range.
    const int c = CheckedSize();
    if (c >= 1 && c <= MINILAB_SIZE_SLOTS) {
        const QRectF crop =
            PrintedPart(CropRect(*static_cast<MINILAB_IMAGE_INFO*>(pData), c - 1), PrintedSlot(CurrentWork(), c));
        if (crop.width() > 0 && crop.height() > 0 && !PictureCoversFrame(*P, crop)) {
            const QPointF centre = KeepPictureUnderFrame(*P, crop);
            P->dCenterX = centre.x();
            P->dCenterY = centre.y();
            m_boLayerInBox = false;
        }
    }
    // 5
    if (!m_boLayerInBox && pLayer)
        m_pMonScene->SetLayerPosInfo(pLayer, P->dCenterX, P->dCenterY, P->dWidth, P->dHeight, P->fAngle);
    // 6
    UpdateMoveButtons();
}

void CImageProcessDialog5::UpdateMoveButtons()
{
    UpdateLowResolutionIcon();
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || m_iItemIndex < 0 || m_iItemIndex >= m_iItemCount)
        return;
    if (m_iCurrentTab == 0) {
        // 2
        void* pData = nullptr;
        const bool boOwn = m_pListItem->GetItemData(m_iItemIndex, &pData) && pData;
        MINILAB_IMAGE_INFO* R = CurrentRecord(true);
        if (boOwn && R) {
            // 3, 4
            const int c = CheckedSize();
            QRectF C;
            if (c >= 1 && c <= MINILAB_SIZE_SLOTS) {
                C = CropRect(*R, c - 1);
                if (C.width() <= 0 || C.height() <= 0) {
                    C = DefaultCropOfSize(c);
                    CropRect(*R, c - 1) = C;
                }
            }
            // 5: the room the range has on the picture each way, tested as
            // the box's edges are (the same where the picture fills the box).
            // A range that is not on the picture is judged by the box's
            // edges.
            const QRectF part = PrintedPart(C, PrintedSlot(pWork, c));
            const MINILAB_IMAGE_REGION place = ShownPlacement(R);
            FrameRoom room;
            if (FrameOnPicture(part, place, QSizeF(480, 480))) {
                room = RoomOfFrame(part, place, QSizeF(480, 480));
            } else {
                room.dLeft = C.left();
                room.dUp = C.top();
                room.dRight = 480.0 - (C.left() + C.width());
                room.dDown = 480.0 - (C.top() + C.height());
            }
            moveTopButton->setEnabled(int(room.dUp) >= 1);
            moveLeftButton->setEnabled(int(room.dLeft) >= 1);
            moveBottomButton->setEnabled(int(480.0 - room.dDown + 1.0) <= 480);
            moveRightButton->setEnabled(int(480.0 - room.dRight + 1.0) <= 480);
            RectEnlargeButton->setEnabled(moveTopButton->isEnabled() && moveLeftButton->isEnabled()
                                          && moveBottomButton->isEnabled() && moveRightButton->isEnabled());
            const double cw = (C.left() + C.width()) - C.left();
            const double ch = (C.top() + C.height()) - C.top();
            RectReduceButton->setEnabled(!(cw < 100 || ch < 100));
        }
    } else if (m_iCurrentTab == 1) {
        void* pData = nullptr;
        m_pListItem->GetItemData(m_iItemIndex, &pData);
        QRectF B;
        double dLayerWidth = 0;
        void* pLayer = m_pMonScene ? m_pMonScene->GetLayer(1) : nullptr;
        if (pLayer) {
            double cx = 0, cy = 0, h = 0;
            m_pMonScene->GetLayerPosInfo(pLayer, &cx, &cy, &dLayerWidth, &h, nullptr);
            if (!pData)
                B = QRectF(cx - 0.5 * dLayerWidth, cy - 0.5 * h, dLayerWidth, h);
        }
        if (pData) {
            const MINILAB_IMAGE_REGION* P = GetCheckedSizePos(static_cast<MINILAB_IMAGE_INFO*>(pData));
            if (!P)
                return;
            B = RotateRect(P->dCenterX, P->dCenterY, P->dWidth, P->dHeight, P->fAngle);
        } else if (!pLayer) {
            return;
        }
        const bool boLeft = B.left() > 0;
        const bool boRight = B.left() + B.width() < 480;
        const bool boTop = B.top() > 0;
        const bool boBottom = B.top() + B.height() < 480;
        bool boZoom = boLeft && boRight && boTop && boBottom;
        if (pData && dLayerWidth >= 480)
            boZoom = false;
        // A move of the picture also stops where its edge meets the print
        // range; a picture that does not cover the range can always be
        // zoomed in until it does.
        bool boCovers = true;
        bool boRoom[4] = {true, true, true, true};
        const int c = CheckedSize();
        if (pData && c >= 1 && c <= MINILAB_SIZE_SLOTS) {
            const auto* pRecord = static_cast<const MINILAB_IMAGE_INFO*>(pData);
            const QRectF crop = PrintedPart(CropRect(*pRecord, c - 1), PrintedSlot(pWork, c));
            const MINILAB_IMAGE_REGION* P = &pRecord->stImageRegion[c - 1];
            if (crop.width() > 0 && crop.height() > 0 && P->dWidth > 0 && P->dHeight > 0) {
                boCovers = PictureCoversFrame(*P, crop);
                if (boCovers) {
                    const QPointF dirs[4] = {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)};
                    const QPointF centre(P->dCenterX, P->dCenterY);
                    for (int k = 0; k < 4; ++k)
                        boRoom[k] = (MovePictureUnderFrame(*P, dirs[k], crop) - centre).manhattanLength() > 1e-7;
                }
            }
        }
        moveLeftButton->setEnabled(boLeft && boRoom[0]);
        moveRightButton->setEnabled(boRight && boRoom[1]);
        moveTopButton->setEnabled(boTop && boRoom[2]);
        moveBottomButton->setEnabled(boBottom && boRoom[3]);
        ImageZoomInButton->setEnabled(boZoom || !boCovers);
        // Zoom out is on only where a smaller picture still covers the range
        // (the default range where the picture has no record yet), so that
        // it never takes a click without a step.
        if (c >= 1 && c <= MINILAB_SIZE_SLOTS) {
            QRectF range;
            MINILAB_IMAGE_REGION place{};
            if (pData) {
                const auto* pRecord = static_cast<const MINILAB_IMAGE_INFO*>(pData);
                place = pRecord->stImageRegion[c - 1];
                range = CropRect(*pRecord, c - 1);
            } else if (pLayer) {
                m_pMonScene->GetLayerPosInfo(pLayer, &place.dCenterX, &place.dCenterY, &place.dWidth,
                                             &place.dHeight, &place.fAngle);
            }
            if (range.width() <= 0 || range.height() <= 0)
                range = DefaultCropOfSize(c);
            range = PrintedPart(range, PrintedSlot(pWork, c));
            if (place.dWidth > 0 && place.dHeight > 0)
                ImageZoomOutButton->setEnabled(CanZoomPictureOut(place, range));
        }
    } else {
        return;
    }
    ScheduleLog();
}
