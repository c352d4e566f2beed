// The 3D view and the document tabs inside a main window: drawing a built
// scene and the empty view into the real OpenGL context of the canvas
// (read back from the back buffer), the viewport fields, the label colour,
// the rule of the idle full-quality pass, the tab strip's height and what a
// closing window leaves in the settings.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/Document.h"
#include "core/formats/CifRead.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/app/NORIX.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows from the bottom, as OpenGL reads them
  const unsigned char *at(int x, int yFromTop) const {
    return &rgb[(static_cast<size_t>(height - 1 - yFromTop) * width + x) * 3];
  }
  // Pixels that differ from `bg` by more than `tol` in some channel.
  long CountOtherThan(const unsigned char *bg, int tol = 8) const {
    long n = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
      for (int c = 0; c < 3; c++)
        if (std::abs(rgb[i + c] - bg[c]) > tol) {
          n++;
          break;
        }
    return n;
  }
  void Save(const std::string &name) const {
    const char *folder = std::getenv("NORIX_GUI_TEST_SHOTS");
    const std::string dir = folder && *folder ? folder : NORIX_ARTEFACT_DIR;
    wxImage image(width, height);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
        const unsigned char *p = at(x, y);
        image.SetRGB(x, y, p[0], p[1], p[2]);
      }
    image.SaveFile(dir + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }
};

// Draws one picture into the back buffer and reads it back before any swap
// (the front buffer reads black under Xvfb).
Picture Draw(nxGLCanvas *canvas, bool fullQuality) {
  Picture p;
  if (!canvas->MakeContextCurrent()) return p;
  canvas->Render(fullQuality);
  glFinish();
  p.width = canvas->width_;
  p.height = canvas->height_;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, p.width, p.height, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
  return p;
}

class ViewTest : public MainFrameTest {
 protected:
  // Rock salt from the bundled example, built for the canvas and shown in
  // a new tab, as opening a file does.
  Document *ShowRockSalt() { return MainFrameTest::ShowRockSalt(0); }
};

}  // namespace

TEST_F(ViewTest, BuiltSceneIsDrawnOnItsBackground) {
  ShowRockSalt();
  Scene *scene = canvas->GetCurrentScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_GT(scene->atomCount_, 0u);
  const unsigned char *bg = scene->style_.background_;
  for (bool full : {false, true}) {
    const Picture p = Draw(canvas, full);
    ASSERT_GT(p.width, 100);
    ASSERT_GT(p.height, 100);
    p.Save(full ? "View_rock_salt_full" : "View_rock_salt_quick");
    // Atoms cover a good part of the view; the corners show the background.
    EXPECT_GT(p.CountOtherThan(bg), static_cast<long>(p.width) * p.height / 50) << full;
    for (auto xy : {std::make_pair(0, 0), std::make_pair(p.width - 1, 0),
                    std::make_pair(0, p.height - 1), std::make_pair(p.width - 1, p.height - 1)}) {
      const unsigned char *c = p.at(xy.first, xy.second);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(c[k], bg[k], 2) << full;
    }
  }
  canvas->Refresh();
  canvas->Update();
  Pump(200);
  SaveScreenshot(frame, "View_main_window_rock_salt");
}

// Fit to Screen makes the model as drawn (balls at their radii, cell
// edges) span nine tenths of the view's shorter side across its larger
// extent, in the middle of the view: seen down an axis or turned, in
// parallel or perspective projection, in a wide or a tall window.
TEST_F(ViewTest, FitToScreenFillsTheShorterSideWithTheDrawnModel) {
  ShowRockSalt();
  Scene *scene = canvas->GetCurrentScene();
  ASSERT_NE(scene, nullptr);
  scene->style_.compassMode_ = 0;  // no axes inset in a corner
  const unsigned char *bg = scene->style_.background_;
  const struct {
    bool turned, perspective, tall;
  } cases[] = {{false, false, false}, {true, false, false}, {true, true, false},
               {false, false, true}};
  for (const auto &c : cases) {
    if (c.tall) {
      frame->SetSize(wxSize(560, 900));
      Pump(200);
    }
    if (c.turned) {
      scene->view_.RotateX(0.4);
      scene->view_.RotateY(0.7);
    }
    if (c.perspective) {
      scene->style_.flags_ |= XStyle::Perspective;
      canvas->SetupView();
    }
    scene->zoom_ = 0.3f;
    scene->translation_[0] = 0.4f;
    Command(NorixFrame::ID_FIT);
    const Picture p = Draw(canvas, true);
    ASSERT_GT(p.width, 100);
    int x0 = p.width, x1 = -1, y0 = p.height, y1 = -1;
    for (int y = 0; y < p.height; y++)
      for (int x = 0; x < p.width; x++) {
        const unsigned char *q = p.at(x, y);
        if (std::abs(q[0] - bg[0]) <= 8 && std::abs(q[1] - bg[1]) <= 8 &&
            std::abs(q[2] - bg[2]) <= 8)
          continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    const std::string name = std::string("View_fit") + (c.turned ? "_turned" : "") +
                             (c.perspective ? "_perspective" : "") + (c.tall ? "_tall" : "");
    p.Save(name);
    ASSERT_GE(x1, x0) << name;
    const double shorter = std::min(p.width, p.height);
    const int wide = x1 - x0 + 1, high = y1 - y0 + 1;
    EXPECT_NEAR(std::max(wide, high), 0.9 * shorter, 0.015 * shorter) << name;
    EXPECT_NEAR(0.5 * (x0 + x1), (p.width - 1) / 2.0, 3.0) << name;
    EXPECT_NEAR(0.5 * (y0 + y1), (p.height - 1) / 2.0, 3.0) << name;
  }
  scene->style_.flags_ &= ~XStyle::Perspective;
}

TEST_F(ViewTest, EmptyViewShowsTheTitleOnTheDefaultBackground) {
  canvas->SetDocument(nullptr);
  canvas->SetupView();
  // The set-up loaded the shipped atlas with its advance widths.
  EXPECT_EQ(canvas->font_.atlasWidth_, 1024);
  EXPECT_GT(canvas->font_.widths_['N' + 64], canvas->font_.widths_['i' - 32]);
  const Picture p = Draw(canvas, false);
  ASSERT_GT(p.width, 100);
  p.Save("View_empty");
  const unsigned char *bg = defParam.background_;
  // The title lies across the middle of the view; the top rows are bare.
  long titled = 0;
  for (int y = p.height / 2 - 60; y < p.height / 2 + 20; y++)
    for (int x = 0; x < p.width; x++) {
      const unsigned char *c = p.at(x, y);
      if (std::abs(c[0] - bg[0]) > 40 || std::abs(c[1] - bg[1]) > 40 ||
          std::abs(c[2] - bg[2]) > 40)
        titled++;
    }
  EXPECT_GT(titled, 200);
  for (int x = 0; x < p.width; x += 7) {
    const unsigned char *c = p.at(x, 3);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(c[k], bg[k], 2);
  }
  // Without a document the full-quality pass draws nothing.
  canvas->fullPassPending_ = 1;
  wxIdleEvent idle;
  canvas->ProcessWindowEvent(idle);
  EXPECT_EQ(canvas->fullPassPending_, 1);
}

TEST(LabelColour, WhiteOnlyOnABlackBackground) {
  const struct {
    unsigned char bg[3];
    unsigned char label;
  } cases[] = {
      {{0, 0, 0}, 255},   {{1, 1, 1}, 0},  // the weighted sum is about 1.0, not below 0.5
      {{1, 0, 0}, 255},   // 0.2989 < 0.5
      {{0, 1, 0}, 0},     // 0.5866
      {{255, 255, 255}, 0}, {{20, 20, 60}, 0},
  };
  for (const auto &c : cases) {
    unsigned char label[3] = {7, 7, 7};
    nxGLCanvas::LabelColourFor(c.bg, label);
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(label[k], c.label) << int(c.bg[0]) << " " << int(c.bg[1]) << " " << int(c.bg[2]);
  }
}

TEST_F(ViewTest, ViewportFieldsFollowTheClientSize) {
  const struct {
    int w, h;
  } sizes[] = {{400, 200}, {300, 300}, {200, 400}};
  for (const auto &s : sizes) {
    canvas->SetClientSize(s.w, s.h);
    Pump(50);
    canvas->SetupView();
    const double k = canvas->GetContentScaleFactor();
    const int w = static_cast<int>(s.w * k), h = static_cast<int>(s.h * k);
    EXPECT_EQ(canvas->width_, w);
    EXPECT_EQ(canvas->height_, h);
    EXPECT_FLOAT_EQ(canvas->aspect_, static_cast<float>(w) / h);
    EXPECT_FLOAT_EQ(canvas->fitFactor_, w > h ? static_cast<float>(h) / w : 1.0f);
  }
  // While hidden, a resize changes nothing; showing it again takes it up.
  const int before = canvas->width_;
  canvas->Hide();
  canvas->SetSize(wxSize(before / 2, 100));
  Pump(50);
  EXPECT_EQ(canvas->width_, before);
  canvas->Show();
  canvas->SetSize(wxSize(before / 2 + 2, 100));
  Pump(50);
  EXPECT_EQ(canvas->width_, static_cast<int>((before / 2 + 2) * canvas->GetContentScaleFactor()));
}

// Every paint asks for one full-quality pass; it waits while the button is
// held or the animation runs, and comes once they are over.
TEST_F(ViewTest, FullQualityPassWaitsForButtonAndAnimation) {
  ShowRockSalt();
  auto paintThenIdle = [&] {
    canvas->Refresh(false);
    canvas->Update();
    Pump(30);
  };
  paintThenIdle();
  EXPECT_EQ(canvas->fullPassPending_, 0);

  canvas->buttonHeld_ = 1;
  paintThenIdle();
  EXPECT_EQ(canvas->fullPassPending_, 1);
  canvas->buttonHeld_ = 0;
  Pump(30);
  EXPECT_EQ(canvas->fullPassPending_, 0);

  canvas->timer_.Start(100000);
  paintThenIdle();
  EXPECT_EQ(canvas->fullPassPending_, 1);
  canvas->timer_.Stop();
  Pump(30);
  EXPECT_EQ(canvas->fullPassPending_, 0);
}

TEST_F(ViewTest, NotebookPagesArePlaceholdersAndTheStripSetsTheHeight) {
  wxWindow *mine = new wxWindow(frame, wxID_ANY);
  const size_t before = tabs->GetPageCount();
  ASSERT_TRUE(tabs->AddPage(mine, "second", false));
  ASSERT_EQ(tabs->GetPageCount(), before + 1);
  wxWindow *page = tabs->GetPage(before);
  EXPECT_NE(page, mine);
  EXPECT_EQ(page->GetName(), "panel");
  EXPECT_EQ(page->GetParent(), tabs);
  EXPECT_EQ(mine->GetParent(), frame);
  EXPECT_EQ(tabs->GetPageText(before), "second");
  mine->Destroy();

  tabs->SetSize(wxSize(400, 120));
  wxSizeEvent size(tabs->GetSize(), tabs->GetId());
  tabs->ProcessWindowEvent(size);
  const int probe = tabs->FirstFreeProbe();
  ASSERT_GT(probe, 8) << "the tab strip should cover the first probe";
  ASSERT_LT(probe, 80);
  // Down to the strip, unless the toolkit needs more for its frame.
  EXPECT_EQ(tabs->GetMinSize().GetHeight(), std::max(probe + 1, tabs->ToolkitMinHeight()));
  EXPECT_LE(tabs->ToolkitMinHeight(), probe + 8);
  // The probe is the first free row: the one above lies on a tab.
  EXPECT_NE(tabs->HitTest(wxPoint(32, probe - 1)), wxNOT_FOUND);
}

TEST_F(ViewTest, ClosingTheWindowReleasesItsDocuments) {
  Document *doc = ShowRockSalt();
  doc->AddRef();  // the test's own hold
  EXPECT_EQ(doc->GetRefCount(), 2);
  MainFrame *closing = frame;
  frame = nullptr;
  closing->Destroy();
  PumpUntil([closing] { return !wxTopLevelWindows.Find(closing); });
  EXPECT_EQ(doc->GetRefCount(), 1);
  Object::Release(doc);
}

// A closing main window leaves its geometry and the view's steps in the
// settings, and the other open window takes over the output at once.
TEST_F(ViewTest, ClosingLeavesSettingsAndHandsOverOutput) {
  NorixFrame *other = new NorixFrame(nullptr, "NORIX", wxPoint(40, 40), wxSize(640, 480),
                                     wxDEFAULT_FRAME_STYLE);
  other->Show(true);
  Pump(100);
  frame->MakeCurrent();
  ASSERT_EQ(CurrentFrame.get(), frame);
  canvas->rotationStep_ = 7.5f;
  canvas->translationStep_ = 3.25f;
  canvas->magnificationStep_ = 12.7f;
  canvas->smoothing_ = 0xFF;
  frame->SetSize(wxSize(700, 500));
  Pump(50);
  const wxPoint pos = frame->GetPosition();
  defParam.windowFlags_ = 4 | 1;

  MainFrame *closing = frame;
  frame = nullptr;
  closing->Destroy();
  PumpUntil([closing] { return !wxTopLevelWindows.Find(closing); });

  EXPECT_EQ(CurrentFrame.get(), other);
  EXPECT_EQ(CurrentTextArea.get(), other->GetOutputText());
  EXPECT_EQ(defParam.windowFlags_, 4);  // not maximised; the other bits stay
  EXPECT_EQ(defParam.mainWindowRect_[0], pos.x);
  EXPECT_EQ(defParam.mainWindowRect_[1], pos.y);
  EXPECT_EQ(defParam.mainWindowRect_[2], 700);
  EXPECT_EQ(defParam.mainWindowRect_[3], 500);
  EXPECT_FLOAT_EQ(defParam.rotationStep_, 7.5f);
  EXPECT_FLOAT_EQ(defParam.translationStep_, 3.25f);
  EXPECT_EQ(defParam.zoomStep_, 12);
  EXPECT_EQ(defParam.viewOptions_, -1);  // the option byte, sign-extended

  other->Destroy();
  PumpUntil([other] { return !wxTopLevelWindows.Find(other); });
  EXPECT_EQ(CurrentFrame.get(), nullptr);
  EXPECT_EQ(CurrentTextArea.get(), nullptr);
}

TEST_F(ViewTest, OpenGLReportGoesToTheOutputPage) {
  InstallIoHooks();
  frame->MakeCurrent();
  ASSERT_TRUE(canvas->MakeContextCurrent());
  PrintOpenGLInfo();
  const std::string text(frame->GetOutputText()->GetValue().utf8_str());
  IO::Init(NORIX_BIN_DIR "NORIX-gui");
  EXPECT_NE(text.find("OpenGL version: "), std::string::npos) << text;
  EXPECT_EQ(text.find("OpenGL version: (unknown)"), std::string::npos) << text;
  EXPECT_NE(text.find("Video configuration: "), std::string::npos);
  EXPECT_NE(text.find("Maximum supported width and height of the viewport: "),
            std::string::npos);
  EXPECT_NE(text.find("OpenGL depth buffer bit: "), std::string::npos);
}
