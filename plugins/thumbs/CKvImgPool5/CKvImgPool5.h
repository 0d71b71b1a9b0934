#ifndef CKV_IMG_POOL5_H
#define CKV_IMG_POOL5_H

// The thumbnail pool plug-in (library "CKVImgPool5"): a graphics view that
// shows the items of one item list as pages of thumbnail cells, in one of
// its show styles (grid, index sheets, cells drawn by the owner).
//
// The owner (the work dialog) includes this header and links nothing: it
// creates the view through the framework's factory, calls only the virtual
// operations below and connects the signals by signature. The order of the
// virtual operations, slots and signals, and the layout of both records,
// are a binary interface between the station and the plug-in: they must not
// change (new operations go at the end).

#include "KvDllBase5.h"

#include <QGraphicsView>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneMouseEvent;
class QMouseEvent;
class QPainter;
class QScrollBar;
class CAnimateScene;
class CKvListItem5;
class CKvImgPool5;

// Bits of byScrollFlags.
#define SCROLL_BY_LINE 1
#define SCROLL_NO_WRAP 2

// Show-style bits of byShowStyles and byShowStyle.
enum {
    POOL_STYLE_GRID = 1,
    POOL_STYLE_FLOW = 2,
    POOL_STYLE_INDEX = 4,
    POOL_STYLE_CUSTOM = 8
};

// How the owner describes the pool it wants. The owner writes
// THUMB_AREA_TYPE_1_SIZE into dwSize (never a literal: the size depends on
// the pointer width) and a dwCheck above 2.
struct tagTHUMB_AREA_TYPE_1
{
    uint32_t dwCheck;
    uint32_t dwSize;
    uint8_t byShowStyles;   // styles to build: 1 grid, 2 flow, 4 index, 8 custom
    uint8_t byShowStyle;    // style shown first; 0 means grid
    uint8_t byNameFlags;    // 0 no name; 2 name and extension apart; 4 folder part; 16 centred
    uint8_t byPictureArea;  // 1 whole height, 2 five sixths, else 21/25
    uint8_t byShowIndex;
    uint8_t byShowCopies;
    uint8_t byNoFrame;
    uint8_t byMultiSelect;
    uint8_t byOwnerMouse;
    uint8_t byReservedFlag;
    QWidget* pGLViewport;   // an OpenGL widget to take as the viewport, or null
    uint8_t byVertical;
    uint8_t byNoClickSelect;
    uint8_t byScrollFlags;  // SCROLL_BY_LINE, SCROLL_NO_WRAP
    uint8_t byFollowEnd;
    uint16_t wCellsAcross;
    uint16_t wCellsDown;
    int32_t dwCellWidth;
    int32_t dwCellHeight;
    uint8_t byReserved[16];
};
typedef tagTHUMB_AREA_TYPE_1 THUMB_AREA_TYPE_1;

enum : uint32_t { THUMB_AREA_TYPE_1_SIZE = uint32_t(sizeof(tagTHUMB_AREA_TYPE_1)) };

static_assert(sizeof(void*) != 8 || THUMB_AREA_TYPE_1_SIZE == 64, "thumbnail area record is 64 bytes");
static_assert(sizeof(void*) != 8 || offsetof(tagTHUMB_AREA_TYPE_1, pGLViewport) == 24, "pGLViewport at 24");
static_assert(sizeof(void*) != 8 || offsetof(tagTHUMB_AREA_TYPE_1, byVertical) == 32, "byVertical at 32");
static_assert(sizeof(void*) != 8 || offsetof(tagTHUMB_AREA_TYPE_1, wCellsAcross) == 36, "wCellsAcross at 36");
static_assert(sizeof(void*) != 8 || offsetof(tagTHUMB_AREA_TYPE_1, dwCellWidth) == 40, "dwCellWidth at 40");
static_assert(sizeof(void*) != 8 || offsetof(tagTHUMB_AREA_TYPE_1, byReserved) == 48, "byReserved at 48");

// What a custom cell hands its owner while it paints: valid only during the
// customDraw call (the record is reused for the next cell).
struct tagCustomItemDrawInfo
{
    bool bMoving;          // the strip is moving
    int32_t iItemIndex;
    int32_t iCellPos;      // position of the cell in its page
    int32_t iWidth;
    int32_t iHeight;
    float fPosX;           // scene position of the cell's top-left corner
    float fPosY;
    QPainter* pPainter;    // already set to the cell's coordinates
    CKvImgPool5* pOwner;   // the pool view (a QWidget)
};
typedef tagCustomItemDrawInfo* P_CUSTOM_ITEM_DRAW_INFO;

static_assert(sizeof(void*) != 8 || sizeof(tagCustomItemDrawInfo) == 48, "custom draw record is 48 bytes");
static_assert(sizeof(void*) != 8 || offsetof(tagCustomItemDrawInfo, fPosX) == 20, "fPosX at 20");
static_assert(sizeof(void*) != 8 || offsetof(tagCustomItemDrawInfo, pPainter) == 32, "pPainter at 32");
static_assert(sizeof(void*) != 8 || offsetof(tagCustomItemDrawInfo, pOwner) == 40, "pOwner at 40");

class CKvImgPool5 : public QGraphicsView, public CKvDllBase5
{
    Q_OBJECT
public:
    explicit CKvImgPool5(void* hDll);
    ~CKvImgPool5() override;

    // Own virtual operations, in slot order.
    virtual bool Initial(tagTHUMB_AREA_TYPE_1* pArea, const QString& strSkinDir, QWidget* pParent,
                         const QPoint& pos, const QSize& size);
    virtual tagTHUMB_AREA_TYPE_1* GetThumbAreaType();
    virtual int GetSelItemCnt();
    virtual int GetCrrntSelIndex(long n) const;
    virtual CKvListItem5* GetListItem();
    virtual int GetFirstCellndex();
    virtual bool AppendListItem(CKvListItem5* pOther);
    virtual bool SetListItem(CKvListItem5* pList);
    virtual int GetTtlPageNumbers();
    virtual int GetCurrentPageNo();
    virtual bool IsSafeWork();
    virtual bool ChangeShowStyle(signed char chStyle);
    virtual bool SetItemSelectState(long lFirst, long lLast, bool boSelect);
    virtual bool RepaintItems(int iFirst, int iLast);
    virtual bool Redraw(bool boNow);
    virtual bool Redraw(int iFirst, int iLast);
    virtual bool Turn(bool boForward);
    virtual bool Turn(int iCell);
    virtual bool SetCropSize(int w, int h);
    virtual bool IsDoubleClickItem();
    virtual bool SetItemFontNameAndSize(QString strFont, int iSize);
    virtual bool TurnbyScroll(int iCell);
    virtual bool SetAutoChangeCopy(bool bo);

public slots:
    virtual void itemAdd(int iItemIndex);
    virtual void slScrollBegin();
    virtual void slScrollFinish(int iCell);
    virtual void slScrollChange(int iCell);
    virtual void scrollValueChange(int iValue);

public:
    void ReleaseAll();
    void InitSceneSignal(CAnimateScene* pScene);
    void InitItemPainter(void* pPainter, unsigned char chKind);

signals:
    void itemClicked(int iItemIndex, int iCopies);
    void folderClicked(quintptr pNode);
    void scrollBegin();
    void contentChange();
    void scrollFinish(int iItemIndex);
    void turnBegin();
    void customDraw(P_CUSTOM_ITEM_DRAW_INFO pCustomDrawInfo);
    void mouseMove(QGraphicsSceneMouseEvent* mouseEvent, int iItemIndex);
    void itemPress(QGraphicsSceneMouseEvent* mouseEvent, int iItemIndex);
    void itemDoubleClick(QGraphicsSceneMouseEvent* mouseEvent, int iItemIndex);
    void itemContextMenu(QGraphicsSceneContextMenuEvent* contextMenuEvent, int iItemIndex);
    void MouseRightClick(QMouseEvent& clMouseEvent, int iItemIndex);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void drawBackground(QPainter* pPainter, const QRectF& rect) override;
    bool viewportEvent(QEvent* pEvent) override;

private:
    QMap<int, CAnimateScene*> m_mapScenes;
    QList<int> m_lstSelIndex;
    CKvListItem5* m_pListItem;
    tagTHUMB_AREA_TYPE_1 m_stThumbArea;
    QString m_strSkinDir;
    QPixmap m_pixBackground;
    QScrollBar* m_pScrollBar;
    int m_iScrollValue;
    int m_iPageCells;
    int m_iScrollStep;

    CAnimateScene* ShownScene() const;
    bool BackgroundCoversViewport() const;
    void ConnectList(CKvListItem5* pList);
    void DisconnectList(CKvListItem5* pList);

    Q_DISABLE_COPY(CKvImgPool5)
};

#endif
