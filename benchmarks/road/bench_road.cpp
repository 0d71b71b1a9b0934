// Print road benchmark: units per second and milliseconds per unit, from
// the loading of the files to the last finish marker, with one printer and
// with two (the photos split into one work per printer).
//
//     build/bench/bench_road [photos]
//
// Run it pinned to one core (taskset -c 0) for the one-core figures.

#include "C837MiniLab.h"
#include "PhotoFiles.h"
#include "RoadDriver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace tessel::road;

namespace {

bool Run(const QStringList& lstPhotos, int iPrinters, const QString& strRoot)
{
    RoadOptions options;
    options.strHome = strRoot + QStringLiteral("/home%1").arg(iPrinters);
    options.strPrintJobFolder = strRoot + QStringLiteral("/jobs%1").arg(iPrinters);
    options.iTimeoutSeconds = 3600;
    for (int i = 0; i < iPrinters; ++i)
        options.printers.append({QStringLiteral("SN-BENCH-%1").arg(i + 1), {QStringLiteral("4x6")}});
    const int iShare = (lstPhotos.size() + iPrinters - 1) / iPrinters;
    options.lstFiles = lstPhotos.mid(0, iShare);
    QElapsedTimer timer;
    // The other printers' works are loaded and queued with the first.
    auto hook = [&](C837MiniLab& station) {
        for (int i = 1; i < iPrinters; ++i) {
            MINILAB_SELECT_PRINTER_INFO choice;
            choice.strPrinterKey = options.printers.at(i).strSerial;
            choice.iPaperGroup = 1;
            station.loadFiles(lstPhotos.mid(i * iShare, iShare), {choice}, false);
            station.priorityPrint(false, station.EditWorks().last());
        }
    };
    RoadSummary summary;
    timer.start();
    const int iResult = RunRoad(options, &summary, hook);
    const double dMs = double(timer.nsecsElapsed()) / 1e6;
    if (iResult != 0) {
        std::fprintf(stderr, "road failed: %s\n", qPrintable(summary.strError));
        return false;
    }
    const int iUnits = summary.iPages;
    std::printf("%d printer(s): %d units in %.0f ms: %.2f units/s, %.1f ms/unit (%d order folders)\n", iPrinters,
                iUnits, dMs, iUnits * 1000.0 / dMs, dMs / qMax(1, iUnits), summary.iOrderFolders);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The station's program folder holds the plug-ins and default files.
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", TESSEL_BENCH_BIN_DIR);
    QApplication app(argc, argv);
    const int iPhotos = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100;
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("photos")));
    QStringList lstPhotos;
    const QImage picture = tessel::test::MakePicture(3000, 2000, QColor(40, 120, 200));
    const QByteArray jpeg = tessel::test::EncodeJpeg(picture);
    for (int i = 0; i < iPhotos; ++i) {
        const QString strPath = dir.filePath(QStringLiteral("photos/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        tessel::test::WriteBytes(strPath, jpeg);
        lstPhotos << strPath;
    }
    bool bOk = Run(lstPhotos, 1, dir.path());
    bOk = Run(lstPhotos, 2, dir.path()) && bOk;
    return bOk ? 0 : 1;
}
