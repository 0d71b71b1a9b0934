#ifndef KV_HOOK_TICKET5_H
#define KV_HOOK_TICKET5_H

// The objects of a connection's tables: hooks (a subscription to a printer's
// status), tickets (a reservation of a printer for one page at a time) and the
// job files a network ticket uploads chunk by chunk.

#include "KvPrintRecords5.h"

#include <QFile>
#include <QRecursiveMutex>
#include <QReadWriteLock>
#include <QString>

// Identifiers of connections and hooks: drawn from one process-wide counter
// in a range of their own, from 0x80000000 up (never 0, never a ticket
// identifier); after 2^31 identifiers the range starts again.
constexpr quint32 kKvObjectIdFirst = 0x80000000u;
uint kvNextObjectID();

class CHook
{
public:
    CHook(quint32 hookFileds, int pollInterval, const KELV_PRINTER_INFO5* kvPrinterInfo5);
    ~CHook();

    SHookInfo5* getHookInfo5();
    void releaseHookInfo5();
    uint hookID() const { return m_hookID; }
    QReadWriteLock* hookInfoLock() { return &m_hookLock; }
    SHookInfo5& hookInfoRecord() { return m_hookInfo5; } // under hookInfoLock() for writing
    quint32 hookFields() const { return m_hookFileds; }
    int pollInterval() const { return m_pollInterval; }
    const KELV_PRINTER_INFO5& printerInfo() const { return m_kvPrinterInfo5; }

private:
    Q_DISABLE_COPY(CHook)
    bool m_locked;
    quint32 m_hookFileds;
    int m_pollInterval;
    QReadWriteLock m_hookLock;
    SHookInfo5 m_hookInfo5;
    KELV_PRINTER_INFO5 m_kvPrinterInfo5;
    uint m_hookID;
};

class CNetHook : public CHook
{
public:
    CNetHook(quint32 hookFileds, int pollInterval, const QString& serial);

    const QString& serial() const { return m_serial; }
    bool isPaused();
    void pause();
    void resume();
    QReadWriteLock* pauseLock() { return &m_pauseLock; }

private:
    QString m_serial;
    bool m_paused;
    QReadWriteLock m_pauseLock;
};

class CTicket
{
public:
    CTicket();
    virtual ~CTicket();

    ETicketState state();
    void setState(ETicketState state);
    uint ticketID() const { return m_ticketID; }
    void setTicketID(uint ticketID) { m_ticketID = ticketID; }
    uint ticketSeq();
    void setSeq(uint ticketSeq);
    ulong customIndex() const { return m_kvJobProperty5.dwCustomIndex; }
    KELV_JOB_PROPERTY5& jobProperty5() { return m_kvJobProperty5; }
    void setJobProperty5(const KELV_JOB_PROPERTY5& kvJobProperty5);
    QReadWriteLock* stateLock() { return &m_stateLock; }

private:
    Q_DISABLE_COPY(CTicket)
    ETicketState m_state;
    QReadWriteLock m_stateLock;
    uint m_ticketID;
    uint m_ticketSeq;
    KELV_JOB_PROPERTY5 m_kvJobProperty5;
};

class CJob
{
public:
    CJob();

    bool initJob(const KELV_JOB_PROPERTY5& kvJobProperty5);
    bool initJob2(const KELV_JOB_PROPERTY5& kvJobProperty5);
    bool initJobs(const KELV_JOB_PROPERTY5& kvJobProperty5);
    int progress();
    qint32 readFirstPackage(uint type, char* buf, int bufSize);
    qint32 readNextPackage(uint type, char* buf, int bufSize);

protected:
    QFile m_job;
    QFile m_job2;
    // The files are opened in the caller's thread and read in the connection
    // thread; a page sent again while the last one still uploads must not
    // touch a file object under a reader.
    QRecursiveMutex m_jobMutex;

private:
    QFile* file(uint type);
    static bool open(QFile& f, const char16_t* dir, const char16_t* name);
};

class CNetTicket : public CTicket, public CJob
{
public:
    CNetTicket();
    ~CNetTicket() override;

    qint64 jobFileSize() const;
    qint64 jobFile2Size() const;
};

#endif
