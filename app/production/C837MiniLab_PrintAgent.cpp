// The print agent of the main window. Production only needs it to exist;
// the station opens no connection to the print service at its start.

#include "C837MiniLab.h"
#include "CKvPrintAgent5.h"
#include "KVTool5.h"

void C837MiniLab::LoadPrintAgent()
{
    if (m_pPrintAgent)
        return;
    CKVTool5 tool;
    m_pPrintAgent = static_cast<CKvPrintAgent5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvPrintAgent5")));
    if (!m_pPrintAgent)
        return;
    connect(m_pPrintAgent, SIGNAL(ServiceProtocolVerRes(uint, uint)), this, SLOT(serviceProtocolVerRes(uint, uint)));
    connect(m_pPrintAgent, SIGNAL(ticketStatusChanged(uint, uint, uint)), this,
            SLOT(ticketStatusChanged(uint, uint, uint)));
    connect(m_pPrintAgent, SIGNAL(error(uint, int)), this, SLOT(tcpError(uint, int)));
    connect(m_pPrintAgent, SIGNAL(connected(uint)), this, SLOT(LaunchQuery(uint)));
    connect(m_pPrintAgent, SIGNAL(queryRes(uint, bool)), this, SLOT(checkQuery(uint, bool)));
    connect(m_pPrintAgent, SIGNAL(disconnected(uint)), this, SLOT(disconnected(uint)));
    m_uiAgentProtocolVer = m_pPrintAgent->queryPrintAgentProtocolVer();
}
