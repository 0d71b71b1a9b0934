// The main window's intake threads (the incoming-folder monitor, the copy
// and move threads) from construction to release.

#include "C837MiniLab.h"

#include "CCopyThread.h"
#include "CMonitorThread.h"
#include "CMoveFileThread.h"

#include <QMessageBox>


namespace {

// How long the release waits for each intake thread. A copy in progress
// ends at its next block and a scan at its next entry, so this is a bound
// that a healthy thread never reaches.
constexpr int kIntakeStopWaitMs = 10000;

// A thread that did not end in time is left to end on its own: deleting a
// running thread would end the program.
template <typename T> void ReleaseThread(T*& pThread, bool bEnded)
{
    if (!pThread)
        return;
    if (bEnded) {
        delete pThread;
    } else {
        pThread->setParent(nullptr);
        QObject::connect(pThread, &QThread::finished, pThread, &QObject::deleteLater);
    }
    pThread = nullptr;
}

} // namespace

void C837MiniLab::StartIntakeThreads()
{
    // 28: the monitor of the incoming folder's order files.
    m_pMonitorThread = new CMonitorThread(m_setting.m_strIncomeImgFolder + QStringLiteral("/xml"), this);
    connect(m_pMonitorThread, &CMonitorThread::fileArrive, this, &C837MiniLab::fileArrived);
    m_pMonitorThread->start(QThread::LowPriority);
    // 29: the copy thread, started by the first arrived order.
    m_pCopyThread = new CCopyThread(this);
    m_pCopyThread->SetRecordFolder(m_strDataFolder);
    connect(m_pCopyThread, &CCopyThread::copyFinish, this, &C837MiniLab::copyFinish);
    // A kiosk order that cannot be copied (a full disk) is told once.
    connect(m_pCopyThread, &CCopyThread::copyFailed, this, [this](const QString&, const QString& strNote) {
        ShowMessage(QMessageBox::Warning, QStringLiteral("Warning"), strNote, false);
    });
}

void C837MiniLab::StopIntakeThreads()
{
    if (m_pMonitorThread)
        ReleaseThread(m_pMonitorThread, m_pMonitorThread->Stop(kIntakeStopWaitMs));
    if (m_pCopyThread)
        ReleaseThread(m_pCopyThread, m_pCopyThread->StopAndWait(kIntakeStopWaitMs));
    if (m_pMoveThread)
        ReleaseThread(m_pMoveThread, m_pMoveThread->StopAndWait(kIntakeStopWaitMs));
}
