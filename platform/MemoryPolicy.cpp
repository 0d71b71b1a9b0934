#include "MemoryPolicy.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessel {

namespace {

constexpr int kHeaps = 2;

// The largest block the allocator takes from its heaps rather than mapping
// it on its own: every picture and page of the print sizes up to 6x9 (a
// 3000 x 2000 picture is 24 MB). The C library allows at most 4 MB per byte
// of a long: 32 MB on a 64-bit system.
constexpr int kMappedFrom = int(4 * 1024 * 1024 * sizeof(long));

// How much free memory a heap keeps at its end before it gives it back: a
// few units' pictures, so that the next unit's blocks come from memory that
// is already there.
constexpr int kKeptFree = 128 * 1024 * 1024;

// What a heap keeps free at its end while no unit is made: the C library's
// own default.
constexpr int kKeptFreeIdle = 128 * 1024;

// A block of this size comes from the calling thread's heap (below
// kMappedFrom) and, freed, makes the C library look at that heap's free end
// (it does for a freed block of 64 KB or more).
constexpr size_t kTrimProbe = 256 * 1024;

// Whether the heaps keep only kKeptFreeIdle (set by GiveBackFreedMemory,
// cleared by KeepFreedMemoryForWork).
std::atomic<bool>& Idle()
{
    static std::atomic<bool> s_idle{false};
    return s_idle;
}

std::mutex& IdleMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

} // namespace

void ShareHeapsBetweenThreads()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
#if defined(__GLIBC__)
        mallopt(M_ARENA_MAX, kHeaps);
        mallopt(M_MMAP_THRESHOLD, kMappedFrom);
        mallopt(M_TRIM_THRESHOLD, kKeptFree);
#endif
    });
}

void GiveBackFreedMemory()
{
#if defined(__GLIBC__)
    std::lock_guard<std::mutex> lock(IdleMutex());
    // The free pages inside every heap and the free end of the first heap.
    malloc_trim(0);
    // A heap of the other threads gives back its free end only when one of
    // its blocks is freed while that end passes the trim threshold. Until
    // the next unit, that threshold is the library's default, so that the
    // blocks freed from now on give their heap's end back; one probe block
    // freed now gives back the calling thread's heap's end at once.
    mallopt(M_TRIM_THRESHOLD, kKeptFreeIdle);
    std::free(std::malloc(kTrimProbe));
    Idle().store(true, std::memory_order_relaxed);
#endif
}

void KeepFreedMemoryForWork()
{
#if defined(__GLIBC__)
    if (!Idle().load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(IdleMutex());
    if (Idle().exchange(false, std::memory_order_relaxed))
        mallopt(M_TRIM_THRESHOLD, kKeptFree);
#endif
}

} // namespace tessel
