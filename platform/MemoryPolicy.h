#ifndef TESSEL_MEMORY_POLICY_H
#define TESSEL_MEMORY_POLICY_H

// How the C library's allocator treats the station's big blocks (decoded
// pictures, layers, pages of several megabytes each, made and dropped by
// every print unit on up to four print threads).

namespace tessel {

// Blocks from the threshold up are mapped on their own and given back to
// the system when freed, whatever sizes were freed before (the allocator
// would otherwise raise its threshold to the largest block freed and keep
// such blocks in the threads' heaps, where freed ones stay resident). Once
// per process; later calls do nothing.
void KeepLargeBlocksOutOfHeaps();

} // namespace tessel

#endif
