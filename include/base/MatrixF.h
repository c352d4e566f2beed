// Dense single-precision matrices: the float twins of MatrixD and MatrixDD
// (same column-major views and ownership rules, the same DenseMatrix
// operations), for data that is stored in float such as drawing coordinates
// and displacement parameters.
#pragma once

#include "base/DenseMatrix.h"

class MatrixF : public DenseMatrix<float, MatrixF> {
 public:
  MatrixF(float *p, int rows, int cols, int ld) : DenseMatrix(p, rows, cols, ld) {}
  MatrixF(const MatrixF &a) : DenseMatrix(a) {}
  ~MatrixF() override {}

  // A new MatrixDF holding a compact copy; the flags are ignored.
  MatrixF *Clone(unsigned flags) override;

  // y = alpha * A' * x + beta * y on the leading m x n block A' (n columns
  // from the first int, m rows from the second). x may be y.
  void GEMV(const float *x, float *y, int n, int m, double alpha = 1.0, double beta = 0.0) const;

 protected:
  MatrixF() {}
};

// The owning, compact float matrix.
class MatrixDF : public OwnedMatrix<MatrixF, MatrixDF> {
 public:
  using OwnedMatrix::OwnedMatrix;
  using OwnedMatrix::operator=;
  MatrixDF() {}
  // Float copy of a double matrix, compact.
  explicit MatrixDF(const MatrixD &a);

  using MatrixF::Initialize;
  // Reallocates (compact) only when the shape differs, then converts every
  // element of a.
  void Initialize(const MatrixD &a);
};
