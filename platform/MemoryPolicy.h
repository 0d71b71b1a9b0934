#ifndef TESSEL_MEMORY_POLICY_H
#define TESSEL_MEMORY_POLICY_H

// How the C library's allocator treats the station's big blocks (decoded
// pictures, layers, pages of several megabytes each, made and dropped by
// every print unit on up to four print threads).

namespace tessel {

// The print threads share two heaps instead of one each: a block freed by
// one thread serves the next picture of another, where a heap of its own
// would keep the freed pictures of each thread resident. (Mapping every big
// block on its own would give them back at once, but costs the page faults
// of every picture again.) Once per process; later calls do nothing.
void ShareHeapsBetweenThreads();

} // namespace tessel

#endif
