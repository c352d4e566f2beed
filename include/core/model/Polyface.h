// One face of a coordination polyhedron.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "base/Object.h"

// The vertex atoms of a face (indices into the phase's atoms), in drawing
// order. Up to kInline of them live inside the face itself, so that a
// triangle or a quadrilateral (nearly every face) costs one allocation, the
// face's own; a longer list gets an array of its own, whose address takes
// the place of the vertices. Aligned as an int (20 bytes), so that a face
// takes 48 bytes.
class FaceVertices {
 public:
  enum { kInline = 4 };

  FaceVertices() : size_(0) {}
  FaceVertices(const int *v, size_t n) : size_(0) { assign(v, n); }
  FaceVertices(const FaceVertices &src) : size_(0) { assign(src.data(), src.size()); }
  FaceVertices &operator=(const FaceVertices &src) {
    if (this != &src) assign(src.data(), src.size());
    return *this;
  }
  ~FaceVertices() { Drop(); }

  // The list becomes v[0] .. v[n-1]; v may point into this list.
  void assign(const int *v, size_t n);
  // Keeps the first n entries; entries added at the end are 0.
  void resize(size_t n);

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int *data() { return OnHeap() ? Heap() : inline_; }
  const int *data() const { return OnHeap() ? Heap() : inline_; }
  int &operator[](size_t i) { return data()[i]; }
  int operator[](size_t i) const { return data()[i]; }
  int *begin() { return data(); }
  int *end() { return data() + size_; }
  const int *begin() const { return data(); }
  const int *end() const { return data() + size_; }
  // Used by the tests only: the entries as a vector, to compare a face with expected values.
  std::vector<int> ToVector() const { return std::vector<int>(begin(), end()); }

  bool operator==(const FaceVertices &b) const;
  bool operator!=(const FaceVertices &b) const { return !(*this == b); }

 private:
  bool OnHeap() const { return size_ > kInline; }
  int *Heap() const {
    int *array;
    std::memcpy(&array, inline_, sizeof array);
    return array;
  }
  void SetHeap(int *array) { std::memcpy(inline_, &array, sizeof array); }
  void Drop() {
    if (OnHeap()) delete[] Heap();
    size_ = 0;
  }

  static_assert(sizeof(int *) <= kInline * sizeof(int),
                "the address of an array fits the room of the vertices");
  unsigned size_;
  int inline_[kInline];  // the vertices, or the address of their array
};

class Polyface : public Object {
 public:
  // Takes over the caller's vertex list (left empty) and keeps the outward
  // normal in single precision.
  Polyface(std::vector<int> &vertices, const double *normal);
  // The n vertex atoms v[0] .. v[n-1], and the normal as above.
  Polyface(const int *v, size_t n, const double *normal);
  ~Polyface() override {}
  // Faces are many: they come from blocks of a pool (base/BlockPool.h).
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);

  float normal_[3];           // outward normal
  float depth_;               // depth key of the back-to-front sort
  FaceVertices vertices_;     // vertex atoms, drawing order
};
