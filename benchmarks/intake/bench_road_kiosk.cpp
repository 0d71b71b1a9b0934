// Kiosk road benchmark: kiosk orders from the moment their
// upload is complete in the incoming folder to the last finish marker and
// the orders' move into the printed backup, through the driver's --kiosk
// path: 200 pictures of 3000 x 2000 in two orders (4x6 and 6x8), one for
// each of two printers (a kiosk work prints on the printer of its first
// choice, so one order would keep the second printer idle). Seconds in all
// and milliseconds per unit.
//
//     build/bench/bench_road_kiosk [pictures]

#include "KioskOrders.h"
#include "RoadDriver.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <cstdio>

using namespace tessel::road;

namespace {

bool RunKioskBench(int iPictures, const QString& strRoot)
{
    RoadOptions options;
    options.strHome = strRoot + QStringLiteral("/kiosk-home");
    options.strPrintJobFolder = strRoot + QStringLiteral("/kiosk-jobs");
    options.strIncoming = strRoot + QStringLiteral("/kiosk-incoming");
    options.bKiosk = true;
    options.iTimeoutSeconds = 3600;
    options.printers = {{QStringLiteral("SN-KIOSK-1"), {QStringLiteral("4x6")}},
                        {QStringLiteral("SN-KIOSK-2"), {QStringLiteral("6x8")}}};
    const int iHalf = iPictures / 2;
    for (int o = 0; o < 2; ++o) {
        tessel::test::KioskJob job;
        job.iPaperId = o == 0 ? 1 : 3;
        const int n = o == 0 ? iHalf : iPictures - iHalf;
        for (int k = 0; k < n; ++k)
            job.pictures << tessel::test::KioskPicture{QStringLiteral("k%1.jpg").arg(k, 3, 10, QLatin1Char('0')), 1};
        tessel::test::MakeKioskUpload(options.strIncoming, QStringLiteral("bench%1").arg(o + 1), {job}, {}, 3000);
    }
    RoadSummary summary;
    QElapsedTimer timer;
    timer.start();
    const int iResult = RunRoad(options, &summary);
    const double dMs = double(timer.nsecsElapsed()) / 1e6;
    if (iResult != 0) {
        std::fprintf(stderr, "kiosk road failed: %s\n", qPrintable(summary.strError));
        return false;
    }
    const int iUnits = summary.iPages;
    std::printf("kiosk, 2 printers: %d pictures in %d orders, %d units in %.1f s: %.1f ms/unit (%d order folders, "
                "%d orders backed up)\n",
                iPictures, summary.iKioskOrders, iUnits, dMs / 1000.0, dMs / qMax(1, iUnits), summary.iOrderFolders,
                summary.iBackedUp);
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
    const int iPictures = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 200;
    QTemporaryDir dir;
    return RunKioskBench(qMax(2, iPictures), dir.path()) ? 0 : 1;
}
