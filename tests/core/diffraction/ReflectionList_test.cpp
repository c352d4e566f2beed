// Reflection lists: generation over an index box, expansion of lists read
// from files, and removal of duplicates.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "DiffractionTestUtil.h"
#include "base/Vec3.h"
#include "core/diffraction/Reflection.h"
#include "core/diffraction/ReflectionPowder.h"

using namespace difftest;

namespace {

// Pairs the generated records with a reverse lookup from index to position in list. If two records
// held the same index, owner would keep the later position.
struct Generated {
  ObjVector<StructureFactor> list;
  std::map<Hkl, unsigned long> owner;  // every equivalent -> its record
};

// Fills out.list through CreateReflectionList, then indexes the equivalents it finds there. A null
// prototype gives plain StructureFactor records. owner is not cleared first, so a reused Generated
// keeps its old entries.
void Generate(Crystal &c, const int *hmax, double dmin, bool nonNegativeFirst, Generated &out,
              StructureFactor *prototype = nullptr) {
  StructureFactor plain;
  // Both arms of the conditional are StructureFactor lvalues, so it yields the caller's object
  // without slicing it, and a derived prototype keeps its dynamic type.
  StructureFactor::CreateReflectionList(out.list, prototype ? *prototype : plain,
                                        c.GetSymOp(), c.GetMatrixO2C(), hmax, dmin, 0.0,
                                        nonNegativeFirst, 3);
  for (unsigned long i = 0; i < out.list.size(); i++) {
    const StructureFactor &sf = *out.list[i];
    for (unsigned long r = 0; r < sf.equiv_.rows(); r++) {
      Hkl h{sf.equiv_.row(r)[0], sf.equiv_.row(r)[1], sf.equiv_.row(r)[2]};
      out.owner[h] = i;
    }
  }
}

// Since g_ is 1/d, ascending g_ means descending d. Ties are allowed, and a list of zero or one
// record passes.
void ExpectSorted(const ObjVector<StructureFactor> &list) {
  for (unsigned long i = 1; i < list.size(); i++) ASSERT_LE(list[i - 1]->g_, list[i]->g_);
}

// Reference sets from cctbx (miller.build_set with anomalous_flag=True):
// the same orbits, the same multiplicities, and no absent reflection.
TEST(ReflectionList, AgreesWithCctbxOverASpreadOfGroups) {
  const std::vector<RefSet> sets = ReadSets();
  ASSERT_EQ(sets.size(), 12u);
  for (const RefSet &set : sets) {
    SCOPED_TRACE(set.group);
    Crystal c(3);
    SetCell(c, set.cell);
    SetOps(c, set.ops);
    int hmax[3];
    BoxFor(set.cell, set.dmin, hmax);
    Generated gen;
    Generate(c, hmax, set.dmin, false, gen);
    EXPECT_EQ(gen.list.size(), set.mult.size());
    for (const auto &hm : set.mult) {
      auto it = gen.owner.find(hm.first);
      ASSERT_NE(it, gen.owner.end()) << hm.first[0] << " " << hm.first[1] << " " << hm.first[2];
      const StructureFactor &sf = *gen.list[it->second];
      EXPECT_EQ((int)sf.equiv_.rows(), hm.second);
      // Orbit times stabilizer equals the number of operators: an index that two of four operators
      // leave in place has 2 rows and nStab_ 2. This holds when the box contains the whole orbit.
      EXPECT_EQ((int)sf.equiv_.rows() * sf.nStab_, (int)set.ops.size());
      // A phase_ row is a cosine and sine pair, so its modulus must be 1.
      EXPECT_NEAR(std::hypot(sf.phase_.row(0)[0], sf.phase_.row(0)[1]), 1.0, 1e-12);
    }
    for (const Hkl &h : set.absent)
      EXPECT_EQ(gen.owner.count(h), 0u) << h[0] << " " << h[1] << " " << h[2];
    ExpectSorted(gen.list);
    // The cutoff is compared without a tolerance, so a record just below dmin fails.
    for (unsigned long i = 0; i < gen.list.size(); i++)
      ASSERT_GE(1.0 / gen.list[i]->g_, set.dmin);
  }
}

TEST(ReflectionList, P1UnitBoxGivesTwentySixSingleRecords) {
  Crystal c(3);
  const double cell[6] = {4.0, 5.0, 6.0, 90, 90, 90};
  SetCell(c, cell);
  SetOps(c, {"x,y,z"});
  const int hmax[3] = {1, 1, 1};
  Generated gen;
  Generate(c, hmax, 0.0, false, gen);
  // The box has 3 x 3 x 3 = 27 indices, less the origin. With the identity as sole operator, h and
  // -h stay separate records.
  ASSERT_EQ(gen.list.size(), 26u);
  for (unsigned long i = 0; i < gen.list.size(); i++) {
    EXPECT_EQ(gen.list[i]->equiv_.rows(), 1u);
    EXPECT_EQ(gen.list[i]->nStab_, 1);
    EXPECT_NE(First(*gen.list[i]), (Hkl{0, 0, 0}));
  }
  ExpectSorted(gen.list);
  // The longest d first: (0 0 +-1) along the 6 A axis.
  EXPECT_NEAR(gen.list[0]->g_, 1.0 / 6.0, 1e-12);
}

TEST(ReflectionList, NonNegativeFirstKeepsOneHalfOfTheBox) {
  Crystal c(3);
  const double cell[6] = {4.0, 5.0, 6.0, 90, 90, 90};
  SetCell(c, cell);
  SetOps(c, {"x,y,z", "-x,y+1/2,-z"});  // P 21: no operator maps h onto -h
  const int hmax[3] = {2, 2, 2};
  Generated half, all;
  Generate(c, hmax, 0.0, true, half);
  Generate(c, hmax, 0.0, false, all);
  // The flag binds the first row of a record, not its other equivalents: the twofold screw takes
  // (1 1 1) to (-1 1 -1), whose h is negative.
  for (unsigned long i = 0; i < half.list.size(); i++) EXPECT_GE(First(*half.list[i])[0], 0);
  // Without the flag both (1 1 1) and (-1 -1 -1) are representatives.
  EXPECT_NE(all.owner.at(Hkl{1, 1, 1}), all.owner.at(Hkl{-1, -1, -1}));
  // (0 k 0) with k odd is absent under the screw axis.
  EXPECT_EQ(all.owner.count(Hkl{0, 1, 0}), 0u);
  // The half translation along b shifts the phase by k/2 turns: half a turn at k = 1 cancels the
  // sum, a whole turn at k = 2 leaves it.
  EXPECT_EQ(all.owner.count(Hkl{0, 2, 0}), 1u);
}

TEST(ReflectionList, EquivalentsOutsideTheBoxAreNotCounted) {
  Crystal c(3);
  const double cell[6] = {5.0, 5.0, 6.0, 90, 90, 90};
  SetCell(c, cell);
  SetOps(c, {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"});  // P 4
  const int hmax[3] = {2, 1, 1};
  Generated gen;
  Generate(c, hmax, 0.0, false, gen);
  const StructureFactor &sf = *gen.list[gen.owner.at(Hkl{2, 1, 0})];
  // (1 -2 0) and (-1 2 0) lie outside |k| <= 1.
  EXPECT_EQ(sf.equiv_.rows(), 2u);
  // nStab_ counts operators that fix the index, so the box does not change it. Here 2 rows x 1 is
  // less than the 4 operators, because half the orbit was cut off.
  EXPECT_EQ(sf.nStab_, 1);
  const StructureFactor &axial = *gen.list[gen.owner.at(Hkl{1, 1, 1})];
  // The orbit (1 1 1), (-1 1 1), (-1 -1 1), (1 -1 1) fits the box entirely, so all four rows
  // remain.
  EXPECT_EQ(axial.equiv_.rows(), 4u);
}

// A box too large for the visited flags yields nothing instead of an
// allocation the machine cannot hold.
TEST(ReflectionList, OversizedBoxYieldsAnEmptyList) {
  Crystal c(3);
  const double cell[6] = {4.0, 4.0, 4.0, 90, 90, 90};
  SetCell(c, cell);
  SetOps(c, {"x,y,z"});
  // Each axis spans 2 x 1048576 + 1 = 2097153 indices, and their product slightly exceeds 2^63, so
  // even a signed 64-bit cell count would overflow.
  const int hmax[3] = {1 << 20, 1 << 20, 1 << 20};
  Generated gen;
  Generate(c, hmax, 1.0, false, gen);
  EXPECT_TRUE(gen.list.empty());
  // A negative bound leaves no index on that axis, since the range would run from 1 to -1. The
  // result must again be an empty list.
  const int empty[3] = {-1, 2, 2};
  Generate(c, empty, 0.0, false, gen);
  EXPECT_TRUE(gen.list.empty());
}

TEST(ReflectionList, RecordsAreClonesOfThePrototype) {
  Crystal c(3);
  const double cell[6] = {4.0, 4.0, 4.0, 90, 90, 90};
  SetCell(c, cell);
  SetOps(c, {"x,y,z", "-x,-y,-z"});
  ReflectionPowder proto;
  proto.phaseIndex_ = 3;
  const int hmax[3] = {1, 1, 1};
  Generated gen;
  Generate(c, hmax, 0.0, false, gen, &proto);
  // The inversion joins h and -h, so the 26 indices make 13 records of two rows.
  ASSERT_EQ(gen.list.size(), 13u);
  for (unsigned long i = 0; i < gen.list.size(); i++) {
    // The cast succeeds only if the records were created with the prototype's dynamic type, not as
    // the base class.
    auto *r = dynamic_cast<ReflectionPowder *>(gen.list[i]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->phaseIndex_, 3);
    EXPECT_EQ(r->equiv_.rows(), 2u);
  }
  EXPECT_EQ(proto.equiv_.rows(), 0u);
}

TEST(ReflectionList, CloneCopiesRowsAndPowderFields) {
  ReflectionPowder r;
  const int row[3] = {1, -2, 3};
  const double ph[2] = {0.5, -0.25};
  r.equiv_.add(row);
  r.phase_.add(ph);
  r.F_[0] = 2.0;
  r.twoTheta_ = 31.5;
  r.profile_ = {1.0, 2.0};
  r.cosPO_[2] = 0.75;
  // The clone starts with a reference count of 0 and no list holds it, so the unique_ptr may own
  // it. Adding it to an ObjVector as well would give it two owners.
  std::unique_ptr<ReflectionPowder> c(static_cast<ReflectionPowder *>(r.Clone(0)));
  EXPECT_EQ(c->GetRefCount(), 0);
  // This compares contents, not storage; the write to the clone's row below shows that the rows
  // are not shared.
  EXPECT_EQ(c->equiv_.data_, r.equiv_.data_);
  EXPECT_EQ(c->phase_.data_, r.phase_.data_);
  EXPECT_EQ(c->F_[0], 2.0);
  EXPECT_EQ(c->twoTheta_, 31.5);
  EXPECT_EQ(c->GetNumPoints(), 2);
  EXPECT_EQ(c->cosPO_[2], 0.75);
  c->equiv_.row(0)[0] = 9;
  EXPECT_EQ(r.equiv_.row(0)[0], 1);
}

// A list as the reflection files give it: one index row each.
void AddRead(ObjVector<StructureFactor> &list, int h, int k, int l, double re = 1.0) {
  StructureFactor *sf = new StructureFactor;
  const int row[3] = {h, k, l};
  sf->equiv_.add(row);
  // The default amplitude is nonzero so that a test can see when expansion sets it to zero.
  sf->F_[0] = re;
  list.add(sf);
}

TEST(ReflectionList, ExpansionCompletesReadRecordsAndCountsAbsences) {
  Crystal c(3);
  const double cell[6] = {6.5, 7.5, 8.5, 90, 104, 90};
  SetCell(c, cell);
  SetOps(c, {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"});  // P 21/c
  ObjVector<StructureFactor> list, extinct;
  AddRead(list, 1, 2, 3);
  AddRead(list, 0, 1, 0);  // absent: 0 k 0 with k odd
  AddRead(list, 1, 0, 1);  // absent: h 0 l with l odd
  AddRead(list, 2, 0, 2);
  // The return value counts the absent records. They stay in list at their old positions, so the
  // indices used below still match the order of the AddRead calls.
  EXPECT_EQ(StructureFactor::ExpandReflectionList(list, extinct, c.GetSymOp(),
                                                  c.GetMatrixO2C(), 3, 1),
            2);
  ASSERT_EQ(list.size(), 4u);
  ASSERT_EQ(extinct.size(), 2u);
  // Both lists point to the same object, so a change made through one shows in the other.
  EXPECT_EQ(extinct[0], list[1]);
  EXPECT_EQ(list[1]->F_[0], 0.0);
  EXPECT_EQ(list[0]->F_[0], 1.0);
  EXPECT_EQ(list[0]->equiv_.rows(), 4u);
  // With k = 0 the glide plane maps (2 0 2) onto itself, and the other two operators give (-2 0
  // -2): 2 rows, each reached twice.
  EXPECT_EQ(list[3]->equiv_.rows(), 2u);
  EXPECT_EQ(list[3]->nStab_, 2);
  for (unsigned long i = 0; i < list.size(); i++) {
    EXPECT_GT(list[i]->g_, 0.0);
    // Centrosymmetric: -h is always an equivalent, so no Friedel mark.
    EXPECT_EQ(list[i]->flags_ & StructureFactor::FRIEDEL, 0u);
  }
  EXPECT_EQ(First(*list[0]), (Hkl{1, 2, 3}));
  // Monoclinic 1/d^2 = (h^2/a^2 + k^2 sin^2 b / b^2 + l^2/c^2 - 2 h l cos b / (a c)) / sin^2 b.
  const double beta = 104 * kDegToRad, sb = std::sin(beta);
  // The terms are for (1 2 3): 4 and 9 are k^2 and l^2, and 2 * 3 is 2 h l. The cosine of 104
  // degrees is negative, so the last term adds to the sum.
  const double inv2 = (1 / (6.5 * 6.5) + 4 * sb * sb / (7.5 * 7.5) + 9 / (8.5 * 8.5) -
                       2 * 3 * std::cos(beta) / (6.5 * 8.5)) / (sb * sb);
  EXPECT_NEAR(list[0]->g_, std::sqrt(inv2), 1e-6);
}

TEST(ReflectionList, ExpansionMarksFriedelMatesOnlyWithoutInversion) {
  Crystal c(3);
  const double cell[6] = {6.0, 7.0, 8.0, 90, 90, 90};
  SetCell(c, cell);
  SetOps(c, {"x,y,z", "-x,y+1/2,-z"});  // P 21
  ObjVector<StructureFactor> list, extinct;
  AddRead(list, 1, 2, 3);
  AddRead(list, 1, 0, 0);  // (1 0 0) -> (-1 0 0): its own Friedel mate
  // The final argument 1 asks for the marks. (1 2 3) has the single mate (-1 2 -3) here, so (-1 -2
  // -3) is not an equivalent and the record is marked.
  StructureFactor::ExpandReflectionList(list, extinct, c.GetSymOp(), c.GetMatrixO2C(), 3, 1);
  EXPECT_EQ(list[0]->flags_ & StructureFactor::FRIEDEL, StructureFactor::FRIEDEL);
  EXPECT_EQ(list[1]->flags_ & StructureFactor::FRIEDEL, 0u);
  // Without the argument the marks are left alone.
  list[1]->flags_ = StructureFactor::FRIEDEL;
  // The mark set by hand is one that this record did not get with argument 1, so its survival
  // shows that argument 0 does not recompute it.
  StructureFactor::ExpandReflectionList(list, extinct, c.GetSymOp(), c.GetMatrixO2C(), 3, 0);
  EXPECT_EQ(list[1]->flags_, StructureFactor::FRIEDEL);
}

TEST(ReflectionList, DuplicateRemoval) {
  Crystal c(3);
  const double cell[6] = {5.0, 5.0, 5.0, 90, 90, 90};
  SetCell(c, cell);
  SetOps(c, {"x,y,z", "-x,-y,-z"});
  const int hmax[3] = {2, 2, 2};
  Generated gen;
  Generate(c, hmax, 0.0, false, gen);
  // Here n is (5 x 5 x 5 - 1) / 2 = 62, as the inversion pairs the indices and nothing is absent.
  const unsigned long n = gen.list.size();
  ObjVector<StructureFactor> empty;
  EXPECT_EQ(StructureFactor::RemoveDuplicate(gen.list, empty, c.GetSymOp(), c.GetMatrixO2C(), 3),
            0);
  EXPECT_EQ(gen.list.size(), n);

  // The reference names (-1 0 0) and (0 2 -1): the records holding them as
  // equivalents go, and a reference index that no record holds removes
  // nothing.
  ObjVector<StructureFactor> reference, extinct;
  AddRead(reference, -1, 0, 0);
  AddRead(reference, 0, 2, -1);
  AddRead(reference, 7, 7, 7);
  StructureFactor::ExpandReflectionList(reference, extinct, c.GetSymOp(), c.GetMatrixO2C(), 3, 0);
  // (-1 0 0) and (0 2 -1) each match one record, while (7 7 7) lies outside the box of 2, so the
  // count is 2 and not 3.
  EXPECT_EQ(
      StructureFactor::RemoveDuplicate(gen.list, reference, c.GetSymOp(), c.GetMatrixO2C(), 3), 2);
  EXPECT_EQ(gen.list.size(), n - 2);
  for (unsigned long i = 0; i < gen.list.size(); i++)
    for (unsigned long r = 0; r < gen.list[i]->equiv_.rows(); r++) {
      const int *h = gen.list[i]->equiv_.row(r);
      // Testing one index of each pair is enough: the removed record held both (1 0 0) and (-1 0
      // 0).
      EXPECT_FALSE(h[0] == 1 && h[1] == 0 && h[2] == 0);
      EXPECT_FALSE(h[0] == 0 && h[1] == 2 && h[2] == -1);
    }
  // The reference record is still held by its own list alone, so the removal neither released it
  // nor kept a hold on it.
  EXPECT_EQ(reference[0]->GetRefCount(), 1);
}

}  // namespace
