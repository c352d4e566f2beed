// 3 x 3 matrices with inline storage (column-major): linear parts of
// operators, lattice matrices and metric tensors.
#pragma once

#include "base/MatrixD.h"

class Matrix3D : public MatrixD {
 public:
  // Identity.
  Matrix3D();
  // From 9 column-major values: 'N' copy, 'T' transposed, 'I' inverse.
  explicit Matrix3D(const double *v, char mode = 'N');
  // The upper-left 3 x 3 block of a (copied, transposed, or copied then
  // inverted); elements a does not have stay those of the identity.
  Matrix3D(const MatrixD &a, char mode);
  Matrix3D(const Matrix3D &a);
  Matrix3D &operator=(const Matrix3D &a);
  ~Matrix3D() override {}

  Matrix3D *Clone(unsigned flags) override;

  // M := P * M, P(i, j) = p[i][j] (row-major).
  void Mult(const double (*p)[3]);
  // M := M * P.
  void MultR(const double (*p)[3]);

  double m[9];
};
