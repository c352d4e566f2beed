// Dense double-precision matrices over CBLAS and LAPACK.
//
// A MatrixD is a column-major header (pointer, rows, columns, leading
// dimension) over storage it may or may not own: an owning MatrixDD, the
// inline array of a Matrix3D or Matrix4D, or a block of the caller's array.
// Element (i, j) lives at p_[i + j * ld_]. The float twin is MatrixF; both
// are built on DenseMatrix.
//
// Symmetry operators are 4 x 4 homogeneous matrices acting on columns
// (x, y, z, 1): the upper-left 3 x 3 block is the rotation, the last column
// the translation. For a magnetic operator the bottom-right element holds the
// time-reversal sign (+1 or -1) instead of the homogeneous 1; MgMM and MgTiWT
// multiply such operators with that element treated apart.
#pragma once

#include <string>

#include <vector>

#include "base/DenseMatrix.h"
#include "base/VectorD.h"

class SolverData;
template <class T>
class ObjVector;

// The operations both precisions share (views, filling, products, GEMV1,
// Determinant, Inverse, Transpose, IsEqualTo) are those of DenseMatrix; the
// ones below exist for double only.
class MatrixD : public DenseMatrix<double, MatrixD> {
 public:
  // A view of a rows x cols column-major block at p with leading dimension
  // ld (at least rows); nothing is copied or freed.
  MatrixD(double *p, int rows, int cols, int ld) : DenseMatrix(p, rows, cols, ld) {}
  // A second view on the same storage.
  MatrixD(const MatrixD &a) : DenseMatrix(a) {}
  ~MatrixD() override {}

  // A new MatrixDD holding a compact copy; the flags are ignored.
  MatrixD *Clone(unsigned flags) override;

  // ---- products of magnetic operators
  // Product of two magnetic operators: the ordinary product computed with
  // both corner elements set to 1, then the corner of the result set to the
  // product of the two time-reversal signs. A and B keep their corners.
  MatrixD &MgMM(MatrixD &A, MatrixD &B, char ta = 'N', char tb = 'N', double alpha = 1.0,
                double beta = 0.0);
  // this := MgMM(copy of this, A).
  // Used by the tests only: the in-place product, kept beside MgMM as part of the matrix interface.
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

  // ---- solutions (LAPACK)
  // Factorises this square matrix in place (dgetrf) and overwrites B with
  // the solution of op(A) X = B (dgetrs, trans 'N' or 'T'); returns the
  // dgetrs status. When the factorisation finds the matrix exactly singular,
  // B is left as it was and the positive dgetrf status is returned.
  int GeTRS(MatrixD &B, SolverData &sd, char trans = 'N');
  // All eigenvalues (ascending, into w) and eigenvectors (columns of Z) of
  // this symmetric matrix, whose upper triangle is read and destroyed. The
  // status is left in sd.info_.
  MatrixD &SYEVR(double abstol, double *w, MatrixD &Z, SolverData &sd);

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
  // Used by the tests only: the member form of SymOpText::Convert2String, which the library calls
  // directly.
  void Convert2String(int n, std::string &out, const char *const *names,
                      const char *sep, double scale) const;
  void ConvertCol2String(int n, std::string &out, const char *const *names,
                         const char *sep, double scale) const;

  // Lattice parameters (a, b, c in the length unit of the matrix; alpha,
  // beta, gamma in degrees) of the upper-left 3 x 3 block read as a matrix
  // whose columns are the three lattice vectors.
  void Matrix2Cell(float *cell) const;

 protected:
  // For subclasses that point p_ at their own storage.
  MatrixD() {}
};

// An owning, compact matrix (ld_ == rows); constructors, assignment and
// Resize are those of OwnedMatrix.
class MatrixDD : public OwnedMatrix<MatrixD, MatrixDD> {
 public:
  using OwnedMatrix::OwnedMatrix;
  using OwnedMatrix::operator=;
  MatrixDD() {}

  // this := the block matrix whose block (k, i), k < B rows and i < B cols,
  // is B(k, i) * A: size (B rows * A rows) x (B cols * A cols).
  void KroneckerProduct(MatrixD &A, MatrixD &B);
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
// Used by the tests only: the one-dimensional minimiser, which no caller needs yet.
double LineSearch(double (*f)(void *, double), void *data, double &x, double tol,
                  double ratio);
