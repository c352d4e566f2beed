// Homogeneous 4 x 4 transforms; the general rotation against scipy
// (tests/data/math/linalg.txt).
#include "core/math/Matrix4D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "support/Fixture.h"

namespace {

const double kPi = 3.141592653589793;

const Fixture &Ref() {
  static Fixture f(NORIX_TEST_DATA_DIR "math/linalg.txt");
  return f;
}

Matrix4D RotationZ(double angle) {
  Matrix4D r;
  r.RotateZ(angle);
  return r;
}

TEST(Matrix4D, StartsAsIdentityAndPointsAtItsOwnArray) {
  Matrix4D a;
  EXPECT_TRUE(a.IsIdentityMatrix());
  EXPECT_EQ(a.p_, a.m);
  EXPECT_EQ(a.dim_[0], 4);
  EXPECT_EQ(a.ld_, 4);
  a(0, 3) = 0.5;
  Matrix4D b(a);
  EXPECT_EQ(b.p_, b.m);
  EXPECT_EQ(b(0, 3), 0.5);
  Matrix4D c;
  c = a;
  EXPECT_EQ(c.p_, c.m);
  EXPECT_EQ(c.m[12], 0.5);
  Matrix4D *d = a.Clone(0);
  EXPECT_EQ(d->p_, d->m);
  EXPECT_TRUE(d->IsEqualTo(a));
  Object::Release(d);
  for (int k = 0; k < 16; k++) EXPECT_EQ(Matrix4D::E[k], k % 5 == 0 ? 1.0 : 0.0);
}

// Freed matrices are kept per thread for the next ones: matrices made in
// one thread and released in another (more than are kept), then made again
// in both, are each a fresh identity of their own storage, and none is
// handed out twice.
TEST(Matrix4D, MatricesReleasedInBulkAndInOtherThreadsAreMadeAfresh) {
  constexpr int kCount = 3000;
  std::vector<Matrix4D *> made;
  for (int k = 0; k < kCount; k++) {
    made.push_back(new Matrix4D);
    made.back()->Translate(k, 0.5, -k);
  }
  std::thread other([&made]() {
    for (Matrix4D *m : made) Object::Release(m);
  });
  other.join();
  made.clear();
  auto makeAll = [](std::vector<std::unique_ptr<Matrix4D>> &out) {
    for (int k = 0; k < kCount; k++) out.emplace_back(new Matrix4D);
  };
  std::vector<std::unique_ptr<Matrix4D>> here, there;
  makeAll(here);
  std::thread maker([&there, &makeAll]() { makeAll(there); });
  maker.join();
  std::set<const Matrix4D *> seen;
  for (const auto *list : {&here, &there})
    for (const auto &m : *list) {
      EXPECT_TRUE(seen.insert(m.get()).second);
      EXPECT_TRUE(m->IsIdentityMatrix());
      EXPECT_EQ(m->p_, m->m);
    }
  // A released matrix goes back without harm to the ones still held.
  here.resize(kCount / 2);
  for (int k = 0; k < kCount / 2; k++) here.emplace_back(new Matrix4D(RotationZ(0.25 * k)));
  for (int k = 0; k < kCount / 2; k++) EXPECT_TRUE(here[static_cast<size_t>(k)]->IsIdentityMatrix());
  EXPECT_NEAR((*here.back())(0, 0), std::cos(0.25 * (kCount / 2 - 1)), 1e-12);
}

TEST(Matrix4D, InitializeFromARowMajorLinearPart) {
  const double a[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  Matrix4D m;
  m(0, 3) = 7;
  m.Initialize(a);
  EXPECT_EQ(m(0, 1), 2);
  EXPECT_EQ(m(2, 0), 7);
  EXPECT_EQ(m(0, 3), 0);
  EXPECT_EQ(m(3, 3), 1);
  // The general MatrixD filling is still reachable.
  double src[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
  m.Initialize(src, 3, 3, 3, 'N', 1.0);
  EXPECT_EQ(m(1, 1), 2);
}

TEST(Matrix4D, QuarterTurnAboutZ) {
  Matrix4D r = RotationZ(kPi / 2);
  float p[3] = {1, 0, 0};
  r.Transform(p);
  EXPECT_NEAR(p[0], 0, 1e-7);
  EXPECT_NEAR(p[1], 1, 1e-7);
  EXPECT_NEAR(p[2], 0, 1e-7);
  // Counter-clockwise seen from the tip of each axis.
  Matrix4D rx;
  rx.RotateX(kPi / 2);
  float q[3] = {0, 1, 0}, out[3];
  rx.Transform(q, out);
  EXPECT_NEAR(out[2], 1, 1e-7);
  Matrix4D ry;
  ry.RotateY(kPi / 2);
  float s[3] = {0, 0, 1};
  ry.Transform(s, out);
  EXPECT_NEAR(out[0], 1, 1e-7);
}

TEST(Matrix4D, RotationAboutAGeneralAxisMatchesScipy) {
  const RefMatrix &axis = Ref()["rotate.axis"];
  Matrix4D m;
  m.Rotate(Ref()["rotate.angle"][0], axis[0], axis[1], axis[2]);
  const RefMatrix &R = Ref()["rotate.R"];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) EXPECT_NEAR(m(i, j), R(i, j), 1e-15);
    EXPECT_EQ(m(i, 3), 0);
    EXPECT_EQ(m(3, i), 0);
  }
  EXPECT_EQ(m(3, 3), 1);
}

TEST(Matrix4D, TranslateActsAfterAndMultRBefore) {
  Matrix4D r = RotationZ(kPi / 2);
  Matrix4D a(r);
  a.Translate(1, 2, 3);  // T R: last column t, linear part untouched
  EXPECT_EQ(a(0, 3), 1);
  EXPECT_EQ(a(1, 3), 2);
  EXPECT_EQ(a(2, 3), 3);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(a(i, j), r(i, j));

  Matrix4D t;
  t.Translate(1, 2, 3);
  Matrix4D b(r);
  b.MultR(t.m);  // R T: last column R t = (-2, 1, 3)
  EXPECT_NEAR(b(0, 3), -2, 1e-15);
  EXPECT_NEAR(b(1, 3), 1, 1e-15);
  EXPECT_NEAR(b(2, 3), 3, 1e-15);

  Matrix4D c;
  c.Translate(1, 2, 3);
  c.RotateZ(kPi / 2);  // the translation turns as well
  EXPECT_TRUE(c.IsEqualTo(b));

  Matrix4D d(t);
  d.Mult(r.m);  // Mult multiplies on the left: R T
  EXPECT_TRUE(d.IsEqualTo(b));
}

TEST(Matrix4D, ScaleMultipliesRowsAndKeepsTheBottomRow) {
  Matrix4D m;
  m.Translate(1, 1, 1);
  m(3, 3) = -1;
  m.Scale(2, 3, 4);
  EXPECT_EQ(m(0, 0), 2);
  EXPECT_EQ(m(1, 1), 3);
  EXPECT_EQ(m(2, 2), 4);
  EXPECT_EQ(m(2, 3), 4);
  EXPECT_EQ(m(3, 3), -1);
}

TEST(Matrix4D, CompareTellsLinearPartFromTranslation) {
  Matrix4D a = RotationZ(0.3);
  a.Translate(0.25, 0.5, 0.75);
  Matrix4D b(a);
  EXPECT_EQ(a.Compare(b.m), 0);
  b.m[13] += 1e-3;
  EXPECT_EQ(a.Compare(b.m), 1);
  b.m[1] += 1e-5;
  EXPECT_EQ(a.Compare(b.m), 2);
  Matrix4D c(a);
  c.m[15] = -1;  // the time-reversal sign sits in column 3
  EXPECT_EQ(a.Compare(c.m), 1);
  Matrix4D n(a);
  n.m[12] = std::nan("");
  EXPECT_EQ(a.Compare(n.m), 1);
}

TEST(Matrix4D, TransformUsesTheTranslationWhateverTheCorner) {
  // A magnetic operator: linear part, translation, corner -1.
  const RefMatrix &W = Ref()["gemv1.W"];
  Matrix4D op(W.v.data());
  ASSERT_EQ(op(3, 3), -1);
  const RefMatrix &x = Ref()["gemv1.x"];
  float p[3] = {static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])};
  float out[3];
  op.Transform(p, out);
  for (int i = 0; i < 3; i++) {
    double want = W(i, 0) * p[0] + W(i, 3) + W(i, 1) * p[1] + W(i, 2) * p[2];
    EXPECT_EQ(out[i], static_cast<float>(want));
  }
}

}  // namespace
