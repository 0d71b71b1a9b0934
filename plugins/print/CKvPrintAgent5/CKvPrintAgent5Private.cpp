/*
 * Routes each agent operation to the connection that holds the object named by the identifier.
 * Local connections live in the caller's thread and are called directly; network connections are
 * moved to m_connThread, which runs while there are any, and get much of their work as posted
 * calls. Each kind has a hash from identifier to pointer under its own read-write lock. Public
 * operations first refuse calls from the connection thread, then look for a local holder and after
 * that for a network one. Events return through the relays at the end, which emit the agent's
 * signals.
 */
#include "CKvPrintAgent5Private.h"

#include "CKVPrintSpl5.h"
#include "CKvPrintAgent5.h"
#include "KVTool5.h"
#include "KvConnection5.h"

#include <QtDebug>

#include <new>

CKvPrintAgent5Private::CKvPrintAgent5Private(CKvPrintAgent5* q)
    : q_ptr(q), spl5(nullptr), m_nextTckID(1)
{
    resetBuffer(65536);
    m_connThread.setObjectName(QStringLiteral("CKvPrintAgent5 connections"));
}

CKvPrintAgent5Private::~CKvPrintAgent5Private()
{
    // Hooks and tickets go first, while the connections that hold them still exist;
    // deleteConnection(0) then empties both hashes and ends the thread. Identifier 0 means every
    // object in all three calls.
    deleteHook(0);
    deleteTicket(0);
    deleteConnection(0);
    if (spl5) {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&spl5);
    }
}

// Guards the public operations. deleteConnection, for one, waits for the connection thread to end,
// which a call from inside that thread could never see happen. The name in op serves only the
// warning.
bool CKvPrintAgent5Private::calledFromConnectionThread(const char* op) const
{
    if (QThread::currentThread() != &m_connThread)
        return false;
    qWarning("CKvPrintAgent5::%s called from the agent's connection thread; refused", op);
    return true;
}

// Returns null for an unknown identifier. The lock covers only the lookup, not the use of the
// pointer afterwards; the pointer stays valid because connections are deleted only through
// deleteConnection, which the agent's one calling thread runs.
CLocalConnection* CKvPrintAgent5Private::localConnection(uint conID)
{
    QReadLocker lock(&m_localConnLock);
    return m_localConnHash.value(conID);
}

CNetConnection* CKvPrintAgent5Private::netConnection(uint conID)
{
    // Without a running thread nothing would carry out a posted call, so the connection counts as
    // not found.
    if (!m_connThread.isRunning())
        return nullptr;
    QReadLocker lock(&m_netConnLock);
    return m_netConnHash.value(conID);
}

// Returns a copy of the pointers, so callers can loop over it and call into the connections
// without holding the lock.
QList<CLocalConnection*> CKvPrintAgent5Private::localConnections()
{
    QReadLocker lock(&m_localConnLock);
    return m_localConnHash.values();
}

QList<CNetConnection*> CKvPrintAgent5Private::netConnections()
{
    QReadLocker lock(&m_netConnLock);
    return m_netConnHash.values();
}

void CKvPrintAgent5Private::stopConnectionThread()
{
    // quit() only asks the event loop to return; wait() blocks until the thread has ended. A later
    // connectToKVService can then start the same QThread again.
    m_connThread.quit();
    m_connThread.wait();
}

// ---- connections ----

uint CKvPrintAgent5Private::connectToKVService(const QString& hostName, quint16 port, bool encrypted)
{
    if (calledFromConnectionThread("connectToKVService"))
        return 0;
    CNetConnection* c = new (std::nothrow) CNetConnection(this);
    if (!c)
        return 0;
    // The thread is started by the first network connection and again after the last one was
    // deleted.
    if (!m_connThread.isRunning())
        m_connThread.start(QThread::InheritPriority);
    {
        // Entered before the connect call is posted, so the identifier can already be looked up
        // when the first signal for it arrives.
        QWriteLocker lock(&m_netConnLock);
        m_netConnHash.insert(c->conID(), c);
    }
    // A QObject can be pushed to another thread only from the one it lives in, which is still the
    // caller's here. The connect call is posted after the move and runs in the connection thread.
    c->moveToThread(&m_connThread);
    c->postMetaCall("connectToKVService", Q_ARG(QString, hostName), Q_ARG(quint16, port),
                    Q_ARG(bool, encrypted));
    return c->conID();
}

uint CKvPrintAgent5Private::connectLocalKVService(const QString& name)
{
    if (calledFromConnectionThread("connectLocalKVService"))
        return 0;
    CLocalConnection* c = new (std::nothrow) CLocalConnection(this);
    if (!c)
        return 0;
    {
        // The braces end the lock before the connect call, so code run during that call can look
        // the connection up without blocking on this lock.
        QWriteLocker lock(&m_localConnLock);
        m_localConnHash.insert(c->conID(), c);
    }
    c->connectLocalKVService(name);
    return c->conID();
}

// Identifier 0 deletes every connection and returns true even when there are none. Any other value
// must name an existing connection, or the result is false.
bool CKvPrintAgent5Private::deleteConnection(uint conID)
{
    if (calledFromConnectionThread("deleteConnection"))
        return false;
    if (conID == 0) {
        if (m_connThread.isRunning()) {
            const QList<CNetConnection*> nets = netConnections();
            // The releases are sent while the thread still runs, and only then is it stopped. The
            // hash is emptied in between, so no lookup finds a connection that is going away.
            for (CNetConnection* c : nets)
                c->sendMetaRelease();
            {
                QWriteLocker lock(&m_netConnLock);
                m_netConnHash.clear();
            }
            stopConnectionThread();
        }
        QList<CLocalConnection*> locals;
        {
            QWriteLocker lock(&m_localConnLock);
            // The pointers are moved to a local list and deleted after the lock is released; a
            // destructor that led back to the hash would otherwise block on the lock held by its
            // own thread.
            locals = m_localConnHash.values();
            m_localConnHash.clear();
        }
        qDeleteAll(locals);
        return true;
    }
    CLocalConnection* local = nullptr;
    {
        QWriteLocker lock(&m_localConnLock);
        // take() removes the entry and gives null for an unknown identifier, in which case the
        // network connections are tried.
        local = m_localConnHash.take(conID);
    }
    if (local) {
        delete local;
        return true;
    }
    CNetConnection* net = nullptr;
    bool empty = false;
    {
        QWriteLocker lock(&m_netConnLock);
        if (!m_netConnHash.contains(conID) || !m_connThread.isRunning())
            return false;
        net = m_netConnHash.take(conID);
        // Read under the same lock as the removal. With two network connections, deleting the
        // first leaves the thread running and deleting the second stops it.
        empty = m_netConnHash.isEmpty();
    }
    // A network connection is not deleted directly, because it lives in the other thread.
    net->sendMetaRelease();
    if (empty)
        stopConnectionThread();
    return true;
}

// True means only that a connection was found and the query passed on. The answer comes later as
// the signal ServiceProtocolVerRes.
bool CKvPrintAgent5Private::queryKVServiceProtocolVer(uint conID)
{
    if (calledFromConnectionThread("queryKVServiceProtocolVer"))
        return false;
    if (CLocalConnection* c = localConnection(conID)) {
        c->queryKVServiceProtocolVer();
        return true;
    }
    if (CNetConnection* c = netConnection(conID)) {
        c->postMetaCall("queryKVServiceProtocolVer");
        return true;
    }
    return false;
}

// Starts a new query and returns at once; enumPrinterList reads the list a connection holds.
bool CKvPrintAgent5Private::queryPrinterList(uint conID)
{
    if (calledFromConnectionThread("queryPrinterList"))
        return false;
    if (CLocalConnection* c = localConnection(conID)) {
        c->queryKVService();
        return true;
    }
    if (CNetConnection* c = netConnection(conID)) {
        c->postMetaCall("queryKVService");
        return true;
    }
    return false;
}

QList<KELV_PRINTER_INFO5> CKvPrintAgent5Private::enumPrinterList(uint conID)
{
    if (calledFromConnectionThread("enumPrinterList"))
        return {};
    if (CLocalConnection* c = localConnection(conID))
        return c->enumPrinterList();
    // A direct call, not a posted one, because the caller needs the value now. It runs in the
    // caller's thread although the connection lives in the connection thread.
    if (CNetConnection* c = netConnection(conID))
        return c->enumPrinterList();
    return {};
}

// An unknown connection is ignored without a sign to the caller, as there is no result.
void CKvPrintAgent5Private::lockKVService(uint conID)
{
    if (calledFromConnectionThread("lockKVService"))
        return;
    if (CLocalConnection* c = localConnection(conID))
        c->lockKVService();
    else if (CNetConnection* c = netConnection(conID))
        c->postMetaCall("lockKVService");
}

void CKvPrintAgent5Private::unlockKVService(uint conID)
{
    if (calledFromConnectionThread("unlockKVService"))
        return;
    if (CLocalConnection* c = localConnection(conID))
        c->unlockKVService();
    else if (CNetConnection* c = netConnection(conID))
        c->postMetaCall("unlockKVService");
}

// False has three meanings: not locked, unknown connection, or a refused call.
bool CKvPrintAgent5Private::isKVServiceLocked(uint conID)
{
    if (calledFromConnectionThread("isKVServiceLocked"))
        return false;
    if (CLocalConnection* c = localConnection(conID))
        return c->isKVServiceLocked();
    if (CNetConnection* c = netConnection(conID))
        return c->isKVServiceLocked();
    return false;
}

// Called directly for both kinds of connection, since the hook's identifier must be returned at
// once. 0 means that no hook was made.
uint CKvPrintAgent5Private::hookBySN(uint conID, const QString& serial, quint32 hookFields, int updateInterval)
{
    if (calledFromConnectionThread("hookBySN"))
        return 0;
    if (CLocalConnection* c = localConnection(conID))
        return c->hookBySN(serial, hookFields, updateInterval);
    if (CNetConnection* c = netConnection(conID))
        return c->hookBySN(serial, hookFields, updateInterval);
    return 0;
}

uint CKvPrintAgent5Private::requestTicketBySN(uint conID, const QString& serial)
{
    if (calledFromConnectionThread("requestTicketBySN"))
        return 0;
    if (CLocalConnection* c = localConnection(conID))
        return c->requestTicketBySN(serial);
    if (CNetConnection* c = netConnection(conID))
        return c->requestTicketBySN(serial);
    return 0;
}

// ---- hooks ----

CLocalConnection* CKvPrintAgent5Private::findLocalHookConnection(uint hookID)
{
    // Asks each connection in turn, because the agent keeps no table of its own from hooks to
    // connections. The loop runs over a copy, so the hash lock is free while hasHook is called.
    for (CLocalConnection* c : localConnections())
        if (c->hasHook(hookID))
            return c;
    return nullptr;
}

CNetConnection* CKvPrintAgent5Private::findNetHookConnection(uint hookID)
{
    for (CNetConnection* c : netConnections())
        if (c->hasHook(hookID))
            return c;
    return nullptr;
}

// The ticket searches work like the hook searches and return null when no connection knows the
// ticket.
CLocalConnection* CKvPrintAgent5Private::findLocalTicketConnection(uint ticketID)
{
    for (CLocalConnection* c : localConnections())
        if (c->hasTicket(ticketID))
            return c;
    return nullptr;
}

CNetConnection* CKvPrintAgent5Private::findNetTicketConnection(uint ticketID)
{
    for (CNetConnection* c : netConnections())
        if (c->hasTicket(ticketID))
            return c;
    return nullptr;
}

namespace {
// The connection (local first) that holds a hook or ticket, as its base.
template <class FindLocal, class FindNet>
CConnection* Holder(FindLocal findLocal, FindNet findNet)
{
    // The network search runs only when the local one finds nothing. Returning the base class lets
    // the callers treat both kinds alike.
    if (CConnection* c = findLocal())
        return c;
    return findNet();
}
} // namespace

// With 0 the call goes to every connection and the result is true whatever they return; with a
// single hook it is the holder's own result, or false if there is no holder.
bool CKvPrintAgent5Private::deleteHook(uint hookID)
{
    if (calledFromConnectionThread("deleteHook"))
        return false;
    if (hookID == 0) {
        for (CLocalConnection* c : localConnections())
            c->deleteHook(0);
        for (CNetConnection* c : netConnections())
            c->deleteHook(0);
        return true;
    }
    CConnection* c = Holder([&] { return findLocalHookConnection(hookID); },
                            [&] { return findNetHookConnection(hookID); });
    return c ? c->deleteHook(hookID) : false;
}

bool CKvPrintAgent5Private::pauseHook(uint hookID)
{
    if (calledFromConnectionThread("pauseHook"))
        return false;
    if (hookID == 0) {
        for (CLocalConnection* c : localConnections())
            c->pauseHook(0);
        for (CNetConnection* c : netConnections())
            c->pauseHook(0);
        return true;
    }
    CConnection* c = Holder([&] { return findLocalHookConnection(hookID); },
                            [&] { return findNetHookConnection(hookID); });
    return c ? c->pauseHook(hookID) : false;
}

bool CKvPrintAgent5Private::resumeHook(uint hookID)
{
    if (calledFromConnectionThread("resumeHook"))
        return false;
    if (hookID == 0) {
        for (CLocalConnection* c : localConnections())
            c->resumeHook(0);
        for (CNetConnection* c : netConnections())
            c->resumeHook(0);
        return true;
    }
    CConnection* c = Holder([&] { return findLocalHookConnection(hookID); },
                            [&] { return findNetHookConnection(hookID); });
    return c ? c->resumeHook(hookID) : false;
}

// Null means a refused call or an unknown hook, or comes from the connection itself.
SHookInfo5* CKvPrintAgent5Private::getHookInfo5(uint hookID)
{
    if (calledFromConnectionThread("getHookInfo5"))
        return nullptr;
    CConnection* c = Holder([&] { return findLocalHookConnection(hookID); },
                            [&] { return findNetHookConnection(hookID); });
    return c ? c->getHookInfo5(hookID) : nullptr;
}

// Finds the holder anew from the identifier, so after the hook or its connection is gone this does
// nothing.
void CKvPrintAgent5Private::releaseHookInfo5(uint hookID)
{
    if (calledFromConnectionThread("releaseHookInfo5"))
        return;
    CConnection* c = Holder([&] { return findLocalHookConnection(hookID); },
                            [&] { return findNetHookConnection(hookID); });
    if (c)
        c->releaseHookInfo5(hookID);
}

// ---- tickets ----

uint CKvPrintAgent5Private::nextTckID()
{
    // A write lock, because the counter changes. The two hash locks are taken one after the other
    // inside it, so a caller must not hold either of them for writing.
    QWriteLocker lock(&m_tckIDLock);
    // Tickets count in the lower half of the identifiers; connections and
    // hooks have the upper half (kvNextObjectID).
    auto take = [this] {
        uint v = m_nextTckID++;
        // When the counter reaches kKvObjectIdFirst, this call returns 1 instead and the next one
        // 2. The value 0, which stands for every ticket, is never handed out.
        if (v == 0 || v >= kKvObjectIdFirst) {
            v = 1;
            m_nextTckID = 2;
        }
        return v;
    };
    uint id = take();
    for (;;) {
        bool clash = false;
        {
            QReadLocker net(&m_netConnLock);
            // An identifier in use by a connection is skipped and the next number tried. Each lock
            // is held just for its own lookup.
            clash = m_netConnHash.contains(id);
        }
        if (!clash) {
            QReadLocker local(&m_localConnLock);
            clash = m_localConnHash.contains(id);
        }
        if (!clash)
            return id;
        id = take();
    }
}

// Returns 0 for a refused call or an unknown ticket.
uint CKvPrintAgent5Private::ticketSeqNumber(uint ticketID)
{
    if (calledFromConnectionThread("ticketSeqNumber"))
        return 0;
    CConnection* c = Holder([&] { return findLocalTicketConnection(ticketID); },
                            [&] { return findNetTicketConnection(ticketID); });
    return c ? c->ticketSeqNumber(ticketID) : 0;
}

// INVALID covers a refused call as well as a ticket that no connection holds.
ETicketState CKvPrintAgent5Private::ticketState(uint ticketID)
{
    if (calledFromConnectionThread("ticketState"))
        return INVALID;
    CConnection* c = Holder([&] { return findLocalTicketConnection(ticketID); },
                            [&] { return findNetTicketConnection(ticketID); });
    return c ? c->ticketState(ticketID) : INVALID;
}

ulong CKvPrintAgent5Private::getActiveCustomIndex(uint ticketID)
{
    if (calledFromConnectionThread("getActiveCustomIndex"))
        return 0xFFFFFFFFul;
    CConnection* c = Holder([&] { return findLocalTicketConnection(ticketID); },
                            [&] { return findNetTicketConnection(ticketID); });
    // The failure value is 4294967295, not 0. Where ulong has 64 bits this is not the same as all
    // bits set, so compare with 0xFFFFFFFF and not with -1.
    return c ? c->getActiveCustomIndex(ticketID) : 0xFFFFFFFFul;
}

// Follows the same rule as deleteHook: 0 reaches every connection and gives true, any other value
// gives the holder's result.
bool CKvPrintAgent5Private::deleteTicket(uint ticketID)
{
    if (calledFromConnectionThread("deleteTicket"))
        return false;
    if (ticketID == 0) {
        for (CLocalConnection* c : localConnections())
            c->deleteTicket(0);
        for (CNetConnection* c : netConnections())
            c->deleteTicket(0);
        return true;
    }
    CConnection* c = Holder([&] { return findLocalTicketConnection(ticketID); },
                            [&] { return findNetTicketConnection(ticketID); });
    return c ? c->deleteTicket(ticketID) : false;
}

// The property record goes to the holder by reference; false also covers a ticket without a
// holder.
bool CKvPrintAgent5Private::sendPage(uint ticketID, const KELV_JOB_PROPERTY5& property)
{
    if (calledFromConnectionThread("sendPage"))
        return false;
    CConnection* c = Holder([&] { return findLocalTicketConnection(ticketID); },
                            [&] { return findNetTicketConnection(ticketID); });
    return c ? c->sendPage(ticketID, property) : false;
}

// Has no result, so an action for an unknown ticket is dropped silently.
void CKvPrintAgent5Private::sendNextAction(uint ticketID, long action)
{
    if (calledFromConnectionThread("sendNextAction"))
        return;
    CConnection* c = Holder([&] { return findLocalTicketConnection(ticketID); },
                            [&] { return findNetTicketConnection(ticketID); });
    if (c)
        c->sendNextAction(ticketID, action);
}

// ---- relays ----

void CKvPrintAgent5Private::hookStatusChanged(uint hookID) { emit q_ptr->hookStatusChanged(hookID); }
// The relays emit in whatever thread the connection calls them from. For a network connection that
// is the connection thread, so Qt queues the signal for automatically connected receivers living
// in another thread, while a direct connection runs its slot right there.
void CKvPrintAgent5Private::ticketStatusChanged(uint ticketID, uint status, uint info)
{
    emit q_ptr->ticketStatusChanged(ticketID, status, info);
}
void CKvPrintAgent5Private::queryRes(uint conID, bool ret) { emit q_ptr->queryRes(conID, ret); }
void CKvPrintAgent5Private::lockRes(uint conID, bool ret) { emit q_ptr->lockRes(conID, ret); }
void CKvPrintAgent5Private::hookRes(uint hookID, bool ret) { emit q_ptr->hookRes(hookID, ret); }
void CKvPrintAgent5Private::ticketRes(uint ticketID, bool ret) { emit q_ptr->ticketRes(ticketID, ret); }
void CKvPrintAgent5Private::connected(uint conID) { emit q_ptr->connected(conID); }
void CKvPrintAgent5Private::disconnected(uint conID) { emit q_ptr->disconnected(conID); }
// The socket error is passed on as a plain int, which queued connections can carry without
// registering a type.
void CKvPrintAgent5Private::error(uint conID, int socketError) { emit q_ptr->error(conID, socketError); }
void CKvPrintAgent5Private::ServiceProtocolVerRes(uint conID, uint uiVersion)
{
    emit q_ptr->ServiceProtocolVerRes(conID, uiVersion);
}
void CKvPrintAgent5Private::NoSupportRes(uint conID) { emit q_ptr->NoSupportRes(conID); }
