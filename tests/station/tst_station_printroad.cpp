// The shell side of the print road on a constructed station: status texts,
// print errors, the queue, the image checks, index sheets, the restore
// folder's clean-up and the print-service supervision. Printers are bound
// and paused, so that no print thread takes the jobs made here.

#include "C837MiniLab.h"

#include "CKVBIP5.h"
#include "CKVRedEye5.h"
#include "CKvListItem5.h"
#include "ChosenPictures.h"
#include "KVTool5.h"
#include "OrderItemRecord.h"
#include "PhotoFiles.h"
#include "PrintCursor.h"
#include "ProgramLaunch.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "ServiceControl.h"
#include "SqlRows.h"
#include "TestSupport.h"

#include <QDir>
#include <QAbstractButton>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>

namespace {

const QString kSerial = QStringLiteral("SN-TEST");

class StationProbe : public C837MiniLab
{
public:
    StationProbe() : C837MiniLab(0, 0, QString()) {}
    // A page of the printer's slot 0 for a job, as production appends it.
    int AddPage(MINILAB_JOB_INFO* pJob, const QString& strImage = QString(), bool bLast = true)
    {
        auto* pPage = new MINILAB_PAGE_INFO;
        pPage->iPrinterIndex = 0;
        pPage->iItemIndex = 0;
        pPage->iCopies = 1;
        pPage->boLastOfUnit = bLast;
        pPage->pJob = pJob;
        pPage->pPrinter = pJob ? pJob->pPrinter : nullptr;
        pPage->strImagePath = strImage;
        pPage->strPrinterSerial = kSerial;
        QWriteLocker locker(&m_pageLock);
        m_lstPages.append(pPage);
        return m_lstPages.size() - 1;
    }
    bool Reconnected() const { return m_boReconnected; }
    void SetAgentVersion(uint uiVersion) { m_uiAgentProtocolVer = uiVersion; }
    bool QuitTimerActive() const { return m_quitTimer.isActive(); }
    QString RelinkText() const { return m_strRelinkUsbText; }
    QString PrintJobFolder() const { return m_setting.m_strPrintJobTempFolder; }
    int PageCount()
    {
        QReadLocker locker(&m_pageLock);
        return int(m_lstPages.size());
    }
    int PageCounter()
    {
        QReadLocker locker(&m_pageLock);
        return m_iPageCounter;
    }
    // The work goes from the open works to the sent ones, as a print request
    // moves it.
    void SendWork(MINILAB_WORK_INFO* pWork)
    {
        m_lstEditWorks.removeAll(pWork);
        m_lstPrintWorks.append(pWork);
    }
    // The index sheet of the job that slot 0 produces, as production asks
    // for it; the result is the sheet's index in the page list.
    int ComposeIndexSheet(MINILAB_JOB_INFO* pJob)
    {
        MINILAB_PRINTER_SLOT& slot = m_printerSlot[0];
        {
            QWriteLocker locker(&slot.stateLock);
            slot.pCurrentJob = pJob;
        }
        QImage thumb(40, 40, QImage::Format_RGB888);
        thumb.fill(Qt::darkBlue);
        slot.lstIndexThumbs = {thumb};
        KELV_JOB_PROPERTY5 property{};
        MINILAB_PRINT_CURSOR cursor;
        cursor.iPrinterIndex = 0;
        cursor.pJob = pJob;
        cursor.pWork = pJob->pWork;
        cursor.pJobProperty = &property;
        cursor.iPageWidth = 1844;
        cursor.iPageHeight = 1240;
        ComposeIndexPage(&cursor);
        slot.lstIndexThumbs.clear();
        return int(property.dwCustomIndex) - 1;
    }
};

// A question the station put, as the script saw it.
struct Prompt
{
    QString strTitle;
    QString strText;
    bool bCancel = false; // a second button was offered
};

// A station of one bound printer, paused. Questions are answered by
// iAnswer: 1 the first button (or OK), 0 the second (or Cancel), -1 none.
struct Station
{
    QTemporaryDir dir;
    std::unique_ptr<StationProbe> pStation;
    QList<Prompt> prompts;
    int iAnswer = 1;
    tessel::ScopedPromptScript script{[this](QDialog* pDialog) {
        Prompt prompt;
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            prompt.strTitle = pBox->windowTitle();
            prompt.strText = pBox->text().trimmed();
            QList<QAbstractButton*> buttons;
            for (QAbstractButton* pButton : pBox->buttons())
                if (pBox->buttonRole(pButton) == QMessageBox::ActionRole)
                    buttons << pButton;
            prompt.bCancel = buttons.size() > 1;
            prompts << prompt;
            if (iAnswer == 1 && !buttons.isEmpty())
                buttons.first()->click();
            else if (iAnswer == 0 && buttons.size() > 1)
                buttons.last()->click();
            return;
        }
        prompt.strTitle = pDialog->objectName();
        prompt.bCancel = true;
        prompts << prompt;
        if (iAnswer == 1)
            pDialog->accept();
        else
            pDialog->reject();
    }};

    // More printers (bound and paused as well) may follow the first.
    explicit Station(const QList<tessel::road::RoadPrinter>& others = {})
    {
        tessel::road::RoadOptions options;
        options.strHome = dir.filePath(QStringLiteral("home"));
        options.strPrintJobFolder = dir.filePath(QStringLiteral("jobs"));
        // The station's own printer has the paper of every size its tests
        // print.
        options.printers.append({kSerial, {QStringLiteral("4x6"), QStringLiteral("5x7"), QStringLiteral("8x10")}});
        options.printers.append(others);
        options.iCopies = 1;
        QString strError;
        if (!tessel::road::PrepareRoadPlaces(options, &strError))
            qFatal("%s", qPrintable(strError));
        pStation = std::make_unique<StationProbe>();
        pStation->pausePrinter(kSerial, 0, 1, 0);
        for (int i = 0; i < others.size(); ++i)
            pStation->pausePrinter(others.at(i).strSerial, i + 1, 1, 0);
        prompts.clear();
    }
    StationProbe& operator*() { return *pStation; }
    StationProbe* operator->() { return pStation.get(); }
    QString Photo(const QString& strName, int w = 120, int h = 80)
    {
        const QString strPath = dir.filePath(strName);
        QDir().mkpath(QFileInfo(strPath).absolutePath());
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakePicture(w, h, Qt::darkGreen)));
        return strPath;
    }
    QString Broken(const QString& strName)
    {
        const QString strPath = dir.filePath(strName);
        QDir().mkpath(QFileInfo(strPath).absolutePath());
        tessel::test::WriteBytes(strPath, QByteArray("no picture"));
        return strPath;
    }
    // An open work of the given photos for the station's printer.
    MINILAB_WORK_INFO* Work(const QStringList& lstFiles)
    {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = kSerial;
        choice.iPaperGroup = 1;
        pStation->loadFiles(lstFiles, {choice}, false);
        return pStation->EditWorks().isEmpty() ? nullptr : pStation->EditWorks().last();
    }
};

CKvListItem5* NewList()
{
    CKVTool5 tool;
    const QString strFolder = tessel::test::BuiltProgramFolder();
    auto* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(strFolder + QStringLiteral("/CKVListItem5")));
    if (pList)
        pList->Initial(strFolder, strFolder + QStringLiteral("/CKvImgRW5"));
    return pList;
}

int DiagnosisRows(const QString& strDataFolder, int iClearType)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_diag"));
        db.setDatabaseName(strDataFolder + QStringLiteral("/Record.sqlite"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM Print_Diagnosis_Table WHERE ClearTypeId = %1")
                               .arg(iClearType)) &&
                query.next())
                n = query.value(0).toInt();
            query.clear();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst_diag"));
    return n;
}

} // namespace

class PrintRoadShellTest : public QObject
{
    Q_OBJECT

private slots:
    void statusText_data();
    void statusText();
    void printErrors_data();
    void printErrors();
    void errorOfDeletedJobSkipsThePage();
    void windowMessages();
    void unitAcknowledgementMovesTheJobOn();
    void pagesCompleteTheJob();
    void queueMakesJobsPerSizeAndSet();
    void priorityNumbers();
    void jobsGoToThePrinterOfTheirPaper_data();
    void jobsGoToThePrinterOfTheirPaper();
    void imageChecks_data();
    void imageChecks();
    void damagedPhotosAreReported_data();
    void damagedPhotosAreReported();
    void cancelledWarningLoadsNothing();
    void loadCheckRunsBesideTheEventLoop();
    void stationEndStopsTheLoadCheck();
    void largePicturesGoLast();
    void indexSheetLayout();
    void indexSheetErrorShowsOnItsJob_data();
    void indexSheetErrorShowsOnItsJob();
    void indexSheetDoneClearsPages_data();
    void indexSheetDoneClearsPages();
    void jobsOfARemovedPrinterAreFreedAtTheEnd();
    void restoreFolderCleanUpStaysInside();
    void queuedFileWorkComesBackWithItsRecords();
    void fileWorkWithoutPicturesKeepsItsRestoreData();
    void serviceSupervision_data();
    void serviceSupervision();
    void serviceVersionCheck();
    void serviceCheckKeepsEventLoopTurning();
};

void PrintRoadShellTest::statusText_data()
{
    QTest::addColumn<int>("iDone");
    QTest::addColumn<int>("iTotal");
    QTest::addColumn<bool>("bPaused");
    QTest::addColumn<QString>("strText");
    QTest::newRow("printing") << 3 << 10 << false << "Printing(3/10)";
    QTest::newRow("paused") << 3 << 10 << true << "Printing(3/10) [pause]";
}

void PrintRoadShellTest::statusText()
{
    QFETCH(int, iDone);
    QFETCH(int, iTotal);
    QFETCH(bool, bPaused);
    QFETCH(QString, strText);
    QCOMPARE(C837MiniLab::PrintingStatusText(1, tessel::test::BuiltProgramFolder(), iDone, iTotal, bPaused), strText);
}

void PrintRoadShellTest::printErrors_data()
{
    QTest::addColumn<uint>("uiCode");
    QTest::addColumn<int>("iKind");
    QTest::addColumn<QString>("strStatus"); // before the printing status; "*" = the relink text
    QTest::addColumn<int>("iState");
    QTest::addColumn<int>("iRows");         // diagnosis rows of clear type 1
    QTest::newRow("paper jam") << 0x30000u << 1 << "Error: Paper Jam!" << 1 << 1;
    QTest::newRow("first row of the table") << 0x13u << 1 << "Error: Write pointer is invalid." << 1 << 1;
    QTest::newRow("last row of the table") << 0xF0000025u << 1 << "Error: waiting to relink Usb....\\ " << 1 << 1;
    QTest::newRow("print mode error") << 0x7546u << 1 << "Error: 0x00007546" << 1 << 1;
    QTest::newRow("code not in the table") << 0xABCu << 1 << "Error Code:abc" << 1 << 1;
    QTest::newRow("negative code") << 0xF0000099u << 1 << "Error Code:-fffff67" << 1 << 1;
    QTest::newRow("code 0") << 0u << 1 << "Error: " << 1 << 1;
    QTest::newRow("usb link lost") << 0x10u << 2 << "*" << 2 << 0;
    QTest::newRow("send failed") << 3u << 3 << "Send Job Page Error!" << 1 << 1;
}

void PrintRoadShellTest::printErrors()
{
    QFETCH(uint, uiCode);
    QFETCH(int, iKind);
    QFETCH(QString, strStatus);
    QFETCH(int, iState);
    QFETCH(int, iRows);
    Station s;
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    MINILAB_JOB_INFO* pJob = s->CreateJob(false, 10, 1, pWork, QString(), false);
    QVERIFY(pJob);
    pJob->iPrinted = 2;
    const int p = s->AddPage(pJob);
    const int iBefore = DiagnosisRows(s->DataFolder(), 1);
    QCOMPARE(s->OnPrintError(p, uiCode, 0, iKind), 1);
    const QString strExpected = (strStatus == QLatin1String("*") ? s->RelinkText() : strStatus) + "Printing(3/10)";
    QCOMPARE(pJob->strStatus, strExpected);
    QCOMPARE(pJob->iErrorState.load(), iState);
    QCOMPARE(DiagnosisRows(s->DataFolder(), 1) - iBefore, iRows);
    // A job held by the print-mode error takes no further error.
    if (uiCode == 0x7546u)
        QCOMPARE(s->OnPrintError(p, 0x30000u, 0, 1), 0);
    // Invalid pages are ignored.
    QCOMPARE(s->OnPrintError(-1, uiCode, 0, iKind), 0);
    QCOMPARE(s->OnPrintError(p + 1, uiCode, 0, iKind), 0);
}

void PrintRoadShellTest::errorOfDeletedJobSkipsThePage()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    MINILAB_JOB_INFO* pJob = s->CreateJob(false, 2, 1, pWork, QString(), false);
    pJob->boCancelled = true;
    const QString strImage = s.Photo(QStringLiteral("queue/page.jpg"));
    const int p = s->AddPage(pJob, strImage);
    const int iBefore = DiagnosisRows(s->DataFolder(), 2);
    QCOMPARE(s->OnPrintError(p, 5, 0, 3), 0);
    QVERIFY(!QFileInfo::exists(strImage));
    QCOMPARE(DiagnosisRows(s->DataFolder(), 2) - iBefore, 1);
}

void PrintRoadShellTest::windowMessages()
{
    Station s;
    qintptr result = 0;
    // Escape never reaches the window; other keys and messages pass.
    QVERIFY(s->winEvent(0x0100, 0x1B, 0, &result));
    QVERIFY(!s->winEvent(0x0100, 'A', 0, &result));
    QVERIFY(!s->winEvent(0x4321, 0, 0, &result));
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    // Prints of two sizes: two jobs.
    pWork->boSize[1] = true;
    pWork->iCopies[1] = 1;
    s->priorityPrint(false, pWork);
    MINILAB_JOB_INFO* pJob = pWork->pJobs[0];
    QVERIFY(pWork->pJobs[1]);
    QVERIFY(pJob);
    const uint32_t uiJob = pJob->uiJobId;
    // The job end answers false for an unknown job, a bad printer and a
    // job that is neither complete nor cancelled.
    QVERIFY(!s->winEvent(0x1146, 0, 0, &result));
    QVERIFY(!s->winEvent(0x1146, uiJob, 4, &result));
    QVERIFY(!s->winEvent(0x1146, uiJob, 0, &result));
    QCOMPARE(s->QueuedJobCount(), 2);
    // A deleted job leaves its queue and its work, and the work its size.
    s->changeJobTable(0, pJob, 0);
    QVERIFY(s->winEvent(0x1146, uiJob, 0, &result));
    QVERIFY(!FindJobById(uiJob));
    QCOMPARE(s->QueuedJobCount(), 1);
    QVERIFY(!pWork->pJobs[0]);
    QVERIFY(!pWork->boSize[0]);
    QVERIFY(pWork->boSize[1]);
    QVERIFY(s->PrintWorks().contains(pWork));
    // With its last job the work is finished and leaves the sent list.
    MINILAB_JOB_INFO* pLast = pWork->pJobs[1];
    s->changeJobTable(0, pLast, 0);
    QVERIFY(s->winEvent(0x1146, pLast->uiJobId, 0, &result));
    QCOMPARE(s->QueuedJobCount(), 0);
    QVERIFY(s->PrintWorks().isEmpty());
}

void PrintRoadShellTest::unitAcknowledgementMovesTheJobOn()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    MINILAB_JOB_INFO* pJob = s->CreateJob(false, 4, 1, pWork, QString(), false);
    MINILAB_PRINTER_SLOT& slot = s->PrinterSlot(0);
    slot.uiTicketID = 77;
    slot.pCurrentJob = pJob;
    pJob->iCopyIndex = 2; // the unit's copies
    const int p = s->AddPage(pJob);
    s->SetPrinterSlotValue(0, p);
    s->SetPrinterSlotFlag1(0, true);
    s->SetPrinterSlotFlag2(0, false);
    // Another info than 100, or another ticket, does nothing.
    s->ticketStatusChanged(77, 4, 50);
    s->ticketStatusChanged(78, 4, 100);
    QCOMPARE(slot.iDoneCount, 0);
    QVERIFY(s->IsPrinterSlotFlag1(0));
    // The acknowledgement counts the unit's copies as done, moves the job to
    // its next picture and lets the producer go on.
    QVERIFY(s->winEvent(0x2706, 77, 4, nullptr));
    QCOMPARE(slot.iDoneCount, 2);
    QCOMPARE(pJob->iImageIndex, 1);
    QCOMPARE(pJob->iCopyIndex, 0);
    QVERIFY(s->IsPrinterSlotFlag2(0));
    QVERIFY(!s->IsPrinterSlotFlag1(0));
    QCOMPARE(pJob->iUnitsDone, 1);
    // The end of the ticket marks it finished.
    slot.boPageAcked = false;
    s->ticketStatusChanged(77, 2, 0);
    QVERIFY(slot.boPageAcked);
    slot.uiTicketID = 0;
    slot.pCurrentJob = nullptr;
}

void PrintRoadShellTest::pagesCompleteTheJob()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    MINILAB_JOB_INFO* pJob = s->CreateJob(false, 3, 1, pWork, QString(), false);
    QStringList statuses;
    QList<int> pages;
    for (int i = 0; i < 3; ++i) {
        const QString strImage = s.Photo(QStringLiteral("queue/%1.jpg").arg(i));
        pages << s->AddPage(pJob, strImage);
        QVERIFY(s->winEvent(0x5555, 6, pages.last() + 1, nullptr));
        statuses << pJob->strStatus;
        QVERIFY(!QFileInfo::exists(strImage));
    }
    // The station's printer is paused, as the status texts show.
    QCOMPARE(statuses.mid(0, 2), (QStringList{"Printing(2/3) [pause]", "Printing(3/3) [pause]"}));
    QCOMPARE(pJob->iPrinted, 3);
    QCOMPARE(s->PagesCompleted(), 3);
    // Page numbers outside the list are ignored.
    QVERIFY(s->winEvent(0x5555, 6, 99, nullptr));
    QVERIFY(s->winEvent(0x5555, 1, 0, nullptr));
    QCOMPARE(pJob->iPrinted, 3);
}

void PrintRoadShellTest::queueMakesJobsPerSizeAndSet()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg")), s.Photo(QStringLiteral("b.jpg")),
                                       s.Photo(QStringLiteral("c.jpg")), s.Photo(QStringLiteral("d.jpg")),
                                       s.Photo(QStringLiteral("e.jpg"))});
    QVERIFY(pWork);
    QCOMPARE(pWork->pItemList->GetItemCnt(), 5);
    // Five 4x6 prints two to a sheet; 8x10 prints of a matte work, whose
    // first set is never matte; one matte 8x10 print in the second set.
    pWork->boTwoUp = true;
    pWork->boMatte = true;
    pWork->boSize[4] = true;
    pWork->iCopies[4] = 1;
    AttachOrderItemRecord(pWork, pWork->pItemList, 0, 5, 1, QStringLiteral("Job0"), QStringLiteral("Order_Copy0"),
                          QString(), true);
    MINILAB_IMAGE_INFO* pInfo = WorkItemRecord(pWork, 0);
    QVERIFY(pInfo);
    pInfo->iPrintCount[0] = 1;
    pInfo->iPrintCount[4] = 1;
    s->priorityPrint(false, pWork);
    // The work has one owner list: the sent list.
    QVERIFY(!s->EditWorks().contains(pWork));
    QVERIFY(s->PrintWorks().contains(pWork));
    QCOMPARE(pWork->iState.load(), 2);
    MINILAB_JOB_INFO* pTwoUp = pWork->pJobs[0];
    QVERIFY(pTwoUp);
    QCOMPARE(pTwoUp->iCount, 3);
    QCOMPARE(pTwoUp->iPrintsPerSheet, 2);
    QCOMPARE(pTwoUp->iPrintCount, 5);
    QCOMPARE(pTwoUp->boMatte, true);
    QCOMPARE(pTwoUp->strStatus, QStringLiteral("Pending"));
    QCOMPARE(pTwoUp->strPrinterSerial, kSerial);
    QVERIFY(pWork->pJobs[4]);
    QCOMPARE(pWork->pJobs[4]->boMatte, false);
    QCOMPARE(pWork->pJobs[4]->iCount, 5);
    QVERIFY(pWork->pMatteJobs[4]);
    QCOMPARE(pWork->pMatteJobs[4]->boMatte, true);
    QCOMPARE(pWork->pMatteJobs[4]->iCount, 1);
    QVERIFY(!pWork->pMatteJobs[0]);
    QCOMPARE(s->QueuedJobCount(), 3);
}

void PrintRoadShellTest::priorityNumbers()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    QList<int> priorities;
    for (int i = 0; i < 10; ++i)
        priorities << s->CreateJob(true, 1, 1, pWork, QString(), false)->iPriority;
    priorities << s->CreateJob(false, 1, 1, pWork, QString(), false)->iPriority;
    QCOMPARE(priorities, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
}

void PrintRoadShellTest::jobsGoToThePrinterOfTheirPaper_data()
{
    // The work's printer choices as the load dialogs give them (serial and
    // paper group), then the printer expected for the 4x6 and the 6x8 job.
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("printer4x6");
    QTest::addColumn<QString>("printer6x8");
    const QString b = QStringLiteral("SN-B");
    QTest::newRow("one printer per size") << QStringList{kSerial + ":1", b + ":4"} << kSerial << b;
    QTest::newRow("6x8 printer chosen first") << QStringList{b + ":4", kSerial + ":1"} << kSerial << b;
    // A size goes only to a printer with its paper: with none chosen, to
    // the bound one that has it.
    QTest::newRow("no choice holds 6x8: the printer with its paper") << QStringList{kSerial + ":1"} << kSerial << b;
    QTest::newRow("the paper's printer unknown: the printer with its paper")
        << QStringList{kSerial + ":1", QStringLiteral("SN-GONE:4")} << kSerial << b;
}

void PrintRoadShellTest::jobsGoToThePrinterOfTheirPaper()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, printer4x6);
    QFETCH(QString, printer6x8);
    Station s({{QStringLiteral("SN-B"), {QStringLiteral("6x8")}}});
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg")), s.Photo(QStringLiteral("b.jpg"))});
    QVERIFY(pWork);
    pWork->lstPrinters.clear();
    for (const QString& strChoice : choices) {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = strChoice.section(QLatin1Char(':'), 0, 0);
        choice.iPaperGroup = strChoice.section(QLatin1Char(':'), 1).toInt();
        pWork->lstPrinters.append(choice);
    }
    std::fill(std::begin(pWork->boSize), std::end(pWork->boSize), false);
    pWork->boSize[0] = pWork->boSize[2] = true;
    pWork->boMatte = false;
    // Paper ids: 1 4x6, 3 6x8.
    AttachOrderItemRecord(pWork, pWork->pItemList, 0, 1, 1, QStringLiteral("Job0"), QStringLiteral("Order_Copy0"),
                          QString(), false);
    AttachOrderItemRecord(pWork, pWork->pItemList, 1, 3, 1, QStringLiteral("Job1"), QStringLiteral("Order_Copy0"),
                          QString(), false);
    s->priorityPrint(false, pWork);
    QVERIFY(pWork->pJobs[0] && pWork->pJobs[2]);
    QCOMPARE(pWork->pJobs[0]->strPrinterSerial, printer4x6);
    QCOMPARE(pWork->pJobs[2]->strPrinterSerial, printer6x8);
    QCOMPARE(pWork->pJobs[2]->pPrinter->property.lstJobs.contains(pWork->pJobs[2]), true);
}

void PrintRoadShellTest::imageChecks_data()
{
    QTest::addColumn<QStringList>("lstChosen");  // paths relative to the fixture, "dir/" = a folder
    QTest::addColumn<bool>("bScan");
    QTest::addColumn<int>("iAdded");
    QTest::addColumn<QStringList>("lstReported");
    QTest::newRow("text file chosen") << QStringList{"top/notes.txt", "top/a.jpg"} << false << 1
                                      << QStringList{"top/notes.txt"};
    QTest::newRow("folder: damaged pictures reported, in any case")
        << QStringList{"top/"} << false << 1 << QStringList{"top/my.photo.jpg", "top/photo.JPG", "top/photo.jpg"};
    QTest::newRow("folder with sub-folders")
        << QStringList{"top/"} << true << 2
        << QStringList{"top/my.photo.jpg", "top/photo.JPG", "top/photo.jpg", "top/sub/deep.jpg"};
    // A chosen photo deleted since it was chosen is named so.
    QTest::newRow("missing path") << QStringList{"top/none.jpg", "top/a.jpg"} << false << 1
                                  << QStringList{"top/none.jpg - it is gone"};
}

void PrintRoadShellTest::imageChecks()
{
    QFETCH(QStringList, lstChosen);
    QFETCH(bool, bScan);
    QFETCH(int, iAdded);
    QFETCH(QStringList, lstReported);
    Station s;
    s.Photo(QStringLiteral("top/a.jpg"));
    s.Photo(QStringLiteral("top/sub/b.jpg"));
    s.Broken(QStringLiteral("top/photo.jpg"));
    s.Broken(QStringLiteral("top/photo.JPG"));
    s.Broken(QStringLiteral("top/my.photo.jpg"));
    s.Broken(QStringLiteral("top/notes.txt"));
    s.Broken(QStringLiteral("top/sub/deep.jpg"));
    QStringList lstPaths;
    for (const QString& strRel : lstChosen)
        lstPaths << s.dir.filePath(strRel.endsWith('/') ? strRel.chopped(1) : strRel);
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    QCOMPARE(s->CheckImageFiles(lstPaths, bScan, pList, -1, QString()), iAdded > 0);
    QCOMPARE(pList->GetItemCnt(), iAdded);
    QString strReport;
    for (const QString& strRel : lstReported)
        strReport += s.dir.filePath(strRel) + '\n';
    QCOMPARE(s->WarningInfo().strFileList, strReport);
    QCOMPARE(s.prompts.size(), lstReported.isEmpty() ? 0 : 1);
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&pList);
}

void PrintRoadShellTest::damagedPhotosAreReported_data()
{
    QTest::addColumn<bool>("bChooseFiles"); // the files themselves, else their folder
    QTest::newRow("the folder chosen") << false;
    QTest::newRow("the files chosen") << true;
}

// Photos of every kind in one folder, three of them not whole (a zero-byte
// file, a baseline and a progressive JPEG cut short, whose sizes a reader
// still tells): those three are named in the warning and left out of the
// work; the whole CMYK, grey and PNG photos are taken.
void PrintRoadShellTest::damagedPhotosAreReported()
{
    QFETCH(bool, bChooseFiles);
    Station s;
    const QImage photo = tessel::test::MakePicture(400, 300, Qt::darkMagenta);
    const QString strFolder = s.dir.filePath(QStringLiteral("card"));
    QVERIFY(QDir().mkpath(strFolder));
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("cmyk.jpg"), tessel::test::EncodeJpegKind(photo, 4, false)},
        {QStringLiteral("cut-progressive.jpg"),
         tessel::test::CutShort(tessel::test::EncodeJpegKind(photo, 3, true), 60)},
        {QStringLiteral("cut.jpg"), tessel::test::CutShort(tessel::test::EncodeJpegKind(photo, 3, false), 50)},
        {QStringLiteral("empty.jpg"), QByteArray()},
        {QStringLiteral("grey.jpg"), tessel::test::EncodeJpegKind(photo, 1, false)},
        {QStringLiteral("photo.png"), QByteArray()},
    };
    QStringList lstChosen;
    for (const auto& file : files) {
        const QString strPath = strFolder + QLatin1Char('/') + file.first;
        if (file.first.endsWith(QLatin1String(".png")))
            QVERIFY(photo.save(strPath));
        else
            QVERIFY(tessel::test::WriteBytes(strPath, file.second));
        lstChosen << strPath;
    }
    // The cut pictures still tell their size: only the wholeness check
    // finds them out.
    QVERIFY(QImageReader(strFolder + QStringLiteral("/cut.jpg")).size().isValid());
    QVERIFY(QImageReader(strFolder + QStringLiteral("/cut-progressive.jpg")).size().isValid());

    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    QVERIFY(s->CheckImageFiles(bChooseFiles ? lstChosen : QStringList{strFolder}, false, pList, -1, QString()));
    QCOMPARE(s->WarningInfo().strFileList, strFolder + QStringLiteral("/cut-progressive.jpg\n") + strFolder +
                                               QStringLiteral("/cut.jpg\n") + strFolder +
                                               QStringLiteral("/empty.jpg\n"));
    QCOMPARE(s.prompts.size(), 1);
    QStringList lstItems;
    for (int i = 0; i < pList->GetItemCnt(); ++i) {
        QVariant path;
        QVERIFY(pList->GetItemAttribute(i, ITEM_ATTRI_PATH, &path));
        lstItems << path.toString().mid(strFolder.size() + 1);
    }
    QCOMPARE(lstItems, (QStringList{QStringLiteral("cmyk.jpg"), QStringLiteral("grey.jpg"),
                                    QStringLiteral("photo.png")}));
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&pList);
}

void PrintRoadShellTest::cancelledWarningLoadsNothing()
{
    Station s;
    s.iAnswer = 0;
    const int iWorks = s->EditWorks().size();
    MINILAB_SELECT_PRINTER_INFO choice;
    choice.strPrinterKey = kSerial;
    s->loadFiles({s.Photo(QStringLiteral("a.jpg")), s.Broken(QStringLiteral("b.jpg"))}, {choice}, false);
    QCOMPARE(s.prompts.size(), 1);
    QCOMPARE(s->EditWorks().size(), iWorks);
    // An empty choice loads nothing and asks nothing.
    s->loadFiles({}, {choice}, false);
    QCOMPARE(s->EditWorks().size(), iWorks);
    QCOMPARE(s.prompts.size(), 1);
}

// The load-file check of the chosen photos runs beside the event loop: a
// timer due when it began is served while its pictures are probed, with the
// busy cursor shown and a click on an open window dropped; what it finds is
// what a check that blocks found (the damaged photo named, the others
// loaded).
void PrintRoadShellTest::loadCheckRunsBesideTheEventLoop()
{
    Station s;
    const QStringList lstFiles = {s.Photo(QStringLiteral("a.jpg")), s.Broken(QStringLiteral("b.jpg")),
                                  s.Photo(QStringLiteral("c.jpg"))};
    QPushButton button(QStringLiteral("Load"));
    int iClicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&iClicks] { ++iClicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    std::atomic_bool bServed{false};
    std::atomic_bool bServedInCheck{false};
    std::atomic_bool bGaveUp{false};
    Qt::CursorShape shape = Qt::ArrowCursor;
    QTimer::singleShot(0, &button, [&] {
        shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        QTest::mouseClick(&button, Qt::LeftButton);
        bServed = true;
    });
    // Each picture waits for the timer (once it has come, at once).
    tessel::SetChosenPictureCheckHook([&](const QString&) {
        if (!bGaveUp && !tessel::test::WaitWithoutEvents([&] { return bServed.load(); }, 10000))
            bGaveUp = true;
        if (bServed)
            bServedInCheck = true;
    });
    const auto unhook = qScopeGuard([] { tessel::SetChosenPictureCheckHook({}); });
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    const auto release = qScopeGuard([&pList] {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&pList);
    });
    QVERIFY(s->CheckImageFiles(lstFiles, false, pList, -1, QString()));
    QVERIFY2(bServedInCheck, "the timer was not served while the check ran");
    QCOMPARE(shape, Qt::BusyCursor);
    QCoreApplication::processEvents();
    QCOMPARE(iClicks, 0);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(s.prompts.size(), 1);
    QCOMPARE(s->WarningInfo().strFileList, lstFiles.at(1) + QLatin1Char('\n'));
    QCOMPARE(pList->GetItemCnt(), 2);
}

// The station ends (its event loops are told to quit) while the load-file
// check probes the first pictures: the check stops before the pictures not
// yet begun, nothing is loaded or named, and the load returns.
void PrintRoadShellTest::stationEndStopsTheLoadCheck()
{
    Station s;
    QStringList lstFiles;
    for (int i = 0; i < 40; ++i)
        lstFiles << s.Photo(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    std::atomic_bool bAsked{false};
    std::atomic_bool bEnded{false};
    std::atomic_bool bGaveUp{false};
    std::atomic_int iProbed{0};
    tessel::SetChosenPictureCheckHook([&](const QString&) {
        ++iProbed;
        if (!bAsked.exchange(true))
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    QCoreApplication::exit(0);
                    bEnded = true;
                },
                Qt::QueuedConnection);
        // The pictures begun wait for the end.
        if (!bGaveUp && !tessel::test::WaitWithoutEvents([&] { return bEnded.load(); }, 10000))
            bGaveUp = true;
    });
    const auto unhook = qScopeGuard([] { tessel::SetChosenPictureCheckHook({}); });
    // The end is taken back afterwards (the application's loop turns once
    // and returns), so that later loops of this test program turn again.
    const auto takeBack = qScopeGuard([] {
        QCoreApplication::processEvents();
        QTimer once;
        once.setSingleShot(true);
        QObject::connect(&once, &QTimer::timeout, [] { QCoreApplication::exit(0); });
        once.start(0);
        QCoreApplication::exec();
    });
    MINILAB_SELECT_PRINTER_INFO choice;
    choice.strPrinterKey = kSerial;
    choice.iPaperGroup = 1;
    const int iWorks = s->EditWorks().size();
    s->loadFiles(lstFiles, {choice}, false);
    QVERIFY(bEnded);
    QVERIFY2(iProbed < lstFiles.size(), qPrintable(QStringLiteral("%1 pictures probed").arg(iProbed.load())));
    QCOMPARE(s->EditWorks().size(), iWorks);
    QVERIFY(s.prompts.isEmpty());
    QVERIFY(s->WarningInfo().strFileList.isEmpty());
}

void PrintRoadShellTest::largePicturesGoLast()
{
    Station s;
    // Only the header is read, so plain pictures of these sizes are cheap.
    const QString strWide = s.dir.filePath(QStringLiteral("wide.png"));
    QImage wide(9000, 2000, QImage::Format_Mono);
    wide.fill(0);
    QVERIFY(wide.save(strWide));
    const QString strTall = s.dir.filePath(QStringLiteral("tall.png"));
    QImage tall(2000, 8399, QImage::Format_Mono);
    tall.fill(0);
    QVERIFY(tall.save(strTall));
    const QString strBroken = s.Broken(QStringLiteral("broken.jpg"));
    QCOMPARE(s->OrderFilesBySize({strWide, strTall, strBroken}), (QStringList{strTall, strBroken, strWide}));
}

void PrintRoadShellTest::indexSheetLayout()
{
    Station s;
    MINILAB_PRINTER_SLOT& slot = s->PrinterSlot(0);
    // Thirty thumbnails of their own grey values; the second sheet shows
    // the 29th and 30th and then the 30th again.
    QList<QImage> thumbs;
    for (int i = 0; i < 30; ++i) {
        QImage thumb(40, 40, QImage::Format_RGB888);
        thumb.fill(QColor(i * 8, 255 - i * 8, 100));
        thumbs << thumb;
    }
    slot.lstIndexThumbs = thumbs;
    slot.iIndexPage = 1;
    MINILAB_WORK_INFO work;
    work.iSentIndex = 0;
    const QImage sheet = s->DrawIndexSheet(1844, 1240, 0, &work);
    QCOMPARE(sheet.size(), QSize(1844, 1240));
    QCOMPARE(slot.iIndexPage, 2);
    const int iCell = 210, iGapX = 46, iGapY = 80;
    auto centre = [&](int k) {
        const int r = k / 7, c = k % 7;
        return QPoint(iGapX + c * (iGapX + iCell) + iCell / 2, iGapY + r * (iGapY + iCell - 15) + iCell / 2);
    };
    QCOMPARE(sheet.pixelColor(centre(0)), thumbs.at(28).pixelColor(0, 0));
    QCOMPARE(sheet.pixelColor(centre(1)), thumbs.at(29).pixelColor(0, 0));
    QCOMPARE(sheet.pixelColor(centre(27)), thumbs.at(29).pixelColor(0, 0));
    // Between the cells the sheet stays white.
    QCOMPARE(sheet.pixelColor(iGapX / 2, iGapY / 2), QColor(Qt::white));
    slot.lstIndexThumbs.clear();
}

void PrintRoadShellTest::indexSheetErrorShowsOnItsJob_data()
{
    QTest::addColumn<bool>("bFollowed"); // another job's page comes after the sheet
    QTest::newRow("sheet is the last page") << false;
    QTest::newRow("another job's page follows") << true;
}

// A printer error while the printer prints an index sheet is the sheet's
// job's error, whatever page follows it.
void PrintRoadShellTest::indexSheetErrorShowsOnItsJob()
{
    QFETCH(bool, bFollowed);
    Station s;
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    MINILAB_JOB_INFO* pIndexJob = s->CreateJob(false, 2, 1, pWork, QString(), false);
    MINILAB_JOB_INFO* pOther = s->CreateJob(false, 2, 1, pWork, QString(), false);
    QVERIFY(pIndexJob && pOther);
    MINILAB_PRINTER_SLOT& slot = s->PrinterSlot(0);
    slot.uiTicketID = 77;
    const int p = s->ComposeIndexSheet(pIndexJob);
    QCOMPARE(p, 0);
    if (bFollowed)
        s->AddPage(pOther);
    s->ticketStatusChanged(77, 9, 0x30000u);
    QCOMPARE(pIndexJob->strStatus, QStringLiteral("Error: Paper Jam!Printing(1/2)"));
    QCOMPARE(pIndexJob->iErrorState.load(), 1);
    QCOMPARE(pOther->iErrorState.load(), 0);
    {
        QWriteLocker locker(&slot.stateLock);
        slot.pCurrentJob = nullptr;
    }
    slot.uiTicketID = 0;
}

void PrintRoadShellTest::indexSheetDoneClearsPages_data()
{
    QTest::addColumn<bool>("bSent"); // the sheet's work is still among the sent works
    QTest::addColumn<int>("iPages");
    QTest::newRow("no work is sent") << false << 0;
    QTest::newRow("the work is still sent") << true << 1;
}

void PrintRoadShellTest::indexSheetDoneClearsPages()
{
    QFETCH(bool, bSent);
    QFETCH(int, iPages);
    Station s;
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    MINILAB_JOB_INFO* pJob = s->CreateJob(false, 2, 1, pWork, QString(), false);
    QVERIFY(pJob);
    if (bSent)
        s->SendWork(pWork);
    const int p = s->ComposeIndexSheet(pJob);
    QCOMPARE(s->PageCount(), 1);
    QVERIFY(s->winEvent(0x5555, 6, p + 1, nullptr));
    QCOMPARE(pJob->iPrinted, 1);
    QCOMPARE(s->PageCount(), iPages);
    QCOMPARE(s->PageCounter(), iPages);
    MINILAB_PRINTER_SLOT& slot = s->PrinterSlot(0);
    QWriteLocker locker(&slot.stateLock);
    slot.pCurrentJob = nullptr;
}

void PrintRoadShellTest::jobsOfARemovedPrinterAreFreedAtTheEnd()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    pWork->boSize[1] = true;
    pWork->iCopies[1] = 1;
    s->priorityPrint(false, pWork);
    QVERIFY(pWork->pJobs[0] && pWork->pJobs[1]);
    const QList<uint32_t> lstJobs{pWork->pJobs[0]->uiJobId, pWork->pJobs[1]->uiJobId};
    s->pausePrinter(kSerial, 0, 3, 0);
    QCOMPARE(s->QueuedJobCount(), 0);
    // Cancelled, out of the queue, still named by the work.
    for (uint32_t uiJob : lstJobs) {
        QVERIFY(FindJobById(uiJob));
        QVERIFY(FindJobById(uiJob)->boCancelled);
    }
    s.pStation.reset();
    for (uint32_t uiJob : lstJobs)
        QVERIFY(!FindJobById(uiJob));
}

void PrintRoadShellTest::restoreFolderCleanUpStaysInside()
{
    Station s;
    const QString strRestore = s->PrintJobFolder() + QStringLiteral("/Restore");
    QDir().mkpath(strRestore + QStringLiteral("/work1/inner"));
    s.Photo(QStringLiteral("outside/keep.jpg"));
    QVERIFY(QFile::link(s.dir.filePath(QStringLiteral("outside")), strRestore + QStringLiteral("/link")));
    tessel::test::WriteBytes(strRestore + QStringLiteral("/log.xml"), "<Kelv/>");
    tessel::test::WriteBytes(strRestore + QStringLiteral("/work1/inner/x.kvs"), "x");
    s->ClearPages();
    QVERIFY(!QFileInfo::exists(strRestore + QStringLiteral("/work1")));
    QVERIFY(!QFileInfo::exists(strRestore + QStringLiteral("/log.xml")));
    QVERIFY(!QFileInfo(strRestore + QStringLiteral("/link")).isSymLink());
    QVERIFY(QFileInfo::exists(s.dir.filePath(QStringLiteral("outside/keep.jpg"))));
}

// A queued work of chosen files written to its restore folder and read
// back by the next start: its sizes and copies and each picture's own
// record as the work had them, so that the same jobs are made again.
void PrintRoadShellTest::queuedFileWorkComesBackWithItsRecords()
{
    Station s;
    const QStringList lstFiles = {s.Photo(QStringLiteral("r0.jpg")), s.Photo(QStringLiteral("r1.jpg")),
                                  s.Photo(QStringLiteral("r2.jpg"))};
    MINILAB_WORK_INFO* pWork = s.Work(lstFiles);
    QVERIFY(pWork && pWork->pItemList->GetItemCnt() == 3);
    // The work dialog added 5x7 at two copies; picture 0 has three 4x6
    // copies, a crop of its own, saturation and two red-eye circles;
    // picture 1 is passed over; picture 2 keeps the work's copies.
    pWork->boSize[1] = true;
    pWork->iCopies[1] = 2;
    auto* pFirst = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pFirst);
    pFirst->iPrintCount[0] = 3;
    pFirst->rc4x6 = QRectF(10.25, 20.5, 300.125, 200.0625);
    pFirst->szDownScale = QSize(640, 427);
    pFirst->stImageRegion[0] = {900.5, 600.25, 1800.75, 1200.125, 90.0f};
    pFirst->iBrightness = -7;
    static_cast<tagKVBIP_PARAM*>(SetImageEffectBlock(pFirst, IP_SATURATION))->nVal = 37;
    AllocImageRedEyes(pFirst, 2);
    pFirst->pRedEyePara[1].lRedEyeCenterX = 123;
    pFirst->pRedEyePara[1].lRedEyeRadius = 9;
    pWork->pItemList->SetItemData(0, pFirst);
    auto* pSecond = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pSecond);
    pSecond->bPass = true;
    pSecond->iPrintCount[0] = 5;
    pWork->pItemList->SetItemData(1, pSecond);
    s->priorityPrint(false, pWork);
    QVERIFY(s->PrintWorks().contains(pWork));
    int iCounts[MINILAB_SIZE_CLASSES] = {};
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
        iCounts[k] = pWork->pJobs[k] ? pWork->pJobs[k]->iCount : 0;
    QCOMPARE(iCounts[0], 4);
    QCOMPARE(iCounts[1], 2);
    const QString strRestore = s->PrintJobFolder() + QStringLiteral("/Restore/") + pWork->strTimeStamp;
    QVERIFY(QFileInfo::exists(strRestore + QStringLiteral("/RestoreWork.xml")));

    // The station ends without finishing (its printer is paused) and a new
    // one starts on the same folders; what the old one left on disk stays.
    const QString strKeep = s.dir.filePath(QStringLiteral("kept"));
    QVERIFY(QDir().rename(strRestore, strKeep));
    s.pStation.reset();
    QDir().mkpath(QFileInfo(strRestore).absolutePath());
    QVERIFY(QDir().rename(strKeep, strRestore));
    s.prompts.clear();
    s.pStation = std::make_unique<StationProbe>();
    s->pausePrinter(kSerial, 0, 1, 0);
    QTRY_COMPARE(s->PrintWorks().size(), 1);
    // The restore-job dialog, once (the start's screen check may warn as
    // well on the small offscreen screen).
    QStringList asked;
    int iDialogs = 0;
    for (const Prompt& prompt : qAsConst(s.prompts)) {
        asked << prompt.strTitle + ": " + prompt.strText;
        iDialogs += prompt.strTitle != QLatin1String("Warning") ? 1 : 0;
    }
    QVERIFY2(iDialogs == 1, qPrintable(asked.join(" | ")));
    MINILAB_WORK_INFO* pBack = s->PrintWorks().first();
    QCOMPARE(pBack->strTimeStamp, QFileInfo(strRestore).fileName());
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
        QCOMPARE(pBack->pJobs[k] ? pBack->pJobs[k]->iCount : 0, iCounts[k]);
    QVERIFY(pBack->boSize[0] && pBack->boSize[1]);
    QCOMPARE(pBack->iCopies[1], 2);
    QCOMPARE(pBack->pItemList->GetItemCnt(), 3);
    const MINILAB_IMAGE_INFO* pInfo = WorkItemRecord(pBack, 0);
    QVERIFY(pInfo);
    QCOMPARE(pInfo->iPrintCount[0], 3);
    QCOMPARE(pInfo->rc4x6, QRectF(10.25, 20.5, 300.125, 200.0625));
    QCOMPARE(pInfo->szDownScale, QSize(640, 427));
    QCOMPARE(pInfo->stImageRegion[0].dWidth, 1800.75);
    QCOMPARE(pInfo->stImageRegion[0].fAngle, 90.0f);
    QCOMPARE(pInfo->iBrightness, -7);
    QVERIFY(pInfo->pIPParam[IP_SATURATION]);
    QCOMPARE(static_cast<const tagKVBIP_PARAM*>(pInfo->pIPParam[IP_SATURATION])->nVal, int16_t(37));
    QVERIFY(!pInfo->pIPParam[IP_SHARPEN]);
    QCOMPARE(int(pInfo->bRedEyeCount), 2);
    QCOMPARE(pInfo->pRedEyePara[1].lRedEyeCenterX, 123u);
    QCOMPARE(pInfo->pRedEyePara[1].lRedEyeRadius, 9u);
    QVERIFY(WorkItemRecord(pBack, 1) && WorkItemRecord(pBack, 1)->bPass);
    QVERIFY(!WorkItemRecord(pBack, 2));
}

// A restore folder whose pictures are all gone since: nothing is queued, a
// diagnosis row says why, and the data stays for the operator.
void PrintRoadShellTest::fileWorkWithoutPicturesKeepsItsRestoreData()
{
    Station s;
    const QString strPhoto = s.Photo(QStringLiteral("gone.jpg"));
    MINILAB_WORK_INFO* pWork = s.Work({strPhoto});
    QVERIFY(pWork);
    s->priorityPrint(false, pWork);
    const QString strRestore = s->PrintJobFolder() + QStringLiteral("/Restore/") + pWork->strTimeStamp;
    const QString strKeep = s.dir.filePath(QStringLiteral("kept"));
    QVERIFY(QDir().rename(strRestore, strKeep));
    s.pStation.reset();
    QDir().mkpath(QFileInfo(strRestore).absolutePath());
    QVERIFY(QDir().rename(strKeep, strRestore));
    QVERIFY(QFile::remove(strPhoto));
    s.pStation = std::make_unique<StationProbe>();
    s->pausePrinter(kSerial, 0, 1, 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(s->PrintWorks().isEmpty());
    QVERIFY(s->EditWorks().isEmpty());
    QVERIFY(QFileInfo::exists(strRestore + QStringLiteral("/RestoreWork.xml")));
    const QStringList notes = tessel::test::QueryRows(
        s.dir.filePath(QStringLiteral("home/Kelv/Tessel/Record.sqlite")),
        QStringLiteral("SELECT Note FROM System_Diagnosis_Table WHERE Note LIKE '%could not be loaded again%'"));
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().contains(strRestore), qPrintable(notes.first()));
}

void PrintRoadShellTest::serviceSupervision_data()
{
    QTest::addColumn<int>("iError");
    QTest::addColumn<int>("iAnswer");
    QTest::addColumn<bool>("bInstalled");
    QTest::addColumn<bool>("bRunning");
    QTest::addColumn<int>("iPrompts");
    QTest::addColumn<bool>("bReconnected");
    QTest::addColumn<bool>("bQuit");
    QTest::addColumn<QList<int>>("pauses");
    QTest::newRow("other error: no prompt") << 0 << 1 << true << true << 0 << false << false << QList<int>{};
    QTest::newRow("error 3: no prompt") << 3 << 1 << true << true << 0 << false << false << QList<int>{};
    QTest::newRow("prompt closed") << 2 << -1 << true << true << 1 << false << false << QList<int>{};
    QTest::newRow("cancel closes") << 1 << 0 << true << true << 1 << false << true << QList<int>{};
    QTest::newRow("ok, service running") << 2 << 1 << true << true << 1 << true << false << QList<int>{500};
    QTest::newRow("ok, service started") << 2 << 1 << true << false << 1 << true << false << QList<int>{20, 500};
    QTest::newRow("ok, service missing") << 2 << 1 << false << false << 2 << true << false << QList<int>{};
}

void PrintRoadShellTest::serviceSupervision()
{
    QFETCH(int, iError);
    QFETCH(int, iAnswer);
    QFETCH(bool, bInstalled);
    QFETCH(bool, bRunning);
    QFETCH(int, iPrompts);
    QFETCH(bool, bReconnected);
    QFETCH(bool, bQuit);
    QFETCH(QList<int>, pauses);
    Station s;
    tessel::ScopedFakeServices services;
    services.script().bInstalled = bInstalled;
    services.script().bRunning = bRunning;
    services.script().iRunningAfterPolls = 2;
    QList<int> recorded;
    tessel::SetPauseRecorder([&](int iMs) { recorded << iMs; });
    s.iAnswer = iAnswer;
    s->setResult(QDialog::Rejected);
    s->tcpError(7, iError);
    tessel::SetPauseRecorder(tessel::PauseRecorder());
    QCOMPARE(s.prompts.size(), iPrompts);
    if (iPrompts > 0)
        QVERIFY(s.prompts.first().bCancel);
    if (!bInstalled) {
        QCOMPARE(s.prompts.last().strText, QStringLiteral("Kelv Print Service is not install.\nPlease reinstall AP!"));
        QVERIFY(s->QuitTimerActive());
    }
    QCOMPARE(s->Reconnected(), bReconnected);
    QCOMPARE(s->result() == QDialog::Accepted, bQuit);
    QCOMPARE(recorded, pauses);
    // A lost connection is error 2.
    s.prompts.clear();
    s.iAnswer = -1;
    s->disconnected(7);
    QCOMPARE(s.prompts.size(), 1);
}

void PrintRoadShellTest::serviceVersionCheck()
{
    Station s;
    s->setResult(QDialog::Rejected);
    s->SetAgentVersion(3);
    // An equal version passes; only after a reconnect do the printers with
    // queued jobs send again.
    MINILAB_WORK_INFO* pWork = s.Work({s.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    s->CreateJob(false, 1, 1, pWork, QString(), false);
    s->serviceProtocolVerRes(1, 3);
    QCOMPARE(s.prompts.size(), 0);
    QCOMPARE(s->PrinterSlot(0).boResend, false);
    tessel::ScopedFakeServices services;
    services.script().bRunning = true;
    tessel::SetPauseRecorder([](int) {});
    s->tcpError(1, 1);
    tessel::SetPauseRecorder(tessel::PauseRecorder());
    s->serviceProtocolVerRes(1, 4);
    QCOMPARE(s->PrinterSlot(0).boResend, true);
    QVERIFY(s->result() != QDialog::Accepted);
    // A lower service version closes the station.
    s.prompts.clear();
    s->serviceProtocolVerRes(1, 2);
    QCOMPARE(s.prompts.size(), 1);
    QCOMPARE(s.prompts.first().strText, QStringLiteral("KvService version is lower!\nPlease update new KvService!"));
    QCOMPARE(s->result(), int(QDialog::Accepted));
}

// The service check's probes and pauses wait on the service manager; the
// GUI thread's event loop goes on turning meanwhile (a timer of a few
// milliseconds ticks during every pause), with the same probes, pauses and
// outcome as before.
void PrintRoadShellTest::serviceCheckKeepsEventLoopTurning()
{
    Station s;
    tessel::ScopedFakeServices services;
    // Installed, stopped, and never coming up: every poll is made.
    services.script().bRunning = false;
    services.script().iRunningAfterPolls = 0;
    std::atomic<int> ticks{0};
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    QList<int> recorded;
    int iPausesWithoutTick = 0;
    bool bGaveUp = false;
    tessel::SetPauseRecorder([&](int iMs) {
        recorded << iMs;
        if (bGaveUp)
            return;
        const int iBefore = ticks.load();
        QDeadlineTimer deadline(2000);
        while (ticks.load() == iBefore && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        if (ticks.load() == iBefore) {
            ++iPausesWithoutTick;
            // Waiting once shows it; the other pauses need not wait again.
            bGaveUp = true;
        }
    });
    s.iAnswer = 1;
    s->setResult(QDialog::Rejected);
    s->tcpError(7, 2);
    tessel::SetPauseRecorder(tessel::PauseRecorder());
    QVERIFY2(iPausesWithoutTick == 0, "the GUI thread's event loop stood still during the service check");
    QList<int> pauses(20, 20);
    pauses << 500;
    QCOMPARE(recorded, pauses);
    // The poll that finds it stopped, the one after the start, 20 more.
    QCOMPARE(services.script().iPolls, 22);
    QCOMPARE(services.script().iStarts, 1);
    QCOMPARE(s.prompts.size(), 1);
    QVERIFY(s->Reconnected());
    QVERIFY(s->result() != QDialog::Accepted);
}

QTEST_MAIN(PrintRoadShellTest)
#include "tst_station_printroad.moc"
