// The pixels of a kiosk print unit of a picture without a scene file, as the
// print thread composes it in its slot, against the same unit made the plain
// way in the test: the picture decoded whole, its layer made in a scene of
// the test's own, the page rendered, the border drawn over it. Both the
// composed page and the page the order folder's scene file holds must stay
// within one grey level of it, for a landscape and a portrait picture at
// 4x6 and 6x8 and for a bordered job. The pictures are drawn by the test:
// a two-way gradient with hard-edged blocks and lines, so a shift, a
// stretch, a lost edge or a changed resampling shows. A picture whose file
// is shortened while the unit reads it (its writer, a card pulled out) is
// told as one that cannot be read: its prints are skipped and named, and
// the station goes on. A picture above the image reader's default limit
// prints as a small one does. A picture placed by the kiosk gives the same
// unit every time it is composed, and its record stays as the order left it.

#include "SlotStation.h"

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CStationTool.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "KvJpegRead.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PageComposition.h"
#include "PhotoFiles.h"
#include "RoadDriver.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "WorkPrintCounts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVariant>

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace tessel::test;

namespace {

const QString kOrderSN = QStringLiteral("20261218000007");

// A picture with smooth and hard parts.
QImage DrawPicture(int iWidth, int iHeight)
{
    QImage image = GradientPicture(iWidth, iHeight).convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 12; ++i)
        painter.fillRect((i * 211) % iWidth, (i * 157) % iHeight, iWidth / 9, iHeight / 11,
                         QColor((i * 71) & 255, (i * 29 + 80) & 255, (i * 113) & 255));
    painter.setPen(QPen(QColor(10, 10, 10), 3));
    for (int i = 0; i < 8; ++i)
        painter.drawLine(0, i * iHeight / 8, iWidth, (i + 3) * iHeight / 8);
    painter.end();
    return image;
}

// The largest difference of one channel between two pictures of one size;
// -1 when the sizes differ.
int LargestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int iWorst = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            iWorst = std::max({iWorst, qAbs(qRed(p[c]) - qRed(q[c])), qAbs(qGreen(p[c]) - qGreen(q[c])),
                               qAbs(qBlue(p[c]) - qBlue(q[c]))});
    }
    return iWorst;
}

class UnitStation : public SlotStation
{
public:
    QString AppFolder() const { return m_strAppFolder; }
    MINILAB_WORK_INFO* Work() const { return m_lstEditWorks.isEmpty() ? nullptr : m_lstEditWorks.last(); }
    QString RecordDb() const { return m_strDataFolder + "/Record.sqlite"; }
};

} // namespace

class ProductionKioskUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unitKeepsItsPixels_data();
    void unitKeepsItsPixels();
    void placedPictureComposedAgainIsTheSame_data();
    void placedPictureComposedAgainIsTheSame();
    void pictureShortenedWhileReadIsSkipped_data();
    void pictureShortenedWhileReadIsSkipped();
    void largePicturesPrint_data();
    void largePicturesPrint();

private:
    // The page of item iIndex at size class k made the plain way.
    QImage ReferencePage(int iIndex, int k);

    QTemporaryDir m_dir;
    std::unique_ptr<UnitStation> m_pStation;
};

void ProductionKioskUnitsTest::initTestCase()
{
    tessel::road::RoadOptions options;
    options.strHome = m_dir.filePath("home");
    options.strPrintJobFolder = m_dir.filePath("jobs");
    options.printers = {{"SN-UNIT", {"4x6", "6x8"}}};
    QString strError;
    QVERIFY2(tessel::road::PrepareRoadPlaces(options, &strError), qPrintable(strError));
    m_pStation = std::make_unique<UnitStation>();
    // Items 0 and 1: 4x6, 2 and 3: 6x8 (landscape, portrait), 4: 4x6 with
    // the kiosk's white border.
    KioskJob small;
    small.iPaperId = 1;
    small.pictures << KioskPicture{"s_land.jpg", 1, QString(), true} << KioskPicture{"s_port.jpg", 1, QString(), true};
    KioskJob large;
    large.iPaperId = 3;
    large.pictures << KioskPicture{"l_land.jpg", 1, QString(), true} << KioskPicture{"l_port.jpg", 1, QString(), true};
    KioskJob bordered;
    bordered.iPaperId = 1;
    bordered.pictures << KioskPicture{"b_land.jpg", 1, QString(), true};
    bordered.extra << qMakePair(QString("BorderType"), QString("1"));
    const QString strXml = MakeKioskUpload(m_pStation->Jobs(), "units", {small, large, bordered}, {}, 64);
    const QString strData = m_pStation->Jobs() + "/units/";
    const QImage land = DrawPicture(3000, 2000);
    const QImage port = DrawPicture(2000, 3000);
    for (const char* pszName : {"s_land.jpg", "l_land.jpg", "b_land.jpg"})
        QVERIFY(WriteBytes(strData + pszName, EncodeJpeg(land, 85)));
    for (const char* pszName : {"s_port.jpg", "l_port.jpg"})
        QVERIFY(WriteBytes(strData + pszName, EncodeJpeg(port, 85)));
    m_pStation->LoadKioskOrder(strXml, {});
    QVERIFY(m_pStation->Work());
    QCOMPARE(m_pStation->Work()->pItemList->GetItemCnt(), 5);
    const QString strFolder = m_pStation->Jobs() + "/clientdata/orderdata/" + kOrderSN;
    QVERIFY(QDir().mkpath(strFolder));
    QVERIFY(QFile::copy(m_pStation->AppFolder() + "/Default/ClientRecord_Default.sqlite",
                        strFolder + "/ClientRecord.sqlite"));
    QFile(strFolder + "/ClientRecord.sqlite").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void ProductionKioskUnitsTest::cleanupTestCase()
{
    m_pStation.reset();
}

QImage ProductionKioskUnitsTest::ReferencePage(int iIndex, int k)
{
    MINILAB_WORK_INFO* pWork = m_pStation->Work();
    QVariant path;
    pWork->pItemList->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &path);
    QImage picture(path.toString());
    if (picture.isNull())
        return QImage();
    int W = k == 0 ? 1844 : 2434;
    int H = k == 0 ? 1240 : 1844;
    if (picture.width() < picture.height())
        std::swap(W, H);
    // The picture fills the page as a photo without a placement does.
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* pRecord = &local;
    GetItemImageInfo(&pRecord, pWork, iIndex);
    MINILAB_IMAGE_INFO working;
    InitImageProcessParam(&working);
    CopyImageRecord(pRecord, &working);
    ClearImageRecord(&local);
    working.stImageRegion[k] = MINILAB_IMAGE_REGION{0.0, 0.0, 0.0, 0.0, 0.0f};
    CropRect(working, k) = QRectF(0, 0, W, H);
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_pStation->AppFolder() + "/CKvMonScene5"));
    if (!pScene) {
        ClearImageRecord(&working);
        return QImage();
    }
    pScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);
    pScene->ChangeMontWidthHeight(W, H, 0, 0, true, 0);
    pScene->CreateImageFromQImage(nullptr, &picture, 3, uint32_t(1.5 * std::max(W, H)), 1, 0.0f, 0x3f, QString(), 0);
    QRectF target(std::max(W, H), std::min(W, H), 0, 0);
    QImage page = RenderItemImage(pScene, &working, picture.width(), picture.height(), QString(), &target, pWork,
                                  iIndex, nullptr, -1);
    ClearImageRecord(&working);
    // The kiosk's white border: half a millimetre at the scene's resolution
    // over each edge of the page.
    QVariant border;
    pWork->pItemList->GetItemUserData(iIndex, ITEM_UDATA_BORDER_TYPE, &border);
    if (border.toInt() == 1 && !page.isNull()) {
        float fRes = 0.0f;
        uchar bUnit = 0;
        pScene->GetMontResoultion(&fRes, &bUnit);
        const double b = CStationTool().GetLengthPixel(fRes, bUnit, 2, 0.5f);
        QPainter painter(&page);
        painter.fillRect(QRectF(0, 0, b, H), Qt::white);
        painter.fillRect(QRectF(W - b, 0, b, H), Qt::white);
        painter.fillRect(QRectF(0, 0, W, b), Qt::white);
        painter.fillRect(QRectF(0, H - b, W, b), Qt::white);
    }
    tool.ReleaseRZ7Class(&pScene);
    return page;
}

void ProductionKioskUnitsTest::unitKeepsItsPixels_data()
{
    QTest::addColumn<int>("iIndex");
    QTest::addColumn<int>("k");
    QTest::addColumn<QSize>("page");
    QTest::newRow("4x6 landscape") << 0 << 0 << QSize(1844, 1240);
    QTest::newRow("4x6 portrait") << 1 << 0 << QSize(1240, 1844);
    QTest::newRow("6x8 landscape") << 2 << 2 << QSize(2434, 1844);
    QTest::newRow("6x8 portrait") << 3 << 2 << QSize(1844, 2434);
    QTest::newRow("4x6 bordered") << 4 << 0 << QSize(1844, 1240);
}

void ProductionKioskUnitsTest::unitKeepsItsPixels()
{
    QFETCH(int, iIndex);
    QFETCH(int, k);
    QFETCH(QSize, page);
    const QImage reference = ReferencePage(iIndex, k);
    QCOMPARE(reference.size(), page);
    // Twice in a row: what the print thread keeps between units (its decode
    // buffer, the slot's and the saving scene's layers) must not show.
    for (int iRound = 0; iRound < 2; ++iRound) {
        SlotUnit unit;
        ComposeSlotUnit(*m_pStation, m_pStation->Work(), iIndex, k, false, kOrderSN, &unit);
        m_pStation->ForgetPages();
        QCOMPARE(unit.iResult, 1);
        const QImage& composed = unit.cursor.imgUnit;
        const int iComposed = LargestDifference(composed, reference);
        QVERIFY2(iComposed >= 0 && iComposed <= 1,
                 qPrintable(QString("round %1: composed page %2 x %3, largest difference %4")
                                .arg(iRound).arg(composed.width()).arg(composed.height()).arg(iComposed)));
        // The order folder's scene file holds the page as a JPEG of the
        // page's own pixels.
        CKVTool5 tool;
        auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_pStation->AppFolder() + "/CKvMonScene5"));
        QVERIFY(pScene);
        const QString strFile = QString("%1/clientdata/orderdata/%2/%3.kvs").arg(m_pStation->Jobs(), kOrderSN).arg(iIndex);
        QCOMPARE(pScene->LoadFile(strFile, 0), 1);
        const QImage saved = pScene->GetMonImage();
        tool.ReleaseRZ7Class(&pScene);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(reference.save(&buffer, "JPG"));
        const QImage encoded = QImage::fromData(jpeg, "JPG");
        const int iSaved = LargestDifference(saved, encoded);
        QVERIFY2(iSaved >= 0 && iSaved <= 1,
                 qPrintable(QString("round %1: saved page %2 x %3, largest difference %4")
                                .arg(iRound).arg(saved.width()).arg(saved.height()).arg(iSaved)));
        QFile::remove(strFile);
    }
}

void ProductionKioskUnitsTest::placedPictureComposedAgainIsTheSame_data()
{
    // The kiosk's placement of the picture: its crop and where its layer
    // lies, both in the kiosk's pixels. A crop of twice the page's sides
    // puts the page at half of them.
    QTest::addColumn<int>("iIndex");
    QTest::addColumn<int>("k");
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<QRectF>("layer"); // centre x, centre y, width, height
    QTest::addColumn<double>("dAngle");
    // Its right edge half a page pixel short of the page's, its bottom edge
    // on the page's: both are drawn to the page's edge.
    QTest::newRow("4x6, edges on the page's") << 0 << 0 << QRectF(0, 0, 3688, 2480)
                                              << QRectF(1843.5, 1240, 3687, 2480) << 0.0;
    QTest::newRow("4x6, inside the photo") << 0 << 0 << QRectF(500, 300, 1500, 1008)
                                           << QRectF(1500, 1000, 3000, 2000) << 0.0;
    QTest::newRow("4x6 portrait, bottom edge in") << 1 << 0 << QRectF(0, 0, 2480, 3688)
                                                  << QRectF(1240, 1843.5, 2480, 3687) << 0.0;
    QTest::newRow("6x8, turned a quarter") << 2 << 2 << QRectF(0, 0, 4868, 3688)
                                           << QRectF(2434, 1843.5, 3687, 4868) << 90.0;
}

// A kiosk picture with a placement of its own, composed twice as a work
// printed, cancelled and sent again (or taken up after a restart) composes
// it: the two units are the same to the pixel, and the picture's record,
// which its cell shows and the GUI thread reads meanwhile, is as it was.
void ProductionKioskUnitsTest::placedPictureComposedAgainIsTheSame()
{
    QFETCH(int, iIndex);
    QFETCH(int, k);
    QFETCH(QRectF, crop);
    QFETCH(QRectF, layer);
    QFETCH(double, dAngle);
    MINILAB_WORK_INFO* pWork = m_pStation->Work();
    QVERIFY(pWork);
    // The record as the kiosk's scene file fills it, then the placement.
    pWork->pItemList->LoadItemThumb(iIndex);
    MINILAB_IMAGE_INFO* pRecord = nullptr;
    QVERIFY(GetItemImageInfo(&pRecord, pWork, iIndex) && pRecord);
    MINILAB_IMAGE_INFO saved;
    InitImageProcessParam(&saved);
    CopyImageRecord(pRecord, &saved);
    const auto restore = qScopeGuard([&] {
        ClearImageRecord(pRecord);
        InitImageProcessParam(pRecord);
        CopyImageRecord(&saved, pRecord);
        ClearImageRecord(&saved);
    });
    CropRect(*pRecord, k) = crop;
    pRecord->stImageRegion[k] = MINILAB_IMAGE_REGION{layer.x(), layer.y(), layer.width(), layer.height(), float(dAngle)};
    const QByteArray before = ItemCompositionKey(pRecord);
    QImage units[2];
    for (QImage& composed : units) {
        SlotUnit unit;
        ComposeSlotUnit(*m_pStation, pWork, iIndex, k, false, kOrderSN, &unit);
        m_pStation->ForgetPages();
        QFile::remove(QString("%1/clientdata/orderdata/%2/%3.kvs").arg(m_pStation->Jobs(), kOrderSN).arg(iIndex));
        QCOMPARE(unit.iResult, 1);
        composed = unit.cursor.imgUnit;
        QVERIFY(!composed.isNull());
    }
    QCOMPARE(units[1].size(), units[0].size());
    const int iWorst = LargestDifference(units[1], units[0]);
    QVERIFY2(iWorst == 0, qPrintable(QString("the second unit differs from the first by up to %1").arg(iWorst)));
    QVERIFY2(ItemCompositionKey(pRecord) == before,
             qPrintable(QString("the record's placement is now centre %1, %2, size %3 x %4, crop %5 x %6")
                            .arg(pRecord->stImageRegion[k].dCenterX)
                            .arg(pRecord->stImageRegion[k].dCenterY)
                            .arg(pRecord->stImageRegion[k].dWidth)
                            .arg(pRecord->stImageRegion[k].dHeight)
                            .arg(CropRect(*pRecord, k).width())
                            .arg(CropRect(*pRecord, k).height())));
}

void ProductionKioskUnitsTest::pictureShortenedWhileReadIsSkipped_data()
{
    QTest::addColumn<int>("iKeepPercent"); // of the file's bytes
    QTest::addColumn<bool>("boWhileRead"); // else before the unit looks at it
    QTest::newRow("cut to half") << 50 << true;
    QTest::newRow("emptied") << 0 << true;
    QTest::newRow("emptied before the unit") << 0 << false;
}

// The picture's file is shortened between the unit's look at its size and
// the reading of its bytes, or emptied before the unit: the unit makes no
// page (and shows no box), its prints are counted so that the job can end,
// and a row names the picture as one that cannot be read; the note the
// operator is told at the job's end names it so, or as empty when nothing
// of it is left (the work can be sent again once the file is back).
void ProductionKioskUnitsTest::pictureShortenedWhileReadIsSkipped()
{
    QFETCH(int, iKeepPercent);
    QFETCH(bool, boWhileRead);
    MINILAB_WORK_INFO* pWork = m_pStation->Work();
    QVariant path;
    pWork->pItemList->GetItemAttribute(0, ITEM_ATTRI_PATH, &path);
    const QString strPicture = path.toString();
    QFile file(strPicture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The picture comes back for the other units.
    const auto restore = qScopeGuard([&] {
        kvimaging::SetJpegFileReadHook({});
        WriteBytes(strPicture, bytes);
    });
    if (!boWhileRead)
        QVERIFY(QFile::resize(strPicture, bytes.size() * iKeepPercent / 100));
    kvimaging::SetJpegFileReadHook([&](const QString& strRead) {
        if (boWhileRead && strRead == strPicture)
            QFile::resize(strPicture, bytes.size() * iKeepPercent / 100);
    });
    // The row names it as the box does.
    const QString strWhy = iKeepPercent == 0 ? QStringLiteral("is empty") : QStringLiteral("cannot be read");
    const QString strNote = QString("%1 4x6: %2 %3, 1 print skipped").arg(kOrderSN, strPicture, strWhy);
    const QString strSql = QString("SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = %1").arg(kSystemCodePrintsSkipped);
    const int iNamed = int(QueryRows(m_pStation->RecordDb(), strSql).count(strNote));
    SlotUnit unit;
    ComposeSlotUnit(*m_pStation, pWork, 0, 0, false, kOrderSN, &unit);
    m_pStation->ForgetPages();
    QCOMPARE(unit.iResult, 0);
    QVERIFY(unit.cursor.imgUnit.isNull());
    QCOMPARE(unit.job.iPrinted, 1);
    // What the operator is told when the job ends.
    QCOMPARE(unit.job.iNotMade, 1);
    QCOMPARE(unit.job.lstNotMade, QStringList{strPicture + QStringLiteral(" (4x6, 1 print) ") + strWhy});
    QVERIFY(!QFileInfo::exists(QString("%1/clientdata/orderdata/%2/0.kvs").arg(m_pStation->Jobs(), kOrderSN)));
    QCOMPARE(int(QueryRows(m_pStation->RecordDb(), strSql).count(strNote)), iNamed + 1);
}

void ProductionKioskUnitsTest::largePicturesPrint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("k");
    QTest::addColumn<QSize>("page");
    QTest::newRow("37 MP, odd sides, 4x6") << QSize(7001, 5251) << 0 << QSize(1844, 1240);
    QTest::newRow("37 MP, odd sides, turned, 6x8") << QSize(5251, 7001) << 2 << QSize(1844, 2434);
}

// A kiosk picture above the image reader's default limit, printed whole
// (no scene of the order): the unit is the picture filling its page, as for
// a small one (before, the picture was refused as one that cannot be read).
void ProductionKioskUnitsTest::largePicturesPrint()
{
    QFETCH(QSize, size);
    QFETCH(int, k);
    QFETCH(QSize, page);
    KioskJob job;
    job.iPaperId = k + 1;
    job.pictures << KioskPicture{"large.jpg", 1, QString(), true};
    const QString strData = QString("large%1x%2").arg(size.width()).arg(size.height());
    const QString strXml = MakeKioskUpload(m_pStation->Jobs(), strData, {job}, {}, 64);
    const QImage picture = DrawPicture(size.width(), size.height());
    QVERIFY(WriteBytes(m_pStation->Jobs() + "/" + strData + "/large.jpg", EncodeJpeg(picture, 90)));
    m_pStation->LoadKioskOrder(strXml, {});
    MINILAB_WORK_INFO* pWork = m_pStation->Work();
    QVERIFY(pWork);
    QCOMPARE(pWork->pItemList->GetItemCnt(), 1);
    SlotUnit unit;
    ComposeSlotUnit(*m_pStation, pWork, 0, k, false, kOrderSN, &unit);
    m_pStation->ForgetPages();
    QCOMPARE(unit.iResult, 1);
    QCOMPARE(unit.cursor.imgUnit.size(), page);
    // The picture's centre at the page's proportions, as the page shows it.
    const QSize fit = page.scaled(size, Qt::KeepAspectRatio);
    const QImage expected = picture.copy((size.width() - fit.width()) / 2, (size.height() - fit.height()) / 2,
                                         fit.width(), fit.height())
                                .scaled(page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double dMean = MeanChannelDifference(unit.cursor.imgUnit, expected);
    QVERIFY2(dMean < 8.0, qPrintable(QString("mean difference %1").arg(dMean)));
    QFile::remove(QString("%1/clientdata/orderdata/%2/0.kvs").arg(m_pStation->Jobs(), kOrderSN));
}

QTEST_MAIN(ProductionKioskUnitsTest)
#include "tst_production_kiosk_units.moc"
