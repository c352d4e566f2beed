// An allocator for large arrays that are filled once from start to end (the
// tokens of a large text): an array of megabytes lies in memory the system
// may back by huge pages, so that filling it costs a page fault per 2 MB
// instead of one per 4 kB. Small arrays come from the heap as usual.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U> &) {}

  T *allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    void *p = nullptr;
    if (bytes >= kLarge) {
      const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
      p = std::aligned_alloc(kHuge, rounded);
#ifdef MADV_HUGEPAGE
      if (p) madvise(p, rounded, MADV_HUGEPAGE);
#endif
    }
    if (!p) p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return static_cast<T *>(p);
  }
  void deallocate(T *p, std::size_t) { std::free(p); }

  template <class U>
  bool operator==(const LargePageAllocator<U> &) const { return true; }
  template <class U>
  bool operator!=(const LargePageAllocator<U> &) const { return false; }

 private:
  static constexpr std::size_t kHuge = std::size_t{2} << 20;
  // Below this the heap's own pages serve better.
  static constexpr std::size_t kLarge = std::size_t{8} << 20;
};
