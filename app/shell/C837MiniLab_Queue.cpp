// The print queue: a work sent to print becomes one job per size class and
// copy set with prints, each in the queue of the printer that produces it;
// the job factory, the job status text, and the check that ends an edit or
// job run once printing is over.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "PrinterStatusEntry.h"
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

// Whether a printer's paper takes prints of size class k: its own size, or
// for 6xN strips any six-inch paper.
bool PrinterCarriesClass(const MINILAB_PRINTER_INFO& printer, int k)
{
    if (k < 0 || k >= MINILAB_SIZE_CLASSES)
        return false;
    const int iBits = k == 6 ? (1 | 4 | 8) : (1 << k);
    return (PrinterOfferedSizes(printer) & iBits) != 0;
}

bool IsBound(const QHash<QString, MINILAB_PRINTER_INFO>& hashPrinters, const QString& strSerial)
{
    auto it = hashPrinters.constFind(strSerial);
    return it != hashPrinters.cend() && it->iSlotIndex >= 0 && it->iSlotIndex < MINILAB_PRINTER_SLOTS;
}

// Whether any printer bound to a printer slot carries paper of size class k.
bool AnyPrinterCarries(const QHash<QString, MINILAB_PRINTER_INFO>& hashPrinters, int k)
{
    for (auto it = hashPrinters.cbegin(); it != hashPrinters.cend(); ++it)
        if (it->iSlotIndex >= 0 && it->iSlotIndex < MINILAB_PRINTER_SLOTS && PrinterCarriesClass(*it, k))
            return true;
    return false;
}

// The printer that produces a work's jobs: the first chosen printer when it
// is enabled and bound to a printer slot, else the first bound printer that
// is not paused, in slot order; empty when the station has none.
// With a size code, a chosen printer whose paper group holds that size
// comes first: a work of several sizes spreads over the printers that were
// picked for them instead of sending every job to the first. A work made
// from files sends a size only to a printer whose paper takes it (a chosen
// one first, else any bound one in slot order); empty when none does. A
// kiosk work keeps the printers its order was loaded for.
QString ChooseJobPrinter(const MINILAB_WORK_INFO* pWork, const QHash<QString, MINILAB_PRINTER_INFO>& hashPrinters,
                         const MINILAB_PRINTER_SLOT* pSlots, const QHash<QString, bool>& hashPaused,
                         int iSizeCode = 0)
{
    auto bound = [&](const QString& strSerial) { return IsBound(hashPrinters, strSerial); };
    const int k = SizeClassOfCode(iSizeCode);
    if (k >= 0 && pWork->strKioskName.isEmpty()) {
        auto carries = [&](const QString& strSerial) {
            return bound(strSerial) && PrinterCarriesClass(*hashPrinters.constFind(strSerial), k);
        };
        for (const MINILAB_SELECT_PRINTER_INFO& choice : pWork->lstPrinters)
            if ((choice.iPaperGroup & iSizeCode) != 0 && carries(choice.strPrinterKey))
                return choice.strPrinterKey;
        for (const MINILAB_SELECT_PRINTER_INFO& choice : pWork->lstPrinters)
            if (carries(choice.strPrinterKey))
                return choice.strPrinterKey;
        // A paused printer comes last: its jobs wait until it goes on.
        for (bool bPausedToo : {false, true})
            for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i) {
                const QString& strSerial = pSlots[i].strSerial;
                if (!strSerial.isEmpty() && carries(strSerial) && hashPrinters.constFind(strSerial)->iSlotIndex == i &&
                    (bPausedToo || !hashPaused.value(strSerial, false)))
                    return strSerial;
            }
        return QString();
    }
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

// The size classes the work has prints of (either copy set).
unsigned int ClassesWithPrints(MINILAB_WORK_INFO* pWork)
{
    int c1[MINILAB_SIZE_CLASSES] = {};
    int c2[MINILAB_SIZE_CLASSES] = {};
    const bool boTwoUp = pWork->boTwoUp;
    pWork->boTwoUp = false;
    CountWorkPrints(pWork, &c1[0], &c1[1], &c1[2], &c1[3], &c1[4], &c1[5], &c1[6], false);
    CountWorkPrints(pWork, &c2[0], &c2[1], &c2[2], &c2[3], &c2[4], &c2[5], &c2[6], true);
    pWork->boTwoUp = boTwoUp;
    unsigned int uClasses = 0;
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
        if (pWork->boSize[k] && (c1[k] > 0 || c2[k] > 0))
            uClasses |= 1u << k;
    return uClasses;
}

// Takes the prints of the size classes uClasses out of pWork into a new
// open work over a copy of its pictures (same order, crops, angles and
// templates, a restore folder name of its own): pWork keeps every other
// size and the new work only these. Null when no list can be made.
MINILAB_WORK_INFO* SplitOffClasses(MINILAB_WORK_INFO* pWork, unsigned int uClasses, const QString& strAppFolder)
{
    CKvListItem5* pOld = pWork->pItemList;
    CKVTool5 tool;
    auto* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(strAppFolder + QStringLiteral("/CKVListItem5")));
    if (!pList)
        return nullptr;
    const bool b6xN = (uClasses & (1u << 6)) != 0;
    pList->SetThumbSize(b6xN ? 461 : 220, b6xN ? 461 : 220);
    pList->Initial(strAppFolder, strAppFolder + QStringLiteral("/CKvImgRW5"));
    // A chosen photo lies by its EXIF turn, as in the work; the copies take
    // each item's angle along.
    pList->SetUseExif(true);
    const int n = pOld->GetItemCnt();
    for (int i = 0; i < n; ++i) {
        if (!pList->AppendItemFrom(pOld, i))
            continue;
        const int iNew = pList->GetItemCnt() - 1;
        const QSize print = pOld->GetItemPrintSize(i);
        if (print.width() > 0 && print.height() > 0)
            pList->SetItemPrintSize(iNew, iNew, print.width(), print.height());
        // The item copy shares its record with the original: each list
        // gets one of its own.
        pList->SetItemData(iNew, nullptr);
        void* pData = nullptr;
        if (!pOld->GetItemData(i, &pData) || !pData)
            continue;
        auto* pSource = static_cast<MINILAB_IMAGE_INFO*>(pData);
        auto* pCopy = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pCopy);
        CopyImageRecord(pSource, pCopy);
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            const bool bMoves = k < MINILAB_SIZE_CLASSES && (uClasses & (1u << k)) != 0;
            MINILAB_IMAGE_INFO* pLoses = bMoves ? pSource : pCopy;
            pLoses->iPrintCount[k] = 0;
            pLoses->iMattePrintCount[k] = 0;
        }
        pList->SetItemData(iNew, pCopy);
    }
    pList->SetAutoRotate(pWork->lstFunTemplates.isEmpty() && pWork->strIDTemplate.isEmpty(), pWork->iPrintWidth,
                         pWork->iPrintHeight);
    pList->SetItemAttribute(0, ITEM_ATTRI_SELECT, QVariant(true));
    MINILAB_WORK_INFO* pNew = NewPartWork(pWork, pList);
    pNew->lstFunTemplates = pWork->lstFunTemplates;
    pNew->boMatte = pWork->boMatte;
    pNew->iRunMode = pWork->iRunMode;
    pNew->strTimeStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz"));
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        const bool bMoves = (uClasses & (1u << k)) != 0;
        pNew->boSize[k] = pWork->boSize[k] && bMoves;
        pWork->boSize[k] = pWork->boSize[k] && !bMoves;
    }
    return pNew;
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
    // A size no printer has paper for is not sent: the operator is told
    // (once the work dialog shows again what stays open, not over blank
    // cells while it hands the work over), and
    // its prints stay in an open work (the work itself when it has nothing
    // else, else a new one beside it) while the other sizes are sent. A
    // kiosk order keeps the paper rule of its loading. An edit-mode work
    // prints into the order being edited and goes whole or not at all.
    QString strNoPaper;
    MINILAB_WORK_INFO* pKeptOpen = nullptr;
    if (pWorkInfo->strKioskName.isEmpty()) {
        const unsigned int uPrints = ClassesWithPrints(pWorkInfo);
        unsigned int uLacking = 0;
        QStringList lstLines;
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
            if ((uPrints & (1u << k)) == 0 || AnyPrinterCarries(m_setting.m_hashPrinters, k))
                continue;
            uLacking |= 1u << k;
            lstLines << QStringLiteral("No printer has %1 paper").arg(QLatin1String(SizeClassName(k)));
        }
        strNoPaper = lstLines.join(QLatin1Char('\n'));
        if (uLacking != 0 && (uLacking == uPrints || pWorkInfo->iRunMode != 0)) {
            TellOperatorLater(strNoPaper, QMessageBox::Information);
            return;
        }
        if (uLacking != 0) {
            pKeptOpen = SplitOffClasses(pWorkInfo, uLacking, m_strAppFolder);
            if (!pKeptOpen) {
                TellOperatorLater(strNoPaper, QMessageBox::Information);
                return;
            }
        }
    }
    // 2
    const DefaultPrintChoice choice = ConsoleDefaultPrint(true);
    // 3
    pWorkInfo->iState = 2;
    pWorkInfo->iSentIndex = m_lstPrintWorks.size();
    pWorkInfo->strPrintJobFolder = m_setting.m_strPrintJobTempFolder;
    pWorkInfo->boIndexSplit = choice.bIndexSplit;
    pWorkInfo->boMarkPrinted = !pWorkInfo->strKioskName.isEmpty() && m_setting.m_boSaveShareFolderJPG;
    // Each work has exactly one owner list: the sent list from here on.
    const int iOpenIndex = int(m_lstEditWorks.indexOf(pWorkInfo));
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
    // The prints that were not sent stay open in the sent work's place among
    // the open works (so the current one when the sent work was), or after
    // them for a work that was not open itself (a page, one picture).
    if (pKeptOpen) {
        if (iOpenIndex >= 0)
            m_lstEditWorks.insert(qMin(iOpenIndex, int(m_lstEditWorks.size())), pKeptOpen);
        else
            m_lstEditWorks.append(pKeptOpen);
    }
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
    if (pKeptOpen)
        TellOperatorLater(strNoPaper, QMessageBox::Information);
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
