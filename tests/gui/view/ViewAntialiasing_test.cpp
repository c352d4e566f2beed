// Hardware anti-aliasing of the 3D view: the multisampled form that the
// preferences ask for smooths the edges of what the view draws.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/glcanvas.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "ViewPicture.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/render/GLContext.h"
#include "core/scene/Scene.h"
#include "core/scene/XStyle.h"
#include "gui/common/stdwrap.h"
#include "gui/export/RasterExport.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/start/Startup.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

namespace {

using AttribList = std::array<int, kGLAttribCount>;

class ViewAntialiasing : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool started = false;
    if (!started) {
      StartLibraryOnce();
      if (HasFatalFailure()) return;
      InstallIoHooks();
      started = true;
    }
    saved_ = GLContext::gl_attrib;
  }
  void TearDown() override {
    if (frame) Close();
    GLContext::gl_attrib = saved_;
  }
  // A main window made with `list` as the program's attribute list, rock
  // salt on display with its faces in their own colours.
  Scene *Show(const AttribList &list) {
    attribs_ = list;
    GLContext::gl_attrib = attribs_.data();
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(30, 30), wxSize(600, 500),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(80);
    frame->MakeCurrent();
    canvas = frame->GetCanvas();
    if (!frame->OpenFile(NORIX_DATA_DIR "examples/NaCl.cif", 0)) return nullptr;
    Pump(50);
    Scene *scene = canvas->GetCurrentScene();
    if (!scene) return nullptr;
    scene->style_.flags_ |= XStyle::LightingOff;
    canvas->MakeContextCurrent();
    scene->Build(canvas, 2);
    canvas->SetupView();
    canvas->Refresh();
    Pump(100);
    return scene;
  }
  void Close() {
    canvas->SetDocument(nullptr);
    frame->GetNotebook()->documents_.clear();
    frame->Destroy();
    PumpUntil([this] { return !wxTopLevelWindows.Find(frame); });
    frame = nullptr;
    canvas = nullptr;
  }

  NorixFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;

 private:
  AttribList attribs_{};
  int *saved_ = nullptr;
};

AttribList List(std::initializer_list<int> entries) {
  AttribList l{};
  std::copy(entries.begin(), entries.end(), l.begin());
  return l;
}

const AttribList kSingleSample = List({1, 4, kGLDepthSize, 1, 0});
const AttribList kMultisampled = List({1, 4, kGLDepthSize, 1, kGLSampleBuffers, 1, 18, 4, 0});

// Pixels of the middle of the picture (the structure, away from the axes
// and their labels) whose colour lies between the background's and one of
// the picture's plain colours without being either: the smoothed edges of
// balls, bonds and lines against the background.
long EdgeBlends(const std::vector<unsigned char> &rgb, int width, int height) {
  if (rgb.size() != static_cast<size_t>(width) * height * 3 || width < 8 || height < 8) return -1;
  auto colour = [&](int x, int y) {
    const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const std::array<int, 3> background = colour(0, height - 1);
  std::map<std::array<int, 3>, int> counts;
  const int x0 = width / 4, x1 = 3 * width / 4, y0 = height / 4, y1 = 3 * height / 4;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) counts[colour(x, y)]++;
  std::vector<std::array<int, 3>> plain;
  for (const auto &c : counts)
    if (c.second >= 30 && c.first != background) plain.push_back(c.first);
  long blends = 0;
  for (const auto &c : counts) {
    if (c.first == background || c.second >= 30) continue;
    for (const auto &p : plain) {
      bool between = true, apart = false;
      for (int k = 0; k < 3; k++) {
        const int lo = std::min(background[k], p[k]), hi = std::max(background[k], p[k]);
        between = between && c.first[k] >= lo - 2 && c.first[k] <= hi + 2;
        apart = apart || (std::abs(c.first[k] - background[k]) > 16 && std::abs(c.first[k] - p[k]) > 16);
      }
      if (between && apart) {
        blends += c.second;
        break;
      }
    }
  }
  return blends;
}

}  // namespace

// With hardware anti-aliasing asked for, on a display that offers a
// multisampled form, the edges of the structure blend into the background:
// on the screen, as the user sees the view, and in the view's own capture,
// which the raster export writes. Without it they do not.
TEST_F(ViewAntialiasing, EdgesBlendWithMultisamplingOnly) {
  if (!wxGLCanvas::IsDisplaySupported(kMultisampled.data()))
    GTEST_SKIP() << "this display has no multisampled form";
  long blends[2][2] = {{0, 0}, {0, 0}};
  for (int on = 0; on < 2; on++) {
    SCOPED_TRACE(on ? "multisampled" : "single sample");
    ASSERT_NE(Show(on ? kMultisampled : kSingleSample), nullptr);
    Scene *scene = canvas->GetCurrentScene();
    ASSERT_TRUE(canvas->MakeContextCurrent());
    GLint sampleBuffers = -1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    EXPECT_EQ(sampleBuffers, on);
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE) == GL_TRUE && sampleBuffers > 0, on == 1);

    // The screen, after the view's own paint and its full-quality pass.
    canvas->Refresh(false);
    Pump(300);
    const wxImage screen = ScreenImage(canvas);
    ASSERT_TRUE(screen.IsOk());
    std::vector<unsigned char> shown(static_cast<size_t>(screen.GetWidth()) * screen.GetHeight() * 3);
    // Rows from the bottom, as OpenGL gives them.
    for (int y = 0; y < screen.GetHeight(); y++)
      std::memcpy(&shown[static_cast<size_t>(y) * screen.GetWidth() * 3],
                  screen.GetData() + static_cast<size_t>(screen.GetHeight() - 1 - y) * screen.GetWidth() * 3,
                  static_cast<size_t>(screen.GetWidth()) * 3);
    blends[on][0] = EdgeBlends(shown, screen.GetWidth(), screen.GetHeight());
    SaveScreenshot(canvas, on ? "View_edges_multisampled" : "View_edges_single_sample");

    // The capture of the raster export, with line smoothing ticked: the
    // multisampled form has no accumulation buffer, and the capture asks
    // none of it.
    std::vector<unsigned char> captured(static_cast<size_t>(canvas->width_) * canvas->height_ * 3);
    ASSERT_TRUE(canvas->MakeContextCurrent());
    canvas->smoothing_ |= DefaultParam::LINE_SMOOTHING;
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_TRUE(Render3DOffscreen(canvas, scene, captured.data(), 1));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The capture runs from the top row; the count does not mind.
    blends[on][1] = EdgeBlends(captured, canvas->width_, canvas->height_);
    Close();
  }
  for (int k = 0; k < 2; k++) {
    SCOPED_TRACE(k ? "raster capture" : "screen");
    EXPECT_EQ(blends[0][k], 0);
    EXPECT_GT(blends[1][k], 50);
  }
}
