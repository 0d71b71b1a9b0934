// Thumbnails, painter-based montage drawing and the change slots.

#include "CKvMonScene5.h"

#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonItem.h"
#include "CMyMonWidget.h"

#include <QBitmap>
#include <QBrush>
#include <QPainter>
#include <QRegion>

namespace {

// The slot palette, by sub-scene index modulo 30.
const QRgb s_Palette[30] = {
    qRgba(141, 145, 170, 255), qRgba(128, 186, 128, 255), qRgba(220, 224, 77, 255),  qRgba(219, 117, 51, 255),
    qRgba(219, 51, 51, 255),   qRgba(219, 51, 162, 255),  qRgba(142, 51, 219, 255),  qRgba(51, 75, 219, 255),
    qRgba(51, 138, 219, 255),  qRgba(51, 217, 219, 255),  qRgba(51, 219, 94, 255),   qRgba(219, 197, 51, 255),
    qRgba(224, 129, 77, 255),  qRgba(231, 106, 106, 255), qRgba(210, 82, 109, 255),  qRgba(221, 106, 231, 255),
    qRgba(150, 106, 231, 255), qRgba(106, 168, 231, 255), qRgba(98, 202, 228, 255),  qRgba(106, 231, 185, 255),
    qRgba(243, 244, 144, 255), qRgba(244, 196, 144, 255), qRgba(244, 144, 166, 255), qRgba(222, 144, 244, 255),
    qRgba(161, 144, 244, 255), qRgba(144, 219, 244, 255), qRgba(144, 244, 219, 255), qRgba(156, 244, 144, 255),
    qRgba(246, 253, 186, 255), qRgba(253, 217, 186, 255)};

// The double modulo keeps the index in 0 to 29 for negative input too, because % in C++ keeps the
// sign: -1 gives -1, then 29, then 29, while 31 gives 1.
QColor PaletteColor(int iIndex)
{
    return QColor::fromRgba(s_Palette[((iIndex % 30) + 30) % 30]);
}

} // namespace

QImage CKvMonScene5::GetThumbnail(unsigned char bType, uint32_t lMaxWH)
{
    double W = 0, H = 0;
    GetPixeWidthHeight(&W, &H);
    // A montage that was never set up has no size to scale: blank image.
    if (!(W > 0) || !(H > 0) || lMaxWH == 0)
        return QImage();
    double s = 0;
    int iW = 0, iH = 0;
    // The longer side becomes lMaxWH and the other follows in proportion: 4000 x 2000 with lMaxWH
    // 1000 gives s = 0.25 and a 1000 x 500 image.
    if (W > H) {
        s = double(lMaxWH) / W;
        iW = int(lMaxWH);
        iH = int(H * s);
    } else {
        s = double(lMaxWH) / H;
        iH = int(lMaxWH);
        iW = int(W * s);
    }
    // Truncation can bring the short side of a very long montage to zero: 1000 x 5 with lMaxWH 100
    // gives int(0.5) = 0, and an image of that size cannot be painted on.
    if (iW <= 0 || iH <= 0)
        return QImage();
    QImage image(iW, iH, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, iW, iH), Qt::white);
    // With no layers, or a type above 2, the caller gets a plain white sheet of the right size,
    // not a null image.
    if (!m_pTopSceneLayer || bType > 2) {
        painter.end();
        return image;
    }
    if (bType == 1) {
        // Both rectangles passed to render are in scene units; the painter's scale alone turns
        // them into thumbnail pixels, so it has to be set first.
        painter.scale(s, s);
        render(&painter, sceneRect(), sceneRect(), Qt::KeepAspectRatio);
    } else if (bType == 2) {
        // Type 2 colours the sub-scenes by changing their live background brushes, so each old
        // brush is kept and put back once the render is done. Without that, the palette colours
        // would stay in the montage itself.
        QList<QPair<CKvMonScene5*, QBrush>> saved;
        const int iCount = GetSubSceneNo();
        for (int i = 0; i < iCount; ++i) {
            CKvMonScene5* pSub = nullptr;
            if (GetSubScene(i, &pSub) != 1 || !pSub)
                continue;
            saved.append(qMakePair(pSub, pSub->backgroundBrush()));
            pSub->setBackgroundBrush(QBrush(PaletteColor(i), Qt::SolidPattern));
        }
        painter.scale(s, s);
        render(&painter, sceneRect(), sceneRect(), Qt::KeepAspectRatio);
        for (const auto& entry : saved)
            entry.first->setBackgroundBrush(entry.second);
    } else {
        QList<QRectF> areas;
        for (tagKV_SCENE_LAYER* pNode : SubSceneNodes()) {
            CMyMonWidget* pWidget = NodeWidget(pNode);
            QRectF rc;
            GetLayerBounding(pNode, &rc);
            // The painter is not scaled in this branch, so every coordinate is multiplied by s by
            // hand.
            const QRectF area(rc.left() * s, rc.top() * s, rc.width() * s, rc.height() * s);
            areas.append(area);
            short sIndex = 0;
            pWidget->GetSubSceneInfo(nullptr, &sIndex, nullptr);
            painter.save();
            QBitmap mask;
            if (pWidget->GetMask(&mask, nullptr, nullptr) == 1 && !mask.isNull()) {
                // The mask is stretched to the slot's thumbnail size and then moved to its corner,
                // since a region built from a bitmap starts at 0,0. The save and restore around it
                // keep this clip from cutting off the next slot.
                const QImage scaled = mask.toImage().scaled(int(area.width()), int(area.height()),
                                                            Qt::IgnoreAspectRatio, Qt::FastTransformation);
                QRegion region(QBitmap::fromImage(scaled));
                region.translate(int(area.left()), int(area.top()));
                painter.setClipRegion(region, Qt::ReplaceClip);
            }
            painter.fillRect(area, PaletteColor(sIndex));
            painter.restore();
        }
        // Outlines wait until all slots are filled, otherwise a later fill could cover the edge of
        // an earlier one.
        painter.setPen(QPen(Qt::white));
        painter.setBrush(Qt::NoBrush);
        for (const QRectF& area : areas)
            painter.drawRect(area);
        // A one-pixel outline is painted one pixel beyond the rectangle's width and height, hence
        // the -1 to keep the right and bottom edges inside the image.
        painter.drawRect(QRect(0, 0, iW - 1, iH - 1));
    }
    painter.end();
    return image;
}

void CKvMonScene5::DrawMontage(QPainter* painter)
{
    if (!painter)
        return;
    if (!m_pTopSceneLayer) {
        double W = 0, H = 0;
        GetPixeWidthHeight(&W, &H);
        painter->fillRect(QRectF(0, 0, int(W), int(H)), backgroundBrush());
        return;
    }
    // DrawLayers walks backwards through pPrevious, so it has to be started at the last node to
    // reach the whole list.
    DrawLayers(painter, LastNode());
}

void CKvMonScene5::DrawLayers(QPainter* pPainter, tagKV_SCENE_LAYER* pSceneLayer)
{
    // From the given node up to the head of its list, each node's children
    // before the node itself.
    for (tagKV_SCENE_LAYER* pNode = pSceneLayer; pNode; pNode = pNode->pPrevious) {
        // What is painted later lies on top, so the head of a list ends up above its siblings and
        // a node above its own children. The recursion also needs the last child as its start.
        if (pNode->pChild) {
            tagKV_SCENE_LAYER* pLast = pNode->pChild;
            while (pLast->pNext)
                pLast = pLast->pNext;
            DrawLayers(pPainter, pLast);
        }
        if (CKvMonItem* pItem = NodeMonItem(pNode)) {
            QImage image;
            void* pDoc = pItem->GetDoc();
            switch (pItem->GetDocType()) {
            case 1:
            case 3:
            case 5:
            case 6:
            case 7:
                if (pDoc) {
                    QImage* p = static_cast<CKvBmpDoc5*>(pDoc)->GetImage();
                    if (p)
                        image = *p;
                }
                break;
            case 2:
                if (pDoc)
                    image = static_cast<CKVTextDoc5*>(pDoc)->getImage();
                break;
            default:
                break;
            }
            if (!image.isNull()) {
                pPainter->save();
                // Passing true multiplies the item's transform onto the one already set, so a
                // scale set by the caller and the transforms of enclosing sub-scenes still apply.
                pPainter->setTransform(pItem->sceneTransform(), true);
                pPainter->drawImage(QPointF(0, 0), image);
                pPainter->restore();
            }
        } else if (CMyMonWidget* pWidget = NodeWidget(pNode)) {
            CKvMonScene5* pSub = nullptr;
            pWidget->GetSubSceneInfo(nullptr, nullptr, &pSub);
            double dX = 0, dY = 0, dW = 0, dH = 0;
            pWidget->GetLayerPosition(&dX, &dY, &dW, &dH);
            pPainter->save();
            // The clip is set before the widget's transform because the layer position is a centre
            // and size in this scene's coordinates; after setTransform the same numbers would mean
            // another place.
            pPainter->setClipRect(QRectF(dX - dW / 2, dY - dH / 2, dW, dH), Qt::ReplaceClip);
            pPainter->setTransform(pWidget->sceneTransform(), true);
            if (pSub)
                pSub->DrawLayers(pPainter, pSub->LastNode());
            pPainter->restore();
        }
    }
}

void CKvMonScene5::LayerPixmapChange()
{
    emit ContentChanged(sceneRect());
    // The second signal carries this scene's pointer, the value that OnSubSceneContentChanged
    // compares with the sub-scene of each slot.
    emit SubSceneContentChanged(this);
}

// Turns a change inside a sub-scene into the area it covers here: the union of all slots showing
// that sub-scene. Slots of 100 x 100 centred at 100,100 and 300,100 give left 50, top 50, width
// 300, height 100.
void CKvMonScene5::OnSubSceneContentChanged(CKvMonScene5* pSubScene)
{
    bool boAny = false;
    double dLeft = 0, dTop = 0, dRight = 0, dBottom = 0;
    for (tagKV_SCENE_LAYER* pNode : SubSceneNodes()) {
        CMyMonWidget* pWidget = NodeWidget(pNode);
        CKvMonScene5* pSub = nullptr;
        pWidget->GetSubSceneInfo(nullptr, nullptr, &pSub);
        if (pSub != pSubScene)
            continue;
        double dX = 0, dY = 0, dW = 0, dH = 0;
        pWidget->GetLayerPosition(&dX, &dY, &dW, &dH);
        const double l = dX - dW / 2, r = dX + dW / 2, t = dY - dH / 2, b = dY + dH / 2;
        // The first match sets the bounds outright; merging it with the initial zeros would
        // stretch the area to the origin.
        if (!boAny) {
            dLeft = l;
            dRight = r;
            dTop = t;
            dBottom = b;
            boAny = true;
        } else {
            dLeft = qMin(dLeft, l);
            dTop = qMin(dTop, t);
            dRight = qMax(dRight, r);
            dBottom = qMax(dBottom, b);
        }
    }
    emit ContentChanged(QRectF(dLeft, dTop, dRight - dLeft, dBottom - dTop));
}
