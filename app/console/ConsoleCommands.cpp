// The console's commands: importing files for the ready printers, the key
// map, quitting, the one key of the console, its message box, and the
// settings and about dialogs. Each dialog lives only while its command
// runs and goes through the prompt layer; what a command changes goes into
// the console record, what the main window has to do goes out as a signal.

#include "CAboutDialog.h"
#include "CLoadOXMDialog.h"
#include "CMainCtrlDialog.h"
#include "CSettingDialog.h"
#include "ConsoleSeams.h"
#include "KeyBindings.h"
#include "KioskPaths.h"
#include "PrintJobManagerFiles.h"
#include "PrintJobManagerPresence.h"
#include "PromptLayer.h"
#include "SkinnedMessageBox.h"
#include "SpecialFolders.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

constexpr int kBoxButtonWidth = 200;
constexpr int kBoxButtonHeight = 40;
constexpr int kBoxSize = 500;

// The paper group of each position of the print-size chooser: 6x4, 5x7,
// 6x5, 6x6, 6x8, 6x9; the panoramic sizes after them take the 6-inch roll.
constexpr int kPaperGroupOfPosition[] = {1, 2, 4, 8, 4, 8};
constexpr int kPanoramicPaperGroup = 8;

template <class T>
void DeleteAndNull(T*& p)
{
    delete p;
    p = nullptr;
}

} // namespace

int CMainCtrlDialog::ShowConsoleBox(int iIcon, const QString& strTitle, const QString& strText,
                                    const QString& strButton1, const QString& strButton2)
{
    MINILAB_MESSAGE_BOX_INFO request;
    request.language = m_pConsoleData->bLanguage;
    request.icon = iIcon;
    request.parent = this;
    request.programFolder = m_pConsoleData->strAppFolder;
    request.context = QStringLiteral("CMainCtrlDialog");
    request.title = strTitle;
    request.text = strText;
    request.button1 = strButton1;
    request.button1Width = kBoxButtonWidth;
    request.button1Height = kBoxButtonHeight;
    request.button2 = strButton2;
    if (!strButton2.isEmpty()) {
        request.button2Width = kBoxButtonWidth;
        request.button2Height = kBoxButtonHeight;
    }
    request.x = m_iWidth / 2 - 300;
    request.y = m_iHeight / 2 - 300;
    request.width = kBoxSize;
    request.height = kBoxSize;
    return ShowSkinnedMessageBox(&request);
}

int CMainCtrlDialog::ShowMessage(int iIcon, QString strTitle, QString strText, bool boCancel)
{
    return ShowConsoleBox(iIcon, strTitle, strText, QStringLiteral("Ok"),
                          boCancel ? QStringLiteral("Cancel") : QString());
}

int CMainCtrlDialog::ChosenPaperGroup() const
{
    const int iPosition = PrintPaperSizeComboBox ? PrintPaperSizeComboBox->currentIndex() : -1;
    if (iPosition < 0)
        return 1;
    if (iPosition < int(std::size(kPaperGroupOfPosition)))
        return kPaperGroupOfPosition[iPosition];
    return kPanoramicPaperGroup;
}

void CMainCtrlDialog::openFile()
{
    MINILAB_CONSOLE_INFO* pData = m_pConsoleData;
    // 1
    if (GetPrintersPaperMask() == 0) {
        ShowMessage(QMessageBox::Information, QStringLiteral("Warning"),
                    QStringLiteral("No ready printer.\nPlease add ready printer!"), false);
        return;
    }
    // 2, 3
    MINILAB_FILE_LOAD_INFO request;
    request.bLanguage = pData->bLanguage;
    request.bScanSubFolder = pData->boScanSubFolder != 0;
    request.bAutoSelectPrinters = pData->boAutoSelectPrinter != 0;
    request.bUseTemplate = pData->bUseTemplate == 1 || pData->bUseTemplate == 2;
    request.iPaperGroup = ChosenPaperGroup();
    request.strAppFolder = pData->strAppFolder;
    request.strOpenFilePath = pData->strOpenFilePath;
    request.iFileView = pData->iOpenFileView;
    request.lstSelectedPrinters = pData->lstSelectPrinter;
    request.phashPrinters = pData->pPrinterTable;
    request.iPaperSizeValue = PrintPaperSizeComboBox ? PrintPaperSizeComboBox->currentData().toInt() : 0;
    request.iPrintMode = PrintPaperTypeComboBox && PrintPaperTypeComboBox->currentIndex() == 1 ? 2 : 0;
    // 4
    repaint();
    // 5 to 8: the dialog lives inside the call. A load the operator
    // cancelled at the damaged-photo warning brings it back to choose again.
    bool bLoaded = false;
    RunLoadFileDialog(&request, this, [&] {
        if (request.lstFiles.isEmpty() && request.lstExtraFiles.isEmpty())
            return false;
        pData->strOpenFilePath = request.strOpenFilePath;
        pData->boAutoSelectPrinter = request.bAutoSelectPrinters ? 1 : 0;
        pData->boScanSubFolder = request.bScanSubFolder ? 1 : 0;
        if (!pData->boAutoSelectPrinter)
            pData->lstSelectPrinter = request.lstSelectedPrinters;
        pData->iOpenFileView = request.iFileView;
        // Written before the photos load: a crash while they load keeps the
        // folder and the view for the next dialog.
        emit openFileAccepted();
        m_bChooseFilesAgain = false;
        emit loadFiles(request.lstFiles, request.lstPrinters, request.bScanSubFolder);
        bLoaded = !m_bChooseFilesAgain;
        m_bChooseFilesAgain = false;
        return !bLoaded;
    });
    if (!bLoaded)
        repaint();
}

void CMainCtrlDialog::quitAP()
{
    if (ShowConsoleBox(QMessageBox::Question, QStringLiteral("Attention"), QStringLiteral("Confirm quitting?"),
                       QStringLiteral("OK"), QStringLiteral("Cancel")) == 1)
        emit quitAp();
}

void CMainCtrlDialog::listPrinters() {}

// The import key (entry 0 of the key table, F1 unless the operator chose
// another) runs the import command; any other key that reaches the console
// itself is taken and dropped, so the dialog's default keys (Return on the
// default button, Escape) never act. Keys on a focused button that the
// button uses stay the button's.
void CMainCtrlDialog::keyPressEvent(QKeyEvent* e)
{
    const uint32_t modifiers = static_cast<uint32_t>(e->modifiers().toInt());
    const uint32_t key = static_cast<uint32_t>(e->key());
    e->accept();
    if (KeyBindingMatches(modifiers, key, 0, m_pConsoleData->lKeyMap))
        openFile();
}

// The new folder, its order folders and the print-job manager's file all or
// nothing; the console record takes the folder only when all hold it.
bool CMainCtrlDialog::SavePrintJobFolder(const QString& strFolder)
{
    if (!PreparePrintJobFolder(strFolder, m_pConsoleData->iRunMode))
        return false;
    if (!WritePrintJobFolder(tessel::CommonDocumentsOrDataHome(), strFolder))
        return false;
    m_pConsoleData->strPrintJobFolder = strFolder;
    return true;
}

void CMainCtrlDialog::OnSettingPressed()
{
    // 1
    if (tessel::IsPrintJobManagerRunning()) {
        ShowMessage(QMessageBox::Information, QStringLiteral("Warning"),
                    QStringLiteral("Hot folder update failed, Kelv Quenda is currently in use, please close Kelv "
                                   "Quenda first then try again."),
                    false);
        return;
    }
    // 2
    m_SettingDialogInfo.strData = m_pConsoleData->strPrintJobFolder;
    m_SettingDialogInfo.bLanguage = m_pConsoleData->bLanguage;
    m_SettingDialogInfo.strAppFolder = m_pConsoleData->strAppFolder;
    // 3
    DeleteAndNull(m_pSettingDialog);
    auto* pDialog = new CSettingDialog(&m_SettingDialogInfo, this, Qt::WindowCloseButtonHint);
    m_pSettingDialog = pDialog;
    pDialog->setObjectName(QStringLiteral("SettingDialog"));
    // 4
    const int iResult = tessel::RunModalDialog(pDialog);
    DeleteAndNull(m_pSettingDialog);
    if (iResult != QDialog::Accepted)
        return;
    // 5
    if (SavePrintJobFolder(m_SettingDialogInfo.strData))
        ShowMessage(QMessageBox::Information, QStringLiteral("Attention"),
                    QStringLiteral("Hot folder successfully updated! Please make sure all users have access to this "
                                   "folder. Please remember to update corresponding folder location in Kelv Quenda "
                                   "as well."),
                    false);
    else
        ShowMessage(QMessageBox::Information, QStringLiteral("Warning"),
                    QStringLiteral("Hot folder update failed, the folder or the settings file of Kelv Quenda could "
                                   "not be written."),
                    false);
}

void CMainCtrlDialog::OnAboutPressed()
{
    // 1
    m_AboutDialogInfo.bLanguage = m_pConsoleData->bLanguage;
    m_AboutDialogInfo.strAppFolder = m_pConsoleData->strAppFolder;
    // 2
    DeleteAndNull(m_pAboutDialog);
    auto* pDialog = new CAboutDialog(&m_AboutDialogInfo, this, Qt::WindowCloseButtonHint);
    m_pAboutDialog = pDialog;
    pDialog->setObjectName(QStringLiteral("AboutDialog"));
    // 3
    tessel::RunModalDialog(pDialog);
    DeleteAndNull(m_pAboutDialog);
}

// The hidden job table's and printer list's drag handlers: nothing moves.
void CJobTableWidget::dragEnterEvent(QDragEnterEvent* e) { QTableWidget::dragEnterEvent(e); }
void CJobTableWidget::dragMoveEvent(QDragMoveEvent* e) { QTableWidget::dragMoveEvent(e); }
void CJobTableWidget::dropEvent(QDropEvent* e) { QTableWidget::dropEvent(e); }
void CJobTableWidget::startDrag(Qt::DropActions supportedActions) { QTableWidget::startDrag(supportedActions); }

void CPrintersListWidget::mouseReleaseEvent(QMouseEvent* e) { QListWidget::mouseReleaseEvent(e); }
void CPrintersListWidget::keyPressEvent(QKeyEvent* e) { QListWidget::keyPressEvent(e); }
void CPrintersListWidget::dragEnterEvent(QDragEnterEvent* e) { QListWidget::dragEnterEvent(e); }
void CPrintersListWidget::dragMoveEvent(QDragMoveEvent* e) { QListWidget::dragMoveEvent(e); }
void CPrintersListWidget::dropEvent(QDropEvent* e) { QListWidget::dropEvent(e); }

void CMainCtrlDialog::openOXM()
{
    MINILAB_CONSOLE_INFO* pData = m_pConsoleData;
    // 1
    if (GetPrintersPaperMask() == 0) {
        ShowMessage(QMessageBox::Information, QStringLiteral("Warning"),
                    QStringLiteral("No ready printer.\nPlease add ready printer!"), false);
        return;
    }
    // 2
    MINILAB_OXM_LOAD_INFO info;
    info.bCancel = false;
    info.bLanguage = pData->bLanguage;
    info.pbSavePNG = pData->pboSaveShareFolderJPG;
    info.strAppFolder = pData->strAppFolder;
    info.strIncomeImgFolder = pData->strIncomeFolder;
    info.strPrintJobTempFolder = pData->strPrintJobFolder;
    info.plstOrderFiles = pData->pKioskOrderList;
    info.plstIncomeFiles = pData->pKioskFolderList;
    info.pfnUploadKept = pData->pfnUploadKept;
    info.phashPrinters = pData->pPrinterTable;
    // 3. Only orders whose incoming copy lies inside the incoming folder
    // (a path test, not a text prefix) are offered.
    if (info.plstIncomeFiles) {
        for (int i = info.plstIncomeFiles->size() - 1; i >= 0; --i) {
            if (tessel::intake::PathIsInside(info.strIncomeImgFolder, info.plstIncomeFiles->at(i)))
                continue;
            if (info.plstOrderFiles && i < info.plstOrderFiles->size())
                info.plstOrderFiles->removeAt(i);
            info.plstIncomeFiles->removeAt(i);
        }
    }
    // 4
    auto* pDialog = new CLoadOXMDialog(&info, this, Qt::WindowCloseButtonHint);
    const int iResult = tessel::RunModalDialog(pDialog);
    // 5
    if (iResult == QDialog::Accepted && !info.hashOrderPrinters.isEmpty())
        emit loadOXM(info.hashOrderPrinters, info.iJobAttribute);
    // 6. Ok and the close button store the box; Cancel does not.
    if (!info.bCancel && info.pbSavePNG)
        *info.pbSavePNG = pDialog->IsSavePNGChecked();
    // 7
    UpdateButtonStates();
    delete pDialog;
}
