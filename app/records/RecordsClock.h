#ifndef TESSEL_RECORDS_CLOCK_H
#define TESSEL_RECORDS_CLOCK_H

// The local clock of the records database: backup names, diagnosis rows,
// saved-picture folders and daily files read the time here, so that tests
// can set it.

#include <QDateTime>

#include <functional>

namespace tessel::records {

using Clock = std::function<QDateTime()>;

// The current local date and time (the installed clock, else the system's).
QDateTime CurrentDateTime();

// Installs a clock; an empty function restores the system clock.
void SetClock(Clock clock);

// Installs a clock for the lifetime of the object.
class ScopedClock
{
public:
    explicit ScopedClock(Clock clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace tessel::records

#endif
