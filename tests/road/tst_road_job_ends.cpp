// Jobs whose pictures cannot all be printed, through the headless road: a
// picture deleted from its copy after the load and before the send. The
// job ends after its last unit whatever was skipped: every other picture
// prints once, the rows count exactly what printed, every order folder is
// finished, and the rows name exactly what was not made, in the words the
// operator's box uses.

#include "FinishMarkerWatch.h"
#include "KioskOrders.h"
#include "PhotoFiles.h"
#include "RoadDriver.h"
#include "RoadProgram.h"
#include "SqlRows.h"
#include "TestSupport.h"

#include "C837MiniLab.h"
#include "MinilabWork.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessel::road;
using namespace tessel::test;

namespace {

// The road's printers from "SN-1:4x6,5x7|SN-2:5x7".
QList<RoadPrinter> Printers(const QString& strSpec)
{
    QList<RoadPrinter> printers;
    for (const QString& strPrinter : strSpec.split(QLatin1Char('|'))) {
        const QStringList parts = strPrinter.split(QLatin1Char(':'));
        printers.append({parts.at(0), parts.value(1).split(QLatin1Char(','))});
    }
    return printers;
}

// What every order folder of the print-job folder holds, summed.
struct Books
{
    int iQuantity = 0;
    int iRealQuantity = 0;
    int iImageRows = 0;
    int iFolders = 0;
    int iFinished = 0;
    QStringList lstSideFiles; // "-journal" and the like beside a database
};

Books ReadBooks(const QString& strJobs)
{
    Books books;
    const QStringList folders = Names(strJobs + "/clientdata/orderdata", QDir::Dirs | QDir::NoDotAndDotDot);
    books.iFolders = folders.size();
    for (const QString& strSN : folders) {
        const QString strFolder = strJobs + "/clientdata/orderdata/" + strSN;
        const QString strDb = strFolder + "/ClientRecord.sqlite";
        books.iQuantity += QueryRows(strDb, "SELECT TOTAL(Quantity) FROM ServiceTable").value(0).toDouble();
        books.iRealQuantity += QueryRows(strDb, "SELECT TOTAL(RealQuantity) FROM ServiceTable").value(0).toDouble();
        books.iImageRows += QueryRows(strDb, "SELECT COUNT(*) FROM ImageTable").value(0).toInt();
        books.iFinished += QFileInfo::exists(strJobs + "/clientdata/order/" + strSN + ".finish") ? 1 : 0;
        for (const QString& strName : Names(strFolder, QDir::Files | QDir::Hidden))
            if (strName.startsWith("ClientRecord.sqlite-"))
                books.lstSideFiles << strSN + "/" + strName;
    }
    return books;
}

// Copies 1, 2, 3, 1, 2, 3, ... for n pictures.
QList<int> Cycle(int n)
{
    QList<int> copies;
    for (int i = 0; i < n; ++i)
        copies << i % 3 + 1;
    return copies;
}

} // namespace

class RoadJobEndsTest : public QObject
{
    Q_OBJECT

private slots:
    void kioskPictureGoneBeforeSend_data();
    void kioskPictureGoneBeforeSend();
    void filesPhotoGoneBeforeSend_data();
    void filesPhotoGoneBeforeSend();
    void indexSheetsBeforeTheMarker_data();
    void indexSheetsBeforeTheMarker();
};

void RoadJobEndsTest::kioskPictureGoneBeforeSend_data()
{
    // The order's 4x6 and 5x7 pictures by their copies, the picture deleted
    // ("a3": the third 4x6 picture, "b1": the first 5x7 one), the printers.
    QTest::addColumn<QList<int>>("copies4x6");
    QTest::addColumn<QList<int>>("copies5x7");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<QString>("printers");
    QTest::addColumn<int>("width"); // the pictures' width (two thirds of it high)
    QTest::addColumn<bool>("twoUp"); // 4x6 prints two to a sheet
    const QString one = "SN-1:4x6,5x7";
    const QString two = "SN-1:4x6,5x7|SN-2:4x6,5x7";
    const QString split = "SN-1:4x6|SN-2:5x7";
    QTest::newRow("15 pictures, the fifth gone") << Cycle(15) << QList<int>{} << "a5" << one << 300 << false;
    QTest::newRow("15 large pictures, the fifth gone") << Cycle(15) << QList<int>{} << "a5" << one << 5000 << false;
    QTest::newRow("15 pictures, the first gone") << Cycle(15) << QList<int>{} << "a1" << one << 300 << false;
    QTest::newRow("15 pictures, the last gone") << Cycle(15) << QList<int>{} << "a15" << one << 300 << false;
    QTest::newRow("15 pictures, the fifth gone, two printers") << Cycle(15) << QList<int>{} << "a5" << two << 300 << false;
    QTest::newRow("15 pictures, the last gone, two printers") << Cycle(15) << QList<int>{} << "a15" << two << 300 << false;
    // Two sizes on one printer: the skipped picture first, in the middle and
    // last of its size, and alone in its size (a job that makes no page).
    QTest::newRow("two sizes, first of 5x7 gone") << QList<int>{1, 2, 3} << QList<int>{2, 1} << "b1" << one << 300 << false;
    QTest::newRow("two sizes, middle of 4x6 gone") << QList<int>{1, 3, 2} << QList<int>{2, 1} << "a2" << one << 300 << false;
    QTest::newRow("two sizes, last of 5x7 gone") << QList<int>{1, 2, 3} << QList<int>{2, 1} << "b2" << one << 300 << false;
    QTest::newRow("two sizes, alone in 5x7") << QList<int>{1, 2} << QList<int>{3} << "b1" << one << 300 << false;
    QTest::newRow("two sizes, alone in 4x6") << QList<int>{2} << QList<int>{1, 3} << "a1" << one << 300 << false;
    QTest::newRow("two sizes, alone in 5x7, two printers") << QList<int>{1, 2} << QList<int>{3} << "b1" << two << 300 << false;
    QTest::newRow("two sizes, alone in 5x7, a printer each") << QList<int>{1, 2} << QList<int>{3} << "b1" << split << 300 << false;
    // Two 4x6 prints to a sheet, as a 4x6 order on a printer with 6x8 paper
    // is loaded: the job counts sheets.
    QTest::newRow("two-up, the fifth gone (3 prints)") << Cycle(15) << QList<int>{} << "a5" << one << 300 << true;
    QTest::newRow("two-up, a 2-copy picture gone") << Cycle(15) << QList<int>{} << "a14" << one << 300 << true;
    QTest::newRow("two-up, the first gone (1 print)") << Cycle(15) << QList<int>{} << "a1" << one << 300 << true;
    // The last picture gone while the print before it waits for its
    // partner: that print goes alone on its sheet.
    QTest::newRow("two-up, the last gone, one print waits") << Cycle(15) << QList<int>{} << "a15" << one << 300 << true;
    QTest::newRow("two-up, the last gone, one print waits, two printers")
        << Cycle(15) << QList<int>{} << "a15" << two << 300 << true;
    QTest::newRow("two-up, two sizes, last of 4x6 gone, one print waits")
        << QList<int>{1, 2, 2} << QList<int>{2, 1} << "a3" << one << 300 << true;
    QTest::newRow("two-up, the last gone, odd rest") << QList<int>{1, 2, 1, 1} << QList<int>{} << "a4" << one << 300
                                                     << true;
}

// A kiosk order of one or two sizes whose picture is deleted from the
// station's copy after the load, before the send.
void RoadJobEndsTest::kioskPictureGoneBeforeSend()
{
    QFETCH(QList<int>, copies4x6);
    QFETCH(QList<int>, copies5x7);
    QFETCH(QString, gone);
    QFETCH(QString, printers);
    QFETCH(int, width);
    QFETCH(bool, twoUp);
    QTemporaryDir dir;
    RoadOptions options;
    options.strHome = dir.filePath("home");
    options.strPrintJobFolder = dir.filePath("jobs");
    options.strIncoming = dir.filePath("incoming");
    options.bKiosk = true;
    options.iTimeoutSeconds = 120;
    options.printers = Printers(printers);
    QList<KioskJob> jobs;
    int iTotal = 0;
    int iTotal4x6 = 0;
    int iGoneCopies = 0;
    int iPictures = 0;
    QString strGoneName;
    for (const auto& [iPaper, strPrefix, copies] :
         {std::make_tuple(1, QString("a"), copies4x6), std::make_tuple(2, QString("b"), copies5x7)}) {
        if (copies.isEmpty())
            continue;
        KioskJob job;
        job.iPaperId = iPaper;
        job.iQuantity = 0;
        for (int n = 1; n <= copies.size(); ++n) {
            const QString strName = QStringLiteral("%1_IMG_%2.jpg").arg(strPrefix).arg(n, 4, 10, QLatin1Char('0'));
            job.pictures << KioskPicture{strName, copies.at(n - 1), QString(), true};
            iTotal += copies.at(n - 1);
            if (iPaper == 1)
                iTotal4x6 += copies.at(n - 1);
            job.iQuantity += copies.at(n - 1);
            ++iPictures;
            if (gone == strPrefix + QString::number(n)) {
                strGoneName = strName;
                iGoneCopies = copies.at(n - 1);
            }
        }
        jobs << job;
    }
    QVERIFY(!strGoneName.isEmpty());
    MakeKioskUpload(options.strIncoming, "orderG", jobs, {}, width);
    bool bDeleted = false;
    options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO* pWork) {
        QString strFolder = pWork->strOrderFolder;
        if (!strFolder.endsWith(QLatin1Char('/')))
            strFolder += QLatin1Char('/');
        bDeleted = QFile::remove(strFolder + strGoneName);
        pWork->boTwoUp = twoUp;
    };
    RoadSummary summary;
    const int iResult = RunRoad(options, &summary);
    QVERIFY2(bDeleted, qPrintable("the copy held no " + strGoneName));
    QVERIFY2(iResult == 0, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
    // Every other picture printed, one unit each (two prints to a sheet
    // two-up); nothing was left out.
    const int iMade4x6 = iTotal4x6 - (gone.startsWith('a') ? iGoneCopies : 0);
    const int iUnits4x6 = copies4x6.size() - (gone.startsWith('a') ? 1 : 0);
    QCOMPARE(summary.iPages, (twoUp ? (iMade4x6 + 1) / 2 : iUnits4x6) + iPictures - copies4x6.size() -
                                 (gone.startsWith('b') ? 1 : 0));
    const Books books = ReadBooks(summary.strPrintJobFolder);
    QCOMPARE(books.iImageRows, iPictures - 1);
    // The books as they were: the order's quantities (in each job's
    // folder), and what printed.
    QCOMPARE(books.iQuantity, iTotal * books.iFolders);
    QCOMPARE(books.iRealQuantity, iTotal - iGoneCopies);
    QCOMPARE(books.iFinished, books.iFolders);
    QCOMPARE(books.lstSideFiles, QStringList());
    // The rows name exactly the picture not made, in the box's words (the
    // box itself is the station tests'; the road may end before it shows).
    const QString strPrints = iGoneCopies == 1 ? QStringLiteral("1 print") : QStringLiteral("%1 prints").arg(iGoneCopies);
    const QStringList notes = QueryRows(options.strHome + "/Kelv/Tessel/Record.sqlite",
                                        "SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = 1022");
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().contains(QRegularExpression(" [45]x[67]: .*/" + QRegularExpression::escape(strGoneName) +
                                                       " is gone, " + strPrints + " skipped$")),
             qPrintable(notes.first()));
}

void RoadJobEndsTest::filesPhotoGoneBeforeSend_data()
{
    // Six photos, the copies of each, the photo deleted (0 to 5), the
    // printers.
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("gone");
    QTest::addColumn<QString>("printers");
    QTest::newRow("first, 1 copy") << 1 << 0 << "SN-1:4x6";
    QTest::newRow("middle, 2 copies") << 2 << 2 << "SN-1:4x6";
    QTest::newRow("last, 3 copies") << 3 << 5 << "SN-1:4x6";
    QTest::newRow("first, 3 copies, two printers") << 3 << 0 << "SN-1:4x6|SN-2:4x6";
    QTest::newRow("middle, 1 copy, two printers") << 1 << 3 << "SN-1:4x6|SN-2:4x6";
    QTest::newRow("last, 2 copies, two printers") << 2 << 5 << "SN-1:4x6|SN-2:4x6";
}

// A work of chosen files whose photo is deleted after the load, before the
// send.
void RoadJobEndsTest::filesPhotoGoneBeforeSend()
{
    QFETCH(int, copies);
    QFETCH(int, gone);
    QFETCH(QString, printers);
    QTemporaryDir dir;
    RoadOptions options;
    options.strHome = dir.filePath("home");
    options.strPrintJobFolder = dir.filePath("jobs");
    options.iTimeoutSeconds = 120;
    options.printers = Printers(printers);
    options.iCopies = copies;
    QDir().mkpath(dir.filePath("photos"));
    for (int i = 0; i < 6; ++i) {
        const QString strPath = dir.filePath(QStringLiteral("photos/p%1.jpg").arg(i));
        QVERIFY(WriteBytes(strPath, EncodeJpeg(MakePicture(450, 300, QColor(40 * i, 90, 200)))));
        options.lstFiles << strPath;
    }
    const QString strGone = options.lstFiles.at(gone);
    options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO*) { QFile::remove(strGone); };
    RoadSummary summary;
    const int iResult = RunRoad(options, &summary);
    QVERIFY2(iResult == 0, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
    QCOMPARE(summary.iPages, 5);
    const Books books = ReadBooks(summary.strPrintJobFolder);
    QCOMPARE(books.iImageRows, 5);
    QCOMPARE(books.iQuantity, 6 * copies);
    QCOMPARE(books.iRealQuantity, 5 * copies);
    QCOMPARE(books.iFinished, books.iFolders);
    QCOMPARE(books.lstSideFiles, QStringList());
    // The rows name exactly the photo not made, in the box's words (the
    // box itself is the station tests'; the road may end before it shows).
    const QString strPrints = copies == 1 ? QStringLiteral("1 print") : QStringLiteral("%1 prints").arg(copies);
    const QStringList notes = QueryRows(options.strHome + "/Kelv/Tessel/Record.sqlite",
                                        "SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = 1022");
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().endsWith(" 4x6: " + strGone + " is gone, " + strPrints + " skipped"),
             qPrintable(notes.first()));
}

void RoadJobEndsTest::indexSheetsBeforeTheMarker_data()
{
    QTest::addColumn<bool>("kiosk");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("gone"); // the picture deleted before the send, -1 none
    QTest::newRow("files") << false << 3 << -1;
    QTest::newRow("files, two sheets") << false << 30 << -1;
    QTest::newRow("files, the last photo gone") << false << 3 << 2;
    QTest::newRow("kiosk") << true << 3 << -1;
    QTest::newRow("kiosk, the first picture gone") << true << 3 << 0;
}

// With index sheets on, a folder's marker comes after everything of it:
// its photos' pages, its index sheets and their rows, its database's side
// files gone. The print-job manager's view is taken the moment a marker
// appears.
void RoadJobEndsTest::indexSheetsBeforeTheMarker()
{
    QFETCH(bool, kiosk);
    QFETCH(int, pictures);
    QFETCH(int, gone);
    QTemporaryDir dir;
    RoadOptions options;
    options.strHome = dir.filePath("home");
    options.strPrintJobFolder = QDir(dir.filePath("jobs")).absolutePath();
    options.iTimeoutSeconds = 240;
    options.printers = {{"SN-1", {"4x6"}}};
    options.bIndexPrint = true;
    QString strGone;
    if (kiosk) {
        options.strIncoming = dir.filePath("incoming");
        options.bKiosk = true;
        KioskJob job;
        for (int n = 1; n <= pictures; ++n)
            job.pictures << KioskPicture{QStringLiteral("k%1.jpg").arg(n), 1, QString(), true};
        MakeKioskUpload(options.strIncoming, "orderI", {job}, {}, 300);
        if (gone >= 0)
            options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO* pWork) {
                QString strFolder = pWork->strOrderFolder;
                if (!strFolder.endsWith(QLatin1Char('/')))
                    strFolder += QLatin1Char('/');
                QFile::remove(strFolder + QStringLiteral("k%1.jpg").arg(gone + 1));
            };
    } else {
        QDir().mkpath(dir.filePath("photos"));
        for (int i = 0; i < pictures; ++i) {
            const QString strPath = dir.filePath(QStringLiteral("photos/i%1.jpg").arg(i));
            QVERIFY(WriteBytes(strPath, EncodeJpeg(MakePicture(300, 200, QColor(8 * i, 120, 60)))));
            options.lstFiles << strPath;
        }
        if (gone >= 0) {
            strGone = options.lstFiles.at(gone);
            options.workLoaded = [&](C837MiniLab&, MINILAB_WORK_INFO*) { QFile::remove(strGone); };
        }
    }
    FinishMarkerWatch watch(options.strPrintJobFolder, BuiltProgramFolder());
    RoadSummary summary;
    const int iResult = RunRoad(options, &summary);
    QVERIFY2(iResult == 0, qPrintable(summary.toJson() + " " + summary.lstMessages.join("; ")));
    const QStringList folders = Names(options.strPrintJobFolder + "/clientdata/orderdata", QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(watch.Judged(), folders, 10000);
    QVERIFY2(watch.Faults().isEmpty(), qPrintable(watch.Faults().join("; ")));
    const int iMade = pictures - (gone >= 0 ? 1 : 0);
    const int iSheets = (iMade + 27) / 28;
    QCOMPARE(summary.iPages, iMade + iSheets);
    const QString strFolder = options.strPrintJobFolder + "/clientdata/orderdata/" + folders.first();
    const QStringList lstEnd = Names(strFolder, QDir::Files | QDir::Hidden);
    QCOMPARE(lstEnd.filter("OrderPage").size(), iSheets);
    QCOMPARE(lstEnd.filter("ClientRecord.sqlite-"), QStringList());
    QCOMPARE(QueryRows(strFolder + "/ClientRecord.sqlite", "SELECT COUNT(*) FROM ImageTable"),
             QStringList{QString::number(iMade + iSheets)});
    // Nothing came to the folder after its marker.
    QVERIFY2(watch.FilesAtMarker(folders.first()) == lstEnd,
             qPrintable("at the marker: " + watch.FilesAtMarker(folders.first()).join(",") + "; at the end: " +
                        lstEnd.join(",")));
}

QTEST_MAIN(RoadJobEndsTest)
#include "tst_road_job_ends.moc"
