// Scene files: writing a montage as a scene record (kind 1) with its
// thumbnail, name, user data, reference lines and conditions and layer
// records, reading it back, and reading a file's stored thumbnail without
// loading the scene.

#include "CKvMonScene5.h"

#include "CKvMonItem.h"
#include "CMyMonWidget.h"
#include "KvFileFormat.h"
#include "MessageSink.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <new>

namespace {

// The write texts go to the record writer along with the blocks of their group; the read texts are
// shown directly through tessel::ShowError.
const char* const kWriteName = "MonScene: Write Name error!";
const char* const kWriteUserData = "MonScene: Write User Data error!";
const char* const kWriteLine = "MonScene: Write Reference Line error!";
const char* const kWriteCondition = "MonScene: Write Reference Condition error!";
const char* const kWriteLayer = "MonScene: Write Layer error!";
const char* const kReadUserData = "MonScene: Can't Read User Data!";
const char* const kReadThumbnail = "MonScene: Can't Read Thumbnail!";

} // namespace

// ---- Record operations -------------------------------------------------------------------

int CKvMonScene5::WriteFileHeader(QFile* pFile, bool boThumbnail, bool boSaveUserData)
{
    // The sums have to match the entries that WriteTags adds, under the same conditions. The base
    // of 10 is the byte entries written for each montage; a named montage with layers and a
    // thumbnail gives 10 + 2 + 3 + 2 = 17. The 5 passed at the end counts the float and double
    // entries. A new entry in WriteTags needs its count raised here.
    uint16_t sTag1 = 10;
    if (!m_strName.isEmpty())
        sTag1 += 2;
    if (!m_ReferenceLineList.isEmpty())
        sTag1 += 4;
    if (!m_ReferenceCondition.isEmpty())
        sTag1 += 7;
    if (m_pTopSceneLayer)
        sTag1 += 3;
    if (boThumbnail)
        sTag1 += 2;
    if (boSaveUserData && !m_UserDataList.isEmpty())
        sTag1 += 4;
    return KvWriteFileHeader(pFile, KV_FILE_ID_MON_SCENE, sTag1, 5, KvFileMessages::MonScene());
}

// ReadTags steps back by the size of this header, so nothing may be read between the two calls.
int CKvMonScene5::ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count,
                                 bool* pboEndianConvert)
{
    return KvReadFileHeader(pFile, KV_FILE_ID_MON_SCENE, psTag1Count, psTag2Count, pboEndianConvert,
                            KvFileMessages::MonScene());
}

int CKvMonScene5::WriteTag1(QFile* pFile, unsigned short sTagID, unsigned short sTagType, int32_t lOffset)
{
    return KvWriteTag1(pFile, sTagID, sTagType, lOffset, KvFileMessages::MonScene());
}

int CKvMonScene5::WriteTag2(QFile* pFile, unsigned short sTagID, unsigned short sTagType, float fData)
{
    return KvWriteTag2(pFile, sTagID, sTagType, fData, KvFileMessages::MonScene());
}

// ---- Saving ------------------------------------------------------------------------------

int CKvMonScene5::SaveFile(QString strFile, bool boThumbnail, unsigned char bThumbType, bool boSaveImageSource,
                           bool boSaveUserData, uint32_t lThumbMaxWH)
{
    const QString strTarget = GetFullFilePath(strFile);
    if (strTarget.isEmpty())
        return -1;
    // The scene is written beside the target and takes its place only when
    // everything was written: a failed save leaves the previous file whole.
    QTemporaryFile tmp(strTarget + QStringLiteral(".XXXXXX"));
    // Being in the target's own folder, the temporary file is on the same file system, which the
    // rename below needs.
    if (!tmp.open())
        return -1;
    int iRet = Save(&tmp, boThumbnail, bThumbType, boSaveImageSource, boSaveUserData, lThumbMaxWH);
    // Buffered bytes may fail to reach the file as late as here, so the flush result counts before
    // the file is allowed to replace the target.
    if (!tmp.flush())
        iRet = -1;
    if (iRet != 1)
        return -1;
    const QFileInfo old(strTarget);
    // QTemporaryFile creates its file for the owner alone. Without this step each save would take
    // away other users' access; a new file becomes readable for all and writable for its owner.
    QFileDevice::Permissions perms = old.exists() ? old.permissions()
                                                  : (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
    tmp.setPermissions(perms);
    const QString strTemp = tmp.fileName();
    tmp.close();
    // std::rename replaces an existing target on POSIX systems, where QFile::rename would refuse.
    // If it fails, auto-remove is still on and tmp deletes the temporary file when it goes out of
    // scope.
    if (std::rename(QFile::encodeName(strTemp).constData(), QFile::encodeName(strTarget).constData()) != 0)
        return -1;
    tmp.setAutoRemove(false);
    return 1;
}

int CKvMonScene5::Save(QFile* pFile, bool boThumbnail, unsigned char bThumbType, bool boSaveImageSource,
                       bool boSaveUserData, uint32_t lThumbMaxWH)
{
    if (!pFile)
        return -2;
    return WriteTags(pFile, boThumbnail, bThumbType, boSaveImageSource, boSaveUserData, lThumbMaxWH);
}

int CKvMonScene5::WriteTags(QFile* pFile, bool boThumbnail, unsigned char bThumbType, bool boSaveImageSource,
                            bool boSaveUserData, uint32_t lThumbMaxWH)
{
    // The writer puts the header (with the counts of WriteFileHeader), the
    // entries and the blocks in one pass and patches every position.
    CKvFileRecordWriter w(pFile, KV_FILE_ID_MON_SCENE, KvFileMessages::MonScene());

    // Blocks, in the order they are appended.
    int iThumb = -1;
    if (boThumbnail) {
        QImage thumb = GetThumbnail(bThumbType, lThumbMaxWH);
        QByteArray png;
        QBuffer buffer(&png);
        // A null thumbnail still gets its block, of zero bytes, because WriteFileHeader has
        // counted its two entries. Its size is then 0, which HasThumbnail takes as no thumbnail.
        if (buffer.open(QIODevice::WriteOnly) && !thumb.isNull())
            thumb.save(&buffer, "PNG");
        buffer.close();
        iThumb = w.AddBlock(png);
    }
    // Tag 18 later stores the length of this UTF-8 form in bytes, not the number of characters in
    // m_strName.
    const QByteArray name = m_strName.toUtf8();
    int iName = -1;
    if (!m_strName.isEmpty())
        iName = w.AddBlock(name, QLatin1String(kWriteName));

    // Must stay the same condition as in WriteFileHeader, otherwise the header counts four entries
    // too many or too few.
    const bool boUserData = boSaveUserData && !m_UserDataList.isEmpty();
    int iUserIds = -1, iUserSizes = -1, iUserPositions = -1;
    if (boUserData) {
        QVector<uint8_t> ids;
        QVector<uint32_t> sizes;
        for (const tagKV_MONSCENE_USER_DATA_INFO& u : m_UserDataList) {
            ids.append(u.bID);
            sizes.append(u.lDataSize);
        }
        iUserIds = w.AddBytesBlock(ids, QLatin1String(kWriteUserData));
        iUserSizes = w.AddUInt32Block(sizes, QLatin1String(kWriteUserData));
        // The blocks follow the array of their positions.
        QVector<int> blocks;
        // Block indexes run on by one per added block: with the sizes at 4, the position array
        // becomes 5 and the data starts at 6. Nothing may be added in between.
        const int iFirst = iUserSizes + 2;
        for (int i = 0; i < m_UserDataList.size(); ++i)
            blocks.append(iFirst + i);
        iUserPositions = w.AddPositionArray(blocks, QLatin1String(kWriteUserData));
        for (const tagKV_MONSCENE_USER_DATA_INFO& u : m_UserDataList) {
            // An entry without data still adds an empty block, since skipping it would shift the
            // blocks that follow against their positions.
            const QByteArray data = (u.pData && u.lDataSize)
                                        ? QByteArray(static_cast<const char*>(u.pData), int(u.lDataSize))
                                        : QByteArray();
            w.AddBlock(data, QLatin1String(kWriteUserData));
        }
    }

    const int iLines = m_ReferenceLineList.size();
    int iLineTypes = -1, iLineUnits = -1, iLinePos = -1;
    if (iLines > 0) {
        QVector<uint8_t> types, units;
        QVector<float> pos;
        for (int i = 0; i < iLines; ++i) {
            unsigned char bType = 0, bUnit = 0;
            float fPos = 0;
            GetReferenceLineInfo(static_cast<unsigned char>(i), &bType, &bUnit, &fPos);
            types.append(bType);
            units.append(bUnit);
            pos.append(fPos);
        }
        // The arrays run in parallel: element i of each describes the same line, which is how
        // ReadTags puts it together again.
        iLineTypes = w.AddBytesBlock(types, QLatin1String(kWriteLine));
        iLineUnits = w.AddBytesBlock(units, QLatin1String(kWriteLine));
        iLinePos = w.AddFloatBlock(pos, QLatin1String(kWriteLine));
    }

    const int iConds = m_ReferenceCondition.size();
    // Filled in the order of tags 29 to 34: four byte arrays, then maximum and minimum as floats.
    int iCond[6] = {-1, -1, -1, -1, -1, -1};
    if (iConds > 0) {
        QVector<uint8_t> types, conds, units, prios;
        QVector<float> maxs, mins;
        for (int i = 0; i < iConds; ++i) {
            unsigned char bType = 0, bCond = 0, bUnit = 0, bPrio = 0;
            float fMax = 0, fMin = 0;
            GetReferenceConditionInfo(static_cast<unsigned char>(i), &bType, &bCond, &bUnit, &bPrio, &fMax, &fMin);
            types.append(bType);
            conds.append(bCond);
            units.append(bUnit);
            prios.append(bPrio);
            maxs.append(fMax);
            mins.append(fMin);
        }
        const QString strErr = QLatin1String(kWriteCondition);
        iCond[0] = w.AddBytesBlock(types, strErr);
        iCond[1] = w.AddBytesBlock(conds, strErr);
        iCond[2] = w.AddBytesBlock(units, strErr);
        iCond[3] = w.AddBytesBlock(prios, strErr);
        iCond[4] = w.AddFloatBlock(maxs, strErr);
        iCond[5] = w.AddFloatBlock(mins, strErr);
    }

    int iLayerTypes = -1, iLayerPositions = -1;
    uint32_t lLayers = 0;
    if (m_pTopSceneLayer) {
        QVector<uint8_t> types;
        QList<tagKV_SCENE_LAYER*> nodes;
        // The list is stored from the top layer down; ReadTags relies on this and loads it
        // backwards.
        for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext) {
            types.append(p->bType);
            nodes.append(p);
        }
        lLayers = uint32_t(nodes.size());
        iLayerTypes = w.AddBytesBlock(types, QLatin1String(kWriteLayer));
        QVector<int> blocks;
        // Same arithmetic as for the user data: with the types at 9, the positions are 10 and the
        // first layer is 11. Each node therefore has to add exactly one block.
        const int iFirst = iLayerTypes + 2;
        for (int i = 0; i < nodes.size(); ++i)
            blocks.append(iFirst + i);
        iLayerPositions = w.AddPositionArray(blocks, QLatin1String(kWriteLayer));
        for (tagKV_SCENE_LAYER* p : nodes) {
            // A layer that is not written whole fails the record: a scene
            // file that lacks a layer must never pass for a good one.
            w.AddNested(
                [p, boSaveImageSource, boSaveUserData](QFile* f) -> int {
                    // p is captured by value, so the callback keeps its own layer whenever the
                    // writer calls it.
                    if (CKvMonItem* pItem = NodeMonItem(p)) {
                        const int iRet = pItem->Save(f, boSaveImageSource, boSaveUserData);
                        // Just 1 counts as saved. Another result that is not negative, such as 0,
                        // becomes -1 so that it cannot be taken for success further up.
                        return iRet == 1 ? 1 : (iRet < 0 ? iRet : -1);
                    }
                    if (CMyMonWidget* pWidget = NodeWidget(p)) {
                        const int iRet = pWidget->Save(f, boSaveImageSource, boSaveUserData);
                        return iRet == 1 ? 1 : (iRet < 0 ? iRet : -1);
                    }
                    return -1;
                },
                true);
        }
    }

    // Entries, in the order of the scene table.
    if (boThumbnail) {
        // The size entry has to come before the position entry: HasThumbnail and GetThumbnail go
        // through the table once and use the size they have met when they reach tag 17.
        w.AddSize(16, KV_TAG_ULONG, iThumb);
        w.AddPosition(17, KV_TAG_DATA, iThumb);
    }
    if (boUserData) {
        w.AddUInt32(20, uint32_t(m_UserDataList.size()));
        w.AddPosition(21, KV_TAG_BYTE, iUserIds);
        w.AddPosition(22, KV_TAG_ULONG, iUserSizes);
        w.AddPosition(23, KV_TAG_DATA, iUserPositions);
    }
    // These ten entries are written unconditionally and make up the base of 10 in WriteFileHeader.
    w.AddByte(0, m_stMonDoc.bResolutionUnit);
    w.AddByte(1, m_stMonDoc.bWidthUnit);
    w.AddByte(2, m_stMonDoc.bHeightUnit);
    w.AddByte(3, m_stMonDoc.bWhiteBorderUnit);
    w.AddByte(4, m_stMonDoc.bCuttingLine);
    w.AddByte(9, m_stMonDoc.bIdIntervalUnit);
    w.AddByte(11, m_stMonDoc.bPrinterType);
    w.AddByte(12, m_stMonDoc.bPaperSize);
    w.AddByte(36, m_stMonDoc.bSceneID);
    w.AddByte(37, m_stMonDoc.bTransparent);
    if (iName >= 0) {
        w.AddUInt32(18, uint32_t(name.size()));
        w.AddPosition(19, KV_TAG_TEXT, iName);
    }
    if (iLines > 0) {
        w.AddUInt32(24, uint32_t(iLines));
        w.AddPosition(25, KV_TAG_BYTE, iLineTypes);
        w.AddPosition(26, KV_TAG_BYTE, iLineUnits);
        w.AddPosition(27, KV_TAG_FLOAT, iLinePos);
    }
    if (iConds > 0) {
        w.AddUInt32(28, uint32_t(iConds));
        for (int i = 0; i < 4; ++i)
            w.AddPosition(uint16_t(29 + i), KV_TAG_BYTE, iCond[i]);
        w.AddPosition(33, KV_TAG_FLOAT, iCond[4]);
        w.AddPosition(34, KV_TAG_FLOAT, iCond[5]);
    }
    if (lLayers > 0) {
        w.AddUInt32(13, lLayers);
        w.AddPosition(14, KV_TAG_BYTE, iLayerTypes);
        w.AddPosition(15, KV_TAG_DATA, iLayerPositions);
    }
    // The second table: five entries, matching the fixed 5 given to KvWriteFileHeader.
    w.AddFloat(5, m_stMonDoc.fResoultion);
    w.AddDouble(6, m_stMonDoc.dMontWidth);
    w.AddDouble(7, m_stMonDoc.dMontHeight);
    w.AddFloat(8, m_stMonDoc.fWhiteBorder);
    w.AddFloat(10, m_stMonDoc.fIdInterval);
    // Finish() gives the result of the whole record; SaveFile replaces the target only when it is
    // 1.
    return w.Finish();
}

// ---- Loading -----------------------------------------------------------------------------

int CKvMonScene5::LoadFile(QString strFile, uint32_t lLoadFlag)
{
    QFile file(GetFullFilePath(strFile));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return -1;
    const int iRet = Load(&file, lLoadFlag);
    file.close();
    // Sent after a failed load too, because the scene may already have been emptied or partly
    // rebuilt by then.
    emit ContentChanged(sceneRect());
    return iRet;
}

// Loads like LoadFile but without flags and with a size limit, which is handed down to the Load of
// each layer; LoadFile passes 0 there.
int CKvMonScene5::FastLoadFile(QString strFile, int iImageMaxWidthHeight)
{
    QFile file(GetFullFilePath(strFile));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return -1;
    const int iRet = Load(&file, 0, iImageMaxWidthHeight);
    file.close();
    emit ContentChanged(sceneRect());
    return iRet;
}

int CKvMonScene5::Load(QFile* pFile, uint32_t lLoadFlag)
{
    return Load(pFile, lLoadFlag, 0);
}

int CKvMonScene5::Load(QFile* pFile, uint32_t lLoadFlag, int iImageMaxWidthHeight)
{
    if (!pFile)
        return -2;
    unsigned short sTag1 = 0, sTag2 = 0;
    bool boConvert = false;
    const int iRet = ReadFileHeader(pFile, &sTag1, &sTag2, &boConvert);
    if (iRet != 1)
        return iRet;
    // ReadTags adds the stored user data without removing the old, so it is cleared here.
    DeleteAllUserData();
    return ReadTags(pFile, sTag1, sTag2, boConvert, lLoadFlag, iImageMaxWidthHeight);
}

// Works in two phases: first the values and arrays are read into locals and checked, then the
// scene is emptied and built anew. pFile must stand directly behind the header on entry. The user
// data blocks and the layers themselves are read in the second phase, by position.
int CKvMonScene5::ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boEndianConvert,
                           uint32_t lLoadFlag, int iImageMaxWidthHeight)
{
    (void)sTag1Count;
    (void)sTag2Count;
    (void)boEndianConvert;
    // The header was read just before: the reader takes it again (it holds
    // the same counts and byte order) and then the two tables.
    if (!pFile->seek(pFile->pos() - qint64(sizeof(KV_FILE_HEADER))))
        return -1;
    CKvFileRecordReader r(pFile, KV_FILE_ID_MON_SCENE, KvFileMessages::MonScene());
    int iRet = r.ReadHeader();
    if (iRet == 1)
        iRet = r.ReadTag1Table();
    if (iRet == 1)
        iRet = r.ReadTag2Table();
    if (iRet != 1)
        return iRet;

    KV_MONTAGE_HEADER_V1 h{};
    h.bResolutionUnit = uint8_t(r.Tag1Value(0));
    h.bWidthUnit = uint8_t(r.Tag1Value(1));
    h.bHeightUnit = uint8_t(r.Tag1Value(2));
    h.bWhiteBorderUnit = uint8_t(r.Tag1Value(3));
    h.bCuttingLine = uint8_t(r.Tag1Value(4));
    h.bIdIntervalUnit = uint8_t(r.Tag1Value(9));
    h.bPrinterType = uint8_t(r.Tag1Value(11));
    h.bPaperSize = uint8_t(r.Tag1Value(12));
    h.bSceneID = uint8_t(r.Tag1Value(36));
    h.bTransparent = uint8_t(r.Tag1Value(37));
    h.fResoultion = r.Tag2Value(5);
    h.dMontWidth = r.Tag2Value(6);
    h.dMontHeight = r.Tag2Value(7);
    h.fWhiteBorder = r.Tag2Value(8);
    h.fIdInterval = r.Tag2Value(10);
    QString strName;
    const uint32_t lNameLength = uint32_t(r.Tag1Value(18));
    // The name is optional: if its text cannot be read, the load goes on, unlike with the arrays
    // below.
    if (lNameLength && r.CountBefore(18, 19))
        r.ReadText(18, 19, &strName);

    // User data arrays.
    const uint32_t lUser = uint32_t(r.Tag1Value(20));
    QVector<uint8_t> userIds;
    QVector<uint32_t> userSizes, userPositions;
    // The chain stops at the first failure, so no array is read unless CountBefore has accepted
    // all three pairs.
    bool boUser = lUser && r.CountBefore(20, 21) && r.CountBefore(20, 22) && r.CountBefore(20, 23);
    boUser = boUser && r.ReadByteArray(r.Tag1Value(21), lUser, &userIds) &&
             r.ReadUInt32Array(r.Tag1Value(22), lUser, &userSizes) &&
             r.ReadUInt32Array(r.Tag1Value(23), lUser, &userPositions);

    // Reference line arrays.
    const uint32_t lLines = uint32_t(r.Tag1Value(24));
    QVector<uint8_t> lineTypes, lineUnits;
    QVector<float> linePos;
    bool boLines = lLines && r.CountBefore(24, 25) && r.CountBefore(24, 26) && r.CountBefore(24, 27);
    boLines = boLines && r.ReadByteArray(r.Tag1Value(25), lLines, &lineTypes) &&
              r.ReadByteArray(r.Tag1Value(26), lLines, &lineUnits) &&
              r.ReadFloatArray(r.Tag1Value(27), lLines, &linePos);

    // Reference condition arrays.
    const uint32_t lConds = uint32_t(r.Tag1Value(28));
    // Index 0 to 3 stands for tags 29 to 32: type, condition, unit and priority.
    QVector<uint8_t> condBytes[4];
    QVector<float> condMax, condMin;
    bool boConds = lConds != 0;
    for (uint16_t id = 29; boConds && id <= 34; ++id)
        boConds = r.CountBefore(28, id);
    for (int i = 0; boConds && i < 4; ++i)
        boConds = r.ReadByteArray(r.Tag1Value(uint16_t(29 + i)), lConds, &condBytes[i]);
    boConds = boConds && r.ReadFloatArray(r.Tag1Value(33), lConds, &condMax) &&
              r.ReadFloatArray(r.Tag1Value(34), lConds, &condMin);

    // Layer arrays.
    const uint32_t lLayers = uint32_t(r.Tag1Value(13));
    QVector<uint8_t> layerTypes;
    QVector<uint32_t> layerPositions;
    bool boLayers = lLayers && r.CountBefore(13, 14) && r.CountBefore(13, 15);
    boLayers = boLayers && r.ReadByteArray(r.Tag1Value(14), lLayers, &layerTypes) &&
               r.ReadUInt32Array(r.Tag1Value(15), lLayers, &layerPositions);

    // A count whose arrays are not in the file is a truncated or corrupt
    // record: it fails before the scene is touched, not as a scene that
    // silently lacks its layers.
    if ((lUser && !boUser) || (lLines && !boLines) || (lConds && !boConds) || (lLayers && !boLayers))
        return -1;

    // Rebuild the scene.
    DeleteAllLayer();
    DeleteAllReferenceLine();
    m_stMonDoc.dMontWidth = 0;
    InitialMont(h.fResoultion, h.bResolutionUnit, h.dMontWidth, h.dMontHeight, h.bWidthUnit, h.bHeightUnit);
    SetCuttingLine(h.bCuttingLine == 1);
    SetWhiteBorder(h.fWhiteBorder, h.bWhiteBorderUnit);
    SetMonName(strName);
    SetIdInterval(h.bIdIntervalUnit, h.fIdInterval);
    SetPrinterType(h.bPrinterType);
    SetPaperSize(h.bPaperSize);
    SetSceneID(h.bSceneID);
    if (h.bTransparent == 1)
        SetTransparentBackground(true);

    if (boUser) {
        for (uint32_t i = 0; i < lUser; ++i) {
            QByteArray data;
            // The new page is already set up and the old layers are gone here, so a failure leaves
            // the montage without layers.
            if (!r.ReadBytes(userPositions.at(int(i)), userSizes.at(int(i)), &data)) {
                tessel::ShowError(QLatin1String(kReadUserData));
                return -1;
            }
            SetUserData(userIds.at(int(i)), uint32_t(data.size()), data.data(), true);
        }
    }
    if (boLines) {
        for (uint32_t i = 0; i < lLines; ++i)
            AddReferenceLine(lineTypes.at(int(i)), lineUnits.at(int(i)), linePos.at(int(i)));
    }
    if (boConds) {
        for (uint32_t i = 0; i < lConds; ++i)
            AddReferenceCondition(condBytes[0].at(int(i)), condBytes[1].at(int(i)), condBytes[2].at(int(i)),
                                  condBytes[3].at(int(i)), condMax.at(int(i)), condMin.at(int(i)));
    }
    // True only for a record without layers, since a count with unreadable arrays has already
    // returned -1. An empty montage is a success.
    if (!boLayers)
        return 1;

    // From the bottom of the stack up; every layer is tried, and a layer
    // that failed makes the whole load fail.
    int iResult = 0;
    // 1 stands for no failure yet, and the first failing result is kept: layer results of 1, -3,
    // 1, -1 make the load return -3. Without a failure the last result is returned; iResult stays
    // 0 if each layer had a type that is skipped.
    int iFailure = 1;
    // InsertOnTop puts each loaded layer above the earlier ones. For a file with A, B, C from the
    // top, C goes in first and A last, which restores the order.
    for (int i = int(lLayers) - 1; i >= 0; --i) {
        const uint8_t bType = layerTypes.at(i);
        // A layer of another type is passed over and does not count as a failure.
        if (bType != 0 && bType != 1)
            continue;
        int iLayer = -1;
        // Each layer is found by its own position, so one that stopped reading halfway does not
        // throw off the next. A failed seek leaves -1 as the result.
        if (r.Seek(layerPositions.at(i)))
            iLayer = bType == 0 ? LoadAndAddItem(pFile, lLoadFlag, iImageMaxWidthHeight)
                                : LoadAndAddWidget(pFile, lLoadFlag, iImageMaxWidthHeight);
        iResult = iLayer;
        if (iLayer != 1 && iFailure == 1)
            iFailure = iLayer;
    }
    // Needs the full stack, as the sub-scene that holds the shared scene may have been loaded
    // after the ones that refer to it.
    JoinSharedSubScenes();
    return iFailure != 1 ? iFailure : iResult;
}

void CKvMonScene5::JoinSharedSubScenes()
{
    // Sub-scenes that share a nested scene carry none in the file: each gets
    // the nested scene of the first item with its index, wherever that lies.
    for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext) {
        CMyMonWidget* pWidget = NodeWidget(p);
        if (!pWidget)
            continue;
        bool boFirst = false;
        short sIndex = 0;
        CKvMonScene5* pSub = nullptr;
        pWidget->GetSubSceneInfo(&boFirst, &sIndex, &pSub);
        if (pSub)
            continue;
        // Searches from the top for another sub-scene with the same index that does have a scene.
        // If A and B both have index 3 and just B carries the scene, A gets B's. Without a match
        // the widget stays without a scene.
        for (tagKV_SCENE_LAYER* q = m_pTopSceneLayer; q; q = q->pNext) {
            CMyMonWidget* pOther = NodeWidget(q);
            if (!pOther || pOther == pWidget)
                continue;
            short sOther = 0;
            CKvMonScene5* pOtherSub = nullptr;
            pOther->GetSubSceneInfo(nullptr, &sOther, &pOtherSub);
            if (pOtherSub && sOther == sIndex) {
                pWidget->SetScene(pOtherSub);
                break;
            }
        }
    }
}

int CKvMonScene5::LoadAndAddItem(QFile* pFile, uint32_t lLoadFlag, int iImageMaxWidthHeight)
{
    CKvMonItem* pItem = new (std::nothrow) CKvMonItem(nullptr);
    if (!pItem)
        return -3;
    connect(pItem, SIGNAL(OnPixmapChange()), this, SLOT(LayerPixmapChange()));
    pItem->SetWorkingFolder(m_strWorkingFolder);
    // The number is needed by Load and so is taken beforehand; a failed load gives it back, and
    // the next layer gets the same one.
    m_lLayerID++;
    const int iRet = pItem->Load(pFile, m_lLayerID, lLoadFlag, m_strRelativeFolder, iImageMaxWidthHeight);
    if (iRet != 1) {
        m_lLayerID--;
        delete pItem;
        return iRet;
    }
    tagKV_SCENE_LAYER* pNode = NewNode(0, pItem);
    // The scene does not own the item before addItem(), so it has to be deleted here.
    if (!pNode) {
        delete pItem;
        return -3;
    }
    InsertOnTop(pNode);
    addItem(pItem);
    // With layers loaded from the bottom up, the topmost one loaded ends as the working layer.
    m_pWorkSceneLayer = pNode;
    return 1;
}

int CKvMonScene5::LoadAndAddWidget(QFile* pFile, uint32_t lLoadFlag, int iImageMaxWidthHeight)
{
    CMyMonWidget* pWidget = new (std::nothrow) CMyMonWidget(1.0, 1.0, 1.0, 1.0, nullptr);
    if (!pWidget)
        return -3;
    m_lLayerID++;
    pWidget->SetLayerID(m_lLayerID);
    pWidget->SetWorkingFolder(m_strWorkingFolder);
    const int iRet = pWidget->Load(pFile, lLoadFlag, m_strRelativeFolder, iImageMaxWidthHeight);
    if (iRet != 1) {
        delete pWidget;
        return iRet;
    }
    // boFirst marks the sub-scene whose nested scene is connected below; the ones that share it
    // are not connected, the scene being the same.
    bool boFirst = false;
    short sIndex = 0;
    CKvMonScene5* pSub = nullptr;
    pWidget->GetSubSceneInfo(&boFirst, &sIndex, &pSub);
    // A sub-scene that is not the first with its index borrows the scene of one already loaded.
    // Since loading runs from the bottom up, the owner may still be to come; JoinSharedSubScenes
    // fills in what is left open here.
    if (!boFirst) {
        for (tagKV_SCENE_LAYER* pOtherNode : SubSceneNodes()) {
            CMyMonWidget* pOther = NodeWidget(pOtherNode);
            short sOther = 0;
            pOther->GetSubSceneInfo(nullptr, &sOther, nullptr);
            if (sOther == sIndex) {
                CKvMonScene5* pShared = nullptr;
                pOther->GetSubSceneInfo(nullptr, nullptr, &pShared);
                pWidget->SetScene(pShared);
                break;
            }
        }
    }
    tagKV_SCENE_LAYER* pNode = NewNode(1, pWidget);
    if (!pNode) {
        delete pWidget;
        return -3;
    }
    InsertOnTop(pNode);
    addItem(pWidget);
    m_pWorkSceneLayer = pNode;
    // Connected by member, not by signature (see AddSubScene).
    if (boFirst && pSub)
        connect(pSub, &CKvMonScene5::SubSceneContentChanged, this, &CKvMonScene5::OnSubSceneContentChanged,
                Qt::UniqueConnection);
    return 1;
}

// ---- Stored thumbnails -------------------------------------------------------------------

namespace {

// Opens a scene file, reads its header and first tag table and hands the
// reader to use; -1 when the file does not open, else the reader's error.
template <class Use>
int ReadStoredTags(const QString& strPath, Use use)
{
    // The file is local, so the reader handed to use is valid only during that call and must not
    // be kept.
    QFile file(strPath);
    if (strPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return -1;
    CKvFileRecordReader r(&file, KV_FILE_ID_MON_SCENE, KvFileMessages::MonScene());
    int iRet = r.ReadHeader();
    if (iRet == 1)
        iRet = r.ReadTag1Table();
    return iRet == 1 ? use(r) : iRet;
}

} // namespace

// The flag is written just when a thumbnail is found: without one the result is -1 and the flag
// keeps the value the caller gave it.
int CKvMonScene5::HasThumbnail(QString strFile, bool* pboThumbnail)
{
    const QString strPath = GetFullFilePath(strFile);
    if (!pboThumbnail)
        return -2;
    return ReadStoredTags(strPath, [&](CKvFileRecordReader& r) {
        uint32_t lSize = 0;
        for (const KV_FILE_TAG1& tag : r.Tag1Entries()) {
            // This entry holds the size itself in lOffset, not a position. It has to be met before
            // tag 17, as WriteTags writes it.
            if (tag.sTagID == 16)
                lSize = uint32_t(tag.lOffset);
            else if (tag.sTagID == 17 && lSize != 0) {
                *pboThumbnail = true;
                return 1;
            }
        }
        return -1;
    });
}

int CKvMonScene5::GetThumbnail(QString strFile, QImage* pImage)
{
    const QString strPath = GetFullFilePath(strFile);
    if (!pImage)
        return -2;
    return ReadStoredTags(strPath, [&](CKvFileRecordReader& r) {
        uint32_t lSize = 0;
        for (const KV_FILE_TAG1& tag : r.Tag1Entries()) {
            if (tag.sTagID == 16) {
                lSize = uint32_t(tag.lOffset);
            } else if (tag.sTagID == 17) {
                QByteArray png;
                // With a size of 0 nothing is read, png stays empty and the test below reports the
                // thumbnail as unreadable.
                if (lSize != 0 && !r.ReadBytes(tag.lOffset, lSize, &png)) {
                    tessel::ShowError(QLatin1String(kReadThumbnail));
                    return -1;
                }
                // The picture is decoded into a local first, so *pImage changes only on success.
                QImage image;
                if (png.isEmpty() || !image.loadFromData(png)) {
                    tessel::ShowError(QLatin1String(kReadThumbnail));
                    return -1;
                }
                *pImage = image;
                return 1;
            }
        }
        // A file without tag 17 gives -1 without a message from here, unlike a thumbnail that is
        // there but cannot be read.
        return -1;
    });
}
