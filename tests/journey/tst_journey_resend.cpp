// Kiosk re-sends on the real station window: an order of 200 pictures sent
// over FTP, and sent again by another FTP client while the operator loads it
// (Load Kiosk, Ok); then printed, sent again, printed again and sent a
// third time. Only X input goes in; what comes out is read from the screen
// and the station's folders.

#include "JourneyScreen.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "PhotoFiles.h"
#include "SqlRows.h"
#include "StationDriver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using namespace journey;

const QString kLoadKioskTitle = QStringLiteral("Load Kiosk");
const QRect kKioskButton(10, 5, 150, 25);
const QPoint kSelectAllOrders(10 + 70, 320 + 12);
const QPoint kLoadKioskOk(620 + 45, 372 + 18);
constexpr int kPictures = 200;

QByteArray ReadFile(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestJourneyResend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reSentWhileLoaded();
    void printedAgainThenSentAThirdTime();

private:
    std::unique_ptr<StationDriver> m_driver;
    std::unique_ptr<QProcess> m_station;
    QImage m_console;
    QTemporaryDir m_stage;
    bool m_bResendLoaded = false; // the re-send was copied before the load took it

    bool StationRunning() const { return m_station && m_station->state() == QProcess::Running; }
    QString MainWindow() const { return m_driver->FirstWindow(kMainTitle, m_station->processId()); }
    bool Shown(const QString& strTitle) const { return !m_driver->FirstWindow(strTitle).isEmpty(); }
    bool KioskButtonBlinks() const
    {
        const QImage first = m_driver->Screen().copy(kKioskButton);
        QImage next;
        const QDeadlineTimer deadline(3000);
        do
            next = m_driver->Screen().copy(kKioskButton);
        while (next == first && !deadline.hasExpired());
        return next != first;
    }
    QStringList DiagnosisNotes() const
    {
        return tessel::test::QueryRows(m_driver->DataFolder() + QStringLiteral("/Record.sqlite"),
                                       QStringLiteral("SELECT Note FROM System_Diagnosis_Table"));
    }
    // Stages a send of order "big" into strFolder: 200 pictures of one
    // copy (the picture colour by iSend), its order file with the first
    // picture's copies iSend + 1.
    void Stage(const QString& strFolder, int iSend)
    {
        QList<tessel::test::KioskJob> jobs(1);
        jobs[0].iPaperId = 1;
        for (int n = 0; n < kPictures; ++n)
            jobs[0].pictures << tessel::test::KioskPicture{QStringLiteral("b%1.jpg").arg(n, 3, 10, QLatin1Char('0')),
                                                           n == 0 ? iSend + 1 : 1, QString(), true};
        tessel::test::MakeKioskUpload(strFolder, QStringLiteral("big"), jobs, {}, 1200 + 16 * iSend);
    }
    // A send by lftp in one session: the data folder, then the order file.
    QString LftpCommand(const QString& strFolder) const
    {
        return QStringLiteral("set net:max-retries 1; open -u Kelv,9617 ftp://127.0.0.1:%1; mkdir -p big; "
                              "mirror -R --no-perms %2/big big; mkdir -p xml; put -O xml %2/xml/big.xml; bye")
            .arg(m_driver->KioskPort())
            .arg(strFolder);
    }
    // The waiting orders loaded; beforeOk runs iOkDelayMs before Ok,
    // afterOk right after the click.
    void LoadWaiting(int iOkDelayMs, const std::function<void()>& beforeOk, const std::function<void()>& afterOk = {});
    // Every file of strFolder's order "big" (only those that differ from
    // the upload's when bChangedOnly) as the incoming folder should hold
    // it: the number lost and the number not as sent.
    void CountAgainst(const QString& strFolder, int* piLost, int* piOther) const
    {
        *piLost = *piOther = 0;
        // In the incoming folder, or in the copy the load took.
        for (const QString& strName : QDir(strFolder + QStringLiteral("/big")).entryList(QDir::Files)) {
            const QByteArray sent = ReadFile(strFolder + QStringLiteral("/big/") + strName);
            const QByteArray bytes = ReadFile(m_driver->IncomingFolder() + QStringLiteral("/big/") + strName);
            if (bytes == sent || ReadFile(m_driver->PrintJobFolder() + QStringLiteral("/big/") + strName) == sent)
                continue;
            if (bytes.isEmpty())
                ++*piLost;
            else
                ++*piOther;
        }
    }
    void SendShownWork();
};

void TestJourneyResend::initTestCase()
{
    QString strMissing;
    if (!StationDriver::ToolsPresent(&strMissing))
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + strMissing));
    m_driver = std::make_unique<StationDriver>(qEnvironmentVariable("JOURNEY_SCREEN", QStringLiteral("1280x1024")),
                                               QStringLiteral(TESSEL_JOURNEY_SHOTS));
    QString strError;
    QVERIFY2(m_driver->PreparePlaces(&strError), qPrintable(strError));
    QVERIFY2(m_driver->StartDisplay(&strError), qPrintable(strError));
    QVERIFY2(m_driver->StartPrintService(&strError), qPrintable(strError));
    m_station = m_driver->StartStation();
    QVERIFY(StationRunning());
    JOURNEY_WAIT(!MainWindow().isEmpty(), 30000);
    QImage last;
    JOURNEY_WAIT(m_driver->Painted(&last), 30000);
    m_console = last;
}

void TestJourneyResend::cleanupTestCase()
{
    if (StationRunning()) {
        m_station->kill();
        m_station->waitForFinished(5000);
    }
    m_station.reset();
    m_driver.reset();
}

void TestJourneyResend::LoadWaiting(int iOkDelayMs, const std::function<void()>& beforeOk,
                                    const std::function<void()>& afterOk)
{
    JOURNEY_WAIT(KioskButtonBlinks(), 120000);
    QVERIFY(m_driver->Click(kKioskButton.center().x(), kKioskButton.center().y()));
    JOURNEY_WAIT(Shown(kLoadKioskTitle), 10000);
    const QString strDialog = m_driver->FirstWindow(kLoadKioskTitle);
    QVERIFY(m_driver->ClickIn(strDialog, kSelectAllOrders.x(), kSelectAllOrders.y()));
    m_driver->Shot(QStringLiteral("resend-load-kiosk"));
    if (beforeOk)
        beforeOk();
    QTest::qWait(iOkDelayMs);
    QVERIFY(m_driver->ClickIn(strDialog, kLoadKioskOk.x(), kLoadKioskOk.y()));
    if (afterOk)
        afterOk();
    JOURNEY_WAIT(!Shown(kLoadKioskTitle), 20000);
    QImage last;
    JOURNEY_WAIT(m_driver->Painted(&last) && StationDriver::Difference(last, m_console) > 0.2, 60000);
}

void TestJourneyResend::SendShownWork()
{
    const int W = m_driver->ScreenSize().width();
    const int y = W < 1680 ? 52 + 22 : 55 + 22;
    QVERIFY(m_driver->Click(W - 270 + 120, y));
    JOURNEY_WAIT(Shown(QStringLiteral("Attention")), 10000);
    QVERIFY(m_driver->Focus(m_driver->FirstWindow(QStringLiteral("Attention"))));
    QVERIFY(m_driver->Key(QStringLiteral("Return")));
    JOURNEY_WAIT(!Shown(QStringLiteral("Attention")), 10000);
}

// The order of 200 pictures, sent whole again by python's ftplib started
// 0.3 s before Ok: after the load every picture of the re-send is in the
// incoming folder as sent, and the re-send waits for the work (a row).
void TestJourneyResend::reSentWhileLoaded()
{
    const QString strFirst = m_stage.filePath(QStringLiteral("send1"));
    const QString strSecond = m_stage.filePath(QStringLiteral("send2"));
    Stage(strFirst, 0);
    Stage(strSecond, 1);
    QProcess lftp;
    lftp.start(QStringLiteral("lftp"), {QStringLiteral("-c"), LftpCommand(strFirst)});
    QVERIFY(lftp.waitForFinished(300000));
    QVERIFY2(lftp.exitCode() == 0, lftp.readAllStandardError().constData());
    const QString strIncoming = m_driver->IncomingFolder();
    QProcess python;
    const QString strScript =
        QStringLiteral("import ftplib,os,sys\n"
                       "f=ftplib.FTP(); f.connect('127.0.0.1',%1); f.login('Kelv','9617')\n"
                       "d=sys.argv[1]; ok=0; again=0\n"
                       "def mkd():\n"
                       "  try: f.mkd('big')\n"
                       "  except ftplib.error_perm: pass\n"
                       "def stor(name, path):\n"
                       "  global again\n"
                       "  try: return f.storbinary('STOR '+name, open(path,'rb'))\n"
                       "  except ftplib.error_perm:\n"
                       "    again+=1; mkd(); return f.storbinary('STOR '+name, open(path,'rb'))\n"
                       "mkd()\n"
                       "for n in sorted(os.listdir(d+'/big')):\n"
                       "  ok+=stor('big/'+n, d+'/big/'+n).startswith('226')\n"
                       "ok+=stor('xml/big.xml', d+'/xml/big.xml').startswith('226')\n"
                       "f.quit(); print(ok, again)\n")
            .arg(m_driver->KioskPort());
    QElapsedTimer clock;
    qint64 iOkAt = 0;
    LoadWaiting(
        300,
        [&] {
            python.start(QStringLiteral("python3"), {QStringLiteral("-c"), strScript, strSecond});
            QVERIFY(python.waitForStarted());
            clock.start();
        },
        [&] { iOkAt = clock.elapsed(); });
    if (python.state() != QProcess::NotRunning)
        QVERIFY(python.waitForFinished(300000));
    const QByteArray answered = python.readAllStandardOutput().trimmed();
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    qInfo("re-send started %lld ms before Ok; STORs answered 226, STORs sent again after a 553 (its folder made "
          "again): %s (of %d)",
          static_cast<long long>(iOkAt), answered.constData(), kPictures + 1);
    m_driver->Shot(QStringLiteral("resend-after-load"));
    // Every picture of the re-send in the incoming folder, as sent.
    int iLost = 0, iOld = 0;
    CountAgainst(strSecond, &iLost, &iOld);
    qInfo("after the load: %d of %d pictures of the re-send lost, %d not as re-sent", iLost, kPictures, iOld);
    QCOMPARE(iLost, 0);
    QCOMPARE(iOld, 0);
    // Either it came before the load's look (its copy replaced the first,
    // the load took it and removed it) or the upload stayed, as a re-send.
    m_bResendLoaded = !QFileInfo::exists(strIncoming + QStringLiteral("/xml/big.xml"));
    qInfo("the re-send %s", m_bResendLoaded ? "replaced the copy before the load" : "stayed in the incoming folder");
    if (!m_bResendLoaded) {
        QCOMPARE(ReadFile(strIncoming + QStringLiteral("/xml/big.xml")), ReadFile(strSecond + QStringLiteral("/xml/big.xml")));
        JOURNEY_WAIT(!DiagnosisNotes().filter(QStringLiteral("big.xml was sent again while")).isEmpty(), 60000);
    }
    for (const QString& strNote : DiagnosisNotes().filter(QStringLiteral("big.xml")))
        qInfo("row: %s", qPrintable(strNote.left(300)));
}

// The loaded order printed: its backup made, the re-send listed and loaded,
// printed again (its backup replaces the first), then sent a third time by
// curl, one process a file: listed.
void TestJourneyResend::printedAgainThenSentAThirdTime()
{
    const QString strJobs = m_driver->PrintJobFolder();
    SendShownWork();
    if (m_bResendLoaded) {
        // The re-send was printed: the kiosk corrects the order once more.
        JOURNEY_WAIT(!QFileInfo::exists(strJobs + QStringLiteral("/xml/big.xml")), 300000);
        const QString strAgain = m_stage.filePath(QStringLiteral("send2b"));
        Stage(strAgain, 3);
        QProcess lftp;
        lftp.start(QStringLiteral("lftp"), {QStringLiteral("-c"), LftpCommand(strAgain)});
        QVERIFY(lftp.waitForFinished(300000));
        QVERIFY2(lftp.exitCode() == 0, lftp.readAllStandardError().constData());
    }
    // The re-send listed once the first print went into its backup.
    JOURNEY_WAIT(KioskButtonBlinks(), 300000);
    m_driver->Shot(QStringLiteral("resend-listed-after-print"));
    LoadWaiting(0, {});
    SendShownWork();
    // The second print leaves the print-job folder whole.
    JOURNEY_WAIT(!QFileInfo::exists(strJobs + QStringLiteral("/xml/big.xml")) &&
                     !QFileInfo::exists(strJobs + QStringLiteral("/big")),
                 300000);
    // Sent a third time, by curl (a process a file): listed.
    const QString strThird = m_stage.filePath(QStringLiteral("send3"));
    Stage(strThird, 2);
    QString strError;
    QVERIFY2(m_driver->UploadKioskOrder(strThird, QStringLiteral("big"), &strError), qPrintable(strError));
    JOURNEY_WAIT(KioskButtonBlinks(), 300000);
    JOURNEY_WAIT(QFileInfo::exists(strJobs + QStringLiteral("/xml/big.xml")), 60000);
    CKVTool5 tool;
    QString strCopies;
    tool.ReadProfile(QStringLiteral("Job0"), QStringLiteral("Order_Copy1"), strCopies, QString(),
                     strJobs + QStringLiteral("/xml/big.xml"));
    QCOMPARE(strCopies, QStringLiteral("3"));
    m_driver->Shot(QStringLiteral("resend-third-listed"));
    for (const QString& strNote : DiagnosisNotes().filter(QStringLiteral("big.xml")))
        qInfo("row: %s", qPrintable(strNote.left(300)));
}

QTEST_MAIN(TestJourneyResend)
#include "tst_journey_resend.moc"
