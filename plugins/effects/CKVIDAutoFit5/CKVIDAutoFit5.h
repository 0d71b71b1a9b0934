#ifndef CKV_ID_AUTOFIT5_H
#define CKV_ID_AUTOFIT5_H

// The ID-photo auto-fit plug-in: turns up to three biometric conditions
// (relative, absolute, face width) into reference lines for a destination
// of a given pixel size, fits a photo to them by the face that the face
// detector finds, and draws reference lines into a pixmap.
//
// Callers create it with CKVTool5::CreateRZ7Class("<program folder>/CKVIDAutoFit5")
// and use only the virtual operations below, in this slot order.

#include "KvDllBase5.h"
#include "KvIDPhotoRecords.h"

#include <QString>

class QPixmap;
class CKVIDAutoFit;

class CKVIDAutoFit5 : public CKvDllBase5
{
public:
    explicit CKVIDAutoFit5(void* hDll);
    virtual ~CKVIDAutoFit5();

    virtual bool setWorkingFolder(QString strWorkingFolder);
    virtual bool AutoFit(QPixmap* pSrcImage, double dstWidth, double dstHeight, double* offsetX,
                         double* offsetY, float* scaleRatio, tagKV_RefLine* pRefLines,
                         tagKV_Rect* DefaultFace, float fRotateAngle);
    virtual bool DrawRefLines(QPixmap* pSrcImage, tagKV_RefLine* pRefLines, int RefLineNum);
    virtual bool SetSPECCondition(tagKV_Condition* CondRel, tagKV_Condition* CondAbs,
                                  tagKV_Condition* CondWidth);
    virtual int GetRefLineNum();
    virtual int GetRefLines(int DstWidth, int DstHeight, tagKV_RefLine* pRefLines);
    virtual bool GetIDCoord(tagKV_FaceCoord* FaceCoord);

protected:
    QString m_strWorkingFolder;
    tagKV_FaceCoord m_IDFaceCoord; // not used
    CKVIDAutoFit* m_pAutoFit;
};

#endif
