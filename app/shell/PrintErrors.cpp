// Print errors: the error text of a printer error code, and the handling of
// a page error as the job's status text, its error state, a diagnosis row
// in the records database and, for a job deleted meanwhile, the skipping of
// the failed page.

#include "C837MiniLab.h"

#include "CKvPrintAgent5.h"
#include "KVTool5.h"
#include "PrinterStatusTable.h"
#include "ProgramLaunch.h"
#include "TranslateLookups.h"

#include <QFile>
#include <QReadLocker>

// The two parts are looked up under different dialog names and joined without a separator, so the
// prefix has to carry its own spacing.
QString C837MiniLab::PrintErrorText(unsigned char byLanguage, QString strAppFolder, QString strPrefix, QString strText)
{
    return CachedStatusTranslation(byLanguage, strAppFolder, QStringLiteral("CMainCtrlDialog"), strPrefix) +
           CachedStatusTranslation(byLanguage, strAppFolder, QStringLiteral("CPrintErrorDialog"), strText);
}

// Returns 1 when the error was taken for a job that is not cancelled, and 0 when the report was
// refused or the job is cancelled. The steps share the page copy: it yields the slot and the job,
// the job gets text and state, and the cancelled flag then decides between recording alone and
// skipping the page.
int C837MiniLab::OnPrintError(int iPageIndex, uint uiErrorCode, uint uiTicketID, int iKind)
{
    // 1
    MINILAB_PAGE_INFO page;
    {
        // The page is copied under the read lock, so the list is not locked during the slow steps
        // below. The copy still points to the same job.
        QReadLocker locker(&m_pageLock);
        if (iPageIndex < 0 || iPageIndex >= m_lstPages.size() || !m_lstPages.at(iPageIndex))
            return 0;
        page = *m_lstPages.at(iPageIndex);
    }
    // 2: an index sheet's record names no printer; the sheet is printed on
    // its job's printer, and its error belongs to that job like a photo's.
    MINILAB_JOB_INFO* pJob = page.pJob;
    // With a page index of -1 and a job on printer 2, the slot is 2.
    const int iSlot = page.iPrinterIndex < 0 && pJob ? pJob->iPrinterIndex : page.iPrinterIndex;
    // The cast turns a negative slot into a huge number, so one comparison admits exactly 0 to 3.
    if (uint(iSlot) > 3)
        return 0;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iSlot];
    // The code is stored in iLastError further down, so the first 0x7546 is handled and later
    // reports for that job stop here.
    if (slot.iPrinterIndex < 0 || slot.iPrinterIndex > 3 || !m_setting.m_hashPrinters.contains(page.strPrinterSerial) ||
        !pJob || uint(pJob->iLastError) == 0x7546U)
        return 0;
    // 3
    QString strStatus = pJob->strStatus;
    // A kind other than 1, 2 or 3 keeps the job's present text as the base.
    if (iKind == 2) {
        strStatus = m_strRelinkUsbText;
    } else if (iKind == 3) {
        strStatus = SendPageErrorText();
    } else if (iKind == 1) {
        if (uiErrorCode == 0) {
            strStatus = PrintErrorText(m_byLanguage, m_strAppFolder, QStringLiteral("Error: "), QString());
        } else {
            const char16_t* pszMessage = FindPrinterStatusMessage(uiErrorCode);
            // A code without a table message is shown as hexadecimal digits: 31 becomes "1f".
            if (!pszMessage)
                strStatus = PrintErrorText(m_byLanguage, m_strAppFolder, QStringLiteral("Error Code:"),
                                           QStringLiteral("%1").arg(qint32(uiErrorCode), 0, 16));
            else if (uiErrorCode == 0x7546U)
                strStatus = PrintErrorText(m_byLanguage, m_strAppFolder, QStringLiteral("Error: "),
                                           QStringLiteral("0x00007546"));
            else
                strStatus = PrintErrorText(m_byLanguage, m_strAppFolder, QStringLiteral("Error: "),
                                           QString::fromUtf16(pszMessage));
        }
    }
    // 4
    pJob->strStatus = strStatus + PrintingStatusText(m_byLanguage, m_strAppFolder, pJob->iPrinted + 1, pJob->iCount,
                                                     false);
    // 5
    pJob->iErrorState = iKind == 2 ? 2 : 1;
    pJob->iLastError = int(uiErrorCode);
    ConsoleRefreshJobList(false);
    // 8: the diagnosis row.
    auto record = [&](int iClearType) {
        // Without a kiosk name the row takes the job's own service id. Otherwise it takes that of
        // the first paper whose end item lies beyond the page's item: with end items 3 and 5, item
        // 3 belongs to the second paper. If no paper reaches that far, no row is written.
        MINILAB_WORK_INFO* pWork = pJob->pWork;
        if (!pWork || pWork->strKioskName.isEmpty()) {
            m_recordData.WritePrintError(int(uiErrorCode), pJob->iServiceId, pJob->iPrinted + 1, iClearType);
            return;
        }
        for (MINILAB_ORDER_PAPER_INFO* pPaper : qAsConst(pWork->lstOrderPapers)) {
            if (pPaper && pPaper->iEndItem > page.iItemIndex) {
                // With 4 printed and a quantity of 2, the number written is 4.
                m_recordData.WritePrintError(int(uiErrorCode), pPaper->iServiceId,
                                             pJob->iPrinted + 2 - pPaper->iQuantity, iClearType);
                return;
            }
        }
    };
    int iResult = 0;
    if (!pJob->boCancelled) {
        // 6
        iResult = 1;
        // Kind 2 writes no diagnosis row, here or in the cancelled branch.
        if (iKind != 2)
            record(1);
    } else {
        // 7
        SetPrinterSlotValue(iSlot, iPageIndex);
        if (iKind == 2) {
            slot.boPageError = true;
            slot.boPageAcked = false;
            if (m_pPrintAgent)
                m_pPrintAgent->deleteTicket(slot.uiTicketID);
        } else {
            // The page image goes only with the last page of its unit; the files in lstFiles go
            // with whichever page failed.
            if (page.boLastOfUnit && !page.strImagePath.isEmpty())
                QFile::remove(page.strImagePath);
            for (const QString& strFile : qAsConst(page.lstFiles))
                QFile::remove(strFile);
            if (m_pPrintAgent)
                m_pPrintAgent->sendNextAction(uiTicketID, 0);
            record(2);
        }
    }
    // 9
    ConsoleSetJobRowEnabled(pJob, iKind != 2);
    ConsoleRepaint();
    // 10
    if (iKind == 2)
        tessel::PauseMs(50);
    return iResult;
}
