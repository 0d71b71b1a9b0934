#include "PrintJobManagerPresence.h"

#include "SpecialFolders.h"
#include "TesselPlaces.h"

#include <QFile>
#include <QSysInfo>
#include <QLockFile>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace tessel {

namespace {

// -1: ask the lock; 0 or 1: the fake's answer.
int g_iFake = -1;

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString ProcessName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

} // namespace

QString PrintJobManagerLockFile()
{
    const QString strFile = StationSettingText(QStringLiteral("PrintJobManager"), QStringLiteral("LockFile"));
    if (!strFile.trimmed().isEmpty())
        return strFile;
    return CommonDocumentsOrDataHome() + QStringLiteral("/Kelv/Quenda/Quenda.lock");
}

bool IsPrintJobManagerRunning()
{
    if (g_iFake >= 0)
        return g_iFake == 1;
    QLockFile lock(PrintJobManagerLockFile());
    qint64 pid = 0;
    QString strHost;
    QString strApp;
    if (!lock.getLockInfo(&pid, &strHost, &strApp))
        return false;
    // A lock of another machine (a shared folder) says nothing about this one.
    if (!strHost.isEmpty() && strHost != QSysInfo::machineHostName())
        return false;
    if (!ProcessAlive(pid))
        return false;
    const QString strWanted = StationSettingText(QStringLiteral("PrintJobManager"), QStringLiteral("ProcessName"));
    return strWanted.isEmpty() || ProcessName(pid) == strWanted;
}

ScopedFakePrintJobManager::ScopedFakePrintJobManager(bool bRunning) : m_iPrevious(g_iFake)
{
    g_iFake = bRunning ? 1 : 0;
}

ScopedFakePrintJobManager::~ScopedFakePrintJobManager() { g_iFake = m_iPrevious; }

} // namespace tessel
