// Print errors: the error text of a printer error code, and the handling of
// a page error as the job's status text, its error state, a diagnosis row
// in the records database and, for a job deleted meanwhile, the skipping of
// the failed page.

#include "C837MiniLab.h"

#include "CKvPrintAgent5.h"
#include "KVTool5.h"
#include "ProgramLaunch.h"

#include <QDomDocument>
#include <QFile>
#include <QReadLocker>

namespace {

struct PRINT_ERROR_ROW
{
    uint32_t uiCode;
    const char16_t* pszMessage;
};

// The printer error table: a first row without message, the codes in table
// order, and the end row. Lookups start at the second row and take the
// first row of the code.
const PRINT_ERROR_ROW kPrintErrors[] = {
    {0x0U, u""},
    {0x13U, u"Write pointer is invalid."},
    {0x14U, u"Write Pipe is invalid."},
    {0x15U, u"WriteFile function error."},
    {0x16U, u"WriteFile time out."},
    {0x17U, u"Printer has no response."},
    {0x18U, u"Printer has no response."},
    {0x19U, u"Output data CRC error."},
    {0x1AU, u"Printer has no response."},
    {0x21U, u"Read header error."},
    {0x22U, u"Read length error."},
    {0x23U, u"Read pointer is invalid."},
    {0x24U, u"Read Pipe is invalid."},
    {0x25U, u"ReadFile function error."},
    {0x26U, u"ReadFile time out."},
    {0x27U, u"Printer has no response."},
    {0x28U, u"Printer has no response."},
    {0x29U, u"Printer response data CRC error."},
    {0x2AU, u"Printer has no response."},
    {0x42U, u"Read/Write pipe has been closed!"},
    {0x61U, u"Kernel error."},
    {0x62U, u"On Preheat"},
    {0x274DU, u"Connection refused."},
    {0x80U, u"Printer is off-line!!"},
    {0x11000002U, u"Data format error!"},
    {0x11000003U, u"Not support to query paper box type."},
    {0x11000004U, u"The track data has wrong character."},
    {0x11000005U, u"Connect magnetic stripe encoding module fail!"},
    {0x11000006U, u"Encoding magnetic stripe fail!"},
    {0x11000007U, u"Memory is not enough!!"},
    {0x11000008U, u"System resource is insufficient to print this page."},
    {0x11000009U, u"No embeded magnetic encoding module."},
    {0x1100000CU, u"Print data is blank."},
    {0x1100000FU, u"Table is too old."},
    {0x11000020U, u"Create print job fail."},
    {0x11000021U, u"The printer is not supported."},
    {0x100FEU, u"Paper roll mismatch!"},
    {0x300FEU, u"Printing system encountered buffer under run."},
    {0x301FEU, u"Command sequence error."},
    {0x302FEU, u"Nand flash unformatted."},
    {0x303FEU, u"Nand flash space is not enough."},
    {0x304FEU, u"Heating parameter table incompatible."},
    {0x502FEU, u"Dust box needs cleaned."},
    {0x30001U, u"SRAM error!"},
    {0x30101U, u"Cutter error!"},
    {0x30201U, u"ADC error!"},
    {0x30301U, u"NVRAM R/W error!"},
    {0x30302U, u"Check sum error - SDRAM!"},
    {0x30402U, u"DSP code check sum error!"},
    {0x30501U, u"Cam TPH error!"},
    {0x30601U, u"Cam pinch error!"},
    {0x30701U, u"Firmware write error!"},
    {0x30502U, u"Nvram CRC error!"},
    {0x30602U, u"Check sum error - SRAM!"},
    {0x30702U, u"Check sum error - FLASH!"},
    {0x30802U, u"Check sum error - wrong firmware!"},
    {0x30901U, u"ADC error in slave printer!"},
    {0x30A01U, u"Cam Platen error in slave printer!"},
    {0x30B01U, u"Nvram R/W error in slave printer!"},
    {0x30C02U, u"Nvram CRC error in slave printer!"},
    {0x30D02U, u"Check sum error in slave printer - SDRAM!"},
    {0x30E02U, u"Check sum error in slave printer - SRAM!"},
    {0x30F02U, u"Check sum error in slave printer - FLASH!"},
    {0x31002U, u"Check sum error in slave printer - wrong firmware!"},
    {0x31101U, u"Communication error with slave printer!"},
    {0x31201U, u"Nand flash error."},
    {0x31302U, u"Cutter error."},
    {0x50001U, u"Cover open/Ribbon cassette door open!"},
    {0x50101U, u"Cover open/Ribbon cassette door open!"},
    {0x80004U, u"Ribbon missing!"},
    {0x80103U, u"Out of ribbon!"},
    {0x80104U, u"Out of ribbon!"},
    {0x80105U, u"Printing fails!!"},
    {0x802FEU, u"Ribbon error!"},
    {0x803FEU, u"Ribbon is not authenticated yet"},
    {0x80204U, u"Ribbon missing in slave printer!"},
    {0x80303U, u"Ribbon out in slave printer!"},
    {0x80007U, u"Ribbon is just inserted."},
    {0x80207U, u"Ribbon is just inserted in slave printer."},
    {0x804FEU, u"Ribbon IC R/W error."},
    {0x805FEU, u"Ribbon IC R/W error in slave printer."},
    {0x806FEU, u"Unsupported ribbon."},
    {0x807FEU, u"Unsupported ribbon in slave printer."},
    {0x808FEU, u"Unknown ribbon."},
    {0x809FEU, u"Unknown ribbon in slave printer."},
    {0x30000U, u"Paper Jam!"},
    {0x3000FU, u"Paper Jam!"},
    {0x30100U, u"Paper Jam in paper path of slave printer!"},
    {0x30200U, u"Paper Jam in paper path (01)."},
    {0x30300U, u"Paper Jam in paper path (02)."},
    {0x30400U, u"Paper Jam in paper path (03)."},
    {0x30500U, u"Paper Jam in paper path (04)."},
    {0x30600U, u"Paper Jam in paper path (05)."},
    {0x30700U, u"Paper Jam in paper path (06)."},
    {0x30800U, u"Paper Jam in paper path (07)."},
    {0x30900U, u"Paper Jam in paper path (08)."},
    {0x30A00U, u"Paper Jam in paper path (09)."},
    {0x8000U, u"Paper out or feeding error."},
    {0x10008000U, u"Paper out or paper low."},
    {0x8008U, u"Paper box missing!"},
    {0x8U, u"Paper box missing!"},
    {0x8010U, u"Paper roll mismatch!"},
    {0x80200U, u"Ribbon type mismatch!"},
    {0x7538U, u"Attention:"},
    {0x7539U, u"Printer is at Mobile Mode!"},
    {0x7540U, u"Printer is at Standalone Mode!"},
    {0x7542U, u"Firmware error."},
    {0x7543U, u"Firmware error."},
    {0x7544U, u"Firmware error."},
    {0x7545U, u"Firmware error."},
    {0x7546U, u"Firmware error."},
    {0x100U, u"0100 Cover open."},
    {0x101U, u"0101 Cover open fail."},
    {0x200U, u"0200 IC chip missing."},
    {0x201U, u"0201 Ribbon missing."},
    {0x202U, u"0202 Ribbon mismatch 01."},
    {0x203U, u"0203 Security check fail."},
    {0x204U, u"0204 Ribbon mismatch 02."},
    {0x205U, u"0205 Ribbon mismatch 03."},
    {0x300U, u"0300 Ribbon out 01."},
    {0x301U, u"0301 Ribbon out 02."},
    {0x302U, u"0302 Printing fail."},
    {0x303U, u"0303 Ribbon out."},
    {0x304U, u"0304 Ribbon out."},
    {0x305U, u"0305 Printing fail."},
    {0x306U, u"0306 Printing fail."},
    {0x307U, u"0307 Printing fail."},
    {0x308U, u"0308 Printing fail."},
    {0x400U, u"0400 Paper out 01."},
    {0x401U, u"0401 Paper out 02."},
    {0x402U, u"0402 Paper not ready."},
    {0x500U, u"0500 Paper jam 01."},
    {0x501U, u"0501 Paper jam 02."},
    {0x502U, u"0502 Paper jam 03."},
    {0x503U, u"0503 Paper jam 04."},
    {0x504U, u"0504 Paper jam 05."},
    {0x600U, u"0600 Paper mismatch."},
    {0x700U, u"0700 Cam error 01."},
    {0x800U, u"0800 Cam error 02."},
    {0x900U, u"0900 NVRAM error."},
    {0x1000U, u"1000 IC chip error."},
    {0x1200U, u"1200 ADC error."},
    {0x1300U, u"1300 FW check error."},
    {0x1500U, u"1500 Cutter error."},
    {0x1U, u"Processing data...."},
    {0x2U, u"Sending data...."},
    {0x3U, u"Printing...."},
    {0x4U, u"End page...."},
    {0x5U, u" "},
    {0x6U, u"Starting Job..."},
    {0xA1U, u"Sending YYY...."},
    {0xA2U, u"Sending MMM...."},
    {0xA3U, u"Sending CCC...."},
    {0xA4U, u"Sending OOO...."},
    {0xA5U, u"Sending KKK...."},
    {0xF0000001U, u"Environment temperature is too low."},
    {0xF0000002U, u"Environment temperature is too high."},
    {0xF0000011U, u" Test AAAAA... "},
    {0xF0000012U, u" Test BBBBB... "},
    {0xF0000013U, u"Before WaitRelinkUsb.... "},
    {0xF0000014U, u"After WaitRelinkUsb.... "},
    {0xF0000020U, u"waiting to relink Usb...."},
    {0xF0000021U, u"waiting to relink Usb....| "},
    {0xF0000022U, u"waiting to relink Usb..../ "},
    {0xF0000023U, u"waiting to relink Usb....- "},
    {0xF0000024U, u"waiting to relink Usb....| "},
    {0xF0000025U, u"waiting to relink Usb....\\ "},
    {0xFFFFFFFFU, nullptr},
};

QString TranslateIn(unsigned char byLanguage, const QString& strAppFolder, QDomDocument* pDoc, bool* pLoaded,
                    const QString& strSection, const QString& strText)
{
    CKVTool5 tool;
    if (!*pLoaded) {
        tool.InitialTranslateDate(byLanguage, strAppFolder + QStringLiteral("/Translate"),
                                  QStringLiteral("Zelvio_Minilab"), pDoc);
        *pLoaded = true;
    }
    QString strOut;
    if (!tool.GetTranslateData(pDoc, strSection, strText, &strOut, nullptr, nullptr, QStringLiteral("Arial"), 12) ||
        strOut.isEmpty())
        return strText;
    return strOut;
}

} // namespace

// The number of message rows of the table (the first and the end row do
// not count).
int PrintErrorTableRows() { return int(sizeof kPrintErrors / sizeof kPrintErrors[0]) - 2; }

QString C837MiniLab::PrintErrorText(unsigned char byLanguage, QString strAppFolder, QString strPrefix, QString strText)
{
    QDomDocument doc;
    bool bLoaded = false;
    return TranslateIn(byLanguage, strAppFolder, &doc, &bLoaded, QStringLiteral("CMainCtrlDialog"), strPrefix) +
           TranslateIn(byLanguage, strAppFolder, &doc, &bLoaded, QStringLiteral("CPrintErrorDialog"), strText);
}

int C837MiniLab::OnPrintError(int iPageIndex, uint uiErrorCode, uint uiTicketID, int iKind)
{
    // 1
    MINILAB_PAGE_INFO page;
    {
        QReadLocker locker(&m_pageLock);
        if (iPageIndex < 0 || iPageIndex >= m_lstPages.size() || !m_lstPages.at(iPageIndex))
            return 0;
        page = *m_lstPages.at(iPageIndex);
    }
    // 2: an index sheet's record names no printer; the sheet is printed on
    // its job's printer, and its error belongs to that job like a photo's.
    MINILAB_JOB_INFO* pJob = page.pJob;
    const int iSlot = page.iPrinterIndex < 0 && pJob ? pJob->iPrinterIndex : page.iPrinterIndex;
    if (uint(iSlot) > 3)
        return 0;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iSlot];
    if (slot.iPrinterIndex < 0 || slot.iPrinterIndex > 3 || !m_setting.m_hashPrinters.contains(page.strPrinterSerial) ||
        !pJob || uint(pJob->iLastError) == 0x7546U)
        return 0;
    // 3
    QString strStatus = pJob->strStatus;
    if (iKind == 2) {
        strStatus = m_strRelinkUsbText;
    } else if (iKind == 3) {
        strStatus = SendPageErrorText();
    } else if (iKind == 1) {
        if (uiErrorCode == 0) {
            strStatus = PrintErrorText(m_byLanguage, m_strAppFolder, QStringLiteral("Error: "), QString());
        } else {
            const PRINT_ERROR_ROW* pRow = &kPrintErrors[1];
            while (pRow->uiCode != 0xFFFFFFFFU && pRow->uiCode != uiErrorCode)
                ++pRow;
            if (pRow->uiCode == 0xFFFFFFFFU)
                strStatus = PrintErrorText(m_byLanguage, m_strAppFolder, QStringLiteral("Error Code:"),
                                           QStringLiteral("%1").arg(qint32(uiErrorCode), 0, 16));
            else if (pRow->uiCode == 0x7546U)
                strStatus = PrintErrorText(m_byLanguage, m_strAppFolder, QStringLiteral("Error: "),
                                           QStringLiteral("0x00007546"));
            else
                strStatus = PrintErrorText(m_byLanguage, m_strAppFolder, QStringLiteral("Error: "),
                                           QString::fromUtf16(pRow->pszMessage));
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
        MINILAB_WORK_INFO* pWork = pJob->pWork;
        if (!pWork || pWork->strKioskName.isEmpty()) {
            m_recordData.WritePrintError(int(uiErrorCode), pJob->iServiceId, pJob->iPrinted + 1, iClearType);
            return;
        }
        for (MINILAB_ORDER_PAPER_INFO* pPaper : qAsConst(pWork->lstOrderPapers)) {
            if (pPaper && pPaper->iEndItem > page.iItemIndex) {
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
