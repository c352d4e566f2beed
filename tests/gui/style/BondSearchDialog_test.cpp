// The "Bonds" dialog in a real main window: a new Si-Si rule on a CASTEP
// silicon cell bonds every silicon to its four neighbours (the count and
// distance ase's neighbour list gives, tools/fixtures/make_si_cell_fixture.py), edits
// stay in the dialog's copy until Apply, the detail controls and the table's
// cells, and Apply leaving site edits of other windows alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>

#include "GuiTest.h"
#include "ToolDialogTest.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/style/DlgSBond.h"
#include "gui/tables/nxDataViewBondEditor.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

const std::string kSilicon = NORIX_SOURCE_DIR "/tests/data/gui/si_diamond.cell";
const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

class BondSearchDialog : public ToolDialogTest {
 protected:
  DlgSBond *OpenBonds() { return OpenTool<DlgSBond>(DlgSBond::kKind, "Bonds"); }
  // Appends a new row from the detail specification and selects it.
  static void NewRow(nxDataViewBondEditor *editor) {
    wxCommandEvent click(wxEVT_BUTTON, editor->GetNewButton()->GetId());
    editor->AddItem(click);
  }
  static void Choose(wxRadioBox *box, int i) {
    box->SetSelection(i);
    wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
    event.SetInt(i);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  }
  static void Check(wxCheckBox *box, bool on) {
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(on);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  }
  static std::vector<std::string> Entries(wxChoice *choice) {
    std::vector<std::string> v;
    for (unsigned i = 0; i < choice->GetCount(); i++)
      v.push_back(std::string(choice->GetString(i).utf8_str()));
    return v;
  }
};

TEST_F(BondSearchDialog, SiliconRuleBondsEveryAtomToFourNeighbours) {
  ASSERT_TRUE(Open(kSilicon));
  Crystal *phase = scene()->phases_[0];
  phase->bondSpecs_.clear();  // whatever the settings proposed
  DlgSBond *dialog = OpenBonds();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Bonds - si_diamond.cell");
  nxDataViewBondEditor *editor = dialog->GetPage()->GetEditor();
  EXPECT_EQ(Entries(editor->GetA1Choice()), std::vector<std::string>{"Si"});
  // The opening values: polyhedra shown, the second boundary mode, and the
  // details off until a row is selected.
  EXPECT_TRUE(editor->GetPolyhedraBox()->GetValue());
  EXPECT_EQ(editor->GetBoundaryModeBox()->GetSelection(), 1);
  EXPECT_FALSE(editor->GetMaxField()->IsEnabled());

  NewRow(editor);
  ASSERT_EQ(editor->GetSelectedRow(), 0);
  ASSERT_TRUE(editor->GetMaxField()->IsEnabled());
  Type(editor->GetMaxField(), "2.6");
  const BondSpec &rule = *static_cast<BondSpec *>(
      (*editor->GetObjects())[0]);
  EXPECT_STREQ(rule.a1_, "Si");
  EXPECT_STREQ(rule.a2_, "Si");
  EXPECT_FLOAT_EQ(rule.maxLength_, 2.6f);
  // Nothing reached the document yet.
  EXPECT_TRUE(scene()->phases_[0]->bondSpecs_.empty());
  SaveScreenshot(dialog, "BondSearch_dialog");

  const int before = doc()->MaxUndoLevel();
  Click(dialog, wxID_APPLY);
  phase = scene()->phases_[0];
  ASSERT_EQ(phase->bondSpecs_.size(), 1u);
  ASSERT_FALSE(phase->bonds_.empty());
  // Every atom inside the drawing range has its four neighbours at the
  // nearest-neighbour distance of diamond silicon (2.3517 A from ase).
  int inside = 0;
  for (unsigned long i = 0; i < phase->atoms_.size(); i++) {
    Vector3F frac;
    phase->getFractionalCoodinate(*phase->atoms_[i], frac);
    bool in = true;
    for (int k = 0; k < 3; k++) in = in && frac.xyz_[k] > -1e-4f && frac.xyz_[k] < 1.0f + 1e-4f;
    if (!in) continue;
    inside++;
    EXPECT_EQ(phase->atoms_[i]->count_, 4) << "atom " << i;
  }
  EXPECT_GT(inside, 2);
  for (unsigned long i = 0; i < phase->bonds_.size(); i++)
    EXPECT_NEAR(phase->bonds_[i]->length_, 2.3517, 1e-3);

  // Every Apply is one undo entry, also without an edit in between.
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(doc()->MaxUndoLevel(), before + 2);
  // One step back still has the rule; two steps back has none.
  ASSERT_TRUE(doc()->undo(2));
  EXPECT_TRUE(scene()->phases_[0]->bondSpecs_.empty());
}

TEST_F(BondSearchDialog, EditsStayInTheCopyUntilApplyAndCancelKeepsWhatWasApplied) {
  ASSERT_TRUE(Open(kRockSalt));
  DlgSBond *dialog = OpenBonds();
  ASSERT_NE(dialog, nullptr);
  nxDataViewBondEditor *editor = dialog->GetPage()->GetEditor();
  ASSERT_GT(editor->GetObjects()->size(), 0u) << "the example has a Na-Cl rule";
  BondSpec *shared = scene()->phases_[0]->bondSpecs_[0];
  const float oldMin = shared->minLength_;

  // Cells: a number, a number with text after it, and text that is none.
  VectorBase *specs = editor->GetObjects();
  const struct {
    const char *text;
    bool taken;
    float min;
  } cells[] = {{"1.5", true, 1.5f}, {"0.5 A", true, 0.5f}, {"abc", false, 0.5f},
               {"nan", false, 0.5f}};
  for (const auto &c : cells) {
    EXPECT_EQ(BondTableSetValue(specs, nullptr, wxVariant(wxString(c.text)), 0,
                                nxDataViewBondEditor::COL_MIN),
              c.taken)
        << c.text;
    EXPECT_FLOAT_EQ(static_cast<BondSpec *>((*specs)[0])->minLength_, c.min) << c.text;
  }
  EXPECT_TRUE(BondTableSetValue(specs, nullptr, wxVariant(false), 0, nxDataViewBondEditor::COL_POLY));
  EXPECT_FALSE(static_cast<BondSpec *>((*specs)[0])->flags_ & BondSpec::SHOW_POLY);
  EXPECT_FALSE(BondTableSetValue(specs, nullptr, wxVariant(wxString("2")), 0,
                                 nxDataViewBondEditor::COL_A1));
  // The document's specification (shared with its history) is untouched.
  EXPECT_EQ(scene()->phases_[0]->bondSpecs_[0], shared);
  EXPECT_FLOAT_EQ(shared->minLength_, oldMin);

  wxVariant cell;
  BondTableGetValue((*specs)[0], nullptr, cell, 0, nxDataViewBondEditor::COL_MIN);
  EXPECT_EQ(cell.GetString(), " 0.5");
  BondTableGetValue((*specs)[0], nullptr, cell, 0, nxDataViewBondEditor::COL_BOUNDARY);
  EXPECT_EQ(cell.GetString(), wxString::Format("%d", static_cast<BondSpec *>((*specs)[0])->boundaryMode_ + 1));

  Click(dialog, wxID_APPLY);
  EXPECT_FLOAT_EQ(scene()->phases_[0]->bondSpecs_[0]->minLength_, 0.5f);
  Click(dialog, wxID_CANCEL);
  Pump(20);
  EXPECT_EQ(doc()->dialogs_[DlgSBond::kKind], nullptr);
  EXPECT_FLOAT_EQ(scene()->phases_[0]->bondSpecs_[0]->minLength_, 0.5f);
}

TEST_F(BondSearchDialog, AtomChoicesAndSearchModesFollowTheDetails) {
  ASSERT_TRUE(Open(kRockSalt));
  // Sites Fe1, Fe2, O1 and a label differing only in case.
  Crystal *phase = scene()->phases_[0];
  phase->sites_.clear();
  const char *sites[4][2] = {{"Fe", "Fe1"}, {"Fe", "Fe2"}, {"O", "O1"}, {"Fe", "FE1"}};
  for (auto &s : sites) {
    XSite *site = new XSite();
    site->SetSymbol(s[0]);
    site->SetLabel(s[1]);
    site->xyz_[0] = site->xyz_[1] = site->xyz_[2] = 0.1f;
    phase->sites_.add(site);
  }
  DlgSBond *dialog = OpenBonds();
  ASSERT_NE(dialog, nullptr);
  nxDataViewBondEditor *editor = dialog->GetPage()->GetEditor();
  EXPECT_EQ(Entries(editor->GetA1Choice()), (std::vector<std::string>{"Fe", "O"}));
  NewRow(editor);
  Check(editor->GetByLabelBox(), true);
  EXPECT_EQ(Entries(editor->GetA2Choice()),
            (std::vector<std::string>{"Fe1", "Fe2", "O1", "FE1"}));
  const BondSpec &detail = dialog->GetPage()->GetDetail();
  EXPECT_TRUE(detail.flags_ & BondSpec::BY_LABEL);

  Choose(editor->GetSearchModeBox(), 1);
  EXPECT_STREQ(detail.a2_, "XX");
  EXPECT_EQ(detail.boundaryMode_, 1);
  EXPECT_TRUE(editor->GetA1Choice()->IsEnabled());
  EXPECT_FALSE(editor->GetA2Choice()->IsEnabled());

  Choose(editor->GetSearchModeBox(), 2);
  EXPECT_STREQ(detail.a1_, "XX");
  EXPECT_STREQ(detail.a2_, "XX");
  EXPECT_EQ(detail.boundaryMode_, 2);
  EXPECT_FALSE(detail.flags_ & BondSpec::BY_LABEL);
  EXPECT_FALSE(editor->GetA1Choice()->IsEnabled());
  // The selected (new, last) row took the detail as a copy.
  VectorBase *specs = editor->GetObjects();
  ASSERT_EQ(editor->GetSelectedRow(), static_cast<int>(specs->size()) - 1);
  const BondSpec &row = *static_cast<BondSpec *>((*specs)[specs->size() - 1]);
  EXPECT_EQ(row.searchMode_, 2);
  EXPECT_STREQ(row.a1_, "XX");

  // Selecting nothing disables the details; "New" copies the last state.
  editor->GetCtrl()->UnselectAll();
  editor->RefreshDetails(nxDataViewEditList::REFRESH_SELECTION);
  EXPECT_FALSE(editor->GetSearchModeBox()->IsEnabled());
  NewRow(editor);
  EXPECT_EQ(static_cast<BondSpec *>((*specs)[specs->size() - 1])->searchMode_, 2);
}

// A site edited in another window while the dialog is open stays edited
// when the dialog applies its bond rules.
TEST_F(BondSearchDialog, ApplyKeepsSiteEditsMadeElsewhere) {
  ASSERT_TRUE(Open(kRockSalt));
  DlgSBond *dialog = OpenBonds();
  ASSERT_NE(dialog, nullptr);

  // Another window moves site 0 (on a copy, as every editor does) and
  // records it.
  Crystal *phase = scene()->phases_[0];
  XSite *moved = phase->sites_[0]->Clone(0);
  moved->xyz_[0] = 0.125f;
  phase->sites_.replace(0, moved);
  doc()->PushHistory(2);

  Click(dialog, wxID_APPLY);
  EXPECT_FLOAT_EQ(scene()->phases_[0]->sites_[0]->xyz_[0], 0.125f);
  // The document's sites are its own copies, not the history's.
  EXPECT_NE(scene()->phases_[0]->sites_[0], moved);
}

}  // namespace
