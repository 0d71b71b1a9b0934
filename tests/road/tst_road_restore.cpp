// Works made of chosen files after a crash: the road driver is killed at a
// point of production, started again, and the works it had queued are
// offered in the restore-job dialog and finished, each job in exactly one
// complete order folder.

#include "ImmutableFile.h"
#include "PhotoFiles.h"
#include "SqlRows.h"
#include "RoadProgram.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::test;

namespace {

struct FilesRoadPlaces
{
    QTemporaryDir dir;
    QString strHome = dir.filePath("home");
    QString strJobs = dir.filePath("jobs");

    // Runs tessel_road on these folders; the JSON summary, or an empty
    // object with bKilled set when it ended by SIGKILL.
    QJsonObject Road(const QStringList& lstExtra, bool* pbKilled, QString* pstrOutput)
    {
        return RunRoadProgram(QStringList{"--home", strHome, "--print-job-folder", strJobs, "--printer",
                                          "SN-1:4x6,5x7", "--timeout", "120"} +
                              lstExtra,
                              pbKilled, pstrOutput);
    }
};

// Ten photos of two copies each in the folder's "photos".
QStringList TenPhotos(const QTemporaryDir& dir)
{
    QStringList lstFiles;
    QDir().mkpath(dir.filePath("photos"));
    for (int i = 0; i < 10; ++i) {
        const QString strPath = dir.filePath(QStringLiteral("photos/p%1.jpg").arg(i));
        if (WriteBytes(strPath, EncodeJpeg(MakePicture(1500 - 50 * i, 1000, QColor(20 * i, 120, 200)))))
            lstFiles << strPath;
    }
    return lstFiles;
}

// Every file below the folder made changeable again.
void ClearImmutableBelow(const QString& strFolder)
{
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        SetFileImmutable(it.next(), false);
}

} // namespace

class RoadRestoreTest : public QObject
{
    Q_OBJECT

private slots:
    void crashedFilesRoadIsResumed_data();
    void crashedFilesRoadIsResumed();
    void unwritableRestoreRecordPrintsNoCopySetTwice();
};

void RoadRestoreTest::crashedFilesRoadIsResumed_data()
{
    QTest::addColumn<QString>("killAt");
    QTest::newRow("during production") << "production";
    QTest::newRow("between jobs") << "between";
}

void RoadRestoreTest::crashedFilesRoadIsResumed()
{
    QFETCH(QString, killAt);
    FilesRoadPlaces p;
    // Ten photos of two copies each, at 4x6 and at 5x7: two jobs on the one
    // printer, one after the other.
    QStringList lstFiles;
    QDir().mkpath(p.dir.filePath("photos"));
    for (int i = 0; i < 10; ++i) {
        const QString strPath = p.dir.filePath(QStringLiteral("photos/p%1.jpg").arg(i));
        QVERIFY(WriteBytes(strPath, EncodeJpeg(MakePicture(1500 - 50 * i, 1000, QColor(20 * i, 120, 200)))));
        lstFiles << strPath;
    }
    bool bKilled = false;
    QString strOutput;
    p.Road(QStringList{"--copies", "2", "--add-size", "5x7", "--kill-at", killAt, "--files"} + lstFiles, &bKilled,
           &strOutput);
    QVERIFY2(bKilled, qPrintable("the road ran past its kill point: " + strOutput));
    const QStringList restore = Names(p.strJobs + "/Restore", QDir::Dirs | QDir::Files);
    QVERIFY2(restore.size() == 1, qPrintable(restore.join(' ')));

    const QJsonObject second = p.Road({"--resume"}, &bKilled, &strOutput);
    QVERIFY2(!bKilled && second.value("error").toString().isEmpty(), qPrintable(strOutput));
    QCOMPARE(second.value("restore_offers").toInt(), 1);
    QCOMPARE(second.value("works").toInt(), 1);
    QCOMPARE(Names(p.strJobs + "/Restore", QDir::Dirs), QStringList());

    // One complete folder set: a finished folder per job, and no folder
    // without its marker.
    QStringList finished = Names(p.strJobs + "/clientdata/order", QDir::Files, {"*.finish"});
    finished.replaceInStrings(".finish", "");
    QCOMPARE(Names(p.strJobs + "/clientdata/orderdata", QDir::Dirs), finished);
    QCOMPARE(finished.size(), 2);
    // Each folder holds every photo once with its two copies, and counts
    // them.
    for (const QString& strSN : finished) {
        const QString strFolder = p.strJobs + "/clientdata/orderdata/" + strSN;
        const QString strDb = strFolder + "/ClientRecord.sqlite";
        QStringList expected;
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral("%1.kvs|2").arg(i);
        expected.sort();
        QCOMPARE(QueryRows(strDb, "SELECT ImagePath, Copy FROM ImageTable ORDER BY ImagePath"), expected);
        QCOMPARE(Names(strFolder, QDir::Files, {"*.kvs"}).size(), 10);
        QCOMPARE(QueryRows(strDb, "SELECT OrderSN FROM OrderTable"), QStringList{strSN});
        // The job's own service row counts its twenty prints.
        QCOMPARE(QueryRows(strDb, "SELECT RealQuantity FROM ServiceTable WHERE ServiceId IN "
                                  "(SELECT DISTINCT ServiceId FROM ImageTable)"),
                 QStringList{"20"});
    }
}

// The restore file cannot be written once the work is queued: no copy set
// may get an order folder that a restart does not know, for a finished one
// would be printed again. The road is killed once a copy set is finished,
// if one ever is, and started again.
void RoadRestoreTest::unwritableRestoreRecordPrintsNoCopySetTwice()
{
    FilesRoadPlaces p;
    const auto clear = qScopeGuard([&] { ClearImmutableBelow(p.strJobs + "/Restore"); });
    const QStringList lstFiles = TenPhotos(p.dir);
    QCOMPARE(lstFiles.size(), 10);
    bool bKilled = false;
    QString strOutput;
    const QJsonObject first = p.Road(QStringList{"--copies", "2", "--add-size", "5x7", "--read-only-restore",
                                                "--kill-at", "between", "--files"} +
                                         lstFiles,
                                     &bKilled, &strOutput);
    const bool bFirstKilled = bKilled;
    const QString strFirstOutput = strOutput + QString::fromUtf8(QJsonDocument(first).toJson(QJsonDocument::Compact));
    if (!bKilled && first.value("error").toString().contains("cannot be made read-only"))
        QSKIP(qPrintable(first.value("error").toString()));
    ClearImmutableBelow(p.strJobs + "/Restore");

    const QJsonObject second = p.Road({"--resume"}, &bKilled, &strOutput);
    QVERIFY2(!bKilled && second.value("error").toString().isEmpty(), qPrintable(strOutput));

    // Each copy set (its print size: the size of its pages) is finished in
    // at most one order folder, and no folder is left without its marker.
    QStringList finished = Names(p.strJobs + "/clientdata/order", QDir::Files, {"*.finish"});
    finished.replaceInStrings(".finish", "");
    QCOMPARE(Names(p.strJobs + "/clientdata/orderdata", QDir::Dirs), finished);
    QStringList lstPapers;
    for (const QString& strSN : finished)
        lstPapers << QueryRows(p.strJobs + "/clientdata/orderdata/" + strSN + "/ClientRecord.sqlite",
                               "SELECT MAX(ImgWidth) || 'x' || MAX(ImgHeight) FROM ImageTable");
    lstPapers.sort();
    QStringList lstOnce = lstPapers;
    lstOnce.removeDuplicates();
    QVERIFY2(lstPapers == lstOnce, qPrintable("copy sets printed twice: " + lstPapers.join(' ')));

    // The failed write was told: a diagnosis row, and the operator's message.
    const QStringList notes = QueryRows(p.strHome + "/Kelv/Tessel/Record.sqlite",
                                        "SELECT Note FROM System_Diagnosis_Table");
    QVERIFY2(!notes.filter("restore record cannot be written").isEmpty(),
             qPrintable(notes.join('\n') + "\nfirst run: " + strFirstOutput));
    // Nothing was finished that the restore file does not name.
    QVERIFY(!bFirstKilled);
    QStringList messages;
    for (const QJsonValue& v : first.value("messages").toArray())
        messages << v.toString();
    QVERIFY2(!messages.filter("restore record cannot be written").isEmpty(), qPrintable(messages.join('\n')));
}

QTEST_MAIN(RoadRestoreTest)
#include "tst_road_restore.moc"
