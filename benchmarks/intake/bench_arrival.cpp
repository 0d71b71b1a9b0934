// Kiosk arrival benchmark: the incoming-folder monitor and the copy thread,
// wired as the main window wires them (each reported order file queued on
// the copy thread, its copy reported back), on an order of 200 pictures of
// 3000 x 2000 (TESSEL_BENCH_PICTURES).
//
// "intake/arrival/late_pictures/200": the order file arrives first, then its
// pictures one by one (each written under a hidden name and renamed into
// place, as an FTP server leaves an upload); the time from the last picture
// to the order's copy being reported, with the pictures the copy thread
// decoded to judge them as the counter "decodes". Its peer
// ".../peer:order_file_last" is the same order uploaded with its order file
// last: the time from the order file to the copy.
//
// "intake/arrival/waiting_orders/500": 500 orders whose last picture never
// comes wait in the copy thread; the process time the threads spend over two
// seconds of waiting, as the counter "core_percent" (percent of one core).

#include "BenchSupport.h"
#include "CCopyThread.h"
#include "CMonitorThread.h"
#include "KioskOrders.h"
#include "PhotoFiles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

namespace {

int g_iPictures = 200;
QString g_strRoot;
QByteArray g_jpeg;

bool WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A picture landing as an FTP server leaves it: written under a hidden name,
// then renamed into place.
bool LandPicture(const QString& strFolder, const QString& strName)
{
    const QString strPart = strFolder + QStringLiteral("/.") + strName + QStringLiteral(".part");
    return WriteFile(strPart, g_jpeg) && QFile::rename(strPart, strFolder + QLatin1Char('/') + strName);
}

// The intake of one run: its folders, the monitor of the incoming order
// files and the copy thread, wired as the main window wires them.
struct Intake
{
    QString strIncoming, strJobs;
    CMonitorThread monitor;
    CCopyThread copy;
    QStringList lstCopied;

    explicit Intake(const QString& strRun)
        : strIncoming(strRun + QStringLiteral("/incoming")), strJobs(strRun + QStringLiteral("/jobs")),
          monitor(strIncoming + QStringLiteral("/xml"))
    {
        QDir().mkpath(strIncoming + QStringLiteral("/xml"));
        QDir().mkpath(strJobs + QStringLiteral("/xml"));
        QObject::connect(&monitor, &CMonitorThread::fileArrive, &copy, [this](const QString&, const QString& strPath) {
            copy.AddArrival(strPath, strIncoming, strJobs);
            copy.StartIfIdle();
        }, Qt::QueuedConnection);
        QObject::connect(&copy, &CCopyThread::copyFinish, &copy,
                         [this](const QString& strCopy, const QString&) { lstCopied << strCopy; },
                         Qt::QueuedConnection);
        monitor.start(QThread::LowPriority);
    }
    ~Intake()
    {
        monitor.Stop();
        copy.StopAndWait();
    }
    // Turns the event loop until the condition holds (false after iMs).
    template <typename F> bool WaitFor(F condition, int iMs = 60000)
    {
        const QDeadlineTimer deadline(iMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }
};

tessel::test::KioskJob OrderOf(int iPictures)
{
    tessel::test::KioskJob job;
    for (int k = 0; k < iPictures; ++k)
        job.pictures << tessel::test::KioskPicture{QStringLiteral("k%1.jpg").arg(k, 3, 10, QLatin1Char('0')), 1,
                                                   QString(), false};
    return job;
}

void BM_LatePictures(benchmark::State& state, bool bOrderFileLast)
{
    static int s_iRun = 0;
    qint64 llDecodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString strRun = QStringLiteral("%1/late%2").arg(g_strRoot).arg(++s_iRun);
        Intake intake(strRun);
        // The order file written beside the run, to land whole at its time.
        const tessel::test::KioskJob job = OrderOf(g_iPictures);
        const QString strSent =
            tessel::test::MakeKioskUpload(strRun + QStringLiteral("/kiosk"), QStringLiteral("ord"), {job});
        const QString strData = intake.strIncoming + QStringLiteral("/ord");
        QDir().mkpath(strData);
        QFile::copy(strSent, strRun + QStringLiteral("/ord.xml"));
        auto landOrderFile = [&] {
            return QFile::rename(strRun + QStringLiteral("/ord.xml"), intake.strIncoming + QStringLiteral("/xml/ord.xml"));
        };
        bool bOk = true;
        if (bOrderFileLast) {
            for (const auto& picture : job.pictures)
                bOk = bOk && LandPicture(strData, picture.strImage);
            state.ResumeTiming();
            bOk = bOk && landOrderFile();
        } else {
            bOk = landOrderFile() && intake.WaitFor([&] { return intake.copy.WaitingJobs() == 1; });
            for (int k = 0; k + 1 < job.pictures.size(); ++k)
                bOk = bOk && LandPicture(strData, job.pictures.at(k).strImage);
            state.ResumeTiming();
            bOk = bOk && LandPicture(strData, job.pictures.last().strImage);
        }
        bOk = bOk && intake.WaitFor([&] { return !intake.lstCopied.isEmpty(); });
        state.PauseTiming();
        if (!bOk) {
            state.SkipWithError("the order was not copied");
            break;
        }
        llDecodes = intake.copy.Decodes();
        state.ResumeTiming();
    }
    state.counters["decodes"] = double(llDecodes);
}

double ProcessSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_WaitingOrders(benchmark::State& state)
{
    static int s_iRun = 0;
    const int iOrders = int(state.range(0));
    double dPercent = 0.0;
    for (auto _ : state) {
        const QString strRun = QStringLiteral("%1/waiting%2").arg(g_strRoot).arg(++s_iRun);
        Intake intake(strRun);
        QByteArray small = tessel::test::EncodeJpeg(tessel::test::MakePicture(64, 43, Qt::red));
        for (int o = 0; o < iOrders; ++o) {
            tessel::test::KioskJob job;
            job.pictures << tessel::test::KioskPicture{QStringLiteral("a.jpg"), 1, QString(), false}
                         << tessel::test::KioskPicture{QStringLiteral("never.jpg"), 1, QString(), false};
            const QString strData = QStringLiteral("w%1").arg(o, 3, 10, QLatin1Char('0'));
            tessel::test::MakeKioskUpload(intake.strIncoming, strData, {job});
            WriteFile(intake.strIncoming + QLatin1Char('/') + strData + QStringLiteral("/a.jpg"), small);
        }
        if (!intake.WaitFor([&] { return intake.copy.WaitingJobs() == iOrders; })) {
            state.SkipWithError("the orders did not all wait");
            break;
        }
        // The uploads settle (a file written less than two seconds ago may
        // count as still being written), then the window: the threads on
        // their own, the GUI thread asleep.
        intake.WaitFor([&] { return false; }, 3000);
        const double dBefore = ProcessSeconds();
        QElapsedTimer window;
        window.start();
        QThread::msleep(2000);
        const double dUsed = ProcessSeconds() - dBefore;
        dPercent = 100.0 * dUsed / (double(window.elapsed()) / 1000.0);
    }
    state.counters["core_percent"] = dPercent;
}

BENCHMARK_CAPTURE(BM_LatePictures, late, false)->Name("intake/arrival/late_pictures/200")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_LatePictures, last, true)->Name("intake/arrival/late_pictures/200/peer:order_file_last")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_WaitingOrders)->Name("intake/arrival/waiting_orders")->Arg(500)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(1);

} // namespace

int main(int argc, char** argv)
{
    tessel::bench::PrepareStationProgram();
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty("TESSEL_BENCH_PICTURES"))
        g_iPictures = qMax(2, qEnvironmentVariableIntValue("TESSEL_BENCH_PICTURES"));
    // A kiosk picture of 3000 x 2000, as the road benchmarks upload them.
    g_jpeg = tessel::test::EncodeJpeg(tessel::test::MakePicture(3000, 2000, QColor(40, 120, 200)), 85);
    QTemporaryDir dir;
    g_strRoot = dir.path();
    return tessel::bench::RunBenchmarks(argc, argv);
}
