// A list of ints in the room of one pointer.
//
// Sites and atoms carry short lists that are empty for almost all of them
// (the numbers of the vectors drawn on them, the operators that map a site
// onto itself): a std::vector costs 24 bytes each even then, which a
// million atoms pay in full. This list is a single pointer, null while it
// is empty; its elements live in one block from the allocator behind a
// count and a capacity.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <vector>

class IntList {
 public:
  IntList() = default;
  IntList(std::initializer_list<int> v) { assign(v.begin(), v.end()); }
  explicit IntList(const std::vector<int> &v) { assign(v.data(), v.data() + v.size()); }
  IntList(const IntList &src) { assign(src.begin(), src.end()); }
  IntList(IntList &&src) noexcept : p_(src.p_) { src.p_ = nullptr; }
  IntList &operator=(const IntList &src) {
    if (this != &src) assign(src.begin(), src.end());
    return *this;
  }
  IntList &operator=(IntList &&src) noexcept;
  IntList &operator=(std::initializer_list<int> v) {
    assign(v.begin(), v.end());
    return *this;
  }
  IntList &operator=(const std::vector<int> &v) {
    assign(v.data(), v.data() + v.size());
    return *this;
  }
  ~IntList() { Free(); }

  size_t size() const { return p_ ? static_cast<size_t>(p_[0]) : 0; }
  bool empty() const { return size() == 0; }
  int *data() { return p_ ? p_ + 2 : nullptr; }
  const int *data() const { return p_ ? p_ + 2 : nullptr; }
  int *begin() { return data(); }
  int *end() { return data() + size(); }
  const int *begin() const { return data(); }
  const int *end() const { return data() + size(); }
  int &operator[](size_t i) { return p_[2 + i]; }
  int operator[](size_t i) const { return p_[2 + i]; }

  // Empties the list and gives its block back.
  void clear() { Free(); }
  void push_back(int v);
  void assign(const int *first, const int *last);
  // Used by the tests only: the entries as a vector, to compare a list with expected values.
  std::vector<int> ToVector() const { return std::vector<int>(begin(), end()); }

  bool operator==(const IntList &b) const;
  bool operator!=(const IntList &b) const { return !(*this == b); }
  bool operator==(const std::vector<int> &b) const;
  bool operator!=(const std::vector<int> &b) const { return !(*this == b); }

 private:
  void Free();
  int *p_ = nullptr;  // count, capacity, elements
};

// As a brace list: {1, 3}.
std::ostream &operator<<(std::ostream &out, const IntList &list);
