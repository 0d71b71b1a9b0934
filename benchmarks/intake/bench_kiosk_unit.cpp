// Kiosk unit benchmark: one print unit of a kiosk picture without a scene
// file (a 3000 x 2000 JPEG printed whole), composed as a print thread
// composes it (read, turned, composed in the slot's scene, bordered and
// dated, colour-adjusted, saved as a scene file with its ImageTable row),
// on one core: "road/kiosk_unit/4x6" and "road/kiosk_unit/6x8", one unit an
// iteration, five repetitions, the median.
//
//     build/bench/bench_kiosk_unit

#include "BenchSupport.h"
#include "C837MiniLab.h"
#include "KioskOrders.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PrintCursor.h"
#include "RoadDriver.h"
#include "SlotStation.h"
#include "WorkPrintCounts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The slot station, which is given one kiosk order of one 4x6 and one 6x8
// picture.
class UnitStation : public tessel::test::SlotStation
{
public:
    QString AppFolder() const { return m_strAppFolder; }
    MINILAB_WORK_INFO* Work() const { return m_lstEditWorks.isEmpty() ? nullptr : m_lstEditWorks.last(); }
};

std::unique_ptr<UnitStation> g_pStation;
QString g_strOrderSN = QStringLiteral("20261218000001");

// One unit of item iIndex at size class k; false when nothing was composed.
bool ComposeUnit(int iIndex, int k)
{
    UnitStation& station = *g_pStation;
    MINILAB_WORK_INFO* pWork = station.Work();
    tessel::test::SlotUnit unit;
    tessel::test::ComposeSlotUnit(station, pWork, iIndex, k, false, g_strOrderSN, &unit);
    station.ForgetPages();
    return unit.iResult == 1 && !unit.cursor.imgUnit.isNull();
}

void Unit(benchmark::State& state, int iIndex, int k)
{
    if (!g_pStation || !g_pStation->Work()) {
        state.SkipWithError("no kiosk work");
        return;
    }
    for (auto _ : state) {
        if (!ComposeUnit(iIndex, k)) {
            state.SkipWithError("no unit composed");
            break;
        }
    }
}

bool PrepareStation(const QString& strRoot)
{
    tessel::road::RoadOptions options;
    options.strHome = strRoot + QStringLiteral("/home");
    options.strPrintJobFolder = strRoot + QStringLiteral("/jobs");
    options.printers = {{QStringLiteral("SN-UNIT"), {QStringLiteral("4x6"), QStringLiteral("6x8")}}};
    QString strError;
    if (!tessel::road::PrepareRoadPlaces(options, &strError)) {
        std::fprintf(stderr, "%s\n", qPrintable(strError));
        return false;
    }
    g_pStation = std::make_unique<UnitStation>();
    // The order as the copy thread leaves it in the print-job folder.
    tessel::test::KioskJob small;
    small.iPaperId = 1;
    small.pictures << tessel::test::KioskPicture{QStringLiteral("k4x6.jpg"), 1};
    tessel::test::KioskJob large;
    large.iPaperId = 3;
    large.pictures << tessel::test::KioskPicture{QStringLiteral("k6x8.jpg"), 1};
    const QString strXml =
        tessel::test::MakeKioskUpload(g_pStation->Jobs(), QStringLiteral("unit"), {small, large}, {}, 3000);
    g_pStation->LoadKioskOrder(strXml, {});
    // The order folder the units are saved into.
    const QString strFolder = g_pStation->Jobs() + QStringLiteral("/clientdata/orderdata/") + g_strOrderSN;
    QDir().mkpath(strFolder);
    QFile::copy(g_pStation->AppFolder() + QStringLiteral("/Default/ClientRecord_Default.sqlite"),
                strFolder + QStringLiteral("/ClientRecord.sqlite"));
    QFile(strFolder + QStringLiteral("/ClientRecord.sqlite")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return g_pStation->Work() != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    tessel::bench::PrepareOneCoreProgram();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!tessel::bench::ListingOnly(argc, argv) && !PrepareStation(dir.path()))
        return 1;
    for (const auto& size : {std::make_pair(0, 0), std::make_pair(1, 2)}) {
        const int iIndex = size.first;
        const int k = size.second;
        benchmark::RegisterBenchmark(k == 0 ? "road/kiosk_unit/4x6" : "road/kiosk_unit/6x8",
                                     [iIndex, k](benchmark::State& state) { Unit(state, iIndex, k); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    g_pStation.reset();
    return iResult;
}
