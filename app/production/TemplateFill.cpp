#include "TemplateFill.h"

#include "MinilabImageInfo.h"
#include "MinilabPrinterSlot.h"
#include "MinilabWork.h"
#include "PageComposition.h"

#include "CKvMonScene5.h"

#include <QTransform>

#include <algorithm>

int RotateImage(MINILAB_FRAME_FILL* pRequest, int iFrame, MINILAB_PRINTER_SLOT* pSlot)
{
    if (!pRequest || !pRequest->pWork || !pRequest->pItem || !pRequest->pImage)
        return 0;
    MINILAB_WORK_INFO* pWork = pRequest->pWork;
    MINILAB_IMAGE_INFO* pItem = pRequest->pItem;
    QImage& image = *pRequest->pImage;
    int iGroup = -1;
    for (int k = 0; k < 6; ++k)
        if (pRequest->iSizeCode == (1 << k))
            iGroup = k;
    MINILAB_IMAGE_REGION region{0.0, 0.0, 0.0, 0.0, 0.0f};
    MINILAB_IMAGE_REGION saved = region;
    if (iGroup >= 0) {
        region = pItem->stImageRegion[iGroup];
        saved = region;
    }
    const QRectF& rc = pRequest->rcCrop;
    const double dPrintW = pWork->iPrintWidth;
    const double dPrintH = pWork->iPrintHeight;
    if (rc.width() == 0 || rc.height() == 0) {
        if ((double(image.width()) - image.height()) * (dPrintW - dPrintH) < 0)
            image = image.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    } else {
        const double P = (rc.width() - rc.height()) * (dPrintW - dPrintH) >= 0 ? dPrintW : dPrintH;
        const double s = P / rc.width();
        region.dCenterX = (region.dCenterX - rc.x()) * s;
        region.dCenterY = (region.dCenterY - rc.y()) * s;
        region.dWidth *= s;
        region.dHeight *= s;
    }
    CKvMonScene5* pScene = pSlot ? pSlot->pMonScene : nullptr;
    if (!pScene)
        return 1;
    if (iFrame == 0)
        pScene->LoadFile(pWork->strIDTemplate, 0);
    pScene->SetFocusSubSceneIndex(iFrame);
    CKvMonScene5* pSub = nullptr;
    pScene->GetSubScene(iFrame, &pSub);
    if (pSub && !pSub->HasAnyLayer()) {
        double dW = 0.0, dH = 0.0;
        if (iFrame >= 0 && iFrame < pWork->lstIDPhotos.size() && pWork->lstIDPhotos.at(iFrame)) {
            dW = pWork->lstIDPhotos.at(iFrame)->iWindowWidth;
            dH = pWork->lstIDPhotos.at(iFrame)->iWindowHeight;
        }
        pSub->ChangeMontWidthHeight(dW, dH, 0, 0, true, 0);
        int iLong = int(1.5 * std::max(dW, dH));
        if (region.dWidth != 0.0)
            iLong = int(std::max(region.dWidth, region.dHeight));
        pSub->CreateImageFromQImage(nullptr, &image, 3, uint32_t(std::max(iLong, 0)), 1, 0.0f, 0x3f, QString(), 0);
        // The placement as converted for this opening, for the rendering;
        // the record keeps its own afterwards.
        if (iGroup >= 0)
            pItem->stImageRegion[iGroup] = region;
        QRectF entry(-1.0, 0.0, 0.0, double(pRequest->iSizeCode));
        RenderItemImage(pSub, pItem, image.width(), image.height(), QString(), &entry, pWork, pRequest->iItemIndex,
                        nullptr, -1);
        if (iGroup >= 0) {
            pItem->stImageRegion[iGroup].dCenterX = saved.dCenterX;
            pItem->stImageRegion[iGroup].dCenterY = saved.dCenterY;
            pItem->stImageRegion[iGroup].dWidth = saved.dWidth;
            pItem->stImageRegion[iGroup].dHeight = saved.dHeight;
        }
        if (pSlot->iLastThumbItem != pRequest->iItemIndex) {
            pSlot->iLastThumbItem = pRequest->iItemIndex;
            if (pWork->boIndexSplit)
                pSlot->lstIndexThumbs.append(pSub->GetMonImage());
        }
    }
    return 1;
}
