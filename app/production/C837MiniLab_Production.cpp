// The production pass of a printer: takes the printer's first job and
// produces it to its end on the calling print thread, one unit at a time,
// each unit handed to the main window and acknowledged before the next.
//
// Locks: the slot's locks are taken one at a time; only inside the queue
// lock, while a job is taken, are others taken, each alone and released at
// once. No lock is held while a message is sent, so the main window's
// handlers may take any of them. Every wait looks at the closing flag and
// the hold request, so a closing or holding station never leaves the thread
// waiting on the GUI thread.

#include "C837MiniLab.h"
#include "CPrintThread.h"
#include "KVTool5.h"
#include "MemoryPolicy.h"
#include "MinilabPrinter.h"
#include "PageComposition.h"
#include "PrintCursor.h"
#include "ProductionHooks.h"
#include "ProductionMessages.h"
#include "SystemDiagnosis.h"
#include "WindowMessages.h"
#include "WorkPrintCounts.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"

#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

using tessel::PostWindowMessage;
using tessel::SendWindowMessage;

namespace {

// A pass inside the pass gate, so that a settings reload can wait until
// every thread has left its pass and keep new ones out meanwhile.
class PassGuard
{
public:
    explicit PassGuard(PrintPassGate& gate) : m_gate(gate), m_bEntered(gate.Enter()) {}
    ~PassGuard()
    {
        if (m_bEntered)
            m_gate.Leave();
    }
    bool Entered() const { return m_bEntered; }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

private:
    PrintPassGate& m_gate;
    const bool m_bEntered;
};

bool PicturePrints(CRecordData& records, MINILAB_WORK_INFO* pWork, int k, int iSizeSlot)
{
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* pInfo = &local;
    // The work's sizes (a picture without a record of its own prints the
    // work's copies of them) change as the jobs of other sizes end, under
    // the work lock.
    records.WithWorkLocked([&] { GetItemImageInfo(&pInfo, pWork, k); });
    const bool bPrints = !pInfo->bPass && pInfo->iPrintCount[iSizeSlot] > 0;
    ClearImageRecord(&local);
    return bPrints;
}

} // namespace

bool C837MiniLab::SendJobToQuenda(int iPrinterIndex)
{
    if (iPrinterIndex < 0 || iPrinterIndex >= MINILAB_PRINTER_SLOTS)
        return false;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iPrinterIndex];
    PassGuard pass(m_passGate);
    if (!pass.Entered()) {
        // A settings reload is changing the printer table: no pass now.
        if (slot.pPrintThread)
            slot.pPrintThread->SleepMs(50);
        return false;
    }
    // Nothing to do with what the pass read: the printer holds until the GUI
    // thread changes that and clears the hold; unless it did so already
    // after the pass began (it changes what the pass reads before it wakes
    // the thread), and the next pass reads it anew.
    TakePrinterWake(iPrinterIndex);
    auto hold = [&] {
        tessel::production::PassHoldHook(iPrinterIndex);
        HoldPrinterSlotUnlessWoken(slot);
    };
    auto holdRequested = [&] { return PrintThreadControl(iPrinterIndex, 3); };

    // A. Taking the job.
    if (slot.iPrinterIndex < 0 || slot.iPrinterIndex >= MINILAB_PRINTER_SLOTS || !m_pPrintAgent) {
        hold();
        return false;
    }
    const QString strSerial = slot.strSerial;
    MINILAB_JOB_INFO* pJob = nullptr;
    MINILAB_PRINT_CURSOR cursor;
    {
        // The printer table changes only while no pass runs (the settings
        // reload closes the pass gate and waits), so a thread looks it up
        // under its queue lock and copies what composition needs.
        QWriteLocker queue(&slot.queueLock);
        auto it = m_setting.m_hashPrinters.find(strSerial);
        if (it == m_setting.m_hashPrinters.end() || it->property.lstJobs.isEmpty()) {
            queue.unlock();
            hold();
            // The queue ran empty after work: the pictures the heaps kept
            // for the next units go back to the system.
            if (slot.boWorkedSinceIdle) {
                slot.boWorkedSinceIdle = false;
                tessel::GiveBackFreedMemory();
            }
            return false;
        }
        bool bPaused = false;
        {
            QReadLocker paused(&slot.pauseLock);
            bPaused = !slot.hashPaused.isEmpty() && slot.hashPaused.value(strSerial, false);
        }
        if (bPaused) {
            queue.unlock();
            hold();
            return false;
        }
        QList<MINILAB_JOB_INFO*>& lstJobs = it->property.lstJobs;
        slot.boWorkedSinceIdle = true;
        tessel::KeepFreedMemoryForWork();
        SortJobPointers(lstJobs);
        pJob = lstJobs.first();
        // A job that an earlier pass left at a unit's end (a settings reload
        // held it) goes on after the copies acknowledged then: every unit
        // handed over was acknowledged and counted before that pass ended.
        int iDoneBefore = 0;
        if (pJob->boStarted) {
            QReadLocker progress(&slot.progressLock);
            iDoneBefore = pJob->iPrinted;
        }
        {
            QWriteLocker state(&slot.stateLock);
            slot.pCurrentJob = pJob;
            slot.boUnitPending = false;
            slot.boReadyForUnit = true;
            slot.iDoneCount = iDoneBefore;
            // The slot's last page is its current job's: the page an earlier
            // job left there belongs to a job the main window may have
            // deleted since, and a job that makes no page (its pictures all
            // skipped) ends without one.
            slot.iLastPageIndex = -1;
        }
        {
            QWriteLocker current(&slot.currentJobLock);
            slot.iUnitCounter = 0;
        }
        {
            QWriteLocker map(&slot.hashLock);
            slot.hashJobMap.clear();
        }
        slot.iLastThumbItem = -1;
        slot.iIndexPageCount = 0;
        slot.iIndexPage = 0;
        {
            QWriteLocker end(&slot.endOfTicketLock);
            slot.boEndOfTicket = false;
        }
        bool bResume = false;
        {
            QReadLocker resume(&slot.resumeLock);
            bResume = slot.boResumeRequest;
        }
        if (!bResume) {
            QWriteLocker saved(&slot.savedPositionLock);
            slot.iSavedImageIndex = 0;
            slot.iSavedCopyIndex = 0;
            slot.iSavedDoneCount = 0;
        } else {
            int iImage = 0, iCopy = 0, iDone = 0;
            {
                QWriteLocker saved(&slot.savedPositionLock);
                slot.boResuming = true;
                iImage = slot.iSavedImageIndex;
                iCopy = slot.iSavedCopyIndex;
                iDone = slot.iSavedDoneCount;
            }
            {
                QWriteLocker position(&slot.positionLock);
                pJob->iImageIndex = iImage;
                pJob->iCopyIndex = iCopy;
            }
            {
                QWriteLocker state(&slot.stateLock);
                slot.iDoneCount = iDone;
            }
            {
                QWriteLocker resume(&slot.resumeLock);
                slot.iResumeKind = 0;
                slot.boResumeRequest = false;
            }
        }
        pJob->boStarted = true;
        cursor.dwVidPid = it->kvPrinterInfo5.dwVidPid;
        cursor.boPrintMode2 = it->property.boPrintMode2;
        cursor.stColour = it->property;
        cursor.stColour.lstJobs.clear();
    }

    bool bWithdrawn = false;
    {
        QReadLocker withdraw(&slot.menuLock);
        bWithdrawn = pJob->boWithdrawn;
    }
    if (bWithdrawn) {
        QWriteLocker queue(&slot.queueLock);
        {
            QWriteLocker state(&slot.stateLock);
            slot.pCurrentJob = nullptr;
        }
        bool bEmpty = true;
        auto it = m_setting.m_hashPrinters.find(strSerial);
        if (it != m_setting.m_hashPrinters.end()) {
            it->property.lstJobs.removeOne(pJob);
            bEmpty = it->property.lstJobs.isEmpty();
        }
        delete pJob;
        queue.unlock();
        if (bEmpty)
            hold();
        return true;
    }

    // B. The slot's own plug-in objects, created on first need and kept.
    CKVTool5 tool;
    if (!slot.pMonScene) {
        slot.pMonScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvMonScene5")));
        if (slot.pMonScene)
            slot.pMonScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);
    }
    if (!slot.pImgRW)
        slot.pImgRW = static_cast<CKvImgRW5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvImgRW5")));
    if (!slot.pTextDoc)
        slot.pTextDoc = static_cast<CKVTextDoc5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvTextDoc5")));
    if (!slot.pTBMap)
        slot.pTBMap = static_cast<CKVTBMap5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKVTBMap5")));
    if (!slot.pBIP)
        slot.pBIP = static_cast<CKVBIP5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKVBIP5")));

    // C. Preparing the job. The ticket id is the station's own counter.
    slot.uiTicketID = 0;
    MINILAB_WORK_INFO* pWork = pJob->pWork;
    const int iSizeSlot = SizeClassOfCode(pJob->iSizeCode);
    const bool bProduce = pJob->iCount > 0 && !pJob->boCancelled && pWork && pWork->pItemList && pWork->iState != 3;
    const bool bIndexPrint = pWork && pWork->boIndexSplit;
    auto printedCount = [&] {
        QReadLocker progress(&slot.progressLock);
        return pJob->iPrinted.load();
    };
    auto doneCount = [&] {
        QReadLocker state(&slot.stateLock);
        return slot.iDoneCount;
    };
    auto currentJob = [&] {
        QReadLocker state(&slot.stateLock);
        return slot.pCurrentJob;
    };
    auto resumeRequested = [&] {
        QReadLocker resume(&slot.resumeLock);
        return slot.boResumeRequest;
    };
    auto pausedNow = [&] {
        QReadLocker paused(&slot.pauseLock);
        return !slot.hashPaused.isEmpty() && slot.hashPaused.value(pJob->strPrinterSerial, false);
    };
    const quint32 uiWindow = slot.jobProperty.dwWindowID;
    auto sleep50 = [&] {
        if (slot.pPrintThread)
            slot.pPrintThread->SleepMs(50);
        else
            QThread::msleep(50);
    };

    if (bProduce) {
        const int n = pWork->pItemList->GetItemCnt();
        cursor.iLastPhotoIndex = 0;
        if (!pWork->strIDTemplate.isEmpty() && iSizeSlot >= 0) {
            for (int k = n - 1; k >= 0; --k) {
                if (PicturePrints(m_recordData, pWork, k, iSizeSlot)) {
                    cursor.iLastPhotoIndex = k;
                    break;
                }
            }
        }
        {
            QReadLocker queue(&slot.queueLock);
            if (!m_setting.m_hashPrinters.contains(pJob->strPrinterSerial))
                return false;
        }
        uint32_t uiTicket = 0;
        while (uiTicket == 0)
            uiTicket = ++m_uiTicketCounter;
        slot.uiTicketID = uiTicket;
        slot.lstPageFiles.clear();
        slot.lstIndexThumbs.clear();
        if (bIndexPrint) {
            int m = 0;
            if (iSizeSlot >= 0)
                for (int k = 0; k < n; ++k)
                    m += PicturePrints(m_recordData, pWork, k, iSizeSlot) ? 1 : 0;
            slot.iIndexPageCount = (m + 27) / 28;
            slot.iIndexPage = 0;
        }
        {
            QWriteLocker progress(&slot.progressLock);
            pJob->iIndexSheets = bIndexPrint ? slot.iIndexPageCount : 0;
        }
        slot.boPageAcked = false;
        cursor.iPrinterIndex = iPrinterIndex;
        cursor.pJob = pJob;
        cursor.pWork = pWork;
        cursor.pItemList = pWork->pItemList;
        cursor.pJobProperty = &slot.jobProperty;
        bool bLastPaused = pausedNow();
        if (pJob->strOrderSN.isEmpty())
            createOrderFolder(pJob);

        // D. The unit loop. Complete compares with at least: copies of
        // photos that cannot be read are counted as done, so the count may
        // pass the job count.
        const int iTarget = pJob->iCount + (bIndexPrint ? slot.iIndexPageCount : 0);
        auto complete = [&] { return !currentJob() || doneCount() >= iTarget; };
        for (;;) {
            if (complete())
                break;
            bool bProceed = true;
            for (;;) {
                const bool bPaused = pausedNow();
                bProceed = !bPaused || pJob->boCancelled || holdRequested() || pWork->iState == 3 || m_boClosing ||
                           resumeRequested();
                if (bPaused != bLastPaused && !m_boClosing) {
                    if (!bPaused) {
                        SendWindowMessage(uiWindow, WM_JOB_ROW_ENABLE, pJob->uiJobId, 0, nullptr, &slot.boStopRequest);
                        bLastPaused = false;
                    } else if ((currentJob() && printedCount() == doneCount()) || pJob->iErrorState == 1) {
                        SendWindowMessage(uiWindow, WM_JOB_ROW_ENABLE, pJob->uiJobId, 1, nullptr, &slot.boStopRequest);
                        bLastPaused = true;
                    }
                }
                if (bProceed)
                    break;
                sleep50();
            }
            while (IsPrinterSlotFlag1(iPrinterIndex) && bProceed && !resumeRequested() && !m_boClosing) {
                bProceed = !holdRequested() && !pJob->boCancelled;
                if (bProceed)
                    sleep50();
            }
            SetPrinterSlotFlag1(iPrinterIndex, true);
            if (m_boClosing || holdRequested() || pJob->boCancelled || complete() || resumeRequested())
                break;
            bool bComposed = false;
            if (IsPrinterSlotFlag2(iPrinterIndex)) {
                const int iItems = pWork->pItemList->GetItemCnt();
                if (bIndexPrint && pJob->iCount <= doneCount()) {
                    // Index pages follow once every photo copy is
                    // acknowledged, also when the photos were produced in an
                    // earlier pass. Each page stands for one sheet.
                    {
                        QWriteLocker position(&slot.positionLock);
                        pJob->iCopyIndex = 1;
                    }
                    ComposeIndexPage(&cursor);
                    cursor.iProducedCopies += 1;
                    bComposed = true;
                } else {
                    while (pJob->iImageIndex < iItems && !m_boClosing) {
                        if (ComposePrintUnit(&cursor) == 1) {
                            cursor.iProducedCopies += pJob->iCopyIndex;
                            bComposed = true;
                            break;
                        }
                    }
                    if (!bComposed && pJob->iImageIndex >= iItems && ComposeWaitingTwoUpSheet(&cursor) == 1) {
                        cursor.iProducedCopies += pJob->iCopyIndex;
                        bComposed = true;
                    } else if (!bComposed && pJob->iImageIndex >= iItems) {
                        // The photos ran out before the job count was
                        // reached (photos passed over or unreadable since
                        // the job was made): the rest is counted as
                        // skipped, so that the job completes and ends.
                        const int iMissing = pJob->iCount - doneCount();
                        if (iMissing > 0) {
                            CountSkippedPrints(slot, pJob, iMissing,
                                               NotMadeLine(QString(), SizeClassName(iSizeSlot), iMissing), -1,
                                               true);
                            InsertSystemDiagnosis(m_strDataFolder, kSystemCodePrintsSkipped,
                                                  QStringLiteral("%1 %2: %3 of %4")
                                                      .arg(pJob->strOrderSN, SizeClassName(iSizeSlot))
                                                      .arg(iMissing)
                                                      .arg(pJob->iCount));
                        }
                    }
                }
            }
            if (bComposed) {
                const quint32 uiPage = slot.jobProperty.dwCustomIndex;
                SetPrinterSlotValue(iPrinterIndex, int(uiPage) - 1);
                PostWindowMessage(uiWindow, WM_TICKET_STATUS, slot.uiTicketID, 4);
                PostWindowMessage(uiWindow, WM_PAGE_STATUS, 1, uiPage);
                PostWindowMessage(uiWindow, WM_PAGE_STATUS, 6, uiPage);
            } else {
                // Nothing was handed over in this turn, so nothing will be
                // acknowledged: the unit slot is free again.
                SetPrinterSlotFlag1(iPrinterIndex, false);
            }
            if (!bProceed)
                break;
        }
    }

    // E. The end of the job.
    for (;;) {
        if (!currentJob() || m_boClosing)
            break;
        const int iTarget = pJob->iCount + (bIndexPrint ? slot.iIndexPageCount : 0);
        const bool bDone = printedCount() >= iTarget;
        if (bDone || holdRequested() || (pJob->boCancelled && !slot.boPageError) || resumeRequested())
            break;
        sleep50();
    }
    if (slot.uiTicketID != 0 && !m_boClosing) {
        {
            QWriteLocker queue(&slot.queueLock);
            ticketStatusChanged(slot.uiTicketID, 2, 0);
        }
        int iKind = 0;
        {
            QReadLocker resume(&slot.resumeLock);
            iKind = slot.iResumeKind;
        }
        while (!holdRequested() && !slot.boPageAcked && !m_boClosing && (iKind == 2 || !resumeRequested()))
            sleep50();
    }
    if (m_boClosing)
        return true;
    if (resumeRequested()) {
        slot.completionLock.lockForWrite();
        slot.completionLock.unlock();
        return true;
    }
    const uint32_t uiTicket = slot.uiTicketID;
    // The main window may delete the job on this message; it is not touched
    // afterwards.
    SendWindowMessage(uiWindow, WM_JOB_FINISHED, pJob->uiJobId, quintptr(iPrinterIndex), nullptr, &slot.boStopRequest);
    pJob = nullptr;
    bool bEmpty = true;
    {
        QWriteLocker queue(&slot.queueLock);
        slot.lstPageFiles.clear();
        slot.lstIndexThumbs.clear();
        auto it = m_setting.m_hashPrinters.find(strSerial);
        bEmpty = it == m_setting.m_hashPrinters.end() || it->property.lstJobs.isEmpty();
    }
    if (bEmpty)
        hold();
    if (uiTicket == 0)
        return true;
    SendWindowMessage(uiWindow, WM_PRODUCTION_DONE, 0, 0, nullptr, &slot.boStopRequest);
    return true;
}
