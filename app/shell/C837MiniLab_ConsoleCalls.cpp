// The main window's calls into the operator console. Every call does
// nothing while the console does not exist (the headless road runs without
// one); the default print choice then comes from the station settings the
// console starts from.

#include "C837MiniLab.h"

#include <QDir>
#include <QFileInfo>

C837MiniLab::DefaultPrintChoice C837MiniLab::ConsoleDefaultPrint(bool /*bRefresh*/)
{
    DefaultPrintChoice choice;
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

void C837MiniLab::ConsoleRefreshJobList(bool)
{
    if (m_pMainCtrlDialog)
        return;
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
        const QString strRestore = m_setting.m_strPrintJobTempFolder + QStringLiteral("/Restore");
        const QString strName = pWork->strTimeStamp;
        if (!strName.isEmpty() && !strName.contains(QLatin1Char('/')) && strName != QLatin1String("..") &&
            strName != QLatin1String(".")) {
            const QFileInfo folder(strRestore + QLatin1Char('/') + strName);
            if (folder.isDir() && !folder.isSymLink())
                QDir(folder.absoluteFilePath()).removeRecursively();
        }
        if (!pWork->strKioskName.isEmpty())
            moveXmlToFolder(pWork->strOrderXml, m_setting.m_strProcessImgFolder + QStringLiteral("/BackupJobPrinted"),
                            pWork->boMarkPrinted);
        delete pWork;
    }
}
void C837MiniLab::ConsoleRefreshJobRow(MINILAB_JOB_INFO*) {}
void C837MiniLab::ConsoleSetJobRowEnabled(MINILAB_JOB_INFO*, bool) {}
void C837MiniLab::ConsoleUpdateButtonStates() {}
void C837MiniLab::ConsoleUpdateConfigurationButton() {}
void C837MiniLab::ConsoleEnableConfiguration(bool) {}
void C837MiniLab::ConsoleRepaint() {}
void C837MiniLab::ConsoleHide() {}
void C837MiniLab::ConsoleRemoveConnection(uint, int) {}
void C837MiniLab::ConsoleConnectPrintService() {}
void C837MiniLab::ConsoleHookPrinters(uint, bool) {}
void C837MiniLab::ConsoleResetPrinterHooks(uint) {}
void C837MiniLab::ConsoleShowWorkDialog() {}
