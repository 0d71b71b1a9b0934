#ifndef KV_IP_THREAD_H
#define KV_IP_THREAD_H

// The effect pipeline of a bitmap document: one pass applies the active
// effects and red-eye circles to an image in one fixed order, through the
// effect plug-ins, which it loads on first need from its working folder and
// keeps until it is destroyed.

#include <QMutex>
#include <QString>
#include <QThread>

class QImage;
class CKVBIP5;
class CKVMultiEffect5;
class CKVTBMap5;
class CKVRedEye5;
class CKVBR5;
class CKVFaceSmooth5;

// Appends a line with the time to the diagnostics debug file, when
// diagnostics are on.
void WriteBmpDocDebugTime(const QString& strText);

class CIPThread : public QThread
{
    Q_OBJECT

public:
    explicit CIPThread(QObject* parent);
    ~CIPThread() override;

    void SetWorkingFolder(QString strWorkingFolder);
    void SetParameter(QImage* pSrcImage, QImage* pDstImage, unsigned char* pHasEffectArray,
                      void** ppEffectParamArray, unsigned char* pIPListCountArray, void** ppIPListArray,
                      float fDownScale);
    bool DoIP();
    void Stop();
    bool HasSameRedEyePosition(void* pNode);
    void WriteDebugTime(QString strText);

    QMutex m_ProcessMutex;

signals:
    void IPFinished();

protected:
    void run() override;

private:
    QString m_strWorkingFolder;
    QImage* m_pSrcImage;
    QImage* m_pDstImage;
    unsigned char* m_pHasEffectArray;
    void** m_ppEffectParamArray;
    unsigned char* m_pIPListCountArray;
    void** m_ppIPListArray;
    CKVBIP5* m_pBIP;
    CKVMultiEffect5* m_pKVMultiEffect5;
    CKVTBMap5* m_pKVTBMap5;
    CKVRedEye5* m_pCKVRedEye5;
    CKVBR5* m_pCKVBR5;
    CKVFaceSmooth5* m_pCKVFaceSmooth5;
    float m_fDownScale;
    QObject* m_pParent;

    bool RunPass();
};

#endif
