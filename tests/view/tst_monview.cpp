// The montage view on the real scene and bitmap document plug-ins: binding
// and fit, the drawing of the overlays, rulers and reference lines, the
// cursors, and every edit mode driven by synthesised mouse and touch events.

#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "KVTool5.h"
#include "TesselPlaces.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

QString ProgramFolder()
{
    return tessel::test::BuiltProgramFolder();
}

// The using declaration makes the inherited counter nameable from here. No RefPeek object is made;
// the struct serves only to form a member pointer.
struct RefPeek : CKvDllBase5
{
    using CKvDllBase5::m_iCounter;
};

int RefCount(CKvDllBase5* p)
{
    // Through a using declaration the member pointer keeps the base class as its type, so it
    // applies to any CKvDllBase5 without a cast.
    return p->*(&RefPeek::m_iCounter);
}

// Takes the pointer by reference so that the release can clear the caller's variable. cleanup
// passes a null pointer here after tests that made no scene.
template <class T>
void Drop(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

// The caller gets one reference and gives it back with Drop; the result is null if the plug-in
// can't be created. The resolution of 300 matters to the tests: a reference line at 1 inch is
// expected at 300 scene units.
CKvMonScene5* NewScene(double dW, double dH)
{
    CKVTool5 tool;
    CKvMonScene5* p = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(ProgramFolder() + "/CKvMonScene5"));
    if (p) {
        p->SetWorkingFolder(ProgramFolder());
        p->InitialMont(300.0f, 0, dW, dH, 0, 0);
    }
    return p;
}

// An image layer of a solid colour placed at an exact rectangle; it becomes
// the working layer.
void* AddPicture(CKvMonScene5* pScene, double cx, double cy, double w, double h, float a = 0,
                 QColor color = QColor(0, 160, 0), uint32_t lUIStyle = 0x0f, int iW = 0, int iH = 0)
{
    // Without iW and iH the bitmap gets one pixel per scene unit, with fractions of the rectangle
    // cut off.
    QImage image(iW > 0 ? iW : int(w), iH > 0 ? iH : int(h), QImage::Format_RGB32);
    image.fill(color);
    void* pLayer = nullptr;
    if (!pScene->GetLayer(1)) {
        // The first picture is the scene's photo layer.
        if (pScene->CreateImageFromQImage(nullptr, &image, 4, 0, 0, 0, lUIStyle, QString(), 0) != 1)
            return nullptr;
        pLayer = pScene->GetLayer(1);
    } else {
        // Further pictures are image layers on top.
        CKVTool5 tool;
        CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(tool.CreateRZ7Class(ProgramFolder() + "/CKvBmpDoc5"));
        if (!pDoc)
            return nullptr;
        pDoc->CreateFromImage(&image);
        const int iRet = pScene->AddLayerDoc(cx, cy, w, h, a, KV_DOC_IMAGE, pDoc, lUIStyle, 0, QString(), 0);
        // The local reference goes back before iRet is looked at, so the failing path does not
        // leak the document. After a success the layer lives on with the scene's hold on it.
        tool.ReleaseRZ7Class(&pDoc);
        if (iRet != 1)
            return nullptr;
        // The head of the list is taken for the layer just added, so this relies on the newest
        // layer coming first. The layer pointer is copied out before the list is released, because
        // the list node is gone after that.
        tagKV_LAYER_INFO* pList = nullptr;
        pScene->GetLayersInfo(0, &pList);
        pLayer = pList ? pList->pLayer : nullptr;
        pScene->ReleaseLayersInfo(pList);
    }
    // The photo layer was created without the asked rectangle, so it gets its place here; for an
    // image layer this repeats the values given to AddLayerDoc.
    pScene->SetLayerPosInfo(pLayer, cx, cy, w, h, a);
    pScene->SetLayerUIStyle(pLayer, lUIStyle);
    // Tests read the new layer back through LayerPos without naming it, which works because it is
    // made the working layer here.
    pScene->SetWorkLayer(pLayer);
    return pLayer;
}

// The position is the centre, not the top-left corner, and the angle is in degrees, positive
// clockwise on the screen. A frame of 400 x 300 at (500, 400) therefore spans 300 to 700 and 250
// to 550.
struct Pos
{
    double cx = 0, cy = 0, w = 0, h = 0;
    float a = 0;
};

// A null layer stands for the scene's working layer. Values that the scene does not fill in stay
// 0.
Pos LayerPos(CKvMonScene5* pScene, void* pLayer = nullptr)
{
    Pos p;
    pScene->GetLayerPosInfo(pLayer, &p.cx, &p.cy, &p.w, &p.h, &p.a);
    return p;
}

Pos CropPos(CKvMonView5* pView)
{
    Pos p;
    pView->GetCropPos(&p.cx, &p.cy, &p.w, &p.h, &p.a);
    return p;
}

// The scene point of a handle of an object (centre, size, angle).
QPointF HandlePoint(const Pos& p, int iHandle)
{
    // Index 0 is the centre, 1 the top-left corner, and the rest follow clockwise to 8, the left
    // edge. Odd numbers are corners, even ones edges. The entries are fractions of width and
    // height measured from the centre.
    static const double kX[9] = {0, -0.5, 0, 0.5, 0.5, 0.5, 0, -0.5, -0.5};
    static const double kY[9] = {0, -0.5, -0.5, -0.5, 0, 0.5, 0.5, 0.5, 0};
    // QTransform applies the last added step first, so the point is turned about the origin and
    // then moved to the centre. Handle 4 of a 400 x 300 object at (500, 400) turned by 90 degrees:
    // (200, 0) becomes (0, 200), then (500, 600).
    return QTransform().translate(p.cx, p.cy).rotate(p.a).map(QPointF(kX[iHandle] * p.w, kY[iHandle] * p.h));
}

// The tolerance is absolute, in the unit of the values, and the limit itself passes. A NaN
// compares false and so fails the check.
bool Near(double a, double b, double tol = 0.01)
{
    return std::abs(a - b) <= tol;
}

// Each channel is compared by itself and alpha is ignored. The tolerance takes up the rounding of
// half-transparent colours.
bool NearColor(QColor a, QColor b, int tol = 6)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

// A .cur file of a 32 x 32 picture with the given hot spot.
QByteArray CursorBytes(QPoint hotSpot, QColor color)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    writer.write(image);
    buffer.close();
    // Icon and cursor files share one layout, so an icon is written and patched. The type at
    // offset 2 turns from 1 into 2, and the first directory entry's two 16-bit fields at offsets
    // 10 and 12, planes and bit depth in an icon, become the hot spot. For (3, 5) the four bytes
    // are 3 0 5 0.
    data[2] = 2; // a cursor directory
    data[10] = char(hotSpot.x());
    data[11] = 0;
    data[12] = char(hotSpot.y());
    data[13] = 0;
    return data;
}

} // namespace

// A macro and not a function, so that a failure returns from the test itself and is reported at
// the calling line. Each argument is evaluated once, which matters where it contains a Grab.
#define CHECK_COLOR(actual, expected, tol)                                                             \
    do {                                                                                               \
        const QColor _a = (actual), _e = (expected);                                                   \
        QVERIFY2(NearColor(_a, _e, tol), qPrintable(QString("%1 is not %2").arg(_a.name(), _e.name()))); \
    } while (0)

// Every test runs between init and cleanup and builds its own objects, so the order of the tests
// does not matter. Tests that need a shown scene call MakeView; those of pure calculations,
// cursors and the log use a local view without a scene.
class TestMonView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bindingValidatesAndCounts();
    void bindingDeletesLastReference();
    void fitScale_data();
    void fitScale();
    void sceneRectChangeRefits();
    void geometryIncludesBothCorners();
    void displayModes_data();
    void displayModes();
    void showFlags();
    void pluginLoadsAndReleases();
    void mouseSignals();

    void lengthPixel_data();
    void lengthPixel();
    void rulerTickStep_data();
    void rulerTickStep();
    void rulerDrawn();
    void referenceLinesDrawn();
    void referenceConditionsKeepAutoFit();
    void missingAutoFitReportedOnce();
    void userDefinedLinesFollowCrop();

    void cursorForHandle_data();
    void cursorForHandle();
    void cursorFiles();
    void debugLogOnlyWithDiagnostics();

    void editModeBlocks();
    void cropPositions();
    void detectCropCorner_data();
    void detectCropCorner();
    void cropDrag_data();
    void cropDrag();
    void cropRotateByCorner();
    void cropHoverCursor_data();
    void cropHoverCursor();
    void cropOverlayPixels();
    void resizeKeepsAnchor_data();
    void resizeKeepsAnchor();

    void moveModeHandles();
    void moveModeSelection();
    void moveModeIntoSubScene();
    void redEyeMarks();
    void twoFingerGesture();
    void pageEditSlots();
    void pageEditOverlay();
    void garnishStamps();
    void albumGrips();
    void albumTextScale();

private:
    // The test's own reference. While the view shows the scene, the view holds a second one.
    CKvMonScene5* m_pScene = nullptr;
    CKvMonView5* m_pView = nullptr;
    // Records messages during the whole test, so a test can check that none, or just one, was
    // reported.
    tessel::test::MessageRecorderScope* m_pMessages = nullptr;

    // A shown view of 1004 x 804 without frame and scroll bars, showing the
    // scene at scale 1 (scene (0, 0) at viewport (2, 2) for a 1000 x 800 scene).
    void MakeView(double dSceneW = 1000, double dSceneH = 800, int iW = 1004, int iH = 804);
    // The result depends on the present scale and scroll position, so it has to be worked out
    // after the last change to either. It is rounded to whole pixels, which is why dragged
    // positions are compared with a tolerance.
    QPoint V(QPointF pt) const { return m_pView->mapFromScene(pt); }
    void Press(QPointF pt, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(m_pView->viewport(), Qt::LeftButton, mods, V(pt));
    }
    void Move(QPointF pt, Qt::KeyboardModifiers mods = {})
    {
        // QTest::mouseMove takes no modifiers, so Ctrl reaches the view with the press alone. A
        // drag that depends on Ctrl must be settled at the press.
        QTest::mouseMove(m_pView->viewport(), V(pt));
        Q_UNUSED(mods);
    }
    void Release(QPointF pt) { QTest::mouseRelease(m_pView->viewport(), Qt::LeftButton, {}, V(pt)); }
    // One press, one move and one release. Tests that count signals rely on there being a single
    // move.
    void Drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {})
    {
        Press(from, mods);
        Move(to, mods);
        Release(to);
    }
    // Renders the viewport at once, without waiting for a paint event. Some tests call it just for
    // this, because painting is what loads the auto-fit plug-in.
    QImage Grab() const { return m_pView->viewport()->grab().toImage(); }
    QColor PixelAt(const QImage& image, QPointF ptScene) const
    {
        // Viewport coordinates index the image directly, which holds at a device pixel ratio of 1.
        const QPoint p = V(ptScene);
        return QColor(image.pixel(p));
    }
};

void TestMonView::init()
{
    m_pMessages = new tessel::test::MessageRecorderScope;
}

void TestMonView::cleanup()
{
    // The view goes first, since it holds a reference to the scene; then the test's own reference
    // is dropped. The recorder goes last and so still covers the destruction of both. Clearing the
    // pointers keeps a later test that makes no view from deleting this one again.
    delete m_pView;
    m_pView = nullptr;
    Drop(m_pScene);
    delete m_pMessages;
    m_pMessages = nullptr;
}

void TestMonView::MakeView(double dSceneW, double dSceneH, int iW, int iH)
{
    m_pScene = NewScene(dSceneW, dSceneH);
    QVERIFY(m_pScene);
    m_pView = new CKvMonView5(reinterpret_cast<void*>(1));
    // Without frame and scroll bars the viewport is as large as the widget. For the default sizes
    // that leaves (1004 - 1000) / 2 = 2 pixels on each side of the scene.
    m_pView->setFrameStyle(QFrame::NoFrame);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pView->resize(iW, iH);
    m_pView->show();
    // The pixel tests and the synthesised events need a window that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_pView));
    // The 0 after the scene leaves the scale alone, where 1 would fit the scene to the view. The
    // next argument is the display mode and the last one the margin.
    QCOMPARE(m_pView->SetMonScene(m_pScene, 0, 1, 0), 1);
    m_pView->centerOn(dSceneW / 2, dSceneH / 2);
}

// ---- Binding ----------------------------------------------------------------------------

void TestMonView::bindingValidatesAndCounts()
{
    MakeView();
    // One reference belongs to the test and one to the view.
    QCOMPARE(RefCount(m_pScene), 2);
    QCOMPARE(m_pView->SetMonScene(m_pScene, 1, 1, 0), 1);
    QCOMPARE(RefCount(m_pScene), 2); // the same scene twice keeps one reference

    CKvMonScene5* pOther = NewScene(600, 400);
    // The second argument takes 0 or 1 and the display mode 0 to 3. A refused call returns -2,
    // keeps the old scene bound and takes no reference to the new one.
    QCOMPARE(m_pView->SetMonScene(pOther, 2, 0, 0), -2);
    QCOMPARE(m_pView->SetMonScene(pOther, 0, 4, 0), -2);
    QCOMPARE(m_pView->scene(), static_cast<QGraphicsScene*>(m_pScene));
    QCOMPARE(RefCount(pOther), 1);

    QCOMPARE(m_pView->SetMonScene(pOther, 1, 1, 0), 1);
    QCOMPARE(RefCount(pOther), 2);
    // Binding another scene gives back the view's reference to the old one. The scene survives on
    // the test's reference, so its signals can still be watched below.
    QCOMPARE(RefCount(m_pScene), 1);
    // The replaced scene no longer reaches the view.
    QSignalSpy spy(m_pScene, SIGNAL(ReferenceLineChanged()));
    m_pView->ShowReferenceLine(true);
    m_pScene->AddReferenceLine(0, 0, 10);
    QCOMPARE(spy.count(), 1);
    // The view still shows this scene and now holds the last reference, which ends when cleanup
    // deletes the view.
    Drop(pOther);
}

void TestMonView::bindingDeletesLastReference()
{
    MakeView();
    // Turns null when the scene is destroyed, so the test can see the moment of deletion without
    // touching freed memory.
    QPointer<QObject> guard(m_pScene);
    CKvMonScene5* pMine = m_pScene;
    // The test's reference is given up here; clearing the member keeps cleanup from dropping it a
    // second time.
    m_pScene = nullptr;
    Drop(pMine);
    QVERIFY(guard);
    // A null scene is valid and unbinds. The view held the last reference, so the scene is
    // destroyed within this call.
    QCOMPARE(m_pView->SetMonScene(nullptr, 0, 0, 0), 1);
    QVERIFY(!guard);
    QVERIFY(!m_pView->scene());
    QVERIFY(!m_pView->m_pMonScene);
}

void TestMonView::fitScale_data()
{
    QTest::addColumn<bool>("boRuler");
    QTest::addColumn<long>("lMargin");
    QTest::addColumn<double>("dScale");
    // The height is the tighter side: 400 pixels less one over 1200 units give 0.3325. A ruler of
    // 20 takes 40 pixels more, leaving 359, and a margin of 8 takes 8, leaving 391.
    QTest::newRow("plain") << false << 0L << 399.0 / 1200;
    QTest::newRow("ruler") << true << 0L << 359.0 / 1200;
    QTest::newRow("margin") << false << 8L << 391.0 / 1200;
}

void TestMonView::fitScale()
{
    QFETCH(bool, boRuler);
    QFETCH(long, lMargin);
    QFETCH(double, dScale);
    MakeView(1800, 1200, 600, 400);
    if (boRuler)
        QCOMPARE(m_pView->SetRuler(true, 20, 0), 1);
    // Binding the same scene again is how the fit and margin are changed. The ruler is set before
    // it, so the fit already counts the space the ruler takes.
    QCOMPARE(m_pView->SetMonScene(m_pScene, 1, 1, lMargin), 1);
    QVERIFY(Near(m_pView->transform().m11(), dScale, 1e-9));
    QVERIFY(Near(m_pView->transform().m22(), dScale, 1e-9));
}

void TestMonView::sceneRectChangeRefits()
{
    MakeView(1800, 1200, 600, 400);
    QCOMPARE(m_pView->SetMonScene(m_pScene, 1, 1, 0), 1);
    m_pScene->ChangeMontWidthHeight(900, 600, 0, 0, false, 0);
    // Half the scene size doubles the scale, from 399/1200 to 399/600. The check retries, so the
    // refit may also come through the event loop.
    QTRY_VERIFY(Near(m_pView->transform().m11(), 399.0 / 600, 1e-9));
}

void TestMonView::geometryIncludesBothCorners()
{
    CKvMonView5 view(reinterpret_cast<void*>(1));
    // The view's own setGeometry counts both ends: 0 to 480 are 481 pixels. QWidget's would give
    // 480.
    view.setGeometry(0, 0, 480, 480);
    QCOMPARE(view.size(), QSize(481, 481));
}

void TestMonView::displayModes_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<bool>("boOutline");
    QTest::addColumn<bool>("boShadow");
    QTest::newRow("plain") << 0 << false << false;
    QTest::newRow("outline") << 1 << true << false;
    // Mode 2 draws the outline as well as the shadow.
    QTest::newRow("shadow") << 2 << true << true;
}

void TestMonView::displayModes()
{
    QFETCH(int, iMode);
    QFETCH(bool, boOutline);
    QFETCH(bool, boShadow);
    MakeView(400, 300, 600, 500);
    // A blue brush tells the surroundings from the white page. The view is 200 pixels larger than
    // the scene each way, so there are about 100 pixels of it on every side.
    m_pView->setBackgroundBrush(QBrush(Qt::blue));
    QCOMPARE(m_pView->SetMonScene(m_pScene, 0, uchar(iMode), 0), 1);
    m_pView->centerOn(200, 150);
    const QImage image = Grab();
    const QPoint tl = V(QPointF(0, 0));
    QCOMPARE(QColor(image.pixel(tl + QPoint(-10, 100))), QColor(Qt::blue)); // outside: the brush
    QCOMPARE(QColor(image.pixel(tl + QPoint(100, 100))), QColor(Qt::white)); // the page
    // Rounding may put the outline on either of two neighbouring columns, so both are looked at.
    // The shadow is sampled three pixels further out, clear of the line.
    const QPoint rightEdge = V(QPointF(400, 150));
    const QColor edge(image.pixel(rightEdge + QPoint(-1, 0)));
    const QColor edge2(image.pixel(rightEdge));
    // The outline is a one-pixel black line on the page's edge.
    QCOMPARE(edge == QColor(Qt::black) || edge2 == QColor(Qt::black), boOutline);
    const QColor shadow(image.pixel(rightEdge + QPoint(3, 0)));
    QCOMPARE(shadow == QColor(Qt::darkGray), boShadow);

    // Mode 3 masks the widget to the page.
    QCOMPARE(m_pView->SetMonScene(m_pScene, 0, 3, 0), 1);
    QVERIFY(!m_pView->mask().isEmpty());
    // 401 is the page's 400 pixels and one for the outer edge.
    QVERIFY(m_pView->mask().boundingRect().width() <= 401);
    // The mask has to follow a later change of scale. At 2 the page is 800 pixels wide, more than
    // the 600 of the widget, and the mask is not cut to the widget.
    m_pView->scale(2, 2);
    QVERIFY(m_pView->mask().boundingRect().width() >= 799);
    QCOMPARE(m_pView->SetMonScene(m_pScene, 0, 1, 0), 1);
    QVERIFY(m_pView->mask().isEmpty());
}

void TestMonView::showFlags()
{
    MakeView();
    bool bo = true;
    // The setters return 1 for a change and 0 if the value was set already; a null result pointer
    // gives -2. The first calls therefore also fix the defaults: reference line, adjust line and
    // circle are off, the working layer's rectangle is on.
    QCOMPARE(m_pView->GetShowReferenceLine(nullptr), -2);
    QCOMPARE(m_pView->ShowReferenceLine(true), 1);
    QCOMPARE(m_pView->ShowReferenceLine(true), 0);
    QCOMPARE(m_pView->GetShowReferenceLine(&bo), 1);
    QVERIFY(bo);
    QCOMPARE(m_pView->ShowAdjustLine(true), 1);
    QCOMPARE(m_pView->ShowAdjustLine(true), 0);
    QCOMPARE(m_pView->ShowAdjustCircle(false), 0);
    QCOMPARE(m_pView->GetShowAdjustCircle(&bo), 1);
    QVERIFY(!bo);
    QCOMPARE(m_pView->ShowWorkLayerRect(true), 0);
    QCOMPARE(m_pView->ShowWorkLayerRect(false), 1);
    // Returns 0 because a hidden ruler of size 20 and unit 0 is the initial state.
    QCOMPARE(m_pView->SetRuler(false, 20, 0), 0);
    bool boRuler = true;
    // The unit starts at 9 so that reading back 0 proves it was written.
    uchar bSize = 0, bUnit = 9;
    QCOMPARE(m_pView->GetRuler(&boRuler, &bSize, &bUnit), 1);
    QVERIFY(!boRuler);
    QCOMPARE(bSize, uchar(20));
    QCOMPARE(bUnit, uchar(0));
}

void TestMonView::pluginLoadsAndReleases()
{
    m_pScene = NewScene(600, 400);
    QVERIFY(m_pScene);
    CKVTool5 tool;
    // The view comes from the plug-in and is released through the tool, not deleted. m_pView stays
    // null, so cleanup leaves this view alone.
    CKvMonView5* pView = static_cast<CKvMonView5*>(tool.CreateRZ7Class(ProgramFolder() + "/CKvMonView5"));
    QVERIFY(pView);
    QCOMPARE(RefCount(pView), 1);
    QCOMPARE(pView->SetMonScene(m_pScene, 1, 1, 0), 1);
    QCOMPARE(RefCount(m_pScene), 2);
    tool.ReleaseRZ7Class(&pView);
    QVERIFY(!pView);
    // Releasing the view also gave back its reference to the scene.
    QCOMPARE(RefCount(m_pScene), 1);
}

void TestMonView::mouseSignals()
{
    MakeView();
    QSignalSpy right(m_pView, &CKvMonView5::MouseRightClick);
    QSignalSpy left(m_pView, &CKvMonView5::MouseClick);
    QSignalSpy moves(m_pView, &CKvMonView5::MouseMove);
    QSignalSpy releases(m_pView, &CKvMonView5::MouseRelease);
    QSignalSpy doubles(m_pView, &CKvMonView5::MouseDoubleClick);
    QSignalSpy wheels(m_pView, &CKvMonView5::MouseWheel);
    // The release of the right button is counted as well, which makes the two releases below: this
    // one and the left button's.
    QTest::mouseClick(m_pView->viewport(), Qt::RightButton, {}, V(QPointF(100, 100)));
    QCOMPARE(right.count(), 1);
    QCOMPARE(left.count(), 0);
    QTest::mousePress(m_pView->viewport(), Qt::LeftButton, {}, V(QPointF(100, 100)));
    QTest::mouseMove(m_pView->viewport(), V(QPointF(120, 100)));
    QTest::mouseRelease(m_pView->viewport(), Qt::LeftButton, {}, V(QPointF(120, 100)));
    QCOMPARE(left.count(), 1);
    QCOMPARE(moves.count(), 1);
    QCOMPARE(releases.count(), 2);
    // A synthesised double click brings further presses and releases with it, so the other counts
    // are checked before it.
    QTest::mouseDClick(m_pView->viewport(), Qt::LeftButton, {}, V(QPointF(100, 100)));
    QCOMPARE(doubles.count(), 1);
    // The wheel is handed to the caller; it does not scroll the view.
    m_pView->scale(4, 4);
    const QPointF before = m_pView->mapToScene(QPoint(0, 0));
    QWheelEvent wheel(QPointF(50, 50), m_pView->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_pView->viewport(), &wheel);
    QCOMPARE(wheels.count(), 1);
    QCOMPARE(m_pView->mapToScene(QPoint(0, 0)), before);
}

// ---- Rulers and reference lines ---------------------------------------------------

void TestMonView::lengthPixel_data()
{
    QTest::addColumn<int>("iResUnit");
    QTest::addColumn<int>("iLengthType");
    QTest::addColumn<float>("fExpected");
    QTest::newRow("dpi px") << 0 << 0 << 2.0f;
    QTest::newRow("dpi inch") << 0 << 1 << 600.0f;
    // 2 cm are 2 / 2.54 = 0.787 inch, at 300 dots per inch about 236.2 pixels.
    QTest::newRow("dpi cm") << 0 << 2 << float(300 * (2 / 2.54f));
    QTest::newRow("dpcm px") << 1 << 0 << 2.0f;
    // 2 inches are 5.08 cm, at 300 dots per cm 1524 pixels.
    QTest::newRow("dpcm inch") << 1 << 1 << float(300 * (2 * 2.54f));
    QTest::newRow("dpcm cm") << 1 << 2 << 600.0f;
    // An unknown length type or resolution unit gives 0, even where the length is in pixels.
    QTest::newRow("bad length type") << 0 << 3 << 0.0f;
    QTest::newRow("bad resolution unit") << 2 << 0 << 0.0f;
}

void TestMonView::lengthPixel()
{
    QFETCH(int, iResUnit);
    QFETCH(int, iLengthType);
    QFETCH(float, fExpected);
    CKvMonView5 view(reinterpret_cast<void*>(1));
    QCOMPARE(view.GetLengthPixel(300.0f, uchar(iResUnit), uchar(iLengthType), 2.0f), fExpected);
}

void TestMonView::rulerTickStep_data()
{
    // u is the length of one ruler unit in scene pixels and p the scene pixels per screen pixel.
    // The result is n units per tick, with d = n * u.
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("p");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("d");
    QTest::newRow("mm 300 dpi scale 1") << 300 / 25.4 << 1.0 << 1 << 300 / 25.4;
    QTest::newRow("inch scale 0.25") << 300.0 << 4.0 << 1 << 300.0;
    // One pixel per tick would be half a screen pixel. 40 units are 40 scene pixels, or 40 / 2 =
    // 20 on the screen.
    QTest::newRow("pixel scale 0.5") << 1.0 << 2.0 << 40 << 40.0;
    QTest::newRow("mm 200 dpcm") << 20.0 << 1.0 << 1 << 20.0;
    // One millimetre is 11.8 scene pixels but 1.18 on the screen. 16 of them are 189 scene pixels,
    // or 18.9 on the screen.
    QTest::newRow("mm 300 dpi scale 0.1") << 300 / 25.4 << 10.0 << 16 << 16 * 300 / 25.4;
}

void TestMonView::rulerTickStep()
{
    QFETCH(double, u);
    QFETCH(double, p);
    QFETCH(int, n);
    QFETCH(double, d);
    int iN = 0;
    double dD = 0;
    CKvMonView5::RulerTickStep(u, p, &iN, &dD);
    QCOMPARE(iN, n);
    QVERIFY(Near(dD, d, 1e-9));
}

void TestMonView::rulerDrawn()
{
    MakeView(1000, 800, 600, 500);
    QCOMPARE(m_pView->SetMonScene(m_pScene, 1, 1, 0), 1);
    QCOMPARE(m_pView->SetRuler(true, 20, 0), 1);
    QCOMPARE(m_pView->SetRuler(true, 20, 0), 0);
    const QImage image = Grab();
    // The ruler stays in place on the viewport, so its pixels are addressed directly and not
    // through scene coordinates. Row 16 lies inside the band of 20.
    CHECK_COLOR(QColor(image.pixel(3, 16)), QColor(128, 128, 128), 2); // the corner square
    QCOMPARE(QColor(image.pixel(300, 16)), QColor(Qt::white));                // the top band, below the ticks
    // A unit without ticks still draws the bands.
    QCOMPARE(m_pView->SetRuler(true, 20, 3), 1);
    QCOMPARE(QColor(Grab().pixel(300, 16)), QColor(Qt::white));
}

void TestMonView::referenceLinesDrawn()
{
    MakeView();
    QCOMPARE(m_pScene->AddReferenceLine(0, 1, 1.0f), 1); // 1 inch at 300 dpi: y = 300
    // The first argument is the direction, 0 for a horizontal and 1 for a vertical line, and the
    // second the unit, here pixels, so this one stands at x = 250.
    QCOMPARE(m_pScene->AddReferenceLine(1, 0, 250.0f), 1);
    QCOMPARE(m_pView->ShowReferenceLine(true), 1);
    const QImage image = Grab();
    // Half-transparent cyan over the white page: red is 255 / 2 = 127, green and blue stay 255.
    const QColor cyanOnWhite(127, 255, 255);
    CHECK_COLOR(PixelAt(image, QPointF(600, 300)), cyanOnWhite, 3);
    CHECK_COLOR(PixelAt(image, QPointF(250, 700)), cyanOnWhite, 3);
    QCOMPARE(PixelAt(image, QPointF(600, 310)), QColor(Qt::white));
}

void TestMonView::referenceConditionsKeepAutoFit()
{
    MakeView();
    QCOMPARE(m_pView->ShowAdjustCircle(true), 1);
    // Painting is what would load the plug-in; the image itself is not needed.
    Grab();
    QVERIFY(!m_pView->m_pAutoFit); // no condition: no plug-in
    QVERIFY(m_pScene->AddReferenceCondition(1, 1, 0, 0, 400, 200) >= 0);
    Grab();
    QVERIFY(m_pView->m_pAutoFit);
    // The same address after a second paint shows that the plug-in was kept and not loaded again.
    CKVIDAutoFit5* pFirst = m_pView->m_pAutoFit;
    QCOMPARE(m_pView->ShowAdjustLine(true), 1);
    Grab();
    QCOMPARE(m_pView->m_pAutoFit, pFirst); // kept between paints
    QCOMPARE(m_pMessages->count(), 0);
}

void TestMonView::missingAutoFitReportedOnce()
{
    MakeView();
    QVERIFY(m_pScene->AddReferenceCondition(1, 1, 0, 0, 400, 200) >= 0);
    QCOMPARE(m_pScene->AddReferenceLine(0, 0, 300.0f), 1);
    // The plug-in is looked for while painting, so this has to live until both grabs are done. The
    // scene was created before the folder changed.
    tessel::test::TemporaryPlaces places(true); // a program folder without the plug-in
    QCOMPARE(m_pView->ShowAdjustLine(true), 1);
    QCOMPARE(m_pView->ShowReferenceLine(true), 1);
    const QImage image = Grab();
    // The second paint shows that a failed load is not reported again.
    Grab();
    QVERIFY(!m_pView->m_pAutoFit);
    QCOMPARE(m_pMessages->count(), 1);
    // The rest of the foreground is still drawn.
    CHECK_COLOR(PixelAt(image, QPointF(600, 300)), QColor(127, 255, 255), 3);
}

void TestMonView::userDefinedLinesFollowCrop()
{
    MakeView();
    tagKV_RefLine line{};
    // The points are pixels from the frame's top-left corner. The frame of 100 x 200 at (500, 500)
    // begins at (450, 400), so the line runs along y = 410.
    line.P1 = {0, 10};
    line.P2 = {100, 10};
    line.bLineType = 2;
    QCOMPARE(m_pView->SetUserDefineRefCondition(true, 1, &line, QColor(255, 0, 0)), 1);
    QCOMPARE(m_pView->SetCropPos(500, 500, 100, 200, 0), 1);
    QImage image = Grab();
    CHECK_COLOR(PixelAt(image, QPointF(500, 410)), QColor(255, 0, 0), 6);
    // Were the 10 a percentage of the height, the line would be here, at 400 + 20.
    QCOMPARE(PixelAt(image, QPointF(500, 420)), QColor(Qt::white));
    // Turned by 90 degrees about the frame's centre: (500, 410) goes to (590, 500).
    QCOMPARE(m_pView->SetCropPos(500, 500, 100, 200, 90), 1);
    image = Grab();
    CHECK_COLOR(PixelAt(image, QPointF(590, 500)), QColor(255, 0, 0), 6);
    // A count without an array is accepted and clears the lines; the 3 is not kept.
    QCOMPARE(m_pView->SetUserDefineRefCondition(true, 3, nullptr, QColor(255, 0, 0)), 1);
    QCOMPARE(m_pView->m_iUserRefLineCount, 0);
}

// ---- Cursors --------------------------------------------------------------------------

void TestMonView::cursorForHandle_data()
{
    QTest::addColumn<int>("iCode");
    QTest::addColumn<float>("fAngle");
    QTest::addColumn<QPointF>("ptCorner"); // relative to the centre (0, 0)
    QTest::addColumn<int>("iShape");
    QTest::newRow("none") << 0 << 0.0f << QPointF() << int(Qt::ArrowCursor);
    // Codes 1 to 8 are the handles, clockwise from the top-left corner. 9 is the body, 10 the
    // rotation and 11 the border, whose cursor does not depend on the angle.
    QTest::newRow("body") << 9 << 0.0f << QPointF() << int(Qt::SizeAllCursor);
    QTest::newRow("rotate") << 10 << 0.0f << QPointF() << int(Qt::PointingHandCursor);
    QTest::newRow("border at 90") << 11 << 90.0f << QPointF() << int(Qt::SizeAllCursor);
    QTest::newRow("1 at 0") << 1 << 0.0f << QPointF() << int(Qt::SizeFDiagCursor);
    // A quarter turn brings the top-left corner to the top right, where the other diagonal fits.
    // Rows at multiples of 90 degrees pass no corner point, as the angle is enough for them.
    QTest::newRow("1 at 90") << 1 << 90.0f << QPointF() << int(Qt::SizeBDiagCursor);
    QTest::newRow("1 at 180") << 1 << 180.0f << QPointF() << int(Qt::SizeFDiagCursor);
    QTest::newRow("6 at 90") << 6 << 90.0f << QPointF() << int(Qt::SizeHorCursor);
    QTest::newRow("2 at 270") << 2 << 270.0f << QPointF() << int(Qt::SizeHorCursor);
    QTest::newRow("2 at -90") << 2 << -90.0f << QPointF() << int(Qt::SizeHorCursor);
    // A square turned by 30 degrees: the top-right corner bears 75 degrees.
    const QPointF tr30 = QTransform().rotate(30).map(QPointF(50, -50));
    QTest::newRow("1 square at 30") << 1 << 30.0f << tr30 << int(Qt::SizeVerCursor);
    // This corner bears atan(60 / 40) = 56 degrees before the turn and 101 after it, close to
    // horizontal. Handle 4, the right edge, bears 90 + 45 = 135 degrees and gets the diagonal that
    // falls to the right.
    const QPointF tr45 = QTransform().rotate(45).map(QPointF(60, -40));
    QTest::newRow("3 at 45") << 3 << 45.0f << tr45 << int(Qt::SizeHorCursor);
    QTest::newRow("4 at 45") << 4 << 45.0f << tr45 << int(Qt::SizeFDiagCursor);
}

void TestMonView::cursorForHandle()
{
    QFETCH(int, iCode);
    QFETCH(float, fAngle);
    QFETCH(QPointF, ptCorner);
    QFETCH(int, iShape);
    CKvMonView5 view(reinterpret_cast<void*>(1));
    // Starting from a cursor that no row expects shows that the arrow was really set and was not
    // just left over.
    view.setCursor(Qt::WaitCursor);
    view.SetCursor(unsigned(iCode), fAngle, QPointF(0, 0), ptCorner);
    QCOMPARE(int(view.cursor().shape()), iShape);
    view.SetCursor(12, 0, QPointF(), QPointF()); // no cursor for unknown codes
    QCOMPARE(int(view.cursor().shape()), iShape);
}

void TestMonView::cursorFiles()
{
    QTemporaryDir dir;
    const QString strCur = dir.filePath("move.cur");
    const QString strBorder = dir.filePath("border.cur");
    const QString strImage = dir.filePath("rotate.png");
    for (const auto& [path, hot] : {std::pair{strCur, QPoint(3, 5)}, std::pair{strBorder, QPoint(16, 16)}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(CursorBytes(hot, Qt::red));
    }
    QImage rotate(8, 8, QImage::Format_ARGB32);
    rotate.fill(Qt::blue);
    QVERIFY(rotate.save(strImage));

    CKvMonView5 view(reinterpret_cast<void*>(1));
    // The first string is the move cursor, the second the falling diagonal and the third the
    // vertical one; the last two are the border cursor and the rotation image.
    QCOMPARE(view.SetMoveCursor(strCur, "", "", "", "", "", "", strBorder, strImage), 1);
    QVERIFY(view.m_pCursorMove);
    QCOMPARE(view.m_pCursorMove->hotSpot(), QPoint(3, 5));
    QCOMPARE(view.m_pCursorMove->pixmap().size(), QSize(32, 32));
    QVERIFY(view.m_pCursorBorder);
    QVERIFY(view.m_pRotateImage && !view.m_pRotateImage->isNull());
    // An empty string leaves a position without a cursor object.
    QVERIFY(!view.m_pCursorSizeVer);
    view.SetCursor(9, 0, QPointF(), QPointF());
    QCOMPARE(view.cursor().shape(), Qt::BitmapCursor);

    // The seven-string form keeps the border cursor, an empty string keeps
    // a position's cursor, and the rotation image goes.
    QCursor* pMove = view.m_pCursorMove;
    QCOMPARE(view.SetMoveCursor("", dir.filePath("missing.cur"), "", "", "", "", ""), 1);
    QCOMPARE(view.m_pCursorMove, pMove);
    QVERIFY(view.m_pCursorBorder);
    QVERIFY(!view.m_pRotateImage);
    QVERIFY(view.m_pCursorSizeFDiag); // a file that fails still replaces: the standard shape
    QCOMPARE(view.m_pCursorSizeFDiag->shape(), Qt::SizeFDiagCursor);
    // Paths of 255 characters or more are not loaded.
    QCOMPARE(view.SetMoveCursor("", "", QString(255, 'x'), "", "", "", ""), 1);
    QVERIFY(!view.m_pCursorSizeVer);
}

void TestMonView::debugLogOnlyWithDiagnostics()
{
    const QString strFile = tessel::DiagnosticsFile(QStringLiteral("c:/OXM_Debug.txt"));
    // The log is appended to and the pattern below covers the whole file, so the remains of an
    // earlier run would break the match.
    QFile::remove(strFile);
    CKvMonView5 view(reinterpret_cast<void*>(1));
    // The view exists before the variable changes, so the switch must be read at each call and not
    // when the view is made.
    qunsetenv("TESSEL_DIAGNOSTICS");
    view.WriteDebug("off");
    QVERIFY(!QFile::exists(strFile));
    qputenv("TESSEL_DIAGNOSTICS", "1");
    view.WriteDebug("a");
    view.WriteDebug("b");
    qunsetenv("TESSEL_DIAGNOSTICS");
    QFile file(strFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString str = QString::fromUtf8(file.readAll());
    // A line break comes before each entry and none after the last, so the file starts with a
    // break and ends with the text.
    QVERIFY2(QRegularExpression(R"(^\r\n\d\d:\d\d:\d\d\.\d\d\d:a\r\n\d\d:\d\d:\d\d\.\d\d\d:b$)").match(str).hasMatch(),
             qPrintable(str));
}

// ---- Edit modes and the crop frame ---------------------------------------------

void TestMonView::editModeBlocks()
{
    MakeView();
    // Modes 2, 4 and 5 need a parameter block and are refused without one; mode 6 does not.
    QCOMPARE(m_pView->SetEditMode(2, 0, 0, 0, nullptr), -2);
    QCOMPARE(m_pView->SetEditMode(5, 0, 0, 0, nullptr), -2);
    QCOMPARE(m_pView->SetEditMode(6, 0, 0, 0, nullptr), 1);
    QVERIFY(m_pView->testAttribute(Qt::WA_MouseTracking));
    // The refused call still ends mode 6, as the mouse tracking shows.
    QCOMPARE(m_pView->SetEditMode(4, 0, 0, 0, nullptr), -2);
    QVERIFY(!m_pView->testAttribute(Qt::WA_MouseTracking));

    KV_CROP_PARAM crop{500, 400, 400, 300, 0, QColor(0, 0, 255)};
    // The value 7 is not used: mode 5 takes the ratio from the block, 400 / 300 = 1.3333334.
    QCOMPARE(m_pView->SetEditMode(5, 0, 2, 7.0f, &crop), 1);
    float fValue = 0;
    uchar bMode = 0;
    QCOMPARE(m_pView->GetEditMode(&bMode, nullptr, nullptr, &fValue, nullptr), 1);
    QCOMPARE(bMode, uchar(5));
    QCOMPARE(fValue, 1.3333334f);

    int32_t lFilter = 0x08;
    QCOMPARE(m_pView->SetEditMode(7, 0, 0x02, 0, &lFilter), 1);
    QVERIFY(m_pView->viewport()->testAttribute(Qt::WA_AcceptTouchEvents));
    // A value that no call writes, so that finding it again proves the variable was left alone.
    int32_t lOut = 77;
    QCOMPARE(m_pView->GetEditMode(nullptr, nullptr, nullptr, nullptr, &lOut), 1);
    QCOMPARE(lOut, 77); // mode 7 hands out no block
    // Unlike mode 7, mode 1 hands its filter back.
    QCOMPARE(m_pView->SetEditMode(1, 0, 0, 0, &lFilter), 1);
    QCOMPARE(m_pView->GetEditMode(nullptr, nullptr, nullptr, nullptr, &lOut), 1);
    QCOMPARE(lOut, 0x08);
    // The crop frame outlives other modes.
    QCOMPARE(CropPos(m_pView).w, 400.0);
}

void TestMonView::cropPositions()
{
    MakeView();
    double d = 0;
    // All five pointers are required; one alone is refused.
    QCOMPARE(m_pView->GetCropPos(&d, nullptr, nullptr, nullptr, nullptr), -2);
    QSignalSpy spy(m_pView, &CKvMonView5::CropPosChanged);
    // Neither the negative width nor the angle above 360 is corrected, and the signal is sent all
    // the same.
    QCOMPARE(m_pView->SetCropPos(10, 20, -5, 0, 370), 1); // stored as given
    QCOMPARE(spy.count(), 1);
    const Pos p = CropPos(m_pView);
    QCOMPARE(p.cx, 10.0);
    QCOMPARE(p.w, -5.0);
    QCOMPARE(p.a, 370.0f);
    // Without a colour argument the frame is half-transparent red.
    QCOMPARE(m_pView->m_pCropRect->clColor, QColor(255, 0, 0, 128));
    QCOMPARE(m_pView->SetCropPos(1, 2, 3, 4, 5, QColor(1, 2, 3)), 1);
    QCOMPARE(m_pView->m_pCropRect->clColor, QColor(1, 2, 3));
    QCOMPARE(m_pView->m_fEditValue, 0.0f); // placing does not change the kept ratio
    QCOMPARE(m_pView->SetAlwaysShowCrop(true), 1);
    QCOMPARE(m_pView->SetAlwaysShowCrop(true), 0);
    QCOMPARE(m_pView->SetCropMask(true, Qt::black), 1);
    // Repeating the mask returns 1 again, whereas repeating the always-show flag returns 0.
    QCOMPARE(m_pView->SetCropMask(true, Qt::black), 1);
    QCOMPARE(m_pView->SetCornerMargin(20), 1);
    QCOMPARE(m_pView->m_bCornerMargin, uchar(20));
}

void TestMonView::detectCropCorner_data()
{
    QTest::addColumn<float>("fAngle");
    QTest::addColumn<QPointF>("ptLocal"); // in the frame's own coordinates
    QTest::addColumn<int>("iCode");
    QTest::newRow("outside") << 0.0f << QPointF(300, 0) << 0;
    QTest::newRow("body") << 0.0f << QPointF(0, 0) << 9;
    // The frame's half size is 200 x 150, so this point is 5 units inside the corner. Handles
    // reach inwards from the edge: the point 5 units outside, (-205, -155), hits nothing.
    QTest::newRow("top-left") << 0.0f << QPointF(-195, -145) << 1;
    QTest::newRow("top") << 0.0f << QPointF(0, -145) << 2;
    QTest::newRow("top-right") << 0.0f << QPointF(195, -145) << 3;
    QTest::newRow("right") << 0.0f << QPointF(195, 0) << 4;
    QTest::newRow("bottom-right") << 0.0f << QPointF(195, 145) << 5;
    QTest::newRow("bottom") << 0.0f << QPointF(0, 145) << 6;
    QTest::newRow("bottom-left") << 0.0f << QPointF(-195, 145) << 7;
    QTest::newRow("left") << 0.0f << QPointF(-195, 0) << 8;
    QTest::newRow("outside a handle") << 0.0f << QPointF(-205, -155) << 0;
    QTest::newRow("turned top-right") << 30.0f << QPointF(195, -145) << 3;
    QTest::newRow("turned bottom") << 30.0f << QPointF(0, 145) << 6;
}

void TestMonView::detectCropCorner()
{
    QFETCH(float, fAngle);
    QFETCH(QPointF, ptLocal);
    QFETCH(int, iCode);
    CKvMonView5 view(reinterpret_cast<void*>(1));
    uchar b = 77;
    QCOMPARE(view.DetectCropCorner(QPointF(), 24, nullptr), -2);
    // The crop frame needs neither a scene nor a shown window.
    view.SetCropPos(500, 400, 400, 300, fAngle);
    // The local point is turned with the frame, so a row keeps its expected code at every angle.
    const QPointF pt = QTransform().translate(500, 400).rotate(fAngle).map(ptLocal);
    QCOMPARE(view.DetectCropCorner(pt, 24, &b), 1);
    QCOMPARE(int(b), iCode);
}

void TestMonView::cropDrag_data()
{
    QTest::addColumn<long>("lFlags");
    QTest::addColumn<QPointF>("ptFrom");
    QTest::addColumn<QPointF>("ptTo");
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<int>("iSignals");
    // A 400 x 300 frame centred at (500, 400), ratio 4/3 kept from mode entry.
    QTest::newRow("body, flags 0") << 0L << QPointF(500, 400) << QPointF(540, 380) << 540.0 << 380.0 << 400.0
                                   << 300.0 << 1;
    QTest::newRow("outside, flags 0") << 0L << QPointF(100, 100) << QPointF(150, 150) << 500.0 << 400.0 << 400.0
                                      << 300.0 << 0;
    // The edge goes to the pointer and the 5 units between press and edge are not kept. From the
    // fixed left edge at 300 to 760 the width is 460 and the centre 530; the ratio then gives a
    // height of 345.
    QTest::newRow("right edge, one-sided") << 2L << QPointF(695, 400) << QPointF(760, 400) << 530.0 << 400.0
                                           << 460.0 << 460 / (4 / 3.0) << 1;
    // With flag 0x08 the centre stays: 760 - 500 = 260 to each side makes a width of 520 and a
    // height of 390.
    QTest::newRow("right edge, symmetric") << 0x0aL << QPointF(695, 400) << QPointF(760, 400) << 500.0 << 400.0
                                           << 520.0 << 520 / (4 / 3.0) << 1;
    // The top edge stays at 250, so the height is 450 - 250 = 200, the centre 350 and the width
    // 200 * 4 / 3 = 266.7.
    QTest::newRow("bottom edge up to 200") << 2L << QPointF(500, 545) << QPointF(500, 450) << 500.0
                                           << 350.0 << 4 * 200 / 3.0 << 200.0 << 1;
    // A height of 350 - 250 = 100 is under the limit of 108, so the step is dropped as a whole and
    // nothing is signalled.
    QTest::newRow("bottom edge too small") << 2L << QPointF(500, 545) << QPointF(500, 350) << 500.0 << 400.0
                                           << 400.0 << 300.0 << 0;
    // With the rotation flag alone the edges are no handles, so the frame moves by (20, 10) like a
    // body drag.
    QTest::newRow("edge with rotate only moves") << 4L << QPointF(500, 255) << QPointF(520, 265) << 520.0 << 410.0
                                                 << 400.0 << 300.0 << 1;
}

void TestMonView::cropDrag()
{
    QFETCH(long, lFlags);
    QFETCH(QPointF, ptFrom);
    QFETCH(QPointF, ptTo);
    QFETCH(double, cx);
    QFETCH(double, cy);
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(int, iSignals);
    MakeView();
    KV_CROP_PARAM crop{500, 400, 400, 300, 0, QColor(0, 0, 255)};
    QCOMPARE(m_pView->SetEditMode(5, 0, lFlags, 0, &crop), 1);
    // The spy starts after the mode is entered, so it counts the drag alone.
    QSignalSpy spy(m_pView, &CKvMonView5::CropPosChanged);
    Drag(ptFrom, ptTo);
    QCOMPARE(spy.count(), iSignals);
    const Pos p = CropPos(m_pView);
    QVERIFY2(Near(p.cx, cx, 0.05) && Near(p.cy, cy, 0.05), qPrintable(QString("%1 %2").arg(p.cx).arg(p.cy)));
    QVERIFY2(Near(p.w, w, 0.05) && Near(p.h, h, 0.05), qPrintable(QString("%1 %2").arg(p.w).arg(p.h)));
    QVERIFY(!m_pView->m_boDragging);
}

void TestMonView::cropRotateByCorner()
{
    MakeView();
    KV_CROP_PARAM crop{500, 400, 400, 300, 0, QColor(0, 0, 255)};
    const QPointF c(500, 400);
    // Flags 0x04: the top-left corner turns the frame about its centre so
    // that the corner follows the pointer's direction.
    QCOMPARE(m_pView->SetEditMode(5, 0, 4, 0, &crop), 1);
    const QPointF corner(305, 255);
    // The pressed point is turned about the centre by the wanted angle, so the pointer keeps its
    // distance and changes direction only. The 0.5 degrees of tolerance cover the rounding to
    // pixels.
    const QPointF target = QTransform().translate(500, 400).rotate(20).map(corner - c);
    Drag(corner, target);
    Pos p = CropPos(m_pView);
    QVERIFY2(Near(p.a, 20, 0.5), qPrintable(QString::number(p.a)));
    QCOMPARE(p.w, 400.0);
    QCOMPARE(p.cx, 500.0);

    // Flags 0x06: the bottom-right corner turns with Ctrl, resizes without.
    QCOMPARE(m_pView->SetEditMode(5, 0, 6, 0, &crop), 1);
    const QPointF br(695, 545);
    const QPointF turned = QTransform().translate(500, 400).rotate(-10).map(br - c);
    Drag(br, turned, Qt::ControlModifier);
    p = CropPos(m_pView);
    QVERIFY2(Near(p.a, -10, 0.5), qPrintable(QString::number(p.a)));
    QCOMPARE(m_pView->SetEditMode(5, 0, 6, 0, &crop), 1);
    Drag(br, br + QPointF(40, 30));
    p = CropPos(m_pView);
    QCOMPARE(p.a, 0.0f);
    QVERIFY(p.w > 420);
}

void TestMonView::cropHoverCursor_data()
{
    QTest::addColumn<long>("lFlags");
    QTest::addColumn<QPointF>("pt");
    QTest::addColumn<int>("iShape");
    QTest::newRow("flags 0 inside") << 0L << QPointF(500, 400) << int(Qt::SizeAllCursor);
    QTest::newRow("flags 0 outside") << 0L << QPointF(100, 100) << int(Qt::ArrowCursor);
    // Without the resize and rotate flags there are no handles, so a corner counts as part of the
    // body.
    QTest::newRow("flags 0 on a corner") << 0L << QPointF(305, 255) << int(Qt::SizeAllCursor);
    QTest::newRow("rotate: corner") << 4L << QPointF(305, 255) << int(Qt::PointingHandCursor);
    QTest::newRow("rotate: edge moves") << 4L << QPointF(500, 255) << int(Qt::SizeAllCursor);
    QTest::newRow("resize: corner") << 2L << QPointF(305, 255) << int(Qt::SizeFDiagCursor);
    QTest::newRow("resize: edge") << 2L << QPointF(695, 400) << int(Qt::SizeHorCursor);
}

void TestMonView::cropHoverCursor()
{
    QFETCH(long, lFlags);
    QFETCH(QPointF, pt);
    QFETCH(int, iShape);
    MakeView();
    KV_CROP_PARAM crop{500, 400, 400, 300, 0, QColor(0, 0, 255)};
    QCOMPARE(m_pView->SetEditMode(5, 0, lFlags, 0, &crop), 1);
    Move(QPointF(990, 790)); // a move to where the pointer already is goes unseen
    // Set after the first move, so the shape checked below must come from the second one.
    m_pView->setCursor(Qt::WaitCursor);
    Move(pt);
    QCOMPARE(int(m_pView->cursor().shape()), iShape);
    QVERIFY(!m_pView->m_boDragging);
}

void TestMonView::cropOverlayPixels()
{
    MakeView();
    KV_CROP_PARAM crop{500, 400, 400, 300, 0, QColor(0, 0, 255)};
    QCOMPARE(m_pView->SetEditMode(5, 0, 2, 0, &crop), 1);
    QCOMPARE(m_pView->SetCropMask(true, QColor(0, 0, 0, 128)), 1);
    QImage image = Grab();
    // Black with alpha 128 over white leaves 255 * 127 / 255 = 127.
    CHECK_COLOR(PixelAt(image, QPointF(100, 100)), QColor(127, 127, 127), 3); // the mask
    QCOMPARE(PixelAt(image, QPointF(500, 400)), QColor(Qt::white));                  // inside
    CHECK_COLOR(PixelAt(image, QPointF(310, 260)), QColor(127, 127, 255), 3); // a handle
    // y = 251 lies on the frame's top line, and x = 400 between the corner handle and the one in
    // the middle.
    CHECK_COLOR(PixelAt(image, QPointF(400, 251)), QColor(0, 0, 255), 3);     // the frame's own colour

    // Turned by 45 degrees the triangles beside the frame are masked too.
    m_pView->SetCropPos(500, 400, 400, 300, 45);
    image = Grab();
    // The turned frame's bounding box reaches (200 + 150) * 0.707 = 247 units from the centre, so
    // this point is inside the box. Along the frame's own axis it is 339 units out, beyond the
    // half width of 200, so it must be masked.
    CHECK_COLOR(PixelAt(image, QPointF(500 - 240, 400 - 240)), QColor(127, 127, 127), 3);
    QCOMPARE(PixelAt(image, QPointF(500, 400)), QColor(Qt::white));
    // -30 is masked like 330.
    m_pView->SetCropPos(500, 400, 400, 300, -30);
    const QImage minus = Grab();
    m_pView->SetCropPos(500, 400, 400, 300, 330);
    QCOMPARE(Grab(), minus);

    // Outside crop mode the frame shows in orange only with always-show on.
    QCOMPARE(m_pView->SetEditMode(0, 0, 0, 0, nullptr), 1);
    m_pView->SetCropPos(500, 400, 400, 300, 0);
    image = Grab();
    QCOMPARE(PixelAt(image, QPointF(500, 250)), QColor(Qt::white));
    QCOMPARE(PixelAt(image, QPointF(100, 100)), QColor(Qt::white)); // no mask either
    m_pView->SetAlwaysShowCrop(true);
    image = Grab();
    CHECK_COLOR(PixelAt(image, QPointF(500, 250)), QColor(210, 137, 64), 3);
}

void TestMonView::resizeKeepsAnchor_data()
{
    QTest::addColumn<int>("iHandle");
    QTest::addColumn<float>("fAngle");
    // Eight handles at three angles make 24 rows, one of them with a negative angle.
    for (int i = 1; i <= 8; ++i)
        for (float a : {0.0f, 30.0f, -120.0f})
            QTest::newRow(qPrintable(QString("handle %1 at %2").arg(i).arg(a))) << i << a;
}

void TestMonView::resizeKeepsAnchor()
{
    QFETCH(int, iHandle);
    QFETCH(float, fAngle);
    Pos p;
    p.cx = 500, p.cy = 400, p.w = 400, p.h = 300, p.a = fAngle;
    // Drag the handle outwards by 30 units along each axis of the object.
    const QPointF out(iHandle == 3 || iHandle == 4 || iHandle == 5 ? 30 : iHandle == 2 || iHandle == 6 ? 0 : -30,
                      iHandle == 5 || iHandle == 6 || iHandle == 7 ? 30 : iHandle == 4 || iHandle == 8 ? 0 : -30);
    const QPointF pointer = HandlePoint(p, iHandle) + QTransform().rotate(fAngle).map(out);
    const int iAnchor = CKvMonView5::AnchorCorner(uchar(iHandle));
    Pos q;
    QPointF c;
    // The 0 after the pointer leaves the ratio free, false asks for the one-sided resize, and 108
    // is the smallest size allowed.
    QVERIFY(CKvMonView5::ResizeByHandle(uchar(iHandle), QPointF(p.cx, p.cy), p.w, p.h, p.a, pointer, 0, false,
                                        HandlePoint(p, iAnchor), 108, &c, &q.w, &q.h));
    q.cx = c.x(), q.cy = c.y(), q.a = fAngle;
    // Handle 4 gives 430 x 300 and handle 5 gives 430 x 330.
    QVERIFY(Near(q.w, p.w + std::abs(out.x()), 1e-6));
    QVERIFY(Near(q.h, p.h + std::abs(out.y()), 1e-6));
    const QPointF a0 = HandlePoint(p, iAnchor), a1 = HandlePoint(q, iAnchor);
    QVERIFY2(Near(a0.x(), a1.x(), 1e-6) && Near(a0.y(), a1.y(), 1e-6), "the anchor corner stays");
    if (iHandle % 2 == 1) { // a corner lands under the pointer
        const QPointF h1 = HandlePoint(q, iHandle);
        QVERIFY(Near(h1.x(), pointer.x(), 1e-6) && Near(h1.y(), pointer.y(), 1e-6));
    }
    // Symmetric: the centre stays and both sides grow.
    QVERIFY(CKvMonView5::ResizeByHandle(uchar(iHandle), QPointF(p.cx, p.cy), p.w, p.h, p.a, pointer, 0, true,
                                        HandlePoint(p, iAnchor), 108, &c, &q.w, &q.h));
    QCOMPARE(c, QPointF(p.cx, p.cy));
    // The other side grows by as much, so 30 units of pull make the width 460.
    QVERIFY(Near(q.w, p.w + 2 * std::abs(out.x()), 1e-6));
}

// ---- Move mode -----------------------------------------------------------------------

void TestMonView::moveModeHandles()
{
    MakeView();
    void* pLayer = AddPicture(m_pScene, 500, 400, 400, 300);
    QVERIFY(pLayer);
    QSignalSpy moved(m_pView, &CKvMonView5::LayerMovedByView);

    // Body drag: one signal per move.
    QCOMPARE(m_pView->SetEditMode(1, 0, 0x02, 0, nullptr), 1);
    // Two moves in one press show that the signal comes with each move; press and release add
    // none.
    Press(QPointF(500, 400));
    Move(QPointF(510, 400));
    Move(QPointF(520, 410));
    Release(QPointF(520, 410));
    QCOMPARE(moved.count(), 2);
    Pos p = LayerPos(m_pScene);
    QVERIFY(Near(p.cx, 520) && Near(p.cy, 410));

    // Corner 5 resizes; corner 1 stays.
    const QPointF tl = HandlePoint(p, 1);
    // The press is 3 units inside the corner, within the handle. The corner then goes to the
    // pointer itself, so the layer grows by 47 and 27 to 447 x 327.
    Drag(HandlePoint(p, 5) - QPointF(3, 3), HandlePoint(p, 5) + QPointF(47, 27));
    p = LayerPos(m_pScene);
    QVERIFY2(Near(p.w, 447, 0.5) && Near(p.h, 327, 0.5), qPrintable(QString("%1 %2").arg(p.w).arg(p.h)));
    QVERIFY(Near(HandlePoint(p, 1).x(), tl.x(), 0.5) && Near(HandlePoint(p, 1).y(), tl.y(), 0.5));

    // A step to 108 units or less changes nothing and emits nothing.
    moved.clear();
    // Pulls the right edge to 100 units from the left one, which is below the limit.
    Drag(HandlePoint(p, 4) - QPointF(3, 0), HandlePoint(p, 1) + QPointF(100, 0));
    QCOMPARE(moved.count(), 0);
    QVERIFY(Near(LayerPos(m_pScene).w, p.w));

    // Flags 0x04: a corner turns the layer and emits nothing.
    QCOMPARE(m_pView->SetEditMode(1, 0, 0x04, 0, nullptr), 1);
    const QPointF c(p.cx, p.cy);
    const QPointF corner = HandlePoint(p, 3) + QPointF(-3, 3);
    Drag(corner, QTransform().translate(c.x(), c.y()).rotate(15).map(corner - c));
    QCOMPARE(moved.count(), 0);
    QVERIFY2(Near(LayerPos(m_pScene).a, 15, 0.6), qPrintable(QString::number(LayerPos(m_pScene).a)));

    // Handles are drawn in the handle blue: four with 0x04, eight with 0x02.
    QCOMPARE(m_pView->SetEditMode(1, 0, 0x02, 0, nullptr), 1);
    // The null layer means the working layer; the turned picture goes back to its first place so
    // that the pixels below are known.
    m_pScene->SetLayerPosInfo(nullptr, 500, 400, 400, 300, 0);
    QImage image = Grab();
    // The handle's half-transparent blue over the picture's green of 160: green falls to 80 and
    // blue rises to 127.
    const QColor blueOnGreen(0, 80, 127);
    CHECK_COLOR(PixelAt(image, QPointF(500, 256)), blueOnGreen, 6); // top middle handle
    QCOMPARE(m_pView->SetEditMode(1, 0, 0x04, 0, nullptr), 1);
    image = Grab();
    QVERIFY(!NearColor(PixelAt(image, QPointF(500, 256)), blueOnGreen, 6));
    CHECK_COLOR(PixelAt(image, QPointF(306, 256)), blueOnGreen, 6); // top-left corner
    // The dashed frame of the working layer: some pixels of its edge red, some not.
    int iRed = 0, iOther = 0;
    // The range leaves out the corner handles, and with flag 0x04 there is no handle in the middle
    // of the edge, so just the dashes are counted.
    for (int x = 320; x < 680; ++x) {
        const QColor px = PixelAt(image, QPointF(x, 250));
        (px.red() > 100 && px.green() < 100 ? iRed : iOther)++;
    }
    QVERIFY(iRed > 50 && iOther > 50);
}

void TestMonView::moveModeSelection()
{
    MakeView();
    // The two pictures meet at x = 450 and do not overlap: this one spans 150 to 450, the other
    // 450 to 750.
    void* pLow = AddPicture(m_pScene, 300, 300, 300, 300);
    void* pTop = AddPicture(m_pScene, 600, 300, 300, 300, 0, Qt::blue, 0x08); // selectable, not draggable
    QVERIFY(pLow && pTop);
    QCOMPARE(m_pView->SetEditMode(1, 1, 0, 0, nullptr), 1);
    // The topmost layer under the pointer wins; without 0x01 it only becomes the working layer.
    Drag(QPointF(650, 300), QPointF(700, 300));
    QCOMPARE(m_pScene->GetLayer(0), pTop);
    QCOMPARE(LayerPos(m_pScene, pTop).cx, 600.0);
    // Empty space clears the working layer unless flag 0x01 is set.
    QCOMPARE(m_pView->SetEditMode(1, 1, 0x01, 0, nullptr), 1);
    Drag(QPointF(900, 700), QPointF(910, 700));
    QCOMPARE(m_pScene->GetLayer(0), pTop);
    QCOMPARE(m_pView->SetEditMode(1, 1, 0, 0, nullptr), 1);
    Drag(QPointF(900, 700), QPointF(910, 700));
    QVERIFY(!m_pScene->GetLayer(0));
    // Sub-mode 2 never selects another layer.
    QCOMPARE(m_pView->SetEditMode(1, 2, 0, 0, nullptr), 1);
    Drag(QPointF(250, 300), QPointF(260, 300));
    QVERIFY(!m_pScene->GetLayer(0));
    // The list filter passes only the asked document types (sub-scenes here: none).
    int32_t lFilter = 0x08;
    QCOMPARE(m_pView->SetEditMode(1, 1, 0, 0, &lFilter), 1);
    Drag(QPointF(250, 300), QPointF(260, 300));
    QVERIFY(!m_pScene->GetLayer(0));
    QCOMPARE(m_pView->SetEditMode(1, 1, 0, 0, nullptr), 1);
    // One drag both selects and moves: the layer is picked at the press and follows the move by
    // (20, 10), as its style lets it be dragged.
    Drag(QPointF(250, 300), QPointF(270, 310));
    QCOMPARE(m_pScene->GetLayer(0), pLow);
    QVERIFY(Near(LayerPos(m_pScene, pLow).cx, 320));
    // A middle-button press starts nothing.
    QSignalSpy clicks(m_pView, &CKvMonView5::MouseClick);
    QTest::mousePress(m_pView->viewport(), Qt::MiddleButton, {}, V(QPointF(300, 300)));
    QTest::mouseRelease(m_pView->viewport(), Qt::MiddleButton, {}, V(QPointF(300, 300)));
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!m_pView->m_boDragging);
}

void TestMonView::moveModeIntoSubScene()
{
    MakeView();
    CKvMonScene5* pNested = NewScene(400, 300);
    AddPicture(pNested, 200, 150, 200, 100);
    // A slot is placed by its top-left corner, so its centre is (100 + 200, 100 + 150) = (300,
    // 250).
    QCOMPARE(m_pScene->AddSubScene(100, 100, 400, 300, pNested, 0x0f, false), 1);
    // Flag 0x08 lets the press go on into the nested scene.
    QCOMPARE(m_pView->SetEditMode(1, 1, 0x08, 0, nullptr), 1);
    // A press inside the slot descends: the nested working layer moves in
    // nested coordinates.
    QSignalSpy moved(m_pView, &CKvMonView5::LayerMovedByView);
    // The press at (300, 250) is (200, 150) in the nested scene, the middle of its picture. Slot
    // and nested scene have the same size, so the picture moves by the same (30, 10).
    Drag(QPointF(300, 250), QPointF(330, 260));
    QCOMPARE(moved.count(), 1);
    const Pos p = LayerPos(pNested);
    QVERIFY2(Near(p.cx, 230) && Near(p.cy, 160), qPrintable(QString("%1 %2").arg(p.cx).arg(p.cy)));
    Pos slot = LayerPos(m_pScene);
    QVERIFY(Near(slot.cx, 300) && Near(slot.cy, 250));
    // Gives back the test's reference; the slot was added with the outer scene and goes with it.
    Drop(pNested);
}

// ---- Red eye -----------------------------------------------------------------------------

void TestMonView::redEyeMarks()
{
    MakeView();
    KV_REDEYE_RECT rect{10, 10, 40, 30};
    QCOMPARE(m_pView->SetEditMode(2, 0, 0, 0, &rect), 1);
    QSignalSpy spy(m_pView, &CKvMonView5::RedEyeRectChanged);
    double x = 0, y = 0, w = 0, h = 0, r = 0;
    // The press already puts the rectangle's top-left corner under the pointer and signals it. The
    // size stays as given in the block.
    Press(QPointF(100, 50));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(m_pView->GetRedEyeRect(&x, &y, &w, &h), 1);
    QCOMPARE(QRectF(x, y, w, h), QRectF(100, 50, 40, 30));
    Move(QPointF(105, 45));
    Release(QPointF(105, 45));
    // One signal from the press and one from the move; the release at the same point adds none.
    QCOMPARE(spy.count(), 2);
    m_pView->GetRedEyeRect(&x, &y, &w, &h);
    QCOMPARE(QRectF(x, y, w, h), QRectF(105, 45, 40, 30));
    // The circle's functions are refused in the rectangle's sub-mode, and the other way round
    // below.
    QCOMPARE(m_pView->GetRedEyeCircle(&x, &y, &r), -2);
    QCOMPARE(m_pView->SetRedEyeCircle(1, 2, 3), -2);
    // The rectangle is drawn in frame orange.
    const QImage image = Grab();
    CHECK_COLOR(PixelAt(image, QPointF(125, 45)), QColor(210, 137, 64), 3);

    // Presses outside the picture do nothing; its edges count as inside.
    spy.clear();
    Press(QPointF(1001, 100));
    Release(QPointF(1001, 100));
    QCOMPARE(spy.count(), 0);
    // Called directly so that the point is exactly the picture's far corner, without the rounding
    // to pixels. 0 begins the step and 2 ends it, and the pair gives one signal.
    m_pView->RedEyeMode(0, QPointF(1000, 800));
    m_pView->RedEyeMode(2, QPointF(1000, 800));
    QCOMPARE(spy.count(), 1);

    KV_REDEYE_CIRCLE circle{200, 200, 30, QColor(0, 255, 0)};
    QCOMPARE(m_pView->SetEditMode(2, 1, 0, 0, &circle), 1);
    QCOMPARE(m_pView->GetRedEyeCircle(&x, nullptr, &r), -2);
    // The circle follows with its centre, where the rectangle follows with its corner; the radius
    // is kept.
    Drag(QPointF(300, 300), QPointF(310, 290));
    QCOMPARE(m_pView->GetRedEyeCircle(&x, &y, &r), 1);
    QCOMPARE(QPointF(x, y), QPointF(310, 290));
    QCOMPARE(r, 30.0);
    QCOMPARE(m_pView->GetRedEyeRect(&x, &y, &w, &h), -2);
}

// ---- Touch -------------------------------------------------------------------------------

void TestMonView::twoFingerGesture()
{
    MakeView();
    AddPicture(m_pScene, 500, 400, 200, 200);
    // The caller owns the test device, so the smart pointer frees it on every way out of the test.
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* pDevice = device.get();
    QSignalSpy begin(m_pView, &CKvMonView5::TouchBegin);
    QSignalSpy update(m_pView, &CKvMonView5::TouchUpdate);
    QSignalSpy end(m_pView, &CKvMonView5::TouchEnd);
    QWidget* pPort = m_pView->viewport();

    // 0x02 allows the scaling and 0x04 the rotation of the working layer.
    QCOMPARE(m_pView->SetEditMode(7, 0, 0x06, 0, nullptr), 1);
    // Apart to twice the distance: the working layer doubles.
    QTest::touchEvent(pPort, pDevice).press(0, QPoint(400, 400)).press(1, QPoint(500, 400));
    // The distance grows from 100 to 200, so the layer goes from 200 to 400 units.
    QTest::touchEvent(pPort, pDevice).move(0, QPoint(350, 400)).move(1, QPoint(550, 400));
    // Turned a quarter clockwise about their middle.
    QTest::touchEvent(pPort, pDevice).move(0, QPoint(450, 300)).move(1, QPoint(450, 500));
    QTest::touchEvent(pPort, pDevice).release(0, QPoint(450, 300)).release(1, QPoint(450, 500));
    QTRY_COMPARE(end.count(), 1);
    QCOMPARE(begin.count(), 1);
    QCOMPARE(update.count(), 2);
    Pos p = LayerPos(m_pScene);
    QVERIFY2(Near(p.w, 400, 0.5) && Near(p.h, 400, 0.5), qPrintable(QString("%1 %2").arg(p.w).arg(p.h)));
    // Brings the angle into 0 to 360 first, so that -270 would pass as 90.
    QVERIFY2(Near(std::fmod(p.a + 360, 360), 90, 0.5), qPrintable(QString::number(p.a)));

    // Three fingers only signal.
    QTest::touchEvent(pPort, pDevice).press(0, QPoint(400, 400)).press(1, QPoint(500, 400)).press(2, QPoint(450, 450));
    QTest::touchEvent(pPort, pDevice).move(0, QPoint(300, 400)).move(1, QPoint(600, 400)).move(2, QPoint(450, 450));
    QTest::touchEvent(pPort, pDevice).release(0, QPoint(300, 400)).release(1, QPoint(600, 400)).release(2, QPoint(450, 450));
    QTRY_COMPARE(end.count(), 2);
    QVERIFY(Near(LayerPos(m_pScene).w, 400, 0.5));

    // Mode 1 handles the gesture only with flag 0x04.
    QCOMPARE(m_pView->SetEditMode(1, 0, 0x02, 0, nullptr), 1);
    QTest::touchEvent(pPort, pDevice).press(0, QPoint(400, 400)).press(1, QPoint(500, 400));
    QTest::touchEvent(pPort, pDevice).move(0, QPoint(350, 400)).move(1, QPoint(550, 400));
    QTest::touchEvent(pPort, pDevice).release(0, QPoint(350, 400)).release(1, QPoint(550, 400));
    QTRY_COMPARE(end.count(), 3);
    // The fingers again double their distance, so without the flag check the width would be 800.
    QVERIFY(Near(LayerPos(m_pScene).w, 400, 0.5));
}

// ---- Page edit, garnish, album -----------------------------------------------------

void TestMonView::pageEditSlots()
{
    MakeView();
    CKvMonScene5* pFull = NewScene(400, 300);
    void* pPicture = AddPicture(pFull, 200, 150, 400, 300);
    CKvMonScene5* pEmpty = NewScene(200, 500);
    // The slots cover (50, 50) to (450, 350) and (600, 100) to (800, 600), with centres (250, 200)
    // and (700, 350).
    QCOMPARE(m_pScene->AddSubScene(50, 50, 400, 300, pFull, 0x0f, false), 1);
    QCOMPARE(m_pScene->AddSubScene(600, 100, 200, 500, pEmpty, 0x0f, false), 1);
    QSignalSpy moved(m_pView, &CKvMonView5::LayerMovedByView);

    // Sub-mode 0, flags 0x01: a corner handle moves the whole slot.
    QCOMPARE(m_pView->SetEditMode(3, 0, 0x01, 0, nullptr), 1);
    Drag(QPointF(55, 55), QPointF(75, 65));
    // The press also gives its slot the focus and makes it the working layer, which LayerPos reads
    // below.
    QCOMPARE(m_pScene->GetFocusSubSceneIndex(), 0);
    Pos p = LayerPos(m_pScene);
    QVERIFY2(Near(p.cx, 270) && Near(p.cy, 210) && Near(p.w, 400),
             qPrintable(QString("%1 %2 %3").arg(p.cx).arg(p.cy).arg(p.w)));
    QCOMPARE(moved.count(), 1);

    // Flags 0x06: the right edge widens the slot about its centre.
    QCOMPARE(m_pView->SetEditMode(3, 0, 0x06, 0, nullptr), 1);
    // The edge goes to x = 816, 116 units from the centre at 700, which makes the width 232.
    Drag(QPointF(796, 350), QPointF(816, 350));
    QCOMPARE(m_pScene->GetFocusSubSceneIndex(), 1);
    p = LayerPos(m_pScene);
    QVERIFY2(Near(p.cx, 700) && Near(p.w, 232, 1), qPrintable(QString("%1 %2").arg(p.cx).arg(p.w)));

    // Sub-mode 1, flags 0x01: the picture in the slot pans.
    QCOMPARE(m_pView->SetEditMode(3, 1, 0x01, 0, nullptr), 1);
    moved.clear();
    Drag(QPointF(270, 210), QPointF(290, 200));
    QCOMPARE(m_pScene->GetFocusSubSceneIndex(), 0);
    p = LayerPos(pFull, pPicture);
    QVERIFY2(Near(p.cx, 220) && Near(p.cy, 140), qPrintable(QString("%1 %2").arg(p.cx).arg(p.cy)));
    // Panning inside a slot is not signalled here, although moving the slot was.
    QCOMPARE(moved.count(), 0);
    // Flags 0: a press selects, dragging does not pan.
    QCOMPARE(m_pView->SetEditMode(3, 1, 0, 0, nullptr), 1);
    Drag(QPointF(700, 300), QPointF(720, 300));
    QCOMPARE(m_pScene->GetFocusSubSceneIndex(), 1);
    // Focus returns to slot 0 by the press, while the picture stays where the pan above left it.
    Drag(QPointF(270, 210), QPointF(290, 200));
    QVERIFY(Near(LayerPos(pFull, pPicture).cx, 220));
    // A press beside every slot changes nothing.
    Drag(QPointF(10, 790), QPointF(20, 790));
    QCOMPARE(m_pScene->GetFocusSubSceneIndex(), 0);
    Drop(pFull);
    Drop(pEmpty);
}

void TestMonView::pageEditOverlay()
{
    MakeView();
    CKvMonScene5* pFull = NewScene(400, 300);
    // A white picture keeps the colours of the overlay as they are on an empty page.
    AddPicture(pFull, 200, 150, 400, 300, 0, Qt::white);
    CKvMonScene5* pEmpty = NewScene(200, 500);
    QCOMPARE(m_pScene->AddSubScene(50, 50, 400, 300, pFull, 0x0f, false), 1);
    QCOMPARE(m_pScene->AddSubScene(600, 100, 200, 500, pEmpty, 0x0f, false), 1);
    m_pScene->SetFocusSubSceneIndex(0);
    QCOMPARE(m_pView->SetEditMode(3, 0, 0, 0, nullptr), 1);
    const QImage image = Grab();
    // The focused slot is framed in slot orange, inset by four pixels.
    CHECK_COLOR(PixelAt(image, QPointF(250, 54)), QColor(255, 128, 0), 3);
    // The empty slot carries its letter "B" in letter grey, somewhere in its middle.
    bool boLetter = false;
    // Searches 100 x 100 units about the slot's centre (700, 350), since the strokes of the letter
    // depend on the font.
    for (int y = 300; y < 400 && !boLetter; ++y)
        for (int x = 650; x < 750 && !boLetter; ++x)
            boLetter = NearColor(PixelAt(image, QPointF(x, y)), QColor(127, 127, 127), 20);
    QVERIFY(boLetter);
    // No dashed working-layer frame in page edit.
    QVERIFY(!NearColor(PixelAt(image, QPointF(250, 50)), QColor(255, 127, 127), 30));
    Drop(pFull);
    Drop(pEmpty);
}

void TestMonView::garnishStamps()
{
    MakeView();
    QTemporaryDir dir;
    const QString strFile = dir.filePath("star.png");
    QImage star(200, 100, QImage::Format_ARGB32);
    star.fill(Qt::yellow);
    QVERIFY(star.save(strFile));
    // The stamp is 80 wide and turned by 10 degrees. The height follows from the picture, 80 * 100
    // / 200 = 40.
    KV_GARNISH_PARAM garnish{0, 80, 10, strFile};
    QCOMPARE(m_pView->SetEditMode(4, 0, 0, 0, &garnish), 1);
    QVERIFY(m_pView->m_pBmpDoc);
    CKvBmpDoc5* pDoc = m_pView->m_pBmpDoc;
    QCOMPARE(m_pView->SetEditMode(4, 0, 0, 0, &garnish), 1);
    QCOMPARE(m_pView->m_pBmpDoc, pDoc); // the same picture is not read again
    Press(QPointF(300, 200));
    Release(QPointF(300, 200));
    Press(QPointF(600, 200));
    Release(QPointF(600, 200));
    tagKV_LAYER_INFO* pList = nullptr;
    m_pScene->GetLayersInfo(0x10, &pList);
    int iCount = 0;
    for (tagKV_LAYER_INFO* p = pList; p; p = p->pNextKV_LAYER_INFO)
        ++iCount;
    QVERIFY(pList);
    // Read before the list is released, as the layer pointer is taken from the list. The head is
    // the last stamp, at x = 600.
    const Pos p = LayerPos(m_pScene, pList->pLayer);
    m_pScene->ReleaseLayersInfo(pList);
    QCOMPARE(iCount, 2);
    QVERIFY(Near(p.cx, 600) && Near(p.w, 80) && Near(p.h, 40) && Near(p.a, 10));
    // Another file reads the new picture; another mode lets the document go,
    // the stamped layers keep theirs.
    KV_GARNISH_PARAM missing{0, 80, 0, dir.filePath("none.png")};
    QCOMPARE(m_pView->SetEditMode(4, 0, 0, 0, &missing), 1);
    // A file that can't be read still enters the mode, but the old picture is gone and there is
    // none to stamp.
    QVERIFY(!m_pView->m_pBmpDoc);
    QCOMPARE(m_pView->SetEditMode(0, 0, 0, 0, nullptr), 1);
    // The scene is drawn after the view has let its document go, so the stamps must hold theirs.
    QVERIFY(!m_pScene->GetMonImage().isNull());
}

void TestMonView::albumGrips()
{
    MakeView();
    CKvMonScene5* pNested = NewScene(500, 400);
    void* pPicture = AddPicture(pNested, 250, 200, 500, 400);
    // The slot covers (100, 100) to (600, 500) with its centre at (350, 300).
    QCOMPARE(m_pScene->AddSubScene(100, 100, 500, 400, pNested, 0x0f, false), 1);
    void* pSlot = m_pScene->GetLayer(0);
    QVERIFY(pSlot);
    QSignalSpy moved(m_pView, &CKvMonView5::LayerMovedByView);
    QCOMPARE(m_pView->SetEditMode(6, 0, 0x02, 0, nullptr), 1);

    // The body pans the picture, not the slot.
    Drag(QPointF(300, 400), QPointF(320, 410));
    Pos pic = LayerPos(pNested, pPicture);
    QVERIFY(Near(pic.cx, 270) && Near(pic.cy, 210));
    QVERIFY(Near(LayerPos(m_pScene).cx, 350));
    QCOMPARE(moved.count(), 1);
    // Puts the picture back without the view, so the next steps start from known positions.
    pNested->SetLayerPosInfo(pPicture, 250, 200, 500, 400, 0);

    // The border band moves the slot.
    Drag(QPointF(250, 102), QPointF(260, 112));
    Pos slot = LayerPos(m_pScene);
    QVERIFY2(Near(slot.cx, 360) && Near(slot.cy, 310), qPrintable(QString("%1 %2").arg(slot.cx).arg(slot.cy)));
    m_pScene->SetLayerPosInfo(nullptr, 350, 300, 500, 400, 0);

    // Widening the slot to 600 makes the picture cover it again: 600 x 480.
    Drag(QPointF(596, 300), QPointF(700, 300));
    slot = LayerPos(m_pScene);
    QVERIFY2(Near(slot.w, 600, 1), qPrintable(QString::number(slot.w)));
    pic = LayerPos(pNested, pPicture);
    QVERIFY2(Near(pic.w, 600, 1.5) && Near(pic.h, 480, 1.5), qPrintable(QString("%1 %2").arg(pic.w).arg(pic.h)));

    // Flags 0x26 on a slot: any hit turns the picture inside it, no signal.
    m_pScene->SetLayerPosInfo(nullptr, 350, 300, 500, 400, 0);
    pNested->SetLayerPosInfo(pPicture, 250, 200, 500, 400, 0);
    QCOMPARE(m_pView->SetEditMode(6, 0, 0x26, 0, nullptr), 1);
    moved.clear();
    const QPointF c(350, 300);
    const QPointF from(500, 300);
    // The press is well inside the slot, not on a corner, and still turns the picture.
    Drag(from, QTransform().translate(c.x(), c.y()).rotate(30).map(from - c));
    QCOMPARE(moved.count(), 0);
    QVERIFY2(Near(LayerPos(pNested, pPicture).a, 30, 0.5), qPrintable(QString::number(LayerPos(pNested, pPicture).a)));
    QCOMPARE(LayerPos(m_pScene).a, 0.0f);

    // Flag 0x01 keeps the working layer on a press beside every layer.
    QCOMPARE(m_pView->SetEditMode(6, 0, 0x03, 0, nullptr), 1);
    Drag(QPointF(900, 750), QPointF(905, 750));
    QCOMPARE(m_pScene->GetLayer(0), pSlot);
    QCOMPARE(m_pView->SetEditMode(6, 0, 0x02, 0, nullptr), 1);
    Drag(QPointF(900, 750), QPointF(905, 750));
    QVERIFY(!m_pScene->GetLayer(0));
    Drop(pNested);
}

void TestMonView::albumTextScale()
{
    MakeView();
    CKVTool5 tool;
    CKVTextDoc5* pText = static_cast<CKVTextDoc5*>(tool.CreateRZ7Class(ProgramFolder() + "/CKvTextDoc5"));
    QVERIFY(pText);
    KV_TextDoc prop;
    // The flags name the fields that setProperty is to take; here the text and the point size.
    prop.lFlags = KV_TEXTDOC_TEXT | KV_TEXTDOC_POINTSIZE;
    prop.strText = QStringLiteral("Tessel");
    prop.iPointSize = 100;
    pText->setProperty(&prop);
    const QImage image = pText->getImage();
    QVERIFY(image.width() > 0 && image.height() > 0);
    // The layer gets the size of the rendered text, so the text starts at scale 1 in its box.
    QCOMPARE(m_pScene->AddLayerDoc(500, 400, image.width(), image.height(), 0, KV_DOC_TEXT, pText, 0x0f, 0,
                                   QString(), 0),
             1);
    tagKV_LAYER_INFO* pList = nullptr;
    m_pScene->GetLayersInfo(0x02, &pList);
    QVERIFY(pList);
    // Makes the text the working layer. It has to happen before the list is released, since the
    // layer pointer comes from it.
    m_pScene->SetWorkLayer(pList->pLayer);
    m_pScene->ReleaseLayersInfo(pList);
    QCOMPARE(m_pView->SetEditMode(6, 0, 0x02, 0, nullptr), 1);
    // Widen the box to twice its width by the right edge, anchored left.
    const Pos p = LayerPos(m_pScene);
    const QPointF right = HandlePoint(p, 4) - QPointF(3, 0);
    // The right edge goes out by one full width while the left one stays, so the box doubles.
    Drag(right, HandlePoint(p, 4) + QPointF(p.w, 0));
    const Pos q = LayerPos(m_pScene);
    QVERIFY2(Near(q.w, 2 * p.w, 1), qPrintable(QString("%1 %2").arg(q.w).arg(p.w)));
    KV_TextDoc after;
    after.lFlags = KV_TEXTDOC_ALL;
    // The layer uses the same document object, so the view's change is read through the test's own
    // pointer.
    pText->getProperty(&after);
    // Twice the width turns 100 points into 200; up to 2 points less are accepted.
    QVERIFY2(after.iPointSize >= 198 && after.iPointSize <= 200, qPrintable(QString::number(after.iPointSize)));
    QVERIFY(Near(LayerPos(m_pScene).w, q.w));
    Drop(pText);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestMonView)
#include "tst_monview.moc"
