// Photo unit benchmark: one 4x6 print unit of a large camera photo of a work
// made from files, composed and saved as a print thread does, on one core:
// "road/photo_unit/<n>MP/own_record", the photo with a record of its own (its
// crop moved off the corner), beside ".../peer:untouched", the same photo
// printed with the work's defaults; 48 MP (8000 x 6000) and 108 MP
// (12000 x 9000). Counter "peak_above_MB": the most the process held
// resident while the units were made, above what it held before them (the
// station's own).
//
//     build/bench/bench_photo_unit

#include "BenchSupport.h"
#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "KVTool5.h"
#include "MemoryPolicy.h"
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
#include <QImageWriter>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>

namespace {

class UnitStation : public tessel::test::SlotStation
{
public:
    QString AppFolder() const { return m_strAppFolder; }
};

std::unique_ptr<UnitStation> g_pStation;
QString g_strRoot;
const QString g_strOrderSN = QStringLiteral("20261228000021");

void ResetPeakMemory()
{
    tessel::GiveBackFreedMemory();
    std::ofstream("/proc/self/clear_refs") << "5";
}

double ResidentMB(const char* pszKey)
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    const std::string strKey(pszKey);
    while (std::getline(status, strLine))
        if (strLine.rfind(strKey, 0) == 0)
            return std::stod(strLine.substr(strKey.size())) / 1024.0;
    return 0.0;
}

// The photo of w x h as a camera writes it, made once.
QString Photo(int w, int h)
{
    const QString strPath = QStringLiteral("%1/photo_%2x%3.jpg").arg(g_strRoot).arg(w).arg(h);
    if (QFile::exists(strPath))
        return strPath;
    {
        const QImage photo = tessel::bench::MakePhoto(w, h);
        QImageWriter writer(strPath, "jpg");
        writer.setQuality(90);
        if (!writer.write(photo))
            return QString();
    }
    return strPath;
}

// A work of the photo at 4x6; with bOwnRecord the item has its own record
// whose crop, of the page's proportions, is moved off the corner.
MINILAB_WORK_INFO* NewWork(const QString& strPath, int w, int h, bool bOwnRecord)
{
    CKVTool5 tool;
    auto* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(g_pStation->AppFolder() + "/CKVListItem5"));
    if (!pList)
        return nullptr;
    pList->SetAutoReadThumb(false);
    pList->Initial(g_pStation->AppFolder(), g_pStation->AppFolder() + "/CKvImgRW5");
    auto* pWork = new MINILAB_WORK_INFO;
    pWork->pItemList = pList;
    pList->AddFile(strPath);
    pWork->iCopies[0] = 1;
    pWork->boSize[0] = true;
    if (bOwnRecord) {
        auto* pRecord = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pRecord);
        pRecord->iPrintCount[0] = 1;
        const double dWidth = w * 0.9;
        CropRect(*pRecord, 0) = QRectF(w * 0.07, h * 0.11, dWidth, dWidth * 1240 / 1844);
        pRecord->stImageRegion[0] = MINILAB_IMAGE_REGION{w / 2.0, h / 2.0, double(w), double(h), 0.0f};
        pList->SetItemData(0, pRecord);
    }
    return pWork;
}

void Unit(benchmark::State& state, int w, int h, bool bOwnRecord)
{
    const QString strPath = Photo(w, h);
    if (!g_pStation || strPath.isEmpty()) {
        state.SkipWithError("no station or photo");
        return;
    }
    std::unique_ptr<MINILAB_WORK_INFO> work(NewWork(strPath, w, h, bOwnRecord));
    if (!work) {
        state.SkipWithError("no work");
        return;
    }
    ResetPeakMemory();
    const double dBefore = ResidentMB("VmRSS:");
    for (auto _ : state) {
        tessel::test::SlotUnit unit;
        tessel::test::ComposeSlotUnit(*g_pStation, work.get(), 0, 0, false, g_strOrderSN, &unit);
        g_pStation->ForgetPages();
        if (unit.iResult != 1 || unit.cursor.imgUnit.isNull()) {
            state.SkipWithError("no unit composed");
            break;
        }
    }
    state.counters["peak_above_MB"] = ResidentMB("VmHWM:") - dBefore;
}

bool PrepareStation(const QString& strRoot)
{
    tessel::road::RoadOptions options;
    options.strHome = strRoot + QStringLiteral("/home");
    options.strPrintJobFolder = strRoot + QStringLiteral("/jobs");
    options.printers = {{QStringLiteral("SN-UNIT"), {QStringLiteral("4x6")}}};
    QString strError;
    if (!tessel::road::PrepareRoadPlaces(options, &strError)) {
        std::fprintf(stderr, "%s\n", qPrintable(strError));
        return false;
    }
    g_pStation = std::make_unique<UnitStation>();
    const QString strFolder = g_pStation->Jobs() + QStringLiteral("/clientdata/orderdata/") + g_strOrderSN;
    QDir().mkpath(strFolder);
    QFile::copy(g_pStation->AppFolder() + QStringLiteral("/Default/ClientRecord_Default.sqlite"),
                strFolder + QStringLiteral("/ClientRecord.sqlite"));
    QFile(strFolder + QStringLiteral("/ClientRecord.sqlite")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    tessel::bench::PrepareOneCoreProgram();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_strRoot = dir.path();
    if (!tessel::bench::ListingOnly(argc, argv) && !PrepareStation(dir.path()))
        return 1;
    struct Photo
    {
        const char* pszName;
        int w, h;
    };
    for (const Photo& photo : {Photo{"48MP", 8000, 6000}, Photo{"108MP", 12000, 9000}}) {
        for (const bool bOwn : {true, false}) {
            const std::string strName = std::string("road/photo_unit/") + photo.pszName +
                                        (bOwn ? "/own_record" : "/own_record/peer:untouched");
            const int w = photo.w, h = photo.h;
            benchmark::RegisterBenchmark(strName.c_str(),
                                         [w, h, bOwn](benchmark::State& state) { Unit(state, w, h, bOwn); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(2)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    g_pStation.reset();
    return iResult;
}
