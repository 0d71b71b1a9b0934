// The service controller against systemd's D-Bus interface, played by a
// small stand-in on a private message bus of its own (dbus-daemon).

#include "ServiceControl.h"
#include "ThreadHandOver.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <QtTest>

using namespace tessel;

namespace {

// One unit: what systemd reports of it.
class FakeUnit : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Unit")
    Q_PROPERTY(QString LoadState READ LoadState)
    Q_PROPERTY(QString ActiveState READ ActiveState)
public:
    QString strLoad = QStringLiteral("loaded");
    QString strActive = QStringLiteral("inactive");
    QString LoadState() const { return strLoad; }
    QString ActiveState() const { return strActive; }
};

// The manager: LoadUnit hands out a unit's object path (for unknown units a
// "not-found" one, as systemd does); StartUnit makes the unit active.
class FakeManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    FakeManager(QDBusConnection bus, const QString& strKnownUnit) : m_bus(bus), m_strKnown(strKnownUnit) {}
    QHash<QString, FakeUnit*> units;
    QStringList starts;

public slots:
    QDBusObjectPath LoadUnit(const QString& strName)
    {
        FakeUnit*& pUnit = units[strName];
        if (!pUnit) {
            pUnit = new FakeUnit;
            pUnit->moveToThread(thread());
            pUnit->setParent(this);
            if (strName != m_strKnown)
                pUnit->strLoad = QStringLiteral("not-found");
            m_bus.registerObject(PathOf(strName), pUnit, QDBusConnection::ExportAllProperties);
        }
        return QDBusObjectPath(PathOf(strName));
    }
    QDBusObjectPath StartUnit(const QString& strName, const QString& strMode)
    {
        starts.append(strName + QLatin1Char(' ') + strMode);
        LoadUnit(strName);
        if (units[strName]->strLoad == QLatin1String("loaded"))
            units[strName]->strActive = QStringLiteral("active");
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1"));
    }

private:
    static QString PathOf(const QString& strName)
    {
        QString strPath = QStringLiteral("/org/freedesktop/systemd1/unit/");
        for (const QChar ch : strName)
            strPath += ch.isLetterOrNumber() ? QString(ch) : QStringLiteral("_%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'));
        return strPath;
    }
    QDBusConnection m_bus;
    QString m_strKnown;
};

} // namespace

class TestStationSystemd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unitStates();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QThread m_serviceThread;
    FakeManager* m_pManager = nullptr;
};

void TestStationSystemd::initTestCase()
{
    const QString strDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (strDaemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    const QString strAddress = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus"));
    m_daemon.start(strDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--address=") + strAddress, QStringLiteral("--print-address")});
    QVERIFY(m_daemon.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 10000);
    // The controller's own connection is the session bus of this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_daemon.readLine().trimmed());

    // The stand-in answers on a connection of its own, in a thread of its
    // own, so that the controller's blocking calls reach it.
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                                        QStringLiteral("fake-systemd"));
    QVERIFY(bus.isConnected());
    m_serviceThread.start();
    m_pManager = new FakeManager(bus, QStringLiteral("kelv-print-service.service"));
    m_pManager->moveToThread(&m_serviceThread);
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/systemd1"), m_pManager,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.systemd1")));
}

void TestStationSystemd::cleanupTestCase()
{
    if (m_pManager) {
        QDBusConnection(QStringLiteral("fake-systemd")).unregisterObject(QStringLiteral("/org/freedesktop/systemd1"));
        QMetaObject::invokeMethod(m_pManager, "deleteLater");
    }
    m_serviceThread.quit();
    m_serviceThread.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-systemd"));
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
}

void TestStationSystemd::unitStates()
{
    QVERIFY(SystemdServiceController::Available(true));
    SystemdServiceController service(ServiceUnitName(QStringLiteral("Kelv Print Service")), true);
    QVERIFY(service.isInstalled());
    QVERIFY(!service.isRunning());
    QVERIFY(service.start());
    QVERIFY(service.isRunning());

    SystemdServiceController missing(QStringLiteral("no-such.service"), true);
    QVERIFY(!missing.isInstalled());
    QVERIFY(!missing.isRunning());
    SystemdServiceController unnamed(QString(), true);
    QVERIFY(!unnamed.isInstalled());
    QVERIFY(!unnamed.start());

    // With the user bus chosen, the station's factory takes systemd.
    qputenv("TESSEL_SERVICE_BUS", "user");
    std::unique_ptr<IServiceController> pService = CreateServiceController(QStringLiteral("Kelv Print Service"));
    qunsetenv("TESSEL_SERVICE_BUS");
    QVERIFY(pService->isInstalled() && pService->isRunning());
    // StartUnit was asked once, with "replace".
    QStringList starts;
    // The blocking call orders the copy before the read; Qt's hand-over is
    // invisible to the thread checker, so it is marked.
    QMetaObject::invokeMethod(
        m_pManager,
        [&] {
            starts = m_pManager->starts;
            tessel::HandOverRelease(&starts);
        },
        Qt::BlockingQueuedConnection);
    tessel::HandOverAcquire(&starts);
    QCOMPARE(starts, QStringList{QStringLiteral("kelv-print-service.service replace")});
}

QTEST_GUILESS_MAIN(TestStationSystemd)
#include "tst_station_systemd.moc"
