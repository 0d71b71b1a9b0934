// Calls run on a worker thread and waited for, and a thread's work seen
// after its end: the hand-overs the thread checker follows.

#include "ThreadHandOver.h"

#include <QThread>
#include <QtTest>

#include <vector>

class TestHandOver : public QObject
{
    Q_OBJECT

private slots:
    void runsOnTheContextThreadAndWaits();
    void refusesItsOwnThread();
    void threadEndOrdersItsWork();
};

void TestHandOver::runsOnTheContextThreadAndWaits()
{
    QThread worker;
    worker.start();
    auto* pContext = new tessel::BlockingCallContext;
    pContext->moveToThread(&worker);
    // Plain data written on one side and read on the other, both ways, over
    // several calls (under the thread sanitizer an unordered pair fails).
    std::vector<int> values(64, 0);
    for (int round = 1; round <= 5; ++round) {
        for (int& v : values)
            v = round;
        QThread* pRanOn = nullptr;
        int sum = 0;
        QVERIFY(pContext->Run([&] {
            pRanOn = QThread::currentThread();
            for (int& v : values) {
                sum += v;
                v = -v;
            }
        }));
        QCOMPARE(pRanOn, &worker);
        QCOMPARE(sum, 64 * round);
        for (int v : values)
            QCOMPARE(v, -round);
    }
    QVERIFY(pContext->Run([pContext] { delete pContext; }));
    worker.quit();
    QVERIFY(worker.wait(10000));
}

void TestHandOver::refusesItsOwnThread()
{
    // Waiting for a call queued to the waiting thread itself would never end.
    tessel::BlockingCallContext context;
    bool bRan = false;
    QVERIFY(!context.Run([&] { bRan = true; }));
    QVERIFY(!bRan);
}

namespace {
class CountingThread : public QThread
{
public:
    std::vector<int> values = std::vector<int>(64, 0);

protected:
    void run() override
    {
        for (int i = 0; i < int(values.size()); ++i)
            values[size_t(i)] = i;
        tessel::HandOverRelease(this);
    }
};
} // namespace

void TestHandOver::threadEndOrdersItsWork()
{
    CountingThread t;
    t.start();
    QVERIFY(t.wait(10000));
    tessel::HandOverAcquire(&t);
    for (int i = 0; i < int(t.values.size()); ++i)
        QCOMPARE(t.values[size_t(i)], i);
}

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_handover.moc"
