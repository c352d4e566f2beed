// Keeps freed memory in the process for the next read or build.
//
// Every edit rebuilds the scene and every open reads a whole file: both free
// and allocate the same tens or hundreds of megabytes again. By default the C
// library hands the freed top of the heap back to the system as soon as
// 128 KB are free, and serves blocks above 128 KB by fresh mappings; the
// next build then touches every page anew, and on virtual machines those
// first touches cost more than the build itself. Up to 256 MB of free heap
// stay with the process, and only blocks of 32 MB and more (large grids) are
// mapped and returned on their own. Memory that a reader is about to fill
// can be faulted in ahead, on helper threads.
#include "core/util/MemoryReuse.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "core/util/Parallel.h"

namespace {

constexpr std::size_t kTrimThreshold = std::size_t{256} << 20;
constexpr std::size_t kTopPad = std::size_t{16} << 20;

struct MemoryReuse {
  MemoryReuse() {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD)
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    mallopt(M_TOP_PAD, static_cast<int>(kTopPad));
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Every thread that allocates gets a heap of its own, up to eight per
    // processor, and each heap reserves 64 MB of address space: dozens of
    // threads (the drawing driver's, the toolkit's, the parallel loops')
    // reserve gigabytes that they never use. Under a limit on the address
    // space that room is what the data and the threads' stacks then lack,
    // so there the threads share two heaps.
    rlimit r;
    if (getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 2);
#endif
  }
};

const MemoryReuse memoryReuse;

// The heap was given its room of huge pages (the batch road).
[[maybe_unused]] bool heapReserved = false;

// Ranges populated in the background: at least this large, in pieces of one
// huge page, each faulted in by one thread, which clears it without waiting
// for the others.
constexpr std::size_t kPopulateAtLeast = std::size_t{8} << 20;
constexpr std::size_t kPopulatePiece = std::size_t{2} << 20;

// The bounds of the process's heap (the break area, which the kernel may
// list as several adjoining mappings), from the kernel's map.
// Unused where the reservation is compiled out (sanitized builds).
[[maybe_unused]] bool HeapBounds(std::uintptr_t &start, std::uintptr_t &end) {
  std::FILE *maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long long a = 0, b = 0;
    if (std::sscanf(line, "%llx-%llx", &a, &b) != 2 || !std::strstr(line, "[heap]")) {
      if (found) break;
      continue;
    }
    if (!found) start = static_cast<std::uintptr_t>(a);
    if (found && static_cast<std::uintptr_t>(a) != end) break;
    end = static_cast<std::uintptr_t>(b);
    found = true;
  }
  std::fclose(maps);
  return found && end > start;
}

}  // namespace

bool ReserveHeapInLargePages(std::size_t bytes) {
#if defined(__GLIBC__) && defined(M_TOP_PAD) && defined(MADV_HUGEPAGE) && \
    !defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (bytes == 0 || bytes > (std::size_t{1} << 30)) return false;
  // Threads started from now on allocate from this heap too: with heaps of
  // their own they would neither use the room reserved here nor reuse what
  // an earlier step freed in it (the objects the threads make come from
  // pools in blocks, so they seldom call the allocator at all).
#ifdef M_ARENA_MAX
  mallopt(M_ARENA_MAX, 1);
#endif
  // Freed room up to twice the reservation stays: the reservation itself is
  // never given back before the end.
  if (2 * bytes > kTrimThreshold) mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
  // A block larger than the free top of the heap, with the reservation as
  // padding beyond it, and given back: the heap has taken one large step.
  const struct mallinfo2 info = mallinfo2();
  mallopt(M_TOP_PAD, static_cast<int>(bytes));
  void *block = std::malloc(info.keepcost + (std::size_t{1} << 20));
  std::free(block);
  mallopt(M_TOP_PAD, static_cast<int>(kTopPad));
  std::uintptr_t start = 0, end = 0;
  if (!block || !HeapBounds(start, end)) return false;
  start = (start + kHuge - 1) & ~(kHuge - 1);
  if (end < start + kHuge) return false;
  heapReserved = madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE) == 0;
  return heapReserved;
#else
  (void)bytes;
  return false;
#endif
}

#ifdef MADV_POPULATE_WRITE
namespace {

// The ranges asked for, faulted in one after the other in the order asked
// (the order in which a reader fills them) by one thread at a time and its
// helpers, so that the thread that fills them keeps its processor.
class Populator {
 public:
  void Add(std::uintptr_t first, std::uintptr_t last) {
    std::lock_guard<std::mutex> hold(lock_);
    ranges_.push_back({first, last});
    if (running_) return;
    try {
      std::thread([this] { Run(); }).detach();
      running_ = true;
    } catch (const std::system_error &) {
      // No thread to be had: the filling thread faults the pages in itself.
      ranges_.clear();
    }
  }

 private:
  struct Range {
    std::uintptr_t first, last;
  };

  void Run() {
    try {
      RunRanges();
    } catch (...) {
      // Out of memory or threads: the filling threads fault the pages in
      // themselves.
      std::lock_guard<std::mutex> hold(lock_);
      ranges_.clear();
      running_ = false;
    }
  }

  void RunRanges() {
    const int threads = std::max(1, UsableThreads(8) - 1);
    for (;;) {
      Range r;
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (ranges_.empty()) {
          running_ = false;
          return;
        }
        r = ranges_.front();
        ranges_.pop_front();
      }
      const std::size_t pieces = (r.last - r.first + kPopulatePiece - 1) / kPopulatePiece;
      ParallelChunks(pieces, 1, threads, [&r](std::size_t begin, std::size_t end, int) {
        for (std::size_t k = begin; k < end; k++) {
          const std::uintptr_t a = r.first + k * kPopulatePiece;
          // A range given back meanwhile is refused: nothing is done there.
          madvise(reinterpret_cast<void *>(a), std::min(kPopulatePiece, r.last - a), MADV_POPULATE_WRITE);
        }
      });
    }
  }

  std::mutex lock_;
  std::deque<Range> ranges_;
  bool running_ = false;
};

// Never destroyed: its thread may still run while the process ends.
Populator &ThePopulator() {
  static Populator *populator = new Populator;
  return *populator;
}

}  // namespace
#endif

void PopulateInBackground(void *start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const long page = sysconf(_SC_PAGESIZE);
  // The filling thread keeps its processor: with one, nothing is done.
  if (bytes < kPopulateAtLeast || page <= 0 || UsableThreads(2) < 2) return;
  const std::uintptr_t mask = static_cast<std::uintptr_t>(page) - 1;
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + mask) & ~mask;
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~mask;
  if (last <= first) return;
  try {
    ThePopulator().Add(first, last);
  } catch (const std::bad_alloc &) {
    // Only a help: the caller faults its pages in itself.
  }
#else
  (void)start;
  (void)bytes;
#endif
}

void PopulateHeapRoom(std::size_t bytes) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  if (!heapReserved) return;
  // The free room at the top of the heap ends at the break.
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::size_t top = mallinfo2().keepcost;
  if (end == static_cast<std::uintptr_t>(-1) || top > end) return;
  PopulateInBackground(reinterpret_cast<void *>(end - top), std::min(bytes, top));
#else
  (void)bytes;
#endif
}
