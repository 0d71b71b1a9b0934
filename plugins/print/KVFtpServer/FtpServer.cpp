#include "FtpServer.h"
#include "KVFtpServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <sys/types.h>

namespace {

constexpr int kMaxLine = 8192;        // longest command line accepted
constexpr int kMaxQueued = 64;        // commands queued behind a transfer
constexpr int kFailedLoginDelayMs = 1000;
constexpr qint64 kDataBuffer = 1 << 20;
// A client that is killed or crashes closes its data and control connections
// together, in either order, within a fraction of a millisecond. An upload
// whose data connection ended is therefore kept under its temporary name
// this long, and thrown away if the control connection ends meanwhile.
constexpr int kCommitSettleMs = 10;

QString Quoted(const QString& strPath)
{
    QString s = strPath;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

bool SameHost(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

// Password check that takes the same time wherever the first difference is.
bool SameSecret(const QByteArray& a, const QByteArray& b)
{
    const int n = qMax(a.size(), b.size());
    unsigned diff = unsigned(a.size() ^ b.size());
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = i < a.size() ? uchar(a.at(i)) : 0;
        const unsigned char cb = i < b.size() ? uchar(b.at(i)) : 0;
        diff |= unsigned(ca ^ cb);
    }
    return diff == 0;
}

QByteArray ListLine(const QFileInfo& fi)
{
    QString mode;
    mode += fi.isDir() ? QLatin1Char('d') : QLatin1Char('-');
    const QFile::Permissions p = fi.permissions();
    mode += (p & QFile::ReadOwner) ? QLatin1Char('r') : QLatin1Char('-');
    mode += (p & QFile::WriteOwner) ? QLatin1Char('w') : QLatin1Char('-');
    mode += (p & QFile::ExeOwner) ? QLatin1Char('x') : QLatin1Char('-');
    mode += (p & QFile::ReadGroup) ? QLatin1Char('r') : QLatin1Char('-');
    mode += (p & QFile::WriteGroup) ? QLatin1Char('w') : QLatin1Char('-');
    mode += (p & QFile::ExeGroup) ? QLatin1Char('x') : QLatin1Char('-');
    mode += (p & QFile::ReadOther) ? QLatin1Char('r') : QLatin1Char('-');
    mode += (p & QFile::WriteOther) ? QLatin1Char('w') : QLatin1Char('-');
    mode += (p & QFile::ExeOther) ? QLatin1Char('x') : QLatin1Char('-');
    const QDateTime t = fi.lastModified();
    const QLocale c = QLocale::c();
    const bool recent = qAbs(t.daysTo(QDateTime::currentDateTime())) < 180;
    const QString when = recent ? c.toString(t, QStringLiteral("MMM dd hh:mm"))
                                : c.toString(t, QStringLiteral("MMM dd  yyyy"));
    const QString line = QStringLiteral("%1 1 ftp ftp %2 %3 %4")
                             .arg(mode)
                             .arg(fi.isDir() ? 4096 : fi.size(), 12)
                             .arg(when, fi.fileName());
    return line.toUtf8() + "\r\n";
}

} // namespace

// ---------------------------------------------------------------------------
// FtpServer

FtpServer::FtpServer(const FtpConfig& config, QObject* pParent)
    : QObject(pParent)
    , m_config(config)
{
}

FtpServer::~FtpServer()
{
    const QList<FtpSession*> sessions = m_sessions;
    m_sessions.clear();
    for (FtpSession* s : sessions) {
        disconnect(s, nullptr, this, nullptr);
        s->Abort();
        delete s;
    }
    if (m_pServer)
        m_pServer->close();
}

int FtpServer::Listen()
{
    if (m_config.rootFolder.isEmpty())
        return KV_FTP_BAD_SETTING;
    const QFileInfo root(m_config.rootFolder);
    if (!root.isDir())
        return KV_FTP_BAD_SETTING;
    m_strRoot = root.canonicalFilePath();
    if (m_strRoot.isEmpty())
        return KV_FTP_BAD_SETTING;
    m_pServer = new QTcpServer(this);
    if (!m_pServer->listen(m_config.listenAddress, m_config.port)) {
        qWarning("KVFtpServer: cannot listen on port %u: %s", unsigned(m_config.port),
                 qPrintable(m_pServer->errorString()));
        return KV_FTP_LISTEN_FAILED;
    }
    connect(m_pServer, &QTcpServer::newConnection, this, &FtpServer::OnNewConnection);
    return KV_FTP_OK;
}

void FtpServer::OnNewConnection()
{
    while (m_pServer->hasPendingConnections()) {
        QTcpSocket* s = m_pServer->nextPendingConnection();
        const QHostAddress peer = s->peerAddress();
        int fromPeer = 0;
        for (const FtpSession* other : qAsConst(m_sessions)) {
            if (SameHost(other->PeerAddress(), peer))
                ++fromPeer;
        }
        const bool tooMany = m_config.maxSessions > 0 && m_sessions.size() >= m_config.maxSessions;
        const bool tooManyHere = m_config.maxPerAddress > 0 && fromPeer >= m_config.maxPerAddress;
        if (tooMany || tooManyHere) {
            s->write(tooMany ? "421 Too many users, try again later.\r\n"
                             : "421 Too many connections from your address.\r\n");
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            s->disconnectFromHost();
            continue;
        }
        FtpSession* session = new FtpSession(this, s);
        connect(session, &FtpSession::Finished, this, &FtpServer::OnSessionFinished);
        m_sessions.append(session);
    }
}

void FtpServer::OnSessionFinished(FtpSession* pSession)
{
    if (m_sessions.removeOne(pSession))
        pSession->deleteLater();
}

// ---------------------------------------------------------------------------
// FtpSession: control connection

FtpSession::FtpSession(FtpServer* pServer, QTcpSocket* pControl)
    : QObject(pServer)
    , m_pServer(pServer)
    , m_config(pServer->Config())
    , m_pControl(pControl)
    , m_peer(pControl->peerAddress())
    , m_pIdle(new QTimer(this))
    , m_pDataWait(new QTimer(this))
    , m_pSettle(new QTimer(this))
{
    pControl->setParent(this);
    // Replies go out at once: the client waits for each of them, and a
    // reply held back until the last one is acknowledged costs a delayed
    // acknowledgement (tens of milliseconds) per file.
    pControl->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_pIdle->setSingleShot(true);
    m_pDataWait->setSingleShot(true);
    m_pSettle->setSingleShot(true);
    m_pSettle->setInterval(kCommitSettleMs);
    connect(m_pSettle, &QTimer::timeout, this, &FtpSession::FinishStore);
    connect(m_pIdle, &QTimer::timeout, this, [this] {
        Reply(421, QStringLiteral("Timeout, closing the connection."));
        DiscardUpload();
        Close();
    });
    connect(m_pDataWait, &QTimer::timeout, this, &FtpSession::OnDataWaitTimeout);
    connect(m_pControl, &QTcpSocket::readyRead, this, &FtpSession::OnControlReadyRead);
    connect(m_pControl, &QTcpSocket::disconnected, this, &FtpSession::OnControlDisconnected);
    Reply(220, m_config.greeting.isEmpty() ? QStringLiteral("Ready.") : m_config.greeting);
    RestartIdle();
}

FtpSession::~FtpSession() { DiscardUpload(); }

void FtpSession::Abort()
{
    m_bClosing = true;
    DiscardUpload();
    DropData();
    disconnect(m_pControl, nullptr, this, nullptr);
    m_pControl->abort();
}

void FtpSession::RestartIdle()
{
    if (m_config.idleMs > 0 && !m_bClosing)
        m_pIdle->start(m_config.idleMs);
}

void FtpSession::Reply(const QByteArray& line)
{
    if (m_pControl->state() != QAbstractSocket::ConnectedState)
        return;
    m_pControl->write(line + "\r\n");
}

void FtpSession::Reply(int iCode, const QString& strText)
{
    Reply(QByteArray::number(iCode) + ' ' + strText.toUtf8());
}

void FtpSession::Close()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    m_pIdle->stop();
    m_pControl->disconnectFromHost();
}

void FtpSession::OnControlDisconnected()
{
    m_bClosing = true;
    m_pIdle->stop();
    m_pDataWait->stop();
    m_pSettle->stop();
    DiscardUpload();
    DropData();
    m_transfer = TransferKind::None;
    emit Finished(this);
}

void FtpSession::OnControlReadyRead()
{
    if (m_bClosing) {
        m_pControl->readAll();
        return;
    }
    m_input += m_pControl->readAll();
    int nl;
    while ((nl = m_input.indexOf('\n')) >= 0) {
        QByteArray line = m_input.left(nl);
        m_input.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Telnet commands that some clients put before ABOR.
        for (int i = 0; i < line.size();) {
            if (uchar(line.at(i)) == 0xFF)
                line.remove(i, qMin(2, int(line.size() - i)));
            else
                ++i;
        }
        const int sp = line.indexOf(' ');
        const QByteArray cmd = (sp < 0 ? line : line.left(sp)).toUpper();
        if (cmd == "ABOR" && m_transfer != TransferKind::None) {
            CmdAbor();
            continue;
        }
        m_deferred.append(line);
        if (m_deferred.size() > kMaxQueued) {
            Reply(421, QStringLiteral("Too many commands."));
            DiscardUpload();
            Close();
            return;
        }
    }
    if (m_input.size() > kMaxLine) {
        Reply(500, QStringLiteral("Command line too long."));
        DiscardUpload();
        Close();
        return;
    }
    ProcessLines();
}

void FtpSession::ProcessLines()
{
    if (m_bProcessing)
        return;
    m_bProcessing = true;
    while (!m_bClosing && !m_bHold && m_transfer == TransferKind::None && !m_deferred.isEmpty()) {
        const QByteArray line = m_deferred.takeFirst();
        const int sp = line.indexOf(' ');
        const QByteArray cmd = (sp < 0 ? line : line.left(sp)).toUpper();
        const QString arg = sp < 0 ? QString() : QString::fromUtf8(line.mid(sp + 1));
        RestartIdle();
        Execute(cmd, arg);
    }
    m_bProcessing = false;
}

void FtpSession::Execute(const QByteArray& cmd, const QString& arg)
{
    if (cmd != "RNTO" && cmd != "RNFR")
        m_bRenamePending = false;

    if (cmd == "USER")
        return CmdUser(arg);
    if (cmd == "PASS")
        return CmdPass(arg);
    if (cmd == "QUIT") {
        Reply(221, m_config.farewell.isEmpty() ? QStringLiteral("Goodbye.") : m_config.farewell);
        Close();
        return;
    }
    if (cmd == "NOOP")
        return Reply(200, QStringLiteral("NOOP ok."));
    if (cmd == "SYST")
        return Reply(215, QStringLiteral("UNIX Type: L8"));
    if (cmd == "FEAT") {
        Reply("211-Features:");
        Reply(" EPSV");
        Reply(" MDTM");
        Reply(" PASV");
        Reply(" SIZE");
        Reply(" UTF8");
        Reply("211 End");
        return;
    }
    if (cmd == "OPTS") {
        if (arg.trimmed().compare(QLatin1String("UTF8 ON"), Qt::CaseInsensitive) == 0)
            return Reply(200, QStringLiteral("Always in UTF8 mode."));
        return Reply(501, QStringLiteral("Option not understood."));
    }
    if (!m_bLoggedIn)
        return Reply(530, QStringLiteral("Please login with USER and PASS."));

    if (cmd == "PWD" || cmd == "XPWD")
        return CmdPwd();
    if (cmd == "CWD" || cmd == "XCWD")
        return CmdCwd(arg);
    if (cmd == "CDUP" || cmd == "XCUP")
        return CmdCwd(QStringLiteral(".."));
    if (cmd == "MKD" || cmd == "XMKD")
        return CmdMkd(arg);
    if (cmd == "RMD" || cmd == "XRMD")
        return CmdRmd(arg);
    if (cmd == "TYPE")
        return CmdType(arg);
    if (cmd == "MODE")
        return arg.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0
                   ? Reply(200, QStringLiteral("Mode set to S."))
                   : Reply(504, QStringLiteral("Only stream mode is supported."));
    if (cmd == "STRU")
        return arg.trimmed().compare(QLatin1String("F"), Qt::CaseInsensitive) == 0
                   ? Reply(200, QStringLiteral("Structure set to F."))
                   : Reply(504, QStringLiteral("Only file structure is supported."));
    if (cmd == "PASV")
        return CmdPasv(false, arg);
    if (cmd == "EPSV")
        return CmdPasv(true, arg);
    if (cmd == "PORT" || cmd == "EPRT")
        return Reply(502, QStringLiteral("Active mode is not supported; use PASV or EPSV."));
    if (cmd == "STOR")
        return CmdStore(arg, false);
    if (cmd == "APPE")
        return CmdStore(arg, true);
    if (cmd == "LIST")
        return CmdList(arg, false);
    if (cmd == "NLST")
        return CmdList(arg, true);
    if (cmd == "SIZE")
        return CmdSize(arg);
    if (cmd == "MDTM")
        return CmdMdtm(arg);
    if (cmd == "DELE")
        return CmdDele(arg);
    if (cmd == "RNFR")
        return CmdRnfr(arg);
    if (cmd == "RNTO")
        return CmdRnto(arg);
    if (cmd == "ABOR")
        return CmdAbor();
    if (cmd == "ALLO")
        return Reply(202, QStringLiteral("No storage allocation necessary."));
    Reply(502, QStringLiteral("Command not implemented."));
}

// ---------------------------------------------------------------------------
// Commands

void FtpSession::CmdUser(const QString& arg)
{
    m_strUser = arg;
    m_bUserGiven = true;
    m_bLoggedIn = false;
    Reply(331, QStringLiteral("Please specify the password."));
}

void FtpSession::CmdPass(const QString& arg)
{
    if (!m_bUserGiven)
        return Reply(503, QStringLiteral("Login with USER first."));
    m_bUserGiven = false;
    const bool ok = m_config.accountEnabled && !m_config.user.isEmpty() && m_strUser == m_config.user &&
                    SameSecret(arg.toUtf8(), m_config.password);
    if (ok) {
        m_bLoggedIn = true;
        m_strCwd = QStringLiteral("/");
        return Reply(230, QStringLiteral("Login successful."));
    }
    // A refused log-in is answered after a pause, and the session ends after
    // too many of them, so that a short password cannot be tried quickly.
    ++m_iFailedLogins;
    m_bHold = true;
    QTimer::singleShot(kFailedLoginDelayMs, this, [this] {
        m_bHold = false;
        Reply(530, QStringLiteral("Login incorrect."));
        if (m_config.maxFailedLogins > 0 && m_iFailedLogins >= m_config.maxFailedLogins)
            Close();
        else
            ProcessLines();
    });
}

void FtpSession::CmdPwd() { Reply(257, Quoted(m_strCwd) + QStringLiteral(" is the current directory")); }

void FtpSession::CmdCwd(const QString& arg)
{
    QString v, real;
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || !ExistingInside(real) || !QFileInfo(real).isDir())
        return Reply(550, QStringLiteral("Failed to change directory."));
    m_strCwd = v;
    Reply(250, QStringLiteral("Directory successfully changed."));
}

void FtpSession::CmdMkd(const QString& arg)
{
    if (!m_config.mayWrite)
        return Reply(550, QStringLiteral("Permission denied."));
    QString v, real;
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || !NewInside(real) ||
        IsUploadTemporary(QFileInfo(real).fileName()) || !QDir().mkdir(real))
        return Reply(550, QStringLiteral("Create directory operation failed."));
    Reply(257, Quoted(v) + QStringLiteral(" created"));
}

void FtpSession::CmdRmd(const QString& arg)
{
    if (!m_config.mayWrite)
        return Reply(550, QStringLiteral("Permission denied."));
    QString v, real;
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || v == QLatin1String("/") || !ExistingInside(real) ||
        QFileInfo(real).isSymLink() || !QFileInfo(real).isDir() || !QDir().rmdir(real))
        return Reply(550, QStringLiteral("Remove directory operation failed."));
    Reply(250, QStringLiteral("Remove directory operation successful."));
}

void FtpSession::CmdType(const QString& arg)
{
    const QString t = arg.trimmed().toUpper();
    if (t == QLatin1String("I") || t == QLatin1String("L 8") || t == QLatin1String("L8")) {
        m_bBinary = true;
        return Reply(200, QStringLiteral("Switching to Binary mode."));
    }
    if (t == QLatin1String("A") || t == QLatin1String("A N")) {
        // Files are stored byte for byte in either type.
        m_bBinary = false;
        return Reply(200, QStringLiteral("Switching to ASCII mode."));
    }
    Reply(504, QStringLiteral("Type not supported."));
}

void FtpSession::CmdPasv(bool bExtended, const QString& arg)
{
    if (m_transfer != TransferKind::None)
        return Reply(503, QStringLiteral("Transfer in progress."));
    const QString a = arg.trimmed();
    if (bExtended && a.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0)
        return Reply(200, QStringLiteral("EPSV ALL ok."));
    if (bExtended && !a.isEmpty() && a != QLatin1String("1") && a != QLatin1String("2"))
        return Reply(522, QStringLiteral("Network protocol not supported, use (1,2)"));
    OpenPassive(bExtended);
}

void FtpSession::CmdStore(const QString& arg, bool bAppend)
{
    if (!m_config.mayWrite)
        return Reply(550, QStringLiteral("Permission denied."));
    if (arg.isEmpty())
        return Reply(501, QStringLiteral("No file name given."));
    if (!m_pPassive && !m_pData)
        return Reply(425, QStringLiteral("Use PASV or EPSV first."));
    QString v, real;
    if (!Resolve(arg, &v, &real) || v == QLatin1String("/"))
        return Reply(553, QStringLiteral("Could not create file."));
    const QFileInfo fi(real);
    const bool exists = fi.exists() || fi.isSymLink();
    if (exists ? (!ExistingInside(real) || !fi.isFile()) : !NewInside(real))
        return Reply(553, QStringLiteral("Could not create file."));
    if (IsUploadTemporary(fi.fileName()))
        return Reply(553, QStringLiteral("Could not create file."));

    // The upload is written under a hidden temporary name in the same folder
    // and renamed to its final name only once it is complete, so a file under
    // its final name is always whole.
    const QString folder = fi.absolutePath();
    QFile* pFile = nullptr;
    for (int attempt = 0; attempt < 8 && !pFile; ++attempt) {
        const QString tmp = QStringLiteral("%1/.%2.%3.part")
                                .arg(folder, fi.fileName().left(100))
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        auto* f = new QFile(tmp, this);
        if (f->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            pFile = f;
        else
            delete f;
    }
    if (!pFile)
        return Reply(553, QStringLiteral("Could not create file."));
    if (bAppend && exists) {
        QFile old(real);
        bool ok = old.open(QIODevice::ReadOnly);
        while (ok && !old.atEnd()) {
            const QByteArray chunk = old.read(kDataBuffer);
            ok = !chunk.isEmpty() && pFile->write(chunk) == chunk.size();
        }
        if (!ok) {
            const QString tmp = pFile->fileName();
            pFile->close();
            QFile::remove(tmp);
            delete pFile;
            return Reply(451, QStringLiteral("Could not read the existing file."));
        }
    }
    m_pUpload = pFile;
    m_strUploadFinal = real;
    BeginTransfer(TransferKind::Store);
}

void FtpSession::CmdList(const QString& arg, bool bNamesOnly)
{
    // Options such as "-la" that clients put before the path are ignored.
    QString a = arg;
    while (a.startsWith(QLatin1Char('-'))) {
        const int sp = a.indexOf(QLatin1Char(' '));
        a = sp < 0 ? QString() : a.mid(sp + 1).trimmed();
    }
    if (!m_pPassive && !m_pData)
        return Reply(425, QStringLiteral("Use PASV or EPSV first."));
    QString v, real;
    if (!Resolve(a.isEmpty() ? QStringLiteral(".") : a, &v, &real) || !ExistingInside(real))
        return Reply(550, QStringLiteral("No such file or directory."));
    m_listing.clear();
    const QFileInfo target(real);
    QFileInfoList entries;
    if (target.isDir()) {
        const QDir dir(real);
        const QFileInfoList all =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& e : all) {
            // Links that lead out of the root and uploads in progress are not shown.
            if (IsUploadTemporary(e.fileName()) || !ExistingInside(e.absoluteFilePath()))
                continue;
            entries.append(e);
        }
    } else {
        entries.append(target);
    }
    for (const QFileInfo& e : qAsConst(entries))
        m_listing += bNamesOnly ? e.fileName().toUtf8() + "\r\n" : ListLine(e);
    BeginTransfer(TransferKind::Listing);
}

void FtpSession::CmdSize(const QString& arg)
{
    QString v, real;
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || !ExistingInside(real) || !QFileInfo(real).isFile())
        return Reply(550, QStringLiteral("Could not get file size."));
    Reply(213, QString::number(QFileInfo(real).size()));
}

void FtpSession::CmdMdtm(const QString& arg)
{
    QString v, real;
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || !ExistingInside(real) || !QFileInfo(real).isFile())
        return Reply(550, QStringLiteral("Could not get file modification time."));
    Reply(213, QFileInfo(real).lastModified().toUTC().toString(QStringLiteral("yyyyMMddhhmmss")));
}

void FtpSession::CmdDele(const QString& arg)
{
    if (!m_config.mayWrite)
        return Reply(550, QStringLiteral("Permission denied."));
    QString v, real;
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || !ExistingInside(real) || QFileInfo(real).isDir() ||
        IsUploadTemporary(QFileInfo(real).fileName()) || !QFile::remove(real))
        return Reply(550, QStringLiteral("Delete operation failed."));
    Reply(250, QStringLiteral("Delete operation successful."));
}

void FtpSession::CmdRnfr(const QString& arg)
{
    if (!m_config.mayWrite)
        return Reply(550, QStringLiteral("Permission denied."));
    QString v, real;
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || v == QLatin1String("/") || !ExistingInside(real) ||
        IsUploadTemporary(QFileInfo(real).fileName()))
        return Reply(550, QStringLiteral("RNFR command failed."));
    m_strRenameFrom = real;
    m_bRenamePending = true;
    Reply(350, QStringLiteral("Ready for RNTO."));
}

void FtpSession::CmdRnto(const QString& arg)
{
    if (!m_bRenamePending)
        return Reply(503, QStringLiteral("RNFR required first."));
    m_bRenamePending = false;
    QString v, real;
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || v == QLatin1String("/"))
        return Reply(553, QStringLiteral("Rename failed."));
    const QFileInfo to(real);
    const bool exists = to.exists() || to.isSymLink();
    // An existing file may be replaced by a file; nothing else is overwritten.
    const bool ok = exists ? (ExistingInside(real) && to.isFile() && QFileInfo(m_strRenameFrom).isFile())
                           : NewInside(real);
    if (!ok || IsUploadTemporary(to.fileName()) ||
        ::rename(QFile::encodeName(m_strRenameFrom).constData(), QFile::encodeName(real).constData()) != 0)
        return Reply(553, QStringLiteral("Rename failed."));
    Reply(250, QStringLiteral("Rename successful."));
}

void FtpSession::CmdAbor()
{
    if (m_transfer == TransferKind::None)
        return Reply(226, QStringLiteral("No transfer to abort."));
    DiscardUpload();
    Reply(426, QStringLiteral("Connection closed; transfer aborted."));
    Reply(226, QStringLiteral("Abort successful."));
    EndTransfer();
}

// ---------------------------------------------------------------------------
// Paths

bool FtpSession::Resolve(const QString& strArg, QString* pVirtual, QString* pReal) const
{
    if (strArg.contains(QChar(0)))
        return false;
    const QString joined = strArg.startsWith(QLatin1Char('/')) ? strArg : m_strCwd + QLatin1Char('/') + strArg;
    QStringList stack;
    for (const QString& part : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (stack.isEmpty())
                return false; // would climb above the root
            stack.removeLast();
            continue;
        }
        stack.append(part);
    }
    *pVirtual = QLatin1Char('/') + stack.join(QLatin1Char('/'));
    const QString& root = m_pServer->CanonicalRoot();
    if (stack.isEmpty())
        *pReal = root;
    else
        *pReal = (root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')) + stack.join(QLatin1Char('/'));
    return true;
}

bool FtpSession::Within(const QString& strCanonical) const
{
    const QString& root = m_pServer->CanonicalRoot();
    if (strCanonical.isEmpty())
        return false;
    if (root == QLatin1String("/"))
        return true;
    return strCanonical == root || strCanonical.startsWith(root + QLatin1Char('/'));
}

bool FtpSession::ExistingInside(const QString& strReal) const
{
    const QFileInfo fi(strReal);
    if (!fi.exists())
        return false; // missing, or a link that leads nowhere
    return Within(fi.canonicalFilePath());
}

bool FtpSession::NewInside(const QString& strReal) const
{
    const QFileInfo fi(strReal);
    if (fi.exists() || fi.isSymLink())
        return false;
    const QFileInfo parent(fi.absolutePath());
    return parent.isDir() && Within(parent.canonicalFilePath());
}

bool FtpSession::IsUploadTemporary(const QString& strName)
{
    static const QRegularExpression re(QStringLiteral("^\\..*\\.[0-9a-f]{8}\\.part$"));
    return re.match(strName).hasMatch();
}

// ---------------------------------------------------------------------------
// Data connection

void FtpSession::OpenPassive(bool bExtended)
{
    DropData();
    QHostAddress local = m_pControl->localAddress();
    bool isV4 = false;
    const quint32 v4 = local.toIPv4Address(&isV4);
    if (isV4)
        local = QHostAddress(v4);
    if (!bExtended && !isV4)
        return Reply(425, QStringLiteral("Use EPSV on this connection."));
    m_pPassive = new QTcpServer(this);
    m_pPassive->setMaxPendingConnections(1);
    if (!m_pPassive->listen(local, 0)) {
        delete m_pPassive;
        m_pPassive = nullptr;
        return Reply(425, QStringLiteral("Cannot open a data port."));
    }
    connect(m_pPassive, &QTcpServer::newConnection, this, &FtpSession::OnPassiveConnection);
    const quint16 port = m_pPassive->serverPort();
    if (bExtended)
        return Reply(229, QStringLiteral("Entering Extended Passive Mode (|||%1|)").arg(port));
    Reply(227, QStringLiteral("Entering Passive Mode (%1,%2,%3,%4,%5,%6).")
                   .arg((v4 >> 24) & 0xFF)
                   .arg((v4 >> 16) & 0xFF)
                   .arg((v4 >> 8) & 0xFF)
                   .arg(v4 & 0xFF)
                   .arg(port >> 8)
                   .arg(port & 0xFF));
}

void FtpSession::DropData()
{
    if (m_pData) {
        disconnect(m_pData, nullptr, this, nullptr);
        m_pData->abort();
        m_pData->deleteLater();
        m_pData = nullptr;
    }
    m_bDataClosed = false;
    if (m_pPassive) {
        disconnect(m_pPassive, nullptr, this, nullptr);
        m_pPassive->close();
        m_pPassive->deleteLater();
        m_pPassive = nullptr;
    }
}

void FtpSession::OnPassiveConnection()
{
    while (m_pPassive && m_pPassive->hasPendingConnections()) {
        QTcpSocket* s = m_pPassive->nextPendingConnection();
        // Only the client of this session may use its data port.
        if (m_pData || !SameHost(s->peerAddress(), m_peer)) {
            s->abort();
            s->deleteLater();
            continue;
        }
        s->setParent(this);
        s->setReadBufferSize(kDataBuffer);
        m_pData = s;
        m_bDataClosed = s->state() != QAbstractSocket::ConnectedState;
        connect(s, &QTcpSocket::readyRead, this, &FtpSession::OnDataReadyRead);
        connect(s, &QTcpSocket::disconnected, this, &FtpSession::OnDataDisconnected);
    }
    if (m_pData && m_pPassive)
        m_pPassive->close();
    StartTransferIfReady();
}

void FtpSession::BeginTransfer(TransferKind kind)
{
    m_transfer = kind;
    m_bTransferStarted = false;
    Reply(150, kind == TransferKind::Store ? QStringLiteral("Ok to send data.")
                                           : QStringLiteral("Here comes the directory listing."));
    StartTransferIfReady();
    if (m_transfer != TransferKind::None && !m_bTransferStarted)
        m_pDataWait->start(m_config.dataWaitMs);
}

void FtpSession::StartTransferIfReady()
{
    if (m_transfer == TransferKind::None || m_bTransferStarted || !m_pData)
        return;
    m_bTransferStarted = true;
    m_pDataWait->stop();
    if (m_transfer == TransferKind::Store) {
        OnDataReadyRead();
        if (m_transfer == TransferKind::Store && m_bDataClosed)
            EndOfUpload();
        return;
    }
    if (m_bDataClosed)
        return FailTransfer(426, QStringLiteral("Data connection closed."));
    m_pData->write(m_listing);
    m_pData->disconnectFromHost(); // reports through OnDataDisconnected
}

void FtpSession::OnDataReadyRead()
{
    if (!m_pData)
        return;
    if (m_transfer != TransferKind::Store || !m_bTransferStarted || !m_pUpload)
        return; // kept in the socket until the transfer starts
    RestartIdle();
    const QByteArray chunk = m_pData->readAll();
    if (!chunk.isEmpty() && m_pUpload->write(chunk) != chunk.size())
        FailTransfer(451, QStringLiteral("Could not write the file."));
}

void FtpSession::OnDataDisconnected()
{
    m_bDataClosed = true;
    if (m_transfer == TransferKind::None) {
        if (m_pData && m_pData->bytesAvailable() == 0)
            DropData();
        return;
    }
    if (!m_bTransferStarted)
        return; // StartTransferIfReady sees the closed connection
    if (m_transfer == TransferKind::Store) {
        EndOfUpload();
    } else {
        Reply(226, QStringLiteral("Directory send OK."));
        EndTransfer();
    }
}

void FtpSession::OnDataWaitTimeout()
{
    if (m_transfer != TransferKind::None && !m_bTransferStarted)
        FailTransfer(425, QStringLiteral("Cannot open the data connection."));
}

bool FtpSession::ControlStillOpen() const
{
    if (m_bClosing || m_pControl->state() != QAbstractSocket::ConnectedState)
        return false;
    const qintptr fd = m_pControl->socketDescriptor();
    if (fd < 0)
        return false;
    char c;
    const ssize_t r = ::recv(int(fd), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r == 0)
        return false; // the client has gone
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return false;
    return true;
}

void FtpSession::EndOfUpload()
{
    if (m_pData)
        OnDataReadyRead();
    if (m_transfer == TransferKind::Store && m_pUpload && !m_pSettle->isActive())
        m_pSettle->start();
}

void FtpSession::FinishStore()
{
    if (m_transfer != TransferKind::Store || !m_pUpload)
        return;
    // The end of the data connection marks a complete file only while the
    // client is still there: a client that was killed closes both
    // connections, and its upload is thrown away.
    if (!ControlStillOpen()) {
        DiscardUpload();
        EndTransfer();
        return;
    }
    const QString tmp = m_pUpload->fileName();
    const bool flushed = m_pUpload->flush();
    m_pUpload->close();
    const bool written = flushed && m_pUpload->error() == QFileDevice::NoError;
    delete m_pUpload;
    m_pUpload = nullptr;
    if (!written ||
        ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_strUploadFinal).constData()) != 0) {
        QFile::remove(tmp);
        Reply(451, QStringLiteral("Could not store the file."));
    } else {
        Reply(226, QStringLiteral("Transfer complete."));
    }
    EndTransfer();
}

void FtpSession::FailTransfer(int iCode, const QString& strText)
{
    DiscardUpload();
    Reply(iCode, strText);
    EndTransfer();
}

void FtpSession::DiscardUpload()
{
    if (!m_pUpload)
        return;
    const QString tmp = m_pUpload->fileName();
    m_pUpload->close();
    QFile::remove(tmp);
    delete m_pUpload;
    m_pUpload = nullptr;
}

void FtpSession::EndTransfer()
{
    m_transfer = TransferKind::None;
    m_bTransferStarted = false;
    m_listing.clear();
    m_strUploadFinal.clear();
    m_pDataWait->stop();
    m_pSettle->stop();
    DropData(); // every transfer has its own data connection
    RestartIdle();
    if (!m_deferred.isEmpty())
        QTimer::singleShot(0, this, &FtpSession::ProcessLines);
}
