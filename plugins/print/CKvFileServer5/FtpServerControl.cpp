/*
 * Loads the FTP library at run time, resolves its three entries and passes it records built from a
 * private copy of the caller's settings. The library handle and the entries are globals of the
 * plug-in, so one controller at a time can use them, and g_bInUse marks them as taken. Start works
 * in a fixed order: load, resolve, copy, build, SetFtpData, StartFtpServer. A failure in any of
 * these steps unloads the library again. Stop goes the other way and is also run by the
 * destructor.
 */
#include "FtpServerControl.h"

#include "KVFtpServer.h"
#include "PluginPath.h"

#include <QByteArray>
#include <QLibrary>

#include <cstring>

namespace {

// The FTP library and its entries belong to this plug-in library as a whole.
QLibrary* g_pFtpLib = nullptr;
PFN_KV_SET_FTP_DATA g_pfnSetFtpData = nullptr;
PFN_KV_START_FTP_SERVER g_pfnStartFtpServer = nullptr;
PFN_KV_STOP_FTP_SERVER g_pfnStopFtpServer = nullptr;
bool g_bInUse = false; // a controller runs the library

// Works with nothing loaded too, so each failure path of Start can call it. The explicit unload()
// is needed because deleting a QLibrary does not unload the library. The entries are cleared with
// it, as they would point into unmapped code.
void UnloadFtpLibrary()
{
    if (g_pFtpLib) {
        g_pFtpLib->unload();
        delete g_pFtpLib;
    }
    g_pFtpLib = nullptr;
    g_pfnSetFtpData = nullptr;
    g_pfnStartFtpServer = nullptr;
    g_pfnStopFtpServer = nullptr;
}

// Copies a text into a zero-filled field with its terminator; refuses a
// text that does not fit (cutting a folder or a password would change what
// it names) and one with a zero character inside.
bool CopyField(char* pField, size_t nSize, const QString& strText)
{
    const QByteArray u = strText.toUtf8();
    // The size counts UTF-8 bytes, not characters, and one byte is kept for the terminator: a
    // field of 260 bytes takes 259 and refuses 260.
    if (size_t(u.size()) >= nSize || u.contains('\0'))
        return false;
    // Only the text is copied; the terminator is the zero already in the field, so the caller must
    // clear the record first.
    std::memcpy(pField, u.constData(), size_t(u.size()));
    return true;
}

} // namespace

FtpServerControl::FtpServerControl() {}

FtpServerControl::~FtpServerControl() { Stop(); }

void FtpServerControl::CopySetting(HWND hWnd, const tagKvServerBackendSetting& s)
{
    m_hWnd = hWnd;
    m_bOption[0] = s.option0;
    m_bOption[1] = s.option1;
    m_bOption[2] = s.option2;
    m_bOption[3] = s.option3;
    m_bOption[4] = s.option4;
    m_strRootFolder = s.rootFolder;
    m_strUser = s.user;
    m_strPassword = s.password;
    m_strListenAddress = s.listenAddress;
    m_iValue1 = s.value1;
    m_iFtpPort = s.ftpPort;
    m_iValue2 = s.value2;
}

// The server record stores the address of the account record, so pAccount must stay valid for as
// long as pServer is in use. After a false result the records are only partly filled and must not
// be handed on.
bool FtpServerControl::BuildRecords(tagKV_FTP_SERVER* pServer, tagKV_FTP_ACCOUNT* pAccount,
                                    tagKV_FTP_LIMITS* pLimits) const
{
    std::memset(pAccount, 0, sizeof *pAccount);
    pAccount->dwSize = KV_FTP_ACCOUNT_RECORD_SIZE;
    pAccount->dwVersion = KV_FTP_RECORD_VERSION;
    pAccount->bOption2 = m_bOption[2];
    pAccount->bOption4 = m_bOption[4];
    pAccount->bOption3 = m_bOption[3];
    pAccount->bOption1 = m_bOption[1];
    pAccount->bOption0 = m_bOption[0];
    if (!CopyField(pAccount->szUser, sizeof pAccount->szUser, m_strUser) ||
        !CopyField(pAccount->szPassword, sizeof pAccount->szPassword, m_strPassword) ||
        !CopyField(pAccount->szRootFolder, sizeof pAccount->szRootFolder, m_strRootFolder))
        return false;

    std::memset(pServer, 0, sizeof *pServer);
    pServer->dwSize = KV_FTP_SERVER_RECORD_SIZE;
    pServer->dwVersion = 1;
    // The window handle and the account address travel as 64-bit integers, so these fields have
    // the same width whatever the pointer size.
    pServer->qwWindowHandle = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m_hWnd));
    pServer->iPort = m_iFtpPort;
    pServer->iMaxSessions = m_iValue1;
    pServer->iIdleMinutes = m_iValue2;
    pServer->iOne = 1;
    if (!CopyField(pServer->szListenAddress, sizeof pServer->szListenAddress, m_strListenAddress) ||
        !CopyField(pServer->szGreeting, sizeof pServer->szGreeting, QStringLiteral("Welcome!!!")) ||
        !CopyField(pServer->szFarewell, sizeof pServer->szFarewell, QStringLiteral("Goodbye!!!")))
        return false;
    pServer->qwAccount = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pAccount));

    const int32_t limits[6] = {24, 1, 5, 5, 0, 0};
    // Copies 6 x 4 = 24 bytes, so the limits record must hold at least that many.
    std::memcpy(pLimits, limits, sizeof limits);
    return true;
}

bool FtpServerControl::Start(HWND hWnd, const tagKvServerBackendSetting* pSetting)
{
    if (m_bRunning)
        return true;
    if (!pSetting)
        return false;
    // A second controller is turned away before it touches the globals; going on would unload the
    // library under the running server.
    if (g_bInUse) {
        qWarning("CKvFileServer5: the FTP server library already serves another file server");
        return false;
    }
    UnloadFtpLibrary();
    // Always the program folder's library, never one in the current folder.
    g_pFtpLib = new QLibrary(tessel::ResolvePluginPath(QStringLiteral("./KVFtpServer.dll")));
    if (!g_pFtpLib->load()) {
        qWarning("CKvFileServer5: %s", qPrintable(g_pFtpLib->errorString()));
        UnloadFtpLibrary();
        return false;
    }
    g_pfnSetFtpData = reinterpret_cast<PFN_KV_SET_FTP_DATA>(g_pFtpLib->resolve("SetFtpData"));
    g_pfnStartFtpServer = reinterpret_cast<PFN_KV_START_FTP_SERVER>(g_pFtpLib->resolve("StartFtpServer"));
    g_pfnStopFtpServer = reinterpret_cast<PFN_KV_STOP_FTP_SERVER>(g_pFtpLib->resolve("StopFtpServer"));
    // resolve() gives null for a missing name, and all three are checked before the first call, so
    // a server that could not be stopped later is never started.
    if (!g_pfnSetFtpData || !g_pfnStartFtpServer || !g_pfnStopFtpServer) {
        qWarning("CKvFileServer5: the FTP server library lacks an entry");
        UnloadFtpLibrary();
        return false;
    }

    CopySetting(hWnd, *pSetting);
    tagKV_FTP_SERVER server;
    tagKV_FTP_ACCOUNT account;
    tagKV_FTP_LIMITS limits;
    if (!BuildRecords(&server, &account, &limits)) {
        qWarning("CKvFileServer5: a setting is too long for the FTP server");
        UnloadFtpLibrary();
        return false;
    }
    int result = g_pfnSetFtpData(&server, &limits);
    // Clears the password in the record whether SetFtpData succeeded or not, and before the server
    // starts.
    std::memset(account.szPassword, 0, sizeof account.szPassword);
    if (result == KV_FTP_OK)
        result = g_pfnStartFtpServer();
    if (result != KV_FTP_OK) {
        qWarning("CKvFileServer5: the FTP server did not start (%s)",
                 result == KV_FTP_LISTEN_FAILED    ? "the port cannot be opened"
                 : result == KV_FTP_NO_APPLICATION ? "no application object"
                                                   : "the root folder is empty or missing, or a setting is invalid");
        UnloadFtpLibrary();
        return false;
    }
    // Set only after the server has started, so Stop and the destructor do nothing after a failed
    // Start.
    m_bRunning = true;
    g_bInUse = true;
    return true;
}

void FtpServerControl::Stop()
{
    if (!m_bRunning)
        return;
    // The server must be stopped before its library is unloaded, or its code would vanish while
    // still in use.
    if (g_pfnStopFtpServer)
        g_pfnStopFtpServer();
    UnloadFtpLibrary();
    m_bRunning = false;
    g_bInUse = false;
}
