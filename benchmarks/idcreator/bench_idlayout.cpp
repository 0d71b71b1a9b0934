// ID layout benchmark (Google Benchmark): one accepted keystroke in the ID
// layout dialog on a 6x9 paper in layout type 0 with 10 x 10 mm photos
// (330 photos as "11 x 30"): the keystroke in ID1Height changes the count,
// which runs the capacity, the list rebuild, both group recounts and the
// preview repaint of every photo with its letter ("idcreator/keystroke",
// target one frame, 16 ms).
//
// Then the same keystroke with three conditions on the shown group
// ("idcreator/keystroke/conditions"), the save of a 4x6 sheet of 8 photos in
// 2 groups with conditions ("idcreator/save_4x6_sheet"), that sheet read and
// rendered as the station does ("idcreator/read_render_4x6_sheet"), and the
// auto-fit of a portrait into one of its windows ("idcreator/fit_portrait",
// left out with a message when the portrait or the plug-in is missing).
// The time of the step alone (manual time), five repetitions, the median:
// processor time of the process for the keystrokes and the fit (one core,
// no waiting, so a loaded machine's other work stays out of the figure),
// wall time for the save and the read (files).
//
//     taskset -c 0 build/bench/bench_idlayout [--benchmark_filter=REGEX]
// The plug-ins come from TESSEL_PROGRAM_DIR, else from build/bin beside the
// benchmark folder. The program carries the creator's own framework variant,
// so it links the benchmark library without the shared support library.

#include "CKVIDAutoFit5.h"
#include "CKVIDCtr5.h"
#include "CKvMonScene5.h"
#include "CreateDlg.h"
#include "LayoutDlg.h"
#include "KVTool5.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"
#include "ui_CreateDlg.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>

class CreateDlgProbe
{
public:
    static Ui_CreateDlg& Ui(CreateDlg* d) { return *d->m_pUi; }
    static LayoutDlg* Preview(CreateDlg* d) { return d->m_pLayoutDlg; }
    static idlayout::LayoutDescription Describe(CreateDlg* d) { return d->DescribeLayout(); }
};

namespace {

constexpr int kKeystrokes = 200;
constexpr int kSheets = 10;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the whole process, in seconds.
double ProcessSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The passport-like conditions on the shown group, applied.
void ApplyConditions(Ui_CreateDlg& ui, const QStringList& values)
{
    ui.RelativeComboBox->setCurrentIndex(1);
    ui.RelativeMax->setText(values[0]);
    ui.RelativeMin->setText(values[1]);
    ui.AbsoluteComboBox->setCurrentIndex(1);
    ui.AbsoluteMax->setText(values[2]);
    ui.AbsoluteMin->setText(values[3]);
    ui.FaceWidthCheckBox->click();
    ui.FaceWidthMax->setText(values[4]);
    ui.FaceWidthMin->setText(values[5]);
    ui.ApplyBttn->click();
}

// Each keystroke changes the last digit of the height, 10 <-> 11 mm (330
// and 260 photos), so every one changes the count.
void Keystroke(Ui_CreateDlg& ui)
{
    ui.ID1Height->setText(ui.ID1Height->text() == QLatin1String("10") ? QStringLiteral("11") : QStringLiteral("10"));
}

benchmark::internal::Benchmark* Figure(benchmark::internal::Benchmark* p, int iIterations)
{
    return p->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iIterations)->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath().toUtf8());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // No box is expected; any that comes is answered at once.
    tessel::SetPromptScript([](QDialog* p) {
        if (auto* box = qobject_cast<QMessageBox*>(p))
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->done(0);
    });
    tagN480_IDCreator record{};
    record.bLanguage = 1;
    record.bPrinterType = 1;
    record.bPaperSize = 4; // 6 x 9
    CreateDlg dlg(&record);
    Ui_CreateDlg& ui = CreateDlgProbe::Ui(&dlg);
    dlg.show();
    ui.ID1Width->setText("10");
    ui.ID1Height->setText("10");
    ui.ID1ComboBox->setCurrentIndex(6); // "11 x 30"
    QCoreApplication::processEvents();


    Figure(benchmark::RegisterBenchmark("idcreator/keystroke", [&](benchmark::State& state) {
               for (auto _ : state) {
                   const double dStart = ProcessSeconds();
                   Keystroke(ui);
                   state.SetIterationTime(ProcessSeconds() - dStart);
               }
               state.counters["photos_drawn"] = double(CreateDlgProbe::Preview(&dlg)->LastPaint().size());
           }),
           kKeystrokes);

    // The same keystroke with three conditions applied on the shown group
    // before it (a changed size clears them, so they are applied again,
    // untimed, before every keystroke).
    Figure(benchmark::RegisterBenchmark("idcreator/keystroke/conditions", [&](benchmark::State& state) {
               for (auto _ : state) {
                   ApplyConditions(ui, {"8", "7", "1", "0.5", "8", "5"});
                   const double dStart = ProcessSeconds();
                   Keystroke(ui);
                   state.SetIterationTime(ProcessSeconds() - dStart);
               }
           }),
           kKeystrokes);

    // The dialog's save of a 4x6 sheet: 35 x 45 mm, interval 2 mm, 8 photos
    // in 2 groups of 4 with the passport conditions (scenes, sub-scenes and
    // the 200 px thumbnail, written and renamed).
    tagN480_IDCreator sheet{};
    sheet.bLanguage = 1;
    sheet.bPrinterType = 1;
    sheet.bPaperSize = 1;
    CreateDlg dlg4x6(&sheet);
    Ui_CreateDlg& ui4 = CreateDlgProbe::Ui(&dlg4x6);
    ui4.ID1Width->setText("35");
    ui4.ID1Height->setText("45");
    ui4.IDInterval->setText("2");
    ui4.ID1ComboBox->setCurrentIndex(1); // "2 x 4"
    ApplyConditions(ui4, {"36", "32", "5", "3", "30", "20"});
    ui4.RightSelectGroupBttn->click();
    ApplyConditions(ui4, {"36", "32", "5", "3", "30", "20"});
    const idlayout::LayoutDescription layout = CreateDlgProbe::Describe(&dlg4x6);
    QTemporaryDir dir;
    const QString strSheet = dir.path() + "/sheet.kvs";
    auto save = [&] { return idlayout::WriteLayoutFile(layout, strSheet) == idlayout::BuildResult::Written; };
    Figure(benchmark::RegisterBenchmark("idcreator/save_4x6_sheet", [&](benchmark::State& state) {
               for (auto _ : state) {
                   const auto start = std::chrono::steady_clock::now();
                   const bool boOk = save();
                   state.SetIterationTime(SecondsSince(start));
                   if (!boOk) {
                       state.SkipWithError("the 4x6 sheet could not be written");
                       break;
                   }
               }
           }),
           kSheets);

    // The saved sheet as the station takes it: read and rendered.
    CKVTool5 tool;
    const QString strProgram = tessel::ProgramFolder();
    CKvMonScene5* pScene = nullptr;
    // The scene plug-in and the written sheet, made when a figure first needs them.
    auto sceneReady = [&] {
        if (!pScene)
            pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strProgram + "/CKvMonScene5.dll"));
        return pScene && (QFileInfo::exists(strSheet) || save());
    };
    Figure(benchmark::RegisterBenchmark("idcreator/read_render_4x6_sheet", [&](benchmark::State& state) {
               if (!sceneReady()) {
                   state.SkipWithError("no scene plug-in, or the sheet could not be written");
                   return;
               }
               QSize page;
               for (auto _ : state) {
                   const auto start = std::chrono::steady_clock::now();
                   const bool boOk = pScene->LoadFile(strSheet, 0) == 1;
                   const QImage image = boOk ? pScene->GetMonImage() : QImage();
                   state.SetIterationTime(SecondsSince(start));
                   page = image.size();
                   if (image.isNull()) {
                       state.SkipWithError("the 4x6 sheet could not be read");
                       break;
                   }
               }
               state.counters["page_width"] = page.width();
               state.counters["page_height"] = page.height();
           }),
           kSheets);

    // The auto-fit of a portrait (512 x 600) into one 35 x 45 mm window of
    // that sheet with its group's conditions: detection, scale and offsets.
    const QString strPortrait = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
    auto* pFit = static_cast<CKVIDAutoFit5*>(tool.CreateRZ7Class(strProgram + "/CKVIDAutoFit5"));
    if (pFit && QFileInfo::exists(strPortrait)) {
        Figure(benchmark::RegisterBenchmark("idcreator/fit_portrait", [&](benchmark::State& state) {
                   tagKV_Condition conditions[3] = {};
                   CKvMonScene5* pGroup = nullptr;
                   if (sceneReady() && pScene->LoadFile(strSheet, 0) == 1)
                       pScene->GetSubScene(0, &pGroup);
                   for (unsigned char c = 0; pGroup && c < 3; ++c)
                       pGroup->GetReferenceCondition(c, &conditions[c].bCond, &conditions[c].lMin, &conditions[c].lMax);
                   if (!pGroup || !pFit->SetSPECCondition(&conditions[0], &conditions[1], &conditions[2])) {
                       state.SkipWithError("the sheet's conditions could not be set");
                       return;
                   }
                   const QPixmap portrait(strPortrait);
                   const double W = 35.0 / 25.4 * 300.0, H = 45.0 / 25.4 * 300.0;
                   for (auto _ : state) {
                       QPixmap pixmap = portrait;
                       tagKV_RefLine lines[8] = {};
                       pFit->GetRefLines(int(W), int(H), lines);
                       double dx = 0, dy = 0;
                       float fScale = 0;
                       const double dStart = ProcessSeconds();
                       const bool boOk = pFit->AutoFit(&pixmap, W, H, &dx, &dy, &fScale, lines, nullptr, 0);
                       state.SetIterationTime(ProcessSeconds() - dStart);
                       if (!boOk) {
                           state.SkipWithError("the portrait could not be fitted");
                           break;
                       }
                   }
               }),
               kSheets);
    } else {
        std::fprintf(stderr, "bench_idlayout: no auto-fit plug-in or no %s; idcreator/fit_portrait is left out\n",
                     qPrintable(strPortrait));
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (pFit)
        tool.ReleaseRZ7Class(&pFit);
    if (pScene)
        tool.ReleaseRZ7Class(&pScene);
    tessel::SetPromptScript(tessel::PromptScript());
    return 0;
}
