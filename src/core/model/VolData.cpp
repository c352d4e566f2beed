#include "core/model/VolData.h"

#include <algorithm>
#include <vector>

#include "base/MatrixD.h"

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

void VolData::IJK2XYZ(ArrVector<float> &points, int count, MatrixD &m) {
  const int k = m.Dim(0) - 1;
  if (k <= 0 || count <= 0) return;
  NX_ASSERT_AT(m.Dim(1) == k + 1, "include/core/model/VolData");
  std::vector<float> f((size_t)(k + 1) * (k + 1));
  for (int i = 0; i <= k; i++)
    for (int j = 0; j <= k; j++) f[i + (k + 1) * j] = (float)m(i, j);
  const unsigned long rows = std::min<unsigned long>((unsigned long)count, points.rows());
  if (points.width_ < (unsigned long)k) return;
  std::vector<float> y(k);
  for (unsigned long r = 0; r < rows; r++) {
    float *p = points.row(r);
    for (int i = 0; i < k; i++) {
      float sum = 0.0f;
      for (int j = 0; j < k; j++) sum += f[i + (k + 1) * j] * p[j];
      y[i] = sum + f[i + (k + 1) * k];
    }
    for (int i = 0; i < k; i++) p[i] = y[i];
  }
}
