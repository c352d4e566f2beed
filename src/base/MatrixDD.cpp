#include <algorithm>
#include <utility>

#include "base/MatrixD.h"

#define NX_MATRIXD_ASSERT(cond) NX_ASSERT_AT(cond, "src/base/MatrixD")

void MatrixDD::Allocate(int r, int c) {
  NX_MATRIXD_ASSERT(r >= 0 && c >= 0);
  long n = static_cast<long>(r) * c;
  p_ = n > 0 ? new double[n] : nullptr;
  dim_[0] = r;
  dim_[1] = c;
  ld_ = r;
}

MatrixDD::MatrixDD(int r, int c) { Allocate(r, c); }

MatrixDD::MatrixDD(const double *src, int r, int c, int ld, char mode) {
  if (mode == 'T')
    Allocate(c, r);
  else
    Allocate(r, c);
  Initialize(src, r, c, ld, mode, 1.0);
}

MatrixDD::MatrixDD(const MatrixD &a, char mode)
    : MatrixDD(a.p_, a.dim_[0], a.dim_[1], a.ld_, mode) {}

MatrixDD::MatrixDD(const MatrixDD &a) : MatrixDD(a.p_, a.dim_[0], a.dim_[1], a.ld_, 'N') {}

MatrixDD &MatrixDD::operator=(const MatrixD &a) {
  if (&a == this) return *this;
  // Built aside first: `a` may be a view into this matrix's own array.
  MatrixDD copy(a, 'N');
  std::swap(p_, copy.p_);
  std::swap(dim_, copy.dim_);
  std::swap(ld_, copy.ld_);
  return *this;
}

MatrixDD &MatrixDD::operator=(const MatrixDD &a) {
  return operator=(static_cast<const MatrixD &>(a));
}

MatrixDD::~MatrixDD() { delete[] p_; }

void MatrixDD::Resize(int r, int c) {
  if (r == dim_[0] && c == dim_[1]) return;
  delete[] p_;
  p_ = nullptr;
  Allocate(r, c);
}

void MatrixDD::KroneckerProduct(MatrixD &A, MatrixD &B) {
  int ar = A.dim_[0], ac = A.dim_[1], br = B.dim_[0], bc = B.dim_[1];
  // Filled aside and swapped in: A or B may be this matrix.
  MatrixDD K(br * ar, bc * ac);
  for (int i = 0; i < bc; i++)
    for (int k = 0; k < br; k++) {
      double s = B(k, i);
      for (int jj = 0; jj < ac; jj++)
        for (int ii = 0; ii < ar; ii++) K(k * ar + ii, i * ac + jj) = s * A(ii, jj);
    }
  std::swap(p_, K.p_);
  std::swap(dim_, K.dim_);
  std::swap(ld_, K.ld_);
}
