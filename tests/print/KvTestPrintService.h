#ifndef TESSEL_TEST_PRINT_SERVICE_H
#define TESSEL_TEST_PRINT_SERVICE_H

// A small print service for the tests and the benchmark: it listens on
// 127.0.0.1 (a free port), plain or TLS, and speaks the service's side of the
// package protocol: printer list, hooks with status notifications, tickets,
// pulling a submitted page in chunks (types 10 and 11), lock and unlock. The
// protocol version request is answered by the protocol object itself.

#include "KvProtocol5.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <QTcpSocket>

class KvTestPrintService : public QTcpServer
{
    Q_OBJECT
public:
    explicit KvTestPrintService(QObject* parent = nullptr);
    ~KvTestPrintService() override;

    // Listens on 127.0.0.1 on a free port; with a certificate and key the
    // service speaks TLS.
    bool start();
    bool startTls(const QSslCertificate& cert, const QSslKey& key);
    quint16 port() const { return serverPort(); }

    // What the service answers with.
    QList<KELV_PRINTER_INFO5> printers;
    SHookInfo5 hookStatus{1, 100, 0, 2};
    bool grantTickets = true;
    bool activateTickets = true;
    bool printAfterUpload = true; // statuses 5, 6, 7 once a page is in
    quint32 lockResult = 1;
    bool askPastEnd = true; // one more type 11 after a file is complete

    // What the service saw.
    QHash<uint, QString> hooks; // hookID -> serial
    QList<uint> deletedHooks;
    QList<QPair<uint, QString>> ticketRequests;
    QList<uint> deletedTickets;
    QList<QPair<uint, qint32>> nextActions;
    int printerListRequests = 0;
    int lockRequests = 0;
    int unlockRequests = 0;
    int endOfFileReplies = 0;    // page data of size 0
    int refusedDataReplies = 0;  // page data of size -1
    int chunkCount = 0;
    int maxChunk = 0;
    QList<qint32> chunkSizes;
    struct Page
    {
        qint64 size1 = 0;
        qint64 size2 = 0;
        KELV_JOB_PROPERTY5 property;
        QByteArray data1;
        QByteArray data2;
        bool complete = false;
    };
    QHash<uint, Page> pages;    // ticketID -> last page
    qint64 lastPageNanoseconds = 0; // from the page request to the last byte

    // The last client, for raw writes and direct sends.
    QTcpSocket* client() const { return m_client; }
    CKvProtocol5* clientProtocol() const { return m_protocol; }
    int clientCount() const { return m_clients; }
    void closeClient();

    // Asks for page data of a ticket the agent may not hold.
    void requestPageData(uint ticketID, uint type);

signals:
    void clientConnected();
    void clientDisconnected();
    void pageReceived(uint ticketID);
    void requestSeen(); // after each handled request

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private slots:
    void onNewConnection();
    void onReqPrinterList();
    void onReqHookBySN(uint hookID, QString serial, uint agentVer);
    void onReqDeleteHook(uint hookID);
    void onReqTicketBySN(uint ticketID, QString serial);
    void onReqDeleteTicket(uint ticketID);
    void onReqSendPage(uint ticketID, qint64 size1, qint64 size2, KELV_JOB_PROPERTY5& property);
    void onResPageData(uint ticketID, uint type, qint32 size, const char* data);
    void onReqNextAction(uint ticketID, qint32 action);
    void onReqLock();
    void onReqUnlock();

private:
    bool knows(const QString& serial) const;
    void finishFile(uint ticketID, uint type);

    bool m_tls = false;
    QSslCertificate m_cert;
    QSslKey m_key;
    QPointer<QTcpSocket> m_client;
    QPointer<CKvProtocol5> m_protocol;
    int m_clients = 0;
    uint m_seq = 100;
    QHash<uint, bool> m_pastEndAsked; // ticketID*4+type
    QElapsedTimer m_pageTimer;
};

// A printer record with a serial and a name.
KELV_PRINTER_INFO5 kvTestPrinter(const QString& serial, const QString& name, quint32 vidPid = 7);

#endif
