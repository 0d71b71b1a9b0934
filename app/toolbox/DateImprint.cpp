/*
 * Puts a white border and the capture date on a page image, as the item's user data ask.
 * ImprintBorderAndDate works on a canvas of its own and writes it back to the caller's image at
 * the end. For the date it reads the EXIF text with ReadCaptureDate, turns it into the chosen
 * format with DateImprintText and has DrawDateText place it in the visible part of the photo. A
 * missing date or an empty text leaves out only the imprint, not the border.
 */
#include "DateImprint.h"

#include "KvsItemScene.h"
#include "CKvImgRW5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CStationTool.h"
#include "KVTool5.h"

#include <QDateTime>
#include <QPainter>
#include <QVariant>

#include <vector>

QString DateImprintText(const QString& strExifDateTime, int iDateType)
{
    static const char* const formats[13] = {nullptr,      "dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "MM/dd/yy",
                                            "yy/MM/dd",   "d/M/yy",     "dd/MM yyyy", "dd-MM-yyyy", "yyyy-MM-dd",
                                            "yyyy MM dd", "dd.MM.yyyy", "d.M.yyyy"};
    // Keeps the index inside the table and off its null first entry.
    if (iDateType < 1 || iDateType > 12)
        return QString();
    // Padding gives short texts blanks where digits are expected; these parse as 0 and end in an
    // empty result. "2023:07:04" gives "2023/07/04" in format 3 and "4.7.2023" in format 12.
    const QString s = strExifDateTime.leftJustified(10, QLatin1Char(' '));
    bool ok = false;
    int year = s.mid(0, 4).toInt(&ok, 10);
    if (!ok)
        year = 0;
    int month = s.mid(5, 2).toInt(&ok, 10);
    if (!ok)
        month = 0;
    int day = s.mid(8, 2).toInt(&ok, 10);
    if (!ok)
        day = 0;
    const QDate date(year, month, day);
    // QDate accepts negative years, so the year is tested on its own.
    if (year <= 0 || !date.isValid())
        return QString();
    return QDateTime(date, QTime(0, 0)).toString(QLatin1String(formats[iDateType]));
}

bool ReadCaptureDate(const QString& strPlugInFolder, const QString& strFile, QString* pstrDateTime)
{
    CKVTool5 tool;
    CKvImgRW5* pReader =
        static_cast<CKvImgRW5*>(tool.CreateRZ7Class(strPlugInFolder + QStringLiteral("/CKvImgRW5")));
    if (!pReader)
        return false;
    std::vector<char> record(CKvImgRW5::kExifInfoSize, 0);
    const bool bExif = pReader->ReadExifInfo(strFile, reinterpret_cast<tagIMAGE_EXIF_INFO*>(record.data()));
    // Released before the result is looked at, so that the reader is given back whether or not the
    // file has EXIF data.
    tool.ReleaseRZ7Class(&pReader);
    if (!bExif)
        return false;
    const char* pText = record.data() + CKvImgRW5::kExifInfoDateOffset;
    // The length is bounded because the field may be full and lack a terminating zero.
    if (pstrDateTime)
        *pstrDateTime = QString::fromLatin1(pText, int(qstrnlen(pText, CKvImgRW5::kExifInfoDateLength)));
    return true;
}

void DrawDateText(QImage* pImage, const QRectF& rcArea, const QString& strText, const QFont& font)
{
    if (!pImage || pImage->isNull())
        return;
    QPainter painter(pImage);
    painter.setFont(font);
    painter.setPen(QColor(255, 150, 0, 200));
    QRectF rcText = painter.boundingRect(rcArea, Qt::AlignRight | Qt::AlignBottom, strText);
    // Moving only the left and top edges enlarges the rectangle, and drawing from its top left
    // corner then shifts the text. In an area ending at x 1000, a text 300 wide goes from 700 to
    // 683 and ends at 983.
    rcText.setLeft(rcText.left() - 17);
    rcText.setTop(rcText.top() - 17);
    painter.drawText(rcText, Qt::AlignLeft | Qt::AlignTop, strText);
}

void ImprintBorderAndDate(CKvListItem5* pList, int iItemIndex, CKvMonScene5* pScene, QImage* pImage,
                          const QString& strPlugInFolder)
{
    if (!pList || !pImage || pImage->isNull())
        return;
    QVariant border;
    QVariant format;
    pList->GetItemUserData(iItemIndex, ITEM_UDATA_BORDER_TYPE, &border);
    pList->GetItemUserData(iItemIndex, ITEM_UDATA_DATE_FORMAT, &format);
    // User data that were never set convert to 0, which means no border and no date.
    const int iBorder = border.toInt();
    const int iFormat = format.toInt();
    const int W = pImage->width();
    const int H = pImage->height();
    CStationTool tool;

    QImage canvas;
    double b = 0.0, s = 1.0, offX = 0.0, offY = 0.0;
    if (iBorder == 1) {
        float fRes = 0.0f;
        uchar bUnit = 0;
        if (pScene)
            pScene->GetMontResoultion(&fRes, &bUnit);
        b = tool.GetLengthPixel(fRes, bUnit, 2, 0.5f);
        double newW, newH;
        // Finds the scale s at which the page, in its own proportions, just covers the area inside
        // the border. For 1000 x 800 and b 50, s is 0.9 and the offsets are 50 and 40. They are
        // used for the date's box below.
        if (double(W) / H > (W - 2 * b) / (H - 2 * b)) {
            newH = H - 2 * b;
            newW = newH * W / H;
        } else {
            newW = W - 2 * b;
            newH = newW * H / W;
        }
        s = newW / W;
        offX = (W - newW) / 2;
        offY = (H - newH) / 2;
        canvas = QImage(W, H, pImage->format());
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.drawImage(0, 0, *pImage);
        const QColor white(255, 255, 255, 255);
        painter.fillRect(QRectF(0, 0, b, H), white);
        painter.fillRect(QRectF(W - b, 0, b, H), white);
        painter.fillRect(QRectF(0, 0, W, b), white);
        painter.fillRect(QRectF(0, H - b, W, b), white);
    } else {
        // The page itself: a date drawn below makes the copy it needs.
        canvas = *pImage;
    }

    QString strDate;
    QVariant path;
    pList->GetItemAttribute(iItemIndex, ITEM_ATTRI_PATH, &path);
    // The format is tested first, so that no reader is made for pages without a date.
    if (iFormat >= 1 && ReadCaptureDate(strPlugInFolder, path.toString(), &strDate)) {
        const QString strText = DateImprintText(strDate, iFormat);
        double cx = 0, cy = 0, w = 0, h = 0;
        float a = 0;
        if (pScene) {
            if (void* pLayer = pScene->GetLayer(1))
                pScene->GetLayerPosInfo(pLayer, &cx, &cy, &w, &h, &a);
        }
        QRectF box = tool.GetRotatedBoundingRect(float(w), float(h), QPointF(cx, cy), a);
        QRectF area;
        if (iBorder == 1) {
            box = QRectF(box.x() * s + offX, box.y() * s + offY, box.width() * s, box.height() * s);
            // Clipping to the inside of the border keeps the date's corner off the white strips.
            area = box & QRectF(b, b, W - 2 * b, H - 2 * b);
        } else {
            // The margin adds to the 17 pixels of DrawDateText: on a page 1000 wide filled by the
            // photo, the text ends at x 963.
            area = box & QRectF(0, 0, W - 20, H - 10);
        }
        QFont font;
        font.setFamily(QStringLiteral("Times New Roman"));
        font.setPointSize(50);
        if (!strText.isEmpty())
            DrawDateText(&canvas, area, strText, font);
    }
    *pImage = canvas;
}
