// Densities computed for a phase of a scene: the grid is filled, the levels
// checked and the scene rebuilt with the view's drawing context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "OffscreenView.h"
#include "RenderTestUtil.h"
#include "core/model/Element.h"
#include "core/model/VolData.h"
#include "support/OutputCapture.h"

namespace {

struct DataFolder {
  DataFolder() : saved(progvar) {
    progvar = NORIX_DATA_DIR;
    if (Element::dPar.size() == 0) Element::loadDefPar();
  }
  ~DataFolder() { progvar = saved; }
  std::string saved;
};

// Sum of the grid over one cell (the repeated planes left out) times the
// volume of a grid cell: the number of electrons in the cell.
double CellIntegral(const VolData &vol, double volume) {
  double sum = 0.0;
  for (int k = 0; k < vol.n_[2]; k++)
    for (int j = 0; j < vol.n_[1]; j++)
      for (int i = 0; i < vol.n_[0]; i++) sum += vol.data_[vol.Index(i, j, k)];
  return sum * volume / (static_cast<double>(vol.n_[0]) * vol.n_[1] * vol.n_[2]);
}

}  // namespace

TEST(SceneDensity, ModelDensityHoldsTheCellsElectronsAndPattersonPeaksAtTheOrigin) {
  DataFolder data;
  ASSERT_TRUE(sgtest::LoadShippedTables());
  OffscreenView view(64, 64);
  ASSERT_TRUE(view.ok());
  Scene scene(0);
  rendertest::PlainStyle(scene.style_);
  const float range[6] = {0, 1, 0, 1, 0, 1};
  scene.phases_.add(rendertest::RockSalt(range));
  OutputCapture capture;
  // As in the program, the density is asked of a built scene.
  scene.update_atom_type(false);
  scene.Build(&view, 1);
  ASSERT_EQ(scene.atomTypes_.size(), 2u);
  capture.out().clear();
  scene.CalcModelDensity(view, 0, 0, 0.3f);
  const Crystal &phase = *scene.phases_[0];
  ASSERT_TRUE(phase.volData_.get());
  const VolData &vol = *phase.volData_;
  ASSERT_GT(vol.n_[0], 8);
  ASSERT_EQ(vol.data_.size(), vol.ExpectedSize());
  // Rock salt holds 4 x (11 + 17) electrons per cell; the synthesis keeps
  // F(000), so the cell integral is that number.
  EXPECT_NE(capture.out().find("F000 = 112"), std::string::npos) << capture.out();
  const double volume = 5.64 * 5.64 * 5.64;
  EXPECT_NEAR(CellIntegral(vol, volume), 112.0, 1e-3);
  // The densest point is a Cl at (1/2 1/2 1/2) and the next an Na at the
  // origin, both far above the midpoint between them.
  const int h = vol.n_[0] / 2;
  const float cl = vol.data_[vol.Index(h, h, h)], na = vol.data_[vol.Index(0, 0, 0)];
  EXPECT_FLOAT_EQ(*std::max_element(vol.data_.begin(), vol.data_.end()), cl);
  EXPECT_GT(na, 10.0f * vol.data_[vol.Index(h / 2, h / 2, h / 2)]);
  EXPECT_GT(cl, na);
  // The rebuild ran: its count line follows the density.
  EXPECT_GT(capture.out().rfind("atoms"), capture.out().find("F000"));

  scene.CalcPattersonDensity(view, 0);
  const float origin = vol.data_[vol.Index(0, 0, 0)];
  EXPECT_FLOAT_EQ(*std::max_element(vol.data_.begin(), vol.data_.end()), origin);
  // The Patterson map of an F-centred cell repeats at (0 1/2 1/2).
  EXPECT_NEAR(vol.data_[vol.Index(0, h, h)], origin, 1e-3 * origin);
}

TEST(SceneDensity, RefusesPhasesOutsideTheListAndSpacingsNotAboveZero) {
  DataFolder data;
  OffscreenView view(16, 16);
  ASSERT_TRUE(view.ok());
  Scene scene(0);
  OutputCapture capture;
  scene.CalcModelDensity(view, 0, 0, 0.5f);
  scene.CalcPattersonDensity(view, -1);
  EXPECT_NE(capture.err().find("No phase 1"), std::string::npos) << capture.err();
  EXPECT_NE(capture.err().find("No phase 0"), std::string::npos) << capture.err();

  const float range[6] = {0, 1, 0, 1, 0, 1};
  ASSERT_TRUE(sgtest::LoadShippedTables());
  scene.phases_.add(rendertest::RockSalt(range));
  for (float spacing : {0.0f, -1.0f}) {
    capture.err().clear();
    scene.CalcModelDensity(view, 0, 0, spacing);
    EXPECT_NE(capture.err().find("above 0"), std::string::npos) << spacing;
    EXPECT_FALSE(scene.phases_[0]->volData_.get() && !scene.phases_[0]->volData_->data_.empty());
  }
}
