#ifndef CKV_RED_EYE5_H
#define CKV_RED_EYE5_H

// The red-eye plug-in: corrects the red pupil inside a marked circle (the
// circles of one picture accumulate in a correction mask until
// clearAlphaMask), or finds the largest red area of a whole picture and
// produces a correction layer for it.
//
// Callers create it with CKVTool5::CreateRZ7Class("<folder>/CKVRedEye5")
// and use only the virtual operations below, in this slot order. The image
// operations return 1 done, 0 refused or stopped.

#include "KvDllBase5.h"

#include <QString>

#include <cstdint>

class QFile;
class QImage;
class RedEyeEngine;

// One red-eye circle (68 bytes); the caller owns it.
typedef struct tagKV_RedEyePara
{
    uint32_t lVersion;       // block version, 1
    uint32_t lRedEyeCenterX; // circle centre, column in pixels of the image passed
    uint32_t lRedEyeCenterY; // circle centre, row
    uint32_t lRedEyeRadius;  // circle radius in pixels
    uint32_t lColorMode;     // stored and saved only
    uint32_t lApplyCount;    // strength: how many times the correction is applied
    uint32_t lLevel;         // stored and saved only
    int32_t lDummy[8];
    uint8_t bDummy[8];
} KV_RedEyePara;

// Settings of the whole-picture correction; only the first four bytes are read.
typedef struct tagKV_RedEyeDoc
{
    uint8_t bColorMode; // 0 grey, 1 to 3 toned (see the engine)
    uint8_t bDummy[3];
} KV_RedEyeDoc;

static_assert(sizeof(tagKV_RedEyePara) == 68, "red-eye block is 68 bytes");
static_assert(sizeof(tagKV_RedEyeDoc) == 4, "red-eye document bytes are 4");

class CKVRedEye5 : public CKvDllBase5
{
public:
    explicit CKVRedEye5(void* hDll);
    virtual ~CKVRedEye5();

    virtual int initial(QImage* pSrc, QImage* pDst, tagKV_RedEyeDoc* pDoc);
    // Whole-picture correction of the images bound by initial.
    virtual int doRedEyeRemove();
    // Whole-picture correction.
    virtual int doRedEyeRemove(QImage* pSrc, QImage* pDst, tagKV_RedEyeDoc* pDoc);
    // Correction inside one circle.
    virtual int doRedEyeRemove(QImage* pSrc, QImage* pDst, tagKV_RedEyePara* pPara);
    virtual bool setWorkingFolder(QString strFolder);
    // Safe from any thread; the running operation returns 0. Returns 1.
    virtual int StopProcess();
    virtual int clearAlphaMask();
    // The kind-8 record of one circle at the file's position.
    virtual int Save(QFile* pFile, void* pBlock);
    virtual int Load(QFile* pFile, void* pBlock);

    int WriteFileHeader(QFile* pFile);
    int WriteTags(QFile* pFile, void* pBlock);
    int WriteTag1(QFile* pFile, unsigned short sID, unsigned short sType, long lValue);
    int ReadFileHeader(QFile* pFile, unsigned short* psTag1Count, unsigned short* psTag2Count, bool* pboSwap);
    int ReadTags(QFile* pFile, unsigned short sTag1Count, unsigned short sTag2Count, bool boSwap, void* pBlock);

protected:
    QString m_strWorkingFolder; // kept empty
    RedEyeEngine* m_pEngine;
};

#endif
