#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "OffscreenView.h"
#include "OffscreenViewTest.h"
#include "RenderTestUtil.h"
#include "core/render/DisplayLists.h"
#include "core/render/Picking.h"
#include "core/render/Repaint.h"
#include "support/OutputCapture.h"

namespace {

using namespace rendertest;

class SceneDrawing : public OffscreenViewTest {
 protected:
  SceneDrawing() : OffscreenViewTest(400, 400) {}
  // Rock salt over one cell, built with the drawing context.
  void BuildRockSalt(Scene &scene, const float *range = kOneCell) {
    PlainStyle(scene.style_);
    scene.phases_.add(RockSalt(range, 0));
    Build(scene);
  }
  // An atom of site `site` of phase 0 that no other atom covers (none lies
  // in front of it within the sum of the two largest radii across the view),
  // the one nearest the middle of the cell's face; and its window pixel.
  unsigned long FrontAtom(const Scene &scene, int site, int &px, int &py) {
    const Crystal &phase = *scene.phases_[0];
    unsigned long best = 0;
    float bestScore = -1e30f;
    for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
      const XAtom &a = *phase.atoms_[i];
      if (a.site_ != site) continue;
      bool covered = false;
      for (unsigned long k = 0; k < phase.atoms_.size() && !covered; k++) {
        const XAtom &b = *phase.atoms_[k];
        const float dx = b.p_[0] - a.p_[0], dy = b.p_[1] - a.p_[1];
        covered = k != i && b.p_[2] > a.p_[2] && dx * dx + dy * dy < 1.3f * 1.3f;
      }
      if (covered) continue;
      const float score = -std::fabs(a.p_[0] - 2.82f) - std::fabs(a.p_[1] - 2.82f);
      if (score > bestScore) bestScore = score, best = i;
    }
    const auto w = view_->Project(scene, phase.atoms_[best]->p_);
    px = static_cast<int>(std::floor(w[0]));
    py = static_cast<int>(std::floor(w[1]));
    return best;
  }
};

void ExpectColour(const std::array<int, 3> &got, const int *want, int tolerance,
                  const std::string &what) {
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c << " got " << got[0]
                                            << "," << got[1] << "," << got[2];
}

}  // namespace

TEST_F(SceneDrawing, BackgroundCornersAndLitAtomCentres) {
  Scene scene(0);
  BuildRockSalt(scene);
  for (bool antialias : {false, true}) {
    view_->Paint(scene, antialias);
    view_->SavePng(antialias ? "rocksalt_antialiased.png" : "rocksalt.png");
    const int white[3] = {255, 255, 255};
    for (int x : {0, 399})
      for (int y : {0, 399}) ExpectColour(view_->Pixel(x, y), white, 0, "corner");
    // Facing the single white light, the centre of a ball shows its colour
    // times 1.2 (diffuse 1 plus the default ambient 0.2), clamped.
    const struct {
      int site;
      int rgb[3];
    } cases[] = {{0, {240, 0, 0}}, {1, {0, 192, 0}}};
    for (const auto &c : cases) {
      int px, py;
      FrontAtom(scene, c.site, px, py);
      ASSERT_TRUE(px > 0 && px < 400 && py > 0 && py < 400);
      ExpectColour(view_->Pixel(px, py), c.rgb, 6, "atom centre of site " + std::to_string(c.site));
    }
  }
}

TEST_F(SceneDrawing, ClickPicksTheAtomUnderThePixel) {
  Scene scene(0);
  BuildRockSalt(scene);
  view_->Paint(scene);
  int px, py;
  const unsigned long cl = FrontAtom(scene, 1, px, py);
  OutputCapture out;
  EXPECT_EQ(PickUpObj(scene, px, py, 1, 1, *view_, PICK_SELECT, 0), 1);
  const Crystal &phase = *scene.phases_[0];
  EXPECT_TRUE(phase.atoms_[cl]->flags_ & XAtom::SELECTED);
  ASSERT_EQ(scene.pickCount_, 1);
  EXPECT_EQ(scene.pickKind_[0], Scene::PICK_ATOM);
  EXPECT_EQ(scene.pickIndex_[0], static_cast<long long>(cl));
  EXPECT_EQ(scene.pickPhase_[0], 0);
  EXPECT_NE(OutputCapture::status().find("Press \"Del\" to delete selected objects"),
            std::string::npos);
  // The selected atom is drawn unlit in its plain colour, with the
  // highlight rings (two of them cross its centre).
  view_->Paint(scene);
  view_->SavePng("rocksalt_selected.png");
  const int plain[3] = {0, 160, 0}, highlight[3] = {255, 204, 0};
  ExpectColour(view_->Pixel(px + 8, py - 8), plain, 3, "selected atom");
  ExpectColour(view_->Pixel(px, py), highlight, 3, "highlight ring");

  // A click on the background clears the selection through the reset and
  // reports how many objects it cleared.
  EXPECT_EQ(PickUpObj(scene, 2, 2, 1, 1, *view_, PICK_SELECT, 0), 1);
  EXPECT_FALSE(scene.phases_[0]->atoms_[cl]->flags_ & XAtom::SELECTED);
  EXPECT_EQ(scene.pickCount_, 0);
}

TEST_F(SceneDrawing, DistanceModeMessagesAndPicks) {
  Scene scene(0);
  BuildRockSalt(scene);
  view_->Paint(scene);
  int nx, ny, cx, cy;
  FrontAtom(scene, 0, nx, ny);
  FrontAtom(scene, 1, cx, cy);
  OutputCapture out;
  PickUpObj(scene, nx, ny, 1, 1, *view_, PICK_DISTANCE, 0);
  EXPECT_EQ(scene.pickCount_, 1);
  EXPECT_EQ(OutputCapture::status(), "Select the other atom.");
  OutputCapture::status().clear();
  PickUpObj(scene, cx, cy, 1, 1, *view_, PICK_DISTANCE, 0);
  EXPECT_EQ(scene.pickCount_, 2);
  EXPECT_NE(OutputCapture::status().find("Press \"Del\""), std::string::npos);
  // The measurement line is drawn between the two picks.
  view_->Paint(scene);
  view_->SavePng("rocksalt_distance.png");
  // A third click starts again.
  OutputCapture::status().clear();
  PickUpObj(scene, nx, ny, 1, 1, *view_, PICK_DISTANCE, 0);
  EXPECT_EQ(scene.pickCount_, 1);
  EXPECT_EQ(OutputCapture::status(), "Select the other atom.");
  // A toggle click on the selected atom deselects it and keeps the picks.
  EXPECT_EQ(PickUpObj(scene, nx, ny, 1, 1, *view_, PICK_SELECT, PICK_TOGGLE), 1);
  EXPECT_EQ(scene.pickCount_, 1);
}

TEST_F(SceneDrawing, RectangleBeyondTheSelectionBufferSelectsEverything) {
  // About 9000 atoms and 26000 bonds: more hit records than a selection
  // buffer of 65536 entries holds (16384 records).
  Scene scene(0);
  const float range[6] = {0, 10, 0, 10, 0, 10};
  PlainStyle(scene.style_);
  scene.style_.sphereSlices_ = 6;
  scene.style_.sphereStacks_ = 4;
  scene.style_.cylinderSlices_ = 4;
  scene.phases_.add(RockSalt(range, 0));
  Build(scene);
  const int changed = PickUpObj(scene, 200, 200, 400, 400, *view_, PICK_SELECT, 0);
  // Every atom is selected, and every bond that shows (bonds seen end-on
  // leave no trace).
  const Crystal &phase = *scene.phases_[0];
  unsigned long atoms = 0, bonds = 0;
  for (unsigned long i = 0; i < phase.atoms_.size(); i++)
    atoms += (phase.atoms_[i]->flags_ & XAtom::SELECTED) != 0;
  for (unsigned long i = 0; i < phase.bonds_.size(); i++)
    bonds += (phase.bonds_[i]->flags_ & 0x2) != 0;
  EXPECT_EQ(atoms, phase.atoms_.size());
  EXPECT_GT(atoms + bonds, 16384u);
  EXPECT_EQ(static_cast<unsigned long>(changed), atoms + bonds);
}
