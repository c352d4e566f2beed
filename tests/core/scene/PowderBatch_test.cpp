// The powder pattern of a whole scene, as the batch command computes it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/diffraction/DataSet.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/math/Matrix4D.h"
#include "core/model/IsoNotGiven.h"
#include "core/scene/PowderBatch.h"
#include "core/scene/SceneTestUtil.h"
#include "support/OutputCapture.h"

using scenetest::SceneTest;

namespace {

// Rock salt in P 1: four Na and four Cl (Na1, Cl1, Na2, ...) in the cubic
// cell.
Crystal *RockSaltInP1() {
  Crystal *c = new Crystal(3);
  for (int i = 0; i < 3; i++) c->cell_.cellParam_[i] = 5.6402f;
  for (int i = 3; i < 6; i++) c->cell_.cellParam_[i] = 90.0f;
  c->cell_.SetC2Ortho(c->cell_.cellParam_);
  c->cell_.o2c_ = c->cell_.c2o_;
  c->cell_.o2c_.Inverse();
  c->cell_.ops_.clear();
  c->cell_.ops_.add(new Matrix4D);
  const float f[4][3] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}};
  for (int k = 0; k < 4; k++)
    for (int e = 0; e < 2; e++) {
      const float d = 0.5f * e;
      XSite *site = MakeSite(((e ? "Cl" : "Na") + std::to_string(k + 1)).c_str(),
                             e ? "Cl" : "Na", std::fmod(f[k][0] + d, 1.0f),
                             std::fmod(f[k][1] + d, 1.0f), std::fmod(f[k][2] + d, 1.0f));
      site->occupancy_ = 1.0f;
      site->multiplicity_ = 1;
      c->sites_.add(site);
    }
  return c;
}

}  // namespace

TEST_F(SceneTest, PowderPatternOfAScene) {
  ObjContainer<Scene> empty(new Scene(0));
  EXPECT_EQ(SimulatePowderPattern(*empty), nullptr);

  ObjContainer<Scene> s(new Scene(0));
  Crystal *c = RockSaltInP1();
  s->phases_.add(c);
  IO::PrintFunc saved = IO::Printf;
  IO::Printf = NoPrint;
  DataSet *set = SimulatePowderPattern(*s);
  IO::Printf = saved;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(s->dataSets_.size(), 1u);
  EXPECT_EQ(s->dataSets_[0], set);
  ASSERT_EQ(set->phaseData_.size(), 1u);
  EXPECT_EQ(c->phaseIndex_, 0);
  const ObsDataPowder &obs = *static_cast<ObsDataPowder *>(set->obsData_.get());
  ASSERT_EQ(obs.x_.size(), 11900u);
  size_t top = 0;
  for (size_t i = 0; i < obs.calc_.size(); i++)
    if (obs.calc_[i] > obs.calc_[top]) top = i;
  EXPECT_NEAR(obs.calc_[top], 100.0, 1e-9);
  EXPECT_NEAR(obs.x_[top], 31.703, 0.01);  // NaCl 200 at K-alpha1
  // The form factors came from the shipped table.
  ASSERT_EQ(s->atomTypes_.size(), 2u);
  EXPECT_GT(s->atomTypes_[0]->ab_[0], 0.0);
}

// The Cl sites of rock salt in P 1 without a displacement parameter: the
// pattern is computed with their stand-in, and the computation says once
// which sites took it and with what B, however many reflections it sums.
TEST_F(SceneTest, PowderPatternSaysWhichSitesTookTheStandInB) {
  ObjContainer<Scene> s(new Scene(0));
  Crystal *c = RockSaltInP1();
  c->title_ = "rock salt";
  c->isoIsB_ = 1;
  for (unsigned long i = 0; i < c->sites_.size(); i++) {
    XSite *site = c->sites_[i];
    const bool cl = site->symbol_[0] == 'C';
    site->isoDisp_ = cl ? 1.0f : 0.5f;
    if (cl) site->flags_ |= kSiteIsoNotGiven;
  }
  s->phases_.add(c);
  OutputCapture out;
  ASSERT_NE(SimulatePowderPattern(*s), nullptr);
  const std::string &text = out.out();
  const std::string said =
      "No displacement parameter is known for sites Cl1, Cl2, Cl3, Cl4 of \"rock salt\": they "
      "enter the structure factors with B = 1 \u00c5^2.\n";
  const size_t at = text.find(said);
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find("No displacement", at + 1), std::string::npos) << text;
}
