#include "OrderItemWriteBack.h"

#include "../../plugins/common/fileformat/KvCheckedNumbers.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "WorkPrintCounts.h"

#include "CKVRedEye5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QVariant>

namespace {

QString Real(double d)
{
    return QString::asprintf("%g", d);
}

// The item's own record, copied so that the caller's list is not touched.
bool OwnRecord(MINILAB_WORK_INFO* pWork, int iIndex, MINILAB_IMAGE_INFO** ppInfo, MINILAB_IMAGE_INFO* pDefault)
{
    *ppInfo = pDefault;
    return GetItemImageInfo(ppInfo, pWork, iIndex) && *ppInfo && *ppInfo != pDefault;
}

// A scene path the order names may only lie inside the order's folder.
bool InsideOrderFolder(const MINILAB_WORK_INFO* pWork, const QString& strPath)
{
    if (pWork->strOrderFolder.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(pWork->strOrderFolder).absoluteFilePath());
    const QFileInfo target(strPath);
    QString dir = target.absolutePath();
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
    if (!canonicalDir.isEmpty())
        dir = canonicalDir;
    QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        canonicalFolder = folder;
    if (target.isSymLink())
        return false;
    dir = QDir::cleanPath(dir);
    return dir == canonicalFolder || dir.startsWith(canonicalFolder + QLatin1Char('/'));
}

// The item's scene file: a page of W x H (a renderable size) with one
// image layer, the record's effects and red-eye circles; written only inside
// the order's own folder.
void WriteOrderItemScene(CKvMonScene5* pScene, MINILAB_WORK_INFO* pWork, int iIndex, const MINILAB_IMAGE_INFO* pInfo,
                         int W, int H)
{
    pScene->ChangeMontWidthHeight(W, H, 0, 0, true, 3);
    QImage image(qMax(W, 0), qMax(H, 0), QImage::Format_RGB888);
    if (!image.isNull())
        image.fill(Qt::white);
    pScene->CreateImageFromQImage(nullptr, &image, 3, 0, 0, 0.0f, 0x3F, QString(), 0);
    static const int order[][2] = {{IP_SHARPEN, 128},     {IP_OLD_EFFECT, 64},       {IP_BLACK_EFFECT, 64},
                                   {IP_SKIN_EFFECT, 64},  {IP_LIGHT_ENHANCE, 128},   {IP_CONTRAST, 128},
                                   {IP_BRIGHTNESS, 128},  {IP_CHANNEL_LEVEL_2, 128}, {IP_CHANNEL_LEVEL_3, 128},
                                   {IP_CHANNEL_LEVEL_1, 128}, {IP_SATURATION, 128}};
    for (const auto& e : order)
        if (pInfo->pIPParam[e[0]])
            pScene->SetLayerIP(nullptr, uchar(e[0]), pInfo->pIPParam[e[0]], uint32_t(e[1]));
    for (int i = 0; i < pInfo->bRedEyeCount && pInfo->pRedEyePara; ++i)
        pScene->AddLayerIPList(nullptr, 0, &pInfo->pRedEyePara[i], sizeof(tagKV_RedEyePara));

    QVariant scenePath;
    QString strScene;
    if (pWork->pItemList->GetItemUserData(iIndex, ITEM_UDATA_ORDER_FILE, &scenePath))
        strScene = scenePath.toString();
    if (strScene.isEmpty()) {
        QVariant path;
        pWork->pItemList->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &path);
        if (path.toString().endsWith(QLatin1String(".kvs"), Qt::CaseInsensitive))
            strScene = path.toString();
    }
    if (!strScene.isEmpty() && InsideOrderFolder(pWork, strScene))
        pScene->SaveFile(strScene, false, 1, false, false, 0);
}

} // namespace

void GetOrderItemKeys(MINILAB_WORK_INFO* pWork, int iIndex, QString* pstrSection, QString* pstrCopyKey)
{
    QVariant section;
    QVariant copyKey;
    // An absent key reads as the number 0: only keys the item has count.
    if (pWork && pWork->pItemList) {
        if (!pWork->pItemList->GetItemUserData(iIndex, ITEM_UDATA_JOB_SECTION, &section))
            section = QVariant();
        if (!pWork->pItemList->GetItemUserData(iIndex, ITEM_UDATA_COPY_KEY, &copyKey))
            copyKey = QVariant();
    }
    if (pstrSection)
        *pstrSection = section.toString();
    if (pstrCopyKey)
        *pstrCopyKey = copyKey.toString();
}

QString BuildSaveKvsValue(const MINILAB_IMAGE_INFO* pInfo)
{
    int slot = -1;
    for (int k = 0; k < MINILAB_SIZE_SLOTS && slot < 0; ++k)
        if (pInfo->iPrintCount[k] != 0 || pInfo->iMattePrintCount[k] != 0)
            slot = k;
    QString cx = QStringLiteral("0"), cy = cx, w = cx, h = cx, a = cx, crop;
    if (slot >= 0) {
        const MINILAB_IMAGE_REGION& place = pInfo->stImageRegion[slot];
        cx = Real(place.dCenterX);
        cy = Real(place.dCenterY);
        w = Real(place.dWidth);
        h = Real(place.dHeight);
        a = Real(double(place.fAngle));
        const QRectF& rc = CropRect(*pInfo, slot);
        crop = QStringLiteral("%1;%2;%3;%4").arg(Real(rc.x()), Real(rc.y()), Real(rc.width()), Real(rc.height()));
    }
    return QStringLiteral("1;%1;%2;%3;%4;%5;%6;%7;%8")
        .arg(cx, cy, w, h, a, crop, QString::number(pInfo->szDownScale.width()),
             QString::number(pInfo->szDownScale.height()));
}

void WriteOrderItemSettings(CKvMonScene5* pScene, MINILAB_WORK_INFO* pWork, int iIndex)
{
    if (!pScene || !pWork || !pWork->pItemList || pWork->strKioskName.isEmpty())
        return;
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* pInfo = nullptr;
    if (!OwnRecord(pWork, iIndex, &pInfo, &local)) {
        ClearImageRecord(&local);
        return;
    }
    QString section, copyKey;
    GetOrderItemKeys(pWork, iIndex, &section, &copyKey);
    QVariant app;
    pWork->pItemList->GetItemUserData(iIndex, ITEM_UDATA_APPLICATION_ID, &app);
    const int iApp = app.toInt();
    // The image number is the one that ends the copy key's name.
    const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("(\\d+)$")).match(copyKey);
    if (section.isEmpty() || copyKey.isEmpty() || (iApp != 1 && iApp != 2) || !number.hasMatch()) {
        ClearImageRecord(&local);
        return;
    }
    const int W = pInfo->szDownScale.width();
    const int H = pInfo->szDownScale.height();
    // The scene file needs a page of the reference size: one that is not set
    // yet (-1 x -1, a kiosk picture whose order gives none) or that no scene
    // can render (a damaged item log) writes no scene file rather than
    // allocate for it. The SaveKVS value is written all the same, so that
    // the item's placement and copies survive a restart.
    if (kv::RenderableSize(W, H))
        WriteOrderItemScene(pScene, pWork, iIndex, pInfo, W, H);

    CKVTool5 tool;
    tool.WriteProfile(section, QStringLiteral("SaveKVS%1").arg(number.captured(1)), BuildSaveKvsValue(pInfo),
                      pWork->strOrderXml);
    ClearImageRecord(&local);
}

namespace {

// The item's copies of the sizes the work uses as {section, copy key,
// value}; false when the item has no record or keys to write under.
bool OrderItemCopiesEntry(MINILAB_WORK_INFO* pWork, int iIndex, QStringList* pEntry)
{
    if (!pWork || !pWork->pItemList || pWork->strKioskName.isEmpty())
        return false;
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* pInfo = nullptr;
    QString section, copyKey;
    bool bEntry = false;
    if (OwnRecord(pWork, iIndex, &pInfo, &local)) {
        GetOrderItemKeys(pWork, iIndex, &section, &copyKey);
        if (!section.isEmpty() && !copyKey.isEmpty()) {
            long long total = 0;
            for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                if (pWork->boSize[k])
                    total += pInfo->iPrintCount[k] + pInfo->iMattePrintCount[k];
            *pEntry = QStringList{section, copyKey, QString::number(total)};
            bEntry = true;
        }
    }
    ClearImageRecord(&local);
    return bEntry;
}

} // namespace

void WriteOrderItemCopies(MINILAB_WORK_INFO* pWork, int iIndex)
{
    QStringList entry;
    if (!OrderItemCopiesEntry(pWork, iIndex, &entry))
        return;
    CKVTool5 tool;
    tool.WriteProfile(entry.at(0), entry.at(1), entry.at(2), pWork->strOrderXml);
}

void WriteAllOrderItemCopies(MINILAB_WORK_INFO* pWork)
{
    if (!pWork || !pWork->pItemList)
        return;
    QList<QStringList> lstEntries;
    const int n = pWork->pItemList->GetItemCnt();
    for (int i = 0; i < n; ++i) {
        QStringList entry;
        if (OrderItemCopiesEntry(pWork, i, &entry))
            lstEntries.append(entry);
    }
    CKVTool5 tool;
    tool.WriteProfiles(lstEntries, pWork->strOrderXml);
}
