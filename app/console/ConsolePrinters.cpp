// The console's printer list: the all-printers entry, one entry per bound
// printer numbered by its printer slot, and the entries' pictures.

#include "CMainCtrlDialog.h"
#include "KVTool5.h"
#include "MinilabPrinterSlot.h"
#include "PaperCodes.h"

#include <QDomDocument>
#include <QFontMetrics>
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

QString RibbonName(int iRibbonType)
{
    switch (iRibbonType) {
    case 1: return QStringLiteral("4x6");
    case 2: return QStringLiteral("5x7");
    case 4: return QStringLiteral("6x8");
    case 8: return QStringLiteral("6x9");
    case 16: return QStringLiteral("8x10");
    case 32: return QStringLiteral("8x12");
    default: return QString();
    }
}

} // namespace

bool ConsoleTranslateDialog(QObject* pDialog, unsigned char bLanguage, const QString& strAppFolder,
                            const QString& strSection)
{
    if (!pDialog)
        return false;
    CKVTool5 tool;
    QDomDocument doc;
    tool.InitialTranslateDate(bLanguage, strAppFolder + QStringLiteral("/Translate"), QStringLiteral("Zelvio_Minilab"),
                              &doc);
    tool.TranslateAllItems(&doc, pDialog, strSection, QStringLiteral("Arial"), 12, 1.0f);
    return true;
}

void ConsolePaintPrinterStatus(QListWidgetItem* pItem, const MINILAB_PRINTER_INFO* pPrinter, QSize iconSize,
                               QSize pictureSize, const QString& strAppFolder, unsigned char bLanguage,
                               bool boDottedFrame)
{
    if (!pItem || !pPrinter)
        return;
    auto tr = [&](const char* pszText) {
        return CMainCtrlDialog::TranslateText(bLanguage, strAppFolder, QString::fromLatin1(pszText));
    };
    const QString strNoRibbon = tr("No ribbon type");
    QPixmap pixmap(iconSize);
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString strPicture = strAppFolder + (pPrinter->ulPrinterStatus == 0x80 ? QStringLiteral("/printerG.PNG")
                                                                                 : QStringLiteral("/printerN.PNG"));
    const QPixmap picture(strPicture);
    if (!picture.isNull())
        painter.drawPixmap(5, 20, picture.scaled(pictureSize.width() - 10, pictureSize.height(), Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation));
    painter.setPen(QColor(10, 10, 10));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int x = pictureSize.width() - 4;
    const int iTextWidth = iconSize.width() - (pictureSize.width() - 10);
    painter.drawText(x, 15, metrics.elidedText(pPrinter->strName, Qt::ElideRight, iTextWidth));
    QString strRibbon = RibbonName(pPrinter->iPaperBit);
    if (strRibbon.isEmpty())
        strRibbon = strNoRibbon;
    const QString strRibbonShown = metrics.elidedText(strRibbon, Qt::ElideRight, iTextWidth);
    painter.drawText(x, 50, strRibbonShown);
    painter.drawText(x, 90, tr("Ribbon:") + QString::number(pPrinter->ulRibbonCount));
    const QRect rcMark(pictureSize.width() - 37, 30, 20, 20);
    painter.setPen(QColor(10, 10, 10));
    if (pPrinter->boPaused) {
        painter.setBrush(QColor(240, 240, 100));
        painter.drawEllipse(rcMark);
        painter.setBrush(QColor(10, 10, 10));
        painter.drawRect(pictureSize.width() - 31, 35, 3, 10);
        painter.drawRect(pictureSize.width() - 25, 35, 3, 10);
    } else if (pPrinter->ulPrinterStatus != 0x80) {
        const bool bReady = pPrinter->ulPrinterStatus == 0 || pPrinter->ulPrinterStatus == 0x80000;
        painter.setBrush(bReady ? QColor(0, 210, 0) : QColor(210, 0, 0));
        painter.drawEllipse(rcMark);
    }
    if (boDottedFrame) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(80, 80, 80), 1, Qt::DotLine));
        painter.drawRect(0, 0, iconSize.width() - 2, iconSize.height() - 2);
    }
    painter.end();
    pItem->setIcon(EntryIcon(pixmap));
    QString strTip = QStringLiteral("%1: %2").arg(tr("Printer"), pPrinter->strName);
    if (strRibbonShown != strRibbon)
        strTip += QStringLiteral("\n\n%1").arg(strNoRibbon);
    if (pPrinter->ulPrinterStatus != 0 && pPrinter->ulPrinterStatus != 0x80)
        strTip += QStringLiteral("\n\n%1").arg(tr("Error Code:") + QString::number(pPrinter->ulPrinterStatus, 16));
    pItem->setToolTip(strTip);
    pItem->setData(Qt::UserRole + 1, QString::fromUtf16(pPrinter->kvPrinterInfo5.szSerial));
    pItem->setData(Qt::UserRole + 2, pPrinter->iPaperBit);
}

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
                ConsolePaintPrinterStatus(PrinterListWidget->item(PrinterListWidget->count() - 1), &it.value(),
                                          QSize(170, 100), QSize(65, 100), m_pConsoleData->strAppFolder,
                                          m_pConsoleData->bLanguage, false);
            break;
        }
    }
}

void CMainCtrlDialog::SelectAllPrintersItem() {}
