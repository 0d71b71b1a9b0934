/*
 * Builds each special grid from three classes: a scene that creates its own item type, an item
 * that forwards paint to its painter, and a painter that hands the drawing to the list or to a
 * signal. The factory overrides matter because the base class makes pages, and the copy page that
 * closes the strip, through virtual calls; items of another class would lose their extra fields.
 * Items hold plain pointers to the scene's painter, so the painter has to stay alive as long as
 * they can be painted.
 */
#ifndef INDEX_CUSTOM_SCENES_H
#define INDEX_CUSTOM_SCENES_H

// Two variants of the grid: index print sheets drawn by the list itself,
// and cells that the pool's owner draws (and, in owner-mouse mode, whose
// mouse the owner handles).

#include "CItemPainter.h"
#include "CKvImgPool5.h"
#include "ThumbArrayScene.h"

class QGraphicsSceneContextMenuEvent;

// ---- Index sheets ------------------------------------------------------------------

class CThumbIndexPainter : public CItemPainter
{
public:
    // Draws one print position of sheet iPage, scaled from the layout's page size to the given
    // cell size.
    void DrawIndexCell(QPainter* pPainter, int iPage, int iWidth, int iHeight, int iPrintPos);
};

// Page items, white cells (one per index page) and, in each cell, one
// position item per position of that index page.
class CThumbIndexItem : public CThumbArrayItem
{
public:
    explicit CThumbIndexItem(QGraphicsItem* pParent = nullptr) : CThumbArrayItem(pParent) {}

    void CloneFrom(QGraphicsItem* pSource) override { CThumbArrayItem::CloneFrom(pSource); }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
    CThumbArrayItem* Duplicate(QGraphicsItem* pParent) const override;

    // Set on position items; pages and white cells keep null.
    CThumbIndexPainter* m_pIndexPainter = nullptr;
    // Counted across all sheets, not within one; -1 on items that draw no position.
    int m_iPrintPos = -1;
    bool m_boCell = false; // a white sheet (not a page item, not a position)
};

class CThumbIndexScene : public CThumbArrayScene
{
    Q_OBJECT
public:
    explicit CThumbIndexScene(QObject* pParent) : CThumbArrayScene(pParent), m_iIndexPages(0) {}

    void itemModify(int iItemIndex) override;
    void BuildPages() override;
    void SetReadStart(int iPage) override;
    // Makes the base class count sheets where it would count list items, so button visibility and
    // index limits follow the sheets.
    int GetItemCount() override { return m_iIndexPages; }

    // Filled by BuildPages once the list has built its sheets.
    int m_iIndexPages;

protected:
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent) override;
    CThumbArrayItem* NewPageItem() override { return new CThumbIndexItem(nullptr); }
};

// ---- Cells drawn by the owner -------------------------------------------------------

class CThumbCustomPainter : public CItemPainter
{
    Q_OBJECT
public:
    CThumbCustomPainter();

    void DrawCustomCell(QPainter* pPainter, int iIndex, int iWidth, int iHeight, int iCellPos,
                        const QPointF& scenePos);

    // Switched by the scene's MoveBegin and MoveEnd.
    bool m_boMoving;
    // Reused for every cell; pPainter is non-null only while customDraw is being emitted.
    tagCustomItemDrawInfo m_drawInfo;

signals:
    void customDraw(P_CUSTOM_ITEM_DRAW_INFO pCustomDrawInfo);
};

class CThumbCustomItem : public CThumbArrayItem
{
public:
    explicit CThumbCustomItem(QGraphicsItem* pParent = nullptr) : CThumbArrayItem(pParent) {}

    QRect GetCellRect(int iPos) override;
    void CloneFrom(QGraphicsItem* pSource) override { CThumbArrayItem::CloneFrom(pSource); }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
    CThumbArrayItem* Duplicate(QGraphicsItem* pParent) const override;

    CThumbCustomPainter* m_pCustomPainter = nullptr;
    // Place of the cell within its page, counted from 0.
    int m_iCellPos = 0;
};

class CThumbCustomScene : public CThumbArrayScene
{
    Q_OBJECT
public:
    explicit CThumbCustomScene(QObject* pParent) : CThumbArrayScene(pParent), m_boOwnerMouse(false) {}

    void SetListItem(CKvListItem5* pList) override;
    void SetThumbArea(tagTHUMB_AREA_TYPE_1* pArea, const QSize& viewSize, const QString& strSkinDir) override;
    bool TurnPage(bool boForward) override;
    void Reset() override;
    void MoveBegin() override;
    void MoveEnd() override;

    // True when the owner handles the mouse: the strip is not dragged and TurnPage jumps without
    // animation.
    bool m_boOwnerMouse;

signals:
    // Sent with -1 as the index in both mouse modes; the receiver has to take the position from
    // the event.
    void mouseMove(QGraphicsSceneMouseEvent* mouseEvent, int iItemIndex);
    void itemPress(QGraphicsSceneMouseEvent* mouseEvent, int iItemIndex);
    void itemDoubleClick(QGraphicsSceneMouseEvent* mouseEvent, int iItemIndex);
    void itemContextMenu(QGraphicsSceneContextMenuEvent* contextMenuEvent, int iItemIndex);

public slots:
    void thumbReady(int iIndex) override;
    void itemModify(int iItemIndex) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* pEvent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* pEvent) override;
    // The page has to be of this class because GetCellRect is asked of the page, which answers for
    // its children.
    CThumbArrayItem* NewPageItem() override { return new CThumbCustomItem(nullptr); }
    CThumbArrayItem* NewCellItem(int iIndex, int iCellPos, CThumbArrayItem* pPage) override;

private:
    // Returns -1 for null. The cast expects an item that PickItem found, as it checks no type
    // itself.
    int IndexOf(const QGraphicsItem* pItem) const;
};

#endif
