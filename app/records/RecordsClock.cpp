/*
 * Keeps one clock function behind a mutex and asks it, or the system when none is installed, for
 * the time.
 */
#include "RecordsClock.h"

#include <QMutex>

namespace tessel::records {

namespace {
QMutex& ClockMutex()
{
    static QMutex s_mutex;
    return s_mutex;
}
Clock& InstalledClock()
{
    static Clock s_clock;
    return s_clock;
}
} // namespace

QDateTime CurrentDateTime()
{
    // The clock is copied so that it runs outside the lock; a clock that itself called SetClock
    // would otherwise deadlock.
    Clock clock;
    {
        QMutexLocker lock(&ClockMutex());
        clock = InstalledClock();
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

void SetClock(Clock clock)
{
    QMutexLocker lock(&ClockMutex());
    InstalledClock() = std::move(clock);
}

ScopedClock::ScopedClock(Clock clock) { SetClock(std::move(clock)); }

ScopedClock::~ScopedClock() { SetClock(Clock()); }

} // namespace tessel::records
