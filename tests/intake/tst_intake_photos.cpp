// Photos as phones, cameras and scanners write them, sent in kiosk orders
// through the monitor and the real copy thread, then loaded into a work:
// a whole one is copied at once and prints, its damaged twins keep the
// order waiting until its upload is quiet and are named by the load; a
// hostile file of the upload that no order names is judged within its
// bound and holds up nothing.

#include "C837MiniLab.h"
#include "CCopyThread.h"
#include "CKvListItem5.h"
#include "CMonitorThread.h"
#include "HostilePictures.h"
#include "IntakeTestSupport.h"
#include "KioskOrder.h"
#include "KioskOrders.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PhonePhotos.h"
#include "PhotoFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace tessel::test;

namespace {

// The station in its test places, its monitor watching the incoming folder.
class PhotoStation : public C837MiniLab
{
public:
    PhotoStation() : C837MiniLab(0, 0, QString()) {}
    ~PhotoStation() override
    {
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
    }
    QString Incoming() const { return m_setting.m_strIncomeImgFolder; }
    QString Jobs() const { return m_setting.m_strPrintJobTempFolder; }
    QString Records() const { return m_strDataFolder; }
    const QList<MINILAB_WORK_INFO*>& Works() const { return m_lstEditWorks; }
    const QStringList& CopiedOrders() const { return m_lstWaitOrderXml; }
    CCopyThread* Copy() const { return m_pCopyThread; }
    void Load(const QString& strXml) { loadOXM({{strXml, {}}}, 0); }
};

KioskJob ThreePictures(const QString& strMiddle)
{
    KioskJob job;
    job.iPaperId = 1;
    const QList<QPair<QString, int>> pictures = {{QStringLiteral("first.jpg"), 1}, {strMiddle, 2},
                                                 {QStringLiteral("last.jpg"), 1}};
    for (const auto& [strImage, iCopies] : pictures) {
        KioskPicture picture;
        picture.strImage = strImage;
        picture.iCopies = iCopies;
        job.pictures << picture;
    }
    return job;
}

// The kiosk's upload "ord" sent into the station: its data folder first,
// then its order file.
bool Send(const QString& strKiosk, const QString& strOrderFile, const QString& strIncoming)
{
    for (const QString& f : QDir(strKiosk + "/ord").entryList(QDir::Files, QDir::Name))
        if (!Write(strIncoming + "/ord/" + f, Read(strKiosk + "/ord/" + f)))
            return false;
    return Write(strIncoming + "/xml/ord.xml", Read(strOrderFile));
}

} // namespace

class TestIntakePhotos : public QObject
{
    Q_OBJECT
    // Error boxes (a plug-in that does not load) are recorded, never shown.
    MessageRecorderScope m_messages;

private slots:
    void init();
    void photoInAnOrder_data();
    void photoInAnOrder();
    void hostileFileNoOrderNames_data();
    void hostileFileNoOrderNames();
};

void TestIntakePhotos::init()
{
    const QString home = qEnvironmentVariable("TESSEL_TEST_HOME");
    QVERIFY(!home.isEmpty());
    for (const char* place : {"/data", "/shared", "/victim"})
        QDir(home + place).removeRecursively();
}

void TestIntakePhotos::photoInAnOrder_data()
{
    using namespace phonephotos;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");

    const QImage photo = MakePicture(320, 240, Qt::darkYellow);
    const QByteArray baseline = EncodeJpegKind(photo, 3, false);
    const QByteArray progressive = EncodeJpegKind(photo, 3, true);
    const QByteArray video = PhoneVideo(1 << 20);
    const QList<QPair<const char*, QByteArray>> photos = {{"baseline", baseline}, {"progressive", progressive}};
    for (const auto& [kindName, jpeg] : photos) {
        const QByteArray k(kindName);
        QTest::newRow(k + " motion photo, a video of 1 MB") << "photo.jpg" << MotionPhoto(jpeg, video) << true;
        QTest::newRow(k + " with a phone's trailer") << "photo.jpg" << PhoneTrailer(jpeg, video) << true;
        QTest::newRow(k + " with 64 KB after its end") << "photo.jpg" << jpeg + NoiseBytes(64 << 10) << true;
        QTest::newRow(k + " with 8 bytes before its end") << "photo.jpg" << PaddedBeforeEnd(jpeg, 8) << true;
        QTest::newRow(k + " with 2 bytes between header segments") << "photo.jpg" << PaddedBetweenSegments(jpeg, 2)
                                                                   << true;
        QTest::newRow(k + " cut at half") << "photo.jpg" << CutShort(jpeg, 50) << false;
        QTest::newRow(k + " cut at 90% of its picture data") << "photo.jpg" << PictureDataCut(jpeg, 90) << false;
        QTest::newRow(k + " cut at half, a video after the cut") << "photo.jpg" << CutShort(jpeg, 50) + video << false;
    }
    static const QByteArray large = EncodePhotoJpeg(12000, 9000, JpegKind());
    QTest::newRow("12000 x 9000 baseline") << "large.jpg" << large << true;
    QTest::newRow("12000 x 9000 baseline cut at half") << "large.jpg" << CutShort(large, 50) << false;
    const QByteArray tiff = EncodeTiff(MakeNoisePicture(300, 200), QImage::Format_RGB888, true);
    QTest::newRow("LZW TIFF") << "scan.tif" << tiff << true;
    QTest::newRow("LZW TIFF cut at 60%") << "scan.tif" << CutShort(tiff, 60) << false;
    QTest::newRow("GIF whose signature is two other bytes, named .gif")
        << "photo.gif" << QByteArray("\x01\x02") + picturetest::GifClaiming(2, 7).mid(2) << false;
    QTest::newRow("8192 x 8192, 3000 empty scans, arithmetic") << "photo.jpg" << ManyScansJpeg(true, 3000) << false;
}

// The photo is the middle one of three pictures of an order. A whole one
// is copied long before the upload's quiet time and the load prints all
// three; a damaged one keeps the order waiting until its upload has been
// quiet (shortened here), and the load prints the other two and names it.
void TestIntakePhotos::photoInAnOrder()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    QVERIFY2(!bytes.isEmpty(), "the photo could not be made (a TIFF needs the Qt image-format plug-ins)");
    QTemporaryDir kiosk;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {ThreePictures(name)});
    QVERIFY(Write(kiosk.path() + "/ord/" + name, bytes));
    PhotoStation station;
    station.Copy()->SetQuietTime(whole ? CCopyThread::kQuietMs : 1000);
    QVERIFY(Send(kiosk.path(), sent, station.Incoming()));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    auto notes = [&] { return DiagnosisNotes(station.Records()).join("\n"); };
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy}, qPrintable("not copied; rows:\n" + notes()),
                              20000);
    QVERIFY2(Read(station.Jobs() + "/ord/" + name) == bytes, "the copy is not the photo as it was sent");
    const QString rows = notes();
    // A file whose opening is no picture's is named so at once, not waited for.
    const bool bNoPicture = tessel::intake::ContentIsNoPicture(station.Jobs() + "/ord/" + name);
    if (whole)
        QVERIFY2(!rows.contains("ord.xml"), qPrintable(rows));
    else if (bNoPicture)
        QVERIFY2(rows.contains(name + " is not a picture") && !rows.contains("ord.xml waits for its upload"),
                 qPrintable(rows));
    else
        QVERIFY2(rows.contains("ord.xml waits for its upload") && rows.contains("copied as it stands"),
                 qPrintable(rows));
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    MINILAB_WORK_INFO* pWork = station.Works().first();
    const QStringList missing = DiagnosisNotes(station.Records()).filter("not found or not taken");
    if (whole) {
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join("\n")));
        QCOMPARE(pWork->pItemList->GetItemCnt(), 3);
        QCOMPARE(WorkItemRecord(pWork, 1)->iPrintCount[0], 2);
        return;
    }
    QCOMPARE(pWork->pItemList->GetItemCnt(), 2);
    QCOMPARE(missing.size(), 1);
    QVERIFY2(missing.first().contains((bNoPicture ? QStringLiteral("Job0/%1 (not a picture)") : QStringLiteral("Job0/%1 (not arrived whole)")).arg(name)),
             qPrintable(missing.first()));
}

// Every plain file of an upload is judged, named by its order or not. The
// hostile JPEG of thousands of empty scans beside the order's whole
// pictures is named damaged from its markers, so the order is copied at
// once (the upload's quiet time is longer than the test).
void TestIntakePhotos::hostileFileNoOrderNames_data()
{
    QTest::addColumn<bool>("arithmetic");
    QTest::newRow("Huffman coded") << false;
    QTest::newRow("arithmetic coded") << true;
}

void TestIntakePhotos::hostileFileNoOrderNames()
{
    QFETCH(bool, arithmetic);
    QTemporaryDir kiosk;
    const QString sent = MakeKioskUpload(kiosk.path(), "ord", {ThreePictures(QStringLiteral("middle.jpg"))});
    QVERIFY(Write(kiosk.path() + "/ord/upload.bin", phonephotos::ManyScansJpeg(arithmetic, 3000)));
    PhotoStation station;
    station.Copy()->SetQuietTime(CCopyThread::kQuietMs);
    QVERIFY(Send(kiosk.path(), sent, station.Incoming()));
    const QString copy = station.Jobs() + "/xml/ord.xml";
    QTRY_VERIFY2_WITH_TIMEOUT(station.CopiedOrders() == QStringList{copy},
                              qPrintable("not copied; rows:\n" + DiagnosisNotes(station.Records()).join("\n")), 10000);
    QVERIFY(station.Copy()->Decodes() >= 4);
    station.Load(copy);
    QCOMPARE(station.Works().size(), 1);
    QCOMPARE(station.Works().first()->pItemList->GetItemCnt(), 3);
}

QTEST_MAIN(TestIntakePhotos)

#include "tst_intake_photos.moc"
