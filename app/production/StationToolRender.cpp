// Finished pages of a print work's items: scene files rendered as they
// are, photos composed with border, date imprint and the 6x8 canvas.

#include "CStationTool.h"
#include "DateImprint.h"
#include "PrintWork.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"

#include <QPainter>
#include <QVariant>

namespace {

// Decides which list of the work an item index refers to: Photo uses pPhotoList, Scene uses
// pSceneList, and None renders nothing.
enum class KindGroup { None, Photo, Scene };

// The second group of kinds has a page only in the preview; a print of them yields a null image.
KindGroup GroupOfKind(int iKind, bool boPreview)
{
    switch (iKind) {
    case 1: case 2: case 20: case 28:
        return KindGroup::Photo;
    case 17: case 27: case 32: case 33:
        return boPreview ? KindGroup::Photo : KindGroup::None;
    case 4: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 15: case 16: case 22: case 29:
        return KindGroup::Scene;
    default:
        return KindGroup::None;
    }
}

// Paints over the page's edges, so it has to run after the picture is drawn. That hides whatever
// part of the picture reaches into the border.
void FillBorder(QPainter& painter, double b, int W, int H)
{
    const QColor white(255, 255, 255);
    painter.fillRect(QRectF(0, 0, b, H), white);
    painter.fillRect(QRectF(W - b, 0, b, H), white);
    painter.fillRect(QRectF(0, 0, W, b), white);
    painter.fillRect(QRectF(0, H - b, W, b), white);
}

// Centres the page on a white canvas and whitens its outer edge. A 2140 x 1548 page lands at (147,
// 148) on 2434 x 1844; 20 columns on each side and 24 rows at top and bottom are covered, which
// leaves 2100 x 1500 visible. An upright page uses the same figures with the axes exchanged.
QImage SixByEightCanvas(const QImage& page)
{
    const bool bLandscape = page.width() > page.height();
    const int cw = bLandscape ? 2434 : 1844;
    const int ch = bLandscape ? 1844 : 2434;
    const int sw = bLandscape ? 20 : 24;
    const int th = bLandscape ? 24 : 20;
    QImage canvas(cw, ch, QImage::Format_RGB888);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    const int offX = (cw - page.width()) / 2;
    const int offY = (ch - page.height()) / 2;
    painter.drawImage(offX, offY, page);
    // The strips start at the page's edges but run across the whole canvas; outside the page they
    // only paint white on white.
    painter.fillRect(offX, 0, sw, ch, Qt::white);
    painter.fillRect(offX - sw + page.width(), 0, sw, ch, Qt::white);
    painter.fillRect(0, offY, cw, th, Qt::white);
    painter.fillRect(0, offY - th + page.height(), cw, th, Qt::white);
    return canvas;
}

} // namespace

QImage CStationTool::RenderWorkItem(bool boPhotoListOnly, MINILAB_PRINT_WORK* pWork, int iIndex,
                                    QString strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode,
                                    uchar bPrinterPaper)
{
    return RenderItem(false, boPhotoListOnly, pWork, iIndex, strPlugInFolder, iMaxWidthHeight, bScaleMode,
                      bPrinterPaper);
}

QImage CStationTool::RenderWorkItem(bool boPhotoListOnly, MINILAB_PRINT_WORK* pWork, int iIndex,
                                    QString strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode)
{
    return RenderItem(false, boPhotoListOnly, pWork, iIndex, strPlugInFolder, iMaxWidthHeight, bScaleMode, 0);
}

QImage CStationTool::RenderWorkItem(MINILAB_PRINT_WORK* pWork, int iIndex, QString strPlugInFolder,
                                    int iMaxWidthHeight, uchar bScaleMode)
{
    return RenderItem(false, false, pWork, iIndex, strPlugInFolder, iMaxWidthHeight, bScaleMode, 0);
}

QImage CStationTool::RenderWorkItemPreview(MINILAB_PRINT_WORK* pWork, int iIndex, QString strPlugInFolder,
                                           int iMaxWidthHeight, uchar bScaleMode)
{
    return RenderItem(true, false, pWork, iIndex, strPlugInFolder, iMaxWidthHeight, bScaleMode, 0);
}

// Common body of the public render calls. Returns a null image when the work, its kind, the list,
// the item or the scene object is missing. The scene is created for each call and released on both
// paths that follow.
QImage CStationTool::RenderItem(bool boPreview, bool boPhotoListOnly, MINILAB_PRINT_WORK* pWork, int iIndex,
                                const QString& strPlugInFolder, int iMaxWidthHeight, uchar bScaleMode,
                                uchar bPrinterPaper)
{
    if (!pWork)
        return QImage();
    // boPhotoListOnly takes the item from the photo list whatever the work's kind says.
    const KindGroup group = boPhotoListOnly ? KindGroup::Photo : GroupOfKind(pWork->bWorkKind, boPreview);
    if (group == KindGroup::None)
        return QImage();
    CKvListItem5* pList = group == KindGroup::Photo ? pWork->pPhotoList : pWork->pSceneList;
    if (!pList || iIndex >= pList->GetItemCnt())
        return QImage();

    // The scene comes from the caller's plug-in folder (the program
    // folder), never from the process's working directory.
    CKVTool5 kvTool;
    CKvMonScene5* pScene =
        static_cast<CKvMonScene5*>(kvTool.CreateRZ7Class(strPlugInFolder + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return QImage();

    if (group == KindGroup::Scene) {
        QVariant path;
        pList->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &path);
        QImage result;
        // The preview only asks for the file's thumbnail; a print loads the scene and renders it.
        if (boPreview) {
            pScene->GetThumbnail(path.toString(), &result);
        } else {
            pScene->LoadFile(path.toString(), 0);
            result = pScene->GetMonImage();
        }
        kvTool.ReleaseRZ7Class(&pScene);
        return result;
    }

    // Sets 300 pixels per inch, which borderWidth() reads back, so it must come first. The 1 x 1
    // size is provisional: the page builders set the real one.
    pScene->InitialMont(300.0f, 0, 1.0, 1.0, 0, 0);
    QImage page;
    double b = 0.0;
    double offX = 0.0, offY = 0.0, s = 1.0;
    const bool bBorder = pWork->boWhiteBorder == 1;
    // The border is half a centimetre wide: 0.5 / 2.54 * 300 = 59.06 pixels. It stays a fraction
    // here and is not rounded.
    auto borderWidth = [&]() {
        float fRes = 0.0f;
        uchar bUnit = 0;
        pScene->GetMontResoultion(&fRes, &bUnit);
        return double(GetLengthPixel(fRes, bUnit, 2, 0.5f));
    };
    if (boPreview) {
        BuildItemPageFast(pWork, iIndex, pScene, strPlugInFolder, iMaxWidthHeight, bScaleMode);
        const QImage I = pScene->GetMonImage();
        page = I;
        // The preview builds the full page first and then shrinks the finished image, unlike the
        // print, which builds a smaller scene.
        if (bBorder && !I.isNull()) {
            b = borderWidth();
            const int W = I.width();
            const int H = I.height();
            double newW, newH;
            // Picks the side that makes the shrunken page cover the area inside the border. For
            // 1844 x 1240 the width becomes 1725.9 and the height 1160.6, although only 1121.9 is
            // free; FillBorder covers the rest.
            if (float(W) / float(H) > float((W - 2 * b) / (H - 2 * b))) {
                newH = H - 2 * b;
                newW = newH * W / H;
            } else {
                newW = W - 2 * b;
                newH = newW * H / W;
            }
            // Kept for the date imprint, which has to shrink the picture's position by the same
            // factor.
            s = float(newW / W);
            const QImage scaled =
                I.scaled(int(newW), int(newH), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            page = QImage(W, H, I.format());
            page.fill(Qt::white);
            offX = (W - scaled.width()) / 2;
            offY = (H - scaled.height()) / 2;
            QPainter painter(&page);
            painter.drawImage(int(offX), int(offY), scaled);
            FillBorder(painter, b, W, H);
        }
    } else if (!bBorder) {
        BuildItemPage(pWork, iIndex, pScene, strPlugInFolder, iMaxWidthHeight, bScaleMode);
        page = pScene->GetMonImage();
    } else {
        b = borderWidth();
        int W = 0, H = 0;
        // The scene is built at the reduced size, so the picture is not scaled a second time. W
        // and H receive the full page size and stay 0 if the builder fails; then the scene's image
        // is used as it is.
        BuildItemPageBordered(pWork, iIndex, pScene, strPlugInFolder, iMaxWidthHeight, bScaleMode, float(b), &W,
                              &H);
        const QImage S = pScene->GetMonImage();
        if (W > 0 && H > 0 && !S.isNull()) {
            page = QImage(W, H, S.format());
            page.fill(Qt::white);
            offX = (W - S.width()) / 2;
            offY = (H - S.height()) / 2;
            // This painter ends with its block, before the date is drawn onto the same image.
            QPainter painter(&page);
            painter.drawImage(int(offX), int(offY), S);
            FillBorder(painter, b, W, H);
        } else {
            page = S;
        }
    }

    // The picture's place is read from the scene, so this has to happen before the scene is
    // released. Without a readable capture date the page stays without an imprint.
    if (pWork->boDatePrint == 1 && !page.isNull()) {
        QVariant path;
        pWork->pPhotoList->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &path);
        QString strDate;
        if (ReadCaptureDate(strPlugInFolder, path.toString(), &strDate)) {
            const QString strText = DateImprintText(strDate, pWork->bDateType);
            double cx = 0, cy = 0, w = 0, h = 0;
            float a = 0;
            if (void* pLayer = pScene->GetLayer(1))
                pScene->GetLayerPosInfo(pLayer, &cx, &cy, &w, &h, &a);
            // For a turned picture the text is placed by the upright rectangle around it.
            QRectF R = GetRotatedBoundingRect(float(w), float(h), QPointF(cx, cy), a);
            const int W = page.width();
            const int H = page.height();
            QRectF C;
            if (bBorder) {
                // In the preview the scene still holds full page coordinates, so they are scaled
                // first. In a print the scene is already reduced, and only the shift to the
                // centred position is needed.
                if (boPreview)
                    R = QRectF(R.x() * s, R.y() * s, R.width() * s, R.height() * s);
                R.translate(int(offX), int(offY));
                C = QRectF(b, b, W - 2 * b, H - 2 * b);
            } else {
                // Without a border, the text keeps 20 pixels away from the right and bottom edges
                // of the page.
                C = QRectF(0, 0, W - 20, H - 20);
            }
            QFont font;
            font.setFamily(QStringLiteral("Arial"));
            font.setPointSize(30);
            // The intersection keeps the text on the part of the picture that is visible, even
            // where the picture reaches beyond the page or under the border.
            if (!strText.isEmpty())
                DrawDateText(&page, R & C, strText, font);
        }
    }
    kvTool.ReleaseRZ7Class(&pScene);

    // Only prints of paper size 2 on printer paper 3 or 4 get the larger canvas. Callers that pass
    // no printer paper arrive with 0 and receive the bare page.
    if (!boPreview && bPrinterPaper != 0 && (bPrinterPaper == 3 || bPrinterPaper == 4) && pWork->bPaperSize == 2 &&
        !page.isNull())
        return SixByEightCanvas(page);
    return page;
}
