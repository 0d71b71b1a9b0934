// The main window's calls into the operator console. Every call does
// nothing while the console does not exist; then the default print choice
// comes from the station settings the console starts from, and the
// console's clean-up of finished works runs here.

#include "C837MiniLab.h"

#include "CMainCtrlDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

C837MiniLab::DefaultPrintChoice C837MiniLab::ConsoleDefaultPrint(bool bRefresh)
{
    DefaultPrintChoice choice;
    if (m_pMainCtrlDialog) {
        if (bRefresh)
            m_pMainCtrlDialog->GetDefaultPrintSetting(false);
        const MINILAB_CONSOLE_INFO& info = m_mainCtrlInfo;
        for (int i = 0; i < MINILAB_PRINT_VALUES; ++i)
            choice.iPrintValue[i] = info.iPrintValue[i];
        choice.iPrintValue[6] = info.iPrintValue6xN;
        choice.iPaperCode = info.iPaperSizeCode;
        choice.iFinish = info.iPrintMode;
        choice.byTemplateChoice = info.bUseTemplate;
        choice.strFunTemplate = info.strFunTemplate;
        choice.strIDTemplate = info.strIDTemplate;
        choice.byDatePrint = info.boDatePrint;
        choice.strDateFormat = info.strDateFormat;
        choice.bIndexSplit = info.boIndexSplite != 0;
        return choice;
    }
    // The default sizes of the station settings: bit 0 4x6 to bit 5 8x12;
    // the first set bit is the chosen print size, which alone gets its copies.
    static const int kPaperCodes[MINILAB_PRINT_VALUES] = {1, 2, 3, 4, 0, 0};
    for (int i = 0; i < MINILAB_PRINT_VALUES; ++i) {
        if (!(m_setting.m_byDefaultPrint & (1 << i)))
            continue;
        choice.iPrintValue[i] = m_setting.m_iPrintValue[i];
        choice.iPaperCode = kPaperCodes[i];
        break;
    }
    choice.iFinish = 0;
    choice.byTemplateChoice = m_setting.m_byUseTemplate;
    choice.strFunTemplate = m_setting.m_strFunTemplate;
    choice.strIDTemplate = m_setting.m_strIDTemplate;
    choice.byDatePrint = m_setting.m_boDatePrint ? 1 : 0;
    choice.strDateFormat = m_setting.m_strDateFormat;
    choice.bIndexSplit = m_setting.m_boIndexSplite;
    return choice;
}

void C837MiniLab::ConsoleRefreshJobList(bool bAll)
{
    if (m_pMainCtrlDialog) {
        m_pMainCtrlDialog->RefreshJobList(bAll);
        return;
    }
    // Without a console nothing lists the jobs, so its clean-up of finished
    // works runs here: a sent work without jobs is destroyed, its restore
    // folder removed, and a kiosk work's order moved to the printed backup.
    for (int i = m_lstPrintWorks.size() - 1; i >= 0; --i) {
        MINILAB_WORK_INFO* pWork = m_lstPrintWorks.at(i);
        if (!pWork)
            continue;
        bool bJobs = false;
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
            bJobs = bJobs || pWork->pJobs[k] || pWork->pMatteJobs[k];
        if (bJobs)
            continue;
        m_lstPrintWorks.removeAt(i);
        const QString strRestore = (pWork->strPrintJobFolder.isEmpty() ? m_setting.m_strPrintJobTempFolder
                                                                        : pWork->strPrintJobFolder) +
                                   QStringLiteral("/Restore");
        const QString strName = pWork->strTimeStamp;
        if (!strName.isEmpty() && !strName.contains(QLatin1Char('/')) && strName != QLatin1String("..") &&
            strName != QLatin1String(".")) {
            const QFileInfo folder(strRestore + QLatin1Char('/') + strName);
            if (folder.isDir() && !folder.isSymLink())
                QDir(folder.absoluteFilePath()).removeRecursively();
        }
        // A kiosk order whose order folders could not all be written is not
        // printed: it stays in the print-job folder; one that another work
        // still uses moves with that work.
        if (!pWork->strKioskName.isEmpty() && !pWork->boWriteFailed &&
            !KioskOrderSharedWithOtherWork(pWork, &m_lstPrintWorks, &m_lstEditWorks))
            moveXmlToFolder(pWork->strOrderXml, m_setting.m_strProcessImgFolder + QStringLiteral("/BackupJobPrinted"),
                            pWork->boMarkPrinted);
        delete pWork;
    }
}

void C837MiniLab::ConsoleRefreshJobRow(MINILAB_JOB_INFO* pJob)
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->DisableJobDeleteButton(pJob);
}

void C837MiniLab::ConsoleSetJobRowEnabled(MINILAB_JOB_INFO* pJob, bool bEnabled)
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->SetJobRowEnabled(pJob, bEnabled);
}

void C837MiniLab::ConsoleUpdateButtonStates()
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->UpdateButtonStates();
}

void C837MiniLab::ConsoleUpdateConfigurationButton()
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->UpdateConfigurationButton();
}

void C837MiniLab::ConsoleEnableConfiguration(bool bEnabled)
{
    if (m_pMainCtrlDialog && m_pMainCtrlDialog->ConfigurationButton)
        m_pMainCtrlDialog->ConfigurationButton->setEnabled(bEnabled);
}

void C837MiniLab::ConsoleRepaint()
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->repaint();
}

void C837MiniLab::ConsoleHide()
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->setVisible(false);
}

void C837MiniLab::ConsoleRemoveConnection(uint conID, int iError)
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->RemovePrintServiceConnection(conID, iError);
}

void C837MiniLab::ConsoleConnectPrintService()
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->ConnectPrintService();
}

void C837MiniLab::ConsoleHookPrinters(uint conID, bool bRet)
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->HookPrinters(conID, bRet);
}

void C837MiniLab::ConsoleResetPrinterHooks(uint conID)
{
    if (m_pMainCtrlDialog)
        m_pMainCtrlDialog->ResetPrinterHooks(conID);
}

void C837MiniLab::ConsoleShowWorkDialog() { ShowDialogOfMode(1); }
