// The incoming-folder monitor on the real folder watch, the completeness
// test, and the copy thread with its verified copies.

#include "CCopyThread.h"
#include "CMonitorThread.h"
#include "FileBusyProbe.h"
#include "FolderWatch.h"
#include "FileSizeLimit.h"
#include "IntakeTestSupport.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace tessel::test;

namespace {

QStringList Reported(const QSignalSpy& spy)
{
    QStringList lst;
    for (const QList<QVariant>& args : spy)
        lst << args.at(1).toString();
    return lst;
}


} // namespace

class TestIntakeThreads : public QObject
{
    Q_OBJECT

private slots:
    void busyProbe();
    void folderWatch();
    void monitorReportsFilesPresentAtStart();
    void monitorWaitsForFilesHeldOpen();
    void monitorReportsOncePerVersion();
    void monitorRecoversFromMissingFolder();
    void monitorStopsWhileFilesArrive();
    void copyThreadCopiesAndVerifies();
    void copyThreadReplacesPicturesKeepsOrderCopy();
    void copyThreadRefusesLinksAndWaitsForUploads();
    void copyThreadKeepsQueueOnStop();
    void copyThreadCleansUpAndRetriesAfterFullDisk();
};

void TestIntakeThreads::busyProbe()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.xml");
    QVERIFY(Write(a, "x"));
    QCOMPARE(tessel::ProbeFileBusy(a), tessel::FileBusy::Complete);
    {
        QFile held(a);
        QVERIFY(held.open(QIODevice::Append));
        QCOMPARE(tessel::ProbeFileBusy(a), tessel::FileBusy::Locked);
    }
    QCOMPARE(tessel::ProbeFileBusy(a), tessel::FileBusy::Complete);
    QFile::setPermissions(a, QFileDevice::ReadOwner);
    QCOMPARE(tessel::ProbeFileBusy(a), tessel::FileBusy::Complete);
    QCOMPARE(tessel::ProbeFileBusy(dir.filePath("vanished.xml")), tessel::FileBusy::Complete);
}

void TestIntakeThreads::folderWatch()
{
    QTemporaryDir dir;
    tessel::FolderWatch watch;
    QVERIFY(!watch.open(dir.filePath("missing")));
    QVERIFY(watch.createStopEvent());
    QVERIFY(watch.open(dir.path()));
    QCOMPARE(watch.wait(0), tessel::FolderWatch::Wait::Timeout);
    // A change in a folder made after the watch began is seen.
    QVERIFY(QDir(dir.path()).mkpath("sub"));
    QCOMPARE(watch.wait(1000), tessel::FolderWatch::Wait::Changed);
    QVERIFY(Write(dir.filePath("sub/f.txt"), "1"));
    QCOMPARE(watch.wait(1000), tessel::FolderWatch::Wait::Changed);
    // A wake before the wait is kept for it, and consumed by it.
    watch.wake();
    QCOMPARE(watch.wait(-1), tessel::FolderWatch::Wait::Stopped);
    QCOMPARE(watch.wait(0), tessel::FolderWatch::Wait::Timeout);
    // The watched folder itself going away ends the watch.
    QVERIFY(QDir(dir.path()).removeRecursively());
    QCOMPARE(watch.wait(1000), tessel::FolderWatch::Wait::Failed);
}

void TestIntakeThreads::monitorReportsFilesPresentAtStart()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("xml");
    QVERIFY(Write(root + "/a.xml", "a"));
    QVERIFY(Write(root + "/deep/er/b.xml", "b"));
    QVERIFY(Write(root + "/.hidden.xml", "h"));
    QVERIFY(Write(root + "/.uploads/c.xml", "c"));
    QVERIFY(Write(root + "/.d.xml.part", "partial"));
    QVERIFY(Write(root + "/readonly.xml", "r"));
    QFile::setPermissions(root + "/readonly.xml", QFileDevice::ReadOwner);
    QVERIFY(Write(dir.filePath("outside.xml"), "o"));
    QVERIFY(QFile::link(dir.filePath("outside.xml"), root + "/link.xml"));

    CMonitorThread monitor(root);
    // A failed check ends the test early: the thread is stopped all the same.
    const auto stop = qScopeGuard([&] { monitor.Stop(); });
    StringSignalRelay relay(&monitor, &CMonitorThread::fileArrive);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed2);
    monitor.start();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
    QStringList got = Reported(spy);
    got.sort();
    QCOMPARE(got, QStringList({root + "/a.xml", root + "/deep/er/b.xml", root + "/readonly.xml"}));
    for (const QList<QVariant>& args : spy)
        QCOMPARE(args.at(0), args.at(1));
    // A file written later is reported at the change.
    QVERIFY(Write(root + "/later.xml", "l"));
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.last().at(1).toString(), root + "/later.xml");
    QVERIFY(monitor.Stop(5000));
    QVERIFY(!monitor.isRunning());
}

void TestIntakeThreads::monitorWaitsForFilesHeldOpen()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("xml");
    QVERIFY(QDir().mkpath(root));
    CMonitorThread monitor(root);
    // A failed check ends the test early: the thread is stopped all the same.
    const auto stop = qScopeGuard([&] { monitor.Stop(); });
    StringSignalRelay relay(&monitor, &CMonitorThread::fileArrive);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed2);
    monitor.start();
    QFile upload(root + "/order.xml");
    QVERIFY(upload.open(QIODevice::WriteOnly));
    upload.write("<?xml");
    upload.flush();
    // Still being written: the change is seen but the file is not reported.
    QVERIFY(!spy.wait(600));
    upload.write(" version=\"1.0\"?>");
    upload.close();
    // Closed: the next retry (or the close itself) reports it, once.
    QVERIFY(spy.wait(10000));
    QCOMPARE(Reported(spy), QStringList{root + "/order.xml"});
    QVERIFY(!spy.wait(500));
    QCOMPARE(spy.count(), 1);
    QVERIFY(monitor.Stop(5000));
}

void TestIntakeThreads::monitorReportsOncePerVersion()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("xml");
    QVERIFY(Write(root + "/a.xml", "1"));
    CMonitorThread monitor(root);
    // A failed check ends the test early: the thread is stopped all the same.
    const auto stop = qScopeGuard([&] { monitor.Stop(); });
    StringSignalRelay relay(&monitor, &CMonitorThread::fileArrive);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed2);
    QStringList first = {"x"}, second = {"y"};
    monitor.StartWatch(root, &first, &second);
    QVERIFY(first.isEmpty() && second.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    // Deleted and written again under the same path: reported again, as a
    // new file beside it is.
    QVERIFY(QFile::remove(root + "/a.xml"));
    QVERIFY(Write(root + "/a.xml", "2"));
    QVERIFY(Write(root + "/b.xml", "3"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 5000);
    QStringList again = Reported(spy).mid(1);
    again.sort();
    QCOMPARE(again, QStringList({root + "/a.xml", root + "/b.xml"}));
    // Written again in place: reported again; the files left as they were
    // are not.
    QVERIFY(Write(root + "/b.xml", "4"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 4, 5000);
    QCOMPARE(spy.last().at(1).toString(), root + "/b.xml");
    QVERIFY(Write(root + "/c.xml", "5"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 5, 5000);
    QCOMPARE(spy.last().at(1).toString(), root + "/c.xml");
    // A restart on the same folder reports every file once more.
    monitor.StartWatch(root, nullptr, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 8, 5000);
    QVERIFY(monitor.Stop(5000));
    // A stop of a thread that has ended is harmless.
    QVERIFY(monitor.Stop(5000));
}

void TestIntakeThreads::monitorRecoversFromMissingFolder()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("not/yet/xml");
    CMonitorThread monitor(root);
    // A failed check ends the test early: the thread is stopped all the same.
    const auto stop = qScopeGuard([&] { monitor.Stop(); });
    StringSignalRelay relay(&monitor, &CMonitorThread::fileArrive);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed2);
    monitor.start();
    // No folder: the thread ends at once.
    QVERIFY(monitor.wait(5000));
    QVERIFY(!monitor.isRunning());
    monitor.StartWatch(root, nullptr, nullptr);
    QVERIFY(QFileInfo(root).isDir());
    QTRY_VERIFY_WITH_TIMEOUT(monitor.isRunning(), 5000);
    QVERIFY(Write(root + "/new.xml", "n"));
    QVERIFY(spy.wait(5000));
    QVERIFY(monitor.Stop(5000));
}

// Stops of a monitor while another thread keeps writing files into its
// folder, as the station's release makes them: a stop that ends the thread in
// time is followed by the delete, one that does not leaves the thread to end
// on its own and to be deleted once it has finished. Either way the watch is
// closed by the monitor thread, never under it.
void TestIntakeThreads::monitorStopsWhileFilesArrive()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("xml");
    QVERIFY(QDir().mkpath(root));
    std::atomic_bool bWriting{true};
    std::atomic_int iWritten{0};
    std::thread writer([&] {
        for (int n = 0; bWriting; ++n) {
            Write(root + QStringLiteral("/sub%1/f%2.xml").arg(n % 3).arg(n % 40), "x");
            ++iWritten;
        }
    });
    const auto stopWriter = qScopeGuard([&] {
        bWriting = false;
        writer.join();
    });
    for (int i = 0; i < 20; ++i) {
        QPointer<CMonitorThread> pMonitor = new CMonitorThread(root);
        const int iBefore = iWritten;
        pMonitor->StartWatch(root, nullptr, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(iWritten > iBefore + 10, 5000);
        // Every other stop gives the thread no time at all.
        if (pMonitor->Stop(i % 2 ? 0 : 10000)) {
            QVERIFY(pMonitor->isFinished());
            delete pMonitor;
            continue;
        }
        connect(pMonitor, &QThread::finished, pMonitor, &QObject::deleteLater);
        if (pMonitor->isFinished())
            pMonitor->deleteLater();
        QTRY_VERIFY_WITH_TIMEOUT(pMonitor.isNull(), 10000);
    }
}

// An upload in the incoming folder and the print-job folder it is copied to.
struct CopyFixture
{
    QTemporaryDir dir;
    QString strIncome = dir.filePath("incoming");
    QString strJobs = dir.filePath("jobs");
    QString strRecords = dir.filePath("records");
    CopyFixture()
    {
        QDir().mkpath(strJobs + "/xml");
        MakeRecordsDatabase(strRecords);
    }
    QString Upload(const QString& strData, int iPictures)
    {
        KioskJob job;
        for (int n = 1; n <= iPictures; ++n)
            job.pictures << KioskPicture{QStringLiteral("p%1.jpg").arg(n)};
        return MakeKioskUpload(strIncome, strData, {job});
    }
};

void TestIntakeThreads::copyThreadCopiesAndVerifies()
{
    CopyFixture f;
    const QString xml1 = f.Upload("ord1", 3);
    const QString xml2 = f.Upload("ord2", 1);
    QVERIFY(Write(f.strIncome + "/ord1/.hidden.jpg", "h"));
    QVERIFY(Write(f.strIncome + "/ord1/sub/inner.jpg", "s"));
    CCopyThread copy;
    const auto stop = qScopeGuard([&] { copy.StopAndWait(); });
    copy.SetRecordFolder(f.strRecords);
    StringSignalRelay relay(&copy, &CCopyThread::copyFinish);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed2);
    copy.AddJob(xml1, f.strIncome + "/ord1", f.strJobs + "/ord1");
    copy.AddJob(xml2, f.strIncome + "/ord2", f.strJobs + "/ord2");
    copy.StartIfIdle();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    // In the order queued, with the copy's path first.
    QCOMPARE(spy.at(0).at(0).toString(), f.strJobs + "/xml/ord1.xml");
    QCOMPARE(spy.at(0).at(1).toString(), xml1);
    QCOMPARE(spy.at(1).at(0).toString(), f.strJobs + "/xml/ord2.xml");
    QCOMPARE(FilesBelow(f.strJobs + "/ord1"), QStringList({"p1.jpg", "p2.jpg", "p3.jpg"}));
    QCOMPARE(Read(f.strJobs + "/ord1/p2.jpg"), Read(f.strIncome + "/ord1/p2.jpg"));
    QCOMPARE(Read(f.strJobs + "/xml/ord1.xml"), Read(xml1));
    // The source stays.
    QVERIFY(QFileInfo::exists(f.strIncome + "/ord1/p1.jpg"));
    QVERIFY(QFileInfo::exists(xml1));
    QTRY_VERIFY_WITH_TIMEOUT(!copy.isRunning(), 5000);
    // A job queued after the thread ended starts it again.
    const QString xml3 = f.Upload("ord3", 1);
    copy.AddJob(xml3, f.strIncome + "/ord3", f.strJobs + "/ord3");
    copy.StartIfIdle();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
    QVERIFY(copy.StopAndWait(5000));
}

void TestIntakeThreads::copyThreadReplacesPicturesKeepsOrderCopy()
{
    CopyFixture f;
    const QString xml = f.Upload("ord", 1);
    // The copy of the same order file, into which the station wrote its
    // own keys.
    QVERIFY(QFile::copy(xml, f.strJobs + "/xml/ord.xml"));
    QVERIFY(CKVTool5().WriteProfile("BackupKiosk", "JobAttributeType", "0", f.strJobs + "/xml/ord.xml"));
    const QByteArray stationCopy = Read(f.strJobs + "/xml/ord.xml");
    QVERIFY(Write(f.strJobs + "/ord/p1.jpg", "an older picture"));
    CCopyThread copy;
    const auto stop = qScopeGuard([&] { copy.StopAndWait(); });
    StringSignalRelay relay(&copy, &CCopyThread::copyFinish);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed2);
    copy.AddJob(xml, f.strIncome + "/ord", f.strJobs + "/ord");
    copy.StartIfIdle();
    QVERIFY(spy.wait(10000));
    QCOMPARE(Read(f.strJobs + "/ord/p1.jpg"), Read(f.strIncome + "/ord/p1.jpg"));
    QCOMPARE(Read(f.strJobs + "/xml/ord.xml"), stationCopy);
    QVERIFY(copy.StopAndWait(5000));
}

void TestIntakeThreads::copyThreadRefusesLinksAndWaitsForUploads()
{
    CopyFixture f;
    const QString xmlLinked = f.Upload("linked", 1);
    QVERIFY(Write(f.dir.filePath("secret.txt"), "not for the print-job folder"));
    QVERIFY(QFile::link(f.dir.filePath("secret.txt"), f.strIncome + "/linked/p2.jpg"));
    const QString xmlBusy = f.Upload("busy", 1);
    QVERIFY(Write(f.strIncome + "/busy/.p2.jpg.1234abcd.part", "half"));
    CCopyThread copy;
    const auto stop = qScopeGuard([&] { copy.StopAndWait(); });
    copy.SetRecordFolder(f.strRecords);
    StringSignalRelay relay(&copy, &CCopyThread::copyFinish);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed2);
    copy.AddJob(xmlLinked, f.strIncome + "/linked", f.strJobs + "/linked");
    copy.AddJob(xmlBusy, f.strIncome + "/busy", f.strJobs + "/busy");
    copy.StartIfIdle();
    // The linked order is refused with a row; the busy one waits.
    QTRY_COMPARE_WITH_TIMEOUT(DiagnosisNotes(f.strRecords).size(), 1, 10000);
    QVERIFY(DiagnosisNotes(f.strRecords).first().contains("symbolic link"));
    QVERIFY(!spy.wait(500));
    QVERIFY(!QFileInfo::exists(f.strJobs + "/linked/p2.jpg"));
    QVERIFY(!QFileInfo::exists(f.strJobs + "/xml/linked.xml"));
    QVERIFY(copy.isRunning());
    // The upload completes: the order is copied with its last picture.
    QVERIFY(Write(f.strIncome + "/busy/p2.jpg", Read(f.strIncome + "/busy/p1.jpg")));
    QVERIFY(QFile::remove(f.strIncome + "/busy/.p2.jpg.1234abcd.part"));
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.last().at(1).toString(), xmlBusy);
    QCOMPARE(FilesBelow(f.strJobs + "/busy"), QStringList({"p1.jpg", "p2.jpg"}));
    // The linked order waits for its upload to change: without its link it
    // is copied, and the thread ends.
    QCOMPARE(copy.WaitingJobs(), 1);
    QVERIFY(copy.isRunning());
    QVERIFY(QFile::remove(f.strIncome + "/linked/p2.jpg"));
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.last().at(1).toString(), xmlLinked);
    QCOMPARE(FilesBelow(f.strJobs + "/linked"), QStringList({"p1.jpg"}));
    QTRY_VERIFY_WITH_TIMEOUT(!copy.isRunning(), 5000);
    QVERIFY(copy.StopAndWait(5000));
}

void TestIntakeThreads::copyThreadKeepsQueueOnStop()
{
    CopyFixture f;
    const QString xml = f.Upload("ord", 1);
    CCopyThread copy;
    const auto stop = qScopeGuard([&] { copy.StopAndWait(); });
    StringSignalRelay relay(&copy, &CCopyThread::copyFinish);
    QSignalSpy spy(&relay, &StringSignalRelay::relayed2);
    QVERIFY(copy.StopAndWait(5000));
    copy.AddJob(xml, f.strIncome + "/ord", f.strJobs + "/ord");
    // A stopped thread does not start again; its job stays queued.
    copy.StartIfIdle();
    QVERIFY(!copy.isRunning());
    QCOMPARE(copy.QueuedJobs(), 1);
    QCOMPARE(spy.count(), 0);
}

void TestIntakeThreads::copyThreadCleansUpAndRetriesAfterFullDisk()
{
    CopyFixture f;
    // Pictures 1 and 2 fit on the "disk", picture 3 does not.
    const QString xmlBig = f.Upload("big", 3);
    const QByteArray big = EncodeJpeg(MakeNoisePicture(1200, 800), 95);
    QVERIFY(big.size() > 500 * 1024);
    QVERIFY(Write(f.strIncome + "/big/p3.jpg", big));
    const QStringList uploadBefore = FilesBelow(f.strIncome);
    std::atomic<qint64> llFree{1000};
    CCopyThread copy;
    const auto stop = qScopeGuard([&] { copy.StopAndWait(); });
    copy.SetRecordFolder(f.strRecords);
    copy.SetFreeSpaceProbe([&](const QString&) { return llFree.load(); });
    StringSignalRelay finished(&copy, &CCopyThread::copyFinish);
    QSignalSpy copied(&finished, &StringSignalRelay::relayed2);
    StringSignalRelay failedRelay(&copy, &CCopyThread::copyFailed);
    QSignalSpy failed(&failedRelay, &StringSignalRelay::relayed2);
    {
        FileSizeLimit limit(400 * 1024);
        QVERIFY(limit.isSet());
        copy.AddJob(xmlBig, f.strIncome + "/big", f.strJobs + "/big");
        copy.StartIfIdle();
        QTRY_COMPARE_WITH_TIMEOUT(copy.FailedJobs(), 1, 10000);
        // What was copied of the order is gone again, the upload stays, one
        // row and one warning name the order.
        QVERIFY(!QFileInfo::exists(f.strJobs + "/big"));
        QVERIFY(!QFileInfo::exists(f.strJobs + "/xml/big.xml"));
        QCOMPARE(FilesBelow(f.strIncome), uploadBefore);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
        QCOMPARE(failed.first().at(0).toString(), xmlBig);
        QStringList notes = DiagnosisNotes(f.strRecords);
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().contains(xmlBig) && notes.first().contains("p3.jpg"), qPrintable(notes.first()));
        // The next arrival is copied and the failed order tried again, told
        // no second time.
        const QString xmlSmall = f.Upload("small", 1);
        copy.AddJob(xmlSmall, f.strIncome + "/small", f.strJobs + "/small");
        copy.StartIfIdle();
        QVERIFY(copied.wait(10000));
        QCOMPARE(copied.last().at(1).toString(), xmlSmall);
        QTRY_COMPARE_WITH_TIMEOUT(copy.FailedJobs(), 1, 10000);
        QVERIFY(!QFileInfo::exists(f.strJobs + "/big"));
        QVERIFY(!failed.wait(300));
        QCOMPARE(DiagnosisNotes(f.strRecords).size(), 1);
    }
    // Space comes back: the order is copied without another arrival.
    QVERIFY(copy.isRunning());
    llFree = qint64(1) << 40;
    QTRY_COMPARE_WITH_TIMEOUT(copied.count(), 2, 10000);
    QCOMPARE(copied.last().at(1).toString(), xmlBig);
    QCOMPARE(FilesBelow(f.strJobs + "/big"), QStringList({"p1.jpg", "p2.jpg", "p3.jpg"}));
    QCOMPARE(Read(f.strJobs + "/big/p3.jpg"), big);
    QCOMPARE(copy.FailedJobs(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!copy.isRunning(), 5000);
    QCOMPARE(failed.count(), 1);
}

QTEST_GUILESS_MAIN(TestIntakeThreads)
#include "tst_intake_threads.moc"
