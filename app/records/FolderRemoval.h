#ifndef TESSEL_FOLDER_REMOVAL_H
#define TESSEL_FOLDER_REMOVAL_H

#include <QString>

// Removes every file directly inside strFolder (hidden and system files
// included; sub-folders are not entered), then the folder itself when it is
// empty by then, and last the file strFile when it exists. Either argument
// may be empty. Failures are ignored.
void RemoveFolderTree(const QString& strFolder, const QString& strFile);

#endif
