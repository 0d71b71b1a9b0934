/*
 * Holds the shared state of a printer slot behind small locked functions, and accounts for prints
 * that could not be made. Stop, hold and wake requests go through one mutex, while unit flags,
 * progress, job counts and positions have separate read-write locks, so a caller needs no lock of
 * its own for a single call. A skipped print passes through CountSkippedPrints, which moves the
 * job's and the slot's counts forward and records its price and description. The text functions at
 * the end turn such losses into a reason, a line, a log note and finally one message for the whole
 * order.
 */
#include "MinilabPrinterSlot.h"

#include "MinilabWork.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>
#include <cstring>

MINILAB_PRINTER_SLOT::MINILAB_PRINTER_SLOT()
{
    // Zeroing comes first because it covers the whole block; the fields set below would be lost if
    // it ran after them.
    std::memset(&jobProperty, 0, sizeof(jobProperty));
    jobProperty.dwSize = 4096;
    jobProperty.dwSplEventId = 999;
    jobProperty.shCopies = 1;
}

// Operations 0 and 2 request a stop and a hold, 1 and 3 query them, and 4 withdraws both and
// leaves a wake request. Only 1 and 3 return information; the others, unknown numbers included,
// return true.
bool PrinterSlotControl(MINILAB_PRINTER_SLOT& slot, int iOp)
{
    QMutexLocker locker(&slot.controlMutex);
    switch (iOp) {
    case 0:
        slot.boStopRequest = true;
        return true;
    case 1:
        return slot.boStopRequest;
    case 2:
        slot.boHoldRequest = true;
        return true;
    case 3:
        return slot.boHoldRequest;
    case 4:
        slot.boStopRequest = false;
        slot.boHoldRequest = false;
        // All three flags change under one lock, so no thread using these functions sees the wake
        // while the old hold still stands.
        slot.boWakeRequest = true;
        return true;
    default:
        return true;
    }
}

// Reads and clears in one locked step, so one wake is consumed by one caller; a second call
// returns false until operation 4 runs again.
bool TakePrinterSlotWake(MINILAB_PRINTER_SLOT& slot)
{
    QMutexLocker locker(&slot.controlMutex);
    const bool woken = slot.boWakeRequest;
    slot.boWakeRequest = false;
    return woken;
}

// Covers a wake that arrives just before the hold. Setting the hold regardless would leave the
// slot held after its resume had already been given. Instead the wake is used up and false tells
// the caller that no hold was set.
bool HoldPrinterSlotUnlessWoken(MINILAB_PRINTER_SLOT& slot)
{
    QMutexLocker locker(&slot.controlMutex);
    if (slot.boWakeRequest) {
        slot.boWakeRequest = false;
        return false;
    }
    slot.boHoldRequest = true;
    return true;
}

// Flag 1 is boUnitPending and flag 2, further down, is boReadyForUnit. They are set independently,
// and neither setter touches the other flag.
void SetPrinterSlotFlag1(MINILAB_PRINTER_SLOT& slot, bool bValue)
{
    QWriteLocker locker(&slot.stateLock);
    slot.boUnitPending = bValue;
}

bool IsPrinterSlotFlag1(MINILAB_PRINTER_SLOT& slot)
{
    QReadLocker locker(&slot.stateLock);
    return slot.boUnitPending;
}

void SetPrinterSlotFlag2(MINILAB_PRINTER_SLOT& slot, bool bValue)
{
    QWriteLocker locker(&slot.stateLock);
    slot.boReadyForUnit = bValue;
}

bool IsPrinterSlotFlag2(MINILAB_PRINTER_SLOT& slot)
{
    QReadLocker locker(&slot.stateLock);
    return slot.boReadyForUnit;
}

// The value is the last page index, which GetLastPageIndex reads back.
void SetPrinterSlotValue(MINILAB_PRINTER_SLOT& slot, int iPageIndex)
{
    QWriteLocker locker(&slot.stateLock);
    slot.iLastPageIndex = iPageIndex;
}

int GetLastPageIndex(MINILAB_PRINTER_SLOT& slot)
{
    QReadLocker locker(&slot.stateLock);
    return slot.iLastPageIndex;
}

// Uses the current job's printed count as the key into the slot's map. The result is -1 both when
// there is no current job and when the map has no entry for that count.
int LookupPageIndex(MINILAB_PRINTER_SLOT& slot)
{
    QReadLocker stateLocker(&slot.stateLock);
    if (!slot.pCurrentJob)
        return -1;
    const int printed = slot.pCurrentJob->iPrinted;
    // Taken while stateLock is still held. Code that needs both locks must keep this order, or two
    // threads could block each other.
    QReadLocker hashLocker(&slot.hashLock);
    const auto it = slot.hashJobMap.constFind(printed);
    return it == slot.hashJobMap.constEnd() ? -1 : it.value();
}

// A call without bUnitDone counts one page of the unit in progress; a call with it closes the
// unit. Two page calls and one unit call take iPagesInUnit through 1 and 2 back to 0 and raise
// iUnitsDone by one.
void CountJobAttempt(MINILAB_PRINTER_SLOT& slot, MINILAB_JOB_INFO* pJob, bool bUnitDone)
{
    if (!pJob)
        return;
    QWriteLocker locker(&slot.jobCountLock);
    if (bUnitDone) {
        ++pJob->iUnitsDone;
        pJob->iPagesInUnit = 0;
    } else {
        ++pJob->iPagesInUnit;
    }
}

// The same counting for the slot as a whole, under a different lock than the job's; neither
// function updates the other's counters.
void CountPrinterAttempt(MINILAB_PRINTER_SLOT& slot, bool bUnitDone)
{
    QWriteLocker locker(&slot.progressLock);
    if (bUnitDone) {
        ++slot.iUnitsDone;
        slot.iPagesInUnit = 0;
    } else {
        ++slot.iPagesInUnit;
    }
}

namespace {
// The sheets a two-up job still makes once iNotMade of its prints are not.
int TwoUpSheetsLeft(const MINILAB_JOB_INFO* pJob, int iNotMade)
{
    const int iLeft = std::max(0, pJob->iPrintCount - iNotMade);
    // Rounds up, since an odd print still takes a sheet: 5 prints need 3 sheets, 4 need 2.
    return (iLeft + 1) / 2;
}
} // namespace

// Counts skipped prints as dealt with, so the job's progress moves on without them. pJob must not
// be null. With bSheets, iPrints already counts sheets, so it is neither priced nor converted.
void CountSkippedPrints(MINILAB_PRINTER_SLOT& slot, MINILAB_JOB_INFO* pJob, int iPrints, const QString& strWhat,
                        int iItem, bool bSheets)
{
    const double dPrice = iPrints > 0 && !bSheets ? PricePerPrint(pJob, iItem) * iPrints : 0.0;
    int iCounted = iPrints;
    {
        QWriteLocker progress(&slot.progressLock);
        // A two-up job counts sheets: prints not made take away the sheets
        // they no longer fill (the others pair up among themselves), not a
        // sheet each.
        if (!bSheets && pJob->iPrintsPerSheet == 2 && pJob->iPrintCount > 0)
            iCounted = TwoUpSheetsLeft(pJob, pJob->iNotMade) - TwoUpSheetsLeft(pJob, pJob->iNotMade + iPrints);
        pJob->iPrinted += iCounted;
        pJob->iNotMade += iPrints;
        pJob->dNotMadePrice += dPrice;
        if (!strWhat.isEmpty())
            pJob->lstNotMade << strWhat;
    }
    // progressLock was released at the end of the block above, so the two locks are never held
    // together here.
    QWriteLocker state(&slot.stateLock);
    slot.iDoneCount += iCounted;
}

// Prints, not sheets: with 5 ordered and 2 not made, 3 remain to be paired.
int TwoUpPrintsToMake(MINILAB_PRINTER_SLOT& slot, const MINILAB_JOB_INFO* pJob)
{
    QReadLocker progress(&slot.progressLock);
    return std::max(0, pJob->iPrintCount - pJob->iNotMade);
}

double PricePerPrint(const MINILAB_JOB_INFO* pJob, int iItem)
{
    if (!pJob)
        return 0.0;
    auto perPrint = [](double dPrice, int iQuantity, double dUnitPrice) {
        // Dividing the row's price by its quantity spreads the real total, so 12.00 for 8 prints
        // gives 1.50 each. The unit price serves only when the quantity is 0 or less, which also
        // avoids a division by zero.
        return iQuantity > 0 ? dPrice / iQuantity : dUnitPrice;
    };
    const MINILAB_WORK_INFO* pWork = pJob->pWork;
    if (pWork && !pWork->strKioskName.isEmpty()) {
        const MINILAB_ORDER_PAPER_INFO* pPaper = nullptr;
        if (iItem >= 0)
            for (const MINILAB_ORDER_PAPER_INFO* p : pWork->lstOrderPapers)
                if (p && iItem < p->iEndItem) {
                    pPaper = p;
                    break;
                }
        if (!pPaper)
            for (const MINILAB_ORDER_PAPER_INFO* p : pWork->lstOrderPapers)
                if (p && p->iPaperKind >= 1 && p->iPaperKind <= 7 && (1 << (p->iPaperKind - 1)) == pJob->iSizeCode) {
                    pPaper = p;
                    break;
                }
        if (pPaper)
            return perPrint(pPaper->fPrice, pPaper->shQuantity, pPaper->fUnitPrice);
    }
    return perPrint(pJob->fPrice, pJob->shQuantity, pJob->fUnitPrice);
}

QString PrintsText(int iPrints)
{
    return iPrints == 1 ? QStringLiteral("1 print") : QStringLiteral("%1 prints").arg(iPrints);
}

// The state of the file on disk outranks the reason passed in. Existence is tested before size,
// because QFileInfo also reports size 0 for a missing file.
QString NotMadeReason(const QString& strPhoto, const QString& strReason)
{
    if (!strPhoto.isEmpty() && !QFileInfo::exists(strPhoto))
        return QStringLiteral("is gone");
    // A photo emptied since its load (a card pulled out, a file cut to
    // nothing) is named so: nothing of it is there to read.
    if (!strPhoto.isEmpty() && QFileInfo(strPhoto).size() == 0)
        return QStringLiteral("is empty");
    if (strReason.isEmpty())
        return QStringLiteral("cannot be read");
    // A reason that already begins with a verb is used as it stands; "too large" becomes "is too
    // large".
    for (const char* pszVerb : {"is ", "has ", "cannot "})
        if (strReason.startsWith(QLatin1String(pszVerb)))
            return strReason;
    return QStringLiteral("is ") + strReason;
}

QString NotMadeLine(const QString& strPhoto, const char* pszSize, int iPrints, const QString& strReason)
{
    const QString strSize = QString::fromLatin1(pszSize ? pszSize : "?");
    if (strPhoto.isEmpty())
        return QStringLiteral("%1 of photos that gave no print (%2)").arg(PrintsText(iPrints), strSize);
    // Passing all texts in one arg call keeps a "%2" inside a file name from being taken for a
    // placeholder, as chained calls could do. A result reads "a.jpg (4x6, 2 prints) is gone".
    return QStringLiteral("%1 (%2, %3) %4").arg(strPhoto, strSize, PrintsText(iPrints), NotMadeReason(strPhoto, strReason));
}

QString NotMadeNote(const QString& strOrderSN, const char* pszSize, const QString& strPhoto, int iPrints,
                    const QString& strReason)
{
    return QStringLiteral("%1 %2: %3 %4, %5 skipped")
        .arg(strOrderSN, QString::fromLatin1(pszSize ? pszSize : "?"), strPhoto, NotMadeReason(strPhoto, strReason),
             PrintsText(iPrints));
}

// Returns an empty string when nothing was lost, so callers can test for that. iNotMade counts
// prints while lstLines holds descriptions, and the two numbers may differ.
QString NotMadeMessage(const QString& strOrder, int iNotMade, const QStringList& lstLines, double dPrice)
{
    if (iNotMade <= 0)
        return {};
    QString strText = QStringLiteral("%1 of order %2 %3 not made:")
                          .arg(PrintsText(iNotMade), strOrder, iNotMade == 1 ? QStringLiteral("was")
                                                                             : QStringLiteral("were"));
    // A box that stays on the screen: the first photos by name, the rest
    // counted (the system log names each).
    constexpr int kNamedLines = 12;
    for (int i = 0; i < lstLines.size() && i < kNamedLines; ++i)
        strText += QLatin1Char('\n') + lstLines.at(i);
    // With 15 lines, 12 are shown and the rest appear as "3 more photos".
    if (lstLines.size() > kNamedLines)
        strText += QStringLiteral("\n... and %1 more photos (the system log names each)")
                       .arg(lstLines.size() - kNamedLines);
    // The order's rows bill what was ordered: the prints not made are paid
    // for (or will be), so their reprint is not charged again.
    const QString strPrice = QString::number(std::max(dPrice, 0.0), 'f', 2);
    // The price is filled into the closing sentence before it is joined on, so percent signs in
    // the photo lines are left alone.
    return strText + (iNotMade == 1
                          ? QStringLiteral("\nIt is in the order's price (%1): print it again once its photo can be "
                                           "read, without charging it again.")
                                .arg(strPrice)
                          : QStringLiteral("\nThey are in the order's price (%1): print them again once their photos "
                                           "can be read, without charging them again.")
                                .arg(strPrice));
}

// Moves to the next copy of the same image, or to the first copy of the next one: from image 2,
// copy 1 to copy 2, or to image 3, copy 0. Both indexes change under one write lock, so a reader
// holding positionLock never sees the new image with the old copy.
void AdvanceJobPosition(MINILAB_PRINTER_SLOT& slot, MINILAB_JOB_INFO* pJob, bool bNextImage)
{
    if (!pJob)
        return;
    QWriteLocker locker(&slot.positionLock);
    if (bNextImage) {
        ++pJob->iImageIndex;
        pJob->iCopyIndex = 0;
    } else {
        ++pJob->iCopyIndex;
    }
}

// Moves the slot's saved position by the same rule, but separately from the job's: advancing one
// leaves the other where it was.
void AdvanceSavedPosition(MINILAB_PRINTER_SLOT& slot, bool bNextImage)
{
    QWriteLocker locker(&slot.savedPositionLock);
    if (bNextImage) {
        ++slot.iSavedImageIndex;
        slot.iSavedCopyIndex = 0;
    } else {
        ++slot.iSavedCopyIndex;
    }
}
