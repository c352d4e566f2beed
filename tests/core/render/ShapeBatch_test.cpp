// Plain balls and bond cylinders drawn from the arrays of the shape batch:
// the picture is the one the display lists draw object by object, the
// objects with more on them stay in the lists, and selection and feedback
// still see every object under its own name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "FeedbackUtil.h"
#include "OffscreenView.h"
#include "OffscreenViewTest.h"
#include "RenderTestUtil.h"
#include "core/render/DisplayLists.h"
#include "core/render/Repaint.h"
#include "support/OutputCapture.h"

namespace {

using namespace rendertest;

class ShapeBatchTest : public OffscreenViewTest {
 protected:
  ShapeBatchTest() : OffscreenViewTest(400, 300) {}

  // Rock salt over `cells` cells each way in the shipped style changed by
  // `change`, turned off the axes; the atom nearest the middle and one
  // bond selected.
  void BuildRockSalt(Scene &scene, float cells, void (*change)(Scene &)) {
    ShippedStyle(scene.style_);
    const float range[6] = {0, cells, 0, cells, 0, cells};
    scene.phases_.add(RockSalt(range, 0));
    if (change) change(scene);
    Build(scene);
    Crystal &phase = *scene.phases_[0];
    phase.atoms_[phase.atoms_.size() / 2]->flags_ |= XAtom::SELECTED;
    phase.bonds_[phase.bonds_.size() / 2]->flags_ |= Bond::SELECTED;
    SetDisplayList(scene, *view_);
    scene.view_.RotateX(0.4);
    scene.view_.RotateY(0.3);
  }

  // The picture with every object through its own list call, then with the
  // batch.
  void PaintBoth(Scene &scene, bool antialias, std::vector<unsigned char> &oneByOne,
                 std::vector<unsigned char> &batched) {
    // The batch's own meshes (sprites look as the full mesh does, see
    // Sprites_test, but not pixel for pixel).
    view_->batch_.SetSprites(false);
    view_->batchShapes_ = false;
    view_->Paint(scene, antialias);
    oneByOne = view_->Pixels();
    view_->batchShapes_ = true;
    view_->Paint(scene, antialias);
    batched = view_->Pixels();
    view_->batch_.SetSprites(true);
  }
};

}  // namespace

// Every model kind that draws plain balls or cylinder bonds, in
// perspective and with depth cueing too: the batch draws the picture of
// the lists, but for a rare pixel on the edge of a ball.
TEST_F(ShapeBatchTest, BatchedPictureIsTheListsPicture) {
  const struct {
    const char *name;
    void (*change)(Scene &);
  } cases[] = {
      {"ball_and_stick", nullptr},
      {"perspective",
       [](Scene &s) { s.style_.flags_ |= XStyle::Perspective; }},
      {"depth_cueing", [](Scene &s) { s.style_.flags_ |= XStyle::DepthCueing; }},
      {"two_colour_bonds", [](Scene &s) { s.phases_[0]->bondSpecs_[0]->style_ = 1; }},
      {"space_filling", [](Scene &s) { s.style_.modelKind_ = 1; }},
      {"polyhedral_sticks",
       [](Scene &s) {
         s.style_.modelKind_ = 2;
         s.style_.polyhedronStyle_ = 5;
       }},
      {"sticks",
       [](Scene &s) {
         s.style_.modelKind_ = 4;
         s.style_.bondStyle_ = 1;
       }},
  };
  for (const auto &c : cases) {
    for (float cells : {1.0f, 4.0f}) {
      Scene scene(0);
      BuildRockSalt(scene, cells, c.change);
      EXPECT_GT(view_->batch_.Balls().size(), 0u) << c.name;
      if (scene.style_.modelKind_ != 1) {
        EXPECT_GT(view_->batch_.Bonds().size(), 0u) << c.name;
      }
      std::vector<unsigned char> oneByOne, batched;
      const size_t before = view_->batch_.BondTrianglesDrawn();
      PaintBoth(scene, false, oneByOne, batched);
      const std::string name = std::string("shape_batch_") + c.name + "_" +
                               std::to_string(static_cast<int>(cells));
      // Under a parallel projection a cylinder is drawn with the sides that
      // face the viewer only: half of them.
      size_t tubes = 0;
      for (const ShapeBatch::Bond &b : view_->batch_.Bonds()) tubes += b.second > 0.0f ? 2 : 1;
      const size_t slices = static_cast<size_t>(view_->batch_.CylinderSlices());
      const size_t sides = scene.style_.flags_ & XStyle::Perspective ? slices : (slices + 1) / 2;
      EXPECT_EQ(view_->batch_.BondTrianglesDrawn() - before, tubes * 2 * sides) << name;
      view_->SavePng(name + ".png");
      EXPECT_LE(FractionDifferent(oneByOne, batched, 16), 0.0005) << name;
      EXPECT_LE(FractionDifferent(oneByOne, batched, 2), 0.005) << name;
    }
  }
}

// The anti-aliased picture sums five passes, each with the batch.
TEST_F(ShapeBatchTest, AntialiasedPictureIsTheListsPicture) {
  Scene scene(0);
  BuildRockSalt(scene, 2.0f, nullptr);
  std::vector<unsigned char> oneByOne, batched;
  PaintBoth(scene, true, oneByOne, batched);
  view_->SavePng("shape_batch_antialiased.png");
  EXPECT_LE(FractionDifferent(oneByOne, batched, 16), 0.0005);
}

// Only a lit, unselected ball with nothing else drawn on it and a lit,
// unselected cylinder bond go to the batch; the rest keep their list calls.
TEST_F(ShapeBatchTest, ObjectsWithMoreOnThemStayInTheLists) {
  Scene scene(0);
  BuildRockSalt(scene, 1.0f, nullptr);
  const Crystal &phase = *scene.phases_[0];
  std::set<unsigned> balls, bonds;
  for (const ShapeBatch::Ball &b : view_->batch_.Balls()) balls.insert(b.name);
  for (const ShapeBatch::Bond &b : view_->batch_.Bonds()) bonds.insert(b.name);
  const unsigned selectedAtom = static_cast<unsigned>(phase.atoms_.size() / 2 + 1);
  const unsigned selectedBond =
      static_cast<unsigned>(scene.atomCount_ + phase.bonds_.size() / 2 + 1);
  EXPECT_EQ(balls.size(), phase.atoms_.size() - 1);
  EXPECT_EQ(balls.count(selectedAtom), 0u);
  EXPECT_EQ(bonds.size(), phase.bonds_.size() - 1);
  EXPECT_EQ(bonds.count(selectedBond), 0u);

  const struct {
    const char *name;
    void (*change)(Scene &);
  } none[] = {
      {"unlit", [](Scene &s) { s.style_.flags_ |= XStyle::LightingOff; }},
      {"dots", [](Scene &s) { s.style_.flags_ |= XStyle::DotSurface; }},
      {"half occupied",
       [](Scene &s) {
         for (unsigned long k = 0; k < s.phases_[0]->sites_.size(); k++)
           s.phases_[0]->sites_[k]->occupancy_ = 0.5f;
       }},
      {"wireframe", [](Scene &s) { s.style_.modelKind_ = 3; }},
  };
  for (const auto &c : none) {
    Scene other(0);
    BuildRockSalt(other, 1.0f, c.change);
    EXPECT_TRUE(view_->batch_.Balls().empty()) << c.name;
  }
  Scene lines(0);
  BuildRockSalt(lines, 1.0f, [](Scene &s) { s.phases_[0]->bondSpecs_[0]->style_ = 2; });
  EXPECT_TRUE(view_->batch_.Bonds().empty());
}

// Selection mode draws every atom and bond under its own name, the batched
// ones included, as feedback (vector output) draws every triangle of the
// lists.
TEST_F(ShapeBatchTest, SelectionAndFeedbackSeeEveryObject) {
  Scene scene(0);
  BuildRockSalt(scene, 1.0f, nullptr);
  ASSERT_GT(view_->batch_.Balls().size(), 0u);
  view_->Paint(scene);
  auto draw = [&] {
    WideView();
    DoRepaint(scene, *view_, 0);
  };
  const std::set<GLuint> names = NamesDrawn(draw);
  const unsigned long objects =
      static_cast<unsigned long>(scene.atomCount_ + scene.bondCount_);
  for (unsigned long n = 1; n <= objects; n++)
    EXPECT_EQ(names.count(static_cast<GLuint>(n)), 1u) << "object " << n;

  const Primitives batched = Count(Feedback(draw));
  view_->batchShapes_ = false;
  const Primitives lists = Count(Feedback(draw));
  view_->batchShapes_ = true;
  EXPECT_GT(batched.polygons, 0);
  EXPECT_EQ(batched.polygons, lists.polygons);
  EXPECT_EQ(batched.polygonColours, lists.polygonColours);
}
