#ifndef CONSOLE_SERVICES_H
#define CONSOLE_SERVICES_H

// What the operator console takes from the station's shared dialog code:
// its base dialog, the translation of a whole dialog and the drawing of a
// printer entry. They stand behind these names so that the console does
// not depend on where the shared code lives.

#include "MinilabPrinter.h"

#include <QDialog>
#include <QHash>
#include <QSize>
#include <QString>

class QListWidget;
class QListWidgetItem;
class QObject;

// The base of the station's full-screen dialogs. Nothing arms an idle timer
// for the console, so a plain dialog behaves the same.
using ConsoleBaseDialog = QDialog;

// Translates a dialog and every widget below it from the station's
// translation document ("Zelvio_Minilab" in strAppFolder + "/Translate") in
// the given section, default font "Arial" 12; false only for a null dialog.
bool ConsoleTranslateDialog(QObject* pDialog, unsigned char bLanguage, const QString& strAppFolder,
                            const QString& strSection);

// Draws a printer entry of a printer list (picture, name, ribbon, status
// mark, tool tip) and stores the printer's serial number and ribbon in the
// entry's data (Qt::UserRole + 1, + 2). A null entry does nothing.
void ConsolePaintPrinterStatus(QListWidgetItem* pItem, const MINILAB_PRINTER_INFO* pPrinter, QSize iconSize,
                               QSize pictureSize, const QString& strAppFolder, unsigned char bLanguage,
                               bool boDottedFrame);

// Appends the entry of the printer numbered iPrinterIndex when its paper
// suits iPaperGroup (0: any): a transparent icon of iconSize with an orange
// rounded frame when selected, the number as Qt::UserRole and the entry's
// row as Qt::UserRole + 4. False, with nothing added, for an unknown number
// or paper that does not suit.
bool InsertPrinterItem(QListWidget* pList, int iPrinterIndex, QSize iconSize,
                       QHash<QString, MINILAB_PRINTER_INFO>* pPrinters, int iPaperGroup);

#endif
