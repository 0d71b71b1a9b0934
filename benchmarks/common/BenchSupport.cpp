#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tessel::bench {

namespace {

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

bool ListingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--benchmark_list_tests" || arg == "--benchmark_list_tests=true" || arg == "--benchmark_list_tests=1")
            return true;
    }
    return false;
}

int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tessel::bench
