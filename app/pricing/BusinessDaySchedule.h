#ifndef TESSEL_BUSINESS_DAY_SCHEDULE_H
#define TESSEL_BUSINESS_DAY_SCHEDULE_H

// When the business-day thread rolls the business day over and when it
// runs the scheduled export. Pure functions of the settings, the thread's
// two marks and the local clock, so that every pass can be checked alone.
//
// Instants are local (date, time of day) pairs, compared as pairs: a
// change of summer time never moves one across another.
//
// A pass at now: every roll-over instant t with L < t <= now rolls the day
// over once (so the days on which the station was off are made up), and
// L becomes the latest of them. The export is due when an export instant
// lies in (X, now], or when the pass rolled over and the export period
// selects the day of that roll-over; X becomes now. A clock earlier than
// L or X by up to a day (set back a little, or the repeated hour at the
// end of summer time) fires nothing and leaves both marks; earlier by more
// than a day, the clock counts as corrected: both marks become now and
// nothing fires.

#include "RecordDataTypes.h"

#include <QDate>
#include <QString>
#include <QTime>

struct LocalStamp
{
    QDate date;
    QTime time;

    bool isValid() const { return date.isValid() && time.isValid(); }
    static LocalStamp FromDateTime(const QDateTime& dt);
    static LocalStamp AtMidnight(const QDate& d) { return {d, QTime(0, 0)}; }
    // "yyyy-MM-dd hh:mm:ss"; the empty text for an invalid stamp.
    QString toText() const;
    static LocalStamp FromText(const QString& strText);
};

// Pair order; an invalid stamp lies before every valid one.
bool operator<(const LocalStamp& a, const LocalStamp& b);
inline bool operator<=(const LocalStamp& a, const LocalStamp& b) { return !(b < a); }
bool operator==(const LocalStamp& a, const LocalStamp& b);

struct BusinessDayMarks
{
    LocalStamp lastRollOver; // L
    LocalStamp lastExport;   // X
};

struct BusinessDayPass
{
    int iRollOvers = 0;          // days to advance the business day by
    LocalStamp latestRollOver;   // the latest roll-over instant taken
    bool bExport = false;        // one export run is due
    BusinessDayMarks marks;      // the marks after the pass
};

// One pass; marks must hold valid stamps (the thread sets both to now when
// it starts).
BusinessDayPass PlanBusinessDayPass(const MINILAB_LOG_EXPORT_INFO& info, const BusinessDayMarks& marks,
                                    const LocalStamp& now);

// Whether the export period selects this day: every day (unit 1), weekday
// P (unit 2, 1 Monday to 7 Sunday) or day of the month P (unit 3).
bool ExportSelectsDay(unsigned char byUnit, unsigned char byDay, const QDate& date);

// The stored business day "year/month/day" (more parts are allowed and
// ignored); an invalid date when the text has fewer than three parts, a
// part is not a decimal integer or the numbers form no valid date.
QDate ParseBusinessDay(const QString& strText);
// "year/month/day" without leading zeros.
QString BusinessDayText(const QDate& date);

// The roll-over mark that a starting thread takes: the stamp of the state
// file when the state's text equals the stored business day (the state
// belongs to this value), otherwise now (a lost, foreign or outdated state
// makes the stored value count as current, with no catch-up). A state taken
// at another roll-over time than tmRollOver (the time was moved since)
// marks its day at tmRollOver: every calendar day rolls over once, so a
// time moved later does not roll the same day over a second time.
LocalStamp StartingRollOverMark(const QString& strStateStamp, const QString& strStateText,
                                const QString& strStoredBusinessDay, const LocalStamp& now,
                                const QTime& tmRollOver = QTime());

#endif
