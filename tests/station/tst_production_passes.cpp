// Print passes beside what the GUI thread changes. A settings reload while
// a pass is stuck inside a unit waits for it, telling the operator, and
// frees nothing the pass holds: every queued job is still printed once. A
// work of two sizes with fun templates is produced by two printers at once:
// what a print thread works out for its unit stays in the unit, and the
// work keeps the print size the operator's work had.

#include "C837MiniLab.h"

#include "CJobStatus.h"
#include "CKVWorkImageDlg5.h"
#include "CKvListItem5.h"
#include "CLoadOXMDialog.h"
#include "CKvMonScene5.h"
#include "CMainCtrlDialog.h"
#include "FunTemplate.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "PhotoFiles.h"
#include "PrinterTable.h"
#include "ProductionHooks.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using tessel::test::QueryRows;
using tessel::test::WaitWithoutEvents;

using tessel::test::WriteFunTemplate;

namespace {

// The jobs of a kiosk order: its paper id and its number of pictures.
using KioskJobSizes = QList<QPair<int, int>>;

const QString kSerialA = QStringLiteral("SN-PA");
const QString kSerialB = QStringLiteral("SN-PB");

class PassStation : public C837MiniLab
{
public:
    PassStation() : C837MiniLab(0, 0, QString())
    {
        // The reload tells the operator it waits after this long.
        m_iReloadHoldMs = 300;
    }
};

// Holds a print thread inside a unit until the test lets it go (at most two
// minutes, so that a failing test still ends).
struct UnitGate
{
    std::mutex mutex;
    std::condition_variable wake;
    bool bInside = false;
    bool bOpen = false;

    void Hold()
    {
        std::unique_lock<std::mutex> lock(mutex);
        bInside = true;
        wake.notify_all();
        wake.wait_for(lock, std::chrono::minutes(2), [this] { return bOpen; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        bOpen = true;
        wake.notify_all();
    }
    bool Inside()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bInside;
    }
    ~UnitGate() { Open(); }
};

struct PassFixture
{
    QTemporaryDir dir;
    std::unique_ptr<PassStation> pStation;
    // Every question is answered as an operator going on would.
    tessel::ScopedPromptScript script{[](QDialog* pDialog) { pDialog->accept(); }};

    explicit PassFixture(const QList<tessel::road::RoadPrinter>& printers)
    {
        QString strError;
        if (!tessel::road::PrepareRoadPlacesIn(dir.path(), printers, &strError))
            qFatal("%s", qPrintable(strError));
        pStation = std::make_unique<PassStation>();
    }
    ~PassFixture()
    {
        // A thread still inside the hook keeps its own copy of it.
        tessel::production::SetUnitHook({});
    }
    QStringList Photos(const QString& strPrefix, int n, QColor color)
    {
        QStringList lstFiles;
        for (int i = 0; i < n; ++i) {
            const QString strPath = dir.filePath(QStringLiteral("%1%2.jpg").arg(strPrefix).arg(i));
            tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakePicture(600, 400, color)));
            lstFiles << strPath;
        }
        return lstFiles;
    }
    // A work of the photos as the load dialog makes it for the printers and
    // their paper groups; null when nothing was loaded.
    MINILAB_WORK_INFO* Load(const QStringList& lstFiles, const QList<QPair<QString, int>>& printers)
    {
        QList<MINILAB_SELECT_PRINTER_INFO> lstChoices;
        for (const auto& printer : printers) {
            MINILAB_SELECT_PRINTER_INFO choice;
            choice.strPrinterKey = printer.first;
            choice.iPaperGroup = printer.second;
            lstChoices << choice;
        }
        return tessel::road::LoadWork(*pStation, lstFiles, lstChoices);
    }
    QString PrintJobFolder() const { return pStation->CurrentPrintJobFolder(); }
    QStringList OrderFolders() const
    {
        QStringList lstFolders =
            QDir(PrintJobFolder() + QStringLiteral("/clientdata/orderdata")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        lstFolders.sort();
        return lstFolders;
    }
    QString Database(const QString& strSN) const
    {
        return PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + strSN + QStringLiteral("/ClientRecord.sqlite");
    }
    bool Finished(const QString& strSN) const
    {
        return QFileInfo::exists(PrintJobFolder() + QStringLiteral("/clientdata/order/") + strSN +
                                 QStringLiteral(".finish"));
    }
    QStringList Units(const QString& strSN) const
    {
        return QueryRows(Database(strSN), QStringLiteral("SELECT ImagePath, Copy FROM ImageTable ORDER BY ImagePath"));
    }
    QStringList Quantities(const QString& strSN) const
    {
        return QueryRows(Database(strSN), QStringLiteral("SELECT Quantity, RealQuantity FROM ServiceTable"));
    }
    QStringList SkippedNotes() const
    {
        return QueryRows(pStation->DataFolder() + QStringLiteral("/Record.sqlite"),
                         QStringLiteral("SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = %1")
                             .arg(kSystemCodePrintsSkipped));
    }
    bool Ended() { return pStation->QueuedJobCount() == 0 && pStation->PrintWorks().isEmpty(); }
};


} // namespace

class ProductionPassesTest : public QObject
{
    Q_OBJECT

private slots:
    void reloadWaitsForAStuckPass_data();
    void reloadWaitsForAStuckPass();
    void funTemplateWorkOnTwoPrinters();
    void kioskOrderSentFromTheWindow_data();
    void kioskOrderSentFromTheWindow();
    void kioskScenesOfTwoUpSheetsAreMarkedPrinted();
};

void ProductionPassesTest::reloadWaitsForAStuckPass_data()
{
    QTest::addColumn<bool>("bDisableStuckPrinter");
    QTest::newRow("printers unchanged") << false;
    // The reload drops the stuck printer: its job goes, but only once its
    // pass has left it.
    QTest::newRow("stuck printer disabled") << true;
}

void ProductionPassesTest::reloadWaitsForAStuckPass()
{
    QFETCH(bool, bDisableStuckPrinter);
    UnitGate gate; // outlives the station, whose threads may still be in it
    std::atomic_bool bStuckOnce{false};
    std::atomic_bool bSecondAtUnit{false};
    PassFixture f({{kSerialA, {QStringLiteral("4x6")}}, {kSerialB, {QStringLiteral("4x6")}}});
    PassStation& station = *f.pStation;
    QCOMPARE(station.FindPrinterSlot(kSerialA), 0);
    QCOMPARE(station.FindPrinterSlot(kSerialB), 1);
    // Printer A gets stuck inside its second unit (as on a stalled share);
    // printer B starts its second unit only once the reload holds it, so
    // that the hold finds it inside its job too.
    tessel::production::SetUnitHook([&](int iPrinter, int iImage) {
        if (iImage != 1)
            return;
        if (iPrinter == 0 && !bStuckOnce.exchange(true)) {
            gate.Hold();
        } else if (iPrinter == 1 && !bSecondAtUnit.exchange(true)) {
            WaitWithoutEvents([&] { return station.PrintThreadControl(1, 3); }, 30000);
        }
    });
    MINILAB_WORK_INFO* pWorkA = f.Load(f.Photos(QStringLiteral("a"), 3, Qt::magenta), {{kSerialA, 1}});
    MINILAB_WORK_INFO* pWorkB = f.Load(f.Photos(QStringLiteral("b"), 3, Qt::cyan), {{kSerialB, 1}});
    QVERIFY(pWorkA && pWorkB);
    station.priorityPrint(false, pWorkA);
    station.priorityPrint(false, pWorkB);
    QVERIFY(pWorkA->pJobs[0] && pWorkB->pJobs[0]);
    const uint32_t uiJobA = pWorkA->pJobs[0]->uiJobId;
    QTRY_VERIFY_WITH_TIMEOUT(gate.Inside() && bSecondAtUnit, 60000);

    if (bDisableStuckPrinter) {
        tessel::PrinterEntry a;
        a.strSerial = kSerialA;
        a.lstPapers = QStringList{QStringLiteral("4x6")};
        a.bEnabled = false;
        tessel::PrinterEntry b = a;
        b.strSerial = kSerialB;
        b.bEnabled = true;
        QString strError;
        QCOMPARE(tessel::PrinterTable(tessel::PrinterTableFile(station.DataFolder())).replace({a, b}, &strError),
                 tessel::PrinterTable::Result::Ok);
    }
    // The stuck unit goes on once the operator is told that the reload
    // waits (the window keeps handling its events meanwhile).
    bool bTold = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* pNotice = station.findChild<QWidget*>(QStringLiteral("ReloadWaitNotice"));
        if (pNotice && pNotice->isVisible()) {
            bTold = true;
            gate.Open();
        }
    });
    watch.start();
    auto* pConsole = station.findChild<CMainCtrlDialog*>();
    QVERIFY(pConsole);
    // The console reports that the configuration program has ended.
    emit pConsole->loadBackendSetting();
    watch.stop();
    gate.Open();

    if (!bDisableStuckPrinter) {
        QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 60000);
        const QStringList lstFolders = f.OrderFolders();
        QCOMPARE(lstFolders.size(), 2);
        for (const QString& strSN : lstFolders) {
            QCOMPARE(f.Units(strSN), (QStringList{"0.kvs|1", "1.kvs|1", "2.kvs|1"}));
            QCOMPARE(f.Quantities(strSN), QStringList{"3|3"});
            QVERIFY(f.Finished(strSN));
        }
    } else {
        // B prints on from the slot it is bound to now; A's job is gone
        // with its printer, after its pass had left the unit it was in.
        QTRY_VERIFY_WITH_TIMEOUT(!FindJobById(uiJobA) && station.QueuedJobCount() == 0, 60000);
        QCOMPARE(station.FindPrinterSlot(kSerialB), 0);
        const QStringList lstFolders = f.OrderFolders();
        QCOMPARE(lstFolders.size(), 2);
        QStringList lstFinished;
        for (const QString& strSN : lstFolders) {
            if (f.Finished(strSN)) {
                lstFinished << strSN;
                QCOMPARE(f.Units(strSN), (QStringList{"0.kvs|1", "1.kvs|1", "2.kvs|1"}));
                QCOMPARE(f.Quantities(strSN), QStringList{"3|3"});
            } else {
                QCOMPARE(f.Units(strSN), (QStringList{"0.kvs|1", "1.kvs|1"}));
            }
        }
        QCOMPARE(lstFinished.size(), 1);
    }
    // Nothing was counted as skipped: every unit was made exactly once.
    QCOMPARE(f.SkippedNotes(), QStringList());
    QVERIFY2(bTold, "the reload did not tell the operator that it waits");
}

void ProductionPassesTest::funTemplateWorkOnTwoPrinters()
{
    // Printer A has 4x6 paper, printer B 5x7: the work's two sizes go to
    // the two print threads, which compose its units at the same time.
    PassFixture f({{kSerialA, {QStringLiteral("4x6")}}, {kSerialB, {QStringLiteral("5x7")}}});
    PassStation& station = *f.pStation;
    const QString strTemplates = f.dir.filePath(QStringLiteral("templates"));
    QDir().mkpath(strTemplates);
    const QString strWide = WriteFunTemplate(strTemplates, QStringLiteral("wide"), 1844, 1240);
    const QString strTall = WriteFunTemplate(strTemplates, QStringLiteral("tall"), 1240, 1844);
    QVERIFY(!strWide.isEmpty() && !strTall.isEmpty());
    MINILAB_WORK_INFO* pWork = f.Load(f.Photos(QStringLiteral("t"), 4, Qt::darkGreen), {{kSerialA, 1}, {kSerialB, 2}});
    QVERIFY(pWork);
    // Both sizes, one copy each; the first two pictures in the wide
    // template, the last two in the tall one. The work's own print size is
    // the one the work dialog shows.
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        pWork->boSize[k] = k < 2;
        pWork->iCopies[k] = k < 2 ? 1 : 0;
    }
    pWork->lstFunTemplates = {{1, strWide}, {3, strTall}};
    pWork->iPrintWidth = 1844;
    pWork->iPrintHeight = 1240;
    pWork->pItemList->SetItemPrintSize(0, 1, 1844, 1240);
    pWork->pItemList->SetItemPrintSize(2, 3, 1240, 1844);
    QCOMPARE(pWork->pItemList->GetItemPrintSize(3), QSize(1240, 1844));

    // Each thread's units start only once the other thread is inside its
    // first unit too; every unit sees the work's print size.
    std::mutex mutex;
    std::condition_variable wake;
    int iArrived = 0;
    QList<QSize> lstSeen;
    tessel::production::SetUnitHook([&](int iPrinter, int iImage) {
        std::unique_lock<std::mutex> lock(mutex);
        if (iImage == 0) {
            ++iArrived;
            wake.notify_all();
            wake.wait_for(lock, std::chrono::seconds(30), [&] { return iArrived >= 2; });
        }
        lstSeen << QSize(pWork->iPrintWidth, pWork->iPrintHeight);
        Q_UNUSED(iPrinter);
    });
    station.priorityPrint(false, pWork);
    QVERIFY(station.PrintWorks().contains(pWork));
    QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 120000);
    tessel::production::SetUnitHook({});
    {
        std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(iArrived, 2);
        QCOMPARE(lstSeen.size(), 8);
        for (const QSize& seen : qAsConst(lstSeen))
            QCOMPARE(seen, QSize(1844, 1240));
    }
    const QStringList lstFolders = f.OrderFolders();
    QCOMPARE(lstFolders.size(), 2);
    // Each folder carries the work's two sizes; its own size is printed.
    QStringList lstPrinted;
    for (const QString& strSN : lstFolders) {
        QCOMPARE(f.Units(strSN), (QStringList{"0.kvs|1", "1.kvs|1", "2.kvs|1", "3.kvs|1"}));
        QStringList lstQuantities = f.Quantities(strSN);
        lstQuantities.sort();
        QCOMPARE(lstQuantities, (QStringList{"4|0", "4|4"}));
        lstPrinted << QueryRows(f.Database(strSN), QStringLiteral("SELECT ServiceId FROM ServiceTable WHERE RealQuantity > 0"));
        QVERIFY(f.Finished(strSN));
    }
    lstPrinted.sort();
    QCOMPARE(lstPrinted, (QStringList{"1", "2"}));
}

void ProductionPassesTest::kioskOrderSentFromTheWindow_data()
{
    // The printers (paper sizes), the order's jobs (kiosk paper id and
    // pictures; 1 is 4x6, 4 is 6x9) and each order folder's books: the
    // copies of its units, then every service row as "paper|quantity|
    // printed" in row order.
    QTest::addColumn<QStringList>("printers"); // "serial:size,size"
    QTest::addColumn<KioskJobSizes>("jobs");
    QTest::addColumn<QStringList>("books");
    const QString strA = kSerialA + QStringLiteral(":4x6,6x8");
    const QString strB = kSerialB + QStringLiteral(":6x8,6x9");
    // Printer A's ribbon is 6x8: its 4x6 prints go two to a sheet, 15
    // prints on 8 sheets.
    QTest::newRow("two printers at once")
        << QStringList{strA, strB} << KioskJobSizes{{1, 15}, {4, 15}}
        << QStringList{QStringLiteral("15 units: 1|15|0, 4|15|15"), QStringLiteral("15 units: 1|15|15, 4|15|0")};
    QTest::newRow("one printer") << QStringList{strA} << KioskJobSizes{{1, 15}}
                                 << QStringList{QStringLiteral("15 units: 1|15|15")};
    // The second sheet holds the first job's last picture and the second
    // job's first.
    QTest::newRow("a sheet of two jobs") << QStringList{strA} << KioskJobSizes{{1, 3}, {1, 2}}
                                         << QStringList{QStringLiteral("5 units: 1|3|3, 1|2|2")};
}

// A kiosk order as the operator prints it: loaded through the load-kiosk
// dialog and sent with the work dialog's Send, each job on the printer the
// dialog picked for its paper, two printers printing at once (neither
// thread composes its first unit before the other has begun its own). Each
// order folder counts every print of its units into its own job's row,
// before its marker; the other papers' rows stay at nothing printed.
void ProductionPassesTest::kioskOrderSentFromTheWindow()
{
    QFETCH(QStringList, printers);
    QFETCH(KioskJobSizes, jobs);
    QFETCH(QStringList, books);
    QList<tessel::road::RoadPrinter> lstPrinters;
    for (const QString& strPrinter : printers)
        lstPrinters.append({strPrinter.section(QLatin1Char(':'), 0, 0),
                            strPrinter.section(QLatin1Char(':'), 1).split(QLatin1Char(','))});
    PassFixture f(lstPrinters);
    PassStation& station = *f.pStation;
    station.show();
    QList<tessel::test::KioskJob> kioskJobs;
    for (int j = 0; j < jobs.size(); ++j) {
        tessel::test::KioskJob job;
        job.iPaperId = jobs.at(j).first;
        job.iQuantity = jobs.at(j).second;
        for (int n = 0; n < job.iQuantity; ++n)
            job.pictures << tessel::test::KioskPicture{QStringLiteral("p%1_%2.jpg").arg(j).arg(n), 1, QString(), true};
        kioskJobs << job;
    }
    const MINILAB_CONSOLE_INFO& info = station.ConsoleInfo();
    tessel::test::MakeKioskUpload(info.strIncomeFolder, QStringLiteral("order"), kioskJobs, {}, 320);
    // The load-kiosk dialog: the order ticked and handed over; every box
    // (Send's question) answered with its first button.
    int iKioskDialogs = 0;
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        auto* pKiosk = qobject_cast<CLoadOXMDialog*>(pDialog);
        if (!pKiosk) {
            auto* pBox = qobject_cast<QMessageBox*>(pDialog);
            if (pBox && !pBox->buttons().isEmpty())
                pBox->buttons().first()->click();
            else
                pDialog->accept();
            return;
        }
        ++iKioskDialogs;
        auto* pTable = pKiosk->findChild<QTableWidget*>(QStringLiteral("OXMJobListWidget"));
        qobject_cast<CJobStatus*>(pTable->cellWidget(0, 0))->m_chkSelect.click();
        pKiosk->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    std::mutex mutex;
    std::condition_variable wake;
    QSet<int> setBegun;
    const int iPrinters = int(printers.size());
    tessel::production::SetUnitHook([&](int iPrinter, int) {
        std::unique_lock<std::mutex> lock(mutex);
        setBegun.insert(iPrinter);
        wake.notify_all();
        wake.wait_for(lock, std::chrono::seconds(30), [&] { return setBegun.size() >= iPrinters; });
    });
    CMainCtrlDialog* pConsole = station.findChild<CMainCtrlDialog*>();
    QVERIFY(pConsole);
    QTRY_COMPARE_WITH_TIMEOUT(info.pKioskOrderList->size(), 1, 15000);
    pConsole->OXMButton->click();
    QCOMPARE(iKioskDialogs, 1);
    CKVWorkImageDlg5* pDialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pDialog = station.findChild<CKVWorkImageDlg5*>()) && pDialog->isVisible(), 10000);
    QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("PriorityPrintButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 120000);
    tessel::production::SetUnitHook({});
    {
        std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(setBegun.size(), iPrinters);
    }
    const QStringList lstFolders = f.OrderFolders();
    QStringList lstBooks;
    for (const QString& strSN : lstFolders) {
        QVERIFY(f.Finished(strSN));
        lstBooks << QueryRows(f.Database(strSN), QStringLiteral("SELECT SUM(Copy) FROM ImageTable")).join(QString()) +
                        QStringLiteral(" units: ") +
                        QueryRows(f.Database(strSN), QStringLiteral("SELECT PaperId, Quantity, RealQuantity FROM "
                                                                    "ServiceTable ORDER BY ServiceId"))
                            .join(QStringLiteral(", "));
    }
    lstBooks.sort();
    QCOMPARE(lstBooks, books);
}

// A kiosk order of three composed scenes (a product other than photos) at
// 4x6 on a printer with a 6x8 ribbon, printed two to a sheet, with the
// printed pictures kept as PNGs: every scene printed, both of a sheet, gets
// its PNG in the printed backup once the order moves there.
void ProductionPassesTest::kioskScenesOfTwoUpSheetsAreMarkedPrinted()
{
    PassFixture f({{kSerialA, {QStringLiteral("4x6"), QStringLiteral("6x8")}}});
    PassStation& station = *f.pStation;
    station.show();
    const MINILAB_CONSOLE_INFO& info = station.ConsoleInfo();
    tessel::test::KioskJob job;
    job.iPaperId = 1;
    job.iApplicationId = 3;
    job.iQuantity = 3;
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(
        tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvMonScene5")));
    QVERIFY(pScene);
    for (int n = 0; n < job.iQuantity; ++n) {
        const QString strName = QStringLiteral("card%1.kvs").arg(n);
        job.pictures << tessel::test::KioskPicture{strName, 1, QString(), false};
        QDir().mkpath(info.strIncomeFolder + QStringLiteral("/cards"));
        pScene->InitialMont(300.0f, 0, 1844, 1240, 0, 0);
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(n * 90, 200, 200));
        pScene->CreateImageFromQImage(nullptr, &picture, 4, 0, 0, 0, 0x3F, QString(), 0);
        QCOMPARE(pScene->SaveFile(info.strIncomeFolder + QStringLiteral("/cards/") + strName, false, 0, true, false, 0), 1);
    }
    tool.ReleaseRZ7Class(&pScene);
    tessel::test::MakeKioskUpload(info.strIncomeFolder, QStringLiteral("cards"), {job}, {}, 320);
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        if (auto* pKiosk = qobject_cast<CLoadOXMDialog*>(pDialog)) {
            auto* pTable = pKiosk->findChild<QTableWidget*>(QStringLiteral("OXMJobListWidget"));
            qobject_cast<CJobStatus*>(pTable->cellWidget(0, 0))->m_chkSelect.click();
            for (QCheckBox* pBox : pKiosk->findChildren<QCheckBox*>())
                if (pBox->text() == QLatin1String("SavePNG"))
                    pBox->setChecked(true);
            pKiosk->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            return;
        }
        auto* pBox = qobject_cast<QMessageBox*>(pDialog);
        if (pBox && !pBox->buttons().isEmpty())
            pBox->buttons().first()->click();
        else
            pDialog->accept();
    });
    CMainCtrlDialog* pConsole = station.findChild<CMainCtrlDialog*>();
    QVERIFY(pConsole);
    QTRY_COMPARE_WITH_TIMEOUT(info.pKioskOrderList->size(), 1, 15000);
    pConsole->OXMButton->click();
    CKVWorkImageDlg5* pDialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pDialog = station.findChild<CKVWorkImageDlg5*>()) && pDialog->isVisible(), 10000);
    QVERIFY(station.EditWorks().size() == 1 && station.EditWorks().first()->boTwoUp);
    QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("PriorityPrintButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 120000);
    const QString strBackup = station.Setting().m_strProcessImgFolder + QStringLiteral("/BackupJobPrinted");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(strBackup + QStringLiteral("/xml/cards.xml")), 30000);
    QStringList lstPngs;
    for (QDirIterator it(strBackup + QStringLiteral("/png"), {QStringLiteral("*.png")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        lstPngs << QFileInfo(it.next()).fileName();
    lstPngs.sort();
    QCOMPARE(lstPngs, (QStringList{"card0.png", "card1.png", "card2.png"}));
}

QTEST_MAIN(ProductionPassesTest)
#include "tst_production_passes.moc"
