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

class C837MiniLab;

class CPrintThread : public QThread
{
public:
    CPrintThread(C837MiniLab* pOwner, int iPrinterIndex);
    ~CPrintThread() override;

    // Sleeps the calling thread; production waits in 50 ms steps with it.
    void SleepMs(unsigned long ulMs);

protected:
    void run() override;

private:
    int m_iPrinterIndex = 0;
    C837MiniLab* m_pOwner = nullptr;
};

#endif
