// 3 x 3 matrices and the Jacobi diagonalisation against numpy
// (tests/data/math/linalg.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/math/Matrix3D.h"
#include "support/Matrix3d_old.h"
#include "core/math/Matrix4D.h"
#include "support/Fixture.h"

namespace {

const Fixture &Ref() {
  static Fixture f(NORIX_TEST_DATA_DIR "math/linalg.txt");
  return f;
}

Matrix3d_old Old(const RefMatrix &r) {
  double a[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) a[i][j] = r(i, j);
  return Matrix3d_old(a);
}

void ExpectNear(const double (*m)[3], const RefMatrix &r, double tol) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(m[i][j], r(i, j), tol) << i << "," << j;
}

TEST(Matrix3D, ConstructionModes) {
  Matrix3D id;
  EXPECT_TRUE(id.IsIdentityMatrix());
  EXPECT_EQ(id.p_, id.m);
  const RefMatrix &M = Ref()["mult3.M"];
  Matrix3D n(M.v.data(), 'N'), t(M.v.data(), 'T'), i(M.v.data(), 'I');
  EXPECT_EQ(n(2, 0), M(2, 0));
  EXPECT_EQ(t(2, 0), M(0, 2));
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(i(r, c), Ref()["mult3.Minv"](r, c), 1e-12);
  // The upper-left block of a 4 x 4 operator.
  Matrix4D op;
  op.Initialize(M.v.data(), 3, 3, 3, 'N', 1.0);
  op(0, 3) = 0.5;
  Matrix3D block(op, 'I');
  EXPECT_TRUE(block.IsEqualTo(i));
  Matrix3D copy(block);
  EXPECT_EQ(copy.p_, copy.m);
  Matrix3D *clone = block.Clone(0);
  EXPECT_TRUE(clone->IsEqualTo(block));
  Object::Release(clone);
}

TEST(Matrix3D, MultiplyOnEitherSide) {
  std::vector<double> p = Ref()["mult3.P"].rowMajor();
  const double(*P)[3] = reinterpret_cast<const double(*)[3]>(p.data());
  Matrix3D a(Ref()["mult3.M"].v.data()), b(a);
  a.Mult(P);
  b.MultR(P);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      EXPECT_NEAR(a(r, c), Ref()["mult3.PM"](r, c), 1e-13);
      EXPECT_NEAR(b(r, c), Ref()["mult3.MP"](r, c), 1e-13);
    }
}

TEST(Matrix3dOld, ArithmeticMatchesNumpy) {
  Matrix3d_old m = Old(Ref()["mult3.M"]);
  EXPECT_NEAR(m.Determinant(), Ref()["mult3.det"][0], 1e-12);
  Matrix3d_old inv(m);
  inv.Inverse();
  ExpectNear(inv.m, Ref()["mult3.Minv"], 1e-12);
  Matrix3d_old a(m), b(m);
  Matrix3d_old p = Old(Ref()["mult3.P"]);
  a.Mult(p.m);
  b.MultR(p.m);
  ExpectNear(a.m, Ref()["mult3.PM"], 1e-13);
  ExpectNear(b.m, Ref()["mult3.MP"], 1e-13);

  Matrix3d_old t(m);
  t.Transpose();
  EXPECT_EQ(t.m[0][2], m.m[2][0]);
  t *= 2;
  EXPECT_EQ(t.m[0][2], 2 * m.m[2][0]);

  double v[3] = {1, -2, 0.5}, out[3];
  m.Transform(v, out);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(out[i], m.m[i][0] - 2 * m.m[i][1] + 0.5 * m.m[i][2], 1e-14);
  float f[3] = {1, -2, 0.5f};
  m.Transform(f);
  for (int i = 0; i < 3; i++) EXPECT_EQ(f[i], static_cast<float>(out[i]));

  // The upper-left block of a column-major 4 x 4.
  Matrix4D op;
  op.RotateZ(0.4);
  op.Translate(1, 2, 3);
  Matrix3d_old r;
  r.Initialize(op.m);
  EXPECT_EQ(r.m[0][1], op(0, 1));
  EXPECT_EQ(r.m[1][0], op(1, 0));
}

TEST(Matrix3dOld, SingularInverseGivesNonFiniteValues) {
  Matrix3d_old s = Old(Ref()["det.singular"]);
  s.Inverse();
  EXPECT_FALSE(std::isfinite(s.m[0][0]));
}

// Checks A = V diag V^T, V orthogonal, eigenvalues against numpy.
void CheckDiagonalization(const RefMatrix &A, const RefMatrix &w, double eigenTol) {
  Matrix3d_old m = Old(A), V;
  m.Diagonalize(V);
  std::vector<double> d = {m.m[0][0], m.m[1][1], m.m[2][2]};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double back = 0, orth = 0;
      for (int k = 0; k < 3; k++) {
        back += V.m[i][k] * d[k] * V.m[j][k];
        orth += V.m[k][i] * V.m[k][j];
      }
      EXPECT_NEAR(back, A(i, j), 1e-5);  // the off-diagonal threshold
      EXPECT_NEAR(orth, i == j ? 1 : 0, 1e-12);
      if (i != j) {
        EXPECT_LT(std::fabs(m.m[i][j]), 1e-5);
      }
    }
  std::sort(d.begin(), d.end());
  for (int k = 0; k < 3; k++) EXPECT_NEAR(d[k], w[k], eigenTol);
}

TEST(Matrix3dOld, JacobiMatchesNumpyEigh) {
  CheckDiagonalization(Ref()["jacobi.A"], Ref()["jacobi.w"], 1e-9);
  // A displacement tensor in A^2: the rotations stop at an absolute 1e-5 off
  // the diagonal, which is not small against values of 0.01, so the
  // eigenvalues are good to about 1e-8 only.
  CheckDiagonalization(Ref()["jacobi.U"], Ref()["jacobi.Uw"], kEqualTolerance);
}

TEST(Matrix3dOld, JacobiLeavesDiagonalAndAsymmetricMatricesAlone) {
  const double diag[3][3] = {{3, 0, 0}, {0, -1, 0}, {0, 0, 2}};
  Matrix3d_old d(diag), V;
  V *= 5;  // not the identity
  d.Diagonalize(V);
  EXPECT_TRUE(std::equal(&d.m[0][0], &d.m[0][0] + 9, &diag[0][0]));
  EXPECT_TRUE(std::equal(&V.m[0][0], &V.m[0][0] + 9, Matrix3d_old::E));

  const double asym[3][3] = {{3, 0.2, 0}, {0.2 + 1e-5, 1, 0}, {0, 0, 2}};
  Matrix3d_old a(asym), W;
  W *= 5;
  a.Diagonalize(W);
  EXPECT_TRUE(std::equal(&a.m[0][0], &a.m[0][0] + 9, &asym[0][0]));
  EXPECT_EQ(W.m[0][0], 5);  // untouched
}

TEST(Matrix3dOld, JacobiEndsOnMatricesThatNeverReachTheThreshold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = 1e15;
  const double cases[][3][3] = {
      {{nan, 1, 0}, {1, 2, 0}, {0, 0, 1}},
      {{huge, 0.3 * huge, 0.1 * huge}, {0.3 * huge, 2 * huge, 0.7 * huge}, {0.1 * huge, 0.7 * huge, -huge}},
      {{1e300, 1e-300, 0}, {1e-300, -1e300, 0}, {0, 0, 1}},
  };
  // Returning at all shows that the rotations are bounded. A NaN stays in
  // the result rather than turning into a plausible answer; the finite cases
  // still end diagonal to within rounding of their scale, with V orthogonal
  // (a product of rotations) and the trace kept.
  for (const auto &c : cases) {
    Matrix3d_old m(c), V;
    m.Diagonalize(V);
    if (std::isnan(c[0][0])) {
      EXPECT_TRUE(std::isnan(m.m[0][0]) || std::isnan(m.m[1][1]) || std::isnan(m.m[0][1]));
      continue;
    }
    double scale = 0;
    for (int i = 0; i < 3; i++) scale = std::max(scale, std::fabs(c[i][i]));
    EXPECT_NEAR(m.m[0][0] + m.m[1][1] + m.m[2][2], c[0][0] + c[1][1] + c[2][2], 1e-12 * scale);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        if (i != j) {
          EXPECT_LE(std::fabs(m.m[i][j]), 1e-12 * scale) << i << j;
        }
        double vvt = 0;
        for (int k = 0; k < 3; k++) vvt += V.m[i][k] * V.m[j][k];
        EXPECT_NEAR(vvt, i == j ? 1.0 : 0.0, 1e-12) << i << j;
      }
  }
}

}  // namespace
