/*
 * Turns a printer record into a list entry: pictures, tool tip, accessible text and data roles.
 * Size decoding comes first: the record's ribbon type, paper sizes and paper bit are reduced to
 * one set of bits, from 1 for 4x6 to 32 for 8x12, which the painter shows as text and stores on
 * the item. The painter draws a single picture, copies it into the icon for the normal state, then
 * adds a frame and copies it again for the selected state. Status codes choose icon file and dot,
 * and are looked up in a fixed table for the tool tip.
 */
#include "PrinterStatusEntry.h"

#include "MinilabPrinter.h"
#include "TranslateLookups.h"

#include <QDomDocument>
#include <QFontMetrics>
#include <QIcon>
#include <QListWidgetItem>
#include <QPainter>
#include <QPixmap>

// The printer status texts in table order (code, English message).
const PRINTER_STATUS_TEXT PrinterStatusTexts[] = {
    {0x13, "Write pointer is invalid."},
    {0x14, "Write Pipe is invalid."},
    {0x15, "WriteFile function error."},
    {0x16, "WriteFile time out."},
    {0x17, "Printer has no response."},
    {0x18, "Printer has no response."},
    {0x19, "Output data CRC error."},
    {0x1A, "Printer has no response."},
    {0x21, "Read header error."},
    {0x22, "Read length error."},
    {0x23, "Read pointer is invalid."},
    {0x24, "Read Pipe is invalid."},
    {0x25, "ReadFile function error."},
    {0x26, "ReadFile time out."},
    {0x27, "Printer has no response."},
    {0x28, "Printer has no response."},
    {0x29, "Printer response data CRC error."},
    {0x2A, "Printer has no response."},
    {0x42, "Read/Write pipe has been closed!"},
    {0x61, "Kernel error."},
    {0x274D, "Connection refused."},
    {0x80, "Printer is off-line!!"},
    {0x11000002, "Data format error!"},
    {0x11000003, "Not support to query paper box type."},
    {0x11000004, "The track data has wrong character."},
    {0x11000005, "Connect magnetic stripe encoding module fail!"},
    {0x11000006, "Encoding magnetic stripe fail!"},
    {0x11000007, "Memory is not enough!!"},
    {0x11000008, "System resource is insufficient to print this page."},
    {0x11000009, "No embeded magnetic encoding module."},
    {0x1100000C, "Print data is blank."},
    {0x1100000F, "Table is too old."},
    {0x11000020, "Create print job fail."},
    {0x11000021, "The printer is not supported."},
    {0x100FE, "Paper roll mismatch!"},
    {0x300FE, "Printing system encountered buffer under run."},
    {0x301FE, "Command sequence error."},
    {0x302FE, "Nand flash unformatted."},
    {0x303FE, "Nand flash space is not enough."},
    {0x304FE, "Heating parameter table incompatible."},
    {0x502FE, "Dust box needs cleaned."},
    {0x30001, "SRAM error!"},
    {0x30101, "Cutter error!"},
    {0x30201, "ADC error!"},
    {0x30301, "NVRAM R/W error!"},
    {0x30302, "Check sum error - SDRAM!"},
    {0x30402, "DSP code check sum error!"},
    {0x30501, "Cam TPH error!"},
    {0x30601, "Cam pinch error!"},
    {0x30701, "Firmware write error!"},
    {0x30502, "Nvram CRC error!"},
    {0x30602, "Check sum error - SRAM!"},
    {0x30702, "Check sum error - FLASH!"},
    {0x30802, "Check sum error - wrong firmware!"},
    {0x30901, "ADC error in slave printer!"},
    {0x30A01, "Cam Platen error in slave printer!"},
    {0x30B01, "Nvram R/W error in slave printer!"},
    {0x30C02, "Nvram CRC error in slave printer!"},
    {0x30D02, "Check sum error in slave printer - SDRAM!"},
    {0x30E02, "Check sum error in slave printer - SRAM!"},
    {0x30F02, "Check sum error in slave printer - FLASH!"},
    {0x31002, "Check sum error in slave printer - wrong firmware!"},
    {0x31101, "Communication error with slave printer!"},
    {0x31201, "Nand flash error."},
    {0x31302, "Cutter error."},
    {0x50001, "Cover open/Ribbon cassette door open!"},
    {0x50101, "Cover open/Ribbon cassette door open!"},
    {0x80004, "Ribbon missing!"},
    {0x80103, "Out of ribbon!"},
    {0x80104, "Out of ribbon!"},
    {0x80105, "Printing fails!!"},
    {0x802FE, "Ribbon error!"},
    {0x803FE, "Ribbon is not authenticated yet"},
    {0x80204, "Ribbon missing in slave printer!"},
    {0x80303, "Ribbon out in slave printer!"},
    {0x80007, "Ribbon is just inserted."},
    {0x80207, "Ribbon is just inserted in slave printer."},
    {0x804FE, "Ribbon IC R/W error."},
    {0x805FE, "Ribbon IC R/W error in slave printer."},
    {0x806FE, "Unsupported ribbon."},
    {0x807FE, "Unsupported ribbon in slave printer."},
    {0x808FE, "Unknown ribbon."},
    {0x809FE, "Unknown ribbon in slave printer."},
    {0x30000, "Paper Jam!"},
    {0x3000F, "Paper Jam!"},
    {0x30100, "Paper Jam in paper path of slave printer!"},
    {0x30200, "Paper Jam in paper path (01)."},
    {0x30300, "Paper Jam in paper path (02)."},
    {0x30400, "Paper Jam in paper path (03)."},
    {0x30500, "Paper Jam in paper path (04)."},
    {0x30600, "Paper Jam in paper path (05)."},
    {0x30700, "Paper Jam in paper path (06)."},
    {0x30800, "Paper Jam in paper path (07)."},
    {0x30900, "Paper Jam in paper path (08)."},
    {0x30A00, "Paper Jam in paper path (09)."},
    {0x8000, "Paper out or feeding error."},
    {0x10008000, "Paper out or paper low."},
    {0x8008, "Paper box missing!"},
    {0x8, "Paper box missing!"},
    {0x8010, "Paper roll mismatch!"},
    {0x80200, "Ribbon type mismatch!"},
    {0x7538, "Attention:"},
    {0x7539, "Printer is at Mobile Mode!"},
    {0x7540, "Printer is at Standalone Mode!"},
    {0x7542, "Firmware error."},
    {0x7543, "Firmware error."},
    {0x7544, "Firmware error."},
    {0x7545, "Firmware error."},
    {0x7546, "Firmware error."},
    {0x100, "0100 Cover open."},
    {0x101, "0101 Cover open fail."},
    {0x200, "0200 IC chip missing."},
    {0x201, "0201 Ribbon missing."},
    {0x202, "0202 Ribbon mismatch 01."},
    {0x203, "0203 Security check fail."},
    {0x204, "0204 Ribbon mismatch 02."},
    {0x205, "0205 Ribbon mismatch 03."},
    {0x300, "0300 Ribbon out 01."},
    {0x301, "0301 Ribbon out 02."},
    {0x302, "0302 Printing fail."},
    {0x303, "0303 Ribbon out."},
    {0x304, "0304 Ribbon out."},
    {0x305, "0305 Printing fail."},
    {0x306, "0306 Printing fail."},
    {0x307, "0307 Printing fail."},
    {0x308, "0308 Printing fail."},
    {0x400, "0400 Paper out 01."},
    {0x401, "0401 Paper out 02."},
    {0x402, "0402 Paper not ready."},
    {0x500, "0500 Paper jam 01."},
    {0x501, "0501 Paper jam 02."},
    {0x502, "0502 Paper jam 03."},
    {0x503, "0503 Paper jam 04."},
    {0x504, "0504 Paper jam 05."},
    {0x600, "0600 Paper mismatch."},
    {0x700, "0700 Cam error 01."},
    {0x800, "0800 Cam error 02."},
    {0x900, "0900 NVRAM error."},
    {0x1000, "1000 IC chip error."},
    {0x1200, "1200 ADC error."},
    {0x1300, "1300 FW check error."},
    {0x1500, "1500 Cutter error."},
    {0x1, "Processing data...."},
    {0x2, "Sending data...."},
    {0x3, "Printing...."},
    {0x4, "End page...."},
    {0x5, " "},
    {0x6, "Starting Job..."},
    {0xA1, "Sending YYY...."},
    {0xA2, "Sending MMM...."},
    {0xA3, "Sending CCC...."},
    {0xA4, "Sending OOO...."},
    {0xA5, "Sending KKK...."},
    {0xF0000001, "Environment temperature is too low."},
    {0xF0000002, "Environment temperature is too high."},
    {0xF0000011, " Test AAAAA... "},
    {0xF0000012, " Test BBBBB... "},
    {0xF0000013, "Before WaitRelinkUsb.... "},
    {0xF0000014, "After WaitRelinkUsb.... "},
    {0xF0000020, "waiting to relink Usb...."},
    {0xF0000021, "waiting to relink Usb....| "},
    {0xF0000022, "waiting to relink Usb..../ "},
    {0xF0000023, "waiting to relink Usb....- "},
    {0xF0000024, "waiting to relink Usb....| "},
    {0xF0000025, "waiting to relink Usb....\\ "},
};

// Worked out here because the header declares the array without a bound, so sizeof cannot be
// applied to it elsewhere.
const int PrinterStatusTextCount = int(sizeof(PrinterStatusTexts) / sizeof(PrinterStatusTexts[0]));

// A plain scan from the top, as the table is not sorted by code (0x274D stands before 0x80). The
// first match wins, so a code entered twice would show the upper text. The pointer returned refers
// to a string literal and must not be freed.
const char* FindPrinterStatusText(uint32_t uiCode)
{
    for (int i = 0; i < PrinterStatusTextCount; ++i)
        if (PrinterStatusTexts[i].uiCode == uiCode)
            return PrinterStatusTexts[i].pszText;
    return nullptr;
}

// Matches single bits only: a combination such as 5 (4x6 and 6x8) gives the empty string, which
// PaintPrinterStatus replaces with its no-ribbon text.
QString RibbonSizeName(int iRibbonType)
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

int PrinterRibbonGroup(const MINILAB_PRINTER_INFO& printer)
{
    // The ribbon types of the printer table: 3 is the 6x9 ribbon, 4 the
    // 6x8 one.
    switch (printer.property.byRibbonType) {
    // Ribbon types are numbers, not bits, although 1, 2 and 4 happen to map to themselves. Type 3
    // becomes 8 while type 4 stays 4, so the order of types is not the order of sizes and the
    // value cannot be had by shifting.
    case 1: return 1;
    case 2: return 2;
    case 4: return 4;
    case 3: return 8;
    case 6: return 16;
    case 7: return 32;
    default: break;
    }
    // Reached for a ribbon type outside the six above. The bits are tried from 32 downwards:
    // offered sizes of 13 (1, 4 and 8) pass 32 and 16 and give 8. A set of zero has no bit to stop
    // at, hence the test before the loop.
    const int iSizes = PrinterOfferedSizes(printer);
    if (!printer.property.lstPaperSizes.isEmpty() && iSizes != 0) {
        int iLargest = 32;
        while (!(iSizes & iLargest))
            iLargest >>= 1;
        return iLargest;
    }
    // Handed on unchecked, so callers can get a value that is none of the six groups;
    // RibbonSizeName then returns an empty name.
    return printer.iPaperBit;
}

// The paper sizes decide when at least one of them has a group; otherwise the ribbon type does,
// and last the paper bit. PrinterRibbonGroup asks in another order, ribbon type first, so the two
// can rest on different fields of the same record.
int PrinterOfferedSizes(const MINILAB_PRINTER_INFO& printer)
{
    int iSizes = 0;
    // The row's paper columns by their print-size codes.
    for (int iCode : printer.property.lstPaperSizes) {
        // These codes differ from the ribbon types: code 3 is the 6x8 bit here, whereas ribbon
        // type 3 is the 6x9 bit. The two switches must not be merged. Codes without a group add
        // nothing, and a repeated code changes nothing because the bits are ORed.
        switch (iCode) {
        case 1: iSizes |= 1; break;
        case 2: iSizes |= 2; break;
        case 3: iSizes |= 4; break;
        case 4: iSizes |= 8; break;
        case 12: iSizes |= 16; break;
        case 13: iSizes |= 32; break;
        default: break;
        }
    }
    // Listed sizes are returned as they are; the smaller sizes added further down apply only to a
    // set derived from the ribbon or the paper bit.
    if (iSizes != 0)
        return iSizes;
    // Repeats the ribbon mapping of PrinterRibbonGroup instead of calling it: for an unknown
    // ribbon type that function calls this one, and the two would call each other without end.
    int g = 0;
    switch (printer.property.byRibbonType) {
    case 1: g = 1; break;
    case 2: g = 2; break;
    case 4: g = 4; break;
    case 3: g = 8; break;
    case 6: g = 16; break;
    case 7: g = 32; break;
    default: g = printer.iPaperBit; break;
    }
    // A 6x8 ribbon gives 4 | 1 = 5 and a 6x9 ribbon gives 8 | 4 | 1 = 13. Bits are tested rather
    // than whole values because the paper bit comes in unchecked.
    if (g & 4)
        g |= 1;
    if (g & 8)
        g |= 4 | 1;
    return g;
}

namespace {

constexpr uint32_t kStatusOffline = 0x80;
// Gets the same green dot as status 0.
constexpr uint32_t kStatusReadyToo = 0x80000;

// Copies the serial out of a fixed array. The index is tested before the character is read, so an
// array filled to its last element without a terminating zero is not overrun; an array that starts
// with zero gives an empty string.
QString SerialText(const MINILAB_PRINTER_INFO& printer)
{
    const char16_t* psz = printer.kvPrinterInfo5.szSerial;
    const int iMax = int(sizeof(printer.kvPrinterInfo5.szSerial) / sizeof(char16_t));
    int n = 0;
    while (n < iMax && psz[n] != 0)
        ++n;
    return QString::fromUtf16(psz, n);
}

} // namespace

// A null printer is ignored like a null item. The work is done on QPixmap, so this belongs on the
// GUI thread. Nothing is set on the item until the end, when pictures and texts are complete.
void PaintPrinterStatus(QListWidgetItem* pItem, const MINILAB_PRINTER_INFO* pPrinter, QSize entrySize,
                        QSize iconArea, const QString& strProgramFolder, unsigned char bLanguage, bool bHighlight,
                        const QString& strSerial)
{
    if (!pItem || !pPrinter)
        return;
    const MINILAB_PRINTER_INFO& printer = *pPrinter;
    const int W = entrySize.width();
    const int H = entrySize.height();
    const int A = iconArea.width();

    // Loaded once and shared by the three lookups below.
    QDomDocument doc;
    LoadTranslationDocument(bLanguage, strProgramFolder, &doc);
    const QString strNoRibbon = LookupTranslation(&doc, QStringLiteral("CMainCtrlDialog"), QStringLiteral("No ribbon type"));
    const QString strRibbon = LookupTranslation(&doc, QStringLiteral("CMainCtrlDialog"), QStringLiteral("Ribbon:"));
    const QString strPrinter = LookupTranslation(&doc, QStringLiteral("CMainCtrlDialog"), QStringLiteral("Printer"));

    // At least one pixel each way, because a painter cannot work on an empty pixmap. The
    // transparent fill is needed as a new pixmap's content is undefined.
    QPixmap picture(qMax(W, 1), qMax(H, 1));
    picture.fill(QColor(0, 0, 0, 0));

    const QString strIconFile = strProgramFolder
                                + (printer.ulPrinterStatus == kStatusOffline ? QStringLiteral("/printerG.PNG")
                                                                             : QStringLiteral("/printerN.PNG"));
    QPixmap icon(strIconFile);
    // Fits the icon into the area less 10 pixels of width without distorting it: in a 65 x 100
    // area the box is 55 x 100, so a square icon becomes 55 x 55. When the file cannot be loaded
    // the pixmap is null and the entry is painted without an icon.
    if (!icon.isNull())
        icon = icon.scaled(QSize(qMax(A - 10, 1), qMax(iconArea.height(), 1)), Qt::KeepAspectRatio,
                           Qt::SmoothTransformation);

    QPainter painter(&picture);
    painter.save();
    painter.setPen(QColor(10, 10, 10));
    QFont font(QStringLiteral("Arial"), 8, QFont::Normal, false);
    painter.setFont(font);
    // Measures with the font the painter draws in, so that breaking and eliding agree with what
    // appears. The font must therefore be set first.
    const QFontMetrics metrics(painter.font());
    const int iTextX = A - 4;
    const int iTextWidth = W - (A - 10);

    // The name on one line when it holds it, else broken at the last space
    // that lets its first line hold, the rest elided on the second.
    QStringList lstLines;
    if (metrics.horizontalAdvance(printer.strName) <= iTextWidth) {
        lstLines << printer.strName;
    } else {
        const QString& strName = printer.strName;
        // Stays -1 when no space qualifies, which leads to one elided line.
        int iBreak = -1;
        // Goes from space to space and remembers the last one whose text before it still fits,
        // stopping at the first that does not. In "Lab Printer North" the spaces are at 3 and 11;
        // if 11 characters fit but the whole name does not, the lines are "Lab Printer" and
        // "North". A name that begins with a space ends the loop at once, since index 0 is not
        // above 0.
        for (int i = strName.indexOf(QLatin1Char(' ')); i > 0; i = strName.indexOf(QLatin1Char(' '), i + 1)) {
            if (metrics.horizontalAdvance(strName.left(i)) > iTextWidth)
                break;
            iBreak = i;
        }
        // The + 1 drops the space at the break, so the second line does not start with it.
        if (iBreak > 0)
            lstLines << strName.left(iBreak)
                     << metrics.elidedText(strName.mid(iBreak + 1), Qt::ElideRight, iTextWidth);
        else
            lstLines << metrics.elidedText(strName, Qt::ElideRight, iTextWidth);
    }
    // The y value is a text baseline: 15 for the first line, and one line height plus a pixel
    // lower for the second. The ribbon, serial and count lines below have fixed baselines at 50,
    // 70 and 90 and do not move up when a line is left out.
    for (int i = 0; i < lstLines.size(); ++i)
        painter.drawText(iTextX, 15 + i * (metrics.height() + 1), lstLines.at(i));
    QString strRibbonText = RibbonSizeName(PrinterRibbonGroup(printer));
    if (strRibbonText.isEmpty())
        strRibbonText = strNoRibbon;
    const QString strRibbonLine = metrics.elidedText(strRibbonText, Qt::ElideRight, iTextWidth);
    const bool bRibbonShortened = strRibbonLine != strRibbonText;
    painter.drawText(iTextX, 50, strRibbonLine);
    // Each line joins the list right after it is drawn, in its elided form, because the list
    // becomes the accessible text. A new line of text has to be added in both places.
    lstLines << strRibbonLine;
    if (!strSerial.isEmpty()) {
        const QString strSerialLine =
            metrics.elidedText(QStringLiteral("S/N ") + strSerial, Qt::ElideMiddle, iTextWidth);
        painter.drawText(iTextX, 70, strSerialLine);
        lstLines << strSerialLine;
    }
    // A count the print service never reported is not told as 0 prints.
    if (printer.ulRibbonCount > 0) {
        const QString strCount =
            metrics.elidedText(strRibbon + QString::number(printer.ulRibbonCount), Qt::ElideRight, iTextWidth);
        painter.drawText(iTextX, 90, strCount);
        lstLines << strCount;
    }

    // Three outcomes: green for 0 and 0x80000, no dot when offline, red for any other status. With
    // bDot false the colour stays unset and is not used.
    bool bDot = true;
    QColor dot;
    if (printer.ulPrinterStatus == 0 || printer.ulPrinterStatus == kStatusReadyToo)
        dot = QColor(0, 210, 0);
    else if (printer.ulPrinterStatus == kStatusOffline)
        bDot = false;
    else
        dot = QColor(210, 0, 0);

    // Drawn before the mark, which lies over the icon's area and would otherwise be covered.
    if (!icon.isNull())
        painter.drawPixmap(5, 20, icon);
    const QRect markSquare(A - 37, 30, 20, 20);
    // Pausing takes precedence over the status, so a paused printer shows the pause sign even when
    // it is offline or in error.
    if (printer.boPaused) {
        painter.setPen(QColor(10, 10, 10));
        painter.setBrush(QBrush(QColor(240, 240, 100), Qt::SolidPattern));
        painter.drawEllipse(markSquare);
        // The bars lie evenly about the circle's centre: with A = 65 the circle spans x 28 to 48,
        // and the bars start at 34 and 40, each 3 wide.
        painter.fillRect(QRect(A - 25, 35, 3, 10), QColor(10, 10, 10));
        painter.fillRect(QRect(A - 31, 35, 3, 10), QColor(10, 10, 10));
    } else if (bDot) {
        painter.setPen(QColor(10, 10, 10));
        painter.setBrush(QBrush(dot, Qt::SolidPattern));
        painter.drawEllipse(markSquare);
    }
    painter.restore();
    // Drawn before the picture is first copied into the icon, so the outline appears in both the
    // normal and the selected state.
    if (bHighlight) {
        painter.save();
        painter.setPen(QPen(QColor(80, 80, 80), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, W - 1, H - 1);
        painter.restore();
    }
    // Must end here: a pixmap takes only one active painter, and framePainter starts on the same
    // picture below.
    painter.end();
    QIcon entryIcon;
    // The icon keeps its own copy of the pixmap. Painting the frame afterwards detaches the
    // picture from that copy, so the normal state stays without a frame.
    entryIcon.addPixmap(picture, QIcon::Normal, QIcon::Off);

    QPainter framePainter(&picture);
    framePainter.setPen(QPen(QColor(247, 148, 28), 3));
    framePainter.setBrush(Qt::NoBrush);
    // Set in from the edge because the 3-pixel pen is centred on the rectangle's line and would be
    // cut off if the line ran along the border.
    framePainter.drawRoundedRect(QRectF(1.0, 1.0, W - 3, H - 3), 4, 4, Qt::AbsoluteSize);
    framePainter.end();
    entryIcon.addPixmap(picture, QIcon::Selected, QIcon::Off);

    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls a "%2" inside the first text would be replaced as well. Later parts are formatted on
    // their own and appended, so a percent sign in the printer name is not touched.
    QString strToolTip = QStringLiteral("%1: %2").arg(strPrinter, printer.strName);
    if (!strSerial.isEmpty())
        strToolTip += QStringLiteral("\nS/N %1").arg(strSerial);
    if (bRibbonShortened)
        strToolTip += QStringLiteral("\n\n%1").arg(strNoRibbon);
    // Offline adds no error text although the table has one for 0x80; the icon file and the absent
    // dot already mark that state.
    if (printer.ulPrinterStatus != 0 && printer.ulPrinterStatus != kStatusOffline) {
        if (const char* pszText = FindPrinterStatusText(printer.ulPrinterStatus))
            strToolTip += QStringLiteral("\n\n%1").arg(TranslateLabelValue(
                bLanguage, strProgramFolder, QStringLiteral("Error: "), QString::fromLatin1(pszText)));
        else
            strToolTip += QStringLiteral("\n\n%1").arg(
                TranslateLabelValue(bLanguage, strProgramFolder, QStringLiteral("Error Code:"),
                                    QString::number(printer.ulPrinterStatus, 16)));
    }

    pItem->setData(Qt::ToolTipRole, strToolTip);
    pItem->setData(Qt::DecorationRole, entryIcon);
    pItem->setData(Qt::AccessibleTextRole, lstLines.join(QLatin1Char('\n')));
    // Taken from the record, not from strSerial, so the role is filled even when the caller asked
    // for no serial line.
    pItem->setData(Qt::UserRole + 1, SerialText(printer));
    pItem->setData(Qt::UserRole + 2, PrinterRibbonGroup(printer));
    pItem->setData(kPrinterEntrySizesRole, PrinterOfferedSizes(printer));
}
