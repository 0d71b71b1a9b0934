#ifndef ANIMATE_SCENE_H
#define ANIMATE_SCENE_H

// What the pool's scenes share: the scene base with its list, painter,
// animator and two flash buttons; the animation drivers; the skinned scroll
// button with press-and-hold repeat.

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QObject>
#include <QPixmap>
#include <QRegion>
#include <QTimer>

// The pool's trace lines (QT_LOGGING_RULES="tessel.pool.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcPool)

class QGraphicsView;
class CAnimateScene;
class CItemPainter;
class CKvListItem5;
class CThumbArrayScene;

// A skinned scroll button: state 1 normal, 2 focus (held), 3 disabled.
class CFlashButton : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    explicit CFlashButton(int iBtnId);
    ~CFlashButton() override;

    void SetBtnId(int iBtnId) { m_iBtnId = iBtnId; }
    int GetBtnId() const { return m_iBtnId; }
    void SetState(int iState);
    int GetState() const { return m_iState; }
    void SetReleaseInside(bool bo) { m_boReleaseInside = bo; }
    void SetEnable(bool bo) { m_boEnable = bo; }
    bool IsEnable() const { return m_boEnable; }
    void SetPixmaps(const QString& strNormal, const QString& strFocus, const QString& strDisable, const QSize& size);
    bool IsRepeating() const { return m_timer.isActive(); }

    int type() const override { return UserType + 1; }
    QRectF boundingRect() const override;
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;

    void ReleaseBtn();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent) override;

protected slots:
    void progress();

signals:
    void btnClicked(int iBtnId);
    void flashScroll(int iBtnId, bool bStart);

private:
    QPixmap* m_pNormal;
    QPixmap* m_pFocus;
    QPixmap* m_pDisable;
    int m_iState;
    int m_iWidth;
    int m_iHeight;
    int m_iBtnId;
    bool m_boReleaseInside;
    bool m_boEnable;
    bool m_boStop;
    QTimer m_timer;
};

class CAnimator : public QObject
{
    Q_OBJECT
public:
    CAnimator(CAnimateScene* pScene, QObject* pParent) : QObject(pParent), m_iRepeat(0), m_pScene(pScene) {}

    virtual bool IsRunning() = 0;
    virtual bool IsForward() { return true; }

public slots:
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void turnBack() {}

public:
    int m_iRepeat;
    CAnimateScene* m_pScene;
};

// The eased step animator of the picture flow: progress in 16.16 fixed
// point, one tick every 30 ms, a sine-shaped speed from a 65-entry table.
class CFlowAnimator : public CAnimator
{
    Q_OBJECT
public:
    CFlowAnimator(CAnimateScene* pScene, QObject* pParent);

    bool IsRunning() override { return m_timer.isActive(); }
    bool IsForward() override { return m_boForward; }

    // The sine table: T[i] = floor(1024 sin(2 pi (16 i + 0.5) / 1024)).
    static const int* SineTable();
    // The interpolated sine of an angle in 1024ths of a turn.
    static int Sine(int iAngle);

    int m_iFrame;
    bool m_boForward;

public slots:
    void start() override;
    void stop() override;
    void turnBack() override { m_boForward = false; }

private slots:
    void progress();

private:
    QTimer m_timer;
};

// The page-turn animator of the grid scenes: one tick per timer interval.
class CArrayAnimator : public CAnimator
{
    Q_OBJECT
public:
    CArrayAnimator(CThumbArrayScene* pScene, QObject* pParent);
    ~CArrayAnimator() override;

    bool IsRunning() override { return m_timer.isActive(); }
    void SetInterval(int iMs) { m_timer.setInterval(iMs); }
    int Interval() const { return m_timer.interval(); }

public slots:
    void start() override;
    void stop() override;
    void toggleDirection() {}
    void progress();

private:
    QTimer m_timer;
};

// The abstract scene base.
class CAnimateScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit CAnimateScene(QObject* pParent);
    ~CAnimateScene() override;

    virtual void SetListItem(CKvListItem5* pList) { m_pListItem = pList; }
    virtual void AttachView(QGraphicsView* pView) = 0;
    virtual void RepaintItems() { update(QRectF()); }
    virtual void Redraw(int iFirst, int iLast)
    {
        Q_UNUSED(iFirst);
        Q_UNUSED(iLast);
        update(QRectF());
    }
    virtual QRegion GetSelectedRegion() { return QRegion(); }
    virtual int GetTtlPageNumbers() { return 0; }
    virtual bool IsSafeWork() { return true; }
    virtual bool IsDoubleClickItem() { return m_boDoubleClick; }

public slots:
    virtual void showPrevious() = 0;
    virtual void showNext() = 0;
    virtual void itemPreChange(int iItemIndex) = 0;
    virtual void itemAdd(int iItemIndex) = 0;
    virtual void itemDel(int iItemIndex) = 0;
    virtual void itemModify(int iItemIndex) = 0;

public:
    virtual void AnimateBegin() = 0;
    virtual void AnimateEnd() = 0;
    virtual void AnimateProgress(double t) = 0;
    virtual bool IsLastStep() { return false; }
    virtual bool IsTracking() { return false; }

    // Runs a rebuild that list changes have left pending (grid scenes).
    virtual void FlushRebuild() {}
    // No list any more: nothing shown, every operation answers as without
    // a list.
    virtual void ShowNoList() { m_pListItem = nullptr; update(QRectF()); }

protected:
    // Gives a flash button its id, pictures, place, opacity and z value from
    // a section of the skin and adds it to the scene; the section's "pos".
    QRect SetUpFlashButton(CFlashButton* pButton, const QString& strSkinDir, const QString& strSection, int iBtnId);

signals:
    void scrollBegin();
    void scrollFinish(int iItemIndex);
    void scrollFinishByScroll(int iItemIndex);
    void contentChange();
    void itemClicked(int itemIndex, int copies);
    void folderClicked(quintptr pNode);
    void turnBegin();
    void scrollChange(int iItemIndex);

public:
    bool m_boAutoChangeCopy;
    CAnimator* m_pAnimator;
    CKvListItem5* m_pListItem;
    CItemPainter* m_pItemPainter;
    CFlashButton m_btnPre;
    CFlashButton m_btnNext;
    bool m_boBtnPress;
    bool m_boDoubleClick;
};

#endif
