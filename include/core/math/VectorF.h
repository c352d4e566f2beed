// Single-precision vectors: drawing positions, atom coordinates and moments.
//
// - VectorF: a view (pointer and length) over storage it does not own.
// - Vector3F: three inline floats; the base of atoms and magnetic-moment
//   vectors.
// - VectorXF: a vector that owns its array.
#pragma once

#include "base/Assert.h"
#include "base/Object.h"

class VectorF : public CloneableObj {
 public:
  VectorF(float *p, int n) : dim_(n), p_(p) {}
  VectorF(const VectorF &a) : CloneableObj(a), dim_(a.dim_), p_(a.p_) {}
  VectorF &operator=(const VectorF &) = delete;
  ~VectorF() override {}

  // A new plain VectorF viewing the same storage (for a Vector3F: a view
  // into that vector's inline array, valid while it lives).
  VectorF *Clone(unsigned flags) override;

  float &operator[](int i) {
    NX_ASSERT_AT(i >= 0 && i < dim_, "include/core/VectorF");
    return p_[i];
  }
  float operator[](int i) const {
    NX_ASSERT_AT(i >= 0 && i < dim_, "include/core/VectorF");
    return p_[i];
  }
  int Dim() const { return dim_; }

  // True when every float difference, taken as double, is below 1e-6.
  static bool IsEqual(const float *a, const float *b, int n);
  bool IsEqualTo(const VectorF &b) const;

  // Reduces every entry into [0, 1): x - floor(x) in double, rounded to
  // float; a result within 1e-6 of 0 or 1 becomes exactly 0.
  void Fractionalize();
  static void Fractionalize(float *p, int n);

  // Converts `dim` doubles into this vector, whose length must be `dim`.
  void Initialize(const double *src, int dim);
  // this += b (BLAS saxpy); both must have the same length.
  VectorF &operator+=(const VectorF &b);

  // The length comes first: it fills the padding after the reference count
  // of the base, which makes every site and atom 8 bytes smaller.
  int dim_;
  float *p_;

 protected:
  VectorF() : dim_(0), p_(nullptr) {}
};

class Vector3F : public VectorF {
 public:
  Vector3F();
  explicit Vector3F(const float *v);
  Vector3F(float x, float y, float z);
  Vector3F(const Vector3F &a);
  Vector3F &operator=(const Vector3F &b);
  ~Vector3F() override {}

  float xyz_[3];
};

class VectorXF : public VectorF {
 public:
  // Owns n floats, all 0.
  explicit VectorXF(int n);
  VectorXF(const VectorXF &a);
  VectorXF &operator=(const VectorXF &a);
  ~VectorXF() override;
};

// Euclidean distance between two points of n floats, in float.
float Distance(const float *a, const float *b, int n);
