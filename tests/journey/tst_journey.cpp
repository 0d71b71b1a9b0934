// An operator's day on the real station window: the program runs on a
// virtual X server of its own and is driven only by keys and clicks; each
// scene checks what the operator would see (window titles, the screen) and
// what the station leaves in its files. The scenes run in order on one
// station; a picture of the screen is saved after each into the build tree.
// The screen size comes from JOURNEY_SCREEN ("1280x1024" unless set).

#include "FinishMarkerWatch.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "PhotoFiles.h"
#include "SqlRows.h"
#include "JourneyScreen.h"
#include "StationDriver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>


namespace {

using namespace journey;

// Ctrl+O as the station keeps it in its key table.
constexpr uint32_t kCtrlO = 0x04000000u | 0x4Fu;

// The middle of the key-map tree's second row, from the dialog's top.
constexpr int kTreeRow2Y = 62;
const QString kKeyMapTitle = QStringLiteral("Key mapping");
// The camera folder's files; two of them cannot be printed (one is no
// picture, one was cut short while it was copied).
constexpr int kCameraPictures = 41;
constexpr int kCameraPhotosWhole = kCameraPictures - 2;
const QString kWarningTitle = QStringLiteral("Warning"); // the import warning's
const QString kLoadKioskTitle = QStringLiteral("Load Kiosk");
// The console's kiosk-order button in its title bar, and the load-kiosk
// dialog's "Select All" and OK buttons, from the dialog's top left.
const QRect kKioskButton(10, 5, 150, 25);
const QPoint kSelectAllOrders(10 + 70, 320 + 12);
const QPoint kLoadKioskOk(620 + 45, 372 + 18);

// A place in a cell of the work dialog's page (cells 0 to 5, three across):
// the picture's middle, its copies "+" button, its Edit button.
enum class CellPart { Picture, CopiesUp, Edit };

} // namespace

class TestJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void start();
    void newPrintJob();
    void workDialog();
    void kioskOrder();
    void kioskFaults();
    void printServiceKilled();
    void stationKilled();
    void keyMap();
    void quit();

private:
    std::unique_ptr<StationDriver> m_driver;
    std::unique_ptr<QProcess> m_station;
    std::unique_ptr<FinishMarkerWatch> m_markers;
    QImage m_console; // the console as it first showed

    bool StationRunning() const { return m_station && m_station->state() == QProcess::Running; }
    QString MainWindow() const { return m_driver->FirstWindow(kMainTitle, m_station->processId()); }
    bool Shown(const QString& strTitle) const { return !m_driver->FirstWindow(strTitle).isEmpty(); }
    void StartAndWaitForConsole();
    void PressOnConsole(const QString& strKeys);
    void ClickConsole(ConsoleButton button);
    void CloseLoadFile();
    void QuitByButton();
    bool KioskButtonBlinks() const;
    QString CameraFolder() const { return m_driver->Root() + QStringLiteral("/photos"); }
    bool MakeCameraFolder() const;
    QStringList OrderFolders() const;
    QStringList FinishedOrders() const;
    QStringList DiagnosisNotes() const;
    void LoadWaitingKioskOrders();
    void WaitForWorkDialog();
    QPoint CellPoint(int iCell, CellPart part) const;
    void SendShownWork();
    void WaitForEveryOrderFinished(int iFolders);
    void CheckMarkersSoFar();
    QString PrintingOrder(const QStringList& lstBefore) const;
    void SendLargeKioskOrder(const QString& strName, int iPictures);
    QString RestoreDialog() const;
    QStringList ServicePages() const;
    QString OrderDatabase(const QString& strOrderSN) const;
};

void TestJourney::initTestCase()
{
    QString strMissing;
    if (!StationDriver::ToolsPresent(&strMissing))
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + strMissing));
    const QString strScreen = qEnvironmentVariable("JOURNEY_SCREEN", QStringLiteral("1280x1024"));
    m_driver = std::make_unique<StationDriver>(strScreen, QStringLiteral(TESSEL_JOURNEY_SHOTS));
    QVERIFY(QFileInfo::exists(m_driver->ProgramFolder() + QStringLiteral("/Tessel")));
    QString strError;
    QVERIFY2(m_driver->PreparePlaces(&strError), qPrintable(strError));
    QVERIFY2(m_driver->StartDisplay(&strError), qPrintable(strError));
    QVERIFY(MakeCameraFolder());
    // The print service runs all day, the station pointed at it; every
    // finish marker is looked at as it appears.
    QVERIFY2(m_driver->StartPrintService(&strError), qPrintable(strError));
    m_markers = std::make_unique<FinishMarkerWatch>(m_driver->PrintJobFolder(), m_driver->ProgramFolder());
}

bool TestJourney::MakeCameraFolder() const
{
    // A card's worth of camera pictures: most landscape, some taken upright
    // or upside down (stored landscape, with an EXIF orientation of 6, 8 or
    // 3, some with the camera's embedded thumbnail), one of 40 megapixels,
    // one that is not a picture at all and one cut short at half (its size
    // still readable, its lower half missing).
    const QString strFolder = CameraFolder();
    if (!QDir().mkpath(strFolder))
        return false;
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::darkCyan, Qt::magenta};
    for (int n = 0; n < kCameraPictures - 3; ++n) {
        const QImage picture = tessel::test::MakePicture(3000, 2000, colours[n % 6]);
        const QImage thumb = picture.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QByteArray bytes;
        if (n % 9 == 4)
            bytes = tessel::test::MakeExifJpeg(picture, 6, n % 2 ? thumb : QImage(), 85);
        else if (n % 9 == 7)
            bytes = tessel::test::MakeExifJpeg(picture, 8, thumb, 85);
        else if (n % 11 == 2)
            bytes = tessel::test::MakeExifJpeg(picture, 3, thumb, 85);
        else
            bytes = tessel::test::EncodeJpeg(picture, 85);
        if (!tessel::test::WriteBytes(strFolder + QStringLiteral("/IMG_%1.jpg").arg(n + 1, 4, 10, QLatin1Char('0')),
                                      bytes))
            return false;
    }
    return tessel::test::WriteBytes(strFolder + QStringLiteral("/IMG_0039.jpg"),
                                    tessel::test::EncodeJpeg(tessel::test::MakePicture(7744, 5164, Qt::gray), 80)) &&
           tessel::test::WriteBytes(strFolder + QStringLiteral("/IMG_0040.jpg"), QByteArray("not a picture", 13)) &&
           tessel::test::WriteBytes(strFolder + QStringLiteral("/IMG_0041.jpg"),
                                    tessel::test::CutShort(tessel::test::EncodeJpeg(
                                                               tessel::test::MakePicture(3000, 2000, Qt::darkRed), 85),
                                                           50));
}

void TestJourney::cleanupTestCase()
{
    if (StationRunning()) {
        m_station->kill();
        m_station->waitForFinished(5000);
    }
    m_station.reset();
    m_markers.reset();
    m_driver.reset();
}

void TestJourney::StartAndWaitForConsole()
{
    QElapsedTimer clock;
    clock.start();
    m_station = m_driver->StartStation();
    QVERIFY(StationRunning());
    JOURNEY_WAIT(!MainWindow().isEmpty(), 30000);
    const qint64 iMapped = clock.elapsed();
    QImage last;
    JOURNEY_WAIT(m_driver->Painted(&last), 30000);
    m_console = last;
    // Figures only: on a shared machine a bound would measure the machine.
    qInfo("cold start: window up after %lld ms, console painted and still after %lld ms",
          static_cast<long long>(iMapped), static_cast<long long>(clock.elapsed()));
}

void TestJourney::PressOnConsole(const QString& strKeys)
{
    // A window lookup of a busy X server can come back empty once.
    QString strWindow;
    JOURNEY_WAIT(!(strWindow = MainWindow()).isEmpty(), 10000);
    QVERIFY(m_driver->Focus(strWindow));
    QVERIFY(m_driver->Key(strKeys));
}

void TestJourney::ClickConsole(ConsoleButton button)
{
    const QPoint pt = ButtonCentre(button, m_driver->ScreenSize());
    QVERIFY(m_driver->Click(pt.x(), pt.y()));
}

void TestJourney::CloseLoadFile()
{
    const QString strDialog = m_driver->FirstWindow(kLoadFileTitle);
    QVERIFY(!strDialog.isEmpty());
    QVERIFY(m_driver->Focus(strDialog));
    QVERIFY(m_driver->Key(QStringLiteral("Escape")));
    JOURNEY_WAIT(!Shown(kLoadFileTitle), 10000);
}

void TestJourney::QuitByButton()
{
    ClickConsole(ConsoleButton::Quit);
    JOURNEY_WAIT(Shown(QStringLiteral("Attention")), 10000);
    m_driver->Shot(QStringLiteral("7-quit-question"));
    const QString strBox = m_driver->FirstWindow(QStringLiteral("Attention"));
    QVERIFY(m_driver->Focus(strBox));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_driver->Key(QStringLiteral("Return")));
    JOURNEY_WAIT(!StationRunning(), 5000);
    qInfo("quit took %lld ms", static_cast<long long>(clock.elapsed()));
    QCOMPARE(m_station->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_station->exitCode(), 0);
}

// Scene 1: the console fills the screen under the station's title; a second
// start is refused with its box and ends, the first station going on.
void TestJourney::start()
{
    StartAndWaitForConsole();
    QVERIFY(Shown(kMainTitle));
    const QRect rc = m_driver->Geometry(MainWindow());
    QCOMPARE(rc.size(), m_driver->ScreenSize());
    m_driver->Shot(QStringLiteral("1-start"));

    std::unique_ptr<QProcess> second = m_driver->StartStation();
    JOURNEY_WAIT(!m_driver->FirstWindow(QStringLiteral("Error"), second->processId()).isEmpty(), 30000);
    m_driver->Shot(QStringLiteral("1-second-start"));
    QVERIFY(m_driver->Focus(m_driver->FirstWindow(QStringLiteral("Error"), second->processId())));
    QVERIFY(m_driver->Key(QStringLiteral("Return")));
    JOURNEY_WAIT(second->state() == QProcess::NotRunning, 10000);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(m_driver->Windows(kMainTitle).size(), 1);
    QVERIFY(StationRunning());
}

// Scene 2: F1 and the "New Print Job" button open the load-file dialog.
void TestJourney::newPrintJob()
{
    QVERIFY(StationRunning());
    QElapsedTimer clock;
    clock.start();
    PressOnConsole(QStringLiteral("F1"));
    JOURNEY_WAIT(Shown(kLoadFileTitle), 10000);
    qInfo("F1 to the load-file dialog shown: %lld ms", static_cast<long long>(clock.elapsed()));
    m_driver->Shot(QStringLiteral("2-load-file"));
    CloseLoadFile();

    ClickConsole(ConsoleButton::NewPrintJob);
    JOURNEY_WAIT(Shown(kLoadFileTitle), 10000);
    CloseLoadFile();

    // The camera folder: its name typed into the folder tree (which has
    // the focus), every picture of the list selected, Ok.
    PressOnConsole(QStringLiteral("F1"));
    JOURNEY_WAIT(Shown(kLoadFileTitle), 10000);
    const QString strDialog = m_driver->FirstWindow(kLoadFileTitle);
    QVERIFY(m_driver->Focus(strDialog));
    QVERIFY(m_driver->Type(QStringLiteral("photos")));
    // The tree opens a folder when it is clicked: a click on the row the
    // typing highlighted.
    const QRect rcDialog = m_driver->Geometry(strDialog);
    QPoint ptRow;
    JOURNEY_WAIT(!(ptRow = m_driver->FindColour(kFolderTree.translated(rcDialog.topLeft()), kHighlight)).isNull(), 5000);
    QVERIFY(m_driver->Click(ptRow.x(), ptRow.y()));
    m_driver->Shot(QStringLiteral("2-camera-folder"));
    // The file list, and every picture in it.
    QVERIFY(m_driver->ClickIn(strDialog, kFileList.center().x(), kFileList.center().y()));
    QVERIFY(m_driver->Key(QStringLiteral("ctrl+a")));
    m_driver->Shot(QStringLiteral("2-camera-selected"));
    clock.restart();
    QVERIFY(m_driver->ClickIn(strDialog, 500 + 50, 475 + 20));
    JOURNEY_WAIT(!Shown(kLoadFileTitle), 10000);
    // The picture that is none and the one cut short are named in the
    // import warning; OK goes on with the others.
    JOURNEY_WAIT(Shown(kWarningTitle), 60000);
    m_driver->Shot(QStringLiteral("2-import-warning"));
    QVERIFY(m_driver->Focus(m_driver->FirstWindow(kWarningTitle)));
    QVERIFY(m_driver->Key(QStringLiteral("Return")));
    JOURNEY_WAIT(!Shown(kWarningTitle), 10000);
    WaitForWorkDialog();
    qInfo("Ok to the work dialog shown with its thumbnails: %lld ms", static_cast<long long>(clock.elapsed()));
    m_driver->Shot(QStringLiteral("2-work"));
}

bool TestJourney::KioskButtonBlinks() const
{
    // The button is drawn pressed and released in turn while orders wait.
    const QImage first = m_driver->Screen().copy(kKioskButton);
    QImage next;
    const QDeadlineTimer deadline(3000);
    do
        next = m_driver->Screen().copy(kKioskButton);
    while (next == first && !deadline.hasExpired());
    return next != first;
}

QStringList TestJourney::OrderFolders() const
{
    return QDir(m_driver->PrintJobFolder() + QStringLiteral("/clientdata/orderdata"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList TestJourney::FinishedOrders() const
{
    QStringList lst = QDir(m_driver->PrintJobFolder() + QStringLiteral("/clientdata/order"))
                          .entryList({QStringLiteral("*.finish")}, QDir::Files, QDir::Name);
    for (QString& strName : lst)
        strName.chop(int(qstrlen(".finish")));
    return lst;
}

QStringList TestJourney::DiagnosisNotes() const
{
    return tessel::test::QueryRows(m_driver->DataFolder() + QStringLiteral("/Record.sqlite"),
                                   QStringLiteral("SELECT Note FROM System_Diagnosis_Table"));
}

// The waiting orders through the blinking kiosk-order button: the load-kiosk
// dialog, every order ticked, the printers it chose confirmed with OK; the
// work dialog then shows the orders' works.
void TestJourney::LoadWaitingKioskOrders()
{
    JOURNEY_WAIT(KioskButtonBlinks(), 60000);
    QVERIFY(m_driver->Click(kKioskButton.center().x(), kKioskButton.center().y()));
    JOURNEY_WAIT(Shown(kLoadKioskTitle), 10000);
    const QString strDialog = m_driver->FirstWindow(kLoadKioskTitle);
    QVERIFY(m_driver->ClickIn(strDialog, kSelectAllOrders.x(), kSelectAllOrders.y()));
    m_driver->Shot(QStringLiteral("4-load-kiosk"));
    QVERIFY(m_driver->ClickIn(strDialog, kLoadKioskOk.x(), kLoadKioskOk.y()));
    JOURNEY_WAIT(!Shown(kLoadKioskTitle), 10000);
    WaitForWorkDialog();
}

// The work dialog over the whole window, painted and still: the console's
// picture is gone.
void TestJourney::WaitForWorkDialog()
{
    QImage last;
    JOURNEY_WAIT(m_driver->Painted(&last) && StationDriver::Difference(last, m_console) > 0.2, 60000);
}

// The work dialog's big send button and its question answered OK; the
// dialog closes after the last work and the console comes back.
void TestJourney::SendShownWork()
{
    const int W = m_driver->ScreenSize().width();
    const int y = W < 1680 ? 52 + 22 : 55 + 22;
    QVERIFY(m_driver->Click(W - 270 + 120, y));
    JOURNEY_WAIT(Shown(QStringLiteral("Attention")), 10000);
    m_driver->Shot(QStringLiteral("send-question"));
    QVERIFY(m_driver->Focus(m_driver->FirstWindow(QStringLiteral("Attention"))));
    QVERIFY(m_driver->Key(QStringLiteral("Return")));
    JOURNEY_WAIT(!Shown(QStringLiteral("Attention")), 10000);
}

// At least iFolders order folders in all, each with its finish marker, its
// client record listing one row per scene file of the folder.
void TestJourney::WaitForEveryOrderFinished(int iFolders)
{
    JOURNEY_WAIT(FinishedOrders().size() >= iFolders && FinishedOrders() == OrderFolders(), 120000);
    for (const QString& strOrder : OrderFolders()) {
        const QStringList lstFaults =
            FinishMarkerWatch::FolderFaults(m_driver->PrintJobFolder(), strOrder, m_driver->ProgramFolder());
        QVERIFY2(lstFaults.isEmpty(), qPrintable(strOrder + QStringLiteral(": ") + lstFaults.join(QStringLiteral("; "))));
    }
    CheckMarkersSoFar();
}

// Every marker so far was looked at as it appeared, and its folder was
// complete then.
void TestJourney::CheckMarkersSoFar()
{
    const auto allJudged = [this] {
        const QStringList lstJudged = m_markers->Judged();
        for (const QString& strOrder : FinishedOrders())
            if (!lstJudged.contains(strOrder))
                return false;
        return true;
    };
    JOURNEY_WAIT(allJudged(), 10000);
    QVERIFY2(m_markers->Faults().isEmpty(), qPrintable(m_markers->Faults().join(QStringLiteral("; "))));
}

QString TestJourney::OrderDatabase(const QString& strOrderSN) const
{
    return m_driver->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + strOrderSN +
           QStringLiteral("/ClientRecord.sqlite");
}

// An order folder made since lstBefore that is being printed: it holds a
// unit and has no marker yet. Empty while there is none.
QString TestJourney::PrintingOrder(const QStringList& lstBefore) const
{
    const QStringList lstFinished = FinishedOrders();
    for (const QString& strOrder : OrderFolders()) {
        if (lstBefore.contains(strOrder) || lstFinished.contains(strOrder))
            continue;
        const QString strFolder = m_driver->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + strOrder;
        if (!QDir(strFolder).entryList({QStringLiteral("*.kvs")}, QDir::Files).isEmpty())
            return strOrder;
    }
    return QString();
}

// A kiosk order of iPictures 6x8 pictures of one copy (a sheet each on the
// 6x8 printer), large enough that the job takes a while: uploaded, loaded
// through the kiosk-order button and sent.
void TestJourney::SendLargeKioskOrder(const QString& strName, int iPictures)
{
    QTemporaryDir stage;
    QList<tessel::test::KioskJob> jobs(1);
    jobs[0].iPaperId = 3;
    for (int n = 0; n < iPictures; ++n)
        jobs[0].pictures << tessel::test::KioskPicture{QStringLiteral("p%1.jpg").arg(n), 1, QString(), true};
    tessel::test::MakeKioskUpload(stage.path(), strName, jobs, {}, 1600);
    QString strError;
    QVERIFY2(m_driver->UploadKioskOrder(stage.path(), strName, &strError), qPrintable(strError));
    LoadWaitingKioskOrders();
    SendShownWork();
}

// The restore-job dialog of the running station (its one window of
// 500 x 400 pixels); empty while it is not shown.
QString TestJourney::RestoreDialog() const
{
    // By its class: the dialog has no title of its own.
    const QStringList lstWindows =
        m_driver->Run(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--pid"), QString::number(m_station->processId()), QStringLiteral("--class"),
                       QStringLiteral(".")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& strWindow : lstWindows)
        if (m_driver->Geometry(strWindow).size() == QSize(500, 400))
            return strWindow;
    return QString();
}

// The pages every start of the print service received whole, as its
// records keep them ("<ticket>:<size>:<size>").
QStringList TestJourney::ServicePages() const
{
    QStringList lstPages;
    CKVTool5 tool;
    for (const QString& strRecord : m_driver->ServiceRecords()) {
        QString strCount;
        tool.ReadProfile(QStringLiteral("Pages"), QStringLiteral("Count"), strCount, QStringLiteral("0"), strRecord);
        for (int i = 1; i <= strCount.toInt(); ++i) {
            QString strPage;
            tool.ReadProfile(QStringLiteral("Pages"), QStringLiteral("Page%1").arg(i), strPage, QString(), strRecord);
            lstPages << strPage;
        }
    }
    return lstPages;
}

QPoint TestJourney::CellPoint(int iCell, CellPart part) const
{
    // Measured off the dialog at both screen sizes: the first cell's
    // places and the steps to the next cell across and down.
    const bool bWide = m_driver->ScreenSize().width() > 1679;
    const QPoint step = bWide ? QPoint(560, 425) : QPoint(346, 315);
    QPoint pt;
    switch (part) {
    case CellPart::Picture: pt = bWide ? QPoint(245, 327) : QPoint(272, 272); break;
    case CellPart::CopiesUp: pt = bWide ? QPoint(455, 242) : QPoint(416, 202); break;
    case CellPart::Edit: pt = bWide ? QPoint(449, 522) : QPoint(379, 406); break;
    }
    return pt + QPoint(step.x() * (iCell % 3), step.y() * (iCell / 3));
}

// Scene 3: in the work dialog the operator raises the copies of the first
// picture to 3, opens the second in the edit dialog, changes its brightness
// and its crop there, comes back and sends the work; its order folder
// completes with the copies and one scene file per unit.
void TestJourney::workDialog()
{
    QVERIFY(StationRunning());
    const int iFoldersBefore = OrderFolders().size();
    const QPoint ptUp = CellPoint(0, CellPart::CopiesUp);
    QVERIFY(m_driver->Click(ptUp.x(), ptUp.y()));
    QVERIFY(m_driver->Click(ptUp.x(), ptUp.y()));
    m_driver->Shot(QStringLiteral("3-copies"));
    const QPoint ptEdit = CellPoint(1, CellPart::Edit);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_driver->Click(ptEdit.x(), ptEdit.y()));
    QImage before = m_driver->Screen();
    JOURNEY_WAIT(StationDriver::Difference(m_driver->Screen(), before) > 0.2, 30000);
    QImage last;
    JOURNEY_WAIT(m_driver->Painted(&last), 30000);
    qInfo("edit dialog open: %lld ms", static_cast<long long>(clock.elapsed()));
    m_driver->Shot(QStringLiteral("3-edit"));

    // Brightness up three steps, the print range reduced once, Finish.
    const bool bWide = m_driver->ScreenSize().width() > 1679;
    const QPoint ptBrighter = bWide ? QPoint(1322, 324) : QPoint(1023, 246);
    const QPoint ptReduce = bWide ? QPoint(1376, 646) : QPoint(1002, 467);
    const QPoint ptFinish = bWide ? QPoint(304, 960) : QPoint(210, 684);
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_driver->Click(ptBrighter.x(), ptBrighter.y()));
    QVERIFY(m_driver->Click(ptReduce.x(), ptReduce.y()));
    m_driver->Shot(QStringLiteral("3-edit-changed"));
    const QImage edited = m_driver->Screen();
    QVERIFY(m_driver->Click(ptFinish.x(), ptFinish.y()));
    JOURNEY_WAIT(StationDriver::Difference(m_driver->Screen(), edited) > 0.2, 30000);
    JOURNEY_WAIT(m_driver->Painted(&last), 30000);
    m_driver->Shot(QStringLiteral("3-back-in-work"));

    clock.restart();
    SendShownWork();
    JOURNEY_WAIT(FinishedOrders().size() > iFoldersBefore, 120000);
    qInfo("send to the first finish marker: %lld ms", static_cast<long long>(clock.elapsed()));
    WaitForEveryOrderFinished(iFoldersBefore + 1);
    m_driver->Shot(QStringLiteral("3-sent"));
    // The first picture with its three copies; one unit per whole photo:
    // neither the picture that is none nor the one cut short is printed.
    const QString strOrder = OrderFolders().constLast();
    const QString strDb = m_driver->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + strOrder +
                          QStringLiteral("/ClientRecord.sqlite");
    const QStringList lstRows =
        tessel::test::QueryRows(strDb, QStringLiteral("SELECT Copy FROM ImageTable ORDER BY ImageId"));
    QCOMPARE(lstRows.size(), kCameraPhotosWhole);
    QCOMPARE(lstRows.first(), QStringLiteral("3"));
}

// Scene 4: a kiosk uploads an order of 30 pictures in two sizes over FTP;
// the kiosk-order button blinks, the operator opens the load-kiosk dialog,
// ticks the order and confirms the printers the dialog chose; each size
// becomes a job on the printer holding its paper.
void TestJourney::kioskOrder()
{
    QVERIFY(StationRunning());
    QTemporaryDir stage;
    QList<tessel::test::KioskJob> jobs(2);
    jobs[0].iPaperId = 1; // 4x6
    jobs[1].iPaperId = 3; // 6x8
    for (int n = 0; n < 30; ++n)
        jobs[n < 20 ? 0 : 1].pictures << tessel::test::KioskPicture{QStringLiteral("k%1.jpg").arg(n), 1, QString(), true};
    tessel::test::MakeKioskUpload(stage.path(), QStringLiteral("journeyA"), jobs, {}, 640);
    QString strError;
    QVERIFY(!KioskButtonBlinks());
    QVERIFY2(m_driver->UploadKioskOrder(stage.path(), QStringLiteral("journeyA"), &strError), qPrintable(strError));
    const int iFoldersBefore = OrderFolders().size();
    LoadWaitingKioskOrders();
    m_driver->Shot(QStringLiteral("4-kiosk-work"));
    SendShownWork();
    JOURNEY_WAIT(!KioskButtonBlinks(), 10000);
    // Two sizes: a job each, and a folder each.
    WaitForEveryOrderFinished(iFoldersBefore + 2);
    JOURNEY_WAIT(!QFileInfo::exists(m_driver->IncomingFolder() + QStringLiteral("/xml/journeyA.xml")), 30000);
    m_driver->Shot(QStringLiteral("4-kiosk-sent"));
}

// Scene 6, first part: an order whose picture names a file outside its
// folder is refused with a diagnosis row and nothing of it is copied; the
// order uploaded beside it is loaded and printed as usual.
void TestJourney::kioskFaults()
{
    QVERIFY(StationRunning());
    const int iFoldersBefore = OrderFolders().size();
    QTemporaryDir stage;
    QList<tessel::test::KioskJob> bad(1);
    bad[0].pictures << tessel::test::KioskPicture{QStringLiteral("fine.jpg"), 1, QString(), true}
                    << tessel::test::KioskPicture{QStringLiteral("../../victim/keep.jpg"), 1, QString(), false};
    tessel::test::MakeKioskUpload(stage.path(), QStringLiteral("journeyBad"), bad, {}, 320);
    QList<tessel::test::KioskJob> good(1);
    for (int n = 0; n < 4; ++n)
        good[0].pictures << tessel::test::KioskPicture{QStringLiteral("g%1.jpg").arg(n), 2, QString(), true};
    tessel::test::MakeKioskUpload(stage.path(), QStringLiteral("journeyB"), good, {}, 320);
    QString strError;
    QVERIFY2(m_driver->UploadKioskOrder(stage.path(), QStringLiteral("journeyBad"), &strError), qPrintable(strError));
    QVERIFY2(m_driver->UploadKioskOrder(stage.path(), QStringLiteral("journeyB"), &strError), qPrintable(strError));
    JOURNEY_WAIT(!DiagnosisNotes().filter(QStringLiteral("journeyBad")).isEmpty(), 60000);
    LoadWaitingKioskOrders();
    m_driver->Shot(QStringLiteral("6-kiosk-after-refusal"));
    SendShownWork();
    WaitForEveryOrderFinished(iFoldersBefore + 1);
    // Nothing of the refused order reached the print-job folder.
    QDirIterator it(m_driver->PrintJobFolder(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!it.next().contains(QStringLiteral("journeyBad")), qPrintable(it.filePath()));
}

// Scene 6, second part: the print service ends the hard way while a kiosk
// job prints and is started again. The station goes on without a prompt,
// the job completes, and every picture is in its folder once: one unit and
// one counted copy each; no page reached the service twice.
void TestJourney::printServiceKilled()
{
    QVERIFY(StationRunning());
    QVERIFY(m_driver->PrintServiceRunning());
    constexpr int kPictures = 40;
    const QStringList lstBefore = OrderFolders();
    SendLargeKioskOrder(QStringLiteral("journeyC"), kPictures);
    QString strPrinting;
    JOURNEY_WAIT(!(strPrinting = PrintingOrder(lstBefore)).isEmpty(), 120000);
    m_driver->KillPrintService();
    QVERIFY2(!FinishedOrders().contains(strPrinting), "the job ended before the print service did");
    QString strError;
    QVERIFY2(m_driver->StartPrintService(&strError), qPrintable(strError));
    m_driver->Shot(QStringLiteral("6-print-service-restarted"));
    WaitForEveryOrderFinished(int(lstBefore.size()) + 1);
    QVERIFY(StationRunning());
    QVERIFY(!Shown(QStringLiteral("Warning")));
    QCOMPARE(OrderFolders().size(), lstBefore.size() + 1);
    const QString strDb = OrderDatabase(strPrinting);
    const QStringList lstCopies = tessel::test::QueryRows(strDb, QStringLiteral("SELECT Copy FROM ImageTable"));
    QCOMPARE(lstCopies.size(), kPictures);
    QCOMPARE(int(lstCopies.count(QStringLiteral("1"))), kPictures);
    QCOMPARE(tessel::test::QueryRows(strDb, QStringLiteral("SELECT SUM(RealQuantity) FROM ServiceTable")),
             QStringList{QString::number(kPictures)});
    const QStringList lstPages = ServicePages();
    QStringList lstTickets;
    for (const QString& strPage : lstPages)
        lstTickets << strPage.section(QLatin1Char(':'), 0, 0);
    lstTickets.removeDuplicates();
    QCOMPARE(lstTickets.size(), lstPages.size());
    qInfo("the print service's records (%lld starts) hold %lld pages",
          static_cast<long long>(m_driver->ServiceRecords().size()), static_cast<long long>(lstPages.size()));
    m_driver->Shot(QStringLiteral("6-print-service-job-done"));
}

// Scene 6, third part: the station ends the hard way while a kiosk job
// prints. Started again, it offers the unfinished work in the restore-job
// dialog; the operator resumes it with Ok, the console's "New Print Job"
// answers a click again, the cut-off folder is made again and every order
// folder completes.
void TestJourney::stationKilled()
{
    QVERIFY(StationRunning());
    constexpr int kPictures = 40;
    const QStringList lstBefore = OrderFolders();
    SendLargeKioskOrder(QStringLiteral("journeyD"), kPictures);
    QString strPrinting;
    JOURNEY_WAIT(!(strPrinting = PrintingOrder(lstBefore)).isEmpty(), 120000);
    m_station->kill();
    QVERIFY(m_station->waitForFinished(10000));
    QCOMPARE(m_station->exitStatus(), QProcess::CrashExit);
    QVERIFY2(!FinishedOrders().contains(strPrinting), "the job ended before the station did");
    m_driver->Shot(QStringLiteral("6-station-killed"));

    StartAndWaitForConsole();
    QString strRestore;
    JOURNEY_WAIT(!(strRestore = RestoreDialog()).isEmpty(), 30000);
    m_driver->Shot(QStringLiteral("6-restore-offered"));
    // Ok, at the dialog's lower right.
    QVERIFY(m_driver->ClickIn(strRestore, 280 + 47, 356 + 15));
    JOURNEY_WAIT(RestoreDialog().isEmpty(), 10000);
    // The console's buttons are as after any work sent: "New Print Job"
    // answers a click while the restored work prints.
    ClickConsole(ConsoleButton::NewPrintJob);
    JOURNEY_WAIT(Shown(kLoadFileTitle), 10000);
    m_driver->Shot(QStringLiteral("6-restored-load-file"));
    CloseLoadFile();
    WaitForEveryOrderFinished(int(lstBefore.size()) + 1);
    QCOMPARE(OrderFolders().size(), lstBefore.size() + 1);
    const QString strDone = OrderFolders().constLast();
    QCOMPARE(tessel::test::QueryRows(OrderDatabase(strDone), QStringLiteral("SELECT SUM(RealQuantity) FROM ServiceTable")),
             QStringList{QString::number(kPictures)});
    // The work is over: no restore data and no order file left behind.
    JOURNEY_WAIT(QDir(m_driver->PrintJobFolder() + QStringLiteral("/Restore"))
                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                     .isEmpty(),
                 30000);
    JOURNEY_WAIT(!QFileInfo::exists(m_driver->PrintJobFolder() + QStringLiteral("/xml/journeyD.xml")), 30000);
    // The console as it is now, for the scenes that follow.
    QImage last;
    JOURNEY_WAIT(m_driver->Painted(&last), 30000);
    m_console = last;
    m_driver->Shot(QStringLiteral("6-station-resumed"));
}

// Scene 5: "New print job" rebound to Ctrl+O in the key-map dialog; Ctrl+O
// opens the load-file dialog and F1 no longer does, also after a restart.
void TestJourney::keyMap()
{
    QVERIFY(StationRunning());
    ClickConsole(ConsoleButton::KeyMap);
    JOURNEY_WAIT(Shown(kKeyMapTitle), 10000);
    const QString strDialog = m_driver->FirstWindow(kKeyMapTitle);
    m_driver->Shot(QStringLiteral("5-key-map"));
    // The shortcut of the tree's second row (the one action of the main
    // dialog's group), then the dialog's Ok.
    QVERIFY(m_driver->ClickIn(strDialog, 300, kTreeRow2Y, true));
    QVERIFY(m_driver->Key(QStringLiteral("ctrl+o")));
    m_driver->Shot(QStringLiteral("5-key-map-ctrl-o"));
    QVERIFY(m_driver->ClickIn(strDialog, 340 + 50, 600 + 18));
    JOURNEY_WAIT(!Shown(kKeyMapTitle), 10000);

    // Twice: on this station and on the next start.
    for (int iRun = 0; iRun < 2; ++iRun) {
        // F1 first, then a click on the key-map button: X input arrives in
        // order, so a load-file dialog opened by F1 would be up (and hold the
        // click) by the time the key-map dialog shows.
        PressOnConsole(QStringLiteral("F1"));
        ClickConsole(ConsoleButton::KeyMap);
        JOURNEY_WAIT(Shown(kKeyMapTitle) || Shown(kLoadFileTitle), 10000);
        QVERIFY2(!Shown(kLoadFileTitle), "F1 still opens the load-file dialog");
        const QString strKeyMap = m_driver->FirstWindow(kKeyMapTitle);
        QVERIFY(m_driver->ClickIn(strKeyMap, 450 + 50, 600 + 18)); // Cancel
        JOURNEY_WAIT(!Shown(kKeyMapTitle), 10000);
        m_driver->Shot(QStringLiteral("5-key-map-closed-run%1").arg(iRun + 1));

        PressOnConsole(QStringLiteral("ctrl+o"));
        JOURNEY_WAIT(Shown(kLoadFileTitle), 10000);
        m_driver->Shot(QStringLiteral("5-ctrl-o-run%1").arg(iRun + 1));
        CloseLoadFile();
        if (iRun == 0) {
            QuitByButton();
            CKVTool5 tool;
            QString strKeys;
            tool.ReadProfile(QStringLiteral("Setting"), QStringLiteral("KeyMap"), strKeys, QString(),
                             m_driver->DataFolder() + QStringLiteral("/837MiniLab.xml"));
            QCOMPARE(strKeys.section(QLatin1Char(','), 0, 0).toUInt(), kCtrlO);
            StartAndWaitForConsole();
        }
    }
}

// Scene 7: Quit and "OK" end the station within 5 s.
void TestJourney::quit()
{
    QVERIFY(StationRunning());
    QuitByButton();
    m_driver->Shot(QStringLiteral("7-quit"));
    QVERIFY(m_driver->Windows(QStringLiteral(".+")).isEmpty());
    // Every marker of the day was looked at as it appeared.
    CheckMarkersSoFar();
    qInfo("finish markers looked at as they appeared: %lld", static_cast<long long>(m_markers->Judged().size()));
}

// A widget application: the scene plug-in that reads the order folders is a
// graphics scene.
QTEST_MAIN(TestJourney)
#include "tst_journey.moc"
