// Kiosks sending through the station's FTP server with the station's monitor
// and copy thread watching the incoming folder: the station's own "xml"
// folder stays where order files arrive whatever a kiosk asks, and is made
// again when it goes anyway; a picture resumed with REST and STOR (lftp's
// "put -c", Python's ftplib) is copied whole.

#include "C837MiniLab.h"
#include "CCopyThread.h"
#include "CMonitorThread.h"
#include "FtpTestSupport.h"
#include "IntakeTestSupport.h"
#include "KioskOrders.h"
#include "ProfileSnapshot.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

using namespace tessel::test;
using tessel::intake::ProfileSnapshot;

namespace {

class FtpStation : public C837MiniLab
{
public:
    FtpStation() : C837MiniLab(0, 0, QString()) {}
    QString Incoming() const { return m_setting.m_strIncomeImgFolder; }
    QString Jobs() const { return m_setting.m_strPrintJobTempFolder; }
    QString Records() const { return m_strDataFolder; }
    const QStringList& CopiedOrders() const { return m_lstWaitOrderXml; }
    CCopyThread* Copy() const { return m_pCopyThread; }
    CMonitorThread* Monitor() const { return m_pMonitorThread; }
    // The operator loads these copies (no printer chosen).
    void Load(const QStringList& lstCopies)
    {
        QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> orders;
        for (const QString& strCopy : lstCopies)
            orders.insert(strCopy, {});
        loadOXM(orders, 0);
    }
    int Works() const { return int(m_lstEditWorks.size()); }
    ~FtpStation() override
    {
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
    }
    // The station's restart of its monitor (its back-end settings loaded again).
    void RestartWatch()
    {
        m_pMonitorThread->StartWatch(Incoming() + QStringLiteral("/xml"), &m_lstWaitOrderXml, &m_lstWaitOrderFolder);
    }
};

// One picture's order made in strKiosk under strData; its order file.
QString MakeOrder(const QString& strKiosk, const QString& strData, const QStringList& pictures)
{
    KioskJob job;
    for (const QString& strName : pictures) {
        KioskPicture picture;
        picture.strImage = strName;
        job.pictures << picture;
    }
    return MakeKioskUpload(strKiosk, strData, {job}, {}, 600);
}

// The upload of strData (its pictures, then its order file) through one
// session; false when a reply is not the one a kiosk needs.
bool SendOrder(ftptest::RawFtp& c, const QString& strKiosk, const QString& strData, const QString& strOrderFile)
{
    if (!c.Command("MKD " + strData.toUtf8()).startsWith("257"))
        return false;
    for (const QString& strName : QDir(strKiosk + "/" + strData).entryList(QDir::Files, QDir::Name))
        if (!c.Store((strData + "/" + strName).toUtf8(), Read(strKiosk + "/" + strData + "/" + strName))
                 .startsWith("226"))
            return false;
    return c.Store(("xml/" + strData + ".xml").toUtf8(), Read(strOrderFile)).startsWith("226");
}

QString Python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Python's ftplib resuming strRemote from the size the server reports
// (SIZE, then REST and STOR); with iKillAfter >= 0 the client kills itself
// once it has sent that many more bytes.
int RunFtplibResume(quint16 port, const QString& strLocal, const QString& strRemote, qint64 iKillAfter,
                    QByteArray* pOutput)
{
    static const char* const script = R"(
import ftplib, os, signal, sys
port, local, remote, kill_after = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
f = ftplib.FTP()
f.connect('127.0.0.1', port, timeout=30)
f.login('Kelv', '9617')
size = f.size(remote)
print('resuming at', size, flush=True)
with open(local, 'rb') as fp:
    fp.seek(size)
    if kill_after >= 0:
        conn = f.transfercmd('STOR ' + remote, rest=size)
        conn.sendall(fp.read(kill_after))
        os.kill(os.getpid(), signal.SIGKILL)
    print(f.storbinary('STOR ' + remote, fp, rest=size), flush=True)
f.quit()
)";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Python(), {QStringLiteral("-c"), QString::fromLatin1(script), QString::number(port), strLocal, strRemote,
                       QString::number(iKillAfter)});
    if (!p.waitForFinished(60000))
        return -1;
    *pOutput = p.readAll();
    return p.exitStatus() == QProcess::CrashExit ? -9 : p.exitCode();
}

} // namespace

class TestIntakeFtp : public QObject
{
    Q_OBJECT
    MessageRecorderScope m_messages;

private slots:
    void init();
    void orderFileFolderStays_data();
    void orderFileFolderStays();
    void resumedPictureIsCopiedWhole_data();
    void resumedPictureIsCopiedWhole();
    void everyOrderFileStoredIsListedOnce_data();
    void everyOrderFileStoredIsListedOnce();
};

void TestIntakeFtp::init()
{
    const QString home = qEnvironmentVariable("TESSEL_TEST_HOME");
    QVERIFY(!home.isEmpty());
    for (const char* place : {"/data", "/shared", "/victim"})
        QDir(home + place).removeRecursively();
}

// A kiosk renames, removes or writes over the "xml" folder: refused with a
// 550, the folder stays. When it goes anyway (renamed or removed on the
// station's disk while watched, or a file in its place at a start), the
// station makes it again, with a diagnosis row. Either way an ordinary
// order sent next is copied.
void TestIntakeFtp::orderFileFolderStays_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("row"); // in the diagnosis row; empty: no row
    QTest::newRow("renamed over FTP") << "ftp rename" << QString();
    QTest::newRow("removed over FTP") << "ftp remove" << QString();
    QTest::newRow("replaced over FTP") << "ftp replace" << QString();
    QTest::newRow("renamed on the disk") << "disk rename" << "was renamed or removed: the station made it again";
    QTest::newRow("removed on the disk") << "disk remove" << "was renamed or removed: the station made it again";
    QTest::newRow("a file in its place at a start") << "file at start" << "was moved aside as";
}

void TestIntakeFtp::orderFileFolderStays()
{
    QFETCH(QString, how);
    QFETCH(QString, row);
    CCopyThread::SetDefaultQuietTime(CCopyThread::kQuietMs);
    QTemporaryDir kiosk;
    QVERIFY(kiosk.isValid());
    const QString order = MakeOrder(kiosk.path(), "ord", {"a.jpg", "b.jpg"});

    FtpStation station;
    QVERIFY(station.Copy() && station.Monitor());
    const QString xml = station.Incoming() + "/xml";
    QVERIFY(QFileInfo(xml).isDir());
    ftptest::LibraryServer ftp;
    QString why;
    QVERIFY2(ftp.Start(station.Incoming(), "Kelv", "9617", &why), qPrintable(why));
    ftptest::RawFtp c;
    QVERIFY(c.Connect(ftp.Port()).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QTRY_VERIFY_WITH_TIMEOUT(station.Monitor()->IsWatching(), 10000);

    if (how == "ftp rename") {
        const QByteArray r = c.Command("RNFR xml");
        QVERIFY2(r.startsWith("550"), r.constData());
        QVERIFY(c.Command("RNTO xml2").startsWith("503"));
    } else if (how == "ftp remove") {
        const QByteArray r = c.Command("RMD xml");
        QVERIFY2(r.startsWith("550"), r.constData());
    } else if (how == "ftp replace") {
        QVERIFY(c.Command("RMD xml").startsWith("550"));
        QVERIFY(c.Command("DELE xml").startsWith("550"));
        QVERIFY(c.OpenData());
        const QByteArray r = c.Command("STOR xml");
        QVERIFY2(r.startsWith("550"), r.constData());
        QVERIFY(c.Command("MKD xml2").startsWith("257"));
        QVERIFY(c.Command("RNFR xml2").startsWith("350"));
        QVERIFY(c.Command("RNTO xml").startsWith("550"));
    } else if (how == "disk rename") {
        QVERIFY(QFile::rename(xml, xml + "2"));
    } else if (how == "disk remove") {
        QVERIFY(QDir().rmdir(xml));
    } else if (how == "file at start") {
        QVERIFY(station.Monitor()->Stop(10000));
        QVERIFY(QDir().rmdir(xml));
        QVERIFY(Write(xml, "not a folder"));
        station.RestartWatch();
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(xml).isDir() && !QFileInfo(xml).isSymLink(), 10000);
    if (how == "file at start")
        QCOMPARE(Read(xml + ".not-a-folder"), QByteArray("not a folder"));

    QVERIFY(SendOrder(c, kiosk.path(), "ord", order));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders().contains(copy),
                              qPrintable(DiagnosisNotes(station.Records()).join("\n")), 20000);
    QCOMPARE(Read(station.Jobs() + "/ord/a.jpg"), Read(kiosk.path() + "/ord/a.jpg"));
    QCOMPARE(Read(station.Jobs() + "/ord/b.jpg"), Read(kiosk.path() + "/ord/b.jpg"));
    const QStringList notes = DiagnosisNotes(station.Records()).filter("where kiosk order files arrive");
    if (row.isEmpty()) {
        QVERIFY2(notes.isEmpty(), qPrintable(notes.join("\n")));
    } else {
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().contains(row), qPrintable(notes.first()));
    }
}

// The kiosk has sent the first picture, the first part of the last one
// (answered), and the order file: the station holds the order back. A
// resume of the last picture killed half-way leaves it as it was; the
// next resume (REST and STOR from the size the server reports) completes
// it, and the order is copied whole.
void TestIntakeFtp::resumedPictureIsCopiedWhole_data()
{
    QTest::addColumn<QString>("client");
    QTest::newRow("lftp put -c") << "lftp";
    QTest::newRow("Python ftplib") << "ftplib";
}

void TestIntakeFtp::resumedPictureIsCopiedWhole()
{
    QFETCH(QString, client);
    if (Python().isEmpty())
        QSKIP("python3 is not installed");
    const QString lftp = QStandardPaths::findExecutable(QStringLiteral("lftp"));
    if (client == "lftp" && lftp.isEmpty())
        QSKIP("lftp is not installed");
    CCopyThread::SetDefaultQuietTime(CCopyThread::kQuietMs);
    QTemporaryDir kiosk;
    QVERIFY(kiosk.isValid());
    const QString order = MakeOrder(kiosk.path(), "ord", {"first.jpg", "last.jpg"});
    const QByteArray first = Read(kiosk.path() + "/ord/first.jpg");
    const QByteArray last = Read(kiosk.path() + "/ord/last.jpg");
    QVERIFY(!first.isEmpty() && last.size() > 4000);
    const qint64 half = last.size() / 2;

    FtpStation station;
    QVERIFY(station.Copy());
    ftptest::LibraryServer ftp;
    QString why;
    QVERIFY2(ftp.Start(station.Incoming(), "Kelv", "9617", &why), qPrintable(why));
    ftptest::RawFtp c;
    QVERIFY(c.Connect(ftp.Port()).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QVERIFY(c.Command("MKD ord").startsWith("257"));
    QVERIFY(c.Upload("STOR", "ord/first.jpg", first).startsWith("226"));
    QVERIFY(c.Upload("STOR", "ord/last.jpg", last.left(half)).startsWith("226"));
    QVERIFY(c.Upload("STOR", "xml/ord.xml", Read(order)).startsWith("226"));
    QVERIFY(c.Command("QUIT").startsWith("221"));
    QTRY_VERIFY_WITH_TIMEOUT(station.Copy()->WaitingJobs() == 1, 10000);

    // Killed half-way through the rest: the picture is as it was.
    const QString local = kiosk.path() + "/ord/last.jpg";
    QByteArray output;
    QCOMPARE(RunFtplibResume(ftp.Port(), local, "ord/last.jpg", (last.size() - half) / 2, &output), -9);
    QVERIFY2(output.contains("resuming at " + QByteArray::number(half)), output.constData());
    QTRY_COMPARE_WITH_TIMEOUT(Read(station.Incoming() + "/ord/last.jpg"), last.left(half), 10000);
    QVERIFY(station.CopiedOrders().isEmpty());

    if (client == "lftp") {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(lftp, {"-d", "-u", "Kelv,9617", "-p", QString::number(ftp.Port()), "-e",
                       QStringLiteral("set net:max-retries 1; set ftp:ssl-allow no; cd ord; put -c %1; bye").arg(local),
                       "127.0.0.1"});
        QVERIFY(p.waitForFinished(60000));
        output = p.readAll();
        QVERIFY2(p.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("REST " + QByteArray::number(half)) && output.contains("<--- 350"), output.constData());
    } else {
        const int rc = RunFtplibResume(ftp.Port(), local, "ord/last.jpg", -1, &output);
        QVERIFY2(rc == 0 && output.contains("226"), output.constData());
    }
    const QString copy = station.Jobs() + "/xml/ord.xml";
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders().contains(copy),
                              qPrintable(QStringLiteral("waiting %1; %2")
                                             .arg(station.Copy()->WaitingJobs())
                                             .arg(DiagnosisNotes(station.Records()).join("\n"))),
                              20000);
    QCOMPARE(Read(station.Jobs() + "/ord/first.jpg"), first);
    QCOMPARE(Read(station.Jobs() + "/ord/last.jpg"), last);
    QCOMPARE(Read(station.Incoming() + "/ord/last.jpg"), last);
}


// Kiosks that send every order under one order-file name without waiting
// for the station, each order with a data folder of its own: back to back
// from one client, or from four sessions at once, with the station on one
// core or on four. Every order file the server answered with 226 is listed
// once (one copy per data folder), however soon the next one replaced it.
void TestIntakeFtp::everyOrderFileStoredIsListedOnce_data()
{
    QTest::addColumn<int>("iSessions");
    QTest::addColumn<int>("iCores");
    for (int iCores : {1, 4}) {
        QTest::newRow(qPrintable(QStringLiteral("one client back to back, %1 core(s)").arg(iCores))) << 1 << iCores;
        QTest::newRow(qPrintable(QStringLiteral("four sessions at once, %1 core(s)").arg(iCores))) << 4 << iCores;
    }
}

void TestIntakeFtp::everyOrderFileStoredIsListedOnce()
{
    QFETCH(int, iSessions);
    QFETCH(int, iCores);
    constexpr int kOrders = 24;
    // The station's threads are made below: they take this affinity.
    cpu_set_t before;
    QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t cores;
    CPU_ZERO(&cores);
    int iTaken = 0;
    for (int c = 0; c < CPU_SETSIZE && iTaken < iCores; ++c)
        if (CPU_ISSET(c, &before)) {
            CPU_SET(c, &cores);
            ++iTaken;
        }
    QCOMPARE(sched_setaffinity(0, sizeof cores, &cores), 0);
    const auto restore = qScopeGuard([&before] { sched_setaffinity(0, sizeof before, &before); });

    CCopyThread::SetDefaultQuietTime(CCopyThread::kQuietMs);
    QTemporaryDir kiosk;
    QVERIFY(kiosk.isValid());
    QStringList folders, orders;
    for (int i = 0; i < kOrders; ++i) {
        folders << QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        orders << MakeOrder(kiosk.path(), folders.last(), {QStringLiteral("p%1.jpg").arg(i)});
    }
    FtpStation station;
    QVERIFY(station.Copy() && station.Monitor());
    ftptest::LibraryServer ftp;
    QString why;
    QVERIFY2(ftp.Start(station.Incoming(), "Kelv", "9617", &why), qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(station.Monitor()->IsWatching(), 10000);

    // Every session sends its share of the orders, each picture and then
    // the order file as "xml/O.xml", without waiting between orders.
    std::atomic_int iAnswered{0}, iEnded{0}, iRefused{0};
    auto send = [&](int iFirst) {
        ftptest::RawFtp c;
        if (!c.Connect(ftp.Port()).startsWith("220") || !c.Login("Kelv", "9617")) {
            ++iRefused;
        } else {
            for (int i = iFirst; i < kOrders; i += iSessions) {
                const QString data = folders.at(i);
                bool bOk = c.Command("MKD " + data.toUtf8()).startsWith("257");
                for (const QString& name : QDir(kiosk.path() + "/" + data).entryList(QDir::Files))
                    bOk = bOk && c.Store((data + "/" + name).toUtf8(), Read(kiosk.path() + "/" + data + "/" + name))
                                     .startsWith("226");
                // Another session writing the order file now is told with
                // a 450: the kiosk sends again at once, as kiosks do.
                QByteArray reply;
                for (int iTry = 0; bOk && iTry < 10000; ++iTry) {
                    reply = c.Store("xml/O.xml", Read(orders.at(i)));
                    if (!reply.startsWith("450"))
                        break;
                }
                if (bOk && reply.startsWith("226"))
                    ++iAnswered;
                else
                    ++iRefused;
            }
            c.Command("QUIT");
        }
        ++iEnded;
    };
    std::vector<std::thread> sessions;
    // Every session ends (each of its replies has a time limit) before the
    // test does, whatever it found.
    const auto join = qScopeGuard([&sessions] {
        for (std::thread& t : sessions)
            if (t.joinable())
                t.join();
    });
    for (int s = 0; s < iSessions; ++s)
        sessions.emplace_back(send, s);
    QTRY_VERIFY_WITH_TIMEOUT(iEnded == iSessions, 60000);
    QCOMPARE(iRefused.load(), 0);
    QCOMPARE(iAnswered.load(), kOrders);

    auto listed = [&] {
        QStringList lst;
        for (const QString& copy : station.CopiedOrders())
            lst << ProfileSnapshot(copy).Read("JobInfo", "Data_Folder");
        lst.sort();
        return lst;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(listed().size() >= kOrders && station.Copy()->QueuedJobs() == 0,
                              qPrintable(QStringLiteral("listed %1 of %2: %3\n%4")
                                             .arg(listed().size())
                                             .arg(kOrders)
                                             .arg(listed().join(","), DiagnosisNotes(station.Records()).join("\n"))),
                              60000);
    QCOMPARE(listed(), folders);
    for (const QString& data : folders)
        QCOMPARE(Read(station.Jobs() + "/" + data + "/" + QDir(kiosk.path() + "/" + data).entryList(QDir::Files).first()),
                 Read(kiosk.path() + "/" + data + "/" + QDir(kiosk.path() + "/" + data).entryList(QDir::Files).first()));
    // Nothing of the server's own is left in the folder where order files arrive.
    QTRY_COMPARE_WITH_TIMEOUT(ftptest::UploadTemporaries(station.Incoming() + "/xml"), QStringList(), 10000);
    // Loaded, every order takes its upload with it, whatever name the
    // server gave its order file.
    station.Load(station.CopiedOrders());
    QCOMPARE(station.Works(), kOrders);
    QTRY_VERIFY2_WITH_TIMEOUT(QDir(station.Incoming() + "/xml").entryList(QDir::Files | QDir::Hidden).isEmpty(),
                              qPrintable(QDir(station.Incoming() + "/xml").entryList(QDir::Files | QDir::Hidden).join(",") +
                                         "\n" + DiagnosisNotes(station.Records()).filter("stays").join("\n")),
                              20000);
    for (const QString& data : folders)
        QVERIFY2(!QFileInfo::exists(station.Incoming() + "/" + data), qPrintable(data));
}

QTEST_MAIN(TestIntakeFtp)
#include "tst_intake_ftp.moc"
