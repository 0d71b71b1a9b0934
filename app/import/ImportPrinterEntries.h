#ifndef IMPORT_PRINTER_ENTRIES_H
#define IMPORT_PRINTER_ENTRIES_H

// The printer entries of the import dialogs' printer lists. The dialogs list
// the printers bound to a slot, in slot order (a printer without a slot
// cannot print and is never listed). An entry carries the printer's number
// (Qt::UserRole), the table key (Qt::UserRole + 1), the paper group of the
// printer's ribbon (Qt::UserRole + 2), its row (Qt::UserRole + 4) and the
// sizes it offers (Qt::UserRole + 5), both as the printer's row of the
// printer table gives them.

#include "MinilabPrinter.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;

// The keys of the printers bound to a slot (0 to 3), in slot order.
QStringList BoundPrinterKeys(const QHash<QString, MINILAB_PRINTER_INFO>* pPrinters);

// Appends the entry of the printer of that key when its paper suits
// iPaperGroup (0: any) and draws it without the frame; the entry, or null
// when nothing was added. With bSerial the entry also shows the key, the
// printer's serial number.
QListWidgetItem* AddImportPrinterEntry(QListWidget* pList, const QString& strKey,
                                       QHash<QString, MINILAB_PRINTER_INFO>* pPrinters, QSize entrySize,
                                       QSize pictureSize, int iPaperGroup, const QString& strProgramFolder,
                                       unsigned char bLanguage, bool bSerial = false);

// Draws an entry from a printer record (with or without the frame) and
// gives it the key, the ribbon's paper group and the offered sizes.
void PaintImportPrinterEntry(QListWidgetItem* pItem, const QString& strKey, const MINILAB_PRINTER_INFO& printer,
                             QSize entrySize, QSize pictureSize, const QString& strProgramFolder,
                             unsigned char bLanguage, bool bFrame, bool bSerial = false);

#endif
