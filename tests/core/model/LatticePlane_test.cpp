// Plane records: the outline of a lattice plane in the drawing range and the
// symmetry-equivalent planes of a phase.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"

namespace {

Slice *Plane(double h, double k, double l, double D) {
  Slice *s = new Slice;
  s->hkl_[0] = h;
  s->hkl_[1] = k;
  s->hkl_[2] = l;
  s->w_ = D;
  return s;
}

// A phase with a cubic 1 A cell (fractional = Cartesian = drawing) and the
// given operators.
std::unique_ptr<Crystal> Phase(std::initializer_list<Matrix4D *> ops) {
  std::unique_ptr<Crystal> p(new Crystal(3));
  p->cell_.ops_.clear();
  for (Matrix4D *m : ops) p->cell_.ops_.add(m);
  return p;
}

// x' = R x + t as a 4 x 4 operator; `corner` is the time-reversal sign.
Matrix4D *Op(const double (*R)[3], double tx, double ty, double tz, double corner = 1.0) {
  Matrix4D *m = new Matrix4D;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) (*m)(i, j) = R[i][j];
  (*m)(0, 3) = tx;
  (*m)(1, 3) = ty;
  (*m)(2, 3) = tz;
  (*m)(3, 3) = corner;
  return m;
}

const double kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const double kFourFold[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};    // (-y, x, z)
const double kTwoFold[3][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}};    // (-x, -y, z)
const double kFourFoldCube[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};  // (y, -x, z)

}  // namespace

TEST(LatticePlane, OutlineInTheDrawingRange) {
  Matrix4D toDrawing;
  toDrawing(0, 0) = 2.0;  // a = 2, b = 3, c = 4, shifted by (1, 0, 0)
  toDrawing(1, 1) = 3.0;
  toDrawing(2, 2) = 4.0;
  toDrawing(0, 3) = 1.0;
  const float range[6] = {0, 1, 0, 1, 0, 1};
  struct Case {
    double h, k, l, D;
    int margin;
    unsigned long points;
  };
  const Case cases[] = {
      {0, 0, 1, 0.5, 0, 4},    // parallel to a and b: the four corners of the range
      {0, 0, 1, 0.5, 1, 4},    // the same, 0.1 beyond the range
      {1, 1, 1, 1.5, 0, 6},    // a hexagon through the cube
      {1, 1, 1, 0.5, 0, 3},    // a corner cut off
      {1, 0, 0, 2.0, 0, 0},    // misses the range
      {0, 0, 0, 0.0, 0, 0},    // no plane at all
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << c.k << c.l << " D=" << c.D << " m=" << c.margin);
    std::unique_ptr<Slice> s(Plane(c.h, c.k, c.l, c.D));
    s->normal_[0] = c.h, s->normal_[1] = c.k, s->normal_[2] = c.l;
    s->triangles_.push_back(0);
    CreateLatticePlane(*s, range, toDrawing, c.margin);
    EXPECT_TRUE(s->triangles_.empty());
    ASSERT_EQ(s->outline_.rows(), c.points);
    const double lo = c.margin ? -0.1 : 0.0, hi = c.margin ? 1.1 : 1.0;
    for (unsigned long i = 0; i < c.points; i++) {
      const float *p = s->outline_.row(i);
      const double x = (p[0] - 1.0) / 2.0, y = p[1] / 3.0, z = p[2] / 4.0;
      EXPECT_NEAR(c.h * x + c.k * y + c.l * z, c.D, 1e-5);
      for (double f : {x, y, z}) {
        EXPECT_GE(f, lo - 1e-5);
        EXPECT_LE(f, hi + 1e-5);
      }
    }
    if (c.h == 0 && c.k == 0 && c.points == 4) {
      // The corners of the (widened) range, in order around the plane.
      for (unsigned long i = 0; i < 4; i++) {
        const float *p = s->outline_.row(i), *q = s->outline_.row((i + 1) % 4);
        const double dx = std::fabs(p[0] - q[0]) / 2.0, dy = std::fabs(p[1] - q[1]) / 3.0;
        EXPECT_TRUE((std::fabs(dx - (hi - lo)) < 1e-5 && dy < 1e-5) ||
                    (std::fabs(dy - (hi - lo)) < 1e-5 && dx < 1e-5));
      }
    }
  }
}

TEST(EquivSlice, HiddenPhaseAndUnflaggedPlane) {
  auto phase = Phase({Op(kIdentity, 0, 0, 0), Op(kTwoFold, 0, 0, 0.5)});
  ObjVector<Slice> planes, out;
  Slice *p = Plane(1, 0, 0, 0);
  p->dist_ = 0.25;
  p->flags_ = 0;
  planes.add(p);
  RebuildEquivSlice(*phase, planes, out, false);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(out[0]->w_, 0.25);  // D from the distance: |o2c^T h| = 1
  EXPECT_DOUBLE_EQ(out[0]->normal_[0], 1.0);
  EXPECT_DOUBLE_EQ(out[0]->dist_, 0.25);
  p->flags_ = HKLPlane::EQUIVALENTS;
  RebuildEquivSlice(*phase, planes, out, false);
  EXPECT_EQ(out.size(), 2u);
  phase->displayMask_ &= ~Crystal::SHOW_PHASE;
  RebuildEquivSlice(*phase, planes, out, false);
  EXPECT_TRUE(out.empty());
}

// Every expanded plane is the image of the plane under an operator of the
// group: points of the source plane, moved by the inverse of operator j, lie
// on expanded plane j. A 4-fold screw and a magnetic operator whose
// time-reversal sign is -1 move planes like their geometric parts.
TEST(EquivSlice, CopiesAreImagesOfThePlane) {
  auto phase = Phase({Op(kIdentity, 0, 0, 0), Op(kFourFold, 0, 0, 0.25),
                      Op(kTwoFold, 0.5, 0, 0.5), Op(kFourFoldCube, 0, 0, 0.75, -1.0)});
  ObjVector<Slice> planes, out;
  Slice *p = Plane(1, 0, 1, 0);
  p->dist_ = 0.3 / std::sqrt(2.0);  // D = 0.3
  planes.add(p);
  RebuildEquivSlice(*phase, planes, out, false);
  ASSERT_EQ(out.size(), 4u);
  const double pts[3][3] = {{0.3, 0.0, 0.0}, {0.1, 0.7, 0.2}, {-0.2, 0.4, 0.5}};
  for (unsigned long j = 0; j < 4; j++) {
    const MatrixD &A = *phase->cell_.ops_[j];
    for (const auto &x : pts) {
      // y = R^-1 (x - t); R is orthogonal here, so R^-1 = R^T.
      double d[3], y[3];
      for (int r = 0; r < 3; r++) d[r] = x[r] - A(r, 3);
      for (int r = 0; r < 3; r++) y[r] = A(0, r) * d[0] + A(1, r) * d[1] + A(2, r) * d[2];
      const Slice &e = *out[j];
      EXPECT_NEAR(e.hkl_[0] * y[0] + e.hkl_[1] * y[1] + e.hkl_[2] * y[2], e.w_, 1e-12)
          << "operator " << j;
    }
    // Unit normal and distance in the drawing frame describe the same plane.
    const Slice &e = *out[j];
    const double len = std::sqrt(e.hkl_[0] * e.hkl_[0] + e.hkl_[1] * e.hkl_[1] + e.hkl_[2] * e.hkl_[2]);
    EXPECT_NEAR(e.dist_, e.w_ / len, 1e-12);
  }
}

TEST(EquivSlice, UniqueKeepsTheNearestParallelCopy) {
  const double shift[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Operators that move the plane x <= 0.5 to x <= 0.5 - t for t = -0.2,
  // 0.2, 0.2 - 1e-7: the farther copy (D = 0.7) is dropped, the nearer (0.3)
  // is kept, and so is a copy less than 1e-6 beyond it (0.3 + 1e-7).
  auto phase = Phase({Op(shift, 0, 0, 0), Op(shift, -0.2, 0, 0), Op(shift, 0.2, 0, 0),
                      Op(shift, 0.2 - 1e-7, 0, 0)});
  ObjVector<Slice> planes, out;
  Slice *p = Plane(1, 0, 0, 0);
  p->dist_ = 0.5;
  planes.add(p);
  RebuildEquivSlice(*phase, planes, out, true);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[0]->w_, 0.5, 1e-12);
  EXPECT_NEAR(out[1]->w_, 0.3, 1e-12);
  EXPECT_NEAR(out[2]->w_, 0.3 + 1e-7, 1e-12);
  // Without `unique` every copy stays.
  RebuildEquivSlice(*phase, planes, out, false);
  EXPECT_EQ(out.size(), 4u);
}
