// The main window's intake threads (the incoming-folder monitor, the copy
// and move threads) from construction to release.

#include "C837MiniLab.h"

#include "CCopyThread.h"
#include "CMonitorThread.h"
#include "CMoveFileThread.h"

#include <QDeadlineTimer>
#include <QMessageBox>


namespace {

// How long the release waits for each intake thread. A copy in progress
// ends at its next block and a scan at its next entry, so this is a bound
// that a healthy thread never reaches.
constexpr int kIntakeStopWaitMs = 10000;

// A thread that did not end in time is left to end on its own: deleting a
// running thread would end the program. It is named in the station end's
// notes.
template <typename T> void ReleaseThread(T*& pThread, bool bEnded, const char* pszName, QStringList& lstNotes)
{
    if (!pThread)
        return;
    if (bEnded) {
        delete pThread;
    } else {
        lstNotes << QStringLiteral("the %1 did not end in time and was left").arg(QLatin1String(pszName));
        pThread->setParent(nullptr);
        QObject::connect(pThread, &QThread::finished, pThread, &QObject::deleteLater);
    }
    pThread = nullptr;
}

// The wait of one thread: its own bound, within what is left of the
// station end's shared one.
int StopWaitMs(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return kIntakeStopWaitMs;
    return int(qBound(qint64(0), deadline.remainingTime(), qint64(kIntakeStopWaitMs)));
}

} // namespace

void C837MiniLab::StartIntakeThreads()
{
    // 28: the monitor of the incoming folder's order files.
    m_pMonitorThread = new CMonitorThread(m_setting.m_strIncomeImgFolder + QStringLiteral("/xml"), this);
    connect(m_pMonitorThread, &CMonitorThread::fileArrive, this, &C837MiniLab::fileArrived);
    m_pMonitorThread->SetRecordFolder(m_strDataFolder);
    m_pMonitorThread->start(QThread::LowPriority);
    // 29: the copy thread, started by the first arrived order.
    m_pCopyThread = new CCopyThread(this);
    m_pCopyThread->SetRecordFolder(m_strDataFolder);
    // Data folders of the incoming folder that no order file names are told
    // once they have been quiet (an order file written over by another's).
    m_pCopyThread->SetIncomingFolder(m_setting.m_strIncomeImgFolder, m_setting.m_strPrintJobTempFolder);
    connect(m_pCopyThread, &CCopyThread::copyFinish, this, &C837MiniLab::copyFinish);
    // A kiosk order that cannot be copied (a full disk) is told once.
    connect(m_pCopyThread, &CCopyThread::copyFailed, this, [this](const QString&, const QString& strNote) {
        ShowMessage(QMessageBox::Warning, QStringLiteral("Warning"), strNote, false);
    });
    m_pCopyThread->StartIfIdle();
}

void C837MiniLab::StopIntakeThreads()
{
    if (m_pMonitorThread)
        ReleaseThread(m_pMonitorThread, m_pMonitorThread->Stop(StopWaitMs(m_quitDeadline)), "incoming-folder monitor",
                      m_lstQuitNotes);
    if (m_pCopyThread)
        ReleaseThread(m_pCopyThread, m_pCopyThread->StopAndWait(StopWaitMs(m_quitDeadline)), "copy thread",
                      m_lstQuitNotes);
    if (m_pMoveThread)
        ReleaseThread(m_pMoveThread, m_pMoveThread->StopAndWait(StopWaitMs(m_quitDeadline)), "move thread",
                      m_lstQuitNotes);
}
