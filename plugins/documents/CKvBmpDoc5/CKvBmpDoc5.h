#ifndef CKV_BMP_DOC5_H
#define CKV_BMP_DOC5_H

// The bitmap document: the document behind every image layer of a scene.
// It holds one photo (the base image), the parameter blocks of up to 21
// image effects, one list of red-eye circles and the processed (glue) image
// that results from running the active effects over the base image.
//
// Callers create it through CKVTool5::CreateRZ7Class("<folder>/CKvBmpDoc5")
// and use only its virtual operations; their order below is a binary
// interface between deliverables and must not change.

#include "KvDllBase5.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

class QCursor;
class QFile;
class QImage;
class CIPThread;

#include "KvEffectIds.h"

#define KV_IP_TYPE_COUNT 21

// IP lists: list 0 holds the red-eye circles (68-byte tagKV_RedEyePara each).
enum KV_IP_LIST_TYPE : unsigned char {
    IP_LIST_RED_EYE = 0
};

#define KV_IP_LIST_COUNT 1
#define KV_IP_LIST_MAX_ENTRIES 255

// Filter bits of GetIPImage, by effect id (ids 19 and 20 have none).
#define KV_IP_FILTER_SHARPEN 0x1UL
#define KV_IP_FILTER_OLD_EFFECT 0x2UL
#define KV_IP_FILTER_BLACK_EFFECT 0x4UL
#define KV_IP_FILTER_TINT_EFFECT 0x8UL
#define KV_IP_FILTER_FISH_EYE_EFFECT 0x10UL
#define KV_IP_FILTER_STYLE_EFFECT 0x20UL
#define KV_IP_FILTER_SKIN_EFFECT 0x40UL
#define KV_IP_FILTER_AUTO_COLOR 0x80UL
#define KV_IP_FILTER_CONTRAST 0x100UL
#define KV_IP_FILTER_BRIGHTNESS 0x200UL
#define KV_IP_FILTER_CHANNEL_LEVEL_1 0x400UL
#define KV_IP_FILTER_CHANNEL_LEVEL_2 0x800UL
#define KV_IP_FILTER_CHANNEL_LEVEL_3 0x1000UL
#define KV_IP_FILTER_SATURATION 0x2000UL
#define KV_IP_FILTER_LIGHT_ENHANCE 0x8000UL
#define KV_IP_FILTER_GAMMA 0x10000UL
#define KV_IP_FILTER_BACKGROUND_REMOVAL 0x20000UL
#define KV_IP_FILTER_FACE_SMOOTH 0x40000UL
#define KV_IP_FILTER_ID_BACKGROUND_BRIGHTNESS 0x80000UL

// One node of an IP list.
typedef struct tagKV_KV_IP_LIST
{
    unsigned long lIPSize;                     // byte size of the entry
    void* pIP_Param;                           // owned copy of the entry
    struct tagKV_KV_IP_LIST* pNextKV_IP_LIST;  // next node or null
} KV_IP_LIST;

class CKvBmpDoc5 : public QObject, public CKvDllBase5
{
    Q_OBJECT

public:
    explicit CKvBmpDoc5(void* hDll);
    ~CKvBmpDoc5() override;

    // Own operations, in slot order (they follow QObject's).
    virtual int ReadBmapFromImgFile(QString strImagePath, unsigned long lMaxWidthHeight, unsigned char bScaleMode);
    virtual QImage* GetImage();
    virtual int GetImageWidth();
    virtual int GetImageHeight();
    virtual int CreateFromImage(QImage* pImage);
    virtual int DoRedEye(void* pParam);
    virtual int SetIP(unsigned char bIPType, void* pIP_Param, unsigned long lParamBytes);
    virtual int ClearIP(unsigned char bIPType);
    virtual int DoIP(bool boThread, QCursor* pCursor);
    virtual int HasIP(unsigned char bIPType, bool* pboHasIP);
    virtual int GetIP(unsigned char bIPType, void* pIP_Param, unsigned long lParamBytes);
    virtual int SetWorkingFolder(QString strWorkingFolder);
    virtual int GetRedEyeParam(void* pParam);
    virtual int GetIPImage(unsigned long lIP_Filter, QImage* pIPImage, float fDownScale);
    virtual QImage* GetOriginalImage();
    virtual int AddIPList(unsigned char bIPType, void* pIP_Param, unsigned long lParamBytes);
    virtual int DeleteIPList(unsigned char bIPType);
    virtual int GetIPListCount(unsigned char bIPType, unsigned char* pbIP_Count);
    virtual int GetIPListParam(unsigned char bIPType, void* pIP_ParamArray, unsigned long lParamBytes);
    virtual int GetOriginalDownScale(float* pfDownScale);
    virtual int IfIPThreadDone(bool* pboDone);
    virtual int Save(QFile* pFile, bool boSaveImageSource);
    virtual int Load(QFile* pFile, unsigned long lLoadFlag, unsigned long lMaxWH);
    virtual int GetImagePath(QString* pstrImagePath);
    virtual int SetImagePath(QString strImagePath);
    virtual int CreateBmapFromQImage(QImage* pclImage, unsigned long lMaxWidthHeight, unsigned char bScaleMode);
    virtual int SetRelativeLoadFolder(QString strRelativeFolder);
    virtual int FastReadBmapFromImgFile(QString strImagePath, int lMaxWidthHeight, unsigned char bScaleMode);

    // Non-virtual helpers (not part of the interface other deliverables use).
    bool CreateGlueImage();
    QString GetFullFilePath(QString strPath);
    void WriteDebugTime(QString strText);

    // Record operations of the kind-4 record.
    int WriteFileHeader(QFile* pFile, bool boSaveImageSource);
    int ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count,
                       bool* pboEndianConvert);
    int WriteTags(QFile* pFile, bool boSaveImageSource);
    int ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boEndianConvert,
                 unsigned long lLoadFlag, unsigned long lMaxWH);
    int WriteTag1(QFile* pFile, unsigned short sTagID, unsigned short sTagType, int32_t lOffset);
    int WriteTag2(QFile* pFile, unsigned short sTagID, unsigned short sTagType, float fData);

signals:
    void ImageChanged();

public slots:
    void IPFinish();

private:
    // Stops a running pass and holds the worker's mutex for the caller's
    // scope, so that blocks a pass reads can be changed safely.
    class WorkerLock;

    QImage* m_pOrgImage;
    QImage* m_pGlueImage;
    CIPThread* m_pIPThread;
    unsigned char m_bHasEffect[KV_IP_TYPE_COUNT];
    unsigned long m_bEffectSize[KV_IP_TYPE_COUNT];
    void* m_pEffectParam[KV_IP_TYPE_COUNT];
    bool m_boSetCursor;
    QString m_strWorkingFolder;
    unsigned char m_bIPListCount[KV_IP_LIST_COUNT];
    KV_IP_LIST* m_pIPList[KV_IP_LIST_COUNT];
    float m_fOrgDownScale;
    QString m_strImagePath;
    QString m_strRelativeFolder;
    QImage* m_pOrgImageWithAlpha;

    // Effect records of plug-ins that could not be loaded when the record
    // was read: kept byte for byte and written back unchanged.
    QByteArray* m_pKeptEffectRecord[KV_IP_TYPE_COUNT];
    // Set whenever ImageChanged() is emitted; lets a new image be announced
    // once even when the pass over it applied nothing.
    bool m_boAnnounced;

    void AnnounceNewImage();

    void FreeEffect(unsigned char bIPType);
    void FreeIPList(unsigned char bIPType);
    void ReplaceBaseImage(QImage* pNewImage, bool boDropAlphaCopy);
    QImage* PassSource();
};

#endif
