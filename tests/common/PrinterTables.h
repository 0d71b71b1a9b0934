#ifndef TESSEL_PRINTER_TABLES_H
#define TESSEL_PRINTER_TABLES_H

// Printer tables as the main window keeps them, for tests of the dialogs
// that list printers: records with a key, a slot (-1: unbound) and a paper
// group.

#include "MinilabPrinter.h"

#include <QHash>
#include <QString>

namespace tessel::test {

inline MINILAB_PRINTER_INFO MakePrinter(const QString& strName, int iSlot, int iPaperBit)
{
    MINILAB_PRINTER_INFO info;
    info.strName = strName;
    info.iSlotIndex = iSlot;
    info.iPrinterIndex = iSlot >= 0 ? iSlot : 9;
    info.iPaperBit = iPaperBit;
    return info;
}

struct PrinterRow
{
    QString key;
    int slot;
    int paperBit;
};

inline QHash<QString, MINILAB_PRINTER_INFO> MakePrinterTable(const QList<PrinterRow>& rows)
{
    QHash<QString, MINILAB_PRINTER_INFO> table;
    for (const PrinterRow& row : rows)
        table.insert(row.key, MakePrinter(QStringLiteral("Printer ") + row.key, row.slot, row.paperBit));
    return table;
}

} // namespace tessel::test

#endif
