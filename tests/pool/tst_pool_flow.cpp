// The picture flow: the ring and its layout, steps by button, click and
// drag, turned-back steps, the centre picture's click, the list's changes
// and the big picture. The animator's ticks are driven by calling its tick
// slot, the drag tracking by calling its tick slot; nothing waits.

#include "PhotoFiles.h"
#include "PoolFixture.h"
#include "KvSteppedJpeg.h"
#include "ThumbFlowScene.h"

#include <QBuffer>
#include <QGraphicsView>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pooltest;

namespace {

// A flow view with a list of n photos, driven by hand. Run stands in for the animator's timer,
// ReadAhead for the read-ahead timer and Track for the drag timer, so a test decides how these
// interleave. The rig owns the list and gives it back in its destructor.
struct FlowRig
{
    Pool pool;
    CKvListItem5* pList = nullptr;
    CThumbFlowScene* s = nullptr;
    explicit FlowRig(int n, bool boCircular = true, int iSelected = 0, const QString& strSkin = TestSkin())
    {
        // The grid record supplies the cells, names and copies; the style fields are then switched
        // to the flow before Init reads the record.
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byShowStyles = POOL_STYLE_FLOW;
        a.byShowStyle = POOL_STYLE_FLOW;
        a.byScrollFlags = boCircular ? 0 : SCROLL_NO_WRAP;
        pool.Init(a, strSkin, QSize(1000, 660));
        // The scene is fetched after Init, once the view has been set up with the flow style; the
        // cast gives null for another scene type.
        s = pool.Scene<CThumbFlowScene>();
        pList = NewList();
        AddPhotos(pList, n);
        // The selection is set before the view gets the list, because the view takes its starting
        // item from it. With n = 0 the range check fails and nothing is selected.
        if (iSelected >= 0 && iSelected < n)
            pList->SetItemAttribute(iSelected, ITEM_ATTRI_SELECT, true);
        pool.pView->SetListItem(pList);
    }
    ~FlowRig()
    {
        // The view outlives this body, since the member pool is destroyed after it. It has to drop
        // the list first, or it would keep a pointer to a released one.
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }
    // Calling the slot by name reaches it whatever its access, and the direct connection finishes
    // the tick before returning.
    void Tick() { QMetaObject::invokeMethod(s->m_pAnimator, "progress", Qt::DirectConnection); }
    // Ticks until the animator stops; the number of ticks.
    int Run(int iMax = 500)
    {
        // The cap keeps a scroll that never ends from hanging the test. Such a run returns iMax,
        // which is why callers check for a result below 500.
        int n = 0;
        while (s->m_pAnimator->IsRunning() && n < iMax) {
            Tick();
            ++n;
        }
        return n;
    }
    // Turns the read-ahead timer as the event loop would between the
    // animator's ticks, without the animator's own timer moving the scroll
    // on meanwhile; the turns it took.
    int ReadAhead(int iMax = 100000)
    {
        int n = 0;
        while (s->m_readAheadTimer.isActive() && n < iMax) {
            // Emits the timer's own timeout signal, so whatever is connected to it runs at once.
            // The loop ends when a handler stops the timer, or at iMax.
            QMetaObject::invokeMethod(&s->m_readAheadTimer, "timeout", Qt::DirectConnection);
            ++n;
        }
        return n;
    }
    void Track() { QMetaObject::invokeMethod(s, "trackMouse", Qt::DirectConnection); }
    // k counts from the centre: 0 is the centre picture, 1 the next one and -1 the previous one.
    // GetRingPos turns that into a position in the ring.
    CThumbFlowItem* At(int k) const { return s->Item(s->GetRingPos(k)); }
    QImage Render()
    {
        QImage image(pool.pView->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is filled before the scene is painted over
        // it. The image has the view's size, so its middle pixel shows the centre picture.
        image.fill(Qt::black);
        QPainter p(&image);
        s->render(&p, QRectF(), s->sceneRect());
        return image;
    }
};

// A flow scene of its own that counts the thumbnail notices it gets.
class CountingFlow : public CThumbFlowScene
{
public:
    CountingFlow() : CThumbFlowScene(nullptr) {}
    int iModified = 0;
    void itemModify(int iItemIndex) override
    {
        // Counts the notice and passes it on, so the scene still behaves as it normally does.
        ++iModified;
        CThumbFlowScene::itemModify(iItemIndex);
    }
};

} // namespace

// Tests that need a view build it anew in the slot, so no state passes from one test to the next.
// A slot ending in _data supplies the rows for the slot of the same name.
class TestPoolFlow : public QObject
{
    Q_OBJECT

private slots:
    // The test skin leaves every flow size to its default.
    void defaultLayout()
    {
        // Ten photos give a ring of four items: the centre, one on each side and a hidden spare.
        FlowRig r(10);
        QCOMPARE(r.s->m_iItemCount, 4);
        // The first distance is half the big width plus half the small one, 200 + 60 = 260; the
        // second is one small width, 120. Both gaps are 0 here.
        QCOMPARE(r.s->m_vDistances, (QVector<int>{260, 120}));
        QCOMPARE(r.s->m_iCurrent, 0);
        QCOMPARE(r.At(0)->pos(), QPointF(0, 0));
        QCOMPARE(r.At(0)->m_dScaleX, 1.0);
        QCOMPARE(r.At(0)->GetIndex(), 0);
        QCOMPARE(r.At(1)->pos(), QPointF(260, 0));
        QCOMPARE(r.At(1)->GetIndex(), 1);
        QCOMPARE(r.At(-1)->pos(), QPointF(-260, 0));
        // The ring wraps, so the item before index 0 is index 9.
        QCOMPARE(r.At(-1)->GetIndex(), 9);
        // Every ring item has the big size of 400 and is shrunk by its scale: 120 / 400 = 0.3.
        QCOMPARE(r.At(1)->m_dScaleX, 0.3);
        QVERIFY(!r.s->Spare()->isVisible());
        QCOMPARE(r.At(0)->boundingRect(), QRectF(-200, -200, 400, 400));
        QCOMPARE(r.At(0)->type(), 65538);

        // A step toward the next picture: the spare enters from +380.
        r.s->showNext();
        QVERIFY(r.s->Spare()->isVisible());
        // The spare waits one place beyond the neighbour, at 260 + 120 = 380, fully transparent,
        // and already carries the item after the next.
        QCOMPARE(r.s->Spare()->pos(), QPointF(380, 0));
        QCOMPARE(r.s->Spare()->opacity(), 0.0);
        QCOMPARE(r.s->Spare()->GetIndex(), 2);
        // At half a step each value is midway between start and end. The centre goes from 0 to
        // -260 and so stands at -130, with scale (1.0 + 0.3) / 2 = 0.65. The left picture fades
        // out on its way from -260 to -380, while the spare fades in from 380 to 260.
        r.s->AnimateProgress(0.5);
        QCOMPARE(r.At(0)->pos(), QPointF(-130, 0));
        QCOMPARE(r.At(0)->m_dScaleX, 0.65);
        QCOMPARE(r.At(1)->pos(), QPointF(130, 0));
        QCOMPARE(r.At(1)->m_dScaleX, 0.65);
        QCOMPARE(r.At(-1)->pos(), QPointF(-320, 0));
        QCOMPARE(r.At(-1)->opacity(), 0.5);
        QCOMPARE(r.s->Spare()->pos(), QPointF(320, 0));
        QCOMPARE(r.s->Spare()->opacity(), 0.5);
        r.Run();
        QCOMPARE(r.s->m_iCurrent, 1);
    }

    void ring_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("circular");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        QTest::newRow("circular of 10 at 9") << 10 << true << 9 << 0 << 8;
        QTest::newRow("circular of 10 at 0") << 10 << true << 0 << 1 << 9;
        QTest::newRow("not circular at 9") << 10 << false << 9 << -1 << 8;
        QTest::newRow("not circular at 0") << 10 << false << 0 << 1 << -1;
        // Three pictures show at rest, the ring's N being 4. With two photos wrapping would show
        // one of them twice, so the ring stops at the ends although it is circular; with three
        // photos it wraps.
        QTest::newRow("circular shorter than N - 1") << 2 << true << 1 << -1 << 0;
        QTest::newRow("circular of N - 1") << 3 << true << 2 << 0 << 1;
    }
    void ring()
    {
        QFETCH(int, count);
        QFETCH(bool, circular);
        QFETCH(int, current);
        QFETCH(int, next);
        QFETCH(int, previous);
        FlowRig r(count, circular, current);
        QCOMPARE(r.s->m_iCurrent, current);
        // -1 means there is no neighbour on that side, and the button for that side is then
        // hidden.
        QCOMPARE(r.s->GetItemIndex(1), next);
        QCOMPARE(r.s->GetItemIndex(-1), previous);
        QCOMPARE(r.s->m_btnNext.isVisible(), next >= 0);
        QCOMPARE(r.s->m_btnPre.isVisible(), previous >= 0);
        QSignalSpy finished(r.s, &CAnimateScene::scrollFinish);
        r.s->showNext();
        r.Run();
        if (next < 0) {
            // With no next item the request does nothing: no finish signal is sent and the scene
            // stays ready for work.
            QCOMPARE(finished.count(), 0);
            QVERIFY(r.s->IsSafeWork());
        } else {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.at(0).at(0).toInt(), next);
            // The view counts from 1 and the scene from 0, so item 0 is reported as page 1.
            QCOMPARE(r.pool.pView->GetCurrentPageNo(), next + 1);
            QCOMPARE(r.pool.pView->GetFirstCellndex(), next + 1);
            // The selection in the list follows the scroll: the item it ends on gains it and the
            // one it left loses it.
            QVERIFY(Attr(r.pList, next, ITEM_ATTRI_SELECT).toBool());
            QVERIFY(!Attr(r.pList, current, ITEM_ATTRI_SELECT).toBool());
        }
    }

    // Equally far from both neighbours: the scroll goes back.
    void scrollToTie()
    {
        FlowRig r(10);
        QSignalSpy changed(r.s, &CAnimateScene::contentChange);
        QSignalSpy finished(r.s, &CAnimateScene::scrollFinish);
        QSignalSpy begun(r.s, &CAnimateScene::scrollBegin);
        // From 0 to 5 in a ring of ten is five steps either way, and the tie is settled toward the
        // previous items.
        r.s->ScrollTo(5);
        QCOMPARE(r.s->m_iStepDir, -1);
        QCOMPARE(begun.count(), 1);
        QVERIFY(r.Run() < 500);
        // One content change for each item passed (9, 8, 7, 6, 5), but a single finish at the end.
        QCOMPARE(changed.count(), 5);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 5);
        // showThumb clamps to the last item.
        r.s->showThumb(99);
        QCOMPARE(r.s->m_iTarget, 9);
        r.Run();
        QCOMPARE(r.s->m_iCurrent, 9);
    }

    // The next button from rest: one decelerating step; pressed again
    // during it, the scroll runs on to the item after.
    void nextButton()
    {
        FlowRig r(10);
        QSignalSpy finished(r.s, &CAnimateScene::scrollFinish);
        // The centre of the button's scene rectangle is sure to hit it, wherever the skin puts it.
        const QPointF btn = r.s->m_btnNext.sceneBoundingRect().center();
        // The skin places it relative to the view's corner.
        QCOMPARE(r.s->m_btnNext.pos(), QPointF(948 - 500, 300 - 330));
        Click(r.s, btn);
        QCOMPARE(r.s->m_iTarget, 1);
        // The ticks are made by hand, so a single step from rest takes the same number every time.
        QCOMPARE(r.Run(), 27);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QCOMPARE(r.s->m_btnNext.GetState(), 1);

        Click(r.s, btn);
        // Two ticks of a 27-tick step leave it well under way when the second press comes.
        r.Tick();
        r.Tick();
        Click(r.s, btn);
        // The first press aims at item 2 and the second moves the target to 3. Both belong to one
        // scroll, so only one more finish is counted below.
        QCOMPARE(r.s->m_iTarget, 3);
        r.Run();
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toInt(), 3);
        QVERIFY(!r.s->Spare()->isVisible());
        QCOMPARE(r.At(0)->GetIndex(), 3);
        QCOMPARE(r.At(0)->pos(), QPointF(0, 0));
    }

    // The previous button during a step toward the next item turns it back.
    void turnBack()
    {
        FlowRig r(10, true, 4);
        QSignalSpy changed(r.s, &CAnimateScene::contentChange);
        QSignalSpy finished(r.s, &CAnimateScene::scrollFinish);
        r.s->showNext();
        // Five ticks move the centre off its place without completing the step, so there is
        // something to turn back.
        for (int k = 0; k < 5; ++k)
            r.Tick();
        QVERIFY(r.At(0)->pos().x() < 0);
        r.s->showPrevious();
        QCOMPARE(r.s->m_iStepDir, -1);
        // The animator runs the same step backwards instead of starting a new one, so the pictures
        // return along the path they came.
        QVERIFY(!r.s->m_pAnimator->IsForward());
        QVERIFY(r.Run() < 100);
        // The current item was 4 all along, so no content change is sent, yet the finish still
        // comes and names item 4.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 4);
        // The direction is reset at the end, or the next step would run backwards.
        QVERIFY(r.s->m_pAnimator->IsForward());
        QCOMPARE(r.At(0)->pos(), QPointF(0, 0));
        QCOMPARE(r.At(0)->GetIndex(), 4);
    }

    // A drag decides against the last decision point, not the distance.
    void dragTracking()
    {
        FlowRig r(10, true, 5);
        // The centre picture reaches down to y = 200 and the view to 330, so a press at 300 hits
        // no picture and starts a plain drag.
        const QPointF from(0, 300); // below the pictures
        SendMouse(r.s, QEvent::GraphicsSceneMousePress, from);
        QVERIFY(r.s->m_trackTimer.isActive());
        SendMouse(r.s, QEvent::GraphicsSceneMouseMove, from + QPointF(100, 0));
        r.Track();
        QVERIFY(r.s->IsTracking());
        // Dragging to the right pulls the previous picture in, so the target falls from 5 to 4.
        QCOMPARE(r.s->m_iStepDir, -1);
        QCOMPARE(r.s->m_iTarget, 4);
        r.Track(); // no move: one quiet tick
        QCOMPARE(r.s->m_iTarget, 4);
        // The pointer is now 31 pixels past the last decision point at 100, and that is enough for
        // another step. The total of 131 does not matter.
        SendMouse(r.s, QEvent::GraphicsSceneMouseMove, from + QPointF(131, 0));
        r.Track();
        QCOMPARE(r.s->m_iTarget, 3);
        // The quiet ticks count on from before the last move: two more end
        // the tracking.
        r.Track();
        QVERIFY(r.s->IsTracking());
        r.Track();
        // Three ticks without movement have passed in all, one before the last move and two after
        // it.
        QVERIFY(!r.s->IsTracking());
        SendMouse(r.s, QEvent::GraphicsSceneMouseRelease, from + QPointF(131, 0));
        QVERIFY(!r.s->m_trackTimer.isActive());
        // Releasing stops the tracking timer but not the scroll, which runs on to the target
        // already chosen.
        r.Run();
        QCOMPARE(r.s->m_iCurrent, 3);
    }

    void sidePress()
    {
        FlowRig r(10, true, 5);
        // The neighbours stand at x = 260 and x = -260 at rest. The scroll is run to its end
        // between the clicks, so that they are back in those places.
        Click(r.s, QPointF(260, 0));
        QCOMPARE(r.s->m_iTarget, 6);
        r.Run();
        Click(r.s, QPointF(-260, 0));
        QCOMPARE(r.s->m_iTarget, 5);
        r.Run();
        QCOMPARE(r.s->m_iCurrent, 5);
    }

    void centreClick_data()
    {
        // signalled is the change in copies that the click reports: 0 to 1 gives 1, 1 to 0 gives
        // -1, and no change gives 0.
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("signalled");
        QTest::newRow("0 becomes 1") << true << 0 << 1 << 1;
        QTest::newRow("1 becomes 0") << true << 1 << 0 << -1;
        QTest::newRow("3 stays") << true << 3 << 3 << 0;
        QTest::newRow("without automatic copies") << false << 1 << 1 << 0;
    }
    void centreClick()
    {
        QFETCH(bool, automatic);
        QFETCH(int, copies);
        // The third photo is selected, so item 2 is in the centre and receives the click.
        FlowRig r(5, true, 2);
        r.pool.pView->SetAutoChangeCopy(automatic);
        r.pList->SetItemAttribute(2, ITEM_ATTRI_COPIES, copies);
        QSignalSpy clicked(r.pool.pView, &CKvImgPool5::itemClicked);
        QSignalSpy folder(r.pool.pView, &CKvImgPool5::folderClicked);
        // (10, 10) lies inside the centre picture, which covers -200 to 200 both ways.
        Click(r.s, QPointF(10, 10));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 2);
        QTEST(clicked.at(0).at(1).toInt(), "signalled");
        QTEST(Attr(r.pList, 2, ITEM_ATTRI_COPIES).toInt(), "after");
        QCOMPARE(folder.count(), 0);
        QVERIFY(r.s->IsSafeWork());
    }

    void centreFolder()
    {
        // Built without the rig, because the list needs its root folder and mode before any file
        // is added.
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byShowStyles = POOL_STYLE_FLOW;
        QVERIFY(pool.Init(a, TestSkin(), QSize(1000, 660)));
        CKvListItem5* pList = NewList();
        QPixmap pix(60, 40);
        pix.fill(Qt::red);
        pList->SetRootFolder("/r");
        pList->SetListMode(2, nullptr);
        // A file one level below the root makes a folder entry in the list, and the flow starts on
        // it, as the check of the kind confirms.
        pList->AddFileWithThumb("/r/sub/a.JPG", pix, -1);
        pList->AddFileWithThumb("/r/b.JPG", pix, -1);
        pool.pView->SetListItem(pList);
        CThumbFlowScene* s = pool.Scene<CThumbFlowScene>();
        QCOMPARE(Attr(pList, s->m_iCurrent, ITEM_ATTRI_KIND).toInt(), int(LIST_ITEM_FOLDER));
        QSignalSpy clicked(pool.pView, &CKvImgPool5::itemClicked);
        QSignalSpy folder(pool.pView, &CKvImgPool5::folderClicked);
        Click(s, QPointF(0, 0));
        // A click on a folder is reported through folderClicked alone, so a listener to
        // itemClicked is not handed a folder.
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(folder.count(), 1);
        QVERIFY(folder.at(0).at(0).value<quintptr>() != 0);
        // The view lets go of the list before it is released, as in the rig's destructor.
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // Deleting items at rest ends on the (clamped) current item.
    void deleteAtRest_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<int>("after");
        QTest::newRow("another item") << 4 << QList<int>{0} << 4;
        // Deleting from the end keeps the second index valid. Ten items less two leave 0 to 7, so
        // the current index 9 is clamped to 7.
        QTest::newRow("the last two, current beyond") << 9 << QList<int>{9, 8} << 7;
    }
    void deleteAtRest()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, deleted);
        FlowRig r(10, true, current);
        QSignalSpy finished(r.s, &CAnimateScene::scrollFinish);
        for (int i : deleted)
            QVERIFY(r.pList->DeleteItem(i));
        // Each deletion may send its own finish, so only the last one is compared with the
        // expected item.
        QVERIFY(finished.count() >= 1);
        QTEST(finished.last().at(0).toInt(), "after");
        QTEST(r.s->m_iCurrent, "after");
        QTEST(r.At(0)->GetIndex(), "after");
        QCOMPARE(r.At(0)->pos(), QPointF(0, 0));
        QVERIFY(!r.s->Spare()->isVisible());
        QVERIFY(r.s->IsSafeWork());
    }

    // A delete or change at or before the current item moves another photo
    // under the current index: the centre shows that photo's big picture,
    // never the one that was there before. (The flat list appends what is
    // added, after the current item.)
    void changeBeforeCurrent_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("delete item 0") << 0;
        QTest::newRow("order reversed") << 1;
        QTest::newRow("swap the current with item 0") << 2;
        QTest::newRow("delete after the current") << 3;
    }
    void changeBeforeCurrent()
    {
        QFETCH(int, change);
        QTemporaryDir dir;
        // Seven photos of clearly different colours, so one pixel tells which picture is shown.
        // The gray thumbnail differs from all of them, so a thumbnail left in the centre is
        // noticed too.
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::white};
        QHash<QString, QColor> byPath;
        FlowRig r(0);
        QPixmap thumb(200, 150);
        thumb.fill(Qt::gray);
        for (int i = 0; i < colours.size(); ++i) {
            const QString strPath = dir.filePath(QStringLiteral("B%1.JPG").arg(i));
            QImage picture(800, 600, QImage::Format_RGB32);
            picture.fill(colours.at(i));
            QVERIFY(tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(picture)));
            byPath.insert(strPath, colours.at(i));
            QVERIFY(r.pList->AddFileWithThumb(strPath, thumb, -1));
        }
        // The list was given empty and the first photo added became current, so the flow has to
        // scroll to item 4 first.
        r.s->showThumb(4);
        r.Run();
        QCOMPARE(r.s->m_iCurrent, 4);
        const QString strBefore = Attr(r.pList, 4, ITEM_ATTRI_PATH).toString();
        // After the change index 4 holds the photo that was at 5 for a deletion of item 0, at 2
        // for the reversal (6 - 4) and at 0 for the swap. Deleting item 6 leaves it alone.
        switch (change) {
        case 0: QVERIFY(r.pList->DeleteItem(0)); break;
        case 1: r.pList->ReverseOrder(); break;
        case 2: r.pList->SwapItems(0, 4); break;
        case 3: QVERIFY(r.pList->DeleteItem(6)); break;
        }
        QCOMPARE(r.s->m_iCurrent, 4);
        const QString strNow = Attr(r.pList, 4, ITEM_ATTRI_PATH).toString();
        // Makes sure the row does what its name says: the path at index 4 changes in every case
        // but the last.
        QCOMPARE(strNow != strBefore, change != 3);
        QVERIFY(r.s->m_pBigPixmap);
        const QColor want = byPath.value(strNow);
        const QColor big = r.s->m_pBigPixmap->toImage().pixelColor(r.s->m_pBigPixmap->width() / 2,
                                                                   r.s->m_pBigPixmap->height() / 2);
        const QColor centre = r.Render().pixelColor(r.pool.pView->width() / 2, r.pool.pView->height() / 2);
        // Checks both the stored pixmap and the painted view, since either could still hold the
        // old picture. The limit of 60 over three channels allows for JPEG loss.
        for (const QColor& c : {big, centre}) {
            const int d = qAbs(c.red() - want.red()) + qAbs(c.green() - want.green()) + qAbs(c.blue() - want.blue());
            QVERIFY2(d < 60, qPrintable(QStringLiteral("%1 shown, %2 (%3) wanted").arg(c.name(), want.name(), strNow)));
        }
    }

    void firstItemOfEmptyList()
    {
        FlowRig r(0);
        // -1 stands for no current item.
        QCOMPARE(r.s->m_iCurrent, -1);
        QVERIFY(!r.s->m_btnNext.isVisible());
        QVERIFY(!r.s->m_btnPre.isVisible());
        r.s->showNext(); // nothing to scroll to
        QVERIFY(r.s->IsSafeWork());
        AddPhotos(r.pList, 1);
        // The first photo added to an empty list becomes current and selected without any scroll
        // or click.
        QCOMPARE(r.s->m_iCurrent, 0);
        QCOMPARE(r.At(0)->GetIndex(), 0);
        QVERIFY(Attr(r.pList, 0, ITEM_ATTRI_SELECT).toBool());
        // The index records the item the big picture was looked for, even when no picture could be
        // read.
        QCOMPARE(r.s->m_iBigIndex, 0);
        QVERIFY(!r.s->m_pBigPixmap); // the file does not exist
    }

    // The big picture: no larger than the file or than the centre; a file
    // the reader cannot read leaves the thumbnail in the centre.
    void bigPicture_data()
    {
        QTest::addColumn<QSize>("file");
        QTest::addColumn<QSize>("big");
        // The picture is fitted into 400 x 400 with its proportions kept: 1600 x 1200 becomes 400
        // x 300 and 900 x 1200 becomes 300 x 400. A smaller file is not enlarged.
        QTest::newRow("large photo") << QSize(1600, 1200) << QSize(400, 300);
        QTest::newRow("portrait") << QSize(900, 1200) << QSize(300, 400);
        QTest::newRow("smaller than the centre") << QSize(200, 150) << QSize(200, 150);
        // A default QSize is invalid. As file it asks for bytes that are no picture, and as big it
        // means that no big picture is expected.
        QTest::newRow("unreadable") << QSize() << QSize();
    }
    void bigPicture()
    {
        QFETCH(QSize, file);
        QFETCH(QSize, big);
        QTemporaryDir dir;
        const QString strPath = dir.filePath(QStringLiteral("P.JPG"));
        if (file.isValid()) {
            QImage picture(file, QImage::Format_RGB32);
            picture.fill(QColor(200, 40, 40));
            QVERIFY(tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(picture)));
        }
        else
            QVERIFY(tessel::test::WriteBytes(strPath, QByteArray("not a picture at all")));
        FlowRig r(0);
        QPixmap thumb(200, 150);
        // The thumbnail is green and the file red, so the colour of the middle pixel shows which
        // of the two was painted.
        thumb.fill(QColor(20, 200, 20));
        r.pList->AddFileWithThumb(strPath, thumb, -1);
        QCOMPARE(r.s->m_iBigIndex, 0);
        QCOMPARE(r.s->m_pBigPixmap ? r.s->m_pBigPixmap->size() : QSize(), big);
        const QImage shot = r.Render();
        const QColor centre = shot.pixelColor(r.pool.pView->width() / 2, r.pool.pView->height() / 2);
        if (big.isValid())
            QVERIFY2(centre.red() > 120 && centre.green() < 120, qPrintable(centre.name()));
        else
            QVERIFY2(centre.green() > 120 && centre.red() < 120, qPrintable(centre.name()));
    }

    // The centre's big picture is turned by the item's rotation and becomes
    // the list's thumbnail.
    void bigPictureTurned()
    {
        QTemporaryDir dir;
        const QString strPath = dir.filePath(QStringLiteral("P.JPG"));
        QVERIFY(tessel::test::WriteBytes(strPath,
                                         tessel::test::EncodeJpeg(tessel::test::MakePicture(800, 600, Qt::blue))));
        FlowRig r(0);
        QPixmap thumb(200, 150);
        thumb.fill(Qt::gray);
        r.pList->AddFileWithThumb(strPath, thumb, -1);
        // The 800 x 600 file is read as 400 x 300, and a turn of 90 degrees swaps the sides to 300
        // x 400.
        r.pList->SetItemAttribute(0, ITEM_ATTRI_ROTATE, 90);
        // Painting comes before the painter's fields are read, so that they describe the turned
        // picture.
        r.Render();
        CFlowItemPainter* pPainter = static_cast<CFlowItemPainter*>(r.s->m_pItemPainter);
        QCOMPARE(pPainter->m_pixRotate.size(), QSize(300, 400));
        QCOMPARE(pPainter->m_iFrameWidth, 4);
        QVERIFY(pPainter->m_boNoCropShade);
    }

    // The crop frame is drawn by the flow item with a one-pixel pen.
    void cropFrame()
    {
        FlowRig r(3);
        r.pool.pView->SetCropSize(6, 4);
        const QImage shot = r.Render();
        const QRect rc = r.s->m_pItemPainter->m_rcCrop;
        QVERIFY(!rc.isNull());
        int iYellow = 0;
        // Counts pixels of pure yellow. The photos are blue and the image starts out black, so
        // these come from the crop frame.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == qRgb(255, 255, 0))
                    ++iYellow;
        QVERIFY(iYellow > 0);
    }

    // However often the list is given, one thumbnail notice per read.
    void listConnectedOnce()
    {
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 5);
        {
            // The inner block destroys the scene before the list it is connected to is released.
            CountingFlow s;
            s.SetListItem(pList);
            s.SetListItem(pList);
            s.SetListItem(pList);
            // Raises the list's notice for item 1 directly. Had each of the three calls above
            // added a connection, the count would be 3.
            QMetaObject::invokeMethod(pList, "sendReadImageIndex", Qt::DirectConnection, Q_ARG(int, 1));
            QCOMPARE(s.iModified, 1);
        }
        Release(pList);
    }

    // Sizes and gaps from the skin's flow section.
    void skinSizes_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QSize>("big");
        QTest::addColumn<QSize>("small");
        QTest::addColumn<QVector<int>>("distances");
        QTest::newRow("all zero: the defaults") << QString() << QSize(400, 400) << QSize(120, 120)
                                                << QVector<int>{260, 120};
        // With these values the first distance is 150 + 30 + 50 = 230, half the big width, the gap
        // t0 and half the small width. The second is 100 + 10 = 110, a small width and the gap t1.
        QTest::newRow("given") << QStringLiteral("<t0>0030,0000,0000,0000</t0><t1>0010,0000,0000,0000</t1>"
                                                 "<bigsize>0300,0280,0000,0000</bigsize>"
                                                 "<smallsize>0100,0090,0000,0000</smallsize>")
                               << QSize(300, 280) << QSize(100, 90) << QVector<int>{230, 110};
    }
    void skinSizes()
    {
        QFETCH(QString, section);
        QTemporaryDir dir;
        QFile in(TestSkin() + QStringLiteral("/ImgPool5.ini"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        if (!section.isEmpty()) {
            const int a = text.indexOf(QStringLiteral("<FixPicflowThumbPos>"));
            const int b = text.indexOf(QStringLiteral("</FixPicflowThumbPos>"));
            // Replaces what stands between the section's tags. mid(b) begins at the closing tag,
            // so that tag is kept.
            text = text.left(a) + QStringLiteral("<FixPicflowThumbPos>") + section + text.mid(b);
        }
        QFile out(dir.filePath(QStringLiteral("ImgPool5.ini")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        // Closing flushes the text to disk, which must happen before the rig reads the folder as
        // its skin.
        out.close();
        FlowRig r(3, true, 0, dir.path());
        QTEST(QSize(r.s->m_iBigW, r.s->m_iBigH), "big");
        QTEST(QSize(r.s->m_iSmallW, r.s->m_iSmallH), "small");
        QTEST(r.s->m_vDistances, "distances");
        QTEST(QSize(r.At(0)->m_iWidth, r.At(0)->m_iHeight), "big");
    }

    // The big picture of the item a scroll ends on is read ahead while the
    // scroll runs (its timer's turns between the ticks); the end of the scroll
    // shows exactly the picture a read of the file then gives, also when the
    // scroll's end, the file or the list changes on the way.
    void readAhead_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("read ahead whole") << 0;
        QTest::newRow("one piece read ahead") << 1;
        QTest::newRow("nothing read ahead") << 2;
        QTest::newRow("the end moved on") << 3;
        QTest::newRow("the file replaced") << 4;
        QTest::newRow("another photo at the end") << 5;
        QTest::newRow("turned back") << 6;
        QTest::newRow("not a JPEG") << 7;
    }
    void readAhead()
    {
        QFETCH(int, change);
        QTemporaryDir dir;
        FlowRig r(0);
        QPixmap thumb(200, 150);
        thumb.fill(Qt::gray);
        for (int i = 0; i < 10; ++i) {
            const bool boPng = change == 7 && i == 3;
            const QString strPath = dir.filePath(QStringLiteral("R%1.%2").arg(i).arg(boPng ? "PNG" : "JPG"));
            // Width and hue differ for each photo, so the wrong picture cannot pass for the right
            // one: item 3 is 1480 wide with hue 108.
            const QImage picture = tessel::test::MakePicture(1600 - 40 * i, 1067, QColor::fromHsv(36 * i, 200, 220));
            QByteArray bytes = tessel::test::EncodeJpeg(picture);
            if (boPng) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                QVERIFY(picture.save(&buffer, "PNG"));
            }
            QVERIFY(tessel::test::WriteBytes(strPath, bytes));
            QVERIFY(r.pList->AddFileWithThumb(strPath, thumb, -1));
        }
        QCOMPARE(r.s->m_iBigIndex, 0);
        // The path is looked up at each call, so after a swap it names the photo now at that
        // index.
        auto path = [&r](int i) { return Attr(r.pList, i, ITEM_ATTRI_PATH).toString(); };
        using State = kvpictures::SteppedJpegRead::State;
        // Over means that a reader exists and is no longer working, whether it finished or gave
        // the file up as one it cannot read in steps.
        auto readAheadOver = [&r] { return r.s->m_pReadAhead && r.s->m_pReadAhead->GetState() != State::Working; };
        r.s->showThumb(3);
        QVERIFY(r.s->m_readAheadTimer.isActive());
        if (change == 1) {
            // A single step creates the reader for the scroll's target, item 3, and leaves the
            // rest of the file for the end of the scroll.
            r.s->ReadAheadStep();
            QVERIFY(r.s->m_pReadAhead);
            QCOMPARE(r.s->m_pReadAhead->Path(), path(3));
        } else if (change != 2) {
            QVERIFY(r.ReadAhead() > 0);
            QVERIFY(readAheadOver());
            QCOMPARE(r.s->m_pReadAhead->Path(), path(3));
            // A PNG cannot be read in steps, so the reader reports NotStepped. In both cases the
            // timer stops, as there is nothing more to do.
            QCOMPARE(r.s->m_pReadAhead->GetState(), change == 7 ? State::NotStepped : State::Done);
            QVERIFY(!r.s->m_readAheadTimer.isActive());
        }
        switch (change) {
        case 3:
            r.Tick();
            // The reader held item 3 in full. With the new target it has to be replaced by one for
            // item 6.
            r.s->showThumb(6); // the scroll runs on to item 6
            QCOMPARE(r.s->m_iTarget, 6);
            QVERIFY(r.ReadAhead() > 0);
            QVERIFY(readAheadOver());
            QCOMPARE(r.s->m_pReadAhead->Path(), path(6));
            break;
        case 4:
            // The new file is upright, 900 x 1200, so a result kept from the old one would already
            // differ in size.
            QVERIFY(tessel::test::WriteBytes(path(3), tessel::test::EncodeJpeg(
                                                          tessel::test::MakePicture(900, 1200, Qt::red))));
            break;
        case 5:
            // The target index stays 3 but now stands for the photo that was at 8, so what was
            // read ahead belongs to another path.
            r.pList->SwapItems(3, 8);
            break;
        case 6:
            r.Tick();
            r.s->showPrevious(); // back to item 0, whose picture is shown
            QCOMPARE(r.s->m_iTarget, 0);
            break;
        }
        // Moving the end on finishes at 6 and turning back at 0; the other rows finish at 3.
        const int iEnd = change == 3 ? 6 : change == 6 ? 0 : 3;
        r.Run();
        QCOMPARE(r.s->m_iCurrent, iEnd);
        QCOMPARE(r.s->m_iBigIndex, iEnd);
        // The reader is dropped when the scroll ends, whether its picture was used or not.
        QVERIFY(!r.s->m_pReadAhead);
        QVERIFY(!r.s->m_readAheadTimer.isActive());
        QVERIFY(r.s->m_pBigPixmap);
        // A fresh read of the same file into the same box is the reference. The pictures must
        // match pixel for pixel, so reading ahead may save time but not alter the result.
        const QPixmap want = CThumbFlowScene::ReadBigPicture(path(iEnd), r.s->m_iBigW, r.s->m_iBigH);
        QCOMPARE(r.s->m_pBigPixmap->size(), want.size());
        QVERIFY(r.s->m_pBigPixmap->toImage() == want.toImage());
    }

    // A list set to nothing: nothing in the centre, no scrolling.
    void noList()
    {
        FlowRig r(5);
        // The rig's destructor sets the list to null again, so doing it twice has to work as well.
        r.pool.pView->SetListItem(nullptr);
        QCOMPARE(r.s->m_iCurrent, -1);
        QVERIFY(!r.s->m_pListItem);
        r.s->showNext();
        QVERIFY(r.s->IsSafeWork());
        QVERIFY(!r.s->m_btnNext.isVisible());
        // Painting without a list must get through with no item to ask for a picture.
        r.Render();
    }
};

// Creates the application object that widgets and pixmaps need and runs the private slots. The moc
// file included below is needed because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestPoolFlow)
#include "tst_pool_flow.moc"
