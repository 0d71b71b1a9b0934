// The backup folders' one queue, as the main window uses it: the quota's
// bookkeeping and removals, the moves into a backup, the return of an order
// from a backup and the start's resume run one after the other in the order
// asked, whatever the threads' timing. Each interleaving is forced by
// holding one job at a step (a hook) while the other is asked for.

#include "BackupSteps.h"
#include "CKvMonScene5.h"
#include "C837MiniLab.h"
#include "CMonitorThread.h"
#include "CMoveFileThread.h"
#include "IntakeTestSupport.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "MinilabWork.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessel::test;
using namespace tessel::intake;

namespace {

qint64 SizeOf(const QString& strXml, const QString& strFolder)
{
    qint64 ll = QFileInfo(strXml).size();
    for (const QFileInfo& file : QDir(strFolder).entryInfoList(QDir::Files))
        ll += file.size();
    return ll;
}

// The size the books count for an order whose order file holds its
// request's id: the order file with the count's mark (the id) written into
// it, and the plain files of strFolder.
qint64 CountedSize(const QString& strXml, const QString& strFolder)
{
    QTemporaryDir marked;
    const QString strCopy = marked.filePath("order.xml");
    CKVTool5 tool;
    QString strId;
    tool.ReadProfile("MinilabKiosk", "MoveId", strId, QString(), strXml);
    if (!QFile::copy(strXml, strCopy) || !tool.WriteProfile("MinilabKiosk", "Counted", strId, strCopy))
        return -1;
    return SizeOf(strCopy, strFolder);
}

class QueueStation : public C837MiniLab
{
public:
    QueueStation() : C837MiniLab(0, 0, QString())
    {
        if (m_pMonitorThread)
            m_pMonitorThread->Stop();
    }
    ~QueueStation() override
    {
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
    }
    QString Incoming() const { return m_setting.m_strIncomeImgFolder; }
    QString Jobs() const { return m_setting.m_strPrintJobTempFolder; }
    QString Process() const { return m_setting.m_strProcessImgFolder; }
    const QList<MINILAB_WORK_INFO*>& Works() const { return m_lstEditWorks; }
    void SetQuota(int64_t llBytes) { m_setting.m_llMaxProcessDiskSpace = llBytes; }
    void Restore() { RestoreUnfinishedWorks(); }
    // An order as the copy thread leaves it in the print-job folder.
    QString Records() const { return m_strDataFolder; }
    QString Arrive(const QString& strData, const QString& strBarcode = QString())
    {
        KioskJob job;
        job.pictures = {KioskPicture{strData + "_1.jpg"}, KioskPicture{strData + "_2.jpg"}};
        ProfileKeys extra;
        if (!strBarcode.isEmpty())
            extra.append({"Barcode", strBarcode});
        return MakeKioskUpload(Jobs(), strData, {job}, extra);
    }
    // The delay before thumbnails not written are tried again.
    void ShortenThumbRetry(int iMs) { BackupQueue()->SetThumbRetryDelay(iMs); }
    // Brings a backed-up order back into the print-job folder as the
    // backup dialog does, without loading it.
    bool ReturnOnly(const QString& strXml, QString* pstrWhy)
    {
        QString strNew;
        return BackupQueue()->ReturnOrder(strXml, Jobs(), "2", &strNew, pstrWhy);
    }
    // The backup work asked so far is done (or none was asked).
    bool BackupWorkDone() const { return !m_pMoveThread || m_pMoveThread->PendingJobs() == 0; }
    const QStringList& OfferedOrders() const { return m_lstWaitOrderXml; }
    // The quit's stop of the backup work.
    void StopBackupWork()
    {
        if (m_pMoveThread)
            m_pMoveThread->StopAndWait(10000);
    }
};

// A backed-up order of the backup folder, recorded in its ring at entry
// iEntry; its size.
qint64 BackedUp(const QString& strBackup, const QString& strName, ProfileSections* pRing, int iEntry)
{
    KioskJob job;
    job.pictures = {KioskPicture{strName + "_1.jpg"}};
    const QString strXml = MakeKioskUpload(strBackup, strName, {job}, {}, 256);
    const qint64 ll = SizeOf(strXml, strBackup + "/" + strName);
    pRing->append({QString::number(iEntry), {{"FolderSize", QString::number(ll)}, {"KioskFolderName", strName}}});
    return ll;
}

// Backs up the orders of lstNames (oldest first) into strBackup, a backup
// folder of strProcess, and writes the books that count them: the backup's
// ring and the processing folder's total. Their sizes go to pSizes in the
// same order; false when a books file could not be written.
bool BackedUpWithBooks(const QString& strProcess, const QString& strBackup, const QStringList& lstNames,
                       QList<qint64>* pSizes)
{
    QDir().mkpath(strBackup + "/xml");
    ProfileSections ring;
    qint64 llSum = 0;
    for (int i = 0; i < lstNames.size(); ++i) {
        pSizes->append(BackedUp(strBackup, lstNames.at(i), &ring, i));
        llSum += pSizes->last();
    }
    ring.prepend({"Info", {{"JobQueueIndex", QString::number(lstNames.size())}, {"JobReplaceIndex", "0"}}});
    return WriteProfileFile(strBackup + "/DiskSpace.xml", ring) &&
           WriteProfileFile(strProcess + "/DiskSpace.xml", {{"Info", {{"DiskSpaceSum", QString::number(llSum)}}}});
}

// Holds the backup work at one step until a condition the test names is
// met, and records every step.
class StepHold
{
public:
    struct Event
    {
        BackupStep step;
        QString strWhat;
        int iAhead;
    };
    // Holds at the first step `hold` whose text ends with strHoldWhat until
    // release(events) gives true (checked at every later step).
    StepHold(BackupStep hold, const QString& strHoldWhat, std::function<bool(const QList<Event>&)> release)
        : m_hold(hold), m_strHoldWhat(strHoldWhat), m_release(std::move(release))
    {
        SetBackupStepHook([this](BackupStep step, const QString& strWhat, int iAhead) { Reached(step, strWhat, iAhead); });
    }
    ~StepHold() { SetBackupStepHook({}); }
    bool Held() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bHeld;
    }
    bool TimedOut() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bTimedOut;
    }
    QList<Event> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lstEvents;
    }
    // Called on the thread that reaches the step held, once, before it waits.
    std::function<void()> onHeld;

private:
    void Reached(BackupStep step, const QString& strWhat, int iAhead)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_lstEvents.append({step, strWhat, iAhead});
        m_changed.notify_all();
        if (step != m_hold || m_bHeld || !strWhat.endsWith(m_strHoldWhat))
            return;
        m_bHeld = true;
        if (onHeld) {
            lock.unlock();
            onHeld();
            lock.lock();
        }
        // A broken queue must not hang the test: the hold gives up after a
        // long while and the test fails on it.
        if (!m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_release(m_lstEvents); }))
            m_bTimedOut = true;
    }

    BackupStep m_hold;
    QString m_strHoldWhat;
    std::function<bool(const QList<Event>&)> m_release;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Event> m_lstEvents;
    bool m_bHeld = false;
    bool m_bTimedOut = false;
};

// Whether a step whose text holds strWhat (a path) was reached.
bool Seen(const QList<StepHold::Event>& events, BackupStep step, const QString& strWhatEnd, int iMinAhead = 0)
{
    for (const StepHold::Event& e : events)
        if (e.step == step && e.strWhat.contains(strWhatEnd) && e.iAhead >= iMinAhead)
            return true;
    return false;
}


// Where the backup's books and folders disagree (empty when they agree):
// an order still on its way, a total that is not the sum of the sizes its
// rings hold, a backed-up order that no ring entry names, an entry naming
// an order that is gone.
QString BooksDisagree(const QString& strJobs, const QString& strProcess)
{
    QStringList lst;
    for (const QString& strName : QDir(strJobs + "/xml").entryList({"*.xml"}, QDir::Files)) {
        const QString strTo = ProfileValue(strJobs + "/xml/" + strName, "MinilabKiosk", "MoveTo");
        if (strTo != "<none>" && !strTo.isEmpty())
            lst << strName + " is still on its way to " + strTo;
    }
    qint64 llRings = 0;
    for (const char* pszBackup : {"/BackupJobClose", "/BackupJobPrinted"}) {
        const QString strBackup = strProcess + pszBackup;
        const QString strRing = strBackup + "/DiskSpace.xml";
        QSet<QString> setNamed;
        if (QFileInfo::exists(strRing)) {
            const int iQueue = ProfileValue(strRing, "Info", "JobQueueIndex").toInt();
            const int iReplace = ProfileValue(strRing, "Info", "JobReplaceIndex").toInt();
            for (int n = iReplace; n != iQueue; n = (n + 1) % 5000) {
                const QString strSize = ProfileValue(strRing, QString::number(n), "FolderSize");
                llRings += strSize == "<none>" ? 0 : strSize.toLongLong();
                const QString strName = ProfileValue(strRing, QString::number(n), "KioskFolderName");
                if (strName == "<none>" || strName.isEmpty())
                    continue;
                setNamed.insert(strName);
                if (!QFileInfo::exists(strBackup + "/" + strName) && !QFileInfo::exists(strBackup + "/xml/" + strName + ".xml"))
                    lst << QString("entry %1 of %2 names %3, which is gone").arg(n).arg(pszBackup, strName);
            }
        }
        for (const QString& strName : QDir(strBackup).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (strName != "xml" && strName != "png" && !setNamed.contains(strName))
                lst << QString("%1 of %2 is in no ring entry").arg(strName, pszBackup);
    }
    const QString strSum = ProfileValue(strProcess + "/DiskSpace.xml", "Info", "DiskSpaceSum");
    if ((strSum == "<none>" ? 0 : strSum.toLongLong()) != llRings)
        lst << QString("the total is %1, its rings hold %2").arg(strSum).arg(llRings);
    return lst.join("; ");
}

// The names the live entries of a ring give, oldest first.
QStringList RingNames(const QString& strBackup)
{
    const QString strRing = strBackup + "/DiskSpace.xml";
    QStringList lst;
    const int iQueue = ProfileValue(strRing, "Info", "JobQueueIndex").toInt();
    const int iReplace = ProfileValue(strRing, "Info", "JobReplaceIndex").toInt();
    for (int n = iReplace; n != iQueue; n = (n + 1) % 5000) {
        const QString strName = ProfileValue(strRing, QString::number(n), "KioskFolderName");
        if (strName != "<none>" && !strName.isEmpty())
            lst << strName;
    }
    return lst;
}

bool SetFolderTime(const QString& strFolder, qint64 llSecondsAgo)
{
    const QDateTime when = QDateTime::currentDateTime().addSecs(-llSecondsAgo);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = when.toSecsSinceEpoch();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, QFile::encodeName(strFolder).constData(), times, 0) == 0;
}

// The child that a crash test ends at a step: a station that backs up the
// order "ord" into BackupJobClose with the quota given, killed the n-th
// time it reaches the step (a step of this order's move, or a removal).
int RunCrashChild()
{
    const BackupStep step = BackupStep(qEnvironmentVariableIntValue("TESSEL_CRASH_STEP"));
    const int iAt = qEnvironmentVariableIntValue("TESSEL_CRASH_AT");
    std::atomic<int> iSeen{0};
    SetBackupStepHook([step, iAt, &iSeen](BackupStep s, const QString& strWhat, int) {
        const bool bOurs = s == BackupStep::QuotaRemoval || s == BackupStep::QuotaRemoved ||
                           strWhat.endsWith("/xml/ord.xml") || strWhat.contains("/ord/") ||
                           strWhat.contains("/ord_2/");
        if (s == step && bOurs && ++iSeen == iAt)
            ::kill(::getpid(), SIGKILL);
    });
    MessageRecorderScope messages;
    QueueStation station;
    station.SetQuota(qEnvironmentVariable("TESSEL_CRASH_QUOTA").toLongLong());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QString xml = station.Jobs() + "/xml/ord.xml";
    const QString backup = station.Process() + "/BackupJobClose";
    station.moveXmlToFolder(xml, backup, false);
    QDeadlineTimer deadline(30000);
    // The order file's name in the backup (another order may have its own).
    const QString backedUp = backup + "/xml/" + qEnvironmentVariable("TESSEL_CRASH_BACKUP_NAME", "ord.xml");
    while (!deadline.hasExpired() && (QFileInfo::exists(xml) || !QFileInfo::exists(backedUp)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return QFileInfo::exists(xml) ? 2 : 0;
}

} // namespace

class TestIntakeBackupQueue : public QObject
{
    Q_OBJECT
    MessageRecorderScope m_messages;

private slots:
    void init();
    void resumeWaitsForTheQuotaJob();
    void returnIsNotCutByTheQuotaRemovals();
    void countedOnceAcrossACrash_data();
    void countedOnceAcrossACrash();
    void keptBesideAcrossACrash_data();
    void keptBesideAcrossACrash();
    void returnedOrderLeavesTheBooks();
    void returnedOrderStaysBack_data();
    void returnedOrderStaysBack();
    void backupsMadeWithoutTheQuotaAreCounted();
    void thumbnailsWrittenLaterInTheRun_data();
    void thumbnailsWrittenLaterInTheRun();
    void thumbnailsWrittenAtTheStart();
    void stopLeavesQueuedWorkForTheNextStart();
};

void TestIntakeBackupQueue::init()
{
    const QString home = qEnvironmentVariable("TESSEL_TEST_HOME");
    QVERIFY(!home.isEmpty());
    for (const char* place : {"/data", "/shared", "/victim"})
        QDir(home + place).removeRecursively();
    SetBackupStepHook({});
}

// The operator's request to back up an order is counted before the start's
// resume of the same order (its order file names the backup from the
// request on) moves it: the resume waits in the one queue. The quota job is
// held as it begins; the resume is asked for then, and the hold lets go
// once the resume is queued behind it (or, where the two do not share one
// queue, once the resume's move has ended).
void TestIntakeBackupQueue::resumeWaitsForTheQuotaJob()
{
    QueueStation station;
    const QString backup = station.Process() + "/BackupJobClose";
    QList<qint64> sizes;
    QVERIFY(BackedUpWithBooks(station.Process(), backup, {"old"}, &sizes));
    const qint64 llOld = sizes.at(0);
    const QString xml = station.Arrive("ord");
    const qint64 llOrd = SizeOf(xml, station.Jobs() + "/ord");
    station.SetQuota(llOld + llOrd - 1);
    StepHold hold(BackupStep::CountBegin, "/xml/ord.xml", [](const QList<StepHold::Event>& events) {
        return Seen(events, BackupStep::Queued, QString(), 1) || Seen(events, BackupStep::MoveEnded, "/xml/ord.xml");
    });
    station.moveXmlToFolder(xml, backup, false);
    QTRY_VERIFY_WITH_TIMEOUT(hold.Held(), 10000);
    station.Restore();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(backup + "/xml/ord.xml") && !QFileInfo::exists(xml) &&
                                 !QFileInfo::exists(station.Jobs() + "/ord"),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(backup + "/old"), 10000);
    QVERIFY(!hold.TimedOut());
    QVERIFY(!QFileInfo::exists(backup + "/xml/old.xml"));
    QCOMPARE(ProfileValue(backup + "/DiskSpace.xml", "1", "KioskFolderName"), QString("ord"));
    QVERIFY(ProfileValue(backup + "/DiskSpace.xml", "1", "FolderSize").toLongLong() >= llOrd);
    QTRY_COMPARE_WITH_TIMEOUT(ProfileValue(station.Process() + "/DiskSpace.xml", "Info", "DiskSpaceSum"),
                              ProfileValue(backup + "/DiskSpace.xml", "1", "FolderSize"), 10000);
}

// The return of a backed-up order runs whole before the quota's removals
// asked for while it runs: its pictures are not deleted under it, and no
// order file of one key is left in the print-job folder. The return is held
// after its first file; the quota's job for another order (which would free
// the returned one) is asked for then, and the hold lets go once that job
// is queued behind the return (or, where the two do not share one queue,
// once the removal is done).
void TestIntakeBackupQueue::returnIsNotCutByTheQuotaRemovals()
{
    QueueStation station;
    const QString backup = station.Process() + "/BackupJobClose";
    QList<qint64> sizes;
    QVERIFY(BackedUpWithBooks(station.Process(), backup, {"back", "keep"}, &sizes));
    const qint64 llBack = sizes.at(0);
    const qint64 llKeep = sizes.at(1);
    // A picture more for "back", so that its return has files after its
    // first.
    QVERIFY(QFile::copy(backup + "/back/back_1.jpg", backup + "/back/back_2.jpg"));
    const QString xml = station.Arrive("ord");
    const qint64 llOrd = SizeOf(xml, station.Jobs() + "/ord");
    // "ord" fits once one byte is freed.
    station.SetQuota(llBack + llKeep + llOrd - 1);
    StepHold hold(BackupStep::MoveFileMoved, "/back/back_1.jpg", [](const QList<StepHold::Event>& events) {
        return Seen(events, BackupStep::Queued, "/xml/ord.xml", 1) || Seen(events, BackupStep::QuotaRemoved, "/back");
    });
    hold.onHeld = [&station, xml, backup] {
        PostCall(&station, [&station, xml, backup] { station.moveXmlToFolder(xml, backup, false); });
    };
    station.loadOXM({{backup + "/xml/back.xml", {}}}, 2);
    QVERIFY(hold.Held());
    QVERIFY(!hold.TimedOut());
    // The order came back whole and was loaded.
    const QString back = station.Jobs() + "/xml/back.xml";
    QCOMPARE(FilesBelow(station.Jobs() + "/back"), QStringList({"back_1.jpg", "back_2.jpg"}));
    QCOMPARE(ProfileValue(back, "JobInfo", "Data_Folder"), QString("back"));
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(station.Works().first()->strOrderXml, back);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(backup + "/xml/ord.xml") && !QFileInfo::exists(xml), 10000);
    QCOMPARE(FilesBelow(backup + "/keep"), QStringList({"keep_1.jpg"}));
}


// A station killed at each step of a backup move with the quota on (the
// child process), then started again: the books agree with the backup.
void TestIntakeBackupQueue::countedOnceAcrossACrash_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("at");
    QTest::newRow("counting begins") << int(BackupStep::CountBegin) << 1;
    QTest::newRow("before the old order's removal") << int(BackupStep::QuotaRemoval) << 1;
    QTest::newRow("after the old order's removal") << int(BackupStep::QuotaRemoved) << 1;
    QTest::newRow("ring written") << int(BackupStep::RingWritten) << 1;
    QTest::newRow("total written") << int(BackupStep::TotalWritten) << 1;
    QTest::newRow("mark written") << int(BackupStep::MarkWritten) << 1;
    QTest::newRow("move begins") << int(BackupStep::MoveBegin) << 1;
    QTest::newRow("first file moved") << int(BackupStep::MoveFileMoved) << 1;
    QTest::newRow("move ended") << int(BackupStep::MoveEnded) << 1;
}

void TestIntakeBackupQueue::countedOnceAcrossACrash()
{
    QFETCH(int, step);
    QFETCH(int, at);
    QString strJobs, strProcess;
    {
        QueueStation station;
        strJobs = station.Jobs();
        strProcess = station.Process();
        station.Arrive("ord");
    }
    const QString backup = strProcess + "/BackupJobClose";
    QList<qint64> sizes;
    QVERIFY(BackedUpWithBooks(strProcess, backup, {"old"}, &sizes));
    const qint64 llOld = sizes.at(0);
    const qint64 llOrd = SizeOf(strJobs + "/xml/ord.xml", strJobs + "/ord");
    const qint64 llQuota = llOld + llOrd - 1;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSEL_CRASH_CHILD", "1");
    env.insert("TESSEL_CRASH_STEP", QString::number(step));
    env.insert("TESSEL_CRASH_AT", QString::number(at));
    env.insert("TESSEL_CRASH_QUOTA", QString::number(llQuota));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(child.waitForFinished(60000));
    {
        QueueStation station;
        station.SetQuota(llQuota);
        QTRY_COMPARE_WITH_TIMEOUT(BooksDisagree(strJobs, strProcess), QString(), 15000);
        QVERIFY(QFileInfo::exists(backup + "/xml/ord.xml"));
        QCOMPARE(RingNames(backup), QStringList{"ord"});
    }
}

// An order brought back from a backup leaves its ring and the total.
// Another kiosk's order under the names of a backed-up order (order file
// ord.xml, data folder ord), its station killed at each step of its move
// into the backup beside it, then started again: the move is taken up at
// the place it began (ord_2.xml with its pictures in ord_2), the earlier
// order is untouched, and the books agree with the backup.
void TestIntakeBackupQueue::keptBesideAcrossACrash_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("counting begins") << int(BackupStep::CountBegin);
    QTest::newRow("ring written") << int(BackupStep::RingWritten);
    QTest::newRow("mark written") << int(BackupStep::MarkWritten);
    QTest::newRow("move begins") << int(BackupStep::MoveBegin);
    QTest::newRow("first file moved") << int(BackupStep::MoveFileMoved);
    QTest::newRow("move ended") << int(BackupStep::MoveEnded);
}

void TestIntakeBackupQueue::keptBesideAcrossACrash()
{
    QFETCH(int, step);
    QString strJobs, strProcess;
    QStringList pictures;
    {
        QueueStation station;
        strJobs = station.Jobs();
        strProcess = station.Process();
        const QString strXml = station.Arrive("ord");
        QVERIFY(CKVTool5().WriteProfile("JobInfo", "KioskName", "Kiosk2", strXml));
        pictures = QDir(strJobs + "/ord").entryList(QDir::Files, QDir::Name);
    }
    const QString backup = strProcess + "/BackupJobClose";
    QList<qint64> sizes;
    QVERIFY(BackedUpWithBooks(strProcess, backup, {"ord"}, &sizes));
    QMap<QString, QByteArray> earlier;
    for (const QString& strFile : {backup + "/xml/ord.xml", backup + "/ord/ord_1.jpg"}) {
        QFile file(strFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        earlier.insert(strFile, file.readAll());
    }
    QMap<QString, QByteArray> sent;
    for (const QString& strName : pictures) {
        QFile file(strJobs + "/ord/" + strName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        sent.insert(strName, file.readAll());
    }
    const qint64 llQuota = int64_t(1) << 30;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSEL_CRASH_CHILD", "1");
    env.insert("TESSEL_CRASH_STEP", QString::number(step));
    env.insert("TESSEL_CRASH_AT", "1");
    env.insert("TESSEL_CRASH_QUOTA", QString::number(llQuota));
    env.insert("TESSEL_CRASH_BACKUP_NAME", "ord_2.xml");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    {
        QueueStation station;
        station.SetQuota(llQuota);
        QTRY_COMPARE_WITH_TIMEOUT(BooksDisagree(strJobs, strProcess), QString(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(station.BackupWorkDone(), 15000);
        QCOMPARE(RingNames(backup), (QStringList{"ord", "ord_2"}));
    }
    QVERIFY(!QFileInfo::exists(strJobs + "/xml/ord.xml"));
    QVERIFY(!QFileInfo::exists(strJobs + "/ord"));
    QCOMPARE(ProfileValue(backup + "/xml/ord_2.xml", "JobInfo", "Data_Folder"), QString("ord_2"));
    QCOMPARE(QDir(backup + "/ord_2").entryList(QDir::Files, QDir::Name), pictures);
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        QFile file(backup + "/ord_2/" + it.key());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == it.value(), qPrintable(it.key()));
    }
    QCOMPARE(QDir(backup + "/ord").entryList(QDir::Files, QDir::Name), QStringList{"ord_1.jpg"});
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        QFile file(it.key());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == it.value(), qPrintable(it.key()));
    }
}

void TestIntakeBackupQueue::returnedOrderLeavesTheBooks()
{
    QueueStation station;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(station.BackupWorkDone(), 10000);
    const QString backup = station.Process() + "/BackupJobClose";
    QList<qint64> sizes;
    QVERIFY(BackedUpWithBooks(station.Process(), backup, {"back", "keep"}, &sizes));
    const qint64 llBack = sizes.at(0);
    const qint64 llKeep = sizes.at(1);
    station.SetQuota(llBack + llKeep);
    station.loadOXM({{backup + "/xml/back.xml", {}}}, 2);
    QCOMPARE(station.Works().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(BooksDisagree(station.Jobs(), station.Process()), QString(), 10000);
    QCOMPARE(RingNames(backup), QStringList{"keep"});
    QCOMPARE(ProfileValue(station.Process() + "/DiskSpace.xml", "Info", "DiskSpaceSum"), QString::number(llKeep));
    // Backed up again, it is counted afresh, and the quota removes the
    // oldest order ("keep"), not its new copy.
    const qint64 llBackNow = SizeOf(station.Jobs() + "/xml/back.xml", station.Jobs() + "/back");
    station.SetQuota(llBackNow + llKeep - 1);
    station.moveXmlToFolder(station.Jobs() + "/xml/back.xml", backup, false);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(backup + "/xml/back.xml") && !QFileInfo::exists(station.Jobs() + "/back"),
                             10000);
    QTRY_COMPARE_WITH_TIMEOUT(BooksDisagree(station.Jobs(), station.Process()), QString(), 10000);
    QCOMPARE(RingNames(backup), QStringList{"back"});
    QCOMPARE(FilesBelow(backup + "/back"), QStringList{"back_1.jpg"});
}

// An order backed up as the station does it (its request, its count and
// its move), then brought back and not made a work: the station ends
// before its load, or its load is refused (a picture damaged since). The
// next start does not move it into its backup again nor count it again;
// it offers it again.
void TestIntakeBackupQueue::returnedOrderStaysBack_data()
{
    QTest::addColumn<QString>("load");
    QTest::newRow("not loaded") << "none";
    QTest::newRow("its load refused") << "refused";
}

void TestIntakeBackupQueue::returnedOrderStaysBack()
{
    QFETCH(QString, load);
    const int64_t llQuota = int64_t(1) << 40;
    QString strJobs, strProcess, strBackup;
    qint64 llKeep = 0;
    {
        QueueStation station;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(station.BackupWorkDone(), 10000);
        QVERIFY(MakeRecordsDatabase(station.Records()));
        strJobs = station.Jobs();
        strProcess = station.Process();
        strBackup = strProcess + "/BackupJobClose";
        QList<qint64> sizes;
        QVERIFY(BackedUpWithBooks(strProcess, strBackup, {"keep"}, &sizes));
        llKeep = sizes.at(0);
        station.SetQuota(llQuota);
        const QString xml = station.Arrive("back");
        station.moveXmlToFolder(xml, strBackup, false);
        QTRY_VERIFY_WITH_TIMEOUT(station.BackupWorkDone() && QFileInfo::exists(strBackup + "/xml/back.xml"), 10000);
        QCOMPARE(RingNames(strBackup), QStringList({"keep", "back"}));
        QCOMPARE(ProfileValue(strBackup + "/xml/back.xml", "MinilabKiosk", "MoveTo"), strBackup);
        if (load == "refused") {
            QFile picture(strBackup + "/back/back_1.jpg");
            QVERIFY(picture.resize(picture.size() / 2));
            station.loadOXM({{strBackup + "/xml/back.xml", {}}}, 2);
            QVERIFY(station.Works().isEmpty());
            QVERIFY2(DiagnosisNotes(station.Records()).join("\n").contains("was refused"),
                     qPrintable(DiagnosisNotes(station.Records()).join("\n")));
        } else {
            QString why;
            QVERIFY2(station.ReturnOnly(strBackup + "/xml/back.xml", &why), qPrintable(why));
        }
        QVERIFY(QFileInfo::exists(strJobs + "/xml/back.xml"));
        QCOMPARE(RingNames(strBackup), QStringList{"keep"});
        QCOMPARE(BooksDisagree(strJobs, strProcess), QString());
    }
    QueueStation station;
    station.SetQuota(llQuota);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(station.BackupWorkDone(), 10000);
    QCOMPARE(RingNames(strBackup), QStringList{"keep"});
    QCOMPARE(ProfileValue(strProcess + "/DiskSpace.xml", "Info", "DiskSpaceSum"), QString::number(llKeep));
    QVERIFY(QFileInfo::exists(strJobs + "/xml/back.xml"));
    QCOMPARE(FilesBelow(strJobs + "/back"), QStringList({"back_1.jpg", "back_2.jpg"}));
    QVERIFY(!QFileInfo::exists(strBackup + "/xml/back.xml"));
    QVERIFY(!QFileInfo::exists(strBackup + "/back"));
    QCOMPARE(BooksDisagree(strJobs, strProcess), QString());
    QVERIFY(station.OfferedOrders().contains(strJobs + "/xml/back.xml"));
}

// Orders backed up while the quota was off are counted at the next start
// with the quota on, oldest first by their folders' times, and the quota
// removes the oldest of them.
void TestIntakeBackupQueue::backupsMadeWithoutTheQuotaAreCounted()
{
    QString strJobs, strProcess;
    {
        QueueStation station;
        strJobs = station.Jobs();
        strProcess = station.Process();
    }
    const QString backup = strProcess + "/BackupJobPrinted";
    QDir().mkpath(backup + "/xml");
    ProfileSections unused;
    qint64 llEach = 0;
    for (const QString& strName : {QString("newest"), QString("oldest"), QString("middle")})
        llEach = qMax(llEach, BackedUp(backup, strName, &unused, 0));
    QVERIFY(SetFolderTime(backup + "/oldest", 3000));
    QVERIFY(SetFolderTime(backup + "/middle", 2000));
    QVERIFY(SetFolderTime(backup + "/newest", 1000));
    QueueStation station;
    station.SetQuota(2 * llEach + 10);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(backup + "/oldest"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(BooksDisagree(strJobs, strProcess), QString(), 10000);
    QCOMPARE(RingNames(backup), QStringList({"middle", "newest"}));
    QVERIFY(!QFileInfo::exists(backup + "/xml/oldest.xml"));
    QVERIFY(QFileInfo::exists(backup + "/xml/middle.xml"));
}

// A printed scene whose thumbnail cannot be written at the move (a folder
// in its way) is tried again after the queue's delay in the same run:
// written once the way is clear, else named in one diagnosis row.
void TestIntakeBackupQueue::thumbnailsWrittenLaterInTheRun_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::newRow("the way cleared") << true;
    QTest::newRow("still in the way") << false;
}

void TestIntakeBackupQueue::thumbnailsWrittenLaterInTheRun()
{
    QFETCH(bool, cleared);
    QueueStation station;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(station.BackupWorkDone(), 10000);
    QVERIFY(MakeRecordsDatabase(station.Records()));
    station.ShortenThumbRetry(50);
    const QString backup = station.Process() + "/BackupJobPrinted";
    const QString xml = station.Arrive("ord", "BC");
    QVERIFY(MakeSceneFile(station.Jobs() + "/ord/1.kvs", 60, 40));
    const QString info = station.Process() + "/PrintedInfo/ord.xml";
    QVERIFY(WriteProfileFile(info, {{"FinishPrinted", {{"1.kvs", "1"}}}}));
    const QString png = backup + "/png/BC/1.png";
    QVERIFY(QDir().mkpath(png));
    std::atomic<int> iMoves{0};
    SetBackupStepHook([&iMoves, png, cleared](BackupStep step, const QString& strWhat, int) {
        if (step == BackupStep::MoveEnded && strWhat.endsWith("/xml/ord.xml") && ++iMoves == 1 && cleared)
            QDir().rmdir(png);
    });
    const auto unhook = qScopeGuard([] { SetBackupStepHook({}); });
    station.moveXmlToFolder(xml, backup, true);
    if (cleared) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(png).isFile() && !QFileInfo::exists(xml), 10000);
        QCOMPARE(QImage(png).size(), QSize(60, 40));
        QVERIFY(!QFileInfo::exists(info));
        QCOMPARE(FilesBelow(backup + "/ord"), QStringList({"1.kvs", "ord_1.jpg", "ord_2.jpg"}));
        QCOMPARE(DiagnosisNotes(station.Records()), QStringList());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(DiagnosisNotes(station.Records()).size(), 1, 10000);
        QVERIFY2(DiagnosisNotes(station.Records()).at(0).contains(png), qPrintable(DiagnosisNotes(station.Records()).at(0)));
        QCOMPARE(iMoves.load(), 2);
        QVERIFY(QFileInfo::exists(info));
        QCOMPARE(FilesBelow(station.Jobs() + "/ord"), QStringList{"1.kvs"});
    }
}

// Thumbnails that a run could not write are written at the next start: the
// start keeps their printed-information record and takes the move up again.
void TestIntakeBackupQueue::thumbnailsWrittenAtTheStart()
{
    QString strJobs, strProcess;
    {
        QueueStation station;
        strJobs = station.Jobs();
        strProcess = station.Process();
        station.Arrive("ord", "BC");
    }
    const QString backup = strProcess + "/BackupJobPrinted";
    const QString xml = strJobs + "/xml/ord.xml";
    QVERIFY(MakeSceneFile(strJobs + "/ord/1.kvs", 60, 40));
    const QString info = strProcess + "/PrintedInfo/ord.xml";
    QVERIFY(WriteProfileFile(info, {{"FinishPrinted", {{"1.kvs", "1"}}}}));
    const QString png = backup + "/png/BC/1.png";
    QVERIFY(QDir().mkpath(png));
    // The run that ended: the order on its way with thumbnails, one of
    // them not written.
    CKVTool5 tool;
    QVERIFY(tool.WriteProfiles({{"MinilabKiosk", "MoveTo", backup}, {"MinilabKiosk", "MoveThumbs", "1"}}, xml));
    QString strNew;
    QVERIFY(MoveKioskOrder(xml, backup, &strNew, true));
    QVERIFY(QFileInfo::exists(info));
    QCOMPARE(FilesBelow(strJobs + "/ord"), QStringList{"1.kvs"});
    QVERIFY(QDir().rmdir(png));
    QueueStation station;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(png).isFile() && !QFileInfo::exists(xml), 10000);
    QCOMPARE(QImage(png).size(), QSize(60, 40));
    QVERIFY(!QFileInfo::exists(info));
    QCOMPARE(FilesBelow(backup + "/ord"), QStringList({"1.kvs", "ord_1.jpg", "ord_2.jpg"}));
}

// A station that ends while the quota's removals run stops them between
// files and leaves the moves not begun for its next start, which counts and
// moves them.
void TestIntakeBackupQueue::stopLeavesQueuedWorkForTheNextStart()
{
    QString strJobs, strProcess;
    qint64 llOrders = 0, llOld = 0;
    const QString strHold = "/BackupJobClose/old0";
    {
        QueueStation station;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The start's own backup work (the total summed again, the books
        // settled) ends before the old orders are made, which it would
        // otherwise meet half-written.
        QTRY_VERIFY_WITH_TIMEOUT(station.BackupWorkDone(), 10000);
        strJobs = station.Jobs();
        strProcess = station.Process();
        const QString backup = strProcess + "/BackupJobClose";
        QList<qint64> sizes;
        QVERIFY(BackedUpWithBooks(strProcess, backup, {"old0", "old1", "old2"}, &sizes));
        for (qint64 ll : sizes)
            llOld += ll;
        QStringList lstXml;
        for (const char* pszName : {"ord1", "ord2", "ord3"}) {
            lstXml << station.Arrive(pszName);
            llOrders += SizeOf(lstXml.last(), strJobs + "/" + pszName);
        }
        // The first order needs every old order removed.
        station.SetQuota(llOrders);
        StepHold hold(BackupStep::QuotaRemoval, strHold, [](const QList<StepHold::Event>& events) {
            return Seen(events, BackupStep::Stopping, QString());
        });
        for (const QString& strXml : lstXml)
            station.moveXmlToFolder(strXml, backup, false);
        QTRY_VERIFY_WITH_TIMEOUT(hold.Held(), 10000);
        station.StopBackupWork();
        QVERIFY(!hold.TimedOut());
        // The removals stopped between files; none of the moves was made.
        QVERIFY(QFileInfo::exists(backup + "/old1"));
        QVERIFY(QFileInfo::exists(backup + "/old2"));
        for (const QString& strXml : lstXml)
            QVERIFY2(QFileInfo::exists(strXml), qPrintable(strXml));
    }
    // The orders as the next start counts them (their order files name
    // their backup now, and take the count's mark): all three fit.
    llOrders = 0;
    for (const char* pszName : {"ord1", "ord2", "ord3"})
        llOrders += CountedSize(strJobs + "/xml/" + pszName + ".xml", strJobs + "/" + pszName);
    QueueStation station;
    station.SetQuota(llOrders);
    QTRY_COMPARE_WITH_TIMEOUT(BooksDisagree(strJobs, strProcess), QString(), 15000);
    QCOMPARE(RingNames(strProcess + "/BackupJobClose"), QStringList({"ord1", "ord2", "ord3"}));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TESSEL_CRASH_CHILD")) {
        QApplication app(argc, argv);
        return RunCrashChild();
    }
    QApplication app(argc, argv);
    TestIntakeBackupQueue test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_intake_backup_queue.moc"
