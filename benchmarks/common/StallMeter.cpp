#include "StallMeter.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

namespace tessel::bench {

CStallMeter::CStallMeter(int iIntervalMs, QObject* pParent) : QObject(pParent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(std::max(1, iIntervalMs));
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

void CStallMeter::Start()
{
    m_clock.start();
    m_iLastNs = 0;
    m_iLongestNs = 0;
    m_iTicks = 0;
    m_boRunning = true;
    m_timer.start();
}

void CStallMeter::Tick()
{
    if (!m_boRunning)
        return;
    const qint64 iNow = m_clock.nsecsElapsed();
    m_iLongestNs = std::max(m_iLongestNs, iNow - m_iLastNs);
    m_iLastNs = iNow;
    ++m_iTicks;
}

double CStallMeter::Stop()
{
    if (m_boRunning) {
        Tick();
        m_boRunning = false;
        m_timer.stop();
    }
    return LongestMs();
}

StallRun MeasureStall(const std::function<void()>& step, const std::function<bool()>& done, int iTimeoutMs,
                      int iIntervalMs)
{
    StallRun run;
    CStallMeter meter(iIntervalMs);
    QEventLoop loop;
    QElapsedTimer clock;
    bool boEnded = false;
    // The end is checked at every tick of a timer of its own, in whichever
    // loop of the thread is turning; the outer loop quits once the step has
    // returned and the end holds.
    bool boStepReturned = false;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!boEnded && done()) {
            boEnded = true;
            run.dSeconds = double(clock.nsecsElapsed()) / 1e9;
            run.dStallMs = meter.Stop();
            run.boDone = true;
        }
        if (boEnded && boStepReturned)
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        if (!boEnded) {
            boEnded = true;
            run.dSeconds = double(clock.nsecsElapsed()) / 1e9;
            run.dStallMs = meter.Stop();
        }
        if (boStepReturned)
            loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] {
        step();
        boStepReturned = true;
        // A step that did its whole work in the GUI thread holds its end
        // state now: the gap it left is counted up to here.
        if (!boEnded && done()) {
            boEnded = true;
            run.dSeconds = double(clock.nsecsElapsed()) / 1e9;
            run.dStallMs = meter.Stop();
            run.boDone = true;
        }
        if (boEnded)
            loop.quit();
    });
    meter.Start();
    clock.start();
    check.start();
    deadline.start(iTimeoutMs);
    loop.exec();
    check.stop();
    deadline.stop();
    meter.Stop();
    return run;
}

bool RunEventsUntil(const std::function<bool()>& done, int iTimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= iTimeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!done()) {
            QEventLoop wait;
            QTimer::singleShot(1, &wait, &QEventLoop::quit);
            wait.exec();
        }
    }
    return true;
}

} // namespace tessel::bench
