#include "ConsoleSeams.h"

#include "CLoadFileDialog.h"
#include "PromptLayer.h"

int RunLoadFileDialog(MINILAB_FILE_LOAD_INFO* pRequest, QWidget* pParent)
{
    if (!pRequest)
        return 0;
    // The dialog lives inside the call; the request stays the caller's.
    CLoadFileDialog dialog(pRequest, pParent, Qt::WindowCloseButtonHint);
    const int iResult = tessel::RunModalDialog(&dialog);
    return iResult == QDialog::Accepted ? 1 : 0;
}

MINILAB_FILE_LOAD_INFO* LoadFileRequestOf(QDialog* pDialog)
{
    auto* pLoadDialog = qobject_cast<CLoadFileDialog*>(pDialog);
    return pLoadDialog ? pLoadDialog->LoadInfo() : nullptr;
}
