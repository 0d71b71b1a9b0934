/*
 * Plays the service's end of the print protocol: an accepted socket gets its own CKvProtocol5,
 * whose signals drive the slots here, and most answers go back through the object that sent the
 * signal. A page is pulled, not pushed: onReqSendPage asks for the first chunk, onResPageData
 * appends it and asks for the next, and finishFile moves on to file 2 or closes the page. The
 * public fields choose the answers and hold what came in, so set them before the request they
 * concern. m_client and m_protocol follow the newest connection, and finishFile and
 * requestPageData send there.
 */
#include "KvTestPrintService.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <cstring>

KELV_PRINTER_INFO5 kvTestPrinter(const QString& serial, const QString& name, quint32 vidPid)
{
    // Zeroed first, so fields not set below hold zeros and not stack bytes.
    KELV_PRINTER_INFO5 p;
    std::memset(&p, 0, sizeof(p));
    p.dwVidPid = vidPid;
    p.dwLinked = 1;
    kvSetText(p.szSerial, serial);
    kvSetText(p.szPrinterName, name);
    kvSetText(p.szFwVersion, QStringLiteral("1.02"));
    kvSetText(p.szSymbolicLink, QStringLiteral("usb#") + serial);
    return p;
}

KvTestPrintService::KvTestPrintService(QObject* parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &KvTestPrintService::onNewConnection);
}

KvTestPrintService::~KvTestPrintService() = default;

bool KvTestPrintService::start()
{
    // Reset here, so an object that once served TLS goes back to plain sockets. Port 0 lets the
    // system pick a free one, which port() then reports.
    m_tls = false;
    return listen(QHostAddress::LocalHost, 0);
}

bool KvTestPrintService::startTls(const QSslCertificate& cert, const QSslKey& key)
{
    // Stored before listen(), because incomingConnection reads all three for each new socket.
    m_tls = true;
    m_cert = cert;
    m_key = key;
    return listen(QHostAddress::LocalHost, 0);
}

void KvTestPrintService::incomingConnection(qintptr socketDescriptor)
{
    if (!m_tls) {
        QTcpServer::incomingConnection(socketDescriptor);
        return;
    }
    // The base class would make a plain QTcpSocket, so the TLS socket is built and queued by hand.
    // On failure it is deleted, as nothing else knows of it yet.
    QSslSocket* s = new QSslSocket(this);
    if (!s->setSocketDescriptor(socketDescriptor)) {
        delete s;
        return;
    }
    s->setLocalCertificate(m_cert);
    s->setPrivateKey(m_key);
    s->setPeerVerifyMode(QSslSocket::VerifyNone);
    addPendingConnection(s);
    // This only starts the handshake; it completes later in the event loop.
    s->startServerEncryption();
}

void KvTestPrintService::onNewConnection()
{
    // One newConnection signal can stand for several waiting sockets, hence the loop.
    while (QTcpSocket* s = nextPendingConnection()) {
        ++m_clients;
        m_client = s;
        CKvProtocol5* p = new CKvProtocol5(s, s);
        m_protocol = p;
        connect(p, &CKvProtocol5::reqPrinterList, this, &KvTestPrintService::onReqPrinterList);
        connect(p, &CKvProtocol5::reqHookPrinterBySN, this, &KvTestPrintService::onReqHookBySN);
        connect(p, &CKvProtocol5::reqDeleteHook, this, &KvTestPrintService::onReqDeleteHook);
        connect(p, &CKvProtocol5::reqTicketBySN, this, &KvTestPrintService::onReqTicketBySN);
        connect(p, &CKvProtocol5::reqDeleteTicket, this, &KvTestPrintService::onReqDeleteTicket);
        connect(p, &CKvProtocol5::reqSendPage, this, &KvTestPrintService::onReqSendPage);
        connect(p, &CKvProtocol5::resPageData, this, &KvTestPrintService::onResPageData);
        connect(p, &CKvProtocol5::reqNextAction, this, &KvTestPrintService::onReqNextAction);
        connect(p, &CKvProtocol5::reqLockService, this, &KvTestPrintService::onReqLock);
        connect(p, &CKvProtocol5::reqUnlockService, this, &KvTestPrintService::onReqUnlock);
        connect(s, &QAbstractSocket::disconnected, this, &KvTestPrintService::clientDisconnected);
        // Once the socket is deleted the QPointer m_client turns null, so client() does not
        // dangle.
        connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
        emit clientConnected();
    }
}

void KvTestPrintService::closeClient()
{
    // abort() drops unsent data, so flush first whatever the peer must still receive.
    if (m_client)
        m_client->abort();
}

static CKvProtocol5* Sender(QObject* o)
{
    // The cast holds because these slots are connected to CKvProtocol5 signals only; called
    // directly they would have no sender.
    return static_cast<CKvProtocol5*>(o);
}

bool KvTestPrintService::knows(const QString& serial) const
{
    for (const KELV_PRINTER_INFO5& p : printers)
        if (kvText(p.szSerial) == serial)
            return true;
    return false;
}

void KvTestPrintService::onReqPrinterList()
{
    ++printerListRequests;
    Sender(sender())->sendPrinterListRes(printers);
    emit requestSeen();
}

void KvTestPrintService::onReqHookBySN(uint hookID, QString serial, uint agentVer)
{
    Q_UNUSED(agentVer);
    CKvProtocol5* p = Sender(sender());
    const bool ok = knows(serial);
    if (ok)
        hooks.insert(hookID, serial);
    p->sendHookRes(ok, hookID);
    // The first status follows the hook answer, so a client that sees the status already has the
    // answer. Tests count on this order.
    if (ok)
        p->sendPrinterStatusNty(hookID, hookStatus);
    emit requestSeen();
}

void KvTestPrintService::onReqDeleteHook(uint hookID)
{
    // Noted even for an identifier that was refused and so is not in hooks.
    deletedHooks.append(hookID);
    hooks.remove(hookID);
    emit requestSeen();
}

void KvTestPrintService::onReqTicketBySN(uint ticketID, QString serial)
{
    CKvProtocol5* p = Sender(sender());
    ticketRequests.append({ticketID, serial});
    const bool ok = grantTickets && knows(serial);
    // m_seq starts at 100 and is raised first, so the first granted ticket gets 101. A refusal
    // sends 0 and uses up no number.
    p->sendTicketRes(ok ? 1 : 0, ticketID, ok ? ++m_seq : 0);
    if (ok && activateTickets)
        p->sendTicketStatusNty(ticketID, KV_TICKET_STATUS_ACTIVE, 0);
    emit requestSeen();
}

void KvTestPrintService::onReqDeleteTicket(uint ticketID)
{
    deletedTickets.append(ticketID);
    Sender(sender())->sendTicketStatusNty(ticketID, KV_TICKET_STATUS_DELETED, 0);
    emit requestSeen();
}

void KvTestPrintService::onReqSendPage(uint ticketID, qint64 size1, qint64 size2, KELV_JOB_PROPERTY5& property)
{
    CKvProtocol5* p = Sender(sender());
    Page page;
    page.size1 = size1;
    page.size2 = size2;
    std::memcpy(&page.property, &property, sizeof(property));
    if (size1 > 0)
        page.data1.reserve(int(size1));
    // A second page on the same ticket replaces the first, so its past-the-end marks must go too.
    // The key is ticket * 4 + type: ticket 5 has 21 and 22.
    pages.insert(ticketID, page);
    m_pastEndAsked.remove(ticketID * 4 + 1);
    m_pastEndAsked.remove(ticketID * 4 + 2);
    m_pageTimer.start();
    if (size1 > 0)
        p->sendGetPageDataReq(ticketID, 1);
    else if (size2 > 0)
        p->sendGetPageDataReq(ticketID, 2);
    else
        finishFile(ticketID, 2);
    emit requestSeen();
}

void KvTestPrintService::requestPageData(uint ticketID, uint type)
{
    if (m_protocol)
        m_protocol->sendGetPageDataReq(ticketID, type);
}

void KvTestPrintService::onResPageData(uint ticketID, uint type, qint32 size, const char* data)
{
    CKvProtocol5* p = Sender(sender());
    // A negative size is a refusal and leaves any stored page as it is.
    if (size < 0) {
        ++refusedDataReplies;
        emit requestSeen();
        return;
    }
    auto it = pages.find(ticketID);
    if (size == 0) {
        ++endOfFileReplies;
        // An empty reply ends the file only if it answers our own request past the end.
        if (it != pages.end() && m_pastEndAsked.value(ticketID * 4 + type)) {
            m_pastEndAsked.remove(ticketID * 4 + type);
            finishFile(ticketID, type);
        }
        emit requestSeen();
        return;
    }
    ++chunkCount;
    maxChunk = qMax(maxChunk, int(size));
    chunkSizes.append(size);
    if (it == pages.end())
        return;
    QByteArray& buf = type == 2 ? it->data2 : it->data1;
    const qint64 want = type == 2 ? it->size2 : it->size1;
    buf.append(data, size);
    // With askPastEnd a 1000 byte file takes two replies: one of 1000 bytes, then an empty one
    // that finishes it.
    if (buf.size() < want) {
        p->sendGetNextDataReq(ticketID, type);
    } else if (askPastEnd) {
        m_pastEndAsked.insert(ticketID * 4 + type, true);
        p->sendGetNextDataReq(ticketID, type);
    } else {
        finishFile(ticketID, type);
    }
}

void KvTestPrintService::finishFile(uint ticketID, uint type)
{
    auto it = pages.find(ticketID);
    if (it == pages.end())
        return;
    CKvProtocol5* p = m_protocol;
    // File 1 is in and file 2 has data, so the page is not complete yet. A page with both sizes 0
    // comes here with type 2 and completes at once.
    if (type == 1 && it->size2 > 0) {
        if (p)
            p->sendGetPageDataReq(ticketID, 2);
        return;
    }
    // With askPastEnd the time includes the extra empty reply.
    lastPageNanoseconds = m_pageTimer.nsecsElapsed();
    it->complete = true;
    if (printAfterUpload && p) {
        p->sendTicketStatusNty(ticketID, KV_TICKET_STATUS_JOB_BEGIN, 0);
        p->sendTicketStatusNty(ticketID, KV_TICKET_STATUS_JOB_END, 0);
        p->sendTicketStatusNty(ticketID, KV_TICKET_STATUS_JOB_PRINTED, 1);
    }
    emit pageReceived(ticketID);
}

void KvTestPrintService::onReqNextAction(uint ticketID, qint32 action)
{
    nextActions.append({ticketID, action});
    emit requestSeen();
}

void KvTestPrintService::onReqLock()
{
    ++lockRequests;
    Sender(sender())->sendLockServiceRes(lockResult);
    emit requestSeen();
}

void KvTestPrintService::onReqUnlock()
{
    ++unlockRequests;
    emit requestSeen();
}
