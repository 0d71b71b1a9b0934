#ifndef TESSEL_PRINTER_STATUS_TABLE_H
#define TESSEL_PRINTER_STATUS_TABLE_H

// The printer status message table: a job's error status, the system log
// file and the system log viewer take a print error's message here.

#include <QtGlobal>

// The message of the first entry with this code, searched from the first
// entry on; nullptr when no entry has it. Code 0 gives u"" (entry 1). A
// code stored as a signed number is looked up with the same 32 bits.
const char16_t* FindPrinterStatusMessage(quint32 uiCode);
// 167, the end entry not counted.
int PrinterStatusEntryCount();

#endif
