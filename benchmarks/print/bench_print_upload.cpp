// Page upload throughput: the print agent (loaded as a plug-in) sends a
// 20 MiB page file to the test print service on loopback, which pulls it in
// 64 KiB chunks: "print/upload/plain" and "print/upload/tls", the wall time
// from sendPage() to the service holding the whole file, one page per
// iteration, five repetitions, the median, with the bytes per second.
// TLS is skipped with a message without TLS support or openssl.
//
//   build/bench/bench_print_upload [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "CKvPrintAgent5.h"
#include "KVTool5.h"
#include "KvTestPrintService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

const qint64 kPageBytes = 20ll * 1024 * 1024;

// Runs the event loop until the predicate holds or the time is up.
template <class Pred>
bool WaitFor(Pred pred, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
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

QString g_strFolder;
QSslCertificate g_cert;
QSslKey g_key;

// A connected agent with an active ticket at the service.
struct Session
{
    KvTestPrintService peer;
    CKvPrintAgent5* agent = nullptr;
    Events ev;
    uint ticket = 0;
    std::string strError;

    explicit Session(bool tls)
    {
        peer.printers = {kvTestPrinter("BENCH-1", "Bench printer")};
        peer.askPastEnd = false;
        peer.printAfterUpload = false;
        if (!(tls ? peer.startTls(g_cert, g_key) : peer.start())) {
            strError = "the service did not start";
            return;
        }
        agent = tessel::bench::CreatePlugin<CKvPrintAgent5>("CKvPrintAgent5");
        if (!agent) {
            strError = "the agent did not load";
            return;
        }
        QObject::connect(agent, SIGNAL(connected(uint)), &ev, SLOT(onConnected(uint)));
        QObject::connect(agent, SIGNAL(ticketStatusChanged(uint,uint,uint)), &ev,
                         SLOT(onTicketStatus(uint,uint,uint)));
        QObject::connect(agent, SIGNAL(error(uint,int)), &ev, SLOT(onError(uint,int)));
        const uint con = agent->connectToKVService("127.0.0.1", peer.port(), tls);
        ticket = WaitFor([&] { return ev.connected == con || ev.errors; }, 10000)
                     ? agent->requestTicketBySN(con, "BENCH-1")
                     : 0;
        if (!ticket || !WaitFor([&] { return ev.active == ticket; }, 10000)) {
            ticket = 0;
            strError = "no active ticket";
        }
    }
    ~Session()
    {
        if (agent) {
            agent->deleteConnection(0);
            tessel::bench::ReleasePlugin(agent);
        }
    }
    // One page; its wall time in seconds, or -1.
    double Upload()
    {
        KELV_JOB_PROPERTY5 prop;
        std::memset(&prop, 0, sizeof(prop));
        kvSetText(prop.szQueueDir, g_strFolder);
        kvSetText(prop.szJobName, QStringLiteral("page.prn"));
        bool done = false;
        QMetaObject::Connection c = QObject::connect(&peer, &KvTestPrintService::pageReceived, [&](uint) { done = true; });
        const auto start = std::chrono::steady_clock::now();
        if (!agent->sendPage(ticket, prop)) {
            QObject::disconnect(c);
            return -1;
        }
        QEventLoop loop;
        QObject::connect(&peer, &KvTestPrintService::pageReceived, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!done)
            loop.exec();
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QObject::disconnect(c);
        return done && peer.pages.value(ticket).data1.size() == kPageBytes ? dSeconds : -1;
    }
};

void BM_Upload(benchmark::State& state, bool tls)
{
    if (tls && g_cert.isNull()) {
        state.SkipWithError("no TLS support or no openssl");
        return;
    }
    Session session(tls);
    if (!session.strError.empty()) {
        state.SkipWithError(session.strError.c_str());
        return;
    }
    for (auto _ : state) {
        const double dSeconds = session.Upload();
        if (dSeconds < 0) {
            state.SkipWithError("the page did not arrive whole");
            break;
        }
        state.SetIterationTime(dSeconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPageBytes);
}

BENCHMARK_CAPTURE(BM_Upload, plain, false)->Name("print/upload/plain")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Upload, tls, true)->Name("print/upload/tls")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_strFolder = dir.path();
    QFile f(dir.filePath("page.prn"));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 2654435761u) >> 24);
    for (qint64 done = 0; done < kPageBytes; done += block.size())
        f.write(block);
    f.close();
    if (QSslSocket::supportsSsl() && MakeCert(dir.path(), &g_cert, &g_key)) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificate(g_cert);
        QSslConfiguration::setDefaultConfiguration(conf);
    } else {
        std::fprintf(stderr, "bench_print_upload: no TLS support or no openssl; the TLS figure is skipped\n");
    }
    return tessel::bench::RunBenchmarks(argc, argv);
}

#include "bench_print_upload.moc"
