// The symmetry-operations dialog: the operations of rock salt in view mode
// from the main window (the list cannot change there, the Delete key
// included), the W|w and t fields, the magnetic columns, and the editing of
// a copy's operations in edit mode.
#include <gtest/gtest.h>

#include <string>

#include <wx/button.h>
#include <wx/dataview.h>

#include "GuiTest.h"
#include "base/SymOpText.h"
#include "CrystalToolTest.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "gui/tools/DlgSymmetryOP.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/tables/nxDataViewSymEditor.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

std::string Cell(nxDataViewSymEditor *editor, unsigned row, unsigned column) {
  wxVariant v;
  editor->GetModel()->GetValueByRow(v, row, column);
  return std::string(v.GetString().utf8_str());
}

void SelectRow(nxDataViewSymEditor *editor, unsigned row) {
  wxDataViewCtrl *ctrl = editor->GetCtrl();
  ctrl->Select(editor->GetModel()->GetItem(row));
  wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, ctrl, editor->GetModel()->GetItem(row));
  ctrl->ProcessWindowEvent(event);
}

void PressDeleteKey(nxDataViewSymEditor *editor) {
  wxKeyEvent key(wxEVT_CHAR);
  key.m_keyCode = WXK_DELETE;
  key.SetEventObject(editor->GetCtrl());
  editor->GetCtrl()->ProcessWindowEvent(key);
}

// Types `text` into a field and commits it as leaving the field does.
void Type(nxTextCtrl *field, const char *text) {
  field->ChangeValue(text);
  wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
  leave.SetEventObject(field);
  field->ProcessWindowEvent(leave);
}

void Press(wxButton *button) {
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
}

class SymmetryOperations : public CrystalToolTest {
 protected:
  void SetUp() override {
    CrystalToolTest::SetUp();
    if (HasFatalFailure()) return;
    Open(NORIX_SOURCE_DIR "/data/examples/NaCl.cif", "NaCl.cif");
  }
};

TEST_F(SymmetryOperations, ViewModeShowsTheOperatorsAndChangesNone) {
  Command(NorixFrame::ID_EQUIVALENT_POSITIONS);
  DlgSymmetryOP *dialog = dynamic_cast<DlgSymmetryOP *>(Doc()->dialogs_[DlgSymmetryOP::kKind]);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(dialog->GetTitle(), "Equivalent Positions - NaCl.cif");
  nxDataViewSymEditor *editor = dialog->GetEditor();
  ObjVector<MatrixD> &ops = Current()->phases_[0]->cell_.ops_;
  const unsigned long count = ops.size();
  ASSERT_EQ(count, 192u);
  EXPECT_EQ(editor->GetModel()->RowCount(), 192u);
  EXPECT_EQ(Cell(editor, 0, 0), "1");
  EXPECT_EQ(Cell(editor, 0, 1) + "," + Cell(editor, 0, 2) + "," + Cell(editor, 0, 3), "x,y,z");
  // No magnetic parts for an ordinary phase; no buttons in view mode.
  std::string shown;
  for (unsigned c = 0; c < 8; c++) shown += editor->GetCtrl()->GetColumn(c)->IsHidden() ? '0' : '1';
  EXPECT_EQ(shown, "11110000");
  EXPECT_FALSE(editor->GetTimeReversalField()->IsShown());
  EXPECT_FALSE(editor->GetNewButton()->IsShown());
  EXPECT_FALSE(editor->GetField(0, 0)->IsEditable());

  // A row's W and w in the fields. The operations with a centring
  // translation show it in w.
  for (unsigned r = 0; r < count; r++) {
    if ((*ops[r])(1, 3) != 0.5) continue;
    SelectRow(editor, r);
    EXPECT_EQ(editor->GetField(1, 3)->GetValue(), "0.500000");
    EXPECT_EQ(dialog->GetWorking()(1, 3), 0.5);
    break;
  }
  EXPECT_TRUE(editor->GetField(0, 0)->IsEnabled());

  // Neither the Delete key nor a typed value touches the phase's list.
  SelectRow(editor, 5);
  MatrixD *sixth = ops[5];
  PressDeleteKey(editor);
  Type(editor->GetField(0, 0), "7");
  wxCommandEvent empty;
  editor->DeleteSelected(empty);
  editor->ClearAll(empty);
  EXPECT_EQ(ops.size(), count);
  EXPECT_EQ(ops[5], sixth);
  EXPECT_FALSE(dialog->AddOperator("-x,-y,-z"));
  SaveScreenshot(dialog, "equivalent_positions_rock_salt");

  // A second request raises this dialog; Close ends it.
  Command(NorixFrame::ID_EQUIVALENT_POSITIONS);
  EXPECT_EQ(Doc()->dialogs_[DlgSymmetryOP::kKind], dialog);
  Press(static_cast<wxButton *>(dialog->FindWindow(wxID_CANCEL)));
  EXPECT_EQ(Doc()->dialogs_[DlgSymmetryOP::kKind], nullptr);
}

TEST_F(SymmetryOperations, EditModeChangesTheCopysOperations) {
  ObjVector<Crystal> one;
  Crystal *copy = Current()->phases_[0]->Clone(0);
  one.add(copy);
  copy->cell_.ops_.clear();
  for (const char *t : {"x,y,z", "-x,-y,-z", "-x,y,z"}) {
    Matrix4D *op = new Matrix4D;
    SymOpText::SetFromString(*op, t, SymOpText::kXYZQ, 3);
    copy->cell_.ops_.add(op);
  }
  DlgSymmetryOP *dialog = new DlgSymmetryOP(frame, Doc(), wxID_ANY, &one, true,
                                            "Equivalent Positions");
  dialog->Show();
  nxDataViewSymEditor *editor = dialog->GetEditor();
  ObjVector<MatrixD> &ops = copy->cell_.ops_;
  EXPECT_TRUE(editor->GetNewButton()->IsShown());
  // Nothing selected: the fields and Delete wait for a row.
  EXPECT_FALSE(editor->GetField(0, 0)->IsEnabled());
  EXPECT_FALSE(editor->GetDeleteButton()->IsEnabled());

  // The first row stays; the second goes and the third takes its place.
  SelectRow(editor, 0);
  EXPECT_TRUE(editor->GetDeleteButton()->IsEnabled());
  Press(editor->GetDeleteButton());
  EXPECT_EQ(ops.size(), 3u);
  SelectRow(editor, 1);
  Press(editor->GetDeleteButton());
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(editor->GetSelectedRow(), 1);
  EXPECT_EQ(Cell(editor, 1, 1), "-x");

  // A change below 2^-23 keeps the row's object; a larger one replaces it.
  MatrixD *before = ops[1];
  Type(editor->GetField(0, 3), "1e-9");
  EXPECT_EQ(ops[1], before);
  Type(editor->GetField(0, 3), "0.5");
  EXPECT_NE(ops[1], before);
  EXPECT_EQ(Cell(editor, 1, 1), "-x+1/2");

  // New appends the working operation.
  Press(editor->GetNewButton());
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(Cell(editor, 2, 1), "-x+1/2");
  EXPECT_EQ(editor->GetSelectedRow(), 2);

  // Clear: the identity alone, selected.
  Press(editor->GetClearButton());
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(Cell(editor, 0, 1) + Cell(editor, 0, 2) + Cell(editor, 0, 3), "xyz");
  EXPECT_EQ(editor->GetSelectedRow(), 0);
  // The Delete key follows the button: the identity stays.
  PressDeleteKey(editor);
  EXPECT_EQ(ops.size(), 1u);

  // A second symmetry dialog for the document closes this one.
  Press(editor->GetNewButton());
  DlgSymmetryOP *second = new DlgSymmetryOP(frame, Doc(), wxID_ANY, &one, false,
                                            "Equivalent Positions");
  EXPECT_EQ(Doc()->dialogs_[DlgSymmetryOP::kKind], second);
  second->Destroy();
  Pump(10);
}

TEST_F(SymmetryOperations, MagneticPhasesShowTimeReversalAndMoments) {
  ObjVector<Crystal> two;
  two.add(Current()->phases_[0]);
  Crystal *magnetic = Current()->phases_[0]->Clone(0);
  magnetic->cell_.flags_ |= UnitCell::kMagnetic;
  magnetic->cell_.ops_.clear();
  for (const char *t : {"x,y,z,+1", "-x,-y,z,-1", "-x,-y,-z,+1"}) {
    Matrix4D *op = new Matrix4D;
    SymOpText::SetFromString(*op, t, SymOpText::kXYZQ, 4);
    magnetic->cell_.ops_.add(op);
  }
  two.add(magnetic);
  DlgSymmetryOP *dialog = new DlgSymmetryOP(frame, Doc(), wxID_ANY, &two, true,
                                            "Equivalent Positions");
  dialog->Show();
  nxDataViewSymEditor *editor = dialog->GetEditor();
  EXPECT_TRUE(editor->GetCtrl()->GetColumn(5)->IsHidden());
  dialog->GetPhaseChooser()->SetLayer(1);
  wxCommandEvent changed(LayerChangedEvent, DlgSymmetryOP::ID_PHASE);
  changed.SetEventObject(dialog->GetPhaseChooser());
  dialog->GetPhaseChooser()->ProcessWindowEvent(changed);
  EXPECT_EQ(dialog->GetPhaseIndex(), 1);
  EXPECT_FALSE(editor->GetCtrl()->GetColumn(5)->IsHidden());
  EXPECT_TRUE(editor->GetTimeReversalField()->IsShown());
  EXPECT_EQ(editor->GetModel()->RowCount(), 3u);
  // 2 along z with time reversal: t det W = -1.
  EXPECT_EQ(Cell(editor, 1, 4), "-1");
  EXPECT_EQ(Cell(editor, 1, 5) + "," + Cell(editor, 1, 6) + "," + Cell(editor, 1, 7), "mx,my,-mz");
  // The inversion keeps a moment as it is.
  EXPECT_EQ(Cell(editor, 2, 5) + "," + Cell(editor, 2, 6) + "," + Cell(editor, 2, 7), "mx,my,mz");
  // A time reversal entered turns the moment's signs, not x', y', z'.
  SelectRow(editor, 2);
  Type(editor->GetTimeReversalField(), "-1");
  EXPECT_EQ(Cell(editor, 2, 5) + "," + Cell(editor, 2, 6) + "," + Cell(editor, 2, 7),
            "-mx,-my,-mz");
  EXPECT_EQ(Cell(editor, 2, 1), "-x");
  // Clear leaves the identity: "+1", mx, my, mz.
  Press(editor->GetClearButton());
  EXPECT_EQ(Cell(editor, 0, 4), "+1");
  EXPECT_EQ(Cell(editor, 0, 5) + Cell(editor, 0, 6) + Cell(editor, 0, 7), "mxmymz");
  SaveScreenshot(dialog, "equivalent_positions_magnetic");
  dialog->Destroy();
  Pump(10);
}

}  // namespace
