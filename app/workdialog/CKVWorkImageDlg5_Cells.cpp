// The work dialog's cells: their controls (hidden at a page turn, placed,
// enabled and filled when a cell is painted), the thumbnail with its frame
// and captions, and the two painters of a pool cell, one for works loaded
// from files and one for kiosk-order works.

#include "CKVWorkImageDlg5.h"

#include "CKVBIP5.h"
#include "CKVTBMap5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CropGeometry.h"
#include "ItemPreview.h"
#include "KvEffectIds.h"
#include "KvPictureReading.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PageComposition.h"
#include "PaperCodes.h"
#include "TemplateLines.h"
#include "TemplatePaths.h"
#include "WorkPrintCounts.h"

#include <QButtonGroup>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Qt hides a widget whose parent changes: change it only when it differs, so
// that a repaint of the same page does not hide and show every control.
void Reparent(QWidget* p, QWidget* pParent)
{
    // The parents are compared first because setParent hides the widget even when it is handed the
    // parent it already has.
    if (p && p->parentWidget() != pParent) {
        p->setParent(pParent);
        // After a change of parent the control stays hidden until something shows it, so the
        // painters call LayoutCellControls first and decide what is visible afterwards.
        p->hide();
    }
}

// The coordinates are relative to pParent, so the parent is changed before the geometry is
// compared. A null widget is skipped, which lets the layout run over controls that a cell does not
// have.
void PlaceAt(QWidget* p, QWidget* pParent, int x, int y, int w, int h)
{
    if (!p)
        return;
    Reparent(p, pParent);
    if (p->geometry() != QRect(x, y, w, h))
        p->setGeometry(x, y, w, h);
}

// The text of a channel radio is more than display: UpdateYMCDButtons and both painters parse it
// back as the channel's current value, so it has to stay a plain number.
void SetTextIfChanged(QAbstractButton* p, const QString& strText)
{
    if (p && p->text() != strText)
        p->setText(strText);
}

void SetTextIfChanged(QLabel* p, const QString& strText)
{
    if (p && p->text() != strText)
        p->setText(strText);
}

void SetDisabled(QWidget* p, bool bDisabled)
{
    // The two flags are opposites, so equality means the state has to flip: an enabled widget
    // (true) with bDisabled true gets setEnabled(false), while an enabled one with bDisabled false
    // is left alone.
    if (p && p->isEnabled() == bDisabled)
        p->setEnabled(!bDisabled);
}

void SetShown(QWidget* p, bool bShown)
{
    // isHidden() is the widget's own flag. isVisible() would also be false while a parent is
    // hidden, and a control that needs no change would then be shown again at each paint.
    if (p && p->isHidden() == bShown)
        p->setVisible(bShown);
}

// Halves upward: 2.5 gives 3, -2.5 gives -2.
int RoundHalfUp(float f)
{
    // A plain cast cuts toward zero and would go wrong for cells left of or above the origin: -2.7
    // would become -2, while floor(-2.2) gives -3.
    return int(std::floor(double(f) + 0.5));
}

// The negated slider value of a channel block, "0" without the block.
QString ChannelText(const MINILAB_IMAGE_INFO* pRecord, int iEffect)
{
    // The effect's slot must hold a tagKVTBMAP_PARAM or null, because the cast checks nothing. A
    // block with nVal 12 reads "-12"; a block with nVal 0 and a missing block both read "0".
    const auto* pBlock = static_cast<const tagKVTBMAP_PARAM*>(pRecord->pIPParam[iEffect]);
    return QString::number(pBlock ? -int(pBlock->nVal) : 0);
}

// Y, M and C show their channel blocks negated, D the density offset.
void SetChannelTexts(const MINILAB_CELL_WIDGETS& widgets, const MINILAB_IMAGE_INFO* pRecord)
{
    // The order is reversed: radio 0 shows level 3 and radio 2 shows level 1. Code that turns a
    // radio's index into an effect has to keep the same mapping. D is shown with its own sign.
    SetTextIfChanged(widgets.pYMCDRadio[0], ChannelText(pRecord, IP_CHANNEL_LEVEL_3));
    SetTextIfChanged(widgets.pYMCDRadio[1], ChannelText(pRecord, IP_CHANNEL_LEVEL_2));
    SetTextIfChanged(widgets.pYMCDRadio[2], ChannelText(pRecord, IP_CHANNEL_LEVEL_1));
    SetTextIfChanged(widgets.pYMCDRadio[3], QString::number(pRecord->iD));
}

// Drops the entries of a per-item table that lie outside the page of
// iItemIndex (pages of iCellCount cells).
template <class Table>
void KeepPageOnly(Table& table, int iItemIndex, int iCellCount)
{
    // Without this test a cell count of 0 would divide by zero below; the table is then left as it
    // is.
    if (iCellCount <= 0)
        return;
    // With 9 cells and item 14 the page starts at 14 - 5 = 9, so the keys 9 to 17 stay and the
    // others go.
    const int iFirst = iItemIndex - iItemIndex % iCellCount;
    for (auto k = table.begin(); k != table.end();) {
        // erase() returns the entry after the removed one, so the iterator is advanced only in the
        // other branch; advancing it in both would skip entries.
        if (k.key() < iFirst || k.key() >= iFirst + iCellCount)
            k = table.erase(k);
        else
            ++k;
    }
}

bool IsLightEnhanceLocked(const MINILAB_IMAGE_INFO* pRecord)
{
    // A record without a light enhancement block counts as not locked, as does a block in any mode
    // other than 1.
    const auto* pBlock = static_cast<const tagKVLIGHT_ENH_PARAM*>(pRecord->pIPParam[IP_LIGHT_ENHANCE]);
    return pBlock && pBlock->Mode == 1;
}

// What a kiosk cell shows of its item's record, copied into an empty record
// (context): the crops, the copies, the pass mark, the density offset and
// the blocks of the channel keys and of the light enhancement. The list
// calls it while no thumbnail callback runs: the reading thread fills a
// kiosk item's record from its scene file while the cell may be painted.
struct KioskCellCopy
{
    // The owner prepares this record with InitImageProcessParam before the copy and releases it
    // with ClearImageRecord afterwards, as DrawKioskItem does.
    MINILAB_IMAGE_INFO record;
    // Stays false when the callback is not run or gets no data; DrawKioskItem then shows its
    // default record instead.
    bool boCopied = false;
};

void CopyKioskCellRecord(const void* pData, void* pContext)
{
    const auto* pSrc = static_cast<const MINILAB_IMAGE_INFO*>(pData);
    auto* pCopy = static_cast<KioskCellCopy*>(pContext);
    if (!pSrc || !pCopy)
        return;
    // Just the fields listed here reach the rest of the kiosk cell. If that cell is to show
    // another field of the record, it has to be copied here too, or the cell shows the initial
    // value.
    MINILAB_IMAGE_INFO& dst = pCopy->record;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        CropRect(dst, k) = CropRect(*pSrc, k);
        dst.iPrintCount[k] = pSrc->iPrintCount[k];
        dst.iMattePrintCount[k] = pSrc->iMattePrintCount[k];
    }
    dst.bPass = pSrc->bPass;
    dst.iD = pSrc->iD;
    // The effect blocks go through SetImageEffectBlock instead of a pointer assignment, since the
    // copy is cleared on its own at the end of the paint. An effect without a block is skipped and
    // keeps the state the initialised record gave it.
    for (int iEffect : {IP_CHANNEL_LEVEL_1, IP_CHANNEL_LEVEL_2, IP_CHANNEL_LEVEL_3, IP_LIGHT_ENHANCE}) {
        if (pSrc->pIPParam[iEffect])
            SetImageEffectBlock(&dst, iEffect, pSrc->pIPParam[iEffect]);
    }
    // Set last, so an early return above leaves the copy marked as not taken.
    pCopy->boCopied = true;
}

} // namespace

bool CKVWorkImageDlg5::IsCurrentItem(int iItemIndex) const
{
    // True only when this is the one selected picture. With several selected, no item counts as
    // current, not even the first of them.
    return m_pImgPool && m_pImgPool->GetSelItemCnt() == 1 && m_pImgPool->GetCrrntSelIndex(0) == iItemIndex;
}

void CKVWorkImageDlg5::OnTurnBegin()
{
    // The painters show controls again for the cells they paint, so a cell of a short last page
    // that gets no picture does not keep the controls of the page before.
    for (MINILAB_CELL_WIDGETS& cell : m_listCellWidgets) {
        for (QWidget* p : cell.pCountLabel)
            SetShown(p, false);
        for (QWidget* p : cell.pYMCDLabel)
            SetShown(p, false);
        for (QWidget* p : cell.pSizeRadio)
            SetShown(p, false);
        for (QWidget* p : cell.pYMCDRadio)
            SetShown(p, false);
        // Index 0 is the pair of copies buttons, 1 to 4 are the pairs of the four channels.
        for (int k = 0; k < 5; ++k) {
            SetShown(cell.pAddBtn[k], false);
            SetShown(cell.pDecBtn[k], false);
        }
        SetShown(cell.pEditBtn, false);
    }
}

void CKVWorkImageDlg5::CheckFirstPrintSize(int iCell)
{
    if (iCell < 0 || iCell >= m_listCellWidgets.size())
        return;
    MINILAB_CELL_WIDGETS& cell = m_listCellWidgets[iCell];
    QButtonGroup* pGroup = m_listSizeGroup.value(iCell);
    // An exclusive group keeps its checked button: let go while unchecking.
    if (pGroup)
        pGroup->setExclusive(false);
    for (QRadioButton* p : cell.pSizeRadio)
        p->setChecked(false);
    if (pGroup)
        pGroup->setExclusive(true);
    // The radios are already unchecked here, so without a current work the cell ends with no size
    // checked, which DrawFileItem reads as class -1.
    const MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork)
        return;
    // The lowest ordered slot wins: with slots 1 and 4 ordered, radio 1 is checked. With none
    // ordered all seven stay unchecked.
    for (int k = 0; k < 7; ++k) {
        if (pWork->boSize[k]) {
            cell.pSizeRadio[k]->setChecked(true);
            return;
        }
    }
}

void CKVWorkImageDlg5::ShowYMCDControls(int iCell, bool bShow)
{
    if (iCell < 0 || iCell >= m_listCellWidgets.size())
        return;
    const MINILAB_CELL_WIDGETS& cell = m_listCellWidgets.at(iCell);
    for (QRadioButton* p : cell.pYMCDRadio)
        SetShown(p, bShow);
    // Button ids advance by 11 per cell; for cell 2 this loop covers 24 to 32, and the cell's
    // first two ids, 22 and 23, are left alone. An id without a button gives null, which SetShown
    // ignores. A change of the numbering where the group is filled has to be repeated here.
    for (int id = 11 * iCell + 2; id <= 11 * iCell + 10; ++id)
        SetShown(m_pAddDecGroup ? m_pAddDecGroup->button(id) : nullptr, bShow);
}

void CKVWorkImageDlg5::SetCountControlsDisabled(int iCell, bool bDisable, bool bDecDisabled)
{
    if (iCell < 0 || iCell >= m_listCellWidgets.size())
        return;
    const MINILAB_CELL_WIDGETS& cell = m_listCellWidgets.at(iCell);
    SetDisabled(cell.pAddBtn[0], bDisable);
    // The minus button has a reason of its own to be off: at zero copies it is disabled while plus
    // stays usable. bDecDisabled makes no difference once bDisable is set.
    SetDisabled(cell.pDecBtn[0], bDisable || bDecDisabled);
    for (int k = 0; k < 7; ++k) {
        SetDisabled(cell.pCountLabel[k], bDisable);
        SetDisabled(cell.pSizeRadio[k], bDisable);
    }
}

void CKVWorkImageDlg5::UpdateYMCDButtons(int iCell, bool bDisableAll, int iValue)
{
    if (iCell < 0 || iCell >= m_listCellWidgets.size())
        return;
    const MINILAB_CELL_WIDGETS& cell = m_listCellWidgets.at(iCell);
    // Channel ch uses the button pair ch + 1, since pair 0 belongs to the copies. iValue counts
    // only for the checked radio; the others are read from their own text, so SetChannelTexts has
    // to run before this method.
    for (int ch = 0; ch < 4; ++ch) {
        QRadioButton* pRadio = cell.pYMCDRadio[ch];
        QPushButton* pAdd = cell.pAddBtn[ch + 1];
        QPushButton* pDec = cell.pDecBtn[ch + 1];
        SetDisabled(pRadio, bDisableAll);
        if (bDisableAll) {
            SetDisabled(pAdd, true);
            SetDisabled(pDec, true);
            continue;
        }
        // Every pair follows its own channel's value, so a locked picture
        // painted before leaves nothing behind.
        const int v = pRadio->isChecked() ? iValue : pRadio->text().toInt();
        // Plus goes off from 100 upward and minus from -100 downward. At 99 plus still works, so
        // 100 can be reached, and at 100 minus still works, so the way back stays open.
        SetDisabled(pAdd, v > 99);
        SetDisabled(pDec, v < -99);
    }
}

void CKVWorkImageDlg5::LayoutCellControls(int iCell, int x, int y, int w, int h, QWidget* pParent)
{
    if (iCell < 0 || iCell >= m_listCellWidgets.size())
        return;
    const MINILAB_CELL_WIDGETS& cell = m_listCellWidgets.at(iCell);
    const int S = m_iMontMarginW;
    const int B = m_iMontMarginH;
    // A work that prints several sizes shows their radios one below the
    // other (at one place they would cover each other); the copies buttons
    // follow the last of them.
    const MINILAB_WORK_INFO* pWork = CurrentWork();
    // row[k] is the number of ordered sizes before slot k. With slots 0 and 3 ordered, slot 0 gets
    // row 0, slot 3 gets row 1 and iRows ends as 2. Slots that are not ordered get a place too; it
    // does not matter, as the painters keep them hidden.
    int row[7] = {};
    int iRows = 0;
    for (int k = 0; k < 7; ++k) {
        row[k] = iRows;
        if (pWork && pWork->boSize[k])
            ++iRows;
    }
    // With no ordered size the copies buttons take the place of the first row instead of moving
    // one row up.
    const int iLast = iRows > 0 ? iRows - 1 : 0;
    // The two branches are separate sets of fixed measures, so a control added to one needs its
    // place in the other as well. In both, the right margin S holds the sizes and copies, and the
    // channels run along the lower edge.
    if (m_iScreenWidth < 1680) {
        // The rows move closer together when the cell is low. With three sizes, h = 200 gives
        // min(32, 140 / 3 = 46) = 32, and h = 120 gives 60 / 3 = 20. A single size needs no step.
        const int step = iRows > 1 ? std::min(32, (h - 60) / iRows) : 0;
        for (int k = 0; k < 7; ++k) {
            PlaceAt(cell.pSizeRadio[k], pParent, x + w - S + 3, y + row[k] * step, 40, 17);
            PlaceAt(cell.pCountLabel[k], pParent, x + w - S + 3, y + 15 + row[k] * step, 40, 17);
        }
        // The copies buttons sit 30 below the top of the last row, clear of its radio and of the
        // count label that starts 15 below the radio.
        PlaceAt(cell.pDecBtn[0], pParent, x + w - S + 3, y + 30 + iLast * step, 20, 20);
        PlaceAt(cell.pAddBtn[0], pParent, x + w - S + 23, y + 30 + iLast * step, 20, 20);
        for (int ch = 0; ch < 4; ++ch) {
            PlaceAt(cell.pDecBtn[ch + 1], pParent, x + 45 * ch, y + h - 16, 20, 20);
            PlaceAt(cell.pAddBtn[ch + 1], pParent, x + 45 * ch + 20, y + h - 16, 20, 20);
            PlaceAt(cell.pYMCDLabel[ch], pParent, x - S, y + 45 * ch, 37, 20);
            PlaceAt(cell.pYMCDRadio[ch], pParent, x + 45 * ch, y + h, 40, 20);
        }
        PlaceAt(cell.pEditBtn, pParent, x + 190, y + h - 10, 55, 30);
    } else {
        // The same rule with larger controls: four sizes in h = 300 give min(60, 200 / 4) = 50, so
        // the rows are 50 apart.
        const int step = iRows > 1 ? std::min(60, (h - 100) / iRows) : 0;
        for (int k = 0; k < 7; ++k) {
            PlaceAt(cell.pSizeRadio[k], pParent, x + w - S + 3, y + row[k] * step, 70, 30);
            PlaceAt(cell.pCountLabel[k], pParent, x + w - S + 3, y + 30 + row[k] * step, 70, 30);
        }
        PlaceAt(cell.pDecBtn[0], pParent, x + w - S + 3, y + 60 + iLast * step, 35, 35);
        PlaceAt(cell.pAddBtn[0], pParent, x + w - S + 38, y + 60 + iLast * step, 35, 35);
        for (int ch = 0; ch < 4; ++ch) {
            PlaceAt(cell.pDecBtn[ch + 1], pParent, x + 80 * ch, y + h - B / 2, 35, 35);
            PlaceAt(cell.pAddBtn[ch + 1], pParent, x + 80 * ch + 35, y + h - B / 2, 35, 35);
            PlaceAt(cell.pYMCDRadio[ch], pParent, x + 80 * ch, y + h - B / 2 + 35, 70, 30);
        }
        PlaceAt(cell.pEditBtn, pParent, x + 320, y + h - B / 2 + 8, 80, 43);
    }
    // This comes after the button has been placed because it takes the button's new size. rect()
    // starts at 0,0, so the label is laid out in the button's own coordinates.
    if (cell.pEditBtn && cell.pEditLabel && cell.pEditLabel->geometry() != cell.pEditBtn->rect())
        cell.pEditLabel->setGeometry(cell.pEditBtn->rect());
}

void CKVWorkImageDlg5::DrawCellThumbnail(QPainter* p, int iItemIndex, int w, int h, int* pX, int* pY, int* pW,
                                         int* pH, const QPixmap* pThumb, float fShownTurn)
{
    // The margins hold the controls, so the picture is fitted into what is left of the cell: a
    // cell of 300 by 260 with margins of 80 and 60 leaves 220 by 200.
    const int S = m_iMontMarginW;
    const int B = m_iMontMarginH;
    const int aw = w - S;
    const int ah = h > 0 ? h - B : h;
    QRect fit;
    if (pThumb && !pThumb->isNull()) {
        fit = FitIntoArea(aw, ah, pThumb->width(), pThumb->height());
        if (p && !fit.isEmpty())
            p->drawPixmap(fit, *pThumb);
    } else {
        // Nothing to show yet: a light grey box where the picture goes.
        fit = QRect(0, 0, aw, ah);
        if (p && aw > 0 && ah > 0)
            p->fillRect(fit, QColor(230, 230, 230));
    }
    // The place of the picture goes back in cell coordinates; the painters need it to lay the
    // print frame over the picture. Each pointer may be null.
    if (pX)
        *pX = fit.x();
    if (pY)
        *pY = fit.y();
    if (pW)
        *pW = fit.width();
    if (pH)
        *pH = fit.height();
    // Without a painter the method only measures: the place has been returned by now and nothing
    // is drawn.
    if (!p)
        return;
    MINILAB_WORK_INFO* pWork = CurrentWork();
    CKvListItem5* pList = pWork ? pWork->pItemList : nullptr;
    // Stays an invalid QVariant without a list; toBool() is then false and the cell gets the thin
    // grey frame.
    QVariant selected;
    if (pList)
        pList->GetItemAttribute(iItemIndex, ITEM_ATTRI_SELECT, &selected);
    p->save();
    p->setBrush(Qt::NoBrush);
    if (selected.toBool()) {
        p->setPen(QPen(QColor(255, 128, 0), 4));
        p->drawRoundedRect(QRectF(-1, -1, w + 2 - S, h - 17), 3, 3, Qt::AbsoluteSize);
    } else {
        p->setPen(QPen(QColor(240, 240, 240), 1));
        p->drawRoundedRect(QRectF(-1, -1, w + 2 - S, h + 27), 3, 3, Qt::AbsoluteSize);
    }
    if (pList) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        p->setFont(font);
        p->setPen(Qt::black);
        QVariant path;
        pList->GetItemAttribute(iItemIndex, ITEM_ATTRI_PATH, &path);
        const int iCode = pWork->iPaperCode;
        // For these paper codes the file name starts further left, at two fifths of the width
        // instead of half: 80 instead of 100 in a cell 200 wide.
        const bool bShortCode = (iCode >= 1 && iCode <= 4) || iCode == 14 || iCode == 23;
        p->drawText(bShortCode ? 2 * w / 5 : w / 2, -3, CellCaptionName(path.toString()));
        int iw = 0;
        int ih = 0;
        pList->GetItemImageSize(iItemIndex, &iw, &ih, false);
        // The size as the picture prints: the item's angle above, then the
        // quarter turns of the shown size's placement (the turn buttons of
        // this dialog and of the edit dialog).
        if (std::abs(std::lround(double(fShownTurn) / 90.0)) % 2 == 1)
            std::swap(iw, ih);
        // With fShownTurn 270 the quotient is 3, an odd number of quarter turns, so a picture of
        // 3000 by 2000 reads "2000 X 3000"; 180 leaves it as it is. Rounding lets 88 degrees count
        // as one quarter turn. The baseline at -3 puts the captions above the picture area.
        p->drawText(0, -3, QString::asprintf("%i X %i", iw, ih));
        if (iCode == 17) {
            const QSize print = PrintPixelSize(iw, ih, 17);
            // The longer side counts, and the division drops the rest: 5400 gives 18 and the
            // caption "(6X18')", while 5399 gives 17.
            const int iLength = std::max(print.width(), print.height()) / 300;
            p->drawText(70, -3, Translate(QStringLiteral("Print Size:")) + QString::asprintf("(6X%i')", iLength));
        }
    }
    p->restore();
}

QImage CKVWorkImageDlg5::LoadScaledImage(const QString& strPath, int iMaxSide)
{
    QImageReader reader(strPath);
    // Asks for the size without decoding the picture, so that the scaled size can be set before
    // the read. If the reader cannot tell the size, the result is a null image.
    const QSize size = reader.size();
    if (!size.isValid())
        return QImage();
    const int w = size.width();
    const int h = size.height();
    QSize read = size;
    // A limit of 0 reads the picture at full size, and a picture within the limit is not enlarged.
    // With a limit of 400, 4000 by 3000 becomes 400 by 300 and 3000 by 4000 becomes 300 by 400; a
    // square takes the second branch and becomes 400 by 400.
    if (iMaxSide != 0 && std::max(w, h) > iMaxSide) {
        if (h < w)
            read = QSize(iMaxSide, iMaxSide * h / w);
        else
            read = QSize(iMaxSide * w / h, iMaxSide);
    }
    // Has to come before read(): the reader then delivers the small image itself, and formats that
    // can decode at reduced size save time and memory.
    reader.setScaledSize(read);
    reader.setQuality(49);
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

QImage CKVWorkImageDlg5::PagePictureOf(MINILAB_WORK_INFO* pWork, int iItemIndex)
{
    CKvListItem5* pList = pWork->pItemList;
    QVariant path;
    QVariant rotate;
    pList->GetItemAttribute(iItemIndex, ITEM_ATTRI_PATH, &path);
    pList->GetItemAttribute(iItemIndex, ITEM_ATTRI_ROTATE, &rotate);
    // The table is keyed by item index alone, and the same index means another picture in another
    // work, so a change of work empties it.
    if (m_pPagePicturesWork != pWork) {
        m_pagePictures.clear();
        m_pPagePicturesWork = pWork;
    }
    const bool bMirror = ItemReadsMirrored(pList, iItemIndex);
    auto it = m_pagePictures.find(iItemIndex);
    // Path, turn and mirroring all shape the stored image, so each of them has to match. The
    // returned QImage shares its data with the stored one and keeps its cacheKey(), which
    // CellRenderKey relies on to recognise an unchanged picture.
    if (it != m_pagePictures.end() && it->strPath == path.toString() && it->iRotate == rotate.toInt() &&
        it->bMirror == bMirror)
        return it->image;
    // Only the pictures of the current page are kept.
    KeepPageOnly(m_pagePictures, iItemIndex, m_iCellCount);
    ++m_iPictureFileReads;
    QImage image = LoadScaledImage(path.toString(), 400);
    kvpictures::FramePicture(image, bMirror, rotate.toInt());
    // An image that could not be read is stored as well, so a bad file is not opened again at each
    // repaint while its page and its settings stay the same.
    m_pagePictures.insert(iItemIndex, PagePicture{path.toString(), rotate.toInt(), image, bMirror});
    return image;
}

QByteArray CKVWorkImageDlg5::CellRenderKey(MINILAB_WORK_INFO* pWork, int iItemIndex, qint64 llPictureKey,
                                           int iRenderClass, int iw, int ih, const QSize& print,
                                           const QString& strPreview, const MINILAB_IMAGE_INFO* pRecord) const
{
    // The item's own print size is asked for only when the work has templates; otherwise an empty
    // QSize stands in the key.
    const QSize itemPrint = pWork->lstFunTemplates.isEmpty() ? QSize() : pWork->pItemList->GetItemPrintSize(iItemIndex);
    // Whatever changes the composed picture has to be part of this key, or the cell goes on
    // showing the old composition. The entries are all qint64, so the bytes compared contain no
    // padding. Whether the template files exist is included too, so a file that appears or
    // disappears leads to a new composition.
    const qint64 numbers[] = {llPictureKey,
                              m_iThumbWidth,
                              m_iThumbHeight,
                              iRenderClass,
                              iw,
                              ih,
                              print.width(),
                              print.height(),
                              pWork->iPaperCode,
                              pWork->iPrintWidth,
                              pWork->iPrintHeight,
                              itemPrint.width(),
                              itemPrint.height(),
                              QFileInfo(strPreview).isFile() ? 1 : 0,
                              pWork->strIDTemplate.isEmpty() ? 0 : (QFileInfo(pWork->strIDTemplate).isFile() ? 2 : 1)};
    QByteArray key(reinterpret_cast<const char*>(numbers), sizeof(numbers));
    key += strPreview.toUtf8();
    // The zero byte separates the two paths; without it "ab" followed by "c" and "a" followed by
    // "bc" would give the same key.
    key += '\0';
    key += pWork->strIDTemplate.toUtf8();
    key += '\0';
    key += ItemCompositionKey(pRecord);
    return key;
}

CKVWorkImageDlg5::CellRender* CKVWorkImageDlg5::KeptCellRender(MINILAB_WORK_INFO* pWork, int iItemIndex,
                                                              const QByteArray& key)
{
    // As with the page pictures, the table is keyed by item index and holds one work at a time.
    if (m_pCellRendersWork != pWork) {
        m_cellRenders.clear();
        m_pCellRendersWork = pWork;
    }
    auto it = m_cellRenders.find(iItemIndex);
    // The pointer leads into the table and is good only until the table changes, so DrawFileItem
    // copies what it needs at once. Null means that the cell has to be composed.
    return it != m_cellRenders.end() && it->key == key ? &*it : nullptr;
}

void CKVWorkImageDlg5::KeepCellRender(int iItemIndex, const CellRender& render)
{
    // Only the cells of the page being painted are kept.
    KeepPageOnly(m_cellRenders, iItemIndex, m_iCellCount);
    // Replaces the item's earlier composition, so each item has at most one entry.
    m_cellRenders.insert(iItemIndex, render);
}

void CKVWorkImageDlg5::OnDrawItem(P_CUSTOM_ITEM_DRAW_INFO pCustomDrawInfo)
{
    if (!pCustomDrawInfo)
        return;
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !pWork->pItemList)
        return;
    // The list's minimum resolution follows the work's prints: a picture
    // below it is too small for every one of them.
    const QSize least = WorkMinimumResolution(pWork, m_pDlgInfo ? m_pDlgInfo->dResolutionFactor : 0.5);
    // Set at each paint, so a change of the ordered sizes takes effect with the next drawing.
    // Without dialog settings the factor is 0.5.
    pWork->pItemList->SetMinResolution(least.width(), least.height());
    // A work with a kiosk name is a kiosk order. Both painters use the current work and its list
    // without testing them again, so they must be entered through the checks above.
    if (pWork->strKioskName.isEmpty())
        DrawFileItem(pCustomDrawInfo);
    else
        DrawKioskItem(pCustomDrawInfo);
}

// Paints one cell of a work loaded from files. The order matters: the record is rescaled before
// the key is built from it, the picture is drawn before the frame is moved onto it, and the
// controls are placed before they are shown, filled and enabled.
void CKVWorkImageDlg5::DrawFileItem(P_CUSTOM_ITEM_DRAW_INFO pInfo)
{
    // 1
    QPainter* painter = pInfo->pPainter;
    const int item = pInfo->iItemIndex;
    if (!painter || pInfo->iWidth <= 0 || pInfo->iHeight <= 0 || item < 0 || m_iCellCount <= 0)
        return;
    MINILAB_WORK_INFO* pWork = CurrentWork();
    CKvListItem5* pList = pWork->pItemList;
    // Cells are reused from page to page: with 9 cells, item 14 is painted in cell 5.
    const int cell = item % m_iCellCount;
    if (cell >= m_listCellWidgets.size())
        return;
    MINILAB_CELL_WIDGETS& widgets = m_listCellWidgets[cell];
    // 2
    const bool bMatte = m_pPaperFinishBtn && m_pPaperFinishBtn->isChecked();
    // 3
    int iw = 0;
    int ih = 0;
    pList->GetItemImageSize(item, &iw, &ih, false);
    // 4: the picture is converted only when the cell is composed anew.
    QImage picture;
    QPixmap thumb;
    // Paper codes 1 to 4 use the list's own thumbnail; the others read the picture from its file
    // through PagePictureOf.
    const bool bThumbWork = pWork->iPaperCode >= 1 && pWork->iPaperCode <= 4;
    if (bThumbWork)
        thumb = pList->GetItemThumb(item);
    else
        picture = PagePictureOf(pWork, item);
    const bool bPicture = bThumbWork ? !thumb.isNull() : !picture.isNull();
    // 5
    if (m_pMonScene)
        m_pMonScene->ChangeMontWidthHeight(m_iThumbWidth, m_iThumbHeight, 0, 0, true, 0);
    // 6
    QButtonGroup* pSizeGroup = m_listSizeGroup.value(cell);
    const int id = pSizeGroup ? pSizeGroup->checkedId() : -1;
    // The id modulo 7 is the size class, so id 16 means class 2. With no radio checked the class
    // is -1, and the cell is composed and counted as class 6.
    const int iClass = id >= 0 ? id % 7 : -1;
    QPen pen(QColor(0, 255, 0), 1, Qt::DashDotLine);
    // 7
    MINILAB_IMAGE_INFO defaultRecord;
    // GetItemImageInfo may point pRecord at another record or set it to null; the default record
    // is the fallback for both the drawing and the controls. It is cleared at the end, so no
    // return may be added between here and there.
    InitImageProcessParam(&defaultRecord);
    MINILAB_IMAGE_INFO* pRecord = &defaultRecord;
    GetItemImageInfo(&pRecord, pWork, item, EditCopiesOf(pWork));
    if (!pRecord)
        pRecord = &defaultRecord;
    // 8 - 11
    QRectF R;
    bool bNoCopies = false;
    bool bLowResolution = false;
    QPixmap Q;
    if (bPicture) {
        const WorkSizeClassInfo& sizeClass = WorkSizeClass(iClass);
        const int iRenderClass = iClass >= 0 ? iClass : 6;
        const QString strPreview =
            SmallPrintPath(GetItemTemplatePath(pWork, item), QString::fromLatin1(sizeClass.pszKey));
        pen.setColor(sizeClass.colour);
        if (iClass >= 0)
            bNoCopies = (bMatte ? pRecord->iMattePrintCount[iClass] : pRecord->iPrintCount[iClass]) == 0;
        else
            bNoCopies = (bMatte ? pRecord->iMattePrintCount[6] : pRecord->iPrintCount[6]) == 0;
        const QSize print = PrintSizeOfClass(pWork, item, iRenderClass);
        // R has two roles: it goes into RenderItemImage with the print size in its x and y and no
        // extent, and afterwards it is used as the frame of the paper on the composed picture.
        R = QRectF(print.width(), print.height(), 0, 0);
        // The size is passed as a bit: class 2 is 1 << 2 = 4, and no class is 64, the bit of class
        // 6. This comes before the key, so the key describes the record at thumbnail scale.
        RescaleImageRecord(pRecord, m_iThumbWidth, m_iThumbHeight, iClass >= 0 ? 1 << iClass : 64);
        if (m_pMonScene) {
            // The pool repaints every cell of the page for a change of one:
            // a cell whose picture, sizes, frame and record are as when it
            // was last composed shows that composition again.
            const QByteArray key = CellRenderKey(pWork, item, bThumbWork ? thumb.cacheKey() : picture.cacheKey(),
                                                 iRenderClass, iw, ih, print, strPreview, pRecord);
            CellRender* pKept = KeptCellRender(pWork, item, key);
            // A kept composition brings its frame and its resolution result along, as neither can
            // be worked out here without composing the picture in the scene again.
            if (pKept) {
                R = pKept->paper;
                Q = pKept->picture;
                bLowResolution = pKept->bLowResolution;
            } else {
                if (bThumbWork)
                    picture = thumb.toImage();
                ++m_iCellComposes;
                m_pMonScene->CreateImageFromQImage(nullptr, &picture, 4, 0, 0, 0.0f, 0x3F, QString(), 0);
                const QImage composed = RenderItemImage(m_pMonScene, pRecord, iw, ih, strPreview, &R, pWork,
                                                        item, nullptr, -1, iRenderClass);
                if (!composed.isNull())
                    Q = QPixmap::fromImage(composed);
                // The resolution test of the edit dialog, on the frame the
                // cell shows over the picture it composed.
                bLowResolution = IsLowResolution(m_pDlgInfo ? m_pDlgInfo->dResolutionFactor : 0.5, m_pMonScene, R,
                                                 pWork, item, 1 << iRenderClass, bMatte);
                // Stored even when the composition gave no image. The default picture is put in
                // later and so never gets into the table.
                KeepCellRender(item, CellRender{key, Q, R, bLowResolution});
            }
        } else {
            R = QRectF();
        }
    }
    // 12, 13
    if (Q.isNull() && !m_pixDefault.isNull())
        Q = m_pixDefault;
    // Filled by DrawCellThumbnail with the place of the picture; the frame below is shifted by X0
    // and Y0.
    int X0 = 0;
    int Y0 = 0;
    int W0 = 0;
    int H0 = 0;
    const int iShownClass = iClass >= 0 ? iClass : 6;
    DrawCellThumbnail(painter, item, pInfo->iWidth, pInfo->iHeight, &X0, &Y0, &W0, &H0, &Q,
                      pRecord->stImageRegion[iShownClass].fAngle);
    // 14
    LayoutCellControls(cell, RoundHalfUp(pInfo->fPosX), RoundHalfUp(pInfo->fPosY), pInfo->iWidth, pInfo->iHeight,
                       pInfo->pOwner);
    // 15, 16
    bool bAnySize = false;
    for (int j = 0; j < 7; ++j) {
        SetTextIfChanged(widgets.pCountLabel[j],
                         QString::number(bMatte ? pRecord->iMattePrintCount[j] : pRecord->iPrintCount[j]));
        SetShown(widgets.pCountLabel[j], pWork->boSize[j]);
        SetShown(widgets.pSizeRadio[j], pWork->boSize[j]);
        bAnySize = bAnySize || pWork->boSize[j];
    }
    // Without an ordered size there are no copies to change, so both buttons go.
    SetShown(widgets.pAddBtn[0], bAnySize);
    SetShown(widgets.pDecBtn[0], bAnySize);
    // 17
    SetChannelTexts(widgets, pRecord);
    // 18
    ShowYMCDControls(cell, true);
    // 19
    if (pRecord->bPass) {
        // A passed picture is locked as a whole: copies, sizes and channels.
        SetCountControlsDisabled(cell, true, false);
        UpdateYMCDButtons(cell, true, 0);
    } else {
        SetCountControlsDisabled(cell, false, bNoCopies);
        QButtonGroup* pYMCD = m_listYMCDGroup.value(cell);
        // SetChannelTexts has just run, so the text of the checked radio is the value from the
        // record.
        const int iValue = pYMCD && pYMCD->checkedButton() ? pYMCD->checkedButton()->text().toInt() : 0;
        UpdateYMCDButtons(cell, IsLightEnhanceLocked(pRecord), iValue);
    }
    // 20
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Moves the frame from the composed picture into the cell. The 1 comes off because drawRect
    // with a pen one pixel wide covers one pixel more than the given width and height.
    R = QRectF(R.x() + X0, R.y() + Y0, R.width() - 1, R.height() - 1);
    DrawExcludedRegion(painter, QRectF(X0, Y0, m_iThumbWidth, m_iThumbHeight), R, QColor(200, 200, 200, 200));
    painter->drawRect(R);
    DrawTemplateLines(painter, QColor(0, 255, 0), R.topLeft(), QRectF(-1, -1, R.width() - 2, R.height() - 2), pWork,
                      item, bMatte);
    painter->restore();
    // 21: Zoom In follows the picture it acts on, not the cell painted last.
    if (m_pZoomInBtn && m_pImgPool) {
        // One look at the selection (a pass over the whole list).
        const int iSelected = m_pImgPool->GetSelItemCnt();
        // Several selected pictures switch Zoom In off whichever cell is painted. A single one
        // decides only while its own cell is painted, by the shorter side of the frame; as that
        // side is already 1 smaller, 25 pixels count as 24 and switch it off, while 26 leave it
        // on.
        if (iSelected > 1)
            SetDisabled(m_pZoomInBtn, true);
        else if (iSelected == 1 && m_pImgPool->GetCrrntSelIndex(0) == item)
            SetDisabled(m_pZoomInBtn, std::min(R.width(), R.height()) < 25);
    }
    // 22
    if (pRecord->bPass && !m_pixPass.isNull())
        painter->drawPixmap((pInfo->iWidth - m_iMontMarginW - m_pixPass.width()) / 2,
                            (pInfo->iHeight - m_iMontMarginH - m_pixPass.height()) / 2, m_pixPass);
    // Drawn after the pass mark, so it lies on top where the two meet.
    DrawPoorMark(painter, item, bLowResolution);
    // 23
    ClearImageRecord(&defaultRecord);
}

void CKVWorkImageDlg5::SetFunctionButtonsDisabled(bool bDisabled)
{
    for (int k = 0; k < 9; ++k) {
        if (!m_pFunctionBtn[k] || !m_pDlgInfo)
            continue;
        // Only buttons with codes 4 to 31 are switched; the others keep their state, as does each
        // button while there are no dialog settings.
        const int iCode = m_pDlgInfo->functionButton[k].iIndex;
        if (iCode >= 4 && iCode <= 31)
            SetDisabled(m_pFunctionBtn[k], bDisabled);
    }
}

// Paints one cell of a kiosk order. The preview is made first, because composing it may change the
// item's record; the record is then copied, and the frame, copies and channel values come from
// that copy.
void CKVWorkImageDlg5::DrawKioskItem(P_CUSTOM_ITEM_DRAW_INFO pInfo)
{
    // 1, 2
    QPainter* painter = pInfo->pPainter;
    const int item = pInfo->iItemIndex;
    if (!painter || pInfo->iWidth <= 0 || pInfo->iHeight <= 0 || item < 0 || m_iCellCount <= 0)
        return;
    MINILAB_WORK_INFO* pWork = CurrentWork();
    CKvListItem5* pList = pWork->pItemList;
    const int cell = item % m_iCellCount;
    if (cell >= m_listCellWidgets.size())
        return;
    MINILAB_CELL_WIDGETS& widgets = m_listCellWidgets[cell];
    const bool bMatte = m_pPaperFinishBtn && m_pPaperFinishBtn->isChecked();
    // 3, 4
    const QPixmap thumb = pList->GetItemThumb(item);
    QPixmap picture;
    if (m_pMonScene)
        m_pMonScene->ChangeMontWidthHeight(m_iThumbWidth, m_iThumbHeight, 0, 0, true, 3);
    // 5
    MINILAB_IMAGE_INFO defaultRecord;
    InitImageProcessParam(&defaultRecord);
    MINILAB_IMAGE_INFO* pRecord = &defaultRecord;
    GetItemImageInfo(&pRecord, pWork, item, EditCopiesOf(pWork));
    if (!pRecord)
        pRecord = &defaultRecord;
    // 6, 7
    if (!thumb.isNull() && m_pMonScene) {
        const QImage preview = RenderItemPreview(m_pMonScene, m_iThumbWidth, m_iThumbHeight, pWork, item, false,
                                                 m_pTextDoc, -1, QImage());
        // A failed preview leaves the picture null, and the default picture takes its place
        // further down.
        if (!preview.isNull())
            picture = QPixmap::fromImage(preview);
    }
    // Taken before the default picture is put in, so the frame is scaled and the resolution tested
    // only for a real preview. previewSize is taken early for the same reason.
    const bool bPreview = !picture.isNull();
    // A preview composed from the order's scene file has the picture placed
    // as a layer of the scene; without one the preview is the picture
    // itself, and the frame lies on it.
    QVariant orderFile;
    const bool bScenePreview = bPreview &&
                               pList->GetItemUserData(item, ITEM_UDATA_ORDER_FILE, &orderFile) &&
                               IsKvsScenePath(orderFile.toString());
    const QSize previewSize = picture.size();
    if (picture.isNull() && !m_pixDefault.isNull())
        picture = m_pixDefault;
    // The rest of the cell shows a copy of the item's record as the preview
    // left it, taken while the reading thread's thumbnail callback is not
    // filling the record.
    KioskCellCopy shown;
    InitImageProcessParam(&shown.record);
    if (pRecord != &defaultRecord) {
        // Skipped when the item has no record of its own, as there is nothing to copy. If the copy
        // fails, the default record is shown, which also keeps the later code off the item's own
        // record.
        pList->ReadItemData(item, CopyKioskCellRecord, &shown);
        pRecord = shown.boCopied ? &shown.record : &defaultRecord;
    }
    // 8, 9
    int dx = 0;
    int dy = 0;
    int dw = 0;
    int dh = 0;
    DrawCellThumbnail(painter, item, pInfo->iWidth, pInfo->iHeight, &dx, &dy, &dw, &dh, &picture);
    // The frame is in the preview's pixels; a preview drawn at another size
    // (a picture without scene file is its thumbnail, smaller than a wide
    // screen's box) takes its frame along.
    const double fx = bPreview && picture.width() > 0 && dw > 0 ? double(dw) / picture.width() : 1.0;
    // A preview 200 wide that is drawn 300 wide gives a factor of 1.5, so a frame that starts at
    // 40 is drawn at 60 plus the picture's offset. Without a preview the factor is 1.
    const double fy = bPreview && picture.height() > 0 && dh > 0 ? double(dh) / picture.height() : 1.0;
    LayoutCellControls(cell, RoundHalfUp(pInfo->fPosX), RoundHalfUp(pInfo->fPosY), pInfo->iWidth, pInfo->iHeight,
                       pInfo->pOwner);
    for (int j = 0; j < 7; ++j) {
        // All sizes are hidden first because the cell shows just one of them, chosen below;
        // otherwise the size of a picture painted here before could remain.
        SetShown(widgets.pCountLabel[j], false);
        SetShown(widgets.pSizeRadio[j], false);
    }
    // 10, 11: the first ordered class with a frame.
    QPen pen(QColor(0, 255, 0, 255), 1, Qt::DashDotLine);
    int k = -1;
    for (int j = 0; j < 7 && k < 0; ++j) {
        // Both sides must be above zero. If no class has such a frame, k stays -1, and the cell
        // has no frame and no copies controls.
        const QRectF& frame = CropRect(*pRecord, j);
        if (frame.width() > 0 && frame.height() > 0)
            k = j;
    }
    bool bNoCopies = false;
    bool bLowResolution = false;
    if (k >= 0) {
        // The cell's own print: the part of the picture its size prints,
        // measured as the file cells and the edit dialog measure it.
        const double dFactor = m_pDlgInfo ? m_pDlgInfo->dResolutionFactor : 0.5;
        const QRectF printed = KioskPrintedPart(CropRect(*pRecord, k), k);
        // A scene preview is measured on the scene that has just composed it, so nothing else may
        // be composed there in between. A plain preview is measured by its own pixel size, and
        // without a preview no resolution is tested.
        if (bScenePreview)
            bLowResolution = IsLowResolution(dFactor, m_pMonScene, printed, pWork, item, 1 << k, bMatte);
        else if (bPreview)
            bLowResolution = IsLowResolutionOnLayer(dFactor, QSizeF(previewSize), printed, pWork, item, 1 << k, bMatte);
        if (k == 0)
            pen.setColor(QColor(45, 177, 249));
        const int iCopies = bMatte ? pRecord->iMattePrintCount[k] : pRecord->iPrintCount[k];
        // Zero copies disable the minus button through SetCountControlsDisabled below.
        bNoCopies = iCopies == 0;
        SetTextIfChanged(widgets.pCountLabel[k], QString::number(iCopies));
        SetShown(widgets.pCountLabel[k], true);
        SetShown(widgets.pSizeRadio[k], true);
        if (!widgets.pSizeRadio[k]->isChecked())
            widgets.pSizeRadio[k]->setChecked(true);
    }
    SetShown(widgets.pAddBtn[0], k >= 0);
    SetShown(widgets.pDecBtn[0], k >= 0);
    // 12 - 14
    SetChannelTexts(widgets, pRecord);
    // The light enhancement locks only the channels; the copies stay changeable unless the picture
    // is passed.
    const bool bLocked = pRecord->bPass || IsLightEnhanceLocked(pRecord);
    QButtonGroup* pYMCD = m_listYMCDGroup.value(cell);
    const int iValue = pYMCD && pYMCD->checkedButton() ? pYMCD->checkedButton()->text().toInt() : 0;
    // 15: the function buttons follow only the picture they act on.
    SetCountControlsDisabled(cell, pRecord->bPass, bNoCopies);
    UpdateYMCDButtons(cell, bLocked, iValue);
    if (IsCurrentItem(item))
        SetFunctionButtonsDisabled(pRecord->bPass);
    // 16
    QVariant sceneFile;
    // The channel controls appear when the order file entry is set at all. This is a wider test
    // than bScenePreview, which also needs a preview and a scene path.
    const bool bScene = pList->GetItemUserData(item, ITEM_UDATA_ORDER_FILE, &sceneFile) && sceneFile.isValid();
    ShowYMCDControls(cell, bScene);
    // 17
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (k >= 0) {
        // The part that prints: the unit takes the crop's width at its
        // page's proportions.
        const QRectF frame = KioskPrintedPart(CropRect(*pRecord, k), k);
        // Scaled first and shifted second, since the offsets are already in cell pixels. The 1
        // comes off last, for the width of the pen, and so is not scaled.
        painter->drawRect(
            QRectF(frame.x() * fx + dx, frame.y() * fy + dy, frame.width() * fx - 1, frame.height() * fy - 1));
    }
    painter->restore();
    // 18
    if (pRecord->bPass && !m_pixPass.isNull())
        painter->drawPixmap((pInfo->iWidth - m_iMontMarginW - m_pixPass.width()) / 2,
                            (pInfo->iHeight - m_iMontMarginH - m_pixPass.height()) / 2, m_pixPass);
    DrawPoorMark(painter, item, bLowResolution);
    // 19
    ClearImageRecord(&shown.record);
    // Both local records are cleared, as either may hold effect blocks. pRecord may point to one
    // of them, so nothing may read it after this.
    ClearImageRecord(&defaultRecord);
}

void CKVWorkImageDlg5::LoadPoorMark(const QString& strSkin)
{
    // Mark and place are reset first, so a skin whose file is absent or unreadable shows no mark
    // instead of the one from the skin before.
    m_pixPoorMark = QPixmap();
    m_ptPoorMark = QPoint();
    QFile file(strSkin + QStringLiteral("/ImgPool5.ini"));
    QDomDocument doc;
    // Despite its extension the file is parsed as XML; text that is not well formed ends the
    // loading here.
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return;
    const QDomElement section = doc.documentElement().firstChildElement(QStringLiteral("SkinThumbBK"));
    const QString strPicture = section.firstChildElement(QStringLiteral("PoorImageMark")).text().trimmed();
    const QString strPlace = section.firstChildElement(QStringLiteral("PoorImageMarkPos")).text();
    // Only a plain file name is accepted, so the picture comes from the skin folder itself. A name
    // with a slash or backslash leaves the mark null, and DrawPoorMark then draws nothing.
    if (!strPicture.isEmpty() && !strPicture.contains(QLatin1Char('/')) && !strPicture.contains(QLatin1Char('\\')))
        m_pixPoorMark.load(strSkin + QLatin1Char('/') + strPicture);
    // "xxxx,yyyy,...": the mark's top left corner in the cell.
    const QStringList lstNumbers = strPlace.split(QLatin1Char(','));
    // "12,34,5" gives the point 12,34 and ignores the rest. With fewer than two numbers the mark
    // stays at 0,0, and a part that is not a number counts as 0.
    if (lstNumbers.size() >= 2)
        m_ptPoorMark = QPoint(lstNumbers.at(0).trimmed().toInt(), lstNumbers.at(1).trimmed().toInt());
}

void CKVWorkImageDlg5::DrawPoorMark(QPainter* pPainter, int iItem, bool bLowResolution)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pPainter || m_pixPoorMark.isNull() || !pWork || !pWork->pItemList)
        return;
    // Starts as true, so an item for which the list supplies no value is not marked on that
    // account.
    QVariant good(true);
    pWork->pItemList->GetItemAttribute(iItem, ITEM_ATTRI_GOODRES, &good);
    // Either finding is enough: the painter's test of the printed part or the list's own verdict
    // on the picture.
    if (bLowResolution || !good.toBool())
        pPainter->drawPixmap(m_ptPoorMark, m_pixPoorMark);
}
