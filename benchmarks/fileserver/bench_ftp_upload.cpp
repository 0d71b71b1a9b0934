// Upload times of the kiosk FTP server over 127.0.0.1, beside a
// general-purpose FTP server (vsftpd, when it is installed) serving a folder
// on the same disk, with the same clients, in the same run (wall time of the
// client, five repetitions, the median):
//   - "fileserver/ftp_upload/1GB_<client>": one file of 1 GB, sent by curl,
//     Python's ftplib and lftp; the curl figure also beside cp (".../peer:cp");
//   - "fileserver/ftp_upload/500x1MB_<client>" and ".../2000x100KB_<client>":
//     500 files of 1 MB and 2000 of 100 KB in one session, as a kiosk sends
//     an order, by ftplib and by lftp's "mirror -R";
//   - with --each also "fileserver/ftp_upload/500x1MB_each": one curl process
//     (one session) per file, beside one cp per file.
// The peer of a figure is ".../peer:vsftpd". Without vsftpd (or when the
// program does not run as root, which vsftpd needs to serve a folder of its
// own) the program says so and gives the station's figures alone. curl is
// not used for the many-file figures: curl 7.88 waits a second before many
// of the data connections of a reused session, whatever the server.
//
//   build/bench/bench_ftp_upload [--each] [--benchmark_filter=REGEX]
//   build/bench/bench_ftp_upload --serve   (only serves, until ended)
//
// scripts/bench.sh runs the repetitions of all figures interleaved. The work
// folder (TESSEL_BENCH_WORK, default: a new folder in the current one) holds
// the source files, both servers' folders, vsftpd's configuration and the cp
// destination, so all writes go to the same disk. Nothing is synced to the
// disk: both servers write through the page cache. The files are made when
// the first figure runs.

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
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <csignal>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr qint64 kBigBytes = 1000LL * 1000 * 1000;
constexpr int kToolTimeoutMs = 600000;

struct Batch
{
    const char* pszName;
    const char* pszFolder; // under the source folder
    int iCount;
    qint64 iBytes;
};

const Batch kBatches[] = {
    {"500x1MB", "small", 500, 1000 * 1000},
    {"2000x100KB", "tiny", 2000, 100 * 1000},
};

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

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// An FTP server the clients upload to: where it listens, its account, the
// folder the uploads go to (in its own view and on the disk).
struct Target
{
    quint16 port = 0;
    QString user, password;
    QString remoteBase; // "" or "up/"
    QString localBase;  // the same folder on the disk
};

struct Fixture
{
    std::unique_ptr<QTemporaryDir> work;
    QString src, cpDest;
    Target station, vsftpd;
    bool haveVsftpd = false;
    QString strNoVsftpd; // why not
    QStringList smallFiles;
    QLibrary lib;
    PFN_KV_STOP_FTP_SERVER stop = nullptr;
    std::unique_ptr<QProcess> vsftpdProcess;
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
        if (vsftpdProcess) {
            vsftpdProcess->kill();
            vsftpdProcess->waitForFinished(5000);
        }
    }
    bool Make();
    bool StartStation();
    void StartVsftpd();
};

Fixture* g_pFixture = nullptr;

QString VsftpdProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("vsftpd"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin")});
}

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
    cpDest = work->filePath(QStringLiteral("cp"));
    QDir().mkpath(cpDest);
    QDir().mkpath(src);
    if (!WriteFile(src + QStringLiteral("/big.jpg"), kBigBytes, 1)) {
        strError = "cannot write the 1 GB file";
        return false;
    }
    quint32 seed = 2;
    for (const Batch& b : kBatches) {
        const QString folder = src + QLatin1Char('/') + QLatin1String(b.pszFolder);
        QDir().mkpath(folder);
        for (int i = 0; i < b.iCount; ++i) {
            const QString f = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            if (!WriteFile(f, b.iBytes, seed++)) {
                strError = "cannot write the small files";
                return false;
            }
            if (std::strcmp(b.pszFolder, "small") == 0)
                smallFiles << f;
        }
    }
    haveLftp = !QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty();
    if (!StartStation())
        return false;
    StartVsftpd();
    if (!haveVsftpd)
        std::fprintf(stderr, "bench_ftp_upload: %s: the station's figures alone\n", qPrintable(strNoVsftpd));
    return true;
}

bool Fixture::StartStation()
{
    const QString root = work->filePath(QStringLiteral("ftp"));
    QDir().mkpath(root);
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
    station.port = FreePort();
    station.user = QStringLiteral("Kelv");
    station.password = QStringLiteral("bench");
    station.localBase = root + QLatin1Char('/');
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
    server.iPort = station.port;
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
    return true;
}

// vsftpd on its own (not as a service), from a configuration written into
// the work folder: anonymous uploads into "up" of a folder of its own.
void Fixture::StartVsftpd()
{
    const QString program = VsftpdProgram();
    if (program.isEmpty()) {
        strNoVsftpd = QStringLiteral("vsftpd is not installed");
        return;
    }
    if (::geteuid() != 0) {
        strNoVsftpd = QStringLiteral("vsftpd needs root to serve a folder of its own");
        return;
    }
    const passwd* ftpUser = ::getpwnam("ftp");
    if (!ftpUser) {
        strNoVsftpd = QStringLiteral("there is no user \"ftp\" for vsftpd's anonymous uploads");
        return;
    }
    // vsftpd refuses a writable top folder: the uploads go one below it.
    const QString root = work->filePath(QStringLiteral("vsftpd"));
    const QString up = root + QStringLiteral("/up");
    QDir().mkpath(up);
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (::chown(QFile::encodeName(up).constData(), ftpUser->pw_uid, ftpUser->pw_gid) != 0) {
        strNoVsftpd = QStringLiteral("cannot hand vsftpd's upload folder to user \"ftp\"");
        return;
    }
    QDir().mkpath(QStringLiteral("/var/run/vsftpd/empty"));
    vsftpd.port = FreePort();
    vsftpd.user = QStringLiteral("anonymous");
    vsftpd.password = QStringLiteral("bench");
    vsftpd.remoteBase = QStringLiteral("up/");
    vsftpd.localBase = up + QLatin1Char('/');
    const QString conf = work->filePath(QStringLiteral("vsftpd.conf"));
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly)) {
        strNoVsftpd = QStringLiteral("cannot write vsftpd's configuration");
        return;
    }
    f.write(QStringLiteral("listen=YES\n"
                           "listen_ipv6=NO\n"
                           "listen_address=127.0.0.1\n"
                           "listen_port=%1\n"
                           "background=NO\n"
                           "anonymous_enable=YES\n"
                           "local_enable=NO\n"
                           "write_enable=YES\n"
                           "anon_upload_enable=YES\n"
                           "anon_mkdir_write_enable=YES\n"
                           "anon_other_write_enable=YES\n"
                           "no_anon_password=YES\n"
                           "anon_root=%2\n"
                           "anon_umask=022\n"
                           "pasv_enable=YES\n"
                           "connect_from_port_20=NO\n"
                           "xferlog_enable=NO\n"
                           "dirmessage_enable=NO\n"
                           "seccomp_sandbox=NO\n"
                           "isolate=NO\n"
                           "isolate_network=NO\n"
                           "secure_chroot_dir=/var/run/vsftpd/empty\n")
                .arg(vsftpd.port)
                .arg(root)
                .toUtf8());
    f.close();
    vsftpdProcess = std::make_unique<QProcess>();
    vsftpdProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    // It ends with the program, however the program ends.
    vsftpdProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    vsftpdProcess->start(program, {conf});
    if (!vsftpdProcess->waitForStarted(5000)) {
        strNoVsftpd = QStringLiteral("vsftpd did not start");
        vsftpdProcess.reset();
        return;
    }
    // Ready when it greets.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, vsftpd.port);
        if (s.waitForConnected(200) && s.waitForReadyRead(2000) && s.readAll().startsWith("220")) {
            haveVsftpd = true;
            return;
        }
        if (vsftpdProcess->waitForFinished(100))
            break;
    }
    strNoVsftpd = QStringLiteral("vsftpd does not answer");
    vsftpdProcess->kill();
    vsftpdProcess->waitForFinished(5000);
    vsftpdProcess.reset();
}

// The fixture, made on first use.
Fixture* TheFixture()
{
    static Fixture* s_pFixture = [] {
        auto* p = new Fixture;
        if (!p->Make())
            std::fprintf(stderr, "bench_ftp_upload: %s\n", p->strError.c_str());
        g_pFixture = p;
        return p;
    }();
    return s_pFixture;
}

enum class Client { Curl, Ftplib, Lftp };

// Seconds of one client's upload of a file or a folder to the target's
// folder "<name><run>" (removed again afterwards), or -1.
double Upload(Client client, const Target& t, const QString& strWhat, bool bFolder, const QString& strName)
{
    Fixture& f = *TheFixture();
    const QString remote = t.remoteBase + strName + QString::number(++f.iRun);
    double d = -1;
    switch (client) {
    case Client::Curl:
        d = tessel::bench::ToolSeconds(
            QStringLiteral("curl"),
            {QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("-u"),
             t.user + QLatin1Char(':') + t.password, QStringLiteral("--ftp-create-dirs"), QStringLiteral("-T"),
             strWhat, QStringLiteral("ftp://127.0.0.1:%1/%2/").arg(t.port).arg(remote)},
            kToolTimeoutMs);
        break;
    case Client::Ftplib: {
        QString folder = strWhat;
        QString one;
        if (!bFolder) {
            // The script sends folders: a folder holding just the file.
            folder = f.work->filePath(QStringLiteral("one-big"));
            QDir().mkpath(folder);
            one = folder + QStringLiteral("/big.jpg");
            if (!QFile::exists(one) && !QFile::link(strWhat, one))
                return -1;
        }
        d = tessel::bench::ToolSeconds(QStringLiteral("python3"),
                                       {QStringLiteral("-c"), QString::fromUtf8(kSessionScript),
                                        QStringLiteral("127.0.0.1"), QString::number(t.port), t.user, t.password,
                                        folder, remote},
                                       kToolTimeoutMs);
        break;
    }
    case Client::Lftp: {
        const QString command =
            bFolder ? QStringLiteral("mirror -R --no-perms --no-umask %1 %2").arg(strWhat, remote)
                    : QStringLiteral("mkdir %1; put -O %1 %2").arg(remote, strWhat);
        d = tessel::bench::ToolSeconds(
            QStringLiteral("lftp"),
            {QStringLiteral("-u"), t.user + QLatin1Char(',') + t.password, QStringLiteral("-p"),
             QString::number(t.port), QStringLiteral("-e"),
             QStringLiteral("set cmd:fail-exit yes; set net:max-retries 1; %1; quit").arg(command),
             QStringLiteral("127.0.0.1")},
            kToolTimeoutMs);
        break;
    }
    }
    QDir(t.localBase + remote.mid(t.remoteBase.size())).removeRecursively();
    return d;
}

const char* ClientName(Client c)
{
    switch (c) {
    case Client::Curl:
        return "curl";
    case Client::Ftplib:
        return "ftplib";
    case Client::Lftp:
        return "lftp";
    }
    return "";
}

// A figure of the station and, with vsftpd, the same beside it.
void Pair(const std::string& strName, double dItems, std::function<double(const Target&)> run)
{
    const auto figure = [run](bool bVsftpd) {
        return [run, bVsftpd]() -> double {
            Fixture* p = TheFixture();
            if (!p->strError.empty() || (bVsftpd && !p->haveVsftpd))
                return -1;
            return run(bVsftpd ? p->vsftpd : p->station);
        };
    };
    tessel::bench::RunFigure(strName, figure(false), "the upload failed (or the station's server did not start)",
                             dItems);
    if (!VsftpdProgram().isEmpty())
        tessel::bench::RunFigure(strName + "/peer:vsftpd", figure(true), "the upload failed, or vsftpd did not run",
                                 dItems);
}

void RegisterFigures(bool each)
{
    const bool lftp = !QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty();
    for (Client c : {Client::Curl, Client::Ftplib, Client::Lftp}) {
        if (c == Client::Lftp && !lftp)
            continue;
        Pair(std::string("fileserver/ftp_upload/1GB_") + ClientName(c), 1, [c](const Target& t) {
            return Upload(c, t, TheFixture()->src + QStringLiteral("/big.jpg"), false, QStringLiteral("big"));
        });
    }
    tessel::bench::RunFigure(
        "fileserver/ftp_upload/1GB_curl/peer:cp",
        [] {
            Fixture* p = TheFixture();
            if (!p->strError.empty())
                return -1.0;
            const QString strTo = p->cpDest + QStringLiteral("/big.jpg");
            const double d = tessel::bench::ToolSeconds(QStringLiteral("cp"), {p->src + QStringLiteral("/big.jpg"), strTo},
                                                        kToolTimeoutMs);
            QFile::remove(strTo);
            return d;
        },
        "cp failed", 1);
    // Many files in one session, as a kiosk sends an order.
    for (const Batch& b : kBatches) {
        for (Client c : {Client::Ftplib, Client::Lftp}) {
            if (c == Client::Lftp && !lftp)
                continue;
            const QString folder = QLatin1String(b.pszFolder);
            Pair(std::string("fileserver/ftp_upload/") + b.pszName + "_" + ClientName(c), b.iCount,
                 [c, folder](const Target& t) {
                     return Upload(c, t, TheFixture()->src + QLatin1Char('/') + folder, true, QStringLiteral("order"));
                 });
        }
    }
    if (!each)
        return;
    // One process per file: a session per file for curl.
    tessel::bench::RunFigure(
        "fileserver/ftp_upload/500x1MB_each",
        [] {
            Fixture* p = TheFixture();
            if (!p->strError.empty())
                return -1.0;
            const QString remote = QStringLiteral("each") + QString::number(++p->iRun);
            double d = 0;
            for (const QString& file : p->smallFiles) {
                const double one = tessel::bench::ToolSeconds(
                    QStringLiteral("curl"),
                    {QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("-u"),
                     QStringLiteral("Kelv:bench"), QStringLiteral("--ftp-create-dirs"), QStringLiteral("-T"), file,
                     QStringLiteral("ftp://127.0.0.1:%1/%2/").arg(p->station.port).arg(remote)},
                    kToolTimeoutMs);
                if (one < 0)
                    return -1.0;
                d += one;
            }
            QDir(p->station.localBase + remote).removeRecursively();
            return d;
        },
        "curl failed", 500);
    tessel::bench::RunFigure(
        "fileserver/ftp_upload/500x1MB_each/peer:cp",
        [] {
            Fixture* p = TheFixture();
            if (!p->strError.empty())
                return -1.0;
            const QString strTo = p->cpDest + QStringLiteral("/each");
            QDir().mkpath(strTo);
            double d = 0;
            for (const QString& file : p->smallFiles) {
                const double one =
                    tessel::bench::ToolSeconds(QStringLiteral("cp"), {file, strTo + QLatin1Char('/')}, kToolTimeoutMs);
                if (one < 0)
                    return -1.0;
                d += one;
            }
            QDir(strTo).removeRecursively();
            return d;
        },
        "cp failed", 500);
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
        std::printf("serving %s on 127.0.0.1:%u\n", qPrintable(p->station.localBase), unsigned(p->station.port));
        if (p->haveVsftpd)
            std::printf("vsftpd serves %s on 127.0.0.1:%u (anonymous)\n", qPrintable(p->vsftpd.localBase),
                        unsigned(p->vsftpd.port));
        std::fflush(stdout);
        return app.exec();
    }
    RegisterFigures(each);
    if (!tessel::bench::ListingOnly(argc, argv) && VsftpdProgram().isEmpty())
        std::fprintf(stderr, "bench_ftp_upload: vsftpd is not installed: the station's figures alone\n");
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    delete g_pFixture;
    return iResult;
}
