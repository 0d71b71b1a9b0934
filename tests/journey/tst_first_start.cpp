// A new user's first start, as scripts/start.sh makes it: fresh places with
// no printer and no print-job folder set up, the first start's printer step,
// then the station on a virtual X server of its own, driven only by clicks
// and keys. "New Print Job" opens the load-file dialog; a chosen photo,
// sent from the work dialog, ends as an order folder with its finish marker
// in the print-job manager's default folder.

#include "FinishMarkerWatch.h"
#include "PhotoFiles.h"
#include "JourneyScreen.h"
#include "StationDriver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QtTest>

#include <memory>

namespace {

using namespace journey;

// The load-file dialog's OK button, from its top left.
const QPoint kLoadFileOk(500 + 50, 475 + 20);

} // namespace

class TestFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void photoToOrderFolder();

private:
    std::unique_ptr<StationDriver> m_driver;
    std::unique_ptr<QProcess> m_station;

    // The print-job manager's folder when nothing has set it and there is
    // no shared documents folder: its default below the data home.
    QString PrintJobFolder() const { return m_driver->Root() + QStringLiteral("/Kelv/Quenda/FtpServer"); }
    QString MainWindow() const { return m_driver->FirstWindow(kMainTitle, m_station->processId()); }
    bool Shown(const QString& strTitle) const { return !m_driver->FirstWindow(strTitle).isEmpty(); }
    QStringList Entries(const QString& strSub, const QStringList& lstFilter, QDir::Filters filters) const
    {
        return QDir(PrintJobFolder() + strSub).entryList(lstFilter, filters | QDir::NoDotAndDotDot, QDir::Name);
    }
};

void TestFirstStart::initTestCase()
{
    QString strMissing;
    if (!StationDriver::ToolsPresent(&strMissing))
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + strMissing));
    m_driver = std::make_unique<StationDriver>(qEnvironmentVariable("JOURNEY_SCREEN", QStringLiteral("1280x1024")),
                                               QStringLiteral(TESSEL_JOURNEY_SHOTS));
    QString strError;
    QVERIFY2(m_driver->StartDisplay(&strError), qPrintable(strError));
    QVERIFY(QDir().mkpath(m_driver->Root() + QStringLiteral("/photos")));
    QVERIFY(tessel::test::WriteBytes(m_driver->Root() + QStringLiteral("/photos/IMG_0001.jpg"),
                                     tessel::test::EncodeJpeg(tessel::test::MakePicture(1800, 1200, Qt::darkCyan), 85)));
    // A camera's photos taken upside down and upright (stored landscape
    // with an EXIF orientation of 3, 6 and 8, one without the embedded
    // thumbnail).
    const int orientations[] = {3, 6, 8};
    for (int n = 0; n < 3; ++n)
        QVERIFY(!tessel::test::WriteTurnedPhoto(m_driver->Root() + QStringLiteral("/photos/IMG_%1.jpg").arg(n + 2, 4, 10,
                                                                                                          QLatin1Char('0')),
                                                1800, 1200, orientations[n], n != 1)
                     .isEmpty());
}

void TestFirstStart::cleanupTestCase()
{
    if (m_station && m_station->state() == QProcess::Running) {
        m_station->kill();
        m_station->waitForFinished(5000);
    }
    m_station.reset();
    m_driver.reset();
}

void TestFirstStart::photoToOrderFolder()
{
    // The step start.sh runs before the station: two stand-in printers.
    QProcess step;
    step.setProcessEnvironment(m_driver->StationEnvironment());
    step.start(QStringLiteral("bash"), {QStringLiteral(TESSEL_SOURCE_DIR "/scripts/first-start-printers.sh")});
    QVERIFY(step.waitForFinished(60000));
    const QString strSaid = QString::fromUtf8(step.readAllStandardOutput());
    QCOMPARE(step.exitCode(), 0);
    QVERIFY2(strSaid.contains(PrintJobFolder() + QStringLiteral("/clientdata/orderdata")), qPrintable(strSaid));

    m_station = m_driver->StartStation();
    JOURNEY_WAIT(!MainWindow().isEmpty(), 30000);
    QImage console;
    JOURNEY_WAIT(m_driver->Painted(&console), 30000);
    m_driver->Shot(QStringLiteral("first-start-console"));

    const QPoint ptNew = ButtonCentre(ConsoleButton::NewPrintJob, m_driver->ScreenSize());
    QVERIFY(m_driver->Click(ptNew.x(), ptNew.y()));
    JOURNEY_WAIT(Shown(kLoadFileTitle), 10000);
    const QString strDialog = m_driver->FirstWindow(kLoadFileTitle);
    QVERIFY(m_driver->Focus(strDialog));
    QVERIFY(m_driver->Type(QStringLiteral("photos")));
    const QRect rcDialog = m_driver->Geometry(strDialog);
    QPoint ptRow;
    JOURNEY_WAIT(!(ptRow = m_driver->FindColour(kFolderTree.translated(rcDialog.topLeft()), kHighlight)).isNull(),
                     5000);
    QVERIFY(m_driver->Click(ptRow.x(), ptRow.y()));
    QVERIFY(m_driver->ClickIn(strDialog, kFileList.center().x(), kFileList.center().y()));
    QVERIFY(m_driver->Key(QStringLiteral("ctrl+a")));
    m_driver->Shot(QStringLiteral("first-start-load-file"));
    QVERIFY(m_driver->ClickIn(strDialog, kLoadFileOk.x(), kLoadFileOk.y()));
    JOURNEY_WAIT(!Shown(kLoadFileTitle), 10000);

    // The work dialog over the console, and its send button; no box says
    // that there is no ready printer.
    QImage work;
    JOURNEY_WAIT(m_driver->Painted(&work) && StationDriver::Difference(work, console) > 0.2, 60000);
    m_driver->Shot(QStringLiteral("first-start-work"));
    const int W = m_driver->ScreenSize().width();
    QVERIFY(m_driver->Click(W - 270 + 120, W < 1680 ? 52 + 22 : 55 + 22));
    JOURNEY_WAIT(Shown(QStringLiteral("Attention")), 10000);
    m_driver->Shot(QStringLiteral("first-start-send-question"));
    QVERIFY(m_driver->Focus(m_driver->FirstWindow(QStringLiteral("Attention"))));
    QVERIFY(m_driver->Key(QStringLiteral("Return")));

    // One order folder, finished, complete.
    JOURNEY_WAIT(!Entries(QStringLiteral("/clientdata/order"), {QStringLiteral("*.finish")}, QDir::Files).isEmpty(),
                     120000);
    m_driver->Shot(QStringLiteral("first-start-sent"));
    const QStringList lstOrders = Entries(QStringLiteral("/clientdata/orderdata"), {}, QDir::Dirs);
    QCOMPARE(lstOrders.size(), 1);
    QCOMPARE(Entries(QStringLiteral("/clientdata/order"), {QStringLiteral("*.finish")}, QDir::Files),
             QStringList{lstOrders.first() + QStringLiteral(".finish")});
    const QStringList lstFaults =
        FinishMarkerWatch::FolderFaults(PrintJobFolder(), lstOrders.first(), m_driver->ProgramFolder());
    QVERIFY2(lstFaults.isEmpty(), qPrintable(lstFaults.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestFirstStart)
#include "tst_first_start.moc"
