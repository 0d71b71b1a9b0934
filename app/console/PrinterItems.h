#ifndef PRINTER_ITEMS_H
#define PRINTER_ITEMS_H

// Printer entries of the station's printer lists (the console's and the
// import dialogs').

#include "MinilabPrinter.h"

#include <QHash>
#include <QSize>
#include <QString>

class QListWidget;

// Appends the entry of the printer numbered iPrinterIndex when its paper
// suits iPaperGroup (0: any): a transparent icon of iconSize with an orange
// rounded frame when selected, the number as Qt::UserRole and the entry's
// row as Qt::UserRole + 4. False, with nothing added, for an unknown number
// or paper that does not suit. The caller draws the entry afterwards.
bool InsertPrinterItem(QListWidget* pList, int iPrinterIndex, QSize iconSize,
                       QHash<QString, MINILAB_PRINTER_INFO>* pPrinters, int iPaperGroup);

#endif
