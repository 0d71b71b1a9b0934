#ifndef CKV_FACE_DETECT5_H
#define CKV_FACE_DETECT5_H

// The face detector used by the ID-photo auto-fit: finds the largest
// frontal face of a photo and its eyes with cascade classifiers, and
// keeps the result in m_FaceCoord, the member directly after the
// CKvDllBase5 part, followed by one 32-bit member (m_iHasFace).
//
// Callers create it with CKVTool5::CreateRZ7Class("<program folder>/CKVFaceDetect5")
// and use only the virtual operations below, in this slot order, and the
// two data members.

#include "KvDllBase5.h"
#include "KvIDPhotoRecords.h"

#include <QString>

#include <cstdint>

class QPixmap;
class QImage;

class CKVFaceDetect5 : public CKvDllBase5
{
public:
    explicit CKVFaceDetect5(void* hDll);
    virtual ~CKVFaceDetect5();

    // The folder that holds the cascade files "haarcascade_frontalface_alt2.xml"
    // and "haarcascade_eye.xml"; empty (the default) means the system's
    // cascade folder. True when the folder exists.
    virtual bool setWorkingFolder(QString strFolder);

    // Looks for faces in the photo and keeps the largest one.
    //   pDefaultFace   when it has a positive size inside the photo, only that
    //                  part of the photo (widened by a quarter of its size on
    //                  every side) is searched
    //   iFlags         0; bit 0 set: do not look for eyes (estimate them)
    //   iMinFacePermille  faces whose side is below this share of the photo's
    //                  shorter side (per mille) are ignored; the caller passes 100
    //   iWorkSide      the photo is examined at a size whose shorter side is at
    //                  most twice this many pixels (larger photos are reduced);
    //                  the caller passes 300
    //   fMinNeighbours how many overlapping detections confirm a face (3.0)
    // True when the detection ran (whether or not a face was found); false for
    // a null or empty photo or when the cascades cannot be loaded.
    virtual bool DetectFace(QPixmap* pPhoto, tagKV_Rect* pDefaultFace, int iFlags, int iMinFacePermille,
                            int iWorkSide, float fMinNeighbours);
    // Marks the last detection (face box, eyes, crown, chin) in the pixmap.
    virtual bool DrawFace(QPixmap* pPhoto);
    // Non-zero when the last detection found a face.
    virtual int32_t HasFace();

    // The last detection; Face.fTop 0 means no coordinates.
    tagKV_FaceCoord m_FaceCoord;
    int32_t m_iHasFace;

protected:
    QString m_strCascadeFolder;
    bool m_boEyesFound;
};

#endif
