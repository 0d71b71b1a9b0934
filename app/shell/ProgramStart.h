#ifndef PROGRAM_START_H
#define PROGRAM_START_H

// The station program's start: the command line, the single-instance
// refusal, the screen check, and the main window's life around the event
// loop.

#include <QString>
#include <QStringList>

namespace tessel {
class SingleInstanceLock;
}

struct MINILAB_RUN_OPTIONS
{
    int iRunMode = 0;   // 0 normal, 1 "-Edit", 2 "-Job"
    int iRunNumber = 0; // the number after the option
    QString strRunText; // the text after the number
};

// Reads the arguments after the program name one at a time: "-Edit" and
// "-Job" (case-sensitive) take the next two arguments as number and text,
// which are themselves compared as options in the following steps, so a
// later option wins. A missing number or text reads as 0 and empty text.
MINILAB_RUN_OPTIONS ParseRunOptions(const QStringList& lstArguments);

// The language identifier of the default back-end settings file beside the
// program (section "GeneralDlg", key "SelectLanguage", default 1).
unsigned char DefaultLanguage(const QString& strAppFolder);

// Shows the translated warning of a screen below 1024 x 768.
void ShowScreenTooSmall(const QString& strAppFolder);

// The whole start once the application object exists: returns the result
// of the event loop, or 0 after refusing a second instance or a small screen.
int RunStation(const QStringList& lstArguments);

#endif
