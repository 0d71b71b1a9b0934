// Key-map dialog opening: construction and first show of CKeyMapDialog with
// nine assigned function buttons and a translation document of 3,000 entries
// (the station's English document padded with generated sections), the
// median of 20 repetitions, and beside it its parts: reading the document,
// the function buttons' text lists, and the closing skin and translation.
// Target: at most 100 ms on one core.
//
//     QT_QPA_PLATFORM=offscreen taskset -c 0 build/bench/bench_keymap_open

#include "BenchSupport.h"
#include "CKeyMapDialog.h"
#include "KeyMapShared.h"
#include "QuickAdjustActions.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRepetitions = 20;
constexpr int kEntries = 3000;

// The English document with generated sections until it holds kEntries.
bool WritePaddedDocument(const QString& strFolder)
{
    QFile source(tessel::bench::ProgramFolder() + QStringLiteral("/Translate/Zelvio_Minilab_eng.xml"));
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

// The record of a station with nine buttons; the program folder holds the
// padded document.
KEYMAP_SETTING_INFO g_info;

void BM_KeyMapOpen(benchmark::State& state)
{
    for (auto _ : state) {
        KEYMAP_SETTING_INFO copy = g_info;
        CKeyMapDialog dialog(&copy, nullptr, Qt::WindowCloseButtonHint);
        dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.functionButton(8).iIndex);
    }
}

void BM_KeyMapDocument(benchmark::State& state)
{
    for (auto _ : state) {
        KeyMapTranslationScope scope(g_info.bLanguage, g_info.strAppFolder);
        benchmark::DoNotOptimize(scope.loaded());
    }
}

void BM_KeyMapTextLists(benchmark::State& state)
{
    KeyMapTranslationScope scope(g_info.bLanguage, g_info.strAppFolder);
    for (auto _ : state) {
        for (int p = 0; p < QUICK_ADJUST_ACTION_COUNT; ++p) {
            benchmark::DoNotOptimize(
                TranslateFunctionText(g_info.bLanguage, g_info.strAppFolder, QuickAdjustShownText(p, 3)));
            benchmark::DoNotOptimize(TranslateFunctionText(g_info.bLanguage, g_info.strAppFolder,
                                                           QString::fromLatin1(QuickAdjustAction(p).pszName)));
        }
    }
}

void BM_KeyMapSkin(benchmark::State& state)
{
    KEYMAP_SETTING_INFO copy = g_info;
    CKeyMapDialog dialog(&copy, nullptr, Qt::WindowCloseButtonHint);
    KeyMapTranslationScope scope(g_info.bLanguage, g_info.strAppFolder);
    for (auto _ : state)
        LoadKeyMapSkin(&dialog, QStringLiteral("CKeyMapDialog"), g_info.bLanguage, g_info.strAppFolder, &scope);
}

BENCHMARK(BM_KeyMapOpen)->Name("keymap/open")->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KeyMapDocument)->Name("keymap/open/document")->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KeyMapTextLists)->Name("keymap/open/text_lists")->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KeyMapSkin)->Name("keymap/open/skin")->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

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
    QDir::setCurrent(tessel::bench::ProgramFolder());
    g_info.strAppFolder = dir.path();
    g_info.iQuickAdjustUnit = 3;
    const int actions[MINILAB_FUNCTION_BUTTONS] = {2, 3, 6, 7, 10, 11, 14, 15, 18};
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        g_info.functionButton[i].iIndex = actions[i];
        g_info.functionButton[i].strText = QuickAdjustShownText(actions[i], 5); // renewed to step 3
        g_info.functionButton[i].uiKeyMap = 0x04000000u | (Qt::Key_F1 + i);
    }
    return tessel::bench::RunBenchmarks(argc, argv);
}
