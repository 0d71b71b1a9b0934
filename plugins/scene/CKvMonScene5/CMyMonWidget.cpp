// The sub-scene item: the nested scene it shows, its mask, hit tests and
// the kind-3 record.

#include "CMyMonWidget.h"

#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "KvCheckedNumbers.h"
#include "KvFileFormat.h"
#include "KvSceneLoadContext.h"
#include "MessageSink.h"

#include <QBitmap>
#include <algorithm>
#include <cmath>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegion>

// Draws a nested scene as one item of the outer scene, optionally cut out by a mask, and saves and
// loads it as a record. The item has its own hold on the nested scene, taken and given up in the
// one-argument SetScene. Its place is kept as centre and size, which CenterItem turns into an item
// position. A mask is kept twice, as the unscaled m_pMaskBitmap and as m_pRegion, the scaled shape
// that paint and PointInLayer use, so a new bitmap or scale must also rebuild the region. Load
// restores mask, place and nested scene in that order.
CMyMonWidget::CMyMonWidget(double dLeft, double dTop, double dWidth, double dHeight, QGraphicsItem* parent)
    : QObject(nullptr),
      QGraphicsItem(parent),
      m_pRegion(nullptr),
      m_pMaskBitmap(nullptr),
      m_lLayerUIStyle(0),
      m_boFirstMonScene(true),
      m_sSubMonSceneIndex(0),
      m_strWorkingFolder(QStringLiteral(".")),
      m_dCenterX(dLeft + dWidth / 2),
      m_dCenterY(dTop + dHeight / 2),
      m_dWidth(dWidth),
      m_dHeight(dHeight),
      m_pCKvMonScene5(nullptr),
      m_lLayerID(0),
      m_fMaskXScale(1.0f),
      m_fMaskYScale(1.0f)
{
    CenterItem();
}

CMyMonWidget::~CMyMonWidget()
{
    // Setting no scene disconnects the nested scene and releases this item's hold on it.
    SetScene(nullptr);
    delete m_pMaskBitmap;
    m_pMaskBitmap = nullptr;
    delete m_pRegion;
    m_pRegion = nullptr;
}

QRectF CMyMonWidget::boundingRect() const
{
    // The rectangle starts at the item's own origin, so it depends on the size alone; the place in
    // the outer scene comes from CenterItem.
    return QRectF(0, 0, m_dWidth, m_dHeight);
}

void CMyMonWidget::CenterItem()
{
    // Moving by a difference also works for a rotated item, because the scene rectangle includes
    // the transform. A new item with left 10 and width 100 wants its centre at x 60; its rectangle
    // is centred on 50, so it moves by 10.
    const QPointF c = sceneBoundingRect().center();
    moveBy(m_dCenterX - c.x(), m_dCenterY - c.y());
}

void CMyMonWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    (void)option;
    (void)widget;
    if (!m_pCKvMonScene5 || !painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!m_pRegion) {
        m_pCKvMonScene5->render(painter, QRectF(0, 0, m_dWidth, m_dHeight), m_pCKvMonScene5->sceneRect(),
                                Qt::KeepAspectRatio);
    } else {
        // The region is in item coordinates, like the painter here. ReplaceClip drops the clip set
        // before, and the restore below brings that one back.
        painter->setClipRegion(*m_pRegion, Qt::ReplaceClip);
        m_pCKvMonScene5->DrawMontage(painter);
    }
    painter->restore();
}

void CMyMonWidget::SetScene(CKvMonScene5* pCKvMonScene5, uint32_t lLayerUIStyle, bool boFirstMonScene,
                            short sSubMonSceneIndex)
{
    // The one-argument overload swaps the scene and nothing else, which lets Load attach the
    // nested scene later and keep the style, flag and index stored here.
    SetScene(pCKvMonScene5);
    m_lLayerUIStyle = lLayerUIStyle;
    m_boFirstMonScene = boFirstMonScene;
    m_sSubMonSceneIndex = sSubMonSceneIndex;
}

void CMyMonWidget::SetScene(CKvMonScene5* pCKvMonScene5)
{
    if (pCKvMonScene5) {
        // The new scene is held before the old one is released; if both are the same scene, the
        // reverse order could destroy it in between.
        pCKvMonScene5->QueryClassOnce();
        QObject::connect(pCKvMonScene5, SIGNAL(changed(QList<QRectF>)), this, SLOT(OnSceneChanged(QList<QRectF>)),
                         Qt::UniqueConnection);
    }
    CKvMonScene5* pOld = m_pCKvMonScene5;
    m_pCKvMonScene5 = pCKvMonScene5;
    if (pOld) {
        // When the same scene is set again its connection must stay, because the unique connect
        // above added no second one. The release below still runs and balances the extra
        // QueryClassOnce.
        if (pOld != pCKvMonScene5)
            QObject::disconnect(pOld, nullptr, this, nullptr);
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&pOld);
    }
}

void CMyMonWidget::GetSubSceneInfo(bool* pboFirstMonScene, short* psSubMonSceneIndex,
                                   CKvMonScene5** ppCKvMonScene5)
{
    if (pboFirstMonScene)
        *pboFirstMonScene = m_boFirstMonScene;
    if (psSubMonSceneIndex)
        *psSubMonSceneIndex = m_sSubMonSceneIndex;
    if (ppCKvMonScene5)
        *ppCKvMonScene5 = m_pCKvMonScene5;
}

int CMyMonWidget::SetSubSceneInfo(bool boFirstMonScene, short sSubMonSceneIndex)
{
    m_boFirstMonScene = boFirstMonScene;
    m_sSubMonSceneIndex = sSubMonSceneIndex;
    return 1;
}

int CMyMonWidget::SetWorkingFolder(QString strWorkingFolder)
{
    m_strWorkingFolder = strWorkingFolder;
    return 1;
}

int CMyMonWidget::SetLayerPosition(double dCenterX, double dCenterY, double dWidth, double dHeight)
{
    // Qt must hear of the change while boundingRect still returns the old size, so this comes
    // before the new values are stored. A pure move leaves boundingRect as it is and needs no such
    // call.
    if (dWidth != m_dWidth || dHeight != m_dHeight)
        prepareGeometryChange();
    m_dCenterX = dCenterX;
    m_dCenterY = dCenterY;
    m_dWidth = dWidth;
    m_dHeight = dHeight;
    // The mask keeps its old scale here; ScaleMask fits it to the new size.
    CenterItem();
    return 1;
}

int CMyMonWidget::GetLayerPosition(double* pdCenterX, double* pdCenterY, double* pdWidth, double* pdHeight)
{
    if (pdCenterX)
        *pdCenterX = m_dCenterX;
    if (pdCenterY)
        *pdCenterY = m_dCenterY;
    if (pdWidth)
        *pdWidth = m_dWidth;
    if (pdHeight)
        *pdHeight = m_dHeight;
    return 1;
}

bool CMyMonWidget::PointInLayer(QPointF ptScene)
{
    const double dLeft = m_dCenterX - m_dWidth / 2;
    const double dTop = m_dCenterY - m_dHeight / 2;
    if (!m_pRegion)
        return QRectF(dLeft, dTop, m_dWidth, m_dHeight).contains(ptScene);
    // Subtracting the top left corner turns the scene point into item coordinates, in which the
    // region is stored. With centre x 60 and width 100 the left edge is 10, so x 35.7 tests mask
    // column 25.
    return m_pRegion->contains(QPoint(int(ptScene.x() - dLeft), int(ptScene.y() - dTop)));
}

void CMyMonWidget::OnSceneChanged(QList<QRectF> region)
{
    // An empty list leaves r null, which QGraphicsItem::update takes as the whole item.
    QRectF r;
    for (const QRectF& rc : region)
        r |= rc;
    update(r);
}

// ---- Masks ------------------------------------------------------------------------------

void CMyMonWidget::MakeRegion(const QBitmap& bitmap)
{
    // An empty bitmap still gives a region object, though an empty one: paint then draws nothing
    // and PointInLayer accepts no point, unlike the state with no region at all.
    delete m_pRegion;
    m_pRegion = new QRegion(bitmap);
}

namespace {

// The mask scaled to a size in pixels (truncated); a size the scene cannot
// draw (not finite, too large) gives an empty mask instead of a huge bitmap.
QBitmap ScaledBitmap(const QBitmap& mask, double dWidth, double dHeight, Qt::TransformationMode mode)
{
    // The -1 stands for NaN or infinity, which must not reach the int conversion below. Negative
    // sizes become 0, and 99.9 becomes 99.
    const double w = std::isfinite(dWidth) ? std::max(0.0, std::trunc(dWidth)) : -1.0;
    const double h = std::isfinite(dHeight) ? std::max(0.0, std::trunc(dHeight)) : -1.0;
    if (!kv::RenderableSize(w, h))
        return QBitmap();
    const QImage image = mask.toImage().scaled(int(w), int(h), Qt::IgnoreAspectRatio, mode);
    return QBitmap::fromImage(image);
}

} // namespace

int CMyMonWidget::SetMask(QString strMask)
{
    QImage image;
    if (!image.load(strMask))
        return -1;
    QBitmap bitmap = QBitmap::fromImage(image);
    if (bitmap.isNull())
        return -1;
    // The old mask goes only after the image has loaded and converted, so a failed call leaves
    // mask, scale and region as they were.
    delete m_pMaskBitmap;
    m_pMaskBitmap = new QBitmap(bitmap);
    m_fMaskXScale = 1.0f;
    m_fMaskYScale = 1.0f;
    MakeRegion(*m_pMaskBitmap);
    update();
    return 1;
}

int CMyMonWidget::SetMask(QBitmap biMask, float fXMaskScale, float fYMaskScale)
{
    delete m_pMaskBitmap;
    m_pMaskBitmap = new QBitmap(biMask);
    m_fMaskXScale = fXMaskScale;
    m_fMaskYScale = fYMaskScale;
    // The stored bitmap stays unscaled and just the region is scaled: a 200 by 100 mask at 0.5 and
    // 0.5 gives a 100 by 50 region. Later scaling thus starts from the original and does not add
    // up losses.
    if (fXMaskScale == 1.0f && fYMaskScale == 1.0f)
        MakeRegion(*m_pMaskBitmap);
    else
        MakeRegion(ScaledBitmap(*m_pMaskBitmap, double(fXMaskScale) * m_pMaskBitmap->width(),
                                double(fYMaskScale) * m_pMaskBitmap->height(), Qt::SmoothTransformation));
    update();
    return 1;
}

int CMyMonWidget::DeleteMask()
{
    delete m_pMaskBitmap;
    m_pMaskBitmap = nullptr;
    // With no region, paint shows the whole nested scene again and PointInLayer falls back to the
    // rectangle.
    delete m_pRegion;
    m_pRegion = nullptr;
    update();
    return 1;
}

// Hands out the unscaled bitmap with its scales, the same trio that SetMask takes. Without a mask
// it returns 0 and leaves the outputs untouched.
int CMyMonWidget::GetMask(QBitmap* pbiMask, float* pfXMaskScale, float* pfYMaskScale)
{
    if (!m_pMaskBitmap)
        return 0;
    if (pbiMask)
        *pbiMask = *m_pMaskBitmap;
    if (pfXMaskScale)
        *pfXMaskScale = m_fMaskXScale;
    if (pfYMaskScale)
        *pfYMaskScale = m_fMaskYScale;
    return 1;
}

int CMyMonWidget::ScaleMask()
{
    // A mask with a zero side would make the divisions below divide by zero; it counts as done
    // with 1, while no mask at all gives 0.
    if (!m_pMaskBitmap || m_pMaskBitmap->width() == 0 || m_pMaskBitmap->height() == 0)
        return m_pMaskBitmap ? 1 : 0;
    const float fX = float(m_dWidth) / float(m_pMaskBitmap->width());
    const float fY = float(m_dHeight) / float(m_pMaskBitmap->height());
    // An unchanged scale skips the rebuild and the repaint. An item 300 wide with a mask 200 wide
    // gives a scale of 1.5.
    if (fX != m_fMaskXScale || fY != m_fMaskYScale) {
        m_fMaskXScale = fX;
        m_fMaskYScale = fY;
        // The item's size is passed directly, because float scale times mask side could land just
        // under a whole number and be truncated to one pixel less.
        MakeRegion(ScaledBitmap(*m_pMaskBitmap, m_dWidth, m_dHeight, Qt::FastTransformation));
        update();
    }
    return 1;
}

// ---- Record (kind 3) ------------------------------------------------------------------------

int CMyMonWidget::WriteFileHeader(QFile* pFile)
{
    // These counts must match the tags that Save adds: a first item with scene and mask has 5 and
    // 6, a plain slot without a mask 2 and 4.
    const bool boFirst = m_boFirstMonScene && m_pCKvMonScene5;
    const uint16_t sTag1 = uint16_t(2 + (boFirst ? 1 : 0) + (m_pMaskBitmap ? 2 : 0));
    const uint16_t sTag2 = uint16_t(m_pMaskBitmap ? 6 : 4);
    return KvWriteFileHeader(pFile, KV_FILE_ID_MON_WIDGET, sTag1, sTag2, KvFileMessages::MonWidget());
}

int CMyMonWidget::ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count,
                                 bool* pboEndianConvert)
{
    return KvReadFileHeader(pFile, KV_FILE_ID_MON_WIDGET, psTag1Count, psTag2Count, pboEndianConvert,
                            KvFileMessages::MonWidget());
}

int CMyMonWidget::WriteTag1(QFile* pFile, unsigned short sTagID, unsigned short sTagType, int32_t lOffset)
{
    return KvWriteTag1(pFile, sTagID, sTagType, lOffset, KvFileMessages::MonWidget());
}

int CMyMonWidget::WriteTag2(QFile* pFile, unsigned short sTagID, unsigned short sTagType, float fData)
{
    return KvWriteTag2(pFile, sTagID, sTagType, fData, KvFileMessages::MonWidget());
}

int CMyMonWidget::Save(QFile* pFile, bool boSaveImageSource, bool boSaveUserData)
{
    if (!pFile)
        return -2;
    CKvFileRecordWriter w(pFile, KV_FILE_ID_MON_WIDGET, KvFileMessages::MonWidget());
    // A first item without a nested scene has nothing to carry: it is written
    // as a plain slot, so the record's counts always match its tags.
    const bool boFirst = m_boFirstMonScene && m_pCKvMonScene5;
    int iScene = -1;
    if (boFirst) {
        CKvMonScene5* pScene = m_pCKvMonScene5;
        // Only the item marked first writes the nested scene, so a scene shown by several items is
        // stored once; the others carry just the shared index.
        iScene = w.AddNested(
            [pScene, boSaveImageSource, boSaveUserData](QFile* f) {
                return pScene->Save(f, false, 0, boSaveImageSource, boSaveUserData, 160);
            },
            true);
    }
    int iMask = -1;
    if (m_pMaskBitmap) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        m_pMaskBitmap->save(&buffer, "PNG");
        buffer.close();
        iMask = w.AddBlock(png);
    }
    w.AddUInt32(0, m_lLayerUIStyle);
    w.AddShort(1, m_sSubMonSceneIndex);
    if (iScene >= 0)
        w.AddPosition(2, KV_TAG_DATA, iScene);
    // Load needs both tags to find the PNG data: 7 gives its byte count and 8 its position.
    if (iMask >= 0) {
        w.AddSize(7, KV_TAG_ULONG, iMask);
        w.AddPosition(8, KV_TAG_DATA, iMask);
    }
    // The record stores the left top corner while the item holds its centre. Centre 60 with width
    // 100 is written as 10, and Load adds half the width back.
    w.AddDouble(3, m_dCenterX - m_dWidth / 2);
    w.AddDouble(4, m_dCenterY - m_dHeight / 2);
    w.AddDouble(5, m_dWidth);
    w.AddDouble(6, m_dHeight);
    if (iMask >= 0) {
        w.AddFloat(9, m_fMaskXScale);
        w.AddFloat(10, m_fMaskYScale);
    }
    return w.Finish();
}

int CMyMonWidget::Load(QFile* pFile, uint32_t lLoadFlag, QString strRelativeFolder, int iImageMaxWidthHeight,
                       KvSceneLoadContext* pContext)
{
    if (!pFile)
        return -2;
    // A caller without a context gets one that lives for this call; nested loads share it through
    // the pointer.
    KvSceneLoadContext own;
    if (!pContext)
        pContext = &own;
    CKvFileRecordReader r(pFile, KV_FILE_ID_MON_WIDGET, KvFileMessages::MonWidget());
    int iRet = r.ReadRecord();
    if (iRet != 1)
        return iRet;
    // This object lives until Load returns and so spans the nested scene's load, which works with
    // the same context.
    const KvOpenRecord open(pContext, r.RecordStart(), r.Tag1Count(), r.Tag2Count());
    auto formatError = [] {
        tessel::ShowError(KvFileMessages::MonWidget().strFormat);
        return -1;
    };

    const uint32_t lUIStyle = uint32_t(r.Tag1Value(0));
    // Keeps the low 16 bits and reads them as signed, so 0xFFFF comes back as -1.
    const short sIndex = short(uint16_t(uint32_t(r.Tag1Value(1)) & 0xFFFF));
    // The presence of tag 2 is the first flag, since Save writes that tag only for an item that
    // carries its nested scene.
    const bool boFirst = r.HasTag1(2);
    const qint64 iScenePos = r.Tag1Value(2);
    // The item's place and size, and the mask's scale, before anything is
    // built from them.
    const double dLeft = r.Tag2Value(3);
    const double dTop = r.Tag2Value(4);
    const double dWidth = r.Tag2Value(5);
    const double dHeight = r.Tag2Value(6);
    // A record without scale tags leaves the item's present scales in force.
    const float fMaskXScale = r.HasTag2(9) ? r.Tag2Value(9) : m_fMaskXScale;
    const float fMaskYScale = r.HasTag2(10) ? r.Tag2Value(10) : m_fMaskYScale;
    if (!kv::Coordinate(dLeft) || !kv::Coordinate(dTop) || !kv::RenderableSize(std::fabs(dWidth), std::fabs(dHeight)) ||
        !kv::FiniteIn(fMaskXScale, 0.0, kv::kMaxSide) || !kv::FiniteIn(fMaskYScale, 0.0, kv::kMaxSide))
        return formatError();
    // Checked before anything is built. A position inside a record still being read, or one
    // already loaded with this context, could make records nest in a circle without end; the depth
    // limit bounds honest but deep nesting.
    if (boFirst && (pContext->iDepth + 1 > kv::kMaxSceneDepth || pContext->Inside(iScenePos) ||
                    pContext->nestedStarts.contains(iScenePos)))
        return formatError();
    // A size of 0 skips this block, and a mask the item already has stays.
    const uint32_t lMaskSize = uint32_t(r.Tag1Value(7));
    if (lMaskSize != 0 && r.CountBefore(7, 8)) {
        QByteArray png;
        if (!r.ReadBytes(r.Tag1Value(8), lMaskSize, &png))
            return -1;
        QImage image;
        if (!image.loadFromData(png))
            return -1;
        // The mask as stored and as scaled must be sizes the scene can draw.
        if (!kv::RenderableSize(image.width(), image.height()) ||
            !kv::RenderableSize(double(fMaskXScale) * image.width(), double(fMaskYScale) * image.height()))
            return formatError();
        QBitmap bitmap = QBitmap::fromImage(image);
        if (bitmap.isNull())
            return -1;
        // The old mask is replaced only once the new one has been read, decoded and found to have
        // a drawable size.
        delete m_pMaskBitmap;
        m_pMaskBitmap = new QBitmap(bitmap);
        MakeRegion(*m_pMaskBitmap);
    }
    m_fMaskXScale = fMaskXScale;
    m_fMaskYScale = fMaskYScale;
    // A zero side ends the load before SetScene and SetLayerPosition, so the item keeps its former
    // scene and place.
    if (dWidth == 0 || dHeight == 0)
        return -1;
    // The region was built from the unscaled bitmap so far and is rebuilt here if the scale
    // differs from 1 in either direction.
    if (m_pMaskBitmap && (m_fMaskXScale != 1.0f || m_fMaskYScale != 1.0f))
        MakeRegion(ScaledBitmap(*m_pMaskBitmap, double(m_fMaskXScale) * m_pMaskBitmap->width(),
                                double(m_fMaskYScale) * m_pMaskBitmap->height(), Qt::SmoothTransformation));

    // Drops the former scene and stores style, flag and index. An item that is not first ends Load
    // in this state, with an index but no nested scene.
    SetScene(nullptr, lUIStyle, boFirst, sIndex);
    SetLayerPosition(dLeft + dWidth / 2, dTop + dHeight / 2, dWidth, dHeight);

    if (boFirst) {
        CKVTool5 tool;
        CKvMonScene5* pScene =
            static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strWorkingFolder + QStringLiteral("/CKvMonScene5")));
        if (!pScene)
            return -1;
        pScene->SetWorkingFolder(m_strWorkingFolder);
        pScene->SetFileRelativeFolder(strRelativeFolder);
        // From its creation until SetScene below, pScene is held by this method alone, so each
        // early return must release it.
        if (!r.Seek(iScenePos)) {
            tool.ReleaseRZ7Class(&pScene);
            return -1;
        }
        // Recorded before the nested load starts, so that records inside it which point back to
        // this position are refused.
        pContext->nestedStarts.insert(iScenePos);
        pContext->iDepth++;
        pScene->SetLoadContext(pContext);
        iRet = pScene->Load(pFile, lLoadFlag, iImageMaxWidthHeight);
        // The context may be the local one above, so the nested scene must not keep the pointer
        // after this call. This line and the depth decrement run before the result is checked,
        // which covers a failed load too.
        pScene->SetLoadContext(nullptr);
        pContext->iDepth--;
        if (iRet != 1) {
            tool.ReleaseRZ7Class(&pScene);
            return iRet;
        }
        // SetScene takes the item's own hold first, then the hold from creation is given up; in
        // the reverse order the scene could be destroyed before the item has it.
        SetScene(pScene);
        tool.ReleaseRZ7Class(&pScene);
    }
    return 1;
}
