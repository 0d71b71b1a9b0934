// The main window's printer-slot accessors: each forwards to the slot
// operation of the same name (MinilabPrinterSlot.h), which takes the lock.

#include "C837MiniLab.h"

#include "CPrintThread.h"

bool C837MiniLab::PrintThreadControl(int iPrinterIndex, int iOp)
{
    const bool bResult = PrinterSlotControl(m_printerSlot[iPrinterIndex], iOp);
    // A cleared hold starts the held thread's next pass at once.
    if (iOp == 4)
        WakePrintThread(iPrinterIndex);
    return bResult;
}

void C837MiniLab::WakePrintThread(int iPrinterIndex)
{
    if (CPrintThread* pThread = m_printerSlot[iPrinterIndex].pPrintThread)
        pThread->Wake();
}

bool C837MiniLab::TakePrinterWake(int iPrinterIndex) { return TakePrinterSlotWake(m_printerSlot[iPrinterIndex]); }

void C837MiniLab::SetPrinterSlotFlag1(int iPrinterIndex, bool bValue)
{
    ::SetPrinterSlotFlag1(m_printerSlot[iPrinterIndex], bValue);
    // A freed unit slot: its producer looks for its next unit at once.
    if (!bValue)
        WakePrintThread(iPrinterIndex);
}

bool C837MiniLab::IsPrinterSlotFlag1(int iPrinterIndex) { return ::IsPrinterSlotFlag1(m_printerSlot[iPrinterIndex]); }

void C837MiniLab::SetPrinterSlotFlag2(int iPrinterIndex, bool bValue)
{
    ::SetPrinterSlotFlag2(m_printerSlot[iPrinterIndex], bValue);
}

bool C837MiniLab::IsPrinterSlotFlag2(int iPrinterIndex) { return ::IsPrinterSlotFlag2(m_printerSlot[iPrinterIndex]); }

void C837MiniLab::SetPrinterSlotValue(int iPrinterIndex, int iPageIndex)
{
    ::SetPrinterSlotValue(m_printerSlot[iPrinterIndex], iPageIndex);
}

int C837MiniLab::GetLastPageIndex(int iPrinterIndex) { return ::GetLastPageIndex(m_printerSlot[iPrinterIndex]); }

int C837MiniLab::LookupPageIndex(int iPrinterIndex) { return ::LookupPageIndex(m_printerSlot[iPrinterIndex]); }

void C837MiniLab::CountJobAttempt(int iPrinterIndex, MINILAB_JOB_INFO* pJob, bool bUnitDone)
{
    ::CountJobAttempt(m_printerSlot[iPrinterIndex], pJob, bUnitDone);
}

void C837MiniLab::CountPrinterAttempt(int iPrinterIndex, bool bUnitDone)
{
    ::CountPrinterAttempt(m_printerSlot[iPrinterIndex], bUnitDone);
}

void C837MiniLab::AdvanceJobPosition(int iPrinterIndex, MINILAB_JOB_INFO* pJob, bool bNextImage)
{
    ::AdvanceJobPosition(m_printerSlot[iPrinterIndex], pJob, bNextImage);
}

void C837MiniLab::AdvanceSavedPosition(int iPrinterIndex, bool bNextImage)
{
    ::AdvanceSavedPosition(m_printerSlot[iPrinterIndex], bNextImage);
}

void C837MiniLab::moveFileFinish(QString) {}
