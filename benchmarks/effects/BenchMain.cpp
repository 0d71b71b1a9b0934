// The effect benchmark: every registered operation (BenchTable.h) on the
// page sizes of the print sizes 8x12 (3636 x 2464) and 4x6 (1844 x 1240),
// on one core, as Google Benchmark figures:
//   effects/<operation>/<size>                 the effect (processor time)
//   effects/memcpy/<size>                      a plain copy of the page, the
//                                              limit of one table pass
//   effects/<operation>/<size>/peer:<library>  the comparable MagickWand or
//                                              libvips operation, where
//                                              installed, in the same run
// Each figure is one operation per iteration, nine repetitions, the median
// reported; the time is the process's processor time of the operation alone
// (manual time), so the copies that prepare it are not counted.
// The operation's result code is the counter "result". Pin it to one core:
//
//   taskset -c 0 build/bench/bench_effects [--benchmark_filter=REGEX]
//       [--benchmark_repetitions=N] [--benchmark_enable_random_interleaving=true]
//
// TESSEL_EFFECTS_BASELINE=1 runs the effects without their AVX2 loops,
// TESSEL_BENCH_NO_PEERS=1 leaves the peers out (for a profiler),
// TESSEL_BENCH_PEERS=vips or magick registers that library only.

#include "BenchPeers.h"
#include "BenchSupport.h"
#include "BenchTable.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

std::vector<BenchOp>& BenchOps()
{
    static std::vector<BenchOp> s_ops;
    return s_ops;
}

namespace {

constexpr int kRepetitions = 9;

struct Page
{
    QSize size;
    std::string strName;
    QImage photo;
    QImage green;
};

std::string Name(const QString& str)
{
    std::string s = str.toStdString();
    for (char& c : s) {
        if (c == ' ')
            c = '_';
    }
    return s;
}

void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
}

void Register(const std::shared_ptr<Page>& page)
{
    const std::string strSize = "/" + page->strName;
    Configure(benchmark::RegisterBenchmark(("effects/memcpy" + strSize).c_str(), [page](benchmark::State& state) {
        const QImage& from = page->photo;
        QImage to = from.copy();
        for (auto _ : state) {
            const double t = tessel::bench::ProcessSeconds();
            std::memcpy(to.bits(), from.constBits(), size_t(from.sizeInBytes()));
            state.SetIterationTime(tessel::bench::ProcessSeconds() - t);
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * from.sizeInBytes());
    }));
    for (const BenchOp& op : BenchOps()) {
        const std::string strFigure = "effects/" + Name(op.strName) + strSize;
        Configure(benchmark::RegisterBenchmark(strFigure.c_str(), [page, op](benchmark::State& state) {
            const QImage& base = op.picture == BenchPicture::GreenScreen ? page->green : page->photo;
            int iResult = 0;
            for (auto _ : state) {
                state.PauseTiming();
                QImage src = base.copy();
                QImage dst = base.copy();
                state.ResumeTiming();
                const double t = tessel::bench::ProcessSeconds();
                iResult = op.run(&src, &dst);
                state.SetIterationTime(tessel::bench::ProcessSeconds() - t);
            }
            state.counters["result"] = iResult;
        }));
        if (op.strPeer.isEmpty())
            continue;
        // The peers right after the effect: the same run, the same load.
        for (const BenchPeerOp& peer : BenchPeersFor(op.strPeer)) {
            const std::string strPeer = strFigure + "/peer:" + peer.strLibrary.toStdString();
            Configure(benchmark::RegisterBenchmark(strPeer.c_str(), [page, op, peer](benchmark::State& state) {
                const QImage& base = op.picture == BenchPicture::GreenScreen ? page->green : page->photo;
                for (auto _ : state) {
                    const double ms = peer.run(base);
                    if (ms < 0) {
                        state.SkipWithError("the peer operation failed");
                        break;
                    }
                    state.SetIterationTime(ms / 1000.0);
                }
                state.SetLabel(peer.strWhat.toStdString());
            }));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
#if !TESSEL_BENCH_HAVE_MAGICK
    std::fprintf(stderr, "bench_effects: MagickWand was not found when this was built; its peers are left out\n");
#endif
#if !TESSEL_BENCH_HAVE_VIPS
    std::fprintf(stderr, "bench_effects: libvips was not found when this was built; its peers are left out\n");
#endif
    BenchPeersInit();
    for (const QSize& size : {QSize(3636, 2464), QSize(1844, 1240)}) {
        auto page = std::make_shared<Page>();
        page->size = size;
        page->strName = size.width() == 3636 ? "8x12" : "4x6";
        page->photo = tessel::bench::MakePhoto(size.width(), size.height());
        page->green = tessel::bench::MakeGreenScreen(size.width(), size.height());
        Register(page);
    }
    return tessel::bench::RunBenchmarks(argc, argv);
}
