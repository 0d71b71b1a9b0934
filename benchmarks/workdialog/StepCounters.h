#ifndef WORK_DIALOG_STEP_COUNTERS_H
#define WORK_DIALOG_STEP_COUNTERS_H

// The work dialog benchmark's counters of a step figure beside its wall
// time, per step: "cpu_ms", the processor time of the whole process (the
// item list's reader threads included), "gui_cpu_ms", that of the thread
// running the step, and "composes", the cells composed through the scene.

#include "BenchSupport.h"
#include "CKVWorkImageDlg5.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace tessel::bench::workdialog {

struct StepCounters
{
    explicit StepCounters(CKVWorkImageDlg5* p) : d(p) {}
    static double ThreadSeconds()
    {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
    void Begin()
    {
        dThreadStart = ThreadSeconds();
        dCpuStart = tessel::bench::ProcessSeconds();
        iComposesStart = d->CellComposeCount();
    }
    void End()
    {
        dCpu += tessel::bench::ProcessSeconds() - dCpuStart;
        dThread += ThreadSeconds() - dThreadStart;
        iComposes += d->CellComposeCount() - iComposesStart;
    }
    void Report(benchmark::State& state) const
    {
        state.counters["cpu_ms"] = benchmark::Counter(1000.0 * dCpu, benchmark::Counter::kAvgIterations);
        state.counters["gui_cpu_ms"] = benchmark::Counter(1000.0 * dThread, benchmark::Counter::kAvgIterations);
        state.counters["composes"] = benchmark::Counter(iComposes, benchmark::Counter::kAvgIterations);
    }
    CKVWorkImageDlg5* d;
    double dCpuStart = 0;
    double dCpu = 0;
    double dThreadStart = 0;
    double dThread = 0;
    int iComposesStart = 0;
    int iComposes = 0;
};

} // namespace tessel::bench::workdialog

#endif
