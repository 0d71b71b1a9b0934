// Business-day close benchmark (Google Benchmark): one pass of the
// business-day thread over the roll-over instant of a day of 5,000 orders
// with four services each (the 20,000 prints) and separate taxes, 2,000
// print errors and 500 system events, beside 400 days of exported history
// (50 orders with 200 services and 10 diagnosis records a day) and 400 days
// of old day files. Daily export, both keep periods 180 days.
//   business_day/close                 the whole pass: roll-over, both day
//                                      files, both purges (target 1,000 ms)
//   business_day/close/<stage>         each stage alone, after the stages
//                                      before it (not timed)
// Each repetition works on a fresh copy of the fixture (the copy is not
// timed); wall time of the step (manual time), five repetitions, the median.
// Counters: the files' sizes, the files removed and the rows purged.
//
//     build/bench/bench_business_day [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "CN480Thread.h"
#include "LogExportRun.h"
#include "LogFixture.h"
#include "RecordsClock.h"
#include "TesselPlaces.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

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

struct Fixture
{
    QString root, fixtureDb, exportFolder, oldFiles;
    MINILAB_LOG_EXPORT_INFO info;
    bool boMade = false, boOk = false;

    // The records database and the old day files, made once, when a figure
    // first runs.
    bool Make()
    {
        if (boMade)
            return boOk;
        boMade = true;
        if (FreshRecordDb().isEmpty() || !Exec(FixtureSql()))
            return false;
        QFile::copy(RecordDb(), fixtureDb);
        QDir().mkpath(oldFiles);
        for (int day = 1; day <= 400; ++day)
            for (const char* kind : {"S", "T"}) {
                QFile f(oldFiles + QStringLiteral("/%1-Shop001%2.txt")
                                       .arg(kind, kToday.addDays(-day).toString("ddMMyyyy")));
                f.open(QIODevice::WriteOnly);
                f.write("old day\n");
            }
        boOk = true;
        return true;
    }

    void Fresh() const
    {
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
    }
};

Fixture g_fixture;

void BM_Close(benchmark::State& state)
{
    if (!g_fixture.Make()) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    for (auto _ : state) {
        g_fixture.Fresh();
        CN480Thread thread(nullptr);
        thread.Setup(&g_fixture.info);
        const auto start = std::chrono::steady_clock::now();
        thread.RunPass();
        state.SetIterationTime(tessel::bench::SecondsSince(start));
    }
    const ExportFileNames names = MakeExportFileNames(g_fixture.exportFolder, "Shop", "001", kToday);
    state.counters["system_log_bytes"] = double(QFileInfo(names.strSystemLog).size());
    state.counters["transaction_log_bytes"] = double(QFileInfo(names.strTransactionLog).size());
}

// The export run's stages in their order; a figure times stage iStage after
// the stages before it.
void BM_Stage(benchmark::State& state, int iStage)
{
    if (!g_fixture.Make()) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    int iResult = 0;
    for (auto _ : state) {
        g_fixture.Fresh();
        const ExportRunContext run =
            PrepareExportRun(g_fixture.info, kToday.addDays(1), QDateTime(kToday, QTime(9, 0)));
        auto stage = [&](int k) {
            switch (k) {
            case 0: ExportSystemLog(run); return 0;
            case 1: ExportTransactionLog(run); return 0;
            case 2: return PurgeExportFiles(run);
            default: return PurgeRecords(run);
            }
        };
        for (int k = 0; k < iStage; ++k)
            stage(k);
        const auto start = std::chrono::steady_clock::now();
        iResult = stage(iStage);
        state.SetIterationTime(tessel::bench::SecondsSince(start));
    }
    if (iStage == 2)
        state.counters["files_removed"] = iResult;
    if (iStage == 3)
        state.counters["rows_purged"] = iResult; // diagnosis and orders
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("TESSEL_SHARED_DOCS", (root.path() + "/shared").toUtf8());
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", tessel::bench::ProgramFolder().toLocal8Bit());
    QCoreApplication app(argc, argv);
    g_fixture.root = root.path();
    g_fixture.fixtureDb = root.path() + "/fixture.sqlite";
    g_fixture.exportFolder = root.path() + "/export";
    g_fixture.oldFiles = root.path() + "/old-files";
    g_fixture.info = Info(g_fixture.exportFolder);
    g_fixture.info.boEnableBusinessDay = true;
    g_fixture.info.iFileKeepPeriodDay = 180;
    g_fixture.info.iKeepPeriodDay = 180;
    tessel::records::ScopedClock clock([] { return QDateTime(kToday, QTime(9, 0)); });

    auto figure = [](benchmark::internal::Benchmark* p) {
        p->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    figure(benchmark::RegisterBenchmark("business_day/close", BM_Close));
    const char* stages[] = {"system_log", "transaction_log", "file_purge", "record_purge"};
    for (int k = 0; k < 4; ++k)
        figure(benchmark::RegisterBenchmark((std::string("business_day/close/") + stages[k]).c_str(), BM_Stage, k));
    return tessel::bench::RunBenchmarks(argc, argv);
}
