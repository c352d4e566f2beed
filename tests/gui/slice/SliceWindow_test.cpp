// The 2D slice window on rock salt with a synthetic grid: opening and
// closing, the view commands, the pixels of the map (fill, colour bar,
// reversed scale, contour lines, bird's-eye projection), the panel's
// saturation rules, the slice dialog, the exports read back by an outside
// reader, and the window's life across undo and redo.
//
// The grid holds v = 0.05 + i / 10 at x index i (10 intervals per axis, the
// periodic point i = 10 repeating i = 0), so that over fractional x from 0
// to 0.5 the data rise linearly from 0.05 to 0.55. With the saturation
// levels at 0.05 and 0.55 the colour-ramp coordinate is t = 2 x there.
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gl2ps.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "ChildProcess.h"
#include "AxisTurn.h"
#include "CrystalToolTest.h"
#include "GuiTest.h"
#include "SaveDialogSteps.h"
#include "MainFrameTest.h"
#include "TextFits.h"
#include "base/Vec3.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/model/VolData.h"
#include "core/render/GLContext.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/volume/Slice2D.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/Events.h"
#include "support/FileText.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/WriteLimits.h"
#include "gui/slice/Dlg2DSliceProp.h"
#include "gui/slice/nx2DCanvas.h"
#include "gui/slice/nx2DPanel.h"
#include "gui/slice/nx2DWindow.h"
#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxTextCtrl.h"

namespace fs = std::filesystem;

namespace {

// Restores the settings the window reads and writes.
struct SettingsGuard {
  DefaultParam saved = defParam;
  ~SettingsGuard() { defParam = saved; }
};

class SliceWindow : public MainFrameTest {
 protected:
  SliceWindow() : MainFrameTest(wxSize(900, 700)) {}

  // Rock salt with the linear grid and one (001) slice at z = 0.5 in the
  // box x, y from 0 to 0.5 (or spanned by (0.5 0 0) and (0 0.5 0) about
  // (0.25, 0.25, 0.5) with `spanned`), not generated yet, as a slice read
  // from a file is.
  Document *ShowGridWithSlice(bool spanned = false, bool addSlice = true) {
    Document *doc = ShowRockSalt(0);
    Scene *scene = doc->GetCurrent();
    Crystal &phase = *scene->phases_[0];
    VolData *vd = new VolData;
    vd->n_[0] = vd->n_[1] = vd->n_[2] = 10;
    vd->data_.resize(vd->ExpectedSize());
    for (int z = 0; z <= 10; z++)
      for (int y = 0; y <= 10; y++)
        for (int x = 0; x <= 10; x++) vd->data_[vd->Index(x, y, z)] = 0.05f + (x % 10) / 10.0f;
    phase.volData_.set(vd);
    phase.contentFlags_ |= Crystal::HAS_GRID;
    scene->ResetDataFlag();
    check_isolevel(scene->phases_, *scene);
    scene->style_.sectionLevels_[1] = 0.05f;
    scene->style_.sectionLevels_[2] = 0.55f;
    if (!addSlice) return doc;
    Slice *slice = new Slice;
    SliceProp *p = new SliceProp;
    p->phase_ = 0;
    p->displayFlags_ = 1;
    p->contourFlags_ = 0x20;
    p->mode_ = spanned ? 0x04 : 0;
    p->displayValues2_[0] = 0.55f;
    p->displayValues2_[1] = 0.05f;
    p->displayValues3_[0] = p->displayValues3_[1] = p->displayValues3_[2] = 1.0f;
    p->displayValues4_[0] = 1.0f;
    p->displayValue_ = 1.0f;
    const unsigned char colours[12] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(colours, colours + 12, p->colours_);
    const float box[6] = {0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 1.0f};
    const float vectors[6] = {0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f};
    std::copy(spanned ? vectors : box, (spanned ? vectors : box) + 6, p->boxOrVectors_);
    p->centre_[0] = p->centre_[1] = 0.25;
    p->centre_[2] = spanned ? 0.25 : 0.5;
    p->contourMin_ = 0.1f, p->contourMax_ = 0.5f, p->contourStep_ = 0.1f;
    p->decades_[0] = -2, p->decades_[1] = 0, p->levelsPerDecade_ = 5;
    p->base_ = 10.0f, p->factor_ = 1.0f;
    slice->hkl_[0] = 0, slice->hkl_[1] = 0, slice->hkl_[2] = 1;
    const double c = phase.cell_.c2o_(2, 2);
    slice->dist_ = 0.5 * c;
    slice->props_.set(p);
    scene->slices_.add(slice);
    return doc;
  }

  nx2DWindow *Open(Document *doc) {
    Open2DDataDisplay(doc, frame);
    nx2DWindow *window = dynamic_cast<nx2DWindow *>(doc->dialogs_[nx2DWindow::kKind]);
    if (window) PumpUntil([window] { return window->GetCanvas()->IsShownOnScreen(); });
    Pump(50);
    return window;
  }
  void Close(nx2DWindow *window) {
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    window->ProcessWindowEvent(close);
    PumpUntil([window] { return !wxTopLevelWindows.Find(window); });
  }
  void Command(wxWindow *window, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    window->ProcessWindowEvent(event);
  }
  void Key(nx2DCanvas *canvas, int code, bool shift = false, bool control = false,
           bool alt = false) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetShiftDown(shift);
    key.SetControlDown(control);
    key.SetAltDown(alt);
    key.SetEventObject(canvas);
    canvas->ProcessWindowEvent(key);
  }
  void Check(nx2DPanel *panel, int id, bool on) {
    wxCheckBox *box = panel->CheckBox(id);
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetInt(on ? 1 : 0);
    event.SetEventObject(box);
    box->ProcessWindowEvent(event);
  }
  void Choose(wxChoice *choice, int item) {
    choice->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(item);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
  }
  // Types a value into a panel field and commits it as leaving it does.
  void Type(nx2DPanel *panel, int id, const char *text) {
    nxTextCtrl *field = panel->Field(id);
    field->ChangeValue(text);
    field->ParseNumber();
    panel->CommitField(id);
  }
  // The map as the idle pass draws it, read back (RGB, top row first).
  std::vector<unsigned char> Picture(nx2DCanvas *canvas, int scale = 1) {
    std::vector<unsigned char> rgb((size_t)canvas->ViewWidth() * canvas->ViewHeight() * 3 *
                                   scale * scale);
    EXPECT_TRUE(canvas->Render2DOffscreen(rgb.data(), scale));
    return rgb;
  }
  static const unsigned char *Pixel(const std::vector<unsigned char> &rgb, int w, int x, int y) {
    return rgb.data() + ((size_t)y * w + x) * 3;
  }
};

// The ramp colour at coordinate t, as the canvas's texture holds it.
void RampColour(double t, unsigned char *out) {
  static unsigned char ramp[GLContext::RAMP_SIZE][3], inverse[GLContext::RAMP_SIZE][3],
      grey[GLContext::GREY_SIZE];
  static bool made = false;
  if (!made) GLContext::Set_Texture_Image(ramp, inverse, grey), made = true;
  const int i = std::clamp((int)std::floor(t * GLContext::RAMP_SIZE), 0, GLContext::RAMP_SIZE - 1);
  for (int k = 0; k < 3; k++) out[k] = ramp[i][k];
}

int Difference(const unsigned char *a, const unsigned char *b) {
  int d = 0;
  for (int k = 0; k < 3; k++) d = std::max(d, std::abs((int)a[k] - (int)b[k]));
  return d;
}

// Tolerance of a map pixel against the ramp on this Mesa: one pixel of the
// map spans a few of the 1024 ramp entries, each a step of 1 in one channel.
const int kRampTolerance = 16;

}  // namespace

// One window per document; the default size is 800 wide; closing stores
// the rectangle and the steps (the zoom step truncated); the rotation
// tools -x .. +y follow the bird's-eye check box.
TEST_F(SliceWindow, OneWindowPerDocumentLayoutAndSteps) {
  SettingsGuard settings;
  Document *doc = ShowGridWithSlice();
  int *layout = doc->dialogLayouts_[nx2DWindow::kKind];
  layout[0] = layout[1] = 30;
  layout[2] = layout[3] = -1;
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetSize().x, 800);
  EXPECT_EQ(window->GetTitle(), "2D Data Display - (NaCl.cif)");
  Open2DDataDisplay(doc, frame);
  int windows = 0;
  for (wxWindow *w : wxTopLevelWindows) windows += dynamic_cast<nx2DWindow *>(w) != nullptr;
  EXPECT_EQ(windows, 1);

  wxToolBar *tools = window->GetToolBar();
  EXPECT_FALSE(tools->GetToolEnabled(83));
  EXPECT_FALSE(tools->GetToolEnabled(86));
  EXPECT_TRUE(tools->GetToolEnabled(87));
  Check(window->GetPanel(), nx2DPanel::ID_BIRDS_EYE, true);
  EXPECT_TRUE(tools->GetToolEnabled(83));
  EXPECT_TRUE(tools->GetToolEnabled(86));
  Check(window->GetPanel(), nx2DPanel::ID_BIRDS_EYE, false);
  EXPECT_FALSE(tools->GetToolEnabled(84));

  window->GetCanvas()->zoomStep_ = 12.7f;
  window->GetCanvas()->rotationStep_ = 7.5f;
  SaveScreenshot(window, "slice-window");
  const wxRect rect = window->GetRect();
  Close(window);
  EXPECT_EQ(doc->dialogs_[nx2DWindow::kKind], nullptr);
  EXPECT_EQ(layout[2], rect.width);
  EXPECT_EQ(layout[3], rect.height);
  EXPECT_EQ(defParam.sliceWindowValue_, 12);
  EXPECT_FLOAT_EQ(defParam.sliceWindowFloats_[0], 7.5f);

  window = Open(doc);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetSize().x, rect.width);
  Close(window);
}

// Zoom in and out cancel; Fit resets zoom and offsets but not the
// rotation; a wheel notch is 1.05; 100 pixels up with the magnifier is 1.5;
// in the flat view Left does nothing and Ctrl+Up turns about the view
// axis; Shift turns by a tenth. Without a slice nothing changes.
TEST_F(SliceWindow, ViewCommandsWheelMouseAndKeys) {
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  SliceProp *p = canvas->GetProp();
  ASSERT_NE(p, nullptr);
  canvas->zoomStep_ = 25.0f;
  canvas->rotationStep_ = 10.0f;
  p->displayValues4_[1] = 0.2f;
  Command(window, wxID_ZOOM_IN);
  EXPECT_NEAR(p->displayValues4_[0], 1.25, 1e-6);
  EXPECT_NEAR(p->displayValues4_[1], 0.25, 1e-6);
  Command(window, wxID_ZOOM_OUT);
  EXPECT_NEAR(p->displayValues4_[0], 1.0, 1e-6);
  EXPECT_NEAR(p->displayValues4_[1], 0.2, 1e-6);

  Key(canvas, WXK_UP, false, true);  // Ctrl+Up: about the view axis by +10 degrees
  const double turned = std::atan2(p->view_(1, 0), p->view_(0, 0));
  EXPECT_NEAR(turned, 10.0 * kDegToRad, 1e-9);
  Key(canvas, WXK_DOWN, true, true);  // Shift: a tenth of the step back
  EXPECT_NEAR(std::atan2(p->view_(1, 0), p->view_(0, 0)), 9.0 * kDegToRad, 1e-9);
  const Matrix4D before = p->view_;
  Key(canvas, WXK_LEFT);  // flat view: nothing
  EXPECT_EQ(p->view_.Compare(before.m), 0);
  Command(window, nx2DWindow::ID_FIT);
  const float fitted = p->displayValues4_[0];
  EXPECT_GT(fitted, 0.0f);
  EXPECT_EQ(p->view_.Compare(before.m), 0);

  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  canvas->ProcessWindowEvent(wheel);
  EXPECT_NEAR(p->displayValues4_[0], 1.05 * fitted, 1e-6);
  wheel.m_wheelRotation = -120;
  canvas->ProcessWindowEvent(wheel);
  EXPECT_NEAR(p->displayValues4_[0], fitted, 1e-6);

  Key(canvas, 'm');
  EXPECT_EQ(canvas->mouseTool_, 2);
  EXPECT_TRUE(window->GetPanel()->GetToolBar()->GetToolState(nx2DPanel::ID_MAGNIFY));
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.m_x = 200, down.m_y = 300;
  canvas->ProcessWindowEvent(down);
  wxMouseEvent drag(wxEVT_MOTION);
  drag.m_x = 200, drag.m_y = 200;
  drag.m_leftDown = true;
  canvas->ProcessWindowEvent(drag);
  EXPECT_NEAR(p->displayValues4_[0], 1.5 * fitted, 1e-5);
  wxMouseEvent up(wxEVT_LEFT_UP);
  canvas->ProcessWindowEvent(up);
  Key(canvas, 'R');
  EXPECT_EQ(canvas->mouseTool_, 0);

  // "s": the wheel moves the (0 0 1) plane by one grid step, 1/10 of c,
  // and the slice is made again there.
  Key(canvas, 's');
  EXPECT_EQ(canvas->wheelMode_, 1);
  Slice *slice = canvas->GetSlice();
  const double c = canvas->GetScene()->phases_[0]->cell_.c2o_(2, 2);
  wheel.m_wheelRotation = 120;
  canvas->ProcessWindowEvent(wheel);
  EXPECT_NEAR(slice->w_, 0.6, 1e-9);
  EXPECT_NEAR(slice->dist_, 0.6 * c, 1e-9);
  EXPECT_EQ(window->GetPanel()->InfoText(1),
            wxString::Format("Distance from origin: %.5f", 0.6 * c));
  EXPECT_NEAR(p->displayValues4_[0], 1.5 * fitted, 1e-5);

  // A window of a document without slices: commands and keys do nothing.
  Close(window);
  Document *empty = ShowGridWithSlice(false, false);
  window = Open(empty);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetCanvas()->GetProp(), nullptr);
  Command(window, wxID_ZOOM_IN);
  Key(window->GetCanvas(), 'm');
  EXPECT_EQ(window->GetCanvas()->mouseTool_, 0);
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, window->GetMenuBar()->GetMenu(0));
  window->ProcessWindowEvent(open);
  EXPECT_FALSE(window->GetMenuBar()->IsEnabled(nx2DWindow::ID_EXPORT_DATA));
  Close(window);
}

// A slice whose levels need more room than the fields start with: the
// window opens with each of them whole, on the page not on show too.
TEST_F(SliceWindow, LevelsOfTheSliceShowWholeWhenTheWindowOpens) {
  Document *doc = ShowGridWithSlice();
  SliceProp *p = doc->GetCurrent()->slices_[0]->props_.get();
  p->contourMax_ = 0.0081f;
  p->contourMin_ = -0.00125f;
  p->contourStep_ = 0.00025f;
  p->factor_ = 0.0125f;
  p->base_ = 2.71828f;
  p->decades_[0] = -12;
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DPanel *panel = window->GetPanel();
  EXPECT_EQ(panel->Field(nx2DPanel::ID_CONTOUR_MAX)->GetValue(), "0.0081");
  for (int id : {nx2DPanel::ID_CONTOUR_MAX, nx2DPanel::ID_CONTOUR_MIN,
                 nx2DPanel::ID_CONTOUR_INTERVAL, nx2DPanel::ID_LOG_A, nx2DPanel::ID_LOG_B,
                 nx2DPanel::ID_LOG_NMIN})
    for (const std::string &cut : CutTextsOf(panel->Field(id))) ADD_FAILURE() << cut;
  for (const std::string &uneven : UnevenFields(window)) ADD_FAILURE() << uneven;
  SaveScreenshot(window, "slice-levels-whole");
  Close(window);
}

// A level typed with the keyboard into a field too narrow for it, then
// committed with Enter: the field makes room and shows the number from its
// first digit (the toolkit's entry had scrolled its text while it was
// typed, hiding the start of the number, and keeps that scroll unless told).
TEST_F(SliceWindow, ALevelTypedIntoANarrowFieldShowsWholeAfterEnter) {
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DPanel *panel = window->GetPanel();
  auto *book = dynamic_cast<wxNotebook *>(panel->FindWindow("notebook"));
  ASSERT_NE(book, nullptr);
  book->SetSelection(1);
  Pump(100);
  const struct {
    int id;
    const char *typed, *shown;
  } levels[] = {{nx2DPanel::ID_CONTOUR_MAX, "0.0081", "0.0081"},
                {nx2DPanel::ID_CONTOUR_MIN, "0.000812345", "0.000812345"},
                {nx2DPanel::ID_CONTOUR_INTERVAL, "0.00810000", "0.0081"}};
  wxUIActionSimulator sim;
  for (const auto &level : levels) {
    SCOPED_TRACE(level.typed);
    nxTextCtrl *field = panel->Field(level.id);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(PumpUntil([field] { return field->IsShownOnScreen(); }));
    sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(10, 8));
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; }));
    // The focus may have come with Enter in the field before: the click
    // is taken before the text is chosen.
    Pump(100);
    field->SelectAll();
    sim.Text(level.typed);
    ASSERT_TRUE(PumpUntil([&] { return field->GetValue() == level.typed; })) << field->GetValue();
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != field; }));
    Pump(100);
    EXPECT_EQ(field->GetValue(), level.shown);
    for (const std::string &cut : CutTextsOf(field)) ADD_FAILURE() << cut;
    SaveScreenshot(window, "slice-levels-typed-" + std::to_string(level.id));
  }
  Close(window);
}

// In the bird's-eye view each of the six rotate buttons and each arrow key
// that turns the map gives the written-out rotation about its own axis of
// the screen, in its own sense, from an oblique start; Shift turns by a
// tenth of the step.
TEST_F(SliceWindow, RotateButtonsAndKeysTurnAboutTheirAxesInTheirSense) {
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  SliceProp *p = canvas->GetProp();
  ASSERT_NE(p, nullptr);
  Check(window->GetPanel(), nx2DPanel::ID_BIRDS_EYE, true);
  p->view_.RotateX(0.4);
  p->view_.RotateY(-0.7);
  const Matrix4D start = p->view_;
  canvas->rotationStep_ = 20.0f;
  const double a = 20.0 * kDegToRad;
  auto expectTurned = [&](int axis, double angle, const std::string &what) {
    const Matrix4D want = AxisTurned(start, axis, angle);
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) EXPECT_NEAR(p->view_(i, j), want(i, j), 1e-9) << what;
  };
  const struct {
    const char *label;
    int axis;
    double angle;
  } buttons[] = {{"-x", 0, -a}, {"+x", 0, a}, {"-y", 1, -a},
                 {"+y", 1, a},  {"-z", 2, -a}, {"+z", 2, a}};
  wxToolBar *tools = window->GetToolBar();
  for (int k = 0; k < 6; k++) {
    const int id = nx2DWindow::ID_ROTATE_FIRST + k;
    ASSERT_NE(tools->FindById(id), nullptr) << id;
    EXPECT_EQ(tools->FindById(id)->GetLabel(), buttons[k].label) << id;
    p->view_ = start;
    Command(window, id);
    expectTurned(buttons[k].axis, buttons[k].angle, buttons[k].label);
  }
  const struct {
    int key;
    bool shift, control;
    int axis;
    double angle;
  } keys[] = {{WXK_UP, false, false, 0, -a},   {WXK_DOWN, false, false, 0, a},
              {WXK_RIGHT, false, false, 1, a}, {WXK_LEFT, false, false, 1, -a},
              {WXK_UP, false, true, 2, a},     {WXK_DOWN, false, true, 2, -a},
              {WXK_LEFT, true, false, 1, -a / 10}};
  for (const auto &k : keys) {
    p->view_ = start;
    Key(canvas, k.key, k.shift, k.control);
    expectTurned(k.axis, k.angle, "key " + std::to_string(k.key));
  }
  Close(window);
}

// The extent of what differs from the white background right of the colour
// bar (and its ticks): x0, x1, y0, y1 in pixels, top row first.
std::array<int, 4> MapBox(const std::vector<unsigned char> &rgb, int W, int H) {
  std::array<int, 4> box{W, -1, H, -1};
  for (int y = 0; y < H; y++)
    for (int x = 50; x < W; x++) {
      const unsigned char *q = rgb.data() + ((size_t)y * W + x) * 3;
      if (q[0] > 240 && q[1] > 240 && q[2] > 240) continue;
      box[0] = std::min(box[0], x), box[1] = std::max(box[1], x);
      box[2] = std::min(box[2], y), box[3] = std::max(box[3], y);
    }
  return box;
}

// At the window's default size Fit shows the whole map: its larger side
// spans nine tenths of the shorter side of the room right of the colour
// bar, in the middle of that room, flat or turned.
TEST_F(SliceWindow, FitShowsTheWholeMapInTheRoomBesideTheColourBar) {
  SettingsGuard settings;
  defParam.viewOptions_ &= ~1;
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  SliceProp *p = canvas->GetProp();
  ASSERT_NE(p, nullptr);
  const int W = canvas->ViewWidth(), H = canvas->ViewHeight();
  ASSERT_GT(W, 200);
  ASSERT_GT(H, 200);
  const double shorter = std::min(W - 40, H);
  for (double turn : {0.0, 0.5}) {
    p->view_.RotateZ(turn);
    Command(window, nx2DWindow::ID_FIT);
    const std::vector<unsigned char> rgb = Picture(canvas);
    const std::array<int, 4> box = MapBox(rgb, W, H);
    ASSERT_GE(box[1], box[0]) << "turn " << turn;
    const int wide = box[1] - box[0] + 1, high = box[3] - box[2] + 1;
    EXPECT_NEAR(std::max(wide, high), 0.9 * shorter, 3.0) << "turn " << turn;
    EXPECT_NEAR(0.5 * (box[0] + box[1]), 20.0 + W / 2.0, 2.0) << "turn " << turn;
    EXPECT_NEAR(0.5 * (box[2] + box[3]), H / 2.0, 2.0) << "turn " << turn;
    EXPECT_GT(box[2], 0);
    EXPECT_LT(box[3], H - 1);
    SaveScreenshot(window, turn == 0.0 ? "slice-fit" : "slice-fit-turned");
  }
  Close(window);
}

// A cube file's grid lies on axes of its own, and the 3D view places the
// phase on them: the outline of a section in a bounding box once went
// through that placement, and was drawn as a larger parallelogram elsewhere,
// crossing the map. With "Fill polygons" off it is all that shows; its
// pixels cover the same box as those of the filled map.
TEST_F(SliceWindow, OutlineOfACubeGridFramesItsMap) {
  SettingsGuard settings;
  defParam.viewOptions_ &= ~1;
  MainFrameTest::Open(NORIX_TEST_DATA_DIR "volume/slice_outline/bader_elec.cube", "bader_elec.cube");
  Document *doc = Doc();
  ASSERT_NE(doc, nullptr);
  Scene *scene = doc->GetCurrent();
  int grid = -1;
  for (unsigned long i = 0; i < scene->phases_.size() && grid < 0; i++)
    if (scene->phases_[i]->volData_.get() && scene->phases_[i]->volData_->HasData()) grid = static_cast<int>(i);
  ASSERT_GE(grid, 0);
  // The plane (0 0 1) in the box of one cell, as the slice dialog makes it.
  Slice *slice = new Slice;
  SliceProp *p = new SliceProp;
  p->phase_ = grid;
  p->displayFlags_ = 1;
  p->contourFlags_ = SliceProp::FILL;
  p->displayValues2_[0] = 0.9f;  // saturation levels about the section's values
  p->displayValues2_[1] = 0.0f;
  p->displayValues3_[0] = p->displayValues3_[1] = p->displayValues3_[2] = 1.0f;
  p->displayValues4_[0] = 1.0f;
  p->displayValue_ = 1.0f;
  const unsigned char colours[12] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(colours, colours + 12, p->colours_);
  const float box[6] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  std::copy(box, box + 6, p->boxOrVectors_);
  slice->hkl_[0] = 0, slice->hkl_[1] = 0, slice->hkl_[2] = 1;
  slice->dist_ = 1.5;
  slice->props_.set(p);
  scene->slices_.add(slice);
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  nx2DPanel *panel = window->GetPanel();
  Command(window, nx2DWindow::ID_FIT);
  const int W = canvas->ViewWidth(), H = canvas->ViewHeight();
  const std::array<int, 4> map = MapBox(Picture(canvas), W, H);
  SaveScreenshot(window, "slice-cube-filled");
  Check(panel, nx2DPanel::ID_FILL, false);
  const std::array<int, 4> outline = MapBox(Picture(canvas), W, H);
  SaveScreenshot(window, "slice-cube-outline");
  ASSERT_GE(map[1], map[0]);
  ASSERT_GE(outline[1], outline[0]);
  for (int k = 0; k < 4; k++) EXPECT_NEAR(outline[k], map[k], 2) << "side " << k;
  Close(window);
}

// Fill, colour bar and reversed scale against the ramp texture's table,
// with anti-aliasing off.
TEST_F(SliceWindow, MapAndColourBarPixels) {
  SettingsGuard settings;
  defParam.viewOptions_ &= ~1;
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  ASSERT_NE(canvas->GetProp(), nullptr);
  EXPECT_GT(canvas->GetSlice()->sectionVertices_.rows(), 3u);
  EXPECT_EQ(window->GetPanel()->InfoText(0), "Miller indices: (0 0 1)");
  EXPECT_EQ(window->GetPanel()->InfoText(2), "Z(min) : 0.05");
  const int W = canvas->ViewWidth(), H = canvas->ViewHeight();
  ASSERT_GT(W, 200);
  ASSERT_GT(H, 200);
  std::vector<unsigned char> rgb = Picture(canvas);
  SaveScreenshot(window, "slice-map");

  // The square map of the box is centred 20 pixels right of the middle,
  // its half-diagonal 1 (half the width): its half-side is W / (2 sqrt 2).
  const double centre = W / 2.0 + 20.0, half = W / (2.0 * std::sqrt(2.0));
  int checked = 0;
  for (double x : {0.1, 0.2, 0.35, 0.45}) {
    const int px = (int)std::lround(centre + (x - 0.25) / 0.25 * half);
    unsigned char want[3];
    RampColour(2.0 * x, want);
    EXPECT_LE(Difference(Pixel(rgb, W, px, H / 2), want), kRampTolerance) << "x = " << x;
    checked++;
  }
  EXPECT_EQ(checked, 4);
  // Outside the map: the background (white).
  const unsigned char white[3] = {255, 255, 255};
  EXPECT_EQ(Difference(Pixel(rgb, W, W - 5, 5), white), 0);

  // The colour bar: 10 to 35 pixels from the left over the middle three
  // quarters of the height, blue at the bottom and red at the top.
  const int yLow = (int)std::lround(H / 2.0 + 0.7 * 0.75 * H / 2.0);
  const int yHigh = (int)std::lround(H / 2.0 - 0.7 * 0.75 * H / 2.0);
  unsigned char low[3], high[3];
  RampColour(0.5 - 0.35, low);
  RampColour(0.5 + 0.35, high);
  EXPECT_LE(Difference(Pixel(rgb, W, 22, yLow), low), kRampTolerance);
  EXPECT_LE(Difference(Pixel(rgb, W, 22, yHigh), high), kRampTolerance);
  // Its outline is black on the right edge (pixel 35) and the ticks reach
  // to about 42 pixels.
  const unsigned char black[3] = {0, 0, 0};
  int dark = 1000;
  for (int x = 34; x <= 36; x++) dark = std::min(dark, Difference(Pixel(rgb, W, x, H / 2 + 7), black));
  EXPECT_LE(dark, 40);
  EXPECT_EQ(Difference(Pixel(rgb, W, 5, H / 2), white), 0);

  // "R-G-B": the same ramp read backwards, on the map and on the bar.
  Choose(window->GetPanel()->SchemeChoice(), 1);
  EXPECT_EQ(canvas->GetProp()->displayFlags_, -1);
  rgb = Picture(canvas);
  for (double x : {0.1, 0.4}) {
    const int px = (int)std::lround(centre + (x - 0.25) / 0.25 * half);
    unsigned char want[3];
    RampColour(1.0 - 2.0 * x, want);
    EXPECT_LE(Difference(Pixel(rgb, W, px, H / 2), want), kRampTolerance) << "reversed x = " << x;
  }
  EXPECT_LE(Difference(Pixel(rgb, W, 22, yLow), high), kRampTolerance);
  EXPECT_LE(Difference(Pixel(rgb, W, 22, yHigh), low), kRampTolerance);
  SaveScreenshot(window, "slice-map-reversed");
  Close(window);
}

// Logarithmic contours with a step of 5: the level 0.1 (k = 5) is a solid
// line in the L1 colour, the level 10^-0.6 (k = 7) a dashed one in the L2
// colour. The grid-edge and L1/L2 colours are black here.
TEST_F(SliceWindow, ContourLinesMajorSolidMinorDashed) {
  SettingsGuard settings;
  defParam.viewOptions_ &= ~1;
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  nx2DPanel *panel = window->GetPanel();
  Check(panel, nx2DPanel::ID_FILL, false);
  Choose(panel->ContourChoice(), 1);
  Check(panel, nx2DPanel::ID_CONTOURS, true);
  ASSERT_EQ(canvas->GetSlice()->contourLines_.size(), 10u);
  const int W = canvas->ViewWidth(), H = canvas->ViewHeight();
  std::vector<unsigned char> rgb = Picture(canvas);
  SaveScreenshot(window, "slice-contours");
  const double centre = W / 2.0 + 20.0, half = W / (2.0 * std::sqrt(2.0));
  // Dark pixels down the column of a level, over the middle of the map.
  auto darkShare = [&](double level) {
    const double x = level - 0.05;
    const int px = (int)std::lround(centre + (x - 0.25) / 0.25 * half);
    int dark = 0, total = 0;
    for (int y = (int)(H / 2 - half * 0.8); y < (int)(H / 2 + half * 0.8); y++, total++) {
      int best = 255;
      for (int dx = -1; dx <= 1; dx++) {
        const unsigned char *c = Pixel(rgb, W, px + dx, y);
        best = std::min(best, (int)std::max({c[0], c[1], c[2]}));
      }
      dark += best < 100;
    }
    return (double)dark / total;
  };
  EXPECT_GT(darkShare(0.1), 0.95);
  const double minor = darkShare(std::pow(10.0, -0.6));
  EXPECT_GT(minor, 0.3);
  EXPECT_LT(minor, 0.7);

  // At scale 2 the contour lines are twice as wide (in the twice as large
  // picture): count the dark pixels across the major line in the middle row.
  auto width = [&](const std::vector<unsigned char> &pic, int scale) {
    const int w = W * scale, y = H * scale / 2;
    const int px = (int)std::lround((centre + (0.05 - 0.25) / 0.25 * half) * scale);
    int n = 0;
    for (int x = px - 4 * scale; x <= px + 4 * scale; x++) {
      const unsigned char *c = Pixel(pic, w, x, y);
      n += std::max({c[0], c[1], c[2]}) < 128;
    }
    return n;
  };
  const int one = width(rgb, 1);
  EXPECT_GE(one, 1);
  EXPECT_EQ(width(Picture(canvas, 2), 2), 2 * one);
  Close(window);
}

// Every control of the "Contours" page lies inside the page and inside the
// panel, for linear and for logarithmic levels: the logarithmic group (A,
// B, N(Min), N(Max), Step) is no wider than the room the panel was given.
TEST_F(SliceWindow, ContoursPageControlsLieInsideThePanel) {
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DPanel *panel = window->GetPanel();
  auto *book = dynamic_cast<wxNotebook *>(panel->FindWindow("notebook"));
  ASSERT_NE(book, nullptr);
  book->SetSelection(1);
  wxWindow *page = book->GetPage(1);
  Pump(50);
  // The shown controls of a window and of its static boxes, on screen.
  std::function<void(wxWindow *, std::vector<wxWindow *> &)> shown = [&](wxWindow *w,
                                                                        std::vector<wxWindow *> &out) {
    for (wxWindow *c : w->GetChildren())
      if (c->IsShown()) {
        out.push_back(c);
        shown(c, out);
      }
  };
  for (int kind : {1, 0, 1}) {
    SCOPED_TRACE(kind ? "logarithmic" : "linear");
    Choose(panel->ContourChoice(), kind);
    Pump(50);
    SaveScreenshot(window, kind ? "slice-contours-page-log" : "slice-contours-page-linear");
    const wxRect panelRect(panel->ClientToScreen(wxPoint(0, 0)), panel->GetClientSize());
    const wxRect pageRect(page->ClientToScreen(wxPoint(0, 0)), page->GetClientSize());
    std::vector<wxWindow *> controls;
    shown(page, controls);
    ASSERT_GT(controls.size(), 10u);
    for (int id : {nx2DPanel::ID_LOG_A, nx2DPanel::ID_LOG_B, nx2DPanel::ID_LOG_NMIN, nx2DPanel::ID_LOG_NMAX,
                   nx2DPanel::ID_LOG_STEP})
      EXPECT_EQ(panel->FindWindow(id)->IsShownOnScreen(), kind == 1);
    for (wxWindow *c : controls) {
      const wxRect r = c->GetScreenRect();
      EXPECT_TRUE(pageRect.Contains(r)) << wxString(c->GetClassInfo()->GetClassName()).ToStdString() << " " << c->GetId() << " at "
                                        << r.x << "," << r.y << " " << r.width << "x" << r.height << " page "
                                        << pageRect.x << "," << pageRect.y << " " << pageRect.width << "x"
                                        << pageRect.height;
      EXPECT_TRUE(panelRect.Contains(r)) << c->GetId();
    }
  }
  Close(window);
}

// The projection follows the bird's-eye check box and nothing else: the
// colour options "Absolute values" and "Assign colors recursively" leave
// it orthographic.
TEST_F(SliceWindow, ProjectionFollowsTheBirdsEyeView) {
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  nx2DPanel *panel = window->GetPanel();
  auto perspective = [&] {
    EXPECT_TRUE(canvas->MakeCurrent());
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    return m[11] == -1.0 && m[15] == 0.0;
  };
  EXPECT_FALSE(perspective());
  Check(panel, nx2DPanel::ID_ABSOLUTE, true);
  Check(panel, nx2DPanel::ID_RECURSIVE, true);
  EXPECT_EQ(canvas->GetProp()->contourFlags_ & 0x03, 0x03);
  EXPECT_FALSE(perspective());
  Check(panel, nx2DPanel::ID_ABSOLUTE, false);
  Check(panel, nx2DPanel::ID_RECURSIVE, false);
  Check(panel, nx2DPanel::ID_BIRDS_EYE, true);
  EXPECT_TRUE(perspective());
  // A raster tile keeps the projection's kind.
  std::vector<unsigned char> flat = Picture(canvas);
  EXPECT_TRUE(perspective());
  // Turned over, the height field shows: the picture changes.
  for (int i = 0; i < 6; i++) Command(window, 83);
  std::vector<unsigned char> turned = Picture(canvas);
  EXPECT_NE(flat, turned);
  SaveScreenshot(window, "slice-birds-eye");
  Check(panel, nx2DPanel::ID_BIRDS_EYE, false);
  EXPECT_FALSE(perspective());
  Matrix4D identity;
  EXPECT_EQ(canvas->GetProp()->view_.Compare(identity.m), 0);
  Close(window);
}

// The value read-out: the point under the pointer lies on the slice's plane
// and carries the grid's value there, for a slice in a box (z = 0.5) and for
// one spanned by two vectors, whose plane lies D = 0.5 beyond its centre of
// projection (z = 0.25 + 0.5).
TEST_F(SliceWindow, ReadOutLiesOnThePlaneWithTheGridValue) {
  for (bool spanned : {false, true}) {
    Document *doc = ShowGridWithSlice(spanned);
    nx2DWindow *window = Open(doc);
    ASSERT_NE(window, nullptr);
    nx2DCanvas *canvas = window->GetCanvas();
    const int W = canvas->ViewWidth(), H = canvas->ViewHeight();
    const double centre = W / 2.0 + 20.0, half = W / (2.0 * std::sqrt(2.0));
    for (double x : {0.1, 0.3}) {
      float value = 0.0f, f[3];
      const int px = (int)std::lround(centre + (x - 0.25) / 0.25 * half);
      ASSERT_TRUE(canvas->ValueAt(px, H / 2, value, f));
      EXPECT_NEAR(f[2], spanned ? 0.75 : 0.5, 1e-4) << spanned;
      EXPECT_NEAR(f[0], x, 0.01) << spanned;
      EXPECT_NEAR(f[1], 0.25, 0.01) << spanned;
      EXPECT_NEAR(value, 0.05 + f[0], 1e-4) << spanned;
    }
    wxMouseEvent move(wxEVT_MOTION);
    move.m_x = (int)centre, move.m_y = H / 2;
    canvas->ProcessWindowEvent(move);
    EXPECT_TRUE(window->GetStatusBar()->GetStatusText().StartsWith("Value: 0.3")) 
        << window->GetStatusBar()->GetStatusText();
    Close(window);
  }
}

// Saturation: a maximum typed below the minimum is raised to it; the
// percentages follow; "Assign colors recursively" leaves the colour
// coordinates unclamped; data of no range give no non-finite coordinate.
TEST_F(SliceWindow, SaturationLevelsAndColourCoordinates) {
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DPanel *panel = window->GetPanel();
  Slice *slice = window->GetCanvas()->GetSlice();
  Type(panel, nx2DPanel::ID_SAT_MAX, "0.01");
  EXPECT_FLOAT_EQ(panel->satMax_, 0.05f);
  EXPECT_FLOAT_EQ(slice->props_->displayValues2_[0], 0.05f);
  EXPECT_NEAR(panel->satMaxPercent_, 0.0, 1e-4);  // (0.05 - 0.05) / 0.9
  Type(panel, nx2DPanel::ID_SAT_MAX_PERCENT, "50");
  EXPECT_NEAR(panel->satMax_, 0.5, 1e-6);
  Type(panel, nx2DPanel::ID_SAT_MAX, "0.3");
  float highest = 0.0f;
  for (float t : slice->texCoords_) highest = std::max(highest, t);
  EXPECT_FLOAT_EQ(highest, 0.9999f);
  Check(panel, nx2DPanel::ID_RECURSIVE, true);
  highest = 0.0f;
  for (float t : slice->texCoords_) highest = std::max(highest, t);
  EXPECT_NEAR(highest, (0.55 - 0.05) / (0.3 - 0.05), 1e-4);

  // Flat data: the range has no width.
  Scene *scene = window->GetCanvas()->GetScene();
  VolData *vd = scene->phases_[0]->volData_.get();
  std::fill(vd->data_.begin(), vd->data_.end(), 2.0f);
  check_isolevel(scene->phases_, *scene);
  Type(panel, nx2DPanel::ID_SAT_MIN_PERCENT, "10");
  Type(panel, nx2DPanel::ID_SAT_MAX, "2");
  Type(panel, nx2DPanel::ID_SAT_MIN, "2");
  panel->UpdateSlice();
  EXPECT_TRUE(std::isfinite(panel->satMaxPercent_));
  EXPECT_TRUE(std::isfinite(panel->satMinPercent_));
  for (float t : slice->texCoords_) ASSERT_TRUE(std::isfinite(t));
  Close(window);
}

namespace {

// Collects the errors that reach the toolkit's log.
class ErrorLog : public wxLog {
 public:
  std::vector<wxString> errors;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString &msg, const wxLogRecordInfo &) override {
    if (level <= wxLOG_Error) errors.push_back(msg);
  }
};

// Opens each picture with Pillow (the outside reader) and prints, one line
// per file, its width, height and the MD5 sum of its RGB pixels; "raw"
// files carry no header and print their byte count instead.
const char kPillowReader[] = R"(
import hashlib, os, sys
from PIL import Image
for path in sys.argv[1:]:
    if path.endswith('.raw'):
        print(os.path.basename(path), 'bytes', os.path.getsize(path))
        continue
    im = Image.open(path)
    im.load()
    rgb = im.convert('RGB')
    print(os.path.basename(path), rgb.size[0], rgb.size[1], hashlib.md5(rgb.tobytes()).hexdigest())
)";

std::map<std::string, std::vector<std::string>> ReadWithPillow(const std::vector<std::string> &paths,
                                                                const std::string &work) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", kPillowReader};
  argv.insert(argv.end(), paths.begin(), paths.end());
  const ChildResult r = RunChild(argv, {}, work, 60000);
  EXPECT_TRUE(r.exited && r.status == 0) << r.err;
  std::map<std::string, std::vector<std::string>> out;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, w;
    words >> name;
    while (words >> w) out[name].push_back(w);
  }
  return out;
}

}  // namespace

// The text table of a grid slice: six header lines, then one line per grid
// point with the grid's value there; numbers with a decimal point whatever
// the numeric locale. A bounding-box slice has no such table.
TEST_F(SliceWindow, GridTextExportReadsBack) {
  TempDir dir;
  Document *doc = ShowGridWithSlice(true);
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  const SliceProp *p = window->GetCanvas()->GetProp();
  ASSERT_EQ(p->stepsV1_, 5);
  ASSERT_EQ(p->stepsV2_, 5);
  const std::string path = dir / "slice.txt";
  ASSERT_TRUE(window->ExportDataTo(path));
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u + 36u);
  EXPECT_EQ(lines[1], "(hkl)   :        0        0        1");
  EXPECT_EQ(lines[2], "Vector 1:      0.5        0        0");
  EXPECT_EQ(lines[5], "    6     6");
  for (int i = 0; i <= 5; i++)
    for (int j = 0; j <= 5; j++) {
      double x = 0, y = 0, v = 0;
      std::istringstream row(lines[6 + 6 * i + j]);
      row.imbue(std::locale::classic());
      ASSERT_TRUE(row >> x >> y >> v) << lines[6 + 6 * i + j];
      // Row i runs along V1 = (0.5, 0, 0): x = i / 10.
      EXPECT_NEAR(v, 0.05 + i / 10.0, 1e-5) << i << " " << j;
    }
  EXPECT_EQ(lines[6].find(','), std::string::npos);

  // A table that cannot be written names its file and the system's reason:
  // a folder that does not exist, a full disk (a device like /dev/full, of
  // the test's own where the system allows it), a write past the file-size
  // limit. The table written before stays whole beside a failed one.
  const std::string full = dir / "full.txt";
  ASSERT_TRUE(MakeFullDisk(full));
  std::ifstream earlierIn(path);
  const std::string earlier((std::istreambuf_iterator<char>(earlierIn)),
                            std::istreambuf_iterator<char>());
  ASSERT_GT(earlier.size(), 1000u);
  // A file that cannot be opened, and one opened whose writing fails.
  struct Failure {
    std::string path, reason;
    bool limited;
    bool opened;
  };
  const Failure failures[] = {
      {dir / "no-such-folder/slice.txt", "No such file or directory", false, false},
      {full, "No space left on device", false, true},
      {path, "File too large", true, true}};
  for (const Failure &f : failures) {
    ErrorLog *log = new ErrorLog;
    wxLog *old = wxLog::SetActiveTarget(log);
    {
      std::unique_ptr<FileSizeLimit> limit(f.limited ? new FileSizeLimit(100) : nullptr);
      EXPECT_FALSE(window->ExportDataTo(f.path));
    }
    wxLog::SetActiveTarget(old);
    ASSERT_EQ(log->errors.size(), 1u);
    EXPECT_EQ(std::string(log->errors[0].utf8_str()),
              (f.opened ? "Failed to write " + f.path
                        : "Unable to open file " + f.path + " for writing") +
                  "\n" + f.reason + ".");
    delete log;
  }
  std::ifstream afterIn(path);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(afterIn)), std::istreambuf_iterator<char>()),
            earlier);
  fs::remove(full);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  Close(window);

  Document *box = ShowGridWithSlice(false);
  window = Open(box);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->ExportDataTo(dir / "box.txt"));
  EXPECT_FALSE(fs::exists(dir / "box.txt"));
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, window->GetMenuBar()->GetMenu(0));
  window->ProcessWindowEvent(open);
  EXPECT_FALSE(window->GetMenuBar()->IsEnabled(nx2DWindow::ID_EXPORT_DATA));
  Close(window);
}

// The raster and vector save dialogs propose the name with the extension
// of the type they preselect (the one chosen last).
TEST_F(SliceWindow, TheProposedNameFollowsThePreselectedType) {
  SettingsGuard settings;
  nx2DWindow *window = Open(ShowGridWithSlice());
  ASSERT_NE(window, nullptr);
  const struct {
    int command, type;
    const char *name;
  } cases[] = {{nx2DWindow::ID_EXPORT_RASTER, 4, "NaCl.png"},
               {nx2DWindow::ID_EXPORT_RASTER, 9, "NaCl.tif"},
               {nx2DWindow::ID_EXPORT_VECTOR, 1, "NaCl.pdf"},
               {nx2DWindow::ID_EXPORT_VECTOR, 2, "NaCl.ps"}};
  for (const auto &c : cases) {
    defParam.rasterType_ = defParam.vectorType_ = c.type;
    std::string name;
    int filter = -1;
    wxTEST_DIALOG(Command(window, c.command), ReadProposedName(&name, &filter));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(filter, c.type);
  }
  Close(window);
}

namespace {

// The raster export's "Export image" dialog, answered with scale 1.
class ScaleOne : public wxExpectModalBase<wxDialog, ScaleOne> {
 protected:
  int OnInvoked(wxDialog *dialog) const override {
    EXPECT_EQ(dialog->GetTitle(), "Export image");
    return wxID_OK;
  }
};

}  // namespace

// The 2D window's raster dialog works as the 3D view's: choosing PNG over
// the proposed BMP name gives the name ".png" and writes a PNG; a name
// typed with the TIFF extension selects TIFF and is written as TIFF.
TEST_F(SliceWindow, RasterDialogNameAndFilterFollowEachOther) {
  SettingsGuard settings;
  TempDir dir;
  Document *doc = ShowGridWithSlice();
  doc->GetCurrent()->filePath_ = dir / "NaCl.cif";
  doc->GetCurrent()->fileName_ = "NaCl.cif";
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  const struct {
    int filter;
    const char *typed;
    std::vector<std::string> names;
    const char *written, *magic;
  } cases[] = {{4, "", {"NaCl.bmp", "NaCl.png"}, "NaCl.png", "\x89PNG"},
               {-1, "map.tif", {"NaCl.bmp", "map.tif"}, "map.tif", "II*"}};
  for (const auto &c : cases) {
    defParam.rasterType_ = 0;
    SaveDialogSeen seen;
    wxTEST_DIALOG(Command(window, nx2DWindow::ID_EXPORT_RASTER),
                  SaveDialogSteps(&seen, c.filter, c.typed), ScaleOne(),
                  wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_EQ(seen.names, c.names);
    EXPECT_EQ(ReadText(dir / c.written).rfind(c.magic, 0), 0u) << c.written;
  }
  Close(window);
}

// Every raster format opened by Pillow: the lossless ones hold the very
// same pixels at the canvas's size; scale 2 doubles both sides; a JPEG
// 2000 file leaves no "~" file behind; a picture too large to hold is
// refused with a message before anything is allocated or written.
TEST_F(SliceWindow, RasterExportsOpenInAnOutsideReader) {
  SettingsGuard settings;
  defParam.viewOptions_ &= ~1;
  TempDir dir;
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  const int W = canvas->ViewWidth(), H = canvas->ViewHeight();
  const char *names[10] = {"m.bmp", "m.eps", "m.jpg", "m.jp2", "m.png",
                           "m.ppm", "m.raw", "m.rgb", "m.tga", "m.tif"};
  std::vector<std::string> paths;
  for (int t = 0; t < 10; t++) {
    // The extension is added from the file type.
    ASSERT_TRUE(window->ExportRasterTo(dir / "m", t, 1)) << names[t];
    EXPECT_TRUE(fs::exists(dir / names[t])) << names[t];
    if (t != 1) paths.push_back(dir / names[t]);
  }
  EXPECT_FALSE(fs::exists(dir / "m.jp2~"));
  ASSERT_TRUE(window->ExportRasterTo(dir / "big.PNG", 4, 2));
  EXPECT_TRUE(fs::exists(dir / "big.PNG"));
  paths.push_back(dir / "big.PNG");
  std::ifstream eps(dir / "m.eps");
  std::string first;
  std::getline(eps, first);
  EXPECT_EQ(first.rfind("%!PS", 0), 0u) << first;

  auto read = ReadWithPillow(paths, dir.path());
  const std::string w = std::to_string(W), h = std::to_string(H);
  const std::string png = read["m.png"].size() == 3 ? read["m.png"][2] : "";
  ASSERT_FALSE(png.empty());
  for (const char *name : {"m.bmp", "m.png", "m.ppm", "m.rgb", "m.tga", "m.tif"}) {
    ASSERT_EQ(read[name].size(), 3u) << name;
    EXPECT_EQ(read[name][0], w) << name;
    EXPECT_EQ(read[name][1], h) << name;
    EXPECT_EQ(read[name][2], png) << name;
  }
  for (const char *name : {"m.jpg", "m.jp2"}) {
    ASSERT_EQ(read[name].size(), 3u) << name;
    EXPECT_EQ(read[name][0], w) << name;
    EXPECT_EQ(read[name][1], h) << name;
  }
  EXPECT_EQ(read["m.raw"], std::vector<std::string>({"bytes", std::to_string(3L * W * H)}));
  ASSERT_EQ(read["big.PNG"].size(), 3u);
  EXPECT_EQ(read["big.PNG"][0], std::to_string(2 * W));
  EXPECT_EQ(read["big.PNG"][1], std::to_string(2 * H));

  ErrorLog *log = new ErrorLog;
  wxLog *old = wxLog::SetActiveTarget(log);
  EXPECT_FALSE(window->ExportRasterTo(dir / "huge.png", 4, 100));
  wxLog::SetActiveTarget(old);
  ASSERT_EQ(log->errors.size(), 1u);
  EXPECT_TRUE(log->errors[0].StartsWith("Failed to allocate memory for image")) << log->errors[0];
  delete log;
  EXPECT_FALSE(fs::exists(dir / "huge.png"));
  Close(window);
}

// The vector exports: EPS, PDF and PostScript pages of the map's size; the
// PDF, drawn by an outside renderer (poppler's pdftoppm), shows the map in
// the ramp's colours where the screen does, the colour bar and the white
// background. A folder that does not exist writes nothing.
TEST_F(SliceWindow, VectorExportsDrawTheMapAsOnScreen) {
  SettingsGuard settings;
  defParam.viewOptions_ &= ~1;
  TempDir dir;
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  wxMenuItem *item = window->GetMenuBar()->FindItem(nx2DWindow::ID_EXPORT_VECTOR);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabel(), "Export &Vector Image...");
  nx2DCanvas *canvas = window->GetCanvas();
  const int W = canvas->ViewWidth(), H = canvas->ViewHeight();
  const char *names[3] = {"v.eps", "v.pdf", "v.ps"};
  const char *heads[3] = {"%!PS-Adobe-3.0 EPSF", "%PDF-", "%!PS-Adobe-3.0"};
  for (int t = 0; t < 3; t++) {
    ASSERT_EQ(window->ExportVectorTo(dir / "v", t), GL2PS_SUCCESS) << names[t];
    std::ifstream in(dir / names[t]);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind(heads[t], 0), 0u) << first;
  }
  const std::vector<std::string> render = {"pdftoppm", "-r", "72", "-png", "-singlefile",
                                           dir / "v.pdf", dir / "page"};
  ASSERT_EQ(RunProgram(render).status, 0) << "pdftoppm (poppler-utils) is needed";
  wxImage page;
  ASSERT_TRUE(page.LoadFile(wxString(dir / "page.png"), wxBITMAP_TYPE_PNG));
  ASSERT_EQ(page.GetWidth(), W);
  ASSERT_EQ(page.GetHeight(), H);
  auto pixel = [&page](int x, int y, unsigned char *rgb) {
    rgb[0] = page.GetRed(x, y), rgb[1] = page.GetGreen(x, y), rgb[2] = page.GetBlue(x, y);
    return rgb;
  };
  unsigned char got[3], want[3];
  const double centre = W / 2.0 + 20.0, half = W / (2.0 * std::sqrt(2.0));
  for (double x : {0.1, 0.2, 0.35, 0.45}) {
    const int px = (int)std::lround(centre + (x - 0.25) / 0.25 * half);
    RampColour(2.0 * x, want);
    EXPECT_LE(Difference(pixel(px, H / 2, got), want), 2 * kRampTolerance) << "x = " << x;
  }
  const unsigned char white[3] = {255, 255, 255};
  EXPECT_LE(Difference(pixel(W - 5, 5, got), white), 2);
  const int yLow = (int)std::lround(H / 2.0 + 0.7 * 0.75 * H / 2.0);
  RampColour(0.5 - 0.35, want);
  EXPECT_LE(Difference(pixel(22, yLow, got), want), 2 * kRampTolerance);
  SaveScreenshot(window, "slice-vector-window");
  // "R-G-B": the ramp read backwards in the file too.
  Choose(window->GetPanel()->SchemeChoice(), 1);
  ASSERT_EQ(window->ExportVectorTo(dir / "v.pdf", 1), GL2PS_SUCCESS);
  ASSERT_EQ(RunProgram(render).status, 0);
  ASSERT_TRUE(page.LoadFile(wxString(dir / "page.png"), wxBITMAP_TYPE_PNG));
  for (double x : {0.1, 0.4}) {
    const int px = (int)std::lround(centre + (x - 0.25) / 0.25 * half);
    RampColour(1.0 - 2.0 * x, want);
    EXPECT_LE(Difference(pixel(px, H / 2, got), want), 2 * kRampTolerance) << "reversed x = " << x;
  }

  ErrorLog *log = new ErrorLog;
  wxLog *old = wxLog::SetActiveTarget(log);
  EXPECT_LT(window->ExportVectorTo(dir / "no/folder/v", 1), 0);
  wxLog::SetActiveTarget(old);
  ASSERT_EQ(log->errors.size(), 1u);
  EXPECT_TRUE(log->errors[0].StartsWith("Unable to open file")) << log->errors[0];
  delete log;
  EXPECT_FALSE(fs::exists(dir / "no"));
  Close(window);
}

// With "Assign colors recursively" and a very narrow saturation range each
// triangle of the map spans hundreds of colour periods; the vector image
// still fills the map (each corner in its own colour) instead of leaving
// those triangles out and the page white where the map is.
TEST_F(SliceWindow, VectorExportFillsTrianglesOfManyColourPeriods) {
  SettingsGuard settings;
  defParam.viewOptions_ &= ~1;
  TempDir dir;
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DPanel *panel = window->GetPanel();
  Check(panel, nx2DPanel::ID_RECURSIVE, true);
  Type(panel, nx2DPanel::ID_SAT_MAX, "0.05001");
  ASSERT_NEAR(panel->satMax_, 0.05001, 1e-7);
  float highest = 0.0f;
  for (float t : window->GetCanvas()->GetSlice()->texCoords_) highest = std::max(highest, t);
  ASSERT_GT(highest, 1000.0f);

  ASSERT_EQ(window->ExportVectorTo(dir / "v.pdf", 1), GL2PS_SUCCESS);
  const std::vector<std::string> render = {"pdftoppm", "-r", "72", "-png", "-singlefile",
                                           dir / "v.pdf", dir / "page"};
  ASSERT_EQ(RunProgram(render).status, 0) << "pdftoppm (poppler-utils) is needed";
  wxImage page;
  ASSERT_TRUE(page.LoadFile(wxString(dir / "page.png"), wxBITMAP_TYPE_PNG));
  // The map's middle row, right of the colour bar: coloured, not white.
  const int W = page.GetWidth(), H = page.GetHeight();
  const double centre = W / 2.0 + 20.0, half = W / (2.0 * std::sqrt(2.0));
  int coloured = 0, points = 0;
  for (double x : {0.05, 0.1, 0.15, 0.2, 0.3, 0.35, 0.4, 0.45}) {
    const int px = (int)std::lround(centre + (x - 0.25) / 0.25 * half);
    const int least = std::min({page.GetRed(px, H / 2), page.GetGreen(px, H / 2),
                                page.GetBlue(px, H / 2)});
    points++;
    coloured += least < 192;
  }
  EXPECT_EQ(coloured, points);
  Close(window);
}

// Undo and redo replace the document's current scene; the window keeps
// drawing, reading out and regenerating the slice of the scene it holds,
// and the slice dialog applies to it.
TEST_F(SliceWindow, UndoAndRedoLeaveTheWindowWorking) {
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  Scene *held = canvas->GetScene();
  doc->PushHistory(0);
  doc->PushHistory(0);
  ASSERT_TRUE(doc->undo(1));
  ASSERT_TRUE(doc->undo(1));
  ASSERT_TRUE(doc->redo(1));
  EXPECT_NE(doc->GetCurrent(), held);
  EXPECT_EQ(canvas->GetScene(), held);
  canvas->Refresh(false);
  Pump(50);
  float value = 0, f[3];
  EXPECT_TRUE(canvas->ValueAt(canvas->ViewWidth() / 2 + 20, canvas->ViewHeight() / 2, value, f));
  window->GetPanel()->UpdateSlice();
  Dlg2DSliceProp *dialog = new Dlg2DSliceProp(
      window->GetPanel(), wxID_ANY, held, canvas->GetSlice(), &window->GetPanel()->ModeFlags(),
      "Slice Properties", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialogBox");
  dialog->Show();
  // (12 0 0) at 2.82 angstrom: the plane x = 0.5 of the box.
  dialog->plane_[0] = 12, dialog->plane_[2] = 0;
  dialog->rangeValues_[0] = 0.0f, dialog->rangeValues_[1] = 1.0f;
  EXPECT_TRUE(dialog->ApplyToSlice());
  EXPECT_EQ(canvas->GetSlice()->hkl_[0], 12.0);
  EXPECT_GT(canvas->GetSlice()->sectionVertices_.rows(), 3u);
  // Two-digit indices are shown whole, not as "1e+01".
  EXPECT_EQ(window->GetPanel()->InfoText(0), "Miller indices: (12 0 0)");
  dialog->Destroy();
  Pump(20);
  Close(window);
}

// The slice dialog: D and angstrom follow each other through |g|; the
// core's refusals keep the slice; the style choice switches the panel's
// mode byte at once; the create form makes a new slice with the defaults.
TEST_F(SliceWindow, SliceDialogDistancesStylesAndRefusals) {
  Document *doc = ShowGridWithSlice(false, false);
  Scene *scene = doc->GetCurrent();
  const double a = scene->phases_[0]->cell_.c2o_(0, 0);
  unsigned char mode = 0;
  RecordedMessages messages;
  Dlg2DSliceProp *dialog =
      new Dlg2DSliceProp(frame, wxID_ANY, scene, nullptr, &mode, "Create New Slice",
                         wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialogBox");
  dialog->Show();
  Pump(20);
  SaveScreenshot(dialog, "slice-dialog-create");
  // (0 0 1) of the cubic cell: |g| = 1 / a.
  EXPECT_NEAR(dialog->plane_[7], 0.5 * a, 1e-9);
  dialog->Field(Dlg2DSliceProp::ID_D)->ChangeValue("2");
  dialog->Field(Dlg2DSliceProp::ID_D)->ParseNumber();
  wxCommandEvent changed(ValueChangedEvent, Dlg2DSliceProp::ID_D);
  dialog->ProcessWindowEvent(changed);
  EXPECT_NEAR(dialog->plane_[7], 2 * a, 1e-6);
  dialog->Field(Dlg2DSliceProp::ID_ANGSTROM)->ChangeValue("3");
  dialog->Field(Dlg2DSliceProp::ID_ANGSTROM)->ParseNumber();
  wxCommandEvent changedA(ValueChangedEvent, Dlg2DSliceProp::ID_ANGSTROM);
  dialog->ProcessWindowEvent(changedA);
  EXPECT_NEAR(dialog->plane_[3], 3 / a, 1e-6);

  dialog->SetStyle(1);
  EXPECT_EQ(mode, 0x04);
  SaveScreenshot(dialog, "slice-dialog-vectors");
  // V1 and V2 as the box values would leave them: V2 = (1 0 1) is not in
  // the (0 0 1) plane.
  const float box[6] = {0, 1, 0, 1, 0, 1};
  std::copy(box, box + 6, dialog->rangeValues_);
  EXPECT_FALSE(dialog->ApplyToSlice());
  EXPECT_EQ(dialog->GetSlice(), nullptr);
  ASSERT_FALSE(RecordedMessages::errors.empty());
  EXPECT_EQ(RecordedMessages::errors.back(), "Dot product of V2 and [hkl] should be 0.\n\n");
  dialog->rangeValues_[2] = 1;  // V1 = (0 1 1)
  EXPECT_FALSE(dialog->ApplyToSlice());
  EXPECT_EQ(RecordedMessages::errors.back(), "Dot product of V1 and [hkl] should be 0.\n\n");
  const float vectors[6] = {1, 0, 0, 1, 0, 0};
  std::copy(vectors, vectors + 6, dialog->rangeValues_);
  EXPECT_FALSE(dialog->ApplyToSlice());
  EXPECT_EQ(RecordedMessages::errors.back(), "V1 and V2 should not be parallel.\n\n");
  dialog->rangeValues_[3] = 0, dialog->rangeValues_[4] = 1;
  ASSERT_TRUE(dialog->ApplyToSlice());
  Slice *made = dialog->GetSlice();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->props_->mode_, 0x04);
  EXPECT_EQ(made->props_->displayValues4_[0], 1.0f);
  EXPECT_EQ(made->hkl_[2], 1.0);
  dialog->SetStyle(2);
  EXPECT_EQ(mode, 0x08);
  dialog->SetStyle(0);
  EXPECT_EQ(mode, 0x00);
  dialog->Destroy();
  Pump(20);
}

namespace {

std::vector<std::string> VectorTexts(Dlg2DSliceProp *dialog) {
  std::vector<std::string> texts;
  for (int k = 0; k < 6; k++) texts.push_back(dialog->VectorField(k)->GetValue().ToStdString());
  return texts;
}

}  // namespace

// The vectors the dialog shows for a plane lie in it: chosen in the style
// choice, typed indices or a form opened in a vector style get a pair the
// dialog's own checks take; a pair of the user's that lies in the plane is
// kept.
TEST_F(SliceWindow, SliceDialogProposesVectorsInThePlane) {
  Document *doc = ShowGridWithSlice(false, false);
  Scene *scene = doc->GetCurrent();
  using Texts = std::vector<std::string>;
  for (int style : {1, 2}) {
    unsigned char mode = 0;
    RecordedMessages messages;
    Dlg2DSliceProp *dialog =
        new Dlg2DSliceProp(frame, wxID_ANY, scene, nullptr, &mode, "Create New Slice",
                           wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialogBox");
    dialog->Show();
    Pump(20);
    wxCommandEvent chosen(wxEVT_CHOICE, Dlg2DSliceProp::ID_STYLE);
    chosen.SetInt(style);
    dialog->StyleChoice()->SetSelection(style);
    dialog->ProcessWindowEvent(chosen);
    Pump(20);
    EXPECT_EQ(VectorTexts(dialog), (Texts{"1", "0", "0", "0", "1", "0"})) << style;
    if (style == 2) SaveScreenshot(dialog, "slice-dialog-proposed-vectors");
    // The indices typed as (1 1 1).
    for (int k = 0; k < 2; k++) {
      dialog->HklField(k)->ChangeValue("1");
      dialog->HklField(k)->ParseNumber();
      wxCommandEvent typed(ValueChangedEvent, dialog->HklField(k)->GetId());
      dialog->ProcessWindowEvent(typed);
    }
    EXPECT_EQ(VectorTexts(dialog), (Texts{"1", "-1", "0", "0", "1", "-1"})) << style;
    ASSERT_TRUE(dialog->ApplyToSlice()) << style;
    EXPECT_TRUE(RecordedMessages::errors.empty()) << style;
    EXPECT_EQ(dialog->GetSlice()->props_->boxOrVectors_[4], 1.0f);
    // The user's own pair of the (1 1 1) plane stays through a style change.
    const char *own[6] = {"2", "-2", "0", "-1", "-1", "2"};
    for (int k = 0; k < 6; k++) dialog->VectorField(k)->ChangeValue(own[k]);
    dialog->SetStyle(3 - style);
    EXPECT_EQ(VectorTexts(dialog), (Texts{"2", "-2", "0", "-1", "-1", "2"})) << style;
    EXPECT_TRUE(dialog->ApplyToSlice()) << style;
    dialog->Destroy();
    Pump(20);
  }
  // Opened in a vector style, the form starts from the proposal too.
  unsigned char mode = 0x08;
  Dlg2DSliceProp *dialog =
      new Dlg2DSliceProp(frame, wxID_ANY, scene, nullptr, &mode, "Create New Slice",
                         wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialogBox");
  EXPECT_EQ(VectorTexts(dialog), (Texts{"1", "0", "0", "0", "1", "0"}));
  EXPECT_TRUE(dialog->ApplyToSlice());
  dialog->Destroy();
  Pump(20);
}

namespace {

// Answers "Create New Slice" with a (1 0 0) plane spanned by (0 1 0) and
// (0 0 1), checking the title and that the form starts from (0 0 1).
class CreateSpannedSlice : public wxExpectModalBase<Dlg2DSliceProp, CreateSpannedSlice> {
 protected:
  int OnInvoked(Dlg2DSliceProp *dlg) const override {
    EXPECT_EQ(dlg->GetTitle(), "Create New Slice");
    EXPECT_EQ(dlg->plane_[2], 1.0);
    dlg->SetStyle(1);
    dlg->plane_[0] = 1, dlg->plane_[2] = 0, dlg->plane_[3] = 0.25;
    const float vectors[6] = {0, 1, 0, 0, 0, 1};
    std::copy(vectors, vectors + 6, dlg->rangeValues_);
    EXPECT_TRUE(dlg->ApplyToSlice());
    return wxID_OK;
  }
};

}  // namespace

// Without a slice: "Slice..." runs "Create New Slice"; the new slice takes
// the panel's display settings and contour parameters, becomes the
// canvas's slice and is generated. Width fields committed before then
// change the default style's widths.
TEST_F(SliceWindow, CreateNewSliceTakesThePanelsSettings) {
  SettingsGuard settings;
  Document *doc = ShowGridWithSlice(false, false);
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DPanel *panel = window->GetPanel();
  Type(panel, nx2DPanel::ID_L1_WIDTH, "3");
  EXPECT_EQ(defParam.styleFloats_[1], 3.0f);
  Type(panel, nx2DPanel::ID_CONTOUR_INTERVAL, "0.25");
  Check(panel, nx2DPanel::ID_CONTOURS, true);
  Choose(panel->SchemeChoice(), 4);  // grey scale
  wxCommandEvent press(wxEVT_BUTTON, nx2DPanel::ID_SLICE);
  wxTEST_DIALOG(panel->ProcessWindowEvent(press), CreateSpannedSlice());
  Scene *scene = window->GetCanvas()->GetScene();
  ASSERT_EQ(scene->slices_.size(), 1u);
  Slice *made = scene->slices_[0];
  EXPECT_EQ(window->GetCanvas()->GetSlice(), made);
  const SliceProp &p = *made->props_;
  EXPECT_EQ(p.mode_, 0x04);
  EXPECT_EQ(p.contourFlags_, 0x20 | 0x40 | 0x10);
  EXPECT_EQ(p.contourStep_, 0.25f);
  EXPECT_EQ(p.displayValues3_[1], 3.0f);
  EXPECT_EQ(window->GetCanvas()->TextureIndex(), 2);
  // (1 0 0) spanned by b and c: 10 x 10 steps; the data are constant along
  // the plane at x = 0.75 (D = 0.25 beyond the centre of projection 0.5).
  EXPECT_EQ(p.stepsV1_, 10);
  EXPECT_EQ(made->sectionValues_.size(), 121u);
  EXPECT_EQ(panel->InfoText(0), "Miller indices: (1 0 0)");
  SaveScreenshot(window, "slice-created");
  Close(window);
}

// "Absolute values" on data without positive values mirrors the
// saturation range each time it is switched; a contour field committed
// with the value it has does not regenerate the slice.
TEST_F(SliceWindow, AbsoluteValuesMirrorNegativeDataAndUnchangedFieldsKeepTheSlice) {
  Document *doc = ShowGridWithSlice(true);
  Scene *scene = doc->GetCurrent();
  VolData *vd = scene->phases_[0]->volData_.get();
  for (float &v : vd->data_) v = -v;
  check_isolevel(scene->phases_, *scene);
  ASSERT_EQ(scene->isoSignMode_, 2);
  scene->style_.sectionLevels_[1] = -0.55f;
  scene->style_.sectionLevels_[2] = -0.05f;
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DPanel *panel = window->GetPanel();
  Type(panel, nx2DPanel::ID_SAT_MIN, "-0.55");
  Type(panel, nx2DPanel::ID_SAT_MAX, "-0.05");
  const float minPercent = panel->satMinPercent_, maxPercent = panel->satMaxPercent_;
  Check(panel, nx2DPanel::ID_ABSOLUTE, true);
  EXPECT_FLOAT_EQ(panel->satMin_, 0.05f);
  EXPECT_FLOAT_EQ(panel->satMax_, 0.55f);
  EXPECT_NEAR(panel->satMinPercent_, 100.0f - minPercent, 1e-4);
  EXPECT_NEAR(panel->satMaxPercent_, 100.0f - maxPercent, 1e-4);
  Check(panel, nx2DPanel::ID_ABSOLUTE, false);
  EXPECT_FLOAT_EQ(panel->satMin_, -0.55f);
  EXPECT_FLOAT_EQ(panel->satMax_, -0.05f);

  Check(panel, nx2DPanel::ID_CONTOURS, true);
  Slice *slice = window->GetCanvas()->GetSlice();
  ASSERT_FALSE(slice->contourLines_.empty());
  slice->contourLines_[0].push_back(std::vector<float>{9, 9, 9, 9, 9, 9});  // a marker
  const size_t marked = slice->contourLines_[0].size();
  Type(panel, nx2DPanel::ID_CONTOUR_INTERVAL, "0.1");  // as it is
  EXPECT_EQ(slice->contourLines_[0].size(), marked);
  Type(panel, nx2DPanel::ID_CONTOUR_MIN, "-0.5");
  EXPECT_NE(slice->contourLines_.size() > 0 ? slice->contourLines_[0].size() : 0, marked);
  Close(window);
}

// The best plane through atoms at (1 0 0), (0 1 0), (0 0 1) and (0.5 0.5 0)
// of rock salt is (1 1 1) at D = 1; in the two-vector style V1 and V2 come
// out perpendicular to it. Without a selection the warning is shown. The
// current orientation of an unturned view is the plane (0 0 1).
TEST_F(SliceWindow, BestPlaneAndCurrentOrientation) {
  Document *doc = ShowGridWithSlice(false, false);
  Scene *scene = doc->GetCurrent();
  unsigned char mode = 0x04;
  RecordedMessages messages;
  Dlg2DSliceProp *dialog =
      new Dlg2DSliceProp(frame, wxID_ANY, scene, nullptr, &mode, "Create New Slice",
                         wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialogBox");
  EXPECT_EQ(dialog->BestPlane(), 0);
  ASSERT_FALSE(RecordedMessages::dialogs.empty());
  EXPECT_EQ(RecordedMessages::dialogs.back(),
            "Warning|Please select more than three atoms before using this function!");

  Crystal &phase = *scene->phases_[0];
  int found = 0;
  const float wanted[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0}};
  for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
    Vector3F f;
    phase.getFractionalCoodinate(*phase.atoms_[i], f);
    for (const auto &p : wanted)
      if (std::fabs(f.xyz_[0] - p[0]) < 1e-4f && std::fabs(f.xyz_[1] - p[1]) < 1e-4f &&
          std::fabs(f.xyz_[2] - p[2]) < 1e-4f) {
        phase.atoms_[i]->flags_ |= XAtom::SELECTED | XAtom::SHOWN;
        found++;
      }
  }
  ASSERT_EQ(found, 4);
  EXPECT_GE(dialog->BestPlane(), 3);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(dialog->plane_[k], 1.0, 1e-6) << k;
  EXPECT_NEAR(dialog->plane_[3], 1.0, 1e-6);
  double v1[3], v2[3];
  for (int k = 0; k < 3; k++) {
    v1[k] = dialog->VectorField(k)->ParseNumber();
    v2[k] = dialog->VectorField(3 + k)->ParseNumber();
  }
  EXPECT_NEAR(v1[0] + v1[1] + v1[2], 0.0, 1e-5);
  EXPECT_NEAR(v2[0] + v2[1] + v2[2], 0.0, 1e-5);
  EXPECT_TRUE(dialog->ApplyToSlice());

  scene->view_.Initialize();
  dialog->CurrentOrientation();
  EXPECT_NEAR(dialog->plane_[0], 0.0, 1e-9);
  EXPECT_NEAR(dialog->plane_[1], 0.0, 1e-9);
  EXPECT_NEAR(dialog->plane_[2], 1.0, 1e-9);

  // A hexagonal cell looked at along Cartesian x: the plane perpendicular
  // to the view is (2 -1 0) (indices C^T n), not (1 0 0) (C n).
  const float hexagonal[6] = {4, 4, 6, 90, 90, 120};
  phase.cell_.SetC2Ortho(hexagonal);
  phase.cell_.o2c_ = phase.cell_.c2o_;
  phase.cell_.o2c_.Inverse();
  scene->view_.Initialize();
  scene->view_.RotateY(-kPi / 2);  // row 2, the direction to the viewer, is x
  dialog->CurrentOrientation();
  EXPECT_NEAR(dialog->plane_[0], 2.0 / std::sqrt(5.0), 1e-6);
  EXPECT_NEAR(dialog->plane_[1], -1.0 / std::sqrt(5.0), 1e-6);
  EXPECT_NEAR(dialog->plane_[2], 0.0, 1e-6);
  dialog->Destroy();
  Pump(20);
}

// The colour buttons write the slice's colours, or without a slice the
// default style's 2D colours; the background also becomes the clear colour.
TEST_F(SliceWindow, ColourButtonsWriteTheSliceOrTheDefaultStyle) {
  SettingsGuard settings;
  ColourAsker saved = ColourChooserAsker();
  ColourChooserAsker() = [](wxWindow *, const wxColour &) { return wxColour(10, 20, 30); };
  for (bool withSlice : {true, false}) {
    Document *doc = ShowGridWithSlice(false, withSlice);
    nx2DWindow *window = Open(doc);
    ASSERT_NE(window, nullptr);
    nx2DPanel *panel = window->GetPanel();
    for (int id : {nx2DPanel::ID_BACKGROUND, nx2DPanel::ID_L2_COLOUR}) {
      wxWindow *button = panel->FindWindow(id);
      ASSERT_NE(button, nullptr);
      wxCommandEvent press(wxEVT_BUTTON, id);
      press.SetEventObject(button);
      button->ProcessWindowEvent(press);
    }
    const unsigned char *background =
        withSlice ? window->GetCanvas()->GetProp()->colours_ : defParam.styleColours_[0];
    const unsigned char *l2 =
        withSlice ? window->GetCanvas()->GetProp()->colours_ + 9 : defParam.styleColours_[3];
    EXPECT_EQ(background[0], 10);
    EXPECT_EQ(background[2], 30);
    EXPECT_EQ(l2[1], 20);
    ASSERT_TRUE(window->GetCanvas()->MakeCurrent());
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_NEAR(clear[0], 10 / 255.0, 1e-3);
    Close(window);
  }
  ColourChooserAsker() = saved;
}

// Every paint leaves a finished drawing to the idle pass, which runs only
// once the left button is up; with anti-aliasing the five jittered passes
// keep the flat colours of the map where nothing changes nearby.
TEST_F(SliceWindow, IdlePassAfterPaintAndAntiAliasing) {
  Document *doc = ShowGridWithSlice();
  nx2DWindow *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nx2DCanvas *canvas = window->GetCanvas();
  canvas->buttonHeld_ = true;
  canvas->Refresh(false);
  EXPECT_TRUE(PumpUntil([canvas] { return canvas->needsRedraw_; }));
  Pump(50);
  EXPECT_TRUE(canvas->needsRedraw_);  // held: no idle drawing
  canvas->buttonHeld_ = false;
  canvas->Refresh(false);
  EXPECT_TRUE(PumpUntil([canvas] { return !canvas->needsRedraw_; }));

  const int W = canvas->ViewWidth(), H = canvas->ViewHeight();
  canvas->antialias_ = false;
  std::vector<unsigned char> plain = Picture(canvas);
  canvas->antialias_ = true;
  std::vector<unsigned char> smooth = Picture(canvas);
  const double centre = W / 2.0 + 20.0, half = W / (2.0 * std::sqrt(2.0));
  const int px = (int)std::lround(centre + (0.3 - 0.25) / 0.25 * half);
  EXPECT_LE(Difference(Pixel(plain, W, px, H / 2), Pixel(smooth, W, px, H / 2)), 8);
  canvas->antialias_ = false;
  Close(window);
}
