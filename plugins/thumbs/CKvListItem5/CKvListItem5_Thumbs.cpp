// Thumbnails and display images of the item list, the JPEG quality
// estimate, and the plug-ins that read embedded thumbnails and scene files.

#include "CKvListItem5.h"

#include "CKvImgRW5.h"
#include "CKvMonScene5.h"
#include "FileAttributes.h"
#include "KVTool5.h"
#include "JpegQuality.h"
#include "KvPictureReading.h"
#include "ListItemPictures.h"
#include "TesselPlaces.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstring>

using listitem::ListLocker;

using listitem::FitImage;
using listitem::IsScenePath;

using kvpictures::CropToPicture;
using kvpictures::ExifOrientation;
using kvpictures::ExifRecord;
using kvpictures::FramePicture;
using kvpictures::NotWholeTurn;
using kvpictures::OrientationAngle;
using kvpictures::OrientationMirrored;
using kvpictures::ReadPicture;
using kvpictures::RotateImage;

namespace {

// Plug-ins of the item list come from the program folder whatever folder
// the caller names: the name is kept, the folder is the program's.
QString ProgramPlugin(const QString& strPath)
{
    QString name = strPath;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return tessel::ProgramFolder() + QLatin1Char('/') + name;
}

// The file as it is on disk, for telling whether an unreadable file has
// changed since: whether it exists, its size, and the times of its last
// write and of its last change of state (a change of its rights included).
QByteArray FileStamp(const QString& strPath)
{
    const QFileInfo info(strPath);
    if (!info.exists())
        return QByteArrayLiteral("-");
    return QByteArray::number(info.size()) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) +
           ' ' + QByteArray::number(info.metadataChangeTime().toMSecsSinceEpoch()) +
           (info.isReadable() ? QByteArrayLiteral(" r") : QByteArrayLiteral(" -"));
}

} // namespace

// ---- Set-up -----------------------------------------------------------------------

void CKvListItem5::SetThumbSize(int iWidth, int iHeight)
{
    ListLocker locker(&m_lock);
    m_iThumbWidth = qAbs(iWidth);
    m_iThumbHeight = qAbs(iHeight);
}

bool CKvListItem5::Initial(const QString& strWorkDir, const QString& strImgRWPath)
{
    {
        ListLocker locker(&m_lock);
        m_strWorkDir = strWorkDir;
    }
    CKVTool5 tool;
    {
        std::lock_guard<std::mutex> rw(m_imgRWLock);
        if (!m_pImgRW)
            m_pImgRW = static_cast<CKvImgRW5*>(tool.CreateRZ7Class(ProgramPlugin(strImgRWPath)));
    }
    if (!m_pMonScene)
        m_pMonScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(ProgramPlugin(QStringLiteral("CKvMonScene5"))));
    return true;
}

bool CKvListItem5::SetDefaultThumb(const QString& strFile)
{
    QImage image;
    const bool boLoaded = image.load(strFile);
    ListLocker locker(&m_lock);
    m_imgDefaultThumb = image;
    if (IsOnGuiThread())
        m_pixDefaultThumb = boLoaded ? QPixmap::fromImage(image) : QPixmap();
    return boLoaded;
}

void CKvListItem5::SetThumbCallback(ThumbCallback pfnCallback)
{
    ListLocker locker(&m_lock);
    m_pfnThumbCallback = pfnCallback;
}

// Full-image thumbnails: the reading thread makes every photo's thumbnail
// from the photo's own pixels. A photo edited after it was taken (turned,
// cropped, painted on) often keeps the camera's thumbnail of the picture as
// it was; such a thumbnail is at most a placeholder, shown until the
// reading thread has replaced it. Thumbnails made on the GUI thread may
// still be placeholders, so that nothing decodes a whole photo there.
// Scene files keep their stored thumbnail: it is made from the page.
void CKvListItem5::SetFullImageThumb(bool boFull)
{
    ListLocker locker(&m_lock);
    m_boFullImageThumb = boFull;
}

void CKvListItem5::SetUseExif(bool boUse)
{
    ListLocker locker(&m_lock);
    m_boUseExif = boUse;
}

void CKvListItem5::SetAutoRotate(bool boLandscape, int iWidth, int iHeight)
{
    ListLocker locker(&m_lock);
    m_boAutoRotate = boLandscape;
    m_iAutoRotateWidth = boLandscape ? 0 : iWidth;
    m_iAutoRotateHeight = boLandscape ? 0 : iHeight;
}

QImage CKvListItem5::BlankThumb() const
{
    if (!m_imgDefaultThumb.isNull())
        return m_imgDefaultThumb;
    QImage blank(qMax(1, m_iThumbWidth), qMax(1, m_iThumbHeight), QImage::Format_RGB32);
    blank.fill(QColor(224, 224, 224));
    return blank;
}

// ---- Thumbnails -------------------------------------------------------------------

// The thumbnail of a file as its first read makes it, for an item whose
// angle was dEarlier before: the embedded thumbnail (EXIF on and
// boUseEmbedded, or a scene file) cropped, or the whole file, mirrored and
// turned by the EXIF orientation; the EXIF turn takes the place of the
// earlier angle, any other angle turns the picture; then the landscape or
// print-size turn. A null image when the file cannot be read.
CKvListItem5::ThumbRead CKvListItem5::ReadThumb(const QString& strPath, double dEarlier, bool boUseExif,
                                                bool boAutoRotate, int iBoxW, int iBoxH, const QSize& printSize,
                                                tagLIST_ITEM* pItem, int iIndex, ThumbCallback pfnCallback,
                                                bool boUseEmbedded)
{
    ThumbRead read;
    double dRotate = dEarlier;
    const bool boScene = IsScenePath(strPath);
    QImage P;
    bool boTemp = false;
    bool boAngle = false;
    bool boMirror = false;
    double dAngle = 0;
    int iOrientation = -1;
    QSize size(-1, -1);
    bool boEmbedded = false;
    {
        std::lock_guard<std::mutex> rw(m_imgRWLock);
        if (m_pImgRW && (boScene || (boUseExif && boUseEmbedded)) && m_pImgRW->HasThumbnail(strPath)) {
            boEmbedded = true;
            P = m_pImgRW->GetThumbnail(strPath);
            boTemp = !P.isNull();
        }
        if (boEmbedded && !P.isNull() && !boScene && boUseExif) {
            ExifRecord record;
            if (m_pImgRW->ReadExifInfo(strPath, record.info())) {
                iOrientation = ExifOrientation(record.bytes);
                const QSize announced = QImageReader(strPath).size();
                size = announced.isValid() ? announced : QSize(0, 0);
                if (size.width() >= 1 && size.height() >= 1) {
                    P = CropToPicture(P, size.width(), size.height());
                    boAngle = OrientationAngle(iOrientation, &dAngle);
                    boMirror = OrientationMirrored(iOrientation);
                    if (boAngle)
                        FramePicture(P, boMirror, dAngle);
                    FitImage(P, iBoxW, iBoxH);
                }
            }
        }
    }
    if (boEmbedded && boScene && !P.isNull()) {
        size = P.size();
        FitImage(P, iBoxW, iBoxH);
    }
    if (P.isNull()) {
        boTemp = false;
        QSize full;
        P = ReadPicture(strPath, QSize(iBoxW, iBoxH), &full);
        if (!P.isNull()) {
            size = full;
            FitImage(P, iBoxW, iBoxH);
            // A photo without an embedded thumbnail is mirrored and turned
            // by its EXIF orientation as one with it is: the item's angle
            // must not depend on whether the camera stored a thumbnail.
            if (boUseExif && !boScene) {
                std::lock_guard<std::mutex> rw(m_imgRWLock);
                ExifRecord record;
                if (m_pImgRW && m_pImgRW->ReadExifInfo(strPath, record.info())) {
                    iOrientation = ExifOrientation(record.bytes);
                    boAngle = OrientationAngle(iOrientation, &dAngle);
                    boMirror = OrientationMirrored(iOrientation);
                    if (boAngle)
                        FramePicture(P, boMirror, dAngle);
                }
            }
        }
    }

    if (P.isNull())
        return read;
    if (pfnCallback) {
        QString strCopy = strPath;
        std::lock_guard<std::mutex> callback(m_callbackLock);
        pfnCallback(&strCopy, pItem, this, &P, iIndex);
    }
    // The EXIF turn takes the place of the item's angle (P already
    // carries it); any other angle the item has turns P here.
    if (boAngle)
        dRotate = dAngle;
    else if (NotWholeTurn(dRotate))
        RotateImage(P, dRotate);
    // P already carries the item's angle (the EXIF turn or the turn
    // above); the landscape turn adds its own 90 degrees to both.
    const bool boPortrait = P.width() < P.height();
    if ((boAutoRotate && boPortrait) ||
        (!boAutoRotate && printSize.width() >= 0 &&
         qint64(P.width() - P.height()) * (printSize.width() - printSize.height()) < 0)) {
        dRotate = double(float(90 + dRotate));
        RotateImage(P, 90);
    }
    read.image = P;
    read.boTemp = boTemp;
    read.iOrientation = iOrientation;
    read.size = size;
    read.dRotate = dRotate;
    read.boMirror = boMirror;
    return read;
}

QImage CKvListItem5::LoadItemThumbImage(int iIndex, bool* pboMade)
{
    *pboMade = false;
    QString strPath;
    double dRotate = 0;
    bool boUseExif, boAutoRotate;
    int iBoxW, iBoxH;
    double dMinQuality;
    ThumbCallback pfnCallback;
    QSize printSize(-1, -1);
    tagLIST_ITEM* pItem = nullptr;
    // Full-image thumbnails off the GUI thread: the photo's own pixels, in
    // place of an embedded placeholder too.
    bool boOwnPixels = false;
    bool boReplace = false;
    qint64 llPlaceholder = 0;
    double dSeenRotate = 0;
    // An unreadable file's blank: kept while the file is as it was then,
    // read again once it changed.
    bool boBlankAgain = false;
    QByteArray blankStamp;
    QImage blank;
    {
        ListLocker locker(&m_lock);
        pItem = ItemAtLocked(iIndex);
        if (!IndexValidLocked(iIndex))
            return QImage();
        if (!m_mapItemToPos.isEmpty() && !m_mapItemToPos.contains(iIndex))
            return QImage();
        if (!pItem)
            return QImage();
        strPath = pItem->strPath;
        dRotate = pItem->dRotate;
        boOwnPixels = m_boFullImageThumb && !IsScenePath(strPath) && !IsOnGuiThread();
        if (!pItem->imgThumb.isNull() && pItem->boBlankThumb) {
            boBlankAgain = true;
            blankStamp = pItem->blankStamp;
            blank = pItem->imgThumb;
        } else if (!pItem->imgThumb.isNull()) {
            if (!(boOwnPixels && pItem->boTempThumb))
                return pItem->imgThumb;
            // The placeholder is read again from the pixels as its first
            // read would read the whole file, from the angle the item had
            // before that read; a turn made since is kept on top.
            boReplace = true;
            llPlaceholder = pItem->imgThumb.cacheKey();
            dSeenRotate = pItem->dRotate;
            dRotate = pItem->dRotateBeforeRead;
        }
        boUseExif = m_boUseExif;
        boAutoRotate = m_boAutoRotate;
        iBoxW = m_iThumbWidth;
        iBoxH = m_iThumbHeight;
        dMinQuality = m_dMinQuality;
        pfnCallback = m_pfnThumbCallback;
        if (iIndex < m_lstPrintSize.size())
            printSize = *m_lstPrintSize.at(iIndex);
    }
    if (boReplace)
        return ReplacePlaceholder(iIndex, pItem, strPath, dRotate, dSeenRotate, llPlaceholder, boUseExif,
                                  boAutoRotate, iBoxW, iBoxH, printSize);
    // The file as it is before it is read: a blank made of this read keeps
    // it, so that a change made while it was read is read again.
    const QByteArray stamp = FileStamp(strPath);
    if (boBlankAgain && stamp == blankStamp)
        return blank;

    // Decoding runs without the lock.
    const ThumbRead read = ReadThumb(strPath, dRotate, boUseExif, boAutoRotate, iBoxW, iBoxH, printSize, pItem,
                                     iIndex, pfnCallback, !boOwnPixels);
    QImage P = read.image;
    const bool boTemp = read.boTemp;
    const int iOrientation = read.iOrientation;
    const QSize size = read.size;
    const double dRotateBefore = dRotate;
    bool boQuality = false;
    double dQuality = -1;
    bool boBlank = false;
    if (!P.isNull()) {
        dRotate = read.dRotate;
        if (dMinQuality > -1) {
            bool boOpened = false;
            const double d = listitem::EstimateJpegQuality(strPath, &boOpened);
            if (boOpened) {
                boQuality = true;
                dQuality = d;
            }
        }
    } else {
        // An unreadable or vanished file gets the blank thumbnail, so that
        // the reading thread does not try it again on every pass.
        P = BlankThumb();
        boBlank = true;
    }

    bool boHadThumb = false;
    bool boWake = false;
    {
        ListLocker locker(&m_lock);
        if (!m_setLive.contains(pItem))
            return QImage();
        boHadThumb = !pItem->imgThumb.isNull();
        // The blank this read began from, still in place, is replaced.
        const bool boAgain = boBlankAgain && boHadThumb && pItem->boBlankThumb &&
                             pItem->imgThumb.cacheKey() == blank.cacheKey();
        if (boAgain && boBlank) {
            // Still unreadable: the blank stays, as the file now is.
            pItem->blankStamp = stamp;
            return pItem->imgThumb;
        }
        if (boAgain)
            boHadThumb = false;
        if (!boHadThumb) {
            const tessel::FileAttr attr = tessel::fileAttributes(strPath);
            if (boBlank) {
                pItem->iWidth = 0;
                pItem->iHeight = 0;
                if (!attr.valid) {
                    pItem->dtFile = QDate();
                    pItem->llFileSize = 0;
                }
                pItem->boBlankThumb = true;
                pItem->blankStamp = stamp;
            } else {
                if (boAgain && attr.valid) {
                    // The file that could not be read has its date and size
                    // as it is now.
                    pItem->dtFile = attr.lastWriteUtc.date();
                    pItem->llFileSize = qint64(attr.size);
                }
                pItem->blankStamp.clear();
                if (iOrientation >= 0)
                    pItem->iOrientation = iOrientation;
                if (size.isValid())
                    pItem->iWidth = size.width(), pItem->iHeight = size.height();
                if (boQuality)
                    pItem->dQuality = dQuality;
                pItem->dRotate = dRotate;
                pItem->dRotateBeforeRead = dRotateBefore;
                pItem->dRotateRead = dRotate;
                pItem->boMirror = read.boMirror;
                pItem->boTempThumb = boTemp;
                pItem->boBlankThumb = false;
            }
            pItem->imgThumb = P;
            *pboMade = true;
            // A placeholder made here waits for the reading thread.
            boWake = boTemp && m_boFullImageThumb && !IsScenePath(strPath) && IsOnGuiThread() && m_pReadThread &&
                     !m_boReadStop;
        }
        P = pItem->imgThumb;
    }
    if (boWake) {
        // A pass that went by this item already begins again.
        m_boReadIdle = false;
        m_boReadRestart = true;
        WakeReadThread();
    }
    if (m_boReadNotify && !boHadThumb)
        emit sendReadImageIndex(iIndex);
    return P;
}

void CKvListItem5::TakeThumbRead(tagLIST_ITEM* pItem, const ThumbRead& read, bool boTemp, double dEarlier,
                                 double dTurned)
{
    pItem->imgThumb = read.image;
    pItem->boTempThumb = boTemp;
    pItem->boBlankThumb = false;
    if (read.iOrientation >= 0)
        pItem->iOrientation = read.iOrientation;
    if (read.size.isValid())
        pItem->iWidth = read.size.width(), pItem->iHeight = read.size.height();
    pItem->dRotateBeforeRead = dEarlier;
    pItem->dRotateRead = read.dRotate;
    pItem->dRotate = read.dRotate + dTurned;
    pItem->boMirror = read.boMirror;
}

// The thumbnail of the photo's own pixels in place of the embedded one the
// item shows, read as the first read would read the whole file from the
// angle dEarlier; the turns made since that read stay on top. Nothing
// changes when the file cannot be read, or when the item's thumbnail or
// angle changed while the file was read (the pass then begins again).
QImage CKvListItem5::ReplacePlaceholder(int iIndex, tagLIST_ITEM* pItem, const QString& strPath, double dEarlier,
                                        double dSeenRotate, qint64 llPlaceholder, bool boUseExif, bool boAutoRotate,
                                        int iBoxW, int iBoxH, const QSize& printSize)
{
    ThumbRead read =
        ReadThumb(strPath, dEarlier, boUseExif, boAutoRotate, iBoxW, iBoxH, printSize, pItem, iIndex, nullptr, false);
    bool boReplaced = false;
    QImage result;
    {
        ListLocker locker(&m_lock);
        if (!m_setLive.contains(pItem))
            return QImage();
        if (!read.image.isNull() && pItem->boTempThumb && pItem->imgThumb.cacheKey() == llPlaceholder &&
            pItem->dRotate == dSeenRotate) {
            const double dTurned = pItem->dRotate - pItem->dRotateRead;
            if (NotWholeTurn(dTurned))
                RotateImage(read.image, dTurned);
            TakeThumbRead(pItem, read, false, dEarlier, dTurned);
            boReplaced = true;
        } else if (!read.image.isNull() && pItem->boTempThumb) {
            // Turned or given another picture while the file was read: the
            // pass begins again and reads it anew.
            m_boReadRestart = true;
        }
        result = pItem->imgThumb;
    }
    if (boReplaced && m_boReadNotify)
        emit sendReadImageIndex(iIndex);
    return result;
}

bool CKvListItem5::RunItemThumbCallback(int iIndex)
{
    tagLIST_ITEM* pItem = nullptr;
    QString strPath;
    ThumbCallback pfnCallback = nullptr;
    {
        ListLocker locker(&m_lock);
        if (!IndexValidLocked(iIndex))
            return false;
        pItem = ItemAtLocked(iIndex);
        if (!pItem)
            return false;
        strPath = pItem->strPath;
        pfnCallback = m_pfnThumbCallback;
    }
    if (!pfnCallback)
        return false;
    // The callback lock first, as where a thumbnail read runs it; the item
    // may have left the list in between, which the callback's own look-ups
    // of the item tell it.
    std::lock_guard<std::mutex> callback(m_callbackLock);
    pfnCallback(&strPath, pItem, this, nullptr, iIndex);
    return true;
}

QPixmap CKvListItem5::LoadItemThumb(int iIndex)
{
    bool boMade = false;
    const QImage image = LoadItemThumbImage(iIndex, &boMade);
    if (image.isNull() || !IsOnGuiThread())
        return QPixmap();
    {
        ListLocker locker(&m_lock);
        tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
        if (pItem && pItem->imgThumb.cacheKey() == image.cacheKey())
            return ThumbPixmap(pItem);
    }
    return QPixmap::fromImage(image);
}

QPixmap CKvListItem5::GetItemThumb(int iIndex)
{
    ListLocker locker(&m_lock);
    return ThumbPixmap(ItemAtLocked(iIndex));
}

QImage CKvListItem5::GetItemThumbImage(int iIndex)
{
    ListLocker locker(&m_lock);
    tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
    return pItem ? pItem->imgThumb : QImage();
}

bool CKvListItem5::ReleaseItemThumb(int iIndex)
{
    ListLocker locker(&m_lock);
    if (iIndex >= 0) {
        tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
        if (!IndexValidLocked(iIndex))
            return false;
        if (pItem) {
            pItem->imgThumb = QImage();
            pItem->boBlankThumb = false;
            ThumbPixmap(pItem);
        }
        return true;
    }
    if (iIndex != -1 && iIndex != -2)
        return false;
    for (tagLIST_ITEM* pItem : m_lstItem) {
        pItem->imgImage = QImage();
        ImagePixmap(pItem);
        if (iIndex == -2) {
            pItem->imgThumb = QImage();
            pItem->boBlankThumb = false;
            ThumbPixmap(pItem);
        }
    }
    return true;
}

bool CKvListItem5::ReleaseItemImage(int iIndex)
{
    ListLocker locker(&m_lock);
    if (iIndex >= 0) {
        tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
        if (!IndexValidLocked(iIndex))
            return false;
        if (pItem) {
            pItem->imgImage = QImage();
            ImagePixmap(pItem);
        }
        return true;
    }
    if (iIndex != -1)
        return false;
    for (tagLIST_ITEM* pItem : m_lstItem) {
        pItem->imgImage = QImage();
        ImagePixmap(pItem);
    }
    return true;
}

bool CKvListItem5::SetItemThumb(int iIndex, const QPixmap& pixThumb)
{
    ListLocker locker(&m_lock);
    if (!IndexValidLocked(iIndex))
        return false;
    tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
    if (!pItem || !pItem->boTempThumb)
        return true;
    QImage image = pixThumb.toImage();
    FitImage(image, m_iThumbWidth, m_iThumbHeight);
    pItem->imgThumb = image;
    pItem->boTempThumb = false;
    pItem->boBlankThumb = false;
    ThumbPixmap(pItem);
    return true;
}

bool CKvListItem5::IsItemThumbReplaceable(int iIndex)
{
    ListLocker locker(&m_lock);
    if (!IndexValidLocked(iIndex))
        return false;
    const tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
    return pItem && pItem->boTempThumb;
}

// ---- Display images ---------------------------------------------------------------

QImage CKvListItem5::MakeDisplayImage(int iIndex, const QSize& size)
{
    QString strPath;
    bool boUseExif, boAutoRotate, boHasThumb, boItemMirror;
    int iBoxW, iBoxH;
    double dMinQuality, dRotate;
    ThumbCallback pfnCallback;
    QSize printSize(-1, -1);
    tagLIST_ITEM* pItem = nullptr;
    {
        ListLocker locker(&m_lock);
        pItem = ItemAtLocked(iIndex);
        if (!pItem)
            return QImage();
        if (!pItem->imgImage.isNull())
            return pItem->imgImage;
        strPath = pItem->strPath;
        boUseExif = m_boUseExif;
        boAutoRotate = m_boAutoRotate;
        boHasThumb = !pItem->imgThumb.isNull() && !pItem->boBlankThumb;
        boItemMirror = pItem->boMirror;
        iBoxW = m_iThumbWidth;
        iBoxH = m_iThumbHeight;
        dMinQuality = m_dMinQuality;
        dRotate = pItem->dRotate;
        pfnCallback = m_pfnThumbCallback;
        if (iIndex < m_lstPrintSize.size())
            printSize = *m_lstPrintSize.at(iIndex);
    }

    const double dRotateBefore = dRotate;
    bool boAngle = false;
    bool boExifMirror = false;
    double dAngle = 0;
    int iOrientation = -1;
    {
        std::lock_guard<std::mutex> rw(m_imgRWLock);
        if (boUseExif && m_pImgRW) {
            ExifRecord record;
            if (m_pImgRW->ReadExifInfo(strPath, record.info())) {
                iOrientation = ExifOrientation(record.bytes);
                boAngle = OrientationAngle(iOrientation, &dAngle);
                boExifMirror = boAngle && OrientationMirrored(iOrientation);
            }
        }
    }
    // A picture read for its first thumbnail takes the mirror of its EXIF
    // orientation; one whose thumbnail exists keeps the mirror that
    // thumbnail's read gave it.
    const bool boMirror = boHasThumb ? boItemMirror : boExifMirror;

    QImage C;
    QSize full;
    // A scene object belongs to the thread that made it: the GUI thread uses
    // the list's own, any other thread one of its own for this call.
    CKvMonScene5* pScene = nullptr;
    bool boOwnScene = false;
    if (IsScenePath(strPath)) {
        if (IsOnGuiThread()) {
            pScene = m_pMonScene;
        } else {
            CKVTool5 tool;
            pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(ProgramPlugin(QStringLiteral("CKvMonScene5"))));
            boOwnScene = true;
        }
        if (pScene) {
            pScene->LoadFile(strPath, 0);
            C = pScene->GetMonImage();
            full = C.size();
        }
    } else {
        C = ReadPicture(strPath, size, &full, true);
    }
    if (!C.isNull()) {
        if (size.isValid() && !size.isEmpty() && C.size() != full.scaled(size, Qt::KeepAspectRatio))
            C = C.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (boMirror)
            C = C.mirrored(true, false);
    }

    QImage thumb;
    bool boQuality = false;
    double dQuality = -1;
    if (!C.isNull()) {
        if (dMinQuality > -1) {
            bool boOpened = false;
            const double d = listitem::EstimateJpegQuality(strPath, &boOpened);
            if (boOpened) {
                boQuality = true;
                dQuality = d;
            }
        }
        if (!boHasThumb) {
            // As for a thumbnail: the picture takes the item's angle, then
            // the landscape turn adds its own 90 degrees to both.
            if (boAngle)
                dRotate = dAngle;
            if (NotWholeTurn(dRotate))
                RotateImage(C, dRotate);
            const bool boTurnedPrint = printSize.width() >= 0 &&
                                       qint64(C.width() - C.height()) * (printSize.width() - printSize.height()) < 0;
            if (boAutoRotate && C.width() < C.height()) {
                dRotate = dRotate + 90;
                RotateImage(C, 90);
            } else if (!boAutoRotate && boTurnedPrint) {
                dRotate = double(float(90 + dRotate));
                RotateImage(C, 90);
            }
            if (pfnCallback) {
                QString strCopy = strPath;
                std::lock_guard<std::mutex> callback(m_callbackLock);
                pfnCallback(&strCopy, pItem, this, pScene, iIndex);
            }
            thumb = C.scaled(QSize(qMax(1, iBoxW), qMax(1, iBoxH)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else if (NotWholeTurn(dRotate)) {
            // The display image lies as the thumbnail does: turned by the
            // item's angle, whether that came from the landscape turn, the
            // print size or the EXIF orientation.
            RotateImage(C, dRotate);
        }
    }
    if (boOwnScene) {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&pScene);
    }

    ListLocker locker(&m_lock);
    if (!m_setLive.contains(pItem) || C.isNull())
        return QImage();
    if (iOrientation >= 0)
        pItem->iOrientation = iOrientation;
    pItem->iWidth = full.width();
    pItem->iHeight = full.height();
    if (boQuality)
        pItem->dQuality = dQuality;
    if (!thumb.isNull()) {
        pItem->dRotate = dRotate;
        pItem->dRotateBeforeRead = dRotateBefore;
        pItem->dRotateRead = dRotate;
        pItem->boMirror = boMirror;
        pItem->imgThumb = thumb;
        pItem->boTempThumb = false;
        pItem->boBlankThumb = false;
    }
    pItem->imgImage = C;
    return C;
}

QPixmap CKvListItem5::GetItemImage(int iIndex, const QSize& size)
{
    if (!IsOnGuiThread())
        return QPixmap();
    const QImage image = MakeDisplayImage(iIndex, size);
    if (image.isNull())
        return QPixmap();
    ListLocker locker(&m_lock);
    tagLIST_ITEM* pItem = ItemAtLocked(iIndex);
    if (pItem && pItem->imgImage.cacheKey() == image.cacheKey())
        return ImagePixmap(pItem);
    return QPixmap::fromImage(image);
}

QImage CKvListItem5::GetItemImageAsImage(int iIndex, const QSize& size) { return MakeDisplayImage(iIndex, size); }

// ---- Refresh ----------------------------------------------------------------------

// A file that grew is read again as its first read would read the whole
// file, from the angle the item had before that read; a turn made since
// the first read (the item's angle minus the angle that read gave) is kept
// on top. The EXIF turn is so counted once, and a refresh of an unchanged
// picture keeps the item's angle.
bool CKvListItem5::RefreshItemAt(int iIndex, tagLIST_ITEM* pItem)
{
    QString strPath;
    qint64 llStored;
    bool boUseExif, boAutoRotate;
    int iBoxW, iBoxH;
    double dEarlier, dTurned;
    QSize printSize(-1, -1);
    {
        ListLocker locker(&m_lock);
        if (!m_setLive.contains(pItem))
            return false;
        strPath = pItem->strPath;
        llStored = pItem->llFileSize;
        boUseExif = m_boUseExif;
        boAutoRotate = m_boAutoRotate;
        iBoxW = m_iThumbWidth;
        iBoxH = m_iThumbHeight;
        if (iIndex >= 0 && iIndex < m_lstPrintSize.size())
            printSize = *m_lstPrintSize.at(iIndex);
        // An item without a read thumbnail has only its earlier angle.
        const bool boRead = !pItem->imgThumb.isNull() && !pItem->boBlankThumb;
        dEarlier = boRead ? pItem->dRotateBeforeRead : pItem->dRotate;
        dTurned = boRead ? pItem->dRotate - pItem->dRotateRead : 0.0;
    }
    const tessel::FileAttr attr = tessel::fileAttributes(strPath);
    const qint64 llNow = qint64(attr.size & 0xFFFFFFFFu);
    if (!(llStored < (qint64(1) << 32) && llStored < llNow))
        return true;

    ThumbRead read = ReadThumb(strPath, dEarlier, boUseExif, boAutoRotate, iBoxW, iBoxH, printSize, pItem, iIndex,
                               nullptr);
    if (!read.image.isNull() && NotWholeTurn(dTurned))
        RotateImage(read.image, dTurned);
    {
        ListLocker locker(&m_lock);
        if (!m_setLive.contains(pItem))
            return false;
        if (!read.image.isNull())
            TakeThumbRead(pItem, read, read.boTemp, dEarlier, dTurned);
        pItem->llFileSize = llNow;
    }
    if (m_boReadNotify)
        emit sendReadImageIndex(iIndex);
    return true;
}

bool CKvListItem5::RefreshItem(int iIndex)
{
    tagLIST_ITEM* pItem;
    {
        ListLocker locker(&m_lock);
        if (!IndexValidLocked(iIndex))
            return false;
        pItem = ItemAtLocked(iIndex);
        if (!pItem)
            return true;
    }
    return RefreshItemAt(iIndex, pItem);
}

bool CKvListItem5::RefreshItem(tagLIST_ITEM* pItem)
{
    int iPos = -1;
    bool boHasThumb = false;
    {
        ListLocker locker(&m_lock);
        if (!pItem || IsRootHandle(pItem) || !m_setLive.contains(pItem))
            return false;
        boHasThumb = !pItem->imgThumb.isNull();
        QList<tagLIST_ITEM*>* pList = CurrentListLocked();
        if (pList)
            iPos = int(pList->indexOf(pItem));
    }
    if (boHasThumb)
        RefreshItemAt(iPos, pItem);
    if (iPos >= 0) {
        SetReadStart(iPos);
        if (m_boReadNotify)
            emit sendReadImageIndex(iPos);
    }
    return true;
}

