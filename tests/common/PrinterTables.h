#ifndef TESSEL_PRINTER_TABLES_H
#define TESSEL_PRINTER_TABLES_H

// Printer tables as the main window keeps them, for tests of the dialogs
// that list printers: records with a key, a slot (-1: unbound) and a paper
// group.

#include "MinilabPrinter.h"
#include "PrinterTable.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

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

// The printer table as the station loads it from the rows of a printer
// database: the rows are written by the table's one writer (the layer that
// stands in for the configuration program) into strFile, then read back as
// the station's loader reads them (enabled rows in the table's order, bound
// to the slots in that order; the name, the ribbon type and the paper
// columns of each row; the paper bit left as the loader leaves it). Empty
// when the rows cannot be written.
inline QHash<QString, MINILAB_PRINTER_INFO> LoadedPrinterTable(const QString& strFile,
                                                               const QList<tessel::PrinterEntry>& rows)
{
    QHash<QString, MINILAB_PRINTER_INFO> table;
    QString strError;
    if (tessel::PrinterTable(strFile).replace(rows, &strError) != tessel::PrinterTable::Result::Ok)
        return table;
    const QString strConnection = QStringLiteral("loaded_printer_table");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
        db.setDatabaseName(strFile);
        if (db.open()) {
            QSqlQuery query(db);
            static const struct { const char* pszColumn; int iCode; } kSizes[] = {
                {"P4x6", 1}, {"P5x7", 2}, {"P6x8", 3}, {"P6x9", 4}, {"P35x5", 5}, {"P8x10", 12}, {"P8x12", 13}};
            if (query.exec(QStringLiteral("SELECT * FROM Printer WHERE Enable='1'"))) {
                int iSlot = 0;
                while (query.next()) {
                    MINILAB_PRINTER_INFO info;
                    info.property.byRibbonType = static_cast<uint8_t>(query.value(QStringLiteral("RibbonType")).toInt());
                    for (const auto& size : kSizes)
                        if (query.value(QString::fromLatin1(size.pszColumn)).toInt() == 1)
                            info.property.lstPaperSizes << size.iCode;
                    info.property.strPrinterName = query.value(QStringLiteral("PrinterName")).toString();
                    info.property.strSerial = query.value(QStringLiteral("SerialNum_40")).toString();
                    info.strName = info.property.strPrinterName;
                    const QString& strSerial = info.property.strSerial;
                    for (int i = 0; i < strSerial.size() && i < 39; ++i)
                        info.kvPrinterInfo5.szSerial[i] = char16_t(strSerial.at(i).unicode());
                    info.iSlotIndex = iSlot < 4 ? iSlot : -1;
                    info.iPrinterIndex = info.iSlotIndex;
                    ++iSlot;
                    table.insert(strSerial, info);
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(strConnection);
    return table;
}

} // namespace tessel::test

#endif
