// Work shared out over a few threads for a moment, with threads that sleep
// while they wait: the program runs beside other work, and a waiting thread
// that spun would take processor time from the one thread still working.
#pragma once

#include <cstddef>
#include <functional>

// Threads the caller may use: the processors this process may run on (or
// the OpenMP thread count the user set, if lower), at most `limit`.
int UsableThreads(int limit);

// Calls body(begin, end, worker) for consecutive chunks of `chunk` indices
// that cover 0..count, on up to `threads` threads (the caller's thread is
// worker 0; the others are 1, 2, ...). A thread takes the next chunk when it
// is done with one, so one held back by the system delays only its chunk,
// and a helper that the system starts late, after the others have taken
// every chunk, does nothing and is not waited for. Returns when every chunk
// is done. If the body throws, no further chunk is begun and, once every
// thread that took chunks has stopped, the first exception is thrown again
// on the caller's thread.
void ParallelChunks(size_t count, size_t chunk, int threads,
                    const std::function<void(size_t begin, size_t end, int worker)> &body);
