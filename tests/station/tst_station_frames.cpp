// Template pages and item previews on the real scene, item list, image
// reader, document and tone-table plug-ins: filling a template's photo
// windows, the frame's window image, the whole-picture tone tables, the
// reference lines of a template's windows with the resolution check, and
// the kiosk item preview.

#include "CKVTBMap5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CStationTool.h"
#include "ItemPreview.h"
#include "KVTool5.h"
#include "KvIDPhotoRecords.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabPrinterSlot.h"
#include "MinilabWork.h"
#include "PageComposition.h"
#include "PhotoFiles.h"
#include "TemplateFill.h"
#include "TemplateLines.h"
#include "TestSupport.h"
#include "ToneTables.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Bin() { return tessel::test::BuiltProgramFolder(); }

template <class T>
T* Create(const char* name)
{
    CKVTool5 tool;
    return static_cast<T*>(tool.CreateRZ7Class(Bin() + "/" + name));
}

template <class T>
void Release(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

bool Near(double a, double b, double tolerance = 0.05) { return qAbs(a - b) <= tolerance; }

QRectF LayerRect(CKvMonScene5* pScene, void* pLayer, float* pfAngle = nullptr)
{
    double cx = 0, cy = 0, w = 0, h = 0;
    float a = 0;
    pScene->GetLayerPosInfo(pLayer, &cx, &cy, &w, &h, &a);
    if (pfAngle)
        *pfAngle = a;
    return QRectF(cx, cy, w, h); // centre and size
}

// A work whose list holds the given pictures, each with a record of its own.
MINILAB_WORK_INFO* NewWork(const QString& strFolder, const QStringList& paths)
{
    MINILAB_WORK_INFO* pWork = new MINILAB_WORK_INFO;
    pWork->pItemList = Create<CKvListItem5>("CKVListItem5");
    if (!pWork->pItemList)
        return pWork;
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->Initial(strFolder, Bin() + "/CKvImgRW5");
    for (int i = 0; i < paths.size(); ++i) {
        pWork->pItemList->AddFile(paths.at(i));
        MINILAB_IMAGE_INFO* p = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(p);
        pWork->pItemList->SetItemData(i, p);
    }
    return pWork;
}

MINILAB_IDPHOTO_INFO* NewWindow(int w, int h, const QList<QLineF>& lines = {}, const QList<int>& types = {})
{
    MINILAB_IDPHOTO_INFO* p = new MINILAB_IDPHOTO_INFO;
    p->iWindowWidth = w;
    p->iWindowHeight = h;
    p->iLineCount = int(lines.size());
    if (!lines.isEmpty()) {
        p->pLines = new tagKV_RefLine[lines.size()]();
        p->pViewLines = new tagKV_RefLine[lines.size()]();
        for (int i = 0; i < lines.size(); ++i) {
            p->pLines[i].P1 = {float(lines[i].x1()), float(lines[i].y1())};
            p->pLines[i].P2 = {float(lines[i].x2()), float(lines[i].y2())};
            p->pLines[i].bLineType = uint8_t(types.value(i, 2));
            p->pViewLines[i] = p->pLines[i];
        }
    }
    return p;
}

// A template scene file of w x h with one empty photo window per rectangle.
bool MakeTemplate(const QString& strPath, int w, int h, const QList<QRect>& windows, const QString& strFrame = {})
{
    CKvMonScene5* pScene = Create<CKvMonScene5>("CKvMonScene5");
    if (!pScene)
        return false;
    pScene->InitialMont(300, 0, w, h, 0, 0);
    if (!strFrame.isEmpty())
        pScene->AddGarnishTemplate(strFrame, 2, 0x3F, false);
    // The window scenes stay the caller's; they go after the template.
    QList<CKvMonScene5*> subs;
    for (const QRect& r : windows) {
        CKvMonScene5* pSub = Create<CKvMonScene5>("CKvMonScene5");
        if (!pSub)
            break;
        subs.append(pSub);
        pSub->InitialMont(300, 0, r.width(), r.height(), 0, 0);
        pScene->AddSubScene(r.x(), r.y(), r.width(), r.height(), pSub, 8, false);
    }
    const int iRet = subs.size() == windows.size() ? pScene->SaveFile(strPath, false, 0, true, false, 0) : 0;
    Release(pScene);
    for (CKvMonScene5* pSub : subs)
        Release(pSub);
    return iRet == 1;
}

} // namespace

class TestStationFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rotateImagePlacement_data();
    void rotateImagePlacement();
    void rotateImageTurnsAndThumbs();
    void frameWindowImage();
    void toneTables();
    void templateLineSets_data();
    void templateLineSets();
    void templateLinesMappedAndDrawn();
    void lowResolution_data();
    void lowResolution();
    void previewPlainPath();
    void previewConversion_data();
    void previewConversion();
    void previewKeepsConversion();
    void borderTemplatePath_data();
    void borderTemplatePath();

private:
    QTemporaryDir m_dir;
    QString m_landscape; // 3000 x 2000
    QString m_preview;   // 1200 x 800
    QString m_template;  // 1844 x 1240 with one window over the whole page
    QString m_templateFile; // inside a "P4x6" folder, for the window rotation
};

void TestStationFrames::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_landscape = m_dir.filePath("land.jpg");
    m_preview = m_dir.filePath("preview.jpg");
    QVERIFY(tessel::test::WriteBytes(m_landscape, tessel::test::EncodeJpeg(tessel::test::MakePicture(3000, 2000, Qt::gray))));
    QVERIFY(tessel::test::WriteBytes(m_preview, tessel::test::EncodeJpeg(tessel::test::MakePicture(1200, 800, Qt::darkCyan))));
    m_template = m_dir.filePath("window.kvs");
    QVERIFY(MakeTemplate(m_template, 1844, 1240, {QRect(0, 0, 1844, 1240)}));
    const QString folder = m_dir.filePath("Template/ID/P4x6/Sheet/Two");
    QVERIFY(QDir().mkpath(folder));
    m_templateFile = folder + "/two.kvs";
    QVERIFY(tessel::test::WriteBytes(m_templateFile, "template"));
}

void TestStationFrames::rotateImagePlacement_data()
{
    QTest::addColumn<int>("paperCode");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<QRectF>("expected"); // centre and size of the window's picture layer
    const double k = 1844.0 / 3000.0;
    // The crop (100, 50, 3000, 2000) of a placement centred at (1600, 1050)
    // scaled to the 1844-pixel print.
    QTest::newRow("4x6 region") << 1 << 0 << QRectF(100, 50, 3000, 2000)
                                << QRectF(1500 * k, 1000 * k, 3000 * k, 2000 * k);
    // 6xN selects its own placement.
    QTest::newRow("6xN region") << 64 << 6 << QRectF(100, 50, 3000, 2000)
                                << QRectF(1500 * k, 1000 * k, 3000 * k, 2000 * k);
    // Without a region the stored placement is used as it stands.
    QTest::newRow("no region") << 1 << 0 << QRectF() << QRectF(1600, 1050, 3000, 2000);
}

void TestStationFrames::rotateImagePlacement()
{
    QFETCH(int, paperCode);
    QFETCH(int, slot);
    QFETCH(QRectF, region);
    QFETCH(QRectF, expected);
    MINILAB_WORK_INFO work;
    work.iPrintWidth = 1844;
    work.iPrintHeight = 1240;
    work.strIDTemplate = m_template;
    work.lstIDPhotos.append(NewWindow(1844, 1240));
    MINILAB_IMAGE_INFO item;
    InitImageProcessParam(&item);
    const MINILAB_IMAGE_REGION stored = {1600, 1050, 3000, 2000, 0.0f};
    item.stImageRegion[slot] = stored;
    QImage picture = tessel::test::MakePicture(300, 200, Qt::red);
    MINILAB_PRINTER_SLOT printer;
    printer.pMonScene = Create<CKvMonScene5>("CKvMonScene5");
    QVERIFY(printer.pMonScene);
    MINILAB_FRAME_FILL_REQUEST request;
    request.iItemIndex = 0;
    request.iPaperCode = paperCode;
    request.rcRegion = region;
    request.pImage = &picture;
    request.pWork = &work;
    request.pItem = &item;

    QCOMPARE(RotateImage(&request, 0, &printer), 1);
    CKvMonScene5* pSub = nullptr;
    printer.pMonScene->GetSubScene(0, &pSub);
    QVERIFY(pSub);
    const QRectF layer = LayerRect(pSub, pSub->GetLayer(1));
    QVERIFY2(Near(layer.x(), expected.x()) && Near(layer.y(), expected.y()) && Near(layer.width(), expected.width()) &&
                 Near(layer.height(), expected.height()),
             qPrintable(QString("%1 %2 %3 %4").arg(layer.x()).arg(layer.y()).arg(layer.width()).arg(layer.height())));
    // The item keeps its own placement.
    QCOMPARE(item.stImageRegion[slot].dCenterX, stored.dCenterX);
    QCOMPARE(item.stImageRegion[slot].dCenterY, stored.dCenterY);
    QCOMPARE(item.stImageRegion[slot].dWidth, stored.dWidth);
    QCOMPARE(item.stImageRegion[slot].dHeight, stored.dHeight);

    // A window that already holds its picture is left alone, and the
    // placement still stays as stored.
    QCOMPARE(RotateImage(&request, 0 + 0, &printer), 1);
    CKvMonScene5* pAgain = nullptr;
    printer.pMonScene->GetSubScene(0, &pAgain);
    QVERIFY(pAgain && pAgain->HasAnyLayer());
    QCOMPARE(item.stImageRegion[slot].dCenterX, stored.dCenterX);
    QCOMPARE(item.stImageRegion[slot].dWidth, stored.dWidth);
    ClearImageRecord(&item);
    Release(printer.pMonScene);
}

void TestStationFrames::rotateImageTurnsAndThumbs()
{
    MINILAB_WORK_INFO work;
    work.iPrintWidth = 1240; // a portrait print
    work.iPrintHeight = 1844;
    work.strIDTemplate = m_template;
    work.boIndexSplit = true;
    work.lstIDPhotos.append(NewWindow(1240, 1844));
    MINILAB_IMAGE_INFO item;
    InitImageProcessParam(&item);
    QImage picture = tessel::test::MakePicture(300, 200, Qt::red);
    MINILAB_FRAME_FILL_REQUEST request;
    request.iPaperCode = 1;
    request.iItemIndex = 4;
    request.pImage = &picture;
    request.pWork = &work;
    request.pItem = &item;

    // Missing parts of the request.
    MINILAB_FRAME_FILL_REQUEST empty;
    QCOMPARE(RotateImage(&empty, 0, nullptr), 0);
    QCOMPARE(RotateImage(nullptr, 0, nullptr), 0);

    // Without a scene the picture is still turned to the print's
    // orientation.
    QCOMPARE(RotateImage(&request, 0, nullptr), 1);
    QCOMPARE(picture.size(), QSize(200, 300));

    MINILAB_PRINTER_SLOT printer;
    printer.pMonScene = Create<CKvMonScene5>("CKvMonScene5");
    QVERIFY(printer.pMonScene);
    QCOMPARE(RotateImage(&request, 0, &printer), 1);
    QCOMPARE(picture.size(), QSize(200, 300)); // already upright: not turned again
    QCOMPARE(printer.iLastThumbItem, 4);
    QCOMPARE(printer.lstIndexThumbs.size(), 1);
    QCOMPARE(printer.lstIndexThumbs.first().size(), QSize(1240, 1844));
    // The same item again adds no thumbnail; a window the template lacks
    // stays empty.
    QCOMPARE(RotateImage(&request, 1, &printer), 1);
    QCOMPARE(printer.lstIndexThumbs.size(), 1);
    ClearImageRecord(&item);
    Release(printer.pMonScene);
}

void TestStationFrames::frameWindowImage()
{
    // A frame of 400 x 300, opaque blue, transparent where the window is.
    QImage frame(400, 300, QImage::Format_ARGB32);
    frame.fill(QColor(0, 0, 255, 255));
    {
        QPainter p(&frame);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(90, 40, 220, 170), QColor(0, 0, 255, 0));
    }
    const QString strFrame = m_dir.filePath("frame.png");
    QVERIFY(frame.save(strFrame));
    const QString strOne = m_dir.filePath("one.kvs");
    const QString strTwo = m_dir.filePath("two.kvs");
    QVERIFY(MakeTemplate(strOne, 800, 600, {QRect(200, 100, 400, 300)}, strFrame));
    QVERIFY(MakeTemplate(strTwo, 800, 600, {QRect(0, 0, 100, 100), QRect(200, 100, 400, 300)}, strFrame));

    CKvMonScene5* pScene = Create<CKvMonScene5>("CKvMonScene5");
    QVERIFY(pScene);
    CStationTool tool;
    QImage image;
    QVERIFY(!tool.GetFrameWindowImage(pScene, &image)); // no frame
    QCOMPARE(pScene->LoadFile(strOne, 0), 1);
    QVERIFY(!tool.GetFrameWindowImage(pScene, nullptr));
    QVERIFY(tool.GetFrameWindowImage(pScene, &image));
    QCOMPARE(image.size(), QSize(800, 600));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    // Inside the window the frame's own transparency stays; outside it
    // every pixel is opaque and keeps its colour.
    QCOMPARE(qAlpha(image.pixel(400, 250)), 0);
    QCOMPARE(qAlpha(image.pixel(205, 105)), 0);
    QCOMPARE(qAlpha(image.pixel(100, 50)), 255);
    QCOMPARE(qBlue(image.pixel(100, 50)), 255);
    // The frame's hole (180 to 620 across, 80 to 420 down, scaled 2x)
    // reaches 20 pixels beyond the window; there it becomes opaque.
    QCOMPARE(qAlpha(image.pixel(190, 250)), 255);
    QCOMPARE(qAlpha(image.pixel(610, 250)), 255);
    QCOMPARE(qAlpha(image.pixel(400, 90)), 255);

    // Two windows: no single window to cut.
    QCOMPARE(pScene->LoadFile(strTwo, 0), 1);
    QVERIFY(!tool.GetFrameWindowImage(pScene, &image));
    Release(pScene);
}

void TestStationFrames::toneTables()
{
    CKVTBMap5* pTables = Create<CKVTBMap5>("CKVTBMap5");
    QVERIFY(pTables);
    QImage src(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(100 + x, 90 + y, 120));
    QImage dst(src.size(), src.format());
    dst.fill(Qt::black);

    // All levels 0: identity tables.
    QCOMPARE(ApplyChannelLevels(&dst, &src, 0, 0, 0, 0, pTables), 1);
    QCOMPARE(dst, src);

    // Darkening folds an all-channel level; a second call starts again from
    // identity tables, so it gives the same picture.
    QCOMPARE(ApplyChannelLevels(&dst, &src, 0, 0, 0, 10, pTables), 1);
    QVERIFY(qRed(dst.pixel(10, 10)) < qRed(src.pixel(10, 10)));
    QVERIFY(qBlue(dst.pixel(10, 10)) < qBlue(src.pixel(10, 10)));
    QImage again(src.size(), src.format());
    QCOMPARE(ApplyChannelLevels(&again, &src, 0, 0, 0, 10, pTables), 1);
    QCOMPARE(again, dst);

    // One channel level moves that channel only.
    QCOMPARE(ApplyChannelLevels(&dst, &src, 0, 30, 0, 0, pTables), 1);
    QVERIFY(qRed(dst.pixel(10, 10)) != qRed(src.pixel(10, 10)));
    QCOMPARE(qGreen(dst.pixel(10, 10)), qGreen(src.pixel(10, 10)));
    QCOMPARE(qBlue(dst.pixel(10, 10)), qBlue(src.pixel(10, 10)));

    // The automatic correction stretches a picture of low contrast.
    QImage dull(64, 48, QImage::Format_RGB32);
    for (int x = 0; x < dull.width(); ++x)
        for (int y = 0; y < dull.height(); ++y)
            dull.setPixel(x, y, qRgb(100 + x / 2, 100 + x / 2, 100 + x / 2));
    QImage bright(dull.size(), dull.format());
    QCOMPARE(ApplyAutoColor(&bright, &dull, pTables), 1);
    QVERIFY(qRed(bright.pixel(63, 0)) > qRed(dull.pixel(63, 0)));
    QVERIFY(qRed(bright.pixel(0, 0)) < qRed(dull.pixel(0, 0)));

    // A destination of another size or format.
    QImage small(10, 10, QImage::Format_RGB32);
    QImage other(src.size(), QImage::Format_RGB888);
    QCOMPARE(ApplyChannelLevels(&small, &src, 0, 0, 0, 0, pTables), -2);
    QCOMPARE(ApplyChannelLevels(&other, &src, 0, 0, 0, 0, pTables), -2);
    QCOMPARE(ApplyAutoColor(&small, &src, pTables), -2);
    QCOMPARE(ApplyAutoColor(&dst, &src, nullptr), -2);
    Release(pTables);
}

void TestStationFrames::templateLineSets_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("knownSize");
    QTest::addColumn<QList<int>>("copies"); // 4x6 copies of items 0, 1, 2; -1 passed over
    QTest::addColumn<QList<int>>("expected"); // window of items 0, 1, 2, 3
    QTest::newRow("two windows") << 2 << true << QList<int>{1, 2, 1} << QList<int>{0, 1, 1, 0};
    QTest::newRow("passed over adds nothing") << 2 << true << QList<int>{1, -1, 2} << QList<int>{0, 1, 1, 1};
    QTest::newRow("three windows") << 3 << true << QList<int>{2, 2, 0} << QList<int>{0, 2, 1, 1};
    QTest::newRow("unknown template size") << 2 << false << QList<int>{1, 2, 1} << QList<int>{-1, -1, -1, -1};
    QTest::newRow("unknown size, one window") << 1 << false << QList<int>{1, 2, 1} << QList<int>{0, 0, 0, 0};
}

void TestStationFrames::templateLineSets()
{
    QFETCH(int, windows);
    QFETCH(bool, knownSize);
    QFETCH(QList<int>, copies);
    QFETCH(QList<int>, expected);
    std::unique_ptr<MINILAB_WORK_INFO> pWork(
        NewWork(m_dir.path(), {m_preview, m_preview, m_preview, m_preview}));
    QVERIFY(pWork->pItemList);
    pWork->strIDTemplate = knownSize ? m_templateFile : m_template;
    pWork->iIDPhotoCount = windows;
    for (int i = 0; i < windows; ++i)
        pWork->lstIDPhotos.append(NewWindow(600, 400, {QLineF(0, 100, 600, 100)}));
    for (int i = 0; i < copies.size(); ++i) {
        MINILAB_IMAGE_INFO* p = WorkItemRecord(pWork.get(), i);
        p->bPass = copies[i] < 0;
        p->iPrintCount[0] = qAbs(copies[i]) * 1;
        p->iPrintCount[1] = 5;     // another size counts nothing
        p->iMattePrintCount[0] = 1; // matte copies count only for matte
    }
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(TemplateLineSetIndex(pWork.get(), i, false), expected[i]);
    // Matte: one copy each, items passed over still count nothing.
    if (knownSize && windows == 2 && copies[1] > 0)
        QCOMPARE(TemplateLineSetIndex(pWork.get(), 3, true), 1);
    // The lines map only for a window that can be told.
    int n = -7;
    tagKV_RefLine* pLines = MapTemplateLines(&n, pWork.get(), 0, QRectF(-1, -1, 298, 198), false);
    QCOMPARE(pLines != nullptr, expected[0] >= 0);
    QCOMPARE(n, expected[0] >= 0 ? 1 : -7);
}

void TestStationFrames::templateLinesMappedAndDrawn()
{
    std::unique_ptr<MINILAB_WORK_INFO> pWork(NewWork(m_dir.path(), {m_preview, m_preview}));
    pWork->strIDTemplate = m_templateFile;
    pWork->iIDPhotoCount = 2;
    pWork->lstIDPhotos.append(NewWindow(600, 400, {QLineF(0, 100, 600, 100)}));
    pWork->lstIDPhotos.append(NewWindow(600, 400, {QLineF(60, 40, 60, 360), QLineF(300, 200, 540, 200)}, {2, 0}));
    WorkItemRecord(pWork.get(), 0)->iPrintCount[0] = 1;

    // Item 1 falls in the second window; a 302 x 202 view shows it at half
    // size, one pixel in.
    int n = 0;
    const QRectF view(-1, -1, 300, 200);
    tagKV_RefLine* pLines = MapTemplateLines(&n, pWork.get(), 1, view, false);
    QVERIFY(pLines);
    QCOMPARE(pLines, pWork->lstIDPhotos.at(1)->pViewLines);
    QCOMPARE(n, 2);
    QCOMPARE(pLines[0].P1.x, 31.0f);
    QCOMPARE(pLines[0].P1.y, 21.0f);
    QCOMPARE(pLines[0].P2.y, 181.0f);
    QCOMPARE(pLines[1].P2.x, 271.0f);
    QCOMPARE(pLines[1].bLineType, uint8_t(0));
    // The window's own lines stay.
    QCOMPARE(pWork->lstIDPhotos.at(1)->pLines[0].P1.x, 60.0f);
    QVERIFY(!MapTemplateLines(&n, nullptr, 1, view, false));

    // Type 2 is drawn solid, any other type dotted.
    QImage canvas(320, 220, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setPen(Qt::red);
    DrawTemplateLines(&painter, QColor(0, 255, 0), QPointF(5, 5), view, pWork.get(), 1, false);
    QCOMPARE(painter.pen().color(), QColor(Qt::red)); // the state is kept
    painter.end();
    auto green = [&](int x, int y) { return canvas.pixel(x, y) == qRgb(0, 255, 0); };
    int solid = 0;
    for (int y = 30; y <= 180; ++y)
        solid += green(36, y) ? 1 : 0;
    QCOMPARE(solid, 151); // x 31 + 5, y 21 + 5 to 181 + 5: unbroken
    int dotted = 0;
    for (int x = 160; x <= 270; ++x)
        dotted += green(x, 106) ? 1 : 0;
    QVERIFY(dotted > 20 && dotted < 100);
    QVERIFY(!green(100, 100));
}

void TestStationFrames::lowResolution_data()
{
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<int>("paperCode");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("window"); // line set needed size; empty for none
    QTest::addColumn<bool>("expected");
    // Half the layer's width over 3000 pixels: 1500 across, 1844 needed.
    QTest::newRow("half width 4x6") << QRectF(0, 0, 1500, 1000) << 1 << 1.0 << QSize() << true;
    QTest::newRow("turned crop, same answer") << QRectF(0, 0, 1000, 1500) << 1 << 1.0 << QSize() << true;
    QTest::newRow("whole layer 4x6") << QRectF(0, 0, 3000, 2000) << 1 << 1.0 << QSize() << false;
    QTest::newRow("whole layer, factor 2") << QRectF(0, 0, 3000, 2000) << 1 << 2.0 << QSize() << true;
    QTest::newRow("8x12 needs 3636") << QRectF(0, 0, 3000, 2000) << 32 << 1.0 << QSize() << true;
    QTest::newRow("too few rows") << QRectF(0, 0, 3000, 1200) << 1 << 1.0 << QSize() << true;
    QTest::newRow("6xN needs nothing") << QRectF(0, 0, 10, 10) << 64 << 1.0 << QSize() << false;
    QTest::newRow("bit set of two sizes") << QRectF(0, 0, 10, 10) << 3 << 1.0 << QSize() << false;
    QTest::newRow("window of the line set") << QRectF(0, 0, 1000, 700) << 32 << 1.0 << QSize(600, 800) << false;
    QTest::newRow("window too big") << QRectF(0, 0, 1000, 700) << 1 << 1.0 << QSize(1200, 800) << true;
}

void TestStationFrames::lowResolution()
{
    QFETCH(QRectF, crop);
    QFETCH(int, paperCode);
    QFETCH(double, factor);
    QFETCH(QSize, window);
    QFETCH(bool, expected);
    std::unique_ptr<MINILAB_WORK_INFO> pWork(NewWork(m_dir.path(), {m_landscape}));
    // The list learns the picture's size when it reads the thumbnail.
    int w = 0, h = 0;
    QVERIFY(pWork->pItemList->StartReadThumb());
    QTRY_VERIFY_WITH_TIMEOUT(pWork->pItemList->GetItemImageSize(0, &w, &h, false) && w > 0, 20000);
    QVERIFY(pWork->pItemList->StopReadThumb());
    QCOMPARE(QSize(w, h), QSize(3000, 2000));
    if (!window.isEmpty()) {
        pWork->strIDTemplate = m_templateFile;
        pWork->iIDPhotoCount = 1;
        pWork->lstIDPhotos.append(NewWindow(window.width(), window.height()));
    }
    CKvMonScene5* pScene = Create<CKvMonScene5>("CKvMonScene5");
    QVERIFY(pScene);
    pScene->InitialMont(300, 0, 3000, 2000, 0, 0);
    QImage picture = tessel::test::MakePicture(300, 200, Qt::gray);
    pScene->CreateImageFromQImage(nullptr, &picture, 3, 0, 0, 0.0f, 0x3F, QString(), 0);
    QCOMPARE(IsLowResolution(factor, pScene, crop, pWork.get(), 0, paperCode, false), expected);
    QVERIFY(!IsLowResolution(factor, nullptr, crop, pWork.get(), 0, paperCode, false));
    QVERIFY(!IsLowResolution(factor, pScene, crop, nullptr, 0, paperCode, false));
    // An item of unknown size is too small whenever something is needed.
    QCOMPARE(IsLowResolution(factor, pScene, crop, pWork.get(), 7, paperCode, false),
             paperCode == 1 || paperCode == 32);
    // Without an image layer the crop cannot be measured.
    pScene->DeleteAllLayer();
    QVERIFY(!IsLowResolution(factor, pScene, crop, pWork.get(), 0, paperCode, false));
    Release(pScene);
}

void TestStationFrames::previewPlainPath()
{
    std::unique_ptr<MINILAB_WORK_INFO> pWork(NewWork(m_dir.path(), {m_preview}));
    MINILAB_IMAGE_INFO* pInfo = WorkItemRecord(pWork.get(), 0);
    pInfo->rc4x6 = QRectF(1, 2, 30, 20);
    pInfo->szDownScale = QSize(600, 400);
    CKvMonScene5* pScene = Create<CKvMonScene5>("CKvMonScene5");
    QVERIFY(pScene);
    const QImage picture = tessel::test::MakePicture(1200, 800, Qt::darkCyan);
    const QImage result = RenderItemPreview(pScene, 480, 480, pWork.get(), 0, true, nullptr, -1, picture);
    QCOMPARE(result, picture);
    // The default centred crop in the picture's pixels, aspect 1844 : 1240.
    QVERIFY(Near(pInfo->rc4x6.x(), 5.16, 0.01));
    QCOMPARE(pInfo->rc4x6.y(), 0.0);
    QVERIFY(Near(pInfo->rc4x6.width(), 1189.68, 0.01));
    QCOMPARE(pInfo->rc4x6.height(), 800.0);
    QCOMPARE(pInfo->szDownScale, QSize(600, 400));
    // With bBigImage the scene receives the picture at its size.
    double sw = 0, sh = 0;
    uchar wu = 0, hu = 0;
    pScene->GetMontWidthHeight(&sw, &sh, &wu, &hu);
    QCOMPARE(QSizeF(sw, sh), QSizeF(1200, 800));
    QVERIFY(pScene->GetLayer(1));

    // Missing inputs, an item without a record of its own, a record without
    // any crop.
    QVERIFY(RenderItemPreview(nullptr, 480, 480, pWork.get(), 0, true, nullptr, -1, picture).isNull());
    QVERIFY(RenderItemPreview(pScene, 480, 480, nullptr, 0, true, nullptr, -1, picture).isNull());
    QVERIFY(RenderItemPreview(pScene, 480, 480, pWork.get(), 5, true, nullptr, -1, picture).isNull());
    pInfo->rc4x6 = QRectF();
    QVERIFY(RenderItemPreview(pScene, 480, 480, pWork.get(), 0, true, nullptr, -1, picture).isNull());
    Release(pScene);
}

void TestStationFrames::previewConversion_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<bool>("border");
    QTest::addColumn<QRectF>("place"); // centre and size after the conversion
    QTest::addColumn<QRectF>("crop");
    const double s = 240.0 / 922.0;
    const double d = 2.0 * (0.5 / 2.54 * 300.0) * 480.0 / 1844.0; // about 30.7
    QTest::newRow("landscape") << false << false << QRectF(240, 240, 480, 1240 * s)
                               << QRectF(0, 240 - 620 * s, 480, 1240 * s);
    const double fl = (480 - d) / 480;
    QTest::newRow("landscape with border") << false << true << QRectF(240, 240, 480 * fl, 1240 * s * fl)
                                           << QRectF(0, 240 - 620 * s, 480, 1240 * s);
    const double fp = (480 - d) / 480; // the longer side, now the height
    QTest::newRow("portrait with border") << true << true << QRectF(240, 240, 1240 * s * fp, 480 * fp)
                                          << QRectF(240 - 620 * s, 0, 1240 * s, 480);
}

void TestStationFrames::previewConversion()
{
    QFETCH(bool, portrait);
    QFETCH(bool, border);
    QFETCH(QRectF, place);
    QFETCH(QRectF, crop);
    std::unique_ptr<MINILAB_WORK_INFO> pWork(NewWork(m_dir.path(), {m_preview}));
    CKvListItem5* pList = pWork->pItemList;
    MINILAB_IMAGE_INFO* pInfo = WorkItemRecord(pWork.get(), 0);
    // A kiosk item whose placement covers the paper exactly.
    pList->SetItemUserData(0, ITEM_UDATA_ORDER_FILE, m_dir.filePath("item.kvs"));
    pList->SetItemUserData(0, ITEM_UDATA_BORDER_TYPE, border ? 1 : 0);
    if (portrait) {
        pList->SetItemUserData(0, ITEM_UDATA_SCENE_SIZE, QSize(800, 1200));
        pInfo->stImageRegion[0] = {620, 922, 1240, 1844, 0.0f};
    } else {
        pInfo->stImageRegion[0] = {922, 620, 1844, 1240, 0.0f};
    }
    pInfo->rc4x6 = QRectF(0, 0, 1200, 800);
    pInfo->szDownScale = QSize(1844, 1240);
    CKvMonScene5* pScene = Create<CKvMonScene5>("CKvMonScene5");
    QVERIFY(pScene);
    const QImage result = RenderItemPreview(pScene, 480, 480, pWork.get(), 0, true, nullptr, -1, QImage());
    QCOMPARE(result.size(), QSize(480, 480));
    const MINILAB_IMAGE_REGION& r = pInfo->stImageRegion[0];
    QVERIFY2(Near(r.dCenterX, place.x()) && Near(r.dCenterY, place.y()) && Near(r.dWidth, place.width()) &&
                 Near(r.dHeight, place.height()),
             qPrintable(QString("%1 %2 %3 %4").arg(r.dCenterX).arg(r.dCenterY).arg(r.dWidth).arg(r.dHeight)));
    const QRectF c = pInfo->rc4x6;
    QVERIFY2(Near(c.x(), crop.x()) && Near(c.y(), crop.y()) && Near(c.width(), crop.width()) &&
                 Near(c.height(), crop.height()),
             qPrintable(QString("%1 %2 %3 %4").arg(c.x()).arg(c.y()).arg(c.width()).arg(c.height())));
    QCOMPARE(pInfo->szDownScale, QSize(480, 480));
    QVariant v;
    QVERIFY(pList->GetItemUserData(0, ITEM_UDATA_PLACEMENT_SET, &v) && v.toBool());
    // The scene holds the picture where the record places it.
    const QRectF layer = LayerRect(pScene, pScene->GetLayer(1));
    QVERIFY(Near(layer.width(), place.width()) && Near(layer.height(), place.height()));
    Release(pScene);
}

void TestStationFrames::previewKeepsConversion()
{
    std::unique_ptr<MINILAB_WORK_INFO> pWork(NewWork(m_dir.path(), {m_preview}));
    CKvListItem5* pList = pWork->pItemList;
    MINILAB_IMAGE_INFO* pInfo = WorkItemRecord(pWork.get(), 0);
    pList->SetItemUserData(0, ITEM_UDATA_ORDER_FILE, m_dir.filePath("item.kvs"));
    pList->SetItemUserData(0, ITEM_UDATA_BORDER_TYPE, 1);
    pInfo->stImageRegion[0] = {922, 620, 1844, 1240, 0.0f};
    pInfo->rc4x6 = QRectF(0, 0, 1200, 800);
    pInfo->szDownScale = QSize(1844, 1240);
    CKvMonScene5* pScene = Create<CKvMonScene5>("CKvMonScene5");
    QVERIFY(pScene);
    RenderItemPreview(pScene, 480, 480, pWork.get(), 0, true, nullptr, -1, QImage());
    const MINILAB_IMAGE_REGION first = pInfo->stImageRegion[0];
    const QRectF firstCrop = pInfo->rc4x6;
    // A second preview converts nothing again (the border inset is not
    // applied twice).
    RenderItemPreview(pScene, 480, 480, pWork.get(), 0, true, nullptr, -1, QImage());
    QCOMPARE(pInfo->stImageRegion[0].dWidth, first.dWidth);
    QCOMPARE(pInfo->stImageRegion[0].dHeight, first.dHeight);
    QCOMPARE(pInfo->rc4x6, firstCrop);
    // A larger view rescales the record to it.
    const QImage big = RenderItemPreview(pScene, 960, 960, pWork.get(), 0, true, nullptr, -1, QImage());
    QCOMPARE(big.size(), QSize(960, 960));
    QCOMPARE(pInfo->szDownScale, QSize(960, 960));
    QVERIFY(Near(pInfo->stImageRegion[0].dWidth, first.dWidth * 2, 0.5));
    // A caller's picture uses the stored placement as it stands.
    pList->SetItemUserData(0, ITEM_UDATA_PLACEMENT_SET, false);
    const MINILAB_IMAGE_REGION before = pInfo->stImageRegion[0];
    const QImage own = RenderItemPreview(pScene, 480, 480, pWork.get(), 0, true, nullptr, -1,
                                         tessel::test::MakePicture(300, 200, Qt::red));
    QCOMPARE(own.size(), QSize(480, 480));
    QCOMPARE(pInfo->stImageRegion[0].dWidth, before.dWidth);
    QCOMPARE(pInfo->szDownScale, QSize(960, 960));
    QVariant v;
    QVERIFY(pList->GetItemUserData(0, ITEM_UDATA_PLACEMENT_SET, &v) && !v.toBool());
    Release(pScene);
}

void TestStationFrames::borderTemplatePath_data()
{
    QTest::addColumn<bool>("big");
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<QString>("expected");
    QTest::newRow("big landscape 5x7") << true << QRectF(0, 0, 70, 50) << "/app/Template/Kiosk/Border/big/5x7L.png";
    QTest::newRow("small portrait") << false << QRectF(0, 0, 50, 70) << "/app/Template/Kiosk/Border/small/5x7P.png";
    QTest::newRow("square is landscape") << true << QRectF(0, 0, 50, 50) << "/app/Template/Kiosk/Border/big/5x7L.png";
}

void TestStationFrames::borderTemplatePath()
{
    QFETCH(bool, big);
    QFETCH(QRectF, crop);
    QFETCH(QString, expected);
    QCOMPARE(KioskBorderTemplatePath("/app", big, "5x7", crop), expected);
}

QTEST_MAIN(TestStationFrames)
#include "tst_station_frames.moc"
