/*
 * Runs two independent services behind one plug-in object: an FTP server through FtpServerControl
 * and a UDP announcer through IPBroadcastThread. Each service has a pointer and a plain bool, set
 * together once the start has succeeded. A start while the bool is set and a stop while it is
 * clear change nothing.
 */
#include "CKvFileServer5.h"

#include "FtpServerControl.h"
#include "IPBroadcastThread.h"

#include <QNetworkInterface>

CKvFileServer5::CKvFileServer5(void* hDll)
    : CKvDllBase5(hDll)
    , m_pIBThread(nullptr)
    , m_pFtpControl(nullptr)
    , m_bFtpStarted(false)
    , m_bIBRunning(false)
{
}

CKvFileServer5::~CKvFileServer5()
{
    StopFtpThread();
    StopIBThread();
    // The library is unloaded after this: a thread that did not end in time
    // is waited for here, it ends within a second plus one send.
    if (m_pIBThread) {
        // The pointer is still set here only when StopIBThread gave up waiting.
        m_pIBThread->SetRunFlag(false);
        m_pIBThread->wait();
        delete m_pIBThread;
        m_pIBThread = nullptr;
    }
}

bool CKvFileServer5::GetFtpStatue() { return m_bFtpStarted; }

bool CKvFileServer5::GetIBStatue() { return m_bIBRunning; }

QStringList CKvFileServer5::GetIPList()
{
    QStringList list;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& itf : all) {
        const QList<QNetworkAddressEntry> entries = itf.addressEntries();
        for (const QNetworkAddressEntry& e : entries) {
            const QString ip = e.ip().toString();
            if (IsIPvaild(ip))
                list << ip;
        }
    }
    return list;
}

void CKvFileServer5::StartFtpThread(HWND hWnd, tagKvServerBackendSetting* pSetting)
{
    if (m_bFtpStarted)
        return;
    auto* pControl = new FtpServerControl;
    // Started means listening: a library that did not load or a server that
    // could not open its port leaves nothing to stop.
    if (!pControl->Start(hWnd, pSetting)) {
        delete pControl;
        return;
    }
    m_pFtpControl = pControl;
    m_bFtpStarted = true;
}

void CKvFileServer5::StopFtpThread()
{
    if (!m_bFtpStarted)
        return;
    m_pFtpControl->Stop();
    delete m_pFtpControl;
    m_pFtpControl = nullptr;
    m_bFtpStarted = false;
}

bool CKvFileServer5::StartIBThread(tagKvBroadcastInfo info)
{
    if (m_bIBRunning)
        return true;
    auto* pThread = new IPBroadcastThread;
    pThread->SetBroadcastInfo(info);
    if (!pThread->HasValidDestination()) {
        delete pThread;
        return false;
    }
    // Must precede start(): run() tests the flag before its first pass and would end at once on
    // false.
    pThread->SetRunFlag(true);
    pThread->start(QThread::InheritPriority);
    // The run flag is still true, so the loop cannot have ended by itself; not running means the
    // thread could not be created.
    if (!pThread->isRunning()) {
        delete pThread;
        return false;
    }
    m_pIBThread = pThread;
    m_bIBRunning = true;
    return true;
}

bool CKvFileServer5::StopIBThread()
{
    if (!m_bIBRunning)
        return true;
    m_pIBThread->SetRunFlag(false);
    // Waits 500 ms, then up to five times 1000 ms, so 5.5 seconds at most. On a timeout the
    // pointer and the flag stay as they are, and a later call can wait again.
    bool bEnded = m_pIBThread->wait(500);
    for (int i = 0; i < 5 && !bEnded; ++i)
        bEnded = m_pIBThread->wait(1000);
    if (!bEnded)
        return false;
    delete m_pIBThread;
    m_pIBThread = nullptr;
    m_bIBRunning = false;
    return true;
}

KV_DECLARE_PLUGIN(CKvFileServer5)
