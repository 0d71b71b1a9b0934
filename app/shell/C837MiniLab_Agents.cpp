// The main window's plug-in objects and helpers made during construction
// (the saved-picture agent, the print agent with its signals, the scene
// plug-in, the timers' slots), and the parts of the back-end settings that
// come from outside the station's own file (the print-job manager's
// print-job folder) or need a table (the date format).

#include "C837MiniLab.h"
#include "SystemDiagnosis.h"

#include "CKvPrintAgent5.h"
#include "KVTool5.h"
#include "PrintJobManagerFiles.h"
#include "SavePicAgent.h"

#include <QDomDocument>

void C837MiniLab::LoadSavePicAgent()
{
    m_pSavePicAgent = new CSavePicAgent();
    m_pSavePicAgent->SetFolder(m_setting.m_strSavePicFolder);
    m_pSavePicAgent->LoadHistory();
}

void C837MiniLab::LoadPrintAgent()
{
    CKVTool5 tool;
    m_pPrintAgent =
        static_cast<CKvPrintAgent5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvPrintAgent5")));
    if (!m_pPrintAgent)
        return;
    // The agent lives in its own library: its signals are connected by name,
    // so nothing of it is linked into the station.
    QObject* pAgent = m_pPrintAgent;
    connect(pAgent, SIGNAL(ServiceProtocolVerRes(uint, uint)), this, SLOT(serviceProtocolVerRes(uint, uint)));
    connect(pAgent, SIGNAL(ticketStatusChanged(uint, uint, uint)), this, SLOT(ticketStatusChanged(uint, uint, uint)));
    connect(pAgent, SIGNAL(error(uint, int)), this, SLOT(tcpError(uint, int)));
    connect(pAgent, SIGNAL(connected(uint)), this, SLOT(LaunchQuery(uint)));
    connect(pAgent, SIGNAL(queryRes(uint, bool)), this, SLOT(checkQuery(uint, bool)));
    connect(pAgent, SIGNAL(disconnected(uint)), this, SLOT(disconnected(uint)));
    m_uiAgentProtocolVer = m_pPrintAgent->queryPrintAgentProtocolVer();
}

void C837MiniLab::LoadScenePlugin()
{
    if (m_pMonScene)
        return;
    CKVTool5 tool;
    m_pMonScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvMonScene5")));
}

void C837MiniLab::ConnectTimers()
{
    connect(&m_resolutionTimer, &QTimer::timeout, this, &C837MiniLab::resolutionTimer);
    m_resolutionTimer.start(10);
    connect(&m_quitTimer, &QTimer::timeout, this, &C837MiniLab::quitAPTimer);
    connect(&m_dialogTimer, &QTimer::timeout, this, &C837MiniLab::showImageDlg);
    // What a full disk held back is written once space is back.
    connect(&m_heldRecordsTimer, &QTimer::timeout, this, &C837MiniLab::WriteHeldRecords);
    m_heldRecordsTimer.start(m_iHeldRecordsRetryMs);
}

void C837MiniLab::WriteHeldRecords()
{
    if (HeldDiagnosisCount() > 0)
        WriteHeldDiagnosis();
    WriteUnfinishedOrderList();
}

QString C837MiniLab::QuendaSettingsFile() const { return PrintJobManagerSettingsFile(m_strCommonDocFolder); }

QString C837MiniLab::ReadPrintJobFolder() const { return ::ReadPrintJobFolder(m_strCommonDocFolder); }

QString C837MiniLab::DateFormatOfType(int iType)
{
    static const char* const kFormats[] = {"dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "MM/dd/yy",
                                           "yy/MM/dd",   "d/M/yy",     "dd/MM yyyy", "dd-MM-yyyy",
                                           "yyyy-MM-dd", "yyyy MM dd", "dd.MM.yyyy", "d.M.yyyy"};
    if (iType < 1 || iType > 12)
        return QString();
    return QString::fromLatin1(kFormats[iType - 1]);
}
