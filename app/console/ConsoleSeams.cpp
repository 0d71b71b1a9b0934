#include "ConsoleSeams.h"

#include "CLoadFileDialog.h"
#include "PromptLayer.h"

int RunLoadFileDialog(MINILAB_FILE_LOAD_INFO* pRequest, QWidget* pParent, const std::function<bool()>& load)
{
    if (!pRequest)
        return 0;
    // The dialog lives inside the call; the request stays the caller's.
    CLoadFileDialog dialog(pRequest, pParent, Qt::WindowCloseButtonHint);
    for (;;) {
        const int iResult = tessel::RunModalDialog(&dialog) == QDialog::Accepted ? 1 : 0;
        if (iResult != 1 || !load)
            return iResult;
        // The hidden dialog draws no thumbnails while the choice loads.
        dialog.PauseWhileHidden();
        if (!load())
            return iResult;
        dialog.PrepareToChooseAgain();
    }
}

MINILAB_FILE_LOAD_INFO* LoadFileRequestOf(QDialog* pDialog)
{
    auto* pLoadDialog = qobject_cast<CLoadFileDialog*>(pDialog);
    return pLoadDialog ? pLoadDialog->LoadInfo() : nullptr;
}
