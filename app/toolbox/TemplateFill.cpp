/*
 * Reads the window sizes and reference lines of a template into a work, and fills one window at a
 * time with an item's picture. ReadIDTemplateWindows has to come first, because RotateImage sizes
 * each nested scene from the record found under its frame number. Within a page, frame 0 has to
 * come before the others, since it loads the template into the slot's scene. During a fill the
 * item's placement is scaled in place and put back on return.
 */
#include "TemplateFill.h"

#include <cmath>

#include "MinilabImageInfo.h"
#include "MinilabPrinterSlot.h"
#include "MinilabWork.h"
#include "PageComposition.h"

#include "CKVIDAutoFit5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"

#include <QFileInfo>
#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cstring>

namespace {

// Puts a placement back as it was on every way out, so that filling a
// window never leaves the item's stored placement scaled.
class PlacementGuard
{
public:
    // A null region is allowed and makes the guard do nothing; RotateImage passes null when the
    // paper code has no size slot.
    explicit PlacementGuard(MINILAB_IMAGE_REGION* pRegion) : m_pRegion(pRegion)
    {
        if (m_pRegion)
            m_saved = *m_pRegion;
    }
    ~PlacementGuard()
    {
        if (m_pRegion) {
            // Only the four fields that RotateImage scales are written back. Code that changes
            // another field of the region needs a line here too.
            m_pRegion->dCenterX = m_saved.dCenterX;
            m_pRegion->dCenterY = m_saved.dCenterY;
            m_pRegion->dWidth = m_saved.dWidth;
            m_pRegion->dHeight = m_saved.dHeight;
        }
    }
    PlacementGuard(const PlacementGuard&) = delete;
    PlacementGuard& operator=(const PlacementGuard&) = delete;

private:
    MINILAB_IMAGE_REGION* m_pRegion;
    MINILAB_IMAGE_REGION m_saved{};
};

} // namespace

int RotateImage(MINILAB_FRAME_FILL_REQUEST* pRequest, int iFrame, MINILAB_PRINTER_SLOT* pSlot)
{
    if (!pRequest || !pRequest->pWork || !pRequest->pItem || !pRequest->pImage)
        return 0;
    MINILAB_WORK_INFO* pWork = pRequest->pWork;
    QImage* pImage = pRequest->pImage;
    const int iSlotOfSize = SizeClassOfCode(pRequest->iPaperCode);
    MINILAB_IMAGE_REGION* pGroup = iSlotOfSize >= 0 ? &pRequest->pItem->stImageRegion[iSlotOfSize] : nullptr;
    // Has to stand before the scaling below, so that it saves the unscaled values.
    PlacementGuard guard(pGroup);

    // How much larger the picture is than the one read, for the red-eye
    // circles: the same on both sides, so it holds after a turn below.
    const double dRead = !pRequest->szFramed.isEmpty() && pImage->width() > 0
                             ? double(pRequest->szFramed.width()) / pImage->width()
                             : 1.0;
    const QRectF rc = pRequest->rcRegion;
    // Positive for a landscape print, negative for a portrait one. Its product with another width
    // minus height is negative only when the two orientations differ: a 3000 x 2000 picture on a
    // 1200 x 1800 print gives 1000 * -600, so it is turned. A square gives 0 and is not turned.
    const double dPrintTurn = double(pWork->iPrintWidth - pWork->iPrintHeight);
    if (rc.width() == 0 || rc.height() == 0) {
        if (double(pImage->width() - pImage->height()) * dPrintTurn < 0)
            *pImage = pImage->transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    } else if (pGroup) {
        // P is the print side that the region's width runs along, and one scale serves both axes,
        // so proportions are kept. A 300 x 200 region at x 50 on a 1200 x 1800 print gives P =
        // 1800 and s = 6; a centre at x 200 becomes (200 - 50) * 6 = 900, and a width of 400
        // becomes 2400.
        const double P = (rc.width() - rc.height()) * dPrintTurn >= 0 ? pWork->iPrintWidth : pWork->iPrintHeight;
        const double s = P / rc.width();
        pGroup->dCenterX = (pGroup->dCenterX - rc.x()) * s;
        pGroup->dCenterY = (pGroup->dCenterY - rc.y()) * s;
        pGroup->dWidth *= s;
        pGroup->dHeight *= s;
    }

    CKvMonScene5* pScene = pSlot ? pSlot->pMonScene : nullptr;
    if (!pScene)
        return 1;
    // Loaded for the first frame only, so the later frames add to the same scene beside the
    // windows already filled.
    if (iFrame == 0)
        pScene->LoadFile(pWork->strIDTemplate, 0);
    pScene->SetFocusSubSceneIndex(iFrame);
    CKvMonScene5* pSub = nullptr;
    pScene->GetSubScene(iFrame, &pSub);
    if (!pSub || pSub->HasAnyLayer())
        return 1;
    // A window the template's list does not know cannot be sized: it stays
    // empty.
    const MINILAB_IDPHOTO_INFO* pWindow =
        iFrame >= 0 && iFrame < pWork->lstIDPhotos.size() ? pWork->lstIDPhotos.at(iFrame) : nullptr;
    if (!pWindow)
        return 1;
    pSub->ChangeMontWidthHeight(pWindow->iWindowWidth, pWindow->iWindowHeight, 0, 0, true, 0);
    // Without a usable placement the limit is 1.5 times the window's longer side, so 400 x 600
    // gives 900. Otherwise it is the longer side of the placement, which is already scaled to the
    // print at this point.
    double dLargest = 1.5 * std::max(pWindow->iWindowWidth, pWindow->iWindowHeight);
    if (pGroup && pGroup->dWidth != 0)
        dLargest = std::max(pGroup->dWidth, pGroup->dHeight);
    // Converting a negative double to an unsigned type is undefined, so anything not above 0
    // becomes 0.
    const uint32_t lLargest = dLargest > 0 ? uint32_t(dLargest) : 0;
    pSub->CreateImageFromQImage(nullptr, pImage, 3, lLargest, 1, 0.0f, 0x3f, QString(), 0);
    // Not an area: the height field carries the paper code.
    QRectF target(-1, 0, 0, pRequest->iPaperCode);
    // The window is rendered with the whole page later; no page of its own.
    ComposeItemImage(pSub, pRequest->pItem, int(std::lround(pImage->width() * dRead)),
                     int(std::lround(pImage->height() * dRead)), QString(), &target, pWork,
                     pRequest->iItemIndex, nullptr, -1);
    // An item that fills several windows in a row adds one thumbnail, taken from the first of
    // them: items 4, 4, 5 add two. The item is remembered even when the work has no index print.
    if (pSlot->iLastThumbItem != pRequest->iItemIndex) {
        pSlot->iLastThumbItem = pRequest->iItemIndex;
        if (pWork->boIndexSplit)
            pSlot->lstIndexThumbs.append(pSub->GetMonImage());
    }
    return 1;
}

// Width and height can come in different units, so each is converted with its own unit byte, while
// the resolution is shared. pScene must not be null; the callers here test that first.
QSize MontagePixelSize(CKvMonScene5* pScene)
{
    double dWidth = 0.0, dHeight = 0.0;
    unsigned char bWidthUnit = 0, bHeightUnit = 0;
    pScene->GetMontWidthHeight(&dWidth, &dHeight, &bWidthUnit, &bHeightUnit);
    float fResolution = 0.0f;
    unsigned char bResolutionUnit = 0;
    pScene->GetMontResoultion(&fResolution, &bResolutionUnit);
    return QSize(int(pScene->GetLengthPixel(fResolution, bResolutionUnit, bWidthUnit, float(dWidth))),
                 int(pScene->GetLengthPixel(fResolution, bResolutionUnit, bHeightUnit, float(dHeight))));
}

// The result follows the print size alone, so window records can have been appended even when it
// is false.
bool ReadIDTemplateWindows(CKvMonScene5* pScene, const QString& strAppFolder, MINILAB_WORK_INFO* pWork)
{
    if (!pScene || !pWork || pWork->strIDTemplate.isEmpty() || !QFileInfo::exists(pWork->strIDTemplate) ||
        pScene->LoadFile(pWork->strIDTemplate, 0) != 1)
        return false;
    bool bPrintSize = false;
    pScene->SetFocusSubSceneIndex(0);
    CKvMonScene5* pFocus = nullptr;
    pScene->GetSubScene(pScene->GetFocusSubSceneIndex(), &pFocus);
    // Has to come before the loop, because windows without conditions copy this print size.
    if (pFocus) {
        const QSize size = MontagePixelSize(pFocus);
        pWork->iPrintWidth = size.width();
        pWork->iPrintHeight = size.height();
        bPrintSize = true;
    }
    CKVTool5 tool;
    const int iSubScenes = pScene->GetSubSceneNo();
    for (int i = 0; i < iSubScenes; ++i) {
        CKvMonScene5* pSub = nullptr;
        pScene->GetSubScene(i, &pSub);
        if (!pSub)
            continue;
        tagKV_Condition conditions[3];
        // All three conditions are handed to the fit even if only one was read, so the others have
        // to be zero.
        std::memset(conditions, 0, sizeof conditions);
        bool bAny = false;
        for (unsigned char bType = 0; bType < 3; ++bType) {
            if (pSub->GetReferenceCondition(bType, &conditions[bType].bCond, &conditions[bType].lMin,
                                            &conditions[bType].lMax) == 1)
                bAny = true;
        }
        auto* pPhoto = new MINILAB_IDPHOTO_INFO;
        if (bAny) {
            auto* pFit =
                static_cast<CKVIDAutoFit5*>(tool.CreateRZ7Class(strAppFolder + QStringLiteral("/CKVIDAutoFit5")));
            if (!pFit) {
                // The record is not in the list yet, so it has to be deleted here.
                delete pPhoto;
                continue;
            }
            const QSize size = MontagePixelSize(pSub);
            pFit->SetSPECCondition(&conditions[0], &conditions[1], &conditions[2]);
            const int iLines = std::max(0, pFit->GetRefLineNum());
            pPhoto->iWindowWidth = size.width();
            pPhoto->iWindowHeight = size.height();
            pPhoto->iLineCount = iLines;
            // At least one zeroed element is allocated, so both pointers are set even without
            // lines. pLines keeps the lines in window pixels; pViewLines has the same length and
            // is what MapTemplateLines overwrites.
            pPhoto->pLines = new tagKV_RefLine[iLines > 0 ? iLines : 1]();
            pPhoto->pViewLines = new tagKV_RefLine[iLines > 0 ? iLines : 1]();
            if (iLines > 0) {
                pFit->GetRefLines(size.width(), size.height(), pPhoto->pLines);
                std::copy(pPhoto->pLines, pPhoto->pLines + iLines, pPhoto->pViewLines);
            }
            tool.ReleaseRZ7Class(&pFit);
        } else {
            pPhoto->iWindowWidth = pWork->iPrintWidth;
            pPhoto->iWindowHeight = pWork->iPrintHeight;
        }
        pWork->lstIDPhotos.append(pPhoto);
    }
    return bPrintSize;
}
