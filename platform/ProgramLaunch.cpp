#include "ProgramLaunch.h"

#include "TesselPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QThread>

namespace tessel {

namespace {

QMutex g_recorderMutex;
LaunchRecorder g_launchRecorder;
PauseRecorder g_pauseRecorder;

LaunchRecorder CurrentLaunchRecorder()
{
    QMutexLocker lock(&g_recorderMutex);
    return g_launchRecorder;
}

} // namespace

bool ProgramStartAllowed(const QString& strProgram)
{
    const QFileInfo fi(strProgram);
    if (strProgram.isEmpty() || !fi.isAbsolute())
        return false;
    const QString strCanonical = fi.canonicalFilePath();
    const QString strFolder = QFileInfo(ProgramFolder()).canonicalFilePath();
    if (strCanonical.isEmpty() || strFolder.isEmpty())
        return false;
    if (!strCanonical.startsWith(strFolder + QLatin1Char('/')))
        return false;
    const QFileInfo target(strCanonical);
    return target.isFile() && target.isExecutable();
}

bool LaunchDetached(const QString& strProgram, const QStringList& args)
{
    if (!ProgramStartAllowed(strProgram))
        return false;
    const QString strCanonical = QFileInfo(strProgram).canonicalFilePath();
    if (const LaunchRecorder recorder = CurrentLaunchRecorder())
        return recorder(LaunchRecord{strCanonical, args});
    return QProcess::startDetached(strCanonical, args, QFileInfo(strCanonical).absolutePath());
}

void PauseMs(int iMs)
{
    PauseRecorder recorder;
    {
        QMutexLocker lock(&g_recorderMutex);
        recorder = g_pauseRecorder;
    }
    if (recorder) {
        recorder(iMs);
        return;
    }
    if (iMs > 0)
        QThread::msleep(static_cast<unsigned long>(iMs));
}

void SetLaunchRecorder(LaunchRecorder recorder)
{
    QMutexLocker lock(&g_recorderMutex);
    g_launchRecorder = std::move(recorder);
}

void SetPauseRecorder(PauseRecorder recorder)
{
    QMutexLocker lock(&g_recorderMutex);
    g_pauseRecorder = std::move(recorder);
}

ProgramRunner::ProgramRunner(QObject* pParent) : QObject(pParent) {}

ProgramRunner::~ProgramRunner()
{
    if (m_pProcess) {
        // The runner goes first: nobody is left to hear the end.
        m_pProcess->disconnect(this);
        if (m_pProcess->state() != QProcess::NotRunning) {
            m_pProcess->kill();
            m_pProcess->waitForFinished(2000);
        }
    }
}

bool ProgramRunner::isRunning() const
{
    return m_bRecordedRun || (m_pProcess && m_pProcess->state() != QProcess::NotRunning);
}

bool ProgramRunner::start(const QString& strProgram, const QStringList& args)
{
    if (isRunning() || !ProgramStartAllowed(strProgram))
        return false;
    const QString strCanonical = QFileInfo(strProgram).canonicalFilePath();
    if (const LaunchRecorder recorder = CurrentLaunchRecorder()) {
        m_bRecordedRun = recorder(LaunchRecord{strCanonical, args});
        return m_bRecordedRun;
    }
    m_pProcess = std::make_unique<QProcess>();
    m_pProcess->setProgram(strCanonical);
    m_pProcess->setArguments(args);
    m_pProcess->setWorkingDirectory(QFileInfo(strCanonical).absolutePath());
    m_pProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(m_pProcess.get(), &QProcess::finished, this, [this](int iExitCode, QProcess::ExitStatus status) {
        emit finished(status == QProcess::NormalExit ? iExitCode : -1);
    });
    m_pProcess->start();
    if (!m_pProcess->waitForStarted(5000)) {
        m_pProcess.reset();
        return false;
    }
    return true;
}

void ProgramRunner::finishRecorded(int iExitCode)
{
    if (!m_bRecordedRun)
        return;
    m_bRecordedRun = false;
    QMetaObject::invokeMethod(this, [this, iExitCode] { emit finished(iExitCode); }, Qt::QueuedConnection);
}

} // namespace tessel
