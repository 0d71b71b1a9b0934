#ifndef KV_PRINT_RECORDS5_H
#define KV_PRINT_RECORDS5_H

// The fixed records that travel between the print agent, its caller and the
// print service: the printer description, the job property block of a page
// and the printer status of a hook, with the ticket enumerations.
//
// In memory the records are copied whole (1024, 4096 and 16 bytes). On the
// wire (a big-endian data stream) every 32-bit field travels as a 64-bit
// integer, zero-extended, and is read back keeping its low 32 bits; 16- and
// 8-bit fields keep their width; text fields are arrays of UTF-16 code units
// sent little-endian, zero-padded, with no terminator when they are full;
// reserved blocks are carried unchanged.

#include <QDataStream>
#include <QString>
#include <QtGlobal>

#include <cstdint>

// One printer as the service describes it.
struct KELV_PRINTER_INFO5
{
    quint32 dwVidPid;
    quint32 dwLinked;
    quint8 byReserveA[104];
    char16_t szFwVersion[32];
    char16_t szSerial[40];
    char16_t szPrinterName[128];
    char16_t szSymbolicLink[256];
};

// The property block of one page.
struct KELV_JOB_PROPERTY5
{
    quint32 dwSize;
    quint32 dwPaperType;
    quint32 dwCustomIndex;
    quint32 dwReserved1;
    quint32 dwVidPid;
    quint32 dwWindowID;
    quint32 dwSplEventId;
    quint32 dwFlags;
    qint16 shOrientation;
    qint16 shCopies;
    qint16 shSharpen;
    qint16 shReserved1;
    quint16 wColorTableMode;
    quint16 wRibbonVendor;
    quint16 wReserved3;
    quint16 wFwJobId;
    quint8 byPrintMode;
    quint8 byDataType;
    quint8 byApplyMatte;
    quint8 byReserved3;
    quint8 byReserved4;
    quint8 byReserved5;
    quint8 byPrintedOut;
    quint8 byUseRMJ;
    quint8 byReservedA[200];
    char16_t szWorkDir[256];
    char16_t szTableDir[256];
    char16_t szQueueDir[256];
    char16_t szJobName[64];
    char16_t szJobName2[64];
    char16_t szPrinterName[128];
    char16_t szSymbolicLink[256];
    quint8 byReservedB[1280];
};

// The status of a hooked printer.
struct SHookInfo5
{
    quint32 ulRibbonType;
    quint32 ulRibbonCount;
    quint32 ulPrinterStatus;
    quint32 ulRibbonVendor;
};

// The status form of peers older than protocol version 3 (no ribbon vendor).
struct SHookInfo5_Bfr3
{
    quint32 ulRibbonType;
    quint32 ulRibbonCount;
    quint32 ulPrinterStatus;
};

static_assert(sizeof(char16_t) == 2, "text units are 16 bits");
static_assert(sizeof(KELV_PRINTER_INFO5) == 1024, "printer record is 1024 bytes");
static_assert(sizeof(KELV_JOB_PROPERTY5) == 4096, "job property block is 4096 bytes");
static_assert(sizeof(SHookInfo5) == 16, "hook status is 16 bytes");
static_assert(sizeof(SHookInfo5_Bfr3) == 12, "older hook status is 12 bytes");

// Wire sizes.
enum : int {
    KV_PRINTER_INFO5_WIRE_SIZE = 1032,
    KV_JOB_PROPERTY5_WIRE_SIZE = 4128,
    KV_HOOK_INFO5_WIRE_SIZE = 32,
    KV_HOOK_INFO5_BFR3_WIRE_SIZE = 24
};

// The agent's own state of a ticket.
enum ETicketState {
    INVALID = 0,
    FAILED = 1,
    REQUESTING = 2,
    VALIDATED = 3,
    ACTIVED = 4
};

// The status a ticket-status notification carries.
enum ETicketStatus {
    KV_TICKET_STATUS_FAILED = 0,
    KV_TICKET_STATUS_ACTIVE = 1,
    KV_TICKET_STATUS_DELETED = 2,
    KV_TICKET_STATUS_SUBMITTING_PAGE = 3,
    KV_TICKET_STATUS_TRANSFERING_PAGE = 4,
    KV_TICKET_STATUS_JOB_BEGIN = 5,
    KV_TICKET_STATUS_JOB_END = 6,
    KV_TICKET_STATUS_JOB_PRINTED = 7,
    KV_TICKET_STATUS_RELINK_USB = 8,
    KV_TICKET_STATUS_PRINT_ERROR = 9
};

// Error codes declared beside the status values.
enum ETicketError {
    KV_TICKET_ERROR_NONE = 0,
    KV_TICKET_ERROR_OUT_MEMORY = 1,
    KV_TICKET_ERROR_CREATE_FILE = 2,
    KV_TICKET_ERROR_SAVE_FILE = 3,
    KV_TICKET_ERROR_WRONG_TICKET = 4,
    KV_TICKET_ERROR_MAKE_JOB = 5,
    KV_TICKET_ERROR_MULTI_JOB = 6
};

// Text fields. kvSetText zero-fills the field, then copies in as many UTF-16
// units of the text as fit, without a terminator of its own. kvText reads up
// to the first zero unit, or the whole field when none is zero.
void kvSetText(char16_t* pField, int iUnits, const QString& strText);
QString kvText(const char16_t* pField, int iUnits);

template <int N>
inline void kvSetText(char16_t (&field)[N], const QString& strText)
{
    kvSetText(field, N, strText);
}
template <int N>
inline QString kvText(const char16_t (&field)[N])
{
    return kvText(field, N);
}

// A text field as raw little-endian bytes on a stream.
void kvWriteText(QDataStream& out, const char16_t* pField, int iUnits);
void kvReadText(QDataStream& in, char16_t* pField, int iUnits);

// A 32-bit field as a 64-bit wire integer.
void kvWriteWide(QDataStream& out, quint32 v);
quint32 kvReadWide(QDataStream& in);

QDataStream& operator<<(QDataStream& out, const KELV_PRINTER_INFO5& r);
QDataStream& operator>>(QDataStream& in, KELV_PRINTER_INFO5& r);
QDataStream& operator<<(QDataStream& out, const KELV_JOB_PROPERTY5& r);
QDataStream& operator>>(QDataStream& in, KELV_JOB_PROPERTY5& r);
QDataStream& operator<<(QDataStream& out, const SHookInfo5& r);
QDataStream& operator>>(QDataStream& in, SHookInfo5& r);
QDataStream& operator<<(QDataStream& out, const SHookInfo5_Bfr3& r);

#endif
