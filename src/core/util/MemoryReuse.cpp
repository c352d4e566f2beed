// Keeps freed memory in the process for the next read or build.
//
// Every edit rebuilds the scene and every open reads a whole file: both free
// and allocate the same tens or hundreds of megabytes again. By default the C
// library hands the freed top of the heap back to the system as soon as
// 128 KB are free, and serves blocks above 128 KB by fresh mappings; the
// next build then touches every page anew, and on virtual machines those
// first touches cost more than the build itself. Up to 256 MB of free heap
// stay with the process, and only blocks of 32 MB and more (large grids) are
// mapped and returned on their own.
#include "core/util/MemoryReuse.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kTrimThreshold = std::size_t{256} << 20;
constexpr std::size_t kTopPad = std::size_t{16} << 20;

struct MemoryReuse {
  MemoryReuse() {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD)
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    mallopt(M_TOP_PAD, static_cast<int>(kTopPad));
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  }
};

const MemoryReuse memoryReuse;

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
  return madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE) == 0;
#else
  (void)bytes;
  return false;
#endif
}
