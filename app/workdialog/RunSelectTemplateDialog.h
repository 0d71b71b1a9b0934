#ifndef RUN_SELECT_TEMPLATE_DIALOG_H
#define RUN_SELECT_TEMPLATE_DIALOG_H

// The template chooser's request and its launcher. The caller fills the
// record on its own stack, runs the chooser and, on result 1, reads the
// chosen template back.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <Qt>

class QWidget;

struct MINILAB_SELECT_TEMPLATE_INFO
{
    unsigned char bLanguage = 0;
    unsigned char bTemplateType = 0; // 1 ID-photo templates, 2 frame templates
    quint32 dwPaperSize = 0;         // in: paper bits offered; out: the chosen template's bit (0 after Cancel)
    QString strAppFolder;            // program folder: the station's own templates and translations
    QString strDbFile;               // the template database (Setting.sqlite)
    QString strUserFolder;           // per-user data folder: user-defined templates
    QString strTemplatePath;         // in: preselected; out: the chosen template
    QStringList lstRecently;         // recently used templates, oldest first
};

// Runs the chooser modally through the prompt layer: -1 for a null record
// (nothing is shown), otherwise 1 when a template was chosen and 0 when not.
int RunSelectTemplateDialog(MINILAB_SELECT_TEMPLATE_INFO* pTemplate, QWidget* parent, Qt::WindowFlags flags);

#endif
