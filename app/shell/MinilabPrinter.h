#ifndef MINILAB_PRINTER_H
#define MINILAB_PRINTER_H

// The printer table's records (one per enabled printer of the printer
// database, keyed by serial number) and the printer choice that the import
// dialogs hand in with loaded files and kiosk orders.

#include "KvPrintRecords5.h"

#include <QList>
#include <QString>

#include <cstdint>

struct MINILAB_JOB_INFO;

// A printer's properties: its colour settings (the first ten fields, which
// page composition applies), its paper sizes and its job queue.
struct MINILAB_PRINTER_PROPERTY
{
    uint8_t byRibbonType = 0;
    bool boEdgeSharp = false;
    int iBrightness = 0;
    int iContrast = 0;
    int iSharpness = 0;
    int iSaturation = 0;
    int iCyan = 0;
    int iMagenta = 0;
    int iYellow = 0;
    float fGamma = 0.0f;
    // Print-size codes of the printer's paper columns that are set:
    // 1 4x6, 2 5x7, 3 6x8, 4 6x9, 5 3.5x5, 12 8x10, 13 8x12.
    QList<int> lstPaperSizes;
    QString strPrinterName;
    QString strSerial;
    bool boPrintMode2 = false; // the printer's PrintMode column is 2
    QString strReserved;
    int iReserved = 0;
    // The printer's job queue, guarded by the queueLock of the printer slot
    // iSlotIndex. The queue owns its jobs.
    QList<MINILAB_JOB_INFO*> lstJobs;
};

// One printer of the printer table. The table holds the records by value;
// it is only rebuilt by the back-end settings load, which rebinds the slots
// and carries the queues over, so pointers into it (a job's pPrinter, a
// page's pPrinter) stay valid between loads.
struct MINILAB_PRINTER_INFO
{
    bool boSelected = false;
    bool boPaused = false;
    bool boApplyMatte = false;
    // Paper-size bit of the printer's media (1 4x6, 2 5x7, 4 6x8, 8 6x9,
    // 16 8x10, 32 8x12); the console sets it from the ribbon type.
    int iPaperBit = 8;
    int iPrinterIndex = 0; // the printer's number; the print road uses it as the slot index
    int iSlotIndex = -1;   // printer slot 0 to 3 bound to this printer, -1 when none
    int iPriorityCounter = 0; // highest priority number handed out and not released, 0 to 10
    uint32_t ulRibbonCount = 0;   // prints left on the ribbon
    uint32_t ulPrinterStatus = 0; // 0 ready, 0x80 off-line, else a printer status code
    int iReserved[3] = {0, 0, 0};
    QString strName;
    KELV_PRINTER_INFO5 kvPrinterInfo5{};
    MINILAB_PRINTER_PROPERTY property;
};

// One printer choice, held by value in lists.
struct MINILAB_SELECT_PRINTER_INFO
{
    QString strPrinterKey; // serial number: the key of the printer table
    int iPaperGroup = 0;   // one paper-size bit: 1 4x6 ... 32 8x12
    int iPrintLayout = 0;  // 2: 4x6 prints go two to a sheet on a 6x8 or 6x9 printer
    bool bPrinterFlag = false;
};

#endif
