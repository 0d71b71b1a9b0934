// Business-day close benchmark: one pass of the business-day thread over the
// roll-over instant of a day of 5,000 orders with four services each (the
// 20,000 prints) and separate taxes, 2,000 print errors and 500 system
// events, beside 400 days of exported history (50 orders with 200 services
// and 10 diagnosis records a day) and 400 days of old day files. Daily
// export, both keep periods 180 days. Each run works on a fresh copy of the
// fixture (the copy is not timed). Prints the median of the runs for the
// whole close and for each stage, the files' sizes and what was purged.
//
//     build/bench/bench_business_day [runs]

#include "CN480Thread.h"
#include "LogExportRun.h"
#include "LogFixture.h"
#include "RecordsClock.h"
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tessel::pricing;
using namespace tessel::test::logs;

namespace {

const QDate kToday(2026, 3, 10);

QStringList FixtureSql()
{
    QStringList sql;
    // The day that the roll-over closes: business date 10 March.
    for (int o = 1; o <= 5000; ++o) {
        sql << QStringLiteral("Insert Into OrderTable (OrderId, Year, Month, Day, Hour, Minute, Business_Year, "
                              "Business_Month, Business_Day, PriceWithoutTax, Tax1, Tax1Name, Tax2, Tax2Name, "
                              "TotalTax, Price) Values(%1, 2026, 3, 10, %2, %3, 2026, 3, 10, 20, 1.4, 'GST', 0.6, "
                              "'PST', 2, 22)")
                   .arg(o)
                   .arg((o / 60) % 24)
                   .arg(o % 60);
        for (int s = 1; s <= 4; ++s)
            sql << QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, RealQuantity, "
                                  "UnitPrice, Price) Values(%1, %2, %3, 1, 1, 5, 5)")
                       .arg(o)
                       .arg(s == 4 ? 4 : 1)
                       .arg(s);
    }
    // The diagnosis records a day earlier (the calendar cut-off lags a day).
    int id = 1;
    for (int i = 0; i < 2000; ++i, ++id)
        sql << QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day, Hour, "
                              "Minute) Values(%1, 1, 2026, 3, 8, %2, %3)")
                   .arg(id)
                   .arg(i % 24)
                   .arg(i % 60)
            << QStringLiteral("Insert Into Print_Diagnosis_Table (DiagnosisId, PrintErrorCode, ServiceId, ErrorPage, "
                              "ClearTypeId, SystemCodeId) Values(%1, 196608, %1, 1, 1, 2007)")
                   .arg(id);
    for (int i = 0; i < 500; ++i, ++id)
        sql << QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day, Hour, "
                              "Minute) Values(%1, 2, 2026, 3, 8, %2, %3)")
                   .arg(id)
                   .arg(i % 24)
                   .arg(i % 60)
            << QStringLiteral("Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, Note) "
                              "Values(%1, 1005, 'event %1')")
                   .arg(id);
    // 400 days of exported history.
    int order = 100000;
    for (int day = 1; day <= 400; ++day) {
        const QDate d = kToday.addDays(-day);
        const QString ymd = QStringLiteral("%1, %2, %3").arg(d.year()).arg(d.month()).arg(d.day());
        for (int o = 0; o < 50; ++o, ++order) {
            sql << QStringLiteral("Insert Into OrderTable (OrderId, Year, Month, Day, Business_Year, Business_Month, "
                                  "Business_Day, Export) Values(%1, %2, %2, 1)")
                       .arg(order)
                       .arg(ymd);
            for (int s = 0; s < 4; ++s)
                sql << QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId) Values(%1, 1, 1)")
                           .arg(order);
        }
        for (int k = 0; k < 10; ++k, ++id)
            sql << QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day, "
                                  "Export) Values(%1, 2, %2, 1)")
                       .arg(id)
                       .arg(ymd)
                << QStringLiteral("Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId) Values(%1, 1005)")
                       .arg(id);
    }
    return sql;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("TESSEL_SHARED_DOCS", (root.path() + "/shared").toUtf8());
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", TESSEL_BENCH_BIN_DIR);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 5;

    // The fixture, made once.
    if (FreshRecordDb().isEmpty() || !Exec(FixtureSql())) {
        std::fprintf(stderr, "fixture failed\n");
        return 1;
    }
    const QString fixtureDb = root.path() + "/fixture.sqlite";
    QFile::copy(RecordDb(), fixtureDb);
    const QString exportFolder = root.path() + "/export";
    const QString oldFiles = root.path() + "/old-files";
    QDir().mkpath(oldFiles);
    for (int day = 1; day <= 400; ++day)
        for (const char* kind : {"S", "T"}) {
            QFile f(oldFiles + QStringLiteral("/%1-Shop001%2.txt")
                                   .arg(kind, kToday.addDays(-day).toString("ddMMyyyy")));
            f.open(QIODevice::WriteOnly);
            f.write("old day\n");
        }

    MINILAB_LOG_EXPORT_INFO info = Info(exportFolder);
    info.boEnableBusinessDay = true;
    info.iFileKeepPeriodDay = 180;
    info.iKeepPeriodDay = 180;
    tessel::records::ScopedClock clock([] { return QDateTime(kToday, QTime(9, 0)); });

    auto fresh = [&] {
        QFile::remove(RecordDb());
        QFile::copy(fixtureDb, RecordDb());
        QFile::setPermissions(RecordDb(), QFile::ReadOwner | QFile::WriteOwner);
        QDir(exportFolder).removeRecursively();
        QDir().mkpath(exportFolder);
        // Hard links: the purge removes names, never the kept copies, so the
        // runs do not churn the file system's inodes (which would slow every
        // later file creation and time the disk rather than the close).
        for (const QString& n : QDir(oldFiles).entryList(QDir::Files))
            ::link(QFile::encodeName(oldFiles + "/" + n).constData(),
                   QFile::encodeName(exportFolder + "/" + n).constData());
        WriteProfileFile(SettingsFile(), {{"GeneralDlg", "BusinessDay", "2026/3/10"}});
        WriteProfileFile(CN480Thread::StateFile(), {{"BusinessDayThread", "LastRollOver", "2026-03-09 08:00:00"},
                                                    {"BusinessDayThread", "RollOverText", "2026/3/10"}});
    };

    std::vector<double> close, system, transaction, files, records;
    qint64 systemSize = 0, transactionSize = 0;
    int filesRemoved = 0, rowsPurged = 0;
    for (int r = 0; r < runs; ++r) {
        fresh();
        CN480Thread thread(nullptr);
        thread.Setup(&info);
        QElapsedTimer t;
        t.start();
        thread.RunPass();
        close.push_back(t.nsecsElapsed() / 1e6);
        const ExportFileNames names = MakeExportFileNames(exportFolder, "Shop", "001", kToday);
        systemSize = QFileInfo(names.strSystemLog).size();
        transactionSize = QFileInfo(names.strTransactionLog).size();

        // The stages one by one, on another fresh copy.
        fresh();
        const ExportRunContext run = PrepareExportRun(info, kToday.addDays(1), QDateTime(kToday, QTime(9, 0)));
        t.restart();
        ExportSystemLog(run);
        system.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        ExportTransactionLog(run);
        transaction.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        filesRemoved = PurgeExportFiles(run);
        files.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        rowsPurged = PurgeRecords(run);
        records.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("bench_business_day, median of %d runs, ms\n", runs);
    std::printf("  close (one pass: roll-over, both files, both purges)  %8.1f\n", Median(close));
    std::printf("  system log stage                                      %8.1f\n", Median(system));
    std::printf("  transaction log stage                                 %8.1f\n", Median(transaction));
    std::printf("  file purge                                            %8.1f\n", Median(files));
    std::printf("  record purge                                          %8.1f\n", Median(records));
    std::printf("  system log file %lld bytes, transaction log file %lld bytes\n", systemSize, transactionSize);
    std::printf("  files removed %d, main rows purged %d (diagnosis and orders)\n", filesRemoved, rowsPurged);
    return 0;
}
