// Work dialog benchmark (Google Benchmark), one core, manual wall time, the
// dialog shown offscreen at 1280 x 1024 over generated photos:
//   workdialog/show_work/500          switching from another work to a work
//                                     of 500 pictures until its first page
//                                     is painted
//   workdialog/show_work/500_vs_50    the same, beside ".../peer:50_pictures"
//                                     (the same switch to a work of 50)
//   workdialog/count_totals/500       the paint handler's counting of a work
//                                     of 500 pictures ("db_connections": the
//                                     databases opened meanwhile)
//   workdialog/count_totals/500_edit_mode   the same for an edit-mode work
//                                     whose copies come from its database
//   workdialog/copies_step            one picture's copies +1/-1 with its
//                                     redraw and save
//   workdialog/function_step/first_100   a function button on 100 selected
//                                     pictures without records (records
//                                     created, logs written)
//   workdialog/function_step/next_100    each following press
//
//     build/bench/bench_workdialog [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "RecordsConnection.h"
#include "SavePicAgent.h"
#include "StepCounters.h"
#include "WorkDialogStation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>

#include <chrono>
#include <memory>

// Times steps of the work dialog and reports the seconds measured around each step as manual time,
// so building a fixture is not counted. Each benchmark body builds its own Fixture, in which tab 0
// is the small work and tab 1 the large one, switches to tab 1 and runs its step there. The bodies
// are lambdas that run inside RunBenchmarks, so main has to register them first. They create
// widgets, so the QApplication must exist before they run and outlive them.
void ReleasePaintFixtures();

namespace {

using Clock = std::chrono::steady_clock;
using tessel::bench::SecondsSince;
using tessel::test::workdialog::Station;

constexpr int kRuns = 5;

// Iterations(1) is a default: a later Iterations call on the returned pointer replaces it, as the
// 21 and 11 below do. Each repetition calls the benchmark body again, so with kRuns a body that
// builds its Fixture before the loop builds five of them. Only aggregates over the repetitions are
// reported, not the single runs.
benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* p, int iRepetitions = kRuns)
{
    return p->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(iRepetitions)
        ->ReportAggregatesOnly(true);
}

void Settle()
{
    // Handling one event can post others, so further passes let such follow-up work run inside the
    // step. The calls return once nothing is pending; they do not wait for events that arrive
    // later.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A station with a small work and a work of n pictures, the dialog shown on
// the small one; the first page of the large work has its thumbnails.
struct Fixture
{
    // The agent outlives the dialog, which writes its last saves as it goes.
    CSavePicAgent agent;
    // Members are destroyed in reverse order, so this one must stay declared after agent.
    Station s;
    // Both pointers come from s, and Fixture does not delete them.
    CKVWorkImageDlg5* d = nullptr;
    MINILAB_WORK_INFO* pLarge = nullptr;

    // The order matters: the agent is put into s.info and both works, with the edit records if
    // wanted, are complete before Open creates the dialog. The small work is added first, which
    // gives it tab 0.
    explicit Fixture(int n, bool boEditMode = false)
    {
        agent.SetFolder(s.dir.path() + "/SavePic");
        QDir().mkpath(agent.Folder());
        agent.LoadHistory();
        s.info.pSavePicAgent = &agent;
        s.info.iQuickAdjustUnit = 5;
        s.AddWork({QSize(400, 300)}, 1, 1);
        pLarge = s.AddWork(QList<QSize>(n, QSize(360, 240)), 1, 0x03, 1);
        for (int i = 0; i < 6 && i < n; ++i)
            pLarge->pItemList->LoadItemThumb(i);
        if (boEditMode)
            MakeEditRecords(n);
        d = s.Open(1280, 1024);
        d->show();
        Settle();
    }

    // Writes one row per picture with ids from 1 to n and copies cycling through 2, 3, 1. For n =
    // 500 that is 167 rows of 2, 167 of 3 and 166 of 1, together 1001 copies.
    void MakeEditRecords(int n)
    {
        pLarge->iRunMode = 1;
        pLarge->strClientRecordFolder = s.dir.path() + "/client";
        QDir().mkpath(pLarge->strClientRecordFolder);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench_edit_rows");
            db.setDatabaseName(pLarge->strClientRecordFolder + "/ClientRecord.sqlite");
            db.open();
            QSqlQuery q(db);
            q.exec("CREATE TABLE ImageTable (ImageId INTEGER, Copy INTEGER)");
            // One transaction around the inserts spares SQLite a commit per row. The table has to
            // exist before prepare, because SQLite compiles the statement against it.
            db.transaction();
            q.prepare("INSERT INTO ImageTable VALUES (?, ?)");
            for (int i = 1; i <= n; ++i) {
                // Values bind by position, ImageId first and Copy second; after exec the next
                // addBindValue starts again at the first placeholder.
                q.addBindValue(i);
                q.addBindValue(1 + i % 3);
                q.exec();
            }
            db.commit();
            db.close();
        }
        // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, so the
        // block above ends the lives of db and q first. Removing it also frees the name for the
        // next edit-mode fixture.
        QSqlDatabase::removeDatabase("bench_edit_rows");
    }

    void SelectOnly(std::initializer_list<int> items)
    {
        // Clearing everything first makes the result independent of the earlier selection; an
        // empty list leaves nothing selected. Indexes count from 0.
        for (int i = 0; i < pLarge->pItemList->GetItemCnt(); ++i)
            pLarge->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, false);
        for (int i : items)
            pLarge->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, true);
    }
};

// Seconds from the tab change to the painted first page.
double SwitchSeconds(Fixture& f)
{
    // QTabBar signals a change only when the index differs, so without this untimed return to tab
    // 0 a second call would time no switch at all.
    f.d->WorkTabBar()->setCurrentIndex(0);
    Settle();
    const auto start = Clock::now();
    f.d->WorkTabBar()->setCurrentIndex(1);
    // repaint paints before it returns, whereas update would only queue the painting past the end
    // of the measurement.
    f.d->ImagePool()->viewport()->repaint();
    f.d->repaint();
    return SecondsSince(start);
}

void RegisterShow()
{
    // Both names run the same body on 500 pictures; the second gives the peer entry below a
    // partner to be compared with.
    for (const char* pszName : {"workdialog/show_work/500", "workdialog/show_work/500_vs_50"}) {
        Timed(benchmark::RegisterBenchmark(pszName, [](benchmark::State& state) {
            Fixture f(500);
            for (auto _ : state)
                state.SetIterationTime(SwitchSeconds(f));
        }));
    }
    Timed(benchmark::RegisterBenchmark("workdialog/show_work/500_vs_50/peer:50_pictures",
                                       [](benchmark::State& state) {
                                           Fixture f(50);
                                           for (auto _ : state)
                                               state.SetIterationTime(SwitchSeconds(f));
                                       }));
}

void RegisterCounting()
{
    for (bool boEdit : {false, true}) {
        // boEdit is captured by value because the lambda runs long after this loop has ended.
        Timed(benchmark::RegisterBenchmark(boEdit ? "workdialog/count_totals/500_edit_mode"
                                                  : "workdialog/count_totals/500",
                                           [boEdit](benchmark::State& state) {
                                               Fixture f(500, boEdit);
                                               f.d->WorkTabBar()->setCurrentIndex(1);
                                               Settle();
                                               // Taken after the switch has settled, so databases
                                               // opened while showing the work are left out. The
                                               // difference is a sum over all iterations, not an
                                               // average: one opening per iteration would show as
                                               // 21.
                                               const quint64 llBefore = tessel::records::ScopedOpenCount();
                                               int counts[7] = {};
                                               int iTotal = 0;
                                               for (auto _ : state) {
                                                   const auto start = Clock::now();
                                                   iTotal = f.d->CountWorkTotal(f.pLarge, counts);
                                                   f.d->repaint();
                                                   state.SetIterationTime(SecondsSince(start));
                                               }
                                               state.counters["total"] = iTotal;
                                               state.counters["db_connections"] =
                                                   double(tessel::records::ScopedOpenCount() - llBefore);
                                           }))
            ->Iterations(21);
    }
}

void RegisterSteps()
{
    Timed(benchmark::RegisterBenchmark("workdialog/copies_step", [](benchmark::State& state) {
              Fixture f(50);
              f.d->WorkTabBar()->setCurrentIndex(1);
              f.SelectOnly({2});
              Settle();
              int i = 0;
              tessel::bench::workdialog::StepCounters counters(f.d);
              for (auto _ : state) {
                  // The counters are read outside the clock's start and stop, so reading them adds
                  // nothing to the wall time.
                  counters.Begin();
                  const auto start = Clock::now();
                  // Alternates +1 and -1, starting with +1, so the copies do not drift: 21
                  // iterations make 11 steps up and 10 down.
                  f.d->ChangeItemCopies(i++ % 2 ? -1 : 1, false, 2);
                  Settle();
                  state.SetIterationTime(SecondsSince(start));
                  counters.End();
              }
              counters.Report(state);
          }))
        ->Iterations(21);
    Timed(benchmark::RegisterBenchmark("workdialog/function_step/first_100", [](benchmark::State& state) {
        for (auto _ : state) {
            // Built inside the loop because the records are created by the first press; a second
            // press on the same fixture would measure the other case.
            Fixture f(100);
            f.d->WorkTabBar()->setCurrentIndex(1);
            for (int i = 0; i < 100; ++i)
                f.pLarge->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, true);
            Settle();
            const auto start = Clock::now();
            f.d->AdjustSelectedByCode(8);
            Settle();
            state.SetIterationTime(SecondsSince(start));
        }
    }));
    Timed(benchmark::RegisterBenchmark("workdialog/function_step/next_100", [](benchmark::State& state) {
              Fixture f(100);
              f.d->WorkTabBar()->setCurrentIndex(1);
              for (int i = 0; i < 100; ++i)
                  f.pLarge->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, true);
              // This untimed press creates the records, so the loop measures only presses on
              // pictures that already have them.
              f.d->AdjustSelectedByCode(8);
              Settle();
              int i = 0;
              tessel::bench::workdialog::StepCounters counters(f.d);
              for (auto _ : state) {
                  counters.Begin();
                  const auto start = Clock::now();
                  // The codes alternate starting with 8, which over 11 iterations gives six
                  // presses of 8 and five of 9.
                  f.d->AdjustSelectedByCode(i++ % 2 ? 9 : 8);
                  Settle();
                  state.SetIterationTime(SecondsSince(start));
                  counters.End();
              }
              counters.Report(state);
          }))
        ->Iterations(11);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come before
    // it. A non-empty value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESSEL_BENCH_SOURCE_DIR "/scripts/headless/screen-1280x1024.json");
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", tessel::bench::ProgramFolder().toLocal8Bit());
    QApplication app(argc, argv);
    tessel::test::MessageRecorderScope messages;
    RegisterShow();
    RegisterCounting();
    RegisterSteps();
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    // Called before main returns, while app is still alive.
    ReleasePaintFixtures();
    for (const QString& strText : messages.texts())
        std::fprintf(stderr, "message: %s\n", qPrintable(strText));
    // Recorded messages are printed but do not change the exit code.
    return iResult;
}
