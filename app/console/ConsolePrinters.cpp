// The console's printer list: the all-printers entry and one entry per bound
// printer, numbered by its printer slot.

#include "CMainCtrlDialog.h"
#include "MinilabPrinterSlot.h"
#include "PaperCodes.h"
#include "PrinterStatusEntry.h"

#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kFrameColour(247, 148, 28, 255);

// The selected look of a printer entry: the picture with an orange rounded
// frame.
QPixmap FramedCopy(const QPixmap& picture)
{
    QPixmap framed = picture;
    QPainter painter(&framed);
    painter.setPen(QPen(kFrameColour, 3));
    painter.drawRoundedRect(QRectF(1.0, 1.0, picture.width() - 3, picture.height() - 3), 4.0, 4.0, Qt::AbsoluteSize);
    return framed;
}

QIcon EntryIcon(const QPixmap& picture)
{
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
    icon.addPixmap(FramedCopy(picture), QIcon::Selected, QIcon::Off);
    return icon;
}

} // namespace

bool InsertPrinterItem(QListWidget* pList, int iPrinterIndex, QSize iconSize,
                       QHash<QString, MINILAB_PRINTER_INFO>* pPrinters, int iPaperGroup)
{
    if (!pList || !pPrinters)
        return false;
    const MINILAB_PRINTER_INFO* pFound = nullptr;
    for (auto it = pPrinters->cbegin(); it != pPrinters->cend(); ++it) {
        if (it->iPrinterIndex == iPrinterIndex) {
            pFound = &it.value();
            break;
        }
    }
    if (!pFound)
        return false;
    const int g = pFound->iPaperBit;
    if (iPaperGroup != 0 && !PaperCodesCompatible(g, iPaperGroup) && (g & iPaperGroup) == 0)
        return false;
    const int iRow = pList->count();
    auto* pItem = new QListWidgetItem();
    pList->insertItem(iRow, pItem);
    QPixmap picture(iconSize);
    picture.fill(QColor(0, 0, 0, 0));
    pItem->setData(Qt::DecorationRole, EntryIcon(picture));
    pItem->setData(Qt::UserRole, iPrinterIndex);
    pItem->setData(Qt::UserRole + 4, pList->count() - 1);
    return true;
}

void CMainCtrlDialog::AddAllPrintersItem()
{
    auto* pItem = new QListWidgetItem();
    PrinterListWidget->insertItem(PrinterListWidget->count(), pItem);
    pItem->setData(Qt::UserRole, -1);
    pItem->setSelected(true);
}

void CMainCtrlDialog::AddPrinterItems()
{
    QHash<QString, MINILAB_PRINTER_INFO>* pTable = m_pConsoleData->pPrinterTable;
    if (!pTable || !PrinterListWidget)
        return;
    // A printer's number is its printer slot, which the print road uses as
    // its index: the list is built in slot order (the loader binds slots
    // from the first on, so the number is also the list's entry count minus
    // one). Printers without a slot are not listed and keep the number -1.
    for (auto it = pTable->begin(); it != pTable->end(); ++it) {
        it->ulPrinterStatus = 0x80;
        if (it->iSlotIndex < 0 || it->iSlotIndex >= MINILAB_PRINTER_SLOTS)
            it->iPrinterIndex = -1;
    }
    for (int iSlot = 0; iSlot < MINILAB_PRINTER_SLOTS; ++iSlot) {
        for (auto it = pTable->begin(); it != pTable->end(); ++it) {
            if (it->iSlotIndex != iSlot)
                continue;
            const int iNumber = iSlot;
            it->iPrinterIndex = iNumber;
            if (InsertPrinterItem(PrinterListWidget, iNumber, QSize(170, 100), pTable, 0))
                PaintPrinterStatus(PrinterListWidget->item(PrinterListWidget->count() - 1), &it.value(),
                                          QSize(170, 100), QSize(65, 100), m_pConsoleData->strAppFolder,
                                          m_pConsoleData->bLanguage, false);
            break;
        }
    }
}

void CMainCtrlDialog::SelectAllPrintersItem() {}
