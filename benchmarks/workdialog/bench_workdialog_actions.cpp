// Work dialog benchmark, the crop steps, Print Page and Search (part of
// bench_workdialog; one core, manual wall time, the dialog shown offscreen
// with the 310 picture box of a 1680 x 1050 screen; "cpu_ms" is the
// process's processor time per step, "composes" the cells composed per
// step):
//   workdialog/drag_step           one mouse move dragging the crop frame of
//                                  a picture with adjustments, with its
//                                  redraw and log entry
//   workdialog/crop_step/move      one move button step
//   workdialog/crop_step/zoom      one zoom step
//   workdialog/crop_step/turn      one quarter turn
//   workdialog/page_print/6        Print Page on a page of six pictures
//                                  without records, until Print is emitted
//   workdialog/search_jump/500     a search jump in a work of 500 pictures

#include "BenchSupport.h"
#include "CKVTBMap5.h"
#include "CSearchDlg.h"
#include "KvEffectIds.h"
#include "PromptLayer.h"
#include "SavePicAgent.h"
#include "StepCounters.h"
#include "WorkDialogStation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsSceneMouseEvent>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using tessel::bench::SecondsSince;
using tessel::test::workdialog::Station;

constexpr int kRuns = 5;

void Flush()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A loose work of n pictures (4x6 and 6x8) in the wide dialog, with the
// saved-picture log on; picture 0 has a record with adjustments and a
// frame in the middle of the box, and is the only one selected.
struct CropFixture
{
    // The agent outlives the dialog: the dialog's destructor writes the
    // saves still queued (the steps' coalesced log entries) through it.
    CSavePicAgent agent;
    Station s;
    CKVWorkImageDlg5* d = nullptr;
    MINILAB_WORK_INFO* pWork = nullptr;

    explicit CropFixture(int n, bool boRecord = true)
    {
        agent.SetFolder(s.dir.path() + "/SavePic");
        QDir().mkpath(agent.Folder());
        agent.LoadHistory();
        s.info.pSavePicAgent = &agent;
        pWork = s.AddWork(QList<QSize>(n, QSize(1200, 800)), 1, 1 | 4, 1);
        for (int i = 0; i < 6 && i < n; ++i)
            pWork->pItemList->LoadItemThumb(i);
        if (boRecord) {
            MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
            CropRect(*p, 0) = QRectF(60, 80, 180, 120);
            p->szDownScale = QSize(310, 310);
            p->stImageRegion[0] = {155, 155, 310, 206.7, 0.0f};
            p->iD = -10;
            static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(p, IP_CHANNEL_LEVEL_3))->nVal = -5;
            static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(p, IP_CONTRAST))->nVal = 10;
            pWork->pItemList->SetItemAttribute(0, ITEM_ATTRI_SELECT, true);
        }
        d = s.Open(1680, 1050);
        d->show();
        Flush();
    }
};

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* p, int iIterations)
{
    return p->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iIterations)->Repetitions(kRuns)
        ->ReportAggregatesOnly(true);
}

void DragStep(benchmark::State& state)
{
    CropFixture f(6);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setPos(QPointF(150, 140));
    press.setScenePos(QPointF(150, 140));
    QMetaObject::invokeMethod(f.d, "OnItemPress", Q_ARG(QGraphicsSceneMouseEvent*, &press), Q_ARG(int, 0));
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setButtons(Qt::LeftButton);
    int i = 0;
    tessel::bench::workdialog::StepCounters counters(f.d);
    for (auto _ : state) {
        const QPointF p(150 + (i++ % 2 ? 0 : 3), 140);
        move.setPos(p);
        move.setScenePos(p);
        counters.Begin();
        const auto start = Clock::now();
        QMetaObject::invokeMethod(f.d, "OnItemMouseMove", Q_ARG(QGraphicsSceneMouseEvent*, &move), Q_ARG(int, -1));
        Flush();
        state.SetIterationTime(SecondsSince(start));
        counters.End();
    }
    counters.Report(state);
    state.counters["dragging"] = f.d->MoveItem() == 0;
    state.counters["target_ms"] = 16;
}

void CropStep(benchmark::State& state, int iKind)
{
    CropFixture f(6);
    int i = 0;
    tessel::bench::workdialog::StepCounters counters(f.d);
    for (auto _ : state) {
        const bool bOdd = i++ % 2;
        counters.Begin();
        const auto start = Clock::now();
        if (iKind == 0)
            f.d->MoveCropRect(1, bOdd ? 1 : 2);
        else if (iKind == 1)
            f.d->ZoomCropRect(bOdd ? -1 : 1);
        else
            f.d->RotateSelectedItem(true);
        Flush();
        state.SetIterationTime(SecondsSince(start));
        counters.End();
    }
    counters.Report(state);
    state.counters["target_ms"] = 16;
}

void PagePrint(benchmark::State& state)
{
    double dCpu = 0;
    int iEmitted = 0;
    int iPictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CropFixture f(6, false);
        Clock::time_point emitted;
        double dCpuAtEmit = 0;
        QObject::connect(f.d, &CKVWorkImageDlg5::Print, f.d,
                         [&](bool, MINILAB_WORK_INFO* pPage) {
                             dCpuAtEmit = tessel::bench::ProcessSeconds();
                             emitted = Clock::now();
                             ++iEmitted;
                             iPictures = pPage && pPage->pItemList ? pPage->pItemList->GetItemCnt() : 0;
                         });
        state.ResumeTiming();
        const double dCpuStart = tessel::bench::ProcessSeconds();
        const auto start = Clock::now();
        QMetaObject::invokeMethod(f.d, "OnPagePrintBtn");
        if (emitted < start) {
            state.SkipWithError("Print was not emitted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(emitted - start).count());
        dCpu += dCpuAtEmit - dCpuStart;
    }
    state.counters["cpu_ms"] = benchmark::Counter(1000.0 * dCpu, benchmark::Counter::kAvgIterations);
    state.counters["emitted"] = iEmitted;
    state.counters["pictures"] = iPictures;
    state.counters["target_ms"] = 150;
}

void SearchJump(benchmark::State& state)
{
    CropFixture f(500);
    int iAnswer = 0;
    tessel::ScopedPromptScript script([&iAnswer](QDialog* p) {
        static_cast<CSearchDlg*>(p)->m_iItemNumber = iAnswer;
        p->done(1);
    });
    int i = 0;
    tessel::bench::workdialog::StepCounters counters(f.d);
    for (auto _ : state) {
        iAnswer = i++ % 2 ? 14 : 490;
        counters.Begin();
        const auto start = Clock::now();
        QMetaObject::invokeMethod(f.d, "OnSearchBtn");
        Flush();
        state.SetIterationTime(SecondsSince(start));
        counters.End();
    }
    counters.Report(state);
    state.counters["target_ms"] = 30;
}

bool Register()
{
    Timed(benchmark::RegisterBenchmark("workdialog/drag_step", DragStep), 21);
    Timed(benchmark::RegisterBenchmark("workdialog/crop_step/move", CropStep, 0), 21);
    Timed(benchmark::RegisterBenchmark("workdialog/crop_step/zoom", CropStep, 1), 21);
    Timed(benchmark::RegisterBenchmark("workdialog/crop_step/turn", CropStep, 2), 21);
    Timed(benchmark::RegisterBenchmark("workdialog/page_print/6", PagePrint), 1);
    Timed(benchmark::RegisterBenchmark("workdialog/search_jump/500", SearchJump), 11);
    return true;
}

const bool g_registered = Register();

} // namespace
