// Saving the current picture as an image file, rendered as it would print
// at one chosen print size.

#include "CImageProcessDialog5.h"

#include "CFileSaveDlg.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CropGeometry.h"
#include "FileReplace.h"
#include "ItemCropRect.h"
#include "KVTool5.h"
#include "KvPictureReading.h"
#include "KvsItemScene.h"
#include "MessageSink.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PageComposition.h"
#include "PromptLayer.h"
#include "TemplatePaths.h"
#include "WorkPrintCounts.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

struct SaveSize
{
    const char* tag;
    int iLong;
    int iShort;
};
const SaveSize kSaveSizes[6] = {{"p4x6", 1844, 1240},  {"p5x7", 2140, 1548},  {"p6x8", 2434, 1844},
                                {"p6x9", 2740, 1844},  {"p8x10", 3036, 2464}, {"p8x12", 3636, 2464}};

bool SameCoordinate(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)); }

// The kiosk order's "whole picture" crop.
bool IsWholePictureCrop(const QRectF& rc)
{
    return rc.left() == 0.0 && rc.top() == 0.0 && SameCoordinate(rc.width(), 1.0) && SameCoordinate(rc.height(), 1.0);
}

// The picture read as stored (its mirror and turn are the item list's),
// decoded at the smallest scale whose longer side is not below iAtLeast,
// then mirrored and turned as the item sees it.
QImage ReadSavePicture(const QString& strPath, bool boMirror, double dAngle, int iAtLeast)
{
    QImageReader reader(strPath);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    if (full.isValid() && iAtLeast > 0) {
        const int iLonger = std::max(full.width(), full.height());
        if (iLonger > iAtLeast) {
            const double f = double(iAtLeast) / iLonger;
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(full.width() * f))),
                                       std::max(1, int(std::ceil(full.height() * f)))));
        }
    }
    QImage image = reader.read();
    kvpictures::FramePicture(image, boMirror, dAngle);
    return image;
}

// The placement of the picture scaled from the edit scene onto a print of
// the crop rc, at the factor s.
void ScalePlacement(MINILAB_IMAGE_INFO& rec, int k, const MINILAB_IMAGE_REGION& g, const QRectF& rc, double s)
{
    MINILAB_IMAGE_REGION& place = rec.stImageRegion[k];
    place.dCenterX = (g.dCenterX - rc.left()) * s;
    place.dCenterY = (g.dCenterY - rc.top()) * s;
    place.dWidth = g.dWidth * s;
    place.dHeight = g.dHeight * s;
    place.fAngle = g.fAngle;
}

// The picture written as a whole or not at all: into a file beside the
// chosen one that takes its name only once everything is written, so that a
// write cut short (a full disk) leaves no half picture and keeps a file the
// name had before. The format is the name's suffix, as QImage::save decides.
bool WritePictureFile(const QImage& image, const QString& strFile, int iQuality)
{
    const QByteArray format = QFileInfo(strFile).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return false;
    QSaveFile file(strFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    writer.setQuality(iQuality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return tessel::CommitWhole(file);
}

} // namespace

void CImageProcessDialog5::slotSaveImage()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || m_iItemIndex < 0 || m_iItemIndex >= m_iItemCount)
        return;
    // 1: a work laid out on one template is saved through its own road.
    if (!pWork->strIDTemplate.isEmpty())
        return;
    // 2: sizes 1 to 6 of the work; 6xN cannot be saved.
    SaveSizeFlags flags;
    for (int k = 0; k < 6; ++k)
        flags.bSize[k] = pWork->boSize[k];
    CFileSaveDlg dlg(flags, this, Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    if (tessel::RunModalDialog(&dlg) != QDialog::Accepted)
        return;
    // 3: ".jpg" when the file's own name has no suffix.
    QString strFile = dlg.m_strSaveFile;
    if (strFile.isEmpty())
        return;
    if (!strFile.mid(strFile.lastIndexOf(QLatin1Char('/')) + 1).contains(QLatin1Char('.')))
        strFile += QStringLiteral(".jpg");
    const int iCode = dlg.m_iSaveSizeCode;
    // 9 (first, so nothing is read for a size that cannot be saved)
    if (iCode < 1 || iCode > 6)
        return;
    const int k = iCode - 1;
    const int L = kSaveSizes[k].iLong;
    const int S = kSaveSizes[k].iShort;
    // 4
    CompleteSizeCrops();
    // 6: R, or a default record.
    MINILAB_IMAGE_INFO rDefault;
    InitImageProcessParam(&rDefault);
    void* pData = nullptr;
    MINILAB_IMAGE_INFO* R = (m_pListItem->GetItemData(m_iItemIndex, &pData) && pData)
                                ? static_cast<MINILAB_IMAGE_INFO*>(pData)
                                : &rDefault;
    // The working copy, in the edit scene's units.
    MINILAB_IMAGE_INFO copy;
    InitImageProcessParam(&copy);
    CopyImageProcessParam(R, &copy);
    RescaleImageRecord(&copy, 480, 480, 0);
    const QRectF C = CropRect(copy, k);
    const MINILAB_IMAGE_REGION G = copy.stImageRegion[k];

    // 7: the picture's file and its turn.
    QVariant v;
    m_pListItem->GetItemAttribute(m_iItemIndex, ITEM_ATTRI_PATH, &v);
    const QString strPicture = v.toString();
    v.clear();
    m_pListItem->GetItemAttribute(m_iItemIndex, ITEM_ATTRI_ROTATE, &v);
    const double dAngle = v.toDouble();
    const bool boMirror = ItemReadsMirrored(m_pListItem, m_iItemIndex);
    int iPictureWidth = 0, iPictureHeight = 0;
    m_pListItem->GetItemImageSize(m_iItemIndex, &iPictureWidth, &iPictureHeight, false);

    // 8: the template's print overlay.
    QString strOverlay = GetItemTemplatePath(pWork, m_iItemIndex);
    if (!strOverlay.isEmpty())
        strOverlay = SmallPrintPath(strOverlay, QString::fromLatin1(kSaveSizes[k].tag));

    // 5: a scene of the save's own.
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvMonScene5")));
    if (pScene)
        pScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);

    const bool boKiosk = !pWork->strKioskName.isEmpty();
    QImage result;
    bool boUnreadable = false;
    bool boRender = false;
    int W = 0, H = 0, M = 0;
    QImage image;

    if (!pScene) {
        // The scene's own message was shown; nothing is saved.
    } else if (boKiosk) {
        image = ReadSavePicture(strPicture, boMirror, dAngle, 0);
        if (image.isNull() || image.width() == 0 || image.height() == 0) {
            // The picture is a scene file.
            auto* pFileScene =
                static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvMonScene5")));
            if (pFileScene) {
                pFileScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);
                // A scene that does not load would save its empty page.
                if (pFileScene->LoadFile(strPicture, 0) == 1)
                    result = pFileScene->GetMonImage();
                tool.ReleaseRZ7Class(&pFileScene);
            }
            boUnreadable = result.isNull();
        } else if (IsWholePictureCrop(C)) {
            // The order's own scene file, at its own size.
            v.clear();
            m_pListItem->GetItemUserData(m_iItemIndex, ITEM_UDATA_ORDER_FILE, &v);
            const QString K = v.toString();
            pScene->SetFileRelativeFolder(K.left(K.lastIndexOf(QLatin1Char('/'))));
            // A scene file that does not load (gone, damaged) leaves the
            // save scene's empty page: nothing is saved.
            if (!K.isEmpty() && pScene->LoadFile(K, 0) == 1)
                result = pScene->GetMonImage();
            boUnreadable = result.isNull();
        } else if (C.width() > 0 && C.height() > 0) {
            const bool boLandscape = C.width() > C.height();
            W = boLandscape ? L : S;
            H = boLandscape ? S : L;
            const double s = W / C.width();
            ScalePlacement(copy, k, G, C, s);
            M = int(std::max(copy.stImageRegion[k].dWidth, copy.stImageRegion[k].dHeight));
            boRender = true;
        }
    } else {
        // The crop fills the page's width after its
        // orientation (a landscape crop the long side, any other the short
        // side), as the print does.
        bool boHaveRect = false;
        QRectF rcOrient;
        if (C.width() > 0 && C.height() > 0) {
            rcOrient = C;
            boHaveRect = true;
        } else if (G.dWidth != 0) {
            const QSize ref = copy.szDownScale.width() > 0 && copy.szDownScale.height() > 0 ? copy.szDownScale
                                                                                            : QSize(480, 480);
            rcOrient = GetItemCropRect(pScene, pWork, m_iItemIndex, false, ref.width(), ref.height(), L, S, QImage());
            boHaveRect = true;
        }
        if (rcOrient.width() > 0 && rcOrient.height() > 0) {
            const double A = rcOrient.width() > rcOrient.height() ? L : S;
            ScalePlacement(copy, k, G, rcOrient, A / rcOrient.width());
        }
        bool boLandscape = false;
        if (boHaveRect) {
            boLandscape = rcOrient.width() > rcOrient.height();
        } else {
            // The picture's own orientation.
            QSize sz(iPictureWidth, iPictureHeight);
            if (!sz.isValid() || sz.isEmpty()) {
                QImageReader probe(strPicture);
                probe.setAutoTransform(false);
                sz = probe.size();
                if (int(std::fmod(std::fabs(dAngle), 180.0)) == 90)
                    sz.transpose();
            }
            boLandscape = sz.width() >= sz.height();
        }
        W = boLandscape ? L : S;
        H = boLandscape ? S : L;
        M = int(1.5 * std::max(W, H));
        if (G.dWidth != 0)
            M = int(std::max(copy.stImageRegion[k].dWidth, copy.stImageRegion[k].dHeight));
        boRender = true;
    }

    if (boRender) {
        CropRect(copy, k) = QRectF(0, 0, W, H);
        image = ReadSavePicture(strPicture, boMirror, dAngle, M);
        if (image.isNull()) {
            // Saving on would write the print without its picture.
            boUnreadable = true;
        } else {
            pScene->ChangeMontWidthHeight(W, H, 0, 0, true, 0);
            pScene->CreateImageFromQImage(nullptr, &image, 3, uint32_t(std::max(M, 1)), 1, 0.0f, 0x3f, QString(), 0);
            QRectF target(std::max(W, H), std::min(W, H), 0, 0);
            result = RenderItemImage(pScene, &copy, iPictureWidth, iPictureHeight, strOverlay, &target, pWork,
                                     m_iItemIndex, nullptr, -1);
        }
    }

    // 12
    if (boUnreadable) {
        tessel::ShowMessage(tessel::MessageKind::About, QStringLiteral("Error"), tr("The picture cannot be read."),
                            this);
    } else if (!result.isNull() && !WritePictureFile(result, strFile, 90)) {
        tessel::ShowMessage(tessel::MessageKind::About, QStringLiteral("Error"),
                            tr("The picture could not be saved.") + QLatin1Char('\n') + strFile, this);
    }
    // 13
    tool.ReleaseRZ7Class(&pScene);
    ClearImageRecord(&copy);
    ClearImageRecord(&rDefault);
}
