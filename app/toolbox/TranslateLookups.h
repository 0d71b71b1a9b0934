#ifndef TRANSLATE_LOOKUPS_H
#define TRANSLATE_LOOKUPS_H

// The station's own windows in the operator's language, from the translation
// document "Zelvio_Minilab" + language suffix + ".xml" of the program
// folder's "Translate" folder; a missing document, section or entry leaves
// the source text. Lookups use the default font "Arial" at 12.
// LoadTranslationDocument reads the file on every call; the label, message
// and dialog lookups of the GUI thread share one parsed document, parsed
// again when another file is asked for or the file's bytes change; on any
// other thread they parse the file anew. GUI thread only, but for the
// cached status lookup.

#include <QString>

class QDomDocument;
class QObject;

// Loads the translation document of a language (false when it cannot be
// read; the document then answers every lookup with the source text).
bool LoadTranslationDocument(unsigned char bLanguage, const QString& strProgramFolder, QDomDocument* pDoc);
// One lookup in a loaded document.
QString LookupTranslation(QDomDocument* pDoc, const QString& strSection, const QString& strText);

// The label (section "CMainCtrlDialog") followed directly by the value
// (section "CPrintErrorDialog").
QString TranslateLabelValue(unsigned char bLanguage, const QString& strProgramFolder, const QString& strLabel,
                            const QString& strValue);

// One entry of the station's translation document as the status texts
// take it: the entry's text, or strText when the document, section or entry
// is missing or the entry is empty. The document is read once per language
// and folder and again when its file changes (size or time); any thread.
QString CachedStatusTranslation(unsigned char bLanguage, const QString& strProgramFolder, const QString& strSection,
                                const QString& strText);

// Title, text (line by line; the result ends with a line break) and the two
// captions, in place, from the section strContext. Empty captions stay
// empty.
void TranslateMessageTexts(unsigned char bLanguage, const QString& strProgramFolder, const QString& strContext,
                           QString& strTitle, QString& strText, QString& strButton1, QString& strButton2);

// The dialog and every widget inside it from the section strClassName;
// false only for a null dialog.
bool TranslateDialog(QObject* pDialog, unsigned char bLanguage, const QString& strProgramFolder,
                     const QString& strClassName);

#endif
