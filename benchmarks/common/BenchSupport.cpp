/*
 * Makes input pictures, registers manually timed figures and sets up the process of a benchmark
 * program. RunFigure only registers a figure; its step runs later, inside RunBenchmarks, so set-up
 * and registration come first. The Prepare functions pass settings on through the environment,
 * which ProgramFolder reads anew at each call. The pictures use fixed noise seeds, so repeated
 * runs work on the same pixels.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QProcess>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <sched.h>

namespace tessel::bench {

namespace {

// A linear congruential generator in wrapping 32-bit arithmetic; the weaker low 16 bits are
// dropped. Results lie in 0 to n - 1, and n must not be 0. From seed 1, noise(24) shifts
// 1103527590 down to 16838 and returns 14.
struct Noise
{
    uint32_t seed;
    int operator()(int n)
    {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    }
};

} // namespace

QString ProgramFolder()
{
    const QByteArray env = qgetenv("TESSEL_PROGRAM_DIR");
    return env.isEmpty() ? QStringLiteral(TESSEL_BENCH_BIN_DIR) : QString::fromLocal8Bit(env);
}

QImage MakePhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    Noise noise{1};
    for (int y = 0; y < h; ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = noise(24);
            int r = x * 200 / w + n, g = y * 180 / h + n, b = (x + y) * 120 / (w + h) + 60 + n;
            // Flat tiles of 97 x 89 pixels: at x = 100, y = 540 the sum is 1 + 6 = 7, so the pixel
            // becomes 230 grey.
            if ((x / 97 + y / 89) % 7 == 0)
                r = g = b = 230;
            p[x] = qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
        }
    }
    return img;
}

QImage MakeGreenScreen(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    Noise noise{2};
    // At 600 x 800 the head is centred on (300, 320) with radii 100 and 160, and the body fills x
    // 101 to 499 below row 480.
    const int cx = w / 2, cy = h * 2 / 5, rx = w / 6, ry = h / 5;
    for (int y = 0; y < h; ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = noise(12);
            const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
            const bool head = dx * dx + dy * dy <= 1.0;
            const bool body = y > cy + ry && std::abs(x - cx) < w / 3;
            if (head)
                p[x] = qRgb(200 - n, 150 - n, 120 - n);
            else if (body)
                p[x] = qRgb(40 + n, 40 + n, 60 + n);
            else
                p[x] = qRgb(40 + n, 200 - n, 60 + n);
        }
    }
    return img;
}

benchmark::internal::Benchmark* RunFigure(const std::string& strName, std::function<double()> run,
                                          const char* pszFailure, double dItems, bool boPerItem)
{
    // Copied, because the lambda runs after this call has returned.
    const std::string strFailure = pszFailure;
    return benchmark::RegisterBenchmark(strName.c_str(), [run, strFailure, dItems, boPerItem](benchmark::State& state) {
        for (auto _ : state) {
            const double dSeconds = run();
            if (dSeconds < 0) {
                state.SkipWithError(strFailure.c_str());
                break;
            }
            state.SetIterationTime(boPerItem && dItems > 0 ? dSeconds / dItems : dSeconds);
        }
        // Per item, one iteration counts as one item, so the rate stays right: 50 items in 2 s
        // give 40 ms each and 25 items a second either way.
        if (dItems > 0)
            state.SetItemsProcessed(int64_t(double(state.iterations()) * (boPerItem ? 1.0 : dItems)));
    })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

benchmark::internal::Benchmark* FrameStatistics(benchmark::internal::Benchmark* p)
{
    return p
        ->ComputeStatistics("p95",
                            [](const std::vector<double>& v) {
                                std::vector<double> s(v);
                                std::sort(s.begin(), s.end());
                                // 200 values give index 190, the 191st smallest; five give index
                                // 4, the largest.
                                return s.empty() ? 0.0 : s[std::min(s.size() - 1, s.size() * 95 / 100)];
                            })
        ->ComputeStatistics("max", [](const std::vector<double>& v) {
            return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
        });
}

double ToolSeconds(const QString& strProgram, const QStringList& args, int iTimeoutMs, bool boOneThread)
{
    QProcess process;
    if (boOneThread) {
        // Starts from the full environment, since setProcessEnvironment replaces what the tool
        // would inherit, PATH included.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
    }
    const auto start = std::chrono::steady_clock::now();
    process.start(strProgram, args);
    // After a timeout the tool still runs; the QProcess destructor kills it on return.
    if (!process.waitForFinished(iTimeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return SecondsSince(start);
}

void PinToOneCore()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    const int iCore = sched_getcpu();
    // Core 0 stands in when the current core cannot be read.
    CPU_SET(iCore < 0 ? 0 : iCore, &one);
    sched_setaffinity(0, sizeof(one), &one);
}

QString PrepareStationProgram()
{
    // Qt reads this when the application object is built, so a later change has no effect.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString strProgram = ProgramFolder();
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", strProgram.toLocal8Bit());
    return strProgram;
}

QString PrepareOneCoreProgram()
{
    const QString strProgram = PrepareStationProgram();
    PinToOneCore();
    return strProgram;
}

// Call it before RunBenchmarks, whose Initialize takes the library's flags out of argv.
bool ListingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--benchmark_list_tests") && !arg.endsWith("=false") && !arg.endsWith("=0"))
            return true;
    }
    return false;
}

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Arguments left over after Initialize end the program with 1 before any figure runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tessel::bench
