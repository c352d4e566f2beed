// Duplicate removal and the equal-matrix index behind it, against the plain
// rule: an element goes when any element before it (kept or not) is equal
// to it within 2^-23.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "base/MatrixD.h"
#include "base/MatrixSet.h"
#include "base/Vector.h"

namespace {

MatrixDD *Make(int r, int c, double fill, double corner = 0.0) {
  MatrixDD *m = new MatrixDD(r, c);
  for (int j = 0; j < c; j++)
    for (int i = 0; i < r; i++) (*m)(i, j) = fill;
  (*m)(r - 1, c - 1) += corner;
  return m;
}

// The rule as stated, quadratic: indices of the survivors.
std::vector<unsigned long> Survivors(const ObjVector<MatrixD> &list) {
  std::vector<unsigned long> keep;
  for (unsigned long i = 0; i < list.size(); i++) {
    bool dup = false;
    for (unsigned long j = 0; j < i && !dup; j++) dup = list[j]->IsEqualTo(*list[i]);
    if (!dup) keep.push_back(i);
  }
  return keep;
}

}  // namespace

TEST(RemoveDuplicates, KeepsTheFirstOfEachGroupInOrder) {
  ObjVector<MatrixD> list;
  MatrixDD *A = Make(4, 4, 0.25), *B = Make(4, 4, 0.5), *C = Make(4, 4, 0.75);
  MatrixDD *A2 = Make(4, 4, 0.25 + 1e-8);
  MatrixDD *B2 = Make(4, 4, 0.5);
  list.add(A);
  list.add(B);
  list.add(A2);
  list.add(B2);
  list.add(C);
  MatrixD::RemoveDuplicates(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], A);
  EXPECT_EQ(list[1], B);
  EXPECT_EQ(list[2], C);
  EXPECT_EQ(A->GetRefCount(), 1);
}

TEST(RemoveDuplicates, ChainsAndOddElementsFollowThePlainRule) {
  const double tol = kEqualTolerance;
  ObjVector<MatrixD> list;
  // 0 ~ 0.6 tol ~ 1.2 tol: the last equals only the second, which itself
  // goes; it goes too, because an earlier element is equal to it.
  list.add(Make(4, 4, 0.0));
  list.add(Make(4, 4, 0.6 * tol));
  list.add(Make(4, 4, 1.2 * tol));
  // Exactly the tolerance apart is not equal.
  list.add(Make(4, 4, 3.0));
  list.add(Make(4, 4, 3.0 + tol));
  // Other shapes never equal a 4 x 4.
  list.add(Make(3, 3, 0.0));
  list.add(Make(3, 4, 0.0));
  list.add(Make(3, 3, 0.0));
  // NaN equals nothing, not even itself; infinities neither.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  list.add(Make(4, 4, nan));
  list.add(Make(4, 4, nan));
  list.add(Make(4, 4, inf));
  list.add(Make(4, 4, inf));
  // Very large values keep their own resolution.
  list.add(Make(4, 4, 1e300));
  list.add(Make(4, 4, 1e300));
  list.add(Make(4, 4, -1e300));
  const std::vector<unsigned long> want = Survivors(list);
  std::vector<MatrixD *> expect;
  for (unsigned long i : want) expect.push_back(list[i]);
  MatrixD::RemoveDuplicates(list);
  ASSERT_EQ(list.size(), expect.size());
  for (unsigned long k = 0; k < expect.size(); k++) EXPECT_EQ(list[k], expect[k]) << k;
  EXPECT_EQ(list.size(), 11u);
}

TEST(RemoveDuplicates, RandomOperatorListsMatchThePlainRule) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> rot(-1, 1), den(1, 12), num(0, 11), coin(0, 3);
  std::uniform_real_distribution<double> jitter(-1.5e-7, 1.5e-7);
  for (int round = 0; round < 20; round++) {
    ObjVector<MatrixD> list;
    std::vector<MatrixDD *> base;
    for (int k = 0; k < 60; k++) {
      MatrixDD *m = new MatrixDD(4, 4);
      m->Initialize();
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) (*m)(i, j) = rot(rng);
        (*m)(i, 3) = static_cast<double>(num(rng) % den(rng)) / den(rng);
      }
      base.push_back(m);
      list.add(m);
    }
    // Copies of random elements, exact or moved by up to a little more than
    // the tolerance in a few elements.
    for (int k = 0; k < 400; k++) {
      const MatrixDD *src = base[rng() % base.size()];
      MatrixDD *m = new MatrixDD(*src);
      if (coin(rng))
        for (int e = 0; e < 3; e++) m->p_[rng() % 16] += jitter(rng);
      list.add(m);
    }
    const std::vector<unsigned long> want = Survivors(list);
    std::vector<MatrixD *> expect;
    for (unsigned long i : want) expect.push_back(list[i]);
    MatrixD::RemoveDuplicates(list);
    ASSERT_EQ(list.size(), expect.size()) << round;
    for (unsigned long k = 0; k < expect.size(); k++) ASSERT_EQ(list[k], expect[k]);
  }
}

TEST(MatrixSet, FindsTheEarliestEqualMatrix) {
  MatrixSet set;
  MatrixDD *a = Make(4, 4, 1.0), *b = Make(4, 4, 1.0 + 1e-8), *c = Make(4, 4, 2.0);
  set.add(a);
  set.add(b);
  set.add(c);
  MatrixDD *q = Make(4, 4, 1.0 + 5e-8);
  EXPECT_EQ(set.find(*q), a);
  MatrixDD *r = Make(4, 4, 1.5);
  EXPECT_EQ(set.find(*r), nullptr);
  set.clear();
  EXPECT_EQ(set.find(*q), nullptr);
  for (MatrixDD *m : {a, b, c, q, r}) delete m;
}
