// The GUI thread's longest stall (tessel::bench::CStallMeter: the largest
// gap between two ticks of a 2 ms timer in the GUI thread) while the station
// does long work the operator asked for (Google Benchmark, manual time in
// ms = the longest stall of the run; five repetitions, the median):
//   gui/stall/kiosk_load/cached    a waiting kiosk order of 200 pictures of
//                                  3000 x 2000 (JPEG) ticked in the
//                                  load-kiosk dialog and loaded with "Ok",
//                                  until its work is open; its pictures and
//                                  their copies in the page cache
//   gui/stall/kiosk_load/uncached  the same with every file of the upload
//                                  and of its copy dropped from the page
//                                  cache first (posix_fadvise DONTNEED);
//                                  an error where the machine keeps them
//   gui/stall/backup_return        an order of 200 such pictures brought
//                                  back from the closed backup (on the same
//                                  disk) and loaded, until its work is open
//   gui/stall/load_files_check/300 the load-file check of 300 chosen photos
//                                  of 12 MP (4000 x 3000, JPEG), every one
//                                  read whole and judged, and the photos
//                                  added to a new item list, as the load
//                                  that follows "Ok" in the Load File dialog
//                                  runs it; all in the page cache
// Each kiosk figure also reports open_ms, the time from "Ok" (or the load)
// to the open work; the check reports check_ms, the time of the whole
// check.
// Every repetition of a kiosk figure loads an order of its own, made
// untimed before it from a pool of eight distinct pictures;
// TESSEL_BENCH_PICTURES changes the number of its pictures. The check's
// photos are hard links to eight distinct photos, made once.
//
//     build/bench/bench_gui_stall [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "C837MiniLab.h"
#include "CJobStatus.h"
#include "CKvListItem5.h"
#include "CLoadOXMDialog.h"
#include "KVTool5.h"
#include "CMonitorThread.h"
#include "KioskOrders.h"
#include "MinilabWork.h"
#include "RoadDriver.h"
#include "StallMeter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using tessel::test::KioskJob;
using tessel::test::KioskPicture;

int g_iPictures = 200;
constexpr int kPool = 8;
constexpr int kTimeoutMs = 600000;

// The station with its monitor stopped (the benchmark places the orders as
// the copy thread leaves them) and its works open to the benchmark.
class StallStation : public C837MiniLab
{
public:
    StallStation() : C837MiniLab(0, 0, QString())
    {
        if (m_pMonitorThread)
            m_pMonitorThread->Stop();
        // The headless screen is smaller than the station asks for; its box
        // about that would wait for an answer at the first turn of the loop.
        m_resolutionTimer.stop();
    }
    ~StallStation() override { DropWorks(); }
    QString Incoming() const { return m_setting.m_strIncomeImgFolder; }
    QString Jobs() const { return m_setting.m_strPrintJobTempFolder; }
    QString Process() const { return m_setting.m_strProcessImgFolder; }
    int Works() const { return int(m_lstEditWorks.size()); }
    QString AppFolder() const { return m_strAppFolder; }
    int LastWorkItems() const
    {
        return m_lstEditWorks.isEmpty() || !m_lstEditWorks.last()->pItemList ? -1
                                                                              : m_lstEditWorks.last()->pItemList->GetItemCnt();
    }
    void DropWorks()
    {
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
        m_iCurrentWork = -1;
    }
};

std::unique_ptr<StallStation> g_pStation;
QStringList g_lstPool; // the encoded pictures, made once
int g_iOrder = 0;

bool MakePool(const QString& strFolder)
{
    if (!g_lstPool.isEmpty())
        return true;
    QDir().mkpath(strFolder);
    for (int i = 0; i < kPool; ++i) {
        QImage photo = tessel::bench::MakePhoto(3000, 2000);
        // Each picture of the pool differs from the others in its every
        // block.
        for (int y = 0; y < photo.height(); y += 2)
            reinterpret_cast<QRgb*>(photo.scanLine(y))[i * 7] = qRgb(i * 30, 255 - i * 30, i * 11);
        photo = photo.convertToFormat(QImage::Format_RGB32);
        const QString strPath = strFolder + QStringLiteral("/pool%1.jpg").arg(i);
        if (!photo.save(strPath, "JPEG", 90))
            return false;
        g_lstPool << strPath;
    }
    return true;
}

// The order's one photo job of 4x6 prints.
QList<KioskJob> OrderJobs()
{
    KioskJob job;
    job.iPaperId = 1;
    for (int i = 0; i < g_iPictures; ++i) {
        KioskPicture picture;
        picture.strImage = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        picture.bMakeFile = false;
        job.pictures << picture;
    }
    return {job};
}

// Writes the order's pictures into strRoot + "/" + strName and its order
// file into strRoot + "/xml"; returns the order file's path.
QString WriteOrder(const QString& strRoot, const QString& strName)
{
    const QList<KioskJob> jobs = OrderJobs();
    const QString strXml = tessel::test::MakeKioskUpload(strRoot, strName, jobs);
    const QString strFolder = strRoot + QLatin1Char('/') + strName;
    QDir().mkpath(strFolder);
    int k = 0;
    for (const KioskPicture& picture : jobs.first().pictures)
        if (!QFile::copy(g_lstPool.at(k++ % kPool), strFolder + QLatin1Char('/') + picture.strImage))
            return QString();
    return strXml;
}

// Drops a file's pages from the page cache; false when some stay resident.
bool DropFromCache(const QString& strPath)
{
    const QByteArray path = QFile::encodeName(strPath);
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    bool bDropped = true;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > 0) {
        void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) {
            const long lPage = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> vec(size_t((size + lPage - 1) / lPage));
            if (::mincore(p, size_t(size), vec.data()) == 0)
                for (unsigned char c : vec)
                    if (c & 1) {
                        bDropped = false;
                        break;
                    }
            ::munmap(p, size_t(size));
        }
    }
    ::close(fd);
    return bDropped;
}

bool DropFolderFromCache(const QString& strFolder)
{
    bool bAll = true;
    for (const QString& strName : QDir(strFolder).entryList(QDir::Files))
        bAll = DropFromCache(strFolder + QLatin1Char('/') + strName) && bAll;
    return bAll;
}

// Reads every file of a folder once, so that it is in the page cache.
void ReadFolder(const QString& strFolder)
{
    for (const QString& strName : QDir(strFolder).entryList(QDir::Files)) {
        QFile f(strFolder + QLatin1Char('/') + strName);
        if (f.open(QIODevice::ReadOnly))
            while (!f.read(1 << 20).isEmpty()) {
            }
    }
}

// A waiting order as the copy thread leaves it: its upload in the incoming
// folder and its copy in the print-job folder.
struct WaitingOrder
{
    QString strName, strUpload, strCopy;
};

WaitingOrder MakeWaitingOrder()
{
    WaitingOrder order;
    order.strName = QStringLiteral("stall%1").arg(++g_iOrder, 4, 10, QLatin1Char('0'));
    order.strUpload = WriteOrder(g_pStation->Incoming(), order.strName);
    order.strCopy = WriteOrder(g_pStation->Jobs(), order.strName);
    return order;
}

void Report(benchmark::State& state, const tessel::bench::StallRun& run, double* pdOpenMs, int* piRuns)
{
    state.SetIterationTime(run.dStallMs / 1000.0);
    *pdOpenMs += run.dSeconds * 1000.0;
    ++*piRuns;
}

// The load from the dialog: the order ticked, "Ok", and the load the
// console starts with the dialog's answer.
void KioskLoad(benchmark::State& state, bool bUncached)
{
    double dOpenMs = 0;
    int iRuns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_pStation->DropWorks();
        const WaitingOrder order = MakeWaitingOrder();
        if (order.strUpload.isEmpty() || order.strCopy.isEmpty()) {
            state.SkipWithError("the order could not be written");
            break;
        }
        const QString strUploadFolder = g_pStation->Incoming() + QLatin1Char('/') + order.strName;
        const QString strCopyFolder = g_pStation->Jobs() + QLatin1Char('/') + order.strName;
        if (bUncached) {
            if (!DropFolderFromCache(strUploadFolder) || !DropFolderFromCache(strCopyFolder)) {
                state.SkipWithError("the machine keeps the order's files in the page cache");
                break;
            }
        } else {
            ReadFolder(strUploadFolder);
            ReadFolder(strCopyFolder);
        }
        QStringList lstOrders{order.strCopy}, lstIncome{order.strUpload};
        QHash<QString, MINILAB_PRINTER_INFO> printers;
        MINILAB_PRINTER_INFO printer;
        printer.strName = QStringLiteral("Printer K46");
        printer.iSlotIndex = 0;
        printer.iPrinterIndex = 0;
        printer.iPaperBit = 1;
        printers.insert(QStringLiteral("K46"), printer);
        bool bSavePNG = false;
        MINILAB_OXM_LOAD_INFO info;
        info.bLanguage = 1;
        info.pbSavePNG = &bSavePNG;
        info.strAppFolder = tessel::bench::ProgramFolder();
        info.strIncomeImgFolder = g_pStation->Incoming();
        info.strPrintJobTempFolder = g_pStation->Jobs();
        info.plstOrderFiles = &lstOrders;
        info.plstIncomeFiles = &lstIncome;
        info.phashPrinters = &printers;
        auto pDialog = std::make_unique<CLoadOXMDialog>(&info, nullptr, Qt::WindowCloseButtonHint);
        pDialog->show();
        QCoreApplication::processEvents();
        auto* pTable = pDialog->findChild<QTableWidget*>(QStringLiteral("OXMJobListWidget"));
        auto* pCell = pTable && pTable->rowCount() == 1 ? qobject_cast<CJobStatus*>(pTable->cellWidget(0, 0)) : nullptr;
        auto* pOk = pDialog->findChild<QPushButton*>(QStringLiteral("OkButton"));
        if (!pCell || !pOk) {
            state.SkipWithError("the dialog does not offer the order");
            break;
        }
        pCell->m_chkSelect.click();
        state.ResumeTiming();
        const tessel::bench::StallRun run = tessel::bench::MeasureStall(
            [&] {
                pOk->click();
                // What the console does with the dialog's answer.
                if (pDialog->result() == QDialog::Accepted && !info.hashOrderPrinters.isEmpty())
                    g_pStation->loadOXM(info.hashOrderPrinters, info.iJobAttribute);
            },
            [] { return g_pStation->Works() == 1; }, kTimeoutMs);
        if (!run.boDone || g_pStation->LastWorkItems() != g_iPictures || QFileInfo::exists(order.strUpload)) {
            state.SkipWithError("the order did not become a work of all its pictures");
            break;
        }
        Report(state, run, &dOpenMs, &iRuns);
        state.PauseTiming();
        pDialog.reset();
        g_pStation->DropWorks();
        state.ResumeTiming();
    }
    if (iRuns > 0)
        state.counters["open_ms"] = dOpenMs / iRuns;
}

// An order in the closed backup brought back into the print-job folder and
// loaded, as the console asks for it.
void BackupReturn(benchmark::State& state)
{
    double dOpenMs = 0;
    int iRuns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_pStation->DropWorks();
        const QString strName = QStringLiteral("back%1").arg(++g_iOrder, 4, 10, QLatin1Char('0'));
        const QString strBackup = g_pStation->Process() + QStringLiteral("/BackupJobClose");
        const QString strXml = WriteOrder(strBackup, strName);
        if (strXml.isEmpty()) {
            state.SkipWithError("the order could not be written");
            break;
        }
        ReadFolder(strBackup + QLatin1Char('/') + strName);
        QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> hash;
        hash.insert(strXml, {});
        state.ResumeTiming();
        const tessel::bench::StallRun run = tessel::bench::MeasureStall(
            [&] { g_pStation->loadOXM(hash, 2); }, [] { return g_pStation->Works() == 1; }, kTimeoutMs);
        if (!run.boDone || g_pStation->LastWorkItems() != g_iPictures || QFileInfo::exists(strXml)) {
            state.SkipWithError("the order did not come back as a work of all its pictures");
            break;
        }
        Report(state, run, &dOpenMs, &iRuns);
        state.PauseTiming();
        g_pStation->DropWorks();
        // The order goes again, so that the print-job folder does not fill.
        QDir(g_pStation->Jobs() + QLatin1Char('/') + strName).removeRecursively();
        QFile::remove(g_pStation->Jobs() + QStringLiteral("/xml/") + strName + QStringLiteral(".xml"));
        state.ResumeTiming();
    }
    if (iRuns > 0)
        state.counters["open_ms"] = dOpenMs / iRuns;
}

constexpr int kCheckPhotos = 300;
QString g_strCheckFolder;
QStringList g_lstCheckPhotos;

// The check's photos: eight distinct 12 MP photos, each hard-linked under
// the names of the rest.
bool MakeCheckPhotos()
{
    if (!g_lstCheckPhotos.isEmpty())
        return true;
    const QString strPool = g_strCheckFolder + QStringLiteral("/pool");
    const QString strCard = g_strCheckFolder + QStringLiteral("/card");
    QDir().mkpath(strPool);
    QDir().mkpath(strCard);
    std::fprintf(stderr, "bench_gui_stall: encoding %d photos of 4000 x 3000 ...\n", kPool);
    QStringList lstPool;
    for (int i = 0; i < kPool; ++i) {
        QImage photo = tessel::bench::MakePhoto(4000, 3000);
        for (int y = 0; y < photo.height(); y += 2)
            reinterpret_cast<QRgb*>(photo.scanLine(y))[i * 7] = qRgb(i * 30, 255 - i * 30, i * 11);
        photo = photo.convertToFormat(QImage::Format_RGB32);
        const QString strPath = strPool + QStringLiteral("/photo%1.jpg").arg(i);
        if (!photo.save(strPath, "JPEG", 90))
            return false;
        lstPool << strPath;
    }
    QStringList lstPhotos;
    for (int i = 0; i < kCheckPhotos; ++i) {
        const QString strPath = strCard + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(lstPool.at(i % kPool)).constData(), QFile::encodeName(strPath).constData()) != 0)
            return false;
        lstPhotos << strPath;
    }
    ReadFolder(strPool);
    g_lstCheckPhotos = lstPhotos;
    return true;
}

// The check that follows "Ok" in the Load File dialog: the chosen photos
// judged and added to the new work's item list.
void LoadFilesCheck(benchmark::State& state)
{
    if (!MakeCheckPhotos()) {
        state.SkipWithError("the photos could not be written");
        return;
    }
    double dCheckMs = 0;
    int iRuns = 0;
    CKVTool5 tool;
    for (auto _ : state) {
        state.PauseTiming();
        auto* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(g_pStation->AppFolder() + QStringLiteral("/CKVListItem5")));
        if (!pList) {
            state.SkipWithError("no item list");
            break;
        }
        pList->Initial(g_pStation->AppFolder(), g_pStation->AppFolder() + QStringLiteral("/CKvImgRW5"));
        bool bChecked = false;
        state.ResumeTiming();
        const tessel::bench::StallRun run = tessel::bench::MeasureStall(
            [&] {
                g_pStation->CheckImageFiles(g_lstCheckPhotos, false, pList, -1, QString());
                bChecked = true;
            },
            [&] { return bChecked; }, kTimeoutMs);
        state.PauseTiming();
        const int iItems = pList->GetItemCnt();
        tool.ReleaseRZ7Class(&pList);
        if (!run.boDone || iItems != kCheckPhotos || !g_pStation->WarningInfo().strFileList.isEmpty()) {
            state.SkipWithError("the check did not take every photo");
            break;
        }
        state.SetIterationTime(run.dStallMs / 1000.0);
        dCheckMs += run.dSeconds * 1000.0;
        ++iRuns;
        state.ResumeTiming();
    }
    if (iRuns > 0)
        state.counters["check_ms"] = dCheckMs / iRuns;
}

bool Prepare(const QString& strRoot)
{
    tessel::road::RoadOptions options;
    options.strHome = strRoot + QStringLiteral("/home");
    options.strPrintJobFolder = strRoot + QStringLiteral("/jobs");
    options.strIncoming = strRoot + QStringLiteral("/incoming");
    options.printers = {{QStringLiteral("SN-STALL"), {QStringLiteral("4x6")}}};
    QString strError;
    if (!tessel::road::PrepareRoadPlaces(options, &strError)) {
        std::fprintf(stderr, "%s\n", qPrintable(strError));
        return false;
    }
    g_pStation = std::make_unique<StallStation>();
    g_strCheckFolder = strRoot + QStringLiteral("/check");
    QDir().mkpath(g_pStation->Process() + QStringLiteral("/BackupJobClose/xml"));
    std::fprintf(stderr, "bench_gui_stall: encoding %d pictures of 3000 x 2000 ...\n", kPool);
    return MakePool(strRoot + QStringLiteral("/pool"));
}

benchmark::internal::Benchmark* Figure(const char* pszName, void (*fn)(benchmark::State&, bool), bool b)
{
    return benchmark::RegisterBenchmark(pszName, [fn, b](benchmark::State& state) { fn(state, b); });
}

} // namespace

int main(int argc, char** argv)
{
    tessel::bench::PrepareOneCoreProgram();
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty("TESSEL_BENCH_PICTURES"))
        g_iPictures = qMax(1, qEnvironmentVariableIntValue("TESSEL_BENCH_PICTURES"));
    QTemporaryDir dir;
    if (!tessel::bench::ListingOnly(argc, argv) && !Prepare(dir.path()))
        return 1;
    std::vector<benchmark::internal::Benchmark*> figures = {
        Figure("gui/stall/kiosk_load/cached", KioskLoad, false),
        Figure("gui/stall/kiosk_load/uncached", KioskLoad, true),
        benchmark::RegisterBenchmark("gui/stall/backup_return", BackupReturn),
        benchmark::RegisterBenchmark("gui/stall/load_files_check/300", LoadFilesCheck)};
    for (auto* p : figures)
        p->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    g_pStation.reset();
    return iResult;
}
