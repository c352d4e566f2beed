#include <utility>

#include "base/MatrixD.h"
#include "base/MatrixF.h"

#define NX_MATRIXF_ASSERT(cond) NX_ASSERT_AT(cond, "src/base/MatrixF")

void MatrixDF::Allocate(int r, int c) {
  NX_MATRIXF_ASSERT(r >= 0 && c >= 0);
  long n = static_cast<long>(r) * c;
  p_ = n > 0 ? new float[n] : nullptr;
  dim_[0] = r;
  dim_[1] = c;
  ld_ = r;
}

MatrixDF::MatrixDF(int r, int c) { Allocate(r, c); }

MatrixDF::MatrixDF(const float *src, int r, int c, int ld, char mode) {
  if (mode == 'T')
    Allocate(c, r);
  else
    Allocate(r, c);
  Initialize(src, r, c, ld, mode, 1.0f);
}

MatrixDF::MatrixDF(const MatrixF &a, char mode)
    : MatrixDF(a.p_, a.dim_[0], a.dim_[1], a.ld_, mode) {}

MatrixDF::MatrixDF(const MatrixDF &a) : MatrixDF(a.p_, a.dim_[0], a.dim_[1], a.ld_, 'N') {}

MatrixDF::MatrixDF(const MatrixD &a) {
  Allocate(a.dim_[0], a.dim_[1]);
  Initialize(a);
}

MatrixDF &MatrixDF::operator=(const MatrixF &a) {
  if (&a == this) return *this;
  MatrixDF copy(a, 'N');
  std::swap(p_, copy.p_);
  std::swap(dim_, copy.dim_);
  std::swap(ld_, copy.ld_);
  return *this;
}

MatrixDF &MatrixDF::operator=(const MatrixDF &a) {
  return operator=(static_cast<const MatrixF &>(a));
}

MatrixDF::~MatrixDF() { delete[] p_; }

void MatrixDF::Initialize(const MatrixD &a) {
  if (dim_[0] != a.dim_[0] || dim_[1] != a.dim_[1]) {
    delete[] p_;
    p_ = nullptr;
    Allocate(a.dim_[0], a.dim_[1]);
  }
  for (int j = 0; j < dim_[1]; j++)
    for (int i = 0; i < dim_[0]; i++) (*this)(i, j) = static_cast<float>(a(i, j));
}
