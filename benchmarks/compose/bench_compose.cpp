// Composition benchmark: one page per iteration, one worker thread, five
// repetitions, the median: "compose/render_item_image/<size>",
// "compose/build_item_page/<size>" and "compose/render_work_item/4x6_date"
// (target: under 500 ms).
//
//     build/bench/bench_compose [--benchmark_filter=REGEX]
//
// Run it pinned to one core (taskset -c 0) for the one-core figures, with
// TESSEL_PROGRAM_DIR naming the program folder (build/bin) when it is run
// from outside it.

#include "BenchSupport.h"
#include "CKVBIP5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CStationTool.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PageComposition.h"
#include "PhotoFiles.h"
#include "PrintWork.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using tessel::bench::CreatePlugin;
using tessel::bench::ReleasePlugin;

// One figure: one page per iteration.
void Figure(const std::string& strName, std::function<void()> run)
{
    // The step is captured by value because it runs only in RunBenchmarks, long after Figure has
    // returned. The whole step is timed, including the loading and release of plug-in objects
    // inside it.
    benchmark::RegisterBenchmark(strName.c_str(), [run](benchmark::State& state) {
        for (auto _ : state)
            run();
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

// One set of effect values for all figures, so that their times compare. The first figures copy
// the blocks into an image record; the others hand over pointers to them.
struct Blocks
{
    tagKVSHARPEN_PARAM sharpen{};
    tagKVBIP_PARAM saturation{};
    float gamma = 1.2f;
    Blocks()
    {
        sharpen.Version = 1;
        sharpen.Mode = 1;
        sharpen.nMax = 100;
        sharpen.nVal = 40;
        saturation.Version = 1;
        saturation.nMin = -100;
        saturation.nMax = 100;
        saturation.nVal = 20;
    }
};

// The paper field goes into the print work's bPaperSize, while key is used only for the target
// rectangle of render_item_image.
struct Page
{
    const char* name;
    int key;
    int w;
    int h;
    int paper;
};

} // namespace

int main(int argc, char** argv)
{
    // Built before RunBenchmarks so that Qt takes its own flags out of argv first; left in, they
    // would be reported as unrecognised.
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const QString kBin = tessel::bench::ProgramFolder();
    // The folder and its photo are deleted with this object, so it has to live until RunBenchmarks
    // has returned.
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    tessel::test::WriteBytes(photo, tessel::test::MakeDatedJpeg(tessel::test::MakePicture(3000, 2000, Qt::darkCyan),
                                                                QStringLiteral("2015:07:04 09:30:00")));
    // Static, so the lambdas can use it without a capture and the pointers kept in setting stay
    // valid.
    static Blocks blocks;
    static const Page pages[] = {{"4x6", 1844, 1844, 1240, 1}, {"8x12", 3636, 3636, 2464, 13}};

    for (const Page& page : pages) {
        // Capturing page by reference is sound because it refers to an element of the static
        // array, not to a variable of the loop.
        Figure(std::string("compose/render_item_image/") + page.name, [&page, photo] {
            // A print unit's scene: the page itself, with the picture read at
            // the size the page needs (its long side), as the production
            // composes it.
            CKvMonScene5* pScene = CreatePlugin<CKvMonScene5>("CKvMonScene5");
            pScene->InitialMont(300.0f, 0, page.w, page.h, 0, 0);
            pScene->ReadImageFile(nullptr, photo, 3, uint32_t(page.w), 0, 0.0f, 0x3f, QString(), 0);
            MINILAB_IMAGE_INFO info;
            InitImageProcessParam(&info);
            // The record is initialised first; each call then returns the block to fill, and the
            // copy is as long as its source.
            std::memcpy(SetImageEffectBlock(&info, IP_SHARPEN), &blocks.sharpen, sizeof(blocks.sharpen));
            std::memcpy(SetImageEffectBlock(&info, IP_SATURATION), &blocks.saturation, sizeof(blocks.saturation));
            std::memcpy(SetImageEffectBlock(&info, IP_GAMMA), &blocks.gamma, sizeof(float));
            MINILAB_WORK_INFO work;
            // The page's size travels in x and y here; the rectangle's own width and height stay
            // zero.
            QRectF target(page.key, page.h, 0, 0);
            const QImage image = RenderItemImage(pScene, &info, 3000, 2000, QString(), &target, &work, 0, nullptr, -1);
            // Keeps the compiler from dropping the picture as unused; constBits, unlike bits,
            // makes no deep copy of shared pixels.
            benchmark::DoNotOptimize(image.constBits());
            ClearImageRecord(&info);
            ReleasePlugin(pScene);
        });
    }

    // The name is the plug-in's file name, which differs in case from the class. The list is made
    // once, outside the timed steps, and shared by the figures below.
    CKvListItem5* pList = CreatePlugin<CKvListItem5>("CKVListItem5");
    if (!pList)
        return 1;
    pList->SetAutoReadThumb(false);
    pList->AddFile(photo);
    // Shared by the remaining figures: the effects are set once here, and each step writes its own
    // position and size before using it, so a filter or another order changes nothing.
    static tagITEM_PAGE_SETTING setting;
    setting.strImageFile = photo;
    setting.boIP[IP_SHARPEN] = 1;
    setting.pIP_Param[IP_SHARPEN] = &blocks.sharpen;
    setting.lIP_Bytes[IP_SHARPEN] = 128;
    setting.boIP[IP_SATURATION] = 1;
    setting.pIP_Param[IP_SATURATION] = &blocks.saturation;
    setting.lIP_Bytes[IP_SATURATION] = 128;
    setting.boIP[IP_GAMMA] = 1;
    setting.pIP_Param[IP_GAMMA] = &blocks.gamma;
    setting.lIP_Bytes[IP_GAMMA] = 4;
    for (const Page& page : pages) {
        Figure(std::string("compose/build_item_page/") + page.name, [&page, pList, kBin] {
            setting.dCenterX = page.w / 2.0;
            setting.dCenterY = page.h / 2.0;
            setting.dWidth = page.w;
            // Keeps the photo's 3:2 shape: 1844 wide gives 1229.33 high on a page of 1240, and
            // 3636 gives 2424 on 2464.
            setting.dHeight = page.w * 2000.0 / 3000.0;
            pList->SetItemData(0, &setting);
            MINILAB_PRINT_WORK work;
            work.bWorkKind = 1;
            work.bPaperSize = uint8_t(page.paper);
            work.pPhotoList = pList;
            CKvMonScene5* pScene = CreatePlugin<CKvMonScene5>("CKvMonScene5");
            // The scene starts at 1 x 1, unlike in render_item_image; this step states the page
            // only through bPaperSize and setting.
            pScene->InitialMont(300.0f, 0, 1, 1, 0, 0);
            CStationTool().BuildItemPage(&work, 0, pScene, kBin, 0, 0);
            const QImage image = pScene->GetMonImage();
            benchmark::DoNotOptimize(image.constBits());
            ReleasePlugin(pScene);
        });
    }
    Figure("compose/render_work_item/4x6_date", [pList, kBin] {
        MINILAB_PRINT_WORK work;
        work.bWorkKind = 1;
        work.bPaperSize = 1;
        work.boDatePrint = 1;
        work.bDateType = 9;
        work.pPhotoList = pList;
        // The same placement as the 4x6 page above, written out: 922 and 620 are half of 1844 and
        // 1240.
        setting.dCenterX = 922;
        setting.dCenterY = 620;
        setting.dWidth = 1844;
        setting.dHeight = 1229.33;
        pList->SetItemData(0, &setting);
        CStationTool().RenderWorkItem(&work, 0, kBin, 0, 0);
    });
    // Every figure registered above runs inside this call, so the photo, the list and setting must
    // still exist here.
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    // Takes the pointer to setting out of the list before the list is released.
    pList->SetItemData(0, nullptr);
    ReleasePlugin(pList);
    return iResult;
}
