/*
 * Builds and paints two special grids on top of CThumbArrayScene. The index scene turns every
 * index page into a white cell with one child per print position, and these children paint through
 * CThumbIndexPainter back to the list. The custom scene fills a shared draw record and emits
 * customDraw, so the receiver paints the cell during the signal. In owner-mouse mode it jumps
 * where the base class would drag or animate, and passes the mouse on as signals. SetThumbArea has
 * to run before a list is set, because without its cell counts no pages are built.
 */
#include "IndexCustomScenes.h"

#include "CKvListItem5.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QVariant>

// ---- Index sheets ------------------------------------------------------------------

void CThumbIndexPainter::DrawIndexCell(QPainter* pPainter, int iPage, int iWidth, int iHeight, int iPrintPos)
{
    if (!pPainter || !m_pListItem)
        return;
    const tagINDEX_PAGE_LAYOUT* pLayout = m_pListItem->GetIndexLayout();
    if (!pLayout || pLayout->fPageWidth <= 0 || pLayout->fPageHeight <= 0)
        return;
    pPainter->save();
    // Maps the layout's units to the cell's pixels, so the list can draw in its own page
    // coordinates: a page 1000 wide in a cell 200 wide gives a scale of 0.2. Width and height are
    // scaled separately, so a cell with other proportions stretches the page. The size check above
    // protects both divisions.
    pPainter->scale(float(iWidth) / pLayout->fPageWidth, float(iHeight) / pLayout->fPageHeight);
    m_pListItem->DrawIndexPage(pPainter, iPage, false, iPrintPos);
    pPainter->restore();
}

// Overridden so that CloneFrom gets items of this class; a plain CThumbArrayItem would lose the
// painter, the print position and the white-cell flag. Children are not copied here.
CThumbArrayItem* CThumbIndexItem::Duplicate(QGraphicsItem* pParent) const
{
    CThumbIndexItem* pCopy = new CThumbIndexItem(pParent);
    pCopy->CopyFieldsFrom(*this);
    pCopy->m_pIndexPainter = m_pIndexPainter;
    pCopy->m_iPrintPos = m_iPrintPos;
    pCopy->m_boCell = m_boCell;
    return pCopy;
}

// A white cell fills its background and stops; its position children are then painted over it. A
// sheet is therefore drawn in as many calls as it has positions, each with its own m_iPrintPos.
void CThumbIndexItem::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_boCell) {
        pPainter->fillRect(QRect(0, 0, m_iWidth, m_iHeight), Qt::white);
        return;
    }
    if (m_boPaint && m_pIndexPainter)
        m_pIndexPainter->DrawIndexCell(pPainter, m_iIndex, m_iWidth, m_iHeight, m_iPrintPos);
}

void CThumbIndexScene::BuildPages()
{
    ClearPages();
    const int C = m_iCellsPerPage;
    if (!m_pListItem || m_pListItem->BuildIndexPages() <= 0 || C <= 0)
        return;
    const tagINDEX_PAGE_LAYOUT* pLayout = m_pListItem->GetIndexLayout();
    if (!pLayout)
        return;
    m_iIndexPages = m_pListItem->BuildIndexPages();
    // Positions on one index page. Print positions are counted through all sheets, so with K 20
    // the sheet b = 2 gets j from 40 to 59.
    const int K = int(pLayout->fColumns * pLayout->fRows);
    const int E = PageExtent();
    // Rounds up: 9 index pages at 4 cells per screen give (9 + 3) / 4 = 3 screens, the last one
    // with a single sheet.
    const int iScreens = (m_iIndexPages + C - 1) / C;
    CThumbIndexPainter* pPainter = static_cast<CThumbIndexPainter*>(m_pItemPainter);
    int iRun = 0;
    for (int p = 0; p < iScreens; ++p) {
        CThumbIndexItem* pPage = static_cast<CThumbIndexItem*>(NewPageItem());
        pPage->setFlag(QGraphicsItem::ItemHasNoContents);
        pPage->m_iExtent = E;
        SetAxisPos(pPage, iRun);
        iRun += E;
        for (int b = p * C; b < (p + 1) * C && b < m_iIndexPages; ++b) {
            CThumbIndexItem* pCell = new CThumbIndexItem(pPage);
            // m_boPaint stays false on the white cell, so PickItem passes over it and finds the
            // position items on top, which carry the same sheet number.
            pCell->m_boCell = true;
            pCell->m_iIndex = b;
            pCell->m_iWidth = m_iCellWidth;
            pCell->m_iHeight = m_iCellHeight;
            pCell->setPos(CellPosition(b - p * C));
            for (int j = b * K; j < (b + 1) * K; ++j) {
                CThumbIndexItem* pPos = new CThumbIndexItem(pCell);
                pPos->m_iIndex = b;
                pPos->m_iWidth = m_iCellWidth;
                pPos->m_iHeight = m_iCellHeight;
                pPos->m_boPaint = true;
                pPos->m_pPainter = m_pItemPainter;
                pPos->m_pIndexPainter = pPainter;
                pPos->m_iPrintPos = j;
            }
        }
        addItem(pPage);
        m_lstPages.append(pPage);
    }
    m_iStripLength = iRun;
    // Unlike in the base class, the copy of the first page is added even when one screen holds
    // everything; GetTtlPageNumbers takes it off the count again.
    if (!m_lstPages.isEmpty())
        AppendCopyPage(iRun);
}

// iPage counts index pages, not list items, so the list first translates it into the item that
// starts the sheet. A negative answer leaves the read position as it was.
void CThumbIndexScene::SetReadStart(int iPage)
{
    if (!m_pListItem)
        return;
    const int iStart = m_pListItem->GetIndexPageStart(iPage);
    if (iStart >= 0)
        m_pListItem->SetReadStart(iStart);
}

// The value -2 makes the list build its index pages again before the repaint. The null rectangle
// makes update cover the whole scene.
void CThumbIndexScene::itemModify(int iItemIndex)
{
    FlushRebuild();
    if (iItemIndex == -2 && m_pListItem) {
        m_pListItem->BuildIndexPages();
        SetReadStart(m_iCurPage);
    }
    update(QRectF());
}

void CThumbIndexScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent)
{
    // A click on a sheet selects nothing and enters no folder: the cells are
    // index pages, not items of the list.
    const bool boNoClick = m_boNoClickSelect;
    // With the flag set, the base class passes its click branch but still handles the buttons and
    // the settling of a drag. The old value goes back afterwards because it belongs to the area's
    // settings.
    m_boNoClickSelect = true;
    CThumbArrayScene::mouseReleaseEvent(pEvent);
    m_boNoClickSelect = boNoClick;
}

// ---- Cells drawn by the owner -------------------------------------------------------

CThumbCustomPainter::CThumbCustomPainter() : m_boMoving(false)
{
    memset(&m_drawInfo, 0, sizeof(m_drawInfo));
}

// The record is one member refilled for each cell, so the pointer in the signal describes this
// cell during this call alone. The slot has to run inside the emit: a queued connection would find
// pPainter already null.
void CThumbCustomPainter::DrawCustomCell(QPainter* pPainter, int iIndex, int iWidth, int iHeight, int iCellPos,
                                         const QPointF& scenePos)
{
    m_drawInfo.bMoving = m_boMoving;
    m_drawInfo.iItemIndex = iIndex;
    m_drawInfo.iCellPos = iCellPos;
    m_drawInfo.iWidth = iWidth;
    m_drawInfo.iHeight = iHeight;
    m_drawInfo.fPosX = float(scenePos.x());
    m_drawInfo.fPosY = float(scenePos.y());
    m_drawInfo.pPainter = pPainter;
    emit customDraw(&m_drawInfo);
    m_drawInfo.pPainter = nullptr;
}

// Cells are children in the order BuildPages made them, so iPos is the place within the page, not
// the list index. The result is in scene coordinates; a place without a cell gives width and
// height -1, which QRect treats as invalid.
QRect CThumbCustomItem::GetCellRect(int iPos)
{
    const QList<QGraphicsItem*> cells = childItems();
    if (iPos < 0 || iPos >= cells.size())
        return QRect(0, 0, -1, -1);
    const QGraphicsItem* pCell = cells.at(iPos);
    const QPointF pt = pCell->scenePos();
    const CThumbArrayItem* pItem = static_cast<const CThumbArrayItem*>(pCell);
    return QRect(int(pt.x()), int(pt.y()), pItem->m_iWidth, pItem->m_iHeight);
}

CThumbArrayItem* CThumbCustomItem::Duplicate(QGraphicsItem* pParent) const
{
    CThumbCustomItem* pCopy = new CThumbCustomItem(pParent);
    pCopy->CopyFieldsFrom(*this);
    pCopy->m_pCustomPainter = m_pCustomPainter;
    pCopy->m_iCellPos = m_iCellPos;
    return pCopy;
}

void CThumbCustomItem::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_boPaint && m_pCustomPainter)
        m_pCustomPainter->DrawCustomCell(pPainter, m_iIndex, m_iWidth, m_iHeight, m_iCellPos, scenePos());
}

CThumbArrayItem* CThumbCustomScene::NewCellItem(int iIndex, int iCellPos, CThumbArrayItem* pPage)
{
    CThumbCustomItem* pCell = new CThumbCustomItem(pPage);
    pCell->m_iIndex = iIndex;
    pCell->m_boPaint = true;
    pCell->m_pPainter = m_pItemPainter;
    // Null when the scene holds another kind of painter; paint then draws nothing.
    pCell->m_pCustomPainter = qobject_cast<CThumbCustomPainter*>(m_pItemPainter);
    pCell->m_iWidth = m_iCellWidth;
    pCell->m_iHeight = m_iCellHeight;
    pCell->m_iCellPos = iCellPos;
    return pCell;
}

void CThumbCustomScene::SetListItem(CKvListItem5* pList)
{
    CThumbArrayScene::SetListItem(pList);
    update(QRectF());
}

void CThumbCustomScene::SetThumbArea(tagTHUMB_AREA_TYPE_1* pArea, const QSize& viewSize, const QString& strSkinDir)
{
    // Taken before the base call, which returns early for an area without cells.
    if (pArea)
        m_boOwnerMouse = pArea->byOwnerMouse != 0;
    CThumbArrayScene::SetThumbArea(pArea, viewSize, strSkinDir);
}

// The base constructor and destructor reach their own Reset, not this one, since virtual calls
// stop at the class being built or destroyed. The constructor therefore sets m_boOwnerMouse
// itself.
void CThumbCustomScene::Reset()
{
    CThumbArrayScene::Reset();
    m_boOwnerMouse = false;
}

// The painter copies the flag into bMoving for the cells drawn until MoveEnd, so the receiver can
// tell a moving strip from a resting one.
void CThumbCustomScene::MoveBegin()
{
    if (CThumbCustomPainter* p = qobject_cast<CThumbCustomPainter*>(m_pItemPainter))
        p->m_boMoving = true;
}

void CThumbCustomScene::MoveEnd()
{
    if (CThumbCustomPainter* p = qobject_cast<CThumbCustomPainter*>(m_pItemPainter))
        p->m_boMoving = false;
}

// Repaints one cell, where the base class repaints the whole scene.
void CThumbCustomScene::thumbReady(int iIndex)
{
    RepaintItem(iIndex);
}

void CThumbCustomScene::itemModify(int iItemIndex)
{
    FlushRebuild();
    if (iItemIndex < 0)
        update(QRectF());
    else
        RepaintItem(iItemIndex);
}

// Owner-mouse turns jump at once through TurnToIndex. In page mode with 20 items and 6 per page
// the last start S is 18: forward from 18 gives 24, past S, and wraps to 0; backward from 0 gives
// -6 and wraps to 18. In no-wrap mode these two turns return true without moving.
bool CThumbCustomScene::TurnPage(bool boForward)
{
    if (!m_boOwnerMouse)
        return CThumbArrayScene::TurnPage(boForward);
    FlushRebuild();
    const int u = IsLineMode() ? CellsPerLine() : m_iCellsPerPage;
    // Before any jump the target is unset (-1): the turn starts from the
    // first cell shown, so the first turn is not lost.
    const int t = m_iTargetIndex < 0 ? m_iFirstIndex : m_iTargetIndex;
    const int S = GetLastStart();
    int iNew;
    if (IsNoWrap()) {
        if (!boForward) {
            if (t < 1)
                return true;
            iNew = t - u;
        } else {
            if (t >= S)
                return true;
            iNew = t + u;
        }
    } else if (!boForward) {
        iNew = t - u < 0 ? S : t - u;
    } else {
        iNew = t + u > S ? 0 : t + u;
    }
    return TurnToIndex(iNew);
}

int CThumbCustomScene::IndexOf(const QGraphicsItem* pItem) const
{
    return pItem ? static_cast<const CThumbArrayItem*>(pItem)->m_iIndex : -1;
}

void CThumbCustomScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* pEvent)
{
    QGraphicsScene::contextMenuEvent(pEvent);
    emit itemContextMenu(pEvent, IndexOf(PickItem(pEvent->scenePos())));
}

void CThumbCustomScene::mousePressEvent(QGraphicsSceneMouseEvent* pEvent)
{
    FlushRebuild();
    if (!m_boOwnerMouse) {
        CThumbArrayScene::mousePressEvent(pEvent);
        // The base handler returns before clearing this flag when the list is empty.
        m_boDoubleClick = false;
        emit itemPress(pEvent, IndexOf(m_pPressItem));
        return;
    }
    int iIndex = -1;
    if (m_pListItem && GetItemCount() >= 1) {
        m_boBtnPress = false;
        m_ptPress = pEvent->scenePos();
        if (IsFlashButtonAt(m_ptPress)) {
            m_boBtnPress = true;
            // FinishTurn holds back scrollFinish while this is false. The button itself gets the
            // event from the QGraphicsScene call below.
            m_boBtnReleased = false;
            m_iFlashTravel = 0;
        } else {
            m_pPressItem = PickItem(m_ptPress);
            iIndex = IndexOf(m_pPressItem);
        }
    }
    QGraphicsScene::mousePressEvent(pEvent);
    m_boDoubleClick = false;
    emit itemPress(pEvent, iIndex);
}

void CThumbCustomScene::mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent)
{
    if (!m_boOwnerMouse) {
        CThumbArrayScene::mouseMoveEvent(pEvent);
        emit mouseMove(pEvent, -1);
        return;
    }
    // Calling QGraphicsScene directly skips DragMove, so the strip stays where it is.
    QGraphicsScene::mouseMoveEvent(pEvent);
    emit mouseMove(pEvent, -1);
}

void CThumbCustomScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent)
{
    if (!m_boOwnerMouse) {
        CThumbArrayScene::mouseReleaseEvent(pEvent);
        return;
    }
    // A rebuild deletes the pressed cell and clears m_pPressItem, so a press made before the list
    // changed ends as a click on nothing and no deleted item is used.
    FlushRebuild();
    if (m_boBtnPress) {
        if (IsFlashButtonAt(pEvent->scenePos())) {
            m_btnPre.SetReleaseInside(true);
            m_btnNext.SetReleaseInside(true);
        } else {
            UpdateFlashBtn();
        }
        m_boBtnReleased = true;
    } else if (m_pPressItem && m_pListItem && PickItem(pEvent->scenePos()) == m_pPressItem) {
        const int i = IndexOf(m_pPressItem);
        if (!m_boNoClickSelect) {
            ClickItem(m_pPressItem, pEvent);
        } else {
            // The list is left unchanged; the signal tells which change a click would make: 0
            // copies gives 1, 1 copy gives -1, other counts give 0.
            QVariant v;
            m_pListItem->GetItemAttribute(i, ITEM_ATTRI_COPIES, &v);
            const int iCopies = v.toInt();
            emit itemClicked(i, iCopies == 0 ? 1 : iCopies == 1 ? -1 : 0);
        }
    } else {
        emit itemClicked(-1, 0);
    }
    m_ptPress = QPointF(-1, -1);
    m_boDoubleClick = false;
    QGraphicsScene::mouseReleaseEvent(pEvent);
}

// Does not replay the press as the base class does. The signal carries -1 when no cell lies under
// the cursor.
void CThumbCustomScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* pEvent)
{
    FlushRebuild();
    const int iIndex = IndexOf(PickItem(pEvent->scenePos()));
    m_boDoubleClick = true;
    emit itemDoubleClick(pEvent, iIndex);
}
