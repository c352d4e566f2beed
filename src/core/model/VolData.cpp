#include "core/model/VolData.h"

unsigned long VolData::ExpectedSize() const {
  if (n_[0] <= 0 || n_[1] <= 0 || n_[2] <= 0) return 0;
  // The divisions come from data files: a product that does not fit would
  // wrap to a small count and let a short list pass for the whole grid.
  unsigned long size = 1;
  for (int k = 0; k < 3; k++) {
    const unsigned long points = (unsigned long)n_[k] + 1;
    if (__builtin_mul_overflow(size, points, &size)) return 0;
  }
  return size;
}
