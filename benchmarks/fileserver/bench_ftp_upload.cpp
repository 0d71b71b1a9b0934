// Upload throughput of the kiosk FTP server over 127.0.0.1, beside cp of the
// same files to the same disk, in the same run (wall time, three
// repetitions, the median, with the bytes per second):
//   - "fileserver/ftp_upload/1GB_curl": one file of 1 GB, sent by curl,
//     beside one cp (".../peer:cp");
//   - "fileserver/ftp_upload/500x1MB_session": 500 files of 1 MB in one
//     session (lftp's mput, as a kiosk sends an order; Python's ftplib where
//     lftp is missing), beside one cp of the 500 files;
//   - with --each also "fileserver/ftp_upload/500x1MB_each": one curl process
//     (one session) per file, beside one cp per file.
// curl is not used for the session figure: curl 7.88 waits a second before
// many of the data connections of a reused session, whatever the server.
//
//   build/bench/bench_ftp_upload [--each] [--benchmark_filter=REGEX]
//   build/bench/bench_ftp_upload --serve   (only serves, until ended)
//
// The work folder (TESSEL_BENCH_WORK, default: a new folder in the current
// one) holds the source files, the FTP root and the cp destination, so all
// writes go to the same disk. Nothing is synced to the disk in either case:
// both measure writing through the page cache, as the station does. The
// files are made when the first figure runs.

#include "BenchSupport.h"
#include "KVFtpServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr qint64 kBigBytes = 1000LL * 1000 * 1000;
constexpr qint64 kSmallBytes = 1000LL * 1000;
constexpr int kSmallCount = 500;

// One session, every file of a folder: argv host port user password folder target.
const char* const kSessionScript = R"(
import ftplib, os, sys
host, port, user, password, folder, target = sys.argv[1:7]
ftp = ftplib.FTP()
ftp.connect(host, int(port))
ftp.login(user, password)
ftp.mkd(target)
ftp.cwd(target)
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name), 'rb') as f:
        ftp.storbinary('STOR ' + name, f, blocksize=1 << 20)
ftp.quit()
)";

bool WriteFile(const QString& path, qint64 bytes, quint32 seed)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qint64 left = bytes; left > 0;) {
        for (int i = 0; i < block.size(); i += 4) {
            x = x * 1664525u + 1013904223u;
            std::memcpy(block.data() + i, &x, 4);
        }
        const qint64 n = std::min<qint64>(left, block.size());
        if (f.write(block.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One process; its wall time in seconds, or -1 when it failed.
double Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return -1;
    }
    return SecondsSince(start);
}

struct Fixture
{
    std::unique_ptr<QTemporaryDir> work;
    QString src, root, cpDest, url;
    QStringList smallFiles;
    QStringList curlBase;
    QLibrary lib;
    PFN_KV_STOP_FTP_SERVER stop = nullptr;
    quint16 port = 0;
    bool haveLftp = false;
    tagKV_FTP_ACCOUNT account;
    tagKV_FTP_SERVER server;
    QByteArray rootUtf8;
    std::string strError;
    int iRun = 0;

    ~Fixture()
    {
        if (stop)
            stop();
    }
    bool Make();
};

Fixture* g_pFixture = nullptr;

bool Fixture::Make()
{
    const QString strBase = qEnvironmentVariableIsEmpty("TESSEL_BENCH_WORK") ? QDir::currentPath()
                                                                             : qEnvironmentVariable("TESSEL_BENCH_WORK");
    work = std::make_unique<QTemporaryDir>(strBase + QStringLiteral("/ftp-bench-XXXXXX"));
    if (!work->isValid()) {
        strError = "cannot make the work folder";
        return false;
    }
    src = work->filePath(QStringLiteral("src"));
    root = work->filePath(QStringLiteral("ftp"));
    cpDest = work->filePath(QStringLiteral("cp"));
    QDir().mkpath(src + QStringLiteral("/small"));
    QDir().mkpath(root);
    QDir().mkpath(cpDest);
    if (!WriteFile(src + QStringLiteral("/big.jpg"), kBigBytes, 1)) {
        strError = "cannot write the 1 GB file";
        return false;
    }
    for (int i = 0; i < kSmallCount; ++i) {
        const QString f = src + QStringLiteral("/small/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!WriteFile(f, kSmallBytes, quint32(i + 2))) {
            strError = "cannot write the small files";
            return false;
        }
        smallFiles << f;
    }
    lib.setFileName(tessel::bench::ProgramFolder() + QStringLiteral("/KVFtpServer.so"));
    if (!lib.load()) {
        strError = lib.errorString().toStdString();
        return false;
    }
    auto set = reinterpret_cast<PFN_KV_SET_FTP_DATA>(lib.resolve("SetFtpData"));
    auto start = reinterpret_cast<PFN_KV_START_FTP_SERVER>(lib.resolve("StartFtpServer"));
    stop = reinterpret_cast<PFN_KV_STOP_FTP_SERVER>(lib.resolve("StopFtpServer"));
    if (!set || !start || !stop) {
        stop = nullptr;
        strError = "the FTP server library lacks its exports";
        return false;
    }
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    std::memset(&account, 0, sizeof account);
    std::memset(&server, 0, sizeof server);
    account.dwSize = KV_FTP_ACCOUNT_RECORD_SIZE;
    account.dwVersion = 1;
    account.bOption0 = 1;
    account.bOption4 = 1;
    std::strcpy(account.szUser, "Kelv");
    std::strcpy(account.szPassword, "bench");
    rootUtf8 = root.toUtf8();
    if (size_t(rootUtf8.size()) >= sizeof account.szRootFolder) {
        strError = "the work folder's path is too long";
        return false;
    }
    std::memcpy(account.szRootFolder, rootUtf8.constData(), size_t(rootUtf8.size()));
    server.dwSize = KV_FTP_SERVER_RECORD_SIZE;
    server.dwVersion = 1;
    server.iPort = port;
    server.iMaxSessions = 10;
    server.iIdleMinutes = 5;
    server.iOne = 1;
    std::strcpy(server.szListenAddress, "127.0.0.1");
    std::strcpy(server.szGreeting, "Welcome!!!");
    std::strcpy(server.szFarewell, "Goodbye!!!");
    server.qwAccount = reinterpret_cast<uintptr_t>(&account);
    const tagKV_FTP_LIMITS limits = {24, 1, 5, 5, 0, 0};
    if (set(&server, &limits) != KV_FTP_OK || start() != KV_FTP_OK) {
        stop = nullptr;
        strError = "the FTP server did not start";
        return false;
    }
    url = QStringLiteral("ftp://127.0.0.1:%1/").arg(port);
    curlBase = QStringList{QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                           QStringLiteral("-u"), QStringLiteral("Kelv:bench"), QStringLiteral("--ftp-create-dirs")};
    haveLftp = !QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty();
    return true;
}

// The fixture, made on first use.
Fixture* TheFixture()
{
    static Fixture* s_pFixture = [] {
        auto* p = new Fixture;
        p->Make();
        g_pFixture = p;
        return p;
    }();
    return s_pFixture;
}

// One figure: run() returns the seconds of one upload or copy (it cleans up
// after itself), or -1.
void Figure(const std::string& strName, qint64 iBytes, std::function<double(Fixture&, const QString& tag)> run)
{
    benchmark::RegisterBenchmark(strName.c_str(), [iBytes, run](benchmark::State& state) {
        Fixture* p = TheFixture();
        if (!p->strError.empty()) {
            state.SkipWithError(p->strError.c_str());
            return;
        }
        for (auto _ : state) {
            const double dSeconds = run(*p, QString::number(++p->iRun));
            if (dSeconds <= 0) {
                state.SkipWithError("the upload or the copy failed");
                break;
            }
            state.SetIterationTime(dSeconds);
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * iBytes);
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

void RegisterFigures(bool each)
{
    Figure("fileserver/ftp_upload/1GB_curl", kBigBytes, [](Fixture& f, const QString& tag) {
        const double d = Run(QStringLiteral("curl"), f.curlBase + QStringList{QStringLiteral("-T"),
                                                                            f.src + QStringLiteral("/big.jpg"),
                                                                            f.url + QStringLiteral("big") + tag + QStringLiteral("/")});
        QDir(f.root + QStringLiteral("/big") + tag).removeRecursively();
        return d;
    });
    Figure("fileserver/ftp_upload/1GB_curl/peer:cp", kBigBytes, [](Fixture& f, const QString& tag) {
        const QString strTo = f.cpDest + QStringLiteral("/big") + tag + QStringLiteral(".jpg");
        const double d = Run(QStringLiteral("cp"), {f.src + QStringLiteral("/big.jpg"), strTo});
        QFile::remove(strTo);
        return d;
    });
    // One session for the whole folder, as a kiosk sends an order; one cp.
    Figure("fileserver/ftp_upload/500x1MB_session", kSmallBytes * kSmallCount, [](Fixture& f, const QString& tag) {
        const QString one = QStringLiteral("one") + tag;
        const double d =
            f.haveLftp
                ? Run(QStringLiteral("lftp"),
                      {QStringLiteral("-u"), QStringLiteral("Kelv,bench"), QStringLiteral("-p"), QString::number(f.port),
                       QStringLiteral("-e"),
                       QStringLiteral("set cmd:fail-exit yes; set net:max-retries 1; mkdir %1; cd %1; mput %2; quit")
                           .arg(one, f.smallFiles.join(QLatin1Char(' '))),
                       QStringLiteral("127.0.0.1")})
                : Run(QStringLiteral("python3"),
                      {QStringLiteral("-c"), QString::fromUtf8(kSessionScript), QStringLiteral("127.0.0.1"),
                       QString::number(f.port), QStringLiteral("Kelv"), QStringLiteral("bench"),
                       f.src + QStringLiteral("/small"), one});
        QDir(f.root + QLatin1Char('/') + one).removeRecursively();
        return d;
    });
    Figure("fileserver/ftp_upload/500x1MB_session/peer:cp", kSmallBytes * kSmallCount,
           [](Fixture& f, const QString& tag) {
               const QString strTo = f.cpDest + QStringLiteral("/one") + tag;
               QDir().mkpath(strTo);
               const double d = Run(QStringLiteral("cp"), f.smallFiles + QStringList{strTo + QLatin1Char('/')});
               QDir(strTo).removeRecursively();
               return d;
           });
    if (!each)
        return;
    // One process per file: a session per file for curl.
    Figure("fileserver/ftp_upload/500x1MB_each", kSmallBytes * kSmallCount, [](Fixture& f, const QString& tag) {
        double d = 0;
        for (const QString& file : f.smallFiles) {
            const double one = Run(QStringLiteral("curl"),
                                   f.curlBase + QStringList{QStringLiteral("-T"), file,
                                                            f.url + QStringLiteral("each") + tag + QStringLiteral("/")});
            if (one < 0)
                return -1.0;
            d += one;
        }
        QDir(f.root + QStringLiteral("/each") + tag).removeRecursively();
        return d;
    });
    Figure("fileserver/ftp_upload/500x1MB_each/peer:cp", kSmallBytes * kSmallCount, [](Fixture& f, const QString& tag) {
        const QString strTo = f.cpDest + QStringLiteral("/each") + tag;
        QDir().mkpath(strTo);
        double d = 0;
        for (const QString& file : f.smallFiles) {
            const double one = Run(QStringLiteral("cp"), {file, strTo + QLatin1Char('/')});
            if (one < 0)
                return -1.0;
            d += one;
        }
        QDir(strTo).removeRecursively();
        return d;
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Our own flags first; the rest is the library's.
    bool each = false;
    bool serve = false;
    int n = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--each") == 0)
            each = true;
        else if (std::strcmp(argv[i], "--serve") == 0)
            serve = true;
        else
            argv[n++] = argv[i];
    }
    argc = n;
    if (serve) {
        // Serves the work folder's "ftp" folder (user Kelv, password bench)
        // until the process is ended, for trying other clients by hand.
        Fixture* p = TheFixture();
        if (!p->strError.empty()) {
            std::fprintf(stderr, "%s\n", p->strError.c_str());
            return 1;
        }
        std::printf("serving %s on 127.0.0.1:%u\n", qPrintable(p->root), unsigned(p->port));
        std::fflush(stdout);
        return app.exec();
    }
    RegisterFigures(each);
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    delete g_pFixture;
    return iResult;
}
