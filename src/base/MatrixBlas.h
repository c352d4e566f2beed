// Private to the matrix sources: the BLAS and LAPACK routine of each element
// type behind one name, and the storage arithmetic the matrices share.
#pragma once

#include <cblas.h>
#include <lapacke.h>

#include <cstdint>
#include <vector>

namespace matrix_blas {

// BLAS and LAPACK reject a leading dimension below 1 even for empty blocks.
inline int LD(int ld) { return ld > 0 ? ld : 1; }

inline CBLAS_TRANSPOSE Flag(char t) { return t == 'T' ? CblasTrans : CblasNoTrans; }

// The elements a column-major rows x cols block with leading dimension ld
// spans; two blocks that share none of them cannot alias.
inline long Extent(int rows, int cols, int ld) {
  if (rows <= 0 || cols <= 0) return 0;
  return static_cast<long>(ld) * (cols - 1) + rows;
}

template <class M>
long Extent(const M &m) {
  return Extent(m.dim_[0], m.dim_[1], m.ld_);
}

template <class T>
bool Overlap(const T *a, long na, const T *b, long nb) {
  if (na <= 0 || nb <= 0) return false;
  std::uintptr_t a0 = reinterpret_cast<std::uintptr_t>(a);
  std::uintptr_t b0 = reinterpret_cast<std::uintptr_t>(b);
  return a0 < b0 + nb * sizeof(T) && b0 < a0 + na * sizeof(T);
}

// BLAS must not read x while it writes y: an in-place call (y == x, as in
// op.GEMV1(v, v)) reads from a copy of x.
template <class T>
const T *Unaliased(const T *x, int nx, const T *y, int ny, std::vector<T> &copy) {
  if (!Overlap(x, nx, y, ny)) return x;
  copy.assign(x, x + nx);
  return copy.data();
}

// ---- column-major BLAS and LAPACK, one name for both element types
inline void gemm(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, int M, int N, int K, double alpha,
                 const double *A, int lda, const double *B, int ldb, double beta, double *C,
                 int ldc) {
  cblas_dgemm(CblasColMajor, ta, tb, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}
inline void gemm(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, int M, int N, int K, float alpha,
                 const float *A, int lda, const float *B, int ldb, float beta, float *C,
                 int ldc) {
  cblas_sgemm(CblasColMajor, ta, tb, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}

inline void gemv(CBLAS_TRANSPOSE t, int M, int N, double alpha, const double *A, int lda,
                 const double *x, double beta, double *y) {
  cblas_dgemv(CblasColMajor, t, M, N, alpha, A, lda, x, 1, beta, y, 1);
}
inline void gemv(CBLAS_TRANSPOSE t, int M, int N, float alpha, const float *A, int lda,
                 const float *x, float beta, float *y) {
  cblas_sgemv(CblasColMajor, t, M, N, alpha, A, lda, x, 1, beta, y, 1);
}

inline void axpy(int n, double alpha, const double *x, double *y) {
  cblas_daxpy(n, alpha, x, 1, y, 1);
}
inline void axpy(int n, float alpha, const float *x, float *y) {
  cblas_saxpy(n, alpha, x, 1, y, 1);
}

inline int getrf(int m, int n, double *a, int lda, int *ipiv) {
  return LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, m, n, a, lda, ipiv);
}
inline int getrf(int m, int n, float *a, int lda, int *ipiv) {
  return LAPACKE_sgetrf_work(LAPACK_COL_MAJOR, m, n, a, lda, ipiv);
}

inline int getri(int n, double *a, int lda, const int *ipiv, double *work, int lwork) {
  return LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, a, lda, ipiv, work, lwork);
}
inline int getri(int n, float *a, int lda, const int *ipiv, float *work, int lwork) {
  return LAPACKE_sgetri_work(LAPACK_COL_MAJOR, n, a, lda, ipiv, work, lwork);
}

}  // namespace matrix_blas
