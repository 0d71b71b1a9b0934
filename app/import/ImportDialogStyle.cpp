#include "ImportDialogStyle.h"

#include "SkinFiles.h"
#include "TranslateLookups.h"

#include <QDomDocument>
#include <QWidget>

void LoadImportDialogStyle(QWidget* pDialog, const QString& strClassName, unsigned char bLanguage,
                           const QString& strProgramFolder)
{
    if (!pDialog)
        return;
    pDialog->setStyleSheet(LoadDialogSkin(strClassName, bLanguage));
    TranslateDialog(pDialog, bLanguage, strProgramFolder, strClassName);
}

QString ImportDialogTitle(const QString& strClassName, unsigned char bLanguage, const QString& strProgramFolder,
                          const QString& strFallback)
{
    QDomDocument doc;
    if (LoadTranslationDocument(bLanguage, strProgramFolder, &doc)) {
        const QString strText = LookupTranslation(&doc, strClassName, QStringLiteral("DialogTitle"));
        if (!strText.isEmpty() && strText != QLatin1String("DialogTitle"))
            return strText;
    }
    return strFallback;
}
