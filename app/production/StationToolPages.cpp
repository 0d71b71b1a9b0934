// The item page builders: one picture item of a print work as a page in a
// montage scene.

#include "CStationTool.h"
#include "PrintWork.h"

#include "CKVRedEye5.h"
#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"

#include <QVariant>

#include <cmath>
#include <cstring>

namespace {

// The framework's release sequence, unloading under this source's lock.
template <class T>
void ReleasePlugin(T** ppObject)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(ppObject);
}

} // namespace

bool CStationTool::BuildItemPage(MINILAB_PRINT_WORK* pWork, int iIndex, CKvMonScene5* pScene,
                                 QString strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode)
{
    return BuildPage(PageForm::Plain, pWork, iIndex, pScene, strPlugInFolder, iMaxWidthHeight, bScaleMode, 0.0f,
                     nullptr, nullptr);
}

bool CStationTool::BuildItemPageFast(MINILAB_PRINT_WORK* pWork, int iIndex, CKvMonScene5* pScene,
                                     QString strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode)
{
    return BuildPage(PageForm::Fast, pWork, iIndex, pScene, strPlugInFolder, iMaxWidthHeight, bScaleMode, 0.0f,
                     nullptr, nullptr);
}

bool CStationTool::BuildItemPageBordered(MINILAB_PRINT_WORK* pWork, int iIndex, CKvMonScene5* pScene,
                                         QString strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode,
                                         float fBorder, int* piPageWidth, int* piPageHeight)
{
    return BuildPage(PageForm::Bordered, pWork, iIndex, pScene, strPlugInFolder, iMaxWidthHeight, bScaleMode,
                     fBorder, piPageWidth, piPageHeight);
}

// Common body of the three builders. An item with attached page settings is rebuilt from them:
// position, effects, red eye circles and extra layers. An item without them is placed by its
// orientation and the work's fit mode. False means unusable arguments, or a layer object that
// could not be created; in the latter case the scene is already partly built.
bool CStationTool::BuildPage(PageForm form, MINILAB_PRINT_WORK* pWork, int iIndex, CKvMonScene5* pScene,
                             const QString& strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode, float fBorder,
                             int* piPageWidth, int* piPageHeight)
{
    if (!pWork || !pWork->pPhotoList || !pScene || iIndex < 0 || iIndex >= pWork->pPhotoList->GetItemCnt())
        return false;
    CKvListItem5* pList = pWork->pPhotoList;

    int iW = 0;
    int iH = 0;
    StationPagePixelSize(pWork->bPaperSize, &iW, &iH);
    // Only the fast form takes the panorama size, and only for these two codes; otherwise paper 3
    // keeps its table size of 2434 x 1844.
    if (form == PageForm::Fast && pWork->bPaperSize == 3 &&
        (pWork->strPanoramaCode == QLatin1String("28000") || pWork->strPanoramaCode == QLatin1String("28001")))
        GetPanoramaPixelSize(pWork->strPanoramaCode, &iW, &iH);
    float W = float(iW);
    float H = float(iH);

    // The reduced page of the bordered form keeps the page's proportions.
    auto reduced = [&](float* pw, float* ph) {
        const float m = -2.0f * fBorder;
        if (W <= 0.0f || H <= 0.0f) {
            *pw = 0.0f;
            *ph = 0.0f;
            // A paper code without a page has 0 x 0 pixels; leaving here avoids dividing by zero
            // below.
            return;
        }
        // One side becomes the page less both borders and the other follows in proportion, chosen
        // so that the result covers the area inside the border. With 1844 x 1240 and a border of
        // 59.06, the inner area is about 1725.9 x 1121.9; 1.487 is not above 1.538, so the width
        // becomes 1725 and the height 1159. The extra height lies under the border that RenderItem
        // paints afterwards.
        if (!(W / H > (W + m) / (H + m))) {
            *pw = std::trunc(W + m);
            *ph = std::trunc(H * *pw / W);
        } else {
            *ph = std::trunc(H + m);
            *pw = std::trunc(W * *ph / H);
        }
    };

    void* pData = nullptr;
    pList->GetItemData(iIndex, &pData);
    tagITEM_PAGE_SETTING* pRec = static_cast<tagITEM_PAGE_SETTING*>(pData);
    bool bResult = true;
    if (pRec) {
        // Must come before reduced() is called, since the lambda reads W and H by reference; the
        // page size reported at the end is the turned one too.
        if (pRec->boRotated == 1)
            std::swap(W, H);
        double cx = pRec->dCenterX, cy = pRec->dCenterY, w = pRec->dWidth, h = pRec->dHeight;
        if (form == PageForm::Bordered) {
            float rw = 0, rh = 0;
            reduced(&rw, &rh);
            pScene->ChangeMontWidthHeight(rw, rh, 0, 0, true, 0);
            // One factor serves both axes, because the reduced page keeps its proportions: 1725 /
            // 1844 = 0.935 moves and shrinks the picture with the page.
            const float s = W > 0.0f ? rw / W : 0.0f;
            cx *= s;
            cy *= s;
            w *= s;
            h *= s;
        } else {
            pScene->ChangeMontWidthHeight(W, H, 0, 0, true, 0);
        }
        // A limit of 0 means that the picture is read at the longer side of its box on the page,
        // after any reduction for the border.
        const int iRead = iMaxWidthHeight != 0 ? iMaxWidthHeight : int(std::max(w, h));
        if (form == PageForm::Fast)
            pScene->FastReadImageFile(nullptr, pRec->strImageFile, cx, cy, w, h, pRec->fAngle, iRead, bScaleMode,
                                      0x3f, QString(), 0);
        else
            pScene->ReadImageFile(nullptr, pRec->strImageFile, cx, cy, w, h, pRec->fAngle, uint32_t(iRead),
                                  bScaleMode, 0x3f, QString(), 0);
        bool bAnyEffect = false;
        // The array index is the effect's id. An effect counts only when its flag is set and its
        // parameter block exists. This merely hands over the parameters; DoLayerIP further down
        // applies them.
        for (int id = 0; id < 21; ++id) {
            if (pRec->boIP[id] && pRec->pIP_Param[id]) {
                pScene->SetLayerIP(nullptr, uchar(id), pRec->pIP_Param[id], uint32_t(pRec->lIP_Bytes[id]));
                bAnyEffect = true;
            }
        }
        if (pRec->bRedEyeCount > 0 && pRec->pRedEye) {
            void* pDoc = nullptr;
            pScene->GetLayerDoc(nullptr, &pDoc);
            float fDocScale = 1.0f;
            // Without a usable scale from the document, the picture counts as not reduced; the
            // test below also catches a value that is not a number.
            if (pDoc && static_cast<CKvBmpDoc5*>(pDoc)->GetOriginalDownScale(&fDocScale) != 1)
                fDocScale = 1.0f;
            if (!(fDocScale > 0.0f))
                fDocScale = 1.0f;
            for (int i = 0; i < pRec->bRedEyeCount; ++i) {
                tagKV_RedEyePara circle;
                // Works on a copy, so the record keeps its own coordinates and can be built again
                // at another size.
                std::memcpy(&circle, &pRec->pRedEye[i], sizeof(circle));
                // The circles were stored for a picture at fRedEyeScale and are converted to the
                // scale at which the document was read now. With a stored scale of 0.25 and a
                // document scale of 0.5, the factor is 2, and a centre at x = 100 moves to 200. A
                // stored scale of 1 leaves them unchanged.
                if (pRec->fRedEyeScale != 1.0f && pRec->fRedEyeScale > 0.0f) {
                    const double f = double(fDocScale) / pRec->fRedEyeScale;
                    circle.lRedEyeCenterX = uint32_t(std::trunc(circle.lRedEyeCenterX * f));
                    circle.lRedEyeCenterY = uint32_t(std::trunc(circle.lRedEyeCenterY * f));
                    circle.lRedEyeRadius = uint32_t(std::trunc(circle.lRedEyeRadius * f));
                }
                pScene->AddLayerIPList(nullptr, 0, &circle, sizeof(circle));
            }
            // Runs once, after the last circle is listed, and also covers effects set above, which
            // is why the other branch is needed only when there are no circles.
            pScene->DoLayerIP(nullptr, false, nullptr);
        } else if (bAnyEffect) {
            pScene->DoLayerIP(nullptr, false, nullptr);
        }

        // Extra layers replace the scene's text and decoration layers.
        tagKV_LAYER_INFO* pInfo = nullptr;
        pScene->GetLayersInfo(0x12, &pInfo);
        for (tagKV_LAYER_INFO* p = pInfo; p; p = p->pNextKV_LAYER_INFO)
            pScene->DeleteLayer(p->pLayer);
        // The info list is separate from the layers it names, so it is released on its own, after
        // the loop has followed its last link.
        if (pInfo)
            pScene->ReleaseLayersInfo(pInfo);
        CKVTool5 tool;
        // Layers are handed to the scene from the last list entry to the first. Null entries and
        // types other than 2 and 5 are passed over.
        for (int i = pRec->lstLayers.size() - 1; i >= 0 && bResult; --i) {
            const tagITEM_PAGE_LAYER* pLayer = pRec->lstLayers.at(i);
            if (!pLayer)
                continue;
            if (pLayer->bLayerType == 2) {
                CKVTextDoc5* pText =
                    static_cast<CKVTextDoc5*>(tool.CreateRZ7Class(strPlugInFolder + QStringLiteral("/CKvTextDoc5")));
                if (!pText) {
                    bResult = false;
                    break;
                }
                pText->setProperty(&pLayer->stTextDoc);
                pScene->AddLayerDoc(pLayer->dCenterX, pLayer->dCenterY, pLayer->dWidth, pLayer->dHeight,
                                    pLayer->fAngle, 2, pText, 0x3f, 4, QString(), 0);
                // The object was created here, so it is released here once the scene has been
                // given it.
                ReleasePlugin(&pText);
            } else if (pLayer->bLayerType == 5) {
                // A decoration without a file still gets its layer, with no document in it.
                if (pLayer->strImageFile.isEmpty()) {
                    pScene->AddLayerDoc(pLayer->dCenterX, pLayer->dCenterY, pLayer->dWidth, pLayer->dHeight,
                                        pLayer->fAngle, 5, nullptr, 0x3f, 4, QString(), 0);
                    continue;
                }
                CKvBmpDoc5* pBmp =
                    static_cast<CKvBmpDoc5*>(tool.CreateRZ7Class(strPlugInFolder + QStringLiteral("/CKvBmpDoc5")));
                if (!pBmp) {
                    bResult = false;
                    break;
                }
                pBmp->ReadBmapFromImgFile(pLayer->strImageFile, 0, 0);
                pScene->AddLayerDoc(pLayer->dCenterX, pLayer->dCenterY, pLayer->dWidth, pLayer->dHeight,
                                    pLayer->fAngle, 5, pBmp, 0x3f, 4, QString(), 0);
                ReleasePlugin(&pBmp);
            }
        }
        if (!bResult)
            return false;
    } else {
        double dAngle = 0.0;
        // There are no settings to say how the page lies, so it follows the picture. The angle
        // stays 0 if it can't be determined.
        if (IsItemPortrait(pList, iIndex, &dAngle))
            std::swap(W, H);
        float fBoxW = W;
        float fBoxH = H;
        if (form == PageForm::Bordered)
            reduced(&fBoxW, &fBoxH);
        pScene->ChangeMontWidthHeight(fBoxW, fBoxH, 0, 0, true, 0);
        QVariant path;
        pList->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &path);
        const QString strPath = path.toString();
        int iRead = iMaxWidthHeight;
        // With no limit given, the fast form derives the size from the page alone, without opening
        // the file: for 1844 x 1240 it is 2766 when filling (1.5 times the long side) and 1240
        // when fitting. The other forms measure the picture against its box.
        if (iRead == 0) {
            if (form == PageForm::Fast)
                iRead = pWork->bFitMode == 0 ? int(std::trunc(std::trunc(std::max(W, H)) * 1.5))
                                             : int(std::min(W, H));
            else
                iRead = GetImageReadSize(strPath, dAngle, fBoxW, fBoxH, pWork->bFitMode);
        }
        const uchar bFit = pWork->bFitMode == 0 ? 3 : 4;
        if (form == PageForm::Fast)
            pScene->FastReadImageFile(nullptr, strPath, bFit, iRead, bScaleMode, float(dAngle), 0x3f, QString(), 0);
        else
            pScene->ReadImageFile(nullptr, strPath, bFit, uint32_t(std::max(iRead, 0)), bScaleMode, float(dAngle),
                                  0x3f, QString(), 0);
    }
    // Reports the full page, not the reduced one in the scene, so that the caller can centre the
    // smaller image on it.
    if (form == PageForm::Bordered) {
        if (piPageWidth)
            *piPageWidth = int(W);
        if (piPageHeight)
            *piPageHeight = int(H);
    }
    return true;
}
