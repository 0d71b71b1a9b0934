#include "KvProtocol5.h"

#include <QtDebug>

namespace {
constexpr int kStreamVersion = 12;
}

// ---- body writers ----

QDataStream& operator<<(QDataStream& out, const PkgResPrinterList& r)
{
    return out << r.result << r.items;
}

QDataStream& operator<<(QDataStream& out, const PkgReqHookBySN& r)
{
    out << quint32(r.hookID);
    kvWriteText(out, r.szSerial, 32);
    return out;
}

QDataStream& operator<<(QDataStream& out, const PkgResHook& r)
{
    return out << r.result << quint32(r.hookID);
}

QDataStream& operator<<(QDataStream& out, const PkgSingleHook& r)
{
    return out << quint32(r.hookID);
}

QDataStream& operator<<(QDataStream& out, const PkgReqTicketBySN& r)
{
    out << quint32(r.ticketID);
    kvWriteText(out, r.szSerial, 32);
    return out;
}

QDataStream& operator<<(QDataStream& out, const PkgResTicket& r)
{
    return out << r.result << quint32(r.ticketID) << quint32(r.ticketSeq);
}

QDataStream& operator<<(QDataStream& out, const PkgReqDeleteTicket& r)
{
    return out << quint32(r.ticketID);
}

QDataStream& operator<<(QDataStream& out, const PkgReqSendPage& r)
{
    return out << quint32(r.ticketID) << r.jobFileSize << r.jobFile2Size << r.jobProperty;
}

QDataStream& operator<<(QDataStream& out, const PkgReqGetPageData& r)
{
    return out << quint32(r.ticketID) << quint32(r.type);
}

QDataStream& operator<<(QDataStream& out, const PkgResPageData& r)
{
    return out << quint32(r.ticketID) << quint32(r.type) << r.size;
}

QDataStream& operator<<(QDataStream& out, const PkgReqNextAction& r)
{
    return out << quint32(r.ticketID) << r.action;
}

QDataStream& operator<<(QDataStream& out, const PkgResLockPrinters& r)
{
    return out << r.result;
}

QDataStream& operator<<(QDataStream& out, const PkgNtyTicketStatus& r)
{
    return out << quint32(r.ticketID) << quint32(r.status) << quint32(r.info);
}

QDataStream& operator<<(QDataStream& out, const PkgNtyPrinterStatus& r)
{
    return out << quint32(r.hookID) << r.hookInfo5;
}

QDataStream& operator<<(QDataStream& out, const PkgNtyPrinterStatusBfr3& r)
{
    return out << quint32(r.hookID) << r.hookInfo5_Bfr3;
}

void kvWriteHeader(QDataStream& out, const PkgHeader& header)
{
    out << header.size << header.type << header.version;
}

void sendKvPkg(QIODevice* device, const PkgHeader& header)
{
    if (!device)
        return;
    QDataStream out(device);
    out.setVersion(kStreamVersion);
    kvWriteHeader(out, header);
}

// ---- CKvProtocol5 ----

CKvProtocol5::CKvProtocol5(QObject* parent, QIODevice* socket)
    : QObject(parent), m_unpacking(false), m_socket(nullptr), m_pkgHeader{0, 0, 0}, m_broken(false)
{
    setSocket(socket);
}

CKvProtocol5::~CKvProtocol5() = default;

void CKvProtocol5::setSocket(QIODevice* socket)
{
    if (!socket)
        return;
    m_socket = socket;
    connect(socket, &QIODevice::readyRead, this, &CKvProtocol5::unpackPackage);
}

// ---- sending ----

void CKvProtocol5::sendPrinterListReq()
{
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_PRINTER_LIST, 0, KV_PROTOCOL_VERSION});
}

void CKvProtocol5::sendHookReqBySN(uint hookID, const QString& serial)
{
    PkgReqHookBySN body;
    body.hookID = hookID;
    kvSetText(body.szSerial, serial);
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_HOOK, KV_BODY_REQ_HOOK_BY_SN, KV_PROTOCOL_VERSION}, body);
}

void CKvProtocol5::sendDeleteHookReq(uint hookID)
{
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_DELETE_HOOK, KV_BODY_SINGLE_HOOK, KV_PROTOCOL_VERSION},
              PkgSingleHook{hookID});
}

void CKvProtocol5::sendTicketReqBySN(uint ticketID, const QString& serial)
{
    PkgReqTicketBySN body;
    body.ticketID = ticketID;
    kvSetText(body.szSerial, serial);
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_TICKET, KV_BODY_REQ_TICKET_BY_SN, KV_PROTOCOL_VERSION}, body);
}

void CKvProtocol5::sendDeleteTicketReq(uint ticketID)
{
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_DELETE_TICKET, KV_BODY_REQ_DELETE_TICKET, KV_PROTOCOL_VERSION},
              PkgReqDeleteTicket{ticketID});
}

void CKvProtocol5::sendSendPageReq(uint ticketID, qint64 jobFileSize, qint64 jobFile2Size,
                                   const KELV_JOB_PROPERTY5& kvJobProperty5)
{
    if (!m_socket)
        return;
    // The 4 KB block is written straight from the caller's record.
    QDataStream out(m_socket);
    out.setVersion(kStreamVersion);
    kvWriteHeader(out, PkgHeader{PKG_REQ_SEND_PAGE, KV_BODY_REQ_SEND_PAGE, KV_PROTOCOL_VERSION});
    out << quint32(ticketID) << jobFileSize << jobFile2Size << kvJobProperty5;
}

void CKvProtocol5::sendNextActionReq(uint ticketID, qint32 action)
{
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_NEXT_ACTION, KV_BODY_REQ_NEXT_ACTION, KV_PROTOCOL_VERSION},
              PkgReqNextAction{ticketID, action});
}

void CKvProtocol5::sendLockServiceReq()
{
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_LOCK_SERVICE, 0, KV_PROTOCOL_VERSION});
}

void CKvProtocol5::sendUnlockServiceReq()
{
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_UNLOCK_SERVICE, 0, KV_PROTOCOL_VERSION});
}

void CKvProtocol5::sendServiceProtocolVerReq()
{
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_SERVICE_PROTOCOL_VER, 0, KV_PROTOCOL_VERSION});
}

void CKvProtocol5::sendPageDataRes(uint ticketID, uint type, qint32 size, const char* data)
{
    if (!m_socket)
        return;
    const qint32 n = (size > 0 && data) ? size : qMin<qint32>(size, 0);
    QDataStream out(m_socket);
    out.setVersion(kStreamVersion);
    kvWriteHeader(out, PkgHeader{PKG_RES_PAGE_DATA, quint32(KV_BODY_RES_PAGE_DATA + qMax<qint32>(n, 0)),
                                 KV_PROTOCOL_VERSION});
    out << PkgResPageData{ticketID, type, n};
    if (n > 0)
        out.writeRawData(data, n);
}

void CKvProtocol5::sendPrinterListRes(const QList<KELV_PRINTER_INFO5>& kvPrinterList)
{
    if (!m_socket)
        return;
    const quint32 n = quint32(kvPrinterList.size());
    QDataStream out(m_socket);
    out.setVersion(kStreamVersion);
    kvWriteHeader(out, PkgHeader{PKG_RES_PRINTER_LIST, KV_BODY_RES_PRINTER_LIST + KV_PRINTER_INFO5_WIRE_SIZE * n,
                                 KV_PROTOCOL_VERSION});
    out << PkgResPrinterList{n > 0 ? 1u : 0u, n};
    for (const KELV_PRINTER_INFO5& r : kvPrinterList)
        out << r;
}

void CKvProtocol5::sendHookRes(bool res, uint hookID)
{
    sendKvPkg(m_socket, PkgHeader{PKG_RES_HOOK, KV_BODY_RES_HOOK, KV_PROTOCOL_VERSION},
              PkgResHook{res ? 1u : 0u, hookID});
}

void CKvProtocol5::sendTicketRes(quint32 result, uint ticketID, uint ticketSeq)
{
    sendKvPkg(m_socket, PkgHeader{PKG_RES_TICKET, KV_BODY_RES_TICKET, KV_PROTOCOL_VERSION},
              PkgResTicket{result, ticketID, ticketSeq});
}

void CKvProtocol5::sendLockServiceRes(quint32 result)
{
    sendKvPkg(m_socket, PkgHeader{PKG_RES_LOCK_SERVICE, KV_BODY_RES_LOCK, KV_PROTOCOL_VERSION},
              PkgResLockPrinters{result});
}

void CKvProtocol5::sendPrinterStatusNty(uint hookID, SHookInfo5& hookInfo5)
{
    sendKvPkg(m_socket, PkgHeader{PKG_NTY_PRINTER_STATUS, KV_BODY_NTY_PRINTER_STATUS, KV_PROTOCOL_VERSION},
              PkgNtyPrinterStatus{hookID, hookInfo5});
}

void CKvProtocol5::sendPrinterStatusNtyBefore3(uint hookID, SHookInfo5_Bfr3& hookInfo5_Bfr3)
{
    sendKvPkg(m_socket,
              PkgHeader{PKG_NTY_PRINTER_STATUS, KV_BODY_NTY_PRINTER_STATUS_BFR3, KV_PROTOCOL_VERSION},
              PkgNtyPrinterStatusBfr3{hookID, hookInfo5_Bfr3});
}

void CKvProtocol5::sendTicketStatusNty(uint ticketID, uint status, uint info)
{
    sendKvPkg(m_socket, PkgHeader{PKG_NTY_TICKET_STATUS, KV_BODY_NTY_TICKET_STATUS, KV_PROTOCOL_VERSION},
              PkgNtyTicketStatus{ticketID, status, info});
}

void CKvProtocol5::sendGetPageDataReq(uint ticketID, uint type)
{
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_GET_PAGE_DATA, KV_BODY_REQ_GET_PAGE_DATA, KV_PROTOCOL_VERSION},
              PkgReqGetPageData{ticketID, type});
}

void CKvProtocol5::sendGetNextDataReq(uint ticketID, uint type)
{
    sendKvPkg(m_socket, PkgHeader{PKG_REQ_GET_NEXT_DATA, KV_BODY_REQ_GET_PAGE_DATA, KV_PROTOCOL_VERSION},
              PkgReqGetNextData{ticketID, type});
}

void CKvProtocol5::ReplyNoSupport(QDataStream& in)
{
    skipBody(in);
    sendKvPkg(m_socket, PkgHeader{PKG_RES_NO_SUPPORT, 0, KV_PROTOCOL_VERSION});
}

void CKvProtocol5::sendServiceProtocolVerRes()
{
    sendKvPkg(m_socket, PkgHeader{PKG_RES_SERVICE_PROTOCOL_VER, KV_BODY_RES_PROTOCOL_VER, KV_PROTOCOL_VERSION},
              quint32(KV_PROTOCOL_VERSION));
}

// ---- reading ----

bool CKvProtocol5::isRequestType(quint32 type) const
{
    switch (type) {
    case PKG_REQ_PRINTER_LIST:
    case PKG_REQ_HOOK:
    case PKG_REQ_DELETE_HOOK:
    case PKG_REQ_TICKET:
    case PKG_REQ_DELETE_TICKET:
    case PKG_REQ_SEND_PAGE:
    case PKG_REQ_GET_PAGE_DATA:
    case PKG_REQ_GET_NEXT_DATA:
    case PKG_REQ_NEXT_ACTION:
    case PKG_REQ_LOCK_SERVICE:
    case PKG_REQ_UNLOCK_SERVICE:
        return true;
    default:
        return false;
    }
}

bool CKvProtocol5::isResponseType(quint32 type) const
{
    switch (type) {
    case PKG_RES_PRINTER_LIST:
    case PKG_RES_HOOK:
    case PKG_RES_TICKET:
    case PKG_RES_PAGE_DATA:
    case PKG_RES_LOCK_SERVICE:
    case PKG_NTY_TICKET_STATUS:
    case PKG_NTY_PRINTER_STATUS:
        return true;
    default:
        return false;
    }
}

// -1: no fixed size (checked while decoding); -2: the body is skipped
// whatever its size.
int CKvProtocol5::expectedBodySize() const
{
    const quint32 type = m_pkgHeader.type;
    const quint32 version = m_pkgHeader.version;
    if (isRequestType(type) && version > KV_PROTOCOL_VERSION)
        return -2; // answered with type 19
    if (isResponseType(type) && version < KV_PROTOCOL_VERSION)
        return -2; // reported as no support
    switch (type) {
    case PKG_REQ_PRINTER_LIST:
    case PKG_REQ_LOCK_SERVICE:
    case PKG_REQ_UNLOCK_SERVICE:
    case PKG_RES_NO_SUPPORT:
    case PKG_REQ_SERVICE_PROTOCOL_VER:
        return -2; // no body of their own; anything announced is skipped
    case PKG_RES_PRINTER_LIST:
        return -1;
    case PKG_REQ_HOOK:
        return version == 1 ? KV_BODY_REQ_HOOK_V1 : KV_BODY_REQ_HOOK_BY_SN;
    case PKG_RES_HOOK:
        return KV_BODY_RES_HOOK;
    case PKG_REQ_DELETE_HOOK:
        return KV_BODY_SINGLE_HOOK;
    case PKG_REQ_TICKET:
        return version == 1 ? KV_BODY_REQ_TICKET_V1 : KV_BODY_REQ_TICKET_BY_SN;
    case PKG_RES_TICKET:
        return KV_BODY_RES_TICKET;
    case PKG_REQ_DELETE_TICKET:
        return KV_BODY_REQ_DELETE_TICKET;
    case PKG_REQ_SEND_PAGE:
        return KV_BODY_REQ_SEND_PAGE;
    case PKG_REQ_GET_PAGE_DATA:
    case PKG_REQ_GET_NEXT_DATA:
        return KV_BODY_REQ_GET_PAGE_DATA;
    case PKG_RES_PAGE_DATA:
        return -1;
    case PKG_REQ_NEXT_ACTION:
        return KV_BODY_REQ_NEXT_ACTION;
    case PKG_RES_LOCK_SERVICE:
        return KV_BODY_RES_LOCK;
    case PKG_NTY_TICKET_STATUS:
        return KV_BODY_NTY_TICKET_STATUS;
    case PKG_NTY_PRINTER_STATUS:
        return -1; // 36, or the older 28-byte form
    case PKG_RES_SERVICE_PROTOCOL_VER:
        return KV_BODY_RES_PROTOCOL_VER;
    default:
        return -2; // unidentified: skipped
    }
}

void CKvProtocol5::skipBody(QDataStream& in)
{
    if (m_pkgHeader.size > 0)
        in.skipRawData(int(m_pkgHeader.size));
}

void CKvProtocol5::fail(const char* why)
{
    qWarning("CKvProtocol5: %s (type %u, size %u, version %u); closing", why, m_pkgHeader.type,
             m_pkgHeader.size, m_pkgHeader.version);
    m_broken = true;
    m_pkgHeader = PkgHeader{0, 0, 0};
    emit protocolError();
}

void CKvProtocol5::unpackPackage()
{
    if (m_unpacking || m_broken || !m_socket)
        return;
    QDataStream in(m_socket);
    in.setVersion(kStreamVersion);
    m_unpacking = true;

    for (;;) {
        if (m_pkgHeader.size == 0) {
            if (m_socket->bytesAvailable() < KV_PKG_HEADER_SIZE)
                break;
            in >> m_pkgHeader.size >> m_pkgHeader.type >> m_pkgHeader.version;
            // Checked once, as soon as the header is in: an announced size
            // that cannot be right is never waited for.
            if (m_pkgHeader.size > KV_PKG_MAX_BODY) {
                fail("package larger than the limit");
                break;
            }
            const int expected = expectedBodySize();
            if (expected >= 0 && m_pkgHeader.size != quint32(expected)) {
                fail("package size does not match its record");
                break;
            }
            if (m_pkgHeader.type == PKG_RES_PRINTER_LIST && m_pkgHeader.version >= KV_PROTOCOL_VERSION &&
                (m_pkgHeader.size < quint32(KV_BODY_RES_PRINTER_LIST) ||
                 (m_pkgHeader.size - KV_BODY_RES_PRINTER_LIST) % KV_PRINTER_INFO5_WIRE_SIZE != 0)) {
                fail("printer list size is not a whole number of records");
                break;
            }
            if (m_pkgHeader.type == PKG_NTY_PRINTER_STATUS && m_pkgHeader.version >= KV_PROTOCOL_VERSION &&
                m_pkgHeader.size != quint32(KV_BODY_NTY_PRINTER_STATUS) &&
                m_pkgHeader.size != quint32(KV_BODY_NTY_PRINTER_STATUS_BFR3)) {
                fail("printer status size matches neither form");
                break;
            }
            if (m_pkgHeader.type == PKG_RES_PAGE_DATA && m_pkgHeader.version >= KV_PROTOCOL_VERSION &&
                m_pkgHeader.size < quint32(KV_BODY_RES_PAGE_DATA)) {
                fail("page data package shorter than its record");
                break;
            }
        }
        if (m_socket->bytesAvailable() < qint64(m_pkgHeader.size))
            break;

        const quint32 type = m_pkgHeader.type;
        const quint32 version = m_pkgHeader.version;
        if (isRequestType(type)) {
            if (version > KV_PROTOCOL_VERSION) {
                ReplyNoSupport(in);
            } else {
                switch (type) {
                case PKG_REQ_PRINTER_LIST:
                    skipBody(in);
                    emit reqPrinterList();
                    break;
                case PKG_REQ_HOOK: unpackHookReq(in); break;
                case PKG_REQ_DELETE_HOOK: unpackDeleteHookReq(in); break;
                case PKG_REQ_TICKET: unpackTicketReq(in); break;
                case PKG_REQ_DELETE_TICKET: unpackDeleteTicketReq(in); break;
                case PKG_REQ_SEND_PAGE: unpackSendPageReq(in); break;
                case PKG_REQ_GET_PAGE_DATA: unpackGetPageDataReq(in); break;
                case PKG_REQ_GET_NEXT_DATA: unpackGetNextDataReq(in); break;
                case PKG_REQ_NEXT_ACTION: unpackNextActionReq(in); break;
                case PKG_REQ_LOCK_SERVICE:
                    skipBody(in);
                    emit reqLockService();
                    break;
                case PKG_REQ_UNLOCK_SERVICE:
                    skipBody(in);
                    emit reqUnlockService();
                    break;
                default: break;
                }
            }
        } else if (isResponseType(type)) {
            if (version < KV_PROTOCOL_VERSION) {
                skipBody(in);
                emit resNoSupport();
            } else {
                switch (type) {
                case PKG_RES_PRINTER_LIST: unpackPrinterListRes(in); break;
                case PKG_RES_HOOK: unpackHookRes(in); break;
                case PKG_RES_TICKET: unpackTicketRes(in); break;
                case PKG_RES_PAGE_DATA: unpackPageDataRes(in); break;
                case PKG_RES_LOCK_SERVICE: unpackLockServiceRes(in); break;
                case PKG_NTY_TICKET_STATUS: unpackTicketStatusNty(in); break;
                case PKG_NTY_PRINTER_STATUS: unpackPrinterStatusNty(in); break;
                default: break;
                }
            }
        } else if (type == PKG_RES_NO_SUPPORT) {
            skipBody(in);
            emit resNoSupport();
        } else if (type == PKG_REQ_SERVICE_PROTOCOL_VER) {
            skipBody(in);
            sendServiceProtocolVerRes();
        } else if (type == PKG_RES_SERVICE_PROTOCOL_VER) {
            unpackServiceProtocolVerRes(in);
        } else {
            qWarning("Unidentified package received!...");
            skipBody(in);
        }
        if (m_broken)
            break;
        m_pkgHeader.size = 0;
    }

    m_unpacking = false;
}

// ---- decoders ----

void CKvProtocol5::unpackPrinterListRes(QDataStream& in)
{
    PkgResPrinterList head{0, 0};
    in >> head.result >> head.items;
    const quint32 fit = (m_pkgHeader.size - KV_BODY_RES_PRINTER_LIST) / KV_PRINTER_INFO5_WIRE_SIZE;
    if (head.items != fit) {
        fail("printer list count does not match its size");
        return;
    }
    QList<KELV_PRINTER_INFO5> list;
    list.reserve(int(head.items));
    for (quint32 i = 0; i < head.items; ++i) {
        KELV_PRINTER_INFO5 r;
        in >> r;
        list.append(r);
    }
    emit resPrinterList(head.result, list);
}

void CKvProtocol5::unpackHookReq(QDataStream& in)
{
    quint32 hookID = 0;
    in >> hookID;
    if (m_pkgHeader.version == 1) {
        KELV_PRINTER_INFO5 r;
        in >> r;
        emit reqHookPrinter(hookID, r);
    } else {
        char16_t serial[32];
        kvReadText(in, serial, 32);
        emit reqHookPrinterBySN(hookID, kvText(serial), m_pkgHeader.version);
    }
}

void CKvProtocol5::unpackHookRes(QDataStream& in)
{
    quint32 result = 0, hookID = 0;
    in >> result >> hookID;
    emit resHookPrinter(result, hookID);
}

void CKvProtocol5::unpackDeleteHookReq(QDataStream& in)
{
    quint32 hookID = 0;
    in >> hookID;
    emit reqDeleteHook(hookID);
}

void CKvProtocol5::unpackTicketReq(QDataStream& in)
{
    quint32 ticketID = 0;
    in >> ticketID;
    if (m_pkgHeader.version == 1) {
        char16_t name[128];
        kvReadText(in, name, 128);
        emit reqTicket(ticketID, kvText(name));
    } else {
        char16_t serial[32];
        kvReadText(in, serial, 32);
        emit reqTicketBySN(ticketID, kvText(serial));
    }
}

void CKvProtocol5::unpackTicketRes(QDataStream& in)
{
    quint32 result = 0, ticketID = 0, seq = 0;
    in >> result >> ticketID >> seq;
    emit resTicket(result, ticketID, seq);
}

void CKvProtocol5::unpackDeleteTicketReq(QDataStream& in)
{
    quint32 ticketID = 0;
    in >> ticketID;
    emit reqDeleteTicket(ticketID);
}

void CKvProtocol5::unpackSendPageReq(QDataStream& in)
{
    quint32 ticketID = 0;
    qint64 size1 = 0, size2 = 0;
    KELV_JOB_PROPERTY5 prop;
    in >> ticketID >> size1 >> size2 >> prop;
    emit reqSendPage(ticketID, size1, size2, prop);
}

void CKvProtocol5::unpackGetPageDataReq(QDataStream& in)
{
    quint32 ticketID = 0, type = 0;
    in >> ticketID >> type;
    emit reqGetPageData(ticketID, type);
}

void CKvProtocol5::unpackGetNextDataReq(QDataStream& in)
{
    quint32 ticketID = 0, type = 0;
    in >> ticketID >> type;
    emit reqGetNextData(ticketID, type);
}

void CKvProtocol5::unpackPageDataRes(QDataStream& in)
{
    quint32 ticketID = 0, type = 0;
    qint32 size = 0;
    in >> ticketID >> type >> size;
    const quint32 data = m_pkgHeader.size - KV_BODY_RES_PAGE_DATA;
    if ((size > 0 && quint32(size) != data) || (size <= 0 && data != 0)) {
        fail("page data size does not match its package");
        return;
    }
    const char* p = nullptr;
    if (size > 0) {
        m_buffer.resize(size);
        in.readRawData(m_buffer.data(), size);
        p = m_buffer.constData();
    }
    emit resPageData(ticketID, type, size, p);
}

void CKvProtocol5::unpackNextActionReq(QDataStream& in)
{
    quint32 ticketID = 0;
    qint32 action = 0;
    in >> ticketID >> action;
    emit reqNextAction(ticketID, action);
}

void CKvProtocol5::unpackLockServiceRes(QDataStream& in)
{
    quint32 result = 0;
    in >> result;
    emit resLockService(result);
}

void CKvProtocol5::unpackTicketStatusNty(QDataStream& in)
{
    quint32 ticketID = 0, status = 0, info = 0;
    in >> ticketID >> status >> info;
    emit ntyTicketStatus(ticketID, status, info);
}

void CKvProtocol5::unpackPrinterStatusNty(QDataStream& in)
{
    if (m_pkgHeader.size == quint32(KV_BODY_NTY_PRINTER_STATUS_BFR3)) {
        // The older three-value form is meant for older agents; this side
        // has no use for it and steps over it.
        qWarning("CKvProtocol5: older printer status form skipped");
        skipBody(in);
        return;
    }
    quint32 hookID = 0;
    SHookInfo5 info;
    in >> hookID >> info;
    emit ntyPrinterStatus(hookID, info);
}

void CKvProtocol5::unpackServiceProtocolVerRes(QDataStream& in)
{
    quint32 version = 0;
    in >> version;
    emit resServiceProtocolVer(version);
}
