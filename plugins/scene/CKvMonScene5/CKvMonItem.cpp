// The layer item: placement, document binding, change following and the
// kind-2 record.

#include "CKvMonItem.h"

#include "CKVBarcode5.h"
#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "KVTool5.h"
#include "KvCheckedNumbers.h"
#include "KvFileFormat.h"
#include "MessageSink.h"

#include <QColor>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The kind decides which class the untyped document pointer is cast to. A pointer paired with the
// wrong kind is undefined behaviour, so the two must travel together.
enum { KIND_NONE = 0, KIND_BITMAP = 1, KIND_TEXT = 2, KIND_BARCODE = 3 };

// A layer's pixmap shares its picture's pixels. A 24-bit picture (a print
// page being saved, a layer read from a scene file's JPEG) stays as it is:
// the conversion to the 32-bit form a pixmap takes by default is a full copy
// of the picture that draws the same. Other formats convert as before.
QPixmap LayerPixmap(const QImage& image)
{
    return QPixmap::fromImage(image, image.format() == QImage::Format_RGB888 ? Qt::NoFormatConversion : Qt::AutoColor);
}

// Several stored types share the bitmap class. Types not listed, such as 0 or 4, mean a layer
// without a document.
int KindOf(unsigned char bDocType)
{
    switch (bDocType) {
    case 1:
    case 3:
    case 5:
    case 6:
    case 7:
        return KIND_BITMAP;
    case 2:
        return KIND_TEXT;
    case 8:
        return KIND_BARCODE;
    default:
        return KIND_NONE;
    }
}

// The cast goes to the concrete class first and then to the base. With several base classes the
// base part can lie at another address than the object, so casting the void pointer straight to
// CKvDllBase5 would give a wrong pointer.
CKvDllBase5* DocBase(int iKind, void* pDoc)
{
    switch (iKind) {
    case KIND_BITMAP:
        return static_cast<CKvBmpDoc5*>(pDoc);
    case KIND_TEXT:
        return static_cast<CKVTextDoc5*>(pDoc);
    case KIND_BARCODE:
        return static_cast<CKVBarcode5*>(pDoc);
    default:
        return nullptr;
    }
}

QObject* DocObject(int iKind, void* pDoc)
{
    switch (iKind) {
    case KIND_BITMAP:
        return static_cast<CKvBmpDoc5*>(pDoc);
    case KIND_TEXT:
        return static_cast<CKVTextDoc5*>(pDoc);
    case KIND_BARCODE:
        return static_cast<CKVBarcode5*>(pDoc);
    default:
        return nullptr;
    }
}

// The size of a document's image; empty for no document.
QSize DocSize(int iKind, void* pDoc)
{
    if (!pDoc)
        return QSize(0, 0);
    switch (iKind) {
    case KIND_BITMAP: {
        CKvBmpDoc5* pBmp = static_cast<CKvBmpDoc5*>(pDoc);
        return QSize(pBmp->GetImageWidth(), pBmp->GetImageHeight());
    }
    case KIND_TEXT:
        return static_cast<CKVTextDoc5*>(pDoc)->getImage().size();
    case KIND_BARCODE:
        return static_cast<CKVBarcode5*>(pDoc)->GetImage().size();
    default:
        return QSize(0, 0);
    }
}

// Drops one reference on a document of the given kind.
void ReleaseDocument(int iKind, void* pDoc)
{
    // The release call takes the address of a typed pointer, which here is a local copy. The
    // caller's own pointer is not cleared and must not be used afterwards unless another reference
    // is held.
    CKVTool5 tool;
    switch (iKind) {
    case KIND_BITMAP: {
        CKvBmpDoc5* p = static_cast<CKvBmpDoc5*>(pDoc);
        tool.ReleaseRZ7Class(&p);
        break;
    }
    case KIND_TEXT: {
        CKVTextDoc5* p = static_cast<CKVTextDoc5*>(pDoc);
        tool.ReleaseRZ7Class(&p);
        break;
    }
    case KIND_BARCODE: {
        CKVBarcode5* p = static_cast<CKVBarcode5*>(pDoc);
        tool.ReleaseRZ7Class(&p);
        break;
    }
    default:
        break;
    }
}

// The leading slash joins the name to the working folder in Load, so that folder is given without
// one at its end: "." becomes "./CKvBmpDoc5".
const char* PluginName(int iKind)
{
    switch (iKind) {
    case KIND_BITMAP:
        return "/CKvBmpDoc5";
    case KIND_TEXT:
        return "/CKvTextDoc5";
    case KIND_BARCODE:
        return "/CKVBarcode5";
    default:
        return nullptr;
    }
}

// The document classes name their change signal differently, which is why the connection uses the
// text form. A name that does not match shows up at run time, as a failed connect, not when
// compiling.
const char* ChangeSignal(int iKind)
{
    switch (iKind) {
    case KIND_BITMAP:
        return SIGNAL(ImageChanged());
    case KIND_TEXT:
        return SIGNAL(textdocchanged());
    case KIND_BARCODE:
        return SIGNAL(BarcodeContentChange());
    default:
        return nullptr;
    }
}

} // namespace

CKvMonItem::CKvMonItem(QGraphicsItem* parent)
    : QObject(nullptr),
      QGraphicsPixmapItem(parent),
      m_lLayerID(0),
      m_pDoc(nullptr),
      m_iOldOrgWidth(0),
      m_iOldOrgHeight(0),
      m_strWorkingFolder(QStringLiteral(".")),
      m_pRegion(nullptr)
{
    // All fields start at zero, so the document type is 0 and the item has no document until
    // InitialMonLayer succeeds in binding one.
    m_stMonItem = KV_MONITEM_HEADER_V1{};
    setTransformationMode(Qt::SmoothTransformation);
}

CKvMonItem::~CKvMonItem()
{
    ReleaseDoc();
}

int CKvMonItem::DocKind() const
{
    return KindOf(m_stMonItem.bDocType);
}

// Gives back the item's one reference. The kind comes from m_stMonItem.bDocType, so this must run
// while that field still describes the held document. Calling it again does nothing.
void CKvMonItem::ReleaseDoc()
{
    if (!m_pDoc)
        return;
    void* pDoc = m_pDoc;
    // Cleared before anything else, so a call that comes back into this item during the release
    // finds no document.
    m_pDoc = nullptr;
    QObject* pObject = DocObject(DocKind(), pDoc);
    // Disconnected before the release, since other holders may keep the document alive and its
    // changes must no longer reach this item.
    if (pObject)
        QObject::disconnect(pObject, nullptr, this, nullptr);
    ReleaseDocument(DocKind(), pDoc);
}

void CKvMonItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsPixmapItem::paint(painter, option, widget);
}

int CKvMonItem::GetOrgWidth()
{
    return DocSize(DocKind(), m_pDoc).width();
}

int CKvMonItem::GetOrgHeight()
{
    return DocSize(DocKind(), m_pDoc).height();
}

QImage CKvMonItem::GetDocImage()
{
    if (!m_pDoc)
        return QImage();
    switch (DocKind()) {
    case KIND_BITMAP: {
        QImage* p = static_cast<CKvBmpDoc5*>(m_pDoc)->GetImage();
        return p ? *p : QImage();
    }
    case KIND_TEXT:
        return static_cast<CKVTextDoc5*>(m_pDoc)->getImage();
    case KIND_BARCODE:
        return static_cast<CKVBarcode5*>(m_pDoc)->GetImage();
    default:
        return QImage();
    }
}

// Turns the wanted size into a scale of the document's pixels: a picture 400 pixels wide with
// dWidth 200 is drawn at 0.5. It does not restore the centre, so a change of shape has to be
// followed by CenterItem.
void CKvMonItem::ApplyTransform()
{
    const int iW = GetOrgWidth();
    const int iH = GetOrgHeight();
    // An item without an image size keeps the unit scale.
    const double dSX = iW > 0 ? m_stMonItem.dWidth / iW : 1.0;
    const double dSY = iH > 0 ? m_stMonItem.dHeight / iH : 1.0;
    QTransform t;
    // QTransform applies the later call to the points first: the picture is scaled along its own
    // axes and then turned. The other order would skew a turned layer whose two scales differ.
    t.rotate(m_stMonItem.fAngle);
    t.scale(dSX, dSY);
    setTransform(t);
}

void CKvMonItem::CenterItem()
{
    // Measured after the transform and pixmap are in place, because both change the box. If the
    // box is centred at (30, 20) and (100, 50) is wanted, the item moves by (70, 30).
    const QPointF c = sceneBoundingRect().center();
    moveBy(m_stMonItem.dCenterX - c.x(), m_stMonItem.dCenterY - c.y());
}

// Binds a document and places the layer; the item takes a reference of its own. The caller must
// hold one on pDoc during the call, above all when it is the document already bound, as the old
// one is released first. Returns -2 when the type needs a document and none is given, -1 when a
// bitmap has no image.
int CKvMonItem::InitialMonLayer(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle,
                                unsigned char bDocType, void* pDoc, uint32_t lLayerUIStyle, uint32_t lLayerStyle,
                                QString strLayerName, unsigned char bRibbonType, uint32_t lLayerID)
{
    // Has to come before bDocType is overwritten, or the old document would be released as the
    // wrong class.
    ReleaseDoc();
    m_stMonItem.dCenterX = dCenterX;
    m_stMonItem.dCenterY = dCenterY;
    m_stMonItem.dWidth = dWidth;
    m_stMonItem.dHeight = dHeight;
    m_stMonItem.fAngle = fAngle;
    m_stMonItem.bDocType = bDocType;
    m_stMonItem.lLayerUIStyle = lLayerUIStyle;
    m_stMonItem.lLayerStyle = lLayerStyle;
    m_stMonItem.bRibbonType = bRibbonType;
    m_pDoc = pDoc;
    m_strLayerName = strLayerName;
    m_lLayerID = lLayerID;

    const int iKind = DocKind();
    if (iKind != KIND_NONE && !m_pDoc)
        return -2;
    // A pointer passed along with a type that has no document is dropped; no reference was taken
    // on it.
    if (iKind == KIND_NONE)
        m_pDoc = nullptr;
    ApplyTransform();

    if (iKind != KIND_NONE) {
        // This reference is the one ReleaseDoc gives back. It is taken before the image is
        // checked, so after a -1 the item still holds the document and its connection until
        // ReleaseDoc runs.
        DocBase(iKind, m_pDoc)->QueryClassOnce();
        QObject::connect(DocObject(iKind, m_pDoc), ChangeSignal(iKind), this, SLOT(PixmapChange()));
        QImage image;
        if (iKind == KIND_BITMAP) {
            QImage* p = static_cast<CKvBmpDoc5*>(m_pDoc)->GetImage();
            if (!p)
                return -1;
            image = *p;
        } else {
            image = GetDocImage();
        }
        setPixmap(LayerPixmap(image));
        // PixmapChange compares the next image with this size to scale the layer in proportion.
        m_iOldOrgWidth = image.width();
        m_iOldOrgHeight = image.height();
        ApplyTransform();
    }
    CenterItem();
    // Bit 0x1 lets the user move the layer and bit 0x8 lets it be selected; a style of 9 allows
    // both.
    setFlag(QGraphicsItem::ItemIsMovable, (lLayerUIStyle & 0x1) != 0);
    setFlag(QGraphicsItem::ItemIsSelectable, (lLayerUIStyle & 0x8) != 0);
    return 1;
}

int CKvMonItem::GetLayerPosition(double* pdCenterX, double* pdCenterY, double* pdWidth, double* pdHeight,
                                 float* pfAngle)
{
    if (pdCenterX)
        *pdCenterX = m_stMonItem.dCenterX;
    if (pdCenterY)
        *pdCenterY = m_stMonItem.dCenterY;
    if (pdWidth)
        *pdWidth = m_stMonItem.dWidth;
    if (pdHeight)
        *pdHeight = m_stMonItem.dHeight;
    if (pfAngle)
        *pfAngle = m_stMonItem.fAngle;
    return 1;
}

int CKvMonItem::SetLayerPosition(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle)
{
    // The angle is compared as passed, before it is reduced below: 370 on a layer stored at 10
    // counts as a change.
    if (dCenterX == m_stMonItem.dCenterX && dCenterY == m_stMonItem.dCenterY && dWidth == m_stMonItem.dWidth &&
        dHeight == m_stMonItem.dHeight && fAngle == m_stMonItem.fAngle)
        return 0;
    // Worked out before the members are overwritten. A pure move leaves the transform alone and
    // just shifts the item.
    const bool boReshape =
        dWidth != m_stMonItem.dWidth || dHeight != m_stMonItem.dHeight || fAngle != m_stMonItem.fAngle;
    m_stMonItem.dCenterX = dCenterX;
    m_stMonItem.dCenterY = dCenterY;
    m_stMonItem.dWidth = dWidth;
    m_stMonItem.dHeight = dHeight;
    // Brings the angle between -360 and 360 and keeps its sign: 730 becomes 10 and -450 becomes
    // -90.
    if (fAngle >= 360.0f || fAngle <= -360.0f)
        fAngle -= 360.0f * std::trunc(fAngle / 360.0f);
    if (fAngle == 0.0f)
        fAngle = 0.0f; // no negative zero
    m_stMonItem.fAngle = fAngle;
    if (boReshape)
        ApplyTransform();
    CenterItem();
    return 1;
}

// Load builds the plug-in path from this folder, so it has to be set before Load; a document
// already bound is not affected.
int CKvMonItem::SetWorkingFolder(QString strWorkingFolder)
{
    m_strWorkingFolder = strWorkingFolder;
    return 1;
}

// Stored and saved with the layer but not used for placing it here. InitialMonLayer leaves it
// untouched, so Load sets it separately.
void CKvMonItem::SetReferencePoint(QPointF ptReference)
{
    m_stMonItem.dReferenceX = ptReference.x();
    m_stMonItem.dReferenceY = ptReference.y();
}

void CKvMonItem::GetReferencePoint(QPointF* pptReference)
{
    if (pptReference)
        *pptReference = QPointF(m_stMonItem.dReferenceX, m_stMonItem.dReferenceY);
}

int CKvMonItem::SetClipPosition(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle)
{
    m_stMonItem.bClip = 1;
    m_stMonItem.dClipCenterX = dCenterX;
    m_stMonItem.dClipCenterY = dCenterY;
    m_stMonItem.dClipWidth = dWidth;
    m_stMonItem.dClipHeight = dHeight;
    m_stMonItem.fClipAngle = fAngle;
    return 1;
}

int CKvMonItem::GetClipPosition(double* pdCenterX, double* pdCenterY, double* pdWidth, double* pdHeight,
                                float* pfAngle)
{
    // Asked first, so a layer without a clip answers 0 even for null pointers. With a clip all
    // five pointers are required, unlike in GetLayerPosition, which skips the null ones.
    if (!m_stMonItem.bClip)
        return 0;
    if (!pdCenterX || !pdCenterY || !pdWidth || !pdHeight || !pfAngle)
        return -2;
    *pdCenterX = m_stMonItem.dClipCenterX;
    *pdCenterY = m_stMonItem.dClipCenterY;
    *pdWidth = m_stMonItem.dClipWidth;
    *pdHeight = m_stMonItem.dClipHeight;
    *pfAngle = m_stMonItem.fClipAngle;
    return 1;
}

int CKvMonItem::SetClipFill(bool boFill, QColor clColor)
{
    m_stMonItem.bClipFillBg = boFill ? 1 : 0;
    // Turning the fill off keeps the last colour. The alpha of the colour is not stored.
    if (boFill) {
        m_stMonItem.bClipBgRed = uint8_t(clColor.red());
        m_stMonItem.bClipBgGreen = uint8_t(clColor.green());
        m_stMonItem.bClipBgBlue = uint8_t(clColor.blue());
    }
    return 1;
}

// Follows a change in the document: takes the new picture, resizes the layer in proportion and
// passes the news on through OnPixmapChange.
void CKvMonItem::PixmapChange()
{
    if (!m_pDoc)
        return;
    const int iKind = DocKind();
    int iW = 0, iH = 0;
    if (iKind == KIND_BITMAP) {
        CKvBmpDoc5* pBmp = static_cast<CKvBmpDoc5*>(m_pDoc);
        bool boDone = false;
        pBmp->IfIPThreadDone(&boDone);
        // While the bitmap's work is still running the old pixmap stays on show; the size below is
        // taken over in either case.
        if (boDone) {
            QImage* p = pBmp->GetImage();
            setPixmap(p ? LayerPixmap(*p) : QPixmap());
        }
        iW = pBmp->GetImageWidth();
        iH = pBmp->GetImageHeight();
    } else if (iKind == KIND_TEXT || iKind == KIND_BARCODE) {
        const QImage image = GetDocImage();
        setPixmap(QPixmap::fromImage(image));
        iW = image.width();
        iH = image.height();
    } else {
        return;
    }
    // A missing image counts as one pixel, so the layer's size does not collapse to 0 and can grow
    // back. A width of 200 for 400 pixels shrinks to 0.5, and returns to 200 when 400 pixels are
    // back.
    if (iW == 0)
        iW = 1;
    if (iH == 0)
        iH = 1;
    // Keeps the size of a pixel in the scene: when 400 pixels become 600, a width of 200 becomes
    // 300 and the scale stays 0.5, which is why no new transform is set here. An old size of 0
    // gives no ratio, so the layer's size is kept.
    if (m_iOldOrgWidth != 0)
        m_stMonItem.dWidth *= double(iW) / m_iOldOrgWidth;
    if (m_iOldOrgHeight != 0)
        m_stMonItem.dHeight *= double(iH) / m_iOldOrgHeight;
    m_iOldOrgWidth = iW;
    m_iOldOrgHeight = iH;
    // A text layer is not moved, so its origin corner stays put while the text grows; the other
    // kinds stay centred on their stored point.
    if (iKind != KIND_TEXT)
        CenterItem();

    // A slot on the change signal may delete this layer. The document is
    // inside its own signal here, so it must not be destroyed (and its
    // library unloaded) before control has left it: hold a reference for
    // the time of the emission and drop it later when this item is gone.
    void* pDoc = m_pDoc;
    DocBase(iKind, pDoc)->QueryClassOnce();
    // Becomes null when a slot deletes this item, after which no member may be touched; the code
    // below relies on the locals iKind and pDoc.
    QPointer<CKvMonItem> guard(this);
    emit OnPixmapChange();
    if (guard) {
        // The item still holds its own reference: this one is never the last.
        ReleaseDocument(iKind, pDoc);
    } else {
        // Runs from the event loop, once the document's signal has returned. It captures plain
        // copies because this item no longer exists.
        QTimer::singleShot(0, [iKind, pDoc] { ReleaseDocument(iKind, pDoc); });
    }
}

// ---- Record (kind 2) ------------------------------------------------------------------

int CKvMonItem::WriteFileHeader(QFile* pFile, bool boSaveUserData)
{
    (void)boSaveUserData;
    // Entries 0 to 3 and 13 make five; a name adds 11 and 12. The second count, 7, covers entries
    // 4 to 10. Both must match what Save writes.
    const uint16_t sTag1 = uint16_t(m_strLayerName.isEmpty() ? 5 : 7);
    return KvWriteFileHeader(pFile, KV_FILE_ID_MON_ITEM, sTag1, 7, KvFileMessages::MonItem());
}

int CKvMonItem::ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count,
                               bool* pboEndianConvert)
{
    return KvReadFileHeader(pFile, KV_FILE_ID_MON_ITEM, psTag1Count, psTag2Count, pboEndianConvert,
                            KvFileMessages::MonItem());
}

int CKvMonItem::WriteTag1(QFile* pFile, unsigned short sTagID, unsigned short sTagType, int32_t lOffset)
{
    return KvWriteTag1(pFile, sTagID, sTagType, lOffset, KvFileMessages::MonItem());
}

int CKvMonItem::WriteTag2(QFile* pFile, unsigned short sTagID, unsigned short sTagType, float fData)
{
    return KvWriteTag2(pFile, sTagID, sTagType, fData, KvFileMessages::MonItem());
}

int CKvMonItem::Save(QFile* pFile, bool boSaveImageSource, bool boSaveUserData)
{
    (void)boSaveUserData;
    if (!pFile)
        return -2;
    CKvFileRecordWriter w(pFile, KV_FILE_ID_MON_ITEM, KvFileMessages::MonItem());
    const QByteArray name = m_strLayerName.toUtf8();
    // Without a document the kind is none, even if the stored type names one; the type itself is
    // still written.
    const int iKind = m_pDoc ? DocKind() : KIND_NONE;
    int iName = -1;
    if (!m_strLayerName.isEmpty())
        iName = w.AddBlock(name, QStringLiteral("CKvMonItem: Write Name error!"));
    void* pDoc = m_pDoc;
    // The name and the document are added before the entries that refer to them, because
    // AddPosition needs the index each of them returned.
    const int iDoc = w.AddNested(
        [iKind, pDoc, boSaveImageSource](QFile* f) {
            switch (iKind) {
            case KIND_BITMAP:
                return static_cast<CKvBmpDoc5*>(pDoc)->Save(f, boSaveImageSource);
            case KIND_TEXT:
                return static_cast<CKVTextDoc5*>(pDoc)->save(f);
            case KIND_BARCODE:
                return static_cast<CKVBarcode5*>(pDoc)->Save(f);
            default:
                return 1;
            }
        },
        true);

    w.AddByte(0, m_stMonItem.bDocType);
    w.AddByte(1, m_stMonItem.bRibbonType);
    w.AddUInt32(2, m_stMonItem.lLayerUIStyle);
    w.AddUInt32(3, m_stMonItem.lLayerStyle);
    w.AddPosition(13, KV_TAG_DATA, iDoc);
    if (iName >= 0) {
        w.AddUInt32(11, uint32_t(name.size()));
        w.AddPosition(12, KV_TAG_TEXT, iName);
    }
    w.AddDouble(4, m_stMonItem.dCenterX);
    w.AddDouble(5, m_stMonItem.dCenterY);
    w.AddDouble(6, m_stMonItem.dWidth);
    w.AddDouble(7, m_stMonItem.dHeight);
    w.AddFloat(8, m_stMonItem.fAngle);
    w.AddDouble(9, m_stMonItem.dReferenceX);
    w.AddDouble(10, m_stMonItem.dReferenceY);
    const int iRet = w.Finish();
    if (iRet != 1)
        return iRet;
    // An item without a document kind writes no document record.
    return iKind == KIND_NONE ? 0 : 1;
}

// Reads into locals and checks them before the item is touched, so a bad record or document leaves
// the present layer as it was. The item changes first in InitialMonLayer.
int CKvMonItem::Load(QFile* pFile, uint32_t lLayerID, uint32_t lLoadFlag, QString strRelativeFolder,
                     int iImageMaxWidthHeight)
{
    if (!pFile)
        return -2;
    CKvFileRecordReader r(pFile, KV_FILE_ID_MON_ITEM, KvFileMessages::MonItem());
    int iRet = r.ReadRecord();
    if (iRet != 1)
        return iRet;

    KV_MONITEM_HEADER_V1 h{};
    h.bDocType = uint8_t(r.Tag1Value(0));
    h.bRibbonType = uint8_t(r.Tag1Value(1));
    h.lLayerUIStyle = uint32_t(r.Tag1Value(2));
    h.lLayerStyle = uint32_t(r.Tag1Value(3));
    QString strName;
    // The result is not checked: a layer name that cannot be read does not stop the load.
    r.ReadText(11, 12, &strName);
    h.dCenterX = r.Tag2Value(4);
    h.dCenterY = r.Tag2Value(5);
    h.dWidth = r.Tag2Value(6);
    h.dHeight = r.Tag2Value(7);
    h.fAngle = r.Tag2Value(8);
    h.dReferenceX = r.Tag2Value(9);
    h.dReferenceY = r.Tag2Value(10);
    if (h.dWidth == 0 || h.dHeight == 0)
        return -1;
    // Place, size and angle within what the scene can draw; with load flag
    // 1 the image is read at the larger side, which must be a pixel count.
    uint32_t lMaxSide = 0;
    // The sides are checked by magnitude, so negative ones can pass; ApplyTransform turns them
    // into a mirroring scale.
    const bool boSides = kv::RenderableSize(std::fabs(h.dWidth), std::fabs(h.dHeight));
    if (!boSides || !kv::Coordinate(h.dCenterX) || !kv::Coordinate(h.dCenterY) || !std::isfinite(h.fAngle) ||
        !kv::Coordinate(h.dReferenceX) || !kv::Coordinate(h.dReferenceY) ||
        ((lLoadFlag & 1) && !kv::ToInt<uint32_t>(std::max(h.dWidth, h.dHeight), &lMaxSide))) {
        tessel::ShowError(KvFileMessages::MonItem().strFormat);
        return -1;
    }

    const int iKind = KindOf(h.bDocType);
    // The seek puts the file at the start of the document's own record, which the document's load
    // below reads from the current position.
    if (iKind == KIND_NONE || !r.HasTag1(13) || !r.Seek(r.Tag1Value(13)))
        return -1;
    CKVTool5 tool;
    // This reference belongs to Load, and each way out below must drop it. On success
    // InitialMonLayer adds the item's own, and the release at the end leaves that one.
    void* pDoc = tool.CreateRZ7Class(m_strWorkingFolder + QLatin1String(PluginName(iKind)));
    if (!pDoc)
        return -1;
    switch (iKind) {
    case KIND_BITMAP: {
        CKvBmpDoc5* pBmp = static_cast<CKvBmpDoc5*>(pDoc);
        pBmp->SetRelativeLoadFolder(strRelativeFolder);
        // With flag 1 the layer's larger side limits the image and the caller's limit is ignored.
        // Otherwise the caller's limit is passed on, a negative one as 0.
        if (lLoadFlag & 1)
            iRet = pBmp->Load(pFile, 1, lMaxSide);
        else
            iRet = pBmp->Load(pFile, 0, (unsigned long)(iImageMaxWidthHeight < 0 ? 0 : iImageMaxWidthHeight));
        break;
    }
    case KIND_TEXT:
        iRet = static_cast<CKVTextDoc5*>(pDoc)->load(pFile);
        break;
    default:
        iRet = static_cast<CKVBarcode5*>(pDoc)->Load(pFile);
        break;
    }
    if (iRet != 1) {
        ReleaseDocument(iKind, pDoc);
        return iRet;
    }
    iRet = InitialMonLayer(h.dCenterX, h.dCenterY, h.dWidth, h.dHeight, h.fAngle, h.bDocType, pDoc,
                           h.lLayerUIStyle, h.lLayerStyle, strName, h.bRibbonType, lLayerID);
    // By now the item may hold its own reference as well, so both are given back: the item's
    // through ReleaseDoc, then the one from CreateRZ7Class.
    if (iRet != 1) {
        ReleaseDoc();
        ReleaseDocument(iKind, pDoc);
        return iRet;
    }
    SetReferencePoint(QPointF(h.dReferenceX, h.dReferenceY));
    ReleaseDocument(iKind, pDoc);
    return 1;
}
