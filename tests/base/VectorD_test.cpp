/*
 * Checks reduction of coordinates into [0, 1), comparison within a tolerance, norms, and who owns
 * the values of a vector. The vectors work through the pointer p_: Vector3D aims it at its own
 * xyz_, VectorXD at separate storage per copy, while a plain VectorD copy shares the pointer.
 */
#include "base/VectorD.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(VectorD, FractionalizeReducesIntoTheUnitCell) {
  // Values that wrap to within 2^-23 (about 1.19e-7) of 1 become 0: -1e-9 wraps to 0.999999999 and
  // ends as 0, while 0.9999998 is 2e-7 short and stays. At the low end a remainder of 1e-7 becomes
  // 0, but exactly 2^-23 is kept.
  const double cases[][2] = {
      {-1e-9, 0.0},     {0.99999999, 0.0}, {1.5, 0.5},   {-0.25, 0.75},
      {1.0000001, 0.0}, {2.0, 0.0},        {-3.0, 0.0},  {0.9999998, 0.9999998},
      {0.25, 0.25},     {1.0 + 1.1920928955078125e-7, 1.1920928955078125e-7},
  };
  for (const auto &c : cases) {
    double v = c[0];
    VectorD::Fractionalize(&v, 1);
    EXPECT_DOUBLE_EQ(v, c[1]) << "from " << c[0];
  }
  Vector3D p(-0.5, 3.25, 7.0);
  p.Fractionalize();
  EXPECT_EQ(p.xyz_[0], 0.5);
  EXPECT_EQ(p.xyz_[1], 0.25);
  EXPECT_EQ(p.xyz_[2], 0.0);
}

TEST(VectorD, EqualityIsStrictlyBelowTwoToTheMinus23) {
  const double a[3] = {0.5, 0.25, 1.0};
  double b[3] = {0.5, 0.25 + 1e-8, 1.0};
  EXPECT_TRUE(VectorD::IsEqual(a, b, 3));
  b[2] = 1.0 + 1.1920928955078125e-7;
  EXPECT_FALSE(VectorD::IsEqual(a, b, 3));
  EXPECT_TRUE(VectorD::IsEqual(a, b, 2));
  b[0] = std::nan("");
  EXPECT_FALSE(VectorD::IsEqual(a, b, 1));

  Vector3D u(a), w(a);
  EXPECT_TRUE(u.IsEqualTo(w));
  double four[4] = {0.5, 0.25, 1.0, 0.0};
  VectorD v4(four, 4);
  EXPECT_FALSE(u.IsEqualTo(v4));  // lengths differ
}

TEST(VectorD, NormAndConversion) {
  Vector3D v(3, 4, 12);
  EXPECT_DOUBLE_EQ(v.Norm2(), 13.0);
  EXPECT_DOUBLE_EQ(VectorD::Norm2(v.xyz_, 2), 5.0);
  const float f[3] = {0.1f, 0.2f, 0.3f};
  v.Init(f, 3);
  EXPECT_EQ(v.xyz_[1], static_cast<double>(0.2f));
}

TEST(VectorD, InitWithTheWrongLengthEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Vector3D v;
  const float f[4] = {};
  EXPECT_DEATH(v.Init(f, 4), "dim_ == dim, file include/base/VectorD");
}

TEST(VectorD, FixedAndOwningVectorsCopyTheirValues) {
  Vector3D a(1, 2, 3);
  Vector3D b(a);
  EXPECT_EQ(b.p_, b.xyz_);
  b.xyz_[0] = 9;
  EXPECT_EQ(a.xyz_[0], 1);
  // Assignment must copy the values and leave p_ alone; a copied pointer would tie a to the
  // storage of b.
  a = b;
  EXPECT_EQ(a.p_, a.xyz_);
  EXPECT_EQ(a.xyz_[0], 9);

  VectorXD x(4);
  EXPECT_EQ(x.Dim(), 4);
  EXPECT_EQ(x[3], 0.0);
  x[2] = 5;
  VectorXD y(x);
  EXPECT_NE(y.p_, x.p_);
  EXPECT_EQ(y[2], 5);
  VectorXD z(1);
  z = x;
  EXPECT_EQ(z.Dim(), 4);
  EXPECT_EQ(z[2], 5);

  VectorD view(x);  // a second view
  EXPECT_EQ(view.p_, x.p_);
}

}  // namespace
