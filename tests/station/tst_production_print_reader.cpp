// Print units of large photos of a work made from files, composed in the
// print thread's slot: photos above the image reader's default allocation
// limit print with their own record (a crop moved), untouched at 6x9 and
// with odd sides, and so do a 600 dpi scan (TIFF) and a panorama (PNG); the
// page shows the photo's crop as the photo holds it. A photo cut short
// after its load (a card pulled while the work dialog is open) prints
// nothing: its prints are counted so that the job ends, and a row names it.
// A BMP with its rows stored top first prints, and so does a run-length
// coded one whose codes end early: what they do not give is paper-white.

#include "SlotStation.h"

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "RoadDriver.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "WorkPrintCounts.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace tessel::test;

namespace {

const QString kOrderSN = QStringLiteral("20261228000011");

class ReaderStation : public SlotStation
{
public:
    QString AppFolder() const { return m_strAppFolder; }
    QString RecordDb() const { return m_strDataFolder + "/Record.sqlite"; }
};

// A smooth picture with hard-edged bands, so that a shift or a grey part shows.
QImage BandedPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            p[x] = qRgb(int(qint64(x) * 255 / w), int(qint64(y) * 255 / h), ((x / 400 + y / 300) & 1) ? 220 : 40);
    }
    return image;
}

bool WritePicture(const QImage& picture, const QString& strPath, const char* pszFormat)
{
    QImageWriter writer(strPath, pszFormat);
    if (QByteArray(pszFormat) == "jpg")
        writer.setQuality(92);
    return writer.write(picture.convertToFormat(QByteArray(pszFormat) == "jpg" ? QImage::Format_RGB32
                                                                              : QImage::Format_RGB888));
}

// A run-length coded BMP of 8 bits a pixel (a grey colour table) of w x h
// whose codes give its bottom `given` rows, a band of grey v each, then end
// the picture; *pPicture gets what it shows (the rest paper-white).
QByteArray RunsEndingEarly(int w, int h, int given, QImage* pPicture)
{
    const int iOffset = 54 + 4 * 256;
    QByteArray bytes(iOffset, '\0');
    char* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(iOffset), p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(w, p + 18);
    qToLittleEndian<qint32>(h, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(8, p + 28);
    qToLittleEndian<quint32>(1, p + 30);
    qToLittleEndian<quint32>(256, p + 46);
    for (int i = 0; i < 256; ++i)
        std::memset(p + 54 + 4 * i, i, 3);
    *pPicture = QImage(w, h, QImage::Format_RGB32);
    pPicture->fill(Qt::white);
    for (int row = 0; row < given; ++row) {
        for (int x = 0; x < w;) {
            const int n = std::min(255, w - x);
            const int v = 20 + ((x / 50 + row / 40) & 1) * 100;
            bytes += char(n);
            bytes += char(v);
            for (int i = 0; i < n; ++i)
                pPicture->setPixel(x + i, h - 1 - row, qRgb(v, v, v));
            x += n;
        }
        bytes += QByteArray("\x00\x00", 2);
    }
    bytes += QByteArray("\x00\x01", 2);
    qToLittleEndian<quint32>(quint32(bytes.size()), bytes.data() + 2);
    return bytes;
}

} // namespace

class ProductionPrintReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void largePhotosPrint_data();
    void largePhotosPrint();
    void photoCutAfterItsLoadIsNotPrinted_data();
    void photoCutAfterItsLoadIsNotPrinted();
    void otherKindsPrintAsTheyShow_data();
    void otherKindsPrintAsTheyShow();

private:
    // A work of one photo; with bOwnRecord the item has a record of its own
    // for size class k, crop rcCrop, else it prints with the work's defaults.
    MINILAB_WORK_INFO* NewWork(const QString& strPath, int k, bool bOwnRecord, const QRectF& rcCrop, const QSize& size);

    QTemporaryDir m_dir;
    std::unique_ptr<ReaderStation> m_pStation;
};

void ProductionPrintReaderTest::initTestCase()
{
    tessel::road::RoadOptions options;
    options.strHome = m_dir.filePath("home");
    options.strPrintJobFolder = m_dir.filePath("jobs");
    options.printers = {{"SN-READER", {"4x6", "6x9", "8x10"}}};
    QString strError;
    QVERIFY2(tessel::road::PrepareRoadPlaces(options, &strError), qPrintable(strError));
    m_pStation = std::make_unique<ReaderStation>();
    const QString strFolder = m_pStation->Jobs() + "/clientdata/orderdata/" + kOrderSN;
    QVERIFY(QDir().mkpath(strFolder));
    QVERIFY(QFile::copy(m_pStation->AppFolder() + "/Default/ClientRecord_Default.sqlite",
                        strFolder + "/ClientRecord.sqlite"));
    QFile(strFolder + "/ClientRecord.sqlite").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QDir().mkpath(m_dir.filePath("card")));
}

void ProductionPrintReaderTest::cleanupTestCase() { m_pStation.reset(); }

MINILAB_WORK_INFO* ProductionPrintReaderTest::NewWork(const QString& strPath, int k, bool bOwnRecord,
                                                      const QRectF& rcCrop, const QSize& size)
{
    CKVTool5 tool;
    auto* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(m_pStation->AppFolder() + "/CKVListItem5"));
    if (!pList)
        return nullptr;
    pList->SetAutoReadThumb(false);
    pList->Initial(m_pStation->AppFolder(), m_pStation->AppFolder() + "/CKvImgRW5");
    auto* pWork = new MINILAB_WORK_INFO;
    pWork->pItemList = pList;
    pList->AddFile(strPath);
    pWork->iCopies[k] = 1;
    pWork->boSize[k] = true;
    if (bOwnRecord) {
        auto* pRecord = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pRecord);
        pRecord->iPrintCount[k] = 1;
        CropRect(*pRecord, k) = rcCrop;
        pRecord->stImageRegion[k] =
            MINILAB_IMAGE_REGION{size.width() / 2.0, size.height() / 2.0, double(size.width()), double(size.height()), 0.0f};
        pList->SetItemData(0, pRecord);
    }
    return pWork;
}

void ProductionPrintReaderTest::largePhotosPrint_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("ownRecord");
    QTest::addColumn<QRectF>("crop"); // the record's; the page shows it
    QTest::addColumn<QSize>("page");
    // A crop of the page's proportions, moved off the corner.
    QTest::newRow("37 MP, odd sides, crop moved, 4x6")
        << QSize(7001, 5251) << "jpg" << 0 << true << QRectF(601, 533, 5580, 3752.2) << QSize(1844, 1240);
    QTest::newRow("37 MP, odd sides, untouched, 6x9")
        << QSize(7001, 5251) << "jpg" << 3 << false << QRectF() << QSize(2740, 1844);
    QTest::newRow("600 dpi A4 scan, TIFF, 8x10")
        << QSize(4960, 7016) << "tif" << 4 << false << QRectF() << QSize(2464, 3036);
    QTest::newRow("12000 x 3000 panorama, PNG, crop moved, 4x6")
        << QSize(12000, 3000) << "png" << 0 << true << QRectF(3000, 400, 3720, 2501.4) << QSize(1844, 1240);
}

void ProductionPrintReaderTest::largePhotosPrint()
{
    QFETCH(QSize, size);
    QFETCH(QString, format);
    QFETCH(int, k);
    QFETCH(bool, ownRecord);
    QFETCH(QRectF, crop);
    QFETCH(QSize, page);
    const QImage picture = BandedPicture(size.width(), size.height());
    const QString strPath = m_dir.filePath("card/photo." + format);
    QVERIFY(WritePicture(picture, strPath, qPrintable(format)));
    MINILAB_WORK_INFO* pWork = NewWork(strPath, k, ownRecord, crop, size);
    QVERIFY(pWork);
    const std::unique_ptr<MINILAB_WORK_INFO> owner(pWork);
    SlotUnit unit;
    ComposeSlotUnit(*m_pStation, pWork, 0, k, false, kOrderSN, &unit);
    m_pStation->ForgetPages();
    QCOMPARE(unit.iResult, 1);
    const QImage& composed = unit.cursor.imgUnit;
    QCOMPARE(composed.size(), page);
    // The page is the crop (or, untouched, the photo's centre at the page's
    // proportions) of the photo as it is.
    QRectF shown = crop;
    if (!ownRecord) {
        const QSize fit = page.scaled(size, Qt::KeepAspectRatio);
        shown = QRectF((size.width() - fit.width()) / 2.0, (size.height() - fit.height()) / 2.0, fit.width(),
                       fit.height());
    }
    const QImage expected =
        picture.copy(shown.toAlignedRect()).scaled(page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double dMean = MeanDifference(composed, expected);
    QVERIFY2(dMean < 6.0, qPrintable(QString("mean difference %1").arg(dMean)));
    QFile::remove(QString("%1/clientdata/orderdata/%2/0.kvs").arg(m_pStation->Jobs(), kOrderSN));
}

void ProductionPrintReaderTest::photoCutAfterItsLoadIsNotPrinted_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("ownRecord");
    QTest::newRow("JPEG, untouched") << "jpg" << false;
    QTest::newRow("JPEG, crop moved") << "jpg" << true;
    QTest::newRow("PNG, untouched") << "png" << false;
    QTest::newRow("BMP, untouched") << "bmp" << false;
}

// The card is pulled while the work dialog is open: the photo's file keeps
// the first 60 % of its bytes. Its unit makes no page (before, the reader
// filled the missing part with grey), its prints are counted so that the
// job can end, and a row names the photo.
void ProductionPrintReaderTest::photoCutAfterItsLoadIsNotPrinted()
{
    QFETCH(QString, format);
    QFETCH(bool, ownRecord);
    const QSize size(3001, 2001);
    const QString strPath = m_dir.filePath("card/cut." + format);
    QVERIFY(WritePicture(BandedPicture(size.width(), size.height()), strPath, qPrintable(format)));
    MINILAB_WORK_INFO* pWork = NewWork(strPath, 0, ownRecord, QRectF(100, 80, 2700, 1815.5), size);
    QVERIFY(pWork);
    const std::unique_ptr<MINILAB_WORK_INFO> owner(pWork);
    QVERIFY(QFile::resize(strPath, QFileInfo(strPath).size() * 6 / 10));
    const QString strSql =
        QString("SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = %1").arg(kSystemCodePrintsSkipped);
    const QString strNote = QString("%1 4x6: %2 is damaged, 1 print skipped").arg(kOrderSN, strPath);
    const int iNamed = int(QueryRows(m_pStation->RecordDb(), strSql).count(strNote));
    SlotUnit unit;
    ComposeSlotUnit(*m_pStation, pWork, 0, 0, false, kOrderSN, &unit);
    m_pStation->ForgetPages();
    QCOMPARE(unit.iResult, 0);
    QVERIFY(unit.cursor.imgUnit.isNull());
    QCOMPARE(unit.job.iPrinted, 1);
    QVERIFY(!QFileInfo::exists(QString("%1/clientdata/orderdata/%2/0.kvs").arg(m_pStation->Jobs(), kOrderSN)));
    QCOMPARE(int(QueryRows(m_pStation->RecordDb(), strSql).count(strNote)), iNamed + 1);
}

void ProductionPrintReaderTest::otherKindsPrintAsTheyShow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("picture"); // as a viewer shows it
    const QImage banded = BandedPicture(640, 480);
    QTest::newRow("BMP of 640 x 480, rows stored top first") << tessel::test::TopDownBmp(banded) << banded;
    QImage runs;
    const QByteArray bmp = RunsEndingEarly(600, 400, 150, &runs);
    QTest::newRow("BMP of 600 x 400, run-length codes ending after 150 rows") << bmp << runs;
}

// A photo of another kind, untouched, at 4x6: the page is the photo's
// centre at the page's proportions as the photo shows it.
void ProductionPrintReaderTest::otherKindsPrintAsTheyShow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, picture);
    const QString strPath = m_dir.filePath("card/other.bmp");
    {
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    const QSize size = picture.size();
    MINILAB_WORK_INFO* pWork = NewWork(strPath, 0, false, QRectF(), size);
    QVERIFY(pWork);
    const std::unique_ptr<MINILAB_WORK_INFO> owner(pWork);
    SlotUnit unit;
    ComposeSlotUnit(*m_pStation, pWork, 0, 0, false, kOrderSN, &unit);
    m_pStation->ForgetPages();
    QCOMPARE(unit.iResult, 1);
    const QImage& composed = unit.cursor.imgUnit;
    const QSize page(1844, 1240);
    QCOMPARE(composed.size(), page);
    const QSize fit = page.scaled(size, Qt::KeepAspectRatio);
    const QRect shown((size.width() - fit.width()) / 2, (size.height() - fit.height()) / 2, fit.width(),
                      fit.height());
    const QImage expected = picture.copy(shown).scaled(page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double dMean = MeanDifference(composed.convertToFormat(QImage::Format_RGB32), expected);
    QVERIFY2(dMean < 6.0, qPrintable(QString("mean difference %1").arg(dMean)));
    QFile::remove(QString("%1/clientdata/orderdata/%2/0.kvs").arg(m_pStation->Jobs(), kOrderSN));
}

QTEST_MAIN(ProductionPrintReaderTest)
#include "tst_production_print_reader.moc"
