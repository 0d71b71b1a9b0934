#ifndef FTP_TEST_SUPPORT_H
#define FTP_TEST_SUPPORT_H

// Loopback FTP clients for the file server tests: curl as a real kiosk
// client, and a small blocking client for the commands curl never sends.
// The server runs on a thread of its own, so blocking here is fine.

#include <QByteArray>
#include <QLibrary>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

namespace ftptest {

// A TCP port on 127.0.0.1 that nothing listens on right now.
quint16 FreeTcpPort();

QString Url(quint16 port, const QString& strPath);

struct CurlResult
{
    int iExitCode = -1;
    QByteArray err;
};

// Runs curl to its end (at most iTimeoutMs) with the given arguments.
CurlResult RunCurl(const QStringList& args, int iTimeoutMs = 30000);
// Starts curl without waiting.
void StartCurl(QProcess& proc, const QStringList& args);

// Writes iBytes of varying content to a new file.
bool WriteFile(const QString& strPath, qint64 iBytes, int iSeed = 1);
QByteArray ReadAll(const QString& strPath);
// Names of the files and folders in a folder, hidden ones too, sorted.
QStringList Entries(const QString& strFolder);
// Files under a folder (recursive) whose names mark an upload in progress.
QStringList UploadTemporaries(const QString& strFolder);
// What of this process holds the file open: the descriptors of it (as
// /proc/self/fd names them), and "write lease refused" when a write lease,
// which the kernel grants only while no other descriptor of the file is
// open, is refused. Empty when nothing holds it.
QStringList OpenHolders(const QString& strPath);

// The build's FTP server library (KVFtpServer.so) loaded into this process,
// serving strRoot on 127.0.0.1 to one account that may write. Stopped when
// the object goes.
class LibraryServer
{
public:
    ~LibraryServer();
    // True when it listens; *pstrWhy says why not.
    bool Start(const QString& strRoot, const QString& strUser, const QString& strPassword, QString* pstrWhy);
    void Stop();
    quint16 Port() const { return m_port; }

private:
    QLibrary m_lib;
    int (*m_stop)() = nullptr;
    quint16 m_port = 0;
};

class RawFtp
{
public:
    ~RawFtp();
    // Connects and returns the greeting (empty on failure).
    QByteArray Connect(quint16 port);
    // Sends one command and returns its whole reply (multi-line replies too).
    QByteArray Command(const QByteArray& line);
    QByteArray ReadReply(int iTimeoutMs = 10000);
    bool Login(const QByteArray& user, const QByteArray& password);
    // Opens a passive data connection (EPSV).
    bool OpenData();
    // A command with a data connection: sends it, reads the 150, reads the
    // data to its end; returns the data, *pFinal gets the closing reply.
    QByteArray DataCommand(const QByteArray& line, QByteArray* pFinal);
    // STOR that sends all of the data and closes the data connection.
    QByteArray Store(const QByteArray& name, const QByteArray& data);
    // The same with another upload command ("STOR", "APPE"); the closing
    // reply.
    QByteArray Upload(const QByteArray& command, const QByteArray& name, const QByteArray& data);
    // Waits until the server closes the control connection.
    bool WaitClosed(int iTimeoutMs);

    QTcpSocket control;
    QTcpSocket* data = nullptr;

private:
    quint16 m_port = 0;
    QByteArray m_pending;
};

} // namespace ftptest

#endif
