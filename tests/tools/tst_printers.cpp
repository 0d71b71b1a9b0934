// The printer tool and the first start's printer step, run as programs on
// fresh places; what they leave is then read by the station's own start.

#include "C837MiniLab.h"
#include "PrinterTable.h"
#include "StationStart.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The default of -1 matters: a program that could not start, ran out of time or crashed then
// differs from each exit status the tests expect (0, 1 or 2). The answer holds standard output
// read as a JSON object and is empty when the output is something else.
struct Run
{
    int iExit = -1;
    QString strOut;
    QString strErr;
    QJsonObject answer;
};

// Blocks until the program has ended. The caller gets no separate sign of a failed run; it shows
// as exit -1 with empty texts.
Run RunProgram(const QString& strProgram, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    Run run;
    // The wait also returns false when the program could not be started. After a kill the second
    // wait lets the process end, so that QProcess is not destroyed while its program still runs.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // An exit code means something only after a normal exit, so a crash is mapped to -1 here.
    run.iExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.strOut = QString::fromUtf8(process.readAllStandardOutput());
    run.strErr = QString::fromUtf8(process.readAllStandardError());
    // Text that is not JSON parses to a null document, whose object is empty. Plain output, such
    // as that of "list --table", therefore needs no special case.
    run.answer = QJsonDocument::fromJson(run.strOut.toUtf8()).object();
    return run;
}

// "serial slot papers ribbon" of every printer of an answer, "off" for a
// disabled one, in table order.
QString Summary(const QJsonObject& answer)
{
    // An answer without a "printers" array gives the same empty text as an empty table, so callers
    // check the exit status or "ok" as well where that difference matters.
    QStringList lst;
    for (const QJsonValue& v : answer.value(QStringLiteral("printers")).toArray()) {
        const QJsonObject p = v.toObject();
        QStringList lstPapers;
        for (const QJsonValue& paper : p.value(QStringLiteral("papers")).toArray())
            lstPapers << paper.toString();
        // The four values go into one arg() call, which fills the places in a single pass. With
        // chained calls a serial containing "%2" would be taken for a place to fill.
        lst << QStringLiteral("%1 %2 %3 %4")
                   .arg(p.value(QStringLiteral("serial")).toString(),
                        p.value(QStringLiteral("enabled")).toBool()
                            ? QString::number(p.value(QStringLiteral("slot")).toInt())
                            : QStringLiteral("off"),
                        lstPapers.join(QLatin1Char(',')), p.value(QStringLiteral("ribbon")).toString());
    }
    return lst.join(QStringLiteral("; "));
}

} // namespace

// QtTest calls init before and cleanup after each test function, and again for each data row, so
// no row sees the table another one left.
class TestPrinters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandsOverOneTable();
    void firstStartStep_data();
    void firstStartStep();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    // A copy of the environment taken at the end of init; later changes to this process's
    // variables do not reach the tool through it.
    QProcessEnvironment m_env;

    QString Tool() const { return tessel::ProgramFolder() + QStringLiteral("/tessel_printers"); }
    // Worked out at each call instead of being stored, because the folder changes with every init.
    QString TableFile() const { return tessel::PrinterTableFile(tessel::UserDataFolder()); }
    Run Tool(const QStringList& args) const { return RunProgram(Tool(), args, m_env); }
};

void TestPrinters::init()
{
    // Fresh places: the data home, the shared documents and the runtime
    // folder that holds the station's lock, for this process and the tool.
    m_home = std::make_unique<QTemporaryDir>();
    // A failed check in init makes QtTest skip the test function, so no test goes on without its
    // own folder.
    QVERIFY(m_home->isValid());
    const QString strRoot = m_home->path();
    // The runtime folder is made beforehand, while "data" and "shared" are only named. The
    // first-start test counts on "shared" being absent.
    QDir(strRoot).mkpath(QStringLiteral("run"));
    // Setting this process's own variables lets the station classes used in the tests and the
    // started programs work on the same places. It has to come before the copy into m_env below.
    for (const auto& [name, value] : {std::pair<const char*, QString>{"XDG_DATA_HOME", strRoot + "/data"},
                                      {"TESSEL_SHARED_DOCS", strRoot + "/shared"},
                                      {"HOME", strRoot},
                                      {"XDG_RUNTIME_DIR", strRoot + "/run"}})
        qputenv(name, value.toLocal8Bit());
    qunsetenv("TESSEL_NO_STAND_IN_PRINTERS");
    m_env = QProcessEnvironment::systemEnvironment();
}

// Destroying the QTemporaryDir deletes the folder with its contents. The variables still name it
// until the next init sets them anew.
void TestPrinters::cleanup() { m_home.reset(); }

// Runs in three stages on one table: the commands, the refusals while the lock is held, and the
// station's reading of the result. Each stage needs what the one before it left.
void TestPrinters::commandsOverOneTable()
{
    // Exit 0 is a success, 1 a refusal with a code in the JSON answer, and 2 a usage error
    // reported on standard error. A null pszTable leaves the table unchecked for that step.
    struct Step
    {
        QStringList args;
        int iExit;
        const char* pszCode;    // the refusal's code; nullptr on success
        const char* pszTable;   // the table after a success
    };
    // The order of the steps counts. Slots number the enabled rows from 0: removing SN-B moves
    // SN-C from 2 to 1 and SN-D from 3 to 2, so SN-F gets 3, and the disabled SN-E takes no slot.
    // Without --ribbon, "4x6,6x8" yields ribbon 6x8 and "8x10,8x12" yields 8x12.
    const Step steps[] = {
        {{"list"}, 0, nullptr, ""},
        {{"add", "SN-A", "--paper", "4x6,6x8", "--model", "Lab A"}, 0, nullptr, "SN-A 0 4x6,6x8 6x8"},
        {{"add", "SN-A", "--paper", "4x6"}, 1, "duplicate_serial", nullptr},
        {{"add", "SN A", "--paper", "4x6"}, 1, "bad_serial", nullptr},
        {{"add", "x');DELETE FROM Printer;--", "--paper", "4x6"}, 1, "bad_serial", nullptr},
        {{"add", QString(41, QLatin1Char('S')), "--paper", "4x6"}, 1, "bad_serial", nullptr},
        {{"add", "SN-B", "--paper", "4x7"}, 1, "bad_paper", nullptr},
        {{"add", "SN-B", "--paper", "4x6", "--ribbon", "3.5x5"}, 1, "bad_paper", nullptr},
        {{"add", "SN-B", "--paper", ","}, 1, "bad_paper", nullptr},
        {{"add", "SN-B", "--paper", "6x9,3.5x5", "--ribbon", "6x9"}, 0, nullptr,
         "SN-A 0 4x6,6x8 6x8; SN-B 1 6x9,3.5x5 6x9"},
        {{"add", "SN-C", "--paper", "5x7"}, 0, nullptr, nullptr},
        {{"add", "SN-D", "--paper", "8x10,8x12"}, 0, nullptr,
         "SN-A 0 4x6,6x8 6x8; SN-B 1 6x9,3.5x5 6x9; SN-C 2 5x7 5x7; SN-D 3 8x10,8x12 8x12"},
        {{"add", "SN-E", "--paper", "4x6"}, 1, "no_free_slot", nullptr},
        {{"add", "SN-E", "--paper", "4x6", "--disabled"}, 0, nullptr,
         "SN-A 0 4x6,6x8 6x8; SN-B 1 6x9,3.5x5 6x9; SN-C 2 5x7 5x7; SN-D 3 8x10,8x12 8x12; SN-E off 4x6 4x6"},
        {{"remove", "SN-B"}, 0, nullptr, "SN-A 0 4x6,6x8 6x8; SN-C 1 5x7 5x7; SN-D 2 8x10,8x12 8x12; SN-E off 4x6 4x6"},
        {{"remove", "SN-B"}, 1, "not_found", nullptr},
        {{"add", "SN-F", "--paper", "4x6"}, 0, nullptr,
         "SN-A 0 4x6,6x8 6x8; SN-C 1 5x7 5x7; SN-D 2 8x10,8x12 8x12; SN-E off 4x6 4x6; SN-F 3 4x6 4x6"},
        {{"add", "SN-G"}, 2, nullptr, nullptr},
        {{"move", "SN-G"}, 2, nullptr, nullptr},
    };
    for (const Step& step : steps) {
        const QString strStep = step.args.join(QLatin1Char(' '));
        const Run run = Tool(step.args);
        QVERIFY2(run.iExit == step.iExit, qPrintable(strStep + QStringLiteral(": exit %1, %2 %3")
                                                                   .arg(run.iExit)
                                                                   .arg(run.strOut, run.strErr)));
        // A usage error is checked by its text on standard error, so the checks of the JSON answer
        // below are skipped.
        if (step.iExit == 2) {
            QVERIFY2(run.strErr.contains(QLatin1String("usage:")), qPrintable(strStep));
            continue;
        }
        QCOMPARE(run.answer.value(QStringLiteral("ok")).toBool(), step.iExit == 0);
        if (step.pszCode) {
            QCOMPARE(run.answer.value(QStringLiteral("code")).toString(), QString::fromLatin1(step.pszCode));
            QVERIFY2(!run.answer.value(QStringLiteral("error")).toString().isEmpty(), qPrintable(strStep));
        }
        if (step.pszTable)
            QCOMPARE(Summary(run.answer), QString::fromLatin1(step.pszTable));
    }
    // Summary leaves the model out, so it is checked here on the first row, SN-A.
    QCOMPARE(Tool({"list"}).answer.value(QStringLiteral("printers")).toArray().first().toObject().value("model"),
             QJsonValue(QStringLiteral("Lab A")));

    // A running station holds its lock: the table is not changed, only read.
    const QByteArray before = [&] {
        // If the table could not be read here, the result is empty and the open or the compare
        // after the locked block fails.
        QFile f(TableFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // This process plays the running station. The lock object lives until the end of the
        // block, before the real station window is built.
        tessel::SingleInstanceLock station(tessel::StationLockName());
        QVERIFY(station.tryLock());
        // Each command would otherwise have work to do: SN-A exists, and --disabled keeps the four
        // taken slots from causing a no_free_slot refusal instead of the expected one.
        for (const QStringList& args : {QStringList{"add", "SN-G", "--paper", "4x6", "--disabled"},
                                        QStringList{"remove", "SN-A"}, QStringList{"first-start"}}) {
            const Run run = Tool(args);
            QCOMPARE(run.iExit, 1);
            QCOMPARE(run.answer.value(QStringLiteral("code")).toString(), QStringLiteral("station_running"));
        }
        QCOMPARE(Tool({"list"}).iExit, 0);
        const Run table = Tool({"list", "--table"});
        QCOMPARE(table.iExit, 0);
        QVERIFY2(table.strOut.startsWith(QLatin1String("SERIAL")) && table.strOut.contains(QLatin1String("SN-F")),
                 qPrintable(table.strOut));
    }
    QFile after(TableFile());
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Comparing the bytes shows that neither the refused commands nor the two listings rewrote the
    // file.
    QCOMPARE(after.readAll(), before);

    // The station binds what the tool left: enabled printers in row order,
    // their papers, ribbons and models.
    C837MiniLab window(0, 0, QString());
    const auto& printers = window.Setting().m_hashPrinters;
    // The table has five rows; the disabled SN-E is not bound, which leaves four.
    QCOMPARE(printers.size(), 4);
    // The numbers are the station's own for the sizes. Papers and ribbons are numbered apart: for
    // SN-A, 6x8 is paper 3 but ribbon 4.
    const struct
    {
        const char* pszSerial;
        int iSlot;
        QList<int> lstPapers;
        int iRibbon;
    } bound[] = {{"SN-A", 0, {1, 3}, 4}, {"SN-C", 1, {2}, 2}, {"SN-D", 2, {12, 13}, 7}, {"SN-F", 3, {1}, 1}};
    for (const auto& b : bound) {
        // value() returns a default entry for a missing serial, so a printer that was not bound
        // fails in the compares below instead of crashing the test.
        const MINILAB_PRINTER_INFO info = printers.value(QString::fromLatin1(b.pszSerial));
        QCOMPARE(info.iSlotIndex, b.iSlot);
        QCOMPARE(info.property.lstPaperSizes, b.lstPapers);
        QCOMPARE(int(info.property.byRibbonType), b.iRibbon);
        // The lookup the other way round, from slot to serial, has to agree with the hash.
        QCOMPARE(window.PrinterSlot(b.iSlot).strSerial, QString::fromLatin1(b.pszSerial));
    }
    QCOMPARE(printers.value(QStringLiteral("SN-A")).strName, QStringLiteral("Lab A"));
    QVERIFY(!printers.contains(QStringLiteral("SN-E")));
}

void TestPrinters::firstStartStep_data()
{
    QTest::addColumn<bool>("bOwnPrinter");
    QTest::addColumn<bool>("bSwitchedOff");
    QTest::addColumn<QString>("strTable");
    QTest::newRow("fresh home") << false << false
                                << "STANDIN-1 0 4x6,6x8 6x8; STANDIN-2 1 6x8,6x9 6x9";
    QTest::newRow("home with a printer") << true << false << "MINE 0 5x7 5x7";
    QTest::newRow("switched off") << false << true << "";
}

// Runs the script, then checks in turn its output, the table the tool lists and what the station
// binds from it.
void TestPrinters::firstStartStep()
{
    QFETCH(bool, bOwnPrinter);
    QFETCH(bool, bSwitchedOff);
    QFETCH(QString, strTable);
    if (bOwnPrinter)
        QCOMPARE(Tool({"add", "MINE", "--paper", "5x7"}).iExit, 0);
    // Stays empty when there is no table yet; it is compared only in the row that added a printer
    // first.
    QByteArray before;
    if (QFile f(TableFile()); f.open(QIODevice::ReadOnly))
        before = f.readAll();
    QProcessEnvironment env = m_env;
    // The switch goes into a local copy, so the Tool call further down still runs with the plain
    // m_env.
    if (bSwitchedOff)
        env.insert(QStringLiteral("TESSEL_NO_STAND_IN_PRINTERS"), QStringLiteral("1"));
    // The script path is put together at compile time from the TESSEL_SOURCE_DIR macro and the
    // literal after it. Exit 0 is expected in each row, including those where the step adds
    // nothing.
    const Run run = RunProgram(QStringLiteral("bash"),
                               {QStringLiteral(TESSEL_SOURCE_DIR "/scripts/first-start-printers.sh")}, env);
    QCOMPARE(run.iExit, 0);
    // No shared documents folder here: the station's print-job folder is
    // the manager's default below the data home.
    const QString strOrders = tessel::DataHome() + QStringLiteral("/Kelv/Quenda/FtpServer/clientdata/orderdata");
    if (strTable.startsWith(QLatin1String("STANDIN"))) {
        // One line that names the printers and where the orders appear.
        QCOMPARE(run.strOut.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.strOut.contains(QLatin1String("STANDIN-1 (4x6, 6x8) and STANDIN-2 (6x8, 6x9)")) &&
                     run.strOut.contains(strOrders) && run.strOut.contains(QLatin1String("tessel_printers remove")),
                 qPrintable(run.strOut));
    } else {
        QCOMPARE(run.strOut, QString());
    }
    if (bOwnPrinter) {
        QFile after(TableFile());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }
    QCOMPARE(Summary(Tool({"list"}).answer), strTable);

    // The station's first start keeps the table the step wrote and binds it.
    C837MiniLab window(0, 0, QString());
    const auto& printers = window.Setting().m_hashPrinters;
    QCOMPARE(printers.size(), strTable.isEmpty() ? 0 : int(strTable.count(QLatin1Char(';'))) + 1);
    if (strTable.startsWith(QLatin1String("STANDIN"))) {
        QCOMPARE(printers.value(QStringLiteral("STANDIN-1")).property.lstPaperSizes, (QList<int>{1, 3}));
        QCOMPARE(printers.value(QStringLiteral("STANDIN-2")).property.lstPaperSizes, (QList<int>{3, 4}));
        QCOMPARE(window.PrinterSlot(1).strSerial, QStringLiteral("STANDIN-2"));
    }
}

// The main function made here supplies the application object that the station window needs.
QTEST_MAIN(TestPrinters)
#include "tst_printers.moc"
