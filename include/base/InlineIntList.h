// A list of ints with room for a few of them inside itself.
//
// Every atom of a scene keeps the list of its bonded partners: a handful
// (six in rock salt, four in a tetrahedral framework). A std::vector costs
// 24 bytes in the atom and, once it holds anything, a block of its own from
// the allocator (32 bytes with the allocator's header for six ints), which
// a million atoms pay in full. This list keeps up to kInline entries in its
// own 32 bytes; a longer list moves into an array of its own, whose address
// and capacity take the place of the entries. The address is kept at the
// start of the list and the list is aligned as a pointer, so that it sits
// where a leak checker or a debugger looks for pointers.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <vector>

class alignas(int *) InlineIntList {
 public:
  static constexpr size_t kInline = 7;

  InlineIntList() = default;
  InlineIntList(std::initializer_list<int> v) { assign(v.begin(), v.size()); }
  InlineIntList(const InlineIntList &src) { assign(src.data(), src.size()); }
  InlineIntList &operator=(const InlineIntList &src) {
    if (this != &src) assign(src.data(), src.size());
    return *this;
  }
  InlineIntList &operator=(std::initializer_list<int> v) {
    assign(v.begin(), v.size());
    return *this;
  }
  ~InlineIntList() { Drop(); }

  size_t size() const { return state_ & kSizeMask; }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return OnHeap() ? static_cast<size_t>(inline_[kCapacitySlot]) : kInline; }
  int *data() { return OnHeap() ? Heap() : inline_; }
  const int *data() const { return OnHeap() ? Heap() : inline_; }
  int *begin() { return data(); }
  int *end() { return data() + size(); }
  const int *begin() const { return data(); }
  const int *end() const { return data() + size(); }
  int &operator[](size_t i) { return data()[i]; }
  int operator[](size_t i) const { return data()[i]; }
  int &front() { return data()[0]; }
  int front() const { return data()[0]; }
  int &back() { return data()[size() - 1]; }
  int back() const { return data()[size() - 1]; }

  void push_back(int v) {
    const size_t n = size();
    if (n == capacity()) Grow(2 * n);
    data()[n] = v;
    state_++;
  }
  // The list must not be empty.
  void pop_back() { state_--; }
  // Empties the list and gives an array of its own back.
  void clear() { Drop(); }
  // Room for n entries without a move.
  void reserve(size_t n) {
    if (n > capacity()) Grow(n);
  }
  // The list becomes v[0] .. v[n-1]; v may point into this list.
  void assign(const int *v, size_t n);
  // Used by the tests only: the entries as a vector, to compare a list with expected values.
  std::vector<int> ToVector() const { return std::vector<int>(begin(), end()); }

  bool operator==(const InlineIntList &b) const;
  bool operator!=(const InlineIntList &b) const { return !(*this == b); }

 private:
  // state_: the size in the low 31 bits, the top bit set while the entries
  // live in an array of their own.
  static constexpr unsigned kOnHeap = 0x80000000u, kSizeMask = 0x7fffffffu;
  // On the heap the array's address fills the first two slots and its
  // capacity the third.
  static constexpr int kCapacitySlot = 2;
  static_assert(sizeof(int *) <= kCapacitySlot * sizeof(int),
                "the address of an array fits the room of two entries");

  bool OnHeap() const { return (state_ & kOnHeap) != 0; }
  int *Heap() const {
    int *array;
    std::memcpy(&array, inline_, sizeof array);
    return array;
  }
  // Moves the entries into an array of at least `wanted` entries.
  void Grow(size_t wanted);
  void Drop();

  int inline_[kInline];  // the entries, or the array's address and capacity
  unsigned state_ = 0;
};

// As a brace list: {1, 3}.
std::ostream &operator<<(std::ostream &out, const InlineIntList &list);
