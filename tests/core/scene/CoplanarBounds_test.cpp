#include <gtest/gtest.h>
#include <lapacke.h>

#include <cmath>
#include <random>
#include <string>

#include "core/scene/Polyhedra.h"

namespace {

// Singular values of the rows (x, y, z, -1) of four points, descending.
void Singular(const float *const *p, double *s) {
  double a[16];
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 3; c++) a[c * 4 + r] = p[r][c];
    a[12 + r] = -1.0;
  }
  double u[16], vt[16];
  ASSERT_EQ(LAPACKE_dgesdd(LAPACK_COL_MAJOR, 'N', 4, 4, a, 4, s, u, 4, vt, 4), 0);
}

}  // namespace

// The closed-form bounds decide coplanarity only where they are certain:
// the decomposition's smallest singular value must lie between the two
// bounds of the smallest, and the second smallest at or above its bound.
// Squares, rectangles and trapezia of ligands (coplanar by construction) and
// such quadrilaterals with the fourth point lifted off the plane by 1e-7 to
// 1 A, anywhere from the origin to 300 A away, in any orientation.
TEST(CoplanarBounds, EncloseTheSingularValues) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double lifts[] = {0.0, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1.0};
  const double offsets[] = {0.0, 3.0, 30.0, 300.0};
  int settledCoplanar = 0, coplanarCases = 0;
  for (int trial = 0; trial < 400; trial++) {
    // An orthonormal frame (e1, e2 in the plane, n across it).
    double e1[3], e2[3], n[3];
    for (double &x : e1) x = u(rng);
    double l = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    for (double &x : e1) x /= l;
    double t[3] = {u(rng), u(rng), u(rng)};
    const double d = t[0] * e1[0] + t[1] * e1[1] + t[2] * e1[2];
    for (int k = 0; k < 3; k++) e2[k] = t[k] - d * e1[k];
    l = std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
    for (double &x : e2) x /= l;
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    const double offset = offsets[trial % 4];
    const double lift = lifts[(trial / 4) % 9];
    double origin[3];
    for (double &x : origin) x = offset * u(rng);
    // Corners of a quadrilateral about 2.5 A across, the last one lifted.
    const double w = 1.5 + u(rng), h = 1.5 + u(rng), skew = 0.5 * u(rng);
    const double q[4][3] = {{-w, -h, 0}, {w, -h, 0}, {w + skew, h, 0}, {-w + skew, h, lift}};
    float pts[4][3];
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 3; k++)
        pts[r][k] = static_cast<float>(origin[k] + q[r][0] * e1[k] + q[r][1] * e2[k] +
                                       q[r][2] * n[k]);
    const float *p[4] = {pts[0], pts[1], pts[2], pts[3]};
    double s[4];
    Singular(p, s);
    const SingularBounds b = BoundSingularValues(p[0], p[1], p[2], p[3]);
    const double tol = 1e-14 * s[0];  // the decomposition's own accuracy
    const std::string what = "trial " + std::to_string(trial) + " offset " +
                             std::to_string(offset) + " lift " + std::to_string(lift);
    EXPECT_LE(b.s4Low, s[3] + tol) << what;
    EXPECT_GE(b.s4High, s[3] - tol) << what;
    EXPECT_LE(b.s3Low, s[2] + tol) << what;
    if (lift == 0.0) {
      coplanarCases++;
      if (b.s4High < 2e-6 && b.s3Low > 2e-4) settledCoplanar++;
    }
  }
  // Ligands coplanar by construction are settled without a decomposition.
  EXPECT_EQ(settledCoplanar, coplanarCases);
}
