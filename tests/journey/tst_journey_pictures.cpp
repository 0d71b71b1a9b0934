// Pictures of kinds other than JPEG on the real station window, under a
// virtual X server with a window manager: a BMP of 640 x 480 with its rows
// stored top first (as some programs write it) chosen with Load File and
// sent, and the same picture in a kiosk order uploaded over FTP, loaded
// with Load Kiosk and sent. Only X input goes in; each unit the station
// makes is read back from its scene file and compared with the picture.

#include "JourneyScreen.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "PhotoFiles.h"
#include "StationJourney.h"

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

const QString kWarningTitle = QStringLiteral("Warning");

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

class TestJourneyPictures : public QObject, public StationJourney
{
    Q_OBJECT

private slots:
    void initTestCase() { StartJourney(); }
    void cleanupTestCase() { StopJourney(); }
    void topDownBmpFromLoadFilePrints();
    void topDownBmpInAKioskOrderPrints();

private:
    const QImage m_picture = BandedPicture(640, 480);

    // The one order folder made since lstBefore, once its marker is written,
    // and its unit's page as its scene file renders it.
    void CheckUnit(const QStringList& lstBefore, const QString& strShot);
};

void TestJourneyPictures::CheckUnit(const QStringList& lstBefore, const QString& strShot)
{
    QString strOrder;
    WaitForNewFinishedOrder(lstBefore, &strOrder);
    if (QTest::currentTestFailed())
        return;
    const QString strFolder = OrderFolder(strOrder);
    const QStringList lstUnits = QDir(strFolder).entryList({QStringLiteral("*.kvs")}, QDir::Files);
    QCOMPARE(lstUnits.size(), 1);
    const UnitPages pages(m_driver->ProgramFolder(), strFolder);
    const QImage unit = pages.Page(lstUnits.first());
    QVERIFY(!unit.isNull());
    unit.save(QStringLiteral(TESSEL_JOURNEY_SHOTS) + QLatin1Char('/') + strShot + QStringLiteral("-unit.png"));
    // A 4x6 page of the picture's middle at the page's proportions.
    QVERIFY(unit.width() > unit.height());
    const QImage expected = PageOfPicture(m_picture, unit.size());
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
    QString strDialog;
    OpenLoadFileFolder(QStringLiteral("photos"), &strDialog);
    if (QTest::currentTestFailed())
        return;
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
    LoadKioskOrder(stage.path(), QStringLiteral("bmporder"));
    if (QTest::currentTestFailed())
        return;
    m_driver->Shot(QStringLiteral("pictures-2-kiosk-work"));
    SendShownWork();
    CheckUnit(lstBefore, QStringLiteral("pictures-2"));
    m_driver->Shot(QStringLiteral("pictures-2-sent"));
}

QTEST_MAIN(TestJourneyPictures)
#include "tst_journey_pictures.moc"
