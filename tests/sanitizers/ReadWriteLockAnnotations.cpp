// Linked into every program of the thread-sanitizer build only.
//
// QMutex tells the sanitizer about its locking from its inline code (built
// with the caller), but QReadWriteLock locks inside the toolkit's library,
// which is not instrumented: what one thread writes under the lock and
// another reads under it afterwards looks unordered. The lock's entries are
// defined here, ahead of the library's, and wrap the library's own with the
// sanitizer's mutex annotations, so a read-write lock is checked like any
// other lock (ordering, and lock-order reports). Behaviour is unchanged: each
// entry calls the library's. (QWaitCondition::wait on a read-write lock
// would release and retake it inside the library, unseen; nothing here
// waits that way.)

#include <QReadWriteLock>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

namespace {

template <class Fn>
Fn Real(const char* pszName)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, pszName));
}

using LockFn = void (*)(QReadWriteLock*);
using TryFn = bool (*)(QReadWriteLock*);
using TryTimeoutFn = bool (*)(QReadWriteLock*, int);

// The read locks this thread holds (a thread holds a few at most); unlock()
// does not say which kind it releases, a write lock is never held twice.
struct ReadHold
{
    const void* pLock;
    int iCount;
};
thread_local ReadHold t_reads[32];

void NoteRead(const void* pLock)
{
    ReadHold* pFree = nullptr;
    for (ReadHold& h : t_reads) {
        if (h.pLock == pLock) {
            ++h.iCount;
            return;
        }
        if (!pFree && !h.pLock)
            pFree = &h;
    }
    if (pFree)
        *pFree = {pLock, 1};
}

// True when the thread's unlock releases a read lock (and forgets one).
bool TakeRead(const void* pLock)
{
    for (ReadHold& h : t_reads) {
        if (h.pLock == pLock) {
            if (--h.iCount == 0)
                h.pLock = nullptr;
            return true;
        }
    }
    return false;
}

void* Addr(QReadWriteLock* p) { return static_cast<void*>(p); }

} // namespace

void QReadWriteLock::lockForRead()
{
    static const LockFn real = Real<LockFn>("_ZN14QReadWriteLock11lockForReadEv");
    __tsan_mutex_pre_lock(Addr(this), __tsan_mutex_read_lock);
    real(this);
    __tsan_mutex_post_lock(Addr(this), __tsan_mutex_read_lock, 0);
    NoteRead(this);
}

bool QReadWriteLock::tryLockForRead()
{
    static const TryFn real = Real<TryFn>("_ZN14QReadWriteLock14tryLockForReadEv");
    const unsigned flags = __tsan_mutex_read_lock | __tsan_mutex_try_lock;
    __tsan_mutex_pre_lock(Addr(this), flags);
    const bool bLocked = real(this);
    __tsan_mutex_post_lock(Addr(this), bLocked ? flags : flags | __tsan_mutex_try_lock_failed, 0);
    if (bLocked)
        NoteRead(this);
    return bLocked;
}

bool QReadWriteLock::tryLockForRead(int iTimeout)
{
    static const TryTimeoutFn real = Real<TryTimeoutFn>("_ZN14QReadWriteLock14tryLockForReadEi");
    const unsigned flags = __tsan_mutex_read_lock | __tsan_mutex_try_lock;
    __tsan_mutex_pre_lock(Addr(this), flags);
    const bool bLocked = real(this, iTimeout);
    __tsan_mutex_post_lock(Addr(this), bLocked ? flags : flags | __tsan_mutex_try_lock_failed, 0);
    if (bLocked)
        NoteRead(this);
    return bLocked;
}

void QReadWriteLock::lockForWrite()
{
    static const LockFn real = Real<LockFn>("_ZN14QReadWriteLock12lockForWriteEv");
    __tsan_mutex_pre_lock(Addr(this), 0);
    real(this);
    __tsan_mutex_post_lock(Addr(this), 0, 0);
}

bool QReadWriteLock::tryLockForWrite()
{
    static const TryFn real = Real<TryFn>("_ZN14QReadWriteLock15tryLockForWriteEv");
    __tsan_mutex_pre_lock(Addr(this), __tsan_mutex_try_lock);
    const bool bLocked = real(this);
    __tsan_mutex_post_lock(Addr(this), bLocked ? __tsan_mutex_try_lock : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed, 0);
    return bLocked;
}

bool QReadWriteLock::tryLockForWrite(int iTimeout)
{
    static const TryTimeoutFn real = Real<TryTimeoutFn>("_ZN14QReadWriteLock15tryLockForWriteEi");
    __tsan_mutex_pre_lock(Addr(this), __tsan_mutex_try_lock);
    const bool bLocked = real(this, iTimeout);
    __tsan_mutex_post_lock(Addr(this), bLocked ? __tsan_mutex_try_lock : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed, 0);
    return bLocked;
}

void QReadWriteLock::unlock()
{
    static const LockFn real = Real<LockFn>("_ZN14QReadWriteLock6unlockEv");
    const unsigned flags = TakeRead(this) ? unsigned(__tsan_mutex_read_lock) : 0u;
    __tsan_mutex_pre_unlock(Addr(this), flags);
    real(this);
    __tsan_mutex_post_unlock(Addr(this), flags);
}

QReadWriteLock::~QReadWriteLock()
{
    static const LockFn real = Real<LockFn>("_ZN14QReadWriteLockD2Ev");
    __tsan_mutex_destroy(Addr(this), 0);
    real(this);
}
