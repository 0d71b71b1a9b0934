/*
 * Answers whether a named service is installed or running, and starts it, through one of three
 * controllers. CreateServiceController asks the installed factory first, then looks for systemd on
 * the bus, and falls back to a probe of a program file and a loopback port. The systemd controller
 * looks the unit up again for each question, so no answer is cached. The fakes keep their state in
 * a script shared with the test. The factory is the one piece of global state here, and a mutex
 * guards it.
 */
#include "ServiceControl.h"

#include "ProgramLaunch.h"
#include "TesselPlaces.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>
#include <QMutex>
#include <QTcpSocket>

namespace tessel {

namespace {

const char kSystemdService[] = "org.freedesktop.systemd1";
const char kSystemdPath[] = "/org/freedesktop/systemd1";
const char kSystemdManager[] = "org.freedesktop.systemd1.Manager";
// The limit holds for one D-Bus call. A state question makes two calls in a row, so it can block
// its thread for about a second.
constexpr int kCallTimeoutMs = 500;

QDBusConnection Bus(bool bUserBus)
{
    return bUserBus ? QDBusConnection::sessionBus() : QDBusConnection::systemBus();
}

QMutex g_factoryMutex;
ServiceControllerFactory g_factory;

} // namespace

QString ServiceUnitName(const QString& strService)
{
    QString strUnit;
    // True while the last character written is a dash standing for a dropped run. A literal '-'
    // clears it, so "A - B" becomes "a---b": one dash for each space and the one that was typed.
    bool bDash = false;
    for (const QChar ch : strService.trimmed()) {
        // isLetterOrNumber also accepts letters outside ASCII, so the range check comes with it:
        // "Café Print" becomes "caf-print".
        const bool bKeep = (ch.unicode() < 128 && ch.isLetterOrNumber()) || ch == QLatin1Char('-')
                           || ch == QLatin1Char('_') || ch == QLatin1Char('.');
        if (bKeep) {
            strUnit += ch.toLower();
            bDash = false;
        } else if (!bDash && !strUnit.isEmpty()) {
            strUnit += QLatin1Char('-');
            bDash = true;
        }
    }
    // Dropped characters at the start never produce a dash, because strUnit is still empty; those
    // at the end already have, and it is taken off here along with dashes typed there.
    while (strUnit.endsWith(QLatin1Char('-')))
        strUnit.chop(1);
    // A unit name of dots alone would name a path, not a unit.
    if (strUnit.isEmpty() || strUnit.count(QLatin1Char('.')) == strUnit.size())
        return QString();
    return strUnit + QStringLiteral(".service");
}

SystemdServiceController::SystemdServiceController(const QString& strUnit, bool bUserBus)
    : m_strUnit(strUnit), m_bUserBus(bUserBus)
{
}

bool SystemdServiceController::Available(bool bUserBus)
{
    const QDBusConnection bus = Bus(bUserBus);
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(QString::fromLatin1(kSystemdService)).value();
}

// Takes two steps: LoadUnit turns the unit name into an object path, then Get reads the property
// from that object. LoadUnit also works for a unit systemd does not hold in memory, so a stopped
// service can still be asked about. Every failure gives an empty string, which callers must read
// as "unknown".
QString SystemdServiceController::unitProperty(const char* szProperty)
{
    if (m_strUnit.isEmpty())
        return QString();
    QDBusConnection bus = Bus(m_bUserBus);
    if (!bus.isConnected())
        return QString();
    QDBusMessage load = QDBusMessage::createMethodCall(QString::fromLatin1(kSystemdService),
                                                       QString::fromLatin1(kSystemdPath),
                                                       QString::fromLatin1(kSystemdManager),
                                                       QStringLiteral("LoadUnit"));
    load << m_strUnit;
    const QDBusMessage loaded = bus.call(load, QDBus::Block, kCallTimeoutMs);
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty())
        return QString();
    const QString strPath = loaded.arguments().first().value<QDBusObjectPath>().path();
    if (strPath.isEmpty())
        return QString();
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kSystemdService), strPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.systemd1.Unit") << QString::fromLatin1(szProperty);
    const QDBusMessage got = bus.call(get, QDBus::Block, kCallTimeoutMs);
    if (got.type() != QDBusMessage::ReplyMessage || got.arguments().isEmpty())
        return QString();
    // Get wraps its result in a D-Bus variant, so the value is unwrapped twice before it is text.
    return got.arguments().first().value<QDBusVariant>().variant().toString();
}

bool SystemdServiceController::isInstalled()
{
    const QString strState = unitProperty("LoadState");
    // systemd answers LoadUnit even for a unit without a file and reports "not-found" in its
    // state, so a successful call alone does not prove an installation.
    return !strState.isEmpty() && strState != QLatin1String("not-found");
}

bool SystemdServiceController::isRunning()
{
    // A unit still in "activating" counts as not running, so callers have to ask again after a
    // start.
    return unitProperty("ActiveState") == QLatin1String("active");
}

bool SystemdServiceController::start()
{
    if (m_strUnit.isEmpty())
        return false;
    QDBusConnection bus = Bus(m_bUserBus);
    if (!bus.isConnected())
        return false;
    QDBusMessage msg = QDBusMessage::createMethodCall(QString::fromLatin1(kSystemdService),
                                                      QString::fromLatin1(kSystemdPath),
                                                      QString::fromLatin1(kSystemdManager),
                                                      QStringLiteral("StartUnit"));
    // "replace" lets this start take the place of a conflicting job already queued. The reply
    // arrives once the job is queued, not once the service is up.
    msg << m_strUnit << QStringLiteral("replace");
    return bus.call(msg, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

ProbeServiceController::ProbeServiceController(const QString& strProgram, quint16 uiPort, const QStringList& args)
    : m_strProgram(strProgram), m_uiPort(uiPort), m_args(args)
{
}

bool ProbeServiceController::isInstalled()
{
    const QFileInfo fi(m_strProgram);
    // A relative path would depend on the working directory, so it is refused; an empty program
    // fails the same test.
    return fi.isAbsolute() && fi.isFile() && fi.isExecutable();
}

bool ProbeServiceController::isRunning()
{
    if (m_uiPort == 0)
        return false;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), m_uiPort);
    const bool bConnected = socket.waitForConnected(200);
    // Only the connection itself matters, so it is dropped at once without sending anything.
    socket.abort();
    return bConnected;
}

bool ProbeServiceController::start()
{
    return isInstalled() && LaunchDetached(m_strProgram, m_args);
}

FakeServiceController::FakeServiceController(std::shared_ptr<FakeServiceScript> pScript)
    : m_pScript(std::move(pScript))
{
}

bool FakeServiceController::isInstalled() { return m_pScript->bInstalled; }

bool FakeServiceController::isRunning()
{
    ++m_pScript->iPolls;
    // Counting begins with an accepted start. With iRunningAfterPolls = 3, polls 1 and 2 after it
    // answer false and the third sets bRunning. The flag lives in the script, so other controllers
    // on that script see it too.
    if (m_iPollsSinceStart >= 0 && !m_pScript->bRunning) {
        ++m_iPollsSinceStart;
        if (m_pScript->iRunningAfterPolls > 0 && m_iPollsSinceStart >= m_pScript->iRunningAfterPolls)
            m_pScript->bRunning = true;
    }
    return m_pScript->bInstalled && m_pScript->bRunning;
}

bool FakeServiceController::start()
{
    ++m_pScript->iStarts;
    if (!m_pScript->bInstalled || !m_pScript->bStartAccepted)
        return false;
    // A repeated start does not restart the count.
    if (m_iPollsSinceStart < 0)
        m_iPollsSinceStart = 0;
    return true;
}

std::unique_ptr<IServiceController> CreateServiceController(const QString& strService, quint16 uiProbePort)
{
    {
        // The factory runs with the lock held, so it must not call this function or
        // SetServiceControllerFactory, which would deadlock. The block ends before the slower bus
        // calls.
        QMutexLocker lock(&g_factoryMutex);
        if (g_factory)
            return g_factory(strService);
    }
    const QString strUnit = ServiceUnitName(strService);
    const bool bUserBus = qEnvironmentVariable("TESSEL_SERVICE_BUS") == QLatin1String("user");
    if (SystemdServiceController::Available(bUserBus))
        return std::make_unique<SystemdServiceController>(strUnit, bUserBus);
    QString strProgram = qEnvironmentVariable("TESSEL_SERVICE_PROGRAM");
    // sizeof counts the closing zero, hence the minus one: 8 characters come off. With an unusable
    // name and no variable set, the program stays empty and the probe reports "not installed".
    if (strProgram.isEmpty() && !strUnit.isEmpty())
        strProgram = ProgramFolder() + QStringLiteral("/KvService/") + strUnit.chopped(int(sizeof(".service")) - 1);
    return std::make_unique<ProbeServiceController>(strProgram, uiProbePort);
}

void SetServiceControllerFactory(ServiceControllerFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    g_factory = std::move(factory);
}

ScopedFakeServices::ScopedFakeServices() : m_pScript(std::make_shared<FakeServiceScript>())
{
    // The lambda holds its own share of the script instead of this object, so controllers may
    // outlive the scope.
    std::shared_ptr<FakeServiceScript> pScript = m_pScript;
    SetServiceControllerFactory([pScript](const QString& strService) -> std::unique_ptr<IServiceController> {
        ++pScript->iCreated;
        pScript->strLastName = strService;
        return std::make_unique<FakeServiceController>(pScript);
    });
}

// Leaves no factory installed, whatever was there before the scope, so scopes should not be
// nested.
ScopedFakeServices::~ScopedFakeServices() { SetServiceControllerFactory(ServiceControllerFactory()); }

} // namespace tessel
