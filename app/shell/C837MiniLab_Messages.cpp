// The producers' messages in the GUI thread: page progress and status
// texts, the unit acknowledgement that lets a producer compose its next
// unit, page completion with the printed counts, the real quantities and
// the ".finish" marker, the kiosk pictures' "FinishPrinted" record, the end
// of a job, and the clean-up once nothing is left to print.

#include "C837MiniLab.h"

#include "KVTool5.h"
#include "ProductionMessages.h"
#include "RecordsConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QWriteLocker>

namespace {

// Messages the handler takes besides the producers' own: a key press on the
// main window, and a page error of a print-side sender.
constexpr unsigned int WM_KEYDOWN_MESSAGE = 0x0100;
constexpr unsigned int WM_PAGE_ERROR = 0x5599;
constexpr unsigned int PAGE_STATUS_STARTED = 1;
constexpr unsigned int PAGE_STATUS_DONE = 6;

bool ValidSlot(int i) { return i >= 0 && i < MINILAB_PRINTER_SLOTS; }

// A page's own files: its unit's image file when it is the unit's last
// page, and its further files. Missing files are simply not deleted.
void DeletePageFiles(const MINILAB_PAGE_INFO& page)
{
    if (page.boLastOfUnit && !page.strImagePath.isEmpty())
        QFile::remove(page.strImagePath);
    for (const QString& strFile : page.lstFiles)
        QFile::remove(strFile);
}

} // namespace

bool C837MiniLab::winEvent(uint uiMessage, quintptr wParam, quintptr lParam, qintptr* pResult)
{
    switch (uiMessage) {
    case WM_KEYDOWN_MESSAGE:
        return wParam == 0x1B;
    case WM_PAGE_STATUS:
        if (wParam == PAGE_STATUS_STARTED)
            OnPageProgress(int(lParam) - 1);
        else if (wParam == PAGE_STATUS_DONE)
            OnPageDone(int(lParam) - 1);
        return true;
    case WM_PAGE_ERROR: {
        const int iResult = OnPrintError(int(wParam) - 1, uint(lParam), 0, 1);
        if (pResult)
            *pResult = iResult;
        return true;
    }
    case WM_JOB_FINISHED:
        return OnJobFinished(uint32_t(wParam), int(lParam));
    case WM_PRODUCTION_DONE:
        ConsoleUpdateConfigurationButton();
        return true;
    case WM_JOB_ROW_ENABLE:
        if (MINILAB_JOB_INFO* pJob = FindJobById(uint32_t(wParam)))
            ConsoleSetJobRowEnabled(pJob, lParam != 0);
        return true;
    case WM_TICKET_STATUS:
        ticketStatusChanged(uint(wParam), uint(lParam), 100);
        return true;
    default:
        return false;
    }
}

bool C837MiniLab::PausedOfJob(int iSlot, const MINILAB_JOB_INFO* pJob)
{
    if (!ValidSlot(iSlot) || !pJob)
        return false;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iSlot];
    QReadLocker locker(&slot.pauseLock);
    return slot.hashPaused.value(pJob->strPrinterSerial, false);
}

void C837MiniLab::ticketStatusChanged(uint ticketID, uint status, uint info)
{
    // 1: no slot holds ticket 0 (it means "no job").
    if (ticketID == 0)
        return;
    int i = 0;
    while (i < MINILAB_PRINTER_SLOTS && m_printerSlot[i].uiTicketID != ticketID)
        ++i;
    if (i == MINILAB_PRINTER_SLOTS)
        return;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[i];
    auto setReleaseOnDone = [&](bool bValue) {
        QWriteLocker locker(&slot.releaseUnitLock);
        slot.boReleaseUnitOnDone = bValue;
    };
    switch (status) {
    case 0:
        if (info >= 1 && info <= 5) {
            SetPrinterSlotFlag1(i, false);
            OnPrintError(LookupPageIndex(i), info, ticketID, 3);
        }
        setReleaseOnDone(info == 6);
        break;
    case 2: {
        // The end of the slot's job; the print thread calls this itself.
        const int p = GetLastPageIndex(i);
        MINILAB_PAGE_INFO page;
        bool bValid = false;
        {
            QReadLocker locker(&m_pageLock);
            if (p >= 0 && p < m_lstPages.size() && m_lstPages.at(p)) {
                page = *m_lstPages.at(p);
                bValid = true;
            }
        }
        // Only a page of the slot's current job is looked into: a page
        // record outlives its job, which the job end deletes.
        MINILAB_JOB_INFO* pCurrent = nullptr;
        {
            QReadLocker locker(&slot.stateLock);
            pCurrent = slot.pCurrentJob;
        }
        bValid = bValid && pCurrent && page.pJob == pCurrent;
        if (bValid && ValidSlot(page.iPrinterIndex) && ValidSlot(m_printerSlot[page.iPrinterIndex].iPrinterIndex) &&
            page.pJob && page.pJob->pWork && page.pJob->boCancelled &&
            m_setting.m_hashPrinters.contains(page.strPrinterSerial) && slot.boPageError) {
            DeletePageFiles(page);
            slot.boPageError = false;
        }
        slot.boPageAcked = true;
        break;
    }
    case 4: {
        if (info != 100)
            break;
        const int p = GetLastPageIndex(i);
        OnPageProgress(p);
        MINILAB_PAGE_INFO page;
        bool bValid = false;
        {
            QReadLocker locker(&m_pageLock);
            if (p >= 0 && p < m_lstPages.size() && m_lstPages.at(p)) {
                page = *m_lstPages.at(p);
                bValid = true;
            }
        }
        MINILAB_JOB_INFO* pJob = nullptr;
        {
            QWriteLocker locker(&slot.stateLock);
            pJob = slot.pCurrentJob;
            slot.iPagesSent += pJob ? pJob->iPagesInUnit : 1;
            // The unit is acknowledged: its copies count as done for the
            // producer, whose completion test reads the done count.
            if (bValid && page.pJob == pJob && pJob) {
                QReadLocker position(&slot.positionLock);
                slot.iDoneCount += pJob->iCopyIndex;
            }
        }
        // The job moves on by the unit: to the next picture after the
        // picture's last unit, else to the next copy.
        if (bValid && pJob && page.pJob == pJob) {
            AdvanceJobPosition(i, pJob, page.boLastOfUnit);
            AdvanceSavedPosition(i, page.boLastOfUnit);
        }
        CountLastPage(i);
        SetPrinterSlotFlag2(i, true);
        SetPrinterSlotFlag1(i, false);
        setReleaseOnDone(false);
        break;
    }
    case 5:
        OnPageProgress(int(info) - 1);
        break;
    case 7: {
        OnPageDone(int(info) - 1);
        bool bRelease = false;
        {
            QReadLocker locker(&slot.releaseUnitLock);
            bRelease = slot.boReleaseUnitOnDone;
        }
        if (bRelease)
            SetPrinterSlotFlag1(i, false);
        break;
    }
    case 8:
        OnPrintError(LookupPageIndex(i), info, ticketID, 2);
        break;
    case 9:
        OnPrintError(LookupPageIndex(i), info, ticketID, 1);
        break;
    default:
        break;
    }
}

void C837MiniLab::OnPageProgress(int iPageIndex)
{
    // 1, 2
    MINILAB_PAGE_INFO page;
    {
        QReadLocker locker(&m_pageLock);
        if (iPageIndex < 0 || iPageIndex >= m_lstPages.size() || !m_lstPages.at(iPageIndex))
            return;
        page = *m_lstPages.at(iPageIndex);
    }
    if (!ValidSlot(page.iPrinterIndex) || !ValidSlot(m_printerSlot[page.iPrinterIndex].iPrinterIndex) || !page.pJob ||
        !m_setting.m_hashPrinters.contains(page.strPrinterSerial))
        return;
    MINILAB_JOB_INFO* pJob = page.pJob;
    if (pJob->boCancelled || (pJob->iErrorState == 0 && pJob->iPriority == 0))
        return;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[page.iPrinterIndex];
    // 3, 4
    slot.boPageError = false;
    pJob->strStatus = PrintingStatusText(m_byLanguage, m_strAppFolder, pJob->iPrinted + 1, pJob->iCount,
                                         PausedOfJob(page.iPrinterIndex, pJob));
    // 5: a priority job starts; the others behind it move up.
    if (pJob->iPriority >= 1 && pJob->iPriority <= 9 && pJob->iPrinted == 0 && pJob->pPrinter) {
        QWriteLocker locker(&slot.queueLock);
        for (MINILAB_JOB_INFO* pOther : qAsConst(pJob->pPrinter->property.lstJobs))
            if (pOther && pOther->iPriority >= 2 && pOther->iPriority <= 9)
                --pOther->iPriority;
        if (pJob->iPriority == 1 && pJob->pPrinter->iPriorityCounter > 0)
            --pJob->pPrinter->iPriorityCounter;
    }
    // 6, 7
    pJob->iErrorState = 0;
    pJob->iPriority = 0;
    if (pJob->pWork)
        pJob->pWork->iPriority = 0;
    ConsoleRefreshJobList(false);
    ConsoleRepaint();
}

void C837MiniLab::OnPageDone(int iPageIndex)
{
    // 1
    MINILAB_PAGE_INFO page;
    {
        QReadLocker locker(&m_pageLock);
        if (iPageIndex < 0 || iPageIndex >= m_lstPages.size() || !m_lstPages.at(iPageIndex))
            return;
        page = *m_lstPages.at(iPageIndex);
    }
    // 3: an index-print page counts one sheet on its job; once no sent work
    // is left, the page list is done with, as after a photo page's job.
    if (page.iPrinterIndex < 0) {
        if (m_lstPrintWorks.isEmpty())
            ClearPages();
        ++m_iPagesCompleted;
        DeletePageFiles(page);
        MINILAB_JOB_INFO* pJob = page.pJob;
        if (!pJob)
            return;
        // The job's print thread reads its progress under its slot's lock.
        const int iSlot = pJob->pPrinter ? pJob->pPrinter->iSlotIndex : -1;
        int iPrinted = 0;
        int iSheets = 0;
        if (ValidSlot(iSlot)) {
            QWriteLocker progress(&m_printerSlot[iSlot].progressLock);
            iPrinted = ++pJob->iPrinted;
            iSheets = pJob->iIndexSheets;
        } else {
            iPrinted = ++pJob->iPrinted;
            iSheets = pJob->iIndexSheets;
        }
        // The job's last index sheet: its rows and its page are written, so
        // the folder is handed over now, its photos' rows counted before.
        // The order is stamped here too (again, when its last photo page
        // stamped it): its last photos may have given no page.
        if (iSheets > 0 && iPrinted >= pJob->iCount + iSheets && !pJob->boCancelled && !pJob->boWriteFailed &&
            !pJob->strOrderSN.isEmpty() && pJob->pWork) {
            int iServiceId = pJob->iServiceId;
            MINILAB_WORK_INFO* pWork = pJob->pWork;
            if (!pWork->strKioskName.isEmpty() && !pWork->lstOrderPapers.isEmpty() && pWork->lstOrderPapers.first())
                iServiceId = pWork->lstOrderPapers.first()->iServiceId;
            if (!m_recordData.WriteRealQuantity_Tessel(OrderDatabasePath(pJob), iServiceId, pJob, 0, true))
                OrderWriteFailed(pJob, OrderDatabasePath(pJob), QStringLiteral("the order cannot be stamped"));
            else if (!HandOverOrderFolder(pJob))
                OrderWriteFailed(pJob,
                                 JobPrintJobFolder(pJob) + QStringLiteral("/clientdata/order/") + pJob->strOrderSN +
                                     QStringLiteral(".finish"),
                                 QStringLiteral("the finish marker cannot be written"));
        }
        return;
    }
    // 4
    if (!ValidSlot(page.iPrinterIndex) || !ValidSlot(m_printerSlot[page.iPrinterIndex].iPrinterIndex)) {
        DeletePageFiles(page);
        return;
    }
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[page.iPrinterIndex];
    MINILAB_JOB_INFO* pJob = page.pJob;
    if (!m_setting.m_hashPrinters.contains(page.strPrinterSerial) || !pJob || !pJob->pWork) {
        DeletePageFiles(page);
        return;
    }
    MINILAB_WORK_INFO* pWork = pJob->pWork;
    QWriteLocker completion(&slot.completionLock);
    ++m_iPagesCompleted;
    // 2.1.1; the print thread counts skipped prints into the job too, under
    // the same lock.
    int iPrinted = 0;
    int iSheets = 0;
    {
        QWriteLocker locker(&slot.progressLock);
        iSheets = pJob->iIndexSheets;
        ++slot.iPagesDone;
        if (page.boLastOfUnit) {
            ++slot.iUnitsDone;
            slot.iPagesInUnit = 0;
        } else {
            ++slot.iPagesInUnit;
        }
        pJob->iPrinted += page.iCopies;
        iPrinted = pJob->iPrinted;
    }
    // The end of a job waits until its printed count is complete.
    WakePrintThread(page.iPrinterIndex);
    if (iPrinted < pJob->iCount) {
        pJob->strStatus = PrintingStatusText(m_byLanguage, m_strAppFolder, iPrinted + 1, pJob->iCount,
                                             PausedOfJob(page.iPrinterIndex, pJob));
        ConsoleRefreshJobList(false);
        ConsoleRepaint();
    }
    DeletePageFiles(page);
    const bool bComplete = pJob->iCount <= iPrinted;
    // A job with index sheets hands its folder over after its last sheet.
    const bool bHandOver = bComplete && iSheets == 0;
    // What the page adds to its order's rows: a work made from files counts
    // its job's row in the units the row's quantity has (a two-up sheet is
    // one); a kiosk order counts the prints of each of its papers, so a
    // two-up sheet counts each of its pictures into the row of its paper.
    QList<QPair<int, int>> lstCounts; // service id, prints
    auto add = [&](int iServiceId, int iPrints) {
        for (QPair<int, int>& entry : lstCounts)
            if (entry.first == iServiceId) {
                entry.second += iPrints;
                return;
            }
        lstCounts.append({iServiceId, iPrints});
    };
    auto paperOf = [&](int iItem) -> MINILAB_ORDER_PAPER_INFO* {
        for (MINILAB_ORDER_PAPER_INFO* pPaper : qAsConst(pWork->lstOrderPapers))
            if (pPaper && iItem < pPaper->iEndItem)
                return pPaper;
        return nullptr;
    };
    if (pWork->strKioskName.isEmpty()) {
        add(pJob->iServiceId, page.iCopies);
    } else if (!page.lstPrintItems.isEmpty()) {
        for (int iItem : page.lstPrintItems)
            if (MINILAB_ORDER_PAPER_INFO* pPaper = paperOf(iItem))
                add(pPaper->iServiceId, 1);
    } else if (MINILAB_ORDER_PAPER_INFO* pPaper = paperOf(page.iItemIndex)) {
        add(pPaper->iServiceId, page.iCopies);
    }
    // Every row is counted before the marker. Once a write of the job's
    // order folder failed, nothing more is counted into it and it gets no
    // marker: it stays unfinished.
    if (!lstCounts.isEmpty() && !pJob->boWriteFailed) {
        const QString strDatabase = OrderDatabasePath(pJob);
        bool bCounted = true;
        for (const QPair<int, int>& entry : qAsConst(lstCounts)) {
            if (!m_recordData.WriteRealQuantity_Tessel(strDatabase, entry.first, pJob, entry.second, bComplete)) {
                OrderWriteFailed(pJob, strDatabase, QStringLiteral("the real quantity cannot be written"));
                bCounted = false;
                break;
            }
        }
        // Every page is saved and counted: nothing writes the order's
        // records any more, and the folder is handed over.
        if (bCounted && bHandOver) {
            if (!HandOverOrderFolder(pJob))
                OrderWriteFailed(pJob,
                                 JobPrintJobFolder(pJob) + QStringLiteral("/clientdata/order/") + pJob->strOrderSN +
                                     QStringLiteral(".finish"),
                                 QStringLiteral("the finish marker cannot be written"));
        }
    }
    if (pWork->strKioskName.isEmpty())
        return;
    if (pWork->boMarkPrinted && !page.strKioskImageKey.isEmpty()) {
        QString strFolder = pWork->strOrderFolder;
        if (strFolder.endsWith(QLatin1Char('/')))
            strFolder.chop(1);
        const QString strName = strFolder.mid(strFolder.lastIndexOf(QLatin1Char('/')) + 1);
        const QString strInfoFolder = m_setting.m_strProcessImgFolder + QStringLiteral("/PrintedInfo");
        QDir().mkpath(strInfoFolder);
        CKVTool5 tool;
        // Every picture on the page is printed, both of a two-up sheet.
        const QStringList lstKeys = page.lstPrintKeys.isEmpty() ? QStringList{page.strKioskImageKey} : page.lstPrintKeys;
        for (const QString& strKey : lstKeys)
            if (!strKey.isEmpty())
                tool.WriteProfile(QStringLiteral("FinishPrinted"), strKey, QStringLiteral("1"),
                                  strInfoFolder + QLatin1Char('/') + strName + QStringLiteral(".xml"));
    }
}

void C837MiniLab::CountLastPage(int iPrinterIndex)
{
    const int p = GetLastPageIndex(iPrinterIndex);
    MINILAB_PAGE_INFO page;
    {
        QReadLocker locker(&m_pageLock);
        if (p < 0 || p >= m_lstPages.size() || !m_lstPages.at(p))
            return;
        page = *m_lstPages.at(p);
    }
    if (ValidSlot(page.iPrinterIndex) && ValidSlot(m_printerSlot[page.iPrinterIndex].iPrinterIndex) && page.pJob &&
        m_setting.m_hashPrinters.contains(page.strPrinterSerial))
        CountJobAttempt(iPrinterIndex, page.pJob, page.boLastOfUnit);
}

bool C837MiniLab::OnJobFinished(uint32_t uiJobId, int iPrinterIndex)
{
    // 1
    MINILAB_JOB_INFO* pJob = FindJobById(uiJobId);
    if (!ValidSlot(iPrinterIndex) || !pJob || !pJob->pWork)
        return false;
    bool bComplete = false;
    {
        QReadLocker progress(&m_printerSlot[iPrinterIndex].progressLock);
        bComplete = pJob->iPrinted >= pJob->iCount;
    }
    if (!bComplete && !pJob->boCancelled)
        return false;
    MINILAB_WORK_INFO* pWork = pJob->pWork;
    // The prints that were not made are told once, as the job ends; the
    // print thread waits in this message's send, so the box comes after it.
    QString strNotMade;
    {
        QWriteLocker progress(&m_printerSlot[iPrinterIndex].progressLock);
        QString strOrder = pJob->strOrderSN.isEmpty() ? QStringLiteral("(no order folder)") : pJob->strOrderSN;
        if (!pWork->strKioskName.isEmpty()) {
            const QString strData = QDir(pWork->strOrderFolder).dirName();
            if (!strData.isEmpty())
                strOrder += QStringLiteral(" (kiosk order %1)").arg(strData);
        }
        strNotMade = NotMadeMessage(strOrder, pJob->iNotMade, pJob->lstNotMade, pJob->dNotMadePrice);
        pJob->iNotMade = 0;
        pJob->lstNotMade.clear();
        pJob->dNotMadePrice = 0.0;
    }
    if (!strNotMade.isEmpty())
        TellOperatorLater(strNotMade);
    // A complete job whose last photos yielded no page still gets its order
    // stamped and its marker.
    if (bComplete && !pJob->boCancelled && !pJob->boWriteFailed && !pJob->strOrderSN.isEmpty() &&
        !QFileInfo::exists(JobPrintJobFolder(pJob) + QStringLiteral("/clientdata/order/") +
                           pJob->strOrderSN + QStringLiteral(".finish"))) {
        int iServiceId = pJob->iServiceId;
        if (!pWork->strKioskName.isEmpty() && !pWork->lstOrderPapers.isEmpty() && pWork->lstOrderPapers.first())
            iServiceId = pWork->lstOrderPapers.first()->iServiceId;
        if (!m_recordData.WriteRealQuantity_Tessel(OrderDatabasePath(pJob), iServiceId, pJob, 0, true))
            OrderWriteFailed(pJob, OrderDatabasePath(pJob), QStringLiteral("the order cannot be stamped"));
        else if (!HandOverOrderFolder(pJob))
            OrderWriteFailed(pJob, JobPrintJobFolder(pJob) + QStringLiteral("/clientdata/order"),
                             QStringLiteral("the finish marker cannot be written"));
    }
    // 2
    // Under the work lock: a print thread of another of the work's jobs may
    // be copying the work's jobs for its order rows right now.
    bool bSizeDone = false;
    const int k = SizeClassOfCode(pJob->iSizeCode);
    if (k >= 0) {
        m_recordData.WithWorkLocked([&] {
            if (pWork->pJobs[k] == pJob)
                pWork->pJobs[k] = nullptr;
            if (pWork->pMatteJobs[k] == pJob)
                pWork->pMatteJobs[k] = nullptr;
            if (!pWork->pJobs[k] && !pWork->pMatteJobs[k]) {
                pWork->boSize[k] = false;
                bSizeDone = true;
            }
        });
    }
    // 3
    for (int e = 0; e < pWork->lstPrinters.size(); ++e) {
        if (pWork->lstPrinters.at(e).strPrinterKey != pJob->strPrinterSerial)
            continue;
        if (bSizeDone)
            pWork->lstPrinters.removeAt(e);
        break;
    }
    // 4
    const bool bIndexSplit = pWork->boIndexSplit;
    // 5: the queue lock is taken here; the producer sends this message
    // without holding it.
    bool bWasQueued = false;
    if (MINILAB_PRINTER_INFO* pPrinter = pJob->pPrinter) {
        const int iSlot = ValidSlot(pPrinter->iSlotIndex) ? pPrinter->iSlotIndex : iPrinterIndex;
        QWriteLocker locker(&m_printerSlot[iSlot].queueLock);
        bWasQueued = pPrinter->property.lstJobs.removeOne(pJob);
    }
    if (bWasQueued && pJob->iPrinterIndex >= 0) {
        {
            QWriteLocker locker(&m_printerSlot[iPrinterIndex].stateLock);
            if (m_printerSlot[iPrinterIndex].pCurrentJob == pJob)
                m_printerSlot[iPrinterIndex].pCurrentJob = nullptr;
        }
        delete pJob;
    }
    // A kiosk work that ends with an order folder it could not write leaves
    // its order unprinted in the print-job folder: offered again at once,
    // to be printed once space is freed.
    bool bJobsLeft = false;
    for (int s = 0; s < MINILAB_SIZE_CLASSES; ++s)
        bJobsLeft = bJobsLeft || pWork->pJobs[s] || pWork->pMatteJobs[s];
    if (!bJobsLeft && pWork->boWriteFailed && !pWork->strKioskName.isEmpty() &&
        QFileInfo::exists(pWork->strOrderXml) &&
        !KioskOrderSharedWithOtherWork(pWork, &m_lstPrintWorks, &m_lstEditWorks))
        OfferKioskOrderAgain(pWork->strOrderXml);
    // 6, 7
    ConsoleRefreshJobList(false);
    if (m_lstPrintWorks.isEmpty() && !bIndexSplit)
        ClearPages();
    return true;
}

void C837MiniLab::ClearPages()
{
    {
        QWriteLocker locker(&m_pageLock);
        m_iPageCounter = 0;
        qDeleteAll(m_lstPages);
        m_lstPages.clear();
    }
    ClearRestoreFolder();
}

void C837MiniLab::ClearRestoreFolder()
{
    const QString strRestore = m_setting.m_strPrintJobTempFolder + QStringLiteral("/Restore");
    QDir dir(strRestore);
    if (!dir.exists())
        return;
    const QString strRoot = QFileInfo(strRestore).canonicalFilePath();
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        // Only real folders directly inside the restore folder go, with
        // everything in them; a link is removed as a link, never followed.
        if (entry.isSymLink()) {
            QFile::remove(entry.absoluteFilePath());
            continue;
        }
        if (QFileInfo(entry.canonicalFilePath()).absolutePath() != strRoot)
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
    QFile::remove(dir.filePath(QStringLiteral("log.xml")));
}
