// The montage scene through its virtual interface: geometry, stacking,
// placement, the work layer, sub-scenes, settings, thumbnails, handles and
// change signals.

#include "CKvMonItem.h"
#include "CMyMonWidget.h"
#include "SceneTestHelpers.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Follows pNext from the scene's head, so index 0 is the topmost layer and last() the bottom one.
// The entries are the scene's own nodes, so a list taken before a deletion may hold stale
// pointers.
QList<tagKV_SCENE_LAYER*> Layers(CKvMonScene5* p)
{
    QList<tagKV_SCENE_LAYER*> list;
    for (tagKV_SCENE_LAYER* n = p->m_pTopSceneLayer; n; n = n->pNext)
        list.append(n);
    return list;
}

// bType tells what pLayer points at: 0 is a CKvMonItem, anything else is taken for a CMyMonWidget.
// The casts are unchecked, so the handle must be a live node, not null.
double Z(void* pLayer)
{
    tagKV_SCENE_LAYER* n = static_cast<tagKV_SCENE_LAYER*>(pLayer);
    if (n->bType == 0)
        return static_cast<CKvMonItem*>(n->pLayer)->zValue();
    return static_cast<CMyMonWidget*>(n->pLayer)->zValue();
}

// The return code is dropped: when the scene writes no name, the empty string comes back and the
// caller's comparison fails.
QString Name(CKvMonScene5* p, void* pLayer)
{
    QString s;
    p->GetLayerName(pLayer, &s);
    return s;
}

// Adds a bitmap layer of the given kind; returns its handle.
void* AddBmp(CKvMonScene5* p, unsigned char bDocType, uint32_t lStyle, uint32_t lUI = 8, int iW = 100, int iH = 50,
             double dX = 900, double dY = 600, double dW = 100, double dH = 50, float fAngle = 0)
{
    // iW x iH is the picture in pixels, dW x dH the size it is shown at, and dX, dY its centre.
    // The defaults put a 100 x 50 picture at the middle of the default 1800 x 1200 scene.
    CKvBmpDoc5* pDoc = NewBmp(iW, iH);
    if (!pDoc)
        return nullptr;
    const int iRet = p->AddLayerDoc(dX, dY, dW, dH, fAngle, bDocType, pDoc, lUI, lStyle, QString(), 0);
    // The test's own reference goes whether or not the layer was added; an added layer keeps the
    // document alive by itself.
    Release(pDoc);
    // m_lLayerID names the layer added last, so it has to be turned into a handle before the next
    // insertion.
    return iRet == 1 ? p->GetLayerFromLayerID(p->m_lLayerID) : nullptr;
}

// Unlike in AddBmp, dL and dT are the left and top edges, not the centre. The caller keeps its
// reference to pSub and still has to release it.
void* AddSub(CKvMonScene5* p, CKvMonScene5* pSub, double dL, double dT, double dW, double dH, uint32_t lUI = 8,
             bool boAbove = false)
{
    const int iRet = p->AddSubScene(dL, dT, dW, dH, pSub, lUI, boAbove);
    return iRet == 1 ? p->GetLayerFromLayerID(p->m_lLayerID) : nullptr;
}

// Runs a function from a slot (signals are connected by name).
class CSlotRunner : public QObject
{
    Q_OBJECT
public:
    // The function usually captures the test's locals by reference, so the runner must not stay
    // connected once those are out of scope.
    explicit CSlotRunner(std::function<void()> fn) : m_fn(std::move(fn)) {}
public slots:
    // The unused QRectF is there because a connection by name needs a slot whose arguments match
    // the signal's.
    void RunRect(QRectF) { m_fn(); }

private:
    std::function<void()> m_fn;
};

} // namespace

// QtTest calls initTestCase first, then the other private slots in order of declaration; a slot
// ending in _data fills the rows for the test it is named after. The class has no fields, so the
// tests share nothing through it and each builds its own scenes. In the scene's return codes, 1 is
// done, 0 is nothing to do and -2 is a refused argument or handle.
class TestScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scenesOnSeveralThreads();
    void freshScene();
    void initialMontArguments_data();
    void initialMontArguments();
    void pixelSizes_data();
    void pixelSizes();
    void changeMontSize();
    void stackingAndNames();
    void stackingFixedLayers();
    void fitValues_data();
    void fitValues();
    void rotateSize_data();
    void rotateSize();
    void loopWorkLayer();
    void placementOperations();
    void readImageFile();
    void layersInfoAndLookup();
    void subSceneIndices();
    void subSceneStacking();
    void userData();
    void settings();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void thumbnailPalette();
    void thumbnailTintedSlots();
    void twentyFourBitLayerDrawsAsThirtyTwo();
    void drawMontage();
    void changeSignals();
    void deleteFromSlots();
    void gripsAndHitTests();
    void rotatedLayerGrips();
    void subSceneGrips();
    void changeLayerLevel();
    void attributesAndClips();
    void drawOrderFollowsLevels();
    void redEyeLayersFollowTheirImage();
};

// When a check fails here QtTest skips the remaining tests, so a plug-in that was not built is
// reported once, with its reason, instead of as a null pointer in test after test.
void TestScene::initTestCase()
{
    // A signal spy stores arguments by their registered type. SubSceneContentChanged carries this
    // pointer, so the name must be known before the first spy on that signal is made.
    qRegisterMetaType<CKvMonScene5*>("CKvMonScene5*");
    CKvMonScene5* p = NewScene();
    QVERIFY2(p, "the scene plug-in must be built");
    Release(p);
    CKvBmpDoc5* d = NewBmp(4, 4);
    QVERIFY2(d, "the bitmap document plug-in must be built");
    Release(d);
}

void TestScene::freshScene()
{
    // Width 0 leaves the scene without InitialMont, so the values below are those of the
    // constructor.
    CKvMonScene5* p = NewScene(0);
    double w = -1, h = -1;
    // The out-values start at numbers the scene should not report, so a getter that returns 1
    // without writing anything is noticed.
    unsigned char wu = 9, hu = 9, ru = 9;
    float r = 0;
    QCOMPARE(p->GetMontWidthHeight(&w, &h, &wu, &hu), 1);
    QCOMPARE(p->GetMontResoultion(&r, &ru), 1);
    QCOMPARE(w, 0.0);
    QCOMPARE(h, 0.0);
    QCOMPARE(int(wu), 0);
    QCOMPARE(int(hu), 0);
    QCOMPARE(r, 300.0f);
    QCOMPARE(int(ru), 0);
    // One null out-pointer among valid ones is enough for the whole call to be refused.
    QCOMPARE(p->GetMontWidthHeight(nullptr, &h, &wu, &hu), -2);
    QCOMPARE(p->GetMontResoultion(&r, nullptr), -2);
    QVERIFY(!p->HasAnyLayer());
    QCOMPARE(p->backgroundBrush().color(), QColor(Qt::white));
    QCOMPARE(p->SetMonName("Page"), 1);
    QCOMPARE(p->GetMonName(), QString("Page"));
    Release(p);
}

// Each row spoils one argument of an otherwise valid set-up of 6 x 4 inches at 300, so a failing
// row names the check concerned.
void TestScene::initialMontArguments_data()
{
    QTest::addColumn<float>("res");
    QTest::addColumn<int>("resUnit");
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<int>("wUnit");
    QTest::addColumn<int>("hUnit");
    QTest::newRow("zero resolution") << 0.0f << 0 << 6.0 << 4.0 << 1 << 1;
    QTest::newRow("negative width") << 300.0f << 0 << -6.0 << 4.0 << 1 << 1;
    QTest::newRow("zero height") << 300.0f << 0 << 6.0 << 0.0 << 1 << 1;
    // Resolution units in use are 0 (per inch) and 1 (per centimetre); lengths use 0 (pixel), 1
    // (inch) and 2 (centimetre). The unit rows therefore take the first value past each range.
    QTest::newRow("resolution unit 2") << 300.0f << 2 << 6.0 << 4.0 << 1 << 1;
    QTest::newRow("width unit 3") << 300.0f << 0 << 6.0 << 4.0 << 3 << 1;
    QTest::newRow("height unit 3") << 300.0f << 0 << 6.0 << 4.0 << 1 << 3;
}

void TestScene::initialMontArguments()
{
    QFETCH(float, res);
    QFETCH(int, resUnit);
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(int, wUnit);
    QFETCH(int, hUnit);
    CKvMonScene5* p = NewScene(0);
    QCOMPARE(p->InitialMont(res, uchar(resUnit), w, h, uchar(wUnit), uchar(hUnit)), -2);
    double dw = -1, dh = -1;
    unsigned char a, b;
    p->GetMontWidthHeight(&dw, &dh, &a, &b);
    // A refused call must leave no trace: the width still reads 0, and the valid call that follows
    // must still count as the first.
    QCOMPARE(dw, 0.0);
    // A valid set-up works once; the second keeps the first size.
    QCOMPARE(p->InitialMont(300, 0, 6, 4, 1, 1), 1);
    QCOMPARE(p->InitialMont(300, 0, 8, 10, 1, 1), 0);
    // 6 x 300 = 1800 and 4 x 300 = 1200. Had the second call been taken, the scene would measure
    // 2400 x 3000.
    QCOMPARE(p->sceneRect(), QRectF(0, 0, 1800, 1200));
    Release(p);
}

// Pixels are length times resolution, with 2.54 cm to the inch where the two units differ. The
// resolution is 300 in every row.
void TestScene::pixelSizes_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("resUnit");
    QTest::addColumn<double>("pw");
    QTest::addColumn<double>("ph");
    QTest::newRow("inch at dpi") << 6.0 << 4.0 << 1 << 0 << 1800.0 << 1200.0;
    // 300 per centimetre is 762 per inch, so 6 x 762 = 4572 and 4 x 762 = 3048.
    QTest::newRow("inch at dpcm") << 6.0 << 4.0 << 1 << 1 << 4572.0 << 3048.0;
    // 15.24 / 2.54 = 6 inches and 10.16 / 2.54 = 4 inches, which gives the same pixels as the
    // first row.
    QTest::newRow("cm at dpi") << 15.24 << 10.16 << 2 << 0 << 1800.0 << 1200.0;
    QTest::newRow("cm at dpcm") << 10.0 << 5.0 << 2 << 1 << 3000.0 << 1500.0;
    // Pixel lengths are not converted, and the half pixel must not be rounded away.
    QTest::newRow("pixel") << 640.5 << 480.0 << 0 << 0 << 640.5 << 480.0;
}

void TestScene::pixelSizes()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(int, unit);
    QFETCH(int, resUnit);
    QFETCH(double, pw);
    QFETCH(double, ph);
    CKvMonScene5* p = NewScene(0);
    QCOMPARE(p->InitialMont(300, uchar(resUnit), w, h, uchar(unit), uchar(unit)), 1);
    // The factor 2.54 has no exact binary form, so the centimetre rows are compared with a
    // tolerance.
    QVERIFY(qAbs(p->sceneRect().width() - pw) < 1e-6);
    QVERIFY(qAbs(p->sceneRect().height() - ph) < 1e-6);
    Release(p);
}

void TestScene::changeMontSize()
{
    // The two layers start at different places, a at the centre (900, 600) and b at (100, 100),
    // which tells a common shift from a proportional move.
    CKvMonScene5* p = NewScene(1800, 1200);
    void* a = AddBmp(p, 7, 0);
    void* b = AddBmp(p, 5, 0, 8, 100, 50, 100, 100);
    QVERIFY(a && b);
    // Same size: 0, layers kept; with clearing: 0 and the layers gone.
    QCOMPARE(p->ChangeMontWidthHeight(1800, 1200, 0, 0, false, 0), 0);
    QVERIFY(p->HasAnyLayer());
    // Mode 4 is refused before anything is deleted.
    QCOMPARE(p->ChangeMontWidthHeight(2100, 1500, 0, 0, true, 4), -2);
    QVERIFY(p->HasAnyLayer());
    QCOMPARE(p->ChangeMontWidthHeight(2100, 1500, 0, 0, false, 0), 1);
    QCOMPARE(p->sceneRect(), QRectF(0, 0, 2100, 1500));
    double x, y, w, h;
    float f;
    QCOMPARE(p->GetLayerPosInfo(a, &x, &y, &w, &h, &f), 1);
    // In mode 0 the layers keep their distance from the middle. The montage grew by 300 both ways,
    // so each centre moves by 150: (900, 600) becomes (1050, 750).
    QCOMPARE(QPointF(x, y), QPointF(1050, 750));
    QCOMPARE(p->GetLayerPosInfo(b, &x, &y, &w, &h, &f), 1);
    // The same shift of 150 takes b from (100, 100) to (250, 250); scaling with the montage would
    // have given about (117, 125).
    QCOMPARE(QPointF(x, y), QPointF(250, 250));
    QCOMPARE(p->ChangeMontWidthHeight(2400, 1800, 0, 0, false, 2), 1);
    QCOMPARE(p->GetLayerPosInfo(b, &x, &y, &w, &h, &f), 1);
    // In mode 2 the layers keep their distance from the top-left corner. The montage grew by 300
    // again, and the shift of mode 0 would have given (400, 400).
    QCOMPARE(QPointF(x, y), QPointF(250, 250));
    QCOMPARE(p->ChangeMontWidthHeight(2400, 1800, 0, 0, true, 1), 0);
    QVERIFY(!p->HasAnyLayer());
    Release(p);
}

// Names and z values depend on what the scene already holds, so the order of the AddBmp calls is
// part of the test.
void TestScene::stackingAndNames()
{
    CKvMonScene5* p = NewScene();
    void* a = AddBmp(p, 7, 0);
    QCOMPARE(Z(a), 0.0);
    void* b = AddBmp(p, 7, 0);
    QCOMPARE(Z(b), 1.0);
    // The list runs from the top down, so the layer added last comes first.
    QCOMPARE(Layers(p), (QList<tagKV_SCENE_LAYER*>{static_cast<tagKV_SCENE_LAYER*>(b), static_cast<tagKV_SCENE_LAYER*>(a)}));
    QCOMPARE(Name(p, a), QString("Image1"));
    QCOMPARE(Name(p, b), QString("Image2"));
    QCOMPARE(p->GetLayer(0), b); // UI style 8: the newest is the work layer

    // Type 1 gets its role from the style: 0 is a picture-in-picture, 1 the foreground, 2 the
    // background.
    void* pip = AddBmp(p, 1, 0);
    QCOMPARE(Name(p, pip), QString("PIP1"));
    QCOMPARE(Name(p, AddBmp(p, 1, 0)), QString("PIP2"));
    void* fg = AddBmp(p, 1, 1);
    // The two PIP layers are counted in, hence the 3. The second half of the test, with no PIP
    // layer, expects the bare name.
    QCOMPARE(Name(p, fg), QString("Foreground3"));
    QCOMPARE(Name(p, AddBmp(p, 8 - 2, 0)), QString("e-Frame"));
    Release(p);

    // Foreground and background names without PIP layers; a second
    // foreground replaces the first.
    p = NewScene();
    void* fg1 = AddBmp(p, 1, 1);
    QCOMPARE(Name(p, fg1), QString("Foreground"));
    void* fg2 = AddBmp(p, 1, 1);
    QCOMPARE(Layers(p).size(), 1);
    // From here fg1 is a stale handle, which is why its name was read before fg2 was added.
    QCOMPARE(p->m_pTopSceneLayer, static_cast<tagKV_SCENE_LAYER*>(fg2));
    QCOMPARE(Name(p, AddBmp(p, 1, 2)), QString("Background"));
    QCOMPARE(Name(p, AddBmp(p, 2 + 3, 0)), QString("Garnish1"));
    Release(p);
}

// Checks the order kept from the top down: foreground, style-4 layers, frame template, ordinary
// layers, background. The expected indices and z values build on the layers added before, so no
// step can be moved or dropped alone.
void TestScene::stackingFixedLayers()
{
    CKvMonScene5* p = NewScene();
    void* a = AddBmp(p, 7, 0);
    void* b = AddBmp(p, 7, 0);
    void* c = AddBmp(p, 7, 0);
    // Background: below the last layer, with its z; the three rise by 1.
    void* bg = AddBmp(p, 1, 2);
    QCOMPARE(Layers(p).last(), static_cast<tagKV_SCENE_LAYER*>(bg));
    QCOMPARE(Z(bg), 0.0);
    QCOMPARE(Z(a), 1.0);
    QCOMPARE(Z(b), 2.0);
    QCOMPARE(Z(c), 3.0);
    // Foreground on top; an ordinary layer goes right below it.
    void* fg = AddBmp(p, 1, 1);
    QCOMPARE(Z(fg), 4.0);
    void* d = AddBmp(p, 7, 0);
    QCOMPARE(Layers(p).at(1), static_cast<tagKV_SCENE_LAYER*>(d));
    // A new layer takes the z of the layer it slips under and lifts that one: d gets 4, the
    // foreground goes from 4 to 5.
    QCOMPARE(Z(d), 4.0);
    QCOMPARE(Z(fg), 5.0);
    // Frame template below the foreground; ordinary layers below the frame,
    // with style 4 above it (still below the foreground).
    void* frame = AddBmp(p, 6, 0);
    QCOMPARE(Layers(p).at(1), static_cast<tagKV_SCENE_LAYER*>(frame));
    void* e = AddBmp(p, 7, 0);
    // The list now reads fg, frame, e, d, c, b, a, bg: a newer ordinary layer still goes above the
    // older ones.
    QCOMPARE(Layers(p).at(2), static_cast<tagKV_SCENE_LAYER*>(e));
    void* f = AddBmp(p, 7, 4);
    QCOMPARE(Layers(p).at(1), static_cast<tagKV_SCENE_LAYER*>(f));
    QCOMPARE(Layers(p).at(2), static_cast<tagKV_SCENE_LAYER*>(frame));
    // A second frame template replaces the first and goes below style-4 layers.
    void* frame2 = AddBmp(p, 6, 0);
    QVERIFY(!Layers(p).contains(static_cast<tagKV_SCENE_LAYER*>(frame)));
    // The list is now fg, f, frame2, e, d, c, b, a, bg. The new frame stands exactly where the old
    // one was.
    QCOMPARE(Layers(p).at(2), static_cast<tagKV_SCENE_LAYER*>(frame2));
    // The argument of GetLayer is a role, not a list index: 0 is the work layer, 2 the foreground,
    // 3 the background, 4 the frame template. 5 names none and gives null.
    QCOMPARE(p->GetLayer(2), fg);
    QCOMPARE(p->GetLayer(3), bg);
    QCOMPARE(p->GetLayer(4), frame2);
    QCOMPARE(p->GetLayer(5), nullptr);
    // z values follow the list order.
    const QList<tagKV_SCENE_LAYER*> list = Layers(p);
    // Asks for a strict fall from top to bottom, not for exact numbers, so a gap left by the
    // replaced frame would be accepted.
    for (int i = 1; i < list.size(); ++i)
        QVERIFY(Z(list[i - 1]) > Z(list[i]));
    Release(p);

    p = NewScene();
    QCOMPARE(p->GetLayer(1), nullptr);
    // Each call has one bad argument: no width, type 4 (the type sub-scene slots report), no
    // document, and 3 as the last value. The scene p merely serves as a non-null document pointer,
    // which a refused call has no reason to use.
    QCOMPARE(p->AddLayerDoc(0, 0, 0, 10, 0, 7, p, 0, 0, QString(), 0), -2);
    QCOMPARE(p->AddLayerDoc(0, 0, 10, 10, 0, 4, p, 0, 0, QString(), 0), -2);
    QCOMPARE(p->AddLayerDoc(0, 0, 10, 10, 0, 7, nullptr, 0, 0, QString(), 0), -2);
    QCOMPARE(p->AddLayerDoc(0, 0, 10, 10, 0, 7, p, 0, 0, QString(), 3), -2);
    Release(p);
}

// The expected size is that of the layer before it is turned, so rows at 90 degrees still give the
// longer side first.
void TestScene::fitValues_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("angle");
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    // A 300 x 200 image in a 180 x 120 montage.
    QTest::newRow("fit width") << 0 << 0.0f << 180.0 << 120.0;
    // Picture and montage are both 3:2, so without a turn the modes 0, 1, 3 and 4 agree. The rows
    // at 90 degrees tell them apart.
    QTest::newRow("fit height") << 1 << 0.0f << 180.0 << 120.0;
    // Stretch takes the montage's size whatever the angle is.
    QTest::newRow("stretch") << 2 << 45.0f << 180.0 << 120.0;
    QTest::newRow("cover") << 3 << 0.0f << 180.0 << 120.0;
    QTest::newRow("contain") << 4 << 0.0f << 180.0 << 120.0;
    QTest::newRow("original") << 5 << 0.0f << 300.0 << 200.0;
    // Turned by 90 degrees, the picture's height of 200 lies across the montage. It has to become
    // 180, a factor of 0.9, and 300 x 200 becomes 270 x 180.
    QTest::newRow("fit width at 90") << 0 << 90.0f << 270.0 << 180.0;
    // Here the picture's width of 300 stands upright and has to become 120, a factor of 0.4, which
    // gives 120 x 80.
    QTest::newRow("fit height at 90") << 1 << 90.0f << 120.0 << 80.0;
    // Contain takes the smaller of the two factors, 0.4, and cover in the next row the larger,
    // 0.9.
    QTest::newRow("contain at 90") << 4 << 90.0f << 120.0 << 80.0;
    QTest::newRow("cover at 90") << 3 << 90.0f << 270.0 << 180.0;
    QTest::newRow("unknown mode") << 6 << 0.0f << 0.0 << 0.0;
}

void TestScene::fitValues()
{
    QFETCH(int, mode);
    QFETCH(float, angle);
    QFETCH(double, w);
    QFETCH(double, h);
    // A local scene is enough for this arithmetic; it ends with the function and needs no Release.
    CKvMonScene5 scene(reinterpret_cast<void*>(1));
    scene.InitialMont(300, 0, 180, 120, 0, 0);
    CKvBmpDoc5* pDoc = NewBmp(300, 200);
    // The sizes start at -1, so the zeros expected for an unknown mode must really be written.
    double x = 0, y = 0, dw = -1, dh = -1;
    scene.GetFitValue(7, pDoc, uchar(mode), angle, &x, &y, &dw, &dh);
    Release(pDoc);
    // The centre is half of 180 x 120 in every row, the unknown mode included.
    QCOMPARE(QPointF(x, y), QPointF(90, 60));
    QCOMPARE(dw, w);
    QCOMPARE(dh, h);
}

void TestScene::rotateSize_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<float>("angle");
    QTest::addColumn<int>("rw");
    QTest::addColumn<int>("rh");
    // Both sides of the turned box measure (100 + 50) x 0.7071 = 106.07, yet the expected result
    // is one pixel wider than high. A rewritten formula has to keep that difference.
    QTest::newRow("45") << 100 << 50 << 45.0f << 107 << 106;
    // Taken literally, 90.04 degrees needs a box slightly larger than 50 x 100, which rounding up
    // would turn into 51 x 101.
    QTest::newRow("90.04 rounds to 90") << 100 << 50 << 90.04f << 50 << 100;
    QTest::newRow("-90 is 270") << 100 << 50 << -90.0f << 50 << 100;
    QTest::newRow("180") << 100 << 50 << 180.0f << 100 << 50;
    QTest::newRow("720") << 100 << 50 << 720.0f << 100 << 50;
    // Needs both rules at once: a full turn is taken off, and the 0.02 left over is rounded to no
    // turn at all.
    QTest::newRow("360.02") << 100 << 50 << 360.02f << 100 << 50;
}

void TestScene::rotateSize()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(float, angle);
    QFETCH(int, rw);
    QFETCH(int, rh);
    CKvMonScene5 scene(reinterpret_cast<void*>(1));
    int ow = 0, oh = 0;
    scene.GetRotateSize(w, h, ow, oh, angle);
    QCOMPARE(ow, rw);
    QCOMPARE(oh, rh);
}

// Steps the work layer through the list, downwards with true and upwards with false. Every step
// starts from the work layer the last one left, so the calls depend on their order.
void TestScene::loopWorkLayer()
{
    CKvMonScene5* p = NewScene();
    QCOMPARE(p->LoopSetWorkLayer(true, 0), 1); // empty scene: cleared
    QCOMPARE(p->GetLayer(0), nullptr);
    // The layers are added from the bottom up, so the list reads a, b, c, d from the head. UI
    // style 8 makes a layer selectable; c is given 0.
    void* d = AddBmp(p, 7, 0, 8);  // bottom
    void* c = AddBmp(p, 7, 0, 0);  // not selectable
    void* b = AddBmp(p, 5, 0, 8);  // garnish
    void* a = AddBmp(p, 7, 0, 8);  // head
    QCOMPARE(Layers(p), (QList<tagKV_SCENE_LAYER*>{static_cast<tagKV_SCENE_LAYER*>(a), static_cast<tagKV_SCENE_LAYER*>(b),
                                                   static_cast<tagKV_SCENE_LAYER*>(c), static_cast<tagKV_SCENE_LAYER*>(d)}));
    p->SetWorkLayer(d);
    QCOMPARE(p->LoopSetWorkLayer(true, 0), 1);
    QCOMPARE(p->GetLayer(0), a); // wraps from the bottom to the head
    p->LoopSetWorkLayer(true, 0);
    QCOMPARE(p->GetLayer(0), b);
    p->LoopSetWorkLayer(true, 0);
    QCOMPARE(p->GetLayer(0), d); // c is skipped
    // This filter lets a and d through but not the garnish b: the step wraps from d to a, and the
    // next one passes over b and c to d.
    p->LoopSetWorkLayer(true, 0x20);
    QCOMPARE(p->GetLayer(0), a);
    p->LoopSetWorkLayer(true, 0x20);
    QCOMPARE(p->GetLayer(0), d);
    p->LoopSetWorkLayer(false, 0);
    // Going up from d, the unselectable c is skipped here as well.
    QCOMPARE(p->GetLayer(0), b);
    p->LoopSetWorkLayer(false, 0x10);
    QCOMPARE(p->GetLayer(0), b); // the only match is the work layer itself
    p->LoopSetWorkLayer(true, 0x40);
    QCOMPARE(p->GetLayer(0), nullptr); // nothing passes: cleared
    // The start depends on the present work layer, so it is cleared explicitly before the case
    // without one.
    p->SetWorkLayer(nullptr);
    p->LoopSetWorkLayer(false, 0);
    QCOMPARE(p->GetLayer(0), d); // no work layer, upwards: from the bottom
    Release(p);
}

// The position calls report and take the centre of a layer, for bitmaps and sub-scenes alike.
void TestScene::placementOperations()
{
    CKvMonScene5* p = NewScene();
    void* a = AddBmp(p, 7, 0, 8, 100, 50, 900, 600, 200, 100);
    double x, y, w, h, sx, sy;
    float f;
    // With true the factor applies to the picture's own 100 x 50 pixels, so 0.5 gives 50 x 25
    // although the layer was shown at 200 x 100.
    QCOMPARE(p->ScaleLayer(a, 0.5, 0.5, true), 1);
    p->GetLayerPosInfo(a, &x, &y, &w, &h, &f);
    QCOMPARE(QSizeF(w, h), QSizeF(50, 25));
    // With false the factor multiplies the present size: 50 x 25 doubled is 100 x 50, which is
    // scale 1 of the picture.
    QCOMPARE(p->ScaleLayer(a, 2, 2, false), 1);
    p->GetLayerPosInfo(a, &x, &y, &w, &h, &f);
    QCOMPARE(QSizeF(w, h), QSizeF(100, 50));
    QCOMPARE(p->GetLayerScale(a, &sx, &sy), 1);
    QCOMPARE(sx, 1.0);
    QCOMPARE(p->ScaleLayer(a, 0, 1, true), -2);
    QCOMPARE(p->RotateLayer(a, 30, true), 1);
    // The flag means the same for angles: 30 is set, then 15 is added, which makes 45.
    QCOMPARE(p->RotateLayer(a, 15, false), 1);
    p->GetLayerPosInfo(a, &x, &y, &w, &h, &f);
    QCOMPARE(f, 45.0f);
    QCOMPARE(p->MoveLayer(a, 10, -20), 1);
    p->GetLayerPosInfo(a, &x, &y, &w, &h, &f);
    QCOMPARE(QPointF(x, y), QPointF(910, 580));
    // The item's rotated box is centred on the stored centre.
    QRectF rc;
    p->GetLayerBounding(a, &rc);
    QVERIFY((rc.center() - QPointF(910, 580)).manhattanLength() < 1e-6);
    // Mode 2 is the stretch of fitValues: the layer takes the montage's size and centre, and its
    // 45 degrees do not count.
    QCOMPARE(p->FitLayer(a, 2), 1);
    p->GetLayerPosInfo(a, &x, &y, &w, &h, &f);
    QCOMPARE(QRectF(x, y, w, h), QRectF(900, 600, 1800, 1200));

    CKvMonScene5* sub = NewScene(200, 100);
    void* s = AddSub(p, sub, 10, 20, 200, 100);
    // A slot can be moved and resized, but turning, scaling and fitting are refused.
    QCOMPARE(p->RotateLayer(s, 10, true), -2);
    QCOMPARE(p->ScaleLayer(s, 2, 2, true), -2);
    QCOMPARE(p->FitLayer(s, 0), -2);
    QCOMPARE(p->MoveLayer(s, 5, 5), 1);
    p->GetLayerPosInfo(s, &x, &y, &w, &h, &f);
    // The slot was placed by its corner and is reported by its centre: 10 + 200 / 2 + 5 = 115 and
    // 20 + 100 / 2 + 5 = 75.
    QCOMPARE(QRectF(x, y, w, h), QRectF(115, 75, 200, 100));
    QCOMPARE(f, 0.0f);
    QCOMPARE(p->GetLayerScale(s, &sx, &sy), 1);
    QCOMPARE(QPointF(sx, sy), QPointF(1, 1));
    uint32_t ow = 0, oh = 0;
    QCOMPARE(p->GetLayerOrgSize(s, &ow, &oh), 1);
    // The original size of a slot is that of its nested montage; that of a bitmap layer, below, is
    // its pixel size and not the stretched one.
    QCOMPARE(ow, 200u);
    QCOMPARE(p->GetLayerOrgSize(a, &ow, &oh), 1);
    QCOMPARE(ow, 100u);
    QCOMPARE(oh, 50u);
    // Resizing a sub-scene resizes the nested montage.
    QCOMPARE(p->SetLayerPosInfo(s, 300, 300, 400, 160, 0), 1);
    QCOMPARE(sub->sceneRect(), QRectF(0, 0, 400, 160));
    // Bad handles.
    tagKV_SCENE_LAYER bogus{};
    // The zeroed node has a valid address but belongs to no scene, so these calls need more than a
    // null test to refuse it.
    QCOMPARE(p->MoveLayer(&bogus, 1, 1), -2);
    QCOMPARE(p->DeleteLayer(&bogus), -2);
    QCOMPARE(p->SetWorkLayer(&bogus), -2);
    QCOMPARE(p->GetLayerPosInfo(&bogus, &x, &y, &w, &h, &f), -2);
    QVERIFY(!p->PointInLayer(&bogus, QPointF(0, 0)));
    Release(sub);
    Release(p);
}

void TestScene::readImageFile()
{
    QTemporaryDir dir;
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString strFile = dir.filePath("photo.png");
    QVERIFY(image.save(strFile));
    // The montage has the ratio of the 60 x 40 picture, so fitting the width fills it completely.
    CKvMonScene5* p = NewScene(180, 120);
    QSignalSpy spy(p, SIGNAL(SubSceneContentChanged(CKvMonScene5*)));
    QCOMPARE(p->ReadImageFile(nullptr, strFile, 0, 0, 1, 0.0f, 8, QString(), 0), 1);
    QCOMPARE(spy.count(), 1);
    void* photo = p->GetLayer(1);
    QVERIFY(photo);
    double x, y, w, h;
    float f;
    p->GetLayerPosInfo(photo, &x, &y, &w, &h, &f);
    // Fit mode 0 scales by 180 / 60 = 3, which gives 180 x 120 around the montage's centre (90,
    // 60).
    QCOMPARE(QRectF(x, y, w, h), QRectF(90, 60, 180, 120));
    QCOMPARE(Name(p, photo), QString("Image1"));
    // A null handle refills the photo layer; a handle adds a new one.
    QCOMPARE(p->ReadImageFile(nullptr, strFile, 5, 0, 1, 0.0f, 8, QString(), 0), 1);
    QCOMPARE(Layers(p).size(), 1);
    p->GetLayerPosInfo(photo, &x, &y, &w, &h, &f);
    // Fit mode 5 keeps the picture's own size; the handle photo stays valid through the refill.
    QCOMPARE(QSizeF(w, h), QSizeF(60, 40));
    QCOMPARE(p->ReadImageFile(photo, strFile, 0, 0, 1, 0.0f, 8, QString("Second"), 0), 1);
    QCOMPARE(Layers(p).size(), 2);
    // This overload takes four numbers for the placement in place of a fit mode. The null handle
    // refills again, so there are still two layers.
    QCOMPARE(p->ReadImageFile(nullptr, strFile, 10.0, 20.0, 30.0, 40.0, 0.0f, 0, 1, 8, QString(), 0), 1);
    QCOMPARE(Layers(p).size(), 2);
    tagKV_SCENE_LAYER bogus{};
    QCOMPARE(p->ReadImageFile(&bogus, strFile, 0, 0, 1, 0.0f, 8, QString(), 0), -2);
    // The test leaves the code for an unreadable file open and merely asks that it is not success.
    QVERIFY(p->ReadImageFile(nullptr, dir.filePath("missing.png"), 0, 0, 1, 0.0f, 8, QString(), 0) != 1);
    Release(p);
}

void TestScene::layersInfoAndLookup()
{
    CKvMonScene5* p = NewScene();
    // Starts at a made-up address, so the null expected afterwards proves that the call wrote the
    // pointer even for an empty scene.
    tagKV_LAYER_INFO* pList = reinterpret_cast<tagKV_LAYER_INFO*>(1);
    QCOMPARE(p->GetLayersInfo(0, &pList), 1);
    QCOMPARE(pList, nullptr);
    QCOMPARE(p->GetLayersInfo(0, nullptr), -2);
    void* a = AddBmp(p, 7, 0);
    void* frame = AddBmp(p, 6, 0);
    CKvMonScene5* sub = NewScene(100, 100);
    void* s = AddSub(p, sub, 0, 0, 100, 100);
    // The filter matches none of the three layers. That is still a success, with a null list.
    QCOMPARE(p->GetLayersInfo(0x40, &pList), 1);
    QCOMPARE(pList, nullptr);
    QCOMPARE(p->ReleaseLayersInfo(nullptr), -2);
    QCOMPARE(p->GetLayersInfo(0, &pList), 1);
    int n = 0;
    for (tagKV_LAYER_INFO* i = pList; i; i = i->pNextKV_LAYER_INFO)
        ++n;
    // Filter 0 lets everything through, so the image, the frame template and the slot are all
    // listed.
    QCOMPARE(n, 3);
    // The list belongs to the caller and goes back through the scene; the null list above was
    // refused.
    QCOMPARE(p->ReleaseLayersInfo(pList), 1);
    QCOMPARE(p->GetLayersInfo(0xFF, &pList), 1); // a frame template never passes a filter
    n = 0;
    for (tagKV_LAYER_INFO* i = pList; i; i = i->pNextKV_LAYER_INFO) {
        QVERIFY(i->pLayer != frame);
        if (i->pLayer == s) {
            QCOMPARE(int(i->bDocType), 4);
            // For a slot the document is the nested scene itself.
            QCOMPARE(i->pDoc, static_cast<void*>(sub));
        }
        ++n;
    }
    QCOMPARE(n, 2);
    p->ReleaseLayersInfo(pList);
    uint32_t id = 0;
    QCOMPARE(p->GetLayerID(a, &id), 1);
    QCOMPARE(p->GetLayerFromLayerID(id), a);
    QCOMPARE(p->GetLayerFromLayerID(0), nullptr);
    QCOMPARE(p->GetLayerFromLayerID(999), nullptr);
    unsigned char t = 0;
    QCOMPARE(p->GetLayerDocType(s, &t), 1);
    QCOMPARE(int(t), 4);
    void* doc = nullptr;
    QCOMPARE(p->GetLayerDoc(s, &doc), 1);
    QCOMPARE(doc, static_cast<void*>(sub));
    QCOMPARE(p->DeleteLayer(a), 1);
    // After the deletion the old ID gives null, so an ID can be kept and looked up again where a
    // handle would be stale.
    QCOMPARE(p->GetLayerFromLayerID(id), nullptr);
    QCOMPARE(p->DeleteAllLayer(), 1);
    QVERIFY(!p->HasAnyLayer());
    QCOMPARE(p->GetLayer(0), nullptr);
    Release(sub);
    Release(p);
}

void TestScene::subSceneIndices()
{
    CKvMonScene5* p = NewScene();
    CKvMonScene5* A = NewScene(100, 100);
    CKvMonScene5* B = NewScene(100, 100);
    QCOMPARE(p->AddSubScene(0, 0, 10, 10, nullptr, 8, false), -2);
    // Indices count distinct nested scenes, not slots. A is shown in s1 and s3, and both report 0;
    // B reports 1; the number of sub-scenes is 2 for three slots.
    void* s1 = AddSub(p, A, 0, 0, 100, 100);
    void* s2 = AddSub(p, B, 200, 0, 100, 100);
    void* s3 = AddSub(p, A, 400, 0, 100, 100);
    CKvMonScene5* got = nullptr;
    short idx = -1;
    bool first = false;
    QCOMPARE(p->GetSubScene(s1, &got, &idx), 1);
    QCOMPARE(got, A);
    QCOMPARE(int(idx), 0);
    QCOMPARE(p->GetSubScene(s2, &got, &idx), 1);
    QCOMPARE(int(idx), 1);
    QCOMPARE(p->GetSubScene(s3, &got, &idx), 1);
    QCOMPARE(int(idx), 0);
    // The flag marks the first slot of a nested scene: it is set for s1 and s2 and clear for s3,
    // the second slot of A.
    static_cast<CMyMonWidget*>(static_cast<tagKV_SCENE_LAYER*>(s1)->pLayer)->GetSubSceneInfo(&first, nullptr, nullptr);
    QVERIFY(first);
    static_cast<CMyMonWidget*>(static_cast<tagKV_SCENE_LAYER*>(s2)->pLayer)->GetSubSceneInfo(&first, nullptr, nullptr);
    QVERIFY(first);
    static_cast<CMyMonWidget*>(static_cast<tagKV_SCENE_LAYER*>(s3)->pLayer)->GetSubSceneInfo(&first, nullptr, nullptr);
    QVERIFY(!first);
    QCOMPARE(p->GetSubSceneNo(), 2);
    got = nullptr;
    QCOMPARE(p->GetSubScene(1, &got), 1);
    QCOMPARE(got, B);
    // A marker address shows that a refused call leaves the out-pointer alone. It is compared and
    // not followed.
    CKvMonScene5* untouched = reinterpret_cast<CKvMonScene5*>(0x10);
    QCOMPARE(p->GetSubScene(2, &untouched), -2);
    QCOMPARE(untouched, reinterpret_cast<CKvMonScene5*>(0x10));
    QCOMPARE(p->GetSubScene(0, nullptr), -2);
    // Focus: the topmost slot of A.
    QCOMPARE(p->SetFocusSubSceneIndex(0), 1);
    QCOMPARE(p->GetLayer(0), s3);
    QCOMPARE(p->GetFocusSubSceneIndex(), 0);
    QCOMPARE(p->SetFocusSubSceneIndex(5), -2);
    // A refused index must not disturb the present focus.
    QCOMPARE(p->GetLayer(0), s3);
    void* photo = AddBmp(p, 7, 0);
    // The photo comes with UI style 8 and becomes the work layer, so no sub-scene has the focus
    // any more.
    QCOMPARE(p->GetFocusSubSceneIndex(), -1);
    QCOMPARE(p->GetSubScene(photo, &got, &idx), -2);
    // Every slot holds a reference: A outlives the caller's release while shown.
    Release(A);
    QCOMPARE(p->GetSubScene(0, &got), 1);
    QCOMPARE(got->GetMonName(), QString());
    QCOMPARE(got->sceneRect(), QRectF(0, 0, 100, 100));
    Release(B);
    Release(p); // the last references go with the slots
}

void TestScene::subSceneStacking()
{
    CKvMonScene5* p = NewScene();
    CKvMonScene5* A = NewScene(100, 100);
    void* fg = AddBmp(p, 1, 1);
    void* frame = AddBmp(p, 6, 0);
    void* s1 = AddSub(p, A, 0, 0, 100, 100);
    // A slot goes below the frame template like an ordinary layer. With boAbove, the next one goes
    // between foreground and frame.
    QCOMPARE(Layers(p).at(2), static_cast<tagKV_SCENE_LAYER*>(s1));
    void* s2 = AddSub(p, A, 0, 0, 100, 100, 0, true);
    QCOMPARE(Layers(p).at(0), static_cast<tagKV_SCENE_LAYER*>(fg));
    QCOMPARE(Layers(p).at(1), static_cast<tagKV_SCENE_LAYER*>(s2));
    QCOMPARE(Layers(p).at(2), static_cast<tagKV_SCENE_LAYER*>(frame));
    QCOMPARE(p->GetLayer(0), s1); // UI style 0 does not select
    Release(A);
    Release(p);
}

// Entries are found by their ID, and the flag of SetUserData decides whether the scene keeps a
// copy or the caller's pointer.
void TestScene::userData()
{
    CKvMonScene5* p = NewScene();
    char block[4] = {'a', 'b', 'c', 'd'};
    QCOMPARE(p->SetUserData(5, 4, block, true), 1);
    // Changing the source after the call shows whether a copy was really taken: the stored block
    // must still begin with 'a'.
    block[0] = 'z';
    uint32_t size = 0;
    void* data = nullptr;
    bool copy = false;
    QCOMPARE(p->GetUserData(5, &size, &data, &copy), 1);
    QCOMPARE(size, 4u);
    QVERIFY(copy);
    QVERIFY(data != block);
    QCOMPARE(static_cast<char*>(data)[0], 'a');
    char other[2] = {'x', 'y'};
    // Without a copy the scene keeps the address of this array, which therefore has to outlive the
    // entry.
    QCOMPARE(p->SetUserData(7, 2, other, false), 1);
    QCOMPARE(p->SetUserData(5, 2, other, false), 1); // replaces in place, frees the copy
    QCOMPARE(p->m_UserDataList.size(), 2);
    QCOMPARE(int(p->m_UserDataList.first().bID), 5);
    QCOMPARE(p->GetUserData(5, &size, &data, &copy), 1);
    QCOMPARE(data, static_cast<void*>(other));
    QVERIFY(!copy);
    size = 99;
    // A miss leaves the out-values as they were, so size keeps its 99.
    QCOMPARE(p->GetUserData(9, &size, &data, &copy), -2);
    QCOMPARE(size, 99u);
    // Deleting an ID that is not there is no error but nothing to do, hence 0, whereas reading it
    // gives -2.
    QCOMPARE(p->DeleteUserData(9), 0);
    QCOMPARE(p->DeleteUserData(7), 1);
    QCOMPARE(p->DeleteAllUserData(), 1);
    QCOMPARE(p->DeleteAllUserData(), 0);
    // Null data is accepted with size 0, where there is nothing to copy, and refused with size 8.
    QCOMPARE(p->SetUserData(3, 0, nullptr, true), 1);
    QCOMPARE(p->SetUserData(3, 8, nullptr, true), -2);
    Release(p);
}

void TestScene::settings()
{
    CKvMonScene5* p = NewScene();
    bool b = true;
    QCOMPARE(p->GetCuttingLine(&b), 1);
    QVERIFY(!b);
    p->SetCuttingLine(true);
    p->GetCuttingLine(&b);
    QVERIFY(b);
    // Written past the setter. The getter must take 2 for off, so a plain test for non-zero would
    // not do.
    p->m_stMonDoc.bCuttingLine = 2; // as a file may hold it
    p->GetCuttingLine(&b);
    QVERIFY(!b);
    QCOMPARE(p->GetCuttingLine(nullptr), -2);
    float f = 0;
    unsigned char u = 0;
    p->SetWhiteBorder(0.25f, 1);
    QCOMPARE(p->GetWhiteBorder(&f, &u), 1);
    QCOMPARE(f, 0.25f);
    QCOMPARE(int(u), 1);
    QCOMPARE(p->GetWhiteBorder(&f, nullptr), -2);
    p->SetIdInterval(2, 0.5f);
    QCOMPARE(p->GetIdInterval(&u, &f), 1);
    QCOMPARE(int(u), 2);
    QCOMPARE(f, 0.5f);
    // Three different values, so a getter that reads a neighbour's field is noticed.
    p->SetPrinterType(3);
    p->SetPaperSize(4);
    p->SetSceneID(5);
    QCOMPARE(p->GetPrinterType(&u), 1);
    QCOMPARE(int(u), 3);
    QCOMPARE(p->GetPaperSize(&u), 1);
    QCOMPARE(int(u), 4);
    QCOMPARE(p->GetSceneID(&u), 1);
    QCOMPARE(int(u), 5);
    QCOMPARE(p->GetSceneID(nullptr), -2);
    QCOMPARE(p->SetTransparentBackground(true), 1);
    QCOMPARE(p->backgroundBrush().style(), Qt::NoBrush);
    // The switch is kept twice, in the brush and in the document data, and both have to follow it.
    QCOMPARE(int(p->m_stMonDoc.bTransparent), 1);
    p->SetTransparentBackground(false);
    QCOMPARE(p->backgroundBrush().color(), QColor(Qt::white));
    Release(p);
}

// The longer side becomes 300 and the other follows: 1200 x 300 / 1800 = 200.
void TestScene::thumbnailSizes_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<int>("tw");
    QTest::addColumn<int>("th");
    QTest::newRow("landscape") << 1800.0 << 1200.0 << 300 << 200;
    QTest::newRow("portrait") << 1200.0 << 1800.0 << 200 << 300;
    QTest::newRow("square") << 500.0 << 500.0 << 300 << 300;
    QTest::newRow("never set up") << 0.0 << 0.0 << 0 << 0;
}

void TestScene::thumbnailSizes()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(int, tw);
    QFETCH(int, th);
    // A width of 0 makes NewScene skip the set-up, which is the state the last row asks for.
    CKvMonScene5* p = NewScene(w, h);
    p->SetTransparentBackground(true);
    for (int kind = 0; kind <= 3; ++kind) {
        const QImage image = p->GetThumbnail(uchar(kind), 300);
        if (tw == 0) {
            QVERIFY(image.isNull()); // no size: the blank image, no division by zero
            continue;
        }
        QCOMPARE(image.size(), QSize(tw, th));
        // The scene is transparent and has no layers, yet every kind of thumbnail must come out
        // white.
        QCOMPARE(image.pixel(tw / 2, th / 2), qRgb(255, 255, 255));
    }
    Release(p);
}

void TestScene::thumbnailPalette()
{
    // A montage 300 wide gives a thumbnail at scale 1, so the pixel positions below are scene
    // positions.
    CKvMonScene5* p = NewScene(300, 200);
    QList<CKvMonScene5*> subs;
    for (int i = 0; i < 3; ++i) {
        subs.append(NewScene(100, 100));
        QVERIFY(AddSub(p, subs.last(), i * 100, 0, 100, 100));
    }
    QImage image = p->GetThumbnail(0, 300);
    QCOMPARE(image.size(), QSize(300, 200));
    // Kind 0 paints each slot in the palette colour of its index. The slots lie side by side, 100
    // x 100 each, and the first three samples are their centres.
    QCOMPARE(image.pixel(50, 50), qRgba(141, 145, 170, 255));
    QCOMPARE(image.pixel(150, 50), qRgba(128, 186, 128, 255));
    QCOMPARE(image.pixel(250, 50), qRgba(220, 224, 77, 255));
    QCOMPARE(image.pixel(150, 150), qRgb(255, 255, 255)); // below the slots
    // x = 100 is the border between the first two slots.
    QCOMPARE(image.pixel(100, 50), qRgb(255, 255, 255)); // white outline
    QCOMPARE(image.pixel(0, 199), qRgb(255, 255, 255));
    // Index 31 takes palette colour 1.
    tagKV_SCENE_LAYER* last = Layers(p).last();
    static_cast<CMyMonWidget*>(last->pLayer)->SetSubSceneInfo(true, 31);
    image = p->GetThumbnail(0, 300);
    QCOMPARE(image.pixel(50, 50), qRgba(128, 186, 128, 255));
    for (CKvMonScene5* s : subs)
        Release(s);
    Release(p);
}

// A 24-bit picture (a page being saved, a layer read from a scene file's
// JPEG) in a layer: the thumbnail and the drawn scene at another scale are
// those of the same picture in 32 bits.
void TestScene::twentyFourBitLayerDrawsAsThirtyTwo()
{
    QImage picture(1844, 1240, QImage::Format_RGB888);
    // A fixed seed gives the same picture in every run, so a difference can be repeated.
    quint32 seed = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        // x counts bytes, three to a pixel. x / 3 is the column, so the channels of a pixel share
        // the ramp below but each gets noise of its own.
        for (int x = 0; x < picture.width() * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // A diagonal ramp that rises by 1 every 12 pixels, plus noise from 0 to 63, the top
            // six bits of the seed; sums above 255 wrap. Neighbouring pixels differ, so
            // differences in scaling between the formats show up.
            row[x] = uchar((x / 3 + y) / 12 + (seed >> 26));
        }
    }
    QImage wide = picture.convertToFormat(QImage::Format_RGB32);
    // A failed check inside the lambda returns from the lambda alone and leaves the two images
    // null, which the test of the results below also catches.
    auto drawn = [](QImage* pPicture, QImage* pThumbnail, QImage* pHalf) {
        CKvMonScene5* p = NewScene(pPicture->width(), pPicture->height());
        p->ChangeMontWidthHeight(pPicture->width(), pPicture->height(), 0, 0, true, 0);
        // The fit mode is 5, so the picture is added at its own size and fills the scene.
        QCOMPARE(p->CreateImageFromQImage(nullptr, pPicture, 5, 0, 1, 0.0f, 0x3f, QString(), 0), 1);
        *pThumbnail = p->GetThumbnail(1, 160);
        *pHalf = p->GetPixmap(QRectF(0, 0, pPicture->width() / 2.0, pPicture->height() / 2.0)).toImage();
        Release(p);
    };
    QImage thumbnail24, half24, thumbnail32, half32;
    drawn(&picture, &thumbnail24, &half24);
    drawn(&wide, &thumbnail32, &half32);
    // Two null images compare as equal, so they have to be ruled out before the comparisons.
    QVERIFY(!thumbnail24.isNull() && !half24.isNull());
    QCOMPARE(thumbnail24, thumbnail32);
    QCOMPARE(half24, half32);
}

void TestScene::thumbnailTintedSlots()
{
    CKvMonScene5* p = NewScene(200, 100);
    CKvMonScene5* filled = NewScene(100, 100);
    CKvMonScene5* empty = NewScene(100, 100);
    CKvBmpDoc5* doc = NewBmp(100, 100, Qt::blue);
    QCOMPARE(filled->AddLayerDoc(50, 50, 100, 100, 0, 7, doc, 0, 0, QString(), 0), 1);
    Release(doc);
    AddSub(p, filled, 0, 0, 100, 100);
    AddSub(p, empty, 100, 0, 100, 100);
    // The brush of the empty nested scene is kept, because the tinted thumbnail must leave it as
    // it was.
    const QBrush before = empty->backgroundBrush();
    const QImage image = p->GetThumbnail(2, 200);
    QCOMPARE(image.size(), QSize(200, 100));
    QCOMPARE(QColor(image.pixel(50, 50)), QColor(Qt::blue));
    // Kind 2 shows the content of a filled slot and tints an empty one by its index. This slot has
    // index 1 and gets the second colour of thumbnailPalette.
    QCOMPARE(image.pixel(150, 50), qRgba(128, 186, 128, 255));
    QCOMPARE(empty->backgroundBrush(), before);
    const QImage page = p->GetThumbnail(1, 200);
    QCOMPARE(QColor(page.pixel(50, 50)), QColor(Qt::blue));
    // Kind 1 shows the page as it is: the empty slot keeps its white background.
    QCOMPARE(page.pixel(150, 50), qRgb(255, 255, 255));
    Release(filled);
    Release(empty);
    Release(p);
}

void TestScene::drawMontage()
{
    CKvMonScene5* p = NewScene(40, 20);
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read and the image is filled again.
        QPainter painter(&image);
        p->DrawMontage(&painter);
    }
    QCOMPARE(image.pixel(10, 10), qRgb(255, 255, 255));
    p->SetTransparentBackground(true);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        p->DrawMontage(&painter);
    }
    QCOMPARE(qAlpha(image.pixel(10, 10)), 0);
    // Hidden layers are painted too.
    void* a = AddBmp(p, 7, 0, 8, 20, 20, 10, 10, 20, 20);
    p->ShowLayer(a, false);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        p->DrawMontage(&painter);
    }
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::red));
    // The 20 x 20 layer around (10, 10) covers the left half; the right half must stay
    // transparent.
    QCOMPARE(qAlpha(image.pixel(30, 10)), 0);
    Release(p);
}

void TestScene::changeSignals()
{
    CKvMonScene5* p = NewScene();
    QSignalSpy work(p, SIGNAL(WorkingLayerChanged(QRectF)));
    QSignalSpy content(p, SIGNAL(ContentChanged(QRectF)));
    QSignalSpy sub(p, SIGNAL(SubSceneContentChanged(CKvMonScene5*)));
    void* a = AddBmp(p, 7, 0, 8, 100, 50, 900, 600, 100, 50);
    QCOMPARE(work.count(), 1);
    // The signal carries the area of the layer that stops being the work layer. There was none
    // before, so it is empty; the second AddBmp then reports the area of a.
    QCOMPARE(work.last().at(0).toRectF(), QRectF(0, 0, 0, 0));
    QRectF rcA;
    p->GetLayerBounding(a, &rcA);
    // The centre (900, 600) less half of 100 x 50 is (850, 575). The bounding box has to contain
    // this area but may be larger.
    QVERIFY(rcA.contains(QRectF(850, 575, 100, 50)));
    AddBmp(p, 7, 0, 8);
    QCOMPARE(work.last().at(0).toRectF(), rcA);
    QCOMPARE(p->SetLayerPosInfo(a, 100, 100, 50, 50, 0), 1);
    QCOMPARE(sub.count(), 1);
    QCOMPARE(qvariant_cast<CKvMonScene5*>(sub.last().at(0)), p);
    // Moving a layer is reported with the scene itself as argument; ContentChanged is kept for
    // changes inside a document or a nested scene.
    QCOMPARE(content.count(), 0);

    // A document change reaches the scene and its parent.
    CKVBarcode5* bar = NewBarcode("12345");
    QVERIFY(bar);
    QCOMPARE(p->AddLayerDoc(300, 300, 200, 80, 0, 8, bar, 8, 0, QString(), 0), 1);
    void* barLayer = p->GetLayerFromLayerID(p->m_lLayerID);
    double x, y, w, h;
    float f;
    p->GetLayerPosInfo(barLayer, &x, &y, &w, &h, &f);
    // Both widths have to be read before the text changes, as the check below needs the old ratio.
    const double dOldW = w;
    const int iOldImage = bar->GetImage().width();
    content.clear();
    sub.clear();
    QCOMPARE(bar->SetBarcodeText("1234567890ABCDEF"), 1);
    QCOMPARE(content.count(), 1);
    QCOMPARE(content.last().at(0).toRectF(), p->sceneRect());
    QCOMPARE(sub.count(), 1);
    p->GetLayerPosInfo(barLayer, &x, &y, &w, &h, &f);
    // The layer's width grows with the image: if the image went from 100 to 150 pixels, a shown
    // width of 200 would become 300. The centre stays in place.
    QVERIFY(qAbs(w - dOldW * bar->GetImage().width() / iOldImage) < 1e-6); // scale per pixel kept
    QCOMPARE(QPointF(x, y), QPointF(300, 300));
    Release(bar);

    // A nested scene shown twice: the parent reports one area over both.
    CKvMonScene5* parent = NewScene();
    CKvMonScene5* nested = NewScene(100, 100);
    AddSub(parent, nested, 10, 10, 100, 100);
    AddSub(parent, nested, 500, 300, 100, 100);
    QSignalSpy parentContent(parent, SIGNAL(ContentChanged(QRectF)));
    void* n = AddBmp(nested, 7, 0, 8, 10, 10, 50, 50, 10, 10);
    nested->MoveLayer(n, 1, 1);
    // How often one move is reported is left open; the area of the last report is what counts.
    QVERIFY(parentContent.count() >= 1);
    // The slots cover (10, 10) to (110, 110) and (500, 300) to (600, 400). The area around both
    // runs from 10 to 600 and from 10 to 400, hence 590 x 390.
    QCOMPARE(parentContent.last().at(0).toRectF(), QRectF(10, 10, 590, 390));
    Release(nested);
    Release(parent);
    Release(p);
}

void TestScene::deleteFromSlots()
{
    // A slot on the work-layer signal deletes the layer being deleted.
    CKvMonScene5* p = NewScene();
    void* a = AddBmp(p, 7, 0, 8);
    int iInner = 0;
    // DeleteLayer emits the work-layer signal while it is still running, so this inner call comes
    // back into it with the same handle. It has to find the layer gone and return -2, while the
    // outer call still finishes with 1.
    CSlotRunner onWork([&] { iInner = p->DeleteLayer(a); });
    QVERIFY(connect(p, SIGNAL(WorkingLayerChanged(QRectF)), &onWork, SLOT(RunRect(QRectF))));
    QCOMPARE(p->DeleteLayer(a), 1);
    QCOMPARE(iInner, -2);
    QVERIFY(!p->HasAnyLayer());
    // Without this, adding the barcode layer below would run the slot again with the stale handle
    // a.
    disconnect(p, nullptr, &onWork, nullptr);

    // A slot on the content signal of a document change deletes that layer;
    // the document, held only by the layer, goes once its signal is over.
    CKVBarcode5* bar = NewBarcode("777");
    QCOMPARE(p->AddLayerDoc(300, 300, 200, 80, 0, 8, bar, 8, 0, QString(), 0), 1);
    void* barLayer = p->GetLayerFromLayerID(p->m_lLayerID);
    Release(bar);
    CKVBarcode5* pDoc = nullptr;
    void* pv = nullptr;
    // The layer now holds the one reference left, and the pointer is fetched from it again because
    // Release was given bar by address.
    p->GetLayerDoc(barLayer, &pv);
    pDoc = static_cast<CKVBarcode5*>(pv);
    // Becomes null when the document is destroyed and does not keep it alive, so it can watch for
    // the moment.
    QPointer<QObject> docAlive(pDoc);
    int iDeleted = 0;
    CSlotRunner onContent([&] {
        // Deletes once: a further signal would find barLayer stale and overwrite the result.
        if (!iDeleted)
            iDeleted = p->DeleteLayer(barLayer);
    });
    QVERIFY(connect(p, SIGNAL(ContentChanged(QRectF)), &onContent, SLOT(RunRect(QRectF))));
    // The document loses its last holder in the middle of this call, which must nevertheless
    // return normally.
    QCOMPARE(pDoc->SetBarcodeText("778"), 1);
    QCOMPARE(iDeleted, 1);
    QVERIFY(!p->HasAnyLayer());
    // The document may go later, from the event loop. QTRY_VERIFY keeps handling events until it
    // is gone or the time is up.
    QTRY_VERIFY(docAlive.isNull());
    Release(p);
}

void TestScene::gripsAndHitTests()
{
    CKvMonScene5* p = NewScene();
    // 1000 x 600 pixels shown at 500 x 300 around (500, 400).
    void* a = AddBmp(p, 7, 0, 8, 1000, 600, 500, 400, 500, 300);
    QPolygonF grip;
    QCOMPARE(p->GetLayerCornerPolygon(a, 1, &grip, 20), 1);
    // The layer covers (250, 250) to (750, 550) and the corner grips lie inside it: grip 1 starts
    // at the corner, grip 5 at 750 - 20 and 550 - 20.
    QCOMPARE(grip.boundingRect(), QRectF(250, 250, 20, 20));
    QCOMPARE(p->GetLayerCornerPolygon(a, 5, &grip, 20), 1);
    QCOMPARE(grip.boundingRect(), QRectF(730, 530, 20, 20));
    QPolygonF keep;
    // One marker point shows that code 9, the inside, has no polygon: the call succeeds and leaves
    // the argument alone.
    keep << QPointF(1, 1);
    QCOMPARE(p->GetLayerCornerPolygon(a, 9, &keep, 20), 1);
    QCOMPARE(keep.size(), 1);
    QPointF pt;
    QCOMPARE(p->GetLayerCornerPoint(a, 6, &pt), 1);
    QCOMPARE(pt, QPointF(500, 550));
    QCOMPARE(p->GetLayerCornerPoint(a, 10, &pt), 1);
    // Point 10 lies a quarter of the height below the top edge: 250 + 300 / 4 = 325.
    QCOMPARE(pt, QPointF(500, 325));
    QCOMPARE(p->GetLayerCornerPoint(a, 1, nullptr), -2);
    struct Case { QPointF pt; int code; };
    // The codes run clockwise from the top-left corner, 1 to 8; 9 is inside the layer but on no
    // grip, 0 is outside.
    for (const Case& c : {Case{QPointF(255, 255), 1}, Case{QPointF(500, 255), 2}, Case{QPointF(745, 255), 3},
                          Case{QPointF(745, 400), 4}, Case{QPointF(745, 545), 5}, Case{QPointF(500, 545), 6},
                          Case{QPointF(255, 545), 7}, Case{QPointF(255, 400), 8}, Case{QPointF(500, 400), 9},
                          Case{QPointF(100, 100), 0}}) {
        // Set anew for each case, so a call that writes nothing cannot pass with the code of the
        // case before.
        unsigned char code = 99;
        QCOMPARE(p->DetectLayerCorner(a, c.pt, 20, &code), 1);
        QCOMPARE(int(code), c.code);
    }
    unsigned char code = 0;
    // This variant also knows grip 10. Further down, at (500, 450), the answer is the plain inside
    // again.
    QCOMPARE(p->NewDetectLayerCorner(a, QPointF(500, 325), 20, &code, 5), 1);
    QCOMPARE(int(code), 10);
    QCOMPARE(p->NewDetectLayerCorner(a, QPointF(500, 450), 20, &code, 5), 1);
    QCOMPARE(int(code), 9);
    QCOMPARE(p->DetectLayerCorner(a, QPointF(0, 0), 20, nullptr), -2);
    QVERIFY(p->PointInLayer(a, QPointF(300, 300)));
    QVERIFY(!p->PointInLayer(a, QPointF(200, 300)));
    // A tiny layer: a point in grips 1 and 2 gives 1.
    void* tiny = AddBmp(p, 7, 0, 8, 10, 10, 1000, 1000, 10, 10);
    // The grips are larger than the whole 10 x 10 layer and overlap, so the order in which they
    // are tested decides.
    QCOMPARE(p->DetectLayerCorner(tiny, QPointF(996, 996), 20, &code), 1);
    QCOMPARE(int(code), 1);
    float len = 0;
    QCOMPARE(p->MapSceneToLayer(a, 10.0f, &len), 1);
    // 1000 pixels are shown across 500 scene units, so a length of 10 in the scene is 20 in the
    // layer.
    QCOMPARE(len, 20.0f);
    QPointF lp;
    QCOMPARE(p->MapSceneToLayer(a, QPointF(250, 250), &lp), 1);
    // Layer coordinates start at the picture's top-left corner, which lies at (250, 250) in the
    // scene.
    QVERIFY((lp - QPointF(0, 0)).manhattanLength() < 1e-6);
    Release(p);
}

void TestScene::rotatedLayerGrips()
{
    CKvMonScene5* p = NewScene();
    // 200 x 100 at (500, 500), turned by 90 degrees: the item's top-left
    // corner lies at scene (550, 400).
    void* a = AddBmp(p, 7, 0, 8, 200, 100, 500, 500, 200, 100, 90);
    QPointF pt;
    p->GetLayerCornerPoint(a, 1, &pt);
    QVERIFY((pt - QPointF(550, 400)).manhattanLength() < 1e-6);
    p->GetLayerCornerPoint(a, 5, &pt);
    QVERIFY((pt - QPointF(450, 600)).manhattanLength() < 1e-6);
    unsigned char code = 0;
    QCOMPARE(p->DetectLayerCorner(a, QPointF(545, 405), 20, &code), 1);
    QCOMPARE(int(code), 1);
    QCOMPARE(p->DetectLayerCorner(a, QPointF(545, 595), 20, &code), 1);
    // Codes belong to the item, not to the screen: its top-right corner has turned to (550, 600),
    // at the lower right.
    QCOMPARE(int(code), 3);
    QCOMPARE(p->DetectLayerCorner(a, QPointF(520, 500), 10, &code), 1);
    // Seen by the unturned item, the point lies 20 above the centre. The top edge is 50 above it
    // and its grip is 10 deep, so this is merely the inside.
    QCOMPARE(int(code), 9);
    QCOMPARE(p->DetectLayerCorner(a, QPointF(420, 500), 20, &code), 1);
    QCOMPARE(int(code), 0); // outside the turned outline, inside the unturned one
    QPolygonF outline;
    QCOMPARE(p->GetLayerBounding(a, &outline), 1);
    QCOMPARE(outline.boundingRect().size(), QSizeF(100, 200));
    Release(p);
}

void TestScene::subSceneGrips()
{
    CKvMonScene5* p = NewScene();
    CKvMonScene5* sub = NewScene(200, 100);
    void* s = AddSub(p, sub, 100, 100, 200, 100);
    unsigned char code = 0;
    // The slot covers (100, 100) to (300, 200). The point is on its left edge, below grip 1, which
    // ends at y = 120, and above grip 8, which starts at 140; such a stretch of edge gives 11.
    QCOMPARE(p->NewDetectLayerCorner(s, QPointF(105, 130), 20, &code, 10), 1);
    QCOMPARE(int(code), 11);
    QCOMPARE(p->NewDetectLayerCorner(s, QPointF(200, 150), 20, &code, 10), 1);
    QCOMPARE(int(code), 9);
    // Grip 10 sits a quarter of the way down here too: 100 + 100 / 4 = 125.
    QCOMPARE(p->NewDetectLayerCorner(s, QPointF(200, 125), 20, &code, 10), 1);
    QCOMPARE(int(code), 10);
    QCOMPARE(p->DetectLayerCorner(s, QPointF(295, 195), 20, &code), 1);
    QCOMPARE(int(code), 5);
    QVERIFY(p->PointInLayer(s, QPointF(150, 150)));
    QVERIFY(!p->PointInLayer(s, QPointF(350, 150)));
    Release(sub);
    Release(p);
}

void TestScene::changeLayerLevel()
{
    CKvMonScene5* p = NewScene();
    void* bg = AddBmp(p, 1, 2);
    void* a = AddBmp(p, 7, 0);
    void* b = AddBmp(p, 7, 0);
    void* fg = AddBmp(p, 1, 1);
    // The list is fg, b, a, bg. A move that the fixed places or the ends forbid gives 0, not -2,
    // as the handle itself is good.
    QCOMPARE(p->ChangeLayerLevel(b, true), 0);   // below the foreground
    QCOMPARE(p->ChangeLayerLevel(fg, true), 0);  // the head
    QCOMPARE(p->ChangeLayerLevel(a, false), 0);  // above the background
    QCOMPARE(p->ChangeLayerLevel(bg, false), 0); // the last
    const double za = Z(a), zb = Z(b);
    QCOMPARE(p->ChangeLayerLevel(a, true), 1);
    QCOMPARE(Layers(p), (QList<tagKV_SCENE_LAYER*>{static_cast<tagKV_SCENE_LAYER*>(fg), static_cast<tagKV_SCENE_LAYER*>(a),
                                                   static_cast<tagKV_SCENE_LAYER*>(b), static_cast<tagKV_SCENE_LAYER*>(bg)}));
    // The neighbours exchange their z values, and no other layer has to be renumbered.
    QCOMPARE(Z(a), zb);
    QCOMPARE(Z(b), za);
    // The foreground may step down itself, although b was not let past it; a then becomes the
    // head.
    QCOMPARE(p->ChangeLayerLevel(fg, false), 1);
    QCOMPARE(p->m_pTopSceneLayer, static_cast<tagKV_SCENE_LAYER*>(a));
    QCOMPARE(p->ChangeLayerLevel(fg, true), 1);
    QCOMPARE(p->m_pTopSceneLayer, static_cast<tagKV_SCENE_LAYER*>(fg));
    // Back links stay consistent.
    const QList<tagKV_SCENE_LAYER*> list = Layers(p);
    // The moves relink nodes at the head and in the middle, so the way back is checked node by
    // node, starting from a head with nothing before it.
    QCOMPARE(list.first()->pPrevious, nullptr);
    for (int i = 1; i < list.size(); ++i)
        QCOMPARE(list[i]->pPrevious, list[i - 1]);
    tagKV_SCENE_LAYER bogus{};
    QCOMPARE(p->ChangeLayerLevel(&bogus, true), -2);
    Release(p);
}

void TestScene::attributesAndClips()
{
    CKvMonScene5* p = NewScene();
    void* a = AddBmp(p, 7, 0);
    CKvMonScene5* sub = NewScene(10, 10);
    void* s = AddSub(p, sub, 0, 0, 10, 10);
    double x, y, w, h;
    float f;
    // No clip has been set yet, which is 0 and not an error.
    QCOMPARE(p->GetLayerClipPosition(a, &x, &y, &w, &h, &f), 0);
    QCOMPARE(p->SetLayerClipPosInfo(a, 1, 2, 3, 4, 5), 1);
    QCOMPARE(p->GetLayerClipPosition(a, &x, &y, &w, &h, &f), 1);
    QCOMPARE(QRectF(x, y, w, h), QRectF(1, 2, 3, 4));
    QCOMPARE(f, 5.0f);
    QCOMPARE(p->GetLayerClipPosition(a, &x, &y, &w, nullptr, &f), -2);
    QCOMPARE(p->GetLayerClipPosition(s, &x, &y, &w, &h, &f), -2);
    // On a slot, setting a clip is accepted although reading one back is refused.
    QCOMPARE(p->SetLayerClipPosInfo(s, 1, 2, 3, 4, 5), 1);
    QCOMPARE(p->SetLayerClipFill(a, true, QColor(10, 20, 30, 40)), 1);
    CKvMonItem* item = static_cast<CKvMonItem*>(static_cast<tagKV_SCENE_LAYER*>(a)->pLayer);
    QCOMPARE(int(item->m_stMonItem.bClipBgGreen), 20);
    QCOMPARE(p->SetLayerClipFill(a, false, QColor(1, 1, 1)), 1);
    QCOMPARE(int(item->m_stMonItem.bClipFillBg), 0);
    // Switching the fill off must not take over the colour passed along: green stays 20 instead of
    // becoming 1.
    QCOMPARE(int(item->m_stMonItem.bClipBgGreen), 20);
    // Names and visibility are refused for slots, while the UI style further down works for both
    // kinds.
    QCOMPARE(p->SetLayerName(s, "x"), -2);
    QString name;
    QCOMPARE(p->GetLayerName(s, &name), -2);
    QCOMPARE(p->SetLayerName(a, "Mine"), 1);
    QCOMPARE(Name(p, a), QString("Mine"));
    QCOMPARE(p->ShowLayer(a, false), 1);
    QVERIFY(!item->isVisible());
    QCOMPARE(p->ShowLayer(s, false), -2);
    uint32_t ui = 0;
    QCOMPARE(p->SetLayerUIStyle(s, 0x21), 1);
    QCOMPARE(p->GetLayerUIStyle(s, &ui), 1);
    QCOMPARE(ui, 0x21u);
    QCOMPARE(p->SetLayerUIStyle(a, 0x3), 1);
    QCOMPARE(p->GetLayerUIStyle(a, &ui), 1);
    QCOMPARE(ui, 0x3u);
    Release(sub);
    Release(p);
}

void TestScene::drawOrderFollowsLevels()
{
    CKvMonScene5* p = NewScene(40, 20);
    CKvBmpDoc5* red = NewBmp(20, 20, Qt::red);
    CKvBmpDoc5* blue = NewBmp(20, 20, Qt::blue);
    // Both layers cover the same 20 x 20 area, so the pixel at (20, 10) shows the one painted
    // last.
    p->AddLayerDoc(20, 10, 20, 20, 0, 7, red, 8, 0, QString(), 0);
    void* r = p->GetLayerFromLayerID(p->m_lLayerID);
    p->AddLayerDoc(20, 10, 20, 20, 0, 7, blue, 8, 0, QString(), 0);
    Release(red);
    Release(blue);
    auto draw = [p] {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        p->DrawMontage(&painter);
        // The painter has to end before the image is read and goes out of scope.
        painter.end();
        return QColor(image.pixel(20, 10));
    };
    QCOMPARE(draw(), QColor(Qt::blue));
    QCOMPARE(p->ChangeLayerLevel(r, true), 1);
    QCOMPARE(draw(), QColor(Qt::red));
    // At 40 pixels the thumbnail has the scene's own scale, so the same pixel can be read.
    QCOMPARE(QColor(p->GetThumbnail(1, 40).pixel(20, 10)), QColor(Qt::red)); // the views' order too
    Release(p);
}

void TestScene::redEyeLayersFollowTheirImage()
{
    CKvMonScene5 scene(reinterpret_cast<void*>(1));
    scene.SetWorkingFolder(ProgramFolder());
    scene.InitialMont(300, 0, 1000, 1000, 0, 0);
    // A 100 x 100 photo shown at 200 x 200 around (500, 500); another layer above it.
    void* photo = AddBmp(&scene, 7, 0, 8, 100, 100, 500, 500, 200, 200);
    void* above = AddBmp(&scene, 5, 0, 8, 10, 10, 100, 100, 10, 10);
    CKvBmpDoc5* patch = NewBmp(20, 20);
    QCOMPARE(scene.AddLayer(static_cast<tagKV_SCENE_LAYER*>(photo), 520, 520, 20, 20, 0, 3, patch, 8, 0, QString(), 0), 1);
    void* eye1 = scene.GetLayerFromLayerID(scene.m_lLayerID);
    // The same document serves a second layer, 20 up and left of the photo's centre where the
    // first is 20 down and right.
    QCOMPARE(scene.AddLayer(static_cast<tagKV_SCENE_LAYER*>(photo), 480, 480, 20, 20, 0, 3, patch, 8, 0, QString(), 0), 1);
    void* eye2 = scene.GetLayerFromLayerID(scene.m_lLayerID);
    Release(patch);
    // Directly above the photo, the newest on top, the garnish still above them.
    QCOMPARE(Layers(&scene), (QList<tagKV_SCENE_LAYER*>{static_cast<tagKV_SCENE_LAYER*>(above),
                                                        static_cast<tagKV_SCENE_LAYER*>(eye2),
                                                        static_cast<tagKV_SCENE_LAYER*>(eye1),
                                                        static_cast<tagKV_SCENE_LAYER*>(photo)}));
    QVERIFY(Z(photo) < Z(eye1) && Z(eye1) < Z(eye2) && Z(eye2) < Z(above));
    QCOMPARE(Name(&scene, eye1), QString("IP1"));
    QCOMPARE(Name(&scene, eye2), QString("IP2"));
    // Moving and doubling the photo carries the patches with it.
    QCOMPARE(scene.SetLayerPosInfo(photo, 600, 500, 400, 400, 0), 1);
    double x, y, w, h;
    float f;
    scene.GetLayerPosInfo(eye1, &x, &y, &w, &h, &f);
    // The patch was 20 off the photo's centre, and the photo doubled from 200 to 400, so the
    // offset is now 40: (600 + 40, 500 + 40). Its size doubles to 40 as well.
    QVERIFY((QPointF(x, y) - QPointF(640, 540)).manhattanLength() < 1e-6);
    QCOMPARE(QSizeF(w, h), QSizeF(40, 40));
    scene.GetLayerPosInfo(eye2, &x, &y, &w, &h, &f);
    // The offset of -20 becomes -40: (600 - 40, 500 - 40).
    QVERIFY((QPointF(x, y) - QPointF(560, 460)).manhattanLength() < 1e-6);
    scene.GetLayerPosInfo(above, &x, &y, &w, &h, &f);
    // The garnish is not tied to the photo and stays where it was.
    QCOMPARE(QPointF(x, y), QPointF(100, 100));
    QCOMPARE(scene.RotateLayer(photo, 90, true), 1);
    scene.GetLayerPosInfo(eye1, &x, &y, &w, &h, &f);
    QCOMPARE(f, 90.0f);
    // Deleting the photo takes its red-eye layers along.
    QCOMPARE(scene.DeleteLayer(photo), 1);
    QCOMPARE(Layers(&scene), (QList<tagKV_SCENE_LAYER*>{static_cast<tagKV_SCENE_LAYER*>(above)}));
}

void TestScene::scenesOnSeveralThreads()
{
    // Each print thread makes and ends scenes of its own, at the same time
    // as the others.
    QList<QThread*> lstThreads;
    for (int t = 0; t < 4; ++t)
        lstThreads << QThread::create([] {
            // A scene is made and deleted on one thread and never handed over, so a clash can come
            // only from state that scenes have in common.
            for (int i = 0; i < 300; ++i)
                delete new CKvMonScene5(nullptr);
        });
    // All threads exist before the first one starts, so that their runs overlap as far as
    // possible.
    for (QThread* pThread : qAsConst(lstThreads))
        pThread->start();
    for (QThread* pThread : qAsConst(lstThreads)) {
        // The limit of two minutes turns a deadlock into a failed check. A thread also has to be
        // finished before its object may be deleted.
        QVERIFY(pThread->wait(120000));
        delete pThread;
    }
}

// Creates the application object before the tests run, as pixmaps and widgets need one. The
// include after it brings in the meta-object code for the Q_OBJECT classes defined in this source
// file.
QTEST_MAIN(TestScene)
#include "tst_scene.moc"
