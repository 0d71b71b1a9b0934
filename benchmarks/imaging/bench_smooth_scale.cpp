// Smooth scaling benchmark: the scalings of the print units of a 3000 x
// 2000 kiosk picture (to 1.5 times the page's long side where that is
// smaller, then to the photo layer's size on the page), by the station's
// scaler on one core: "imaging/smooth_scale/<from>_to_<to>", beside
// QImage's own smooth scaling of the same picture to the same size in the
// same run (".../peer:qimage", its pooled threads bound to the same core).
// Wall time of one scaling, three a repetition, five repetitions, the median.
//
//   taskset -c 0 build/bench/bench_smooth_scale [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "KvSmoothScale.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <memory>
#include <string>

namespace {

void Register(const std::string& strFigure, std::shared_ptr<QImage> pSrc, int w, int h)
{
    tessel::bench::RunFigure(
        strFigure,
        [pSrc, w, h] {
            const auto start = std::chrono::steady_clock::now();
            const QImage out = kvimaging::SmoothScaled(*pSrc, w, h);
            const double s = tessel::bench::SecondsSince(start);
            return out.isNull() ? -1.0 : s;
        },
        "no picture", double(w) * h)
        ->Iterations(3);
    tessel::bench::RunFigure(
        strFigure + "/peer:qimage",
        [pSrc, w, h] {
            const auto start = std::chrono::steady_clock::now();
            const QImage out = pSrc->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const double s = tessel::bench::SecondsSince(start);
            return out.isNull() ? -1.0 : s;
        },
        "no picture", double(w) * h)
        ->Iterations(3);
}

} // namespace

int main(int argc, char** argv)
{
    tessel::bench::PrepareOneCoreProgram();
    QGuiApplication app(argc, argv);
    struct Step
    {
        int sw, sh, w, h;
    };
    // 3000 x 2000 to 2766 x 1844: a 4x6 unit's picture to 1.5 times the
    // page's long side, and a 6x8 unit's picture to its layer; 2766 x 1844
    // to 1860 x 1240: the 4x6 unit's picture to its layer.
    const Step steps[] = {{3000, 2000, 2766, 1844}, {2766, 1844, 1860, 1240}};
    for (const Step& s : steps) {
        auto pSrc = std::make_shared<QImage>(
            tessel::bench::MakePhoto(s.sw, s.sh).convertToFormat(QImage::Format_RGB32));
        const std::string strFigure = "imaging/smooth_scale/" + std::to_string(s.sw) + "x" + std::to_string(s.sh) +
                                      "_to_" + std::to_string(s.w) + "x" + std::to_string(s.h);
        Register(strFigure, pSrc, s.w, s.h);
    }
    return tessel::bench::RunBenchmarks(argc, argv);
}
