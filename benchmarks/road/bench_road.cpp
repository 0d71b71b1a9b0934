// Print road benchmark, from the loading of the files to the last finish
// marker: "road/photos/printers:1" and "road/photos/printers:2" (the photos
// split into one work per printer), one road a repetition (ten), the wall
// time of the road (the station's start and end included), with the
// counters units_per_s and s_per_unit. Besides the mean and the median the
// run prints its spread: the fastest and the slowest road and the slowest
// over the median ("slowest_over_median", 1.3 at most when no road falls
// into a slow mode).
//
// The photos are distinct camera pictures: half of 3000 x 2000, half of
// 6000 x 4000, every fourth one turned by its EXIF orientation. 60 photos
// by default; TESSEL_BENCH_PHOTOS changes that.
//
//     build/bench/bench_road
//
// The counter minor_faults is the page faults of the road: a road that maps
// and unmaps its pictures' pixels per unit shows many times the faults of
// one that reuses them, whatever else runs on the machine.
//
// Run it pinned to one core (taskset -c 0) for the one-core figures.

#include "BenchSupport.h"
#include "C837MiniLab.h"
#include "PhotoFiles.h"
#include "RoadDriver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <sys/resource.h>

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
    // Each road's folders go, so that the disk holds one road at a time.
    QDir(options.strHome).removeRecursively();
    QDir(options.strPrintJobFolder).removeRecursively();
    return iResult == 0;
}

void MakePhotos();

void BM_Road(benchmark::State& state)
{
    MakePhotos();
    const int iPrinters = int(state.range(0));
    int iUnits = 0;
    auto minorFaults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_minflt);
    };
    double dFaults = 0.0;
    for (auto _ : state) {
        QString strError;
        const double dBefore = minorFaults();
        const bool bOk = Run(g_lstPhotos, iPrinters, g_strRoot, &iUnits, &strError);
        dFaults += minorFaults() - dBefore;
        if (!bOk) {
            state.SkipWithError(qPrintable(QStringLiteral("road failed: ") + strError));
            break;
        }
    }
    state.counters["units"] = iUnits;
    state.counters["minor_faults"] = dFaults;
    state.counters["units_per_s"] = benchmark::Counter(iUnits, benchmark::Counter::kIsRate);
    state.counters["s_per_unit"] = benchmark::Counter(iUnits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double Slowest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }
double SlowestOverMedian(const std::vector<double>& v)
{
    if (v.empty())
        return 0.0;
    std::vector<double> sorted(v);
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double dMedian = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    return dMedian > 0.0 ? sorted.back() / dMedian : 0.0;
}

BENCHMARK(BM_Road)->Name("road/photos")->ArgName("printers")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)
    ->ComputeStatistics("fastest", Fastest)->ComputeStatistics("slowest", Slowest)
    ->ComputeStatistics("slowest_over_median", SlowestOverMedian, benchmark::kPercentage);

// A distinct camera picture: the shared photo-like picture, shifted and
// tinted by its number, with the number written into it.
QImage CameraPicture(int iNumber, int w, int h)
{
    QImage image = tessel::bench::MakePhoto(w, h);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromHsv((iNumber * 37) % 360, 120, 200, 60));
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(h / 8);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(iNumber));
    painter.end();
    return image;
}


// The photos are made on the first run, so that listing the figures costs
// nothing.
void MakePhotos()
{
    if (!g_lstPhotos.isEmpty())
        return;
    static QTemporaryDir dir;
    const int iPhotos = qEnvironmentVariableIsEmpty("TESSEL_BENCH_PHOTOS")
                            ? 60
                            : qMax(2, qEnvironmentVariableIntValue("TESSEL_BENCH_PHOTOS"));
    g_strRoot = dir.path();
    QDir().mkpath(dir.filePath(QStringLiteral("photos")));
    for (int i = 0; i < iPhotos; ++i) {
        const bool bLarge = i % 2 == 1;
        const QImage picture = CameraPicture(i, bLarge ? 6000 : 3000, bLarge ? 4000 : 2000);
        const QString strPath = dir.filePath(QStringLiteral("photos/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        // Every fourth photo is stored on its side with its EXIF orientation.
        const QByteArray jpeg = i % 4 == 3
                                    ? tessel::test::MakeExifJpeg(picture.transformed(QTransform().rotate(-90)), 6, QImage())
                                    : tessel::test::EncodeJpeg(picture);
        tessel::test::WriteBytes(strPath, jpeg);
        g_lstPhotos << strPath;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The station's program folder holds the plug-ins and default files.
    tessel::bench::PrepareStationProgram();
    QApplication app(argc, argv);
    return tessel::bench::RunBenchmarks(argc, argv);
}
