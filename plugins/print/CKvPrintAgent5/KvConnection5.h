#ifndef KV_CONNECTION5_H
#define KV_CONNECTION5_H

// One connection of the print agent to one print service: its printer list,
// the hooks and tickets opened on it, and the service's lock flag. The local
// connection lives in the caller's thread; the network connection lives in
// the agent's connection thread and alone answers the service's requests for
// page data.

#include "KvHookTicket5.h"
#include "KvMetaInvoke5.h"
#include "KvProtocol5.h"

#include <QAbstractSocket>
#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QString>

class CKvPrintAgent5Private;
class QSslSocket;

// The port of the print service on this machine: TESSEL_PRINT_SERVICE_PORT
// when set to 1..65535, else the key "LocalPort" of the section
// "PrintService" in the user's 837MiniLab.xml, else 8929.
quint16 kvLocalServicePort();

// The name that a network service's TLS certificate must carry: the key
// "PeerName" of the section "PrintService" in the user's 837MiniLab.xml,
// "localhost" when it is missing; empty means the host connected to.
QString kvServicePeerName();

class CConnection : public CMetaObject
{
    Q_OBJECT
public:
    explicit CConnection(CKvPrintAgent5Private* d);
    ~CConnection() override;

    bool isKVServiceLocked();
    uint conID() const { return m_conID; }
    QList<KELV_PRINTER_INFO5> enumPrinterList();
    bool hasHook(uint hookID);
    uint hookBySN(const QString& serial, quint32 hookFields, int updateInterval);
    bool deleteHook(uint hookID);
    bool pauseHook(uint hookID);
    bool resumeHook(uint hookID);
    SHookInfo5* getHookInfo5(uint hookID);
    void releaseHookInfo5(uint hookID);
    bool hasTicket(uint ticketID);
    bool isActiveTicket(uint ticketID);
    ETicketState ticketState(uint ticketID);
    uint requestTicketBySN(const QString& serial);
    bool deleteTicket(uint ticketID);
    uint ticketSeqNumber(uint ticketID);
    ulong getActiveCustomIndex(uint ticketID);
    bool sendPage(uint ticketID, const KELV_JOB_PROPERTY5& property);
    void sendNextAction(uint ticketID, long action);

public slots:
    void queryKVService();
    void queryKVServiceProtocolVer();
    void lockKVService();
    void unlockKVService();

protected slots:
    void sendHookReqBySN(uint hookID);
    void sendDeleteHookReq(uint hookID);
    void sendTicketReqBySN(uint ticketID, QString serial);
    void sendDeleteTicketReq(uint ticketID);
    void sendSendPageReq(uint ticketID);
    void sendNextActionReq(uint ticketID, long action);
    void connected();
    void disconnected();
    void error(int socketError);
    void onHookPrinterRes(quint32 result, uint hookID);
    void onLockServiceRes(quint32 result);
    void onPrinterStatusNty(uint hookID, SHookInfo5& hookInfo5);
    void onPrinterListRes(quint32 result, QList<KELV_PRINTER_INFO5>& printerList);
    void onTicketStatusNty(uint ticketID, uint status, uint info);
    void onTicketRes(quint32 result, uint ticketID, uint ticketSeq);
    void onServiceProtocolVerRes(uint uVersion);
    void onNoSupportRes();
    // The service broke the framing: report it and close.
    void onProtocolError();

protected:
    bool inOwnThread() const;
    // Connects the protocol's answers and notifications to the handlers.
    void wireProtocol();
    // For the destructors: drops every hook and ticket, then flushes,
    // disconnects and deletes the connection's socket.
    void closeConnection(QSslSocket* socket);

    CKvPrintAgent5Private* m_agent5Priv;
    CKvProtocol5 m_kvProtocol;
    bool m_hasLock;
    QReadWriteLock m_serviceLock;
    QList<KELV_PRINTER_INFO5> m_printerList;
    QReadWriteLock m_plistLock;
    QHash<uint, CNetHook*> m_hookHash;
    QReadWriteLock m_hooksLock;
    QHash<uint, CTicket*> m_ticketHash;
    QReadWriteLock m_ticketLock;
    bool m_isLocal;
    QAbstractSocket* m_pSocket;

private:
    uint m_conID;
};

class CLocalConnection : public CConnection
{
    Q_OBJECT
public:
    explicit CLocalConnection(CKvPrintAgent5Private* d);
    ~CLocalConnection() override;

    void connectLocalKVService(const QString& name);

protected slots:
    void localConnected();
    void localDisconnected();
    void localError(QAbstractSocket::SocketError socketError);

private:
    QSslSocket* m_socket;
};

class CNetConnection : public CConnection
{
    Q_OBJECT
public:
    explicit CNetConnection(CKvPrintAgent5Private* d);
    ~CNetConnection() override;

public slots:
    void connectToKVService(QString hostName, quint16 port, bool encrypted);

protected slots:
    void onTcperror(QAbstractSocket::SocketError socketError);
    void onGetPageDataReq(uint ticketID, uint type);
    void onGetNextDataReq(uint ticketID, uint type);

private:
    void uploadStep(uint ticketID, uint type, bool first);

    bool m_encrypted;
    QSslSocket* m_socket;
};

#endif
