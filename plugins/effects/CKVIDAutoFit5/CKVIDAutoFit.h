#ifndef CKV_ID_AUTOFIT_H
#define CKV_ID_AUTOFIT_H

// The auto-fit engine: keeps the three conditions of an ID-photo
// standard, turns them into reference lines for a destination of a
// given pixel size, and fits a photo to them by the face that the face
// detector (loaded from the program folder) finds.

#include "KvIDPhotoRecords.h"

class QPixmap;
class CKVFaceDetect5;

class CKVIDAutoFit
{
public:
    CKVIDAutoFit();
    virtual ~CKVIDAutoFit();

    virtual int AutoFit(QPixmap* pSrcImage, double dstWidth, double dstHeight, double* offsetX, double* offsetY,
                        float* scaleRatio, tagKV_RefLine* pRefLines, tagKV_Rect* DefaultFace, float fRotateAngle);
    virtual bool SetSPECCondition(tagKV_Condition* CondRel, tagKV_Condition* CondAbs, tagKV_Condition* CondWidth);
    virtual int GetRefLineNum();
    virtual int GetRefLines(int DstWidth, int DstHeight, tagKV_RefLine* pRefLines);
    virtual bool GetIDCoord(tagKV_FaceCoord* FaceCoord);

    // The lines of the absolute condition, the relative lines against it,
    // the lines of a margin ratio and the face-area lines. Each writes from
    // *piPlace on, never past the counted lines, and returns a result code
    // (0 when it found nothing to report).
    int SetAbsLines(int W, int H, tagKV_RefLine* pLines, int* piPlace);
    int SetRelLines(int W, int H, tagKV_RefLine* pLines, int* piPlace, bool boFromTop, int iMode);
    int SetRatioLines(int W, int H, tagKV_RefLine* pLines, int* piPlace, float fRatio);
    int SetFaceAreaRatioLine(int W, int H, tagKV_RefLine* pLines, int* piPlace, float fTopMin, float fTopMax);

    bool IsChgOffset() const { return m_IsChgOffset; }
    float TopMargin() const { return m_fTopMargin; }

protected:
    class HeldConditions;
    void AddHorizontal(tagKV_RefLine* pLines, int* piPlace, int W, float y, unsigned char bType);
    void AddVertical(tagKV_RefLine* pLines, int* piPlace, int H, float x, unsigned char bType);
    void ReleaseDetector();

    tagKV_Condition m_CondRel;
    tagKV_Condition m_CondAbs;
    tagKV_Condition m_CondWidth;
    int m_RefLinesNum;
    int m_iErrType;
    bool m_IsChgOffset;
    float m_fTopMargin;
    tagKV_FaceCoord m_FaceCoord;
    CKVFaceDetect5* m_pCKVFaceDetect5;
};

#endif
