#ifndef TESSEL_LOG_DIALOG_INFO_H
#define TESSEL_LOG_DIALOG_INFO_H

// What the console hands to the log window, and the window to each of its
// two viewers (a copy each).

#include <QString>

struct LOG_DIALOG_INFO
{
    unsigned char bLanguage = 1; // language id
    QString strAppFolder;        // program folder: "Translate", System.xml
    QString strDataFolder;       // per-user data folder: Record.sqlite, N480BackendSet.xml
};

#endif
