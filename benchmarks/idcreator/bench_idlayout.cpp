// ID layout benchmark: milliseconds for one accepted keystroke in the ID
// layout dialog on a 6x9 paper in layout type 0 with 10 x 10 mm photos
// (330 photos as "11 x 30"): the keystroke in ID1Height changes the count,
// which runs the capacity, the list rebuild, both group recounts and the
// preview repaint of every photo with its letter.
//
// Then the same keystroke with three conditions on the shown group, and the
// save of a 4x6 sheet of 8 photos in 2 groups with conditions, that sheet
// read and rendered as the station does, and the auto-fit of a portrait into
// one of its windows.
//
//     build/bench/bench_idlayout [runs]     (pin it: taskset -c N)
// The plug-ins come from TESSEL_PROGRAM_DIR, else from build/bin beside the
// benchmark folder.

#include "CKVIDAutoFit5.h"
#include "CKVIDCtr5.h"
#include "CKvMonScene5.h"
#include "CreateDlg.h"
#include "LayoutDlg.h"
#include "KVTool5.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"
#include "ui_CreateDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

class CreateDlgProbe
{
public:
    static Ui_CreateDlg& Ui(CreateDlg* d) { return *d->m_pUi; }
    static LayoutDlg* Preview(CreateDlg* d) { return d->m_pLayoutDlg; }
    static idlayout::LayoutDescription Describe(CreateDlg* d) { return d->DescribeLayout(); }
};

namespace {

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void Row(const char* pszName, const std::vector<double>& ms, double dTarget)
{
    const double dMedian = Median(ms);
    if (dTarget > 0)
        std::printf("%-26s median %8.3f ms  best %8.3f ms  (target %g ms, %d runs)  %s\n", pszName, dMedian,
                    *std::min_element(ms.begin(), ms.end()), dTarget, int(ms.size()),
                    dMedian <= dTarget ? "within target" : "OVER TARGET");
    else
        std::printf("%-26s median %8.3f ms  best %8.3f ms  (%d runs)\n", pszName, dMedian,
                    *std::min_element(ms.begin(), ms.end()), int(ms.size()));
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

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath().toUtf8());
    const int iRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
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
    std::printf("sheet: %s photos, arrangement %s, %d drawn\n", qPrintable(ui.ID1PaperNum->text()),
                qPrintable(ui.ID1ComboBox->currentText()), int(CreateDlgProbe::Preview(&dlg)->LastPaint().size()));

    // Each keystroke changes the last digit of the height, 10 <-> 11 mm
    // (330 and 260 photos), so every run changes the count.
    std::vector<double> ms;
    ms.reserve(iRuns);
    for (int i = 0; i < iRuns; ++i) {
        const QString strNext = ui.ID1Height->text() == QLatin1String("10") ? QStringLiteral("11")
                                                                             : QStringLiteral("10");
        QElapsedTimer t;
        t.start();
        ui.ID1Height->setText(strNext);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    Row("keystroke", ms, 16.0);

    // The same keystroke with three conditions applied on the shown group
    // before it (a changed size clears them, so they are applied again,
    // untimed, before every run).
    ms.clear();
    for (int i = 0; i < iRuns; ++i) {
        ApplyConditions(ui, {"8", "7", "1", "0.5", "8", "5"});
        const QString strNext = ui.ID1Height->text() == QLatin1String("10") ? QStringLiteral("11")
                                                                             : QStringLiteral("10");
        QElapsedTimer t;
        t.start();
        ui.ID1Height->setText(strNext);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    Row("keystroke with conditions", ms, 16.0);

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
    ms.clear();
    for (int i = 0; i < std::max(5, iRuns / 20); ++i) {
        QElapsedTimer t;
        t.start();
        const bool boOk = idlayout::WriteLayoutFile(layout, dir.path() + "/sheet.kvs") == idlayout::BuildResult::Written;
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (!boOk) {
            std::printf("the 4x6 sheet could not be written\n");
            return 1;
        }
    }
    Row("save 4x6 sheet", ms, 0);

    // The saved sheet as the station takes it: read and rendered.
    CKVTool5 tool;
    const QString strProgram = tessel::ProgramFolder();
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strProgram + "/CKvMonScene5.dll"));
    if (!pScene) {
        std::printf("no scene plug-in in %s\n", qPrintable(strProgram));
        return 1;
    }
    ms.clear();
    QSize page;
    for (int i = 0; i < std::max(5, iRuns / 20); ++i) {
        QElapsedTimer t;
        t.start();
        const bool boOk = pScene->LoadFile(dir.path() + "/sheet.kvs", 0) == 1;
        const QImage image = boOk ? pScene->GetMonImage() : QImage();
        ms.push_back(t.nsecsElapsed() / 1e6);
        page = image.size();
        if (image.isNull()) {
            std::printf("the 4x6 sheet could not be read\n");
            return 1;
        }
    }
    Row("read and render 4x6 sheet", ms, 0);

    // The auto-fit of a portrait (512 x 600) into one 35 x 45 mm window of
    // that sheet with its group's conditions: detection, scale and offsets.
    tagKV_Condition conditions[3] = {};
    CKvMonScene5* pGroup = nullptr;
    pScene->GetSubScene(0, &pGroup);
    for (unsigned char c = 0; pGroup && c < 3; ++c)
        pGroup->GetReferenceCondition(c, &conditions[c].bCond, &conditions[c].lMin, &conditions[c].lMax);
    const QString strPortrait = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
    auto* pFit = static_cast<CKVIDAutoFit5*>(tool.CreateRZ7Class(strProgram + "/CKVIDAutoFit5"));
    if (pFit && QFileInfo::exists(strPortrait) && pFit->SetSPECCondition(&conditions[0], &conditions[1], &conditions[2])) {
        const QPixmap portrait(strPortrait);
        const double W = 35.0 / 25.4 * 300.0, H = 45.0 / 25.4 * 300.0;
        ms.clear();
        for (int i = 0; i < std::max(5, iRuns / 20); ++i) {
            QPixmap pixmap = portrait;
            tagKV_RefLine lines[8] = {};
            pFit->GetRefLines(int(W), int(H), lines);
            double dx = 0, dy = 0;
            float fScale = 0;
            QElapsedTimer t;
            t.start();
            const bool boOk = pFit->AutoFit(&pixmap, W, H, &dx, &dy, &fScale, lines, nullptr, 0);
            ms.push_back(t.nsecsElapsed() / 1e6);
            if (!boOk) {
                std::printf("the portrait could not be fitted\n");
                return 1;
            }
        }
        Row("fit portrait", ms, 0);
    } else {
        std::printf("fit portrait: skipped (no auto-fit plug-in or no %s)\n", qPrintable(strPortrait));
    }
    if (pFit)
        tool.ReleaseRZ7Class(&pFit);
    tool.ReleaseRZ7Class(&pScene);
    std::printf("sheet rendered: %d x %d\n", page.width(), page.height());
    tessel::SetPromptScript(tessel::PromptScript());
    return 0;
}
