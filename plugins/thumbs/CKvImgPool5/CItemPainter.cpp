/*
 * Paints one cell of a thumbnail list: picture, frame, crop preview, item number, copies, name and
 * marks, in that order, so later parts cover earlier ones. The helpers in poolpaint compute
 * geometry and name texts from their arguments alone, and paint feeds them the item's attributes
 * and the painter's settings. The picture comes from the caller, the list or a placeholder, and
 * its scaled copy is cached per item index. Coordinates are relative to the cell's top left
 * corner, so the caller must have moved the painter there.
 */
#include "CItemPainter.h"

#include "CKvListItem5.h"
#include "ThumbNames.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariant>

namespace poolpaint {

// Dividing before multiplying rounds the height down in steps: h = 120 gives 119 in mode 1, 99 in
// mode 2 and 83 otherwise. Below 25 the last case gives 0, for which FitPicture returns no
// drawable rectangle in a normal cell.
int PictureAreaHeight(int iMode, int h)
{
    int a;
    if (iMode == 1)
        a = h;
    else if (iMode == 2)
        a = (h / 6) * 5;
    else
        a = (h / 25) * 21;
    return a > 1 ? a - 1 : a;
}

// Keeps the aspect ratio and centres the picture on the axis with room left. With w = 120 and a =
// 83, a 400x200 picture fills the width as (1, 12, 117, 58), and a 200x400 one fills the height as
// (39, 1, 40, 81). An empty picture gives a null QRect, and extreme ratios can round one side to
// 0, so callers test both sides.
QRect FitPicture(int w, int a, int pw, int ph)
{
    if (pw <= 0 || ph <= 0)
        return QRect();
    if (qint64(w - 1) * ph <= qint64(a) * pw) {
        const int dw = w - 3;
        const int dh = int(qint64(dw) * ph / pw);
        return QRect(1, (a - dh) / 2, dw, dh);
    }
    const int dh = a - 2;
    const int dw = int(qint64(dh) * pw / ph);
    return QRect((w - 1 - dw) / 2, 1, dw, dh);
}

// Finds the largest centred rectangle of ratio cw:ch inside P. Both must be above 0, since each
// can be a divisor. They are swapped for an upright picture, so the crop turns with it.
QRect CropFrame(const QRect& P, int cw, int ch, bool* pboFullHeight)
{
    if (P.height() > P.width())
        std::swap(cw, ch);
    int iCropW, iCropH, iOffX = 0, iOffY = 0;
    const bool boFullHeight = qint64(P.height()) * cw <= qint64(ch) * P.width();
    if (boFullHeight) {
        iCropH = P.height();
        iCropW = int(qint64(P.height()) * cw / ch);
        iOffX = (P.width() - iCropW) / 2;
    } else {
        iCropW = P.width();
        iCropH = int(qint64(ch) * P.width() / cw);
        iOffY = (P.height() - iCropH) / 2;
    }
    if (pboFullHeight)
        *pboFullHeight = boFullHeight;
    const int x = P.left() + iOffX;
    const int y = P.top() + iOffY;
    // The corner is 2 short, not 1, because drawRect with a 1 pixel pen covers one pixel more than
    // the QRect. For P = (1, 12, 117, 58) and 6:4, iCropW is 87 and x is 16: the QRect ends at 101
    // and the outline at 102, exactly 87 columns.
    return QRect(QPoint(x, y), QPoint(x + iCropW - 2, y + iCropH - 2));
}

// Fills either strBase and strExt or strName, and leaves the rest empty. boNameAndExt takes
// precedence over flag 16, which keeps the name uncut; paint must test them in the same order to
// draw the filled texts.
NameTexts CellNameTexts(const QString& strShowName, bool boFullPath, bool boNameAndExt, int iNameFlags)
{
    using namespace tessel::thumbs;
    NameTexts t;
    const QString strName = boFullPath ? strShowName : NameAfterLastSlash(strShowName);
    if (boNameAndExt) {
        t.strBase = CutToSix(BaseBeforeFirstDot(strName), 8, CItemPainter::tr("~1"));
        t.strExt = ExtensionAfterLastDot(strName);
    } else if (iNameFlags & 16) {
        t.strName = strName;
    } else {
        t.strName = CutToSix(strName, 9, CItemPainter::tr("..."));
    }
    return t;
}

} // namespace poolpaint

CItemPainter::CItemPainter()
    : m_boShowIndex(false),
      m_boShowName(true),
      m_boShowCopies(true),
      m_boNoFrame(false),
      m_boNameAndExt(true),
      m_boFullPath(false),
      m_boGLViewport(true),
      m_boNoCropShade(false),
      m_iNameFlags(0),
      m_iPictureArea(0),
      m_iNameFontSize(10),
      m_iCopiesFontSize(24),
      m_iFrameWidth(2),
      m_iCropWidth(0),
      m_iCropHeight(0),
      m_clrName(240, 240, 240),
      m_pListItem(nullptr),
      m_boScrolling(false),
      m_strFontName(QStringLiteral("Arial")),
      m_clrCopiesSel(255, 128, 0),
      m_clrCopiesNoSel(0, 255, 0),
      m_scaled(96 * 1024)
{
}

CItemPainter::~CItemPainter()
{
    m_pListItem = nullptr;
}

// Holds one copy per index, valid only while both the source's cacheKey and the size match. A list
// that shifts its items therefore causes a new scaling, not a wrong picture.
QPixmap CItemPainter::ScaledPicture(int iIndex, const QPixmap& pic, const QSize& size)
{
    if (pic.size() == size)
        return pic;
    ScaledCopy* pCopy = m_scaled.object(iIndex);
    if (pCopy && pCopy->llKey == pic.cacheKey() && pCopy->size == size)
        return pCopy->pix;
    const QPixmap scaled = pic.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Costs are in KiB at 4 bytes per pixel, so the limit of 96 * 1024 is 96 MiB; the minimum of 1
    // keeps tiny pictures from counting as free.
    const int iCost = qMax(1, int(qint64(size.width()) * size.height() * 4 / 1024));
    m_scaled.insert(iIndex, new ScaledCopy{pic.cacheKey(), size, scaled}, iCost);
    // Returns the local pixmap because the cache owns the inserted copy and may delete it at once
    // if it costs more than the limit.
    return scaled;
}

void CItemPainter::paint(QPainter* pPainter, int iIndex, const QSize* pCellSize, const QPixmap* pPicture)
{
    if (!pPainter || !m_pListItem || iIndex < 0 || !pCellSize)
        return;
    const int w = pCellSize->width();
    const int h = pCellSize->height();
    if (w == 0 && h == 0)
        return;
    CKvListItem5* pList = m_pListItem;
    // A pPicture that is itself null leads to the placeholders below, without asking the list for
    // a thumb.
    QPixmap pic = pPicture ? *pPicture : pList->GetItemThumb(iIndex);
    QVariant v;
    const int iKind = pList->GetItemAttribute(iIndex, ITEM_ATTRI_KIND, &v) ? v.toInt() : -1;
    bool boDefault = false;
    if (pic.isNull()) {
        if (iKind == LIST_ITEM_FOLDER && !m_pixFolder.isNull())
            pic = m_pixFolder;
        else if (iKind == LIST_ITEM_UP_LEVEL && !m_pixUpFolder.isNull())
            pic = m_pixUpFolder;
        else if (iKind == LIST_ITEM_FILE && !m_pixDefault.isNull())
            pic = m_pixDefault;
        boDefault = !pic.isNull();
    }
    // With neither picture nor placeholder the cell stays blank, without frame or name.
    if (pic.isNull())
        return;
    // If the list sets no value, the QVariant stays invalid and reads as false, 0 or an empty
    // string.
    auto attr = [&](int iKey) {
        QVariant value;
        pList->GetItemAttribute(iIndex, iKey, &value);
        return value;
    };
    const bool boSelected = attr(ITEM_ATTRI_SELECT).toBool();

    // The picture.
    const int a = poolpaint::PictureAreaHeight(m_iPictureArea, h);
    const QRect P = poolpaint::FitPicture(w, a, pic.width(), pic.height());
    if (P.width() > 0 && P.height() > 0)
        pPainter->drawPixmap(P.topLeft(), ScaledPicture(iIndex, pic, P.size()));

    // The frame.
    pPainter->setBrush(Qt::NoBrush);
    // Only files get the selection frame, and m_boNoFrame does not suppress it. Both frames run
    // just outside the w by h cell, so the area repainted must be larger than the cell.
    if (boSelected && iKind == LIST_ITEM_FILE) {
        pPainter->setPen(QPen(QColor(255, 128, 0), m_iFrameWidth + 3));
        pPainter->drawRoundedRect(QRect(-1, -1, w + 2, h + 2), 3, 3);
    } else if (!m_boNoFrame) {
        pPainter->setPen(QPen(QColor(240, 240, 240), m_iFrameWidth));
        pPainter->drawRoundedRect(QRect(-1, -1, w + 2, h + 2), 3, 3);
    }

    // The crop frame and the shaded margins around it.
    const bool boMark = attr(ITEM_ATTRI_MARK).toBool();
    // Marked items and placeholders get no crop preview. m_rcCrop is set even when m_boNoCropShade
    // hides the drawing, and otherwise keeps the value of an earlier cell.
    if (!boMark && !boDefault && m_iCropWidth > 0 && m_iCropHeight > 0 && P.width() > 0 && P.height() > 0) {
        bool boFullHeight = false;
        m_rcCrop = poolpaint::CropFrame(P, m_iCropWidth, m_iCropHeight, &boFullHeight);
        if (!m_boNoCropShade) {
            pPainter->setPen(QPen(QColor(255, 255, 0), 1));
            pPainter->drawRect(m_rcCrop);
            if (m_boGLViewport)
                pPainter->drawPoint(m_rcCrop.left() + m_rcCrop.width() + 1, m_rcCrop.top() + m_rcCrop.height() + 1);
            // The shading lets the picture show through; the opacity goes back to 1.0 afterwards
            // so that texts and marks are drawn solid.
            pPainter->setOpacity(0.7);
            if (boFullHeight) {
                const int iLeft = m_rcCrop.left() - P.left();
                const int iRight = P.right() - m_rcCrop.right();
                if (iLeft > 1)
                    pPainter->fillRect(QRect(P.left(), P.top(), iLeft, P.height()), Qt::black);
                // With no margin iRight is already 1, because the crop rectangle ends one pixel
                // before the picture does; hence the test for more than 1. The fill starts at
                // right() + 2 to leave the yellow outline uncovered.
                if (iRight > 1)
                    pPainter->fillRect(QRect(m_rcCrop.right() + 2, P.top(), iRight, P.height()), Qt::black);
            } else {
                const int iTop = m_rcCrop.top() - P.top();
                const int iBottom = P.bottom() - m_rcCrop.bottom();
                if (iTop > 1)
                    pPainter->fillRect(QRect(P.left(), P.top(), P.width(), iTop), Qt::black);
                if (iBottom > 1)
                    pPainter->fillRect(QRect(P.left(), m_rcCrop.bottom() + 2, P.width(), iBottom), Qt::black);
            }
            pPainter->setOpacity(1.0);
        }
    }

    // The item number.
    if (m_boShowIndex) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(12);
        pPainter->setFont(font);
        pPainter->setPen(QColor(240, 240, 240));
        pPainter->drawText(3, 15, QString::asprintf("%d", iIndex));
    }

    // The copies.
    const int iCopies = attr(ITEM_ATTRI_COPIES).toInt();
    // A count of 0 is drawn too; only the copies picture further down needs a count above 0.
    if (m_boShowCopies && iKind == LIST_ITEM_FILE) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(qMax(1, m_iCopiesFontSize));
        pPainter->setFont(font);
        const QFontMetrics fm(font);
        const QString strCopies = QString::number(iCopies);
        const int tw = fm.horizontalAdvance(strCopies);
        pPainter->setPen(boSelected ? m_clrCopiesSel : m_clrCopiesNoSel);
        pPainter->drawText(QRect((w - tw) / 2, h * 7 / 8, tw, fm.height()), Qt::AlignHCenter, strCopies);
        pPainter->setPen(Qt::black);
    }

    // The file name.
    if (m_boShowName) {
        const int s = qMax(1, m_iNameFontSize);
        QFont font(m_strFontName);
        font.setPixelSize(s);
        pPainter->setFont(font);
        pPainter->setPen(m_clrName);
        const QFontMetrics fm(font);
        const poolpaint::NameTexts t =
            poolpaint::CellNameTexts(attr(ITEM_ATTRI_SHOWNAME).toString(), m_boFullPath, m_boNameAndExt, m_iNameFlags);
        // The base name starts at the left and the extension ends 5 pixels before the right edge,
        // which leaves the middle of the row to the copies number.
        if (m_boNameAndExt) {
            pPainter->drawText(QRect(6, h * 7 / 8 + 2, fm.horizontalAdvance(t.strBase), 2 * s),
                               Qt::AlignLeft, t.strBase);
            const int ew = fm.horizontalAdvance(t.strExt);
            pPainter->drawText(QRect(w - 5 - ew, h * 7 / 8, ew, 2 * s), Qt::AlignRight, t.strExt);
        } else if (m_iNameFlags & 16) {
            pPainter->drawText(QRect(1, h * 4 / 5 + 2, w - 2, 2 * s), Qt::AlignCenter, t.strName);
        } else {
            pPainter->drawText(QRect(9, h * 4 / 5 + 2, 9 * s, 2 * s), Qt::AlignLeft, t.strName);
        }
    }

    // The marks.
    if (iKind == LIST_ITEM_FILE) {
        if (boMark && !m_pixMarkPic.isNull())
            pPainter->drawPixmap(w - 3 - m_pixMarkPic.width(), 4, m_pixMarkPic);
        // Centred on the cell's right edge near the top, so half of it lies outside: a 24x24
        // picture starts at (w - 12, -10).
        if (iCopies > 0 && !m_pixCopiesPic.isNull())
            pPainter->drawPixmap(w - m_pixCopiesPic.width() / 2, 2 - m_pixCopiesPic.height() / 2, m_pixCopiesPic);
        // An item without a resolution attribute reads as false here and so gets the poor mark.
        if (!attr(ITEM_ATTRI_GOODRES).toBool() && !m_pixPoorMark.isNull())
            pPainter->drawPixmap(m_rcPoorMark.x(), m_rcPoorMark.y(), m_pixPoorMark);
    }
}
