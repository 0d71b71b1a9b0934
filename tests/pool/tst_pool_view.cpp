// The pool view: its record, styles, list holding, scroll bar and mouse, the
// plug-in loaded as the work dialog loads it, and a list read by its thread.

#include "IndexCustomScenes.h"
#include "ThumbFlowScene.h"
#include "PhotoFiles.h"
#include "PoolFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pooltest;

// Stands in for the work dialog: the six signals it connects.
class Owner : public QObject
{
    Q_OBJECT
public:
    // One counter for each connected signal; a new Owner starts them all at zero, so the counts
    // belong to one round.
    int iClicked = 0, iDrawn = 0, iTurned = 0, iPressed = 0, iMoved = 0, iDoubled = 0;
public slots:
    void onClicked(int, int) { ++iClicked; }
    // The type is spelled as in the signal, because connecting by signature compares parameter
    // types as text. Draws without a painter are not counted.
    void onDraw(P_CUSTOM_ITEM_DRAW_INFO p)
    {
        if (p && p->pPainter)
            ++iDrawn;
    }
    void onTurn() { ++iTurned; }
    void onPress(QGraphicsSceneMouseEvent*, int) { ++iPressed; }
    void onMove(QGraphicsSceneMouseEvent*, int) { ++iMoved; }
    void onDouble(QGraphicsSceneMouseEvent*, int) { ++iDoubled; }
};

// Counts the paint events a widget receives while it lives.
struct PaintCount : QObject
{
    // Not owned. The widget must outlive this object, because the destructor takes the filter off
    // it again.
    QWidget* pWidget;
    int n = 0;
    explicit PaintCount(QWidget* p) : pWidget(p) { p->installEventFilter(this); }
    ~PaintCount() override { pWidget->removeEventFilter(this); }
    // Returning false passes the event on, so the widget still paints and counting does not change
    // what is measured.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        n += pEvent->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Each private slot is run by QTest as a test, once per row where a matching _data slot exists.
// The tests build their own pool and lists, so nothing carries over between them. A list made by
// NewList is held by the test until it calls Release, apart from any reference the pool takes.
class TestPoolView : public QObject
{
    Q_OBJECT

private slots:
    // Each row departs from a record that is otherwise accepted (check 3, size n, a parent, 800 x
    // 600) in one point, so a refusal can be traced to that point.
    void initialRefuses_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("parent");
        QTest::addColumn<QSize>("viewSize");
        const int n = int(THUMB_AREA_TYPE_1_SIZE);
        QTest::newRow("check 2") << 2 << n << true << QSize(800, 600);
        QTest::newRow("size - 1") << 3 << n - 1 << true << QSize(800, 600);
        QTest::newRow("size + 1") << 3 << n + 1 << true << QSize(800, 600);
        QTest::newRow("56") << 3 << 56 << true << QSize(800, 600);
        QTest::newRow("no parent") << 3 << n << false << QSize(800, 600);
        QTest::newRow("15 x 100") << 3 << n << true << QSize(15, 100);
    }
    // The pool is first set up successfully as a grid. A refused second Initial must return false
    // and leave everything from the first in place: the scene, the stored record and the widget's
    // size.
    void initialRefuses()
    {
        QFETCH(int, check);
        QFETCH(int, size);
        QFETCH(bool, parent);
        QFETCH(QSize, viewSize);
        Pool pool;
        QVERIFY(pool.Init(GridArea(3, 2, 260, 200), TestSkin()));
        // Taken after the successful Init, so the comparison below shows whether the refused call
        // swapped the scene.
        QGraphicsScene* pBefore = pool.pView->scene();
        tagTHUMB_AREA_TYPE_1 a = WorkArea();
        a.dwCheck = uint32_t(check);
        a.dwSize = uint32_t(size);
        QVERIFY(!pool.pView->Initial(&a, WorkSkin(), parent ? &pool.parent : nullptr, QPoint(0, 0), viewSize));
        QCOMPARE(pool.pView->scene(), pBefore);
        // The stored record must still be the grid's, which shows that the refused record was not
        // taken over even in part.
        QCOMPARE(int(pool.pView->GetThumbAreaType()->byShowStyles), int(POOL_STYLE_GRID));
        QCOMPARE(pool.pView->size(), QSize(800, 600));
    }

    // The styles column is a set of bits: 1 grid, 2 flow, 4 index, 8 custom. An empty "shown"
    // means that no scene is set. "callerStyle" is the value expected in the caller's record after
    // Initial, which can differ from the one the pool stores.
    void styles_data()
    {
        QTest::addColumn<int>("styles");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("callerStyle");
        // Style 0 names no style: the pool picks the one the set offers, and the caller's record
        // comes back with 1, even though the scene is the custom one.
        QTest::newRow("custom alone, style 0") << 8 << 0 << "CThumbCustomScene" << 1;
        QTest::newRow("no style") << 0 << 0 << "CThumbArrayScene" << 1;
        // 16 lies outside the four style bits, so the set counts as empty and the grid is shown,
        // as in the row before.
        QTest::newRow("upper bits only") << 16 << 0 << "CThumbArrayScene" << 1;
        // 5 is 1 + 4, so the requested 8 is not in the set. Initial still succeeds, but without a
        // scene.
        QTest::newRow("grid and index, style 8") << 5 << 8 << "" << 8;
        QTest::newRow("grid and flow, style 2") << 3 << 2 << "CThumbFlowScene" << 2;
        QTest::newRow("grid and flow, style 4") << 3 << 4 << "" << 4;
        // Style 1 is not in the set 2 either, yet here the flow scene is shown. A request of 1
        // therefore does not behave like the 8 and 4 of the rows that end without a scene.
        QTest::newRow("flow alone, style 1") << 2 << 1 << "CThumbFlowScene" << 1;
    }
    void styles()
    {
        QFETCH(int, styles);
        QFETCH(int, style);
        QFETCH(QString, shown);
        tessel::test::MessageRecorderScope messages;
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = WorkArea();
        a.byShowStyles = quint8(styles);
        a.byShowStyle = quint8(style);
        QVERIFY(pool.pView->Initial(&a, WorkSkin(), &pool.parent, QPoint(0, 0), QSize(1040, 630)));
        QTEST(int(a.byShowStyle), "callerStyle");
        // The pool's own record keeps the requested style. In the first row it holds 0 while the
        // caller's record reads 1.
        QCOMPARE(int(pool.pView->GetThumbAreaType()->byShowStyle), style);
        // A view without a scene gives an empty string, which matches the rows with nothing in
        // "shown".
        QCOMPARE(pool.pView->scene() ? QString(pool.pView->scene()->metaObject()->className()) : QString(), shown);
        // With no scene the selection calls answer -1, not the 0 of a scene with nothing selected.
        // Style 2 is refused both where the set lacks it (5) and where it has it (3). Style 1 is
        // in both sets, so it brings up the grid; asking for it again returns false because it is
        // already shown.
        if (shown.isEmpty()) {
            QCOMPARE(pool.pView->GetSelItemCnt(), -1);
            QCOMPARE(pool.pView->GetCrrntSelIndex(0), -1);
            QVERIFY(!pool.pView->ChangeShowStyle(2));
            QVERIFY(pool.pView->ChangeShowStyle(1));
            QVERIFY(pool.Scene<CThumbArrayScene>());
            QVERIFY(!pool.pView->ChangeShowStyle(1));
        } else {
            QCOMPARE(pool.pView->GetSelItemCnt(), 0); // no list yet
        }
    }

    // The flow style is shown only with exactly one item selected.
    void flowStyle_data()
    {
        // The numbers are list indices from 0, so {4} selects the fifth photo.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none selected") << QList<int>{} << false;
        QTest::newRow("two selected") << QList<int>{1, 4} << false;
        QTest::newRow("one selected") << QList<int>{4} << true;
    }
    void flowStyle()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, shown);
        tessel::test::MessageRecorderScope messages;
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byShowStyles = POOL_STYLE_GRID | POOL_STYLE_FLOW;
        // Starting from the grid makes the later change to flow the step under test, and gives the
        // refused rows a scene to stay on.
        a.byShowStyle = POOL_STYLE_GRID;
        QVERIFY(pool.Init(a, TestSkin(), QSize(1000, 660)));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 10);
        for (int i : selected)
            pList->SetItemAttribute(i, ITEM_ATTRI_SELECT, true);
        // The items were marked before the pool got the list, so the selection is read from the
        // list itself and not from clicks in the scene.
        pool.pView->SetListItem(pList);
        QVERIFY(pool.Scene<CThumbArrayScene>());
        QCOMPARE(pool.pView->ChangeShowStyle(POOL_STYLE_FLOW), shown);
        if (shown) {
            QCOMPARE(messages.count(), 0);
            CThumbFlowScene* s = pool.Scene<CThumbFlowScene>();
            QVERIFY(s);
            // The flow scene opens on the selected item. Its index is 4, while the page number and
            // the first cell are both reported as 5, that is 4 + 1, since here each photo counts
            // as a page.
            QCOMPARE(s->m_iCurrent, 4);
            QCOMPARE(pool.pView->GetCurrentPageNo(), 5);
            QCOMPARE(pool.pView->GetFirstCellndex(), 5);
            // Paging belongs to the grid.
            QVERIFY(!pool.pView->Turn(true));
            QVERIFY(!pool.pView->Turn(6));
            QVERIFY(!pool.pView->TurnbyScroll(6));
            QCOMPARE(s->m_iCurrent, 4);
            QVERIFY(pool.pView->IsSafeWork());
            // The way back to the grid has no condition on the selection.
            QVERIFY(pool.pView->ChangeShowStyle(POOL_STYLE_GRID));
        } else {
            // A refusal tells the user once and leaves the grid on screen.
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.messages().at(0).strTitle, QStringLiteral("warning"));
            QCOMPARE(messages.messages().at(0).strText, QStringLiteral("In pictureflow mode must be selected only one item"));
            QVERIFY(pool.Scene<CThumbArrayScene>());
        }
        // The pool lets go of the list first, then the test gives up its own reference.
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // Loaded as the work dialog loads it, connected by signature, released
    // (the library goes), loaded and connected again.
    void pluginCycle()
    {
        // The second round shows that the plug-in can be loaded again after its release. The
        // parent, loader and owner are new each time, so no state of the first round can help the
        // second.
        for (int round = 0; round < 2; ++round) {
            QWidget parent;
            parent.resize(1280, 1024);
            CKVTool5 tool;
            // The path names the library without a suffix. The loader's result is cast without a
            // check of its type, so the name must be that of the pool's library.
            CKvImgPool5* pPool = static_cast<CKvImgPool5*>(
                tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKVImgPool5")));
            QVERIFY(pPool);
            tagTHUMB_AREA_TYPE_1 a = WorkArea();
            QVERIFY(pPool->Initial(&a, WorkSkin(), &parent, QPoint(120, 125), QSize(1040, 630)));
            Owner owner;
            // Connections by signature are resolved at run time and return false when a name or
            // type does not match, hence the check on each. The const in the signal's parameters
            // is dropped when signatures are normalised, so it matches the plain int of the slot.
            QVERIFY(connect(pPool, SIGNAL(itemClicked(const int, const int)), &owner, SLOT(onClicked(int, int))));
            QVERIFY(connect(pPool, SIGNAL(customDraw(P_CUSTOM_ITEM_DRAW_INFO)), &owner, SLOT(onDraw(P_CUSTOM_ITEM_DRAW_INFO))));
            QVERIFY(connect(pPool, SIGNAL(turnBegin()), &owner, SLOT(onTurn())));
            QVERIFY(connect(pPool, SIGNAL(itemPress(QGraphicsSceneMouseEvent*, int)), &owner,
                            SLOT(onPress(QGraphicsSceneMouseEvent*, int))));
            QVERIFY(connect(pPool, SIGNAL(mouseMove(QGraphicsSceneMouseEvent*, int)), &owner,
                            SLOT(onMove(QGraphicsSceneMouseEvent*, int))));
            QVERIFY(connect(pPool, SIGNAL(itemDoubleClick(QGraphicsSceneMouseEvent*, int)), &owner,
                            SLOT(onDouble(QGraphicsSceneMouseEvent*, int))));
            CKvListItem5* pList = NewList();
            AddPhotos(pList, 20);
            QVERIFY(pPool->SetListItem(pList));
            Release(pList); // the pool keeps its own reference
            // Turning one page on from page 1 announces itself once and ends on page 2, with the
            // list now kept alive by the pool.
            QVERIFY(pPool->Turn(true));
            QCOMPARE(owner.iTurned, 1);
            QCOMPARE(pPool->GetCurrentPageNo(), 2);
            parent.show();
            // grab() renders the viewport at once, so the draw count can be read without waiting
            // for the event loop.
            pPool->viewport()->grab();
            QVERIFY(owner.iDrawn >= 6);
            QTest::mouseClick(pPool->viewport(), Qt::LeftButton, {}, QPoint(200, 150));
            // Read before the double click is sent, because the simulated double click contains
            // presses of its own and would raise these counts.
            QCOMPARE(owner.iPressed, 1);
            QCOMPARE(owner.iClicked, 1);
            QTest::mouseDClick(pPool->viewport(), Qt::LeftButton, {}, QPoint(200, 150));
            QCOMPARE(owner.iDoubled, 1);
            // The owner releases the pool before its widgets go.
            tool.ReleaseRZ7Class(&pPool);
            // The pointer is passed by address and comes back null, so it cannot be used once the
            // library has gone.
            QVERIFY(!pPool);
        }
    }

    // The pool holds its own reference on the list it shows.
    void listHolding()
    {
        Pool pool;
        QVERIFY(pool.Init(WorkArea(), WorkSkin(), QSize(1040, 630)));
        CKvListItem5* pList = NewList();
        CKvListItem5* pOther = NewList();
        AddPhotos(pList, 7);
        AddPhotos(pOther, 3);
        QVERIFY(pool.pView->SetListItem(pList));
        // Setting the same list again succeeds but must add neither a reference nor a second set
        // of connections; the rest of the test depends on both.
        QVERIFY(pool.pView->SetListItem(pList)); // held once, connected once
        Release(pList);                          // the work lets its list go
        // After the Release the pool's reference alone keeps the list alive, so the list is
        // reached through the pool from here on.
        QCOMPARE(pool.pView->GetListItem()->GetItemCnt(), 7);
        // One rebuild per list change, whatever SetListItem was called.
        CThumbCustomScene* s = pool.Scene<CThumbCustomScene>();
        // The spy shows that one added photo gives one itemAdd. The count goes from 7 to 8, which
        // still fills two pages, and no rebuild may be left waiting.
        QSignalSpy added(pool.pView->GetListItem(), SIGNAL(itemAdd(int)));
        AddPhotos(pool.pView->GetListItem(), 1);
        QCOMPARE(added.count(), 1);
        QCOMPARE(pool.pView->GetTtlPageNumbers(), 2);
        QVERIFY(!s->m_boRebuildPending);
        // Another list: the new one is taken before the old one goes.
        QVERIFY(pool.pView->SetListItem(pOther));
        QCOMPARE(pool.pView->GetListItem(), pOther);
        QCOMPARE(pool.pView->GetFirstCellndex(), 0);
        // The pool now holds the second list by itself, so setting null below releases the last
        // reference to it.
        Release(pOther);
        // Showing nothing drops the last reference.
        QVERIFY(!pool.pView->SetListItem(nullptr));
        QVERIFY(!pool.pView->GetListItem());
        QCOMPARE(pool.pView->GetTtlPageNumbers(), 0);
        // Page 0 stands for no list; the first page of a list is 1, as the end of this test shows.
        QCOMPARE(pool.pView->GetCurrentPageNo(), 0);
        QVERIFY(!pool.pView->SetListItem(nullptr));
        // The next work's list is shown as before.
        CKvListItem5* pNext = NewList();
        AddPhotos(pNext, 13);
        QVERIFY(pool.pView->SetListItem(pNext));
        Release(pNext);
        // 13 photos need three pages where 7 or 8 needed two, which fits six cells a page: 6 + 6 +
        // 1.
        QCOMPARE(pool.pView->GetTtlPageNumbers(), 3);
        QCOMPARE(pool.pView->GetCurrentPageNo(), 1);
    }

    void appendReportsResult()
    {
        Pool pool;
        QVERIFY(pool.Init(WorkArea(), WorkSkin(), QSize(1040, 630)));
        // Null is refused with false, also while no list is held.
        QVERIFY(!pool.pView->AppendListItem(nullptr));
        CKvListItem5* pFirst = NewList();
        AddPhotos(pFirst, 2);
        QVERIFY(pool.pView->AppendListItem(pFirst)); // no list held: it becomes the list
        Release(pFirst);
        CKvListItem5* pMore = NewList();
        AddPhotos(pMore, 5);
        QVERIFY(pool.pView->AppendListItem(pMore)); // the items are copied
        Release(pMore);
        // 2 photos from the first list and 5 copied ones make 7. They are still there after pMore
        // was released, so the pool does not depend on the appended list.
        QCOMPARE(pool.pView->GetListItem()->GetItemCnt(), 7);
        QCOMPARE(pool.pView->GetTtlPageNumbers(), 2);
    }

    // Several scenes on one list: each drops only its own thumbnail notice.
    void scenesKeepTheirNotices()
    {
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        // Two styles in the set give the view two scenes on the same list, although only the grid
        // is shown.
        a.byShowStyles = POOL_STYLE_GRID | POOL_STYLE_CUSTOM;
        QVERIFY(pool.Init(a, TestSkin()));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 8);
        pool.pView->SetListItem(pList);
        CThumbCustomScene* pCustom = nullptr;
        // The custom scene is not the one on show, so it is looked up among the view's child
        // objects instead of through scene().
        for (QObject* p : pool.pView->children())
            if (auto* c = qobject_cast<CThumbCustomScene*>(p))
                pCustom = c;
        QVERIFY(pCustom);
        pool.pView->RepaintItems(-1, -1); // the grid sets its list again
        pool.pView->setScene(nullptr);
        QSignalSpy changed(pCustom, &QGraphicsScene::changed);
        // Called by name, this sends the notice that the thumbnail of item 3 was read, without a
        // reading thread. The custom scene must still hear it after the grid has dropped and
        // renewed its own connection.
        QMetaObject::invokeMethod(pList, "sendReadImageIndex", Q_ARG(int, 3));
        // A graphics scene reports its changes only when the event loop runs, so the count has to
        // be waited for.
        QTRY_VERIFY(changed.count() >= 1);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // The bar counts lines, not cells. Horizontally a line is a column of 2 cells: 10 photos make
    // 5 columns, 3 are visible, so the maximum is 5 - 3 = 2, and a scene that ends on cell 4 puts
    // the bar at 4 / 2 = 2. Vertically a line is one cell: 10 - 3 = 7, and cell 3 gives 3.
    void scrollBar_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("sceneEnd");
        QTest::addColumn<int>("bar");
        QTest::newRow("horizontal, step 2") << false << 3 << 2 << 2 << 4 << 2;
        QTest::newRow("vertical, step 1") << true << 1 << 3 << 7 << 3 << 3;
    }
    void scrollBar()
    {
        QFETCH(bool, vertical);
        QFETCH(int, across);
        QFETCH(int, down);
        // The test skin with the extra scroll bar switched on.
        QTemporaryDir skin;
        // The skin is copied to a temporary folder, so the edit below does not touch the shared
        // one.
        for (const QString& strName : QDir(TestSkin()).entryList(QDir::Files))
            QFile::copy(TestSkin() + "/" + strName, skin.filePath(strName));
        QFile ini(skin.filePath("ImgPool5.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        // If the setting were not found in this form, the text would stay as it is and the extra
        // bar would remain off.
        text.replace("<UpLeftOrBottomRight>0<", "<UpLeftOrBottomRight>1<");
        // The file is removed and made anew because a copy takes over the permissions of its
        // source, and one made from a read-only file would not open for writing.
        QFile::remove(ini.fileName());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(text);
        ini.close();
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(across, down, 200, 150);
        a.byVertical = vertical;
        a.byScrollFlags = SCROLL_BY_LINE | SCROLL_NO_WRAP;
        QVERIFY(pool.Init(a, skin.path()));
        // Direct children only: a scroll area keeps its built-in bars inside container widgets, so
        // this finds the extra bar and not one of those.
        QScrollBar* pBar = pool.pView->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(pBar);
        QCOMPARE(pBar->orientation(), vertical ? Qt::Vertical : Qt::Horizontal);
        CKvListItem5* pList = NewList();
        pool.pView->SetListItem(pList);
        // The photos are added after the empty list was set, so the bar's maximum has to follow
        // the additions.
        AddPhotos(pList, 10);
        QTEST(pBar->maximum(), "maximum");
        QSignalSpy finished(pool.pView, &CKvImgPool5::scrollFinish);
        if (!vertical) {
            // Two columns of 2 cells each bring cell 4 to the front. The results are checked
            // straight away, so the scroll has to finish within setValue.
            pBar->setValue(2);
            QCOMPARE(pool.pView->GetFirstCellndex(), 4);
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.at(0).at(0).toInt(), 4);
            pBar->setValue(0);
            QCOMPARE(pool.pView->GetFirstCellndex(), 0);
            // A scroll by the bar repaints the view, not what lies under it.
            QWidget beneath(&pool.parent);
            beneath.setGeometry(pool.pView->geometry());
            beneath.setAutoFillBackground(true);
            // Same place and size as the view but below it, so a view that let its background show
            // through would make this widget paint too.
            beneath.lower();
            pool.parent.resize(900, 700);
            pool.parent.show();
            QVERIFY(QTest::qWaitForWindowExposed(&pool.parent));
            // Paint events from showing the window are handled before the counters exist;
            // otherwise they would be counted as part of the scroll.
            QCoreApplication::processEvents();
            PaintCount under(&beneath);
            PaintCount view(pool.pView->viewport());
            pBar->setValue(1);
            // repaint() paints at once and takes in what the scroll marked as dirty. A count of 1
            // shows that the scroll did not paint separately as well.
            pool.pView->viewport()->repaint();
            QCOMPARE(view.n, 1);
            QCOMPARE(under.n, 0);
        }
        // A scroll of the scene ends on a cell: the bar follows, the scene
        // does not scroll again.
        finished.clear();
        QFETCH(int, sceneEnd);
        // Called directly, in place of a scroll ended by the scene. In the horizontal row the bar
        // stands at 1 and must move to 2 without starting a new scroll, which would show up as
        // another scrollFinish.
        pool.pView->slScrollFinish(sceneEnd);
        QTEST(pBar->value(), "bar");
        QCOMPARE(finished.count(), 0);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    void rightClick()
    {
        Pool pool;
        QVERIFY(pool.Init(GridArea(3, 2, 260, 200), TestSkin()));
        pool.parent.show();
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 4);
        pool.pView->SetListItem(pList);
        QList<int> indices;
        connect(pool.pView, &CKvImgPool5::MouseRightClick, this, [&](QMouseEvent&, int i) { indices << i; });
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        // The point lies inside the second cell of the first page, away from its edge. It is
        // worked out in scene coordinates and mapped to the view for the mouse events.
        const QPointF cell = s->m_lstPages.at(0)->childItems().at(1)->scenePos() + QPointF(100, 100);
        QTest::mousePress(pool.pView->viewport(), Qt::RightButton, {}, pool.pView->mapFromScene(cell));
        QTest::mouseRelease(pool.pView->viewport(), Qt::RightButton, {}, pool.pView->mapFromScene(cell));
        // No photo lies at this point, so the signal still comes, but with index -1.
        QTest::mousePress(pool.pView->viewport(), Qt::RightButton, {}, QPoint(700, 560));
        QTest::mouseRelease(pool.pView->viewport(), Qt::RightButton, {}, QPoint(700, 560));
        // Two entries for two clicks: a press and its release together give one signal.
        QCOMPARE(indices, QList<int>({1, -1}));
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    void selection()
    {
        Pool pool;
        QVERIFY(pool.Init(GridArea(3, 2, 260, 200), TestSkin()));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 8);
        QVERIFY(!pool.pView->SetItemSelectState(0, 3, true)); // no list
        pool.pView->SetListItem(pList);
        QCOMPARE(pool.pView->GetSelItemCnt(), 0);
        QCOMPARE(pool.pView->GetCrrntSelIndex(0), -1);
        // With 8 photos the last index is 7. A range that reaches past either end is refused whole
        // and not trimmed, so nothing gets selected.
        QVERIFY(!pool.pView->SetItemSelectState(0, 8, true));
        QVERIFY(!pool.pView->SetItemSelectState(-1, 2, true));
        QCOMPARE(pool.pView->GetSelItemCnt(), 0);
        // Both ends of the range are included: 2 to 4 selects three items.
        QVERIFY(pool.pView->SetItemSelectState(2, 4, true));
        QCOMPARE(pool.pView->GetSelItemCnt(), 3);
        QCOMPARE(pool.pView->GetCrrntSelIndex(0), 2);
        // The argument is a position among the selected items, not a list index: position 0 is
        // item 2, position 2 is item 4, and position 3 is past the end.
        QCOMPARE(pool.pView->GetCrrntSelIndex(2), 4);
        QCOMPARE(pool.pView->GetCrrntSelIndex(3), -1);
        pool.pView->SetListItem(nullptr);
        Release(pList);

        Pool custom;
        QVERIFY(custom.Init(WorkArea(), WorkSkin(), QSize(1040, 630)));
        CKvListItem5* pWork = NewList();
        AddPhotos(pWork, 8);
        custom.pView->SetListItem(pWork);
        // The custom scene takes no selection through this call, even with a list set and a valid
        // range.
        QVERIFY(!custom.pView->SetItemSelectState(0, 1, true));
        custom.pView->SetListItem(nullptr);
        Release(pWork);
    }

    // A list whose reading thread reads 200 photos: the visible cells end
    // with their thumbnails.
    void readingThread()
    {
        QTemporaryDir photos;
        const QImage picture = tessel::test::MakePicture(320, 240, QColor(40, 160, 90));
        // One picture is encoded once and written 200 times under the names P000.JPG to P199.JPG.
        const QByteArray jpeg = tessel::test::EncodeJpeg(picture, 80);
        for (int i = 0; i < 200; ++i)
            QVERIFY(tessel::test::WriteBytes(photos.filePath(QStringLiteral("P%1.JPG").arg(i, 3, 10, QLatin1Char('0'))), jpeg));
        Pool pool;
        QVERIFY(pool.Init(GridArea(6, 4, 160, 150), TestSkin(), QSize(1000, 640)));
        CKvListItem5* pList = NewList(160);
        pList->Initial(photos.path(), QStringLiteral("CKvImgRW5"));
        // The pool gets the list while it is empty, so it follows both the insertion of the folder
        // and the thumbnails that arrive later.
        pool.pView->SetListItem(pList);
        pList->SetAutoReadThumb(true);
        QVERIFY(pList->InsertFolder(photos.path(), LIST_TYPE_ALL, false, true, false));
        QCOMPARE(pList->GetItemCnt(), 200);
        pList->StartReadThumb();
        // A page holds 6 x 4 = 24 cells, so cell 48 begins the third page. Turning there while the
        // thread reads asks for thumbnails away from the start of the list.
        QVERIFY(pool.pView->Turn(48));
        const int iFirst = pool.pView->GetFirstCellndex();
        QCOMPARE(iFirst, 48);
        // The lambda is evaluated again on each try while events are processed, until cells 48 to
        // 71 all have a thumbnail or two minutes have passed.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int i = iFirst; i < iFirst + 24; ++i)
                    if (pList->GetItemThumb(i).isNull())
                        return false;
                return true;
            }(),
            120000);
        // Reading is stopped before the pool and the test give up the list, so the thread is not
        // at work on a list that is going away.
        pList->StopReadThumb();
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }
};

// Supplies main() with a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestPoolView)
#include "tst_pool_view.moc"
