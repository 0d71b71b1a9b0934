/*
 * Finds the template window that an item's print falls in, maps and draws that window's reference
 * lines over a view, and tells whether a picture has pixels enough. TemplateLineSetIndex is the
 * base: the mapping uses its index, and so does the resolution check when the work has line sets.
 * The mapped lines are written into the work's own window record, so they hold only until the same
 * window is mapped again. WorkMinimumResolution looks at the whole work instead of one item.
 */
#include "TemplateLines.h"

#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PaperCodes.h"
#include "TemplatePaths.h"
#include "WorkPrintCounts.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KvIDPhotoRecords.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <utility>

int TemplateLineSetIndex(const MINILAB_WORK_INFO* pWork, int iItemIndex, bool bMatte)
{
    if (!pWork || !pWork->pItemList || pWork->lstIDPhotos.isEmpty() || pWork->iIDPhotoCount <= 0)
        return -1;
    MINILAB_WORK_INFO* pMutable = const_cast<MINILAB_WORK_INFO*>(pWork);
    // Copies are summed for every size slot, because the template's own slot is looked up only
    // after the loop.
    long long sums[MINILAB_SIZE_SLOTS] = {};
    for (int i = 0; i < iItemIndex; ++i) {
        MINILAB_IMAGE_INFO local;
        InitImageProcessParam(&local);
        MINILAB_IMAGE_INFO* pInfo = &local;
        // The call gets the address of the pointer, so the record is read through pInfo afterwards
        // and not through local, which is cleared on each pass in any case.
        GetItemImageInfo(&pInfo, pMutable, i);
        if (pInfo && !pInfo->bPass) {
            const int32_t* copies = bMatte ? pInfo->iMattePrintCount : pInfo->iPrintCount;
            for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                sums[k] += copies[k];
        }
        ClearImageRecord(&local);
    }
    const int iSlot = SizeClassOfCode(TemplatePaperCode(pWork->strIDTemplate, 1));
    if (iSlot < 0)
        return -1 % pWork->iIDPhotoCount;
    // With 2, 1 and 3 copies before item 3 and four windows, 6 % 4 gives index 2, the third
    // window.
    return int(sums[iSlot] % pWork->iIDPhotoCount);
}

tagKV_RefLine* MapTemplateLines(int* piLineCount, const MINILAB_WORK_INFO* pWork, int iItemIndex, QRectF rcView,
                                bool bMatte)
{
    if (!pWork || !pWork->pItemList || pWork->lstIDPhotos.isEmpty())
        return nullptr;
    const int k = TemplateLineSetIndex(pWork, iItemIndex, bMatte);
    if (k < 0 || k >= pWork->lstIDPhotos.size())
        return nullptr;
    MINILAB_IDPHOTO_INFO* pSet = pWork->lstIDPhotos.at(k);
    // A window of no width cannot be scaled, and a set without its arrays
    // has nothing to map.
    if (!pSet || pSet->iLineCount <= 0 || !pSet->pLines || !pSet->pViewLines || pSet->iWindowWidth <= 0)
        return nullptr;
    // The width alone sets the scale for both axes; the view's height is not used.
    const double s = rcView.width() / pSet->iWindowWidth;
    for (int i = 0; i < pSet->iLineCount; ++i) {
        const tagKV_RefLine& src = pSet->pLines[i];
        tagKV_RefLine& dst = pSet->pViewLines[i];
        // Computed from pLines, which stays unchanged, so repeated mappings do not add up. With a
        // window 600 wide and a view 300 wide at x 20, s is 0.5 and a point at x 400 maps to 200 -
        // 20 = 180.
        dst.P1.x = float(s * src.P1.x - rcView.x());
        dst.P1.y = float(s * src.P1.y - rcView.y());
        dst.P2.x = float(s * src.P2.x - rcView.x());
        dst.P2.y = float(s * src.P2.y - rcView.y());
    }
    if (piLineCount)
        *piLineCount = pSet->iLineCount;
    return pSet->pViewLines;
}

void DrawTemplateLines(QPainter* pPainter, const QColor& colour, QPointF ptOrigin, QRectF rcView,
                       const MINILAB_WORK_INFO* pWork, int iItemIndex, bool bMatte)
{
    if (!pPainter || !pWork || !pWork->pItemList || pWork->lstIDPhotos.isEmpty())
        return;
    int n = 0;
    const tagKV_RefLine* pLines = MapTemplateLines(&n, pWork, iItemIndex, rcView, bMatte);
    if (!pLines)
        return;
    pPainter->save();
    for (int i = 0; i < n; ++i) {
        const Qt::PenStyle style = pLines[i].bLineType == 2 ? Qt::SolidLine : Qt::DotLine;
        pPainter->setPen(QPen(QBrush(colour, Qt::SolidPattern), 1.0, style, Qt::SquareCap, Qt::BevelJoin));
        pPainter->drawLine(ptOrigin + QPointF(pLines[i].P1.x, pLines[i].P1.y),
                           ptOrigin + QPointF(pLines[i].P2.x, pLines[i].P2.y));
    }
    pPainter->restore();
}

// Takes only the size from the layer's position. A missing layer or a failed query passes on 0 x
// 0, which the layer test answers with false.
bool IsLowResolution(double dFactor, CKvMonScene5* pScene, QRectF rcCrop, const MINILAB_WORK_INFO* pWork,
                     int iItemIndex, int iPaperCode, bool bMatte)
{
    if (!pScene || !pWork || !pWork->pItemList)
        return false;
    double lw = 0, lh = 0;
    if (void* pLayer = pScene->GetLayer(1)) {
        double cx = 0, cy = 0;
        float fAngle = 0;
        if (pScene->GetLayerPosInfo(pLayer, &cx, &cy, &lw, &lh, &fAngle) != 1)
            lw = lh = 0;
    }
    return IsLowResolutionOnLayer(dFactor, QSizeF(lw, lh), rcCrop, pWork, iItemIndex, iPaperCode, bMatte);
}

// Compares the pixels inside the crop, found as its share of the layer times the picture's size,
// with the pixels needed. The layer's orientation is the reference: the crop, the picture and the
// need each swap their sides when theirs is the opposite. A square swaps nothing, since the
// product is then 0.
bool IsLowResolutionOnLayer(double dFactor, QSizeF layer, QRectF rcCrop, const MINILAB_WORK_INFO* pWork,
                            int iItemIndex, int iPaperCode, bool bMatte)
{
    if (!pWork || !pWork->pItemList)
        return false;
    double lw = layer.width(), lh = layer.height();
    // Written as negated tests so that a NaN size also ends up as 0.
    if (!(lw > 0) || !(lh > 0))
        lw = lh = 0;
    int iw = 0, ih = 0;
    if (!pWork->pItemList->GetItemImageSize(iItemIndex, &iw, &ih, false))
        iw = ih = 0;
    double cw = rcCrop.width();
    double ch = rcCrop.height();
    if ((cw - ch) * (lw - lh) < 0)
        std::swap(cw, ch);
    if ((lw - lh) * double(iw - ih) < 0)
        std::swap(iw, ih);
    double a = 0, b = 0;
    // With line sets the paper code is ignored. If no window is found, a and b stay 0 and the
    // answer is false.
    if (!pWork->lstIDPhotos.isEmpty()) {
        const int k = TemplateLineSetIndex(pWork, iItemIndex, bMatte);
        if (k >= 0 && k < pWork->lstIDPhotos.size() && pWork->lstIDPhotos.at(k)) {
            a = pWork->lstIDPhotos.at(k)->iWindowWidth;
            b = pWork->lstIDPhotos.at(k)->iWindowHeight;
        }
    } else {
        const QSize print = SizeSlotPixelSize(SizeClassOfCode(iPaperCode));
        if (!print.isEmpty()) {
            a = print.width();
            b = print.height();
        }
    }
    if ((lw - lh) * (a - b) < 0)
        std::swap(a, b);
    // Nothing needed, or no layer to measure the crop against: no warning.
    // An item of unknown size (0 x 0) counts as too small.
    if ((a <= 0 && b <= 0) || lw <= 0 || lh <= 0)
        return false;
    // A 600 x 400 layer showing a 3000 x 2000 picture, cropped to 300 x 200, offers 300 / 600 *
    // 3000 = 1500 pixels across. A window 1800 wide is too much at factor 1, but at 0.8 it needs
    // 1440 and the height decides. Exactly enough pixels is not low.
    if (a * dFactor > cw / lw * iw)
        return true;
    return b * dFactor > ch / lh * ih;
}

QSize WorkMinimumResolution(const MINILAB_WORK_INFO* pWork, double dFactor)
{
    if (!pWork || !(dFactor > 0))
        return QSize(0, 0);
    QList<QSize> lstNeeds;
    if (!pWork->lstIDPhotos.isEmpty()) {
        for (const MINILAB_IDPHOTO_INFO* pSet : pWork->lstIDPhotos)
            if (pSet && pSet->iWindowWidth > 0 && pSet->iWindowHeight > 0)
                lstNeeds << QSize(pSet->iWindowWidth, pSet->iWindowHeight);
    } else {
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            const QSize print = SizeSlotPixelSize(k);
            // The bound on k is tested before boSize is read, so slots past the size classes are
            // not looked up there.
            if (k < MINILAB_SIZE_CLASSES && pWork->boSize[k] && !print.isEmpty())
                lstNeeds << print;
        }
    }
    // The least long side and the least short side over the needs: a
    // picture below either is too small for every one of them, and a
    // picture that fits any one window is never below them (windows of
    // other shapes each bound one side only).
    int iLong = 0;
    // 0 means not set yet, which works because the needs collected above have positive sides.
    // Windows of 600 x 400 and 500 x 450 give 500 and 400, a pair that belongs to neither window.
    int iShort = 0;
    for (const QSize& need : qAsConst(lstNeeds)) {
        const int l = std::max(need.width(), need.height());
        const int s = std::min(need.width(), need.height());
        if (iLong == 0 || l < iLong)
            iLong = l;
        if (iShort == 0 || s < iShort)
            iShort = s;
    }
    if (iLong <= 0 || iShort <= 0)
        return QSize(0, 0);
    return QSize(int(std::ceil(iLong * dFactor)), int(std::ceil(iShort * dFactor)));
}
