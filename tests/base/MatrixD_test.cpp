// Double-precision matrices against numbers from numpy and scipy
// (tests/data/math/linalg.txt, written by tools/fixtures/make_math_fixtures.py).
#include "base/MatrixD.h"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <cmath>
#include <vector>

#include "support/Fixture.h"

namespace {

const double kTol = kEqualTolerance;  // 2^-23

const Fixture &Ref() {
  static Fixture f(NORIX_TEST_DATA_DIR "math/linalg.txt");
  return f;
}

// An owning copy of a reference matrix.
MatrixDD Load(const std::string &name) {
  // The reference values lie column by column without gaps, so the leading dimension equals the
  // number of rows.
  const RefMatrix &r = Ref()[name];
  return MatrixDD(r.v.data(), r.rows, r.cols, r.rows, 'N');
}

// The shape is asserted first because an index outside the matrix ends the program. A failed
// assertion leaves only this helper; the calling test goes on.
void ExpectNear(const MatrixD &a, const RefMatrix &b, double tol = kTol) {
  ASSERT_EQ(a.dim_[0], b.rows);
  ASSERT_EQ(a.dim_[1], b.cols);
  for (int j = 0; j < b.cols; j++)
    for (int i = 0; i < b.rows; i++) EXPECT_NEAR(a(i, j), b(i, j), tol) << "(" << i << "," << j << ")";
}

// A bare pointer carries no length: the caller must supply at least as many entries as the
// reference has.
void ExpectNear(const double *a, const RefMatrix &b, double tol = kTol) {
  for (size_t k = 0; k < b.v.size(); k++) EXPECT_NEAR(a[k], b.v[k], tol) << "entry " << k;
}

class MatrixDeath : public ::testing::Test {
 protected:
  // In this style a death test runs its statement in a freshly started copy of the test program,
  // not in a mere fork of a process that may have other threads.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// ------------------------------------------------------------ views, access

TEST(MatrixView, ElementLivesAtColumnMajorIndexWithLeadingDimension) {
  double a[12];
  for (int k = 0; k < 12; k++) a[k] = k;
  // Element (i, j) of the view is a[1 + i + 4 j]: (1, 2) is a[10] and (1, 1) is a[6].
  MatrixD v(a + 1, 2, 3, 4);  // rows 1-2 of a 4 x 3 array
  EXPECT_EQ(v(0, 0), 1);
  EXPECT_EQ(v(1, 2), 10);
  v(1, 1) = -1;
  EXPECT_EQ(a[6], -1);
  EXPECT_EQ(v.Dim(0), 2);
  EXPECT_EQ(v.Dim(1), 3);
}

TEST_F(MatrixDeath, AccessOutsideTheMatrixEndsTheProgram) {
  MatrixDD m(3, 2);
  m.Initialize();
  // The message is matched as a regular expression against the error output, hence the escaped
  // brackets. It contains the text of the asserted condition, so rewording that condition breaks
  // these tests.
  const char *msg = "i<dim_\\[0\\] && i>=0 && j<dim_\\[1\\] && j>=0, file include/base/MatrixD";
  EXPECT_DEATH(m(3, 0), msg);
  EXPECT_DEATH(m(0, 2), msg);
  EXPECT_DEATH(m(-1, 0), msg);
  // The const reference selects the const access operator, which must check its indices as well.
  const MatrixDD &c = m;
  EXPECT_DEATH(c(0, -1), msg);
}

// ------------------------------------------------------------ filling

TEST(MatrixInitialize, IdentityCoversTheSmallerDimension) {
  MatrixDD m(2, 3);
  m.Initialize();
  // Column by column, this is (1, 0), (0, 1), (0, 0): the third column has no diagonal element and
  // must be zeroed.
  const double want[6] = {1, 0, 0, 1, 0, 0};
  for (int k = 0; k < 6; k++) EXPECT_EQ(m.p_[k], want[k]);
}

TEST(MatrixInitialize, TransposedSourceFillsOnlyTheOverlap) {
  // A 3 x 4 source into a 4 x 4 matrix: rows 0-3 of columns 0-2 get the
  // transpose, column 3 is left alone.
  double src[12];
  for (int k = 0; k < 12; k++) src[k] = k + 1;  // src(i, j) = 1 + i + 3 j
  MatrixDD m(4, 4);
  // The marker value shows which elements the call leaves alone. For the others, m(3, 2) for
  // example is twice src[2 + 3 * 3], which is 24.
  for (int k = 0; k < 16; k++) m.p_[k] = -7;
  m.Initialize(src, 3, 4, 3, 'T', 2.0);
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 3; j++) EXPECT_EQ(m(i, j), 2.0 * src[j + 3 * i]);
    EXPECT_EQ(m(i, 3), -7);
  }
}

TEST(MatrixInitialize, PlainAndInverseModes) {
  MatrixDD a = Load("inverse.A");
  MatrixDD m(5, 5);
  for (int k = 0; k < 25; k++) m.p_[k] = 9;
  m.Initialize(a.p_, 4, 4, 4, 'N', 1.0);
  EXPECT_EQ(m(3, 3), a(3, 3));
  EXPECT_EQ(m(4, 4), 9);  // outside the overlap

  MatrixDD inv(4, 4);
  inv.Initialize(a.p_, 4, 4, 4, 'I', 0.5);  // inverse of 0.5 A = 2 A^-1
  MatrixDD want = Load("inverse.Ainv");
  for (int k = 0; k < 16; k++) want.p_[k] *= 2;
  EXPECT_TRUE(inv.IsEqualTo(want));
}

TEST(MatrixInitialize, TransposeOfItselfReadsACopy) {
  MatrixDD m = Load("inverse.A");
  // The expected transpose is taken before m is overwritten. In the call below source and
  // destination are the same storage, so writing m(0, 1) directly would destroy the value that
  // m(1, 0) still needs.
  MatrixDD t(m, 'T');
  m.Initialize(m.p_, 4, 4, 4, 'T', 1.0);
  EXPECT_TRUE(m.IsEqualTo(t));
}

TEST_F(MatrixDeath, UnknownModeIsAProgrammingError) {
  double src[4] = {1, 2, 3, 4};
  MatrixDD m(2, 2);
  EXPECT_DEATH(m.Initialize(src, 2, 2, 2, 'X', 1.0), "Assertion failed: 0, file src/base/MatrixD");
}

// ------------------------------------------------------------ products

TEST(MatrixProducts, GeMMAllTransposeCombinationsMatchNumpy) {
  const RefMatrix &ab = Ref()["gemm.alpha_beta"];
  for (const char *flags : {"NN", "NT", "TN", "TT"}) {
    SCOPED_TRACE(flags);
    // Each flag pair has its own stored factors, but all four must give the same C. C is reloaded
    // in every pass because beta mixes its old content into the result.
    MatrixDD A = Load(std::string("gemm.") + flags + ".A");
    MatrixDD B = Load(std::string("gemm.") + flags + ".B");
    MatrixDD C = Load("gemm.C0");
    MatrixD &r = C.GeMM(A, B, flags[0], flags[1], ab[0], ab[1]);
    EXPECT_EQ(&r, &C);
    ExpectNear(C, Ref()["gemm.C"], 1e-13);
  }
}

TEST(MatrixProducts, BlocksOfLargerArraysUseTheirLeadingDimension) {
  // The same product with every matrix a block of a larger array.
  const RefMatrix &ab = Ref()["gemm.alpha_beta"];
  const RefMatrix &a = Ref()["gemm.TN.A"], &b = Ref()["gemm.TN.B"], &c0 = Ref()["gemm.C0"];
  // The filler -9 surrounds each block, so a product that took the row count for the leading
  // dimension would pick up filler and come out wrong.
  std::vector<double> sa(7 * 3, -9), sb(6 * 2, -9), sc(5 * 2, -9);
  MatrixD A(sa.data() + 2, a.rows, a.cols, 7), B(sb.data() + 1, b.rows, b.cols, 6),
      C(sc.data() + 1, c0.rows, c0.cols, 5);
  A.Initialize(a.v.data(), a.rows, a.cols, a.rows, 'N', 1.0);
  B.Initialize(b.v.data(), b.rows, b.cols, b.rows, 'N', 1.0);
  C.Initialize(c0.v.data(), c0.rows, c0.cols, c0.rows, 'N', 1.0);
  C.GeMM(A, B, 'T', 'N', ab[0], ab[1]);
  ExpectNear(C, Ref()["gemm.C"], 1e-13);
  // C is a 3 x 2 block in rows 1-3 of a 5 x 2 array, so rows 0 and 4 of both columns, at indices
  // 0, 4, 5 and 9, lie outside it.
  EXPECT_EQ(sc[0], -9);  // the rows around the block are untouched
  EXPECT_EQ(sc[4], -9);
  EXPECT_EQ(sc[5], -9);
  EXPECT_EQ(sc[9], -9);
}

TEST(MatrixProducts, GeMMOfRowMajorArrays) {
  // With both flags 'T' the raw form multiplies C arrays: A is 3 x 4 and B
  // 4 x 2, both row-major.
  std::vector<double> a = Ref()["gemm.NN.A"].rowMajor();
  std::vector<double> b = Ref()["gemm.NN.B"].rowMajor();
  MatrixDD C(3, 2);
  // The sizes are the rows and columns of the result and then the inner size. Beta is 0, so C
  // needs no values beforehand.
  C.GeMM(a.data(), b.data(), 3, 2, 4, 'T', 'T', 1.0, 0.0);
  MatrixDD A = Load("gemm.NN.A"), B = Load("gemm.NN.B"), want(3, 2);
  want.GeMM(A, B);
  EXPECT_TRUE(C.IsEqualTo(want));
}

TEST(MatrixProducts, OutputMayBeOneOfTheFactors) {
  MatrixDD A = Load("inverse.A"), B = Load("inverse.Ainv"), want(4, 4);
  want.GeMM(A, A);
  A.GeMM(A, A);  // A := A * A
  EXPECT_TRUE(A.IsEqualTo(want));
  // A now holds its square, so the original has to be loaded again before it can be multiplied by
  // its inverse.
  MatrixDD A2 = Load("inverse.A");
  B.GeMM(A2, B);  // A A^-1
  EXPECT_TRUE(B.IsIdentityMatrix());
}

TEST_F(MatrixDeath, OutputTooSmallForTheProductIsRefused) {
  MatrixDD A(3, 4), B(4, 2), C(2, 2), D(3, 2);
  A.Initialize();
  B.Initialize();
  // The product is 3 x 2, but C has only two rows.
  EXPECT_DEATH(C.GeMM(A, B), "src/base/MatrixD");
  EXPECT_DEATH(D.GeMM(A, A), "src/base/MatrixD");  // inner sizes 4 and 3
}

TEST(MatrixProducts, GemvAndTransposedGemvMatchNumpy) {
  const RefMatrix &ab = Ref()["gemm.alpha_beta"];
  MatrixDD A = Load("gemv.A");
  // The vector is both input and output, y = alpha A x + beta y, so the test works on a copy and
  // leaves the shared reference data as it was.
  std::vector<double> y = Ref()["gemv.y0"].copy();
  A.GEMV(Ref()["gemv.x"].v.data(), y.data(), ab[0], ab[1]);
  ExpectNear(y.data(), Ref()["gemv.y"], 1e-13);
  std::vector<double> yt = Ref()["gemvt.y0"].copy();
  A.GEMVT(Ref()["gemvt.x"].v.data(), yt.data(), ab[0], ab[1]);
  ExpectNear(yt.data(), Ref()["gemvt.y"], 1e-13);
}

TEST(MatrixProducts, Gemv1AppliesAHomogeneousOperatorIgnoringTheBottomRow) {
  // The operator has time-reversal sign -1 and garbage in its bottom row.
  MatrixDD W = Load("gemv1.W");
  std::vector<double> y(3, 0.0);
  W.GEMV1(Ref()["gemv1.x"].v.data(), y.data(), 1.0, 0.0);
  ExpectNear(y.data(), Ref()["gemv1.y"]);
  // In place, as callers transform a coordinate triple.
  std::vector<double> v = Ref()["gemv1.x"].copy();
  // Each output component depends on all three inputs, so the result must not be stored over v
  // before v has been read completely.
  W.GEMV1(v.data(), v.data(), 1.0, 0.0);
  ExpectNear(v.data(), Ref()["gemv1.y"]);
  // alpha and beta: y = 2 (R x + t) - y
  std::vector<double> z = {1, 2, 3};
  W.GEMV1(Ref()["gemv1.x"].v.data(), z.data(), 2.0, -1.0);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(z[k], 2 * Ref()["gemv1.y"][k] - (k + 1), 1e-12);
}

// ------------------------------------------------------------ magnetic operators

TEST(MagneticProduct, CornersMultiplyAndTheRestIsTheOrdinaryProduct) {
  MatrixDD A = Load("mgmm.A"), B = Load("mgmm.B"), C(4, 4);
  ASSERT_EQ(A(3, 3), -1);
  ASSERT_EQ(B(3, 3), -1);
  // An ordinary product would multiply A's translation by B's corner, so a corner of -1 would
  // subtract it instead of adding it. Here the translation has to come out as if both corners were
  // 1, and only the corner itself is (-1)(-1) = 1.
  C.MgMM(A, B, 'N', 'N', 1.0, 0.0);
  ExpectNear(C, Ref()["mgmm.AB"]);
  EXPECT_EQ(C(3, 3), 1.0);
  // The factors keep their time-reversal signs.
  EXPECT_EQ(A(3, 3), -1);
  EXPECT_EQ(B(3, 3), -1);
  // The corners are read at the stored positions, whatever the flags.
  MatrixDD D(4, 4);
  D.MgMM(A, B, 'T', 'N', 1.0, 0.0);
  ExpectNear(D, Ref()["mgmm.AtB"]);
}

TEST(MagneticProduct, TimeReversalSignsCombine) {
  // Each row holds the sign of A, the sign of B and the sign expected of the product.
  const double signs[][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  for (const auto &s : signs) {
    MatrixDD A = Load("mgmm.A"), B = Load("mgmm.B"), C(4, 4);
    A(3, 3) = s[0];
    B(3, 3) = s[1];
    C.MgMM(A, B);
    EXPECT_EQ(C(3, 3), s[2]);
    EXPECT_EQ(C(0, 3), Ref()["mgmm.AB"](0, 3));  // translation unaffected
  }
}

TEST(MagneticProduct, SquareOfOneOperatorPassedAsBothFactors) {
  // A time-reversing operator squared: the corner is (-1)(-1) = +1, the rest
  // is the ordinary square, and the operator keeps its own -1.
  MatrixDD A = Load("mgmm.A"), C(4, 4);
  ASSERT_EQ(A(3, 3), -1);
  MatrixDD plain(A, 'N');
  // With the corner set to 1, the ordinary product gives the translation R t + t; with -1 left in
  // place it would give R t - t.
  plain(3, 3) = 1.0;
  MatrixDD square(4, 4);
  square.GeMM(plain, plain);
  C.MgMM(A, A);
  EXPECT_TRUE(C.IsEqualTo(square));
  EXPECT_EQ(C(3, 3), 1.0);
  EXPECT_EQ(A(3, 3), -1);
}

TEST(MagneticProduct, InPlaceProductMultipliesOnTheRight) {
  MatrixDD A = Load("mgmm.A"), B = Load("mgmm.B");
  A.MgMMi(B);
  ExpectNear(A, Ref()["mgmm.AB"]);
  EXPECT_EQ(B(3, 3), -1);
}

TEST(MagneticProduct, ChangeOfBasisCarriesTheCorner) {
  MatrixDD A = Load("mgtiwt.A"), W = Load("mgtiwt.W"), B = Load("mgtiwt.B"), R(4, 4);
  R.MgTiWT(A, W, B);
  ExpectNear(R, Ref()["mgtiwt.R"]);
  EXPECT_EQ(R(3, 3), -1);
  // The next call reads W again, so a corner left changed here would also spoil that result.
  EXPECT_EQ(W(3, 3), -1);  // restored
  // Into W itself.
  W.MgTiWT(A, W, B);
  ExpectNear(W, Ref()["mgtiwt.R"]);
}

// ------------------------------------------------------------ LAPACK

TEST(MatrixLapack, InverseMatchesNumpy) {
  MatrixDD a = Load("inverse.A");
  // Starting from -1 proves that the 0 was written by the call; the singular case below starts
  // from 0 for the same reason.
  int info = -1;
  a.Inverse(&info);
  EXPECT_EQ(info, 0);
  ExpectNear(a, Ref()["inverse.Ainv"], 1e-12);
  MatrixDD b = Load("inverse.A"), c(b, 'I');
  ExpectNear(c, Ref()["inverse.Ainv"], 1e-12);
}

TEST(MatrixLapack, SingularInverseReportsItsStatus) {
  MatrixDD s = Load("det.singular");
  int info = 0;
  s.Inverse(&info);
  // LAPACK reports a zero pivot as a positive status; negative values stand for bad arguments.
  EXPECT_GT(info, 0);
}

TEST_F(MatrixDeath, InverseOfANonSquareMatrix) {
  MatrixDD m(2, 3);
  m.Initialize();
  EXPECT_DEATH(m.Inverse(), "dim_\\[0\\] == dim_\\[1\\], file src/base/MatrixD");
}

TEST(MatrixLapack, DeterminantWithPivotsAndSingular) {
  EXPECT_NEAR(Load("det.A").Determinant(), Ref()["det.value"][0], 1e-12);
  EXPECT_NEAR(Load("det.perm").Determinant(), Ref()["det.perm_value"][0], 1e-12);
  EXPECT_EQ(Load("det.singular").Determinant(), 0.0);
  MatrixDD a = Load("det.A");
  // A factorization done in place would overwrite the entries, so one is compared exactly before
  // and after.
  double keep = a(2, 3);
  a.Determinant();
  EXPECT_EQ(a(2, 3), keep);  // works on a copy
  MatrixDD e(0, 0);
  // The determinant of a 0 x 0 matrix is the empty product, 1.
  EXPECT_EQ(e.Determinant(), 1.0);
}

TEST(MatrixLapack, GeTRSSolvesPlainAndTransposed) {
  for (char trans : {'N', 'T'}) {
    // The solution replaces the right-hand side in B, so each pass needs a fresh one. 'N' solves A
    // X = B and 'T' solves the system with A transposed.
    MatrixDD A = Load("getrs.A"), B = Load("getrs.B");
    SolverData sd;
    sd.CreateForGeTRS(A);
    EXPECT_EQ(sd.ipiv_.size(), 4u);
    EXPECT_EQ(A.GeTRS(B, sd, trans), 0);
    ExpectNear(B, Ref()[trans == 'N' ? "getrs.X" : "getrs.XT"], 1e-12);
  }
}

TEST(MatrixLapack, GeTRSOnASingularMatrixFailsAndLeavesTheRightHandSide) {
  MatrixDD A = Load("det.singular"), B(3, 1);
  B(0, 0) = 1, B(1, 0) = 2, B(2, 0) = 3;
  SolverData sd;  // not prepared: the pivots are sized on demand
  // A factorization that meets a zero pivot cannot be used for solving, so the call must report
  // this and leave B as it was.
  EXPECT_GT(A.GeTRS(B, sd, 'N'), 0);
  EXPECT_EQ(B(0, 0), 1);
  EXPECT_EQ(B(2, 0), 3);
}

TEST(MatrixLapack, SymmetricEigenproblemMatchesNumpy) {
  MatrixDD H = Load("syevr.A"), Z(5, 5);
  SolverData sd;
  sd.CreateForSYEVR(H);
  // LAPACK's dsyevr needs at least 26 n doubles and 10 n integers, here 130 and 50.
  EXPECT_GE(sd.lwork_, 26 * 5);
  EXPECT_GE(sd.liwork_, 10 * 5);
  std::vector<double> w(5);
  // The workspace serves any number of matrices of that size.
  for (int pass = 0; pass < 2; pass++) {
    // The eigensolver destroys its input matrix, so it is loaded anew, while the workspace and Z
    // are used again.
    MatrixDD A = Load("syevr.A");
    A.SYEVR(1e-12, w.data(), Z, sd);
    EXPECT_EQ(sd.info_, 0);
    ExpectNear(w.data(), Ref()["syevr.w"], 1e-12);
    const RefMatrix &want = Ref()["syevr.Z"];
    for (int j = 0; j < 5; j++) {
      // An eigenvector times -1 is as good a solution, so each column is first brought to the
      // reference's sign by its first component: 0.3 against -0.3 gives a factor of -1.
      double sign = Z(0, j) * want(0, j) < 0 ? -1 : 1;  // eigenvectors up to sign
      for (int i = 0; i < 5; i++) EXPECT_NEAR(sign * Z(i, j), want(i, j), 1e-10);
    }
  }
}

TEST(MatrixLapack, SymmetricEigenproblemPreparesAMissingWorkspace) {
  MatrixDD A = Load("syevr.A"), Z(5, 5);
  SolverData sd;
  std::vector<double> w(5);
  A.SYEVR(1e-12, w.data(), Z, sd);
  EXPECT_EQ(sd.info_, 0);
  ExpectNear(w.data(), Ref()["syevr.w"], 1e-12);
}

TEST(MatrixLapack, GeSDDWorkspaceServesAnSvd) {
  MatrixDD A = Load("gesdd.A"), U(5, 5), VT(4, 4);
  std::vector<double> s(4);
  SolverData sd;
  sd.CreateForGeSDD('A', A, s.data(), U, VT);
  ASSERT_GT(sd.lwork_, 0);
  EXPECT_EQ(static_cast<int>(sd.work_.size()), sd.lwork_);
  // dgesdd needs 8 min(m, n) integers, which is 32 for a 5 x 4 matrix.
  EXPECT_GE(sd.iwork_.size(), 32u);
  // This LAPACKE variant allocates nothing and uses the caller's workspace, so the sizes prepared
  // above are really put to the test.
  int info = LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, 'A', 5, 4, A.p_, A.ld_, s.data(), U.p_, U.ld_,
                                 VT.p_, VT.ld_, sd.work_.data(), sd.lwork_, sd.iwork_.data());
  EXPECT_EQ(info, 0);
  ExpectNear(s.data(), Ref()["gesdd.s"], 1e-12);
}

// ------------------------------------------------------------ transposition

TEST(MatrixTranspose, NonSquareMatrixIsReshapedInItsOwnStorage) {
  MatrixDD m(3, 4);
  for (int k = 0; k < 12; k++) m.p_[k] = k;
  double *storage = m.p_;
  // A deep copy keeps the old layout for comparison: m(3, 1) must become before(1, 3), which is
  // 10.
  MatrixDD before(m);
  m.Transpose();
  EXPECT_EQ(m.p_, storage);
  EXPECT_EQ(m.dim_[0], 4);
  EXPECT_EQ(m.dim_[1], 3);
  EXPECT_EQ(m.ld_, 4);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(m(i, j), before(j, i));
}

TEST(MatrixTranspose, SquareBlockOfALargerArrayKeepsItsNeighbours) {
  double a[20];
  for (int k = 0; k < 20; k++) a[k] = k;
  // Element (i, j) is a[1 + i + 5 j], so the block covers indices 1-3, 6-8 and 11-13. After
  // transposing, (0, 2) at a[11] holds 3.
  MatrixD block(a + 1, 3, 3, 5);  // rows 1-3 of a 5 x 4 array
  block.Transpose();
  EXPECT_EQ(block.ld_, 5);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(block(i, j), 1 + j + 5 * i);
  // Elements outside the block are untouched.
  for (int k : {0, 4, 5, 9, 10, 14, 15, 16, 17, 18, 19}) EXPECT_EQ(a[k], k);
}

TEST_F(MatrixDeath, NonSquareBlockOfALargerArrayIsRefused) {
  double a[20] = {};
  // Transposed in place with leading dimension 5, this 2 x 3 block would need a third row and so
  // overwrite a[2], which belongs to the surrounding array.
  MatrixD block(a, 2, 3, 5);
  EXPECT_DEATH(block.Transpose(), "ld_ == dim_\\[0\\], file src/base/MatrixD");
}

// ------------------------------------------------------------ comparisons

TEST(MatrixCompare, ToleranceIsStrictlyBelowTwoToTheMinus23) {
  // Both 0.5 + 2^-23 and 1 + 2^-23 are exact in double precision, so the boundary cases hit the
  // tolerance itself and not a rounded neighbour.
  const double cases[][2] = {
      // difference, equal?
      {1.1920928955078125e-7, 0},  // exactly 2^-23
      {1e-8, 1},
      {1.19e-7, 1},
      {-1.1920928955078125e-7, 0},
      {0.0, 1},
  };
  for (const auto &c : cases) {
    MatrixDD a(2, 2), b(2, 2);
    a.Initialize();
    b.Initialize();
    a(1, 0) = 0.5;
    b(1, 0) = 0.5 + c[0];
    EXPECT_EQ(a.IsEqualTo(b), c[1] != 0) << c[0];
    EXPECT_EQ(b.IsIdentityMatrix(), false);
    a(1, 0) = 0;
    a(0, 0) = 1 + c[0];
    EXPECT_EQ(a.IsIdentityMatrix(), c[1] != 0) << c[0];
  }
}

TEST(MatrixCompare, ShapeAndNaN) {
  MatrixDD a(2, 3), b(3, 2);
  a.Initialize();
  b.Initialize();
  // Both matrices have six elements, so only a comparison of the dimensions tells them apart.
  EXPECT_FALSE(a.IsEqualTo(b));
  MatrixDD c(a);
  EXPECT_TRUE(a.IsEqualTo(c));
  c(1, 2) = std::nan("");
  EXPECT_FALSE(a.IsEqualTo(c));
  // Every ordered comparison with NaN is false, so the test must be for a difference below the
  // tolerance, not for one above it. Comparing the matrix with itself also rules out a shortcut
  // for equal addresses.
  EXPECT_FALSE(c.IsEqualTo(c));
}

// ------------------------------------------------------------ owning matrices

TEST(OwningMatrix, ConstructorsCopyTransposeAndInvert) {
  MatrixDD empty;
  EXPECT_EQ(empty.p_, nullptr);
  EXPECT_EQ(empty.dim_[0], 0);
  EXPECT_EQ(empty.ld_, 0);

  double a[20];
  for (int k = 0; k < 20; k++) a[k] = k;
  MatrixD view(a + 1, 2, 3, 5);
  MatrixDD t(view, 'T');
  EXPECT_EQ(t.dim_[0], 3);
  EXPECT_EQ(t.dim_[1], 2);
  EXPECT_EQ(t.ld_, 3);
  EXPECT_EQ(t(2, 1), view(1, 2));

  MatrixDD n(view, 'N');
  EXPECT_EQ(n.ld_, 2);  // compact
  EXPECT_TRUE(n.IsEqualTo(view));
  n(0, 0) = 99;
  EXPECT_EQ(a[1], 1);  // a deep copy

  // Cloning a view yields an owning matrix with compact storage. Its reference count starts at 0,
  // so the caller has to release it.
  MatrixD *clone = view.Clone(0);
  EXPECT_NE(dynamic_cast<MatrixDD *>(clone), nullptr);
  EXPECT_EQ(clone->ld_, 2);
  EXPECT_TRUE(clone->IsEqualTo(view));
  EXPECT_EQ(clone->refcount_, 0);
  Object::Release(clone);
}

TEST(OwningMatrix, ResizeKeepsContentsOnlyAtTheSameSize) {
  MatrixDD m(2, 3);
  for (int k = 0; k < 6; k++) m.p_[k] = k;
  double *p = m.p_;
  m.Resize(2, 3);
  // The same size must keep the storage too, so pointers into it stay valid. After a real change
  // of size only the shape is checked.
  EXPECT_EQ(m.p_, p);
  for (int k = 0; k < 6; k++) EXPECT_EQ(m.p_[k], k);
  m.Resize(4, 1);
  EXPECT_EQ(m.dim_[0], 4);
  EXPECT_EQ(m.dim_[1], 1);
  EXPECT_EQ(m.ld_, 4);
}

TEST(OwningMatrix, AssignmentFromAViewIntoItself) {
  MatrixDD m = Load("det.A");
  // The view starts at element (1, 1), index 1 + 5, inside the storage that the assignment is
  // about to resize. The expected values are therefore copied out first, and the view is not used
  // afterwards.
  MatrixD corner(m.p_ + 6, 3, 3, 5);
  MatrixDD want(corner, 'N');
  m = corner;
  EXPECT_EQ(m.dim_[0], 3);
  EXPECT_TRUE(m.IsEqualTo(want));
}

TEST(OwningMatrix, KroneckerProductMatchesNumpy) {
  MatrixDD A = Load("kron.A"), B = Load("kron.B"), K;
  K.KroneckerProduct(A, B);
  // Each entry is a single product of two numbers, so it must equal numpy's result exactly and the
  // tolerance is 0. K starts empty and is sized by the call.
  ExpectNear(K, Ref()["kron.K"], 0);
  // Factors of different sizes: block (k, i) is still B(k, i) A.
  MatrixDD B2 = Load("kron.B2");
  K.KroneckerProduct(A, B2);
  ExpectNear(K, Ref()["kron.K2"], 0);
  // Into one of its own factors.
  A.KroneckerProduct(A, B);
  ExpectNear(A, Ref()["kron.K"], 0);
}

}  // namespace
