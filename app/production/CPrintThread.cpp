#include "CPrintThread.h"

#include "C837MiniLab.h"

CPrintThread::CPrintThread(C837MiniLab* pOwner, int iPrinterIndex)
    : QThread(nullptr)
    , m_iPrinterIndex(iPrinterIndex)
    , m_pOwner(pOwner)
{
}

CPrintThread::~CPrintThread() = default;

void CPrintThread::SleepMs(unsigned long ulMs) { QThread::msleep(ulMs); }

void CPrintThread::run()
{
    if (!m_pOwner)
        return;
    for (;;) {
        if (m_pOwner->PrintThreadControl(m_iPrinterIndex, 1)) {
            m_pOwner->ReleasePrintThreadObjects(m_iPrinterIndex);
            return;
        }
        if (m_pOwner->PrintThreadControl(m_iPrinterIndex, 3))
            QThread::msleep(200);
        else
            m_pOwner->SendJobToQuenda(m_iPrinterIndex);
    }
}
