/*
 * Multiplies n+1 over three axes: sizes 2, 3, 4 give 60.
 */
#include "core/volume/VolData.h"

unsigned long VolData::ExpectedSize() const {
  if (n_[0] <= 0 || n_[1] <= 0 || n_[2] <= 0) return 0;
  return (unsigned long)(n_[0] + 1) * (unsigned long)(n_[1] + 1) * (unsigned long)(n_[2] + 1);
}
