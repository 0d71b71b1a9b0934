/*
 * Composes an item on a montage scene and handles the work around it: job order, picture names,
 * page colour correction and a byte key that tells changed records apart. The Render and Compose
 * variants all end in ComposeItemImageOfClass, which finds the size slot, settles the paper
 * rectangle, moves the image layer and calls ApplyItemEffects before adding the text items. The
 * target rectangle carries the requested print size in and the paper rectangle out, so a caller
 * has to fill it again before each composition.
 */
#include "PageComposition.h"

#include "CStationTool.h"
#include "CropGeometry.h"
#include "ItemSavePaths.h"
#include "MinilabImageInfo.h"
#include "MinilabPrinter.h"
#include "MinilabPrinterSlot.h"
#include "MinilabWork.h"
#include "PaperCodes.h"

#include "CKVBIP5.h"
#include "CKVRedEye5.h"
#include "CKVTBMap5.h"
#include "CKVTextDoc5.h"
#include "BmpDocAccess.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

void RotatedRectCorners(float fAngle, float fWidth, float fHeight, QPointF ptCenter, QPointF corners[4])
{
    CStationTool().GetRotatedCorners(fAngle, fWidth, fHeight, ptCenter, corners);
}

QRectF BoundingRectOfTransformedRect(float fWidth, float fHeight, QPointF ptCenter, float fAngle)
{
    return CStationTool().GetRotatedBoundingRect(fWidth, fHeight, ptCenter, fAngle);
}

namespace {

using JobIt = QList<MINILAB_JOB_INFO*>::iterator;

// Strict comparison: of two jobs with equal priority neither is before the other, which the stable
// merge below depends on. Both pointers are dereferenced, so neither may be null.
bool Before(const MINILAB_JOB_INFO* a, const MINILAB_JOB_INFO* b)
{
    return a->iPriority < b->iPriority;
}

// Merges the sorted runs [first, middle) and [middle, last) in place.
void MergeInPlace(JobIt first, JobIt middle, JobIt last, long n1, long n2)
{
    // An empty run leaves nothing to merge; this also ends the recursion when a cut falls on the
    // edge of a run.
    if (n1 == 0 || n2 == 0)
        return;
    if (n1 + n2 == 2) {
        // One element on each side: they swap only when the right one is strictly smaller, so
        // equal priorities keep their order.
        if (Before(*middle, *first))
            std::iter_swap(first, middle);
        return;
    }
    JobIt cut1;
    JobIt cut2;
    long d1;
    long d2;
    // The longer run is halved and its middle element looked up in the other run. With priorities
    // 1 3 5 | 2 3 the pivot is the left 3, lower_bound stops at the right 3, and rotating 3 5 | 2
    // gives 1 2 | 3 5 3, which leaves two smaller merges.
    if (n1 > n2) {
        d1 = n1 / 2;
        cut1 = first + d1;
        // lower_bound leaves right-hand elements equal to the pivot behind it, while upper_bound
        // below keeps left-hand equals in front of a right-hand pivot. Exchanging the two would
        // break the stability.
        cut2 = std::lower_bound(middle, last, *cut1, Before);
        d2 = long(cut2 - middle);
    } else {
        d2 = n2 / 2;
        cut2 = middle + d2;
        cut1 = std::upper_bound(first, middle, *cut2, Before);
        d1 = long(cut1 - first);
    }
    JobIt newMiddle = std::rotate(cut1, middle, cut2);
    MergeInPlace(first, cut1, newMiddle, d1, d2);
    MergeInPlace(newMiddle, cut2, last, n1 - d1, n2 - d2);
}

// Top-down merge sort. An odd count puts the extra element in the right half: 5 splits into 2 and
// 3.
void SortRange(JobIt first, JobIt last)
{
    const long n = long(last - first);
    if (n < 2)
        return;
    JobIt middle = first + n / 2;
    SortRange(first, middle);
    SortRange(middle, last);
    MergeInPlace(first, middle, last, n / 2, n - n / 2);
}

} // namespace

void SortJobPointers(QList<MINILAB_JOB_INFO*>& lstJobs)
{
    // The whole list is checked before anything moves, because the comparison dereferences the
    // pointers. A single null leaves the list in its old order, not partly sorted.
    for (MINILAB_JOB_INFO* p : lstJobs)
        if (!p)
            return; // a hole in the queue: leave it for the caller to see
    SortRange(lstJobs.begin(), lstJobs.end());
}

// Works in place, the page being both source and destination, so each stage takes the result of
// the one before. A missing processing object skips just its own stages: without pTBMap,
// saturation and sharpening still run.
void FillPageParameters(QImage* pPage, const MINILAB_PRINTER_PROPERTY* pSettings, MINILAB_PRINTER_SLOT* pSlot)
{
    if (!pPage || !pSettings || !pSlot)
        return;
    CKVBIP5* pBIP = pSlot->pBIP;
    CKVTBMap5* pTBMap = pSlot->pTBMap;
    if (pSettings->iSaturation != 0 && pBIP) {
        tagKVBIP_PARAM param;
        std::memset(&param, 0, sizeof(param));
        param.Version = 2;
        param.nMin = -100;
        param.nMax = 100;
        param.nVal = int16_t(pSettings->iSaturation);
        pBIP->ApplySaturateImage(pPage, pPage, &param);
    }
    const bool bTone = pSettings->iContrast != 0 || pSettings->iBrightness != 0 || pSettings->fGamma != 1.0f ||
                       pSettings->iCyan != 0 || pSettings->iMagenta != 0 || pSettings->iYellow != 0;
    if (pTBMap && bTone) {
        // The table object belongs to the slot and outlives this call, so it is reset before this
        // page's settings are entered.
        pTBMap->ResetAll();
        // Enters one setting on a scale of -100 to 100; cyan, magenta and yellow share type 3 and
        // differ by channel. Gamma does not go through here, being a plain float whose neutral
        // value is 1.0 and not 0.
        auto tone = [&](unsigned char bType, int iChannel, int iValue) {
            tagKVTBMAP_PARAM param;
            std::memset(&param, 0, sizeof(param));
            param.nVersion = 1;
            param.nChannel = uint8_t(iChannel);
            param.nMin = -100;
            param.nMax = 100;
            param.nVal = int16_t(iValue);
            pTBMap->SetTBMapParam(bType, &param);
        };
        if (pSettings->iContrast != 0)
            tone(2, 0, pSettings->iContrast);
        if (pSettings->iBrightness != 0)
            tone(1, 0, pSettings->iBrightness);
        if (pSettings->fGamma != 1.0f) {
            float fGamma = pSettings->fGamma;
            pTBMap->SetTBMapParam(5, &fGamma);
        }
        if (pSettings->iCyan != 0)
            tone(3, 0, pSettings->iCyan);
        if (pSettings->iMagenta != 0)
            tone(3, 1, pSettings->iMagenta);
        if (pSettings->iYellow != 0)
            tone(3, 2, pSettings->iYellow);
        pTBMap->ApplyTBMap2Image(pPage, pPage);
    }
    if (pSettings->iSharpness != 0 && pBIP) {
        tagKVSHARPEN_PARAM param;
        std::memset(&param, 0, sizeof(param));
        param.Version = 1;
        param.Mode = pSettings->boEdgeSharp ? 0 : 1;
        // Unlike the other settings, sharpening has no negative side: its scale starts at 0 and
        // the value is narrowed to an unsigned byte.
        param.nMin = 0;
        param.nMax = 100;
        param.nVal = uint8_t(pSettings->iSharpness);
        pBIP->ApplySharpeImage(pPage, pPage, &param);
    }
}

QString BuildJobName(MINILAB_WORK_INFO* pWork, int iItemIndex, const QString& strPath)
{
    if (!pWork || !pWork->pItemList)
        return QString();
    // Without fun templates strPath plays no part in the name.
    if (pWork->lstFunTemplates.isEmpty())
        return BuildItemPath(pWork, iItemIndex);
    // The path argument is the item's template: the same suffix rule as the
    // looked-up template of BuildItemPath, so both name the same key.
    QVariant path;
    pWork->pItemList->GetItemAttribute(iItemIndex, ITEM_ATTRI_PATH, &path);
    QString strTemplate = strPath;
    strTemplate.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = strTemplate.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    QString strKey = path.toString();
    // Only a path of seven or more parts adds a suffix, made of its last four:
    // "C:/a/b/c/d/e/f.png" adds "/c_d_e_f.png". Empty parts count too, such as the one before a
    // leading slash.
    if (parts.size() >= 7)
        strKey += QLatin1Char('/') + parts.mid(parts.size() - 4).join(QLatin1Char('_'));
    return strKey;
}

namespace {

struct EffectEntry
{
    int id;
    int bytes;
};
// Effects are set in the order of this table. The byte count is the length SetLayerIP is given for
// the block at pIPParam[id], so that block must hold at least as many bytes.
const EffectEntry kEffectOrder[] = {{IP_SHARPEN, 128},         {IP_OLD_EFFECT, 64},       {IP_BLACK_EFFECT, 64},
                                    {IP_SKIN_EFFECT, 64},      {IP_LIGHT_ENHANCE, 128},   {IP_CONTRAST, 128},
                                    {IP_BRIGHTNESS, 128},      {IP_CHANNEL_LEVEL_2, 128}, {IP_CHANNEL_LEVEL_3, 128},
                                    {IP_CHANNEL_LEVEL_1, 128}, {IP_SATURATION, 128},      {IP_GAMMA, 4}};

// Rounds to the nearest whole number, halves upward: 101 at a ratio of 0.5 gives 51.
uint32_t ScaledUnsigned(uint32_t v, double ratio)
{
    return uint32_t(std::llround(double(v) * ratio));
}

} // namespace

// iOnlyEffect limits the effect blocks alone: -1 takes all that are present, an id just that one.
// Red-eye circles and the frame are applied either way.
void ApplyItemEffects(CKvMonScene5* pScene, const MINILAB_IMAGE_INFO* pInfo, int iPictureWidth, int /*iPictureHeight*/,
                      const QString& strFrame, QRectF rcPaper, int iOnlyEffect)
{
    if (!pScene || !pInfo)
        return;
    bool bRun = false;
    for (const EffectEntry& e : kEffectOrder) {
        if (pInfo->pIPParam[e.id] && (iOnlyEffect == -1 || iOnlyEffect == e.id)) {
            pScene->SetLayerIP(nullptr, uchar(e.id), pInfo->pIPParam[e.id], uint32_t(e.bytes));
            bRun = true;
        }
    }
    // Circles are recorded against a picture iPictureWidth wide and scaled to the layer's bitmap,
    // the width ratio serving both axes and the radius. A 4000 wide picture held as a 1000 wide
    // bitmap gives 0.25, so a centre at 2000 moves to 500.
    if (pInfo->bRedEyeCount > 0 && pInfo->pRedEyePara) {
        void* pDoc = nullptr;
        pScene->GetLayerDoc(nullptr, &pDoc);
        const int iDocWidth = BmpDocImageWidth(pDoc);
        // A picture width that is not positive leaves the circles as recorded.
        const double ratio = iPictureWidth > 0 && iDocWidth > 0 ? double(iDocWidth) / iPictureWidth : 1.0;
        for (int i = 0; i < pInfo->bRedEyeCount; ++i) {
            tagKV_RedEyePara circle;
            // A copy is scaled, so the record keeps its own coordinates and can be composed again
            // at another size.
            std::memcpy(&circle, &pInfo->pRedEyePara[i], sizeof(circle));
            circle.lRedEyeCenterX = ScaledUnsigned(circle.lRedEyeCenterX, ratio);
            circle.lRedEyeCenterY = ScaledUnsigned(circle.lRedEyeCenterY, ratio);
            circle.lRedEyeRadius = ScaledUnsigned(circle.lRedEyeRadius, ratio);
            pScene->AddLayerIPList(nullptr, 0, &circle, sizeof(circle));
        }
        bRun = true;
    }
    // The pipeline runs once, after the blocks and circles have been handed over, and not at all
    // when there were none.
    if (bRun)
        pScene->DoLayerIP(nullptr, false, nullptr);
    if (!strFrame.isEmpty() && QFileInfo(strFrame).isFile())
        pScene->AddGarnishTemplate(strFrame, rcPaper.x() + rcPaper.width() / 2, rcPaper.y() + rcPaper.height() / 2,
                                   rcPaper.width(), rcPaper.height(), 0.0f, 0x3F, false);
}

QImage RenderItemImage(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, int iPictureWidth, int iPictureHeight,
                       const QString& strFrame, QRectF* pTarget, MINILAB_WORK_INFO* pWork, int iIndex,
                       CKVTextDoc5* pTextDoc, int iOnlyEffect)
{
    return RenderItemImage(pScene, pInfo, iPictureWidth, iPictureHeight, strFrame, pTarget, pWork, iIndex, pTextDoc,
                           iOnlyEffect, -1);
}

QImage RenderItemImage(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, int iPictureWidth, int iPictureHeight,
                       const QString& strFrame, QRectF* pTarget, MINILAB_WORK_INFO* pWork, int iIndex,
                       CKVTextDoc5* pTextDoc, int iOnlyEffect, int iSizeClass)
{
    if (!ComposeItemImageOfClass(pScene, pInfo, iPictureWidth, iPictureHeight, strFrame, pTarget, pWork, iIndex,
                                 pTextDoc, iOnlyEffect, iSizeClass))
        return QImage();
    return pScene->GetMonImage();
}

bool ComposeItemImage(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, int iPictureWidth, int iPictureHeight,
                      const QString& strFrame, QRectF* pTarget, MINILAB_WORK_INFO* pWork, int iIndex,
                      CKVTextDoc5* pTextDoc, int iOnlyEffect)
{
    return ComposeItemImageOfClass(pScene, pInfo, iPictureWidth, iPictureHeight, strFrame, pTarget, pWork, iIndex,
                                   pTextDoc, iOnlyEffect, -1);
}

// Reads *pTarget first as a request: x and y are the print width and height, or x is -1 and the
// height field holds a size bit. The entry copy is needed because the same rectangle is
// overwritten with the result.
bool ComposeItemImageOfClass(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, int iPictureWidth,
                             int iPictureHeight, const QString& strFrame, QRectF* pTarget, MINILAB_WORK_INFO* pWork,
                             int iIndex, CKVTextDoc5* pTextDoc, int iOnlyEffect, int iSizeClass)
{
    if (!pScene || !pInfo)
        return false;
    void* pLayer = pScene->GetLayer(1);
    double cx = 0, cy = 0, w = 0, h = 0;
    float fAngle = 0;
    // Read before the layer is moved: the fallback crop below is worked out from this position,
    // not from the stored placement.
    pScene->GetLayerPosInfo(pLayer, &cx, &cy, &w, &h, &fAngle);

    QRectF entry = pTarget ? *pTarget : QRectF();
    int PW = 0, PH = 0, slot = -1;
    bool bStoredCrop = false;
    const int key = int(entry.x());
    if (pWork && IsPanoramicPaperCode(pWork->iPaperCode)) {
        PW = int(entry.x());
        PH = int(entry.y());
        slot = 6;
        bStoredCrop = true;
    } else {
        // Each row holds the requested width to match, then the width and height the text is
        // scaled to. A request of 2140 gives slot 1 with 2140 x 1548.
        static const int keys[6][3] = {{1844, 1844, 1240}, {2140, 2140, 1548}, {2434, 2434, 1844},
                                       {2740, 2740, 1844}, {3036, 3036, 2464}, {3636, 3636, 2464}};
        for (int k = 0; k < 6; ++k) {
            if (key == keys[k][0]) {
                PW = keys[k][1];
                PH = keys[k][2];
                slot = k;
                bStoredCrop = true;
            }
        }
        // bStoredCrop stays false here, so unless iSizeClass is given, a size named by its bit
        // gets the stored placement but a newly computed crop. Code 4 gives slot 2; combined bits
        // match no slot.
        if (key == -1) {
            if (pWork) {
                PW = pWork->iPrintWidth;
                PH = pWork->iPrintHeight;
            }
            const int code = int(entry.height());
            for (int k = 0; k < 7; ++k)
                if (code == (1 << k))
                    slot = k;
        }
    }

    // A caller that knows the size class says so: the print width alone
    // cannot tell a 6xN size added to a 4x6 work from the 4x6 size.
    if (iSizeClass >= 0 && iSizeClass < MINILAB_SIZE_SLOTS) {
        slot = iSizeClass;
        // Without a positive requested width, PW and PH keep the values found above.
        if (entry.x() > 0) {
            PW = int(entry.x());
            PH = int(entry.y());
        }
        bStoredCrop = true;
    }
    QRectF paper;
    // A stored crop with both sides 0 counts as not recorded and leads to the centred crop.
    if (bStoredCrop && slot >= 0 && (CropRect(*pInfo, slot).width() != 0 || CropRect(*pInfo, slot).height() != 0)) {
        paper = CropRect(*pInfo, slot);
    } else {
        double a = int(entry.x());
        double bb = int(entry.y());
        // An existing template file for the whole work decides the proportions first, then the
        // item's own print size when its frame file exists, and the requested size last.
        if (pWork && !pWork->strIDTemplate.isEmpty() && QFileInfo(pWork->strIDTemplate).isFile()) {
            a = pWork->iPrintWidth;
            bb = pWork->iPrintHeight;
        } else if (pWork && !pWork->lstFunTemplates.isEmpty() && QFileInfo(strFrame).isFile() && pWork->pItemList) {
            const QSize print = pWork->pItemList->GetItemPrintSize(iIndex);
            a = print.width();
            bb = print.height();
        }
        // An aspect without area (a window not known yet, an unknown key)
        // gives the whole picture rather than a division by zero.
        const QRect crop = CentredCropRect(QSize(int(w), int(h)), int(a), int(bb));
        // Shifts the crop from picture to scene coordinates: a 600 x 400 layer centred at (350,
        // 250) starts at (50, 50), so a crop beginning at x 30 lands at 80. The + 1 is there
        // because QRect::right() is left + width - 1.
        paper = QRectF(crop.left() + (cx - w / 2), crop.top() + (cy - h / 2), crop.right() - crop.left() + 1,
                       crop.bottom() - crop.top() + 1);
    }
    if (pTarget)
        *pTarget = paper;

    // A stored width of 0 marks a slot without a placement; the layer then stays where the scene
    // had it.
    if (slot >= 0 && pInfo->stImageRegion[slot].dWidth != 0) {
        const MINILAB_IMAGE_REGION& place = pInfo->stImageRegion[slot];
        pScene->SetLayerPosInfo(pLayer, place.dCenterX, place.dCenterY, place.dWidth, place.dHeight, place.fAngle);
    }
    ApplyItemEffects(pScene, pInfo, iPictureWidth, iPictureHeight, strFrame, paper, iOnlyEffect);

    // Text positions refer to a page of szDownScale size. With a reference width of 461 and PW
    // 1844 the factor is 4, so a centre at x 100 on paper starting at x 20 goes to 420.
    if (pTextDoc && pInfo->bTextCount > 0 && pInfo->pTextDoc) {
        // A reference size that is not positive leaves the text unscaled.
        const double sx = pInfo->szDownScale.width() > 0 ? double(PW) / pInfo->szDownScale.width() : 1.0;
        const double sy = pInfo->szDownScale.height() > 0 ? double(PH) / pInfo->szDownScale.height() : 1.0;
        const double ox = paper.x();
        const double oy = paper.y();
        for (int i = 0; i < pInfo->bTextCount; ++i) {
            // One text document serves all items, so it takes on each item's properties just
            // before that item is added.
            pTextDoc->setProperty(&pInfo->pTextDoc[i]);
            pScene->AddLayerDoc(sx * pInfo->pdTextCenterX[i] + ox, sy * pInfo->pdTextCenterY[i] + oy,
                                sx * pInfo->pdTextWidth[i], sy * pInfo->pdTextHeight[i], pInfo->pfTextAngle[i], 2,
                                pTextDoc, 0x3F, 0, QString(), 0);
        }
    }
    return true;
}

QByteArray ItemCompositionKey(const MINILAB_IMAGE_INFO* pInfo)
{
    QByteArray key;
    if (!pInfo)
        return key;
    auto add = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), qsizetype(n)); };
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        const MINILAB_IMAGE_REGION& r = pInfo->stImageRegion[k];
        // The numbers are gathered into plain arrays so that no padding bytes of the region
        // structure, which may differ between equal records, enter the key.
        const double place[4] = {r.dCenterX, r.dCenterY, r.dWidth, r.dHeight};
        add(place, sizeof(place));
        add(&r.fAngle, sizeof(r.fAngle));
        const QRectF& c = CropRect(*pInfo, k);
        const double crop[4] = {c.x(), c.y(), c.width(), c.height()};
        add(crop, sizeof(crop));
    }
    const int ref[2] = {pInfo->szDownScale.width(), pInfo->szDownScale.height()};
    add(ref, sizeof(ref));
    for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id) {
        // Id and length go in even for an absent block, with length 0, so that bytes of one effect
        // cannot be taken for those of another.
        const int iBytes = pInfo->pIPParam[id] ? ImageEffectBlockSize(id) : 0;
        add(&id, sizeof(id));
        add(&iBytes, sizeof(iBytes));
        if (iBytes > 0)
            add(pInfo->pIPParam[id], size_t(iBytes));
    }
    const int iCircles = pInfo->pRedEyePara ? int(pInfo->bRedEyeCount) : 0;
    add(&iCircles, sizeof(iCircles));
    if (iCircles > 0)
        add(pInfo->pRedEyePara, sizeof(tagKV_RedEyePara) * size_t(iCircles));
    return key;
}

QRectF KioskPrintedPart(const QRectF& rcCrop, int k)
{
    const QSize sides = SizeSlotPixelSize(k); // long x short; empty for 6xN
    // The negated comparisons also catch sides that are NaN.
    if (sides.isEmpty() || !(rcCrop.width() > 0) || !(rcCrop.height() > 0))
        return rcCrop;
    const bool bLandscape = rcCrop.width() > rcCrop.height();
    // For slot 0 a 900 x 600 crop gives a height of 900 * 1240 / 1844, about 605, so the part can
    // reach past the crop's lower edge. A square crop counts as portrait.
    const double dHeight = bLandscape ? rcCrop.width() * sides.height() / sides.width()
                                      : rcCrop.width() * sides.width() / sides.height();
    return QRectF(rcCrop.x(), rcCrop.y(), rcCrop.width(), dHeight);
}
