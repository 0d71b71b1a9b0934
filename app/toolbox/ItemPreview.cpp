#include "ItemPreview.h"

#include "CStationTool.h"
#include "CropGeometry.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PageComposition.h"
#include "PaperCodes.h"
#include "WorkPrintCounts.h"

#include "CKVTextDoc5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QSize>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Clears the caller's default record on every way out.
class LocalRecord
{
public:
    LocalRecord() { InitImageProcessParam(&m_record); }
    ~LocalRecord() { ClearImageRecord(&m_record); }
    LocalRecord(const LocalRecord&) = delete;
    LocalRecord& operator=(const LocalRecord&) = delete;
    MINILAB_IMAGE_INFO* get() { return &m_record; }

private:
    MINILAB_IMAGE_INFO m_record;
};

bool HasBorder(CKvListItem5* pList, int iIndex)
{
    QVariant v;
    return pList->GetItemUserData(iIndex, ITEM_UDATA_BORDER_TYPE, &v) && v.toInt() == 1;
}

// Converts the kiosk placement of slot k (paper pixels) into the view and
// insets it for the kiosk border; false (nothing changed) when there is
// nothing to fit: no paper and no picture extent.
bool ConvertKioskPlacement(MINILAB_IMAGE_INFO* pInfo, int k, int viewW, int viewH, double paperW, double paperH,
                           bool bBorder, CKvListItem5* pList, int iIndex)
{
    MINILAB_IMAGE_REGION& place = pInfo->stImageRegion[k];
    const double cx = place.dCenterX;
    const double cy = place.dCenterY;
    const QRectF r = RotateRect(cx, cy, place.dWidth, place.dHeight, place.fAngle);
    const QRectF u = r.united(QRectF(0, 0, paperW, paperH));
    const double left = u.x() - cx;
    const double right = u.x() + u.width() - cx;
    const double top = u.y() - cy;
    const double bottom = u.y() + u.height() - cy;
    const double halfW = std::max(std::trunc(std::fabs(left)), std::trunc(std::fabs(right)));
    const double halfH = std::max(std::trunc(std::fabs(top)), std::trunc(std::fabs(bottom)));
    if (halfW <= 0 && halfH <= 0)
        return false;
    pList->SetItemUserData(iIndex, ITEM_UDATA_PLACEMENT_SET, true);
    const double scale = halfW * viewH > halfH * viewW ? double(viewW / 2) / halfW : double(viewH / 2) / halfH;
    QRectF crop(-cx, -cy, paperW, paperH);
    ScaleRect(crop, QSizeF(scale, scale), QSizeF(1, 1));
    CropRect(*pInfo, k) = crop.translated(viewW / 2, viewH / 2);
    for (int i = 0; i < pInfo->bTextCount; ++i) {
        const double fx = paperW > 0 ? viewW / paperW : 1.0;
        const double fy = paperH > 0 ? viewH / paperH : 1.0;
        pInfo->pdTextCenterX[i] *= fx;
        pInfo->pdTextWidth[i] *= fx;
        pInfo->pdTextCenterY[i] *= fy;
        pInfo->pdTextHeight[i] *= fy;
    }
    place.dCenterX = viewW / 2;
    place.dCenterY = viewH / 2;
    place.dWidth *= scale;
    place.dHeight *= scale;
    pInfo->szDownScale = QSize(viewW, viewH);

    const double dLong = std::max(paperW, paperH);
    if (bBorder && place.dHeight != 0 && dLong > 0) {
        const double b = CStationTool().GetLengthPixel(300.0f, 0, 2, 0.5f);
        const double d = 2.0 * b * viewW / dLong;
        const double w = place.dWidth;
        const double h = place.dHeight;
        const double nw = w - d;
        const double nh = h - d;
        if (nw > 0 && nh > 0) {
            const double f = std::max(nw / w, nh / h);
            place.dWidth *= f;
            place.dHeight *= f;
        }
    }
    return true;
}

// A placement the kiosk's settings gave is in the picture's stored frame
// (the reference size), which the print unit reads with one scale: the
// crops and the positions keep their proportions and their places to each
// other. A view of another shape takes the stored frame fitted into it,
// centred, with that one scale; a view of the same shape is a plain
// rescale.
void FitStoredFrameIntoView(MINILAB_IMAGE_INFO* pInfo, int viewW, int viewH)
{
    const QSize ref = pInfo->szDownScale;
    if (ref.width() < 1 || ref.height() < 1 || viewW < 1 || viewH < 1 ||
        qint64(ref.width()) * viewH == qint64(ref.height()) * viewW)
        return;
    const double s = std::min(double(viewW) / ref.width(), double(viewH) / ref.height());
    const double ox = (viewW - ref.width() * s) / 2;
    const double oy = (viewH - ref.height() * s) / 2;
    for (MINILAB_IMAGE_REGION& place : pInfo->stImageRegion) {
        if (place.dCenterX == 0.0)
            continue;
        place.dCenterX = place.dCenterX * s + ox;
        place.dCenterY = place.dCenterY * s + oy;
        place.dWidth *= s;
        place.dHeight *= s;
    }
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        QRectF& crop = CropRect(*pInfo, k);
        if (crop.width() > 0 && crop.height() > 0)
            crop = QRectF(crop.x() * s + ox, crop.y() * s + oy, crop.width() * s, crop.height() * s);
    }
    pInfo->szDownScale = QSize(viewW, viewH);
}

} // namespace

QString KioskBorderTemplatePath(const QString& strAppFolder, bool bBig, const QString& strSizeName, QRectF rcCrop)
{
    return strAppFolder + QStringLiteral("/Template/Kiosk/Border/") +
           (bBig ? QStringLiteral("big/") : QStringLiteral("small/")) + strSizeName +
           (rcCrop.height() > rcCrop.width() ? QStringLiteral("P.png") : QStringLiteral("L.png"));
}

QImage RenderItemPreview(CKvMonScene5* pScene, int viewW, int viewH, MINILAB_WORK_INFO* pWork, int iIndex,
                         bool bBigImage, CKVTextDoc5* pTextDoc, int iEffectId, const QImage& image)
{
    if (!pScene || !pWork || !pWork->pItemList)
        return QImage();
    CKvListItem5* pList = pWork->pItemList;
    LocalRecord local;
    MINILAB_IMAGE_INFO* pInfo = local.get();
    if (!GetItemImageInfo(&pInfo, pWork, iIndex) || !pInfo)
        return QImage();

    QImage picture = image;
    if (picture.isNull())
        picture = (bBigImage ? pList->GetItemImage(iIndex, QSize(viewW, viewH)) : pList->GetItemThumb(iIndex)).toImage();
    if (picture.isNull())
        return QImage();

    int k = -1;
    for (int i = 0; i < MINILAB_SIZE_SLOTS && k < 0; ++i) {
        const QRectF& crop = CropRect(*pInfo, i);
        if (crop.width() > 0 && crop.height() > 0)
            k = i;
    }
    // Without a crop of some size there is no paper to preview on.
    if (k < 0)
        return QImage();
    const QSize sides = SizeSlotPixelSize(k); // long x short; empty for 6xN
    const double dLong = sides.width();
    const double dShort = sides.height();

    // A file the order names for the picture that is no scene file gives
    // the record nothing: the picture prints alone, and shows so.
    QVariant v;
    if (!pList->GetItemUserData(iIndex, ITEM_UDATA_ORDER_FILE, &v) || !IsKvsScenePath(v.toString())) {
        CropRect(*pInfo, k) = CentredCropRect(picture.size(), dLong, dShort);
        if (bBigImage) {
            pScene->ChangeMontWidthHeight(picture.width(), picture.height(), 0, 0, true, 0);
            pScene->CreateImageFromQImage(nullptr, &picture, 3, 0, 0, 0.0f, 0x3F, QString(), 0);
        }
        return picture;
    }

    QSize orient = picture.size();
    if (pList->GetItemUserData(iIndex, ITEM_UDATA_SCENE_SIZE, &v) && v.canConvert<QSize>())
        orient = v.toSize();
    const bool bPortrait = orient.width() < orient.height();
    const double paperW = bPortrait ? dShort : dLong;
    const double paperH = bPortrait ? dLong : dShort;

    pScene->ChangeMontWidthHeight(viewW, viewH, 0, 0, true, 0);
    pScene->CreateImageFromQImage(nullptr, &picture, 3, 0, 0, 0.0f, 0x3F, QString(), 0);
    void* pLayer = pScene->GetLayer(1);
    if (!pLayer)
        return QImage();

    const bool bBorder = HasBorder(pList, iIndex);
    if (image.isNull()) {
        const bool bPlaced = pList->GetItemUserData(iIndex, ITEM_UDATA_PLACEMENT_SET, &v) && v.toBool();
        if (!bPlaced)
            ConvertKioskPlacement(pInfo, k, viewW, viewH, paperW, paperH, bBorder, pList, iIndex);
        else
            FitStoredFrameIntoView(pInfo, viewW, viewH);
        RescaleImageRecord(pInfo, viewW, viewH, SizeClassCode(k));
    }
    const MINILAB_IMAGE_REGION& place = pInfo->stImageRegion[k];
    pScene->SetLayerPosInfo(pLayer, place.dCenterX, place.dCenterY, place.dWidth, place.dHeight, place.fAngle);

    int iw = 0, ih = 0;
    pList->GetItemImageSize(iIndex, &iw, &ih, false);
    ApplyItemEffects(pScene, pInfo, iw, ih, QString(), QRectF(), iEffectId);

    const QRectF crop = CropRect(*pInfo, k);
    if (bBorder) {
        const QString strBorder =
            KioskBorderTemplatePath(QCoreApplication::applicationDirPath(), bBigImage, QLatin1String(SizeClassName(k)), crop);
        if (QFile::exists(strBorder))
            pScene->AddGarnishTemplate(strBorder, crop.x() + crop.width() / 2, crop.y() + crop.height() / 2,
                                       crop.width(), crop.height(), 0.0f, 0x3F, false);
    }

    if (pTextDoc && pInfo->bTextCount > 0 && pInfo->pTextDoc) {
        // The text items are in the pixels of the reference size; one not
        // yet set (below 1 x 1) leaves them unscaled.
        const double fx = pInfo->szDownScale.width() > 0 ? double(viewW) / pInfo->szDownScale.width() : 1.0;
        const double fy = pInfo->szDownScale.height() > 0 ? double(viewH) / pInfo->szDownScale.height() : 1.0;
        // A layer draws its document's current text: each text gets a
        // document of its own (one shared document shows its last text on
        // every layer). The layer holds its own reference; ours goes.
        CKVTool5 tool;
        for (int i = 0; i < pInfo->bTextCount; ++i) {
            const double w = pInfo->pdTextWidth[i] * fx;
            const double h = pInfo->pdTextHeight[i] * fy;
            if (!(w > 0) || !(h > 0))
                continue;
            auto* pDoc =
                static_cast<CKVTextDoc5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKvTextDoc5")));
            if (!pDoc)
                break;
            pDoc->setProperty(&pInfo->pTextDoc[i]);
            pScene->AddLayerDoc(pInfo->pdTextCenterX[i] * fx + crop.x(), pInfo->pdTextCenterY[i] * fy + crop.y(), w, h,
                                pInfo->pfTextAngle[i], 2, pDoc, 0x3F, 0, QString(), 0);
            tool.ReleaseRZ7Class(&pDoc);
        }
    }
    return pScene->GetMonImage();
}
