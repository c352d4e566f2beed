// Sites on special positions: twelfths snapping, multiplicities and Wyckoff
// letters, against cctbx's site symmetry for a set of settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "SiteSymmetryTestUtil.h"
#include "SpaceGroupTestUtil.h"
#include "core/model/Crystal.h"
#include "core/model/SiteSymmetry.h"
#include "core/model/XSite.h"

using sgtest::Op;
using sgtest::SameSet;
using sgtest::WithTables;

namespace {

XSite *Site(float x, float y, float z, float occupancy = 1.0f) {
  XSite *s = MakeSite("S1", "Fe", x, y, z);
  s->occupancy_ = occupancy;
  return s;
}

// A pure translation operator.
Matrix4D *Shift(double tx, double ty, double tz) {
  Matrix4D *m = new Matrix4D;
  (*m)(0, 3) = tx;
  (*m)(1, 3) = ty;
  (*m)(2, 3) = tz;
  return m;
}

UnitCell TableCell(int number, int setting) {
  UnitCell cell;
  EXPECT_EQ(cell.setSpgNumber(number, setting), number);
  EXPECT_EQ(cell.setting_, setting);
  cell.createSymmetryOP();
  return cell;
}

}  // namespace

// ------------------------------------------------------------ twelfths

TEST(CheckSpecialPosition, SnapsFractionsNearTwelfths) {
  const struct {
    float in;
    bool quarters;
    float out;
  } cases[] = {
      {0.3333f, false, static_cast<float>(1.0 / 3.0)},
      {1.6667f, false, static_cast<float>(1.0 + 2.0 / 3.0)},
      {-0.0833f, false, static_cast<float>(-1.0 + 11.0 / 12.0)},
      {0.4168f, false, static_cast<float>(5.0 / 12.0)},
      {0.2499f, false, 0.2499f},  // quarters are left alone ...
      {0.5002f, false, 0.5002f},
      {0.9998f, false, 0.9998f},
      {0.2499f, true, 0.25f},  // ... unless asked for
      {0.5002f, true, 0.5f},
      {0.9998f, true, 1.0f},
      {-0.00029f, true, 0.0f},
      {0.125f, true, 0.125f},   // eighths are not twelfths
      {0.3339f, false, 0.3339f},  // 6e-4 off: a real coordinate
  };
  for (const auto &c : cases) {
    UnitCell cell;
    ObjVector<XSite> sites;
    sites.add(Site(c.in, 0.1f, 0.7f));
    cell.checkSpecialPosition(sites, c.quarters);
    EXPECT_EQ(sites[0]->xyz_[0], c.out) << c.in << " quarters " << c.quarters;
    // Coordinates far from any twelfth stay bit for bit.
    EXPECT_EQ(sites[0]->xyz_[1], 0.1f);
    EXPECT_EQ(sites[0]->xyz_[2], 0.7f);
  }
}

TEST(CheckSpecialPosition, SnapsTheOriginShiftBetweenZeroAndOne) {
  UnitCell cell;
  cell.fromStd_(0, 3) = 0.0832;
  cell.fromStd_(1, 3) = 0.125;
  cell.fromStd_(2, 3) = 1.0832;  // compared as it stands: not snapped
  ObjVector<XSite> none;
  cell.checkSpecialPosition(none, false);
  EXPECT_EQ(cell.fromStd_(0, 3), 1.0 / 12.0);
  EXPECT_EQ(cell.fromStd_(1, 3), 0.125);
  EXPECT_EQ(cell.fromStd_(2, 3), 1.0832);
  // The linear part is not touched.
  EXPECT_EQ(cell.fromStd_(0, 0), 1.0);
  EXPECT_EQ(cell.fromStd_(0, 1), 0.0);
}

// ------------------------------------------------------------ multiplicity

TEST_F(WithTables, MultiplicityRescalesOccupancyInP21c) {
  UnitCell cell = TableCell(14, 1);
  ASSERT_EQ(cell.ops_.size(), 4u);
  ObjVector<XSite> sites;
  sites.add(Site(0, 0, 0, 0.5f));           // on an inversion centre
  sites.add(Site(0.21f, 0.37f, 0.11f, 0.8f));  // general position
  multSiteMultiplicity(sites, cell.ops_);
  EXPECT_EQ(sites[0]->multiplicity_, 2);
  EXPECT_FLOAT_EQ(sites[0]->occupancy_, 1.0f);
  EXPECT_EQ(sites[1]->multiplicity_, 4);
  EXPECT_EQ(sites[1]->occupancy_, 0.8f);
}

// A site is on a special position when it lies within 1.01e-4 of it in
// every coordinate, however far its images are from one another: in P -1 a
// site 1e-4 off the origin has its inversion image 2e-4 away and is still
// one position; 1.02e-4 off it is two.
TEST_F(WithTables, TheToleranceIsTheSitesDistanceFromTheSpecialPosition) {
  UnitCell cell = TableCell(2, 1);
  const struct {
    float x;
    int expected;
  } cases[] = {
      {1.0e-4f, 1}, {-1.0e-4f, 1}, {0.99991f, 1}, {1.02e-4f, 2}, {0.99989f, 2}, {0.5001f, 1},
  };
  for (const auto &c : cases) {
    ObjVector<XSite> sites;
    sites.add(Site(c.x, 0.5f, 0.0f));
    multSiteMultiplicity(sites, cell.ops_);
    EXPECT_EQ(sites[0]->multiplicity_, c.expected) << c.x;
  }
}

// Operators that are no symmetry of any point (a pure translation) never
// merge copies, however close.
TEST(MultSiteMultiplicity, TranslatedCopiesAreDistinct) {
  ObjVector<MatrixD> ops;
  ops.add(new Matrix4D);
  ops.add(Shift(1e-4, 0, 0));
  ObjVector<XSite> sites;
  sites.add(Site(0.3f, 0.4f, 0.6f));
  multSiteMultiplicity(sites, ops);
  EXPECT_EQ(sites[0]->multiplicity_, 2);
}

TEST_F(WithTables, SitesNearCellFacesKeepTheirMultiplicity) {
  // The body centre and the corner of P m -3 m, given a hair off and
  // across the faces: one position each.
  UnitCell cell = TableCell(221, 1);
  ObjVector<XSite> sites;
  sites.add(Site(0.99995f, 0.00002f, 0.99999f));
  sites.add(Site(0.49999f, 0.50002f, 0.5f));
  sites.add(Site(0.99999f, 0.5f, 0.5f));
  multSiteMultiplicity(sites, cell.ops_);
  EXPECT_EQ(sites[0]->multiplicity_, 1);
  EXPECT_EQ(sites[1]->multiplicity_, 1);
  EXPECT_EQ(sites[2]->multiplicity_, 3);
  cell.getWyckoffLetters(sites);
  EXPECT_EQ(sites[0]->wyckoff_, 'a');
  EXPECT_EQ(sites[1]->wyckoff_, 'b');
  EXPECT_EQ(sites[2]->wyckoff_, 'c');
}

TEST(MultSiteMultiplicity, AnEmptyOperatorListCountsAsTheIdentity) {
  ObjVector<MatrixD> none;
  ObjVector<XSite> sites;
  sites.add(Site(0.1f, 0.2f, 0.3f, 0.7f));
  multSiteMultiplicity(sites, none);
  EXPECT_EQ(sites[0]->multiplicity_, 1);
  EXPECT_EQ(sites[0]->occupancy_, 0.7f);
}

// ------------------------------------------------------------ Wyckoff letters

TEST(GetWyckoffLetters, CustomSymmetryAndMoleculesGetABlankAndADash) {
  for (int lattice : {0, -1}) {
    UnitCell cell;
    cell.latticeId_ = lattice;
    ObjVector<XSite> sites;
    sites.add(Site(0, 0, 0));
    sites.add(Site(0.3f, 0.1f, 0.2f));
    sites[0]->wyckoff_ = 'q';
    sites[0]->multiplicity_ = sites[1]->multiplicity_ = 1;
    cell.getWyckoffLetters(sites);
    for (unsigned long i = 0; i < sites.size(); i++) {
      EXPECT_EQ(sites[i]->wyckoff_, ' ') << lattice;
      EXPECT_STREQ(sites[i]->siteSymmetry_, "-") << lattice;
    }
  }
}

TEST_F(WithTables, OriginOfFm3mIsPositionA) {
  UnitCell cell = TableCell(225, 1);
  ObjVector<XSite> sites;
  sites.add(Site(0, 0, 0));
  sites.add(Site(0.5f, 0.5f, 0.5f));
  sites.add(Site(0.25f, 0.25f, 0.25f));
  multSiteMultiplicity(sites, cell.ops_);
  EXPECT_EQ(sites[0]->multiplicity_, 4);
  cell.getWyckoffLetters(sites);
  EXPECT_EQ(sites[0]->wyckoff_, 'a');
  EXPECT_STREQ(sites[0]->siteSymmetry_, "m -3 m");
  EXPECT_EQ(sites[1]->wyckoff_, 'b');
  EXPECT_EQ(sites[2]->wyckoff_, 'c');
  EXPECT_STREQ(sites[2]->siteSymmetry_, "-4 3 m");
}

// A phase large enough to be matched on several threads: every site gets
// the letter and site symmetry that its position gets in a small phase, up
// to the last site.
TEST_F(WithTables, EverySiteOfALargePhaseGetsItsOwnLetter) {
  UnitCell cell = TableCell(123, 1);  // P 4/m m m
  const float points[][3] = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}, {0.1f, 0.2f, 0.3f},
                             {0, 0.5f, 0.25f}};
  const int kinds = 5, n = 20001;
  ObjVector<XSite> small, large;
  for (int i = 0; i < n; i++) {
    const float *p = points[i % kinds];
    if (i < kinds) small.add(Site(p[0], p[1], p[2]));
    large.add(Site(p[0], p[1], p[2]));
  }
  multSiteMultiplicity(small, cell.ops_);
  multSiteMultiplicity(large, cell.ops_);
  cell.getWyckoffLetters(small);
  cell.getWyckoffLetters(large);
  for (int k = 0; k < kinds; k++) ASSERT_NE(small[k]->wyckoff_, ' ') << k;
  int wrong = 0;
  for (int i = 0; i < n; i++) {
    const XSite &ref = *small[i % kinds];
    wrong += large[i]->wyckoff_ != ref.wyckoff_ ||
             std::string(large[i]->siteSymmetry_) != ref.siteSymmetry_;
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(WithTables, ASiteWithoutMultiplicityMatchesNoPosition) {
  UnitCell cell = TableCell(225, 1);
  ObjVector<XSite> sites;
  sites.add(Site(0, 0, 0));
  sites[0]->multiplicity_ = 0;  // before any build
  cell.getWyckoffLetters(sites);
  EXPECT_EQ(sites[0]->wyckoff_, ' ');
  EXPECT_STREQ(sites[0]->siteSymmetry_, "");
}

// In a cell with c doubled, a site has twice the copies it has in the
// setting's cell and is compared with the setting's positions of half that
// multiplicity.
TEST_F(WithTables, DoubledCellIsComparedWithTheSettingsMultiplicity) {
  UnitCell cell;
  ASSERT_EQ(cell.setSpgNumber(2, 1), 2);
  cell.fromStd_(2, 2) = 2.0;
  ASSERT_TRUE(cell.SearchCentering(cell.fromStd_, cell.extraTrans_, cell.extraTransStd_));
  ASSERT_EQ(cell.extraTrans_.size(), 1u);
  ASSERT_EQ(cell.extraTransStd_.size(), 0u);
  cell.createSymmetryOP();
  ASSERT_EQ(cell.ops_.size(), 4u);
  ObjVector<XSite> sites;
  sites.add(Site(0, 0, 0));           // (0, 0, 0) of the setting: 1a
  sites.add(Site(0, 0, 0.25f));       // (0, 0, 1/2): 1b
  sites.add(Site(0.5f, 0.5f, 0.75f));  // (1/2, 1/2, 3/2): 1h
  sites.add(Site(0.1f, 0.2f, 0.3f));  // general: 2i
  multSiteMultiplicity(sites, cell.ops_);
  EXPECT_EQ(sites[0]->multiplicity_, 2);
  EXPECT_EQ(sites[3]->multiplicity_, 4);
  cell.getWyckoffLetters(sites);
  EXPECT_EQ(sites[0]->wyckoff_, 'a');
  EXPECT_EQ(sites[1]->wyckoff_, 'b');
  EXPECT_EQ(sites[2]->wyckoff_, 'h');
  EXPECT_EQ(sites[3]->wyckoff_, 'i');
  EXPECT_STREQ(sites[3]->siteSymmetry_, "1");
}

// Every Wyckoff position of sixteen settings (monoclinic axis settings, a
// derived orthorhombic setting, C, I, F and R centring, both axes of R -3 m,
// second origin choices, trigonal and hexagonal groups): a point of the
// position, the same point moved by up to 1.5e-5 and wrapped across the
// cell faces, and a point whose fixed coordinates are up to 2.5e-4 off,
// snapped first. Multiplicities and letters are cctbx's.
TEST_F(WithTables, AgreesWithCctbxSiteSymmetry) {
  const auto lines = sstest::ReadWords("wyckoff_cctbx.txt");
  UnitCell cell;
  ObjVector<MatrixD> expectedOps;
  std::string where;
  int checked = 0;
  auto finishOps = [&]() {
    if (expectedOps.empty()) return;
    EXPECT_TRUE(SameSet(cell.ops_, expectedOps)) << where << ": operators differ from cctbx";
    expectedOps.clear();
  };
  for (const auto &w : lines) {
    if (w[0] == "setting") {
      finishOps();
      cell = UnitCell();
      const int number = std::atoi(w[1].c_str()), setting = std::atoi(w[2].c_str());
      where = w[4] + " (" + w[1] + ":" + w[2] + ")";
      ASSERT_EQ(cell.setSpgNumber(number, setting), number) << where;
      ASSERT_EQ(cell.setting_, setting) << where;
      cell.createSymmetryOP();
      EXPECT_EQ(cell.ops_.size(), std::strtoul(w[3].c_str(), nullptr, 10)) << where;
    } else if (w[0] == "op") {
      expectedOps.add(Op(w[1].c_str()));
    } else if (w[0] == "site") {
      finishOps();
      ASSERT_EQ(w.size(), 10u);
      const float x = std::strtof(w[2].c_str(), nullptr), y = std::strtof(w[3].c_str(), nullptr),
                  z = std::strtof(w[4].c_str(), nullptr);
      const int mult = std::atoi(w[5].c_str());
      const char letter = w[6][0];
      ObjVector<XSite> sites;
      sites.add(Site(x, y, z));
      const std::string what = where + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4];
      if (w[1] == "snap") {
        cell.checkSpecialPosition(sites, true);
        // Moving onto the exact position may change a free coordinate in
        // its last bit (x and x + 1/2 rounded apart to floats).
        for (int k = 0; k < 3; k++)
          EXPECT_NEAR(sites[0]->xyz_[k], std::strtof(w[7 + k].c_str(), nullptr), 1e-6) << what;
      }
      multSiteMultiplicity(sites, cell.ops_);
      cell.getWyckoffLetters(sites);
      EXPECT_EQ(sites[0]->multiplicity_, mult) << what;
      EXPECT_EQ(sites[0]->wyckoff_, letter) << what;
      checked++;
    }
  }
  finishOps();
  EXPECT_GT(checked, 0) << "no sites read from the fixture";
}

// ------------------------------------------------------------ one rule

namespace {

double CellDistance(double d) { return std::fabs(d - std::nearbyint(d)); }

// The number of atoms that expanding a phase of the cell with this one site
// to P 1 gives.
unsigned long AtomsInP1(const UnitCell &cell, const XSite &site) {
  Crystal phase(3);
  phase.cell_ = cell;
  phase.cell_.createSymmetryOP();
  phase.sites_.add(new XSite(site));
  phase.convertToP1();
  return phase.sites_.size();
}

}  // namespace

// Sites near special positions of trigonal, hexagonal and some cubic and
// tetragonal groups (four-decimal coordinates, tied coordinates near a
// twelfth, offsets of 2e-5 to 9e-5 that the operators double and triple):
// multiplicity, Wyckoff letter, exact position and the atoms after
// expansion to P 1 agree with cctbx, with and without the twelfths snap
// that the scene build applies from group 142 on.
TEST_F(WithTables, SitesNearSpecialPositionsAgreeWithCctbx) {
  const auto lines = sstest::ReadWords("site_symmetry_positions_cctbx.txt");
  UnitCell cell;
  std::string where;
  int checked = 0;
  for (const auto &w : lines) {
    if (w[0] == "group") {
      cell = UnitCell();
      const int number = std::atoi(w[1].c_str());
      where = w[9];
      ASSERT_EQ(cell.setSpgNumber(number, std::atoi(w[2].c_str())), number) << where;
      for (int k = 0; k < 6; k++) cell.cellParam_[k] = std::strtof(w[3 + k].c_str(), nullptr);
      cell.SetC2Ortho(cell.cellParam_);
      cell.createSymmetryOP();
      continue;
    }
    ASSERT_EQ(w.size(), 11u);
    const float x = std::strtof(w[2].c_str(), nullptr), y = std::strtof(w[3].c_str(), nullptr),
                z = std::strtof(w[4].c_str(), nullptr);
    const int mult = std::atoi(w[5].c_str());
    const char letter = w[6][0];
    const unsigned long inP1 = std::strtoul(w[7].c_str(), nullptr, 10);
    const double exact[3] = {std::strtod(w[8].c_str(), nullptr), std::strtod(w[9].c_str(), nullptr),
                             std::strtod(w[10].c_str(), nullptr)};
    for (bool snap : {false, true}) {
      const std::string what = where + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4] +
                               (snap ? " snapped" : "");
      ObjVector<XSite> sites;
      sites.add(Site(x, y, z));
      double expected[3] = {exact[0], exact[1], exact[2]};
      if (snap) {
        // The snap moves a coordinate by less than 3e-4, and only onto a
        // twelfth (free coordinates that happen to lie near one included);
        // every other coordinate is cctbx's exact one.
        cell.checkSpecialPosition(sites, false);
        for (int k = 0; k < 3; k++) {
          const double v = sites[0]->xyz_[k];
          EXPECT_LT(CellDistance(v - exact[k]), 3e-4) << what << " coordinate " << k;
          if (CellDistance(v - exact[k]) < 2e-7) continue;
          EXPECT_LT(CellDistance(12.0 * v), 2e-6) << what << " coordinate " << k;
          expected[k] = v;
        }
      }
      multSiteMultiplicity(sites, cell.ops_);
      cell.getWyckoffLetters(sites);
      EXPECT_EQ(sites[0]->multiplicity_, mult) << what;
      EXPECT_EQ(sites[0]->wyckoff_, letter) << what;
      EXPECT_EQ(cell.ops_.size() % sites[0]->multiplicity_, 0u) << what;
      EXPECT_EQ(AtomsInP1(cell, *sites[0]), inP1) << what;
      const double v[3] = {sites[0]->xyz_[0], sites[0]->xyz_[1], sites[0]->xyz_[2]};
      const SiteSymmetry sym = FindSiteSymmetry(cell.ops_, v);
      for (int k = 0; k < 3; k++)
        EXPECT_LT(CellDistance(sym.exact[k] - expected[k]), 2e-7) << what << " exact " << k;
    }
    checked++;
  }
  EXPECT_GT(checked, 100);
}

// Snapping one of two tied coordinates to a twelfth would split every copy
// of the site in two: y = 2x = 0.5836 lies 2.7e-4 from 7/12, x = 0.2918 near
// no twelfth, so neither moves. Tied coordinates that both lie near twelfths
// are snapped together, and a lone coordinate near a twelfth still is.
TEST_F(WithTables, TiedCoordinatesAreSnappedTogetherOrNotAtAll) {
  UnitCell cell = TableCell(194, 1);
  const struct {
    float in[3];
    float out[3];
  } cases[] = {
      {{0.2918f, 0.5836f, 0.25f}, {0.2918f, 0.5836f, 0.25f}},
      {{0.1667f, 0.3334f, 0.25f}, {static_cast<float>(1.0 / 6), static_cast<float>(1.0 / 3), 0.25f}},
      {{0.3333f, 0.6667f, 0.0625f}, {static_cast<float>(1.0 / 3), static_cast<float>(2.0 / 3), 0.0625f}},
      {{0.3336f, 0.6664f, 0.25f}, {static_cast<float>(1.0 / 3), static_cast<float>(2.0 / 3), 0.25f}},
  };
  for (const auto &c : cases) {
    ObjVector<XSite> sites;
    sites.add(Site(c.in[0], c.in[1], c.in[2]));
    cell.checkSpecialPosition(sites, false);
    for (int k = 0; k < 3; k++) EXPECT_EQ(sites[0]->xyz_[k], c.out[k]) << c.in[0] << " " << k;
  }
}

// The twelfths snap cleans what the site symmetry fixes; it never moves a
// refined coordinate further than a special position's tolerance. A site
// of a real R -3 m file (hexagonal axes) at z = -0.08310(3) on a general
// position was moved to -1/12, 2.3e-4 away, eight times its uncertainty;
// the same z of a site on a mirror (x, -x, z), on the three-fold axis
// (0, 0, z) or on (x, 2x, z) is free there as well and stays. A fixed
// coordinate near its value (0.3336 for 1/3 on the three-fold axis of a
// site on a mirror), a free one within the tolerance (0.1667 for 1/6) and
// a general position's coordinates far from twelfths behave as before.
TEST_F(WithTables, ASnapNeverMovesARefinedCoordinateBeyondTheTolerance) {
  UnitCell r3m = TableCell(166, 1);
  UnitCell p63mmc = TableCell(194, 1);
  const float third = static_cast<float>(1.0 / 3), twoThirds = static_cast<float>(2.0 / 3);
  const struct {
    UnitCell *cell;
    float in[3];
    float out[3];
  } cases[] = {
      {&r3m, {0.1234f, 0.3456f, -0.08310f}, {0.1234f, 0.3456f, -0.08310f}},
      {&r3m, {0.1f, -0.1f, -0.08310f}, {0.1f, -0.1f, -0.08310f}},
      {&r3m, {0.0f, 0.0f, -0.08310f}, {0.0f, 0.0f, -0.08310f}},
      {&r3m, {0.1f, 0.2f, 0.41690f}, {0.1f, 0.2f, 0.41690f}},
      // Free coordinates on a general position near twelfths, within the
      // tolerance: a general position is never moved.
      {&r3m, {0.16670f, 0.41660f, 0.08330f}, {0.16670f, 0.41660f, 0.08330f}},
      // Fixed coordinates are made exact; a free one within the tolerance
      // of a twelfth is cleaned.
      {&p63mmc, {0.3336f, 0.6664f, 0.25f}, {third, twoThirds, 0.25f}},
      {&p63mmc, {0.1667f, 0.3334f, 0.25f}, {static_cast<float>(1.0 / 6), third, 0.25f}},
      {&p63mmc, {0.1668f, 0.3336f, 0.25f}, {0.1668f, 0.3336f, 0.25f}},
      {&p63mmc, {third, twoThirds, 0.0831f}, {third, twoThirds, 0.0831f}},
  };
  for (const auto &c : cases) {
    ObjVector<XSite> sites;
    sites.add(Site(c.in[0], c.in[1], c.in[2]));
    c.cell->checkSpecialPosition(sites, false);
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(sites[0]->xyz_[k], c.out[k]) << c.in[0] << " " << c.in[1] << " " << c.in[2] << " coordinate " << k;
  }
}
