// Photo page composition: the photo at the job's position becomes a print
// unit of the job's paper size, on the print thread of the job's printer.
//
// A photo is prepared once (read, turned, cropped and composed in the
// slot's scene, dated) and kept in the cursor; further units of the same
// photo (template copies, two-up copies) reuse it. A template page and a
// two-up sheet stand for one sheet: their copy counter is 1. Every unit
// appends a page record to the main window's page list and clears the
// slot's ready-for-unit flag; the main window's acknowledgement counts the
// unit and moves the job's position on.

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "CKvImgRW5.h"
#include "CKvMonScene5.h"
#include "../../plugins/common/fileformat/KvCheckedNumbers.h"
#include "ItemCropRect.h"
#include "KVTool5.h"
#include "KvJpegRead.h"
#include "KvPictureWhole.h"
#include "KvPictureReading.h"
#include "KvsItemScene.h"
#include "DateImprint.h"
#include "PageComposition.h"
#include "PaperCodes.h"
#include "PrintCursor.h"
#include "ProductionHooks.h"
#include "SystemDiagnosis.h"
#include "TemplateFill.h"
#include "TemplatePaths.h"
#include "WorkPrintCounts.h"

#include <QDateTime>
#include <QFont>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QReadLocker>
#include <QTransform>
#include <QVariant>
#include <QWriteLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct PrintSizeRow
{
    int iCode;
    const char* pszKey;
    int iWidth;  // landscape page
    int iHeight;
    quint32 dwPaperType;
};

// 6xN takes its page from the work's paper code and the photo's size.
const PrintSizeRow kPrintSizes[] = {
    {1, "p4x6", 1844, 1240, 0},   {2, "p5x7", 2140, 1548, 4},   {4, "p6x8", 2434, 1844, 6},
    {8, "p6x9", 2740, 1844, 12},  {16, "p8x10", 3036, 2464, 45}, {32, "p8x12", 3636, 2464, 47},
    {64, "p6xN", 0, 0, 38},
};

const PrintSizeRow* FindPrintSize(int iCode)
{
    for (const PrintSizeRow& row : kPrintSizes)
        if (row.iCode == iCode)
            return &row;
    return nullptr;
}

void SetJobName(char16_t (&field)[64], const QString& strText)
{
    std::memset(field, 0, sizeof(field));
    const int n = std::min<int>(strText.size(), 63);
    for (int i = 0; i < n; ++i)
        field[i] = char16_t(strText.at(i).unicode());
}

bool IsWholePictureCrop(const QRectF& rc)
{
    auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b)); };
    return rc.x() == 0.0 && rc.y() == 0.0 && same(rc.width(), 1.0) && same(rc.height(), 1.0);
}

// The region of a record re-expressed in page pixels for a crop scaled by k.
void ScaleRegion(MINILAB_IMAGE_REGION& region, const QRectF& crop, double k)
{
    region.dCenterX = (region.dCenterX - crop.x()) * k;
    region.dCenterY = (region.dCenterY - crop.y()) * k;
    region.dWidth *= k;
    region.dHeight *= k;
}

// A kiosk picture's placement on its page, to 1/1024 of a page pixel: a
// record that the cell's drawing has put into the cell's pixels gives the
// same page placement only within the last bits of a double (a width of
// 3687.9999999999995 for 3688, a centre of 921.99999999999989 for 922),
// which the scene would cut to a layer and a place one pixel off an undrawn
// item's.
void SnapToPageGrid(MINILAB_IMAGE_REGION& region)
{
    auto snap = [](double& v) {
        if (std::isfinite(v) && std::fabs(v) < 1e12)
            v = std::round(v * 1024.0) / 1024.0;
    };
    snap(region.dCenterX);
    snap(region.dCenterY);
    snap(region.dWidth);
    snap(region.dHeight);
}

// A photo edge that lies on the page's right or bottom edge is drawn one
// page pixel past it. The frame is kept on the photo, so such an edge is the
// photo's own, but the scene lays a layer on whole pixels from its left or
// top side: a layer starting at a fraction of a pixel and ending on the
// page's last column or row would leave that line blended with the paper.
// The left and top sides stay where they are.
void BleedToPageEdges(MINILAB_IMAGE_REGION& region, double dPageWidth, double dPageHeight)
{
    const double dTurn = std::fmod(std::fabs(double(region.fAngle)), 180.0);
    const bool bQuarter = std::fabs(dTurn - 90.0) < 1e-6;
    if (!(dTurn < 1e-6 || dTurn > 180.0 - 1e-6 || bQuarter))
        return;
    // Within half a page pixel of the page's edge: on it.
    auto bleed = [](double& dCentre, double& dSide, double dPage) {
        const double dHigh = dCentre + dSide / 2;
        if (std::fabs(dHigh - dPage) <= 0.5) {
            dCentre += 0.5;
            dSide += 1.0;
        }
    };
    bleed(region.dCenterX, bQuarter ? region.dHeight : region.dWidth, dPageWidth);
    bleed(region.dCenterY, bQuarter ? region.dWidth : region.dHeight, dPageHeight);
}

// The capture date of a local photo, at the page's bottom right.
void StampCaptureDate(CKvImgRW5* pReader, const QString& strPath, const QString& strFormat, QImage* pImage)
{
    if (!pReader || !pImage || pImage->isNull())
        return;
    std::vector<char> record(CKvImgRW5::kExifInfoSize, 0);
    if (!pReader->ReadExifInfo(strPath, reinterpret_cast<tagIMAGE_EXIF_INFO*>(record.data())))
        return;
    const char* pText = record.data() + CKvImgRW5::kExifInfoDateOffset;
    const QString strDate = QString::fromLatin1(pText, int(qstrnlen(pText, CKvImgRW5::kExifInfoDateLength)));
    if (strDate.isEmpty())
        return;
    const QDate date(strDate.mid(0, 4).toInt(), strDate.mid(5, 2).toInt(), strDate.mid(8, 2).toInt());
    const QString strText = QDateTime(date, QTime(0, 0)).toString(strFormat);
    if (strText.isEmpty())
        return;
    QPainter painter(pImage);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(50);
    painter.setFont(font);
    painter.setPen(QColor(255, 150, 0, 200));
    const QRectF rcArea =
        QRectF(0, 0, pImage->width(), pImage->height()) & QRectF(0, 0, pImage->width() - 40, pImage->height() - 20);
    const QRectF rcText = painter.boundingRect(rcArea, Qt::AlignRight | Qt::AlignBottom, strText);
    painter.drawText(rcText, strText);
}

// The size of a picture of `own` as its item frames it: turned by dAngle
// degrees (a mirror keeps the size), as QImage::transformed makes it.
QSize FramedPictureSize(const QSize& own, double dAngle)
{
    if (!own.isValid() || own.isEmpty())
        return own;
    const double dTurns = std::fmod(std::fabs(dAngle), 360.0);
    if (dTurns == 0.0 || dTurns == 180.0)
        return own;
    if (dTurns == 90.0 || dTurns == 270.0)
        return own.transposed();
    return QTransform().rotate(dAngle).mapRect(QRect(QPoint(0, 0), own)).size();
}

// The most a print unit's photo is read at: the picture handed to the
// scene is at most a quarter of the one memory bound for pictures, so
// that it, the layer the scene makes of it and the page fit beside one
// another. A photo whose layer would be larger (a small crop of a very
// large photo) is read at this size; the page then keeps the detail of a
// picture of some 16 megapixels.
constexpr double kPrintPictureBytes = double(kvimaging::kPictureCheckBytes) / 4;

// The long side of the picture (in its own orientation) that gives its
// framed picture a long side of dLayer, within kPrintPictureBytes; 0 for a
// size that is not known (the reader then reads the whole picture, which
// it bounds itself).
qint64 PrintReadLongSide(const QSize& own, const QSize& framed, double dLayer)
{
    if (!own.isValid() || own.isEmpty() || !framed.isValid() || framed.isEmpty() || !(dLayer > 0))
        return 0;
    const double dOwnLong = std::max(own.width(), own.height());
    double dLong = std::ceil(dLayer * dOwnLong / std::max(framed.width(), framed.height()));
    const double dArea = double(own.width()) * own.height() / (dOwnLong * dOwnLong) * dLong * dLong * 4;
    if (dArea > kPrintPictureBytes)
        dLong = std::floor(dLong * std::sqrt(kPrintPictureBytes / dArea));
    return qint64(std::clamp(dLong, 1.0, dOwnLong));
}

} // namespace

int C837MiniLab::ComposePrintUnit(MINILAB_PRINT_CURSOR* pCursor)
{
    // A. Entry.
    if (!pCursor || !pCursor->pJob || !pCursor->pWork || !pCursor->pItemList || !pCursor->pJobProperty)
        return 1;
    MINILAB_PRINT_CURSOR& c = *pCursor;
    MINILAB_JOB_INFO* pJob = c.pJob;
    MINILAB_WORK_INFO* pWork = c.pWork;
    CKvListItem5* pList = c.pItemList;
    KELV_JOB_PROPERTY5& prop = *c.pJobProperty;
    const int iPrinter = c.iPrinterIndex;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iPrinter];
    int iIndex = 0;
    {
        QReadLocker position(&slot.positionLock);
        iIndex = pJob->iImageIndex;
    }
    tessel::production::PassUnitHook(iPrinter, iIndex);
    QVariant value;
    pList->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &value);
    const QString strPath = value.toString();

    MINILAB_IMAGE_INFO local;
    MINILAB_IMAGE_INFO working;
    MINILAB_IMAGE_INFO composed;
    InitImageProcessParam(&local);
    InitImageProcessParam(&working);
    InitImageProcessParam(&composed);
    struct Release
    {
        MINILAB_IMAGE_INFO* a;
        MINILAB_IMAGE_INFO* b;
        MINILAB_IMAGE_INFO* c;
        ~Release()
        {
            ClearImageRecord(a);
            ClearImageRecord(b);
            ClearImageRecord(c);
        }
    } release{&local, &working, &composed};
    MINILAB_IMAGE_INFO* pRecord = &local;
    // Under the work lock: the work's sizes, which give the copies of a
    // picture without a record of its own, change as other sizes' jobs end.
    m_recordData.WithWorkLocked([&] { GetItemImageInfo(&pRecord, pWork, iIndex); });

    auto nextImage = [&] {
        AdvanceJobPosition(iPrinter, pJob, true);
        AdvanceSavedPosition(iPrinter, true);
    };
    if (pRecord->bPass) {
        nextImage();
        return 0;
    }
    // A photo prints as its cell shows it, whether or not the cell was
    // shown. A chosen photo's cell that was never shown gets its thumbnail
    // now, which settles the item's angle (its EXIF turn and the landscape
    // turn). A kiosk item's angle is the order's and its list turns
    // nothing, so of a thumbnail read only the callback matters, which
    // fills the item's record from its order's scene file and placement as
    // the reading thread does when it comes to the item first (the record
    // is filled once, whichever thread comes first): it runs without the
    // picture being decoded for a thumbnail nobody looks at.
    if (pList->GetItemThumbImage(iIndex).isNull()) {
        if (pWork->strKioskName.isEmpty())
            pList->LoadItemThumb(iIndex);
        else
            pList->RunItemThumbCallback(iIndex);
    }
    // The unit is composed from a copy of the picture's record (filled
    // now): the record stays as the cell shows it and as the operator or
    // the kiosk set it, for the GUI thread that reads it meanwhile and for
    // every later composition of the same record (the work sent again, a
    // job taken up after a restart), which must give the same unit.
    CopyImageRecord(pRecord, &composed);
    pRecord = &composed;
    const bool bTemplate = !pWork->strIDTemplate.isEmpty();
    const bool bTwoUp = pJob->iPrintsPerSheet == 2;
    int iSaveCount = 0;

    // B. Preparing the photo.
    if (slot.iLastThumbItem != iIndex) {
        // The last photo's page goes before this one's pixels come.
        c.imgUnit = QImage();
        c.szUnitFramed = QSize();
        const PrintSizeRow* pRow = FindPrintSize(pJob->iSizeCode);
        if (!pRow) {
            nextImage();
            return 0;
        }
        // A kiosk picture printed whole whose order names a composed scene
        // that loads is that scene's page: the picture is not decoded.
        const int k = SizeClassOfCode(pRow->iCode);
        bool bKioskScene = false;
        const bool bKiosk = !pWork->strKioskName.isEmpty();
        const bool bSceneFile = strPath.endsWith(QLatin1String(".kvs"), Qt::CaseInsensitive);
        // The picture's own size from its header, and as its item frames it.
        const QSize own = bSceneFile ? QSize() : kvimaging::PictureFileSize(strPath);
        if (bKiosk && slot.pMonScene && pRow->iCode != 64 && IsWholePictureCrop(CropRect(*pRecord, k)) &&
            own.isValid()) {
            value = QVariant();
            pList->GetItemUserData(iIndex, ITEM_UDATA_ORDER_FILE, &value);
            const QString strScene = value.toString();
            if (!strScene.isEmpty() && QFileInfo(strScene).isFile()) {
                slot.pMonScene->SetFileRelativeFolder(strScene.left(strScene.lastIndexOf(QLatin1Char('/'))));
                bKioskScene = slot.pMonScene->LoadFile(strScene, 0) == 1;
            }
        }
        pList->GetItemAttribute(iIndex, ITEM_ATTRI_ROTATE, &value);
        const double dAngle = value.toDouble();
        const bool bMirrored = ItemReadsMirrored(pList, iIndex);
        const QSize framed = FramedPictureSize(own, dAngle);
        const QString strTemplate = GetItemTemplatePath(pWork, iIndex);
        const bool bPlainCounts = !pJob->boMatte || pJob->iFinishMode == 1 || pJob->iFinishMode == 3;
        const int iCopies = bPlainCounts ? pRecord->iPrintCount[k] : pRecord->iMattePrintCount[k];
        iSaveCount = iCopies;
        const QString strFrame = SmallPrintPath(strTemplate, QString::fromLatin1(pRow->pszKey));
        prop.dwPaperType = pRow->dwPaperType;
        QRectF crop = CropRect(*pRecord, k);
        int W = pRow->iWidth;
        int H = pRow->iHeight;
        if (pRow->iCode == 64) {
            const QSize strip = PrintPixelSize(own.width(), own.height(), pWork->iPaperCode);
            W = strip.height();
            H = strip.width();
        }
        if (iCopies <= 0) {
            nextImage();
            return 0;
        }
        // Why the photo is not printed, as the reader or a judge below says
        // it ("cannot be read" when empty): the operator's line and its row
        // say the same.
        QString strNotRead;
        // The prints of a photo that cannot be made are counted so that the
        // job can end; the records say that they were not made, and the
        // operator is told when the job ends.
        auto skipUnreadable = [&] {
            CountSkippedPrints(slot, pJob, iCopies, NotMadeLine(strPath, SizeClassName(k), iCopies, strNotRead), iIndex);
            InsertSystemDiagnosis(m_strDataFolder, kSystemCodePrintsSkipped,
                                  NotMadeNote(pJob->strOrderSN, SizeClassName(k), strPath, iCopies, strNotRead));
            nextImage();
        };
        auto skipBecause = [&](const QString& strWhy) {
            strNotRead = strWhy;
            skipUnreadable();
        };
        // A photo whose file now holds a picture of other sides than the
        // one its item was read with has been replaced since it was chosen:
        // its cell, crop and placement belong to the photo that was there,
        // and the new one would come out stretched to them. It is told as a
        // photo that can no longer be read is, and not printed.
        if (!bKioskScene && !bSceneFile && own.isValid() && !own.isEmpty()) {
            int iChosenWidth = 0;
            int iChosenHeight = 0;
            if (pList->GetItemImageSize(iIndex, &iChosenWidth, &iChosenHeight, true) && iChosenWidth > 0 &&
                iChosenHeight > 0 && QSize(iChosenWidth, iChosenHeight) != own) {
                skipBecause(QStringLiteral("has changed since it was chosen (%1 x %2 pixels, chosen at %3 x %4)")
                                .arg(own.width())
                                .arg(own.height())
                                .arg(iChosenWidth)
                                .arg(iChosenHeight));
                return 0;
            }
        }
        // A photo of a frame template is printed with the template's frame
        // picture over it or not at all: without it the print would be a
        // bare photo billed as a frame print. A frame picture that is gone
        // or no longer a picture since the template was chosen is judged as
        // it is when a template is chosen.
        if (!bTemplate && !strTemplate.isEmpty() && slot.pMonScene && !bKioskScene && !bSceneFile &&
            !FramePictureReadable(strFrame)) {
            skipBecause(QStringLiteral("cannot be framed: its frame picture %1 is missing or cannot be read")
                            .arg(strFrame));
            return 0;
        }
        CKvMonScene5* pScene = slot.pMonScene;
        // A local photo's placement in page pixels, worked out from its
        // crop before the photo is read (the size it is read at follows
        // from it): the working record's region and the crop in force.
        if (!bKiosk && !bTemplate) {
            CopyImageRecord(pRecord, &working);
            MINILAB_IMAGE_REGION& region = working.stImageRegion[k];
            // The crop fills the page's width after its orientation (a
            // landscape crop the long side, any other the short side), as
            // for a kiosk picture.
            auto convert = [&](const QRectF& rc) {
                const double n = rc.width() > rc.height() ? W : H;
                ScaleRegion(region, rc, n / rc.width());
                BleedToPageEdges(region, n, rc.width() > rc.height() ? H : W);
            };
            if (crop.width() > 0 && crop.height() > 0) {
                convert(crop);
            } else if (region.dWidth != 0.0) {
                const QRectF rc = GetItemCropRect(pScene, pWork, iIndex, false, working.szDownScale.width(),
                                                  working.szDownScale.height(), W, H, QImage());
                if (rc.width() > 0 && rc.height() > 0) {
                    crop = rc;
                    convert(crop);
                }
            } else {
                crop = framed.width() >= framed.height() ? QRectF(0, 0, 2, 1) : QRectF(0, 0, 1, 2);
            }
        }
        // The long side the photo's layer (or template window) is made at,
        // as the composition below makes it: the photo is read at that
        // size, not at its own.
        const double dPageLayer = 1.5 * std::max(W, H);
        double dLayer = dPageLayer;
        if (bKiosk) {
            const QRectF rc = crop.width() > 0 && crop.height() > 0 ? crop : QRectF(QPointF(0, 0), QSizeF(framed));
            const MINILAB_IMAGE_REGION& region = pRecord->stImageRegion[k];
            if (!IsWholePictureCrop(crop) && rc.width() > 0 && region.dWidth != 0.0) {
                const double dWidth = rc.width() > rc.height() ? std::max(W, H) : std::min(W, H);
                dLayer = std::max(region.dWidth, region.dHeight) * dWidth / rc.width();
            }
        } else if (bTemplate) {
            // A window of the template is at most the page; a placement of
            // the photo's own is scaled as the template's fill scales it.
            const MINILAB_IMAGE_REGION& region = pRecord->stImageRegion[k];
            if (region.dWidth != 0.0 && crop.width() > 0 && crop.height() > 0) {
                const double dTurn = double(pWork->iPrintWidth - pWork->iPrintHeight);
                const double P = (crop.width() - crop.height()) * dTurn >= 0 ? pWork->iPrintWidth : pWork->iPrintHeight;
                dLayer = std::max(dLayer, std::max(region.dWidth, region.dHeight) * std::abs(P) / crop.width());
            }
        } else if (pRecord->stImageRegion[k].dWidth != 0.0) {
            dLayer = std::max(working.stImageRegion[k].dWidth, working.stImageRegion[k].dHeight);
        }
        QImage image;
        // The reader's reason goes into strNotRead when it refuses the photo
        // (a photo left to a scene, a scene file or the order's, is not read
        // here).
        if (!bKioskScene && !bSceneFile) {
            const kvimaging::PrintPicture read =
                kvimaging::ReadPrintPicture(strPath, PrintReadLongSide(own, framed, dLayer));
            if (read.read == kvimaging::PrintPictureRead::Read)
                image = read.image;
            else
                strNotRead = read.strReason;
        }
        // The picture as its item sees it: a chosen photo stored mirrored
        // (EXIF 2, 4, 5, 7) is mirrored before the item's angle turns it; a
        // kiosk's picture keeps its stored frame.
        kvpictures::FramePicture(image, bMirrored, dAngle);
        auto orientByImage = [&](const QImage& img) { prop.shOrientation = img.width() > img.height() ? 2 : 1; };
        QRectF target;
        if (!pWork->strKioskName.isEmpty()) {
            // K. A kiosk photo. One that no reader took and that is no
            // scene file (its file could not be read, or was emptied or
            // damaged after its copy) is skipped: the scene would only
            // refuse it, with a message box from this thread.
            if (image.isNull() && !bKioskScene && !bSceneFile) {
                skipUnreadable();
                return 0;
            } else if (!pScene) {
                // As read.
            } else if (bKioskScene) {
                // The order's composed scene, loaded above.
                image = pScene->GetMonImage();
                orientByImage(image);
                ImprintBorderAndDate(pList, iIndex, pScene, &image);
            } else if (image.isNull()) {
                // The order names a scene file for the picture.
                CKVTool5 tool;
                auto* pOwn = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvMonScene5")));
                if (pOwn) {
                    pOwn->LoadFile(strPath, 0);
                    image = pOwn->GetMonImage();
                }
                orientByImage(image);
                ImprintBorderAndDate(pList, iIndex, pOwn, &image);
                tool.ReleaseRZ7Class(&pOwn);
            } else if (IsWholePictureCrop(crop)) {
                value = QVariant();
                pList->GetItemUserData(iIndex, ITEM_UDATA_ORDER_FILE, &value);
                const QString strScene = value.toString();
                bool bComposed = false;
                if (!strScene.isEmpty() && QFileInfo(strScene).isFile()) {
                    pScene->SetFileRelativeFolder(strScene.left(strScene.lastIndexOf(QLatin1Char('/'))));
                    bComposed = pScene->LoadFile(strScene, 0) == 1;
                }
                if (bComposed) {
                    image = pScene->GetMonImage();
                    orientByImage(image);
                } else {
                    // No composed scene of the order for the picture (none
                    // named, not uploaded, unreadable): the picture itself,
                    // filling the page as a photo without a placement does.
                    const QSize picture = framed;
                    if (picture.width() >= picture.height()) {
                        prop.shOrientation = 2;
                    } else {
                        prop.shOrientation = 1;
                        std::swap(W, H);
                    }
                    CopyImageRecord(pRecord, &working);
                    working.stImageRegion[k] = MINILAB_IMAGE_REGION{0.0, 0.0, 0.0, 0.0, 0.0f};
                    CropRect(working, k) = QRectF(0, 0, W, H);
                    crop = QRectF(0, 0, picture.width(), picture.height());
                    pScene->ChangeMontWidthHeight(W, H, 0, 0, true, 0);
                    pScene->CreateImageFromQImage(nullptr, &image, 3, kv::Saturated<uint32_t>(1.5 * std::max(W, H)), 1,
                                                  0.0f, 0x3f, QString(), 0);
                    target = QRectF(std::max(W, H), std::min(W, H), 0, 0);
                    image = RenderItemImage(pScene, &working, picture.width(), picture.height(), strFrame, &target,
                                            pWork, iIndex, slot.pTextDoc, -1);
                }
                ImprintBorderAndDate(pList, iIndex, pScene, &image);
            } else {
                if (crop.width() <= 0 || crop.height() <= 0)
                    crop = QRectF(QPointF(0, 0), QSizeF(framed));
                if (crop.width() > crop.height()) {
                    prop.shOrientation = 2;
                } else {
                    prop.shOrientation = 1;
                    std::swap(W, H);
                }
                // The kiosk's placement goes into page pixels on the
                // unit's copy of the record; the crop becomes the page.
                const double dScale = crop.width() > 0 ? W / crop.width() : 1.0;
                MINILAB_IMAGE_REGION& region = pRecord->stImageRegion[k];
                ScaleRegion(region, crop, dScale);
                SnapToPageGrid(region);
                // A picture read smaller than its layer (a panorama at a
                // large page, within the reader's memory bound) is laid
                // scaled up, and its edge on the page's right or bottom edge
                // would fall short of the last column or row.
                BleedToPageEdges(region, W, H);
                CropRect(*pRecord, k) = QRectF(0, 0, W, H);
                pScene->ChangeMontWidthHeight(W, H, 0, 0, true, 0);
                pScene->CreateImageFromQImage(nullptr, &image, 3, kv::Saturated<uint32_t>(std::max(region.dWidth, region.dHeight)), 1,
                                              0.0f, 0x3f, QString(), 0);
                target = QRectF(std::max(W, H), std::min(W, H), 0, 0);
                image = RenderItemImage(pScene, pRecord, framed.width(), framed.height(), strFrame, &target, pWork,
                                        iIndex, slot.pTextDoc, -1);
                ImprintBorderAndDate(pList, iIndex, pScene, &image);
            }
        } else {
            // L. A local photo.
            if (image.isNull()) {
                skipUnreadable();
                return 0;
            }
            if (!bTemplate) {
                // The picture's own print size under a fun template is the
                // item list's, which the composition reads itself; the work's
                // print size stays the one its dialog set (another printer's
                // thread composes units of the same work at the same time).
                // The working record's region was put in page pixels above.
                const MINILAB_IMAGE_REGION& region = working.stImageRegion[k];
                if (crop.width() > crop.height()) {
                    prop.shOrientation = 2;
                } else {
                    prop.shOrientation = 1;
                    std::swap(W, H);
                }
                if (pScene) {
                    CropRect(working, k) = QRectF(0, 0, W, H);
                    pScene->ChangeMontWidthHeight(W, H, 0, 0, true, 0);
                    uint32_t uiLong = kv::Saturated<uint32_t>(1.5 * std::max(W, H));
                    if (pRecord->stImageRegion[k].dWidth != 0.0)
                        uiLong = kv::Saturated<uint32_t>(std::max(region.dWidth, region.dHeight));
                    pScene->CreateImageFromQImage(nullptr, &image, 3, uiLong, 1, 0.0f, 0x3f, QString(), 0);
                    target = QRectF(std::max(W, H), std::min(W, H), 0, 0);
                    image = RenderItemImage(pScene, &working, framed.width(), framed.height(), strFrame, &target,
                                            pWork, iIndex, nullptr, -1);
                }
                if (!pWork->strDateFormat.isEmpty())
                    StampCaptureDate(slot.pImgRW, strPath, pWork->strDateFormat, &image);
            }
        }
        // A plain page holds its own pixels now: the slot's scene lets go
        // of the picture and its layers (every photo that is not a template
        // page builds the scene afresh), so that a thread does not carry the
        // last picture into the next one's decoding and saving. A template
        // page gathers several photos in the scene and keeps them.
        if (!bTemplate && slot.pMonScene)
            slot.pMonScene->DeleteAllLayer();
        c.imgUnit = image;
        c.szUnitFramed = framed;
        c.dCropX = crop.x();
        c.dCropY = crop.y();
        c.dCropWidth = crop.width();
        c.dCropHeight = crop.height();
        c.iItemCopies = iCopies;
        c.iPageWidth = W;
        c.iPageHeight = H;
    }

    // C. Building the unit.
    const QString strJobName =
        QStringLiteral("Orrery2") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz")) +
        QStringLiteral(".png");
    const quint8 byPrintMode = c.boPrintMode2 ? 2 : 0;
    bool bPhotoDone = false;
    bool bPaired = false; // a two-up sheet is described
    int iUnitCopies = c.iItemCopies;
    QImage page;

    const QString strKioskKey = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    auto twoUpName = [&] {
        if (c.iTwoUpCounter % 2 == 0) {
            c.strFirstName = strJobName;
            c.iFirstItem = iIndex;
            c.strFirstKey = strKioskKey;
        } else {
            c.strSecondName = strJobName;
        }
        ++c.iTwoUpCounter;
    };
    // Two-up pairing; false when the photo waits for its partner.
    auto pairUp = [&]() -> bool {
        bPhotoDone = c.iCopiesPlaced == c.iItemCopies;
        if (c.iTwoUpCounter % 2 == 0) {
            prop.shOrientation = 1;
            prop.dwPaperType = 15;
        } else if (c.iTwoUpCounter != TwoUpPrintsToMake(slot, pJob)) {
            if (bPhotoDone) {
                nextImage();
                c.iCopiesPlaced = 0;
            }
            return false;
        }
        SetJobName(prop.szJobName, c.strFirstName);
        if (c.iTwoUpCounter % 2 == 0)
            SetJobName(prop.szJobName2, c.strSecondName);
        else
            SetJobName(prop.szJobName2, QString());
        if (bPhotoDone)
            c.iCopiesPlaced = 0;
        bPaired = true;
        return true;
    };

    if (bTemplate) {
        // T. A template page.
        const int n = std::max(1, pWork->iIDPhotoCount);
        const QRectF crop(c.dCropX, c.dCropY, c.dCropWidth, c.dCropHeight);
        MINILAB_FRAME_FILL_REQUEST fill;
        fill.iPrinterIndex = iPrinter;
        fill.iItemIndex = iIndex;
        fill.iPaperCode = pJob->iSizeCode;
        fill.rcRegion = crop;
        fill.pImage = &c.imgUnit;
        fill.szFramed = c.szUnitFramed;
        fill.pWork = pWork;
        fill.pItem = pRecord;
        int iPosition = 0;
        if (n == 1) {
            RotateImage(&fill, 0);
            ++c.iCopiesPlaced;
        } else {
            while (c.iCopiesPlaced < c.iItemCopies) {
                iPosition = c.iTemplatePosition % n;
                ++c.iTemplatePosition;
                RotateImage(&fill, iPosition);
                ++c.iCopiesPlaced;
                if (iPosition == n - 1)
                    break;
            }
        }
        int iDone = 0;
        {
            QReadLocker state(&slot.stateLock);
            iDone = slot.iDoneCount;
        }
        const bool bLastPage = c.iCopiesPlaced >= c.iItemCopies && iIndex >= c.iLastPhotoIndex &&
                               iDone + 1 >= pJob->iCount;
        if (iPosition != n - 1) {
            if (bLastPage) {
                for (int p = iPosition + 1; p < n; ++p)
                    RotateImage(&fill, p);
            } else {
                if (c.iCopiesPlaced >= c.iItemCopies) {
                    nextImage();
                    c.iCopiesPlaced = 0;
                }
                return 2;
            }
        }
        page = slot.pMonScene ? slot.pMonScene->GetMonImage() : c.imgUnit;
        FillPageParameters(&page, &c.stColour, iPrinter);
        SetJobName(prop.szJobName, strJobName);
        prop.wColorTableMode = 1;
        prop.dwVidPid = c.dwVidPid;
        prop.shOrientation = page.width() > page.height() ? 2 : 1;
        prop.byPrintMode = byPrintMode;
        // A template page is one sheet, and goes into the order folder too.
        iUnitCopies = 1;
        SaveOrderPage(pJob, QStringLiteral("Template%1.kvs").arg(iDone + 1), 1, &page, page.width(), page.height());
        if (bTwoUp) {
            twoUpName();
            if (page.height() > page.width())
                page = page.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
            prop.shOrientation = 2;
            prop.dwPaperType = 0;
            if (!pairUp())
                return 2;
        } else {
            bPhotoDone = c.iCopiesPlaced >= c.iItemCopies;
            if (bPhotoDone)
                c.iCopiesPlaced = 0;
        }
    } else {
        // P. A plain page.
        const bool bNewPhoto = slot.iLastThumbItem != iIndex;
        if (bNewPhoto)
            FillPageParameters(&c.imgUnit, &c.stColour, iPrinter);
        if (bTwoUp)
            twoUpName();
        SetJobName(prop.szJobName, strJobName);
        if (bNewPhoto) {
            slot.iLastThumbItem = iIndex;
            if (pWork->boIndexSplit)
                slot.lstIndexThumbs.append(c.imgUnit);
        }
        prop.wColorTableMode = 0;
        prop.dwVidPid = c.dwVidPid;
        prop.byPrintMode = byPrintMode;
        if (bTwoUp) {
            if (c.imgUnit.height() > c.imgUnit.width())
                c.imgUnit = c.imgUnit.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
            prop.shOrientation = 2;
            prop.dwPaperType = 0;
        }
        SaveKvsFile(pJob, iIndex, iSaveCount, &c.imgUnit);
        if (bTwoUp) {
            ++c.iCopiesPlaced;
            if (!pairUp())
                return 2;
            // A two-up sheet is one sheet.
            iUnitCopies = 1;
        } else {
            bPhotoDone = true;
        }
    }
    // E. The page record.
    auto* pPage = new MINILAB_PAGE_INFO;
    pPage->iItemIndex = iIndex;
    pPage->iCopies = iUnitCopies;
    pPage->boLastOfUnit = bPhotoDone;
    pPage->strImagePath = slot.strQueueFolder + QLatin1Char('/') + strJobName;
    pPage->strKioskImageKey = strKioskKey;
    if (bTwoUp) {
        // The sheet's files and prints: the pair's first, and this one when
        // it is the pair's second (the last print of an odd count goes
        // alone).
        const bool bSecond = c.iTwoUpCounter % 2 == 0;
        pPage->lstFiles << slot.strQueueFolder + QLatin1Char('/') + c.strFirstName;
        if (bSecond)
            pPage->lstFiles << slot.strQueueFolder + QLatin1Char('/') + c.strSecondName;
        if (bPaired) {
            pPage->lstPrintItems << c.iFirstItem;
            pPage->lstPrintKeys << c.strFirstKey;
            if (bSecond) {
                pPage->lstPrintItems << iIndex;
                pPage->lstPrintKeys << strKioskKey;
            }
        }
    }
    return HandOverUnitPage(&c, pPage);
}

int C837MiniLab::ComposeWaitingTwoUpSheet(MINILAB_PRINT_CURSOR* pCursor)
{
    if (!pCursor || !pCursor->pJob || !pCursor->pJobProperty)
        return 0;
    MINILAB_PRINT_CURSOR& c = *pCursor;
    if (c.pJob->iPrintsPerSheet != 2 || c.iTwoUpCounter % 2 == 0 || c.iFirstItem < 0)
        return 0;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[c.iPrinterIndex];
    // The print placed last waits for a partner that will not come: the
    // prints after it were not made. It goes alone on its sheet, as the
    // last print of an odd count does. Its photo has moved the job on when
    // its last print was placed, so the sheet does not move it again.
    KELV_JOB_PROPERTY5& prop = *c.pJobProperty;
    prop.shOrientation = 2;
    prop.dwPaperType = 0;
    SetJobName(prop.szJobName, c.strFirstName);
    SetJobName(prop.szJobName2, QString());
    auto* pPage = new MINILAB_PAGE_INFO;
    pPage->iItemIndex = c.iFirstItem;
    pPage->iCopies = 1;
    pPage->boLastOfUnit = false;
    pPage->strImagePath = slot.strQueueFolder + QLatin1Char('/') + c.strFirstName;
    pPage->strKioskImageKey = c.strFirstKey;
    pPage->lstFiles << pPage->strImagePath;
    pPage->lstPrintItems << c.iFirstItem;
    pPage->lstPrintKeys << c.strFirstKey;
    // No print waits any more.
    ++c.iTwoUpCounter;
    return HandOverUnitPage(&c, pPage);
}

int C837MiniLab::HandOverUnitPage(MINILAB_PRINT_CURSOR* pCursor, MINILAB_PAGE_INFO* pPage)
{
    MINILAB_PRINT_CURSOR& c = *pCursor;
    MINILAB_JOB_INFO* pJob = c.pJob;
    KELV_JOB_PROPERTY5& prop = *c.pJobProperty;
    const int iPrinter = c.iPrinterIndex;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iPrinter];
    {
        QWriteLocker position(&slot.positionLock);
        pJob->iCopyIndex = pPage->iCopies;
    }
    prop.byApplyMatte = pJob->boMatte ? 1 : 0;
    pPage->iPrinterIndex = iPrinter;
    pPage->iCopyCounter = pPage->iCopies;
    pPage->byPrintSizeCode = static_cast<unsigned char>(pJob->iSizeCode & 0xff);
    pPage->pJob = pJob;
    pPage->pPrinter = pJob->pPrinter;
    pPage->strPrinterSerial = pJob->strPrinterSerial;
    int iPageNumber = 0;
    {
        QWriteLocker pages(&m_pageLock);
        iPageNumber = ++m_iPageCounter;
        prop.dwCustomIndex = quint32(iPageNumber);
        m_lstPages.append(pPage);
    }
    {
        QWriteLocker current(&slot.currentJobLock);
        QWriteLocker map(&slot.hashLock);
        slot.hashJobMap.insert(slot.iUnitCounter, iPageNumber - 1);
        ++slot.iUnitCounter;
    }
    SetPrinterSlotFlag2(iPrinter, false);
    return 1;
}
