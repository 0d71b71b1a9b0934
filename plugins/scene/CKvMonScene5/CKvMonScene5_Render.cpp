// Effect settings of layers (forwarded to their bitmap documents), red-eye
// layers, and the pictures the scene makes of itself: the whole montage, a
// rectangle of it and the effect preview of one layer.

#include "CKvMonScene5.h"

#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonItem.h"
#include "CMyMonWidget.h"
#include "KVTool5.h"
#include "KvCheckedNumbers.h"
#include "KvRgb888Canvas.h"
#include "KvSmoothScale.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace {

// Document types whose effects can be set through the methods below. Type 3, the red-eye patch, is
// a bitmap too but is left out, so those methods answer -2 for it.
bool TakesEffects(unsigned char bDocType)
{
    return bDocType == 1 || bDocType == 5 || bDocType == 6 || bDocType == 7;
}

bool IsImageLayer(unsigned char bDocType)
{
    return bDocType == 1 || bDocType == 7;
}

bool IsBitmapLayer(unsigned char bDocType)
{
    return bDocType == 1 || bDocType == 3 || bDocType == 5 || bDocType == 6 || bDocType == 7;
}

// Layers of this size and above are drawn straight through their
// transformation, smaller ones are resampled to their drawn size first.
const double kLargeLayerArea = 30250000.0;

} // namespace

// ---- Effect settings ---------------------------------------------------------------------

CKvBmpDoc5* CKvMonScene5::EffectDoc(void* pLayer)
{
    // GetDoc() hands out an untyped pointer, so the type test has to come before the cast. An
    // unknown layer, a type without effects and an item without a document all end as nullptr,
    // which the callers below turn into -2.
    CKvMonItem* pItem = GetMonItem(pLayer, true);
    if (!pItem || !TakesEffects(pItem->GetDocType()))
        return nullptr;
    return static_cast<CKvBmpDoc5*>(pItem->GetDoc());
}

int CKvMonScene5::SetLayerIP(void* pLayer, unsigned char bIPType, void* pIP_Param, uint32_t lParamBytes)
{
    CKvBmpDoc5* pDoc = EffectDoc(pLayer);
    return pDoc ? pDoc->SetIP(bIPType, pIP_Param, lParamBytes) : -2;
}

int CKvMonScene5::ClearLayerIP(void* pLayer, unsigned char bIPType)
{
    CKvBmpDoc5* pDoc = EffectDoc(pLayer);
    return pDoc ? pDoc->ClearIP(bIPType) : -2;
}

int CKvMonScene5::DoLayerIP(void* pLayer, bool boThread, QCursor* pCursor)
{
    CKvBmpDoc5* pDoc = EffectDoc(pLayer);
    return pDoc ? pDoc->DoIP(boThread, pCursor) : -2;
}

int CKvMonScene5::HasLayerIP(void* pLayer, unsigned char bIPType, bool* pboHasIP)
{
    CKvBmpDoc5* pDoc = EffectDoc(pLayer);
    return pDoc ? pDoc->HasIP(bIPType, pboHasIP) : -2;
}

int CKvMonScene5::GetLayerIP(void* pLayer, unsigned char bIPType, void* pIP_Param, uint32_t lParamBytes)
{
    CKvBmpDoc5* pDoc = EffectDoc(pLayer);
    return pDoc ? pDoc->GetIP(bIPType, pIP_Param, lParamBytes) : -2;
}

int CKvMonScene5::AddLayerIPList(void* pLayer, unsigned char bIPType, void* pIP_Param, uint32_t lParamBytes)
{
    CKvBmpDoc5* pDoc = EffectDoc(pLayer);
    return pDoc ? pDoc->AddIPList(bIPType, pIP_Param, lParamBytes) : -2;
}

int CKvMonScene5::DeleteLayerIPList(void* pLayer, unsigned char bIPType)
{
    CKvBmpDoc5* pDoc = EffectDoc(pLayer);
    return pDoc ? pDoc->DeleteIPList(bIPType) : -2;
}

int CKvMonScene5::GetLayerIPListCount(void* pLayer, unsigned char bIPType, unsigned char* pbIP_Count)
{
    CKvBmpDoc5* pDoc = EffectDoc(pLayer);
    return pDoc ? pDoc->GetIPListCount(bIPType, pbIP_Count) : -2;
}

int CKvMonScene5::GetLayerIPListParam(void* pLayer, unsigned char bIPType, void* pIP_ParamArray,
                                      uint32_t lParamBytes)
{
    CKvBmpDoc5* pDoc = EffectDoc(pLayer);
    return pDoc ? pDoc->GetIPListParam(bIPType, pIP_ParamArray, lParamBytes) : -2;
}

// ---- Red-eye layers ----------------------------------------------------------------------

int CKvMonScene5::ApplyRedEye(void* pLayer, double dLeft, double dTop, double dWidth, double dHeight,
                              void* pstRedEye)
{
    if (dWidth == 0 || dHeight == 0 || !pstRedEye || !kv::RenderableSize(std::fabs(dWidth), std::fabs(dHeight)))
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    CKvMonItem* pItem = NodeMonItem(pNode);
    if (!pItem || !IsImageLayer(pItem->GetDocType()))
        return -2;
    CKvBmpDoc5* pImageDoc = static_cast<CKvBmpDoc5*>(pItem->GetDoc());
    if (!pImageDoc)
        return -1;

    // Fractions are cut off: a rectangle of 120.7 by 80.2 gives a patch of 120 by 80 pixels. The
    // white fill shows wherever the picture does not reach.
    QImage patch(int(dWidth), int(dHeight), QImage::Format_ARGB32);
    if (patch.isNull())
        return -3;
    patch.fill(Qt::white);
    {
        QPainter painter(&patch);
        // The item's transformation is combined in front of the shift, so a picture point goes to
        // scene coordinates first and is then moved by the corner of the rectangle. With dLeft 100
        // and dTop 50, a point that lies at (130, 80) in the scene lands at (30, 30) in the patch.
        painter.translate(-dLeft, -dTop);
        painter.setTransform(pItem->sceneTransform(), true);
        if (QImage* pOriginal = pImageDoc->GetOriginalImage())
            painter.drawImage(QPointF(0, 0), *pOriginal);
    }

    CKVTool5 tool;
    CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(tool.CreateRZ7Class(m_strWorkingFolder + QStringLiteral("/CKvBmpDoc5")));
    if (!pDoc)
        return -1;
    int iRet = pDoc->CreateFromImage(&patch);
    if (iRet == 1)
        iRet = pDoc->DoRedEye(pstRedEye);
    if (iRet != 1) {
        tool.ReleaseRZ7Class(&pDoc);
        return iRet;
    }
    // The position passed is the centre of the rectangle, not its corner: left 100 and width 40
    // give 120. Type 3 is the mark by which the counting and deleting methods below know the patch
    // again.
    iRet = AddLayer(pNode, dLeft + dWidth / 2, dTop + dHeight / 2, dWidth, dHeight, 0.0f, 3, pDoc, 0, 0, QString(), 0);
    tool.ReleaseRZ7Class(&pDoc);
    return iRet;
}

int CKvMonScene5::GetRedEyeLayerCount(void* pLayer, unsigned char* pbCount)
{
    if (!pbCount)
        return -2;
    *pbCount = 0;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    CKvMonItem* pItem = NodeMonItem(pNode);
    if (!pItem || !IsImageLayer(pItem->GetDocType()))
        return -2;
    unsigned char n = 0;
    // The patches are the unbroken run of type 3 layers directly above the image, reached over
    // pPrevious. With patch, text, patch, patch, image from the top down, the walk finds two and
    // stops at the text.
    for (tagKV_SCENE_LAYER* p = pNode->pPrevious; p; p = p->pPrevious) {
        CKvMonItem* pAbove = NodeMonItem(p);
        if (!pAbove || pAbove->GetDocType() != 3)
            break;
        ++n;
    }
    *pbCount = n;
    return 1;
}

int CKvMonScene5::DeleteRedEyeLayer(void* pLayer)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    CKvMonItem* pItem = NodeMonItem(pNode);
    if (!pItem || !IsImageLayer(pItem->GetDocType()))
        return -2;
    // One call removes one patch. The walk goes to the far end of the run, so the topmost goes
    // first; with no patch nothing is deleted and the result is still 1.
    tagKV_SCENE_LAYER* pTopmost = nullptr;
    for (tagKV_SCENE_LAYER* p = pNode->pPrevious; p; p = p->pPrevious) {
        CKvMonItem* pAbove = NodeMonItem(p);
        if (!pAbove || pAbove->GetDocType() != 3)
            break;
        pTopmost = p;
    }
    if (pTopmost)
        DeleteLayer(pTopmost);
    return 1;
}

int CKvMonScene5::DeleteRelativeLayer(void* pRefLayer)
{
    // The count is taken once before deleting, as the run shrinks with each DeleteRedEyeLayer
    // call. A layer that is not an image counts as having no patches, so the result is 1 for it
    // too.
    unsigned char n = 0;
    if (GetRedEyeLayerCount(pRefLayer, &n) != 1)
        n = 0;
    for (unsigned char i = 0; i < n; ++i)
        DeleteRedEyeLayer(pRefLayer);
    return 1;
}

// ---- Pictures of the montage -------------------------------------------------------------

QImage CKvMonScene5::GetMonImage()
{
    double dW = 0, dH = 0;
    GetPixeWidthHeight(&dW, &dH);
    const QRectF rc = sceneRect();
    if (dW <= 0 || dH <= 0) {
        dW = rc.width();
        dH = rc.height();
    }
    // A page beyond what the scene can render (or not a number) has no
    // picture.
    if (!kv::RenderableSize(dW, dH))
        return QImage();
    // Painted as 32-bit pixels, handed on as RGB888.
    kvimaging::Rgb888Canvas canvas{int(dW), int(dH)};
    QImage* pImage = canvas.Surface();
    if (!pImage)
        return QImage();
    QPainter painter(pImage);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(QRectF(0, 0, pImage->width(), pImage->height()), Qt::white);
    if (m_pTopSceneLayer)
        GetMergeImage(&painter, LastNode());
    // Painting has to be finished before Take() hands the pixels on, since the painter still works
    // on the canvas surface.
    painter.end();
    return canvas.Take();
}

namespace {

// An opaque picture that the painter would copy at a whole-pixel position
// of the page (no clip, no opacity, no turn or scale left) is scaled
// straight onto the page's rows: the same pixels as scaling it and painting
// the scaled picture, without that picture. False where the painter has to
// paint it.
bool PaintScaledOnto(QPainter* pPainter, const QImage& image, int iWidth, int iHeight)
{
    QPaintDevice* pDevice = pPainter->device();
    // The cast at the end relies on the device test; the other tests exclude painter states that a
    // plain copy of pixels would ignore. Sub-scene layers are drawn under a clip, so they go the
    // painter's way.
    if (!pDevice || pDevice->devType() != QInternal::Image || image.devicePixelRatio() != 1.0 || pPainter->hasClipping() ||
        pPainter->opacity() != 1.0 || pPainter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = pPainter->deviceTransform();
    if (t.type() > QTransform::TxTranslate)
        return false;
    // The painter copies a picture whose corner lands within a rounding
    // error of a whole pixel (its own fuzzy test) at the rounded position.
    const double x = t.dx();
    const double y = t.dy();
    // An offset of 12.0000000000001 counts as 12, while 12.5 is left to the painter. The limit of
    // 1e6 keeps qRound well inside the range of int.
    if (std::fabs(x) > 1e6 || std::fabs(y) > 1e6 || !qFuzzyCompare(x, double(qRound(x))) ||
        !qFuzzyCompare(y, double(qRound(y))))
        return false;
    return kvimaging::SmoothScaledOnto(image, iWidth, iHeight, static_cast<QImage*>(pDevice), QPoint(qRound(x), qRound(y)));
}

} // namespace

// Changes the painter's transformation, so the caller has to save and restore around it. boBitmap
// allows direct drawing of a picture that already has its drawn size; text pictures pass false and
// are resampled below the large-layer limit.
void CKvMonScene5::DrawLayerImage(QPainter* pPainter, CKvMonItem* pItem, const QImage& image, bool boBitmap)
{
    if (image.isNull())
        return;
    double dX = 0, dY = 0, dW = 0, dH = 0;
    float fAngle = 0;
    pItem->GetLayerPosition(&dX, &dY, &dW, &dH, &fAngle);
    if (dW * dH >= kLargeLayerArea) {
        pPainter->setTransform(pItem->sceneTransform(), true);
        pPainter->drawImage(QPointF(0, 0), image);
        return;
    }
    // Both sides are whole numbers after trunc, so a difference below 1.0 means equal: 800.9
    // matches a picture 800 wide, 801.0 does not.
    const bool boSameSize = std::fabs(std::trunc(dW) - image.width()) < 1.0 &&
                            std::fabs(std::trunc(dH) - image.height()) < 1.0;
    if (boBitmap && boSameSize) {
        pPainter->setTransform(pItem->sceneTransform(), true);
        pPainter->drawImage(QPointF(0, 0), image);
        return;
    }
    if (!kv::RenderableSize(dW, dH) || int(dW) <= 0 || int(dH) <= 0)
        return;
    pPainter->setTransform(pItem->sceneTransform(), true);
    // The item's transformation maps the picture's own pixels to the drawn size, and this scale
    // takes that part out again. A picture 1000 wide drawn at 250 has a factor of 0.25; times 1000
    // / 250 = 4 it becomes 1, so the 250-pixel picture is placed pixel for pixel.
    pPainter->scale(double(image.width()) / dW, double(image.height()) / dH);
    if (PaintScaledOnto(pPainter, image, int(dW), int(dH)))
        return;
    const QImage scaled = kvimaging::SmoothScaled(image, int(dW), int(dH));
    pPainter->drawImage(QPointF(0, 0), scaled);
}

// Paints from pSceneLayer up to the top over pPrevious, so callers pass the last node of a list; a
// node from the middle would leave out everything beneath it.
void CKvMonScene5::GetMergeImage(QPainter* pPainter, tagKV_SCENE_LAYER* pSceneLayer)
{
    for (tagKV_SCENE_LAYER* pNode = pSceneLayer; pNode; pNode = pNode->pPrevious) {
        // Children are painted before their own node and so lie under it. pChild is the head of
        // their list, hence the walk to its end first.
        if (pNode->pChild) {
            tagKV_SCENE_LAYER* pLast = pNode->pChild;
            while (pLast->pNext)
                pLast = pLast->pNext;
            GetMergeImage(pPainter, pLast);
        }
        if (CKvMonItem* pItem = NodeMonItem(pNode)) {
            pPainter->save();
            void* pDoc = pItem->GetDoc();
            const unsigned char bDocType = pItem->GetDocType();
            if (pDoc && IsBitmapLayer(bDocType)) {
                if (QImage* pImage = static_cast<CKvBmpDoc5*>(pDoc)->GetImage())
                    DrawLayerImage(pPainter, pItem, *pImage, true);
            } else if (pDoc && bDocType == 2) {
                DrawLayerImage(pPainter, pItem, static_cast<CKVTextDoc5*>(pDoc)->getImage(), false);
            }
            pPainter->restore();
        } else if (CMyMonWidget* pWidget = NodeWidget(pNode)) {
            CKvMonScene5* pSub = nullptr;
            pWidget->GetSubSceneInfo(nullptr, nullptr, &pSub);
            double dX = 0, dY = 0, dW = 0, dH = 0;
            pWidget->GetLayerPosition(&dX, &dY, &dW, &dH);
            pPainter->save();
            const QRectF rc(dX - dW / 2, dY - dH / 2, dW, dH);
            pPainter->setClipRect(rc, Qt::ReplaceClip);
            QRegion* pRegion = pWidget->GetRegion();
            if (!pRegion)
                pPainter->fillRect(rc, Qt::white);
            // The order matters: the rectangle above is in scene coordinates, while the region is
            // set after the transformation and is therefore read in the widget's own coordinates.
            // It then replaces the rectangle as the clip.
            pPainter->setTransform(pWidget->sceneTransform(), true);
            if (pRegion)
                pPainter->setClipRegion(*pRegion, Qt::ReplaceClip);
            if (pSub && pSub->m_pTopSceneLayer)
                pSub->GetMergeImage(pPainter, pSub->LastNode());
            pPainter->restore();
        }
    }
}

QPixmap CKvMonScene5::GetPixmap(QRectF rePixmap)
{
    if (!kv::RenderableSize(std::fabs(rePixmap.width()), std::fabs(rePixmap.height()))) {
        QPixmap none(1, 1);
        none.fill(Qt::white);
        return none;
    }
    // qMax keeps the pixmap valid for a side below one pixel: 0.4 by 20 gives a white pixmap of 1
    // by 20, and the scene is not drawn.
    QPixmap pixmap(qMax(1, int(rePixmap.width())), qMax(1, int(rePixmap.height())));
    if (int(rePixmap.width()) <= 0 || int(rePixmap.height()) <= 0) {
        pixmap.fill(Qt::white);
        return pixmap;
    }
    QPainter painter(&pixmap);
    painter.fillRect(QRectF(0, 0, pixmap.width(), pixmap.height()), Qt::white);
    if (m_pTopSceneLayer) {
        // Source and target of render() are the same rectangle, so nothing is scaled; the shift
        // brings the corner of rePixmap to the pixmap's origin.
        painter.translate(-rePixmap.x(), -rePixmap.y());
        render(&painter, sceneRect(), sceneRect(), Qt::KeepAspectRatio);
    }
    painter.end();
    return pixmap;
}

QPixmap CKvMonScene5::GetImageLayerIPPixmap(void* pLayer, uint32_t lIP_Filter, uint32_t lMaxWH)
{
    CKvMonItem* pItem = GetMonItem(pLayer, true);
    if (!pItem || !IsBitmapLayer(pItem->GetDocType()) || !pItem->GetDoc())
        return QPixmap(1, 1);
    CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(pItem->GetDoc());
    QImage* pOriginal = pDoc->GetOriginalImage();
    if (!pOriginal || pOriginal->isNull())
        return QPixmap(1, 1);
    QImage image;
    const int iW = pOriginal->width(), iH = pOriginal->height();
    if (lMaxWH != 0) {
        const int iMax = int(lMaxWH);
        // lMaxWH becomes the longer side, also for a smaller picture, which is enlarged. 4000 by
        // 3000 with 400 gives 400 and 400 * 3000 / 4000 = 300; qint64 keeps the product from
        // overflowing.
        if (iW > iH)
            image = pOriginal->scaled(iMax, int((qint64(iMax) * iH) / iW), Qt::IgnoreAspectRatio,
                                      Qt::FastTransformation);
        else
            image = pOriginal->scaled(int((qint64(iMax) * iW) / iH), iMax, Qt::IgnoreAspectRatio,
                                      Qt::FastTransformation);
    } else {
        // GetIPImage gets this image by pointer, so it is given a copy and not the document's own
        // original.
        image = pOriginal->copy();
    }
    // Tells GetIPImage how far the preview is reduced: 400 / 4000 = 0.1, and 1 for a full-size
    // copy.
    const float fDownScale = float(image.width()) / float(iW);
    pDoc->GetIPImage(lIP_Filter, &image, fDownScale);
    return QPixmap::fromImage(image);
}
