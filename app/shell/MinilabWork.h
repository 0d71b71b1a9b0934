#ifndef MINILAB_WORK_H
#define MINILAB_WORK_H

// The records that carry a print order through the station:
// - MINILAB_WORK_INFO, a work: one order of pictures with its sizes, copies,
//   finish, template, chosen printers and, for a kiosk order, its order data;
// - MINILAB_JOB_INFO, a job: the prints of one size class and one copy set
//   of one work in the queue of one printer;
// - MINILAB_ORDER_PAPER_INFO, one job section of a kiosk order;
// - MINILAB_IDPHOTO_INFO, one photo window of an ID-photo template with its
//   reference lines.
// The per-picture record of a work's items is MINILAB_IMAGE_INFO
// (MinilabImageInfo.h).
//
// Size classes: seven print sizes in the fixed order 4x6, 5x7, 6x8, 6x9,
// 8x10, 8x12, 6xN; arrays over sizes keep this order and a job's size code is
// the bit 1 << index. Copy sets: every picture has a first set per size
// (printed with the work's finish; 8x10 and 8x12 never matte) and a second
// set that always prints matte, so a work has up to fourteen jobs.
//
// Ownership: the main window owns every work, in exactly one of its lists
// (open or sent); a printer queue owns its jobs. pWork, pPrinter, pJobs and
// pMatteJobs are plain references; every path that destroys a job first
// clears the work's pointer to it.

#include "MinilabImageInfo.h"
#include "MinilabPrinter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

class CKvListItem5;
struct tagKV_RefLine;
struct MINILAB_JOB_INFO;

// Size classes.
constexpr int MINILAB_SIZE_CLASSES = MINILAB_SIZE_SLOTS;
// "4x6", "5x7", "6x8", "6x9", "8x10", "8x12", "6xN" by size-class index.
const char* SizeClassName(int iIndex);
// The size code (bit) of a size class, 0 outside 0 to 6.
inline int SizeClassCode(int iIndex) { return iIndex >= 0 && iIndex < MINILAB_SIZE_CLASSES ? 1 << iIndex : 0; }
// The size class of a size code, -1 unless the code is exactly one of the
// seven bits.
int SizeClassOfCode(int iSizeCode);

// One photo window of an ID-photo template and its reference lines (window
// pixels). The work owns the record and both arrays.
struct MINILAB_IDPHOTO_INFO
{
    int iLineCount = 0;
    tagKV_RefLine* pLines = nullptr;     // iLineCount lines, null until set
    tagKV_RefLine* pViewLines = nullptr; // a copy of pLines the view moves, null until set
    int iWindowWidth = -1;
    int iWindowHeight = -1;
};

// A fun-template range: the template applies to the pictures up to
// iLastItem.
struct MINILAB_FUN_TEMPLATE
{
    int iLastItem = 0;
    QString strTemplatePath;
};

// One "Job%1" section of a kiosk order.
struct MINILAB_ORDER_PAPER_INFO
{
    // Pictures of the work once this section's were added: the section owns
    // the pictures from the previous entry's iEndItem (0 for the first) to
    // this value minus one.
    int iEndItem = 0;
    int iQuantity = 0;      // prints of the section, recomputed when the work is queued
    int iServiceId = -1;    // client-record service row, once production wrote it
    int iApplicationId = 0; // the section's "ApplicationId"
    int iPaperKind = 0;     // the section's PaperId: 1 to 7 give the size bit 1 << (n - 1)
    short shQuantity = 0;   // "Quantity" as read
    float fUnitPrice = 0.0f;
    float fPrice = 0.0f;
};

struct MINILAB_WORK_INFO
{
    MINILAB_WORK_INFO() = default;
    ~MINILAB_WORK_INFO();
    MINILAB_WORK_INFO(const MINILAB_WORK_INFO&) = delete;
    MINILAB_WORK_INFO& operator=(const MINILAB_WORK_INFO&) = delete;

    int iCopies[MINILAB_SIZE_CLASSES] = {}; // default copies for pictures without a record
    bool boMatte = false;                   // the first copy set prints matte
    int iFinishMode = 0;                    // finish choice 0 to 3; the service rows' Matte value
    bool boSize[MINILAB_SIZE_CLASSES] = {}; // the work has prints of this size class
    bool boTwoUp = false;                   // 4x6 prints go two to a sheet
    bool boMarkPrinted = false;             // kiosk pictures are recorded as printed (PNG thumbnails)
    bool boIndexSplit = false;
    // 1 open, 2 sent to the printers, 3 all jobs done; set by the GUI thread,
    // read by the print threads.
    std::atomic_int iState{1};
    // A file of one of its order folders could not be written (full disk):
    // the work's kiosk order is not moved into the printed backup. Set by
    // the print threads, read by the GUI thread.
    std::atomic_bool boWriteFailed{false};
    int iPriority = 10;                     // 10 until a page of one of its jobs is reported, then 0
    int iSentIndex = 0;                     // works in the sent list when this one was queued
    CKvListItem5* pItemList = nullptr;      // the pictures; owned
    int iPageStartItem = 0;                 // first item of the page the work was last shown at
    int iHoldImageIndex = -1;                   // picture whose setting is held, -1 none
    MINILAB_IMAGE_INFO* pHoldParam = nullptr;   // the held setting; owned
    int iPaperCode = 0;                         // print-size code 1 to 4 or 14 to 23; the service rows' PaperId
    // The kiosk order's own values ("JobInfo" keys).
    float fPrice = 0.0f;
    float fPriceWithoutTax = 0.0f;
    float fAdjust = 0.0f;
    float fTotalTax = 0.0f;
    float fTax1 = 0.0f;
    float fTax2 = 0.0f;
    float fTax3 = 0.0f;
    float fSurcharge = 0.0f;
    QString strTax1Name;
    QString strTax2Name;
    int iBusinessYear = 0;
    int iBusinessMonth = 0;
    int iBusinessDay = 0;
    int iYear = 0;
    int iMonth = 0;
    int iDay = 0;
    int iHour = 0;
    int iMinute = 0;
    int iIDPhotoCount = 0;  // photo windows of the ID-photo template (per-sheet count)
    int iPrintWidth = -1;   // print size of the template, -1 while unknown
    int iPrintHeight = -1;
    QList<MINILAB_IDPHOTO_INFO*> lstIDPhotos; // owned
    QString strIDTemplate;                    // template of the whole work
    QList<MINILAB_FUN_TEMPLATE> lstFunTemplates;
    QString strKioskName;   // not empty exactly for a kiosk work
    QString strOrderFolder; // data folder of a kiosk order, ending in "/"
    QString strOrderXml;    // the kiosk order file
    QString strDateFormat;  // date imprint format, empty for none
    QString strBarcode;
    QString strTimeStamp;   // "yyMMddhhmmsszzz" of creation; names the restore folder
    // A work resumed after a restart: the copy sets whose order folders were
    // finished before (bit size class, plus 8 for the second copy set of a
    // kiosk work); they are not queued again.
    unsigned int uiRestoredJobsDone = 0;
    // The restore folder named by strTimeStamp is this work's own: it wrote
    // it, or it was loaded again from it after a restart.
    bool boRestoreOwned = false;
    QString strPrintJobFolder; // the print-job folder when it was sent: its restore copy lies there
    QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters; // a job goes to the first entry whose paper group holds its size, else to the first entry
    int iRunMode = 0;                 // 0 normal, 1 "-Edit", 2 "-Job"
    QString strClientRecordFolder;    // edit and job mode: the folder of "ClientRecord.sqlite"
    QString strEditImageFolder;
    // Edit mode: the first unit number that no unit of the edited order has;
    // a picture added to the work is saved from it on (plus its index).
    int iEditUnitBase = 0;
    MINILAB_JOB_INFO* pJobs[MINILAB_SIZE_CLASSES] = {};      // first copy set, null when none or done
    MINILAB_JOB_INFO* pMatteJobs[MINILAB_SIZE_CLASSES] = {}; // second copy set
    QList<MINILAB_ORDER_PAPER_INFO*> lstOrderPapers;         // owned
};

// A new work printed from part of pWork (a page, one picture) over the item
// list pList: pWork's sizes and copies, finish and print flags, paper code,
// dates, ID-photo records (copies with reference lines of their own), kiosk
// order, printers and edit-image folder. The caller adds what its part
// keeps besides; everything else is as a new work has it.
MINILAB_WORK_INFO* NewPartWork(const MINILAB_WORK_INFO* pWork, CKvListItem5* pList);

// Releases what the work's item list holds (each item's MINILAB_IMAGE_INFO)
// and then the item list object itself, and nulls pItemList. Called by the
// work's destructor first, because the records are reached through the list.
void ReleaseWorkItemList(MINILAB_WORK_INFO* pWork);

// Whether a work other than pWork in either list (null lists skipped) names
// the same kiosk order file. A kiosk order split over works (the work and the
// one-picture work printed from it) moves only with the last of them.
bool KioskOrderSharedWithOtherWork(const MINILAB_WORK_INFO* pWork, const QList<MINILAB_WORK_INFO*>* pFirst,
                                   const QList<MINILAB_WORK_INFO*>* pSecond);
// The record attached to item index of the work's item list; null for a
// null work, a work without list, an index outside the list or an item
// without record.
MINILAB_IMAGE_INFO* WorkItemRecord(MINILAB_WORK_INFO* pWork, int index);

struct MINILAB_JOB_INFO
{
    // A new job takes a job id of its own, which no other live job has;
    // messages between threads carry this id, never the job's address.
    MINILAB_JOB_INFO();
    ~MINILAB_JOB_INFO();
    MINILAB_JOB_INFO(const MINILAB_JOB_INFO&) = delete;
    MINILAB_JOB_INFO& operator=(const MINILAB_JOB_INFO&) = delete;

    bool boStarted = false;     // a print thread has taken the job
    // Deleted, or its printer removed. Written by the GUI thread, read by
    // the print thread that produces the job.
    std::atomic_bool boCancelled{false};
    bool boWithdrawn = false;   // the work was taken back for editing
    bool boReprint = false;
    bool bDeleteLocked = false; // the console's delete button is locked for it
    int iUnitsDone = 0;         // counted by CountJobAttempt
    int iPagesInUnit = 0;
    int iPrinterIndex = -1;     // index of the printer slot
    int iPriority = 10;         // 10 normal, 1 to 9 put first, 0 once printing started
    int iSizeCode = 0;          // 1, 2, 4, 8, 16, 32 or 64
    // A scene file, database write or marker of its order folder failed: the
    // job stays unfinished (no marker, no further real quantity). Set by the
    // print thread or the GUI thread, whichever write failed first.
    std::atomic_bool boWriteFailed{false};
    std::atomic_int iErrorState{0}; // 0 none, 1 error reported, 2 waiting for the USB link (as boCancelled)
    int iLastError = 0;
    int iPrintsPerSheet = 0;    // 2 for two-up 4x6 jobs
    int iPrintCount = 0;        // two-up: the number of 4x6 prints
    int iCount = 0;             // sheets to print
    // Sheets counted as printed: the GUI thread counts finished pages, the
    // print thread the prints it has to skip.
    std::atomic_int iPrinted{0};
    // The prints counted above that were not made, and a line for each
    // photo of them (its path, size, prints and why), told to the operator
    // when the job ends. Written by the print thread, read and emptied by
    // the GUI thread, both under the slot's progressLock.
    int iNotMade = 0;
    QStringList lstNotMade;
    double dNotMadePrice = 0.0; // what the order was priced for them
    // Index sheets the job prints after its photos (0 without); set by the
    // print thread as it takes the job, read by the GUI thread, both under
    // the slot's progressLock. The order folder is handed over once they
    // are done too.
    int iIndexSheets = 0;
    int iTableRow = 0;          // row of the console's job table
    MINILAB_WORK_INFO* pWork = nullptr;
    int iServiceId = -1;        // client-record service row
    short shQuantity = 0;       // priced prints
    float fUnitPrice = 0.0f;
    float fPrice = 0.0f;
    QString strPrinterSerial;
    QString strKioskName;
    QString strQueueTime;       // "yyyy/M/d HH:mm:ss"
    QString strStatus;
    QString strDateFormat;
    MINILAB_PRINTER_INFO* pPrinter = nullptr;
    bool boMatte = false;
    bool boSecondSet = false;   // the job prints the work's second (matte) copy set
    int iFinishMode = 0;        // the work's finish (matte mode)
    QString strOrderSN;         // the order folder's name once production made it
    bool boOrderFolderMade = false; // production made that folder itself (print thread)
    QString strPrintJobFolder;  // the print-job folder its order folder was made in; all its files go there
    int iImageIndex = 0;        // production position: picture and copy
    int iCopyIndex = 0;
    const uint32_t uiJobId;     // never 0
};

// The live job with that id, or null (0, or a job already destroyed).
// Resolve ids in the thread that destroys jobs (the GUI thread); the lookup
// itself is safe from any thread.
MINILAB_JOB_INFO* FindJobById(uint32_t uiJobId);

#endif
