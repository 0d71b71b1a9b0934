#ifndef CKV_PRINT_AGENT5_PRIVATE_H
#define CKV_PRINT_AGENT5_PRIVATE_H

// The print agent's private state: the two connection tables, the connection
// thread that runs every network connection, the ticket counter and the
// upload buffer shared by the network connections. Every public operation of
// the agent is forwarded here.

#include "KvPrintRecords5.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QString>
#include <QThread>

class CKvPrintAgent5;
class CKVPrintSpl5;
class CNetConnection;
class CLocalConnection;

class CKvPrintAgent5Private
{
public:
    explicit CKvPrintAgent5Private(CKvPrintAgent5* q);
    virtual ~CKvPrintAgent5Private();
    virtual QList<KELV_PRINTER_INFO5> enumPrinterList(uint conID);

    uint connectToKVService(const QString& hostName, quint16 port, bool encrypted);
    uint connectLocalKVService(const QString& name);
    bool deleteConnection(uint conID);
    bool queryKVServiceProtocolVer(uint conID);
    bool queryPrinterList(uint conID);
    uint hookBySN(uint conID, const QString& serial, quint32 hookFields, int updateInterval);
    bool deleteHook(uint hookID);
    bool pauseHook(uint hookID);
    bool resumeHook(uint hookID);
    SHookInfo5* getHookInfo5(uint hookID);
    void releaseHookInfo5(uint hookID);
    uint requestTicketBySN(uint conID, const QString& serial);
    uint ticketSeqNumber(uint ticketID);
    ETicketState ticketState(uint ticketID);
    ulong getActiveCustomIndex(uint ticketID);
    bool deleteTicket(uint ticketID);
    bool sendPage(uint ticketID, const KELV_JOB_PROPERTY5& property);
    void sendNextAction(uint ticketID, long action);
    void lockKVService(uint conID);
    void unlockKVService(uint conID);
    bool isKVServiceLocked(uint conID);

    uint nextTckID();
    CLocalConnection* findLocalHookConnection(uint hookID);
    CNetConnection* findNetHookConnection(uint hookID);
    CLocalConnection* findLocalTicketConnection(uint ticketID);
    CNetConnection* findNetTicketConnection(uint ticketID);
    char* buffer() { return m_buffer.data(); }
    int bufferSize() const { return int(m_buffer.size()); }
    void resetBuffer(int bufferSize) { m_buffer.resize(bufferSize); }

    // Signal relays: each raises the agent's signal of the same name.
    void hookStatusChanged(uint hookID);
    void ticketStatusChanged(uint ticketID, uint status, uint info);
    void queryRes(uint conID, bool ret);
    void lockRes(uint conID, bool ret);
    void hookRes(uint hookID, bool ret);
    void ticketRes(uint ticketID, bool ret);
    void connected(uint conID);
    void disconnected(uint conID);
    void error(uint conID, int socketError);
    void ServiceProtocolVerRes(uint conID, uint uiVersion);
    void NoSupportRes(uint conID);

private:
    Q_DISABLE_COPY(CKvPrintAgent5Private)
    // True (and warned about) when called from the connection thread: the
    // agent must not be called from there (a release would wait for itself).
    bool calledFromConnectionThread(const char* op) const;
    CLocalConnection* localConnection(uint conID);
    CNetConnection* netConnection(uint conID);
    QList<CLocalConnection*> localConnections();
    QList<CNetConnection*> netConnections();
    void stopConnectionThread();

    CKvPrintAgent5* q_ptr;
    CKVPrintSpl5* spl5;
    QByteArray m_buffer;
    uint m_nextTckID;
    QReadWriteLock m_tckIDLock;
    QThread m_connThread;
    QHash<uint, CNetConnection*> m_netConnHash;
    QReadWriteLock m_netConnLock;
    QHash<uint, CLocalConnection*> m_localConnHash;
    QReadWriteLock m_localConnLock;
};

#endif
