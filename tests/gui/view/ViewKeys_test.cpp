// The 3D view's keys and its animated rotation: each key of the table
// changes the view matrix, the zoom and pan, the tool, the model style, the
// hidden objects or the tab as it says; the timer turns the model about the
// chosen axis, and the full-quality picture returns once it stops.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <set>
#include <vector>

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "AxisTurn.h"
#include "CrystalToolTest.h"
#include "GuiTest.h"
#include "MainFrameTest.h"
#include "base/Vec3.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SidePanel.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

namespace {

class ViewKeys : public MainFrameTest {
 protected:
  ViewKeys() : MainFrameTest(wxSize(900, 700)) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    panel = static_cast<SidePanel *>(frame->GetParts()->sidePanel);
    status_ = std::make_unique<RecordedStatus>();
    savedStep_ = defParam.animationStep_;
    savedInterval_ = defParam.animationInterval_;
  }
  void TearDown() override {
    canvas->timer_.Stop();
    canvas->SelectTool(0);
    status_.reset();
    defParam.animationStep_ = savedStep_;
    defParam.animationInterval_ = savedInterval_;
    MainFrameTest::TearDown();
  }

  // Sends one key press; returns whether the view let it go on.
  bool Key(int code, bool shift = false, bool ctrl = false, bool alt = false) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.SetEventObject(canvas);
    e.m_keyCode = code;
    e.m_shiftDown = shift;
    e.m_controlDown = ctrl;
    e.m_altDown = alt;
    canvas->GetEventHandler()->ProcessEvent(e);
    return e.GetSkipped();
  }
  Scene *Current() { return canvas->GetCurrentScene(); }
  // The selection of one of the panel's selectors (a radio box or a list).
  int Selection(int id) {
    wxWindow *w = panel->FindWindow(id);
    if (wxRadioBox *r = dynamic_cast<wxRadioBox *>(w)) return r->GetSelection();
    if (wxChoice *c = dynamic_cast<wxChoice *>(w)) return c->GetSelection();
    ADD_FAILURE() << "no selector " << id;
    return -1;
  }
  // Chooses entry `selection` of a selector as a click does.
  void Choose(int id, int selection) {
    wxWindow *w = panel->FindWindow(id);
    wxEventType type = wxEVT_CHOICE;
    if (wxRadioBox *r = dynamic_cast<wxRadioBox *>(w)) {
      r->SetSelection(selection);
      type = wxEVT_RADIOBOX;
    } else if (wxChoice *c = dynamic_cast<wxChoice *>(w)) {
      c->SetSelection(selection);
    }
    wxCommandEvent e(type, id);
    e.SetInt(selection);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
  void ExpectView(const Matrix4D &want, const char *what) {
    for (int k = 0; k < 16; k++) EXPECT_NEAR(Current()->view_.m[k], want.m[k], 1e-9) << what << k;
  }

  SidePanel *panel = nullptr;

 private:
  std::unique_ptr<RecordedStatus> status_;
  float savedStep_ = 0.0f;
  int savedInterval_ = 0;
};

}  // namespace

TEST_F(ViewKeys, ArrowKeysTurnAndMoveTheView) {
  ShowRockSalt(1);
  canvas->rotationStep_ = 5.0f;
  canvas->translationStep_ = 10.0f;
  const double s = 5.0 * kDegToRad;
  const float move = static_cast<float>(2.0 * 10.0 / canvas->width_);
  const struct {
    int key;
    bool shift, ctrl, alt;
    int axis;  // 0 x, 1 y, 2 z, 3 translate x, 4 translate y
    double amount;
  } cases[] = {
      {WXK_UP, false, false, false, 0, -s},        {WXK_DOWN, false, false, false, 0, s},
      {WXK_RIGHT, false, false, false, 1, s},      {WXK_LEFT, false, false, false, 1, -s},
      {WXK_UP, false, true, false, 2, s},          {WXK_DOWN, false, true, false, 2, -s},
      {WXK_RIGHT, false, true, false, 1, s},       // Left and Right ignore Ctrl
      {WXK_RIGHT, true, false, false, 1, s / 10},  // Shift: a tenth of the step
      {WXK_UP, false, true, true, 4, move},        // Alt wins over Ctrl
      {WXK_DOWN, false, false, true, 4, -move},    {WXK_RIGHT, false, false, true, 3, move},
      {WXK_LEFT, false, false, true, 3, -move},
  };
  for (const auto &c : cases) {
    Scene *scene = Current();
    Matrix4D want = scene->view_;
    float t[2] = {scene->translation_[0], scene->translation_[1]};
    switch (c.axis) {
      case 0:
      case 1:
      case 2: want = AxisTurned(want, c.axis, c.amount); break;
      case 3: t[0] += static_cast<float>(c.amount); break;
      default: t[1] += static_cast<float>(c.amount); break;
    }
    EXPECT_FALSE(Key(c.key, c.shift, c.ctrl, c.alt)) << c.key;
    ExpectView(want, "arrow ");
    EXPECT_FLOAT_EQ(scene->translation_[0], t[0]) << c.key;
    EXPECT_FLOAT_EQ(scene->translation_[1], t[1]) << c.key;
  }
}

TEST_F(ViewKeys, LetterKeysChooseToolsAndAxes) {
  Document *doc = ShowRockSalt(1);
  wxToolBar *tools = panel->GetToolBar();
  const struct {
    int key, tool, axis;
  } cases[] = {{'x', 0, 1}, {'Y', 0, 2}, {'z', 0, 3}, {'r', 0, 0}, {'s', 1, -1}, {'T', 2, -1},
               {'m', 3, -1}, {'D', 4, -1}, {'a', 5, -1}, {'R', 0, 0}};
  for (const auto &c : cases) {
    canvas->rotationAxis_[0] = -1.0f;
    canvas->rotationAxis_[1] = 0.5f;
    EXPECT_FALSE(Key(c.key)) << char(c.key);
    EXPECT_EQ(canvas->toolMode_, c.tool) << char(c.key);
    EXPECT_TRUE(tools->GetToolState(SidePanel::ID_TOOL_FIRST + c.tool)) << char(c.key);
    if (c.axis < 0) continue;
    EXPECT_EQ(canvas->axisChoice_, c.axis) << char(c.key);
    EXPECT_EQ(Selection(SidePanel::ID_AXIS_CHOICE), c.axis) << char(c.key);
    EXPECT_FLOAT_EQ(canvas->rotationAxis_[0], 1.0f) << char(c.key);
    EXPECT_FLOAT_EQ(canvas->rotationAxis_[1], 0.0f) << char(c.key);
  }
  // Keys outside the table go on, and without a document every key does.
  EXPECT_TRUE(Key('Q'));
  canvas->SetDocument(nullptr);
  EXPECT_TRUE(Key('s'));
  EXPECT_TRUE(Key(WXK_UP));
  canvas->SetDocument(doc);
}

TEST_F(ViewKeys, ZoomFitStyleAndHidingKeys) {
  Document *doc = ShowRockSalt(1);
  Scene *scene = Current();
  canvas->magnificationStep_ = 10.0f;
  scene->zoom_ = 2.0f;
  scene->translation_[0] = 0.25f;
  scene->translation_[1] = -0.5f;
  Key('+');
  EXPECT_FLOAT_EQ(scene->zoom_, 2.2f);
  EXPECT_FLOAT_EQ(scene->translation_[0], 0.275f);
  Key('-');
  EXPECT_NEAR(scene->zoom_, 2.0f, 1e-6);
  EXPECT_NEAR(scene->translation_[1], -0.5f, 1e-6);
  const Matrix4D turned = scene->view_;
  Key('f');
  // Fitted whatever zoom and pan came before.
  const float fitted[3] = {scene->zoom_, scene->translation_[0], scene->translation_[1]};
  EXPECT_GT(fitted[0], 0.0f);
  scene->zoom_ = 3.0f;
  scene->translation_[0] = 0.5f;
  Key('F');
  EXPECT_FLOAT_EQ(scene->zoom_, fitted[0]);
  EXPECT_FLOAT_EQ(scene->translation_[0], fitted[1]);
  EXPECT_FLOAT_EQ(scene->translation_[1], fitted[2]);
  ExpectView(turned, "fit keeps the rotation ");

  // Space steps through the five models and back to the first; the side
  // panel's selector follows.
  scene->style_.modelKind_ = 0;
  for (int want : {1, 2, 3, 4, 0}) {
    Key(WXK_SPACE);
    EXPECT_EQ(Current()->style_.modelKind_, want);
    EXPECT_EQ(Selection(SidePanel::ID_MODEL_STYLE), want);
  }

  // Delete hides the selected atoms (one undo step), Esc shows them again
  // (another); with nothing to change neither records a step.
  Crystal &phase = *Current()->phases_[0];
  const int start = doc->MaxUndoLevel();
  Key(WXK_ESCAPE);
  Key(WXK_DELETE);
  EXPECT_EQ(doc->MaxUndoLevel(), start);
  phase.atoms_[0]->flags_ |= XAtom::SELECTED;
  Key(WXK_DELETE);
  EXPECT_EQ(doc->MaxUndoLevel(), start + 1);
  EXPECT_FALSE(Current()->phases_[0]->atoms_[0]->flags_ & XAtom::SHOWN);
  Key(WXK_ESCAPE);
  EXPECT_EQ(doc->MaxUndoLevel(), start + 2);
  EXPECT_TRUE(Current()->phases_[0]->atoms_[0]->flags_ & XAtom::SHOWN);
}

// Keys held with Ctrl or Alt belong to the menus, but for the arrows and
// Ctrl+Tab: the view's own letters, "+", "-", F and space pass them on.
TEST_F(ViewKeys, CtrlAndAltLeaveEveryKeyButArrowsAndTabToTheMenus) {
  ShowRockSalt(1);
  Scene *scene = Current();
  canvas->SelectTool(2);
  const float zoom = scene->zoom_;
  const int style = scene->style_.modelKind_;
  const struct {
    int key;
    bool shift, ctrl, alt;
  } cases[] = {{'S', false, true, false}, {'s', true, true, false}, {'A', true, true, false},
               {'a', false, false, true}, {'R', false, true, false}, {'D', false, true, true},
               {'+', false, true, false}, {'-', false, true, false}, {WXK_NUMPAD_ADD, false, true, false},
               {'F', false, true, false}, {'F', false, false, true}, {WXK_SPACE, false, true, false}};
  for (const auto &c : cases) {
    EXPECT_TRUE(Key(c.key, c.shift, c.ctrl, c.alt)) << c.key << " ctrl " << c.ctrl;
    EXPECT_EQ(canvas->toolMode_, 2) << c.key;
    EXPECT_EQ(scene->zoom_, zoom) << c.key;
    EXPECT_EQ(scene->style_.modelKind_, style) << c.key;
  }
  // The arrows keep their Ctrl and Alt meanings.
  EXPECT_FALSE(Key(WXK_UP, false, true, false));
  EXPECT_FALSE(Key(WXK_LEFT, false, false, true));
}

namespace {

// Gives the window the keyboard and the view its focus, with the pointer
// over the view, so that the X server's keys reach it as a user's do.
void FocusView(NorixFrame *frame, nxGLCanvas *canvas) {
  frame->Raise();
  wxUIActionSimulator sim;
  const wxRect r = canvas->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  canvas->SetFocus();
  Pump(150);
}

// The simulator's modifiers for an accelerator's flags.
int Modifiers(int flags) {
  int m = 0;
  if (flags & wxACCEL_CTRL) m |= wxMOD_CONTROL;
  if (flags & wxACCEL_SHIFT) m |= wxMOD_SHIFT;
  if (flags & wxACCEL_ALT) m |= wxMOD_ALT;
  return m;
}

struct Accelerator {
  int id, flags, key;
  wxString label;
};

void CollectAccelerators(wxMenu *menu, std::vector<Accelerator> &out) {
  for (wxMenuItem *item : menu->GetMenuItems()) {
    if (item->IsSubMenu()) {
      CollectAccelerators(item->GetSubMenu(), out);
      continue;
    }
    wxAcceleratorEntry *accel = item->GetAccel();
    if (!accel) continue;
    if (item->IsEnabled())
      out.push_back(Accelerator{item->GetId(), accel->GetFlags(), accel->GetKeyCode(),
                                item->GetItemLabelText()});
    delete accel;
  }
}

}  // namespace

// Every menu accelerator reaches its menu command through the X server
// while the 3D view has the focus; the view neither eats it nor acts on it.
TEST_F(ViewKeys, EveryMenuAcceleratorWorksWithTheFocusInTheView) {
  ShowRockSalt(1);
  canvas->SelectTool(2);
  std::vector<Accelerator> accelerators;
  wxMenuBar *bar = frame->GetMenuBar();
  for (size_t m = 0; m < bar->GetMenuCount(); m++) CollectAccelerators(bar->GetMenu(m), accelerators);
  ASSERT_GE(accelerators.size(), 10u);
  // The commands are heard before the window's own handlers and go no
  // further: the test only wants to know that they arrive.
  std::vector<int> heard;
  auto hear = [&](wxCommandEvent &e) { heard.push_back(e.GetId()); };
  for (const Accelerator &a : accelerators) frame->Bind(wxEVT_MENU, hear, a.id);
  FocusView(frame, canvas);
  ASSERT_TRUE(canvas->HasFocus());
  std::set<int> required = {NorixFrame::ID_APPEARANCE, wxID_SAVE, wxID_SAVEAS};
  wxUIActionSimulator sim;
  const float zoom = Current()->zoom_;
  for (const Accelerator &a : accelerators) {
    heard.clear();
    int key = a.key, mods = Modifiers(a.flags);
    // "+" is Shift+= on the US keyboard of the test display.
    if (key == '+') key = '=', mods |= wxMOD_SHIFT;
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    sim.Char(key, mods);
    PumpUntil([&] { return !heard.empty(); }, 1000);
    EXPECT_EQ(heard, std::vector<int>{a.id}) << a.label;
    required.erase(a.id);
    EXPECT_EQ(canvas->toolMode_, 2) << a.label;
    EXPECT_EQ(Current()->zoom_, zoom) << a.label;
    EXPECT_TRUE(canvas->HasFocus()) << a.label;
  }
  EXPECT_TRUE(required.empty()) << "the appearance, save and save-as items carry accelerators";
  for (const Accelerator &a : accelerators) frame->Unbind(wxEVT_MENU, hear, a.id);
}

// The main keyboard's "+" (Shift+= here) zooms in as the keypad's does.
TEST_F(ViewKeys, ShiftedPlusOfTheMainKeyboardZoomsIn) {
  ShowRockSalt(1);
  canvas->magnificationStep_ = 10.0f;
  FocusView(frame, canvas);
  Scene *scene = Current();
  const float zoom = scene->zoom_;
  wxUIActionSimulator sim;
  sim.Char('=', wxMOD_SHIFT);
  EXPECT_TRUE(PumpUntil([&] { return scene->zoom_ != zoom; }, 1000));
  EXPECT_FLOAT_EQ(scene->zoom_, zoom * 1.1f);
  sim.Char(WXK_NUMPAD_ADD);
  EXPECT_TRUE(PumpUntil([&] { return scene->zoom_ != zoom * 1.1f; }, 1000));
  EXPECT_NEAR(scene->zoom_, zoom * 1.21f, 1e-5);
  sim.Char('-');
  EXPECT_TRUE(PumpUntil([&] { return std::fabs(scene->zoom_ - zoom * 1.1f) < 1e-5; }, 1000));
}

// Ctrl with the keypad's "+" and "-" zooms in and out by the zoom step, as
// Ctrl with the main keyboard's keys does.
TEST_F(ViewKeys, CtrlWithTheKeypadsPlusAndMinusZooms) {
  ShowRockSalt(1);
  canvas->magnificationStep_ = 10.0f;
  Scene *scene = Current();
  const float zoom = scene->zoom_;
  wxUIActionSimulator sim;
  FocusView(frame, canvas);
  sim.Char(WXK_NUMPAD_ADD, wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil([&] { return scene->zoom_ != zoom; }, 1000));
  EXPECT_FLOAT_EQ(scene->zoom_, zoom * 1.1f);
  sim.Char(WXK_NUMPAD_SUBTRACT, wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil([&] { return std::fabs(scene->zoom_ - zoom) < 1e-5; }, 1000));
  EXPECT_NEAR(scene->zoom_, zoom, 1e-5);
}

TEST_F(ViewKeys, PolyhedralStyleWithoutBondsIsExplained) {
  ShowRockSalt(1);
  Scene *scene = Current();
  const unsigned long long bonds = scene->bondCount_;
  scene->bondCount_ = 0;
  scene->style_.modelKind_ = 1;
  RecordedStatus::last.clear();
  Key(' ');
  EXPECT_EQ(scene->style_.modelKind_, 2);
  EXPECT_EQ(RecordedStatus::last, "Bonds have to be defined to display as polyhedral model.");
  scene->bondCount_ = bonds;
}

// Each tick turns the view by the animation step about the chosen axis;
// only the sign of the axis matters for the fixed axes.
TEST_F(ViewKeys, AnimationTicksTurnAboutTheChosenAxis) {
  ShowRockSalt(1);
  defParam.animationStep_ = 2.0f;
  const double a = 2.0 * kDegToRad;
  const struct {
    int choice;
    float axis[3];
    int matrixAxis;  // 0 x, 1 y, 2 z, 3 free
    double angle;
  } cases[] = {{1, {1, 0, 0}, 0, a},    {1, {-1, 0, 0}, 0, -a}, {2, {1, 0, 0}, 1, -a},
               {3, {-1, 0, 0}, 2, a},   {0, {0, 1, 0}, 3, a}};
  canvas->rotationKind_ = 1;
  for (const auto &c : cases) {
    canvas->axisChoice_ = c.choice;
    for (int k = 0; k < 3; k++) canvas->rotationAxis_[k] = c.axis[k];
    Matrix4D want = Current()->view_;
    switch (c.matrixAxis) {
      case 0: want.RotateX(c.angle); break;
      case 1: want.RotateY(c.angle); break;
      case 2: want.RotateZ(c.angle); break;
      default: want.Rotate(c.angle, c.axis[0], c.axis[1], c.axis[2]); break;
    }
    const int ticks = nxGLCanvas::tickCount_;
    canvas->timer_.Notify();
    ExpectView(want, "tick ");
    EXPECT_EQ(nxGLCanvas::tickCount_, ticks + 1);
  }
  // Without a document the ticks do nothing and are not counted.
  Document *doc = canvas->GetDocument();
  canvas->SetDocument(nullptr);
  const int ticks = nxGLCanvas::tickCount_;
  canvas->timer_.Notify();
  EXPECT_EQ(nxGLCanvas::tickCount_, ticks);
  canvas->SetDocument(doc);
}

// In random rotation the axis drifts by the small turn on every tick and
// is made a unit vector again only when the turn is replaced (after 500
// ticks).
TEST_F(ViewKeys, RandomAxisIsRenormalisedOnlyWhenTheTurnIsReplaced) {
  ShowRockSalt(1);
  canvas->rotationKind_ = 3;
  canvas->rotationAxis_[0] = 2.0f;
  canvas->rotationAxis_[1] = 0.0f;
  canvas->rotationAxis_[2] = 0.0f;
  nxGLCanvas::tickCount_ = 1;
  canvas->timer_.Notify();
  auto length = [this] {
    const float *v = canvas->rotationAxis_;
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  };
  EXPECT_NEAR(length(), 2.0f, 1e-5);  // turned, not normalised
  nxGLCanvas::tickCount_ = 501;
  canvas->timer_.Notify();
  EXPECT_NEAR(length(), 1.0f, 1e-5);
  EXPECT_EQ(nxGLCanvas::tickCount_, 1);
}

// While the animation runs every paint is the quick picture; once it stops
// the full-quality pass is drawn again.
TEST_F(ViewKeys, FullQualityPassReturnsWhenTheAnimationStops) {
  ShowRockSalt(1);
  defParam.animationInterval_ = 20;
  defParam.animationStep_ = 3.0f;
  auto choose = [&](int selection) { Choose(SidePanel::ID_DRAG_ANIMATION, selection); };
  const Matrix4D start = Current()->view_;
  choose(1);  // Animation, with the kind "Click"
  ASSERT_TRUE(canvas->timer_.IsRunning());
  const int ticks = nxGLCanvas::tickCount_;
  ASSERT_TRUE(PumpUntil([&] { return nxGLCanvas::tickCount_ >= ticks + 3; }, 3000));
  EXPECT_EQ(canvas->fullPassPending_, 1) << "no full pass while the model turns";
  bool turned = false;
  for (int k = 0; k < 16; k++) turned = turned || Current()->view_.m[k] != start.m[k];
  EXPECT_TRUE(turned);
  choose(0);  // Drag
  EXPECT_FALSE(canvas->timer_.IsRunning());
  EXPECT_TRUE(PumpUntil([&] { return canvas->fullPassPending_ == 0; }, 5000));
}
