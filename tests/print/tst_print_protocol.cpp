// The package protocol, the records and the hook, ticket and job objects:
// golden bytes, decoding across arbitrary read boundaries, version rules and
// framing faults.

#include "KvHookTicket5.h"
#include "KvProtocol5.h"
#include "PipeDevice.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>

namespace {

QByteArray Hex(const char* s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

QByteArray Header(quint32 size, quint32 type, quint32 version)
{
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out << size << type << version;
    return b;
}

QByteArray U32(quint32 v)
{
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out << v;
    return b;
}

template <class T>
QByteArray Wire(const T& record)
{
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out.setVersion(12);
    out << record;
    return b;
}

template <class T>
T Read(const QByteArray& bytes)
{
    T r;
    std::memset(&r, 0xAB, sizeof(r));
    QDataStream in(bytes);
    in.setVersion(12);
    in >> r;
    return r;
}

KELV_JOB_PROPERTY5 EmptyProperty()
{
    KELV_JOB_PROPERTY5 p;
    std::memset(&p, 0, sizeof(p));
    return p;
}

// Everything a receiving protocol object raised, as text, in order.
struct Recorder
{
    QStringList events;
    QList<QByteArray> pageData;

    void attach(CKvProtocol5* p)
    {
        QObject::connect(p, &CKvProtocol5::reqPrinterList, [this] { events << "reqPrinterList"; });
        QObject::connect(p, &CKvProtocol5::reqHookPrinter, [this](uint id, KELV_PRINTER_INFO5& r) {
            events << QString("reqHookPrinter %1 %2").arg(id).arg(kvText(r.szSerial));
        });
        QObject::connect(p, &CKvProtocol5::reqHookPrinterBySN, [this](uint id, QString s, uint v) {
            events << QString("reqHookPrinterBySN %1 %2 %3").arg(id).arg(s).arg(v);
        });
        QObject::connect(p, &CKvProtocol5::reqDeleteHook,
                         [this](uint id) { events << QString("reqDeleteHook %1").arg(id); });
        QObject::connect(p, &CKvProtocol5::reqTicket,
                         [this](uint id, QString n) { events << QString("reqTicket %1 %2").arg(id).arg(n); });
        QObject::connect(p, &CKvProtocol5::reqTicketBySN,
                         [this](uint id, QString s) { events << QString("reqTicketBySN %1 %2").arg(id).arg(s); });
        QObject::connect(p, &CKvProtocol5::reqDeleteTicket,
                         [this](uint id) { events << QString("reqDeleteTicket %1").arg(id); });
        QObject::connect(p, &CKvProtocol5::reqSendPage,
                         [this](uint id, qint64 a, qint64 b, KELV_JOB_PROPERTY5& r) {
                             events << QString("reqSendPage %1 %2 %3 %4 %5")
                                           .arg(id).arg(a).arg(b).arg(r.dwCustomIndex).arg(kvText(r.szJobName));
                         });
        QObject::connect(p, &CKvProtocol5::reqGetPageData,
                         [this](uint id, uint t) { events << QString("reqGetPageData %1 %2").arg(id).arg(t); });
        QObject::connect(p, &CKvProtocol5::reqGetNextData,
                         [this](uint id, uint t) { events << QString("reqGetNextData %1 %2").arg(id).arg(t); });
        QObject::connect(p, &CKvProtocol5::reqNextAction,
                         [this](uint id, qint32 a) { events << QString("reqNextAction %1 %2").arg(id).arg(a); });
        QObject::connect(p, &CKvProtocol5::reqLockService, [this] { events << "reqLockService"; });
        QObject::connect(p, &CKvProtocol5::reqUnlockService, [this] { events << "reqUnlockService"; });
        QObject::connect(p, &CKvProtocol5::resPrinterList, [this](quint32 r, QList<KELV_PRINTER_INFO5>& l) {
            QStringList serials;
            for (const auto& x : l)
                serials << kvText(x.szSerial);
            events << QString("resPrinterList %1 [%2]").arg(r).arg(serials.join(','));
        });
        QObject::connect(p, &CKvProtocol5::resHookPrinter,
                         [this](quint32 r, uint id) { events << QString("resHookPrinter %1 %2").arg(r).arg(id); });
        QObject::connect(p, &CKvProtocol5::resTicket, [this](quint32 r, uint id, uint seq) {
            events << QString("resTicket %1 %2 %3").arg(r).arg(id).arg(seq);
        });
        QObject::connect(p, &CKvProtocol5::resPageData, [this](uint id, uint t, qint32 n, const char* d) {
            events << QString("resPageData %1 %2 %3 %4").arg(id).arg(t).arg(n).arg(d ? "data" : "null");
            pageData << (d ? QByteArray(d, n) : QByteArray());
        });
        QObject::connect(p, &CKvProtocol5::resLockService,
                         [this](quint32 r) { events << QString("resLockService %1").arg(r); });
        QObject::connect(p, &CKvProtocol5::ntyPrinterStatus, [this](uint id, SHookInfo5& h) {
            events << QString("ntyPrinterStatus %1 %2 %3 %4 %5")
                          .arg(id).arg(h.ulRibbonType).arg(h.ulRibbonCount).arg(h.ulPrinterStatus).arg(h.ulRibbonVendor);
        });
        QObject::connect(p, &CKvProtocol5::ntyTicketStatus, [this](uint id, uint s, uint i) {
            events << QString("ntyTicketStatus %1 %2 %3").arg(id).arg(s).arg(i);
        });
        QObject::connect(p, &CKvProtocol5::resServiceProtocolVer,
                         [this](uint v) { events << QString("resServiceProtocolVer %1").arg(v); });
        QObject::connect(p, &CKvProtocol5::resNoSupport, [this] { events << "resNoSupport"; });
        QObject::connect(p, &CKvProtocol5::protocolError, [this] { events << "protocolError"; });
    }
};

// A sender and a receiver, each on its own pipe.
struct Pair
{
    PipeDevice outPipe;
    PipeDevice inPipe;
    CKvProtocol5 sender{nullptr, &outPipe};
    CKvProtocol5 receiver{nullptr, &inPipe};
    Recorder rec;
    Pair() { rec.attach(&receiver); }
};

void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), qint64(data.size()));
}

QByteArray Pattern(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 131 + 7) & 0xFF);
    return b;
}

} // namespace

class TestPrintProtocol : public QObject
{
    Q_OBJECT

private slots:
    void printerRecordWire();
    void jobPropertyWire();
    void hookInfoWire();
    void headerGolden();
    void deleteHookGolden();
    void hookRequestSerial();
    void sendPageGolden();
    void printerListBodies();
    void pageDataBodies();
    void decodeAcrossBoundaries_data();
    void decodeAcrossBoundaries();
    void pendingHeaderKeepsState();
    void versionRules_data();
    void versionRules();
    void framingKeepsStep_data();
    void framingKeepsStep();
    void framingFaultsStopReader_data();
    void framingFaultsStopReader();
    void jobFiles();
    void jobProgressAndChunks();
    void jobOf200000Bytes();
    void ticketAndHookBasics();
};

void TestPrintProtocol::printerRecordWire()
{
    KELV_PRINTER_INFO5 p;
    std::memset(&p, 0, sizeof(p));
    p.dwVidPid = 7;
    p.dwLinked = 1;
    p.byReserveA[0] = 0x5A;
    kvSetText(p.szSerial, QStringLiteral("SN-1"));
    kvSetText(p.szPrinterName, QStringLiteral("Printer \u00e9"));
    const QByteArray w = Wire(p);
    QCOMPARE(w.size(), int(KV_PRINTER_INFO5_WIRE_SIZE));
    QCOMPARE(w.left(16), Hex("00000000 00000007 00000000 00000001"));
    QCOMPARE(quint8(w[16]), quint8(0x5A));
    QCOMPARE(w.mid(184, 8), QByteArray("S\0N\0-\0001\0", 8));
    const KELV_PRINTER_INFO5 back = Read<KELV_PRINTER_INFO5>(w);
    QCOMPARE(std::memcmp(&back, &p, sizeof(p)), 0);

    // A wide value with a non-zero high half keeps its low half.
    QByteArray hi = w;
    hi.replace(0, 8, Hex("00000001 00000005"));
    QCOMPARE(Read<KELV_PRINTER_INFO5>(hi).dwVidPid, quint32(5));
    // The printer record's serial holds 40 units.
    kvSetText(p.szSerial, QString(40, QLatin1Char('x')));
    QCOMPARE(kvText(Read<KELV_PRINTER_INFO5>(Wire(p)).szSerial).size(), 40);
}

void TestPrintProtocol::jobPropertyWire()
{
    KELV_JOB_PROPERTY5 p = EmptyProperty();
    p.dwCustomIndex = 0x01020304;
    p.shOrientation = 2;
    p.shCopies = -1;
    p.wColorTableMode = 1;
    p.byUseRMJ = 9;
    p.byReservedB[1279] = 0x77;
    kvSetText(p.szJobName, QString(64, QLatin1Char('j')));
    kvSetText(p.szQueueDir, QStringLiteral("/queue"));
    const QByteArray w = Wire(p);
    QCOMPARE(w.size(), int(KV_JOB_PROPERTY5_WIRE_SIZE));
    QCOMPARE(w.mid(16, 8), Hex("00000000 01020304"));
    QCOMPARE(w.mid(64, 2), Hex("0002"));
    QCOMPARE(w.mid(66, 2), Hex("FFFF"));
    QCOMPARE(w.mid(72, 2), Hex("0001"));
    QCOMPARE(quint8(w[87]), quint8(9));
    QCOMPARE(w.mid(1312, 2), QByteArray("/\0", 2));
    QCOMPARE(w.mid(1824, 2), QByteArray("j\0", 2));
    QCOMPARE(w.mid(1950, 2), QByteArray("j\0", 2)); // the last unit of the full job name
    QCOMPARE(quint8(w[4127]), quint8(0x77));
    const KELV_JOB_PROPERTY5 back = Read<KELV_JOB_PROPERTY5>(w);
    QCOMPARE(back.shCopies, qint16(-1));
    QCOMPARE(kvText(back.szJobName).size(), 64);
    QCOMPARE(std::memcmp(&back, &p, sizeof(p)), 0);
}

void TestPrintProtocol::hookInfoWire()
{
    const SHookInfo5 h{1, 2, 3, 4};
    const QByteArray w = Wire(h);
    QCOMPARE(w, Hex("0000000000000001 0000000000000002 0000000000000003 0000000000000004"));
    const SHookInfo5 back = Read<SHookInfo5>(w);
    QCOMPARE(back.ulRibbonVendor, quint32(4));
    const SHookInfo5_Bfr3 old{1, 2, 3};
    QCOMPARE(Wire(old).size(), int(KV_HOOK_INFO5_BFR3_WIRE_SIZE));
}

void TestPrintProtocol::headerGolden()
{
    PipeDevice d;
    CKvProtocol5 p(nullptr, &d);
    p.sendPrinterListReq();
    QCOMPARE(d.takeWritten(), Hex("00000000 00000001 00000003"));
    p.sendLockServiceReq();
    p.sendUnlockServiceReq();
    p.sendServiceProtocolVerReq();
    QCOMPARE(d.takeWritten(), Hex("00000000 0000000E 00000003 00000000 00000010 00000003 00000000 00000014 00000003"));
    p.sendServiceProtocolVerRes();
    QCOMPARE(d.takeWritten(), Hex("00000004 00000015 00000003 00000003"));
    p.sendTicketRes(5, 9, 11);
    QCOMPARE(d.takeWritten(), Hex("0000000C 00000007 00000003 00000005 00000009 0000000B"));
}

void TestPrintProtocol::deleteHookGolden()
{
    PipeDevice d;
    CKvProtocol5 p(nullptr, &d);
    p.sendDeleteHookReq(258);
    QCOMPARE(d.written(), Hex("00000004 00000005 00000003 00000102"));
}

void TestPrintProtocol::hookRequestSerial()
{
    PipeDevice d;
    CKvProtocol5 p(nullptr, &d);
    p.sendHookReqBySN(0x11223344, QStringLiteral("ABC"));
    const QByteArray w = d.takeWritten();
    QCOMPARE(w.size(), 12 + 68);
    QCOMPARE(w.left(12), Hex("00000044 00000003 00000003"));
    QCOMPARE(w.mid(12, 4), Hex("11223344"));
    QCOMPARE(w.mid(16, 6), Hex("410042004300"));
    QCOMPARE(w.mid(22), QByteArray(58, '\0'));

    // A serial of exactly 32 units fills the field; a longer one is cut.
    p.sendTicketReqBySN(1, QString(40, QLatin1Char('Z')));
    const QByteArray t = d.takeWritten();
    QCOMPARE(t.size(), 12 + 68);
    QCOMPARE(t.right(2), QByteArray("Z\0", 2));
}

void TestPrintProtocol::sendPageGolden()
{
    PipeDevice d;
    CKvProtocol5 p(nullptr, &d);
    KELV_JOB_PROPERTY5 prop = EmptyProperty();
    prop.shOrientation = 2;
    p.sendSendPageReq(7, 200000, 3, prop);
    const QByteArray w = d.takeWritten();
    QCOMPARE(w.left(12), Hex("00001034 00000009 00000003")); // 4148
    QCOMPARE(w.size() - 12, 4148);
    QCOMPARE(w.mid(12, 4), Hex("00000007"));
    QCOMPARE(w.mid(16, 8), Hex("0000000000030D40"));
    QCOMPARE(w.mid(24, 8), Hex("0000000000000003"));
    QCOMPARE(w.mid(12 + 20 + 64, 2), Hex("0002"));
    QCOMPARE(w.mid(12 + 20), Wire(prop));
}

void TestPrintProtocol::printerListBodies()
{
    PipeDevice d;
    CKvProtocol5 p(nullptr, &d);
    p.sendPrinterListRes({});
    QCOMPARE(d.takeWritten(), Hex("00000008 00000002 00000003 00000000 00000000"));
    KELV_PRINTER_INFO5 a;
    std::memset(&a, 0, sizeof(a));
    p.sendPrinterListRes({a, a});
    const QByteArray w = d.takeWritten();
    QCOMPARE(w.left(20), Hex("00000818 00000002 00000003 00000001 00000002"));
    QCOMPARE(w.size(), 12 + 2072);
}

void TestPrintProtocol::pageDataBodies()
{
    Pair x;
    x.sender.sendPageDataRes(3, 1, -1, nullptr);
    const QByteArray refused = x.outPipe.takeWritten();
    QCOMPARE(refused, Hex("0000000C 0000000C 00000003 00000003 00000001 FFFFFFFF"));
    x.sender.sendPageDataRes(3, 2, 0, nullptr);
    const QByteArray empty = x.outPipe.takeWritten();
    QCOMPARE(empty.size(), 24);
    x.sender.sendPageDataRes(3, 1, 5, "hello");
    const QByteArray data = x.outPipe.takeWritten();
    QCOMPARE(data.left(12), Hex("00000011 0000000C 00000003"));
    QCOMPARE(data.right(5), QByteArray("hello"));

    x.inPipe.feed(refused + empty + data);
    QCOMPARE(x.rec.events, QStringList({"resPageData 3 1 -1 null", "resPageData 3 2 0 null",
                                        "resPageData 3 1 5 data"}));
    QCOMPARE(x.rec.pageData.last(), QByteArray("hello"));
}

void TestPrintProtocol::decodeAcrossBoundaries_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("one byte at a time") << 1;
    QTest::newRow("five bytes") << 5;
    QTest::newRow("seven bytes") << 7;
    QTest::newRow("one page of bytes") << 4099;
    QTest::newRow("all at once") << 0;
}

void TestPrintProtocol::decodeAcrossBoundaries()
{
    QFETCH(int, step);
    Pair x;
    CKvProtocol5& s = x.sender;
    KELV_JOB_PROPERTY5 prop = EmptyProperty();
    prop.dwCustomIndex = 42;
    kvSetText(prop.szJobName, QStringLiteral("page.prn"));
    SHookInfo5 h{4, 300, 2, 9};
    s.sendPrinterListReq();
    s.sendHookReqBySN(10, QStringLiteral("SN1"));
    s.sendDeleteHookReq(10);
    s.sendTicketReqBySN(11, QStringLiteral("SN2"));
    s.sendDeleteTicketReq(11);
    s.sendSendPageReq(12, 1000, 0, prop);
    s.sendGetPageDataReq(12, 1);
    s.sendGetNextDataReq(12, 2);
    s.sendNextActionReq(12, -3);
    s.sendLockServiceReq();
    s.sendUnlockServiceReq();
    s.sendPrinterListRes({});
    s.sendHookRes(true, 10);
    s.sendTicketRes(0, 11, 77);
    s.sendPageDataRes(12, 1, 4, "abcd");
    s.sendLockServiceRes(1);
    s.sendPrinterStatusNty(10, h);
    s.sendTicketStatusNty(11, 5, 6);
    s.sendServiceProtocolVerReq(); // answered, not signalled
    s.sendServiceProtocolVerRes();
    sendKvPkg(&x.outPipe, PkgHeader{PKG_RES_NO_SUPPORT, 0, 3});
    const QByteArray all = x.outPipe.takeWritten();

    if (step == 0) {
        x.inPipe.feed(all);
    } else {
        for (int i = 0; i < all.size(); i += step)
            x.inPipe.feed(all.mid(i, step));
    }
    const QStringList expected = {
        "reqPrinterList", "reqHookPrinterBySN 10 SN1 3", "reqDeleteHook 10", "reqTicketBySN 11 SN2",
        "reqDeleteTicket 11", "reqSendPage 12 1000 0 42 page.prn", "reqGetPageData 12 1", "reqGetNextData 12 2",
        "reqNextAction 12 -3", "reqLockService", "reqUnlockService", "resPrinterList 0 []", "resHookPrinter 1 10",
        "resTicket 0 11 77", "resPageData 12 1 4 data", "resLockService 1", "ntyPrinterStatus 10 4 300 2 9",
        "ntyTicketStatus 11 5 6", "resServiceProtocolVer 3", "resNoSupport"};
    QCOMPARE(x.rec.events, expected);
    QCOMPARE(x.rec.pageData.first(), QByteArray("abcd"));
    QCOMPARE(x.inPipe.unread(), qint64(0));
    QCOMPARE(x.inPipe.written(), Hex("00000004 00000015 00000003 00000003"));
}

void TestPrintProtocol::pendingHeaderKeepsState()
{
    Pair x;
    x.sender.sendTicketStatusNty(1, 2, 3);
    x.sender.sendTicketStatusNty(4, 5, 6);
    const QByteArray two = x.outPipe.takeWritten();
    // A split header consumes nothing until all 12 bytes are there.
    x.inPipe.feed(two.left(5));
    QCOMPARE(x.inPipe.unread(), qint64(5));
    x.inPipe.feed(two.mid(5, 7 + 6));
    QCOMPARE(x.inPipe.unread(), qint64(6)); // header taken, half the body waits
    QVERIFY(x.rec.events.isEmpty());
    // The rest of the first and the whole second arrive together: both go out in one pass.
    x.inPipe.feed(two.mid(18));
    QCOMPARE(x.rec.events, QStringList({"ntyTicketStatus 1 2 3", "ntyTicketStatus 4 5 6"}));
}

void TestPrintProtocol::versionRules_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("request of version 4") << Header(0, 1, 4) << QStringList() << Header(0, 19, 3);
    QTest::newRow("request of version 9 with body")
        << Header(4, 5, 9) + U32(1) << QStringList() << Header(0, 19, 3);
    QTest::newRow("request of version 0 is decoded")
        << Header(4, 5, 0) + U32(258) << QStringList({"reqDeleteHook 258"}) << QByteArray();
    QTest::newRow("response of version 2")
        << Header(12, 7, 2) + U32(1) + U32(2) + U32(3) << QStringList({"resNoSupport"}) << QByteArray();
    QTest::newRow("notification of version 0")
        << Header(12, 17, 0) + U32(1) + U32(2) + U32(3) << QStringList({"resNoSupport"}) << QByteArray();
    QTest::newRow("response of version 4 is decoded")
        << Header(4, 15, 4) + U32(1) << QStringList({"resLockService 1"}) << QByteArray();
    QTest::newRow("protocol version asked") << Header(0, 20, 7) << QStringList() << Header(4, 21, 3) + U32(3);
    QTest::newRow("protocol version answer of version 1")
        << Header(4, 21, 1) + U32(2) << QStringList({"resServiceProtocolVer 2"}) << QByteArray();
    QTest::newRow("no support") << Header(0, 19, 1) << QStringList({"resNoSupport"}) << QByteArray();

    QByteArray hookV1 = Header(1036, 3, 1) + U32(5);
    {
        KELV_PRINTER_INFO5 p;
        std::memset(&p, 0, sizeof(p));
        kvSetText(p.szSerial, QStringLiteral("OLD"));
        hookV1 += Wire(p);
    }
    QTest::newRow("hook request of version 1") << hookV1 << QStringList({"reqHookPrinter 5 OLD"}) << QByteArray();
    QByteArray hookV2 = Header(68, 3, 2) + U32(6) + QByteArray("N\0E\0W\0", 6) + QByteArray(58, '\0');
    QTest::newRow("hook request of version 2")
        << hookV2 << QStringList({"reqHookPrinterBySN 6 NEW 2"}) << QByteArray();
    QByteArray ticketV1 = Header(260, 6, 1) + U32(8) + QByteArray("P\0", 2) + QByteArray(254, '\0');
    QTest::newRow("ticket request of version 1") << ticketV1 << QStringList({"reqTicket 8 P"}) << QByteArray();
}

void TestPrintProtocol::versionRules()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, events);
    QFETCH(QByteArray, reply);
    Pair x;
    // Followed by a package that must still be read in step.
    x.inPipe.feed(input + Header(4, 15, 3) + U32(7));
    QCOMPARE(x.rec.events, events + QStringList({"resLockService 7"}));
    QCOMPARE(x.inPipe.written(), reply);
    QCOMPARE(x.inPipe.unread(), qint64(0));
}

void TestPrintProtocol::framingKeepsStep_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("unidentified type with a body") << Header(6, 99, 3) + QByteArray("xxxxxx") << QStringList()
                                                   << QByteArray();
    QTest::newRow("type 0") << Header(2, 0, 3) + QByteArray("yy") << QStringList() << QByteArray();
    QTest::newRow("protocol version request with a body")
        << Header(3, 20, 3) + QByteArray("zzz") << QStringList() << Header(4, 21, 3) + U32(3);
    QTest::newRow("lock request with a body")
        << Header(2, 14, 3) + QByteArray("ab") << QStringList({"reqLockService"}) << QByteArray();
    QTest::newRow("older printer status form")
        << Header(28, 18, 3) + U32(1) + QByteArray(24, '\1') << QStringList() << QByteArray();
}

void TestPrintProtocol::framingKeepsStep()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, events);
    QFETCH(QByteArray, reply);
    Pair x;
    x.inPipe.feedBytewise(input + Header(4, 15, 3) + U32(7));
    QCOMPARE(x.rec.events, events + QStringList({"resLockService 7"}));
    QCOMPARE(x.inPipe.written(), reply);
}

void TestPrintProtocol::framingFaultsStopReader_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("size above the limit") << Header(KV_PKG_MAX_BODY + 1, 12, 3);
    QTest::newRow("huge unidentified") << Header(0xFFFFFFF0u, 77, 3);
    QTest::newRow("hook answer too long") << Header(9, 4, 3) + QByteArray(9, '\0');
    QTest::newRow("ticket status too short") << Header(8, 17, 3) + QByteArray(8, '\0');
    QTest::newRow("page request too short") << Header(4147, 9, 3) + QByteArray(4147, '\0');
    QTest::newRow("printer list count beyond its size")
        << Header(8 + 1032, 2, 3) + U32(1) + U32(2) + QByteArray(1032, '\0');
    QTest::newRow("printer list size not whole records") << Header(8 + 100, 2, 3) + U32(1) + U32(0) +
                                                                QByteArray(100, '\0');
    QTest::newRow("page data longer than announced") << Header(12 + 4, 12, 3) + U32(1) + U32(1) + U32(9) +
                                                            QByteArray(4, 'd');
    QTest::newRow("refused page data with bytes") << Header(12 + 4, 12, 3) + U32(1) + U32(1) + U32(0xFFFFFFFF) +
                                                         QByteArray(4, 'd');
}

void TestPrintProtocol::framingFaultsStopReader()
{
    QFETCH(QByteArray, input);
    Pair x;
    x.inPipe.feed(input + Header(4, 15, 3) + U32(7));
    QCOMPARE(x.rec.events, QStringList({"protocolError"}));
    QVERIFY(x.receiver.isBroken());
    // Nothing more is read once the framing is lost.
    x.inPipe.feed(Header(4, 15, 3) + U32(8));
    QCOMPARE(x.rec.events, QStringList({"protocolError"}));
}

void TestPrintProtocol::jobFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WriteFile(dir.filePath("one.prn"), Pattern(1000));
    WriteFile(dir.filePath("two.prn"), Pattern(10));
    WriteFile(dir.filePath("empty.prn"), QByteArray());

    KELV_JOB_PROPERTY5 p = EmptyProperty();
    kvSetText(p.szQueueDir, dir.path());
    CNetTicket t;
    QVERIFY(!t.initJobs(p)); // no first job name
    kvSetText(p.szJobName, QStringLiteral("empty.prn"));
    QVERIFY(!t.initJobs(p));
    kvSetText(p.szJobName, QStringLiteral("missing.prn"));
    QVERIFY(!t.initJobs(p));
    kvSetText(p.szJobName, QStringLiteral("one.prn"));
    kvSetText(p.szJobName2, QStringLiteral("two.prn"));
    QVERIFY(t.initJobs(p));
    QCOMPARE(t.jobFileSize(), qint64(1000));
    QCOMPARE(t.jobFile2Size(), qint64(10));
    // A later one-file page of the same ticket has no second file.
    kvSetText(p.szJobName2, QString());
    QVERIFY(t.initJobs(p));
    QCOMPARE(t.jobFile2Size(), qint64(0));
    char buf[16];
    QCOMPARE(t.readFirstPackage(3, buf, sizeof(buf)), qint32(-1));
    QCOMPARE(t.readFirstPackage(2, buf, sizeof(buf)), qint32(-1)); // no second file
}

void TestPrintProtocol::jobProgressAndChunks()
{
    QTemporaryDir dir;
    const int kBuf = 65536;
    WriteFile(dir.filePath("a.prn"), Pattern(2 * kBuf + 100));
    WriteFile(dir.filePath("b.prn"), Pattern(kBuf));
    KELV_JOB_PROPERTY5 p = EmptyProperty();
    kvSetText(p.szQueueDir, dir.path());
    kvSetText(p.szJobName, QStringLiteral("a.prn"));
    kvSetText(p.szJobName2, QStringLiteral("b.prn"));
    CNetTicket t;
    QVERIFY(t.initJobs(p));
    QByteArray buf(kBuf, '\0');
    QCOMPARE(t.progress(), 0);
    QCOMPARE(t.readFirstPackage(1, buf.data(), kBuf), qint32(kBuf));
    QCOMPARE(t.progress(), 49);
    QCOMPARE(t.readNextPackage(1, buf.data(), kBuf), qint32(kBuf));
    QCOMPARE(t.progress(), 99);
    QCOMPARE(t.readNextPackage(1, buf.data(), kBuf), qint32(100));
    QCOMPARE(buf.left(100), Pattern(2 * kBuf + 100).right(100));
    QCOMPARE(t.progress(), 99); // closed
    QCOMPARE(t.readNextPackage(1, buf.data(), kBuf), qint32(0));
    // A file of exactly one buffer goes in one chunk and is closed after it.
    QCOMPARE(t.readFirstPackage(2, buf.data(), kBuf), qint32(kBuf));
    QCOMPARE(t.readNextPackage(2, buf.data(), kBuf), qint32(0));
    QCOMPARE(t.readFirstPackage(2, buf.data(), kBuf), qint32(-1)); // closed
}

void TestPrintProtocol::jobOf200000Bytes()
{
    QTemporaryDir dir;
    const QByteArray content = Pattern(200000);
    WriteFile(dir.filePath("p.prn"), content);
    KELV_JOB_PROPERTY5 p = EmptyProperty();
    kvSetText(p.szQueueDir, dir.path());
    kvSetText(p.szJobName, QStringLiteral("p.prn"));
    CNetTicket t;
    QVERIFY(t.initJobs(p));
    QByteArray buf(65536, '\0');
    QList<qint32> sizes;
    QByteArray got;
    qint32 n = t.readFirstPackage(1, buf.data(), buf.size());
    while (n > 0) {
        sizes << n;
        got += buf.left(n);
        n = t.readNextPackage(1, buf.data(), buf.size());
    }
    QCOMPARE(sizes, QList<qint32>({65536, 65536, 65536, 3392}));
    QCOMPARE(n, qint32(0));
    QCOMPARE(got, content);
}

void TestPrintProtocol::ticketAndHookBasics()
{
    CTicket t;
    QCOMPARE(t.state(), REQUESTING);
    QCOMPARE(t.ticketSeq(), 0u);
    KELV_JOB_PROPERTY5 p = EmptyProperty();
    p.dwCustomIndex = 17;
    t.setJobProperty5(p);
    QCOMPARE(t.customIndex(), 17ul);

    CNetHook a(1, 2, QStringLiteral("S1"));
    CNetHook b(1, 2, QStringLiteral("S2"));
    QVERIFY(a.hookID() != 0);
    QVERIFY(b.hookID() != 0);
    QVERIFY(a.hookID() != b.hookID());
    SHookInfo5* info = a.getHookInfo5();
    QCOMPARE(info->ulPrinterStatus, quint32(0));
    a.releaseHookInfo5();
    QVERIFY(!a.isPaused());
    a.pause();
    QVERIFY(a.isPaused());
    a.resume();
    QVERIFY(!a.isPaused());
}

QTEST_GUILESS_MAIN(TestPrintProtocol)
#include "tst_print_protocol.moc"
