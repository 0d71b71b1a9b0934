// Pictures of kinds other than JPEG on the real station window, under a
// virtual X server with a window manager: a BMP of 640 x 480 with its rows
// stored top first (as some programs write it) chosen with Load File and
// sent, and the same picture in a kiosk order uploaded over FTP, loaded
// with Load Kiosk and sent. Only X input goes in; each unit the station
// makes is read back from its scene file and compared with the picture.

#include "CKvMonScene5.h"
#include "JourneyScreen.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "PhotoFiles.h"
#include "StationDriver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using namespace journey;

const QString kLoadKioskTitle = QStringLiteral("Load Kiosk");
const QString kWarningTitle = QStringLiteral("Warning");
const QRect kKioskButton(10, 5, 150, 25);
const QPoint kSelectAllOrders(10 + 70, 320 + 12);
const QPoint kLoadKioskOk(620 + 45, 372 + 18);

// A picture whose flip, shift or grey part shows: bands over gradients.
QImage BandedPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            p[x] = qRgb(((x / 80 + y / 60) & 1) ? 220 : 30, x * 255 / w, y * 255 / h);
    }
    return image;
}

} // namespace

class TestJourneyPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void topDownBmpFromLoadFilePrints();
    void topDownBmpInAKioskOrderPrints();

private:
    std::unique_ptr<StationDriver> m_driver;
    std::unique_ptr<QProcess> m_station;
    std::unique_ptr<QProcess> m_windowManager;
    QImage m_console;
    const QImage m_picture = BandedPicture(640, 480);

    bool StationRunning() const { return m_station && m_station->state() == QProcess::Running; }
    QString MainWindow() const { return m_driver->FirstWindow(kMainTitle, m_station->processId()); }
    bool Shown(const QString& strTitle) const { return !m_driver->FirstWindow(strTitle).isEmpty(); }
    QStringList OrderFolders() const
    {
        return QDir(m_driver->PrintJobFolder() + QStringLiteral("/clientdata/orderdata"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    bool Finished(const QString& strOrder) const
    {
        return QFileInfo::exists(m_driver->PrintJobFolder() + QStringLiteral("/clientdata/order/") + strOrder +
                                 QStringLiteral(".finish"));
    }
    bool KioskButtonBlinks() const
    {
        const QRect rcButton = kKioskButton.translated(ClientOrigin(MainWindow()));
        const QImage first = m_driver->Screen().copy(rcButton);
        QImage next;
        const QDeadlineTimer deadline(3000);
        do
            next = m_driver->Screen().copy(rcButton);
        while (next == first && !deadline.hasExpired());
        return next != first;
    }
    void WaitForWorkDialog()
    {
        QImage last;
        JOURNEY_WAIT(m_driver->Painted(&last) && StationDriver::Difference(last, m_console) > 0.2, 60000);
    }
    void SendShownWork()
    {
        const int W = m_driver->ScreenSize().width();
        const int y = W < 1680 ? 52 + 22 : 55 + 22;
        QVERIFY(ClickInClient(MainWindow(), QPoint(W - 270 + 120, y)));
        JOURNEY_WAIT(Shown(QStringLiteral("Attention")), 10000);
        QVERIFY(m_driver->Focus(m_driver->FirstWindow(QStringLiteral("Attention"))));
        QVERIFY(m_driver->Key(QStringLiteral("Return")));
        JOURNEY_WAIT(!Shown(QStringLiteral("Attention")), 10000);
    }
    // A click at pt of a window's own area, from where the X server has it
    // on the screen (under a window manager's frame, the position xdotool
    // tells is off by the frame's title bar).
    QPoint ClientOrigin(const QString& strWindow) const
    {
        const QString strInfo = m_driver->Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), strWindow});
        int x = -1, y = -1;
        for (const QString& strLine : strInfo.split(QLatin1Char('\n'))) {
            if (strLine.contains(QLatin1String("Absolute upper-left X:")))
                x = strLine.section(QLatin1Char(':'), 1).trimmed().toInt();
            else if (strLine.contains(QLatin1String("Absolute upper-left Y:")))
                y = strLine.section(QLatin1Char(':'), 1).trimmed().toInt();
        }
        return QPoint(x, y);
    }
    bool ClickInClient(const QString& strWindow, const QPoint& pt) const
    {
        const QPoint origin = ClientOrigin(strWindow);
        return origin.x() >= 0 && origin.y() >= 0 && m_driver->Click(origin.x() + pt.x(), origin.y() + pt.y());
    }
    // The one order folder made since lstBefore, once its marker is written,
    // and its unit's page as its scene file renders it.
    void CheckUnit(const QStringList& lstBefore, const QString& strShot);
};

void TestJourneyPictures::initTestCase()
{
    QString strMissing;
    if (!StationDriver::ToolsPresent(&strMissing))
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + strMissing));
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        QSKIP("missing tools: openbox");
    const QString strScreen = qEnvironmentVariable("JOURNEY_SCREEN", QStringLiteral("1280x1024"));
    m_driver = std::make_unique<StationDriver>(strScreen, QStringLiteral(TESSEL_JOURNEY_SHOTS));
    QString strError;
    QVERIFY2(m_driver->PreparePlaces(&strError), qPrintable(strError));
    QVERIFY2(m_driver->StartDisplay(&strError), qPrintable(strError));
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(m_driver->StationEnvironment());
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(QProcess::nullDevice());
    m_windowManager->start(QStringLiteral("openbox"), {});
    QVERIFY(m_windowManager->waitForStarted(10000));
    QVERIFY2(m_driver->StartPrintService(&strError), qPrintable(strError));
    m_station = m_driver->StartStation();
    QVERIFY(StationRunning());
    JOURNEY_WAIT(!MainWindow().isEmpty(), 30000);
    JOURNEY_WAIT(m_driver->Painted(&m_console), 30000);
}

void TestJourneyPictures::cleanupTestCase()
{
    if (StationRunning()) {
        m_station->kill();
        m_station->waitForFinished(5000);
    }
    m_station.reset();
    if (m_windowManager && m_windowManager->state() == QProcess::Running) {
        m_windowManager->kill();
        m_windowManager->waitForFinished(5000);
    }
    m_windowManager.reset();
    m_driver.reset();
}

void TestJourneyPictures::CheckUnit(const QStringList& lstBefore, const QString& strShot)
{
    const auto made = [&] {
        for (const QString& strFolder : OrderFolders())
            if (!lstBefore.contains(strFolder))
                return strFolder;
        return QString();
    };
    QString strOrder;
    JOURNEY_WAIT(!(strOrder = made()).isEmpty() && Finished(strOrder), 120000);
    QCOMPARE(OrderFolders().size(), lstBefore.size() + 1);
    const QString strFolder = m_driver->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + strOrder;
    const QStringList lstUnits = QDir(strFolder).entryList({QStringLiteral("*.kvs")}, QDir::Files);
    QCOMPARE(lstUnits.size(), 1);
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_driver->ProgramFolder() + QStringLiteral("/CKvMonScene5")));
    QVERIFY(pScene);
    const auto release = qScopeGuard([&] { tool.ReleaseRZ7Class(&pScene); });
    pScene->SetFileRelativeFolder(strFolder);
    QCOMPARE(pScene->LoadFile(strFolder + QLatin1Char('/') + lstUnits.first(), 0), 1);
    const QImage unit = pScene->GetMonImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!unit.isNull());
    unit.save(QStringLiteral(TESSEL_JOURNEY_SHOTS) + QLatin1Char('/') + strShot + QStringLiteral("-unit.png"));
    // A 4x6 page of the picture's middle at the page's proportions.
    const QSize page = unit.size();
    QVERIFY(page.width() > page.height());
    const QSize fit = page.scaled(m_picture.size(), Qt::KeepAspectRatio);
    const QRect shown((m_picture.width() - fit.width()) / 2, (m_picture.height() - fit.height()) / 2, fit.width(),
                      fit.height());
    const QImage expected = m_picture.copy(shown).scaled(page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double dMean = tessel::test::MeanDifference(unit, expected);
    QVERIFY2(dMean < 8.0, qPrintable(QStringLiteral("mean difference %1").arg(dMean)));
}

// F1, the card's folder typed into the folder tree and opened, its one
// picture selected, Ok: the work dialog shows it (no import warning), Send
// makes one unit of it, the picture the right way up.
void TestJourneyPictures::topDownBmpFromLoadFilePrints()
{
    QVERIFY(StationRunning());
    const QString strCard = m_driver->Root() + QStringLiteral("/photos");
    QVERIFY(QDir().mkpath(strCard));
    QVERIFY(tessel::test::WriteBytes(strCard + QStringLiteral("/TOPDOWN.bmp"), tessel::test::TopDownBmp(m_picture)));
    const QStringList lstBefore = OrderFolders();
    QString strWindow;
    JOURNEY_WAIT(!(strWindow = MainWindow()).isEmpty(), 10000);
    QVERIFY(m_driver->Focus(strWindow));
    QVERIFY(m_driver->Key(QStringLiteral("F1")));
    JOURNEY_WAIT(Shown(kLoadFileTitle), 10000);
    const QString strDialog = m_driver->FirstWindow(kLoadFileTitle);
    QVERIFY(m_driver->Focus(strDialog));
    QVERIFY(m_driver->Type(QStringLiteral("photos")));
    const QRect rcDialog = m_driver->Geometry(strDialog);
    QPoint ptRow;
    JOURNEY_WAIT(!(ptRow = m_driver->FindColour(kFolderTree.translated(rcDialog.topLeft()), kHighlight)).isNull(), 5000);
    QVERIFY(m_driver->Click(ptRow.x(), ptRow.y()));
    QVERIFY(ClickInClient(strDialog, kFileList.center()));
    QVERIFY(m_driver->Key(QStringLiteral("ctrl+a")));
    m_driver->Shot(QStringLiteral("pictures-1-load-file"));
    QVERIFY(ClickInClient(strDialog, QPoint(500 + 50, 475 + 20)));
    JOURNEY_WAIT(!Shown(kLoadFileTitle), 10000);
    WaitForWorkDialog();
    QVERIFY(!Shown(kWarningTitle));
    m_driver->Shot(QStringLiteral("pictures-1-work"));
    SendShownWork();
    CheckUnit(lstBefore, QStringLiteral("pictures-1"));
    m_driver->Shot(QStringLiteral("pictures-1-sent"));
}

// The same picture as a kiosk's 4x6 print: uploaded, loaded through the
// kiosk-order button, sent; one unit of it, the right way up.
void TestJourneyPictures::topDownBmpInAKioskOrderPrints()
{
    QVERIFY(StationRunning());
    QTemporaryDir stage;
    QList<tessel::test::KioskJob> jobs(1);
    jobs[0].iPaperId = 1;
    jobs[0].pictures << tessel::test::KioskPicture{QStringLiteral("topdown.bmp"), 1, QString(), true};
    tessel::test::MakeKioskUpload(stage.path(), QStringLiteral("bmporder"), jobs, {}, 640);
    QVERIFY(tessel::test::WriteBytes(stage.path() + QStringLiteral("/bmporder/topdown.bmp"), tessel::test::TopDownBmp(m_picture)));
    const QStringList lstBefore = OrderFolders();
    QString strError;
    QVERIFY2(m_driver->UploadKioskOrder(stage.path(), QStringLiteral("bmporder"), &strError), qPrintable(strError));
    JOURNEY_WAIT(KioskButtonBlinks(), 60000);
    QVERIFY(ClickInClient(MainWindow(), kKioskButton.center()));
    JOURNEY_WAIT(Shown(kLoadKioskTitle), 10000);
    const QString strDialog = m_driver->FirstWindow(kLoadKioskTitle);
    QVERIFY(ClickInClient(strDialog, kSelectAllOrders));
    QVERIFY(ClickInClient(strDialog, kLoadKioskOk));
    JOURNEY_WAIT(!Shown(kLoadKioskTitle), 10000);
    WaitForWorkDialog();
    m_driver->Shot(QStringLiteral("pictures-2-kiosk-work"));
    SendShownWork();
    CheckUnit(lstBefore, QStringLiteral("pictures-2"));
    m_driver->Shot(QStringLiteral("pictures-2-sent"));
}

QTEST_MAIN(TestJourneyPictures)
#include "tst_journey_pictures.moc"
