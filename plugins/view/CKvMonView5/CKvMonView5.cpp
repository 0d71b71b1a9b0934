// The view object: construction, the binding to a scene and its fit, the
// widget operations, the show flags and the repaint slots.

#include "CKvMonView5.h"

#include "CKVIDAutoFit5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QRegion>
#include <QWheelEvent>

// Starts unbound. The pointers are null, so the destructor can delete what was never created and
// SetMonScene() can tell a first binding from a later one. The ruler is hidden, but its size is
// preset to 20.
CKvMonView5::CKvMonView5(void* hDll)
    : QGraphicsView(static_cast<QWidget*>(nullptr)),
      CKvDllBase5(hDll),
      m_bHitCorner(0),
      m_bCornerMargin(12),
      m_bMinSize(108),
      m_pMonScene(nullptr),
      m_bFit(1),
      m_bViewMode(1),
      m_lMargin(8),
      m_brBackground(Qt::white, Qt::SolidPattern),
      m_boShowWorkLayerRect(true),
      m_bEditMode(0),
      m_bSubMode(1),
      m_lEditFlags(0),
      m_fEditValue(0),
      m_pEditParam(nullptr),
      m_boDragging(false),
      m_ptLastScene(0, 0),
      m_pRedEyeRect(nullptr),
      m_pRedEyeCircle(nullptr),
      m_pGarnishParam(nullptr),
      m_pBmpDoc(nullptr),
      m_pCropRect(nullptr),
      m_boAlwaysShowCrop(false),
      m_pCursorSizeFDiag(nullptr),
      m_pCursorSizeVer(nullptr),
      m_pCursorSizeBDiag(nullptr),
      m_pCursorSizeHor(nullptr),
      m_pCursorMove(nullptr),
      m_pCursorRotate(nullptr),
      m_pCursorNormal(nullptr),
      m_pCursorBorder(nullptr),
      m_boShowReferenceLine(false),
      m_boShowAdjustCircle(false),
      m_boShowAdjustLine(false),
      m_bRulerSize(20),
      m_bRulerUnit(0),
      m_boShowRuler(false),
      m_boRotateDrag(false),
      m_boCropMask(false),
      m_brCropMask(),
      m_boUserDefineRefCondition(false),
      m_clUserDefineRefCondition(),
      m_iUserRefLineCount(0),
      m_pUserRefLines(nullptr),
      m_ptRotateFrom(0, 0),
      m_pRotateImage(nullptr),
      m_pAutoFit(nullptr),
      m_boAutoFitFailed(false)
{
    // The overlays are painted whole at every paint, and every paint goes
    // through the view's own drawItems.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setOptimizationFlags(QGraphicsView::IndirectPainting);
}

// Frees what the view owns first, then releases the document, the auto-fit object and last the
// scene, which the base view must have dropped by then.
CKvMonView5::~CKvMonView5()
{
    DeletePParam();
    delete m_pRotateImage;
    m_pRotateImage = nullptr;
    delete m_pCropRect;
    m_pCropRect = nullptr;
    for (QCursor** pp : {&m_pCursorSizeFDiag, &m_pCursorSizeVer, &m_pCursorSizeBDiag, &m_pCursorSizeHor,
                         &m_pCursorMove, &m_pCursorRotate, &m_pCursorNormal, &m_pCursorBorder}) {
        delete *pp;
        *pp = nullptr;
    }
    delete[] m_pUserRefLines;
    m_pUserRefLines = nullptr;
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&m_pBmpDoc);
    tool.ReleaseRZ7Class(&m_pAutoFit);
    // The graphics view lets go of the scene before the scene may go.
    QGraphicsView::setScene(nullptr);
    tool.ReleaseRZ7Class(&m_pMonScene);
    QWidget::setParent(nullptr);
}

// ---- Widget operations --------------------------------------------------------------

void CKvMonView5::setParent(QWidget* parent)
{
    QWidget::setParent(parent);
}

void CKvMonView5::setGeometry(int x, int y, int w, int h)
{
    // Both corners belong to the widget: w + 1 by h + 1 pixels.
    QWidget::setGeometry(QRect(QPoint(x, y), QPoint(x + w, y + h)));
}

// Does not refit: a new frame width enters the scale at the next SetMonScene() with bFit 1.
void CKvMonView5::setFrameStyle(int style)
{
    QFrame::setFrameStyle(style);
}

// Only stores the brush; no repaint is requested here.
void CKvMonView5::setBackgroundBrush(const QBrush& brush)
{
    // Paints the viewport outside the scene; the graphics view's own
    // background brush stays as it is.
    m_brBackground = brush;
}

void CKvMonView5::scale(double sx, double sy)
{
    // Multiplies the current transform, so the zoom lasts until the next fit replaces it. The mask
    // is in widget pixels and must be rebuilt after each zoom to keep following the scene's
    // outline.
    QGraphicsView::scale(sx, sy);
    if (m_bViewMode == KV_VIEW_MASKED)
        setMask(QRegion(mapFromScene(sceneRect()), Qt::OddEvenFill));
}

// ---- Scene binding --------------------------------------------------------------------

int CKvMonView5::SetMonScene(CKvMonScene5* pMonScene, unsigned char bFit, unsigned char bMode, long lMargin)
{
    // Checked before anything changes, so a refused call leaves the binding as it was.
    if (bFit > 1 || bMode > 3)
        return -2;
    CKVTool5 tool;
    if (static_cast<QGraphicsScene*>(pMonScene) != scene())
        QGraphicsView::setScene(pMonScene);
    // Unbinding cuts the scene's signals before the release. The stored fit, mode and margin stay
    // untouched.
    if (!pMonScene) {
        if (m_pMonScene)
            QObject::disconnect(m_pMonScene, nullptr, this, nullptr);
        tool.ReleaseRZ7Class(&m_pMonScene);
        return 1;
    }

    // The new scene is queried before the old one is released. On a refit both are the same
    // object, and this order keeps the view's hold on it throughout.
    pMonScene->QueryClassOnce();
    CKvMonScene5* pOld = m_pMonScene;
    // A refit of the same scene keeps its connections; Qt::UniqueConnection below then prevents a
    // slot from being connected twice and running twice per signal.
    if (pOld && pOld != pMonScene)
        QObject::disconnect(pOld, nullptr, this, nullptr);
    tool.ReleaseRZ7Class(&pOld);

    if (bFit == 1) {
        // Pixels the scene may not use: the margin, the frame on both sides and one more, plus the
        // ruler on both sides when shown. Margin 8, frame 1 and ruler 20 give 8 + 2 + 1 + 40 = 51.
        double dBorder = double(lMargin) + 2.0 * frameWidth() + 1.0;
        if (m_boShowRuler)
            dBorder += 2.0 * m_bRulerSize;
        const QRectF rcScene = pMonScene->sceneRect();
        // An empty scene would divide by zero; it keeps the previous transform.
        if (rcScene.width() != 0 && rcScene.height() != 0) {
            const double sx = (width() - dBorder) / rcScene.width();
            const double sy = (height() - dBorder) / rcScene.height();
            // The smaller factor makes both sides fit. With a border of 51, a widget of 851 x 651
            // and a scene of 1600 x 1000 give 0.5 and 0.6, so 0.5 is used.
            const double s = sy > sx ? sx : sy;
            // Replaces the transform instead of multiplying it, so repeated fits do not add up.
            setTransform(QTransform().scale(s, s), false);
        }
    }

    // Comes after the transform, on which mapFromScene() depends. m_bViewMode still holds the
    // previous mode here, which is how leaving the masked mode is noticed and its mask cleared.
    if (bMode == KV_VIEW_MASKED)
        setMask(QRegion(mapFromScene(sceneRect()), Qt::OddEvenFill));
    else if (m_bViewMode == KV_VIEW_MASKED)
        clearMask();

    m_pMonScene = pMonScene;
    m_bFit = bFit;
    m_bViewMode = bMode;
    m_lMargin = lMargin;

    // The scene's signals are reached by name: its class lives in its own
    // library.
    connect(pMonScene, SIGNAL(WorkingLayerChanged(QRectF)), this, SLOT(SceneWorkingLayerChange(QRectF)),
            Qt::UniqueConnection);
    connect(pMonScene, SIGNAL(ReferenceLineChanged()), this, SLOT(SceneReferenceLineChange()),
            Qt::UniqueConnection);
    connect(pMonScene, SIGNAL(ReferenceConditionChanged()), this, SLOT(SceneReferenceConditionChange()),
            Qt::UniqueConnection);
    connect(pMonScene, SIGNAL(ContentChanged(QRectF)), this, SLOT(SceneContentChange(QRectF)),
            Qt::UniqueConnection);
    return 1;
}

void CKvMonView5::updateSceneRect(QRectF rect)
{
    // The base takes the new rectangle first; SetMonScene() then runs with the stored settings to
    // redo fit and mask for it. The cast requires that any scene attached to this view is a
    // CKvMonScene5.
    QGraphicsView::updateSceneRect(rect);
    SetMonScene(static_cast<CKvMonScene5*>(scene()), m_bFit, m_bViewMode, m_lMargin);
}

// ---- Show flags --------------------------------------------------------------------------

int CKvMonView5::ShowWorkLayerRect(bool boShow)
{
    if (m_boShowWorkLayerRect == boShow)
        return 0;
    m_boShowWorkLayerRect = boShow;
    // Only the working layer's bounds need a repaint. Without a scene or a layer the flag is
    // stored all the same, and the result is still 1.
    if (m_pMonScene && m_pMonScene->GetLayer(0)) {
        QRectF rc;
        if (m_pMonScene->GetLayerBounding(nullptr, &rc) == 1)
            m_pMonScene->update(rc);
    }
    return 1;
}

// Returns 0 without a repaint when the flag already has this value, 1 after a change.
// ShowAdjustLine() and ShowAdjustCircle() follow the same rule.
int CKvMonView5::ShowReferenceLine(bool boShow)
{
    if (m_boShowReferenceLine == boShow)
        return 0;
    m_boShowReferenceLine = boShow;
    viewport()->update();
    return 1;
}

// Returns -2 for a null pointer, as the two other flag getters below do.
int CKvMonView5::GetShowReferenceLine(bool* pboShow)
{
    if (!pboShow)
        return -2;
    *pboShow = m_boShowReferenceLine;
    return 1;
}

int CKvMonView5::ShowAdjustLine(bool boShow)
{
    if (m_boShowAdjustLine == boShow)
        return 0;
    m_boShowAdjustLine = boShow;
    viewport()->update();
    return 1;
}

int CKvMonView5::GetShowAdjustLine(bool* pboShow)
{
    if (!pboShow)
        return -2;
    *pboShow = m_boShowAdjustLine;
    return 1;
}

int CKvMonView5::ShowAdjustCircle(bool boShow)
{
    if (m_boShowAdjustCircle == boShow)
        return 0;
    m_boShowAdjustCircle = boShow;
    viewport()->update();
    return 1;
}

int CKvMonView5::GetShowAdjustCircle(bool* pboShow)
{
    if (!pboShow)
        return -2;
    *pboShow = m_boShowAdjustCircle;
    return 1;
}

int CKvMonView5::SetRuler(bool boShow, unsigned char bRulerSize, unsigned char bUnit)
{
    if (m_boShowRuler == boShow && m_bRulerSize == bRulerSize && m_bRulerUnit == bUnit)
        return 0;
    m_boShowRuler = boShow;
    m_bRulerSize = bRulerSize;
    m_bRulerUnit = bUnit;
    // The ruler takes part in the fit border, so the scene is fitted again: showing one of size 20
    // takes 40 pixels from the width and the height. With m_bFit 0 the scale stays, and just the
    // repaint below shows the change.
    SetMonScene(static_cast<CKvMonScene5*>(scene()), m_bFit, m_bViewMode, m_lMargin);
    viewport()->update();
    return 1;
}

// Each pointer may be null when the caller does not need that value; the result is 1 regardless.
int CKvMonView5::GetRuler(bool* pboShow, unsigned char* pbRulerSize, unsigned char* pbUnit)
{
    if (pboShow)
        *pboShow = m_boShowRuler;
    if (pbRulerSize)
        *pbRulerSize = m_bRulerSize;
    if (pbUnit)
        *pbUnit = m_bRulerUnit;
    return 1;
}

// Copies the lines, so the caller keeps its own array. A null array or a count below 1 removes the
// lines. Unlike the other setters, it does not compare with the old state and repaints on every
// success.
int CKvMonView5::SetUserDefineRefCondition(bool boShow, int iCount, tagKV_RefLine* pRefLine, QColor clColor)
{
    m_boUserDefineRefCondition = boShow;
    m_clUserDefineRefCondition = clColor;
    delete[] m_pUserRefLines;
    m_pUserRefLines = nullptr;
    // The count stays 0 until the new array is filled, so it never promises lines that are not
    // there. When the allocation fails, the flag and colour are already the new ones, the lines
    // are gone and no repaint is requested.
    m_iUserRefLineCount = 0;
    if (pRefLine && iCount > 0) {
        m_pUserRefLines = new (std::nothrow) tagKV_RefLine[iCount];
        if (!m_pUserRefLines)
            return -3;
        for (int i = 0; i < iCount; ++i)
            m_pUserRefLines[i] = pRefLine[i];
        m_iUserRefLineCount = iCount;
    }
    viewport()->update();
    return 1;
}

// ---- Repaint slots -------------------------------------------------------------------

void CKvMonView5::SceneContentChange(QRectF reContent)
{
    // The signal carries scene coordinates; mapFromScene() turns them into viewport pixels at the
    // current zoom and scroll position. In page mode the rectangle is ignored and everything is
    // repainted.
    if (m_bEditMode == KV_EDIT_PAGE)
        viewport()->update();
    else
        viewport()->update(QRegion(mapFromScene(reContent)));
}

void CKvMonView5::SceneWorkingLayerChange(QRectF oldWorkingBounding)
{
    if (!m_pMonScene)
        return;
    if (m_bEditMode == KV_EDIT_PAGE) {
        viewport()->update();
        return;
    }
    // An all-zero rectangle means there was no earlier working layer. Otherwise the old area is
    // repainted to remove what was drawn around the layer there.
    if (!(oldWorkingBounding.x() == 0 && oldWorkingBounding.y() == 0 && oldWorkingBounding.width() == 0 &&
          oldWorkingBounding.height() == 0)) {
        m_pMonScene->update(oldWorkingBounding);
        viewport()->update(QRegion(mapFromScene(oldWorkingBounding)));
    }
    if (m_pMonScene->GetLayer(0)) {
        QRectF rc;
        // The bounds are asked for now, after the change, so this repaints the new place; a result
        // other than 1 leaves rc unused.
        if (m_pMonScene->GetLayerBounding(nullptr, &rc) == 1) {
            m_pMonScene->update(rc);
            viewport()->update(QRegion(mapFromScene(rc)));
        }
    }
}

void CKvMonView5::SceneReferenceLineChange()
{
    // Hidden lines need no repaint: ShowReferenceLine() requests one when they are switched on.
    if (m_boShowReferenceLine)
        viewport()->update();
}

void CKvMonView5::SceneReferenceConditionChange()
{
    // The circle and the line both depend on the condition, so either one being visible is enough.
    if (m_boShowAdjustCircle || m_boShowAdjustLine)
        viewport()->update();
}

// ---- Double click and wheel ------------------------------------------------------

void CKvMonView5::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler is not called, so the scene's items receive no double click; whoever
    // connects to the signal handles it.
    emit MouseDoubleClick(*event);
}

void CKvMonView5::wheelEvent(QWheelEvent* event)
{
    // The wheel does not scroll the view: callers zoom on the signal.
    emit MouseWheel(*event);
}
