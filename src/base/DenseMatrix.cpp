// The shared bodies of MatrixD / MatrixF and of their owning forms MatrixDD /
// MatrixDF, instantiated here for double and float.
#include "base/DenseMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "MatrixBlas.h"
#include "base/MatrixD.h"
#include "base/MatrixF.h"

using namespace matrix_blas;

#define NX_MATRIX_ASSERT(cond) NX_ASSERT_AT(cond, MatrixTraits<T>::kSource)

template <class T, class Self>
DenseMatrix<T, Self>::DenseMatrix(T *p, int rows, int cols, int ld) : p_(p), ld_(ld) {
  NX_MATRIX_ASSERT(rows >= 0 && cols >= 0 && ld >= rows);
  dim_[0] = rows;
  dim_[1] = cols;
}

template <class T, class Self>
DenseMatrix<T, Self>::DenseMatrix(const DenseMatrix &a) : CloneableObj(a), p_(a.p_), ld_(a.ld_) {
  dim_[0] = a.dim_[0];
  dim_[1] = a.dim_[1];
}

template <class T, class Self>
void DenseMatrix<T, Self>::Initialize() {
  for (int j = 0; j < dim_[1]; j++)
    for (int i = 0; i < dim_[0]; i++) (*this)(i, j) = T(0);
  int n = std::min(dim_[0], dim_[1]);
  for (int i = 0; i < n; i++) (*this)(i, i) = T(1);
}

template <class T, class Self>
void DenseMatrix<T, Self>::Initialize(const T *src, int r, int c, int ld, char mode, T scale) {
  if (mode != 'N' && mode != 'I' && mode != 'T') NX_MATRIX_ASSERT(0);
  // A source inside this matrix's own storage (a transposed copy of itself)
  // would be overwritten while it is read: read it from a copy.
  std::vector<T> copy;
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

template <class T, class Self>
Self &DenseMatrix<T, Self>::GeMM(const Self &A, const Self &B, char ta, char tb, T alpha,
                                 T beta) {
  int M = ta == 'T' ? A.dim_[1] : A.dim_[0];
  int K = ta == 'T' ? A.dim_[0] : A.dim_[1];
  int N = tb == 'T' ? B.dim_[0] : B.dim_[1];
  int KB = tb == 'T' ? B.dim_[1] : B.dim_[0];
  // BLAS trusts the sizes: an output or a factor too small for the product
  // would be written or read beyond its storage.
  NX_MATRIX_ASSERT(KB >= K && dim_[0] >= M && dim_[1] >= N);
  if (M == 0 || N == 0) return self();
  long nc = Extent(*this);
  if (Overlap(p_, nc, A.p_, Extent(A)) || Overlap(p_, nc, B.p_, Extent(B))) {
    typename MatrixTraits<T>::Owned C(self(), 'N');
    C.GeMM(A, B, ta, tb, alpha, beta);
    Initialize(C.p_, C.dim_[0], C.dim_[1], C.ld_, 'N', T(1));
    return self();
  }
  gemm(Flag(ta), Flag(tb), M, N, K, alpha, A.p_, LD(A.ld_), B.p_, LD(B.ld_), beta, p_, LD(ld_));
  return self();
}

template <class T, class Self>
Self &DenseMatrix<T, Self>::GeMM(const T *A, const T *B, int M, int N, int K, char ta, char tb,
                                 T alpha, T beta) {
  // A is stored with leading dimension K and B with N. Untransposed, that
  // is only a valid layout when K >= M (for A) and N >= K (for B).
  NX_MATRIX_ASSERT(M >= 0 && N >= 0 && K >= 0 && (ta == 'T' || K >= M) &&
                   (tb == 'T' || N >= K));
  NX_MATRIX_ASSERT(dim_[0] >= M && dim_[1] >= N);
  if (M == 0 || N == 0) return self();
  long na = ta == 'T' ? Extent(K, M, K) : Extent(M, K, K);
  long nb = tb == 'T' ? Extent(N, K, N) : Extent(K, N, N);
  long nc = Extent(*this);
  if (Overlap(p_, nc, A, na) || Overlap(p_, nc, B, nb)) {
    typename MatrixTraits<T>::Owned C(self(), 'N');
    C.GeMM(A, B, M, N, K, ta, tb, alpha, beta);
    Initialize(C.p_, C.dim_[0], C.dim_[1], C.ld_, 'N', T(1));
    return self();
  }
  gemm(Flag(ta), Flag(tb), M, N, K, alpha, A, LD(K), B, LD(N), beta, p_, LD(ld_));
  return self();
}

template <class T, class Self>
void DenseMatrix<T, Self>::GEMV1(const T *x, T *y, T alpha, T beta) const {
  int n = dim_[1] - 1;
  NX_MATRIX_ASSERT(n >= 0 && dim_[0] >= n);
  std::vector<T> copy;
  x = Unaliased(x, n, y, n, copy);
  gemv(CblasNoTrans, n, n, alpha, p_, LD(ld_), x, beta, y);
  axpy(n, alpha, p_ + static_cast<long>(n) * ld_, y);
}

template <class T, class Self>
double DenseMatrix<T, Self>::Determinant() const {
  int m = dim_[0], n = dim_[1];
  int k = std::min(m, n);
  if (k <= 0) return 1.0;  // the empty product
  typename MatrixTraits<T>::Owned lu(self(), 'N');
  std::vector<int> ipiv(k);
  getrf(m, n, lu.p_, LD(lu.ld_), ipiv.data());
  double det = 1.0;
  for (int i = 0; i < k; i++) {
    det *= lu(i, i);
    if (ipiv[i] != i + 1) det = -det;  // each row swap flips the sign
  }
  return det;
}

template <class T, class Self>
Self &DenseMatrix<T, Self>::Inverse(int *info) {
  NX_MATRIX_ASSERT(dim_[0] == dim_[1]);
  int n = dim_[0];
  if (info) *info = 0;
  if (n == 0) return self();
  std::vector<int> ipiv(n);
  std::vector<T> work((n + 1) & ~1);  // n rounded up to even
  int st = getrf(n, n, p_, LD(ld_), ipiv.data());
  // getri stops by itself on an exactly singular factor and leaves it.
  int st2 = getri(n, p_, LD(ld_), ipiv.data(), work.data(), static_cast<int>(work.size()));
  if (info) *info = st != 0 ? st : st2;
  return self();
}

template <class T, class Self>
Self &DenseMatrix<T, Self>::Transpose() {
  int r = dim_[0], c = dim_[1];
  if (r == c) {
    // Square (also a block of a larger array): swap within its own elements,
    // keeping the leading dimension.
    for (int j = 0; j < c; j++)
      for (int i = j + 1; i < r; i++) std::swap(p_[i + static_cast<long>(j) * ld_],
                                                p_[j + static_cast<long>(i) * ld_]);
    return self();
  }
  // A non-square block with gaps between its columns would spill into the
  // neighbouring elements of its parent once reshaped.
  NX_MATRIX_ASSERT(ld_ == dim_[0]);
  std::vector<T> old(p_, p_ + static_cast<long>(r) * c);
  dim_[0] = c;
  dim_[1] = r;
  ld_ = c;
  for (int j = 0; j < r; j++)
    for (int i = 0; i < c; i++) (*this)(i, j) = old[j + static_cast<long>(i) * r];
  return self();
}

template <class T, class Self>
bool DenseMatrix<T, Self>::IsEqualTo(const Self &b) const {
  if (dim_[0] != b.dim_[0] || dim_[1] != b.dim_[1]) return false;
  const T tol = static_cast<T>(kEqualTolerance);  // 2^-23, exact in float too
  for (int j = 0; j < dim_[1]; j++)
    for (int i = 0; i < dim_[0]; i++)
      if (!(std::fabs((*this)(i, j) - b(i, j)) < tol)) return false;
  return true;
}

// ---- the owning form

template <class Base, class Self>
void OwnedMatrix<Base, Self>::Allocate(int r, int c) {
  NX_ASSERT_AT(r >= 0 && c >= 0, MatrixTraits<T>::kSource);
  long n = static_cast<long>(r) * c;
  this->p_ = n > 0 ? new T[n] : nullptr;
  this->dim_[0] = r;
  this->dim_[1] = c;
  this->ld_ = r;
}

template <class Base, class Self>
OwnedMatrix<Base, Self>::OwnedMatrix(const T *src, int r, int c, int ld, char mode) {
  if (mode == 'T')
    Allocate(c, r);
  else
    Allocate(r, c);
  this->Initialize(src, r, c, ld, mode, T(1));
}

template <class Base, class Self>
void OwnedMatrix<Base, Self>::SwapStorage(OwnedMatrix &other) {
  std::swap(this->p_, other.p_);
  std::swap(this->dim_, other.dim_);
  std::swap(this->ld_, other.ld_);
}

template <class Base, class Self>
Self &OwnedMatrix<Base, Self>::operator=(const Base &a) {
  if (&a != this) {
    OwnedMatrix copy(a, 'N');
    SwapStorage(copy);
  }
  return static_cast<Self &>(*this);
}

template <class Base, class Self>
void OwnedMatrix<Base, Self>::Resize(int r, int c) {
  if (r == this->dim_[0] && c == this->dim_[1]) return;
  delete[] this->p_;
  this->p_ = nullptr;
  Allocate(r, c);
}

template class DenseMatrix<double, MatrixD>;
template class DenseMatrix<float, MatrixF>;
template class OwnedMatrix<MatrixD, MatrixDD>;
template class OwnedMatrix<MatrixF, MatrixDF>;
