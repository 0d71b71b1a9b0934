// Edit dialog benchmark (Google Benchmark) on 6000 x 4000 (24-megapixel)
// JPEGs made once, when a figure first runs. Offscreen with the dialog at
// 1680 x 1050 (the large, 660-pixel view); manual wall time of the step
// alone, the median of the repetitions:
//   editdialog/first_picture        slotInitItem to the view painted (a grab
//                                   of the view), a fresh item list each time
//   editdialog/next_picture         the next-picture button to the other
//                                   picture painted, a fresh list each time
//     ".../peer:vipsthumbnail"      vipsthumbnail --size 480 of the same file
//                                   (VIPS_CONCURRENCY=1), beside both
//   editdialog/update_preview/size_change  UpdatePreview after a size change
//                                   with sharpen, saturation, gamma and three
//                                   red eyes stored
//   editdialog/update_preview/repeated     the identical call again (skipped)
//   editdialog/step/<control>       a slider or colour-balance step to the
//                                   view repainted (counter "builds": the
//                                   step's preview builds, one expected; its
//                                   "max" and the mean show any other)
//   editdialog/crop_drag_step       one crop-frame move of a drag (counters
//                                   "builds", "stored_writes", "allowed_writes")
//   editdialog/save_8x12            the save dialog accepted (8x12 chosen) to
//                                   the JPEG written, sharpen 40, saturation
//                                   20 and gamma 1.2 stored
//   editdialog/key_move             a bound key moving the picture (page 1) to
//                                   the view repainted, one step a repetition
// The step figures are one step a repetition on a dialog kept for the
// figure, so their aggregates are the steps' median, 95th percentile ("p95")
// and largest time ("max"). Messages are recorded, never shown; they are
// listed on stderr at the end.
//
//     taskset -c 0 build/bench/bench_edit_dialog [--benchmark_filter=REGEX]
// The program folder is the build's (TESSEL_PROGRAM_DIR when set).

#include "BenchSupport.h"
#include "CImageProcessDialog5.h"
#include "CKVBIP5.h"
#include "CKVRedEye5.h"
#include "CKvListItem5.h"
#include "CKvMonView5.h"
#include "KVTool5.h"
#include "KvEffectIds.h"
#include "MinilabDialogs.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "PromptLayer.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>
#include <QtTest/QTest>
#include <QGraphicsView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tessel::bench::SecondsSince;

MINILAB_WORK_INFO* NewWork(const QString& strFolder, const QStringList& files)
{
    auto* pWork = new MINILAB_WORK_INFO;
    CKVTool5 tool;
    pWork->pItemList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(tessel::bench::ProgramFolder() + QStringLiteral("/CKVListItem5")));
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->Initial(strFolder, tessel::bench::ProgramFolder() + QStringLiteral("/CKvImgRW5"));
    for (const QString& f : files)
        pWork->pItemList->AddFile(f);
    pWork->boSize[0] = pWork->boSize[1] = true;
    pWork->iCopies[0] = pWork->iCopies[1] = 1;
    return pWork;
}

struct Dialog
{
    QList<MINILAB_WORK_INFO*> works;
    int iCurrent = 0;
    int iCounter = 2;
    MINILAB_IMAGEDLG_INFO info;
    std::unique_ptr<CImageProcessDialog5> dialog;
    explicit Dialog(MINILAB_WORK_INFO* pWork)
    {
        works << pWork;
        info.pEditWorkList = &works;
        info.piCurrentWork = &iCurrent;
        info.piEditCounter = &iCounter;
        info.strAppFolder = tessel::bench::ProgramFolder();
        dialog.reset(new CImageProcessDialog5(&info, 1680, 1050, nullptr, Qt::Widget));
    }
    ~Dialog()
    {
        dialog.reset();
        qDeleteAll(works);
    }
    void Painted() { dialog->findChild<QGraphicsView*>()->grab(); }
    MINILAB_IMAGE_INFO* Record()
    {
        void* pData = nullptr;
        works[0]->pItemList->GetItemData(0, &pData);
        return static_cast<MINILAB_IMAGE_INFO*>(pData);
    }
};

// The two pictures, made when a figure first runs.
struct Pictures
{
    QTemporaryDir dir;
    QString a = dir.path() + QStringLiteral("/a.jpg");
    QString b = dir.path() + QStringLiteral("/b.jpg");
    bool boMade = false;
    void Make()
    {
        if (boMade)
            return;
        boMade = true;
        const QImage big = tessel::test::MakePicture(6000, 4000, QColor(180, 120, 60));
        tessel::test::WriteBytes(a, tessel::test::EncodeJpeg(big, 90));
        tessel::test::WriteBytes(b, tessel::test::EncodeJpeg(big.mirrored(true, false), 90));
    }
};

Pictures* g_pPictures = nullptr;

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* p, int iRepetitions)
{
    return p->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(iRepetitions)
        ->ReportAggregatesOnly(true);
}

// A step figure: a dialog kept over the figure's repetitions, one step a
// repetition (the first step, made with the dialog, not counted).
struct Steps
{
    std::unique_ptr<Dialog> d;
    std::function<void(int)> step;
    int i = 0;
};

std::map<std::string, std::unique_ptr<Steps>> g_steps;

// A dialog on the first picture with its slider and colour settings (three
// red eyes stored).
std::unique_ptr<Dialog> SliderDialog()
{
    g_pPictures->Make();
    auto d = std::make_unique<Dialog>(NewWork(g_pPictures->dir.path(), {g_pPictures->a}));
    QMetaObject::invokeMethod(d->dialog.get(), "slotInitItem");
    MINILAB_IMAGE_INFO* p = d->Record();
    AllocImageRedEyes(p, 3);
    for (int i = 0; i < 3; ++i) {
        p->pRedEyePara[i].lVersion = 1;
        p->pRedEyePara[i].lRedEyeCenterX = 1000 + 900 * uint32_t(i);
        p->pRedEyePara[i].lRedEyeCenterY = 1500;
        p->pRedEyePara[i].lRedEyeRadius = 40;
        p->pRedEyePara[i].lApplyCount = 1;
    }
    d->dialog->findChild<QSlider*>(QStringLiteral("sharpnessSlider"))->setValue(40);
    d->dialog->findChild<QSlider*>(QStringLiteral("saturationSlider"))->setValue(20);
    d->dialog->findChild<QSlider*>(QStringLiteral("contrastSlider"))->setValue(10);
    d->dialog->findChild<QLineEdit*>(QStringLiteral("gammaEdit"))->setText(QStringLiteral("1.2"));
    d->dialog->SetYmcdValue(0, 5);
    d->dialog->SetYmcdValue(1, -4);
    d->dialog->SetYmcdValue(2, 3);
    return d;
}

void StepFigure(const std::string& strName, std::function<std::function<void(int)>(Dialog&)> make)
{
    auto* pFigure = Timed(benchmark::RegisterBenchmark(strName.c_str(), [strName, make](benchmark::State& state) {
              std::unique_ptr<Steps>& p = g_steps[strName];
              if (!p) {
                  p = std::make_unique<Steps>();
                  p->d = SliderDialog();
                  p->step = make(*p->d);
                  p->step(p->i++);
                  p->d->Painted();
              }
              for (auto _ : state) {
                  const int n0 = p->d->dialog->PreviewBuildCount();
                  const auto start = Clock::now();
                  p->step(p->i++);
                  p->d->Painted();
                  state.SetIterationTime(SecondsSince(start));
                  state.counters["builds"] = p->d->dialog->PreviewBuildCount() - n0;
              }
          }),
          200);
    tessel::bench::FrameStatistics(pFigure);
}

double Peer(const QString& strVips)
{
    g_pPictures->Make();
    QTemporaryDir out;
    return tessel::bench::ToolSeconds(strVips,
                                      {g_pPictures->a, QStringLiteral("--size"), QStringLiteral("480"),
                                       QStringLiteral("-o"), out.path() + QStringLiteral("/t%s.jpg")},
                                      60000, true);
}

void RegisterPictures()
{
    const int kRuns = 7;
    Timed(benchmark::RegisterBenchmark("editdialog/first_picture", [](benchmark::State& state) {
              g_pPictures->Make();
              for (auto _ : state) {
                  Dialog d(NewWork(g_pPictures->dir.path(), {g_pPictures->a}));
                  const auto start = Clock::now();
                  QMetaObject::invokeMethod(d.dialog.get(), "slotInitItem");
                  d.Painted();
                  state.SetIterationTime(SecondsSince(start));
              }
          }),
          kRuns);
    // A fresh list each time, so that the next picture is decoded.
    Timed(benchmark::RegisterBenchmark("editdialog/next_picture", [](benchmark::State& state) {
              g_pPictures->Make();
              for (auto _ : state) {
                  Dialog d(NewWork(g_pPictures->dir.path(), {g_pPictures->a, g_pPictures->b}));
                  QMetaObject::invokeMethod(d.dialog.get(), "slotInitItem");
                  d.Painted();
                  auto* pNext = d.dialog->findChild<QPushButton*>(QStringLiteral("nextItemButton"));
                  const auto start = Clock::now();
                  pNext->click();
                  d.Painted();
                  state.SetIterationTime(SecondsSince(start));
              }
          }),
          kRuns);
    const QString strVips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (strVips.isEmpty()) {
        std::fprintf(stderr, "bench_edit_dialog: vipsthumbnail (libvips-tools) is not installed; its peers are left out\n");
        return;
    }
    for (const char* pszName : {"editdialog/first_picture/peer:vipsthumbnail", "editdialog/next_picture/peer:vipsthumbnail"})
        tessel::bench::RunFigure(pszName, [strVips] { return Peer(strVips); }, "vipsthumbnail failed")->Repetitions(kRuns);
}

// The preview after a size change, with stored effects and red eyes; and
// the identical call after it.
void RegisterPreview()
{
    for (bool boRepeated : {false, true})
        Timed(benchmark::RegisterBenchmark(boRepeated ? "editdialog/update_preview/repeated"
                                                      : "editdialog/update_preview/size_change",
                                           [boRepeated](benchmark::State& state) {
                  g_pPictures->Make();
                  Dialog d(NewWork(g_pPictures->dir.path(), {g_pPictures->a}));
                  QMetaObject::invokeMethod(d.dialog.get(), "slotInitItem");
                  MINILAB_IMAGE_INFO* p = d.Record();
                  auto* pSharpen = static_cast<KVSHARPEN_PARAM*>(SetImageEffectBlock(p, IP_SHARPEN));
                  pSharpen->Version = 1;
                  pSharpen->Mode = 1;
                  pSharpen->nMax = 100;
                  pSharpen->nVal = 40;
                  auto* pSat = static_cast<KVBIP_PARAM*>(SetImageEffectBlock(p, IP_SATURATION));
                  pSat->Version = 1;
                  pSat->nMin = -100;
                  pSat->nMax = 100;
                  pSat->nVal = 20;
                  const float g = 1.2f;
                  SetImageEffectBlock(p, IP_GAMMA, &g);
                  AllocImageRedEyes(p, 3);
                  auto* p4x6 = d.dialog->findChild<QRadioButton*>(QStringLiteral("4X6Radio"));
                  auto* p5x7 = d.dialog->findChild<QRadioButton*>(QStringLiteral("5X7Radio"));
                  int i = 0;
                  for (auto _ : state) {
                      (i++ % 2 ? p5x7 : p4x6)->setChecked(true);
                      if (boRepeated)
                          d.dialog->UpdatePreview();
                      const auto start = Clock::now();
                      d.dialog->UpdatePreview();
                      state.SetIterationTime(SecondsSince(start));
                  }
                  d.dialog->FlushPendingWrites();
              }),
              5)
            ->Iterations(21);
}

void RegisterSteps()
{
    StepFigure("editdialog/step/saturation", [](Dialog& d) {
        auto* pSat = d.dialog->findChild<QSlider*>(QStringLiteral("saturationSlider"));
        return [pSat](int i) { pSat->setValue(20 + (i % 2 ? 1 : -1) * (1 + i % 7)); };
    });
    StepFigure("editdialog/step/saturation_auto_colour", [](Dialog& d) {
        d.dialog->findChild<QPushButton*>(QStringLiteral("autoColorButton"))->click();
        auto* pSat = d.dialog->findChild<QSlider*>(QStringLiteral("saturationSlider"));
        return [pSat](int i) { pSat->setValue(20 + (i % 2 ? 1 : -1) * (1 + i % 7)); };
    });
    StepFigure("editdialog/step/gamma", [](Dialog& d) {
        auto* pGamma = d.dialog->findChild<QSlider*>(QStringLiteral("gammaSlider"));
        return [pGamma](int i) { pGamma->setValue(1020 + (i % 2 ? 1 : -1) * (1 + i % 5)); };
    });
    StepFigure("editdialog/step/colour_balance_y", [](Dialog& d) {
        auto* pAddY = d.dialog->findChild<QPushButton*>(QStringLiteral("addYmcd_Y"));
        auto* pSubY = d.dialog->findChild<QPushButton*>(QStringLiteral("subtractYmcd_Y"));
        return [pAddY, pSubY](int i) { (i % 2 ? pAddY : pSubY)->click(); };
    });
    // A crop-frame drag of 100 moves: no preview build, and the stored
    // writes coalesced (at most one per 250 ms of the drag and one more).
    Timed(benchmark::RegisterBenchmark("editdialog/crop_drag_step", [](benchmark::State& state) {
              std::unique_ptr<Dialog> d = SliderDialog();
              auto* pView = static_cast<CKvMonView5*>(d->dialog->findChild<QGraphicsView*>());
              const int n0 = d->dialog->PreviewBuildCount();
              d->dialog->FlushPendingWrites();
              const int w0 = d->dialog->StoredWriteCount();
              const auto whole = Clock::now();
              int i = 0;
              for (auto _ : state) {
                  const auto start = Clock::now();
                  pView->SetCropPos(200 + (i % 40), 200 + (i % 30), 300, 200, 0.0f);
                  state.SetIterationTime(SecondsSince(start));
                  ++i;
                  QCoreApplication::processEvents();
              }
              const double dDragMs = SecondsSince(whole) * 1000;
              d->dialog->FlushPendingWrites();
              state.counters["builds"] = d->dialog->PreviewBuildCount() - n0;
              state.counters["stored_writes"] = d->dialog->StoredWriteCount() - w0;
              state.counters["allowed_writes"] = int(dDragMs / 250) + 1;
          }),
          3)
        ->Iterations(100);
}

// The save at 8x12 and a key press that moves the picture.
void RegisterSaveAndKeys()
{
    Timed(benchmark::RegisterBenchmark("editdialog/save_8x12", [](benchmark::State& state) {
              std::unique_ptr<Dialog> d = SliderDialog();
              d->works[0]->boSize[5] = true;
              d->works[0]->iCopies[5] = 1;
              QTemporaryDir out;
              const QString strFile = out.path() + QStringLiteral("/saved.jpg");
              Clock::time_point start;
              tessel::ScopedPromptScript answer([&](QDialog* p) {
                  auto* pCombo = p->findChild<QComboBox*>(QStringLiteral("SaveSizeComboBox"));
                  if (pCombo)
                      pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("8x12")));
                  auto* pFiles = p->findChild<QFileDialog*>();
                  if (!pFiles)
                      return;
                  pFiles->setDirectory(out.path());
                  pFiles->selectFile(QStringLiteral("saved"));
                  start = Clock::now();
                  QMetaObject::invokeMethod(pFiles, "accept");
              });
              for (auto _ : state) {
                  QFile::remove(strFile);
                  QMetaObject::invokeMethod(d->dialog.get(), "slotSaveImage");
                  state.SetIterationTime(SecondsSince(start));
                  if (!QFileInfo(strFile).isFile())
                      state.SkipWithError("no picture saved");
              }
          }),
          5);
    StepFigure("editdialog/key_move", [](Dialog& d) {
        d.dialog->show();
        auto* pTab = d.dialog->findChild<QTabWidget*>(QStringLiteral("FunctionTab"));
        pTab->setCurrentIndex(1);
        return [pTab](int i) { QTest::keyClick(pTab, i % 2 ? Qt::Key_Up : Qt::Key_Down); };
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESSEL_BENCH_SOURCE_DIR "/scripts/headless/screen-1680x1050.json");
    // The plug-ins load each other from the program folder.
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", tessel::bench::ProgramFolder().toLocal8Bit());
    QApplication app(argc, argv);
    // Messages are recorded, never shown; they are listed at the end.
    tessel::test::MessageRecorderScope messages;
    Pictures pictures;
    g_pPictures = &pictures;
    RegisterPictures();
    RegisterPreview();
    RegisterSteps();
    RegisterSaveAndKeys();
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    g_steps.clear();
    for (const QString& strText : messages.texts())
        std::fprintf(stderr, "message: %s\n", qPrintable(strText));
    return iResult;
}
