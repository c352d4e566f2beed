// The side panel of a main window: its controls and their ids, the tool
// buttons (which the window itself must never see), the rotation controls
// and the animation timer, the phase counter over a three-phase scene, the
// visibility checks and the model-style message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "CrystalToolTest.h"
#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/Document.h"
#include "core/formats/CifRead.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SidePanel.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

namespace {

class SidePanelTest : public MainFrameTest {
 protected:
  SidePanelTest() : MainFrameTest(wxSize(900, 700)) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    panel = static_cast<SidePanel *>(frame->GetParts()->sidePanel);
  }
  void TearDown() override {
    if (canvas) canvas->timer_.Stop();
    MainFrameTest::TearDown();
  }

  template <class T>
  T *Control(int id) {
    return dynamic_cast<T *>(panel->FindWindow(id));
  }
  void Click(int id, wxEventType type = wxEVT_BUTTON) {
    wxCommandEvent e(type, id);
    wxWindow *w = panel->FindWindow(id);
    e.SetEventObject(w);
    if (wxRadioBox *r = dynamic_cast<wxRadioBox *>(w)) e.SetInt(r->GetSelection());
    if (wxChoice *c = dynamic_cast<wxChoice *>(w)) e.SetInt(c->GetSelection());
    w->GetEventHandler()->ProcessEvent(e);
  }
  void Choose(int id, int selection) {
    wxWindow *w = panel->FindWindow(id);
    if (wxRadioBox *r = dynamic_cast<wxRadioBox *>(w)) {
      r->SetSelection(selection);
      Click(id, wxEVT_RADIOBOX);
    } else if (wxChoice *c = dynamic_cast<wxChoice *>(w)) {
      c->SetSelection(selection);
      Click(id, wxEVT_CHOICE);
    }
  }
  void TypePhase(const char *text) {
    wxTextCtrl *field = Control<wxTextCtrl>(SidePanel::ID_PHASE_FIELD);
    field->ChangeValue(text);
    Click(SidePanel::ID_PHASE_FIELD, wxEVT_TEXT_ENTER);
  }
  wxString Counter() { return Control<wxTextCtrl>(SidePanel::ID_PHASE_FIELD)->GetValue(); }

  // The bundled rock salt read `phases` times into one scene, built for the
  // canvas and shown in a new tab.
  Document *ShowRockSalt(int phases) { return MainFrameTest::ShowRockSalt(1, phases); }

  SidePanel *panel = nullptr;
};

}  // namespace

TEST_F(SidePanelTest, ControlsCarryTheirIdsAndTexts) {
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetName(), "layoutWindow");
  EXPECT_EQ(panel->GetParent()->GetId(), NorixFrame::ID_LEFT_PANE);

  wxToolBar *tools = panel->GetToolBar();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->GetName(), "toolbar");
  EXPECT_TRUE(tools->HasFlag(wxTB_VERTICAL));
  EXPECT_EQ(tools->GetToolsCount(), 8u);
  const char *help[8] = {"Rotate (r)",   "Select (s)", "Translate (t)", "Magnify (m)",
                         "Distance (d)", "Angle (a)",  "Dihedral angle", "Interfacial angle"};
  for (int m = 0; m < 8; m++) {
    const wxToolBarToolBase *tool = tools->FindById(SidePanel::ID_TOOL_FIRST + m);
    ASSERT_NE(tool, nullptr) << m;
    EXPECT_EQ(tool->GetKind(), wxITEM_RADIO);
    EXPECT_EQ(tool->GetShortHelp(), help[m]);
    EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
    EXPECT_EQ(tool->IsToggled(), m == 0) << m;
  }
  // The shipped pictures, not blank stand-ins.
  wxImage rotate = tools->FindById(SidePanel::ID_TOOL_FIRST)->GetNormalBitmap().ConvertToImage();
  EXPECT_EQ(rotate.GetWidth(), 26);
  EXPECT_TRUE(rotate.HasAlpha());

  wxNotebook *book = panel->GetNotebook();
  EXPECT_EQ(book->GetName(), "notebook");
  ASSERT_EQ(book->GetPageCount(), 3u);
  EXPECT_EQ(book->GetPageText(0), "Tools");
  EXPECT_EQ(book->GetPageText(1), "Style");
  EXPECT_EQ(book->GetPageText(2), "Objects");
  for (size_t k = 0; k < 3; k++) EXPECT_EQ(book->GetPage(k)->GetName(), "panel");

  const struct {
    int id;
    const char *label;
  } labelled[] = {
      {1, "Show models"},      {2, "Show dot surface"}, {3, "Show sections"},
      {4, "Show isosurfaces"}, {5, "Surface coloring"}, {6, "Show shapes"},
      {5041, "Properties..."}, {10, "Boundary..."},     {11, "Orientation..."},
      {208, "<"},              {209, ">"},
  };
  for (const auto &c : labelled) {
    wxWindow *w = panel->FindWindow(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_EQ(w->GetLabel(), c.label) << c.id;
  }
  EXPECT_EQ(Counter(), "0/0");

  // The rotation-kind choice waits hidden until "Animation" is chosen.
  wxChoice *kind = Control<wxChoice>(SidePanel::ID_ROTATION_KIND);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->GetCount(), 3u);
  EXPECT_EQ(kind->GetString(2), "Random");
  EXPECT_EQ(kind->GetSelection(), 0);
  EXPECT_FALSE(kind->IsShown());
  const struct {
    int id;
    unsigned count;
  } radios[] = {{SidePanel::ID_DRAG_ANIMATION, 2}, {SidePanel::ID_AXIS_CHOICE, 4}};
  for (const auto &r : radios) {
    wxRadioBox *box = Control<wxRadioBox>(r.id);
    ASSERT_NE(box, nullptr) << r.id;
    EXPECT_EQ(box->GetCount(), r.count);
    EXPECT_EQ(box->GetSelection(), 0);
  }
  EXPECT_EQ(Control<wxRadioBox>(SidePanel::ID_AXIS_CHOICE)->GetString(3), "Around Z axis");

  for (int page = 0; page < 3; page++) {
    book->SetSelection(page);
    Pump(50);
    SaveScreenshot(panel, "SidePanel_page_" + std::to_string(page));
  }
  // The phase row fits the pane of a first run: "<", counter and ">" in
  // that order, all inside the page.
  wxWindow *objects = book->GetPage(2);
  const wxRect previous = panel->FindWindow(SidePanel::ID_PREVIOUS_PHASE)->GetRect();
  const wxRect field = panel->FindWindow(SidePanel::ID_PHASE_FIELD)->GetRect();
  const wxRect next = panel->FindWindow(SidePanel::ID_NEXT_PHASE)->GetRect();
  EXPECT_LT(previous.GetRight(), field.GetLeft() + 1);
  EXPECT_LT(field.GetRight(), next.GetLeft() + 1);
  EXPECT_LE(next.GetRight(), objects->GetClientSize().GetWidth());
  EXPECT_LT(std::abs(next.GetTop() + next.GetHeight() / 2 - field.GetTop() - field.GetHeight() / 2),
            10);
}

// Bit 0 of the selector-form setting shows the model style as a choice
// list, bit 1 the volumetric and shape styles; otherwise radio boxes.
TEST_F(SidePanelTest, SelectorFormFollowsTheSetting) {
  const int saved = defParam.sidePanelValue_;
  const struct {
    int form;
    bool modelChoice, otherChoice;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  for (const auto &c : cases) {
    defParam.sidePanelValue_ = c.form;
    wxWindow *p = CreateSidePanel(frame, nullptr);
    auto isChoice = [&](int id) { return dynamic_cast<wxChoice *>(p->FindWindow(id)) != nullptr; };
    EXPECT_EQ(isChoice(SidePanel::ID_MODEL_STYLE), c.modelChoice) << c.form;
    EXPECT_EQ(isChoice(SidePanel::ID_VOLUMETRIC_STYLE), c.otherChoice) << c.form;
    EXPECT_EQ(isChoice(SidePanel::ID_SHAPE_STYLE), c.otherChoice) << c.form;
    // The drag and orientation selectors are always radio boxes.
    EXPECT_FALSE(isChoice(SidePanel::ID_DRAG_ANIMATION));
    EXPECT_FALSE(isChoice(SidePanel::ID_AXIS_CHOICE));
    p->Destroy();
  }
  defParam.sidePanelValue_ = saved;
}

// A tool click sets the view's tool and stops at the panel: the same ids
// are the window's rotate and fit commands.
TEST_F(SidePanelTest, ToolClicksStopAtThePanel) {
  int reachedFrame = 0;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent &) { reachedFrame++; }, 200, 207);
  // Controls that belong to the window travel up to it.
  int checksAtFrame = 0, buttonsAtFrame = 0;
  frame->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent &) { checksAtFrame++; });
  frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent &e) {
    if (e.GetId() == wxID_PROPERTIES || e.GetId() == 10 || e.GetId() == 11) buttonsAtFrame++;
  });
  for (int mode : {2, 3, 7, 0}) {
    wxCommandEvent e(wxEVT_TOOL, SidePanel::ID_TOOL_FIRST + mode);
    e.SetEventObject(panel->GetToolBar());
    panel->GetToolBar()->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(canvas->toolMode_, mode);
    EXPECT_TRUE(panel->GetToolBar()->GetToolState(SidePanel::ID_TOOL_FIRST + mode));
  }
  EXPECT_EQ(reachedFrame, 0);

  Click(SidePanel::ID_SHOW_MODELS, wxEVT_CHECKBOX);
  Click(SidePanel::ID_SHOW_SHAPES, wxEVT_CHECKBOX);
  for (int id : {5041, 10, 11}) Click(id);
  EXPECT_EQ(checksAtFrame, 2);
  EXPECT_EQ(buttonsAtFrame, 3);
}

// Choosing the select tool or a measuring tool starts from nothing
// selected (recorded for undo); rotate, translate and magnify keep the
// selection.
TEST_F(SidePanelTest, SelectAndMeasureToolsClearTheSelection) {
  Document *doc = ShowRockSalt(1);
  Scene *scene = doc->GetCurrent();
  auto selectFirstAtom = [&] { scene->phases_[0]->atoms_[0]->flags_ |= 0x2; };
  auto selected = [&] { return (scene->phases_[0]->atoms_[0]->flags_ & 0x2) != 0; };
  const struct {
    int mode;
    bool keeps;
  } cases[] = {{0, true}, {2, true}, {3, true}, {1, false}, {4, false}, {7, false}};
  for (const auto &c : cases) {
    scene = doc->GetCurrent();
    selectFirstAtom();
    const unsigned long history = doc->GetHistorySize();
    panel->SelectTool(c.mode);
    scene = doc->GetCurrent();
    EXPECT_EQ(selected(), c.keeps) << c.mode;
    EXPECT_EQ(doc->GetHistorySize(), history + (c.keeps ? 0 : 1)) << c.mode;
    // With nothing selected there is nothing to record.
    if (!c.keeps) {
      panel->SelectTool(c.mode);
      EXPECT_EQ(doc->GetHistorySize(), history + 1) << c.mode;
    }
  }
}

TEST_F(SidePanelTest, RotationModesDriveTheAnimationTimer) {
  wxRadioBox *axis = Control<wxRadioBox>(SidePanel::ID_AXIS_CHOICE);
  wxChoice *kind = Control<wxChoice>(SidePanel::ID_ROTATION_KIND);
  // "Animation" while the choice shows "Push": no timer until a drag.
  kind->SetSelection(1);
  Choose(SidePanel::ID_DRAG_ANIMATION, 1);
  EXPECT_TRUE(kind->IsShown());
  EXPECT_EQ(canvas->rotationKind_, 2);
  EXPECT_FALSE(canvas->timer_.IsRunning());

  const struct {
    int choice, kind;
    bool timer, axisEnabled;
  } cases[] = {{0, 1, true, true}, {2, 3, true, false}, {1, 2, false, true}, {2, 3, true, false}};
  for (const auto &c : cases) {
    Choose(SidePanel::ID_ROTATION_KIND, c.choice);
    EXPECT_EQ(canvas->rotationKind_, c.kind) << c.choice;
    EXPECT_EQ(canvas->timer_.IsRunning(), c.timer) << c.choice;
    EXPECT_EQ(axis->IsEnabled(), c.axisEnabled) << c.choice;
  }
  // Back to dragging: the timer stops, the orientation is free to choose.
  Choose(SidePanel::ID_DRAG_ANIMATION, 0);
  EXPECT_EQ(canvas->rotationKind_, 0);
  EXPECT_FALSE(canvas->timer_.IsRunning());
  EXPECT_TRUE(axis->IsEnabled());
  EXPECT_FALSE(kind->IsShown());

  canvas->rotationAxis_[1] = 0.5f;
  Choose(SidePanel::ID_AXIS_CHOICE, 2);
  EXPECT_EQ(canvas->axisChoice_, 2);
  EXPECT_FLOAT_EQ(canvas->rotationAxis_[0], 1.0f);
  EXPECT_FLOAT_EQ(canvas->rotationAxis_[1], 0.0f);
}

TEST_F(SidePanelTest, PhaseCounterWrapsAndRefusesBadNumbers) {
  Document *doc = ShowRockSalt(3);
  Scene *scene = doc->GetCurrent();
  ASSERT_EQ(scene->phases_.size(), 3u);
  EXPECT_EQ(Counter(), "1/3");
  Click(SidePanel::ID_PREVIOUS_PHASE);
  EXPECT_EQ(Counter(), "3/3");
  EXPECT_EQ(panel->GetCurrentPhase(), 2);
  // Only the chosen phase is shown, and the scene was built for it.
  for (int k = 0; k < 3; k++)
    EXPECT_EQ((scene->phases_[k]->displayMask_ & Crystal::SHOW_PHASE) != 0, k == 2) << k;
  EXPECT_TRUE(scene->phases_[0]->atoms_.empty() || scene->atomCount_ > 0);
  Click(SidePanel::ID_NEXT_PHASE);
  EXPECT_EQ(Counter(), "1/3");
  Click(SidePanel::ID_NEXT_PHASE);
  EXPECT_EQ(Counter(), "2/3");

  for (const char *bad : {"0", "4", "abc", "", "-1"}) {
    TypePhase(bad);
    EXPECT_EQ(Counter(), "2/3") << bad;
    EXPECT_EQ(panel->GetCurrentPhase(), 1) << bad;
  }
  TypePhase("3");
  EXPECT_EQ(Counter(), "3/3");
  EXPECT_EQ(panel->GetCurrentPhase(), 2);
  canvas->Refresh();
  Pump(100);
  SaveScreenshot(frame, "SidePanel_third_phase");

  // Another tab without a structure: the counter is empty and the phase
  // buttons do nothing.
  Document *empty = new Document(0);
  tabs->documents_.add(empty);
  tabs->AddPage(nullptr, "New", true);
  canvas->SetDocument(empty);
  EXPECT_EQ(Counter(), "0/0");
  Click(SidePanel::ID_NEXT_PHASE);
  TypePhase("2");
  EXPECT_EQ(Counter(), "0/0");
  EXPECT_EQ(panel->GetCurrentPhase(), 2);

  // Back to the structure: the counter shows its first shown phase.
  canvas->SetDocument(doc);
  EXPECT_EQ(Counter(), "3/3");
}

// A counter left at phase 3 of one document must not point past the phase
// list of a one-phase document that shows no phase.
TEST_F(SidePanelTest, CounterStaysInsideAShorterPhaseList) {
  Document *three = ShowRockSalt(3);
  TypePhase("3");
  ASSERT_EQ(panel->GetCurrentPhase(), 2);
  Document *one = ShowRockSalt(1);
  one->GetCurrent()->phases_[0]->displayMask_ &= ~Crystal::SHOW_PHASE;
  canvas->SetDocument(one);
  EXPECT_EQ(Counter(), "1/1");
  EXPECT_EQ(panel->GetCurrentPhase(), 0);
  Click(SidePanel::ID_NEXT_PHASE);
  EXPECT_EQ(Counter(), "1/1");
  (void)three;
}

TEST_F(SidePanelTest, ChecksFollowContentAndDisplayFlags) {
  const unsigned all = XStyle::ShowModel | XStyle::DotSurface | XStyle::ShowSections |
                       XStyle::ShowIsosurfaces | XStyle::ColourBySecondGrid | XStyle::ShowShape;
  const struct {
    unsigned content, display;
    bool on[6], enabled[6], model, volumetric, shape;
  } cases[] = {
      // Sites only: whatever the flags say, the volumetric and shape
      // controls are cleared and disabled.
      {0x1, all, {1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, true, false, false},
      {0x1, 0, {0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, true, false, false},
      // One data set: colouring by a second one stays disabled.
      {0x3, all, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}, true, true, false},
      // Two data sets, isosurfaces hidden: the volumetric style is off.
      {0x6, all & ~XStyle::ShowIsosurfaces, {0, 0, 1, 0, 1, 0}, {0, 0, 1, 1, 1, 0}, false, false,
       false},
      {0x8, all, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}, false, false, true},
      {0xF, all, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, true, true, true},
  };
  for (const auto &c : cases) {
    panel->UpdateObjectChecks(c.content, c.display);
    for (int k = 0; k < 6; k++) {
      wxCheckBox *box = Control<wxCheckBox>(SidePanel::ID_SHOW_MODELS + k);
      EXPECT_EQ(box->GetValue(), c.on[k]) << "content " << c.content << " check " << k + 1;
      EXPECT_EQ(box->IsEnabled(), c.enabled[k]) << "content " << c.content << " check " << k + 1;
    }
    EXPECT_EQ(panel->FindWindow(SidePanel::ID_MODEL_STYLE)->IsEnabled(), c.model) << c.content;
    EXPECT_EQ(panel->FindWindow(SidePanel::ID_VOLUMETRIC_STYLE)->IsEnabled(), c.volumetric)
        << c.content;
    EXPECT_EQ(panel->FindWindow(SidePanel::ID_SHAPE_STYLE)->IsEnabled(), c.shape) << c.content;
  }
}

TEST_F(SidePanelTest, PolyhedralStyleWithoutBondsIsExplained) {
  RecordedStatus status;
  Document *doc = ShowRockSalt(1);
  Scene *scene = doc->GetCurrent();
  const unsigned long long bonds = scene->bondCount_;
  const int model = scene->style_.modelKind_;
  RecordedStatus::last.clear();
  scene->bondCount_ = 0;
  panel->SetModelStyle(2);
  EXPECT_EQ(RecordedStatus::last, "Bonds have to be defined to display as polyhedral model.");
  RecordedStatus::last.clear();
  panel->SetModelStyle(3);
  EXPECT_EQ(RecordedStatus::last, "");
  scene->bondCount_ = bonds > 0 ? bonds : 1;
  panel->SetModelStyle(2);
  EXPECT_EQ(RecordedStatus::last, "");
  // The selector shows the style; the scene is left alone.
  wxWindow *selector = panel->FindWindow(SidePanel::ID_MODEL_STYLE);
  if (wxRadioBox *r = dynamic_cast<wxRadioBox *>(selector)) {
    EXPECT_EQ(r->GetSelection(), 2);
  }
  if (wxChoice *c = dynamic_cast<wxChoice *>(selector)) {
    EXPECT_EQ(c->GetSelection(), 2);
  }
  EXPECT_EQ(scene->style_.modelKind_, model);
  scene->bondCount_ = bonds;
}
