#include "base/Vector.h"

#include <cstring>

VectorBase::VectorBase(const VectorBase &src) : v(src.v) {
  for (size_t i = 0; i < src.v.size(); i++) {
    NX_VECTOR_ASSERT(src.v[i] != nullptr);
    src.v[i]->AddRef();
  }
}

VectorBase &VectorBase::operator=(const VectorBase &src) {
  if (&src == this) return *this;
  // Take the new references before dropping the old ones: src may hold the
  // only other reference to an object this list also holds.
  std::vector<Object *> copy = src.v;
  for (size_t i = 0; i < copy.size(); i++) {
    NX_VECTOR_ASSERT(copy[i] != nullptr);
    copy[i]->AddRef();
  }
  clear();
  v.swap(copy);
  return *this;
}

VectorBase::~VectorBase() { clear(); }

void VectorBase::add(Object *item) {
  NX_VECTOR_ASSERT(item != nullptr);
  item->AddRef();
  v.push_back(item);
}

void VectorBase::remove(unsigned long i) {
  NX_VECTOR_ASSERT(v[i] != nullptr);
  Object *old = v[i];
  v.erase(v.begin() + i);
  Object::Release(old);
}

void VectorBase::replace(unsigned long i, Object *item) {
  NX_VECTOR_ASSERT(v[i] != nullptr);
  NX_VECTOR_ASSERT(item != nullptr);
  Object *old = v[i];
  v[i] = item;
  item->AddRef();
  Object::Release(old);
}

void VectorBase::clear() {
  // Empty the list before releasing: a destructor run by a release may look
  // at lists that point back here.
  std::vector<Object *> old;
  old.swap(v);
  for (size_t i = 0; i < old.size(); i++) {
    NX_VECTOR_ASSERT(old[i] != nullptr);
    Object::Release(old[i]);
  }
}

void VectorBase::append(VectorBase &src) {
  size_t n = src.v.size();  // src may be this list
  v.reserve(v.size() + n);
  for (size_t i = 0; i < n; i++) {
    NX_VECTOR_ASSERT(src.v[i] != nullptr);
    src.v[i]->AddRef();
    v.push_back(src.v[i]);
  }
}

// Top-down merge sort. The right half is laid into the scratch array in
// reverse, so the merge takes from both ends of tmp toward the middle and
// never needs an end-of-run test. While both halves have elements, an element
// of the left half goes first when before(left, right) holds; the resulting
// order of ties is relied upon by the depth sort.
void MergeSort(void **a, void **tmp, long first, long last,
               bool (*before)(void *, void *), int depth) {
  if (first >= last) return;
  long mid = (first + last) / 2;
  MergeSort(a, tmp, first, mid, before, depth * 2);
  MergeSort(a, tmp, mid + 1, last, before, depth * 2);
  std::memcpy(tmp + first, a + first, sizeof(void *) * (mid - first + 1));
  for (long k = 0; k < last - mid; k++) tmp[mid + 1 + k] = a[last - k];
  long i = first, j = last;
  for (long p = first; p <= last; p++) {
    if (before(tmp[i], tmp[j]))
      a[p] = tmp[i++];
    else
      a[p] = tmp[j--];
  }
}
