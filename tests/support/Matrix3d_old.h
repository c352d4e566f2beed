// A self-contained 3 x 3 matrix, row-major (m[i][j] is row i, column j),
// with the Jacobi diagonalisation of symmetric matrices and the conversions
// between lattice parameters and lattice-vector matrices.
//
// Lattice parameters travel as six floats: a, b, c in angstrom, then alpha,
// beta, gamma in degrees. A lattice-vector matrix holds a, b and c as its
// columns in a Cartesian frame with a along x and b in the xy-plane.
#pragma once

#include "base/Object.h"

// Used by the tests only: the older self-contained 3 x 3 matrix, its Jacobi diagonalisation and
// cell conversions; the library computes with MatrixD.
class Matrix3d_old : public Object {
 public:
  Matrix3d_old();
  explicit Matrix3d_old(const double (*a)[3]);
  ~Matrix3d_old() override {}

  void Initialize();
  void Initialize(const double (*a)[3]);
  // The upper-left 3 x 3 block of a column-major 4 x 4 array (such as the
  // storage of a Matrix4D): m[i][j] = v[i + 4 j].
  void Initialize(const double *v);

  Matrix3d_old &operator*=(double s);
  double Determinant() const;
  // Adjugate divided by the determinant; a singular matrix gives infinities
  // or NaN.
  void Inverse();
  void Transpose();
  // v := m * v, in double; the float forms round the result to float.
  void Transform(float *v) const;
  void Transform(const float *in, float *out) const;
  void Transform(double *v) const;
  void Transform(const double *in, double *out) const;
  // m := P * m; m := m * P.
  void Mult(const double (*p)[3]);
  void MultR(const double (*p)[3]);

  // Eigen-decomposition of a symmetric matrix by Jacobi rotations: the
  // diagonal then holds the eigenvalues (not sorted) and the columns of V the
  // eigenvectors in the same order, so the matrix given equals
  // V * diag * V^T. A matrix that is not symmetric within 1e-6 is left as it
  // is and V untouched.
  Matrix3d_old &Diagonalize(Matrix3d_old &V);

  // Fractional-to-Cartesian matrix of a cell: its columns are the lattice
  // vectors. Impossible angles give non-finite elements.
  static void SetC_to_XYZ(double (*m)[3], const float *cell);
  // Its inverse, Cartesian-to-fractional.
  static void SetR_to_XYZ(double (*m)[3], const float *cell);
  // Lattice parameters of a matrix whose columns are the lattice vectors.
  static void Matrix2Cell(const double (*m)[3], float *cell);

  static const double E[9];

  double m[3][3];
};
