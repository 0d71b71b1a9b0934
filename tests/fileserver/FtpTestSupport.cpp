#include "FtpTestSupport.h"

#include "KVFtpServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ftptest {

quint16 FreeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString Url(quint16 port, const QString& strPath)
{
    return QStringLiteral("ftp://127.0.0.1:%1%2").arg(port).arg(strPath);
}

static QStringList CurlArgs(const QStringList& args)
{
    // Quiet, loopback only, no proxy from the environment, no .netrc.
    return QStringList{QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                       QStringLiteral("--connect-timeout"), QStringLiteral("10")} +
           args;
}

CurlResult RunCurl(const QStringList& args, int iTimeoutMs)
{
    QProcess proc;
    StartCurl(proc, args);
    CurlResult r;
    if (!proc.waitForFinished(iTimeoutMs)) {
        proc.kill();
        proc.waitForFinished(5000);
        r.err = "curl did not finish";
        return r;
    }
    r.iExitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    r.err = proc.readAllStandardError();
    return r;
}

void StartCurl(QProcess& proc, const QStringList& args)
{
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.start(QStringLiteral("curl"), CurlArgs(args));
    proc.waitForStarted(10000);
}

bool WriteFile(const QString& strPath, qint64 iBytes, int iSeed)
{
    QFile f(strPath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    quint32 x = quint32(iSeed) * 2654435761u + 1;
    qint64 left = iBytes;
    while (left > 0) {
        for (int i = 0; i < block.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            block[i] = char(x >> 24);
        }
        const qint64 n = qMin<qint64>(left, block.size());
        if (f.write(block.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

QByteArray ReadAll(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Entries(const QString& strFolder)
{
    return QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

QStringList UploadTemporaries(const QString& strFolder)
{
    QStringList out;
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    static const QRegularExpression re(QStringLiteral("^\\..*\\.[0-9a-f]{8}\\.part$"));
    while (it.hasNext()) {
        it.next();
        if (re.match(it.fileName()).hasMatch())
            out << it.filePath();
    }
    return out;
}

QStringList OpenHolders(const QString& strPath)
{
    QStringList holders;
    struct stat file;
    if (::stat(QFile::encodeName(strPath).constData(), &file) != 0)
        return holders;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds)) {
            struct stat st;
            if (entry->d_name[0] != '.' && ::fstatat(::dirfd(fds), entry->d_name, &st, 0) == 0 &&
                S_ISREG(st.st_mode) && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
                holders << QStringLiteral("descriptor %1").arg(QString::fromLatin1(entry->d_name));
        }
        ::closedir(fds);
    }
    // A lease broken while it is held is signalled with SIGIO, whose
    // default ends the process: the lease is given up at once anyway.
    struct sigaction current;
    if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO))
        ::signal(SIGIO, SIG_IGN);
    const int fd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0)
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
        else if (errno == EAGAIN || errno == EBUSY)
            holders << QStringLiteral("write lease refused");
        ::close(fd);
    }
    return holders;
}

namespace {

bool PutText(char* field, size_t size, const QString& text)
{
    const QByteArray u = text.toUtf8();
    if (size_t(u.size()) >= size)
        return false;
    std::memset(field, 0, size);
    std::memcpy(field, u.constData(), size_t(u.size()));
    return true;
}

} // namespace

LibraryServer::~LibraryServer() { Stop(); }

void LibraryServer::Stop()
{
    if (m_stop)
        m_stop();
    m_stop = nullptr;
}

bool LibraryServer::Start(const QString& strRoot, const QString& strUser, const QString& strPassword, QString* pstrWhy)
{
    m_lib.setFileName(tessel::test::BuiltProgramFolder() + QStringLiteral("/KVFtpServer.so"));
    if (!m_lib.load()) {
        *pstrWhy = m_lib.errorString();
        return false;
    }
    const auto set = reinterpret_cast<PFN_KV_SET_FTP_DATA>(m_lib.resolve("SetFtpData"));
    const auto start = reinterpret_cast<PFN_KV_START_FTP_SERVER>(m_lib.resolve("StartFtpServer"));
    m_stop = reinterpret_cast<PFN_KV_STOP_FTP_SERVER>(m_lib.resolve("StopFtpServer"));
    if (!set || !start || !m_stop) {
        *pstrWhy = QStringLiteral("the library lacks its entries");
        return false;
    }
    int r = KV_FTP_LISTEN_FAILED;
    for (int attempt = 0; attempt < 3 && r == KV_FTP_LISTEN_FAILED; ++attempt) {
        m_port = FreeTcpPort();
        tagKV_FTP_SERVER server;
        tagKV_FTP_ACCOUNT account;
        std::memset(&server, 0, sizeof server);
        std::memset(&account, 0, sizeof account);
        account.dwSize = KV_FTP_ACCOUNT_RECORD_SIZE;
        account.dwVersion = KV_FTP_RECORD_VERSION;
        account.bOption0 = 1;
        account.bOption4 = 1;
        server.dwSize = KV_FTP_SERVER_RECORD_SIZE;
        server.dwVersion = KV_FTP_RECORD_VERSION;
        server.iPort = m_port;
        server.iMaxSessions = 10;
        server.iIdleMinutes = 5;
        server.iOne = 1;
        if (!PutText(account.szUser, sizeof account.szUser, strUser) ||
            !PutText(account.szPassword, sizeof account.szPassword, strPassword) ||
            !PutText(account.szRootFolder, sizeof account.szRootFolder, strRoot) ||
            !PutText(server.szListenAddress, sizeof server.szListenAddress, QStringLiteral("127.0.0.1"))) {
            *pstrWhy = QStringLiteral("a setting is too long");
            return false;
        }
        server.qwAccount = reinterpret_cast<uintptr_t>(&account);
        const tagKV_FTP_LIMITS limits = {int32_t(KV_FTP_LIMITS_RECORD_SIZE), 1, 5, 5, 0, 0};
        r = set(&server, &limits);
        if (r == KV_FTP_OK)
            r = start();
    }
    if (r != KV_FTP_OK)
        *pstrWhy = QStringLiteral("the server did not start (%1)").arg(r);
    return r == KV_FTP_OK;
}

RawFtp::~RawFtp() { delete data; }

QByteArray RawFtp::Connect(quint16 port)
{
    m_port = port;
    control.abort();
    m_pending.clear();
    control.connectToHost(QHostAddress::LocalHost, port);
    if (!control.waitForConnected(5000))
        return QByteArray();
    return ReadReply();
}

QByteArray RawFtp::ReadReply(int iTimeoutMs)
{
    // A reply ends with a line "ddd text"; "ddd-" lines continue it.
    QByteArray reply;
    for (;;) {
        int nl;
        while ((nl = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(nl + 1);
            m_pending.remove(0, nl + 1);
            reply += line;
            if (line.size() >= 4 && line.at(3) == ' ' && reply.left(3) == line.left(3))
                return reply;
        }
        if (control.bytesAvailable() > 0) {
            m_pending += control.readAll();
            continue;
        }
        if (control.state() == QAbstractSocket::ConnectedState && control.waitForReadyRead(iTimeoutMs))
            continue;
        m_pending += control.readAll();
        if (m_pending.indexOf('\n') < 0) {
            reply += m_pending;
            m_pending.clear();
            return reply;
        }
    }
}

QByteArray RawFtp::Command(const QByteArray& line)
{
    control.write(line + "\r\n");
    control.waitForBytesWritten(5000);
    return ReadReply();
}

bool RawFtp::Login(const QByteArray& user, const QByteArray& password)
{
    return Command("USER " + user).startsWith("331") && Command("PASS " + password).startsWith("230");
}

bool RawFtp::OpenData()
{
    const QByteArray r = Command("EPSV");
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\(\\|\\|\\|(\\d+)\\|\\)")).match(QString::fromLatin1(r));
    if (!r.startsWith("229") || !m.hasMatch())
        return false;
    delete data;
    data = new QTcpSocket;
    data->connectToHost(QHostAddress::LocalHost, quint16(m.captured(1).toUInt()));
    return data->waitForConnected(5000);
}

QByteArray RawFtp::DataCommand(const QByteArray& line, QByteArray* pFinal)
{
    *pFinal = QByteArray();
    if (!OpenData())
        return QByteArray();
    const QByteArray first = Command(line);
    if (!first.startsWith("150")) {
        *pFinal = first;
        return QByteArray();
    }
    QByteArray got;
    while (data->state() == QAbstractSocket::ConnectedState && data->waitForReadyRead(5000))
        got += data->readAll();
    got += data->readAll();
    *pFinal = ReadReply();
    return got;
}

QByteArray RawFtp::Store(const QByteArray& name, const QByteArray& bytes) { return Upload("STOR", name, bytes); }

QByteArray RawFtp::Upload(const QByteArray& command, const QByteArray& name, const QByteArray& bytes)
{
    if (!OpenData())
        return QByteArray();
    const QByteArray first = Command(command + ' ' + name);
    if (!first.startsWith("150"))
        return first;
    data->write(bytes);
    data->waitForBytesWritten(5000);
    data->disconnectFromHost();
    if (data->state() != QAbstractSocket::UnconnectedState)
        data->waitForDisconnected(5000);
    return ReadReply();
}

bool RawFtp::WaitClosed(int iTimeoutMs)
{
    if (control.state() == QAbstractSocket::UnconnectedState)
        return true;
    return control.waitForDisconnected(iTimeoutMs);
}

} // namespace ftptest
