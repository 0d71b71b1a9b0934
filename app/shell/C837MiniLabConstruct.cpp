// The main window's construction: its members' first values, the per-user
// data folder with its working folders and default files, the station
// settings, the hidden message window and the printer slots.

#include "C837MiniLab.h"
#include "CMainCtrlDialog.h"
#include "CReceiveWinEvent.h"
#include "KVTool5.h"
#include "MemoryPolicy.h"
#include "RecordDatabase.h"
#include "SpecialFolders.h"
#include "StepJournal.h"
#include "StationStart.h"
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

CReceiveWinEvent::CReceiveWinEvent(QObject* parent) : QObject(parent)
{
    m_sink.setHandler([this](uint uiMessage, quintptr w, quintptr l, qintptr* pResult) {
        return winEvent(uiMessage, w, l, pResult);
    });
}

bool CReceiveWinEvent::winEvent(uint uiMessage, quintptr wParam, quintptr lParam, qintptr* pResult)
{
    if (!m_pOwner)
        return false;
    return m_pOwner->winEvent(uiMessage, wParam, lParam, pResult);
}

namespace {

// Deletes the plain files of a folder (sub-folders stay); with bHidden also
// the hidden ones. Failures are ignored.
void DeleteFilesOf(const QString& strFolder, bool bHidden)
{
    QDir::Filters filters = QDir::Files | QDir::System;
    if (bHidden)
        filters |= QDir::Hidden;
    QDir dir(strFolder);
    for (const QString& strName : dir.entryList(filters))
        QFile::remove(dir.filePath(strName));
}

// Copies a default file beside the program into place unless the target
// exists already: an existing database or settings file is never replaced.
void CopyDefaultWhenMissing(const QString& strDefault, const QString& strTarget)
{
    if (QFileInfo::exists(strTarget))
        return;
    QFile::copy(strDefault, strTarget);
}

} // namespace

C837MiniLab::C837MiniLab(int iRunMode, int iRunNumber, const QString& strRunText, QWidget* parent,
                         Qt::WindowFlags f)
    : QDialog(parent, f)
{
    // The print threads' pictures share the heaps of the process.
    tessel::ShareHeapsBetweenThreads();
    // 1: members have their first values from their declarations.
    // 2: the default screen.
    const QRect rcScreen = tessel::PrimaryScreenGeometry();
    m_iScreenWidth = rcScreen.width();
    m_iScreenHeight = rcScreen.height();
    // 3: the machine's shared documents folder.
    m_strCommonDocFolder = tessel::CommonDocumentsOrDataHome();
    // 4: no plug-in object or thread yet; the command-line values.
    m_boClosing = false;
    m_iRunMode = iRunMode;
    m_iRunNumber = iRunNumber;
    m_strRunText = strRunText;
    // 5: the starting state (releases nothing: nothing exists yet).
    ReleaseAndReset();
    // 6: the program folder is the working folder (dialogs load their
    // pictures by relative paths).
    m_strAppFolder = tessel::ProgramFolder();
    QDir::setCurrent(m_strAppFolder);
    // 7: the user's folders.
    m_strLocalDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    m_strHomeFolder = QDir::homePath();
    m_strDataFolder = tessel::UserDataFolder();
    tessel::EnsureFolder(m_strDataFolder);
    // 8: the working folders' defaults.
    m_setting.m_strIncomeImgFolder = m_strDataFolder + QStringLiteral("/ReceiverFile");
    m_setting.m_strPrintJobTempFolder = m_strDataFolder + QStringLiteral("/WaitProcess");
    m_setting.m_strProcessImgFolder = m_strDataFolder + QStringLiteral("/ProcessOver");
    m_strSaveEditFolder = m_strDataFolder + QStringLiteral("/SaveEdit");
    // 9: what an earlier edit run rendered.
    DeleteFilesOf(m_strSaveEditFolder, true);
    // 10
    const QString& strProcess = m_setting.m_strProcessImgFolder;
    for (const QString& strFolder :
         {m_strSaveEditFolder, m_setting.m_strIncomeImgFolder, strProcess,
          m_setting.m_strIncomeImgFolder + QStringLiteral("/xml"),
          strProcess + QStringLiteral("/BackupJobPrinted/png"), strProcess + QStringLiteral("/PrintedInfo")})
        tessel::EnsureFolder(strFolder);
    // 11: in edit mode the order's folder is the print-job folder.
    if (m_iRunMode == 1) {
        m_strRunText.replace(QLatin1Char('\\'), QLatin1Char('/'));
        m_setting.m_strPrintJobTempFolder = m_strRunText;
    }
    // 12: the printed-information records, but those of orders whose move
    // into the printed backup has begun (their order file is there) and
    // left thumbnails to write: the start's move of the order writes them.
    {
        const QDir info(strProcess + QStringLiteral("/PrintedInfo"));
        const QString strBackedUp = strProcess + QStringLiteral("/BackupJobPrinted/xml/");
        for (const QString& strName : info.entryList(QDir::Files | QDir::System | QDir::Hidden))
            if (!QFileInfo::exists(strBackedUp + strName))
                QFile::remove(info.filePath(strName));
    }
    // 13
    m_recordData.SetPaths(m_strAppFolder, m_strHomeFolder);
    // 14: the back-end settings.
    CopyDefaultWhenMissing(m_strAppFolder + QStringLiteral("/N480BackendSet_Default.xml"),
                           m_strDataFolder + QStringLiteral("/N480BackendSet.xml"));
    // 15: taken in the starting language, whatever the settings choose.
    m_strRelinkUsbText = TranslateText(m_byLanguage, m_strAppFolder, QStringLiteral("Try to relink USB!"));
    // 16: the message window, in the GUI thread.
    m_pReceiveWinEvent = new CReceiveWinEvent(nullptr);
    m_pReceiveWinEvent->SetOwner(this);
    // The Escape key never reaches the window or the dialogs it hosts.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(new tessel::EscapeFilter(this, this));
    // 17: the databases. The virtualised copies of the other platform do
    // not exist here, so there is nothing to clean before the copy.
    for (const char* pszName : {"Parameter", "Printer", "Record", "Setting"}) {
        const QString strName = QString::fromLatin1(pszName);
        CopyDefaultWhenMissing(m_strAppFolder + QLatin1Char('/') + strName + QStringLiteral("_Default.sqlite"),
                               m_strDataFolder + QLatin1Char('/') + strName + QStringLiteral(".sqlite"));
    }
    // 18
    PrepareDataFolders();
    // 19: the station settings, which read the back-end settings and bind
    // the printers.
    LoadStationSettings();
    // 20
    if (m_setting.m_strSavePicFolder.isEmpty())
        m_setting.m_strSavePicFolder = m_strDataFolder + QStringLiteral("/SavePic");
    tessel::EnsureFolder(m_setting.m_strSavePicFolder);
    // 21
    LoadSavePicAgent();
    LoadPrintAgent(); // 22
    // 23: the dialog records' pointers to the main window's own state.
    m_mainCtrlInfo.piCurrentWork = &m_iCurrentWork;
    m_mainCtrlInfo.pPrintAgent = m_pPrintAgent;
    m_mainCtrlInfo.pConnections = &m_hashConnections;
    m_workDlgInfo.piCurrentWork = &m_iCurrentWork;
    m_workDlgInfo.piEditCounter = &m_iEditCounter;
    m_imageDlgInfo.piCurrentWork = &m_iCurrentWork;
    m_imageDlgInfo.piEditCounter = &m_iEditCounter;
    // 24: the queue folders of the four slots.
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i) {
        MINILAB_PRINTER_SLOT& slot = m_printerSlot[i];
        slot.strQueueFolder = strProcess + QStringLiteral("/Queue%1").arg(i + 1);
        tessel::EnsureFolder(slot.strQueueFolder);
        slot.jobProperty.dwWindowID = m_pReceiveWinEvent->SinkId();
        ClearQueueFolder(i);
    }
    // 25
    LoadScenePlugin();
    // 26: the operator console (in edit mode it loads the order's pages and
    // stays hidden).
    ShowDialogOfMode(0);
    // 27: every bound printer's slot again, by its slot index; printers
    // without a slot are skipped.
    m_boPrintThreadsMayStart = true;
    for (auto it = m_setting.m_hashPrinters.cbegin(); it != m_setting.m_hashPrinters.cend(); ++it) {
        if (it->iSlotIndex >= 0 && it->iSlotIndex < MINILAB_PRINTER_SLOTS)
            StartPrinterSlot(it->iSlotIndex, it.key());
    }
    // What a stop left half-done of a step that renames several files (a
    // re-send put in place, a loaded upload taken away, a backup replaced) is
    // finished or undone before the intake's threads look at the folders.
    tessel::intake::FinishInterruptedStationSteps(
        m_strDataFolder, {m_setting.m_strIncomeImgFolder, m_setting.m_strPrintJobTempFolder, strProcess});
    // 28, 29: the incoming-folder monitor (started) and the copy thread.
    StartIntakeThreads();
    // 30
    ConnectTimers();
    // 31: the backup folders' quota, which every settings load refreshes.
    m_freeDiskSpace.m_pMaxDiskSpace = &m_setting.m_llMaxProcessDiskSpace;
    // Order folders an earlier run could not finish (a full disk) go.
    RemoveUnfinishedOrderFolders();
    // 32: what a crash left unfinished, once the event loop runs.
    QTimer::singleShot(0, this, &C837MiniLab::RestoreUnfinishedWorks);
}

C837MiniLab::~C837MiniLab()
{
    // Producers see the flag first and stop messaging the window; a sender
    // already waiting is let go.
    m_boClosing = true;
    if (m_pReceiveWinEvent)
        m_pReceiveWinEvent->Close();
    // A failed save has left its system row and the files as they were; the
    // window is going, so no message is shown and the shutdown goes on.
    static_cast<void>(SaveStationSettings());
    // Kiosk orders loaded with kind 3 get it only now.
    CKVTool5 tool;
    for (const QString& strOrderXml : qAsConst(m_lstKioskOrdersToMark))
        tool.WriteProfile(QStringLiteral("BackupKiosk"), QStringLiteral("JobAttributeType"), QStringLiteral("3"),
                          strOrderXml);
    // Kiosk orders still open for editing are marked as left unprinted.
    for (const MINILAB_WORK_INFO* pWork : qAsConst(m_lstEditWorks))
        if (pWork && !pWork->strKioskName.isEmpty())
            tool.WriteProfile(QStringLiteral("BackupKiosk"), QStringLiteral("JobAttributeType"), QStringLiteral("3"),
                              pWork->strOrderXml);
    // So are the orders opened again from the left-open list since the start,
    // unless they have been moved on (the write would make a new file).
    for (const QString& strXml : qAsConst(m_lstReopenedKioskOrders))
        if (QFileInfo::exists(strXml))
            tool.WriteProfile(QStringLiteral("BackupKiosk"), QStringLiteral("JobAttributeType"), QStringLiteral("3"), strXml);
    ReleaseAndReset();
    // No producer runs any more; the message window goes with the window.
    delete m_pReceiveWinEvent;
    m_pReceiveWinEvent = nullptr;
}

void C837MiniLab::ClearQueueFolder(int iPrinterIndex)
{
    if (iPrinterIndex < 0 || iPrinterIndex >= MINILAB_PRINTER_SLOTS)
        return;
    const QString strFolder = m_printerSlot[iPrinterIndex].strQueueFolder;
    if (!strFolder.isEmpty())
        DeleteFilesOf(strFolder, false);
}

void C837MiniLab::PrepareDataFolders()
{
    tessel::records::CRecordDatabase database;
    database.UpgradeDatabases(m_strAppFolder, m_strDataFolder);
    CKVTool5 tool;
    const QString strFile = m_strDataFolder + QStringLiteral("/N480BackendSet.xml");
    tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("TempDiskFolder"), m_strDataFolder, strFile);
    tool.WriteProfile(QStringLiteral("LogData"), QStringLiteral("ExportFolder"),
                      m_strDataFolder + QStringLiteral("/log"), strFile);
}

QString C837MiniLab::TranslateText(unsigned char bLanguage, QString strAppFolder, QString strText)
{
    CKVTool5 tool;
    QDomDocument doc;
    tool.InitialTranslateDate(bLanguage, strAppFolder + QStringLiteral("/Translate"),
                              QStringLiteral("Zelvio_Minilab"), &doc);
    QString strOut;
    if (!tool.GetTranslateData(&doc, QStringLiteral("CMainCtrlDialog"), strText, &strOut, nullptr, nullptr,
                               QStringLiteral("Arial"), 12) ||
        strOut.isEmpty())
        return strText;
    return strOut;
}
