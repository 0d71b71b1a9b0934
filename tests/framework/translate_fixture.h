/*
 * Writes a fixed XML translation file, replacing what was at the path, and reports false if the
 * file cannot be opened.
 */
#ifndef TRANSLATE_FIXTURE_H
#define TRANSLATE_FIXTURE_H

#include <QFile>
#include <QString>

// A translation file with two sections; "Open" occurs in both.
inline bool WriteTranslationFile(const QString& strPath)
{
    // The destructor flushes and closes the file on return, so the caller can read it at once.
    QFile f(strPath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // COther comes first: a lookup of "Open" that ignores the section would find "Wrong" instead
    // of "Oeffnen". "Bare" has a translation but no font or size.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Kelv>\n"
            " <Section Name=\"COther\"><Key data=\"Wrong\" font=\"F0\" fontsize=\"9\">Open</Key></Section>\n"
            " <Section Name=\"CDlg\">\n"
            "  <Key data=\"Oeffnen\" font=\"Sans\" fontsize=\"13\">Open</Key>\n"
            "  <Key data=\"Zwei\" font=\"F1\" fontsize=\"11\">Two</Key>\n"
            "  <Key data=\"TabA\" font=\"FA\" fontsize=\"10\">A</Key>\n"
            "  <Key data=\"TabB\" font=\"FB\" fontsize=\"14\">B</Key>\n"
            "  <Key data=\"TabC\" font=\"FC\" fontsize=\"16\">C</Key>\n"
            "  <Key data=\"Spalte\" font=\"FH\" fontsize=\"12\">Col</Key>\n"
            "  <Key data=\"Kind\" font=\"FK\" fontsize=\"12\">Child</Key>\n"
            "  <Key data=\"Tipp\" font=\"FT\" fontsize=\"20\">Tip</Key>\n"
            "  <Key data=\"Titel\" font=\"FW\" fontsize=\"15\">Title</Key>\n"
            "  <Key data=\"Nofont\">Bare</Key>\n"
            " </Section>\n"
            "</Kelv>\n");
    return true;
}

#endif
