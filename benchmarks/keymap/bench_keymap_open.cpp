// Key-map dialog opening: the median of 20 constructions and first shows of
// CKeyMapDialog with nine assigned function buttons and a translation
// document of 3,000 entries (the station's English document padded with
// generated sections), and beside it the median of its parts: reading the
// document, the function buttons' text lists, and the closing skin and
// translation. Target: at most 100 ms on one core.
//
//     QT_QPA_PLATFORM=offscreen taskset -c 0 build/bench/bench_keymap_open

#include "CKeyMapDialog.h"
#include "KeyMapShared.h"
#include "QuickAdjustActions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 20;
constexpr int kEntries = 3000;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double MedianMs(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return Median(times);
}

// The English document with generated sections until it holds kEntries.
bool WritePaddedDocument(const QString& strFolder)
{
    QFile source(QStringLiteral(TESSEL_BENCH_BIN_DIR "/Translate/Zelvio_Minilab_eng.xml"));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = source.readAll();
    const int iHave = int(xml.count("<Key "));
    QByteArray padding;
    for (int i = iHave, s = 0; i < kEntries; ++s) {
        padding += "  <Section Name=\"Padding" + QByteArray::number(s) + "\">\n";
        for (int k = 0; k < 100 && i < kEntries; ++k, ++i)
            padding += "    <Key data=\"Text " + QByteArray::number(i) + "\" font=\"Arial\" fontsize=\"12\">Source "
                       + QByteArray::number(i) + "</Key>\n";
        padding += "  </Section>\n";
    }
    xml.insert(xml.lastIndexOf("</Kelv>"), padding);
    QDir().mkpath(strFolder + QStringLiteral("/Translate"));
    QFile out(strFolder + QStringLiteral("/Translate/Zelvio_Minilab_eng.xml"));
    return out.open(QIODevice::WriteOnly) && out.write(xml) == xml.size();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!WritePaddedDocument(dir.path())) {
        std::fprintf(stderr, "cannot write the translation document\n");
        return 1;
    }
    // Skins are read from the current folder, as in the station.
    QDir::setCurrent(QStringLiteral(TESSEL_BENCH_BIN_DIR));
    KEYMAP_SETTING_INFO info;
    info.strAppFolder = dir.path();
    info.iQuickAdjustUnit = 3;
    const int actions[MINILAB_FUNCTION_BUTTONS] = {2, 3, 6, 7, 10, 11, 14, 15, 18};
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        info.functionButton[i].iIndex = actions[i];
        info.functionButton[i].strText = QuickAdjustShownText(actions[i], 5); // renewed to step 3
        info.functionButton[i].uiKeyMap = 0x04000000u | (Qt::Key_F1 + i);
    }

    const double dOpen = MedianMs([&] {
        KEYMAP_SETTING_INFO copy = info;
        CKeyMapDialog dialog(&copy, nullptr, Qt::WindowCloseButtonHint);
        dialog.show();
        QCoreApplication::processEvents();
    });
    const double dDocument = MedianMs([&] { KeyMapTranslationScope scope(info.bLanguage, info.strAppFolder); });
    const double dTexts = MedianMs([&] {
        KeyMapTranslationScope scope(info.bLanguage, info.strAppFolder);
        for (int p = 0; p < QUICK_ADJUST_ACTION_COUNT; ++p) {
            TranslateFunctionText(info.bLanguage, info.strAppFolder, QuickAdjustShownText(p, 3));
            TranslateFunctionText(info.bLanguage, info.strAppFolder, QString::fromLatin1(QuickAdjustAction(p).pszName));
        }
    });
    KEYMAP_SETTING_INFO copy = info;
    CKeyMapDialog dialog(&copy, nullptr, Qt::WindowCloseButtonHint);
    const double dSkin = MedianMs([&] {
        KeyMapTranslationScope scope(info.bLanguage, info.strAppFolder);
        LoadKeyMapSkin(&dialog, QStringLiteral("CKeyMapDialog"), info.bLanguage, info.strAppFolder, &scope);
    });
    std::printf("key-map dialog, %d entries, median of %d: open and first show %.1f ms "
                "(document %.1f ms, text lists with the document %.1f ms, skin and translation with the document "
                "%.1f ms); target 100 ms\n",
                kEntries, kRuns, dOpen, dDocument, dTexts, dSkin);
    return dOpen <= 100.0 ? 0 : 1;
}
