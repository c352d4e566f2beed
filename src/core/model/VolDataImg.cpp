/*
 * Converts one stored image slice to floats; out must hold n_[0] * n_[1] values, and a k out of
 * range leaves it untouched.
 */
#include "core/model/VolDataImg.h"

#include <algorithm>

void VolDataImg::GetSliceZ(float *out, int k) {
  if (k < 0 || (unsigned long)k >= slices_.size() || out == nullptr) return;
  const ImgSliceData &s = *slices_[(unsigned long)k];
  const size_t count = (size_t)(n_[0] > 0 ? n_[0] : 0) * (size_t)(n_[1] > 0 ? n_[1] : 0);
  const size_t have = std::min(count, s.pixels_.size());
  for (size_t i = 0; i < have; i++) out[i] = ImagePixelValue(s.pixels_[i]);
  // A slice short of pixels is padded with zeros.
  for (size_t i = have; i < count; i++) out[i] = 0.0f;
}
