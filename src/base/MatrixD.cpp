#include "base/MatrixD.h"

#include <cblas.h>
#include <lapacke.h>

#include <cmath>
#include <vector>

#include "MatrixBlas.h"
#include "base/Vec3.h"

using namespace matrix_blas;

#define NX_MATRIXD_ASSERT(cond) NX_ASSERT_AT(cond, "src/base/MatrixD")

MatrixD *MatrixD::Clone(unsigned) { return new MatrixDD(*this, 'N'); }

MatrixD &MatrixD::MgMM(MatrixD &A, MatrixD &B, char ta, char tb, double alpha, double beta) {
  // The corners are taken at (rows - 1, cols - 1) of the stored matrices,
  // whatever the transpose flags. Both are read before either is set: A and
  // B may be one matrix (the square of an operator).
  double &ca = A(A.dim_[0] - 1, A.dim_[1] - 1);
  double &cb = B(B.dim_[0] - 1, B.dim_[1] - 1);
  double a = ca, b = cb;
  ca = 1.0;
  cb = 1.0;
  GeMM(A, B, ta, tb, alpha, beta);
  cb = b;
  ca = a;
  (*this)(A.dim_[0] - 1, B.dim_[1] - 1) = a * b;
  return *this;
}

MatrixD &MatrixD::MgMMi(MatrixD &A, char ta, char tb, double alpha, double beta) {
  MatrixDD copy(*this, 'N');
  return MgMM(copy, A, ta, tb, alpha, beta);
}

MatrixD &MatrixD::MgTiWT(const MatrixD &A, MatrixD &W, const MatrixD &B) {
  double &cw = W(W.dim_[0] - 1, W.dim_[1] - 1);
  double w = cw;
  cw = 1.0;
  MatrixDD AW(A.dim_[0], W.dim_[1]);
  AW.GeMM(A, W, 'N', 'N', 1.0, 0.0);
  cw = w;  // restored before the output is written: W may be this matrix
  GeMM(AW, B, 'N', 'N', 1.0, 0.0);
  (*this)(W.dim_[0] - 1, W.dim_[1] - 1) = w;
  return *this;
}

void MatrixD::GEMV(const double *x, double *y, double alpha, double beta) const {
  std::vector<double> copy;
  x = Unaliased(x, dim_[1], y, dim_[0], copy);
  gemv(CblasNoTrans, dim_[0], dim_[1], alpha, p_, LD(ld_), x, beta, y);
}

void MatrixD::GEMVT(const double *x, double *y, double alpha, double beta) const {
  std::vector<double> copy;
  x = Unaliased(x, dim_[0], y, dim_[1], copy);
  gemv(CblasTrans, dim_[0], dim_[1], alpha, p_, LD(ld_), x, beta, y);
}

int MatrixD::GeTRS(MatrixD &B, SolverData &sd, char trans) {
  int n = dim_[0];
  NX_MATRIXD_ASSERT(dim_[0] == dim_[1] && B.dim_[0] >= n);
  if (n == 0) return 0;
  // The pivots are normally sized by CreateForGeTRS; never let LAPACK write
  // past a workspace prepared for a smaller matrix.
  if (static_cast<int>(sd.ipiv_.size()) < n) sd.ipiv_.resize(n, 0);
  int info = getrf(n, n, p_, LD(ld_), sd.ipiv_.data());
  if (info > 0) return info;
  return LAPACKE_dgetrs_work(LAPACK_COL_MAJOR, trans == 'T' ? 'T' : 'N', n, B.dim_[1], p_,
                             LD(ld_), sd.ipiv_.data(), B.p_, LD(B.ld_));
}

MatrixD &MatrixD::SYEVR(double abstol, double *w, MatrixD &Z, SolverData &sd) {
  int n = dim_[0];
  NX_MATRIXD_ASSERT(dim_[0] == dim_[1] && Z.dim_[0] >= n && Z.dim_[1] >= n);
  if (n == 0) {
    sd.info_ = 0;
    return *this;
  }
  // The workspace comes from CreateForSYEVR; prepare it here when it was
  // made for a smaller matrix, rather than let LAPACK run past its end.
  if (sd.lwork_ < 26 * n || sd.liwork_ < 10 * n ||
      static_cast<int>(sd.work_.size()) < sd.lwork_ ||
      static_cast<int>(sd.iwork_.size()) < sd.liwork_ ||
      static_cast<int>(sd.isuppz_.size()) < 2 * n)
    sd.CreateForSYEVR(*this);
  int found = 0;
  sd.info_ = LAPACKE_dsyevr_work(LAPACK_COL_MAJOR, 'V', 'A', 'U', n, p_, LD(ld_), 0.0, 0.0, 0, 0,
                                 abstol, &found, w, Z.p_, LD(Z.ld_), sd.isuppz_.data(),
                                 sd.work_.data(), sd.lwork_, sd.iwork_.data(), sd.liwork_);
  return *this;
}

bool MatrixD::IsIdentityMatrix() const {
  for (int j = 0; j < dim_[1]; j++)
    for (int i = 0; i < dim_[0]; i++)
      if (!(std::fabs((*this)(i, j) - (i == j ? 1.0 : 0.0)) < kEqualTolerance)) return false;
  return true;
}

void MatrixD::Matrix2Cell(float *cell) const {
  NX_MATRIXD_ASSERT(dim_[0] >= 3 && dim_[1] >= 3);
  // G = M^T M: G(i, j) is the dot product of lattice vectors i and j.
  double mt[9], g[9];
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) mt[i + 3 * j] = (*this)(j, i);
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 3, 3, 3, 1.0, mt, 3, p_, LD(ld_), 0.0, g,
              3);
  // Lengths are stored as float and the angles divide by those rounded
  // lengths. A cosine pushed past +-1 by that rounding (a degenerate cell)
  // is clamped rather than turned into NaN.
  float a = static_cast<float>(std::sqrt(g[0]));
  float b = static_cast<float>(std::sqrt(g[4]));
  float c = static_cast<float>(std::sqrt(g[8]));
  auto angle = [](double cosine) {
    if (cosine > 1.0) cosine = 1.0;
    if (cosine < -1.0) cosine = -1.0;
    return static_cast<float>(std::acos(cosine) * kRadToDeg);
  };
  cell[0] = a;
  cell[1] = b;
  cell[2] = c;
  cell[3] = angle(g[7] / b / c);
  cell[4] = angle(g[6] / a / c);
  cell[5] = angle(g[3] / a / b);
}
