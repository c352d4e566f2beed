#include "base/MatrixD.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/Vec3.h"

#define NX_MATRIXD_ASSERT(cond) NX_ASSERT_AT(cond, "src/base/MatrixD")

namespace {

// BLAS and LAPACK reject a leading dimension below 1 even for empty blocks.
inline int LD(int ld) { return ld > 0 ? ld : 1; }

inline CBLAS_TRANSPOSE Flag(char t) { return t == 'T' ? CblasTrans : CblasNoTrans; }

// The doubles a column-major rows x cols block with leading dimension ld
// spans; two blocks that share none of them cannot alias.
bool Overlap(const double *a, long na, const double *b, long nb) {
  if (na <= 0 || nb <= 0) return false;
  std::uintptr_t a0 = reinterpret_cast<std::uintptr_t>(a);
  std::uintptr_t b0 = reinterpret_cast<std::uintptr_t>(b);
  return a0 < b0 + nb * sizeof(double) && b0 < a0 + na * sizeof(double);
}

long Extent(int rows, int cols, int ld) {
  if (rows <= 0 || cols <= 0) return 0;
  return static_cast<long>(ld) * (cols - 1) + rows;
}

long Extent(const MatrixD &m) { return Extent(m.dim_[0], m.dim_[1], m.ld_); }

}  // namespace

MatrixD::MatrixD(double *p, int rows, int cols, int ld) : p_(p), ld_(ld) {
  NX_MATRIXD_ASSERT(rows >= 0 && cols >= 0 && ld >= rows);
  dim_[0] = rows;
  dim_[1] = cols;
}

MatrixD::MatrixD(const MatrixD &a) : CloneableObj(a), p_(a.p_), ld_(a.ld_) {
  dim_[0] = a.dim_[0];
  dim_[1] = a.dim_[1];
}

MatrixD *MatrixD::Clone(unsigned) { return new MatrixDD(*this, 'N'); }

void MatrixD::Initialize() {
  for (int j = 0; j < dim_[1]; j++)
    for (int i = 0; i < dim_[0]; i++) (*this)(i, j) = 0.0;
  int n = std::min(dim_[0], dim_[1]);
  for (int i = 0; i < n; i++) (*this)(i, i) = 1.0;
}

void MatrixD::Initialize(const double *src, int r, int c, int ld, char mode, double scale) {
  if (mode != 'N' && mode != 'I' && mode != 'T') NX_MATRIXD_ASSERT(0);
  // A source inside this matrix's own storage (a transposed copy of itself)
  // would be overwritten while it is read: read it from a copy.
  std::vector<double> copy;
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

MatrixD &MatrixD::GeMM(const MatrixD &A, const MatrixD &B, char ta, char tb, double alpha,
                       double beta) {
  int M = ta == 'T' ? A.dim_[1] : A.dim_[0];
  int K = ta == 'T' ? A.dim_[0] : A.dim_[1];
  int N = tb == 'T' ? B.dim_[0] : B.dim_[1];
  int KB = tb == 'T' ? B.dim_[1] : B.dim_[0];
  // BLAS trusts the sizes: an output or a factor too small for the product
  // would be written or read beyond its storage.
  NX_MATRIXD_ASSERT(KB >= K && dim_[0] >= M && dim_[1] >= N);
  if (M == 0 || N == 0) return *this;
  long nc = Extent(*this);
  if (Overlap(p_, nc, A.p_, Extent(A)) || Overlap(p_, nc, B.p_, Extent(B))) {
    // The output aliases a factor (A = A * B and the like): BLAS would read
    // elements it has already overwritten, so work on a copy of C.
    MatrixDD C(*this, 'N');
    C.GeMM(A, B, ta, tb, alpha, beta);
    Initialize(C.p_, C.dim_[0], C.dim_[1], C.ld_, 'N', 1.0);
    return *this;
  }
  cblas_dgemm(CblasColMajor, Flag(ta), Flag(tb), M, N, K, alpha, A.p_, LD(A.ld_), B.p_,
              LD(B.ld_), beta, p_, LD(ld_));
  return *this;
}

MatrixD &MatrixD::GeMM(const double *A, const double *B, int M, int N, int K, char ta, char tb,
                       double alpha, double beta) {
  // A is stored with leading dimension K and B with N. Untransposed, that
  // is only a valid layout when K >= M (for A) and N >= K (for B).
  NX_MATRIXD_ASSERT(M >= 0 && N >= 0 && K >= 0 && (ta == 'T' || K >= M) &&
                    (tb == 'T' || N >= K));
  NX_MATRIXD_ASSERT(dim_[0] >= M && dim_[1] >= N);
  if (M == 0 || N == 0) return *this;
  long na = ta == 'T' ? Extent(K, M, K) : Extent(M, K, K);
  long nb = tb == 'T' ? Extent(N, K, N) : Extent(K, N, N);
  long nc = Extent(*this);
  if (Overlap(p_, nc, A, na) || Overlap(p_, nc, B, nb)) {
    MatrixDD C(*this, 'N');
    C.GeMM(A, B, M, N, K, ta, tb, alpha, beta);
    Initialize(C.p_, C.dim_[0], C.dim_[1], C.ld_, 'N', 1.0);
    return *this;
  }
  cblas_dgemm(CblasColMajor, Flag(ta), Flag(tb), M, N, K, alpha, A, LD(K), B, LD(N), beta, p_,
              LD(ld_));
  return *this;
}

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

namespace {

// BLAS must not read x while it writes y: an in-place call (y == x, as in
// op.GEMV1(v, v)) reads from a copy of x.
const double *Unaliased(const double *x, int nx, const double *y, int ny,
                        std::vector<double> &copy) {
  if (!Overlap(x, nx, y, ny)) return x;
  copy.assign(x, x + nx);
  return copy.data();
}

}  // namespace

void MatrixD::GEMV(const double *x, double *y, double alpha, double beta) const {
  std::vector<double> copy;
  x = Unaliased(x, dim_[1], y, dim_[0], copy);
  cblas_dgemv(CblasColMajor, CblasNoTrans, dim_[0], dim_[1], alpha, p_, LD(ld_), x, 1, beta, y,
              1);
}

void MatrixD::GEMVT(const double *x, double *y, double alpha, double beta) const {
  std::vector<double> copy;
  x = Unaliased(x, dim_[0], y, dim_[1], copy);
  cblas_dgemv(CblasColMajor, CblasTrans, dim_[0], dim_[1], alpha, p_, LD(ld_), x, 1, beta, y, 1);
}

void MatrixD::GEMV1(const double *x, double *y, double alpha, double beta) const {
  int n = dim_[1] - 1;
  NX_MATRIXD_ASSERT(n >= 0 && dim_[0] >= n);
  std::vector<double> copy;
  x = Unaliased(x, n, y, n, copy);
  cblas_dgemv(CblasColMajor, CblasNoTrans, n, n, alpha, p_, LD(ld_), x, 1, beta, y, 1);
  cblas_daxpy(n, alpha, p_ + static_cast<long>(n) * ld_, 1, y, 1);
}

int MatrixD::GeTRS(MatrixD &B, SolverData &sd, char trans) {
  int n = dim_[0];
  NX_MATRIXD_ASSERT(dim_[0] == dim_[1] && B.dim_[0] >= n);
  if (n == 0) return 0;
  // The pivots are normally sized by CreateForGeTRS; never let LAPACK write
  // past a workspace prepared for a smaller matrix.
  if (static_cast<int>(sd.ipiv_.size()) < n) sd.ipiv_.resize(n, 0);
  int info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, p_, LD(ld_), sd.ipiv_.data());
  if (info > 0) return info;
  return LAPACKE_dgetrs_work(LAPACK_COL_MAJOR, trans == 'T' ? 'T' : 'N', n, B.dim_[1], p_,
                             LD(ld_), sd.ipiv_.data(), B.p_, LD(B.ld_));
}

double MatrixD::Determinant() const {
  int m = dim_[0], n = dim_[1];
  int k = std::min(m, n);
  if (k <= 0) return 1.0;  // the empty product
  MatrixDD lu(*this, 'N');
  std::vector<int> ipiv(k);
  LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, m, n, lu.p_, LD(lu.ld_), ipiv.data());
  double det = 1.0;
  for (int i = 0; i < k; i++) {
    det *= lu(i, i);
    if (ipiv[i] != i + 1) det = -det;  // each row swap flips the sign
  }
  return det;
}

MatrixD &MatrixD::Inverse(int *info) {
  NX_MATRIXD_ASSERT(dim_[0] == dim_[1]);
  int n = dim_[0];
  if (info) *info = 0;
  if (n == 0) return *this;
  std::vector<int> ipiv(n);
  std::vector<double> work((n + 1) & ~1);  // n rounded up to even
  int st = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, p_, LD(ld_), ipiv.data());
  // dgetri stops by itself on an exactly singular factor and leaves it.
  int st2 = LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, p_, LD(ld_), ipiv.data(), work.data(),
                                static_cast<int>(work.size()));
  if (info) *info = st != 0 ? st : st2;
  return *this;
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

MatrixD &MatrixD::Transpose() {
  int r = dim_[0], c = dim_[1];
  if (r == c) {
    // Square (also a block of a larger array): swap within its own elements,
    // keeping the leading dimension.
    for (int j = 0; j < c; j++)
      for (int i = j + 1; i < r; i++) std::swap(p_[i + static_cast<long>(j) * ld_],
                                                p_[j + static_cast<long>(i) * ld_]);
    return *this;
  }
  // A non-square block with gaps between its columns would spill into the
  // neighbouring elements of its parent once reshaped.
  NX_MATRIXD_ASSERT(ld_ == dim_[0]);
  std::vector<double> old(p_, p_ + static_cast<long>(r) * c);
  dim_[0] = c;
  dim_[1] = r;
  ld_ = c;
  for (int j = 0; j < r; j++)
    for (int i = 0; i < c; i++) (*this)(i, j) = old[j + static_cast<long>(i) * r];
  return *this;
}

bool MatrixD::IsEqualTo(const MatrixD &b) const {
  if (dim_[0] != b.dim_[0] || dim_[1] != b.dim_[1]) return false;
  for (int j = 0; j < dim_[1]; j++)
    for (int i = 0; i < dim_[0]; i++)
      if (!(std::fabs((*this)(i, j) - b(i, j)) < kEqualTolerance)) return false;
  return true;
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
    return static_cast<float>(std::acos(cosine) * 180.0 / kPi);
  };
  cell[0] = a;
  cell[1] = b;
  cell[2] = c;
  cell[3] = angle(g[7] / b / c);
  cell[4] = angle(g[6] / a / c);
  cell[5] = angle(g[3] / a / b);
}
