#ifndef CPRINT_THREAD_H
#define CPRINT_THREAD_H

// The print thread of one printer slot. It alternates between production
// passes (C837MiniLab::SendJobToQuenda) and holding: while the slot's hold
// request is set it looks again every 200 ms; it ends at the first look that
// finds the stop request set. The thread object has no parent; the slot
// holds it and the main window deletes it after stopping it
// (C837MiniLab::StopPrintThread). The destructor only ends the QThread
// part, so the owner stops the thread first.

#include <QThread>

#include <condition_variable>
#include <mutex>

class C837MiniLab;

class CPrintThread : public QThread
{
public:
    CPrintThread(C837MiniLab* pOwner, int iPrinterIndex);
    ~CPrintThread() override;

    // Sleeps the calling thread for at most ulMs; production waits in 50 ms
    // steps with it. A Wake() ends the sleep in progress at once, and one
    // that came while the thread was not sleeping ends its next sleep: the
    // waiter looks at its state again without losing the rest of a step.
    void SleepMs(unsigned long ulMs);
    // The main window has changed what production waits on (a unit was
    // acknowledged, a page printed, the hold was cleared). Any thread.
    void Wake();

protected:
    void run() override;

private:
    int m_iPrinterIndex = 0;
    C837MiniLab* m_pOwner = nullptr;
    // The standard library's, whose waits the thread checker sees.
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCondition;
    bool m_bWoken = false;
};

#endif
