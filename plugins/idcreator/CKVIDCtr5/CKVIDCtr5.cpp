#include "CKVIDCtr5.h"

#include "CreateDlg.h"
#include "PromptLayer.h"

CKVIDCtr5::CKVIDCtr5(void* hDll) : CKvDllBase5(hDll) {}

CKVIDCtr5::~CKVIDCtr5() {}

bool CKVIDCtr5::ShowDlg(tagN480_IDCreator* pIDCreator)
{
    if (!pIDCreator)
        return false;
    CreateDlg* pDlg = new CreateDlg(pIDCreator, nullptr);
    // A set-up the dialog cannot work with has shown its one box already.
    const int iResult = pDlg->IsInitOK() ? tessel::RunModalDialog(pDlg) : int(QDialog::Rejected);
    delete pDlg;
    return iResult == QDialog::Accepted;
}
