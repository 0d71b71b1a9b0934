// Layer items, sub-scene items and the barcode document: placement, masks
// and their records.

#include "CKVTextDoc5.h"
#include "CKvMonItem.h"
#include "CMyMonWidget.h"
#include "KvFileFormat.h"
#include "SceneTestHelpers.h"

#include <QBitmap>
#include <QFile>
#include <QPainter>
#include <QRegion>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An item showing a fresh bitmap document of the given size; the item
// holds the only reference.
CKvMonItem* NewItem(int iW, int iH, double dX, double dY, double dW, double dH, float fAngle = 0,
                    const QString& strName = QString())
{
    // Every exit from here on must give back the reference NewBmp returned, or the document
    // outlives the test.
    CKvBmpDoc5* pDoc = NewBmp(iW, iH);
    if (!pDoc)
        return nullptr;
    CKvMonItem* pItem = new CKvMonItem(nullptr);
    // The folder is set before the layer is initialised; items that load a record use it to find
    // the document plug-ins.
    pItem->SetWorkingFolder(ProgramFolder());
    // Type 7 goes with a bitmap document, 2 with text and 8 with a barcode in the tests below. The
    // 1 near the end comes back from GetRibbonType after a save and load.
    const int iRet = pItem->InitialMonLayer(dX, dY, dW, dH, fAngle, 7, pDoc, 0, 0, strName, 1, 5);
    // Released before the result is looked at, so the failure path drops this reference too.
    Release(pDoc);
    if (iRet != 1) {
        delete pItem;
        return nullptr;
    }
    return pItem;
}

// Builds the mask through an image because QBitmap::fromImage turns dark pixels into set bits and
// light ones into clear bits. Set means inside the layer, so a 200 x 100 mask covers x from 0 to
// 99. An odd width gives the spare column to the clear half.
QBitmap HalfMask(int iW, int iH)
{
    // Left half set (black), right half clear.
    QImage image(iW, iH, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, iW / 2, iH, Qt::black);
    // The painter has to finish with the image before the image is converted.
    painter.end();
    return QBitmap::fromImage(image);
}

} // namespace

// Qt Test runs initTestCase first, then the other slots in the order they are declared, and feeds
// anglesNormalised one row at a time from its _data slot. The tests share nothing but the
// temporary folder, so each uses its own file names there and can be run alone.
class TestSceneItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void anglesNormalised_data();
    void anglesNormalised();
    void transformRotatesThenScales();
    void itemRecordLayout();
    void itemRecordRoundTrip();
    void itemRecordLoadLimit();
    void itemRecordFailures();
    void textLayerFollowsItsDocument();
    void barcodeDocument();
    void barcodeLayerRecord();
    void maskScales();
    void maskHitTest();
    void widgetRecordRoundTrip();
    void widgetFirstItemCarriesNestedScene();
    void widgetRecordFailures();

private:
    // Lives as long as the test object and removes the folder with all its record files when
    // destroyed.
    QTemporaryDir m_dir;
    QString Path(const char* psz) const { return m_dir.filePath(QString::fromLatin1(psz)); }
};

void TestSceneItems::initTestCase()
{
    // A failure in this slot makes Qt Test give up on the whole class, so a bad folder or plug-in
    // shows up once and not as a string of odd failures.
    QVERIFY(m_dir.isValid());
    CKvBmpDoc5* p = NewBmp(4, 4);
    QVERIFY2(p, "the bitmap document plug-in must be built");
    Release(p);
}

// The stored angle is the remainder after whole turns and keeps its sign: -370 gives -10, not 350.
// Angles within one turn, such as 359.5 and -45, pass through unchanged.
void TestSceneItems::anglesNormalised_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("stored");
    QTest::newRow("370") << 370.0f << 10.0f;
    QTest::newRow("-370") << -370.0f << -10.0f;
    QTest::newRow("720") << 720.0f << 0.0f;
    QTest::newRow("-360") << -360.0f << 0.0f;
    QTest::newRow("359.5") << 359.5f << 359.5f;
    QTest::newRow("-45") << -45.0f << -45.0f;
}

void TestSceneItems::anglesNormalised()
{
    QFETCH(float, angle);
    QFETCH(float, stored);
    CKvMonItem* pItem = NewItem(100, 50, 50, 50, 100, 50);
    QVERIFY(pItem);
    // Repeating the position the item already has reports 0, for no change. That makes the 1 on
    // the next line meaningful.
    QCOMPARE(pItem->SetLayerPosition(50, 50, 100, 50, 0), 0);
    // The rows 720 and -360 end at 0, the angle already stored, and must still return 1. A change
    // test made on the normalised angle would fail them.
    QCOMPARE(pItem->SetLayerPosition(50, 50, 100, 50, angle), 1);
    // Starts at a value no row expects, so a getter that leaves it alone is noticed. The outputs
    // that are not wanted are passed as null.
    float f = 1234;
    pItem->GetLayerPosition(nullptr, nullptr, nullptr, nullptr, &f);
    QCOMPARE(f, stored);
    delete pItem;
}

void TestSceneItems::transformRotatesThenScales()
{
    // 100 x 50 pixels shown at 200 x 50, turned by 90 degrees around (300, 200).
    CKvMonItem* pItem = NewItem(100, 50, 300, 200, 200, 50, 90);
    QVERIFY(pItem);
    // The pixels are stretched by 2 x 1 to 200 x 50 and then turned, which gives a box 50 wide and
    // 200 high. Stretching after the turn would give 100 x 100 instead. The small tolerances allow
    // for rounding in the rotation.
    const QRectF rc = pItem->sceneBoundingRect();
    QVERIFY(qAbs(rc.width() - 50) < 1e-6);
    QVERIFY(qAbs(rc.height() - 200) < 1e-6);
    QVERIFY((rc.center() - QPointF(300, 200)).manhattanLength() < 1e-6);
    // The original size is counted in document pixels, so neither the stretch nor the turn affects
    // it.
    QCOMPARE(pItem->GetOrgWidth(), 100);
    QCOMPARE(pItem->GetOrgHeight(), 50);
    // Moving keeps the shape; the box stays centred on the stored centre.
    QCOMPARE(pItem->SetLayerPosition(10, 20, 200, 50, 90), 1);
    QVERIFY((pItem->sceneBoundingRect().center() - QPointF(10, 20)).manhattanLength() < 1e-6);
    delete pItem;
}

// Pins down the byte layout of an item record: a 10-byte header, two tables with 8 bytes per tag,
// the name, then the nested document record. Files already saved depend on these positions.
void TestSceneItems::itemRecordLayout()
{
    struct Case { const char* pszName; int iTag1; };
    // A name adds two entries to the first table, hence 5 without and 7 with one.
    for (const Case& c : {Case{"", 5}, Case{"Ab", 7}}) {
        CKvMonItem* pItem = NewItem(8, 8, 10, 10, 8, 8, 0, QString::fromLatin1(c.pszName));
        QVERIFY(pItem);
        QFile f(Path("layout.kvs"));
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write("prefix"); // what was written before the record stays
        QCOMPARE(pItem->Save(&f, true, false), 1);
        f.seek(0);
        // Besides checking the prefix, this read leaves the file at byte 6, where the reader
        // expects the record to begin.
        QCOMPARE(f.read(6), QByteArray("prefix"));
        CKvFileRecordReader r(&f, KV_FILE_ID_MON_ITEM, KvFileMessages::MonItem());
        QCOMPARE(r.ReadRecord(), 1);
        QCOMPARE(int(r.Tag1Count()), c.iTag1);
        QCOMPARE(int(r.Tag2Count()), 7);
        // Without a name this is 6 + 10 + 96 = 112; with "Ab" it is 6 + 10 + 112 + 2 = 130. The
        // prefix is counted, so tag 13 holds a position in the file and not one relative to the
        // record.
        const int iDoc = 6 + 10 + 8 * (c.iTag1 + 7) + int(strlen(c.pszName));
        QCOMPARE(r.Tag1Value(13), iDoc);
        QVERIFY(r.CountBefore(11, 12) == (c.iTag1 == 7));
        f.seek(iDoc);
        CKvFileRecordReader doc(&f, KV_FILE_ID_BMP_DOC, KvFileMessages::ForPrefix("T"));
        QCOMPARE(doc.ReadHeader(), 1); // the document record starts there
        delete pItem;
    }
}

void TestSceneItems::itemRecordRoundTrip()
{
    CKvMonItem* pItem = NewItem(40, 20, 123.25, 77.5, 80.3, 40.1, 370, QString::fromUtf8("Ébène"));
    QVERIFY(pItem);
    // The reference point must survive the record, while the clip and the hidden state must not.
    // All three are set away from what a new item has, so that the checks after loading can tell.
    pItem->SetReferencePoint(QPointF(3.5, 4.25));
    pItem->SetClipPosition(1, 2, 3, 4, 5);
    pItem->setVisible(false);
    QFile f(Path("item.kvs"));
    QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(pItem->Save(&f, true, false), 1);
    f.seek(0);
    CKvMonItem loaded(nullptr);
    // Load creates the document from a plug-in in this folder, so it must be set before Load is
    // called.
    loaded.SetWorkingFolder(ProgramFolder());
    tessel::test::MessageRecorderScope rec;
    QCOMPARE(loaded.Load(&f, 42, 0, QString(), 0), 1);
    QCOMPARE(rec.count(), 0);
    double x, y, w, h;
    float a;
    loaded.GetLayerPosition(&x, &y, &w, &h, &a);
    // 123.25 is exact as a float, but 80.3 and 40.1 are not. Comparing those with the plain double
    // would fail, since QCOMPARE is far stricter on doubles than float precision allows.
    QCOMPARE(x, double(123.25f));
    QCOMPARE(w, double(80.3f)); // doubles come back with float precision
    QCOMPARE(h, double(40.1f));
    QCOMPARE(a, 370.0f); // stored as given; only placing normalises
    QCOMPARE(loaded.GetName(), QString::fromUtf8("Ébène"));
    // The layer ID is the one handed to Load, not one read from the record.
    QCOMPARE(loaded.GetLayerID(), 42u);
    QCOMPARE(int(loaded.GetDocType()), 7);
    QCOMPARE(int(loaded.GetRibbonType()), 1);
    QPointF ref;
    loaded.GetReferencePoint(&ref);
    QCOMPARE(ref, QPointF(3.5, 4.25));
    QCOMPARE(loaded.GetOrgWidth(), 40);
    QCOMPARE(loaded.GetOrgHeight(), 20);
    double cx, cy, cw, ch;
    float ca;
    // A result of 0 means no clip is set, so the output variables are not looked at.
    QCOMPARE(loaded.GetClipPosition(&cx, &cy, &cw, &ch, &ca), 0); // clips are not stored
    QVERIFY(loaded.isVisible());
    delete pItem;
}

void TestSceneItems::itemRecordLoadLimit()
{
    // With bit 0 the document reads its image down to the layer's size:
    // 600.7 x 400 gives a largest side of 600.
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(Qt::green);
    // The record will hold this path, so the picture must still be in place when the item is
    // loaded.
    const QString strImage = Path("limit.png");
    QVERIFY(image.save(strImage));
    CKvBmpDoc5* pDoc = NewBmp(1, 1);
    QCOMPARE(pDoc->ReadBmapFromImgFile(strImage, 0, 1), 1);
    CKvMonItem* pItem = new CKvMonItem(nullptr);
    QCOMPARE(pItem->InitialMonLayer(500, 500, 600.7, 400, 0, 7, pDoc, 0, 0, QString(), 0, 1), 1);
    Release(pDoc);
    QFile f(Path("limit.kvs"));
    QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(pItem->Save(&f, false, false), 1); // the path, not the image
    delete pItem;
    f.seek(0);
    CKvMonItem loaded(nullptr);
    loaded.SetWorkingFolder(ProgramFolder());
    // The third argument carries the flag bits; bit 0 asks for the reduced image. The 1200 x 800
    // picture comes in at 600 x 400, as 600.7 is cut to a whole number.
    QCOMPARE(loaded.Load(&f, 1, 1, QString(), 0), 1);
    QCOMPARE(qMax(loaded.GetOrgWidth(), loaded.GetOrgHeight()), 600);
    double w = 0;
    loaded.GetLayerPosition(nullptr, nullptr, &w, nullptr, nullptr);
    // Reading fewer pixels must not change the size of the layer in the scene.
    QCOMPARE(w, double(600.7f));
}

void TestSceneItems::itemRecordFailures()
{
    // Width 0: refused without a message.
    CKvMonItem* pItem = NewItem(8, 8, 10, 10, 8, 8);
    QVERIFY(pItem);
    // Placing and saving both let a width of 0 through; it is Load that turns it down.
    pItem->SetLayerPosition(10, 10, 0, 8, 0);
    QFile f(Path("zero.kvs"));
    QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(pItem->Save(&f, true, false), 1);
    delete pItem;
    f.seek(0);
    {
        tessel::test::MessageRecorderScope rec;
        CKvMonItem loaded(nullptr);
        QCOMPARE(loaded.Load(&f, 1, 0, QString(), 0), -1);
        QCOMPARE(rec.count(), 0);
    }
    // A record of another kind, and a truncated one.
    f.seek(0);
    {
        tessel::test::MessageRecorderScope rec;
        CMyMonWidget w(0, 0, 1, 1);
        // The file holds an item record, so the widget's reader stops at the file ID and reports
        // it under the widget's own prefix.
        QCOMPARE(w.Load(&f, 0, QString(), 0), -1);
        QCOMPARE(rec.texts(), QStringList{"CKvMonWidget: File format error!"});
    }
    // Thirty bytes are the header, two whole tags and 4 bytes of a third. The first table has five
    // tags and would end at byte 50, so the reading stops inside it.
    f.resize(30);
    f.seek(0);
    {
        tessel::test::MessageRecorderScope rec;
        CKvMonItem loaded(nullptr);
        QCOMPARE(loaded.Load(&f, 1, 0, QString(), 0), -1);
        QCOMPARE(rec.texts(), QStringList{"CKvMonItem: Can't Read KV_FILE_TAG1!"});
    }
    // A document type without a document kind writes no document record.
    CKvMonItem none(nullptr);
    // Type 9 with a null document is accepted here; the lack of a document shows when the item is
    // saved.
    QCOMPARE(none.InitialMonLayer(5, 5, 10, 10, 0, 9, nullptr, 0, 0, QString(), 0, 1), 1);
    QFile g(Path("none.kvs"));
    QVERIFY(g.open(QIODevice::ReadWrite | QIODevice::Truncate));
    // Save returns 0 rather than 1, yet the header and both tables are in the file: 10 + 40 + 56 =
    // 106 bytes. Load then refuses such a record.
    QCOMPARE(none.Save(&g, false, false), 0);
    QCOMPARE(g.size(), qint64(10 + 5 * 8 + 7 * 8));
    g.seek(0);
    CKvMonItem back(nullptr);
    QCOMPARE(back.Load(&g, 1, 0, QString(), 0), -1);
    // A null device has its own result, distinct from the -1 of a failed load.
    QCOMPARE(none.Save(nullptr, false, false), -2);
}

void TestSceneItems::textLayerFollowsItsDocument()
{
    CKVTool5 tool;
    CKVTextDoc5* pText = static_cast<CKVTextDoc5*>(tool.CreateRZ7Class(ProgramFolder() + "/CKvTextDoc5"));
    if (!pText)
        QSKIP("the text document plug-in is not built");
    KV_TextDoc props;
    props.lFlags = KV_TEXTDOC_TEXT | KV_TEXTDOC_POINTSIZE;
    props.strText = "Hi";
    props.iPointSize = 20;
    pText->setProperty(&props);
    const QImage before = pText->getImage();
    QVERIFY(!before.isNull());
    CKvMonItem item(nullptr);
    // Shown at twice the pixel size, so the layer's scale is 2 in both directions. The new size
    // after the text change is worked out from this.
    QCOMPARE(item.InitialMonLayer(200, 100, before.width() * 2.0, before.height() * 2.0, 0, 2, pText, 0, 0,
                                  QString(), 0, 1),
             1);
    // The item keeps the document alive from here on, and the test reaches it through GetDoc.
    Release(pText);
    const QPointF ptPos = item.pos();
    // The spy must be in place before the text changes, or the signal would be lost.
    QSignalSpy spy(&item, SIGNAL(OnPixmapChange()));
    CKVTextDoc5* pDoc = static_cast<CKVTextDoc5*>(item.GetDoc());
    props.lFlags = KV_TEXTDOC_TEXT;
    props.strText = "Hi there, a longer text";
    pDoc->setProperty(&props);
    // One change of text must lead to one signal; a second would make listeners do their work
    // twice.
    QCOMPARE(spy.count(), 1);
    const QImage after = pDoc->getImage();
    QVERIFY(after.width() > before.width());
    double x, y, w, h;
    item.GetLayerPosition(&x, &y, &w, &h, nullptr);
    QVERIFY(qAbs(w - after.width() * 2.0) < 1e-6); // two scene units per pixel, as before
    QCOMPARE(QPointF(x, y), QPointF(200, 100));    // the stored centre stays
    QCOMPARE(item.pos(), ptPos);                    // and so does the item
    // Its record nests the text document's.
    QFile f(Path("text.kvs"));
    QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(item.Save(&f, false, false), 1);
    f.seek(0);
    CKvMonItem back(nullptr);
    back.SetWorkingFolder(ProgramFolder());
    QCOMPARE(back.Load(&f, 2, 0, QString(), 0), 1);
    QCOMPARE(int(back.GetDocType()), 2);
    KV_TextDoc got;
    got.lFlags = KV_TEXTDOC_TEXT;
    static_cast<CKVTextDoc5*>(back.GetDoc())->getProperty(&got);
    QCOMPARE(got.strText, QString("Hi there, a longer text"));
}

void TestSceneItems::barcodeDocument()
{
    CKVBarcode5* p = NewBarcode(QString());
    QVERIFY2(p, "the barcode plug-in must be built");
    // With no text there is nothing to encode, and the image is null rather than blank.
    QVERIFY(p->GetImage().isNull());
    QSignalSpy spy(p, SIGNAL(BarcodeContentChange()));
    QCOMPARE(p->SetBarcodeText("TESSEL-128"), 1);
    QCOMPARE(spy.count(), 1);
    // Setting the same text again reports 0, for no change.
    QCOMPARE(p->SetBarcodeText("TESSEL-128"), 0);
    const QImage image = p->GetImage();
    QVERIFY(!image.isNull());
    QCOMPARE(image.height(), 80);
    QCOMPARE(image.pixel(0, 40), qRgb(255, 255, 255)); // quiet zone
    // Code 128 asks for a quiet zone of 10 modules. At 2 pixels per module it covers columns 0 to
    // 19, so the first bar begins at column 20. Row 40 is halfway down the image.
    QCOMPARE(image.pixel(20, 40), qRgb(0, 0, 0));      // the start bar
    // Each module is 2 pixels wide by default, so the total width is even.
    QCOMPARE(image.width() % 2, 0);
    // Text outside Code 128 is refused and the old barcode stays.
    QCOMPARE(p->SetBarcodeText(QString::fromUtf8("写真")), -2);
    QCOMPARE(p->GetBarcodeText(), QString("TESSEL-128"));
    QCOMPARE(p->GetImage(), image);
    QCOMPARE(p->SetModuleWidth(0), -2);
    QCOMPARE(p->SetModuleWidth(3), 1);
    // Dividing by 2 gives the number of modules, exact because the width is even. An image of 200
    // pixels has 100 modules and becomes 300 pixels wide.
    QCOMPARE(p->GetImage().width(), image.width() / 2 * 3);
    // Its own record.
    QFile f(Path("barcode.kvs"));
    QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(p->Save(&f), 1);
    f.seek(0);
    CKVBarcode5* q = NewBarcode(QString());
    QCOMPARE(q->Load(&f), 1);
    QCOMPARE(q->GetBarcodeText(), QString("TESSEL-128"));
    // Equal images mean the module width of 3 was stored along with the text; a reader falling
    // back to 2 would give a narrower image.
    QCOMPARE(q->GetImage(), p->GetImage());
    f.seek(0);
    QFile g(Path("short.kvs"));
    QVERIFY(g.open(QIODevice::ReadWrite | QIODevice::Truncate));
    // Twelve bytes take in the header and the start of the first tag, so the header passes and the
    // first table fails.
    g.write(f.read(12));
    g.seek(0);
    tessel::test::MessageRecorderScope rec;
    QCOMPARE(q->Load(&g), -1);
    QCOMPARE(rec.texts(), QStringList{"CKVBarcode5: Can't Read KV_FILE_TAG1!"});
    Release(q);
    Release(p);
}

void TestSceneItems::barcodeLayerRecord()
{
    CKVBarcode5* p = NewBarcode("4711");
    CKvMonItem item(nullptr);
    QCOMPARE(item.InitialMonLayer(100, 50, 200, 80, 0, 8, p, 0, 0, QString("Code"), 0, 3), 1);
    Release(p);
    QFile f(Path("barlayer.kvs"));
    QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(item.Save(&f, false, false), 1);
    f.seek(0);
    CKvMonItem loaded(nullptr);
    loaded.SetWorkingFolder(ProgramFolder());
    QCOMPARE(loaded.Load(&f, 4, 0, QString(), 0), 1);
    CKVBarcode5* pLoaded = static_cast<CKVBarcode5*>(loaded.GetDoc());
    QCOMPARE(pLoaded->GetBarcodeText(), QString("4711"));
    // The original size comes from the image the loaded barcode draws, not from the 200 x 80
    // layer.
    QCOMPARE(loaded.GetOrgWidth(), pLoaded->GetImage().width());
    // Without the barcode plug-in in the working folder the layer fails.
    f.seek(0);
    // An existing but empty folder, so the record itself is fine and the failure comes from
    // creating the document.
    QTemporaryDir empty;
    CKvMonItem missing(nullptr);
    missing.SetWorkingFolder(empty.path());
    tessel::test::MessageRecorderScope rec;
    QCOMPARE(missing.Load(&f, 4, 0, QString(), 0), -1);
}

void TestSceneItems::maskScales()
{
    CMyMonWidget w(0, 0, 150.9, 400);
    // Null outputs are accepted, and 0 tells that there is no mask.
    QCOMPARE(w.GetMask(nullptr, nullptr, nullptr), 0);
    QCOMPARE(w.ScaleMask(), 0);
    QCOMPARE(w.SetMask(HalfMask(300, 200), 0.5f, 2.0f), 1);
    QVERIFY(w.GetRegion());
    // 300 x 200 at 0.5 x 2 is 150 x 400, and the set left half of that is 75 wide.
    QCOMPARE(w.GetRegion()->boundingRect(), QRect(0, 0, 75, 400));
    QBitmap mask;
    float fx = 0, fy = 0;
    QCOMPARE(w.GetMask(&mask, &fx, &fy), 1);
    // GetMask hands back the mask at its own size; the scaling is applied to the region alone.
    QCOMPARE(mask.size(), QSize(300, 200));
    QCOMPARE(fx, 0.5f);
    // Fitting the mask to 150.9 x 400.
    QCOMPARE(w.ScaleMask(), 1);
    w.GetMask(nullptr, &fx, &fy);
    // The factor becomes 150.9 / 300 = 0.503 without rounding, while the scaled mask is still 150
    // whole pixels wide. That is why the region below is the same as before.
    QCOMPARE(fx, float(150.9) / 300.0f);
    QCOMPARE(fy, 2.0f);
    const QRegion* pRegion = w.GetRegion();
    QCOMPARE(pRegion->boundingRect(), QRect(0, 0, 75, 400));
    QCOMPARE(w.ScaleMask(), 1);
    // Compares the pointers, not the contents: a repeated call must not build the region anew.
    QCOMPARE(w.GetRegion(), pRegion); // no size change: the region stays
    QCOMPARE(w.SetMask(Path("no-such-mask.png")), -1);
    // A mask file that cannot be read leaves the old mask in force.
    QVERIFY(w.GetRegion());
    QCOMPARE(w.DeleteMask(), 1);
    QVERIFY(!w.GetRegion());
}

void TestSceneItems::maskHitTest()
{
    CMyMonWidget w(100, 100, 200, 100);
    // The constructor takes the top left corner, so the layer spans x from 100 to 300 and y from
    // 100 to 200.
    QVERIFY(w.PointInLayer(QPointF(250, 150)));
    QVERIFY(!w.PointInLayer(QPointF(350, 150)));
    QCOMPARE(w.SetMask(HalfMask(200, 100), 1.0f, 1.0f), 1);
    // The point is moved into the layer's own coordinates first: 150 becomes column 50, which is
    // set, and 250 becomes column 150, which is clear.
    QVERIFY(w.PointInLayer(QPointF(150, 150)));
    QVERIFY(!w.PointInLayer(QPointF(250, 150))); // over a cleared pixel
}

void TestSceneItems::widgetRecordRoundTrip()
{
    CMyMonWidget w(10.25, 20, 100.5, 60);
    w.SetSubSceneInfo(false, 3);
    w.SetUIStyle(0x9);
    // The factors differ from an exact fit, which would be 2.5125 across, so the check after
    // loading shows that they are stored and not worked out again.
    w.SetMask(HalfMask(40, 20), 2.5f, 3.0f);
    QFile f(Path("widget.kvs"));
    QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(w.Save(&f, false, false), 1);
    f.seek(0);
    CKvFileRecordReader r(&f, KV_FILE_ID_MON_WIDGET, KvFileMessages::MonWidget());
    QCOMPARE(r.ReadRecord(), 1);
    // A plain widget record has 2 and 4 tags; the mask adds two to each table.
    QCOMPARE(int(r.Tag1Count()), 4);
    QCOMPARE(int(r.Tag2Count()), 6);
    // Tag 2 gives the place of a nested scene, which an item that is not the first does not write.
    QVERIFY(!r.HasTag1(2));
    QCOMPARE(r.Tag2Value(3), 10.25f);
    QCOMPARE(r.Tag2Value(5), 100.5f);
    f.seek(0);
    CMyMonWidget back(1, 1, 1, 1);
    QCOMPARE(back.Load(&f, 0, QString(), 0), 1);
    double x, y, dw, dh;
    back.GetLayerPosition(&x, &y, &dw, &dh);
    // The record holds the corner, 10.25 and 20, while GetLayerPosition gives the centre: 10.25 +
    // 100.5 / 2 = 60.5 and 20 + 60 / 2 = 50.
    QCOMPARE(QRectF(x, y, dw, dh), QRectF(60.5, 50, 100.5, 60));
    bool first = true;
    short idx = 0;
    // A marker that is never followed. GetSubSceneInfo has to overwrite it with null when there is
    // no scene, just as it has to clear the true above.
    CKvMonScene5* pScene = reinterpret_cast<CKvMonScene5*>(1);
    back.GetSubSceneInfo(&first, &idx, &pScene);
    QVERIFY(!first);
    QCOMPARE(int(idx), 3);
    QCOMPARE(pScene, nullptr);
    QCOMPARE(back.GetUIStyle(), 0x9u);
    QBitmap mask;
    float fx = 0, fy = 0;
    QCOMPARE(back.GetMask(&mask, &fx, &fy), 1);
    QCOMPARE(mask.size(), QSize(40, 20));
    QCOMPARE(QPointF(fx, fy), QPointF(2.5, 3.0));
    const QRect rcRegion = back.GetRegion()->boundingRect();
    QCOMPARE(rcRegion.left(), 0);
    QCOMPARE(rcRegion.height(), 60);
    QVERIFY(qAbs(rcRegion.width() - 50) <= 1); // smooth scaling may blur the edge
}

void TestSceneItems::widgetFirstItemCarriesNestedScene()
{
    CKvMonScene5* pNested = NewScene(100, 100);
    QVERIFY(pNested);
    // Two items show the same scene, and the third argument of SetScene marks the first. That one
    // writes the scene into its record, so the scene is not stored twice.
    CMyMonWidget first(0, 0, 100, 100);
    first.SetWorkingFolder(ProgramFolder());
    first.SetScene(pNested, 8, true, 0);
    CMyMonWidget second(200, 0, 100, 100);
    second.SetScene(pNested, 8, false, 0);
    Release(pNested); // the two items hold it now
    QFile f(Path("first.kvs"));
    QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    const int iFirst = first.Save(&f, false, false);
    if (iFirst == -2)
        QSKIP("the scene record is not built in this tree yet");
    QCOMPARE(iFirst, 1);
    // Save leaves the file at the end of what it wrote, nested scene included, so the next record
    // starts here.
    const qint64 iSecond = f.pos();
    QCOMPARE(second.Save(&f, false, false), 1);
    f.seek(0);
    CKvFileRecordReader r(&f, KV_FILE_ID_MON_WIDGET, KvFileMessages::MonWidget());
    QCOMPARE(r.ReadRecord(), 1);
    QCOMPARE(int(r.Tag1Count()), 3);
    // The scene record follows the tables directly: 10 + 24 + 32 = 66.
    QCOMPARE(r.Tag1Value(2), 10 + 3 * 8 + 4 * 8);
    f.seek(iSecond);
    CKvFileRecordReader r2(&f, KV_FILE_ID_MON_WIDGET, KvFileMessages::MonWidget());
    QCOMPARE(r2.ReadRecord(), 1);
    // Two tags are the plain record, without the tag for a nested scene.
    QCOMPARE(int(r2.Tag1Count()), 2);
    f.seek(0);
    CMyMonWidget back(1, 1, 1, 1);
    back.SetWorkingFolder(ProgramFolder());
    QCOMPARE(back.Load(&f, 0, QString(), 0), 1);
    CKvMonScene5* pLoaded = nullptr;
    bool boFirst = false;
    back.GetSubSceneInfo(&boFirst, nullptr, &pLoaded);
    QVERIFY(boFirst);
    QVERIFY(pLoaded);
    QCOMPARE(pLoaded->sceneRect(), QRectF(0, 0, 100, 100));

    // A first item without a nested scene writes a plain, consistent record.
    CMyMonWidget lonely(0, 0, 10, 10);
    QFile g(Path("lonely.kvs"));
    QVERIFY(g.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(lonely.Save(&g, false, false), 1);
    // 10 + 16 + 32 = 58 bytes. There is no tag for the scene either, so a reader is not sent to a
    // place where nothing was written.
    QCOMPARE(g.size(), qint64(10 + 2 * 8 + 4 * 8));
}

void TestSceneItems::widgetRecordFailures()
{
    CMyMonWidget w(0, 0, 0, 10);
    // Marked as not the first, so that no nested scene is involved and the zero width is the one
    // reason to refuse the record.
    w.SetSubSceneInfo(false, 0);
    QFile f(Path("wzero.kvs"));
    QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(w.Save(&f, false, false), 1);
    f.seek(0);
    // Records over both loads below, so the single text expected at the end also confirms that the
    // first load was silent.
    tessel::test::MessageRecorderScope rec;
    CMyMonWidget back(1, 1, 1, 1);
    QCOMPARE(back.Load(&f, 0, QString(), 0), -1);
    QCOMPARE(rec.count(), 0);
    f.resize(10 + 8 * 2 + 3);
    f.seek(0);
    QCOMPARE(back.Load(&f, 0, QString(), 0), -1);
    QCOMPARE(rec.texts(), QStringList{"MonScene: Can't Read KV_FILE_TAG1!"});
    QCOMPARE(back.Save(nullptr, false, false), -2);
}

// Starts a GUI application object, which QBitmap and the scene items need. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSceneItems)
#include "tst_scene_items.moc"
