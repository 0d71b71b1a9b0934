#ifndef CONSOLE_FIXTURE_H
#define CONSOLE_FIXTURE_H

// The console over a console record that the test owns, as the main window
// fills it; shared by the console's tests.

#include "CMainCtrlDialog.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

inline void WriteFile(const QString& strPath, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

inline MINILAB_PRINTER_INFO Printer(const QString& strName, int iSlot, int iPaperBit)
{
    MINILAB_PRINTER_INFO info;
    info.strName = strName;
    info.iSlotIndex = iSlot;
    info.iPrinterIndex = iSlot;
    info.iPaperBit = iPaperBit;
    return info;
}

} // namespace

// A console over a record that the test owns, as the main window fills it.
struct ConsoleFixture
{
    QWidget parent;
    MINILAB_CONSOLE_INFO info;
    QList<MINILAB_WORK_INFO*> lstEdit;
    QList<MINILAB_WORK_INFO*> lstPrint;
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    QStringList lstKioskOrders;
    QStringList lstKioskFolders;
    QList<MINILAB_JOB_INFO*> lstJobs; // the jobs' owner here
    std::unique_ptr<CMainCtrlDialog> console;

    ConsoleFixture(const QString& strRoot, QSize size = QSize(1280, 1024))
    {
        parent.resize(size);
        info.strAppFolder = tessel::ProgramFolder();
        info.strHomeFolder = QDir::homePath();
        info.strPrintJobFolder = strRoot + QStringLiteral("/printjob");
        info.strProcessFolder = strRoot + QStringLiteral("/process");
        info.strIncomeFolder = strRoot + QStringLiteral("/incoming");
        info.pEditWorkList = &lstEdit;
        info.pPrintWorkList = &lstPrint;
        info.pPrinterTable = &printers;
        info.pKioskOrderList = &lstKioskOrders;
        info.pKioskFolderList = &lstKioskFolders;
    }
    ~ConsoleFixture()
    {
        console.reset();
        qDeleteAll(lstPrint);
        qDeleteAll(lstEdit);
        qDeleteAll(lstJobs);
    }
    CMainCtrlDialog* Make()
    {
        console = std::make_unique<CMainCtrlDialog>(&info, &parent, Qt::CustomizeWindowHint);
        return console.get();
    }
    // A work queued for printing, with the given jobs per size slot (first
    // copy set; a matte job where bMatte).
    MINILAB_WORK_INFO* Work(const QString& strKiosk = QString())
    {
        auto* pWork = new MINILAB_WORK_INFO;
        pWork->iState = 2;
        pWork->strKioskName = strKiosk;
        pWork->iSentIndex = int(lstPrint.size());
        lstPrint.append(pWork);
        return pWork;
    }
    MINILAB_JOB_INFO* Job(MINILAB_WORK_INFO* pWork, int iSlot, bool bMatte, const QString& strSerial)
    {
        auto* pJob = new MINILAB_JOB_INFO;
        lstJobs.append(pJob);
        pJob->pWork = pWork;
        pJob->strPrinterSerial = strSerial;
        pJob->pPrinter = printers.contains(strSerial) ? &printers[strSerial] : nullptr;
        pJob->strKioskName = pWork->strKioskName;
        pJob->strStatus = QStringLiteral("Pending");
        pWork->boSize[iSlot] = true;
        (bMatte ? pWork->pMatteJobs : pWork->pJobs)[iSlot] = pJob;
        return pJob;
    }
};

#endif
