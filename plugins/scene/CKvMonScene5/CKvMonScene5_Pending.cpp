// Operations of the scene that are not built yet: each gives the result of
// "nothing done" for its kind (-2, null or empty) until it is implemented in
// a file of its own and its stub here is removed.

#include "CKvMonScene5.h"

#include <QFile>
#include <QPainter>



// The image is neither read nor kept, so it remains entirely the caller's to release. The casts to
// void only mark the parameters as unused on purpose and have no effect at run time.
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


// No layer is added, so a caller must not look for a new node after this call; the result is the
// same whatever the file name, position or scale.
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

// The file name is not resolved or opened, so a missing file and an existing one give the same
// result. The flag boClearIP has no effect either, and existing layers stay as they are.
int CKvMonScene5::AddForegroundImage(QString strFile, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP)
{
    (void)strFile;
    (void)bFitMode;
    (void)lLayerUIStyle;
    (void)boClearIP;
    return -2;
}

// Behaves like AddForegroundImage: the scene is left unchanged and no argument influences the
// result.
int CKvMonScene5::AddBackgroundImage(QString strFile, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP)
{
    (void)strFile;
    (void)bFitMode;
    (void)lLayerUIStyle;
    (void)boClearIP;
    return -2;
}

// Transfer4ChannelImageAsFrame calls this overload with four arguments and accepts only 1. When
// this body answers, the -2 makes it release its page and return -1 before any slot is created or
// file saved.
int CKvMonScene5::AddGarnishTemplate(QString strTemplate, unsigned char bFitMode, uint32_t lLayerUIStyle, bool boClearIP)
{
    (void)strTemplate;
    (void)bFitMode;
    (void)lLayerUIStyle;
    (void)boClearIP;
    return -2;
}

// This overload is told apart from the one above by its explicit centre, size and angle: eight
// arguments instead of four. A change to either parameter list can alter which one a call selects.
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















// The output is not written, so the caller's variable keeps its earlier value. Test the result
// before using it, and initialise the variable beforehand.
int CKvMonScene5::GetLayerStyle(void* pLayer, uint32_t* plLayerStyle)
{
    (void)pLayer;
    (void)plLayerStyle;
    return -2;
}





// The layer pointer is not dereferenced, so null gives the same -2 as a real layer, and no layer
// is changed.
int CKvMonScene5::ClearAllIP(void* pLayer)
{
    (void)pLayer;
    return -2;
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























































// Places the image by fit mode, whereas the next overload takes a centre and size. The order of
// the arguments differs too: here the angle follows the scale mode, there it comes before the
// maximum size.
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

// Null layers, empty names and zero sizes are not told apart, since none of the arguments is
// examined.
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







// Non-virtual members used by the built operations.

void CKvMonScene5::RefreshSubSceneIndexInfo()
{
}



