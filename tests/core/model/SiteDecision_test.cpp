// Sites a little off a special position: the multiplicity, the Wyckoff
// letter and the expansion to P 1 come from one decision. Either the site is
// taken onto the special position and all three follow it, or it stays
// where it is and the expansion keeps every image.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "ModelFixtures.h"
#include "SpaceGroupTestUtil.h"
#include "core/model/Crystal.h"
#include "core/model/SiteSymmetry.h"
#include "core/model/XSite.h"

using sgtest::WithTables;

namespace {

// The atoms that expanding a phase of `cell` holding this one site gives.
unsigned long AtomsInP1(const UnitCell &cell, const XSite &site) {
  Crystal phase(3);
  phase.cell_ = cell;
  phase.sites_.add(new XSite(site));
  phase.convertToP1();
  return phase.sites_.size();
}

// The table multiplicity of the position with `letter`, 0 for none.
int TableMultiplicity(const _SpaceGroup &sg, char letter) {
  for (unsigned long w = 0; w < sg.wyckoff_.size(); w++)
    if (sg.wyckoff_[w]->letter_ == letter) return sg.wyckoff_[w]->multiplicity_;
  return 0;
}

// Multiplicity, letter and expansion of a site at x, as read and after the
// snap that the scene build applies: each route must agree with itself.
// Returns an empty text when they agree, else what differs.
std::string Disagreement(UnitCell &cell, const _SpaceGroup &sg, const float *x, bool snap) {
  ObjVector<XSite> sites;
  sites.add(MakeSite("S1", "Fe", x[0], x[1], x[2]));
  if (snap) cell.checkSpecialPosition(sites, false);
  multSiteMultiplicity(sites, cell.ops_);
  cell.getWyckoffLetters(sites);
  const XSite &site = *sites[0];
  const int m = site.multiplicity_;
  const unsigned long atoms = AtomsInP1(cell, site);
  const int table = TableMultiplicity(sg, site.wyckoff_);
  if (atoms == static_cast<unsigned long>(m) && table == m) return "";
  char text[256];
  std::snprintf(text, sizeof text,
                "%s (%d:%d) site (%.9g, %.9g, %.9g)%s: multiplicity %d, letter '%c' (%d in the "
                "table), %lu atoms in P 1",
                sg.name_, cell.spgNumber_, cell.setting_, x[0], x[1], x[2],
                snap ? " snapped" : "", m, site.wyckoff_, table, atoms);
  return text;
}

UnitCell TableCell(int number, int setting, const float *parameters) {
  UnitCell cell;
  EXPECT_EQ(cell.setSpgNumber(number, setting), number);
  for (int k = 0; k < 6; k++) cell.cellParam_[k] = parameters[k];
  cell.SetC2Ortho(cell.cellParam_);
  cell.createSymmetryOP();
  return cell;
}

}  // namespace

// Sites found by an outside check: 1e-4 to 5e-4 off a special position,
// with a coordinate near a twelfth that the snap of the expansion moved,
// putting the site onto the special position for the expansion alone.
TEST_F(WithTables, SitesJustOutsideTheToleranceAgree) {
  const float hexagonal[6] = {7.1f, 7.1f, 9.7f, 90, 90, 120};
  const float cubic[6] = {5, 5, 5, 90, 90, 90};
  const struct {
    int number, setting;
    const float *cell;
    float x[3];
  } cases[] = {
      {156, 1, hexagonal, {0.583107261f, 0.791707522f, 0.708610527f}},
      {155, 1, hexagonal, {0.74975f, 0.666417f, 0.666917f}},
      {221, 1, cubic, {-0.00025f, 0.416917f, 0.583583f}},
      {175, 1, hexagonal, {0.333083f, 0.666917f, 0.49975f}},
  };
  for (const auto &c : cases) {
    UnitCell cell = TableCell(c.number, c.setting, c.cell);
    const _SpaceGroup *sg = UnitCell::tableSetting(c.number, c.setting);
    ASSERT_NE(sg, nullptr);
    for (bool snap : {false, true}) EXPECT_EQ(Disagreement(cell, *sg, c.x, snap), "");
  }
}

// Every Wyckoff position of every table setting, at points whose free
// coordinates lie near twelfths (where the snap acts) or anywhere, moved off
// the position by 1e-4 to 5e-4 in each coordinate.
TEST_F(WithTables, EveryWyckoffPositionPerturbedAgrees) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> unit(0.0, 1.0), off(1e-4, 5e-4), near(-3e-4, 3e-4);
  std::uniform_int_distribution<int> twelfth(0, 11), sign(0, 1);
  const float cell6[2][6] = {{6, 7, 8, 90, 90, 90}, {6, 6, 8, 90, 90, 120}};
  int checked = 0, failures = 0;
  for (int number = 1; number <= 230; number++) {
    for (int setting = 1; setting <= nSpgSetting[number - 1]; setting++) {
      const _SpaceGroup *sg = UnitCell::tableSetting(number, setting);
      ASSERT_NE(sg, nullptr) << number << ":" << setting;
      UnitCell cell = TableCell(number, setting, cell6[number >= 143 && number <= 194 ? 1 : 0]);
      for (unsigned long w = 0; w < sg->wyckoff_.size(); w++) {
        const Matrix4D &project = sg->wyckoff_[w]->coord_;
        for (int trial = 0; trial < 4; trial++) {
          double g[3], r[3];
          for (int k = 0; k < 3; k++)
            g[k] = trial % 2 == 0 ? twelfth(rng) / 12.0 + near(rng) : unit(rng);
          for (int i = 0; i < 3; i++)
            r[i] = project(i, 0) * g[0] + project(i, 1) * g[1] + project(i, 2) * g[2] +
                   project(i, 3);
          float x[3];
          for (int k = 0; k < 3; k++)
            x[k] = static_cast<float>(r[k] + (sign(rng) ? 1 : -1) * off(rng));
          for (bool snap : {false, true}) {
            const std::string d = Disagreement(cell, *sg, x, snap);
            checked++;
            if (!d.empty() && ++failures <= 20) ADD_FAILURE() << d;
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << checked << " sites";
}
