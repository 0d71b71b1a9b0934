// The grid, custom and index scenes of the pool.

#include "IndexCustomScenes.h"
#include "PoolFixture.h"

#include <QGraphicsView>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace pooltest;

namespace {

// Finds the item at position iPos of page iPage. Pages are indexed as in m_lstPages, so the copy
// page at the end of the strip can be reached too. It relies on a page's child items standing in
// the order of their cell positions, and at() asserts when either index is out of range.
QGraphicsItem* Cell(CThumbArrayScene* pScene, int iPage, int iPos)
{
    return pScene->m_lstPages.at(iPage)->childItems().at(iPos);
}

// Gives the scene point in the middle of the cell for list index i, where a simulated click is
// clear of the cell's edges. With 6 cells per page, index 7 gives page 7 / 6 = 1 and position 7 %
// 6 = 1. The point follows the strip, so it must be asked for again after a turn.
QPointF CellCentre(CThumbArrayScene* pScene, int i)
{
    const int C = pScene->m_iCellsPerPage;
    QGraphicsItem* pCell = Cell(pScene, i / C, i % C);
    return pCell->scenePos() + QPointF(pScene->m_iCellWidth / 2.0, pScene->m_iCellHeight / 2.0);
}

// What a scene answers about its strip.
struct Answers
{
    int iPages, iItems, iLast, iFirst, iCur, iStrip;
    bool boButtons;
    QList<qreal> positions;
    // The positions are compared exactly, without a tolerance. That holds because the compared
    // values come from the same layout arithmetic, or from a strip that has not moved in between.
    bool operator==(const Answers& o) const
    {
        return iPages == o.iPages && iItems == o.iItems && iLast == o.iLast && iFirst == o.iFirst && iCur == o.iCur &&
               iStrip == o.iStrip && boButtons == o.boButtons && positions == o.positions;
    }
};

// Takes a snapshot of one scene, so that two scenes, or one scene at two moments, can be compared
// in a single step.
Answers Ask(CThumbArrayScene* s)
{
    Answers a;
    a.iPages = s->GetTtlPageNumbers();
    a.iLast = s->GetLastStart();
    a.iFirst = s->GetFirstIndex();
    a.iCur = s->GetCurPage();
    // From here on fields are read directly, after the getters above. A scene with a rebuild
    // pending catches up when it is asked, so reading the page list or the strip length first
    // would record the state before the list changed.
    a.iItems = int(s->m_lstPages.size());
    a.iStrip = s->m_iStripLength;
    a.boButtons = s->m_btnNext.isVisible();
    for (CThumbArrayItem* p : s->m_lstPages)
        a.positions << s->AxisPos(p);
    return a;
}

} // namespace

// Drives the pool's scenes without a user: each test builds a Pool from an area and a skin, gives
// its view a list of photos, sends mouse events or calls the scene, and then checks scene fields,
// list attributes and recorded signals. A slot whose name ends in _data supplies the rows for the
// slot of the same name, and QFETCH and QTEST look the columns up by name. Most expectations
// follow from 3 x 2 cells, which makes 6 cells per page. At the end the view is detached from the
// list before the list is released.
class TestPoolScenes : public QObject
{
    Q_OBJECT

private slots:
    // ---- Grid: geometry and pages ------------------------------------------------
    void geometry_data()
    {
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("gapX");
        QTest::addColumn<int>("extent");
        // Three cells of 260 take 780 of 800, and the 20 left over, divided by 3, give a gap of 6.
        // The page extent is then 3 * (260 + 6) = 798, not the full 800.
        QTest::newRow("3 x 260 in 800") << 260 << false << 6 << 798;
        // Three cells of 300 need 900, more than the 800 there are. The gap does not become
        // negative but stays at 1, so the extent is 3 * 301 = 903.
        QTest::newRow("cells wider than the view") << 300 << false << 1 << 903;
        // A vertical strip measures its pages along the height: two rows of 200 plus a gap of 100.
        // The horizontal gap is still worked out as in the first row.
        QTest::newRow("vertical") << 260 << true << 6 << (200 + 100) * 2;
    }
    void geometry()
    {
        QFETCH(int, cellWidth);
        QFETCH(bool, vertical);
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, cellWidth, 200);
        a.byVertical = vertical;
        QVERIFY(pool.Init(a, TestSkin(), QSize(800, 600)));
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        QVERIFY(s);
        QTEST(s->m_iGapX, "gapX");
        // Two rows of 200 leave 200 of the height of 600, which is 100 for each row. This is the
        // same in every data row, so it needs no column.
        QCOMPARE(s->m_iGapY, 100);
        QTEST(s->PageExtent(), "extent");
        QCOMPARE(s->itemIndexMethod(), QGraphicsScene::NoIndex);
        QCOMPARE(qobject_cast<CArrayAnimator*>(s->m_pAnimator)->Interval(), 15);
        // The buttons come from the skin: place, size, opacity, z.
        QCOMPARE(s->m_btnPre.pos(), QPointF(4, 300));
        QCOMPARE(s->m_btnNext.boundingRect(), QRectF(0, 0, 48, 80));
        QCOMPARE(s->m_btnPre.opacity(), 200 / 255.0);
        QCOMPARE(s->m_btnNext.zValue(), 20.0);
        QCOMPARE(s->m_btnPre.GetBtnId(), 1000);
        QCOMPARE(s->m_btnNext.GetBtnId(), 1001);
    }

    void pages_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("pageItems");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastStart");
        QTest::addColumn<bool>("buttons");
        // Six photos fill exactly one page. Nothing can scroll, so there is no copy page and both
        // buttons are hidden.
        QTest::newRow("N = C") << 6 << 0 << 1 << 1 << 0 << false;
        // The seventh photo opens a second page. The strip then holds three page items, two real
        // ones and the copy, while the page count remains 2.
        QTest::newRow("N = C + 1") << 7 << 0 << 3 << 2 << 6 << true;
        QTest::newRow("line mode, wrap") << 7 << SCROLL_BY_LINE << 3 << 2 << 6 << true;
        // In line mode 7 photos in two rows make 4 columns, of which 3 are visible. Without wrap
        // the strip may advance by one column only, and one column is 2 photos, so the last start
        // is 2 rather than 6. The parentheses are needed because << binds tighter than |.
        QTest::newRow("line mode, no wrap") << 7 << (SCROLL_BY_LINE | SCROLL_NO_WRAP) << 3 << 2 << 2 << true;
    }
    void pages()
    {
        QFETCH(int, n);
        QFETCH(int, flags);
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byScrollFlags = quint8(flags);
        QVERIFY(pool.Init(a, TestSkin(), QSize(800, 600)));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, n);
        QVERIFY(pool.pView->SetListItem(pList));
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        QTEST(int(s->m_lstPages.size()), "pageItems");
        QTEST(s->GetTtlPageNumbers(), "pages");
        QTEST(s->GetLastStart(), "lastStart");
        QTEST(s->m_btnNext.isVisible(), "buttons");
        QCOMPARE(s->m_btnPre.isVisible(), s->m_btnNext.isVisible());
        const int E = s->PageExtent(), L = s->LinePitch();
        if (flags & SCROLL_BY_LINE) {
            // Item 6 tops the second page's first column, which is one column wide.
            CThumbArrayItem* pSecond = s->m_lstPages.at(1);
            QCOMPARE(pSecond->m_iExtent, E - 2 * L);
            // The first cell stands half a gap in from the page's corner: 6 / 2 = 3 across and 100
            // / 2 = 50 down.
            QCOMPARE(Cell(s, 1, 0)->pos(), QPointF(3, 50));
            // With E = 798 and L = 266 this is 1596 - 532 = 1064, the width of the 4 columns in
            // use. The empty columns of the last page do not count, so the copy page follows
            // without a hole.
            QCOMPARE(s->m_iStripLength, 2 * E - 2 * L);
        }
        // A single page has no copy, and its last item would be page 0 itself, so the checks below
        // apply only to longer strips.
        if (s->m_lstPages.size() > 1) {
            // The copy page repeats page 0 after the last real page.
            CThumbArrayItem* pCopy = s->m_lstPages.last();
            QCOMPARE(s->AxisPos(pCopy), qreal(s->m_iStripLength));
            QCOMPARE(pCopy->childItems().size(), s->m_lstPages.first()->childItems().size());
            QCOMPARE(static_cast<CThumbArrayItem*>(pCopy->childItems().at(0))->m_iIndex, 0);
        }
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // Checks that the buttons follow the position when wrapping is off: state 3 is disabled and
    // state 1 is normal. Twenty photos make 4 pages starting at 0, 6, 12 and 18, so the previous
    // button is disabled at 0 and the next button at 18.
    void buttonStates()
    {
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byScrollFlags = SCROLL_NO_WRAP;
        QVERIFY(pool.Init(a, TestSkin(), QSize(800, 600)));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 20);
        pool.pView->SetListItem(pList);
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        QCOMPARE(s->m_btnPre.GetState(), 3);
        QCOMPARE(s->m_btnNext.GetState(), 1);
        QVERIFY(s->TurnToIndex(18));
        QCOMPARE(s->GetFirstIndex(), 18);
        QCOMPARE(s->m_btnPre.GetState(), 1);
        QCOMPARE(s->m_btnNext.GetState(), 3);
        QCOMPARE(s->AxisPos(s->m_lstPages.at(3)), 0.0);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // The flash buttons: a press emits the click and starts the repeat, a
    // release ends it; a disabled button or one without id stays silent.
    void flashButtons_data()
    {
        QTest::addColumn<bool>("previous");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("next, normal") << false << 1001 << true;
        QTest::newRow("previous, disabled at the start") << true << 1000 << false;
        QTest::newRow("next without id") << false << 0 << false;
    }
    void flashButtons()
    {
        QFETCH(bool, previous);
        QFETCH(int, id);
        QFETCH(bool, clicks);
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byScrollFlags = SCROLL_NO_WRAP;
        QVERIFY(pool.Init(a, TestSkin(), QSize(1000, 600)));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 20);
        pool.pView->SetListItem(pList);
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        CFlashButton* pButton = previous ? &s->m_btnPre : &s->m_btnNext;
        // The id is replaced after the scene has set up its buttons, so the row with id 0 tests a
        // button that is visible and enabled but has no id.
        pButton->SetBtnId(id);
        QSignalSpy clicked(pButton, &CFlashButton::btnClicked);
        QSignalSpy repeat(pButton, &CFlashButton::flashScroll);
        // A point well inside the button's 48 x 80 rectangle, taken from its scene position so
        // that it does not depend on the view's size.
        const QPointF at = pButton->scenePos() + QPointF(20, 40);
        SendMouse(s, QEvent::GraphicsSceneMousePress, at);
        QCOMPARE(clicked.count(), clicks ? 1 : 0);
        QCOMPARE(pButton->IsRepeating(), clicks);
        QCOMPARE(pButton->GetState(), clicks ? 2 : (previous ? 3 : 1));
        // Calls the repeat step directly by name instead of waiting for a timer, so exactly one
        // flashScroll is expected from a repeating button and none from the others. The name is
        // looked up at run time, so renaming the slot would not fail to compile.
        QMetaObject::invokeMethod(pButton, "progress");
        QCOMPARE(repeat.count(), clicks ? 1 : 0);
        SendMouse(s, QEvent::GraphicsSceneMouseRelease, at);
        QVERIFY(!pButton->IsRepeating());
        // The release reports flashScroll with the id and false in every row, also where the press
        // did nothing. The call to last() depends on this, since it needs at least one recorded
        // signal.
        QCOMPARE(repeat.last().at(0).toInt(), id);
        QCOMPARE(repeat.last().at(1).toBool(), false);
        QCOMPARE(pButton->GetState(), previous ? 3 : 1);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // ---- Grid: clicks ------------------------------------------------------------
    void clickCopies_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("change");
        // A plain click switches the copies between 0 and 1, and the signal carries the
        // difference. A count of 3 was set on purpose, so a click leaves it alone and reports 0.
        QTest::newRow("0 -> 1") << 0 << 1 << 1;
        QTest::newRow("1 -> 0") << 1 << 0 << -1;
        QTest::newRow("3 stays") << 3 << 3 << 0;
    }
    void clickCopies()
    {
        QFETCH(int, before);
        Pool pool;
        QVERIFY(pool.Init(GridArea(3, 2, 260, 200), TestSkin()));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 8);
        pool.pView->SetListItem(pList);
        pList->SetItemAttribute(4, ITEM_ATTRI_COPIES, before);
        // Another photo is selected first, to show that a plain click moves the selection to the
        // clicked one instead of adding to it.
        pList->SetItemAttribute(1, ITEM_ATTRI_SELECT, true);
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        QSignalSpy clicked(pool.pView, &CKvImgPool5::itemClicked);
        Click(s, CellCentre(s, 4));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 4);
        QTEST(clicked.at(0).at(1).toInt(), "change");
        QTEST(Attr(pList, 4, ITEM_ATTRI_COPIES).toInt(), "after");
        QVERIFY(Attr(pList, 4, ITEM_ATTRI_SELECT).toBool());
        QVERIFY(!Attr(pList, 1, ITEM_ATTRI_SELECT).toBool());
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    void clickSelection_data()
    {
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("otherKept");
        QTest::addColumn<bool>("clickedSelected");
        // Photos 0 and 2 are selected before the click on 2. Ctrl alone takes 2 out and keeps 0.
        // In the other two rows the click acts as a single selection: 0 is dropped and 2 stays
        // selected.
        QTest::newRow("Ctrl toggles one") << int(Qt::ControlModifier) << true << true << false;
        QTest::newRow("Ctrl+Shift clears") << int(Qt::ControlModifier | Qt::ShiftModifier) << true << false << true;
        QTest::newRow("Ctrl without multi-select") << int(Qt::ControlModifier) << false << false << true;
    }
    void clickSelection()
    {
        QFETCH(int, mods);
        QFETCH(bool, multi);
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byMultiSelect = multi;
        QVERIFY(pool.Init(a, TestSkin()));
        // With the automatic copy change off, a click touches the selection only, which is why the
        // copies of photo 2 must still be 0 at the end.
        pool.pView->SetAutoChangeCopy(false);
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 6);
        pool.pView->SetListItem(pList);
        pList->SetItemAttribute(0, ITEM_ATTRI_SELECT, true);
        pList->SetItemAttribute(2, ITEM_ATTRI_SELECT, true);
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        Click(s, CellCentre(s, 2), Qt::KeyboardModifiers(mods));
        QTEST(Attr(pList, 0, ITEM_ATTRI_SELECT).toBool(), "otherKept");
        QTEST(Attr(pList, 2, ITEM_ATTRI_SELECT).toBool(), "clickedSelected");
        QCOMPARE(Attr(pList, 2, ITEM_ATTRI_COPIES).toInt(), 0);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    void clickFolderAndMisses()
    {
        Pool pool;
        QVERIFY(pool.Init(GridArea(3, 2, 260, 200), TestSkin()));
        CKvListItem5* pList = NewList();
        QPixmap pix(60, 40);
        pix.fill(Qt::red);
        pList->SetRootFolder("/r");
        pList->SetListMode(2, nullptr);
        // The file in the subfolder shows up at the root as one folder entry at index 0, so b.JPG
        // and c.JPG are at 1 and 2.
        pList->AddFileWithThumb("/r/sub/a.JPG", pix, -1);
        pList->AddFileWithThumb("/r/b.JPG", pix, -1);
        pList->AddFileWithThumb("/r/c.JPG", pix, -1);
        pool.pView->SetListItem(pList);
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        QSignalSpy clicked(pool.pView, &CKvImgPool5::itemClicked);
        QSignalSpy folder(pool.pView, &CKvImgPool5::folderClicked);
        // A press on one cell and a release over another is no click.
        PressRelease(s, CellCentre(s, 1), CellCentre(s, 2));
        QCOMPARE(clicked.count(), 0);
        // The folder entry opens: no item click, the strip rebuilt from 0.
        QCOMPARE(Attr(pList, 0, ITEM_ATTRI_KIND).toInt(), int(LIST_ITEM_FOLDER));
        Click(s, CellCentre(s, 0));
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(folder.count(), 1);
        // The signal must have carried a value other than 0 for the opened folder.
        QVERIFY(folder.at(0).at(0).value<quintptr>() != 0);
        QCOMPARE(s->GetFirstIndex(), 0);
        QCOMPARE(pList->GetItemCnt(), 2); // the up-level entry and a.JPG
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // ---- Grid: positions after changes -------------------------------------------
    void attachViewShowsSelection()
    {
        Pool pool;
        QVERIFY(pool.Init(GridArea(3, 2, 260, 200), TestSkin()));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 30);
        pool.pView->SetListItem(pList);
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        // Setting the attribute does not move the strip by itself here; attaching the view again
        // does. Photo 20 lies on the page of 18 to 23, so the strip goes to that page's start and
        // not to 20.
        pList->SetItemAttribute(20, ITEM_ATTRI_SELECT, true);
        s->AttachView(pool.pView);
        QCOMPARE(s->GetFirstIndex(), 18);
        QCOMPARE(s->AxisPos(s->m_lstPages.at(3)), 0.0);
        pList->SetItemAttribute(20, ITEM_ATTRI_SELECT, false);
        // Photo 22 is on the page already shown, so attaching again must leave the strip where it
        // is.
        pList->SetItemAttribute(22, ITEM_ATTRI_SELECT, true);
        s->AttachView(pool.pView);
        QCOMPARE(s->GetFirstIndex(), 18);
        QCOMPARE(s->AxisPos(s->m_lstPages.at(3)), 0.0);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    void relayout_data()
    {
        QTest::addColumn<int>("change"); // -n deletes n items from the end, +n adds n
        QTest::addColumn<bool>("followEnd");
        QTest::addColumn<int>("first");
        // Twenty photos less 7 are 13, which need 3 pages instead of 4. The strip goes back to 0
        // although index 12 still exists.
        QTest::newRow("deletion drops a page") << -7 << false << 0;
        QTest::newRow("addition keeps the page") << 5 << false << 12;
        // With 25 photos the last page starts at 24, and the strip goes there from 12. Without
        // follow end, the same addition leaves it at 12.
        QTest::newRow("follow end") << 5 << true << 24;
    }
    void relayout()
    {
        QFETCH(int, change);
        QFETCH(bool, followEnd);
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byVertical = followEnd;
        a.byFollowEnd = followEnd;
        QVERIFY(pool.Init(a, TestSkin()));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 20);
        pool.pView->SetListItem(pList);
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        // Must be taken before the turn, while photo 0 is at the top left. The comparison at the
        // end uses it to show that the reported first index and the actual position of the strip
        // agree.
        const QPointF home = CellCentre(s, 0); // the top-left cell at rest
        QVERIFY(s->TurnToIndex(12));
        if (change < 0)
            for (int k = 0; k < -change; ++k)
                pList->DeleteItem(pList->GetItemCnt() - 1);
        else
            AddPhotos(pList, change);
        QTEST(s->GetFirstIndex(), "first");
        // The first index is the cell the view shows at its top left.
        QCOMPARE(CellCentre(s, s->GetFirstIndex()), home);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // No jump to an index outside the list; in no-wrap mode none past the
    // last start either. A refused jump changes nothing.
    void refusedJumps_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QList<int>>("refused");
        // With 20 photos the last start is 18. Index 19 exists but is refused, because starting
        // there would go past the end of the strip. With wrap it is a valid start, so the next row
        // leaves it out.
        QTest::newRow("no wrap") << int(SCROLL_NO_WRAP) << QList<int>{-1, 19, 20, 100};
        QTest::newRow("wrap") << 0 << QList<int>{-1, 20, 100};
    }
    void refusedJumps()
    {
        QFETCH(int, flags);
        QFETCH(QList<int>, refused);
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(3, 2, 260, 200);
        a.byScrollFlags = quint8(flags);
        QVERIFY(pool.Init(a, TestSkin()));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 20);
        pool.pView->SetListItem(pList);
        CThumbArrayScene* s = pool.Scene<CThumbArrayScene>();
        QCOMPARE(s->IsNoWrap(), flags != 0);
        const Answers before = Ask(s);
        for (int i : refused)
            QVERIFY2(!s->TurnToIndex(i), qPrintable(QString::number(i)));
        QVERIFY(Ask(s) == before);
        // A scroll is refused while the animator runs, even to a valid index. Once it has stopped
        // the same call succeeds, and the first index is the target at once, without the event
        // loop having run.
        s->m_pAnimator->start();
        QVERIFY(!s->ScrollToIndex(2));
        s->m_pAnimator->stop();
        QVERIFY(s->ScrollToIndex(2));
        QCOMPARE(s->GetFirstIndex(), 2);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // List changes rebuild once per event-loop pass; every answer is the
    // one of an immediate rebuild.
    void pendingRebuildAnswers()
    {
        // Both views show the same list, so each addition reaches both scenes. One is left to its
        // deferred rebuild, the other is made to rebuild after every single photo and serves as
        // the reference.
        Pool deferred, immediate;
        QVERIFY(deferred.Init(GridArea(3, 2, 260, 200), TestSkin()));
        QVERIFY(immediate.Init(GridArea(3, 2, 260, 200), TestSkin()));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 14);
        deferred.pView->SetListItem(pList);
        immediate.pView->SetListItem(pList);
        CThumbArrayScene* d = deferred.Scene<CThumbArrayScene>();
        CThumbArrayScene* m = immediate.Scene<CThumbArrayScene>();
        QVERIFY(d->TurnToIndex(12));
        QVERIFY(m->TurnToIndex(12));
        for (int i = 0; i < 50; ++i) {
            AddPhotos(pList, 1);
            m->RepaintItems();
        }
        // The loop never returns to the event loop, so the 50 additions are still waiting in this
        // scene. The comparison below therefore checks that asking brings it up to date. The list
        // has 14 + 50 = 64 photos, which make 11 pages.
        QVERIFY(d->m_boRebuildPending);
        QVERIFY(Ask(d) == Ask(m));
        QCOMPARE(d->GetTtlPageNumbers(), 11);
        QCOMPARE(d->GetFirstIndex(), 12);
        deferred.pView->SetListItem(nullptr);
        immediate.pView->SetListItem(nullptr);
        Release(pList);
    }

    // ---- Custom scene --------------------------------------------------------------
    void ownerMouse()
    {
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = WorkArea();
        // With this set the test expects the mouse to be left to the owner: clicks are reported
        // through signals, but the scene changes neither copies nor selection.
        a.byNoClickSelect = 1;
        QVERIFY(pool.Init(a, WorkSkin(), QSize(1040, 630)));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 20);
        pool.pView->SetListItem(pList);
        CThumbCustomScene* s = pool.Scene<CThumbCustomScene>();
        QVERIFY(s && s->m_boOwnerMouse);
        QSignalSpy clicked(pool.pView, &CKvImgPool5::itemClicked);
        QSignalSpy pressed(pool.pView, &CKvImgPool5::itemPress);
        QSignalSpy moved(pool.pView, &CKvImgPool5::mouseMove);
        QSignalSpy doubled(pool.pView, &CKvImgPool5::itemDoubleClick);

        Click(s, CellCentre(s, 4));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(1).toInt(), 4);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 4);
        QCOMPARE(clicked.at(0).at(1).toInt(), 1);
        QCOMPARE(Attr(pList, 4, ITEM_ATTRI_COPIES).toInt(), 0);
        QVERIFY(!Attr(pList, 4, ITEM_ATTRI_SELECT).toBool());

        PressRelease(s, CellCentre(s, 1), CellCentre(s, 2));
        QCOMPARE(clicked.count(), 2);
        // Where press and release hit different cells, this mode still emits itemClicked, with
        // index -1 and change 0. The grid scene emits nothing in that case.
        QCOMPARE(clicked.at(1).at(0).toInt(), -1);
        QCOMPARE(clicked.at(1).at(1).toInt(), 0);

        const qreal dBefore = s->AxisPos(s->m_lstPages.first());
        SendMouse(s, QEvent::GraphicsSceneMousePress, QPointF(500, 300));
        // The moves go from 500 down to 140 in steps of 40, which makes the 10 mouseMove signals
        // expected below. The drag must not shift the strip.
        for (int x = 500; x > 100; x -= 40)
            SendMouse(s, QEvent::GraphicsSceneMouseMove, QPointF(x, 300));
        SendMouse(s, QEvent::GraphicsSceneMouseRelease, QPointF(100, 300));
        QCOMPARE(moved.count(), 10);
        QCOMPARE(moved.at(0).at(1).toInt(), -1);
        QCOMPARE(s->AxisPos(s->m_lstPages.first()), dBefore);
        QCOMPARE(s->GetFirstIndex(), 0);

        SendMouse(s, QEvent::GraphicsSceneMouseDoubleClick, CellCentre(s, 5));
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.at(0).at(1).toInt(), 5);
        QVERIFY(s->IsDoubleClickItem());
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    void ownerTurn_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("first");
        QTest::newRow("no wrap: stays") << SCROLL_NO_WRAP << 18;
        QTest::newRow("wrap: to 0") << 0 << 0;
    }
    void ownerTurn()
    {
        QFETCH(int, flags);
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = WorkArea();
        a.byScrollFlags = quint8(flags);
        QVERIFY(pool.Init(a, WorkSkin(), QSize(1040, 630)));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 20);
        pool.pView->SetListItem(pList);
        QSignalSpy turned(pool.pView, &CKvImgPool5::turnBegin);
        QVERIFY(pool.pView->Turn(18));
        // The argument's type matters: true turns one page forward, while a number jumps to that
        // index. At 18, the last page of 20 photos, the forward turn succeeds in both modes but
        // ends at 0 only with wrap.
        QVERIFY(pool.pView->Turn(true));
        QTEST(pool.pView->GetFirstCellndex(), "first");
        // Page numbers count from 1, so first index 18 is page 18 / 6 + 1 = 4 and first index 0 is
        // page 1.
        QCOMPARE(pool.pView->GetCurrentPageNo(), pool.pView->GetFirstCellndex() / 6 + 1);
        QVERIFY(!pool.pView->Turn(20));
        QVERIFY(turned.count() >= 1);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    void customRepaintsOneCell()
    {
        Pool pool;
        QVERIFY(pool.Init(WorkArea(), WorkSkin(), QSize(1040, 630)));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 12);
        pool.pView->SetListItem(pList);
        CThumbCustomScene* s = pool.Scene<CThumbCustomScene>();
        QVERIFY(s->TurnToIndex(6));
        // The view repaints its whole viewport; the scene's own regions show
        // what was marked, once no view takes the updates directly.
        pool.pView->setScene(nullptr);
        QSignalSpy changed(s, &QGraphicsScene::changed);
        s->update(QRectF(0, 0, 1, 1)); // the moved pages' regions go out first
        QTRY_VERIFY(changed.count() >= 1);
        changed.clear();
        s->thumbReady(7);
        QTRY_VERIFY(changed.count() >= 1);
        // Collects the regions of all the signals, so a second repaint elsewhere would also break
        // the count of one. Photo 7 is position 1 of page 1, and only that cell may be marked.
        QList<QRectF> rects;
        for (const QList<QVariant>& c : std::as_const(changed))
            rects << c.at(0).value<QList<QRectF>>();
        QCOMPARE(rects.size(), 1);
        QCOMPARE(rects.at(0), Cell(s, 1, 1)->sceneBoundingRect());
        changed.clear();
        // Index -1 stands for no single photo and must mark the whole scene.
        s->itemModify(-1);
        QTRY_VERIFY(changed.count() >= 1);
        QVERIFY(changed.at(0).at(0).value<QList<QRectF>>().at(0).contains(s->sceneRect()));
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    void customDrawRecord()
    {
        Pool pool;
        QVERIFY(pool.Init(WorkArea(), WorkSkin(), QSize(1040, 630)));
        pool.parent.show();
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 8);
        pool.pView->SetListItem(pList);
        CThumbCustomScene* s = pool.Scene<CThumbCustomScene>();
        QList<tagCustomItemDrawInfo> seen;
        // The record is copied because the pointer belongs to the running paint. The painter is
        // used only inside this handler; the loop below reads the plain values alone.
        connect(pool.pView, &CKvImgPool5::customDraw, this, [&](P_CUSTOM_ITEM_DRAW_INFO p) {
            seen << *p;
            p->pPainter->fillRect(QRect(0, 0, 2, 2), QColor(255, 0, 0));
        });
        // Grabbing renders the viewport at once, so the records are there without waiting. Showing
        // the window may have painted too, hence at least 6 records and not exactly 6.
        const QImage shot = pool.pView->viewport()->grab().toImage();
        QVERIFY(seen.size() >= 6);
        bool boFound = false;
        for (const tagCustomItemDrawInfo& info : seen) {
            QCOMPARE(info.pOwner, pool.pView);
            QCOMPARE(info.iWidth, 260);
            QCOMPARE(info.iHeight, 240);
            QVERIFY(!info.bMoving);
            if (info.iItemIndex == 4) {
                boFound = true;
                QCOMPARE(info.iCellPos, 4);
                const QPointF pos = Cell(s, 0, 4)->scenePos();
                QCOMPARE(QPointF(info.fPosX, info.fPosY), pos);
                const QPoint at = pool.pView->mapFromScene(pos);
                // The handler painted at 0, 0, so red at the cell's corner in the view proves that
                // the painter's origin was moved to the cell before the signal.
                QCOMPARE(shot.pixelColor(at), QColor(255, 0, 0));
            }
        }
        // Without this check the test would pass if photo 4 were never drawn, since the loop would
        // skip its comparisons.
        QVERIFY(boFound);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }

    // ---- Index scene ---------------------------------------------------------------
    void indexPages_data()
    {
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("pageItems");
        QTest::addColumn<int>("pages");
        // Five sheets with one on each screen page make 5 pages, plus the copy page. With two on
        // each, 5 sheets need 3 pages, and the copy makes 4 items.
        QTest::newRow("one per screen page") << 1 << 6 << 5;
        QTest::newRow("two per screen page") << 2 << 4 << 3;
    }
    void indexPages()
    {
        QFETCH(int, across);
        Pool pool;
        tagTHUMB_AREA_TYPE_1 a = GridArea(across, 1, 300, 450);
        a.byShowStyles = POOL_STYLE_INDEX;
        QVERIFY(pool.Init(a, TestSkin(), QSize(800, 600)));
        CKvListItem5* pList = NewList();
        AddPhotos(pList, 5 * 28);
        // Each photo gets one copy and so takes one print position: 140 positions on sheets of 4 x
        // 7 = 28 fill exactly 5 sheets.
        for (int i = 0; i < 5 * 28; ++i)
            pList->SetItemAttribute(i, ITEM_ATTRI_COPIES, 1);
        tagINDEX_PAGE_LAYOUT L;
        memset(&L, 0, sizeof(L));
        L.fPageWidth = 1000;
        L.fPageHeight = 1500;
        L.fColumns = 4;
        L.fRows = 7;
        L.fCellWidth = 200;
        L.fCellHeight = 150;
        L.fFontSize = 10;
        pList->SetIndexLayout(&L);
        pool.pView->SetListItem(pList);
        CThumbIndexScene* s = pool.Scene<CThumbIndexScene>();
        QVERIFY(s);
        QCOMPARE(s->m_iIndexPages, 5);
        QTEST(int(s->m_lstPages.size()), "pageItems");
        QTEST(pool.pView->GetTtlPageNumbers(), "pages");
        // One white sheet per index page, 28 positions on each.
        QGraphicsItem* pSheet = Cell(s, 0, 0);
        QCOMPARE(pSheet->childItems().size(), 28);
        QCOMPARE(static_cast<CThumbIndexItem*>(pSheet->childItems().at(27))->m_iPrintPos, 27);
        // Page 2 starts with sheet 2, at position 2 * 28 = 56, only when each page holds one
        // sheet. With two across it would start with sheet 4.
        if (across == 1)
            QCOMPARE(static_cast<CThumbIndexItem*>(Cell(s, 2, 0)->childItems().at(0))->m_iPrintPos, 56);

        // -2 numbers the positions again, another index only repaints.
        pList->SetItemAttribute(0, ITEM_ATTRI_COPIES, 0);
        s->itemModify(3);
        QCOMPARE(pList->GetIndexPageStart(0), 0);
        s->itemModify(-2);
        QCOMPARE(pList->GetIndexPageStart(0), 1);

        // A click on a sheet changes nothing.
        QSignalSpy clicked(pool.pView, &CKvImgPool5::itemClicked);
        Click(s, pSheet->scenePos() + QPointF(20, 20));
        QCOMPARE(clicked.count(), 0);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!Attr(pList, i, ITEM_ATTRI_SELECT).toBool());
        QCOMPARE(Attr(pList, 0, ITEM_ATTRI_COPIES).toInt(), 0);
        pool.pView->SetListItem(nullptr);
        Release(pList);
    }
};

// Creates the application object that the views and pixmaps need and runs the test slots. The
// include below has to stay, because the class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_MAIN(TestPoolScenes)
#include "tst_pool_scenes.moc"
