#include "KvHookTicket5.h"

#include <QAtomicInteger>

#include <cstring>

uint kvNextObjectID()
{
    // The upper half of the identifiers: ticket identifiers count up from 1
    // in the lower half, so the three kinds never meet.
    static QAtomicInteger<quint32> s_next(0);
    return kKvObjectIdFirst | (s_next.fetchAndAddOrdered(1) & ~kKvObjectIdFirst);
}

// ---- CHook ----

CHook::CHook(quint32 hookFileds, int pollInterval, const KELV_PRINTER_INFO5* kvPrinterInfo5)
    : m_locked(false), m_hookFileds(hookFileds), m_pollInterval(pollInterval), m_hookID(kvNextObjectID())
{
    Q_UNUSED(m_locked);
    std::memset(&m_hookInfo5, 0, sizeof(m_hookInfo5));
    if (kvPrinterInfo5)
        std::memcpy(&m_kvPrinterInfo5, kvPrinterInfo5, sizeof(m_kvPrinterInfo5));
    else
        std::memset(&m_kvPrinterInfo5, 0, sizeof(m_kvPrinterInfo5));
}

CHook::~CHook() = default;

SHookInfo5* CHook::getHookInfo5()
{
    m_hookLock.lockForRead();
    return &m_hookInfo5;
}

void CHook::releaseHookInfo5()
{
    m_hookLock.unlock();
}

// ---- CNetHook ----

CNetHook::CNetHook(quint32 hookFileds, int pollInterval, const QString& serial)
    : CHook(hookFileds, pollInterval, nullptr), m_serial(serial), m_paused(false)
{
}

bool CNetHook::isPaused()
{
    QReadLocker lock(&m_pauseLock);
    return m_paused;
}

void CNetHook::pause()
{
    QWriteLocker lock(&m_pauseLock);
    m_paused = true;
}

void CNetHook::resume()
{
    QWriteLocker lock(&m_pauseLock);
    m_paused = false;
}

// ---- CTicket ----

CTicket::CTicket() : m_state(REQUESTING), m_ticketID(0), m_ticketSeq(0)
{
    std::memset(&m_kvJobProperty5, 0, sizeof(m_kvJobProperty5));
}

CTicket::~CTicket() = default;

ETicketState CTicket::state()
{
    QReadLocker lock(&m_stateLock);
    return m_state;
}

void CTicket::setState(ETicketState state)
{
    QWriteLocker lock(&m_stateLock);
    m_state = state;
}

uint CTicket::ticketSeq()
{
    QReadLocker lock(&m_stateLock);
    return m_ticketSeq;
}

void CTicket::setSeq(uint ticketSeq)
{
    QWriteLocker lock(&m_stateLock);
    m_ticketSeq = ticketSeq;
}

void CTicket::setJobProperty5(const KELV_JOB_PROPERTY5& kvJobProperty5)
{
    std::memcpy(&m_kvJobProperty5, &kvJobProperty5, sizeof(m_kvJobProperty5));
}

// ---- CJob ----

CJob::CJob() = default;

bool CJob::open(QFile& f, const char16_t* dir, const char16_t* name)
{
    const QString path = kvText(dir, 256) + QLatin1Char('/') + kvText(name, 64);
    if (f.isOpen())
        f.close();
    f.setFileName(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.size() >= 1;
}

bool CJob::initJob(const KELV_JOB_PROPERTY5& p)
{
    QMutexLocker lock(&m_jobMutex);
    if (p.szJobName[0] == 0)
        return false;
    return open(m_job, p.szQueueDir, p.szJobName);
}

bool CJob::initJob2(const KELV_JOB_PROPERTY5& p)
{
    QMutexLocker lock(&m_jobMutex);
    if (p.szJobName2[0] == 0) {
        if (m_job2.isOpen())
            m_job2.close();
        m_job2.setFileName(QString());
        return true;
    }
    return open(m_job2, p.szQueueDir, p.szJobName2);
}

bool CJob::initJobs(const KELV_JOB_PROPERTY5& p)
{
    QMutexLocker lock(&m_jobMutex);
    return initJob(p) && initJob2(p);
}

int CJob::progress()
{
    QMutexLocker lock(&m_jobMutex);
    const qint64 pos = m_job.isOpen() ? m_job.pos() : 0;
    const qint64 size = m_job.isOpen() ? m_job.size() : 0;
    if (size < 1)
        return 99;
    const qint64 p = pos * 100 / size;
    return p >= 100 ? 99 : int(p);
}

QFile* CJob::file(uint type)
{
    if (type == 1)
        return &m_job;
    if (type == 2)
        return &m_job2;
    return nullptr;
}

qint32 CJob::readFirstPackage(uint type, char* buf, int bufSize)
{
    QMutexLocker lock(&m_jobMutex);
    QFile* f = file(type);
    if (!f || !buf || bufSize <= 0)
        return -1;
    if (!f->isOpen() || !f->seek(0))
        return -1;
    const qint64 n = f->read(buf, bufSize);
    if (f->atEnd() || f->error() != QFileDevice::NoError || n < 0)
        f->close();
    return qint32(n);
}

qint32 CJob::readNextPackage(uint type, char* buf, int bufSize)
{
    QMutexLocker lock(&m_jobMutex);
    QFile* f = file(type);
    if (!f || !buf || bufSize <= 0)
        return -1;
    if (f->atEnd() || f->error() != QFileDevice::NoError) {
        f->close();
        return 0;
    }
    const qint64 n = f->read(buf, bufSize);
    if (f->atEnd() || f->error() != QFileDevice::NoError || n < 0)
        f->close();
    return qint32(n);
}

// ---- CNetTicket ----

CNetTicket::CNetTicket() = default;

CNetTicket::~CNetTicket()
{
    QMutexLocker lock(&m_jobMutex);
    m_job.close();
    m_job2.close();
}

qint64 CNetTicket::jobFileSize() const
{
    QMutexLocker lock(&const_cast<CNetTicket*>(this)->m_jobMutex);
    return m_job.fileName().isEmpty() ? 0 : m_job.size();
}

qint64 CNetTicket::jobFile2Size() const
{
    QMutexLocker lock(&const_cast<CNetTicket*>(this)->m_jobMutex);
    return m_job2.fileName().isEmpty() ? 0 : m_job2.size();
}
