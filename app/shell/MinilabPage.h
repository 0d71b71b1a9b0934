#ifndef MINILAB_PAGE_H
#define MINILAB_PAGE_H

// One produced page, appended to the main window's page list by a print
// thread under the page lock; its number (dwCustomIndex of the page) is its
// index in the list plus one. Page records stay in the list until the list
// is cleared; handlers copy the fields under the page lock and work on the
// copy.

#include <QList>
#include <QString>
#include <QStringList>

struct MINILAB_JOB_INFO;
struct MINILAB_PRINTER_INFO;

struct MINILAB_PAGE_INFO
{
    int iPrinterIndex = -1; // printer slot; -1 for an index-print page
    int iItemIndex = -1;    // the page's picture in the work; -1 for an index-print page
    int iCopyCounter = 0;   // the job's copy counter when the page was composed
    int iCopies = 0;        // sheets this page stands for
    bool boLastOfUnit = false; // last page of its print unit: the unit's image file goes with it
    unsigned char byPrintSizeCode = 0;
    MINILAB_JOB_INFO* pJob = nullptr;
    MINILAB_PRINTER_INFO* pPrinter = nullptr;
    QString strImagePath;
    QString strPrinterSerial;
    QStringList lstFiles;      // further files of the page, deleted with it
    QString strKioskImageKey;  // the picture's key in its kiosk order, empty otherwise
    // A two-up sheet: the work's item of each print on it (one or two; the
    // sheet itself counts one of iCopies), and their kiosk keys. Empty for
    // any other page, whose iCopies prints are all of iItemIndex.
    QList<int> lstPrintItems;
    QStringList lstPrintKeys;
};

#endif
