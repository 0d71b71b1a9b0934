#ifndef KV_FTP_SERVER_IMPL_H
#define KV_FTP_SERVER_IMPL_H

// The FTP server behind the library's entries. It lives on the library's own
// thread: the server, its sessions and their sockets are all made, used and
// destroyed there. Nothing on that thread takes time that grows with the size
// of a file: uploads are written as their data arrives, appends go to the end
// of the file in place.

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;
class QTcpSocket;
class QTimer;

struct FtpConfig
{
    quint16 port = 21;
    QHostAddress listenAddress = QHostAddress(QHostAddress::Any);
    int maxSessions = 0;        // logged-in sessions; 0: no limit
    int maxPerAddress = 0;      // connections from one address; 0: no limit
    int maxFailedLogins = 0;    // failed log-ins of one address before it waits; 0: no limit
    int idleMs = 0;             // 0: sessions never time out
    int dataWaitMs = 30000;
    QString greeting;
    QString farewell;
    QString user;
    QByteArray password;
    QString rootFolder;
    bool accountEnabled = false;
    bool mayWrite = false;
};

class FtpSession;

// A listening socket that hands over each accepted connection as a plain
// descriptor, so that an upload reads the connection itself and sees how it
// ended (an orderly close or a reset).
class FtpDataListener : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;
    std::function<void(qintptr)> onAccepted;

protected:
    void incomingConnection(qintptr fd) override;
};

class FtpServer : public QObject
{
    Q_OBJECT

public:
    explicit FtpServer(const FtpConfig& config, QObject* pParent = nullptr);
    ~FtpServer() override;

    // Opens the port; KV_FTP_OK, KV_FTP_LISTEN_FAILED or KV_FTP_BAD_SETTING.
    // Removes the server's own upload temporaries that a server which did
    // not end in order left under the root.
    int Listen();

    const FtpConfig& Config() const { return m_config; }
    const QString& CanonicalRoot() const { return m_strRoot; }
    // The time a connection has to log in.
    int LoginMs() const;

    // One writer per file: false when another session writes it now.
    bool ClaimWriter(const QString& strReal, FtpSession* pSession);
    // Lets go of the session's claim on the file (not another session's).
    void ReleaseWriter(const QString& strReal, const FtpSession* pSession);
    // Lets go of every claim of the session; how many there were.
    int ReleaseWritersOf(const FtpSession* pSession);

    // A session logs in: false when the logged-in sessions are at the limit.
    bool MayLogIn(const FtpSession* pSession) const;
    // Failed log-ins counted per client address across sessions. True when
    // this failure made the address wait.
    bool NoteFailedLogin(const QHostAddress& peer);
    void NoteLogin(const QHostAddress& peer);
    bool IsWaiting(const QHostAddress& peer) const;

    // Names of the server's own upload temporaries.
    static bool IsUploadTemporary(const QString& strName);

private:
    struct Failures
    {
        int iCount = 0;       // since the last wait
        int iRounds = 0;      // waits so far; each one is twice as long
        qint64 iWaitUntil = 0; // ms since the epoch
        qint64 iLast = 0;
    };

    void OnNewConnection();
    void OnSessionFinished(FtpSession* pSession);
    void RemoveLeftTemporaries();
    static QString AddressKey(const QHostAddress& a);

    FtpConfig m_config;
    QString m_strRoot;
    QTcpServer* m_pServer = nullptr;
    QList<FtpSession*> m_sessions;
    QHash<QString, FtpSession*> m_writers;
    QHash<QString, Failures> m_failures;
};

class FtpSession : public QObject
{
    Q_OBJECT

public:
    FtpSession(FtpServer* pServer, QTcpSocket* pControl);
    ~FtpSession() override;

    QHostAddress PeerAddress() const { return m_peer; }
    bool LoggedIn() const { return m_bLoggedIn; }
    // Ends the session at once; a transfer in progress is discarded.
    void Abort();
    // Ends the session with a reply (a connection that must make room).
    void CloseWith(int iCode, const QString& strText);
    // Another session claims the file of this session's last upload, which
    // has been answered but not settled: it is kept. False when this
    // session is still writing the file.
    bool YieldStored(const QString& strWriter);

signals:
    void Finished(FtpSession* pSession);

private:
    enum class TransferKind { None, Store, Listing };

    // Control connection
    void OnControlReadyRead();
    void OnControlDisconnected();
    // Takes complete lines from the control connection and runs them, one
    // at a time; lines queue behind a transfer (and then wait in the
    // socket, so that a client that sends more is slowed down).
    void Pump();
    bool TakeLine(QByteArray* pLine);
    void Reply(const QByteArray& line);
    void Reply(int iCode, const QString& strText);
    void Close();
    // Notes activity: the idle timer runs on from the last one.
    void RestartIdle();
    void OnIdleTimeout();
    void Execute(const QByteArray& command, const QString& strArg);

    // Commands
    void CmdUser(const QString& arg);
    void CmdPass(const QString& arg);
    void CmdPwd();
    void CmdCwd(const QString& arg);
    void CmdMkd(const QString& arg);
    void CmdRmd(const QString& arg);
    void CmdType(const QString& arg);
    void CmdPasv(bool bExtended, const QString& arg);
    void CmdRest(const QString& arg);
    // iRestartAt: the marker of a REST before it, -1 without one.
    void CmdStore(const QString& arg, bool bAppend, qint64 iRestartAt);
    void CmdList(const QString& arg, bool bNamesOnly);
    void CmdSize(const QString& arg);
    void CmdMdtm(const QString& arg);
    void CmdDele(const QString& arg);
    void CmdRnfr(const QString& arg);
    void CmdRnto(const QString& arg);
    void CmdAbor();
    // The real target of a STOR/APPE (the containment checks of
    // ExistingInside and NewInside), resolved once: false when refused.
    bool StoreTarget(const QString& strReal, QString* pCanonical, QString* pFolder, bool* pExists) const;

    // Paths: a client's path becomes a virtual path under "/" (no "..",
    // which may not climb above "/") and the real path below the root.
    // False as well for a name the file system cannot hold.
    bool Resolve(const QString& strArg, QString* pVirtual, QString* pReal) const;
    bool Within(const QString& strCanonical) const;
    // The station's own entries of the root (the incoming folder): its
    // "xml" folder, where order files arrive, and the other names it gives
    // its folders. A client may make them but not rename, remove or write
    // over them; the refusal is a 550 naming the entry.
    bool IsStationEntry(const QString& strReal) const;
    void RefuseStationEntry(const QString& strReal);
    // The path exists and is (after every symbolic link) inside the root.
    bool ExistingInside(const QString& strReal) const;
    // The path does not exist (not even as a dangling link) and its folder
    // exists inside the root.
    bool NewInside(const QString& strReal) const;

    // Data connection
    void OpenPassive(bool bExtended);
    void DropData();
    void ClosePassive();
    void OnDataAccepted(qintptr fd);
    void BeginTransfer(TransferKind kind);
    void StartTransferIfReady();
    void OnUploadReadable();
    bool WriteAll(const char* p, qint64 n);
    void OnListingDisconnected();
    void OnDataWaitTimeout();
    void FinishStore();
    bool CommitUpload();
    void FailTransfer(int iCode, const QString& strText);
    void DiscardUpload();
    void EndTransfer();

    // What the control connection shows of the client right now.
    enum class ClientWord {
        Silent,    // open, nothing to read: it may be waiting, or dying
        Spoke,     // open, a command waits to be read
        Left,      // ended after reading everything the server sent
        LeftUnread // ended or reset with a reply of the server unread
    };
    ClientWord ControlWord() const;
    // Sends a reply line at once; false when the connection is closed or
    // refused it (reset).
    bool SendNow(const QByteArray& line);
    // The upload stored last, until the client shows that it read the
    // reply: kept when it speaks again or ends in order, taken back when
    // it turns out to have gone without reading it (a killed client).
    void SettleStored(bool bKeep);
    void SettleStoredByWord();
    // A stored upload that keeps the file it replaced and is no longer
    // where it was stored (the station took it away) is settled: nothing
    // is left to take back.
    void SettleWhenStoredGone();

    FtpServer* m_pServer;
    const FtpConfig& m_config;
    QTcpSocket* m_pControl;
    QHostAddress m_peer;
    QByteArray m_input;
    QList<QByteArray> m_deferred;
    bool m_bHold = false;   // a reply is pending (failed log-in delay)
    bool m_bClosing = false;
    bool m_bProcessing = false;
    QTimer* m_pIdle;
    QTimer* m_pLogin;
    QTimer* m_pDataWait;
    QTimer* m_pStoredWatch; // while m_stored keeps a replaced file

    QString m_strUser;
    bool m_bUserGiven = false;
    bool m_bLoggedIn = false;
    QString m_strCwd = QStringLiteral("/");
    QString m_strRenameFrom; // real path
    bool m_bRenamePending = false;
    bool m_bBinary = true;
    qint64 m_iRestartAt = -1; // REST's marker for the next transfer

    QElapsedTimer m_activity; // since the last activity (idle timeout)

    FtpDataListener* m_pPassive = nullptr; // kept for the session's transfers
    bool m_bPassiveOpen = false;           // a PASV/EPSV waits for its connection
    int m_iDataFd = -1;                       // accepted, not yet wrapped
    QSocketNotifier* m_pDataNotifier = nullptr; // upload: the data connection is readable
    QTcpSocket* m_pData = nullptr;            // listing

    TransferKind m_transfer = TransferKind::None;
    bool m_bTransferStarted = false;
    QByteArray m_listing;

    // The upload in progress: written to a hidden temporary in the target's
    // folder (held open by m_iDirFd, so that it lands even when the folder
    // is renamed meanwhile) and renamed to its name when complete; an
    // append writes at the end of the file itself (m_finalName in m_iDirFd
    // names it) and is cut back to its old length when it fails.
    int m_iFileFd = -1;
    int m_iDirFd = -1;
    bool m_bAppendInPlace = false;
    qint64 m_iAppendFrom = 0;
    QByteArray m_tmpName;   // in m_iDirFd
    QByteArray m_finalName; // in m_iDirFd
    QString m_strWriter;    // the claim on the file
    bool m_bOrderFolder = false; // the upload goes into the root's "xml" folder (an order file)

    // The upload stored last, while it is not settled (SettleStored). The
    // file itself is closed: a transfer answered with 226 is complete, and
    // nothing of the server holds its file open any more. Only its folder
    // is held, so that a take-back finds the file by its name.
    struct Stored
    {
        bool bPending = false;
        int iControlFd = -1;     // the control connection's, held past its end
        int iDirFd = -1;
        bool bAppend = false;    // an append: cut back to iAppendFrom when taken back
        qint64 iAppendFrom = 0;
        qint64 iAppendTo = 0;    // the length the append left
        QByteArray name;         // in iDirFd
        QByteArray keptName;     // the file it replaced, in iDirFd
        dev_t dev = 0;
        ino_t ino = 0;
        QString strWriter;
    } m_stored;
    std::vector<char> m_buffer;
    int m_pipe[2] = {-1, -1}; // for splicing, kept for the session's uploads
    bool m_bSplice = false;
    qint64 m_iWritten = 0;
};

#endif
