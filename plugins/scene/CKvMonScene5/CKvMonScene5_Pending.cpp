// Operations of the scene that are not built yet: each gives the result of
// "nothing done" for its kind (-2, null or empty) until it is implemented in
// a file of its own and its stub here is removed.

#include "CKvMonScene5.h"

#include <QFile>
#include <QPainter>



int CKvMonScene5::CreateImageFromQImage(void* pLayer, QImage* pclImage, unsigned char bFitMode, uint32_t lMaxWidthHeight, unsigned char bScaleMode, float fAngle, uint32_t lLayerUIStyle, QString strLayerName, unsigned char bRibbonType)
{
    (void)pLayer;
    (void)pclImage;
    (void)bFitMode;
    (void)lMaxWidthHeight;
    (void)bScaleMode;
    (void)fAngle;
    (void)lLayerUIStyle;
    (void)strLayerName;
    (void)bRibbonType;
    return -2;
}


int CKvMonScene5::AddGarnish(QString strFile, double dCenterX, double dCenterY, double dScaleWH, float fAngle, bool boAboveGarnishTemplate, uint32_t lLayerUIStyle)
{
    (void)strFile;
    (void)dCenterX;
    (void)dCenterY;
    (void)dScaleWH;
    (void)fAngle;
    (void)boAboveGarnishTemplate;
    (void)lLayerUIStyle;
    return -2;
}

int CKvMonScene5::AddForegroundImage(QString strFile, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP)
{
    (void)strFile;
    (void)bFitMode;
    (void)lLayerUIStyle;
    (void)boClearIP;
    return -2;
}

int CKvMonScene5::AddBackgroundImage(QString strFile, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP)
{
    (void)strFile;
    (void)bFitMode;
    (void)lLayerUIStyle;
    (void)boClearIP;
    return -2;
}

int CKvMonScene5::AddGarnishTemplate(QString strTemplate, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP)
{
    (void)strTemplate;
    (void)bFitMode;
    (void)lLayerUIStyle;
    (void)boClearIP;
    return -2;
}

int CKvMonScene5::AddGarnishTemplate(QString strFile, double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle, uint32_t lLayerUIStyle, bool boClearIP)
{
    (void)strFile;
    (void)dCenterX;
    (void)dCenterY;
    (void)dWidth;
    (void)dHeight;
    (void)fAngle;
    (void)lLayerUIStyle;
    (void)boClearIP;
    return -2;
}















int CKvMonScene5::GetLayerStyle(void* pLayer, uint32_t* plLayerStyle)
{
    (void)pLayer;
    (void)plLayerStyle;
    return -2;
}





int CKvMonScene5::ClearAllIP(void* pLayer)
{
    (void)pLayer;
    return -2;
}

int CKvMonScene5::SetLayerIP(void* pLayer, unsigned char bIPType, void* pIP_Param, uint32_t lParamBytes)
{
    (void)pLayer;
    (void)bIPType;
    (void)pIP_Param;
    (void)lParamBytes;
    return -2;
}

int CKvMonScene5::GetLayerIP(void* pLayer, unsigned char bIPType, void* pIP_Param, uint32_t lParamBytes)
{
    (void)pLayer;
    (void)bIPType;
    (void)pIP_Param;
    (void)lParamBytes;
    return -2;
}

int CKvMonScene5::HasLayerIP(void* pLayer, unsigned char bIPType, bool* pboHasIP)
{
    (void)pLayer;
    (void)bIPType;
    (void)pboHasIP;
    return -2;
}

int CKvMonScene5::ClearLayerIP(void* pLayer, unsigned char bIPType)
{
    (void)pLayer;
    (void)bIPType;
    return -2;
}

int CKvMonScene5::AddLayerIPList(void* pLayer, unsigned char bIPType, void* pIP_Param, uint32_t lParamBytes)
{
    (void)pLayer;
    (void)bIPType;
    (void)pIP_Param;
    (void)lParamBytes;
    return -2;
}

int CKvMonScene5::GetLayerIPListCount(void* pLayer, unsigned char bIPType, unsigned char* pbIP_Count)
{
    (void)pLayer;
    (void)bIPType;
    (void)pbIP_Count;
    return -2;
}

int CKvMonScene5::GetLayerIPListParam(void* pLayer, unsigned char bIPType, void* pIP_ParamArray, uint32_t lParamBytes)
{
    (void)pLayer;
    (void)bIPType;
    (void)pIP_ParamArray;
    (void)lParamBytes;
    return -2;
}

int CKvMonScene5::DeleteLayerIPList(void* pLayer, unsigned char bIPType)
{
    (void)pLayer;
    (void)bIPType;
    return -2;
}

int CKvMonScene5::DoLayerIP(void* pLayer, bool boThread, QCursor* pCursor)
{
    (void)pLayer;
    (void)boThread;
    (void)pCursor;
    return -2;
}

QImage CKvMonScene5::GetMonImage()
{
    return QImage();
}

QPixmap CKvMonScene5::GetPixmap(QRectF rePixmap)
{
    (void)rePixmap;
    return QPixmap();
}

QPixmap CKvMonScene5::GetImageLayerIPPixmap(void* pLayer, uint32_t lIP_Filter, uint32_t lMaxWH)
{
    (void)pLayer;
    (void)lIP_Filter;
    (void)lMaxWH;
    return QPixmap();
}




int CKvMonScene5::MoveSubScene(int iIndex, double dLeft, double dTop, double dWidth, double dHeight, unsigned char bLengthUnit)
{
    (void)iIndex;
    (void)dLeft;
    (void)dTop;
    (void)dWidth;
    (void)dHeight;
    (void)bLengthUnit;
    return -2;
}

int CKvMonScene5::DeleteSubScene(int iIndex)
{
    (void)iIndex;
    return -2;
}










int CKvMonScene5::HasThumbnail(QString strFile, bool* pboThumbnail)
{
    (void)strFile;
    (void)pboThumbnail;
    return -2;
}

int CKvMonScene5::GetThumbnail(QString strFile, QImage* pImage)
{
    (void)strFile;
    (void)pImage;
    return -2;
}

int CKvMonScene5::SaveFile(QString strFile, bool boThumbnail, unsigned char bThumbType, bool boSaveImageSource, bool boSaveUserData, uint32_t lThumbMaxWH)
{
    (void)strFile;
    (void)boThumbnail;
    (void)bThumbType;
    (void)boSaveImageSource;
    (void)boSaveUserData;
    (void)lThumbMaxWH;
    return -2;
}

int CKvMonScene5::LoadFile(QString strFile, uint32_t lLoadFlag)
{
    (void)strFile;
    (void)lLoadFlag;
    return -2;
}

int CKvMonScene5::Save(QFile* pFile, bool boThumbnail, unsigned char bThumbType, bool boSaveImageSource, bool boSaveUserData, uint32_t lThumbMaxWH)
{
    (void)pFile;
    (void)boThumbnail;
    (void)bThumbType;
    (void)boSaveImageSource;
    (void)boSaveUserData;
    (void)lThumbMaxWH;
    return -2;
}

int CKvMonScene5::Load(QFile* pFile, uint32_t lLoadFlag)
{
    (void)pFile;
    (void)lLoadFlag;
    return -2;
}




































int CKvMonScene5::ApplyRedEye(void* pLayer, double dLeft, double dTop, double dWidth, double dHeight, void* pstRedEye)
{
    (void)pLayer;
    (void)dLeft;
    (void)dTop;
    (void)dWidth;
    (void)dHeight;
    (void)pstRedEye;
    return -2;
}

int CKvMonScene5::GetRedEyeLayerCount(void* pLayer, unsigned char* pbCount)
{
    (void)pLayer;
    (void)pbCount;
    return -2;
}

int CKvMonScene5::DeleteRedEyeLayer(void* pLayer)
{
    (void)pLayer;
    return -2;
}


int CKvMonScene5::FastReadImageFile(void* pLayer, QString strImageFile, unsigned char bFitMode, int lMaxWidthHeight, unsigned char bScaleMode, float fAngle, uint32_t lLayerUIStyle, QString strLayerName, unsigned char bRibbonType)
{
    (void)pLayer;
    (void)strImageFile;
    (void)bFitMode;
    (void)lMaxWidthHeight;
    (void)bScaleMode;
    (void)fAngle;
    (void)lLayerUIStyle;
    (void)strLayerName;
    (void)bRibbonType;
    return -2;
}

int CKvMonScene5::FastReadImageFile(void* pLayer, QString strImageFile, double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle, int lMaxWidthHeight, unsigned char bScaleMode, uint32_t lLayerUIStyle, QString strLayerName, unsigned char bRibbonType)
{
    (void)pLayer;
    (void)strImageFile;
    (void)dCenterX;
    (void)dCenterY;
    (void)dWidth;
    (void)dHeight;
    (void)fAngle;
    (void)lMaxWidthHeight;
    (void)bScaleMode;
    (void)lLayerUIStyle;
    (void)strLayerName;
    (void)bRibbonType;
    return -2;
}




int CKvMonScene5::SetSubSceneMask(int iIndex, QString strMask)
{
    (void)iIndex;
    (void)strMask;
    return -2;
}

int CKvMonScene5::DeleteSubSceneMask(int iIndex)
{
    (void)iIndex;
    return -2;
}

int CKvMonScene5::SetSubSceneMask(int iIndex, QBitmap biMask)
{
    (void)iIndex;
    (void)biMask;
    return -2;
}







int CKvMonScene5::GetSubSceneMask(int iIndex, QBitmap* pbiMask, float* pfXMaskScale, float* pfYMaskScale)
{
    (void)iIndex;
    (void)pbiMask;
    (void)pfXMaskScale;
    (void)pfYMaskScale;
    return -2;
}

int CKvMonScene5::SetSubSceneMask(int iIndex, QBitmap biMask, float fXMaskScale, float fYMaskScale)
{
    (void)iIndex;
    (void)biMask;
    (void)fXMaskScale;
    (void)fYMaskScale;
    return -2;
}

int CKvMonScene5::ScaleSubSceneMask(int iIndex)
{
    (void)iIndex;
    return -2;
}





int CKvMonScene5::FastLoadFile(QString strFile, int iImageMaxWidthHeight)
{
    (void)strFile;
    (void)iImageMaxWidthHeight;
    return -2;
}

int CKvMonScene5::Load(QFile* pFile, uint32_t lLoadFlag, int iImageMaxWidthHeight)
{
    (void)pFile;
    (void)lLoadFlag;
    (void)iImageMaxWidthHeight;
    return -2;
}

// Non-virtual members used by the built operations.
int CKvMonScene5::DeleteRelativeLayer(void* pRefLayer)
{
    (void)pRefLayer;
    return 0;
}

void CKvMonScene5::RefreshSubSceneIndexInfo()
{
}



