#include "MemoryPolicy.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessel {

namespace {

constexpr int kHeaps = 2;

} // namespace

void ShareHeapsBetweenThreads()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
#if defined(__GLIBC__)
        mallopt(M_ARENA_MAX, kHeaps);
#endif
    });
}

} // namespace tessel
