#ifndef TESSEL_MEMORY_POLICY_H
#define TESSEL_MEMORY_POLICY_H

// How the C library's allocator treats the station's big blocks (decoded
// pictures, layers, pages of several megabytes each, made and dropped by
// every print unit on up to four print threads).

namespace tessel {

// The print threads share two heaps instead of one each: a block freed by
// one thread serves the next picture of another, where a heap of its own
// would keep the freed pictures of each thread resident. Pictures up to the
// largest size the C library allows (32 MB) come from those heaps, and a heap
// keeps up to 128 MB free at its end: the print threads let go of a unit's
// pictures as soon as it is saved, and the next unit's come from the same
// memory without the page faults of fresh memory. (Left to itself the
// library changes both limits as blocks come and go, and handed the freed
// pictures back and faulted them in again for every unit: more than a third
// of a kiosk road's time was spent in the kernel.) Once per process; later
// calls do nothing.
void ShareHeapsBetweenThreads();

// Gives the free memory the heaps keep back to the system: called when a
// print thread's queue runs empty after work and when it ends, so that what
// served a road's units is not held while the printers are idle. Until
// KeepFreedMemoryForWork, the heaps keep little free memory: the pictures
// and pages of the last units, freed later by other threads, go back too.
void GiveBackFreedMemory();

// The heaps keep freed memory for the next units again (after
// GiveBackFreedMemory): called as a print thread takes a unit.
void KeepFreedMemoryForWork();

} // namespace tessel

#endif
