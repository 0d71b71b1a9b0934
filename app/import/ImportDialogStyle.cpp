#include "ImportDialogStyle.h"

#include "SkinFiles.h"
#include "TranslateLookups.h"

#include <QWidget>

void LoadImportDialogStyle(QWidget* pDialog, const QString& strClassName, unsigned char bLanguage,
                           const QString& strProgramFolder)
{
    if (!pDialog)
        return;
    pDialog->setStyleSheet(LoadDialogSkin(strClassName, bLanguage));
    TranslateDialog(pDialog, bLanguage, strProgramFolder, strClassName);
}
