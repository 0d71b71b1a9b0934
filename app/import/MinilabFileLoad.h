#ifndef MINILAB_FILE_LOAD_H
#define MINILAB_FILE_LOAD_H

// The request of the "Load File" dialog: the console fills it on its stack,
// runs the dialog with a pointer to it and reads the results back. The
// dialog owns nothing of it.

#include "MinilabPrinter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The views of the file dialog: the request's iFileView.
enum MINILAB_FILE_VIEW {
    kFileViewOwn = -1,       // none chosen yet: the file dialog's own
    kFileViewList = 0,
    kFileViewDetail = 1,
    kFileViewThumbnails = 2
};

struct MINILAB_FILE_LOAD_INFO
{
    uchar bLanguage = 1;               // in: translation and skin files
    bool bScanSubFolder = false;       // in/out: the "ScanSubFolder" box
    bool bAutoSelectPrinters = false;  // in/out: the AutoSelectPrinters box
    bool bUseTemplate = false;         // in: not read by the dialog
    int iPaperGroup = 0;               // in: the console's paper group (0: every printer suits)
    QString strAppFolder;              // in: the program folder
    QString strOpenFilePath;           // in/out: the folder shown
    QStringList lstFiles;              // out: the chosen files, or the folder shown
    QStringList lstExtraFiles;         // out: left empty
    QStringList lstSelectedPrinters;   // in/out: keys of the printers chosen last time
    QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters;       // out: the one printer choice
    QHash<QString, MINILAB_PRINTER_INFO>* phashPrinters = nullptr; // in: the printer table
    int iPaperSizeValue = 0;           // in: not read by the dialog
    int iPrintMode = 0;                // in: not read by the dialog
    int iFileView = kFileViewOwn;      // in/out: the view shown (MINILAB_FILE_VIEW)
};

#endif
