// Printer and job control from the operator console: reprinting, pausing,
// resuming and removing a printer, deleting and moving jobs, and the locks
// that hold a work's printer queues still while the console's priority menu
// is open.

#include "C837MiniLab.h"

#include "CKvPrintAgent5.h"
#include <algorithm>

#include <QReadLocker>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QWriteLocker>

int C837MiniLab::FindPrinterSlot(QString strSerial)
{
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i)
        if (m_printerSlot[i].strSerial == strSerial)
            return i;
    return -1;
}

void C837MiniLab::reprintItem(int /*iPrinterIndex*/, MINILAB_JOB_INFO* pJobInfo)
{
    // 1
    if (!pJobInfo || !pJobInfo->pPrinter || uint(pJobInfo->pPrinter->iSlotIndex) > 3)
        return;
    const int s = pJobInfo->pPrinter->iSlotIndex;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[s];
    // 2, 3
    pJobInfo->strStatus =
        PrintingStatusText(m_byLanguage, m_strAppFolder, pJobInfo->iPrinted + 1, pJobInfo->iCount, PausedOfJob(s, pJobInfo));
    pJobInfo->iErrorState = 0;
    pJobInfo->boReprint = true;
    ConsoleRefreshJobList(false);
    // 4: a job held by the print-mode error prints again in print mode 1.
    if (uint(pJobInfo->iLastError) == 0x7546U) {
        const QString strConnection = QStringLiteral("repaintitem");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
            db.setDatabaseName(m_strDataFolder + QStringLiteral("/Printer.sqlite"));
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("UPDATE Printer SET PrintMode = 1 WHERE SerialNum_40 = ?"));
                query.addBindValue(pJobInfo->strPrinterSerial);
                query.exec();
                query.clear();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(strConnection);
        {
            // The print thread copies the printer's properties under its
            // slot's queue lock when it takes a job.
            QWriteLocker queue(&slot.queueLock);
            auto it = m_setting.m_hashPrinters.find(pJobInfo->strPrinterSerial);
            if (it != m_setting.m_hashPrinters.end())
                it->property.boPrintMode2 = false;
        }
        if (m_pPrintAgent)
            m_pPrintAgent->sendNextAction(slot.uiTicketID, 0);
        pJobInfo->iLastError = 0;
        {
            QWriteLocker locker(&slot.resendLock);
            slot.iResendAction = 2;
        }
        {
            QWriteLocker locker(&slot.resendLock);
            slot.boResend = true;
        }
        return;
    }
    // 5
    if (m_pPrintAgent)
        m_pPrintAgent->sendNextAction(slot.uiTicketID, 1);
}

void C837MiniLab::pausePrinter(QString strPrinterName, int /*iPrinerIndex*/, int iPrinterStatus, int /*iRibbonType*/)
{
    // 1
    const int s = FindPrinterSlot(strPrinterName);
    if (s < 0)
        return;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[s];
    // 2: the printer is removed from the station.
    if (iPrinterStatus == 3) {
        auto it = m_setting.m_hashPrinters.find(strPrinterName);
        if (it == m_setting.m_hashPrinters.end())
            return;
        {
            QWriteLocker locker(&slot.queueLock);
            for (MINILAB_JOB_INFO* pJob : qAsConst(it->property.lstJobs)) {
                if (!pJob)
                    continue;
                slot.boPageError = pJob->strStatus == m_strRelinkUsbText;
                pJob->boCancelled = true;
                const int k = SizeClassOfCode(pJob->iSizeCode);
                if (pJob->pWork && k >= 0)
                    pJob->pWork->boSize[k] = false;
            }
            // The records stay: their works and a running production still
            // refer to them. The station frees them at its end.
            for (MINILAB_JOB_INFO* pJob : qAsConst(it->property.lstJobs))
                if (pJob)
                    m_lstRemovedJobIds.append(pJob->uiJobId);
            it->property.lstJobs.clear();
        }
        ConsoleRefreshJobList(true);
        {
            QWriteLocker locker(&slot.pauseLock);
            slot.hashPaused.remove(strPrinterName);
        }
        StopPrintThread(s, true);
        m_hashPrinterPaused.remove(strPrinterName);
        return;
    }
    // 3: the printer's state first, then the thread's wake, so that a pass
    // that read the printer as paused does not hold it after this.
    const bool bPaused = iPrinterStatus == 1;
    m_hashPrinterPaused[strPrinterName] = bPaused;
    {
        QWriteLocker locker(&slot.pauseLock);
        slot.hashPaused[strPrinterName] = bPaused;
    }
    if (!bPaused && slot.pPrintThread)
        PrintThreadControl(s, 4);
    if (!bPaused) {
        MINILAB_JOB_INFO* pCurrent = nullptr;
        {
            QReadLocker locker(&slot.stateLock);
            pCurrent = slot.pCurrentJob;
        }
        if (pCurrent)
            ConsoleSetJobRowEnabled(pCurrent, false);
    }
    bool bRefresh = false;
    {
        QWriteLocker locker(&slot.queueLock);
        MINILAB_JOB_INFO* pCurrent = slot.pCurrentJob;
        if (pCurrent && !pCurrent->boCancelled && pCurrent->iErrorState == 0 &&
            pCurrent->strPrinterSerial == strPrinterName) {
            pCurrent->strStatus =
                PrintingStatusText(m_byLanguage, m_strAppFolder, pCurrent->iPrinted + 1, pCurrent->iCount, bPaused);
            bRefresh = true;
        }
    }
    if (bRefresh)
        ConsoleRefreshJobList(false);
}

void C837MiniLab::changePrinter(int /*iPrinterIndex*/, int /*iRibbonType*/, QString strPrinterName, bool bPausePrinter)
{
    const int s = FindPrinterSlot(strPrinterName);
    if (s < 0)
        return;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[s];
    QWriteLocker locker(&slot.pauseLock);
    if (!slot.hashPaused.contains(strPrinterName))
        slot.hashPaused.insert(strPrinterName, bPausePrinter);
}

void C837MiniLab::changeJobTable(int iPrinterIndex, MINILAB_JOB_INFO* pJobInfo, int /*iNewRibbonType*/)
{
    // 1
    if (!pJobInfo)
        return;
    // 2
    if (pJobInfo->iPrinterIndex >= 0 && pJobInfo->iPrinterIndex < MINILAB_PRINTER_SLOTS)
        m_printerSlot[pJobInfo->iPrinterIndex].boPageError = pJobInfo->strStatus == m_strRelinkUsbText;
    // 3: the failed page of a job in error goes with the job.
    if (iPrinterIndex >= 0 && iPrinterIndex < MINILAB_PRINTER_SLOTS && pJobInfo->iErrorState == 1) {
        MINILAB_PRINTER_SLOT& slot = m_printerSlot[iPrinterIndex];
        const int p = GetLastPageIndex(iPrinterIndex);
        bool bDeleted = false;
        {
            QReadLocker locker(&m_pageLock);
            if (p >= 0 && p < m_lstPages.size() && m_lstPages.at(p)) {
                const MINILAB_PAGE_INFO& page = *m_lstPages.at(p);
                if (page.boLastOfUnit && !page.strImagePath.isEmpty())
                    QFile::remove(page.strImagePath);
                for (const QString& strFile : page.lstFiles)
                    QFile::remove(strFile);
                bDeleted = true;
            }
        }
        if (bDeleted && m_pPrintAgent)
            m_pPrintAgent->sendNextAction(slot.uiTicketID, 0);
    }
    // 4
    if (pJobInfo->pPrinter && pJobInfo->iPriority >= 1 && pJobInfo->iPriority <= 9 &&
        pJobInfo->pPrinter->iPriorityCounter > 0)
        --pJobInfo->pPrinter->iPriorityCounter;
    // 5, 6: the job stays queued; production skips or ends it and the job
    // end removes it.
    pJobInfo->boCancelled = true;
    pJobInfo->iErrorState = 0;
    ConsoleRefreshJobRow(pJobInfo);
}

void C837MiniLab::moveJob(int /*iPrinterIndex*/, QString strPrinterName, int /*iMoveToPrinter*/, QString strMoveToPrinter,
                          int /*iThreadIndex*/, QList<MINILAB_JOB_INFO*> lstJobs)
{
    // 1
    const int iFrom = FindPrinterSlot(strPrinterName);
    const int iTo = FindPrinterSlot(strMoveToPrinter);
    if (iFrom < 0 || iTo < 0)
        return;
    // 2
    for (MINILAB_JOB_INFO* pJob : qAsConst(lstJobs)) {
        if (!pJob)
            continue;
        if (MINILAB_PRINTER_INFO* pFrom = pJob->pPrinter) {
            QWriteLocker locker(&m_printerSlot[iFrom].queueLock);
            const int p = pJob->iPriority;
            const int iTop = pFrom->iPriorityCounter >= 10 ? 9 : pFrom->iPriorityCounter;
            for (int v = p + 1; v <= iTop; ++v) {
                for (MINILAB_JOB_INFO* pOther : qAsConst(pFrom->property.lstJobs)) {
                    if (pOther && pOther->iPriority == v) {
                        pOther->iPriority = v - 1;
                        break;
                    }
                }
            }
            if (p != 10 && pFrom->iPriorityCounter > 0)
                --pFrom->iPriorityCounter;
            pFrom->property.lstJobs.removeOne(pJob);
        }
        if (MINILAB_WORK_INFO* pWork = pJob->pWork) {
            for (MINILAB_SELECT_PRINTER_INFO& choice : pWork->lstPrinters) {
                if (choice.strPrinterKey == strPrinterName) {
                    choice.strPrinterKey = strMoveToPrinter;
                    break;
                }
            }
        }
        pJob->strPrinterSerial = strMoveToPrinter;
        auto it = m_setting.m_hashPrinters.find(strMoveToPrinter);
        if (it != m_setting.m_hashPrinters.end()) {
            pJob->pPrinter = &it.value();
            pJob->iPrinterIndex = it->iPrinterIndex;
            {
                QWriteLocker locker(&m_printerSlot[iTo].queueLock);
                it->property.lstJobs.append(pJob);
            }
            const int c = std::min(it->iPriorityCounter + 1, 10);
            it->iPriorityCounter = c;
            pJob->iPriority = c;
        }
    }
    // 3
    if (PrintThreadControl(iTo, 3))
        PrintThreadControl(iTo, 4);
}

namespace {

// The slots of the printers of a work's jobs, each once, in size-class order
// (first copy set, then second).
QList<int> WorkJobSlots(MINILAB_WORK_INFO* pWork)
{
    QList<int> lstSlots;
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        for (MINILAB_JOB_INFO* pJob : {pWork->pJobs[k], pWork->pMatteJobs[k]}) {
            if (!pJob || !pJob->pPrinter)
                continue;
            const int s = pJob->pPrinter->iSlotIndex;
            if (s >= 0 && s < MINILAB_PRINTER_SLOTS && !lstSlots.contains(s))
                lstSlots << s;
        }
    }
    return lstSlots;
}

} // namespace

void C837MiniLab::preShowPriorityPrinterMenu(MINILAB_JOB_INFO* pJobInfo)
{
    if (!pJobInfo || !pJobInfo->pWork)
        return;
    // Each slot's menu lock once: the locks are not recursive.
    for (int s : WorkJobSlots(pJobInfo->pWork))
        m_printerSlot[s].menuLock.lockForWrite();
}

void C837MiniLab::destroyedPriorityPrinterMenu(MINILAB_JOB_INFO* pJobInfo, bool bEditTask)
{
    if (!pJobInfo || !pJobInfo->pWork)
        return;
    MINILAB_WORK_INFO* pWork = pJobInfo->pWork;
    // The slots the open menu locked, before the work's jobs change below.
    const QList<int> lstSlots = WorkJobSlots(pWork);
    if (bEditTask) {
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
            for (MINILAB_JOB_INFO** ppJob : {&pWork->pJobs[k], &pWork->pMatteJobs[k]}) {
                MINILAB_JOB_INFO* pJob = *ppJob;
                if (!pJob)
                    continue;
                // The console's editing has taken an unstarted job out of
                // its queue already.
                *ppJob = nullptr;
                if (!pJob->boStarted)
                    delete pJob;
            }
        }
    }
    for (int s : lstSlots)
        m_printerSlot[s].menuLock.unlock();
}
