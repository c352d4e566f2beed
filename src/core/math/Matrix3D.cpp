/*
 * Keeps a 3 x 3 matrix column-major inside the object and multiplies it in place, from either
 * side, through BLAS.
 */
#include "core/math/Matrix3D.h"

#include <cblas.h>

Matrix3D::Matrix3D() {
  p_ = m;
  dim_[0] = dim_[1] = 3;
  ld_ = 3;
  Initialize();
}

Matrix3D::Matrix3D(const double *v, char mode) : Matrix3D() {
  Initialize(v, 3, 3, 3, mode, 1.0);
}

Matrix3D::Matrix3D(const MatrixD &a, char mode) : Matrix3D() {
  Initialize(a.p_, a.dim_[0], a.dim_[1], a.ld_, mode, 1.0);
}

// Delegating first points p_ at this object's own m, so only the nine values come from a.
Matrix3D::Matrix3D(const Matrix3D &a) : Matrix3D() {
  for (int k = 0; k < 9; k++) m[k] = a.m[k];
}

Matrix3D &Matrix3D::operator=(const Matrix3D &a) {
  Object::operator=(a);
  for (int k = 0; k < 9; k++) m[k] = a.m[k];
  return *this;
}

Matrix3D *Matrix3D::Clone(unsigned) { return new Matrix3D(*this); }

void Matrix3D::Mult(const double (*p)[3]) {
  // p is row-major, i.e. the column-major storage of P^T.
  double r[9];
  // M becomes P M. The product goes to r because dgemm's output must not overlap its input m.
  cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, 3, 3, 3, 1.0, &p[0][0], 3, m, 3, 0.0, r,
              3);
  for (int k = 0; k < 9; k++) m[k] = r[k];
}

void Matrix3D::MultR(const double (*p)[3]) {
  double r[9];
  // M becomes M P, with P on the right.
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, 3, 3, 3, 1.0, m, 3, &p[0][0], 3, 0.0, r,
              3);
  for (int k = 0; k < 9; k++) m[k] = r[k];
}
