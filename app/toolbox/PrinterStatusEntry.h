#ifndef PRINTER_STATUS_ENTRY_H
#define PRINTER_STATUS_ENTRY_H

// A printer as an icon entry of a list: its picture (printer icon, name,
// loaded ribbon, ribbon count, status dot or pause sign), a selected picture
// with an orange frame, the tool tip with the translated error text, and the
// printer's serial number (Qt::UserRole + 1) and ribbon code
// (Qt::UserRole + 2), which the dialogs read back.

#include <QSize>
#include <QString>

#include <cstdint>

class QListWidgetItem;
struct MINILAB_PRINTER_INFO;

struct PRINTER_STATUS_TEXT
{
    uint32_t uiCode;
    const char* pszText;
};

// The printer status texts (English), searched in table order.
extern const PRINTER_STATUS_TEXT PrinterStatusTexts[];
extern const int PrinterStatusTextCount;
// The English text of a status code; null when the table lacks the code.
const char* FindPrinterStatusText(uint32_t uiCode);

// The ribbon's size name ("4x6" ... "8x12") of a paper-size bit; empty for
// any other value.
QString RibbonSizeName(int iRibbonType);

// Paints the entry of a printer. entrySize is the whole picture (the console
// uses 170 x 100), iconArea the printer icon's area (65 x 100); highlight
// adds a dotted outline. A null item is ignored.
void PaintPrinterStatus(QListWidgetItem* pItem, const MINILAB_PRINTER_INFO* pPrinter, QSize entrySize,
                        QSize iconArea, const QString& strProgramFolder, unsigned char bLanguage, bool bHighlight);

#endif
