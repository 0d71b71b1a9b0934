// The bitmap document's record (kind 4) inside a scene file, with the nested
// parameter records of its effects and its red-eye circles, which the effect
// plug-ins write and read themselves.

#include "CKvBmpDoc5.h"

#include "IPThread.h"
#include "KVTool5.h"
#include "KvCheckedNumbers.h"
#include "KvFileFormat.h"
#include "KvJpegRead.h"
#include "KvSmoothScale.h"
#include "MessageSink.h"

#include "CKVBIP5.h"
#include "CKVBR5.h"
#include "CKVFaceSmooth5.h"
#include "CKVMultiEffect5.h"
#include "CKVRedEye5.h"
#include "CKVTBMap5.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cmath>
#include <cstring>
#include <new>

namespace {

KvFileMessages BmpDocMessages()
{
    KvFileMessages m;
    m.strHeaderWrite = QStringLiteral("CKvMonItem: Write KV_FILE_HEADER error!");
    m.strTag1Write = QStringLiteral("CKvMonWidget: Write KV_FILE_TAG1 error!");
    m.strTag2Write = QStringLiteral("CKvMonWidget: Write KV_FILE_TAG2 error!");
    m.strHeaderRead = QStringLiteral("CKvBmpDoc5: Can't Read KV_FILE_HEADER!");
    m.strFormat = QStringLiteral("CKvBmpDoc5: File format error!");
    m.strTag1Read = QStringLiteral("CKvBmpDoc5: Can't Read KV_FILE_TAG1!");
    m.strTag2Read = QStringLiteral("CKvBmpDoc5: Can't Read KV_FILE_TAG1!");
    return m;
}

const QString kWriteName = QStringLiteral("CKvBmpDoc5: Write Name error!");
const QString kWriteIPType = QStringLiteral("CKvBmpDoc5: Write IP Type error!");
const QString kWriteIPData = QStringLiteral("CKvBmpDoc5: Write IP Data error!");
const QString kReadImage = QStringLiteral("CKvBmpDoc5: Can't Read Image!");

enum EffectPlugin { PlugBIP, PlugMulti, PlugTBMap, PlugBR, PlugFaceSmooth, PlugCount };

struct EffectRecordKind
{
    EffectPlugin plugin;
    unsigned char bSubType;
    unsigned long lBlockBytes; // allocated on load
    int iVersion;              // 0 none, 1 first byte 1, 2 first 32-bit word 1000
};

// Per effect id: the plug-in that writes its record, the sub-type and the
// block that is allocated and prefilled when the record is read.
const EffectRecordKind kEffectRecord[KV_IP_TYPE_COUNT] = {
    {PlugBIP, 1, 128, 1},
    {PlugMulti, 0, 64, 2}, {PlugMulti, 1, 64, 2}, {PlugMulti, 2, 64, 2},
    {PlugMulti, 3, 64, 2}, {PlugMulti, 4, 64, 2}, {PlugMulti, 5, 64, 2},
    {PlugTBMap, 11, sizeof(tagAUTOCOLORRZ7_PARAM), 1},
    {PlugTBMap, 2, 128, 1},
    {PlugTBMap, 1, 128, 1},
    {PlugTBMap, 3, 128, 1}, {PlugTBMap, 3, 128, 1}, {PlugTBMap, 3, 128, 1},
    {PlugBIP, 2, 128, 1},
    {PlugBIP, 3, 128, 1},
    {PlugTBMap, 5, 4, 0},
    {PlugBR, 1, 128, 1},
    {PlugFaceSmooth, 1, 128, 1},
    {PlugBR, 2, 148, 1}, {PlugBR, 2, 148, 1},
    {PlugBR, 3, 20, 1},
};

// A stored image's size read at no more than lMaxWH on its longer side.
QSize ReducedSize(const QSize& full, unsigned long lMaxWH)
{
    const qint64 lim = qint64(qMin<unsigned long>(lMaxWH, 0x7FFFFFFFUL));
    if (full.height() < full.width() && full.width() > lim)
        return QSize(int(lim), int(lim * full.height() / full.width()));
    if (full.height() > lim)
        return QSize(int(lim * full.width() / full.height()), int(lim));
    return full;
}

const char* const kPluginName[PlugCount] = {"CKVBIP5", "CKVMultiEffect5", "CKVTBMap5", "CKVBR5", "CKVFaceSmooth5"};

// The effect plug-ins of one save or one load: each created on first need
// from the document's working folder, all released at the end.
class EffectPlugins
{
public:
    explicit EffectPlugins(const QString& strFolder) : m_strFolder(strFolder) {}
    ~EffectPlugins()
    {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&m_pBIP);
        tool.ReleaseRZ7Class(&m_pMulti);
        tool.ReleaseRZ7Class(&m_pTBMap);
        tool.ReleaseRZ7Class(&m_pBR);
        tool.ReleaseRZ7Class(&m_pFaceSmooth);
    }
    EffectPlugins(const EffectPlugins&) = delete;
    EffectPlugins& operator=(const EffectPlugins&) = delete;

    // True when the plug-in is there (loaded now or before).
    bool Get(EffectPlugin e)
    {
        switch (e) {
        case PlugBIP: return Create(&m_pBIP, e);
        case PlugMulti: return Create(&m_pMulti, e);
        case PlugTBMap: return Create(&m_pTBMap, e);
        case PlugBR: return Create(&m_pBR, e);
        case PlugFaceSmooth: return Create(&m_pFaceSmooth, e);
        default: return false;
        }
    }
    int Save(EffectPlugin e, QFile* pFile, unsigned char bSubType, void* pBlock)
    {
        switch (e) {
        case PlugBIP: return m_pBIP->Save(pFile, bSubType, pBlock);
        case PlugMulti: return m_pMulti->Save(pFile, bSubType, pBlock);
        case PlugTBMap: return m_pTBMap->Save(pFile, bSubType, pBlock);
        case PlugBR: return m_pBR->Save(pFile, bSubType, pBlock);
        case PlugFaceSmooth: return m_pFaceSmooth->Save(pFile, bSubType, pBlock);
        default: return -1;
        }
    }
    int Load(EffectPlugin e, QFile* pFile, unsigned char bSubType, void* pBlock)
    {
        switch (e) {
        case PlugBIP: return m_pBIP->Load(pFile, bSubType, pBlock);
        case PlugMulti: return m_pMulti->Load(pFile, bSubType, pBlock);
        case PlugTBMap: return m_pTBMap->Load(pFile, bSubType, pBlock);
        case PlugBR: return m_pBR->Load(pFile, bSubType, pBlock);
        case PlugFaceSmooth: return m_pFaceSmooth->Load(pFile, bSubType, pBlock);
        default: return -1;
        }
    }

private:
    template <class T>
    bool Create(T** pp, EffectPlugin e)
    {
        if (*pp)
            return true;
        if (m_boTried[e])
            return false;
        m_boTried[e] = true;
        CKVTool5 tool;
        *pp = static_cast<T*>(tool.CreateRZ7Class(m_strFolder + QLatin1Char('/') + QLatin1String(kPluginName[e])));
        return *pp != nullptr;
    }

    QString m_strFolder;
    bool m_boTried[PlugCount] = {false, false, false, false, false};
    CKVBIP5* m_pBIP = nullptr;
    CKVMultiEffect5* m_pMulti = nullptr;
    CKVTBMap5* m_pTBMap = nullptr;
    CKVBR5* m_pBR = nullptr;
    CKVFaceSmooth5* m_pFaceSmooth = nullptr;
};

// The red-eye plug-in of one save or load.
class RedEyePlugin
{
public:
    explicit RedEyePlugin(const QString& strFolder) : m_strFolder(strFolder) {}
    ~RedEyePlugin()
    {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&m_p);
    }
    RedEyePlugin(const RedEyePlugin&) = delete;
    RedEyePlugin& operator=(const RedEyePlugin&) = delete;
    CKVRedEye5* Get(bool boHandFolder)
    {
        if (!m_p && !m_boTried) {
            m_boTried = true;
            CKVTool5 tool;
            m_p = static_cast<CKVRedEye5*>(tool.CreateRZ7Class(m_strFolder + QStringLiteral("/CKVRedEye5")));
            if (m_p && boHandFolder)
                m_p->setWorkingFolder(m_strFolder);
        }
        return m_p;
    }

private:
    QString m_strFolder;
    bool m_boTried = false;
    CKVRedEye5* m_p = nullptr;
};

// The face rectangle and eye points of the ID-photo records follow the
// image when it was read at another scale than it was saved at. False
// (the record is not applied) when a scaled value is no longer a number of
// its type.
bool ScaleStoredPoints(uint8_t id, char* pBlock, float fRatio)
{
    if (fRatio == 1.0f)
        return true;
    auto scaleInt = [fRatio](int32_t* pValue) { return kv::ToInt(float(*pValue) * fRatio, pValue); };
    auto scaleFloat = [fRatio](float* pValue) {
        const float f = *pValue * fRatio;
        *pValue = f;
        return std::isfinite(f);
    };
    if (id == IP_ID_BACKGROUND_BRIGHTNESS || id == IP_ID_BACKGROUND_AUTOLEVEL) {
        tagKV_IDBBI_PARAM* p = reinterpret_cast<tagKV_IDBBI_PARAM*>(pBlock);
        return scaleInt(&p->Rect_Left) && scaleInt(&p->Rect_Top) && scaleInt(&p->Rect_Width) &&
               scaleInt(&p->Rect_Height) && scaleFloat(&p->FaceCoord_Face_fLeft) &&
               scaleFloat(&p->FaceCoord_Face_fTop) && scaleFloat(&p->FaceCoord_Face_fWidth) &&
               scaleFloat(&p->FaceCoord_Face_fHeight);
    }
    if (id == IP_ID_BACKGROUND_REMOVAL) {
        tagKV_IDBR_PARAM* p = reinterpret_cast<tagKV_IDBR_PARAM*>(pBlock);
        return scaleInt(&p->left_eye_x) && scaleInt(&p->left_eye_y) && scaleInt(&p->right_eye_x) &&
               scaleInt(&p->right_eye_y);
    }
    return true;
}

// A drive letter or "//" as stored names have them, or a native absolute
// path of this platform with a folder of its own ("/home/lab/a.jpg"; a bare
// "/a.jpg" is a name relative to the scene's folder).
bool IsAbsoluteStoredPath(const QString& strPath)
{
    if ((strPath.size() > 1 && strPath.at(1) == QLatin1Char(':')) || strPath.startsWith(QLatin1String("//")))
        return true;
    return strPath.startsWith(QLatin1Char('/')) && strPath.lastIndexOf(QLatin1Char('/')) > 0;
}

// A record kept byte for byte, moved to another place in a file: the
// positions its TAG1 entries of types 0 and 1 hold inside the record move
// with it. Value-only records (the effect plug-ins' own) need no change.
QByteArray RebaseRecord(const QByteArray& record, qint64 iOldStart, qint64 iNewStart)
{
    QByteArray out = record;
    if (out.size() < int(sizeof(KV_FILE_HEADER)) || iOldStart == iNewStart)
        return out;
    KV_FILE_HEADER header;
    std::memcpy(&header, out.constData(), sizeof header);
    CKVTool5 tool;
    const bool boSwap = header.sEndian != tool.SystemEndian();
    uint16_t sTag1Count = header.sTag1Count;
    if (boSwap)
        tool.ByteSwap(reinterpret_cast<unsigned char*>(&sTag1Count), 2);
    const qint64 iEnd = iOldStart + record.size();
    for (int i = 0; i < sTag1Count; ++i) {
        const int iAt = int(sizeof(KV_FILE_HEADER)) + i * int(sizeof(KV_FILE_TAG1));
        if (iAt + int(sizeof(KV_FILE_TAG1)) > out.size())
            break;
        KV_FILE_TAG1 tag;
        std::memcpy(&tag, out.constData() + iAt, sizeof tag);
        if (boSwap)
            KvSwapTag1(&tag);
        if ((tag.sTagType != KV_TAG_DATA && tag.sTagType != KV_TAG_TEXT) || tag.lOffset < iOldStart
            || tag.lOffset >= iEnd)
            continue;
        tag.lOffset = int32_t(tag.lOffset - iOldStart + iNewStart);
        if (boSwap)
            KvSwapTag1(&tag);
        std::memcpy(out.data() + iAt, &tag, sizeof tag);
    }
    return out;
}

// The end of the record that starts at iStart: the nearest later position
// known to the bitmap record, else what the record's own tables and the
// blocks they point to span.
qint64 RecordEnd(const CKvFileRecordReader& r, qint64 iStart, const QVector<qint64>& known, qint64 iFileSize)
{
    qint64 iEnd = -1;
    for (qint64 p : known)
        if (p > iStart && (iEnd < 0 || p < iEnd))
            iEnd = p;
    if (iEnd > 0)
        return qMin(iEnd, iFileSize);
    QByteArray head;
    if (!r.ReadBytes(iStart, sizeof(KV_FILE_HEADER), &head))
        return -1;
    KV_FILE_HEADER header;
    std::memcpy(&header, head.constData(), sizeof header);
    CKVTool5 tool;
    const bool boSwap = header.sEndian != tool.SystemEndian();
    uint16_t c1 = header.sTag1Count;
    uint16_t c2 = header.sTag2Count;
    if (boSwap) {
        tool.ByteSwap(reinterpret_cast<unsigned char*>(&c1), 2);
        tool.ByteSwap(reinterpret_cast<unsigned char*>(&c2), 2);
    }
    qint64 iSpan = iStart + qint64(sizeof(KV_FILE_HEADER)) + 8 * (qint64(c1) + c2);
    QByteArray tags;
    if (!r.ReadBytes(iStart + qint64(sizeof(KV_FILE_HEADER)), 8 * qint64(c1), &tags))
        return qMin(iSpan, iFileSize);
    // A block's byte size is the ULONG entry written just before its position.
    for (int i = 1; i < c1; ++i) {
        KV_FILE_TAG1 size;
        KV_FILE_TAG1 pos;
        std::memcpy(&size, tags.constData() + (i - 1) * 8, 8);
        std::memcpy(&pos, tags.constData() + i * 8, 8);
        if (boSwap) {
            KvSwapTag1(&size);
            KvSwapTag1(&pos);
        }
        if ((pos.sTagType == KV_TAG_DATA || pos.sTagType == KV_TAG_TEXT) && size.sTagType == KV_TAG_ULONG
            && pos.lOffset >= iStart && size.lOffset >= 0)
            iSpan = qMax(iSpan, qint64(pos.lOffset) + size.lOffset);
    }
    return qMin(iSpan, iFileSize);
}

} // namespace

// The header as WriteTags writes it (WriteTags builds its header itself;
// this one is for callers that write the record piece by piece).
int CKvBmpDoc5::WriteFileHeader(QFile* pFile, bool boSaveImageSource)
{
    bool boHasEffect = false;
    for (int i = 0; i < KV_IP_TYPE_COUNT; ++i)
        boHasEffect = boHasEffect || m_bHasEffect[i] || m_pKeptEffectRecord[i];
    const bool boPath = !boSaveImageSource && !m_strImagePath.isEmpty();
    const bool boEmbed = m_pOrgImage
                         && (!boPath || (IsAbsoluteStoredPath(m_strImagePath) && !QFile::exists(m_strImagePath)));
    const uint16_t sTag1 = uint16_t((boPath ? 2 : 0) + (boEmbed ? 2 : 0) + (boHasEffect ? 3 : 0)
                                    + (m_bIPListCount[IP_LIST_RED_EYE] ? 3 : 0));
    return KvWriteFileHeader(pFile, KV_FILE_ID_BMP_DOC, sTag1, 1, BmpDocMessages());
}

int CKvBmpDoc5::ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count,
                               bool* pboEndianConvert)
{
    return KvReadFileHeader(pFile, KV_FILE_ID_BMP_DOC, psTag1Count, psTag2Count, pboEndianConvert,
                            BmpDocMessages());
}

int CKvBmpDoc5::WriteTag1(QFile* pFile, unsigned short sTagID, unsigned short sTagType, int32_t lOffset)
{
    return KvWriteTag1(pFile, sTagID, sTagType, lOffset, BmpDocMessages());
}

int CKvBmpDoc5::WriteTag2(QFile* pFile, unsigned short sTagID, unsigned short sTagType, float fData)
{
    return KvWriteTag2(pFile, sTagID, sTagType, fData, BmpDocMessages());
}

int CKvBmpDoc5::Save(QFile* pFile, bool boSaveImageSource)
{
    if (!pFile)
        return -2;
    return WriteTags(pFile, boSaveImageSource);
}

int CKvBmpDoc5::WriteTags(QFile* pFile, bool boSaveImageSource)
{
    if (!pFile)
        return -2;
    // The embed decision.
    bool boEmbed = false;
    if (boSaveImageSource) {
        boEmbed = true;
        m_strImagePath.clear();
    } else if (m_strImagePath.isEmpty()) {
        boEmbed = true;
    } else if (IsAbsoluteStoredPath(m_strImagePath) && !QFile::exists(m_strImagePath)) {
        // Both are written: the path, and the image in case it stays gone.
        boEmbed = true;
    }
    if (boEmbed && !m_pOrgImage)
        boEmbed = false;

    CKvFileRecordWriter w(pFile, KV_FILE_ID_BMP_DOC, BmpDocMessages());
    EffectPlugins plugins(m_strWorkingFolder);
    RedEyePlugin redEye(m_strWorkingFolder);

    // Blocks: path, embedded image.
    int iPath = -1;
    if (!m_strImagePath.isEmpty())
        iPath = w.AddBlock(m_strImagePath.toUtf8(), kWriteName);
    int iImage = -1;
    if (boEmbed) {
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        m_pOrgImage->save(&buffer, m_pOrgImage->hasAlphaChannel() ? "PNG" : "JPG");
        iImage = w.AddBlock(encoded);
    }

    // TAG1 entries in table order.
    if (iImage >= 0) {
        w.AddSize(0, KV_TAG_ULONG, iImage);
        w.AddPosition(1, KV_TAG_DATA, iImage);
    }
    if (iPath >= 0) {
        w.AddUInt32(2, uint32_t(m_strImagePath.toUtf8().size()));
        w.AddPosition(3, KV_TAG_TEXT, iPath);
    }

    // Effects: those active, and records kept from a load whose plug-in was
    // missing, written back as they were.
    QVector<uint8_t> ids;
    for (int i = 0; i < KV_IP_TYPE_COUNT; ++i)
        if ((m_bHasEffect[i] && m_pEffectParam[i]) || m_pKeptEffectRecord[i])
            ids.append(uint8_t(i));
    if (!ids.isEmpty()) {
        w.AddUInt32(5, uint32_t(ids.size()));
        const int iIds = w.AddBytesBlock(ids, kWriteIPType);
        QVector<int> records;
        const int iFirst = iIds + 2; // after the id bytes and the positions array
        for (int i = 0; i < ids.size(); ++i)
            records.append(iFirst + i);
        const int iPositions = w.AddPositionArray(records, kWriteIPData);
        for (uint8_t id : ids) {
            w.AddNested([this, id, &plugins](QFile* f) -> int {
                if (m_bHasEffect[id] && m_pEffectParam[id]) {
                    const EffectRecordKind& k = kEffectRecord[id];
                    if (!plugins.Get(k.plugin))
                        return 0;
                    return plugins.Save(k.plugin, f, k.bSubType, m_pEffectParam[id]);
                }
                const QByteArray kept = m_pKeptEffectRecord[id]->mid(8);
                qint64 iOld = 0;
                std::memcpy(&iOld, m_pKeptEffectRecord[id]->constData(), 8);
                const QByteArray bytes = RebaseRecord(kept, iOld, f->pos());
                return f->write(bytes) == bytes.size() ? 1 : -1;
            });
        }
        w.AddPosition(6, KV_TAG_DATA, iIds);
        w.AddPosition(7, KV_TAG_DATA, iPositions);
    }

    // Red-eye circles.
    const int m = m_bIPListCount[IP_LIST_RED_EYE];
    if (m > 0) {
        w.AddUInt32(8, uint32_t(m));
        const int iIds = w.AddBytesBlock(QVector<uint8_t>(m, uint8_t(IP_LIST_RED_EYE)), kWriteIPType);
        QVector<int> records;
        for (int i = 0; i < m; ++i)
            records.append(iIds + 2 + i);
        const int iPositions = w.AddPositionArray(records, kWriteIPData);
        for (KV_IP_LIST* p = m_pIPList[IP_LIST_RED_EYE]; p; p = p->pNextKV_IP_LIST) {
            w.AddNested([p, &redEye](QFile* f) -> int {
                CKVRedEye5* pRedEye = redEye.Get(false);
                return pRedEye ? pRedEye->Save(f, p->pIP_Param) : 0;
            });
        }
        w.AddPosition(9, KV_TAG_DATA, iIds);
        w.AddPosition(10, KV_TAG_DATA, iPositions);
    }

    w.AddTag2(4, KV_TAG_FLOAT, m_fOrgDownScale);
    return w.Finish();
}

int CKvBmpDoc5::Load(QFile* pFile, unsigned long lLoadFlag, unsigned long lMaxWH)
{
    if (!pFile)
        return -2;
    return ReadTags(pFile, 0, 0, false, lLoadFlag, lMaxWH);
}

// Reads the whole record at the file's position (the header included; the
// count and conversion arguments are those the header gives and are not
// needed by the caller).
int CKvBmpDoc5::ReadTags(QFile* pFile, unsigned short, unsigned short, bool, unsigned long lLoadFlag,
                         unsigned long lMaxWH)
{
    if (!pFile)
        return -2;
    CKvFileRecordReader r(pFile, KV_FILE_ID_BMP_DOC, BmpDocMessages());
    int iResult = r.ReadRecord();
    if (iResult != 1)
        return iResult;
    const qint64 iAfterTables = pFile->pos();

    QImage* pImage = nullptr;
    uint32_t lImageSize = 0;
    uint32_t lPathLength = 0;
    QString strPath;
    uint32_t n = 0;
    uint32_t mCount = 0;
    QByteArray effectIds;
    QVector<int32_t> effectPos;
    QByteArray listIds;
    QVector<int32_t> listPos;
    for (const KV_FILE_TAG1& t : r.Tag1Entries()) {
        switch (t.sTagID) {
        case 0: lImageSize = uint32_t(t.lOffset); break;
        case 1:
            if (lImageSize != 0) {
                QByteArray data;
                if (!r.ReadBytes(t.lOffset, lImageSize, &data)) {
                    delete pImage;
                    tessel::ShowError(kReadImage);
                    return -1;
                }
                // A JPEG straight from the decoder in the picture's own
                // pixel order; anything else as Qt reads it. A JPEG whose
                // decode would pass the one memory bound for pictures is
                // refused before it is decoded (the layer is left out and
                // the box says so), and not tried again.
                bool boTooLarge = false;
                QImage decoded = kvimaging::ReadJpegData(data, &boTooLarge);
                if (decoded.isNull() && !boTooLarge)
                    decoded = QImage::fromData(data);
                if (decoded.isNull()) {
                    delete pImage;
                    tessel::ShowError(kReadImage);
                    return -1;
                }
                delete pImage;
                pImage = new (std::nothrow) QImage(decoded);
                if (!pImage)
                    return -3;
            }
            break;
        case 2: lPathLength = uint32_t(t.lOffset); break;
        case 3:
            if (lPathLength != 0) {
                QByteArray data;
                if (r.ReadBytes(t.lOffset, lPathLength, &data))
                    strPath = QString::fromUtf8(data);
            }
            break;
        case 5: n = uint32_t(t.lOffset); break;
        case 6:
            if (n != 0 && !r.ReadBytes(t.lOffset, n, &effectIds))
                effectIds.clear();
            break;
        case 7:
            if (n != 0 && !r.ReadInt32Array(t.lOffset, n, &effectPos))
                effectPos.clear();
            break;
        case 8: mCount = uint32_t(t.lOffset); break;
        case 9:
            if (mCount != 0 && !r.ReadBytes(t.lOffset, mCount, &listIds))
                listIds.clear();
            break;
        case 10:
            if (mCount != 0 && !r.ReadInt32Array(t.lOffset, mCount, &listPos))
                listPos.clear();
            break;
        default: break;
        }
    }
    const float fSavedScale = r.Tag2Value(4, 1.0f);
    // The scale the image was saved at: a positive number that leaves the
    // image, scaled by it, a size the scene can draw; the record fails
    // before anything of it is applied otherwise.
    const bool boScaleUsable = kv::FiniteIn(fSavedScale, 1.0 / kv::kMaxSide, kv::kMaxSide) &&
                               (!pImage || kv::RenderableSize(pImage->width(), pImage->height()));
    if (!boScaleUsable) {
        delete pImage;
        tessel::ShowError(BmpDocMessages().strFormat);
        return -1;
    }

    // The image: embedded, or read from the stored path.
    float fScale = fSavedScale;
    float fRatio = 1.0f;
    if (pImage && !strPath.isEmpty() && !QFile::exists(strPath))
        strPath.clear();
    if (!pImage && !strPath.isEmpty()) {
        const QString strFull = GetFullFilePath(strPath);
        QImage img;
        if (!(lLoadFlag & 1) && lMaxWH != 0) {
            QImageReader reader(strFull);
            const QSize full = reader.size();
            if (full.isValid() && !full.isEmpty()) {
                const QSize target = ReducedSize(full, lMaxWH);
                reader.setScaledSize(target);
                reader.setQuality(49);
                img = reader.read();
                if (!img.isNull())
                    fScale = float(target.width()) / float(full.width());
            }
        }
        if (img.isNull() && img.load(strFull)) {
            if (!(lLoadFlag & 1)) {
                if (fSavedScale != 1.0f) {
                    const double dW = std::trunc(double(img.width()) * fSavedScale);
                    const double dH = std::trunc(double(img.height()) * fSavedScale);
                    if (!kv::RenderableSize(dW, dH)) {
                        tessel::ShowError(BmpDocMessages().strFormat);
                        return -1;
                    }
                    img = kvimaging::SmoothScaled(img, int(dW), int(dH));
                }
                fScale = fSavedScale;
            } else {
                fScale = 1.0f;
                if (lMaxWH != 0) {
                    const int w = img.width();
                    const int h = img.height();
                    if (h < w && static_cast<unsigned long>(w) > lMaxWH) {
                        img = kvimaging::SmoothScaledToWidth(img, int(lMaxWH));
                        fScale = float(lMaxWH) / float(w);
                    } else if (h >= w && static_cast<unsigned long>(h) > lMaxWH) {
                        img = kvimaging::SmoothScaledToHeight(img, int(lMaxWH));
                        fScale = float(lMaxWH) / float(h);
                    }
                }
            }
        } else if (img.isNull()) {
            if (lMaxWH == 0)
                return -2;
            QImageReader reader(strFull);
            const QSize full = reader.size();
            if (!full.isValid() || full.isEmpty())
                return -2;
            const QSize target = ReducedSize(full, lMaxWH);
            reader.setScaledSize(target);
            reader.setQuality(100);
            img = reader.read();
            if (img.isNull())
                return -2;
            fScale = float(target.width()) / float(full.width());
        }
        pImage = new (std::nothrow) QImage(img);
        if (!pImage)
            return -3;
        // Parameters saved at another scale follow the image.
        if (fSavedScale > 0.0f)
            fRatio = fScale / fSavedScale;
    }

    if (pImage)
        ReplaceBaseImage(pImage, true);
    m_fOrgDownScale = fScale;
    m_strImagePath = strPath;

    // Effect records.
    const bool boEffects = n != 0 && uint32_t(effectIds.size()) == n && uint32_t(effectPos.size()) == n;
    const bool boList = mCount != 0 && uint32_t(listIds.size()) == mCount && uint32_t(listPos.size()) == mCount;
    if (boEffects) {
        QVector<qint64> known;
        for (int32_t p : effectPos)
            known.append(p);
        for (int32_t p : listPos)
            known.append(p);
        if (r.HasTag1(9))
            known.append(r.Tag1Value(9));
        EffectPlugins plugins(m_strWorkingFolder);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t id = uint8_t(effectIds.at(int(i)));
            if (id >= KV_IP_TYPE_COUNT)
                continue;
            const qint64 iPos = effectPos[int(i)];
            const EffectRecordKind& k = kEffectRecord[id];
            // With the plug-in there, its block is stored whatever its load
            // returned: a record of an older version comes back as -1 with
            // its values filled in. A missing plug-in, or stored points that
            // cannot be rescaled into range, keep the bytes unapplied.
            bool boRead = false;
            if (plugins.Get(k.plugin) && pFile->seek(iPos)) {
                QByteArray block(int(k.lBlockBytes), '\0');
                if (k.iVersion == 1) {
                    block[0] = 1;
                } else if (k.iVersion == 2) {
                    const int32_t v = 1000;
                    std::memcpy(block.data(), &v, 4);
                }
                plugins.Load(k.plugin, pFile, k.bSubType, block.data());
                if (ScaleStoredPoints(id, block.data(), fRatio)) {
                    SetIP(id, block.data(), k.lBlockBytes);
                    boRead = true;
                }
            }
            if (!boRead) {
                // Keep the record as it is, so that the next save writes the
                // operator's settings back instead of an empty block.
                const qint64 iEnd = RecordEnd(r, iPos, known, pFile->size());
                QByteArray bytes;
                if (iEnd > iPos && r.ReadBytes(iPos, iEnd - iPos, &bytes)) {
                    ClearIP(id);
                    QByteArray* pKept = new (std::nothrow) QByteArray(8, '\0');
                    if (pKept) {
                        std::memcpy(pKept->data(), &iPos, 8);
                        pKept->append(bytes);
                        m_pKeptEffectRecord[id] = pKept;
                    }
                }
            }
        }
        pFile->seek(iAfterTables);
    }

    // Red-eye records.
    if (boList) {
        RedEyePlugin redEye(m_strWorkingFolder);
        for (uint32_t i = 0; i < mCount; ++i) {
            if (uint8_t(listIds.at(int(i))) != IP_LIST_RED_EYE)
                continue;
            CKVRedEye5* pRedEye = redEye.Get(true);
            if (!pRedEye || !pFile->seek(listPos[int(i)]))
                continue;
            tagKV_RedEyePara circle;
            std::memset(&circle, 0, sizeof circle);
            circle.lVersion = 1;
            if (pRedEye->Load(pFile, &circle) != 1)
                continue;
            // A circle that does not scale to pixels is not applied.
            if (fRatio != 1.0f &&
                (!kv::ToInt(float(circle.lRedEyeCenterX) * fRatio, &circle.lRedEyeCenterX) ||
                 !kv::ToInt(float(circle.lRedEyeCenterY) * fRatio, &circle.lRedEyeCenterY) ||
                 !kv::ToInt(float(circle.lRedEyeRadius) * fRatio, &circle.lRedEyeRadius)))
                continue;
            AddIPList(IP_LIST_RED_EYE, &circle, sizeof circle);
        }
        pFile->seek(iAfterTables);
    }

    if (n != 0 || mCount != 0)
        DoIP(false, nullptr);
    return 1;
}
