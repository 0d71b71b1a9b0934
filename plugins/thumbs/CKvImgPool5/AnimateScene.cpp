/*
 * Turns button presses and timer ticks into movement of the pool's scenes. A held button reports
 * one click and then repeats through its signals until it is released. Each animator owns a timer
 * whose ticks reach its progress slot, which calls back into the scene between AnimateBegin and
 * AnimateEnd. The flow animator keeps the position within a step itself, while the array animator
 * passes on bare ticks and leaves the position to the scene. The scene base holds the two buttons
 * as members and dresses them from the skin.
 */
#include "AnimateScene.h"

#include "PoolSkin.h"
#include "ThumbArrayScene.h"

#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <array>
#include <cmath>

// The QtInfoMsg threshold keeps debug lines off until a logging rule enables them.
Q_LOGGING_CATEGORY(lcPool, "tessel.pool", QtInfoMsg)

// ---- CFlashButton -----------------------------------------------------------------

CFlashButton::CFlashButton(int iBtnId)
    : QObject(nullptr),
      QGraphicsItem(nullptr),
      m_pNormal(nullptr),
      m_pFocus(nullptr),
      m_pDisable(nullptr),
      m_iState(1),
      m_iWidth(0),
      m_iHeight(0),
      m_iBtnId(iBtnId),
      m_boReleaseInside(false),
      m_boEnable(true),
      m_boStop(false)
{
    connect(&m_timer, &QTimer::timeout, this, &CFlashButton::progress);
}

CFlashButton::~CFlashButton()
{
    delete m_pNormal;
    delete m_pFocus;
    delete m_pDisable;
    m_pNormal = m_pFocus = m_pDisable = nullptr;
    m_iState = 1;
    m_iBtnId = 0;
    m_iWidth = m_iHeight = 0;
    m_boEnable = true;
}

void CFlashButton::SetState(int iState)
{
    m_iState = iState;
    update();
}

// A path with no file keeps the picture set earlier. A file that exists but does not load replaces
// it with a null pixmap, which paint skips.
void CFlashButton::SetPixmaps(const QString& strNormal, const QString& strFocus, const QString& strDisable,
                              const QSize& size)
{
    QPixmap** members[3] = {&m_pNormal, &m_pFocus, &m_pDisable};
    const QString* paths[3] = {&strNormal, &strFocus, &strDisable};
    for (int k = 0; k < 3; ++k) {
        if (!QFile::exists(*paths[k]))
            continue;
        QPixmap* pPix = new QPixmap(*paths[k]);
        if (!pPix->isNull())
            *pPix = pPix->scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        delete *members[k];
        *members[k] = pPix;
        // Only a loaded normal picture gives the button its size; until then boundingRect is
        // empty. prepareGeometryChange has to run before the size changes, because the scene still
        // indexes the item by its old rectangle.
        if (k == 0 && !pPix->isNull()) {
            prepareGeometryChange();
            m_iWidth = size.width();
            m_iHeight = size.height();
            update();
        }
    }
}

QRectF CFlashButton::boundingRect() const
{
    return QRectF(0, 0, m_iWidth, m_iHeight);
}

void CFlashButton::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPixmap* pPix = m_iState == 1 ? m_pNormal : m_iState == 2 ? m_pFocus : m_iState == 3 ? m_pDisable : nullptr;
    if (pPix && !pPix->isNull())
        pPainter->drawPixmap(0, 0, *pPix);
}

// btnClicked goes out at once and the first flashScroll(id, true) follows 100 ms later. Accepting
// the event makes this item the mouse grabber, so the release arrives here too.
void CFlashButton::mousePressEvent(QGraphicsSceneMouseEvent* pEvent)
{
    m_boReleaseInside = false;
    if (m_iBtnId != 0 && m_iState != 3) {
        SetState(2);
        emit btnClicked(m_iBtnId);
        m_boStop = false;
        m_timer.start(100);
    }
    pEvent->accept();
}

void CFlashButton::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    ReleaseBtn();
}

// The press cleared m_boReleaseInside, so the button returns to state 1 here only if
// SetReleaseInside(true) was called in between. flashScroll(id, false) is emitted even for a
// disabled button or id 0, so a receiver can get a stop without a start.
void CFlashButton::ReleaseBtn()
{
    if (m_iBtnId != 0 && m_iState != 3 && m_boReleaseInside)
        SetState(1);
    m_boStop = true;
    m_timer.stop();
    emit flashScroll(m_iBtnId, false);
}

void CFlashButton::progress()
{
    if (m_iBtnId != 0 && m_iState != 3 && !m_boStop)
        emit flashScroll(m_iBtnId, true);
}

// ---- CFlowAnimator -----------------------------------------------------------------

CFlowAnimator::CFlowAnimator(CAnimateScene* pScene, QObject* pParent)
    : CAnimator(pScene, pParent), m_iFrame(0), m_boForward(true)
{
    m_iRepeat = 1;
    connect(&m_timer, &QTimer::timeout, this, &CFlowAnimator::progress);
}

const int* CFlowAnimator::SineTable()
{
    // Entry 64 repeats entry 0 through i % 64, so Sine can read T[i + 1] for the last interval, i
    // = 63.
    static const auto table = [] {
        std::array<int, 65> t{};
        for (int i = 0; i < 65; ++i)
            t[size_t(i)] = int(std::floor(1024.0 * std::sin(2.0 * M_PI * (16.0 * (i % 64) + 0.5) / 1024.0)));
        return t;
    }();
    return table.data();
}

// Interpolates linearly between entries 16 angle units apart. For -8: m = 1016, i = 63, T[63] =
// -98, T[64] = 3, and -98 + 101 * 8 / 16 gives -48.
int CFlowAnimator::Sine(int iAngle)
{
    const int* T = SineTable();
    const int m = iAngle & 1023; // two's complement: a negative angle wraps into 0..1023
    const int i = m / 16;
    return T[i] + ((T[i + 1] - T[i]) * (m - 16 * i)) / 16;
}

void CFlowAnimator::start()
{
    if (m_pScene)
        m_pScene->AnimateBegin();
    m_timer.start(30);
}

// Unlike CArrayAnimator::stop, this does not call AnimateEnd; progress does that itself when a
// step completes.
void CFlowAnimator::stop()
{
    m_timer.stop();
    m_iFrame = 0;
}

void CFlowAnimator::progress()
{
    if (!m_pScene)
        return;
    // A whole step is 65536. Before the last step the angle is fixed at 128, so s = 726 and v = 16
    // * 1782 = 28512: the third tick passes the end. In the last step the angle falls from 0 to
    // -256 and v from 16944 to 512, which slows the movement but never halts it.
    int fi = m_pScene->IsLastStep() ? 65536 - m_iFrame : 98304;
    if (!m_boForward)
        fi = m_iFrame;
    const int s = m_pScene->IsTracking() ? 726 : Sine((fi - 65536) / 256);
    const int v = 16 * (1056 + s);
    m_iFrame += m_boForward ? v : -v;
    if (m_iFrame > 65536 || m_iFrame < 0) {
        const bool boBelow = m_iFrame < 0;
        m_iFrame = 0;
        bool boGoOn;
        // A positive m_iRepeat counts the steps left, a negative one repeats without end, and 0
        // stops after the current step. The choice is made before AnimateEnd, so a change to
        // m_iRepeat made there counts only from the next step.
        if (m_iRepeat > 0)
            boGoOn = --m_iRepeat != 0;
        else
            boGoOn = m_iRepeat < 0;
        m_pScene->AnimateEnd();
        if (boGoOn)
            m_pScene->AnimateBegin();
        else
            stop();
        if (boBelow)
            m_boForward = true;
    }
    // This also runs after a finished step, so the scene gets AnimateProgress(0.0) after
    // AnimateEnd.
    m_pScene->AnimateProgress(m_iFrame / 65536.0);
}

// ---- CArrayAnimator ----------------------------------------------------------------

CArrayAnimator::CArrayAnimator(CThumbArrayScene* pScene, QObject* pParent) : CAnimator(pScene, pParent)
{
    m_iRepeat = 0;
    connect(&m_timer, &QTimer::timeout, this, &CArrayAnimator::progress);
}

CArrayAnimator::~CArrayAnimator() = default;

// The tick length is whatever SetInterval stored; an untouched QTimer has interval 0 and fires on
// each pass of the event loop.
void CArrayAnimator::start()
{
    if (!m_pScene)
        return;
    m_pScene->AnimateBegin();
    m_timer.start();
}

void CArrayAnimator::stop()
{
    m_timer.stop();
    if (m_pScene)
        m_pScene->AnimateEnd();
}

// The 0.0 carries no position; the scene has to count the ticks itself.
void CArrayAnimator::progress()
{
    if (m_pScene)
        m_pScene->AnimateProgress(0.0);
}

// ---- CAnimateScene -----------------------------------------------------------------

CAnimateScene::CAnimateScene(QObject* pParent)
    : QGraphicsScene(pParent),
      m_boAutoChangeCopy(false),
      m_pAnimator(nullptr),
      m_pListItem(nullptr),
      m_pItemPainter(nullptr),
      m_btnPre(0),
      m_btnNext(0),
      m_boBtnPress(false),
      m_boDoubleClick(false)
{
}

CAnimateScene::~CAnimateScene()
{
    // The buttons are members: the scene must not delete them with its items.
    if (m_btnNext.scene() == this)
        removeItem(&m_btnNext);
    if (m_btnPre.scene() == this)
        removeItem(&m_btnPre);
}

// Can be called again to change the skin: pictures, place and opacity are replaced, and addItem
// runs only if the button is not in this scene yet. The size of "pos" scales the pictures, and an
// alpha of 255 means fully opaque.
QRect CAnimateScene::SetUpFlashButton(CFlashButton* pButton, const QString& strSkinDir, const QString& strSection,
                                      int iBtnId)
{
    const QString& strFile = poolskin::FileName();
    const QString strSep = QStringLiteral("/");
    const QRect rc = ReadSkinRect(strSkinDir, strFile, strSection, QStringLiteral("pos"));
    const QSize size(rc.width(), rc.height());
    auto picture = [&](const QString& strKey) {
        return strSkinDir + strSep + ReadSkinString(strSkinDir, strFile, strSection, strKey);
    };
    pButton->SetPixmaps(picture(QStringLiteral("normal")), picture(QStringLiteral("focus")),
                        picture(QStringLiteral("disable")), size);
    pButton->SetBtnId(iBtnId);
    pButton->setPos(rc.topLeft());
    pButton->setOpacity(ReadSkinInt(strSkinDir, strFile, strSection, QStringLiteral("alpha")) / 255.0);
    pButton->setZValue(20);
    if (pButton->scene() != this)
        addItem(pButton);
    return rc;
}
