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
#include <malloc.h>

namespace {

struct MemoryReuse {
  MemoryReuse() {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD)
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  }
};

const MemoryReuse memoryReuse;

}  // namespace
