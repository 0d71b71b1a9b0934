// Linked into every program of the thread-sanitizer build only.
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory until it execs. The sanitizer's clone handler
// treats every clone as a fork and, in the child, switches the thread's
// checking off for good (a multi-threaded process forked); with CLONE_VM that
// state is the parent's own, so the thread that started the process stops
// recording its accesses and hand-overs, and from then on every hand-over it
// makes is reported as a race (or, worse, its races go unseen). Clones that
// share memory go straight to the C library here, so no sanitizer state is
// touched on the child's side; every other clone still goes through the
// sanitizer as before.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, pid_t*, void*, pid_t*);

CloneFunction CloneOf(void* pLibrary)
{
    return pLibrary ? reinterpret_cast<CloneFunction>(dlsym(pLibrary, "clone")) : nullptr;
}

// The C library's own clone.
CloneFunction LibraryClone()
{
    static const CloneFunction s_fn = CloneOf(dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD));
    return s_fn;
}

// The next clone after this program: the sanitizer's handler.
CloneFunction NextClone()
{
    static const CloneFunction s_fn = CloneOf(RTLD_NEXT);
    return s_fn;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int clone(int (*fn)(void*), void* pStack, int flags, void* pArg, ...)
{
    va_list ap;
    va_start(ap, pArg);
    pid_t* pParentTid = va_arg(ap, pid_t*);
    void* pTls = va_arg(ap, void*);
    pid_t* pChildTid = va_arg(ap, pid_t*);
    va_end(ap);
    CloneFunction call = (flags & CLONE_VM) ? LibraryClone() : nullptr;
    if (!call)
        call = NextClone();
    return call(fn, pStack, flags, pArg, pParentTid, pTls, pChildTid);
}
