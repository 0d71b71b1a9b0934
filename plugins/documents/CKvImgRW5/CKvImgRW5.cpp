/*
 * Reads images, thumbnails and EXIF details from files, and converts images to and from encoded
 * bytes. Thumbnail requests split by file name: names ending in .kvs go to the scene plug-in,
 * which is loaded on first need and kept, while other files are searched for EXIF data through
 * libexif. Where a photo has no usable embedded thumbnail, the whole image is returned in its
 * place. Failures show up as false, a null image or an empty array.
 */
#include "CKvImgRW5.h"

#include "KVTool5.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <libexif/exif-utils.h>

#include <cstring>

#include "CKvMonScene5.h"

KV_DECLARE_PLUGIN(CKvImgRW5)

class CKvImgRW5Private
{
public:
    QString strWorkingFolder = QStringLiteral(".");
    CKvMonScene5* pScene = nullptr;

    // Loads the scene plug-in from the working folder when it is not loaded yet.
    bool EnsureScene()
    {
        if (!pScene) {
            CKVTool5 tool;
            pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strWorkingFolder + QStringLiteral("/CKvMonScene5")));
        }
        return pScene != nullptr;
    }

    // Must run before the private object is deleted, because that object holds the only pointer to
    // the scene plug-in kept here.
    void ReleaseScene()
    {
        if (pScene) {
            CKVTool5 tool;
            tool.ReleaseRZ7Class(&pScene);
        }
    }
};

namespace {

bool IsSceneFile(const QString& strFile)
{
    return strFile.endsWith(QStringLiteral(".kvs"), Qt::CaseInsensitive);
}

// The parsed EXIF data of a file, or null when it cannot be opened or holds
// none. The loader is fed 1024 bytes at a time and stops as soon as it has
// what it needs. The caller releases the result with exif_data_unref.
ExifData* LoadExifData(const QString& strFile)
{
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    ExifLoader* pLoader = exif_loader_new();
    if (!pLoader)
        return nullptr;
    unsigned char buffer[1024];
    for (;;) {
        // Zero means the end of the file and a negative value a read error; both end the loop, and
        // whatever was fed so far is still parsed.
        const qint64 n = file.read(reinterpret_cast<char*>(buffer), sizeof(buffer));
        if (n <= 0)
            break;
        if (!exif_loader_write(pLoader, buffer, static_cast<unsigned int>(n)))
            break;
    }
    ExifData* pData = exif_loader_get_data(pLoader);
    exif_loader_unref(pLoader);
    return pData;
}

// The format is decided from the content, so a file with a wrong extension still loads. An
// unreadable file gives a null image.
QImage ReadWholeImage(const QString& strFile)
{
    QImageReader reader(strFile);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// Carries the state that VisitEntry() needs, as libexif hands its callback a single user pointer.
// The ifd member must be set before each directory is walked.
struct ExifVisit
{
    unsigned char* pRecord;
    ExifByteOrder order;
    ExifIfd ifd;
};

void VisitEntry(ExifEntry* pEntry, void* pUser)
{
    ExifVisit* pVisit = static_cast<ExifVisit*>(pUser);
    if (!pEntry || !pEntry->data)
        return;
    if (pEntry->tag == EXIF_TAG_ORIENTATION) {
        // The photo's own orientation lives in IFD 0; IFD 1 describes the
        // thumbnail and must not override it.
        if (pVisit->ifd != EXIF_IFD_0 || pEntry->size < 2)
            return;
        // The tag is a 16-bit value in the file's byte order but fills a 32-bit field: bytes 06 00
        // in Intel order are stored as 6. memcpy avoids any alignment demand on the record.
        const uint32_t uValue = exif_get_short(pEntry->data, pVisit->order);
        std::memcpy(pVisit->pRecord + CKvImgRW5::kExifInfoOrientationOffset, &uValue, sizeof(uValue));
    } else if (pEntry->tag == EXIF_TAG_DATE_TIME_ORIGINAL) {
        char* pText = reinterpret_cast<char*>(pVisit->pRecord + CKvImgRW5::kExifInfoDateOffset);
        // Clears one byte more than can be copied, so the text ends in a zero even when the entry
        // has no terminator or is too long.
        std::memset(pText, 0, CKvImgRW5::kExifInfoDateLength + 1);
        const unsigned int uMax = qMin<unsigned int>(pEntry->size, CKvImgRW5::kExifInfoDateLength);
        for (unsigned int i = 0; i < uMax && pEntry->data[i]; ++i)
            pText[i] = static_cast<char>(pEntry->data[i]);
    }
}

} // namespace

CKvImgRW5::CKvImgRW5(void* hDll)
    : QObject(nullptr)
    , CKvDllBase5(hDll)
    , m_pPrivate(new CKvImgRW5Private)
{
}

CKvImgRW5::~CKvImgRW5()
{
    m_pPrivate->ReleaseScene();
    delete m_pPrivate;
}

// The folder is stored even when loading fails, and HasThumbnail() or GetThumbnail() will then try
// again. A scene plug-in that is already loaded is kept, so a later folder change does not reload
// it.
bool CKvImgRW5::SetWorkingFolder(QString strFolder)
{
    m_pPrivate->strWorkingFolder = strFolder;
    return m_pPrivate->EnsureScene();
}

bool CKvImgRW5::HasThumbnail(QString strFile)
{
    if (IsSceneFile(strFile)) {
        if (!m_pPrivate->EnsureScene())
            return false;
        bool boThumbnail = false;
        if (m_pPrivate->pScene->HasThumbnail(strFile, &boThumbnail) == 1)
            return boThumbnail;
        return false;
    }
    ExifData* pData = LoadExifData(strFile);
    if (!pData)
        return false;
    // Tests only that thumbnail bytes exist, not that they decode; GetThumbnail() falls back to
    // the whole image when they do not.
    const bool boHas = pData->data != nullptr;
    exif_data_unref(pData);
    return boHas;
}

QImage CKvImgRW5::GetThumbnail(QString strFile)
{
    if (IsSceneFile(strFile)) {
        QImage image;
        if (!m_pPrivate->EnsureScene())
            return QImage();
        // The result is not checked: if the plug-in leaves the image untouched, the caller gets a
        // null image, with no fallback as for photos.
        m_pPrivate->pScene->GetThumbnail(strFile, &image);
        return image;
    }
    ExifData* pData = LoadExifData(strFile);
    if (!pData)
        return ReadWholeImage(strFile);
    QImage thumbnail;
    if (pData->data && pData->size > 0)
        thumbnail.loadFromData(pData->data, static_cast<int>(pData->size));
    exif_data_unref(pData);
    if (!thumbnail.isNull())
        return thumbnail;
    return ReadWholeImage(strFile);
}

QImage CKvImgRW5::ReadImage(QString strFile)
{
    return ReadWholeImage(strFile);
}

// True means that EXIF data was found, not that either field was: missing tags leave zeros. The
// caller's record must span at least kExifInfoSize bytes, since that many are cleared.
bool CKvImgRW5::ReadExifInfo(QString strFile, tagIMAGE_EXIF_INFO* pInfo)
{
    if (!pInfo)
        return false;
    ExifData* pData = LoadExifData(strFile);
    if (!pData)
        return false;
    unsigned char* pRecord = reinterpret_cast<unsigned char*>(pInfo);
    std::memset(pRecord, 0, kExifInfoSize);
    ExifVisit visit { pRecord, exif_data_get_byte_order(pData), EXIF_IFD_0 };
    static const ExifIfd order[] = { EXIF_IFD_0, EXIF_IFD_EXIF, EXIF_IFD_GPS, EXIF_IFD_INTEROPERABILITY,
                                     EXIF_IFD_1 };
    // Directories are visited in this order, so if several hold an original date, the last one
    // visited wins.
    for (ExifIfd ifd : order) {
        if (!pData->ifd[ifd])
            continue;
        visit.ifd = ifd;
        exif_content_foreach_entry(pData->ifd[ifd], VisitEntry, &visit);
    }
    exif_data_unref(pData);
    return true;
}

QByteArray CKvImgRW5::ImageToByteArray(QImage* pImage, const char* pFormat)
{
    QByteArray array;
    if (!pImage || pImage->isNull())
        return array;
    QBuffer buffer(&array);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    // A failed save may already have written some bytes, so a fresh empty array is returned
    // instead of the partial one.
    if (!pImage->save(&buffer, pFormat))
        return QByteArray();
    buffer.close();
    return array;
}

QImage CKvImgRW5::ByteArrayToImage(QByteArray* pArray, const char* pFormat)
{
    QImage image;
    if (!pArray || pArray->isEmpty())
        return image;
    if (!image.loadFromData(*pArray, pFormat))
        return QImage();
    return image;
}
