// Dense double-precision matrices over CBLAS and LAPACK.
//
// A MatrixD is a column-major header (pointer, rows, columns, leading
// dimension) over storage it may or may not own: an owning MatrixDD, the
// inline array of a Matrix3D or Matrix4D, or a block of the caller's array.
// Element (i, j) lives at p_[i + j * ld_].
//
// Symmetry operators are 4 x 4 homogeneous matrices acting on columns
// (x, y, z, 1): the upper-left 3 x 3 block is the rotation, the last column
// the translation. For a magnetic operator the bottom-right element holds the
// time-reversal sign (+1 or -1) instead of the homogeneous 1; MgMM and MgTiWT
// multiply such operators with that element treated apart.
#pragma once

#include <string>

#include <vector>

#include "base/Assert.h"
#include "base/Object.h"
#include "base/VectorD.h"

class SolverData;
template <class T>
class ObjVector;

class MatrixD : public CloneableObj {
 public:
  // A view of a rows x cols column-major block at p with leading dimension
  // ld (at least rows); nothing is copied or freed.
  MatrixD(double *p, int rows, int cols, int ld);
  // A second view on the same storage.
  MatrixD(const MatrixD &a);
  // Assigning one header to another would alias or leak storage; the owning
  // and fixed-size subclasses copy values instead.
  MatrixD &operator=(const MatrixD &) = delete;
  ~MatrixD() override {}

  // A new MatrixDD holding a compact copy; the flags are ignored.
  MatrixD *Clone(unsigned flags) override;

  double &operator()(int i, int j) {
    NX_ASSERT_AT(i<dim_[0] && i>=0 && j<dim_[1] && j>=0, "include/base/MatrixD");
    return p_[i + j * ld_];
  }
  double operator()(int i, int j) const {
    NX_ASSERT_AT(i<dim_[0] && i>=0 && j<dim_[1] && j>=0, "include/base/MatrixD");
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
  // Any other mode is a programming error.
  void Initialize(const double *src, int r, int c, int ld, char mode, double scale = 1.0);

  // ---- products. This matrix is the output C and must be large enough for
  // the result; its size is not changed. Each returns *this.
  // C = alpha * op(A) * op(B) + beta * C, op(X) = X^T when the flag is 'T'.
  MatrixD &GeMM(const MatrixD &A, const MatrixD &B, char ta = 'N', char tb = 'N',
                double alpha = 1.0, double beta = 0.0);
  // The same over plain arrays, A with leading dimension K and B with N: with
  // ta = tb = 'T' this multiplies two row-major arrays (A M x K, B K x N).
  MatrixD &GeMM(const double *A, const double *B, int M, int N, int K, char ta, char tb,
                double alpha = 1.0, double beta = 0.0);
  // Product of two magnetic operators: the ordinary product computed with
  // both corner elements set to 1, then the corner of the result set to the
  // product of the two time-reversal signs. A and B keep their corners.
  MatrixD &MgMM(MatrixD &A, MatrixD &B, char ta = 'N', char tb = 'N', double alpha = 1.0,
                double beta = 0.0);
  // this := MgMM(copy of this, A).
  MatrixD &MgMMi(MatrixD &A, char ta = 'N', char tb = 'N', double alpha = 1.0,
                 double beta = 0.0);
  // this := A * W * B with W's corner taken as 1 for the product and copied
  // into the corner of the result (a change of basis of a magnetic operator W,
  // A being the inverse of B).
  MatrixD &MgTiWT(const MatrixD &A, MatrixD &W, const MatrixD &B);

  // y = alpha * A * x + beta * y (x has cols entries, y rows entries).
  void GEMV(const double *x, double *y, double alpha = 1.0, double beta = 0.0) const;
  // y = alpha * A^T * x + beta * y (x has rows entries, y cols entries).
  void GEMVT(const double *x, double *y, double alpha = 1.0, double beta = 0.0) const;
  // Affine application of an n-column homogeneous matrix to n-1 coordinates:
  // y = alpha * (R * x + t) + beta * y, R the leading (n-1) x (n-1) block, t
  // the first n-1 entries of the last column; the last row is not used.
  void GEMV1(const double *x, double *y, double alpha = 1.0, double beta = 0.0) const;

  // ---- decompositions and solutions (LAPACK)
  // Factorises this square matrix in place (dgetrf) and overwrites B with
  // the solution of op(A) X = B (dgetrs, trans 'N' or 'T'); returns the
  // dgetrs status. When the factorisation finds the matrix exactly singular,
  // B is left as it was and the positive dgetrf status is returned.
  int GeTRS(MatrixD &B, SolverData &sd, char trans = 'N');
  // LU of a scratch copy; 0 for a singular matrix.
  double Determinant() const;
  // In-place inverse (dgetrf, dgetri). The matrix must be square. An exactly
  // singular matrix is left holding its LU factors; pass `info` to learn the
  // LAPACK status (0 on success, > 0 singular).
  MatrixD &Inverse(int *info = nullptr);
  // All eigenvalues (ascending, into w) and eigenvectors (columns of Z) of
  // this symmetric matrix, whose upper triangle is read and destroyed. The
  // status is left in sd.info_.
  MatrixD &SYEVR(double abstol, double *w, MatrixD &Z, SolverData &sd);

  // ---- comparison and transposition
  // In place. A compact matrix (ld_ == rows) becomes cols x rows, compact, in
  // the same storage; a square block of a larger array is transposed within
  // its own elements. A non-square block of a larger array cannot be
  // transposed in place without overwriting its neighbours and is refused.
  MatrixD &Transpose();
  // False when the shapes differ; true when every element differs by less
  // than 2^-23. A NaN element makes it false.
  bool IsEqualTo(const MatrixD &b) const;
  bool IsIdentityMatrix() const;
  // Removes from the list every element equal (IsEqualTo) to an element
  // before it, releasing it: the first of each group of equal elements
  // stays, and the survivors keep their order. Near-linear in the length of
  // the list (see MatrixSet).
  static void RemoveDuplicates(ObjVector<MatrixD> &list);

  // ---- site-symmetry constraints; defined with the constraint checks
  // Restricts this n x n homogeneous constraint matrix on axial vectors
  // (magnetic moments; start from the identity) by one operator R of the
  // same size, which turns such a vector m into det(R) s R m, s the
  // time-reversal sign in R's corner. Afterwards the transposed leading
  // (n-1) x (n-1) block maps every vector onto one that all operators so far
  // leave unchanged, and leaves those vectors as they are.
  void CheckConstraint(MatrixD &R);
  // Restricts the basis of a second-rank tensor, n^2 vectors V[0 .. n^2-1]
  // of dimension n^2 (entry k n + l for tensor element (k, l)), by one
  // rotation R (n x n) and its transpose Rt: afterwards the tensors the
  // basis expresses are left unchanged by R U R^T.
  static void CheckConstraint(VectorD *V, MatrixD &R, MatrixD &Rt);

  // ---- operator text ("x,y,z" notation); defined with the text parser
  // Parses a whole operator into this matrix. The caller's text is not
  // changed. names: one variable name per column but the last.
  void SetFromString(const char *text, const char *const *names, int nrows,
                     bool keepCase = false);
  // Parses one expression into one row, without clearing anything first.
  void SetRowFromString(int row, const char *text, const char *const *names);
  // Append the expression of one row (column) to `out`.
  void Row2String(int row, std::string &out, const char *const *names,
                  double scale) const;
  void Col2String(int col, std::string &out, const char *const *names,
                  double scale) const;
  // out := rows (columns) joined by `sep`.
  void Convert2String(int n, std::string &out, const char *const *names,
                      const char *sep, double scale) const;
  void ConvertCol2String(int n, std::string &out, const char *const *names,
                         const char *sep, double scale) const;

  // Lattice parameters (a, b, c in the length unit of the matrix; alpha,
  // beta, gamma in degrees) of the upper-left 3 x 3 block read as a matrix
  // whose columns are the three lattice vectors.
  void Matrix2Cell(float *cell) const;

  double *p_;
  int dim_[2];  // rows, columns
  int ld_;      // distance between the starts of two columns

 protected:
  // For subclasses that point p_ at their own storage.
  MatrixD() : p_(nullptr), ld_(0) { dim_[0] = dim_[1] = 0; }
};

// An owning, compact matrix (ld_ == rows).
class MatrixDD : public MatrixD {
 public:
  MatrixDD() {}
  // r x c doubles, contents unset.
  MatrixDD(int r, int c);
  // From an r x c column-major array: 'N' copy, 'T' transposed copy (c x r),
  // 'I' inverse; scaled by 1.
  MatrixDD(const double *src, int r, int c, int ld, char mode);
  // The same from a matrix (its rows, columns and leading dimension).
  MatrixDD(const MatrixD &a, char mode);
  MatrixDD(const MatrixDD &a);
  MatrixDD &operator=(const MatrixD &a);
  MatrixDD &operator=(const MatrixDD &a);
  ~MatrixDD() override;

  // Keeps the contents when r and c are the current size; otherwise frees
  // the array and allocates r x c doubles with unset contents.
  void Resize(int r, int c);
  // this := the block matrix whose block (k, i), k < B rows and i < B cols,
  // is B(k, i) * A: size (B rows * A rows) x (B cols * A cols).
  void KroneckerProduct(MatrixD &A, MatrixD &B);

 private:
  void Allocate(int r, int c);
};

// LAPACK workspace sized once by a workspace query for one matrix size and
// reused for any number of calls on matrices of that size.
class SolverData {
 public:
  SolverData() : info_(0), liwork_(0), lwork_(0) {}

  // Pivot indices for the LU factorisation of A.
  void CreateForGeTRS(MatrixD &A);
  // Workspace for dsyevr on the symmetric matrix A (job 'V', range 'A').
  void CreateForSYEVR(MatrixD &A);
  // Workspace for dgesdd(jobz, A, s, U, VT): work_ and iwork_ both get
  // lwork_ entries (at least the 8 * min(rows, cols) integers dgesdd needs).
  void CreateForGeSDD(char jobz, MatrixD &A, double *s, MatrixD &U, MatrixD &VT);

  int info_;    // LAPACK status of the last call that writes it
  int liwork_;  // integer workspace length for dsyevr
  int lwork_;   // double workspace length
  std::vector<int> ipiv_;
  std::vector<int> iwork_;
  std::vector<int> isuppz_;
  std::vector<double> work_;
};

// One-dimensional search for an x where f(data, x) vanishes, or where |f| is
// smallest, starting from x with multiplicative steps `ratio` (> 1 for
// positive x). f may return non-finite values at invalid positions. Returns
// the answer; x holds the last position evaluated. The number of evaluations
// is bounded: when the bound is reached, the best point of the bracket is
// returned.
double LineSearch(double (*f)(void *, double), void *data, double &x, double tol,
                  double ratio);
