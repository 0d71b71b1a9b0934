// The GUI thread's longest stall (tessel::bench::CStallMeter: the largest
// gap between two ticks of a 2 ms timer in the GUI thread) during the
// print-service check that follows "Ok" in the reconnect prompt (Google
// Benchmark, manual time in ms = the longest stall of the run; five
// repetitions, the median):
//   gui/stall/print_service_check   no print service: the service's program
//                                   is there but nothing answers on its
//                                   port, so the check starts it and polls
//                                   it every time; the probe controller the
//                                   station uses without systemd
// Each figure also reports check_ms, the time of the whole check.
//
//     build/bench/bench_service_stall [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "C837MiniLab.h"
#include "ProgramLaunch.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "ServiceControl.h"
#include "StallMeter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTimeoutMs = 120000;

std::unique_ptr<C837MiniLab> g_pStation;
QString g_strService;
quint16 g_uiPort = 0;

// A loopback port on which nothing listens: taken and given back at once.
quint16 FreePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 uiPort = server.serverPort();
    server.close();
    return uiPort;
}

void PrintServiceCheck(benchmark::State& state)
{
    // Every controller the check makes is the probe over the stand-in
    // program and the silent port.
    tessel::SetServiceControllerFactory([](const QString&) -> std::unique_ptr<tessel::IServiceController> {
        return std::make_unique<tessel::ProbeServiceController>(g_strService, g_uiPort);
    });
    // The stand-in service is recorded, not started.
    tessel::SetLaunchRecorder([](const tessel::LaunchRecord&) { return true; });
    // The check of an installed service asks nothing; a box would be
    // answered at once and spoil the figure.
    int iPrompts = 0;
    tessel::ScopedPromptScript script([&iPrompts](QDialog* pDialog) {
        ++iPrompts;
        pDialog->reject();
    });
    double dCheckMs = 0;
    int iRuns = 0;
    for (auto _ : state) {
        bool bDone = false;
        const tessel::bench::StallRun run = tessel::bench::MeasureStall(
            [&bDone] {
                g_pStation->CheckPrintService();
                bDone = true;
            },
            [&bDone] { return bDone; }, kTimeoutMs);
        if (!run.boDone || iPrompts > 0) {
            state.SkipWithError(iPrompts > 0 ? "the service check showed a box" : "the service check did not end in time");
            break;
        }
        state.SetIterationTime(run.dStallMs / 1000.0);
        dCheckMs += run.dSeconds * 1000.0;
        ++iRuns;
    }
    if (iRuns > 0)
        state.counters["check_ms"] = dCheckMs / iRuns;
    tessel::SetLaunchRecorder(tessel::LaunchRecorder());
    tessel::SetServiceControllerFactory(tessel::ServiceControllerFactory());
}

bool Prepare(const QString& strRoot)
{
    tessel::road::RoadOptions options;
    options.strHome = strRoot + QStringLiteral("/home");
    options.strPrintJobFolder = strRoot + QStringLiteral("/jobs");
    options.printers = {{QStringLiteral("SN-STALL"), {QStringLiteral("4x6")}}};
    QString strError;
    if (!tessel::road::PrepareRoadPlaces(options, &strError)) {
        std::fprintf(stderr, "%s\n", qPrintable(strError));
        return false;
    }
    // The service's program: an executable file that serves nothing.
    g_strService = strRoot + QStringLiteral("/kelv-print-service");
    QFile program(g_strService);
    if (!program.open(QIODevice::WriteOnly) || program.write("#!/bin/sh\nexit 0\n") < 0)
        return false;
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_uiPort = FreePort();
    if (g_uiPort == 0)
        return false;
    g_pStation = std::make_unique<C837MiniLab>(0, 0, QString());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The station's screen of 1280 x 1024, which its start-up check accepts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESSEL_SOURCE_DIR "/scripts/headless/screen-1280x1024.json");
    tessel::bench::PrepareOneCoreProgram();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!tessel::bench::ListingOnly(argc, argv) && !Prepare(dir.path()))
        return 1;
    benchmark::RegisterBenchmark("gui/stall/print_service_check", PrintServiceCheck)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    g_pStation.reset();
    return iResult;
}
