#ifndef CKV_PRINT_AGENT5_H
#define CKV_PRINT_AGENT5_H

// The print agent: the plug-in object through which the station talks to
// the print service. One agent holds any number of connections: local ones to
// the service on this machine and network ones (plain TCP or TLS) to a service
// on any host, each with its printer list, printer hooks and tickets.
//
// Callers in other deliverables create it through CreateClassOnce, call only
// the virtual operations below (their order is the binary interface) and
// connect its signals with the string form (SIGNAL()/SLOT()).
//
// Calling contract:
//  - create and call the agent from one thread (the station's GUI thread);
//    never from a slot connected directly to one of its signals raised by a
//    network connection (those run in the agent's connection thread): such
//    calls are refused with their failure result.
//  - results arrive as signals, raised in the thread of the connection: the
//    caller's thread for a local connection, the connection thread for a
//    network connection (receivers in the GUI thread get them queued).
//  - identifiers are 32-bit numbers; 0 names no object, or every object for
//    deleteHook, pauseHook, resumeHook, deleteTicket and deleteConnection.
//    Connection and hook identifiers are drawn from a counter from
//    0x80000000 up; ticket identifiers count 1, 2, 3, ... per agent below
//    that, so no identifier of one kind equals one of another.
//
// The local service: connectLocalKVService() connects to 127.0.0.1 on port
// 8929 by default. The port is a setting: the environment variable
// TESSEL_PRINT_SERVICE_PORT (1..65535) overrides it; otherwise the key
// "LocalPort" of the section "PrintService" in the user's 837MiniLab.xml
// is used when present and valid.
//
// TLS: an encrypted network connection verifies the service's certificate
// for the peer name "localhost", which print services present, with the
// default CA store of the process; certificate errors are never ignored and
// end as error(). The peer name is a setting: the key "PeerName" of the
// section "PrintService" in the user's 837MiniLab.xml; an empty value checks
// the host connected to.

#include "KvDllBase5.h"
#include "KvPrintRecords5.h"

#include <QList>
#include <QObject>
#include <QString>

class CKvPrintAgent5Private;

class CKvPrintAgent5 : public QObject, public CKvDllBase5
{
    Q_OBJECT
public:
    explicit CKvPrintAgent5(void* hDll);
    ~CKvPrintAgent5() override;

    // Virtual operations, in slot order from slot 12 on.
    virtual uint connectToKVService(const QString& hostName, quint16 port, bool encrypted);
    virtual uint connectLocalKVService(const QString& name);
    virtual bool deleteConnection(uint conID);
    virtual uint queryPrintAgentProtocolVer();
    virtual bool queryKVServiceProtocolVer(uint conID);
    virtual bool queryPrinterList(uint conID);
    virtual QList<KELV_PRINTER_INFO5> enumPrinterList(uint conID);
    virtual uint hookBySN(uint conID, const QString& serial, quint32 hookFields, int updateInterval);
    virtual bool deleteHook(uint hookID);
    virtual bool pauseHook(uint hookID);
    virtual bool resumeHook(uint hookID);
    virtual SHookInfo5* getHookInfo5(uint hookID);
    virtual void releaseHookInfo5(uint hookID);
    virtual uint requestTicketBySN(uint conID, const QString& serial);
    virtual uint ticketSeqNumber(uint ticketID);
    virtual ETicketState ticketState(uint ticketID);
    virtual ulong getActiveCustomIndex(uint ticketID);
    virtual bool deleteTicket(uint ticketID);
    virtual bool sendPage(uint ticketID, const KELV_JOB_PROPERTY5& property);
    virtual void sendNextAction(uint ticketID, long action);
    virtual void lockKVService(uint conID);
    virtual void unlockKVService(uint conID);
    virtual bool isKVServiceLocked(uint conID);

signals:
    void hookStatusChanged(uint hookID);
    void ticketStatusChanged(uint ticketID, uint status, uint info);
    void queryRes(uint conID, bool ret);
    void lockRes(uint conID, bool ret);
    void hookRes(uint hookID, bool ret);
    void ticketRes(uint ticketID, bool ret);
    void connected(uint conID);
    void disconnected(uint conID);
    void ServiceProtocolVerRes(uint conID, uint uiVersion);
    void NoSupportRes(uint conID);
    void error(uint conID, int socketError);

private:
    Q_DISABLE_COPY(CKvPrintAgent5)
    CKvPrintAgent5Private* d_ptr;
};

#endif
