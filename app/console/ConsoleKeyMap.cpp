// The console's key-map command: the key-map dialog on a copy of the key
// table and the main window's nine function buttons; an accepted dialog
// hands both back (the buttons first, then all 256 keys), which the main
// window saves with its settings. The quick-adjust unit only goes in.

#include "CKeyMapDialog.h"
#include "CMainCtrlDialog.h"
#include "PromptLayer.h"

#include <algorithm>
#include <iterator>

void CMainCtrlDialog::keyMap()
{
    MINILAB_CONSOLE_INFO* pData = m_pConsoleData;
    if (!pData)
        return;
    KEYMAP_SETTING_INFO info;
    info.bLanguage = pData->bLanguage;
    std::copy(std::begin(pData->lKeyMap), std::end(pData->lKeyMap), std::begin(info.lKeyMap));
    info.strAppFolder = pData->strAppFolder;
    if (pData->pFunctionButtons)
        std::copy(pData->pFunctionButtons, pData->pFunctionButtons + MINILAB_FUNCTION_BUTTONS,
                  std::begin(info.functionButton));
    info.iQuickAdjustUnit = pData->iQuickAdjustUnit;
    int iResult = 0;
    {
        CKeyMapDialog dialog(&info, this, Qt::WindowCloseButtonHint);
        iResult = tessel::RunModalDialog(&dialog);
    }
    if (iResult == 0)
        return;
    if (pData->pFunctionButtons)
        std::copy(std::begin(info.functionButton), std::end(info.functionButton), pData->pFunctionButtons);
    std::copy(std::begin(info.lKeyMap), std::end(info.lKeyMap), std::begin(pData->lKeyMap));
    // The main window writes its settings file at once, so that a crash or
    // a power cut does not lose what the operator accepted.
    emit keyMapAccepted();
}
