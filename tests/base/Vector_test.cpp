#include "base/Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Counts live instances so tests can see exactly when objects are deleted.
struct Tracked : public Object {
  static int alive;
  int value;
  explicit Tracked(int v = 0) : value(v) { alive++; }
  Tracked(const Tracked &o) : Object(o), value(o.value) { alive++; }
  ~Tracked() override { alive--; }
};
int Tracked::alive = 0;

class ObjectModel : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::alive = 0; }
  void TearDown() override { EXPECT_EQ(Tracked::alive, 0); }
};

TEST_F(ObjectModel, AddThenRemoveDeletesAFreshObject) {
  ObjVector<Tracked> list;
  Tracked *t = new Tracked;
  EXPECT_EQ(t->refcount_, 0);
  list.add(t);
  EXPECT_EQ(t->refcount_, 1);
  list.remove(0);
  EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(ObjectModel, ReleaseOfNeverHeldObjectDeletesIt) {
  Object::Release(new Tracked);
  EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(ObjectModel, CopiedObjectStartsWithoutHolders) {
  ObjVector<Tracked> list;
  Tracked *t = new Tracked(5);
  list.add(t);
  Tracked *copy = new Tracked(*t);
  EXPECT_EQ(copy->refcount_, 0);
  EXPECT_EQ(copy->value, 5);
  Object::Release(copy);
}

TEST_F(ObjectModel, SameObjectTwiceInOneListCountsTwice) {
  ObjVector<Tracked> list;
  Tracked *t = new Tracked;
  list.add(t);
  list.add(t);
  EXPECT_EQ(t->refcount_, 2);
  list.remove(1);
  EXPECT_EQ(Tracked::alive, 1);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], t);
}

TEST_F(ObjectModel, CopiedListSharesItsElements) {
  auto *list = new ObjVector<Tracked>;
  for (int i = 0; i < 3; i++) list->add(new Tracked(i));
  {
    ObjVector<Tracked> copy(*list);
    for (unsigned i = 0; i < 3; i++) {
      EXPECT_EQ(copy[i], (*list)[i]);
      EXPECT_EQ(copy[i]->refcount_, 2);
    }
  }
  EXPECT_EQ(Tracked::alive, 3);
  EXPECT_EQ((*list)[0]->refcount_, 1);
  delete list;
}

TEST_F(ObjectModel, AssignmentReplacesAndSelfAssignmentKeeps) {
  ObjVector<Tracked> a, b;
  a.add(new Tracked(1));
  b.add(new Tracked(2));
  b.add(new Tracked(3));
  a = a;
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0]->refcount_, 1);
  a = b;  // the old element of a is released and deleted
  EXPECT_EQ(Tracked::alive, 2);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1]->refcount_, 2);
}

TEST_F(ObjectModel, AssigningAListThatSharesTheOnlyOtherReferenceKeepsIt) {
  ObjVector<Tracked> a, b;
  Tracked *t = new Tracked(7);
  a.add(t);
  b.add(t);
  a = b;
  EXPECT_EQ(t->refcount_, 2);
  EXPECT_EQ(a[0]->value, 7);
}

// An object that holds a list of its own, and is itself Tracked.
struct Holder : public Tracked {
  explicit Holder(int v) : Tracked(v) {}
  ObjVector<Tracked> list;
};

// The source list lives inside an object that only the destination holds:
// letting go of the destination's old entries first would delete that
// object, and with it the list being copied.
TEST_F(ObjectModel, AssigningAListReachableOnlyThroughTheDestinationKeepsItsEntries) {
  ObjVector<Tracked> a;
  Holder *h = new Holder(0);
  h->list.add(new Tracked(1));
  h->list.add(new Tracked(2));
  a.add(h);
  a = h->list;  // h goes, its entries stay with a
  EXPECT_EQ(Tracked::alive, 2);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0]->value, 1);
  EXPECT_EQ(a[1]->value, 2);
  EXPECT_EQ(a[0]->refcount_, 1);
  EXPECT_EQ(a[1]->refcount_, 1);
}

TEST_F(ObjectModel, ReplaceReleasesTheOldEntryAndReferencesTheNew) {
  ObjVector<Tracked> list;
  list.add(new Tracked(1));
  list.add(new Tracked(2));
  Tracked *n = new Tracked(9);
  list.replace(0, n);
  EXPECT_EQ(Tracked::alive, 2);
  EXPECT_EQ(n->refcount_, 1);
  EXPECT_EQ(list[0]->value, 9);
  EXPECT_EQ(list[1]->value, 2);
}

TEST_F(ObjectModel, AppendAddsAReferencePerElementInOrder) {
  ObjVector<Tracked> a, b;
  a.add(new Tracked(1));
  b.add(new Tracked(2));
  b.add(new Tracked(3));
  a.append(b);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1]->value, 2);
  EXPECT_EQ(a[2]->value, 3);
  EXPECT_EQ(b[0]->refcount_, 2);
  b.clear();
  EXPECT_EQ(Tracked::alive, 3);
  EXPECT_EQ(a[2]->refcount_, 1);
}

TEST_F(ObjectModel, RemoveKeepsTheOrderOfTheRest) {
  ObjVector<Tracked> list;
  for (int i = 0; i < 5; i++) list.add(new Tracked(i));
  list.remove(1);
  std::vector<int> got;
  for (unsigned i = 0; i < list.size(); i++) got.push_back(list[i]->value);
  EXPECT_EQ(got, (std::vector<int>{0, 2, 3, 4}));
}

TEST_F(ObjectModel, SlotTakesTheNewReferenceBeforeReleasingTheOld) {
  ObjContainer<Tracked> slot;
  EXPECT_EQ(slot.get(), nullptr);
  Tracked *t = new Tracked;
  slot = t;
  EXPECT_EQ(t->refcount_, 1);
  slot = t;  // setting the held object again must not delete it
  EXPECT_EQ(Tracked::alive, 1);
  {
    ObjContainer<Tracked> copy(slot);
    EXPECT_EQ(t->refcount_, 2);
  }
  slot = static_cast<Tracked *>(nullptr);
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(ObjectModelDeath, NullItemIsAFatalError) {
  ObjVector<Tracked> list;
  EXPECT_DEATH(list.add(nullptr), "item != (__null|nullptr).*include/base/Vector");
}

TEST(ArrVectorTest, RowsOfFixedWidth) {
  ArrVector<int> a(2);
  const int row[2] = {4, 5};
  a.add(row);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a.rows(), 1u);
  EXPECT_EQ(a[1], 5);
  ArrVector<float> b(3);
  b.data_.assign(7, 1.0f);
  EXPECT_EQ(b.rows(), 2u);
  const float r[3] = {1, 2, 3};
  b.add(r);
  EXPECT_EQ(b.row(2)[0], 1.0f);  // rows start at multiples of the width
}

TEST(AryVectorTest, FreesItsArraysAndSkipsNulls) {
  aryVector<double *> v;
  v.add(new double[4]);
  v.add(nullptr);
  v.add(new double[2]);
  EXPECT_EQ(v.size(), 3u);  // ASan reports a leak or a bad delete otherwise
}

// --------------------------------------------------------------- MergeSort
struct Item {
  int key;
  int id;
};
bool Less(void *a, void *b) { return static_cast<Item *>(a)->key < static_cast<Item *>(b)->key; }
bool LessEq(void *a, void *b) { return static_cast<Item *>(a)->key <= static_cast<Item *>(b)->key; }

// A plain transcription of the merge with the right half reversed, written
// independently of the library code, to pin the order of ties.
void ReferenceSort(std::vector<Item *> &a, long first, long last, bool (*before)(void *, void *)) {
  if (first >= last) return;
  long mid = (first + last) / 2;
  ReferenceSort(a, first, mid, before);
  ReferenceSort(a, mid + 1, last, before);
  std::vector<Item *> left(a.begin() + first, a.begin() + mid + 1);
  std::vector<Item *> right(a.begin() + mid + 1, a.begin() + last + 1);
  std::vector<Item *> tmp = left;
  tmp.insert(tmp.end(), right.rbegin(), right.rend());
  long i = 0, j = static_cast<long>(tmp.size()) - 1;
  for (long p = first; p <= last; p++) a[p] = before(tmp[i], tmp[j]) ? tmp[i++] : tmp[j--];
}

TEST(MergeSortTest, SmallCases) {
  Item it[3] = {{3, 0}, {1, 1}, {2, 2}};
  void *a[3] = {&it[0], &it[1], &it[2]};
  void *tmp[3];
  MergeSort(a, tmp, 1, 1, Less, 1);  // one element
  MergeSort(a, tmp, 2, 0, Less, 1);  // first above last
  EXPECT_EQ(a[0], &it[0]);
  EXPECT_EQ(a[1], &it[1]);
  MergeSort(a, tmp, 0, 2, Less, 1);
  EXPECT_EQ(static_cast<Item *>(a[0])->key, 1);
  EXPECT_EQ(static_cast<Item *>(a[1])->key, 2);
  EXPECT_EQ(static_cast<Item *>(a[2])->key, 3);
}

TEST(MergeSortTest, TiesFollowTheReversedMerge) {
  // Two equal keys split across halves: with "<" the right one wins the tie
  // and comes first; with "<=" the left one does.
  Item it[4] = {{1, 0}, {2, 1}, {1, 2}, {3, 3}};
  for (auto before : {Less, LessEq}) {
    void *a[4] = {&it[0], &it[1], &it[2], &it[3]};
    void *tmp[4];
    MergeSort(a, tmp, 0, 3, before, 1);
    int first = static_cast<Item *>(a[0])->id;
    EXPECT_EQ(first, before == Less ? 2 : 0);
  }
}

TEST(MergeSortTest, RandomDataWithManyTiesMatchesTheReference) {
  std::mt19937 rng(42);
  for (int n : {2, 3, 7, 64, 1000}) {
    std::vector<Item> items(n);
    for (int i = 0; i < n; i++) items[i] = {static_cast<int>(rng() % 5), i};
    for (auto before : {Less, LessEq}) {
      std::vector<Item *> expect;
      std::vector<void *> a, tmp(n);
      for (auto &x : items) {
        expect.push_back(&x);
        a.push_back(&x);
      }
      ReferenceSort(expect, 0, n - 1, before);
      MergeSort(a.data(), tmp.data(), 0, n - 1, before, 1);
      for (int i = 0; i < n; i++) ASSERT_EQ(a[i], expect[i]) << "n=" << n << " i=" << i;
      for (int i = 1; i < n; i++)
        ASSERT_LE(static_cast<Item *>(a[i - 1])->key, static_cast<Item *>(a[i])->key);
    }
  }
}

}  // namespace
