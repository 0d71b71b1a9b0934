/*
 * Holds the lifetime rules of works and jobs, with the small lookups around them. A work is torn
 * down by its destructor and partly cloned by NewPartWork, which duplicates whatever the
 * destructor later deletes so that no two works free the same memory. A job enters a mutex-guarded
 * table while it is constructed and leaves it when destroyed, and FindJobById turns an id carried
 * between threads back into a pointer through that table. The size-class functions translate
 * between an index, its caption and its one-bit code.
 */
#include "MinilabWork.h"

#include "KvIDPhotoRecords.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

const char* SizeClassName(int iIndex)
{
    static const char* const names[MINILAB_SIZE_CLASSES] = {"4x6", "5x7", "6x8", "6x9", "8x10", "8x12", "6xN"};
    return iIndex >= 0 && iIndex < MINILAB_SIZE_CLASSES ? names[iIndex] : "";
}

int SizeClassOfCode(int iSizeCode)
{
    // Only an exact match counts: 16 is 1 << 4 and gives 4 (8x10), while 0, 128 or a combination
    // such as 3 matches no bit and falls through to -1.
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        if (iSizeCode == 1 << k)
            return k;
    }
    return -1;
}

MINILAB_WORK_INFO::~MINILAB_WORK_INFO()
{
    // The pictures' records are reached through the item list, so they go
    // before the list itself.
    ReleaseWorkItemList(this);
    if (pHoldParam) {
        ClearImageRecord(pHoldParam);
        delete pHoldParam;
        pHoldParam = nullptr;
    }
    // The jobs belong to the printer queues, so their pointers are dropped here and not deleted.
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        iCopies[k] = 0;
        pJobs[k] = nullptr;
        pMatteJobs[k] = nullptr;
    }
    // The photo record has no destructor of its own, so both line arrays must be freed before it;
    // an array never set is null, which delete[] accepts.
    for (MINILAB_IDPHOTO_INFO* photo : lstIDPhotos) {
        photo->iLineCount = 0;
        delete[] photo->pLines;
        delete[] photo->pViewLines;
        delete photo;
    }
    lstIDPhotos.clear();
    qDeleteAll(lstOrderPapers);
    lstOrderPapers.clear();
}

// ---------------------------------------------------------------------------
// Job ids: a process-wide table of the live jobs. Ids count up from 1,
// skip 0 when they wrap and skip every id still in use, so no two live jobs
// share an id and a message that outlives its job resolves to nothing.

namespace {

struct JobIdTable
{
    QMutex mutex;
    uint32_t next = 1;
    QHash<uint32_t, MINILAB_JOB_INFO*> live;
};

// The table is built on first use, so it exists before the first job takes an id, whatever the
// order of static initialization.
JobIdTable& Jobs()
{
    static JobIdTable table;
    return table;
}

uint32_t TakeJobId()
{
    JobIdTable& table = Jobs();
    QMutexLocker locker(&table.mutex);
    uint32_t id = table.next;
    while (id == 0 || table.live.contains(id))
        ++id;
    table.next = id + 1;
    // The id is reserved with a null pointer under the same lock that chose it, so another thread
    // cannot take it before the constructor enters the job's address. Until then a lookup of it
    // yields null.
    table.live.insert(id, nullptr);
    return id;
}

} // namespace

MINILAB_JOB_INFO::MINILAB_JOB_INFO() : uiJobId(TakeJobId())
{
    JobIdTable& table = Jobs();
    QMutexLocker locker(&table.mutex);
    table.live.insert(uiJobId, this);
}

MINILAB_JOB_INFO::~MINILAB_JOB_INFO()
{
    JobIdTable& table = Jobs();
    QMutexLocker locker(&table.mutex);
    table.live.remove(uiJobId);
}

MINILAB_JOB_INFO* FindJobById(uint32_t uiJobId)
{
    if (uiJobId == 0)
        return nullptr;
    JobIdTable& table = Jobs();
    QMutexLocker locker(&table.mutex);
    return table.live.value(uiJobId, nullptr);
}

bool KioskOrderSharedWithOtherWork(const MINILAB_WORK_INFO* pWork, const QList<MINILAB_WORK_INFO*>* pFirst,
                                   const QList<MINILAB_WORK_INFO*>* pSecond)
{
    // Works without an order file all have an empty path and would otherwise match one another.
    if (!pWork || pWork->strOrderXml.isEmpty())
        return false;
    for (const QList<MINILAB_WORK_INFO*>* pList : {pFirst, pSecond}) {
        if (!pList)
            continue;
        for (const MINILAB_WORK_INFO* pOther : *pList)
            if (pOther && pOther != pWork && pOther->strOrderXml == pWork->strOrderXml)
                return true;
    }
    return false;
}

// Needs a non-null pWork. The new work takes over pList, which its destructor releases.
MINILAB_WORK_INFO* NewPartWork(const MINILAB_WORK_INFO* pWork, CKvListItem5* pList)
{
    auto copyLines = [](const tagKV_RefLine* pLines, int iCount) -> tagKV_RefLine* {
        if (!pLines || iCount <= 0)
            return nullptr;
        auto* pCopy = new tagKV_RefLine[iCount];
        std::copy(pLines, pLines + iCount, pCopy);
        return pCopy;
    };
    auto* pNew = new MINILAB_WORK_INFO;
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        pNew->iCopies[k] = pWork->iCopies[k];
        pNew->boSize[k] = pWork->boSize[k];
    }
    pNew->iFinishMode = pWork->iFinishMode;
    pNew->boTwoUp = pWork->boTwoUp;
    pNew->boMarkPrinted = pWork->boMarkPrinted;
    pNew->boIndexSplit = pWork->boIndexSplit;
    pNew->pItemList = pList;
    // The paper code is kept: without it 6xN prints lose their length.
    pNew->iPaperCode = pWork->iPaperCode;
    pNew->iBusinessYear = pWork->iBusinessYear;
    pNew->iBusinessMonth = pWork->iBusinessMonth;
    pNew->iBusinessDay = pWork->iBusinessDay;
    pNew->iYear = pWork->iYear;
    pNew->iMonth = pWork->iMonth;
    pNew->iDay = pWork->iDay;
    pNew->iHour = pWork->iHour;
    pNew->iMinute = pWork->iMinute;
    pNew->iIDPhotoCount = pWork->iIDPhotoCount;
    pNew->iPrintWidth = pWork->iPrintWidth;
    pNew->iPrintHeight = pWork->iPrintHeight;
    for (const MINILAB_IDPHOTO_INFO* photo : pWork->lstIDPhotos) {
        // The record copy still points at the source's arrays; the next two statements must
        // replace both pointers, or both works would delete the same lines. Both arrays are copied
        // with iLineCount, so each must hold that many lines or be null.
        auto* pCopy = new MINILAB_IDPHOTO_INFO(*photo);
        pCopy->pLines = copyLines(photo->pLines, photo->iLineCount);
        pCopy->pViewLines = copyLines(photo->pViewLines, photo->iLineCount);
        pNew->lstIDPhotos.append(pCopy);
    }
    pNew->strIDTemplate = pWork->strIDTemplate;
    pNew->strKioskName = pWork->strKioskName;
    pNew->strOrderFolder = pWork->strOrderFolder;
    pNew->strOrderXml = pWork->strOrderXml;
    pNew->strDateFormat = pWork->strDateFormat;
    pNew->strBarcode = pWork->strBarcode;
    pNew->lstPrinters = pWork->lstPrinters;
    pNew->strEditImageFolder = pWork->strEditImageFolder;
    pNew->iEditUnitBase = pWork->iEditUnitBase;
    return pNew;
}
