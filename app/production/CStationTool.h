#ifndef CSTATION_TOOL_H
#define CSTATION_TOOL_H

// The station's tool object: callers create it on the stack for one call of
// its operations (price rounding, composition geometry, the page builders
// and renderers, the version probe).

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QtGlobal>

class QDialog;
class QWidget;
class QMutex;
class CKvListItem5;
class CKvMonScene5;
struct MINILAB_PRINT_WORK;
struct PRICE_TIER;
struct TAX_SETTING;

class CStationTool
{
public:
    CStationTool();
    ~CStationTool();
    CStationTool(const CStationTool&) = delete;
    CStationTool& operator=(const CStationTool&) = delete;

    // Overlay ("mask") dialog: a frameless dialog over a region of the
    // parent. A second show replaces the first; a detached dialog outlives
    // the object (its parent deletes it).
    void ShowMaskDialog(QRect rcGeometry, double dOpacity, QWidget* pParent, const QString& strStyleSheetFile);
    void CloseMaskDialog();
    void DetachMaskDialog();
    QDialog* MaskDialog() const;

    // The lock held around unloading a plug-in library that this object's
    // operations created; null after program exit began.
    static QMutex* PluginUnloadLock();

    // Composition geometry.
    float GetLengthPixel(float fResoultion, uchar bResolutionUnit, uchar bLengthType, float fLength);
    void GetRotatedCorners(float fAngle, float fWidth, float fHeight, QPointF ptCenter, QPointF* pCorners);
    QRectF GetRotatedBoundingRect(float fWidth, float fHeight, QPointF ptCenter, float fAngle);
    int GetImageReadSize(const QString& strImageFile, double dAngle, double dBoxWidth, double dBoxHeight, uchar bFit);
    bool IsItemPortrait(CKvListItem5* pList, int iIndex, double* pdAngle);
    bool GetPanoramaPixelSize(const QString& strPanoramaCode, int* piWidth, int* piHeight);
    bool GetFrameWindowImage(CKvMonScene5* pScene, QImage* pImage);

    // Prices.
    float GetTierPrice(const PRICE_TIER* pTier, short sQuantity);
    float GetTotalPrice(MINILAB_PRINT_WORK* pFirstWork, const TAX_SETTING* pTax);

    // Item page builders: the page of item iIndex of the work's photo list
    // in pScene.
    bool BuildItemPage(MINILAB_PRINT_WORK* pWork, int iIndex, CKvMonScene5* pScene, QString strPlugInFolder,
                       int iMaxWidthHeight, uchar bScaleMode);
    bool BuildItemPageFast(MINILAB_PRINT_WORK* pWork, int iIndex, CKvMonScene5* pScene, QString strPlugInFolder,
                           int iMaxWidthHeight, uchar bScaleMode);
    bool BuildItemPageBordered(MINILAB_PRINT_WORK* pWork, int iIndex, CKvMonScene5* pScene,
                               QString strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode, float fBorder,
                               int* piPageWidth, int* piPageHeight);

    // Finished pages of a work's item (null image: nothing rendered).
    QImage RenderWorkItem(bool boPhotoListOnly, MINILAB_PRINT_WORK* pWork, int iIndex, QString strPlugInFolder,
                          int iMaxWidthHeight, uchar bScaleMode, uchar bPrinterPaper);
    QImage RenderWorkItem(bool boPhotoListOnly, MINILAB_PRINT_WORK* pWork, int iIndex, QString strPlugInFolder,
                          int iMaxWidthHeight, uchar bScaleMode);
    QImage RenderWorkItem(MINILAB_PRINT_WORK* pWork, int iIndex, QString strPlugInFolder, int iMaxWidthHeight,
                          uchar bScaleMode);
    QImage RenderWorkItemPreview(MINILAB_PRINT_WORK* pWork, int iIndex, QString strPlugInFolder,
                                 int iMaxWidthHeight, uchar bScaleMode);

    // Nonzero when the process is a 32-bit process on a 64-bit system.
    int IsWow64();
    // The release code of the operating system, 0 when it is not recognised
    // (always so on this platform).
    int GetWindowsVersion();

    // Rounds a money amount to iDecimals decimals by one of the station's
    // rounding methods: 0 (and any value but 1 and 2) cuts off toward zero,
    // 1 rounds half away from zero, 2 raises the last kept decimal away from
    // zero whenever the dropped part reaches one tenth of it. The amount is
    // taken as the decimal number it shows (4.35 is 4.35, not the binary
    // 4.3499999), and the steps are exact decimal steps, so 4.35 and 19.99
    // stay as they are when cut off. Values that are not finite come back
    // unchanged.
    static float RoundPrice(float fValue, unsigned char bMethod, int iDecimals);

private:
    enum class PageForm { Plain, Fast, Bordered };
    bool BuildPage(PageForm form, MINILAB_PRINT_WORK* pWork, int iIndex, CKvMonScene5* pScene,
                   const QString& strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode, float fBorder,
                   int* piPageWidth, int* piPageHeight);
    QImage RenderItem(bool boPreview, bool boPhotoListOnly, MINILAB_PRINT_WORK* pWork, int iIndex,
                      const QString& strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode, uchar bPrinterPaper);

    // A guarded pointer: when the parent widget deletes the dialog first,
    // the object does not delete it again.
    QPointer<QDialog> m_pMaskDlg;
    bool m_bAutoDelete = true;
};

#endif
