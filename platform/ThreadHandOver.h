#ifndef THREAD_HAND_OVER_H
#define THREAD_HAND_OVER_H

// Hand-overs between threads that a thread checker can follow.
//
// Qt orders what one thread wrote before a queued call, a posted event or
// the end of a QThread before what the other side reads afterwards, but it
// does so inside the toolkit's own library. When the project is built with
// the thread sanitizer and the toolkit is not, that order is invisible to
// the checker, which then reports the two sides as racing. The helpers here
// mark the order in the project's own code, on both sides of a hand-over:
//
//   HandOverRelease(p)  after the last write the other side may read,
//                       before the toolkit hands over;
//   HandOverAcquire(p)  on the other side, after the hand-over and before
//                       the first read.
//
// p is any address both sides agree on (the object handed over, or the
// thread object). Without the sanitizer both compile to nothing.
//
// BlockingCallContext runs a function on the thread it lives on and waits
// for it, with every step ordered through standard locks or the marks
// above (what Qt::BlockingQueuedConnection does, through the toolkit's own
// queue and semaphore).

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#define TESSEL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESSEL_THREAD_SANITIZER 1
#endif
#endif

#ifdef TESSEL_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace tessel {

inline void HandOverRelease(const void* p)
{
#ifdef TESSEL_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(p));
#else
    (void)p;
#endif
}

inline void HandOverAcquire(const void* p)
{
#ifdef TESSEL_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(p));
#else
    (void)p;
#endif
}

// A QObject to move onto a worker thread whose event loop runs; Run()
// executes a function there and returns once it has run.
class BlockingCallContext : public QObject
{
public:
    BlockingCallContext() = default;

    // Runs fn on this object's thread and waits until it has run. False,
    // without running fn, when this object lives on the calling thread (the
    // wait could never end) or when its thread drops the call unrun (the
    // thread's data went away with the call still queued).
    bool Run(const std::function<void()>& fn)
    {
        if (thread() == QThread::currentThread())
            return false;
        Completion done;
        auto* pEvent = new CallEvent(&fn, &done);
        // Everything written so far, the event included, comes before what
        // the event's thread reads of it.
        HandOverRelease(pEvent);
        QCoreApplication::postEvent(this, pEvent);
        std::unique_lock<std::mutex> lock(done.mutex);
        done.wake.wait(lock, [&done] { return done.bFinished; });
        return done.bRan;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == CallEvent::EventType()) {
            static_cast<CallEvent*>(e)->RunOnce();
            return true;
        }
        return QObject::event(e);
    }

private:
    struct Completion
    {
        std::mutex mutex;
        std::condition_variable wake;
        bool bFinished = false;
        bool bRan = false;
    };

    // Deleted by the toolkit after delivery, or unrun when its receiver's
    // thread data goes away; either way the waiting caller is woken.
    class CallEvent : public QEvent
    {
    public:
        CallEvent(const std::function<void()>* pFn, Completion* pDone)
            : QEvent(EventType()), m_pFn(pFn), m_pDone(pDone)
        {
        }

        ~CallEvent() override
        {
            HandOverAcquire(this);
            std::lock_guard<std::mutex> lock(m_pDone->mutex);
            m_pDone->bRan = m_bRan;
            m_pDone->bFinished = true;
            m_pDone->wake.notify_all();
        }

        void RunOnce()
        {
            HandOverAcquire(this);
            if (m_bRan)
                return;
            m_bRan = true;
            (*m_pFn)();
        }

        // Only Run() posts to a context, so a fixed user type cannot meet
        // another event of that number there (and a library loaded again
        // and again registers nothing).
        static constexpr QEvent::Type EventType() { return QEvent::Type(QEvent::User + 0x7A5); }

    private:
        const std::function<void()>* m_pFn;
        Completion* m_pDone;
        bool m_bRan = false;
    };
};

} // namespace tessel

#endif
