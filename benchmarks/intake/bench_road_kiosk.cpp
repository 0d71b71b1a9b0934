// Kiosk road benchmark: kiosk orders from the moment their
// upload is complete in the incoming folder to the last finish marker and
// the orders' move into the printed backup, through the driver's --kiosk
// path: 200 pictures of 3000 x 2000 in two orders (4x6 and 6x8), one for
// each of two printers (a kiosk work prints on the printer of its first
// choice, so one order would keep the second printer idle): the figure
// "road/kiosk/printers:2", one road a repetition (three), the median of its
// wall time, with the counters units_per_s, s_per_unit and peak_MB (the
// process's peak resident memory during the road: its high-water mark is
// reset when the road starts). The same order
// with the kiosk's composed scene file of every picture (the pages are the
// scenes' renderings): "road/kiosk/printers:2/scenes".
// TESSEL_BENCH_PICTURES changes the number of pictures. With
// TESSEL_BENCH_UPLOAD=DIR the program only uploads the plain road's orders
// into DIR (TESSEL_BENCH_SCENES=1: with their scene files) and prints the
// tessel_road arguments that print them, so that the same road can be timed
// through the program itself:
//
//     build/bench/bench_road_kiosk
//     TESSEL_BENCH_UPLOAD=/tmp/k build/bench/bench_road_kiosk | xargs build/bin/tessel_road

#include "BenchSupport.h"
#include "CKvMonScene5.h"
#include "KioskOrders.h"
#include "MemoryPolicy.h"
#include "RoadDriver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

using namespace tessel::road;

namespace {

int g_iPictures = 200;
QString g_strRoot;

// A kiosk's composed scene of a picture: a page of its size with the
// picture filling it.
bool WriteKioskScene(const QString& strPicture, const QString& strScene)
{
    QImage picture(strPicture);
    if (picture.isNull())
        return false;
    auto* pScene = tessel::bench::CreatePlugin<CKvMonScene5>("CKvMonScene5");
    if (!pScene)
        return false;
    pScene->InitialMont(300.0f, 0, picture.width(), picture.height(), 0, 0);
    pScene->CreateImageFromQImage(nullptr, &picture, 5, 0, 1, 0.0f, 0x3f, QString(), 0);
    const bool bSaved = pScene->SaveFile(strScene, true, 1, true, true, 160) == 1;
    tessel::bench::ReleasePlugin(pScene);
    return bSaved;
}

// The options of one kiosk road, with its two orders uploaded (with the
// kiosk's scene file of every picture when bScenes).
RoadOptions PrepareKioskRoad(int iPictures, const QString& strRoot, bool bScenes = false)
{
    static int s_iRun = 0;
    ++s_iRun;
    const QString strRun = QStringLiteral("%1/run%2").arg(strRoot).arg(s_iRun);
    RoadOptions options;
    options.strHome = strRun + QStringLiteral("/kiosk-home");
    options.strPrintJobFolder = strRun + QStringLiteral("/kiosk-jobs");
    options.strIncoming = strRun + QStringLiteral("/kiosk-incoming");
    options.bKiosk = true;
    options.iTimeoutSeconds = 3600;
    options.printers = {{QStringLiteral("SN-KIOSK-1"), {QStringLiteral("4x6")}},
                        {QStringLiteral("SN-KIOSK-2"), {QStringLiteral("6x8")}}};
    const int iHalf = iPictures / 2;
    for (int o = 0; o < 2; ++o) {
        tessel::test::KioskJob job;
        job.iPaperId = o == 0 ? 1 : 3;
        const int n = o == 0 ? iHalf : iPictures - iHalf;
        for (int k = 0; k < n; ++k) {
            const QString strName = QStringLiteral("k%1").arg(k, 3, 10, QLatin1Char('0'));
            job.pictures << tessel::test::KioskPicture{strName + QStringLiteral(".jpg"), 1,
                                                       bScenes ? strName + QStringLiteral(".kvs") : QString()};
        }
        const QString strData = QStringLiteral("bench%1").arg(o + 1);
        tessel::test::MakeKioskUpload(options.strIncoming, strData, {job}, {}, 3000);
        if (bScenes) {
            // One scene made, copied for every picture (the upload's pictures
            // are alike).
            const QString strFolder = options.strIncoming + QLatin1Char('/') + strData + QLatin1Char('/');
            WriteKioskScene(strFolder + QStringLiteral("k000.jpg"), strFolder + QStringLiteral("k000.kvs"));
            for (int k = 1; k < n; ++k)
                QFile::copy(strFolder + QStringLiteral("k000.kvs"),
                            strFolder + QStringLiteral("k%1.kvs").arg(k, 3, 10, QLatin1Char('0')));
        }
    }
    return options;
}

// The process's resident high-water mark starts again from what it holds
// now (Linux: "5" written to clear_refs), once the heaps have given back
// what the preparation of the road freed: the pictures and scenes this
// program made for the upload are not the road's.
void ResetPeakMemory()
{
    tessel::GiveBackFreedMemory();
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's resident high-water mark in MB (VmHWM), 0 when unknown.
double PeakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    while (std::getline(status, strLine))
        if (strLine.rfind("VmHWM:", 0) == 0)
            return std::stod(strLine.substr(6)) / 1024.0;
    return 0.0;
}

void BM_KioskRoad(benchmark::State& state, bool bScenes)
{
    RoadSummary summary;
    double dPeakMB = 0.0;
    for (auto _ : state) {
        // The upload is complete before the road starts, as a kiosk leaves it.
        state.PauseTiming();
        summary = RoadSummary();
        const RoadOptions options = PrepareKioskRoad(g_iPictures, g_strRoot, bScenes);
        ResetPeakMemory();
        state.ResumeTiming();
        if (RunRoad(options, &summary) != 0) {
            state.SkipWithError(qPrintable(QStringLiteral("kiosk road failed: ") + summary.strError));
            break;
        }
        dPeakMB = std::max(dPeakMB, PeakMemoryMB());
    }
    state.counters["peak_MB"] = dPeakMB;
    const int iUnits = summary.iPages;
    state.counters["units"] = iUnits;
    state.counters["orders_backed_up"] = summary.iBackedUp;
    state.counters["units_per_s"] = benchmark::Counter(iUnits, benchmark::Counter::kIsRate);
    state.counters["s_per_unit"] = benchmark::Counter(iUnits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_KioskRoad, plain, false)->Name("road/kiosk/printers:2")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_KioskRoad, scenes, true)->Name("road/kiosk/printers:2/scenes")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // The station's program folder holds the plug-ins and default files.
    tessel::bench::PrepareStationProgram();
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty("TESSEL_BENCH_PICTURES"))
        g_iPictures = qMax(2, qEnvironmentVariableIntValue("TESSEL_BENCH_PICTURES"));
    const QString strUpload = qEnvironmentVariable("TESSEL_BENCH_UPLOAD");
    if (!strUpload.isEmpty()) {
        const RoadOptions options = PrepareKioskRoad(g_iPictures, strUpload, qEnvironmentVariableIntValue("TESSEL_BENCH_SCENES") == 1);
        QStringList args{QStringLiteral("--home"), options.strHome, QStringLiteral("--print-job-folder"),
                         options.strPrintJobFolder, QStringLiteral("--incoming"), options.strIncoming};
        for (const RoadPrinter& printer : options.printers)
            args << QStringLiteral("--printer") << printer.strSerial + QLatin1Char(':') + printer.lstSizes.join(QLatin1Char(','));
        args << QStringLiteral("--kiosk") << QStringLiteral("--timeout") << QString::number(options.iTimeoutSeconds);
        std::printf("%s\n", qPrintable(args.join(QLatin1Char(' '))));
        return 0;
    }
    QTemporaryDir dir;
    g_strRoot = dir.path();
    return tessel::bench::RunBenchmarks(argc, argv);
}
