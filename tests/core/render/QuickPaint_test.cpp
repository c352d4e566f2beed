// The picture of a view in motion: coarser spheres and cylinders for large
// scenes, and a finished picture afterwards that is exactly the one drawn
// without any motion before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "OffscreenView.h"
#include "OffscreenViewTest.h"
#include "RenderTestUtil.h"
#include "core/render/DisplayLists.h"
#include "core/render/MotionPicture.h"
#include "core/render/Picking.h"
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

namespace {

// Foreground pixels: those that are not the background colour.
std::vector<bool> Foreground(const OffscreenView &view, const Scene &scene) {
  const unsigned char *bg = scene.style_.background_;
  const std::vector<unsigned char> &p = view.Pixels();
  std::vector<bool> fg(p.size() / 4);
  for (size_t i = 0; i < fg.size(); i++)
    fg[i] = std::abs(p[4 * i] - bg[0]) + std::abs(p[4 * i + 1] - bg[1]) +
                std::abs(p[4 * i + 2] - bg[2]) > 24;
  return fg;
}

// Shared foreground over the foreground of either picture.
double Overlap(const std::vector<bool> &a, const std::vector<bool> &b) {
  long both = 0, either = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either ? static_cast<double>(both) / either : 1.0;
}

}  // namespace

// A large scene moves as the light picture: one disc per ball and one line
// per bond, recorded as the lists are compiled, covering what the finished
// picture covers, each ball in its own colour.
TEST_F(QuickPaint, LightPictureCoversWhatTheListsDraw) {
  const ShapeDetail coarse = {6, 4, 4, 1};
  for (const bool perspective : {false, true}) {
    Scene scene(0);
    BuildRockSalt(scene);
    if (perspective) scene.style_.flags_ |= XStyle::Perspective;
    view_->Paint(scene);
    const std::vector<bool> still = Foreground(*view_, scene);
    view_->PaintQuick(scene, coarse);
    view_->SavePng(perspective ? "light_picture_perspective.png" : "light_picture.png");
    EXPECT_GT(Overlap(Foreground(*view_, scene), still), 0.8) << perspective;
    // 27 atoms and 54 bonds in the cell, every one recorded.
    EXPECT_EQ(view_->motion_.BallCount(), scene.atomCount_);
    EXPECT_EQ(view_->motion_.StickCount(), scene.bondCount_);
    if (perspective) continue;
    // At each atom's centre the light picture shows what the finished one
    // shows there (its own ball, or a ball or bond in front of it): the
    // same dominant colour channel, or grey in both.
    const Crystal &phase = *scene.phases_[0];
    const std::vector<unsigned char> light = view_->Pixels();
    view_->Paint(scene);
    auto kind = [](int r, int g, int b) {
      const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
      if (hi - lo < 40) return 3;
      return hi == r ? 0 : (hi == g ? 1 : 2);
    };
    int same = 0;
    for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
      const auto w = view_->Project(scene, phase.atoms_[i]->p_);
      const int x = static_cast<int>(w[0]), y = static_cast<int>(w[1]);
      if (x < 0 || y < 0 || x >= 200 || y >= 200) continue;
      const auto fin = view_->Pixel(x, y);
      const size_t at = (static_cast<size_t>(199 - y) * 200 + x) * 4;
      same += kind(fin[0], fin[1], fin[2]) == kind(light[at], light[at + 1], light[at + 2]);
    }
    EXPECT_GE(same, static_cast<int>(phase.atoms_.size()) * 8 / 10);
  }
}

// Zoomed in until a ball would be larger than the largest point the
// renderer draws, the moving view draws the coarse lists instead.
TEST_F(QuickPaint, CloseUpFallsBackToTheLists) {
  const ShapeDetail coarse = {6, 4, 4, 1};
  Scene scene(0);
  BuildRockSalt(scene);
  scene.zoom_ *= 40.0f;
  view_->PaintQuick(scene, coarse);
  const std::vector<unsigned char> light = view_->Pixels();
  MotionPicture recorded = view_->motion_;
  view_->motion_.Clear();
  view_->PaintQuick(scene, coarse);
  EXPECT_EQ(PixelsDifferent(view_->Pixels(), light), 0);
  view_->motion_ = recorded;
}

// What each model kind records: balls for the atoms it draws as balls,
// sticks for the bonds it draws.
TEST_F(QuickPaint, LightPictureFollowsTheModelKind) {
  const struct {
    int kind;
    bool balls, sticks;
  } cases[] = {{0, true, true}, {1, true, false}, {3, false, true}, {4, true, true}};
  for (const auto &c : cases) {
    Scene scene(0);
    BuildRockSalt(scene);
    scene.style_.modelKind_ = c.kind;
    SetDisplayList(scene, *view_);
    EXPECT_EQ(view_->motion_.BallCount(), c.balls ? scene.atomCount_ : 0) << c.kind;
    EXPECT_EQ(view_->motion_.StickCount() > 0, c.sticks) << c.kind;
  }
}

// The full picture drawn in steps, piece by piece of the atom and bond
// lists, is the one drawn at once, with and without anti-aliasing; and
// picking still finds every atom through the pieces.
TEST_F(QuickPaint, SteppedPictureIsThePictureDrawnAtOnce) {
  Scene scene(0);
  BuildRockSalt(scene);
  view_->atomsPerPiece_ = 5;
  view_->bondsPerPiece_ = 7;
  SetDisplayList(scene, *view_);
  EXPECT_GT(view_->atomPieces_.size(), 5u);
  EXPECT_GT(view_->bondPieces_.size(), 5u);
  for (const bool antialias : {false, true}) {
    view_->Paint(scene, antialias);
    const std::vector<unsigned char> once = view_->Pixels();
    view_->SetUpPicture(scene);
    SteppedRepaint stepped(scene, *view_, antialias);
    int steps = 1;
    // No time at all: one piece a step.
    while (!stepped.Step(0.0)) steps++;
    glFinish();
    EXPECT_GT(steps, 10) << antialias;
    EXPECT_EQ(PixelsDifferent(view_->Pixels(), once), 0) << antialias;
    // With time to spare it finishes in one step.
    view_->SetUpPicture(scene);
    SteppedRepaint quick(scene, *view_, antialias);
    EXPECT_TRUE(quick.Step(1e9));
    glFinish();
    EXPECT_EQ(PixelsDifferent(view_->Pixels(), once), 0) << antialias;
  }

  // Picking goes through the pieces: a rectangle over the whole view
  // selects what it selects with the lists in one piece each.
  int picked[2];
  for (int k = 0; k < 2; k++) {
    Scene fresh(0);
    BuildRockSalt(fresh);
    view_->atomsPerPiece_ = k ? 1000 : 5;
    view_->bondsPerPiece_ = k ? 2000 : 7;
    SetDisplayList(fresh, *view_);
    view_->SetUpPicture(fresh);
    OutputCapture out;
    picked[k] = PickUpObj(fresh, 100, 100, 200, 200, *view_, PICK_SELECT, 0);
  }
  EXPECT_GT(picked[0], 50);
  EXPECT_EQ(picked[0], picked[1]);
}

// The first picture of a fresh context is the picture every later one is:
// the smoothed cell lines blend the same way whatever was drawn before.
TEST_F(QuickPaint, FirstPictureOfAFreshContextIsTheNextOne) {
  Scene scene(0);
  BuildRockSalt(scene);
  view_->Paint(scene);
  const std::vector<unsigned char> first = view_->Pixels();
  view_->Paint(scene);
  EXPECT_EQ(PixelsDifferent(view_->Pixels(), first), 0);
}
