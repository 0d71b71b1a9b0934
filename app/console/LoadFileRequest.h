#ifndef LOAD_FILE_REQUEST_H
#define LOAD_FILE_REQUEST_H

// The request of the console's import command to the load-file dialog: the
// console fills it before the dialog runs and reads it back afterwards; the
// dialog keeps its address and owns nothing of it. The load-file dialog's
// own header declares this record once it is part of the station; this
// header then goes.

#include "MinilabPrinter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct MINILAB_FILE_LOAD_INFO
{
    unsigned char bLanguage = 1;
    bool bScanSubFolder = false;      // in/out
    bool bAutoSelectPrinters = false; // in/out
    bool bUseTemplate = false;        // not read by the dialog
    int iPaperGroup = 1;              // 1, 2, 4 or 8
    QString strAppFolder;
    QString strOpenFilePath;          // in/out
    QStringList lstFiles;             // out
    QStringList lstExtraFiles;        // out
    QStringList lstSelectedPrinters;  // in/out
    QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters; // out
    QHash<QString, MINILAB_PRINTER_INFO>* phashPrinters = nullptr;
    int iPaperSizeValue = 0;          // not read by the dialog
    int iPrintMode = 0;               // not read by the dialog
};

#endif
