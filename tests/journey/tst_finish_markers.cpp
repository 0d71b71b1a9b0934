// The journey's judgement of an order folder behind a finish marker, on
// small folders made here: complete ones pass, and each way of being
// incomplete is named. Without a display. (A damaged scene file is not among
// them: the scene plug-in answers it with its own error box.)

#include "CKvMonScene5.h"
#include "FinishMarkerWatch.h"
#include "KVTool5.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kOrder = QStringLiteral("20261217120000");

// An order folder as production leaves it: the client record copied from
// its default with the order row stamped, and one scene file with its image
// row for each of the given units. strStamped "-" leaves the order row out.
bool MakeFolder(const QString& strJobs, const QStringList& lstUnits, const QStringList& lstRows,
                const QString& strStamped)
{
    const QString strFolder = strJobs + QStringLiteral("/clientdata/orderdata/") + kOrder;
    const QString strProgram = tessel::test::BuiltProgramFolder();
    if (!QDir().mkpath(strFolder) ||
        !QFile::copy(strProgram + QStringLiteral("/Default/ClientRecord_Default.sqlite"),
                     strFolder + QStringLiteral("/ClientRecord.sqlite")))
        return false;
    QFile::setPermissions(strFolder + QStringLiteral("/ClientRecord.sqlite"), QFile::ReadOwner | QFile::WriteOwner);
    bool bOk = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(strFolder + QStringLiteral("/ClientRecord.sqlite"));
        bOk = db.open();
        QSqlQuery q(db);
        if (bOk && strStamped != QLatin1String("-")) {
            q.prepare(QStringLiteral("INSERT INTO OrderTable (OrderSN) VALUES (?)"));
            q.addBindValue(strStamped);
            bOk = q.exec();
        }
        for (const QString& strRow : lstRows) {
            q.prepare(QStringLiteral("INSERT INTO ImageTable (ServiceId, ImagePath, Copy) VALUES (1, ?, 1)"));
            q.addBindValue(strRow);
            bOk = bOk && q.exec();
        }
        q.clear();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return false;
    pScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);
    QImage unit(120, 80, QImage::Format_RGB32);
    unit.fill(Qt::darkCyan);
    for (const QString& strUnit : lstUnits) {
        const QString strFile = strFolder + QLatin1Char('/') + strUnit;
        pScene->ChangeMontWidthHeight(unit.width(), unit.height(), 0, 0, true, 0);
        pScene->CreateImageFromQImage(nullptr, &unit, 5, 0, 1, 0.0f, 0x3f, QString(), 0);
        // A thumbnail under 128 pixels is drawn on this thread alone (larger
        // fills are shared out to the toolkit's own painting threads).
        bOk = bOk && pScene->SaveFile(strFile, true, 1, true, true, 100) == 1;
    }
    tool.ReleaseRZ7Class(&pScene);
    return bOk;
}

} // namespace

class TestFinishMarkers : public QObject
{
    Q_OBJECT

private slots:
    void folderJudged_data();
    void folderJudged();
    void markerJudgedAsItAppears();
};

void TestFinishMarkers::folderJudged_data()
{
    QTest::addColumn<QStringList>("units");   // scene files in the folder
    QTest::addColumn<QStringList>("rows");    // image rows of the client record
    QTest::addColumn<QString>("stamped");     // the order row's number; "-": no row
    QTest::addColumn<QString>("fault");       // a part of a fault named; empty: complete
    const QStringList two{QStringLiteral("0.kvs"), QStringLiteral("1.kvs")};
    QTest::newRow("complete") << two << two << kOrder << QString();
    QTest::newRow("a unit's file missing") << QStringList{QStringLiteral("0.kvs")} << two << kOrder
                                           << QStringLiteral("scene files 0.kvs");
    QTest::newRow("a file without its row") << two << QStringList{QStringLiteral("1.kvs")} << kOrder
                                            << QStringLiteral("image rows 1.kvs");
    QTest::newRow("no unit at all") << QStringList() << QStringList() << kOrder << QStringLiteral("no image rows");
    QTest::newRow("no order row") << two << two << QStringLiteral("-") << QStringLiteral("orders are");
    QTest::newRow("order not stamped") << two << two << QString() << QStringLiteral("orders are");
    QTest::newRow("another order's number") << two << two << QStringLiteral("20261217115959")
                                            << QStringLiteral("orders are 20261217115959");
}

void TestFinishMarkers::folderJudged()
{
    QFETCH(QStringList, units);
    QFETCH(QStringList, rows);
    QFETCH(QString, stamped);
    QFETCH(QString, fault);
    QTemporaryDir jobs;
    QVERIFY(MakeFolder(jobs.path(), units, rows, stamped));
    const QStringList lstFaults =
        FinishMarkerWatch::FolderFaults(jobs.path(), kOrder, tessel::test::BuiltProgramFolder());
    if (fault.isEmpty()) {
        QVERIFY2(lstFaults.isEmpty(), qPrintable(lstFaults.join(QStringLiteral("; "))));
    } else {
        QVERIFY2(!lstFaults.filter(fault).isEmpty(), qPrintable(lstFaults.join(QStringLiteral("; "))));
    }
}

void TestFinishMarkers::markerJudgedAsItAppears()
{
    // A marker whose folder is missing, written while the watch runs.
    QTemporaryDir jobs;
    FinishMarkerWatch watch(jobs.path(), tessel::test::BuiltProgramFolder());
    QFile marker(jobs.path() + QStringLiteral("/clientdata/order/") + kOrder + QStringLiteral(".finish"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QTRY_COMPARE_WITH_TIMEOUT(watch.Judged(), QStringList{kOrder}, 10000);
    QCOMPARE(watch.Faults(), QStringList{kOrder + QStringLiteral(": no order folder")});
}

QTEST_MAIN(TestFinishMarkers)
#include "tst_finish_markers.moc"
