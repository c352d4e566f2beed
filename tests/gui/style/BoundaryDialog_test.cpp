// The "Boundary" dialog in a real main window: the drawing range of rock
// salt enlarged to two cells along each axis holds eight times the atoms of
// one cell (counted half-open) plus the atoms on the far faces, reversed
// ranges are put in order, edits of each phase stay in the dialog's copy
// until Apply, and the best-plane button's messages.
#include <gtest/gtest.h>

#include <string>

#include <wx/uiaction.h>

#include "GuiTest.h"
#include "ToolDialogTest.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/style/DlgBoundary.h"
#include "gui/common/Events.h"
#include "gui/tables/nxDataViewHKLEditor.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

class BoundaryDialog : public ToolDialogTest {
 protected:
  DlgBoundary *OpenBoundary() { return OpenTool<DlgBoundary>(DlgBoundary::kKind, "Boundary"); }
  // Atoms of the phase whose fractional coordinates lie in [lo, hi) along
  // every axis, or in [lo, hi] when `closed` (the bond search adds atoms
  // beyond the range, which neither counts).
  static unsigned long CountWithin(Crystal &phase, float lo, float hi, bool closed = false) {
    unsigned long n = 0;
    for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
      Vector3F f;
      phase.getFractionalCoodinate(*phase.atoms_[i], f);
      bool in = true;
      for (int k = 0; k < 3; k++) in = in && f.xyz_[k] > lo - 1e-4f && f.xyz_[k] < hi + (closed ? 1e-4f : -1e-4f);
      n += in;
    }
    return n;
  }
};

TEST_F(BoundaryDialog, TwoCellsAlongEachAxisHoldEightTimesTheAtoms) {
  ASSERT_TRUE(Open(kRockSalt));
  DlgBoundary *dialog = OpenBoundary();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Boundary - NaCl.cif");
  Crystal *phase = scene()->phases_[0];
  // One cell of rock salt: the 3 x 3 x 3 points of the half-cell grid
  // (14 Na, 13 Cl), 8 of them in the half-open cell.
  ASSERT_EQ(CountWithin(*phase, 0.0f, 1.0f, true), 27u);
  const unsigned long one = CountWithin(*phase, 0.0f, 1.0f);
  EXPECT_EQ(one, 8u);
  SaveScreenshot(dialog, "Boundary_dialog");

  for (int k : {1, 3, 5}) Type(dialog->GetRangeField(k), "2");
  const int before = doc()->MaxUndoLevel();
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(doc()->MaxUndoLevel(), before + 1);
  phase = scene()->phases_[0];
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(phase->range_[k], k % 2 ? 2.0f : 0.0f) << k;
  EXPECT_EQ(CountWithin(*phase, 0.0f, 2.0f), 8 * one);
  // Plus the atoms on the far faces: 5 x 5 x 5 points.
  EXPECT_EQ(CountWithin(*phase, 0.0f, 2.0f, true), 125u);

  // Apply again without a change: another rebuild and undo entry.
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(doc()->MaxUndoLevel(), before + 2);
  // Cancel keeps what was applied.
  Click(dialog, wxID_CANCEL);
  Pump(20);
  EXPECT_EQ(doc()->dialogs_[DlgBoundary::kKind], nullptr);
  EXPECT_EQ(CountWithin(*scene()->phases_[0], 0.0f, 2.0f, true), 125u);
}

TEST_F(BoundaryDialog, ReversedRangesArePutInOrder) {
  ASSERT_TRUE(Open(kRockSalt));
  DlgBoundary *dialog = OpenBoundary();
  ASSERT_NE(dialog, nullptr);
  const struct {
    int field;           // 0 x min .. 5 z max
    const char *typed;
    float min, max;      // the pair afterwards
  } cases[] = {
      {1, "-0.5", 0.0f, 0.0f},  // x max below x min goes back to x min
      {1, "1", 0.0f, 1.0f},
      {0, "2", 1.0f, 1.0f},     // x min above x max goes back to x max
      {0, "0", 0.0f, 1.0f},
      {3, "0", 0.0f, 0.0f},     // equal values are kept
      {4, "0.5", 0.5f, 1.0f},
      {5, "0.25", 0.5f, 0.5f},
  };
  for (const auto &c : cases) {
    Type(dialog->GetRangeField(c.field), c.typed);
    const int lo = 2 * (c.field / 2);
    EXPECT_FLOAT_EQ(dialog->GetRange()[lo], c.min) << c.field << " " << c.typed;
    EXPECT_FLOAT_EQ(dialog->GetRange()[lo + 1], c.max) << c.field << " " << c.typed;
    // The working phase follows at once; the document does not.
    EXPECT_FLOAT_EQ(dialog->GetWorkingScene()->phases_[0]->range_[lo + 1], c.max);
  }
  EXPECT_FLOAT_EQ(scene()->phases_[0]->range_[1], 1.0f);
  EXPECT_FLOAT_EQ(scene()->phases_[0]->range_[4], 0.0f);
}

// Real typing and Enter through the X server: Enter commits a range field
// at once, as in the other numeric fields, so the rule that keeps the
// minimum below the maximum applies without the user leaving by Tab.
TEST_F(BoundaryDialog, EnterInARangeFieldCommitsIt) {
  ASSERT_TRUE(Open(kRockSalt));
  DlgBoundary *dialog = OpenBoundary();
  ASSERT_NE(dialog, nullptr);
  dialog->Raise();
  Pump(200);
  const struct {
    int field;
    const char *typed;
    float min, max;
  } cases[] = {
      {0, "2", 1.0f, 1.0f},    // x min above x max goes back to x max
      {3, "-1", 0.0f, 0.0f},   // y max below y min goes back to y min
      {5, "0.5", 0.0f, 0.5f},  // z max within the range is taken
  };
  wxUIActionSimulator sim;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    nxTextCtrl *field = dialog->GetRangeField(c.field);
    sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(8, 8));
    sim.MouseClick();
    if (!PumpUntil([&] { return wxWindow::FindFocus() == field; }, 500)) field->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; }));
    field->SelectAll();
    sim.Text(c.typed);
    ASSERT_TRUE(PumpUntil([&] { return field->GetValue() == c.typed; }));
    sim.Char(WXK_RETURN);
    const int lo = 2 * (c.field / 2);
    PumpUntil([&] { return dialog->GetWorkingScene()->phases_[0]->range_[lo + 1] == c.max &&
                           dialog->GetWorkingScene()->phases_[0]->range_[lo] == c.min; },
              2000);
    EXPECT_FLOAT_EQ(dialog->GetRange()[lo], c.min);
    EXPECT_FLOAT_EQ(dialog->GetRange()[lo + 1], c.max);
    EXPECT_EQ(field->GetValue(), wxString::Format("%g", c.field % 2 ? c.max : c.min));
    // The working phase has it at once.
    EXPECT_FLOAT_EQ(dialog->GetWorkingScene()->phases_[0]->range_[lo], c.min);
    EXPECT_FLOAT_EQ(dialog->GetWorkingScene()->phases_[0]->range_[lo + 1], c.max);
  }
  SaveScreenshot(dialog, "Boundary_dialog_after_enter");
}

TEST_F(BoundaryDialog, EachPhaseKeepsItsRangeAndCutoffPlanesUntilApply) {
  ASSERT_TRUE(Open(kRockSalt));
  // A second phase, as another window adds one.
  Scene *s = scene();
  s->phases_.add(s->phases_[0]->Clone(~0u));
  DlgBoundary *dialog = OpenBoundary();
  ASSERT_NE(dialog, nullptr);
  nxLayerCombo *selector = dialog->GetPhaseSelector();
  auto choose = [&](int i) {
    selector->SetLayer(i);
    wxCommandEvent event(LayerChangedEvent, 0);
    event.SetEventObject(selector);
    dialog->GetEventHandler()->ProcessEvent(event);
  };
  choose(1);
  Type(dialog->GetRangeField(5), "3");
  nxDataViewHKLEditor *editor = dialog->GetEditor();
  wxCommandEvent click(wxEVT_BUTTON);
  editor->AddItem(click);  // a cutoff plane for phase 2
  ASSERT_EQ(editor->GetObjects()->size(), 1u);
  EXPECT_FALSE(static_cast<HKLPlane *>((*editor->GetObjects())[0])->flags_ & HKLPlane::EQUIVALENTS);
  choose(0);
  EXPECT_FLOAT_EQ(dialog->GetRange()[5], 1.0f);
  EXPECT_EQ(editor->GetObjects()->size(), 0u);
  choose(1);
  EXPECT_FLOAT_EQ(dialog->GetRange()[5], 3.0f);
  EXPECT_EQ(editor->GetObjects()->size(), 1u);
  EXPECT_TRUE(scene()->phases_[1]->cutPlanes_.empty());

  Click(dialog, wxID_OK);
  Pump(20);
  EXPECT_EQ(doc()->dialogs_[DlgBoundary::kKind], nullptr);
  EXPECT_FLOAT_EQ(scene()->phases_[1]->range_[5], 3.0f);
  EXPECT_FLOAT_EQ(scene()->phases_[0]->range_[5], 1.0f);
  EXPECT_EQ(scene()->phases_[1]->cutPlanes_.size(), 1u);
}

TEST_F(BoundaryDialog, BestPlaneWithoutSelectedAtomsOnlyWarns) {
  ASSERT_TRUE(Open(kRockSalt));
  DlgBoundary *dialog = OpenBoundary();
  ASSERT_NE(dialog, nullptr);
  wxCommandEvent click(wxEVT_BUTTON);
  dialog->GetEditor()->AddItem(click);
  const double before = static_cast<HKLPlane *>((*dialog->GetEditor()->GetObjects())[0])->hkl_[0];
  Click(dialog, nxDataViewHKLEditor::ID_BEST_PLANE);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "Warning\n\nPlease select more than three atoms before using this function!");
  EXPECT_EQ(static_cast<HKLPlane *>((*dialog->GetEditor()->GetObjects())[0])->hkl_[0], before);
}

}  // namespace

namespace {

TEST_F(BoundaryDialog, ActivationBringsItsDocumentOnDisplay) {
  ASSERT_TRUE(Open(kRockSalt));
  Document *first = doc();
  DlgBoundary *dialog = OpenBoundary();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Open(kRockSalt));
  ASSERT_NE(doc(), first);
  wxActivateEvent active(wxEVT_ACTIVATE, true, dialog->GetId());
  active.SetEventObject(dialog);
  dialog->GetEventHandler()->ProcessEvent(active);
  EXPECT_TRUE(PumpUntil([&] { return doc() == first; }, 2000));
}

}  // namespace
