#ifndef TESSEL_PRINT_PASS_GATE_H
#define TESSEL_PRINT_PASS_GATE_H

// The gate every production pass goes through, so that the GUI thread can
// keep passes out while it changes what they read (the printer table, the
// slots' bindings and the job lists, at a settings reload).
//
// A print thread enters before its pass and leaves after it; the GUI thread
// closes the gate and waits until no pass runs. Entering counts the pass
// first and then looks at the gate, closing shuts the gate first and then
// looks at the count, both sequentially consistent: either the closer sees
// the pass, or the pass sees the closed gate and leaves at once. So once
// the closer has seen no pass, none runs until it opens the gate again.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class PrintPassGate
{
public:
    // Print thread: false, having counted nothing, while the gate is closed.
    bool Enter()
    {
        m_iRunning.fetch_add(1);
        if (!m_bClosed.load()) {
            return true;
        }
        Leave();
        return false;
    }
    void Leave()
    {
        if (m_iRunning.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_idle.notify_all();
        }
    }

    // GUI thread.
    void Close() { m_bClosed.store(true); }
    void Open() { m_bClosed.store(false); }
    bool IsClosed() const { return m_bClosed.load(); }
    // Waits at most iMs for the last pass to leave; true when none runs.
    bool WaitIdle(int iMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_idle.wait_for(lock, std::chrono::milliseconds(iMs), [this] { return m_iRunning.load() == 0; });
    }

private:
    std::atomic_int m_iRunning{0};
    std::atomic_bool m_bClosed{false};
    std::mutex m_mutex;
    std::condition_variable m_idle;
};

#endif
