// A kiosk job that cannot make every print, on the real station window
// under a virtual X server with a window manager: a 4x6 order on a station
// whose only printer has 6x8 paper (two prints to a sheet), a picture
// deleted from the station's copy between Load Kiosk and Send. Only X input
// goes in; the order's books are read back, and the box that tells the
// operator is looked at.

#include "JourneyScreen.h"
#include "KioskOrders.h"
#include "SqlRows.h"
#include "StationJourney.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestJourneyJobEnds : public QObject, public StationJourney
{
    Q_OBJECT

private slots:
    // One printer, with 6x8 paper (which prints 4x6 two to a sheet).
    void initTestCase()
    {
        StartJourney({{QStringLiteral("JOURNEY0002"), {QStringLiteral("6x8"), QStringLiteral("4x6")}}});
    }
    void cleanupTestCase() { StopJourney(); }
    void twoUpLastPictureGone();
};

// Fifteen pictures of 1 to 3 copies (30 prints), the last (3 copies) gone
// when Send is pressed: the 27 prints made go on 14 sheets, the last print
// alone on its sheet (which the books count: a print left waiting for a
// partner would be missing from them); the books count 27 of 30 and the box
// names the picture gone.
void TestJourneyJobEnds::twoUpLastPictureGone()
{
    QVERIFY(StationRunning());
    QTemporaryDir stage;
    QList<tessel::test::KioskJob> jobs(1);
    jobs[0].iPaperId = 1;
    jobs[0].iQuantity = 0;
    for (int n = 1; n <= 15; ++n) {
        const int iCopies = (n - 1) % 3 + 1;
        jobs[0].pictures << tessel::test::KioskPicture{QStringLiteral("IMG_%1.jpg").arg(n, 4, 10, QLatin1Char('0')),
                                                       iCopies, QString(), true};
        jobs[0].iQuantity += iCopies;
    }
    tessel::test::MakeKioskUpload(stage.path(), QStringLiteral("twoup"), jobs, {}, 900);
    const QStringList lstBefore = OrderFolders();
    LoadKioskOrder(stage.path(), QStringLiteral("twoup"));
    if (QTest::currentTestFailed())
        return;
    m_driver->Shot(QStringLiteral("job-ends-1-kiosk-work"));
    // The station's copy of the last picture (and the upload it may keep)
    // goes.
    int iRemoved = 0;
    QDirIterator it(m_driver->Root(), {QStringLiteral("IMG_0015.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        iRemoved += QFile::remove(it.next()) ? 1 : 0;
    QVERIFY(iRemoved > 0);
    SendShownWork();
    QString strOrder;
    WaitForNewFinishedOrder(lstBefore, &strOrder);
    if (QTest::currentTestFailed())
        return;
    JOURNEY_WAIT(Shown(QStringLiteral("Warning")), 30000);
    m_driver->Shot(QStringLiteral("job-ends-2-told"));
    const QString strDb = OrderFolder(strOrder) + QStringLiteral("/ClientRecord.sqlite");
    QCOMPARE(tessel::test::QueryRows(strDb, QStringLiteral("SELECT SUM(RealQuantity) FROM ServiceTable")),
             QStringList{QStringLiteral("27")});
    QCOMPARE(tessel::test::QueryRows(strDb, QStringLiteral("SELECT COUNT(*) FROM ImageTable")),
             QStringList{QStringLiteral("14")});
    QVERIFY(StationRunning());
}

QTEST_MAIN(TestJourneyJobEnds)
#include "tst_journey_job_ends.moc"
