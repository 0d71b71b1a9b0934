// The scene's reference lines and conditions, lengths, fixed layers,
// effect forwarding, red-eye layers, effect previews, sub-scene layout and
// masks, and the frame conversion, through the plug-in interface.

#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "SceneIoFixtures.h"
#include "TestSupport.h"

#include <QBitmap>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns a document the caller must release, or null when the class could not be created. AddDoc
// takes over that duty, so the two are usually nested in one call.
CKvBmpDoc5* NewBmp(int iW, int iH, QColor color = Qt::red)
{
    CKvBmpDoc5* p = Create<CKvBmpDoc5>("CKvBmpDoc5");
    if (p) {
        QImage image(iW, iH, QImage::Format_RGB32);
        image.fill(color);
        p->CreateFromImage(&image);
    }
    return p;
}

// Gives up the caller's reference whether or not the scene took the document, so pDoc must not be
// used after this call. The result is AddLayerDoc's own, which the tests compare with 1.
template <class T>
int AddDoc(CKvMonScene5* p, T* pDoc, double dX, double dY, double dW, double dH, unsigned char bType,
           uint32_t lUI = 8, uint32_t lStyle = 0)
{
    const int iRet = p->AddLayerDoc(dX, dY, dW, dH, 0, bType, pDoc, lUI, lStyle, QString(), 0);
    Release(pDoc);
    return iRet;
}

// Returns the full path, or an empty string when the picture could not be saved. An existing file
// of the same name is overwritten, which garnishSizes relies on as it writes g.png again for each
// row.
QString WriteImage(const QTemporaryDir& dir, const QString& strName, int iW, int iH, QColor color)
{
    QImage image(iW, iH, QImage::Format_ARGB32);
    image.fill(color);
    const QString strPath = dir.filePath(strName);
    return image.save(strPath) ? strPath : QString();
}

// A filter of 0 counts the layers of every kind. The tests pass 0x08 for sub-scenes, 0x10 for
// garnishes and 0x20 for photos made from a QImage.
int LayerCount(CKvMonScene5* p, uint32_t lFilter = 0)
{
    int n = 0;
    tagKV_LAYER_INFO* pList = nullptr;
    p->GetLayersInfo(lFilter, &pList);
    for (tagKV_LAYER_INFO* i = pList; i; i = i->pNextKV_LAYER_INFO)
        ++n;
    // An empty scene leaves the list null, and then there is nothing to give back.
    if (pList)
        p->ReleaseLayersInfo(pList);
    return n;
}

// Returns the layer's handle, not the list node, so it stays usable after the list is released.
// When several layers share the type, the first in list order wins; null means there is none.
void* LayerOfType(CKvMonScene5* p, unsigned char bDocType)
{
    void* pFound = nullptr;
    tagKV_LAYER_INFO* pList = nullptr;
    p->GetLayersInfo(0, &pList);
    for (tagKV_LAYER_INFO* i = pList; i && !pFound; i = i->pNextKV_LAYER_INFO)
        if (i->bDocType == bDocType)
            pFound = i->pLayer;
    if (pList)
        p->ReleaseLayersInfo(pList);
    return pFound;
}

} // namespace

// Each test builds its own scenes and releases them at its end. Only the temporary folder and the
// message recorder are shared, so files written by different tests need different names.
class TestSceneParts : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Lives from initTestCase to cleanupTestCase, and init() empties it before each test and each
    // data row, so a message count covers the current run only.
    tessel::test::MessageRecorderScope* m_pRecorder = nullptr;

private slots:
    void initTestCase() { m_pRecorder = new tessel::test::MessageRecorderScope; }
    void cleanupTestCase() { delete m_pRecorder; }
    void init() { m_pRecorder->clear(); }

    // Resolution unit 0 is per inch and 1 per centimetre; length type 0 is pixels, 1 inches and 2
    // centimetres. For example, 2.54 cm at 300 per inch is one inch, so 300 pixels, and one inch
    // at 100 per centimetre is 254.
    void lengthPixel_data()
    {
        QTest::addColumn<float>("resolution");
        QTest::addColumn<int>("resUnit");
        QTest::addColumn<int>("lengthType");
        QTest::addColumn<float>("length");
        QTest::addColumn<float>("pixels");
        QTest::newRow("inches at dpi") << 300.0f << 0 << 1 << 2.0f << 600.0f;
        QTest::newRow("cm at dpi") << 300.0f << 0 << 2 << 2.54f << 300.0f;
        QTest::newRow("cm at dpcm") << 118.0f << 1 << 2 << 10.0f << 1180.0f;
        QTest::newRow("inches at dpcm") << 100.0f << 1 << 1 << 1.0f << 254.0f;
        // An unknown length type or resolution unit gives 0 pixels, not a negative error code.
        QTest::newRow("bad type") << 300.0f << 0 << 3 << 5.0f << 0.0f;
        QTest::newRow("bad unit") << 300.0f << 2 << 1 << 5.0f << 0.0f;
        // A length already in pixels comes back as it is, fraction included, whatever the
        // resolution.
        QTest::newRow("pixels at dpi") << 300.0f << 0 << 0 << 17.5f << 17.5f;
        QTest::newRow("pixels at dpcm") << 1.0f << 1 << 0 << 17.5f << 17.5f;
    }
    // An empty scene is enough, since the resolution and the length are both passed in. QCOMPARE
    // on floats allows a tiny relative error, which the centimetre conversions may need.
    void lengthPixel()
    {
        QFETCH(float, resolution);
        QFETCH(int, resUnit);
        QFETCH(int, lengthType);
        QFETCH(float, length);
        QFETCH(float, pixels);
        CKvMonScene5* p = NewScene(0, 0);
        QCOMPARE(p->GetLengthPixel(resolution, uchar(resUnit), uchar(lengthType), length), pixels);
        Release(p);
    }

    // Follows three lines through adding, changing and deleting. The calls return 1 when something
    // was done, 0 when nothing changed and -2 for an index that does not exist; the signal is
    // expected only with a 1.
    void referenceLines()
    {
        CKvMonScene5* p = NewScene(1800, 1200);
        QSignalSpy spy(p, SIGNAL(ReferenceLineChanged()));
        QCOMPARE(p->AddReferenceLine(0, 1, 1.5f), 1);
        // The unit differs from the first line's, yet the line is refused: adding compares type
        // and number only, without converting the position.
        QCOMPARE(p->AddReferenceLine(0, 2, 1.5f), 0); // same type and position
        QCOMPARE(p->AddReferenceLine(1, 0, 10.0f), 1);
        QCOMPARE(p->AddReferenceLine(0, 0, 20.0f), 1);
        QCOMPARE(spy.count(), 3);
        // These are the line's present values, so nothing changes and no signal is sent. Unlike
        // adding, modifying does look at the unit: the next call differs only there and succeeds.
        QCOMPARE(p->ModifyReferenceLine(0, 0, 1, 1.5f), 0);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(p->ModifyReferenceLine(0, 0, 2, 1.5f), 1);
        QCOMPARE(spy.count(), 4);
        // Outputs the caller does not want may be null.
        QCOMPARE(p->GetReferenceLineInfo(0, nullptr, nullptr, nullptr), 1);
        QCOMPARE(p->DeleteReferenceLine(3), -2);
        // Later lines move down one place: the line at 10 goes from index 1 to 0 and the one at 20
        // from 2 to 1, which leaves index 2 out of range.
        QCOMPARE(p->DeleteReferenceLine(0), 1);
        unsigned char bType = 9, bUnit = 9;
        float fPos = 0;
        QCOMPARE(p->GetReferenceLineInfo(0, &bType, &bUnit, &fPos), 1);
        QCOMPARE(fPos, 10.0f);
        QCOMPARE(p->GetReferenceLineInfo(1, &bType, &bUnit, &fPos), 1);
        QCOMPARE(fPos, 20.0f);
        QCOMPARE(p->GetReferenceLineInfo(2, &bType, &bUnit, &fPos), -2);
        QCOMPARE(p->DeleteAllReferenceLine(), 1);
        QCOMPARE(p->DeleteAllReferenceLine(), 0);
        QCOMPARE(int(p->GetReferenceLineNo()), 0);
        Release(p);
    }

    // Conditions are read back by type through GetReferenceCondition, but modified, deleted and
    // described by index. The order in which they are added below therefore matters.
    void referenceConditions()
    {
        CKvMonScene5* p = NewScene(600, 800);
        QSignalSpy spy(p, SIGNAL(ReferenceConditionChanged()));
        unsigned char bCond = 77;
        int32_t lMin = 5, lMax = 5;
        QCOMPARE(p->GetReferenceCondition(1, &bCond, &lMin, &lMax), -2);
        QCOMPARE(int(bCond), 77); // untouched
        p->AddReferenceCondition(1, 3, 2, 0, 3.5f, 3.0f);
        QCOMPARE(spy.count(), 1);
        // The scene holds one condition per type: the second of type 1 is refused although its
        // values differ.
        QCOMPARE(p->AddReferenceCondition(1, 3, 1, 0, 1.0f, 0.5f), 0);
        QCOMPARE(p->GetReferenceCondition(1, &bCond, &lMin, &lMax), 1);
        QCOMPARE(int(bCond), 3);
        // Centimetres become whole pixels at 300 per inch: 3.5 / 2.54 * 300 is 413.4, kept as 413,
        // and 3.0 gives 354.3, kept as 354.
        QCOMPARE(lMax, 413);
        QCOMPARE(lMin, 354);
        // Type 0 is not converted, even with the centimetre unit passed: 7.9 and 2.2 just lose
        // their fractions and read back as 7 and 2.
        p->AddReferenceCondition(0, 6, 2, 0, 7.9f, 2.2f); // plain numbers
        QCOMPARE(p->GetReferenceCondition(0, &bCond, &lMin, &lMax), 1);
        QCOMPARE(lMax, 7);
        QCOMPARE(lMin, 2);
        // Index 0 exists, so the -2 comes from the null outputs, which GetReferenceLineInfo would
        // have accepted.
        QCOMPARE(p->GetReferenceConditionInfo(0, &bCond, &bCond, &bCond, &bCond, nullptr, nullptr), -2);
        QCOMPARE(p->ModifyReferenceCondition(5, 0, 0, 0, 0, 0, 0), -2);
        // Same values as the condition at index 0 already has, so 0 for no change.
        QCOMPARE(p->ModifyReferenceCondition(0, 1, 3, 2, 0, 3.5f, 3.0f), 0);
        QCOMPARE(p->DeleteReferenceCondition(1), 1);
        QCOMPARE(int(p->GetReferenceConditionNo()), 1);

        // Without the auto-fit plug-in the check fails, the condition stays.
        QTemporaryDir empty;
        // An empty working folder makes sure that no plug-in can be found there.
        p->SetWorkingFolder(empty.path());
        spy.clear();
        // The -1 reports the failed check only. The condition is stored and signalled all the
        // same, so a caller must not take -1 to mean that nothing was added.
        QCOMPARE(p->AddReferenceCondition(2, 1, 0, 0, 300.0f, 200.0f), -1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(p->GetReferenceConditionNo()), 2);
        QVERIFY(m_pRecorder->count() >= 1); // the loader's own message
        QCOMPARE(p->DeleteAllReferenceCondition(), 1);
        QCOMPARE(p->DeleteAllReferenceCondition(), 0);
        Release(p);
    }

    // Loading extends the conditions the scene holds.
    void loadingExtendsConditions()
    {
        CKvMonScene5* p = NewScene(600, 800);
        p->AddReferenceCondition(2, 1, 0, 0, 300.0f, 200.0f);
        QCOMPARE(p->SaveFile(m_dir.filePath("cond.kvs"), false, 0, false, false, 0), 1);
        CKvMonScene5* q = NewScene(600, 800);
        // Types 0 and 1 keep clear of the saved type 2, as a type is held only once. Two held plus
        // one loaded make three; a load that replaced them would leave one.
        q->AddReferenceCondition(0, 1, 0, 0, 10.0f, 5.0f);
        q->AddReferenceCondition(1, 1, 0, 0, 10.0f, 5.0f);
        QCOMPARE(q->LoadFile(m_dir.filePath("cond.kvs"), 0), 1);
        QCOMPARE(int(q->GetReferenceConditionNo()), 3);
        Release(p);
        Release(q);
    }

    // A scene has one foreground and one background layer, and adding another picture refills the
    // layer in place. The photo goes in first, so the foreground is layer 2 and the background
    // layer 3.
    void foregroundAndBackground()
    {
        const QString strA = WriteImage(m_dir, "fa.png", 60, 40, Qt::red);
        const QString strB = WriteImage(m_dir, "fb.png", 30, 30, Qt::blue);
        CKvMonScene5* p = NewScene(1800, 1200);
        QCOMPARE(AddDoc(p, NewBmp(50, 50), 900, 600, 400, 400, 7), 1);
        QCOMPARE(p->AddForegroundImage(strA, 2, 0, true), 1);
        void* pFore = p->GetLayer(2);
        QVERIFY(pFore);
        uint32_t lId = 0, lId2 = 0;
        QCOMPARE(p->GetLayerID(pFore, &lId), 1);
        // Handle, ID and layer count must all survive the refill, so handles kept by a caller stay
        // good.
        QCOMPARE(p->AddForegroundImage(strB, 2, 0, true), 1);
        QCOMPARE(p->GetLayer(2), pFore);
        QCOMPARE(p->GetLayerID(pFore, &lId2), 1);
        QCOMPARE(lId2, lId);
        QCOMPARE(LayerCount(p), 2);
        uint32_t lStyle = 0;
        QCOMPARE(p->GetLayerStyle(pFore, &lStyle), 1);
        QCOMPARE(lStyle, 1u);

        QCOMPARE(p->AddBackgroundImage(strA, 2, 0, true), 1);
        void* pBack = p->GetLayer(3);
        QVERIFY(pBack);
        unsigned char sharpen[16] = {1};
        // The sharpening serves as a marker: refilling with false as the last argument keeps the
        // layer's effects, and refilling with true clears them.
        QCOMPARE(p->SetLayerIP(pBack, IP_SHARPEN, sharpen, sizeof(sharpen)), 1);
        bool boHas = false;
        QCOMPARE(p->AddBackgroundImage(strB, 2, 0, false), 1);
        QCOMPARE(p->HasLayerIP(pBack, IP_SHARPEN, &boHas), 1);
        QVERIFY(boHas);
        QCOMPARE(p->AddBackgroundImage(strA, 2, 0, true), 1);
        QCOMPARE(p->HasLayerIP(pBack, IP_SHARPEN, &boHas), 1);
        QVERIFY(!boHas);
        // Any result but 1 will do for a missing file; what counts is that no layer is added.
        QCOMPARE(p->AddForegroundImage(m_dir.filePath("missing.png"), 2, 0, true) == 1, false);
        QCOMPARE(LayerCount(p), 3);
        Release(p);
    }

    // The size given to AddGarnish is that of the longer side, and the other follows the picture's
    // proportions: 400 x 200 at 100 becomes 100 x 50.
    void garnishSizes_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSizeF>("layer");
        QTest::newRow("wide") << QSize(400, 200) << QSizeF(100, 50);
        QTest::newRow("tall") << QSize(200, 400) << QSizeF(50, 100);
        QTest::newRow("square") << QSize(300, 300) << QSizeF(100, 100);
    }
    void garnishSizes()
    {
        QFETCH(QSize, image);
        QFETCH(QSizeF, layer);
        const QString strFile = WriteImage(m_dir, "g.png", image.width(), image.height(), Qt::green);
        CKvMonScene5* p = NewScene(1800, 1200);
        QCOMPARE(p->AddGarnish(strFile, 500, 500, 100, 0, false, 8), 1);
        QCOMPARE(p->AddGarnish(strFile, 600, 500, 100, 0, true, 8), 1);
        QCOMPARE(LayerCount(p, 0x10), 2);
        // Two garnishes were added, but only the one that comes first in the list is measured.
        void* pLayer = LayerOfType(p, 5);
        double dX, dY, dW, dH;
        float fA;
        QCOMPARE(p->GetLayerPosInfo(pLayer, &dX, &dY, &dW, &dH, &fA), 1);
        QCOMPARE(QSizeF(dW, dH), layer);
        Release(p);
    }

    // With a null layer the call fills the scene's photo, making it if there is none. A null
    // pointer and an empty QImage are both refused with -2.
    void photoFromMemory()
    {
        CKvMonScene5* p = NewScene(1800, 1200);
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QCOMPARE(p->CreateImageFromQImage(nullptr, nullptr, 2, 0, 0, 0, 8, QString(), 0), -2);
        QImage none;
        QCOMPARE(p->CreateImageFromQImage(nullptr, &none, 2, 0, 0, 0, 8, QString(), 0), -2);
        QCOMPARE(p->CreateImageFromQImage(nullptr, &image, 2, 0, 0, 0, 8, QString(), 0), 1);
        QCOMPARE(LayerCount(p, 0x20), 1);
        QImage other(60, 90, QImage::Format_RGB32);
        other.fill(Qt::black);
        QCOMPARE(p->CreateImageFromQImage(nullptr, &other, 2, 0, 0, 0, 8, QString(), 0), 1);
        QCOMPARE(LayerCount(p, 0x20), 1); // refilled
        uint32_t lW = 0, lH = 0;
        QCOMPARE(p->GetLayerOrgSize(p->GetLayer(1), &lW, &lH), 1);
        QCOMPARE(QSize(int(lW), int(lH)), QSize(60, 90));
        // With a layer as the first argument the same call adds a second photo and does not refill
        // the first.
        QCOMPARE(p->CreateImageFromQImage(p->GetLayer(1), &other, 2, 0, 0, 0, 8, QString(), 0), 1);
        QCOMPARE(LayerCount(p, 0x20), 2);

        const QString strFile = WriteImage(m_dir, "fast.png", 400, 300, Qt::yellow);
        // Clears the scene so that GetLayer(1) below can only be the photo read from the file.
        p->DeleteAllLayer();
        {
            // The spy's arguments hold types of the scene library: it goes first.
            QSignalSpy spy(p, SIGNAL(SubSceneContentChanged(CKvMonScene5*)));
            QCOMPARE(p->FastReadImageFile(nullptr, strFile, 2, 100, 0, 0, 8, QString(), 0), 1);
            QCOMPARE(spy.count(), 1);
        }
        QCOMPARE(p->GetLayerOrgSize(p->GetLayer(1), &lW, &lH), 1);
        // Only an upper limit: the reader may report the file's own 400 x 300 or a reduced size.
        QVERIFY(qMax(lW, lH) <= 400u);
        Release(p);
    }

    // Effects reach layers that hold a bitmap. Text and sub-scene layers refuse them with -2, yet
    // ClearAllIP on those returns 1, as there is nothing to clear.
    void effectForwarding()
    {
        CKvMonScene5* p = NewScene(1800, 1200);
        unsigned char param[16] = {2};
        QCOMPARE(p->SetLayerIP(nullptr, IP_SHARPEN, param, sizeof(param)), -2); // no work layer
        CKVTextDoc5* pText = Create<CKVTextDoc5>("CKvTextDoc5");
        QCOMPARE(AddDoc(p, pText, 300, 300, 200, 50, 2), 1);
        void* pTextLayer = LayerOfType(p, 2);
        QCOMPARE(p->SetLayerIP(pTextLayer, IP_SHARPEN, param, sizeof(param)), -2);
        QCOMPARE(p->ClearAllIP(pTextLayer), 1);
        QCOMPARE(AddDoc(p, NewBmp(40, 40), 500, 500, 40, 40, 5), 1);
        void* pGarnish = LayerOfType(p, 5);
        QCOMPARE(p->SetLayerIP(pGarnish, IP_SHARPEN, param, sizeof(param)), 1);
        bool boHas = false;
        QCOMPARE(p->HasLayerIP(pGarnish, IP_SHARPEN, &boHas), 1);
        QVERIFY(boHas);
        QCOMPARE(p->ClearAllIP(pGarnish), 1);
        QCOMPARE(p->HasLayerIP(pGarnish, IP_SHARPEN, &boHas), 1);
        QVERIFY(!boHas);
        CKvMonScene5* pSub = NewScene(100, 100);
        QCOMPARE(p->AddSubScene(0, 0, 100, 100, pSub, 8, false), 1);
        Release(pSub);
        void* pSubLayer = LayerOfType(p, 4);
        QCOMPARE(p->SetLayerIP(pSubLayer, IP_SHARPEN, param, sizeof(param)), -2);
        QCOMPARE(p->ClearAllIP(pSubLayer), 1);
        uint32_t lStyle = 9;
        QCOMPARE(p->GetLayerStyle(pSubLayer, &lStyle), 1);
        QCOMPARE(lStyle, 0u);
        QCOMPARE(p->DeleteLayer(pGarnish), 1);
        // The scene has to notice that the handle is no longer one of its layers and answer -2 to
        // both calls.
        QCOMPARE(p->SetLayerIP(pGarnish, IP_SHARPEN, param, sizeof(param)), -2); // deleted handle
        QCOMPARE(p->ClearAllIP(pGarnish), -2);
        Release(p);
    }

    void redEyeLayers()
    {
        CKvMonScene5* p = NewScene(1800, 1200);
        QCOMPARE(AddDoc(p, NewBmp(200, 100), 900, 600, 400, 200, 7), 1);
        void* pPhoto = p->GetLayer(1);
        unsigned char redEye[68] = {1};
        QCOMPARE(p->ApplyRedEye(pPhoto, 800, 550, 0, 20, redEye), -2);
        QCOMPARE(p->ApplyRedEye(pPhoto, 800, 550, 20, 20, nullptr), -2);
        // Whether a correction is made on this plain red picture is left open. The test only asks
        // that the layer count agrees with the result: one layer after a 1, otherwise none.
        const int iRet = p->ApplyRedEye(pPhoto, 800, 550, 20, 20, redEye);
        unsigned char bCount = 9;
        QCOMPARE(p->GetRedEyeLayerCount(pPhoto, &bCount), 1);
        QCOMPARE(int(bCount), iRet == 1 ? 1 : 0);
        QCOMPARE(p->GetRedEyeLayerCount(pPhoto, nullptr), -2);
        // Returns 1 even if the call above made no layer to delete.
        QCOMPARE(p->DeleteRedEyeLayer(pPhoto), 1);
        QCOMPARE(p->GetRedEyeLayerCount(pPhoto, &bCount), 1);
        QCOMPARE(int(bCount), 0);
        Release(p);
    }

    // The longer side is fitted to the size asked for, so 400 x 300 at 80 becomes 80 x 60. A size
    // of 0 gives the picture's own size.
    void effectPreview_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("preview");
        QTest::newRow("landscape") << QSize(400, 300) << QSize(80, 60);
        QTest::newRow("square") << QSize(100, 100) << QSize(80, 80);
        QTest::newRow("portrait") << QSize(300, 400) << QSize(60, 80);
    }
    void effectPreview()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, preview);
        CKvMonScene5* p = NewScene(1800, 1200);
        QCOMPARE(AddDoc(p, NewBmp(image.width(), image.height()), 900, 600, 400, 300, 7), 1);
        QCOMPARE(p->GetImageLayerIPPixmap(p->GetLayer(1), 0, 80).size(), preview);
        QCOMPARE(p->GetImageLayerIPPixmap(p->GetLayer(1), 0, 0).size(), image);
        CKVTextDoc5* pText = Create<CKVTextDoc5>("CKvTextDoc5");
        QCOMPARE(AddDoc(p, pText, 300, 300, 200, 50, 2), 1);
        // A layer without a picture gives a 1 x 1 pixmap, not a null one.
        QCOMPARE(p->GetImageLayerIPPixmap(LayerOfType(p, 2), 0, 80).size(), QSize(1, 1));
        Release(p);
    }

    void subSceneLayout()
    {
        CKvMonScene5* p = NewScene(6, 4, 1);
        CKvMonScene5* a = NewScene(100, 100);
        CKvMonScene5* b = NewScene(100, 100);
        CKvMonScene5* c = NewScene(100, 100);
        QCOMPARE(p->AddSubScene(0, 0, 100, 100, a, 8, false), 1);
        QCOMPARE(p->AddSubScene(200, 0, 100, 100, b, 8, false), 1);
        QCOMPARE(p->AddSubScene(400, 0, 100, 100, c, 8, false), 1);
        // Adding the same scene again makes a new layer but no new index, so an index can stand
        // for several layers.
        QCOMPARE(p->AddSubScene(600, 0, 100, 100, a, 8, false), 1); // shares index 0
        // Removes b and closes the gap, so c moves from index 2 to 1. Three layers remain: two
        // showing a, and one showing c.
        QCOMPARE(p->DeleteSubScene(1), 1);
        QCOMPARE(LayerCount(p, 0x08), 3);
        CKvMonScene5* pSub = nullptr;
        QCOMPARE(p->GetSubScene(0, &pSub), 1);
        QCOMPARE(pSub, a);
        QCOMPARE(p->GetSubScene(1, &pSub), 1);
        QCOMPARE(pSub, c);
        QCOMPARE(p->DeleteSubScene(7), -2);

        // Position and size are in inches here. The sub-scene itself is resized as well as its
        // layer, so a reports 2 x 3 inches afterwards.
        QCOMPARE(p->MoveSubScene(0, 1, 1, 2, 3, 1), 1);
        double dW = 0, dH = 0;
        unsigned char bWU = 0, bHU = 0;
        a->GetMontWidthHeight(&dW, &dH, &bWU, &bHU);
        QCOMPARE(QSizeF(dW, dH), QSizeF(2, 3));
        QCOMPARE(int(bWU), 1);
        QCOMPARE(p->MoveSubScene(9, 1, 1, 2, 3, 1), -2);
        // The first item with index 0 from the head is the sharing one (it lies on top).
        bool boFound = false;
        tagKV_LAYER_INFO* pList = nullptr;
        p->GetLayersInfo(0x08, &pList);
        for (tagKV_LAYER_INFO* i = pList; i; i = i->pNextKV_LAYER_INFO) {
            double x, y, w, h;
            float f;
            p->GetLayerPosInfo(i->pLayer, &x, &y, &w, &h, &f);
            // Layers are placed by their centre. At 300 pixels per inch the left edge is at 300
            // and the width is 600, so the centre is at 600; the top is at 300 and the height is
            // 900, so it is at 750.
            if (QPointF(x, y) == QPointF(600, 750) && QSizeF(w, h) == QSizeF(600, 900))
                boFound = true;
        }
        p->ReleaseLayersInfo(pList);
        QVERIFY(boFound);

        QBitmap mask(10, 10);
        mask.fill(Qt::color1);
        QCOMPARE(p->GetSubSceneMask(0, nullptr, nullptr, nullptr), -2);
        QBitmap out(3, 3);
        // Without a mask the result is 0 and the caller's bitmap is left alone, hence the odd 3 x
        // 3 size to recognise it by.
        QCOMPARE(p->GetSubSceneMask(0, &out, nullptr, nullptr), 0);
        QCOMPARE(out.size(), QSize(3, 3));
        QCOMPARE(p->SetSubSceneMask(0, mask), 1);
        float fX = 0, fY = 0;
        QCOMPARE(p->GetSubSceneMask(0, &out, &fX, &fY), 1);
        QCOMPARE(out.size(), QSize(10, 10));
        QCOMPARE(fX, 1.0f);
        QCOMPARE(fY, 1.0f);
        QCOMPARE(p->SetSubSceneMask(5, mask), -2);
        QCOMPARE(p->DeleteSubSceneMask(0), 1);
        QCOMPARE(p->GetSubSceneMask(0, &out, &fX, &fY), 0);
        QCOMPARE(p->DeleteSubSceneMask(5), -2);
        // The test held its own references all along, so a, b and c could be compared and queried
        // after the scene took them, and b after its layer was deleted.
        Release(a);
        Release(b);
        Release(c);
        Release(p);
    }

    // Turns a half-transparent picture into a scene file and loads it into a second scene, so what
    // is checked comes from the file. Six by four inches at 300 per inch give the 1800 x 1200
    // scene.
    void frameConversion()
    {
        const QString strFrame = WriteImage(m_dir, "frame.png", 180, 120, QColor(0, 0, 255, 128));
        CKvMonScene5* p = NewScene(0, 0);
        const QString strOut = m_dir.filePath("frame.kvs");
        QCOMPARE(p->Transfer4ChannelImageAsFrame(300, 0, 6, 4, 1, 1, strFrame, strOut, 120), 1);
        CKvMonScene5* q = NewScene(0, 0);
        QCOMPARE(q->LoadFile(strOut, 0), 1);
        QCOMPARE(q->sceneRect(), QRectF(0, 0, 1800, 1200));
        QVERIFY(LayerOfType(q, 6));
        QCOMPARE(LayerCount(q, 0x08), 1);
        QImage thumb;
        QCOMPARE(q->GetThumbnail(strOut, &thumb), 1);
        QVERIFY(qMax(thumb.width(), thumb.height()) <= 120);
        uint32_t lSize = 0;
        void* pData = nullptr;
        bool boCopy = false;
        QVERIFY(q->GetUserData(0, &lSize, &pData, &boCopy) != 1);
        const QString strNone = m_dir.filePath("none.kvs");
        m_pRecorder->clear();
        // A missing picture fails with -1 before any output file is left behind.
        QCOMPARE(p->Transfer4ChannelImageAsFrame(300, 0, 6, 4, 1, 1, m_dir.filePath("absent.png"), strNone, 120), -1);
        QVERIFY(!QFile::exists(strNone));
        Release(p);
        Release(q);
    }
};

// The pixmaps and bitmaps used above need a GUI application object, which this macro creates. The
// moc file has to be included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSceneParts)
#include "tst_scene_parts.moc"
