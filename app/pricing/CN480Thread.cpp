// The business-day thread: its loop, the roll-over and its state file.

#include "CN480Thread.h"

#include "KVTool5.h"
#include "LogExportRun.h"
#include "RecordsClock.h"
#include "TesselPlaces.h"
#include "ThreadHandOver.h"

#include <QDomDocument>
#include <QFile>

namespace {

// StartSchedule reads the state under these keys and AdvanceBusinessDay writes it under them;
// renaming one makes existing state files count as lost.
const QString kStateSection = QStringLiteral("BusinessDayThread");
const QString kStateStamp = QStringLiteral("LastRollOver");
const QString kStateText = QStringLiteral("RollOverText");

QString SettingsFile() { return tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml"); }

QString StoredBusinessDay()
{
    CKVTool5 tool;
    QString text;
    tool.ReadProfile(QStringLiteral("GeneralDlg"), QStringLiteral("BusinessDay"), text, QString(), SettingsFile());
    return text;
}

} // namespace

CN480Thread::CN480Thread(QObject* parent) : QThread(parent) {}

CN480Thread::~CN480Thread() = default;

QString CN480Thread::StateFile() { return tessel::UserDataFolder() + QStringLiteral("/BusinessDay.xml"); }

void CN480Thread::Setup(const MINILAB_LOG_EXPORT_INFO* pInfo)
{
    // Stop has to come first: the loop ends only once m_boRun is false, so wait alone would block.
    Stop();
    wait();
    // The loop's writes are seen here; the copy below is seen by the next
    // loop (start releases it).
    tessel::HandOverAcquire(this);
    // run does not set this flag itself, so a start after Stop needs a Setup in between; otherwise
    // the loop ends before its first pass.
    m_boRun = true;
    if (pInfo)
        m_LogExportInfo = *pInfo;
    m_dtBusinessDay = m_LogExportInfo.dtBusinessDay;
    // Makes the next loop take its roll-over mark afresh. The export mark is kept, so an export
    // instant that passed while the thread was stopped is still found.
    m_bRollOverMarkSet = false;
    tessel::HandOverRelease(this);
}

void CN480Thread::Stop()
{
    {
        // The flag is atomic, yet it is changed under the mutex: otherwise the change and the
        // notify could fall between the loop's check and its sleep, and the loop would sleep out
        // its whole interval.
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_boRun = false;
    }
    m_wake.notify_all();
}

void CN480Thread::run()
{
    tessel::HandOverAcquire(this);
    const LocalStamp now = LocalStamp::FromDateTime(tessel::records::CurrentDateTime());
    m_tmLastCheck = tessel::records::CurrentDateTime();
    m_bRollOverMarkSet = false;
    StartSchedule(now);
    while (m_boRun) {
        RunPass();
        // Locked only after the pass, so Stop never has to wait for an export to finish.
        std::unique_lock<std::mutex> lock(m_waitMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(m_iPassIntervalMs), [this] { return !m_boRun; });
    }
    tessel::HandOverRelease(this);
}

// Called by run and again by each pass; the two flags turn repeated calls into no-ops, and a pass
// run without the loop still gets its marks.
void CN480Thread::StartSchedule(const LocalStamp& now)
{
    if (!m_bExportMarkSet) {
        m_marks.lastExport = now;
        m_bExportMarkSet = true;
    }
    if (m_bRollOverMarkSet)
        return;
    m_bRollOverMarkSet = true;
    if (!m_LogExportInfo.boEnableBusinessDay) {
        // A later switch-on starts afresh.
        if (QFile::exists(StateFile()))
            QFile::remove(StateFile());
        m_marks.lastRollOver = now;
        return;
    }
    CKVTool5 tool;
    QString stamp, text;
    tool.ReadProfile(kStateSection, kStateStamp, stamp, QString(), StateFile());
    tool.ReadProfile(kStateSection, kStateText, text, QString(), StateFile());
    // With a matching state stamped Friday 06:00, roll-over at 06:00 and a start on Monday 09:00,
    // the first pass finds Saturday, Sunday and Monday: three roll-overs.
    m_marks.lastRollOver =
        StartingRollOverMark(stamp, text, StoredBusinessDay(), now, m_LogExportInfo.tmBusinessDayTime);
}

void CN480Thread::RunPass()
{
    const QDateTime dtNow = tessel::records::CurrentDateTime();
    const LocalStamp now = LocalStamp::FromDateTime(dtNow);
    StartSchedule(now);
    const BusinessDayPass pass = PlanBusinessDayPass(m_LogExportInfo, m_marks, now);
    const LocalStamp lastRollOver = m_marks.lastRollOver;
    m_marks = pass.marks;
    if (pass.iRollOvers > 0) {
        m_iPendingRollOvers = pass.iRollOvers;
        m_pendingRollOver = pass.latestRollOver;
        // Comes before ExportLogs because the export takes the business date that is cached here.
        AdvanceBusinessDay();
        // A roll-over whose settings write failed is tried again.
        if (m_iPendingRollOvers > 0)
            m_marks.lastRollOver = lastRollOver;
    }
    if (pass.bExport)
        ExportLogs();
    m_tmLastCheck = dtNow;
}

void CN480Thread::AdvanceBusinessDay()
{
    const int iDays = m_iPendingRollOvers;
    if (iDays <= 0 || !m_pendingRollOver.isValid())
        return;
    const QDate stored = ParseBusinessDay(StoredBusinessDay());
    // Counts from the stored day, not the cached one, so a retry after a failed write does not add
    // the days twice. Without a readable stored day, the calendar day of the latest roll-over is
    // taken.
    const QDate next = stored.isValid() ? stored.addDays(iDays) : m_pendingRollOver.date;
    m_dtBusinessDay = next;
    const QString text = BusinessDayText(next);
    CKVTool5 tool;
    if (!tool.WriteProfile(QStringLiteral("GeneralDlg"), QStringLiteral("BusinessDay"), text, SettingsFile()))
        return;
    // Zero tells RunPass that the settings were written. The state file follows only now: if the
    // program ends in between, its old text no longer equals the stored day, and the next start
    // takes now as its mark instead of rolling over again.
    m_iPendingRollOvers = 0;
    tessel::pricing::PassExportFaultPoint(tessel::pricing::ExportFaultPoint::RollOverSettingsWritten);
    // One save for both keys: the state never names a stamp of another text.
    QDomDocument doc;
    QFile* pFile = nullptr;
    bool bOpen = tool.InitialWriteProfile(&doc, StateFile(), &pFile);
    if (!bOpen && QFile::remove(StateFile())) // an unreadable state is no state
        bOpen = tool.InitialWriteProfile(&doc, StateFile(), &pFile);
    if (bOpen) {
        tool.WriteProfile(kStateSection, kStateStamp, m_pendingRollOver.toText(), &doc, pFile, false);
        tool.WriteProfile(kStateSection, kStateText, text, &doc, pFile, true);
    }
    tool.EndWriteProfile(pFile);
}

QDate CN480Thread::RunBusinessDay() const
{
    // Invalid after a Setup whose record carries no business day, until a roll-over sets it.
    if (m_dtBusinessDay.isValid())
        return m_dtBusinessDay;
    return ParseBusinessDay(StoredBusinessDay());
}

void CN480Thread::ExportLogs()
{
    // The callback reads the flag that Stop clears, so a run made after Stop and before the next
    // Setup is told to end from the outset.
    m_boExportCut = !tessel::pricing::RunExport(m_LogExportInfo, RunBusinessDay(), [this] { return !m_boRun; });
}
