#ifndef CKV_IMG_RW5_H
#define CKV_IMG_RW5_H

// The image reader and writer: photos with their EXIF orientation and date,
// thumbnails of photos (EXIF) and of scene files (through the scene
// plug-in), and images encoded into and decoded from byte arrays.

#include "KvDllBase5.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

// The caller's EXIF record (2264 bytes, declared by the main program). This
// object clears it and writes only the date text at byte 72 and the
// orientation at byte 100.
struct tagIMAGE_EXIF_INFO;

class CKvImgRW5Private;

class CKvImgRW5 : public QObject, public CKvDllBase5
{
    Q_OBJECT
public:
    explicit CKvImgRW5(void* hDll);
    ~CKvImgRW5() override;

    enum {
        kExifInfoSize = 2264,
        kExifInfoDateOffset = 72,
        kExifInfoDateLength = 19,
        kExifInfoOrientationOffset = 100
    };

    virtual bool SetWorkingFolder(QString strFolder);
    virtual bool HasThumbnail(QString strFile);
    virtual QImage GetThumbnail(QString strFile);
    virtual QImage ReadImage(QString strFile);
    virtual bool ReadExifInfo(QString strFile, tagIMAGE_EXIF_INFO* pInfo);
    virtual QByteArray ImageToByteArray(QImage* pImage, const char* pFormat);
    virtual QImage ByteArrayToImage(QByteArray* pArray, const char* pFormat);

private:
    CKvImgRW5Private* m_pPrivate;
    Q_DISABLE_COPY(CKvImgRW5)
};

#endif
