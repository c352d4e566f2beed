// The one implementation behind the dense matrices of both precisions:
// MatrixD / MatrixDD (double) and MatrixF / MatrixDF (float), see MatrixD.h
// and MatrixF.h.
//
// DenseMatrix<T, Self> is a column-major header (pointer, rows, columns,
// leading dimension) over storage it may or may not own; element (i, j) lives
// at p_[i + j * ld_]. Self is the named class built on it (MatrixD or
// MatrixF), so that every operation takes and returns that class. The BLAS
// and LAPACK routine of the element type (dgemm or sgemm, dgetrf or sgetrf,
// ...) is chosen in DenseMatrix.cpp, which also instantiates both classes.
//
// OwnedMatrix<Base, Self> adds the owning, compact form (ld_ == rows) to a
// named class: MatrixDD over MatrixD, MatrixDF over MatrixF.
#pragma once

#include "base/Assert.h"
#include "base/Object.h"

class MatrixD;
class MatrixDD;
class MatrixF;
class MatrixDF;

// Per element type: the owning class, and the names that consistency checks
// report (the header of the interface, and its source).
template <class T>
struct MatrixTraits;
template <>
struct MatrixTraits<double> {
  using Owned = MatrixDD;
  static constexpr const char *kInterface = "include/base/MatrixD";
  static constexpr const char *kSource = "src/base/MatrixD";
};
template <>
struct MatrixTraits<float> {
  using Owned = MatrixDF;
  static constexpr const char *kInterface = "include/base/MatrixF";
  static constexpr const char *kSource = "src/base/MatrixF";
};

template <class T, class Self>
class DenseMatrix : public CloneableObj {
 public:
  using Element = T;

  // A view of a rows x cols column-major block at p with leading dimension
  // ld (at least rows); nothing is copied or freed.
  DenseMatrix(T *p, int rows, int cols, int ld);
  // A second view on the same storage.
  DenseMatrix(const DenseMatrix &a);
  // Assigning one header to another would alias or leak storage; the owning
  // and fixed-size classes copy values instead.
  DenseMatrix &operator=(const DenseMatrix &) = delete;
  ~DenseMatrix() override {}

  T &operator()(int i, int j) {
    NX_ASSERT_AT(i<dim_[0] && i>=0 && j<dim_[1] && j>=0, MatrixTraits<T>::kInterface);
    return p_[i + j * ld_];
  }
  T operator()(int i, int j) const {
    NX_ASSERT_AT(i<dim_[0] && i>=0 && j<dim_[1] && j>=0, MatrixTraits<T>::kInterface);
    return p_[i + j * ld_];
  }
  int Dim(int k) const { return dim_[k]; }

  // ---- filling
  // Identity: 0 everywhere, 1 at (i, i) for i below min(rows, cols).
  void Initialize();
  // Fills the overlap of this matrix and the r x c column-major source
  // (leading dimension ld), never changing this matrix's size:
  //  'N' element (i, j) = scale * src(i, j);
  //  'I' the same, then Inverse() (the inverse of scale times the source);
  //  'T' element (i, j) = scale * src(j, i).
  // Any other mode is a programming error. A source that overlaps this
  // matrix's own storage is read from a copy.
  void Initialize(const T *src, int r, int c, int ld, char mode, T scale = 1);

  // ---- products. This matrix is the output C and must be large enough for
  // the result; its size is not changed. Each returns *this. An output that
  // shares storage with a factor (A = A * B and the like) is computed in a
  // copy first, since BLAS would read elements it has already overwritten.
  // C = alpha * op(A) * op(B) + beta * C, op(X) = X^T when the flag is 'T'.
  Self &GeMM(const Self &A, const Self &B, char ta = 'N', char tb = 'N', T alpha = 1,
             T beta = 0);
  // The same over plain arrays, A with leading dimension K and B with N: with
  // ta = tb = 'T' this multiplies two row-major arrays (A M x K, B K x N).
  Self &GeMM(const T *A, const T *B, int M, int N, int K, char ta, char tb, T alpha = 1,
             T beta = 0);
  // Affine application of an n-column homogeneous matrix to n-1 coordinates:
  // y = alpha * (R * x + t) + beta * y, R the leading (n-1) x (n-1) block, t
  // the first n-1 entries of the last column; the last row is not used. x may
  // be y.
  void GEMV1(const T *x, T *y, T alpha = 1, T beta = 0) const;

  // ---- decompositions (LAPACK)
  // LU of a scratch copy, accumulated in double; 0 for a singular matrix.
  double Determinant() const;
  // In-place inverse (getrf, getri). The matrix must be square. An exactly
  // singular matrix is left holding its LU factors; pass `info` to learn the
  // LAPACK status (0 on success, > 0 singular).
  Self &Inverse(int *info = nullptr);

  // ---- comparison and transposition
  // In place. A compact matrix (ld_ == rows) becomes cols x rows, compact, in
  // the same storage; a square block of a larger array is transposed within
  // its own elements. A non-square block of a larger array cannot be
  // transposed in place without overwriting its neighbours and is refused.
  Self &Transpose();
  // False when the shapes differ; true when every element differs by less
  // than 2^-23 (computed in the element type). A NaN element makes it false.
  bool IsEqualTo(const Self &b) const;

  T *p_;
  int dim_[2];  // rows, columns
  int ld_;      // distance between the starts of two columns

 protected:
  // For classes that point p_ at their own storage.
  DenseMatrix() : p_(nullptr), ld_(0) { dim_[0] = dim_[1] = 0; }

  Self &self() { return static_cast<Self &>(*this); }
  const Self &self() const { return static_cast<const Self &>(*this); }
};

// The owning, compact form of the named matrix class Base.
template <class Base, class Self>
class OwnedMatrix : public Base {
 public:
  using T = typename Base::Element;

  OwnedMatrix() {}
  // r x c elements, contents unset.
  OwnedMatrix(int r, int c) { Allocate(r, c); }
  // From an r x c column-major array: 'N' copy, 'T' transposed copy (c x r),
  // 'I' inverse; scaled by 1.
  OwnedMatrix(const T *src, int r, int c, int ld, char mode);
  // The same from a matrix (its rows, columns and leading dimension).
  OwnedMatrix(const Base &a, char mode) : OwnedMatrix(a.p_, a.dim_[0], a.dim_[1], a.ld_, mode) {}
  OwnedMatrix(const OwnedMatrix &a) : OwnedMatrix(a.p_, a.dim_[0], a.dim_[1], a.ld_, 'N') {}
  // A compact copy of the values of `a`, built aside first: `a` may be a view
  // into this matrix's own array.
  Self &operator=(const Base &a);
  Self &operator=(const OwnedMatrix &a) { return operator=(static_cast<const Base &>(a)); }
  ~OwnedMatrix() override { delete[] this->p_; }

  // Keeps the contents when r and c are the current size; otherwise frees
  // the array and allocates r x c elements with unset contents.
  void Resize(int r, int c);

 protected:
  void Allocate(int r, int c);
  // Takes over the array and shape of `other`, which gets this one's.
  void SwapStorage(OwnedMatrix &other);
};
