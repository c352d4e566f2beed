/*
 * Compares, wraps and measures vectors of doubles. The shared code reaches the elements through p_
 * and dim_; Vector3D points p_ at its own inline array, while VectorXD owns a heap array and
 * deletes it.
 */
#include "base/VectorD.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>

#include "base/OwnedArray.h"

// The test is written as a negated "less than" so that a NaN on either side makes the vectors
// unequal.
bool VectorD::IsEqual(const double *a, const double *b, int n) {
  for (int k = 0; k < n; k++)
    if (!(std::fabs(a[k] - b[k]) < kEqualTolerance)) return false;
  return true;
}

bool VectorD::IsEqualTo(const VectorD &b) const {
  if (dim_ != b.dim_) return false;
  return IsEqual(p_, b.p_, dim_);
}

void VectorD::Fractionalize() { Fractionalize(p_, dim_); }

// Brings each coordinate into [0, 1): -0.25 becomes 0.75, and -1e-9, which floor turns into
// 0.999999999, becomes 0.
void VectorD::Fractionalize(double *p, int n) {
  for (int k = 0; k < n; k++) {
    double v = p[k] - std::floor(p[k]);
    // Within 2^-23 of a cell face counts as on it, on the lower face.
    if (std::fabs(v) < kEqualTolerance || std::fabs(v - 1.0) < kEqualTolerance) v = 0.0;
    p[k] = v;
  }
}

double VectorD::Norm2() const { return Norm2(p_, dim_); }

double VectorD::Norm2(const double *p, int n) { return n > 0 ? cblas_dnrm2(n, p, 1) : 0.0; }

void VectorD::Init(const float *src, int dim) {
  NX_ASSERT_AT(dim_ == dim, "include/base/VectorD");
  for (int k = 0; k < dim; k++) p_[k] = src[k];
}

Vector3D::Vector3D() : VectorD(xyz_, 3), xyz_{0.0, 0.0, 0.0} {}

Vector3D::Vector3D(const double *v) : VectorD(xyz_, 3), xyz_{v[0], v[1], v[2]} {}

Vector3D::Vector3D(double x, double y, double z) : VectorD(xyz_, 3), xyz_{x, y, z} {}

Vector3D::Vector3D(const Vector3D &a) : VectorD(xyz_, 3), xyz_{a.xyz_[0], a.xyz_[1], a.xyz_[2]} {}

// Copies the elements but not p_, which must keep pointing at this object's own xyz_.
Vector3D &Vector3D::operator=(const Vector3D &a) {
  Object::operator=(a);
  for (int k = 0; k < 3; k++) xyz_[k] = a.xyz_[k];
  return *this;
}

VectorXD::VectorXD(int n) : VectorD(nullptr, n) {
  NX_ASSERT_AT(n >= 0, "include/base/VectorD");
  p_ = NewZeroedArray<double>(n);
}

VectorXD::VectorXD(const VectorXD &a) : VectorXD(a.dim_) { std::copy(a.p_, a.p_ + dim_, p_); }

// The length may change here, so the array is replaced, not overwritten.
VectorXD &VectorXD::operator=(const VectorXD &a) {
  if (&a != this) ReplaceWithCopy(p_, dim_, a.p_, a.dim_);
  return *this;
}

VectorXD::~VectorXD() { delete[] p_; }
