#include "MinilabPrinterSlot.h"

#include "MinilabWork.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

#include <cstring>

MINILAB_PRINTER_SLOT::MINILAB_PRINTER_SLOT()
{
    std::memset(&jobProperty, 0, sizeof(jobProperty));
    jobProperty.dwSize = 4096;
    jobProperty.dwSplEventId = 999;
    jobProperty.shCopies = 1;
}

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
        slot.boWakeRequest = true;
        return true;
    default:
        return true;
    }
}

bool TakePrinterSlotWake(MINILAB_PRINTER_SLOT& slot)
{
    QMutexLocker locker(&slot.controlMutex);
    const bool woken = slot.boWakeRequest;
    slot.boWakeRequest = false;
    return woken;
}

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

int LookupPageIndex(MINILAB_PRINTER_SLOT& slot)
{
    QReadLocker stateLocker(&slot.stateLock);
    if (!slot.pCurrentJob)
        return -1;
    const int printed = slot.pCurrentJob->iPrinted;
    QReadLocker hashLocker(&slot.hashLock);
    const auto it = slot.hashJobMap.constFind(printed);
    return it == slot.hashJobMap.constEnd() ? -1 : it.value();
}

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

void CountSkippedPrints(MINILAB_PRINTER_SLOT& slot, MINILAB_JOB_INFO* pJob, int iPrints, const QString& strWhat)
{
    {
        QWriteLocker progress(&slot.progressLock);
        pJob->iPrinted += iPrints;
        pJob->iNotMade += iPrints;
        if (!strWhat.isEmpty())
            pJob->lstNotMade << strWhat;
    }
    QWriteLocker state(&slot.stateLock);
    slot.iDoneCount += iPrints;
}

namespace {
QString PrintsText(int iPrints)
{
    return iPrints == 1 ? QStringLiteral("1 print") : QStringLiteral("%1 prints").arg(iPrints);
}
} // namespace

QString NotMadeLine(const QString& strPhoto, const char* pszSize, int iPrints)
{
    const QString strSize = QString::fromLatin1(pszSize ? pszSize : "?");
    if (strPhoto.isEmpty())
        return QStringLiteral("%1 of photos that gave no print (%2)").arg(PrintsText(iPrints), strSize);
    const QString strWhy = QFileInfo::exists(strPhoto) ? QStringLiteral("cannot be read") : QStringLiteral("is gone");
    return QStringLiteral("%1 (%2, %3) %4").arg(strPhoto, strSize, PrintsText(iPrints), strWhy);
}

QString NotMadeLine(const QString& strPhoto, const char* pszSize, int iPrints, const QString& strWhy)
{
    return QStringLiteral("%1 (%2, %3) %4")
        .arg(strPhoto, QString::fromLatin1(pszSize ? pszSize : "?"), PrintsText(iPrints), strWhy);
}

QString NotMadeMessage(const QString& strOrder, int iNotMade, const QStringList& lstLines)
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
    if (lstLines.size() > kNamedLines)
        strText += QStringLiteral("\n... and %1 more photos (the system log names each)")
                       .arg(lstLines.size() - kNamedLines);
    return strText + (iNotMade == 1 ? QStringLiteral("\nPrint it again once its photo can be read.")
                                    : QStringLiteral("\nPrint them again once their photos can be read."));
}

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
