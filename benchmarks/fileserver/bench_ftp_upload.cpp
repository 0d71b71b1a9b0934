// Upload throughput of the kiosk FTP server over 127.0.0.1, beside cp of the
// same files to the same disk. Prints MB/s (1 MB = 1,000,000 bytes), the
// median of the runs:
//   - one file of 1 GB, sent by curl, beside one cp;
//   - 500 files of 1 MB in one session (lftp's mput, as a kiosk sends an
//     order; Python's ftplib where lftp is missing), beside one cp of the
//     500 files;
//   - with --each also the 500 files with one curl process (one session) per
//     file, beside one cp per file.
// curl is not used for the session row: curl 7.88 waits a second before
// many of the data connections of a reused session, whatever the server.
//
//   build/bench/bench_ftp_upload [--each] [runs] [work folder]
//   build/bench/bench_ftp_upload --serve 1 [work folder]   (only serves, until ended)
//
// The work folder (default: a new folder in the current one) holds the
// source files, the FTP root and the cp destination, so all writes go to
// the same disk. Nothing is synced to the disk in either case: both
// measure writing through the page cache, as the station does.

#include "KVFtpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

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

double Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool each = args.removeAll(QStringLiteral("--each")) > 0;
    const bool serve = args.removeAll(QStringLiteral("--serve")) > 0;
    const int runs = args.size() > 0 ? std::max(1, args.at(0).toInt()) : 3;
    QTemporaryDir work(args.size() > 1 ? args.at(1) + QStringLiteral("/ftp-bench-XXXXXX")
                                       : QDir::currentPath() + QStringLiteral("/ftp-bench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make the work folder\n");
        return 1;
    }
    const QString src = work.filePath(QStringLiteral("src"));
    const QString root = work.filePath(QStringLiteral("ftp"));
    const QString cpDest = work.filePath(QStringLiteral("cp"));
    QDir().mkpath(src + QStringLiteral("/small"));
    QDir().mkpath(root);
    QDir().mkpath(cpDest);
    if (!WriteFile(src + QStringLiteral("/big.jpg"), kBigBytes, 1))
        return 1;
    QStringList smallFiles;
    for (int i = 0; i < kSmallCount; ++i) {
        const QString f = src + QStringLiteral("/small/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!WriteFile(f, kSmallBytes, quint32(i + 2)))
            return 1;
        smallFiles << f;
    }

    QString bin = qEnvironmentVariable("TESSEL_PROGRAM_DIR");
    if (bin.isEmpty())
        bin = QStringLiteral(TESSEL_BENCH_BIN_DIR);
    QLibrary lib(bin + QStringLiteral("/KVFtpServer.so"));
    if (!lib.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(lib.errorString()));
        return 1;
    }
    auto set = reinterpret_cast<PFN_KV_SET_FTP_DATA>(lib.resolve("SetFtpData"));
    auto start = reinterpret_cast<PFN_KV_START_FTP_SERVER>(lib.resolve("StartFtpServer"));
    auto stop = reinterpret_cast<PFN_KV_STOP_FTP_SERVER>(lib.resolve("StopFtpServer"));
    if (!set || !start || !stop)
        return 1;

    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    tagKV_FTP_ACCOUNT account;
    tagKV_FTP_SERVER server;
    std::memset(&account, 0, sizeof account);
    std::memset(&server, 0, sizeof server);
    account.dwSize = KV_FTP_ACCOUNT_RECORD_SIZE;
    account.dwVersion = 1;
    account.bOption0 = 1;
    account.bOption4 = 1;
    std::strcpy(account.szUser, "Kelv");
    std::strcpy(account.szPassword, "bench");
    const QByteArray rootUtf8 = root.toUtf8();
    if (size_t(rootUtf8.size()) >= sizeof account.szRootFolder)
        return 1;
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
        std::fprintf(stderr, "the FTP server did not start\n");
        return 1;
    }

    if (serve) {
        // Serves the work folder's "ftp" folder (user Kelv, password bench)
        // until the process is ended, for trying other clients by hand.
        std::printf("serving %s on 127.0.0.1:%u\n", qPrintable(root), unsigned(port));
        std::fflush(stdout);
        return app.exec();
    }
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/").arg(port);
    const QStringList curlBase{QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                               QStringLiteral("-u"), QStringLiteral("Kelv:bench"), QStringLiteral("--ftp-create-dirs")};
    const bool haveLftp = !QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty();
    std::vector<double> ftpBig, ftpEach, ftpOne, cpBig, cpEach, cpOne;
    for (int r = 0; r < runs; ++r) {
        const QString tag = QString::number(r);
        ftpBig.push_back(Run(QStringLiteral("curl"), curlBase + QStringList{QStringLiteral("-T"), src + QStringLiteral("/big.jpg"),
                                                                            url + QStringLiteral("big") + tag + QStringLiteral("/")}));
        cpBig.push_back(Run(QStringLiteral("cp"), {src + QStringLiteral("/big.jpg"), cpDest + QStringLiteral("/big") + tag + QStringLiteral(".jpg")}));
        QDir(root + QStringLiteral("/big") + tag).removeRecursively();
        QFile::remove(cpDest + QStringLiteral("/big") + tag + QStringLiteral(".jpg"));

        // One session for the whole folder, as a kiosk sends an order; one cp.
        const QString one = QStringLiteral("one") + tag;
        if (haveLftp)
            ftpOne.push_back(Run(QStringLiteral("lftp"),
                                 {QStringLiteral("-u"), QStringLiteral("Kelv,bench"), QStringLiteral("-p"), QString::number(port),
                                  QStringLiteral("-e"),
                                  QStringLiteral("set cmd:fail-exit yes; set net:max-retries 1; mkdir %1; cd %1; mput %2; quit")
                                      .arg(one, smallFiles.join(QLatin1Char(' '))),
                                  QStringLiteral("127.0.0.1")}));
        else
            ftpOne.push_back(Run(QStringLiteral("python3"),
                                 {QStringLiteral("-c"), QString::fromUtf8(kSessionScript), QStringLiteral("127.0.0.1"),
                                  QString::number(port), QStringLiteral("Kelv"), QStringLiteral("bench"),
                                  src + QStringLiteral("/small"), one}));
        QDir().mkpath(cpDest + QLatin1Char('/') + one);
        cpOne.push_back(Run(QStringLiteral("cp"), smallFiles + QStringList{cpDest + QLatin1Char('/') + one + QLatin1Char('/')}));

        // One process per file: a session per file for curl.
        if (each) {
            QElapsedTimer t;
            t.start();
            for (const QString& f : smallFiles)
                if (Run(QStringLiteral("curl"), curlBase + QStringList{QStringLiteral("-T"), f, url + QStringLiteral("each") + tag + QStringLiteral("/")}) < 0)
                    return 1;
            ftpEach.push_back(t.nsecsElapsed() / 1e9);
            QDir().mkpath(cpDest + QStringLiteral("/each") + tag);
            t.restart();
            for (const QString& f : smallFiles)
                if (Run(QStringLiteral("cp"), {f, cpDest + QStringLiteral("/each") + tag + QLatin1Char('/')}) < 0)
                    return 1;
            cpEach.push_back(t.nsecsElapsed() / 1e9);
        }
        if (ftpBig.back() <= 0 || cpBig.back() <= 0 || ftpOne.back() <= 0 || cpOne.back() <= 0)
            return 1;
        // Keep the disk from filling up over the runs.
        for (const char* folder : {"each", "one"}) {
            QDir(root + QLatin1Char('/') + QLatin1String(folder) + tag).removeRecursively();
            QDir(cpDest + QLatin1Char('/') + QLatin1String(folder) + tag).removeRecursively();
        }
    }
    stop();

    const double bigMB = kBigBytes / 1e6;
    const double smallMB = kSmallBytes * kSmallCount / 1e6;
    std::printf("upload, median of %d runs, MB/s (1 MB = 10^6 bytes)\n", runs);
    std::printf("%-44s %10s %10s %8s\n", "", "FTP", "cp", "FTP/cp");
    auto row = [](const char* label, double mb, double ftp, double cp) {
        std::printf("%-44s %10.1f %10.1f %7.0f%%\n", label, mb / ftp, mb / cp, 100.0 * cp / ftp);
    };
    row("1 file of 1 GB (curl)", bigMB, Median(ftpBig), Median(cpBig));
    row(haveLftp ? "500 files of 1 MB, one session (lftp)" : "500 files of 1 MB, one session (ftplib)", smallMB,
        Median(ftpOne), Median(cpOne));
    if (each)
        row("500 files of 1 MB, one curl per file", smallMB, Median(ftpEach), Median(cpEach));
    return 0;
}
