// The colour-mapping benchmark: each mapper converts a photo-like page of
// the print sizes 4x6 (1844 x 1240) and 8x12 (3636 x 2464), 3-byte source,
// interleaved ink output, on one core. Prints the best of the timed runs in
// milliseconds and the megapixels per second. The reference row is a plain
// 33-cube trilinear lookup, written here, for the table mapper to be
// measured against.
//
//   build/bench/bench_colourmap [runs]   (default 5)

#include "CClrMapDoc.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

uint32_t s_seed = 1;
int Noise(int n)
{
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
    std::vector<uint8_t> t(107813, 0);
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r) {
                const size_t o = 3 * size_t(1089 * b + 33 * g + r);
                t[o] = uint8_t(std::min(255, r * 7 + g));
                t[o + 1] = uint8_t(std::min(255, g * 7 + b));
                t[o + 2] = uint8_t(std::min(255, b * 7 + r));
            }
    unsigned s = 0;
    for (size_t i = 0; i < 107811; ++i)
        s += t[i];
    if ((s & 1) == 0) {
        t[107812] = 1;
        ++s;
    }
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
            const int v[3] = {s[2], s[1], s[0]};
            int c[3], f[3];
            for (int k = 0; k < 3; ++k) {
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

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const std::vector<uint8_t> table = MakeTable();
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

    std::printf("%-42s %-11s %10s %10s\n", "mapper", "size", "ms", "MP/s");
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const uint32_t stride = uint32_t((w * 3 + 3) / 4 * 4);
        const std::vector<uint8_t> src = MakePhoto(w, h, stride);
        std::vector<uint8_t> dst(size_t(stride) * h * 2);
        const double mp = double(w) * h / 1e6;
        auto report = [&](const std::string& name, const std::function<void()>& run) {
            double best = -1.0;
            for (int k = 0; k < runs; ++k) {
                QElapsedTimer t;
                t.start();
                run();
                const double ms = double(t.nsecsElapsed()) / 1e6;
                if (best < 0 || ms < best)
                    best = ms;
            }
            std::printf("%-42s %4dx%-6d %10.1f %10.1f\n", name.c_str(), w, h, best, mp / (best / 1000.0));
            std::fflush(stdout);
        };
        report("reference: trilinear 33-cube lookup", [&] {
            TrilinearLookup(table.data(), src.data(), dst.data(), stride, w, h, stride);
        });
        for (const Row& row : rows) {
            CClrMapDoc doc;
            QByteArray folder = dir.path().toLocal8Bit();
            doc.CMSetModelTypeMode(row.model, row.media, row.userMode);
            doc.CMSetTablePath(folder.data());
            doc.CMSetColorMode(row.colorMode);
            report(row.name, [&] {
                doc.CMConvert(const_cast<uint8_t*>(src.data()), dst.data(), stride, uint32_t(w), uint32_t(h), 0);
            });
        }
    }
    return 0;
}
