// The business-day thread: its schedule, the roll-over of the stored
// business day and its state file, the loop's stop and set-up, one writer
// per settings file, and a pass over a large day while the GUI thread
// records print errors.

#include "BusinessDaySchedule.h"
#include "CN480Thread.h"
#include "CRecordData.h"
#include "KVTool5.h"
#include "LogExportRun.h"
#include "LogFixture.h"
#include "RecordsClock.h"
#include "SqlRows.h"
#include "TesselPlaces.h"
#include "TestSupport.h"
#include "ThreadHandOver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace tessel::test::logs;

namespace {

// Test stamps go through At, so they may leave out the seconds or milliseconds.
LocalStamp S(const QString& text) { return LocalStamp::FromDateTime(At(text)); }

QString StoredDay()
{
    QString v;
    CKVTool5().ReadProfile(QStringLiteral("GeneralDlg"), QStringLiteral("BusinessDay"), v, QStringLiteral("<none>"),
                           SettingsFile());
    return v;
}

// A clock the test moves by hand.
struct HandClock
{
    // Guards now, since the clock function may be called from another thread than the one that
    // moves it. Before the first Set, Get returns a null QDateTime.
    QMutex mutex;
    QDateTime now;
    void Set(const QString& text)
    {
        QMutexLocker l(&mutex);
        now = At(text);
    }
    QDateTime Get()
    {
        QMutexLocker l(&mutex);
        return now;
    }
};

char g_ownerStandIn;
// A non-null owner with no C837MiniLab object behind it. It serves as an address alone; nothing
// may read a member through it.
C837MiniLab* Owner() { return reinterpret_cast<C837MiniLab*>(&g_ownerStandIn); }

} // namespace

// The tests climb from the bare planning functions, through RunPass called directly on the test
// thread with a hand-moved clock, to a thread that is really started. They share no members: what
// passes from one step to the next lies in the files of the data folder and in the CN480Thread
// each test builds.
class TestBusinessDay : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row as well as every test, so settings or a database
    // left by one row cannot become the starting state of the next.
    void init()
    {
        QDir(tessel::UserDataFolder()).removeRecursively();
        QDir().mkpath(tessel::UserDataFolder());
    }

    void schedule_data()
    {
        // Inputs come first: the settings, the two marks left by the previous pass, and the time
        // of this pass. The last four columns are the expected plan and the marks it hands to the
        // next pass.
        QTest::addColumn<bool>("business");
        QTest::addColumn<QString>("rollTime");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("exportTime");
        QTest::addColumn<QString>("lastRoll");
        QTest::addColumn<QString>("lastExport");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("rollOvers");
        QTest::addColumn<bool>("exports");
        QTest::addColumn<QString>("rollMarkAfter");
        QTest::addColumn<QString>("exportMarkAfter");

        const QString d = QStringLiteral("2010-03-10 "); // a Wednesday
        // The values must be streamed in the order and with the types of the columns above. The
        // times are turned into QString because a plain const char* would not match a QString
        // column.
        auto row = [](const char* name, bool b, const char* t, int u, int p, const char* e, QString l, QString x,
                      QString n, int rolls, bool ex, QString la, QString xa) {
            QTest::newRow(name) << b << QString::fromLatin1(t) << u << p << QString::fromLatin1(e) << l << x << n
                                << rolls << ex << la << xa;
        };
        // The Part's passes.
        row("crossing fires once", true, "08:00", 1, 0, "08:00", d + "07:59:50", d + "07:59:50", d + "08:00:05", 1,
            true, d + "08:00:00", d + "08:00:05");
        // Starts from the marks the previous row ends with. The roll-over mark is the scheduled
        // 08:00:00, while the export mark is the time of the pass, 08:00:05; no 08:00 lies between
        // them and 08:00:20.
        row("next pass nothing", true, "08:00", 1, 0, "08:00", d + "08:00:00", d + "08:00:05", d + "08:00:20", 0,
            false, d + "08:00:00", d + "08:00:20");
        // The end of the window counts: a pass at exactly 08:00:00.000 already fires. The next row
        // shows that its start does not count, or the same 08:00 would fire twice.
        row("exact millisecond fires", true, "08:00", 1, 0, "08:00", d + "07:59:45", d + "07:59:45",
            d + "08:00:00.000", 1, true, d + "08:00:00", d + "08:00:00");
        row("after exact nothing", true, "08:00", 1, 0, "08:00", d + "08:00:00", d + "08:00:00", d + "08:00:15", 0,
            false, d + "08:00:00", d + "08:00:15");
        // Unit 2 takes the day as a weekday from 1 for Monday to 7 for Sunday; 8 March 2010 is a
        // Monday. With business days off, the roll-over mark just follows the time of the pass.
        row("weekly P1 on Monday", false, "08:00", 2, 1, "09:00", "2010-03-08 08:59:50", "2010-03-08 08:59:50",
            "2010-03-08 09:00:05", 0, true, "2010-03-08 09:00:05", "2010-03-08 09:00:05");
        row("weekly P1 on Tuesday", false, "08:00", 2, 1, "09:00", "2010-03-09 08:59:50", "2010-03-09 08:59:50",
            "2010-03-09 09:00:05", 0, false, "2010-03-09 09:00:05", "2010-03-09 09:00:05");
        row("weekly P7 on Sunday", false, "08:00", 2, 7, "09:00", "2010-03-07 08:59:50", "2010-03-07 08:59:50",
            "2010-03-07 09:00:05", 0, true, "2010-03-07 09:00:05", "2010-03-07 09:00:05");
        row("weekly P7 on Saturday", false, "08:00", 2, 7, "09:00", "2010-03-06 08:59:50", "2010-03-06 08:59:50",
            "2010-03-06 09:00:05", 0, false, "2010-03-06 09:00:05", "2010-03-06 09:00:05");
        // Unit 3 takes the day as a day of the month, so the 15th exports and the 16th does not.
        row("monthly P15 on the 15th", false, "08:00", 3, 15, "09:00", "2010-03-15 08:59:50", "2010-03-15 08:59:50",
            "2010-03-15 09:00:05", 0, true, "2010-03-15 09:00:05", "2010-03-15 09:00:05");
        row("monthly P15 on the 16th", false, "08:00", 3, 15, "09:00", "2010-03-16 08:59:50", "2010-03-16 08:59:50",
            "2010-03-16 09:00:05", 0, false, "2010-03-16 09:00:05", "2010-03-16 09:00:05");
        // The window holds 09:00 of 29 April, 30 April and 1 May. None is a 31st, so nothing is
        // exported: a day the month lacks is neither pulled back to the 30th nor pushed on to the
        // 1st.
        row("monthly P31 in April", false, "08:00", 3, 31, "09:00", "2010-04-29 08:59:50", "2010-04-29 08:59:50",
            "2010-05-01 09:00:05", 0, false, "2010-05-01 09:00:05", "2010-05-01 09:00:05");
        // Units 0 and 4 switch the export off but leave the roll-over alone. The export mark still
        // moves on to 08:00:05, so no old window builds up.
        row("unit 0 rolls, no export", true, "08:00", 0, 0, "08:00", d + "07:59:50", d + "07:59:50", d + "08:00:05", 1,
            false, d + "08:00:00", d + "08:00:05");
        row("unit 4 rolls, no export", true, "08:00", 4, 1, "08:00", d + "07:59:50", d + "07:59:50", d + "08:00:05", 1,
            false, d + "08:00:00", d + "08:00:05");
        // Empty text parses to a null QTime, which is never due, although business days are on and
        // the unit is daily. Both marks move to the time of the pass.
        row("null times", true, "", 1, 0, "", d + "07:59:50", d + "07:59:50", d + "08:00:05", 0, false, d + "08:00:05",
            d + "08:00:05");
        // The export keeps its own schedule and is due at 08:00 even when no business day rolls
        // over.
        row("business days off", false, "08:00", 1, 0, "08:00", d + "07:59:50", d + "07:59:50", d + "08:00:05", 0,
            true, d + "08:00:05", d + "08:00:05");
        // The mends.
        row("00:00 across midnight", true, "00:00", 1, 0, "00:00", "2010-03-09 23:59:55", "2010-03-09 23:59:55",
            d + "00:00:10", 1, true, d + "00:00:00", d + "00:00:10");
        // The export mark equals the time of the pass, so its own window is empty; the export is
        // due because the missed roll-over brings it along.
        row("start at 09:00 after yesterday's 08:00", true, "08:00", 1, 0, "08:00", "2010-03-09 08:00", d + "09:00",
            d + "09:00", 1, true, d + "08:00:00", d + "09:00");
        // 08:00 of the 8th, 9th and 10th lie after the mark, which makes three roll-overs but a
        // single export. The mark ends on the last of the three.
        row("three days off", true, "08:00", 1, 0, "08:00", "2010-03-07 08:00", d + "09:00", d + "09:00:15", 3, true,
            d + "08:00:00", d + "09:00:15");
        // The marks stay ahead of the clock. Moving them back to 07:00:05 would let 08:00 come
        // round again and roll the same day twice.
        row("clock back an hour", true, "08:00", 1, 0, "08:00", d + "08:00:00", d + "08:00:05", d + "07:00:05", 0,
            false, d + "08:00:00", d + "08:00:05");
        // Summer time ends in this night in Europe, and local time runs from 02:59:55 back to
        // 02:00:05. The marks are kept, so the second 02:30 does not roll over again.
        row("repeated summer-time hour", true, "02:30", 1, 0, "02:30", "2010-10-31 02:30:00", "2010-10-31 02:59:55",
            "2010-10-31 02:00:05", 0, false, "2010-10-31 02:30:00", "2010-10-31 02:59:55");
        // After a jump this large the marks follow the clock down. Kept at the 10th, they would
        // hold back the roll-overs of the 9th and the 10th.
        row("clock back two days", true, "08:00", 1, 0, "08:00", d + "08:00:00", d + "08:00:05", "2010-03-08 08:00:05",
            0, false, "2010-03-08 08:00:05", "2010-03-08 08:00:05");
    }

    void schedule()
    {
        QFETCH(bool, business);
        QFETCH(QString, rollTime);
        QFETCH(int, unit);
        QFETCH(int, day);
        QFETCH(QString, exportTime);
        QFETCH(QString, lastRoll);
        QFETCH(QString, lastExport);
        QFETCH(QString, now);
        MINILAB_LOG_EXPORT_INFO info;
        info.boEnableBusinessDay = business;
        info.tmBusinessDayTime = QTime::fromString(rollTime, QStringLiteral("hh:mm"));
        info.byExportPeriodUnit = uchar(unit);
        info.byExportPeriodDay = uchar(day);
        info.tmExportTime = QTime::fromString(exportTime, QStringLiteral("hh:mm"));
        // The plan is worked out from its arguments alone: settings, marks and time go in, and
        // counts and new marks come out. No thread, file or clock has to be set up.
        const BusinessDayPass pass = PlanBusinessDayPass(info, {S(lastRoll), S(lastExport)}, S(now));
        QTEST(pass.iRollOvers, "rollOvers");
        QTEST(pass.bExport, "exports");
        QFETCH(QString, rollMarkAfter);
        // Both sides are compared as text made by LocalStamp, so a row may write "09:00" where the
        // plan gives "09:00:00".
        QCOMPARE(pass.marks.lastRollOver.toText(), S(rollMarkAfter).toText());
        QFETCH(QString, exportMarkAfter);
        QCOMPARE(pass.marks.lastExport.toText(), S(exportMarkAfter).toText());
    }

    void startingMark_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString now = QStringLiteral("2010-03-10 09:00:00");
        // The stamp is used when the text saved beside it equals the stored business day; here
        // that leaves the roll-overs since the 7th to be caught up.
        QTest::newRow("state of this value") << "2010-03-07 08:00:00" << "2010/3/7" << "2010/3/7"
                                             << "2010-03-07 08:00:00";
        // The stored day was set to the 20th after the state was written, so the old stamp says
        // nothing about it. Starting from now keeps the chosen day from being pushed on by three
        // missed roll-overs.
        QTest::newRow("value changed since") << "2010-03-07 08:00:00" << "2010/3/7" << "2010/3/20" << now;
        QTest::newRow("no state file") << "" << "" << "2010/3/7" << now;
        QTest::newRow("broken stamp") << "yesterday" << "2010/3/7" << "2010/3/7" << now;
    }

    void startingMark()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(StartingRollOverMark(stamp, text, stored, S("2010-03-10 09:00:00")).toText(), expected);
    }

    // One roll-over through two passes of a set-up thread that never ran;
    // every other key of the settings file stays.
    void rollOverOnFile_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // A readable date moves on by one day from its own value, whatever the clock says: the
        // passes run in March 2010, yet 31 December becomes 1 January 2011.
        QTest::newRow("year end") << "2010/12/31" << "2011/1/1";
        QTest::newRow("leap day") << "2012/2/28" << "2012/2/29";
        // Leading zeros are accepted when read but not written back.
        QTest::newRow("leading zeros") << "2010/03/09" << "2010/3/10";
        // This and the rows below hold no readable date, so there is nothing to add a day to, and
        // the calendar day of the roll-over is stored instead.
        QTest::newRow("empty") << "" << "2010/3/10";
        QTest::newRow("month 13") << "2010/13/1" << "2010/3/10";
        QTest::newRow("not a date") << "abc" << "2010/3/10";
        QTest::newRow("two parts") << "2010/3" << "2010/3/10";
    }

    void rollOverOnFile()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QVERIFY(WriteProfileFile(SettingsFile(), {{"GeneralDlg", "BusinessDay", stored},
                                                  {"GeneralDlg", "Other", "keep me"},
                                                  {"StoreInfo", "StoreName", "Shop"}}));
        HandClock clock;
        tessel::records::ScopedClock scoped([&clock] { return clock.Get(); });
        MINILAB_LOG_EXPORT_INFO info = Info(QString());
        info.boEnableBusinessDay = true;
        // Unit 0 leaves the export out, so the test needs no records database.
        info.byExportPeriodUnit = 0;
        CN480Thread thread(nullptr);
        thread.Setup(&info);
        clock.Set("2010-03-10 07:59:50");
        // With no saved state, this pass sets the starting mark to 07:59:50 and must not touch the
        // stored day. Without it, the pass at 08:00:05 would have no earlier mark to cross 08:00
        // from.
        thread.RunPass();
        QCOMPARE(StoredDay(), stored);
        clock.Set("2010-03-10 08:00:05");
        thread.RunPass();
        QCOMPARE(StoredDay(), expected);
        // The thread's own copy of the day has to move together with the file, or the two would
        // disagree until the next set-up.
        QCOMPARE(thread.CachedBusinessDay(), ParseBusinessDay(expected));
        clock.Set("2010-03-10 08:00:20");
        thread.RunPass();
        QCOMPARE(StoredDay(), expected);
        QString other, name, stamp, text;
        CKVTool5 tool;
        tool.ReadProfile("GeneralDlg", "Other", other, "", SettingsFile());
        tool.ReadProfile("StoreInfo", "StoreName", name, "", SettingsFile());
        QCOMPARE(other, QStringLiteral("keep me"));
        QCOMPARE(name, QStringLiteral("Shop"));
        tool.ReadProfile("BusinessDayThread", "LastRollOver", stamp, "", CN480Thread::StateFile());
        tool.ReadProfile("BusinessDayThread", "RollOverText", text, "", CN480Thread::StateFile());
        // The state keeps the scheduled 08:00:00, not the 08:00:05 of the pass, and the day text
        // as written to the settings. A restart compares that text to decide whether the stamp
        // still holds.
        QCOMPARE(stamp, QStringLiteral("2010-03-10 08:00:00"));
        QCOMPARE(text, expected);
    }

    // A restart catches up the missed days once; a state that does not
    // belong to the stored value (a kill between the two writes, or a value
    // changed by the configuration program) gives no catch-up; business days
    // off remove the state.
    void restartCatchUp_data()
    {
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<bool>("business");
        QTest::addColumn<QString>("expected");
        // From 08:00 on the 7th to 09:00 on the 10th three roll-overs were missed, so 2010/3/7
        // becomes 2010/3/10.
        QTest::newRow("three days off") << "2010/3/7" << true << "2010/3/10";
        // The saved text names the 6th while the settings hold the 7th, so the mark starts at the
        // time of the first pass and the day stays.
        QTest::newRow("state of another value") << "2010/3/6" << true << "2010/3/7";
        QTest::newRow("business days off") << "2010/3/7" << false << "2010/3/7";
    }

    void restartCatchUp()
    {
        QFETCH(QString, stateText);
        QFETCH(bool, business);
        QFETCH(QString, expected);
        QVERIFY(WriteProfileFile(SettingsFile(), {{"GeneralDlg", "BusinessDay", "2010/3/7"}}));
        QVERIFY(WriteProfileFile(CN480Thread::StateFile(), {{"BusinessDayThread", "LastRollOver", "2010-03-07 08:00:00"},
                                                            {"BusinessDayThread", "RollOverText", stateText}}));
        HandClock clock;
        tessel::records::ScopedClock scoped([&clock] { return clock.Get(); });
        MINILAB_LOG_EXPORT_INFO info = Info(QString());
        info.boEnableBusinessDay = business;
        info.byExportPeriodUnit = 0;
        CN480Thread thread(nullptr);
        thread.Setup(&info);
        clock.Set("2010-03-10 09:00:00");
        thread.RunPass();
        clock.Set("2010-03-10 09:00:15");
        // The second pass, 15 seconds later, would show a catch-up that is repeated.
        thread.RunPass();
        QCOMPARE(StoredDay(), expected);
        // The column doubles as the expected result: the state file remains exactly when business
        // days are on. A leftover file could cause a false catch-up once they are switched on
        // again.
        QCOMPARE(QFile::exists(CN480Thread::StateFile()), business);
    }

    // The settings reloaded with another roll-over time: every calendar day
    // still rolls over once. The day rolled at 08:00 on the 10th; moved
    // later or earlier after that, the next roll-over is the new time of the
    // 11th; moved before the 10th's roll-over, the 10th rolls at its new
    // time (or at once, when that is past).
    void rollOverTimeMoved_data()
    {
        QTest::addColumn<QString>("reloadAt");
        QTest::addColumn<QString>("newTime");
        // Each entry is split at "=" into the time to set and the day expected after that pass;
        // the passes run in order on the same thread object.
        QTest::addColumn<QStringList>("passes"); // "yyyy-MM-dd hh:mm:ss=stored day after the pass"
        // The 10th has rolled at 08:00, so its 08:30 must not count as a second roll-over. The
        // pass at 23:59 proves that, and the day moves at 08:30 on the 11th.
        QTest::newRow("later, after the roll-over")
            << "2010-03-10 09:00:00" << "08:30"
            << QStringList{"2010-03-10 09:00:05=2010/3/10", "2010-03-10 23:59:00=2010/3/10",
                           "2010-03-11 08:29:50=2010/3/10", "2010-03-11 08:30:05=2010/3/11",
                           "2010-03-11 09:00:00=2010/3/11"};
        QTest::newRow("earlier, after the roll-over")
            << "2010-03-10 09:00:00" << "07:00"
            << QStringList{"2010-03-10 09:00:05=2010/3/10", "2010-03-11 06:59:50=2010/3/10",
                           "2010-03-11 07:00:05=2010/3/11", "2010-03-11 08:00:05=2010/3/11"};
        // The old 08:00 no longer counts after the reload, so the pass at 08:00:05 still gives the
        // 9th.
        QTest::newRow("later, before the roll-over")
            << "2010-03-10 07:30:00" << "08:30"
            << QStringList{"2010-03-10 08:00:05=2010/3/9", "2010-03-10 08:30:05=2010/3/10",
                           "2010-03-11 08:00:05=2010/3/10", "2010-03-11 08:30:05=2010/3/11"};
        // At the reload 07:00 has passed and the 10th has not rolled yet, so the first pass after
        // it rolls at once. The old 08:00 then adds nothing.
        QTest::newRow("earlier, before the roll-over")
            << "2010-03-10 07:30:00" << "07:00"
            << QStringList{"2010-03-10 07:30:05=2010/3/10", "2010-03-10 08:00:05=2010/3/10",
                           "2010-03-11 07:00:05=2010/3/11"};
        // 00:30 on the 11th comes just 16.5 hours after the last roll-over. It still counts,
        // because the rule is one per calendar day and not one per 24 hours.
        QTest::newRow("across midnight, after the roll-over")
            << "2010-03-10 09:00:00" << "00:30"
            << QStringList{"2010-03-10 09:00:05=2010/3/10", "2010-03-11 00:30:05=2010/3/11",
                           "2010-03-11 08:00:05=2010/3/11"};
    }

    void rollOverTimeMoved()
    {
        QFETCH(QString, reloadAt);
        QFETCH(QString, newTime);
        QFETCH(QStringList, passes);
        QVERIFY(WriteProfileFile(SettingsFile(), {{"GeneralDlg", "BusinessDay", "2010/3/9"}}));
        QVERIFY(WriteProfileFile(CN480Thread::StateFile(), {{"BusinessDayThread", "LastRollOver", "2010-03-09 08:00:00"},
                                                            {"BusinessDayThread", "RollOverText", "2010/3/9"}}));
        HandClock clock;
        tessel::records::ScopedClock scoped([&clock] { return clock.Get(); });
        MINILAB_LOG_EXPORT_INFO info = Info(QString());
        info.boEnableBusinessDay = true;
        info.byExportPeriodUnit = 0;
        CN480Thread thread(nullptr);
        thread.Setup(&info);
        clock.Set("2010-03-10 07:00:00");
        // Takes the mark of the 9th from the state file before the reload; 08:00 of the 10th is
        // still ahead, so nothing rolls.
        thread.RunPass();
        QCOMPARE(StoredDay(), QStringLiteral("2010/3/9"));
        // Stamps in this format sort as text in order of time. The rows that reload at 09:00 first
        // need the ordinary roll-over of the 10th.
        if (reloadAt > QStringLiteral("2010-03-10 08:00:00")) {
            clock.Set("2010-03-10 08:00:05");
            thread.RunPass();
            QCOMPARE(StoredDay(), QStringLiteral("2010/3/10"));
        }
        // The reload, as the main window makes it: set-up with the new time.
        clock.Set(reloadAt);
        info.tmBusinessDayTime = QTime::fromString(newTime, QStringLiteral("hh:mm"));
        // Set-up on the same object must carry over what has already rolled; the new time changes
        // the schedule, not the history.
        thread.Setup(&info);
        for (const QString& pass : passes) {
            const QStringList parts = pass.split('=');
            clock.Set(parts.at(0));
            thread.RunPass();
            // One row checks several passes, so the message names the pass that failed and the day
            // it gave.
            QVERIFY2(StoredDay() == parts.at(1), qPrintable(pass + " gave " + StoredDay()));
        }
    }

    // Set-up waits for nothing when the thread never ran; a stop wakes a
    // waiting loop at once, so set-up returns long before the pass interval.
    void stopAndSetup()
    {
        MINILAB_LOG_EXPORT_INFO info = Info(QString());
        info.byExportPeriodUnit = 0;
        CN480Thread thread(nullptr);
        QElapsedTimer t;
        t.start();
        thread.Setup(&info);
        QVERIFY(!thread.isRunning());
        // Ten minutes is far beyond the 60 seconds allowed below, so a stop that failed to wake
        // the loop could not go unnoticed.
        thread.SetPassInterval(10 * 60 * 1000);
        // Release comes before start, and Acquire follows wait at the end, so the pair encloses
        // the whole time the thread may use the object.
        tessel::HandOverRelease(&thread);
        thread.start();
        QTRY_VERIFY(thread.isRunning());
        t.restart();
        thread.Stop();
        // Set-up returns once the loop has ended, which is why isRunning can be checked straight
        // away, without a retry.
        thread.Setup(&info);
        QVERIFY(!thread.isRunning());
        QVERIFY2(t.elapsed() < 60 * 1000, "Setup waited out the pass interval");
        // A stop is not final: after a new set-up the same object can be started again.
        thread.start();
        QTRY_VERIFY(thread.isRunning());
        thread.Stop();
        thread.quit();
        // A QThread must not be destroyed while it runs, so the test waits before the object
        // leaves scope.
        thread.wait();
        tessel::HandOverAcquire(&thread);
    }

    // Two threads each write their own key of one profile file 200 times.
    void oneWriterPerFile()
    {
        const QString file = tessel::UserDataFolder() + QStringLiteral("/shared.xml");
        QVERIFY(WriteProfileFile(file, {{"A", "a", "0"}, {"B", "b", "0"}}));
        // Each thread has its own CKVTool5, so the writes have to be kept apart per file and not
        // merely within one object. If the writer of b put back a copy of the file read before the
        // last write of a, a would end at 199 with no later write to mend it.
        auto writer = [&file](const char* section, const char* key) {
            CKVTool5 tool;
            for (int i = 1; i <= 200; ++i)
                tool.WriteProfile(QString::fromLatin1(section), QString::fromLatin1(key), QString::number(i), file);
        };
        std::thread one(writer, "A", "a");
        std::thread two(writer, "B", "b");
        one.join();
        two.join();
        QString a, b;
        CKVTool5().ReadProfile("A", "a", a, "", file);
        CKVTool5().ReadProfile("B", "b", b, "", file);
        QCOMPARE(a, QStringLiteral("200"));
        QCOMPARE(b, QStringLiteral("200"));
    }

    // The loop's first pass catches up a roll-over and closes a large day
    // while the GUI thread records print errors: every print error is
    // written and none fails on the database lock.
    void passBesidePrintErrors()
    {
        QVERIFY(!FreshRecordDb().isEmpty());
        QStringList sql;
        // 2000 orders with four services each give the close 10000 rows to work through, so that
        // it is likely still busy while the print errors are written.
        for (int i = 0; i < 2000; ++i) {
            sql << QStringLiteral("Insert Into OrderTable (OrderId, Year, Month, Day, Hour, Minute, Business_Year, "
                                  "Business_Month, Business_Day, Price, Tax1, Tax1Name) Values(%1, 2010, 3, 9, 10, 0, "
                                  "2010, 3, 9, 12.5, 1.5, 'VAT')")
                       .arg(i + 1);
            for (int s = 0; s < 4; ++s)
                sql << QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, Price) "
                                      "Values(%1, 1, %2, 2, 3)")
                           .arg(i + 1)
                           .arg(s + 1);
        }
        for (int i = 0; i < 1000; ++i)
            sql << QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day, Hour, "
                                  "Minute) Values(%1, 1, 2010, 3, 8, 10, 0)")
                       .arg(i + 1)
                << QStringLiteral("Insert Into Print_Diagnosis_Table (DiagnosisId, PrintErrorCode, ErrorPage, "
                                  "SystemCodeId) Values(%1, 196608, 1, 2007)")
                       .arg(i + 1);
        QVERIFY(Exec(sql));
        QVERIFY(WriteProfileFile(SettingsFile(), {{"GeneralDlg", "BusinessDay", "2010/3/10"}}));
        // The text matches the stored day, so the mark of the 9th holds and the first pass at
        // 09:00 finds the 08:00 of the 10th missed.
        QVERIFY(WriteProfileFile(CN480Thread::StateFile(), {{"BusinessDayThread", "LastRollOver", "2010-03-09 08:00:00"},
                                                            {"BusinessDayThread", "RollOverText", "2010/3/10"}}));
        QTemporaryDir exportDir;
        MINILAB_LOG_EXPORT_INFO info = Info(exportDir.path());
        info.boEnableBusinessDay = true;
        // The clock stands still, so later passes of the loop see no new 08:00 and the day moves
        // once. It is declared before the thread and therefore outlives it.
        tessel::records::ScopedClock clock([] { return At("2010-03-10 09:00:00"); });
        CN480Thread thread(nullptr);
        thread.Setup(&info);
        tessel::HandOverRelease(&thread);
        thread.start();

        CRecordData record(Owner());
        int iWritten = 0;
        // The numbers 90000 to 90049 lie apart from the fixture's rows, which set no ServiceId, so
        // the count below finds exactly these 50. Each success is counted here and compared with
        // the rows really stored.
        for (int i = 0; i < 50; ++i)
            iWritten += record.WritePrintError(0x30000, 90000 + i, 1, 1) ? 1 : 0;
        const QString tFile = exportDir.path() + QStringLiteral("/T-Shop00110032010.txt");
        // Flagged orders are the sign that the close has got through the transactions. The
        // condition is polled for up to a minute instead of sleeping for a fixed time.
        QTRY_VERIFY_WITH_TIMEOUT(
            tessel::test::QueryRows(RecordDb(), "Select count(*) from OrderTable where Export = 1").value(0) ==
                QStringLiteral("2000"),
            60000);
        thread.Stop();
        thread.quit();
        // The checks below wait for the loop to end, so that they read a finished state and not
        // one in the middle of a pass.
        thread.wait();
        tessel::HandOverAcquire(&thread);
        QCOMPARE(iWritten, 50);
        QCOMPARE(tessel::test::QueryRows(RecordDb(), "Select count(*) from Print_Diagnosis_Table where ServiceId >= 90000"),
                 QStringList{"50"});
        QCOMPARE(StoredDay(), QStringLiteral("2010/3/11"));
        QVERIFY(QFile::exists(tFile));
        // Limited to the fixture's 1000 records, because whether a print error written during the
        // close is exported as well depends on timing.
        QCOMPARE(tessel::test::QueryRows(RecordDb(), "Select count(*) from Diagnosis_Table where DiagnosisId <= 1000 "
                                                     "and Export = 1"),
                 QStringList{"1000"});
    }
};

QTEST_MAIN(TestBusinessDay)
#include "tst_business_day.moc"
