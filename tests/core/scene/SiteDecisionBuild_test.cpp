// Sites a little off a special position, through the scene build: the
// multiplicity and Wyckoff letter the build gives a site agree with the
// expansion of the built phase to P 1, whether the build's snap to twelfths
// takes the site onto the position or leaves it where it is.
#include <gtest/gtest.h>

#include <string>

#include "SceneTestUtil.h"
#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "support/OutputCapture.h"

namespace {

class SiteDecisionBuild : public scenetest::SceneTestWithTables {};

int TableMultiplicity(const _SpaceGroup &sg, char letter) {
  for (unsigned long w = 0; w < sg.wyckoff_.size(); w++)
    if (sg.wyckoff_[w]->letter_ == letter) return sg.wyckoff_[w]->multiplicity_;
  return 0;
}

TEST_F(SiteDecisionBuild, MultiplicityLetterAndExpansionAgree) {
  OutputCapture quiet;
  const float hexagonal[6] = {7.1f, 7.1f, 9.7f, 90, 90, 120};
  const float cubic[6] = {5, 5, 5, 90, 90, 90};
  const struct {
    int number;
    const float *cell;
    float x[3];
  } cases[] = {
      {156, hexagonal, {0.583107261f, 0.791707522f, 0.708610527f}},
      {155, hexagonal, {0.74975f, 0.666417f, 0.666917f}},
      {221, cubic, {-0.00025f, 0.416917f, 0.583583f}},
      {175, hexagonal, {0.333083f, 0.666917f, 0.49975f}},
      {201, cubic, {0.750053823f, 0.749874413f, 0.749953032f}},
      {216, cubic, {0.45868206f, 0.458616495f, 0.458840787f}},
  };
  for (const auto &c : cases) {
    Scene scene(1);
    Crystal &phase = *scene.phases_[0];
    ASSERT_EQ(phase.cell_.setSpgNumber(c.number, 1), c.number);
    for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = c.cell[k];
    phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
    for (int k = 0; k < 6; k++) phase.range_[k] = k % 2 ? 1.0f : 0.0f;
    phase.sites_.add(MakeSite("S1", "Fe", c.x[0], c.x[1], c.x[2]));
    scene.Build(nullptr, 1);
    const XSite &site = *phase.sites_[0];
    Crystal p1(3);
    p1.set_P1_Structure(phase);
    const _SpaceGroup *sg = UnitCell::tableSetting(c.number, 1);
    ASSERT_NE(sg, nullptr);
    EXPECT_EQ(p1.sites_.size(), static_cast<unsigned long>(site.multiplicity_))
        << c.number << " " << c.x[0] << " " << c.x[1] << " " << c.x[2];
    EXPECT_EQ(TableMultiplicity(*sg, site.wyckoff_), site.multiplicity_)
        << c.number << " letter " << site.wyckoff_;
  }
}

}  // namespace
