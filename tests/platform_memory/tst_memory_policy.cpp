// The allocator policy of the print threads: while units are made, the
// heaps keep the pictures freed for the next units; once a print thread has
// given the freed memory back, the blocks it made that other threads free
// later go back to the system too, instead of staying resident at the end
// of its heap until the next road.

#include "MemoryPolicy.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = false; // the sanitizers bring theirs
#else
constexpr bool kOwnAllocator = true;
#endif

// The process's resident memory in MB.
double ResidentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

} // namespace

class TestMemoryPolicy : public QObject
{
    Q_OBJECT

private slots:
    void blocksOfAPrintThreadFreedLater_data()
    {
        QTest::addColumn<bool>("givenBack");
        QTest::addColumn<bool>("resident");
        QTest::newRow("after the thread gave back: they go") << true << false;
        QTest::newRow("while units are made: they stay") << false << true;
    }
    // A thread that plays a print thread makes 48 MB of blocks below the
    // mapping size (so from its heap), ends, and the main thread frees them.
    void blocksOfAPrintThreadFreedLater()
    {
#if !defined(__GLIBC__)
        QSKIP("the policy is the C library's allocator's");
#endif
        if (!kOwnAllocator)
            QSKIP("a sanitizer's allocator takes the place of the C library's");
        QFETCH(bool, givenBack);
        QFETCH(bool, resident);
        tessel::ShareHeapsBetweenThreads();
        std::vector<void*> blocks;
        std::thread printer([&] {
            tessel::KeepFreedMemoryForWork();
            for (int i = 0; i < 12; ++i) {
                void* p = std::malloc(4 * 1024 * 1024);
                std::memset(p, 1, 4 * 1024 * 1024);
                blocks.push_back(p);
            }
            if (givenBack)
                tessel::GiveBackFreedMemory();
        });
        printer.join();
        const double dBefore = ResidentMB();
        // The last block first: the heap's end.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            std::free(*it);
        const double dFreed = dBefore - ResidentMB();
        tessel::GiveBackFreedMemory(); // the next case starts from little
        // (The C library gives back the end of such a heap at the first
        // blocks freed next to it, not always all of it.)
        if (resident)
            QVERIFY2(dFreed < 1.0, qPrintable(QString("%1 MB went back").arg(dFreed)));
        else
            QVERIFY2(dFreed > 3.5, qPrintable(QString("only %1 MB went back").arg(dFreed)));
    }
};

QTEST_GUILESS_MAIN(TestMemoryPolicy)
#include "tst_memory_policy.moc"
