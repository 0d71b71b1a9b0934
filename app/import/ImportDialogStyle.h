#ifndef IMPORT_DIALOG_STYLE_H
#define IMPORT_DIALOG_STYLE_H

// The style sheet and texts of an import dialog in one step: the dialog's
// skin ("Skins/<class>/common.qss", a line break, "skin_<code>.qss", read
// from the current folder) and the translation of the dialog and its
// children from the section named after the class.

#include <QString>

class QWidget;

void LoadImportDialogStyle(QWidget* pDialog, const QString& strClassName, unsigned char bLanguage,
                           const QString& strProgramFolder);

// The title "DialogTitle" of the dialog's section in the translation
// document, or strFallback when the document or the entry is missing.
QString ImportDialogTitle(const QString& strClassName, unsigned char bLanguage, const QString& strProgramFolder,
                          const QString& strFallback);

#endif
