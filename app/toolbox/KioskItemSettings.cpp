/*
 * Fills an item's record from the files of a kiosk order in two passes. The effects come first:
 * each block of the record is the buffer the scene layer is read into, and the brightness pair is
 * derived from the block that remains. The red-eye circles then come from a semicolon-separated
 * string in item.xml; without the scene file neither pass runs.
 */
#include "KioskItemSettings.h"

#include "CKVRedEye5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"

#include <QFile>
#include <QStringList>

#include <cstring>

namespace {

struct KioskEffect
{
    int iEffect;
    bool boWordVersion; // the first 32-bit word is 1000, else the first byte is 1
};

const KioskEffect kKioskEffects[] = {
    {IP_SHARPEN, false},         {IP_OLD_EFFECT, true},       {IP_BLACK_EFFECT, true},
    {IP_SKIN_EFFECT, true},      {IP_LIGHT_ENHANCE, false},   {IP_CONTRAST, false},
    {IP_CHANNEL_LEVEL_1, false}, {IP_CHANNEL_LEVEL_2, false}, {IP_CHANNEL_LEVEL_3, false},
    {IP_SATURATION, false},      {IP_BRIGHTNESS, false}};

} // namespace

void ReadKioskItemSettings(CKvMonScene5* pScene, MINILAB_IMAGE_INFO* pInfo, const QString& strFolder, int n)
{
    if (!pScene || !pInfo)
        return;
    const QString strScene = QStringLiteral("%1/%2.kvs").arg(strFolder).arg(n);
    if (!QFile::exists(strScene))
        return;
    pScene->LoadFile(strScene, 0);
    for (const KioskEffect& e : kKioskEffects) {
        // Only a new block gets a version stamp; one the record already has goes to the scene as
        // it stands.
        if (!pInfo->pIPParam[e.iEffect]) {
            void* pBlock = SetImageEffectBlock(pInfo, e.iEffect);
            if (e.boWordVersion) {
                const uint32_t v = 1000;
                std::memcpy(pBlock, &v, sizeof(v));
            } else {
                static_cast<unsigned char*>(pBlock)[0] = 1;
            }
        }
        if (pScene->GetLayerIP(nullptr, uchar(e.iEffect), pInfo->pIPParam[e.iEffect],
                               uint32_t(ImageEffectBlockSize(e.iEffect))) != 1)
            RemoveImageEffectBlock(pInfo, e.iEffect);
    }
    // This must follow the loop, which may have removed the brightness block. A level of 20 gives
    // iBrightness 20 and iD -20.
    if (const void* pBright = pInfo->pIPParam[IP_BRIGHTNESS]) {
        int16_t v = 0;
        std::memcpy(&v, static_cast<const unsigned char*>(pBright) + 12, sizeof(v));
        pInfo->iBrightness = v;
        pInfo->iD = -v;
    } else {
        pInfo->iBrightness = 0;
        pInfo->iD = 0;
    }

    // Emptied before the description is read, so that the early returns below leave no circles
    // from an earlier read.
    AllocImageRedEyes(pInfo, 0);
    CKVTool5 tool;
    QString strInfo;
    tool.ReadProfile(QStringLiteral("Item%1").arg(n), QStringLiteral("itemInfo"), strInfo, QString(),
                     strFolder + QStringLiteral("/item.xml"));
    if (strInfo.isEmpty())
        return;
    const QStringList fields = strInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (fields.size() < 16)
        return;
    const qlonglong c = fields.at(15).toLongLong();
    if (c < 1)
        return;
    // Only the low 8 bits of the count are kept, so the record holds that
    // many circles; a huge count from a hostile order allocates nothing more.
    const int iKept = int(c & 0xFF);
    AllocImageRedEyes(pInfo, iKept);
    for (int i = 0; i < iKept; ++i) {
        // Circle 0 takes fields 16 to 18, circle 1 fields 19 to 21; the loop ends at the first
        // circle that is not complete.
        const int f = 16 + 3 * i;
        if (f + 2 >= fields.size())
            break;
        pInfo->pRedEyePara[i].lRedEyeCenterX = fields.at(f).toUInt();
        pInfo->pRedEyePara[i].lRedEyeCenterY = fields.at(f + 1).toUInt();
        pInfo->pRedEyePara[i].lRedEyeRadius = fields.at(f + 2).toUInt();
    }
}
