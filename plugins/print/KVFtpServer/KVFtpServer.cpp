// The three entries of the kiosk FTP server library. The server runs on a
// thread of its own, so it serves whatever the host's threads are doing.

#include "FtpServer.h"
#include "KVFtpServer.h"
#include "ThreadHandOver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QThread>

#include <cstring>

#define KV_FTP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QBasicMutex g_mutex;
bool g_bHasConfig = false;
FtpConfig g_config;
QThread* g_pThread = nullptr;
tessel::BlockingCallContext* g_pContext = nullptr; // lives on g_pThread
FtpServer* g_pServer = nullptr;

// Text of a zero-terminated field; false when the field has no terminator.
bool FieldText(const char* pField, size_t nSize, QString* pText)
{
    const size_t n = ::strnlen(pField, nSize);
    if (n == nSize)
        return false;
    *pText = QString::fromUtf8(pField, int(n));
    return true;
}

int BuildConfig(const tagKV_FTP_SERVER* pServer, const tagKV_FTP_LIMITS* pLimits, FtpConfig* pConfig)
{
    if (!pServer || !pLimits)
        return KV_FTP_BAD_SETTING;
    if (pServer->dwSize != KV_FTP_SERVER_RECORD_SIZE || pServer->dwVersion != KV_FTP_RECORD_VERSION)
        return KV_FTP_BAD_SETTING;
    const auto* pAccount = reinterpret_cast<const tagKV_FTP_ACCOUNT*>(static_cast<uintptr_t>(pServer->qwAccount));
    if (!pAccount || pAccount->dwSize != KV_FTP_ACCOUNT_RECORD_SIZE || pAccount->dwVersion != KV_FTP_RECORD_VERSION)
        return KV_FTP_BAD_SETTING;
    if (pLimits->iSize != int32_t(KV_FTP_LIMITS_RECORD_SIZE) || pLimits->iVersion != int32_t(KV_FTP_RECORD_VERSION))
        return KV_FTP_BAD_SETTING;

    FtpConfig c;
    QString listen, password;
    if (!FieldText(pServer->szGreeting, sizeof pServer->szGreeting, &c.greeting) ||
        !FieldText(pServer->szFarewell, sizeof pServer->szFarewell, &c.farewell) ||
        !FieldText(pServer->szListenAddress, sizeof pServer->szListenAddress, &listen) ||
        !FieldText(pAccount->szUser, sizeof pAccount->szUser, &c.user) ||
        !FieldText(pAccount->szPassword, sizeof pAccount->szPassword, &password) ||
        !FieldText(pAccount->szRootFolder, sizeof pAccount->szRootFolder, &c.rootFolder))
        return KV_FTP_BAD_SETTING;
    if (pServer->iPort <= 0 || pServer->iPort > 65535)
        return KV_FTP_BAD_SETTING;
    c.port = quint16(pServer->iPort);
    if (!listen.isEmpty()) {
        c.listenAddress = QHostAddress(listen);
        if (c.listenAddress.isNull())
            return KV_FTP_BAD_SETTING;
    }
    // No anonymous account; an empty root would serve the current folder.
    if (c.user.isEmpty() || c.rootFolder.isEmpty())
        return KV_FTP_BAD_SETTING;
    c.password = password.toUtf8();
    c.accountEnabled = pAccount->bOption0 != 0;
    c.mayWrite = pAccount->bOption4 != 0;
    c.maxSessions = qMax(0, pServer->iMaxSessions);
    c.maxPerAddress = qMax(0, pLimits->iMaxSessionsPerAddress);
    c.maxFailedLogins = qMax(0, pLimits->iMaxFailedLogins);
    constexpr int kDaySeconds = 24 * 3600;
    if (pLimits->iIdleSeconds > 0)
        c.idleMs = qMin(pLimits->iIdleSeconds, kDaySeconds) * 1000;
    else if (pServer->iIdleMinutes > 0)
        c.idleMs = qMin(pServer->iIdleMinutes, kDaySeconds / 60) * 60000;
    else
        c.idleMs = 0;
    c.dataWaitMs = pLimits->iDataWaitSeconds > 0 ? qMin(pLimits->iDataWaitSeconds, 3600) * 1000 : 30000;
    *pConfig = c;
    return KV_FTP_OK;
}

void EndThread(QThread* pThread, tessel::BlockingCallContext* pContext)
{
    pThread->quit();
    pThread->wait();
    // What the thread did last comes before the deletions below.
    tessel::HandOverAcquire(pThread);
    delete pContext;
    delete pThread;
}

} // namespace

// Hands over the configuration; the records may go away after the call.
// Applies at the next StartFtpServer.
KV_FTP_EXPORT int SetFtpData(const tagKV_FTP_SERVER* pServer, const tagKV_FTP_LIMITS* pLimits)
{
    QMutexLocker lock(&g_mutex);
    FtpConfig c;
    const int r = BuildConfig(pServer, pLimits, &c);
    g_bHasConfig = r == KV_FTP_OK;
    if (g_bHasConfig)
        g_config = c;
    return r;
}

// Opens the port and serves; KV_FTP_OK only when the server listens.
KV_FTP_EXPORT int StartFtpServer()
{
    QMutexLocker lock(&g_mutex);
    if (g_pServer)
        return KV_FTP_OK;
    if (!g_bHasConfig)
        return KV_FTP_BAD_SETTING;
    // The server's thread runs an event loop, which Qt allows only in a
    // process with an application object.
    if (!QCoreApplication::instance())
        return KV_FTP_NO_APPLICATION;
    auto* pThread = new QThread;
    pThread->setObjectName(QStringLiteral("KVFtpServer"));
    QObject::connect(pThread, &QThread::finished, pThread, [pThread] { tessel::HandOverRelease(pThread); },
                     Qt::DirectConnection);
    pThread->start();
    auto* pContext = new tessel::BlockingCallContext;
    pContext->moveToThread(pThread);
    FtpServer* pServer = nullptr;
    int result = KV_FTP_BAD_SETTING;
    const FtpConfig config = g_config;
    pContext->Run([&] {
        pServer = new FtpServer(config);
        result = pServer->Listen();
        if (result != KV_FTP_OK) {
            delete pServer;
            pServer = nullptr;
        }
    });
    if (!pServer) {
        EndThread(pThread, pContext);
        return result;
    }
    g_pThread = pThread;
    g_pContext = pContext;
    g_pServer = pServer;
    return KV_FTP_OK;
}

// Closes the port and every session; uploads in progress are discarded.
KV_FTP_EXPORT int StopFtpServer()
{
    QMutexLocker lock(&g_mutex);
    if (!g_pServer)
        return KV_FTP_NOT_RUNNING;
    FtpServer* pServer = g_pServer;
    g_pContext->Run([pServer] { delete pServer; });
    // The thread's end also runs the deletions its objects had queued.
    EndThread(g_pThread, g_pContext);
    g_pServer = nullptr;
    g_pThread = nullptr;
    g_pContext = nullptr;
    return KV_FTP_OK;
}
