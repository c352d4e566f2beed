// Drawing of a powder pattern: margins and tick steps, the labels the
// drawing writes, the curves and reflection markers on an off-screen
// canvas, and the pointer readout.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenView.h"
#include "base/Vec3.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCondPowder.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/PhaseData.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/render/PowderAxis.h"

namespace {

TEST(PowderAxis, LeftMarginAndTickSteps) {
  EXPECT_EQ(powderaxis::LeftMargin(100.0, 7), 80);
  EXPECT_EQ(powderaxis::LeftMargin(999.0, 7), 80);
  EXPECT_EQ(powderaxis::LeftMargin(123456.0, 7), 92);  // 7 (5.0915 + 1) + 50
  struct Case {
    double range;
    int lo, hi;
    double fewer, step;
  } cases[] = {
      {119.0, -5, 2, 15, 10.0},   // every p up to 0 skipped
      {100.0, -3, 7, 11, 10.0},   // 100 / 10 = 10 < 11
      {0.3, -5, 2, 15, 0.025},    // 0.3 / 0.02 = 15 is not fewer than 15
      {7.0, -5, 2, 15, 0.5},
      {2.0e4, -5, 2, 15, 100.0},  // past the table: the last power
      {5.0e9, -3, 7, 11, 1.0e7},
      {1.0e13, -3, 7, 11, 1.0e10},  // not a million labels
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(powderaxis::TickStep(c.range, c.lo, c.hi, c.fewer), c.step) << c.range;
}

// A data set with a pattern from 1 to 120 degrees: a calculated peak, a
// background, and reflections at two wavelengths for one phase.
struct Pattern {
  Pattern() {
    set.CreateExpCond(0);
    set.CreateObsData(0);
    set.phaseData_.add(new PhaseData(0, 1.0));
    ObsDataPowder &o = obs();
    o.ResetData(1.0, 120.0, 0.1);
    for (size_t i = 0; i < o.x_.size(); i++) {
      const double dx = o.x_[i] - 60.0;
      o.calc_[i] = 10.0 + 80.0 * std::exp(-dx * dx / 2.0);
      o.bkg_[i] = 10.0;
    }
    o.iScale_ = 100.0;
    for (int w = 0; w < 2; w++)
      for (double x : {30.0, 60.0, 90.0}) {
        ReflectionPowder *r = new ReflectionPowder;
        r->twoTheta_ = x + 0.5 * w;
        r->wavelengthIndex_ = (uint16_t)w;
        set.phaseData_[0]->reflections_.add(r);
      }
    rect.width = 400;
    rect.height = 300;
    rect.band = CanvasRect::MarkerBand(2, 1);
    rect.xmin = 1.0;
    rect.xmax = 120.0;
    rect.ymin = 0.0;
    rect.ymax = 100.0;
  }
  ObsDataPowder &obs() { return *static_cast<ObsDataPowder *>(set.obsData_.get()); }
  DataSet set;
  CanvasRect rect;
};

std::vector<std::string> *texts = nullptr;
int Collect(const char *text, const char *, short, int, float) {
  texts->push_back(text);
  return 0;
}

class PowderCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.reset(new OffscreenView(400, 300));
    ASSERT_TRUE(view_->ok());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 400, 0, 300, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The text of the drawing calls the canvas's list 103 (the inverse view
    // rotation of the 3D view); a flat canvas makes it empty.
    glNewList(103, GL_COMPILE);
    glEndList();
    // A plain atlas whose glyphs all advance 25 pixels at the nominal size
    // 40: the digit width at size 11 is 11 * 25 / 40 = 6.875, that is 7.
    std::vector<unsigned char> atlas(256 * 256, 255);
    view_->font_.SetImage(256, 256, GL_ALPHA, GL_UNSIGNED_BYTE, atlas.data(), 0);
    std::vector<unsigned char> widths(256, 25);
    view_->font_.SetPitch(widths.data());
    glDisable(GL_LINE_SMOOTH);  // full colours on one-pixel lines
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  bool IsColour(int x, int y, int r, int g, int b) {
    const std::array<int, 3> p = view_->Pixel(x, y);
    return std::abs(p[0] - r) < 60 && std::abs(p[1] - g) < 60 && std::abs(p[2] - b) < 60;
  }
  // Whether a pixel of the colour lies in the column x, rows y0 .. y1 (from
  // the top).
  bool ColumnHas(int x, int y0, int y1, int r, int g, int b) {
    for (int y = y0; y <= y1; y++)
      if (IsColour(x, y, r, g, b)) return true;
    return false;
  }
  std::unique_ptr<OffscreenView> view_;
};

TEST_F(PowderCanvas, CurvesMarkersAndMasks) {
  Pattern p;
  p.set.DrawOnCanvas(*view_, p.rect, 0);
  glFinish();
  view_->SavePng("powder_pattern.png");
  const CanvasRect &r = p.rect;
  EXPECT_EQ(r.left, 80);
  const int H = 300;
  // The calculated curve (red) at its peak, 60 degrees.
  const int px = (int)std::floor(r.Px(60.0));
  const int peakRow = H - (int)std::lround(r.Py(90.0));
  EXPECT_TRUE(ColumnHas(px, peakRow - 3, peakRow + 3, 255, 0, 0));
  // The background (magenta) far from the peak.
  const int bx = (int)std::floor(r.Px(20.0));
  const int bkgRow = H - (int)std::lround(r.Py(10.0));
  EXPECT_TRUE(ColumnHas(bx, bkgRow - 3, bkgRow + 3, 255, 0, 255));
  // Markers (green): wavelength 0 in the upper row, wavelength 1 one row
  // (14 units) lower, at its own angle.
  const double y0 = r.bottom + r.band - 4;  // first row spans y0 - 14 .. y0
  const int m0 = (int)std::floor(r.Px(30.0));
  EXPECT_TRUE(ColumnHas(m0, H - (int)y0 + 1, H - (int)y0 + 13, 0, 255, 0));
  EXPECT_FALSE(ColumnHas(m0, H - (int)y0 + 15, H - (int)y0 + 27, 0, 255, 0));
  const int m1 = (int)std::floor(r.Px(90.5));
  EXPECT_TRUE(ColumnHas(m1, H - (int)y0 + 15, H - (int)y0 + 27, 0, 255, 0));
  // The axes (black) along the left and bottom margins.
  EXPECT_TRUE(ColumnHas(79, 100, 120, 0, 0, 0) || ColumnHas(80, 100, 120, 0, 0, 0));
}

// Reflections outside the visible 2theta range get no marker: the list of a
// 1 to 120 degree pattern runs on to 123 and 124 degrees, which would land
// in the right margin; zoomed to 1 to 100 degrees, the markers at 102 and
// beyond go too. The markers inside stay.
TEST_F(PowderCanvas, MarkersOnlyInsideTheVisibleRange) {
  const struct {
    double xmax;
    std::vector<double> inside, outside;
  } cases[] = {{120.0, {30.0, 90.0}, {123.0, 124.0}}, {100.0, {30.0, 90.0}, {102.0, 105.0}}};
  for (const auto &c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Pattern p;
    // The list by wavelength: those of wavelength 0, the far ones among
    // them, then those of wavelength 1.
    ObjVector<Reflection> &list = p.set.phaseData_[0]->reflections_;
    ObjVector<Reflection> kept = list;
    list.clear();
    for (unsigned long i = 0; i < 3; i++) list.add(kept[i]);
    for (double x : {102.0, 105.0, 123.0, 124.0}) {
      ReflectionPowder *r = new ReflectionPowder;
      r->twoTheta_ = x;
      r->wavelengthIndex_ = 0;
      list.add(r);
    }
    for (unsigned long i = 3; i < kept.size(); i++) list.add(kept[i]);
    p.rect.xmax = c.xmax;
    p.set.DrawOnCanvas(*view_, p.rect, 0);
    glFinish();
    const CanvasRect &r = p.rect;
    const int H = 300;
    const double y0 = r.bottom + r.band - 4;
    auto marked = [&](double angle) {
      const int x = (int)std::floor(r.Px(angle));
      return ColumnHas(x, H - (int)y0 + 1, H - (int)y0 + 13, 0, 255, 0) ||
             ColumnHas(x + 1, H - (int)y0 + 1, H - (int)y0 + 13, 0, 255, 0);
    };
    for (double x : c.inside) EXPECT_TRUE(marked(x)) << c.xmax << ": " << x;
    for (double x : c.outside) {
      ASSERT_LT(r.Px(x), 399.0) << "the canvas would cut it off anyway";
      EXPECT_FALSE(marked(x)) << c.xmax << ": " << x;
    }
  }
}

// Parts of the curves left of the visible range fall into the left margin,
// where the mask hides them; the axis labels drawn before stay.
TEST_F(PowderCanvas, MarginsHideTheCurves) {
  Pattern p;
  p.rect.xmin = 40.0;
  p.set.DrawOnCanvas(*view_, p.rect, 0);
  glFinish();
  view_->SavePng("powder_pattern_zoomed.png");
  const int bkgRow = 300 - (int)std::floor(p.rect.Py(10.0));
  bool inMargin = false, inPlot = false;
  for (int y = bkgRow - 2; y <= bkgRow + 2; y++) {
    for (int x = 0; x < 76; x++) inMargin = inMargin || IsColour(x, y, 255, 0, 255);
    for (int x = 100; x < 150; x++) inPlot = inPlot || IsColour(x, y, 255, 0, 255);
  }
  EXPECT_FALSE(inMargin);
  EXPECT_TRUE(inPlot);
}

// No difference curve of another length, no drawing without points.
TEST_F(PowderCanvas, CurvesOfTheWrongLengthAreLeftOut) {
  Pattern p;
  p.obs().diff_.assign(5, 50.0);
  p.set.DrawOnCanvas(*view_, p.rect, 0);
  glFinish();
  bool blue = false;
  for (int x = 0; x < 400; x += 2)
    for (int y = 0; y < 300; y += 2) blue = blue || IsColour(x, y, 0, 0, 255);
  EXPECT_FALSE(blue);

  ObsDataPowder empty;
  ObjVector<PhaseData> none;
  std::vector<double> wl;
  CanvasRect rect = p.rect;
  rect.left = 7;
  empty.DrawOnCanvas(none, wl, *view_, rect, 0);
  EXPECT_EQ(rect.left, 7);  // nothing was done
}

// A large intensity scale widens the left margin with the digit width.
TEST_F(PowderCanvas, LeftMarginFollowsTheIntensityScale) {
  Pattern p;
  ASSERT_EQ(view_->font_.CalcTextWidth("8", 11.0f, 0), 7);
  p.obs().iScale_ = 123456.0;
  p.set.DrawOnCanvas(*view_, p.rect, 0);
  EXPECT_EQ(p.rect.left, 92);  // 7 (5.0915 + 1) + 50 = 92.64
}

// The labels and captions as they go to the vector-export text hook.
TEST_F(PowderCanvas, LabelsAndCaptions) {
  Pattern p;
  std::vector<std::string> got;
  texts = &got;
  GLContext::TextHook saved = GLContext::gl2pstext;
  GLContext::gl2pstext = Collect;
  view_->vectorOutput_ = 1;
  p.set.DrawOnCanvas(*view_, p.rect, 0);
  view_->vectorOutput_ = 0;
  GLContext::gl2pstext = saved;
  texts = nullptr;
  // 2theta labels 10 .. 120, intensity labels 0 .. 100 in tens.
  std::vector<std::string> want;
  for (int v = 10; v <= 120; v += 10) want.push_back(std::to_string(v));
  want.push_back("2 theta (degree)");
  for (int v = 0; v <= 100; v += 10) want.push_back(std::to_string(v));
  want.push_back("Intensity");
  EXPECT_EQ(got, want);
}

TEST(PowderReadout, PointerPositionToAngleIntensityAndSpacing) {
  Pattern p;
  CanvasRect &r = p.rect;
  r.left = 80;
  std::string text;
  // The left margin line is xmin; the top of the plot ymax.
  p.set.OnMouseMove(text, 80, r.top, r, 0);
  ExpCondPowder &c = *static_cast<ExpCondPowder *>(p.set.expCond_.get());
  const double lambda = (1.5405929 * 1.0 + 1.544324 * 0.5) / 1.5;
  char want[128];
  std::snprintf(want, sizeof want, "x: %f,\t y: %f,\t d: %f", 1.0, 100.0,
                c.profile_->Calcd(1.0, lambda));
  EXPECT_EQ(text, want);
  // Half way across and down the plot.
  const int x = 80 + (400 - 20 - 80) / 2;
  const int y = r.top + r.PlotHeight() / 2;
  p.set.OnMouseMove(text, x, y, r, 0);
  std::snprintf(want, sizeof want, "x: %f,\t y: %f,\t d: %f", 60.5,
                100.0 - 100.0 * (r.PlotHeight() / 2) / r.PlotHeight(),
                lambda / (2 * std::sin(60.5 / 2 * kDegToRad)));
  EXPECT_EQ(text, want);
}

}  // namespace
