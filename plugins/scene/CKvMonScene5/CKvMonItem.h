#ifndef CKV_MON_ITEM_H
#define CKV_MON_ITEM_H

// The graphics item of one layer of a montage: it holds one document
// (bitmap, text or barcode), shows the document's image placed by centre,
// size and rotation, keeps the layer's description and writes and reads its
// own scene-file record (kind 2) with the document's record nested in it.
// Only the scene calls it.

#include <QGraphicsPixmapItem>
#include <QObject>
#include <QPointF>
#include <QString>

#include <cstdint>

class QColor;
class QFile;
class QRegion;

typedef struct tagKV_MONITEM_HEADER_V1
{
    double dCenterX;
    double dCenterY;
    double dWidth;
    double dHeight;
    float fAngle;
    uint8_t bDocType;
    uint8_t bRibbonType;
    uint32_t lLayerUIStyle;
    uint32_t lLayerStyle;
    double dReferenceX;
    double dReferenceY;
    uint8_t bClip;
    uint8_t bClipFillBg;
    uint8_t bClipBgRed;
    uint8_t bClipBgGreen;
    uint8_t bClipBgBlue;
    double dClipCenterX;
    double dClipCenterY;
    double dClipWidth;
    double dClipHeight;
    float fClipAngle;
} KV_MONITEM_HEADER_V1;

class CKvMonItem : public QObject, public QGraphicsPixmapItem
{
    Q_OBJECT

public:
    explicit CKvMonItem(QGraphicsItem* parent = nullptr);
    ~CKvMonItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    int InitialMonLayer(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle,
                        unsigned char bDocType, void* pDoc, uint32_t lLayerUIStyle, uint32_t lLayerStyle,
                        QString strLayerName, unsigned char bRibbonType, uint32_t lLayerID);
    int GetLayerPosition(double* pdCenterX, double* pdCenterY, double* pdWidth, double* pdHeight, float* pfAngle);
    int SetLayerPosition(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle);
    int GetOrgWidth();
    int GetOrgHeight();
    void* GetDoc() { return m_pDoc; }
    unsigned char GetDocType() { return m_stMonItem.bDocType; }
    uint32_t GetUIStyle() { return m_stMonItem.lLayerUIStyle; }
    void SetUIStyle(uint32_t lUIStyle) { m_stMonItem.lLayerUIStyle = lUIStyle; }
    uint32_t GetLayerStyle() { return m_stMonItem.lLayerStyle; }
    unsigned char GetRibbonType() { return m_stMonItem.bRibbonType; }
    QString GetName() { return m_strLayerName; }
    void SetName(QString strName) { m_strLayerName = strName; }
    int SetWorkingFolder(QString strWorkingFolder);
    uint32_t GetLayerID() { return m_lLayerID; }
    void SetReferencePoint(QPointF ptReference);
    void GetReferencePoint(QPointF* pptReference);
    int SetClipPosition(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle);
    int GetClipPosition(double* pdCenterX, double* pdCenterY, double* pdWidth, double* pdHeight, float* pfAngle);
    int SetClipFill(bool boFill, QColor clColor);
    // The image the document shows now (a bitmap document's current image,
    // a text or barcode document's rendered image); null image when none.
    QImage GetDocImage();

    // Record (kind 2).
    int Save(QFile* pFile, bool boSaveImageSource, bool boSaveUserData);
    int Load(QFile* pFile, uint32_t lLayerID, uint32_t lLoadFlag, QString strRelativeFolder,
             int iImageMaxWidthHeight);
    int WriteFileHeader(QFile* pFile, bool boSaveUserData);
    int ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count,
                       bool* pboEndianConvert);
    int WriteTag1(QFile* pFile, unsigned short sTagID, unsigned short sTagType, int32_t lOffset);
    int WriteTag2(QFile* pFile, unsigned short sTagID, unsigned short sTagType, float fData);

signals:
    void OnPixmapChange();

public slots:
    void PixmapChange();

public:
    KV_MONITEM_HEADER_V1 m_stMonItem;
    uint32_t m_lLayerID;
    QString m_strLayerName;
    void* m_pDoc;
    int m_iOldOrgWidth;
    int m_iOldOrgHeight;
    QString m_strWorkingFolder;
    QRegion* m_pRegion;

private:
    void ApplyTransform();
    void CenterItem();
    void ReleaseDoc();
    int DocKind() const; // 0 none, 1 bitmap, 2 text, 3 barcode
};

#endif
