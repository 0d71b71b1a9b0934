// The export run's day files: cut-offs and names, the system log and the
// transaction log byte for byte, appending on a second run, and a failed
// flag commit that puts the earlier file back.

#include "KVTool5.h"
#include "LogExportRun.h"
#include "LogFixture.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "TesselPlaces.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::pricing;
using namespace tessel::test::logs;
using tessel::test::QueryRows;

namespace {

// ymdhm is one ready list of five numbers, such as "2026, 3, 5, 9, 7", that fills Year to Minute.
// Export is left out, so a new row takes the column's default, which the tests read back as 0
// until a run flags it.
QString D(int id, int type, const QString& ymdhm)
{
    return QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day, Hour, Minute) "
                          "Values(%1, %2, %3)")
        .arg(id)
        .arg(type)
        .arg(ymdhm);
}
// The code is 64-bit because one row stores 4294967552, which does not fit in 32 bits.
// SystemCodeId is fixed at 2007, the number that then stands in the Code column for print errors.
QString P(int id, qint64 code, int page)
{
    return QStringLiteral("Insert Into Print_Diagnosis_Table (DiagnosisId, PrintErrorCode, ErrorPage, SystemCodeId) "
                          "Values(%1, %2, %3, 2007)")
        .arg(id)
        .arg(code)
        .arg(page);
}
// The note goes between single quotes unescaped, so a note with a quote in it would break the
// statement.
QString E(int id, int code, const QString& note)
{
    return QStringLiteral("Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, Note) Values(%1, %2, '%3')")
        .arg(id)
        .arg(code)
        .arg(note);
}
// An order: date, business date and the money columns in the order
// PriceWithoutTax, Tax1, Tax1Name, Tax2, Tax2Name, Tax3, TotalTax,
// Surcharge, Adjust, Price.
QString O(int id, const QString& ymdhm, const QString& business, const QString& money)
{
    // The lists must add up to the 19 columns named: the id, five values in ymdhm, three in
    // business and ten in money. The three texts go in through one arg call, so a percent marker
    // inside one is not replaced by the next.
    return QStringLiteral("Insert Into OrderTable (OrderId, Year, Month, Day, Hour, Minute, Business_Year, "
                          "Business_Month, Business_Day, PriceWithoutTax, Tax1, Tax1Name, Tax2, Tax2Name, Tax3, "
                          "TotalTax, Surcharge, Adjust, Price) Values(%1, %2, %3, %4)")
        .arg(id)
        .arg(ymdhm, business, money);
}
// A service: application, paper, quantity, printed, unit price, price.
QString Sv(int order, const QString& values)
{
    // values holds the six columns after OrderId. OrderId ties the row to an order made with O,
    // and an order may have several such rows or none.
    return QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, RealQuantity, "
                          "UnitPrice, Price) Values(%1, %2)")
        .arg(order)
        .arg(values);
}

// Expected bytes end in a bare line feed and are Latin-1. Characters outside that set come out as
// question marks, which the rows with a check mark or a euro sign count on.
QByteArray Line(const QStringList& fields, const QString& sep) { return (fields.join(sep) + "\n").toLatin1(); }

QByteArray SystemHeader(const QString& sep) { return Line({"Date", "Code", "Code Description", "Note"}, sep); }

// These 17 titles fix the width of a line: four order fields and the thirteen that Svc, Tax or
// Total supply.
QByteArray TransactionHeader(const QString& sep)
{
    return Line({"System Date", "System Time", "Business Date", "Serial Number", "Function ID", "Function",
                 "Paper Size ID", "Paper Size", "Quantity", "Print Quantity", "Unit Price", "Sub Total",
                 "Price Without Tax", "Total Tax", "Surcharge", "Adjust", "Total Price"},
                sep);
}

// The four order fields, then a service, tax or total line's thirteen.
QStringList Svc(const QString& app, const QString& name, const QString& paper, const QString& paperName,
                const QString& q, const QString& real, const QString& unit, const QString& price)
{
    // A service fills the first eight of the thirteen fields, up to Sub Total. The five order
    // amounts stay empty because they belong to the total line.
    return {app, name, paper, paperName, q, real, unit, price, "", "", "", "", ""};
}
QStringList Tax(const QString& id, const QString& name, const QString& amount)
{
    // The amount sits eighth, under Sub Total, the same column as a service's price. Id 100 goes
    // with the first tax and 102 with a compound tax in the rows below.
    return {id, name, "", "", "", "", "", amount, "", "", "", "", ""};
}
QStringList Total(const QString& net, const QString& tax, const QString& surcharge, const QString& adjust,
                  const QString& price)
{
    // The total line is the reverse of a service line: it leaves the paper, quantity and price
    // columns empty and fills the last five.
    return {"103", "Total", "", "", "", "", "", "", net, tax, surcharge, adjust, price};
}

// The fixed clock makes the expected dates repeatable. A record of 6 March 00:00 is still taken
// and one of 00:01 is not, so the fixtures sit on 5 March or right at that edge.
const QString kRunTime = QStringLiteral("2026-03-07 01:00"); // daily cut-off 6 March 00:00

} // namespace

// Each test fills the fresh record database through the SQL helpers, prepares a run for the fixed
// clock, calls one or both exports, and then compares the file's bytes and the Export flags. The
// database, the two folders and the fault hook are shared between tests, so init has to reset
// them.
class TestLogExports : public QObject
{
    Q_OBJECT

    QTemporaryDir m_export;
    // Stands in for the installed program folder, so a test decides whether a System.xml with code
    // descriptions exists.
    QTemporaryDir m_program;

    // The info is handed over here, so settings must be complete before the call. With the default
    // null business date the run has no business cut-off, even when the setting is on.
    ExportRunContext Run(const MINILAB_LOG_EXPORT_INFO& info, const QDate& business = QDate())
    {
        ExportRunContext run = PrepareExportRun(info, business, At(kRunTime));
        run.strProgramFolder = m_program.path();
        return run;
    }

    // Covers just the two codes the fixtures use: 2007 from P and 1005 from E. It must run before
    // the export, which looks up the Code Description column there.
    void WriteDescriptions()
    {
        QVERIFY(WriteProfileFile(m_program.path() + "/System.xml",
                                 {{"Description", "2007", "Print error"}, {"Description", "1005", "Log written"}}));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, which is why
    // rows can reuse ids such as 1.
    void init()
    {
        QVERIFY(!FreshRecordDb().isEmpty());
        // Exports append to a day file that is already there, and the rows share one run date, so
        // a file left by an earlier row would spoil the byte comparison. The folder itself is
        // removed too and has to be made again.
        QDir(m_export.path()).removeRecursively();
        QDir().mkpath(m_export.path());
        // A file left by a row with descriptions would fill the column that other rows expect to
        // be empty.
        QFile::remove(m_program.path() + "/System.xml");
        // A failed check leaves a test function at once, so a hook set there might still be in
        // place when the next test starts.
        SetExportFaultHook({});
    }

    void cutOffs_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("expected");
        QTest::newRow("daily") << "2010-03-10" << 1 << 0 << "2010-03-09 00:00:00";
        // Weekly day 1 is Monday. 8 March 2010 is itself a Monday, so the period day used is the
        // one before, 1 March, and the cut-off is the day before that, 28 February. On Wednesday
        // the 10th, Monday the 8th has passed and gives 7 March.
        QTest::newRow("weekly P1 on Monday") << "2010-03-08" << 2 << 1 << "2010-02-28 00:00:00";
        QTest::newRow("weekly P1 on Wednesday") << "2010-03-10" << 2 << 1 << "2010-03-07 00:00:00";
        QTest::newRow("weekly P7 on Monday") << "2010-03-08" << 2 << 7 << "2010-03-06 00:00:00";
        QTest::newRow("monthly P15 on the 15th") << "2010-03-15" << 3 << 15 << "2010-02-14 00:00:00";
        QTest::newRow("monthly P15 on the 20th") << "2010-03-20" << 3 << 15 << "2010-03-14 00:00:00";
        // The result fits taking off the day first and the month second: 1 March becomes 28
        // February, then 28 January. The other order would give 31 January. The 15 March row
        // cannot tell the two apart, as both give 14 February.
        QTest::newRow("monthly P1 on 1 March") << "2010-03-01" << 3 << 1 << "2010-01-28 00:00:00";
        // April has no 31st, so there is no cut-off at all rather than one moved to the 30th. Unit
        // 0 gives the same empty result.
        QTest::newRow("monthly P31 in April") << "2010-04-10" << 3 << 31 << "";
        QTest::newRow("unit 0") << "2010-03-10" << 0 << 0 << "";
    }

    void cutOffs()
    {
        QFETCH(QString, today);
        QFETCH(int, unit);
        QFETCH(int, day);
        QFETCH(QString, expected);
        const QDate d = QDate::fromString(today, Qt::ISODate);
        // The business cut-off follows the same rule from the business date.
        const ExportCutOffs cut = ComputeExportCutOffs(d, uchar(unit), uchar(day), true, d);
        // A null cut-off reads as empty text, so the rows expecting no cut-off go through the same
        // comparison.
        QCOMPARE(cut.calendar.toText(), expected);
        QCOMPARE(cut.business.toText(), expected);
        // The business cut-off needs both the setting and a valid business date. Taking away
        // either one leaves it null, whatever the period.
        QVERIFY(!ComputeExportCutOffs(d, uchar(unit), uchar(day), false, d).business.isValid());
        QVERIFY(!ComputeExportCutOffs(d, uchar(unit), uchar(day), true, QDate()).business.isValid());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("transaction");
        // The name is S- or T-, shop name, shop code, then day, month and year: "Shop", "001" and
        // 5 March 2010 give Shop00105032010. Day and month differ, so swapping them would show.
        QTest::newRow("shop 001") << "/exp" << "Shop" << "001" << "/exp/S-Shop00105032010.txt"
                                  << "/exp/T-Shop00105032010.txt";
        QTest::newRow("empty name and code") << "/exp" << "" << "" << "/exp/S-05032010.txt" << "/exp/T-05032010.txt";
        // Slashes, the backslash and the tab become underscores, so neither the name nor the code
        // can add a folder level to the path.
        QTest::newRow("slash in the name") << "/exp" << "A/B\\C" << "0\t1" << "/exp/S-A_B_C0_105032010.txt"
                                           << "/exp/T-A_B_C0_105032010.txt";
        QTest::newRow("empty folder") << "" << "Shop" << "001" << "<data>/log/S-Shop00105032010.txt"
                                      << "<data>/log/T-Shop00105032010.txt";
        // A drive-letter path counts as relative on platforms without drives. Such a folder is
        // refused and both names stay empty, unlike an empty folder, which falls back to the log
        // folder in the user data.
        QTest::newRow("relative folder") << "D:/Export" << "Shop" << "001" << "" << "";
    }

    void fileNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, system);
        QFETCH(QString, transaction);
        const ExportFileNames n = MakeExportFileNames(folder, name, code, QDate(2010, 3, 5));
        // The user data folder is known only at run time, so the rows carry a marker that is
        // filled in here.
        system.replace("<data>", tessel::UserDataFolder());
        transaction.replace("<data>", tessel::UserDataFolder());
        // An empty expected name also means that the folder is unusable, which saves a column in
        // the data.
        QCOMPARE(n.bFolderUsable, !system.isEmpty());
        QCOMPARE(n.strSystemLog, system);
        QCOMPARE(n.strTransactionLog, transaction);
        QDate date;
        // The name is read back as well: a made name must be recognised and yield its date, and an
        // empty one must be refused.
        QCOMPARE(IsExportFileName(QFileInfo(system).fileName(), &date), !system.isEmpty());
        if (!system.isEmpty())
            QCOMPARE(date, QDate(2010, 3, 5));
    }

    void systemLog_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<bool>("descriptions");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<int>("dateType");
        QTest::addColumn<QByteArray>("lines"); // after the header
        QTest::addColumn<QStringList>("flags"); // DiagnosisId|Export

        const QString c = ",";
        // Type 1 takes its text from the print error rows and type 2 from the system rows. The
        // type 3 event writes no line, yet it is flagged as exported like the others.
        QTest::newRow("types 1 2 3 with descriptions")
            << QStringList{D(1, 1, "2026, 3, 5, 9, 7"), P(1, 196608, 1), D(2, 2, "2026, 3, 5, 10, 0"),
                           E(2, 1005, "note a"), D(3, 3, "2026, 3, 5, 11, 0")}
            << true << c << 9
            << Line({"2026-03-05 09:07", "2007", "Print error", "Paper Jam!(196608) Page:1"}, c) +
                   Line({"2026-03-05 10:00", "1005", "Log written", "note a"}, c)
            << QStringList{"1|1", "2|1", "3|1"};
        // Without the file the description is empty but the line is still written. The print error
        // message does not come from System.xml, so it is unaffected.
        QTest::newRow("no System.xml") << QStringList{D(1, 1, "2026, 3, 5, 9, 7"), P(1, 196608, 1)} << false << c << 9
                                       << QByteArray("2026-03-05 09:07,2007,,Paper Jam!(196608) Page:1\n")
                                       << QStringList{"1|1"};
        QTest::newRow("at the cut-off and a minute later")
            << QStringList{D(1, 2, "2026, 3, 6, 0, 0"), E(1, 1005, "in"), D(2, 2, "2026, 3, 6, 0, 1"),
                           E(2, 1005, "out")}
            << false << c << 9 << Line({"2026-03-06 00:00", "1005", "", "in"}, c) << QStringList{"1|1", "2|0"};
        // Each detail row gives its own line under the event's date, in the order inserted: 256
        // comes before 19. Code 123 has no message, so the text starts at the bracket. The
        // negative code is the signed form of 4026531842 (4294967296 - 268435454), so both find
        // the same message, while the file shows the number as stored.
        QTest::newRow("negative code, two detail rows")
            << QStringList{D(1, 1, "2026, 3, 5, 9, 7"), P(1, -268435454, 2), P(1, 123, 3), D(2, 1, "2026, 3, 5, 9, 8"),
                           P(2, 256, 1), P(2, 19, 1)}
            << false << c << 9
            << Line({"2026-03-05 09:07", "2007", "", "Environment temperature is too high.(-268435454) Page:2"}, c) +
                   Line({"2026-03-05 09:07", "2007", "", "(123) Page:3"}, c) +
                   Line({"2026-03-05 09:08", "2007", "", "0100 Cover open.(256) Page:1"}, c) +
                   Line({"2026-03-05 09:08", "2007", "", "Write pointer is invalid.(19) Page:1"}, c)
            << QStringList{"1|1", "2|1"};
        // A code above the signed range, as the print road stores it, and
        // one past what 32 bits hold: the message follows the unsigned code.
        QTest::newRow("unsigned code above the signed range")
            << QStringList{D(1, 1, "2026, 3, 5, 9, 7"), P(1, 4026531842LL, 1), P(1, 4294967295LL + 257, 2)}
            << false << c << 9
            << Line({"2026-03-05 09:07", "2007", "", "Environment temperature is too high.(4026531842) Page:1"}, c) +
                   Line({"2026-03-05 09:07", "2007", "", "(4294967552) Page:2"}, c)
            << QStringList{"1|1"};
        // The event counts as taken although it has nothing to show, so the file holds just the
        // header and the flag is set.
        QTest::newRow("type 2 without details") << QStringList{D(1, 2, "2026, 3, 5, 9, 7")} << false << c << 9
                                                << QByteArray() << QStringList{"1|1"};
        QTest::newRow("separator ; date type 6")
            << QStringList{D(1, 2, "2026, 3, 5, 9, 7"), E(1, 1005, "x")} << true << ";" << 6
            << QByteArray("5/3/26 09:07;1005;Log written;x\n") << QStringList{"1|1"};
        // With no separator the fields run together: "5.3.2026 09:07", "1005", an empty
        // description and "x" give "5.3.2026 09:071005x".
        QTest::newRow("empty separator date type 12")
            << QStringList{D(1, 2, "2026, 3, 5, 9, 7"), E(1, 1005, "x")} << false << "" << 12
            << QByteArray("5.3.2026 09:071005x\n") << QStringList{"1|1"};
        // Date type 0 empties the whole first field, time included. The literals are split before
        // the letter e because a hex escape would otherwise take it in as another digit.
        QTest::newRow("separator || date type 0, note outside Latin-1")
            << QStringList{D(1, 2, "2026, 3, 5, 9, 7"), E(1, 1005, QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e \xe2\x9c\x93"))}
            << false << "||" << 0 << QByteArray("||1005||||Gr\xf6\xdf" "e ?\n") << QStringList{"1|1"};
    }

    // Every event the station records has its text in the System.xml it
    // ships, so that no row of the system log reads empty.
    void shippedDescriptions()
    {
        const QString strFile = tessel::test::BuiltProgramFolder() + QStringLiteral("/System.xml");
        QVERIFY(QFile::exists(strFile));
        // The list is kept by hand: a new event code is checked only once it has been added here.
        const int codes[] = {kSystemCodeTransactionLogExported,
                             kSystemCodeOldRecordsPurged,
                             kSystemCodeOldExportFilesRemoved,
                             1008, // the viewers' saves and clearings
                             1009,
                             1010,
                             1011,
                             kSystemCodeKioskOrderRefused,
                             kSystemCodePrinterNotBound,
                             kSystemCodePrintsSkipped,
                             kSystemCodeOrderNotWritten,
                             1024, // orders the daily export leaves out
                             kSystemCodePrintError};
        CKVTool5 tool;
        for (int code : codes) {
            // A fresh string for each code keeps one description from passing for the next. On
            // failure the message names the code whose text is missing.
            QString text;
            tool.ReadProfile(QStringLiteral("Description"), QString::number(code), text, QString(), strFile);
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(QString::number(code)));
        }
    }

    void systemLog()
    {
        QFETCH(QStringList, sql);
        QFETCH(bool, descriptions);
        QFETCH(QString, sep);
        QFETCH(int, dateType);
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, flags);
        QVERIFY(Exec(sql));
        if (descriptions)
            WriteDescriptions();
        MINILAB_LOG_EXPORT_INFO info = Info(m_export.path());
        info.strDataIntervalSymbol = sep;
        info.byDateType = uchar(dateType);
        const ExportRunContext run = Run(info);
        QVERIFY(ExportSystemLog(run));
        // Comparing the whole file also rules out a byte order mark, a different line end or stray
        // bytes after the last line.
        QCOMPARE(ReadBytes(run.files.strSystemLog), SystemHeader(sep) + lines);
        QCOMPARE(QueryRows(RecordDb(), "Select DiagnosisId, Export from Diagnosis_Table order by DiagnosisId"), flags);
    }

    // No record within the cut-off, or a null cut-off: no file, and a file
    // of that name stays as it was.
    void systemLogNothingTaken_data()
    {
        QTest::addColumn<int>("unit");
        QTest::newRow("later than the cut-off") << 1;
        QTest::newRow("no period") << 0;
    }

    void systemLogNothingTaken()
    {
        QFETCH(int, unit);
        // One minute past the daily cut-off. With unit 0 the same record stays behind because
        // there is no cut-off to compare it with.
        QVERIFY(Exec({D(1, 2, "2026, 3, 6, 0, 1"), E(1, 1005, "later")}));
        MINILAB_LOG_EXPORT_INFO info = Info(m_export.path());
        info.byExportPeriodUnit = uchar(unit);
        const ExportRunContext run = Run(info);
        // A run that takes nothing returns false, the same value as a failed one, and does not
        // leave a header-only file.
        QVERIFY(!ExportSystemLog(run));
        QVERIFY(!QFile::exists(run.files.strSystemLog));
        QCOMPARE(QueryRows(RecordDb(), "Select Export from Diagnosis_Table"), QStringList{"0"});
    }

    void transactionLog_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<bool>("business");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<int>("dateType");
        QTest::addColumn<int>("measure");
        QTest::addColumn<QList<QStringList>>("lines"); // fields of each line
        QTest::addColumn<QStringList>("flags");        // OrderId|Export

        // The serial number is the system date and time as plain digits: 2026-03-05 14:07 gives
        // 202603051407. The business date, a day earlier here, plays no part in it.
        const QStringList o1 = {"2026-03-05", "14:07", "2026-03-04", "202603051407"};
        const QString money1 = "10, 1.5, 'VAT', 0, '', 0, 1.5, 0, 0, 11.5";
        // Lines follow a fixed order: services, taxes, total. The second tax has no name and an
        // amount of 0, so it gets no line.
        QTest::newRow("three services, separate taxes")
            << QStringList{O(1, "2026, 3, 5, 14, 7", "2026, 3, 4", money1), Sv(1, "1, 1, 2, 2, 2.5, 5"),
                           Sv(1, "4, 2, 1, 1, 3, 3"), Sv(1, "7, 5, 1, 1, 2, 2")}
            << false << "," << 9 << 0
            << QList<QStringList>{o1 + Svc("1", "Photo", "1", "10 X 15", "2", "2", "2.5", "5"),
                                  o1 + Svc("4", "ID", "2", "13 X 18", "1", "1", "3", "3"),
                                  o1 + Svc("7", "Frame", "5", "9 X 13", "1", "1", "2", "2"), o1 + Tax("100", "VAT", "1.5"),
                                  o1 + Total("10", "1.5", "0", "0", "11.5")}
            << QStringList{"1|1"};
        // A non-zero Tax3 replaces the two separate tax lines with one, id 102, with the names
        // joined by an ampersand. The same paper id 1 reads "4x6" in inches and "10 X 15"
        // otherwise. The total works out as 10 + 2.1 + 0.5 - 0.25 = 12.35.
        QTest::newRow("one service, compound tax, inches")
            << QStringList{O(1, "2026, 3, 5, 14, 7", "2026, 3, 4", "10, 1, 'A', 1, 'B', 2.1, 2.1, 0.5, -0.25, 12.35"),
                           Sv(1, "2, 1, 4, 3, 1.25, 5")}
            << false << "," << 9 << 1
            << QList<QStringList>{o1 + Svc("2", "Print All", "1", "4x6", "4", "3", "1.25", "5"),
                                  o1 + Tax("102", "A & B", "2.1"), o1 + Total("10", "2.1", "0.5", "-0.25", "12.35")}
            << QStringList{"1|1"};
        // A tax with a name is listed even when its amount is 0, and an order without services
        // still gets its tax and total lines.
        QTest::newRow("no services, Tax1 0 with a name")
            << QStringList{O(1, "2026, 3, 5, 14, 7", "2026, 3, 4", "0, 0, 'Zero', 0, '', 0, 0, 0, 0, 0")} << false << ","
            << 9 << 0 << QList<QStringList>{o1 + Tax("100", "Zero", "0"), o1 + Total("0", "0", "0", "0", "0")}
            << QStringList{"1|1"};
        // Unnamed ids and an unknown date type leave their fields empty,
        // not the text of the line before.
        const QStringList noDates = {"", "14:07", "", "202603051407"};
        QTest::newRow("unknown ids and date type")
            << QStringList{O(1, "2026, 3, 5, 14, 7", "2026, 3, 4", "1, 0, '', 0, '', 0, 0, 0, 0, 1"),
                           Sv(1, "1, 1, 1, 1, 1, 1"), Sv(1, "6, 9, 1, 1, 1, 1")}
            << false << ";" << 13 << 0
            << QList<QStringList>{noDates + Svc("1", "Photo", "1", "10 X 15", "1", "1", "1", "1"),
                                  noDates + Svc("6", "", "9", "", "1", "1", "1", "1"),
                                  noDates + Total("1", "0", "0", "0", "1")}
            << QStringList{"1|1"};
        const QString late = "2026, 3, 6, 10, 0";
        // Despite the 2 in its name, this holds the expected fields of order 1 in the next row:
        // system date 6 March 10:00, business date 5 March.
        const QStringList o2 = {"6/3/26", "10:00", "5/3/26", "202603061000"};
        // The two orders lie on opposite sides of the cut-off of 6 March 00:00: order 1 is inside
        // by business date only, order 2 by system date only. Switching the setting therefore
        // swaps which one is exported and flagged.
        QTest::newRow("business cut-off on")
            << QStringList{O(1, late, "2026, 3, 5", "1, 0, '', 0, '', 0, 0, 0, 0, 1"),
                           O(2, "2026, 3, 5, 10, 0", "2026, 3, 7", "1, 0, '', 0, '', 0, 0, 0, 0, 1")}
            << true << "||" << 6 << 0 << QList<QStringList>{o2 + Total("1", "0", "0", "0", "1")}
            << QStringList{"1|1", "2|0"};
        QTest::newRow("business cut-off off")
            << QStringList{O(1, late, "2026, 3, 5", "1, 0, '', 0, '', 0, 0, 0, 0, 1"),
                           O(2, "2026, 3, 5, 10, 0", "2026, 3, 7", "1, 0, '', 0, '', 0, 0, 0, 0, 1")}
            << false << "" << 0 << 0 << QList<QStringList>{QStringList{"", "10:00", "", "202603051000"} + Total("1", "0", "0", "0", "1")}
            << QStringList{"1|0", "2|1"};
        // A business date of 0, 0, 0 leaves that field empty. In the tax name the e with an accent
        // keeps its Latin-1 byte and the euro sign becomes a question mark.
        QTest::newRow("tax name outside Latin-1, date type 12")
            << QStringList{O(1, "2026, 3, 5, 14, 7", "0, 0, 0",
                             QString::fromUtf8("1, 0.2, 'T\xc3\xa9\xe2\x82\xac', 0, '', 0, 0.2, 0, 0, 1.2"))}
            << false << "," << 12 << 0
            << QList<QStringList>{QStringList{"5.3.2026", "14:07", "", "202603051407"} +
                                      Tax("100", QString::fromLatin1("T\xe9?"), "0.2"),
                                  QStringList{"5.3.2026", "14:07", "", "202603051407"} + Total("1", "0.2", "0", "0", "1.2")}
            << QStringList{"1|1"};
    }

    void transactionLog()
    {
        QFETCH(QStringList, sql);
        QFETCH(bool, business);
        QFETCH(QString, sep);
        QFETCH(int, dateType);
        QFETCH(int, measure);
        QFETCH(QList<QStringList>, lines);
        QFETCH(QStringList, flags);
        QVERIFY(Exec(sql));
        MINILAB_LOG_EXPORT_INFO info = Info(m_export.path());
        info.boEnableBusinessDay = business;
        info.strDataIntervalSymbol = sep;
        info.byDateType = uchar(dateType);
        info.byMeasureUnit = uchar(measure);
        // A business date of 7 March puts the business cut-off on 6 March as well, level with the
        // calendar one.
        const ExportRunContext run = Run(info, QDate(2026, 3, 7));
        QVERIFY(ExportTransactionLog(run));
        QByteArray expected = TransactionHeader(sep);
        for (const QStringList& l : lines) {
            // Catches a data row with a missing or extra field before it shows up as a puzzling
            // byte difference.
            QCOMPARE(l.size(), 17);
            expected += (l.join(sep) + "\n").toLatin1();
        }
        QCOMPARE(ReadBytes(run.files.strTransactionLog), expected);
        QCOMPARE(QueryRows(RecordDb(), "Select OrderId, Export from OrderTable order by OrderId"), flags);
        // The transaction export records its own 1005 event, one per run however many orders it
        // wrote. These rows insert no events, so the count is exactly 1.
        QCOMPARE(QueryRows(RecordDb(), "Select count(*) from System_Diagnosis_Table where SystemCodeId = 1005"),
                 QStringList{"1"});
    }

    // A second run of the day appends without a second header; the first
    // run's lines stay.
    void secondRunAppends()
    {
        QVERIFY(Exec({D(1, 2, "2026, 3, 5, 9, 7"), E(1, 1005, "first"), O(1, "2026, 3, 5, 9, 0", "0, 0, 0",
                                                                           "1, 0, '', 0, '', 0, 0, 0, 0, 1")}));
        const MINILAB_LOG_EXPORT_INFO info = Info(m_export.path());
        // Both rounds use this same run, so they share the cut-offs and the file names.
        const ExportRunContext run = Run(info);
        QVERIFY(ExportSystemLog(run));
        QVERIFY(ExportTransactionLog(run));
        const QByteArray system1 = ReadBytes(run.files.strSystemLog);
        const QByteArray transaction1 = ReadBytes(run.files.strTransactionLog);
        // Id 10 keeps clear of the event that the first transaction run recorded for itself.
        QVERIFY(Exec({D(10, 2, "2026, 3, 5, 9, 8"), E(10, 1005, "second"), O(2, "2026, 3, 5, 9, 1", "0, 0, 0",
                                                                            "2, 0, '', 0, '', 0, 0, 0, 0, 2")}));
        QVERIFY(ExportSystemLog(run));
        QVERIFY(ExportTransactionLog(run));
        // Exact equality shows that "first" is not written again, since its flag is set, and that
        // the event recorded by the transaction run is not taken either.
        QCOMPARE(ReadBytes(run.files.strSystemLog), system1 + "2026-03-05 09:08,1005,,second\n");
        QVERIFY(ReadBytes(run.files.strTransactionLog).startsWith(transaction1));
        QCOMPARE(ReadBytes(run.files.strTransactionLog).count("System Date"), 1);
        // Neither order has services or named taxes, so each adds a single total line.
        QCOMPARE(ReadBytes(run.files.strTransactionLog).count("\n"), 3); // the header and two total lines
        QCOMPARE(QueryRows(RecordDb(), "Select count(*) from System_Diagnosis_Table where SystemCodeId = 1005"),
                 QStringList{"4"}); // two fixture events and one per transaction run
    }

    // A failed flag commit or a refused file: the day's file has its earlier
    // bytes again, or is gone when there was none, and nothing is flagged.
    void failedStepPutsFileBack_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<bool>("earlierFile");
        // The two places differ in timing: at the flags commit the new file content is already in
        // place and must be undone, while a refused file fails before any flag is set.
        QTest::newRow("system flags, earlier file") << int(ExportFaultPoint::SystemLogFlagsCommit) << true;
        QTest::newRow("system flags, no file") << int(ExportFaultPoint::SystemLogFlagsCommit) << false;
        QTest::newRow("system file refused") << int(ExportFaultPoint::SystemLogFileInPlace) << true;
        QTest::newRow("transaction flags") << int(ExportFaultPoint::TransactionLogFlagsCommit) << true;
    }

    void failedStepPutsFileBack()
    {
        QFETCH(int, point);
        QFETCH(bool, earlierFile);
        QVERIFY(Exec({D(1, 2, "2026, 3, 5, 9, 7"), E(1, 1005, "x"), O(1, "2026, 3, 5, 9, 0", "0, 0, 0",
                                                                       "1, 0, '', 0, '', 0, 0, 0, 0, 1")}));
        const ExportRunContext run = Run(Info(m_export.path()));
        // This relies on the order of the enumerators: the system log's points come first, up to
        // SystemLogFlagsCommitted, and the transaction log's after them. A point added out of
        // order would test the wrong export.
        const bool bSystem = point <= int(ExportFaultPoint::SystemLogFlagsCommitted);
        const QString file = bSystem ? run.files.strSystemLog : run.files.strTransactionLog;
        const QByteArray earlier = "earlier lines\n";
        // The inner block matters: f is closed at its end, so the earlier bytes are on disk before
        // the export opens the file.
        if (earlierFile) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        // Returning false makes the step at that point fail. Other points get true, so the run
        // goes normally up to there.
        SetExportFaultHook([point](ExportFaultPoint p) { return int(p) != point; });
        QVERIFY(!(bSystem ? ExportSystemLog(run) : ExportTransactionLog(run)));
        SetExportFaultHook({});
        QCOMPARE(QFile::exists(file), earlierFile);
        if (earlierFile)
            QCOMPARE(ReadBytes(file), earlier);
        QCOMPARE(QueryRows(RecordDb(), bSystem ? "Select Export from Diagnosis_Table" : "Select Export from OrderTable"),
                 QStringList{"0"});
        // Hidden files are counted too, so a backup or temporary file left behind by the failed
        // run would show up here.
        QCOMPARE(QDir(m_export.path()).entryList(QDir::Files | QDir::Hidden).size(), earlierFile ? 1 : 0);
    }
};

// Makes the main function that runs the private slots as tests, pairing each with the slot of the
// same name ending in _data. The moc include has to stay because the Q_OBJECT class is declared in
// a source file.
QTEST_MAIN(TestLogExports)
#include "tst_log_exports.moc"
