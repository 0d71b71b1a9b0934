// Log window benchmark (Google Benchmark): Query with All in the
// transaction and the system log viewer over one records database of 5,000
// orders with four services each (20,000 prints) and taxes, and 20,000 print
// errors with 2,500 system events; from the click until the tree holds every
// row ("logs/transaction_query_all", "logs/system_query_all", target 500 ms
// each). Wall time, one query an iteration, five repetitions, the median;
// the counter "rows" is the tree's rows. Offscreen.
//
//     build/bench/bench_log_viewers [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "CLogDialog.h"
#include "CSystemLogDlg.h"
#include "CTransactionLogDlg.h"
#include "TesselPlaces.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

bool Fill(const QString& strDb)
{
    bool bOk = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(strDb);
        bOk = db.open() && db.transaction();
        QSqlQuery q(db);
        for (int o = 1; bOk && o <= 5000; ++o) {
            bOk = q.exec(QStringLiteral("Insert Into OrderTable (OrderId, Year, Month, Day, Tax1, Tax1Name, Tax2, "
                                        "Tax2Name, TotalTax, PriceWithoutTax, Price) Values(%1, 2026, 3, %2, 1.4, "
                                        "'GST', 0.6, 'PST', 2, 20, 22)")
                             .arg(o)
                             .arg(1 + o % 28));
            for (int s = 1; bOk && s <= 4; ++s)
                bOk = q.exec(QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, "
                                            "RealQuantity, UnitPrice, Price) Values(%1, 1, %2, 1, 1, 5, 5)")
                                 .arg(o)
                                 .arg(s));
        }
        for (int d = 1; bOk && d <= 22500; ++d) {
            const bool bPrint = d <= 20000;
            bOk = q.exec(QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day) "
                                        "Values(%1, %2, 2026, 3, %3)")
                             .arg(d)
                             .arg(bPrint ? 1 : 2)
                             .arg(1 + d % 28)) &&
                  q.exec(bPrint ? QStringLiteral("Insert Into Print_Diagnosis_Table (DiagnosisId, SystemCodeId, "
                                                 "PrintErrorCode, ErrorPage) Values(%1, 2007, 196608, 1)")
                                      .arg(d)
                                : QStringLiteral("Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, "
                                                 "Note) Values(%1, 1005, 'event')")
                                      .arg(d));
        }
        bOk = bOk && db.commit();
        q.clear();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return bOk;
}

// The records database, filled once, and the log window over it, made when
// a figure first runs.
std::unique_ptr<CLogDialog> g_pDialog;
LOG_DIALOG_INFO g_info;

CLogDialog* Dialog()
{
    static bool boTried = false;
    if (boTried)
        return g_pDialog.get();
    boTried = true;
    const QString strDb = tessel::UserDataFolder() + QStringLiteral("/Record.sqlite");
    QDir().mkpath(tessel::UserDataFolder());
    if (!QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Record_Default.sqlite"), strDb)) {
        std::fprintf(stderr, "bench_log_viewers: no Record_Default.sqlite in the program folder\n");
        return nullptr;
    }
    QFile::setPermissions(strDb, QFile::ReadOwner | QFile::WriteOwner);
    if (!Fill(strDb)) {
        std::fprintf(stderr, "bench_log_viewers: the fixture could not be filled\n");
        return nullptr;
    }
    g_info.strAppFolder = tessel::ProgramFolder();
    g_info.strDataFolder = tessel::UserDataFolder();
    g_pDialog = std::make_unique<CLogDialog>(&g_info, nullptr, Qt::WindowCloseButtonHint);
    g_pDialog->show();
    return g_pDialog.get();
}

void BM_Query(benchmark::State& state, bool boTransaction)
{
    CLogDialog* pDialog = Dialog();
    if (!pDialog) {
        state.SkipWithError("no log window over the fixture");
        return;
    }
    QWidget* pViewer = boTransaction ? static_cast<QWidget*>(pDialog->TransactionViewer())
                                     : static_cast<QWidget*>(pDialog->SystemViewer());
    auto* pQuery = pViewer->findChild<QPushButton*>(QStringLiteral("QueryPushButton"));
    auto* pTree = pViewer->findChild<QTreeWidget*>();
    int iRows = 0;
    for (auto _ : state) {
        pQuery->click();
        iRows = pTree->topLevelItemCount();
        benchmark::DoNotOptimize(iRows);
    }
    state.counters["rows"] = iRows;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("TESSEL_SHARED_DOCS", (root.path() + "/shared").toUtf8());
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", tessel::bench::ProgramFolder().toLocal8Bit());
    QApplication app(argc, argv);
    for (bool boTransaction : {true, false})
        benchmark::RegisterBenchmark(boTransaction ? "logs/transaction_query_all" : "logs/system_query_all", BM_Query,
                                     boTransaction)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    g_pDialog.reset();
    return iResult;
}
