/*
 * Holds a list of ints behind one pointer, p_: a malloc block with the count in p_[0], the
 * capacity in p_[1] and the values from p_[2] on. Appending or assigning beyond the capacity moves
 * the list to a new block, and assigning nothing frees it and leaves p_ null.
 */
#include "base/IntList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

namespace {

int *Block(size_t capacity) {
  void *p = std::malloc((2 + capacity) * sizeof(int));
  if (!p) throw std::bad_alloc();
  return static_cast<int *>(p);
}

}  // namespace

IntList &IntList::operator=(IntList &&src) noexcept {
  if (this != &src) {
    Free();
    p_ = src.p_;
    src.p_ = nullptr;
  }
  return *this;
}

void IntList::Free() {
  std::free(p_);
  p_ = nullptr;
}

void IntList::push_back(int v) {
  const size_t n = size();
  if (!p_ || n == static_cast<size_t>(p_[1])) {
    // Doubling keeps copies rare: pushes onto an empty list allocate for 2, then 4 at the third
    // value, then 8 at the fifth.
    const size_t capacity = n < 2 ? 2 : 2 * n;
    int *q = Block(capacity);
    if (n > 0) std::memcpy(q + 2, p_ + 2, n * sizeof(int));
    q[0] = static_cast<int>(n);
    q[1] = static_cast<int>(capacity);
    std::free(p_);
    p_ = q;
  }
  p_[2 + n] = v;
  p_[0] = static_cast<int>(n + 1);
}

void IntList::assign(const int *first, const int *last) {
  // A null or reversed range counts as empty.
  const size_t n = first && last > first ? static_cast<size_t>(last - first) : 0;
  if (n == 0) {
    Free();
    return;
  }
  if (!p_ || static_cast<size_t>(p_[1]) < n) {
    // The source may lie in this list's own block.
    int *q = Block(n);
    std::memcpy(q + 2, first, n * sizeof(int));
    Free();
    p_ = q;
    p_[1] = static_cast<int>(n);
  } else {
    // memmove, since the source may overlap this block.
    std::memmove(p_ + 2, first, n * sizeof(int));
  }
  p_[0] = static_cast<int>(n);
}

bool IntList::operator==(const IntList &b) const {
  return size() == b.size() && std::equal(begin(), end(), b.begin());
}

bool IntList::operator==(const std::vector<int> &b) const {
  return size() == b.size() && std::equal(begin(), end(), b.begin());
}

std::ostream &operator<<(std::ostream &out, const IntList &list) {
  out << '{';
  for (size_t i = 0; i < list.size(); i++) out << (i ? ", " : "") << list[i];
  return out << '}';
}
