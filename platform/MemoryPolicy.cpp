#include "MemoryPolicy.h"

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
    malloc_trim(0);
#endif
}

} // namespace tessel
