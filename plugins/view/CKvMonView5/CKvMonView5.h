#ifndef CKV_MON_VIEW5_H
#define CKV_MON_VIEW5_H

// The montage view plug-in: the editing view of one montage scene. It fits
// the scene into the widget, paints the editing overlays (frames, handles,
// crop frame and mask, red-eye mark, page slots, rulers, reference lines)
// around the scene's items, picks the cursor for the handle under the
// pointer, and turns mouse and touch input into edits of the scene.
//
// Callers create it through CKVTool5::CreateRZ7Class("<program folder>/CKvMonView5")
// and use only its virtual operations, its signals and the widget
// interface. The order of the virtual operations declared below is a binary
// interface between deliverables and must not change. Geometry is in scene
// units (montage pixels); angles are degrees, positive turning clockwise
// on screen.

#include "KvDllBase5.h"
#include "KvIDPhotoRecords.h"

#include <QBrush>
#include <QColor>
#include <QGraphicsView>
#include <QHash>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <cstdint>

class CKvMonScene5;
class CKvBmpDoc5;
class CKVIDAutoFit5;
class QCursor;
class QImage;
class QMouseEvent;
class QWheelEvent;

// Display modes of SetMonScene.
enum KV_VIEW_MODE : unsigned char {
    KV_VIEW_PLAIN = 0,   // the scene; the rest of the viewport in the background brush
    KV_VIEW_OUTLINE = 1, // as 0, with a one-pixel outline around the scene
    KV_VIEW_SHADOW = 2,  // as 1, with a dark grey drop shadow right and below
    KV_VIEW_MASKED = 3   // the widget is masked to the scene rectangle
};

// Edit modes of SetEditMode.
enum KV_EDIT_MODE : unsigned char {
    KV_EDIT_NONE = 0,
    KV_EDIT_MOVE = 1,
    KV_EDIT_RED_EYE = 2,
    KV_EDIT_PAGE = 3,
    KV_EDIT_GARNISH = 4,
    KV_EDIT_CROP = 5,
    KV_EDIT_ALBUM = 6,
    KV_EDIT_GESTURE_MOVE = 7
};

// Bits of the edit flag word; what each means depends on the mode.
enum KV_EDIT_FLAG : long {
    KV_EDIT_FLAG_KEEP_WORK_LAYER = 0x01,
    KV_EDIT_FLAG_RESIZE = 0x02,
    KV_EDIT_FLAG_ROTATE = 0x04,
    KV_EDIT_FLAG_SUBSCENE_SYMMETRIC = 0x08,
    KV_EDIT_FLAG_KEEP_RATIO = 0x10,
    KV_EDIT_FLAG_ROTATE_ANY = 0x20,
    KV_EDIT_FLAG_SCALE_MASK = 0x40,
    KV_EDIT_FLAG_CORNER_RATIO = 0x80
};

// Handle codes: 1 to 8 clockwise from the top-left of the unrotated object.
enum KV_CORNER : unsigned char {
    KV_CORNER_NONE = 0,
    KV_CORNER_TOP_LEFT = 1,
    KV_CORNER_TOP = 2,
    KV_CORNER_TOP_RIGHT = 3,
    KV_CORNER_RIGHT = 4,
    KV_CORNER_BOTTOM_RIGHT = 5,
    KV_CORNER_BOTTOM = 6,
    KV_CORNER_BOTTOM_LEFT = 7,
    KV_CORNER_LEFT = 8,
    KV_CORNER_INSIDE = 9,
    KV_CORNER_ROTATE = 10,
    KV_CORNER_BORDER = 11
};

// Layer UI style bits as the edit modes read them.
enum KV_LAYER_UI_STYLE : uint32_t {
    KV_UI_DRAG = 0x01,
    KV_UI_RESIZE = 0x02,
    KV_UI_ROTATE = 0x04,
    KV_UI_SELECT = 0x08
};

// Ruler units.
enum KV_RULER_UNIT : unsigned char { KV_RULER_MM = 0, KV_RULER_INCH = 1, KV_RULER_PIXEL = 2 };

// Parameter blocks of SetEditMode; the view keeps its own copy. Modes 1, 6
// and 7 take an optional 4-byte layer filter (the document-type filter of
// the scene's layer list).
typedef struct tagKV_REDEYE_RECT
{
    double x, y; // top-left
    double dWidth, dHeight;
} KV_REDEYE_RECT;

typedef struct tagKV_REDEYE_CIRCLE
{
    double x, y; // centre
    double r;
    QColor clColor; // colour in which the circle is drawn
} KV_REDEYE_CIRCLE;

typedef struct tagKV_GARNISH_PARAM
{
    unsigned char bAboveTemplate; // non-zero: the stamped layer goes above the frame template
    float fSize;                  // longer side of the stamped picture, scene units
    float fAngle;
    QString strFile;
} KV_GARNISH_PARAM;

typedef struct tagKV_CROP_PARAM
{
    double dCenterX, dCenterY, dWidth, dHeight;
    float fAngle;
    QColor clColor; // outline of the frame in crop mode
} KV_CROP_PARAM;

static_assert(sizeof(tagKV_REDEYE_RECT) == 32, "the red-eye rectangle is 32 bytes");

class CKvMonView5 : public QGraphicsView, public CKvDllBase5
{
    Q_OBJECT

public:
    explicit CKvMonView5(void* hDll);
    ~CKvMonView5() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                   const QStyleOptionGraphicsItem options[]) override;

public:
    // Own virtual operations, in slot order.
    virtual void setParent(QWidget* parent);
    virtual void setGeometry(int x, int y, int w, int h);
    virtual void setFrameStyle(int style);
    virtual void setBackgroundBrush(const QBrush& brush);
    virtual void scale(double sx, double sy);
    virtual int SetMonScene(CKvMonScene5* pMonScene, unsigned char bFit, unsigned char bMode, long lMargin);
    virtual int ShowWorkLayerRect(bool boShow);
    virtual int SetEditMode(unsigned char bEditMode, unsigned char bSubMode, long lFlags, float fValue,
                            void* pParam);
    virtual int SetRedEyeRect(double x, double y, double dWidth, double dHeight);
    virtual int GetRedEyeRect(double* px, double* py, double* pdWidth, double* pdHeight);
    virtual int SetRedEyeCircle(double x, double y, double r);
    virtual int GetRedEyeCircle(double* px, double* py, double* pr);
    virtual int SetRuler(bool boShow, unsigned char bRulerSize, unsigned char bUnit);
    virtual int GetRuler(bool* pboShow, unsigned char* pbRulerSize, unsigned char* pbUnit);
    virtual int ShowReferenceLine(bool boShow);
    virtual int GetShowReferenceLine(bool* pboShow);
    virtual int ShowAdjustLine(bool boShow);
    virtual int GetShowAdjustLine(bool* pboShow);
    virtual int ShowAdjustCircle(bool boShow);
    virtual int GetShowAdjustCircle(bool* pboShow);
    virtual int GetEditMode(unsigned char* pbEditMode, unsigned char* pbSubMode, long* plFlags, float* pfValue,
                            void* pParam);
    virtual int GetCropPos(double* pdCenterX, double* pdCenterY, double* pdWidth, double* pdHeight,
                           float* pfAngle);
    virtual int SetCropPos(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle);
    virtual int SetAlwaysShowCrop(bool boShow);
    virtual int SetMoveCursor(QString strMove, QString strFDiag, QString strVer, QString strBDiag, QString strHor,
                              QString strRotate, QString strNormal);
    virtual int SetCropMask(bool boMask, QColor clColor);
    virtual int SetUserDefineRefCondition(bool boShow, int iCount, tagKV_RefLine* pRefLine, QColor clColor);
    virtual int SetCropPos(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle,
                           QColor clColor);
    virtual int SetCornerMargin(unsigned char bMargin);
    virtual int SetMoveCursor(QString strMove, QString strFDiag, QString strVer, QString strBDiag, QString strHor,
                              QString strRotate, QString strNormal, QString strBorder, QString strRotateImage);

    // ---- Non-virtual members ----

    // Rulers and lengths.
    float GetLengthPixel(float fResoultion, unsigned char bResolutionUnit, unsigned char bLengthType,
                         float fLength);
    void drawRuler(QPainter* painter);
    // Reference lines and conditions.
    void drawReferenceLine(QPainter* painter);
    void drawReferenceCondition(QPainter* painter);
    void drawUserDefineRefLines(QPainter* painter);
    // Cursors and the debug log.
    void SetCursor(unsigned int bCorner, float fAngle, QPointF ptCenter, QPointF ptCorner);
    void WriteDebug(QString strDebug);
    // Edit modes.
    void DeletePParam();
    void MoveMode(unsigned char bAction, QPointF ptScene, Qt::KeyboardModifiers modifiers);
    void MoveModeSubScene(CKvMonScene5* pScene, unsigned char bAction, QPointF ptScene,
                          Qt::KeyboardModifiers modifiers);
    void GestureMoveMode(CKvMonScene5* pScene, unsigned char bAction, QPointF ptScene,
                         Qt::KeyboardModifiers modifiers);
    void RedEyeMode(unsigned char bAction, QPointF ptScene);
    void PageEditMode(unsigned char bAction, QPointF ptScene);
    void GarnishEditMode(unsigned char bAction, QPointF ptScene);
    void CropMode(unsigned char bAction, QPointF ptScene, Qt::KeyboardModifiers modifiers);
    void AlbumEditMode(unsigned char bAction, QPointF ptScene, Qt::KeyboardModifiers modifiers);
    void ScaleRotateWorkingLayer(float fScale, float fAngle);
    void ScaleRotateSubSceneBottomImage(float fScale, float fAngle);
    float GetAngle(QPointF p1, QPointF p2);
    double DistanceFromPointToLine(QPointF pt, QPointF a, QPointF b);
    // Crop frame.
    int GetCropCornerPoint(unsigned char bCorner, QPointF* pPoint);
    int GetCropCornerPolygon(unsigned char bCorner, QPolygonF* pPolygon, double dMargin);
    int DetectCropCorner(QPointF point, double dMargin, unsigned char* pbCorner);

    // Drag geometry shared by the modes (pure functions of their arguments).
    // Direction of p seen from c: 0 to 360 degrees, growing clockwise on
    // screen from the x axis.
    static double DirectionAngle(QPointF c, QPointF p);
    // Resizes an object of centre c, size w x h and angle a by handle
    // bHandle dragged to ptPointer. dRatio 0 resizes freely, else keeps
    // width / height; ptAnchor is the scene point of the handle's anchor
    // (the opposite corner) for a one-sided resize. False when the step
    // would make a side dMinSize or less (nothing is written then).
    static bool ResizeByHandle(unsigned char bHandle, QPointF c, double w, double h, float a, QPointF ptPointer,
                               double dRatio, bool boSymmetric, QPointF ptAnchor, double dMinSize,
                               QPointF* pNewCenter, double* pdNewWidth, double* pdNewHeight);
    // The ruler's tick step for a unit of u scene pixels when one view pixel
    // is p scene pixels: *pn units, *pd scene pixels (at least about 20 view
    // pixels apart).
    static void RulerTickStep(double u, double p, int* pn, double* pd);
    // The anchor corner of a one-sided resize by bHandle.
    static unsigned char AnchorCorner(unsigned char bHandle);

signals:
    void RedEyeRectChanged();
    void LayerMovedByView();
    void CropPosChanged();
    void MouseRightClick(QMouseEvent& clMouseEvent);
    void MouseDoubleClick(QMouseEvent& clMouseEvent);
    void MouseClick(QMouseEvent& clMouseEvent);
    void MouseMove(QMouseEvent& clMouseEvent);
    void MouseWheel(QWheelEvent& clWheelEvent);
    void MouseRelease(QMouseEvent& clMouseEvent);
    void TouchBegin();
    void TouchUpdate();
    void TouchEnd();

public slots:
    void updateSceneRect(QRectF rect);
    void SceneWorkingLayerChange(QRectF oldWorkingBounding);
    void SceneReferenceLineChange();
    void SceneReferenceConditionChange();
    void SceneContentChange(QRectF reContent);

public:
    // Fields, in declaration order.
    unsigned char m_bHitCorner;
    unsigned char m_bCornerMargin;
    unsigned char m_bMinSize;
    CKvMonScene5* m_pMonScene;
    unsigned char m_bFit;
    unsigned char m_bViewMode;
    long m_lMargin;
    QBrush m_brBackground;
    bool m_boShowWorkLayerRect;
    unsigned char m_bEditMode;
    unsigned char m_bSubMode;
    long m_lEditFlags;
    float m_fEditValue;
    int32_t* m_pEditParam;
    bool m_boDragging;
    QPointF m_ptLastScene;
    KV_REDEYE_RECT* m_pRedEyeRect;
    KV_REDEYE_CIRCLE* m_pRedEyeCircle;
    KV_GARNISH_PARAM* m_pGarnishParam;
    CKvBmpDoc5* m_pBmpDoc;
    KV_CROP_PARAM* m_pCropRect;
    bool m_boAlwaysShowCrop;
    QCursor* m_pCursorSizeFDiag;
    QCursor* m_pCursorSizeVer;
    QCursor* m_pCursorSizeBDiag;
    QCursor* m_pCursorSizeHor;
    QCursor* m_pCursorMove;
    QCursor* m_pCursorRotate;
    QCursor* m_pCursorNormal;
    QCursor* m_pCursorBorder;
    bool m_boShowReferenceLine;
    bool m_boShowAdjustCircle;
    bool m_boShowAdjustLine;
    unsigned char m_bRulerSize;
    unsigned char m_bRulerUnit;
    bool m_boShowRuler;
    bool m_boRotateDrag;
    bool m_boCropMask;
    QBrush m_brCropMask;
    bool m_boUserDefineRefCondition;
    QColor m_clUserDefineRefCondition;
    int m_iUserRefLineCount;
    tagKV_RefLine* m_pUserRefLines;
    QPointF m_ptRotateFrom;
    QImage* m_pRotateImage;

    // The ID auto-fit plug-in that turns the scene's reference conditions
    // into lines: loaded from the program folder at the first paint that
    // needs it and kept until the view goes; a failed load is not retried,
    // so a missing library is reported once, not at every paint.
    CKVIDAutoFit5* m_pAutoFit;
    bool m_boAutoFitFailed;

private:
    // Positions of the fingers at the previous touch event, by point id.
    QHash<int, QPointF> m_touchPositions;
    // The overlays of the edit mode and the crop frame over the items.
    void DrawEditOverlays(QPainter* painter);

private:
    // Scene length of n view pixels along x, from the current transform.
    double ViewPixels(double dPixels) const;
    // The handle size in scene units.
    double CornerMarginScene() const;
    // The handle rule of the move, crop and album modes for a detected code:
    // may turn a corner into a rotation (*pboRotate) or an edge into the body.
    unsigned char ApplyHandleRule(unsigned char bCode, Qt::KeyboardModifiers modifiers, bool* pboRotate) const;
    // The handle of a layer under a point, with the handle rule applied.
    unsigned char DetectLayerHandle(CKvMonScene5* pScene, void* pLayer, QPointF pt, double dMargin,
                                    Qt::KeyboardModifiers modifiers, bool* pboRotate) const;
    // Whether the UI style allows the action of a handle (after the rule).
    bool HandleAllowed(unsigned char bCode, bool boRotate, uint32_t lUIStyle) const;
    // The source-image aspect ratio the layer modes keep for a handle, or 0.
    double LayerRatio(CKvMonScene5* pScene, unsigned char bHandle) const;
    // Hands a mouse action on to the nested scene of the working layer.
    void DescendSubScene(CKvMonScene5* pScene, unsigned char bAction, QPointF ptScene,
                         Qt::KeyboardModifiers modifiers);
    // Resizes the working layer of a scene by the handle of the press.
    bool ResizeWorkingLayer(CKvMonScene5* pScene, QPointF ptScene, double dRatio, bool boSymmetric);
    // Turns the working layer so that its grabbed corner follows the pointer.
    void RotateWorkingLayerByCorner(CKvMonScene5* pScene, QPointF ptScene);
    // Hover cursor over the working layer of a scene.
    void SetLayerCursor(CKvMonScene5* pScene, unsigned char bCode);
    // Album edit: handle detection with the rotation rules of that mode.
    unsigned char AlbumDetect(void* pLayer, QPointF pt, double dMargin, Qt::KeyboardModifiers modifiers,
                              bool* pboRotate) const;
    void StartDrag(QPointF pt);
    void RepaintRedEyeMark();
    // The crop frame's own transform: to its centre, then turned by its angle.
    QTransform CropTransform() const;
};

#endif
