/*
 * Float vectors working through a pointer p_ and a length dim_, with comparison, addition and
 * wrapping into the unit cell. Vector3F points p_ at its own xyz_, while VectorXF owns a heap
 * array. Operations on two vectors need equal lengths, which most assert and IsEqualTo answers
 * with false.
 */
#include "core/math/VectorF.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>

#include "base/OwnedArray.h"

#define NX_VECTORF_ASSERT(cond) NX_ASSERT_AT(cond, "include/core/VectorF")

VectorF *VectorF::Clone(unsigned) { return new VectorF(p_, dim_); }

bool VectorF::IsEqual(const float *a, const float *b, int n) {
  // The negated test makes a NaN difference count as unequal.
  for (int k = 0; k < n; k++)
    if (!(std::fabs(static_cast<double>(a[k] - b[k])) < 1e-6)) return false;
  return true;
}

bool VectorF::IsEqualTo(const VectorF &b) const {
  if (dim_ != b.dim_) return false;
  return IsEqual(p_, b.p_, dim_);
}

void VectorF::Fractionalize() { Fractionalize(p_, dim_); }

void VectorF::Fractionalize(float *p, int n) {
  for (int k = 0; k < n; k++) {
    double x = p[k];
    // Floor also wraps negatives: -0.25 gives 0.75. A tiny negative such as -1e-9 rounds to 1.0f
    // here, which the test below turns into 0.
    float v = static_cast<float>(x - std::floor(x));
    // Float coordinates carry about 1e-7 of rounding: within 1e-6 of a cell
    // face counts as on it, on the lower face.
    if (std::fabs(v) < 1e-6 || std::fabs(v - 1.0) < 1e-6) v = 0.0f;
    p[k] = v;
  }
}

void VectorF::Initialize(const double *src, int dim) {
  NX_VECTORF_ASSERT(dim_ == dim);
  for (int k = 0; k < dim; k++) p_[k] = static_cast<float>(src[k]);
}

VectorF &VectorF::operator+=(const VectorF &b) {
  NX_VECTORF_ASSERT(dim_ == b.dim_);
  cblas_saxpy(dim_, 1.0f, b.p_, 1, p_, 1);
  return *this;
}

// The base only needs the address of xyz_, which is filled after it.
Vector3F::Vector3F() : VectorF(xyz_, 3), xyz_{0.0f, 0.0f, 0.0f} {}

Vector3F::Vector3F(const float *v) : VectorF(xyz_, 3), xyz_{v[0], v[1], v[2]} {}

Vector3F::Vector3F(float x, float y, float z) : VectorF(xyz_, 3), xyz_{x, y, z} {}

Vector3F::Vector3F(const Vector3F &a) : VectorF(xyz_, 3), xyz_{a.xyz_[0], a.xyz_[1], a.xyz_[2]} {}

Vector3F &Vector3F::operator=(const Vector3F &b) {
  int dim = b.dim_;
  NX_VECTORF_ASSERT(dim_ == dim);
  Object::operator=(b);
  if (&b == this) return *this;
  cblas_scopy(dim_, b.p_, 1, p_, 1);
  for (int k = 0; k < 3; k++) xyz_[k] = b.xyz_[k];
  return *this;
}

VectorXF::VectorXF(int n) : VectorF(nullptr, n) {
  NX_VECTORF_ASSERT(n >= 0);
  p_ = NewZeroedArray<float>(n);
}

// Delegation allocates this vector's own array before the copy, so the two destructors never
// delete the same one.
VectorXF::VectorXF(const VectorXF &a) : VectorXF(a.dim_) { std::copy(a.p_, a.p_ + dim_, p_); }

VectorXF &VectorXF::operator=(const VectorXF &a) {
  if (&a != this) ReplaceWithCopy(p_, dim_, a.p_, a.dim_);
  return *this;
}

VectorXF::~VectorXF() { delete[] p_; }

// Euclidean distance over n components: (0,0,0) to (1,2,2) gives sqrt(9) = 3, and n = 0 gives 0.
float Distance(const float *a, const float *b, int n) {
  float s = 0.0f;
  for (int k = 0; k < n; k++) {
    float d = a[k] - b[k];
    s += d * d;
  }
  return std::sqrt(s);
}
