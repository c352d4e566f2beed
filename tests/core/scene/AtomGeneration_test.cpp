#include "core/scene/AtomGeneration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BuildTestUtil.h"
#include "support/OutputCapture.h"
#include "core/math/Matrix4D.h"
#include "core/util/IO.h"

using namespace buildtest;

namespace {

constexpr unsigned short kInList = 0x800;

// A phase with a cubic 5 A cell and the given operators (4 x 4, fractional).
std::unique_ptr<Crystal> CustomPhase(std::initializer_list<Matrix4D *> ops) {
  std::unique_ptr<Crystal> phase(new Crystal(3));
  const float cell[6] = {5, 5, 5, 90, 90, 90};
  SetCellAndGroup(*phase, cell, 0);
  phase->cell_.ops_.clear();
  for (Matrix4D *m : ops) phase->cell_.ops_.add(m);
  return phase;
}

Matrix4D *MirrorX() {
  Matrix4D *m = new Matrix4D;
  (*m)(0, 0) = -1.0;
  return m;
}

}  // namespace

TEST(AtomGeneration, AtomsMatchBruteForceEnumeration) {
  for (const RefCase &rc : LoadCases()) {
    auto phase = PhaseFor(rc);
    Build(*phase);
    ASSERT_EQ(phase->atoms_.size(), rc.atoms.size()) << rc.name;
    ExpectSameAtoms(*phase, rc.atoms, rc.name);
    for (unsigned long i = 0; i < phase->atoms_.size(); i++) {
      const XAtom &a = *phase->atoms_[i];
      EXPECT_TRUE(a.flags_ & kInList);
      EXPECT_EQ(a.count_, 0);
      // The atom is its operator's image of the site plus trans_.
      const auto f = Frac(*phase, a);
      const MatrixD &op = *phase->cell_.ops_[a.op_];
      const float *x = phase->sites_[a.site_]->xyz_;
      for (int k = 0; k < 3; k++) {
        const double image = op(k, 0) * x[0] + op(k, 1) * x[1] + op(k, 2) * x[2] + op(k, 3);
        EXPECT_NEAR(f[k] - a.trans_[k], image, 1e-4) << rc.name << " atom " << i;
      }
    }
    // The range is given back unchanged (up to the last float bit).
    for (int k = 0; k < 6; k++) EXPECT_NEAR(phase->range_[k], rc.range[k], 1e-6);
    EXPECT_TRUE(phase->bonds_.empty());
  }
}

TEST(AtomGeneration, AtomOrderIsCellAtomThenTranslation) {
  for (const RefCase &rc : LoadCases()) {
    auto phase = PhaseFor(rc);
    Build(*phase);
    for (unsigned long i = 1; i < phase->atoms_.size(); i++) {
      const XAtom &p = *phase->atoms_[i - 1], &a = *phase->atoms_[i];
      const auto kp = std::make_tuple(p.site_, p.op_), ka = std::make_tuple(a.site_, a.op_);
      ASSERT_LE(kp, ka) << rc.name << " atom " << i;
      if (kp == ka) {
        // Same cell atom: translations x outer, z inner.
        const auto tp = std::make_tuple(p.trans_[0], p.trans_[1], p.trans_[2]);
        const auto ta = std::make_tuple(a.trans_[0], a.trans_[1], a.trans_[2]);
        EXPECT_LT(tp, ta) << rc.name << " atom " << i;
      }
    }
  }
}

TEST(AtomGeneration, SpecialPositionsAndSharedSites) {
  const RefCase rc = LoadCases()[0];  // rock salt, 192 operators
  ASSERT_EQ(rc.name, "nacl");
  auto phase = PhaseFor(rc);
  // Two more sites on the Cl position (mixed occupancy): they make no atoms
  // and chain behind the first.
  phase->sites_.add(MakeSite("Br1", "Br", 0.5f, 0.5f, 0.5f));
  phase->sites_.add(MakeSite("I1", "I", 0.5f, 0.5f, 0.5f));
  Build(*phase);
  ASSERT_EQ(phase->cell_.ops_.size(), 192u);
  const XSite &na = *phase->sites_[0], &cl = *phase->sites_[1];
  const XSite &br = *phase->sites_[2], &io = *phase->sites_[3];
  EXPECT_EQ(na.multiplicity_, 4);
  EXPECT_EQ(cl.multiplicity_, 4);
  // 48 operators keep the origin (one of them operator 0, not listed).
  EXPECT_EQ(na.siteOps_.size(), 47u);
  EXPECT_EQ(std::count(na.siteOps_.begin(), na.siteOps_.end(), 0), 0);
  EXPECT_TRUE(na.flags_ & XSite::OWN_ATOMS);
  EXPECT_FALSE(br.flags_ & XSite::OWN_ATOMS);
  EXPECT_FALSE(io.flags_ & XSite::OWN_ATOMS);
  EXPECT_EQ(br.multiplicity_, 4);
  EXPECT_EQ(cl.nextShared_, 2);
  EXPECT_EQ(br.nextShared_, 3);
  EXPECT_EQ(io.nextShared_, -1);
  EXPECT_EQ(na.nextShared_, -1);
  EXPECT_EQ(phase->atoms_.size(), rc.atoms.size());
  for (unsigned long i = 0; i < phase->atoms_.size(); i++) EXPECT_LT(phase->atoms_[i]->site_, 2);
}

TEST(AtomGeneration, DuplicatesAreFoundAcrossCellFaces) {
  // A mirror x -> -x maps x = 0.99995 onto 0.00005 and 0.99999 onto 0.00001:
  // the same position seen from both faces of the cell.
  // With filler sites the cell grid has several bins per axis, so the two
  // images also lie in bins at opposite faces.
  for (int fillers : {0, 20}) {
    for (float x : {0.99995f, 0.99999f, 0.00002f}) {
      auto phase = CustomPhase({new Matrix4D, MirrorX()});
      phase->sites_.add(MakeSite("Fe1", "Fe", x, 0.3f, 0.4f));
      for (int f = 0; f < fillers; f++)
        phase->sites_.add(MakeSite("O1", "O", 0.3f + 0.01f * f, 0.6f, 0.05f * f));
      Build(*phase);
      const XSite &s = *phase->sites_[0];
      EXPECT_EQ(s.multiplicity_, 1) << x;
      ASSERT_EQ(s.siteOps_.size(), 1u) << x;
      EXPECT_EQ(s.siteOps_[0], 1);
      // No two shown atoms overlap.
      for (unsigned long i = 0; i < phase->atoms_.size(); i++)
        for (unsigned long j = 0; j < i; j++) {
          const XAtom &a = *phase->atoms_[i], &b = *phase->atoms_[j];
          EXPECT_GT(std::fabs(a.p_[0] - b.p_[0]) + std::fabs(a.p_[1] - b.p_[1]) +
                        std::fabs(a.p_[2] - b.p_[2]),
                    1e-2)
              << x;
        }
      // The mirror flips the determinant sum to 0.
      for (unsigned long i = 0; i < phase->atoms_.size(); i++) {
        if (phase->atoms_[i]->site_ == 0) {
          EXPECT_TRUE(phase->atoms_[i]->flags_ & 0x2000);
        }
      }
    }
  }
  // Genuinely different positions 2e-4 apart stay two atoms.
  auto phase = CustomPhase({new Matrix4D, MirrorX()});
  phase->sites_.add(MakeSite("Fe1", "Fe", 0.9999f, 0.3f, 0.4f));
  Build(*phase);
  EXPECT_EQ(phase->sites_[0]->multiplicity_, 2);
}

TEST(AtomGeneration, WrapsIntoTheCell) {
  const struct {
    float in, out;
    int trans;
  } cases[] = {
      {0.9999995f, 0.0f, -1}, {1.0f, 0.0f, -1}, {0.0f, 0.0f, 0},        {-0.25f, 0.75f, 1},
      {2.5f, 0.5f, -2},       {-1.0f, 0.0f, 1}, {-0.0000004f, 0.0f, 0},
      // Coordinates beyond any int translation (or not numbers) from a file.
      {3e9f, 0.0f, 0},        {-1e20f, 0.0f, 0}, {std::nanf(""), 0.0f, 0},
  };
  for (const auto &c : cases) {
    XAtom a(0);
    a.p_[0] = a.p_[1] = a.p_[2] = c.in;
    Check_FC_Range1(a);
    for (int k = 0; k < 3; k++) {
      EXPECT_FLOAT_EQ(a.p_[k], c.out) << c.in;
      EXPECT_EQ(a.trans_[k], c.trans) << c.in;
    }
  }
}

TEST(AtomGeneration, RangeFacesAndBoundaryPlanes) {
  // One atom at the origin in P1, range [0, 1]: it appears on all 8 corners.
  auto phase = CustomPhase({new Matrix4D});
  phase->sites_.add(MakeSite("Fe1", "Fe", 0, 0, 0));
  Build(*phase);
  EXPECT_EQ(phase->atoms_.size(), 8u);
  // A boundary plane x <= 0.5 keeps the four at x = 0.
  Slice *plane = new Slice;
  plane->hkl_[0] = 1;
  plane->hkl_[1] = plane->hkl_[2] = 0;
  // 2.5 A from the origin in the 5 A cell: D = 0.5.
  plane->dist_ = 2.5;
  plane->flags_ = 0;
  phase->cutPlanes_.add(plane);
  Build(*phase);
  EXPECT_EQ(phase->cutPlanesExpanded_.size(), 1u);
  EXPECT_EQ(phase->atoms_.size(), 4u);
  for (unsigned long i = 0; i < phase->atoms_.size(); i++)
    EXPECT_NEAR(phase->atoms_[i]->p_[0], 0.0f, 1e-5);
  // The scene's build hands over the expanded list: the planes still come
  // from cutPlanes_ and still cut.
  float boxes[12] = {};
  BuildCrystal2(0, *phase, phase->sites_, phase->atoms_, phase->bondSpecs_, phase->bonds_,
                phase->range_, phase->cutPlanesExpanded_, phase->cell_.ops_, phase->polyhedra_,
                boxes);
  EXPECT_EQ(phase->cutPlanes_.size(), 1u);
  EXPECT_EQ(phase->cutPlanesExpanded_.size(), 1u);
  EXPECT_EQ(phase->atoms_.size(), 4u);
  // An inverted range makes no atoms.
  phase->cutPlanes_.clear();
  phase->range_[0] = 0.8f;
  phase->range_[1] = 0.2f;
  Build(*phase);
  EXPECT_TRUE(phase->atoms_.empty());
}

TEST(AtomGeneration, HiddenPhaseGrowsOnlyTheRangeBox) {
  auto phase = CustomPhase({new Matrix4D});
  phase->sites_.add(MakeSite("Fe1", "Fe", 0.5f, 0.5f, 0.5f));
  phase->displayMask_ &= ~Crystal::SHOW_PHASE;
  float boxes[12];
  for (int k = 0; k < 12; k++) boxes[k] = (k % 2) ? -1e30f : 1e30f;
  Build(*phase, boxes);
  EXPECT_TRUE(phase->atoms_.empty());
  EXPECT_FLOAT_EQ(boxes[0], 0.0f);
  EXPECT_FLOAT_EQ(boxes[1], 5.0f);
  EXPECT_FLOAT_EQ(boxes[5], 5.0f);
  EXPECT_EQ(boxes[6], 1e30f);
  phase->displayMask_ |= Crystal::SHOW_PHASE;
  Build(*phase, boxes);
  EXPECT_EQ(phase->atoms_.size(), 1u);
  EXPECT_FLOAT_EQ(boxes[6], 0.0f);
  EXPECT_FLOAT_EQ(boxes[7], 5.0f);
}

TEST(AtomGeneration, LaterCellsComeInTranslationOrder) {
  // Cells added on demand: every translation of the new range not in the
  // old one, x outer, z inner, each atom filed in its bin.
  auto phase = CustomPhase({new Matrix4D});
  phase->sites_.add(MakeSite("Fe1", "Fe", 0.25f, 0.25f, 0.25f));
  ObjVector<XAtom> cellAtoms, outside;
  XAtom *cell = new XAtom(0);
  cell->arrowIds_.push_back(1 + (1 + 1 * 3) * 3);  // bin (1, 1, 1) of a 3 x 3 x 3 grid
  cellAtoms.add(cell);
  MatrixDF c2xyz(phase->c2xyz_);
  AtomBins bins(27);
  int grid[6] = {1, 1, 1, 3, 3, 3};
  int oldRange[6] = {0, 1, 0, 1, 0, 1}, newRange[6] = {0, 2, 0, 1, -1, 1};
  GenOutAtomsAt(outside, cellAtoms, c2xyz, bins, grid, oldRange, newRange);
  ASSERT_EQ(outside.size(), 3u);
  const int expect[3][3] = {{0, 0, -1}, {1, 0, -1}, {1, 0, 0}};
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) EXPECT_EQ(outside[i]->trans_[k], expect[i][k]);
    const int bin = outside[i]->arrowIds_[0];
    EXPECT_EQ(bin, (1 + expect[i][0]) + ((1 + expect[i][1]) + (1 + expect[i][2]) * 3) * 3);
    ASSERT_EQ(bins[bin].size(), 1u);
    EXPECT_EQ(bins[bin][0], -(i + 1));
    EXPECT_NEAR(outside[i]->p_[0], 5.0f * expect[i][0], 1e-5);
  }
  for (int k = 0; k < 6; k++) EXPECT_EQ(oldRange[k], newRange[k]);
}

int g_refusals = 0;
int CountRefusal(const char *format, ...) {
  if (std::string(format).find("bonds were not searched") != std::string::npos) g_refusals++;
  return 0;
}

TEST(AtomGeneration, HostileRangesAndLengthsEndCleanly) {
  IO::PrintError = CountRefusal;
  g_refusals = 0;
  const float nan = std::nanf("");
  const struct {
    float range[6];
    float maxLength;
  } cases[] = {
      {{nan, 1, 0, 1, 0, 1}, 3.0f},
      {{-1e30f, 1e30f, 0, 1, 0, 1}, 3.0f},
      {{-3e4f, 3e4f, -3e4f, 3e4f, 0, 1}, 3.0f},
      {{0, 1, 0, 1, 0, 1}, 1e30f},
      {{0, 1, 0, 1, 0, 1}, 300.0f},  // a grid of some 10^8 bins
      {{0, 1, 0, 1, 0, 1}, nan},
  };
  for (const auto &c : cases) {
    auto phase = CustomPhase({new Matrix4D, MirrorX()});
    phase->sites_.add(MakeSite("Fe1", "Fe", 0.2f, 0.3f, 0.4f));
    for (int k = 0; k < 6; k++) phase->range_[k] = c.range[k];
    phase->bondSpecs_.add(MakeSpec("Fe", "Fe", c.maxLength));
    phase->bondSpecs_[0]->boundaryMode_ = 2;
    Build(*phase);
    EXPECT_LE(phase->atoms_.size(), 16u);
  }
  // Bond rules too long for any search grid are refused with a message.
  EXPECT_GE(g_refusals, 2);
  // Without cell atoms (no sites, or no operators) a vast range must not
  // enumerate its translations either.
  for (bool siteWithoutOps : {false, true}) {
    auto phase = CustomPhase({new Matrix4D});
    if (siteWithoutOps) {
      phase->cell_.ops_.clear();
      phase->sites_.add(MakeSite("Fe1", "Fe", 0.2f, 0.3f, 0.4f));
    }
    for (int k = 0; k < 6; k++) phase->range_[k] = (k % 2) ? 1e4f : -1e4f;
    Build(*phase);
    EXPECT_TRUE(phase->atoms_.empty());
  }
}

// A search cut short to bound memory is reported, and a refused one names
// its cause and the rule's own length (not the length with the search
// margin).
TEST(AtomGeneration, ShortenedAndRefusedSearchesAreReported) {
  {
    // 4096 operators (translations by sixteenths) give 16 bins per cell
    // edge; a 3 A rule then needs a grid beyond the memory bound at 3.5
    // cells around the range, and one within it at 2.5.
    auto phase = CustomPhase({});
    for (int i = 0; i < 16; i++)
      for (int j = 0; j < 16; j++)
        for (int k = 0; k < 16; k++) {
          Matrix4D *m = new Matrix4D;
          (*m)(0, 3) = i / 16.0;
          (*m)(1, 3) = j / 16.0;
          (*m)(2, 3) = k / 16.0;
          phase->cell_.ops_.add(m);
        }
    phase->sites_.add(MakeSite("Fe1", "Fe", 0.01f, 0.01f, 0.01f));
    phase->bondSpecs_.add(MakeSpec("Fe", "O", 3.0f));  // no O: no bonds
    phase->bondSpecs_[0]->boundaryMode_ = 2;
    OutputCapture capture;
    Build(*phase);
    EXPECT_NE(OutputCapture::out().find("searched only 2.5 cells beyond it instead of 3.5"),
              std::string::npos)
        << OutputCapture::out();
    // The same rule searched near the range alone needs no shortening.
    OutputCapture::out().clear();
    phase->bondSpecs_[0]->boundaryMode_ = 1;
    Build(*phase);
    EXPECT_EQ(OutputCapture::out(), "");
  }
  {
    auto phase = CustomPhase({new Matrix4D, MirrorX()});
    phase->sites_.add(MakeSite("Fe1", "Fe", 0.2f, 0.3f, 0.4f));
    // A rule so long that no bin number could address its grid.
    phase->bondSpecs_.add(MakeSpec("Fe", "Fe", 1e7f));
    OutputCapture capture;
    Build(*phase);
    EXPECT_EQ(OutputCapture::err(),
              "The bonds were not searched: the drawing range is too large for the search grid "
              "of the longest bond rule (1e+07 A).\n");
  }
}

namespace {

// A phase with a cubic cell of edge a, the identity alone, and n sites
// spread through the cell.
std::unique_ptr<Crystal> FilledCell(float a, int n, const char *symbol) {
  std::unique_ptr<Crystal> phase(new Crystal(3));
  const float cell[6] = {a, a, a, 90, 90, 90};
  SetCellAndGroup(*phase, cell, 0);
  phase->cell_.ops_.clear();
  phase->cell_.ops_.add(new Matrix4D);
  for (int i = 0; i < n; i++) {
    // A low-discrepancy sequence: no two sites coincide.
    const float x = std::fmod(0.1f + 0.618034f * i, 1.0f), y = std::fmod(0.2f + 0.754878f * i, 1.0f),
                z = std::fmod(0.3f + 0.569840f * i, 1.0f);
    phase->sites_.add(MakeSite(symbol, symbol, x, y, z));
  }
  return phase;
}

}  // namespace

// A drawing range that would hold millions of copies of the cell atoms is
// not built, and the user is told why; such a range (or a cell far too
// small for its atoms) once made a build run for minutes and gigabytes.
TEST(AtomGeneration, RangeOfMillionsOfCopiesIsRefused) {
  auto phase = FilledCell(5.0f, 8, "Fe");
  OutputCapture capture;
  for (int k = 0; k < 6; k++) phase->range_[k] = (k % 2) ? 108.0f : 0.0f;  // 8 x 108^3 = 1.0e7 copies
  Build(*phase);
  EXPECT_TRUE(phase->atoms_.empty());
  EXPECT_NE(OutputCapture::err().find("The atoms of phase 1 were not generated: its drawing range would hold "
                                      "about 1.01e+07 copies of the 8 atoms of one cell (5 x 5 x 5 A)"),
            std::string::npos)
      << OutputCapture::err();
  // The range is given back as it was.
  EXPECT_FLOAT_EQ(phase->range_[1], 108.0f);
  // A wide range of a few hundred thousand copies is built as before.
  OutputCapture::err().clear();
  for (int k = 0; k < 6; k++) phase->range_[k] = (k % 2) ? 30.0f : 0.0f;
  Build(*phase);
  EXPECT_GE(phase->atoms_.size(), 8u * 27000u);
  EXPECT_EQ(OutputCapture::err(), "");
}

// A cell far too small for its atoms (200 atoms in 1 A^3, as a molecule's
// Cartesian coordinates in a placeholder cell give) puts thousands of
// copies within a bond length of each atom: the search is not made, and
// the user is told why. It once ran for minutes in the bonds and
// polyhedra. The same atoms in a cell of their size are searched.
TEST(AtomGeneration, SearchOverACellFarTooSmallIsRefused) {
  auto tiny = FilledCell(1.0f, 200, "C");
  tiny->bondSpecs_.add(MakeSpec("C", "C", 1.6f));
  OutputCapture capture;
  Build(*tiny);
  EXPECT_GE(tiny->atoms_.size(), 200u);
  EXPECT_TRUE(tiny->bonds_.empty());
  EXPECT_NE(OutputCapture::err().find("The bonds were not searched: the cell of 1 A^3 holds 200 atoms, so each "
                                      "atom would have about 3431 others within the longest bond rule (1.6 A)"),
            std::string::npos)
      << OutputCapture::err();

  OutputCapture::err().clear();
  auto roomy = FilledCell(12.0f, 200, "C");
  roomy->bondSpecs_.add(MakeSpec("C", "C", 1.6f));
  Build(*roomy);
  EXPECT_EQ(OutputCapture::err(), "");
  EXPECT_FALSE(roomy->bonds_.empty());
}

// A molecule of 191 atoms in cells of a few angstrom. A rule between atoms of
// one element in boundary mode 1 grows molecules: every atom bonded to a
// shown one is shown and searched from in turn, so in such a crowd the
// search spreads through every cell of its grid, not one bond length
// around the range. In a cell of 1.7 A, with some 670 others within the rule
// of each atom, that once made 19 million bonds in 9 s and gigabytes; of 1.2
// A, 40 million. Both are refused with the estimate over the whole grid; a
// cell of 3 A (some 125 within the rule) is searched.
TEST(AtomGeneration, SearchOfACrowdedCellIsRefusedWithItsReach) {
  const struct {
    float a;
    const char *message;  // empty: searched
  } cases[] = {
      {1.2f, "The bonds were not searched: the cell of 1.728 A^3 holds 191 atoms, so each atom "
             "would have about 1896 others within the longest bond rule (1.6 A), and the search "
             "would make about 9.27e+07 bonds. The cell is far too small for its atoms, or the "
             "bond rules far too long.\n"},
      {1.7f, "The bonds were not searched: the cell of 4.913 A^3 holds 191 atoms, so each atom "
             "would have about 667 others within the longest bond rule (1.6 A), and the search "
             "would make about 2.51e+07 bonds. The cell is far too small for its atoms, or the "
             "bond rules far too long.\n"},
      {3.0f, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.a);
    auto crowded = FilledCell(c.a, 191, "C");
    crowded->bondSpecs_.add(MakeSpec("C", "C", 1.6f));
    OutputCapture capture;
    Build(*crowded);
    EXPECT_EQ(OutputCapture::err(), c.message);
    EXPECT_EQ(crowded->bonds_.empty(), *c.message != 0);
  }
}
