// The storage of the vectors that own their values (VectorXD, VectorXF): a
// zeroed array of a given length, and the copy of another array that
// replaces it in one step.
#pragma once

#include <algorithm>

// A new array of `n` zeros; null for n <= 0.
template <class T>
T *NewZeroedArray(int n) {
  return n > 0 ? new T[n]() : nullptr;
}

// Replaces the `dim` values at `p` by a copy of the `n` values at `from`.
// The copy is made before the old array is freed, so a failed allocation
// leaves the vector as it was.
template <class T>
void ReplaceWithCopy(T *&p, int &dim, const T *from, int n) {
  T *copy = n > 0 ? new T[n] : nullptr;
  if (n > 0) std::copy(from, from + n, copy);
  delete[] p;
  p = copy;
  dim = n;
}
