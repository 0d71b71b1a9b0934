#ifndef TESSEL_PROGRAM_LAUNCH_H
#define TESSEL_PROGRAM_LAUNCH_H

// Starting other programs of the station: the print service's installer
// (detached, its result not awaited) and the configuration program (watched
// until it ends, without blocking the GUI thread).
//
// Only programs inside the program folder are started: the path must be
// absolute, its canonical form (links resolved) must lie inside the
// canonical program folder, and it must be an executable file. No shell and
// no search path are involved; every argument reaches the program as it is.
// Tests install a recorder, so that nothing is started.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace tessel {

// The check above; true when strProgram may be started.
bool ProgramStartAllowed(const QString& strProgram);

// Starts the program detached with its arguments, in its own folder. False
// when the check fails or the program cannot be started.
bool LaunchDetached(const QString& strProgram, const QStringList& args);

// Waits the given milliseconds in the calling thread. The service check's
// pauses go through here, so that tests can count them instead of waiting.
void PauseMs(int iMs);

struct LaunchRecord
{
    QString strProgram;
    QStringList args;
};

using LaunchRecorder = std::function<bool(const LaunchRecord&)>;
using PauseRecorder = std::function<void(int iMs)>;

// Installs (or, with an empty function, removes) the recorder: while one is
// installed LaunchDetached and ProgramRunner pass their program (after the
// check) to it instead of starting it, and report what it returns.
void SetLaunchRecorder(LaunchRecorder recorder);
// Installs (or removes) the recorder of pauses: while one is installed
// PauseMs calls it and does not wait.
void SetPauseRecorder(PauseRecorder recorder);

// A program run with its arguments whose end is reported by finished(),
// delivered through the event loop of the runner's thread.
class ProgramRunner : public QObject
{
    Q_OBJECT
public:
    explicit ProgramRunner(QObject* pParent = nullptr);
    ~ProgramRunner() override;

    // False when the check fails, a run is still going, or the start fails
    // (then no finished() follows).
    bool start(const QString& strProgram, const QStringList& args);
    bool isRunning() const;

    // Under a recorder, a recorded run ends when the test calls this.
    void finishRecorded(int iExitCode);

signals:
    // iExitCode is -1 when the program crashed.
    void finished(int iExitCode);

private:
    std::unique_ptr<QProcess> m_pProcess;
    bool m_bRecordedRun = false;
};

} // namespace tessel

#endif
