#ifndef CMY_MON_WIDGET_H
#define CMY_MON_WIDGET_H

// The graphics item of a sub-scene layer: a rectangle of a montage that
// shows a nested scene, optionally cut to a mask, and writes and reads its
// own scene-file record (kind 3), the first item of each nested scene with
// the nested scene's record inside. Only the scene calls it.

#include <QGraphicsItem>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <cstdint>

class QBitmap;
class QFile;
class QRegion;
class CKvMonScene5;

class CMyMonWidget : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    CMyMonWidget(double dLeft, double dTop, double dWidth, double dHeight, QGraphicsItem* parent = nullptr);
    ~CMyMonWidget() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    void SetScene(CKvMonScene5* pCKvMonScene5, uint32_t lLayerUIStyle, bool boFirstMonScene,
                  short sSubMonSceneIndex);
    void SetScene(CKvMonScene5* pCKvMonScene5);
    void GetSubSceneInfo(bool* pboFirstMonScene, short* psSubMonSceneIndex, CKvMonScene5** ppCKvMonScene5);
    int SetSubSceneInfo(bool boFirstMonScene, short sSubMonSceneIndex);
    uint32_t GetUIStyle() { return m_lLayerUIStyle; }
    void SetUIStyle(uint32_t lUIStyle) { m_lLayerUIStyle = lUIStyle; }
    int SetWorkingFolder(QString strWorkingFolder);
    void SetLayerID(uint32_t lLayerID) { m_lLayerID = lLayerID; }
    uint32_t GetLayerID() { return m_lLayerID; }
    int SetLayerPosition(double dCenterX, double dCenterY, double dWidth, double dHeight);
    int GetLayerPosition(double* pdCenterX, double* pdCenterY, double* pdWidth, double* pdHeight);
    bool PointInLayer(QPointF ptScene);

    // Masks.
    int SetMask(QString strMask);
    int SetMask(QBitmap biMask, float fXMaskScale, float fYMaskScale);
    int DeleteMask();
    int GetMask(QBitmap* pbiMask, float* pfXMaskScale, float* pfYMaskScale);
    int ScaleMask();
    QRegion* GetRegion() { return m_pRegion; }

    // Record (kind 3).
    int Save(QFile* pFile, bool boSaveImageSource, bool boSaveUserData);
    // pContext: the load this record belongs to (KvSceneLoadContext.h); a
    // record read on its own starts a context of its own.
    int Load(QFile* pFile, uint32_t lLoadFlag, QString strRelativeFolder, int iImageMaxWidthHeight,
             struct KvSceneLoadContext* pContext = nullptr);
    int WriteFileHeader(QFile* pFile);
    int ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count,
                       bool* pboEndianConvert);
    int WriteTag1(QFile* pFile, unsigned short sTagID, unsigned short sTagType, int32_t lOffset);
    int WriteTag2(QFile* pFile, unsigned short sTagID, unsigned short sTagType, float fData);

public slots:
    void OnSceneChanged(QList<QRectF> region);

public:
    QRegion* m_pRegion;
    QBitmap* m_pMaskBitmap;
    uint32_t m_lLayerUIStyle;
    bool m_boFirstMonScene;
    short m_sSubMonSceneIndex;
    QString m_strWorkingFolder;
    double m_dCenterX;
    double m_dCenterY;
    double m_dWidth;
    double m_dHeight;
    CKvMonScene5* m_pCKvMonScene5;
    uint32_t m_lLayerID;
    float m_fMaskXScale;
    float m_fMaskYScale;

private:
    void CenterItem();
    void MakeRegion(const QBitmap& bitmap);
};

#endif
