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
// The plain road also runs through the road driver program itself
// ("road/kiosk/printers:2/program": its start to its exit, with peak_MB
// its own resident high-water mark). With TESSEL_BENCH_BASELINE=DIR, the
// build folder of another tree (DIR/bin/tessel_road and its plug-ins), the
// same road through that build's program is its peer
// ("road/kiosk/printers:2/program/peer:baseline"), the repetitions of the
// two interleaved, each over orders uploaded afresh by this program:
//
//     TESSEL_BENCH_BASELINE=/path/to/other/build build/bench/bench_road_kiosk
//         --benchmark_filter=program --benchmark_enable_random_interleaving=true
//
// (one command line)
//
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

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

// The road driver's command line for a prepared road.
QStringList RoadArguments(const RoadOptions& options)
{
    QStringList args{QStringLiteral("--home"), options.strHome, QStringLiteral("--print-job-folder"),
                     options.strPrintJobFolder, QStringLiteral("--incoming"), options.strIncoming};
    for (const RoadPrinter& printer : options.printers)
        args << QStringLiteral("--printer") << printer.strSerial + QLatin1Char(':') + printer.lstSizes.join(QLatin1Char(','));
    args << QStringLiteral("--kiosk") << QStringLiteral("--timeout") << QString::number(options.iTimeoutSeconds);
    return args;
}

struct ProgramRoad
{
    double dSeconds = -1.0; // start to exit; negative when it failed
    double dPeakMB = 0.0;   // the child's own resident high-water mark
    QString strError;
};

// One road through the road driver program of a program folder (its
// plug-ins beside it), from the program's start to its exit. Its answer
// goes to a file beside the road, which must tell every unit made.
ProgramRoad RunRoadProgram(const QString& strProgramFolder, const RoadOptions& options, int iUnits)
{
    ProgramRoad road;
    const QString strProgram = strProgramFolder + QStringLiteral("/tessel_road");
    const QString strAnswer = options.strHome + QStringLiteral(".answer.json");
    std::vector<std::string> args{strProgram.toStdString()};
    for (const QString& arg : RoadArguments(options))
        args.push_back(arg.toStdString());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p)
        if (std::string(*p).rfind("TESSEL_PROGRAM_DIR=", 0) != 0)
            env.emplace_back(*p);
    env.push_back("TESSEL_PROGRAM_DIR=" + strProgramFolder.toStdString());
    std::vector<char*> envp;
    for (std::string& one : env)
        envp.push_back(one.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string strOut = strAnswer.toStdString();
    posix_spawn_file_actions_addopen(&actions, 1, strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int iSpawn = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (iSpawn != 0) {
        road.strError = QStringLiteral("%1 does not start").arg(strProgram);
        return road;
    }
    int iStatus = 0;
    rusage usage{};
    if (wait4(pid, &iStatus, 0, &usage) != pid || !WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0) {
        road.strError = QStringLiteral("%1 failed").arg(strProgram);
        return road;
    }
    const double dSeconds = tessel::bench::SecondsSince(start);
    QFile answer(strAnswer);
    const QJsonObject summary =
        answer.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(answer.readAll()).object() : QJsonObject();
    if (summary.value(QStringLiteral("pages")).toInt() != iUnits ||
        summary.value(QStringLiteral("finished_folders")).toInt() != 2) {
        road.strError = QStringLiteral("%1 did not print every unit").arg(strProgram);
        return road;
    }
    road.dSeconds = dSeconds;
    road.dPeakMB = double(usage.ru_maxrss) / 1024.0;
    return road;
}

// The plain road through a program folder's road driver program.
void BM_KioskRoadProgram(benchmark::State& state, QString strProgramFolder)
{
    double dPeakMB = 0.0;
    for (auto _ : state) {
        const RoadOptions options = PrepareKioskRoad(g_iPictures, g_strRoot);
        const ProgramRoad road = RunRoadProgram(strProgramFolder, options, g_iPictures);
        if (road.dSeconds < 0) {
            state.SkipWithError(qPrintable(road.strError));
            break;
        }
        state.SetIterationTime(road.dSeconds);
        dPeakMB = std::max(dPeakMB, road.dPeakMB);
    }
    state.counters["peak_MB"] = dPeakMB;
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

void RegisterProgramRoads()
{
    auto configure = [](benchmark::internal::Benchmark* p) {
        p->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
    };
    configure(benchmark::RegisterBenchmark("road/kiosk/printers:2/program", BM_KioskRoadProgram,
                                           tessel::bench::ProgramFolder()));
    const QString strBaseline = qEnvironmentVariable("TESSEL_BENCH_BASELINE");
    if (!strBaseline.isEmpty())
        configure(benchmark::RegisterBenchmark("road/kiosk/printers:2/program/peer:baseline", BM_KioskRoadProgram,
                                               QDir(strBaseline).absoluteFilePath(QStringLiteral("bin"))));
}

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
        std::printf("%s\n", qPrintable(RoadArguments(options).join(QLatin1Char(' '))));
        return 0;
    }
    QTemporaryDir dir;
    g_strRoot = dir.path();
    RegisterProgramRoads();
    return tessel::bench::RunBenchmarks(argc, argv);
}
