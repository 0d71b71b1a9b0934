#include "CKvBmpDoc5.h"

#include "IPThread.h"
#include "KVTool5.h"
#include "KvSmoothScale.h"
#include "FilePaths.h"
#include "TesselPlaces.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Red-eye circle fields the document reads (offsets in tagKV_RedEyePara).
constexpr unsigned long kRedEyeCenterXOffset = 4;
constexpr unsigned long kRedEyeCenterYOffset = 8;
constexpr unsigned long kRedEyeRadiusOffset = 12;
constexpr unsigned long kRedEyeMinBytes = 16;

// Byte size of each effect's parameter block as the plug-ins read it. A
// shorter block handed to SetIP is stored zero-padded to this size, so that
// no plug-in reads or writes past its end (the auto-colour block ends with
// an image pointer that the pipeline sets).
constexpr unsigned long kEffectBlockBytes[KV_IP_TYPE_COUNT] = {
    128, 64, 64, 64, 64, 64, 64, 128 + sizeof(void*), 128, 128, 128,
    128, 128, 128, 128, 4, 128, 128, 148, 148, 20};

uint32_t ReadU32(const void* pBlock, unsigned long lOffset)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(pBlock) + lOffset, sizeof v);
    return v;
}

// Size limit rule shared by every reading path: a landscape image wider
// than the limit goes to the limit's width, otherwise an image higher than
// the limit goes to the limit's height.
QSize LimitedSize(const QSize& full, qint64 lLimit)
{
    const qint64 w = full.width();
    const qint64 h = full.height();
    if (lLimit <= 0)
        return full;
    if (h < w && w > lLimit)
        return QSize(int(lLimit), int(lLimit * h / w));
    if (h > lLimit)
        return QSize(int(lLimit * w / h), int(lLimit));
    return full;
}

// Scales an image that was loaded at full size to the size limit.
// Returns the new image (or the image itself when it fits).
// The smooth mode is QImage's smooth scaling, worked out on this thread.
QImage ScaleToLimit(const QImage& img, unsigned long lLimit, unsigned char bScaleMode)
{
    if (bScaleMode)
        return kvimaging::SmoothScaledToLimit(img, qint64(std::min<unsigned long>(lLimit, 0x7fffffffUL)));
    if (img.height() < img.width()) {
        if (static_cast<unsigned long>(img.width()) > lLimit)
            return img.scaledToWidth(int(lLimit), Qt::FastTransformation);
    } else if (static_cast<unsigned long>(img.height()) > lLimit) {
        return img.scaledToHeight(int(lLimit), Qt::FastTransformation);
    }
    return img;
}

} // namespace

// Holds the worker's mutex for a scope, after cutting a running pass short,
// so that the images and blocks a pass reads can be replaced safely.
class CKvBmpDoc5::WorkerLock
{
public:
    explicit WorkerLock(CIPThread* pThread) : m_pThread(pThread)
    {
        if (!m_pThread)
            return;
        if (m_pThread->isRunning()) {
            m_pThread->Stop();
            m_pThread->wait();
        }
        m_pThread->m_ProcessMutex.lock();
    }
    ~WorkerLock()
    {
        if (m_pThread)
            m_pThread->m_ProcessMutex.unlock();
    }
    WorkerLock(const WorkerLock&) = delete;
    WorkerLock& operator=(const WorkerLock&) = delete;

private:
    CIPThread* m_pThread;
};

CKvBmpDoc5::CKvBmpDoc5(void* hDll)
    : QObject(nullptr),
      CKvDllBase5(hDll),
      m_pOrgImage(nullptr),
      m_pGlueImage(nullptr),
      m_pIPThread(nullptr),
      m_boSetCursor(false),
      m_strWorkingFolder(QStringLiteral(".")),
      m_fOrgDownScale(1.0f),
      m_pOrgImageWithAlpha(nullptr),
      m_boAnnounced(false)
{
    for (int i = 0; i < KV_IP_TYPE_COUNT; ++i) {
        m_bHasEffect[i] = 0;
        m_bEffectSize[i] = 0;
        m_pEffectParam[i] = nullptr;
        m_pKeptEffectRecord[i] = nullptr;
    }
    for (int i = 0; i < KV_IP_LIST_COUNT; ++i) {
        m_bIPListCount[i] = 0;
        m_pIPList[i] = nullptr;
    }
}

CKvBmpDoc5::~CKvBmpDoc5()
{
    if (m_pIPThread) {
        m_pIPThread->Stop();
        m_pIPThread->m_ProcessMutex.lock();
        m_pIPThread->m_ProcessMutex.unlock();
        m_pIPThread->wait();
        delete m_pIPThread;
        m_pIPThread = nullptr;
    }
    delete m_pOrgImage;
    delete m_pGlueImage;
    delete m_pOrgImageWithAlpha;
    for (unsigned char i = 0; i < KV_IP_TYPE_COUNT; ++i) {
        FreeEffect(i);
        delete m_pKeptEffectRecord[i];
    }
    for (unsigned char i = 0; i < KV_IP_LIST_COUNT; ++i)
        FreeIPList(i);
}

void CKvBmpDoc5::FreeEffect(unsigned char bIPType)
{
    delete[] static_cast<unsigned char*>(m_pEffectParam[bIPType]);
    m_pEffectParam[bIPType] = nullptr;
    m_bEffectSize[bIPType] = 0;
    m_bHasEffect[bIPType] = 0;
}

void CKvBmpDoc5::FreeIPList(unsigned char bIPType)
{
    KV_IP_LIST* p = m_pIPList[bIPType];
    while (p) {
        KV_IP_LIST* pNext = p->pNextKV_IP_LIST;
        delete[] static_cast<unsigned char*>(p->pIP_Param);
        delete p;
        p = pNext;
    }
    m_pIPList[bIPType] = nullptr;
    m_bIPListCount[bIPType] = 0;
}

// Takes ownership of pNewImage as the base image. The glue image (and the
// ARGB32 copy, which was made from the old image) go with the old one.
void CKvBmpDoc5::ReplaceBaseImage(QImage* pNewImage, bool boDropAlphaCopy)
{
    WorkerLock lock(m_pIPThread);
    delete m_pOrgImage;
    m_pOrgImage = pNewImage;
    delete m_pGlueImage;
    m_pGlueImage = nullptr;
    if (boDropAlphaCopy) {
        delete m_pOrgImageWithAlpha;
        m_pOrgImageWithAlpha = nullptr;
    }
}

int CKvBmpDoc5::ReadBmapFromImgFile(QString strImagePath, unsigned long lMaxWidthHeight, unsigned char bScaleMode)
{
    // Decode into a new image first: a read that fails keeps the document's
    // present image.
    QImage* pNew = new (std::nothrow) QImage;
    if (!pNew)
        return -3;
    float fScale = 1.0f;
    if (pNew->load(strImagePath)) {
        if (lMaxWidthHeight != 0) {
            const int iLoadedWidth = pNew->width();
            QImage scaled = ScaleToLimit(*pNew, lMaxWidthHeight, bScaleMode);
            if (scaled.isNull()) {
                delete pNew;
                return -3;
            }
            *pNew = scaled;
            fScale = iLoadedWidth > 0 ? float(pNew->width()) / float(iLoadedWidth) : 1.0f;
        }
    } else {
        if (lMaxWidthHeight == 0) {
            delete pNew;
            return -2;
        }
        QImageReader reader(strImagePath);
        const QSize full = reader.size();
        if (!full.isValid() || full.isEmpty()) {
            delete pNew;
            return -2;
        }
        const QSize target = LimitedSize(full, qint64(lMaxWidthHeight > 0x7FFFFFFFUL ? 0x7FFFFFFFUL : lMaxWidthHeight));
        reader.setScaledSize(target);
        reader.setQuality(100);
        *pNew = reader.read();
        if (pNew->isNull()) {
            delete pNew;
            return -2;
        }
        fScale = float(target.width()) / float(full.width());
    }
    ReplaceBaseImage(pNew, true);
    m_fOrgDownScale = fScale;
    m_strImagePath = strImagePath;
    AnnounceNewImage();
    return 1;
}

int CKvBmpDoc5::FastReadBmapFromImgFile(QString strImagePath, int lMaxWidthHeight, unsigned char bScaleMode)
{
    QImageReader reader(strImagePath);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return ReadBmapFromImgFile(strImagePath, static_cast<unsigned long>(lMaxWidthHeight), bScaleMode);
    QImage* pNew = new (std::nothrow) QImage;
    if (!pNew)
        return -3;
    const QSize target = lMaxWidthHeight != 0 ? LimitedSize(full, lMaxWidthHeight) : full;
    // A 16-bit picture with straight alpha is read whole and scaled by the
    // station's own scaling: the image reader's reduced read scales it as
    // QImage does, which weighs its colours by their alpha twice.
    const bool boDeepAlpha = reader.imageFormat() == QImage::Format_RGBA64;
    if (!boDeepAlpha)
        reader.setScaledSize(target);
    reader.setQuality(49);
    *pNew = reader.read();
    if (boDeepAlpha && !pNew->isNull() && pNew->size() != target)
        *pNew = kvimaging::SmoothScaled(*pNew, target.width(), target.height());
    if (pNew->isNull()) {
        delete pNew;
        return -2;
    }
    ReplaceBaseImage(pNew, true);
    m_fOrgDownScale = float(target.width()) / float(full.width());
    m_strImagePath = strImagePath;
    AnnounceNewImage();
    return 1;
}

int CKvBmpDoc5::CreateBmapFromQImage(QImage* pclImage, unsigned long lMaxWidthHeight, unsigned char bScaleMode)
{
    if (!pclImage || pclImage->isNull())
        return -2;
    QImage* pNew = new (std::nothrow) QImage(*pclImage);
    if (!pNew)
        return -3;
    float fScale = 1.0f;
    if (lMaxWidthHeight != 0) {
        QImage scaled = ScaleToLimit(*pNew, lMaxWidthHeight, bScaleMode);
        if (scaled.isNull()) {
            delete pNew;
            return -3;
        }
        *pNew = scaled;
        fScale = float(pNew->width()) / float(pclImage->width());
    }
    ReplaceBaseImage(pNew, true);
    m_fOrgDownScale = fScale;
    m_strImagePath = QString();
    AnnounceNewImage();
    return 1;
}

int CKvBmpDoc5::CreateFromImage(QImage* pImage)
{
    if (!pImage)
        return -2;
    QImage* pNew = new (std::nothrow) QImage(*pImage);
    if (!pNew || (pNew->isNull() && !pImage->isNull())) {
        delete pNew;
        return -3;
    }
    ReplaceBaseImage(pNew, true);
    emit ImageChanged();
    return 1;
}

QImage* CKvBmpDoc5::GetImage()
{
    return m_pGlueImage ? m_pGlueImage : m_pOrgImage;
}

QImage* CKvBmpDoc5::GetOriginalImage()
{
    return m_pOrgImage;
}

int CKvBmpDoc5::GetImageWidth()
{
    return m_pOrgImage ? m_pOrgImage->width() : 0;
}

int CKvBmpDoc5::GetImageHeight()
{
    return m_pOrgImage ? m_pOrgImage->height() : 0;
}

int CKvBmpDoc5::DoRedEye(void*)
{
    return -2;
}

int CKvBmpDoc5::GetRedEyeParam(void*)
{
    return -2;
}

int CKvBmpDoc5::SetIP(unsigned char bIPType, void* pIP_Param, unsigned long lParamBytes)
{
    if (!pIP_Param || lParamBytes == 0 || bIPType >= KV_IP_TYPE_COUNT)
        return -2;
    WorkerLock lock(m_pIPThread);
    if (m_pEffectParam[bIPType] && m_bEffectSize[bIPType] != lParamBytes)
        FreeEffect(bIPType);
    if (!m_pEffectParam[bIPType]) {
        const unsigned long lAlloc = qMax(lParamBytes, kEffectBlockBytes[bIPType]);
        m_pEffectParam[bIPType] = new (std::nothrow) unsigned char[lAlloc]();
        if (!m_pEffectParam[bIPType]) {
            FreeEffect(bIPType);
            return -3;
        }
    }
    std::memcpy(m_pEffectParam[bIPType], pIP_Param, lParamBytes);
    m_bEffectSize[bIPType] = lParamBytes;
    m_bHasEffect[bIPType] = 1;
    // New settings replace whatever record was kept for this effect.
    delete m_pKeptEffectRecord[bIPType];
    m_pKeptEffectRecord[bIPType] = nullptr;
    return 1;
}

int CKvBmpDoc5::ClearIP(unsigned char bIPType)
{
    if (bIPType >= KV_IP_TYPE_COUNT)
        return -2;
    WorkerLock lock(m_pIPThread);
    FreeEffect(bIPType);
    delete m_pKeptEffectRecord[bIPType];
    m_pKeptEffectRecord[bIPType] = nullptr;
    return 1;
}

int CKvBmpDoc5::HasIP(unsigned char bIPType, bool* pboHasIP)
{
    if (!pboHasIP || bIPType >= KV_IP_TYPE_COUNT)
        return -2;
    *pboHasIP = m_bHasEffect[bIPType] != 0;
    return 1;
}

int CKvBmpDoc5::GetIP(unsigned char bIPType, void* pIP_Param, unsigned long lParamBytes)
{
    if (!pIP_Param || bIPType >= KV_IP_TYPE_COUNT || !m_bHasEffect[bIPType])
        return -2;
    const unsigned long n = qMin(lParamBytes, m_bEffectSize[bIPType]);
    std::memcpy(pIP_Param, m_pEffectParam[bIPType], n);
    return lParamBytes == m_bEffectSize[bIPType] ? 1 : -2;
}

int CKvBmpDoc5::SetWorkingFolder(QString strWorkingFolder)
{
    if (strWorkingFolder.isEmpty() || !QDir(strWorkingFolder).exists())
        return -2;
    m_strWorkingFolder = strWorkingFolder;
    return 1;
}

int CKvBmpDoc5::AddIPList(unsigned char bIPType, void* pIP_Param, unsigned long lParamBytes)
{
    if (bIPType != IP_LIST_RED_EYE || !pIP_Param || lParamBytes == 0 || !m_pOrgImage)
        return -2;
    if (m_bIPListCount[bIPType] >= KV_IP_LIST_MAX_ENTRIES)
        return -2;
    // The entry is a red-eye circle; one too short to hold a circle is refused.
    if (lParamBytes < kRedEyeMinBytes)
        return -2;
    const uint32_t cx = ReadU32(pIP_Param, kRedEyeCenterXOffset);
    const uint32_t cy = ReadU32(pIP_Param, kRedEyeCenterYOffset);
    const uint32_t r = ReadU32(pIP_Param, kRedEyeRadiusOffset);
    // Unsigned on purpose: a radius beyond the centre wraps and is refused.
    if (uint32_t(cx - r) > uint32_t(m_pOrgImage->width()) || uint32_t(cy - r) > uint32_t(m_pOrgImage->height()))
        return -2;

    KV_IP_LIST* pNode = new (std::nothrow) KV_IP_LIST;
    unsigned char* pCopy = new (std::nothrow) unsigned char[lParamBytes];
    if (!pNode || !pCopy) {
        delete pNode;
        delete[] pCopy;
        return -3;
    }
    std::memcpy(pCopy, pIP_Param, lParamBytes);
    pNode->lIPSize = lParamBytes;
    pNode->pIP_Param = pCopy;
    pNode->pNextKV_IP_LIST = nullptr;

    WorkerLock lock(m_pIPThread);
    KV_IP_LIST** ppTail = &m_pIPList[bIPType];
    while (*ppTail)
        ppTail = &(*ppTail)->pNextKV_IP_LIST;
    *ppTail = pNode;
    ++m_bIPListCount[bIPType];
    return 1;
}

int CKvBmpDoc5::DeleteIPList(unsigned char bIPType)
{
    if (bIPType != IP_LIST_RED_EYE)
        return -2;
    if (!m_pIPList[bIPType])
        return 0;
    WorkerLock lock(m_pIPThread);
    KV_IP_LIST** ppLast = &m_pIPList[bIPType];
    while ((*ppLast)->pNextKV_IP_LIST)
        ppLast = &(*ppLast)->pNextKV_IP_LIST;
    delete[] static_cast<unsigned char*>((*ppLast)->pIP_Param);
    delete *ppLast;
    *ppLast = nullptr;
    if (m_bIPListCount[bIPType] > 0)
        --m_bIPListCount[bIPType];
    return 1;
}

int CKvBmpDoc5::GetIPListCount(unsigned char bIPType, unsigned char* pbIP_Count)
{
    if (bIPType != IP_LIST_RED_EYE || !pbIP_Count)
        return -2;
    *pbIP_Count = m_bIPListCount[bIPType];
    return 1;
}

int CKvBmpDoc5::GetIPListParam(unsigned char bIPType, void* pIP_ParamArray, unsigned long lParamBytes)
{
    if (bIPType != IP_LIST_RED_EYE || !pIP_ParamArray || lParamBytes == 0)
        return -2;
    int iResult = 1;
    unsigned char* pCell = static_cast<unsigned char*>(pIP_ParamArray);
    for (KV_IP_LIST* p = m_pIPList[bIPType]; p; p = p->pNextKV_IP_LIST) {
        std::memcpy(pCell, p->pIP_Param, qMin(lParamBytes, p->lIPSize));
        if (p->lIPSize != lParamBytes)
            iResult = -2;
        pCell += lParamBytes;
    }
    return iResult;
}

int CKvBmpDoc5::GetOriginalDownScale(float* pfDownScale)
{
    if (!pfDownScale)
        return -2;
    *pfDownScale = m_fOrgDownScale;
    return 1;
}

int CKvBmpDoc5::IfIPThreadDone(bool* pboDone)
{
    if (!pboDone)
        return -2;
    if (m_pIPThread) {
        QThread::msleep(10);
        *pboDone = !m_pIPThread->isRunning();
    } else {
        *pboDone = true;
    }
    return 1;
}

int CKvBmpDoc5::GetImagePath(QString* pstrImagePath)
{
    if (!pstrImagePath)
        return -2;
    *pstrImagePath = m_strImagePath;
    return 1;
}

int CKvBmpDoc5::SetImagePath(QString strImagePath)
{
    m_strImagePath = strImagePath;
    return 1;
}

int CKvBmpDoc5::SetRelativeLoadFolder(QString strRelativeFolder)
{
    m_strRelativeFolder = strRelativeFolder;
    return 1;
}

// Applies the active effects to a new base image synchronously. The image
// is announced once: by the pass when it applied something, otherwise here
// (also when a pass failed, so that views never keep showing the old image).
void CKvBmpDoc5::AnnounceNewImage()
{
    m_boAnnounced = false;
    if (DoIP(false, nullptr) != 1 || !m_boAnnounced)
        emit ImageChanged();
}

void CKvBmpDoc5::IPFinish()
{
    if (m_boSetCursor && qGuiApp) {
        QGuiApplication::restoreOverrideCursor();
        m_boSetCursor = false;
    }
    m_boAnnounced = true;
    emit ImageChanged();
}

bool CKvBmpDoc5::CreateGlueImage()
{
    if (!m_pOrgImage)
        return false;
    const bool boAlpha = m_pOrgImage->hasAlphaChannel();
    if (!m_pGlueImage) {
        if (boAlpha) {
            m_pGlueImage = new (std::nothrow) QImage(*m_pOrgImage);
            return m_pGlueImage && !m_pGlueImage->isNull();
        }
        const QImage converted = m_pOrgImage->convertToFormat(QImage::Format_ARGB32);
        if (converted.isNull())
            return false;
        m_pGlueImage = new (std::nothrow) QImage(converted);
        QImage* pAlpha = new (std::nothrow) QImage(converted);
        if (!m_pGlueImage || !pAlpha) {
            delete m_pGlueImage;
            m_pGlueImage = nullptr;
            delete pAlpha;
            return false;
        }
        // Detach both from each other so that a pass writing the glue image
        // never touches its source.
        m_pGlueImage->detach();
        delete m_pOrgImageWithAlpha;
        m_pOrgImageWithAlpha = pAlpha;
        return true;
    }
    if (m_bIPListCount[IP_LIST_RED_EYE] > 0) {
        if (boAlpha) {
            *m_pGlueImage = m_pOrgImage->copy();
        } else {
            const QImage converted = m_pOrgImage->convertToFormat(QImage::Format_ARGB32);
            if (converted.isNull())
                return false;
            if (!m_pOrgImageWithAlpha) {
                m_pOrgImageWithAlpha = new (std::nothrow) QImage;
                if (!m_pOrgImageWithAlpha)
                    return false;
            }
            *m_pOrgImageWithAlpha = converted;
            *m_pGlueImage = converted.copy();
        }
        return !m_pGlueImage->isNull();
    }
    return true;
}

QImage* CKvBmpDoc5::PassSource()
{
    if (!m_pOrgImage)
        return nullptr;
    if (m_pOrgImage->hasAlphaChannel())
        return m_pOrgImage;
    return m_pOrgImageWithAlpha;
}

int CKvBmpDoc5::DoIP(bool boThread, QCursor* pCursor)
{
    if (pCursor && qGuiApp) {
        if (m_boSetCursor)
            QGuiApplication::restoreOverrideCursor();
        QGuiApplication::setOverrideCursor(*pCursor);
        m_boSetCursor = true;
    }
    // A cursor set for a run that does not happen on the worker is given
    // back before returning (a worker's run gives it back in IPFinish).
    auto restoreCursor = [this]() {
        if (m_boSetCursor && qGuiApp) {
            QGuiApplication::restoreOverrideCursor();
            m_boSetCursor = false;
        }
    };
    if (!m_pOrgImage) {
        restoreCursor();
        return -2;
    }

    bool boAny = m_bIPListCount[IP_LIST_RED_EYE] > 0;
    for (int i = 0; i < KV_IP_TYPE_COUNT && !boAny; ++i)
        boAny = m_bHasEffect[i] != 0;
    if (!boAny) {
        {
            WorkerLock lock(m_pIPThread);
            delete m_pGlueImage;
            m_pGlueImage = nullptr;
            delete m_pOrgImageWithAlpha;
            m_pOrgImageWithAlpha = nullptr;
        }
        restoreCursor();
        m_boAnnounced = true;
        emit ImageChanged();
        return 1;
    }

    void** ppParams = m_pEffectParam;
    void** ppList = reinterpret_cast<void**>(m_pIPList);

    if (boThread) {
        if (m_pIPThread) {
            // Cut the running pass short and let its run end, so that the
            // new start below always takes effect.
            m_pIPThread->Stop();
            m_pIPThread->wait();
            m_pIPThread->m_ProcessMutex.lock();
            const bool boGlue = CreateGlueImage();
            m_pIPThread->m_ProcessMutex.unlock();
            if (!boGlue) {
                restoreCursor();
                return -3;
            }
        } else {
            if (!CreateGlueImage()) {
                restoreCursor();
                return -3;
            }
            m_pIPThread = new CIPThread(this);
            m_pIPThread->SetWorkingFolder(m_strWorkingFolder);
            connect(m_pIPThread, &CIPThread::IPFinished, this, &CKvBmpDoc5::IPFinish);
        }
        m_pIPThread->SetParameter(PassSource(), m_pGlueImage, m_bHasEffect, ppParams, m_bIPListCount, ppList,
                                  1.0f);
        m_pIPThread->start(QThread::InheritPriority);
        return 1;
    }

    // A pass of our own must not overlap the worker's.
    if (m_pIPThread && m_pIPThread->isRunning()) {
        m_pIPThread->Stop();
        m_pIPThread->wait();
    }
    if (!CreateGlueImage()) {
        restoreCursor();
        return -3;
    }
    CIPThread pass(this);
    pass.SetWorkingFolder(m_strWorkingFolder);
    pass.SetParameter(PassSource(), m_pGlueImage, m_bHasEffect, ppParams, m_bIPListCount, ppList, 1.0f);
    connect(&pass, &CIPThread::IPFinished, this, &CKvBmpDoc5::IPFinish, Qt::DirectConnection);
    pass.DoIP();
    restoreCursor();
    return 1;
}

int CKvBmpDoc5::GetIPImage(unsigned long lIP_Filter, QImage* pIPImage, float fDownScale)
{
    static const unsigned long s_lFilterBits[KV_IP_TYPE_COUNT] = {
        0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400,
        0x800, 0x1000, 0x2000, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0, 0};
    if (!pIPImage || !m_pOrgImage)
        return -2;
    unsigned char bFlags[KV_IP_TYPE_COUNT];
    for (int i = 0; i < KV_IP_TYPE_COUNT; ++i) {
        if (lIP_Filter == 0)
            bFlags[i] = m_bHasEffect[i];
        else
            bFlags[i] = (m_bHasEffect[i] && (lIP_Filter & s_lFilterBits[i])) ? 1 : 0;
    }
    CIPThread pass(this);
    pass.SetWorkingFolder(m_strWorkingFolder);
    QImage copy;
    QImage* pSrc = pIPImage;
    if (m_bIPListCount[IP_LIST_RED_EYE] > 0) {
        copy = pIPImage->copy();
        pSrc = &copy;
    }
    pass.SetParameter(pSrc, pIPImage, bFlags, m_pEffectParam, m_bIPListCount,
                      reinterpret_cast<void**>(m_pIPList), fDownScale);
    pass.DoIP();
    return 1;
}

// A stored image path resolved against the relative load folder (a kiosk
// order folder, say): drive-letter and "//" names stay, "/a.jpg", "./a.jpg"
// and "a.jpg" are joined to the folder; a name whose ".." components lead
// out of the folder resolves to nothing.
QString CKvBmpDoc5::GetFullFilePath(QString strPath)
{
    return tessel::ResolveStoredFileName(m_strRelativeFolder, strPath);
}

void CKvBmpDoc5::WriteDebugTime(QString strText)
{
    WriteBmpDocDebugTime(strText);
}
