// Kiosk orders end to end through the headless driver's --kiosk path: orders
// uploaded into the incoming folder are reported, copied into the print-job
// folder, loaded with the load-kiosk dialog's printer picks, printed into
// order folders and moved into the printed backup within its quota.

#include "RoadDriver.h"
#include "FileSizeLimit.h"

#include "C837MiniLab.h"
#include "CCopyThread.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "ItemPreview.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "KvsItemScene.h"
#include "MinilabWork.h"
#include "OrderItemRecord.h"
#include "RoadProgram.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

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

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

// A station's folders for the kiosk road, with its backups in "process".
struct KioskRoadPlaces
{
    QTemporaryDir dir;
    QString strHome = dir.filePath("home");
    QString strJobs = dir.filePath("jobs");
    QString strIncoming = dir.filePath("incoming");
    QString strProcess = dir.filePath("process");

    bool Prepare()
    {
        const QString strData = strHome + "/Kelv/Tessel";
        QDir().mkpath(strData);
        if (!QFile::copy(BuiltProgramFolder() + "/N480BackendSet_Default.xml", strData + "/N480BackendSet.xml"))
            return false;
        QFile::setPermissions(strData + "/N480BackendSet.xml", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        CKVTool5 tool;
        return tool.WriteProfile("SystemInfo", "ProcessImgFolder", strProcess, strData + "/N480BackendSet.xml");
    }
    // The in-process road's options on these folders, kiosk orders on.
    RoadOptions Options(const QList<RoadPrinter>& printers) const
    {
        RoadOptions options;
        options.strHome = strHome;
        options.strPrintJobFolder = strJobs;
        options.strIncoming = strIncoming;
        options.bKiosk = true;
        options.iTimeoutSeconds = 90;
        options.printers = printers;
        return options;
    }
    // Runs tessel_road on these folders; the JSON summary, or an empty
    // object with bKilled set when it ended by SIGKILL.
    QJsonObject Road(const QStringList& lstExtra, bool* pbKilled, QString* pstrOutput)
    {
        return RunRoadProgram(QStringList{"--home", strHome, "--print-job-folder", strJobs, "--incoming", strIncoming,
                                          "--printer", "SN-1:4x6,6x8", "--kiosk", "--timeout", "120"} +
                              lstExtra,
                              pbKilled, pstrOutput);
    }
};

} // namespace

class RoadKioskTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesKiosk();
    void kioskOrdersFromUploadToBackup();
    void fullDiskLeavesKioskOrderForAnotherPrint();
    void refusedAndWaitingOrdersBesideOrdinaryOnes();
    void crashedRoadIsResumed_data();
    void crashedRoadIsResumed();
    void pictureWithoutSceneFilePrintsAsItself_data();
    void pictureWithoutSceneFilePrintsAsItself();
    void kioskJpegPrintsItsDecodedPixels();
    void orderFileBeforeItsPicturesPrints();
    void missingPicturesOrderPrintsTheRest();
    void printedOrderIsNotListedAgain_data();
    void printedOrderIsNotListedAgain();
    void placedPicturesPrintAlikeWhateverTheTiming();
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
    QCOMPARE(summary.iOffered, 0);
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
    // They are handed over without their writers' emptied journal.
    QCOMPARE(FilesBelow(options.strPrintJobFolder + "/clientdata/orderdata").filter("-journal"), QStringList());
}

void RoadKioskTest::fullDiskLeavesKioskOrderForAnotherPrint()
{
    KioskRoadPlaces p;
    QVERIFY(p.Prepare());
    MakeKioskUpload(p.strIncoming, "orderF", {Job(1, 3, "f")}, {}, 1600);
    RoadOptions options = p.Options({{"SN-1", {"4x6"}}});
    // The disk fills once the order is copied: the order folder's client
    // record database does not fit.
    std::unique_ptr<FileSizeLimit> pLimit;
    RoadSummary summary;
    const int iResult = RunRoad(options, &summary, [&](C837MiniLab&) {
        pLimit = std::make_unique<FileSizeLimit>(rlim_t(20 * 1024));
    });
    QVERIFY(pLimit && pLimit->isSet());
    pLimit.reset();
    QVERIFY2(iResult == 1, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
    QVERIFY2(summary.strError.contains("not printed") || summary.strError.contains("unfinished"),
             qPrintable(summary.toJson()));
    QCOMPARE(summary.lstMessages.filter("is not finished").size(), 1);
    // The unprinted order is offered again at once (the console's kiosk
    // button blinks for it), not only after a restart.
    QCOMPARE(summary.iOffered, 1);
    // The order is not in the backup; its copy waits in the print-job
    // folder; its folder has no marker.
    QVERIFY(!QFileInfo::exists(p.strProcess + "/BackupJobPrinted/xml/orderF.xml"));
    QVERIFY(QFileInfo::exists(p.strJobs + "/xml/orderF.xml"));
    QCOMPARE(Names(p.strJobs + "/clientdata/order", QDir::Files), QStringList());
    const QStringList halfMade = Names(p.strJobs + "/clientdata/orderdata", QDir::Dirs);
    QCOMPARE(halfMade.size(), 1);

    // Space is freed and the station starts again: the order is printed
    // again, its half-made folder replaced, and it reaches the backup.
    options.bResume = true;
    RoadSummary again;
    QVERIFY2(RunRoad(options, &again) == 0, qPrintable(again.toJson() + " " + again.lstMessages.join("; ")));
    QCOMPARE(again.iKioskOrders, 1);
    QCOMPARE(again.iOffered, 0);
    QVERIFY(QFileInfo::exists(p.strProcess + "/BackupJobPrinted/xml/orderF.xml"));
    QCOMPARE(Names(p.strJobs + "/xml", QDir::Files), QStringList());
    QStringList finished = Names(p.strJobs + "/clientdata/order", QDir::Files, {"*.finish"});
    finished.replaceInStrings(".finish", "");
    QCOMPARE(Names(p.strJobs + "/clientdata/orderdata", QDir::Dirs), finished);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(Names(p.strJobs + "/clientdata/orderdata/" + finished.first(), QDir::Files, {"*.kvs"}),
             QStringList({"0.kvs", "1.kvs", "2.kvs"}));
}

// Ordinary orders with hostile ones and one whose copy cannot be written
// beside them: the road prints the ordinary ones and names the others in
// its summary, the refused ones by their diagnosis rows, the held one as
// waiting.
void RoadKioskTest::refusedAndWaitingOrdersBesideOrdinaryOnes()
{
    KioskRoadPlaces p;
    QVERIFY(p.Prepare());
    for (const char* pszName : {"orderA", "orderB", "orderC"})
        MakeKioskUpload(p.strIncoming, pszName, {Job(1, 2, QString::fromLatin1(pszName).right(1))}, {}, 400);
    // Refused as it arrives (its data folder leads out), by the copy
    // thread's checks (a price that is no number), and for a name of the
    // station's own folders.
    WriteProfileFile(p.strIncoming + "/xml/evilUp.xml", KioskOrderSections("../../home", {Job(1, 1, "u")}));
    const QString strPrice = MakeKioskUpload(p.strIncoming, "evilPrice", {Job(1, 1, "p")}, {}, 400);
    CKVTool5().WriteProfile("JobInfo", "Price", "nan", strPrice);
    MakeKioskUpload(p.strIncoming, "xml", {Job(1, 1, "x")}, {}, 400);
    // Its copy cannot be written: a file stands where its folder would go.
    MakeKioskUpload(p.strIncoming, "orderW", {Job(1, 1, "w")}, {}, 400);
    QDir().mkpath(p.strJobs);
    QFile blocker(p.strJobs + "/orderW");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    bool bKilled = false;
    QString strOutput;
    const QJsonObject summary = p.Road({}, &bKilled, &strOutput);
    QVERIFY2(!bKilled && summary.value("error").toString().isEmpty(), qPrintable(strOutput));
    QCOMPARE(summary.value("kiosk_orders").toInt(), 3);
    QCOMPARE(summary.value("backed_up").toInt(), 3);
    QCOMPARE(summary.value("refused_orders").toVariant().toStringList(),
             QStringList({"evilPrice.xml", "evilUp.xml", "xml.xml"}));
    QCOMPARE(summary.value("waiting_orders").toVariant().toStringList(), QStringList({"orderW.xml"}));
    QCOMPARE(Names(p.strProcess + "/BackupJobPrinted/xml", QDir::Files),
             QStringList({"orderA.xml", "orderB.xml", "orderC.xml"}));
    // The refused and the waiting uploads stay where they arrived.
    for (const char* pszName : {"evilUp.xml", "evilPrice.xml", "xml.xml", "orderW.xml"})
        QVERIFY2(QFileInfo::exists(p.strIncoming + "/xml/" + pszName), pszName);
}

void RoadKioskTest::crashedRoadIsResumed_data()
{
    // Where the first run is killed, and whether the second start offers
    // unfinished works in the restore-job dialog (when the first printed
    // work goes to the backup, the other one is still printing).
    QTest::addColumn<QString>("killAt");
    QTest::addColumn<bool>("bOffered");
    QTest::newRow("during the copy") << "copy" << false;
    QTest::newRow("during production") << "production" << true;
    QTest::newRow("between jobs") << "between" << true;
    QTest::newRow("during the move to the backup") << "backup" << true;
}

void RoadKioskTest::crashedRoadIsResumed()
{
    QFETCH(QString, killAt);
    QFETCH(bool, bOffered);
    KioskRoadPlaces p;
    QVERIFY(p.Prepare());
    // Order A: a 4x6 job of many pictures and a 6x8 job, both on the one
    // printer; order B: one 4x6 job.
    MakeKioskUpload(p.strIncoming, "orderA", {Job(1, 24, "a"), Job(3, 3, "c")}, {}, 1600);
    MakeKioskUpload(p.strIncoming, "orderB", {Job(1, 3, "b")}, {}, 1600);
    const QStringList picturesA = FilesBelow(p.strIncoming + "/orderA");
    const QStringList picturesB = FilesBelow(p.strIncoming + "/orderB");

    bool bKilled = false;
    QString strOutput;
    p.Road({"--kill-at", killAt}, &bKilled, &strOutput);
    QVERIFY2(bKilled, qPrintable("the road ran past its kill point: " + strOutput));
    const QJsonObject second = p.Road({"--resume"}, &bKilled, &strOutput);
    QVERIFY2(!bKilled && second.value("error").toString().isEmpty(), qPrintable(strOutput));
    QCOMPARE(second.value("restore_offers").toInt() > 0, bOffered);

    // Every order is in the printed backup once, with all its pictures, and
    // nothing of it is left in the print-job folder or the incoming folder.
    QCOMPARE(Names(p.strProcess + "/BackupJobPrinted/xml", QDir::Files), QStringList({"orderA.xml", "orderB.xml"}));
    QCOMPARE(FilesBelow(p.strProcess + "/BackupJobPrinted/orderA"), picturesA);
    QCOMPARE(FilesBelow(p.strProcess + "/BackupJobPrinted/orderB"), picturesB);
    QCOMPARE(Names(p.strJobs + "/xml", QDir::Files), QStringList());
    QVERIFY(!QFileInfo::exists(p.strJobs + "/orderA") && !QFileInfo::exists(p.strJobs + "/orderB"));
    QCOMPARE(Names(p.strIncoming + "/xml", QDir::Files), QStringList());
    QCOMPARE(Names(p.strJobs + "/Restore", QDir::Dirs), QStringList());
    // One complete folder set: a finished folder per job (two of A, one of
    // B), and no folder without its marker.
    QStringList finished = Names(p.strJobs + "/clientdata/order", QDir::Files, {"*.finish"});
    finished.replaceInStrings(".finish", "");
    QCOMPARE(Names(p.strJobs + "/clientdata/orderdata", QDir::Dirs), finished);
    QCOMPARE(finished.size(), 3);
}

// The mean colour of a picture, each channel 0 to 255.
QColor MeanColour(const QImage& image)
{
    const QImage small = image.convertToFormat(QImage::Format_RGB32).scaled(16, 16, Qt::IgnoreAspectRatio,
                                                                            Qt::SmoothTransformation);
    qint64 r = 0, g = 0, b = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            const QRgb c = small.pixel(x, y);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
        }
    const qint64 n = qint64(small.width()) * small.height();
    return QColor(int(r / n), int(g / n), int(b / n));
}

void RoadKioskTest::pictureWithoutSceneFilePrintsAsItself_data()
{
    // The order's composed scene file of the picture: none named, named and
    // not one the scene reads, or uploaded (a plain blue page, which is what
    // prints). A named scene file that is not uploaded at all holds the order
    // back until it comes (the intake tests).
    QTest::addColumn<QString>("sceneName");
    QTest::addColumn<bool>("bUploaded");
    QTest::newRow("no scene file named") << QString() << false;
    QTest::newRow("the named scene file is not a scene") << "k1.kvs" << false;
    QTest::newRow("the composed scene prints") << "k1.kvs" << true;
}

void RoadKioskTest::pictureWithoutSceneFilePrintsAsItself()
{
    QFETCH(QString, sceneName);
    QFETCH(bool, bUploaded);
    KioskRoadPlaces p;
    QVERIFY(p.Prepare());
    KioskJob job = Job(1, 1, "k");
    job.pictures[0].strName = sceneName;
    MakeKioskUpload(p.strIncoming, "orderK", {job}, {}, 600);
    QImage picture(p.strIncoming + "/orderK/k1.jpg");
    QVERIFY(!picture.isNull());
    CKVTool5 tool;
    QImage rendered;
    if (!sceneName.isEmpty() && !bUploaded) {
        QFile file(p.strIncoming + "/orderK/" + sceneName);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a scene file") > 0);
    }
    if (bUploaded) {
        picture = QImage(1800, 1200, QImage::Format_RGB32);
        picture.fill(QColor(20, 40, 220));
        auto* pComposed = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + "/CKvMonScene5"));
        QVERIFY(pComposed);
        pComposed->InitialMont(300.0f, 0, 1800, 1200, 0, 0);
        pComposed->CreateImageFromQImage(nullptr, &picture, 5, 0, 1, 0.0f, 0x3f, QString(), 0);
        QCOMPARE(pComposed->SaveFile(p.strIncoming + "/orderK/" + sceneName, true, 1, true, true, 160), 1);
        tool.ReleaseRZ7Class(&pComposed);
        // What the composed scene renders, read back as the station reads it.
        auto* pOrder = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + "/CKvMonScene5"));
        QVERIFY(pOrder);
        QCOMPARE(pOrder->LoadFile(p.strIncoming + "/orderK/" + sceneName, 0), 1);
        rendered = pOrder->GetMonImage().convertToFormat(QImage::Format_RGB32);
        tool.ReleaseRZ7Class(&pOrder);
    }
    RoadOptions options = p.Options({{"SN-1", {"4x6"}}});
    RoadSummary summary;
    QVERIFY2(RunRoad(options, &summary) == 0, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
    const QStringList folders = Names(p.strJobs + "/clientdata/orderdata", QDir::Dirs);
    QCOMPARE(folders.size(), 1);
    // The saved page shows the picture (or the composed scene): its
    // colours, not an empty page.
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + "/CKvMonScene5"));
    QVERIFY(pScene);
    QCOMPARE(pScene->LoadFile(p.strJobs + "/clientdata/orderdata/" + folders.first() + "/0.kvs", 0), 1);
    const QImage page = pScene->GetMonImage();
    tool.ReleaseRZ7Class(&pScene);
    QVERIFY(!page.isNull());
    if (bUploaded) {
        // The unit is the composed scene's own rendering, pixel for pixel
        // within a grey level (the picture itself is not read for it).
        QCOMPARE(page.size(), rendered.size());
        const QImage got = page.convertToFormat(QImage::Format_RGB32);
        int iWorst = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = rendered.pixel(x, y);
                iWorst = std::max({iWorst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            }
        QVERIFY2(iWorst <= 1, qPrintable(QString("largest difference %1").arg(iWorst)));
    }
    const QColor want = MeanColour(picture);
    const QColor got = MeanColour(page);
    QVERIFY2(qAbs(want.red() - got.red()) < 24 && qAbs(want.green() - got.green()) < 24 &&
                 qAbs(want.blue() - got.blue()) < 24,
             qPrintable(QString("picture %1, page %2 (%3x%4)")
                            .arg(want.name(), got.name())
                            .arg(page.width())
                            .arg(page.height())));
}

void RoadKioskTest::kioskJpegPrintsItsDecodedPixels()
{
    // A kiosk JPEG's unit (read scaled as it is decoded) against the unit of
    // the same JPEG with a comment, which QImageReader reads (read whole,
    // then scaled): the same page, pixel for pixel, at both sizes.
    QImage pages[2][2];
    for (int run = 0; run < 2; ++run) {
        KioskRoadPlaces p;
        QVERIFY(p.Prepare());
        MakeKioskUpload(p.strIncoming, "orderJ", {Job(1, 1, "a"), Job(3, 1, "b")}, {}, 3000);
        if (run == 1) {
            for (const char* pszName : {"a1.jpg", "b1.jpg"}) {
                QFile file(p.strIncoming + "/orderJ/" + pszName);
                QVERIFY(file.open(QIODevice::ReadWrite));
                QByteArray bytes = file.readAll();
                QVERIFY(bytes.startsWith("\xff\xd8"));
                bytes.insert(2, QByteArray("\xff\xfe\x00\x09kiosk\x00\x00", 11));
                QVERIFY(file.seek(0));
                QCOMPARE(file.write(bytes), qint64(bytes.size()));
            }
        }
        RoadOptions options = p.Options({{"SN-1", {"4x6", "6x8"}}});
        RoadSummary summary;
        QVERIFY2(RunRoad(options, &summary) == 0, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
        const QString strOrders = p.strJobs + "/clientdata/orderdata";
        const QStringList folders = Names(strOrders, QDir::Dirs);
        QCOMPARE(folders.size(), 2);
        CKVTool5 tool;
        for (int f = 0; f < 2; ++f) {
            auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + "/CKvMonScene5"));
            QVERIFY(pScene);
            const QStringList scenes = QDir(strOrders + "/" + folders.at(f)).entryList({"*.kvs"}, QDir::Files);
            QCOMPARE(scenes.size(), 1);
            QCOMPARE(pScene->LoadFile(strOrders + "/" + folders.at(f) + "/" + scenes.first(), 0), 1);
            pages[run][f] = pScene->GetMonImage();
            tool.ReleaseRZ7Class(&pScene);
            QVERIFY(!pages[run][f].isNull());
        }
    }
    for (int f = 0; f < 2; ++f) {
        QCOMPARE(pages[0][f].size(), pages[1][f].size());
        QVERIFY2(pages[0][f] == pages[1][f], qPrintable(QString("order %1 differs").arg(f)));
    }
}

// A kiosk that sends the order file first and its pictures later: the
// station holds the order back while only its file has come, copies it whole
// once the pictures are there, and prints it to its backup.
void RoadKioskTest::orderFileBeforeItsPicturesPrints()
{
    KioskRoadPlaces p;
    QVERIFY(p.Prepare());
    QTemporaryDir kiosk;
    const QString sent = MakeKioskUpload(kiosk.path(), "orderL", {Job(1, 2, "l", 2)}, {}, 400);
    const QStringList pictures = Names(kiosk.path() + "/orderL", QDir::Files);
    QCOMPARE(pictures.size(), 2);
    QVERIFY(QDir().mkpath(p.strIncoming + "/xml"));
    QVERIFY(QFile::copy(sent, p.strIncoming + "/xml/orderL.xml"));
    bool bHeld = false;
    bool bCopied = false;
    RoadSummary summary;
    const int iResult = RunRoad(p.Options({{"SN-1", {"4x6"}}}), &summary, [&](C837MiniLab& station) {
        bHeld = station.CopiedKioskOrders().isEmpty() && !QFileInfo::exists(p.strJobs + "/xml/orderL.xml");
        QDir().mkpath(p.strIncoming + "/orderL");
        for (const QString& name : pictures)
            QFile::copy(kiosk.path() + "/orderL/" + name, p.strIncoming + "/orderL/" + name);
        bCopied = QTest::qWaitFor([&] { return !station.CopiedKioskOrders().isEmpty(); }, 20000);
    });
    QVERIFY(bHeld);
    QVERIFY(bCopied);
    QVERIFY2(iResult == 0, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
    QCOMPARE(summary.lstWaitingOrders, QStringList{"orderL.xml"});
    QCOMPARE(summary.iKioskOrders, 1);
    QCOMPARE(summary.iBackedUp, 1);
    QVERIFY(summary.iPages > 0);
    QCOMPARE(Names(p.strProcess + "/BackupJobPrinted/orderL", QDir::Files), pictures);
}

// Ordinary orders beside hostile ones and an order whose upload never
// completes (a picture the kiosk never sends, another cut short): the
// ordinary orders print whole and once, the hostile ones are refused, and
// the incomplete one, once its upload has been quiet, prints without its
// missing pictures.
void RoadKioskTest::missingPicturesOrderPrintsTheRest()
{
    KioskRoadPlaces p;
    QVERIFY(p.Prepare());
    for (const char* pszName : {"orderA", "orderB"})
        MakeKioskUpload(p.strIncoming, pszName, {Job(1, 2, QString::fromLatin1(pszName).right(1))}, {}, 400);
    WriteProfileFile(p.strIncoming + "/xml/evilUp.xml", KioskOrderSections("../../home", {Job(1, 1, "u")}));
    const QString strPrice = MakeKioskUpload(p.strIncoming, "evilPrice", {Job(1, 1, "p")}, {}, 400);
    CKVTool5().WriteProfile("JobInfo", "Price", "nan", strPrice);
    // "missing pictures": m2.jpg never comes, m3.jpg is cut short.
    MakeKioskUpload(p.strIncoming, "orderM", {Job(1, 4, "m")}, {}, 400);
    QVERIFY(QFile::remove(p.strIncoming + "/orderM/m2.jpg"));
    QFile cut(p.strIncoming + "/orderM/m3.jpg");
    QVERIFY(cut.open(QIODevice::ReadWrite) && cut.resize(cut.size() / 2));
    cut.close();
    CCopyThread::SetDefaultQuietTime(1500);
    const auto quiet = qScopeGuard([] { CCopyThread::SetDefaultQuietTime(CCopyThread::kQuietMs); });
    bool bCopied = false;
    RoadSummary summary;
    const int iResult = RunRoad(p.Options({{"SN-1", {"4x6"}}}), &summary, [&](C837MiniLab& station) {
        bCopied = QTest::qWaitFor(
            [&] { return station.CopiedKioskOrders().contains(p.strJobs + "/xml/orderM.xml"); }, 20000);
    });
    QVERIFY(bCopied);
    QVERIFY2(iResult == 0, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
    QCOMPARE(summary.lstRefusedOrders, QStringList({"evilPrice.xml", "evilUp.xml"}));
    QCOMPARE(summary.iKioskOrders, 3);
    QCOMPARE(summary.iBackedUp, 3);
    // One page a picture: two for each ordinary order, two for the rest of
    // the incomplete one.
    QCOMPARE(summary.iPages, 6);
    QCOMPARE(Names(p.strProcess + "/BackupJobPrinted/xml", QDir::Files),
             QStringList({"orderA.xml", "orderB.xml", "orderM.xml"}));
    QCOMPARE(Names(p.strProcess + "/BackupJobPrinted/orderA", QDir::Files), QStringList({"A1.jpg", "A2.jpg"}));
    QCOMPARE(Names(p.strProcess + "/BackupJobPrinted/orderB", QDir::Files), QStringList({"B1.jpg", "B2.jpg"}));
    // The incomplete order's backup holds what arrived of it.
    QCOMPARE(Names(p.strProcess + "/BackupJobPrinted/orderM", QDir::Files),
             QStringList({"m1.jpg", "m3.jpg", "m4.jpg"}));
    // Every job's folder finished once: one for each order.
    QStringList finished = Names(p.strJobs + "/clientdata/order", QDir::Files, {"*.finish"});
    QCOMPARE(finished.size(), 3);
    QCOMPARE(Names(p.strJobs + "/clientdata/orderdata", QDir::Dirs).size(), 3);
    // The refused uploads stay where they arrived.
    for (const char* pszName : {"evilUp.xml", "evilPrice.xml"})
        QVERIFY2(QFileInfo::exists(p.strIncoming + "/xml/" + pszName), pszName);
}

// A kiosk order printed and moved into its backup, then the station started
// again on the same home and incoming folder: nothing is listed the second
// time, also for an order file not named after its data folder. The load
// removed the upload it loaded. An order copied as it stood whose missing
// picture came after its copy (before its load) is the order sent again: it
// replaces the copy, and all three pictures print.
void RoadKioskTest::printedOrderIsNotListedAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("order file not named after its data folder") << "named otherwise";
    QTest::newRow("copied as it stood") << "as it stood";
}

void RoadKioskTest::printedOrderIsNotListedAgain()
{
    QFETCH(QString, kind);
    KioskRoadPlaces p;
    QVERIFY(p.Prepare());
    QString xml = MakeKioskUpload(p.strIncoming, "orderN", {Job(1, 3, "n")}, {}, 400);
    QByteArray late;
    if (kind == "named otherwise") {
        QVERIFY(QFile::rename(xml, p.strIncoming + "/xml/kiosk7-0042.xml"));
        xml = p.strIncoming + "/xml/kiosk7-0042.xml";
    } else {
        late = ReadAll(p.strIncoming + "/orderN/n2.jpg");
        QVERIFY(!late.isEmpty() && QFile::remove(p.strIncoming + "/orderN/n2.jpg"));
    }
    CCopyThread::SetDefaultQuietTime(1500);
    const auto quiet = qScopeGuard([] { CCopyThread::SetDefaultQuietTime(CCopyThread::kQuietMs); });
    const QString copy = p.strJobs + "/xml/" + QFileInfo(xml).fileName();
    bool bCopied = false;
    RoadSummary first;
    const int iFirst = RunRoad(p.Options({{"SN-1", {"4x6"}}}), &first, [&](C837MiniLab& station) {
        bCopied = QTest::qWaitFor([&] { return station.CopiedKioskOrders().contains(copy); }, 20000);
        // The picture that never came in time arrives after the copy, and
        // replaces it before the load.
        if (!late.isEmpty()) {
            {
                QFile file(p.strIncoming + "/orderN/n2.jpg");
                bCopied = bCopied && file.open(QIODevice::WriteOnly) && file.write(late) == late.size();
            }
            bCopied = bCopied && QTest::qWaitFor([&] { return ReadAll(p.strJobs + "/orderN/n2.jpg") == late; }, 20000);
        }
    });
    QVERIFY(bCopied);
    QVERIFY2(iFirst == 0, qPrintable(first.toJson() + " " + first.lstMessages.join("; ")));
    QCOMPARE(first.iKioskOrders, 1);
    QCOMPARE(first.iBackedUp, 1);
    // The station again, on the same folders: no order arrives.
    RoadOptions again = p.Options({{"SN-1", {"4x6"}}});
    again.bResume = true;
    RoadSummary second;
    bool bSettled = false;
    const int iSecond = RunRoad(again, &second, [&](C837MiniLab& station) {
        // Whatever the start finds of the order has been copied, refused or
        // left waiting for good before the orders are offered.
        bSettled = QTest::qWaitFor(
            [&] {
                CCopyThread* pCopy = station.CopyThread();
                return pCopy && pCopy->QueuedJobs() == 0 && pCopy->WaitingJobs() == 0 && !pCopy->isRunning();
            },
            20000);
    });
    QVERIFY(bSettled);
    QVERIFY2(iSecond == 0 && second.iKioskOrders == 0 && second.iOffered == 0 && second.iPages == 0,
             qPrintable(second.toJson() + " " + FilesBelow(p.strIncoming).join(",")));
    QCOMPARE(first.iPages, 3);
    QCOMPARE(FilesBelow(p.strIncoming), QStringList());
}

// Eight alike pictures of a photo order, each naming the kiosk's scene file
// of its page (left empty, as some kiosks leave it) and its placement: most
// of the picture's left half. Printed three times before the reading thread
// made one thumbnail (it is stopped), and once with the first cell drawn
// beforehand: every unit is the placed half, the same in every run.
void RoadKioskTest::placedPicturesPrintAlikeWhateverTheTiming()
{
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(QColor(30, 40, 210));
    {
        QPainter painter(&picture);
        painter.fillRect(0, 0, 300, 400, QColor(210, 40, 30));
    }
    // Most of the picture's left half, in the 6000 x 4000 pixels of the
    // kiosk's frame (a drawn cell's frame takes them to 110 x 73.3 pixels:
    // the same page, 3688 pixels of picture to its width, within the last
    // bit of a double).
    const QString strPlacement = QStringLiteral("1;3000;2000;6000;4000;0;300;500;3000;2000;6000;4000");
    QImage pages[4][8];
    for (int run = 0; run < 4; ++run) {
        KioskRoadPlaces p;
        QVERIFY(p.Prepare());
        KioskJob job;
        job.iPaperId = 1;
        for (int n = 1; n <= 8; ++n) {
            job.pictures << KioskPicture{QStringLiteral("p%1.jpg").arg(n), 1, QStringLiteral("p%1.kvs").arg(n), false};
            job.extra << qMakePair(QStringLiteral("SaveKVS%1").arg(n), strPlacement);
        }
        MakeKioskUpload(p.strIncoming, "orderP", {job});
        CKVTool5 tool;
        for (int n = 1; n <= 8; ++n) {
            QVERIFY(picture.save(p.strIncoming + QStringLiteral("/orderP/p%1.jpg").arg(n), "JPEG", 95));
            auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + "/CKvMonScene5"));
            QVERIFY(pScene);
            pScene->InitialMont(300.0f, 0, 1800, 1200, 0, 0);
            QCOMPARE(pScene->SaveFile(p.strIncoming + QStringLiteral("/orderP/p%1.kvs").arg(n), true, 1, true, true, 160), 1);
            tool.ReleaseRZ7Class(&pScene);
        }
        RoadOptions options = p.Options({{"SN-1", {"4x6"}}});
        bool bStopped = false;
        options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO* pWork) {
            // Every item as the loader left it, before the reading thread
            // came to it: the loader's record, no thumbnail.
            CKvListItem5* pList = pWork->pItemList;
            pList->StopReadThumb();
            bStopped = pList->GetItemCnt() == 8;
            for (int i = 0; bStopped && i < 8; ++i) {
                AttachOrderItemRecord(pWork, pList, i, 1, 1, QStringLiteral("Job0"),
                                      QStringLiteral("Order_Copy%1").arg(i + 1), strPlacement, false);
                pList->SetItemUserData(i, ITEM_UDATA_PLACEMENT_SET, false);
                pList->SetItemUserData(i, ITEM_UDATA_SCENE_READ, false);
                pList->ReleaseItemThumb(i);
                bStopped = pList->GetItemThumbImage(i).isNull();
            }
            if (run == 3 && bStopped) {
                // The first cell as the work dialog draws it.
                pList->LoadItemThumb(0);
                auto* pCell = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + "/CKvMonScene5"));
                bStopped = pCell && !RenderItemPreview(pCell, 220, 220, pWork, 0, false, nullptr, -1, QImage()).isNull();
                tool.ReleaseRZ7Class(&pCell);
            }
        };
        RoadSummary summary;
        QVERIFY2(RunRoad(options, &summary) == 0, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
        QVERIFY2(bStopped, "the items could not be put back as the loader left them");
        const QStringList folders = Names(p.strJobs + "/clientdata/orderdata", QDir::Dirs);
        QCOMPARE(folders.size(), 1);
        for (int i = 0; i < 8; ++i) {
            auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + "/CKvMonScene5"));
            QVERIFY(pScene);
            QCOMPARE(pScene->LoadFile(p.strJobs + "/clientdata/orderdata/" + folders.first() + QStringLiteral("/%1.kvs").arg(i), 0), 1);
            pages[run][i] = pScene->GetMonImage().convertToFormat(QImage::Format_RGB32);
            tool.ReleaseRZ7Class(&pScene);
            const QColor got = MeanColour(pages[run][i]);
            QVERIFY2(!pages[run][i].isNull() && got.red() > 170 && got.green() < 80 && got.blue() < 80,
                     qPrintable(QStringLiteral("run %1, picture %2: %3 x %4, mean colour %5, not the placed half")
                                    .arg(run).arg(i + 1).arg(pages[run][i].width()).arg(pages[run][i].height())
                                    .arg(got.name())));
            QVERIFY2(pages[run][i] == pages[0][0],
                     qPrintable(QStringLiteral("run %1, picture %2 differs from the first").arg(run).arg(i + 1)));
        }
    }
}

QTEST_MAIN(RoadKioskTest)
#include "tst_road_kiosk.moc"
