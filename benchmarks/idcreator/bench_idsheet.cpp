// ID sheets from the layout to the printed page (Google Benchmark): each
// figure is one sheet laid out by the ID layout creator's builder (the code
// the creator's save runs once its checks passed: the main scene, one
// sub-scene per photo, one nested scene per group with its conditions, the
// 200 px thumbnail, the write beside the target and the rename), then the
// station's steps for an ID print: the file loaded as the station loads an
// ID template (its windows and their reference lines), every group's window
// filled with a 3000 x 2000 photo by the print threads' RotateImage, and
// the page rendered with GetMonImage at 300 dpi. Target: under 500 ms a
// sheet.
//   idcreator/sheet_4x6  35 x 45 mm, interval 2 mm, 8 photos in 2 groups
//                        of 4, the passport conditions (1844 x 1240)
//   idcreator/sheet_6x9  10 x 10 mm, interval 0, 330 photos as 11 x 30
//                        (2740 x 1844)
// The counters give the page's size and the windows filled (a figure whose
// windows did not all take their photo fails). Manual wall
// time of the whole chain (files), five repetitions, the median, on one
// core. bench_idlayout holds the creator's own figures (keystrokes, its
// save alone, the fit).
//
//     build/bench/bench_idsheet [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "CKvMonScene5.h"
#include "IdLayoutBuilder.h"
#include "IdLayoutRules.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "MinilabPrinterSlot.h"
#include "MinilabWork.h"
#include "TemplateFill.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using tessel::bench::SecondsSince;

struct Sheet
{
    const char* pszName;
    unsigned char bPaperSize; // 1 4x6, 4 6x9
    int iWidth, iHeight;      // tenths of a millimetre
    int iInterval;            // tenths of a millimetre
    int iGroupSize;
    int iPhotos;              // expected on the paper
    bool boConditions;        // the passport conditions on every group
};

// One sheet described as the creator's dialog describes it: the paper's
// set-up of layout type 0, the photos centred in the whole paper.
bool Describe(const Sheet& sheet, idlayout::LayoutDescription* pLayout)
{
    idlayout::LayoutDescription& d = *pLayout;
    if (!idlayout::DescribePaper(1, sheet.bPaperSize, false, false, 0, &d))
        return false;
    d.strWorkingFolder = tessel::bench::ProgramFolder();
    d.iUnit = idlayout::kUnitMillimetre;
    d.iLayoutPercent = 100;
    d.iID1AreaWidth = d.iPaperWidth;
    d.iID2AreaWidth = 0;
    d.iInterval = sheet.iInterval;
    d.strInterval = QString::number(sheet.iInterval / 10.0);
    idlayout::LayoutPhotoSize& s = d.size[0];
    s.iWidth = sheet.iWidth;
    s.iHeight = sheet.iHeight;
    s.strWidth = QString::number(sheet.iWidth / 10.0);
    s.strHeight = QString::number(sheet.iHeight / 10.0);
    s.strBorder = QStringLiteral("0");
    if (!idlayout::Capacity(d.iID1AreaWidth, d.iID1AreaHeight, s.iWidth, s.iHeight, d.iInterval, &s.iColumns,
                            &s.iRows))
        return false;
    s.iCount = s.iColumns * s.iRows;
    s.iGroupSize = sheet.iGroupSize;
    s.iLeft = idlayout::CentreStart(s.iColumns, d.iID1AreaWidth, 0, s.iWidth, 0, s.iWidth, d.iInterval);
    s.iTop = idlayout::CentreStart(s.iRows, d.iID1AreaHeight, 0, s.iHeight, 0, s.iHeight, d.iInterval);
    if (sheet.boConditions)
        for (int g = 0; g < s.iCount / s.iGroupSize; ++g)
            s.conditions << QStringList{"1", "36", "32", "1", "5", "3", "0", "0", "0"};
    return s.iCount == sheet.iPhotos;
}

struct Fixture
{
    QTemporaryDir dir;
    QImage photo;
    CKVTool5 tool;
    CKvMonScene5* pTemplateScene = nullptr; // the station's reading
    MINILAB_PRINTER_SLOT slot;               // the print thread's own scene

    bool Make()
    {
        if (!photo.isNull())
            return pTemplateScene && slot.pMonScene;
        std::fprintf(stderr, "bench_idsheet: making a 3000 x 2000 photo ...\n");
        photo = tessel::bench::MakePhoto(3000, 2000);
        const QString strScene = tessel::bench::ProgramFolder() + QStringLiteral("/CKvMonScene5");
        pTemplateScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strScene));
        slot.pMonScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strScene));
        return pTemplateScene && slot.pMonScene;
    }
    ~Fixture()
    {
        if (pTemplateScene)
            tool.ReleaseRZ7Class(&pTemplateScene);
        if (slot.pMonScene)
            tool.ReleaseRZ7Class(&slot.pMonScene);
    }
};

Fixture* g_pFixture = nullptr;

void RunSheet(benchmark::State& state, const Sheet& sheet)
{
    Fixture& f = *g_pFixture;
    idlayout::LayoutDescription layout;
    if (!f.Make() || !Describe(sheet, &layout)) {
        state.SkipWithError("no scene plug-in, or the sheet does not hold its photos");
        return;
    }
    const QString strFile = f.dir.filePath(QString::fromLatin1(sheet.pszName) + QStringLiteral(".kvs"));
    QSize page;
    int iWindows = 0;
    for (auto _ : state) {
        QFile::remove(strFile);
        MINILAB_WORK_INFO work;
        work.strIDTemplate = strFile;
        MINILAB_IMAGE_INFO item;
        InitImageProcessParam(&item);
        const auto start = std::chrono::steady_clock::now();
        bool boOk = idlayout::WriteLayoutFile(layout, strFile) == idlayout::BuildResult::Written &&
                    ReadIDTemplateWindows(f.pTemplateScene, tessel::bench::ProgramFolder(), &work);
        for (int i = 0; boOk && i < work.lstIDPhotos.size(); ++i) {
            QImage picture = f.photo;
            MINILAB_FRAME_FILL_REQUEST request;
            request.iPaperCode = SizeClassCode(sheet.bPaperSize == 4 ? 3 : 0);
            request.pImage = &picture;
            request.pWork = &work;
            request.pItem = &item;
            boOk = RotateImage(&request, i, &f.slot) == 1;
        }
        const QImage image = boOk ? f.slot.pMonScene->GetMonImage() : QImage();
        state.SetIterationTime(SecondsSince(start));
        page = image.size();
        // Every window holds its photo.
        iWindows = 0;
        for (int i = 0; boOk && i < work.lstIDPhotos.size(); ++i) {
            CKvMonScene5* pSub = nullptr;
            f.slot.pMonScene->GetSubScene(i, &pSub);
            iWindows += pSub && pSub->HasAnyLayer() ? 1 : 0;
        }
        ClearImageRecord(&item);
        if (image.isNull() || iWindows != sheet.iPhotos / sheet.iGroupSize) {
            state.SkipWithError("the sheet could not be written, read, filled or rendered");
            break;
        }
    }
    state.counters["page_width"] = page.width();
    state.counters["page_height"] = page.height();
    state.counters["windows_filled"] = iWindows;
    state.counters["photos"] = sheet.iPhotos;
}

} // namespace

int main(int argc, char** argv)
{
    // One core for everything measured, also when not started by bench.sh.
    const QString strProgram = tessel::bench::PrepareOneCoreProgram();
    QApplication app(argc, argv);
    QDir::setCurrent(strProgram);
    Fixture fixture;
    g_pFixture = &fixture;
    static const Sheet kSheets[] = {{"sheet_4x6", 1, 350, 450, 20, 4, 8, true},
                                    {"sheet_6x9", 4, 100, 100, 0, 30, 330, false}};
    for (const Sheet& sheet : kSheets)
        benchmark::RegisterBenchmark((std::string("idcreator/") + sheet.pszName).c_str(),
                                     [&sheet](benchmark::State& state) { RunSheet(state, sheet); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    return iResult;
}
