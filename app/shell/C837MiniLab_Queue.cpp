// The print queue: a work sent to print becomes one job per size class and
// copy set with prints, each in the queue of the printer that produces it;
// the job factory, the job status text, and the check that ends an edit or
// job run once printing is over.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "KVTool5.h"
#include "TranslateLookups.h"
#include "WorkPrintCounts.h"

#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <QReadLocker>
#include <QWriteLocker>

QString C837MiniLab::PrintingStatusText(unsigned char byLanguage, QString strAppFolder, int iDone, int iTotal,
                                        bool bPaused)
{
    const QString strSection = QStringLiteral("CMainCtrlDialog");
    const QString strOpen = CachedStatusTranslation(byLanguage, strAppFolder, strSection, QStringLiteral("Printing("));
    if (!bPaused)
        return QStringLiteral("%1%2/%3)").arg(strOpen).arg(iDone).arg(iTotal);
    const QString strPause = CachedStatusTranslation(byLanguage, strAppFolder, strSection, QStringLiteral(") [pause]"));
    return QStringLiteral("%1%2/%3%4").arg(strOpen).arg(iDone).arg(iTotal).arg(strPause);
}

namespace {

// The printer that produces a work's jobs: the first chosen printer when it
// is enabled and bound to a printer slot, else the first bound printer that
// is not paused, in slot order; empty when the station has none.
// With a size code, a chosen printer whose paper group holds that size
// comes first: a work of several sizes spreads over the printers that were
// picked for them instead of sending every job to the first.
QString ChooseJobPrinter(const MINILAB_WORK_INFO* pWork, const QHash<QString, MINILAB_PRINTER_INFO>& hashPrinters,
                         const MINILAB_PRINTER_SLOT* pSlots, const QHash<QString, bool>& hashPaused,
                         int iSizeCode = 0)
{
    auto bound = [&](const QString& strSerial) {
        auto it = hashPrinters.constFind(strSerial);
        return it != hashPrinters.cend() && it->iSlotIndex >= 0 && it->iSlotIndex < MINILAB_PRINTER_SLOTS;
    };
    if (iSizeCode != 0)
        for (const MINILAB_SELECT_PRINTER_INFO& choice : pWork->lstPrinters)
            if ((choice.iPaperGroup & iSizeCode) != 0 && bound(choice.strPrinterKey))
                return choice.strPrinterKey;
    if (!pWork->lstPrinters.isEmpty() && bound(pWork->lstPrinters.first().strPrinterKey))
        return pWork->lstPrinters.first().strPrinterKey;
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i) {
        const QString& strSerial = pSlots[i].strSerial;
        if (!strSerial.isEmpty() && bound(strSerial) && hashPrinters.constFind(strSerial)->iSlotIndex == i &&
            !hashPaused.value(strSerial, false))
            return strSerial;
    }
    return QString();
}

} // namespace

void C837MiniLab::priorityPrint(bool bPriority, MINILAB_WORK_INFO* pWorkInfo)
{
    // 1
    if (!pWorkInfo || !pWorkInfo->pItemList)
        return;
    // What a full disk left half-made goes as printing begins again.
    RemoveUnfinishedOrderFolders();
    // A work that no printer of the station can produce is refused and stays
    // open as it was.
    const QString strPrinter = ChooseJobPrinter(pWorkInfo, m_setting.m_hashPrinters, m_printerSlot, m_hashPrinterPaused);
    if (strPrinter.isEmpty()) {
        ShowMessage(QMessageBox::Information, QStringLiteral("Warning"),
                    QStringLiteral("No ready printer.\nPlease add ready printer!"), false);
        return;
    }
    // The print threads read and write the work's records from here on; the
    // list's reading thread, whose thumbnail callback writes a kiosk
    // picture's record, ends first (as when the work dialog sends a work).
    pWorkInfo->pItemList->StopReadThumb();
    // 2
    const DefaultPrintChoice choice = ConsoleDefaultPrint(true);
    // 3
    pWorkInfo->iState = 2;
    pWorkInfo->iSentIndex = m_lstPrintWorks.size();
    pWorkInfo->strPrintJobFolder = m_setting.m_strPrintJobTempFolder;
    pWorkInfo->boIndexSplit = choice.bIndexSplit;
    pWorkInfo->boMarkPrinted = !pWorkInfo->strKioskName.isEmpty() && m_setting.m_boSaveShareFolderJPG;
    // Each work has exactly one owner list: the sent list from here on.
    m_lstEditWorks.removeAll(pWorkInfo);
    if (!m_lstPrintWorks.contains(pWorkInfo))
        m_lstPrintWorks.append(pWorkInfo);
    // Before any job exists: what a restart needs to resume the work.
    WriteRestoreData(pWorkInfo);
    // 4
    const int n = pWorkInfo->pItemList->GetItemCnt();
    // 5: plain sums of copies, two-up applied below.
    int c1[MINILAB_SIZE_CLASSES] = {};
    int c2[MINILAB_SIZE_CLASSES] = {};
    const bool boTwoUp = pWorkInfo->boTwoUp;
    pWorkInfo->boTwoUp = false;
    CountWorkPrints(pWorkInfo, &c1[0], &c1[1], &c1[2], &c1[3], &c1[4], &c1[5], &c1[6], false);
    CountWorkPrints(pWorkInfo, &c2[0], &c2[1], &c2[2], &c2[3], &c2[4], &c2[5], &c2[6], true);
    pWorkInfo->boTwoUp = boTwoUp;
    // 6
    const QString strQueueTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/M/d HH:mm:ss"));
    // 7
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        if (!pWorkInfo->boSize[k])
            continue;
        auto queue = [&](int iCopies, bool bMatte, bool bSecondSet, MINILAB_JOB_INFO** ppSlot) {
            if (iCopies <= 0)
                return;
            // A resumed work's copy set that was finished before the restart.
            if ((pWorkInfo->uiRestoredJobsDone & (1u << (k + (bSecondSet ? 8 : 0)))) != 0)
                return;
            const bool bTwoUp = k == 0 && pWorkInfo->boTwoUp;
            const int iCount = bTwoUp ? (iCopies + 1) / 2 : iCopies;
            MINILAB_JOB_INFO* pJob = CreateJob(bPriority, iCount, SizeClassCode(k), pWorkInfo, strQueueTime, bMatte);
            *ppSlot = pJob;
            if (pJob)
                pJob->boSecondSet = bSecondSet;
            if (pJob && bTwoUp) {
                pJob->iPrintsPerSheet = 2;
                pJob->iPrintCount = iCopies;
            }
        };
        // 8x10 and 8x12 are never matte in the first copy set.
        queue(c1[k], k == 4 || k == 5 ? false : pWorkInfo->boMatte, false, &pWorkInfo->pJobs[k]);
        queue(c2[k], true, true, &pWorkInfo->pMatteJobs[k]);
    }
    // 8
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
        pWorkInfo->boSize[k] = pWorkInfo->boSize[k] && (c1[k] > 0 || c2[k] > 0);
    // 9
    m_recordData.ComputeJobPrice(pWorkInfo);
    // 10: the kiosk sections' quantities from their own pictures.
    if (!pWorkInfo->strKioskName.isEmpty() && !pWorkInfo->lstOrderPapers.isEmpty()) {
        int iTotals[6] = {};
        int iFirst = 0;
        for (MINILAB_ORDER_PAPER_INFO* pPaper : qAsConst(pWorkInfo->lstOrderPapers)) {
            if (!pPaper)
                continue;
            for (int i = iFirst; i < pPaper->iEndItem && i < n; ++i) {
                MINILAB_IMAGE_INFO temp;
                InitImageProcessParam(&temp);
                MINILAB_IMAGE_INFO* pInfo = &temp;
                GetItemImageInfo(&pInfo, pWorkInfo, i);
                if (pInfo && !pInfo->bPass)
                    for (int k = 0; k < 6; ++k)
                        iTotals[k] += pInfo->iPrintCount[k];
                ClearImageRecord(&temp);
            }
            if (pPaper->iPaperKind >= 1 && pPaper->iPaperKind <= 6)
                pPaper->iQuantity = iTotals[pPaper->iPaperKind - 1];
            iFirst = pPaper->iEndItem;
        }
    }
    // 11
    ConsoleEnableConfiguration(false);
    // 12
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i)
        PrintThreadControl(i, 4);
    // 13
    ConsoleUpdateButtonStates();
    // 14
    if (m_iRunMode != 0) {
        disconnect(&m_checkPrintJobTimer, &QTimer::timeout, this, &C837MiniLab::CheckPrintJobTimer);
        connect(&m_checkPrintJobTimer, &QTimer::timeout, this, &C837MiniLab::CheckPrintJobTimer);
        m_checkPrintJobTimer.start(3000);
        if (!m_pEditModeMessage) {
            m_pEditModeMessage = new QMessageBox();
            m_pEditModeMessage->setWindowTitle(
                TranslateText(m_byLanguage, m_strAppFolder, QStringLiteral("Modem Shutting Down...")));
            m_pEditModeMessage->setText(QStringLiteral("Please wait while the Modem shuts down..."));
            m_pEditModeMessage->setStandardButtons(QMessageBox::NoButton);
        }
        m_pEditModeMessage->show();
    }
}

MINILAB_JOB_INFO* C837MiniLab::CreateJob(bool bPriority, int iCount, int iSizeCode, MINILAB_WORK_INFO* pWork,
                                         QString strQueueTime, bool bMatte)
{
    if (!pWork)
        return nullptr;
    const QString strSerial =
        ChooseJobPrinter(pWork, m_setting.m_hashPrinters, m_printerSlot, m_hashPrinterPaused, iSizeCode);
    if (strSerial.isEmpty())
        return nullptr;
    MINILAB_PRINTER_INFO* pPrinter = &m_setting.m_hashPrinters[strSerial];
    // 1, 2
    auto* pJob = new MINILAB_JOB_INFO;
    pJob->pWork = pWork;
    pJob->iCount = iCount;
    pJob->strQueueTime = strQueueTime;
    pJob->iSizeCode = iSizeCode;
    pJob->boMatte = bMatte;
    pJob->strKioskName = pWork->strKioskName;
    pJob->strStatus = TranslateText(m_byLanguage, m_strAppFolder, QStringLiteral("Pending"));
    pJob->strDateFormat = pWork->strDateFormat;
    pJob->iFinishMode = pWork->iFinishMode;
    // 3: the printer actually used.
    pJob->strPrinterSerial = strSerial;
    pJob->pPrinter = pPrinter;
    pJob->iPrinterIndex = pPrinter->iPrinterIndex;
    // 4: priority numbers 1 to 9; later priority jobs print as normal ones.
    if (bPriority) {
        ++pPrinter->iPriorityCounter;
        pJob->iPriority = pPrinter->iPriorityCounter;
    } else {
        pJob->iPriority = 10;
    }
    if (pPrinter->iPriorityCounter > 9) {
        pPrinter->iPriorityCounter = 10;
        pJob->iPriority = 10;
    }
    // 5
    {
        QWriteLocker locker(&m_printerSlot[pPrinter->iSlotIndex].queueLock);
        pPrinter->property.lstJobs.append(pJob);
    }
    return pJob;
}

int C837MiniLab::QueuedJobCount()
{
    int iJobs = 0;
    for (auto it = m_setting.m_hashPrinters.cbegin(); it != m_setting.m_hashPrinters.cend(); ++it) {
        if (it->iSlotIndex < 0 || it->iSlotIndex >= MINILAB_PRINTER_SLOTS) {
            iJobs += it->property.lstJobs.size();
            continue;
        }
        QReadLocker locker(&m_printerSlot[it->iSlotIndex].queueLock);
        iJobs += it->property.lstJobs.size();
    }
    return iJobs;
}

void C837MiniLab::CheckPrintJobTimer()
{
    if (m_iRunMode == 0)
        return;
    // Printing is over when no queue of any printer holds a job (the work's
    // jobs may sit on any printer, not only the first).
    if (QueuedJobCount() > 0)
        return;
    QDir dir;
    for (const char* pszSub : {"/xml", "/Restore"}) {
        const QString strFolder = m_setting.m_strPrintJobTempFolder + QString::fromLatin1(pszSub);
        if (QDir(strFolder).isEmpty())
            dir.rmdir(strFolder);
    }
    m_checkPrintJobTimer.stop();
    if (m_pEditModeMessage)
        m_pEditModeMessage->close();
    quitAP();
}
