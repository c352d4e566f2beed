#include <cmath>

#include "core/model/Crystal.h"
#include "core/model/Slice.h"

void RebuildEquivSlice(Crystal &phase, ObjVector<Slice> &planes, ObjVector<Slice> &expanded,
                       bool dropCloser) {
  expanded.clear();
  if (!(phase.displayMask_ & Crystal::SHOW_PHASE)) return;
  ObjVector<MatrixD> &ops = phase.cell_.ops_;
  const MatrixD &o2c = phase.cell_.o2c_;
  const float eps = 1.0f / 8388608.0f;  // 2^-23
  for (unsigned long p = 0; p < planes.size(); p++) {
    Slice *src = planes[p];
    const bool equivalents = (src->flags_ & HKLPlane::EQUIVALENTS) && ops.size() > 0;
    const unsigned long nCopies = equivalents ? ops.size() : 1;
    for (unsigned long j = 0; j < nCopies; j++) {
      double h[3] = {src->hkl_[0], src->hkl_[1], src->hkl_[2]};
      if (equivalents) {
        // Plane indices are a row vector: (h k l) R keeps h.x invariant under
        // the rotation part of the operator.
        const MatrixD &R = *ops[j];
        for (int c = 0; c < 3; c++)
          h[c] = src->hkl_[0] * R(0, c) + src->hkl_[1] * R(1, c) + src->hkl_[2] * R(2, c);
      }
      const double D = src->w_;
      if (dropCloser) {
        bool skip = false;
        for (unsigned long q = 0; q < expanded.size() && !skip; q++) {
          const Slice *e = expanded[q];
          if (std::fabs(e->hkl_[0] - h[0]) <= eps && std::fabs(e->hkl_[1] - h[1]) <= eps &&
              std::fabs(e->hkl_[2] - h[2]) <= eps && e->w_ <= D - 1e-6)
            skip = true;
        }
        if (skip) continue;
      }
      Slice *s = new Slice(*src);
      for (int c = 0; c < 3; c++) s->hkl_[c] = h[c];
      s->w_ = D;
      // The Cartesian normal of the plane is the reciprocal vector o2c^T h.
      double n[3] = {0, 0, 0}, len = 0.0;
      if (o2c.Dim(0) >= 3 && o2c.Dim(1) >= 3)
        for (int c = 0; c < 3; c++) {
          for (int r = 0; r < 3; r++) n[c] += o2c(r, c) * h[r];
          len += n[c] * n[c];
        }
      len = std::sqrt(len);
      for (int c = 0; c < 3; c++) s->normal_[c] = len > 0.0 ? n[c] / len : 0.0;
      s->dist_ = len > 0.0 ? D / len : 0.0;
      expanded.add(s);
    }
  }
}
