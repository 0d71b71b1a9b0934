#ifndef TESSEL_BACKGROUND_FILE_WORK_H
#define TESSEL_BACKGROUND_FILE_WORK_H

// File work the operator waits for (reading, comparing or copying many
// files) run on a worker thread while the GUI thread keeps turning its event
// loop: the windows keep painting, timers and queued calls run, and a small
// window shows the work's progress once it takes longer than a moment. The
// caller waits for the work's end as before, so what the work decides and
// the order of what follows are unchanged.
//
// While the work runs, the operator's input (mouse, keys, touch) and the
// window system's requests to close a window are held off and dropped, with
// the busy cursor shown (tessel::OperatorInputHold), so that the operator
// cannot start a second load or end the station half-way; timers still run. A request to quit the event loops (QCoreApplication::exit)
// ends the turning: the work is asked to stop (FileWorkProgress::StopAsked),
// and the caller waits for the worker without turning, and returns when it
// has ended.

#include <QString>

#include <atomic>
#include <functional>

namespace tessel::intake {

// What the worker tells the window about its progress: the step (an index
// into the step names the caller gave) and how far the step has come. Only
// atomics are shared between the threads.
class FileWorkProgress
{
public:
    // Starts step iStep with iTotal units (0: a step whose length is not
    // known, shown as a busy bar).
    void BeginStep(int iStep, int iTotal)
    {
        m_iDone.store(0, std::memory_order_relaxed);
        m_iTotal.store(iTotal, std::memory_order_relaxed);
        m_iStep.store(iStep, std::memory_order_release);
    }
    void Advance(int iUnits = 1) { m_iDone.fetch_add(iUnits, std::memory_order_release); }
    int Step() const { return m_iStep.load(std::memory_order_acquire); }
    int Done() const { return m_iDone.load(std::memory_order_acquire); }
    int Total() const { return m_iTotal.load(std::memory_order_acquire); }
    // Whether the work is asked to stop: the event loops were told to quit
    // (the station's end) before the work ended. A work that can end
    // half-way looks at it between its units; the others go on to their end.
    bool StopAsked() const { return m_boStop.load(std::memory_order_acquire); }
    void AskStop() { m_boStop.store(true, std::memory_order_release); }

private:
    std::atomic<bool> m_boStop{false};
    std::atomic<int> m_iStep{-1};
    std::atomic<int> m_iDone{0};
    std::atomic<int> m_iTotal{0};
};

// Runs work on a worker thread and returns once it has ended. lstStepTexts:
// the window's text of each step (e.g. "Loading kiosk order 20260101_0001");
// strTitle: the window's title. onProgress, when set, is called in the
// calling thread with the step, its units done and its total whenever they
// change, and once more with the last step at its end (done = total). The
// work must not touch objects of the GUI thread; it hands its results back
// through what it captured, which the caller reads after the return.
void RunFileWork(const QString& strTitle, const QStringList& lstStepTexts,
                 const std::function<void(FileWorkProgress&)>& work,
                 const std::function<void(int iStep, int iDone, int iTotal)>& onProgress = {});

} // namespace tessel::intake

#endif
