// The station announcement thread on its own, with short ticks, sending to
// a listener on 127.0.0.1.

#include "IPBroadcastThread.h"
#include "TesselPlaces.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Runs the announcement thread against a UDP socket bound on this machine and checks the text,
// pace and count of its datagrams, and the log it writes. init opens a new listener for each test
// and Info aims the thread at that listener's port, so Info must be called after init. A test
// clears the run flag and waits for the thread to end before it looks at the log.
constexpr int kTickMs = 40;

QByteArray NextDatagram(QUdpSocket& socket, int iTimeoutMs)
{
    if (!socket.hasPendingDatagrams()) {
        QSignalSpy spy(&socket, &QUdpSocket::readyRead);
        // Data may arrive just as the wait runs out, so the socket is asked once more. The empty
        // result on a timeout matches no expected datagram.
        if (!spy.wait(iTimeoutMs) && !socket.hasPendingDatagrams())
            return QByteArray();
    }
    QByteArray d(int(socket.pendingDatagramSize()), Qt::Uninitialized);
    socket.readDatagram(d.data(), d.size());
    return d;
}

QString LogFile() { return tessel::DiagnosticsFile(QStringLiteral("C:/IPlog2.txt")); }

} // namespace

class TestIPBroadcast : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstDatagramsCountUp();
    void clearingRunFlagDuringSleepSendsNoMore();
    void noLogWhileDiagnosticsOff();

private:
    tagKvBroadcastInfo Info() const;
    QUdpSocket m_listener;
};

void TestIPBroadcast::init()
{
    m_listener.close();
    // The close above drops datagrams left by the test before; port 0 lets the system pick a free
    // one.
    QVERIFY(m_listener.bind(QHostAddress::LocalHost, 0));
    QFile::remove(LogFile());
    qputenv("TESSEL_DIAGNOSTICS", "1");
}

tagKvBroadcastInfo TestIPBroadcast::Info() const
{
    tagKvBroadcastInfo info;
    info.udpPort = m_listener.localPort();
    info.ftpPort = 21;
    info.stationName = QStringLiteral("Rivivev001");
    info.address = QString();
    info.destination = QStringLiteral("127.0.0.1");
    return info;
}

void TestIPBroadcast::firstDatagramsCountUp()
{
    IPBroadcastThread thread;
    thread.SetTickMilliseconds(kTickMs);
    thread.SetBroadcastInfo(Info());
    QVERIFY(thread.HasValidDestination());
    QElapsedTimer t;
    t.start();
    thread.start();
    // An empty address gives two ampersands in a row.
    QCOMPARE(NextDatagram(m_listener, 5000), QByteArray("0&Rivivev001&&21"));
    const qint64 first = t.elapsed();
    // At least five ticks of 40 ms, 200 ms in all, pass before the first datagram.
    QVERIFY(first >= 5 * kTickMs);
    QCOMPARE(NextDatagram(m_listener, 5000), QByteArray("1&Rivivev001&&21"));
    const qint64 second = t.elapsed();
    QVERIFY(second - first >= 5 * kTickMs); // six ticks apart, give or take the reading
    QCOMPARE(NextDatagram(m_listener, 5000), QByteArray("2&Rivivev001&&21"));
    thread.SetRunFlag(false);
    QVERIFY(thread.wait(2000));
    const QByteArray log = [&] {
        QFile f(LogFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The thread may send a fourth datagram before the flag is cleared, so just the start of the
    // log is compared.
    QVERIFY2(log.startsWith("0 \r\n1 \r\n2 \r\n"), log.constData());
}

void TestIPBroadcast::clearingRunFlagDuringSleepSendsNoMore()
{
    IPBroadcastThread thread;
    thread.SetTickMilliseconds(400);
    thread.SetBroadcastInfo(Info());
    thread.start();
    thread.SetRunFlag(false);
    QElapsedTimer t;
    t.start();
    QVERIFY(thread.wait(2000));
    // A tick is 400 ms here: ending sooner shows that clearing the flag cuts the sleep short
    // instead of being noticed at the next tick.
    QVERIFY(t.elapsed() < 400);
    QCoreApplication::processEvents();
    QVERIFY(!m_listener.hasPendingDatagrams());
    QVERIFY(!QFile::exists(LogFile()));
}

void TestIPBroadcast::noLogWhileDiagnosticsOff()
{
    qputenv("TESSEL_DIAGNOSTICS", "0");
    IPBroadcastThread thread;
    thread.SetTickMilliseconds(kTickMs);
    tagKvBroadcastInfo info = Info();
    info.address = QStringLiteral("10.1.2.3");
    info.stationName = QStringLiteral("Dezadir");
    info.ftpPort = 2100;
    thread.SetBroadcastInfo(info);
    thread.start();
    QCOMPARE(NextDatagram(m_listener, 5000), QByteArray("0&Dezadir&10.1.2.3&2100"));
    thread.SetRunFlag(false);
    QVERIFY(thread.wait(2000));
    QVERIFY(!QFile::exists(LogFile()));
}

QTEST_GUILESS_MAIN(TestIPBroadcast)
#include "tst_ipbroadcast.moc"
