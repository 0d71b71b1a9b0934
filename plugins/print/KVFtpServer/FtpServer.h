#ifndef KV_FTP_SERVER_IMPL_H
#define KV_FTP_SERVER_IMPL_H

// The FTP server behind the library's entries. It lives on the library's own
// thread: the server, its sessions and their sockets are all made, used and
// destroyed there.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QFile;
class QTcpServer;
class QTcpSocket;
class QTimer;

struct FtpConfig
{
    quint16 port = 21;
    QHostAddress listenAddress = QHostAddress(QHostAddress::Any);
    int maxSessions = 0;        // 0: no limit
    int maxPerAddress = 0;      // 0: no limit
    int maxFailedLogins = 0;    // 0: no limit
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

class FtpServer : public QObject
{
    Q_OBJECT

public:
    explicit FtpServer(const FtpConfig& config, QObject* pParent = nullptr);
    ~FtpServer() override;

    // Opens the port; KV_FTP_OK, KV_FTP_LISTEN_FAILED or KV_FTP_BAD_SETTING.
    int Listen();

    const FtpConfig& Config() const { return m_config; }
    const QString& CanonicalRoot() const { return m_strRoot; }

private:
    void OnNewConnection();
    void OnSessionFinished(FtpSession* pSession);

    FtpConfig m_config;
    QString m_strRoot;
    QTcpServer* m_pServer = nullptr;
    QList<FtpSession*> m_sessions;
};

class FtpSession : public QObject
{
    Q_OBJECT

public:
    FtpSession(FtpServer* pServer, QTcpSocket* pControl);
    ~FtpSession() override;

    QHostAddress PeerAddress() const { return m_peer; }
    // Ends the session at once; a transfer in progress is discarded.
    void Abort();

signals:
    void Finished(FtpSession* pSession);

private:
    enum class TransferKind { None, Store, Listing };

    // Control connection
    void OnControlReadyRead();
    void OnControlDisconnected();
    void ProcessLines();
    void Reply(const QByteArray& line);
    void Reply(int iCode, const QString& strText);
    void Close();
    void RestartIdle();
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
    void CmdStore(const QString& arg, bool bAppend);
    void CmdList(const QString& arg, bool bNamesOnly);
    void CmdSize(const QString& arg);
    void CmdMdtm(const QString& arg);
    void CmdDele(const QString& arg);
    void CmdRnfr(const QString& arg);
    void CmdRnto(const QString& arg);
    void CmdAbor();

    // Paths: a client's path becomes a virtual path under "/" (no "..",
    // which may not climb above "/") and the real path below the root.
    bool Resolve(const QString& strArg, QString* pVirtual, QString* pReal) const;
    bool Within(const QString& strCanonical) const;
    // The path exists and is (after every symbolic link) inside the root.
    bool ExistingInside(const QString& strReal) const;
    // The path does not exist (not even as a dangling link) and its folder
    // exists inside the root.
    bool NewInside(const QString& strReal) const;
    static bool IsUploadTemporary(const QString& strName);

    // Data connection
    void OpenPassive(bool bExtended);
    void DropData();
    void OnPassiveConnection();
    void BeginTransfer(TransferKind kind);
    void StartTransferIfReady();
    void OnDataReadyRead();
    void OnDataDisconnected();
    void OnDataWaitTimeout();
    void EndOfUpload();
    void FinishStore();
    void FailTransfer(int iCode, const QString& strText);
    void DiscardUpload();
    void EndTransfer();
    bool ControlStillOpen() const;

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
    QTimer* m_pDataWait;
    QTimer* m_pSettle;   // between the end of the data and the commit of an upload

    QString m_strUser;
    bool m_bUserGiven = false;
    bool m_bLoggedIn = false;
    int m_iFailedLogins = 0;
    QString m_strCwd = QStringLiteral("/");
    QString m_strRenameFrom; // real path
    bool m_bRenamePending = false;
    bool m_bBinary = true;

    QTcpServer* m_pPassive = nullptr;
    QTcpSocket* m_pData = nullptr;
    bool m_bDataClosed = false;

    TransferKind m_transfer = TransferKind::None;
    bool m_bTransferStarted = false;
    QFile* m_pUpload = nullptr;
    QString m_strUploadFinal;
    QByteArray m_listing;
};

#endif
