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

// Faults in the pages of [start, start + bytes) on helper threads, in the
// background, and returns at once: memory that the caller is about to fill
// from its start. A first touch of memory is slow on virtual machines (the
// host backs the page then), and this way the filling thread meets pages
// that are there already. The contents do not change, whoever comes first.
// Ranges below 8 MB, and a process that may use one processor, are left as
// they are.
void PopulateInBackground(void *start, std::size_t bytes);

// The same for up to `bytes` of the free room at the top of the heap that
// ReserveHeapInLargePages made (nothing without it): the room the objects a
// reader is about to make will take.
void PopulateHeapRoom(std::size_t bytes);
