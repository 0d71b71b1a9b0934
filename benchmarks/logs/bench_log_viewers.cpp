// Log window benchmark (Google Benchmark): Query with All in the
// transaction and the system log viewer over a year of records in one
// records database: 100,000 orders over the 365 days of a year (300,000
// tree rows: half of the orders with two services, half with one service
// and a tax, each with its total) and 100,000 diagnosis rows (one in eight
// a system event, the others print errors). From the click until the tree
// holds every row and its rows in view are painted
// ("logs/transaction_query_all", "logs/system_query_all", target 500 ms
// each): what the operator waits for on the GUI thread. Wall time, one query
// an iteration, five repetitions, the median; the counter "rows" is the
// tree's rows. Offscreen.
//
//     build/bench/bench_log_viewers [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "CLogDialog.h"
#include "CSystemLogDlg.h"
#include "CTransactionLogDlg.h"
#include "TesselPlaces.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

constexpr int kOrders = 100000;
constexpr int kDiagnoses = 100000;

bool Fill(const QString& strDb)
{
    bool bOk = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(strDb);
        bOk = db.open() && db.transaction();
        QSqlQuery order(db), service(db), diagnosis(db), print(db), event(db);
        bOk = bOk &&
              order.prepare(QStringLiteral("Insert Into OrderTable (OrderId, Year, Month, Day, Hour, Minute, "
                                           "Business_Year, Business_Month, Business_Day, Tax1, Tax1Name, TotalTax, "
                                           "PriceWithoutTax, Price) Values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) &&
              service.prepare(QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, "
                                             "RealQuantity, UnitPrice, Price) Values(?, ?, ?, ?, ?, ?, ?)")) &&
              diagnosis.prepare(QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, "
                                               "Month, Day, Hour, Minute) Values(?, ?, ?, ?, ?, ?, ?)")) &&
              print.prepare(QStringLiteral("Insert Into Print_Diagnosis_Table (DiagnosisId, SystemCodeId, "
                                           "PrintErrorCode, ErrorPage) Values(?, 2007, 196608, ?)")) &&
              event.prepare(QStringLiteral("Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, Note) "
                                           "Values(?, 1005, 'event')"));
        const QDate first(2026, 1, 1);
        for (int o = 1; bOk && o <= kOrders; ++o) {
            const QDate day = first.addDays((o - 1) * 365 / kOrders);
            const bool bTwo = o % 2 == 0; // two services, no tax; else one service and a tax
            const QVariantList values{o, day.year(), day.month(), day.day(), 9 + o % 10, o % 60, day.year(),
                                      day.month(), day.day(), bTwo ? 0.0 : 1.4, bTwo ? QString() : QStringLiteral("GST"),
                                      bTwo ? 0.0 : 1.4, bTwo ? 10.0 : 5.0, bTwo ? 10.0 : 6.4};
            for (int i = 0; i < values.size(); ++i)
                order.bindValue(i, values.at(i));
            bOk = order.exec();
            for (int s = 0; bOk && s < (bTwo ? 2 : 1); ++s) {
                const QVariantList sv{o, 1 + s, 1 + (o + s) % 5, 1 + s, 1 + s, 5.0, 5.0 * (1 + s)};
                for (int i = 0; i < sv.size(); ++i)
                    service.bindValue(i, sv.at(i));
                bOk = service.exec();
            }
        }
        for (int d = 1; bOk && d <= kDiagnoses; ++d) {
            const QDate day = first.addDays((d - 1) * 365 / kDiagnoses);
            const bool bEvent = d % 8 == 0;
            const QVariantList dv{d, bEvent ? 2 : 1, day.year(), day.month(), day.day(), 8 + d % 12, d % 60};
            for (int i = 0; i < dv.size(); ++i)
                diagnosis.bindValue(i, dv.at(i));
            bOk = diagnosis.exec();
            if (bEvent) {
                event.bindValue(0, d);
                bOk = bOk && event.exec();
            } else {
                print.bindValue(0, d);
                print.bindValue(1, 1 + d % 4);
                bOk = bOk && print.exec();
            }
        }
        bOk = bOk && db.commit();
        order.clear();
        service.clear();
        diagnosis.clear();
        print.clear();
        event.clear();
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
    // The viewer's tab in front (the repetitions of both figures interleave).
    pDialog->findChild<QTabBar*>(QStringLiteral("LogTabBar"))->setCurrentIndex(boTransaction ? 1 : 0);
    QCoreApplication::processEvents();
    int iRows = 0;
    for (auto _ : state) {
        pQuery->click();
        pTree->viewport()->repaint();
        iRows = pTree->topLevelItemCount();
        benchmark::DoNotOptimize(iRows);
    }
    state.counters["rows"] = iRows;
    if (iRows != (boTransaction ? 3 * kOrders : kDiagnoses))
        state.SkipWithError("the tree does not hold every row");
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
