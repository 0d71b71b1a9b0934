// The grid's motion: drags and their settle, flicks, and button turns. The
// animator's ticks are driven by calling AnimateProgress, the strokes' times
// come from the scene's clock seam.

#include "PoolFixture.h"
#include "IndexCustomScenes.h"
#include "ThumbArrayScene.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pooltest;

namespace {

// A pool showing a grid of 3 columns and 2 rows, filled with n photos. The default 20 photos give
// pages starting at items 0, 6, 12 and 18, which are the indices the tests expect. The scene's
// clock captures this, so a Rig has to stay where it was built and must not be copied or moved.
struct Rig
{
    Pool pool;
    CKvListItem5* pList = nullptr;
    CThumbArrayScene* s = nullptr;
    // Scene time in milliseconds. It stands still until a test adds to it, so the speed of a
    // stroke is exact and does not depend on the machine.
    qint64 llNow = 1000;
    Rig(int iFlags, int n = 20, const QString& strSkin = TestSkin())
    {
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byScrollFlags = quint8(iFlags);
        pool.Init(a, strSkin, QSize(800, 600));
        pList = NewList();
        AddPhotos(pList, n);
        pool.pView->SetListItem(pList);
        s = pool.Scene<CThumbArrayScene>();
        s->SetClock([this] { return llNow; });
    }
    // The body runs before the members are destroyed, so the pool is still alive here. The view
    // lets go of the list first; released earlier, the list could vanish while the view still
    // points to it.
    ~Rig()
    {
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }
    // A drag in moves of dx pixels, iMs milliseconds apart, then the release.
    void Drag(QPointF from, const QList<int>& moves, int iMs = 20)
    {
        // The press happens at the current time, and time advances before each move. With {-25,
        // -25} and 40 ms the press is at 1000, the moves at 1040 and 1080, and the release also at
        // 1080, so no pause follows the last move.
        SendMouse(s, QEvent::GraphicsSceneMousePress, from);
        QPointF at = from;
        for (int dx : moves) {
            llNow += iMs;
            at += QPointF(dx, 0);
            SendMouse(s, QEvent::GraphicsSceneMouseMove, at);
        }
        SendMouse(s, QEvent::GraphicsSceneMouseRelease, at);
    }
    // Ticks until the animator stops; the number of ticks.
    int Run(int iMax = 500)
    {
        // The limit keeps an animation that never ends from hanging the test. In that case iMax
        // comes back, which is why callers check for less than 500.
        int n = 0;
        while (s->m_pAnimator->IsRunning() && n < iMax) {
            s->AnimateProgress(0.0);
            ++n;
        }
        return n;
    }
};

// A scene that records what the flow animator does to it.
class FlowProbe : public CAnimateScene
{
public:
    FlowProbe() : CAnimateScene(nullptr) {}
    // The answers the animator gets from IsLastStep and IsTracking. A test sets them before it
    // ticks the animator.
    bool boLast = false, boTracking = false;
    // Steps begun and ended, counted in AnimateBegin and AnimateEnd. A repeating animator begins
    // its next step at once, so the two can differ by one.
    int iBegins = 0, iEnds = 0;
    QList<int> frames;
    void AttachView(QGraphicsView*) override {}
    void showPrevious() override {}
    void showNext() override {}
    void itemPreChange(int) override {}
    void itemAdd(int) override {}
    void itemDel(int) override {}
    void itemModify(int) override {}
    void AnimateBegin() override { ++iBegins; }
    void AnimateEnd() override { ++iEnds; }
    void AnimateProgress(double) override {}
    bool IsLastStep() override { return boLast; }
    bool IsTracking() override { return boTracking; }
};

// A point between the cells, so that the press prepares a drag.
const QPointF kGap(400, 300);

} // namespace

// Qt Test runs the private slots as tests. A slot named like a test plus _data runs first and
// fills that test's rows, so the two names must match, and QFETCH must use the column names and
// types given there.
class TestPoolMotion : public QObject
{
    Q_OBJECT

private slots:
    // The limit itself does not start a drag yet: with a skin value of 10, a move of 10 pixels
    // stays a press and 11 drags. The sign of dx does not matter, as the row with +26 shows.
    void threshold_data()
    {
        QTest::addColumn<int>("skinValue");
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("drags");
        QTest::newRow("10 pixels") << 10 << -10 << false;
        QTest::newRow("11 pixels") << 10 << -11 << true;
        QTest::newRow("skin 25: 25 pixels") << 25 << -25 << false;
        QTest::newRow("skin 25: 26 pixels") << 25 << 26 << true;
        QTest::newRow("skin 0: the default 10") << 0 << -11 << true;
    }
    void threshold()
    {
        QFETCH(int, skinValue);
        QFETCH(int, dx);
        // The skin with its drag threshold; changing the file afterwards
        // changes nothing, since the value is read while setting up.
        QTemporaryDir dir;
        QFile in(TestSkin() + QStringLiteral("/ImgPool5.ini"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        // If the skin no longer held exactly this text, nothing would be replaced and the value
        // would stay 10. The row with 25 pixels would then drag and fail.
        text.replace(QStringLiteral("<IPodMouseMaxOffset>10<"), QStringLiteral("<IPodMouseMaxOffset>%1<").arg(skinValue));
        const QString strIni = dir.filePath(QStringLiteral("ImgPool5.ini"));
        // A failed QVERIFY returns from the lambda only, so the test goes on but is marked as
        // failed. The file is closed when the lambda ends, so its content is complete before the
        // pool reads it.
        auto write = [&](const QString& t) {
            QFile out(strIni);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(t.toUtf8());
        };
        write(text);
        Rig r(0, 20, dir.path());
        // The 9 goes in front of the digits, so 10 becomes 910 and 25 becomes 925. A scene that
        // read the file again at the press would no longer drag after 11 or 26 pixels.
        write(QString(text).replace(QStringLiteral("<IPodMouseMaxOffset>"), QStringLiteral("<IPodMouseMaxOffset>9")));
        QSignalSpy begun(r.s, &CAnimateScene::scrollBegin);
        SendMouse(r.s, QEvent::GraphicsSceneMousePress, kGap);
        SendMouse(r.s, QEvent::GraphicsSceneMouseMove, kGap + QPointF(dx, 0));
        // Checked before the release, while the drag is still held. scrollBegin has to come with
        // the start of the drag, not with the press, so a move below the threshold leaves the
        // count at 0.
        QTEST(r.s->m_boDragging, "drags");
        QCOMPARE(begun.count(), r.s->m_boDragging ? 1 : 0);
        SendMouse(r.s, QEvent::GraphicsSceneMouseRelease, kGap + QPointF(dx, 0));
        // Lets a settle started by the release run out before the Rig is taken down.
        r.Run();
    }

    // The rows differ in distance and in time. 50 pixels in 80 ms settle on the neighbouring page,
    // while 300 pixels in 21 ms go one page further, from 0 to 12. In line mode a line is a column
    // of two photos, so the next line starts at 2, and the flick to 10 covers five columns.
    void settle_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("startAt");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("first");
        QTest::newRow("50 left: next page") << 0 << 0 << QList<int>{-25, -25} << 40 << 6;
        QTest::newRow("50 right: previous page") << 0 << 6 << QList<int>{25, 25} << 40 << 0;
        QTest::newRow("flick one page beyond") << 0 << 0 << QList<int>{-100, -100, -100} << 7 << 12;
        QTest::newRow("wrap: right of page 0 shows the last") << 0 << 0 << QList<int>{25, 25} << 40 << 18;
        QTest::newRow("line mode: 50 left, next line") << SCROLL_BY_LINE << 0 << QList<int>{-25, -25} << 40 << 2;
        QTest::newRow("line mode flick: E plus the rest") << SCROLL_BY_LINE << 0 << QList<int>{-100, -100, -100} << 7 << 10;
        // The moves add up to 52 pixels to the right, although the last two go left. Those small
        // steps back must not turn the settle around, so item 0 is expected and not 12.
        QTest::newRow("settles to the earlier items") << 0 << 6 << QList<int>{30, 30, -5, -3} << 40 << 0;
    }
    void settle()
    {
        QFETCH(int, flags);
        QFETCH(int, startAt);
        QFETCH(QList<int>, moves);
        QFETCH(int, ms);
        Rig r(flags);
        // A start of 0 is where a fresh Rig already stands, so no jump is made for it.
        if (startAt)
            QVERIFY(r.s->TurnToIndex(startAt));
        // Created after the jump to the start page, so whatever that jump sends is not counted
        // with the drag's single scrollFinish.
        QSignalSpy finished(r.s, &CAnimateScene::scrollFinish);
        r.Drag(kGap, moves, ms);
        QVERIFY(r.s->m_pAnimator->IsRunning());
        QVERIFY(!r.s->IsSafeWork());
        QVERIFY(r.Run() < 500);
        QVERIFY(r.s->IsSafeWork());
        QTEST(r.s->GetFirstIndex(), "first");
        QCOMPARE(finished.count(), 1);
        QTEST(finished.at(0).at(0).toInt(), "first");
        // The strip rests on a boundary.
        r.s->LocatePage();
        // The first index alone could be right while the strip stands between two lines. In line
        // mode a rest may lie inside a page, so the offset is checked against the line pitch and
        // not against 0.
        QCOMPARE(r.s->m_iPageOffset % r.s->LinePitch(), 0);
    }

    // Fills the stroke's records by hand to test the measuring alone. The expected 60 is the two
    // moves of 30 without the steps back; the plain sum would be 52. The expected times, 100 and
    // 200, are the first entries of their lists.
    void flingMeasure()
    {
        Rig r(0);
        r.s->m_lstMoveDelta = {30, 30, -5, -3};
        r.s->m_lstStrokeStart = {100, 300};
        r.s->m_lstStrokeLast = {200, 400};
        QCOMPARE(r.s->MeasureFling(), 60);
        QCOMPARE(r.s->m_tmStrokeStart, 100);
        QCOMPARE(r.s->m_tmLastMove, 200);
    }

    // Dragging right on the first page has nowhere to go when wrapping is off. The strip stays at
    // 0 and nothing is left to animate, yet scrollFinish still comes once with index 0, so a
    // listener gets its end signal. State 3 of the previous button is the disabled one, as in
    // flashButton.
    void noWrapEdge()
    {
        Rig r(SCROLL_NO_WRAP);
        QSignalSpy finished(r.s, &CAnimateScene::scrollFinish);
        r.Drag(kGap, {20, 20, 20});
        QVERIFY(!r.s->m_pAnimator->IsRunning());
        QCOMPARE(r.s->AxisPos(r.s->m_lstPages.first()), 0.0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(r.s->m_btnPre.GetState(), 3);
        QVERIFY(r.s->IsSafeWork());
    }

    // A rest of 35 pixels: the deceleration is unbounded, every tick 10
    // pixels; below 35 the first tick covers the rest.
    void settleRest_data()
    {
        QTest::addColumn<int>("rest");
        QTest::addColumn<QList<int>>("travelled");
        QTest::addColumn<bool>("done");
        QTest::newRow("35") << 35 << QList<int>{-10, -20} << false;
        QTest::newRow("20") << 20 << QList<int>{} << true;
    }
    void settleRest()
    {
        QFETCH(int, rest);
        QFETCH(QList<int>, travelled);
        Rig r(0);
        QSignalSpy finished(r.s, &CAnimateScene::scrollFinish);
        // Puts the scene into the middle of a settle without any mouse event. The start step is
        // negative for a strip moving left, so the travelled pixels count down while the distance
        // stays positive.
        r.s->m_boDragging = true;
        r.s->m_iStartStep = -70;
        r.s->m_iDistance = rest;
        r.s->m_iTravelled = 0;
        r.s->m_iTick = 0;
        // The doubles matter here. With a rest of 35 the divisor is 0.0 and the result is
        // infinity, where integers would divide by zero. With 20 the divisor is -30 and the result
        // about -163.
        r.s->m_dDecel = 70.0 * 70 / (2.0 * rest - 70);
        r.s->m_pAnimator->start();
        for (int t : travelled) {
            r.s->SettleTick();
            QCOMPARE(r.s->m_iTravelled, t);
        }
        // For the row without intermediate positions the loop above made no tick, so the single
        // tick that has to finish the settle is made here.
        if (travelled.isEmpty())
            r.s->SettleTick();
        QTEST(!r.s->m_pAnimator->IsRunning(), "done");
        QCOMPARE(finished.count(), r.s->m_pAnimator->IsRunning() ? 0 : 1);
        // In the row with 35 the animator is still running after two ticks, with 15 pixels left to
        // go.
        r.s->m_pAnimator->stop();
    }

    // A press during a settle stops it; the next release settles in the
    // last move's direction, without a fling.
    void pressDuringSettle()
    {
        Rig r(0);
        // Left alone, this stroke would end at 12, as the flick row of settle shows. Caught after
        // one tick, it must end at 6.
        r.Drag(kGap, {-100, -100, -100}, 7); // a flick
        QVERIFY(r.s->m_pAnimator->IsRunning());
        r.s->AnimateProgress(0.0);
        SendMouse(r.s, QEvent::GraphicsSceneMousePress, kGap);
        QVERIFY(!r.s->m_pAnimator->IsRunning());
        QVERIFY(r.s->m_boCaught);
        r.llNow += 5;
        SendMouse(r.s, QEvent::GraphicsSceneMouseRelease, kGap);
        QVERIFY(r.Run() < 500);
        // Toward the later items, but no page beyond the one it was on.
        QCOMPARE(r.s->GetFirstIndex(), 6);
    }

    // Catching the moving strip and flicking at once flings like a flick from
    // rest: the caught stroke is timed from the catching press, not from the
    // stroke that set the strip moving.
    void catchThenFlick_data()
    {
        // Three moves follow the catch, so the stroke lasts 21 ms in the first row and 1200 ms in
        // the second, over the same 300 pixels.
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("first");
        QTest::newRow("flick: one page beyond") << 7 << 12;
        QTest::newRow("slow drag: the next page") << 400 << 6;
    }
    void catchThenFlick()
    {
        QFETCH(int, ms);
        Rig r(0);
        r.Drag(kGap, {-100, -100, -100}, 7);
        QVERIFY(r.s->m_pAnimator->IsRunning());
        r.s->AnimateProgress(0.0);
        // Timed from the first stroke, the flick would last more than 5000 ms, longer than the
        // slow row that reaches only the next page, and 12 could not come out.
        r.llNow += 5000; // the catch comes long after the first flick
        SendMouse(r.s, QEvent::GraphicsSceneMousePress, kGap);
        QVERIFY(r.s->m_boCaught);
        QPointF at = kGap;
        for (int i = 0; i < 3; ++i) {
            r.llNow += ms;
            at += QPointF(-100, 0);
            SendMouse(r.s, QEvent::GraphicsSceneMouseMove, at);
        }
        SendMouse(r.s, QEvent::GraphicsSceneMouseRelease, at);
        QVERIFY(r.s->m_pAnimator->IsRunning());
        QVERIFY(r.Run() < 500);
        QTEST(r.s->GetFirstIndex(), "first");
    }

    // One turn of a 798-pixel page: 19 ticks of 40 pixels and one of 38.
    void turnTicks()
    {
        Rig r(0);
        QCOMPARE(r.s->PageExtent(), 798);
        QVERIFY(r.pool.pView->Turn(true));
        QList<int> steps;
        qreal before = r.s->AxisPos(r.s->m_lstPages.first());
        while (r.s->m_pAnimator->IsRunning() && steps.size() < 100) {
            r.s->AnimateProgress(0.0);
            const qreal after = r.s->AxisPos(r.s->m_lstPages.first());
            // A turn forward moves the strip left, so its position falls and the difference is a
            // positive step.
            steps << int(before - after);
            before = after;
        }
        QCOMPARE(steps.size(), 20);
        QCOMPARE(steps.count(40), 19);
        QCOMPARE(steps.last(), 38);
        // A turn while one runs is refused.
        QVERIFY(r.pool.pView->Turn(true));
        r.s->AnimateProgress(0.0);
        // The result is ignored; the index tells whether the turn was taken. Two turns lead from 0
        // to 12, and a third one accepted here would end at 18.
        r.pool.pView->Turn(true);
        r.Run();
        QCOMPARE(r.s->GetFirstIndex(), 12);
    }

    // The flash button on a scene of its own.
    void flashButton_data()
    {
        // Each tick of a held button sends flashScroll with true, and the release sends it once
        // more with false. The release signal also comes for id 0 and for a disabled button, so
        // the total is always repeats plus one.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("repeats");
        QTest::newRow("normal, held for three ticks") << 1001 << 1 << 1 << 3;
        QTest::newRow("id 0") << 0 << 1 << 0 << 0;
        QTest::newRow("disabled") << 1001 << 3 << 0 << 0;
    }
    void flashButton()
    {
        QFETCH(int, id);
        QFETCH(int, state);
        // Declared before the button, so the button is destroyed first even when a failed check
        // returns early. The other way round, the scene would delete an item that lives on the
        // stack.
        QGraphicsScene scene;
        CFlashButton button(id);
        button.SetPixmaps(TestSkin() + QStringLiteral("/NextNormal.png"), TestSkin() + QStringLiteral("/NextFocus.png"),
                          TestSkin() + QStringLiteral("/NextDisable.png"), QSize(48, 80));
        // QGraphicsItem::UserType, which is 65536, plus 1.
        QCOMPARE(button.type(), 65537);
        scene.addItem(&button);
        button.SetState(state);
        QSignalSpy clicked(&button, &CFlashButton::btnClicked);
        QSignalSpy scrolled(&button, &CFlashButton::flashScroll);
        SendMouse(&scene, QEvent::GraphicsSceneMousePress, QPointF(20, 40));
        QTEST(int(clicked.count()), "clicks");
        QCOMPARE(button.IsRepeating(), clicked.count() > 0);
        // Calls the slot directly instead of waiting for a timer. It is also called on a button
        // that is not repeating, which then must send nothing.
        for (int k = 0; k < 3; ++k)
            QMetaObject::invokeMethod(&button, "progress");
        button.SetReleaseInside(true);
        SendMouse(&scene, QEvent::GraphicsSceneMouseRelease, QPointF(20, 40));
        QFETCH(int, repeats);
        QCOMPARE(scrolled.count(), repeats + 1);
        for (int k = 0; k < repeats; ++k)
            QCOMPARE(scrolled.at(k).at(1).toBool(), true);
        QCOMPARE(scrolled.last().at(0).toInt(), id);
        QCOMPARE(scrolled.last().at(1).toBool(), false);
        QVERIFY(!button.IsRepeating());
        QCOMPARE(button.GetState(), state);
        scene.removeItem(&button);
    }

    // A page turn takes the 20 ticks that turnTicks works out, also when it wraps from 18 to 0. A
    // refused turn takes none and leaves the index alone.
    void buttonTurns_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("first");
        QTest::newRow("next page") << 0 << 0 << true << 20 << 6;
        QTest::newRow("wrap from the last start") << 0 << 18 << true << 20 << 0;
        QTest::newRow("previous page") << 0 << 6 << false << 20 << 0;
        QTest::newRow("no-wrap end refused") << SCROLL_NO_WRAP << 18 << true << 0 << 18;
    }
    void buttonTurns()
    {
        QFETCH(int, flags);
        QFETCH(int, from);
        QFETCH(bool, forward);
        Rig r(flags);
        if (from)
            QVERIFY(r.s->TurnToIndex(from));
        QSignalSpy finished(r.s, &CAnimateScene::scrollFinish);
        QVERIFY(r.pool.pView->Turn(forward));
        QTEST(r.Run(), "ticks");
        QTEST(r.s->GetFirstIndex(), "first");
        QVERIFY(!r.s->m_boBtnTurn);
        r.s->LocatePage();
        QCOMPARE(r.s->m_iPageOffset, 0);
        QCOMPARE(r.s->GetCurPage(), r.s->GetFirstIndex() / 6);
        // This holds for the refused turn as well: it moves nothing but still reports its end
        // once.
        QCOMPARE(finished.count(), 1);
    }

    void heldButton()
    {
        Rig r(0);
        // Calls the scene's slot without a real button, so the flag for the release is set by hand
        // further down. 30 ticks of 40 pixels make 1200, which is 402 pixels into the second page
        // of 798. The remaining 396 need about ten ticks at that speed, well below the limit of
        // 40.
        r.s->flashScroll(1001, true); // a held next button
        QVERIFY(r.s->m_pAnimator->IsRunning());
        for (int k = 0; k < 30; ++k)
            r.s->AnimateProgress(0.0);
        QVERIFY(r.s->m_pAnimator->IsRunning()); // 1200 pixels and still moving
        r.s->flashScroll(1001, false);
        r.s->m_boBtnReleased = true;
        QVERIFY(r.Run() < 40);
        QCOMPARE(r.s->GetFirstIndex(), 12); // 1200 pixels on, completed to the next page
    }

    // The custom scene without owner mouse drags like the grid and tells its
    // owner that the strip moves.
    void customMovingFlag()
    {
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = WorkArea();
        a.byOwnerMouse = 0;
        QVERIFY(pool.Init(a, WorkSkin(), QSize(1040, 630)));
        pool.parent.show();
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 20);
        pool.pView->SetListItem(pList);
        CThumbCustomScene* s = pool.Scene<CThumbCustomScene>();
        QList<bool> moving;
        connect(pool.pView, &CKvImgPool5::customDraw, this, [&](P_CUSTOM_ITEM_DRAW_INFO p) { moving << p->bMoving; });
        const QPointF gap(520, 315);
        SendMouse(s, QEvent::GraphicsSceneMousePress, gap);
        SendMouse(s, QEvent::GraphicsSceneMouseMove, gap + QPointF(-60, 0));
        // Grabbing the viewport paints it at once, so customDraw has arrived when the next line
        // looks at the list. This must happen before the release, while the strip is still held.
        pool.pView->viewport()->grab();
        QVERIFY(!moving.isEmpty() && moving.last());
        SendMouse(s, QEvent::GraphicsSceneMouseRelease, gap + QPointF(-60, 0));
        int n = 0;
        while (s->m_pAnimator->IsRunning() && n++ < 500)
            s->AnimateProgress(0.0);
        QCOMPARE(s->GetFirstIndex(), 6);
        // Drops the flags recorded during the drag, so that the check below sees paints made after
        // the settle and no others.
        moving.clear();
        pool.pView->viewport()->grab();
        QVERIFY(!moving.isEmpty() && !moving.last());
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // The entries differ a little from a computed sine: 1024 times the sine of 45 degrees is about
    // 724, but entry 8 is 726. They are compared as fixed numbers because the frame values in
    // flowSteps depend on them exactly.
    void sineTable()
    {
        const int* T = CFlowAnimator::SineTable();
        const int expected[][2] = {{0, 3}, {8, 726}, {16, 1023}, {32, -4}, {48, -1024}, {64, 3}};
        for (const auto& e : expected)
            QCOMPARE(T[e[0]], e[1]);
    }

    // At full speed a tick adds 28512, so the third one passes 65536 and ends the step. The
    // decelerating step starts with 16944 and needs 27 ticks. Turning back at the end mirrors it:
    // 65536 - 16944 is 48592, and the last value -64 is 65536 - 65600.
    void flowSteps_data()
    {
        QTest::addColumn<bool>("last");
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QList<int>>("firstFrames");
        QTest::addColumn<int>("lastFrame");
        QTest::newRow("full speed") << false << false << 3 << QList<int>{28512, 57024} << 85536;
        QTest::newRow("decelerating last step") << true << false << 27 << QList<int>{16944, 27424, 34352, 39280} << 65600;
        QTest::newRow("turned back at the end") << false << true << 27 << QList<int>{48592, 38112, 31184} << -64;
    }
    void flowSteps()
    {
        QFETCH(bool, last);
        QFETCH(bool, back);
        QFETCH(QList<int>, firstFrames);
        FlowProbe scene;
        scene.boLast = last;
        CFlowAnimator animator(&scene, nullptr);
        animator.m_iRepeat = -1;
        animator.start();
        if (back) {
            animator.m_iFrame = 65536;
            animator.turnBack();
        }
        QList<int> frames;
        int iTicks = 0;
        int iFrameBefore = animator.m_iFrame;
        while (scene.iEnds == 0 && iTicks < 100) {
            // The raw frame of this tick, before a step end resets it to 0.
            const int fi = last ? 65536 - iFrameBefore : (animator.m_boForward ? 98304 : iFrameBefore);
            // At full speed (98304 - 65536) / 256 is 128, whose sine is 726, and 16 * (1056 + 726)
            // gives 28512. The constant 1056 exceeds the table's lowest value of -1024, so the
            // step stays positive.
            const int v = 16 * (1056 + CFlowAnimator::Sine((fi - 65536) / 256));
            // Each value is worked out from the animator's own frame before the tick. A wrong step
            // in the animator therefore shows up in the entry that follows it.
            frames << (animator.m_boForward ? iFrameBefore + v : iFrameBefore - v);
            QMetaObject::invokeMethod(&animator, "progress");
            iFrameBefore = animator.m_iFrame;
            ++iTicks;
        }
        QTEST(iTicks, "ticks");
        QCOMPARE(frames.mid(0, firstFrames.size()), firstFrames);
        QTEST(frames.last(), "lastFrame");
        QCOMPARE(animator.m_iFrame, 0);
        QVERIFY(animator.IsForward());
        QVERIFY(animator.IsRunning()); // repeat -1: it goes on
        animator.stop();
    }

    // Three ticks at full speed complete one step, as in flowSteps. A repeat of 0 stops after it
    // just like 1, while -1 goes on and has begun a second step by then.
    void flowRepeat_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("running");
        QTest::newRow("1") << 1 << false;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("-1") << -1 << true;
    }
    void flowRepeat()
    {
        QFETCH(int, repeat);
        FlowProbe scene;
        CFlowAnimator animator(&scene, nullptr);
        animator.m_iRepeat = repeat;
        animator.start();
        for (int k = 0; k < 3; ++k)
            QMetaObject::invokeMethod(&animator, "progress");
        QCOMPARE(scene.iEnds, 1);
        QTEST(animator.IsRunning(), "running");
        QCOMPARE(scene.iBegins, animator.IsRunning() ? 2 : 1);
        animator.stop();
    }

    // Six photos fill exactly one page. Turn still returns true, but neither the animator nor the
    // turn flag may be left set, since no tick would come to clear it.
    void onePageDoesNothing()
    {
        Rig r(0, 6);
        QVERIFY(r.pool.pView->Turn(true));
        QVERIFY(!r.s->m_pAnimator->IsRunning());
        QVERIFY(!r.s->m_boBtnTurn);
    }
};

QTEST_MAIN(TestPoolMotion)
#include "tst_pool_motion.moc"
