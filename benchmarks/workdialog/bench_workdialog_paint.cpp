// Work dialog benchmark, opening and painting (part of bench_workdialog; one
// core, manual wall time, photo-like 3000 x 2000 JPEGs with EXIF thumbnails;
// "cpu_ms" is the process's processor time per step, "composes" the cells
// composed per step):
//   workdialog/open/500            the dialog made over a work of 500
//                                  pictures whose item 0 is a dense
//                                  24-megapixel JPEG (about 20 MB), from the
//                                  constructor to the painted first page
//                                  (the list's thumbnails dropped before);
//                                  "picture_ms": until item 0's own picture
//                                  has replaced its embedded thumbnail
//   workdialog/page_paint/220, /310   a page of six cells of a 4x6 work with
//                                  adjustments on every picture (sharpness,
//                                  saturation, Y), each changed before the
//                                  paint, in the 220 and the 310 picture box
//   workdialog/cell_paint          one cell of that page changed and painted
//   workdialog/page_6x6/repaint    a page of a 6x6 work after its first paint
//   workdialog/page_6x6/first      the first paint of a 6x6 page: a page turn
//                                  and its paint, the page's pictures read
//                                  from their files
// The paint figures are one step a repetition (median, 95th percentile
// "p95" and slowest step "max"), their fixtures made once with an untimed
// first step and kept for all repetitions (ReleasePaintFixtures ends them).

#include "BenchSupport.h"
#include "CameraPhotos.h"
#include "KvEffectIds.h"
#include "CKVTBMap5.h"
#include "SavePicAgent.h"
#include "StepCounters.h"
#include "WorkDialogStation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using tessel::bench::SecondsSince;
using tessel::test::workdialog::Station;

void Flush()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// One photo file with an EXIF thumbnail (160 px on its long side).
QByteArray PhotoBytes(int w, int h, uint32_t uSeed, int iGrain, int iQuality)
{
    const QImage photo = tessel::bench::MakeCameraPhoto(w, h, uSeed, iGrain);
    const QImage thumb = photo.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return tessel::test::MakeExifJpeg(photo, 0, thumb, iQuality);
}

// A work of the station over the given files (one item a file), as
// Station::AddWork makes its works.
MINILAB_WORK_INFO* AddFileWork(Station& s, const QStringList& files, int iCode, int iSizeMask)
{
    auto* pWork = new MINILAB_WORK_INFO;
    pWork->iPaperCode = iCode;
    pWork->pItemList = tessel::test::workdialog::Create<CKvListItem5>(tessel::test::BuiltProgramFolder(), "CKVListItem5");
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->SetThumbSize(220, 220);
    pWork->pItemList->Initial(s.dir.path(), tessel::test::BuiltProgramFolder() + "/CKvImgRW5");
    for (const QString& strFile : files)
        pWork->pItemList->AddFile(strFile);
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        pWork->boSize[k] = (iSizeMask >> k) & 1;
        pWork->iCopies[k] = pWork->boSize[k] ? 1 : 0;
    }
    s.works.append(pWork);
    return pWork;
}

// n photo files in the station's folder, from iDistinct different photos.
QStringList WritePhotos(Station& s, const QString& strPrefix, int n, int iDistinct, QSize size)
{
    QList<QByteArray> photos;
    for (int k = 0; k < iDistinct; ++k)
        photos << PhotoBytes(size.width(), size.height(), uint32_t(k + 1), 12, 90);
    QStringList files;
    for (int i = 0; i < n; ++i) {
        files << s.dir.filePath(strPrefix + QStringLiteral("%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        tessel::test::WriteBytes(files.last(), photos.at(i % iDistinct));
    }
    return files;
}

// ---- Opening --------------------------------------------------------------------

struct OpenFixture
{
    CSavePicAgent agent;
    Station s;
    MINILAB_WORK_INFO* pWork = nullptr;
    qint64 llFirstBytes = 0;

    OpenFixture()
    {
        agent.SetFolder(s.dir.path() + "/SavePic");
        QDir().mkpath(agent.Folder());
        agent.LoadHistory();
        s.info.pSavePicAgent = &agent;
        QStringList files = WritePhotos(s, QStringLiteral("p"), 500, 5, QSize(3000, 2000));
        // Item 0: 24 megapixels of fine grain, about 20 MB.
        const QByteArray dense = PhotoBytes(6000, 4000, 99, 60, 97);
        llFirstBytes = dense.size();
        tessel::test::WriteBytes(files.first(), dense);
        pWork = AddFileWork(s, files, 1, 1);
    }
};

std::unique_ptr<OpenFixture> g_pOpen;

void OpenDialog(benchmark::State& state)
{
    if (!g_pOpen)
        g_pOpen = std::make_unique<OpenFixture>();
    OpenFixture& f = *g_pOpen;
    double dCpu = 0;
    double dPicture = 0;
    int iArrived = 0;
    for (auto _ : state) {
        // Every opening finds the list as a new work has it: no thumbnail
        // read yet and the reading thread stopped.
        f.s.dialog.reset();
        f.pWork->pItemList->StopReadThumb();
        f.pWork->pItemList->ReleaseItemThumb(-2);
        const double dCpuStart = tessel::bench::ProcessSeconds();
        const auto start = Clock::now();
        CKVWorkImageDlg5* d = f.s.Open(1280, 1024);
        d->show();
        d->ImagePool()->viewport()->repaint();
        d->repaint();
        state.SetIterationTime(SecondsSince(start));
        dCpu += tessel::bench::ProcessSeconds() - dCpuStart;
        // Not timed: when item 0's own picture has replaced its embedded
        // thumbnail (read off the GUI thread after the first paint).
        // The GUI thread sleeps between looks, so the reading thread (at
        // low priority) has the core as it would while the operator looks.
        for (int k = 0; k < 5000 && f.pWork->pItemList->IsItemThumbReplaceable(0); ++k) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        dPicture += SecondsSince(start);
        iArrived += f.pWork->pItemList->IsItemThumbReplaceable(0) ? 0 : 1;
    }
    f.s.dialog.reset();
    f.pWork->pItemList->StopReadThumb();
    state.counters["cpu_ms"] = benchmark::Counter(1000.0 * dCpu, benchmark::Counter::kAvgIterations);
    state.counters["first_mb"] = double(f.llFirstBytes) / 1e6;
    state.counters["picture_ms"] = benchmark::Counter(1000.0 * dPicture, benchmark::Counter::kAvgIterations);
    state.counters["pictures"] = iArrived;
    state.counters["target_ms"] = 250;
}

// ---- Painting -------------------------------------------------------------------

// A work of six photos (code 1, 4x6; or 14, 6x6 with twelve photos, two
// pages) in the dialog; with boAdjust every picture has a record with
// sharpness, saturation and Y.
struct PaintFixture
{
    CSavePicAgent agent;
    Station s;
    CKVWorkImageDlg5* d = nullptr;
    MINILAB_WORK_INFO* pWork = nullptr;

    PaintFixture(int iCode, int n, QSize screen, bool boAdjust)
    {
        agent.SetFolder(s.dir.path() + "/SavePic");
        QDir().mkpath(agent.Folder());
        agent.LoadHistory();
        s.info.pSavePicAgent = &agent;
        const QStringList files = WritePhotos(s, QStringLiteral("c"), n, n, QSize(3000, 2000));
        pWork = AddFileWork(s, files, iCode, iCode == 14 ? 0x40 : 1);
        for (int i = 0; i < n; ++i)
            pWork->pItemList->LoadItemThumb(i);
        if (boAdjust)
            for (int i = 0; i < n; ++i)
                Adjust(i, 0);
        d = s.Open(screen.width(), screen.height());
        d->show();
        Flush();
        Paint();
    }

    // Sharpness, saturation and Y of picture i, a little different for
    // every k.
    void Adjust(int i, int k)
    {
        MINILAB_IMAGE_INFO* p = s.MakeRecord(i);
        static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(p, IP_SHARPEN))->nVal = 20 + k % 2;
        static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(p, IP_SATURATION))->nVal = 15 - k % 2;
        static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(p, IP_CHANNEL_LEVEL_3))->nVal = -5 - k % 2;
    }

    void Paint()
    {
        d->ImagePool()->viewport()->repaint();
        d->repaint();
    }
};

// A paint figure: its fixture and one step.
struct PaintSteps
{
    std::unique_ptr<PaintFixture> f;
    std::function<void()> step;
};

std::map<std::string, std::unique_ptr<PaintSteps>> g_paints;

void PaintFigure(const std::string& strName, int iSteps, double dTarget,
                 std::function<std::unique_ptr<PaintSteps>()> make)
{
    auto* p = benchmark::RegisterBenchmark(strName.c_str(), [strName, make, dTarget](benchmark::State& state) {
        std::unique_ptr<PaintSteps>& steps = g_paints[strName];
        if (!steps) {
            steps = make();
            steps->step(); // the first step, not counted
        }
        tessel::bench::workdialog::StepCounters counters(steps->f->d);
        const int iReadsBefore = steps->f->d->PictureFileReads();
        for (auto _ : state) {
            counters.Begin();
            const auto start = Clock::now();
            steps->step();
            state.SetIterationTime(SecondsSince(start));
            counters.End();
        }
        counters.Report(state);
        state.counters["file_reads"] = steps->f->d->PictureFileReads() - iReadsBefore;
        state.counters["target_ms"] = dTarget;
    });
    tessel::bench::FrameStatistics(
        p->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(iSteps)->ReportAggregatesOnly(true));
}

// iChanged pictures (from item 0) changed, redrawn and painted a step.
std::unique_ptr<PaintSteps> ChangedSteps(QSize screen, int iChanged)
{
    auto p = std::make_unique<PaintSteps>();
    p->f = std::make_unique<PaintFixture>(1, 6, screen, true);
    PaintFixture* f = p->f.get();
    auto k = std::make_shared<int>(0);
    p->step = [f, k, iChanged] {
        ++*k;
        for (int i = 0; i < iChanged; ++i)
            f->Adjust(i, *k);
        f->d->ImagePool()->Redraw(0, iChanged - 1);
        f->Paint();
    };
    return p;
}

std::unique_ptr<PaintSteps> Page6x6Steps(bool boTurn)
{
    auto p = std::make_unique<PaintSteps>();
    p->f = std::make_unique<PaintFixture>(14, boTurn ? 12 : 6, QSize(1280, 1024), false);
    PaintFixture* f = p->f.get();
    if (boTurn) {
        auto forward = std::make_shared<bool>(true);
        p->step = [f, forward] {
            QMetaObject::invokeMethod(f->d, *forward ? "OnRightPage" : "OnLeftPage");
            f->Paint();
            *forward = !*forward;
        };
    } else {
        p->step = [f] {
            f->d->ImagePool()->Redraw(0, 5);
            f->Paint();
        };
    }
    return p;
}

bool Register()
{
    benchmark::RegisterBenchmark("workdialog/open/500", OpenDialog)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    PaintFigure("workdialog/page_paint/220", 40, 50, [] { return ChangedSteps(QSize(1280, 1024), 6); });
    PaintFigure("workdialog/page_paint/310", 40, 50, [] { return ChangedSteps(QSize(1680, 1050), 6); });
    PaintFigure("workdialog/cell_paint", 60, 16, [] { return ChangedSteps(QSize(1280, 1024), 1); });
    PaintFigure("workdialog/page_6x6/repaint", 40, 50, [] { return Page6x6Steps(false); });
    PaintFigure("workdialog/page_6x6/first", 20, 250, [] { return Page6x6Steps(true); });
    return true;
}

const bool g_registered = Register();

} // namespace

// The kept fixtures go before the application object.
void ReleasePaintFixtures()
{
    g_paints.clear();
    g_pOpen.reset();
}
