// Kiosk order backups: the move of an order into a backup folder (with PNG
// thumbnails of its printed scene files), the move thread, and the quota
// bookkeeping of the backup folders.

#include "CFreeDiskSpace.h"
#include "CKvMonScene5.h"
#include "CMoveFileThread.h"
#include "IntakeTestSupport.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <optional>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace tessel::test;

namespace {

// The file's inode number, 0 when it does not exist.
ino_t Inode(const QString& strPath)
{
    struct stat st;
    return ::stat(QFile::encodeName(strPath).constData(), &st) == 0 ? st.st_ino : 0;
}

// A print-job folder with one order "ord" (order file in xml/, data folder
// beside it) and a processing folder with its backup folders.
struct OrderFixture
{
    QTemporaryDir dir;
    QString strJobs = dir.filePath("jobs");
    QString strProcess = dir.filePath("process");
    QString strPrinted = strProcess + "/BackupJobPrinted";
    QString strClosed = strProcess + "/BackupJobClose";
    QString strXml;
    OrderFixture(const QString& strBarcode = "BC42", const QString& strDataFolder = "ord")
    {
        KioskJob job;
        job.pictures = {KioskPicture{"a.jpg"}, KioskPicture{"b.jpg"}};
        ProfileKeys extra;
        if (!strBarcode.isNull())
            extra.append({"Barcode", strBarcode});
        strXml = MakeKioskUpload(strJobs, strDataFolder, {job}, extra);
        QDir().mkpath(strPrinted + "/xml");
        QDir().mkpath(strClosed + "/xml");
        QDir().mkpath(strProcess + "/PrintedInfo");
    }
    QString Data() const { return strJobs + "/ord"; }
};

// Scene files 1.kvs, 2.kvs and 3.kvs in the order's data folder, 1 and 3
// marked printed; the printed-information record's path.
QString PrintedScenes(const OrderFixture& f)
{
    if (!MakeSceneFile(f.Data() + "/1.kvs", 60, 40) || !MakeSceneFile(f.Data() + "/2.kvs", 40, 60) ||
        !MakeSceneFile(f.Data() + "/3.kvs", 40, 40))
        return {};
    const QString info = f.strProcess + "/PrintedInfo/ord.xml";
    return WriteProfileFile(info, {{"FinishPrinted", {{"1.kvs", "1"}, {"3.kvs", "1"}}}}) ? info : QString();
}

// While it lives, no file of the process grows beyond its first byte: a
// full disk, as writes see it (EFBIG, the signal ignored).
class FullDisk
{
public:
    FullDisk()
    {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        m_bSet = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        struct rlimit one = m_old;
        one.rlim_cur = 1;
        m_bSet = m_bSet && ::setrlimit(RLIMIT_FSIZE, &one) == 0;
    }
    ~FullDisk()
    {
        if (m_bSet)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    bool IsSet() const { return m_bSet; }

private:
    struct rlimit m_old {};
    bool m_bSet = false;
    void (*m_oldSignal)(int) = nullptr;
};

} // namespace

class TestIntakeBackups : public QObject
{
    Q_OBJECT

private slots:
    void printedOrderWithThumbnails();
    void closedOrderWithoutThumbnails();
    void orderWithoutDataFolderStays();
    void existingFilesInDestination();
    void orderBackedUpAgain();
    void subFoldersAndHiddenFilesStay();
    void hostileNamesAreRefused_data();
    void hostileNamesAreRefused();
    void moveThreadReportsAndStops();
    void unwrittenThumbnailsAreKeptForLater_data();
    void unwrittenThumbnailsAreKeptForLater();
    void moveThreadReportsUnwrittenThumbnails();
    void diskSpace_data();
    void diskSpace();
    void diskSpaceReplacementWrapsAndRefuses();
};

void TestIntakeBackups::printedOrderWithThumbnails()
{
    OrderFixture f;
    QVERIFY(MakeSceneFile(f.Data() + "/1.kvs", 60, 40));
    QVERIFY(MakeSceneFile(f.Data() + "/2.kvs", 40, 60));
    QVERIFY(MakeSceneFile(f.Data() + "/3.kvs", 40, 40));
    const QString info = f.strProcess + "/PrintedInfo/ord.xml";
    QVERIFY(WriteProfileFile(info, {{"FinishPrinted", {{"1.kvs", "1"}, {"3.kvs", "1"}}}}));
    QString strNew;
    QVERIFY(MoveKioskOrder(f.strXml, f.strPrinted, &strNew, true));
    QCOMPARE(strNew, f.strPrinted + "/xml/ord.xml");
    QCOMPARE(FilesBelow(f.strPrinted + "/png"), QStringList({"BC42/1.png", "BC42/3.png"}));
    QCOMPARE(QImage(f.strPrinted + "/png/BC42/1.png").size(), QSize(60, 40));
    QCOMPARE(FilesBelow(f.strPrinted + "/ord"), QStringList({"1.kvs", "2.kvs", "3.kvs", "a.jpg", "b.jpg"}));
    QVERIFY(QFileInfo::exists(strNew));
    QVERIFY(!QFileInfo::exists(info));
    QVERIFY(!QFileInfo::exists(f.Data()));
    QVERIFY(!QFileInfo::exists(f.strXml));
}

void TestIntakeBackups::closedOrderWithoutThumbnails()
{
    OrderFixture f(QString{});
    const QString info = f.strProcess + "/PrintedInfo/ord.xml";
    QVERIFY(WriteProfileFile(info, {{"FinishPrinted", {{"a.jpg", "1"}}}}));
    const ino_t picture = Inode(f.Data() + "/a.jpg"), order = Inode(f.strXml);
    QString strNew;
    QVERIFY(MoveKioskOrder(f.strXml, f.strClosed, &strNew, false));
    QCOMPARE(FilesBelow(f.strClosed), QStringList({"ord/a.jpg", "ord/b.jpg", "xml/ord.xml"}));
    // On one disk the files were renamed, not written again.
    QCOMPARE(Inode(f.strClosed + "/ord/a.jpg"), picture);
    QCOMPARE(Inode(strNew), order);
    QVERIFY(!QFileInfo::exists(f.strClosed + "/png"));
    QVERIFY(QFileInfo::exists(info));
    QVERIFY(!QFileInfo::exists(f.Data()));
}

void TestIntakeBackups::orderWithoutDataFolderStays()
{
    OrderFixture f;
    QVERIFY(WriteProfileFile(f.strXml, {{"JobInfo", {{"Barcode", "x"}}}}));
    const QStringList before = FilesBelow(f.dir.path());
    QString strNew = "untouched";
    QVERIFY(!MoveKioskOrder(f.strXml, f.strPrinted, &strNew, true));
    QCOMPARE(strNew, QString("untouched"));
    QCOMPARE(FilesBelow(f.dir.path()), before);
}

void TestIntakeBackups::existingFilesInDestination()
{
    OrderFixture f;
    // The same picture already backed up stays and its source goes; a
    // different file of the same name keeps its source, so nothing is lost.
    QVERIFY(Write(f.strClosed + "/ord/a.jpg", Read(f.Data() + "/a.jpg")));
    QVERIFY(Write(f.strClosed + "/ord/b.jpg", "another picture"));
    QString strNew;
    QVERIFY(MoveKioskOrder(f.strXml, f.strClosed, &strNew, false));
    QCOMPARE(Read(f.strClosed + "/ord/b.jpg"), QByteArray("another picture"));
    QCOMPARE(FilesBelow(f.Data()), QStringList{"b.jpg"});
    // The order file stays with the picture that was not moved.
    QVERIFY(QFileInfo::exists(f.strXml));
    QVERIFY(QFileInfo::exists(strNew));
}

// An order backed up a second time (sent again, or brought back and backed
// up again): its earlier copy in the backup differs only in the station's
// marks of each request, so the order leaves the print-job folder; an
// order file that differs otherwise keeps its source.
void TestIntakeBackups::orderBackedUpAgain()
{
    OrderFixture f;
    CKVTool5 tool;
    QVERIFY(tool.WriteProfiles({{"MinilabKiosk", "MoveTo", f.strClosed}, {"MinilabKiosk", "MoveId", "first"}}, f.strXml));
    QVERIFY(QFile::copy(f.strXml, f.strClosed + "/xml/ord.xml"));
    QVERIFY(tool.WriteProfiles({{"MinilabKiosk", "MoveId", "second"}, {"MinilabKiosk", "Counted", "second"}}, f.strXml));
    QString strNew;
    QVERIFY(MoveKioskOrder(f.strXml, f.strClosed, &strNew, false));
    QVERIFY(!QFileInfo::exists(f.strXml));
    QVERIFY(!QFileInfo::exists(f.Data()));
    QCOMPARE(FilesBelow(f.strClosed), QStringList({"ord/a.jpg", "ord/b.jpg", "xml/ord.xml"}));

    OrderFixture g;
    QVERIFY(WriteProfileFile(g.strClosed + "/xml/ord.xml", {{"JobInfo", {{"Data_Folder", "ord"}, {"Barcode", "other"}}}}));
    QVERIFY(MoveKioskOrder(g.strXml, g.strClosed, &strNew, false));
    QVERIFY(QFileInfo::exists(g.strXml));
    QCOMPARE(ProfileValue(g.strClosed + "/xml/ord.xml", "JobInfo", "Barcode"), QString("other"));
}

void TestIntakeBackups::subFoldersAndHiddenFilesStay()
{
    OrderFixture f;
    QVERIFY(Write(f.Data() + "/sub/c.jpg", "c"));
    QVERIFY(Write(f.Data() + "/.thumbs", "t"));
    QString strNew;
    QVERIFY(MoveKioskOrder(f.strXml, f.strClosed, &strNew, false));
    QCOMPARE(FilesBelow(f.Data()), QStringList({".thumbs", "sub/c.jpg"}));
    QCOMPARE(FilesBelow(f.strClosed + "/ord"), QStringList({"a.jpg", "b.jpg"}));
}

void TestIntakeBackups::hostileNamesAreRefused_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("barcode");
    QTest::newRow("data folder up") << "../victim" << "";
    QTest::newRow("data folder absolute") << "/tmp" << "";
    QTest::newRow("data folder two levels") << "a/b" << "";
    QTest::newRow("data folder backslash") << "a\\..\\..\\b" << "";
    QTest::newRow("data folder dot dot") << ".." << "";
    QTest::newRow("barcode up") << "ord" << "../../../victim";
    QTest::newRow("barcode separator") << "ord" << "a/b";
}

void TestIntakeBackups::hostileNamesAreRefused()
{
    QFETCH(QString, dataFolder);
    QFETCH(QString, barcode);
    OrderFixture f(QString{});
    QVERIFY(Write(f.dir.filePath("victim/keep.jpg"), "keep"));
    QVERIFY(WriteProfileFile(f.strXml, {{"JobInfo", {{"Data_Folder", dataFolder}, {"Barcode", barcode}}}}));
    const QStringList before = FilesBelow(f.dir.path());
    QString strNew, strWhy;
    QVERIFY(!MoveKioskOrder(f.strXml, f.strPrinted, &strNew, true, &strWhy));
    QVERIFY(!strWhy.isEmpty());
    QCOMPARE(FilesBelow(f.dir.path()), before);
}

void TestIntakeBackups::moveThreadReportsAndStops()
{
    OrderFixture f;
    const QString records = f.dir.filePath("records");
    QVERIFY(MakeRecordsDatabase(records));
    const QString bad = f.strJobs + "/xml/bad.xml";
    QVERIFY(WriteProfileFile(bad, {{"JobInfo", {{"Data_Folder", "../../x"}}}}));
    CMoveFileThread thread;
    thread.SetRecordFolder(records);
    StringSignalRelay relay(&thread, &CMoveFileThread::finish);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed1);
    thread.start();
    thread.AddJob(bad, MOVE_TARGET_INFO{f.strClosed, false});
    thread.AddJob(f.strXml, MOVE_TARGET_INFO{f.strClosed, false});
    QVERIFY(spy.wait(10000));
    // The refused order got a row and no report; the good one was moved.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), f.strXml);
    QCOMPARE(DiagnosisNotes(records).size(), 1);
    QVERIFY(QFileInfo::exists(f.strClosed + "/xml/ord.xml"));
    QVERIFY(thread.StopAndWait(5000));
    // The stop's report reaches the test's thread through its event queue.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 5000);
    QCOMPARE(spy.at(1).at(0).toString(), QString());
}

// A thumbnail that cannot be written (the backup disk is full, a folder
// holds its name) leaves no partial file under its name; its scene and the
// printed-information record stay, and a later move of the order writes it
// whole and finishes the move.
void TestIntakeBackups::unwrittenThumbnailsAreKeptForLater_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("full disk") << true;
    QTest::newRow("a folder in the way") << false;
}

void TestIntakeBackups::unwrittenThumbnailsAreKeptForLater()
{
    QFETCH(bool, fullDisk);
    OrderFixture f;
    const QString info = PrintedScenes(f);
    QVERIFY(!info.isEmpty());
    const QString png1 = f.strPrinted + "/png/BC42/1.png";
    const QString png3 = f.strPrinted + "/png/BC42/3.png";
    if (!fullDisk) {
        QVERIFY(QDir().mkpath(png1));
        QVERIFY(QDir().mkpath(png3));
    }
    QString strNew;
    QStringList lstNotWritten;
    bool bMoved = false;
    {
        std::optional<FullDisk> full;
        if (fullDisk) {
            full.emplace();
            QVERIFY(full->IsSet());
        }
        bMoved = MoveKioskOrder(f.strXml, f.strPrinted, &strNew, true, nullptr, &lstNotWritten);
    }
    QVERIFY(bMoved);
    // Nothing under a thumbnail's name but a whole thumbnail.
    for (const QString& strPng : {png1, png3})
        QVERIFY2(!QFileInfo(strPng).isFile(), qPrintable("a partial thumbnail: " + strPng));
    if (fullDisk)
        QCOMPARE(FilesBelow(f.strPrinted + "/png"), QStringList());
    // The record and the two printed scenes stay, with the order file; the
    // rest is in the backup.
    QVERIFY2(QFileInfo::exists(info), "the printed-information record was removed");
    QCOMPARE(FilesBelow(f.Data()), QStringList({"1.kvs", "3.kvs"}));
    QCOMPARE(FilesBelow(f.strPrinted + "/ord"), QStringList({"2.kvs", "a.jpg", "b.jpg"}));
    QVERIFY(QFileInfo::exists(f.strXml));
    QCOMPARE(lstNotWritten.size(), 2);
    QVERIFY2(lstNotWritten.at(0).startsWith(png1 + " ("), qPrintable(lstNotWritten.join('\n')));

    // Space freed, the way cleared: the next move writes them and ends.
    if (!fullDisk) {
        QVERIFY(QDir().rmdir(png1));
        QVERIFY(QDir().rmdir(png3));
    }
    lstNotWritten.clear();
    QVERIFY(MoveKioskOrder(f.strXml, f.strPrinted, &strNew, true, nullptr, &lstNotWritten));
    QCOMPARE(lstNotWritten, QStringList());
    QCOMPARE(FilesBelow(f.strPrinted + "/png"), QStringList({"BC42/1.png", "BC42/3.png"}));
    QCOMPARE(QImage(png1).size(), QSize(60, 40));
    QCOMPARE(QImage(png3).size(), QSize(40, 40));
    QCOMPARE(FilesBelow(f.strPrinted + "/ord"), QStringList({"1.kvs", "2.kvs", "3.kvs", "a.jpg", "b.jpg"}));
    QVERIFY(!QFileInfo::exists(info));
    QVERIFY(!QFileInfo::exists(f.Data()));
    QVERIFY(!QFileInfo::exists(f.strXml));
    QVERIFY(QFileInfo::exists(f.strPrinted + "/xml/ord.xml"));
}

// The move thread tries the thumbnails it could not write once more after
// its delay, and names those still not written in one diagnosis row.
void TestIntakeBackups::moveThreadReportsUnwrittenThumbnails()
{
    OrderFixture f;
    const QString records = f.dir.filePath("records");
    QVERIFY(MakeRecordsDatabase(records));
    QVERIFY(!PrintedScenes(f).isEmpty());
    const QString png3 = f.strPrinted + "/png/BC42/3.png";
    QVERIFY(QDir().mkpath(png3));
    CMoveFileThread thread;
    thread.SetRecordFolder(records);
    thread.SetThumbRetryDelay(20);
    StringSignalRelay relay(&thread, &CMoveFileThread::finish);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed1);
    thread.start();
    thread.AddJob(f.strXml, MOVE_TARGET_INFO{f.strPrinted, true});
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(thread.PendingJobs(), 0, 10000);
    QVERIFY(thread.StopAndWait(5000));
    const QStringList notes = DiagnosisNotes(records);
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.at(0).contains("thumbnails") && notes.at(0).contains(png3), qPrintable(notes.at(0)));
    QVERIFY(QFileInfo(f.strPrinted + "/png/BC42/1.png").isFile());
}

// Bookkeeping cases: the quota (bytes, 0 off), the total before, the order's
// data folder name and the expected answer, total and ring entry.
void TestIntakeBackups::diskSpace_data()
{
    QTest::addColumn<qint64>("quota");
    QTest::addColumn<qint64>("sumBefore");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("written");
    QTest::newRow("off") << qint64(0) << qint64(0) << "ord" << true << false;
    QTest::newRow("first order") << qint64(1 << 30) << qint64(-1) << "ord" << true << true;
    QTest::newRow("exactly the quota") << qint64(-2) << qint64(0) << "ord" << true << true;
    QTest::newRow("no data folder") << qint64(1 << 30) << qint64(0) << "" << true << true;
    // A book that claims nearly 2^63 bytes: the sum saturates, nothing can
    // be freed, the order is not moved.
    QTest::newRow("sum near the 64-bit limit")
        << qint64(1 << 30) << std::numeric_limits<qint64>::max() - 10 << "ord" << false << false;
}

void TestIntakeBackups::diskSpace()
{
    QFETCH(qint64, quota);
    QFETCH(qint64, sumBefore);
    QFETCH(QString, dataFolder);
    QFETCH(bool, allowed);
    QFETCH(bool, written);
    OrderFixture f;
    if (dataFolder.isEmpty()) {
        // Without a data folder the plain files beside "xml" are measured.
        QVERIFY(WriteProfileFile(f.strXml, {{"JobInfo", {{"Barcode", "x"}}}}));
        QVERIFY(Write(f.strJobs + "/loose.jpg", "loose"));
    }
    CFreeDiskSpace space;
    const qint64 llOrder = dataFolder.isEmpty() ? space.GetFolderSize(f.strXml, f.strJobs)
                                                : space.GetFolderSize(f.strXml, f.Data());
    QVERIFY(llOrder > QFileInfo(f.strXml).size());
    int64_t llQuota = quota == -2 ? llOrder : quota;
    space.m_pMaxDiskSpace = &llQuota;
    if (sumBefore > 0)
        QVERIFY(WriteProfileFile(f.strProcess + "/DiskSpace.xml", {{"Info", {{"DiskSpaceSum", QString::number(sumBefore)}}}}));
    QCOMPARE(space.UpdateDiskSpace(f.strXml, f.strPrinted, f.strProcess), allowed);
    const QString ring = f.strPrinted + "/DiskSpace.xml";
    QCOMPARE(QFileInfo::exists(ring), written);
    if (!written)
        return;
    QCOMPARE(ProfileValue(ring, "Info", "JobQueueIndex"), QString("1"));
    QCOMPARE(ProfileValue(ring, "0", "FolderSize"), QString::number(llOrder));
    // An order without a data folder takes an entry that names none (the
    // entry is written whole, so that no name of its earlier use is left).
    QCOMPARE(ProfileValue(ring, "0", "KioskFolderName"), dataFolder);
    QCOMPARE(ProfileValue(ring, "Info", "JobReplaceIndex"), QString("<none>"));
    QCOMPARE(ProfileValue(f.strProcess + "/DiskSpace.xml", "Info", "DiskSpaceSum"), QString::number(llOrder));
}

void TestIntakeBackups::diskSpaceReplacementWrapsAndRefuses()
{
    OrderFixture f;
    CFreeDiskSpace space;
    const qint64 llOrder = space.GetFolderSize(f.strXml, f.Data());
    // A ring whose replacement starts at 4998: entries 4998, 4999, 0 and 1
    // hold backed-up orders of 100 bytes; entry 0 names no folder, entry 1
    // a name that would lead out of the backup folder.
    ProfileKeys info = {{"JobQueueIndex", "2"}, {"JobReplaceIndex", "4998"}};
    ProfileSections ring = {{"Info", info}};
    const QStringList names = {"old4998", "old4999", "", "../../victim"};
    const int entries[] = {4998, 4999, 0, 1};
    for (int i = 0; i < 4; ++i) {
        ProfileKeys keys = {{"FolderSize", "100"}};
        if (!names.at(i).isEmpty())
            keys.append({"KioskFolderName", names.at(i)});
        ring.append({QString::number(entries[i]), keys});
        if (!names.at(i).isEmpty() && !names.at(i).contains('/')) {
            QVERIFY(Write(f.strPrinted + "/" + names.at(i) + "/p.jpg", QByteArray(100, 'x')));
            QVERIFY(Write(f.strPrinted + "/xml/" + names.at(i) + ".xml", "<x/>"));
        }
    }
    QVERIFY(WriteProfileFile(f.strPrinted + "/DiskSpace.xml", ring));
    QVERIFY(Write(f.dir.filePath("victim/keep.jpg"), "keep"));
    QVERIFY(WriteProfileFile(f.strProcess + "/DiskSpace.xml", {{"Info", {{"DiskSpaceSum", "1000"}}}}));
    // Quota: the order fits once 301 bytes are freed, so four entries go.
    int64_t llQuota = 1000 + llOrder - 301;
    space.m_pMaxDiskSpace = &llQuota;
    QVERIFY(space.UpdateDiskSpace(f.strXml, f.strPrinted, f.strProcess));
    QVERIFY(!QFileInfo::exists(f.strPrinted + "/old4998"));
    QVERIFY(!QFileInfo::exists(f.strPrinted + "/xml/old4999.xml"));
    QVERIFY(QFileInfo::exists(f.dir.filePath("victim/keep.jpg")));
    const QString ringFile = f.strPrinted + "/DiskSpace.xml";
    QCOMPARE(ProfileValue(ringFile, "Info", "JobReplaceIndex"), QString("2"));
    QCOMPARE(ProfileValue(ringFile, "Info", "JobQueueIndex"), QString("3"));
    QCOMPARE(ProfileValue(ringFile, "2", "KioskFolderName"), QString("ord"));
    // The four entries freed are taken off the total, the nameless one too
    // (it was counted when it was recorded).
    QCOMPARE(ProfileValue(f.strProcess + "/DiskSpace.xml", "Info", "DiskSpaceSum"), QString::number(1000 - 400 + llOrder));
    // They leave the ring: no size and no name.
    QCOMPARE(ProfileValue(ringFile, "4998", "FolderSize"), QString("0"));
    QCOMPARE(ProfileValue(ringFile, "4998", "KioskFolderName"), QString());

    // Counted once: the same request again changes nothing.
    const QByteArray ringCounted = Read(ringFile);
    QVERIFY(space.UpdateDiskSpace(f.strXml, f.strPrinted, f.strProcess));
    QCOMPARE(Read(ringFile), ringCounted);
    // A new request for the order, larger than the quota by itself: refused,
    // nothing written.
    CKVTool5 tool;
    QVERIFY(tool.WriteProfile("MinilabKiosk", "MoveId", "another request", f.strXml));
    const QByteArray ringBefore = Read(ringFile);
    const QByteArray totalBefore = Read(f.strProcess + "/DiskSpace.xml");
    int64_t llSmall = 10;
    space.m_pMaxDiskSpace = &llSmall;
    QVERIFY(!space.UpdateDiskSpace(f.strXml, f.strPrinted, f.strProcess));
    QCOMPARE(Read(ringFile), ringBefore);
    QCOMPARE(Read(f.strProcess + "/DiskSpace.xml"), totalBefore);
}

QTEST_MAIN(TestIntakeBackups)
#include "tst_intake_backups.moc"
