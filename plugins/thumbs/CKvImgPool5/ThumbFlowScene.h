#ifndef THUMB_FLOW_SCENE_H
#define THUMB_FLOW_SCENE_H

// The picture flow of the pool: one large picture in the centre, smaller
// ones beside it, eased steps sideways to the previous or next picture. The
// flow items form a ring around the centre and are moved, scaled and faded
// instead of being made anew; one spare item enters from the edge during a
// step.

#include "AnimateScene.h"
#include "CItemPainter.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QVector>

#include <memory>

namespace kvpictures {
class SteppedJpegRead;
}

class CThumbFlowScene;

// One picture of the flow, drawn by the cell painter at the item's scale.
class CThumbFlowItem : public QGraphicsItem
{
public:
    CThumbFlowItem();

    int GetIndex() const { return m_iIndex; }
    void SetIndex(int iIndex);
    void SetSize(int w, int h);
    void SetPainter(CItemPainter* pPainter) { m_pPainter = pPainter; }
    void SetScale(double sx, double sy);

    int type() const override { return UserType + 2; }
    QRectF boundingRect() const override;
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;

    // The rectangle a press hits: centred on the position, the drawn size.
    QRectF HitRect() const;

    int m_iWidth;
    int m_iHeight;
    double m_dScaleX;
    double m_dScaleY;
    int m_iIndex;
    CItemPainter* m_pPainter;
};

// The flow's cell painter: the centre cell shows the big picture, turned by
// the item's rotation.
class CFlowItemPainter : public CItemPainter
{
    Q_OBJECT
public:
    CFlowItemPainter();
    ~CFlowItemPainter() override;

    void SetFlowScene(CThumbFlowScene* pScene) { m_pFlowScene = pScene; }
    void paint(QPainter* pPainter, int iIndex, const QSize* pCellSize, const QPixmap* pPicture) override;

    CThumbFlowScene* m_pFlowScene;
    QPixmap m_pixRotate;

private:
    // What m_pixRotate was turned from, so a repaint does not turn it again.
    qint64 m_llRotateKey;
    int m_iRotateAngle;
};

class CThumbFlowScene : public CAnimateScene
{
    Q_OBJECT
public:
    explicit CThumbFlowScene(QObject* pParent);
    ~CThumbFlowScene() override;

    // Configuration, in the pool view's order.
    void SetSkinDir(const QString& strDir) { m_strSkinDir = strDir; }
    void SetCircular(int iCircular) { m_iCircular = iCircular; }
    void SetFlowLayout(int iVisible, const QVector<int>& gaps);
    void SetItemSize(int iBigW, int iBigH, int iSmallW, int iSmallH);
    int GetCurrentNo() const { return m_iCurrent + 1; }

    // The scene base's operations.
    void SetListItem(CKvListItem5* pList) override;
    void AttachView(QGraphicsView* pView) override;
    bool IsSafeWork() override { return m_iStepDir == 0; }
    void AnimateBegin() override;
    void AnimateEnd() override;
    void AnimateProgress(double t) override;
    bool IsLastStep() override;
    bool IsTracking() override { return m_boTracking; }
    void ShowNoList() override;

public slots:
    void showPrevious() override;
    void showNext() override;
    virtual void showThumb(int thumb);
    void itemPreChange(int iItemIndex) override;
    void itemAdd(int iItemIndex) override;
    void itemDel(int iItemIndex) override;
    void itemModify(int iItemIndex) override;

private slots:
    void trackMouse();
    void clickBtn(int iBtnId);
    void flashScroll(int iBtnId, bool bStart);

public:
    // The ring and the slots.
    int GetRingPos(int k) const;
    int GetItemIndex(int k);
    int Distance(int j) const;
    int SlotX(int m) const;
    CThumbFlowItem* Item(int i) const { return m_pItems ? m_pItems[i] : nullptr; }
    CThumbFlowItem* Spare() const { return m_pItems && m_iItemCount > 0 ? m_pItems[m_iItemCount - 1] : nullptr; }
    int ItemCount();

    void Rebuild(bool boItems, bool boDistances);
    void LayoutCenter(double sx, double sy, double t);
    void LayoutSides(double sx, double sy, double t);
    void SetSpareIndex();
    void RefreshRingIndex();
    void UpdateReadStart();
    void ScrollTo(int iIndex);
    void FinishScroll(int iIndex);
    void UpdateFlashBtn();
    void LoadBigImage(int iIndex);
    // After a change of the list: when another photo now stands at the
    // current index, its big picture replaces the old one.
    void RefreshBigImage();
    void DropBigPicture();

    // Reads a picture for the centre: no larger than the file, fitted into
    // w x h; a format that decodes at a reduced size is decoded small first.
    static QPixmap ReadBigPicture(const QString& strPath, int w, int h);
    // The picture as read (at the reduced size) fitted as the centre shows
    // it; full is the file's own size.
    static QPixmap FitBigPicture(const QImage& image, QSize full, int w, int h);

    // While a scroll runs, the big picture of the item it ends on is read
    // ahead in the pauses between its frames, a few milliseconds at a time
    // on this thread; the end of the scroll takes it (or reads what is left
    // of it) instead of reading the whole file then.
    void ReadAheadSoon();
    void ReadAheadStep();
    void DropReadAhead();
    // The item the read ahead is for, -1 when none.
    int ReadAheadIndex() const;
    // Time for one piece of the read ahead.
    static constexpr int kReadAheadSliceMs = 4;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent) override;

private:
    void CenterAction();
    // No scroll, no item in the centre, no big picture.
    void ForgetCentre();
    void PlaceItem(CThumbFlowItem* pItem, double x, double sx, double sy);
    void DeleteItems();
    bool IsOverVisibleButton(const QPointF& pos) const;

public:
    int m_iCircular;
    int m_iStepDir;
    int m_iAnimDir;
    int m_iTarget;
    int m_iCurrent;
    int m_iItemCount;
    int m_iCenter;
    double m_dMouseX;
    double m_dLastMouseX;
    int m_iTrackCount;
    int m_iSmallW;
    int m_iSmallH;
    int m_iBigW;
    int m_iBigH;
    bool m_boTracking;
    QVector<int> m_vGaps;
    QVector<int> m_vDistances;
    QTimer m_trackTimer;
    CThumbFlowItem** m_pItems;
    QString m_strSkinDir;
    int m_iBigIndex;
    QPixmap* m_pBigPixmap;
    QString m_strBigPath; // the file the big picture was read from
    std::unique_ptr<kvpictures::SteppedJpegRead> m_pReadAhead;
    QTimer m_readAheadTimer;

private:
    // The buttons' places from the skin, kept from the set-up.
    QRect m_rcPreBtn;
    QRect m_rcNextBtn;
};

#endif
