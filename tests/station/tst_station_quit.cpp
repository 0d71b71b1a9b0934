// The station's end and its waits: a print pass stopped at the end of its
// unit with its jobs left for the next start and a row naming what the end
// stopped, a log export stopped between files; one print-service check at a
// time, and the operator's input dropped during the waits beside the event
// loop; and what a full disk leaves behind: the half-made order folder and
// the diagnosis rows that could not be written.

#include "C837MiniLab.h"

#include "BackgroundFileWork.h"
#include "CN480Thread.h"
#include "FileSizeLimit.h"
#include "LogExportRun.h"
#include "PhotoFiles.h"
#include "ProductionHooks.h"
#include "ProgramLaunch.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "ServiceControl.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using tessel::test::FileSizeLimit;
using tessel::test::QueryRows;
using tessel::test::WaitWithoutEvents;

namespace {

const QString kSerial = QStringLiteral("SN-QUIT");

class QuitStation : public C837MiniLab
{
public:
    QuitStation() : C837MiniLab(0, 0, QString()) {}
    QString PrintJobFolder() const { return m_setting.m_strPrintJobTempFolder; }
    int PageCount()
    {
        QReadLocker locker(&m_pageLock);
        return int(m_lstPages.size());
    }
    bool Reconnected() const { return m_boReconnected; }
};

// A station of one printer in a home of its own. Questions are answered by
// iAnswer: 1 the first button (or accepted), 0 the second (or rejected).
struct QuitFixture
{
    QTemporaryDir dir;
    std::unique_ptr<QuitStation> pStation;
    int iAnswer = 1;
    int iPrompts = 0;
    tessel::ScopedPromptScript script{[this](QDialog* pDialog) {
        ++iPrompts;
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            QList<QAbstractButton*> buttons;
            for (QAbstractButton* pButton : pBox->buttons())
                if (pBox->buttonRole(pButton) == QMessageBox::ActionRole)
                    buttons << pButton;
            if (iAnswer == 1 && !buttons.isEmpty())
                buttons.first()->click();
            else if (iAnswer == 0 && buttons.size() > 1)
                buttons.last()->click();
            return;
        }
        if (iAnswer == 1)
            pDialog->accept();
        else
            pDialog->reject();
    }};

    QuitFixture()
    {
        QString strError;
        if (!tessel::road::PrepareRoadPlacesIn(dir.path(), {{kSerial, {QStringLiteral("4x6")}}}, &strError))
            qFatal("%s", qPrintable(strError));
    }
    QuitStation* Start()
    {
        pStation = std::make_unique<QuitStation>();
        return pStation.get();
    }
    QString Photo(const QString& strName)
    {
        const QString strPath = dir.filePath(strName);
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakePicture(600, 400, Qt::darkCyan)));
        return strPath;
    }
    // A photo whose print unit does not compress small.
    QString NoisePhoto(const QString& strName)
    {
        const QString strPath = dir.filePath(strName);
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakeNoisePicture(1800, 1200)));
        return strPath;
    }
    MINILAB_WORK_INFO* Load(const QStringList& lstFiles)
    {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = kSerial;
        choice.iPaperGroup = 1;
        return tessel::road::LoadWork(*pStation, lstFiles, {choice});
    }
    QString Jobs() const { return dir.filePath(QStringLiteral("jobs")); }
    QString RecordDb() const { return dir.filePath(QStringLiteral("home/Kelv/Tessel/Record.sqlite")); }
    QStringList OrderFolders() const
    {
        return QDir(Jobs() + QStringLiteral("/clientdata/orderdata")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QStringList Notes(int iCode) const
    {
        return QueryRows(RecordDb(), QStringLiteral("SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = %1 "
                                                    "ORDER BY DiagnosisId")
                                         .arg(iCode));
    }
    bool Ended() { return pStation->QueuedJobCount() == 0 && pStation->PrintWorks().isEmpty(); }
};

} // namespace

class StationQuitTest : public QObject
{
    Q_OBJECT

private slots:
    void endStopsAPassAtItsUnit();
    void exportStopsBetweenFiles();
    void secondServiceCheckJoinsTheFirst();
    void inputDuringTheServiceCheckIsDropped();
    void kioskLoadShowsTheBusyCursor();
    void inputDuringTheReloadWaitIsDropped();
    void halfFolderOfAFullDiskGoes_data();
    void halfFolderOfAFullDiskGoes();
    void rowsOfAFullDiskAreWrittenLater_data();
    void rowsOfAFullDiskAreWrittenLater();
};

// The station ends while a job of three photos has its first unit handed
// over: the pass ends there, the job stays in its work's restore data for
// the next start, and one row names the printer and the order it stopped.
void StationQuitTest::endStopsAPassAtItsUnit()
{
    QuitFixture f;
    f.Start();
    MINILAB_WORK_INFO* pWork = f.Load({f.Photo(QStringLiteral("a.jpg")), f.Photo(QStringLiteral("b.jpg")),
                                       f.Photo(QStringLiteral("c.jpg"))});
    QVERIFY(pWork);
    f.pStation->priorityPrint(false, pWork);
    const QString strRestore = f.Jobs() + QStringLiteral("/Restore/") + pWork->strTimeStamp + QStringLiteral("/RestoreWork.xml");
    QVERIFY(QFileInfo::exists(strRestore));
    // Without events the first unit's acknowledgement does not come.
    QVERIFY(WaitWithoutEvents([&] { return f.pStation->PageCount() == 1; }, 30000));
    const QStringList folders = f.OrderFolders();
    QCOMPARE(folders.size(), 1);
    f.pStation.reset();
    QCOMPARE(QDir(f.Jobs() + QStringLiteral("/clientdata/orderdata/") + folders.first())
                 .entryList({QStringLiteral("*.kvs")}),
             QStringList{QStringLiteral("0.kvs")});
    QVERIFY(QFileInfo::exists(strRestore));
    const QStringList notes = f.Notes(kSystemCodeStationEndStopped);
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().contains(QStringLiteral("printer %1 stopped at the end of its unit in order %2")
                                        .arg(kSerial, folders.first())) &&
                 notes.first().contains(QStringLiteral("1 queued job(s) left for the next start")),
             qPrintable(notes.first()));
}

// The business-day thread is stopped while its export run removes old
// export files: the file under way goes, the others stay for the next run,
// and the thread tells that it cut the run short.
void StationQuitTest::exportStopsBetweenFiles()
{
    QuitFixture f;
    QTemporaryDir exportDir;
    for (int i = 1; i <= 5; ++i)
        QVERIFY(tessel::test::WriteBytes(
            exportDir.filePath(QStringLiteral("S-Shop001") + QString::number(10 + i) + QStringLiteral("012000.txt")),
            "old"));
    MINILAB_LOG_EXPORT_INFO info;
    info.strExportFolder = exportDir.path();
    info.byExportPeriodUnit = 1;
    info.iFileKeepPeriodDay = 0;
    info.iKeepPeriodDay = 100000;
    info.strStoreName = QStringLiteral("Shop");
    info.strStoreCode = QStringLiteral("001");
    CN480Thread thread(nullptr);
    thread.Setup(&info);
    std::atomic_bool bAtFile{false};
    std::atomic_bool bStopped{false};
    std::atomic_int iRemovals{0};
    tessel::pricing::SetExportFaultHook([&](tessel::pricing::ExportFaultPoint point) {
        if (point != tessel::pricing::ExportFaultPoint::FileRemoval)
            return true;
        if (iRemovals.fetch_add(1) == 0) {
            bAtFile = true;
            while (!bStopped)
                QThread::yieldCurrentThread();
        }
        return true;
    });
    const auto unhook = qScopeGuard([] { tessel::pricing::SetExportFaultHook({}); });
    std::thread run([&thread] { thread.ExportLogs(); });
    QVERIFY(WaitWithoutEvents([&] { return bAtFile.load(); }, 30000));
    thread.Stop();
    bStopped = true;
    run.join();
    QCOMPARE(iRemovals.load(), 1);
    QCOMPARE(QDir(exportDir.path()).entryList(QDir::Files).size(), 4);
    QVERIFY(thread.ExportCutShort());
}

// A second connection error reaches the window while the first one's
// service check runs (it turns the event loop): its check joins the one that
// runs, so the stopped service is started once.
void StationQuitTest::secondServiceCheckJoinsTheFirst()
{
    QuitFixture f;
    f.Start();
    tessel::ScopedFakeServices services;
    services.script().bRunning = false;
    services.script().iRunningAfterPolls = 0;
    std::atomic_bool bPosted{false};
    std::atomic_bool bSecond{false};
    QuitStation* pStation = f.pStation.get();
    tessel::SetPauseRecorder([&](int) {
        if (bPosted.exchange(true))
            return;
        // The check's worker goes on once the second error is being handled.
        tessel::test::PostCall(pStation, [pStation, &bSecond] {
            bSecond = true;
            pStation->tcpError(8, 1);
        });
        WaitWithoutEvents([&] { return bSecond.load(); }, 30000);
    });
    const auto unrecord = qScopeGuard([] { tessel::SetPauseRecorder(tessel::PauseRecorder()); });
    f.iAnswer = 1;
    f.pStation->tcpError(7, 2);
    QVERIFY(bPosted);
    // Both prompts were answered "Ok"; the service was started once.
    QCOMPARE(f.iPrompts, 2);
    QCOMPARE(services.script().iStarts, 1);
    QVERIFY(f.pStation->Reconnected());
}

// A click on an open window during the service check is dropped, with the
// busy cursor shown meanwhile; it does not reach the window after the check.
void StationQuitTest::inputDuringTheServiceCheckIsDropped()
{
    QuitFixture f;
    f.Start();
    QPushButton button(QStringLiteral("Load"));
    button.setObjectName(QStringLiteral("OpenWindowButton"));
    int iClicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&iClicks] { ++iClicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    tessel::ScopedFakeServices services;
    services.script().bRunning = true;
    std::atomic_bool bPosted{false};
    std::atomic_bool bClicked{false};
    Qt::CursorShape shape = Qt::ArrowCursor;
    tessel::SetPauseRecorder([&](int) {
        if (bPosted.exchange(true))
            return;
        // The check's worker goes on once the click was made.
        QMetaObject::invokeMethod(
            &button,
            [&] {
                shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
                QTest::mouseClick(&button, Qt::LeftButton);
                bClicked = true;
            },
            Qt::QueuedConnection);
        WaitWithoutEvents([&] { return bClicked.load(); }, 30000);
    });
    const auto unrecord = qScopeGuard([] { tessel::SetPauseRecorder(tessel::PauseRecorder()); });
    f.iAnswer = 1;
    f.pStation->tcpError(7, 2);
    QVERIFY(bClicked);
    QCOMPARE(shape, Qt::BusyCursor);
    QCoreApplication::processEvents();
    QCOMPARE(iClicks, 0);
    QVERIFY(!QApplication::overrideCursor());
    // After the check the window takes clicks again.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(iClicks, 1);
}

// A kiosk load's file work shows the busy cursor while it runs, as the
// service check does, and drops a click on an open window alike.
void StationQuitTest::kioskLoadShowsTheBusyCursor()
{
    QPushButton button(QStringLiteral("Load"));
    int iClicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&iClicks] { ++iClicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    std::atomic_bool bSeen{false};
    Qt::CursorShape shape = Qt::ArrowCursor;
    QTimer::singleShot(0, &button, [&] {
        shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        QTest::mouseClick(&button, Qt::LeftButton);
        bSeen = true;
    });
    tessel::intake::RunFileWork(QStringLiteral("Loading"), {QStringLiteral("Loading kiosk order")},
                                [&](tessel::intake::FileWorkProgress&) {
                                    WaitWithoutEvents([&] { return bSeen.load(); }, 30000);
                                });
    QVERIFY(bSeen);
    QCOMPARE(shape, Qt::BusyCursor);
    QCoreApplication::processEvents();
    QCOMPARE(iClicks, 0);
    QVERIFY(!QApplication::overrideCursor());
}

// The settings reload waits for a pass stuck inside its unit: a click on an
// open window meanwhile is dropped too, with the busy cursor shown.
void StationQuitTest::inputDuringTheReloadWaitIsDropped()
{
    QuitFixture f;
    f.Start();
    QPushButton button(QStringLiteral("Load"));
    int iClicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&iClicks] { ++iClicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    std::atomic_bool bInside{false};
    std::atomic_bool bGo{false};
    tessel::production::SetUnitHook([&](int, int) {
        if (bInside.exchange(true))
            return;
        while (!bGo)
            QThread::yieldCurrentThread();
    });
    const auto unhook = qScopeGuard([] { tessel::production::SetUnitHook({}); });
    MINILAB_WORK_INFO* pWork = f.Load({f.Photo(QStringLiteral("a.jpg")), f.Photo(QStringLiteral("b.jpg"))});
    QVERIFY(pWork);
    f.pStation->priorityPrint(false, pWork);
    QVERIFY(WaitWithoutEvents([&] { return bInside.load(); }, 30000));
    Qt::CursorShape shape = Qt::ArrowCursor;
    QTimer::singleShot(0, &button, [&] {
        shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        QTest::mouseClick(&button, Qt::LeftButton);
        bGo = true;
    });
    f.pStation->loadBackendSetting();
    QVERIFY(bGo);
    QCOMPARE(shape, Qt::BusyCursor);
    QCoreApplication::processEvents();
    QCOMPARE(iClicks, 0);
    QVERIFY(!QApplication::overrideCursor());
}

void StationQuitTest::halfFolderOfAFullDiskGoes_data()
{
    QTest::addColumn<bool>("bRestart");
    QTest::newRow("when printing begins again") << false;
    QTest::newRow("at the next start") << true;
}

// A job whose scene files do not fit on the disk leaves its order folder
// without a marker; once space is back the folder goes when a work is
// queued again, or at the station's next start.
void StationQuitTest::halfFolderOfAFullDiskGoes()
{
    QFETCH(bool, bRestart);
    QuitFixture f;
    f.Start();
    MINILAB_WORK_INFO* pWork = f.Load({f.NoisePhoto(QStringLiteral("a.jpg"))});
    QVERIFY(pWork);
    {
        FileSizeLimit limit(rlim_t(200 * 1024));
        QVERIFY(limit.isSet());
        f.pStation->priorityPrint(false, pWork);
        QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 60000);
    }
    const QStringList halfMade = f.OrderFolders();
    QCOMPARE(halfMade.size(), 1);
    QVERIFY(!QFileInfo::exists(f.Jobs() + QStringLiteral("/clientdata/order/") + halfMade.first() +
                               QStringLiteral(".finish")));
    if (bRestart) {
        f.pStation.reset();
        QCOMPARE(f.OrderFolders(), halfMade);
        f.Start();
        QCOMPARE(f.OrderFolders(), QStringList());
        return;
    }
    MINILAB_WORK_INFO* pAgain = f.Load({f.Photo(QStringLiteral("b.jpg"))});
    QVERIFY(pAgain);
    f.pStation->priorityPrint(false, pAgain);
    QVERIFY(!f.OrderFolders().contains(halfMade.first()));
    QTRY_VERIFY_WITH_TIMEOUT(f.Ended(), 60000);
    const QStringList folders = f.OrderFolders();
    QCOMPARE(folders.size(), 1);
    QVERIFY(QFileInfo::exists(f.Jobs() + QStringLiteral("/clientdata/order/") + folders.first() +
                              QStringLiteral(".finish")));
}

void StationQuitTest::rowsOfAFullDiskAreWrittenLater_data()
{
    QTest::addColumn<bool>("bNextRow");
    QTest::newRow("by the station's retry") << false;
    QTest::newRow("before the next row") << true;
}

// The records database is on a full disk: the row is held and written,
// once, when the disk takes it again, before any later row.
void StationQuitTest::rowsOfAFullDiskAreWrittenLater()
{
    QFETCH(bool, bNextRow);
    QuitFixture f;
    f.Start();
    const QString strData = f.pStation->DataFolder();
    {
        FileSizeLimit limit(rlim_t(1024));
        QVERIFY(limit.isSet());
        QVERIFY(!InsertSystemDiagnosis(strData, kSystemCodeOrderNotWritten, QStringLiteral("held row")));
    }
    QCOMPARE(f.Notes(kSystemCodeOrderNotWritten), QStringList());
    if (bNextRow)
        QVERIFY(InsertSystemDiagnosis(strData, kSystemCodeOrderNotWritten, QStringLiteral("later row")));
    else
        QTRY_VERIFY_WITH_TIMEOUT(!f.Notes(kSystemCodeOrderNotWritten).isEmpty(), 30000);
    QCOMPARE(f.Notes(kSystemCodeOrderNotWritten),
             bNextRow ? QStringList({QStringLiteral("held row"), QStringLiteral("later row")})
                      : QStringList{QStringLiteral("held row")});
    QCOMPARE(HeldDiagnosisCount(), 0);
}

QTEST_MAIN(StationQuitTest)
#include "tst_station_quit.moc"
