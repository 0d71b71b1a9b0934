// A kiosk order whose last picture is completed by an append (a resumed
// upload) through the station's FTP server, with the station's monitor and
// copy thread watching the incoming folder and the quiet time at its real
// length: the order is copied as soon as the append is answered, whatever
// the kiosk's session does next.

#include "C837MiniLab.h"
#include "CCopyThread.h"
#include "FtpTestSupport.h"
#include "IntakeTestSupport.h"
#include "KioskOrders.h"
#include "MinilabWork.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::test;

namespace {

// The station with its monitor watching the incoming folder.
class AppendStation : public C837MiniLab
{
public:
    AppendStation() : C837MiniLab(0, 0, QString()) {}
    ~AppendStation() override
    {
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
    }
    QString Incoming() const { return m_setting.m_strIncomeImgFolder; }
    QString Jobs() const { return m_setting.m_strPrintJobTempFolder; }
    QString Records() const { return m_strDataFolder; }
    const QStringList& CopiedOrders() const { return m_lstWaitOrderXml; }
    CCopyThread* Copy() const { return m_pCopyThread; }
};

} // namespace

class TestIntakeAppend : public QObject
{
    Q_OBJECT
    MessageRecorderScope m_messages;

private slots:
    void init();
    void appendedLastPictureIsCopiedAtOnce_data();
    void appendedLastPictureIsCopiedAtOnce();
};

void TestIntakeAppend::init()
{
    const QString home = qEnvironmentVariable("TESSEL_TEST_HOME");
    QVERIFY(!home.isEmpty());
    for (const char* place : {"/data", "/shared", "/victim"})
        QDir(home + place).removeRecursively();
}

// The kiosk sends the first picture, the first half of the last one and
// the order file, which the station holds back (a picture cut short); its
// connection breaks, and it resumes the last picture with APPE. After
// "226 Transfer complete" its session stays open and silent, says NOOP, or
// ends: the order is copied at once in each case, not when the quiet time
// of two minutes has passed.
void TestIntakeAppend::appendedLastPictureIsCopiedAtOnce_data()
{
    QTest::addColumn<QString>("after");
    QTest::newRow("session silent") << "silent";
    QTest::newRow("session speaks again") << "noop";
    QTest::newRow("session ends") << "quit";
}

void TestIntakeAppend::appendedLastPictureIsCopiedAtOnce()
{
    QFETCH(QString, after);
    CCopyThread::SetDefaultQuietTime(CCopyThread::kQuietMs);
    QTemporaryDir kiosk;
    QVERIFY(kiosk.isValid());
    KioskJob job;
    for (const char* pszName : {"first.jpg", "last.jpg"}) {
        KioskPicture picture;
        picture.strImage = QString::fromLatin1(pszName);
        job.pictures << picture;
    }
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {job}, {}, 600);
    const QByteArray first = Read(kiosk.path() + "/ord/first.jpg");
    const QByteArray last = Read(kiosk.path() + "/ord/last.jpg");
    QVERIFY(!first.isEmpty() && last.size() > 1000);

    AppendStation station;
    QVERIFY(station.Copy());
    QVERIFY(QDir().mkpath(station.Incoming() + "/xml"));
    ftptest::LibraryServer ftp;
    QString why;
    QVERIFY2(ftp.Start(station.Incoming(), "Kelv", "9617", &why), qPrintable(why));
    ftptest::RawFtp c;
    QVERIFY(c.Connect(ftp.Port()).startsWith("220"));
    QVERIFY(c.Login("Kelv", "9617"));
    QVERIFY(c.Command("MKD ord").startsWith("257"));
    QVERIFY(c.Upload("STOR", "ord/first.jpg", first).startsWith("226"));
    QVERIFY(c.Upload("STOR", "ord/last.jpg", last.left(last.size() / 2)).startsWith("226"));
    QVERIFY(c.Upload("STOR", "xml/ord.xml", Read(sent)).startsWith("226"));
    // The station has looked at the order and holds it back.
    QTRY_VERIFY_WITH_TIMEOUT(station.Copy()->WaitingJobs() == 1, 10000);
    QVERIFY(station.CopiedOrders().isEmpty());

    const QByteArray appended = c.Upload("APPE", "ord/last.jpg", last.mid(last.size() / 2));
    QVERIFY2(appended.startsWith("226"), appended.constData());
    QElapsedTimer since;
    since.start();
    if (after == "noop")
        QVERIFY(c.Command("NOOP").startsWith("200"));
    else if (after == "quit")
        QVERIFY(c.Command("QUIT").startsWith("221"));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    // Well within the quiet time.
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders().contains(copy),
                              qPrintable(QStringLiteral("waiting %1; %2")
                                             .arg(station.Copy()->WaitingJobs())
                                             .arg(DiagnosisNotes(station.Records()).join("\n"))),
                              10000);
    qInfo("copied %lld ms after the append's reply", since.elapsed());
    QCOMPARE(Read(station.Jobs() + "/ord/first.jpg"), first);
    QCOMPARE(Read(station.Jobs() + "/ord/last.jpg"), last);
    QCOMPARE(Read(station.Incoming() + "/ord/last.jpg"), last);
    if (after == "silent")
        QCOMPARE(c.control.state(), QAbstractSocket::ConnectedState);
}

QTEST_MAIN(TestIntakeAppend)
#include "tst_intake_append.moc"
