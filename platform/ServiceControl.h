#ifndef TESSEL_SERVICE_CONTROL_H
#define TESSEL_SERVICE_CONTROL_H

// Asking after a named service (is it installed, is it running) and starting
// it. On a machine with systemd the service is a systemd unit reached over
// D-Bus; without systemd (containers, build machines) a probe stands in: the
// service counts as installed when its program exists in the program folder
// and as running when it accepts a loopback connection on its port. Tests
// install a factory that hands out a scripted fake.
//
// The station never needs a running service to start: nothing here is asked
// before the operator reconnects to the print service.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tessel {

class IServiceController
{
public:
    virtual ~IServiceController() = default;
    virtual bool isInstalled() = 0;
    virtual bool isRunning() = 0;
    // Asks for the service to be started; true when the request was taken
    // (the service may still take a while to run).
    virtual bool start() = 0;
};

// The systemd unit of a service name: lower case, every run of characters
// other than letters, digits, '-', '_' and '.' becomes one '-', and
// ".service" is appended ("Kelv Print Service" -> "kelv-print-service.service").
// An empty or unusable name gives an empty unit.
QString ServiceUnitName(const QString& strService);

// A systemd unit over D-Bus (the system bus, or the user's own bus). Each
// call waits at most 500 ms; no bus or no answer reads as "not installed",
// "not running" and a refused start.
class SystemdServiceController : public IServiceController
{
public:
    SystemdServiceController(const QString& strUnit, bool bUserBus);
    bool isInstalled() override;
    bool isRunning() override;
    bool start() override;

    // True when systemd answers on the given bus.
    static bool Available(bool bUserBus);

private:
    QString unitProperty(const char* szProperty);
    QString m_strUnit;
    bool m_bUserBus;
};

// Without systemd: installed = strProgram (absolute) is an executable file;
// running = a connection to 127.0.0.1:uiPort succeeds within 200 ms;
// start = the program started detached with args (see LaunchDetached).
class ProbeServiceController : public IServiceController
{
public:
    ProbeServiceController(const QString& strProgram, quint16 uiPort, const QStringList& args = {});
    bool isInstalled() override;
    bool isRunning() override;
    bool start() override;

private:
    QString m_strProgram;
    quint16 m_uiPort;
    QStringList m_args;
};

// A scripted service for tests. The counters are shared with the test
// through the pointer it keeps to the script.
struct FakeServiceScript
{
    bool bInstalled = true;
    bool bRunning = false;
    bool bStartAccepted = true;
    // After a taken start the service reports running from this poll of
    // isRunning on (1 = the first poll after the start); 0 = never.
    int iRunningAfterPolls = 1;
    int iPolls = 0;  // isRunning calls
    int iStarts = 0; // start calls
    int iCreated = 0; // controllers made by the factory
    QString strLastName;
};

class FakeServiceController : public IServiceController
{
public:
    explicit FakeServiceController(std::shared_ptr<FakeServiceScript> pScript);
    bool isInstalled() override;
    bool isRunning() override;
    bool start() override;

private:
    std::shared_ptr<FakeServiceScript> m_pScript;
    int m_iPollsSinceStart = -1;
};

using ServiceControllerFactory = std::function<std::unique_ptr<IServiceController>(const QString& strService)>;

// The controller for a named service: the installed factory when there is
// one; else systemd (the user bus when TESSEL_SERVICE_BUS is "user", else the
// system bus) when it answers; else the probe, with the program
// TESSEL_SERVICE_PROGRAM or <program folder>/KvService/<unit without
// ".service">, on uiProbePort.
std::unique_ptr<IServiceController> CreateServiceController(const QString& strService, quint16 uiProbePort = 8929);

// Installs (or, with an empty function, removes) the factory.
void SetServiceControllerFactory(ServiceControllerFactory factory);

// Installs a factory of fakes over one script for its lifetime.
class ScopedFakeServices
{
public:
    ScopedFakeServices();
    ~ScopedFakeServices();
    ScopedFakeServices(const ScopedFakeServices&) = delete;
    ScopedFakeServices& operator=(const ScopedFakeServices&) = delete;
    FakeServiceScript& script() { return *m_pScript; }

private:
    std::shared_ptr<FakeServiceScript> m_pScript;
};

} // namespace tessel

#endif
