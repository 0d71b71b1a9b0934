// Kiosk order backups: the move of an order into a backup folder (with PNG
// thumbnails of its printed scene files), the move thread, and the quota
// bookkeeping of the backup folders.

#include "BackupBooks.h"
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
#include <QScopeGuard>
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
        job.pictures = {KioskPicture{"a.jpg", 1, QString(), true}, KioskPicture{"b.jpg", 1, QString(), true}};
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

// The size the books count for an order whose order file holds its
// request's id: its order file with the count's mark (the id) written into
// it, and the plain files of strFolder; -1 when it cannot be measured.
qint64 CountedSize(const QString& strXml, const QString& strFolder)
{
    QTemporaryDir marked;
    const QString strCopy = marked.filePath("order.xml");
    CKVTool5 tool;
    if (!QFile::copy(strXml, strCopy) ||
        !tool.WriteProfile("MinilabKiosk", "Counted", ProfileValue(strXml, "MinilabKiosk", "MoveId"), strCopy))
        return -1;
    qint64 ll = QFileInfo(strCopy).size();
    for (const QFileInfo& file : QDir(strFolder).entryInfoList(QDir::Files))
        ll += file.size();
    return ll;
}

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
    void anotherOrderUnderTheBackedUpNames_data();
    void anotherOrderUnderTheBackedUpNames();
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
    void quotaTakesEachOrderWhole();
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

// A printed order's backup, when the backup holds an order under the same
// order file name (and perhaps the same data folder) from an earlier
// request. Only the same kiosk order printed again (the same kiosk,
// barcode, order date and time) replaces it; any other is kept beside it,
// the new one whole under names of its own (its order file naming its
// folder there), counted under that folder, nothing of it left in the
// print-job folder, and it comes back from there whole.
void TestIntakeBackups::anotherOrderUnderTheBackedUpNames_data()
{
    QTest::addColumn<QString>("earlierFolder");
    QTest::addColumn<QString>("differs"); // the JobInfo key of the new order that differs, empty: none
    QTest::addColumn<QString>("xmlName");    // expected: the new order file's name in the backup
    QTest::addColumn<QString>("dataFolder"); // expected: its data folder there
    QTest::newRow("another kiosk's order, another data folder") << "X13_k1" << "KioskName" << "O13_2.xml" << "X13_k2";
    QTest::newRow("another kiosk's order, the same data folder") << "X13_k2" << "KioskName" << "O13_2.xml" << "X13_k2_2";
    QTest::newRow("a counter begun again: another date") << "X13_k2" << "Day" << "O13_2.xml" << "X13_k2_2";
    QTest::newRow("a counter begun again: another barcode") << "X13_k2" << "Barcode" << "O13_2.xml" << "X13_k2_2";
    QTest::newRow("a counter begun again: another time") << "X13_k2" << "Minute" << "O13_2.xml" << "X13_k2_2";
    QTest::newRow("the same order printed again") << "X13_k2" << "" << "O13.xml" << "X13_k2";
}

void TestIntakeBackups::anotherOrderUnderTheBackedUpNames()
{
    QFETCH(QString, earlierFolder);
    QFETCH(QString, differs);
    QFETCH(QString, xmlName);
    QFETCH(QString, dataFolder);
    QTemporaryDir dir;
    const QString jobs = dir.filePath("jobs");
    const QString process = dir.filePath("process");
    const QString printed = process + "/BackupJobPrinted";
    const QString records = dir.filePath("records");
    QVERIFY(MakeRecordsDatabase(records));
    CKVTool5 tool;
    // An order file "O13.xml" below strRoot naming strFolder, with one
    // picture; its JobInfo as a kiosk wrote it, strChanged changed.
    auto order = [&](const QString& strRoot, const QString& strFolder, const QString& strPicture,
                     const QString& strChanged) {
        KioskJob job;
        job.pictures = {KioskPicture{strPicture, 1, QString()}};
        const QString strMade = MakeKioskUpload(strRoot, strFolder, {job});
        const QString strXml = strRoot + "/xml/O13.xml";
        QList<QStringList> info{{"JobInfo", "KioskName", "Kiosk1"}, {"JobInfo", "Barcode", "0013"},
                                {"JobInfo", "Year", "2026"},       {"JobInfo", "Month", "12"},
                                {"JobInfo", "Day", "29"},          {"JobInfo", "Hour", "10"},
                                {"JobInfo", "Minute", "13"}};
        for (QStringList& entry : info)
            if (entry.at(1) == strChanged)
                entry[2] = entry.at(2) + "9";
        if (!QFile::rename(strMade, strXml) || !tool.WriteProfiles(info, strXml))
            return QString();
        return strXml;
    };
    const QString earlierXml = order(printed, earlierFolder, "first.jpg", QString());
    QVERIFY(!earlierXml.isEmpty());
    QVERIFY(tool.WriteProfiles({{"MinilabKiosk", "MoveId", "earlier"}, {"MinilabKiosk", "Counted", "earlier"}}, earlierXml));
    const QByteArray earlierBytes = Read(earlierXml);
    const QByteArray earlierPicture = Read(printed + "/" + earlierFolder + "/first.jpg");
    QVERIFY(!earlierPicture.isEmpty());
    const qint64 earlierSize = QFileInfo(earlierXml).size() + earlierPicture.size();
    QVERIFY(WriteProfileFile(printed + "/DiskSpace.xml",
                             {{"Info", {{"JobQueueIndex", "1"}, {"JobReplaceIndex", "0"}}},
                              {"0", {{"FolderSize", QString::number(earlierSize)}, {"KioskFolderName", earlierFolder},
                                     {"MoveId", "earlier"}}}}));
    QVERIFY(WriteProfileFile(process + "/DiskSpace.xml", {{"Info", {{"DiskSpaceSum", QString::number(earlierSize)}}}}));
    // The new order, as the main window asks for its move.
    const QString xml = order(jobs, "X13_k2", "second.jpg", differs);
    QVERIFY(!xml.isEmpty());
    QVERIFY(tool.WriteProfiles({{"MinilabKiosk", "MoveTo", printed}, {"MinilabKiosk", "MoveThumbs", "0"},
                                {"MinilabKiosk", "MoveId", "second"}},
                               xml));
    const QByteArray secondPicture = Read(jobs + "/X13_k2/second.jpg");
    CMoveFileThread thread;
    thread.SetRecordFolder(records);
    StringSignalRelay relay(&thread, &CMoveFileThread::finish);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed1);
    thread.start();
    const auto stop = qScopeGuard([&thread] { thread.StopAndWait(5000); });
    thread.AddBackupJob(xml, MOVE_TARGET_INFO{printed, false}, process, int64_t(1) << 30);
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.at(0).at(0).toString(), xml);
    // Nothing of it stays in the print-job folder.
    QCOMPARE(FilesBelow(jobs), QStringList());
    // Its backup is whole: its order file beside its folder, naming it.
    const QString newXml = printed + "/xml/" + xmlName;
    QCOMPARE(ProfileValue(newXml, "JobInfo", "Data_Folder"), dataFolder);
    QCOMPARE(ProfileValue(newXml, "MinilabKiosk", "MoveId"), QString("second"));
    QCOMPARE(Read(printed + "/" + dataFolder + "/second.jpg"), secondPicture);
    const bool bReplaced = differs.isEmpty();
    QStringList expected{dataFolder + "/second.jpg", "DiskSpace.xml", "xml/" + xmlName};
    if (!bReplaced)
        expected << earlierFolder + "/first.jpg" << "xml/O13.xml";
    expected.sort();
    QCOMPARE(FilesBelow(printed), expected);
    // The earlier order kept beside it is untouched.
    if (!bReplaced) {
        QCOMPARE(Read(earlierXml), earlierBytes);
        QCOMPARE(Read(printed + "/" + earlierFolder + "/first.jpg"), earlierPicture);
    }
    // The books count it under its folder there (the earlier order leaves
    // them only when replaced), and tell the names it took.
    const QString ring = printed + "/DiskSpace.xml";
    QCOMPARE(ProfileValue(ring, "1", "KioskFolderName"), dataFolder);
    QCOMPARE(ProfileValue(ring, "0", "KioskFolderName"), bReplaced ? QString() : earlierFolder);
    const QStringList rows = DiagnosisNotes(records);
    QCOMPARE(rows.filter("another order has its names there").size(), bReplaced ? 0 : 1);
    // It comes back from its backup whole, its folder named in its order
    // file, and leaves no mark of its place there.
    QString strBack, strWhy;
    QVERIFY2(thread.ReturnOrder(newXml, jobs, "1", &strBack, &strWhy), qPrintable(strWhy));
    QCOMPARE(strBack, jobs + "/xml/" + xmlName);
    QCOMPARE(Read(jobs + "/" + dataFolder + "/second.jpg"), secondPicture);
    QVERIFY(QStringList({"", "<none>"}).contains(ProfileValue(strBack, "MinilabKiosk", "MoveFolder")));
    if (!bReplaced)
        QCOMPARE(Read(earlierXml), earlierBytes);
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
    // The request's id, as the main window writes it when it asks for the
    // move.
    QVERIFY(CKVTool5().WriteProfile("MinilabKiosk", "MoveId", "request-1", f.strXml));
    CFreeDiskSpace space;
    const qint64 llOrder = dataFolder.isEmpty() ? space.GetFolderSize(f.strXml, f.strJobs)
                                                : space.GetFolderSize(f.strXml, f.Data());
    QVERIFY(llOrder > QFileInfo(f.strXml).size());
    // The order as it goes into the backup: its order file with the count's
    // mark in it.
    const qint64 llMarked = CountedSize(f.strXml, dataFolder.isEmpty() ? f.strJobs : f.Data());
    QVERIFY(llMarked > llOrder);
    int64_t llQuota = quota == -2 ? llMarked : quota;
    space.m_pMaxDiskSpace = &llQuota;
    if (sumBefore > 0)
        QVERIFY(WriteProfileFile(f.strProcess + "/DiskSpace.xml", {{"Info", {{"DiskSpaceSum", QString::number(sumBefore)}}}}));
    QCOMPARE(space.UpdateDiskSpace(f.strXml, f.strPrinted, f.strProcess), allowed);
    const QString ring = f.strPrinted + "/DiskSpace.xml";
    QCOMPARE(QFileInfo::exists(ring), written);
    if (!written)
        return;
    QCOMPARE(ProfileValue(ring, "Info", "JobQueueIndex"), QString("1"));
    // The order is counted as it goes into the backup: its order file with
    // the marks of the count in it.
    const qint64 llCounted = dataFolder.isEmpty() ? space.GetFolderSize(f.strXml, f.strJobs)
                                                  : space.GetFolderSize(f.strXml, f.Data());
    QCOMPARE(llCounted, llMarked);
    QCOMPARE(ProfileValue(ring, "0", "FolderSize"), QString::number(llCounted));
    // An order without a data folder takes an entry that names none (the
    // entry is written whole, so that no name of its earlier use is left).
    QCOMPARE(ProfileValue(ring, "0", "KioskFolderName"), dataFolder);
    QCOMPARE(ProfileValue(ring, "Info", "JobReplaceIndex"), QString("<none>"));
    QCOMPARE(ProfileValue(f.strProcess + "/DiskSpace.xml", "Info", "DiskSpaceSum"), QString::number(llCounted));
}

void TestIntakeBackups::diskSpaceReplacementWrapsAndRefuses()
{
    OrderFixture f;
    CFreeDiskSpace space;
    // The request's id, as the main window writes it; the order is counted
    // with its count's mark.
    QVERIFY(CKVTool5().WriteProfile("MinilabKiosk", "MoveId", "request-1", f.strXml));
    const qint64 llOrder = CountedSize(f.strXml, f.Data());
    QVERIFY(llOrder > space.GetFolderSize(f.strXml, f.Data()));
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

// The quota's removal of the oldest backed-up orders takes each order
// whole: its data folder and its order file, whatever that file is named in
// the backup (its kiosk's own name, one set beside another order's file),
// never another order's file; and an order is set aside before it goes, so
// that a stop part-way leaves it whole or gone, never part of it.
void TestIntakeBackups::quotaTakesEachOrderWhole()
{
    OrderFixture f;
    const QString strXmlFolder = f.strPrinted + "/xml/";
    // Three backed-up orders, oldest first: "old1" whose order file is
    // "Kiosk7_0042.xml", "old2" under "old2.xml", and "keep" (newest),
    // whose order file is "old1.xml" (another order's file under the first
    // order's folder name).
    const QStringList folders = {"old1", "old2", "keep"};
    const QStringList files = {"Kiosk7_0042.xml", "old2.xml", "old1.xml"};
    ProfileSections ring = {{"Info", {{"JobQueueIndex", "3"}, {"JobReplaceIndex", "0"}}}};
    for (int i = 0; i < 3; ++i) {
        ring.append({QString::number(i), {{"FolderSize", "100"}, {"KioskFolderName", folders.at(i)}}});
        QVERIFY(Write(f.strPrinted + "/" + folders.at(i) + "/p.jpg", QByteArray(90, 'x')));
        QVERIFY(WriteProfileFile(strXmlFolder + files.at(i),
                                 {{"JobInfo", {{"Data_Folder", folders.at(i)}, {"KioskName", "Kiosk7"}}}}));
    }
    QVERIFY(WriteProfileFile(f.strPrinted + "/DiskSpace.xml", ring));
    // Room for one: the two oldest go.
    tessel::intake::SettleBackupBooks(f.strProcess, 150);
    QVERIFY(!QFileInfo::exists(f.strPrinted + "/old1"));
    QVERIFY(!QFileInfo::exists(strXmlFolder + "Kiosk7_0042.xml"));
    QVERIFY(!QFileInfo::exists(f.strPrinted + "/old2"));
    QVERIFY(!QFileInfo::exists(strXmlFolder + "old2.xml"));
    QVERIFY(QFileInfo::exists(f.strPrinted + "/keep/p.jpg"));
    QVERIFY(QFileInfo::exists(strXmlFolder + "old1.xml"));
    QCOMPARE(QDir(f.strPrinted).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"DiskSpace.xml", "keep", "xml"}));
}

QTEST_MAIN(TestIntakeBackups)
#include "tst_intake_backups.moc"
