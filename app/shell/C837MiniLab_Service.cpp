// Quitting, the screen re-check, the main window's message boxes and the
// supervision of the print service: the check that the service is
// installed and running (starting its installer when it is missing), the
// reconnect prompt when a connection breaks, the service's protocol version,
// and the agent's connection signals handed on to the console.

#include "C837MiniLab.h"

#include "CKvPrintAgent5.h"
#include "KVTool5.h"
#include "OperatorWait.h"
#include "ProgramLaunch.h"
#include "ServiceControl.h"
#include "SkinnedMessageBox.h"
#include "StationStart.h"

#include <QApplication>
#include <QDomDocument>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QReadLocker>
#include <QTimer>
#include <QWriteLocker>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

const char kServiceName[] = "Kelv Print Service";

// The probes of the service check: false when the service is not installed;
// else it is started when it does not run, polled until it runs (at once,
// then up to 20 more times 20 ms apart), and given half a second. Each probe
// may wait on the service manager (on a slow bus up to a second a poll), so
// this runs on a thread of its own; it shows nothing.
bool ProbeAndStartService()
{
    std::unique_ptr<tessel::IServiceController> pService =
        tessel::CreateServiceController(QString::fromLatin1(kServiceName));
    if (!pService->isInstalled())
        return false;
    if (!pService->isRunning())
        pService->start();
    bool bRunning = pService->isRunning();
    for (int i = 0; i < 20 && !bRunning; ++i) {
        tessel::PauseMs(20);
        bRunning = pService->isRunning();
    }
    tessel::PauseMs(500);
    return true;
}

} // namespace

// One print-service check: its probes run on a thread of their own; the
// window's waits for it (the check's own, and any asked for meanwhile) turn
// the event loop until its result is in. Only the atomic end mark is shared
// while the worker runs; its result is read after the join.
struct ServiceCheckRun
{
    std::thread worker;
    std::atomic_bool boEnded{false};
    bool bInstalled = false;
};

namespace {

// Turns the event loop until the check's worker has ended, with the
// operator's input held and dropped and the busy cursor shown. A loop told
// to quit by QCoreApplication::exit returns at once; the caller then waits
// without turning.
void WaitForServiceCheck(ServiceCheckRun& run)
{
    tessel::OperatorInputHold hold;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (run.boEnded.load(std::memory_order_acquire))
            loop.quit();
    });
    poll.start();
    while (!run.boEnded.load(std::memory_order_acquire)) {
        if (loop.exec() != 0)
            break;
    }
}

} // namespace

int C837MiniLab::ShowMessage(int iIcon, QString strTitle, QString strText, bool bCancel)
{
    MINILAB_MESSAGE_BOX_INFO request;
    request.language = m_byLanguage;
    request.icon = iIcon;
    request.parent = this;
    request.programFolder = m_strAppFolder;
    request.context = QStringLiteral("CMainCtrlDialog");
    request.title = strTitle;
    request.text = strText;
    request.button1 = QStringLiteral("Ok");
    if (bCancel)
        request.button2 = QStringLiteral("Cancel");
    return ShowSkinnedMessageBox(&request);
}

void C837MiniLab::TellOperatorLater(const QString& strText, int iIcon)
{
    if (strText.isEmpty())
        return;
    m_lstTellLater.append({iIcon, strText});
    // A call is queued already, or a box is up: the text follows it.
    if (m_lstTellLater.size() > 1 || m_boTellingLater)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_boTellingLater)
                return;
            m_boTellingLater = true;
            while (!m_lstTellLater.isEmpty() && !m_boClosing) {
                const QPair<int, QString> told = m_lstTellLater.takeFirst();
                ShowMessage(told.first, QStringLiteral("Warning"), told.second, false);
            }
            m_boTellingLater = false;
        },
        Qt::QueuedConnection);
}

void C837MiniLab::CheckPrintService()
{
    // A check asked for while one runs (a second connection error reaches
    // the window while the first check turns the event loop) joins it: the
    // service is probed and started once, and the check that runs acts on
    // its result.
    if (m_pServiceCheck) {
        const std::shared_ptr<ServiceCheckRun> pRun = m_pServiceCheck;
        WaitForServiceCheck(*pRun);
        return;
    }
    const auto pRun = std::make_shared<ServiceCheckRun>();
    m_pServiceCheck = pRun;
    ServiceCheckRun* pCheck = pRun.get();
    pRun->worker = std::thread([pCheck] {
        pCheck->bInstalled = ProbeAndStartService();
        pCheck->boEnded.store(true, std::memory_order_release);
    });
    WaitForServiceCheck(*pRun);
    pRun->worker.join();
    m_pServiceCheck.reset();
    const bool bInstalled = pRun->bInstalled;
    if (!bInstalled) {
        m_quitTimer.start(10);
        ShowMessage(QMessageBox::Information, QStringLiteral("Warning"),
                    QStringLiteral("Kelv Print Service is not install.\nPlease reinstall AP!"), false);
        // The installer is taken only from the program folder.
        const QString strSetup = m_strAppFolder + QStringLiteral("/KvService/setup");
        if (QFileInfo::exists(strSetup)) {
            tessel::LaunchDetached(strSetup, {QStringLiteral("/V")});
            quitAP();
        }
    }
}

void C837MiniLab::tcpError(uint conID, int error)
{
    ConsoleRemoveConnection(conID, error);
    if (error != 1 && error != 2)
        return;
    const int iAnswer =
        ShowMessage(QMessageBox::Information, QStringLiteral("Warning"),
                    QStringLiteral("Print Service disconnect!\nPress \"Ok\" reconnect Or Press \"Cancel\" Close AP"),
                    true);
    if (iAnswer == 0) {
        quitAP();
    } else if (iAnswer == 1) {
        CheckPrintService();
        ConsoleConnectPrintService();
        m_boReconnected = true;
    }
}

void C837MiniLab::disconnected(uint conID) { tcpError(conID, 2); }

void C837MiniLab::LaunchQuery(uint conID)
{
    if (m_pPrintAgent)
        m_pPrintAgent->queryKVServiceProtocolVer(conID);
}

void C837MiniLab::checkQuery(uint conID, bool ret) { ConsoleHookPrinters(conID, ret); }

void C837MiniLab::serviceProtocolVerRes(uint conID, uint uiVersion)
{
    if (m_uiAgentProtocolVer > uiVersion) {
        ShowMessage(QMessageBox::Information, QStringLiteral("Warning"),
                    QStringLiteral("KvService version is lower!\nPlease update new KvService!"), false);
        quitAP();
        return;
    }
    ConsoleResetPrinterHooks(conID);
    if (!m_boReconnected)
        return;
    // After a reconnect every printer with queued jobs sends its page again.
    for (MINILAB_PRINTER_SLOT& slot : m_printerSlot) {
        bool bJobs = false;
        {
            QReadLocker locker(&slot.queueLock);
            auto it = m_setting.m_hashPrinters.constFind(slot.strSerial);
            bJobs = it != m_setting.m_hashPrinters.cend() && !it->property.lstJobs.isEmpty();
        }
        if (bJobs) {
            QWriteLocker locker(&slot.resendLock);
            slot.boResend = true;
        }
    }
}

void C837MiniLab::ticketRes(uint ticketID, bool ret)
{
    for (MINILAB_PRINTER_SLOT& slot : m_printerSlot) {
        if (slot.uiTicketID != ticketID)
            continue;
        slot.boJobStarted = true;
        slot.boTicketGranted = ret;
        if (!ret) {
            if (m_pPrintAgent)
                m_pPrintAgent->deleteTicket(ticketID);
            slot.boJobStarted = false;
        }
        return;
    }
}

void C837MiniLab::quitAP() { accept(); }

void C837MiniLab::quitAPForButton()
{
    if (!m_lstPrintWorks.isEmpty()) {
        ShowMessage(QMessageBox::Question, QStringLiteral("Attention"),
                    QStringLiteral("Print job files are being \n created, please do not close Kelv Tessel"), false);
        return;
    }
    quitAP();
}

void C837MiniLab::quitAPTimer()
{
    m_resolutionTimer.stop();
    quitAP();
}

void C837MiniLab::resolutionTimer()
{
    const QRect rc = tessel::PrimaryScreenGeometry();
    if (rc.width() >= 1024 && rc.height() >= 768) {
        m_resolutionTimer.stop();
        return;
    }
    ShowMessage(QMessageBox::Information, QStringLiteral("Warning"),
                QStringLiteral("Resolution Error :  1024 X 768 would be recommand!"), false);
    accept();
    m_resolutionTimer.stop();
}
