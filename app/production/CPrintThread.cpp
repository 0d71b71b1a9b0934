#include "CPrintThread.h"

#include "ThreadHandOver.h"

#include "C837MiniLab.h"

#include <chrono>

CPrintThread::CPrintThread(C837MiniLab* pOwner, int iPrinterIndex)
    : QThread(nullptr)
    , m_iPrinterIndex(iPrinterIndex)
    , m_pOwner(pOwner)
{
}

CPrintThread::~CPrintThread() = default;

void CPrintThread::SleepMs(unsigned long ulMs)
{
    std::unique_lock<std::mutex> locker(m_wakeMutex);
    if (!m_bWoken)
        m_wakeCondition.wait_for(locker, std::chrono::milliseconds(ulMs));
    m_bWoken = false;
}

void CPrintThread::Wake()
{
    std::lock_guard<std::mutex> locker(m_wakeMutex);
    m_bWoken = true;
    m_wakeCondition.notify_all();
}

void CPrintThread::run()
{
    // What the starter wrote before start() is seen here, and what this
    // thread wrote is seen by whoever waited for it (Qt's own thread start
    // and wait are invisible to the thread checker).
    tessel::HandOverAcquire(this);
    if (!m_pOwner) {
        tessel::HandOverRelease(this);
        return;
    }
    for (;;) {
        if (m_pOwner->PrintThreadControl(m_iPrinterIndex, 1)) {
            m_pOwner->ReleasePrintThreadObjects(m_iPrinterIndex);
            tessel::HandOverRelease(this);
            return;
        }
        if (m_pOwner->PrintThreadControl(m_iPrinterIndex, 3))
            SleepMs(200);
        else
            m_pOwner->SendJobToQuenda(m_iPrinterIndex);
    }
}
