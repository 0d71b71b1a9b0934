#ifndef SKIN_FILES_H
#define SKIN_FILES_H

// Style sheets of the station's dialogs, read from "Skins/" beside the
// program (the program folder is the current folder from the main window's
// construction on).

#include <QString>

// The bytes of a style-sheet file up to its first NUL byte, as Latin-1
// text; false (and an empty text) when the file does not open.
bool ReadSkinText(const QString& strFile, QString* pstrText);

// The language code of the per-language skin files: "ger", "fre", ... for
// the language identifiers 2 to 17, "eng" for every other value.
QString SkinLanguageCode(unsigned char bLanguage);

// "Skins/<class>/common.qss", a line break, then
// "Skins/<class>/skin_<code>.qss"; missing files contribute nothing.
QString LoadDialogSkin(const QString& strClassName, unsigned char bLanguage);

#endif
