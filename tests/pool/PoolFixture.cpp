/*
 * Builds what a pool test stands on: an item list obtained from CKVTool5 and given back to it,
 * thumbnails drawn in memory, filled area records, and a view with its parent widget. A test makes
 * a Pool, calls Init with a record and a skin, then hands the view a list from NewList. Release
 * takes the list back, after the view has been told to let go of it. Mouse input goes straight to
 * the scene as synthetic events.
 */
#include "PoolFixture.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

namespace pooltest {

QString TestSkin()
{
    return QStringLiteral(POOL_TEST_SKIN);
}

QString WorkSkin(bool boWide)
{
    return tessel::test::BuiltProgramFolder() +
           (boWide ? QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5_1680") : QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5"));
}

CKvListItem5* NewList(int iThumb)
{
    CKvListItem5* pList = static_cast<CKvListItem5*>(
        CKVTool5().CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKVListItem5")));
    if (pList) {
        pList->SetThumbSize(iThumb, iThumb);
        pList->SetAutoReadThumb(false);
    }
    return pList;
}

void Release(CKvListItem5*& pList)
{
    CKVTool5().ReleaseRZ7Class(&pList);
}

void AddPhotos(CKvListItem5* pList, int n, QSize thumb, QColor colour, const QString& strPrefix)
{
    QPixmap pix(thumb);
    pix.fill(colour);
    // Numbering goes on from the current count: after five photos a second call starts at
    // IMG_0005.JPG instead of repeating IMG_0000.JPG.
    const int iStart = pList->GetItemCnt();
    for (int i = 0; i < n; ++i)
        pList->AddFileWithThumb(strPrefix + QStringLiteral("%1.JPG").arg(iStart + i, 4, 10, QLatin1Char('0')), pix, -1);
}

tagTHUMB_AREA_TYPE_1 WorkArea(int iAcross, int iDown, int iCellW, int iCellH)
{
    tagTHUMB_AREA_TYPE_1 a;
    // Zeroes the whole record first, so a field not set below, byScrollFlags for one, reads as 0.
    memset(&a, 0, sizeof(a));
    a.dwCheck = 3;
    a.dwSize = THUMB_AREA_TYPE_1_SIZE;
    a.byShowStyles = POOL_STYLE_CUSTOM;
    a.byPictureArea = 1;
    a.byShowIndex = 1;
    a.byMultiSelect = 1;
    a.byOwnerMouse = 1;
    a.wCellsAcross = quint16(iAcross);
    a.wCellsDown = quint16(iDown);
    a.dwCellWidth = iCellW;
    a.dwCellHeight = iCellH;
    return a;
}

tagTHUMB_AREA_TYPE_1 GridArea(int iAcross, int iDown, int iCellW, int iCellH)
{
    tagTHUMB_AREA_TYPE_1 a = WorkArea(iAcross, iDown, iCellW, iCellH);
    a.byShowStyles = POOL_STYLE_GRID;
    a.byOwnerMouse = 0;
    a.byNameFlags = 2;
    a.byShowCopies = 1;
    a.byPictureArea = 3;
    return a;
}

Pool::Pool()
{
    parent.resize(1280, 1024);
    pView = new CKvImgPool5(nullptr);
}

Pool::~Pool()
{
    // This body runs before the member parent is destroyed, so the view goes while the widget
    // passed to Initial still exists.
    delete pView;
}

bool Pool::Init(tagTHUMB_AREA_TYPE_1 area, const QString& strSkin, QSize size)
{
    return pView->Initial(&area, strSkin, &parent, QPoint(0, 0), size);
}

void SendMouse(QGraphicsScene* pScene, QEvent::Type t, const QPointF& pos, Qt::KeyboardModifiers mods,
               Qt::MouseButton button)
{
    QGraphicsSceneMouseEvent ev(t);
    ev.setScenePos(pos);
    ev.setPos(pos);
    ev.setButton(button);
    // A release reports no button as held, while a move keeps it down, which a drag needs.
    ev.setButtons(t == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
    ev.setButtonDownScenePos(button, pos);
    ev.setModifiers(mods);
    // sendEvent delivers synchronously, so the handlers have finished on return and the event can
    // live on the stack.
    QCoreApplication::sendEvent(pScene, &ev);
}

void Click(QGraphicsScene* pScene, const QPointF& pos, Qt::KeyboardModifiers mods)
{
    SendMouse(pScene, QEvent::GraphicsSceneMousePress, pos, mods);
    SendMouse(pScene, QEvent::GraphicsSceneMouseRelease, pos, mods);
}

void PressRelease(QGraphicsScene* pScene, const QPointF& press, const QPointF& release)
{
    SendMouse(pScene, QEvent::GraphicsSceneMousePress, press);
    SendMouse(pScene, QEvent::GraphicsSceneMouseRelease, release);
}

QVariant Attr(CKvListItem5* pList, int i, int iKey)
{
    QVariant v;
    pList->GetItemAttribute(i, iKey, &v);
    return v;
}

} // namespace pooltest
