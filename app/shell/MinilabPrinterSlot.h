#ifndef MINILAB_PRINTER_SLOT_H
#define MINILAB_PRINTER_SLOT_H

// The production context of one printer: the main window holds four, one per
// printer index 0 to 3, for its whole life. The slot's print thread and the
// GUI thread share it through the accessors below and the slot's locks:
//
// | lock              | guards                                                        |
// |-------------------|---------------------------------------------------------------|
// | controlMutex      | boStopRequest, boHoldRequest, boWakeRequest                    |
// | stateLock (flags) | boUnitPending, boReadyForUnit, iLastPageIndex, iPagesSent,     |
// |                   | and the reading of pCurrentJob                                 |
// | queueLock         | the job queue of the printer record bound to the slot          |
// | jobCountLock      | the two page counters of a job record (CountJobAttempt)        |
// | pauseLock         | hashPaused                                                     |
// | positionLock      | a job's production position (AdvanceJobPosition)              |
// | menuLock          | held while the console's priority menu is open for a job       |
// | progressLock      | iPagesDone, iUnitsDone, iPagesInUnit; a job's iPrinted (atomic)|
// |                   | is read under it where it must agree with these                |
// | completionLock    | held for the whole of one page completion                      |
// | savedPositionLock | the saved position (AdvanceSavedPosition)                      |
// | hashLock          | hashJobMap                                                     |
// | resendLock, releaseUnitLock, resumeLock, endOfTicketLock: their fields    |
//
// No lock is recursive, so an accessor is never called with its own lock
// held; controlMutex is held only inside one PrinterSlotControl call and no
// other lock is taken under it. The slot's teardown releases nothing its
// pointer members refer to: the thread and the plug-in objects belong to the
// main window's reset routine.
//
// The unit handshake between the print thread and the GUI thread:
// 1. At a job's start the producer clears boUnitPending and sets
//    boReadyForUnit.
// 2. Before a unit it waits (50 ms steps) while boUnitPending is set, then
//    sets it.
// 3. While boReadyForUnit is set it composes the next unit; the composition
//    clears boReadyForUnit when the unit is ready.
// 4. It stores the page's index (SetPrinterSlotValue) and posts the page
//    messages.
// 5. The GUI thread handles the page and, on ticket status 4 with info 100,
//    sets boReadyForUnit and then clears boUnitPending, which lets the
//    producer go on.

#include "KvPrintRecords5.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

class CPrintThread;
class CKvImgRW5;
class CKVTextDoc5;
class CKvMonScene5;
class CKVTBMap5;
class CKVBIP5;
struct MINILAB_JOB_INFO;

constexpr int MINILAB_PRINTER_SLOTS = 4;

struct MINILAB_PRINTER_SLOT
{
    MINILAB_PRINTER_SLOT();
    MINILAB_PRINTER_SLOT(const MINILAB_PRINTER_SLOT&) = delete;
    MINILAB_PRINTER_SLOT& operator=(const MINILAB_PRINTER_SLOT&) = delete;

    // Changed under controlMutex; atomic so that a print thread's own check
    // between two steps never reads a torn or stale value.
    std::atomic_bool boStopRequest{false}; // the print thread is to end
    std::atomic_bool boHoldRequest{false}; // the print thread is to pause
    std::atomic_bool boWakeRequest{false}; // set when what the thread waits on changed; taken once
    bool boJobStarted = false;   // the producer started the slot's current job
    bool boTicketGranted = false;
    bool boJobFlag = false;
    std::atomic_bool boPageAcked{false}; // the current job's ticket is reported finished
    std::atomic_bool boPageError{false}; // a print error of this printer is pending
    bool boUnitPending = false;  // a unit was handed over and is not yet acknowledged
    bool boReadyForUnit = true;  // the producer may compose the next unit
    int iJobValue = 0;           // set to 0 at job start
    int iLastPageIndex = 0;      // page-list index of the page handed over last
    int iPrinterIndex = -1;      // the slot's own index 0 to 3 once bound, -1 when none
    int iLastThumbItem = -1;     // last picture rendered into the index thumbnails
    bool boWorkedSinceIdle = false; // a job was taken since the queue was last found empty (print thread)
    int iIndexPageCount = 1;     // pages of the current job's index print
    int iIndexPage = 0;          // index sheets drawn for the current job
    std::atomic<uint32_t> uiTicketID{0}; // id of the job in production, 0 when none (GUI and print thread)
    CPrintThread* pPrintThread = nullptr;
    CKvImgRW5* pImgRW = nullptr; // the producer's own plug-in objects, loaded on first use
    CKVTextDoc5* pTextDoc = nullptr;
    CKvMonScene5* pMonScene = nullptr;
    CKVTBMap5* pTBMap = nullptr;
    CKVBIP5* pBIP = nullptr;
    // All zero except dwSize 4096, dwSplEventId 999 and shCopies 1;
    // dwWindowID names the main window's message sink.
    KELV_JOB_PROPERTY5 jobProperty;
    QString strSerial;           // serial of the bound printer
    QString strQueueFolder;      // processing folder + "/Queue" + (index + 1)
    QHash<QString, bool> hashPaused; // per printer serial: paused, as the status texts see it
    QReadWriteLock queueLock;
    QReadWriteLock jobCountLock;
    QReadWriteLock pauseLock;
    QReadWriteLock stateLock;
    QReadWriteLock positionLock;
    QReadWriteLock menuLock;
    QMutex controlMutex;
    QList<QImage> lstIndexThumbs;  // index-print thumbnails of the current job
    // The print thread's decoding buffer: photos of one size are read into
    // the same pixels one after another instead of a fresh block each.
    QImage imgDecode;
    QStringList lstPageFiles;      // emptied at job start and job end
    MINILAB_JOB_INFO* pCurrentJob = nullptr;
    int iPagesSent = 0;            // pages of the current job handed over
    int iPagesDone = 0;            // pages of this printer completed
    int iUnitsDone = 0;            // completed print units
    int iPagesInUnit = 0;          // completed pages of the unit in progress
    int iDoneCount = 0;            // copies of the current job acknowledged
    int iSavedDoneCount = 0;       // the saved position
    int iSavedImageIndex = 0;
    int iSavedCopyIndex = 0;
    QReadWriteLock savedPositionLock;
    QReadWriteLock progressLock;
    QReadWriteLock completionLock;
    int iUnitCounter = 0;          // reset at job start
    QReadWriteLock currentJobLock;
    QReadWriteLock hashLock;
    QHash<int, int> hashJobMap;    // per printed count of the current job: its page's index
    bool boResuming = false;
    bool boResumeRequest = false;
    int iResumeKind = 0;           // 2 after a reprint
    QReadWriteLock resumeLock;
    bool boResend = false;         // reprint after error 0x7546, resend after a reconnect
    int iResendAction = 0;
    QReadWriteLock resendLock;
    bool boReleaseUnitOnDone = false; // a page completion also releases the unit handshake
    QReadWriteLock releaseUnitLock;
    bool boEndOfTicket = false;    // cleared at job start
    QReadWriteLock endOfTicketLock;
};

// Print-thread control over the slot, under controlMutex for the whole call:
// 0 requests a stop (true); 1 answers the stop request; 2 requests a hold
// (true); 3 answers the hold request; 4 clears both requests and marks the
// printer woken (true); any other operation changes nothing (true).
bool PrinterSlotControl(MINILAB_PRINTER_SLOT& slot, int iOp);
// Whether the printer was resumed since the last call; clears the mark.
bool TakePrinterSlotWake(MINILAB_PRINTER_SLOT& slot);
// The hold a pass asks for when what it read gave it nothing to do (an empty
// queue, a paused printer): it takes the wake mark instead when one came
// since the pass took it at its start (the GUI thread changed what the pass
// read and cleared the hold before this hold), so that the wake is not lost
// under a hold nobody clears. True when the hold was set.
bool HoldPrinterSlotUnlessWoken(MINILAB_PRINTER_SLOT& slot);

// The unit handshake flags and the last page index, under stateLock.
void SetPrinterSlotFlag1(MINILAB_PRINTER_SLOT& slot, bool bValue); // boUnitPending
bool IsPrinterSlotFlag1(MINILAB_PRINTER_SLOT& slot);
void SetPrinterSlotFlag2(MINILAB_PRINTER_SLOT& slot, bool bValue); // boReadyForUnit
bool IsPrinterSlotFlag2(MINILAB_PRINTER_SLOT& slot);
void SetPrinterSlotValue(MINILAB_PRINTER_SLOT& slot, int iPageIndex);
int GetLastPageIndex(MINILAB_PRINTER_SLOT& slot);

// The page index that hashJobMap holds for the current job's printed count;
// -1 without a current job or entry. Takes stateLock, then hashLock.
int LookupPageIndex(MINILAB_PRINTER_SLOT& slot);

// Counts a completed page of a job (jobCountLock): bUnitDone adds one to its
// units done and empties its pages in unit, else adds one page in unit. A
// null job does nothing.
void CountJobAttempt(MINILAB_PRINTER_SLOT& slot, MINILAB_JOB_INFO* pJob, bool bUnitDone);
// The same for the slot's own counts (progressLock).
void CountPrinterAttempt(MINILAB_PRINTER_SLOT& slot, bool bUnitDone);

// Counts iPrints prints of a job that will not be made (a photo that
// cannot be read, pictures passed over) as done, so that the job can end:
// the job's printed count (progressLock) and the slot's done count
// (stateLock). strWhat, when given, is the job's line for them in what the
// operator is told when the job ends (progressLock). iItem is the work's
// picture whose prints they are (-1: not known); what the order was priced
// for them is added to the job's not-made price (progressLock).
// In a two-up job (two prints to a sheet) iPrints are prints, and what is
// counted done is the sheets they no longer fill; bSheets: iPrints are
// sheets already (what a job's count still lacks when its photos ran out).
void CountSkippedPrints(MINILAB_PRINTER_SLOT& slot, MINILAB_JOB_INFO* pJob, int iPrints,
                        const QString& strWhat = QString(), int iItem = -1, bool bSheets = false);
// The prints a two-up job pairs onto its sheets: its prints less those not
// made (progressLock); its last sheet goes with one print when they are odd.
int TwoUpPrintsToMake(MINILAB_PRINTER_SLOT& slot, const MINILAB_JOB_INFO* pJob);
// What the order's price holds for one print of the job's picture iItem: a
// kiosk order's section of the picture (the price paid at the kiosk for its
// quantity), else the job's own price for its quantity; the unit price where
// no quantity was priced. -1 (or an item of no section): the job's first
// section of its size, else the job's own.
double PricePerPrint(const MINILAB_JOB_INFO* pJob, int iItem);
// "1 print", "3 prints".
QString PrintsText(int iPrints);
// Why a photo's prints were not made, as the screen and the rows both say
// it: "is gone" once its file no longer exists, else what the reader said
// of it ("cannot be read", "is damaged", "is too large", ...; strReason as
// the reader gives it, empty for "cannot be read"); a reason that says its
// own verb ("has changed since it was chosen ...", "cannot be framed: ...")
// is taken as it is.
QString NotMadeReason(const QString& strPhoto, const QString& strReason = QString());
// The line for prints not made: of the photo strPhoto ("…/p10.jpg (4x6, 3
// prints) is damaged"), or, without a photo, of photos that gave no print
// after the job was made.
QString NotMadeLine(const QString& strPhoto, const char* pszSize, int iPrints, const QString& strReason = QString());
// The diagnosis row's note for the same prints: "<order> 4x6: …/p10.jpg is
// damaged, 3 prints skipped".
QString NotMadeNote(const QString& strOrderSN, const char* pszSize, const QString& strPhoto, int iPrints,
                    const QString& strReason = QString());
// What the operator is told when a job ends with prints not made: the order,
// each line, how many prints, and what of the order's price they are (the
// order is billed for them: a reprint is not charged again); empty when
// every print was made.
QString NotMadeMessage(const QString& strOrder, int iNotMade, const QStringList& lstLines, double dPrice = 0.0);

// Moves a job's production position (positionLock): bNextImage goes to the
// next picture's first copy, else to the next copy. A null job does nothing.
void AdvanceJobPosition(MINILAB_PRINTER_SLOT& slot, MINILAB_JOB_INFO* pJob, bool bNextImage);
// The same on the slot's saved position (savedPositionLock).
void AdvanceSavedPosition(MINILAB_PRINTER_SLOT& slot, bool bNextImage);

#endif
