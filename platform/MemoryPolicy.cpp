#include "MemoryPolicy.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessel {

namespace {

// Below a quarter of a 4x6 page's pixels: thumbnails, strips and rows stay
// in the heaps.
constexpr int kLargeBlockBytes = 1 << 20;

} // namespace

void KeepLargeBlocksOutOfHeaps()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
    });
}

} // namespace tessel
