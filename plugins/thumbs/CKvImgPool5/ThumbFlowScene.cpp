/*
 * Shows a list as a row of pictures, a large one in the middle and small ones at both sides, and
 * eases the row sideways one item at a time. A fixed ring of flow items is reused: m_iCenter says
 * which ring slot is in the middle, m_iCurrent which list item it shows, and a step changes both
 * together when it ends. Input sets m_iTarget and starts the animator, which drives AnimateBegin,
 * AnimateProgress and AnimateEnd until the target is reached and FinishScroll loads the big
 * picture. Item size, gaps and item count must be known before AttachView can lay out the row.
 * Changes of the list come in through the item slots, which compare the loaded picture's path with
 * the list again.
 */
#include "ThumbFlowScene.h"

#include "CKvListItem5.h"
#include "KvPictureReading.h"
#include "KvSteppedJpeg.h"
#include "ThumbNames.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QDeadlineTimer>
#include <QPainter>
#include <QTransform>
#include <QVariant>

#include <cmath>

// ---- CThumbFlowItem ----------------------------------------------------------------

CThumbFlowItem::CThumbFlowItem()
    : QGraphicsItem(nullptr), m_iWidth(0), m_iHeight(0), m_dScaleX(1.0), m_dScaleY(1.0), m_iIndex(-1),
      m_pPainter(nullptr)
{
}

void CThumbFlowItem::SetIndex(int iIndex)
{
    // LayoutSides sets the index of the side items at every frame, so an unchanged index must not
    // cause a repaint.
    if (m_iIndex == iIndex)
        return;
    m_iIndex = iIndex;
    update();
}

void CThumbFlowItem::SetSize(int w, int h)
{
    if (w == m_iWidth && h == m_iHeight)
        return;
    // Qt must hear of the change before boundingRect gives another answer, or the scene's item
    // index keeps the old rectangle.
    prepareGeometryChange();
    m_iWidth = w;
    m_iHeight = h;
}

void CThumbFlowItem::SetScale(double sx, double sy)
{
    m_dScaleX = sx;
    m_dScaleY = sy;
    update();
}

QRectF CThumbFlowItem::boundingRect() const
{
    // Centred on the item's position and at full size, whatever the scale is. The scale is applied
    // only inside paint, so Qt knows nothing of it, and presses are tested with HitRect instead.
    return QRectF(-0.5 * m_iWidth, -0.5 * m_iHeight, m_iWidth, m_iHeight);
}

QRectF CThumbFlowItem::HitRect() const
{
    // Scene coordinates at the drawn size. An item of 400 x 300 at scale 0.5 placed at x 320
    // covers 200 x 150, so x runs from 220 to 420.
    const int w = int(std::lround(m_iWidth * m_dScaleX));
    const int h = int(std::lround(m_iHeight * m_dScaleY));
    return QRectF(pos().x() - w / 2.0, pos().y() - h / 2.0, w, h);
}

void CThumbFlowItem::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_pPainter)
        return;
    // The crop frame below is the one of this cell, never one left from
    // the cell painted before.
    m_pPainter->m_rcCrop = QRect();
    pPainter->save();
    pPainter->scale(m_dScaleX, m_dScaleY);
    // The cell painter draws from its own top left corner at the unscaled size. The shift comes
    // after the scale, so it counts in unscaled pixels and puts the cell's middle on the item's
    // position.
    pPainter->translate(-(m_iWidth / 2), -(m_iHeight / 2));
    const QSize size(m_iWidth, m_iHeight);
    m_pPainter->paint(pPainter, m_iIndex, &size, nullptr);
    pPainter->restore();

    // The crop frame with a one-pixel pen at every scale.
    pPainter->save();
    // Read after the cell is drawn and with the painter restored: the rectangle is mapped by hand
    // so that the scale does not thin the pen. At scale 0.5 a crop of 100 x 60 at 10, 20 becomes
    // 50 x 30 at 5, 10.
    const QRect rc = m_pPainter->m_rcCrop;
    if (m_iIndex != -1 && !rc.isNull()) {
        const QRect mapped = QTransform::fromScale(m_dScaleX, m_dScaleY).mapRect(rc);
        pPainter->translate(-0.5 * m_iWidth * m_dScaleX, -0.5 * m_iHeight * m_dScaleY);
        pPainter->setBrush(Qt::NoBrush);
        pPainter->setPen(QPen(QColor(255, 255, 0), 1));
        pPainter->drawRect(mapped);
        if (m_pPainter->m_boGLViewport && !m_pPainter->m_boScrolling)
            pPainter->drawPoint(mapped.right() + 2, mapped.bottom() + 2);
    }
    pPainter->restore();
}

// ---- CFlowItemPainter --------------------------------------------------------------

CFlowItemPainter::CFlowItemPainter() : m_pFlowScene(nullptr), m_llRotateKey(0), m_iRotateAngle(0)
{
    m_iFrameWidth = 4;
}

CFlowItemPainter::~CFlowItemPainter()
{
    m_pixRotate = QPixmap();
    m_pFlowScene = nullptr;
}

void CFlowItemPainter::paint(QPainter* pPainter, int iIndex, const QSize* pCellSize, const QPixmap* pPicture)
{
    const QPixmap* pDraw = pPicture;
    // The flow items pass no picture of their own. For the loaded index the scene's pixmap
    // replaces the argument even when it is null, which is the case after a failed read.
    if (m_pFlowScene && iIndex >= 0 && iIndex == m_pFlowScene->m_iBigIndex)
        pDraw = m_pFlowScene->m_pBigPixmap;
    if (pDraw && m_pListItem && !pDraw->isNull()) {
        QVariant v;
        // A missing rotation attribute counts as 0, and the picture is then drawn as it was read.
        const int iAngle = m_pListItem->GetItemAttribute(iIndex, ITEM_ATTRI_ROTATE, &v) ? v.toInt() : 0;
        if (iAngle != 0) {
            // Turned once per picture and angle, not at every frame.
            if (m_pixRotate.isNull() || m_llRotateKey != pDraw->cacheKey() || m_iRotateAngle != iAngle) {
                m_pixRotate = pDraw->transformed(QTransform().rotate(iAngle), Qt::SmoothTransformation);
                m_llRotateKey = pDraw->cacheKey();
                m_iRotateAngle = iAngle;
            }
            pDraw = &m_pixRotate;
        }
        // The list receives the picture as turned, so its thumb matches what the centre shows.
        m_pListItem->SetItemThumb(iIndex, *pDraw);
    }
    CItemPainter::paint(pPainter, iIndex, pCellSize, pDraw);
}

// ---- CThumbFlowScene: set-up -------------------------------------------------------

CThumbFlowScene::CThumbFlowScene(QObject* pParent)
    : CAnimateScene(pParent),
      m_iCircular(1),
      m_iStepDir(0),
      m_iAnimDir(0),
      m_iTarget(0),
      m_iCurrent(-1),
      m_iItemCount(0),
      m_iCenter(0),
      m_dMouseX(0),
      m_dLastMouseX(0),
      m_iTrackCount(3),
      m_iSmallW(0),
      m_iSmallH(0),
      m_iBigW(0),
      m_iBigH(0),
      m_boTracking(false),
      m_pItems(nullptr),
      m_iBigIndex(-2),
      m_pBigPixmap(nullptr)
{
    // Lets a press on the centre picture switch its copies between 0 and 1, see CenterAction.
    m_boAutoChangeCopy = true;
    connect(&m_trackTimer, &QTimer::timeout, this, &CThumbFlowScene::trackMouse);
    // Runs whenever the event loop has nothing else to do.
    m_readAheadTimer.setInterval(0);
    connect(&m_readAheadTimer, &QTimer::timeout, this, &CThumbFlowScene::ReadAheadStep);
}

CThumbFlowScene::~CThumbFlowScene()
{
    m_trackTimer.stop();
    // The timer and the read ahead end first, then the items go while the scene can still remove
    // them, and last the pixmap that the cell painter reads through this scene.
    DropReadAhead();
    DeleteItems();
    delete m_pBigPixmap;
    m_pBigPixmap = nullptr;
}

void CThumbFlowScene::DeleteItems()
{
    // Uses m_iItemCount as the length of the array, so it has to run before that count is changed.
    if (!m_pItems)
        return;
    for (int i = m_iItemCount - 1; i >= 0; --i) {
        if (m_pItems[i] && m_pItems[i]->scene() == this)
            removeItem(m_pItems[i]);
        delete m_pItems[i];
    }
    delete[] m_pItems;
    m_pItems = nullptr;
}

void CThumbFlowScene::SetFlowLayout(int iVisible, const QVector<int>& gaps)
{
    const bool boGaps = gaps != m_vGaps;
    const bool boCount = iVisible + 1 != m_iItemCount;
    // Must come before the new count is stored, because DeleteItems walks the array by the old
    // one.
    if (boCount)
        DeleteItems();
    // One more than the visible items: the last one is the spare that enters from the edge. Seven
    // visible items give a count of 8 and a ring of 7.
    m_iItemCount = qMax(0, iVisible + 1);
    m_vGaps = gaps;
    Rebuild(boCount, boGaps);

    m_rcPreBtn = SetUpFlashButton(&m_btnPre, m_strSkinDir, QStringLiteral("SkinPreFlashBtn"), 1000);
    m_rcNextBtn = SetUpFlashButton(&m_btnNext, m_strSkinDir, QStringLiteral("SkinNextFlashBtn"), 1001);
    for (CFlashButton* pButton : {&m_btnPre, &m_btnNext}) {
        // The layout can be set again. A unique connection keeps one click from being handled
        // twice.
        connect(pButton, &CFlashButton::btnClicked, this, &CThumbFlowScene::clickBtn, Qt::UniqueConnection);
        connect(pButton, &CFlashButton::flashScroll, this, &CThumbFlowScene::flashScroll, Qt::UniqueConnection);
    }
    if (ItemCount() == 0) {
        m_btnPre.hide();
        m_btnNext.hide();
    }
}

// Brings the items in line with the settings. boItems makes the ring anew, boDistances works out
// the slot distances again, and in either case the painter and the size are handed to the items at
// the end.
void CThumbFlowScene::Rebuild(bool boItems, bool boDistances)
{
    if (boItems) {
        DeleteItems();
        if (m_iItemCount > 0) {
            m_pItems = new CThumbFlowItem*[size_t(m_iItemCount)];
            for (int i = 0; i < m_iItemCount; ++i) {
                m_pItems[i] = new CThumbFlowItem;
                addItem(m_pItems[i]);
            }
            // The spare stays hidden until AnimateBegin places it outside the row.
            m_pItems[m_iItemCount - 1]->hide();
        }
        m_iCenter = 0;
    }
    if (boDistances) {
        // The size can be set before the gaps are. The distances are then worked out when
        // SetFlowLayout brings the gaps.
        if (m_vGaps.isEmpty())
            return;
        m_vDistances.clear();
        // Distances run from middle to middle. With a big width of 400, a small width of 200 and
        // gaps 20 and 10, the first is 200 + 100 + 20 = 320 and the second 200 + 10 = 210.
        m_vDistances.append(m_iBigW / 2 + m_iSmallW / 2 + m_vGaps.at(0));
        for (int j = 1; j < m_vGaps.size(); ++j)
            m_vDistances.append(m_iSmallW + m_vGaps.at(j));
    }
    if (m_pItemPainter && m_pItemPainter->m_pListItem != m_pListItem)
        m_pItemPainter->SetListItem(m_pListItem);
    for (int i = 0; m_pItems && i < m_iItemCount; ++i) {
        m_pItems[i]->SetPainter(m_pItemPainter);
        // Side items get the big size too. They look small only through their scale, so an item
        // can grow into the centre without a change of its geometry.
        m_pItems[i]->SetSize(m_iBigW, m_iBigH);
    }
}

void CThumbFlowScene::SetItemSize(int iBigW, int iBigH, int iSmallW, int iSmallH)
{
    m_iBigW = iBigW;
    m_iBigH = iBigH;
    m_iSmallW = iSmallW;
    m_iSmallH = iSmallH;
    Rebuild(false, true);
}

void CThumbFlowScene::SetListItem(CKvListItem5* pList)
{
    // A null list is ignored here; ShowNoList is the way to empty the scene.
    if (!pList)
        return;
    // One connection of this scene's, however often the list is given.
    if (m_pListItem && m_pListItem != pList)
        disconnect(m_pListItem, SIGNAL(sendReadImageIndex(int)), this, SLOT(itemModify(int)));
    if (m_pListItem != pList) {
        // Another list: nothing of the old one stays in the centre.
        ForgetCentre();
    }
    m_pListItem = pList;
    connect(pList, SIGNAL(sendReadImageIndex(int)), this, SLOT(itemModify(int)), Qt::UniqueConnection);
    // Makes no new items; it only hands the new list to the cell painter and the painter to the
    // items.
    Rebuild(false, false);
    // Shown already: the new list's selected picture comes to the centre.
    if (m_iCurrent < 0 && !views().isEmpty())
        AttachView(views().first());
}

void CThumbFlowScene::ForgetCentre()
{
    // The animator stops before the state is cleared, so no frame is laid out from half of it.
    if (m_pAnimator)
        m_pAnimator->stop();
    m_iStepDir = m_iAnimDir = 0;
    // While this is negative, showNext, showPrevious and showThumb do nothing.
    m_iCurrent = -1;
    m_iTarget = 0;
    // -2 is neither a list index nor the -1 of an empty cell, so no cell takes the big picture for
    // its own.
    m_iBigIndex = -2;
    DropBigPicture();
    DropReadAhead();
    for (int i = 0; m_pItems && i < m_iItemCount; ++i)
        m_pItems[i]->SetIndex(-1);
}

void CThumbFlowScene::ShowNoList()
{
    m_trackTimer.stop();
    m_boTracking = false;
    // Cleared before ForgetCentre and the repaint, so nothing from here on asks the old list.
    m_pListItem = nullptr;
    if (m_pItemPainter)
        m_pItemPainter->SetListItem(nullptr);
    ForgetCentre();
    if (CThumbFlowItem* pSpare = Spare())
        pSpare->hide();
    m_btnPre.hide();
    m_btnNext.hide();
    update(QRectF());
}

void CThumbFlowScene::AttachView(QGraphicsView* pView)
{
    if (!pView)
        return;
    const int W = pView->width();
    const int H = pView->height();
    // Puts scene point 0, 0 in the middle of the view, which is what the slot positions count
    // from. A view 801 wide runs from -400.
    const QRectF rc(-((W - 1) / 2), -((H - 1) / 2), W, H);
    setSceneRect(rc);
    pView->setSceneRect(rc);
    pView->setScene(this);
    // The skin gives the places from the view's top left corner; half the view is taken off to
    // reach the centred coordinates.
    m_btnPre.setPos(m_rcPreBtn.x() - W / 2, m_rcPreBtn.y() - H / 2);
    m_btnNext.setPos(m_rcNextBtn.x() - W / 2, m_rcNextBtn.y() - H / 2);

    // The count is 0 without a list, so the list pointer is set wherever the branch below uses it.
    const int n = ItemCount();
    if (n > 0) {
        // The first selected item goes to the centre, or item 0 when none is selected.
        m_iCurrent = 0;
        for (int i = 0; i < n; ++i) {
            QVariant v;
            if (m_pListItem->GetItemAttribute(i, ITEM_ATTRI_SELECT, &v) && v.toBool()) {
                m_iCurrent = i;
                break;
            }
        }
        m_iTarget = m_iCurrent;
        if (CThumbFlowItem* pCenter = Item(m_iCenter))
            pCenter->SetIndex(m_iCurrent);
    }
    UpdateReadStart();
    if (m_iItemCount > 0 && m_iBigW >= 1 && m_iBigH >= 1 && !m_vDistances.isEmpty()) {
        // Progress 0 is the layout at rest, and this also gives the side items their indices.
        AnimateProgress(0.0);
        if (CThumbFlowItem* pSpare = Spare())
            pSpare->hide();
        if (m_pListItem)
            LoadBigImage(m_iCurrent);
    }
    UpdateFlashBtn();
}

// ---- The ring ----------------------------------------------------------------------

int CThumbFlowScene::ItemCount()
{
    return m_pListItem ? m_pListItem->GetItemCnt() : 0;
}

// Turns a place relative to the centre into an index of the item array, leaving out the spare. The
// remainder of a negative number is negative in C++ and is moved back into range: ring 7, centre
// 2, k -3 gives -1, then 6.
int CThumbFlowScene::GetRingPos(int k) const
{
    const int r = m_iItemCount - 1;
    if (r <= 0)
        return 0;
    int p = (k + m_iCenter) % r;
    if (p < 0)
        p += r;
    return p;
}

// The list item k places from the current one, or -1 when there is none.
int CThumbFlowScene::GetItemIndex(int k)
{
    const int n = ItemCount();
    if (n <= 0)
        return -1;
    const int a = m_iCurrent + k;
    // The list wraps only when it can fill the ring; a shorter one would show the same item twice.
    // With a ring of 7, ten items and current 9, k = 2 gives 11 % 10 = 1. With five items and
    // current 4, k = 1 gives -1.
    if (m_iCircular == 1 && n >= m_iItemCount - 1) {
        int r = a % n;
        if (r < 0)
            r += n;
        return r;
    }
    return a >= 0 && a < n ? a : -1;
}

int CThumbFlowScene::Distance(int j) const
{
    // Slots beyond the configured distances lie on the last one.
    return j >= 0 && j < m_vDistances.size() ? m_vDistances.at(j) : 0;
}

int CThumbFlowScene::SlotX(int m) const
{
    // The sum of the distances up to slot m. With 320 and 210, slot 1 lies at 320 and slot 2 at
    // 530.
    int x = 0;
    for (int j = 0; j < m; ++j)
        x += Distance(j);
    return x;
}

// ---- Layout ------------------------------------------------------------------------

void CThumbFlowScene::PlaceItem(CThumbFlowItem* pItem, double x, double sx, double sy)
{
    pItem->setPos(x, 0);
    pItem->resetTransform();
    pItem->SetScale(sx, sy);
}

void CThumbFlowScene::AnimateProgress(double t)
{
    // The small size as a part of the big one, 200 / 400 = 0.5, since each item has the big size.
    // Without a big size the scale stays at 1.
    const double sx = m_iBigW > 0 ? double(m_iSmallW) / m_iBigW : 1.0;
    const double sy = m_iBigH > 0 ? double(m_iSmallH) / m_iBigH : 1.0;
    LayoutCenter(sx, sy, t);
    LayoutSides(sx, sy, t);
    update(QRectF());
}

void CThumbFlowScene::LayoutCenter(double sx, double sy, double t)
{
    CThumbFlowItem* pCenter = Item(m_iCenter);
    if (!pCenter)
        return;
    // The old centre moves against the step into the first slot and shrinks to the small size on
    // the way. With direction 1 it goes from 0 to -320 as t goes from 0 to 1.
    PlaceItem(pCenter, -m_iAnimDir * t * Distance(0), 1 - (1 - sx) * t, 1 - (1 - sy) * t);
}

void CThumbFlowScene::LayoutSides(double sx, double sy, double t)
{
    const int N = m_iItemCount;
    if (N <= 2 || !m_pItems)
        return;
    const int H = N / 2;
    const int dir = m_iAnimDir;
    for (int a = 1; a <= N - 2; ++a) {
        // Counts through both sides without the centre. For N = 8, a = 1 to 6 gives k = 1, 2, 3,
        // -3, -2, -1.
        const int k = a < H ? a : a + 1 - N;
        const int m = std::abs(k);
        const int s = k > 0 ? 1 : -1;
        // On the side the step comes from, items move inward to slot m - 1; on the other side they
        // move outward to slot m + 1. With direction 1, slot 2 goes from 530 to 320 and slot -1
        // from -320 to -530.
        const int d = dir == s ? Distance(m - 1) : Distance(m);
        CThumbFlowItem* pItem = m_pItems[GetRingPos(k)];
        PlaceItem(pItem, s * SlotX(m) - t * dir * d, sx, sy);
        pItem->setOpacity(1.0);
        pItem->SetIndex(GetItemIndex(k));
    }
    // Has to follow the loop, which gives every side item the small scale and full opacity; the
    // exceptions of a running step are set over that.
    if (dir != 0) {
        CThumbFlowItem* pSpare = m_pItems[N - 1];
        // The spare slides from slot H into slot H - 1 while it fades in.
        pSpare->setPos(dir * SlotX(H) - t * dir * Distance(H - 1), 0);
        pSpare->resetTransform();
        pSpare->setOpacity(t);
        SetSpareIndex();
        // The item that becomes the centre grows as the old centre shrinks, and below, the
        // outermost item on the leaving side fades out.
        m_pItems[GetRingPos(dir)]->SetScale(sx + (1 - sx) * t, sy + (1 - sy) * t);
        m_pItems[GetRingPos(-dir * (H - 1))]->setOpacity(1 - t);
    }
}

// ---- Steps -------------------------------------------------------------------------

void CThumbFlowScene::AnimateBegin()
{
    const int N = m_iItemCount;
    // Without more than N / 2 items the spare would have nothing to show. For N = 8 at least five
    // are needed, and SetSpareIndex keeps the same limit.
    if (m_iAnimDir == 0 || !m_pListItem || N <= 3 || ItemCount() <= N / 2)
        return;
    const double sx = m_iBigW > 0 ? double(m_iSmallW) / m_iBigW : 1.0;
    const double sy = m_iBigH > 0 ? double(m_iSmallH) / m_iBigH : 1.0;
    CThumbFlowItem* pSpare = Spare();
    // Starts one slot beyond the last visible one and fully transparent, so its appearance is not
    // seen.
    pSpare->setPos(m_iAnimDir * SlotX(N / 2), 0);
    pSpare->setOpacity(0.0);
    pSpare->show();
    pSpare->SetScale(sx, sy);
    SetSpareIndex();
}

void CThumbFlowScene::AnimateEnd()
{
    if (!m_pAnimator || m_pAnimator->IsForward()) {
        // Turning the ring moves no item on screen. With a ring of 7 and a step of 1, the item
        // faded out at -3 is now at -4, which is the same as 3, where it replaces the spare.
        m_iCenter = GetRingPos(m_iStepDir);
        m_iCurrent = GetItemIndex(m_iStepDir);
        emit contentChange();
    } else {
        // The step ran back, so ring and current item stay. The way it was going becomes the
        // direction of a further step, if a new target was set meanwhile.
        m_iAnimDir = m_iStepDir;
    }
    UpdateReadStart();
    // Ends the scroll only at the target; otherwise the state is left ready for the next step.
    if (m_iStepDir == m_iAnimDir && m_iCurrent == m_iTarget)
        FinishScroll(m_iCurrent);
}

bool CThumbFlowScene::IsLastStep()
{
    // Asks whether the step now running lands on the target. It counts from m_iCurrent, which
    // changes only when the step ends.
    return m_iTarget == GetItemIndex(m_iStepDir);
}

void CThumbFlowScene::SetSpareIndex()
{
    const int N = m_iItemCount;
    const int H = N / 2;
    const int n = ItemCount();
    if (!m_pListItem || N <= 3 || n <= H)
        return;
    // Normally the spare shows the item at slot H. When a circular list just fills the ring, the
    // photo that leaves at one end is the one that enters at the other: with 7 items, current + 4
    // and current - 3 are the same, so the index is copied from there.
    if (m_iCircular == 0 || n >= N)
        Spare()->SetIndex(GetItemIndex(N * m_iAnimDir / 2));
    else
        Spare()->SetIndex(m_pItems[GetRingPos((1 - H) * m_iAnimDir)]->GetIndex());
}

void CThumbFlowScene::RefreshRingIndex()
{
    const int N = m_iItemCount;
    if (N <= 2 || !m_pItems)
        return;
    const int H = N / 2;
    // Renews only the indices of the side items, not their places, so it can run in the middle of
    // a step.
    for (int a = 1; a <= N - 2; ++a) {
        const int k = a < H ? a : a + 1 - N;
        m_pItems[GetRingPos(k)]->SetIndex(GetItemIndex(k));
    }
}

void CThumbFlowScene::UpdateReadStart()
{
    // Gives the list the item of the leftmost slot, for N = 8 the one at -3. That is -1 when the
    // row begins before the first item.
    if (m_pListItem)
        m_pListItem->SetReadStart(GetItemIndex(1 - m_iItemCount / 2));
}

// ---- Scrolling ---------------------------------------------------------------------

void CThumbFlowScene::ScrollTo(int iIndex)
{
    m_iTarget = iIndex;
    // The timer fires from the event loop, after the direction has been set below. Until then
    // ReadAheadIndex would find no scroll.
    ReadAheadSoon();
    // A running scroll only takes the new target; its direction stays.
    if (!m_pAnimator || m_pAnimator->IsRunning())
        return;
    const int next = GetItemIndex(1);
    const int prev = GetItemIndex(-1);
    const int dn = std::abs(iIndex - next);
    const int dp = std::abs(iIndex - prev);
    if (prev < 0 || dn <= dp)
        m_iStepDir = m_iAnimDir = 1;
    // Comes second so that it wins when both tests hold. On the last item 9 without wrapping,
    // target 0 gives next -1 and prev 8, distances 1 and 8: the first test picks 1 and this one
    // turns it to -1.
    if (next < 0 || dp <= dn)
        m_iStepDir = m_iAnimDir = -1;
    emit scrollBegin();
    if (m_pItemPainter)
        m_pItemPainter->m_boScrolling = true;
    // The old item loses its selection as the scroll starts; FinishScroll selects the one it ends
    // on.
    if (m_pListItem)
        m_pListItem->SetItemAttribute(m_iCurrent, ITEM_ATTRI_SELECT, false);
    m_pAnimator->start();
}

void CThumbFlowScene::showNext()
{
    if (!m_pAnimator || m_iCurrent < 0)
        return;
    if (m_iStepDir == 0) {
        const int n = GetItemIndex(1);
        if (n >= 0)
            ScrollTo(n);
    } else if (m_iStepDir > 0) {
        // m_iCurrent still names the item being left, so the one after the running step is two
        // places on. Further presses within the same step set the same target.
        const int n = GetItemIndex(2);
        if (n >= 0) {
            m_iTarget = n;
            ReadAheadSoon();
        }
    } else {
        // A press against the running step takes it back: the target is the item it started from,
        // and only m_iStepDir turns. m_iAnimDir keeps the side the layout is drawn for until
        // AnimateEnd.
        m_iTarget = m_iCurrent;
        m_pAnimator->turnBack();
        m_iStepDir = -m_iAnimDir;
    }
}

void CThumbFlowScene::showPrevious()
{
    if (!m_pAnimator || m_iCurrent < 0)
        return;
    if (m_iStepDir == 0) {
        const int n = GetItemIndex(-1);
        if (n >= 0)
            ScrollTo(n);
    } else if (m_iStepDir > 0) {
        m_iTarget = m_iCurrent;
        m_pAnimator->turnBack();
        m_iStepDir = -m_iAnimDir;
    } else {
        const int n = GetItemIndex(-2);
        if (n >= 0) {
            m_iTarget = n;
            ReadAheadSoon();
        }
    }
}

void CThumbFlowScene::showThumb(int thumb)
{
    if (!m_pListItem || m_iCurrent < 0)
        return;
    const int last = ItemCount() - 1;
    int target;
    if (thumb >= 0)
        target = qMin(thumb, last);
    else
        target = last <= 0 ? last : 0;
    if (target != m_iCurrent)
        ScrollTo(target);
}

void CThumbFlowScene::FinishScroll(int iIndex)
{
    m_iTarget = iIndex;
    // Cleared before scrollFinish is emitted, so its receivers already find IsSafeWork true, and
    // before UpdateFlashBtn, which chooses by the step direction.
    m_iAnimDir = 0;
    m_iStepDir = 0;
    if (m_pAnimator)
        m_pAnimator->stop();
    emit scrollFinish(m_iCurrent);
    if (CThumbFlowItem* pSpare = Spare())
        pSpare->hide();
    if (m_pListItem) {
        // Must run before the read ahead is dropped, as it takes over that picture. It returns at
        // once when the scroll came back to the picture already loaded.
        LoadBigImage(m_iCurrent);
        m_pListItem->SetItemAttribute(m_iCurrent, ITEM_ATTRI_SELECT, true);
    }
    // What was read ahead for another end of the scroll is of no more use.
    DropReadAhead();
    if (m_pItemPainter)
        m_pItemPainter->m_boScrolling = false;
    m_btnNext.ReleaseBtn();
    m_btnPre.ReleaseBtn();
    UpdateFlashBtn();
}

void CThumbFlowScene::clickBtn(int iBtnId)
{
    if (iBtnId == 1000)
        showPrevious();
    else if (iBtnId == 1001)
        showNext();
}

void CThumbFlowScene::flashScroll(int iBtnId, bool bStart)
{
    if (bStart)
        clickBtn(iBtnId);
}

void CThumbFlowScene::UpdateFlashBtn()
{
    // A button shows when its press would lead somewhere. During a step the button in its
    // direction needs an item two places on, while the other can turn the step back.
    bool boNext, boPre;
    if (m_iStepDir == 0) {
        boNext = GetItemIndex(1) >= 0;
        boPre = GetItemIndex(-1) >= 0;
    } else if (m_iStepDir > 0) {
        boNext = GetItemIndex(2) >= 0;
        boPre = true;
    } else {
        boNext = true;
        boPre = GetItemIndex(-2) >= 0;
    }
    m_btnNext.setVisible(boNext);
    m_btnPre.setVisible(boPre);
}

// ---- The mouse ---------------------------------------------------------------------

bool CThumbFlowScene::IsOverVisibleButton(const QPointF& pos) const
{
    for (const CFlashButton* pButton : {&m_btnPre, &m_btnNext})
        if (pButton->isVisible() && pButton->sceneBoundingRect().contains(pos))
            return true;
    return false;
}

void CThumbFlowScene::mousePressEvent(QGraphicsSceneMouseEvent* pEvent)
{
    m_boBtnPress = false;
    const QPointF pos = pEvent->scenePos();
    if (IsOverVisibleButton(pos)) {
        m_boBtnPress = true;
        QGraphicsScene::mousePressEvent(pEvent);
        return;
    }
    m_dMouseX = m_dLastMouseX = pos.x();
    // Topmost items come first, and the loop ends at the first one hit, so only one picture
    // answers where several overlap.
    const QList<QGraphicsItem*> lst = items(Qt::DescendingOrder);
    for (QGraphicsItem* pItem : lst) {
        if (pItem->type() != CThumbFlowItem::UserType + 2)
            continue;
        const CThumbFlowItem* pFlow = static_cast<const CThumbFlowItem*>(pItem);
        if (!pFlow->HitRect().contains(pos))
            continue;
        // At rest the nearest side items lie exactly at plus and minus Distance(0), so the
        // comparison includes that value. Anything nearer to the middle counts as the centre.
        if (pFlow->pos().x() <= -Distance(0))
            showPrevious();
        else if (pFlow->pos().x() >= Distance(0))
            showNext();
        else if (m_pListItem)
            CenterAction();
        break;
    }
    // From here until the release the timer watches for a drag. A press on a button has returned
    // earlier and starts none.
    m_trackTimer.start(10);
}

void CThumbFlowScene::CenterAction()
{
    QVariant v;
    const bool boKind = m_pListItem->GetItemAttribute(m_iCurrent, ITEM_ATTRI_KIND, &v);
    // An item that is not a file, or has no kind, is entered as a folder. The signal is sent only
    // when the list returns a node.
    if (!boKind || v.toInt() != LIST_ITEM_FILE) {
        tagLIST_ITEM* pNode = m_pListItem->EnterFolder(m_iCurrent);
        if (pNode) {
            emit folderClicked(reinterpret_cast<quintptr>(pNode));
            UpdateFlashBtn();
        }
        return;
    }
    int iCopies = 0;
    if (m_boAutoChangeCopy) {
        QVariant c;
        m_pListItem->GetItemAttribute(m_iCurrent, ITEM_ATTRI_COPIES, &c);
        // An unset value reads as 0. So 0 becomes 1 with a change of +1, 1 becomes 0 with -1, and
        // a higher number such as 3 stays as it is with a change of 0.
        int iValue = c.toInt();
        if (iValue == 0) {
            iValue = 1;
            iCopies = 1;
        } else if (iValue == 1) {
            iValue = 0;
            iCopies = -1;
        }
        m_pListItem->SetItemAttribute(m_iCurrent, ITEM_ATTRI_COPIES, iValue);
    }
    emit itemClicked(m_iCurrent, iCopies);
}

void CThumbFlowScene::mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent)
{
    // Only the place is noted; trackMouse acts on it, so many move events cannot start more steps
    // than the timer allows.
    if (pEvent->buttons() != Qt::NoButton)
        m_dMouseX = pEvent->scenePos().x();
}

void CThumbFlowScene::trackMouse()
{
    // Measured from the place of the last action. A drag from 100 to 140 is 40 and acts once, and
    // 140 is then the new start.
    const bool boMoved = std::abs(m_dMouseX - m_dLastMouseX) > 30;
    bool boAct = false;
    if (!m_boTracking) {
        if (boMoved) {
            m_boTracking = true;
            m_iTrackCount = 3;
            boAct = true;
        }
    } else if (boMoved) {
        // The counter is set to 3 only when tracking starts, so ticks without enough movement add
        // up over the drag until tracking ends.
        boAct = true;
    } else if (--m_iTrackCount <= 0) {
        m_boTracking = false;
    }
    if (!boAct)
        return;
    // The pictures follow the hand: a drag to the right brings in the previous one.
    if (m_dMouseX - m_dLastMouseX > 0)
        showPrevious();
    else
        showNext();
    m_dLastMouseX = m_dMouseX;
}

void CThumbFlowScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent)
{
    // Decided by where the press began, so a drag that starts on a picture and ends over a button
    // is not taken for a click.
    if (m_boBtnPress) {
        if (IsOverVisibleButton(pEvent->scenePos())) {
            m_btnPre.SetReleaseInside(true);
            m_btnNext.SetReleaseInside(true);
            QGraphicsScene::mouseReleaseEvent(pEvent);
            return;
        }
        m_btnPre.SetState(1);
        m_btnNext.SetState(1);
    }
    m_boTracking = false;
    m_trackTimer.stop();
    QGraphicsScene::mouseReleaseEvent(pEvent);
}

// ---- The list's changes ------------------------------------------------------------

void CThumbFlowScene::itemPreChange(int) {}

void CThumbFlowScene::itemAdd(int iItemIndex)
{
    // The first item of an empty scene becomes the current one, is selected and gets its big
    // picture at once.
    if (iItemIndex == 0 && m_iCurrent < 0) {
        m_iCurrent = 0;
        m_iTarget = 0;
        if (CThumbFlowItem* pCenter = Item(m_iCenter))
            pCenter->SetIndex(0);
        if (m_pListItem) {
            m_pListItem->SetItemAttribute(0, ITEM_ATTRI_SELECT, true);
            LoadBigImage(0);
        }
    }
    RefreshRingIndex();
    RefreshBigImage();
    UpdateFlashBtn();
    update(QRectF());
}

void CThumbFlowScene::itemDel(int)
{
    if (!m_pListItem)
        return;
    const int last = ItemCount() - 1;
    // Target and current item are brought back to the last index, which is -1 once the list is
    // empty.
    if (m_iTarget > last)
        m_iTarget = last;
    if (m_iCurrent > last) {
        m_iCurrent = last;
        if (CThumbFlowItem* pCenter = Item(m_iCenter))
            pCenter->SetIndex(m_iCurrent);
    }
    if (m_iTarget == m_iCurrent) {
        FinishScroll(m_iCurrent);
        AnimateProgress(0.0);
        if (CThumbFlowItem* pSpare = Spare())
            pSpare->hide();
    } else {
        RefreshRingIndex();
    }
    // When the current item 3 is deleted, the next photo takes index 3 and LoadBigImage sees no
    // change. Comparing the paths here finds it.
    RefreshBigImage();
    update(QRectF());
}

void CThumbFlowScene::itemModify(int iItemIndex)
{
    // A change of the whole list (a sort, a swap) can put another photo at
    // the current index, as can a change of the current item's file.
    if (iItemIndex < 0 || iItemIndex == m_iCurrent)
        RefreshBigImage();
    for (int i = 0; m_pItems && i < m_iItemCount; ++i) {
        if (m_pItems[i]->GetIndex() == iItemIndex) {
            m_pItems[i]->update();
            return;
        }
    }
}

void CThumbFlowScene::RefreshBigImage()
{
    // Without a loaded index there is no picture that could be out of date.
    if (!m_pListItem || m_iBigIndex < 0)
        return;
    QVariant v;
    const bool boSame = m_iBigIndex == m_iCurrent &&
                        m_pListItem->GetItemAttribute(m_iCurrent, ITEM_ATTRI_PATH, &v) && v.toString() == m_strBigPath;
    if (boSame)
        return;
    // The picture belongs to a photo that is no longer the current one.
    m_iBigIndex = -2;
    DropBigPicture();
    // During a scroll the picture comes when the scroll ends.
    if (m_iStepDir == 0 && m_iCurrent >= 0)
        LoadBigImage(m_iCurrent);
    else if (CThumbFlowItem* pCenter = Item(m_iCenter))
        pCenter->update();
}

// ---- The big picture ---------------------------------------------------------------

QPixmap CThumbFlowScene::ReadBigPicture(const QString& strPath, int w, int h)
{
    if (w < 1 || h < 1)
        return QPixmap();
    QSize full;
    // Decoded at the size it is shown, as the thumbnails are: a JPEG is
    // reduced while it is decoded (to the nearest eighth at or above that
    // size) and brought to the size smoothly, so a photo of many megapixels
    // costs little more than its file's reading.
    const QImage image = kvpictures::ReadPicture(strPath, QSize(w, h), &full, true);
    return FitBigPicture(image, full, w, h);
}

QPixmap CThumbFlowScene::FitBigPicture(const QImage& image, QSize full, int w, int h)
{
    if (image.isNull())
        return QPixmap();
    if (!full.isValid() || full.isEmpty())
        full = image.size();
    // The picture is never made larger than its file. A 6000 x 4000 photo decoded at 1500 x 1000
    // for a box of 800 x 600 becomes 800 x 533, while a 300 x 200 file keeps its size.
    const QSize target(qMin(full.width(), w), qMin(full.height(), h));
    const QSize fit = image.size().scaled(target, Qt::KeepAspectRatio);
    if (fit == image.size())
        return QPixmap::fromImage(image);
    return QPixmap::fromImage(image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void CThumbFlowScene::LoadBigImage(int iIndex)
{
    if (!m_pListItem || iIndex < 0 || iIndex == m_iBigIndex)
        return;
    // Noted before the read and kept if it fails, so an unreadable file is not tried again at
    // every call; the pixmap then stays null.
    m_iBigIndex = iIndex;
    DropBigPicture();
    QVariant v;
    if (m_pListItem->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &v)) {
        m_strBigPath = v.toString();
        // The picture read ahead for this file, finished now, while the file
        // is still what it was; else the file is read now.
        QPixmap pix;
        bool boAhead = false;
        // The tests go from cheap to dear: path and box must match before the rest of the picture
        // is decoded, here without a time limit.
        if (m_pReadAhead && m_pReadAhead->Path() == m_strBigPath && m_pReadAhead->Box() == QSize(m_iBigW, m_iBigH) &&
            m_pReadAhead->Step(QDeadlineTimer(QDeadlineTimer::Forever)) == kvpictures::SteppedJpegRead::State::Done &&
            m_pReadAhead->FileUnchanged()) {
            pix = FitBigPicture(m_pReadAhead->Image(), m_pReadAhead->FullSize(), m_iBigW, m_iBigH);
            boAhead = !pix.isNull();
        }
        if (!boAhead)
            pix = ReadBigPicture(m_strBigPath, m_iBigW, m_iBigH);
        if (!pix.isNull())
            m_pBigPixmap = new QPixmap(pix);
    }
    DropReadAhead();
    if (CThumbFlowItem* pCenter = Item(m_iCenter))
        pCenter->update();
}

// ---- Reading ahead -----------------------------------------------------------------

int CThumbFlowScene::ReadAheadIndex() const
{
    // Nothing is read ahead at rest, nor when the target's picture is already loaded, as after a
    // step that was turned back.
    if (!m_pListItem || m_iStepDir == 0 || m_iTarget < 0 || m_iTarget == m_iBigIndex)
        return -1;
    return m_iTarget;
}

void CThumbFlowScene::ReadAheadSoon()
{
    if (m_pListItem && !m_readAheadTimer.isActive())
        m_readAheadTimer.start();
}

void CThumbFlowScene::ReadAheadStep()
{
    const int iIndex = ReadAheadIndex();
    QVariant v;
    // An index of 0 or more means that there is a list, so the last test can ask it. The timer
    // stops here and ReadAheadSoon starts it again.
    if (iIndex < 0 || m_iBigW < 1 || m_iBigH < 1 || !m_pListItem->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &v)) {
        m_readAheadTimer.stop();
        return;
    }
    const QString strPath = v.toString();
    const QSize box(m_iBigW, m_iBigH);
    // The end of the scroll moved to another photo: its picture instead.
    if (!m_pReadAhead || m_pReadAhead->Path() != strPath || m_pReadAhead->Box() != box)
        m_pReadAhead = std::make_unique<kvpictures::SteppedJpegRead>(strPath, box);
    // One short piece for each timer event, so frames and input get their turn. When the reading
    // is over the timer stops but the reader is kept for LoadBigImage.
    if (m_pReadAhead->Step(QDeadlineTimer(kReadAheadSliceMs, Qt::PreciseTimer)) !=
        kvpictures::SteppedJpegRead::State::Working)
        m_readAheadTimer.stop();
}

void CThumbFlowScene::DropReadAhead()
{
    m_readAheadTimer.stop();
    m_pReadAhead.reset();
}

// The loaded big picture goes, with the file it came from.
void CThumbFlowScene::DropBigPicture()
{
    // The scene owns the pixmap. The pointer is cleared with it because the cell painter reads it
    // at every paint of the loaded index.
    delete m_pBigPixmap;
    m_pBigPixmap = nullptr;
    m_strBigPath.clear();
}
