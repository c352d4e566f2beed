#include <cmath>

#include "core/math/LatticeVectors.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"

namespace {

// Unit normal of the plane (h k l) through the transpose of `m` (a matrix
// whose upper-left 3 x 3 block maps into fractional coordinates), and the
// length of m^T h before normalising.
double PlaneNormal(const MatrixD &m, const double *h, double *normal) {
  const double len = ReciprocalVector(m, h, normal);
  for (int c = 0; c < 3; c++) normal[c] = len > 0.0 ? normal[c] / len : 0.0;
  return len;
}

}  // namespace

void RebuildEquivSlice(Crystal &phase, ObjVector<Slice> &planes, ObjVector<Slice> &expanded,
                       bool dropCloser) {
  expanded.clear();
  if (!(phase.displayMask_ & Crystal::SHOW_PHASE)) return;
  ObjVector<MatrixD> &ops = phase.cell_.ops_;
  const float eps = 1.0f / 8388608.0f;  // 2^-23
  for (unsigned long p = 0; p < planes.size(); p++) {
    Slice *src = planes[p];
    // The plane's fractional constant from its distance in angstrom.
    double n[3];
    const double len = PlaneNormal(phase.cell_.o2c_, src->hkl_, n);
    const double D = len * src->dist_;
    const unsigned long nOps =
        ops.size() == 0 ? 1 : ((src->flags_ & HKLPlane::EQUIVALENTS) ? ops.size() : 1);
    for (unsigned long j = 0; j < nOps; j++) {
      // Under x' = R x + t the plane h.x = D has the image (h R^-1).x' =
      // D + (h R^-1).t; running over the group with the inverse operators
      // gives (h R).x' = D - h.t for each operator. Only the geometric part
      // of the operator counts: the corner element of a magnetic operator
      // (its time-reversal sign) does not move a plane.
      double h[3] = {src->hkl_[0], src->hkl_[1], src->hkl_[2]};
      double Dp = D;
      if (ops.size() > 0) {
        const MatrixD &A = *ops[j];
        for (int c = 0; c < 3; c++)
          h[c] = src->hkl_[0] * A(0, c) + src->hkl_[1] * A(1, c) + src->hkl_[2] * A(2, c);
        Dp = D - (src->hkl_[0] * A(0, 3) + src->hkl_[1] * A(1, 3) + src->hkl_[2] * A(2, 3));
      }
      if (dropCloser) {
        bool skip = false;
        for (unsigned long q = 0; q < expanded.size() && !skip; q++) {
          const Slice *e = expanded[q];
          if (std::fabs(e->hkl_[0] - h[0]) < eps && std::fabs(e->hkl_[1] - h[1]) < eps &&
              std::fabs(e->hkl_[2] - h[2]) < eps && e->w_ <= Dp - 1e-6)
            skip = true;
        }
        if (skip) continue;
      }
      Slice *s = new Slice(*src);
      for (int c = 0; c < 3; c++) s->hkl_[c] = h[c];
      s->w_ = Dp;
      expanded.add(s);
    }
  }
  // Normal and distance in the drawing frame: a drawing point p has the
  // fractional coordinates x = M p + m, so h.x <= D reads (M^T h).p <= D - h.m.
  const MatrixD &M = phase.xyz2c_;
  for (unsigned long q = 0; q < expanded.size(); q++) {
    Slice *s = expanded[q];
    const double len = PlaneNormal(M, s->hkl_, s->normal_);
    double shift = 0.0;
    if (M.Dim(0) >= 3 && M.Dim(1) >= 4)
      for (int r = 0; r < 3; r++) shift += s->hkl_[r] * M(r, 3);
    s->dist_ = len > 0.0 ? (s->w_ - shift) / len : 0.0;
  }
}
