// Balls and bond cylinders drawn with as many triangles as their size on
// the screen needs: a large scene whose atoms cover a few pixels is drawn
// with far fewer triangles and looks as with the style's full mesh; a small
// scene keeps the full mesh.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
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

class RoundShapes : public scenetest::SceneTestWithTables {
 protected:
  // Rock salt over `cells` cells on each axis in the shipped default style,
  // ball-and-stick with the specular light, turned off the axes; drawn on a
  // view of width x height, once with the full mesh of the style (the light
  // picture that sizes the shapes left empty) and once as the program draws
  // it. Returns the detail the picture used, or with `vector` the detail
  // a picture for vector output of the same view would use.
  ShapeDetail Draw(float cells, int width, int height, std::vector<unsigned char> &full,
                   std::vector<unsigned char> &fitted, const char *name, bool vector = false) {
    OffscreenView view(width, height);
    EXPECT_TRUE(view.ok());
    // The meshes alone (Sprites_test compares the sprites).
    view.batch_.SetSprites(false);
    Scene scene(0);
    ShippedStyle(scene.style_);
    const float range[6] = {0, cells, 0, cells, 0, cells};
    scene.phases_.add(RockSalt(range, 0));
    {
      OutputCapture quiet;
      scene.Build(&view, 1);
    }
    scene.view_.RotateX(0.4);
    scene.view_.RotateY(0.3);

    const MotionPicture recorded = view.motion_;
    view.motion_.Clear();
    view.Paint(scene);
    full = view.Pixels();
    view.SavePng(std::string(name) + "_full_mesh.png");

    view.motion_ = recorded;
    view.Paint(scene);
    fitted = view.Pixels();
    view.SavePng(std::string(name) + "_fitted.png");
    view.SetUpPicture(scene);
    if (vector) view.vectorOutput_ = 1;
    return ScreenShapeDetail(scene, view, StyleShapeDetail(scene.style_));
  }
};

}  // namespace

// Seven cells each way (about 3,000 atoms) at the view's size and at twice
// it: fewer triangles per ball, and at most 1 % of the pixels differ from the
// full mesh by more than 16 in a channel.
TEST_F(RoundShapes, SmallAtomsOnScreenLookAsWithTheFullMesh) {
  for (int scale : {1, 2}) {
    std::vector<unsigned char> full, fitted;
    const std::string name = "round_shapes_7_cells_x" + std::to_string(scale);
    const ShapeDetail d = Draw(7.0f, 400 * scale, 300 * scale, full, fitted, name.c_str());
    Scene plain(0);
    ShippedStyle(plain.style_);
    const ShapeDetail style = StyleShapeDetail(plain.style_);
    EXPECT_LE(d.sphereSlices, style.sphereSlices) << "x" << scale;
    EXPECT_LE(d.sphereStacks, style.sphereStacks) << "x" << scale;
    EXPECT_LT(d.sphereSlices * d.sphereStacks, style.sphereSlices * style.sphereStacks) << "x" << scale;
    EXPECT_LE(d.cylinderSlices, style.cylinderSlices) << "x" << scale;
    EXPECT_LE(FractionDifferent(full, fitted, 16), 0.01) << "x" << scale;
  }
}

// A single cell fills the view: every ball and bond keeps the style's mesh
// and the picture is the full mesh's, pixel for pixel.
TEST_F(RoundShapes, LargeAtomsOnScreenKeepTheStyleMesh) {
  std::vector<unsigned char> full, fitted;
  const ShapeDetail d = Draw(1.0f, 800, 600, full, fitted, "round_shapes_1_cell");
  Scene plain(0);
  ShippedStyle(plain.style_);
  const ShapeDetail style = StyleShapeDetail(plain.style_);
  EXPECT_EQ(d.sphereSlices, style.sphereSlices);
  EXPECT_EQ(d.sphereStacks, style.sphereStacks);
  EXPECT_EQ(d.cylinderSlices, style.cylinderSlices);
  EXPECT_EQ(FractionDifferent(full, fitted, 0), 0.0);
}

// Vector output has no pixels to fit: the small atoms keep the style's mesh.
TEST_F(RoundShapes, VectorOutputKeepsTheStyleMesh) {
  std::vector<unsigned char> full, fitted;
  const ShapeDetail d = Draw(7.0f, 400, 300, full, fitted, "round_shapes_vector", true);
  Scene plain(0);
  ShippedStyle(plain.style_);
  EXPECT_TRUE(SameShapeDetail(d, StyleShapeDetail(plain.style_)));
}
