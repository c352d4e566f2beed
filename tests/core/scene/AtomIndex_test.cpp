#include "core/scene/AtomIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/model/ModelFixtures.h"
#include "core/scene/BondSearch.h"

namespace {

constexpr unsigned short kInList = 0x800;

// One random arrangement: atoms in a 12 A box on a grid of 1 A bins (the
// first `shown` of them in the atom list, the rest outside), three sites
// and a few rules of every search and boundary mode.
struct Arrangement {
  ObjVector<XSite> sites;
  ObjVector<BondSpec> specs;
  ObjVector<XAtom> atoms, outside;
  std::vector<long> bins;  // bin of every atom, atoms then outside
};

constexpr int kEdge = 12;

void Make(Arrangement &a, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const char *symbols[] = {"Si", "O", "Na"};
  for (int s = 0; s < 3; s++) {
    const std::string label = std::string(symbols[s]) + "1";
    XSite *site = MakeSite(label.c_str(), symbols[s], 0, 0, 0);
    site->flags_ |= XSite::POLY_SHOWN;
    a.sites.add(site);
  }
  const int rules = 1 + static_cast<int>(rng() % 3);
  for (int k = 0; k < rules; k++) {
    BondSpec *spec = MakeSpec(symbols[rng() % 3], symbols[rng() % 3], 1.6f + 1.4f * u(rng));
    spec->searchMode_ = static_cast<int>(rng() % 3);
    spec->boundaryMode_ = static_cast<int>(rng() % 3);
    if (rng() % 2)
      spec->flags_ |= BondSpec::SHOW_POLY;
    else
      spec->flags_ &= static_cast<unsigned short>(~BondSpec::SHOW_POLY);
    a.specs.add(spec);
  }
  const int count = 400, shown = 250;
  for (int i = 0; i < count; i++) {
    XAtom *atom = new XAtom(static_cast<int>(rng() % 3));
    long b[3];
    for (int t = 0; t < 3; t++) {
      atom->p_[t] = kEdge * u(rng);
      b[t] = std::min<long>(kEdge - 1, static_cast<long>(atom->p_[t]));
    }
    const long bin = (b[2] * kEdge + b[1]) * kEdge + b[0];
    atom->arrowIds_.push_back(static_cast<int>(bin));
    a.bins.push_back(bin);
    if (i < shown) {
      atom->flags_ |= kInList;
      a.atoms.add(atom);
    } else {
      a.outside.add(atom);
    }
  }
}

long CodeOf(const Arrangement &a, size_t n) {
  return n < a.atoms.size() ? static_cast<long>(n) : -static_cast<long>(n - a.atoms.size()) - 1;
}

}  // namespace

// The flat index must give the search exactly what one list per bin gives:
// the same bonds in the same order, the same atoms shown in the same order,
// the same counts, whatever the block size and however the atoms arrive in
// batches.
TEST(AtomIndex, SearchMatchesOneListPerBin) {
  const struct {
    float longest;            // search radius the blocks are sized for
    unsigned long cellAtoms;  // atoms per cell, for the block fill
    size_t batchAt;           // atoms sealed in a first batch
  } layouts[] = {{0.5f, 1000, 400}, {3.0f, 1000, 400}, {3.0f, 1, 170}, {30.0f, 1000, 300}};
  int grid[6] = {1, 1, 1, kEdge, kEdge, kEdge};
  const double spacing[3] = {1.0, 1.0, 1.0};
  for (unsigned seed = 1; seed <= 12; seed++)
    for (const auto &layout : layouts) {
      const std::string what = "seed " + std::to_string(seed) + " longest " +
                               std::to_string(layout.longest);
      Arrangement ref, got;
      Make(ref, seed);
      Make(got, seed);
      // Bounds and ranges that cover the whole grid: no cells to grow.
      int bounds[6] = {0, kEdge, 0, kEdge, 0, kEdge}, range[6] = {0, 1, 0, 1, 0, 1};
      AtomBins bins(static_cast<size_t>(kEdge) * kEdge * kEdge);
      for (size_t n = 0; n < ref.bins.size(); n++) bins[ref.bins[n]].push_back(CodeOf(ref, n));
      ObjVector<XAtom> noCells;
      ObjVector<Bond> refBonds, gotBonds;
      ObjVector<Polyhedron> refPoly, gotPoly;
      MatrixDF c2xyz;
      SearchBonds2(0, ref.sites, ref.atoms, ref.outside, noCells, ref.specs, refBonds, refPoly,
                   bins, c2xyz, grid, bounds, range, 1.0f);

      AtomIndex index(grid, spacing, layout.longest, layout.cellAtoms);
      for (size_t n = 0; n < got.bins.size(); n++) {
        const long code = CodeOf(got, n);
        const XAtom *atom = code >= 0 ? got.atoms[code] : got.outside[-code - 1];
        index.Add(code, atom->p_, got.bins[n], true);
        if (n + 1 == layout.batchAt) index.Seal();
      }
      index.Seal();
      int bounds2[6] = {0, kEdge, 0, kEdge, 0, kEdge}, range2[6] = {0, 1, 0, 1, 0, 1};
      const std::function<void(int *, int *)> generate = [&](int *, int *) {
        ADD_FAILURE() << "no cells to generate";
      };
      SearchBonds2(0, got.sites, got.atoms, got.outside, got.specs, gotBonds, gotPoly, index,
                   generate, grid, bounds2, range2, 1.0f);

      ASSERT_EQ(gotBonds.size(), refBonds.size()) << what;
      for (unsigned long b = 0; b < refBonds.size(); b++) {
        EXPECT_EQ(gotBonds[b]->atom1_, refBonds[b]->atom1_) << what << " bond " << b;
        EXPECT_EQ(gotBonds[b]->atom2_, refBonds[b]->atom2_) << what << " bond " << b;
        EXPECT_EQ(gotBonds[b]->spec_, refBonds[b]->spec_) << what << " bond " << b;
        EXPECT_EQ(gotBonds[b]->flags_, refBonds[b]->flags_) << what << " bond " << b;
      }
      ASSERT_EQ(got.atoms.size(), ref.atoms.size()) << what;
      for (unsigned long i = 0; i < ref.atoms.size(); i++) {
        const XAtom &x = *ref.atoms[i], &y = *got.atoms[i];
        EXPECT_EQ(y.p_[0], x.p_[0]) << what << " atom " << i;
        EXPECT_EQ(y.p_[1], x.p_[1]) << what << " atom " << i;
        EXPECT_EQ(y.count_, x.count_) << what << " atom " << i;
        EXPECT_EQ(y.flags_, x.flags_) << what << " atom " << i;
        EXPECT_EQ(y.bonded_, x.bonded_) << what << " atom " << i;
      }
      for (unsigned long p = 0; p < ref.outside.size(); p++)
        EXPECT_EQ(got.outside[p]->count_, ref.outside[p]->count_) << what << " outside " << p;
      for (unsigned long s = 0; s < ref.sites.size(); s++) {
        EXPECT_EQ(got.sites[s]->maxCoordination_, ref.sites[s]->maxCoordination_) << what;
        EXPECT_EQ(got.sites[s]->flags_, ref.sites[s]->flags_) << what;
      }
      ASSERT_EQ(gotPoly.size(), refPoly.size()) << what;
      for (unsigned long q = 0; q < refPoly.size(); q++) {
        EXPECT_EQ(gotPoly[q]->centre_, refPoly[q]->centre_) << what;
        EXPECT_EQ(gotPoly[q]->faces_.size(), refPoly[q]->faces_.size()) << what;
      }
    }
}

// A scan finds the atoms of the bins within r of its bin that lie within R,
// and only those, in grid order: bins x outer, z inner, then the order the
// atoms were added.
TEST(AtomIndex, ScanVisitsNearAtomsInGridOrder) {
  int grid[6] = {1, 1, 1, 8, 8, 8};
  const double spacing[3] = {1.0, 1.0, 1.0};
  AtomIndex index(grid, spacing, 2.0f, 1);
  auto bin = [](long x, long y, long z) { return (z * 8 + y) * 8 + x; };
  // code: position (bins of 1 A from the origin)
  const struct {
    long code;
    float p[3];
  } atoms[] = {
      {0, {4.5f, 4.5f, 4.5f}},  // the centre
      {1, {5.5f, 3.5f, 4.5f}},  // bin (5, 3, 4)
      {2, {3.5f, 5.5f, 4.5f}},  // bin (3, 5, 4): x before y
      {3, {4.6f, 4.5f, 4.5f}},  // the centre's bin, added later
      {4, {4.5f, 4.5f, 6.9f}},  // 2.4 A off: beyond R = 2
      {5, {4.5f, 4.5f, 3.2f}},  // bin (4, 4, 3): z before the centre's bin
  };
  for (const auto &a : atoms) {
    const long b = bin(static_cast<long>(a.p[0]), static_cast<long>(a.p[1]),
                       static_cast<long>(a.p[2]));
    index.Add(a.code, a.p, b, true);
    if (a.code == 2) index.Seal();  // a second batch
  }
  index.Seal();
  std::vector<long> seen;
  index.Scan(bin(4, 4, 4), 2, 2.0f, atoms[0].p, [&](long &code) {
    seen.push_back(code);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<long>{2, 5, 0, 3, 1}));
  // A radius of one bin leaves out the atoms two bins away.
  seen.clear();
  index.Scan(bin(4, 4, 4), 1, 2.0f, atoms[0].p, [&](long &code) {
    seen.push_back(code);
    return code != 3;  // stops after the centre's second atom
  });
  EXPECT_EQ(seen, (std::vector<long>{2, 5, 0, 3}));
}
