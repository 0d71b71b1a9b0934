#include "PrintJobManagerPresence.h"

#include "SpecialFolders.h"
#include "TesselPlaces.h"

#include <QFile>
#include <QFileInfo>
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

// The kernel keeps a process's short name cut to this many characters.
constexpr int kShortNameLength = 15;

QString FileNameOf(QString strPath)
{
    // A program file replaced while it runs reads "<path> (deleted)".
    if (strPath.endsWith(QLatin1String(" (deleted)")))
        strPath.chop(10);
    return strPath.section(QLatin1Char('/'), -1);
}

// Whether the process runs the program named strWanted: the file name of
// its program file, or of the first field of its command line (a program
// started through a link); the short name the kernel keeps only when
// neither can be read, and then as the kernel's cut of the wanted name.
bool ProcessNamed(qint64 pid, const QString& strWanted)
{
    const QString strProc = QStringLiteral("/proc/%1/").arg(pid);
    bool bFullNameRead = false;
    const QString strExe = QFileInfo(strProc + QStringLiteral("exe")).symLinkTarget();
    if (!strExe.isEmpty()) {
        bFullNameRead = true;
        if (FileNameOf(strExe) == strWanted)
            return true;
    }
    QFile cmdline(strProc + QStringLiteral("cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray first = cmdline.readAll().split('\0').value(0);
        if (!first.isEmpty()) {
            bFullNameRead = true;
            if (FileNameOf(QString::fromLocal8Bit(first)) == strWanted)
                return true;
        }
    }
    if (bFullNameRead)
        return false;
    QFile comm(strProc + QStringLiteral("comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    const QString strShort = QString::fromLocal8Bit(comm.readAll()).trimmed();
    return !strShort.isEmpty() && strShort == strWanted.left(kShortNameLength);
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
    return strWanted.isEmpty() || ProcessNamed(pid, strWanted);
}

ScopedFakePrintJobManager::ScopedFakePrintJobManager(bool bRunning) : m_iPrevious(g_iFake)
{
    g_iFake = bRunning ? 1 : 0;
}

ScopedFakePrintJobManager::~ScopedFakePrintJobManager() { g_iFake = m_iPrevious; }

} // namespace tessel
