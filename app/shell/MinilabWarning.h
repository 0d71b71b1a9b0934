#ifndef MINILAB_WARNING_H
#define MINILAB_WARNING_H

// What the warning dialog for pictures that cannot be imported shows. The
// main window owns the record; the dialog reads it in its constructor.

#include <QString>

struct MINILAB_WARNING_INFO
{
    unsigned char bLanguage = 1; // the main window's language identifier
    QString strAppDir;           // the program folder
    // The unusable files, each followed by "\n"; one too large for the station
    // or unreadable with its note after its path.
    QString strFileList;
};

#endif
