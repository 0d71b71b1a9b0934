// Large progressive photo benchmark: the print's read of a progressive JPEG
// of a phone's or a camera's largest size, at the side a unit reads it for
// (4x6 and 6x9), on the calling thread: "imaging/progressive_read/<photo>/
// <paper>", 108 MP with 4:2:0 colour (12000 x 9000) and 42 MP with 4:4:4
// colour (7952 x 5304). Its coefficients are held whole, beyond the shared
// bound for pictures, so the read is served alone by the one budget.
// Counters: "budget_peak_MB", the most the budget held during the reads
// (what the read counted); "shared_MB", the bound reads share
// (kPictureCheckBytes); "most_MB", the most one read may hold on this
// machine; "peak_above_MB", the most the process held resident during the
// reads above what it held before them. Wall time of one read, five
// repetitions.
//
//     build/bench/bench_progressive_read

#include "BenchSupport.h"
#include "KvJpegRead.h"
#include "KvPictureBudget.h"
#include "KvPictureWhole.h"
#include "PhonePhotos.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// A progressive JPEG of w x h, photo-like rows, with the first component's
// sampling (2: 4:2:0 colour, 1: 4:4:4): the test photos' encoder.
bool WriteProgressive(const QString& strPath, int w, int h, int iSampling)
{
    phonephotos::JpegKind kind;
    kind.boProgressive = true;
    kind.iQuality = 85;
    kind.iLumaH = kind.iLumaV = iSampling;
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(phonephotos::EncodePhotoJpeg(w, h, kind)) > 0;
}

double ResidentMB(const char* pszKey)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(pszKey))
            return line.mid(int(qstrlen(pszKey))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void Read(benchmark::State& state, const QString& strPath, qint64 llLongSide)
{
    if (!QFile::exists(strPath)) {
        state.SkipWithError("no photo");
        return;
    }
    ResetPeakMemory();
    const double dBefore = ResidentMB("VmRSS:");
    kvimaging::ResetPictureBudgetPeak();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const kvimaging::PrintPicture got = kvimaging::ReadPrintPicture(strPath, llLongSide);
        state.SetIterationTime(tessel::bench::SecondsSince(start));
        if (got.read != kvimaging::PrintPictureRead::Read) {
            state.SkipWithError(qPrintable(QStringLiteral("not read: ") + got.strReason));
            break;
        }
    }
    state.counters["budget_peak_MB"] = double(kvimaging::PictureBudgetPeak()) / (1 << 20);
    state.counters["shared_MB"] = double(kvimaging::kPictureCheckBytes) / (1 << 20);
    state.counters["most_MB"] = double(kvimaging::PictureBudgetMost()) / (1 << 20);
    state.counters["peak_above_MB"] = ResidentMB("VmHWM:") - dBefore;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    struct Photo
    {
        const char* pszName;
        int w, h, iSampling;
    };
    // The long side a 4x6 and a 6x9 unit read a photo for (half as long
    // again as the paper's).
    const struct
    {
        const char* pszPaper;
        qint64 llSide;
    } papers[] = {{"4x6", 2766}, {"6x9", 4110}};
    for (const Photo& photo : {Photo{"108MP_420", 12000, 9000, 2}, Photo{"42MP_444", 7952, 5304, 1}}) {
        const QString strPath = dir.filePath(QString::fromLatin1(photo.pszName) + QStringLiteral(".jpg"));
        if (!tessel::bench::ListingOnly(argc, argv))
            WriteProgressive(strPath, photo.w, photo.h, photo.iSampling);
        for (const auto& paper : papers) {
            const std::string strName =
                std::string("imaging/progressive_read/") + photo.pszName + "/" + paper.pszPaper;
            const qint64 llSide = paper.llSide;
            benchmark::RegisterBenchmark(strName.c_str(),
                                         [strPath, llSide](benchmark::State& state) { Read(state, strPath, llSide); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(5);
        }
    }
    return tessel::bench::RunBenchmarks(argc, argv);
}
