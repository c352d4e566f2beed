// Balls and bonds a few pixels wide drawn as sprites (a textured quad each,
// shaded per pixel by textures of the lit sphere): the picture looks as
// with the style's full mesh, in every model that draws plain balls and
// bonds, at the view's size and at twice it, and sprites are drawn only
// where the state lets them stand in for the mesh.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "OffscreenView.h"
#include "RenderTestUtil.h"
#include "core/render/DisplayLists.h"
#include "core/render/MotionPicture.h"
#include "core/scene/SceneTestUtil.h"
#include "support/OutputCapture.h"

namespace {

using namespace rendertest;

class Sprites : public scenetest::SceneTestWithTables {
 protected:
  // Rock salt over `cells` cells each way in the shipped style changed by
  // `change`, turned off the axes, drawn on a view of width x height: once
  // with the style's full mesh and no sprites, once as the program draws
  // it. Returns the number of balls and bond cylinders drawn as sprites.
  size_t Draw(float cells, int width, int height, void (*change)(Scene &), bool antialias,
              std::vector<unsigned char> &full, std::vector<unsigned char> &drawn,
              const std::string &name) {
    OffscreenView view(width, height);
    EXPECT_TRUE(view.ok());
    Scene scene(0);
    ShippedStyle(scene.style_);
    const float range[6] = {0, cells, 0, cells, 0, cells};
    scene.phases_.add(RockSalt(range, 0));
    if (change) change(scene);
    {
      OutputCapture quiet;
      scene.Build(&view, 1);
    }
    scene.view_.RotateX(0.4);
    scene.view_.RotateY(0.3);

    const MotionPicture recorded = view.motion_;
    view.motion_.Clear();
    view.batch_.SetSprites(false);
    view.Paint(scene, antialias);
    full = view.Pixels();
    view.SavePng(name + "_full_mesh.png");

    view.motion_ = recorded;
    view.batch_.SetSprites(true);
    const size_t before = view.batch_.BallSpritesDrawn() + view.batch_.BondSpritesDrawn();
    view.Paint(scene, antialias);
    drawn = view.Pixels();
    view.SavePng(name + "_sprites.png");
    return view.batch_.BallSpritesDrawn() + view.batch_.BondSpritesDrawn() - before;
  }
};

struct Case {
  const char *name;
  float cells;
  void (*change)(Scene &);
  double most;  // the largest fraction of pixels that may differ by more than 16
  bool small;   // sprites are drawn at the view's size
};

void Perspective(Scene &s) { s.style_.flags_ |= XStyle::Perspective; }
void DepthCueing(Scene &s) { s.style_.flags_ |= XStyle::DepthCueing; }
void TwoColourBonds(Scene &s) { s.phases_[0]->bondSpecs_[0]->style_ = 1; }
void SpaceFilling(Scene &s) { s.style_.modelKind_ = 1; }
void PolyhedralSticks(Scene &s) {
  s.style_.modelKind_ = 2;
  s.style_.polyhedronStyle_ = 5;
}
void Sticks(Scene &s) {
  s.style_.modelKind_ = 4;
  s.style_.bondStyle_ = 1;
}

// At most 1 % of the pixels differ by more than 16. Where atoms are a pixel
// or two wide, every sub-pixel change of an outline moves whole pixels:
// there the meshes fitted to the screen alone, without sprites, already
// differ from the full mesh by more (5.3 % over 12 cells, 2.1 % in the
// stick model), and the sprites may differ as much as they do.
const Case kCases[] = {
    {"ball_and_stick_7", 7.0f, nullptr, 0.01, true},
    {"ball_and_stick_12", 12.0f, nullptr, 0.021, true},
    {"two_colour_bonds", 7.0f, TwoColourBonds, 0.01, true},
    {"depth_cueing", 7.0f, DepthCueing, 0.01, true},
    {"perspective", 7.0f, Perspective, 0.01, true},
    {"space_filling", 7.0f, SpaceFilling, 0.01, false},
    {"sticks", 7.0f, Sticks, 0.021, true},
    // The scenes of one and four cells the batch is checked on.
    {"ball_and_stick_1", 1.0f, nullptr, 0.01, false},
    {"ball_and_stick_4", 4.0f, nullptr, 0.01, false},
    {"perspective_4", 4.0f, Perspective, 0.01, false},
    {"depth_cueing_4", 4.0f, DepthCueing, 0.01, false},
    {"two_colour_bonds_4", 4.0f, TwoColourBonds, 0.01, false},
    {"space_filling_4", 4.0f, SpaceFilling, 0.01, false},
    {"polyhedral_sticks_4", 4.0f, PolyhedralSticks, 0.01, false},
    {"sticks_4", 4.0f, Sticks, 0.01, false},
};

}  // namespace

// At the view's size and at twice it, at most 1 % of the pixels differ
// from the full mesh by more than 16 in a channel, and sprites were drawn
// where the atoms are small.
TEST_F(Sprites, SmallAtomsAndBondsLookAsWithTheFullMesh) {
  for (const Case &c : kCases) {
    for (int scale : {1, 2}) {
      std::vector<unsigned char> full, drawn;
      const std::string name = std::string("sprites_") + c.name + "_x" + std::to_string(scale);
      const size_t sprites =
          Draw(c.cells, 400 * scale, 300 * scale, c.change, false, full, drawn, name);
      if (scale == 1 && c.small) {
        EXPECT_GT(sprites, 0u) << name;
      }
      EXPECT_LE(FractionDifferent(full, drawn, 16), c.most) << name;
    }
  }
}

// The anti-aliased picture (five jittered passes) too. Each pass moves the
// few pixels of a pass by a fifth of their difference, so that more pixels
// differ a little: by more than 16 in a channel about five times as many
// as in one pass, by more than 48 about as many.
TEST_F(Sprites, AntialiasedPictureLooksAsWithTheFullMesh) {
  std::vector<unsigned char> full, drawn;
  EXPECT_GT(Draw(7.0f, 400, 300, nullptr, true, full, drawn, "sprites_antialiased"), 0u);
  EXPECT_LE(FractionDifferent(full, drawn, 16), 0.055);
  EXPECT_LE(FractionDifferent(full, drawn, 48), 0.0125);
}

// Large atoms on the screen keep the mesh, pixel for pixel; under a
// positional light even small ones do.
TEST_F(Sprites, OnlySmallAtomsUnderDirectionalLightBecomeSprites) {
  std::vector<unsigned char> full, drawn;
  EXPECT_EQ(Draw(1.0f, 800, 600, nullptr, false, full, drawn, "sprites_one_cell"), 0u);
  EXPECT_EQ(FractionDifferent(full, drawn, 0), 0.0);
  EXPECT_EQ(Draw(7.0f, 400, 300, [](Scene &s) { s.style_.lights_[0].position_[3] = 1.0f; }, false,
                 full, drawn, "sprites_positional_light"),
            0u);
}
