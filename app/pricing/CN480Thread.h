#ifndef TESSEL_CN480THREAD_H
#define TESSEL_CN480THREAD_H

// The business-day thread. While it runs it looks at the clock once a pass
// (every 15 seconds) and rolls the stored business day over at the
// configured time, also for the days on which the station was off, and on
// the days that the export period selects it runs one export run (the
// day's system and transaction log files, then the purge of old files and
// records).
//
// The main window owns one, creates it with itself as parent, calls Setup,
// runs one ExportLogs itself, then starts it; to change the settings it
// calls Stop, Setup and start; at the end Stop, quit, a bounded wait and
// delete (an export run under way ends before its next file).
// Setup, Stop and start are called from the main window's thread only.
//
// The last roll-over is kept in the state file "BusinessDay.xml" of the
// data folder (section "BusinessDayThread": "LastRollOver" and the business
// day text that it wrote, "RollOverText"), so that a restart knows which
// roll-overs were missed and none is made twice.

#include "BusinessDaySchedule.h"
#include "RecordDataTypes.h"

#include <QDate>
#include <QDateTime>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class CN480Thread : public QThread
{
    Q_OBJECT

public:
    explicit CN480Thread(QObject* parent);
    ~CN480Thread() override;

    // Waits until the loop has ended (at once when it never ran), then
    // takes a copy of the settings; the cached business date becomes the
    // record's.
    void Setup(const MINILAB_LOG_EXPORT_INFO* pInfo);
    // Asks the loop to end and returns at once; a waiting loop wakes, and an
    // export run under way ends before its next file.
    void Stop();
    // Whether the last export run was ended early by Stop.
    bool ExportCutShort() const { return m_boExportCut; }
    // The roll-over by the days that the current pass found.
    void AdvanceBusinessDay();
    // One export run on the calling thread.
    void ExportLogs();

    // One pass of the loop: the roll-over first, then the export.
    void RunPass();

    // The time between two passes; 15 seconds unless a test shortens it.
    void SetPassInterval(int iMilliseconds) { m_iPassIntervalMs = iMilliseconds; }
    int PassInterval() const { return m_iPassIntervalMs; }
    QDate CachedBusinessDay() const { return m_dtBusinessDay; }

    // The state file of the roll-over.
    static QString StateFile();

protected:
    void run() override;

private:
    // The roll-over mark taken when a loop starts (or a first pass runs).
    void StartSchedule(const LocalStamp& now);
    // The business date of an export run: the cached one, else the stored.
    QDate RunBusinessDay() const;

    std::atomic<bool> m_boRun{true};
    std::atomic<bool> m_boExportCut{false};
    QDateTime m_tmLastCheck;
    QDate m_dtBusinessDay;
    MINILAB_LOG_EXPORT_INFO m_LogExportInfo;

    // Schedule state.
    BusinessDayMarks m_marks;
    bool m_bRollOverMarkSet = false; // taken again whenever a loop starts
    bool m_bExportMarkSet = false;   // once per object: the start-up run just exported
    int m_iPendingRollOvers = 0;
    LocalStamp m_pendingRollOver;
    std::atomic<int> m_iPassIntervalMs{15000};

    // Wakes a waiting loop at once on Stop and Setup.
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
};

#endif
