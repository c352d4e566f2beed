/*
 * Keeps short lists in the object itself and longer ones in a heap array. The array's pointer then
 * lies in the bytes of inline_, its capacity at kCapacitySlot, and state_ combines the kOnHeap
 * flag with the count.
 */
#include "base/InlineIntList.h"

#include <algorithm>
#include <ostream>

void InlineIntList::Grow(size_t wanted) {
  const size_t n = size();
  const size_t capacity = std::max(wanted, n + 1);
  int *array = new int[capacity];
  std::copy(data(), data() + n, array);
  // Only after the copy: data() may be the array freed here.
  Drop();
  std::memcpy(inline_, &array, sizeof array);
  inline_[kCapacitySlot] = static_cast<int>(capacity);
  state_ = kOnHeap | static_cast<unsigned>(n);
}

void InlineIntList::Drop() {
  if (OnHeap()) delete[] Heap();
  state_ = 0;
}

void InlineIntList::assign(const int *v, size_t n) {
  if (n <= kInline) {
    // v may point into this list's own array, so the values wait in a local copy while Drop frees
    // it.
    int copy[kInline];
    std::copy(v, v + n, copy);
    Drop();
    std::copy(copy, copy + n, inline_);
    state_ = static_cast<unsigned>(n);
  } else if (OnHeap() && capacity() >= n) {
    std::memmove(Heap(), v, n * sizeof(int));
    state_ = kOnHeap | static_cast<unsigned>(n);
  } else {
    int *array = new int[n];
    std::copy(v, v + n, array);
    Drop();
    std::memcpy(inline_, &array, sizeof array);
    inline_[kCapacitySlot] = static_cast<int>(n);
    state_ = kOnHeap | static_cast<unsigned>(n);
  }
}

bool InlineIntList::operator==(const InlineIntList &b) const {
  return size() == b.size() && std::equal(begin(), end(), b.begin());
}

std::ostream &operator<<(std::ostream &out, const InlineIntList &list) {
  out << '{';
  for (size_t i = 0; i < list.size(); i++) out << (i ? ", " : "") << list[i];
  return out << '}';
}
