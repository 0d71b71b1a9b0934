// ID layout benchmark: milliseconds for one accepted keystroke in the ID
// layout dialog on a 6x9 paper in layout type 0 with 10 x 10 mm photos
// (330 photos as "11 x 30"): the keystroke in ID1Height changes the count,
// which runs the capacity, the list rebuild, both group recounts and the
// preview repaint of every photo with its letter.
//
//     build/bench/bench_idlayout [runs]     (pin it: taskset -c N)

#include "CKVIDCtr5.h"
#include "CreateDlg.h"
#include "LayoutDlg.h"
#include "PromptLayer.h"
#include "ui_CreateDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

class CreateDlgProbe
{
public:
    static Ui_CreateDlg& Ui(CreateDlg* d) { return *d->m_pUi; }
    static LayoutDlg* Preview(CreateDlg* d) { return d->m_pLayoutDlg; }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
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
    std::sort(ms.begin(), ms.end());
    const double dMedian = ms[ms.size() / 2];
    std::printf("%-12s median %8.3f ms  best %8.3f ms  (target 16 ms, %d runs)  %s\n", "keystroke", dMedian,
                ms.front(), iRuns, dMedian <= 16.0 ? "within target" : "OVER TARGET");
    tessel::SetPromptScript(tessel::PromptScript());
    return 0;
}
