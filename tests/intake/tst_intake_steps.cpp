// The intake's steps that rename several files, cut short by a kill: a
// re-send's copy put in place, a loaded upload taken out of the incoming
// folder, an earlier backup replaced. A child station runs the step and is
// killed (SIGKILL, as a power cut or kill -9 leaves it) at one of its
// renames; the next start of the station finds the order whole, as it was
// or as the step makes it, with nothing left beside it. Also the put-backs
// of a step that fails, and the removal of the other order files a copy
// took in only as they were compared.

#include "BackupBooks.h"
#include "BackupSteps.h"
#include "C837MiniLab.h"
#include "CCopyThread.h"
#include "CMonitorThread.h"
#include "FileSizeLimit.h"
#include "CopyPlacement.h"
#include "IntakeTestSupport.h"
#include "KVTool5.h"
#include "MinilabWork.h"
#include "KioskOrder.h"
#include "KioskOrders.h"
#include "KioskPaths.h"
#include "TestSupport.h"
#include "PromptLayer.h"
#include "StepJournal.h"
#include "UploadRemoval.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <memory>

#include <csignal>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

using namespace tessel::test;
using namespace tessel::intake;

namespace {

class StepStation : public C837MiniLab
{
public:
    // Without bWatch the monitor is stopped, so that the files a test writes
    // into the incoming folder are not copied behind its back.
    explicit StepStation(bool bWatch = false) : C837MiniLab(0, 0, QString())
    {
        if (!bWatch && m_pMonitorThread)
            m_pMonitorThread->Stop();
    }
    CCopyThread* Copy() const { return m_pCopyThread; }
    const QStringList& CopiedOrders() const { return m_lstWaitOrderXml; }
    QString Incoming() const { return m_setting.m_strIncomeImgFolder; }
    QString Jobs() const { return m_setting.m_strPrintJobTempFolder; }
    QString Process() const { return m_setting.m_strProcessImgFolder; }
    QString Records() const { return m_strDataFolder; }
    ~StepStation() override
    {
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
    }
};

struct Folders
{
    QString strIncoming, strJobs, strProcess, strRecords;
};

Folders StationFolders()
{
    StepStation station;
    return {station.Incoming(), station.Jobs(), station.Process(), station.Records()};
}

// Every entry below a folder, hidden ones too: files by their bytes,
// folders as "<folder>".
QMap<QString, QByteArray> Entries(const QString& strFolder)
{
    QMap<QString, QByteArray> map;
    QDirIterator it(strFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strPath = it.next();
        const QString strName = strPath.mid(strFolder.size() + 1);
        map.insert(strName, it.fileInfo().isDir() ? QByteArrayLiteral("<folder>") : Read(strPath));
    }
    return map;
}

QString Describe(const QMap<QString, QByteArray>& map)
{
    QStringList lst;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        lst << it.key() + "=" + QString::fromLatin1(it.value().left(12).toHex());
    return lst.join(", ");
}

const char* const kSteps[] = {"placement", "removal", "backup"};

// The child: a station whose step is killed at its iAt-th point (0: before
// its first rename); it ends by itself when the step has fewer points.
int RunStepChild()
{
    const QString strStep = qEnvironmentVariable("TESSEL_STEP_CHILD");
    const int iAt = qEnvironmentVariableIntValue("TESSEL_STEP_AT");
    StepStation station;
    const auto pSeen = std::make_shared<std::atomic_int>(0);
    auto reached = [iAt, pSeen] {
        if (++*pSeen == iAt)
            ::kill(::getpid(), SIGKILL);
    };
    if (strStep == "placement") {
        // Each rename is done, then counted: point k is after the k-th.
        SetPlacementRenameHook([iAt, reached](const QString& strFrom, const QString& strTo, bool bNoReplace) {
            if (iAt == 0)
                ::kill(::getpid(), SIGKILL);
            const bool bDone = bNoReplace ? RenameNoReplace(strFrom, strTo)
                                          : ::rename(QFile::encodeName(strFrom).constData(),
                                                     QFile::encodeName(strTo).constData()) == 0;
            reached();
            return bDone;
        });
        const QString strData = station.Jobs() + "/ord/";
        const QString strXml = station.Jobs() + "/xml/ord.xml";
        QList<StagedPlacement> lst;
        for (const QString& strName : {QStringLiteral("a.jpg"), QStringLiteral("c.jpg")})
            lst.append({strData + "." + strName + ".tessel-new", strData + strName, false});
        lst.append({station.Jobs() + "/xml/.ord.xml.tessel-new", strXml, false});
        return PlaceStagedFiles(lst) ? 0 : 3;
    }
    if (strStep == "removal") {
        SetUploadRemovalHook([iAt, reached](UploadRemovalStep step, const QString&) {
            if (step == UploadRemovalStep::Removing && iAt == 0)
                ::kill(::getpid(), SIGKILL);
            if (step == UploadRemovalStep::SetAside)
                reached();
        });
        const QString strXml = station.Incoming() + "/xml/ord.xml";
        const QString strFolder = station.Incoming() + "/ord";
        return RemoveUploadAsCompared(strXml, strFolder, UploadState(strXml, strFolder)) == UploadRemoval::Removed ? 0
                                                                                                                  : 3;
    }
    if (strStep == "backup") {
        // The steps of a replacement, by number: the earlier backup's parts
        // set aside.
        const int iSetAside = qEnvironmentVariableIntValue("TESSEL_STEP_SETASIDE");
        SetBackupStepHook([iAt, iSetAside, reached](BackupStep step, const QString&, int) {
            if (int(step) == iSetAside)
                reached();
        });
        const QString strBackup = station.Process() + "/BackupJobClose";
        const EarlierBackup result =
            RemoveEarlierBackup(station.Jobs() + "/xml/ord.xml", strBackup, station.Process(), nullptr);
        return result == EarlierBackup::Replaced ? 0 : 3;
    }
    return 4;
}

int RunChild(const QString& strStep, int iAt)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSEL_STEP_CHILD", strStep);
    env.insert("TESSEL_STEP_AT", QString::number(iAt));
    env.insert("TESSEL_STEP_SETASIDE", QString::number(int(BackupStep::ThumbRetry) + 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted(10000) || !child.waitForFinished(120000))
        return -1;
    return child.exitStatus() == QProcess::CrashExit ? 9 : child.exitCode();
}

} // namespace

class TestIntakeSteps : public QObject
{
    Q_OBJECT
    MessageRecorderScope m_messages;

private slots:
    void init();
    void killedStepLeavesTheOrderWhole_data();
    void killedStepLeavesTheOrderWhole();
    void placementThatCannotPutBackIsToldAndUndoneLater();
    void removalThatCannotPutBackKeepsTheFiles();
    void otherUploadRewrittenAtItsStateStays();
    void pictureAfterTheQuietTimeWithItsListUnwritten();
    void journalOutsideTheStationIsLeftAlone_data();
    void journalOutsideTheStationIsLeftAlone();
};

void TestIntakeSteps::init()
{
    const QString home = qEnvironmentVariable("TESSEL_TEST_HOME");
    QVERIFY(!home.isEmpty());
    for (const char* place : {"/data", "/shared"})
        QDir(home + place).removeRecursively();
    SetPlacementRenameHook({});
    SetUploadRemovalHook({});
    SetBackupStepHook({});
}

void TestIntakeSteps::killedStepLeavesTheOrderWhole_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("iAt");     // the point of the kill; beyond the last: none
    QTest::addColumn<bool>("bDone");  // the order as the step makes it (else as it was)
    // A re-send put in place over a copy: a.jpg replaced, c.jpg new, the
    // order file replaced last; five renames.
    for (int k = 0; k <= 6; ++k)
        QTest::newRow(qPrintable(QStringLiteral("placement, kill after rename %1").arg(k)))
            << QStringLiteral("placement") << k << (k >= 5);
    // A loaded upload of three pictures taken away: each set aside, the
    // data folder removed, the order file set aside last.
    for (int k = 0; k <= 6; ++k)
        QTest::newRow(qPrintable(QStringLiteral("removal, kill after step %1").arg(k)))
            << QStringLiteral("removal") << k << (k >= 5);
    // An earlier backup of the order replaced: its folder, then its order
    // file set aside.
    for (int k = 1; k <= 3; ++k)
        QTest::newRow(qPrintable(QStringLiteral("backup, kill after step %1").arg(k)))
            << QStringLiteral("backup") << k << (k >= 2);
}

void TestIntakeSteps::killedStepLeavesTheOrderWhole()
{
    QFETCH(QString, step);
    QFETCH(int, iAt);
    QFETCH(bool, bDone);
    const Folders folders = StationFolders();
    QString strRoot; // the folder whose entries are the order
    QMap<QString, QByteArray> before, after;
    if (step == "placement") {
        strRoot = folders.strJobs;
        KioskJob job;
        job.pictures = {KioskPicture{"a.jpg", 1, QString(), true}, KioskPicture{"b.jpg", 1, QString(), true}};
        MakeKioskUpload(folders.strJobs, "ord", {job});
        before = Entries(strRoot);
        QVERIFY(Write(folders.strJobs + "/ord/.a.jpg.tessel-new", "the new a"));
        QVERIFY(Write(folders.strJobs + "/ord/.c.jpg.tessel-new", "the new c"));
        QByteArray xml = Read(folders.strJobs + "/xml/ord.xml");
        xml.replace("</Kelv>", "<!-- sent again --></Kelv>");
        QVERIFY(Write(folders.strJobs + "/xml/.ord.xml.tessel-new", xml));
        after = before;
        after.insert("ord/a.jpg", "the new a");
        after.insert("ord/c.jpg", "the new c");
        after.insert("xml/ord.xml", xml);
    } else if (step == "removal") {
        strRoot = folders.strIncoming;
        KioskJob job;
        job.pictures = {KioskPicture{"a.jpg", 1, QString(), true}, KioskPicture{"b.jpg", 1, QString(), true}, KioskPicture{"c.jpg", 1, QString(), true}};
        after = Entries(strRoot);
        MakeKioskUpload(folders.strIncoming, "ord", {job});
        before = Entries(strRoot);
    } else {
        strRoot = folders.strProcess + "/BackupJobClose";
        KioskJob job;
        job.pictures = {KioskPicture{"a.jpg", 1, QString(), true}, KioskPicture{"b.jpg", 1, QString(), true}};
        MakeKioskUpload(folders.strJobs, "ord", {job}, {{"Barcode", "B1"}});
        after = Entries(strRoot);
        MakeKioskUpload(strRoot, "ord", {job}, {{"Barcode", "B1"}});
        QVERIFY(CKVTool5().WriteProfile("MinilabKiosk", "MoveId", "an earlier print", strRoot + "/xml/ord.xml"));
        before = Entries(strRoot);
    }
    QVERIFY(before != after);
    const int rc = RunChild(step, iAt);
    QVERIFY2(rc == 0 || rc == 9, qPrintable(QStringLiteral("the child ended with %1").arg(rc)));
    QCOMPARE(rc == 9, iAt <= (step == "backup" ? 2 : 5));
    // The next start.
    {
        StepStation station;
        const QMap<QString, QByteArray> now = Entries(strRoot);
        const QMap<QString, QByteArray>& expected = bDone ? after : before;
        QVERIFY2(now == expected, qPrintable(QStringLiteral("the order is not whole after the start:\n  now  %1\n  want %2")
                                                 .arg(Describe(now), Describe(expected))));
        QCOMPARE(Entries(station.Records() + "/StepJournal"), (QMap<QString, QByteArray>()));
    }
}

// A re-send's placement whose rename fails where an earlier file cannot be
// put back (something took its place meanwhile): the placement says so, the
// earlier file waits beside its place and is not taken for what a crash
// left; once the place is free the next start puts it back, and the copy is
// the earlier order whole.
void TestIntakeSteps::placementThatCannotPutBackIsToldAndUndoneLater()
{
    QString strData, strXml;
    {
        StepStation station;
        strData = station.Jobs() + "/ord/";
        strXml = station.Jobs() + "/xml/ord.xml";
        QVERIFY(Write(strData + "a.jpg", "earlier a"));
        QVERIFY(Write(strData + "b.jpg", "earlier b"));
        QVERIFY(Write(strXml, "earlier order file"));
        QVERIFY(Write(strData + ".a.jpg.tessel-new", "new a"));
        QVERIFY(Write(strData + ".b.jpg.tessel-new", "new b"));
        QVERIFY(Write(station.Jobs() + "/xml/.ord.xml.tessel-new", "new order file"));
        // The fourth rename (the new b into its place) fails: a folder took
        // the place, so the earlier b cannot go back there.
        const auto pCalls = std::make_shared<std::atomic_int>(0);
        SetPlacementRenameHook([=](const QString& strFrom, const QString& strTo, bool bNoReplace) {
            if (++*pCalls == 4) {
                QDir().mkpath(strTo + "/taken");
                return false;
            }
            return bNoReplace ? RenameNoReplace(strFrom, strTo)
                              : ::rename(QFile::encodeName(strFrom).constData(), QFile::encodeName(strTo).constData()) ==
                                    0;
        });
        const auto unhook = qScopeGuard([] { SetPlacementRenameHook({}); });
        QString strFailed, strNotPutBack;
        QVERIFY(!PlaceStagedFiles({{strData + ".a.jpg.tessel-new", strData + "a.jpg", false},
                                   {strData + ".b.jpg.tessel-new", strData + "b.jpg", false},
                                   {station.Jobs() + "/xml/.ord.xml.tessel-new", strXml, false}},
                                  &strFailed, &strNotPutBack));
        QCOMPARE(strFailed, strData + "b.jpg");
        QVERIFY2(strNotPutBack.contains(strData + "b.jpg"), qPrintable(strNotPutBack));
        QCOMPARE(Read(strData + "a.jpg"), QByteArray("earlier a"));
        QCOMPARE(Read(strData + ".b.jpg.tessel-old"), QByteArray("earlier b"));
        // Another placement on the same places does not take the earlier b
        // for a crash's leftover while its place is still taken.
        QVERIFY(Write(strData + ".b.jpg.tessel-new", "newer b"));
        QVERIFY(!PlaceStagedFiles({{strData + ".b.jpg.tessel-new", strData + "b.jpg", false}}, &strFailed,
                                  &strNotPutBack));
        QCOMPARE(Read(strData + ".b.jpg.tessel-old"), QByteArray("earlier b"));
    }
    QVERIFY(QDir(strData + "b.jpg").removeRecursively());
    StepStation next;
    QCOMPARE(Entries(strData.chopped(1)), (QMap<QString, QByteArray>{{"a.jpg", "earlier a"}, {"b.jpg", "earlier b"}}));
    QCOMPARE(Read(strXml), QByteArray("earlier order file"));
    QCOMPARE(Entries(next.Records() + "/StepJournal"), (QMap<QString, QByteArray>()));
}

// A loaded upload whose removal is put back (its order file changed while
// it was set aside) where its pictures cannot go back (a file took the data
// folder's name): the pictures wait aside, told, never deleted; once the
// name is free the next start puts the upload back whole.
void TestIntakeSteps::removalThatCannotPutBackKeepsTheFiles()
{
    QString strXml, strFolder;
    QMap<QString, QByteArray> pictures;
    {
        StepStation station;
        strXml = station.Incoming() + "/xml/ord.xml";
        strFolder = station.Incoming() + "/ord";
        KioskJob job;
        job.pictures = {KioskPicture{"a.jpg", 1, QString(), true}, KioskPicture{"b.jpg", 1, QString(), true}, KioskPicture{"c.jpg", 1, QString(), true}};
        MakeKioskUpload(station.Incoming(), "ord", {job});
        pictures = Entries(strFolder);
        SetUploadRemovalHook([=](UploadRemovalStep step, const QString& strWhat) {
            if (step != UploadRemovalStep::SetAside || !strWhat.endsWith("/order.xml"))
                return;
            Write(strFolder, "a file under the data folder's name");
            QFile file(strWhat);
            if (file.open(QIODevice::Append))
                file.write("<!-- changed -->");
        });
        const auto unhook = qScopeGuard([] { SetUploadRemovalHook({}); });
        QString strWhy;
        QCOMPARE(RemoveUploadAsCompared(strXml, strFolder, UploadState(strXml, strFolder), &strWhy),
                 UploadRemoval::Changed);
        QVERIFY2(strWhy.contains("could not be put back"), qPrintable(strWhy));
        QVERIFY(QFileInfo(strXml).isFile());
        // Every picture is still there, aside.
        const QMap<QString, QByteArray> below = Entries(station.Incoming());
        for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
            bool bFound = false;
            for (auto b = below.cbegin(); b != below.cend(); ++b)
                bFound = bFound || (b.key().endsWith("/" + it.key()) && b.value() == it.value());
            QVERIFY2(bFound, qPrintable(it.key() + " is gone"));
        }
    }
    QVERIFY(QFile::remove(strFolder));
    StepStation next;
    QCOMPARE(Entries(strFolder), pictures);
    QCOMPARE(Entries(next.Incoming()).keys().filter(".tessel-removing"), QStringList());
}

// The other order files that a copy took in as its order (a second name of
// the upload) go with the load's removal only as they were compared: one
// rewritten as its state is taken (after its bytes were read, the earlier
// way round) is the kiosk's new order file, and stays.
void TestIntakeSteps::otherUploadRewrittenAtItsStateStays()
{
    StepStation station;
    KioskJob job;
    job.pictures = {KioskPicture{"a.jpg", 1, QString(), true}, KioskPicture{"b.jpg", 1, QString(), true}};
    const QString strUpload = MakeKioskUpload(station.Incoming(), "ord", {job});
    QDir().mkpath(station.Jobs() + "/ord");
    for (const QString& strName : QDir(station.Incoming() + "/ord").entryList(QDir::Files))
        QVERIFY(QFile::copy(station.Incoming() + "/ord/" + strName, station.Jobs() + "/ord/" + strName));
    const QString strCopy = station.Jobs() + "/xml/ord.xml";
    QVERIFY(QFile::copy(strUpload, strCopy));
    // The same order file under a second name, taken in by the copy.
    const QString strOther = station.Incoming() + "/xml/second.xml";
    QVERIFY(QFile::copy(strUpload, strOther));
    QVERIFY(CKVTool5().WriteProfile("MinilabKiosk", "OtherUploads", OtherUploadEntry("second.xml", Read(strOther)),
                                    strCopy));
    QByteArray rewritten = Read(strOther);
    rewritten.replace("</Kelv>", "<!-- another order now --></Kelv>");
    const auto pDone = std::make_shared<std::atomic_bool>(false);
    SetUploadRemovalHook([=](UploadRemovalStep step, const QString& strWhat) {
        if (step == UploadRemovalStep::Stating && strWhat == strOther && !pDone->exchange(true))
            Write(strOther, rewritten);
    });
    const auto unhook = qScopeGuard([] { SetUploadRemovalHook({}); });
    station.loadOXM({{strCopy, {}}}, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(strUpload), 10000);
    QVERIFY(*pDone);
    QVERIFY2(QFileInfo::exists(strOther), "the rewritten order file was removed unread");
    QCOMPARE(Read(strOther), rewritten);
}

// An order copied as it stood (its last picture not arrived), then the
// picture arrives: the picture and the kept order file's list of what did
// not arrive go into the copy together. When that list cannot be written (a
// full disk), the copy stays as it was, whole, and the failure is told;
// never the picture in the copy with the list still leaving it out.
void TestIntakeSteps::pictureAfterTheQuietTimeWithItsListUnwritten()
{
    QTemporaryDir kiosk;
    KioskJob job;
    job.pictures = {KioskPicture{"a.jpg", 1, QString(), true}, KioskPicture{"b.jpg", 1, QString(), true}, KioskPicture{"late.jpg", 3, QString(), true}};
    // An order file of some 4 KB; a file may grow to 2 KB (a journal, a
    // staged picture) under the limit below.
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job}, {{"Note", QString(4000, QLatin1Char('n'))}});
    const QByteArray lateBytes = Read(kiosk.path() + "/ord/late.jpg");
    QVERIFY(lateBytes.size() < 2000);
    StepStation station(true);
    station.Copy()->SetQuietTime(1000);
    // The warnings shown, answered by closing them.
    const auto pShown = std::make_shared<QStringList>();
    tessel::ScopedPromptScript boxes([pShown](QDialog* pBox) {
        for (const QLabel* pLabel : pBox->findChildren<QLabel*>())
            *pShown << pLabel->text();
    });
    const QString xml = station.Incoming() + "/xml/ord.xml";
    const QString copy = station.Jobs() + "/xml/ord.xml";
    auto notes = [&] { return DiagnosisNotes(station.Records()).join("\n"); };
    for (const QString& strName : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")})
        QVERIFY(Write(station.Incoming() + "/ord/" + strName, Read(kiosk.path() + "/ord/" + strName)));
    QVERIFY(Write(xml, Read(sent)));
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy} && notes().contains("copied as it stands"),
                              qPrintable(notes()), 10000);
    QCOMPARE(ProfileValue(copy, "MinilabKiosk", "NotArrived"), QString("late.jpg"));
    const int iFailedBefore = station.Copy()->FailedJobs();
    // From the copy's last look on, no file grows past 2000 bytes, until its
    // files were put in place or its copy failed.
    struct Limit
    {
        std::mutex mutex;
        std::unique_ptr<FileSizeLimit> pLimit;
        std::atomic_bool bSet{false}; // read by the test while the copy thread sets it
    };
    const auto pLimit = std::make_shared<Limit>();
    auto lift = [pLimit] {
        std::lock_guard<std::mutex> lock(pLimit->mutex);
        pLimit->pLimit.reset();
    };
    station.Copy()->SetStepHook([=](CCopyThread::CopyStep at, const QString& strXml) {
        if (strXml != xml)
            return;
        std::lock_guard<std::mutex> lock(pLimit->mutex);
        if (at == CCopyThread::CopyStep::Copied && !pLimit->bSet) {
            pLimit->bSet = true;
            pLimit->pLimit = std::make_unique<FileSizeLimit>(2000);
        } else if (at == CCopyThread::CopyStep::Placed) {
            pLimit->pLimit.reset();
        }
    });
    const auto unhook = qScopeGuard([&] {
        station.Copy()->SetStepHook({});
        lift();
    });
    QVERIFY(Write(station.Incoming() + "/ord/late.jpg", lateBytes));
    QTRY_VERIFY_WITH_TIMEOUT(pLimit->bSet && (station.Copy()->FailedJobs() > iFailedBefore ||
                                               ProfileValue(copy, "MinilabKiosk", "NotArrived") != "late.jpg" ||
                                               QFileInfo::exists(station.Jobs() + "/ord/late.jpg")),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(station.Copy()->QueuedJobs() == 0, 10000);
    lift();
    const bool bPlaced = Read(station.Jobs() + "/ord/late.jpg") == lateBytes;
    const QString strList = ProfileValue(copy, "MinilabKiosk", "NotArrived");
    QVERIFY2(bPlaced == strList.isEmpty(),
             qPrintable(QStringLiteral("the copy holds late.jpg: %1, its list of what did not arrive: \"%2\"")
                            .arg(bPlaced)
                            .arg(strList)));
    QVERIFY2(!bPlaced, "the list was written under the limit");
    QCOMPARE(station.Copy()->FailedJobs(), iFailedBefore + 1);
    QTRY_VERIFY2_WITH_TIMEOUT(!pShown->filter("could not be written").isEmpty(), qPrintable(pShown->join("\n")), 10000);
    QCOMPARE(Entries(station.Jobs() + "/ord").keys(), (QStringList{"a.jpg", "b.jpg"}));
}

// A journal is acted on only when it is whole and names nothing but the
// station's folders: one naming another folder (written by someone else, or
// left from other settings) renames and deletes nothing there and stays,
// with a row; one cut short while it was written goes unread.
void TestIntakeSteps::journalOutsideTheStationIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("bCutShort");
    QTest::newRow("placement outside") << QString(kPlacementJournal) << false;
    QTest::newRow("removal outside") << QString(kUploadRemovalJournal) << false;
    QTest::newRow("backup removal outside") << QString(kBackupRemovalJournal) << false;
    QTest::newRow("cut short") << QString(kPlacementJournal) << true;
}

void TestIntakeSteps::journalOutsideTheStationIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(bool, bCutShort);
    QTemporaryDir outside;
    const QString o = outside.path();
    QVERIFY(Write(o + "/ord/a.jpg", "a"));
    QVERIFY(Write(o + "/.ord.tessel-removing/files/b.jpg", "b"));
    QVERIFY(Write(o + "/.ord.tessel-replacing/order.xml", "x"));
    QVERIFY(Write(o + "/ord/.a.jpg.tessel-old", "old a"));
    const QMap<QString, QByteArray> before = Entries(o);
    const Folders folders = StationFolders();
    const QString strJournals = folders.strRecords + "/StepJournal";
    SetStepJournalFolder(strJournals);
    const auto unset = qScopeGuard([] { SetStepJournalFolder(QString()); });
    QList<QStringList> lines;
    if (kind == kPlacementJournal)
        lines = {{"file", o + "/ord/.a.jpg.tessel-new", o + "/ord/a.jpg", "earlier"}};
    else if (kind == kUploadRemovalJournal)
        lines = {{"xml", o + "/xml/ord.xml"}, {"folder", o + "/ord"}, {"aside", o + "/.ord.tessel-removing"}};
    else
        lines = {{"folder", o + "/ord"}, {"xml", o + "/ord.xml"}, {"aside", o + "/.ord.tessel-replacing"}};
    StepJournal journal;
    QVERIFY(journal.Begin(kind, lines));
    if (bCutShort) {
        QByteArray text = Read(journal.Path());
        QVERIFY(text.endsWith("end\n"));
        text.chop(4);
        QVERIFY(Write(journal.Path(), text));
    }
    const QList<StepRecovery> done =
        FinishInterruptedSteps(strJournals, {folders.strIncoming, folders.strJobs, folders.strProcess});
    QCOMPARE(Entries(o), before);
    if (bCutShort) {
        QVERIFY(done.isEmpty());
        QVERIFY(!QFileInfo::exists(journal.Path()));
    } else {
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().outcome, StepRecovery::Refused);
        QVERIFY2(done.first().strWhy.contains("not in a folder of the station"), qPrintable(done.first().strWhy));
        QVERIFY(QFileInfo::exists(journal.Path()));
    }
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TESSEL_STEP_CHILD")) {
        QApplication app(argc, argv);
        return RunStepChild();
    }
    QApplication app(argc, argv);
    TestIntakeSteps test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_intake_steps.moc"
