#ifndef TESSEL_BENCH_STALL_METER_H
#define TESSEL_BENCH_STALL_METER_H

// How long the GUI thread's event loop is kept from turning: a timer of a
// few milliseconds ticks in the GUI thread, and the stall is the largest gap
// between two of its ticks (or between the last tick and the meter's stop).
// Work done in the GUI thread that keeps the window from painting and
// answering shows as one gap of its whole length; work that runs elsewhere
// and hands its result back leaves gaps of a few milliseconds.
//
//     tessel::bench::StallRun run = tessel::bench::MeasureStall(
//         [&] { pButton->click(); },       // the operator's step
//         [&] { return WorkIsOpen(); },    // the state its end shows
//         60000);
//     // run.dStallMs: the longest stall; run.dSeconds: the step's time to
//     // its end state; run.boDone: false when the end did not come in time
//
// Both must be used in the thread of the application object, with its
// event loop not otherwise running (a benchmark's body).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace tessel::bench {

class CStallMeter : public QObject
{
public:
    // iIntervalMs: the tick of the meter's timer (a precise timer).
    explicit CStallMeter(int iIntervalMs = 2, QObject* pParent = nullptr);

    // Starts (again) with no stall seen.
    void Start();
    // Stops the meter; the gap since the last tick counts too. Returns the
    // longest stall in milliseconds.
    double Stop();
    // The longest stall so far in milliseconds.
    double LongestMs() const { return double(m_iLongestNs) / 1e6; }
    // The ticks seen since Start (turns of the event loop that ran timers).
    int Ticks() const { return m_iTicks; }

private:
    void Tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_iLastNs = 0;
    qint64 m_iLongestNs = 0;
    int m_iTicks = 0;
    bool m_boRunning = false;
};

struct StallRun
{
    double dStallMs = 0;   // the longest stall from the step's start to its end state
    double dSeconds = 0;   // wall seconds from the step's start to its end state
    bool boDone = false;   // false when the end state did not come within the timeout
};

// Runs the event loop of the calling (GUI) thread with a stall meter ticking:
// step is posted into the loop and runs in it (as a click of the operator
// would), and the loop turns until done() holds (checked at every tick) or
// iTimeoutMs pass. A step that opens a modal box or runs a nested loop is
// measured through it: the meter's timer ticks in every loop of the thread.
StallRun MeasureStall(const std::function<void()>& step, const std::function<bool()>& done, int iTimeoutMs,
                      int iIntervalMs = 2);

// Turns the calling thread's event loop until done() holds or iTimeoutMs
// pass (checked every millisecond); returns done().
bool RunEventsUntil(const std::function<bool()>& done, int iTimeoutMs);

} // namespace tessel::bench

#endif
