#include "core/scene/Cluster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "SceneTestUtil.h"
#include "core/model/Crystal.h"
#include "core/model/ModelFixtures.h"

namespace {

using Pairs = std::set<std::pair<long, long>>;

struct Boxes {
  float v[12] = {1e16f, -1e16f, 1e16f, -1e16f, 1e16f, -1e16f,
                 1e16f, -1e16f, 1e16f, -1e16f, 1e16f, -1e16f};
};

// A molecule phase: Cartesian site positions, placement `shift` (angstrom).
std::unique_ptr<Crystal> Molecule(const std::vector<std::pair<const char *, std::vector<float>>> &s,
                                  const float shift[3] = nullptr) {
  std::unique_ptr<Crystal> phase(new Crystal(3));
  phase->cell_.latticeId_ = -1;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) phase->c2xyz_(i, j) = i == j ? 1.0 : 0.0;
  if (shift)
    for (int i = 0; i < 3; i++) phase->c2xyz_(i, 3) = shift[i];
  int n = 0;
  for (const auto &site : s) {
    std::string label = site.first + std::to_string(++n);
    phase->sites_.add(MakeSite(label.c_str(), site.first, site.second[0], site.second[1],
                               site.second[2]));
  }
  return phase;
}

void Build(Crystal &p, Boxes &b) {
  BuildCluster(0, p, p.sites_, p.atoms_, p.connections_, p.bondSpecs_, p.bonds_, p.cell_,
               p.polyhedra_, b.v);
}

Pairs BondPairs(const Crystal &p) {
  Pairs out;
  for (unsigned long i = 0; i < p.bonds_.size(); i++) {
    const Bond &b = *p.bonds_[i];
    out.insert({std::min(b.atom1_, b.atom2_), std::max(b.atom1_, b.atom2_)});
  }
  return out;
}

void AddRow(Crystal &p, int a, int b) {
  const int row[2] = {a, b};
  p.connections_.add(row);
}

class ClusterTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    scenetest::SceneTest::SetUp();
    // The table the molecule readers fill: two indices a row.
    ArrVector<int> probe(2);
    ASSERT_EQ(Crystal(3).connections_.width_, probe.width_);
  }
};

// Atoms one per site, in site order, placed by the phase's placement; the
// lattice becomes the unit cube; both boxes take the placed site box.
TEST_F(ClusterTest, OneAtomPerSitePlacedAndBoxed) {
  const float shift[3] = {10.0f, -2.0f, 0.5f};
  auto p = Molecule({{"O", {0, 0, 0}}, {"H", {0.96f, 0, 0}}, {"H", {-0.24f, 0.93f, 0}}}, shift);
  p->sites_[0]->flags_ = 0x103 | 0x34 | 0x200;
  p->cell_.cellParam_[0] = 5.0f;
  p->cell_.cellParam_[4] = 100.0f;
  Boxes b;
  Build(*p, b);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(p->cell_.cellParam_[i], 1.0f);
    EXPECT_EQ(p->cell_.cellParam_[3 + i], 90.0f);
  }
  ASSERT_EQ(p->atoms_.size(), 3u);
  for (unsigned long i = 0; i < 3; i++) {
    const XAtom &a = *p->atoms_[i];
    EXPECT_EQ(a.site_, static_cast<int>(i));
    EXPECT_EQ(a.op_, 0);
    for (int r = 0; r < 3; r++) EXPECT_FLOAT_EQ(a.p_[r], p->sites_[i]->xyz_[r] + shift[r]);
    EXPECT_EQ(p->sites_[i]->multiplicity_, 1);
    EXPECT_EQ(p->sites_[i]->nextShared_, -1);
  }
  EXPECT_EQ(p->atoms_[0]->flags_, 0x103 | 0x800);
  EXPECT_EQ(p->sites_[0]->flags_, 0x103 | 0x200);
  const float expect[6] = {9.76f, 10.96f, -2.0f, -1.07f, 0.5f, 0.5f};
  for (int i = 0; i < 6; i++) {
    EXPECT_FLOAT_EQ(b.v[i], expect[i]) << i;
    EXPECT_FLOAT_EQ(b.v[6 + i], expect[i]) << i;
  }
  EXPECT_TRUE(p->bonds_.empty());  // no specifications, no table
}

// A hidden phase still widens the range box and gets its unit lattice, but
// has no atoms and leaves the shown-phase box alone.
TEST_F(ClusterTest, HiddenPhaseBoxesButNoAtoms) {
  auto p = Molecule({{"C", {1, 2, 3}}, {"C", {2, 2, 3}}});
  p->displayMask_ &= ~Crystal::SHOW_PHASE;
  p->bondSpecs_.add(MakeSpec("C", "C", 1.5f));
  AddRow(*p, 0, 1);
  Boxes b;
  Build(*p, b);
  EXPECT_TRUE(p->atoms_.empty());
  EXPECT_TRUE(p->bonds_.empty());
  EXPECT_EQ(p->cell_.cellParam_[0], 1.0f);
  EXPECT_EQ(b.v[0], 1.0f);
  EXPECT_EQ(b.v[1], 2.0f);
  EXPECT_EQ(b.v[6], 1e16f);
  EXPECT_EQ(b.v[7], -1e16f);
}

// Without any site the boxes keep their starting values (the site box's
// sentinels are not spread into them).
TEST_F(ClusterTest, NoSitesLeavesBoxes) {
  auto p = Molecule({});
  p->bondSpecs_.add(MakeSpec("C", "C", 1.5f));
  Boxes b;
  Build(*p, b);
  EXPECT_TRUE(p->atoms_.empty());
  EXPECT_EQ(b.v[0], 1e16f);
  EXPECT_EQ(b.v[1], -1e16f);
}

// The search over the bin grid finds exactly the pairs within the
// specification: a flat ring (every z equal), a single atom, a straight
// chain, and a random cloud, each against all pairs.
TEST_F(ClusterTest, SearchFindsAllPairsWithinLength) {
  std::vector<std::vector<std::pair<const char *, std::vector<float>>>> cases;
  std::vector<std::pair<const char *, std::vector<float>>> ring, chain, cloud;
  for (int i = 0; i < 6; i++)
    ring.push_back({"C", {1.39f * std::cos(i * 1.0471976f), 1.39f * std::sin(i * 1.0471976f), 0}});
  for (int i = 0; i < 9; i++) chain.push_back({"C", {1.5f * i, 0, 0}});
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 8.0f);
  for (int i = 0; i < 150; i++) cloud.push_back({"C", {u(rng), u(rng), 0.5f * u(rng)}});
  cases = {ring, {{"C", {0.3f, 0.2f, 0.1f}}}, chain, cloud};
  const float L = 1.6f;
  for (size_t c = 0; c < cases.size(); c++) {
    auto p = Molecule(cases[c]);
    p->bondSpecs_.add(MakeSpec("C", "C", L));
    Boxes b;
    Build(*p, b);
    Pairs expect;
    for (long i = 0; i < static_cast<long>(p->atoms_.size()); i++)
      for (long j = i + 1; j < static_cast<long>(p->atoms_.size()); j++) {
        const XAtom &x = *p->atoms_[i], &y = *p->atoms_[j];
        const float dx = x.p_[0] - y.p_[0], dy = x.p_[1] - y.p_[1], dz = x.p_[2] - y.p_[2];
        if (std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz)) <= L)
          expect.insert({i, j});
      }
    EXPECT_EQ(BondPairs(*p), expect) << "case " << c;
    EXPECT_EQ(p->atoms_.size(), cases[c].size()) << "no atoms beyond the sites";
    if (c == 0) {
      EXPECT_EQ(expect.size(), 6u);
    }
    if (c == 1) {
      EXPECT_TRUE(expect.empty());
    }
    // The range box is restored after the search's widening.
    EXPECT_NEAR(b.v[0], b.v[6], 1e-5);
    EXPECT_NEAR(b.v[5], b.v[11], 1e-5);
  }
}

// A very long bond beside a fine grid: all pairs found, in bounded time
// and memory (the margin of empty bins is narrowed).
TEST_F(ClusterTest, LongSpecificationStaysBounded) {
  std::vector<std::pair<const char *, std::vector<float>>> s;
  for (int i = 0; i < 27; i++)
    s.push_back({"C", {0.5f * (i % 3), 0.5f * (i / 3 % 3), 0.5f * (i / 9)}});
  s.push_back({"C", {500.0f, 0, 0}});
  auto p = Molecule(s);
  p->bondSpecs_.add(MakeSpec("C", "C", 1000.0f));
  Boxes b;
  Build(*p, b);
  long far = 0;
  for (unsigned long i = 0; i < p->bonds_.size(); i++)
    if (p->bonds_[i]->atom1_ == 27 || p->bonds_[i]->atom2_ == 27) far++;
  EXPECT_EQ(far, 27);
  EXPECT_EQ(p->bonds_.size(), 28u * 27u / 2u);
}

// The connection table: 1-2 and 2-1 give one bond; rows beyond the atom
// list, negative indices and an atom joined to itself are skipped; two C-H
// rows of 1.09 and 1.10 angstrom make one C-H specification of 1.101; the
// table is consumed, and the next build finds the same bonds by the search.
TEST_F(ClusterTest, ConnectionTable) {
  auto p = Molecule({{"C", {0, 0, 0}}, {"H", {1.09f, 0, 0}}, {"H", {0, 1.10f, 0}},
                     {"O", {0, 0, -1.43f}}});
  AddRow(*p, 0, 1);
  AddRow(*p, 1, 0);
  AddRow(*p, 0, 2);
  AddRow(*p, 0, 7);
  AddRow(*p, -1, 2);
  AddRow(*p, 3, 3);
  Boxes b;
  Build(*p, b);
  EXPECT_EQ(BondPairs(*p), (Pairs{{0, 1}, {0, 2}}));
  ASSERT_EQ(p->bonds_.size(), 2u);
  EXPECT_EQ(p->bonds_[0]->spec_, -1);
  EXPECT_NEAR(p->bonds_[0]->length_, 1.09, 1e-6);
  EXPECT_TRUE(p->sites_[0]->flags_ & 0x20);
  EXPECT_TRUE(p->sites_[2]->flags_ & 0x20);
  EXPECT_TRUE(p->atoms_[0]->bonded_.empty());
  ASSERT_EQ(p->bondSpecs_.size(), 1u);
  const BondSpec &s = *p->bondSpecs_[0];
  EXPECT_STREQ(s.a1_, "C");
  EXPECT_STREQ(s.a2_, "H");
  EXPECT_EQ(s.searchMode_, 0);
  EXPECT_EQ(s.boundaryMode_, 1);
  EXPECT_EQ(s.minLength_, 0.0f);
  EXPECT_EQ(s.flags_, BondSpec::ALWAYS);
  EXPECT_FLOAT_EQ(s.maxLength_, 1.10f + 0.001f);
  EXPECT_EQ(p->connections_.rows(), 0u);

  Build(*p, b);
  EXPECT_EQ(BondPairs(*p), (Pairs{{0, 1}, {0, 2}}));
  ASSERT_EQ(p->bondSpecs_.size(), 1u);
  EXPECT_FLOAT_EQ(p->bondSpecs_[0]->maxLength_, 1.101f) << "no second margin";
  for (unsigned long i = 0; i < p->bonds_.size(); i++) EXPECT_EQ(p->bonds_[i]->spec_, 0);
}

// An existing specification of the reversed pair is widened, never
// shortened, and every specification gets the margin.
TEST_F(ClusterTest, ConnectionsWidenExistingSpecification) {
  auto p = Molecule({{"C", {0, 0, 0}}, {"H", {1.2f, 0, 0}}, {"N", {0, 3, 0}}});
  p->bondSpecs_.add(MakeSpec("N", "N", 1.5f));
  p->bondSpecs_.add(MakeSpec("H", "C", 1.0f));
  AddRow(*p, 1, 0);
  BondsFromConnectivity(p->bondSpecs_, p->bonds_, p->sites_, p->atoms_, p->connections_);
  EXPECT_TRUE(p->bonds_.empty()) << "no atoms built yet: every row is out of range";
  EXPECT_FLOAT_EQ(p->bondSpecs_[1]->maxLength_, 1.001f);

  p->bondSpecs_[0]->maxLength_ = 1.5f;
  p->bondSpecs_[1]->maxLength_ = 1.0f;
  AddRow(*p, 1, 0);
  Boxes b;
  Build(*p, b);
  ASSERT_EQ(p->bondSpecs_.size(), 2u);
  EXPECT_FLOAT_EQ(p->bondSpecs_[0]->maxLength_, 1.501f);
  EXPECT_FLOAT_EQ(p->bondSpecs_[1]->maxLength_, 1.201f);
  EXPECT_EQ(p->bonds_.size(), 1u);

  // Without rows nothing changes.
  BondsFromConnectivity(p->bondSpecs_, p->bonds_, p->sites_, p->atoms_, p->connections_);
  EXPECT_FLOAT_EQ(p->bondSpecs_[0]->maxLength_, 1.501f);
}

}  // namespace
