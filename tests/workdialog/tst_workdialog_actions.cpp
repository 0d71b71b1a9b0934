// The work dialog's crop steps (moves, drag, quarter turns, zoom), the item
// menu and the marks, Apply setting, Paper Finish, Auto Color, Print Page,
// Search, Add Size and Add Picture with the photo picker, on the real pool,
// scene and item list, headless. Every box and sub-dialog is answered by a
// prompt script.

#include "CKVBIP5.h"
#include "CKVMultiEffect5.h"
#include "CKvFileDialog.h"
#include "CKvMonScene5.h"
#include "CKvShellTree5.h"
#include "ImageRecordParts.h"
#include "CSearchDlg.h"
#include "KvEffectIds.h"
#include "MessageSink.h"
#include "MyDialog.h"
#include "PromptLayer.h"
#include "WorkCropSteps.h"
#include "WorkDialogStation.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QPaintEngine>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

using namespace tessel::test::workdialog;

namespace {

void Select(MINILAB_WORK_INFO* pWork, const QList<int>& items)
{
    CKvListItem5* p = pWork->pItemList;
    for (int i = 0; i < p->GetItemCnt(); ++i)
        p->SetItemAttribute(i, ITEM_ATTRI_SELECT, items.contains(i));
}

QVariant Attr(CKvListItem5* p, int i, int key)
{
    QVariant v;
    p->GetItemAttribute(i, key, &v);
    return v;
}

MINILAB_IMAGE_INFO* RecordOf(MINILAB_WORK_INFO* pWork, int i)
{
    return WorkItemRecord(pWork, i);
}

void EnableMoveButtons(CKVWorkImageDlg5* d)
{
    for (const char* name : {"MovLeftButton", "MovRightButton", "MovUpButton", "MovDownButton", "ZoomOutButton",
                             "ZoomInButton"})
        W<QPushButton>(d, name)->setEnabled(true);
}

void Invoke(CKVWorkImageDlg5* d, const char* slot)
{
    QVERIFY(QMetaObject::invokeMethod(d, slot));
}

// An own record with a frame of class 0 stored for the 220 box and a
// stored position, so that moves change nothing but the frame. The
// position fills the box (the photo is shown zoomed so far), so that the
// box's edges are the photo's.
MINILAB_IMAGE_INFO* FramedRecord(Station& s, int i, QRectF frame, int iBox = 220)
{
    MINILAB_IMAGE_INFO* p = s.MakeRecord(i);
    CropRect(*p, 0) = frame;
    p->szDownScale = QSize(iBox, iBox);
    p->stImageRegion[0] = {iBox / 2.0, iBox / 2.0, iBox * 4.0 / 3.0, double(iBox), 0.0f};
    return p;
}

// The page of a size class (4x6, 5x7, 6x8, 6x9) in printer pixels.
QSize PageOfClass(int iClass)
{
    static const QSize pages[4] = {{1844, 1240}, {2140, 1548}, {2434, 1844}, {2740, 1844}};
    return iClass >= 0 && iClass < 4 ? pages[iClass] : QSize();
}

// The part of a cell's frame that prints: its width at the page's
// proportions, turned as the frame is.
QRectF PrintedOnPage(const QRectF& f, QSize page)
{
    const double h = f.width() > f.height() ? f.width() * page.height() / page.width()
                                            : f.width() * page.width() / page.height();
    return QRectF(f.topLeft(), QSizeF(f.width(), h));
}

// The photo's part of the 220 box: its placement, turned and clipped.
QRectF PhotoAreaOf(const MINILAB_IMAGE_REGION& r)
{
    const bool bSide = std::fmod(std::abs(double(r.fAngle)), 180.0) == 90.0;
    const double w = bSide ? r.dHeight : r.dWidth;
    const double h = bSide ? r.dWidth : r.dHeight;
    return QRectF(r.dCenterX - w / 2, r.dCenterY - h / 2, w, h).intersected(QRectF(0, 0, 220, 220));
}

// The scene file of a frame template with a stored thumbnail.
QString MakeTemplate(const QString& strFolder, const QString& strName, QSize thumb)
{
    return WriteSceneFile(strFolder + "/" + strName, thumb,
                          tessel::test::MakePicture(thumb.width(), thumb.height(), Qt::yellow),
                          std::max(thumb.width(), thumb.height()));
}


// The texts a cell paints, in the order painted: a paint device whose
// engine keeps every text item and draws nothing.
class TextRecorder : public QPaintDevice
{
public:
    QStringList texts;
    int devType() const override { return QInternal::CustomRaster; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 260;
        case PdmHeight: return 240;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(QStringList* p) : QPaintEngine(QPaintEngine::AllFeatures), m_p(p) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_p->append(item.text()); }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        Type type() const override { return QPaintEngine::User; }

    private:
        QStringList* m_p;
    };
    mutable Engine m_engine{&texts};
};

// The size caption ("W X H") a cell of the dialog paints for an item.
QString SizeCaption(CKVWorkImageDlg5* d, int iItem)
{
    TextRecorder device;
    {
        QPainter painter(&device);
        tagCustomItemDrawInfo info{};
        info.iItemIndex = iItem;
        info.iCellPos = iItem % std::max(1, d->CellCount());
        info.iWidth = 260;
        info.iHeight = 240;
        info.fPosX = 10;
        info.fPosY = 20;
        info.pPainter = &painter;
        info.pOwner = d->ImagePool();
        d->OnDrawItem(&info);
    }
    for (const QString& s : device.texts)
        if (QRegularExpression(QStringLiteral("^\\d+ X \\d+$")).match(s).hasMatch())
            return s;
    return QStringLiteral("(no size caption in: %1)").arg(device.texts.join(QStringLiteral(" | ")));
}
} // namespace

class TestWorkDialogActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void moveSteps_data();
    void moveSteps();
    void movesOnTheDialog();
    void cropStepsSavedOnceAfterARun();
    void moveRefusals_data();
    void moveRefusals();
    void moveRescalesFirst();
    void drag();
    void dragOnThePool();
    void dragRefusals_data();
    void dragRefusals();
    void framesStayOnThePhoto_data();
    void framesStayOnThePhoto();
    void quarterTurns_data();
    void quarterTurns();
    void rotateFirstRecordAndShrink();
    void rotateOtherClassesUntouched();
    void captionFollowsTurns();
    void zoomSteps();
    void zoomOutStaysInside();
    void togglePassTwice();
    void pagePrintRefusedThenTaken();
    void pagePrintThumbSize_data();
    void pagePrintThumbSize();
    void pagePrintKeepsTheExifTurn();
    void pagePrintTemplateRanges_data();
    void pagePrintTemplateRanges();
    void pagePrintPreparesRecords();
    void applyWithoutHeldSetting();
    void applyHeldSetting();
    void applyHeldTurnKeepsFramesOnThePhoto_data();
    void applyHeldTurnKeepsFramesOnThePhoto();
    void paperFinish();
    void autoColor();
    void itemMenu();
    void menuMarks();
    void search_data();
    void search();
    void addSize();
    void pickerLayout_data();
    void pickerLayout();
    void pickerWithoutScenePlugin();
    void addPicture();
    void addPictureCountsTheNewPrints();
};

void TestWorkDialogActions::initTestCase()
{
    QVERIFY(QFile::exists(BuiltProgramFolder() + "/Skins/CKVWorkImageDlg/common.qss"));
}

// ---- Moves ---------------------------------------------------------------------------

void TestWorkDialogActions::moveSteps_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<bool>("leftOff");
    QTest::addColumn<bool>("rightOff");
    QTest::newRow("1.5 from the left") << QRectF(1.5, 20, 100, 80) << 1 << QRectF(0, 20, 100, 80) << true << false;
    QTest::newRow("exactly 2 from the left") << QRectF(2, 20, 100, 80) << 1 << QRectF(0, 20, 100, 80) << true
                                             << false;
    QTest::newRow("3 from the left") << QRectF(3, 20, 100, 80) << 1 << QRectF(1, 20, 100, 80) << false << false;
    QTest::newRow("flush right") << QRectF(118, 20, 100, 80) << 2 << QRectF(120, 20, 100, 80) << false << true;
    QTest::newRow("full width") << QRectF(0, 20, 220, 80) << 2 << QRectF(0, 20, 220, 80) << true << true;
    QTest::newRow("down to the edge") << QRectF(10, 139, 100, 80) << 4 << QRectF(10, 140, 100, 80) << false
                                      << false;
    QTest::newRow("up") << QRectF(10, 30, 100, 80) << 3 << QRectF(10, 28, 100, 80) << false << false;
    QTest::newRow("no direction") << QRectF(10, 30, 100, 80) << 7 << QRectF(10, 30, 100, 80) << false << false;
}

void TestWorkDialogActions::moveSteps()
{
    QFETCH(QRectF, frame);
    QFETCH(int, direction);
    QFETCH(QRectF, expected);
    QFETCH(bool, leftOff);
    QFETCH(bool, rightOff);
    const QRectF moved = MoveCropFrame(frame, direction, 2.0, 220, 220);
    QCOMPARE(moved, expected);
    const CropFrameEdges edges = EdgesOfCropFrame(moved, 220, 220);
    QCOMPARE(edges.bLeft, leftOff);
    QCOMPARE(edges.bRight, rightOff);
    QCOMPARE(edges.Any(), leftOff || rightOff || edges.bUp || edges.bDown);
}

void TestWorkDialogActions::movesOnTheDialog()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1, 2);
    pWork->pItemList->LoadItemThumb(1);
    CKVWorkImageDlg5* d = s.Open();
    EnableMoveButtons(d);
    // A picture without a record gets one on the first move, with the
    // work's copies, the moved default frame, the box and a position.
    Select(pWork, {1});
    QVERIFY(!RecordOf(pWork, 1));
    Invoke(d, "OnMoveDownBtn");
    MINILAB_IMAGE_INFO* p = RecordOf(pWork, 1);
    QVERIFY(p);
    QCOMPARE(p->iPrintCount[0], 2);
    QCOMPARE(p->szDownScale, QSize(220, 220));
    QVERIFY(!IsPlacementEmpty(p, 0));
    const QRectF first = p->rc4x6;
    QVERIFY(first.width() > 0);
    QCOMPARE(first.x(), 0.0);
    // The default frame touches the left edge: left and Zoom Out are off.
    QVERIFY(!W<QPushButton>(d, "MovLeftButton")->isEnabled());
    QVERIFY(!W<QPushButton>(d, "ZoomOutButton")->isEnabled());
    // The next move finds and changes the same record.
    Invoke(d, "OnMoveDownBtn");
    QCOMPARE(RecordOf(pWork, 1), p);
    QCOMPARE(p->rc4x6.y(), first.y() + 2);
    QCOMPARE(p->rc4x6.size(), first.size());
    // A disabled button in the direction moves nothing.
    Invoke(d, "OnMoveLeftBtn");
    QCOMPARE(p->rc4x6.x(), 0.0);
}

void TestWorkDialogActions::cropStepsSavedOnceAfterARun()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1, 2);
    pWork->pItemList->LoadItemThumb(0);
    CKVWorkImageDlg5* d = s.Open();
    EnableMoveButtons(d);
    Select(pWork, {0});
    // A held run of moves, a zoom and a turn: nothing written while it lasts,
    // then the picture once, as the other picture steps are saved.
    Invoke(d, "OnMoveDownBtn");
    Invoke(d, "OnMoveDownBtn");
    Invoke(d, "OnZoomInBtnClick");
    Invoke(d, "OnRotateRightBtnClick");
    QCOMPARE(d->StoredWriteCount(), 0);
    QTRY_COMPARE(d->StoredWriteCount(), 1);
    // Leaving, switching or printing flushes a pending step at once.
    Invoke(d, "OnMoveDownBtn");
    d->FlushPendingWrites();
    QCOMPARE(d->StoredWriteCount(), 2);
}

void TestWorkDialogActions::moveRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("two selected") << "two";
    QTest::newRow("nothing selected") << "none";
    QTest::newRow("pass") << "pass";
    QTest::newRow("kiosk without scene file") << "kiosk";
}

void TestWorkDialogActions::moveRefusals()
{
    QFETCH(QString, kind);
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1, 1);
    const QRectF frame(10, 20, 100, 80);
    MINILAB_IMAGE_INFO* p = FramedRecord(s, 0, frame);
    if (kind == "pass")
        p->bPass = true;
    if (kind == "kiosk")
        pWork->strKioskName = "Kiosk";
    CKVWorkImageDlg5* d = s.Open();
    EnableMoveButtons(d);
    Select(pWork, kind == "two" ? QList<int>{0, 1} : kind == "none" ? QList<int>{} : QList<int>{0});
    for (const char* slot : {"OnMoveLeftBtn", "OnMoveRightBtn", "OnZoomInBtnClick", "OnRotateRightBtnClick"})
        Invoke(d, slot);
    QCOMPARE(p->rc4x6, frame);
    QCOMPARE(p->stImageRegion[0].fAngle, 0.0f);
    QVERIFY(!RecordOf(pWork, 1));
}

void TestWorkDialogActions::moveRescalesFirst()
{
    // A frame stored for the 220 box, moved in the 310 box of a wide screen,
    // is brought to 310 first, together with its reference size.
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300)}, 1, 1, 1);
    MINILAB_IMAGE_INFO* p = FramedRecord(s, 0, QRectF(22, 22, 110, 88));
    CKVWorkImageDlg5* d = s.Open(1680, 1050);
    QCOMPARE(d->ThumbWidth(), 310);
    EnableMoveButtons(d);
    Select(pWork, {0});
    Invoke(d, "OnMoveRightBtn");
    QCOMPARE(p->szDownScale, QSize(310, 310));
    QCOMPARE(p->rc4x6.width(), 110.0 * 310 / 220);
    QCOMPARE(p->rc4x6.x(), 22.0 * 310 / 220 + 2);
}

// ---- Drag ----------------------------------------------------------------------------

void TestWorkDialogActions::drag()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1, 1);
    MINILAB_IMAGE_INFO* p = FramedRecord(s, 0, QRectF(10, 20, 100, 80));
    CKVWorkImageDlg5* d = s.Open();
    // A left press inside the frame starts the drag.
    Press(d, 0, QPointF(50, 50));
    QCOMPARE(d->PressItem(), 0);
    QCOMPARE(d->MoveItem(), 0);
    // One thumbnail unit per scene unit.
    Move(d, QPointF(55, 47));
    QCOMPARE(p->rc4x6, QRectF(15, 17, 100, 80));
    // Past the left edge: the frame stops at 0 and the anchor shifts, so the
    // way back first has to make up the excess.
    Move(d, QPointF(20, 47));
    QCOMPARE(p->rc4x6.x(), 0.0);
    Move(d, QPointF(30, 47));
    QCOMPARE(p->rc4x6.x(), 0.0);
    Move(d, QPointF(50, 47));
    QCOMPARE(p->rc4x6.x(), 10.0);
    // Far outside the item the pressed item's frame still follows.
    Move(d, QPointF(400, 47));
    QCOMPARE(p->rc4x6.x(), 120.0);
    QCOMPARE(p->szDownScale, QSize(220, 220));
    // A move without the left button ends the drag and moves nothing.
    Move(d, QPointF(300, 47), Qt::NoButton);
    QCOMPARE(d->MoveItem(), -1);
    Move(d, QPointF(200, 47));
    QCOMPARE(p->rc4x6.x(), 120.0);
    // A right press never starts a drag, but it is the item pressed.
    Press(d, 0, QPointF(150, 50), Qt::RightButton);
    QCOMPARE(d->PressItem(), 0);
    QCOMPARE(d->MoveItem(), -1);
    Move(d, QPointF(100, 40));
    QCOMPARE(p->rc4x6.x(), 120.0);
    // An item without a record: the drag gives it one on the first move.
    pWork->pItemList->LoadItemThumb(1);
    Press(d, 1, QPointF(100, 100));
    QCOMPARE(d->MoveItem(), 1);
    QVERIFY(!RecordOf(pWork, 1));
    Move(d, QPointF(100, 103));
    QVERIFY(RecordOf(pWork, 1));
    QVERIFY(RecordOf(pWork, 1)->rc4x6.width() > 0);
    QVERIFY(!IsPlacementEmpty(RecordOf(pWork, 1), 0));
}

void TestWorkDialogActions::dragOnThePool()
{
    // Presses and moves through the pool's viewport: a left drag moves the
    // frame; after the release a bare move does not; a right press starts
    // nothing.
    Station s;
    s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1, 1);
    MINILAB_IMAGE_INFO* p = FramedRecord(s, 0, QRectF(10, 20, 100, 80));
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    CKvImgPool5* pPool = d->ImagePool();
    // The cell of item 0: the leftmost of the cell items.
    QGraphicsItem* pItem = nullptr;
    for (QGraphicsItem* q : pPool->scene()->items())
        if (q->boundingRect().width() >= 200 && (!pItem || q->scenePos().x() < pItem->scenePos().x()))
            pItem = q;
    QVERIFY(pItem);
    const QPointF origin = pItem->scenePos();
    QWidget* pViewport = pPool->viewport();
    const QPoint at = pPool->mapFromScene(origin + QPointF(50, 50));
    QTest::mousePress(pViewport, Qt::LeftButton, {}, at);
    QCOMPARE(d->PressItem(), 0);
    QCOMPARE(d->MoveItem(), 0);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(6, 4), pViewport->mapToGlobal(at + QPoint(6, 4)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &move);
    QCOMPARE(p->rc4x6, QRectF(16, 24, 100, 80));
    QTest::mouseRelease(pViewport, Qt::LeftButton, {}, at + QPoint(6, 4));
    QTest::mouseMove(pViewport, at + QPoint(20, 10));
    QCOMPARE(p->rc4x6, QRectF(16, 24, 100, 80));
    QTest::mousePress(pViewport, Qt::RightButton, {}, at);
    QCOMPARE(d->PressItem(), 0);
    QCOMPARE(d->MoveItem(), -1);
    QTest::mouseRelease(pViewport, Qt::RightButton, {}, at);
}

void TestWorkDialogActions::dragRefusals_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<bool>("pass");
    QTest::newRow("outside the frame") << 0 << QPointF(200, 200) << false;
    QTest::newRow("empty space") << -1 << QPointF(50, 50) << false;
    QTest::newRow("pass") << 0 << QPointF(50, 50) << true;
}

void TestWorkDialogActions::dragRefusals()
{
    QFETCH(int, item);
    QFETCH(QPointF, pos);
    QFETCH(bool, pass);
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1, 1);
    MINILAB_IMAGE_INFO* p = FramedRecord(s, 0, QRectF(10, 20, 100, 80));
    p->bPass = pass;
    CKVWorkImageDlg5* d = s.Open();
    Press(d, item, pos);
    QCOMPARE(d->PressItem(), item);
    QCOMPARE(d->MoveItem(), -1);
    Move(d, pos + QPointF(5, 5));
    QCOMPARE(p->rc4x6, QRectF(10, 20, 100, 80));
}

// ---- The frame on the photo -----------------------------------------------------

void TestWorkDialogActions::framesStayOnThePhoto_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("sizeClass");
    const QList<QPair<const char*, QSize>> shapes = {{"3:2", {600, 400}},  {"2:3", {400, 600}},
                                                     {"4:3", {600, 450}},  {"16:9", {640, 360}},
                                                     {"3:1", {900, 300}},  {"square", {500, 500}}};
    const QList<QPair<const char*, int>> sizes = {{"4x6", 0}, {"6x8", 2}, {"6x9", 3}};
    for (const auto& shape : shapes)
        for (const auto& size : sizes)
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(shape.first), QLatin1String(size.first))))
                << shape.second << size.second;
}

// A cell's frame dragged far to each edge and corner, moved with the move
// buttons to each end, zoomed in and out and turned: its printed part (the
// frame's width at its page's proportions) never leaves the photo, and a
// drag or a run of moves stops at the photo's edge, not before.
void TestWorkDialogActions::framesStayOnThePhoto()
{
    QFETCH(QSize, photo);
    QFETCH(int, sizeClass);
    const QSize page = sizeClass == 0 ? QSize(1844, 1240) : sizeClass == 2 ? QSize(2434, 1844) : QSize(2740, 1844);
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({photo}, 1, 0x0d, 1);
    pWork->pItemList->LoadItemThumb(0);
    CKVWorkImageDlg5* d = s.Open();
    d->SizeGroups().at(0)->button(sizeClass)->setChecked(true);
    Select(pWork, {0});
    auto printed = [&](const QRectF& f) { return PrintedOnPage(f, page); };
    auto photoArea = [&](const MINILAB_IMAGE_REGION& r) { return PhotoAreaOf(r); };
    // A drag stops on the edge; a run of moves within half a unit of the
    // right or bottom edge, where the button's rounded test turns it off.
    // (An edge of the photo inside the box is kept a two-thousandth of the
    // box away.)
    auto check = [&](const QString& strWhat, QPointF way, double dFar = 0.11 + 1e-6) {
        const MINILAB_IMAGE_INFO* p = RecordOf(pWork, 0);
        QVERIFY2(p, qPrintable(strWhat));
        const QRectF part = printed(CropRect(*p, sizeClass));
        const QRectF area = photoArea(p->stImageRegion[sizeClass]);
        const QString strPlace = QStringLiteral("%1: frame %2 %3 %4 x %5, photo %6 %7 %8 x %9")
                                     .arg(strWhat).arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height())
                                     .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        QVERIFY2(!area.isEmpty() && area.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(part), qPrintable(strPlace));
        // At the edge it was taken to.
        if (way.x() < 0)
            QVERIFY2(part.left() - area.left() < 0.11 + 1e-6, qPrintable(strPlace));
        if (way.x() > 0)
            QVERIFY2(area.right() - part.right() < dFar, qPrintable(strPlace));
        if (way.y() < 0)
            QVERIFY2(part.top() - area.top() < 0.11 + 1e-6, qPrintable(strPlace));
        if (way.y() > 0)
            QVERIFY2(area.bottom() - part.bottom() < dFar, qPrintable(strPlace));
    };
    const QPointF ways[8] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int turn = 0; turn < 2; ++turn) {
        const QString strTurn = turn ? QStringLiteral("turned, ") : QString();
        // Smaller first, so that the frame can move every way.
        for (int n = 0; n < 20; ++n)
            Invoke(d, "OnZoomInBtnClick");
        for (const QPointF& way : ways) {
            const MINILAB_IMAGE_INFO* p = RecordOf(pWork, 0);
            const QPointF centre = p ? CropRect(*p, sizeClass).center() : QPointF(110, 110);
            Press(d, 0, centre);
            QCOMPARE(d->MoveItem(), 0);
            for (int n = 1; n <= 3; ++n)
                Move(d, centre + way * (200.0 * n));
            check(strTurn + QStringLiteral("dragged %1, %2").arg(way.x()).arg(way.y()), way);
            // And back past the other side with the move buttons.
            EnableMoveButtons(d);
            const char* moves[4] = {"OnMoveRightBtn", "OnMoveLeftBtn", "OnMoveDownBtn", "OnMoveUpBtn"};
            QPointF back;
            if (way.x() != 0) {
                for (int n = 0; n < 200; ++n)
                    Invoke(d, moves[way.x() < 0 ? 0 : 1]);
                back.setX(-way.x());
            }
            if (way.y() != 0) {
                for (int n = 0; n < 200; ++n)
                    Invoke(d, moves[way.y() < 0 ? 2 : 3]);
                back.setY(-way.y());
            }
            check(strTurn + QStringLiteral("moved back %1, %2").arg(back.x()).arg(back.y()), back, 0.61 + 1e-6);
        }
        // Zoom Out as far as it goes.
        for (int n = 0; n < 60; ++n) {
            EnableMoveButtons(d);
            Invoke(d, "OnZoomOutBtClick");
        }
        check(strTurn + QStringLiteral("zoomed out"), QPointF());
        Invoke(d, "OnRotateRightBtnClick");
        check(QStringLiteral("turned"), QPointF());
    }
}

// ---- Turns and zoom ------------------------------------------------------------------

void TestWorkDialogActions::quarterTurns_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("right");
    QTest::addColumn<float>("left");
    QTest::newRow("-10") << -10.0f << 90.0f << 0.0f;
    QTest::newRow("0") << 0.0f << 90.0f << 270.0f;
    QTest::newRow("30") << 30.0f << 90.0f << 0.0f;
    QTest::newRow("90") << 90.0f << 180.0f << 0.0f;
    QTest::newRow("120") << 120.0f << 180.0f << 90.0f;
    QTest::newRow("180") << 180.0f << 270.0f << 90.0f;
    QTest::newRow("200") << 200.0f << 270.0f << 180.0f;
    QTest::newRow("270") << 270.0f << 0.0f << 180.0f;
    QTest::newRow("300") << 300.0f << 0.0f << 270.0f;
}

void TestWorkDialogActions::quarterTurns()
{
    QFETCH(float, angle);
    QFETCH(float, right);
    QFETCH(float, left);
    QCOMPARE(NextQuarterTurn(angle, true), right);
    QCOMPARE(NextQuarterTurn(angle, false), left);
}

void TestWorkDialogActions::rotateFirstRecordAndShrink()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1, 1);
    pWork->pItemList->LoadItemThumb(1);
    CKVWorkImageDlg5* d = s.Open();
    Select(pWork, {1});
    Invoke(d, "OnRotateRightBtnClick");
    MINILAB_IMAGE_INFO* p = RecordOf(pWork, 1);
    QVERIFY(p);
    QCOMPARE(p->stImageRegion[0].fAngle, 90.0f);
    QVERIFY(p->rc4x6.width() > 0);
    QVERIFY(!IsPlacementEmpty(p, 0));
    for (int k = 1; k < 7; ++k) {
        QVERIFY(CropRect(*p, k).isNull());
        QVERIFY(IsPlacementEmpty(p, k));
    }
    // Four turns in all come back to 0; -90 on 0 gives 270.
    for (int n = 0; n < 3; ++n)
        Invoke(d, "OnRotateRightBtnClick");
    QCOMPARE(p->stImageRegion[0].fAngle, 0.0f);
    Invoke(d, "OnRotateLeftBtnClick");
    QCOMPARE(p->stImageRegion[0].fAngle, 270.0f);

    // A 330 x 220 layer centred in the box: a quarter turn shrinks it
    // about its centre to 220 x 146.67; turning back does not enlarge it.
    MINILAB_IMAGE_INFO* q = FramedRecord(s, 0, QRectF(10, 20, 100, 80));
    q->stImageRegion[0] = {110, 110, 330, 220, 0.0f};
    Select(pWork, {0});
    Invoke(d, "OnRotateRightBtnClick");
    QCOMPARE(q->stImageRegion[0].fAngle, 90.0f);
    QCOMPARE(q->stImageRegion[0].dCenterX, 110.0);
    QVERIFY(qAbs(q->stImageRegion[0].dWidth - 220.0) < 0.01);
    QVERIFY(qAbs(q->stImageRegion[0].dHeight - 146.67) < 0.01);
    Invoke(d, "OnRotateLeftBtnClick");
    QCOMPARE(q->stImageRegion[0].fAngle, 0.0f);
    QVERIFY(qAbs(q->stImageRegion[0].dWidth - 220.0) < 0.01);
}

void TestWorkDialogActions::rotateOtherClassesUntouched()
{
    // A 6x6 work with 4x6 and 6xN: in a cell whose 6xN radio is checked the
    // turn and the zoom change class 6 only.
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(900, 300)}, 14, 1 | 64, 1);
    MINILAB_IMAGE_INFO* p = FramedRecord(s, 0, QRectF(10, 20, 100, 80));
    CropRect(*p, 6) = QRectF(0, 60, 220, 70);
    p->stImageRegion[6] = {110, 110, 220, 73, 0.0f};
    CKVWorkImageDlg5* d = s.Open();
    EnableMoveButtons(d);
    d->SizeGroups().at(0)->button(6)->setChecked(true);
    QCOMPARE(d->SizeGroups().at(0)->checkedId(), 6);
    Select(pWork, {0});
    Invoke(d, "OnRotateRightBtnClick");
    Invoke(d, "OnZoomInBtnClick");
    QCOMPARE(p->stImageRegion[6].fAngle, 90.0f);
    QVERIFY(p->rc6xN.width() < 220.0);
    QCOMPARE(p->stImageRegion[0].fAngle, 0.0f);
    QCOMPARE(p->rc4x6, QRectF(10, 20, 100, 80));
}

// The caption gives the picture's size as it prints: after a quarter turn,
// the edit dialog's (stored in the size's placement in the 480 box) or this
// dialog's turn buttons, a 5120 x 2880 photo shown portrait reads
// "2880 X 5120"; a second turn brings it back.
void TestWorkDialogActions::captionFollowsTurns()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(5120, 2880), QSize(5120, 2880)}, 1, 1, 1);
    pWork->pItemList->LoadItemThumb(0);
    pWork->pItemList->LoadItemThumb(1);
    CKVWorkImageDlg5* d = s.Open();
    QCOMPARE(SizeCaption(d, 0), QStringLiteral("5120 X 2880"));
    QCOMPARE(SizeCaption(d, 1), QStringLiteral("5120 X 2880"));

    // Item 0: the edit dialog's Rotate 90 leaves the 4x6 placement turned
    // by 90 in its 480 box.
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    p->szDownScale = QSize(480, 480);
    CropRect(*p, 0) = QRectF(160, 0, 160, 240);
    p->stImageRegion[0] = {240, 240, 480, 270, 90.0f};
    QCOMPARE(SizeCaption(d, 0), QStringLiteral("2880 X 5120"));
    p->stImageRegion[0].fAngle = 180.0f;
    QCOMPARE(SizeCaption(d, 0), QStringLiteral("5120 X 2880"));
    p->stImageRegion[0].fAngle = 270.0f;
    QCOMPARE(SizeCaption(d, 0), QStringLiteral("2880 X 5120"));

    // Item 1: this dialog's turn buttons.
    Select(pWork, {1});
    Invoke(d, "OnRotateRightBtnClick");
    QCOMPARE(RecordOf(pWork, 1)->stImageRegion[0].fAngle, 90.0f);
    QCOMPARE(SizeCaption(d, 1), QStringLiteral("2880 X 5120"));
    Invoke(d, "OnRotateLeftBtnClick");
    QCOMPARE(SizeCaption(d, 1), QStringLiteral("5120 X 2880"));
    Invoke(d, "OnRotateLeftBtnClick");
    QCOMPARE(SizeCaption(d, 1), QStringLiteral("2880 X 5120"));
}

void TestWorkDialogActions::zoomSteps()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300)}, 1, 1, 1);
    MINILAB_IMAGE_INFO* p = FramedRecord(s, 0, QRectF(50, 50, 40, 26));
    CKVWorkImageDlg5* d = s.Open();
    EnableMoveButtons(d);
    Select(pWork, {0});
    auto* pZoomIn = W<QPushButton>(d, "ZoomInButton");
    for (int n = 1; n <= 4; ++n) {
        Invoke(d, "OnZoomInBtnClick");
        QCOMPARE(pZoomIn->isEnabled(), n < 4);
    }
    QVERIFY(qAbs(p->rc4x6.height() - 26 * std::pow(0.99, 4)) < 1e-9);
    // About the centre.
    QVERIFY(qAbs(p->rc4x6.center().x() - 70) < 1e-9);
    QVERIFY(qAbs(p->rc4x6.center().y() - 63) < 1e-9);
}

void TestWorkDialogActions::zoomOutStaysInside()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300)}, 1, 1, 1);
    MINILAB_IMAGE_INFO* p = FramedRecord(s, 0, QRectF(0, 50, 100, 80));
    CKVWorkImageDlg5* d = s.Open();
    EnableMoveButtons(d);
    Select(pWork, {0});
    Invoke(d, "OnZoomOutBtClick");
    // Larger, shifted back inside: still at the left edge, whose button is
    // off, and Zoom Out with it.
    QCOMPARE(p->rc4x6.x(), 0.0);
    QCOMPARE(p->rc4x6.width(), 101.0);
    QVERIFY(!W<QPushButton>(d, "MovLeftButton")->isEnabled());
    QVERIFY(W<QPushButton>(d, "MovRightButton")->isEnabled());
    QVERIFY(!W<QPushButton>(d, "ZoomOutButton")->isEnabled());
    // A frame as large as the box is not enlarged.
    CropRect(*p, 0) = QRectF(0, 0, 220, 220);
    EnableMoveButtons(d);
    Invoke(d, "OnZoomOutBtClick");
    QCOMPARE(p->rc4x6, QRectF(0, 0, 220, 220));
    QVERIFY(!W<QPushButton>(d, "ZoomOutButton")->isEnabled());
}

void TestWorkDialogActions::togglePassTwice()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300)}, 1, 1, 1);
    s.info.functionButton[0].iIndex = 8; // an image adjustment
    s.info.functionButton[0].strText = "Sharp";
    MINILAB_IMAGE_INFO* p = FramedRecord(s, 0, QRectF(10, 20, 100, 80));
    CKVWorkImageDlg5* d = s.Open();
    Select(pWork, {0});
    auto* pAuto = W<QCheckBox>(d, "AutoColorCheck");
    pAuto->setEnabled(true);
    d->TogglePassSelectedItem();
    QVERIFY(p->bPass);
    QVERIFY(!pAuto->isEnabled());
    QVERIFY(!d->FunctionButton(0)->isEnabled());
    d->TogglePassSelectedItem();
    QVERIFY(!p->bPass);
    QVERIFY(pAuto->isEnabled());
    QVERIFY(d->FunctionButton(0)->isEnabled());
}

// ---- Page print ------------------------------------------------------------------------

namespace {

// Receives the page works; takes them (state 2, as the main window does)
// only when told to.
struct PageReceiver
{
    bool bTake = false;
    QList<MINILAB_WORK_INFO*> works;
    int iEmits = 0;
    ~PageReceiver() { qDeleteAll(works); }
    void Connect(CKVWorkImageDlg5* d)
    {
        QObject::connect(d, &CKVWorkImageDlg5::Print, d, [this](bool bPriority, MINILAB_WORK_INFO* p) {
            ++iEmits;
            QVERIFY(!bPriority);
            if (bTake) {
                p->iState = 2;
                works.append(p);
            }
        });
    }
};

} // namespace

void TestWorkDialogActions::pagePrintRefusedThenTaken()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(8, QSize(400, 300)), 1, 1 | 4, 2);
    pWork->iRunMode = 0;
    pWork->strTimeStamp = "240101120000000";
    pWork->strClientRecordFolder = "/records";
    for (int i = 0; i < 8; ++i)
        s.MakeRecord(i);
    RecordOf(pWork, 2)->bPass = true;
    CKVWorkImageDlg5* d = s.Open();
    PageReceiver receiver;
    receiver.Connect(d);
    // Refused (nobody takes it): the page work is released whole and the
    // copies stay.
    Invoke(d, "OnPagePrintBtn");
    QCOMPARE(receiver.iEmits, 1);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(RecordOf(pWork, i)->iPrintCount[0], 2);
    // Taken: the printable pictures of the page (not the passed one, not
    // the next page's) leave with copies of their records; theirs are 0.
    receiver.bTake = true;
    Invoke(d, "OnPagePrintBtn");
    QCOMPARE(receiver.works.size(), 1);
    MINILAB_WORK_INFO* pPage = receiver.works.first();
    QCOMPARE(pPage->pItemList->GetItemCnt(), 5);
    QCOMPARE(pPage->iPaperCode, 1);
    QCOMPARE(pPage->strClientRecordFolder, QString("/records"));
    QVERIFY(pPage->strTimeStamp != pWork->strTimeStamp);
    QCOMPARE(pPage->iPageStartItem, 0);
    QVERIFY(!pPage->pHoldParam);
    MINILAB_IMAGE_INFO* pCopy = WorkItemRecord(pPage, 0);
    QVERIFY(pCopy && pCopy != RecordOf(pWork, 0));
    QCOMPARE(pCopy->iPrintCount[0], 2);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(RecordOf(pWork, i)->iPrintCount[0], i == 2 ? 2 : 0);
    QCOMPARE(RecordOf(pWork, 6)->iPrintCount[0], 2);
    // The printed pictures' emptied copies are written before the press
    // returns, not a moment later.
    QVERIFY(d->StoredWriteCount() >= 5);
    // Pressed again on the same page: nothing printable.
    Invoke(d, "OnPagePrintBtn");
    QCOMPARE(receiver.iEmits, 2);
    // A 6x6 page work keeps its code and run mode.
    Station t;
    MINILAB_WORK_INFO* pStrip = t.AddWork({QSize(900, 300)}, 14, 64, 1);
    pStrip->iRunMode = 1;
    t.MakeRecord(0);
    CKVWorkImageDlg5* e = t.Open();
    PageReceiver strips;
    strips.bTake = true;
    strips.Connect(e);
    Invoke(e, "OnPagePrintBtn");
    QCOMPARE(strips.works.size(), 1);
    QCOMPARE(strips.works.first()->iPaperCode, 14);
    QCOMPARE(strips.works.first()->iRunMode, 1);
}

void TestWorkDialogActions::pagePrintThumbSize_data()
{
    QTest::addColumn<QString>("copies");
    QTest::addColumn<int>("thumbWidth"); // 0: nothing printed
    // Per picture of the page: p pass with copies, m matte 6xN, g glossy 4x6,
    // - no record.
    QTest::newRow("only passed pictures") << "pp-" << 0;
    QTest::newRow("matte 6xN first") << "mg" << 461;
    QTest::newRow("6xN only later") << "gm" << 220;
    QTest::newRow("short last page") << "g" << 220;
}

void TestWorkDialogActions::pagePrintThumbSize()
{
    QFETCH(QString, copies);
    QFETCH(int, thumbWidth);
    Station s;
    s.AddWork(QList<QSize>(copies.size(), QSize(400, 300)), 1, 1 | 64, 0);
    for (int i = 0; i < copies.size(); ++i) {
        if (copies[i] == '-')
            continue;
        MINILAB_IMAGE_INFO* p = s.MakeRecord(i);
        p->bPass = copies[i] == 'p';
        if (copies[i] == 'm')
            p->iMattePrintCount[6] = 1;
        else
            p->iPrintCount[0] = 1;
    }
    CKVWorkImageDlg5* d = s.Open();
    PageReceiver receiver;
    receiver.bTake = true;
    receiver.Connect(d);
    Invoke(d, "OnPagePrintBtn");
    if (thumbWidth == 0) {
        QCOMPARE(receiver.iEmits, 0);
        return;
    }
    QCOMPARE(receiver.works.size(), 1);
    CKvListItem5* pList = receiver.works.first()->pItemList;
    QCOMPARE(pList->GetItemCnt(), copies.size());
    // Read again at the new list's thumbnail size.
    pList->ReleaseItemThumb(0);
    QCOMPARE(pList->LoadItemThumb(0).width(), thumbWidth);
}

// A page of chosen photos prints each picture turned as the work shows it:
// the copy takes the item's EXIF turn along, also for a picture whose cell
// was never read (its thumbnail is made for the copy).
void TestWorkDialogActions::pagePrintKeepsTheExifTurn()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300)}, 1, 1, 0);
    CKvListItem5* pSource = pWork->pItemList;
    pSource->SetUseExif(true);
    pSource->AddFile(tessel::test::WriteTurnedPhoto(s.dir.filePath("upright_o6.jpg"), 640, 400, 6, false));
    pSource->AddFile(tessel::test::WriteTurnedPhoto(s.dir.filePath("upside_o3.jpg"), 640, 400, 3, true));
    for (int i : {1, 2})
        s.MakeRecord(i)->iPrintCount[0] = 1;
    CKVWorkImageDlg5* d = s.Open();
    PageReceiver receiver;
    receiver.bTake = true;
    receiver.Connect(d);
    Invoke(d, "OnPagePrintBtn");
    QCOMPARE(receiver.works.size(), 1);
    CKvListItem5* pList = receiver.works.first()->pItemList;
    QCOMPARE(pList->GetItemCnt(), 2);
    QCOMPARE(Attr(pList, 0, ITEM_ATTRI_ROTATE).toDouble(), 90.0);
    QCOMPARE(Attr(pList, 1, ITEM_ATTRI_ROTATE).toDouble(), 180.0);
    QCOMPARE(Attr(pSource, 1, ITEM_ATTRI_ROTATE).toDouble(), 90.0);
    // The copy's thumbnail lies as the work's.
    QCOMPARE(pList->GetItemThumb(0).size(), pSource->GetItemThumb(1).size());
    QCOMPARE(pList->GetItemThumb(0).width() < pList->GetItemThumb(0).height(), true);
}

void TestWorkDialogActions::pagePrintTemplateRanges_data()
{
    QTest::addColumn<QList<int>>("lastItems");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("expectedLast");
    QTest::addColumn<QStringList>("expectedTemplates");
    QTest::newRow("two ranges, first ends at 5") << QList<int>{5, 11} << 1 << QList<int>{1, 2}
                                                 << QStringList{"t0", "t1"};
    QTest::newRow("one range") << QList<int>{11} << 1 << QList<int>{2} << QStringList{"t0"};
    QTest::newRow("no range") << QList<int>{} << 1 << QList<int>{} << QStringList{};
}

void TestWorkDialogActions::pagePrintTemplateRanges()
{
    QFETCH(QList<int>, lastItems);
    QFETCH(int, page);
    QFETCH(QList<int>, expectedLast);
    QFETCH(QStringList, expectedTemplates);
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(12, QSize(400, 300)), 1, 1, 0);
    for (int r = 0; r < lastItems.size(); ++r)
        pWork->lstFunTemplates.append({lastItems[r], QStringLiteral("t%1").arg(r)});
    // Printable on the second page: items 7, 8 and 9 (the page holds 6 to
    // 11; 6 has no copies).
    for (int i : {7, 8, 9})
        s.MakeRecord(i)->iPrintCount[0] = 1;
    // Items 4 and 5 make the range test of the Part: the first range ends
    // at 5 and the page starts at 6, so items are shifted by 3 here.
    pWork->lstFunTemplates.clear();
    for (int r = 0; r < lastItems.size(); ++r)
        pWork->lstFunTemplates.append({lastItems[r] + (r == 0 && lastItems.size() > 1 ? 3 : 0),
                                       QStringLiteral("t%1").arg(r)});
    s.iCurrentWork = 0;
    CKVWorkImageDlg5* d = s.Open();
    d->ImagePool()->Turn(6 * page);
    QCOMPARE(d->ImagePool()->GetFirstCellndex(), 6 * page);
    PageReceiver receiver;
    receiver.bTake = true;
    receiver.Connect(d);
    Invoke(d, "OnPagePrintBtn");
    QCOMPARE(receiver.works.size(), 1);
    const QList<MINILAB_FUN_TEMPLATE>& ranges = receiver.works.first()->lstFunTemplates;
    QCOMPARE(ranges.size(), expectedLast.size());
    for (int r = 0; r < ranges.size(); ++r) {
        QCOMPARE(ranges[r].iLastItem, expectedLast[r]);
        QCOMPARE(ranges[r].strTemplatePath, expectedTemplates[r]);
    }
}

void TestWorkDialogActions::pagePrintPreparesRecords()
{
    // A picture without a record in a 4x6 and 6x8 work ends with one record
    // holding both frames and both positions; a kiosk picture without a
    // scene file is printed unprepared.
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1 | 4, 1);
    pWork->pItemList->LoadItemThumb(1);
    CKVWorkImageDlg5* d = s.Open();
    PageReceiver receiver;
    receiver.bTake = true;
    receiver.Connect(d);
    Invoke(d, "OnPagePrintBtn");
    for (int i : {0, 1}) {
        MINILAB_IMAGE_INFO* p = RecordOf(pWork, i);
        QVERIFY(p);
        QVERIFY(p->rc4x6.width() > 0 && p->rc6x8.width() > 0);
        QVERIFY(!IsPlacementEmpty(p, 0) && !IsPlacementEmpty(p, 2));
        QVERIFY(p->rc5x7.isNull());
        QCOMPARE(p->iPrintCount[0], 0);
    }
    QCOMPARE(receiver.works.size(), 1);
    MINILAB_IMAGE_INFO* pCopy = WorkItemRecord(receiver.works.first(), 1);
    QCOMPARE(pCopy->iPrintCount[0], 1);
    QCOMPARE(pCopy->rc6x8, RecordOf(pWork, 1)->rc6x8);

    Station k;
    MINILAB_WORK_INFO* pKiosk = k.AddWork({QSize(400, 300)}, 1, 1, 1);
    pKiosk->strKioskName = "Kiosk";
    k.MakeRecord(0);
    CKVWorkImageDlg5* e = k.Open();
    PageReceiver kiosk;
    kiosk.bTake = true;
    kiosk.Connect(e);
    Invoke(e, "OnPagePrintBtn");
    QCOMPARE(kiosk.works.size(), 1);
    QVERIFY(RecordOf(pKiosk, 0)->rc4x6.isNull());
}

// ---- Apply setting, paper finish, Auto Color -------------------------------------------

void TestWorkDialogActions::applyWithoutHeldSetting()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300)}, 1, 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    Select(pWork, {0});
    QString strText;
    tessel::ScopedPromptScript script([&](QDialog* p) {
        if (auto* pBox = qobject_cast<QMessageBox*>(p)) {
            strText = pBox->windowTitle() + "|" + pBox->text();
            pBox->button(QMessageBox::Ok)->click();
        }
    });
    Invoke(d, "OnApplySetBtn");
    QCOMPARE(script.prompts(), 1);
    QCOMPARE(strText, QString("Attention|Please hold setting first!"));
    QVERIFY(!RecordOf(pWork, 0));
}

void TestWorkDialogActions::applyHeldSetting()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(3, QSize(400, 300)), 1, 1 | 16 | 32, 2);
    auto* pHeld = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pHeld);
    pHeld->iD = 7;
    pWork->pHoldParam = pHeld;
    for (int i = 0; i < 3; ++i)
        pWork->pItemList->LoadItemThumb(i);
    CKVWorkImageDlg5* d = s.Open();
    // Cell 2 prints 8x10; cell 1 is switched to 6xN.
    d->SizeGroups().at(2)->button(7 * 2 + 4)->setChecked(true);
    d->SizeGroups().at(1)->button(7 * 1 + 6)->setChecked(true);
    Select(pWork, {1, 2});
    Invoke(d, "OnApplySetBtn");
    MINILAB_IMAGE_INFO* p2 = RecordOf(pWork, 2);
    QVERIFY(p2);
    QCOMPARE(p2->iD, 7);
    QVERIFY(p2->rc8x10.width() > 0);
    QVERIFY(p2->rc4x6.isNull());
    QCOMPARE(p2->iPrintCount[4], 2);
    QCOMPARE(p2->iPrintCount[5], 2);
    QVERIFY(!IsPlacementEmpty(p2, 4));
    MINILAB_IMAGE_INFO* p1 = RecordOf(pWork, 1);
    QVERIFY(p1);
    QVERIFY(p1->rc6xN.isNull());
    QVERIFY(!RecordOf(pWork, 0));
    // A held Pass goes to every selected picture; Auto Color is off then.
    pHeld->bPass = true;
    auto* pAuto = W<QCheckBox>(d, "AutoColorCheck");
    pAuto->setEnabled(true);
    Invoke(d, "OnApplySetBtn");
    QVERIFY(p1->bPass && p2->bPass);
    QVERIFY(!pAuto->isEnabled());
}

void TestWorkDialogActions::applyHeldTurnKeepsFramesOnThePhoto_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<float>("angle");
    QTest::addColumn<int>("state");
    const QList<QPair<const char*, QSize>> shapes = {
        {"3:2", {600, 400}}, {"2:3", {400, 600}}, {"16:9", {640, 360}}, {"3:1", {900, 300}}, {"square", {500, 500}}};
    const char* states[3] = {"no record", "dragged down", "zoomed, dragged to a corner"};
    for (const auto& shape : shapes)
        for (const float angle : {90.0f, 270.0f})
            for (int state = 0; state < 3; ++state)
                QTest::newRow(qPrintable(QStringLiteral("%1, held %2, %3")
                                             .arg(QLatin1String(shape.first))
                                             .arg(double(angle))
                                             .arg(QLatin1String(states[state]))))
                    << shape.second << angle << state;
}

// A held setting with a quarter turn applied to a photo: the photo turns
// in every size as the turn buttons turn it, and the frame of each size
// that has one comes along onto the turned photo, so that no print shows
// paper the cell did not show as picture.
void TestWorkDialogActions::applyHeldTurnKeepsFramesOnThePhoto()
{
    QFETCH(QSize, photo);
    QFETCH(float, angle);
    QFETCH(int, state);
    Station s;
    // 4x6 and 6x9.
    MINILAB_WORK_INFO* pWork = s.AddWork({photo}, 1, 0x09, 1);
    pWork->pItemList->LoadItemThumb(0);
    auto* pHeld = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pHeld);
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        pHeld->stImageRegion[k].fAngle = angle;
    pWork->pHoldParam = pHeld;
    CKVWorkImageDlg5* d = s.Open();
    Select(pWork, {0});
    if (state > 0) {
        // The frames of both sizes taken to the photo's edge first.
        for (const int k : {3, 0}) {
            d->SizeGroups().at(0)->button(k)->setChecked(true);
            if (state == 2)
                for (int n = 0; n < 3; ++n)
                    Invoke(d, "OnZoomInBtnClick");
            const MINILAB_IMAGE_INFO* p = RecordOf(pWork, 0);
            const QPointF centre = p && !CropRect(*p, k).isEmpty() ? CropRect(*p, k).center() : QPointF(110, 110);
            const QPointF way = state == 1 ? QPointF(0, 1) : QPointF(1, 1);
            Press(d, 0, centre);
            for (int n = 1; n <= 3; ++n)
                Move(d, centre + way * (200.0 * n));
        }
    }
    Invoke(d, "OnApplySetBtn");
    const MINILAB_IMAGE_INFO* p = RecordOf(pWork, 0);
    QVERIFY(p);
    for (const int k : {0, 3}) {
        const MINILAB_IMAGE_REGION& place = p->stImageRegion[k];
        if (CropRect(*p, k).isEmpty() || !(place.dWidth > 0) || !(place.dHeight > 0)) {
            // A size never shown keeps no frame: it gets one when it is.
            QVERIFY2(k != 0 && state == 0, qPrintable(QStringLiteral("size %1 has no frame or position").arg(k)));
            continue;
        }
        QCOMPARE(place.fAngle, angle);
        const QRectF part = PrintedOnPage(CropRect(*p, k), PageOfClass(k));
        const QRectF area = PhotoAreaOf(place);
        QVERIFY2(!area.isEmpty() && area.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(part),
                 qPrintable(QStringLiteral("size %1: frame %2 %3 %4 x %5, photo %6 %7 %8 x %9")
                                .arg(k).arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height())
                                .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
    }
}

void TestWorkDialogActions::paperFinish()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1 | 4, 3);
    s.MakeRecord(1)->iMattePrintCount[2] = 5;
    CKVWorkImageDlg5* d = s.Open();
    auto* pFinish = W<QPushButton>(d, "PaperFinishButton");
    const MINILAB_CELL_WIDGETS& c0 = d->CellWidgets().at(0);
    const MINILAB_CELL_WIDGETS& c1 = d->CellWidgets().at(1);
    pFinish->click();
    QCOMPARE(pFinish->text(), QString("Matte"));
    QCOMPARE(c0.pCountLabel[0]->text(), QString("0"));
    QCOMPARE(c1.pCountLabel[2]->text(), QString("5"));
    pFinish->click();
    QCOMPARE(pFinish->text(), QString("Glossy"));
    QCOMPARE(c0.pCountLabel[0]->text(), QString("3"));
    QCOMPARE(c0.pCountLabel[2]->text(), QString("3"));
    QCOMPARE(c0.pCountLabel[1]->text(), QString("0"));
    QVERIFY(!RecordOf(pWork, 0));
}

void TestWorkDialogActions::autoColor()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1, 1);
    s.info.functionButton[0].iIndex = 8;
    s.info.functionButton[0].strText = "Sharp";
    pWork->pItemList->LoadItemThumb(1);
    CKVWorkImageDlg5* d = s.Open();
    auto* pAuto = W<QCheckBox>(d, "AutoColorCheck");
    pAuto->setEnabled(true);
    Select(pWork, {1});
    pAuto->setChecked(true);
    Invoke(d, "OnAutoColor");
    MINILAB_IMAGE_INFO* p = RecordOf(pWork, 1);
    QVERIFY(p);
    const auto* b = static_cast<const KVLIGHT_ENH_PARAM*>(p->pIPParam[IP_LIGHT_ENHANCE]);
    QVERIFY(b);
    QCOMPARE(int(b->Version), 1);
    QCOMPARE(int(b->Mode), 1);
    QVERIFY(!d->FunctionButton(0)->isEnabled());
    pAuto->setChecked(false);
    Invoke(d, "OnAutoColor");
    QVERIFY(!p->pIPParam[IP_LIGHT_ENHANCE]);
    QVERIFY(d->FunctionButton(0)->isEnabled());
    // A passed picture first in the selection: nothing changes.
    s.MakeRecord(0)->bPass = true;
    Select(pWork, {0, 1});
    pAuto->setChecked(true);
    Invoke(d, "OnAutoColor");
    QVERIFY(!p->pIPParam[IP_LIGHT_ENHANCE]);
    QVERIFY(!RecordOf(pWork, 0)->pIPParam[IP_LIGHT_ENHANCE]);
    QVERIFY(d->FunctionButton(0)->isEnabled());
}

// ---- The item menu -------------------------------------------------------------------

void TestWorkDialogActions::itemMenu()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1, 1);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    p->bPass = true;
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    auto open = [d](int item) {
        QVERIFY(QMetaObject::invokeMethod(d, "OnRightClickMenu", Q_ARG(QGraphicsSceneContextMenuEvent*, nullptr),
                                          Q_ARG(int, item)));
    };
    // Not the item pressed last: no menu.
    Press(d, 1, QPointF(300, 300), Qt::RightButton);
    open(0);
    QVERIFY(!d->PassMenu()->isVisible());
    QCOMPARE(d->MenuItem(), -1);
    // Two selected: no menu.
    Press(d, 0, QPointF(300, 300), Qt::RightButton);
    Select(pWork, {0, 1});
    open(0);
    QVERIFY(!d->PassMenu()->isVisible());
    // The pressed item with one selected: the marks come from its record.
    Select(pWork, {0});
    open(0);
    QTRY_VERIFY(d->PassMenu()->isVisible());
    QCOMPARE(d->MenuItem(), 0);
    QVERIFY(d->PassAction()->isChecked());
    QVERIFY(!d->BlackWhiteAction()->isChecked());
    // Its actions reach OnMenuPass: unchecking Pass.
    d->PassAction()->trigger();
    QVERIFY(!p->bPass);
    d->PassMenu()->hide();
}

void TestWorkDialogActions::menuMarks()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(400, 300)}, 1, 1, 1);
    s.info.functionButton[0].iIndex = 8;
    s.info.functionButton[0].strText = "Sharp";
    pWork->pItemList->LoadItemThumb(1);
    CKVWorkImageDlg5* d = s.Open();
    auto* pAuto = W<QCheckBox>(d, "AutoColorCheck");
    auto pick = [d, pWork](int item) {
        Select(pWork, {item});
        Press(d, item, QPointF(300, 300), Qt::RightButton);
        QVERIFY(QMetaObject::invokeMethod(d, "OnRightClickMenu", Q_ARG(QGraphicsSceneContextMenuEvent*, nullptr),
                                          Q_ARG(int, item)));
        d->PassMenu()->hide();
    };
    // Pass on a picture without a record: a record marked Pass with the
    // default frame of its class; Auto Color and the editing buttons off.
    pick(1);
    d->PassAction()->trigger();
    MINILAB_IMAGE_INFO* p = RecordOf(pWork, 1);
    QVERIFY(p && p->bPass);
    QVERIFY(p->rc4x6.width() > 0);
    QVERIFY(!pAuto->isEnabled());
    QVERIFY(!d->FunctionButton(0)->isEnabled());
    pick(1);
    d->PassAction()->trigger();
    QVERIFY(!p->bPass);
    QVERIFY(pAuto->isEnabled());
    // Black/White: check, uncheck, check leaves one block 1000 / 1.
    d->BlackWhiteAction()->trigger();
    auto* pBlack = static_cast<KV_Black_EFFECT*>(p->pIPParam[IP_BLACK_EFFECT]);
    QVERIFY(pBlack);
    QCOMPARE(pBlack->Version, 1000u);
    QCOMPARE(int(pBlack->bType), 1);
    d->BlackWhiteAction()->trigger();
    QCOMPARE(p->pIPParam[IP_BLACK_EFFECT], static_cast<void*>(pBlack));
    QCOMPARE(int(pBlack->bType), 0);
    pick(1);
    QVERIFY(!d->BlackWhiteAction()->isChecked());
    d->BlackWhiteAction()->trigger();
    QCOMPARE(int(pBlack->bType), 1);
    // Unchecking on a picture that never had the mark: no block (but a
    // loose picture gets its record).
    pick(0);
    d->BlackWhiteAction()->setChecked(true);
    d->BlackWhiteAction()->trigger();
    QVERIFY(RecordOf(pWork, 0));
    QVERIFY(!RecordOf(pWork, 0)->pIPParam[IP_BLACK_EFFECT]);
    // A kiosk picture without a record keeps none.
    Station k;
    MINILAB_WORK_INFO* pKiosk = k.AddWork({QSize(400, 300)}, 1, 1, 1);
    pKiosk->strKioskName = "Kiosk";
    CKVWorkImageDlg5* e = k.Open();
    Press(e, 0, QPointF(300, 300), Qt::RightButton);
    QVERIFY(QMetaObject::invokeMethod(e, "OnRightClickMenu", Q_ARG(QGraphicsSceneContextMenuEvent*, nullptr),
                                      Q_ARG(int, 0)));
    e->PassMenu()->hide();
    e->PassAction()->trigger();
    QVERIFY(!RecordOf(pKiosk, 0));
}

// ---- Search --------------------------------------------------------------------------

void TestWorkDialogActions::search_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("answer"); // -1: Cancel
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::addColumn<int>("pageStart");
    QTest::newRow("cancel") << 20 << QList<int>{2} << -1 << "3" << "1/4" << QList<int>{2} << 0;
    QTest::newRow("item 14 of 20") << 20 << QList<int>{2} << 14 << "3" << "3/4" << QList<int>{13} << 12;
    QTest::newRow("several selected") << 20 << QList<int>{1, 7, 13} << 14 << "2" << "3/4" << QList<int>{13} << 12;
    QTest::newRow("nothing selected, 0") << 20 << QList<int>{} << 0 << "0" << "1/4" << QList<int>{} << 0;
    QTest::newRow("empty work") << 0 << QList<int>{} << 1 << "0" << "" << QList<int>{} << 0;
}

void TestWorkDialogActions::search()
{
    QFETCH(int, items);
    QFETCH(QList<int>, selected);
    QFETCH(int, answer);
    QFETCH(QString, initial);
    QFETCH(QString, label);
    QFETCH(QList<int>, selectedAfter);
    QFETCH(int, pageStart);
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(items, QSize(200, 150)), 1, 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    Select(pWork, selected);
    auto* pLabel = W<QLabel>(d, "CurPageLabel");
    const QString strLabelBefore = pLabel->text();
    QString strInitial;
    tessel::ScopedPromptScript script([&](QDialog* p) {
        auto* pSearch = qobject_cast<CSearchDlg*>(p);
        QVERIFY(pSearch);
        QVERIFY(pSearch->windowFlags() & Qt::WindowCloseButtonHint);
        strInitial = pSearch->findChild<QLineEdit*>("SearchItemEdit")->text();
        if (answer < 0) {
            p->done(0);
            return;
        }
        pSearch->m_iItemNumber = answer;
        p->done(1);
    });
    Invoke(d, "OnSearchBtn");
    QCOMPARE(script.prompts(), 1);
    QCOMPARE(strInitial, initial);
    if (items > 0)
        QCOMPARE(pLabel->text(), answer <= 0 ? strLabelBefore : label);
    QList<int> after;
    for (int i = 0; i < items; ++i) {
        QVariant v;
        pWork->pItemList->GetItemAttribute(i, ITEM_ATTRI_SELECT, &v);
        if (v.toBool())
            after.append(i);
    }
    QCOMPARE(after, answer <= 0 ? selected : selectedAfter);
    QCOMPARE(pWork->iPageStartItem, pageStart);
    if (items > 0)
        QCOMPARE(d->ImagePool()->GetFirstCellndex(), pageStart);
}

// ---- Adding sizes and pictures -------------------------------------------------------

void TestWorkDialogActions::addSize()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(200, 150)}, 1, 1, 1);
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    s.info.pPrinterTable = &printers;
    CKVWorkImageDlg5* d = s.Open();
    QList<MINILAB_WORK_INFO*> added;
    connect(d, &CKVWorkImageDlg5::AddPaperSize, this, [&](MINILAB_WORK_INFO* p) { added.append(p); });
    for (int result : {0, 1}) {
        tessel::ScopedPromptScript script([&](QDialog* p) {
            QVERIFY(p->parent() == d);
            p->done(result);
        });
        Invoke(d, "OnAddSizeBtn");
        QCOMPARE(script.prompts(), 1);
        QCOMPARE(added.size(), result);
    }
    QCOMPARE(added.first(), pWork);
}

void TestWorkDialogActions::pickerLayout_data()
{
    QTest::addColumn<int>("hasTemplate");
    QTest::addColumn<QSize>("thumbnail");
    QTest::addColumn<QSize>("form");
    QTest::addColumn<QRect>("preview");
    QTest::newRow("without template") << 0 << QSize() << QSize(700, 450) << QRect();
    // The form ends 10 pixels below the buttons, or below a preview that
    // reaches lower.
    QTest::newRow("with template") << 1 << QSize(80, 60) << QSize(700, 540) << QRect(130, 410, 100, 100);
    QTest::newRow("with a tall template") << 1 << QSize(90, 150) << QSize(700, 572) << QRect(130, 410, 100, 152);
}

void TestWorkDialogActions::pickerLayout()
{
    QFETCH(int, hasTemplate);
    QFETCH(QSize, thumbnail);
    QFETCH(QSize, form);
    QFETCH(QRect, preview);
    QTemporaryDir dir;
    MINILAB_PHOTO_PICK_INFO info;
    info.iHasTemplate = hasTemplate;
    info.strWorkingFolder = BuiltProgramFolder();
    info.strDataFolder = dir.path();
    info.strFolder = dir.path();
    info.bScanSubFolder = true;
    info.iPaperMask = 5;
    if (hasTemplate)
        info.strTemplatePath = MakeTemplate(dir.path(), "frame.kvs", thumbnail);
    MyDialog picker(&info, nullptr, Qt::WindowFlags());
    // One size, the form's own: no empty band below the buttons.
    QCOMPARE(picker.size(), form);
    QCOMPARE(picker.minimumSize(), form);
    QCOMPARE(picker.maximumSize(), form);
    QCOMPARE(picker.windowTitle(), QString("Select Photos"));
    QCOMPARE(picker.GetFileDialog()->geometry(), QRect(200, 10, 500, 400));
    QCOMPARE(picker.GetShellTree()->geometry(), QRect(3, 10, 197, 400));
    QCOMPARE(picker.GetFileDialog()->fileMode(), QFileDialog::ExistingFiles);
    QVERIFY(picker.GetFileDialog()->nameFilters().join(";;").endsWith("GIF Files(*.gif)"));
    QCOMPARE(picker.GetFileDialog()->nameFilters().size(), 6);
    QVERIFY(picker.GetFileDialog()->IsMemberButtonChecked());
    const int y = hasTemplate ? 500 : 410;
    QCOMPARE(picker.OkButton()->geometry(), QRect(480, y, 100, 30));
    QCOMPARE(picker.findChild<QPushButton*>("CancelButton")->geometry(), QRect(590, y, 100, 30));
    QVERIFY(!picker.OkButton()->isEnabled());
    // The slots in their order.
    const QMetaObject* mo = picker.metaObject();
    QStringList lstSlots;
    for (int m = mo->methodOffset(); m < mo->methodCount(); ++m)
        lstSlots << QString::fromLatin1(mo->method(m).methodSignature());
    QCOMPARE(lstSlots, QStringList({"OnOkBtn()", "OnCancelBtn()", "OnTimer()", "OnSelectEFrameCheck(bool)",
                                 "OnSelectEFrameBtnClick()"}));
    if (!hasTemplate) {
        QVERIFY(!picker.BrowseButton());
        return;
    }
    QVERIFY(picker.TemplateCheck()->isChecked());
    QVERIFY(picker.TemplateCheck()->isHidden());
    QCOMPARE(picker.BrowseButton()->geometry(), QRect(20, 450, 80, 30));
    QCOMPARE(picker.TemplateLabel()->geometry(), preview);
    QCOMPARE(picker.TemplateThumbnail().size(), thumbnail);
    // Painting reads nothing; the thumbnail shows at (130, 410).
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.repaint();
    QCOMPARE(picker.ThumbnailReads(), 1);
    QVERIFY(picker.TemplateLabel()->isVisible());
    QCOMPARE(picker.TemplateLabel()->pixmap().size(), thumbnail);
    // Browse cancelled in the chooser: the shown template stays and is
    // not read again. (The chooser reports the missing template database.)
    tessel::SetMessageRecorder([](tessel::MessageKind, const QString&, const QString&) {});
    struct Reset
    {
        ~Reset() { tessel::SetMessageRecorder(nullptr); }
    } reset;
    {
        tessel::ScopedPromptScript script([&](QDialog* p) { p->done(0); });
        picker.BrowseButton()->click();
        QCOMPARE(script.prompts(), 1);
        QCOMPARE(picker.TemplatePath(), info.strTemplatePath);
    }
    QCOMPARE(picker.ThumbnailReads(), 1);
}

void TestWorkDialogActions::pickerWithoutScenePlugin()
{
    // Without the scene plug-in: reported once, when the picker opens;
    // painting loads nothing and asks nothing.
    QTemporaryDir dir;
    MINILAB_PHOTO_PICK_INFO info;
    info.iHasTemplate = 1;
    info.strWorkingFolder = ProgramFolderWithout(dir, "CKvMonScene5");
    info.strTemplatePath = dir.path() + "/none.kvs";
    int iMessages = 0;
    tessel::SetMessageRecorder([&](tessel::MessageKind, const QString&, const QString&) { ++iMessages; });
    struct Reset
    {
        ~Reset() { tessel::SetMessageRecorder(nullptr); }
    } reset;
    MyDialog picker(&info, nullptr, Qt::WindowFlags());
    QCOMPARE(iMessages, 1);
    picker.show();
    picker.repaint();
    QCOMPARE(iMessages, 1);
    QVERIFY(picker.TemplateThumbnail().isNull());
    QCOMPARE(picker.ThumbnailReads(), 0);
}

void TestWorkDialogActions::addPicture()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(200, 150)}, 1, 1 | 4 | 16, 1);
    const QString strFrame = MakeTemplate(s.dir.path(), "frame.kvs", QSize(60, 40));
    pWork->lstFunTemplates.append({0, strFrame});
    s.info.strOpenFilePath = s.dir.path();
    s.info.boScanSubFolder = false;
    s.iCurrentWork = 0;
    const QString strPicked = s.dir.path() + "/w0_picture_0.jpg";
    CKVWorkImageDlg5* d = s.Open();
    QList<QVariantList> emitted;
    connect(d, &CKVWorkImageDlg5::AddPic, this, [&](QStringList files, bool bScan, int iWork, QString strPath) {
        emitted.append({files, bScan, iWork, strPath});
    });
    // Cancel: nothing stored, nothing emitted.
    {
        tessel::ScopedPromptScript script([&](QDialog* p) {
            auto* pPicker = qobject_cast<MyDialog*>(p);
            QVERIFY(pPicker);
            QCOMPARE(pPicker->TemplatePath(), strFrame);
            pPicker->GetFileDialog()->SetMemberButtonChecked(true);
            pPicker->findChild<QPushButton*>("CancelButton")->click();
        });
        Invoke(d, "OnAddPictureBtn");
        QCOMPARE(script.prompts(), 1);
    }
    QVERIFY(emitted.isEmpty());
    QVERIFY(!s.info.boScanSubFolder);
    // OK with a picture chosen and the box checked.
    {
        tessel::ScopedPromptScript script([&](QDialog* p) {
            auto* pPicker = qobject_cast<MyDialog*>(p);
            pPicker->GetFileDialog()->selectFile(strPicked);
            pPicker->GetFileDialog()->SetMemberButtonChecked(true);
            pPicker->OkButton()->setEnabled(true);
            pPicker->OkButton()->click();
        });
        Invoke(d, "OnAddPictureBtn");
    }
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted[0][0].toStringList(), QStringList{strPicked});
    QCOMPARE(emitted[0][1].toBool(), true);
    QCOMPARE(emitted[0][2].toInt(), 0);
    QCOMPARE(emitted[0][3].toString(), strFrame);
    QVERIFY(s.info.boScanSubFolder);
    QCOMPARE(QDir(s.info.strOpenFilePath), QDir(s.dir.path()));
}

// The pictures Add Picture adds are counted in the dialog's totals once
// they are in the work, also where the dialog was drawn while they were
// being read (the intake keeps the screen alive while it checks them).
void TestWorkDialogActions::addPictureCountsTheNewPrints()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(200, 150)}, 1, 1, 1);
    s.info.strOpenFilePath = s.dir.path();
    s.iCurrentWork = 0;
    const QString strPicked = s.dir.path() + "/w0_picture_0.jpg";
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    auto* pTotal = W<QLabel>(d, "TotalPrintLabel");
    QTRY_COMPARE(pTotal->text(), QString("Total print: 1"));
    connect(d, &CKVWorkImageDlg5::AddPic, this, [&](QStringList files, bool, int, QString) {
        // What is pending on the screen is drawn before the pictures are in.
        QCoreApplication::processEvents();
        d->repaint();
        for (const QString& strFile : files)
            pWork->pItemList->AddFile(strFile);
    });
    {
        tessel::ScopedPromptScript script([&](QDialog* p) {
            auto* pPicker = qobject_cast<MyDialog*>(p);
            QVERIFY(pPicker);
            pPicker->GetFileDialog()->selectFile(strPicked);
            pPicker->OkButton()->setEnabled(true);
            pPicker->OkButton()->click();
        });
        Invoke(d, "OnAddPictureBtn");
        QCOMPARE(script.prompts(), 1);
    }
    QCOMPARE(pWork->pItemList->GetItemCnt(), 2);
    QTRY_COMPARE(pTotal->text(), QString("Total print: 2"));
}

QTEST_MAIN(TestWorkDialogActions)
#include "tst_workdialog_actions.moc"
