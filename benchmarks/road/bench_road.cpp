// Print road benchmark, from the loading of the files to the last finish
// marker: "road/photos/printers:1" and "road/photos/printers:2" (the photos
// split into one work per printer), one road a repetition (three), the
// median of the road's wall time (the station's start and end included), with the counters units_per_s and
// s_per_unit. 100 photos of 3000 x 2000; TESSEL_BENCH_PHOTOS changes that.
//
//     build/bench/bench_road
//
// Run it pinned to one core (taskset -c 0) for the one-core figures.

#include "BenchSupport.h"
#include "C837MiniLab.h"
#include "PhotoFiles.h"
#include "RoadDriver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace tessel::road;

namespace {

QStringList g_lstPhotos;
QString g_strRoot;

// One road with iPrinters printers; false (with the reason) when it failed.
bool Run(const QStringList& lstPhotos, int iPrinters, const QString& strRoot, int* piUnits, QString* pstrError)
{
    RoadOptions options;
    static int s_iRun = 0;
    ++s_iRun;
    options.strHome = strRoot + QStringLiteral("/home%1-%2").arg(iPrinters).arg(s_iRun);
    options.strPrintJobFolder = strRoot + QStringLiteral("/jobs%1-%2").arg(iPrinters).arg(s_iRun);
    options.iTimeoutSeconds = 3600;
    for (int i = 0; i < iPrinters; ++i)
        options.printers.append({QStringLiteral("SN-BENCH-%1").arg(i + 1), {QStringLiteral("4x6")}});
    const int iShare = (lstPhotos.size() + iPrinters - 1) / iPrinters;
    options.lstFiles = lstPhotos.mid(0, iShare);
    // The other printers' works are loaded and queued with the first.
    auto hook = [&](C837MiniLab& station) {
        for (int i = 1; i < iPrinters; ++i) {
            MINILAB_SELECT_PRINTER_INFO choice;
            choice.strPrinterKey = options.printers.at(i).strSerial;
            choice.iPaperGroup = 1;
            station.loadFiles(lstPhotos.mid(i * iShare, iShare), {choice}, false);
            station.priorityPrint(false, station.EditWorks().last());
        }
    };
    RoadSummary summary;
    const int iResult = RunRoad(options, &summary, hook);
    *piUnits = summary.iPages;
    *pstrError = summary.strError;
    return iResult == 0;
}

void BM_Road(benchmark::State& state)
{
    const int iPrinters = int(state.range(0));
    int iUnits = 0;
    for (auto _ : state) {
        QString strError;
        if (!Run(g_lstPhotos, iPrinters, g_strRoot, &iUnits, &strError)) {
            state.SkipWithError(qPrintable(QStringLiteral("road failed: ") + strError));
            break;
        }
    }
    state.counters["units"] = iUnits;
    state.counters["units_per_s"] = benchmark::Counter(iUnits, benchmark::Counter::kIsRate);
    state.counters["s_per_unit"] = benchmark::Counter(iUnits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Road)->Name("road/photos")->ArgName("printers")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The station's program folder holds the plug-ins and default files.
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", TESSEL_BENCH_BIN_DIR);
    QApplication app(argc, argv);
    const int iPhotos = qEnvironmentVariableIsEmpty("TESSEL_BENCH_PHOTOS")
                            ? 100
                            : qMax(2, qEnvironmentVariableIntValue("TESSEL_BENCH_PHOTOS"));
    QTemporaryDir dir;
    g_strRoot = dir.path();
    QDir().mkpath(dir.filePath(QStringLiteral("photos")));
    const QImage picture = tessel::test::MakePicture(3000, 2000, QColor(40, 120, 200));
    const QByteArray jpeg = tessel::test::EncodeJpeg(picture);
    for (int i = 0; i < iPhotos; ++i) {
        const QString strPath = dir.filePath(QStringLiteral("photos/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        tessel::test::WriteBytes(strPath, jpeg);
        g_lstPhotos << strPath;
    }
    return tessel::bench::RunBenchmarks(argc, argv);
}
