// The order folders that production writes for the print-job manager: the
// claimed order number, the folder with its database and rows, the saved
// pages with their thumbnails and image rows, and the finish marker.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "PhotoFiles.h"
#include "RoadDriver.h"
#include "SqlRows.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using tessel::test::QueryRows;

namespace {

// Gives the tests two things the base station keeps to itself: the print-job folder in force now,
// and a shortcut into edit mode. Since the value is read on each call, a test can ask again after
// changing the settings and see the new folder.
class OrderStation : public C837MiniLab
{
public:
    OrderStation(int iRunMode, int iRunNumber, const QString& strRunText)
        : C837MiniLab(iRunMode, iRunNumber, strRunText)
    {
    }
    QString PrintJobFolder() const { return CurrentPrintJobFolder(); }
    // What opening the work dialog does in edit mode: the order folder of
    // the command line becomes the print-job folder again.
    void UseEditFolder() { m_setting.m_strPrintJobTempFolder = m_strRunText; }
};

// A station in a fresh home with one work of photos and one 4x6 job of it
// for printer slot 0.
struct OrderFixture
{
    // Declared first so that it is destroyed last: members go in reverse order, and QTemporaryDir
    // deletes the whole tree, including the databases the station works on.
    QTemporaryDir dir;
    std::unique_ptr<OrderStation> pStation;
    MINILAB_WORK_INFO work;
    // Owned here; work.pJobs[0] holds only a raw pointer to it, which the destructor clears.
    std::unique_ptr<MINILAB_JOB_INFO> pJob;

    explicit OrderFixture(int iRunMode = 0, int iRunNumber = 0, const QString& strEditFolder = QString())
    {
        // Both the home and the print-job folder lie inside the temporary directory, so each
        // fixture starts with no orders and parallel or repeated runs do not meet each other's
        // numbers.
        tessel::road::RoadOptions options;
        options.strHome = dir.filePath(QStringLiteral("home"));
        options.strPrintJobFolder = dir.filePath(QStringLiteral("jobs"));
        QString strError;
        // A QVERIFY here would only return from the constructor and let the test go on with a
        // half-built fixture, so a failure aborts the whole run instead.
        if (!tessel::road::PrepareRoadPlaces(options, &strError))
            qFatal("%s", qPrintable(strError));
        // The places must be prepared before the station is constructed on top of them.
        pStation = std::make_unique<OrderStation>(iRunMode, iRunNumber, strEditFolder);
        CKVTool5 tool;
        work.pItemList = static_cast<CKvListItem5*>(
            tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKVListItem5")));
        work.iPaperCode = 1;
        work.boSize[0] = true;
        work.iCopies[0] = 1;
        pJob = NewJob();
        work.pJobs[0] = pJob.get();
    }
    ~OrderFixture()
    {
        // The order matters: the borrowed job pointer is dropped first, then the station is
        // destroyed while work, job and directory still exist. Left to the implicit member
        // destruction, job and work would go before the station.
        work.pJobs[0] = nullptr;
        pStation.reset();
    }
    // The new job points at the shared work but is not entered in work.pJobs; only the constructor
    // does that, for the first job. The caller owns the result and must keep it alive while a
    // thread uses it. Jobs that run side by side need different slots, because the slot also
    // selects what ReleasePrintThreadObjects frees.
    std::unique_ptr<MINILAB_JOB_INFO> NewJob(int iSlot = 0)
    {
        auto job = std::make_unique<MINILAB_JOB_INFO>();
        job->pWork = &work;
        job->iSizeCode = 1;
        job->iCount = 1;
        job->iPrinterIndex = iSlot;
        return job;
    }
    QString Photo(const QString& strName, int w, int h)
    {
        const QString strPath = dir.filePath(strName);
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakePicture(w, h, Qt::darkCyan)));
        return strPath;
    }
    // Follows the print-job folder in force at the moment of the call, whereas Database() asks the
    // station about one job. The two can therefore disagree after a folder change.
    QString Orders() const { return pStation->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/"); }
    QString Database(const MINILAB_JOB_INFO* job) const { return pStation->OrderDatabasePath(job); }
};

// Reads the thumbnail back out of a saved page through the scene class. If the class cannot be
// created the result is a null image, which callers have to check for.
QImage ThumbnailOf(const QString& strKvs)
{
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(
        tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvMonScene5")));
    QImage thumb;
    if (pScene) {
        pScene->GetThumbnail(strKvs, &thumb);
        tool.ReleaseRZ7Class(&pScene);
    }
    return thumb;
}

} // namespace

// Each slot builds its own OrderFixture, so the tests share no state and can run singly or in any
// order. A slot ending in _data supplies the rows for the slot of the same name.
class ProductionOrdersTest : public QObject
{
    Q_OBJECT

private slots:
    void orderNumberIsClaimed_data();
    void orderNumberIsClaimed();
    void jobsStartingTogetherGetTwoFolders();
    void editModeWritesIntoTheEditedOrder();
    void unitSaves_data();
    void unitSaves();
    void repeatedSaveKeepsOneRow();
    void savesFromTwoThreads();
    void finishMarkerMakesItsFolder();
    void folderChangeKeepsTheJobsFolder();
};

void ProductionOrdersTest::orderNumberIsClaimed_data()
{
    QTest::addColumn<QList<int>>("takenFolders"); // seconds from now whose folder exists
    QTest::addColumn<QList<int>>("takenMarkers"); // seconds from now whose finish marker exists
    QTest::newRow("free") << QList<int>{} << QList<int>{};
    QTest::newRow("folders of this and the next second") << QList<int>{0, 1} << QList<int>{};
    // A marker without an order folder must block its number too, so a claim that looked at the
    // folders alone would fail this row.
    QTest::newRow("finished order of this second") << QList<int>{} << QList<int>{0};
    // Three seconds in a row are taken, by alternating kinds: at 10:00:00 the folder ends in
    // 100000 and the markers in 100001 and 100002, so the claim has to check both places for every
    // candidate.
    QTest::newRow("folder and marker") << QList<int>{0} << QList<int>{1, 2};
}

void ProductionOrdersTest::orderNumberIsClaimed()
{
    QFETCH(QList<int>, takenFolders);
    QFETCH(QList<int>, takenMarkers);
    OrderFixture f;
    // Taken once, so that all offsets count from the same instant even if the clock moves on while
    // the folders are made.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int s : takenFolders) {
        taken << now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss"));
        QVERIFY(QDir().mkpath(f.Orders() + taken.last()));
    }
    const QString strMarkers = f.pStation->PrintJobFolder() + QStringLiteral("/clientdata/order/");
    for (int s : takenMarkers) {
        taken << now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss"));
        QFile marker(strMarkers + taken.last() + QStringLiteral(".finish"));
        // Opening for writing is enough to create the empty marker; QFile does not create
        // directories, so the marker folder must already exist in a fresh home.
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }

    f.pStation->createOrderFolder(f.pJob.get());
    const QString strSN = f.pJob->strOrderSN;
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}$")).match(strSN).hasMatch(), qPrintable(strSN));
    QVERIFY2(!taken.contains(strSN), qPrintable(strSN));
    // The number has no milliseconds. If now is 10:00:00.700, a number ending in 100000 parses as
    // 10:00:00.000 and lies before it, hence the second of slack. There is no upper bound, because
    // taken numbers push the claim later.
    QVERIFY(QDateTime::fromString(strSN, QStringLiteral("yyyyMMddhhmmss")) >= now.addSecs(-1));
    // The folder holds the copied client record database with the order
    // row (its OrderSN still empty) and the job's service row.
    const QString strDb = f.Orders() + strSN + QStringLiteral("/ClientRecord.sqlite");
    QCOMPARE(f.Database(f.pJob.get()), strDb);
    QVERIFY(QFileInfo(strDb).isFile());
    QCOMPARE(QueryRows(strDb, QStringLiteral("SELECT IFNULL(OrderSN, '') FROM OrderTable")), QStringList{QString()});
    QVERIFY(f.pJob->iServiceId >= 0);
    // RealQuantity is expected to be 0 even though the job's iCount is 1: creating the folder does
    // not count any prints.
    QCOMPARE(QueryRows(strDb, QStringLiteral("SELECT ServiceId, RealQuantity FROM ServiceTable")),
             QStringList{QStringLiteral("%1|0").arg(f.pJob->iServiceId)});
}

void ProductionOrdersTest::jobsStartingTogetherGetTwoFolders()
{
    OrderFixture f;
    auto pSecond = f.NewJob(1);
    MINILAB_JOB_INFO* pFirst = f.pJob.get();
    // QThread::create returns a thread that is not yet running and belongs to the caller, so it is
    // started, waited for and deleted by hand. The lambdas capture locals by reference, which
    // holds only because both waits come before the function ends.
    QThread* pA = QThread::create([&] { f.pStation->createOrderFolder(pFirst); });
    QThread* pB = QThread::create([&] { f.pStation->createOrderFolder(pSecond.get()); });
    pA->start();
    pB->start();
    QVERIFY(pA->wait(30000));
    QVERIFY(pB->wait(30000));
    delete pA;
    delete pB;
    QVERIFY(!pFirst->strOrderSN.isEmpty());
    QVERIFY(!pSecond->strOrderSN.isEmpty());
    // Both threads normally start within one second and so begin from the same candidate number;
    // checking for a free number and taking it must act as one step for the two to differ.
    QVERIFY(pFirst->strOrderSN != pSecond->strOrderSN);
    // One order row in each database shows that neither job wrote its row into the other's folder.
    for (const MINILAB_JOB_INFO* pJob : {pFirst, pSecond.get()})
        QCOMPARE(QueryRows(f.Database(pJob), QStringLiteral("SELECT COUNT(*) FROM OrderTable")), QStringList{"1"});
}

void ProductionOrdersTest::editModeWritesIntoTheEditedOrder()
{
    QTemporaryDir edited;
    // The last path segment serves as the order number, so it has the same 14-digit form as a
    // claimed one.
    const QString strFolder = edited.filePath(QStringLiteral("orders/20240102030405"));
    QVERIFY(QDir().mkpath(strFolder));
    QVERIFY(QFile::copy(tessel::test::BuiltProgramFolder() + QStringLiteral("/Default/ClientRecord_Default.sqlite"),
                        strFolder + QStringLiteral("/ClientRecord.sqlite")));
    // QFile::copy carries the permissions over; a read-only source would leave a database that
    // SQLite cannot write to.
    QFile::setPermissions(strFolder + QStringLiteral("/ClientRecord.sqlite"), QFile::ReadOwner | QFile::WriteOwner);
    // Run mode 1 with run number 7 and the order folder as run text. The 7 comes back below as the
    // ServiceId of the image row, and the trailing slash is kept in PrintJobFolder().
    OrderFixture f(1, 7, strFolder + QLatin1Char('/'));
    f.pStation->UseEditFolder();
    QCOMPARE(f.pStation->PrintJobFolder(), strFolder + QLatin1Char('/'));
    f.work.pItemList->AddFile(f.Photo(QStringLiteral("a.jpg"), 300, 200));

    f.pStation->createOrderFolder(f.pJob.get());
    // No new number is claimed: it is taken from the edited folder's name, and no orderdata tree
    // appears beneath that folder.
    QCOMPARE(f.pJob->strOrderSN, QStringLiteral("20240102030405"));
    QVERIFY(!QFileInfo::exists(strFolder + QStringLiteral("/clientdata/orderdata")));
    QImage page(1844, 1240, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The edited order's row of the file is updated, not doubled; the
    // service is the one named on the command line.
    QVERIFY(f.pStation->SaveKvsFile(f.pJob.get(), 0, 2, &page));
    QVERIFY(f.pStation->SaveKvsFile(f.pJob.get(), 0, 4, &page));
    QVERIFY(QFileInfo(strFolder + QStringLiteral("/0.kvs")).isFile());
    // Traced: 7 is the run number, 0.kvs the file of page index 0, and 4 the copies of the second
    // save, which replaced the 2 of the first.
    QCOMPARE(QueryRows(strFolder + QStringLiteral("/ClientRecord.sqlite"),
                       QStringLiteral("SELECT ServiceId, ImagePath, Copy FROM ImageTable")),
             QStringList{QStringLiteral("7|0.kvs|4")});
    QVERIFY(f.pStation->WriteFinishMarker(f.pJob.get()));
    QVERIFY(QFileInfo(strFolder + QStringLiteral("/clientdata/order/20240102030405.finish")).isFile());
}

void ProductionOrdersTest::unitSaves_data()
{
    // Paper codes and size codes are separate numberings that agree only for some formats: 4x6 is
    // 1 in both, while 8x10 is paper 12 but size 16.
    QTest::addColumn<int>("iPaperCode");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("expected"); // ImgWidth x ImgHeight of the row
    QTest::addColumn<int>("iSizeCode");   // the job's print size
    QTest::newRow("4x6 paper") << 1 << QSize(600, 400) << QSize(1844, 1240) << QSize(1844, 1240) << 1;
    QTest::newRow("5x7 paper") << 2 << QSize(400, 600) << QSize(1548, 2140) << QSize(1548, 2140) << 2;
    // A job of another size than the work's paper: that size's paper.
    QTest::newRow("6x8 job of a 4x6 work") << 1 << QSize(600, 400) << QSize(2434, 1844) << QSize(2434, 1844) << 4;
    // No printing size for a kiosk work (paper id 0) or 8x10 (12): the row
    // carries the saved page's own size.
    QTest::newRow("kiosk work") << 0 << QSize(600, 400) << QSize(1844, 1240) << QSize(1844, 1240) << 1;
    QTest::newRow("8x10 paper") << 12 << QSize(400, 500) << QSize(2464, 3036) << QSize(2464, 3036) << 16;
}

void ProductionOrdersTest::unitSaves()
{
    QFETCH(int, iPaperCode);
    QFETCH(QSize, photo);
    QFETCH(QSize, page);
    QFETCH(QSize, expected);
    QFETCH(int, iSizeCode);
    OrderFixture f;
    f.work.iPaperCode = iPaperCode;
    f.pJob->iSizeCode = iSizeCode;
    f.work.pItemList->AddFile(f.Photo(QStringLiteral("p.jpg"), photo.width(), photo.height()));
    f.pStation->createOrderFolder(f.pJob.get());
    QImage image(page, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    // The arguments are the page index, which names the file (0 gives 0.kvs), and the copies,
    // which go into the Copy column. The order folder must have been created before.
    QVERIFY(f.pStation->SaveKvsFile(f.pJob.get(), 0, 3, &image));
    const QString strKvs = f.pStation->OrderFolderPath(f.pJob.get()) + QStringLiteral("/0.kvs");
    QVERIFY(QFileInfo(strKvs).isFile());
    const QImage thumb = ThumbnailOf(strKvs);
    QVERIFY(!thumb.isNull());
    // The limit applies to the longer edge, so it holds for portrait and landscape pages alike.
    QVERIFY(qMax(thumb.width(), thumb.height()) <= 160);
    // For the 5x7 row the expected text is the service id followed by |0.kvs|3|1548|2140.
    QCOMPARE(QueryRows(f.Database(f.pJob.get()),
                       QStringLiteral("SELECT ServiceId, ImagePath, Copy, ImgWidth, ImgHeight FROM ImageTable")),
             QStringList{QStringLiteral("%1|0.kvs|3|%2|%3")
                             .arg(f.pJob->iServiceId)
                             .arg(expected.width())
                             .arg(expected.height())});
}

void ProductionOrdersTest::repeatedSaveKeepsOneRow()
{
    OrderFixture f;
    // Thirteen photos give the indices 0 to 12, so the last one yields a file name with two
    // digits.
    for (int i = 0; i < 13; ++i)
        f.work.pItemList->AddFile(f.Photo(QStringLiteral("p%1.jpg").arg(i), 60, 40));
    f.pStation->createOrderFolder(f.pJob.get());
    QImage image(1844, 1240, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString strDb = f.Database(f.pJob.get());
    const QString strKvs = f.pStation->OrderFolderPath(f.pJob.get()) + QStringLiteral("/12.kvs");
    const QString strRows = QStringLiteral("SELECT ImagePath, Copy FROM ImageTable");
    QVERIFY(f.pStation->SaveKvsFile(f.pJob.get(), 12, 2, &image));
    QCOMPARE(QueryRows(strDb, strRows), QStringList{"12.kvs|2"});
    // A second save of the path updates its row.
    QVERIFY(f.pStation->SaveKvsFile(f.pJob.get(), 12, 3, &image));
    QCOMPARE(QueryRows(strDb, strRows), QStringList{"12.kvs|3"});
    // A further unit of the same photo (count 0) leaves file and row alone.
    QFile file(strKvs);
    // The bytes are kept for comparison, because a rewritten file would still exist and the row
    // alone would not show it.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Zero copies still counts as success; the call must return true although nothing is written.
    QVERIFY(f.pStation->SaveKvsFile(f.pJob.get(), 12, 0, &image));
    QCOMPARE(QueryRows(strDb, strRows), QStringList{"12.kvs|3"});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void ProductionOrdersTest::savesFromTwoThreads()
{
    OrderFixture f;
    for (int i = 0; i < 6; ++i)
        f.work.pItemList->AddFile(f.Photo(QStringLiteral("p%1.jpg").arg(i), 60, 40));
    auto pSecond = f.NewJob(1);
    // Both folders are made one after the other on the test thread, so that only the saving runs
    // concurrently here.
    f.pStation->createOrderFolder(f.pJob.get());
    f.pStation->createOrderFolder(pSecond.get());
    auto saver = [&](MINILAB_JOB_INFO* pJob) {
        // The job pointer is captured by value, because the saver's parameter is gone by the time
        // the thread runs; the fixture outlives both threads and is captured by reference.
        return QThread::create([&f, pJob] {
            QImage image(1844, 1240, QImage::Format_RGB32);
            image.fill(Qt::green);
            for (int k = 0; k < 6; ++k)
                f.pStation->SaveKvsFile(pJob, k, k + 1, &image);
            // Called on the thread that did the saving, as its last step, and for its own printer
            // slot only, so that the other thread's objects stay in use.
            f.pStation->ReleasePrintThreadObjects(pJob->iPrinterIndex);
        });
    };
    QThread* pA = saver(f.pJob.get());
    QThread* pB = saver(pSecond.get());
    pA->start();
    pB->start();
    QVERIFY(pA->wait(60000));
    QVERIFY(pB->wait(60000));
    delete pA;
    delete pB;
    // Page k is saved with k + 1 copies, so every row is distinct and sorting by Copy gives a
    // fixed order; a row that landed in the wrong database or got lost shows up at once.
    const QStringList expected{"0.kvs|1", "1.kvs|2", "2.kvs|3", "3.kvs|4", "4.kvs|5", "5.kvs|6"};
    for (const MINILAB_JOB_INFO* pJob : {static_cast<const MINILAB_JOB_INFO*>(f.pJob.get()),
                                         static_cast<const MINILAB_JOB_INFO*>(pSecond.get())}) {
        QCOMPARE(QueryRows(f.Database(pJob), QStringLiteral("SELECT ImagePath, Copy FROM ImageTable ORDER BY Copy")),
                 expected);
        QCOMPARE(QDir(f.pStation->OrderFolderPath(pJob)).entryList({"*.kvs"}).size(), 6);
    }
}

void ProductionOrdersTest::finishMarkerMakesItsFolder()
{
    OrderFixture f;
    QVERIFY(!f.pStation->WriteFinishMarker(f.pJob.get())); // no order number yet
    f.pStation->createOrderFolder(f.pJob.get());
    const QString strMarkers = f.pStation->PrintJobFolder() + QStringLiteral("/clientdata/order");
    // The marker folder is removed on purpose, so the next write succeeds only if it creates the
    // folder again.
    QVERIFY(QDir(strMarkers).removeRecursively());
    QVERIFY(f.pStation->WriteFinishMarker(f.pJob.get()));
    const QFileInfo marker(strMarkers + QLatin1Char('/') + f.pJob->strOrderSN + QStringLiteral(".finish"));
    QVERIFY(marker.isFile());
    QCOMPARE(marker.size(), 0);
    // Writing the marker a second time must succeed as well, not fail because the file exists.
    QVERIFY(f.pStation->WriteFinishMarker(f.pJob.get()));
}

// The operator sets another print-job folder while a job prints: the job
// keeps its order folder, its database and its marker in the folder it
// started in; the next job starts in the new one.
void ProductionOrdersTest::folderChangeKeepsTheJobsFolder()
{
    OrderFixture f;
    for (int i = 0; i < 4; ++i)
        f.work.pItemList->AddFile(f.Photo(QStringLiteral("p%1.jpg").arg(i), 60, 40));
    // Remembered before the change, since PrintJobFolder() returns the new folder afterwards.
    const QString strOld = f.pStation->PrintJobFolder();
    const QString strNew = f.dir.filePath(QStringLiteral("other-jobs"));
    f.pStation->createOrderFolder(f.pJob.get());
    const QString strOrder = f.pStation->OrderFolderPath(f.pJob.get());
    QVERIFY(strOrder.startsWith(strOld + QLatin1Char('/')));
    // The print thread saves the job's pages while the GUI thread takes the
    // console's new folder over.
    QThread* pPrinter = QThread::create([&f] {
        QImage image(1844, 1240, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The folder change may fall before, between or after these saves. The checks below hold
        // for any timing, because the job's paths must not depend on the current setting.
        for (int k = 0; k < 4; ++k)
            f.pStation->SaveKvsFile(f.pJob.get(), k, 1, &image);
        f.pStation->WriteFinishMarker(f.pJob.get());
        f.pStation->ReleasePrintThreadObjects(f.pJob->iPrinterIndex);
    });
    pPrinter->start();
    f.pStation->ConsoleInfo().strPrintJobFolder = strNew;
    // Takes the value just put into the console info into force; setting the field alone is not
    // what the test relies on.
    QVERIFY(f.pStation->TakeConsoleSettings());
    QVERIFY(pPrinter->wait(60000));
    delete pPrinter;
    QCOMPARE(f.pStation->PrintJobFolder(), strNew);
    QCOMPARE(f.pStation->OrderFolderPath(f.pJob.get()), strOrder);
    QCOMPARE(f.Database(f.pJob.get()), strOrder + QStringLiteral("/ClientRecord.sqlite"));
    QCOMPARE(QDir(strOrder).entryList({"*.kvs"}).size(), 4);
    QCOMPARE(QueryRows(f.Database(f.pJob.get()), QStringLiteral("SELECT COUNT(*) FROM ImageTable")),
             QStringList{"4"});
    QVERIFY(QFileInfo::exists(strOld + QStringLiteral("/clientdata/order/") + f.pJob->strOrderSN +
                              QStringLiteral(".finish")));
    // Taking the setting over must not create an order tree, and no late page or marker of the
    // running job may have strayed there.
    QVERIFY(!QFileInfo::exists(strNew + QStringLiteral("/clientdata")));
    // Only a job whose order folder is created after the change goes to the new place.
    auto pNext = f.NewJob();
    f.pStation->createOrderFolder(pNext.get());
    QVERIFY(f.pStation->OrderFolderPath(pNext.get()).startsWith(strNew + QStringLiteral("/clientdata/orderdata/")));
}

QTEST_MAIN(ProductionOrdersTest)
#include "tst_production_orders.moc"
