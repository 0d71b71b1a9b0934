#ifndef CKV_MON_SCENE5_H
#define CKV_MON_SCENE5_H

// The montage scene plug-in: one page as a stack of layers (layer items that
// show a document, sub-scene items that show a nested scene), with its
// geometry, settings, reference lines and conditions, and its scene-file
// record. Other deliverables create it by name through the framework and
// call only its virtual operations: their order below is a binary interface
// and must not change. Sizes and positions are montage pixels with the origin
// top-left; angles are degrees. A layer handle (void*) points to the layer's
// tagKV_SCENE_LAYER node; a null handle means the current work layer.

#include "KvDllBase5.h"

#include <QBitmap>
#include <QColor>
#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>

class QCursor;
class QFile;
class QPainter;
class CKvMonItem;
class CMyMonWidget;

// ---- Records ---------------------------------------------------------------------

// Length units of every length handed to the scene with a unit.
enum KV_LENGTH_UNIT : unsigned char { KV_LENGTH_PIXEL = 0, KV_LENGTH_INCH = 1, KV_LENGTH_CM = 2 };
// Units of the montage resolution.
enum KV_RESOLUTION_UNIT : unsigned char { KV_RESOLUTION_DPI = 0, KV_RESOLUTION_DPCM = 1 };

// Document types of layers.
enum KV_LAYER_DOC_TYPE : unsigned char {
    KV_DOC_IMAGE = 1,          // bitmap: foreground, background or picture in picture
    KV_DOC_TEXT = 2,           // CKVTextDoc5
    KV_DOC_REDEYE = 3,         // bitmap, red-eye layer over an image layer
    KV_DOC_SUBSCENE = 4,       // no document: reported for sub-scene layers
    KV_DOC_GARNISH = 5,        // bitmap, decoration
    KV_DOC_FRAME_TEMPLATE = 6, // bitmap, frame template
    KV_DOC_PHOTO = 7,          // bitmap, photo layer
    KV_DOC_BARCODE = 8         // CKVBarcode5
};

// Layer style bits.
enum : uint32_t { KV_LAYER_STYLE_FOREGROUND = 1, KV_LAYER_STYLE_BACKGROUND = 2, KV_LAYER_STYLE_ABOVE_FRAME = 4 };
// UI style bits the scene and the items read.
enum : uint32_t { KV_UI_STYLE_MOVABLE = 0x1, KV_UI_STYLE_SELECTABLE = 0x8 };

// Fit modes.
enum KV_FIT_MODE : unsigned char {
    KV_FIT_WIDTH = 0,
    KV_FIT_HEIGHT = 1,
    KV_FIT_STRETCH = 2,
    KV_FIT_COVER = 3,
    KV_FIT_CONTAIN = 4,
    KV_FIT_ORIGINAL = 5
};

typedef struct tagKV_MONTAGE_HEADER_V1
{
    uint8_t bResolutionUnit;
    uint8_t bWidthUnit;
    uint8_t bHeightUnit;
    uint8_t bWhiteBorderUnit;
    uint8_t bCuttingLine;
    uint8_t bIdIntervalUnit;
    uint8_t bPrinterType;
    uint8_t bPaperSize;
    float fIdInterval;
    uint8_t bSceneID;
    uint8_t bTransparent;
    int16_t sDummy;
    float fResoultion;
    float fWhiteBorder;
    double dMontWidth;  // 0: the montage was never set up
    double dMontHeight;
} KV_MONTAGE_HEADER_V1;

typedef struct tagKV_SCENE_LAYER
{
    uint8_t bType; // 0 layer item (CKvMonItem), 1 sub-scene item (CMyMonWidget)
    uint8_t bDummy;
    int16_t sDummy;
    int32_t lDummy;
    void* pLayer;
    tagKV_SCENE_LAYER* pParent;
    tagKV_SCENE_LAYER* pPrevious; // the node above, null for the head
    tagKV_SCENE_LAYER* pNext;     // the node below, null for the last node
    tagKV_SCENE_LAYER* pChild;
} KV_SCENE_LAYER;

typedef struct tagKV_LAYER_INFO
{
    uint8_t bDocType; // 4 for a sub-scene layer
    uint8_t bDummy;
    int16_t sDummy;
    uint32_t lLayerID;
    void* pLayer; // the layer handle
    void* pDoc;   // the document, or the nested CKvMonScene5 of a sub-scene
    tagKV_LAYER_INFO* pNextKV_LAYER_INFO;
} KV_LAYER_INFO;

typedef struct tagKV_REFERENCE_LINE_INFO
{
    uint8_t bType; // 0 horizontal at fPos from the top, 1 vertical at fPos from the left
    uint8_t bUnit; // KV_LENGTH_UNIT
    uint8_t bDummy1;
    uint8_t bDummy2;
    float fPos;
} KV_REFERENCE_LINE_INFO;

typedef struct tagKV_REFERENCE_CONDITION_INFO
{
    uint8_t bType; // 0 relative, 1 absolute, 2 width condition
    uint8_t bCondition;
    uint8_t bUnit;
    uint8_t bPriority;
    float fMaximum;
    float fMinimum;
} KV_REFERENCE_CONDITION;

typedef struct tagKV_MONSCENE_USER_DATA_INFO
{
    uint8_t bID;
    uint8_t bCopy; // 1: the scene owns a copy and frees it
    int16_t sDummy;
    uint32_t lDataSize;
    void* pData;
} KV_MONSCENE_USER_DATA_INFO;

static_assert(sizeof(tagKV_REFERENCE_LINE_INFO) == 8, "reference line record is 8 bytes");
static_assert(sizeof(tagKV_REFERENCE_CONDITION_INFO) == 12, "reference condition record is 12 bytes");

// ---- The scene ------------------------------------------------------------------------

// Qt keeps every graphics scene of the application in one list, which the
// making and the ending of a scene change without a lock; the print threads
// make and end scenes of their own while other threads do the same. One
// lock is held from before the graphics scene is made until it is complete,
// and from the end of the scene's own destructor until the graphics scene
// is gone (the lock's own base is made first and ended last).
class CKvSceneListLock
{
protected:
    CKvSceneListLock() { Lock(); }
    ~CKvSceneListLock() { Unlock(); }
    static void Lock();
    static void Unlock();
};

class CKvGuardedGraphicsScene : private CKvSceneListLock, public QGraphicsScene
{
public:
    explicit CKvGuardedGraphicsScene(QObject* pParent) : QGraphicsScene(pParent) { Unlock(); }
    ~CKvGuardedGraphicsScene() override { Lock(); }
};

class CKvMonScene5 : public CKvGuardedGraphicsScene, public CKvDllBase5
{
    Q_OBJECT

public:
    explicit CKvMonScene5(void* hDll);
    ~CKvMonScene5() override;

    // Own virtual operations, in slot order (32 to 161).
    virtual int SetWorkingFolder(QString strWorkingFolder);
    virtual int InitialMont(float fResoultion, unsigned char bResolutionUnit, double dMontWidth, double dMontHeight,
                            unsigned char bWidthUnit, unsigned char bHeightUnit);
    virtual int ChangeMontWidthHeight(double dMontWidth, double dMontHeight, unsigned char bWidthUnit,
                                      unsigned char bHeightUnit, bool boClearDoc, unsigned char bResizeMode);
    virtual int GetMontWidthHeight(double* pdMontWidth, double* pdMontHeight, unsigned char* pbWidthUnit,
                                   unsigned char* pbHeightUnit);
    virtual int GetMontResoultion(float* pfResoultion, unsigned char* pbResolutionUnit);
    virtual int ReadImageFile(void* pLayer, QString strImageFile, unsigned char bFitMode, uint32_t lMaxWidthHeight,
                              unsigned char bScaleMode, float fAngle, uint32_t lLayerUIStyle, QString strLayerName,
                              unsigned char bRibbonType);
    virtual int ReadImageFile(void* pLayer, QString strImageFile, double dCenterX, double dCenterY, double dWidth,
                              double dHeight, float fAngle, uint32_t lMaxWidthHeight, unsigned char bScaleMode,
                              uint32_t lLayerUIStyle, QString strLayerName, unsigned char bRibbonType);
    virtual int CreateImageFromQImage(void* pLayer, QImage* pclImage, unsigned char bFitMode, uint32_t lMaxWidthHeight,
                                      unsigned char bScaleMode, float fAngle, uint32_t lLayerUIStyle,
                                      QString strLayerName, unsigned char bRibbonType);
    virtual int AddLayerDoc(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle,
                            unsigned char bDocType, void* pDoc, uint32_t lLayerUIStyle, uint32_t lLayerStyle,
                            QString strLayerName, unsigned char bRibbonType);
    virtual int AddGarnish(QString strFile, double dCenterX, double dCenterY, double dScaleWH, float fAngle,
                           bool boAboveGarnishTemplate, uint32_t lLayerUIStyle);
    virtual int AddForegroundImage(QString strFile, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP);
    virtual int AddBackgroundImage(QString strFile, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP);
    virtual int AddGarnishTemplate(QString strTemplate, unsigned char bFitMode, uint32_t lLayerUIStyle,
                                   bool boClearIP);
    virtual int AddGarnishTemplate(QString strFile, double dCenterX, double dCenterY, double dWidth, double dHeight,
                                   float fAngle, uint32_t lLayerUIStyle, bool boClearIP);
    virtual void* GetLayer(unsigned char bLayerType);
    virtual int FitLayer(void* pLayer, unsigned char bFitMode);
    virtual int MoveLayer(void* pLayer, double dXOffset, double dYOffset);
    virtual int ScaleLayer(void* pLayer, double dXScale, double dYScale, bool boAbsolute);
    virtual int RotateLayer(void* pLayer, float fRotateAngle, bool boAbsolute);
    virtual int DeleteLayer(void* pLayer);
    virtual int SetWorkLayer(void* pLayer);
    virtual int LoopSetWorkLayer(bool boLoopDown, uint32_t lFilterDocType);
    virtual int GetLayerPosInfo(void* pLayer, double* pdCenterX, double* pdCenterY, double* pdWidth,
                                double* pdHeight, float* pfAngle);
    virtual int SetLayerPosInfo(void* pLayer, double dCenterX, double dCenterY, double dWidth, double dHeight,
                                float fAngle);
    virtual int GetLayerDocType(void* pLayer, unsigned char* pbDocType);
    virtual int GetLayerDoc(void* pLayer, void** ppLayerDoc);
    virtual int GetLayersInfo(uint32_t lFilterDocType, tagKV_LAYER_INFO** ppstKV_LAYER_INFO);
    virtual int ReleaseLayersInfo(tagKV_LAYER_INFO* pstKV_LAYER_INFO);
    virtual int GetLayerStyle(void* pLayer, uint32_t* plLayerStyle);
    virtual int GetLayerUIStyle(void* pLayer, uint32_t* plUIStyle);
    virtual int GetLayerScale(void* pLayer, double* pdXScale, double* pdYScale);
    virtual bool HasAnyLayer();
    virtual int DeleteAllLayer();
    virtual int ClearAllIP(void* pLayer);
    virtual int SetLayerIP(void* pLayer, unsigned char bIPType, void* pIP_Param, uint32_t lParamBytes);
    virtual int GetLayerIP(void* pLayer, unsigned char bIPType, void* pIP_Param, uint32_t lParamBytes);
    virtual int HasLayerIP(void* pLayer, unsigned char bIPType, bool* pboHasIP);
    virtual int ClearLayerIP(void* pLayer, unsigned char bIPType);
    virtual int AddLayerIPList(void* pLayer, unsigned char bIPType, void* pIP_Param, uint32_t lParamBytes);
    virtual int GetLayerIPListCount(void* pLayer, unsigned char bIPType, unsigned char* pbIP_Count);
    virtual int GetLayerIPListParam(void* pLayer, unsigned char bIPType, void* pIP_ParamArray, uint32_t lParamBytes);
    virtual int DeleteLayerIPList(void* pLayer, unsigned char bIPType);
    virtual int DoLayerIP(void* pLayer, bool boThread, QCursor* pCursor);
    virtual QImage GetMonImage();
    virtual QPixmap GetPixmap(QRectF rePixmap);
    virtual QPixmap GetImageLayerIPPixmap(void* pLayer, uint32_t lIP_Filter, uint32_t lMaxWH);
    virtual QImage GetThumbnail(unsigned char bType, uint32_t lMaxWH);
    virtual int AddSubScene(double dLeft, double dTop, double dWidth, double dHeight, CKvMonScene5* pCKvMonScene,
                            uint32_t lLayerUIStyle, bool boAboveGarnishTemplate);
    virtual int GetSubScene(void* pLayer, CKvMonScene5** ppSubMonScene, short* psSubSceneIndex);
    virtual int MoveSubScene(int iIndex, double dLeft, double dTop, double dWidth, double dHeight,
                             unsigned char bLengthUnit);
    virtual int DeleteSubScene(int iIndex);
    virtual int GetLayerBounding(void* pLayer, QPolygonF* pPolygon);
    virtual int GetLayerBounding(void* pLayer, QRectF* pRect);
    virtual bool PointInLayer(void* pLayer, QPointF ptScene);
    virtual int MapSceneToLayer(void* pLayer, QPointF ptScene, QPointF* pLayerPoint);
    virtual int MapSceneToLayer(void* pLayer, float fSceneLength, float* pfLayerLength);
    virtual int GetLayerCornerPoint(void* pLayer, unsigned char bCorner, QPointF* pScenePoint);
    virtual int DetectLayerCorner(void* pLayer, QPointF ptScene, double dMargin, unsigned char* pbCorner);
    virtual int GetLayerCornerPolygon(void* pLayer, unsigned char bCorner, QPolygonF* pCornerPolygon,
                                      double dMargin);
    virtual int GetLayerOrgSize(void* pLayer, uint32_t* plWidth, uint32_t* plHeight);
    virtual int HasThumbnail(QString strFile, bool* pboThumbnail);
    virtual int GetThumbnail(QString strFile, QImage* pImage);
    virtual int SaveFile(QString strFile, bool boThumbnail, unsigned char bThumbType, bool boSaveImageSource,
                         bool boSaveUserData, uint32_t lThumbMaxWH);
    virtual int LoadFile(QString strFile, uint32_t lLoadFlag);
    virtual int Save(QFile* pFile, bool boThumbnail, unsigned char bThumbType, bool boSaveImageSource,
                     bool boSaveUserData, uint32_t lThumbMaxWH);
    virtual int Load(QFile* pFile, uint32_t lLoadFlag);
    virtual unsigned char GetReferenceLineNo();
    virtual int AddReferenceLine(unsigned char bType, unsigned char bUnit, float fPos);
    virtual int DeleteReferenceLine(unsigned char bIndex);
    virtual int ModifyReferenceLine(unsigned char bIndex, unsigned char bType, unsigned char bUnit, float fPos);
    virtual int GetReferenceLineInfo(unsigned char bIndex, unsigned char* pbType, unsigned char* pbUnit,
                                     float* pfPos);
    virtual int DeleteAllReferenceLine();
    virtual unsigned char GetReferenceConditionNo();
    virtual int AddReferenceCondition(unsigned char bType, unsigned char bCondition, unsigned char bUnit,
                                      unsigned char bPriority, float fMaximum, float fMinimum);
    virtual int DeleteReferenceCondition(unsigned char bIndex);
    virtual int ModifyReferenceCondition(unsigned char bIndex, unsigned char bType, unsigned char bCondition,
                                         unsigned char bUnit, unsigned char bPriority, float fMaximum,
                                         float fMinimum);
    virtual int GetReferenceConditionInfo(unsigned char bIndex, unsigned char* pbType, unsigned char* pbCondition,
                                          unsigned char* pbUnit, unsigned char* pbPriority, float* pfMaximum,
                                          float* pfMinimum);
    virtual int DeleteAllReferenceCondition();
    virtual int GetReferenceCondition(unsigned char bType, unsigned char* pbCondition, int32_t* plMinimum,
                                      int32_t* plMaximum);
    virtual int GetSubSceneNo();
    virtual int GetFocusSubSceneIndex();
    virtual int SetFocusSubSceneIndex(int iIndex);
    virtual int GetSubScene(int iIndex, CKvMonScene5** ppSubMonScene);
    virtual int SetMonName(QString strName);
    virtual QString GetMonName();
    virtual int SetCuttingLine(bool boEnable);
    virtual int GetCuttingLine(bool* pboEnable);
    virtual int SetWhiteBorder(float fWhiteBorder, unsigned char bWhiteBorderUnit);
    virtual int GetWhiteBorder(float* pfWhiteBorder, unsigned char* pbWhiteBorderUnit);
    virtual int SetIdInterval(unsigned char bUnit, float fIdInterval);
    virtual int GetIdInterval(unsigned char* pbUnit, float* pfIdInterval);
    virtual int SetPrinterType(unsigned char bType);
    virtual int GetPrinterType(unsigned char* pbType);
    virtual int SetPaperSize(unsigned char bSize);
    virtual int GetPaperSize(unsigned char* pbSize);
    virtual int SetSceneID(unsigned char bSceneID);
    virtual int GetSceneID(unsigned char* pbSceneID);
    virtual int SetUserData(unsigned char bID, uint32_t lSize, void* pData, bool boCopyData);
    virtual int GetUserData(unsigned char bID, uint32_t* plSize, void** ppData, bool* pboCopyData);
    virtual int DeleteUserData(unsigned char bID);
    virtual int DeleteAllUserData();
    virtual float GetLengthPixel(float fResoultion, unsigned char bResolutionUnit, unsigned char bLengthType,
                                 float fLength);
    virtual int Transfer4ChannelImageAsFrame(float fResoultion, unsigned char bResolutionUnit, double dMontWidth,
                                             double dMontHeight, unsigned char bWidthUnit, unsigned char bHeightUnit,
                                             QString strSourcImage, QString strDestFrameFile, uint32_t lThumbMaxWH);
    virtual int ApplyRedEye(void* pLayer, double dLeft, double dTop, double dWidth, double dHeight, void* pstRedEye);
    virtual int GetRedEyeLayerCount(void* pLayer, unsigned char* pbCount);
    virtual int DeleteRedEyeLayer(void* pLayer);
    virtual int SetFileRelativeFolder(QString strFolder);
    virtual int FastReadImageFile(void* pLayer, QString strImageFile, unsigned char bFitMode, int lMaxWidthHeight,
                                  unsigned char bScaleMode, float fAngle, uint32_t lLayerUIStyle,
                                  QString strLayerName, unsigned char bRibbonType);
    virtual int FastReadImageFile(void* pLayer, QString strImageFile, double dCenterX, double dCenterY,
                                  double dWidth, double dHeight, float fAngle, int lMaxWidthHeight,
                                  unsigned char bScaleMode, uint32_t lLayerUIStyle, QString strLayerName,
                                  unsigned char bRibbonType);
    virtual int SetTransparentBackground(bool boTransparent);
    virtual int GetLayerID(void* pLayer, uint32_t* plLayerID);
    virtual void DrawMontage(QPainter* painter);
    virtual int SetSubSceneMask(int iIndex, QString strMask);
    virtual int DeleteSubSceneMask(int iIndex);
    virtual int SetSubSceneMask(int iIndex, QBitmap biMask);
    virtual int SetLayerName(void* pLayer, QString strName);
    virtual int GetLayerName(void* pLayer, QString* pstrName);
    virtual int ShowLayer(void* pLayer, bool boShow);
    virtual int ChangeLayerLevel(void* pLayer, bool boUp);
    virtual void* GetLayerFromLayerID(uint32_t lLayerID);
    virtual int NewDetectLayerCorner(void* pLayer, QPointF ptScene, double dMargin, unsigned char* pbCorner,
                                     double dBorderMargin);
    virtual int GetSubSceneMask(int iIndex, QBitmap* pbiMask, float* pfXMaskScale, float* pfYMaskScale);
    virtual int SetSubSceneMask(int iIndex, QBitmap biMask, float fXMaskScale, float fYMaskScale);
    virtual int ScaleSubSceneMask(int iIndex);
    virtual int GetLayerClipPosition(void* pLayer, double* pdCenterX, double* pdCenterY, double* pdWidth,
                                     double* pdHeight, float* pfAngle);
    virtual int SetLayerClipPosInfo(void* pLayer, double dCenterX, double dCenterY, double dWidth, double dHeight,
                                    float fAngle);
    virtual int SetLayerClipFill(void* pLayer, bool boFill, QColor clColor);
    virtual int SetLayerUIStyle(void* pLayer, uint32_t lUIStyle);
    virtual int FastLoadFile(QString strFile, int iImageMaxWidthHeight);
    virtual int Load(QFile* pFile, uint32_t lLoadFlag, int iImageMaxWidthHeight);

    // ---- Non-virtual members (inside this library only) ----

    // Montage geometry.
    void GetPixeWidthHeight(double* pdWidth, double* pdHeight);

    // Layer tree.
    int AddLayer(tagKV_SCENE_LAYER* pRefLayer, double dCenterX, double dCenterY, double dWidth, double dHeight,
                 float fAngle, unsigned char bDocType, void* pDoc, uint32_t lLayerUIStyle, uint32_t lLayerStyle,
                 QString strLayerName, unsigned char bRibbonType);
    void GetFitValue(unsigned char bDocType, void* pDoc, unsigned char bFitMode, float fAngle, double* pdCenterX,
                     double* pdCenterY, double* pdWidth, double* pdHeight);
    void GetRotateSize(int dwSrcPPS, int dwSrcNOS, int& dwDstPPS, int& dwDstNOS, float fAngle);
    void AutoSetLayerName(CKvMonItem* pMonItem);
    CKvMonItem* GetMonItem(void* pLayer, bool boCheckExist);
    tagKV_SCENE_LAYER* GetSceneLayer(void* pLayer);
    bool CheckLayerExist(tagKV_SCENE_LAYER* pList, tagKV_SCENE_LAYER* pLayer);
    tagKV_SCENE_LAYER* GetBottomImageLayer();
    void ReleaseSceneLayer(tagKV_SCENE_LAYER* pCurrentSceneLayer, bool boDeleteItem);
    void RemoveLayerLink(tagKV_SCENE_LAYER* pLayer);
    void AppendPreLayer(tagKV_SCENE_LAYER* pAppendLayer, tagKV_SCENE_LAYER* pPreLayer);
    int SetRelativeLayerPosition(void* pRefLayer, double dXScale, double dYScale, float fRotate);

    // Red-eye layers, rendering, fixed layers, sub-scene layout, ID photos.
    int DeleteRelativeLayer(void* pRefLayer);
    void GetMergeImage(QPainter* pPainter, tagKV_SCENE_LAYER* pSceneLayer);
    void DrawLayers(QPainter* pPainter, tagKV_SCENE_LAYER* pSceneLayer);
    int AddImage(QString strFile, unsigned char bDocType, unsigned char bFitMode, uint32_t lLayerUIStyle,
                 uint32_t lLayerStyle, bool boClearIP);
    int AddImage(QString strFile, unsigned char bDocType, double dCenterX, double dCenterY, double dWidth,
                 double dHeight, float fAngle, uint32_t lLayerUIStyle, uint32_t lLayerStyle, bool boClearIP);
    void RefreshSubSceneIndexInfo();
    int CheckReferenceCondition();
    QString GetFullFilePath(QString strFile);
    void WriteDebug(QString strDebug);

    // Scene record (kind 1).
    int WriteFileHeader(QFile* pFile, bool boThumbnail, bool boSaveUserData);
    int ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count,
                       bool* pboEndianConvert);
    int WriteTag1(QFile* pFile, unsigned short sTagID, unsigned short sTagType, int32_t lOffset);
    int WriteTag2(QFile* pFile, unsigned short sTagID, unsigned short sTagType, float fData);
    int WriteTags(QFile* pFile, bool boThumbnail, unsigned char bThumbType, bool boSaveImageSource,
                  bool boSaveUserData, uint32_t lThumbMaxWH);
    int ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boEndianConvert,
                 uint32_t lLoadFlag, int iImageMaxWidthHeight);
    int LoadAndAddItem(QFile* pFile, uint32_t lLoadFlag, int iImageMaxWidthHeight);
    int LoadAndAddWidget(QFile* pFile, uint32_t lLoadFlag, int iImageMaxWidthHeight);

signals:
    void WorkingLayerChanged(QRectF oldWorkingBounding);
    void ReferenceLineChanged();
    void ReferenceConditionChanged();
    void ContentChanged(QRectF reContent);
    void SubSceneContentChanged(CKvMonScene5* pSubScene);

public slots:
    void OnSubSceneContentChanged(CKvMonScene5* pSubScene);
    void LayerPixmapChange();

public:
    KV_MONTAGE_HEADER_V1 m_stMonDoc;
    tagKV_SCENE_LAYER* m_pTopSceneLayer;
    tagKV_SCENE_LAYER* m_pWorkSceneLayer;
    uint32_t m_lLayerID;
    QString m_strWorkingFolder;
    QString m_strName;
    QList<tagKV_REFERENCE_LINE_INFO> m_ReferenceLineList;
    QList<tagKV_MONSCENE_USER_DATA_INFO> m_UserDataList;
    QList<tagKV_REFERENCE_CONDITION_INFO> m_ReferenceCondition;
    bool m_boRefreshSubSceneIndex;
    QString m_strRelativeFolder;
    // While a scene file loads: the context shared with the nested scenes
    // it loads (KvSceneLoadContext.h); null otherwise. A sub-scene item sets
    // it on the nested scene it is about to load and clears it afterwards.
    struct KvSceneLoadContext* m_pLoadContext = nullptr;
    void SetLoadContext(KvSceneLoadContext* pContext) { m_pLoadContext = pContext; }

private:
    // Helpers of the layer tree, sub-scenes and handles.
    // An unlinked node of a layer item (bType 0) or sub-scene item (1), or
    // null when out of memory.
    static tagKV_SCENE_LAYER* NewNode(unsigned char bType, void* pLayer);
    static QGraphicsItem* NodeItem(tagKV_SCENE_LAYER* pNode);
    static CKvMonItem* NodeMonItem(tagKV_SCENE_LAYER* pNode);
    static CMyMonWidget* NodeWidget(tagKV_SCENE_LAYER* pNode);
    static uint32_t NodeStyle(tagKV_SCENE_LAYER* pNode);
    static unsigned char NodeDocType(tagKV_SCENE_LAYER* pNode);
    // The layer ID of a layer or sub-scene item (0 for neither), and its
    // document: a layer's document or a sub-scene item's scene.
    static uint32_t NodeLayerID(tagKV_SCENE_LAYER* pNode);
    static void* NodeDoc(tagKV_SCENE_LAYER* pNode);
    tagKV_SCENE_LAYER* LastNode();
    // Links a new node by the stacking rules of ordinary layers: below the
    // foreground and, unless boAboveFrame, below the frame template.
    void InsertBelowFixed(tagKV_SCENE_LAYER* pNode, bool boAboveFrame);
    void InsertOnTop(tagKV_SCENE_LAYER* pNode);
    void InsertBelow(tagKV_SCENE_LAYER* pAbove, tagKV_SCENE_LAYER* pNode);
    void RaiseZUpFrom(tagKV_SCENE_LAYER* pNode);
    // Makes the item and node of a new ordinary layer (not yet linked or in
    // the scene); 1, or the error of its initialisation (-3 out of memory).
    int NewLayerNode(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle,
                     unsigned char bDocType, void* pDoc, uint32_t lLayerUIStyle, uint32_t lLayerStyle,
                     const QString& strLayerName, unsigned char bRibbonType, tagKV_SCENE_LAYER** ppNode);
    int GetOriginalSize(unsigned char bDocType, void* pDoc, int* piWidth, int* piHeight);
    int LoopPasses(tagKV_SCENE_LAYER* pNode, uint32_t lFilterDocType);

    // ==== Private helpers of the save/load, rendering, reference-line,
    // ==== red-eye, fixed-layer, sub-scene layout and ID-photo operations.
    // ==== Only declarations of such helpers go below this line. ====
    // Gives every sub-scene that shares a nested scene the scene of the
    // first item with its index, after a whole scene record was read.
    void JoinSharedSubScenes();
    // The bitmap document of a layer item that takes effects, or null.
    class CKvBmpDoc5* EffectDoc(void* pLayer);
    // Draws one layer item's image into the montage picture.
    void DrawLayerImage(QPainter* pPainter, CKvMonItem* pItem, const QImage& image, bool boBitmap);
    // The existing layer that a background, foreground or frame template
    // refills, or null.
    tagKV_SCENE_LAYER* FixedLayerToRefill(unsigned char bDocType, uint32_t lLayerStyle);
    // The nodes of the sub-scene items, from the head of the list down.
    QList<tagKV_SCENE_LAYER*> SubSceneNodes();
    // The sub-scene items with that index, from the head of the list down.
    QList<CMyMonWidget*> SubSceneItems(int iIndex);
    // Where a photo or image layer goes: fitted by a fit mode at an angle,
    // or at a given centre and size.
    struct PhotoPlace {
        bool boFit;
        unsigned char bFitMode;
        double dCenterX, dCenterY, dWidth, dHeight;
        float fAngle;
        static PhotoPlace Fitted(unsigned char bFitMode, float fAngle)
        {
            return {true, bFitMode, 0, 0, 0, 0, fAngle};
        }
        static PhotoPlace At(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle)
        {
            return {false, 0, dCenterX, dCenterY, dWidth, dHeight, fAngle};
        }
    };
    // Reads a photo into the bottom photo layer when no layer is named and
    // the scene has one, or else into a new photo layer (read is told which),
    // and places that layer. A photo fitted into a new layer tells the owner
    // of the sub-scene that its content changed.
    int ReadPhotoLayer(void* pLayer, const std::function<int(class CKvBmpDoc5*, bool)>& read,
                       const PhotoPlace& place, uint32_t lLayerUIStyle, const QString& strLayerName,
                       unsigned char bRibbonType);
    // The two AddImage: refills the background, foreground or frame
    // template the image is for, or else adds a new layer of it.
    int AddImageAt(QString strFile, unsigned char bDocType, const PhotoPlace& place, uint32_t lLayerUIStyle,
                   uint32_t lLayerStyle, bool boClearIP);
};

#endif
