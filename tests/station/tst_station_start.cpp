// The station's start: the command line, the single-instance lock, the
// screen check, and what the main window's construction leaves behind (data
// tree, default copies, station settings, printer slots).

#include "C837MiniLab.h"
#include "CN480Thread.h"
#include "RecordsClock.h"
#include "KVTool5.h"
#include "ProgramStart.h"
#include "SavePicAgent.h"
#include "StationStart.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

#include <memory>

namespace {

// Parent folders are made first because opening a QFile does not create them. An existing file is
// truncated. The default content "x" serves tests that look only at whether a file is there.
// QVERIFY leaves just this helper, so after a failed open the calling test runs on, already marked
// as failed.
void WriteFile(const QString& strPath, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// An empty result does not tell whether the key exists; pbFound does. After a save, F4Index is
// found with an empty value, while DefaultPrint is not found on a first start.
QString Profile(const QString& strSection, const QString& strKey, const QString& strFile, bool* pbFound = nullptr)
{
    CKVTool5 tool;
    QString strValue;
    const bool bFound = tool.ReadProfile(strSection, strKey, strValue, QString(), strFile);
    if (pbFound)
        *pbFound = bFound;
    return strValue;
}

// Runs statements on a database file through a connection of its own.
bool RunSql(const QString& strFile, const QStringList& lstStatements, QVariant* pFirstValue = nullptr)
{
    bool bOk = true;
    {
        // The handle and the queries live in this inner block because Qt wants them gone before
        // removeDatabase(); otherwise it warns that the connection is still in use. The name keeps
        // this connection apart from the default one.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_start"));
        db.setDatabaseName(strFile);
        bOk = db.open();
        for (const QString& strSql : lstStatements) {
            QSqlQuery query(db);
            // The short circuit stops execution at the first failure: if the second of three
            // statements fails, the third is not run and the result stays false.
            bOk = bOk && query.exec(strSql);
            // A statement without a result set, such as an INSERT, yields no row and leaves the
            // value alone. With several SELECTs, the first column of the last one that returned a
            // row remains.
            if (pFirstValue && query.next())
                *pFirstValue = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst_start"));
    return bOk;
}

// The main window with a look at its timers (0 resolution, 1 quit, 2 dialog).
class StationProbe : public C837MiniLab
{
public:
    // Run mode 0 with number 0 and no text is what ParseRunOptions() yields for an empty command
    // line, so the probe makes a plain start.
    StationProbe() : C837MiniLab(0, 0, QString()) {}
    // There is no range check: an index other than 0 and 1 gives the dialog timer.
    const QTimer& Timer(int i) const { return i == 0 ? m_resolutionTimer : i == 1 ? m_quitTimer : m_dialogTimer; }
    bool TimerActive(int i) const { return Timer(i).isActive(); }
    int TimerInterval(int i) const { return Timer(i).interval(); }
    // Queues the order directly, without going through a kiosk order's real arrival. The file is
    // changed by the time the window has been destroyed.
    void MarkKioskOrder(const QString& strOrderXml) { m_lstKioskOrdersToMark.append(strOrderXml); }
    // The window owns the thread and deletes it at shutdown, so a pointer kept beyond the window's
    // life belongs in a QPointer.
    CN480Thread* BusinessDayThread() const { return m_pN480Thread; }
};

} // namespace

// QtTest runs the private slots in the order declared here and calls init() and cleanup() around
// each data row, so a row starts with its own places and recorder. A slot named like a test plus
// _data fills that test's table and is not run as a test itself.
class TestStationStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runOptions_data();
    void runOptions();
    void screenSize_data();
    void screenSize();
    void secondInstanceRefused();
    void staleLockTakenOver();

    void firstStartBuildsDataTree();
    void existingFilesKeptLeftoversCleared();
    void editModeRunTextUsesSlashes();
    void firstStartWritesDefaultButtons();
    void settingsFileCases_data();
    void settingsFileCases();
    void fivePrintersBindFourSlotsInRowOrder();
    void saveLoadsBackByteStable();
    void translateText_data();
    void translateText();
    void editModeKeepsPrintJobFolderKey();
    void printJobFolderFromManagerSettings_data();
    void printJobFolderFromManagerSettings();
    void dateFormatTable_data();
    void dateFormatTable();
    void diskQuotaTable_data();
    void diskQuotaTable();
    void startsWithoutPlugins();
    void shutdownMarksKioskOrders();
    void businessDayThreadLifecycle();

private:
    std::unique_ptr<tessel::test::TemporaryPlaces> m_places;
    std::unique_ptr<tessel::test::MessageRecorderScope> m_messages;
    // Asked for at each call and not cached, since the temporary places are set up anew for each
    // test.
    QString DataFolder() const { return tessel::UserDataFolder(); }
};

void TestStationStart::init()
{
    m_places = std::make_unique<tessel::test::TemporaryPlaces>();
    m_messages = std::make_unique<tessel::test::MessageRecorderScope>();
}

void TestStationStart::cleanup()
{
    // Released in reverse order of init(): the recorder goes while the temporary places still
    // exist.
    m_messages.reset();
    m_places.reset();
}

void TestStationStart::runOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // The rows leave out the program name, which runOptions() puts in front. Each row gives the
    // expected mode, number and text.
    QTest::newRow("none") << QStringList() << 0 << 0 << QString();
    QTest::newRow("edit") << QStringList{"-Edit", "12", "C:\\Orders\\A"} << 1 << 12 << "C:\\Orders\\A";
    // A word where the number belongs gives 0, but it still takes up that position: the text comes
    // from the argument after it.
    QTest::newRow("job, no number") << QStringList{"-Job", "word", "text"} << 2 << 0 << "text";
    QTest::newRow("lower case is no option") << QStringList{"-edit", "3", "x"} << 0 << 0 << QString();
    // The scan goes on after a match. Stopping at -Edit would give mode 1, number 5 and the text
    // "-Job" instead of 2, 7 and "word".
    QTest::newRow("later option wins") << QStringList{"-Edit", "5", "-Job", "7", "word"} << 2 << 7 << "word";
    // The mode is set even when nothing follows the option; number and text then keep their
    // defaults, and the parser must not read beyond the end of the list.
    QTest::newRow("option last") << QStringList{"-Job"} << 2 << 0 << QString();
    QTest::newRow("option second to last") << QStringList{"-Edit", "4"} << 1 << 4 << QString();
}

void TestStationStart::runOptions()
{
    QFETCH(QStringList, args);
    // Application arguments begin with the program name, so the parser is given the same layout
    // here.
    args.prepend(QStringLiteral("Tessel"));
    const MINILAB_RUN_OPTIONS options = ParseRunOptions(args);
    QTEST(options.iRunMode, "mode");
    QTEST(options.iRunNumber, "number");
    QTEST(options.strRunText, "text");
}

void TestStationStart::screenSize_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<bool>("large");
    // Both limits are inclusive. This row and the next two pin the edge: one pixel less in either
    // direction is refused.
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << true;
    QTest::newRow("1023x768") << QRect(0, 0, 1023, 768) << false;
    QTest::newRow("1024x767") << QRect(0, 0, 1024, 767) << false;
    // The height would do, but the width of 800 is below 1024, so both dimensions have to pass.
    QTest::newRow("offscreen default") << QRect(0, 0, 800, 800) << false;
    // A screen to the left of the primary one has a negative origin, and its right edge lies at
    // -1. It still passes, because the size counts and not the position.
    QTest::newRow("offset wide") << QRect(-1680, 0, 1680, 1050) << true;
    QTest::newRow("no screen") << QRect() << false;
}

void TestStationStart::screenSize()
{
    QFETCH(QRect, screen);
    QTEST(tessel::ScreenLargeEnough(screen), "large");
}

void TestStationStart::secondInstanceRefused()
{
    QTemporaryDir dir;
    tessel::SingleInstanceLock first(QStringLiteral("Tessel"), dir.path());
    QVERIFY(first.tryLock());
    // The second lock is refused although the same process holds the first, so the check does not
    // depend on the owner being a different process.
    tessel::SingleInstanceLock second(QStringLiteral("Tessel"), dir.path());
    QVERIFY(!second.tryLock());
    // The refused attempt must not remove or take over the lock file of the first holder.
    QVERIFY(first.isLocked());
    // Another process of the same user is refused as well.
    QLockFile other(first.filePath());
    // A timeout of 0 returns at once instead of waiting for the holder to let go. The plain
    // QLockFile uses the path of the first lock, so both meet at the same file.
    QVERIFY(!other.tryLock(0));
}

void TestStationStart::staleLockTakenOver()
{
    // A lock file naming a process that has ended, as a crash leaves it.
    QTemporaryDir dir;
    QProcess process;
    // The command exits immediately, which yields a process id that was real but no longer belongs
    // to a running process.
    process.start(QStringLiteral("true"));
    QVERIFY(process.waitForStarted());
    // Has to be read before the wait below, since QProcess reports 0 once the process has
    // finished.
    const qint64 pid = process.processId();
    QVERIFY(process.waitForFinished());
    const QString strFile = dir.filePath(QStringLiteral("Tessel.lock"));
    // The lines follow QLockFile's own layout: process id, application name, host name. The host
    // must be this machine, because QLockFile can check whether a process is alive only on its own
    // host; with another name the lock would not be recognised as stale this way.
    WriteFile(strFile, QByteArray::number(pid) + "\nTessel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    tessel::SingleInstanceLock lock(QStringLiteral("Tessel"), dir.path());
    QVERIFY(lock.tryLock());
}

void TestStationStart::firstStartBuildsDataTree()
{
    {
        // The inner block ends the window's life before the last checks, which look at what the
        // shutdown left behind.
        StationProbe window;
        const QString d = DataFolder();
        // Without the print-job manager's settings the print-job folder is its
        // default in the shared documents.
        const QString strJobs = tessel::SharedDocumentsFolder() + QStringLiteral("/Kelv/Quenda/FtpServer");
        QCOMPARE(window.Setting().m_strPrintJobTempFolder, strJobs);
        for (const QString& strSub : {QStringLiteral("/xml"), QStringLiteral("/Restore")})
            QVERIFY2(QFileInfo(strJobs + strSub).isDir(), qPrintable(strSub));
        // The plug-in objects, the saved-picture agent and the timers.
        QVERIFY(window.PrintAgent());
        // 0 is the version reported when the plug-in is absent, as startsWithoutPlugins() shows,
        // so any other value means the agent was loaded.
        QVERIFY(window.AgentProtocolVersion() != 0);
        QVERIFY(window.MonScene());
        QVERIFY(window.SavePicAgent());
        QCOMPARE(window.SavePicAgent()->Folder(), d + QStringLiteral("/SavePic"));
        // Only the resolution timer runs after a start, at an interval of 10 ms. The quit and
        // dialog timers must be idle until something starts them.
        QVERIFY(window.TimerActive(0));
        QCOMPARE(window.TimerInterval(0), 10);
        QVERIFY(!window.TimerActive(1));
        QVERIFY(!window.TimerActive(2));
        // Queue1 and Queue4 are the first and last of the queue folders, one for each of the four
        // printer slots.
        for (const char* pszPath :
             {"ReceiverFile/xml", "ProcessOver/BackupJobPrinted/png",
              "ProcessOver/BackupJobPrinted/xml", "ProcessOver/BackupJobClose/xml", "ProcessOver/PrintedInfo",
              "ProcessOver/Queue1", "ProcessOver/Queue4", "SaveEdit", "SavePic"})
            QVERIFY2(QFileInfo(d + QLatin1Char('/') + QLatin1String(pszPath)).isDir(), pszPath);
        // The print-job folder is the print-job manager's (its default when
        // its settings name none), with the folders its order folders and
        // finish markers go into.
        for (const char* pszPath : {"xml", "Restore", "clientdata/order", "clientdata/orderdata"})
            QVERIFY2(QFileInfo(strJobs + QLatin1Char('/') + QLatin1String(pszPath)).isDir(), pszPath);
        for (const char* pszFile :
             {"N480BackendSet.xml", "Parameter.sqlite", "Printer.sqlite", "Record.sqlite", "Setting.sqlite"})
            QVERIFY2(QFileInfo(d + QLatin1Char('/') + QLatin1String(pszFile)).isFile(), pszFile);
        // The folder keys written into the user's back-end settings.
        const QString strBackend = d + QStringLiteral("/N480BackendSet.xml");
        QCOMPARE(Profile("SystemInfo", "TempDiskFolder", strBackend), d);
        QCOMPARE(Profile("LogData", "ExportFolder", strBackend), d + QStringLiteral("/log"));
        // No printer enabled in the default database: no slot is bound.
        QVERIFY(window.Setting().m_hashPrinters.isEmpty());
        // -1 marks a slot without a printer; bound slots count from 0.
        QCOMPARE(window.PrinterSlot(0).iPrinterIndex, -1);
        // Deleted while the window is alive, so that the file found after the block can only have
        // been written by the shutdown.
        QFile::remove(d + QStringLiteral("/SavePic/savePicHistory.ini"));
    }
    // Checked after the block, so neither the start nor the shutdown may have put up a message.
    QVERIFY(m_messages->texts().isEmpty());
    // The shutdown deleted the saved-picture agent, which wrote its history.
    QVERIFY(QFileInfo::exists(DataFolder() + QStringLiteral("/SavePic/savePicHistory.ini")));
}

void TestStationStart::shutdownMarksKioskOrders()
{
    // The order lies outside the data folder, so neither the clearing at the start nor the default
    // copies touch it.
    const QString strOrder = m_places->root() + QStringLiteral("/kiosk/order.xml");
    WriteFile(strOrder, "<?xml version=\"1.0\"?>\n<Kelv>\n<Section Name=\"BackupKiosk\">\n"
                        "<Key Name=\"JobAttributeType\">1</Key>\n</Section>\n</Kelv>\n");
    {
        StationProbe window;
        window.MarkKioskOrder(strOrder);
    }
    // The file started with 1. The 3 is read after the window's destruction, so the mark reaches
    // the disk by the end of the shutdown.
    QCOMPARE(Profile("BackupKiosk", "JobAttributeType", strOrder), QStringLiteral("3"));
    QVERIFY(m_messages->texts().isEmpty());
}

void TestStationStart::printJobFolderFromManagerSettings_data()
{
    QTest::addColumn<QByteArray>("settings"); // empty: no file
    QTest::addColumn<QString>("folder");      // relative to the temporary root; empty: the default
    QTest::newRow("no file") << QByteArray() << QString();
    // The @ stands for the temporary root, which is not known here: QtTest calls the _data
    // function before init(), when m_places is still null. The test replaces it just before
    // writing the file.
    QTest::newRow("element form") << QByteArray("<?xml version=\"1.0\"?><Kelv><System><PrintJobTempFolder>"
                                                 "@/jobs/quenda</PrintJobTempFolder></System></Kelv>")
                                  << "/jobs/quenda";
    // This file is read in its element form only. The same key in the section form used by the
    // other profiles is ignored, and the default folder applies although the path itself is
    // usable.
    QTest::newRow("section and key form")
        << QByteArray("<?xml version=\"1.0\"?><Kelv><Section Name=\"System\"><Key Name=\"PrintJobTempFolder\">"
                      "@/other</Key></Section></Kelv>")
        << QString();
    QTest::newRow("empty value") << QByteArray("<Kelv><System><PrintJobTempFolder/></System></Kelv>") << QString();
    // A value of blanks alone counts as empty; otherwise a folder named by blanks would be made.
    QTest::newRow("blank value") << QByteArray("<Kelv><System><PrintJobTempFolder>  </PrintJobTempFolder></System></Kelv>")
                                 << QString();
    // The root element must be Kelv. The inner elements match here, yet the value is not taken.
    QTest::newRow("not a profile") << QByteArray("<Other><System><PrintJobTempFolder>@/x</PrintJobTempFolder>"
                                                 "</System></Other>")
                                   << QString();
    // XML cut off in the middle gives the default folder too, not a failed start.
    QTest::newRow("broken") << QByteArray("<Kelv><System><PrintJob") << QString();
}

void TestStationStart::printJobFolderFromManagerSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, folder);
    const QString strShared = tessel::SharedDocumentsFolder();
    const QString strRoot = m_places->root();
    // An empty array means that no file is written at all, which is a different case from a file
    // without content. The replacement works on this row's fetched copy.
    if (!settings.isEmpty())
        WriteFile(strShared + QStringLiteral("/Kelv/Quenda/Setting.xml"), settings.replace('@', strRoot.toUtf8()));
    // For example, "/jobs/quenda" becomes the temporary root followed by /jobs/quenda, while an
    // empty column means the default below the shared documents.
    const QString strExpected = folder.isEmpty() ? strShared + QStringLiteral("/Kelv/Quenda/FtpServer") : strRoot + folder;
    // In every run mode, edit mode included.
    for (int iRunMode : {0, 1}) {
        // The second pass starts on the folders and files the first one left, so the result must
        // also hold on a station that has run before.
        C837MiniLab window(iRunMode, 0, QStringLiteral("/orders/edit"));
        QCOMPARE(window.Setting().m_strPrintJobTempFolder, strExpected);
        QVERIFY(QFileInfo(strExpected + QStringLiteral("/xml")).isDir());
        QVERIFY(QFileInfo(strExpected + QStringLiteral("/Restore")).isDir());
        QVERIFY(QFileInfo(strExpected + QStringLiteral("/clientdata/order")).isDir());
        QVERIFY(QFileInfo(strExpected + QStringLiteral("/clientdata/orderdata")).isDir());
    }
}

void TestStationStart::dateFormatTable_data()
{
    QTest::addColumn<QString>("first");  // DateType at construction ("-": no key)
    QTest::addColumn<QString>("second"); // DateType at the reload
    QTest::addColumn<QString>("format");
    // "-" writes nothing, so the format stays empty until a valid number has been read.
    QTest::newRow("no key at all") << "-" << "-" << "";
    // Without a second value the file keeps its 7, and the reload arrives at the same format. The
    // blank between month and year belongs to the expected text.
    QTest::newRow("7 has a blank") << "7" << "-" << "dd/MM yyyy";
    QTest::newRow("1") << "1" << "1" << "dd/MM/yyyy";
    QTest::newRow("reload changes") << "1" << "12" << "d.M.yyyy";
    // 0 and 13 lie just outside the accepted numbers 1 to 12. Such a value leaves the earlier
    // format in place: 9 gives yyyy-MM-dd, and the reload with 0 does not change it.
    QTest::newRow("0 keeps") << "9" << "0" << "yyyy-MM-dd";
    QTest::newRow("13 keeps") << "3" << "13" << "yyyy/MM/dd";
    QTest::newRow("negative keeps") << "4" << "-2" << "MM/dd/yy";
    QTest::newRow("text keeps") << "11" << "abc" << "dd.MM.yyyy";
}

void TestStationStart::dateFormatTable()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString strBackend = DataFolder() + QStringLiteral("/N480BackendSet.xml");
    QVERIFY(QDir().mkpath(DataFolder()));
    // The copy is made before the window exists. The start keeps a file that is already there, so
    // the key written next is seen by the first read.
    QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/N480BackendSet_Default.xml"), strBackend));
    // QFile::copy() carries the permissions over, and a default in the program folder may be
    // read-only; without this the WriteProfile() calls could fail.
    QFile::setPermissions(strBackend, QFile::ReadOwner | QFile::WriteOwner);
    CKVTool5 tool;
    if (first != QLatin1String("-"))
        QVERIFY(tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("DateType"), first, strBackend));
    C837MiniLab window(0, 0, QString());
    if (second != QLatin1String("-"))
        QVERIFY(tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("DateType"), second, strBackend));
    // A second read into the same settings object. The keep rows depend on this, because a new
    // window would have no earlier format to keep.
    window.ReadBackendSettings();
    QTEST(window.Setting().m_strDateFormat, "format");
}

void TestStationStart::diskQuotaTable_data()
{
    QTest::addColumn<QString>("quota");  // ProcessMaxDiskSpace in MB
    QTest::addColumn<QString>("enable"); // EnableProcessMaxDiskSpace
    QTest::addColumn<qint64>("bytes");
    // 4096 MB shifted by 20 bits is 4294967296 bytes, one more than 32 bits can hold, so the whole
    // path has to work with 64 bits.
    QTest::newRow("4096 MB") << "4096" << "1" << (qint64(4096) << 20);
    // Without the switch the quota is 0 whatever number is stored; an empty switch, as in the next
    // row, counts as off.
    QTest::newRow("switched off") << "4096" << "0" << qint64(0);
    QTest::newRow("no switch") << "4096" << "" << qint64(0);
    // A damaged or hand-edited file: the default quota, or the largest.
    QTest::newRow("minus one") << "-1" << "1" << (qint64(2048) << 20);
    // Text and negative numbers fall back to 2048 MB, which is 2147483648 bytes, and not to 0, the
    // value of a quota that is switched off.
    QTest::newRow("text") << "lots" << "1" << (qint64(2048) << 20);
    // Turned into bytes this number would overflow, so the result is capped at the largest qint64
    // and does not wrap round to a small or negative quota.
    QTest::newRow("beyond 64 bits in bytes") << "9223372036854775807" << "1" << std::numeric_limits<qint64>::max();
    // The largest quota that still fits: 8796093022207 MB gives 9223372036853727232 bytes. It must
    // come out exactly and not be capped, which fixes the limit from below.
    QTest::newRow("just within") << QString::number(std::numeric_limits<qint64>::max() >> 20) << "1"
                                 << ((std::numeric_limits<qint64>::max() >> 20) << 20);
}

void TestStationStart::diskQuotaTable()
{
    QFETCH(QString, quota);
    QFETCH(QString, enable);
    QFETCH(qint64, bytes);
    const QString strBackend = DataFolder() + QStringLiteral("/N480BackendSet.xml");
    QVERIFY(QDir().mkpath(DataFolder()));
    QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/N480BackendSet_Default.xml"), strBackend));
    QFile::setPermissions(strBackend, QFile::ReadOwner | QFile::WriteOwner);
    CKVTool5 tool;
    // Constructed before the keys are written, so the value compared below comes from the reload
    // alone.
    C837MiniLab window(0, 0, QString());
    QVERIFY(tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("ProcessMaxDiskSpace"), quota, strBackend));
    QVERIFY(tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("EnableProcessMaxDiskSpace"), enable, strBackend));
    window.ReadBackendSettings();
    QCOMPARE(qint64(window.Setting().m_llMaxProcessDiskSpace), bytes);
}

void TestStationStart::startsWithoutPlugins()
{
    // A program folder without the plug-in libraries (and without defaults).
    tessel::test::TemporaryPlaces places(true);
    {
        // The places declared above outlive this window, so its shutdown still runs with the
        // folder that has no plug-ins.
        StationProbe window;
        QVERIFY(!window.PrintAgent());
        QCOMPARE(window.AgentProtocolVersion(), 0u);
        QVERIFY(!window.MonScene());
        // The saved-picture agent and the resolution timer do not depend on the plug-ins; the
        // start goes through to the end without them.
        QVERIFY(window.SavePicAgent());
        QVERIFY(window.TimerActive(0));
    }
    // The loader said which libraries it could not load.
    QVERIFY(m_messages->count() >= 2);
}

void TestStationStart::existingFilesKeptLeftoversCleared()
{
    const QString d = DataFolder();
    // Not a valid database on purpose: an existing file is kept whatever it holds, and is not
    // replaced by the default copy.
    WriteFile(d + QStringLiteral("/Printer.sqlite"), "mine");
    // Directory listings leave out names with a leading dot unless hidden files are asked for, so
    // this file shows that the clearing includes them.
    WriteFile(d + QStringLiteral("/SaveEdit/.hidden.jpg"));
    WriteFile(d + QStringLiteral("/SaveEdit/page1.jpg"));
    // Clearing covers the files directly in the folder and does not go into subfolders; this file
    // and the one in Queue2/sub have to survive.
    WriteFile(d + QStringLiteral("/SaveEdit/sub/keep.jpg"));
    WriteFile(d + QStringLiteral("/ProcessOver/PrintedInfo/old.xml"));
    WriteFile(d + QStringLiteral("/ProcessOver/Queue2/job.bmp"));
    WriteFile(d + QStringLiteral("/ProcessOver/Queue2/sub/keep.bmp"));
    {
        C837MiniLab window(0, 0, QString());
    }
    QFile printer(d + QStringLiteral("/Printer.sqlite"));
    QVERIFY(printer.open(QIODevice::ReadOnly));
    QCOMPARE(printer.readAll(), QByteArray("mine"));
    // This database was not there beforehand, so the default is copied for each missing file even
    // when a neighbour exists.
    QVERIFY(QFileInfo::exists(d + QStringLiteral("/Record.sqlite")));
    for (const char* pszGone : {"SaveEdit/.hidden.jpg", "SaveEdit/page1.jpg", "ProcessOver/PrintedInfo/old.xml",
                                "ProcessOver/Queue2/job.bmp"})
        QVERIFY2(!QFileInfo::exists(d + QLatin1Char('/') + QLatin1String(pszGone)), pszGone);
    for (const char* pszKept : {"SaveEdit/sub/keep.jpg", "ProcessOver/Queue2/sub/keep.bmp"})
        QVERIFY2(QFileInfo::exists(d + QLatin1Char('/') + QLatin1String(pszKept)), pszKept);
}

void TestStationStart::editModeRunTextUsesSlashes()
{
    // In run mode 1 the text is a folder path, whose backslashes are turned into slashes before
    // RunText() hands it out.
    C837MiniLab window(1, 12, QStringLiteral("C:\\Orders\\A"));
    QCOMPARE(window.RunText(), QStringLiteral("C:/Orders/A"));
}

void TestStationStart::firstStartWritesDefaultButtons()
{
    const QString d = DataFolder();
    // A quick adjustment step of 5.
    QDir().mkpath(d);
    QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/N480BackendSet_Default.xml"),
                        d + QStringLiteral("/N480BackendSet.xml")));
    QFile::setPermissions(d + QStringLiteral("/N480BackendSet.xml"), QFile::ReadOwner | QFile::WriteOwner);
    CKVTool5 tool;
    QVERIFY(tool.WriteProfile("SystemInfo", "EnableQuickAdjustUnit", "1", d + QStringLiteral("/N480BackendSet.xml")));
    // The step shows up in the button texts: 5 gives "Sharpness +5", while gamma counts in
    // hundredths and gives "Gamma +0.05".
    QVERIFY(tool.WriteProfile("SystemInfo", "QuickAdjustUnit", "5", d + QStringLiteral("/N480BackendSet.xml")));

    C837MiniLab window(0, 0, QString());
    const MINILAB_SETTING_INFO& s = window.Setting();
    // The action numbers belong to the texts below position by position: 2 and 3 raise and lower
    // the sharpness, 18 raises gamma.
    const int kActions[] = {2, 3, 6, 7, 10, 11, 14, 15, 18};
    const char* const kTexts[] = {"Sharpness +5", "Sharpness -5", "Saturation +5", "Saturation -5", "Brightness +5",
                                  "Brightness -5", "Contrast +5", "Contrast -5", "Gamma +0.05"};
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        QCOMPARE(s.m_functionButton[i].iIndex, kActions[i]);
        QCOMPARE(s.m_functionButton[i].strText, QString::fromLatin1(kTexts[i]));
        QCOMPARE(s.m_functionButton[i].uiKeyMap, 0u);
        QCOMPARE(s.m_functionButton[i].boQuickKey, false);
    }
    QCOMPARE(s.m_byDefaultPrint, 0);
    QCOMPARE(s.m_uiKeyMap[0], 0u);
    QVERIFY(s.m_lstFunTemplateRecent.isEmpty());
    // The file holds the buttons and nothing of the other sections.
    bool bFound = true;
    // Read while the window is alive. The buttons are written during the start, whereas the
    // Setting section appears only after a window has ended, as saveLoadsBackByteStable() shows.
    Profile("Setting", "DefaultPrint", window.StationSettingsFile(), &bFound);
    QVERIFY(!bFound);
    // Keys count from 1 and the array from 0, so F9 is the entry with index 8.
    QCOMPARE(Profile("FunctionButton", "F9Text", window.StationSettingsFile()), QStringLiteral("Gamma +0.05"));
}

using Keys = QList<QStringList>; // section, key, value

void TestStationStart::settingsFileCases_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // The presence of F5Index, even with an empty value, is enough to keep the default buttons
    // from being written. Most rows carry it so that the defaults stay out of their case; the
    // first row checks the rule itself.
    const QStringList f5Empty{"FunctionButton", "F5Index", ""};
    QTest::newRow("empty F5Index: no defaults")
        << Keys{f5Empty} << "buttons" << "-1,-1,-1,-1,-1,-1,-1,-1,-1";
    QTest::newRow("recent list cut to three")
        << Keys{f5Empty, {"FunTemplate", "RecentlySum", "5"}, {"FunTemplate", "Recently1", "a"},
                {"FunTemplate", "Recently2", "b"}, {"FunTemplate", "Recently3", "c"},
                {"FunTemplate", "Recently4", "d"}, {"FunTemplate", "Recently5", "e"}}
        << "funRecent" << "a|b|c";
    // The empty second entry is dropped and the list closes up, so c moves from third to second
    // place.
    QTest::newRow("recent list skips empty")
        << Keys{f5Empty, {"IDTemplate", "RecentlySum", "3"}, {"IDTemplate", "Recently1", "a"},
                {"IDTemplate", "Recently2", ""}, {"IDTemplate", "Recently3", "c"}}
        << "idRecent" << "a|c";
    // The test prints entries 0, 1, 2 and 255. The empty part takes up no place, so 2 lands in
    // entry 1; the x ends as 0, and entries the text does not reach stay 0.
    QTest::newRow("key map parts") << Keys{f5Empty, {"Setting", "KeyMap", "1,,2,x,"}} << "keyMap" << "1,2,0,0";
    QTest::newRow("select printers, sum -1")
        << Keys{f5Empty, {"SelectPrinter", "Sum", "-1"}, {"SelectPrinter", "P1", "A"}} << "select" << "";
    // The sum promises two, but P2 is missing and adds nothing, not even an empty name.
    QTest::newRow("select printers, one of two")
        << Keys{f5Empty, {"SelectPrinter", "Sum", "2"}, {"SelectPrinter", "P1", "A"}} << "select" << "A";
    // A sum this large is refused as a whole: not even the existing P1 is taken, and the start
    // does not loop over two thousand million keys.
    QTest::newRow("select printers, sum beyond any table")
        << Keys{f5Empty, {"SelectPrinter", "Sum", "2147483647"}, {"SelectPrinter", "P1", "A"}} << "select" << "";
    QTest::newRow("button without text")
        << Keys{{"FunctionButton", "F3Index", "7"}} << "button3" << "7||0|0";
    // An index that is no number becomes 0, not the -1 of an empty one, and the button's other
    // keys are read all the same.
    QTest::newRow("button index no number")
        << Keys{{"FunctionButton", "F1Index", "abc"}, {"FunctionButton", "F1QuickKey", "1"},
                {"FunctionButton", "F1KeyMap", "67108929"}}
        << "button1" << "0||67108929|1";
    QTest::newRow("use template 255")
        << Keys{f5Empty, {"Setting", "UseTemplate", "255"}, {"Setting", "DatePrint", ""}} << "template" << "255,0";
}

void TestStationStart::settingsFileCases()
{
    QFETCH(Keys, keys);
    QFETCH(QString, field);
    const QString strFile = DataFolder() + QStringLiteral("/837MiniLab.xml");
    QDir().mkpath(DataFolder());
    CKVTool5 tool;
    for (const QStringList& key : keys)
        QVERIFY(tool.WriteProfile(key.at(0), key.at(1), key.at(2), strFile));

    C837MiniLab window(0, 0, QString());
    const MINILAB_SETTING_INFO& s = window.Setting();
    // Gives index, text, key map and quick key as one string. i counts from 0, so F3 is button(2).
    auto button = [&](int i) {
        const MINILAB_FUNCTION_BUTTON_INFO& b = s.m_functionButton[i];
        return QStringLiteral("%1|%2|%3|%4").arg(b.iIndex).arg(b.strText).arg(b.uiKeyMap).arg(int(b.boQuickKey));
    };
    // A field name has to match one of the branches below. With an unknown name this stays empty,
    // which is also what some of the select rows expect.
    QString strActual;
    if (field == QLatin1String("buttons")) {
        QStringList lst;
        for (const MINILAB_FUNCTION_BUTTON_INFO& b : s.m_functionButton)
            lst << QString::number(b.iIndex);
        strActual = lst.join(QLatin1Char(','));
    } else if (field == QLatin1String("funRecent")) {
        strActual = s.m_lstFunTemplateRecent.join(QLatin1Char('|'));
    } else if (field == QLatin1String("idRecent")) {
        strActual = s.m_lstIDTemplateRecent.join(QLatin1Char('|'));
    } else if (field == QLatin1String("keyMap")) {
        strActual = QStringLiteral("%1,%2,%3,%4").arg(s.m_uiKeyMap[0]).arg(s.m_uiKeyMap[1]).arg(s.m_uiKeyMap[2]).arg(s.m_uiKeyMap[255]);
    } else if (field == QLatin1String("select")) {
        strActual = s.m_lstSelectPrinter.join(QLatin1Char('|'));
    } else if (field == QLatin1String("button3")) {
        strActual = button(2);
    } else if (field == QLatin1String("button1")) {
        strActual = button(0);
    } else if (field == QLatin1String("template")) {
        strActual = QStringLiteral("%1,%2").arg(s.m_byUseTemplate).arg(int(s.m_boDatePrint));
    }
    QTEST(strActual, "expected");
}

void TestStationStart::fivePrintersBindFourSlotsInRowOrder()
{
    const QString d = DataFolder();
    QDir().mkpath(d);
    const QString strPrinters = d + QStringLiteral("/Printer.sqlite");
    QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Printer_Default.sqlite"), strPrinters));
    QFile::setPermissions(strPrinters, QFile::ReadOwner | QFile::WriteOwner);
    // Serial numbers chosen so that a hash would not keep the row order.
    const QStringList lstSerials{"S-E", "S-A", "S-D", "S-B", "S-C"};
    // Clears the default printers, so the row order is exactly that of the serials inserted below.
    QStringList lstSql{QStringLiteral("DELETE FROM Printer")};
    for (int i = 0; i < lstSerials.size(); ++i)
        lstSql << QStringLiteral("INSERT INTO Printer (PrinterName, Enable, SerialNum_40, P4x6, P8x10) "
                                 "VALUES ('Printer %1', 1, '%2', 1, 1)")
                      .arg(i + 1)
                      .arg(lstSerials.at(i));
    // A disabled printer must not appear in the table; the count of five below would otherwise be
    // six.
    lstSql << QStringLiteral("INSERT INTO Printer (PrinterName, Enable, SerialNum_40) VALUES ('Off', 0, 'S-OFF')");
    QVERIFY(RunSql(strPrinters, lstSql));

    C837MiniLab window(0, 0, QString());
    const auto& printers = window.Setting().m_hashPrinters;
    // All five enabled printers are listed, although there are slots for just four.
    QCOMPARE(printers.size(), 5);
    for (int i = 0; i < 4; ++i) {
        const MINILAB_PRINTER_INFO& info = printers.value(lstSerials.at(i));
        QCOMPARE(info.iSlotIndex, i);
        QCOMPARE(info.iPrinterIndex, i);
        // The two size columns set in the insert, P4x6 and P8x10, come out as the paper sizes 1
        // and 12.
        QCOMPARE(info.property.lstPaperSizes, (QList<int>{1, 12}));
        // Without a length, fromUtf16() reads up to the terminating zero, so the fixed buffer has
        // to be terminated.
        QCOMPARE(QString::fromUtf16(info.kvPrinterInfo5.szSerial), lstSerials.at(i));
        MINILAB_PRINTER_SLOT& slot = window.PrinterSlot(i);
        QCOMPARE(slot.strSerial, lstSerials.at(i));
        QCOMPARE(slot.iPrinterIndex, i);
        // Slots count from 0 and folders from 1: slot 0 works in Queue1, slot 3 in Queue4.
        QCOMPARE(QString::fromUtf16(slot.jobProperty.szQueueDir),
                 d + QStringLiteral("/ProcessOver/Queue%1").arg(i + 1));
        QCOMPARE(QString::fromUtf16(slot.jobProperty.szTableDir), tessel::ProgramFolder() + QStringLiteral("/Table"));
    }
    const MINILAB_PRINTER_INFO& fifth = printers.value(QStringLiteral("S-C"));
    // The printer without a slot keeps its entry with both indexes at -1. S-C is last by row but
    // third by name, so binding in sorted order would leave out a different one.
    QCOMPARE(fifth.iSlotIndex, -1);
    QCOMPARE(fifth.iPrinterIndex, -1);
    QVariant note;
    // The leftover printer is reported in the record database; the note must name its serial
    // number.
    QVERIFY(RunSql(d + QStringLiteral("/Record.sqlite"),
                   {QStringLiteral("SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = 1021")}, &note));
    QVERIFY2(note.toString().contains(QStringLiteral("S-C")), qPrintable(note.toString()));
}

void TestStationStart::saveLoadsBackByteStable()
{
    const QString strFile = DataFolder() + QStringLiteral("/837MiniLab.xml");
    QDir().mkpath(DataFolder());
    CKVTool5 tool;
    // Includes values a save has to correct or preserve: a negative copy count, the largest 32-bit
    // number as a key map, and a Recently3 beyond the stated sum of 2.
    const QList<QStringList> keys{
        {"Setting", "DefaultPrint", "5"}, {"Setting", "IndexSplite", "1"}, {"Setting", "KeyMap", "4294967295,7,"},
        {"Setting", "PrintValue6x8", "-3"}, {"Setting", "UseTemplate", "2"}, {"Setting", "OpenFilePath", "/pics"},
        {"FunTemplate", "RecentlySum", "2"}, {"FunTemplate", "Recently1", "/t/a.kvs"},
        {"FunTemplate", "Recently2", "/t/b.kvs"}, {"FunTemplate", "Recently3", "/t/left.kvs"},
        {"SelectPrinter", "Sum", "1"}, {"SelectPrinter", "P1", "S-1"},
        {"FunctionButton", "F2Index", "11"}, {"FunctionButton", "F2Text", "Brightness -"},
        {"FunctionButton", "F2KeyMap", "4294967295"}, {"FunctionButton", "F2QuickKey", "1"},
        {"FunctionButton", "F4Text", "kept"}};
    for (const QStringList& key : keys)
        QVERIFY(tool.WriteProfile(key.at(0), key.at(1), key.at(2), strFile));

    // Each call is one full load and save: the window reads the file when constructed and writes
    // it when destroyed at the end of the lambda. The return value is copied out before that.
    auto runOnce = [&] {
        C837MiniLab window(0, 0, QString());
        return window.Setting().m_functionButton[1].uiKeyMap;
    };
    QCOMPARE(runOnce(), 4294967295u);
    // The first run brings the hand-written file into its saved form, so the comparison is between
    // the first and the second save, not with the input.
    QFile first(strFile);
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = first.readAll();
    first.close();
    QCOMPARE(runOnce(), 4294967295u);
    QFile second(strFile);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), firstBytes);

    // The console's choices are what is saved: automatic assignment is
    // always on, and only the size chosen on the console (the first, 6x4)
    // has copies.
    QCOMPARE(Profile("Setting", "AutoAssign", strFile), QStringLiteral("1"));
    // The stored -3 does not survive, since the save writes the console's state and not the value
    // it read.
    QCOMPARE(Profile("Setting", "PrintValue6x8", strFile), QStringLiteral("0"));
    QCOMPARE(Profile("Setting", "PrintValue4x6", strFile), QStringLiteral("1"));
    const QStringList lstKeyMap = Profile("Setting", "KeyMap", strFile).split(QLatin1Char(','));
    QCOMPARE(lstKeyMap.size(), 257); // 256 numbers, each followed by a comma
    QCOMPARE(lstKeyMap.first(), QStringLiteral("4294967295"));
    QCOMPARE(lstKeyMap.last(), QString());
    // No fun template was set, so the console took the default one and
    // appended it to the recent list.
    QCOMPARE(Profile("FunTemplate", "RecentlySum", strFile), QStringLiteral("3"));
    // The list held two entries by its sum, so the default template becomes the third and replaces
    // the stale /t/left.kvs. The second run changes nothing more, as the equal bytes show.
    QCOMPARE(Profile("FunTemplate", "Recently3", strFile),
             tessel::ProgramFolder() + QStringLiteral("/Template/Frame/P4x6/Season/seasons_4603.kvs"));
    QCOMPARE(Profile("SelectPrinter", "P1", strFile), QStringLiteral("S-1"));
    QCOMPARE(Profile("FunctionButton", "F2KeyMap", strFile), QStringLiteral("4294967295"));
    // A button without action gets an empty index; its other keys stay.
    bool bFound = false;
    QCOMPARE(Profile("FunctionButton", "F4Index", strFile, &bFound), QString());
    QVERIFY(bFound);
    QCOMPARE(Profile("FunctionButton", "F4Text", strFile), QStringLiteral("kept"));
    // No printer is enabled in the default database, so the saved sum is 0.
    QCOMPARE(Profile("Printer", "PrinterSum", strFile), QStringLiteral("0"));
}

void TestStationStart::editModeKeepsPrintJobFolderKey()
{
    const QString strBackend = DataFolder() + QStringLiteral("/N480BackendSet.xml");
    {
        // A normal start and shutdown first, so that the file holds the folder keys the job-mode
        // run is compared against.
        C837MiniLab window(0, 0, QString());
    }
    const QString strNormal = Profile("SystemInfo", "WaitImgFolder", strBackend);
    QVERIFY(!strNormal.isEmpty());
    {
        C837MiniLab window(2, 3, QStringLiteral("/orders/x"));
    }
    // Run mode 2 must not redirect this folder, because the next normal start shares the same
    // settings file.
    QCOMPARE(Profile("SystemInfo", "WaitImgFolder", strBackend), strNormal);
    QVERIFY(!Profile("SystemInfo", "IncomeImgFolder", strBackend).isEmpty());
}

void TestStationStart::translateText_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The element's text is the key of the lookup and its data attribute the translation: "Gamma
    // +" finds "Gamma ↑".
    QTest::newRow("translated") << 1 << "Gamma +" << QString::fromUtf8("Gamma \u2191");
    QTest::newRow("not in the document") << 1 << "Contrast +" << "Contrast +";
    // "Warning" is in the document, but under CPrintErrorDialog; the lookup stays within
    // CMainCtrlDialog and returns the text unchanged.
    QTest::newRow("other section only") << 1 << "Warning" << "Warning";
    // The folder holds only the document for language 1, so language 2 gives the text back as it
    // came.
    QTest::newRow("no document of that language") << 2 << "Gamma +" << "Gamma +";
}

void TestStationStart::translateText()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    // The lookup is static and takes the program folder as an argument, so this test needs neither
    // a window nor the real translations.
    QTemporaryDir app;
    WriteFile(app.filePath(QStringLiteral("Translate/Zelvio_Minilab_eng.xml")),
              QString::fromUtf8("<?xml version=\"1.0\"?><Kelv><Section Name=\"CMainCtrlDialog\">"
                                "<Key data=\"Gamma \u2191\">Gamma +</Key></Section>"
                                "<Section Name=\"CPrintErrorDialog\"><Key data=\"W\">Warning</Key></Section></Kelv>")
                  .toUtf8());
    QTEST(C837MiniLab::TranslateText(static_cast<unsigned char>(language), app.path(), text), "expected");
}

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
// It needs only the declaration, so a test body may still follow.
QTEST_MAIN(TestStationStart)
#include "tst_station_start.moc"

// The first settings load runs one export in the GUI thread and starts the
// business-day thread; a reload restarts it without an export and with no
// cached business date; the shutdown ends and deletes it.
void TestStationStart::businessDayThreadLifecycle()
{
    // Set before the window exists, since the export during construction names its file after this
    // day. Declared first, it is also destroyed last, when the thread is gone.
    tessel::records::ScopedClock clock([] { return QDateTime(QDate(2026, 3, 7), QTime(10, 0)); });
    const QString d = DataFolder();
    QVERIFY(QDir().mkpath(d));
    QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Record_Default.sqlite"), d + "/Record.sqlite"));
    QFile::setPermissions(d + "/Record.sqlite", QFile::ReadOwner | QFile::WriteOwner);
    // The placeholder is the minute, so the two inserts give two distinct records of the same day.
    const QString insert = QStringLiteral("Insert Into Diagnosis_Table (DiagnosisTypeId, Year, Month, Day, Hour, "
                                          "Minute) Values(2, 2026, 3, 5, 9, %1)");
    QVERIFY(RunSql(d + "/Record.sqlite", {insert.arg(1)}));
    const QString dayFile = d + QStringLiteral("/log/S-00107032026.txt");
    // A QPointer turns null when its object is deleted, which lets the last check confirm the
    // deletion without touching freed memory.
    QPointer<CN480Thread> pThread;
    {
        StationProbe window;
        pThread = window.BusinessDayThread();
        QVERIFY(pThread);
        QCOMPARE(pThread->parent(), &window);
        // No waiting here: the first export has finished by the time the constructor returns.
        QVERIFY(QFile::exists(dayFile));
        // A thread starts at its own pace, so the condition is polled for a while instead of being
        // checked once.
        QTRY_VERIFY(pThread->isRunning());
        const QByteArray first = [&] {
            QFile f(dayFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // A second record makes a repeated export visible: it would change the day file, which has
        // to equal the earlier bytes after the reload.
        QVERIFY(RunSql(d + "/Record.sqlite", {insert.arg(2)}));
        window.ReadBackendSettings();
        // The reload stops and starts the same object, so pointers to the thread stay valid across
        // it.
        QCOMPARE(window.BusinessDayThread(), pThread.data());
        QTRY_VERIFY(pThread->isRunning());
        QVERIFY(!pThread->CachedBusinessDay().isValid());
        QFile f(dayFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), first);
    }
    QVERIFY(!pThread);
}
