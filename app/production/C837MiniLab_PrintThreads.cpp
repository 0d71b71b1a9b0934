// Stopping and holding the print threads.
//
// A print thread looks at its stop and hold requests between the steps of
// a pass and in every wait, and its sends to the main window give up once
// its stop request is set or the message window is closed, so a stop comes
// through within a few wait steps even while the thread was blocked in a
// send. A hold does not cut a send short: while the GUI thread waits for
// held threads it hands the waiting messages to their handler itself.

#include "C837MiniLab.h"
#include "ThreadHandOver.h"
#include "CPrintThread.h"
#include "CReceiveWinEvent.h"
#include "KVTool5.h"
#include "MemoryPolicy.h"
#include "OperatorWait.h"
#include "CKVBIP5.h"
#include "CKVTBMap5.h"
#include "CKVTextDoc5.h"
#include "CKvImgRW5.h"
#include "CKvMonScene5.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QReadWriteLock>
#include <QtGlobal>

#include <memory>

namespace {

// Deletes a job after taking it out of its work.
void DeleteJobOfWork(MINILAB_JOB_INFO* pJob)
{
    if (!pJob)
        return;
    if (MINILAB_WORK_INFO* pWork = pJob->pWork) {
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
            if (pWork->pJobs[k] == pJob)
                pWork->pJobs[k] = nullptr;
            if (pWork->pMatteJobs[k] == pJob)
                pWork->pMatteJobs[k] = nullptr;
        }
    }
    delete pJob;
}

// Long enough for the largest unit in composition and for SQLite's busy
// wait; a thread still inside its unit then is reported, and waited for to
// the unit's end (a unit is not cut: its files would be left half-written).
constexpr int kStopReportMs = 30000;

} // namespace

void C837MiniLab::StopPrintThread(int iPrinterIndex, bool bWait)
{
    if (iPrinterIndex < 0 || iPrinterIndex >= MINILAB_PRINTER_SLOTS)
        return;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iPrinterIndex];
    CPrintThread* pThread = slot.pPrintThread;
    if (!pThread || !bWait)
        return;
    PrintThreadControl(iPrinterIndex, 0);
    PrintThreadControl(iPrinterIndex, 2);
    if (!pThread->wait(QDeadlineTimer(kStopReportMs))) {
        qWarning("Print thread %d has not stopped within %d ms; waiting on.", iPrinterIndex, kStopReportMs);
        pThread->wait();
    }
    tessel::HandOverAcquire(pThread);
    delete pThread;
    slot.pPrintThread = nullptr;
}

void C837MiniLab::StopPrintThreadsAtEnd()
{
    // Every thread is asked before any is waited for, so that all end at the
    // end of the units they are making, not one printer after the other.
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i) {
        if (!m_printerSlot[i].pPrintThread)
            continue;
        PrintThreadControl(i, 0);
        PrintThreadControl(i, 2);
        WakePrintThread(i);
    }
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i) {
        MINILAB_PRINTER_SLOT& slot = m_printerSlot[i];
        if (!slot.pPrintThread)
            continue;
        StopPrintThread(i, true);
        if (!m_boClosing)
            continue;
        // The job the pass was in when it ended (it stays queued).
        MINILAB_JOB_INFO* pJob = nullptr;
        {
            QReadLocker state(&slot.stateLock);
            pJob = slot.pCurrentJob;
        }
        if (pJob)
            m_lstQuitNotes << QStringLiteral("printer %1 stopped at the end of its unit in order %2 (%3 of %4 printed)")
                                  .arg(slot.strSerial,
                                       pJob->strOrderSN.isEmpty() ? QStringLiteral("not yet made") : pJob->strOrderSN)
                                  .arg(pJob->iPrinted.load())
                                  .arg(pJob->iCount);
    }
}

void C837MiniLab::HoldAllPrintThreads()
{
    m_passGate.Close();
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i)
        if (m_printerSlot[i].pPrintThread)
            PrintThreadControl(i, 2);
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QMessageBox> pNotice;
    // The window stays painted; the operator's input is held and dropped,
    // with the busy cursor, as in every wait beside the event loop.
    tessel::OperatorInputHold hold;
    for (;;) {
        // A pass that is ending may be waiting on a send to this thread.
        if (m_pReceiveWinEvent)
            QCoreApplication::sendPostedEvents(m_pReceiveWinEvent->Sink());
        if (m_passGate.WaitIdle(10))
            break;
        // A pass can stay inside one unit for long (a picture on a stalled
        // share, a huge edited photo, a busy database); the reload waits
        // for it however long that is, and says so.
        if (!pNotice && timer.elapsed() >= m_iReloadHoldMs) {
            pNotice = std::make_unique<QMessageBox>(this);
            pNotice->setObjectName(QStringLiteral("ReloadWaitNotice"));
            pNotice->setWindowTitle(TranslateText(m_byLanguage, m_strAppFolder, QStringLiteral("Attention")));
            pNotice->setText(TranslateText(m_byLanguage, m_strAppFolder,
                                           QStringLiteral("The new printer settings are taken over once every "
                                                          "printer has finished the print it is making.\n"
                                                          "Please wait...")));
            pNotice->setStandardButtons(QMessageBox::NoButton);
            pNotice->setWindowModality(Qt::NonModal);
            pNotice->show();
        }
        QCoreApplication::processEvents();
    }
    // What the passes posted before they ended (the last unit's
    // acknowledgement and pages) is handled before the table changes.
    if (m_pReceiveWinEvent)
        QCoreApplication::sendPostedEvents(m_pReceiveWinEvent->Sink());
}

void C837MiniLab::ReleasePrintPasses() { m_passGate.Open(); }

void C837MiniLab::CarryJobsOver(QHash<QString, QList<MINILAB_JOB_INFO*>>& hashCarried)
{
    for (auto it = m_setting.m_hashPrinters.begin(); it != m_setting.m_hashPrinters.end(); ++it) {
        const QList<MINILAB_JOB_INFO*> lstJobs = hashCarried.take(it.key());
        for (MINILAB_JOB_INFO* pJob : lstJobs)
            pJob->pPrinter = &*it;
        it->property.lstJobs = lstJobs;
    }
    QList<MINILAB_JOB_INFO*> lstGone;
    for (const QList<MINILAB_JOB_INFO*>& lstJobs : qAsConst(hashCarried))
        lstGone += lstJobs;
    hashCarried.clear();
    {
        QWriteLocker locker(&m_pageLock);
        for (MINILAB_PAGE_INFO* pPage : qAsConst(m_lstPages)) {
            if (!pPage)
                continue;
            if (lstGone.contains(pPage->pJob))
                pPage->pJob = nullptr;
            auto it = m_setting.m_hashPrinters.find(pPage->strPrinterSerial);
            pPage->pPrinter = it == m_setting.m_hashPrinters.end() ? nullptr : &*it;
        }
    }
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i) {
        MINILAB_PRINTER_SLOT& slot = m_printerSlot[i];
        QWriteLocker state(&slot.stateLock);
        if (lstGone.contains(slot.pCurrentJob))
            slot.pCurrentJob = nullptr;
    }
    for (MINILAB_JOB_INFO* pJob : qAsConst(lstGone))
        DeleteJobOfWork(pJob);
}

void C837MiniLab::ReleaseQueuedJobs()
{
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i) {
        QWriteLocker state(&m_printerSlot[i].stateLock);
        m_printerSlot[i].pCurrentJob = nullptr;
    }
    {
        QWriteLocker pages(&m_pageLock);
        qDeleteAll(m_lstPages);
        m_lstPages.clear();
        m_iPageCounter = 0;
    }
    for (auto it = m_setting.m_hashPrinters.begin(); it != m_setting.m_hashPrinters.end(); ++it) {
        const QList<MINILAB_JOB_INFO*> lstJobs = it->property.lstJobs;
        it->property.lstJobs.clear();
        for (MINILAB_JOB_INFO* pJob : lstJobs)
            DeleteJobOfWork(pJob);
    }
    const QList<uint32_t> lstRemoved = m_lstRemovedJobIds;
    m_lstRemovedJobIds.clear();
    for (uint32_t uiJobId : lstRemoved) {
        MINILAB_JOB_INFO* pJob = FindJobById(uiJobId);
        if (!pJob)
            continue;
        // The work, when it is gone already, is not touched.
        if (!m_lstEditWorks.contains(pJob->pWork) && !m_lstPrintWorks.contains(pJob->pWork))
            pJob->pWork = nullptr;
        DeleteJobOfWork(pJob);
    }
}

void C837MiniLab::ReleasePrintThreadObjects(int iPrinterIndex)
{
    if (iPrinterIndex < 0 || iPrinterIndex >= MINILAB_PRINTER_SLOTS)
        return;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iPrinterIndex];
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&slot.pImgRW);
    tool.ReleaseRZ7Class(&slot.pTextDoc);
    tool.ReleaseRZ7Class(&slot.pMonScene);
    tool.ReleaseRZ7Class(&slot.pTBMap);
    tool.ReleaseRZ7Class(&slot.pBIP);
    tool.ReleaseRZ7Class(&m_pSaveScene[iPrinterIndex]);
    slot.imgDecode = QImage();
    tessel::GiveBackFreedMemory();
}

void C837MiniLab::loadBackendSetting()
{
    // The printer table's reload inside holds every print thread and
    // carries the queued jobs over (LoadPrinterTable).
    ReadBackendSettings();
    // The console's working copy of the folders and the language is
    // refreshed by the console once it holds one.
    m_strRelinkUsbText = TranslateText(m_byLanguage, m_strAppFolder, QStringLiteral("Try to relink USB!"));
}
