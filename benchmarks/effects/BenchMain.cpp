// The effect benchmark: every registered operation on the page sizes of the
// print sizes 8x12 (3636 x 2464) and 4x6 (1844 x 1240), on one core.
// Prints, per operation and size, the median of the timed runs in
// milliseconds of processor time (BenchTimer), the same as a multiple of a plain memcpy of the picture (the
// limit of a table pass), and, where the outside libraries are installed,
// their comparable operation timed in the same runs and the ratio of the
// effect to the faster of them (below 1: the effect is faster). Pin it to
// one core: taskset -c N build/bench/bench_effects.
//
//   build/bench/bench_effects [runs] [filter] [size]
//       runs: default 5; filter: a part of the operation name ("" for all);
//       size: 8x12 or 4x6 for that page only (default both)

#include "BenchPeers.h"
#include "BenchTable.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::vector<BenchOp>& BenchOps()
{
    static std::vector<BenchOp> s_ops;
    return s_ops;
}

namespace {

uint32_t s_seed = 1;
int Noise(int n)
{
    s_seed = s_seed * 1103515245u + 12345u;
    return int((s_seed >> 16) % uint32_t(n));
}

QImage MakePhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    s_seed = 1;
    for (int y = 0; y < h; ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = Noise(24);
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
    s_seed = 2;
    const int cx = w / 2, cy = h * 2 / 5, rx = w / 6, ry = h / 5;
    for (int y = 0; y < h; ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = Noise(12);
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

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString page = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    std::vector<QSize> sizes;
    if (page.isEmpty() || page == QLatin1String("8x12"))
        sizes.push_back(QSize(3636, 2464));
    if (page.isEmpty() || page == QLatin1String("4x6"))
        sizes.push_back(QSize(1844, 1240));
    BenchPeersInit();

    std::printf("%-44s %-11s %6s %9s %8s %10s %10s %7s\n", "operation", "size", "result", "ms", "/memcpy",
                "magick ms", "vips ms", "ratio");
    for (const QSize& size : sizes) {
        const QImage photo = MakePhoto(size.width(), size.height());
        const QImage green = MakeGreenScreen(size.width(), size.height());
        for (const BenchOp& op : BenchOps()) {
            if (!filter.isEmpty() && !op.strName.contains(filter, Qt::CaseInsensitive))
                continue;
            const QImage& base = op.picture == BenchPicture::GreenScreen ? green : photo;
            const std::vector<BenchPeerOp> peers = op.strPeer.isEmpty() ? std::vector<BenchPeerOp>()
                                                                        : BenchPeersFor(op.strPeer);
            // Every run times the effect, a plain copy of the picture and
            // each peer one after the other, so that the load of the
            // machine falls on all of them alike.
            std::vector<double> ours, copies;
            std::vector<std::vector<double>> theirs(peers.size());
            int result = 0;
            for (int k = 0; k < runs; ++k) {
                QImage src = base.copy();
                QImage dst = base.copy();
                BenchTimer t;
                t.start();
                result = op.run(&src, &dst);
                ours.push_back(double(t.Nanoseconds()) / 1e6);

                QImage to = base.copy();
                t.start();
                std::memcpy(to.bits(), src.constBits(), size_t(src.sizeInBytes()));
                copies.push_back(double(t.Nanoseconds()) / 1e6);

                for (size_t i = 0; i < peers.size(); ++i)
                    theirs[i].push_back(peers[i].run(base));
            }
            const double ms = Median(ours);
            double magick = -1.0, vips = -1.0;
            for (size_t i = 0; i < peers.size(); ++i)
                (peers[i].strLibrary == QLatin1String("magick") ? magick : vips) = Median(theirs[i]);
            double best = -1.0;
            for (double v : {magick, vips})
                if (v > 0 && (best < 0 || v < best))
                    best = v;
            char peerText[64] = "";
            if (best > 0)
                std::snprintf(peerText, sizeof(peerText), "%10.1f %10.1f %7.2f", magick, vips, ms / best);
            std::printf("%-44s %4dx%-6d %6d %9.1f %8.1f %s\n", qPrintable(op.strName), size.width(),
                        size.height(), result, ms, ms / Median(copies), peerText);
            std::fflush(stdout);
        }
    }
    return 0;
}
