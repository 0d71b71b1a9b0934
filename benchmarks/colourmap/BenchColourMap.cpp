// The colour-mapping benchmark: each mapper converts a photo-like page of
// the print sizes 4x6 (1844 x 1240) and 8x12 (3636 x 2464), 3-byte source,
// interleaved ink output, on one core: the figures
// "colourmap/<mapper>/<size>", five repetitions, the median, with the pixels
// per second as items. The table mappers' peer
// ("colourmap/<mapper>/<size>/peer:trilinear33", in the same run) is a plain
// 33-cube trilinear lookup written here.
//
//   taskset -c 0 build/bench/bench_colourmap [--benchmark_filter=REGEX]

#include "CClrMapDoc.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Generator state shared by all Noise calls; MakePhoto resets it, so a given page size yields the
// same picture in every run.
uint32_t s_seed = 1;
int Noise(int n)
{
    // Unsigned arithmetic wraps by definition. The result comes from the upper 16 bits and lies in
    // 0 .. n - 1, so n must be positive.
    s_seed = s_seed * 1103515245u + 12345u;
    return int((s_seed >> 16) % uint32_t(n));
}

// Gradients with noise, so that nearly every pixel differs from the one
// before it (the mappers' one-pixel caches rarely help), and flat patches.
std::vector<uint8_t> MakePhoto(int w, int h, uint32_t stride)
{
    std::vector<uint8_t> img(size_t(stride) * h);
    s_seed = 1;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = img.data() + size_t(y) * stride;
        for (int x = 0; x < w; ++x, p += 3) {
            const int n = Noise(24);
            int r = x * 200 / w + n, g = y * 180 / h + n, b = (x + y) * 120 / (w + h) + 60 + n;
            // Patches are blocks of 97 x 89 pixels, for example block column 3, row 4. The noise
            // is drawn before this test, so patches do not shift the sequence for later pixels.
            if ((x / 97 + y / 89) % 7 == 0)
                r = g = b = 230;
            p[0] = uint8_t(std::min(b, 255));
            p[1] = uint8_t(std::min(g, 255));
            p[2] = uint8_t(std::min(r, 255));
        }
    }
    return img;
}

std::vector<uint8_t> MakeTable()
{
    // 33 * 33 * 33 nodes of 3 bytes make 107811, followed by two bytes that balance the checksum.
    std::vector<uint8_t> t(107813, 0);
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r) {
                // Red runs fastest, then green (33 nodes), then blue (1089 nodes). TrilinearLookup
                // relies on this order.
                const size_t o = 3 * size_t(1089 * b + 33 * g + r);
                t[o] = uint8_t(std::min(255, r * 7 + g));
                t[o + 1] = uint8_t(std::min(255, g * 7 + b));
                t[o + 2] = uint8_t(std::min(255, b * 7 + r));
            }
    unsigned s = 0;
    for (size_t i = 0; i < 107811; ++i)
        s += t[i];
    // The loop below needs s + 2k to equal 255 modulo 256, which only an odd s can satisfy. An
    // even sum is therefore made odd through the last byte.
    if ((s & 1) == 0) {
        t[107812] = 1;
        ++s;
    }
    // Finds the byte k for which the low byte of the whole sum is the complement of k: with s
    // ending in 1, k is 127, as 1 + 127 = 128 = 255 - 127.
    for (int k = 0; k < 256; ++k)
        if (((s + k) & 0xFF) == unsigned(255 - k)) {
            t[107811] = uint8_t(k);
            break;
        }
    return t;
}

// The reference: trilinear interpolation in a 33-cube, 8-bit weights, the
// same node layout and output order as the colour-table files.
void TrilinearLookup(const uint8_t* table, const uint8_t* src, uint8_t* dst, uint32_t stride, int w, int h,
                     uint32_t dstStride)
{
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + size_t(y) * stride;
        uint8_t* d = dst + size_t(y) * dstStride;
        for (int x = 0; x < w; ++x, s += 3, d += 3) {
            // Source pixels are stored blue, green, red; v, c and f run red, green, blue.
            const int v[3] = {s[2], s[1], s[0]};
            int c[3], f[3];
            for (int k = 0; k < 3; ++k) {
                // Cells are 8 levels wide, so 254 gives cell 31 with weight 6. 255 takes weight 8
                // instead of 7 to reach node 32 exactly, and the cell stays at 31 so that its
                // upper neighbour is still inside the table.
                c[k] = v[k] == 255 ? 31 : v[k] >> 3;
                f[k] = v[k] == 255 ? 8 : v[k] & 7;
            }
            const uint8_t* n = table + 3 * (1089 * c[2] + 33 * c[1] + c[0]);
            const int dr = 3, dg = 3 * 33, db = 3 * 1089;
            for (int k = 0; k < 3; ++k) {
                const int c00 = n[k] * (8 - f[0]) + n[dr + k] * f[0];
                const int c10 = n[dg + k] * (8 - f[0]) + n[dg + dr + k] * f[0];
                const int c01 = n[db + k] * (8 - f[0]) + n[db + dr + k] * f[0];
                const int c11 = n[db + dg + k] * (8 - f[0]) + n[db + dg + dr + k] * f[0];
                const int c0 = c00 * (8 - f[1]) + c10 * f[1];
                const int c1 = c01 * (8 - f[1]) + c11 * f[1];
                // The weights of each axis add up to 8, so the total is 512 and the shift by 9
                // divides it out. The result is complemented and the channel order reversed: a
                // node value of 255 becomes 0.
                d[2 - k] = uint8_t(255 - ((c0 * (8 - f[2]) + c1 * f[2]) >> 9));
            }
        }
    }
}

struct Row
{
    std::string name;
    uint32_t model;
    uint8_t media, userMode;
    int32_t colorMode;
};

constexpr int kRepetitions = 5;

struct Page
{
    int w = 0, h = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> src;
    std::vector<uint8_t> dst;
};

std::string Name(std::string s)
{
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

void Register(const std::string& strFigure, const std::shared_ptr<Page>& page, std::function<void()> run)
{
    // The lambda holds page and run by value because it is executed only after the registering
    // loop in main has ended; the shared pointer keeps the buffers alive.
    benchmark::RegisterBenchmark(strFigure.c_str(), [page, run](benchmark::State& state) {
        for (auto _ : state)
            run();
        // Widened to 64 bits before multiplying, since iterations times pixels can exceed an int.
        state.SetItemsProcessed(int64_t(state.iterations()) * page->w * page->h);
    })->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    // Removed with its table files when main returns, so they stay on disk while the benchmarks
    // run.
    QTemporaryDir dir;
    // Static, so that the reference lambda can use it without capturing it.
    static const std::vector<uint8_t> table = MakeTable();
    for (const char* name : {"/CMPPsf.bin", "/CMPPda.bin"}) {
        FILE* f = std::fopen((dir.path().toStdString() + name).c_str(), "wb");
        if (!f || std::fwrite(table.data(), 1, table.size(), f) != table.size())
            return 1;
        std::fclose(f);
    }
    const Row rows[] = {
        {"older mapper (model 5)", 5, 0, 5, 0},
        {"algorithmic 2002-09 (model 4)", 4, 0, 5, 1},
        {"algorithmic 2003-02 (model 3)", 3, 0, 5, 0},
        {"algorithmic 2003-02 lightness (model 9)", 9, 0, 5, 1},
        {"table (model 24)", 24, 0, 5, 1},
        {"table skin tone (model 3)", 3, 0, 1, 1},
        {"table, second plane set (model 24)", 24, 4, 5, 1},
    };
    const int sizes[][2] = {{1844, 1240}, {3636, 2464}};
    const QByteArray folder = dir.path().toLocal8Bit();
    // The registered lambdas keep raw pointers to these objects. Holding them by unique_ptr keeps
    // their addresses fixed as the vector grows, and they live until the run is over.
    std::vector<std::unique_ptr<CClrMapDoc>> docs;
    for (const auto& size : sizes) {
        auto page = std::make_shared<Page>();
        page->w = size[0];
        page->h = size[1];
        // Rows are rounded up to a multiple of 4 bytes; both widths already fit, 1844 giving 5532
        // and 3636 giving 10908.
        page->stride = uint32_t((page->w * 3 + 3) / 4 * 4);
        page->src = MakePhoto(page->w, page->h, page->stride);
        page->dst.resize(size_t(page->stride) * page->h * 2);
        const std::string strSize = "/" + std::to_string(page->w) + "x" + std::to_string(page->h);
        auto reference = [page] {
            TrilinearLookup(table.data(), page->src.data(), page->dst.data(), page->stride, page->w, page->h,
                            page->stride);
        };
        for (const Row& row : rows) {
            docs.push_back(std::make_unique<CClrMapDoc>());
            CClrMapDoc* pDoc = docs.back().get();
            // data() detaches this copy, so the setter gets a writable buffer and folder stays
            // unchanged.
            QByteArray path = folder;
            pDoc->CMSetModelTypeMode(row.model, row.media, row.userMode);
            pDoc->CMSetTablePath(path.data());
            pDoc->CMSetColorMode(row.colorMode);
            const std::string strFigure = "colourmap/" + Name(row.name) + strSize;
            Register(strFigure, page, [page, pDoc] {
                pDoc->CMConvert(page->src.data(), page->dst.data(), page->stride, uint32_t(page->w),
                                uint32_t(page->h), 0);
            });
            // A starts-with test: three of the seven rows match, which makes 10 benchmarks per
            // size. The peer reads the same source page and writes to the same output buffer as
            // its mapper.
            if (row.name.rfind("table", 0) == 0)
                Register(strFigure + "/peer:trilinear33", page, reference);
        }
    }
    return tessel::bench::RunBenchmarks(argc, argv);
}
