// Single-precision matrices against the numpy numbers of
// tests/data/math/linalg.txt, at float precision.
#include "base/MatrixF.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/MatrixD.h"
#include "support/Fixture.h"

namespace {

// The static local is loaded on the first call and then shared by all tests, so references
// returned by its lookups can be held for a whole test.
const Fixture &Ref() {
  static Fixture f(NORIX_TEST_DATA_DIR "math/linalg.txt");
  return f;
}

// Narrows the stored doubles to float, with the row count as the column stride. The buffer ends
// with this function, so the returned matrix has to hold its own values.
MatrixDF LoadF(const std::string &name) {
  const RefMatrix &r = Ref()[name];
  std::vector<float> v(r.v.begin(), r.v.end());
  return MatrixDF(v.data(), r.rows, r.cols, r.rows, 'N');
}

// The ASSERT lines return from this helper alone: they keep the loops from indexing a matrix of
// the wrong shape, but the calling test goes on.
void ExpectNear(const MatrixF &a, const RefMatrix &b, double tol) {
  ASSERT_EQ(a.dim_[0], b.rows);
  ASSERT_EQ(a.dim_[1], b.cols);
  for (int j = 0; j < b.cols; j++)
    for (int i = 0; i < b.rows; i++) EXPECT_NEAR(a(i, j), b(i, j), tol) << "(" << i << "," << j << ")";
}

TEST(MatrixF, GeMMAllTransposeCombinations) {
  const RefMatrix &ab = Ref()["gemm.alpha_beta"];
  for (const char *flags : {"NN", "NT", "TN", "TT"}) {
    SCOPED_TRACE(flags);
    MatrixDF A = LoadF(std::string("gemm.") + flags + ".A");
    MatrixDF B = LoadF(std::string("gemm.") + flags + ".B");
    // C is both input and output, since beta scales its old values, so each round needs a fresh
    // one.
    MatrixDF C = LoadF("gemm.C0");
    C.GeMM(A, B, flags[0], flags[1], static_cast<float>(ab[0]), static_cast<float>(ab[1]));
    ExpectNear(C, Ref()["gemm.C"], 1e-5);
  }
}

TEST(MatrixF, GemvOnALeadingBlockAndGemv1) {
  MatrixDF A = LoadF("gemv.A");  // 3 x 4
  const RefMatrix &x = Ref()["gemv.x"];
  std::vector<float> xf(x.v.begin(), x.v.end());
  // The leading 2 x 3 block: n = 3 columns, m = 2 rows.
  std::vector<float> y(2, 0.0f);
  // Columns of A still start 3 floats apart although only 2 rows are used, so m must not be taken
  // for the stride.
  A.GEMV(xf.data(), y.data(), 3, 2, 1.0, 0.0);
  const RefMatrix &a = Ref()["gemv.A"];
  for (int i = 0; i < 2; i++) {
    double want = 0;
    for (int j = 0; j < 3; j++) want += a(i, j) * x[j];
    EXPECT_NEAR(y[i], want, 1e-5);
  }
  MatrixDF W = LoadF("gemv1.W");
  const RefMatrix &p = Ref()["gemv1.x"];
  std::vector<float> v(p.v.begin(), p.v.end());
  // Input and output are one array, so no element may be overwritten while it is still needed.
  W.GEMV1(v.data(), v.data(), 1.0f, 0.0f);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(v[k], Ref()["gemv1.y"][k], 1e-6);
}

TEST(MatrixF, InverseDeterminantAndTranspose) {
  MatrixDF a = LoadF("inverse.A");
  a.Inverse();
  ExpectNear(a, Ref()["inverse.Ainv"], 1e-5);
  EXPECT_NEAR(LoadF("det.A").Determinant(), Ref()["det.value"][0], 1e-4);
  EXPECT_EQ(LoadF("det.singular").Determinant(), 0.0);
  MatrixDF t = LoadF("gemv.A");
  t.Transpose();
  EXPECT_EQ(t.dim_[0], 4);
  EXPECT_EQ(t.ld_, 4);
  EXPECT_EQ(t(3, 2), static_cast<float>(Ref()["gemv.A"](2, 3)));
}

TEST(MatrixF, ConversionFromDouble) {
  const RefMatrix &r = Ref()["det.A"];
  MatrixD d(const_cast<double *>(r.v.data()), 5, 5, 5);
  // Skips one value but keeps stride 5: the block is rows 1 to 3 of the first two columns, and its
  // (2, 1) is array value 1 + 2 + 5 = 8. The float copy is packed to stride 3.
  MatrixD block(const_cast<double *>(r.v.data()) + 1, 3, 2, 5);
  MatrixDF f(block);
  EXPECT_EQ(f.dim_[0], 3);
  EXPECT_EQ(f.ld_, 3);
  EXPECT_EQ(f(2, 1), static_cast<float>(block(2, 1)));
  float *storage = f.p_;
  f.Initialize(block);  // same shape: no reallocation
  EXPECT_EQ(f.p_, storage);
  f.Initialize(d);
  EXPECT_EQ(f.dim_[1], 5);
  EXPECT_EQ(f(4, 4), static_cast<float>(r(4, 4)));
  MatrixF *c = f.Clone(0);
  EXPECT_TRUE(c->IsEqualTo(f));
  Object::Release(c);
}

TEST(MatrixF, EqualityUsesTheFloatTolerance) {
  MatrixDF a(1, 1), b(1, 1);
  a(0, 0) = 1.0f;
  // A difference equal to the tolerance already counts as unequal.
  b(0, 0) = 1.0f + 1.1920928955078125e-7f;  // one float step: exactly 2^-23
  EXPECT_FALSE(a.IsEqualTo(b));
  b(0, 0) = 1.0f;
  EXPECT_TRUE(a.IsEqualTo(b));
}

TEST(MatrixF, AssertionsNameTheFloatMatrix) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MatrixDF m(2, 3);
  m.Initialize();
  EXPECT_DEATH(m(2, 0), "i<dim_\\[0\\] && i>=0 && j<dim_\\[1\\] && j>=0, file include/base/MatrixF");
  EXPECT_DEATH(m.Inverse(), "dim_\\[0\\] == dim_\\[1\\], file src/base/MatrixF");
  float src[4] = {};
  EXPECT_DEATH(m.Initialize(src, 2, 2, 2, 'Q', 1.0f), "Assertion failed: 0, file src/base/MatrixF");
}

}  // namespace
