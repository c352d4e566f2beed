// Containers of the shared model.
//
// - VectorBase / ObjVector<T>: a list of counted references, in insertion
//   order; the list holds one reference per entry.
// - ObjContainer<T>: a single counted slot that may be empty.
// - ArrVector<T>: a flat table of plain values in rows of fixed width.
// - aryVector<T*>: a list of plain arrays that the container deletes.
// - baseVector<T>: one owned buffer.
// - MergeSort: the sort used for depth order and other pointer lists.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Assert.h"
#include "base/Object.h"

#define NX_VECTOR_ASSERT(cond) NX_ASSERT_AT(cond, "include/base/Vector")

class VectorBase {
 public:
  VectorBase() {}
  VectorBase(const VectorBase &src);
  VectorBase &operator=(const VectorBase &src);
  ~VectorBase();

  // Appends `item` and takes a reference on it. A null item is a fatal error.
  void add(Object *item);
  // Releases entry i and closes the gap. `i` must be below size().
  void remove(unsigned long i);
  // Releases entry i and stores `item` (which gains a reference) in its place.
  // `item` must not be the object it replaces.
  void replace(unsigned long i, Object *item);
  // Releases every entry and empties the list.
  void clear();
  // Appends the entries of another list, each gaining a reference.
  void append(VectorBase &src);

  unsigned long size() const { return v.size(); }
  bool empty() const { return v.empty(); }
  Object *operator[](unsigned long i) const { return v[i]; }

  std::vector<Object *> v;
};

template <class T>
class ObjVector : public VectorBase {
 public:
  ObjVector() {}
  ObjVector(const ObjVector &src) : VectorBase(src) {}
  ObjVector &operator=(const ObjVector &src) {
    VectorBase::operator=(src);
    return *this;
  }

  T *operator[](unsigned long i) const { return static_cast<T *>(v[i]); }
  T *at(unsigned long i) const { return static_cast<T *>(v[i]); }
  T *back() const { return static_cast<T *>(v.back()); }
};

template <class T>
class ObjContainer {
 public:
  ObjContainer() : ptr_(nullptr) {}
  explicit ObjContainer(T *p) : ptr_(nullptr) { set(p); }
  ObjContainer(const ObjContainer &src) : ptr_(src.ptr_) {
    if (ptr_) ptr_->AddRef();
  }
  ObjContainer &operator=(const ObjContainer &src) {
    set(src.ptr_);
    return *this;
  }
  ObjContainer &operator=(T *p) {
    set(p);
    return *this;
  }
  ~ObjContainer() {
    if (ptr_) Object::Release(ptr_);
  }

  // Takes a reference on the new object first, so setting the object already
  // held is safe, then lets go of the old one.
  void set(T *p) {
    if (p) p->AddRef();
    if (ptr_) Object::Release(ptr_);
    ptr_ = p;
  }
  T *get() const { return ptr_; }
  T *operator->() const { return ptr_; }
  T &operator*() const { return *ptr_; }
  operator T *() const { return ptr_; }

  T *ptr_;
};

template <class T>
class ArrVector {
 public:
  explicit ArrVector(unsigned long width = 1) : width_(width) {}

  // Appends one row: exactly width_ values read from `row`.
  void add(const T *row) { data_.insert(data_.end(), row, row + width_); }
  T &operator[](unsigned long i) { return data_[i]; }
  const T &operator[](unsigned long i) const { return data_[i]; }
  T *row(unsigned long r) { return data_.data() + r * width_; }
  const T *row(unsigned long r) const { return data_.data() + r * width_; }
  unsigned long rows() const { return width_ ? data_.size() / width_ : 0; }
  unsigned long size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  void clear() { data_.clear(); }
  T *data() { return data_.data(); }
  const T *data() const { return data_.data(); }

  unsigned long width_;
  std::vector<T> data_;
};

// A list of arrays allocated with new[]; the container frees them.
template <class P>
class aryVector;

template <class T>
class aryVector<T *> {
 public:
  aryVector() {}
  aryVector(const aryVector &) = delete;
  aryVector &operator=(const aryVector &) = delete;
  ~aryVector() {
    for (T *p : v_) delete[] p;
  }
  void add(T *array) { v_.push_back(array); }
  T *operator[](unsigned long i) const { return v_[i]; }
  unsigned long size() const { return v_.size(); }

 private:
  std::vector<T *> v_;
};

// One owned buffer, freed with plain delete.
template <class T>
class baseVector {
 public:
  explicit baseVector(T *p = nullptr) : ptr_(p) {}
  baseVector(const baseVector &) = delete;
  baseVector &operator=(const baseVector &) = delete;
  ~baseVector() { delete ptr_; }
  T *ptr_;
};

// Sorts a[first] .. a[last] (both inclusive) in place; `tmp` is scratch space
// indexed like `a`. before(x, y) is true when x goes before y. The order of
// equal elements is that of the merge described in Vector.cpp; `depth` has no
// effect on the result (callers pass 1).
void MergeSort(void **a, void **tmp, long first, long last,
               bool (*before)(void *, void *), int depth);
