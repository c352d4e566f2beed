/*
 * Sizes the pivot and work arrays that LAPACK's LU solve, symmetric eigenvalue and singular value
 * routines need. For the last two it first makes a workspace query, which reports the best lengths
 * without solving anything, and then resizes the arrays to them.
 */
#include <lapacke.h>

#include <algorithm>
#include <cmath>

#include "base/MatrixD.h"

void SolverData::CreateForGeTRS(MatrixD &A) {
  ipiv_.resize(std::max(0, std::min(A.dim_[0], A.dim_[1])), 0);
}

void SolverData::CreateForSYEVR(MatrixD &A) {
  int n = A.dim_[0];
  int lda = A.ld_ > 0 ? A.ld_ : 1;
  // The query leaves w and z untouched, so z need not hold n by n elements.
  std::vector<double> w(n, 0.0), z(n, 0.0);
  const double abstol = 1e-6;
  // A length of -1 is what turns the dsyevr call into a query.
  lwork_ = -1;
  liwork_ = -1;
  isuppz_.resize(2 * A.dim_[1], 0);
  work_.resize(26 * A.dim_[1], 0.0);
  iwork_.resize(10 * A.dim_[1], 0);
  (void)A(0, 0);  // the matrix must have at least one row and one column
  int found = 0;
  LAPACKE_dsyevr_work(LAPACK_COL_MAJOR, 'V', 'A', 'U', n, A.p_, lda, 0.0, 0.0, 0, 0, abstol,
                      &found, w.data(), z.data(), lda, isuppz_.data(), work_.data(), lwork_,
                      iwork_.data(), liwork_);
  // The optimum comes back as a double in work_[0], hence the rounding.
  lwork_ = static_cast<int>(std::floor(work_[0] + 0.5));
  liwork_ = iwork_[0];
  work_.resize(std::max(lwork_, 1), 0.0);
  iwork_.resize(std::max(liwork_, 1), 0);
}

void SolverData::CreateForGeSDD(char jobz, MatrixD &A, double *s, MatrixD &U, MatrixD &VT) {
  int m = A.dim_[0], n = A.dim_[1];
  double optimum = 0.0;
  int idummy = 0;
  info_ = LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, jobz, m, n, A.p_, std::max(A.ld_, 1), s, U.p_,
                              std::max(U.ld_, 1), VT.p_, std::max(VT.ld_, 1), &optimum, -1,
                              &idummy);
  lwork_ = static_cast<int>(std::floor(optimum + 0.5));
  work_.resize(std::max(lwork_, 1), 0.0);
  // dgesdd needs 8 * min(m, n) integers whatever the double workspace.
  iwork_.resize(std::max(lwork_, 8 * std::max(1, std::min(m, n))), 0);
}
