// Kiosk orders end to end through the headless driver's --kiosk path: orders
// uploaded into the incoming folder are reported, copied into the print-job
// folder, loaded with the load-kiosk dialog's printer picks, printed into
// order folders and moved into the printed backup within its quota.

#include "RoadDriver.h"

#include "KVTool5.h"
#include "KioskOrders.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::road;
using namespace tessel::test;

namespace {

QString Profile(const QString& strFile, const QString& strSection, const QString& strKey)
{
    CKVTool5 tool;
    QString v;
    tool.ReadProfile(strSection, strKey, v, QStringLiteral("<none>"), strFile);
    return v;
}

QStringList FilesBelow(const QString& strFolder)
{
    QStringList lst;
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        lst << QDir(strFolder).relativeFilePath(it.next());
    lst.sort();
    return lst;
}

KioskJob Job(int iPaperId, int iPictures, const QString& strPrefix, int iCopies = 1)
{
    KioskJob job;
    job.iPaperId = iPaperId;
    for (int n = 1; n <= iPictures; ++n)
        job.pictures << KioskPicture{QStringLiteral("%1%2.jpg").arg(strPrefix).arg(n), iCopies};
    return job;
}

} // namespace

class RoadKioskTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesKiosk();
    void kioskOrdersFromUploadToBackup();
};

void RoadKioskTest::parsesKiosk()
{
    RoadOptions options;
    QString strError;
    const QStringList base = {"--home", "h", "--print-job-folder", "j", "--printer", "SN1"};
    QVERIFY(ParseRoadArguments(base + QStringList{"--kiosk"}, &options, &strError));
    QVERIFY(options.bKiosk);
    RoadOptions both;
    QVERIFY(!ParseRoadArguments(base + QStringList{"--kiosk", "--files", "a.jpg"}, &both, &strError));
}

void RoadKioskTest::kioskOrdersFromUploadToBackup()
{
    QTemporaryDir dir;
    RoadOptions options;
    options.strHome = dir.filePath("home");
    options.strPrintJobFolder = dir.filePath("jobs");
    options.strIncoming = dir.filePath("incoming");
    options.bKiosk = true;
    options.iTimeoutSeconds = 150;
    options.printers = {{"SN-1", {"4x6"}}, {"SN-2", {"6x8"}}};
    // Order A: 4x6 (two pictures, 2 copies each) and 5x7, which no printer
    // offers; order B: 6x8. A hostile upload beside them is refused.
    const QString xmlA = MakeKioskUpload(options.strIncoming, "orderA", {Job(1, 2, "a", 2), Job(2, 1, "c")});
    const QString xmlB = MakeKioskUpload(options.strIncoming, "orderB", {Job(3, 1, "b")});
    WriteProfileFile(options.strIncoming + "/xml/evil.xml",
                     KioskOrderSections("../../home", {Job(1, 1, "x")}));
    // The backup quota is on (the default settings leave it off).
    const QString strData = options.strHome + "/Kelv/Tessel";
    QDir().mkpath(strData);
    QVERIFY(QFile::copy(BuiltProgramFolder() + "/N480BackendSet_Default.xml", strData + "/N480BackendSet.xml"));
    QFile::setPermissions(strData + "/N480BackendSet.xml", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    CKVTool5 tool;
    tool.WriteProfile("SystemInfo", "EnableProcessMaxDiskSpace", "1", strData + "/N480BackendSet.xml");
    tool.WriteProfile("SystemInfo", "ProcessMaxDiskSpace", "64", strData + "/N480BackendSet.xml");
    tool.WriteProfile("SystemInfo", "ProcessImgFolder", dir.filePath("process"), strData + "/N480BackendSet.xml");
    const QStringList outsideBefore = FilesBelow(dir.filePath("home")).filter("victim");

    RoadSummary summary;
    const int iResult = RunRoad(options, &summary);
    QVERIFY2(iResult == 0, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
    QCOMPARE(summary.iKioskOrders, 2);
    QCOMPARE(summary.iWorks, 2);
    QCOMPARE(summary.iBackedUp, 2);
    QVERIFY(summary.iOrderFolders >= 2);
    // 5x7 lacked a ribbon: recorded in the order, and its picture not printed.
    const QString backupXmlA = dir.filePath("process/BackupJobPrinted/xml/orderA.xml");
    QCOMPARE(Profile(backupXmlA, "MinilabKiosk", "LackRibbonType"), QString("2"));
    QCOMPARE(Profile(backupXmlA, "BackupKiosk", "JobAttributeType"), QString("0"));
    QCOMPARE(FilesBelow(dir.filePath("process/BackupJobPrinted/orderA")), QStringList({"a1.jpg", "a2.jpg", "c1.jpg"}));
    QCOMPARE(FilesBelow(dir.filePath("process/BackupJobPrinted/orderB")), QStringList({"b1.jpg"}));
    // The uploads went after their verified copies; the copies moved on.
    QVERIFY(!QFileInfo::exists(xmlA) && !QFileInfo::exists(xmlB));
    QVERIFY(!QFileInfo::exists(options.strIncoming + "/orderA"));
    QVERIFY(!QFileInfo::exists(options.strPrintJobFolder + "/xml/orderA.xml"));
    QVERIFY(!QFileInfo::exists(options.strPrintJobFolder + "/orderA"));
    // The hostile order stays where it arrived; nothing was written for it.
    QVERIFY(QFileInfo::exists(options.strIncoming + "/xml/evil.xml"));
    QCOMPARE(FilesBelow(dir.filePath("home")).filter("victim"), outsideBefore);
    // The quota's bookkeeping: two orders recorded, within 64 MB.
    const qint64 llSum = Profile(dir.filePath("process/DiskSpace.xml"), "Info", "DiskSpaceSum").toLongLong();
    QVERIFY(llSum > 0 && llSum <= (qint64(64) << 20));
    QCOMPARE(Profile(dir.filePath("process/BackupJobPrinted/DiskSpace.xml"), "Info", "JobQueueIndex"), QString("2"));
    // Every job's order folder is finished.
    const QStringList markers = QDir(options.strPrintJobFolder + "/clientdata/order").entryList({"*.finish"}, QDir::Files);
    QCOMPARE(markers.size(), summary.iOrderFolders);
}

QTEST_MAIN(RoadKioskTest)
#include "tst_road_kiosk.moc"
