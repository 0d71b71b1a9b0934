/*
 * Forms the binary face of the print agent: the virtual operations pass their arguments on to
 * CKvPrintAgent5Private, which finds the connection concerned and does the work. Just two
 * operations decide something here, the protocol version and the length check of a ticket's
 * serial. Results that come later return through the private object, which emits this object's
 * signals.
 */
#include "CKvPrintAgent5.h"

#include "CKvPrintAgent5Private.h"
#include "KvProtocol5.h"

// The QObject gets no parent, so no object tree deletes the agent. The private object receives
// this pointer while the agent is still being built and may only store it at that point.
CKvPrintAgent5::CKvPrintAgent5(void* hDll)
    : QObject(nullptr), CKvDllBase5(hDll), d_ptr(new CKvPrintAgent5Private(this))
{
}

CKvPrintAgent5::~CKvPrintAgent5()
{
    // Deletes every hook, ticket and connection and stops the connection
    // thread before the object's signals go away.
    delete d_ptr;
    d_ptr = nullptr;
}

// Returns the connection's identifier, or 0 on refusal. A nonzero value means the attempt was
// begun, not that the service answered.
uint CKvPrintAgent5::connectToKVService(const QString& hostName, quint16 port, bool encrypted)
{
    return d_ptr->connectToKVService(hostName, port, encrypted);
}

uint CKvPrintAgent5::connectLocalKVService(const QString& name)
{
    return d_ptr->connectLocalKVService(name);
}

bool CKvPrintAgent5::deleteConnection(uint conID)
{
    return d_ptr->deleteConnection(conID);
}

// Answers from a constant, so it needs no connection and works from any thread, unlike
// queryKVServiceProtocolVer, whose answer arrives as a signal.
uint CKvPrintAgent5::queryPrintAgentProtocolVer()
{
    return KV_PROTOCOL_VERSION;
}

bool CKvPrintAgent5::queryKVServiceProtocolVer(uint conID)
{
    return d_ptr->queryKVServiceProtocolVer(conID);
}

bool CKvPrintAgent5::queryPrinterList(uint conID)
{
    return d_ptr->queryPrinterList(conID);
}

QList<KELV_PRINTER_INFO5> CKvPrintAgent5::enumPrinterList(uint conID)
{
    return d_ptr->enumPrinterList(conID);
}

uint CKvPrintAgent5::hookBySN(uint conID, const QString& serial, quint32 hookFields, int updateInterval)
{
    return d_ptr->hookBySN(conID, serial, hookFields, updateInterval);
}

bool CKvPrintAgent5::deleteHook(uint hookID)
{
    return d_ptr->deleteHook(hookID);
}

bool CKvPrintAgent5::pauseHook(uint hookID)
{
    return d_ptr->pauseHook(hookID);
}

bool CKvPrintAgent5::resumeHook(uint hookID)
{
    return d_ptr->resumeHook(hookID);
}

SHookInfo5* CKvPrintAgent5::getHookInfo5(uint hookID)
{
    return d_ptr->getHookInfo5(hookID);
}

void CKvPrintAgent5::releaseHookInfo5(uint hookID)
{
    d_ptr->releaseHookInfo5(hookID);
}

// A serial of 31 units plus the zero fills the field exactly; one of 32 is refused with 0, the
// same result as for an unknown connection.
uint CKvPrintAgent5::requestTicketBySN(uint conID, const QString& serial)
{
    // The serial travels in a field of 32 units and must leave room for
    // its terminating zero.
    if (serial.size() > 31)
        return 0;
    return d_ptr->requestTicketBySN(conID, serial);
}

uint CKvPrintAgent5::ticketSeqNumber(uint ticketID)
{
    return d_ptr->ticketSeqNumber(ticketID);
}

ETicketState CKvPrintAgent5::ticketState(uint ticketID)
{
    return d_ptr->ticketState(ticketID);
}

ulong CKvPrintAgent5::getActiveCustomIndex(uint ticketID)
{
    return d_ptr->getActiveCustomIndex(ticketID);
}

bool CKvPrintAgent5::deleteTicket(uint ticketID)
{
    return d_ptr->deleteTicket(ticketID);
}

bool CKvPrintAgent5::sendPage(uint ticketID, const KELV_JOB_PROPERTY5& property)
{
    return d_ptr->sendPage(ticketID, property);
}

void CKvPrintAgent5::sendNextAction(uint ticketID, long action)
{
    d_ptr->sendNextAction(ticketID, action);
}

void CKvPrintAgent5::lockKVService(uint conID)
{
    d_ptr->lockKVService(conID);
}

void CKvPrintAgent5::unlockKVService(uint conID)
{
    d_ptr->unlockKVService(conID);
}

bool CKvPrintAgent5::isKVServiceLocked(uint conID)
{
    return d_ptr->isKVServiceLocked(conID);
}

KV_DECLARE_PLUGIN(CKvPrintAgent5)
