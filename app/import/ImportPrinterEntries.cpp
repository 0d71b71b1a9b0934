#include "ImportPrinterEntries.h"

#include "PrinterItems.h"
#include "PrinterStatusEntry.h"

#include <QListWidget>

#include <algorithm>

QStringList BoundPrinterKeys(const QHash<QString, MINILAB_PRINTER_INFO>* pPrinters)
{
    QList<QPair<int, QString>> bound;
    if (pPrinters)
        for (auto it = pPrinters->cbegin(); it != pPrinters->cend(); ++it)
            if (it->iSlotIndex >= 0 && it->iSlotIndex <= 3)
                bound.append({it->iSlotIndex, it.key()});
    std::sort(bound.begin(), bound.end());
    QStringList keys;
    for (const auto& entry : bound)
        keys.append(entry.second);
    return keys;
}

void PaintImportPrinterEntry(QListWidgetItem* pItem, const QString& strKey, const MINILAB_PRINTER_INFO& printer,
                             QSize entrySize, QSize pictureSize, const QString& strProgramFolder,
                             unsigned char bLanguage, bool bFrame, bool bSerial)
{
    if (!pItem)
        return;
    PaintPrinterStatus(pItem, &printer, entrySize, pictureSize, strProgramFolder, bLanguage, bFrame,
                       bSerial ? strKey : QString());
    // The entry always carries the table's own key.
    pItem->setData(Qt::UserRole + 1, strKey);
    pItem->setData(Qt::UserRole + 2, PrinterRibbonGroup(printer));
    pItem->setData(kPrinterEntrySizesRole, PrinterOfferedSizes(printer));
}

QListWidgetItem* AddImportPrinterEntry(QListWidget* pList, const QString& strKey,
                                       QHash<QString, MINILAB_PRINTER_INFO>* pPrinters, QSize entrySize,
                                       QSize pictureSize, int iPaperGroup, const QString& strProgramFolder,
                                       unsigned char bLanguage, bool bSerial)
{
    if (!pList || !pPrinters || !pPrinters->contains(strKey))
        return nullptr;
    // Read in place: a copy of the record would copy its job queue, which a
    // print thread sorts under its slot's queue lock.
    const MINILAB_PRINTER_INFO& printer = *pPrinters->constFind(strKey);
    if (!InsertPrinterItem(pList, printer.iPrinterIndex, entrySize, pPrinters, iPaperGroup))
        return nullptr;
    QListWidgetItem* pItem = pList->item(pList->count() - 1);
    PaintImportPrinterEntry(pItem, strKey, printer, entrySize, pictureSize, strProgramFolder, bLanguage, false,
                            bSerial);
    return pItem;
}
