#include "core/scene/BondSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <typeinfo>
#include <utility>

#include "BuildTestUtil.h"
#include "support/OutputCapture.h"
#include "core/math/Matrix4D.h"

using namespace buildtest;

namespace {

constexpr unsigned short kInList = 0x800;

std::unique_ptr<Crystal> P1Phase(float edge) {
  std::unique_ptr<Crystal> phase(new Crystal(3));
  const float cell[6] = {edge, edge, edge, 90, 90, 90};
  SetCellAndGroup(*phase, cell, 0);
  phase->cell_.ops_.clear();
  phase->cell_.ops_.add(new Matrix4D);
  return phase;
}

double Distance(const XAtom &a, const XAtom &b) {
  double s = 0;
  for (int k = 0; k < 3; k++) s += (a.p_[k] - b.p_[k]) * (a.p_[k] - b.p_[k]);
  return std::sqrt(s);
}

// No two listed atoms at one place, and every bond of the listed atoms
// within its specification's lengths.
void ExpectSound(const Crystal &phase) {
  for (unsigned long i = 0; i < phase.atoms_.size(); i++)
    for (unsigned long j = 0; j < i; j++)
      ASSERT_GT(Distance(*phase.atoms_[i], *phase.atoms_[j]), 1e-3) << i << " " << j;
  for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
    const Bond &bond = *phase.bonds_[b];
    ASSERT_LT(static_cast<unsigned long>(bond.atom1_), phase.atoms_.size());
    ASSERT_LT(static_cast<unsigned long>(bond.atom2_), phase.atoms_.size());
    ASSERT_GE(bond.spec_, 0);
    ASSERT_LT(static_cast<unsigned long>(bond.spec_), phase.bondSpecs_.size());
    const double d = Distance(*phase.atoms_[bond.atom1_], *phase.atoms_[bond.atom2_]);
    EXPECT_NEAR(d, bond.length_, 1e-4);
    EXPECT_LE(bond.length_, phase.bondSpecs_[bond.spec_]->maxLength_ + 1e-6);
  }
}

}  // namespace

TEST(BondSearch, BoundaryMode0MatchesPairSearch) {
  for (const RefCase &rc : LoadCases()) {
    auto phase = PhaseFor(rc);
    phase->bondSpecs_.add(Spec(rc.a1.c_str(), rc.a2.c_str(), rc.maxLength, 0, 0));
    Build(*phase);
    // No atom outside the range is shown.
    const std::vector<int> map = ExpectSameAtoms(*phase, rc.atoms, rc.name);
    std::set<std::pair<int, int>> got;
    for (unsigned long b = 0; b < phase->bonds_.size(); b++) {
      const Bond &bond = *phase->bonds_[b];
      int i = map[bond.atom1_], j = map[bond.atom2_];
      if (i > j) std::swap(i, j);
      EXPECT_TRUE(got.insert({i, j}).second) << rc.name << ": bond made twice";
      // The first atom is the A1 end.
      EXPECT_STREQ(phase->sites_[phase->atoms_[bond.atom1_]->site_]->symbol_, rc.a1.c_str());
    }
    const std::set<std::pair<int, int>> want(rc.bonds.begin(), rc.bonds.end());
    EXPECT_EQ(got, want) << rc.name;
    ExpectSound(*phase);
  }
}

TEST(BondSearch, BoundaryMode1ShowsNeighboursOfShownAtoms) {
  for (const RefCase &rc : LoadCases()) {
    auto phase = PhaseFor(rc);
    phase->bondSpecs_.add(
        Spec(rc.a1.c_str(), rc.a2.c_str(), rc.maxLength, 0, 1, BondSpec::SHOW_POLY));
    Build(*phase);
    ASSERT_EQ(phase->atoms_.size(), rc.extended.size()) << rc.name;
    ExpectSameAtoms(*phase, rc.extended, rc.name);
    // Atoms inside the range come first.
    for (unsigned long i = 0; i < rc.atoms.size(); i++)
      EXPECT_GE(Match(*phase, *phase->atoms_[i], rc.atoms), 0) << rc.name << " " << i;
    for (unsigned long i = 0; i < phase->atoms_.size(); i++)
      EXPECT_TRUE(phase->atoms_[i]->flags_ & kInList);
    ExpectSound(*phase);
  }
}

TEST(BondSearch, OctahedraInRockSaltAndRutile) {
  const struct {
    const char *name;
    int centres;  // A1 atoms in the range [0, 1]^3
  } cases[] = {{"nacl", 14}, {"rutile", 9}};
  for (const auto &c : cases) {
    const RefCase rc = CaseNamed(c.name);
    auto phase = PhaseFor(rc);
    phase->bondSpecs_.add(
        Spec(rc.a1.c_str(), rc.a2.c_str(), rc.maxLength, 0, 1, BondSpec::SHOW_POLY));
    for (unsigned long s = 0; s < phase->sites_.size(); s++)
      phase->sites_[s]->flags_ |= XSite::POLY_SHOWN;
    Build(*phase);
    int centres = 0;
    for (unsigned long i = 0; i < phase->atoms_.size(); i++) {
      const XAtom &a = *phase->atoms_[i];
      if (rc.a1 != phase->sites_[a.site_]->symbol_) continue;
      centres++;
      EXPECT_EQ(a.bonded_.size(), 6u) << c.name << " atom " << i;
    }
    EXPECT_EQ(centres, c.centres) << c.name;
    EXPECT_EQ(phase->bonds_.size(), 6u * c.centres) << c.name;
    EXPECT_EQ(phase->sites_[0]->maxCoordination_, 6) << c.name;
    ASSERT_EQ(phase->polyhedra_.size(), static_cast<unsigned long>(c.centres)) << c.name;
    for (unsigned long p = 0; p < phase->polyhedra_.size(); p++)
      EXPECT_EQ(phase->polyhedra_[p]->faces_.size(), 8u) << c.name;  // octahedron
  }
}

// The atoms outside the range that a search shows join the atom list as
// plain atoms of their own: the outside atoms' pool, which holds its blocks
// while any of its atoms lives, gives them back once the search ends. The
// bonds and polyhedra are those of the shown atoms all the same.
TEST(BondSearch, ShownOutsideAtomsBecomePlainAtoms) {
  for (int mode : {1, 2}) {
    const RefCase rc = CaseNamed("rutile");
    auto phase = PhaseFor(rc);
    phase->bondSpecs_.add(Spec("Ti", "O", rc.maxLength, 0, mode, BondSpec::SHOW_POLY));
    for (unsigned long s = 0; s < phase->sites_.size(); s++)
      phase->sites_[s]->flags_ |= XSite::POLY_SHOWN;
    Build(*phase);
    ExpectSound(*phase);
    ASSERT_GT(phase->atoms_.size(), rc.atoms.size()) << mode;
    for (unsigned long i = 0; i < phase->atoms_.size(); i++) {
      const XAtom &a = *phase->atoms_[i];
      ASSERT_TRUE(typeid(a) == typeid(XAtom)) << mode << " atom " << i;
      EXPECT_EQ(a.p_, a.xyz_) << mode << " atom " << i;
      EXPECT_TRUE(a.flags_ & kInList) << mode << " atom " << i;
    }
    EXPECT_FALSE(phase->polyhedra_.empty()) << mode;
  }
}

TEST(BondSearch, BoundaryMode2GrowsWholeFrameworks) {
  const RefCase rc = CaseNamed("rutile");
  auto phase = PhaseFor(rc);
  phase->bondSpecs_.add(Spec("Ti", "O", rc.maxLength, 0, 2));
  Build(*phase);
  ExpectSound(*phase);
  // The framework grows beyond the one-bond shell of boundary mode 1 but
  // stops at the generated cells: the range plus 3.5 cells each side (9 cells
  // per axis) and the one-bond bin margin (here two more cells along the
  // short c axis), 6 atoms per cell.
  EXPECT_GT(phase->atoms_.size(), 6u * 9 * 9 * 9 / 2);
  EXPECT_LE(phase->atoms_.size(), 6u * 9 * 9 * 11);
  // Inner atoms are fully coordinated.
  for (unsigned long i = 0; i < rc.atoms.size(); i++) {
    const XAtom &a = *phase->atoms_[i];
    EXPECT_EQ(a.bonded_.size(), a.site_ == 0 ? 6u : 3u) << i;
  }
}

TEST(BondSearch, MoleculesCutByTheRangeAreCompleted) {
  // A four-atom chain C-C-C-C along x, 1.5 A apart, in a 20 A cell; the range
  // holds only the first two atoms. "Search molecules" completes it.
  for (int boundaryMode : {0, 1, 2}) {
    auto phase = P1Phase(20.0f);
    for (int k = 0; k < 4; k++) {
      const std::string label = "C" + std::to_string(k + 1);
      XSite *s = MakeSite(label.c_str(), "C", 0.1f + 0.075f * k, 0.5f, 0.5f);
      phase->sites_.add(s);
    }
    phase->range_[1] = 0.2f;
    phase->bondSpecs_.add(Spec("XX", "XX", 1.6f, 2, boundaryMode, BondSpec::SHOW_POLY));
    Build(*phase);
    const unsigned long want = boundaryMode == 0 ? 2 : 4;
    EXPECT_EQ(phase->atoms_.size(), want) << boundaryMode;
    EXPECT_EQ(phase->bonds_.size(), want - 1) << boundaryMode;
    // Molecule bonds span no polyhedra.
    EXPECT_TRUE(phase->polyhedra_.empty());
    for (unsigned long i = 0; i < phase->atoms_.size(); i++)
      EXPECT_TRUE(phase->atoms_[i]->bonded_.empty());
  }
}

// A bond names its rule in 16 bits: the bonds of a phase with more rules
// than that are not searched, and the user is told, rather than bonds
// naming the wrong rule.
TEST(BondSearch, MoreRulesThanABondCanNameAreRefused) {
  auto phase = P1Phase(10.0f);
  phase->sites_.add(MakeSite("Na1", "Na", 0.5f, 0.5f, 0.5f));
  phase->sites_.add(MakeSite("Cl1", "Cl", 0.75f, 0.5f, 0.5f));
  for (int k = 0; k < Bond::kMaxRules; k++) phase->bondSpecs_.add(Spec("Na", "Cl", 3.0f, 0, 0));
  {
    OutputCapture out;
    Build(*phase);
    EXPECT_EQ(OutputCapture::err(), "");
  }
  ASSERT_EQ(phase->bonds_.size(), 1u);
  phase->bondSpecs_.add(Spec("Na", "Cl", 3.0f, 0, 0));
  OutputCapture out;
  Build(*phase);
  EXPECT_TRUE(phase->bonds_.empty());
  EXPECT_NE(OutputCapture::err().find("The bonds were not searched: the phase has 32768 bond rules"),
            std::string::npos)
      << OutputCapture::err();
}

TEST(BondSearch, HydrogenPairsNeedAnExplicitRule) {
  auto phase = P1Phase(10.0f);
  phase->sites_.add(MakeSite("H1", "H", 0.5f, 0.5f, 0.5f));
  phase->sites_.add(MakeSite("H2", "H", 0.58f, 0.5f, 0.5f));
  phase->bondSpecs_.add(Spec("H", "XX", 1.2f, 1, 0));
  Build(*phase);
  EXPECT_TRUE(phase->bonds_.empty());
  phase->bondSpecs_.add(Spec("H", "H", 1.2f, 0, 0));
  Build(*phase);
  ASSERT_EQ(phase->bonds_.size(), 1u);
  EXPECT_EQ(phase->bonds_[0]->spec_, 1);
  EXPECT_NEAR(phase->bonds_[0]->length_, 0.8, 1e-5);
}

// A rule's lengths are a closed range: two atoms exactly 2 angstrom apart
// (0.25 and 0.5 of an 8 angstrom edge, exact in float) are bonded by a rule
// that ends or starts at 2, and by no rule that stops just short of it.
TEST(BondSearch, BondExactlyAtTheRulesMaximumOrMinimumLengthIsMade) {
  const struct {
    float minLength, maxLength;
    bool bonded;
  } cases[] = {
      {0.0f, 2.0f, true}, {2.0f, 3.0f, true}, {2.0f, 2.0f, true},
      {0.0f, 1.999f, false}, {2.001f, 3.0f, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "lengths " << c.minLength << " to " << c.maxLength);
    auto phase = P1Phase(8.0f);
    phase->sites_.add(MakeSite("Si1", "Si", 0.25f, 0.5f, 0.5f));
    phase->sites_.add(MakeSite("O1", "O", 0.5f, 0.5f, 0.5f));
    for (unsigned long s = 0; s < phase->sites_.size(); s++)
      phase->sites_[s]->flags_ |= XSite::SHOWN;
    BondSpec *spec = Spec("Si", "O", c.maxLength, 0, 0);
    spec->minLength_ = c.minLength;
    phase->bondSpecs_.add(spec);
    Build(*phase);
    if (!c.bonded) {
      EXPECT_TRUE(phase->bonds_.empty());
      continue;
    }
    ASSERT_EQ(phase->bonds_.size(), 1u);
    EXPECT_EQ(phase->bonds_[0]->length_, 2.0);
    EXPECT_TRUE(phase->bonds_[0]->flags_ & Bond::SHOWN);
  }
}

TEST(BondSearch, ProposedRulesAreCheckedAgainstTheStructure) {
  // An apatite-like fragment: P with O at 1.55 A, Ca with O at 2.4 A and
  // P at 3.2 A. With P-O found, Ca-P may not be longer than Ca-O; the
  // proposal that makes no bond (As-O) is dropped and the bonds' rule
  // indices follow.
  auto phase = P1Phase(20.0f);
  phase->sites_.add(MakeSite("P1", "P", 0.5f, 0.5f, 0.5f));
  phase->sites_.add(MakeSite("O1", "O", 0.5f + 1.55f / 20, 0.5f, 0.5f));
  phase->sites_.add(MakeSite("Ca1", "Ca", 0.5f + 1.55f / 20, 0.5f + 2.4f / 20, 0.5f));
  const unsigned short prov = BondSpec::PROVISIONAL;
  phase->bondSpecs_.add(Spec("As", "O", 1.8f, 0, 0, prov));
  phase->bondSpecs_.add(Spec("P", "O", 1.7f, 0, 0, prov));
  phase->bondSpecs_.add(Spec("Ca", "P", 3.5f, 0, 0, prov));
  phase->bondSpecs_.add(Spec("Ca", "O", 2.6f, 0, 0, prov));
  Build(*phase);
  ASSERT_EQ(phase->bondSpecs_.size(), 2u);
  EXPECT_STREQ(phase->bondSpecs_[0]->a1_, "P");
  EXPECT_STREQ(phase->bondSpecs_[1]->a1_, "Ca");
  EXPECT_STREQ(phase->bondSpecs_[1]->a2_, "O");
  for (unsigned long k = 0; k < phase->bondSpecs_.size(); k++)
    EXPECT_FALSE(phase->bondSpecs_[k]->flags_ & BondSpec::PROVISIONAL);
  // Ca-P (about 2.87 A) fell to 2.6 A, made no bond and was removed.
  ASSERT_EQ(phase->bonds_.size(), 2u);
  for (unsigned long b = 0; b < phase->bonds_.size(); b++) {
    const Bond &bond = *phase->bonds_[b];
    const char *first = phase->sites_[phase->atoms_[bond.atom1_]->site_]->symbol_;
    EXPECT_STREQ(first, phase->bondSpecs_[bond.spec_]->a1_);
  }
}

TEST(BondSearch, RuleChecksShortenLongerBondsToTheAnionFormer) {
  auto phase = P1Phase(20.0f);
  phase->sites_.add(MakeSite("P1", "P", 0.5f, 0.5f, 0.5f));
  phase->sites_.add(MakeSite("O1", "O", 0.5f + 1.55f / 20, 0.5f, 0.5f));
  std::vector<float> radius = {1.7f, 1.7f};
  ObjVector<BondSpec> specs;
  specs.add(Spec("P", "O", 1.7f, 0, 0, BondSpec::PROVISIONAL));
  specs.add(Spec("Ca", "P", 3.5f, 0, 0, BondSpec::PROVISIONAL));
  specs.add(Spec("Ca", "O", 2.6f, 0, 0, BondSpec::PROVISIONAL));
  specs.add(Spec("O", "H", 1.1f, 0, 0, BondSpec::PROVISIONAL));
  specs.add(Spec("Ca", "H", 2.0f, 0, 0, BondSpec::PROVISIONAL));
  Build(*phase);  // atoms and bins for a direct call are made here by hand:
  ObjVector<XAtom> outside, cells;
  AtomBins bins(1);
  for (unsigned long i = 0; i < phase->atoms_.size(); i++) {
    phase->atoms_[i]->arrowIds_ = {0};
    bins[0].push_back(static_cast<long>(i));
  }
  MatrixDF c2xyz(phase->c2xyz_);
  int grid[6] = {1, 1, 1, 1, 1, 1}, bounds[6] = {0, 0, 0, 0, 0, 0};
  int range[6] = {0, 1, 0, 1, 0, 1}, copy[6] = {0, 1, 0, 1, 0, 1};
  CheckBondSpec(phase->sites_, phase->atoms_, outside, cells, specs, bins, c2xyz, grid, bounds,
                range, copy, 20.0f, radius);
  ASSERT_EQ(specs.size(), 5u);  // no O-H witness: Ca-H stays
  EXPECT_FLOAT_EQ(specs[1]->maxLength_, 2.6f);
  EXPECT_FLOAT_EQ(specs[2]->maxLength_, 2.6f);
  // An O-H witness removes the other rules that end in H.
  phase->sites_.add(MakeSite("H1", "H", 0.5f + 1.55f / 20, 0.5f + 1.0f / 20, 0.5f));
  XAtom *h = new XAtom(2);
  h->p_[0] = 20 * 0.5f + 1.55f;
  h->p_[1] = 20 * 0.5f + 1.0f;
  h->p_[2] = 10.0f;
  h->flags_ = kInList;
  h->arrowIds_ = {0};
  bins[0].push_back(static_cast<long>(phase->atoms_.size()));
  phase->atoms_.add(h);
  radius.push_back(1.1f);
  radius[1] = 1.7f;
  CheckBondSpec(phase->sites_, phase->atoms_, outside, cells, specs, bins, c2xyz, grid, bounds,
                range, copy, 20.0f, radius);
  ASSERT_EQ(specs.size(), 4u);
  EXPECT_STREQ(specs[3]->a1_, "O");
  EXPECT_STREQ(specs[3]->a2_, "H");
  for (unsigned long k = 0; k < 3; k++) EXPECT_STRNE(specs[k]->a2_, "H") << k;
}

TEST(BondSearch, BondEndsAndAngles) {
  ObjVector<Bond> bonds;
  XSite sa, sb;
  XAtom a(0), b(1);
  a.p_[2] = 1.0f;
  b.p_[2] = 3.0f;
  // Along +z: 0 degrees; reversed kind swaps the ends: 180.
  ASSERT_EQ(AddBond(bonds, 0, 1, sa, sb, a, b, kMatchInOrder, BondSpec::SHOW_POLY, 0, 2.0), 1);
  EXPECT_DOUBLE_EQ(bonds[0]->angle_, 0.0);
  EXPECT_EQ(bonds[0]->flags_, Bond::SHOWN | Bond::SPANS_POLY);
  EXPECT_TRUE(b.flags_ & 0x20);
  EXPECT_FALSE(a.flags_ & 0x20);
  ASSERT_EQ(AddBond(bonds, 0, 1, sa, sb, a, b, kMatchReversed, 0, 0, 2.0), 1);
  EXPECT_EQ(bonds[1]->atom1_, 1);
  EXPECT_EQ(bonds[1]->atom2_, 0);
  EXPECT_DOUBLE_EQ(bonds[1]->angle_, 180.0);
  EXPECT_TRUE(sa.flags_ & XSite::BOND_RESULT_2);
  // At right angles to z: 90 degrees; any-pair bonds enter no bonded_ list.
  b.p_[2] = 1.0f;
  b.p_[0] = 2.0f;
  const size_t before = a.bonded_.size();
  ASSERT_EQ(AddBond(bonds, 0, 1, sa, sb, a, b, kMatchAnyPair, 0, 0, 2.0), 1);
  EXPECT_NEAR(bonds[2]->angle_, 90.0, 1e-9);
  EXPECT_EQ(a.bonded_.size(), before);
  EXPECT_TRUE(a.flags_ & 0x4);
}

TEST(BondSearch, UnusedProposalsAreRemovedAndBondsRenumbered) {
  ObjVector<BondSpec> specs;
  specs.add(Spec("A", "B", 1, 0, 0, BondSpec::PROVISIONAL));
  specs.add(Spec("C", "D", 1, 0, 0));
  specs.add(Spec("E", "F", 1, 0, 0, BondSpec::PROVISIONAL));
  specs.add(Spec("G", "H", 1, 0, 0, BondSpec::PROVISIONAL));
  specs.add(Spec("I", "J", 1, 0, 0));
  ObjVector<Bond> bonds;
  for (int k : {1, 4, 4}) {
    Bond *b = new Bond;
    b->spec_ = k;
    bonds.add(b);
  }
  RemoveUnusedBondSpecs(specs, bonds);
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_STREQ(specs[0]->a1_, "C");
  EXPECT_STREQ(specs[1]->a1_, "I");
  EXPECT_EQ(bonds[0]->spec_, 0);
  EXPECT_EQ(bonds[1]->spec_, 1);
  EXPECT_EQ(bonds[2]->spec_, 1);
}

TEST(BondSearch, SiliconOutsideIsShownOnlyWithAllItsOxygens) {
  // In a 20 A P1 cell (positions in A): Si1 inside the range with O1 and O2
  // outside at 1.6 A; Si2 outside, bonded to O1 and O2 and, in the second
  // variant, to O3, which no shown atom reaches.
  const float at[5][2] = {{8, 10}, {9.6f, 10}, {8, 11.6f}, {9.6f, 11.6f}, {11.2f, 11.6f}};
  const char *labels[5] = {"Si1", "O1", "O2", "Si2", "O3"};
  const char *symbols[5] = {"Si", "O", "O", "Si", "O"};
  const struct {
    int boundaryMode;
    bool withO3;
    unsigned long atoms, bonds;
  } cases[] = {
      {0, false, 1, 0}, {1, false, 4, 4}, {1, true, 3, 2}, {2, true, 5, 5},
  };
  for (const auto &c : cases) {
    auto phase = P1Phase(20.0f);
    for (int k = 0; k < (c.withO3 ? 5 : 4); k++)
      phase->sites_.add(MakeSite(labels[k], symbols[k], at[k][0] / 20, at[k][1] / 20, 0.5f));
    phase->range_[1] = 0.45f;
    phase->range_[3] = 0.55f;
    phase->bondSpecs_.add(Spec("Si", "O", 1.7f, 0, c.boundaryMode));
    Build(*phase);
    EXPECT_EQ(phase->atoms_.size(), c.atoms) << c.boundaryMode << c.withO3;
    EXPECT_EQ(phase->bonds_.size(), c.bonds) << c.boundaryMode << c.withO3;
    ExpectSound(*phase);
    for (unsigned long b = 0; b < phase->bonds_.size(); b++)
      EXPECT_STREQ(phase->sites_[phase->atoms_[phase->bonds_[b]->atom1_]->site_]->symbol_, "Si");
  }
}
