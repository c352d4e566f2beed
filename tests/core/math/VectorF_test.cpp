/*
 * Checks float vectors for reduction into the range from 0 up to 1, comparison within a tolerance,
 * arithmetic and who holds the storage. A copied vector points at elements of its own, while a
 * clone shares those of its source. Operands of unequal length compare as different, but end the
 * program when assigned or added.
 */
#include "core/math/VectorF.h"

#include <gtest/gtest.h>

namespace {

TEST(VectorF, FractionalizeWithTheFloatTolerance) {
  // 0.9999995 lies 5e-7 below 1 and snaps to 0, while 0.999998 is 2e-6 below and stays. Adding 1
  // to -1e-9 rounds to exactly 1 in float, which must also come out as 0.
  const float cases[][2] = {
      {0.9999995f, 0.0f}, {-0.25f, 0.75f}, {1.5f, 0.5f}, {-1e-9f, 0.0f},
      {0.999998f, 0.999998f}, {3.0f, 0.0f}, {2.125f, 0.125f},
  };
  for (const auto &c : cases) {
    float v = c[0];
    VectorF::Fractionalize(&v, 1);
    EXPECT_EQ(v, c[1]) << "from " << c[0];
  }
  Vector3F p(-0.5f, 1.25f, 0.9999995f);
  p.Fractionalize();
  EXPECT_EQ(p.xyz_[0], 0.5f);
  EXPECT_EQ(p.xyz_[1], 0.25f);
  EXPECT_EQ(p.xyz_[2], 0.0f);
}

TEST(VectorF, EqualityBelowOneMillionth) {
  const float a[2] = {0.5f, 0.25f};
  float b[2] = {0.5f, 0.25f + 5e-7f};
  EXPECT_TRUE(VectorF::IsEqual(a, b, 2));
  b[1] = 0.25f + 2e-6f;
  EXPECT_FALSE(VectorF::IsEqual(a, b, 2));
  Vector3F u(1, 2, 3), w(1, 2, 3);
  EXPECT_TRUE(u.IsEqualTo(w));
  VectorF two(w.xyz_, 2);
  // The two shared elements are equal, so only the length can make this false.
  EXPECT_FALSE(u.IsEqualTo(two));
}

TEST(VectorF, CloneIsASecondViewOnTheSameStorage) {
  Vector3F v(1, 2, 3);
  VectorF *c = v.Clone(0);
  EXPECT_EQ(c->p_, v.xyz_);
  EXPECT_EQ(c->dim_, 3);
  (*c)[1] = 7;
  EXPECT_EQ(v.xyz_[1], 7);
  Object::Release(c);
}

TEST(VectorF, SumsCopiesAndConversions) {
  Vector3F a(1, 2, 3), b(0.5f, 0.5f, -1);
  a += b;
  EXPECT_EQ(a.xyz_[0], 1.5f);
  EXPECT_EQ(a.xyz_[2], 2.0f);
  Vector3F c(a);
  EXPECT_EQ(c.p_, c.xyz_);
  Vector3F d;
  d = b;
  EXPECT_EQ(d.p_, d.xyz_);
  EXPECT_EQ(d.xyz_[2], -1.0f);
  const double src[3] = {0.1, 0.2, 0.3};
  d.Initialize(src, 3);
  EXPECT_EQ(d.xyz_[1], 0.2f);
  VectorXF x(5);
  EXPECT_EQ(x[4], 0.0f);
  x[4] = 2;
  VectorXF y(x);
  EXPECT_EQ(y[4], 2.0f);
  EXPECT_NE(y.p_, x.p_);
  const float p[3] = {0, 0, 0}, q[3] = {3, 4, 12};
  EXPECT_EQ(Distance(p, q, 3), 13.0f);
  EXPECT_EQ(Distance(p, q, 2), 5.0f);
}

TEST(VectorF, LengthMismatchesEndTheProgram) {
  // The threadsafe style runs the test binary afresh for each death test instead of continuing in
  // a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Vector3F v;
  const double src[4] = {};
  EXPECT_DEATH(v.Initialize(src, 4), "dim_ == dim, file include/core/VectorF");
  VectorXF x(4);
  EXPECT_DEATH(v += x, "include/core/VectorF");
}

}  // namespace
