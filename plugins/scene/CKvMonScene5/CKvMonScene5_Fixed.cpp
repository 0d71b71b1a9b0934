// Fixed layers: the foreground and background images, the frame template,
// garnish layers, and photo layers made from an image in memory or read
// quickly at a reduced size; clearing a layer's effects and its style.

#include "CKvMonScene5.h"

#include "CKvBmpDoc5.h"
#include "CKvMonItem.h"
#include "KVTool5.h"

namespace {

// Guards the cast to CKvBmpDoc5 in ClearAllIP. Type 2 holds a CKVTextDoc5 in DrawLayers, so
// letting it through would call bitmap methods on a text document.
bool IsBitmapEffectLayer(unsigned char bDocType)
{
    return bDocType == 1 || bDocType == 5 || bDocType == 6 || bDocType == 7;
}

// Clears effects 0 to 20 and empties the red-eye list.
void ClearEffects(CKvBmpDoc5* pDoc)
{
    if (!pDoc)
        return;
    for (unsigned char b = 0; b <= 20; ++b)
        pDoc->ClearIP(b);
    // The count starts at zero, so the list is deleted only when the query succeeds and reports at
    // least one entry.
    unsigned char bCount = 0;
    if (pDoc->GetIPListCount(0, &bCount) == 1 && bCount > 0)
        pDoc->DeleteIPList(0);
}

} // namespace

// The layer that a fixed kind refills, or null.
tagKV_SCENE_LAYER* CKvMonScene5::FixedLayerToRefill(unsigned char bDocType, uint32_t lLayerStyle)
{
    // The style flags are tested before the document type, and background before foreground: a
    // frame template carrying the background flag would refill layer 3, not layer 4. A null
    // result, also when GetLayer finds nothing, makes AddImageAt add a new layer.
    if (lLayerStyle & KV_LAYER_STYLE_BACKGROUND)
        return static_cast<tagKV_SCENE_LAYER*>(GetLayer(3));
    if (lLayerStyle & KV_LAYER_STYLE_FOREGROUND)
        return static_cast<tagKV_SCENE_LAYER*>(GetLayer(2));
    if (bDocType == KV_DOC_FRAME_TEMPLATE)
        return static_cast<tagKV_SCENE_LAYER*>(GetLayer(4));
    return nullptr;
}

int CKvMonScene5::AddImage(QString strFile, unsigned char bDocType, unsigned char bFitMode, uint32_t lLayerUIStyle,
                           uint32_t lLayerStyle, bool boClearIP)
{
    // The fitted form passes angle 0, which counts only for a new layer.
    return AddImageAt(strFile, bDocType, PhotoPlace::Fitted(bFitMode, 0.0f), lLayerUIStyle, lLayerStyle, boClearIP);
}

int CKvMonScene5::AddImage(QString strFile, unsigned char bDocType, double dCenterX, double dCenterY, double dWidth,
                           double dHeight, float fAngle, uint32_t lLayerUIStyle, uint32_t lLayerStyle,
                           bool boClearIP)
{
    return AddImageAt(strFile, bDocType, PhotoPlace::At(dCenterX, dCenterY, dWidth, dHeight, fAngle), lLayerUIStyle,
                      lLayerStyle, boClearIP);
}

// Shared end of both AddImage forms. It loads the file into the existing fixed layer if there is
// one, and otherwise builds a document and adds a layer for it. Results are 1 for a refill, -2
// when the fixed layer has no document, -1 when no document can be created, or else the code of
// the read or of AddLayerDoc. boClearIP and its clearing of effects concern only the refill.
int CKvMonScene5::AddImageAt(QString strFile, unsigned char bDocType, const PhotoPlace& place,
                             uint32_t lLayerUIStyle, uint32_t lLayerStyle, bool boClearIP)
{
    strFile = GetFullFilePath(strFile);
    if (tagKV_SCENE_LAYER* pNode = FixedLayerToRefill(bDocType, lLayerStyle)) {
        CKvBmpDoc5* pDoc = nullptr;
        if (GetLayerDoc(pNode, reinterpret_cast<void**>(&pDoc)) != 1 || !pDoc)
            return -2;
        if (boClearIP)
            ClearEffects(pDoc);
        const int iRet = pDoc->ReadBmapFromImgFile(strFile, 0, 0);
        // The layer is placed only after a successful read, so a failed one leaves its position
        // alone.
        if (iRet != 1)
            return iRet;
        // A refilled layer keeps its own angle when fitted.
        if (place.boFit)
            FitLayer(pNode, place.bFitMode);
        else
            SetLayerPosInfo(pNode, place.dCenterX, place.dCenterY, place.dWidth, place.dHeight, place.fAngle);
        return 1;
    }
    CKVTool5 tool;
    CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(tool.CreateRZ7Class(m_strWorkingFolder + QStringLiteral("/CKvBmpDoc5")));
    if (!pDoc)
        return -1;
    // From here on every exit has to release pDoc through the tool, the failed read included.
    int iRet = pDoc->ReadBmapFromImgFile(strFile, 0, 0);
    if (iRet != 1) {
        tool.ReleaseRZ7Class(&pDoc);
        return iRet;
    }
    double dX = place.dCenterX, dY = place.dCenterY, dW = place.dWidth, dH = place.dHeight;
    // Fitting is handed the document, so it comes after the read that fills it with the image. An
    // explicit place skips this and keeps the caller's centre and size.
    if (place.boFit)
        GetFitValue(bDocType, pDoc, place.bFitMode, place.fAngle, &dX, &dY, &dW, &dH);
    iRet = AddLayerDoc(dX, dY, dW, dH, place.fAngle, bDocType, pDoc, lLayerUIStyle, lLayerStyle, QString(), 0);
    tool.ReleaseRZ7Class(&pDoc);
    return iRet;
}

int CKvMonScene5::AddForegroundImage(QString strFile, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP)
{
    // The foreground flag leads to layer 2, so calling this again swaps the image of an existing
    // foreground and does not stack a second one.
    return AddImage(strFile, KV_DOC_IMAGE, bFitMode, lLayerUIStyle, KV_LAYER_STYLE_FOREGROUND, boClearIP);
}

int CKvMonScene5::AddBackgroundImage(QString strFile, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP)
{
    // Works like the foreground call, but the flag leads to layer 3.
    return AddImage(strFile, KV_DOC_IMAGE, bFitMode, lLayerUIStyle, KV_LAYER_STYLE_BACKGROUND, boClearIP);
}

int CKvMonScene5::AddGarnishTemplate(QString strTemplate, unsigned char bFitMode, uint32_t lLayerUIStyle,
                                     bool boClearIP)
{
    // No style flag is given here; the document type alone selects layer 4 as the one to refill.
    return AddImage(strTemplate, KV_DOC_FRAME_TEMPLATE, bFitMode, lLayerUIStyle, 0, boClearIP);
}

int CKvMonScene5::AddGarnishTemplate(QString strFile, double dCenterX, double dCenterY, double dWidth,
                                     double dHeight, float fAngle, uint32_t lLayerUIStyle, bool boClearIP)
{
    return AddImage(strFile, KV_DOC_FRAME_TEMPLATE, dCenterX, dCenterY, dWidth, dHeight, fAngle, lLayerUIStyle, 0,
                    boClearIP);
}

// Unlike the frame template, a garnish never refills a layer: each successful call adds another
// one. The caller gives one length, dScaleWH, and the image's proportions supply the other.
int CKvMonScene5::AddGarnish(QString strFile, double dCenterX, double dCenterY, double dScaleWH, float fAngle,
                             bool boAboveGarnishTemplate, uint32_t lLayerUIStyle)
{
    strFile = GetFullFilePath(strFile);
    CKVTool5 tool;
    CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(tool.CreateRZ7Class(m_strWorkingFolder + QStringLiteral("/CKvBmpDoc5")));
    if (!pDoc)
        return -1;
    int iRet = pDoc->ReadBmapFromImgFile(strFile, 0, 0);
    if (iRet != 1) {
        tool.ReleaseRZ7Class(&pDoc);
        return iRet;
    }
    const double w = pDoc->GetImageWidth();
    const double h = pDoc->GetImageHeight();
    // dScaleWH is the longer side. A 400 x 200 image with dScaleWH 100 becomes 100 x 50, and a 200
    // x 400 one 50 x 100. If the document reports no size, both sides stay at dScaleWH, which also
    // avoids dividing by zero.
    double dW = dScaleWH, dH = dScaleWH;
    if (w > 0 && h > 0) {
        if (h < w)
            dH = dScaleWH * h / w;
        else
            dW = w * dScaleWH / h;
    }
    const uint32_t lStyle = boAboveGarnishTemplate ? uint32_t(KV_LAYER_STYLE_ABOVE_FRAME) : 0u;
    iRet = AddLayerDoc(dCenterX, dCenterY, dW, dH, fAngle, KV_DOC_GARNISH, pDoc, lLayerUIStyle, lStyle, QString(), 0);
    tool.ReleaseRZ7Class(&pDoc);
    return iRet;
}

int CKvMonScene5::CreateImageFromQImage(void* pLayer, QImage* pclImage, unsigned char bFitMode,
                                        uint32_t lMaxWidthHeight, unsigned char bScaleMode, float fAngle,
                                        uint32_t lLayerUIStyle, QString strLayerName, unsigned char bRibbonType)
{
    if (!pclImage || pclImage->isNull())
        return -2;
    if (pLayer && !GetSceneLayer(pLayer))
        return -2;
    // With no layer given, the bottom photo is refilled if it has an item, and a new photo layer
    // is added otherwise. A refill uses only the image, its size limits and the fit mode; angle,
    // UI style, name and ribbon type count just for a new layer.
    if (!pLayer) {
        tagKV_SCENE_LAYER* pPhoto = GetBottomImageLayer();
        if (CKvMonItem* pItem = NodeMonItem(pPhoto)) {
            CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(pItem->GetDoc());
            if (!pDoc)
                return -2;
            const int iRet = pDoc->CreateBmapFromQImage(pclImage, lMaxWidthHeight, bScaleMode);
            if (iRet != 1)
                return iRet;
            return FitLayer(pPhoto, bFitMode);
        }
    }
    CKVTool5 tool;
    CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(tool.CreateRZ7Class(m_strWorkingFolder + QStringLiteral("/CKvBmpDoc5")));
    if (!pDoc)
        return -1;
    int iRet = pDoc->CreateBmapFromQImage(pclImage, lMaxWidthHeight, bScaleMode);
    // A failed conversion skips the adding but still reaches the shared release below, and its
    // code is returned.
    if (iRet == 1) {
        double dX = 0, dY = 0, dW = 0, dH = 0;
        GetFitValue(KV_DOC_PHOTO, pDoc, bFitMode, fAngle, &dX, &dY, &dW, &dH);
        iRet = AddLayerDoc(dX, dY, dW, dH, fAngle, KV_DOC_PHOTO, pDoc, lLayerUIStyle, 0, strLayerName, bRibbonType);
    }
    tool.ReleaseRZ7Class(&pDoc);
    return iRet;
}

int CKvMonScene5::FastReadImageFile(void* pLayer, QString strImageFile, unsigned char bFitMode, int lMaxWidthHeight,
                                    unsigned char bScaleMode, float fAngle, uint32_t lLayerUIStyle,
                                    QString strLayerName, unsigned char bRibbonType)
{
    strImageFile = GetFullFilePath(strImageFile);
    // The reader is passed to ReadPhotoLayer as a callback, which leaves the choice of document to
    // that method. It captures by reference, so it must not be kept beyond this call. The path is
    // resolved beforehand, and the bool argument is ignored.
    const auto read = [&](CKvBmpDoc5* pDoc, bool) {
        return pDoc->FastReadBmapFromImgFile(strImageFile, lMaxWidthHeight, bScaleMode);
    };
    return ReadPhotoLayer(pLayer, read, PhotoPlace::Fitted(bFitMode, fAngle), lLayerUIStyle, strLayerName,
                          bRibbonType);
}

int CKvMonScene5::FastReadImageFile(void* pLayer, QString strImageFile, double dCenterX, double dCenterY,
                                    double dWidth, double dHeight, float fAngle, int lMaxWidthHeight,
                                    unsigned char bScaleMode, uint32_t lLayerUIStyle, QString strLayerName,
                                    unsigned char bRibbonType)
{
    strImageFile = GetFullFilePath(strImageFile);
    const auto read = [&](CKvBmpDoc5* pDoc, bool) {
        return pDoc->FastReadBmapFromImgFile(strImageFile, lMaxWidthHeight, bScaleMode);
    };
    // Same reader as the fitted form, but the place is given outright, so the fit mode drops out
    // of the parameters.
    return ReadPhotoLayer(pLayer, read, PhotoPlace::At(dCenterX, dCenterY, dWidth, dHeight, fAngle), lLayerUIStyle,
                          strLayerName, bRibbonType);
}

int CKvMonScene5::ClearAllIP(void* pLayer)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (pLayer && !pNode)
        return -2;
    if (!pNode)
        return -2;
    CKvMonItem* pItem = NodeMonItem(pNode);
    // A layer of another kind, such as text or a sub-scene widget, is left as it is and still
    // counts as success; -2 is kept for a handle that resolves to no layer.
    if (pItem && IsBitmapEffectLayer(pItem->GetDocType()))
        ClearEffects(static_cast<CKvBmpDoc5*>(pItem->GetDoc()));
    return 1;
}

int CKvMonScene5::GetLayerStyle(void* pLayer, uint32_t* plLayerStyle)
{
    if (!plLayerStyle)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    // The output is written only on success, so after -2 the caller's variable keeps its old
    // value. A layer whose item is not a CKvMonItem has no style of its own and reports 0.
    if (!NodeItem(pNode))
        return -2;
    CKvMonItem* pItem = NodeMonItem(pNode);
    *plLayerStyle = pItem ? pItem->GetLayerStyle() : 0;
    return 1;
}
