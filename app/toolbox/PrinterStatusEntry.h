#ifndef PRINTER_STATUS_ENTRY_H
#define PRINTER_STATUS_ENTRY_H

// A printer as an icon entry of a list: its picture (printer icon, name,
// loaded ribbon, ribbon count, status dot or pause sign), a selected picture
// with an orange frame, the tool tip with the translated error text, and the
// printer's serial number (Qt::UserRole + 1) and ribbon code
// (Qt::UserRole + 2), which the dialogs read back.

#include <QSize>
#include <QString>
#include <QtCore/qnamespace.h>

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

// The paper group of a printer's ribbon (1 4x6 ... 32 8x12) as its row of
// the printer table gives it: the row's ribbon type, else the largest of the
// row's paper sizes; a record without a row's values (neither) keeps its
// paper bit.
int PrinterRibbonGroup(const MINILAB_PRINTER_INFO& printer);
// The print sizes a printer offers, as paper groups ORed: the paper sizes of
// its row (3.5x5 has no group), else the sizes its ribbon prints (a 6x8
// ribbon also 4x6, a 6x9 ribbon also 6x8 and 4x6).
int PrinterOfferedSizes(const MINILAB_PRINTER_INFO& printer);

// The data role under which an entry carries the sizes its printer offers
// (PrinterOfferedSizes).
constexpr int kPrinterEntrySizesRole = Qt::UserRole + 5;

// Paints the entry of a printer. entrySize is the whole picture (the console
// uses 170 x 100), iconArea the printer icon's area (65 x 100); highlight
// adds a dotted outline. A null item is ignored. Beside the icon: the name
// (on two lines when one does not hold it), the ribbon of the printer's row
// and, once the print service has reported one, the ribbon's count of
// prints; the lines as drawn are the entry's accessible text (one per
// line). The entry carries the ribbon's paper group (Qt::UserRole + 2) and
// the offered sizes (kPrinterEntrySizesRole).
// A serial number given (strSerial not empty) is drawn below the ribbon as
// "S/N " and the number, and is a line of the accessible text and of the
// tool tip, so that printers of one name are told apart.
void PaintPrinterStatus(QListWidgetItem* pItem, const MINILAB_PRINTER_INFO* pPrinter, QSize entrySize,
                        QSize iconArea, const QString& strProgramFolder, unsigned char bLanguage, bool bHighlight,
                        const QString& strSerial = QString());

#endif
