// Page upload throughput: the print agent (loaded as a plug-in) sends a
// 20 MiB page file to the test print service on loopback, which pulls it in
// 64 KiB chunks. Reports, per transport, the time from sendPage() to the
// service holding the whole file and the resulting throughput.
//
//   build/bench/bench_print_upload [runs]      (default 5 runs per transport)

#include "CKvPrintAgent5.h"
#include "KVTool5.h"
#include "KvTestPrintService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const qint64 kPageBytes = 20ll * 1024 * 1024;

// Runs the event loop until the predicate holds or the time is up.
template <class Pred>
bool WaitFor(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

class Events : public QObject
{
    Q_OBJECT
public:
    uint connected = 0;
    uint active = 0;
    int errors = 0;
public slots:
    void onConnected(uint id) { connected = id; }
    void onTicketStatus(uint id, uint status, uint) { if (status == KV_TICKET_STATUS_ACTIVE) active = id; }
    void onError(uint, int) { ++errors; }
};

bool MakeCert(const QString& dir, QSslCertificate* cert, QSslKey* key)
{
    QProcess p;
    p.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-days", "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
                        "-keyout", dir + "/k.pem", "-out", dir + "/c.pem"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return false;
    QFile c(dir + "/c.pem"), k(dir + "/k.pem");
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return false;
    *cert = QSslCertificate(&c, QSsl::Pem);
    *key = QSslKey(&k, QSsl::Ec, QSsl::Pem);
    return !cert->isNull() && !key->isNull();
}

void Run(const char* label, bool tls, const QSslCertificate& cert, const QSslKey& key, const QString& dir,
         int runs)
{
    KvTestPrintService peer;
    peer.printers = {kvTestPrinter("BENCH-1", "Bench printer")};
    peer.askPastEnd = false;
    peer.printAfterUpload = false;
    if (!(tls ? peer.startTls(cert, key) : peer.start())) {
        std::printf("%s: service did not start\n", label);
        return;
    }
    CKVTool5 tool;
    CKvPrintAgent5* agent =
        static_cast<CKvPrintAgent5*>(tool.CreateRZ7Class(QStringLiteral(TESSEL_BENCH_BIN_DIR "/CKvPrintAgent5")));
    if (!agent) {
        std::printf("%s: agent not loaded\n", label);
        return;
    }
    Events ev;
    QObject::connect(agent, SIGNAL(connected(uint)), &ev, SLOT(onConnected(uint)));
    QObject::connect(agent, SIGNAL(ticketStatusChanged(uint,uint,uint)), &ev, SLOT(onTicketStatus(uint,uint,uint)));
    QObject::connect(agent, SIGNAL(error(uint,int)), &ev, SLOT(onError(uint,int)));
    const uint con = agent->connectToKVService("127.0.0.1", peer.port(), tls);
    const uint ticket = WaitFor([&] { return ev.connected == con || ev.errors; }, 10000)
                            ? agent->requestTicketBySN(con, "BENCH-1")
                            : 0;
    if (!ticket || !WaitFor([&] { return ev.active == ticket; }, 10000)) {
        std::printf("%s: no active ticket\n", label);
        tool.ReleaseRZ7Class(&agent);
        return;
    }
    KELV_JOB_PROPERTY5 prop;
    std::memset(&prop, 0, sizeof(prop));
    kvSetText(prop.szQueueDir, dir);
    kvSetText(prop.szJobName, QStringLiteral("page.prn"));

    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        bool done = false;
        QMetaObject::Connection c =
            QObject::connect(&peer, &KvTestPrintService::pageReceived, [&](uint) { done = true; });
        QElapsedTimer t;
        t.start();
        if (!agent->sendPage(ticket, prop)) {
            std::printf("%s: sendPage failed\n", label);
            break;
        }
        QEventLoop loop;
        QObject::connect(&peer, &KvTestPrintService::pageReceived, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!done)
            loop.exec();
        const double elapsed = t.nsecsElapsed() / 1e6;
        QObject::disconnect(c);
        if (!done || peer.pages.value(ticket).data1.size() != kPageBytes) {
            std::printf("%s: page incomplete\n", label);
            break;
        }
        ms << elapsed;
    }
    if (!ms.isEmpty()) {
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        const double mib = double(kPageBytes) / (1024.0 * 1024.0);
        std::printf("%-5s  runs %d  sendPage -> whole file: median %.1f ms (best %.1f, worst %.1f)  "
                    "throughput: median %.0f MiB/s (best %.0f)\n",
                    label, int(ms.size()), median, ms.first(), ms.last(), mib / (median / 1000.0),
                    mib / (ms.first() / 1000.0));
    }
    agent->deleteConnection(0);
    tool.ReleaseRZ7Class(&agent);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    QFile f(dir.filePath("page.prn"));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 2654435761u) >> 24);
    for (qint64 done = 0; done < kPageBytes; done += block.size())
        f.write(block);
    f.close();
    std::printf("page file: %lld bytes, chunks of 65536 bytes, loopback\n", kPageBytes);

    Run("plain", false, QSslCertificate(), QSslKey(), dir.path(), runs);
    QSslCertificate cert;
    QSslKey key;
    if (QSslSocket::supportsSsl() && MakeCert(dir.path(), &cert, &key)) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificate(cert);
        QSslConfiguration::setDefaultConfiguration(conf);
        Run("tls", true, cert, key, dir.path(), runs);
    } else {
        std::printf("tls: skipped (no TLS or no openssl)\n");
    }
    return 0;
}

#include "bench_print_upload.moc"
