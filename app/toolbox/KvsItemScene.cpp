/*
 * Moves the settings of scene files into item records, once per item. KvsItemThumbCallback picks
 * the item's file, lets LoadKvsIntoItemRecord read it through a temporary scene object, then lays
 * the item's settings string over the result with ApplySceneSettings. The user-data marks on the
 * list item are the shared state: the callback tests them before it touches the record and sets
 * the scene-read mark last, and SceneReadPending reads the same marks to tell other code whether
 * the record may still change.
 */
#include "KvsItemScene.h"

#include "CKVRedEye5.h"
#include "CKVTextDoc5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "TesselPlaces.h"

#include <QFile>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <cstring>

namespace {

// The effects a scene layer hands back, in the order they are read.
const int kSceneEffects[] = {IP_SHARPEN,         IP_OLD_EFFECT,      IP_BLACK_EFFECT,   IP_SKIN_EFFECT,
                             IP_LIGHT_ENHANCE,   IP_CONTRAST,        IP_CHANNEL_LEVEL_1, IP_CHANNEL_LEVEL_2,
                             IP_CHANNEL_LEVEL_3, IP_SATURATION,      IP_BRIGHTNESS};

// A new block starts with its version: the first 32-bit word 1000 for the
// multi-effect blocks, the first byte 1 for the others.
void* NewVersionedBlock(MINILAB_IMAGE_INFO* pRecord, int iEffect)
{
    void* pBlock = SetImageEffectBlock(pRecord, iEffect);
    if (!pBlock)
        return nullptr;
    if (iEffect == IP_OLD_EFFECT || iEffect == IP_BLACK_EFFECT || iEffect == IP_SKIN_EFFECT) {
        const uint32_t v = 1000;
        std::memcpy(pBlock, &v, sizeof(v));
    } else {
        static_cast<unsigned char*>(pBlock)[0] = 1;
    }
    return pBlock;
}

// The signed level of a tone-table block (byte 12).
int BlockLevel(const void* pBlock)
{
    // Copied out bytewise, since a cast pointer into the raw block would rest on its alignment and
    // type.
    int16_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(pBlock) + 12, sizeof(v));
    return v;
}

double Field(const QStringList& fields, int i)
{
    // A settings string may be shorter than expected: a missing field counts as 0, as does text
    // that is no number.
    return i < fields.size() ? fields.at(i).toDouble() : 0.0;
}

// Cut toward zero; values beyond the int range (a hostile settings string)
// stop at its ends.
int CutToInt(double d)
{
    // Only NaN differs from itself. It and the out-of-range values must be caught before the cast,
    // which is undefined for them in C++; 4.9 gives 4 and -4.9 gives -4.
    if (!(d == d))
        return 0;
    if (d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return -2147483647 - 1;
    return int(d);
}

} // namespace

int KvsCutToInt(double d) { return CutToInt(d); }

bool IsKvsScenePath(const QString& strPath)
{
    return strPath.right(4).toLower() == QLatin1String(".kvs");
}

QString UntouchedScenePath(const QString& strScenePath)
{
    // Four characters are cut without a look at them, so the caller must have checked the path
    // with IsKvsScenePath.
    return strScenePath.left(strScenePath.size() - 4) + QStringLiteral("_org.kvs");
}

void LoadKvsIntoItemRecord(const QString& strKvsFile, bool boCopyParams, MINILAB_IMAGE_INFO* pRecord,
                           CKvMonScene5* pScene, double* pdMontWidth, double* pdMontHeight)
{
    if (!pScene || !pRecord)
        return;
    // The folder has to be set before the load, which resolves the file's relative names against
    // it.
    pScene->SetFileRelativeFolder(strKvsFile.left(strKvsFile.lastIndexOf(QLatin1Char('/'))));
    pScene->LoadFile(strKvsFile, 0);
    void* pLayer = pScene->GetLayer(1);
    int iGroup = -1;
    for (int k = 0; k < 6 && iGroup < 0; ++k) {
        const QRectF& crop = CropRect(*pRecord, k);
        // One non-zero side is enough for a size to count as having a crop. If none of the six has
        // one, iGroup stays -1 and the layer's placement is not taken.
        if (crop.width() != 0 || crop.height() != 0)
            iGroup = k;
    }
    if (pLayer && boCopyParams) {
        if (iGroup >= 0) {
            MINILAB_IMAGE_REGION& r = pRecord->stImageRegion[iGroup];
            pScene->GetLayerPosInfo(pLayer, &r.dCenterX, &r.dCenterY, &r.dWidth, &r.dHeight, &r.fAngle);
        }
        for (int iEffect : kSceneEffects) {
            // A block the record already has is reused as the read buffer, so its old values are
            // overwritten by the layer's.
            void* pBlock = pRecord->pIPParam[iEffect];
            if (!pBlock)
                pBlock = NewVersionedBlock(pRecord, iEffect);
            const bool boRead =
                pBlock && pScene->GetLayerIP(pLayer, uchar(iEffect), pBlock, uint32_t(ImageEffectBlockSize(iEffect))) == 1;
            // A failed read removes the block; otherwise a freshly stamped or outdated one would
            // pass for an effect of the scene.
            if (!boRead)
                RemoveImageEffectBlock(pRecord, iEffect);
            if (iEffect == IP_BRIGHTNESS) {
                // The pair follows the block just read: level 15 gives iBrightness 15 and iD -15,
                // and a removed block gives 0 for both.
                const int s = boRead ? BlockLevel(pRecord->pIPParam[iEffect]) : 0;
                pRecord->iBrightness = s;
                pRecord->iD = -s;
            }
        }
        AllocImageRedEyes(pRecord, 0);
        unsigned char bCount = 0;
        pScene->GetLayerIPListCount(pLayer, 0, &bCount);
        if (bCount) {
            AllocImageRedEyes(pRecord, bCount);
            if (pScene->GetLayerIPListParam(pLayer, 0, pRecord->pRedEyePara, sizeof(tagKV_RedEyePara)) != 1)
                AllocImageRedEyes(pRecord, 0);
        }
        // Text layers already in the record are kept, so loading the scene again does not replace
        // them.
        if (!pRecord->pTextDoc) {
            tagKV_LAYER_INFO* pList = nullptr;
            if (pScene->GetLayersInfo(2, &pList) == 1 && pList) {
                int n = 0;
                for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO)
                    ++n;
                AllocImageTextLayers(pRecord, n);
                int i = 0;
                // The first walk only counts, because the record's arrays need their size up
                // front. This one is also bounded by bTextCount, the count the record really
                // holds, so that it cannot write past the arrays.
                for (tagKV_LAYER_INFO* p = pList; p && i < pRecord->bTextCount; p = p->pNextKV_LAYER_INFO, ++i) {
                    pScene->GetLayerPosInfo(p->pLayer, &pRecord->pdTextCenterX[i], &pRecord->pdTextCenterY[i],
                                            &pRecord->pdTextWidth[i], &pRecord->pdTextHeight[i],
                                            &pRecord->pfTextAngle[i]);
                    pRecord->pTextDoc[i].lFlags = KV_TEXTDOC_ALL;
                    if (p->pDoc)
                        static_cast<CKVTextDoc5*>(p->pDoc)->getProperty(&pRecord->pTextDoc[i]);
                }
            }
            // Released only after the loop has read the layers and documents through the list, and
            // also when the query failed but still handed one back.
            if (pList)
                pScene->ReleaseLayersInfo(pList);
        }
    }
    double w = 0, h = 0;
    unsigned char bWU = 0, bHU = 0;
    pScene->GetMontWidthHeight(&w, &h, &bWU, &bHU);
    if (pdMontWidth)
        *pdMontWidth = w;
    if (pdMontHeight)
        *pdMontHeight = h;
}

namespace {

// A kiosk's settings string of an item (placement, frame and reference
// size) applied to the first size that has copies.
void ApplySceneSettings(const QString& strSettings, MINILAB_IMAGE_INFO* pRecord)
{
    // Field 0 is skipped, 1 to 5 are centre, size and angle, 6 to 9 the crop, 10 and 11 the
    // reference size. So 1;600;400;1200;800;0;0;0;1200;800;1200;800 centres a 1200 x 800 picture
    // at 600,400, with a crop of 1200 x 800 from 0,0 and the same reference size.
    const QStringList fields = strSettings.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        if (pRecord->iPrintCount[k] == 0 && pRecord->iMattePrintCount[k] == 0)
            continue;
        CropRect(*pRecord, k) = QRectF(Field(fields, 6), Field(fields, 7), Field(fields, 8), Field(fields, 9));
        MINILAB_IMAGE_REGION& r = pRecord->stImageRegion[k];
        r.dCenterX = Field(fields, 1);
        r.dCenterY = Field(fields, 2);
        r.dWidth = Field(fields, 3);
        r.dHeight = Field(fields, 4);
        r.fAngle = float(Field(fields, 5));
        // Later sizes with copies keep their own frames. If no size has copies, only the reference
        // size below is set.
        break;
    }
    pRecord->szDownScale = QSize(CutToInt(Field(fields, 10)), CutToInt(Field(fields, 11)));
}

} // namespace

void KvsItemThumbCallback(QString* pstrPath, tagLIST_ITEM* pItem, CKvListItem5* pList, void* pContext,
                          int iItemIndex)
{
    Q_UNUSED(pContext);
    Q_UNUSED(iItemIndex);
    if (!pList || !pItem)
        return;
    QString strPath = pstrPath ? *pstrPath : QString();
    QVariant v;
    // Having an order file decides three things: which path is read, whether the layer's settings
    // are copied into the record, and whether an untouched copy is made. A scene file that is the
    // item's own path gives only its montage size.
    const bool boOrderItem = pList->GetItemUserData(pItem, ITEM_UDATA_ORDER_FILE, &v);
    if (boOrderItem)
        strPath = v.toString();
    void* pData = nullptr;
    if (!pList->GetItemData(pItem, &pData) || !pData)
        return;
    MINILAB_IMAGE_INFO* pRecord = static_cast<MINILAB_IMAGE_INFO*>(pData);
    if (!IsKvsScenePath(strPath))
        return;
    if (pList->GetItemUserData(pItem, ITEM_UDATA_PLACEMENT_SET, &v) && v.toBool())
        return;
    if (pList->GetItemUserData(pItem, ITEM_UDATA_SCENE_READ, &v) && v.toBool())
        return;

    double w = 0, h = 0;
    CKVTool5 tool;
    CKvMonScene5* pScene =
        static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKvMonScene5")));
    if (pScene) {
        LoadKvsIntoItemRecord(strPath, boOrderItem, pRecord, pScene, &w, &h);
        tool.ReleaseRZ7Class(&pScene);
    }
    if (boOrderItem) {
        const QString strCopy = UntouchedScenePath(strPath);
        // WriteOrderItemSettings may later save over the order's scene file, so the copy is made
        // at the first read and an existing one is left alone.
        if (!QFile::exists(strCopy))
            QFile::copy(strPath, strCopy);
    }
    pList->SetItemUserData(pItem, ITEM_UDATA_SCENE_SIZE, QSize(CutToInt(w), CutToInt(h)));
    QVariant settings;
    // Applied after the scene load, so that where both give a placement for the same size, the
    // settings string wins. It also marks the placement as settled, which keeps later callbacks
    // away from it.
    if (pList->GetItemUserData(pItem, ITEM_UDATA_KVS_SETTINGS, &settings) && !settings.toString().isEmpty()) {
        ApplySceneSettings(settings.toString(), pRecord);
        pList->SetItemUserData(pItem, ITEM_UDATA_PLACEMENT_SET, true);
    }
    // Set last, under the list's lock: whoever finds it set finds the
    // record filled (see SceneReadPending).
    pList->SetItemUserData(pItem, ITEM_UDATA_SCENE_READ, true);
}

bool SceneReadPending(CKvListItem5* pList, int iItemIndex)
{
    if (!pList)
        return false;
    QVariant v;
    // The marks are tested before the record and the path, so a finished item is answered without
    // looking at data the callback fills.
    if (pList->GetItemUserData(iItemIndex, ITEM_UDATA_SCENE_READ, &v) && v.toBool())
        return false;
    if (pList->GetItemUserData(iItemIndex, ITEM_UDATA_PLACEMENT_SET, &v) && v.toBool())
        return false;
    void* pData = nullptr;
    if (!pList->GetItemData(iItemIndex, &pData) || !pData)
        return false;
    QString strPath;
    // Same choice as in the callback: the order file comes before the item's path.
    if (pList->GetItemUserData(iItemIndex, ITEM_UDATA_ORDER_FILE, &v))
        strPath = v.toString();
    else if (pList->GetItemAttribute(iItemIndex, ITEM_ATTRI_PATH, &v))
        strPath = v.toString();
    return IsKvsScenePath(strPath);
}

