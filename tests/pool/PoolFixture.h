#ifndef POOL_FIXTURE_H
#define POOL_FIXTURE_H

// What the pool tests share: the real item list filled with thumbnails the
// test draws, the test skin, the work dialog's record and scene events sent
// without a screen.

#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "KVTool5.h"

#include <QColor>
#include <QGraphicsSceneMouseEvent>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QGraphicsScene;

namespace pooltest {

QString TestSkin();
QString WorkSkin(bool boWide = false);

CKvListItem5* NewList(int iThumb = 220);
void Release(CKvListItem5*& pList);
// Adds n files named IMG_0000.JPG ... (the files need not exist), each with
// a thumbnail of the given size and colour.
void AddPhotos(CKvListItem5* pList, int n, QSize thumb = QSize(200, 150), QColor colour = QColor(30, 90, 200),
               const QString& strPrefix = QStringLiteral("/photos/IMG_"));

// The record as the work dialog fills it (custom cells, owner mouse).
tagTHUMB_AREA_TYPE_1 WorkArea(int iAcross = 3, int iDown = 2, int iCellW = 260, int iCellH = 240);
// A grid record: horizontal, page mode, names, copies.
tagTHUMB_AREA_TYPE_1 GridArea(int iAcross, int iDown, int iCellW, int iCellH);

// A view made from the pool's code (not loaded), with a parent widget.
struct Pool
{
    QWidget parent;
    CKvImgPool5* pView = nullptr;
    Pool();
    ~Pool();
    bool Init(tagTHUMB_AREA_TYPE_1 area, const QString& strSkin, QSize size = QSize(800, 600));
    template <class T>
    T* Scene() const { return qobject_cast<T*>(pView->scene()); }
};

// Sends a mouse event of type t at a scene position straight to a scene.
void SendMouse(QGraphicsScene* pScene, QEvent::Type t, const QPointF& pos,
               Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton);
// A press and a release at the same place (or at another place).
void Click(QGraphicsScene* pScene, const QPointF& pos, Qt::KeyboardModifiers mods = Qt::NoModifier);
void PressRelease(QGraphicsScene* pScene, const QPointF& press, const QPointF& release);

QVariant Attr(CKvListItem5* pList, int i, int iKey);

} // namespace pooltest

#endif
