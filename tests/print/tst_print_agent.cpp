// The print agent, loaded as a plug-in through the framework, against the
// test print service on loopback: the whole client course over plain TCP and
// TLS, the local connection and its port setting, and peers that misbehave.

#include "CKvPrintAgent5.h"
#include "KVTool5.h"
#include "KvTestPrintService.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>

namespace {

// Upper limit in milliseconds for one wait. A wait ends as soon as its condition holds, so a large
// value only slows down failures.
const int kWait = 10000;

// Records every signal of the agent as text, connected with the string form.
class AgentEvents : public QObject
{
    Q_OBJECT
public:
    // One line per signal: its name, the identifier, then the other arguments, with a bool as 1 or
    // 0, such as "hookRes 7 1". The tests compare whole lines, so a change of format breaks them.
    QStringList events;
    QList<uint> progress; // info of every status 4, in order
    CKvPrintAgent5* directAgent = nullptr;
    // Both are atomic because onConnectedDirect writes them in the agent's thread while the test
    // reads them in its own. The result starts as true, so a refusal shows as a change.
    std::atomic<bool> directResult{true};
    std::atomic<bool> directCalled{false};

    // The signatures are looked up at run time, so a misspelt one fails here and not in the build.
    // The default connection type queues signals raised in another thread, so events is appended
    // to only in the thread this object lives in and needs no lock. A signal raised in that same
    // thread is recorded before the raising call returns.
    void attach(CKvPrintAgent5* a)
    {
        QVERIFY(connect(a, SIGNAL(hookStatusChanged(uint)), this, SLOT(onHookStatusChanged(uint))));
        QVERIFY(connect(a, SIGNAL(ticketStatusChanged(uint,uint,uint)), this,
                        SLOT(onTicketStatusChanged(uint,uint,uint))));
        QVERIFY(connect(a, SIGNAL(queryRes(uint,bool)), this, SLOT(onQueryRes(uint,bool))));
        QVERIFY(connect(a, SIGNAL(lockRes(uint,bool)), this, SLOT(onLockRes(uint,bool))));
        QVERIFY(connect(a, SIGNAL(hookRes(uint,bool)), this, SLOT(onHookRes(uint,bool))));
        QVERIFY(connect(a, SIGNAL(ticketRes(uint,bool)), this, SLOT(onTicketRes(uint,bool))));
        QVERIFY(connect(a, SIGNAL(connected(uint)), this, SLOT(onConnected(uint))));
        QVERIFY(connect(a, SIGNAL(disconnected(uint)), this, SLOT(onDisconnected(uint))));
        QVERIFY(connect(a, SIGNAL(ServiceProtocolVerRes(uint,uint)), this,
                        SLOT(onServiceProtocolVerRes(uint,uint))));
        QVERIFY(connect(a, SIGNAL(NoSupportRes(uint)), this, SLOT(onNoSupportRes(uint))));
        QVERIFY(connect(a, SIGNAL(error(uint,int)), this, SLOT(onError(uint,int))));
    }
    bool has(const QString& e) const { return events.contains(e); }
    int count(const QString& e) const { return events.count(e); }
    // Mostly for checking that something did not happen. To match one identifier, end the prefix
    // with a space: "error 12 " does not match an error of 123.
    bool hasPrefix(const QString& p) const
    {
        for (const QString& e : events)
            if (e.startsWith(p))
                return true;
        return false;
    }

public slots:
    void onHookStatusChanged(uint id) { events << QString("hookStatusChanged %1").arg(id); }
    void onTicketStatusChanged(uint id, uint status, uint info)
    {
        if (status == KV_TICKET_STATUS_TRANSFERING_PAGE)
            progress << info;
        events << QString("ticketStatusChanged %1 %2 %3").arg(id).arg(status).arg(info);
    }
    void onQueryRes(uint id, bool ret) { events << QString("queryRes %1 %2").arg(id).arg(ret); }
    void onLockRes(uint id, bool ret) { events << QString("lockRes %1 %2").arg(id).arg(ret); }
    void onHookRes(uint id, bool ret) { events << QString("hookRes %1 %2").arg(id).arg(ret); }
    void onTicketRes(uint id, bool ret) { events << QString("ticketRes %1 %2").arg(id).arg(ret); }
    void onConnected(uint id) { events << QString("connected %1").arg(id); }
    void onDisconnected(uint id) { events << QString("disconnected %1").arg(id); }
    void onServiceProtocolVerRes(uint id, uint v) { events << QString("ServiceProtocolVerRes %1 %2").arg(id).arg(v); }
    void onNoSupportRes(uint id) { events << QString("NoSupportRes %1").arg(id); }
    void onError(uint id, int e) { events << QString("error %1 %2").arg(id).arg(e); }
    // Connected directly: runs in the agent's connection thread.
    void onConnectedDirect(uint id)
    {
        if (directAgent) {
            directResult = directAgent->deleteConnection(id);
            // Set last, so whoever sees it true can rely on directResult.
            directCalled = true;
        }
    }
};

// The agent, created through the framework and released at the end.
struct Agent
{
    // The destructor body runs before the members go, so the agent is released while tool and ev
    // still exist. In the tests the peer is declared before the Agent and therefore outlives it.
    CKVTool5 tool;
    CKvPrintAgent5* p = nullptr;
    AgentEvents ev;
    Agent()
    {
        // Stays null when the plug-in cannot be loaded; attach is skipped then, and the first use
        // through the arrow would crash. Tests that check a.p turn that into a plain failure.
        p = static_cast<CKvPrintAgent5*>(
            tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvPrintAgent5")));
        if (p)
            ev.attach(p);
    }
    ~Agent()
    {
        if (p)
            tool.ReleaseRZ7Class(&p);
    }
    // Lets a test write a->call() for the agent itself and a.ev for what it raised.
    CKvPrintAgent5* operator->() { return p; }
};

// Repeatable bytes: the same length and seed give the same data, and other seeds give other data,
// so a mix-up of two job files shows. The top byte of x is used because the low bits of such a
// generator repeat after short periods. The unsigned arithmetic wraps by design.
QByteArray Pattern(int n, int seed)
{
    QByteArray b(n, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 24);
    }
    return b;
}

// True only if every byte was taken; empty data counts as success, since 0 bytes written equals a
// size of 0. The file is closed on return, so the agent can read it at once.
bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Builds the block for sendPage. An empty job2 makes a page of one file, and an empty job1 gives
// the nameless page that pageRules expects to be refused.
KELV_JOB_PROPERTY5 PageProperty(const QString& dir, const QString& job1, const QString& job2, quint32 index)
{
    KELV_JOB_PROPERTY5 p;
    std::memset(&p, 0, sizeof(p));
    p.dwCustomIndex = index;
    p.shOrientation = 1;
    p.shCopies = 1;
    kvSetText(p.szQueueDir, dir);
    kvSetText(p.szJobName, job1);
    kvSetText(p.szJobName2, job2);
    return p;
}

// The only two serials the peer knows; a hook or ticket for any other is refused. The differing
// dwVidPid values, 7 by default and 9, let a test tell the records apart.
void Serve(KvTestPrintService& peer)
{
    peer.printers = {kvTestPrinter(QStringLiteral("SN-A"), QStringLiteral("Printer A")),
                     kvTestPrinter(QStringLiteral("SN-B"), QStringLiteral("Printer B"), 9)};
}

} // namespace

// Agents and peers live inside one test function, so no connection carries over. What the tests do
// share is the folder, the certificates, the profile file in the user data folder and
// TESSEL_PRINT_SERVICE_PORT. A test that sets one of the last two has to clear it again.
class TestPrintAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsWithNothingOpen();
    void wholeCourse_data();
    void wholeCourse();
    void pageRules();
    void ticketIdentifiersCount();
    void tlsPeerName_data();
    void tlsPeerName();
    void localConnection();
    void localPortFromProfile();
    void localRefused();
    void faultyPeer_data();
    void faultyPeer();
    void queuedCallsBeforeRelease();
    void refusedFromConnectionThread();
    void spoolerStandIn();

private:
    bool makeCert(const QString& name, const QString& san);
    QTemporaryDir m_dir;
    // Set once both certificates and keys are loaded; until then the TLS rows are skipped, not
    // failed.
    bool m_haveTls = false;
    // The good pair is issued for localhost, the wrong pair for printservice.invalid.
    QSslCertificate m_goodCert, m_wrongCert;
    QSslKey m_goodKey, m_wrongKey;
};

// Makes a self-signed certificate with an elliptic curve key, as name.pem and name.key in m_dir.
// It runs the openssl program and returns false if that cannot be started, takes over 30 seconds,
// crashes or ends with an error code. Clients check the subjectAltName, so san must carry the name
// under test.
bool TestPrintAgent::makeCert(const QString& name, const QString& san)
{
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
             "-subj", "/CN=" + name, "-addext", "subjectAltName=" + san, "-keyout", m_dir.filePath(name + ".key"),
             "-out", m_dir.filePath(name + ".pem")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestPrintAgent::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(!tessel::test::BuiltProgramFolder().isEmpty());
    // A value inherited from the shell would redirect the local connections of the tests below.
    qunsetenv("TESSEL_PRINT_SERVICE_PORT");
    // A plain return, not a failed check: without TLS or openssl the plain TCP tests still run.
    if (!QSslSocket::supportsSsl() || !makeCert("localhost", "DNS:localhost") ||
        !makeCert("printservice.invalid", "DNS:printservice.invalid"))
        return;
    // The key is read as Ec to match what makeCert asks for; a file that opens but does not parse
    // gives a null object and counts as failure.
    auto load = [this](const QString& name, QSslCertificate* cert, QSslKey* key) {
        QFile c(m_dir.filePath(name + ".pem")), k(m_dir.filePath(name + ".key"));
        if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
            return false;
        *cert = QSslCertificate(&c, QSsl::Pem);
        *key = QSslKey(&k, QSsl::Ec, QSsl::Pem);
        return !cert->isNull() && !key->isNull();
    };
    m_haveTls = load("localhost", &m_goodCert, &m_goodKey) && load("printservice.invalid", &m_wrongCert, &m_wrongKey);
    // Both certificates are trusted: the wrong one can then only fail on the host name.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificate(m_goodCert);
    conf.addCaCertificate(m_wrongCert);
    // New sockets copy the default configuration when they are made, so this must come before the
    // first TLS connection.
    QSslConfiguration::setDefaultConfiguration(conf);
}

void TestPrintAgent::loadsWithNothingOpen()
{
    Agent a;
    QVERIFY(a.p);
    QCOMPARE(a->queryPrintAgentProtocolVer(), 3u);
    QCOMPARE(a->ticketState(0), INVALID);
    QCOMPARE(a->ticketSeqNumber(0), 0u);
    QCOMPARE(a->getActiveCustomIndex(0), 0xFFFFFFFFul);
    // Identifier 0 stands for all, and with nothing open that succeeds. An identifier that names
    // nothing, such as 12345 or hook 5 below, fails.
    QVERIFY(a->deleteConnection(0));
    QVERIFY(!a->deleteConnection(12345));
    QVERIFY(a->deleteHook(0));
    QVERIFY(a->pauseHook(0));
    QVERIFY(a->resumeHook(0));
    QVERIFY(a->deleteTicket(0));
    QVERIFY(!a->deleteHook(5));
    QVERIFY(!a->pauseHook(5));
    QVERIFY(a->getHookInfo5(5) == nullptr);
    // Releasing after a get that returned null must do no harm.
    a->releaseHookInfo5(5);
    // With an unknown connection no identifier is handed out: the calls return 0, which no real
    // ticket or hook has.
    QCOMPARE(a->requestTicketBySN(99, QStringLiteral("SN-A")), 0u);
    QCOMPARE(a->hookBySN(99, QStringLiteral("SN-A"), 0, 0), 0u);
    QVERIFY(!a->queryPrinterList(99));
    QVERIFY(!a->queryKVServiceProtocolVer(99));
    QVERIFY(a->enumPrinterList(99).isEmpty());
    QVERIFY(!a->isKVServiceLocked(99));
    KELV_JOB_PROPERTY5 p;
    std::memset(&p, 0, sizeof(p));
    QVERIFY(!a->sendPage(1, p));
}

// The certificate names only localhost, yet the second row connects by address: without a profile
// key the agent checks for localhost, whatever host was given. The third row adds the name lookup.
void TestPrintAgent::wholeCourse_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("host");
    QTest::newRow("plain") << false << "127.0.0.1";
    QTest::newRow("tls") << true << "127.0.0.1";
    QTest::newRow("tls by name") << true << "localhost";
}

// The steps share one connection and build on each other. Several checks count events since the
// start, so an extra query or status put in between shifts the numbers further down.
void TestPrintAgent::wholeCourse()
{
    QFETCH(bool, tls);
    QFETCH(QString, host);
    if (tls && !m_haveTls)
        QSKIP("no TLS here");
    KvTestPrintService peer;
    Serve(peer);
    QVERIFY(tls ? peer.startTls(m_goodCert, m_goodKey) : peer.start());
    Agent a;
    QVERIFY(a.p);
    AgentEvents& ev = a.ev;

    // Connect, protocol version, printer list.
    const uint con = a->connectToKVService(host, peer.port(), tls);
    // The identifier comes back at once, while the outcome arrives later as connected or error.
    QVERIFY(con != 0);
    QTRY_VERIFY_WITH_TIMEOUT(ev.has(QString("connected %1").arg(con)), kWait);
    QVERIFY(a->queryKVServiceProtocolVer(con));
    // The 3 is the version the peer's protocol object answers with, the same number
    // queryPrintAgentProtocolVer gives.
    QTRY_VERIFY_WITH_TIMEOUT(ev.has(QString("ServiceProtocolVerRes %1 3").arg(con)), kWait);
    QVERIFY(a->queryPrinterList(con));
    QTRY_VERIFY_WITH_TIMEOUT(ev.has(QString("queryRes %1 1").arg(con)), kWait);
    const QList<KELV_PRINTER_INFO5> list = a->enumPrinterList(con);
    QCOMPARE(list.size(), 2);
    QCOMPARE(kvText(list[0].szSerial), QStringLiteral("SN-A"));
    QCOMPARE(kvText(list[1].szPrinterName), QStringLiteral("Printer B"));
    QCOMPARE(list[1].dwVidPid, 9u);

    // Hooks: accepted with a first status, refused for an unknown serial.
    const uint hook = a->hookBySN(con, QStringLiteral("SN-A"), 0xF, 500);
    QVERIFY(hook != 0);
    // A serial the service does not know still gets an identifier, because the refusal comes only
    // with hookRes. The agent keeps this refused hook, which matters at the end of the test.
    const uint stranger = a->hookBySN(con, QStringLiteral("NOPE"), 0, 0);
    QVERIFY(stranger != 0 && stranger != hook);
    QTRY_VERIFY_WITH_TIMEOUT(ev.has(QString("hookStatusChanged %1").arg(hook)), kWait);
    // No wait needed: the peer sends the hook answer before the first status.
    QVERIFY(ev.has(QString("hookRes %1 1").arg(hook)));
    QTRY_VERIFY_WITH_TIMEOUT(ev.has(QString("hookRes %1 0").arg(stranger)), kWait);
    {
        SHookInfo5* info = a->getHookInfo5(hook);
        QVERIFY(info);
        QCOMPARE(info->ulRibbonCount, peer.hookStatus.ulRibbonCount);
        QCOMPARE(info->ulRibbonVendor, peer.hookStatus.ulRibbonVendor);
        a->releaseHookInfo5(hook);
    }
    // Paused: the record follows, the signal stays away.
    QVERIFY(a->pauseHook(hook));
    // The second value is ulRibbonCount, so 42 is what the record must show although no signal is
    // raised.
    SHookInfo5 next{3, 42, 7, 1};
    peer.clientProtocol()->sendPrinterStatusNty(hook, next);
    QVERIFY(a->queryKVServiceProtocolVer(con)); // its answer comes after the status
    // Two, because the first query above already gave one. Packages of one connection arrive in
    // order, so once this answer is in, the status sent before it has been handled and the missing
    // signal is no accident of timing.
    QTRY_COMPARE_WITH_TIMEOUT(ev.count(QString("ServiceProtocolVerRes %1 3").arg(con)), 2, kWait);
    QCOMPARE(ev.count(QString("hookStatusChanged %1").arg(hook)), 1);
    {
        SHookInfo5* info = a->getHookInfo5(hook);
        QCOMPARE(info->ulRibbonCount, 42u);
        a->releaseHookInfo5(hook);
    }
    QVERIFY(a->resumeHook(hook));
    next.ulRibbonCount = 41;
    peer.clientProtocol()->sendPrinterStatusNty(hook, next);
    QTRY_COMPARE_WITH_TIMEOUT(ev.count(QString("hookStatusChanged %1").arg(hook)), 2, kWait);

    // A ticket, granted and made active.
    const uint ticket = a->requestTicketBySN(con, QStringLiteral("SN-A"));
    QVERIFY(ticket != 0);
    QTRY_VERIFY_WITH_TIMEOUT(ev.has(QString("ticketStatusChanged %1 1 0").arg(ticket)), kWait);
    QVERIFY(ev.has(QString("ticketRes %1 1").arg(ticket)));
    QCOMPARE(a->ticketState(ticket), ACTIVED);
    // The peer counts up from 100, so the first granted ticket holds 101.
    QVERIFY(a->ticketSeqNumber(ticket) > 100u);

    // A page of two job files, pulled by the service in chunks.
    const QByteArray job1 = Pattern(200000, 1);
    const QByteArray job2 = Pattern(70000, 2);
    QVERIFY(WriteFile(m_dir.filePath("page1.prn"), job1));
    QVERIFY(WriteFile(m_dir.filePath("page2.prn"), job2));
    const KELV_JOB_PROPERTY5 prop = PageProperty(m_dir.path(), "page1.prn", "page2.prn", 31);
    // The peer lives in this thread and handles requests only while a wait runs the event loop.
    // The spy must exist before that, or the signal could pass unseen.
    QSignalSpy received(&peer, &KvTestPrintService::pageReceived);
    QVERIFY(a->sendPage(ticket, prop));
    QVERIFY(received.wait(kWait));
    const KvTestPrintService::Page page = peer.pages.value(ticket);
    QCOMPARE(page.size1, qint64(job1.size()));
    QCOMPARE(page.size2, qint64(job2.size()));
    QVERIFY(page.data1 == job1);
    QVERIFY(page.data2 == job2);
    QCOMPARE(page.property.dwCustomIndex, 31u);
    QCOMPARE(kvText(page.property.szJobName), QStringLiteral("page1.prn"));
    // Chunks hold at most 65536 bytes, and file 2 starts a new one: 200000 is 3 * 65536 + 3392,
    // and 70000 is 65536 + 4464.
    QCOMPARE(peer.chunkSizes, QList<qint32>({65536, 65536, 65536, 3392, 65536, 4464}));
    // One empty reply per file, since askPastEnd is on.
    QCOMPARE(peer.endOfFileReplies, 2);
    // The printed status is the last the peer sends for a page, so after this wait the earlier
    // ones are recorded too.
    QTRY_VERIFY_WITH_TIMEOUT(ev.has(QString("ticketStatusChanged %1 7 1").arg(ticket)), kWait);
    const int submitted = ev.events.indexOf(QString("ticketStatusChanged %1 3 0").arg(ticket));
    QVERIFY(submitted >= 0);
    QVERIFY(submitted < ev.events.indexOf(QString("ticketStatusChanged %1 4 32").arg(ticket)));
    // One value per chunk. The first three are whole percents of file 1 alone: 65536 of 200000 is
    // 32.8, reported as 32, then 65 and 98. From there on it stays at 99; the end of the job is
    // told by the later statuses, not by 100.
    QCOMPARE(ev.progress, QList<uint>({32, 65, 98, 99, 99, 99}));
    QVERIFY(ev.events.indexOf(QString("ticketStatusChanged %1 5 0").arg(ticket)) <
            ev.events.indexOf(QString("ticketStatusChanged %1 6 0").arg(ticket)));
    QCOMPARE(a->getActiveCustomIndex(ticket), 31ul);

    // Next action, lock and unlock.
    a->sendNextAction(ticket, -7);
    QTRY_VERIFY_WITH_TIMEOUT(peer.nextActions.contains(qMakePair(ticket, qint32(-7))), kWait);
    a->lockKVService(con);
    // Still false for certain: the peer cannot answer until the next wait runs the event loop. The
    // flag goes up with the answer, not with the request.
    QVERIFY(!a->isKVServiceLocked(con));
    QTRY_VERIFY_WITH_TIMEOUT(ev.has(QString("lockRes %1 1").arg(con)), kWait);
    QVERIFY(a->isKVServiceLocked(con));
    a->unlockKVService(con);
    // Queued to the connection thread, which clears the flag as it sends.
    QTRY_VERIFY_WITH_TIMEOUT(!a->isKVServiceLocked(con), kWait);
    // Unlocking has no answer, so the peer's counter is the only proof that the request arrived.
    QTRY_COMPARE_WITH_TIMEOUT(peer.unlockRequests, 1, kWait);

    // A page-data request for a ticket the agent does not hold.
    peer.requestPageData(0, 1);
    // The agent must answer with a negative size; silence would leave the service waiting for
    // data.
    QTRY_COMPARE_WITH_TIMEOUT(peer.refusedDataReplies, 1, kWait);

    // Delete the ticket: the service's "deleted" status still comes through.
    QVERIFY(a->deleteTicket(ticket));
    // The agent forgets the ticket at once, so a second delete fails, while the service's
    // confirmation follows later and still carries the old identifier.
    QCOMPARE(a->ticketState(ticket), INVALID);
    QVERIFY(!a->deleteTicket(ticket));
    QTRY_VERIFY_WITH_TIMEOUT(ev.has(QString("ticketStatusChanged %1 2 0").arg(ticket)), kWait);
    QVERIFY(peer.deletedTickets.contains(ticket));

    // Delete the hooks, then the connection.
    QVERIFY(a->deleteHook(hook));
    QVERIFY(!a->deleteHook(hook));
    QTRY_VERIFY_WITH_TIMEOUT(peer.deletedHooks.contains(hook), kWait);
    // Takes away the hook that was refused and is still held; its delete request is checked
    // further down.
    QVERIFY(a->deleteHook(0));
    QSignalSpy gone(&peer, &KvTestPrintService::clientDisconnected);
    QVERIFY(a->deleteConnection(con));
    QVERIFY(gone.wait(kWait));
    // Checked after the disconnect, by when every request sent before it has been read.
    QVERIFY(peer.deletedHooks.contains(stranger));
    QVERIFY(!a->queryPrinterList(con));
    // Covers the whole course, closing included: an orderly end must not be reported as an error.
    QVERIFY(!ev.hasPrefix("error"));
    QVERIFY(!ev.hasPrefix("NoSupportRes"));
}

void TestPrintAgent::pageRules()
{
    KvTestPrintService peer;
    Serve(peer);
    // Granted tickets stay VALIDATED until the test itself sends the active status.
    peer.activateTickets = false;
    QVERIFY(peer.start());
    Agent a;
    const uint con = a->connectToKVService("127.0.0.1", peer.port(), false);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("connected %1").arg(con)), kWait);

    // The serial travels in 32 units with room for the terminator.
    QCOMPARE(a->requestTicketBySN(con, QString(32, QLatin1Char('S'))), 0u);
    const uint t31 = a->requestTicketBySN(con, QString(31, QLatin1Char('S')));
    QVERIFY(t31 != 0);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("ticketRes %1 0").arg(t31)), kWait);
    QCOMPARE(a->ticketState(t31), FAILED);

    const uint t = a->requestTicketBySN(con, QStringLiteral("SN-B"));
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("ticketRes %1 1").arg(t)), kWait);
    QCOMPARE(a->ticketState(t), VALIDATED);
    QVERIFY(WriteFile(m_dir.filePath("rule.prn"), Pattern(1000, 3)));
    const KELV_JOB_PROPERTY5 good = PageProperty(m_dir.path(), "rule.prn", QString(), 5);
    QVERIFY(!a->sendPage(t, good)); // validated, not active
    QCOMPARE(a->getActiveCustomIndex(t), 0xFFFFFFFFul);

    // The service activates it (also a failed one).
    peer.clientProtocol()->sendTicketStatusNty(t, KV_TICKET_STATUS_ACTIVE, 0);
    peer.clientProtocol()->sendTicketStatusNty(t31, KV_TICKET_STATUS_ACTIVE, 0);
    // The service has the last word: its active status lifts even a failed ticket.
    QTRY_COMPARE_WITH_TIMEOUT(a->ticketState(t31), ACTIVED, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(a->ticketState(t), ACTIVED, kWait);
    // Three refusals on an active ticket: a file that is not there, no file name at all, and an
    // existing file of 0 bytes.
    QVERIFY(!a->sendPage(t, PageProperty(m_dir.path(), "missing.prn", QString(), 5)));
    QVERIFY(!a->sendPage(t, PageProperty(m_dir.path(), QString(), QString(), 5)));
    QVERIFY(WriteFile(m_dir.filePath("empty.prn"), QByteArray()));
    QVERIFY(!a->sendPage(t, PageProperty(m_dir.path(), "empty.prn", QString(), 5)));
    QSignalSpy received(&peer, &KvTestPrintService::pageReceived);
    QVERIFY(a->sendPage(t, good));
    QVERIFY(received.wait(kWait));
    QCOMPARE(peer.pages.value(t).size2, qint64(0));
    // A single chunk in total, so none of the refused pages above sent any data.
    QCOMPARE(peer.chunkSizes, QList<qint32>({1000}));
    QCOMPARE(a->getActiveCustomIndex(t), 5ul);

    // Statuses other than "deleted" for tickets the agent does not hold are dropped.
    peer.clientProtocol()->sendTicketStatusNty(4242, KV_TICKET_STATUS_JOB_BEGIN, 0);
    peer.clientProtocol()->sendTicketStatusNty(4243, KV_TICKET_STATUS_DELETED, 0);
    // 4243 was sent after 4242 on the same connection, so once it shows, 4242 has been dealt with
    // and the next check cannot pass too early.
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has("ticketStatusChanged 4243 2 0"), kWait);
    QVERIFY(!a.ev.hasPrefix("ticketStatusChanged 4242"));

    // "Not supported", and an answer of an older protocol version, both reach the client as NoSupportRes.
    const uint seqBefore = a->ticketSeqNumber(t);
    sendKvPkg(peer.client(), PkgHeader{PKG_RES_NO_SUPPORT, 0, 3});
    // 12 is the length of the three 4 byte fields that follow and 2 the older version. Had the
    // answer been taken, the sequence number would now be 5.
    sendKvPkg(peer.client(), PkgHeader{PKG_RES_TICKET, 12, 2}, PkgResTicket{1, t, 5});
    QTRY_COMPARE_WITH_TIMEOUT(a.ev.count(QString("NoSupportRes %1").arg(con)), 2, kWait);
    QCOMPARE(a->ticketSeqNumber(t), seqBefore); // the older answer was not taken
    QCOMPARE(a->ticketState(t), ACTIVED);
    QVERIFY(!a.ev.hasPrefix("error"));
}

void TestPrintAgent::ticketIdentifiersCount()
{
    KvTestPrintService peer;
    Serve(peer);
    peer.activateTickets = false;
    QVERIFY(peer.start());
    Agent a;
    const uint con = a->connectToKVService("127.0.0.1", peer.port(), false);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("connected %1").arg(con)), kWait);
    // Connections and hooks have a range of their own, so no ticket
    // identifier can ever name one of them.
    const uint hook = a->hookBySN(con, QStringLiteral("SN-A"), 0, 0);
    // Connections and hooks start at 0x80000000, while tickets count up from 1.
    QVERIFY(con >= 0x80000000u && hook >= 0x80000000u && hook != con);
    QList<uint> ids;
    for (int i = 0; i < 5; ++i) {
        ids << a->requestTicketBySN(con, QStringLiteral("SN-A"));
        // The numbers are given out by the agent itself, without waiting for the service, and
        // start at 1 although earlier tests drew tickets too.
        QCOMPARE(ids.last(), uint(i + 1));
    }
    QVERIFY(!ids.contains(con) && !ids.contains(hook));
    QTRY_COMPARE_WITH_TIMEOUT(peer.ticketRequests.size(), ids.size(), kWait);
}

// A null peerName leaves the key out, while an empty one writes it with no value, and the two
// behave differently. Without the key the certificate must name localhost; with an empty value it
// must name the host connected to; any other value is itself the name required.
void TestPrintAgent::tlsPeerName_data()
{
    QTest::addColumn<bool>("wrongCert");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("peerName"); // null: no key in the profile
    QTest::addColumn<bool>("accepted");
    QTest::newRow("localhost by default") << false << "127.0.0.1" << QString() << true;
    QTest::newRow("other name by default") << true << "127.0.0.1" << QString() << false;
    QTest::newRow("name from the profile") << true << "127.0.0.1" << "printservice.invalid" << true;
    QTest::newRow("profile name, other certificate") << false << "127.0.0.1" << "printservice.invalid" << false;
    QTest::newRow("empty: the host connected to") << false << "localhost" << "" << true;
    QTest::newRow("empty: an address is not the name") << false << "127.0.0.1" << "" << false;
}

void TestPrintAgent::tlsPeerName()
{
    QFETCH(bool, wrongCert);
    QFETCH(QString, host);
    QFETCH(QString, peerName);
    QFETCH(bool, accepted);
    if (!m_haveTls)
        QSKIP("no TLS here");
    const QString profile = tessel::UserDataFolder() + QStringLiteral("/837MiniLab.xml");
    // Removed before as well as after, since a failed check leaves the function early and would
    // hand its key to the next row.
    QFile::remove(profile);
    // isNull, not isEmpty: the rows with an empty value must write the key.
    if (!peerName.isNull()) {
        QVERIFY(tessel::EnsureFolder(tessel::UserDataFolder()));
        QVERIFY(CKVTool5().WriteProfile("PrintService", "PeerName", peerName, profile));
    }
    KvTestPrintService peer;
    Serve(peer);
    QVERIFY(wrongCert ? peer.startTls(m_wrongCert, m_wrongKey) : peer.startTls(m_goodCert, m_goodKey));
    Agent a;
    const uint con = a->connectToKVService(host, peer.port(), true);
    if (accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("connected %1").arg(con)), kWait);
        QVERIFY(!a.ev.hasPrefix(QString("error %1 ").arg(con)));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(a.ev.hasPrefix(QString("error %1 ").arg(con)), kWait);
        // The exact error matters: a refused connection would also give an error, but say nothing
        // about the name check.
        QVERIFY(a.ev.has(QString("error %1 %2").arg(con).arg(int(QAbstractSocket::SslHandshakeFailedError))));
        QVERIFY(!a.ev.has(QString("connected %1").arg(con)));
    }
    // A connection that failed keeps its identifier until it is deleted.
    QVERIFY(a->deleteConnection(con));
    QFile::remove(profile);
}

void TestPrintAgent::localConnection()
{
    KvTestPrintService peer;
    Serve(peer);
    QVERIFY(peer.start());
    // Set for the one call only. Clearing it right after shows that the port is read during
    // connectLocalKVService, not when the connection is made later.
    qputenv("TESSEL_PRINT_SERVICE_PORT", QByteArray::number(peer.port()));
    Agent a;
    const uint local = a->connectLocalKVService(QStringLiteral("any name"));
    qunsetenv("TESSEL_PRINT_SERVICE_PORT");
    QVERIFY(local != 0);
    // Nothing is raised inside the call, so the caller learns the identifier before the first
    // event about it.
    QVERIFY(a.ev.events.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("connected %1").arg(local)), kWait);

    QVERIFY(a->queryPrinterList(local));
    // The list fills when the answer arrives, so it is still empty straight after the request.
    QVERIFY(a->enumPrinterList(local).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("queryRes %1 1").arg(local)), kWait);
    QCOMPARE(a->enumPrinterList(local).size(), 2);
    const uint hook = a->hookBySN(local, QStringLiteral("SN-B"), 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("hookStatusChanged %1").arg(hook)), kWait);

    const uint ticket = a->requestTicketBySN(local, QStringLiteral("SN-B"));
    QVERIFY(ticket != 0);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("ticketStatusChanged %1 1 0").arg(ticket)), kWait);
    // Lock and unlock run in the caller's thread here: the flag drops at once.
    a->lockKVService(local);
    QVERIFY(!a->isKVServiceLocked(local));
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("lockRes %1 1").arg(local)), kWait);
    QVERIFY(a->isKVServiceLocked(local));
    a->unlockKVService(local);
    // Checked without a wait, unlike the network case, where the flag drops in the connection
    // thread.
    QVERIFY(!a->isKVServiceLocked(local));

    // A local page carries only the block; the service reads the files itself.
    QSignalSpy received(&peer, &KvTestPrintService::pageReceived);
    // The folder does not exist and the page is accepted all the same: on a local connection the
    // agent does not open the files. The peer gets both sizes as 0, finishes at once and asks for
    // no chunk.
    QVERIFY(a->sendPage(ticket, PageProperty("/nowhere", "local.prn", QString(), 77)));
    QVERIFY(a.ev.has(QString("ticketStatusChanged %1 3 0").arg(ticket))); // raised at once
    QVERIFY(received.wait(kWait));
    QCOMPARE(peer.pages.value(ticket).size1, qint64(0));
    QCOMPARE(kvText(peer.pages.value(ticket).property.szJobName), QStringLiteral("local.prn"));
    QVERIFY(peer.chunkSizes.isEmpty());

    // With a network connection beside it, 0 reaches every hook of both.
    const uint net = a->connectToKVService("127.0.0.1", peer.port(), false);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("connected %1").arg(net)), kWait);
    const uint netHook = a->hookBySN(net, QStringLiteral("SN-A"), 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("hookRes %1 1").arg(netHook)), kWait);
    QVERIFY(a->pauseHook(0));
    QVERIFY(a->resumeHook(0));
    QVERIFY(a->deleteHook(0));
    // Single deletes now fail on both connections, which proves that 0 reached each of them.
    QVERIFY(!a->deleteHook(hook));
    QVERIFY(!a->deleteHook(netHook));
    QTRY_VERIFY_WITH_TIMEOUT(peer.deletedHooks.contains(hook) && peer.deletedHooks.contains(netHook), kWait);

    QVERIFY(a->deleteConnection(0));
    QVERIFY(!a->deleteConnection(local));
    QVERIFY(!a->deleteConnection(net));
    // Deleting a connection also gives back its open tickets.
    QTRY_VERIFY_WITH_TIMEOUT(peer.deletedTickets.contains(ticket), kWait);
}

void TestPrintAgent::localPortFromProfile()
{
    KvTestPrintService peer;
    QVERIFY(peer.start());
    const QString profile = tessel::UserDataFolder() + QStringLiteral("/837MiniLab.xml");
    QVERIFY(tessel::EnsureFolder(tessel::UserDataFolder()));
    CKVTool5 tool;
    // Written before the connection is made. The environment variable is unset at this point, so
    // the port can come only from the profile.
    QVERIFY(tool.WriteProfile("PrintService", "LocalPort", QString::number(peer.port()), profile));
    Agent a;
    QSignalSpy seen(&peer, &KvTestPrintService::clientConnected);
    const uint local = a->connectLocalKVService(QString());
    // A client at this peer is the proof: it listens on a port picked by the system, which the
    // agent could not know otherwise.
    QVERIFY(seen.wait(kWait));
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("connected %1").arg(local)), kWait);
    QFile::remove(profile);
}

void TestPrintAgent::localRefused()
{
    quint16 port = 0;
    {
        // The probe finds a free port and closes at the end of the block, so nothing listens there
        // and the connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    qputenv("TESSEL_PRINT_SERVICE_PORT", QByteArray::number(port));
    Agent a;
    const uint local = a->connectLocalKVService(QStringLiteral("x"));
    qunsetenv("TESSEL_PRINT_SERVICE_PORT");
    QVERIFY(a.ev.events.isEmpty()); // reported only after the call has returned
    // The 0 is QAbstractSocket::ConnectionRefusedError.
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("error %1 0").arg(local)), kWait);
    QVERIFY(a->deleteConnection(local));
}

void TestPrintAgent::faultyPeer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("close");
    QByteArray statusPkg;
    {
        QDataStream out(&statusPkg, QIODevice::WriteOnly);
        // Size, type and version, then 12 bytes of content: 24 bytes in all, big-endian as
        // QDataStream writes by default. The last row keeps 17, so the header is whole and the
        // content stops after 5 bytes.
        out << quint32(12) << quint32(17) << quint32(3) << quint32(1) << quint32(2) << quint32(3);
    }
    // Read as a size, the first four bytes "GET " are 0x47455420, about 1.2 billion.
    QTest::newRow("garbage text") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << false;
    // Announces 2147483647 bytes and sends none; the agent must drop the connection on the header
    // alone and not wait for the rest.
    QTest::newRow("oversized size") << QByteArray::fromHex("7fffffff0000000c00000003") << false;
    // The 9 bytes announced are all there, so just the length is wrong for a record of this type.
    QTest::newRow("mis-sized record") << QByteArray::fromHex("000000090000000400000003") + QByteArray(9, 'x')
                                      << false;
    QTest::newRow("closed mid-package") << statusPkg.left(17) << true;
}

void TestPrintAgent::faultyPeer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, close);
    KvTestPrintService peer;
    Serve(peer);
    QVERIFY(peer.start());
    Agent a;
    const uint con = a->connectToKVService("127.0.0.1", peer.port(), false);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("connected %1").arg(con)), kWait);
    // The agent can report connected before the peer has taken the socket from its queue, so both
    // sides are waited for.
    QTRY_VERIFY_WITH_TIMEOUT(peer.client() != nullptr, kWait);
    peer.client()->write(bytes);
    // Must come before closeClient, whose abort would throw away bytes not yet sent.
    peer.client()->flush();
    if (close)
        peer.closeClient();
    // The error is raised before disconnected, so the checks below need no wait of their own.
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("disconnected %1").arg(con)), kWait);
    // A connection lost midway is told as closed by the remote host, while content that breaks the
    // protocol is reported as UnknownSocketError.
    if (close)
        QVERIFY(a.ev.has(QString("error %1 %2").arg(con).arg(int(QAbstractSocket::RemoteHostClosedError))));
    else
        QVERIFY(a.ev.has(QString("error %1 %2").arg(con).arg(int(QAbstractSocket::UnknownSocketError))));
    // No part of a broken package may reach the client as a real event.
    QVERIFY(!a.ev.hasPrefix("ticketStatusChanged"));
    QVERIFY(!a.ev.hasPrefix("hookRes"));

    // The agent survives: the broken connection goes, a new one works.
    QVERIFY(a->deleteConnection(con));
    const uint again = a->connectToKVService("127.0.0.1", peer.port(), false);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("connected %1").arg(again)), kWait);
    QVERIFY(a->queryPrinterList(again));
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("queryRes %1 1").arg(again)), kWait);
}

void TestPrintAgent::queuedCallsBeforeRelease()
{
    KvTestPrintService peer;
    Serve(peer);
    QVERIFY(peer.start());
    Agent a;
    const uint con = a->connectToKVService("127.0.0.1", peer.port(), false);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("connected %1").arg(con)), kWait);
    // Queued to the connection thread and released at once: the requests still
    // leave before the connection goes (and the hook's delete request with them).
    const uint hook = a->hookBySN(con, QStringLiteral("SN-A"), 0, 0);
    const uint ticket = a->requestTicketBySN(con, QStringLiteral("SN-A"));
    a->lockKVService(con);
    QSignalSpy gone(&peer, &KvTestPrintService::clientDisconnected);
    // Called with no wait since the three requests, so their answers cannot have been handled yet.
    // The delete must let the queue run empty first, or the counts below would be 0.
    QVERIFY(a->deleteConnection(con));
    QVERIFY(gone.wait(kWait));
    QCOMPARE(peer.lockRequests, 1);
    QCOMPARE(peer.ticketRequests.size(), 1);
    QCOMPARE(peer.ticketRequests[0].first, ticket);
    QVERIFY(peer.deletedHooks.contains(hook));
    // Sent for a ticket whose grant the agent may not have seen.
    QVERIFY(peer.deletedTickets.contains(ticket));
}

void TestPrintAgent::refusedFromConnectionThread()
{
    KvTestPrintService peer;
    QVERIFY(peer.start());
    Agent a;
    // Set before connecting, or the slot would find no agent and do nothing.
    a.ev.directAgent = a.p;
    // A second connection to the same signal beside the one from attach. Being direct, it runs in
    // the thread that raises connected, which is the one deleteConnection would have to wait for.
    QVERIFY(connect(a.p, SIGNAL(connected(uint)), &a.ev, SLOT(onConnectedDirect(uint)), Qt::DirectConnection));
    const uint con = a->connectToKVService("127.0.0.1", peer.port(), false);
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.directCalled, kWait);
    QVERIFY(!a.ev.directResult); // refused instead of waiting for itself
    // The refusal must leave the connection in working order; from the test's own thread the
    // delete then succeeds.
    QVERIFY(a->queryKVServiceProtocolVer(con));
    QTRY_VERIFY_WITH_TIMEOUT(a.ev.has(QString("ServiceProtocolVerRes %1 3").arg(con)), kWait);
    QVERIFY(a->deleteConnection(con));
}

// The spooler plug-in only has to load and be released, so the base class is enough here.
void TestPrintAgent::spoolerStandIn()
{
    CKVTool5 tool;
    CKvDllBase5* spl = static_cast<CKvDllBase5*>(
        tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKVPrintSpl5")));
    QVERIFY(spl);
    tool.ReleaseRZ7Class(&spl);
    // Release clears the caller's pointer, which is why it takes the address.
    QVERIFY(spl == nullptr);
}

// Runs on a QCoreApplication, so no display is needed, yet there is an event loop for the sockets
// and queued signals.
QTEST_GUILESS_MAIN(TestPrintAgent)
#include "tst_print_agent.moc"
