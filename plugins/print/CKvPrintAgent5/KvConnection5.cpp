#include "KvConnection5.h"

#include "CKvPrintAgent5Private.h"
#include "KVTool5.h"
#include "TesselPlaces.h"

#include <QSslSocket>
#include <QThread>

#include <cstring>
#include <new>

namespace {

// Takes the entry with that ID out of the table, or every entry for ID 0;
// false when there is no such entry.
template <class T>
bool takeEntries(QReadWriteLock& lock, QHash<uint, T*>& table, uint id, QList<T*>* pGone)
{
    QWriteLocker locker(&lock);
    if (id == 0) {
        *pGone = table.values();
        table.clear();
        return true;
    }
    T* p = table.take(id);
    if (!p)
        return false;
    pGone->append(p);
    return true;
}

} // namespace

quint16 kvLocalServicePort()
{
    const quint16 kDefault = 8929;
    auto parse = [](const QString& s, quint16* port) {
        bool ok = false;
        const uint v = s.trimmed().toUInt(&ok);
        if (!ok || v < 1 || v > 65535)
            return false;
        *port = quint16(v);
        return true;
    };
    quint16 port = kDefault;
    const QByteArray env = qgetenv("TESSEL_PRINT_SERVICE_PORT");
    if (!env.isEmpty() && parse(QString::fromLatin1(env), &port))
        return port;
    CKVTool5 tool;
    QString value;
    if (tool.ReadProfile(QStringLiteral("PrintService"), QStringLiteral("LocalPort"), value, QString(),
                         tessel::UserDataFolder() + QStringLiteral("/837MiniLab.xml")) &&
        parse(value, &port))
        return port;
    return kDefault;
}

QString kvServicePeerName()
{
    CKVTool5 tool;
    QString value;
    if (tool.ReadProfile(QStringLiteral("PrintService"), QStringLiteral("PeerName"), value,
                         QStringLiteral("localhost"), tessel::UserDataFolder() + QStringLiteral("/837MiniLab.xml")))
        return value.trimmed();
    return QStringLiteral("localhost");
}

// ---- CConnection ----

CConnection::CConnection(CKvPrintAgent5Private* d)
    : CMetaObject(nullptr),
      m_agent5Priv(d),
      m_kvProtocol(this, nullptr),
      m_hasLock(false),
      m_isLocal(false),
      m_pSocket(nullptr),
      m_conID(kvNextObjectID())
{
    connect(&m_kvProtocol, &CKvProtocol5::protocolError, this, &CConnection::onProtocolError,
            Qt::QueuedConnection);
}

CConnection::~CConnection() = default;

bool CConnection::inOwnThread() const
{
    return thread() == QThread::currentThread();
}

void CConnection::wireProtocol()
{
    connect(&m_kvProtocol, &CKvProtocol5::resPrinterList, this, &CConnection::onPrinterListRes);
    connect(&m_kvProtocol, &CKvProtocol5::resHookPrinter, this, &CConnection::onHookPrinterRes);
    connect(&m_kvProtocol, &CKvProtocol5::resTicket, this, &CConnection::onTicketRes);
    connect(&m_kvProtocol, &CKvProtocol5::ntyPrinterStatus, this, &CConnection::onPrinterStatusNty);
    connect(&m_kvProtocol, &CKvProtocol5::ntyTicketStatus, this, &CConnection::onTicketStatusNty);
    connect(&m_kvProtocol, &CKvProtocol5::resLockService, this, &CConnection::onLockServiceRes);
    connect(&m_kvProtocol, &CKvProtocol5::resServiceProtocolVer, this, &CConnection::onServiceProtocolVerRes);
    connect(&m_kvProtocol, &CKvProtocol5::resNoSupport, this, &CConnection::onNoSupportRes);
}

// ---- service, printer list, lock ----

bool CConnection::isKVServiceLocked()
{
    QReadLocker lock(&m_serviceLock);
    return m_hasLock;
}

QList<KELV_PRINTER_INFO5> CConnection::enumPrinterList()
{
    QReadLocker lock(&m_plistLock);
    return m_printerList;
}

void CConnection::queryKVService()
{
    {
        QWriteLocker lock(&m_plistLock);
        m_printerList.clear();
    }
    m_kvProtocol.sendPrinterListReq();
}

void CConnection::queryKVServiceProtocolVer()
{
    m_kvProtocol.sendServiceProtocolVerReq();
}

void CConnection::lockKVService()
{
    {
        QWriteLocker lock(&m_serviceLock);
        m_hasLock = false;
    }
    m_kvProtocol.sendLockServiceReq();
}

void CConnection::unlockKVService()
{
    {
        QWriteLocker lock(&m_serviceLock);
        m_hasLock = false;
    }
    m_kvProtocol.sendUnlockServiceReq();
}

void CConnection::onLockServiceRes(quint32 result)
{
    {
        QWriteLocker lock(&m_serviceLock);
        m_hasLock = result != 0;
    }
    m_agent5Priv->lockRes(conID(), result != 0);
}

void CConnection::onPrinterListRes(quint32 result, QList<KELV_PRINTER_INFO5>& printerList)
{
    {
        QWriteLocker lock(&m_plistLock);
        m_printerList = printerList;
    }
    m_agent5Priv->queryRes(conID(), result != 0);
}

void CConnection::onServiceProtocolVerRes(uint uVersion)
{
    m_agent5Priv->ServiceProtocolVerRes(conID(), uVersion);
}

void CConnection::onNoSupportRes()
{
    m_agent5Priv->NoSupportRes(conID());
}

void CConnection::connected()
{
    m_agent5Priv->connected(conID());
}

void CConnection::disconnected()
{
    m_agent5Priv->disconnected(conID());
}

void CConnection::error(int socketError)
{
    m_agent5Priv->error(conID(), socketError);
}

void CConnection::onProtocolError()
{
    m_agent5Priv->error(conID(), int(QAbstractSocket::UnknownSocketError));
    if (m_pSocket)
        m_pSocket->abort();
}

// ---- hooks ----

bool CConnection::hasHook(uint hookID)
{
    QReadLocker lock(&m_hooksLock);
    return m_hookHash.contains(hookID);
}

uint CConnection::hookBySN(const QString& serial, quint32 hookFields, int updateInterval)
{
    CNetHook* hook = new (std::nothrow) CNetHook(hookFields, updateInterval, serial);
    if (!hook)
        return 0;
    const uint id = hook->hookID();
    {
        QWriteLocker lock(&m_hooksLock);
        m_hookHash.insert(id, hook);
    }
    if (inOwnThread())
        m_kvProtocol.sendHookReqBySN(id, serial);
    else
        postMetaCall("sendHookReqBySN", Q_ARG(uint, id));
    return id;
}

void CConnection::closeConnection(QSslSocket* socket)
{
    deleteHook(0);
    deleteTicket(0);
    socket->flush();
    socket->disconnect();
    m_pSocket = nullptr;
    delete socket;
}

void CConnection::sendHookReqBySN(uint hookID)
{
    QReadLocker lock(&m_hooksLock);
    CNetHook* hook = m_hookHash.value(hookID);
    if (hook)
        m_kvProtocol.sendHookReqBySN(hookID, hook->serial());
}

bool CConnection::deleteHook(uint hookID)
{
    QList<CNetHook*> gone;
    if (!takeEntries(m_hooksLock, m_hookHash, hookID, &gone))
        return false;
    const bool own = inOwnThread();
    for (CNetHook* hook : gone) {
        if (own)
            m_kvProtocol.sendDeleteHookReq(hook->hookID());
        else
            postMetaCall("sendDeleteHookReq", Q_ARG(uint, hook->hookID()));
    }
    qDeleteAll(gone);
    return true;
}

void CConnection::sendDeleteHookReq(uint hookID)
{
    m_kvProtocol.sendDeleteHookReq(hookID);
}

bool CConnection::pauseHook(uint hookID)
{
    QReadLocker lock(&m_hooksLock);
    if (hookID == 0) {
        for (CNetHook* hook : std::as_const(m_hookHash))
            hook->pause();
        return true;
    }
    CNetHook* hook = m_hookHash.value(hookID);
    if (!hook)
        return false;
    hook->pause();
    return true;
}

bool CConnection::resumeHook(uint hookID)
{
    QReadLocker lock(&m_hooksLock);
    if (hookID == 0) {
        for (CNetHook* hook : std::as_const(m_hookHash))
            hook->resume();
        return true;
    }
    CNetHook* hook = m_hookHash.value(hookID);
    if (!hook)
        return false;
    hook->resume();
    return true;
}

SHookInfo5* CConnection::getHookInfo5(uint hookID)
{
    // The caller keeps the record locked until releaseHookInfo5 and may call
    // in meanwhile (taking the hook table), so the record is never waited for
    // with the table held: while it is being written, the table is let go.
    for (;;) {
        QReadLocker lock(&m_hooksLock);
        CNetHook* hook = m_hookHash.value(hookID);
        if (!hook)
            return nullptr;
        if (hook->hookInfoLock()->tryLockForRead())
            return &hook->hookInfoRecord();
        lock.unlock();
        QThread::msleep(1);
    }
}

void CConnection::releaseHookInfo5(uint hookID)
{
    QReadLocker lock(&m_hooksLock);
    CNetHook* hook = m_hookHash.value(hookID);
    if (hook)
        hook->releaseHookInfo5();
}

void CConnection::onHookPrinterRes(quint32 result, uint hookID)
{
    if (!hasHook(hookID))
        return;
    m_agent5Priv->hookRes(hookID, result != 0);
}

void CConnection::onPrinterStatusNty(uint hookID, SHookInfo5& hookInfo5)
{
    bool paused = false;
    for (;;) {
        QReadLocker lock(&m_hooksLock);
        CNetHook* hook = m_hookHash.value(hookID);
        if (!hook)
            return;
        // A caller may hold the record (getHookInfo5 .. releaseHookInfo5)
        // and, while holding it, call in again, which takes the hook table
        // for reading. Waiting for the record here with the table held
        // would deadlock as soon as a third thread waits to change the
        // table, so the table is let go while the record is busy (as in
        // getHookInfo5).
        if (hook->hookInfoLock()->tryLockForWrite()) {
            std::memcpy(&hook->hookInfoRecord(), &hookInfo5, sizeof(SHookInfo5));
            hook->hookInfoLock()->unlock();
            paused = hook->isPaused();
            break;
        }
        lock.unlock();
        QThread::msleep(1);
    }
    if (!paused)
        m_agent5Priv->hookStatusChanged(hookID);
}

// ---- tickets ----

bool CConnection::hasTicket(uint ticketID)
{
    QReadLocker lock(&m_ticketLock);
    return m_ticketHash.contains(ticketID);
}

ETicketState CConnection::ticketState(uint ticketID)
{
    QReadLocker lock(&m_ticketLock);
    CTicket* t = m_ticketHash.value(ticketID);
    return t ? t->state() : INVALID;
}

bool CConnection::isActiveTicket(uint ticketID)
{
    return ticketState(ticketID) == ACTIVED;
}

uint CConnection::requestTicketBySN(const QString& serial)
{
    CTicket* t = m_isLocal ? new (std::nothrow) CTicket : static_cast<CTicket*>(new (std::nothrow) CNetTicket);
    if (!t)
        return 0;
    const uint id = m_agent5Priv->nextTckID();
    t->setTicketID(id);
    {
        QWriteLocker lock(&m_ticketLock);
        m_ticketHash.insert(id, t);
    }
    // Always posted, so that a local connection's request leaves from the
    // event loop after this call has returned.
    postMetaCall("sendTicketReqBySN", Q_ARG(uint, id), Q_ARG(QString, serial));
    return id;
}

void CConnection::sendTicketReqBySN(uint ticketID, QString serial)
{
    if (!hasTicket(ticketID))
        return;
    m_kvProtocol.sendTicketReqBySN(ticketID, serial);
}

bool CConnection::deleteTicket(uint ticketID)
{
    QList<CTicket*> gone;
    if (!takeEntries(m_ticketLock, m_ticketHash, ticketID, &gone))
        return false;
    const bool own = inOwnThread();
    for (CTicket* t : gone) {
        if (own)
            m_kvProtocol.sendDeleteTicketReq(t->ticketID());
        else
            postMetaCall("sendDeleteTicketReq", Q_ARG(uint, t->ticketID()));
    }
    qDeleteAll(gone); // virtual: a network ticket closes its job files
    return true;
}

void CConnection::sendDeleteTicketReq(uint ticketID)
{
    m_kvProtocol.sendDeleteTicketReq(ticketID);
}

uint CConnection::ticketSeqNumber(uint ticketID)
{
    QReadLocker lock(&m_ticketLock);
    CTicket* t = m_ticketHash.value(ticketID);
    return t ? t->ticketSeq() : 0;
}

ulong CConnection::getActiveCustomIndex(uint ticketID)
{
    QReadLocker lock(&m_ticketLock);
    CTicket* t = m_ticketHash.value(ticketID);
    if (!t || t->state() != ACTIVED)
        return 0xFFFFFFFFul;
    return t->customIndex();
}

void CConnection::onTicketRes(quint32 result, uint ticketID, uint ticketSeq)
{
    {
        QReadLocker lock(&m_ticketLock);
        CTicket* t = m_ticketHash.value(ticketID);
        if (!t)
            return;
        t->setSeq(ticketSeq);
        t->setState(result != 0 ? VALIDATED : FAILED);
    }
    m_agent5Priv->ticketRes(ticketID, result != 0);
}

void CConnection::onTicketStatusNty(uint ticketID, uint status, uint info)
{
    if (status == KV_TICKET_STATUS_DELETED) {
        m_agent5Priv->ticketStatusChanged(ticketID, status, info);
        return;
    }
    {
        QReadLocker lock(&m_ticketLock);
        CTicket* t = m_ticketHash.value(ticketID);
        if (!t)
            return;
        if (status == KV_TICKET_STATUS_ACTIVE)
            t->setState(ACTIVED);
    }
    m_agent5Priv->ticketStatusChanged(ticketID, status, info);
}

bool CConnection::sendPage(uint ticketID, const KELV_JOB_PROPERTY5& property)
{
    {
        QReadLocker lock(&m_ticketLock);
        CTicket* t = m_ticketHash.value(ticketID);
        if (!t || t->state() != ACTIVED)
            return false;
        t->setJobProperty5(property);
        if (!m_isLocal && !static_cast<CNetTicket*>(t)->initJobs(property))
            return false;
    }
    if (inOwnThread())
        sendSendPageReq(ticketID);
    else
        postMetaCall("sendSendPageReq", Q_ARG(uint, ticketID));
    return true;
}

void CConnection::sendSendPageReq(uint ticketID)
{
    {
        QReadLocker lock(&m_ticketLock);
        CTicket* t = m_ticketHash.value(ticketID);
        if (!t || t->state() != ACTIVED)
            return;
        qint64 size1 = 0, size2 = 0;
        if (!m_isLocal) {
            CNetTicket* nt = static_cast<CNetTicket*>(t);
            size1 = nt->jobFileSize();
            size2 = nt->jobFile2Size();
        }
        m_kvProtocol.sendSendPageReq(ticketID, size1, size2, t->jobProperty5());
    }
    m_agent5Priv->ticketStatusChanged(ticketID, KV_TICKET_STATUS_SUBMITTING_PAGE, 0);
}

void CConnection::sendNextAction(uint ticketID, long action)
{
    if (inOwnThread())
        sendNextActionReq(ticketID, action);
    else
        postMetaCall("sendNextActionReq", Q_ARG(uint, ticketID), Q_ARG(long, action));
}

void CConnection::sendNextActionReq(uint ticketID, long action)
{
    if (!hasTicket(ticketID))
        return;
    m_kvProtocol.sendNextActionReq(ticketID, qint32(action));
}

// ---- CLocalConnection ----

CLocalConnection::CLocalConnection(CKvPrintAgent5Private* d) : CConnection(d), m_socket(new QSslSocket(this))
{
    m_isLocal = true;
    m_pSocket = m_socket;
    m_kvProtocol.setSocket(m_socket);
}

CLocalConnection::~CLocalConnection()
{
    closeConnection(m_socket);
}

void CLocalConnection::connectLocalKVService(const QString& name)
{
    Q_UNUSED(name);
    connect(m_socket, &QAbstractSocket::connected, this, &CLocalConnection::localConnected);
    connect(m_socket, &QAbstractSocket::disconnected, this, &CLocalConnection::localDisconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &CLocalConnection::localError);
    wireProtocol();
    m_socket->connectToHost(QStringLiteral("127.0.0.1"), kvLocalServicePort(), QIODevice::ReadWrite);
}

void CLocalConnection::localConnected()
{
    postMetaCall("connected");
}

void CLocalConnection::localDisconnected()
{
    postMetaCall("disconnected");
}

void CLocalConnection::localError(QAbstractSocket::SocketError socketError)
{
    postMetaCall("error", Q_ARG(int, int(socketError)));
}

// ---- CNetConnection ----

CNetConnection::CNetConnection(CKvPrintAgent5Private* d)
    : CConnection(d), m_encrypted(false), m_socket(new QSslSocket(this))
{
    m_isLocal = false;
    m_pSocket = m_socket;
    m_kvProtocol.setSocket(m_socket);
}

CNetConnection::~CNetConnection()
{
    closeConnection(m_socket);
}

void CNetConnection::connectToKVService(QString hostName, quint16 port, bool encrypted)
{
    wireProtocol();
    connect(&m_kvProtocol, &CKvProtocol5::reqGetPageData, this, &CNetConnection::onGetPageDataReq);
    connect(&m_kvProtocol, &CKvProtocol5::reqGetNextData, this, &CNetConnection::onGetNextDataReq);
    connect(m_socket, &QAbstractSocket::disconnected, this, &CNetConnection::disconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &CNetConnection::onTcperror);
    m_encrypted = encrypted;
    if (encrypted) {
        connect(m_socket, &QSslSocket::encrypted, this, &CNetConnection::connected);
        // The service's certificate is verified against the peer name
        // (kvServicePeerName, "localhost" unless set otherwise), with the
        // default CA store; certificate errors are not ignored.
        const QString peerName = kvServicePeerName();
        if (peerName.isEmpty())
            m_socket->connectToHostEncrypted(hostName, port, QIODevice::ReadWrite);
        else
            m_socket->connectToHostEncrypted(hostName, port, peerName, QIODevice::ReadWrite);
    } else {
        connect(m_socket, &QAbstractSocket::connected, this, &CNetConnection::connected);
        m_socket->connectToHost(hostName, port, QIODevice::ReadWrite);
    }
}

void CNetConnection::onTcperror(QAbstractSocket::SocketError socketError)
{
    m_agent5Priv->error(conID(), int(socketError));
}

void CNetConnection::onGetPageDataReq(uint ticketID, uint type)
{
    uploadStep(ticketID, type, true);
}

void CNetConnection::onGetNextDataReq(uint ticketID, uint type)
{
    uploadStep(ticketID, type, false);
}

void CNetConnection::uploadStep(uint ticketID, uint type, bool first)
{
    char* buf = m_agent5Priv->buffer();
    const int bufSize = m_agent5Priv->bufferSize();
    qint32 n = 0;
    int progress = 0;
    {
        QReadLocker lock(&m_ticketLock);
        CTicket* t = m_ticketHash.value(ticketID);
        if (!t) {
            m_kvProtocol.sendPageDataRes(ticketID, type, -1, nullptr);
            return;
        }
        CNetTicket* nt = static_cast<CNetTicket*>(t);
        n = first ? nt->readFirstPackage(type, buf, bufSize) : nt->readNextPackage(type, buf, bufSize);
        m_kvProtocol.sendPageDataRes(ticketID, type, n, buf);
        progress = nt->progress();
    }
    if (first ? n > 0 : n != 0)
        m_agent5Priv->ticketStatusChanged(ticketID, KV_TICKET_STATUS_TRANSFERING_PAGE, uint(progress));
}
