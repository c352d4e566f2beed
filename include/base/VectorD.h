// Double-precision vectors: coordinate triples, parameter lists and views
// into larger arrays.
//
// - VectorD: a view (pointer and length) over storage it does not own.
// - Vector3D: three inline doubles, e.g. a fractional coordinate.
// - VectorXD: a vector that owns its array.
#pragma once

#include "base/Assert.h"
#include "base/Object.h"

// Two doubles (matrix elements, coordinates) count as equal when they differ
// by less than 2^-23, the resolution of a float mantissa: values that went
// through a single-precision field once still compare equal.
constexpr double kEqualTolerance = 1.1920928955078125e-7;

class VectorD : public Object {
 public:
  // A view of n doubles at p; nothing is copied or freed.
  VectorD(double *p, int n) : p_(p), dim_(n) {}
  // A second view on the same storage.
  VectorD(const VectorD &a) : Object(a), p_(a.p_), dim_(a.dim_) {}
  // Assigning one view to another would silently alias or leak; the owning
  // subclasses define their own copies of the values.
  VectorD &operator=(const VectorD &) = delete;
  ~VectorD() override {}

  double &operator[](int i) {
    NX_ASSERT_AT(i >= 0 && i < dim_, "include/base/VectorD");
    return p_[i];
  }
  double operator[](int i) const {
    NX_ASSERT_AT(i >= 0 && i < dim_, "include/base/VectorD");
    return p_[i];
  }
  int Dim() const { return dim_; }

  // True when every |a[k] - b[k]| < 2^-23 (a NaN entry makes it false).
  static bool IsEqual(const double *a, const double *b, int n);
  // False when the lengths differ, else as IsEqual.
  bool IsEqualTo(const VectorD &b) const;

  // Reduces every entry into [0, 1) as x - floor(x); a result within 2^-23
  // of 0 or 1 becomes exactly 0, so 0.99999999 and -1e-9 both give 0.
  void Fractionalize();
  static void Fractionalize(double *p, int n);

  // Euclidean length (BLAS dnrm2).
  double Norm2() const;
  // Euclidean length of n doubles at p, stride 1.
  static double Norm2(const double *p, int n);

  // Converts `dim` floats into this vector, whose length must be `dim`.
  // Used by the tests only: the conversion from floats, part of the vector interface.
  void Init(const float *src, int dim);

  double *p_;
  int dim_;

 protected:
  VectorD() : p_(nullptr), dim_(0) {}
};

class Vector3D : public VectorD {
 public:
  Vector3D();
  explicit Vector3D(const double *v);
  Vector3D(double x, double y, double z);
  Vector3D(const Vector3D &a);
  Vector3D &operator=(const Vector3D &a);
  ~Vector3D() override {}

  double xyz_[3];
};

class VectorXD : public VectorD {
 public:
  // Owns n doubles, all 0.
  explicit VectorXD(int n);
  VectorXD(const VectorXD &a);
  VectorXD &operator=(const VectorXD &a);
  ~VectorXD() override;
};
