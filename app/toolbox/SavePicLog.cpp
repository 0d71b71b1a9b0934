/*
 * Saves the edit settings of one work item to an XML log in the agent's folder, and builds an
 * item's image record from such a log. The writer first stores the item's key under "Key"/"Path"
 * and then uses that key as the section for the remaining values, so the reader has to fetch it
 * before anything else. Lists are joined by position, one entry per size or effect slot, and both
 * sides rely on the same slot order. Not everything written is read back: print counts come from
 * the work, and several effects are only marked as present.
 */
#include "SavePicLog.h"

#include "../../plugins/common/fileformat/KvCheckedNumbers.h"
#include "CKVBIP5.h"
#include "CKVMultiEffect5.h"
#include "CKVRedEye5.h"
#include "CKVTBMap5.h"
#include "CKvListItem5.h"
#include "CropGeometry.h"
#include "ItemSavePaths.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "SavePicAgent.h"
#include "ToolboxUtilities.h"
#include "WorkPrintCounts.h"

#include <QDomDocument>
#include <QFile>
#include <QStringList>
#include <QVariant>

#include <cstring>

namespace {

// Indexed by size slot and shared by writer and reader; a changed name would leave the crop
// rectangles of existing logs unread.
const char* const kCropKeys[MINILAB_SIZE_SLOTS] = {"rc4x6", "rc5x7", "rc6x8", "rc6x9", "rc8x10", "rc8x12", "rc6xN"};

// Keeps six significant digits, so 0.123456789 is logged as 0.123457.
QString G(double v) { return QString::asprintf("%g", v); }

// An unchecked cast: the slot must not be null, and T must be the type that belongs to the id.
// EffectEntry tests for null before its switch.
template <class T>
const T* Block(const MINILAB_IMAGE_INFO* p, int id)
{
    return static_cast<const T*>(p->pIPParam[id]);
}

// The "IP" entry of one effect slot.
QString EffectEntry(const MINILAB_IMAGE_INFO* p, int id)
{
    // "E" holds the place of an empty slot, so that the position in the list remains the effect
    // id.
    if (!p->pIPParam[id])
        return QStringLiteral("E");
    switch (id) {
    case IP_SHARPEN:
        return QString::number(uint(Block<tagKVSHARPEN_PARAM>(p, id)->nVal));
    case IP_BLACK_EFFECT:
        return QString::number(uint(Block<tagKV_Black_EFFECT>(p, id)->bType));
    case IP_OLD_EFFECT:
    case IP_TINT_EFFECT:
    case IP_FISH_EYE_EFFECT:
    case IP_STYLE_EFFECT:
    case IP_SKIN_EFFECT:
    case IP_LIGHT_ENHANCE:
        // Records only that the effect is set; the values in its block are not logged.
        return QStringLiteral("1");
    case IP_CONTRAST:
    case IP_BRIGHTNESS:
    case IP_CHANNEL_LEVEL_1:
    case IP_CHANNEL_LEVEL_2:
    case IP_CHANNEL_LEVEL_3:
        return QString::number(int(Block<tagKVTBMAP_PARAM>(p, id)->nVal));
    case IP_SATURATION:
        return QString::number(int(Block<tagKVBIP_PARAM>(p, id)->nVal));
    case IP_GAMMA: {
        float f = 0;
        // The gamma block begins with a plain float, copied bytewise so that no block type or
        // alignment is assumed.
        std::memcpy(&f, p->pIPParam[id], sizeof(f));
        return G(double(f));
    }
    default:
        // The record never holds these blocks.
        return QStringLiteral("E");
    }
}

QString JoinCounts(const int32_t* pCounts)
{
    QStringList parts;
    // Counts are written as unsigned: -1 would appear as 4294967295.
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        parts.append(QString::number(quint32(pCounts[k])));
    return parts.join(QLatin1Char(','));
}

void MakeEffectBlock(MINILAB_IMAGE_INFO* p, int id, const QString& strEntry)
{
    // Text that is not a whole number gives 0. Gamma therefore parses the entry again as a float,
    // since "1.2" would be lost here.
    const int v = strEntry.toInt();
    switch (id) {
    case IP_SHARPEN: {
        auto* b = static_cast<tagKVSHARPEN_PARAM*>(SetImageEffectBlock(p, id));
        b->Version = 1;
        b->Mode = 1;
        b->nMax = 100;
        b->nVal = uint8_t(v);
        break;
    }
    case IP_BLACK_EFFECT: {
        auto* b = static_cast<tagKV_Black_EFFECT*>(SetImageEffectBlock(p, id));
        b->Version = 1000;
        b->bType = uint16_t(v);
        break;
    }
    case IP_CONTRAST:
    case IP_BRIGHTNESS:
    case IP_CHANNEL_LEVEL_1:
    case IP_CHANNEL_LEVEL_2:
    case IP_CHANNEL_LEVEL_3: {
        auto* b = static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(p, id));
        b->nVersion = 1;
        // Levels 2 and 3 get channels 1 and 2; level 1, contrast and brightness share channel 0.
        b->nChannel = uint8_t(id == IP_CHANNEL_LEVEL_2 ? 1 : id == IP_CHANNEL_LEVEL_3 ? 2 : 0);
        b->nMin = -100;
        b->nMax = 100;
        b->nVal = int16_t(v);
        break;
    }
    case IP_SATURATION: {
        auto* b = static_cast<tagKVBIP_PARAM*>(SetImageEffectBlock(p, id));
        b->Version = 1;
        b->Mode = 0;
        b->nMin = -100;
        b->nMax = 100;
        b->nVal = int16_t(v);
        break;
    }
    // The one effect logged as a bare "1" that is rebuilt; as the log holds no values for it, the
    // block gets fixed ones.
    case IP_LIGHT_ENHANCE: {
        auto* b = static_cast<tagKVLIGHT_ENH_PARAM*>(SetImageEffectBlock(p, id));
        b->Version = 1;
        b->Mode = 1;
        break;
    }
    case IP_GAMMA: {
        const float f = strEntry.toFloat();
        std::memcpy(SetImageEffectBlock(p, id), &f, sizeof(f));
        break;
    }
    default:
        // Effects 1 and 3 to 7 are not restored.
        break;
    }
}

} // namespace

// False means unusable arguments or a work with a kiosk name. True is also returned when the item
// has no image record or no folder, and strLogFile then keeps the caller's value.
bool WriteSavePicLog(MINILAB_WORK_INFO* pWork, int iIndex, CSavePicAgent* pAgent, QString& strLogFile)
{
    if (!pAgent || !pWork || !pWork->pItemList || !pWork->strKioskName.isEmpty() || iIndex < 0 ||
        iIndex >= pWork->pItemList->GetItemCnt())
        return false;
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    // The call below receives the pointer's address and can aim it at another record. Values are
    // therefore read through pInfo, while each exit from here on clears local.
    MINILAB_IMAGE_INFO* pInfo = &local;
    if (!GetItemImageInfo(&pInfo, pWork, iIndex)) {
        ClearImageRecord(&local);
        return true;
    }
    QVariant v;
    pWork->pItemList->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &v);
    const QString strPath = v.toString();
    const QString strKey = BuildItemPath(pWork, iIndex);
    // Emptied so that a missing size attribute reads as 0 and not as the path left from the call
    // above.
    v = QVariant();
    pWork->pItemList->GetItemAttribute(iIndex, ITEM_ATTRI_FILESIZE, &v);
    const qint64 llSize = v.toLongLong();

    QString strFolder;
    pAgent->GetPictureFolder(strKey, strFolder);
    // The agent names one folder of its own; anything else (no folder at
    // all) has no log.
    if (!CSavePicAgent::IsFolderName(strFolder) || pAgent->Folder().isEmpty()) {
        ClearImageRecord(&local);
        return true;
    }
    strLogFile = pAgent->Folder() + QLatin1Char('/') + strFolder + QStringLiteral("/savePicLog.xml");

    CKVTool5 tool;
    QDomDocument doc;
    QFile* pFile = nullptr;
    tool.InitialWriteProfile(&doc, strLogFile, &pFile);
    auto write = [&](const QString& strSection, const QString& strName, const QString& strValue, bool boSave) {
        tool.WriteProfile(strSection, strName, strValue, &doc, pFile, boSave);
    };
    write(QStringLiteral("Key"), QStringLiteral("Path"), strKey, false);
    write(strKey, QStringLiteral("OriginFilePath"), strPath, false);
    write(strKey, QStringLiteral("FileSize"), QString::number(llSize), false);
    QStringList regions, angles;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        const MINILAB_IMAGE_REGION& r = pInfo->stImageRegion[k];
        // The rectangle's x and y carry the region's centre, not its corner; the reader unpacks
        // them the same way.
        regions.append(RectToString(QRectF(r.dCenterX, r.dCenterY, r.dWidth, r.dHeight)));
        angles.append(G(double(r.fAngle)));
    }
    write(strKey, QStringLiteral("ImageRegion"), regions.join(QLatin1Char(';')), false);
    write(strKey, QStringLiteral("ImageAngle"), angles.join(QLatin1Char(';')), false);
    write(strKey, QStringLiteral("PrintCount"), JoinCounts(pInfo->iPrintCount), false);
    write(strKey, QStringLiteral("MattePrintCount"), JoinCounts(pInfo->iMattePrintCount), false);
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        write(strKey, QLatin1String(kCropKeys[k]), RectToString(CropRect(*pInfo, k)), false);
    // Stored as a rectangle at 0,0 to reuse the rectangle format; the reader takes only width and
    // height.
    write(strKey, QStringLiteral("szDownScale"),
          RectToString(QRectF(0, 0, double(pInfo->szDownScale.width()), double(pInfo->szDownScale.height()))), false);
    write(strKey, QStringLiteral("iD"), QString::number(pInfo->iD), false);
    write(strKey, QStringLiteral("iBrightness"), QString::number(pInfo->iBrightness), false);
    QStringList effects;
    for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id)
        effects.append(EffectEntry(pInfo, id));
    write(strKey, QStringLiteral("IP"), effects.join(QLatin1Char(';')), false);
    if (pInfo->pRedEyePara) {
        QStringList circles;
        for (int i = 0; i < pInfo->bRedEyeCount; ++i) {
            const tagKV_RedEyePara& c = pInfo->pRedEyePara[i];
            circles.append(QStringLiteral("%1,%2,%3,%4,%5")
                               .arg(c.lRedEyeCenterX)
                               .arg(c.lRedEyeCenterY)
                               .arg(c.lRedEyeRadius)
                               .arg(c.lColorMode)
                               .arg(c.lApplyCount));
        }
        write(strKey, QStringLiteral("RedEyeInfo"), circles.join(QLatin1Char(';')), false);
    }
    // The one write that passes true for boSave, so it has to stay last. The count is written even
    // when there are no circles, unlike the list.
    write(strKey, QStringLiteral("RedEyeCount"), QString::number(uint(pInfo->bRedEyeCount)), true);
    tool.EndWriteProfile(pFile);
    ClearImageRecord(&local);
    return true;
}

// Returns true without touching the item when the log yields no key, so true does not prove that
// anything was restored.
bool ReadSavePicLog(MINILAB_WORK_INFO* pWorkInfo, int iIndex, CSavePicAgent* pAgent, const QString& strLogFile)
{
    if (!pAgent || !pWorkInfo || !pWorkInfo->pItemList || iIndex < 0 ||
        iIndex >= pWorkInfo->pItemList->GetItemCnt())
        return false;
    CKVTool5 tool;
    QDomDocument doc;
    tool.InitialReadProfile(&doc, strLogFile);
    QString strKey;
    tool.ReadProfile(QStringLiteral("Key"), QStringLiteral("Path"), strKey, QString(), &doc);
    if (strKey.isEmpty())
        return true;
    auto read = [&](const char* pName) {
        QString s;
        tool.ReadProfile(strKey, QLatin1String(pName), s, QString(), &doc);
        return s;
    };

    // On the heap because the item keeps the pointer; it is filled in after being attached below.
    MINILAB_IMAGE_INFO* pInfo = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pInfo);
    // The work owns the records of its items: one the item held before is
    // released rather than lost.
    void* pOld = nullptr;
    // The work's own pHoldParam is not deleted, because the work still refers to it. This must
    // precede SetItemData, which replaces the old pointer.
    if (pWorkInfo->pItemList->GetItemData(iIndex, &pOld) && pOld && pOld != pWorkInfo->pHoldParam) {
        ClearImageRecord(static_cast<MINILAB_IMAGE_INFO*>(pOld));
        delete static_cast<MINILAB_IMAGE_INFO*>(pOld);
    }
    pWorkInfo->pItemList->SetItemData(iIndex, pInfo);

    const QStringList regions = read("ImageRegion").split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // Lists of 4, 6 or 7 sizes are accepted and fill the slots from the front, the rest keeping
    // their initial values. A missing key splits into one empty part and so changes nothing.
    if (regions.size() == 4 || regions.size() == 6 || regions.size() == 7) {
        for (int k = 0; k < regions.size(); ++k) {
            const QRectF r = StringToRect(regions.at(k));
            MINILAB_IMAGE_REGION& place = pInfo->stImageRegion[k];
            place.dCenterX = r.x();
            place.dCenterY = r.y();
            place.dWidth = r.width();
            place.dHeight = r.height();
        }
    }
    const QStringList angles = read("ImageAngle").split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (angles.size() == 4 || angles.size() == 6 || angles.size() == 7) {
        for (int k = 0; k < angles.size(); ++k)
            pInfo->stImageRegion[k].fAngle = angles.at(k).toFloat();
    }
    // The logged counts are not used. A size switched on with 2 copies gives 2 matte and 0 normal
    // prints when boMatte is set, and the reverse otherwise; a size switched off gives 0 in both.
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        const int n = pWorkInfo->boSize[k] ? pWorkInfo->iCopies[k] : 0;
        pInfo->iPrintCount[k] = pWorkInfo->boMatte ? 0 : n;
        pInfo->iMattePrintCount[k] = pWorkInfo->boMatte ? n : 0;
    }
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        CropRect(*pInfo, k) = StringToRect(read(kCropKeys[k]));
    // A working size no scene renders (a damaged log) reads as none, as a
    // missing one does, so that what is read is also what the station
    // writes back.
    const QRectF ref = StringToRect(read("szDownScale"));
    pInfo->szDownScale = kv::RenderableSize(ref.width(), ref.height())
                             ? QSize(RoundHalfUp(ref.width()), RoundHalfUp(ref.height()))
                             : QSize(0, 0);
    pInfo->iD = read("iD").toInt();
    pInfo->iBrightness = read("iBrightness").toInt();

    const QStringList effects = read("IP").split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // Limits a list that is longer than the record has slots; the loop also stops after id 15.
    const int nEffects = qMin(int(effects.size()), MINILAB_EFFECT_SLOTS);
    for (int id = 0; id < nEffects && id < 16; ++id) {
        if (effects.at(id) != QLatin1String("E"))
            MakeEffectBlock(pInfo, id, effects.at(id));
    }

    const int iCount = read("RedEyeCount").toInt();
    if (iCount > 0) {
        // Only the low byte of the count is used, so 260 allocates 4. The loop below is bounded by
        // the record's own count as well as by the list.
        AllocImageRedEyes(pInfo, iCount & 0xFF);
        const QStringList circles = read("RedEyeInfo").split(QLatin1Char(';'), Qt::KeepEmptyParts);
        // Circles the list does not hold stay zero.
        for (int i = 0; i < pInfo->bRedEyeCount && i < circles.size(); ++i) {
            const QStringList f = circles.at(i).split(QLatin1Char(','), Qt::KeepEmptyParts);
            // A circle without exactly five fields is skipped and those after it are still read at
            // their own index.
            if (f.size() != 5)
                continue;
            tagKV_RedEyePara& c = pInfo->pRedEyePara[i];
            c.lRedEyeCenterX = uint32_t(f.at(0).toLong());
            c.lRedEyeCenterY = uint32_t(f.at(1).toLong());
            c.lRedEyeRadius = uint32_t(f.at(2).toLong());
            c.lColorMode = uint32_t(f.at(3).toLong());
            c.lApplyCount = uint32_t(f.at(4).toLong());
        }
    }
    return true;
}
