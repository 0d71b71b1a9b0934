// The station tool's object, overlay dialog and composition geometry.

#include "CStationTool.h"
#include "PrintWork.h"

#include "CKvBmpDoc5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"

#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QVariant>

#include <cmath>

CStationTool::CStationTool() = default;

CStationTool::~CStationTool()
{
    if (m_bAutoDelete)
        CloseMaskDialog();
}

void CStationTool::CloseMaskDialog()
{
    if (m_pMaskDlg)
        delete m_pMaskDlg.data();
    m_pMaskDlg = nullptr;
}

// Affects the destructor alone: afterwards the dialog outlives this object, but CloseMaskDialog
// and the next ShowMaskDialog still delete it.
void CStationTool::DetachMaskDialog()
{
    m_bAutoDelete = false;
}

QDialog* CStationTool::MaskDialog() const
{
    return m_pMaskDlg.data();
}

void CStationTool::ShowMaskDialog(QRect rcGeometry, double dOpacity, QWidget* pParent,
                                  const QString& strStyleSheetFile)
{
    // One mask dialog at a time: the previous one is deleted before its pointer is overwritten,
    // even after DetachMaskDialog.
    CloseMaskDialog();
    QDialog* pDlg = new QDialog(pParent, Qt::FramelessWindowHint);
    pDlg->setObjectName(QStringLiteral("MaskDlg"));
    m_pMaskDlg = pDlg;
    if (!strStyleSheetFile.isEmpty()) {
        QFile file(strStyleSheetFile);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            // The style sheet ends at the first zero byte; anything behind it is dropped.
            const int iZero = bytes.indexOf('\0');
            if (iZero >= 0)
                bytes.truncate(iZero);
            pDlg->setStyleSheet(QString::fromLatin1(bytes));
            file.close();
        }
    }
    pDlg->setWindowOpacity(dOpacity);
    pDlg->setGeometry(rcGeometry);
    pDlg->show();
}

QMutex* CStationTool::PluginUnloadLock()
{
    // This source's own instance of the framework's unload lock.
    return Kelv_RZ7_Mutex();
}

// Converts a length to pixels. Resolution unit 0 is pixels per inch, 1 pixels per centimetre;
// length type 0 is already pixels, 1 inches, 2 centimetres. Half a centimetre at 300 per inch
// gives 0.5 / 2.54 * 300 = 59.06. Unknown codes give 0.
float CStationTool::GetLengthPixel(float fResoultion, uchar bResolutionUnit, uchar bLengthType, float fLength)
{
    if (bResolutionUnit > 1 || bLengthType > 2)
        return 0.0f;
    if (bLengthType == 0)
        return fLength;
    if (bResolutionUnit == 0)
        return bLengthType == 1 ? fLength * fResoultion : fLength / 2.54f * fResoultion;
    return bLengthType == 1 ? fLength * 2.54f * fResoultion : fLength * fResoultion;
}

// Writes four corners, so pCorners needs room for four points. They come in the order top left,
// top right, bottom right, bottom left of the unturned box; a positive angle turns them clockwise,
// with y pointing down.
void CStationTool::GetRotatedCorners(float fAngle, float fWidth, float fHeight, QPointF ptCenter, QPointF* pCorners)
{
    if (!pCorners)
        return;
    // Brings the angle between -360 and 360 and keeps its sign: 450 becomes 90, -450 becomes -90.
    // That is why the cases below test both signs.
    const float a = fAngle - std::trunc(fAngle / 360.0f) * 360.0f;
    const double cx = ptCenter.x();
    const double cy = ptCenter.y();
    const double x0 = cx - fWidth / 2.0;
    const double y0 = cy - fHeight / 2.0;
    const QPointF plain[4] = {{x0, y0}, {x0 + fWidth, y0}, {x0 + fWidth, y0 + fHeight}, {x0, y0 + fHeight}};
    float c;
    float s;
    // Quarter and half turns use exact factors, since the approximated pi would leave small
    // remainders in the corners.
    if (a == 90.0f || a == -270.0f) {
        c = 0.0f;
        s = 1.0f;
    } else if (a == 180.0f || a == -180.0f) {
        c = -1.0f;
        s = 0.0f;
    } else if (a == 270.0f || a == -90.0f) {
        c = 0.0f;
        s = -1.0f;
    } else {
        const double r = a * 3.1415926535 / 180.0;
        c = float(std::cos(r));
        s = float(std::sin(r));
    }
    for (int i = 0; i < 4; ++i) {
        // Offsets from the centre lose their fraction towards zero, so an odd size shrinks by one:
        // a width of 101 about centre 0 has offsets of -50 and 50, 100 apart.
        const double dx = std::trunc(plain[i].x() - cx);
        const double dy = std::trunc(plain[i].y() - cy);
        pCorners[i] = QPointF(dx * c - dy * s + cx, dx * s + dy * c + cy);
    }
}

// The smallest upright rectangle around the turned box: 100 x 50 turned by 90 degrees about (0, 0)
// gives 50 x 100, starting at (-25, -50).
QRectF CStationTool::GetRotatedBoundingRect(float fWidth, float fHeight, QPointF ptCenter, float fAngle)
{
    QPointF corners[4];
    GetRotatedCorners(fAngle, fWidth, fHeight, ptCenter, corners);
    double left = corners[0].x();
    double top = corners[0].y();
    double right = left;
    double bottom = top;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, corners[i].x());
        right = std::max(right, corners[i].x());
        top = std::min(top, corners[i].y());
        bottom = std::max(bottom, corners[i].y());
    }
    return QRectF(left, top, right - left, bottom - top);
}

// Returns the longer side the picture has once it is scaled to the box, so that no more pixels are
// read than the page needs. bFit 0 covers the box, any other value stays inside it. A 3000 x 2000
// picture and a 1200 x 1000 box: covering scales to the height and gives 1500 x 1000, so 1500;
// fitting scales to the width and gives 1200 x 800, so 1200.
int CStationTool::GetImageReadSize(const QString& strImageFile, double dAngle, double dBoxWidth, double dBoxHeight,
                                   uchar bFit)
{
    QImageReader reader(strImageFile);
    // The format is taken from the file's content, so a picture with the wrong suffix still yields
    // its size.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0 || dBoxWidth <= 0.0 || dBoxHeight <= 0.0)
        return 0; // unreadable, or no area to compare with
    double W = size.width();
    double H = size.height();
    // The box is compared with the picture as it will stand on the page, so a quarter turn
    // exchanges its sides first.
    if (dAngle == -90.0 || dAngle == 90.0 || dAngle == -270.0 || dAngle == 270.0)
        std::swap(W, H);
    const float fImageRatio = float(W / H);
    const float fBoxRatio = float(dBoxWidth / dBoxHeight);
    const bool bToHeight = (bFit == 0) ? (fImageRatio > fBoxRatio) : !(fImageRatio > fBoxRatio);
    double w;
    double h;
    if (bToHeight) {
        h = dBoxHeight;
        w = W * dBoxHeight / H;
    } else {
        w = dBoxWidth;
        h = H * dBoxWidth / W;
    }
    return int(std::max(w, h));
}

// Tells whether the item stands upright after its own rotation. When there is no list or the
// picture can't be loaded, it returns false and leaves *pdAngle untouched, so callers set a
// default first, as BuildPage does with 0.
bool CStationTool::IsItemPortrait(CKvListItem5* pList, int iIndex, double* pdAngle)
{
    if (!pList)
        return false;
    int iWidth = 0;
    int iHeight = 0;
    pList->GetItemImageSize(iIndex, &iWidth, &iHeight, true);
    // The list knows no size for this item, so the whole picture is loaded to measure it, which is
    // far slower.
    if (iWidth <= 0 || iHeight <= 0) {
        QVariant path;
        pList->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &path);
        QImage image;
        if (!image.load(path.toString()))
            return false;
        iWidth = image.width();
        iHeight = image.height();
    }
    bool bPortrait = iWidth < iHeight;
    QVariant rotate;
    pList->GetItemAttribute(iIndex, ITEM_ATTRI_ROTATE, &rotate);
    const double dAngle = rotate.toDouble();
    if (pdAngle)
        *pdAngle = dAngle - std::trunc(dAngle / 360.0) * 360.0;
    if (dAngle == -90.0 || dAngle == 90.0 || dAngle == -270.0 || dAngle == 270.0)
        bPortrait = !bPortrait;
    return bPortrait;
}

// An unknown code returns false and leaves both sizes as they were, so a caller can keep the size
// it already had.
bool CStationTool::GetPanoramaPixelSize(const QString& strPanoramaCode, int* piWidth, int* piHeight)
{
    if (!piWidth || !piHeight)
        return false;
    static const struct {
        const char* code;
        int w;
        int h;
    } table[] = {{"28000", 4728, 1774}, {"28001", 7092, 1774}, {"28002", 9456, 1774}, {"28003", 11820, 1774}};
    for (const auto& row : table) {
        if (strPanoramaCode == QLatin1String(row.code)) {
            *piWidth = row.w;
            *piHeight = row.h;
            return true;
        }
    }
    return false;
}

// Delivers the frame picture stretched to the montage's pixel size, with everything outside the
// frame layer's rectangle made opaque. *pImage is written only on success.
bool CStationTool::GetFrameWindowImage(CKvMonScene5* pScene, QImage* pImage)
{
    if (!pScene || !pImage)
        return false;
    void* pFrame = pScene->GetLayer(4);
    if (!pFrame)
        return false;
    if (pScene->GetSubSceneNo() != 1)
        return false;
    tagKV_LAYER_INFO* pInfo = nullptr;
    pScene->GetLayersInfo(0x08, &pInfo);
    if (!pInfo)
        return false;
    double cx = 0, cy = 0, w = 0, h = 0;
    float fAngle = 0;
    pScene->GetLayerPosInfo(pInfo->pLayer, &cx, &cy, &w, &h, &fAngle);
    // The layer's position is copied out before this, because pInfo must not be read once the list
    // is released.
    pScene->ReleaseLayersInfo(pInfo);
    const int iLeft = int(cx - w / 2);
    const int iTop = int(cy - h / 2);
    const int iW = int(w);
    const int iH = int(h);
    void* pDoc = nullptr;
    pScene->GetLayerDoc(pFrame, &pDoc);
    CKvBmpDoc5* pBmp = static_cast<CKvBmpDoc5*>(pDoc);
    QImage* pFrameImage = pBmp ? pBmp->GetImage() : nullptr;
    if (!pFrameImage || pFrameImage->isNull())
        return false;
    double dMontW = 0, dMontH = 0;
    uchar bWU = 0, bHU = 0;
    pScene->GetMontWidthHeight(&dMontW, &dMontH, &bWU, &bHU);
    float fRes = 0;
    uchar bResUnit = 0;
    pScene->GetMontResoultion(&fRes, &bResUnit);
    const float pw = pScene->GetLengthPixel(fRes, bResUnit, bWU, float(dMontW));
    const float ph = pScene->GetLengthPixel(fRes, bResUnit, bHU, float(dMontH));
    // The 32-bit format is what allows the loop below to treat each scan line as a row of QRgb
    // values.
    QImage image = pFrameImage->scaled(int(pw), int(ph), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    // When the rectangle covers the image exactly, no pixel lies outside it and the loop over all
    // pixels is skipped.
    const bool bWhole = iLeft == 0 && iTop == 0 && iW == int(pw) && iH == int(ph) && double(iW) == double(pw) &&
                        double(iH) == double(ph);
    if (!bWhole) {
        const QRect window(iLeft, iTop, iW, iH);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (!window.contains(x, y))
                    row[x] = row[x] | 0xff000000u;
            }
        }
    }
    *pImage = image;
    return true;
}

// Either pointer may be null. Codes outside 0 .. 15 give 0 x 0 just like the empty rows of the
// table, so callers have to cope with a page without area.
void StationPagePixelSize(int iPaperSize, int* piWidth, int* piHeight)
{
    static const int table[16][2] = {{0, 0},       {1844, 1240}, {2140, 1548}, {2434, 1844},
                                     {2740, 1844}, {1548, 1088}, {0, 0},       {0, 0},
                                     {0, 0},       {0, 0},       {2464, 1236}, {2464, 2436},
                                     {3036, 2464}, {3636, 2464}, {1844, 1844}, {3648, 1844}};
    const bool bKnown = iPaperSize >= 0 && iPaperSize < 16;
    if (piWidth)
        *piWidth = bKnown ? table[iPaperSize][0] : 0;
    if (piHeight)
        *piHeight = bKnown ? table[iPaperSize][1] : 0;
}
