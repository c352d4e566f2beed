// Placement of phases in the drawing frame, view rotations from lattice
// directions, and least-squares planes through selected atoms (against numpy's
// singular value decomposition).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/OutputCapture.h"
#include "core/scene/Scene.h"

namespace {

void SetCell(Crystal &phase, float a, float b, float c, float al, float be, float ga) {
  const float p[6] = {a, b, c, al, be, ga};
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = p[k];
  phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
  phase.cell_.o2c_ = phase.cell_.c2o_;
  phase.cell_.o2c_.Inverse();
}

Crystal *AddPhase(Scene &scene, float a, float b, float c, float al, float be, float ga) {
  Crystal *phase = new Crystal(3);
  SetCell(*phase, a, b, c, al, be, ga);
  scene.phases_.add(phase);
  return phase;
}

void Set3(float *dst, float x, float y, float z) {
  dst[0] = x;
  dst[1] = y;
  dst[2] = z;
}

void ExpectMatrixNear(const MatrixD &a, const MatrixD &b, double tol, const char *what) {
  ASSERT_EQ(a.Dim(0), b.Dim(0));
  ASSERT_EQ(a.Dim(1), b.Dim(1));
  for (int i = 0; i < a.Dim(0); i++)
    for (int j = 0; j < a.Dim(1); j++)
      EXPECT_NEAR(a(i, j), b(i, j), tol) << what << " (" << i << "," << j << ")";
}

void ExpectIdentity(const Matrix4D &m) {
  for (int k = 0; k < 16; k++) EXPECT_NEAR(m.m[k], Matrix4D::E[k], 1e-12) << k;
}

// y = upper-left 3 x 3 of m times x.
void Apply3(const MatrixD &m, const double *x, double *y) {
  for (int i = 0; i < 3; i++) y[i] = m(i, 0) * x[0] + m(i, 1) * x[1] + m(i, 2) * x[2];
}

void Unit(double *v) {
  double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int k = 0; k < 3; k++) v[k] /= l;
}

// A proper rotation: orthonormal rows, determinant +1, nothing in the last
// row and column but the corner 1.
void ExpectRotation(const Matrix4D &m) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double dot = 0;
      for (int k = 0; k < 3; k++) dot += m(i, k) * m(j, k);
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-12);
    }
  EXPECT_NEAR(m.Determinant(), 1.0, 1e-12);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(m(3, k), 0.0);
    EXPECT_EQ(m(k, 3), 0.0);
  }
  EXPECT_EQ(m(3, 3), 1.0);
}

}  // namespace

// ------------------------------------------------------------ view rotation

TEST(SetOrientationMatrix, ParallelAndAntiparallelUpwardFallBackToFrameY) {
  Crystal phase(3);
  SetCell(phase, 3, 4, 5, 90, 90, 90);
  MatrixD &c2o = phase.cell_.c2o_, &o2c = phase.cell_.o2c_;
  const double ups[2][3] = {{0, 0, 1}, {0, 0, -1}};
  for (const auto &upIn : ups) {
    double proj[3] = {0, 0, 1}, up[3] = {upIn[0], upIn[1], upIn[2]};
    Matrix4D m;
    m.RotateX(0.3);  // something to overwrite
    m.SetOrientationMatrix(proj, up, c2o, o2c, 0);
    ExpectIdentity(m);
  }
}

TEST(SetOrientationMatrix, TurnsProjectionToZAndUpwardToY) {
  // Direction [uvw] with the plane normal (hkl) up (mode 0), and a plane
  // normal as projection with a direction up (mode 1), in a monoclinic cell.
  Crystal phase(3);
  SetCell(phase, 5.1f, 6.3f, 7.2f, 90, 104.5f, 90);
  MatrixD &c2o = phase.cell_.c2o_, &o2c = phase.cell_.o2c_;
  const struct {
    double proj[3], up[3];
    int mode;
  } cases[] = {
      {{1, 1, 0}, {0, 0, 1}, 0},
      {{1, 2, 3}, {1, 0, 0}, 0},
      {{1, 1, 1}, {1, -1, 0}, 1},
      {{0, 1, 0}, {1, 0, 1}, 1},
  };
  for (const auto &c : cases) {
    double proj[3] = {c.proj[0], c.proj[1], c.proj[2]}, up[3] = {c.up[0], c.up[1], c.up[2]};
    Matrix4D m;
    m.SetOrientationMatrix(proj, up, c.mode == 0 ? c2o : o2c, c.mode == 0 ? o2c : c2o, c.mode);
    ExpectRotation(m);
    // The Cartesian projection and upward vectors.
    double z[3], y[3];
    if (c.mode == 0) {
      Apply3(c2o, proj, z);
      for (int i = 0; i < 3; i++) y[i] = o2c(0, i) * up[0] + o2c(1, i) * up[1] + o2c(2, i) * up[2];
    } else {
      for (int i = 0; i < 3; i++)
        z[i] = o2c(0, i) * proj[0] + o2c(1, i) * proj[1] + o2c(2, i) * proj[2];
      Apply3(c2o, up, y);
    }
    Unit(z);
    double mz[3], my[3];
    Apply3(m, z, mz);
    EXPECT_NEAR(mz[0], 0, 1e-12);
    EXPECT_NEAR(mz[1], 0, 1e-12);
    EXPECT_NEAR(mz[2], 1, 1e-12);
    // Upward lands in the yz plane, on the positive y side.
    Apply3(m, y, my);
    EXPECT_NEAR(my[0], 0, 1e-12);
    EXPECT_GT(my[1], 0);
  }
}

TEST(SetOrientationMatrix, DegenerateInputLeavesIdentity) {
  MatrixDD I(3, 3);
  I.Initialize();
  const double cases[][2][3] = {
      {{0, 0, 0}, {0, 1, 0}},
      {{0, 0, 1}, {0, 0, 0}},
      {{NAN, 0, 1}, {0, 1, 0}},
  };
  for (const auto &c : cases) {
    double p[3] = {c[0][0], c[0][1], c[0][2]}, u[3] = {c[1][0], c[1][1], c[1][2]};
    Matrix4D m;
    m.SetOrientationMatrix(p, u, I, I, 0);
    ExpectIdentity(m);
  }
}

TEST(SetOrientationMatrixDeathTest, WrongSizeIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MatrixDD I(3, 3), big(4, 4);
  I.Initialize();
  big.Initialize();
  double p[3] = {0, 0, 1}, u[3] = {0, 1, 0};
  Matrix4D m;
  EXPECT_DEATH(m.SetOrientationMatrix(p, u, big, I, 0), "M1.Dim\\(0\\) == 3 && M1.Dim\\(1\\) == 3");
  EXPECT_DEATH(m.SetOrientationMatrix(p, u, I, big, 0), "M2.Dim\\(0\\) == 3 && M2.Dim\\(1\\) == 3");
}

// ------------------------------------------------------------ placement

TEST(BuildOrientMatrix, DefaultsKeepTheCellsOwnAxes) {
  // Orthorhombic, monoclinic and hexagonal cells: a along x and c* along z
  // is the frame itself.
  const float cells[][6] = {
      {3, 4, 5, 90, 90, 90}, {5.1f, 6.3f, 7.2f, 90, 104.5f, 90}, {3, 3, 5, 90, 90, 120}};
  for (const auto &p : cells) {
    Scene scene(0);
    Crystal *phase = AddPhase(scene, p[0], p[1], p[2], p[3], p[4], p[5]);
    phase->layerMatrix_.RotateZ(0.7);  // stale value from an earlier build
    scene.BuildOrientMatrix();
    ExpectIdentity(phase->layerMatrix_);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) EXPECT_NEAR(phase->c2xyz_(i, j), phase->cell_.c2o_(i, j), 1e-12);
      EXPECT_EQ(phase->c2xyz_(i, 3), 0.0);
      EXPECT_EQ(phase->layerOrigin_[i], 0.0f);
    }
    // xyz2c_ inverts c2xyz_; xyz2cShift_ is it with the shift negated.
    MatrixDD prod(4, 4), id(4, 4);
    id.Initialize();
    prod.GeMM(phase->c2xyz_, phase->xyz2c_);
    ExpectMatrixNear(prod, id, 1e-12, "c2xyz * xyz2c");
  }
}

TEST(BuildOrientMatrix, OrientationAndPositionReferences) {
  Scene scene(0);
  Crystal *p0 = AddPhase(scene, 3, 4, 5, 90, 90, 90);
  Crystal *p1 = AddPhase(scene, 3, 4, 5, 90, 90, 90);
  Crystal *p2 = AddPhase(scene, 4, 4, 6, 90, 90, 120);
  // Phase 0: its [001] along the frame's x, its (100) normal along z.
  Set3(p0->cell_.layerAxis_, 0, 0, 1);
  Set3(p0->cell_.layerUp_, 1, 0, 0);
  // Its point (1/2, 0, 0) at (1, 2, 3) of the frame; the reference to a later
  // phase is dropped.
  Set3(p0->cell_.layerPoint_, 0.5f, 0, 0);
  Set3(p0->cell_.layerTarget_, 1, 2, 3);
  p0->cell_.layerTransRef_ = 2;
  p0->cell_.layerOrientRef_ = 1;
  // Phase 1: the same vectors as phase 0, oriented against phase 0 and with
  // its origin on phase 0's point (0, 1/2, 1/2).
  Set3(p1->cell_.layerAxis_, 0, 0, 1);
  Set3(p1->cell_.layerUp_, 1, 0, 0);
  Set3(p1->cell_.layerRefAxis_, 0, 0, 1);
  Set3(p1->cell_.layerRefUp_, 1, 0, 0);
  p1->cell_.layerOrientRef_ = 0;
  p1->cell_.layerTransRef_ = 0;
  Set3(p1->cell_.layerTarget_, 0, 0.5f, 0.5f);
  // Phase 2: its (001) normal (given first, flag 0x1) along phase 0's [001],
  // its [100] along phase 0's (100) normal.
  Set3(p2->cell_.layerAxis_, 0, 0, 1);
  Set3(p2->cell_.layerUp_, 1, 0, 0);
  Set3(p2->cell_.layerRefAxis_, 0, 0, 1);
  Set3(p2->cell_.layerRefUp_, 1, 0, 0);
  p2->cell_.layerOrientFlags_ = 0x1;
  p2->cell_.layerOrientRef_ = 0;

  scene.BuildOrientMatrix();
  EXPECT_EQ(p0->cell_.layerTransRef_, -1);
  EXPECT_EQ(p0->cell_.layerOrientRef_, -1);
  EXPECT_EQ(p1->cell_.layerTransRef_, 0);
  EXPECT_EQ(p1->cell_.layerOrientRef_, 0);

  ExpectRotation(p0->layerMatrix_);
  double c[3] = {0, 0, 1}, x[3];
  Apply3(p0->layerMatrix_, c, x);
  EXPECT_NEAR(x[0], 1, 1e-12);
  double a[3] = {1, 0, 0};
  Apply3(p0->layerMatrix_, a, x);
  EXPECT_NEAR(x[2], 1, 1e-12);

  double point[3] = {0.5, 0, 0}, out[3];
  p0->c2xyz_.GEMV1(point, out);
  EXPECT_NEAR(out[0], 1, 1e-12);
  EXPECT_NEAR(out[1], 2, 1e-12);
  EXPECT_NEAR(out[2], 3, 1e-12);

  ExpectMatrixNear(p1->layerMatrix_, p0->layerMatrix_, 1e-12, "same orientation");
  double origin[3] = {0, 0, 0}, target[3] = {0, 0.5, 0.5}, e[3];
  p1->c2xyz_.GEMV1(origin, out);
  p0->c2xyz_.GEMV1(target, e);
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(out[k], e[k], 1e-12);
    EXPECT_FLOAT_EQ(p1->layerOrigin_[k], static_cast<float>(e[k]));
  }

  // Phase 2's c (normal of its (001)) runs along phase 0's c, its a along
  // phase 0's a.
  double c2[3], c0[3], a2[3], a0[3];
  Apply3(p2->c2xyz_, c, c2);
  Apply3(p0->c2xyz_, c, c0);
  Apply3(p2->c2xyz_, a, a2);
  Apply3(p0->c2xyz_, a, a0);
  Unit(c2), Unit(c0), Unit(a2), Unit(a0);
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(c2[k], c0[k], 1e-12);
    EXPECT_NEAR(a2[k], a0[k], 1e-12);
  }
  // xyz2cShift_ = xyz2c_ with the shift negated.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      EXPECT_EQ(p1->xyz2cShift_(i, j), (j == 3 && i < 3) ? -p1->xyz2c_(i, j) : p1->xyz2c_(i, j));
}

// ------------------------------------------------------------ best planes

namespace {

struct PlaneCase {
  std::string name;
  double normal[3];
  std::vector<std::array<float, 3>> points;
  std::vector<double> s;
  double plane[4];
  int result;
};

std::vector<PlaneCase> ReadPlaneCases() {
  std::vector<PlaneCase> out;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "scene/best_planes.txt");
  std::string line;
  PlaneCase c;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    if (key == "case") {
      c = PlaneCase();
      ss >> c.name >> n;
    } else if (key == "normal") {
      ss >> c.normal[0] >> c.normal[1] >> c.normal[2];
    } else if (key == "p") {
      std::array<float, 3> p;
      ss >> p[0] >> p[1] >> p[2];
      c.points.push_back(p);
    } else if (key == "s") {
      double v;
      while (ss >> v) c.s.push_back(v);
    } else if (key == "plane") {
      ss >> c.plane[0] >> c.plane[1] >> c.plane[2] >> c.plane[3];
    } else if (key == "result") {
      ss >> c.result;
    } else if (key == "end") {
      EXPECT_EQ(static_cast<int>(c.points.size()), n) << c.name;
      out.push_back(c);
    }
  }
  return out;
}

XAtom *Atom(float x, float y, float z, unsigned short flags) {
  XAtom *a = new XAtom(0);
  Set3(a->xyz_, x, y, z);
  a->flags_ = flags;
  return a;
}

constexpr unsigned short kPicked = XAtom::SHOWN | XAtom::SELECTED;

}  // namespace

TEST(CalcSliceFromSelections, MatchesNumpySvd) {
  std::vector<PlaneCase> cases = ReadPlaneCases();
  ASSERT_EQ(cases.size(), 5u);
  for (const PlaneCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The atoms spread over two phases, with hidden or unselected atoms in
    // between that must not count.
    Scene scene(0);
    Crystal *a = AddPhase(scene, 3, 3, 3, 90, 90, 90);
    Crystal *b = AddPhase(scene, 3, 3, 3, 90, 90, 90);
    const unsigned long half = c.points.size() / 2;
    for (unsigned long k = 0; k < c.points.size(); k++) {
      Crystal *dst = k < half ? a : b;
      dst->atoms_.add(Atom(c.points[k][0], c.points[k][1], c.points[k][2], kPicked));
      dst->atoms_.add(Atom(9, -7, 5, XAtom::SELECTED));
      dst->atoms_.add(Atom(-9, 7, 5, XAtom::SHOWN));
    }
    double plane[4] = {c.normal[0], c.normal[1], c.normal[2], 0.25};
    OutputCapture capture;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int result = scene.CalcSliceFromSelections(plane);
    const std::string console = testing::internal::GetCapturedStdout() +
                                testing::internal::GetCapturedStderr();
    const std::string text = OutputCapture::out();
    EXPECT_EQ(result, c.result);
    double len = 0;
    for (int k = 0; k < 4; k++) len += plane[k] * plane[k];
    EXPECT_NEAR(len, 1.0, 1e-12);
    // Every fitted point satisfies the plane as well as the fit allows.
    const double residual = c.s.size() > 3 ? c.s[3] : (c.s.size() == 3 ? c.s[2] : 0.0);
    for (const auto &p : c.points)
      EXPECT_LE(std::fabs(plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] - plane[3]),
                residual + 1e-9);
    if (c.name != "collinear_three") {
      // A unique plane: the reference's up to the sign.
      double sign = plane[0] * c.plane[0] + plane[1] * c.plane[1] + plane[2] * c.plane[2] +
                                plane[3] * c.plane[3] <
                            0
                        ? -1.0
                        : 1.0;
      for (int k = 0; k < 4; k++) EXPECT_NEAR(plane[k], sign * c.plane[k], 1e-9) << k;
    }
    // The singular values and V^T are reported through the normal output
    // hook (standard output, or the window's output page), nothing through
    // the error hook and nothing past the hooks to the console.
    EXPECT_EQ(OutputCapture::err(), "");
    EXPECT_EQ(console, "");
    std::istringstream ss(text);
    for (double s : c.s) {
      double v;
      ss >> v;
      EXPECT_NEAR(v, s, 1e-6 * (1 + s));
    }
    EXPECT_NE(text.find(" // s\n"), std::string::npos);
    EXPECT_NE(text.find(" // vt[3]\n"), std::string::npos);
  }
}

TEST(CalcSliceFromSelections, NoneOneOrTwoAtomsKeepTheNormal) {
  Scene scene(0);
  Crystal *phase = AddPhase(scene, 3, 3, 3, 90, 90, 90);
  double plane[4] = {0, 0.6, 0.8, 7};
  EXPECT_EQ(scene.CalcSliceFromSelections(plane), 0);
  EXPECT_EQ(plane[3], 7.0);

  phase->atoms_.add(Atom(1, 2, 3, kPicked));
  EXPECT_EQ(scene.CalcSliceFromSelections(plane), 3);
  EXPECT_EQ(plane[0], 0.0);
  EXPECT_EQ(plane[1], 0.6);
  EXPECT_EQ(plane[2], 0.8);
  EXPECT_NEAR(plane[3], 0.6 * 2 + 0.8 * 3, 1e-6);

  // A second atom at the same height along the normal.
  phase->atoms_.add(Atom(5, 2.8f, 2.4f, kPicked));
  EXPECT_EQ(scene.CalcSliceFromSelections(plane), 3);
  EXPECT_EQ(plane[1], 0.6);
  EXPECT_NEAR(plane[3], 0.6 * 2 + 0.8 * 3, 1e-6);
}

TEST(CalcSliceFromSelections, TwoAtomsWithoutNormalAreNotUnique) {
  Scene scene(0);
  Crystal *phase = AddPhase(scene, 3, 3, 3, 90, 90, 90);
  phase->atoms_.add(Atom(1, 2, 3, kPicked));
  phase->atoms_.add(Atom(2, 2, 3, kPicked));
  double plane[4] = {0, 0, 0, 1};
  OutputCapture capture;
  EXPECT_EQ(scene.CalcSliceFromSelections(plane), 2);
  for (double v : plane) EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(plane[0] * 1 + plane[1] * 2 + plane[2] * 3 - plane[3], 0.0, 1e-9);
}

// The decomposition leaves the sign of the fitted plane to its rounding,
// which differs between the BLAS kernels of different processors: the plane
// comes back turned so that d > 0, or, through the origin, along the given
// normal, whatever order the atoms are in.
TEST(CalcSliceFromSelections, TheSignDoesNotDependOnTheDecomposition) {
  const double a = 5.64;
  const std::vector<std::array<double, 3>> offOrigin = {
      {a, 0, 0}, {0, a, 0}, {0, 0, a}, {a / 2, a / 2, 0}};
  const std::vector<std::array<double, 3>> throughOrigin = {
      {0, 0, 0}, {a, -a, 0}, {0, a, -a}, {a / 2, 0, -a / 2}};
  for (int order = 0; order < 24; order++) {
    for (int set = 0; set < 2; set++) {
      std::vector<std::array<double, 3>> pts = set == 0 ? offOrigin : throughOrigin;
      // The order-th permutation of the four points.
      std::vector<std::array<double, 3>> left = pts;
      pts.clear();
      for (int k = 4, o = order; k > 0; k--) {
        const int f = (k == 4 ? 6 : k == 3 ? 2 : 1);
        const int i = o / f;
        o %= f;
        pts.push_back(left[static_cast<unsigned long>(i)]);
        left.erase(left.begin() + i);
      }
      Scene scene(0);
      Crystal *phase = AddPhase(scene, a, a, a, 90, 90, 90);
      for (const auto &p : pts)
        phase->atoms_.add(Atom(static_cast<float>(p[0]), static_cast<float>(p[1]),
                               static_cast<float>(p[2]), kPicked));
      const double given[3] = {set == 0 ? 0.0 : -0.6, 0.0, set == 0 ? 1.0 : -0.8};
      double plane[4] = {given[0], given[1], given[2], 0.5};
      OutputCapture capture;
      testing::internal::CaptureStderr();
      EXPECT_EQ(scene.CalcSliceFromSelections(plane), 4);
      testing::internal::GetCapturedStderr();
      // x + y + z = a, or = 0 with the normal turned to the given one.
      const double norm = set == 0 ? std::sqrt(3.0 + a * a) : -std::sqrt(3.0);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(plane[k], 1.0 / norm, 1e-6) << order << ' ' << k;
      EXPECT_NEAR(plane[3], set == 0 ? a / norm : 0.0, 1e-6) << order;
      if (set == 0)
        EXPECT_GT(plane[3], 0.0) << order;
      else
        EXPECT_GT(plane[0] * given[0] + plane[1] * given[1] + plane[2] * given[2], 0.0) << order;
    }
  }
}
