// Whether a ligand lies in the plane of three others, for the polyhedra:
// closed-form bounds on the singular values of the four points' rows
// (x, y, z, -1), which settle almost every test, and the decomposition
// that settles the rest. Used by HullBuilder.cpp; the bounds of one
// quadruple are BoundSingularValues of Polyhedra.h.
#pragma once

#include <algorithm>
#include <cmath>

#include "base/MatrixD.h"
#include "base/Vec3.h"
#include "core/scene/Polyhedra.h"

namespace polyhedra {

// The 4 x 4 matrix and the dgesdd workspace, prepared once per builder (one
// per thread) and reused for the coplanarity tests that the closed-form
// bounds below leave open.
class CoplanarityTest {
 public:
  CoplanarityTest();

  // Singular values (descending, into s_) of the rows (x, y, z, -1) of four
  // points. False when LAPACK reports a failure.
  bool Decompose(const float *p0, const float *p1, const float *p2, const float *p3);
  double s(int i) const { return s_[i]; }

 private:
  MatrixDD a_, u_, vt_;
  double s_[4];
  SolverData sd_;
};

// The part of BoundSingularValues that depends on the points i, j, k only,
// computed once for all the points m tested against their plane.
struct TripleBounds {
  bool usable = false;  // false: nothing is settled (collinear, not finite)
  double p0[3] = {0, 0, 0};
  double n[3] = {0, 0, 0};  // unit normal of the plane
  double d = 0.0;           // n . P_i
  double l1 = 0.0;          // smallest non-zero eigenvalue of B B^T, with margin
};
TripleBounds BoundTriple(const float *fi, const float *fj, const float *fk);

// What the bounds say of one test: settled true, settled false, or open.
enum class Verdict { kYes, kNo, kOpen };

// Below the threshold with a margin far beyond the decomposition's own
// error (some 1e-16 of the largest singular value).
inline Verdict Below(double low, double high, double threshold) {
  if (high < threshold * (1.0 - 1e-6)) return Verdict::kYes;
  if (low > threshold * (1.0 + 1e-6)) return Verdict::kNo;
  return Verdict::kOpen;
}

// The bounds for a fourth point m against the plane of a triple. Inline: it
// runs for every ligand near every candidate plane.
inline SingularBounds BoundFourth(const TripleBounds &t, const float *fm) {
  SingularBounds out;
  if (!t.usable) return out;
  double m[3], r[3];
  for (int q = 0; q < 3; q++) {
    m[q] = static_cast<double>(fm[q]);
    r[q] = m[q] - t.p0[q];
  }
  const double c = Dot3(t.n, r) / std::sqrt(1.0 + t.d * t.d);
  const double c2 = c * c;
  // Rounding of c itself: a few ulps of the coordinates.
  double scale = 1.0;
  for (int q = 0; q < 3; q++) scale = std::max(scale, std::max(std::fabs(m[q]), std::fabs(t.p0[q])));
  const double slack = 1e-13 * scale;
  out.s4High = std::fabs(c) + slack;
  const double r2 = Dot3(m, m) + 1.0;
  if (t.l1 > c2) {
    const double low = std::fabs(c) / std::sqrt(1.0 + r2 / (t.l1 - c2)) - slack;
    out.s4Low = std::max(0.0, low);
  }
  out.s3Low = std::sqrt(t.l1);
  return out;
}

}  // namespace polyhedra
