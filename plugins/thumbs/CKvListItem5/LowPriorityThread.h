#ifndef LOW_PRIORITY_THREAD_H
#define LOW_PRIORITY_THREAD_H

// A background reader of pictures (the item list's reading thread) gives
// way to every thread of normal priority, the GUI thread's steps first. Qt's thread priorities act only under real-time
// scheduling on Linux, so a thread started at Qt's low priority would still
// take half of the GUI thread's core; the thread's nice value is what the
// scheduler weighs there.

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Called by the thread itself, as it starts.
inline void YieldToNormalThreads()
{
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

#endif
