// The two previews of the overall appearance dialog: the depth-cueing strip
// (which columns are in full colour, fading or white, and where its line
// runs) and the light canvas (a drag turns the light by pi per 100 pixels
// and tells the page).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GuiTest.h"
#include "core/scene/Light.h"
#include "gui/style/FogSettingWindow.h"
#include "gui/view/GLCanvasLight.h"

namespace {

struct Strip {
  std::vector<unsigned char> rgb = std::vector<unsigned char>(180 * 72 * 3);
  int line[4] = {};
  // The colour of the red band (row 0) at `column`.
  std::vector<int> At(int column, int row = 0) const {
    const unsigned char *p = &rgb[3 * (row * 180 + column)];
    return {p[0], p[1], p[2]};
  }
};

Strip Draw(float start, float end) {
  Strip s;
  DrawFogStrip(start, end, s.rgb.data(), s.line);
  return s;
}

using RGB = std::vector<int>;

TEST(FogStrip, FullColourUpToTheStartFadingToTheEndWhiteBeyond) {
  // Start 0, end 1: depth d lies at column 30 (d + 3).
  const Strip s = Draw(0.0f, 1.0f);
  EXPECT_EQ(s.At(0), (RGB{255, 0, 0}));
  EXPECT_EQ(s.At(89), (RGB{255, 0, 0}));
  EXPECT_EQ(s.At(90), (RGB{255, 0, 0}));      // f = 1 at the start itself
  EXPECT_EQ(s.At(105), (RGB{255, 127, 127}));  // halfway: (1 - 0.5) x 255
  EXPECT_EQ(s.At(119), (RGB{255, 246, 246}));
  EXPECT_EQ(s.At(120), (RGB{255, 255, 255}));
  EXPECT_EQ(s.At(179), (RGB{255, 255, 255}));
  // The six bands: red, green, blue, twice, twelve rows each.
  EXPECT_EQ(s.At(0, 12), (RGB{0, 255, 0}));
  EXPECT_EQ(s.At(0, 35), (RGB{0, 0, 255}));
  EXPECT_EQ(s.At(0, 36), (RGB{255, 0, 0}));
  EXPECT_EQ(s.At(105, 71), (RGB{127, 127, 255}));
  EXPECT_EQ(std::vector<int>(s.line, s.line + 4), (std::vector<int>{90, 0, 120, 71}));
}

TEST(FogStrip, LinesAndEdgesBeyondTheStrip) {
  const struct {
    float start, end;
    int line[4];
    RGB first, last;  // red band at columns 0 and 179
  } cases[] = {
      // The whole strip fades; the line is cut at both edges.
      {-4.0f, 4.0f, {0, 9, 180, 63}, {255, 31, 31}, {255, 222, 222}},
      // Everything in full colour (the line lies on the right edge).
      {3.0f, 5.0f, {180, 0, 180, 0}, {255, 0, 0}, {255, 0, 0}},
      // Everything white (the line lies beyond the left edge).
      {-6.0f, -3.5f, {0, 86, 0, 71}, {255, 255, 255}, {255, 255, 255}},
      // Equal depths: a hard edge, no fading and no division by zero.
      {1.0f, 1.0f, {120, 0, 120, 71}, {255, 0, 0}, {255, 255, 255}},
      // Depths far off either side stay within the strip's arithmetic.
      {-1.0e30f, 1.0e30f, {0, 36, 180, 36}, {255, 127, 127}, {255, 127, 127}},
      {-1.0e9f, -1.0e9f + 64.0f, {0, 1000000, 0, 71}, {255, 255, 255}, {255, 255, 255}},
  };
  for (const auto &c : cases) {
    const Strip s = Draw(c.start, c.end);
    EXPECT_EQ(std::vector<int>(s.line, s.line + 4), std::vector<int>(c.line, c.line + 4))
        << c.start << " " << c.end;
    EXPECT_EQ(s.At(0), c.first) << c.start << " " << c.end;
    EXPECT_EQ(s.At(179), c.last) << c.start << " " << c.end;
  }
}

class LightCanvas : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    GLCanvasLight::dragging_ = false;
  }
  void TearDown() override {
    GLCanvasLight::dragging_ = false;
    GuiTest::TearDown();
  }
  static void Drag(GLCanvasLight *canvas, int x, int y, bool held = true) {
    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_x = x;
    motion.m_y = y;
    motion.m_leftDown = held;
    motion.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(motion);
  }
};

TEST_F(LightCanvas, DragTurnsByPiPerHundredPixelsAfterTheFirstMotion) {
  Light light;
  GLCanvasLight *canvas = new GLCanvasLight(panel, &light, 11006, wxDefaultPosition,
                                            wxSize(100, 100), 0, wxEmptyString, nullptr);
  int told = 0;
  panel->Bind(wxEVT_KILL_FOCUS, [&](wxFocusEvent &e) {
    if (e.GetId() == 11006) told++;
  });
  Pump(50);

  Drag(canvas, 10, 10);  // only starts the drag
  EXPECT_TRUE(canvas->GetMatrix().Compare(Matrix4D::E) == 0);
  EXPECT_EQ(told, 0);
  Drag(canvas, 110, 10);  // 100 pixels right: pi about y
  const Matrix4D &m = canvas->GetMatrix();
  EXPECT_NEAR(m(0, 0), -1.0, 1e-12);
  EXPECT_NEAR(m(1, 1), 1.0, 1e-12);
  EXPECT_NEAR(m(2, 2), -1.0, 1e-12);
  EXPECT_EQ(told, 1);

  // Releasing ends the drag; a new one starts afresh.
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.m_x = 110;
  up.m_y = 10;
  canvas->GetEventHandler()->ProcessEvent(up);
  EXPECT_FALSE(GLCanvasLight::dragging_);
  canvas->SetLight(&light);  // back to the light's own (identity) matrix
  Drag(canvas, 0, 0);
  Drag(canvas, 0, 50);  // 50 pixels down: pi/2 about x
  EXPECT_NEAR(canvas->GetMatrix()(1, 1), 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(canvas->GetMatrix()(1, 2)), 1.0, 1e-12);
  EXPECT_NEAR(canvas->GetMatrix()(0, 0), 1.0, 1e-12);
  EXPECT_EQ(told, 2);
  // The light record itself is the page's to change.
  EXPECT_FLOAT_EQ(light.matrix_[0], 1.0f);
}

}  // namespace
