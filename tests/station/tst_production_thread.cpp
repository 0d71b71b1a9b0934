// The print threads on a constructed station: started with their slot,
// held while there is nothing to produce, stopped at the station's end even
// while blocked in a send; jobs produced to their end (also when their last
// photo can no longer be read), cancelled jobs ended without an order
// folder, and queued jobs carried over a settings reload.

#include "C837MiniLab.h"

#include "CKvMonScene5.h"
#include "CPrintThread.h"
#include "KVTool5.h"
#include "MinilabPrinterSlot.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "ProductionHooks.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using tessel::test::QueryRows;
using tessel::test::WaitWithoutEvents;

namespace {

const QString kSerial = QStringLiteral("SN-PT");

class ThreadStation : public C837MiniLab
{
public:
    ThreadStation() : C837MiniLab(0, 0, QString()) {}
    QString PrintJobFolder() const { return m_setting.m_strPrintJobTempFolder; }
    MINILAB_PRINTER_INFO* Printer() { return &m_setting.m_hashPrinters[kSerial]; }
    MINILAB_JOB_INFO* CurrentJob()
    {
        QReadLocker locker(&m_printerSlot[0].stateLock);
        return m_printerSlot[0].pCurrentJob;
    }
    int PageCount()
    {
        QReadLocker locker(&m_pageLock);
        return int(m_lstPages.size());
    }
    QList<MINILAB_JOB_INFO*> Queue()
    {
        QReadLocker locker(&m_printerSlot[0].queueLock);
        return Printer()->property.lstJobs;
    }
};

struct ThreadFixture
{
    QTemporaryDir dir;
    std::unique_ptr<ThreadStation> pStation;
    // What the station's boxes told ("title: text"), in order.
    QStringList lstTold;
    // Every question is answered as an operator going on would.
    tessel::ScopedPromptScript script{[this](QDialog* pDialog) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog))
            lstTold << pBox->windowTitle() + QStringLiteral(": ") + pBox->text().trimmed();
        pDialog->accept();
    }};

    ThreadFixture()
    {
        QString strError;
        if (!tessel::road::PrepareRoadPlacesIn(dir.path(), {{kSerial, {QStringLiteral("4x6")}}}, &strError))
            qFatal("%s", qPrintable(strError));
        pStation = std::make_unique<ThreadStation>();
    }
    QString Photo(const QString& strName)
    {
        const QString strPath = dir.filePath(strName);
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakePicture(600, 400, Qt::magenta)));
        return strPath;
    }
    // A work of the photos as the load dialog makes it; null when nothing
    // was loaded.
    MINILAB_WORK_INFO* Load(const QStringList& lstFiles)
    {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = kSerial;
        choice.iPaperGroup = 1;
        return tessel::road::LoadWork(*pStation, lstFiles, {choice});
    }
    void Pause(bool bPaused) { pStation->pausePrinter(kSerial, 0, bPaused ? 1 : 0, 0); }
    QStringList OrderFolders() const
    {
        return QDir(pStation->PrintJobFolder() + QStringLiteral("/clientdata/orderdata"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QString Database(const QString& strSN) const
    {
        return pStation->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + strSN +
               QStringLiteral("/ClientRecord.sqlite");
    }
    bool Finished(const QString& strSN) const
    {
        return QFileInfo::exists(pStation->PrintJobFolder() + QStringLiteral("/clientdata/order/") + strSN +
                                 QStringLiteral(".finish"));
    }
    bool Ended() { return pStation->QueuedJobCount() == 0 && pStation->PrintWorks().isEmpty(); }
};

} // namespace

class ProductionThreadTest : public QObject
{
    Q_OBJECT

private slots:
    void threadStartsWithItsSlotAndHolds();
    void jobWhoseLastPhotoIsGoneStillFinishes();
    void printsNotMadeAreTold_data();
    void printsNotMadeAreTold();
    void printsNotMadeAreInTheOrdersPrice_data();
    void printsNotMadeAreInTheOrdersPrice();
    void cancelledJobEndsWithoutFolder();
    void reloadCarriesQueuedJobsOver();
    void templateWorkSavesItsPages();
    void capturedDateIsStamped();
    void stationEndLetsABlockedThreadGo();
    void resumeBeforeTheHoldIsNotLost();
    void jobDeletedWhileComposedPrintsNoFurtherUnit();
};

void ProductionThreadTest::threadStartsWithItsSlotAndHolds()
{
    ThreadFixture f;
    MINILAB_PRINTER_SLOT& slot = f.pStation->PrinterSlot(0);
    QVERIFY(slot.pPrintThread);
    QVERIFY(slot.pPrintThread->isRunning());
    QCOMPARE(slot.pPrintThread->priority(), QThread::LowPriority);
    // Nothing queued: the first pass holds the printer and makes nothing.
    QTRY_VERIFY_WITH_TIMEOUT(f.pStation->PrintThreadControl(0, 3), 10000);
    QVERIFY(f.OrderFolders().isEmpty());
    QVERIFY(!f.pStation->PrinterSlot(1).pPrintThread); // no printer, no thread
    QPointer<QThread> pThread = slot.pPrintThread;
    f.pStation->StopPrintThread(0, true);
    QVERIFY(!slot.pPrintThread);
    QVERIFY(pThread.isNull());
}

void ProductionThreadTest::jobWhoseLastPhotoIsGoneStillFinishes()
{
    ThreadFixture f;
    const QString strLast = f.Photo(QStringLiteral("c.jpg"));
    MINILAB_WORK_INFO* pWork = f.Load({f.Photo(QStringLiteral("a.jpg")), f.Photo(QStringLiteral("b.jpg")), strLast});
    QVERIFY(pWork);
    // The last photo is lost after it was loaded: its prints cannot be made.
    tessel::test::WriteBytes(strLast, QByteArray("gone"));
    f.pStation->priorityPrint(false, pWork);
    QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 60000);
    const QStringList folders = f.OrderFolders();
    QCOMPARE(folders.size(), 1);
    const QString strDb = f.Database(folders.first());
    QCOMPARE(QueryRows(strDb, QStringLiteral("SELECT ImagePath, Copy FROM ImageTable ORDER BY ImagePath")),
             (QStringList{"0.kvs|1", "1.kvs|1"}));
    QCOMPARE(QueryRows(strDb, QStringLiteral("SELECT Quantity, RealQuantity FROM ServiceTable")),
             QStringList{"3|2"});
    QCOMPARE(QueryRows(strDb, QStringLiteral("SELECT OrderSN FROM OrderTable")), folders);
    QVERIFY(f.Finished(folders.first()));
    const QStringList notes =
        QueryRows(f.pStation->DataFolder() + QStringLiteral("/Record.sqlite"),
                  QStringLiteral("SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = %1")
                      .arg(kSystemCodePrintsSkipped));
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().contains(QStringLiteral("c.jpg")), qPrintable(notes.first()));
}

void ProductionThreadTest::printsNotMadeAreTold_data()
{
    // The photos by what happens to each after the load ("" whole, "cut"
    // to half its bytes, "replaced" by bytes of no picture, "emptied" cut to
    // nothing, "deleted"); the prints not made.
    QTest::addColumn<QStringList>("fates");
    QTest::newRow("last photo cut") << QStringList{"", "", "cut"};
    QTest::newRow("last photo deleted") << QStringList{"", "", "deleted"};
    QTest::newRow("last photo emptied") << QStringList{"", "", "emptied"};
    QTest::newRow("middle photo deleted") << QStringList{"", "deleted", ""};
    QTest::newRow("last photo replaced") << QStringList{"", "", "replaced"};
    QTest::newRow("two of three") << QStringList{"cut", "", "deleted"};
    QTest::newRow("every photo") << QStringList{"deleted", "cut"};
    QTest::newRow("every print made") << QStringList{"", ""};
}

// A job whose photos can no longer be read at their print: the job ends (its
// prints counted, its marker written) with its order folder handed over as
// the database alone, and the operator is told once, as the job ends, in the
// station's box: the order, each photo with its size and prints, and why.
void ProductionThreadTest::printsNotMadeAreTold()
{
    QFETCH(QStringList, fates);
    ThreadFixture f;
    QStringList lstPhotos;
    for (int i = 0; i < fates.size(); ++i)
        lstPhotos << f.Photo(QStringLiteral("p%1.jpg").arg(i));
    MINILAB_WORK_INFO* pWork = f.Load(lstPhotos);
    QVERIFY(pWork);
    QStringList lstExpected; // the photos' lines
    QStringList lstSaved;    // the order folder's files
    QStringList lstNotes;    // the diagnosis rows' ends: the box's words
    int iNotMade = 0;
    for (int i = 0; i < fates.size(); ++i) {
        if (fates.at(i) == QLatin1String("cut")) {
            QFile cut(lstPhotos.at(i));
            QVERIFY(cut.open(QIODevice::ReadWrite) && cut.resize(cut.size() / 2));
            cut.close();
            lstExpected << lstPhotos.at(i) + QStringLiteral(" (4x6, 1 print) is damaged");
            lstNotes << lstPhotos.at(i) + QStringLiteral(" is damaged, 1 print skipped");
        } else if (fates.at(i) == QLatin1String("replaced")) {
            QVERIFY(tessel::test::WriteBytes(lstPhotos.at(i), QByteArray("gone")));
            lstExpected << lstPhotos.at(i) + QStringLiteral(" (4x6, 1 print) is not a picture the station reads");
            lstNotes << lstPhotos.at(i) + QStringLiteral(" is not a picture the station reads, 1 print skipped");
        } else if (fates.at(i) == QLatin1String("emptied")) {
            QVERIFY(tessel::test::WriteBytes(lstPhotos.at(i), QByteArray()));
            lstExpected << lstPhotos.at(i) + QStringLiteral(" (4x6, 1 print) is empty");
            lstNotes << lstPhotos.at(i) + QStringLiteral(" is empty, 1 print skipped");
        } else if (fates.at(i) == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(lstPhotos.at(i)));
            lstExpected << lstPhotos.at(i) + QStringLiteral(" (4x6, 1 print) is gone");
            lstNotes << lstPhotos.at(i) + QStringLiteral(" is gone, 1 print skipped");
        } else {
            lstSaved << QStringLiteral("%1.kvs").arg(i);
            continue;
        }
        ++iNotMade;
    }
    // What the station told at its start (a small screen) is not the job's.
    QCoreApplication::processEvents();
    f.lstTold.clear();
    f.pStation->priorityPrint(false, pWork);
    QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 60000);
    const QStringList folders = f.OrderFolders();
    QCOMPARE(folders.size(), 1);
    const QString strSN = folders.first();
    QVERIFY(f.Finished(strSN));
    QCOMPARE(QueryRows(f.Database(strSN), QStringLiteral("SELECT Quantity, RealQuantity FROM ServiceTable")),
             QStringList{QStringLiteral("%1|%2").arg(fates.size()).arg(fates.size() - iNotMade)});
    // The database and the pages, nothing of the writers beside them.
    QCOMPARE(QDir(QFileInfo(f.Database(strSN)).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList(lstSaved) << QStringLiteral("ClientRecord.sqlite"));
    // The diagnosis rows: one for each photo, in the box's words.
    QStringList lstRows = QueryRows(f.pStation->DataFolder() + QStringLiteral("/Record.sqlite"),
                                    QStringLiteral("SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = %1")
                                        .arg(kSystemCodePrintsSkipped));
    QCOMPARE(lstRows.size(), iNotMade);
    for (const QString& strNote : qAsConst(lstNotes))
        QVERIFY2(lstRows.filter(strSN + QStringLiteral(" 4x6: ") + strNote).size() == 1,
                 qPrintable(lstRows.join(QLatin1String(" | "))));
    if (iNotMade == 0) {
        QCoreApplication::processEvents();
        QVERIFY2(f.lstTold.isEmpty(), qPrintable(f.lstTold.join(QLatin1String(" | "))));
        return;
    }
    const QString strHead = iNotMade == 1
                                ? QStringLiteral("Warning: 1 print of order %1 was not made:").arg(strSN)
                                : QStringLiteral("Warning: %1 prints of order %2 were not made:").arg(iNotMade).arg(strSN);
    // The prints not made are in the order's price: what its row bills for
    // them, so that their reprint is not charged again.
    const QStringList lstPrices =
        QueryRows(f.Database(strSN), QStringLiteral("SELECT Price, Quantity FROM ServiceTable"));
    QCOMPARE(lstPrices.size(), 1);
    const double dPerPrint =
        lstPrices.first().section(QLatin1Char('|'), 0, 0).toDouble() / lstPrices.first().section(QLatin1Char('|'), 1).toDouble();
    const QString strPrice = QString::number(dPerPrint * iNotMade, 'f', 2);
    const QString strTold =
        strHead + QLatin1Char('\n') + lstExpected.join(QLatin1Char('\n')) +
        (iNotMade == 1 ? QStringLiteral("\nIt is in the order's price (%1): print it again once its photo can be read, "
                                        "without charging it again.")
                       : QStringLiteral("\nThey are in the order's price (%1): print them again once their photos can "
                                        "be read, without charging them again."))
            .arg(strPrice);
    QTRY_VERIFY_WITH_TIMEOUT(!f.lstTold.isEmpty(), 10000);
    QCoreApplication::processEvents();
    QCOMPARE(f.lstTold.join(QLatin1String(" | ")), strTold);
}

void ProductionThreadTest::printsNotMadeAreInTheOrdersPrice_data()
{
    // A job of a work made from files (no sections) or of a kiosk order (its
    // sections: pictures up to, paper, quantity, price, unit price), its own
    // quantity, price and unit price, the prints skipped (item, prints) and
    // what the box says of them.
    QTest::addColumn<QList<QList<double>>>("sections");
    QTest::addColumn<QList<double>>("job");
    QTest::addColumn<QList<QList<int>>>("skipped");
    QTest::addColumn<QString>("told");
    const QString one = "It is in the order's price (%1): print it again once its photo can be read, without "
                        "charging it again.";
    const QString more = "They are in the order's price (%1): print them again once their photos can be read, "
                         "without charging them again.";
    QTest::newRow("files, 1 of 6 at 2.00") << QList<QList<double>>{} << QList<double>{6, 12, 2}
                                           << QList<QList<int>>{{3, 1}} << one.arg("2.00");
    // A quantity tier: the row bills 10 prints for 15.00, whatever the unit
    // price says.
    QTest::newRow("files, tiered") << QList<QList<double>>{} << QList<double>{10, 15, 2}
                                   << QList<QList<int>>{{0, 2}, {9, 1}} << more.arg("4.50");
    QTest::newRow("files, no quantity priced") << QList<QList<double>>{} << QList<double>{0, 0, 0.75}
                                               << QList<QList<int>>{{1, 4}} << more.arg("3.00");
    // A kiosk order: what was paid at the kiosk for the picture's section.
    QTest::newRow("kiosk, two sections")
        << QList<QList<double>>{{3, 1, 5, 4.5, 1}, {5, 1, 2, 3, 1.5}} << QList<double>{0, 0, 0}
        << QList<QList<int>>{{1, 2}, {4, 1}} << more.arg("3.30");
    QTest::newRow("kiosk, pictures passed over")
        << QList<QList<double>>{{2, 1, 4, 8, 2}} << QList<double>{0, 0, 0} << QList<QList<int>>{{-1, 1}}
        << one.arg("2.00");
    QTest::newRow("kiosk, free prints") << QList<QList<double>>{{2, 1, 4, 0, 0}} << QList<double>{0, 0, 0}
                                        << QList<QList<int>>{{0, 3}} << more.arg("0.00");
}

// The books stay as they are (the rows bill what was ordered); the box that
// tells prints not made says what of the order's price they are, so that
// their reprint is not charged again.
void ProductionThreadTest::printsNotMadeAreInTheOrdersPrice()
{
    QFETCH(QList<QList<double>>, sections);
    QFETCH(QList<double>, job);
    QFETCH(QList<QList<int>>, skipped);
    QFETCH(QString, told);
    MINILAB_WORK_INFO work;
    std::vector<std::unique_ptr<MINILAB_ORDER_PAPER_INFO>> papers;
    for (const QList<double>& section : sections) {
        papers.push_back(std::make_unique<MINILAB_ORDER_PAPER_INFO>());
        MINILAB_ORDER_PAPER_INFO* pPaper = papers.back().get();
        pPaper->iEndItem = int(section.at(0));
        pPaper->iPaperKind = int(section.at(1));
        pPaper->shQuantity = short(section.at(2));
        pPaper->fPrice = float(section.at(3));
        pPaper->fUnitPrice = float(section.at(4));
        work.lstOrderPapers << pPaper;
    }
    if (!sections.isEmpty())
        work.strKioskName = QStringLiteral("Kiosk");
    MINILAB_JOB_INFO record;
    record.pWork = &work;
    record.iSizeCode = 1;
    record.shQuantity = short(job.at(0));
    record.fPrice = float(job.at(1));
    record.fUnitPrice = float(job.at(2));
    MINILAB_PRINTER_SLOT slot;
    int iPrints = 0;
    for (const QList<int>& skip : skipped) {
        CountSkippedPrints(slot, &record, skip.at(1), QStringLiteral("p%1.jpg").arg(skip.at(0)), skip.at(0));
        iPrints += skip.at(1);
    }
    QCOMPARE(record.iNotMade, iPrints);
    QCOMPARE(record.iPrinted.load(), iPrints);
    const QString strTold = NotMadeMessage(QStringLiteral("20261229120000"), record.iNotMade, record.lstNotMade,
                                           record.dNotMadePrice);
    QVERIFY2(strTold.endsWith(QLatin1Char('\n') + told), qPrintable(strTold));
    work.lstOrderPapers.clear();
}

void ProductionThreadTest::cancelledJobEndsWithoutFolder()
{
    ThreadFixture f;
    f.Pause(true);
    MINILAB_WORK_INFO* pWork = f.Load({f.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    f.pStation->priorityPrint(false, pWork);
    const QList<MINILAB_JOB_INFO*> queue = f.pStation->Queue();
    QCOMPARE(queue.size(), 1);
    const uint32_t uiJob = queue.first()->uiJobId;
    queue.first()->boCancelled = true;
    f.Pause(false);
    f.pStation->PrintThreadControl(0, 4);
    QTRY_VERIFY_WITH_TIMEOUT(!FindJobById(uiJob), 30000);
    QVERIFY(f.pStation->Queue().isEmpty());
    QVERIFY(f.OrderFolders().isEmpty());
}

void ProductionThreadTest::reloadCarriesQueuedJobsOver()
{
    ThreadFixture f;
    f.Pause(true);
    MINILAB_WORK_INFO* pWork = f.Load({f.Photo(QStringLiteral("a.jpg")), f.Photo(QStringLiteral("b.jpg"))});
    QVERIFY(pWork);
    f.pStation->priorityPrint(false, pWork);
    QCOMPARE(f.pStation->Queue().size(), 1);
    const uint32_t uiJob = f.pStation->Queue().first()->uiJobId;
    f.pStation->loadBackendSetting();
    // The printer's record is new; its queue and the job's reference came
    // along (unless the woken thread has taken the job already).
    MINILAB_JOB_INFO* pJob = FindJobById(uiJob);
    if (pJob) {
        QCOMPARE(pJob->pPrinter, f.pStation->Printer());
        QCOMPARE(pJob->iPrinterIndex, 0);
    }
    f.Pause(false);
    f.pStation->PrintThreadControl(0, 4);
    QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 60000);
    const QStringList folders = f.OrderFolders();
    QCOMPARE(folders.size(), 1);
    QVERIFY(f.Finished(folders.first()));
    QCOMPARE(QueryRows(f.Database(folders.first()), QStringLiteral("SELECT RealQuantity FROM ServiceTable")),
             QStringList{"2"});
}

void ProductionThreadTest::templateWorkSavesItsPages()
{
    ThreadFixture f;
    // A template page of four openings of 900 x 600 pixels.
    const QString strTemplate = f.dir.filePath(QStringLiteral("four.kvs"));
    {
        CKVTool5 tool;
        const QString strBin = tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvMonScene5");
        auto* pPage = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strBin));
        QVERIFY(pPage);
        pPage->InitialMont(300.0f, 0, 1844, 1240, 0, 0);
        for (int i = 0; i < 4; ++i) {
            auto* pWindow = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strBin));
            QVERIFY(pWindow);
            pWindow->InitialMont(300.0f, 0, 900, 600, 0, 0);
            QCOMPARE(pPage->AddSubScene((i % 2) * 922, (i / 2) * 620, 900, 600, pWindow, 8, false), 1);
            tool.ReleaseRZ7Class(&pWindow);
        }
        QCOMPARE(pPage->SaveFile(strTemplate, true, 1, true, true, 160), 1);
        tool.ReleaseRZ7Class(&pPage);
    }
    QStringList lstPhotos;
    for (int i = 0; i < 6; ++i)
        lstPhotos << f.Photo(QStringLiteral("p%1.jpg").arg(i));
    MINILAB_WORK_INFO* pWork = f.Load(lstPhotos);
    QVERIFY(pWork);
    pWork->strIDTemplate = strTemplate;
    pWork->iIDPhotoCount = 4;
    for (int i = 0; i < 4; ++i) {
        auto* pWindow = new MINILAB_IDPHOTO_INFO;
        pWindow->iWindowWidth = 900;
        pWindow->iWindowHeight = 600;
        pWork->lstIDPhotos << pWindow;
    }
    pWork->iPrintWidth = 900;
    pWork->iPrintHeight = 600;
    f.pStation->priorityPrint(false, pWork);
    QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 60000);
    // Six photos in openings of four: two pages, each one sheet, each saved
    // into the order folder with its image row.
    const QStringList folders = f.OrderFolders();
    QCOMPARE(folders.size(), 1);
    const QString strDb = f.Database(folders.first());
    QCOMPARE(QueryRows(strDb, QStringLiteral("SELECT ImagePath, Copy FROM ImageTable ORDER BY ImagePath")),
             (QStringList{"Template1.kvs|1", "Template2.kvs|1"}));
    QCOMPARE(QDir(f.pStation->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + folders.first())
                 .entryList({QStringLiteral("*.kvs")}),
             (QStringList{"Template1.kvs", "Template2.kvs"}));
    QCOMPARE(QueryRows(strDb, QStringLiteral("SELECT Quantity, RealQuantity FROM ServiceTable")),
             QStringList{"2|2"});
    QVERIFY(f.Finished(folders.first()));
}

void ProductionThreadTest::capturedDateIsStamped()
{
    ThreadFixture f;
    const QImage picture = tessel::test::MakePicture(600, 400, QColor(20, 40, 160));
    const QString strDated = f.dir.filePath(QStringLiteral("dated.jpg"));
    tessel::test::WriteBytes(strDated, tessel::test::MakeDatedJpeg(picture, QStringLiteral("2015:07:04 10:20:30")));
    const QString strPlain = f.dir.filePath(QStringLiteral("plain.jpg"));
    tessel::test::WriteBytes(strPlain, tessel::test::EncodeJpeg(picture));
    MINILAB_WORK_INFO* pWork = f.Load({strDated, strPlain});
    QVERIFY(pWork);
    pWork->strDateFormat = QStringLiteral("dd/MM/yyyy");
    f.pStation->priorityPrint(false, pWork);
    QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 60000);
    const QStringList folders = f.OrderFolders();
    QCOMPARE(folders.size(), 1);
    const QString strFolder = f.pStation->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + folders.first();
    // Orange text pixels in the bottom right corner of each saved page.
    auto datePixels = [&](const QString& strKvs) {
        CKVTool5 tool;
        auto* pScene = static_cast<CKvMonScene5*>(
            tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvMonScene5")));
        if (!pScene)
            return -1;
        pScene->LoadFile(strFolder + QLatin1Char('/') + strKvs, 0);
        const QImage page = pScene->GetMonImage().convertToFormat(QImage::Format_RGB32);
        tool.ReleaseRZ7Class(&pScene);
        if (page.width() < 1000)
            return -1;
        int n = 0;
        for (int y = page.height() - 200; y < page.height() - 20; ++y)
            for (int x = page.width() - 800; x < page.width() - 40; ++x) {
                const QColor c = page.pixelColor(x, y);
                n += c.red() > 180 && c.green() > 90 && c.green() < 200 && c.blue() < 120 ? 1 : 0;
            }
        return n;
    };
    QVERIFY(datePixels(QStringLiteral("0.kvs")) > 100);
    QCOMPARE(datePixels(QStringLiteral("1.kvs")), 0); // no capture date, no text
}

void ProductionThreadTest::stationEndLetsABlockedThreadGo()
{
    ThreadFixture f;
    f.Pause(true);
    MINILAB_WORK_INFO* pWork = f.Load({f.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    f.pStation->priorityPrint(false, pWork);
    MINILAB_JOB_INFO* pJob = f.pStation->Queue().first();
    // A cancelled job ends at once with a send to the main window, which
    // this thread does not answer from here on.
    pJob->boCancelled = true;
    QPointer<QThread> pThread = f.pStation->PrinterSlot(0).pPrintThread;
    f.Pause(false);
    f.pStation->PrintThreadControl(0, 4);
    QVERIFY(WaitWithoutEvents([&] { return f.pStation->CurrentJob() == pJob; }, 30000));
    f.pStation.reset();
    QVERIFY(pThread.isNull());
}

// The printer is resumed while a pass that read it as paused has not yet
// held it: the GUI thread's wake comes between the pass's read and its hold.
// The pass then does not hold, and the next one takes the job.
void ProductionThreadTest::resumeBeforeTheHoldIsNotLost()
{
    ThreadFixture f;
    // The first pass found nothing queued and held the printer.
    QVERIFY(WaitWithoutEvents([&] { return f.pStation->PrintThreadControl(0, 3); }, 30000));
    f.Pause(true);
    MINILAB_WORK_INFO* pWork = f.Load({f.Photo(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    std::atomic_bool bAtHold{false};
    std::atomic_bool bGo{false};
    std::atomic_int iHolds{0};
    tessel::production::SetHoldHook([&](int) {
        // Only the first hold is held up: the one of the pass that reads
        // the printer as paused after the print request below.
        if (iHolds.fetch_add(1) != 0)
            return;
        bAtHold = true;
        while (!bGo)
            QThread::yieldCurrentThread();
    });
    const auto unhook = qScopeGuard([] { tessel::production::SetHoldHook({}); });
    f.pStation->priorityPrint(false, pWork);
    MINILAB_JOB_INFO* pJob = f.pStation->Queue().first();
    pJob->boCancelled = true;
    QVERIFY(WaitWithoutEvents([&] { return bAtHold.load(); }, 30000));
    // As the console resumes a printer, between the pass's read and its hold.
    f.Pause(false);
    f.pStation->PrintThreadControl(0, 4);
    bGo = true;
    QVERIFY2(WaitWithoutEvents([&] { return f.pStation->CurrentJob() == pJob; }, 30000),
             "the printer held with its job queued and its pause lifted");
}

// The console deletes a job while its print thread is inside the job (its
// first unit handed over and waiting to be acknowledged): the thread ends
// the job and composes nothing more of it.
void ProductionThreadTest::jobDeletedWhileComposedPrintsNoFurtherUnit()
{
    ThreadFixture f;
    QStringList lstPhotos;
    for (int i = 0; i < 4; ++i)
        lstPhotos << f.Photo(QStringLiteral("p%1.jpg").arg(i));
    MINILAB_WORK_INFO* pWork = f.Load(lstPhotos);
    QVERIFY(pWork);
    f.pStation->priorityPrint(false, pWork);
    MINILAB_JOB_INFO* pJob = pWork->pJobs[0];
    QVERIFY(pJob);
    const uint32_t uiJob = pJob->uiJobId;
    // Without events the first unit's acknowledgement does not come.
    QVERIFY(WaitWithoutEvents([&] { return f.pStation->PageCount() == 1; }, 30000));
    const QStringList folders = f.OrderFolders();
    QCOMPARE(folders.size(), 1);
    const QString strFolder = f.pStation->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + folders.first();
    const QStringList lstUnits = QDir(strFolder).entryList({QStringLiteral("*.kvs")});
    QCOMPARE(lstUnits, QStringList{QStringLiteral("0.kvs")});
    f.pStation->changeJobTable(0, pJob, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!FindJobById(uiJob), 30000);
    QCOMPARE(QDir(strFolder).entryList({QStringLiteral("*.kvs")}), lstUnits);
    QVERIFY(!f.Finished(folders.first()));
}

QTEST_MAIN(ProductionThreadTest)
#include "tst_production_thread.moc"
