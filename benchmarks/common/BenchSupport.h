#ifndef TESSEL_BENCH_SUPPORT_H
#define TESSEL_BENCH_SUPPORT_H

// Shared pieces of the benchmark programs (Google Benchmark):
// - the program folder of the build (plug-ins, skins, translations);
// - the synthetic pictures the image benchmarks work on;
// - the process's processor-time clock for figures of one core;
// - plug-in objects of the program folder;
// - RunBenchmarks: the main of a benchmark program (flags, run, shutdown).
// A figure of ours is named "<area>/<what>"; the peer it is compared with
// (an outside tool doing the same work in the same run) is named
// "<area>/<what>/peer:<tool>", so that scripts/bench.sh pairs them.

#include "KVTool5.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

namespace tessel::bench {

QString ProgramFolder();

// A photo-like picture: gradients, texture, sharp edges (ARGB32).
QImage MakePhoto(int w, int h);
// An ID photo on a green screen: skin-coloured head and shoulders (ARGB32).
QImage MakeGreenScreen(int w, int h);

// The processor time of the whole process (every thread included), in
// seconds: on a shared machine the time the scheduler gave to others is
// left out, for ours and the peers alike.
inline double ProcessSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A plug-in object of the program folder (its file name without the
// suffix), or null; released again with ReleasePlugin.
template <class T>
T* CreatePlugin(const char* pszName)
{
    CKVTool5 tool;
    return static_cast<T*>(tool.CreateRZ7Class(ProgramFolder() + QLatin1Char('/') + QString::fromLatin1(pszName)));
}

template <class T>
void ReleasePlugin(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

// Wall seconds since a steady-clock instant (for manual time).
inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A figure of one run a repetition, in manual time (ms): run returns the
// seconds of its step, or a negative value when the step failed (the figure
// then ends with SkipWithError(pszFailure)). dItems items a run are reported
// as items processed; with boPerItem the time is per item (the run's over
// dItems). Five repetitions unless the caller sets others.
benchmark::internal::Benchmark* RunFigure(const std::string& strName, std::function<double()> run,
                                          const char* pszFailure, double dItems = 0, bool boPerItem = false);

// Adds the 95th percentile ("p95") and the largest value ("max") to a
// figure's aggregates: for figures of one frame or step a repetition.
benchmark::internal::Benchmark* FrameStatistics(benchmark::internal::Benchmark* p);

// Wall seconds of an outside tool's run from its start to its end, or -1
// when it could not start, did not end within iTimeoutMs or failed. With
// boOneThread the tool is asked to use one thread (VIPS_CONCURRENCY=1).
double ToolSeconds(const QString& strProgram, const QStringList& args, int iTimeoutMs, bool boOneThread = false);

// Binds the process (and the threads it starts later) to the core it runs
// on, so a figure of one core is one also when not started by bench.sh.
void PinToOneCore();

// For a program that runs the station's code, before its application object:
// the offscreen platform unless another is set and the program folder named
// for the plug-ins (TESSEL_PROGRAM_DIR). Returns the program folder.
QString PrepareStationProgram();

// The same for a program of one-core figures on the station's widgets, with
// the process bound to one core.
QString PrepareOneCoreProgram();

// True when the command line only lists the figures
// (--benchmark_list_tests): a program then skips making its fixtures.
bool ListingOnly(int argc, char** argv);

// Initialises the library with the command line, runs the registered
// benchmarks and shuts down; the result of main.
int RunBenchmarks(int argc, char** argv);

} // namespace tessel::bench

#endif
