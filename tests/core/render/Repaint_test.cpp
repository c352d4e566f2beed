#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OffscreenView.h"
#include "OffscreenViewTest.h"
#include "RenderTestUtil.h"
#include "core/render/DisplayLists.h"
#include "core/render/Repaint.h"
#include "core/volume/Isosurf.h"
#include "support/OutputCapture.h"

namespace {

using namespace rendertest;

class RepaintTest : public OffscreenViewTest {
 protected:
  RepaintTest() : OffscreenViewTest(200, 200) {}
};

std::vector<std::string> gTexts;
int RecordText(const char *text, const char *, short, int, float) {
  gTexts.push_back(text);
  return 0;
}

}  // namespace

TEST_F(RepaintTest, LightsOffWhenAllTheirColoursAreBlack) {
  Scene scene(0);
  PlainStyle(scene.style_);
  // Light 1: black colours with non-zero alpha bytes stays off; light 2
  // has only an ambient part and is on.
  Light &l1 = scene.style_.lights_[1];
  l1.ambient_[3] = l1.diffuse_[3] = l1.specular_[3] = 255;
  scene.style_.lights_[2].ambient_[0] = 10;
  SetLights(scene);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  GLint twoSide = 0, control = 0;
  glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
  EXPECT_EQ(twoSide, GL_TRUE);
  EXPECT_EQ(control, GL_SEPARATE_SPECULAR_COLOR);
}

TEST_F(RepaintTest, IsosurfaceOnlyWithVolumetricData) {
  Scene scene(0);
  PlainStyle(scene.style_);
  scene.style_.flags_ |= XStyle::ShowIsosurfaces;
  scene.phases_.add(RockSalt(kOneCell, 0));
  scene.phases_[0]->displayMask_ = Crystal::SHOW_PHASE;  // the cell outline alone
  Build(scene);
  // One triangle across the middle of the cell, facing the viewer, blue.
  Isosurf *iso = new Isosurf;
  const float v[3][3] = {{-2, -2, 2.82f}, {8, -2, 2.82f}, {2.82f, 8, 2.82f}};
  const float n[3] = {0, 0, 1};
  const unsigned char c[4] = {0, 0, 255, 255};
  const int tri[3] = {0, 1, 2};
  for (int k = 0; k < 3; k++) {
    iso->vertices_.add(v[k]);
    iso->normals_.add(n);
    iso->colours_.add(c);
  }
  iso->triangles_.add(tri);
  scene.isosurface_ = iso;
  // Without the grid bit of the scene nothing volumetric is drawn.
  view_->Paint(scene);
  EXPECT_EQ(view_->Pixel(100, 100)[2], 255);
  EXPECT_EQ(view_->Pixel(100, 100)[0], 255);
  scene.dataFlags_ |= Crystal::HAS_GRID;
  view_->Paint(scene);
  view_->SavePng("isosurface.png");
  const auto p = view_->Pixel(100, 100);
  EXPECT_LT(p[0], 40);
  EXPECT_GT(p[2], 200);
  // Drawn as lines, the surface leaves the polygon mode at lines.
  scene.style_.surfaceFlags_ = 1;
  DrawIsosurface(scene, 0, 0);
  GLint mode[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(mode[0], GL_LINE);
}

TEST_F(RepaintTest, VectorOutputSendsLabelsToTheTextHook) {
  Scene scene(0);
  PlainStyle(scene.style_);
  scene.style_.compassMode_ = 1;
  Crystal *phase = RockSalt(kOneCell, 0);
  phase->sites_[0]->flags_ |= XSite::LABEL_SHOWN;
  scene.phases_.add(phase);
  scene.style_.flags_ |= XStyle::LabelSiteNames;
  Build(scene);
  unsigned long labelled = 0;
  for (unsigned long i = 0; i < phase->atoms_.size(); i++)
    labelled += (phase->atoms_[i]->flags_ & XAtom::LABEL_SHOWN) != 0;
  ASSERT_GT(labelled, 0u);
  gTexts.clear();
  GLContext::gl2pstext = &RecordText;
  view_->vectorOutput_ = 1;
  view_->Paint(scene);
  view_->vectorOutput_ = 0;
  GLContext::gl2pstext = nullptr;
  // Each labelled atom once, then the three axis letters of the inset.
  ASSERT_EQ(gTexts.size(), labelled + 3);
  for (unsigned long k = 0; k < labelled; k++) EXPECT_EQ(gTexts[k], "Na1");
  EXPECT_EQ(gTexts[labelled], "a");
  EXPECT_EQ(gTexts[labelled + 2], "c");
}
