// The kiosk file server plug-in through its virtual operations: the FTP
// server it runs through KVFtpServer, the announcement and the address list.

#include "CKvFileServer5.h"
#include "FtpTestSupport.h"
#include "KVTool5.h"
#include "TesselPlaces.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using namespace ftptest;

namespace {

bool PortListens(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(3000);
}

QByteArray NextDatagram(QUdpSocket& socket, int iTimeoutMs)
{
    if (!socket.hasPendingDatagrams()) {
        QSignalSpy spy(&socket, &QUdpSocket::readyRead);
        if (!spy.wait(iTimeoutMs) && !socket.hasPendingDatagrams())
            return QByteArray();
    }
    QByteArray d(int(socket.pendingDatagramSize()), Qt::Uninitialized);
    socket.readDatagram(d.data(), d.size());
    return d;
}

} // namespace

class TestFileServer5 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idleObjectHasNothingToStop();
    void kioskUploadsThroughThePlugin();
    void secondStartChangesNothing();
    void refusedStartIsNotReportedAsRunning_data();
    void refusedStartIsNotReportedAsRunning();
    void libraryOnlyFromProgramFolder();
    void announcesToLocalListener();
    void refusesBadDestination();
    void destroyingStopsTheAnnouncement();
    void listsUsableAddresses();

private:
    CKvFileServer5* Create(const QString& strFolder = QString());
    void Release(CKvFileServer5** pp);
    tagKvServerBackendSetting Setting(quint16 port) const;

    QTemporaryDir* m_pDir = nullptr;
    QString m_root;
    CKvFileServer5* m_pServer = nullptr;
};

void TestFileServer5::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    m_root = m_pDir->filePath(QStringLiteral("incoming"));
    QVERIFY(QDir().mkpath(m_root));
    m_pServer = Create();
    QVERIFY(m_pServer);
}

void TestFileServer5::cleanup()
{
    Release(&m_pServer);
    delete m_pDir;
    m_pDir = nullptr;
}

CKvFileServer5* TestFileServer5::Create(const QString& strFolder)
{
    CKVTool5 tool;
    return static_cast<CKvFileServer5*>(tool.CreateRZ7Class(strFolder + QStringLiteral("/CKvFileServer5")));
}

void TestFileServer5::Release(CKvFileServer5** pp)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(pp);
}

tagKvServerBackendSetting TestFileServer5::Setting(quint16 port) const
{
    // What the operator console passes, on a free port of 127.0.0.1.
    tagKvServerBackendSetting s;
    s.option0 = 1;
    s.option1 = 0;
    s.option2 = 0;
    s.option3 = 0;
    s.option4 = 1;
    s.rootFolder = m_root;
    s.user = QStringLiteral("Kelv");
    s.password = QStringLiteral("9617");
    s.value1 = 10;
    s.ftpPort = port;
    s.value2 = 5;
    s.listenAddress = QStringLiteral("127.0.0.1");
    return s;
}

void TestFileServer5::idleObjectHasNothingToStop()
{
    QVERIFY(!m_pServer->GetFtpStatue());
    QVERIFY(!m_pServer->GetIBStatue());
    m_pServer->StopFtpThread();
    QVERIFY(m_pServer->StopIBThread());
    QVERIFY(!m_pServer->GetFtpStatue());
    QVERIFY(!m_pServer->GetIBStatue());
}

void TestFileServer5::kioskUploadsThroughThePlugin()
{
    const quint16 port = FreeTcpPort();
    tagKvServerBackendSetting s = Setting(port);
    m_pServer->StartFtpThread(nullptr, &s);
    QVERIFY(m_pServer->GetFtpStatue());

    const QString src = m_pDir->filePath(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(src));
    QFile xml(src + QStringLiteral("/order.xml"));
    QVERIFY(xml.open(QIODevice::WriteOnly));
    xml.write("<Order><Image>a.jpg</Image><Image>b.jpg</Image></Order>");
    xml.close();
    QVERIFY(WriteFile(src + QStringLiteral("/a.jpg"), 200000, 5));
    QVERIFY(WriteFile(src + QStringLiteral("/b.jpg"), 300000, 6));
    const CurlResult ok = RunCurl({QStringLiteral("-u"), QStringLiteral("Kelv:9617"), QStringLiteral("--ftp-create-dirs"),
                                   QStringLiteral("-T"), QStringLiteral("{%1/order.xml,%1/a.jpg,%1/b.jpg}").arg(src),
                                   Url(port, QStringLiteral("/ORDER7/"))});
    QVERIFY2(ok.iExitCode == 0, ok.err.constData());
    for (const QString& name : {QStringLiteral("order.xml"), QStringLiteral("a.jpg"), QStringLiteral("b.jpg")})
        QCOMPARE(ReadAll(m_root + QStringLiteral("/ORDER7/") + name), ReadAll(src + QLatin1Char('/') + name));

    const CurlResult refused = RunCurl({QStringLiteral("-u"), QStringLiteral("Kelv:0000"), QStringLiteral("-T"),
                                        src + QStringLiteral("/a.jpg"), Url(port, QStringLiteral("/x.jpg"))});
    QCOMPARE(refused.iExitCode, 67);
    QVERIFY(!QFile::exists(m_root + QStringLiteral("/x.jpg")));

    m_pServer->StopFtpThread();
    QVERIFY(!m_pServer->GetFtpStatue());
    QVERIFY(!PortListens(port));
}

void TestFileServer5::secondStartChangesNothing()
{
    const quint16 port = FreeTcpPort();
    tagKvServerBackendSetting s = Setting(port);
    m_pServer->StartFtpThread(nullptr, &s);
    QVERIFY(m_pServer->GetFtpStatue());
    const quint16 otherPort = FreeTcpPort();
    tagKvServerBackendSetting other = Setting(otherPort);
    other.rootFolder = m_pDir->path();
    m_pServer->StartFtpThread(nullptr, &other);
    QVERIFY(m_pServer->GetFtpStatue());
    QVERIFY(PortListens(port));
    QVERIFY(!PortListens(otherPort));
    // Releasing the object stops the server.
    Release(&m_pServer);
    QVERIFY(!PortListens(port));
}

void TestFileServer5::refusedStartIsNotReportedAsRunning_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("empty root folder") << "empty root";
    QTest::newRow("missing root folder") << "missing root";
    QTest::newRow("user longer than its field") << "long user";
    QTest::newRow("password longer than its field") << "long password";
    QTest::newRow("root folder longer than its field") << "long root";
    QTest::newRow("port in use") << "busy";
    QTest::newRow("port 0") << "port 0";
}

void TestFileServer5::refusedStartIsNotReportedAsRunning()
{
    QFETCH(QString, what);
    QTcpServer busy;
    QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
    tagKvServerBackendSetting s = Setting(FreeTcpPort());
    if (what == QLatin1String("empty root"))
        s.rootFolder.clear();
    else if (what == QLatin1String("missing root"))
        s.rootFolder = m_root + QStringLiteral("/gone");
    else if (what == QLatin1String("long user"))
        s.user = QString(260, QLatin1Char('u'));
    else if (what == QLatin1String("long password"))
        s.password = QString(130, QChar(0x00E9)); // 260 bytes of UTF-8
    else if (what == QLatin1String("long root")) {
        QString deep = m_root;
        while (deep.toUtf8().size() < 520)
            deep += QStringLiteral("/abcdefghij");
        QVERIFY(QDir().mkpath(deep));
        s.rootFolder = deep;
    } else if (what == QLatin1String("busy"))
        s.ftpPort = busy.serverPort();
    else if (what == QLatin1String("port 0"))
        s.ftpPort = 0;
    m_pServer->StartFtpThread(nullptr, &s);
    QVERIFY(!m_pServer->GetFtpStatue());
    m_pServer->StopFtpThread();
    QVERIFY(!m_pServer->GetFtpStatue());
    if (what != QLatin1String("busy") && s.ftpPort)
        QVERIFY(!PortListens(quint16(s.ftpPort)));
    // The same object starts once the setting is right.
    tagKvServerBackendSetting good = Setting(FreeTcpPort());
    m_pServer->StartFtpThread(nullptr, &good);
    QVERIFY(m_pServer->GetFtpStatue());
}

void TestFileServer5::libraryOnlyFromProgramFolder()
{
    // A program folder with the plug-in but without the FTP library, and a
    // current folder that holds one: the server does not start.
    const QString built = tessel::test::BuiltProgramFolder();
    tessel::test::TemporaryPlaces places(true);
    const QString program = places.programFolder();
    QVERIFY(QFile::copy(built + QStringLiteral("/CKvFileServer5.so"), program + QStringLiteral("/CKvFileServer5.so")));
    const QString cwd = places.root() + QStringLiteral("/cwd");
    QVERIFY(QDir().mkpath(cwd));
    QVERIFY(QFile::copy(built + QStringLiteral("/KVFtpServer.so"), cwd + QStringLiteral("/KVFtpServer.so")));
    QVERIFY(QFile::copy(built + QStringLiteral("/KVFtpServer.so"), cwd + QStringLiteral("/KVFtpServer.dll")));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd));

    CKvFileServer5* p = Create(program);
    QVERIFY(p);
    const quint16 port = FreeTcpPort();
    tagKvServerBackendSetting s = Setting(port);
    p->StartFtpThread(nullptr, &s);
    QVERIFY(!p->GetFtpStatue());
    QVERIFY(!PortListens(port));

    // With the library in the program folder it runs.
    QVERIFY(QFile::copy(built + QStringLiteral("/KVFtpServer.so"), program + QStringLiteral("/KVFtpServer.so")));
    p->StartFtpThread(nullptr, &s);
    QVERIFY(p->GetFtpStatue());
    QVERIFY(PortListens(port));
    Release(&p);
    QVERIFY(!PortListens(port));
    QDir::setCurrent(before);
}

void TestFileServer5::announcesToLocalListener()
{
    const QString log = tessel::DiagnosticsFile(QStringLiteral("C:/IPlog2.txt"));
    QFile::remove(log);
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
    tagKvBroadcastInfo info;
    info.udpPort = listener.localPort();
    info.ftpPort = 2121;
    info.stationName = QStringLiteral("Dezadir");
    info.address = QStringLiteral("192.168.7.20");
    info.destination = QStringLiteral("127.0.0.1"); // never a real broadcast in tests
    QVERIFY(m_pServer->StartIBThread(info));
    QVERIFY(m_pServer->GetIBStatue());
    QVERIFY(m_pServer->StartIBThread(info)); // already running

    // The first datagram goes out about five seconds after the start.
    QCOMPARE(NextDatagram(listener, 9000), QByteArray("0&Dezadir&192.168.7.20&2121"));

    QElapsedTimer t;
    t.start();
    QVERIFY(m_pServer->StopIBThread());
    QVERIFY(t.elapsed() < 1500);
    QVERIFY(!m_pServer->GetIBStatue());
    QVERIFY(m_pServer->StopIBThread());

    QCOMPARE(ReadAll(log), QByteArray("0 192.168.7.20\r\n"));
    QFile::remove(log);
}

void TestFileServer5::refusesBadDestination()
{
    tagKvBroadcastInfo info;
    info.destination = QStringLiteral("not an address");
    QVERIFY(!m_pServer->StartIBThread(info));
    QVERIFY(!m_pServer->GetIBStatue());
}

void TestFileServer5::destroyingStopsTheAnnouncement()
{
    tagKvBroadcastInfo info;
    info.udpPort = FreeTcpPort();
    info.destination = QStringLiteral("127.0.0.1");
    QVERIFY(m_pServer->StartIBThread(info));
    const quint16 port = FreeTcpPort();
    tagKvServerBackendSetting s = Setting(port);
    m_pServer->StartFtpThread(nullptr, &s);
    QVERIFY(m_pServer->GetFtpStatue());
    // The object's library is unloaded right after this: it must not leave
    // a thread or a server behind.
    Release(&m_pServer);
    QVERIFY(!PortListens(port));
}

void TestFileServer5::listsUsableAddresses()
{
    QStringList expected;
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
        const auto f = itf.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : itf.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol &&
                !e.ip().isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16))
                expected << e.ip().toString();
        }
    }
    QCOMPARE(m_pServer->GetIPList(), expected);
    for (const QString& ip : expected)
        QVERIFY(m_pServer->IsIPvaild(ip));
    QVERIFY(!m_pServer->IsIPvaild(QStringLiteral("127.0.0.1")));
    QVERIFY(!m_pServer->IsIPvaild(QStringLiteral("")));
    QVERIFY(!m_pServer->IsIPvaild(QStringLiteral("station")));
    QVERIFY(!m_pServer->IsIPvaild(QStringLiteral("::1")));
    if (!expected.contains(QStringLiteral("198.51.100.77")))
        QVERIFY(!m_pServer->IsIPvaild(QStringLiteral("198.51.100.77")));
}

QTEST_MAIN(TestFileServer5)
#include "tst_fileserver5.moc"
