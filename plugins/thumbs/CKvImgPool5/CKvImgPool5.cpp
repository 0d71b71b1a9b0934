/*
 * Builds one scene per requested show style, gives each scene its own animator and painter, and
 * keeps them in a map keyed by the style bit, with at most one scene attached to the view at a
 * time. Initial has to succeed before the list and paging calls have a scene to act on, and
 * SetListItem then hands one referenced list to every scene, so a style switch needs no reload.
 * Calls from the owner go through ShownScene, which first runs any pending rebuild, and scene
 * signals are forwarded to the owner. The extra scroll bar and the grid drive each other, with
 * m_iScrollValue stopping the echo between them.
 */
#include "CKvImgPool5.h"

#include "CKvListItem5.h"
#include "IndexCustomScenes.h"
#include "KVTool5.h"
#include "MessageSink.h"
#include "PoolSkin.h"
#include "ThumbFlowScene.h"

#include <QLoggingCategory>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QScrollBar>
#include <QVariant>

#include <cstring>

namespace {

// The cast gives null for a null scene as well as for a scene of another class, so callers can
// pass ShownScene() straight in and test only the result. Classes derived from CThumbArrayScene
// pass too.
CThumbArrayScene* AsGrid(CAnimateScene* pScene)
{
    return qobject_cast<CThumbArrayScene*>(pScene);
}

CThumbFlowScene* AsFlow(CAnimateScene* pScene)
{
    return qobject_cast<CThumbFlowScene*>(pScene);
}

} // namespace

// The view starts without a parent and without scenes. Initial supplies both, and until then
// ShownScene() returns null and most operations answer false, 0 or -1.
CKvImgPool5::CKvImgPool5(void* hDll)
    : QGraphicsView(static_cast<QWidget*>(nullptr)),
      CKvDllBase5(hDll),
      m_pListItem(nullptr),
      m_pScrollBar(nullptr),
      m_iScrollValue(0),
      m_iPageCells(0),
      m_iScrollStep(0)
{
    std::memset(&m_stThumbArea, 0, sizeof(m_stThumbArea));
    ReleaseAll();
}

CKvImgPool5::~CKvImgPool5()
{
    // ReleaseAll leaves the bar alone, because Initial calls ReleaseAll too and creates a bar only
    // when there is none. The destructor is therefore the place that deletes it.
    delete m_pScrollBar;
    m_pScrollBar = nullptr;
    ReleaseAll();
}

// Runs the scene's pending rebuild before handing it out, so that page numbers, cell positions and
// hit tests are taken from the current layout. The function is const but can change the scene. It
// returns null when no scene is attached.
CAnimateScene* CKvImgPool5::ShownScene() const
{
    CAnimateScene* pScene = qobject_cast<CAnimateScene*>(scene());
    if (pScene)
        pScene->FlushRebuild();
    return pScene;
}

// Returns the view to its state before Initial and can run repeatedly, as each step copes with an
// empty map or a null list. The constructor, the destructor and Initial all rely on that.
void CKvImgPool5::ReleaseAll()
{
    std::memset(&m_stThumbArea, 0, sizeof(m_stThumbArea));
    // The view lets go of its scene before the loop deletes it, so it never paints or sends events
    // to a scene being torn down.
    if (!m_mapScenes.isEmpty())
        setScene(nullptr);
    for (CAnimateScene* pScene : std::as_const(m_mapScenes)) {
        // The pointers are cleared as soon as their objects are gone, so nothing that runs while
        // the scene is deleted can follow them.
        delete pScene->m_pItemPainter;
        pScene->m_pItemPainter = nullptr;
        delete pScene->m_pAnimator;
        pScene->m_pAnimator = nullptr;
        delete pScene;
    }
    m_mapScenes.clear();
    if (m_pListItem) {
        // The map is already empty here, so DisconnectList only cuts the view's own connections.
        // Those of the scenes ended when the scenes were deleted.
        DisconnectList(m_pListItem);
        CKVTool5().ReleaseRZ7Class(&m_pListItem);
    }
    m_pListItem = nullptr;
    m_lstSelIndex.clear();
    m_strSkinDir = QString();
}

// Returns false before touching anything when the record or the sizes are unacceptable, so a
// refused call leaves an earlier setup running. A successful call also drops the list, so
// SetListItem has to follow it.
bool CKvImgPool5::Initial(tagTHUMB_AREA_TYPE_1* pArea, const QString& strSkinDir, QWidget* pParent,
                          const QPoint& pos, const QSize& size)
{
    // The dwSize comparison refuses a record built with another layout, whose later fields would
    // otherwise be read from the wrong offsets.
    if (!pArea || pArea->dwCheck <= 2 || pArea->dwSize != THUMB_AREA_TYPE_1_SIZE || !pParent ||
        size.width() < 16 || size.height() < 16)
        return false;
    // ReleaseAll zeroes m_stThumbArea, so pArea must be the owner's own record and not the pointer
    // returned by GetThumbAreaType.
    ReleaseAll();
    m_strSkinDir = strSkinDir;
    // InitItemPainter reads this copy and not pArea, so it has to be filled before the first
    // painter is set up.
    m_stThumbArea = *pArea;
    if ((pArea->byShowStyles & 0x0F) == 0)
        pArea->byShowStyles = POOL_STYLE_GRID;

    // The view's size is the one the scenes lay themselves out for.
    resize(size);
    const QString& strFile = poolskin::FileName();

    // The animator and painter are in place before the scene is entered in the map, since the code
    // that walks the map reaches painters through their scene. The key is a single style bit,
    // which is what ChangeShowStyle looks up.
    auto addScene = [this](int iBit, CAnimateScene* pScene, CAnimator* pAnimator, CItemPainter* pPainter) {
        pScene->m_pAnimator = pAnimator;
        pScene->m_pItemPainter = pPainter;
        InitSceneSignal(pScene);
        m_mapScenes.insert(iBit, pScene);
    };

    if (pArea->byShowStyles & POOL_STYLE_GRID) {
        CThumbArrayScene* pScene = new CThumbArrayScene(this);
        CItemPainter* pPainter = new CItemPainter;
        addScene(POOL_STYLE_GRID, pScene, new CArrayAnimator(pScene, nullptr), pPainter);
        poolskin::ReadColor(m_strSkinDir, QStringLiteral("PainterItem"), QStringLiteral("CopyColorSelect"),
                            &pPainter->m_clrCopiesSel);
        poolskin::ReadColor(m_strSkinDir, QStringLiteral("PainterItem"), QStringLiteral("CopyColorNoSelect"),
                            &pPainter->m_clrCopiesNoSel);
        InitItemPainter(pPainter, 1);
        pScene->SetThumbArea(pArea, size, strSkinDir);
        // Only the grid gets this bar, and only when the skin value is not zero. Its range stays
        // at 0 until itemAdd knows the item count.
        if (!m_pScrollBar &&
            ReadSkinInt(m_strSkinDir, strFile, QStringLiteral("ExtraScrollBar"), QStringLiteral("UpLeftOrBottomRight"))) {
            m_pScrollBar = new QScrollBar(this);
            connect(m_pScrollBar, &QScrollBar::valueChanged, this, &CKvImgPool5::scrollValueChange);
            m_pScrollBar->setMaximum(0);
            m_iScrollValue = 0;
            if (!pArea->byVertical) {
                m_pScrollBar->setOrientation(Qt::Horizontal);
                m_pScrollBar->setGeometry(0, 0, size.width(), 30);
                m_pScrollBar->setStyleSheet(QStringLiteral(
                    "QScrollBar:horizontal {border: 1px solid grey; background: #FFAC75; height: 30px; margin: 0px "
                    "0px 0px 0px; padding-left:30px; padding-right:30px;}"));
                // One bar position moves the page by one line of cells across the scroll
                // direction. A bar lying horizontally steps by a column of wCellsDown cells, a
                // vertical one by a row of wCellsAcross cells. With 5 across and 4 down, the steps
                // are 4 and 5 and a page holds 20 cells.
                m_iScrollStep = pArea->wCellsDown;
            } else {
                m_pScrollBar->setOrientation(Qt::Vertical);
                m_pScrollBar->setGeometry(0, 0, 30, size.height());
                m_iScrollStep = pArea->wCellsAcross;
            }
            m_iPageCells = pArea->wCellsAcross * pArea->wCellsDown;
        }
    }
    if (pArea->byShowStyles & POOL_STYLE_CUSTOM) {
        CThumbCustomScene* pScene = new CThumbCustomScene(this);
        CThumbCustomPainter* pPainter = new CThumbCustomPainter;
        // The owner is the same for every cell, so it is set once here. This painter and the index
        // painter do not go through InitItemPainter, so the name, font and skin settings made
        // there do not reach them.
        pPainter->m_drawInfo.pOwner = this;
        addScene(POOL_STYLE_CUSTOM, pScene, new CArrayAnimator(pScene, nullptr), pPainter);
        connect(pPainter, &CThumbCustomPainter::customDraw, this, &CKvImgPool5::customDraw);
        connect(pScene, &CThumbCustomScene::mouseMove, this, &CKvImgPool5::mouseMove);
        connect(pScene, &CThumbCustomScene::itemPress, this, &CKvImgPool5::itemPress);
        connect(pScene, &CThumbCustomScene::itemDoubleClick, this, &CKvImgPool5::itemDoubleClick);
        connect(pScene, &CThumbCustomScene::itemContextMenu, this, &CKvImgPool5::itemContextMenu);
        pScene->SetThumbArea(pArea, size, strSkinDir);
    }
    if (pArea->byShowStyles & POOL_STYLE_INDEX) {
        CThumbIndexScene* pScene = new CThumbIndexScene(this);
        addScene(POOL_STYLE_INDEX, pScene, new CArrayAnimator(pScene, nullptr), new CThumbIndexPainter);
        pScene->SetThumbArea(pArea, size, strSkinDir);
    }
    if (pArea->byShowStyles & POOL_STYLE_FLOW) {
        CThumbFlowScene* pScene = new CThumbFlowScene(this);
        CFlowAnimator* pAnimator = new CFlowAnimator(pScene, nullptr);
        pAnimator->m_iRepeat = -1;
        CFlowItemPainter* pPainter = new CFlowItemPainter;
        pPainter->m_boNoCropShade = true;
        addScene(POOL_STYLE_FLOW, pScene, pAnimator, pPainter);
        pScene->SetSkinDir(strSkinDir);
        pScene->SetCircular((pArea->byScrollFlags & SCROLL_NO_WRAP) ? 0 : 1);
        pPainter->SetFlowScene(pScene);
        InitItemPainter(pPainter, 2);
        const QString strFlow = QStringLiteral("FixPicflowThumbPos");
        const QRect t0 = ReadSkinRect(m_strSkinDir, strFile, strFlow, QStringLiteral("t0"));
        const QRect t1 = ReadSkinRect(m_strSkinDir, strFile, strFlow, QStringLiteral("t1"));
        pScene->SetFlowLayout(3, QVector<int>{t0.x(), t1.x()});
        const QRect big = ReadSkinRect(m_strSkinDir, strFile, strFlow, QStringLiteral("bigsize"));
        const QRect small = ReadSkinRect(m_strSkinDir, strFile, strFlow, QStringLiteral("smallsize"));
        // Each measure falls back separately: a skin rectangle with x 300 and y 0 for bigsize
        // gives 300 and 400. Only x and y are used, although the value is read as a rectangle.
        auto orDefault = [](int v, int iDefault) { return v == 0 ? iDefault : v; };
        pScene->SetItemSize(orDefault(big.x(), 400), orDefault(big.y(), 400), orDefault(small.x(), 120),
                            orDefault(small.y(), 120));
    }

    // Qt hides a widget that gets a new parent and moves it to the parent's origin, so the
    // geometry and show() have to come after this call.
    setParent(pParent);
    setGeometry(QRect(pos, size));
    show();
    if (pArea->byShowStyle == 0)
        pArea->byShowStyle = POOL_STYLE_GRID;

    // With several scenes byShowStyle must match one built style exactly, otherwise none is
    // attached. With a single scene it is ignored. For example, byShowStyles 5 with byShowStyle 4
    // opens the index sheets, while byShowStyles 8 opens the custom cells even though byShowStyle
    // has just defaulted to 1.
    CAnimateScene* pShow = nullptr;
    if (m_mapScenes.size() >= 2)
        pShow = m_mapScenes.value(pArea->byShowStyle, nullptr);
    else if (m_mapScenes.size() == 1)
        pShow = m_mapScenes.first();
    if (pShow)
        pShow->AttachView(this);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without a frame and scroll bars the viewport covers the whole view, so
    // nothing beneath the view shows. Saying so keeps a repaint of the
    // viewport from repainting the parent (and any widget under the view)
    // whenever a child above the viewport, the extra scroll bar, is dirty
    // too, as it is after every scroll by the bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The class is tested by name, so no OpenGL widget header is needed here. Once set as the
    // viewport, the widget belongs to the view, which deletes it.
    if (pArea->pGLViewport && pArea->pGLViewport->inherits("QOpenGLWidget")) {
        setCacheMode(QGraphicsView::CacheNone);
        setViewport(pArea->pGLViewport);
    }
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setRenderHints(QPainter::SmoothPixmapTransform);
    return true;
}

// Qt runs receivers in the order they were connected, so the owner hears scrollBegin and
// scrollFinish before the view's own slots run.
void CKvImgPool5::InitSceneSignal(CAnimateScene* pScene)
{
    if (!pScene)
        return;
    connect(pScene, &CAnimateScene::scrollBegin, this, &CKvImgPool5::scrollBegin);
    connect(pScene, &CAnimateScene::scrollBegin, this, &CKvImgPool5::slScrollBegin);
    connect(pScene, &CAnimateScene::scrollFinish, this, &CKvImgPool5::scrollFinish);
    // This end of a scroll reaches the owner through the same signal, but it is not connected to
    // slScrollFinish and so does not set the bar.
    connect(pScene, &CAnimateScene::scrollFinishByScroll, this, &CKvImgPool5::scrollFinish);
    connect(pScene, &CAnimateScene::scrollFinish, this, &CKvImgPool5::slScrollFinish);
    connect(pScene, &CAnimateScene::contentChange, this, &CKvImgPool5::contentChange);
    connect(pScene, &CAnimateScene::itemClicked, this, &CKvImgPool5::itemClicked);
    connect(pScene, &CAnimateScene::folderClicked, this, &CKvImgPool5::folderClicked);
    connect(pScene, &CAnimateScene::turnBegin, this, &CKvImgPool5::turnBegin);
    connect(pScene, &CAnimateScene::scrollChange, this, &CKvImgPool5::slScrollChange);
}

// Copies the owner's settings and the skin's values into one painter, so m_stThumbArea and
// m_strSkinDir must be set first. Bit 2 of chKind selects the big font sizes, name colour and mark
// picture; Initial passes 1 for the grid and 2 for the flow style.
void CKvImgPool5::InitItemPainter(void* pPainterArg, unsigned char chKind)
{
    CItemPainter* pPainter = static_cast<CItemPainter*>(pPainterArg);
    if (!pPainter)
        return;
    const tagTHUMB_AREA_TYPE_1& a = m_stThumbArea;
    const bool boBig = (chKind & 2) != 0;
    pPainter->m_boShowIndex = a.byShowIndex != 0;
    // Any non-zero flag turns the name on, and the single bits then refine it. A value of 6 sets
    // both m_boNameAndExt and m_boFullPath, while 16 sets neither but still shows a name.
    pPainter->m_boShowName = a.byNameFlags != 0;
    pPainter->m_boShowCopies = a.byShowCopies != 0;
    pPainter->m_boNoFrame = a.byNoFrame != 0;
    pPainter->m_boNameAndExt = (a.byNameFlags & 2) != 0;
    pPainter->m_boFullPath = (a.byNameFlags & 4) != 0;
    pPainter->m_iNameFlags = a.byNameFlags;
    pPainter->m_iPictureArea = a.byPictureArea;
    pPainter->m_boGLViewport = a.pGLViewport != nullptr;

    const QString& strDir = m_strSkinDir;
    const QString& strFile = poolskin::FileName();
    const QString strItem = QStringLiteral("PainterItem");
    const QString strThumb = QStringLiteral("SkinThumbBK");
    const int iNameSize =
        ReadSkinInt(strDir, strFile, strItem, boBig ? QStringLiteral("FileNameFontBigSize") : QStringLiteral("FileNameFontNormalSize"));
    // A size of zero or less from the skin leaves the painter's own size in force.
    if (iNameSize > 0)
        pPainter->m_iNameFontSize = iNameSize;
    const int iCopiesSize =
        ReadSkinInt(strDir, strFile, strItem, boBig ? QStringLiteral("CopiesFontBigSize") : QStringLiteral("CopiesFontNormalSize"));
    if (iCopiesSize > 0)
        pPainter->m_iCopiesFontSize = iCopiesSize;
    poolskin::ReadColor(strDir, strItem, boBig ? QStringLiteral("FileNameBigColor") : QStringLiteral("FileNameColor"),
                        &pPainter->m_clrName);

    const QSize cell(a.dwCellWidth, a.dwCellHeight);
    // Scales the picture to the full cell once, without keeping its proportions, so that painting
    // need not stretch it. A picture that cannot be read leaves the target as it was.
    auto cellPicture = [&](const QString& strKey, QPixmap* pTarget) {
        const QPixmap pix = poolskin::ReadPicture(strDir, strThumb, strKey);
        if (!pix.isNull())
            *pTarget = pix.scaled(cell, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    cellPicture(QStringLiteral("DefaultThumb"), &pPainter->m_pixDefault);
    cellPicture(QStringLiteral("DefaultFolderThumb"), &pPainter->m_pixFolder);
    cellPicture(QStringLiteral("DefaultUPThumb"), &pPainter->m_pixUpFolder);

    const QString strMark = strDir + (boBig ? QStringLiteral("/BigIP.png") : QStringLiteral("/IP.png"));
    if (QFile::exists(strMark))
        pPainter->m_pixMarkPic = QPixmap(strMark);
    const QString strCopies = strDir + QStringLiteral("/Mark.png");
    if (QFile::exists(strCopies)) {
        const QPixmap pix(strCopies);
        if (!pix.isNull())
            pPainter->m_pixCopiesPic = pix;
    }
    const QPixmap poor = poolskin::ReadPicture(strDir, strThumb, QStringLiteral("PoorImageMark"));
    if (!poor.isNull())
        pPainter->m_pixPoorMark = poor;
    const QPixmap back = poolskin::ReadPicture(strDir, strThumb, QStringLiteral("Background"));
    // This uses the view's current size, which is why Initial resizes the view before it sets up
    // the painters.
    if (!back.isNull())
        m_pixBackground = back.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    pPainter->m_rcPoorMark = ReadSkinRect(strDir, strFile, strThumb, QStringLiteral("PoorImageMarkPos"));
}

// Hands out the live record, not a copy. The painters took their settings from it during Initial,
// so writing to it later does not change them.
tagTHUMB_AREA_TYPE_1* CKvImgPool5::GetThumbAreaType()
{
    return &m_stThumbArea;
}

// Rebuilds the index list that GetCrrntSelIndex reads, in ascending order, and returns its length.
// With items 2 and 5 selected it returns 2, and GetCrrntSelIndex(1) then gives 5. It returns -1
// when no scene is shown and 0 when there is no list.
int CKvImgPool5::GetSelItemCnt()
{
    if (!ShownScene())
        return -1;
    m_lstSelIndex.clear();
    if (!m_pListItem)
        return 0;
    // Asked for every cell a page paints: the list gives the selection flag
    // as an int, read here without a type conversion.
    const int n = m_pListItem->GetItemCnt();
    for (int i = 0; i < n; ++i) {
        QVariant v;
        if (m_pListItem->GetItemAttribute(i, ITEM_ATTRI_SELECT, &v) &&
            (v.typeId() == QMetaType::Int ? v.toInt() != 0 : v.toBool()))
            m_lstSelIndex.append(i);
    }
    return int(m_lstSelIndex.size());
}

// Reads the snapshot of the last GetSelItemCnt call, so selection changes made since then do not
// appear until the items are counted again. A position outside the snapshot gives -1.
int CKvImgPool5::GetCrrntSelIndex(long n) const
{
    if (!scene() || n < 0 || n >= m_lstSelIndex.size())
        return -1;
    return m_lstSelIndex.at(int(n));
}

CKvListItem5* CKvImgPool5::GetListItem()
{
    return m_pListItem;
}

// The meaning depends on the style: the grid gives the first cell's index, the flow style its
// current number, and other scenes or no scene give 0.
int CKvImgPool5::GetFirstCellndex()
{
    CAnimateScene* pScene = ShownScene();
    if (CThumbArrayScene* pGrid = AsGrid(pScene))
        return pGrid->GetFirstIndex();
    if (CThumbFlowScene* pFlow = AsFlow(pScene))
        return pFlow->GetCurrentNo();
    return 0;
}

// Can be called again for the same list: Qt::UniqueConnection refuses a duplicate, which would
// otherwise run every slot twice per change. Scenes that are not shown are connected too, so they
// follow the list while hidden.
void CKvImgPool5::ConnectList(CKvListItem5* pList)
{
    for (CAnimateScene* pScene : std::as_const(m_mapScenes)) {
        connect(pList, SIGNAL(itemPreChange(int)), pScene, SLOT(itemPreChange(int)), Qt::UniqueConnection);
        connect(pList, SIGNAL(itemAdd(int)), pScene, SLOT(itemAdd(int)), Qt::UniqueConnection);
        connect(pList, SIGNAL(itemDel(int)), pScene, SLOT(itemDel(int)), Qt::UniqueConnection);
        connect(pList, SIGNAL(itemModify(int)), pScene, SLOT(itemModify(int)), Qt::UniqueConnection);
    }
    connect(pList, SIGNAL(itemAdd(int)), this, SLOT(itemAdd(int)), Qt::UniqueConnection);
}

void CKvImgPool5::DisconnectList(CKvListItem5* pList)
{
    // Only this view's and its scenes' connections: other receivers of the
    // list (the work, another pool) keep theirs.
    // The scenes and painters forget the list, which may go right after.
    for (CAnimateScene* pScene : std::as_const(m_mapScenes)) {
        disconnect(pList, nullptr, pScene, nullptr);
        pScene->m_pListItem = nullptr;
        if (pScene->m_pItemPainter)
            pScene->m_pItemPainter->SetListItem(nullptr);
    }
    disconnect(pList, nullptr, this, nullptr);
}

// The pool holds one reference to its list, taken here and given back when the list is replaced,
// removed or released with the view. A result of false means that the pool now holds no list,
// whether null was passed or the reference was refused.
bool CKvImgPool5::SetListItem(CKvListItem5* pList)
{
    if (!pList) {
        // Nothing shown any more: every scene forgets the list.
        if (m_pListItem) {
            DisconnectList(m_pListItem);
            for (CAnimateScene* pScene : std::as_const(m_mapScenes))
                pScene->ShowNoList();
            CKVTool5().ReleaseRZ7Class(&m_pListItem);
            m_pListItem = nullptr;
            m_lstSelIndex.clear();
        }
        return false;
    }
    // No second reference is taken for a list already held, because only one is given back later.
    if (pList == m_pListItem) {
        ConnectList(pList);
        return true;
    }
    // The new reference first: the old list may be the last holder of a
    // library the new one shares.
    CKvListItem5* pOld = m_pListItem;
    const bool boTaken = pList->QueryClassOnce();
    if (pOld) {
        DisconnectList(pOld);
        CKVTool5().ReleaseRZ7Class(&pOld);
    }
    m_pListItem = nullptr;
    if (!boTaken)
        return false;
    m_pListItem = pList;
    for (CAnimateScene* pScene : std::as_const(m_mapScenes))
        pScene->SetListItem(pList);
    ConnectList(pList);
    // A list that already holds items sets the scroll bar's range too.
    itemAdd(-1);
    return true;
}

bool CKvImgPool5::AppendListItem(CKvListItem5* pOther)
{
    if (!pOther || !ShownScene())
        return false;
    // Without a list of its own the pool shares pOther itself, with a reference, instead of
    // appending to anything.
    if (!m_pListItem)
        return SetListItem(pOther);
    const bool boDone = m_pListItem->AppendList(pOther);
    if (boDone) {
        // The scenes get the same list again so that they take in the appended items, and itemAdd
        // then widens the scroll bar's range.
        for (CAnimateScene* pScene : std::as_const(m_mapScenes))
            pScene->SetListItem(m_pListItem);
        itemAdd(-1);
    }
    return boDone;
}

int CKvImgPool5::GetTtlPageNumbers()
{
    CAnimateScene* pScene = ShownScene();
    return pScene ? pScene->GetTtlPageNumbers() : 0;
}

// The grid counts pages from 1 and gives 0 for a missing or empty list, so its internal page 0 is
// reported as 1. The flow style passes on its current number unchanged.
int CKvImgPool5::GetCurrentPageNo()
{
    CAnimateScene* pScene = ShownScene();
    if (CThumbArrayScene* pGrid = AsGrid(pScene))
        return m_pListItem && m_pListItem->GetItemCnt() > 0 ? pGrid->GetCurPage() + 1 : 0;
    if (CThumbFlowScene* pFlow = AsFlow(pScene))
        return pFlow->GetCurrentNo();
    return 0;
}

bool CKvImgPool5::IsSafeWork()
{
    CAnimateScene* pScene = ShownScene();
    return pScene ? pScene->IsSafeWork() : false;
}

// The style must be exactly one built bit that is not already showing; a combination such as 3
// finds no scene and gives false.
bool CKvImgPool5::ChangeShowStyle(signed char chStyle)
{
    CAnimateScene* pScene = m_mapScenes.value(int(chStyle), nullptr);
    if (!pScene || pScene == scene())
        return false;
    // GetSelItemCnt counts afresh and gives -1 when nothing is shown, so that case is refused
    // along with none or several selected.
    if ((chStyle & POOL_STYLE_FLOW) && GetSelItemCnt() != 1) {
        tessel::ShowMessage(tessel::MessageKind::Information, QStringLiteral("warning"),
                            QStringLiteral("In pictureflow mode must be selected only one item"));
        return false;
    }
    pScene->AttachView(this);
    return true;
}

// Both ends are included: 3 to 5 sets three items. The whole range is checked before the first
// change, so a bad end changes nothing. A first index above the last changes nothing either but
// still returns true. It works only while the grid is the scene shown.
bool CKvImgPool5::SetItemSelectState(long lFirst, long lLast, bool boSelect)
{
    CAnimateScene* pScene = ShownScene();
    if (!pScene || !m_pListItem || lFirst < 0 || lLast >= m_pListItem->GetItemCnt() ||
        pScene != m_mapScenes.value(POOL_STYLE_GRID, nullptr))
        return false;
    for (long i = lFirst; i <= lLast; ++i)
        m_pListItem->SetItemAttribute(int(i), ITEM_ATTRI_SELECT, boSelect);
    // An empty rectangle tells QGraphicsScene to update the whole scene.
    pScene->update(QRectF());
    return true;
}

bool CKvImgPool5::RepaintItems(int, int)
{
    CAnimateScene* pScene = ShownScene();
    if (!pScene)
        return false;
    pScene->RepaintItems();
    return true;
}

bool CKvImgPool5::Redraw(bool boNow)
{
    CAnimateScene* pScene = ShownScene();
    if (!pScene)
        return false;
    // repaint() paints before it returns, whereas update() only schedules a paint for the event
    // loop.
    if (boNow && viewport())
        viewport()->repaint();
    else
        pScene->update(QRectF());
    return true;
}

bool CKvImgPool5::Redraw(int iFirst, int iLast)
{
    CAnimateScene* pScene = ShownScene();
    if (!pScene)
        return false;
    pScene->Redraw(iFirst, iLast);
    return true;
}

bool CKvImgPool5::Turn(bool boForward)
{
    CThumbArrayScene* pGrid = AsGrid(ShownScene());
    return pGrid ? pGrid->TurnPage(boForward) : false;
}

// The argument type picks the overload: Turn(true) moves one page forward, Turn(1) goes to cell 1.
// A caller holding a flag in an int gets this one.
bool CKvImgPool5::Turn(int iCell)
{
    CThumbArrayScene* pGrid = AsGrid(ShownScene());
    return pGrid ? pGrid->TurnToIndex(iCell) : false;
}

bool CKvImgPool5::TurnbyScroll(int iCell)
{
    CThumbArrayScene* pGrid = AsGrid(ShownScene());
    return pGrid ? pGrid->ScrollToIndex(iCell) : false;
}

// Every painter gets the size, including those of hidden scenes, so the crop frame stays the same
// after a style switch. Only the shown scene needs a redraw.
bool CKvImgPool5::SetCropSize(int w, int h)
{
    for (CAnimateScene* pScene : std::as_const(m_mapScenes)) {
        if (pScene->m_pItemPainter) {
            pScene->m_pItemPainter->m_iCropWidth = w;
            pScene->m_pItemPainter->m_iCropHeight = h;
        }
    }
    if (CAnimateScene* pScene = ShownScene())
        pScene->update(QRectF());
    return true;
}

bool CKvImgPool5::IsDoubleClickItem()
{
    CAnimateScene* pScene = ShownScene();
    return pScene ? pScene->IsDoubleClickItem() : false;
}

// The values are stored even when no scene is shown; the result then is false, because it only
// reports whether a redraw was possible.
bool CKvImgPool5::SetItemFontNameAndSize(QString strFont, int iSize)
{
    for (CAnimateScene* pScene : std::as_const(m_mapScenes)) {
        if (AsGrid(pScene) && pScene->m_pItemPainter) {
            pScene->m_pItemPainter->m_strFontName = strFont;
            pScene->m_pItemPainter->m_iNameFontSize = iSize;
        }
    }
    return Redraw(false);
}

bool CKvImgPool5::SetAutoChangeCopy(bool bo)
{
    for (CAnimateScene* pScene : std::as_const(m_mapScenes))
        pScene->m_boAutoChangeCopy = bo;
    return true;
}

// ---- The extra scroll bar ----------------------------------------------------------

void CKvImgPool5::itemAdd(int)
{
    if (!m_pScrollBar || !m_pListItem || m_iScrollStep == 0)
        return;
    const int n = m_pListItem->GetItemCnt();
    // Rounds up so that the last position reaches the last item. With 20 cells a page and a step
    // of 5, 26 items give (26 - 20 + 4) / 5 = 2, and position 2 shows cells 10 to 29. A list that
    // fits on one page gives 0.
    m_pScrollBar->setMaximum(n > m_iPageCells ? (n - m_iPageCells + m_iScrollStep - 1) / m_iScrollStep : 0);
}

void CKvImgPool5::slScrollBegin() {}

void CKvImgPool5::slScrollFinish(int iCell)
{
    if (!m_pScrollBar || m_iScrollStep == 0)
        return;
    // Position p shows first cell p x step.
    const int p = iCell <= 0 ? 0 : (iCell + m_iScrollStep - 1) / m_iScrollStep;
    // The value is recorded before setValue, whose valueChanged signal calls scrollValueChange at
    // once. Finding the same value there, that slot returns, and the grid is not scrolled again by
    // its own movement. This holds while p is within the bar's range.
    m_iScrollValue = p;
    m_pScrollBar->setValue(p);
}

void CKvImgPool5::slScrollChange(int iCell)
{
    slScrollFinish(iCell);
}

void CKvImgPool5::scrollValueChange(int iValue)
{
    if (iValue == m_iScrollValue)
        return;
    m_iScrollValue = iValue;
    qCDebug(lcPool) << "scroll bar:" << iValue;
    // Reverses the sum in slScrollFinish: position 2 with step 5 asks for cell 10. Under another
    // style the value is only remembered.
    if (AsGrid(ShownScene()))
        TurnbyScroll(iValue * m_iScrollStep);
}

// ---- Events ------------------------------------------------------------------------

void CKvImgPool5::mousePressEvent(QMouseEvent* pEvent)
{
    // The index stays -1 when the click hits no cell or the grid is not shown. The signal goes out
    // before the scene gets the press, and it carries the event by reference, so a receiver may
    // use the event only during the call.
    if (pEvent->button() == Qt::RightButton) {
        int iIndex = -1;
        if (CThumbArrayScene* pGrid = AsGrid(ShownScene())) {
            const QGraphicsItem* pItem = pGrid->PickItem(mapToScene(pEvent->position().toPoint()));
            if (pItem)
                iIndex = static_cast<const CThumbArrayItem*>(pItem)->m_iIndex;
        }
        emit MouseRightClick(*pEvent, iIndex);
    }
    QGraphicsView::mousePressEvent(pEvent);
}

void CKvImgPool5::drawBackground(QPainter* pPainter, const QRectF& rect)
{
    if (m_pixBackground.isNull()) {
        QGraphicsView::drawBackground(pPainter, rect);
        return;
    }
    // The whole picture is stretched into rect, so a partial rect would show a squeezed copy. The
    // FullViewportUpdate mode set in Initial makes scene changes repaint the full viewport.
    pPainter->drawPixmap(rect.toRect(), m_pixBackground);
}

// Only the view's own brush counts. With no brush set, isOpaque() is false, so a background left
// to the scene is treated as not covering.
bool CKvImgPool5::BackgroundCoversViewport() const
{
    // drawBackground fills every exposed pixel with an opaque brush. A skin's
    // background picture is left out: it is drawn into the exposed rectangle
    // taken to whole pixels, which need not cover every edge pixel.
    return scene() && m_pixBackground.isNull() && backgroundBrush().isOpaque();
}

bool CKvImgPool5::viewportEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Paint) {
        // A rebuild left pending by list changes runs before the scene paints.
        ShownScene();
        // An opaque background is drawn over the viewport's own fill, which
        // is then a second pass over every pixel of the page: the viewport
        // leaves it out while the background covers it. A paint that finds
        // it left out but the background no longer opaque draws the fill
        // itself first.
        QWidget* pPort = viewport();
        if (pPort && !pPort->inherits("QOpenGLWidget")) {
            const bool boCovers = BackgroundCoversViewport();
            if (pPort->testAttribute(Qt::WA_OpaquePaintEvent) && !boCovers) {
                QPainter painter(pPort);
                // Repeats the fill Qt would have made before this event, limited to the exposed
                // region. The painter must be gone before the base class paints, as a widget takes
                // one active painter at a time; the end of this block sees to that.
                painter.setClipRegion(static_cast<QPaintEvent*>(pEvent)->region());
                if (pPort->autoFillBackground())
                    painter.fillRect(pPort->rect(), pPort->palette().brush(pPort->backgroundRole()));
                if (pPort->testAttribute(Qt::WA_StyledBackground)) {
                    QStyleOption opt;
                    opt.initFrom(pPort);
                    pPort->style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, pPort);
                }
            }
            // Qt reads the attribute before it delivers a paint event, so a change made here takes
            // effect from the next paint.
            if (pPort->testAttribute(Qt::WA_OpaquePaintEvent) != boCovers)
                pPort->setAttribute(Qt::WA_OpaquePaintEvent, boCovers);
        }
    }
    return QGraphicsView::viewportEvent(pEvent);
}
