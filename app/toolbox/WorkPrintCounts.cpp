/*
 * Totals a work's prints or template pages per size slot and finds the template of a picture.
 * GetItemImageInfo yields either a picture's own record or a default filled by run mode,
 * SumWorkPrints adds these up, and CountersFromSums turns one kind of sums into the caller's
 * counters. Edit-mode copies come from a SQLite table, so a caller with many pictures does well to
 * call ReadEditModeCopies first and hand its result to the other calls.
 */
#include "WorkPrintCounts.h"

#include "CKvListItem5.h"
#include "EditModeUnits.h"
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
    // Codes 1 to 4 map to slots 0 to 3 and 14 to 23 share slot 6; no code leads to slots 4 and 5,
    // so an edit-mode work with any other code gets no default copies.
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

// "Copy" of unit iIndex's ImageTable row (ImageId iIndex + 1); 0 when the file does not open or
// holds no such row.
int ReadEditModeCopy(const QString& strFolder, int iIndex)
{
    const QString strFile = strFolder + QStringLiteral("/ClientRecord.sqlite");
    // SQLite by default creates a database file that it is asked to open, so a missing one is
    // ruled out first.
    if (!QFile::exists(strFile))
        return 0;
    int iCopies = 0;
    tessel::records::ScopedConnection connection(QStringLiteral("ItemCopies_Tessel"), strFile,
                                                 tessel::records::ConnectionSettings::All);
    if (connection.isOpen()) {
        // The query lives in this inner block so that it is gone before the connection closes; Qt
        // expects no query to outlive its connection.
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
    // boRead stays false in this shared table, which sends GetItemImageInfo to the database for
    // each edit-mode default.
    static const EditModeCopies none;
    return none;
}

} // namespace

EditModeCopies ReadEditModeCopies(MINILAB_WORK_INFO* pWork)
{
    EditModeCopies table;
    if (!pWork || pWork->iRunMode != 1)
        return table;
    // Set before the file is looked for, so a missing or unopenable database also counts as read:
    // every picture then gets 0 copies instead of a fresh attempt to open it.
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
    // The caller's pointer is redirected to the list's own record, not to a copy, so changes made
    // through it reach the work. The default record stays untouched.
    if (pWork->pItemList->GetItemData(iIndex, &pData) && pData) {
        *ppInfo = static_cast<MINILAB_IMAGE_INFO*>(pData);
        return true;
    }
    MINILAB_IMAGE_INFO* pDefault = *ppInfo;
    if (!pDefault)
        return false;
    // Only the copy counts are written; the other fields of the default record keep what the
    // caller put there.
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
        // The picture's own unit gives the row, whatever its place in the
        // work.
        const int iUnit = tessel::editmode::UnitNumberOfItem(pWork, iIndex);
        // A negative unit number means no unit and gives 0 without a lookup. Unit 0 is ImageId 1,
        // in the table as in the database, and an id absent from the table reads 0.
        const int iCopies = iUnit < 0               ? 0
                            : editCopies.boRead     ? editCopies.copies.value(iUnit + 1, 0)
                                                    : ReadEditModeCopy(pWork->strClientRecordFolder, iUnit);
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
    // In run mode 1 this opens the database once for every picture without a record of its own;
    // the form that takes a table avoids that.
    return CountWorkPrints(pWork, p4x6, p5x7, p6x8, p6x9, p8x10, p8x12, p6xN, boMatte, NoEditModeCopies());
}

namespace {

// The plain and the matte prints of every size over the work's pictures, in
// one pass (pictures passed over count nothing; copies outside an order's
// limit count nothing).
void SumWorkPrints(MINILAB_WORK_INFO* pWork, const EditModeCopies& editCopies, int plain[MINILAB_SIZE_SLOTS],
                   int matte[MINILAB_SIZE_SLOTS])
{
    // Records of the pictures' own reach this point unchecked, so the limit is applied here too. A
    // count beyond it becomes 0 and is not cut down to the limit.
    auto bounded = [](int iCopies) { return iCopies < 0 || iCopies > tessel::intake::kMaxKioskCopies ? 0 : iCopies; };
    // Summed in 64 bits, so that many pictures with high counts can't overflow before the cap
    // below.
    qint64 llPlain[MINILAB_SIZE_SLOTS] = {};
    qint64 llMatte[MINILAB_SIZE_SLOTS] = {};
    // One default record serves every picture without a record of its own:
    // GetItemImageInfo sets all of its counts by the run mode, or none of
    // them in every call.
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    const int n = pWork->pItemList->GetItemCnt();
    for (int i = 0; i < n; ++i) {
        // Must be set anew for each picture: GetItemImageInfo may have pointed it at the previous
        // picture's record, and the defaults would then be written into that record.
        MINILAB_IMAGE_INFO* pInfo = &local;
        GetItemImageInfo(&pInfo, pWork, i, editCopies);
        if (!pInfo->bPass) {
            for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
                llPlain[k] += bounded(pInfo->iPrintCount[k]);
                llMatte[k] += bounded(pInfo->iMattePrintCount[k]);
            }
        }
    }
    ClearImageRecord(&local);
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        // Capping at half the int range leaves room for the additions that round up in
        // CountersFromSums.
        plain[k] = int(std::min<qint64>(llPlain[k], std::numeric_limits<int>::max() / 2));
        matte[k] = int(std::min<qint64>(llMatte[k], std::numeric_limits<int>::max() / 2));
    }
}

// The counters and the result of CountWorkPrints from the sums of one kind.
int CountersFromSums(MINILAB_WORK_INFO* pWork, const int sums[MINILAB_SIZE_SLOTS], int* const counters[MINILAB_SIZE_SLOTS])
{
    int* const p4x6 = counters[0];
    // All counters are cleared first because the template branch fills one at most; the others
    // must not keep old values.
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        if (counters[k])
            *counters[k] = 0;
    if (pWork->strIDTemplate.isEmpty()) {
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
            if (counters[k])
                *counters[k] = sums[k];
        // Replaces the plain sum stored just above: 5 prints two-up take (5 + 1) / 2 = 3 sheets.
        if (pWork->boTwoUp && p4x6)
            *p4x6 = (sums[0] + 1) / 2;
        return 0;
    }
    // A template whose window count is not known yet holds one picture per
    // page.
    const int iWindows = pWork->iIDPhotoCount > 0 ? pWork->iIDPhotoCount : 1;
    // The lowest used slot with prints decides, and prints of later sizes are not counted.
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        if (!pWork->boSize[k] || sums[k] <= 0)
            continue;
        // 7 prints in 4 windows need (7 + 3) / 4 = 2 pages. With two-up in slot 0 the counter then
        // gets (2 + 1) / 2 = 1, while the returned value stays 2.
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

} // namespace

int CountWorkPrints(MINILAB_WORK_INFO* pWork, int* p4x6, int* p5x7, int* p6x8, int* p6x9, int* p8x10,
                    int* p8x12, int* p6xN, bool boMatte, const EditModeCopies& editCopies)
{
    if (!pWork || !pWork->pItemList)
        return 0;
    int plain[MINILAB_SIZE_SLOTS] = {};
    int matte[MINILAB_SIZE_SLOTS] = {};
    SumWorkPrints(pWork, editCopies, plain, matte);
    // The order here defines the slots and has to agree with SlotOfPrintSizeCode and with the
    // arrays of the image records.
    int* const counters[MINILAB_SIZE_SLOTS] = {p4x6, p5x7, p6x8, p6x9, p8x10, p8x12, p6xN};
    return CountersFromSums(pWork, boMatte ? matte : plain, counters);
}

void CountWorkPrintsBoth(MINILAB_WORK_INFO* pWork, int plain[MINILAB_SIZE_SLOTS], int matte[MINILAB_SIZE_SLOTS],
                         const EditModeCopies& editCopies)
{
    if (!pWork || !pWork->pItemList)
        return;
    // The sums need arrays of their own: CountersFromSums clears the counters before it reads the
    // sums, so summing straight into the caller's arrays would lose them.
    int sumsPlain[MINILAB_SIZE_SLOTS] = {};
    int sumsMatte[MINILAB_SIZE_SLOTS] = {};
    SumWorkPrints(pWork, editCopies, sumsPlain, sumsMatte);
    int* countersPlain[MINILAB_SIZE_SLOTS];
    int* countersMatte[MINILAB_SIZE_SLOTS];
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        countersPlain[k] = &plain[k];
        countersMatte[k] = &matte[k];
    }
    // The page totals returned here are dropped; with a template the pages are still found in the
    // counter of their size.
    CountersFromSums(pWork, sumsPlain, countersPlain);
    CountersFromSums(pWork, sumsMatte, countersMatte);
}

QString GetItemTemplatePath(MINILAB_WORK_INFO* pWork, int iIndex)
{
    if (!pWork)
        return QString();
    if (pWork->lstFunTemplates.isEmpty())
        return pWork->strIDTemplate;
    // The first match wins, so the ranges work only in ascending order of iLastItem. With last
    // items 3 and 9, picture 3 takes the first template, picture 4 the second and picture 10 none.
    for (const MINILAB_FUN_TEMPLATE& entry : pWork->lstFunTemplates) {
        if (entry.iLastItem >= iIndex)
            return entry.strTemplatePath;
    }
    return QString();
}
