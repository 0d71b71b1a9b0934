#include "WorkPrintCounts.h"

#include "CKvListItem5.h"
#include "KioskOrder.h"
#include "RecordsConnection.h"

#include <QFile>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {

// The print-size slot of a work's print-size code; -1 for codes that name
// no slot.
int SlotOfPrintSizeCode(int iCode)
{
    if (iCode >= 1 && iCode <= 4)
        return iCode - 1;
    if (iCode >= 14 && iCode <= 23)
        return 6;
    return -1;
}

// A count outside an order's limit is read as none.
int BoundedEditCopies(int iCopies)
{
    return iCopies < 0 || iCopies > tessel::intake::kMaxKioskCopies ? 0 : iCopies;
}

// "Copy" of the picture's ImageTable row; 0 when the file does not open or
// holds no such row.
int ReadEditModeCopy(const QString& strFolder, int iIndex)
{
    const QString strFile = strFolder + QStringLiteral("/ClientRecord.sqlite");
    if (!QFile::exists(strFile))
        return 0;
    int iCopies = 0;
    tessel::records::ScopedConnection connection(QStringLiteral("ItemCopies_Tessel"), strFile,
                                                 tessel::records::ConnectionSettings::All);
    if (connection.isOpen()) {
        QSqlQuery query(connection.db());
        query.prepare(QStringLiteral("SELECT Copy FROM 'ImageTable' WHERE ImageId = ?"));
        query.addBindValue(iIndex + 1);
        if (query.exec() && query.next())
            iCopies = query.value(0).toInt();
        iCopies = BoundedEditCopies(iCopies);
    }
    return iCopies;
}

const EditModeCopies& NoEditModeCopies()
{
    static const EditModeCopies none;
    return none;
}

} // namespace

EditModeCopies ReadEditModeCopies(MINILAB_WORK_INFO* pWork)
{
    EditModeCopies table;
    if (!pWork || pWork->iRunMode != 1)
        return table;
    table.boRead = true;
    const QString strFile = pWork->strClientRecordFolder + QStringLiteral("/ClientRecord.sqlite");
    if (!QFile::exists(strFile))
        return table;
    tessel::records::ScopedConnection connection(QStringLiteral("ItemCopiesTable_Tessel"), strFile,
                                                 tessel::records::ConnectionSettings::All);
    if (!connection.isOpen())
        return table;
    QSqlQuery query(connection.db());
    if (query.exec(QStringLiteral("SELECT ImageId, Copy FROM 'ImageTable'"))) {
        while (query.next()) {
            const int iId = query.value(0).toInt();
            // The first row of an id holds, as the single-row read does.
            if (!table.copies.contains(iId))
                table.copies.insert(iId, BoundedEditCopies(query.value(1).toInt()));
        }
    }
    return table;
}

bool GetItemImageInfo(MINILAB_IMAGE_INFO** ppInfo, MINILAB_WORK_INFO* pWork, int iIndex)
{
    return GetItemImageInfo(ppInfo, pWork, iIndex, NoEditModeCopies());
}

bool GetItemImageInfo(MINILAB_IMAGE_INFO** ppInfo, MINILAB_WORK_INFO* pWork, int iIndex,
                      const EditModeCopies& editCopies)
{
    if (!ppInfo || !pWork || !pWork->pItemList)
        return false;
    void* pData = nullptr;
    if (pWork->pItemList->GetItemData(iIndex, &pData) && pData) {
        *ppInfo = static_cast<MINILAB_IMAGE_INFO*>(pData);
        return true;
    }
    MINILAB_IMAGE_INFO* pDefault = *ppInfo;
    if (!pDefault)
        return false;
    switch (pWork->iRunMode) {
    case 0:
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            pDefault->iPrintCount[k] = pWork->boSize[k] ? pWork->iCopies[k] : 0;
            pDefault->iMattePrintCount[k] = 0;
        }
        break;
    case 1: {
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
            pDefault->iPrintCount[k] = pDefault->iMattePrintCount[k] = 0;
        const int iCopies = editCopies.boRead ? editCopies.copies.value(iIndex + 1, 0)
                                              : ReadEditModeCopy(pWork->strClientRecordFolder, iIndex);
        const int iSlot = SlotOfPrintSizeCode(pWork->iPaperCode);
        if (iSlot >= 0)
            pDefault->iPrintCount[iSlot] = iCopies;
        break;
    }
    case 2:
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
            pDefault->iPrintCount[k] = pDefault->iMattePrintCount[k] = 0;
        break;
    default:
        break;
    }
    return false;
}

int CountWorkPrints(MINILAB_WORK_INFO* pWork, int* p4x6, int* p5x7, int* p6x8, int* p6x9, int* p8x10,
                    int* p8x12, int* p6xN, bool boMatte)
{
    return CountWorkPrints(pWork, p4x6, p5x7, p6x8, p6x9, p8x10, p8x12, p6xN, boMatte, NoEditModeCopies());
}

int CountWorkPrints(MINILAB_WORK_INFO* pWork, int* p4x6, int* p5x7, int* p6x8, int* p6x9, int* p8x10,
                    int* p8x12, int* p6xN, bool boMatte, const EditModeCopies& editCopies)
{
    if (!pWork || !pWork->pItemList)
        return 0;
    // Copies outside an order's limit count nothing; the sums stay in int.
    auto bounded = [](int iCopies) { return iCopies < 0 || iCopies > tessel::intake::kMaxKioskCopies ? 0 : iCopies; };
    qint64 llSums[MINILAB_SIZE_SLOTS] = {};
    const int n = pWork->pItemList->GetItemCnt();
    for (int i = 0; i < n; ++i) {
        MINILAB_IMAGE_INFO local;
        InitImageProcessParam(&local);
        MINILAB_IMAGE_INFO* pInfo = &local;
        GetItemImageInfo(&pInfo, pWork, i, editCopies);
        if (!pInfo->bPass) {
            for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                llSums[k] += bounded(boMatte ? pInfo->iMattePrintCount[k] : pInfo->iPrintCount[k]);
        }
        ClearImageRecord(&local);
    }
    int sums[MINILAB_SIZE_SLOTS] = {};
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        sums[k] = int(std::min<qint64>(llSums[k], std::numeric_limits<int>::max() / 2));
    int* const counters[MINILAB_SIZE_SLOTS] = {p4x6, p5x7, p6x8, p6x9, p8x10, p8x12, p6xN};
    for (int* p : counters)
        if (p)
            *p = 0;
    if (pWork->strIDTemplate.isEmpty()) {
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
            if (counters[k])
                *counters[k] = sums[k];
        if (pWork->boTwoUp && p4x6)
            *p4x6 = (sums[0] + 1) / 2;
        return 0;
    }
    // A template whose window count is not known yet holds one picture per
    // page.
    const int iWindows = pWork->iIDPhotoCount > 0 ? pWork->iIDPhotoCount : 1;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        if (!pWork->boSize[k] || sums[k] <= 0)
            continue;
        const int iPages = (sums[k] + iWindows - 1) / iWindows;
        if (counters[k]) {
            *counters[k] = iPages;
            if (k == 0 && pWork->boTwoUp)
                *counters[k] = (iPages + 1) / 2;
        }
        return iPages;
    }
    return 0;
}

QString GetItemTemplatePath(MINILAB_WORK_INFO* pWork, int iIndex)
{
    if (!pWork)
        return QString();
    if (pWork->lstFunTemplates.isEmpty())
        return pWork->strIDTemplate;
    for (const MINILAB_FUN_TEMPLATE& entry : pWork->lstFunTemplates) {
        if (entry.iLastItem >= iIndex)
            return entry.strTemplatePath;
    }
    return QString();
}
