// The test print service as a process of its own, for tests that run the
// station as a separate program and need to end the service the hard way:
//
//   tessel_print_service --record FILE [--port N] [--printer SERIAL]...
//
// It listens on 127.0.0.1:N (a free port without --port), says
// "listening <port>" on its standard output once it does, and keeps what it
// saw in FILE, a profile file of the framework rewritten after every
// request: section "Service" with "Clients" (connections taken) and
// "Tickets" (ticket requests), section "Pages" with "Count" and, for each
// page received whole, "Page<n>" = "<ticket id>:<size of file 1>:<size of
// file 2>" in the order the pages came in.

#include "KVTool5.h"
#include "KvTestPrintService.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>

#include <cstdio>

namespace {

struct ServiceRecord
{
    QString strFile;
    QList<QString> lstPages; // "<ticket>:<size1>:<size2>"
};

bool WriteRecord(const KvTestPrintService& service, const ServiceRecord& record)
{
    // The whole record in one save; keys only grow, so the last save holds
    // every page.
    CKVTool5 tool;
    QDomDocument doc;
    QFile* pFile = nullptr;
    bool bOk = tool.InitialWriteProfile(&doc, record.strFile, &pFile);
    auto put = [&](const QString& strSection, const QString& strKey, const QString& strValue, bool bLast) {
        bOk = bOk && tool.WriteProfile(strSection, strKey, strValue, &doc, pFile, bLast);
    };
    put(QStringLiteral("Service"), QStringLiteral("Clients"), QString::number(service.clientCount()), false);
    put(QStringLiteral("Service"), QStringLiteral("Tickets"), QString::number(service.ticketRequests.size()), false);
    for (int i = 0; i < record.lstPages.size(); ++i)
        put(QStringLiteral("Pages"), QStringLiteral("Page%1").arg(i + 1), record.lstPages.at(i), false);
    put(QStringLiteral("Pages"), QStringLiteral("Count"), QString::number(record.lstPages.size()), true);
    if (pFile)
        bOk = tool.EndWriteProfile(pFile) && bOk;
    return bOk;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    KvTestPrintService service;
    ServiceRecord record;
    quint16 uPort = 0;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& strOption = args.at(i);
        const QString& strValue = args.at(i + 1);
        if (strOption == QLatin1String("--record")) {
            record.strFile = strValue;
        } else if (strOption == QLatin1String("--port")) {
            bool bOk = false;
            const uint uValue = strValue.toUInt(&bOk);
            if (!bOk || uValue > 65535) {
                std::fprintf(stderr, "--port takes a number from 0 to 65535\n");
                return 2;
            }
            uPort = quint16(uValue);
        } else if (strOption == QLatin1String("--printer")) {
            service.printers.append(kvTestPrinter(strValue, QStringLiteral("Printer ") + strValue));
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(strOption));
            return 2;
        }
    }
    if (record.strFile.isEmpty() || args.size() % 2 != 0) {
        std::fprintf(stderr, "usage: tessel_print_service --record FILE [--port N] [--printer SERIAL]...\n");
        return 2;
    }
    if (!service.listen(QHostAddress::LocalHost, uPort)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", unsigned(uPort),
                     qPrintable(service.errorString()));
        return 1;
    }
    auto save = [&] {
        if (!WriteRecord(service, record))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(record.strFile));
    };
    QObject::connect(&service, &KvTestPrintService::clientConnected, save);
    QObject::connect(&service, &KvTestPrintService::requestSeen, save);
    QObject::connect(&service, &KvTestPrintService::pageReceived, [&](uint uiTicket) {
        const KvTestPrintService::Page page = service.pages.value(uiTicket);
        record.lstPages << QStringLiteral("%1:%2:%3").arg(uiTicket).arg(page.size1).arg(page.size2);
        save();
    });
    save();
    std::printf("listening %u\n", unsigned(service.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
