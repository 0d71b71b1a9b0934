// The print-service package decoder, fed the same bytes whole, one byte at
// a time and in chunks: all three must raise the same signals with the same
// values, write the same replies and end in the same state.

#include "FuzzSupport.h"

#include "KvProtocol5.h"
#include "PipeDevice.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// Dumps the object's own bytes, so padding counts as well as fields, and two runs agree on a
// record only if each byte matches. It fits plain records alone: a pointer or Qt container inside
// one would show up as an address, which differs from run to run.
template <class T>
QString Hex(const T& record)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&record), int(sizeof record)).toHex());
}

// Turns each signal into one line of text in the order of arrival, so that comparing two
// transcripts checks the sequence of the signals along with their values.
struct Recorder
{
    QStringList events;

    // The handlers keep this Recorder's address through add, so it must neither move nor go away
    // while p can still emit. Connected without a context object, they run inside the emit itself,
    // which is why arguments passed by reference or raw pointer can still be read; each is turned
    // into text at once and none is kept.
    void Attach(CKvProtocol5* p)
    {
        auto add = [this](const QString& s) { events << s; };
        QObject::connect(p, &CKvProtocol5::reqPrinterList, [=] { add("reqPrinterList"); });
        QObject::connect(p, &CKvProtocol5::reqHookPrinter,
                         [=](uint id, KELV_PRINTER_INFO5& r) { add(QString("reqHookPrinter %1 %2").arg(id).arg(Hex(r))); });
        QObject::connect(p, &CKvProtocol5::reqHookPrinterBySN, [=](uint id, QString s, uint v) {
            add(QString("reqHookPrinterBySN %1 %2 %3").arg(id).arg(s).arg(v));
        });
        QObject::connect(p, &CKvProtocol5::reqDeleteHook, [=](uint id) { add(QString("reqDeleteHook %1").arg(id)); });
        QObject::connect(p, &CKvProtocol5::reqTicket,
                         [=](uint id, QString s) { add(QString("reqTicket %1 %2").arg(id).arg(s)); });
        QObject::connect(p, &CKvProtocol5::reqTicketBySN,
                         [=](uint id, QString s) { add(QString("reqTicketBySN %1 %2").arg(id).arg(s)); });
        QObject::connect(p, &CKvProtocol5::reqDeleteTicket, [=](uint id) { add(QString("reqDeleteTicket %1").arg(id)); });
        QObject::connect(p, &CKvProtocol5::reqSendPage, [=](uint id, qint64 a, qint64 b, KELV_JOB_PROPERTY5& r) {
            add(QString("reqSendPage %1 %2 %3 %4").arg(id).arg(a).arg(b).arg(Hex(r)));
        });
        QObject::connect(p, &CKvProtocol5::reqGetPageData,
                         [=](uint id, uint t) { add(QString("reqGetPageData %1 %2").arg(id).arg(t)); });
        QObject::connect(p, &CKvProtocol5::reqGetNextData,
                         [=](uint id, uint t) { add(QString("reqGetNextData %1 %2").arg(id).arg(t)); });
        QObject::connect(p, &CKvProtocol5::reqNextAction,
                         [=](uint id, qint32 a) { add(QString("reqNextAction %1 %2").arg(id).arg(a)); });
        QObject::connect(p, &CKvProtocol5::reqLockService, [=] { add("reqLockService"); });
        QObject::connect(p, &CKvProtocol5::reqUnlockService, [=] { add("reqUnlockService"); });
        // The whole list becomes one event, with a space before each record; an empty list leaves
        // just the name and r. A list split differently between runs would therefore show as a
        // difference.
        QObject::connect(p, &CKvProtocol5::resPrinterList, [=](quint32 r, QList<KELV_PRINTER_INFO5>& l) {
            QString s = QString("resPrinterList %1").arg(r);
            for (const KELV_PRINTER_INFO5& i : l)
                s += QLatin1Char(' ') + Hex(i);
            add(s);
        });
        QObject::connect(p, &CKvProtocol5::resHookPrinter,
                         [=](quint32 r, uint id) { add(QString("resHookPrinter %1 %2").arg(r).arg(id)); });
        QObject::connect(p, &CKvProtocol5::resTicket, [=](quint32 r, uint id, uint seq) {
            add(QString("resTicket %1 %2 %3").arg(r).arg(id).arg(seq));
        });
        QObject::connect(p, &CKvProtocol5::resPageData, [=](uint id, uint t, qint32 n, const char* d) {
            // A null pointer or a length of 0 or less is recorded as no bytes, while n itself
            // still goes into the event as received. For n = 4 and the bytes abcd the event ends
            // in "4 61626364".
            const QByteArray bytes = (d && n > 0) ? QByteArray(d, n) : QByteArray();
            add(QString("resPageData %1 %2 %3 %4").arg(id).arg(t).arg(n).arg(QString::fromLatin1(bytes.toHex())));
        });
        QObject::connect(p, &CKvProtocol5::resLockService, [=](quint32 r) { add(QString("resLockService %1").arg(r)); });
        QObject::connect(p, &CKvProtocol5::ntyPrinterStatus,
                         [=](uint id, SHookInfo5& h) { add(QString("ntyPrinterStatus %1 %2").arg(id).arg(Hex(h))); });
        QObject::connect(p, &CKvProtocol5::ntyTicketStatus, [=](uint id, uint s, uint i) {
            add(QString("ntyTicketStatus %1 %2 %3").arg(id).arg(s).arg(i));
        });
        QObject::connect(p, &CKvProtocol5::resServiceProtocolVer,
                         [=](uint v) { add(QString("resServiceProtocolVer %1").arg(v)); });
        QObject::connect(p, &CKvProtocol5::resNoSupport, [=] { add("resNoSupport"); });
        QObject::connect(p, &CKvProtocol5::protocolError, [=] { add("protocolError"); });
    }
};

// One decoder with its own device and transcript, so that runs share no state. The order of the
// members matters: protocol is given the device's address, so device is built before it and
// destroyed after it.
struct Run
{
    PipeDevice device;
    CKvProtocol5 protocol{nullptr, &device};
    Recorder recorder;
    Run() { recorder.Attach(&protocol); }
    // Puts all that is compared into one string: events, reply bytes in hex and the broken flag.
    // It is asked a second time for the failure message, so it must not use up what it reads.
    QString State() const
    {
        return recorder.events.join(QLatin1Char('\n')) + QStringLiteral("\nwritten ") +
               QString::fromLatin1(device.written().toHex()) + QStringLiteral("\nbroken ") +
               QString::number(protocol.isBroken());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    Run whole, bytewise, chunked;
    whole.device.feed(bytes);
    bytewise.device.feedBytewise(bytes);
    // Chunk lengths from the bytes themselves: 1 to 64.
    for (int i = 0; i < bytes.size();) {
        // The byte at the start of a chunk sets its length: 0x00 gives 1, 0x3F gives 64, 0x40
        // gives 1 again. Without the cast to uchar, 0xFF could count as -1 where char is signed,
        // making n 0 and the loop endless.
        const int n = 1 + (uchar(bytes.at(i)) % 64);
        // mid() stops at the end of the input, so the last chunk may be shorter than n; i then
        // passes the size and the loop ends.
        chunked.device.feed(bytes.mid(i, n));
        i += n;
    }
    const QString a = whole.State();
    // Comparing both split runs with the whole one is enough: if each equals a, they equal each
    // other.
    if (bytewise.State() != a || chunked.State() != a) {
        std::fprintf(stderr, "decoders disagree\nwhole:\n%s\nbytewise:\n%s\nchunked:\n%s\n", qPrintable(a),
                     qPrintable(bytewise.State()), qPrintable(chunked.State()));
        std::abort();
    }
    return 0;
}

// Lets the protocol's own send methods write the seeds, so the fuzzer starts from packages in the
// real format. Nothing is fed to p; it serves as a writer for both the client's and the service's
// side.
int FuzzMakeSeeds(const QString& strFolder)
{
    PipeDevice d;
    CKvProtocol5 p(nullptr, &d);
    bool ok = true;
    // Each call takes the bytes written since the one before, so the sends above a seed() line
    // make up that file. The &= does not short-circuit: after a failed seed the later ones are
    // still written, and ok stays false.
    auto seed = [&](const char* pName) { ok &= tessel::fuzz::WriteSeed(strFolder, QString::fromLatin1(pName), d.takeWritten()); };
    p.sendPrinterListReq();
    p.sendHookReqBySN(7, QStringLiteral("SN123"));
    p.sendTicketReqBySN(9, QStringLiteral("SN123"));
    p.sendDeleteTicketReq(9);
    p.sendServiceProtocolVerReq();
    seed("client_requests.bin");
    // The braces initialise the fields not set below, so the seed does not depend on what was on
    // the stack.
    KELV_JOB_PROPERTY5 prop{};
    prop.dwSize = sizeof prop;
    p.sendSendPageReq(9, 1000, 0, prop);
    p.sendNextActionReq(9, 1);
    // The length 4 covers the letters and leaves out the literal's closing zero.
    p.sendPageDataRes(9, 1, 4, "abcd");
    seed("send_page.bin");
    QList<KELV_PRINTER_INFO5> printers;
    KELV_PRINTER_INFO5 info{};
    info.dwVidPid = 0x12345678;
    // The same record twice, so the seed holds a list with more than one entry.
    printers << info << info;
    p.sendPrinterListRes(printers);
    p.sendHookRes(true, 7);
    p.sendTicketRes(1, 9, 3);
    SHookInfo5 hook{};
    hook.ulRibbonType = 2;
    p.sendPrinterStatusNty(7, hook);
    p.sendTicketStatusNty(9, 2, 0);
    p.sendGetPageDataReq(9, 1);
    p.sendLockServiceRes(1);
    p.sendServiceProtocolVerRes();
    seed("service_replies.bin");
    return ok ? 0 : 1;
}
