/*
 * Checks a clone protocol in which a flag word decides, list by list, whether a copied holder
 * shares its children with the source or gets copies of its own. The holder's Clone first copies
 * itself, which shares both child lists, and then replaces the lists whose bit is set. The test
 * tells the two outcomes apart by comparing child addresses and reference counts.
 */
#include "base/Clone.h"

#include <gtest/gtest.h>

namespace {

struct Leaf : public CloneableObj {
  int value;
  explicit Leaf(int v) : value(v) {}
  CloneableObj *Clone(unsigned) override { return new Leaf(*this); }
};

struct DerivedLeaf : public Leaf {
  static int clones;
  explicit DerivedLeaf(int v) : Leaf(v) {}
  CloneableObj *Clone(unsigned) override {
    clones++;
    return new DerivedLeaf(*this);
  }
};
int DerivedLeaf::clones = 0;

// A holder with two child lists: bit 0x1 clones the first, 0x2 the second.
struct Holder : public CloneableObj {
  ObjVector<Leaf> a, b;
  CloneableObj *Clone(unsigned flags) override {
    Holder *h = new Holder(*this);
    if (flags & 0x1) CloneChildList(h->a, flags);
    if (flags & 0x2) CloneChildList(h->b, flags);
    return h;
  }
};

TEST(CloneProtocol, FlagsChooseWhichListsAreCopiedDeeply) {
  ObjContainer<Holder> src(new Holder);
  src->a.add(new Leaf(1));
  src->a.add(new DerivedLeaf(2));
  src->b.add(new Leaf(3));

  struct Case {
    unsigned flags;
    bool aShared, bShared;
  } cases[] = {{0, true, true}, {0x1, false, true}, {0x2, true, false}, {~0u, false, false}};
  for (const auto &c : cases) {
    // The counter is static and adds up over the cases: without this reset the last case would see
    // 2 clones instead of 1.
    DerivedLeaf::clones = 0;
    ObjContainer<Holder> copy(static_cast<Holder *>(src->Clone(c.flags)));
    EXPECT_EQ(copy->refcount_, 1);
    EXPECT_EQ(copy->a[0] == src->a[0], c.aShared) << c.flags;
    EXPECT_EQ(copy->b[0] == src->b[0], c.bShared) << c.flags;
    EXPECT_EQ(src->a[0]->refcount_, c.aShared ? 2 : 1);
    // A derived child is copied through its own Clone, keeping its class.
    EXPECT_EQ(DerivedLeaf::clones, c.aShared ? 0 : 1);
    EXPECT_NE(dynamic_cast<DerivedLeaf *>(copy->a[1]), nullptr);
    EXPECT_EQ(copy->a[1]->value, 2);
  }
  // Each copy dies with its loop pass and drops its references, so shared children are back from 2
  // to 1.
  EXPECT_EQ(src->a[0]->refcount_, 1);
}

}  // namespace
