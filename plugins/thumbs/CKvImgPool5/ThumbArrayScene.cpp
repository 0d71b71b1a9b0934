/*
 * Shows the list as a strip of page items that slides under a fixed view, and turns drags, buttons
 * and jumps into moves of that strip. BuildPages lays the cells out and adds a copy of the first
 * page at the end, so a wrapping strip can jump by its own length unseen. Every move sets m_iStep
 * and goes through ApplyStep; LocatePage then reads the current page back from the positions. List
 * changes mark a rebuild, which methods that depend on the pages flush first. SetThumbArea has to
 * come before SetListItem, since the page size and cell counts come from it.
 */
#include "ThumbArrayScene.h"

#include "CItemPainter.h"
#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "PoolSkin.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QVariant>

#include <cmath>

// ---- CThumbArrayItem ---------------------------------------------------------------

CThumbArrayItem::CThumbArrayItem(QGraphicsItem* pParent)
    : QGraphicsItem(pParent), m_iIndex(0), m_iWidth(0), m_iHeight(0), m_boPaint(false), m_iExtent(0),
      m_pPainter(nullptr)
{
}

CThumbArrayItem::~CThumbArrayItem()
{
    DeleteChildren();
}

// The plain grid reports no cell rectangles: width -1 makes the result invalid, and
// GetSelectedRegion skips it.
QRect CThumbArrayItem::GetCellRect(int)
{
    return QRect(0, 0, -1, -1);
}

// The position is relative to the parent, so a copied cell lands in the same place on the copied
// page wherever that page stands. Children are left to the caller.
void CThumbArrayItem::CopyFieldsFrom(const CThumbArrayItem& other)
{
    m_iIndex = other.m_iIndex;
    m_iWidth = other.m_iWidth;
    m_iHeight = other.m_iHeight;
    m_boPaint = other.m_boPaint;
    m_iExtent = other.m_iExtent;
    m_pPainter = other.m_pPainter;
    setPos(other.pos());
}

CThumbArrayItem* CThumbArrayItem::Duplicate(QGraphicsItem* pParent) const
{
    CThumbArrayItem* pCopy = new CThumbArrayItem(pParent);
    pCopy->CopyFieldsFrom(*this);
    return pCopy;
}

// Copies two levels below the source, since Duplicate copies one item without its children. The
// new items are added to the children already here, and this item's own position is left for the
// caller to set.
void CThumbArrayItem::CloneFrom(QGraphicsItem* pSource)
{
    if (!pSource || pSource->type() != type())
        return;
    const QList<QGraphicsItem*> children = pSource->childItems();
    for (QGraphicsItem* pChild : children) {
        if (pChild->type() != type())
            continue;
        const CThumbArrayItem* pCell = static_cast<const CThumbArrayItem*>(pChild);
        CThumbArrayItem* pCopy = pCell->Duplicate(this);
        // The copy's own children (the index scene's position items).
        for (QGraphicsItem* pGrand : pChild->childItems())
            if (pGrand->type() == type())
                static_cast<const CThumbArrayItem*>(pGrand)->Duplicate(pCopy);
    }
    m_iExtent = static_cast<CThumbArrayItem*>(pSource)->m_iExtent;
}

// Works on a copy of the child list, because every delete takes the item out of its parent's own
// list.
void CThumbArrayItem::DeleteChildren()
{
    const QList<QGraphicsItem*> children = childItems();
    for (QGraphicsItem* pChild : children) {
        const QList<QGraphicsItem*> grand = pChild->childItems();
        for (QGraphicsItem* pGrand : grand)
            delete pGrand;
        delete pChild;
    }
}

// Leaves one pixel around the cell: a width of 100 reaches from -1 to 101. The size fields are set
// before the page enters the scene; changing them later would need prepareGeometryChange first.
QRectF CThumbArrayItem::boundingRect() const
{
    return QRectF(-1, -1, m_iWidth + 2, m_iHeight + 2);
}

void CThumbArrayItem::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_boPaint || !m_pPainter)
        return;
    const QSize size(m_iWidth, m_iHeight);
    m_pPainter->paint(pPainter, m_iIndex, &size, nullptr);
}

// ---- CThumbArrayScene --------------------------------------------------------------

CThumbArrayScene::CThumbArrayScene(QObject* pParent) : CAnimateScene(pParent)
{
    // The strip moves its page items at every step: an index would be
    // rebuilt for every cell each time.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    m_boRebuildPending = false;
    // Left out of Reset on purpose: a queued call may still be under way after a reset, and it
    // clears this flag itself when it arrives.
    m_boRebuildPosted = false;
    m_clock.start();
    Reset();
}

CThumbArrayScene::~CThumbArrayScene()
{
    Reset();
}

void CThumbArrayScene::Reset()
{
    ClearPages();
    // The buttons are members of the scene, so they are taken out but not deleted, unlike the
    // pages, which ClearPages deletes.
    if (m_btnPre.scene() == this)
        removeItem(&m_btnPre);
    if (m_btnNext.scene() == this)
        removeItem(&m_btnNext);
    m_boAutoChangeCopy = true;
    m_pListItem = nullptr;
    m_iCellsAcross = 0;
    m_iCellsDown = 0;
    m_boVertical = true;
    m_boFollowEnd = false;
    m_boNoClickSelect = false;
    m_boMultiSelect = false;
    m_byScrollFlags = 0;
    m_strSkinDir.clear();
    m_iCellWidth = m_iCellHeight = -1;
    m_iPageWidth = m_iPageHeight = -1;
    m_iCellsPerPage = 0;
    m_iGapX = m_iGapY = 0;
    m_pPressItem = nullptr;
    m_iCurPage = 0;
    m_iPageOffset = 0;
    m_boBtnReleased = true;
    m_boFlashHeld = false;
    m_boFlashTurn = false;
    m_iFlashTravel = 0;
    m_iFirstIndex = 0;
    // -1 means that no jump or turn has set a target yet; ScrollToIndex reads it as 0.
    m_iTargetIndex = -1;
    m_iRepaintCursor = -1;
    m_ptPress = QPointF(-1, -1);
    m_boDragging = false;
    m_boAtEdge = false;
    m_boBtnTurn = false;
    m_iStep = 0;
    m_iLastStep = 0;
    m_iLastPage = -1;
    m_iStripLength = 0;
    m_boCaught = false;
    m_dDecel = 0;
    m_iTick = 0;
    m_iDistance = 0;
    m_iTravelled = 0;
    m_iStartStep = 0;
    m_lstMoveDelta.clear();
    m_lstStrokeStart.clear();
    m_lstStrokeLast.clear();
    m_tmStrokeStart = 0;
    m_tmLastMove = 0;
    m_iDragThreshold = 10;
    m_boRebuildPending = false;
}

void CThumbArrayScene::ClearPages()
{
    for (CThumbArrayItem* pPage : std::as_const(m_lstPages)) {
        if (pPage->scene() == this)
            removeItem(pPage);
        delete pPage;
    }
    m_lstPages.clear();
    // The pressed item is a cell of one of the deleted pages, so keeping the pointer would leave
    // it dangling.
    m_pPressItem = nullptr;
}

qreal CThumbArrayScene::AxisPos(const QGraphicsItem* pItem) const
{
    return m_boVertical ? pItem->pos().y() : pItem->pos().x();
}

// Sets the other coordinate to 0, so pages stay lined up on the scroll axis.
void CThumbArrayScene::SetAxisPos(QGraphicsItem* pItem, qreal v) const
{
    if (m_boVertical)
        pItem->setPos(0, v);
    else
        pItem->setPos(v, 0);
}

// ---- Set-up ------------------------------------------------------------------------

void CThumbArrayScene::SetThumbArea(tagTHUMB_AREA_TYPE_1* pArea, const QSize& viewSize, const QString& strSkinDir)
{
    // An area without columns or rows is refused before anything changes; the gaps below divide by
    // both numbers.
    if (!pArea || pArea->wCellsAcross == 0 || pArea->wCellsDown == 0)
        return;
    m_boMultiSelect = pArea->byMultiSelect != 0;
    m_iCellsAcross = pArea->wCellsAcross;
    m_iCellsDown = pArea->wCellsDown;
    m_boVertical = pArea->byVertical != 0;
    m_boFollowEnd = pArea->byFollowEnd != 0;
    m_boNoClickSelect = pArea->byNoClickSelect != 0;
    m_byScrollFlags = pArea->byScrollFlags;
    m_iCellWidth = pArea->dwCellWidth;
    m_iCellHeight = pArea->dwCellHeight;
    m_strSkinDir = strSkinDir;
    m_iPageWidth = viewSize.width();
    m_iPageHeight = viewSize.height();

    m_iCellsPerPage = m_iCellsAcross * m_iCellsDown;
    // Spreads the free space evenly: a view 640 wide with 4 cells of 150 leaves 40, so each gap is
    // 10. Cells too large for the view still get a gap of 1, and the grid then becomes larger than
    // the view.
    m_iGapX = qMax(1, (m_iPageWidth - m_iCellWidth * m_iCellsAcross) / m_iCellsAcross);
    m_iGapY = qMax(1, (m_iPageHeight - m_iCellHeight * m_iCellsDown) / m_iCellsDown);
    // Along the scroll axis the page size becomes a whole number of cell pitches, so that pages
    // join without a leftover strip. With 3 rows of 150 in a height of 500 the gap is 50 / 3 = 16
    // and the page height 166 * 3 = 498.
    if (m_boVertical)
        m_iPageHeight = (m_iCellHeight + m_iGapY) * m_iCellsDown;
    else
        m_iPageWidth = (m_iCellWidth + m_iGapX) * m_iCellsAcross;

    if (CArrayAnimator* pAnimator = qobject_cast<CArrayAnimator*>(m_pAnimator))
        pAnimator->SetInterval(15);

    // The skin is read here once: the drag threshold is kept for the moves.
    m_iDragThreshold =
        ReadSkinInt(m_strSkinDir, poolskin::FileName(), QStringLiteral("debug"), QStringLiteral("IPodMouseMaxOffset"));
    // A missing key reads as 0 and gets the default; with a threshold of 0 the slightest move
    // would start a drag.
    if (m_iDragThreshold < 1)
        m_iDragThreshold = 10;

    // clickBtn chooses the direction by these two ids, so they have to match the values tested
    // there.
    SetUpFlashButton(&m_btnPre, QStringLiteral("SkinPreFlashBtn"), 1000);
    SetUpFlashButton(&m_btnNext, QStringLiteral("SkinNextFlashBtn"), 1001);
    UpdateFlashBtn();
}

void CThumbArrayScene::SetUpFlashButton(CFlashButton* pButton, const QString& strSection, int iBtnId)
{
    CAnimateScene::SetUpFlashButton(pButton, m_strSkinDir, strSection, iBtnId);
    // Unique connections, because this runs at every SetThumbArea and a doubled one would deliver
    // each click twice.
    connect(pButton, &CFlashButton::btnClicked, this, &CThumbArrayScene::clickBtn, Qt::UniqueConnection);
    connect(pButton, &CFlashButton::flashScroll, this, &CThumbArrayScene::flashScroll, Qt::UniqueConnection);
}

// ---- The list ----------------------------------------------------------------------

void CThumbArrayScene::SetListItem(CKvListItem5* pList)
{
    // Null is ignored here; ShowNoList is the call that empties the grid.
    if (!pList)
        return;
    // The pages are built anew below, so a rebuild still waiting is covered by this call.
    m_boRebuildPending = false;
    if (m_pListItem && m_pListItem != pList)
        disconnect(m_pListItem, SIGNAL(sendReadImageIndex(int)), this, SLOT(thumbReady(int)));
    if (m_pListItem != pList) {
        // Another list: its strip starts at its beginning.
        m_iFirstIndex = 0;
        m_iTargetIndex = -1;
        m_iCurPage = 0;
        m_iPageOffset = 0;
    }
    // Has to be set before BuildPages, which counts the items through it. For the same list the
    // position fields survive, but the new strip stands at its start; RepaintItems moves it back
    // afterwards.
    m_pListItem = pList;
    connect(pList, SIGNAL(sendReadImageIndex(int)), this, SLOT(thumbReady(int)), Qt::UniqueConnection);
    if (m_pItemPainter)
        m_pItemPainter->SetListItem(pList);
    BuildPages();
    if (GetItemCount() > 0 && !m_lstPages.isEmpty()) {
        pList->SetReadNotify(true);
        SetReadStart(m_iFirstIndex);
    }
    UpdateFlashBtn();
}

void CThumbArrayScene::ShowNoList()
{
    ClearPages();
    m_pListItem = nullptr;
    if (m_pItemPainter)
        m_pItemPainter->SetListItem(nullptr);
    m_boRebuildPending = false;
    m_iFirstIndex = 0;
    m_iTargetIndex = -1;
    m_iCurPage = 0;
    m_iPageOffset = 0;
    UpdateFlashBtn();
    update(QRectF());
}

// Virtual because the grid may count something other than list items, as the index scene does with
// its sheets.
int CThumbArrayScene::GetItemCount()
{
    return m_pListItem ? m_pListItem->GetItemCnt() : 0;
}

void CThumbArrayScene::SetReadStart(int iIndex)
{
    if (m_pListItem)
        m_pListItem->SetReadStart(iIndex);
}

CThumbArrayItem* CThumbArrayScene::NewPageItem()
{
    return new CThumbArrayItem(nullptr);
}

CThumbArrayItem* CThumbArrayScene::NewCellItem(int iIndex, int, CThumbArrayItem* pPage)
{
    CThumbArrayItem* pCell = new CThumbArrayItem(pPage);
    pCell->m_iIndex = iIndex;
    pCell->m_boPaint = true;
    pCell->m_pPainter = m_pItemPainter;
    pCell->m_iWidth = m_iCellWidth;
    pCell->m_iHeight = m_iCellHeight;
    return pCell;
}

// A horizontal strip in line mode fills column by column, so that one scroll line is one column.
// With 4 across and 3 down, s = 5 goes to column 1, row 2 there; otherwise rows fill first and it
// goes to column 1, row 1. Half a gap lies before the first cell.
QPointF CThumbArrayScene::CellPosition(int s) const
{
    const int iPitchX = m_iCellWidth + m_iGapX;
    const int iPitchY = m_iCellHeight + m_iGapY;
    if (!m_boVertical && IsLineMode())
        return QPointF((s / m_iCellsDown) * iPitchX + m_iGapX / 2, (s % m_iCellsDown) * iPitchY + m_iGapY / 2);
    return QPointF((s % m_iCellsAcross) * iPitchX + m_iGapX / 2, (s / m_iCellsAcross) * iPitchY + m_iGapY / 2);
}

// The copy follows the last page, so the strip's end shows the same cells as its beginning and
// WrapPages can swap one for the other. At least one page has to exist.
void CThumbArrayScene::AppendCopyPage(qreal dPos)
{
    CThumbArrayItem* pCopy = NewPageItem();
    pCopy->setFlag(QGraphicsItem::ItemHasNoContents);
    pCopy->CloneFrom(m_lstPages.first());
    SetAxisPos(pCopy, dPos);
    addItem(pCopy);
    m_lstPages.append(pCopy);
}

void CThumbArrayScene::BuildPages()
{
    ClearPages();
    const int N = GetItemCount();
    const int C = m_iCellsPerPage;
    if (!m_pListItem || N <= 0 || C <= 0)
        return;
    const int E = PageExtent();
    const int L = LinePitch();
    const int P = CellsPerLine();
    const int iLinesPerPage = m_boVertical ? m_iCellsDown : m_iCellsAcross;
    const int iPages = (N + C - 1) / C;
    int iRun = 0;
    for (int p = 0; p < iPages; ++p) {
        CThumbArrayItem* pPage = NewPageItem();
        pPage->setFlag(QGraphicsItem::ItemHasNoContents);
        pPage->m_iExtent = E;
        SetAxisPos(pPage, iRun);
        iRun += E;
        for (int i = p * C; i < (p + 1) * C && i < N; ++i) {
            const int s = i - p * C;
            CThumbArrayItem* pCell = NewCellItem(i, s, pPage);
            pCell->setPos(CellPosition(s));
            // In line mode a last page that is not full is cut to its used lines, so that no empty
            // lines scroll by before the first page returns. With E 498, L 166, P 4, 12 cells per
            // page and 30 items, the last cell has s = 5, which makes 2 lines: the extent becomes
            // 498 - 498 + 332 = 332 and the strip 996 + 332 = 1328 long.
            if (i == N - 1 && IsLineMode() && N % C != 0) {
                const int iExtent = E - L * iLinesPerPage + L * (s / P + 1);
                iRun += iExtent - E;
                pPage->m_iExtent = iExtent;
            }
        }
        addItem(pPage);
        m_lstPages.append(pPage);
    }
    m_iStripLength = iRun;
    // A list that fits on one screen does not scroll and needs no copy.
    if (N > C)
        AppendCopyPage(iRun);
}

// ---- Rebuilds that list changes ask for --------------------------------------------

void CThumbArrayScene::MarkRebuild()
{
    if (!m_pListItem)
        return;
    // Two flags, because FlushRebuild may do the work before the queued call arrives. That call
    // then finds nothing pending, while a change made in between sets the flag again and is served
    // by the same call. Many changes in a row thus cost one rebuild.
    m_boRebuildPending = true;
    if (m_boRebuildPosted)
        return;
    m_boRebuildPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_boRebuildPosted = false;
            FlushRebuild();
        },
        Qt::QueuedConnection);
}

void CThumbArrayScene::FlushRebuild()
{
    if (!m_boRebuildPending)
        return;
    // Cleared before the work: RepaintItems calls methods that flush again, and a flag still set
    // would make them recurse.
    m_boRebuildPending = false;
    RepaintItems();
}

// ---- Positions ---------------------------------------------------------------------

int CThumbArrayScene::LocatePage()
{
    const int n = int(m_lstPages.size());
    if (n == 0) {
        m_iPageOffset = 0;
        m_iCurPage = 0;
        return 0;
    }
    const int E = PageExtent();
    int iFound = n;
    qreal p = 0;
    for (int k = 0; k < n; ++k) {
        p = AxisPos(m_lstPages.at(k));
        // The current page is the one that covers the start of the view. With E 498 and pages at
        // -600, -102 and 396, the second fits: the offset is 102.
        if (p > -E && p <= 0) {
            iFound = k;
            break;
        }
    }
    m_iPageOffset = int(-p);
    // The last entry is the copy of page 0 and counts as page 0. The return value still tells them
    // apart. When no page fits, n is kept as the page, and RepaintItems resets that case.
    m_iCurPage = iFound == n - 1 ? 0 : iFound;
    return iFound;
}

// Whole lines scrolled past on the current page plus the items of the pages before it. With an
// offset of 332, L 166, P 4 and 12 cells per page, page 1 gives 2 * 4 + 12 = 20.
int CThumbArrayScene::FirstVisibleIndex() const
{
    const int L = LinePitch();
    return (L > 0 ? m_iPageOffset / L : 0) * CellsPerLine() + m_iCellsPerPage * m_iCurPage;
}

int CThumbArrayScene::GetLastStart()
{
    FlushRebuild();
    if (!m_pListItem || m_lstPages.isEmpty())
        return 0;
    const int C = m_iCellsPerPage;
    if (!IsLineMode())
        return (GetTtlPageNumbers() - 1) * C;
    const int P = CellsPerLine();
    if (P <= 0)
        return 0;
    const int N = GetItemCount();
    const int K = (N + P - 1) / P;
    // Without wrapping, the last screen has to stay full; with wrapping, the last line may stand
    // at the top. For 30 items, P 4 and C 12 there are K = 8 lines: 8 * 4 - 12 = 20 in no-wrap
    // mode, 7 * 4 = 28 otherwise.
    return IsNoWrap() ? K * P - C : (K - 1) * P;
}

int CThumbArrayScene::GetTtlPageNumbers()
{
    FlushRebuild();
    const int n = int(m_lstPages.size());
    // Takes off the copy page, which exists whenever there is more than one entry.
    return n > 1 ? n - 1 : n;
}

int CThumbArrayScene::GetCurPage()
{
    FlushRebuild();
    return m_iCurPage;
}

int CThumbArrayScene::GetFirstIndex()
{
    FlushRebuild();
    return m_iFirstIndex;
}

// Both buttons disappear when the items fit on one screen. State 3 goes to a button whose
// direction has reached its end in no-wrap mode, otherwise state 1.
void CThumbArrayScene::UpdateFlashBtn()
{
    const bool boShow = m_pListItem && GetItemCount() > m_iCellsPerPage;
    for (CFlashButton* pButton : {&m_btnPre, &m_btnNext}) {
        pButton->setVisible(boShow);
        pButton->SetEnable(boShow);
    }
    m_btnPre.SetState(IsNoWrap() && m_iFirstIndex == 0 ? 3 : 1);
    m_btnNext.SetState(IsNoWrap() && m_iFirstIndex == GetLastStart() ? 3 : 1);
}

void CThumbArrayScene::RepaintItem(int i)
{
    FlushRebuild();
    const int C = m_iCellsPerPage;
    // Indexes outside the list are dropped here, so ApplyStep and Redraw can pass ranges that run
    // over the end.
    if (!m_pListItem || i < 0 || i >= GetItemCount() || C <= 0 || i / C >= m_lstPages.size())
        return;
    const QList<QGraphicsItem*> cells = m_lstPages.at(i / C)->childItems();
    const int s = i % C;
    if (s < cells.size())
        cells.at(s)->update();
}

void CThumbArrayScene::Redraw(int iFirst, int iLast)
{
    for (int i = iFirst; i <= iLast; ++i)
        RepaintItem(i);
}

QRegion CThumbArrayScene::GetSelectedRegion()
{
    FlushRebuild();
    QRegion region;
    if (!m_pListItem || m_iCurPage < 0 || m_iCurPage >= m_lstPages.size())
        return region;
    const int C = m_iCellsPerPage;
    const int N = GetItemCount();
    for (int i = m_iFirstIndex; i < C && i < N; ++i) {
        QVariant v;
        if (m_pListItem->GetItemAttribute(i, ITEM_ATTRI_SELECT, &v) && v.toBool()) {
            const QRect rc = m_lstPages.at(m_iCurPage)->GetCellRect(i - C * m_iCurPage);
            if (rc.isValid())
                region += rc;
        }
    }
    return region;
}

// ---- Relayout after list changes -------------------------------------------------

void CThumbArrayScene::RepaintItems()
{
    m_boRebuildPending = false;
    if (!m_pListItem)
        return;
    const int iBefore = int(m_lstPages.size());
    // The rebuild leaves the strip at its start, so the old place is restored with a step of
    // -iWant, the distance from the start to the former view.
    SetListItem(m_pListItem);
    const int E = PageExtent();
    const int L = LinePitch();
    const int C = m_iCellsPerPage;
    if (!m_lstPages.isEmpty()) {
        const int iWant = E * m_iCurPage + m_iPageOffset;
        const CThumbArrayItem* pLast = m_lstPages.last();
        // The old place is given up when the strip has fewer pages than before, or when in no-wrap
        // mode it no longer reaches that far; the view then goes back to the start.
        const bool boDrop = (IsNoWrap() && AxisPos(pLast) + pLast->m_iExtent - E < iWant) ||
                            m_lstPages.size() < iBefore;
        m_iStep = boDrop ? 0 : -iWant;
        ApplyStep();
        LocatePage();
        if (m_iCurPage >= m_lstPages.size()) {
            m_iCurPage = 0;
            m_iPageOffset = 0;
        }
        const int d = int(-AxisPos(m_lstPages.at(m_iCurPage)));
        // The indexes are read back from where the strip now stands, since the line at the top may
        // hold another item than before.
        m_iFirstIndex = m_iTargetIndex = (L > 0 ? d / L : 0) * CellsPerLine() + C * m_iCurPage;
    }
    // With no pages before, this is the first filling and the view stays at the start even when it
    // follows the end.
    if (m_boFollowEnd && iBefore > 0)
        ScrollToEnd();
    if (!m_lstPages.isEmpty()) {
        m_pListItem->SetReadNotify(true);
        // Repeated after SetListItem, which passed on the first index from before the relayout.
        SetReadStart(m_iFirstIndex);
    }
    UpdateFlashBtn();
}

void CThumbArrayScene::ScrollToEnd()
{
    if (!m_boVertical || GetItemCount() <= m_iCellsPerPage || m_iCellsAcross <= 0)
        return;
    const int S = GetLastStart();
    // Moves by the difference in rows: from index 0 to S = 20 with 4 across and a pitch of 166 the
    // step is (0 - 5) * 166 = -830.
    m_iStep = (m_iFirstIndex / m_iCellsAcross - S / m_iCellsAcross) * (m_iCellHeight + m_iGapY);
    ApplyStep();
    m_iFirstIndex = m_iTargetIndex = S;
}

// Nothing to prepare; the rebuild is marked when the item is added or removed.
void CThumbArrayScene::itemPreChange(int) {}

void CThumbArrayScene::itemAdd(int)
{
    MarkRebuild();
}

void CThumbArrayScene::itemDel(int)
{
    MarkRebuild();
}

// The layout does not depend on an item's contents, so a repaint is enough. The null rectangle
// stands for the whole scene.
void CThumbArrayScene::itemModify(int)
{
    FlushRebuild();
    update(QRectF());
}

void CThumbArrayScene::thumbReady(int)
{
    FlushRebuild();
    update(QRectF());
}

// ---- Attaching a view --------------------------------------------------------------

void CThumbArrayScene::AttachView(QGraphicsView* pView)
{
    if (!pView)
        return;
    FlushRebuild();
    // Fixes the visible area to the view's size. Without it the scene rectangle would grow with
    // the strip and the view would scroll by itself.
    pView->setSceneRect(0, 0, pView->width(), pView->height());
    pView->setScene(this);
    if (m_lstPages.isEmpty()) {
        if (!m_pListItem)
            return;
        if (GetItemCount() > 0)
            SetListItem(m_pListItem);
    }
    if (!m_pListItem)
        return;
    const int N = GetItemCount();
    // The first selected item becomes the target, so that a newly attached view opens on its page.
    for (int i = 0; i < N; ++i) {
        QVariant v;
        if (m_pListItem->GetItemAttribute(i, ITEM_ATTRI_SELECT, &v) && v.toBool()) {
            m_iTargetIndex = i;
            break;
        }
    }
    const int C = m_iCellsPerPage;
    if (C <= 0)
        return;
    if (m_iTargetIndex < m_iFirstIndex || m_iTargetIndex >= m_iFirstIndex + C) {
        const int iTarget = qMax(0, m_iTargetIndex);
        // The offset is added because the strip already stands that far inside its page. With C 6,
        // E 498 and offset 0, going from index 0 to 14 gives 498 * (0 - 2) = -996, and the first
        // index becomes 12, the start of the page.
        m_iStep = PageExtent() * (m_iFirstIndex / C - iTarget / C) + m_iPageOffset;
        ApplyStep();
        m_iFirstIndex = m_iTargetIndex = (iTarget / C) * C;
        m_iCurPage = m_iFirstIndex / C;
        m_iPageOffset = 0;
        SetReadStart(m_iFirstIndex);
        UpdateFlashBtn();
    }
}

// ---- Jumps -------------------------------------------------------------------------

bool CThumbArrayScene::TurnToIndex(int iIndex)
{
    FlushRebuild();
    const int N = GetItemCount();
    const int C = m_iCellsPerPage;
    // Only an index of the list, and in no-wrap mode none past the last start.
    if (iIndex < 0 || iIndex >= N || C <= 0 || (IsNoWrap() && iIndex > GetLastStart()))
        return false;
    emit turnBegin();
    // Jumping to the current target moves nothing, yet turnBegin has gone out and the result is
    // true. Otherwise the strip lands on the start of the page that holds the index.
    if (iIndex != m_iTargetIndex) {
        m_iTargetIndex = iIndex;
        m_iStep = PageExtent() * (m_iFirstIndex / C - iIndex / C) + m_iPageOffset;
        ApplyStep();
        m_iFirstIndex = m_iTargetIndex = (iIndex / C) * C;
        m_iCurPage = m_iFirstIndex / C;
        m_iPageOffset = 0;
        SetReadStart(m_iFirstIndex);
        UpdateFlashBtn();
    }
    return true;
}

bool CThumbArrayScene::ScrollToIndex(int iIndex)
{
    FlushRebuild();
    // Refused while an animation runs, since its next tick would add to the jump and overwrite
    // m_iStep.
    if (m_pAnimator && m_pAnimator->IsRunning())
        return false;
    emit scrollBegin();
    const int iTarget = m_iTargetIndex < 0 ? 0 : m_iTargetIndex;
    const int P = CellsPerLine();
    if (iIndex != iTarget && P > 0 && m_iCellsPerPage > 0) {
        // Moves at once, by whole lines: from target 0 to index 8 with P 4 and L 166 the step is
        // -332. The integer division drops any part of a line.
        m_iStep = ((iTarget - iIndex) / P) * LinePitch();
        ApplyStep();
        m_iTargetIndex = m_iFirstIndex = iIndex;
        m_iCurPage = iIndex / m_iCellsPerPage;
        m_iPageOffset = 0;
        emit contentChange();
        SetReadStart(iIndex);
        emit scrollFinishByScroll(iIndex);
        UpdateFlashBtn();
    }
    return true;
}

bool CThumbArrayScene::TurnPage(bool boForward)
{
    FlushRebuild();
    if (m_pAnimator && m_pAnimator->IsRunning())
        return false;
    emit turnBegin();
    // Takes the same path as a button click, so the turn is only started here; the animator
    // carries it on and FinishTurn updates the first index.
    clickBtn(boForward ? m_btnNext.GetBtnId() : m_btnPre.GetBtnId());
    return true;
}

// ---- Moving the strip --------------------------------------------------------------

void CThumbArrayScene::MovePages(int iStep)
{
    if (iStep == 0)
        return;
    // All pages, the copy included, move by the same amount, so their distances stay as BuildPages
    // set them.
    for (CThumbArrayItem* pPage : std::as_const(m_lstPages))
        SetAxisPos(pPage, AxisPos(pPage) + iStep);
}

void CThumbArrayScene::WrapPages()
{
    if (m_lstPages.isEmpty())
        return;
    // Shifts the strip by its full length once it leaves a gap at the front or runs past the copy.
    // With a length of 1992 and the first page at 40, the shift puts the copy at 40 instead, and
    // the last page fills the space before it. A page exactly at 0 stays.
    if (AxisPos(m_lstPages.first()) > 0 && m_iStep > 0)
        MovePages(-m_iStripLength);
    else if (AxisPos(m_lstPages.last()) < 0 && m_iStep < 0)
        MovePages(m_iStripLength);
}

void CThumbArrayScene::ApplyStep()
{
    MovePages(m_iStep);
    WrapPages();
    if (m_iCellsPerPage > 0) {
        // Each step repaints one more cell of the target's screen, so C steps go round all its
        // places.
        m_iRepaintCursor = (m_iRepaintCursor + 1) % m_iCellsPerPage;
        RepaintItem(m_iTargetIndex + m_iRepaintCursor);
    }
}

bool CThumbArrayScene::IsOverEdge()
{
    if (m_lstPages.size() < 2)
        return false;
    // The last entry is the copy, so the last real page is the one before it.
    const CThumbArrayItem* pLastReal = m_lstPages.at(m_lstPages.size() - 2);
    return AxisPos(m_lstPages.first()) + m_iStep > 0 ||
           AxisPos(pLastReal) + m_iStep + pLastReal->m_iExtent < PageExtent();
}

void CThumbArrayScene::ClampStep()
{
    // Shortens the step so that the strip stops exactly at its end. With E 498 and a last page at
    // 180 of extent 332, a step of -40 would leave 472 < 498; it becomes 498 - 180 - 332 = -14.
    if (IsNoWrap() && IsOverEdge()) {
        const CThumbArrayItem* pLastReal = m_lstPages.at(m_lstPages.size() - 2);
        if (m_iStep > 0)
            m_iStep = int(-AxisPos(m_lstPages.first()));
        else
            m_iStep = int(PageExtent() - AxisPos(pLastReal) - pLastReal->m_iExtent);
        return;
    }
    // Otherwise the step becomes the rest of the way: distance 498 with -460 travelled leaves -38.
    m_iStep = m_iStep > 0 ? m_iDistance - m_iTravelled : -m_iTravelled - m_iDistance;
}

bool CThumbArrayScene::IsStepDone()
{
    if (IsNoWrap() && IsOverEdge())
        return true;
    // m_iTravelled has the sign of the movement while m_iDistance is positive, so the two
    // directions compare differently.
    if (m_iStep <= 0)
        return m_iStep + m_iTravelled <= -m_iDistance;
    return m_iDistance <= m_iStep + m_iTravelled;
}

// ---- The clock of the strokes -----------------------------------------------------

qint64 CThumbArrayScene::Now() const
{
    return m_fnClock ? m_fnClock() : m_clock.elapsed();
}

void CThumbArrayScene::SetClock(std::function<qint64()> fnClock)
{
    // An empty function brings back the scene's own timer.
    m_fnClock = std::move(fnClock);
}

qreal CThumbArrayScene::AxisOf(const QPointF& pt) const
{
    return m_boVertical ? pt.y() : pt.x();
}

// ---- Dragging ----------------------------------------------------------------------

bool CThumbArrayScene::IsDragStart(const QPointF& pos)
{
    // Movement across the scroll axis does not count, so a sideways slip on a cell still ends as a
    // click.
    const qreal d = AxisOf(pos) - AxisOf(m_ptPress);
    return qAbs(d) > m_iDragThreshold;
}

void CThumbArrayScene::DragMove(const QPointF& pos)
{
    if (!m_boDragging) {
        if (!IsDragStart(pos))
            return;
        m_iStep = 0;
        m_iLastPage = LocatePage();
        m_iRepaintCursor = 0;
        m_boDragging = true;
        m_tmStrokeStart = Now();
        emit scrollBegin();
        // Switched off for the length of the drag; the end of the settling switches it on again.
        // The callers have checked that a list is set.
        m_pListItem->SetReadNotify(false);
    } else if (m_boCaught && !IsDragStart(pos)) {
        // A caught strip ignores small moves but keeps the time current, so the pause counts when
        // the speed is measured.
        m_tmLastMove = Now();
        return;
    }
    m_boCaught = false;
    // Measured from the last handled point, because m_ptPress follows the mouse below. The first
    // step therefore includes the distance spent on the threshold.
    m_iStep = int(AxisOf(pos) - AxisOf(m_ptPress));
    if (m_iLastStep * m_iStep < 0) {
        // The direction changed: the stroke ends.
        m_lstStrokeStart.append(m_tmStrokeStart);
        m_lstStrokeLast.append(m_tmLastMove);
        m_tmStrokeStart = Now();
    }
    m_iLastStep = m_iStep;
    m_boAtEdge = false;
    // At an end in no-wrap mode the shortened step is not recorded as a fling delta and m_ptPress
    // stays. m_boAtEdge tells StartSettle to finish without animation.
    if (IsNoWrap() && IsOverEdge()) {
        ClampStep();
        DragStep();
        m_boAtEdge = true;
        (AxisPos(m_lstPages.first()) >= 0 ? m_btnPre : m_btnNext).SetState(3);
        return;
    }
    MoveBegin();
    DragStep();
    m_btnPre.SetState(1);
    m_btnNext.SetState(1);
    m_lstMoveDelta.append(m_iStep);
    m_ptPress = pos;
    m_tmLastMove = Now();
}

void CThumbArrayScene::DragStep()
{
    ApplyStep();
    // The page has to be located before the signals, which report the first visible index computed
    // from it.
    LocatePage();
    emit contentChange();
    emit scrollChange(FirstVisibleIndex());
    if (m_iCurPage != m_iLastPage) {
        m_iLastPage = m_iCurPage;
        AdvanceReadStart();
        m_iRepaintCursor = 0;
    }
}

// Moves the read position one page in the direction of the step. When wrapping with 20 items and C
// 6, 18 + 6 = 24 lies past S = 18 and becomes 0.
void CThumbArrayScene::AdvanceReadStart()
{
    const int C = m_iCellsPerPage;
    const int S = GetLastStart();
    if (m_iStep < 0) {
        m_iTargetIndex += C;
        if (!IsNoWrap() && m_iTargetIndex > S)
            m_iTargetIndex = 0;
    } else {
        m_iTargetIndex -= C;
        if (!IsNoWrap() && m_iTargetIndex < 0)
            m_iTargetIndex = S;
    }
    if (m_pListItem)
        SetReadStart(m_iTargetIndex);
}

// ---- Settling after a drag ---------------------------------------------------------

int CThumbArrayScene::MeasureFling()
{
    const QList<int>& D = m_lstMoveDelta;
    const int n = int(D.size());
    if (n == 0)
        return 0;
    if (n == 1)
        return D.at(0);
    // Adds up the newest moves in one direction, going back in time. A last stroke of at most 19
    // pixels is taken as a twitch and dropped: the deltas 60, 50, -5 give -5 first, then start
    // again and end at 110 with k = 1, so the times of the stroke before are used.
    int iSum = D.at(n - 1);
    int k = 0;
    for (int i = n - 2; i >= 0; --i) {
        if ((D.at(i) > 0 && D.at(i + 1) < 0) || (D.at(i) < 0 && D.at(i + 1) > 0)) {
            ++k;
            if (qAbs(iSum) > 19)
                break;
            iSum = 0;
        }
        iSum += D.at(i);
    }
    if (k >= m_lstStrokeStart.size())
        k = 0;
    if (!m_lstStrokeStart.isEmpty())
        m_tmStrokeStart = m_lstStrokeStart.at(m_lstStrokeStart.size() - 1 - k);
    if (!m_lstStrokeLast.isEmpty())
        m_tmLastMove = m_lstStrokeLast.at(qMax(0, int(m_lstStrokeLast.size()) - 1 - k));
    return iSum;
}

void CThumbArrayScene::StartSettle()
{
    const int E = PageExtent();
    const int U = IsLineMode() ? LinePitch() : E;
    if (m_boAtEdge) {
        // Stopped at an end: no animation. The edge is used up here, so a
        // later release without a drag does not settle on it again.
        m_boAtEdge = false;
        m_iFirstIndex = m_iTargetIndex =
            (!m_lstPages.isEmpty() && AxisPos(m_lstPages.first()) == 0) ? 0 : GetLastStart();
        m_boDragging = false;
        if (m_pListItem) {
            m_pListItem->SetReadNotify(true);
            SetReadStart(m_iFirstIndex);
        }
        emit contentChange();
        emit scrollFinish(m_iFirstIndex);
        UpdateFlashBtn();
        MoveEnd();
        return;
    }
    // Closes the last stroke, so that MeasureFling finds its times in the lists.
    m_lstStrokeStart.append(m_tmStrokeStart);
    m_lstStrokeLast.append(m_tmLastMove);
    int iDistance = MeasureFling();
    int iPages;
    // A strip that was caught and not moved on goes no further than the next boundary in its
    // former direction.
    if (m_boCaught) {
        iPages = 0;
        iDistance = m_iStep;
    } else if (qAbs(iDistance) < 100) {
        iPages = 0;
    } else {
        const qint64 ms = qMax<qint64>(0, m_tmLastMove - m_tmStrokeStart);
        // Compares the length of the fling with its time: 300 pixels in 100 ms give 900 / 402 = 2,
        // 200 pixels in 200 ms give 600 / 802 = 0. The added 2 prevents a division by zero, and
        // the 64-bit product prevents an overflow.
        iPages = int(3 * qint64(qAbs(iDistance)) / (4 * ms + 2));
        iPages = qMin(iPages, IsLineMode() ? 2 : 1);
    }
    m_iTravelled = 0;
    LocatePage();
    int o = m_iPageOffset;
    // In line mode the strip settles on the nearest line boundary in its direction, so the offset
    // within one line is what matters.
    if (IsLineMode() && U > 0)
        o = o % U;
    int iRest;
    if (iDistance <= 0) {
        // Rest of the way to the boundary. At offset 100 of a 498 page, going on leaves 398 and
        // going back leaves 100.
        iRest = U - o;
        m_iStep = -70;
    } else {
        iRest = o;
        m_iStep = 70;
    }
    m_iDistance = (IsLineMode() && iPages == 2) ? E + iRest : iRest + U * iPages;
    // A release without a drag ends here, with the strip at rest.
    if (!m_boDragging || !m_pAnimator || m_pAnimator->IsRunning())
        return;
    MoveBegin();
    m_pAnimator->start();
    m_iStartStep = m_iStep;
    m_iTick = 0;
    // Loss of speed per tick, chosen so that the steps add up to about m_iDistance before the
    // speed runs out: 70 pixels at a distance of 398 give 4900 / 726, about 6.75.
    m_dDecel = double(m_iStep) * m_iStep / (2.0 * m_iDistance - qAbs(m_iStep));
}

void CThumbArrayScene::SettleTick()
{
    ++m_iTick;
    // In double: a rest of 35 pixels makes the deceleration infinite, and no
    // infinite value is turned into an integer.
    const double v = qAbs(m_iStartStep) - m_iTick * m_dDecel;
    // At least 10 pixels per tick, so the strip reaches its goal even after the computed speed has
    // dropped to nothing. With a loss of 6.75 the first tick moves int(63.25) = 63.
    int iStep = 10;
    if (std::isfinite(v) && v >= 11)
        iStep = int(qMin(v, 1.0e7));
    m_iStep = m_iStartStep < 0 ? -iStep : iStep;
    // The step that would reach or pass the goal is cut to the exact rest, so the strip stops on a
    // boundary and the index below matches a full line.
    if (IsStepDone()) {
        ClampStep();
        ApplyStep();
        if (m_pAnimator)
            m_pAnimator->stop();
        LocatePage();
        m_iFirstIndex = m_iTargetIndex = FirstVisibleIndex();
        // An index past the list's end stands for the beginning of the strip.
        if (m_pListItem && m_iFirstIndex >= GetItemCount())
            m_iFirstIndex = m_iTargetIndex = 0;
        if (m_pListItem) {
            m_pListItem->SetReadNotify(true);
            SetReadStart(m_iFirstIndex);
        }
        m_boDragging = false;
        emit contentChange();
        emit scrollFinish(m_iFirstIndex);
        UpdateFlashBtn();
        MoveEnd();
        return;
    }
    m_iTravelled += m_iStep;
    ApplyStep();
    LocatePage();
    emit contentChange();
    emit scrollChange(FirstVisibleIndex());
    if (m_iCurPage != m_iLastPage) {
        m_iLastPage = m_iCurPage;
        AdvanceReadStart();
        m_iRepaintCursor = 0;
    }
}

void CThumbArrayScene::AnimateProgress(double)
{
    // One animator serves both button turns and settling. The sign of m_iStep holds the direction:
    // positive moves the strip back towards earlier items.
    if (m_boBtnTurn) {
        if (m_iStep > 0)
            showPrevious();
        else
            showNext();
        return;
    }
    SettleTick();
}

// ---- Button turns --------------------------------------------------------------------

void CThumbArrayScene::clickBtn(int iBtnId)
{
    // A single click turns by a counted amount; flashScroll sets the flag again after calling
    // this.
    m_boFlashTurn = false;
    if (iBtnId == 1000)
        m_iStep = 40;
    else if (iBtnId == 1001)
        m_iStep = -40;
    else
        return;
    StartTurn();
}

void CThumbArrayScene::StartTurn()
{
    if (m_pAnimator && m_pAnimator->IsRunning())
        return;
    m_boBtnTurn = true;
    // Makes mouseMoveEvent ignore moves from here on, until the next press clears it.
    m_boBtnPress = true;
    m_iTravelled = 0;
    m_iDistance = IsLineMode() ? LinePitch() : PageExtent();
    if (m_lstPages.size() >= 2) {
        // IsOverEdge looks one step ahead, so m_iStep has to be set before. At an end the turn is
        // reported as finished at once, so listeners still get their closing signal.
        if (IsNoWrap() && IsOverEdge()) {
            emit scrollFinish(m_iFirstIndex);
            UpdateFlashBtn();
            MoveEnd();
            m_boBtnTurn = false;
            return;
        }
        if (m_pAnimator) {
            MoveBegin();
            emit scrollBegin();
            m_pAnimator->start();
            return;
        }
    }
    m_boBtnTurn = false;
}

void CThumbArrayScene::TurnStepTick(bool boNext)
{
    const int t = m_iTravelled + m_iStep;
    const bool boOnTheWay = boNext ? t > -m_iDistance : t < m_iDistance;
    if (boOnTheWay) {
        if (!m_boFlashHeld) {
            // With distance 498 and steps of -40, twelve ticks reach -480; the next would give
            // -520, so the last step becomes -18.
            m_iTravelled = t;
            ApplyStep();
        } else {
            // While the button is held the travelled distance does not grow, so the turn never
            // reaches its goal and goes on; flashScroll adds this sum at the release.
            m_iFlashTravel += m_iStep;
            if (!(IsNoWrap() && IsOverEdge())) {
                ApplyStep();
            } else {
                ClampStep();
                ApplyStep();
                // FinishTurn applies the step once more, so it has to be 0 here.
                m_iStep = 0;
                m_boBtnReleased = true;
                FinishTurn();
            }
        }
        return;
    }
    m_iStep = boNext ? -m_iDistance - m_iTravelled : m_iDistance - m_iTravelled;
    FinishTurn();
}

void CThumbArrayScene::showNext()
{
    TurnStepTick(true);
}

void CThumbArrayScene::showPrevious()
{
    TurnStepTick(false);
}

void CThumbArrayScene::FinishTurn()
{
    if (m_pAnimator)
        m_pAnimator->stop();
    ApplyStep();
    LocatePage();
    if (m_boFlashTurn) {
        // A held button moves an unknown number of lines, so the index is read from the strip. A
        // single turn counts on by a line or a page instead.
        m_iFirstIndex = m_iTargetIndex = FirstVisibleIndex();
        if (m_pListItem && m_iFirstIndex >= GetItemCount())
            m_iFirstIndex = m_iTargetIndex = 0;
    } else {
        const int u = IsLineMode() ? CellsPerLine() : m_iCellsPerPage;
        const int S = GetLastStart();
        // m_iStep still holds the last step, whose sign gives the direction of the turn.
        if (m_iStep < 0) {
            m_iFirstIndex += u;
            if (!IsNoWrap() && m_iFirstIndex > S)
                m_iFirstIndex = 0;
        } else {
            m_iFirstIndex -= u;
            if (!IsNoWrap() && m_iFirstIndex < 0)
                m_iFirstIndex = S;
        }
        m_iTargetIndex = m_iFirstIndex;
    }
    emit contentChange();
    // While the button is down the closing signals wait; the release handler then sends them if
    // the strip has come to rest.
    if (m_boBtnReleased) {
        emit scrollFinish(m_iFirstIndex);
        UpdateFlashBtn();
        MoveEnd();
    }
    m_boBtnTurn = false;
    if (m_pListItem) {
        m_pListItem->SetReadNotify(true);
        SetReadStart(m_iFirstIndex);
    }
}

void CThumbArrayScene::flashScroll(int iBtnId, bool bStart)
{
    m_boFlashHeld = bStart;
    if (m_pAnimator && !m_pAnimator->IsRunning())
        clickBtn(iBtnId);
    // Reduces the held travel to the part within one unit, so the running turn stops on the next
    // boundary: (-1200 - 40) % 498 = -244, which leaves 254 pixels to go.
    if (!bStart && m_iDistance != 0)
        m_iTravelled = (m_iFlashTravel + m_iTravelled) % m_iDistance; // keeps the dividend's sign
    m_boFlashTurn = true;
}

// ---- Mouse -------------------------------------------------------------------------

bool CThumbArrayScene::IsFlashButtonAt(const QPointF& pos) const
{
    return (m_btnPre.isVisible() && m_btnPre.sceneBoundingRect().contains(pos)) ||
           (m_btnNext.isVisible() && m_btnNext.sceneBoundingRect().contains(pos));
}

QGraphicsItem* CThumbArrayScene::PickItem(const QPointF& pos) const
{
    // The topmost cell under the point; page items and buttons are no cells.
    const QList<QGraphicsItem*> hits = items(pos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem* pItem : hits) {
        // m_boPaint is set on painted cells; page items and the index scene's white sheets leave
        // it false.
        if (pItem->type() == CThumbArrayItem::UserType + 3 && static_cast<CThumbArrayItem*>(pItem)->m_boPaint)
            return pItem;
    }
    return nullptr;
}

void CThumbArrayScene::mousePressEvent(QGraphicsSceneMouseEvent* pEvent)
{
    FlushRebuild();
    const int N = GetItemCount();
    if (!m_pListItem || N < 1)
        return;
    m_boDoubleClick = false;
    m_boBtnPress = false;
    m_ptPress = pEvent->scenePos();
    const bool boIdle = m_pAnimator && !m_pAnimator->IsRunning();
    if (IsFlashButtonAt(m_ptPress)) {
        m_boBtnPress = true;
        if (boIdle) {
            m_boBtnReleased = false;
            m_iFlashTravel = 0;
            QGraphicsScene::mousePressEvent(pEvent);
        }
        return;
    }
    m_pPressItem = PickItem(m_ptPress);
    // On a resting strip the cell is just remembered; whether this is a click or a drag shows in
    // the later events.
    if (m_pPressItem && boIdle)
        return;
    if (N > m_iCellsPerPage) {
        const bool boRunning = m_pAnimator && m_pAnimator->IsRunning();
        // A press takes over a running button turn as a drag, so StartSettle can bring the strip
        // to a boundary after the release.
        if (boRunning && m_boBtnTurn) {
            m_boBtnTurn = false;
            m_boDragging = true;
        }
        m_pPressItem = nullptr;
        // Drags count the target on page by page, so it has to start at the first index shown.
        m_iTargetIndex = m_iFirstIndex;
        m_iLastStep = 0;
        m_lstMoveDelta.clear();
        m_lstStrokeStart.clear();
        m_lstStrokeLast.clear();
        m_boCaught = false;
        if (boRunning) {
            // The caught strip starts a new stroke here: a flick right after
            // the catch is timed from this press.
            m_pAnimator->stop();
            m_tmStrokeStart = Now();
            m_boCaught = true;
        }
    }
}

void CThumbArrayScene::mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent)
{
    FlushRebuild();
    // The left button has to be the only one held. A list that fits on one screen cannot be
    // dragged.
    if (!m_pListItem || GetItemCount() <= m_iCellsPerPage || pEvent->buttons() != Qt::LeftButton || m_boBtnPress)
        return;
    DragMove(pEvent->scenePos());
}

void CThumbArrayScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent)
{
    FlushRebuild();
    const int N = GetItemCount();
    if (!m_pListItem || N < 1)
        return;
    const bool boIdle = m_pAnimator && !m_pAnimator->IsRunning();
    if (m_boBtnPress) {
        if (IsFlashButtonAt(pEvent->scenePos())) {
            m_btnPre.SetReleaseInside(true);
            m_btnNext.SetReleaseInside(true);
            m_boBtnReleased = true;
            // If the turn is still running, FinishTurn sends the closing signal, because
            // m_boBtnReleased is now true.
            if (boIdle) {
                emit scrollFinish(m_iFirstIndex);
                MoveEnd();
            }
        } else {
            UpdateFlashBtn();
            m_boBtnReleased = true;
        }
    } else if (m_pPressItem && !m_boDragging && boIdle && !m_boNoClickSelect &&
               PickItem(pEvent->scenePos()) == m_pPressItem) {
        // A click needs press and release on the same cell, with no drag and no animation in
        // between.
        ClickItem(m_pPressItem, pEvent);
    } else if (N > m_iCellsPerPage) {
        StartSettle();
    }
    m_ptPress = QPointF(-1, -1);
    m_boDoubleClick = false;
    QGraphicsScene::mouseReleaseEvent(pEvent);
}

void CThumbArrayScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* pEvent)
{
    // Qt sends this event in place of the second press, so the press is handled here too. It
    // clears m_boDoubleClick, which is why the flag is set afterwards.
    mousePressEvent(pEvent);
    m_boDoubleClick = true;
}

void CThumbArrayScene::ClickItem(QGraphicsItem* pItem, QGraphicsSceneMouseEvent* pEvent)
{
    if (!pItem || !m_pListItem || pItem->type() != CThumbArrayItem::UserType + 3)
        return;
    // Read before the list is changed: entering a folder rebuilds the pages and deletes pItem.
    const int i = static_cast<CThumbArrayItem*>(pItem)->m_iIndex;
    const int N = GetItemCount();
    if (i < 0 || i >= N)
        return;
    CKvListItem5* pList = m_pListItem;
    const bool boToggle = m_boMultiSelect && pEvent && pEvent->modifiers() == Qt::ControlModifier;
    // Without Ctrl, or without multiple selection, the clicked item becomes the only selected one.
    if (!boToggle)
        for (int k = 0; k < N; ++k)
            pList->SetItemAttribute(k, ITEM_ATTRI_SELECT, false);
    bool boNew = true;
    if (boToggle) {
        QVariant v;
        pList->GetItemAttribute(i, ITEM_ATTRI_SELECT, &v);
        boNew = !v.toBool();
    }
    QVariant kind;
    // An item whose kind cannot be read is treated like a folder. Its contents start at index 0,
    // and folderClicked goes out only when the list returned a node.
    if (!pList->GetItemAttribute(i, ITEM_ATTRI_KIND, &kind) || kind.toInt() != LIST_ITEM_FILE) {
        tagLIST_ITEM* pNode = pList->EnterFolder(i);
        BuildPages();
        m_iFirstIndex = 0;
        SetReadStart(0);
        if (pNode) {
            emit folderClicked(quintptr(pNode));
            UpdateFlashBtn();
        }
        return;
    }
    int iChange = 0;
    if (m_boAutoChangeCopy) {
        QVariant v;
        pList->GetItemAttribute(i, ITEM_ATTRI_COPIES, &v);
        int iCopies = v.toInt();
        // A click switches between 0 and 1 copies. Other counts are kept, so with 3 copies the
        // reported change is 0.
        if (iCopies == 0) {
            iCopies = 1;
            iChange = 1;
        } else if (iCopies == 1) {
            iCopies = 0;
            iChange = -1;
        }
        pList->SetItemAttribute(i, ITEM_ATTRI_COPIES, iCopies);
        pList->SetItemAttribute(i, ITEM_ATTRI_SELECT, boNew);
        qCDebug(lcPool) << "click: copies" << iCopies;
        qCDebug(lcPool) << "click: selected" << boNew;
    } else {
        pList->SetItemAttribute(i, ITEM_ATTRI_SELECT, boNew);
    }
    update(QRectF());
    emit itemClicked(i, iChange);
}
