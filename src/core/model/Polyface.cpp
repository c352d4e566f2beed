/*
 * Stores a polygon's corner indices, normal and depth, with short index lists held inside the
 * object and longer ones on the heap. The polygons themselves come from a block pool.
 */
#include "core/model/Polyface.h"

#include <algorithm>

#include "base/BlockPool.h"

void FaceVertices::assign(const int *v, size_t n) {
  if (n <= kInline) {
    // v may point into this object's own storage, as in a shrinking resize, so the values are
    // copied out before Drop gives it up.
    int copy[kInline];
    std::copy(v, v + n, copy);
    Drop();
    std::copy(copy, copy + n, inline_);
  } else {
    int *array = new int[n];
    std::copy(v, v + n, array);
    Drop();
    SetHeap(array);
  }
  size_ = static_cast<unsigned>(n);
}

void FaceVertices::resize(size_t n) {
  if (n <= size_) {
    if (n < size_) assign(data(), n);
    return;
  }
  std::vector<int> longer(begin(), end());
  // Added places hold index 0.
  longer.resize(n, 0);
  assign(longer.data(), n);
}

bool FaceVertices::operator==(const FaceVertices &b) const {
  return size_ == b.size_ && std::equal(begin(), end(), b.begin());
}

void *Polyface::operator new(std::size_t size) { return KindPool<Polyface>::Allocate(size); }
void Polyface::operator delete(void *p, std::size_t size) { KindPool<Polyface>::Free(p, size); }

// Takes the corners over and leaves the caller's vector empty.
Polyface::Polyface(std::vector<int> &vertices, const double *normal)
    : depth_(0.0f), vertices_(vertices.data(), vertices.size()) {
  vertices.clear();
  for (int i = 0; i < 3; i++) normal_[i] = (float)normal[i];
}

Polyface::Polyface(const int *v, size_t n, const double *normal)
    : depth_(0.0f), vertices_(v, n) {
  for (int i = 0; i < 3; i++) normal_[i] = (float)normal[i];
}
