#ifndef KV_PROTOCOL5_H
#define KV_PROTOCOL5_H

// The package protocol of the print service. Every package is a 12-byte
// header followed by a body of the size the header announces. On the wire the
// header is size, type, version (each 32-bit big-endian); in memory it is
// declared type, size, version. All package data are written with a data
// stream of version 12, big-endian.
//
// CKvProtocol5 serves both ends: it sends every request, response and
// notification and decodes every package type on one byte device.
//
// Framing is kept exact: every package's body is consumed by exactly the size
// its header announces, also for unknown types and for type 20. A header that
// announces more than KV_PKG_MAX_BODY bytes, or a size that differs from the
// fixed size of the body it names, or a printer list whose count does not match
// its size, stops the reader and raises protocolError(); the owner then closes
// the connection.

#include "KvPrintRecords5.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>

// The protocol version of this side.
enum : quint32 { KV_PROTOCOL_VERSION = 3 };

// The largest body this side accepts.
enum : quint32 { KV_PKG_MAX_BODY = 4u * 1024u * 1024u };

enum EPkgType : quint32 {
    PKG_REQ_PRINTER_LIST = 1,
    PKG_RES_PRINTER_LIST = 2,
    PKG_REQ_HOOK = 3,
    PKG_RES_HOOK = 4,
    PKG_REQ_DELETE_HOOK = 5,
    PKG_REQ_TICKET = 6,
    PKG_RES_TICKET = 7,
    PKG_REQ_DELETE_TICKET = 8,
    PKG_REQ_SEND_PAGE = 9,
    PKG_REQ_GET_PAGE_DATA = 10,
    PKG_REQ_GET_NEXT_DATA = 11,
    PKG_RES_PAGE_DATA = 12,
    PKG_REQ_NEXT_ACTION = 13,
    PKG_REQ_LOCK_SERVICE = 14,
    PKG_RES_LOCK_SERVICE = 15,
    PKG_REQ_UNLOCK_SERVICE = 16,
    PKG_NTY_TICKET_STATUS = 17,
    PKG_NTY_PRINTER_STATUS = 18,
    PKG_RES_NO_SUPPORT = 19,
    PKG_REQ_SERVICE_PROTOCOL_VER = 20,
    PKG_RES_SERVICE_PROTOCOL_VER = 21
};

struct PkgHeader
{
    quint32 type;
    quint32 size;
    quint32 version;
};
static_assert(sizeof(PkgHeader) == 12, "package header is 12 bytes");

enum : int { KV_PKG_HEADER_SIZE = 12 };

// ---- bodies (wire sizes in the comments) ----

struct PkgResPrinterList // 8, then 1032 per printer
{
    quint32 result;
    quint32 items;
};

struct PkgReqHookBySN // 68
{
    uint hookID;
    char16_t szSerial[32];
};

struct PkgReqHook // 1036, header version 1 only
{
    uint hookID;
    KELV_PRINTER_INFO5 kvPrinterInfo5;
};

struct PkgResHook // 8
{
    quint32 result;
    uint hookID;
};

struct PkgSingleHook // 4
{
    uint hookID;
};

struct PkgReqTicketBySN // 68
{
    uint ticketID;
    char16_t szSerial[32];
};

struct PkgReqTicket // 260, header version 1 only
{
    uint ticketID;
    char16_t szPrinterName[128];
};

struct PkgResTicket // 12
{
    quint32 result;
    uint ticketID;
    uint ticketSeq;
};

struct PkgReqDeleteTicket // 4
{
    uint ticketID;
};

struct PkgReqSendPage // 4148
{
    uint ticketID;
    qint64 jobFileSize;
    qint64 jobFile2Size;
    KELV_JOB_PROPERTY5 jobProperty;
};

struct PkgReqGetPageData // 8, types 10 and 11
{
    uint ticketID;
    uint type;
};
typedef PkgReqGetPageData PkgReqGetNextData;

struct PkgResPageData // 12, then the data bytes
{
    uint ticketID;
    uint type;
    qint32 size;
};

struct PkgReqNextAction // 8
{
    uint ticketID;
    qint32 action;
};

struct PkgResLockPrinters // 4
{
    quint32 result;
};

struct PkgNtyTicketStatus // 12
{
    uint ticketID;
    uint status;
    uint info;
};

struct PkgNtyPrinterStatus // 36
{
    uint hookID;
    SHookInfo5 hookInfo5;
};

struct PkgNtyPrinterStatusBfr3 // 28, sent to peers older than version 3
{
    uint hookID;
    SHookInfo5_Bfr3 hookInfo5_Bfr3;
};

enum : int {
    KV_BODY_RES_PRINTER_LIST = 8,
    KV_BODY_REQ_HOOK_BY_SN = 68,
    KV_BODY_REQ_HOOK_V1 = 1036,
    KV_BODY_RES_HOOK = 8,
    KV_BODY_SINGLE_HOOK = 4,
    KV_BODY_REQ_TICKET_BY_SN = 68,
    KV_BODY_REQ_TICKET_V1 = 260,
    KV_BODY_RES_TICKET = 12,
    KV_BODY_REQ_DELETE_TICKET = 4,
    KV_BODY_REQ_SEND_PAGE = 4148,
    KV_BODY_REQ_GET_PAGE_DATA = 8,
    KV_BODY_RES_PAGE_DATA = 12,
    KV_BODY_REQ_NEXT_ACTION = 8,
    KV_BODY_RES_LOCK = 4,
    KV_BODY_NTY_TICKET_STATUS = 12,
    KV_BODY_NTY_PRINTER_STATUS = 36,
    KV_BODY_NTY_PRINTER_STATUS_BFR3 = 28,
    KV_BODY_RES_PROTOCOL_VER = 4
};

QDataStream& operator<<(QDataStream& out, const PkgResPrinterList& r);
QDataStream& operator<<(QDataStream& out, const PkgReqHookBySN& r);
QDataStream& operator<<(QDataStream& out, const PkgResHook& r);
QDataStream& operator<<(QDataStream& out, const PkgSingleHook& r);
QDataStream& operator<<(QDataStream& out, const PkgReqTicketBySN& r);
QDataStream& operator<<(QDataStream& out, const PkgResTicket& r);
QDataStream& operator<<(QDataStream& out, const PkgReqDeleteTicket& r);
QDataStream& operator<<(QDataStream& out, const PkgReqSendPage& r);
QDataStream& operator<<(QDataStream& out, const PkgReqGetPageData& r);
QDataStream& operator<<(QDataStream& out, const PkgResPageData& r);
QDataStream& operator<<(QDataStream& out, const PkgReqNextAction& r);
QDataStream& operator<<(QDataStream& out, const PkgResLockPrinters& r);
QDataStream& operator<<(QDataStream& out, const PkgNtyTicketStatus& r);
QDataStream& operator<<(QDataStream& out, const PkgNtyPrinterStatus& r);
QDataStream& operator<<(QDataStream& out, const PkgNtyPrinterStatusBfr3& r);

// Writes the header in wire order (size, type, version).
void kvWriteHeader(QDataStream& out, const PkgHeader& header);

// Writes one package: a fresh data stream on the device, version 12, the
// header in wire order, then the body with its own writer. The caller fills
// the header; the size is not measured here.
template <class T>
void sendKvPkg(QIODevice* device, const PkgHeader& header, const T& body)
{
    if (!device)
        return;
    QDataStream out(device);
    out.setVersion(QDataStream::Qt_4_8);
    kvWriteHeader(out, header);
    out << body;
}

void sendKvPkg(QIODevice* device, const PkgHeader& header);

class CKvProtocol5 : public QObject
{
    Q_OBJECT
public:
    CKvProtocol5(QObject* parent, QIODevice* socket);
    ~CKvProtocol5() override;

    void setSocket(QIODevice* socket);
    QIODevice* socket() const { return m_socket; }

    // True once a framing fault stopped the reader.
    bool isBroken() const { return m_broken; }

    // client end
    void sendPrinterListReq();
    void sendHookReqBySN(uint hookID, const QString& serial);
    void sendDeleteHookReq(uint hookID);
    void sendTicketReqBySN(uint ticketID, const QString& serial);
    void sendDeleteTicketReq(uint ticketID);
    void sendSendPageReq(uint ticketID, qint64 jobFileSize, qint64 jobFile2Size,
                         const KELV_JOB_PROPERTY5& kvJobProperty5);
    void sendNextActionReq(uint ticketID, qint32 action);
    void sendLockServiceReq();
    void sendUnlockServiceReq();
    void sendServiceProtocolVerReq();
    void sendPageDataRes(uint ticketID, uint type, qint32 size, const char* data);

    // service end
    void sendPrinterListRes(const QList<KELV_PRINTER_INFO5>& kvPrinterList);
    void sendHookRes(bool res, uint hookID);
    void sendTicketRes(quint32 result, uint ticketID, uint ticketSeq);
    void sendLockServiceRes(quint32 result);
    void sendPrinterStatusNty(uint hookID, SHookInfo5& hookInfo5);
    void sendPrinterStatusNtyBefore3(uint hookID, SHookInfo5_Bfr3& hookInfo5_Bfr3);
    void sendTicketStatusNty(uint ticketID, uint status, uint info);
    void sendGetPageDataReq(uint ticketID, uint type);
    void sendGetNextDataReq(uint ticketID, uint type);

    // either end
    void ReplyNoSupport(QDataStream& in);
    void sendServiceProtocolVerRes();

signals:
    void reqPrinterList();
    void reqHookPrinter(uint hookID, KELV_PRINTER_INFO5& kvPrinterInfo5);
    void reqHookPrinterBySN(uint hookID, QString serial, uint AgentVer);
    void reqDeleteHook(uint hookID);
    void reqTicket(uint ticketID, QString printerName);
    void reqTicketBySN(uint ticketID, QString serial);
    void reqDeleteTicket(uint ticketID);
    void reqSendPage(uint ticketID, qint64 jobFileSize, qint64 jobFile2Size, KELV_JOB_PROPERTY5& kvJobProperty5);
    void reqGetPageData(uint ticketID, uint type);
    void reqGetNextData(uint ticketID, uint type);
    void reqNextAction(uint ticketID, qint32 action);
    void reqLockService();
    void reqUnlockService();
    void resPrinterList(quint32 result, QList<KELV_PRINTER_INFO5>& kvPrinterList);
    void resHookPrinter(quint32 result, uint hookID);
    void resTicket(quint32 result, uint ticketID, uint ticketSeq);
    void resPageData(uint ticketID, uint type, qint32 size, const char* data);
    void resLockService(quint32 result);
    void ntyPrinterStatus(uint hookID, SHookInfo5& hookInfo5);
    void ntyTicketStatus(uint ticketID, uint status, uint info);
    void resServiceProtocolVer(uint version);
    void resNoSupport();
    // The peer broke the framing (oversized or mis-sized package); the reader
    // has stopped and the owner closes the connection.
    void protocolError();

protected slots:
    void unpackPackage();

private:
    // Size the body of the pending header must have before it is decoded;
    // -1 when any size is acceptable (checked by the decoder).
    int expectedBodySize() const;
    bool isRequestType(quint32 type) const;
    bool isResponseType(quint32 type) const;
    void skipBody(QDataStream& in);
    void fail(const char* why);

    void unpackPrinterListRes(QDataStream& in);
    void unpackHookReq(QDataStream& in);
    void unpackHookRes(QDataStream& in);
    void unpackDeleteHookReq(QDataStream& in);
    void unpackTicketReq(QDataStream& in);
    void unpackTicketRes(QDataStream& in);
    void unpackDeleteTicketReq(QDataStream& in);
    void unpackSendPageReq(QDataStream& in);
    void unpackGetPageDataReq(QDataStream& in);
    void unpackGetNextDataReq(QDataStream& in);
    void unpackPageDataRes(QDataStream& in);
    void unpackNextActionReq(QDataStream& in);
    void unpackLockServiceRes(QDataStream& in);
    void unpackTicketStatusNty(QDataStream& in);
    void unpackPrinterStatusNty(QDataStream& in);
    void unpackServiceProtocolVerRes(QDataStream& in);

    bool m_unpacking;
    QIODevice* m_socket;
    PkgHeader m_pkgHeader;
    QByteArray m_buffer;
    bool m_broken;
};

#endif
