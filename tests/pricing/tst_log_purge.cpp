// The purge at the end of an export run: old export files and old records,
// with the events that say so.

#include "LogExportRun.h"
#include "LogFixture.h"
#include "SqlRows.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::pricing;
using namespace tessel::test::logs;
using tessel::test::QueryRows;

namespace {

// Gives the number of system events with this code as text, because QueryRows returns strings. If
// the query yields no row, value(0) is an empty string, which does not equal "0", so a query
// without a result cannot pass for "no event".
QString Events(int code)
{
    return QueryRows(RecordDb(), QStringLiteral("Select count(*) from System_Diagnosis_Table where SystemCodeId = %1")
                                     .arg(code))
        .value(0);
}

// Creates the file, or empties an existing one, and succeeds only if both bytes were accepted. The
// file is closed when f goes out of scope, so it is complete before a purge lists the folder.
bool Touch(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write("x\n") == 2;
}

} // namespace

class TestLogPurge : public QObject
{
    Q_OBJECT

    QTemporaryDir m_export;

    // Builds the context for one purge as if the station clock stood at 09:00 on the given day.
    // The file and record keep periods are separate: tests of one pass 100000 or 0 for the other.
    // Unit 0 stands for a station with no export configured, and the default 1 for a daily export.
    ExportRunContext Run(const QString& today, int fileKeep, int recordKeep, int unit = 1)
    {
        MINILAB_LOG_EXPORT_INFO info = Info(m_export.path());
        info.iFileKeepPeriodDay = fileKeep;
        info.iKeepPeriodDay = recordKeep;
        info.byExportPeriodUnit = uchar(unit);
        return PrepareExportRun(info, QDate(), At(today + " 09:00"));
    }

private slots:
    void init()
    {
        // A new record database for each test and each data row, so the event counts start at
        // zero.
        QVERIFY(!FreshRecordDb().isEmpty());
        // The temporary folder is shared by all rows. removeRecursively deletes the folder itself
        // too, so it has to be created again before Touch can write into it.
        QDir(m_export.path()).removeRecursively();
        QDir().mkpath(m_export.path());
        // A failed check leaves a test function at once, before its own reset of the hook.
        // Clearing it here keeps an injected fault from reaching the next test.
        SetExportFaultHook({});
    }

    // Which files go: only station export names older than the cut-off.
    void files_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("left");
        // The date in a name is day, month, year: 29062010 is 29 June 2010. With keep 0 the
        // cut-off is today, so yesterday's file goes and today's stays.
        QTest::newRow("keep 0") << "2010-06-30" << 0
                                << QStringList{"S-Shop00129062010.txt", "T-Shop00130062010.txt"}
                                << QStringList{"T-Shop00130062010.txt"};
        // 180 days before 30 June 2010 is 1 January 2010. A file dated exactly on the cut-off
        // stays, and the one from 31 December 2009 goes.
        QTest::newRow("180 days on 30 June") << "2010-06-30" << 180
                                             << QStringList{"S-Shop00101012010.txt", "T-Shop00131122009.txt"}
                                             << QStringList{"S-Shop00101012010.txt"};
        // Each kept name breaks one condition: no station prefix, a leading dot, another
        // extension, or month 13. T-01012009.txt has nothing between prefix and date and still
        // counts as an export file, so it is the one removed.
        QTest::newRow("other names stay")
            << "2010-06-30" << 0
            << QStringList{"holiday31122009.txt", ".S-x31122009.txt", "S-x31122009.log", "S-x31132009.txt",
                           "T-01012009.txt"}
            << QStringList{".S-x31122009.txt", "S-x31122009.log", "S-x31132009.txt", "holiday31122009.txt"};
        // A negative period switches the purge off, so even a file from the year 2000 stays.
        QTest::newRow("negative keep") << "2010-06-30" << -1 << QStringList{"S-Shop00101012000.txt"}
                                       << QStringList{"S-Shop00101012000.txt"};
    }

    void files()
    {
        QFETCH(QString, today);
        QFETCH(int, keep);
        QFETCH(QStringList, files);
        QFETCH(QStringList, left);
        for (const QString& f : files)
            QVERIFY(Touch(m_export.path() + "/" + f));
        QVERIFY(QDir(m_export.path()).mkpath("sub"));
        // An old file with a matching name one level down: the purge must stay in the export
        // folder itself and not descend.
        QVERIFY(Touch(m_export.path() + "/sub/S-Shop00101012000.txt"));
        const int removed = PurgeExportFiles(Run(today, keep, 100000));
        // Hidden entries are listed as well. Without that flag the name with the leading dot would
        // seem to be gone on systems that hide such files.
        QStringList now = QDir(m_export.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        now.sort();
        left.sort();
        QCOMPARE(now, left);
        QVERIFY(QFile::exists(m_export.path() + "/sub/S-Shop00101012000.txt"));
        QCOMPARE(removed, files.size() - left.size());
        // The event depends on what was really removed: a purge that finds nothing to delete must
        // stay silent.
        QCOMPARE(Events(1007), QString::number(removed > 0 ? 1 : 0));
    }

    // A removal that fails records no 1007.
    void failedRemoval()
    {
        QVERIFY(Touch(m_export.path() + "/S-Shop00101012000.txt"));
        // The hook answers false for the removal step and true for every other point, so only the
        // deletion itself is made to fail.
        SetExportFaultHook([](ExportFaultPoint p) { return p != ExportFaultPoint::FileRemoval; });
        QCOMPARE(PurgeExportFiles(Run("2010-06-30", 0, 100000)), 0);
        SetExportFaultHook({});
        QVERIFY(QFile::exists(m_export.path() + "/S-Shop00101012000.txt"));
        QCOMPARE(Events(1007), QStringLiteral("0"));
    }

    void records_data()
    {
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QStringList>("diagnosis"); // DiagnosisId left
        QTest::addColumn<QStringList>("orders");    // OrderId left
        QTest::addColumn<bool>("event");
        // Fixture on 30 June 2010: diagnosis 1 (type 1) and 2 (type 2) and 3
        // (type 3) of 29 June 2009, exported; 4 of 30 June 2009, exported;
        // 5 of 29 June 2009, unexported; 6 with no valid date, exported.
        // Orders 1 of 29 June 2009 and 2 of 30 June 2009, exported; 3 of
        // 29 June 2009, unexported.
        QTest::newRow("365 days, daily export") << 365 << 1 << QStringList{"4", "5", "6"} << QStringList{"2", "3"}
                                                << true;
        // 365 days before 30 June 2010 is 30 June 2009, so rows of that day stay here as well.
        // With no export to wait for, the unexported diagnosis 5 and order 3 go too, while 6 stays
        // because 30 February gives no age.
        QTest::newRow("no export configured") << 365 << 0 << QStringList{"4", "6"} << QStringList{"2"} << true;
        // 100000 days reach back more than 270 years, so no row is older than the cut-off.
        QTest::newRow("nothing old enough") << 100000 << 1 << QStringList{"1", "2", "3", "4", "5", "6"}
                                            << QStringList{"1", "2", "3"} << false;
        QTest::newRow("negative keep") << -5 << 1 << QStringList{"1", "2", "3", "4", "5", "6"}
                                       << QStringList{"1", "2", "3"} << false;
    }

    void records()
    {
        QFETCH(int, keep);
        QFETCH(int, unit);
        QFETCH(QStringList, diagnosis);
        QFETCH(QStringList, orders);
        QFETCH(bool, event);
        // Order 1 has two service rows, so the purge has to remove every detail of an order and
        // not just one. Print and system rows are crossed with the types on purpose: diagnosis 1
        // is type 1 but also has a system row.
        QVERIFY(Exec({
            "Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day, Export) Values"
            " (1, 1, 2009, 6, 29, 1), (2, 2, 2009, 6, 29, 1), (3, 3, 2009, 6, 29, 1), (4, 1, 2009, 6, 30, 1),"
            " (5, 2, 2009, 6, 29, 0), (6, 2, 2009, 2, 30, 1)",
            "Insert Into Print_Diagnosis_Table (DiagnosisId) Values (1), (3), (4)",
            "Insert Into System_Diagnosis_Table (DiagnosisId) Values (2), (1), (5), (6)",
            "Insert Into OrderTable (OrderId, Year, Month, Day, Export) Values"
            " (1, 2009, 6, 29, 1), (2, 2009, 6, 30, 1), (3, 2009, 6, 29, 0)",
            "Insert Into ServiceTable (OrderId) Values (1), (1), (2), (3)",
        }));
        const int deleted = PurgeRecords(Run("2010-06-30", 100000, keep, unit));
        // The limit to ids up to 6 leaves out the main row that the purge's own 1006 event adds.
        QCOMPARE(QueryRows(RecordDb(), "Select DiagnosisId from Diagnosis_Table where DiagnosisId <= 6 order by 1"),
                 diagnosis);
        QCOMPARE(QueryRows(RecordDb(), "Select OrderId from OrderTable order by 1"), orders);
        // Details go with their main rows by type: a type-1 record keeps a
        // system row of its id and a type-3 record its print row.
        const QStringList printLeft = QueryRows(RecordDb(), "Select DiagnosisId from Print_Diagnosis_Table order by 1");
        const QStringList systemLeft =
            QueryRows(RecordDb(), "Select DiagnosisId from System_Diagnosis_Table where DiagnosisId <= 6 order by 1");
        QCOMPARE(printLeft.contains("1"), diagnosis.contains("1"));
        QVERIFY(printLeft.contains("3"));
        QCOMPARE(systemLeft.contains("2"), diagnosis.contains("2"));
        QVERIFY(systemLeft.contains("1"));
        // Looks for service rows whose order is gone. None may remain, whichever orders the data
        // row removes.
        QCOMPARE(QueryRows(RecordDb(), "Select count(*) from ServiceTable where OrderId not in "
                                       "(Select OrderId from OrderTable)"),
                 QStringList{"0"});
        QCOMPARE(deleted > 0, event);
        QCOMPARE(Events(1006), QString::number(event ? 1 : 0));
    }

    // A commit that fails leaves every record and records no 1006.
    void failedCommit()
    {
        QVERIFY(Exec({"Insert Into OrderTable (OrderId, Year, Month, Day, Export) Values (1, 2009, 6, 29, 1)"}));
        // The deletions run but their commit is refused. The order is a year old and the keep
        // period is 0, so without this fault it would be deleted.
        SetExportFaultHook([](ExportFaultPoint p) { return p != ExportFaultPoint::RecordPurgeCommit; });
        // The result counts committed deletions, so a transaction that was rolled back must give
        // 0.
        QCOMPARE(PurgeRecords(Run("2010-06-30", 0, 0)), 0);
        SetExportFaultHook({});
        QCOMPARE(QueryRows(RecordDb(), "Select OrderId from OrderTable"), QStringList{"1"});
        QCOMPARE(Events(1006), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestLogPurge)
#include "tst_log_purge.moc"
