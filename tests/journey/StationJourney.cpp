/*
 * Holds the steps the journey tests share: bringing up a whole station with its window manager and
 * print service, operating its dialogs by screen position, and waiting for finished order folders.
 * StartJourney fills m_driver, m_station and the picture m_console, on which the other steps rely,
 * and StopJourney takes them down again. Clicks go through ClientOrigin, since the window
 * manager's frame shifts a window's content. A failed check leaves only the method it stands in,
 * so a caller has to look at the test's state before going on. UnitPages and PageOfPicture supply
 * page pictures for comparison.
 */
#include "StationJourney.h"

#include "CKvMonScene5.h"
#include "JourneyScreen.h"
#include "KVTool5.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The places below count from the top left of a window's client area, so the select-all box lies
// at (80, 332) there. They have to follow the dialogs' layout.
const QString kLoadKioskTitle = QStringLiteral("Load Kiosk");
const QRect kKioskButton(10, 5, 150, 25);
const QPoint kSelectAllOrders(10 + 70, 320 + 12);
const QPoint kLoadKioskOk(620 + 45, 372 + 18);

} // namespace

// The order matters: the printers are set before the places are made, the display is open before
// the window manager starts, and the print service runs before the station, whose environment
// carries the service's port.
void StationJourney::StartJourney(const QList<tessel::road::RoadPrinter>& printers)
{
    QString strMissing;
    if (!StationDriver::ToolsPresent(&strMissing))
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + strMissing));
    // The window manager is started here and not by the driver, so the driver's own tool check
    // does not cover it.
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        QSKIP("missing tools: openbox");
    const QString strScreen = qEnvironmentVariable("JOURNEY_SCREEN", QStringLiteral("1280x1024"));
    m_driver = std::make_unique<StationDriver>(strScreen, QStringLiteral(TESSEL_JOURNEY_SHOTS));
    if (!printers.isEmpty())
        m_driver->SetPrinters(printers);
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
    // The settled console is kept in m_console as the picture WaitForWorkDialog compares with.
    JOURNEY_WAIT(m_driver->Painted(&m_console), 30000);
}

// Kills rather than closes, so no dialog can hold up the end. The driver goes last, because its
// destructor takes away the display and the home folder the other two use.
void StationJourney::StopJourney()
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

// Asks by process id as well as title, so a window of another program is not mistaken for the
// station's.
QString StationJourney::MainWindow() const
{
    return m_driver->FirstWindow(journey::kMainTitle, m_station->processId());
}

QStringList StationJourney::OrderFolders() const
{
    return QDir(m_driver->PrintJobFolder() + QStringLiteral("/clientdata/orderdata"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

bool StationJourney::Finished(const QString& strOrder) const
{
    return QFileInfo::exists(m_driver->PrintJobFolder() + QStringLiteral("/clientdata/order/") + strOrder +
                             QStringLiteral(".finish"));
}

QString StationJourney::OrderFolder(const QString& strOrder) const
{
    return m_driver->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + strOrder;
}

// lstBefore has to be taken before the work is sent. The order is passed out only when exactly one
// folder was added and its marker exists.
void StationJourney::WaitForNewFinishedOrder(const QStringList& lstBefore, QString* pstrOrder)
{
    const auto made = [&] {
        for (const QString& strFolder : OrderFolders())
            if (!lstBefore.contains(strFolder))
                return strFolder;
        return QString();
    };
    QString strOrder;
    // The name is looked up afresh on each round, so the marker is checked for the folder found in
    // that same round.
    JOURNEY_WAIT(!(strOrder = made()).isEmpty() && Finished(strOrder), 120000);
    QCOMPARE(OrderFolders().size(), lstBefore.size() + 1);
    *pstrOrder = strOrder;
}

// Takes pictures of the button alone for up to 3 s and reports whether one differs from the first.
// This is how the arrival of an order is seen on the screen.
bool StationJourney::KioskButtonBlinks() const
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

// Waits for the blinking before the click, so that the station has noticed the upload by the time
// the dialog opens. Returns once the work dialog is shown.
void StationJourney::LoadKioskOrder(const QString& strStage, const QString& strDataFolder)
{
    QString strError;
    QVERIFY2(m_driver->UploadKioskOrder(strStage, strDataFolder, &strError), qPrintable(strError));
    JOURNEY_WAIT(KioskButtonBlinks(), 60000);
    QVERIFY(ClickInClient(MainWindow(), kKioskButton.center()));
    JOURNEY_WAIT(Shown(kLoadKioskTitle), 10000);
    const QString strDialog = m_driver->FirstWindow(kLoadKioskTitle);
    QVERIFY(ClickInClient(strDialog, kSelectAllOrders));
    m_driver->Shot(QStringLiteral("load-kiosk-") + strDataFolder);
    QVERIFY(ClickInClient(strDialog, kLoadKioskOk));
    JOURNEY_WAIT(!Shown(kLoadKioskTitle), 10000);
    WaitForWorkDialog();
}

// A still screen is not enough, as the unchanged console is still too; more than a fifth of it
// must also differ from m_console. The last look lives outside the wait because Painted compares
// successive calls.
void StationJourney::WaitForWorkDialog()
{
    QImage last;
    JOURNEY_WAIT(m_driver->Painted(&last) && StationDriver::Difference(last, m_console) > 0.2, 60000);
}

// The button is placed from the right edge: a width of 1280 gives (1130, 74), a width of 1680
// gives (1530, 77). Return then answers the question that comes up.
void StationJourney::SendShownWork()
{
    const int W = m_driver->ScreenSize().width();
    const int y = W < 1680 ? 52 + 22 : 55 + 22;
    QVERIFY(ClickInClient(MainWindow(), QPoint(W - 270 + 120, y)));
    JOURNEY_WAIT(Shown(QStringLiteral("Attention")), 10000);
    QVERIFY(m_driver->Focus(m_driver->FirstWindow(QStringLiteral("Attention"))));
    QVERIFY(m_driver->Key(QStringLiteral("Return")));
    JOURNEY_WAIT(!Shown(QStringLiteral("Attention")), 10000);
}

// Reads where the content begins, without the frame. Missing lines leave -1, which ClickInClient
// takes as no window and does not click.
QPoint StationJourney::ClientOrigin(const QString& strWindow) const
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

bool StationJourney::ClickInClient(const QString& strWindow, const QPoint& pt) const
{
    const QPoint origin = ClientOrigin(strWindow);
    return origin.x() >= 0 && origin.y() >= 0 && m_driver->Click(origin.x() + pt.x(), origin.y() + pt.y());
}

// Types the folder's name into the focused dialog, then finds the highlighted row by its colour.
// For a dialog at (300, 200) the tree is searched from (310, 220). The dialog's id is passed out
// only on success.
void StationJourney::OpenLoadFileFolder(const QString& strFolder, QString* pstrDialog)
{
    QString strWindow;
    JOURNEY_WAIT(!(strWindow = MainWindow()).isEmpty(), 10000);
    QVERIFY(m_driver->Focus(strWindow));
    QVERIFY(m_driver->Key(QStringLiteral("F1")));
    JOURNEY_WAIT(Shown(journey::kLoadFileTitle), 10000);
    const QString strDialog = m_driver->FirstWindow(journey::kLoadFileTitle);
    QVERIFY(m_driver->Focus(strDialog));
    QVERIFY(m_driver->Type(strFolder));
    const QRect rcDialog = m_driver->Geometry(strDialog);
    QPoint ptRow;
    JOURNEY_WAIT(!(ptRow = m_driver->FindColour(journey::kFolderTree.translated(rcDialog.topLeft()),
                                                journey::kHighlight))
                      .isNull(),
                 5000);
    QVERIFY(m_driver->Click(ptRow.x(), ptRow.y()));
    *pstrDialog = strDialog;
}

// The scene plug-in may fail to load, which leaves m_pScene null; Page then returns a null image.
UnitPages::UnitPages(const QString& strProgramFolder, const QString& strFolder) : m_strFolder(strFolder)
{
    CKVTool5 tool;
    m_pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strProgramFolder + QStringLiteral("/CKvMonScene5")));
    if (m_pScene)
        m_pScene->SetFileRelativeFolder(strFolder);
}

// The scene came from the tool's create call, so it goes back through the matching release call
// instead of delete.
UnitPages::~UnitPages()
{
    if (m_pScene) {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&m_pScene);
    }
}

// Each call loads into the same scene and replaces the page before. Only a result of 1 counts as
// loaded; otherwise the image is null.
QImage UnitPages::Page(const QString& strFile) const
{
    if (!m_pScene || m_pScene->LoadFile(m_strFolder + QLatin1Char('/') + strFile, 0) != 1)
        return QImage();
    return m_pScene->GetMonImage().convertToFormat(QImage::Format_RGB32);
}

// Undoes a centred fit of the page into the picture: a 600x400 page in a 300x300 picture fills
// 300x200 from (0, 50). That part is cut out and scaled back to 600x400, so the borders do not
// enter a comparison.
QImage PageOfPicture(const QImage& picture, const QSize& page)
{
    const QSize fit = page.scaled(picture.size(), Qt::KeepAspectRatio);
    const QRect shown((picture.width() - fit.width()) / 2, (picture.height() - fit.height()) / 2, fit.width(),
                      fit.height());
    return picture.copy(shown).convertToFormat(QImage::Format_RGB32).scaled(page, Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation);
}
