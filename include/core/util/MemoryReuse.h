// Heap settings for runs that fill the heap once and end.
#pragma once

#include <cstddef>

// Makes the heap grow now by `bytes` of free room backed by huge pages where
// the system allows them (transparent huge pages on request), so that
// filling it costs a page fault per 2 MB instead of per 4 kB; up to twice
// that much freed memory stays with the process, and threads started later
// allocate from this heap, not from heaps of their own. For a process that
// reads, builds and ends (the batch road): a long-running one keeps the
// default.
// True when the room was advised; false (nothing advised) where the C
// library or the system offers no such thing.
bool ReserveHeapInLargePages(std::size_t bytes);
