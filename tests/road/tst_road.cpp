// The print road end to end, through the headless driver's code path: files
// loaded for a printer, queued, produced by the print threads into order
// folders for the print-job manager, and finished.

#include "SqlRows.h"
#include "RoadDriver.h"
#include "FileSizeLimit.h"
#include "KvPictureBudget.h"
#include "PhonePhotos.h"
#include "RoadUnits.h"

#include "C837MiniLab.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "PhotoFiles.h"
#include "MinilabWork.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QtTest>

using namespace tessel::road;
using tessel::test::FileSizeLimit;

namespace {

// The names of the folders directly under clientdata/orderdata, which the tests use as order
// numbers. When that folder does not exist the list is empty, so a road that was refused can be
// checked with the same call.
QStringList OrderFolders(const QString& strJobs)
{
    return QDir(strJobs + QStringLiteral("/clientdata/orderdata")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The places of one test: home, jobs and photos lie side by side in a temporary folder, and the
// options point into it. The folder is deleted with the fixture, so the databases and scene files
// of an order have to be read while the fixture still lives.
struct RoadFixture
{
    QTemporaryDir dir;
    RoadOptions options;

    RoadFixture()
    {
        options.strHome = dir.filePath(QStringLiteral("home"));
        options.strPrintJobFolder = dir.filePath(QStringLiteral("jobs"));
        options.iTimeoutSeconds = 90;
        // Home and jobs are only named above. The photo folder is made here, because the methods
        // below write their files straight into it.
        QDir().mkpath(dir.filePath(QStringLiteral("photos")));
    }
    // Writes a one-colour JPEG and returns its full path, so that a call can stand right inside
    // the lstFiles list. Names must differ within a test, as all photos share one folder.
    QString Photo(const QString& strName, int w, int h, QColor color)
    {
        const QString strPath = dir.filePath(QStringLiteral("photos/") + strName);
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakePicture(w, h, color)));
        return strPath;
    }
    // The file exists and has a picture's name, but its bytes are plain text. It therefore fails
    // when it is decoded, not when it is looked for.
    QString Broken(const QString& strName)
    {
        const QString strPath = dir.filePath(QStringLiteral("photos/") + strName);
        tessel::test::WriteBytes(strPath, QByteArray("this is no picture at all"));
        return strPath;
    }
    // Adds a printer that has 4x6 paper only. A test that needs another paper appends to
    // options.printers itself.
    void Printer(const QString& strSerial) { options.printers.append({strSerial, {QStringLiteral("4x6")}}); }
    // A photo of noise, so that its scene file stays about as large as the
    // picture.
    QString NoisePhoto(const QString& strName, int w, int h)
    {
        const QString strPath = dir.filePath(QStringLiteral("photos/") + strName);
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakeNoisePicture(w, h)));
        return strPath;
    }
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data. The road tests each build their own RoadFixture. What they change for the whole
// process (the current folder, the file size limit, the picture budget) they must put back,
// because the next test runs in the same process.
class RoadTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesArguments_data();
    void parsesArguments();
    void oneOrderFromLoadToFinish();
    void twoPrintersStartingTogetherGetTwoFolders();
    void workWithoutReadyPrinterIsRefused();
    void whatIsToldLaterIsReported_data();
    void whatIsToldLaterIsReported();
    void templateWorkSavesItsPages();
    void indexPrintAddsItsSheets();
    void relativePathsAreTheCallers();
    void fullDiskLeavesTheOrderUnfinished_data();
    void fullDiskLeavesTheOrderUnfinished();
    void panoramasAndLargeProgressivePhotosPrint_data();
    void panoramasAndLargeProgressivePhotosPrint();
    void translucentAndOtherKindsPrintAsViewersShowThem_data();
    void translucentAndOtherKindsPrintAsViewersShowThem();
};

// Each refused row but the first two adds its one flaw to arguments that already name a file, so
// that the flaw is the reason for the refusal. The column iFiles is compared on accepted rows
// only; the 0 of the others is never looked at.
void RoadTest::parsesArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("bOk");
    QTest::addColumn<int>("iFiles");
    // Not valid alone, since it names no files; the row "no files" depends on that. The printer is
    // given as its serial, a colon and its sizes with commas between them.
    const QStringList base = {"--home", "h", "--print-job-folder", "j", "--printer", "SN1:4x6,6x8"};
    // The list after --files ends at the next option: a.jpg and b.jpg are files, while 2 belongs
    // to --copies. Hence two files are expected, not four.
    QTest::newRow("files and options") << (base + QStringList{"--files", "a.jpg", "b.jpg", "--copies", "2"}) << true
                                       << 2;
    QTest::newRow("no files") << base << false << 0;
    // Spelled out in full, because base already holds a printer.
    QTest::newRow("no printer") << QStringList{"--home", "h", "--print-job-folder", "j", "--files", "a.jpg"}
                                << false << 0;
    QTest::newRow("unknown option") << (base + QStringList{"--files", "a.jpg", "--colour"}) << false << 0;
    QTest::newRow("unknown size") << (base + QStringList{"--files", "a.jpg", "--size", "9x9"}) << false << 0;
    QTest::newRow("copies out of range") << (base + QStringList{"--files", "a.jpg", "--copies", "0"}) << false << 0;
    QTest::newRow("missing value") << (base + QStringList{"--files", "a.jpg", "--timeout"}) << false << 0;
    QTest::newRow("a resume loads no files") << (base + QStringList{"--resume", "--files", "a.jpg"}) << false << 0;
    // "backup" is a known kill point, but one that goes with --kiosk. The refusal comes from the
    // combination, not from the word.
    QTest::newRow("kiosk kill point on files")
        << (base + QStringList{"--files", "a.jpg", "--kill-at", "backup"}) << false << 0;
    QTest::newRow("unknown added size") << (base + QStringList{"--files", "a.jpg", "--add-size", "7x7"}) << false << 0;
}

void RoadTest::parsesArguments()
{
    QFETCH(QStringList, args);
    QFETCH(bool, bOk);
    QFETCH(int, iFiles);
    RoadOptions options;
    QString strError;
    QCOMPARE(ParseRoadArguments(args, &options, &strError), bOk);
    // Holds in both directions: a refusal must give a reason, and an accepted line must leave the
    // reason empty.
    QCOMPARE(strError.isEmpty(), bOk);
    // The values below are those of the one accepted row: its printer sizes, and copies of 2,
    // which differ from the default 1 and so show that the option was read. A further accepted row
    // with other values would need columns for them.
    if (bOk) {
        QCOMPARE(options.lstFiles.size(), iFiles);
        QCOMPARE(options.printers.size(), 1);
        QCOMPARE(options.printers.first().lstSizes, (QStringList{"4x6", "6x8"}));
        QCOMPARE(options.iCopies, 2);
    }
}

// Two readable photos around a broken one, two copies each, followed through every trace they
// leave: the summary, the order's database, its scene files and the finish marker.
void RoadTest::oneOrderFromLoadToFinish()
{
    RoadFixture f;
    f.Printer(QStringLiteral("SN-ONE"));
    const QString strBroken = f.Broken(QStringLiteral("broken.jpg"));
    // The broken file stands between the good ones, so the test also shows that loading goes on
    // after it. The two good photos are one landscape and one portrait.
    f.options.lstFiles = {f.Photo(QStringLiteral("red.jpg"), 600, 400, Qt::red), strBroken,
                          f.Photo(QStringLiteral("blue.jpg"), 400, 600, Qt::blue)};
    f.options.iCopies = 2;
    RoadSummary summary;
    QCOMPARE(RunRoad(f.options, &summary), 0);
    QVERIFY2(summary.strError.isEmpty(), qPrintable(summary.strError));
    // The warning names the unreadable photo, and only that one.
    QCOMPARE(summary.lstWarnings.size(), 1);
    QCOMPARE(summary.lstWarnings.first().trimmed(), strBroken);
    QCOMPARE(summary.iSkipped, 1);
    QCOMPARE(summary.iWorks, 1);
    QCOMPARE(summary.iJobs, 1);
    // Pages are counted without their copies: two photos of two copies are 2 pages here, though 4
    // prints.
    QCOMPARE(summary.iPages, 2);
    // The station took the print-job manager's folder from its settings.
    QCOMPARE(summary.strPrintJobFolder, QDir(f.options.strPrintJobFolder).absolutePath());
    // One order folder, named by its 14-digit order number.
    const QString strJobs = summary.strPrintJobFolder;
    const QStringList folders = OrderFolders(strJobs);
    QCOMPARE(folders.size(), 1);
    QCOMPARE(summary.iOrderFolders, 1);
    const QString strOrderSN = folders.first();
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{14}$")).match(strOrderSN).hasMatch());
    const QString strFolder = strJobs + QStringLiteral("/clientdata/orderdata/") + strOrderSN;
    const QString strDb = strFolder + QStringLiteral("/ClientRecord.sqlite");
    QCOMPARE(tessel::test::QueryRows(strDb, QStringLiteral("SELECT OrderSN FROM OrderTable")), QStringList{strOrderSN});
    // The quantity does count copies: 2 photos x 2 copies = 4.
    QCOMPARE(tessel::test::QueryRows(strDb, QStringLiteral("SELECT RealQuantity FROM ServiceTable")), QStringList{QStringLiteral("4")});
    // One row per readable photo, its path a bare file name of the folder.
    const QStringList images = tessel::test::QueryRows(strDb, QStringLiteral("SELECT ImagePath, Copy FROM ImageTable ORDER BY ImagePath"));
    // QueryRows gives a row as its columns joined by "|". The scene files are numbered from 0 over
    // the readable photos, so the broken one in the middle leaves no gap and blue.jpg becomes
    // 1.kvs.
    QCOMPARE(images, (QStringList{QStringLiteral("0.kvs|2"), QStringLiteral("1.kvs|2")}));
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(
        tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvMonScene5")));
    QVERIFY(pScene);
    // Opening each file through the scene plug-in shows more than its existence: a thumbnail must
    // come out of it, with its longer side at most 160 pixels.
    for (const char* pszName : {"0.kvs", "1.kvs"}) {
        const QString strFile = strFolder + QLatin1Char('/') + QLatin1String(pszName);
        QVERIFY2(QFileInfo::exists(strFile), pszName);
        QImage thumb;
        QCOMPARE(pScene->GetThumbnail(strFile, &thumb), 1);
        QVERIFY(!thumb.isNull());
        QVERIFY(std::max(thumb.width(), thumb.height()) <= 160);
    }
    // The scene goes back through the same tool that created it, once the last file has been read.
    tool.ReleaseRZ7Class(&pScene);
    // The order is finished for the print-job manager.
    QVERIFY(QFileInfo::exists(strJobs + QStringLiteral("/clientdata/order/") + strOrderSN + QStringLiteral(".finish")));
}

// Both works are queued close together, one for each printer. Each must end in an order folder of
// its own with its own marker; two works sharing one order number would leave a single folder.
void RoadTest::twoPrintersStartingTogetherGetTwoFolders()
{
    RoadFixture f;
    f.Printer(QStringLiteral("SN-A"));
    f.Printer(QStringLiteral("SN-B"));
    // Only a.jpg is the driver's own file. b.jpg is loaded by the hook, so that it makes a
    // separate work.
    f.options.lstFiles = {f.Photo(QStringLiteral("a.jpg"), 300, 200, Qt::green)};
    const QStringList lstSecond = {f.Photo(QStringLiteral("b.jpg"), 200, 300, Qt::yellow)};
    // A second work for the second printer is queued first; the driver's own
    // work goes to the first printer a moment later.
    auto hook = [&](C837MiniLab& station) {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = QStringLiteral("SN-B");
        choice.iPaperGroup = 1;
        // The new work goes to the end of the open works, so last() in the next line is the work
        // of b.jpg. Another load between the two lines would queue the wrong one.
        station.loadFiles(lstSecond, {choice}, false);
        station.priorityPrint(false, station.EditWorks().last());
    };
    RoadSummary summary;
    QCOMPARE(RunRoad(f.options, &summary, hook), 0);
    QVERIFY2(summary.strError.isEmpty(), qPrintable(summary.strError));
    const QStringList folders = OrderFolders(summary.strPrintJobFolder);
    QCOMPARE(folders.size(), 2);
    // The marker lies outside the order folder, in clientdata/order, and carries the order number
    // as its name. Checking it by folder name shows that both orders were finished, not just one
    // of them.
    for (const QString& strOrderSN : folders)
        QVERIFY(QFileInfo::exists(summary.strPrintJobFolder + QStringLiteral("/clientdata/order/") + strOrderSN +
                                  QStringLiteral(".finish")));
}

// The hook runs after the load and before the queueing, so the work exists but finds its only
// printer paused. The road must end with 1, tell the operator and leave no order folder.
void RoadTest::workWithoutReadyPrinterIsRefused()
{
    RoadFixture f;
    f.Printer(QStringLiteral("SN-PAUSED"));
    f.options.lstFiles = {f.Photo(QStringLiteral("c.jpg"), 300, 200, Qt::cyan)};
    // No page is expected, so a short limit keeps the test short even if the road should wait
    // until its time-out.
    f.options.iTimeoutSeconds = 5;
    // The only bound printer is paused, and the load dialog's choice names
    // no printer of the station.
    auto hook = [](C837MiniLab& station) { station.pausePrinter(QStringLiteral("SN-PAUSED"), 0, 1, 0); };
    RoadSummary summary;
    QCOMPARE(RunRoad(f.options, &summary, hook), 1);
    // Messages are kept as "title: text". On a string list, contains() looks for a whole entry, so
    // the title, the line break and the text must all match exactly.
    QVERIFY2(summary.lstMessages.contains(QStringLiteral("Warning: No ready printer.\nPlease add ready printer!")),
             qPrintable(summary.lstMessages.join(QStringLiteral(" | "))));
    QCOMPARE(summary.iWorks, 0);
    QCOMPARE(OrderFolders(summary.strPrintJobFolder).size(), 0);
}

// The first row asks for 5x7 while the printer has only 4x6. The second keeps the size right and
// takes away the last photo, b.jpg.
void RoadTest::whatIsToldLaterIsReported_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("photoGone");
    QTest::addColumn<QStringList>("told"); // parts of one message
    QTest::newRow("no printer has the paper") << "5x7" << false << QStringList{"No printer has 5x7 paper"};
    QTest::newRow("a photo gone before its print") << "4x6" << true << QStringList{"not made", "b.jpg"};
}

// The boxes the station shows once the call that caused them has returned
// (a size no printer has paper for, the prints that were not made) are in
// the summary's messages, as they are in the program's JSON line.
void RoadTest::whatIsToldLaterIsReported()
{
    QFETCH(QString, size);
    QFETCH(bool, photoGone);
    QFETCH(QStringList, told);
    RoadFixture f;
    f.Printer(QStringLiteral("SN-TOLD"));
    f.options.strSize = size;
    f.options.lstFiles = {f.Photo(QStringLiteral("a.jpg"), 300, 200, Qt::green),
                          f.Photo(QStringLiteral("b.jpg"), 300, 200, Qt::blue)};
    // The work is already loaded at this point, so b.jpg was still readable then and goes missing
    // only before its print. A failing QVERIFY in here leaves the lambda, not the test function;
    // it still marks the test as failed.
    auto hook = [&](C837MiniLab&) {
        if (photoGone)
            QVERIFY(QFile::remove(f.options.lstFiles.last()));
    };
    RoadSummary summary;
    // The result is not compared; the test looks only at what was told.
    RunRoad(f.options, &summary, hook);
    QStringList lstFound = summary.lstMessages;
    // Each round keeps only those messages that hold this part as well, so all parts must stand in
    // one and the same message. If one message said "not made" and another named b.jpg, nothing
    // would be left.
    for (const QString& strPart : told)
        lstFound = lstFound.filter(strPart);
    // Exactly one: a message missing fails here, and so does one shown twice.
    QVERIFY2(lstFound.size() == 1, qPrintable(summary.toJson()));
    // Reads the JSON line back. Text that cannot be parsed would give an empty array, which cannot
    // match, since at least one message was found above.
    const QJsonArray messages =
        QJsonDocument::fromJson(summary.toJson().toUtf8()).object().value(QStringLiteral("messages")).toArray();
    QCOMPARE(messages.size(), summary.lstMessages.size());
}

// Builds a template with the scene plug-in, gives it to the loaded work and expects the pages of
// the order to be whole sheets, not single photos.
void RoadTest::templateWorkSavesItsPages()
{
    RoadFixture f;
    f.Printer(QStringLiteral("SN-T"));
    // A 4x6 sheet with four photo openings.
    const QString strTemplate = f.dir.filePath(QStringLiteral("templates/P4x6/ID/four/four.kvs"));
    // The template lies several folders deep, and the folders have to be there before SaveFile
    // writes into them.
    QDir().mkpath(QFileInfo(strTemplate).absolutePath());
    {
        CKVTool5 tool;
        const QString strPlugin = tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvMonScene5");
        auto* pSheet = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strPlugin));
        QVERIFY(pSheet);
        // 1800 by 1200 has the 3:2 shape of the 4x6 sheet.
        pSheet->InitialMont(300.0f, 0, 1800, 1200, 0, 0);
        // i % 2 is the column and i / 2 the row, which puts the openings at (10, 10), (910, 10),
        // (10, 610) and (910, 610). The last one ends at 1790 by 1190, so all of them lie inside
        // the sheet without overlapping.
        for (int i = 0; i < 4; ++i) {
            auto* pOpening = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strPlugin));
            QVERIFY(pOpening);
            pOpening->InitialMont(300.0f, 0, 880, 580, 0, 0);
            QCOMPARE(pSheet->AddSubScene(10 + (i % 2) * 900, 10 + (i / 2) * 600, 880, 580, pOpening, 8, false), 1);
            // Each opening is released as soon as it has been added. The count of 4 after the loop
            // shows that the sheet keeps its openings without these pointers.
            tool.ReleaseRZ7Class(&pOpening);
        }
        QCOMPARE(pSheet->GetSubSceneNo(), 4);
        QCOMPARE(pSheet->SaveFile(strTemplate, true, 0, true, true, 160), 1);
        tool.ReleaseRZ7Class(&pSheet);
    }
    for (int i = 0; i < 5; ++i)
        f.options.lstFiles << f.Photo(QStringLiteral("t%1.jpg").arg(i), 300, 200, QColor(40 * i, 90, 200));
    // Five photos of one copy on four openings a sheet: two sheets.
    auto hook = [&](C837MiniLab& station) {
        // The driver has just loaded its own work, so it is the last open one. The template must
        // be set here, before the work is queued, and the photo count must agree with the four
        // openings of the sheet.
        MINILAB_WORK_INFO* pWork = station.EditWorks().last();
        pWork->strIDTemplate = strTemplate;
        pWork->iIDPhotoCount = 4;
    };
    RoadSummary summary;
    QCOMPARE(RunRoad(f.options, &summary, hook), 0);
    QVERIFY2(summary.strError.isEmpty(), qPrintable(summary.strError));
    QCOMPARE(summary.iPages, 2);
    const QStringList folders = OrderFolders(summary.strPrintJobFolder);
    QCOMPARE(folders.size(), 1);
    const QString strFolder = summary.strPrintJobFolder + QStringLiteral("/clientdata/orderdata/") + folders.first();
    // One row for each sheet, not for each photo. The sheets are numbered from 1, while single
    // photos start at 0.kvs.
    QCOMPARE(tessel::test::QueryRows(strFolder + QStringLiteral("/ClientRecord.sqlite"),
                  QStringLiteral("SELECT ImagePath, Copy FROM ImageTable ORDER BY ImagePath")),
             (QStringList{QStringLiteral("Template1.kvs|1"), QStringLiteral("Template2.kvs|1")}));
    QVERIFY(QFileInfo::exists(strFolder + QStringLiteral("/Template1.kvs")));
    QVERIFY(QFileInfo::exists(strFolder + QStringLiteral("/Template2.kvs")));
    QVERIFY(QFileInfo::exists(summary.strPrintJobFolder + QStringLiteral("/clientdata/order/") + folders.first() +
                              QStringLiteral(".finish")));
}

void RoadTest::indexPrintAddsItsSheets()
{
    RoadFixture f;
    f.Printer(QStringLiteral("SN-I"));
    f.options.bIndexPrint = true;
    f.options.lstFiles = {f.Photo(QStringLiteral("i0.jpg"), 300, 200, Qt::red),
                          f.Photo(QStringLiteral("i1.jpg"), 300, 200, Qt::green)};
    RoadSummary summary;
    QCOMPARE(RunRoad(f.options, &summary), 0);
    QVERIFY2(summary.strError.isEmpty(), qPrintable(summary.strError));
    // Two photo pages and one index sheet of the two thumbnails.
    QCOMPARE(summary.iPages, 3);
    const QStringList folders = OrderFolders(summary.strPrintJobFolder);
    QCOMPARE(folders.size(), 1);
    const QString strFolder = summary.strPrintJobFolder + QStringLiteral("/clientdata/orderdata/") + folders.first();
    // The index sheet is a scene file of the same order, beside the photos' own, and not an order
    // of its own.
    QVERIFY(QFileInfo::exists(strFolder + QStringLiteral("/OrderPage1.kvs")));
    QVERIFY(QFileInfo::exists(summary.strPrintJobFolder + QStringLiteral("/clientdata/order/") + folders.first() +
                              QStringLiteral(".finish")));
}

void RoadTest::relativePathsAreTheCallers()
{
    RoadFixture f;
    f.Printer(QStringLiteral("SN-R"));
    // The full path that Photo returns is dropped on purpose: the options below name the file
    // relative to the fixture's folder.
    f.Photo(QStringLiteral("r.jpg"), 300, 200, Qt::magenta);
    // The station makes its program folder the current folder; paths given
    // relative to the caller's still name the caller's files.
    const QString strBefore = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f.dir.path()));
    f.options.lstFiles = {QStringLiteral("photos/r.jpg")};
    f.options.strHome = QStringLiteral("home");
    f.options.strPrintJobFolder = QStringLiteral("jobs");
    RoadSummary summary;
    const int iResult = RunRoad(f.options, &summary);
    // The current folder belongs to the whole process. It is put back before the first check of
    // the result, because a failing QCOMPARE returns at once and would leave the later tests in a
    // folder that is about to be deleted.
    QDir::setCurrent(strBefore);
    QCOMPARE(iResult, 0);
    QCOMPARE(summary.iPages, 1);
    // The relative "jobs" must come back as a full path below the folder that was current when
    // RunRoad was called.
    QCOMPARE(summary.strPrintJobFolder, f.dir.filePath(QStringLiteral("jobs")));
    QCOMPARE(OrderFolders(summary.strPrintJobFolder).size(), 1);
}

void RoadTest::fullDiskLeavesTheOrderUnfinished_data()
{
    // The size no file may grow beyond once the work is loaded, and the part
    // of the order folder that the full disk stops.
    QTest::addColumn<int>("iLimit");
    QTest::addColumn<QString>("reason");
    // Whether the station's records database can still take its diagnosis
    // row: the limit holds for every file, so below its size it cannot.
    QTest::addColumn<bool>("bRecordsFit");
    // 200 KiB leaves room for the databases but not for a scene of a noise photo. With 12 KiB the
    // copy of the client record database already fails, so the reason told is a different one.
    QTest::newRow("scene files do not fit") << 200 * 1024 << "the scene file cannot be saved" << true;
    QTest::newRow("the database does not fit") << 12 * 1024 << "the client record database cannot be copied" << false;
}

void RoadTest::fullDiskLeavesTheOrderUnfinished()
{
    QFETCH(int, iLimit);
    QFETCH(QString, reason);
    QFETCH(bool, bRecordsFit);
    RoadFixture f;
    f.Printer(QStringLiteral("SN-FULL"));
    // Noise hardly compresses, which keeps the scene files above the limit of 200 KiB. A
    // one-colour picture of the same size could fit below it.
    f.options.lstFiles = {f.NoisePhoto(QStringLiteral("a.jpg"), 1800, 1200), f.NoisePhoto(QStringLiteral("b.jpg"), 1800, 1200)};
    std::unique_ptr<FileSizeLimit> pLimit;
    // The limit is set in the hook, because preparing the places and loading must still be able to
    // write. The pointer lives outside the hook, so the limit lasts through the whole production
    // and not just for the call.
    auto hook = [&](C837MiniLab&) { pLimit = std::make_unique<FileSizeLimit>(rlim_t(iLimit)); };
    RoadSummary summary;
    const int iResult = RunRoad(f.options, &summary, hook);
    // Without this check the test would say nothing: had the hook not run or the limit not been
    // set, no full disk was tried.
    QVERIFY(pLimit && pLimit->isSet());
    // Lifted before the databases are read, so that the checks themselves do not run under the
    // limit.
    pLimit.reset();
    // Reported as a failure: the folder has no marker and counts nothing.
    QCOMPARE(iResult, 1);
    QVERIFY2(summary.strError.contains(QStringLiteral("unfinished")), qPrintable(summary.toJson()));
    const QString strJobs = summary.strPrintJobFolder;
    QCOMPARE(QDir(strJobs + QStringLiteral("/clientdata/order")).entryList({QStringLiteral("*.finish")}, QDir::Files),
             QStringList());
    const QStringList folders = OrderFolders(strJobs);
    // The unfinished folder stays where it is; only the missing marker sets it apart from a
    // finished order.
    QCOMPARE(folders.size(), 1);
    const QString strDb = strJobs + QStringLiteral("/clientdata/orderdata/") + folders.first() +
                          QStringLiteral("/ClientRecord.sqlite");
    const QStringList quantities = tessel::test::QueryRows(strDb, QStringLiteral("SELECT RealQuantity FROM ServiceTable"));
    // Depending on the step that failed there is no row at all, or a row whose quantity is still
    // 0. A real count would make the order look complete.
    QVERIFY2(quantities.isEmpty() || quantities == QStringList{QStringLiteral("0")}, qPrintable(quantities.join(' ')));
    // The operator was told once, and one diagnosis row names the order, the
    // path and why.
    const QStringList told = summary.lstMessages.filter(QStringLiteral("is not finished"));
    // One message for the order, even though both photos are too large to be saved.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(folders.first()) && told.first().contains(reason), qPrintable(told.first()));
    if (!bRecordsFit)
        return;
    const QStringList notes = tessel::test::QueryRows(f.options.strHome + QStringLiteral("/Kelv/Tessel/Record.sqlite"),
                                                      QStringLiteral("SELECT Note FROM System_Diagnosis_Table "
                                                                     "WHERE SystemCodeId = 1023"));
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().contains(folders.first()) && notes.first().contains(reason), qPrintable(notes.first()));
}

void RoadTest::panoramasAndLargeProgressivePhotosPrint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("sampling"); // 0: baseline; progressive: 2 (4:2:0 colour) or 1 (4:4:4)
    // Photos whose long side, decoded by the fewest eighths that keep the
    // side the unit reads, lands a pixel or two above it (the short side
    // stays as decoded), beside ones that never did.
    const struct
    {
        int w, h;
        const char* pszPaper;
    } panoramas[] = {{2767, 1000, "4x6"}, {5534, 2000, "4x6"}, {7377, 3600, "4x6"}, {11068, 3000, "4x6"},
                     {7379, 1845, "4x6"}, {3652, 1200, "6x8"}, {7303, 2400, "6x8"}, {4111, 1500, "6x9"},
                     {8221, 2600, "6x9"}, {4000, 3000, "4x6"}, {6000, 2000, "4x6"}};
    for (const auto& p : panoramas)
        QTest::addRow("%d x %d at %s", p.w, p.h, p.pszPaper) << QSize(p.w, p.h) << QString::fromLatin1(p.pszPaper) << 0;
    // The data of a progressive JPEG is spread over several scans, so a reader has to hold the
    // coefficients of the whole picture, at 2 bytes each. 12000 x 9000 in 4:2:0 has 1.5 of them
    // per pixel, about 324 MB; 7952 x 5304 in 4:4:4 has 3 per pixel, about 253 MB.
    for (const char* pszPaper : {"4x6", "6x9"}) {
        QTest::addRow("progressive 12000 x 9000 4:2:0 at %s", pszPaper) << QSize(12000, 9000) << pszPaper << 2;
        QTest::addRow("progressive 7952 x 5304 4:4:4 at %s", pszPaper) << QSize(7952, 5304) << pszPaper << 1;
    }
}

// Through the files road, each such photo makes its unit at its paper (on
// a machine with the memory for a large progressive photo's read: one of
// 16 GB), and nothing is told as not made.
void RoadTest::panoramasAndLargeProgressivePhotosPrint()
{
    QFETCH(QSize, size);
    QFETCH(QString, paper);
    QFETCH(int, sampling);
    // The guard stands before the call that sets the budget and runs on every way out, also when a
    // check fails, so the 16 GB figure does not last into later tests.
    const auto machine = qScopeGuard([] { kvimaging::SetPictureBudgetMachineBytes(0); });
    // The cast comes before the shift: 16 << 30 is 17179869184, which does not fit a 32-bit int.
    kvimaging::SetPictureBudgetMachineBytes(qint64(16) << 30);
    RoadFixture f;
    // Printer() would give 4x6 paper, so the row's paper is bound here directly, and the work is
    // printed at that same size.
    f.options.printers.append({QStringLiteral("SN-PANO"), {paper}});
    f.options.strSize = paper;
    f.options.iTimeoutSeconds = 240;
    phonephotos::JpegKind kind;
    kind.iQuality = 75;
    kind.boProgressive = sampling != 0;
    // The luma factor is 2 both ways for 4:2:0 and 1 for 4:4:4. A baseline row carries 0 and is
    // written as 4:2:0, so sampling 0, 2 and 1 become the factors 2, 2 and 1.
    kind.iLumaH = kind.iLumaV = sampling == 0 ? 2 : sampling;
    const QString strPath = f.dir.filePath(QStringLiteral("photos/photo.jpg"));
    tessel::test::WriteBytes(strPath, phonephotos::EncodePhotoJpeg(size.width(), size.height(), kind));
    f.options.lstFiles = {strPath};
    RoadSummary summary;
    QCOMPARE(RunRoad(f.options, &summary), 0);
    QVERIFY2(summary.strError.isEmpty(), qPrintable(summary.strError));
    QCOMPARE(summary.lstWarnings, QStringList());
    QCOMPARE(summary.iSkipped, 0);
    QCOMPARE(summary.iPages, 1);
    QCOMPARE(summary.iFinished, 1);
    // Other messages may well be there, since answered prompts are recorded too. Only the two
    // phrases that tell of a lost photo fail the test.
    for (const QString& strMessage : summary.lstMessages)
        QVERIFY2(!strMessage.contains(QStringLiteral("not made")) && !strMessage.contains(QStringLiteral("cannot be read")),
                 qPrintable(strMessage));
    const QStringList folders = OrderFolders(summary.strPrintJobFolder);
    QCOMPARE(folders.size(), 1);
    const QString strDb = summary.strPrintJobFolder + QStringLiteral("/clientdata/orderdata/") + folders.first() +
                          QStringLiteral("/ClientRecord.sqlite");
    QCOMPARE(tessel::test::QueryRows(strDb, QStringLiteral("SELECT ImagePath, Copy FROM ImageTable")),
             QStringList{QStringLiteral("0.kvs|1")});
}

namespace {

// Bands over gradients, their alpha falling from opaque at the left to
// nearly clear at the right.
QImage TranslucentBands(int w, int h)
{
    // Straight, not premultiplied, alpha: the colours below are stored as written, even where the
    // picture is nearly clear.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Red switches between 30 and 220 in a board of 8 by 6 fields; at a width of 1500 the
        // second field starts at x = 188. Green rises to the right and blue downwards, so a
        // shifted, turned or mirrored picture shows up. At that width alpha falls from 255 at x =
        // 0 to 56 at the last pixel.
        for (int x = 0; x < w; ++x)
            p[x] = qRgba(((x * 8 / w + y * 6 / h) & 1) ? 220 : 30, x * 255 / w, y * 255 / h, 255 - x * 200 / w);
    }
    return image;
}

// The picture as a file of this format, in memory. Where Qt cannot write the format the result is
// empty, and the test skips its row on that.
QByteArray Written(const QImage& image, const char* pszFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, pszFormat);
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace

void RoadTest::translucentAndOtherKindsPrintAsViewersShowThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    const QImage bands = TranslucentBands(1500, 1000);
    QTest::newRow("PNG with alpha") << Written(bands, "png") << QStringLiteral("a.png");
    QTest::newRow("PNG of 16 bits with alpha") << Written(bands.convertToFormat(QImage::Format_RGBA64), "png")
                                               << QStringLiteral("a.png");
    QTest::newRow("TIFF with alpha") << phonephotos::EncodeTiff(bands, QImage::Format_ARGB32, true) << QStringLiteral("a.tif");
    QTest::newRow("TIFF of 16 bits with alpha") << phonephotos::EncodeTiff(bands, QImage::Format_RGBA64, true)
                                                << QStringLiteral("a.tif");
    // The stored colours are already multiplied by alpha here. A reader that multiplied them again
    // would print the translucent part too dark.
    QTest::newRow("TIFF of 16 bits, premultiplied alpha")
        << phonephotos::EncodeTiff(bands, QImage::Format_RGBA64_Premultiplied, false) << QStringLiteral("a.tif");
    // A JPEG has no alpha, so this row is about its colours only, and the white paper does not
    // show through.
    QTest::newRow("CMYK JPEG") << tessel::test::EncodeJpegKind(bands, 4, false) << QStringLiteral("a.jpg");
}

// A picture of these kinds prints as a viewer shows it: its colours over
// white paper where it is translucent, the middle of it at the page's
// proportions.
void RoadTest::translucentAndOtherKindsPrintAsViewersShowThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    if (bytes.isEmpty())
        QSKIP("no writer for this kind");
    RoadFixture f;
    f.Printer(QStringLiteral("SN-KIND"));
    // The name comes from the row, so that the file's ending fits its kind.
    const QString strPath = f.dir.filePath(QStringLiteral("photos/") + name);
    QVERIFY(tessel::test::WriteBytes(strPath, bytes));
    f.options.lstFiles = {strPath};
    RoadSummary summary;
    QCOMPARE(RunRoad(f.options, &summary), 0);
    QVERIFY2(summary.strError.isEmpty(), qPrintable(summary.strError));
    QCOMPARE(summary.lstWarnings, QStringList());
    QCOMPARE(summary.iPages, 1);
    const QStringList folders = OrderFolders(summary.strPrintJobFolder);
    QCOMPARE(folders.size(), 1);
    const QImage unit = tessel::test::RenderUnit(summary.strPrintJobFolder + QStringLiteral("/clientdata/orderdata/") +
                                                 folders.first() + QStringLiteral("/0.kvs"))
                            .convertToFormat(QImage::Format_RGB32);
    // RenderUnit gives a null image when the unit cannot be loaded, and converting a null image
    // gives null again, so one check after the conversion is enough.
    QVERIFY(!unit.isNull());
    QImage viewer(QImage::fromData(bytes).size(), QImage::Format_RGB32);
    // A new QImage has undefined content, so the white must be there before the picture is painted
    // over it. It is also the paper that shows through the translucent parts.
    viewer.fill(Qt::white);
    // The painter is a temporary and ends with this statement, before the picture is copied below.
    QPainter(&viewer).drawImage(0, 0, QImage::fromData(bytes));
    // The largest area of the picture that has the unit's proportions. A unit of 1800 x 1200 would
    // use all of 1500 x 1000; one of 1600 x 1200 would give 1333 x 1000 and leave out 83 pixels at
    // the left.
    const QSize fit = unit.size().scaled(viewer.size(), Qt::KeepAspectRatio);
    const QImage expected = viewer.copy(QRect(QPoint((viewer.width() - fit.width()) / 2, (viewer.height() - fit.height()) / 2), fit))
                                .scaled(unit.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The unit and the expected picture are scaled by different code and cannot agree in every
    // pixel, so their mean difference is held below a bound instead.
    const double dMean = tessel::test::MeanDifference(unit, expected);
    QVERIFY2(dMean < 4.0, qPrintable(QStringLiteral("mean difference %1").arg(dMean)));
}

// Makes the main function with the QApplication that RunRoad needs, and runs the tests in its
// thread. The moc file is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(RoadTest)
#include "tst_road.moc"
