#include "base/MatrixF.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#define NX_MATRIXF_ASSERT(cond) NX_ASSERT_AT(cond, "src/base/MatrixF")

namespace {

inline int LD(int ld) { return ld > 0 ? ld : 1; }

inline CBLAS_TRANSPOSE Flag(char t) { return t == 'T' ? CblasTrans : CblasNoTrans; }

bool Overlap(const float *a, long na, const float *b, long nb) {
  if (na <= 0 || nb <= 0) return false;
  std::uintptr_t a0 = reinterpret_cast<std::uintptr_t>(a);
  std::uintptr_t b0 = reinterpret_cast<std::uintptr_t>(b);
  return a0 < b0 + nb * sizeof(float) && b0 < a0 + na * sizeof(float);
}

long Extent(int rows, int cols, int ld) {
  if (rows <= 0 || cols <= 0) return 0;
  return static_cast<long>(ld) * (cols - 1) + rows;
}

long Extent(const MatrixF &m) { return Extent(m.dim_[0], m.dim_[1], m.ld_); }

const float *Unaliased(const float *x, int nx, const float *y, int ny, std::vector<float> &copy) {
  if (!Overlap(x, nx, y, ny)) return x;
  copy.assign(x, x + nx);
  return copy.data();
}

}  // namespace

MatrixF::MatrixF(float *p, int rows, int cols, int ld) : p_(p), ld_(ld) {
  NX_MATRIXF_ASSERT(rows >= 0 && cols >= 0 && ld >= rows);
  dim_[0] = rows;
  dim_[1] = cols;
}

MatrixF::MatrixF(const MatrixF &a) : CloneableObj(a), p_(a.p_), ld_(a.ld_) {
  dim_[0] = a.dim_[0];
  dim_[1] = a.dim_[1];
}

MatrixF *MatrixF::Clone(unsigned) { return new MatrixDF(*this, 'N'); }

void MatrixF::Initialize() {
  for (int j = 0; j < dim_[1]; j++)
    for (int i = 0; i < dim_[0]; i++) (*this)(i, j) = 0.0f;
  int n = std::min(dim_[0], dim_[1]);
  for (int i = 0; i < n; i++) (*this)(i, i) = 1.0f;
}

void MatrixF::Initialize(const float *src, int r, int c, int ld, char mode, float scale) {
  if (mode != 'N' && mode != 'I' && mode != 'T') NX_MATRIXF_ASSERT(0);
  std::vector<float> copy;
  long n = Extent(r, c, ld);
  if (Overlap(src, n, p_, Extent(*this))) {
    copy.assign(src, src + n);
    src = copy.data();
  }
  if (mode == 'T') {
    int ni = std::min(dim_[0], c), nj = std::min(dim_[1], r);
    for (int j = 0; j < nj; j++)
      for (int i = 0; i < ni; i++) (*this)(i, j) = scale * src[j + static_cast<long>(i) * ld];
    return;
  }
  int ni = std::min(dim_[0], r), nj = std::min(dim_[1], c);
  for (int j = 0; j < nj; j++)
    for (int i = 0; i < ni; i++) (*this)(i, j) = scale * src[i + static_cast<long>(j) * ld];
  if (mode == 'I') Inverse();
}

MatrixF &MatrixF::GeMM(const MatrixF &A, const MatrixF &B, char ta, char tb, float alpha,
                       float beta) {
  int M = ta == 'T' ? A.dim_[1] : A.dim_[0];
  int K = ta == 'T' ? A.dim_[0] : A.dim_[1];
  int N = tb == 'T' ? B.dim_[0] : B.dim_[1];
  int KB = tb == 'T' ? B.dim_[1] : B.dim_[0];
  NX_MATRIXF_ASSERT(KB >= K && dim_[0] >= M && dim_[1] >= N);
  if (M == 0 || N == 0) return *this;
  long nc = Extent(*this);
  if (Overlap(p_, nc, A.p_, Extent(A)) || Overlap(p_, nc, B.p_, Extent(B))) {
    MatrixDF C(*this, 'N');
    C.GeMM(A, B, ta, tb, alpha, beta);
    Initialize(C.p_, C.dim_[0], C.dim_[1], C.ld_, 'N', 1.0f);
    return *this;
  }
  cblas_sgemm(CblasColMajor, Flag(ta), Flag(tb), M, N, K, alpha, A.p_, LD(A.ld_), B.p_,
              LD(B.ld_), beta, p_, LD(ld_));
  return *this;
}

MatrixF &MatrixF::GeMM(const float *A, const float *B, int M, int N, int K, char ta, char tb,
                       float alpha, float beta) {
  NX_MATRIXF_ASSERT(M >= 0 && N >= 0 && K >= 0 && (ta == 'T' || K >= M) &&
                    (tb == 'T' || N >= K));
  NX_MATRIXF_ASSERT(dim_[0] >= M && dim_[1] >= N);
  if (M == 0 || N == 0) return *this;
  long na = ta == 'T' ? Extent(K, M, K) : Extent(M, K, K);
  long nb = tb == 'T' ? Extent(N, K, N) : Extent(K, N, N);
  long nc = Extent(*this);
  if (Overlap(p_, nc, A, na) || Overlap(p_, nc, B, nb)) {
    MatrixDF C(*this, 'N');
    C.GeMM(A, B, M, N, K, ta, tb, alpha, beta);
    Initialize(C.p_, C.dim_[0], C.dim_[1], C.ld_, 'N', 1.0f);
    return *this;
  }
  cblas_sgemm(CblasColMajor, Flag(ta), Flag(tb), M, N, K, alpha, A, LD(K), B, LD(N), beta, p_,
              LD(ld_));
  return *this;
}

void MatrixF::GEMV(const float *x, float *y, int n, int m, double alpha, double beta) const {
  // The block must lie inside the matrix.
  NX_MATRIXF_ASSERT(n >= 0 && m >= 0 && n <= dim_[1] && m <= dim_[0]);
  std::vector<float> copy;
  x = Unaliased(x, n, y, m, copy);
  cblas_sgemv(CblasColMajor, CblasNoTrans, m, n, static_cast<float>(alpha), p_, LD(ld_), x, 1,
              static_cast<float>(beta), y, 1);
}

void MatrixF::GEMV1(const float *x, float *y, float alpha, float beta) const {
  int n = dim_[1] - 1;
  NX_MATRIXF_ASSERT(n >= 0 && dim_[0] >= n);
  std::vector<float> copy;
  x = Unaliased(x, n, y, n, copy);
  cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, alpha, p_, LD(ld_), x, 1, beta, y, 1);
  cblas_saxpy(n, alpha, p_ + static_cast<long>(n) * ld_, 1, y, 1);
}

double MatrixF::Determinant() const {
  int m = dim_[0], n = dim_[1];
  int k = std::min(m, n);
  if (k <= 0) return 1.0;
  MatrixDF lu(*this, 'N');
  std::vector<int> ipiv(k);
  LAPACKE_sgetrf_work(LAPACK_COL_MAJOR, m, n, lu.p_, LD(lu.ld_), ipiv.data());
  double det = 1.0;
  for (int i = 0; i < k; i++) {
    det *= lu(i, i);
    if (ipiv[i] != i + 1) det = -det;
  }
  return det;
}

MatrixF &MatrixF::Inverse(int *info) {
  NX_MATRIXF_ASSERT(dim_[0] == dim_[1]);
  int n = dim_[0];
  if (info) *info = 0;
  if (n == 0) return *this;
  std::vector<int> ipiv(n);
  std::vector<float> work((n + 1) & ~1);
  int st = LAPACKE_sgetrf_work(LAPACK_COL_MAJOR, n, n, p_, LD(ld_), ipiv.data());
  int st2 = LAPACKE_sgetri_work(LAPACK_COL_MAJOR, n, p_, LD(ld_), ipiv.data(), work.data(),
                                static_cast<int>(work.size()));
  if (info) *info = st != 0 ? st : st2;
  return *this;
}

MatrixF &MatrixF::Transpose() {
  int r = dim_[0], c = dim_[1];
  if (r == c) {
    for (int j = 0; j < c; j++)
      for (int i = j + 1; i < r; i++) std::swap(p_[i + static_cast<long>(j) * ld_],
                                                p_[j + static_cast<long>(i) * ld_]);
    return *this;
  }
  NX_MATRIXF_ASSERT(ld_ == dim_[0]);
  std::vector<float> old(p_, p_ + static_cast<long>(r) * c);
  dim_[0] = c;
  dim_[1] = r;
  ld_ = c;
  for (int j = 0; j < r; j++)
    for (int i = 0; i < c; i++) (*this)(i, j) = old[j + static_cast<long>(i) * r];
  return *this;
}

bool MatrixF::IsEqualTo(const MatrixF &b) const {
  if (dim_[0] != b.dim_[0] || dim_[1] != b.dim_[1]) return false;
  const float tol = 1.1920928955078125e-7f;
  for (int j = 0; j < dim_[1]; j++)
    for (int i = 0; i < dim_[0]; i++)
      if (!(std::fabs((*this)(i, j) - b(i, j)) < tol)) return false;
  return true;
}
