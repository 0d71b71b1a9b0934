#ifndef PRINT_JOB_MANAGER_FILES_H
#define PRINT_JOB_MANAGER_FILES_H

// The print-job manager's side of the station's files: its settings file
// below the common-documents folder, which names the print-job folder, and
// the folders the station and the manager meet in below that folder. The
// one reader and the one writer of the manager's file.

#include <QString>

// "<common documents>/Kelv/Quenda/Setting.xml".
QString PrintJobManagerSettingsFile(const QString& strCommonDocs);

// The print-job folder the manager's file names (element System /
// PrintJobTempFolder); "<common documents>/Kelv/Quenda/FtpServer" when the
// file, the key or a value is missing.
QString ReadPrintJobFolder(const QString& strCommonDocs);

// Writes the print-job folder into the manager's file, creating the file
// (with its folder) when it is missing. A file that is not well-formed, or
// whose root is not the profile's, is left byte for byte as it was. True
// only when the file holds strFolder afterwards.
bool WritePrintJobFolder(const QString& strCommonDocs, const QString& strFolder);

// Makes the print-job folder and what the station puts into it: "xml",
// "Restore", "clientdata/order" and, outside run mode 1 (editing one order
// in place), "clientdata/orderdata". True when all of them exist afterwards.
bool PreparePrintJobFolder(const QString& strFolder, int iRunMode);

#endif
