#ifndef THUMB_ARRAY_SCENE_H
#define THUMB_ARRAY_SCENE_H

// The grid layout of the pool: cells across x cells down make a page, the
// pages lie one after another on a strip that scrolls horizontally or
// vertically. When there is more than one page a copy of page 0 follows the
// last page, so that a wrapping strip shows page 0 after the last page.

#include "AnimateScene.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

struct tagTHUMB_AREA_TYPE_1;

// Both the page item (it holds its cells as children) and the cell item.
class CThumbArrayItem : public QGraphicsItem
{
public:
    explicit CThumbArrayItem(QGraphicsItem* pParent = nullptr);
    ~CThumbArrayItem() override;

    virtual QRect GetCellRect(int iPos);
    virtual void CloneFrom(QGraphicsItem* pSource);
    virtual void DeleteChildren();

    QRectF boundingRect() const override;
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
    int type() const override { return UserType + 3; }

    // A copy of this item (and of its children) under pParent.
    virtual CThumbArrayItem* Duplicate(QGraphicsItem* pParent) const;
    void CopyFieldsFrom(const CThumbArrayItem& other);

    int m_iIndex;
    int m_iWidth;
    int m_iHeight;
    bool m_boPaint;
    int m_iExtent;
    CItemPainter* m_pPainter;
};

class CThumbArrayScene : public CAnimateScene
{
    Q_OBJECT
public:
    explicit CThumbArrayScene(QObject* pParent);
    ~CThumbArrayScene() override;

    // The scene base's operations.
    void SetListItem(CKvListItem5* pList) override;
    void AttachView(QGraphicsView* pView) override;
    void RepaintItems() override;
    void Redraw(int iFirst, int iLast) override;
    QRegion GetSelectedRegion() override;
    int GetTtlPageNumbers() override;
    bool IsSafeWork() override { return !m_boDragging; }
    void AnimateBegin() override {}
    void AnimateEnd() override {}
    void AnimateProgress(double t) override;

    // Its own operations.
    virtual void SetThumbArea(tagTHUMB_AREA_TYPE_1* pArea, const QSize& viewSize, const QString& strSkinDir);
    virtual bool TurnPage(bool boForward);
    virtual void Reset();
    virtual void BuildPages();
    virtual void SetReadStart(int iIndex);
    virtual int GetItemCount();
    virtual void MoveBegin() {}
    virtual void MoveEnd() {}

    void FlushRebuild() override;

public slots:
    void showPrevious() override;
    void showNext() override;
    virtual void thumbReady(int iIndex);
    void clickBtn(int iBtnId);
    void flashScroll(int iBtnId, bool bStart);
    void itemPreChange(int iItemIndex) override;
    void itemAdd(int iItemIndex) override;
    void itemDel(int iItemIndex) override;
    void itemModify(int iItemIndex) override;

public:
    // No list any more: no pages, no buttons, the position at the start;
    // the geometry stays for the next list.
    void ShowNoList() override;

    int GetCurPage();
    int GetFirstIndex();
    bool TurnToIndex(int iIndex);
    bool ScrollToIndex(int iIndex);

    // Positions.
    int LocatePage();
    int FirstVisibleIndex() const;
    int GetLastStart();
    void UpdateFlashBtn();
    void RepaintItem(int i);
    void ScrollToEnd();

    // Clicks.
    QGraphicsItem* PickItem(const QPointF& pos) const;
    void ClickItem(QGraphicsItem* pItem, QGraphicsSceneMouseEvent* pEvent);

    // Moving the strip.
    void ApplyStep();
    void MovePages(int iStep);
    void WrapPages();
    bool IsOverEdge();
    void ClampStep();
    bool IsStepDone();

    // The motion of drags, settles and button turns.
    bool IsDragStart(const QPointF& pos);
    void DragMove(const QPointF& pos);
    void DragStep();
    void AdvanceReadStart();
    int MeasureFling();
    void StartSettle();
    void SettleTick();
    void StartTurn();
    void FinishTurn();

    // The strokes' clock in milliseconds: monotonic, and replaceable so
    // that tests give every time.
    qint64 Now() const;
    void SetClock(std::function<qint64()> fnClock);

    // Geometry for the derived scenes and the view.
    int PageExtent() const { return m_boVertical ? m_iPageHeight : m_iPageWidth; }
    int LinePitch() const { return m_boVertical ? m_iCellHeight + m_iGapY : m_iCellWidth + m_iGapX; }
    int CellsPerLine() const { return m_boVertical ? m_iCellsAcross : m_iCellsDown; }
    bool IsLineMode() const { return (m_byScrollFlags & 1) != 0; }
    bool IsNoWrap() const { return (m_byScrollFlags & 2) != 0; }
    qreal AxisPos(const QGraphicsItem* pItem) const;
    void SetAxisPos(QGraphicsItem* pItem, qreal v) const;
    QPointF CellPosition(int s) const;
    int DragThreshold() const { return m_iDragThreshold; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* pEvent) override;

    // The items the strip is built of (the derived scenes make their own).
    virtual CThumbArrayItem* NewPageItem();
    virtual CThumbArrayItem* NewCellItem(int iIndex, int iCellPos, CThumbArrayItem* pPage);
    void ClearPages();
    void AppendCopyPage(qreal dPos);
    bool IsFlashButtonAt(const QPointF& pos) const;
    void SetUpFlashButton(CFlashButton* pButton, const QString& strSection, int iBtnId);
    void MarkRebuild();
    void TurnStepTick(bool boNext);
    qreal AxisOf(const QPointF& pt) const;

public:
    QList<CThumbArrayItem*> m_lstPages;
    int m_iCellsAcross;
    int m_iCellsDown;
    bool m_boVertical;
    bool m_boFollowEnd;
    bool m_boNoClickSelect;
    bool m_boMultiSelect;
    quint8 m_byScrollFlags;
    QString m_strSkinDir;
    int m_iCellWidth;
    int m_iCellHeight;
    int m_iPageWidth;
    int m_iPageHeight;
    int m_iCellsPerPage;
    int m_iGapX;
    int m_iGapY;
    QGraphicsItem* m_pPressItem;
    int m_iCurPage;
    int m_iPageOffset;
    bool m_boBtnReleased;
    bool m_boFlashHeld;
    bool m_boFlashTurn;
    int m_iFlashTravel;
    int m_iFirstIndex;
    int m_iTargetIndex;
    int m_iRepaintCursor;
    QPointF m_ptPress;
    bool m_boDragging;
    bool m_boAtEdge;
    bool m_boBtnTurn;
    int m_iStep;
    int m_iLastStep;
    int m_iLastPage;
    int m_iStripLength;
    bool m_boCaught;
    double m_dDecel;
    int m_iTick;
    int m_iDistance;
    int m_iTravelled;
    int m_iStartStep;
    QList<int> m_lstMoveDelta;
    QList<qint64> m_lstStrokeStart;
    QList<qint64> m_lstStrokeLast;
    qint64 m_tmStrokeStart;
    qint64 m_tmLastMove;

    // Read from the skin while setting up.
    int m_iDragThreshold;
    // A rebuild that list changes asked for and that has not run yet, and
    // whether one is posted to the event loop.
    bool m_boRebuildPending;
    bool m_boRebuildPosted;
    QElapsedTimer m_clock;
    std::function<qint64()> m_fnClock;
};

#endif
