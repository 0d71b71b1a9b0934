// The business-day thread's schedule: roll-over and export instants.

#include "BusinessDaySchedule.h"

#include <QDateTime>
#include <QStringList>

namespace {

// A station that was off for longer than this has an export instant in the
// last part of the gap for every period that has any.
constexpr int kExportLookBackDays = 400;

} // namespace

LocalStamp LocalStamp::FromDateTime(const QDateTime& dt)
{
    const QDateTime local = dt.toLocalTime();
    return {local.date(), local.time()};
}

QString LocalStamp::toText() const
{
    if (!isValid())
        return QString();
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
}

LocalStamp LocalStamp::FromText(const QString& strText)
{
    const QStringList parts = strText.trimmed().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return {};
    LocalStamp s{QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd")),
                 QTime::fromString(parts[1], QStringLiteral("hh:mm:ss"))};
    return s.isValid() ? s : LocalStamp{};
}

bool operator<(const LocalStamp& a, const LocalStamp& b)
{
    // Explicitly: an invalid stamp before every valid one, never equal to it.
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && b.isValid();
    if (a.date != b.date)
        return a.date < b.date;
    return a.time < b.time;
}

bool operator==(const LocalStamp& a, const LocalStamp& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.date == b.date && a.time == b.time;
}

bool ExportSelectsDay(unsigned char byUnit, unsigned char byDay, const QDate& date)
{
    if (!date.isValid())
        return false;
    switch (byUnit) {
    case 1:
        return true;
    case 2:
        return date.dayOfWeek() == int(byDay);
    case 3:
        return date.day() == int(byDay);
    default:
        return false;
    }
}

BusinessDayPass PlanBusinessDayPass(const MINILAB_LOG_EXPORT_INFO& info, const BusinessDayMarks& marks,
                                    const LocalStamp& now)
{
    BusinessDayPass pass;
    pass.marks = marks;
    if (!now.isValid())
        return pass;
    // The clock runs behind a mark: nothing is handled twice.
    const LocalStamp latestMark = marks.lastRollOver < marks.lastExport ? marks.lastExport : marks.lastRollOver;
    if (now < latestMark) {
        const LocalStamp dayBefore{latestMark.date.addDays(-1), latestMark.time};
        if (now < dayBefore)
            pass.marks = {now, now}; // a corrected clock
        return pass;
    }

    // Roll-over instants in (L, now].
    const QTime T = info.tmBusinessDayTime;
    if (info.boEnableBusinessDay && T.isValid()) {
        const LocalStamp& L = marks.lastRollOver;
        QDate first = L.isValid() ? L.date : now.date;
        if (LocalStamp{first, T} <= L)
            first = first.addDays(1);
        QDate last = now.date;
        if (now < LocalStamp{last, T})
            last = last.addDays(-1);
        if (first <= last) {
            pass.iRollOvers = int(first.daysTo(last)) + 1;
            pass.latestRollOver = {last, T};
            pass.marks.lastRollOver = pass.latestRollOver;
        }
    } else {
        pass.marks.lastRollOver = now;
    }

    // Export instants in (X, now].
    const QTime E = info.tmExportTime;
    const LocalStamp& X = marks.lastExport;
    if (E.isValid() && info.byExportPeriodUnit >= 1 && info.byExportPeriodUnit <= 3) {
        QDate d = X.isValid() ? X.date : now.date;
        const QDate earliest = now.date.addDays(-kExportLookBackDays);
        if (d < earliest)
            d = earliest;
        for (; d <= now.date && !pass.bExport; d = d.addDays(1)) {
            const LocalStamp t{d, E};
            if (X < t && t <= now && ExportSelectsDay(info.byExportPeriodUnit, info.byExportPeriodDay, d))
                pass.bExport = true;
        }
    }
    // A roll-over closes its day: when the period selects that day, its
    // export runs with it, also when the roll-over is a catch-up.
    if (!pass.bExport && pass.iRollOvers > 0 &&
        ExportSelectsDay(info.byExportPeriodUnit, info.byExportPeriodDay, pass.latestRollOver.date))
        pass.bExport = true;
    pass.marks.lastExport = now;
    return pass;
}

QDate ParseBusinessDay(const QString& strText)
{
    const QStringList parts = strText.split(QLatin1Char('/'));
    if (parts.size() < 3)
        return {};
    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString part = parts.at(i).trimmed();
        if (part.isEmpty())
            return {};
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        bool ok = false;
        values[i] = part.toInt(&ok, 10);
        if (!ok)
            return {};
    }
    return QDate(values[0], values[1], values[2]); // invalid when the numbers form no date
}

QString BusinessDayText(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

LocalStamp StartingRollOverMark(const QString& strStateStamp, const QString& strStateText,
                                const QString& strStoredBusinessDay, const LocalStamp& now,
                                const QTime& tmRollOver)
{
    const LocalStamp stamp = LocalStamp::FromText(strStateStamp);
    if (stamp.isValid() && !strStateText.isEmpty() && strStateText == strStoredBusinessDay) {
        // The state's day has rolled over, whatever time it did so at: at
        // a time moved since, that day's instant is taken already, so that
        // the day does not roll over twice.
        if (tmRollOver.isValid() && stamp.time != tmRollOver)
            return {stamp.date, tmRollOver};
        return stamp;
    }
    return now;
}
