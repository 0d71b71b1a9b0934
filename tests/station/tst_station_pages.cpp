// The composition operations on the real scene, item list, image reader and
// document plug-ins: the item image rendering at a print size, the border
// and date imprint of a page, the station tool's item page builders and its
// finished work pages.

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CStationTool.h"
#include "DateImprint.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "ItemSavePaths.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "PageComposition.h"
#include "PhotoFiles.h"
#include "PrintWork.h"
#include "TestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates real item lists and scenes from the plug-ins in the built program's folder, feeds them
// pictures written by initTestCase(), and measures the pages that come out. A scene is given its
// size by InitialMont() before a picture is read into it, and the picture is then found as layer
// 1. Pages are judged by colour: even grey for the picture, white for borders and orange for the
// date imprint. The order tests instead read back the XML profile and the scene file. Objects made
// by NewList() and NewScene() are handed back through Release().
QString Bin() { return tessel::test::BuiltProgramFolder(); }

// The object outlives the local tool that created it, and the caller has to hand it back with
// Release(). The result is null when the plug-in cannot be created, so callers check it before
// use.
CKvListItem5* NewList()
{
    CKVTool5 tool;
    CKvListItem5* p = static_cast<CKvListItem5*>(tool.CreateRZ7Class(Bin() + "/CKVListItem5"));
    if (p)
        p->SetAutoReadThumb(false);
    return p;
}

// Gives a scene without a usable size; callers run InitialMont() or let a page builder set the
// size. As with NewList(), the result may be null.
CKvMonScene5* NewScene()
{
    CKVTool5 tool;
    return static_cast<CKvMonScene5*>(tool.CreateRZ7Class(Bin() + "/CKvMonScene5"));
}

// Takes the pointer by reference so that ReleaseRZ7Class() gets the address of the caller's own
// variable and not of a copy.
template <class T>
void Release(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

// Cuts fractions off instead of rounding, so the expected sizes in the tests are whole pixels
// rounded down. The two unit bytes are fetched because the call wants them, but they are not
// looked at.
QSize SceneSize(CKvMonScene5* pScene)
{
    double w = 0, h = 0;
    uchar wu = 0, hu = 0;
    pScene->GetMontWidthHeight(&w, &h, &wu, &hu);
    return QSize(int(w), int(h));
}

// Both conditions are needed. The grey picture at 128 fails the first, and white paper passes it
// with 255 but fails the second, as its red and blue are equal.
bool IsOrange(QRgb c)
{
    return qRed(c) > 200 && qRed(c) - qBlue(c) > 90;
}

// The bounds of the orange imprint pixels; null when there are none.
QRect OrangeBounds(const QImage& image)
{
    // Uniting a null rectangle with a pixel gives that pixel's rectangle, so the first hit sets
    // the bounds and later ones widen them. Without a hit the rectangle stays null, which the
    // tests read as no imprint.
    QRect r;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (IsOrange(img.pixel(x, y)))
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

// The picture files are written once and shared by the tests. Lists, scenes and work records are
// made anew in each test or data row, so user data and rotations set in one do not reach the next.
class TestStationPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void renderItemImageStoredCrop();
    void renderItemImageComputedCrop_data();
    void renderItemImageComputedCrop();
    void imprintBorderAndDate_data();
    void imprintBorderAndDate();
    void itemPortrait();
    void pageBuilderSizes_data();
    void pageBuilderSizes();
    void pageBuilderSettings();
    void renderWorkItem();
    void renderWorkItemKinds_data();
    void renderWorkItemKinds();
    void renderWorkItemCanvas();
    void renderWorkItemPreviewBorder();
    void orderItemWriteBack_data();
    void orderItemWriteBack();
    void jobNames();

private:
    // Owns the folder of the three pictures below and deletes it when the test object goes, so
    // their paths are valid for the whole run.
    QTemporaryDir m_dir;
    QString m_landscape; // 3000 x 2000, taken 2015:07:04
    QString m_portrait;  // 1200 x 1800
    QString m_small;     // 600 x 400, no EXIF
};

void TestStationPages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_landscape = m_dir.filePath(QStringLiteral("land.jpg"));
    m_portrait = m_dir.filePath(QStringLiteral("port.jpg"));
    m_small = m_dir.filePath(QStringLiteral("small.jpg"));
    // One even grey makes a single pixel enough to recognise the picture. The checks allow a
    // difference below 8 from 128 because JPEG coding may shift the value a little.
    QImage grey(3000, 2000, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    QVERIFY(tessel::test::WriteBytes(m_landscape,
                                     tessel::test::MakeDatedJpeg(grey, QStringLiteral("2015:07:04 09:30:00"))));
    QImage port(1200, 1800, QImage::Format_RGB32);
    port.fill(QColor(60, 160, 60));
    QVERIFY(tessel::test::WriteBytes(m_portrait, tessel::test::EncodeJpeg(port)));
    QVERIFY(tessel::test::WriteBytes(m_small,
                                     tessel::test::EncodeJpeg(tessel::test::MakePicture(600, 400, Qt::blue))));
}

void TestStationPages::cleanupTestCase() {}

void TestStationPages::renderItemImageStoredCrop()
{
    CKvMonScene5* pScene = NewScene();
    QVERIFY(pScene);
    pScene->InitialMont(300.0f, 0, 1844, 1240, 0, 0);
    pScene->ReadImageFile(nullptr, m_landscape, 3, 0, 0, 0.0f, 0x3f, QString(), 0);
    MINILAB_IMAGE_INFO info;
    InitImageProcessParam(&info);
    info.rc4x6 = QRectF(100, 50, 3000, 2000);
    const double dHeight = 2000.0 * 1844.0 / 3000.0; // 1229.33
    MINILAB_WORK_INFO work;
    {
        // Without a placement of the size the layer stays where the scene
        // fitted it (covering the page, centred), and the stored crop is
        // still the target.
        QRectF target(1844, 1240, 0, 0);
        // The target goes in as a key, the print size 1844 x 1240 held in its left and top, and
        // comes back as the crop in picture pixels.
        const QImage page = RenderItemImage(pScene, &info, 3000, 2000, QString(), &target, &work, 0, nullptr, -1);
        QCOMPARE(page.size(), QSize(1844, 1240));
        QCOMPARE(target, QRectF(100, 50, 3000, 2000));
        double cx = 0, cy = 0, w = 0, h = 0;
        float a = 0;
        pScene->GetLayerPosInfo(pScene->GetLayer(1), &cx, &cy, &w, &h, &a);
        // Covering the page takes the larger scale, 1240 / 2000 = 0.62. The layer is then 3000 *
        // 0.62 = 1860 wide and hangs over the 1844 pixel page by 8 on each side.
        QCOMPARE(QRectF(cx, cy, w, h), QRectF(922, 620, 1860, 1240));
    }
    // The picture's 3000 pixels across the page's 1844, from the top edge.
    info.stImageRegion[0] = {922.0, dHeight / 2.0, 1844.0, dHeight, 0.0f};
    // The key has to be set up again for this call, because the first one replaced its own target
    // with the crop.
    QRectF target(1844, 1240, 0, 0);
    const QImage page = RenderItemImage(pScene, &info, 3000, 2000, QString(), &target, &work, 0, nullptr, -1);
    QCOMPARE(page.size(), QSize(1844, 1240));
    QCOMPARE(target, QRectF(100, 50, 3000, 2000)); // the stored crop, unchanged
    double cx = 0, cy = 0, w = 0, h = 0;
    float a = 0;
    pScene->GetLayerPosInfo(pScene->GetLayer(1), &cx, &cy, &w, &h, &a);
    QCOMPARE(cx, 922.0);
    // Half of the height 1229.3333 puts the layer's top edge at 0. The picture is now 1844 wide
    // instead of 1860, so it no longer reaches the bottom of the 1240 pixel page.
    QVERIFY(qAbs(cy - 614.6667) < 1e-3);
    QCOMPARE(w, 1844.0);
    QVERIFY(qAbs(h - 1229.3333) < 1e-3);
    // Grey picture above 1229, the page's background below it.
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    QVERIFY(qAbs(qRed(rgb.pixel(900, 600)) - 128) < 8);
    // Row 1236 lies in the strip of about 10 pixels that the picture leaves free, so it must
    // differ clearly from grey. This fails if the layer is still in its covering position.
    QVERIFY(qAbs(qRed(rgb.pixel(900, 1236)) - 128) > 40);

    // No scene or no record: a null image, the target left alone.
    QRectF untouched(1844, 1240, 0, 0);
    QVERIFY(RenderItemImage(nullptr, &info, 3000, 2000, QString(), &untouched, &work, 0, nullptr, -1).isNull());
    QVERIFY(RenderItemImage(pScene, nullptr, 3000, 2000, QString(), &untouched, &work, 0, nullptr, -1).isNull());
    QCOMPARE(untouched, QRectF(1844, 1240, 0, 0));
    ClearImageRecord(&info);
    Release(pScene);
}

void TestStationPages::renderItemImageComputedCrop_data()
{
    QTest::addColumn<QRectF>("entry");
    QTest::addColumn<QRectF>("storedCrop");
    // For the key 1844 the full height is kept: 2000 * 1844 / 1240 = 2974.19 gives a width of
    // 2974, and 1500 - 2974 / 2 = 13 gives the left edge.
    QTest::addColumn<QRectF>("expected");
    // The centred 1844 : 1240 crop of the 3000 x 2000 layer centred at (1500, 1000).
    QTest::newRow("key 1844 without crop") << QRectF(1844, 1240, 0, 0) << QRectF() << QRectF(13, 0, 2974, 2000);
    // Key -1 never uses the stored crop; a template window of 0 x 0 (not
    // known) gives the whole picture instead of a division by zero.
    QTest::newRow("window without size") << QRectF(-1, 0, 0, 4) << QRectF(10, 20, 1000, 672)
                                         << QRectF(0, 0, 3000, 2000);
    // A key that matches no print size falls back to the whole picture instead of leaving 777 in
    // the target.
    QTest::newRow("unknown key") << QRectF(777, 0, 0, 0) << QRectF() << QRectF(0, 0, 3000, 2000);
    // A stored crop without width counts as not stored, even though its left and top are set. The
    // result is therefore the same as in the first row.
    QTest::newRow("zero-width stored crop computes") << QRectF(1844, 1240, 0, 0) << QRectF(10, 20, 0, 0)
                                                     << QRectF(13, 0, 2974, 2000);
}

void TestStationPages::renderItemImageComputedCrop()
{
    QFETCH(QRectF, entry);
    QFETCH(QRectF, storedCrop);
    QFETCH(QRectF, expected);
    CKvMonScene5* pScene = NewScene();
    QVERIFY(pScene);
    // The scene is as large as the picture, so the layer sits at scale 1 and its scene coordinates
    // equal picture pixels.
    pScene->InitialMont(300.0f, 0, 3000, 2000, 0, 0);
    pScene->ReadImageFile(nullptr, m_landscape, 3, 0, 0, 0.0f, 0x3f, QString(), 0);
    MINILAB_IMAGE_INFO info;
    InitImageProcessParam(&info);
    // Two stored crops get the same value, so a row tests whether a stored crop is used at all and
    // not which of them is picked.
    info.rc4x6 = storedCrop;
    info.rc6x8 = storedCrop;
    MINILAB_WORK_INFO work;
    // This is the template window that the key -1 is measured against. Its zero size is what the
    // row without a window size needs.
    work.iPrintWidth = 0;
    work.iPrintHeight = 0;
    QRectF target = entry;
    // The returned page is of no interest here; the computed crop arrives through the target.
    RenderItemImage(pScene, &info, 3000, 2000, QString(), &target, &work, 0, nullptr, -1);
    QCOMPARE(target, expected);
    ClearImageRecord(&info);
    Release(pScene);
}

void TestStationPages::imprintBorderAndDate_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("text");
    QTest::newRow("date, no border") << 0 << 9 << true;
    QTest::newRow("date and border") << 1 << 1 << true;
    QTest::newRow("border only") << 1 << 0 << false;
    QTest::newRow("format 13") << 0 << 13 << false;
    QTest::newRow("nothing set") << 0 << 0 << false;
}

void TestStationPages::imprintBorderAndDate()
{
    QFETCH(int, border);
    QFETCH(int, format);
    QFETCH(bool, text);
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    pList->AddFile(m_landscape);
    // A zero is not stored at all, so those rows test an item whose user data was never set. Entry
    // 37 holds the border and entry 38 the date format.
    if (border)
        pList->SetItemUserData(0, 37, border);
    if (format)
        pList->SetItemUserData(0, 38, format);
    CKvMonScene5* pScene = NewScene();
    QVERIFY(pScene);
    pScene->InitialMont(300.0f, 0, 1844, 1240, 0, 0);
    pScene->ReadImageFile(nullptr, m_landscape, 3, 0, 0, 0.0f, 0x3f, QString(), 0);
    QImage page = pScene->GetMonImage();
    QCOMPARE(page.size(), QSize(1844, 1240));
    // The imprint paints into the page it is given, so a separate copy is kept to compare the size
    // and the pixels with afterwards.
    const QImage before = page.copy();
    ImprintBorderAndDate(pList, 0, pScene, &page, Bin());
    QCOMPARE(page.size(), before.size());
    const QRect orange = OrangeBounds(page);
    const int W = 1844, H = 1240;
    if (text) {
        QVERIFY(!orange.isNull());
        // The text ends 17 pixels inside its area's right and bottom edges:
        // the area is the page less 20 x 10 without border, the inside of
        // the border with it (59.06 pixels at 300 dpi).
        const double right = border ? W - 59.06 - 17 : W - 20 - 17;
        // Without a border the limits are 1844 - 37 = 1807 and 1240 - 27 = 1213. With one they are
        // about 1767.9 and 1163.9, so the date moves inwards with the border.
        const double bottom = border ? H - 59.06 - 17 : H - 10 - 17;
        // The limit is strict on the outer side and loose on the inner one, since the ink of the
        // last character may end a little before its text box. Without a border the last orange
        // column lies above 1795 and at most at 1807.
        QVERIFY2(orange.right() <= right && orange.right() > right - 12,
                 qPrintable(QStringLiteral("right %1").arg(orange.right())));
        QVERIFY2(orange.bottom() <= bottom && orange.bottom() > bottom - 30,
                 qPrintable(QStringLiteral("bottom %1").arg(orange.bottom())));
        QVERIFY(orange.left() > W / 2);
        QVERIFY(orange.top() > H / 2);
    } else {
        QVERIFY(orange.isNull());
    }
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    if (border) {
        // The points lie just inside the strips. A border of 59 pixels covers columns 0 to 58 on
        // the left and starts at 1844 - 59 = 1785 on the right, so 58 and 1786 are both white.
        for (const QPoint& p : {QPoint(0, 0), QPoint(58, 600), QPoint(1800, 1200), QPoint(900, 5), QPoint(1786, 600)})
            QCOMPARE(rgb.pixel(p), qRgb(255, 255, 255));
        QVERIFY(qAbs(qRed(rgb.pixel(100, 100)) - 128) < 8);
    } else if (!text) {
        // Comparing images also compares their format, so a page with nothing to print has to come
        // back without even a conversion.
        QCOMPARE(page, before);
    }
    // Null list or page: nothing happens.
    QImage copy = before.copy();
    ImprintBorderAndDate(nullptr, 0, pScene, &copy, Bin());
    QCOMPARE(copy, before);
    // There is no result to compare for a null page; the call just has to return.
    ImprintBorderAndDate(pList, 0, pScene, nullptr, Bin());
    Release(pScene);
    Release(pList);
}

void TestStationPages::itemPortrait()
{
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    pList->AddFile(m_portrait);
    pList->AddFile(m_landscape);
    CStationTool tool;
    // Starts at a value that no item has, so the 0.0 below shows that the call writes the angle
    // for an unturned item too.
    double angle = 5;
    QVERIFY(tool.IsItemPortrait(pList, 0, &angle));
    QCOMPARE(angle, 0.0);
    QVERIFY(!tool.IsItemPortrait(pList, 1, &angle));
    // A quarter turn swaps the sides: the 1200 x 1800 picture is shown as 1800 x 1200 and no
    // longer counts as portrait.
    QVERIFY(pList->SetItemAttribute(0, ITEM_ATTRI_ROTATE, 90.0));
    QVERIFY(!tool.IsItemPortrait(pList, 0, &angle));
    QCOMPARE(angle, 90.0);
    QVERIFY(pList->SetItemAttribute(0, ITEM_ATTRI_ROTATE, -450.0));
    QVERIFY(tool.IsItemPortrait(pList, 0, &angle)); // -450 reduces to -90, but only exact quarter turns flip
    QCOMPARE(angle, -90.0);
    Release(pList);
}

void TestStationPages::pageBuilderSizes_data()
{
    QTest::addColumn<int>("form"); // 0 plain, 1 fast, 2 bordered
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("panorama");
    QTest::addColumn<int>("item"); // 0 landscape, 1 portrait, 2 landscape turned by 90
    QTest::addColumn<QSize>("scene");
    QTest::addColumn<QSize>("page"); // bordered form only
    QTest::newRow("4x6 landscape") << 0 << 1 << QString() << 0 << QSize(1844, 1240) << QSize();
    QTest::newRow("4x6 portrait") << 0 << 1 << QString() << 1 << QSize(1240, 1844) << QSize();
    QTest::newRow("4x6 turned") << 0 << 1 << QString() << 2 << QSize(1240, 1844) << QSize();
    QTest::newRow("8x12") << 0 << 13 << QString() << 0 << QSize(3636, 2464) << QSize();
    QTest::newRow("plain ignores panorama") << 0 << 3 << QStringLiteral("28001") << 0 << QSize(2434, 1844) << QSize();
    QTest::newRow("fast 28001") << 1 << 3 << QStringLiteral("28001") << 0 << QSize(7092, 1774) << QSize();
    QTest::newRow("fast 28002 keeps 6x8") << 1 << 3 << QStringLiteral("28002") << 0 << QSize(2434, 1844) << QSize();
    // The border is taken off the width, 1844 - 2 * 59.055 = 1725.89, cut to 1725. The height
    // follows the paper's proportions, 1725 * 1240 / 1844 = 1159.98, cut to 1159, and is not
    // simply 118 pixels less.
    QTest::newRow("bordered 4x6") << 2 << 1 << QString() << 0 << QSize(1725, 1159) << QSize(1844, 1240);
    QTest::newRow("bordered 4x6 portrait") << 2 << 1 << QString() << 1 << QSize(1159, 1725) << QSize(1240, 1844);
}

void TestStationPages::pageBuilderSizes()
{
    QFETCH(int, form);
    QFETCH(int, paper);
    QFETCH(QString, panorama);
    QFETCH(int, item);
    QFETCH(QSize, scene);
    QFETCH(QSize, page);
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    // Items 0 and 2 use the same 600 x 400 file. Just the rotation set below makes the second one
    // ask for a portrait page.
    pList->AddFile(item == 1 ? m_portrait : m_small);
    if (item == 2)
        QVERIFY(pList->SetItemAttribute(0, ITEM_ATTRI_ROTATE, 90.0));
    CKvMonScene5* pScene = NewScene();
    QVERIFY(pScene);
    // The scene begins as 1 x 1, so the size compared later must have been set by the builder.
    pScene->InitialMont(300.0f, 0, 1, 1, 0, 0);
    MINILAB_PRINT_WORK work;
    work.bPaperSize = uint8_t(paper);
    work.strPanoramaCode = panorama;
    work.pPhotoList = pList;
    CStationTool tool;
    int w = 0, h = 0;
    bool ok = false;
    if (form == 0)
        ok = tool.BuildItemPage(&work, 0, pScene, Bin(), 0, 0);
    else if (form == 1)
        ok = tool.BuildItemPageFast(&work, 0, pScene, Bin(), 0, 0);
    else
        ok = tool.BuildItemPageBordered(&work, 0, pScene, Bin(), 0, 0, 59.055f, &w, &h);
    QVERIFY(ok);
    QCOMPARE(SceneSize(pScene), scene);
    // Only the bordered form reports a paper size. Its scene is smaller than the paper, which is
    // why the two are compared separately.
    if (form == 2)
        QCOMPARE(QSize(w, h), page);
    QVERIFY(pScene->GetLayer(1)); // the picture was read into the page
    // The argument checks.
    QVERIFY(!tool.BuildItemPage(&work, 1, pScene, Bin(), 0, 0));
    QVERIFY(!tool.BuildItemPage(nullptr, 0, pScene, Bin(), 0, 0));
    QVERIFY(!tool.BuildItemPage(&work, 0, nullptr, Bin(), 0, 0));
    Release(pScene);
    Release(pList);
}

void TestStationPages::pageBuilderSettings()
{
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    pList->AddFile(m_small);
    tagITEM_PAGE_SETTING setting;
    setting.strImageFile = m_small;
    // The centre (620, 922) is the middle of a 1240 x 1844 page. Turned by 90 degrees, the 1200 x
    // 800 picture covers 800 x 1200 there and fits.
    setting.dCenterX = 620;
    setting.dCenterY = 922;
    setting.dWidth = 1200;
    setting.dHeight = 800;
    setting.fAngle = 90.0f;
    // The file itself is landscape, so the portrait scene size expected below has to come from
    // this setting and not from the picture.
    setting.boRotated = 1;
    tagITEM_PAGE_LAYER text;
    text.bLayerType = 2;
    text.dCenterX = 600;
    text.dCenterY = 1600;
    text.dWidth = 400;
    text.dHeight = 100;
    text.stTextDoc.strText = QStringLiteral("Hello");
    // A layer type that the builder does not know must neither make the page fail nor turn up as a
    // second text layer.
    tagITEM_PAGE_LAYER unknown;
    unknown.bLayerType = 9;
    setting.lstLayers = {&text, &unknown};
    QVERIFY(pList->SetItemData(0, &setting));
    CKvMonScene5* pScene = NewScene();
    QVERIFY(pScene);
    pScene->InitialMont(300.0f, 0, 1, 1, 0, 0);
    MINILAB_PRINT_WORK work;
    work.bPaperSize = 1;
    work.pPhotoList = pList;
    CStationTool tool;
    QVERIFY(tool.BuildItemPage(&work, 0, pScene, Bin(), 0, 0));
    QCOMPARE(SceneSize(pScene), QSize(1240, 1844));
    double cx = 0, cy = 0, w = 0, h = 0;
    float a = 0;
    pScene->GetLayerPosInfo(pScene->GetLayer(1), &cx, &cy, &w, &h, &a);
    // The layer reports its size before turning, so width and height stay 1200 x 800 and the turn
    // shows up in the angle alone.
    QCOMPARE(QRectF(cx, cy, w, h), QRectF(620, 922, 1200, 800));
    QCOMPARE(a, 90.0f);
    tagKV_LAYER_INFO* pInfo = nullptr;
    pScene->GetLayersInfo(0x02, &pInfo); // text layers
    int count = 0;
    // The layers come as a chain linked through pNextKV_LAYER_INFO. It is handed back to the scene
    // as a whole from its first element, so the walk uses a pointer of its own.
    for (tagKV_LAYER_INFO* p = pInfo; p; p = p->pNextKV_LAYER_INFO)
        ++count;
    if (pInfo)
        pScene->ReleaseLayersInfo(pInfo);
    QCOMPARE(count, 1);
    // The item data is the address of a local variable, so it is taken off the item before the
    // list is released.
    pList->SetItemData(0, nullptr);
    Release(pScene);
    Release(pList);
}

void TestStationPages::renderWorkItem()
{
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    pList->AddFile(m_landscape);
    MINILAB_PRINT_WORK work;
    work.bWorkKind = 1;
    work.bPaperSize = 1;
    work.pPhotoList = pList;
    work.boDatePrint = 1;
    work.bDateType = 10;
    CStationTool tool;
    const QImage page = tool.RenderWorkItem(&work, 0, Bin(), 0, 0);
    QCOMPARE(page.size(), QSize(1844, 1240));
    const QRect orange = OrangeBounds(page);
    QVERIFY(!orange.isNull());
    // 20 pixels of page margin plus the 17-pixel inset.
    QVERIFY2(orange.right() <= 1844 - 37 && orange.right() > 1844 - 50,
             qPrintable(QStringLiteral("right %1").arg(orange.right())));
    // The limit is 1240 - 37 = 1203, as the margin here is 20 pixels at the bottom too.
    // ImprintBorderAndDate() leaves 10 there, which gives 1213 for the same page without a border.
    QVERIFY2(orange.bottom() <= 1240 - 37 && orange.bottom() > 1240 - 60,
             qPrintable(QStringLiteral("bottom %1").arg(orange.bottom())));

    // Date type 0: the page without imprint.
    work.bDateType = 0;
    QVERIFY(OrangeBounds(tool.RenderWorkItem(&work, 0, Bin(), 0, 0)).isNull());

    // White border: white strips of 59 pixels, grey inside.
    work.boWhiteBorder = 1;
    work.boDatePrint = 0;
    const QImage bordered = tool.RenderWorkItem(&work, 0, Bin(), 0, 0).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(bordered.size(), QSize(1844, 1240));
    // The strips end at column 58 and row 58 and begin again at column 1785 and row 1181, so these
    // points test their inner edges and not just the corner.
    for (const QPoint& p : {QPoint(0, 0), QPoint(58, 600), QPoint(1786, 600), QPoint(900, 58), QPoint(900, 1182)})
        QCOMPARE(bordered.pixel(p), qRgb(255, 255, 255));
    QVERIFY(qAbs(qRed(bordered.pixel(900, 620)) - 128) < 8);
    Release(pList);
}

void TestStationPages::renderWorkItemKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("photoListOnly");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("rendered");
    QTest::newRow("photo kind 2") << 2 << false << 0 << true;
    QTest::newRow("photo kind 28") << 28 << false << 0 << true;
    QTest::newRow("kind 3") << 3 << false << 0 << false;
    QTest::newRow("kind 30") << 30 << false << 0 << false;
    QTest::newRow("kind 17 only in the preview") << 17 << false << 0 << false;
    // Kind 4 takes its pages from a scene list, which this work does not have. The next row
    // renders the same work because its flag makes the photo list count instead.
    QTest::newRow("scene kind without scene list") << 4 << false << 0 << false;
    QTest::newRow("scene kind, photo list only") << 4 << true << 0 << true;
    QTest::newRow("index past the end") << 1 << false << 1 << false;
}

void TestStationPages::renderWorkItemKinds()
{
    QFETCH(int, kind);
    QFETCH(bool, photoListOnly);
    QFETCH(int, index);
    QFETCH(bool, rendered);
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    pList->AddFile(m_small);
    MINILAB_PRINT_WORK work;
    work.bWorkKind = uint8_t(kind);
    work.bPaperSize = 1;
    work.pPhotoList = pList;
    CStationTool tool;
    // The flag selects the overload that can be limited to the photo list. A refusal is reported
    // as a null image, so rendered is compared with the image being there.
    QCOMPARE(!tool.RenderWorkItem(photoListOnly, &work, index, Bin(), 0, 0).isNull(), rendered);
    QVERIFY(tool.RenderWorkItem(nullptr, 0, Bin(), 0, 0).isNull());
    Release(pList);
}

void TestStationPages::renderWorkItemCanvas()
{
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    pList->AddFile(m_small);
    pList->AddFile(m_portrait);
    MINILAB_PRINT_WORK work;
    work.bWorkKind = 1;
    work.bPaperSize = 2;
    work.pPhotoList = pList;
    CStationTool tool;
    // The last argument 3 puts the page in the middle of a landscape canvas: (2434 - 2140) / 2 =
    // 147 and (1844 - 1548) / 2 = 148.
    const QImage land = tool.RenderWorkItem(false, &work, 0, Bin(), 0, 0, 3);
    QCOMPARE(land.size(), QSize(2434, 1844));
    QCOMPARE(land.format(), QImage::Format_RGB888);
    // The 2140 x 1548 page lands at (147, 148); 20 pixels at its sides and 24
    // at top and bottom are painted over.
    const QImage rgb = land.convertToFormat(QImage::Format_RGB32);
    // Twenty painted columns from 147 on end at 166, which is 147 + 19. Column 167 is left out as
    // the boundary, and 168 must already show the blue picture. The rows work the same way with
    // 24.
    QCOMPARE(rgb.pixel(147 + 19, 900), qRgb(255, 255, 255));
    QVERIFY(rgb.pixel(147 + 21, 900) != qRgb(255, 255, 255));
    QCOMPARE(rgb.pixel(1200, 148 + 23), qRgb(255, 255, 255));
    QVERIFY(rgb.pixel(1200, 148 + 25) != qRgb(255, 255, 255));
    QCOMPARE(tool.RenderWorkItem(false, &work, 1, Bin(), 0, 0, 4).size(), QSize(1844, 2434));
    // The value 1 and the left-out argument both give the bare page without a canvas.
    QCOMPARE(tool.RenderWorkItem(false, &work, 0, Bin(), 0, 0, 1).size(), QSize(2140, 1548));
    QCOMPARE(tool.RenderWorkItem(false, &work, 0, Bin(), 0, 0).size(), QSize(2140, 1548));
    work.bPaperSize = 1;
    // Paper size 1 keeps its own 1844 x 1240 page even with the argument 3, so the canvas depends
    // on the paper as well.
    QCOMPARE(tool.RenderWorkItem(false, &work, 0, Bin(), 0, 0, 3).size(), QSize(1844, 1240));
    Release(pList);
}

void TestStationPages::renderWorkItemPreviewBorder()
{
    CKvListItem5* pList = NewList();
    QVERIFY(pList);
    pList->AddFile(m_landscape);
    MINILAB_PRINT_WORK work;
    // RenderWorkItem() gives no page for this kind, but the preview must render it and draw the
    // same 59 pixel border as for a normal work.
    work.bWorkKind = 17;
    work.bPaperSize = 1;
    work.boWhiteBorder = 1;
    work.pPhotoList = pList;
    CStationTool tool;
    const QImage page = tool.RenderWorkItemPreview(&work, 0, Bin(), 0, 0).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(page.size(), QSize(1844, 1240));
    for (const QPoint& p : {QPoint(58, 600), QPoint(1786, 600), QPoint(900, 58), QPoint(900, 1182)})
        QCOMPARE(page.pixel(p), qRgb(255, 255, 255));
    QVERIFY(qAbs(qRed(page.pixel(900, 620)) - 128) < 8);
    Release(pList);
}

void TestStationPages::orderItemWriteBack_data()
{
    QTest::addColumn<QString>("kiosk");
    QTest::addColumn<int>("application");
    QTest::addColumn<bool>("keys");
    QTest::addColumn<QString>("sceneName"); // relative to the order folder; "../" leaves it
    QTest::addColumn<int>("copies");         // 0: none; 1: 5x7 matte only; 2: 4x6 and 8x10
    QTest::addColumn<QString>("saveKvs");
    QTest::addColumn<QString>("copyValue");
    QTest::addColumn<bool>("sceneWritten");
    QTest::addColumn<QSize>("reference");    // the record's reference size
    // After the leading 1 come the centre, size and angle of the 5x7 region, its crop and the
    // reference size. Region and crop numbers have six significant digits: 2000 * 2140 / 3000
    // becomes 1426.67 and a million becomes 1e+06.
    QTest::newRow("5x7 matte copies")
        << "K1" << 1 << true << "IMG_2.kvs" << 1
        << "1;1070;774;2140;1426.67;90;12.5;0;1e+06;-2.5e-05;3000;2000" << "3" << true << QSize(3000, 2000);
    // With copies of both sizes the value describes the 4x6 region and crop. The copy count is 2
    // and not 6, because the four 8x10 copies do not count.
    QTest::newRow("4x6 before 8x10")
        << "K1" << 2 << true << "IMG_2.kvs" << 2 << "1;922;620;1844;1229.33;0;0;0;3000;2000;3000;2000" << "2"
        << true << QSize(3000, 2000);
    // Without copies no size is chosen, so the five region numbers are zero and the crop is one
    // empty field between two semicolons. The scene file is written all the same.
    QTest::newRow("no copies") << "K1" << 1 << true << "IMG_2.kvs" << 0 << "1;0;0;0;0;0;;3000;2000" << "0"
                               << true << QSize(3000, 2000);
    // The null string for saveKvs expects no such value in the file, while the copy count is still
    // updated from 1 to 3.
    QTest::newRow("application 3: copies only") << "K1" << 3 << true << "IMG_2.kvs" << 1 << QString() << "3"
                                                << false << QSize(3000, 2000);
    // A null copyValue means that the count in the order file must stay as it was, unlike the "0"
    // of the row without copies.
    QTest::newRow("not a kiosk work") << QString() << 1 << true << "IMG_2.kvs" << 1 << QString() << QString()
                                      << false << QSize(3000, 2000);
    QTest::newRow("added by the operator") << "K1" << 1 << false << "IMG_2.kvs" << 1 << QString() << QString()
                                           << false << QSize(3000, 2000);
    QTest::newRow("scene outside the order folder")
        << "K1" << 1 << true << "../outside.kvs" << 1
        << "1;1070;774;2140;1426.67;90;12.5;0;1e+06;-2.5e-05;3000;2000" << "3" << false << QSize(3000, 2000);
    // A kiosk picture whose order gives no reference size, and one beyond any
    // scene: no scene file, but the value keeps the item's adjustments.
    QTest::newRow("no reference size")
        << "K1" << 1 << true << "IMG_2.kvs" << 1 << "1;1070;774;2140;1426.67;90;12.5;0;1e+06;-2.5e-05;-1;-1" << "3"
        << false << QSize(-1, -1);
    // The reference size is made of integers, so 1000000 keeps all its digits here, while the crop
    // width of the same amount is written as 1e+06.
    QTest::newRow("reference size beyond a scene")
        << "K1" << 2 << true << "IMG_2.kvs" << 1
        << "1;1070;774;2140;1426.67;90;12.5;0;1e+06;-2.5e-05;1000000;2000" << "3" << false << QSize(1000000, 2000);
}

void TestStationPages::orderItemWriteBack()
{
    QFETCH(QString, kiosk);
    QFETCH(int, application);
    QFETCH(bool, keys);
    QFETCH(QString, sceneName);
    QFETCH(int, copies);
    QFETCH(QString, saveKvs);
    QFETCH(QString, copyValue);
    QFETCH(bool, sceneWritten);
    QFETCH(QSize, reference);
    QTemporaryDir root;
    // The order folder lies one level below the temporary root, so the scene named
    // "../outside.kvs" leaves the order folder but still lands in a place that is deleted after
    // the row.
    QDir(root.path()).mkdir(QStringLiteral("order"));
    const QString folder = root.filePath(QStringLiteral("order")) + QLatin1Char('/');
    const QString xml = folder + QStringLiteral("order.xml");
    // Creates the order file and gives the count a known old value of 1, so that both a change and
    // a missing change can be seen.
    QVERIFY(CKVTool5().WriteProfile(QStringLiteral("Job1"), QStringLiteral("Order_Copy2"), QStringLiteral("1"), xml));
    MINILAB_WORK_INFO work;
    work.strKioskName = kiosk;
    work.strOrderFolder = folder;
    work.strOrderXml = xml;
    work.boSize[0] = true;
    work.boSize[1] = true; // 8x10 copies are not counted: that size is not used
    work.pItemList = NewList();
    QVERIFY(work.pItemList);
    work.pItemList->AddFile(m_small);
    work.pItemList->AddFile(m_small);
    if (keys) {
        // Entries 81 and 82 name the section and the key of the item's copy count in the order
        // file. A picture added by the operator has neither, so there is no place to write to.
        work.pItemList->SetItemUserData(1, 81, QStringLiteral("Job1"));
        work.pItemList->SetItemUserData(1, 82, QStringLiteral("Order_Copy2"));
    }
    work.pItemList->SetItemUserData(1, 39, application);
    const QString scenePath = QDir::cleanPath(folder + sceneName);
    work.pItemList->SetItemUserData(1, 33, scenePath);
    MINILAB_IMAGE_INFO* pInfo = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pInfo);
    work.pItemList->SetItemData(1, pInfo);
    pInfo->szDownScale = reference;
    pInfo->stImageRegion[0] = {922, 620, 1844, 2000.0 * 1844 / 3000, 0.0f};
    pInfo->rc4x6 = QRectF(0, 0, 3000, 2000);
    pInfo->stImageRegion[1] = {1070, 774, 2140, 2000.0 * 2140 / 3000, 90.0f};
    pInfo->rc5x7 = QRectF(12.5, 0, 1e6, -2.5e-5);
    if (copies == 1)
        pInfo->iMattePrintCount[1] = 3;
    if (copies == 2) {
        pInfo->iPrintCount[0] = 2;
        pInfo->iPrintCount[4] = 4;
    }
    SetImageEffectBlock(pInfo, IP_GAMMA); // never written into the scene file
    CKvMonScene5* pScene = NewScene();
    QVERIFY(pScene);
    // Makes sure that a scene file found after the call was written by it.
    QVERIFY(!QFile::exists(scenePath));
    WriteOrderItemSettings(pScene, &work, 1);
    WriteOrderItemCopies(&work, 1);
    CKVTool5 tool;
    QString value;
    tool.ReadProfile(QStringLiteral("Job1"), QStringLiteral("SaveKVS2"), value, QString(), xml);
    QCOMPARE(value, saveKvs);
    tool.ReadProfile(QStringLiteral("Job1"), QStringLiteral("Order_Copy2"), value, QString(), xml);
    // Where the row gives no count, the expected value is the 1 written at the start.
    QCOMPARE(value, copyValue.isNull() ? QStringLiteral("1") : copyValue);
    QCOMPARE(QFile::exists(scenePath), sceneWritten);
    if (sceneWritten) {
        CKvMonScene5* pCheck = NewScene();
        // Loading the file into a new scene shows that it can be read back, and the size proves
        // that the scene was laid out at the reference size and not at a print size.
        QCOMPARE(pCheck->LoadFile(scenePath, 0), 1);
        QCOMPARE(SceneSize(pCheck), QSize(3000, 2000));
        Release(pCheck);
    }
    // The first item has no keys: nothing of it is written.
    WriteOrderItemSettings(pScene, &work, 0);
    // The default "none" tells a key that is missing apart from one that was written with an empty
    // value.
    tool.ReadProfile(QStringLiteral("Job1"), QStringLiteral("SaveKVS1"), value, QStringLiteral("none"), xml);
    QCOMPARE(value, QStringLiteral("none"));
    Release(pScene);
}

void TestStationPages::jobNames()
{
    MINILAB_WORK_INFO work;
    work.pItemList = NewList();
    QVERIFY(work.pItemList);
    work.pItemList->AddFile(m_small);
    // This entry ends at item 5 and so covers item 0. BuildItemPath() takes the template from
    // here, while BuildJobName() gets the same path as its argument.
    MINILAB_FUN_TEMPLATE range;
    range.iLastItem = 5;
    range.strTemplatePath = QStringLiteral("C:/a/b/c/d/e/f.kvs");
    work.lstFunTemplates << range;
    // The path argument stands for the item's template: the same key as
    // the saved-picture logs' rule.
    QCOMPARE(BuildJobName(&work, 0, QStringLiteral("C:/a/b/c/d/e/f.kvs")), m_small + QStringLiteral("/c_d_e_f.kvs"));
    QCOMPARE(BuildJobName(&work, 0, QStringLiteral("C:/a/b/c/d/e/f.kvs")), BuildItemPath(&work, 0));
    // Backslashes have to give the same key as slashes, or one template would get two names.
    QCOMPARE(BuildJobName(&work, 0, QStringLiteral("C:\\a\\b\\c\\d\\e\\f.kvs")), BuildItemPath(&work, 0));
    // This path has six parts and no file suffix, and it adds nothing: the name is the picture's
    // path alone.
    QCOMPARE(BuildJobName(&work, 0, QStringLiteral("a/b/c/d/e/f")), m_small);
    work.lstFunTemplates.clear();
    work.strIDTemplate = QStringLiteral("/s/t/u/v/w/x/y/z.kvs");
    // With no path given and no template entries left, strIDTemplate supplies the name. The first
    // three folders s, t and u are dropped and the other parts are joined by underscores, just as
    // C:, a and b were dropped above.
    QCOMPARE(BuildJobName(&work, 0, QString()), m_small + QStringLiteral("/v_w_x_y_z.kvs"));
    QVERIFY(BuildJobName(nullptr, 0, QString()).isEmpty());
}

QTEST_MAIN(TestStationPages)
#include "tst_station_pages.moc"
