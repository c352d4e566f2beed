#include "core/math/Matrix4D.h"

#include <cblas.h>

#include <cmath>

const double Matrix4D::E[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix4D::Matrix4D() {
  p_ = m;
  dim_[0] = dim_[1] = 4;
  ld_ = 4;
  Initialize();
}

Matrix4D::Matrix4D(const double *v) : Matrix4D() { Initialize(v); }

Matrix4D::Matrix4D(const Matrix4D &a) : Matrix4D() { Initialize(a.m); }

Matrix4D &Matrix4D::operator=(const Matrix4D &a) {
  Object::operator=(a);
  if (&a != this) Initialize(a.m);
  return *this;
}

Matrix4D *Matrix4D::Clone(unsigned) { return new Matrix4D(*this); }

void Matrix4D::Initialize() { Initialize(E); }

void Matrix4D::Initialize(const double *v) {
  for (int k = 0; k < 16; k++) m[k] = v[k];
}

void Matrix4D::Initialize(const double (*a)[3]) {
  Initialize();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i + 4 * j] = a[i][j];
}

void Matrix4D::Transform(const float *in, float *out) const {
  double r[3];
  for (int i = 0; i < 3; i++)
    r[i] = m[i] * in[0] + m[i + 12] + m[i + 4] * in[1] + m[i + 8] * in[2];
  for (int i = 0; i < 3; i++) out[i] = static_cast<float>(r[i]);
}

void Matrix4D::Transform(float *v) const { Transform(v, v); }

void Matrix4D::Translate(double tx, double ty, double tz) {
  const double t[3] = {tx, ty, tz};
  double r[16];
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 3; i++) r[i + 4 * j] = m[i + 4 * j] + t[i] * m[3 + 4 * j];
    r[3 + 4 * j] = m[3 + 4 * j];
  }
  Initialize(r);
}

void Matrix4D::Scale(double sx, double sy, double sz) {
  const double s[3] = {sx, sy, sz};
  double r[16];
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 3; i++) r[i + 4 * j] = s[i] * m[i + 4 * j];
    r[3 + 4 * j] = m[3 + 4 * j];
  }
  Initialize(r);
}

void Matrix4D::Rotate(double angle, double x, double y, double z) {
  NX_ASSERT_AT(p_ == m, "src/core/Matrix4D");
  double c = std::cos(angle), s = std::sin(angle), l = 1.0 - c;
  // Column-major; the bottom row and last column of the identity keep row 3
  // of M as it is.
  const double R[16] = {x * x * l + c,     x * y * l + z * s, x * z * l - y * s, 0,
                        x * y * l - z * s, y * y * l + c,     y * z * l + x * s, 0,
                        x * z * l + y * s, y * z * l - x * s, z * z * l + c,     0,
                        0,                 0,                 0,                 1};
  Mult(R);
}

void Matrix4D::RotateX(double angle) { Rotate(angle, 1.0, 0.0, 0.0); }
void Matrix4D::RotateY(double angle) { Rotate(angle, 0.0, 1.0, 0.0); }
void Matrix4D::RotateZ(double angle) { Rotate(angle, 0.0, 0.0, 1.0); }

void Matrix4D::Mult(const double *b) {
  double r[16];
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 4, 4, 4, 1.0, b, 4, m, 4, 0.0, r, 4);
  Initialize(r);
}

void Matrix4D::MultR(const double *b) {
  double r[16];
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 4, 4, 4, 1.0, m, 4, b, 4, 0.0, r, 4);
  Initialize(r);
}

int Matrix4D::Compare(const double *v) const {
  // A NaN element counts as different.
  for (int k = 0; k < 12; k++)
    if (!(std::fabs(m[k] - v[k]) < 1e-6)) return 2;
  for (int k = 12; k < 16; k++)
    if (!(std::fabs(m[k] - v[k]) < 1e-6)) return 1;
  return 0;
}
