// The picture of a view in motion: coarser spheres and cylinders for large
// scenes, and a finished picture afterwards that is exactly the one drawn
// without any motion before it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OffscreenView.h"
#include "OffscreenViewTest.h"
#include "RenderTestUtil.h"
#include "core/render/DisplayLists.h"
#include "core/render/Repaint.h"
#include "support/OutputCapture.h"

namespace {

using namespace rendertest;

class QuickPaint : public OffscreenViewTest {
 protected:
  QuickPaint() : OffscreenViewTest(200, 200) {}
  // Rock salt over one cell, ball-and-stick, turned off the axes so that
  // sphere and cylinder facets show.
  void BuildRockSalt(Scene &scene) {
    PlainStyle(scene.style_);
    scene.phases_.add(RockSalt(kOneCell));
    Build(scene);
    scene.view_.RotateX(0.4);
    scene.view_.RotateY(0.3);
  }
  long PixelsDifferent(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
    long n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
  }
};

bool SameDetail(const ShapeDetail &a, const ShapeDetail &b) {
  return a.sphereSlices == b.sphereSlices && a.sphereStacks == b.sphereStacks &&
         a.cylinderSlices == b.cylinderSlices && a.cylinderStacks == b.cylinderStacks;
}

}  // namespace

// Small scenes move at the style's own detail; large ones at less, but
// never below a recognisable ball and never finer than the style; the
// largest without bond cylinders.
TEST(QuickShapeDetail, CoarserOnlyForLargeScenes) {
  const struct {
    unsigned long long atoms, bonds;
    ShapeDetail style, expect;
  } cases[] = {
      {0, 0, {24, 24, 12, 1}, {24, 24, 12, 1}},
      {1000, 3000, {24, 24, 12, 1}, {24, 24, 12, 1}},
      {20000, 60000, {24, 24, 12, 1}, {12, 12, 6, 1}},
      {50000, 0, {64, 32, 24, 4}, {16, 8, 6, 1}},
      // The 100 000-atom rock salt of the benchmark: even the least detail
      // is too much with the bond cylinders, which are left out.
      {100000, 300000, {24, 24, 12, 1}, {8, 6, 0, 1}},
      {100000, 300000, {4, 2, 3, 1}, {4, 2, 0, 1}},
      {1000000, 0, {24, 24, 12, 1}, {8, 6, 0, 1}},
      // Below the least the style can say (under 3 slices) it is raised.
      {10, 0, {0, 0, 0, 0}, {3, 2, 3, 1}},
  };
  for (const auto &c : cases) {
    Scene scene(0);
    scene.style_.sphereSlices_ = c.style.sphereSlices;
    scene.style_.sphereStacks_ = c.style.sphereStacks;
    scene.style_.cylinderSlices_ = c.style.cylinderSlices;
    scene.style_.cylinderStacks_ = c.style.cylinderStacks;
    scene.atomCount_ = c.atoms;
    scene.bondCount_ = c.bonds;
    const ShapeDetail d = QuickShapeDetail(scene);
    EXPECT_TRUE(SameDetail(d, c.expect))
        << c.atoms << " atoms: " << d.sphereSlices << " " << d.sphereStacks << " "
        << d.cylinderSlices << " " << d.cylinderStacks;
  }
}

TEST_F(QuickPaint, FullPictureAfterMotionIsTheUntouchedOne) {
  Scene scene(0);
  BuildRockSalt(scene);
  view_->Paint(scene);
  const std::vector<unsigned char> untouched = view_->Pixels();
  view_->SavePng("quick_paint_full.png");

  // Coarse balls and bonds, then coarse balls without bonds.
  const ShapeDetail coarse = {6, 4, 4, 1}, noBonds = {6, 4, 0, 1};
  for (const ShapeDetail &d : {coarse, noBonds}) {
    const bool bonds = d.cylinderSlices > 0;
    view_->PaintQuick(scene, d);
    view_->SavePng(bonds ? "quick_paint_coarse.png" : "quick_paint_no_bonds.png");
    EXPECT_TRUE(view_->coarseShapes_);
    EXPECT_EQ(view_->bondsLeftOut_, !bonds);
    // Facets show along every ball's and bond's outline.
    EXPECT_GT(PixelsDifferent(view_->Pixels(), untouched), bonds ? 300 : 1000);

    view_->Paint(scene);
    EXPECT_FALSE(view_->coarseShapes_);
    EXPECT_FALSE(view_->bondsLeftOut_);
    EXPECT_EQ(PixelsDifferent(view_->Pixels(), untouched), 0) << bonds;
  }

  // A recompile of the lists in between also ends the coarse state.
  view_->PaintQuick(scene, coarse);
  SetDisplayList(scene, *view_);
  EXPECT_FALSE(view_->coarseShapes_);
  view_->Paint(scene);
  EXPECT_EQ(PixelsDifferent(view_->Pixels(), untouched), 0);

  // Anti-aliased, the finished picture is also the untouched one.
  view_->Paint(scene, true);
  const std::vector<unsigned char> smooth = view_->Pixels();
  view_->PaintQuick(scene, coarse);
  view_->Paint(scene, true);
  EXPECT_EQ(PixelsDifferent(view_->Pixels(), smooth), 0);
}

// At the style's own detail the moving picture is the still one.
TEST_F(QuickPaint, StyleDetailDrawsTheSamePicture) {
  Scene scene(0);
  BuildRockSalt(scene);
  view_->Paint(scene);
  const std::vector<unsigned char> still = view_->Pixels();
  view_->PaintQuick(scene, StyleShapeDetail(scene.style_));
  EXPECT_FALSE(view_->coarseShapes_);
  EXPECT_EQ(PixelsDifferent(view_->Pixels(), still), 0);
}
