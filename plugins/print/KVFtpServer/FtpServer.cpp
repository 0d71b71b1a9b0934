#include "FtpServer.h"
#include "KVFtpServer.h"
#include "ProfileSnapshot.h"
#include "StationFolderNames.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kMaxLine = 8192;        // longest command line accepted
constexpr int kMaxQueued = 64;        // commands read ahead behind a transfer
constexpr int kFailedLoginDelayMs = 1000;
constexpr int kLoginMs = 30000;       // time to log in (shorter when sessions idle out sooner)
constexpr qint64 kFirstWaitMs = 5000; // an address that failed too often waits this, doubled each time
constexpr qint64 kLongestWaitMs = 3600 * 1000;
constexpr qint64 kForgetFailuresMs = 24LL * 3600 * 1000;
constexpr int kMaxAddressesKept = 4096;
constexpr int kMaxWaitingFloor = 16;  // connections not logged in, at least
constexpr qint64 kControlBuffer = 256 * 1024;
// How often a stored upload that keeps the file it replaced is looked for
// while its client is silent.
constexpr int kStoredWatchMs = 250;
// Bytes an upload moves from the connection to the file at a time: small
// enough that they are still in the processor's cache when they are
// written (a megabyte at a time made large files markedly slower).
constexpr size_t kDataBuffer = 128 << 10;
constexpr int kDataRcvBuf = 4 << 20;
constexpr qint64 kReadPerWake = 16 << 20; // bytes an upload takes before other sessions get a turn
constexpr int kNameMax = NAME_MAX;    // bytes of one name
constexpr int kPathMax = PATH_MAX - 1;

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

bool ValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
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

// A hidden name in the same folder for an upload in progress or a file it
// replaces: ".<start of the name>.<8 hex digits>.part".
QByteArray HiddenName(const QString& strName)
{
    QString stem = strName.left(40);
    if (!stem.isEmpty() && stem.back().isHighSurrogate())
        stem.chop(1);
    return QFile::encodeName(QStringLiteral(".%1.%2.part")
                                 .arg(stem)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// An order file of the folder dirFd read as the station reads it: the data
// folder it names, empty when it names none, is not a plain file or is
// larger than any kiosk's order file.
constexpr qint64 kMaxOrderFileBytes = qint64(8) << 20;

QString DataFolderNamedBy(int dirFd, const QByteArray& name)
{
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    QByteArray bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxOrderFileBytes) {
        bytes.resize(qsizetype(st.st_size));
        qint64 got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(qsizetype(got));
    }
    ::close(fd);
    return tessel::intake::ProfileSnapshot::FromFileBytes(bytes).Read(QStringLiteral("JobInfo"),
                                                                      QStringLiteral("Data_Folder"));
}

// An order file that an upload replaced, kept under the hidden name kept
// in the folder dirFd, that names another data folder than the upload that
// replaced it (newName) is another order: a kiosk that sends its orders
// under one name without waiting for the station. It is handed to the
// station under a name of its own beside it ("<name>_2.xml", the first of
// "_2", "_3", ... that is free), where the station finds it as any order
// file that arrives. False when it stays as it is (a correction of the same
// order, no order, or no free name).
bool HandOverReplacedOrder(int dirFd, const QByteArray& kept, const QByteArray& newName)
{
    const QString strKeptFolder = DataFolderNamedBy(dirFd, kept);
    if (strKeptFolder.isEmpty() || strKeptFolder == DataFolderNamedBy(dirFd, newName))
        return false;
    const QString strName = QFile::decodeName(newName);
    const int dot = strName.lastIndexOf(QLatin1Char('.'));
    const QString strBase = dot > 0 ? strName.left(dot) : strName;
    const QString strSuffix = dot > 0 ? strName.mid(dot) : QString();
    for (int n = 2; n < 10000; ++n) {
        const QByteArray given = QFile::encodeName(QStringLiteral("%1_%2%3").arg(strBase, QString::number(n), strSuffix));
        if (::linkat(dirFd, kept.constData(), dirFd, given.constData(), 0) == 0) {
            ::unlinkat(dirFd, kept.constData(), 0);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Takes an answered append back: the file name in the folder dirFd is
// cut back to llFrom, when it is still the file the append wrote (dev, ino)
// and still ends where the append left it (llTo); anything written to it
// since is not the server's to cut. False when it could not be cut.
bool CutAppendBack(int dirFd, const QByteArray& name, dev_t dev, ino_t ino, qint64 llTo, qint64 llFrom)
{
    const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    bool ok = true;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev && st.st_ino == ino && st.st_size == llTo)
        ok = ::ftruncate(fd, llFrom) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------
// FtpDataListener

void FtpDataListener::incomingConnection(qintptr fd)
{
    if (onAccepted)
        onAccepted(fd);
    else
        ::close(int(fd));
}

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
    // Sessions that ended and wait for their deletion go now, while the
    // claims they let go of are still here.
    qDeleteAll(findChildren<FtpSession*>(Qt::FindDirectChildrenOnly));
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
    RemoveLeftTemporaries();
    connect(m_pServer, &QTcpServer::newConnection, this, &FtpServer::OnNewConnection);
    return KV_FTP_OK;
}

void FtpServer::RemoveLeftTemporaries()
{
    // Only while no session runs: every temporary found is one that no
    // upload of this server writes. Links are not followed.
    QDirIterator it(m_strRoot, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink() || !FtpServer::IsUploadTemporary(fi.fileName()))
            continue;
        QFile::remove(fi.filePath());
    }
}

int FtpServer::LoginMs() const
{
    return m_config.idleMs > 0 ? qMin(m_config.idleMs, kLoginMs) : kLoginMs;
}

bool FtpServer::ClaimWriter(const QString& strReal, FtpSession* pSession)
{
    const auto it = m_writers.constFind(strReal);
    // A file whose upload has been answered is free: that upload is kept.
    if (it != m_writers.constEnd() && !it.value()->YieldStored(strReal))
        return false;
    m_writers.insert(strReal, pSession);
    return true;
}

void FtpServer::ReleaseWriter(const QString& strReal, const FtpSession* pSession)
{
    // Only the session's own claim: one that another session has taken over
    // since is that session's.
    const auto it = m_writers.find(strReal);
    if (it != m_writers.end() && it.value() == pSession)
        m_writers.erase(it);
}

int FtpServer::ReleaseWritersOf(const FtpSession* pSession)
{
    int n = 0;
    for (auto it = m_writers.begin(); it != m_writers.end();) {
        if (it.value() == pSession) {
            it = m_writers.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

bool FtpServer::MayLogIn(const FtpSession* pSession) const
{
    if (m_config.maxSessions <= 0)
        return true;
    int n = 0;
    for (const FtpSession* s : m_sessions)
        if (s != pSession && s->LoggedIn())
            ++n;
    return n < m_config.maxSessions;
}

QString FtpServer::AddressKey(const QHostAddress& a)
{
    bool isV4 = false;
    const quint32 v4 = a.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : a.toString();
}

bool FtpServer::NoteFailedLogin(const QHostAddress& peer)
{
    if (m_config.maxFailedLogins <= 0)
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_failures.size() >= kMaxAddressesKept) {
        // Forget addresses that neither wait nor failed lately, then the
        // oldest, so that the table stays small.
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            if (it->iWaitUntil <= now && now - it->iLast > kForgetFailuresMs)
                it = m_failures.erase(it);
            else
                ++it;
        }
        while (m_failures.size() >= kMaxAddressesKept) {
            auto oldest = m_failures.begin();
            for (auto it = m_failures.begin(); it != m_failures.end(); ++it)
                if (it->iLast < oldest->iLast)
                    oldest = it;
            m_failures.erase(oldest);
        }
    }
    Failures& f = m_failures[AddressKey(peer)];
    if (now - f.iLast > kForgetFailuresMs && f.iWaitUntil <= now)
        f = Failures();
    f.iLast = now;
    if (++f.iCount < m_config.maxFailedLogins)
        return false;
    const int shift = qMin(f.iRounds, 20);
    f.iWaitUntil = now + qMin(kFirstWaitMs << shift, kLongestWaitMs);
    ++f.iRounds;
    f.iCount = 0;
    return true;
}

void FtpServer::NoteLogin(const QHostAddress& peer) { m_failures.remove(AddressKey(peer)); }

bool FtpServer::IsWaiting(const QHostAddress& peer) const
{
    const auto it = m_failures.constFind(AddressKey(peer));
    return it != m_failures.constEnd() && it->iWaitUntil > QDateTime::currentMSecsSinceEpoch();
}

bool FtpServer::IsUploadTemporary(const QString& strName)
{
    static const QRegularExpression re(QStringLiteral("^\\..*\\.[0-9a-f]{8}\\.part$"));
    return re.match(strName).hasMatch();
}

void FtpServer::OnNewConnection()
{
    while (m_pServer->hasPendingConnections()) {
        QTcpSocket* s = m_pServer->nextPendingConnection();
        const QHostAddress peer = s->peerAddress();
        int fromPeer = 0;
        QList<FtpSession*> waiting; // not logged in, oldest first
        for (FtpSession* other : qAsConst(m_sessions)) {
            if (SameHost(other->PeerAddress(), peer))
                ++fromPeer;
            if (!other->LoggedIn())
                waiting.append(other);
        }
        const char* refusal = nullptr;
        if (IsWaiting(peer))
            refusal = "421 Too many failed log-ins from your address, try again later.\r\n";
        else if (m_config.maxPerAddress > 0 && fromPeer >= m_config.maxPerAddress)
            refusal = "421 Too many connections from your address.\r\n";
        if (refusal) {
            s->write(refusal);
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            s->disconnectFromHost();
            continue;
        }
        // Connections that have not logged in have places of their own; when
        // they are all taken the oldest one makes room, so connections that
        // never log in cannot keep a kiosk out.
        const int maxWaiting = qMax(kMaxWaitingFloor, 2 * m_config.maxSessions);
        if (waiting.size() >= maxWaiting)
            waiting.first()->CloseWith(421, QStringLiteral("Timeout, closing the connection."));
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
    , m_pLogin(new QTimer(this))
    , m_pDataWait(new QTimer(this))
    , m_pStoredWatch(new QTimer(this))
{
    pControl->setParent(this);
    // Replies go out at once: the client waits for each of them, and a
    // reply held back until the last one is acknowledged costs a delayed
    // acknowledgement (tens of milliseconds) per file.
    pControl->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // What the session has not read yet stays with the client's side.
    pControl->setReadBufferSize(kControlBuffer);
    m_pIdle->setSingleShot(true);
    m_pLogin->setSingleShot(true);
    m_pDataWait->setSingleShot(true);
    connect(m_pIdle, &QTimer::timeout, this, &FtpSession::OnIdleTimeout);
    // A connection that does not log in in time is closed, whatever it sends.
    connect(m_pLogin, &QTimer::timeout, this, [this] {
        if (!m_bLoggedIn)
            CloseWith(421, QStringLiteral("Login time exceeded, closing the connection."));
    });
    connect(m_pDataWait, &QTimer::timeout, this, &FtpSession::OnDataWaitTimeout);
    m_pStoredWatch->setInterval(kStoredWatchMs);
    connect(m_pStoredWatch, &QTimer::timeout, this, &FtpSession::SettleWhenStoredGone);
    connect(m_pControl, &QTcpSocket::readyRead, this, &FtpSession::OnControlReadyRead);
    connect(m_pControl, &QTcpSocket::disconnected, this, &FtpSession::OnControlDisconnected);
    Reply(220, m_config.greeting.isEmpty() ? QStringLiteral("Ready.") : m_config.greeting);
    m_pLogin->start(m_pServer->LoginMs());
    RestartIdle();
}

FtpSession::~FtpSession()
{
    SettleStored(true);
    DiscardUpload();
    DropData();
    CloseFd(m_pipe[0]);
    CloseFd(m_pipe[1]);
    // Every claim has been let go by now; one left over would name a
    // session that no longer exists.
    if (m_pServer->ReleaseWritersOf(this) > 0)
        qWarning("KVFtpServer: a session ended with a file still claimed");
}

void FtpSession::Abort()
{
    m_bClosing = true;
    SettleStored(true); // the server stops: nothing says the client has gone
    DiscardUpload();
    DropData();
    ClosePassive();
    disconnect(m_pControl, nullptr, this, nullptr);
    m_pControl->abort();
}

void FtpSession::CloseWith(int iCode, const QString& strText)
{
    Reply(iCode, strText);
    DiscardUpload();
    Close();
}

void FtpSession::RestartIdle()
{
    // Called for every command and every read of an upload: the time is
    // noted, the timer itself is set again only when it fires early.
    if (m_config.idleMs <= 0 || m_bClosing)
        return;
    m_activity.start();
    if (!m_pIdle->isActive())
        m_pIdle->start(m_config.idleMs);
}

void FtpSession::OnIdleTimeout()
{
    const qint64 quiet = m_activity.isValid() ? m_activity.elapsed() : m_config.idleMs;
    if (quiet < m_config.idleMs) {
        m_pIdle->start(int(m_config.idleMs - quiet));
        return;
    }
    Reply(421, QStringLiteral("Timeout, closing the connection."));
    DiscardUpload();
    Close();
}

void FtpSession::Reply(const QByteArray& line)
{
    SendNow(line);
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
    m_pLogin->stop();
    SettleStored(true); // the client did not go: the server ends the session
    m_pControl->disconnectFromHost();
}

void FtpSession::OnControlDisconnected()
{
    // The client ended the session: did it read the reply to its last upload?
    SettleStoredByWord();
    SettleStored(true);
    m_bClosing = true;
    m_pIdle->stop();
    m_pLogin->stop();
    m_pDataWait->stop();
    DiscardUpload();
    DropData();
    ClosePassive();
    m_transfer = TransferKind::None;
    emit Finished(this);
}

void FtpSession::OnControlReadyRead()
{
    // The client speaks again: it has read the reply to its last upload.
    SettleStored(true);
    if (m_bClosing) {
        m_pControl->readAll();
        return;
    }
    Pump();
}

bool FtpSession::TakeLine(QByteArray* pLine)
{
    for (;;) {
        const int nl = m_input.indexOf('\n');
        if (nl > kMaxLine + 1 || (nl < 0 && m_input.size() > kMaxLine + 1)) {
            // Every line, not only an unfinished one, has the limit.
            Reply(500, QStringLiteral("Command line too long."));
            DiscardUpload();
            Close();
            return false;
        }
        if (nl >= 0) {
            *pLine = m_input.left(nl);
            m_input.remove(0, nl + 1);
            if (pLine->endsWith('\r'))
                pLine->chop(1);
            return true;
        }
        if (m_pControl->bytesAvailable() <= 0)
            return false;
        m_input += m_pControl->read(kMaxLine + 2 - m_input.size());
    }
}

void FtpSession::Pump()
{
    if (m_bProcessing)
        return;
    m_bProcessing = true;
    while (!m_bClosing) {
        if (!m_bHold && m_transfer == TransferKind::None && !m_deferred.isEmpty()) {
            const QByteArray line = m_deferred.takeFirst();
            const int sp = line.indexOf(' ');
            const QByteArray cmd = (sp < 0 ? line : line.left(sp)).toUpper();
            const QByteArray rawArg = sp < 0 ? QByteArray() : line.mid(sp + 1);
            RestartIdle();
            // A name must be valid UTF-8 and hold no line break: anything
            // else would be changed on the way to the disk (two names could
            // become one) or echoed raw into replies.
            if (cmd != "PASS" && (rawArg.contains('\r') || !ValidUtf8(rawArg))) {
                Reply(553, QStringLiteral("Name not allowed: not UTF-8, or a line break in it."));
                continue;
            }
            Execute(cmd, QString::fromUtf8(rawArg));
            continue;
        }
        // Read on while there is room; behind a transfer only ABOR is run
        // at once, the rest waits its turn.
        if (m_deferred.size() >= kMaxQueued)
            break;
        QByteArray line;
        if (!TakeLine(&line))
            break;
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
    }
    m_bProcessing = false;
}

void FtpSession::Execute(const QByteArray& cmd, const QString& arg)
{
    if (cmd != "RNTO" && cmd != "RNFR")
        m_bRenamePending = false;
    // A restart marker belongs to the next transfer command (the commands
    // that open its data connection may come in between); a new log-in
    // drops it.
    qint64 iRestartAt = -1;
    if (cmd == "STOR" || cmd == "APPE" || cmd == "RETR" || cmd == "LIST" || cmd == "NLST" || cmd == "USER" ||
        cmd == "PASS" || cmd == "REIN") {
        iRestartAt = m_iRestartAt;
        m_iRestartAt = -1;
    }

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
        Reply(" REST STREAM");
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
    if (cmd == "REST")
        return CmdRest(arg);
    if (cmd == "STOR")
        return CmdStore(arg, false, iRestartAt);
    if (cmd == "APPE")
        return CmdStore(arg, true, -1); // appends at the end whatever a marker says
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
    // An address that failed too often waits, whatever it tries meanwhile.
    const bool waiting = m_pServer->IsWaiting(m_peer);
    const bool ok = !waiting && m_config.accountEnabled && !m_config.user.isEmpty() && m_strUser == m_config.user &&
                    SameSecret(arg.toUtf8(), m_config.password);
    if (ok) {
        if (!m_pServer->MayLogIn(this)) {
            Reply(421, QStringLiteral("Too many users, try again later."));
            Close();
            return;
        }
        m_bLoggedIn = true;
        m_pLogin->stop();
        m_pServer->NoteLogin(m_peer);
        m_strCwd = QStringLiteral("/");
        return Reply(230, QStringLiteral("Login successful."));
    }
    // A refused log-in is answered after a pause. Failures are counted per
    // client address across sessions: when there are too many, the session
    // ends and the address waits a time that doubles each time, so that a
    // short password cannot be tried quickly from new sessions either.
    const bool bNowWaiting = !waiting && m_pServer->NoteFailedLogin(m_peer);
    m_bHold = true;
    QTimer::singleShot(kFailedLoginDelayMs, this, [this, bNowWaiting] {
        m_bHold = false;
        Reply(530, QStringLiteral("Login incorrect."));
        if (bNowWaiting)
            Close();
        else
            Pump();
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
        FtpServer::IsUploadTemporary(QFileInfo(real).fileName()) || !QDir().mkdir(real))
        return Reply(550, QStringLiteral("Create directory operation failed."));
    Reply(257, Quoted(v) + QStringLiteral(" created"));
}

void FtpSession::CmdRmd(const QString& arg)
{
    if (!m_config.mayWrite)
        return Reply(550, QStringLiteral("Permission denied."));
    QString v, real;
    if (!arg.isEmpty() && Resolve(arg, &v, &real) && IsStationEntry(real))
        return RefuseStationEntry(real);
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

void FtpSession::CmdRest(const QString& arg)
{
    // Stream mode: the marker is the number of bytes of the file that the
    // transfer leaves as they are.
    const QString a = arg.trimmed();
    bool ok = !a.isEmpty() && a.size() <= 18;
    for (const QChar c : a)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        return Reply(501, QStringLiteral("REST takes a byte count."));
    m_iRestartAt = a.toLongLong();
    Reply(350, QStringLiteral("Restarting at %1. Send STOR to go on from there.").arg(m_iRestartAt));
}

void FtpSession::CmdStore(const QString& arg, bool bAppend, qint64 iRestartAt)
{
    if (!m_config.mayWrite)
        return Reply(550, QStringLiteral("Permission denied."));
    if (arg.isEmpty())
        return Reply(501, QStringLiteral("No file name given."));
    if (!m_bPassiveOpen && m_iDataFd < 0)
        return Reply(425, QStringLiteral("Use PASV or EPSV first."));
    QString v, real;
    if (!Resolve(arg, &v, &real) || v == QLatin1String("/"))
        return Reply(553, QStringLiteral("Could not create file."));
    const QString name = real.mid(real.lastIndexOf(QLatin1Char('/')) + 1);
    if (FtpServer::IsUploadTemporary(name))
        return Reply(553, QStringLiteral("Could not create file."));
    if (IsStationEntry(real))
        return RefuseStationEntry(real);
    // One writer per file: a second one would lose an append or replace a
    // file while it is being appended to.
    QString writer, folder;
    bool exists = false;
    if (!StoreTarget(real, &writer, &folder, &exists))
        return Reply(553, QStringLiteral("Could not create file."));
    // A restarted upload goes on at the end of what the file holds: the
    // marker must be its size (what SIZE answers), and it is written in
    // place like an append, which a failed transfer leaves as it was. A
    // marker of 0 is a whole upload.
    const bool bResume = iRestartAt > 0;
    if (bResume && !exists)
        return Reply(554, QStringLiteral("Restart at %1: there is no file to go on with.").arg(iRestartAt));
    if (!m_pServer->ClaimWriter(writer, this))
        return Reply(450, QStringLiteral("The file is being written by another session; try again later."));
    m_strWriter = writer;

    if ((bAppend || bResume) && exists) {
        // In place, at the end of the file: nothing is copied. Its folder is
        // held too, so that an append answered and then taken back finds
        // the file by its name once the file itself is closed.
        const int slash = writer.lastIndexOf(QLatin1Char('/'));
        const QString writerFolder = slash > 0 ? writer.left(slash) : QStringLiteral("/");
        m_iDirFd = ::open(QFile::encodeName(writerFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_finalName = QFile::encodeName(writer.mid(slash + 1));
        m_iFileFd = m_iDirFd < 0 ? -1
                                 : ::openat(m_iDirFd, m_finalName.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (m_iFileFd < 0 || ::fstat(m_iFileFd, &st) != 0 || !S_ISREG(st.st_mode)) {
            DiscardUpload();
            return Reply(553, QStringLiteral("Could not open the file."));
        }
        if (bResume && st.st_size != iRestartAt) {
            const qint64 size = st.st_size;
            DiscardUpload();
            return Reply(554, QStringLiteral("Restart at %1 does not fit the file, which holds %2 bytes.")
                                  .arg(iRestartAt)
                                  .arg(size));
        }
        m_bAppendInPlace = true;
        m_iAppendFrom = st.st_size;
    } else {
        // The upload is written under a hidden temporary name in the same
        // folder and renamed to its final name only once it is complete, so
        // a file under its final name is always whole.
        m_iDirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_iDirFd < 0) {
            DiscardUpload();
            return Reply(553, QStringLiteral("Could not create file."));
        }
        m_finalName = QFile::encodeName(name);
        // writer is the target's path with every link resolved.
        m_bOrderFolder = writer.left(writer.lastIndexOf(QLatin1Char('/'))) ==
                         m_pServer->CanonicalRoot() + QStringLiteral("/xml");
        for (int attempt = 0; attempt < 8 && m_iFileFd < 0; ++attempt) {
            m_tmpName = HiddenName(name);
            m_iFileFd = ::openat(m_iDirFd, m_tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_iFileFd < 0 && errno != EEXIST)
                break;
        }
        if (m_iFileFd < 0) {
            m_tmpName.clear();
            DiscardUpload();
            return Reply(553, QStringLiteral("Could not create file."));
        }
    }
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
    if (!m_bPassiveOpen && m_iDataFd < 0)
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
            if (FtpServer::IsUploadTemporary(e.fileName()) || !ExistingInside(e.absoluteFilePath()))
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
    if (!arg.isEmpty() && Resolve(arg, &v, &real) && IsStationEntry(real))
        return RefuseStationEntry(real);
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || !ExistingInside(real) || QFileInfo(real).isDir() ||
        FtpServer::IsUploadTemporary(QFileInfo(real).fileName()) || !QFile::remove(real))
        return Reply(550, QStringLiteral("Delete operation failed."));
    Reply(250, QStringLiteral("Delete operation successful."));
}

void FtpSession::CmdRnfr(const QString& arg)
{
    if (!m_config.mayWrite)
        return Reply(550, QStringLiteral("Permission denied."));
    QString v, real;
    if (!arg.isEmpty() && Resolve(arg, &v, &real) && IsStationEntry(real))
        return RefuseStationEntry(real);
    if (arg.isEmpty() || !Resolve(arg, &v, &real) || v == QLatin1String("/") || !ExistingInside(real) ||
        FtpServer::IsUploadTemporary(QFileInfo(real).fileName()))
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
    if (IsStationEntry(real))
        return RefuseStationEntry(real);
    const QFileInfo to(real);
    const bool exists = to.exists() || to.isSymLink();
    // An existing file may be replaced by a file; nothing else is overwritten.
    const bool ok = exists ? (ExistingInside(real) && to.isFile() && QFileInfo(m_strRenameFrom).isFile())
                           : NewInside(real);
    if (!ok || FtpServer::IsUploadTemporary(to.fileName()) ||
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
    // A name the file system cannot hold is refused here, before any data
    // of an upload is taken.
    for (const QString& part : qAsConst(stack))
        if (QFile::encodeName(part).size() > kNameMax)
            return false;
    *pVirtual = QLatin1Char('/') + stack.join(QLatin1Char('/'));
    const QString& root = m_pServer->CanonicalRoot();
    if (stack.isEmpty())
        *pReal = root;
    else
        *pReal = (root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')) + stack.join(QLatin1Char('/'));
    return QFile::encodeName(*pReal).size() <= kPathMax;
}

bool FtpSession::IsStationEntry(const QString& strReal) const
{
    // An entry directly in the root (its folder found through any links)
    // under one of the station's names.
    const int slash = strReal.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QString name = strReal.mid(slash + 1);
    if (!tessel::IsStationFolderName(name))
        return false;
    const QString folder = slash > 0 ? strReal.left(slash) : QStringLiteral("/");
    return QFileInfo(folder).canonicalFilePath() == m_pServer->CanonicalRoot();
}

void FtpSession::RefuseStationEntry(const QString& strReal)
{
    const QString name = strReal.mid(strReal.lastIndexOf(QLatin1Char('/')) + 1);
    Reply(550, QStringLiteral("\"%1\" is the station's own: it is not renamed, removed or written over.").arg(name));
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

bool FtpSession::StoreTarget(const QString& strReal, QString* pCanonical, QString* pFolder, bool* pExists) const
{
    // The checks of ExistingInside (an existing file) and NewInside (a new
    // one), with each path resolved once.
    const QByteArray real = QFile::encodeName(strReal);
    struct stat st;
    if (::lstat(real.constData(), &st) == 0) {
        *pExists = true;
        char* resolved = ::realpath(real.constData(), nullptr);
        if (!resolved)
            return false; // a link that leads nowhere
        *pCanonical = QFile::decodeName(resolved);
        ::free(resolved);
        // A regular file (behind any links), inside the root.
        if (::stat(real.constData(), &st) != 0 || !S_ISREG(st.st_mode) || !Within(*pCanonical))
            return false;
        const int slash = strReal.lastIndexOf(QLatin1Char('/'));
        *pFolder = slash > 0 ? strReal.left(slash) : QStringLiteral("/");
        return true;
    }
    if (errno != ENOENT)
        return false;
    *pExists = false;
    const int slash = strReal.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash > 0 ? strReal.left(slash) : QStringLiteral("/");
    char* resolved = ::realpath(QFile::encodeName(parent).constData(), nullptr);
    if (!resolved)
        return false;
    *pFolder = QFile::decodeName(resolved);
    ::free(resolved);
    if (::stat(QFile::encodeName(*pFolder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || !Within(*pFolder))
        return false;
    *pCanonical = (pFolder->endsWith(QLatin1Char('/')) ? *pFolder : *pFolder + QLatin1Char('/')) + strReal.mid(slash + 1);
    return true;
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
    // One listening port for the session's transfers: it takes one
    // connection after each PASV/EPSV and refuses any other.
    if (!m_pPassive) {
        m_pPassive = new FtpDataListener(this);
        m_pPassive->setMaxPendingConnections(1);
        m_pPassive->onAccepted = [this](qintptr fd) { OnDataAccepted(fd); };
        if (!m_pPassive->listen(local, 0)) {
            delete m_pPassive;
            m_pPassive = nullptr;
            return Reply(425, QStringLiteral("Cannot open a data port."));
        }
        // A receive window that holds a whole photo from the first packet
        // on: the client sends without waiting for the server to read,
        // which a new connection's small starting window would make it do
        // many times per file. Accepted connections take the size from the
        // listening socket.
        const int rcvbuf = kDataRcvBuf;
        ::setsockopt(int(m_pPassive->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    }
    m_bPassiveOpen = true;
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
    // The data connection of a transfer; the listening port stays for the
    // next one.
    m_bPassiveOpen = false;
    if (m_pDataNotifier && m_pDataNotifier->isEnabled())
        m_pDataNotifier->setEnabled(false);
    CloseFd(m_iDataFd);
    if (m_pData) {
        disconnect(m_pData, nullptr, this, nullptr);
        m_pData->abort();
        m_pData->deleteLater();
        m_pData = nullptr;
    }
}

void FtpSession::ClosePassive()
{
    if (m_pPassive) {
        m_pPassive->onAccepted = nullptr;
        m_pPassive->close();
    }
}

void FtpSession::OnDataAccepted(qintptr fd)
{
    // Only the client of this session may use its data port, once after
    // each PASV/EPSV.
    sockaddr_storage addr;
    socklen_t len = sizeof addr;
    QHostAddress peer;
    if (::getpeername(int(fd), reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        peer.setAddress(reinterpret_cast<const sockaddr*>(&addr));
    if (!m_bPassiveOpen || m_iDataFd >= 0 || m_pData || peer.isNull() || !SameHost(peer, m_peer)) {
        ::close(int(fd));
        return;
    }
    const int flags = ::fcntl(int(fd), F_GETFL);
    ::fcntl(int(fd), F_SETFL, flags | O_NONBLOCK);
    m_iDataFd = int(fd);
    m_bPassiveOpen = false;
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
    if (m_transfer == TransferKind::None || m_bTransferStarted || m_iDataFd < 0)
        return;
    m_bTransferStarted = true;
    m_pDataWait->stop();
    if (m_transfer == TransferKind::Store) {
        // The upload reads the connection itself: an orderly end of the
        // data is a complete file, a reset or an error a failed transfer.
        if (m_buffer.empty())
            m_buffer.resize(kDataBuffer);
        m_iWritten = 0;
        // Appends go through the server: a file opened for appending takes
        // no spliced data.
        m_bSplice = !m_bAppendInPlace;
        if (m_bSplice && m_pipe[0] < 0) {
            if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) == 0)
                ::fcntl(m_pipe[1], F_SETPIPE_SZ, int(kDataBuffer));
            else
                m_pipe[0] = m_pipe[1] = -1;
        }
        m_bSplice = m_bSplice && m_pipe[0] >= 0;
        // One notifier for the session's uploads, set to each one's connection.
        if (!m_pDataNotifier) {
            m_pDataNotifier = new QSocketNotifier(QSocketNotifier::Read, this);
            connect(m_pDataNotifier, &QSocketNotifier::activated, this, &FtpSession::OnUploadReadable);
        }
        m_pDataNotifier->setSocket(m_iDataFd);
        m_pDataNotifier->setEnabled(true);
        OnUploadReadable();
        return;
    }
    m_pData = new QTcpSocket(this);
    if (!m_pData->setSocketDescriptor(m_iDataFd)) {
        delete m_pData;
        m_pData = nullptr;
        return FailTransfer(426, QStringLiteral("Data connection closed."));
    }
    m_iDataFd = -1; // the socket owns it now
    connect(m_pData, &QTcpSocket::disconnected, this, &FtpSession::OnListingDisconnected);
    m_pData->write(m_listing);
    m_pData->disconnectFromHost(); // reports through OnListingDisconnected
}

bool FtpSession::WriteAll(const char* p, qint64 n)
{
    while (n > 0) {
        const ssize_t w = ::write(m_iFileFd, p, size_t(n));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= w;
    }
    return true;
}

void FtpSession::OnUploadReadable()
{
    if (m_transfer != TransferKind::Store || m_iDataFd < 0 || m_iFileFd < 0)
        return;
    RestartIdle();
    qint64 taken = 0;
    while (taken < kReadPerWake) {
        ssize_t n;
        if (m_bSplice) {
            // Straight from the connection into the file through a pipe,
            // without copying the data through the server.
            n = ::splice(m_iDataFd, nullptr, m_pipe[1], nullptr, kDataBuffer, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (n > 0) {
                taken += n;
                for (ssize_t left = n; left > 0;) {
                    const ssize_t w = ::splice(m_pipe[0], nullptr, m_iFileFd, nullptr, size_t(left), SPLICE_F_MOVE);
                    if (w < 0 && errno == EINTR)
                        continue;
                    if (w < 0 && errno == EINVAL && left == n && taken == n && m_iWritten == 0) {
                        // The file does not take spliced data: copy what the
                        // pipe holds and read on without the pipe.
                        m_bSplice = false;
                        while (left > 0) {
                            const ssize_t r = ::read(m_pipe[0], m_buffer.data(), qMin<size_t>(m_buffer.size(), size_t(left)));
                            if (r <= 0 || !WriteAll(m_buffer.data(), r))
                                return FailTransfer(451, QStringLiteral("Could not write the file."));
                            left -= r;
                        }
                        break;
                    }
                    if (w <= 0)
                        return FailTransfer(451, QStringLiteral("Could not write the file."));
                    left -= w;
                }
                m_iWritten += n;
                continue;
            }
            if (n < 0 && errno == EINVAL && m_iWritten == 0) {
                m_bSplice = false;
                continue;
            }
        } else {
            n = ::read(m_iDataFd, m_buffer.data(), m_buffer.size());
            if (n > 0) {
                taken += n;
                if (!WriteAll(m_buffer.data(), n))
                    return FailTransfer(451, QStringLiteral("Could not write the file."));
                m_iWritten += n;
                continue;
            }
        }
        if (n == 0)
            return FinishStore();
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // A reset, or any other error of the data connection.
        return FailTransfer(426, QStringLiteral("Connection closed; transfer aborted."));
    }
    // More is waiting: the other sessions get their turn first.
}

void FtpSession::OnListingDisconnected()
{
    if (m_transfer != TransferKind::Listing)
        return;
    Reply(226, QStringLiteral("Directory send OK."));
    EndTransfer();
}

void FtpSession::OnDataWaitTimeout()
{
    if (m_transfer != TransferKind::None && !m_bTransferStarted)
        FailTransfer(425, QStringLiteral("Cannot open the data connection."));
}

FtpSession::ClientWord FtpSession::ControlWord() const
{
    // While an upload is not settled the session holds the connection
    // itself, so that its end can still be looked at after the socket
    // object has let it go.
    const int fd = m_stored.iControlFd >= 0 ? m_stored.iControlFd : int(m_pControl->socketDescriptor());
    if (fd < 0)
        return ClientWord::LeftUnread;
    pollfd p = {fd, short(POLLIN | POLLRDHUP), 0};
    int r;
    do
        r = ::poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return ClientWord::Silent;
    // A reset: the client closed with a reply unread, or after a reply
    // reached a connection it had closed.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return ClientWord::LeftUnread;
    if (p.revents & POLLRDHUP) {
        // Ended in order. Its end acknowledges every reply only when it
        // read them: a client that closes with a reply unread resets.
        int unacked = 0;
        if (::ioctl(fd, SIOCOUTQ, &unacked) == 0 && unacked == 0 && m_pControl->bytesToWrite() == 0)
            return ClientWord::Left;
        return ClientWord::LeftUnread;
    }
    if ((p.revents & POLLIN) || m_pControl->bytesAvailable() > 0)
        return ClientWord::Spoke;
    return ClientWord::Silent;
}

bool FtpSession::SendNow(const QByteArray& line)
{
    // The client waits for each reply: it goes out at once, straight into
    // the connection (the socket object's buffer and its write notifier
    // would cost the thread two more wake-ups per reply).
    const int fd = int(m_pControl->socketDescriptor());
    if (fd < 0 || m_pControl->state() != QAbstractSocket::ConnectedState)
        return false;
    const QByteArray bytes = line + "\r\n";
    if (m_pControl->bytesToWrite() > 0) {
        // Behind what the socket holds.
        m_pControl->write(bytes);
        m_pControl->flush();
        return true;
    }
    ssize_t n;
    do
        n = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
    if (n < bytes.size()) {
        m_pControl->write(bytes.mid(qMax<ssize_t>(n, 0)));
        m_pControl->flush();
    }
    return true;
}

void FtpSession::FinishStore()
{
    if (m_transfer != TransferKind::Store || m_iFileFd < 0)
        return;
    m_pDataNotifier->setEnabled(false);
    // The data connection ended in order. That is a complete file, unless
    // the client was killed: its system then releases its connections one
    // after the other, the data connection often first, and the control
    // connection a moment later. Decided at once when the control
    // connection has already ended (nothing is stored) or holds the
    // client's next command (stored).
    const ClientWord before = m_bClosing ? ClientWord::LeftUnread : ControlWord();
    if (before == ClientWord::Left || before == ClientWord::LeftUnread) {
        DiscardUpload();
        EndTransfer();
        return;
    }
    if (!CommitUpload()) {
        DiscardUpload();
        Reply(451, QStringLiteral("Could not store the file."));
        EndTransfer();
        return;
    }
    // The file is in place before its reply goes out. A client that is
    // silent now is waiting for the reply, or dying: the reply is the
    // question. A dying client resets it (at once when its connection is
    // already closed); one that is waiting reads it and speaks again or
    // ends in order. Until then the stored file can be taken back.
    const bool sent = SendNow("226 Transfer complete.");
    if (!sent)
        SettleStored(false);
    else if (before == ClientWord::Spoke)
        SettleStored(true);
    else
        SettleStoredByWord();
    EndTransfer();
}

bool FtpSession::CommitUpload()
{
    struct stat st;
    if (::fstat(m_iFileFd, &st) != 0)
        return false;
    Stored s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    if (m_bAppendInPlace) {
        // The data is in the file already. The file is closed before the
        // reply goes out: once the client is told that the transfer is
        // complete, nothing of the server holds the file open (a reader
        // that waits for its writers to let go takes it at once). A
        // take-back opens it again by its name and cuts it off.
        s.bAppend = true;
        s.iAppendFrom = m_iAppendFrom;
        s.iAppendTo = st.st_size;
        const bool closed = ::close(m_iFileFd) == 0;
        m_iFileFd = -1;
        m_bAppendInPlace = false;
        if (!closed) {
            if (!CutAppendBack(m_iDirFd, m_finalName, s.dev, s.ino, s.iAppendTo, s.iAppendFrom))
                qWarning("KVFtpServer: cannot cut a failed append back");
            return false;
        }
        s.iDirFd = m_iDirFd;
        m_iDirFd = -1;
        s.name = m_finalName;
        m_finalName.clear();
    } else {
        const bool closed = ::close(m_iFileFd) == 0;
        m_iFileFd = -1;
        if (!closed)
            return false;
        // A file it replaces stays, under a hidden name of its own, until
        // the new one is kept.
        struct stat old;
        if (::fstatat(m_iDirFd, m_finalName.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
            const QString name = QFile::decodeName(m_finalName);
            for (int attempt = 0; attempt < 8 && s.keptName.isEmpty(); ++attempt) {
                const QByteArray kept = HiddenName(name);
                if (::linkat(m_iDirFd, m_finalName.constData(), m_iDirFd, kept.constData(), 0) == 0)
                    s.keptName = kept;
                else if (errno != EEXIST)
                    break;
            }
        }
        if (::renameat(m_iDirFd, m_tmpName.constData(), m_iDirFd, m_finalName.constData()) != 0) {
            if (!s.keptName.isEmpty())
                ::unlinkat(m_iDirFd, s.keptName.constData(), 0);
            return false;
        }
        m_tmpName.clear();
        // An order file it replaced that is another order is handed on now:
        // the kiosk was told that it was stored, and the station lists it.
        if (!s.keptName.isEmpty() && m_bOrderFolder && HandOverReplacedOrder(m_iDirFd, s.keptName, m_finalName))
            s.keptName.clear();
        s.iDirFd = m_iDirFd;
        m_iDirFd = -1;
        s.name = m_finalName;
        m_finalName.clear();
    }
    s.strWriter = m_strWriter;
    m_strWriter.clear(); // the claim stays until the upload is settled
    s.iControlFd = ::fcntl(int(m_pControl->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    s.bPending = true;
    // An earlier upload not settled yet (a client that sent this one
    // without waiting for that one's reply) is kept: the client was there
    // to send a whole file after it. It is settled before it is replaced,
    // so that its claim and its folder are let go once.
    SettleStored(true);
    m_stored = s;
    // The file it replaced is kept for a take-back only while the upload is
    // where it was stored: once the station has taken the upload away (an
    // order loaded, its upload removed) the kept file goes too.
    if (!m_stored.keptName.isEmpty())
        m_pStoredWatch->start();
    return true;
}

bool FtpSession::YieldStored(const QString& strWriter)
{
    if (!m_stored.bPending || m_stored.strWriter != strWriter)
        return false;
    SettleStored(true);
    return true;
}

void FtpSession::SettleStoredByWord()
{
    if (!m_stored.bPending)
        return;
    switch (ControlWord()) {
    case ClientWord::Silent:
        return; // still waiting to hear from it
    case ClientWord::LeftUnread:
        return SettleStored(false);
    case ClientWord::Spoke:
    case ClientWord::Left:
        return SettleStored(true);
    }
}

void FtpSession::SettleWhenStoredGone()
{
    const Stored& s = m_stored;
    if (!s.bPending || s.keptName.isEmpty() || s.iDirFd < 0) {
        m_pStoredWatch->stop();
        return;
    }
    struct stat st;
    if (::fstatat(s.iDirFd, s.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == s.dev &&
        st.st_ino == s.ino)
        return; // still there: a take-back may still put the kept file back
    SettleStored(true);
}

void FtpSession::SettleStored(bool bKeep)
{
    m_pStoredWatch->stop();
    Stored& s = m_stored;
    if (!s.bPending)
        return;
    s.bPending = false;
    if (s.bAppend) {
        if (!bKeep && !CutAppendBack(s.iDirFd, s.name, s.dev, s.ino, s.iAppendTo, s.iAppendFrom))
            qWarning("KVFtpServer: cannot cut an append back");
        CloseFd(s.iDirFd);
    } else if (s.iDirFd >= 0) {
        if (!bKeep) {
            // Only the file this upload stored, not one that took its name since.
            struct stat st;
            if (::fstatat(s.iDirFd, s.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == s.dev &&
                st.st_ino == s.ino) {
                if (!s.keptName.isEmpty() &&
                    ::renameat(s.iDirFd, s.keptName.constData(), s.iDirFd, s.name.constData()) == 0)
                    s.keptName.clear();
                else
                    ::unlinkat(s.iDirFd, s.name.constData(), 0);
            }
        }
        if (!s.keptName.isEmpty())
            ::unlinkat(s.iDirFd, s.keptName.constData(), 0);
        CloseFd(s.iDirFd);
    }
    CloseFd(s.iControlFd);
    if (!s.strWriter.isEmpty())
        m_pServer->ReleaseWriter(s.strWriter, this);
    s = Stored();
}

void FtpSession::FailTransfer(int iCode, const QString& strText)
{
    DiscardUpload();
    Reply(iCode, strText);
    EndTransfer();
}

void FtpSession::DiscardUpload()
{
    if (m_bAppendInPlace && m_iFileFd >= 0) {
        // A failed append leaves the file as it was.
        if (::ftruncate(m_iFileFd, m_iAppendFrom) != 0)
            qWarning("KVFtpServer: cannot cut a failed append back");
    }
    CloseFd(m_iFileFd);
    // A pipe left holding data of a failed upload is not used again.
    int pending = 0;
    if (m_pipe[0] >= 0 && (::ioctl(m_pipe[0], FIONREAD, &pending) != 0 || pending != 0)) {
        CloseFd(m_pipe[0]);
        CloseFd(m_pipe[1]);
    }
    if (!m_tmpName.isEmpty() && m_iDirFd >= 0)
        ::unlinkat(m_iDirFd, m_tmpName.constData(), 0);
    m_tmpName.clear();
    m_finalName.clear();
    CloseFd(m_iDirFd);
    m_bAppendInPlace = false;
    m_iAppendFrom = 0;
    if (!m_strWriter.isEmpty()) {
        m_pServer->ReleaseWriter(m_strWriter, this);
        m_strWriter.clear();
    }
}

void FtpSession::EndTransfer()
{
    m_transfer = TransferKind::None;
    m_bTransferStarted = false;
    m_listing.clear();
    m_pDataWait->stop();
    DropData(); // every transfer has its own data connection
    RestartIdle();
    if (!m_deferred.isEmpty() || !m_input.isEmpty() || m_pControl->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &FtpSession::Pump);
}
