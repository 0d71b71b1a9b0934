#include "IPThread.h"

#include "KVTool5.h"

#include <QImage>

CIPThread::CIPThread(QObject* parent)
    : QThread(parent),
      m_strWorkingFolder(QStringLiteral(".")),
      m_pSrcImage(nullptr),
      m_pDstImage(nullptr),
      m_pHasEffectArray(nullptr),
      m_ppEffectParamArray(nullptr),
      m_pIPListCountArray(nullptr),
      m_ppIPListArray(nullptr),
      m_pBIP(nullptr),
      m_pKVMultiEffect5(nullptr),
      m_pKVTBMap5(nullptr),
      m_pCKVRedEye5(nullptr),
      m_pCKVBR5(nullptr),
      m_pCKVFaceSmooth5(nullptr),
      m_fDownScale(1.0f),
      m_pParent(parent)
{
}

CIPThread::~CIPThread()
{
    wait();
}

void CIPThread::SetWorkingFolder(QString strWorkingFolder)
{
    m_strWorkingFolder = strWorkingFolder;
}

void CIPThread::SetParameter(QImage* pSrcImage, QImage* pDstImage, unsigned char* pHasEffectArray,
                             void** ppEffectParamArray, unsigned char* pIPListCountArray, void** ppIPListArray,
                             float fDownScale)
{
    QMutexLocker lock(&m_ProcessMutex);
    m_pSrcImage = pSrcImage;
    m_pDstImage = pDstImage;
    m_pHasEffectArray = pHasEffectArray;
    m_ppEffectParamArray = ppEffectParamArray;
    m_pIPListCountArray = pIPListCountArray;
    m_ppIPListArray = ppIPListArray;
    m_fDownScale = fDownScale;
}

void CIPThread::run()
{
    DoIP();
}

void CIPThread::Stop()
{
}

bool CIPThread::HasSameRedEyePosition(void*)
{
    return false;
}

void CIPThread::WriteDebugTime(QString)
{
}

bool CIPThread::DoIP()
{
    m_ProcessMutex.lock();
    const bool boApplied = RunPass();
    m_ProcessMutex.unlock();
    if (boApplied)
        emit IPFinished();
    return boApplied;
}

bool CIPThread::RunPass()
{
    return false;
}
