// The Vectors dialog on rock salt: vectors made in the editor, attached to
// sites and single atoms and drawn in the 3D view, detached, deleted with
// the numbers of the others following, the preview switch, OK with its undo
// entry and symmetry check, Cancel, the atom filters and the atom list
// following picks in the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/notebook.h>
#include <wx/testing.h>

#include "CrystalToolTest.h"
#include "ViewPicture.h"
#include "GuiTest.h"
#include "core/document/Document.h"
#include "core/model/AtomArrow.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "gui/tools/DlgAddArrow.h"
#include "gui/tools/DlgArrow.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/OutputCapture.h"

namespace {

// Types the lattice components into the editor and presses its OK.
class MakeVector : public wxExpectModalBase<DlgAddArrow, MakeVector> {
 public:
  MakeVector(double u, double v, double w, const char *title)
      : uvw_{u, v, w}, title_(title) {}

 protected:
  int OnInvoked(DlgAddArrow *editor) const override {
    EXPECT_EQ(editor->GetTitle(), title_);
    EXPECT_EQ(editor->GetName(), "Add new arrow");
    for (int k = 0; k < 3; k++) {
      editor->GetField(1 + k)->ChangeValue(wxString::Format("%g", uvw_[k]));
      editor->GetField(1 + k)->ParseNumber();
      editor->ValueChanged(1 + k);
    }
    editor->Accept();
    return wxID_OK;
  }

 private:
  double uvw_[3];
  wxString title_;
};

// Closes the editor with Cancel.
class CancelEditor : public wxExpectModalBase<DlgAddArrow, CancelEditor> {
 protected:
  int OnInvoked(DlgAddArrow *) const override { return wxID_CANCEL; }
};

size_t Differing(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
  if (a.size() != b.size()) return a.size() + b.size();
  size_t n = 0;
  for (size_t i = 0; i < a.size(); i += 3)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) n++;
  return n;
}

class VectorsDialog : public CrystalToolTest {
 protected:
  void SetUp() override {
    CrystalToolTest::SetUp();
    if (HasFatalFailure()) return;
    Open(NORIX_SOURCE_DIR "/data/examples/NaCl.cif", "NaCl.cif");
    if (HasFatalFailure()) return;
    Command(NorixFrame::ID_VECTORS);
    dialog = dynamic_cast<DlgArrow *>(Doc()->dialogs_[DlgArrow::kKind]);
    ASSERT_NE(dialog, nullptr);
    PumpUntil([this] { return dialog->IsShownOnScreen(); });
  }
  void TearDown() override {
    if (dialog && Doc() && Doc()->dialogs_[DlgArrow::kKind] == dialog)
      dialog->SaveLayoutAndDestroy(DlgArrow::kKind, wxID_CANCEL);
    CrystalToolTest::TearDown();
  }

  Crystal &Phase() { return *dialog->GetWorking()->phases_[0]; }

  // Selects rows of a table as the user does: the selection, then its event.
  void SelectRows(wxDataViewCtrl *list, const std::vector<unsigned> &rows) {
    wxDataViewItemArray items;
    auto *model = static_cast<wxDataViewVirtualListModel *>(list->GetModel());
    for (unsigned r : rows) items.push_back(model->GetItem(r));
    list->UnselectAll();
    list->SetSelections(items);
    wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, list,
                          items.empty() ? wxDataViewItem() : items[0]);
    list->ProcessWindowEvent(event);
  }
  void Press(int id) { Click(dialog, id); }
  static void Click(wxWindow *window, int id) {
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(window->FindWindow(id));
    window->ProcessWindowEvent(event);
  }
  void ShowPage(int page) { dialog->GetTargetBook()->SetSelection(page); }
  // New, run on the editor with these components.
  void NewVector(double u, double v, double w) {
    wxTEST_DIALOG(Press(DlgArrow::ID_NEW), MakeVector(u, v, w, "Create a New Vector"));
  }
  void ChooseVector(unsigned r) { SelectRows(dialog->GetVectorList(), {r}); }
  // The "Vector" cell of site row r (page 0) or atom row r (page 1).
  wxString SiteVectors(unsigned r) { return dialog->CellText(DlgArrow::ID_SITES, r, 3); }
  wxString AtomVectors(unsigned r) { return dialog->CellText(DlgArrow::ID_ATOMS, r, 3); }
  // The first atom row whose atom comes from site s (0-based).
  unsigned AtomRowOfSite(int s) {
    const ObjVector<AtomList> &rows = dialog->GetAtomRows();
    for (unsigned r = 0; r < rows.size(); r++)
      if (Phase().atoms_[rows[r]->number_ - 1]->site_ == s) return r;
    ADD_FAILURE() << "no atom of site " << s;
    return 0;
  }

  DlgArrow *dialog = nullptr;
};

TEST_F(VectorsDialog, OpensOnTheFirstPhaseWithNothingChosen) {
  EXPECT_EQ(dialog->GetTitle(), "Vectors - NaCl.cif");
  EXPECT_EQ(dialog->GetName(), "Arrow");
  EXPECT_EQ(dialog->GetPhaseIndex(), 0);
  EXPECT_TRUE(dialog->IsPreviewing());
  EXPECT_TRUE(dialog->GetPreviewBox()->GetValue());
  EXPECT_EQ(dialog->GetFilterKind()->GetStringSelection(), "None (Show all)");
  EXPECT_FALSE(dialog->GetFilterValue()->IsEnabled());
  for (int id : {DlgArrow::ID_EDIT, DlgArrow::ID_DELETE, DlgArrow::ID_SET, DlgArrow::ID_REMOVE})
    EXPECT_FALSE(dialog->GetButton(id)->IsEnabled()) << id;
  EXPECT_TRUE(dialog->GetButton(DlgArrow::ID_NEW)->IsEnabled());

  ASSERT_EQ(dialog->GetSiteRows().size(), 2u);
  EXPECT_EQ(dialog->CellText(DlgArrow::ID_SITES, 0, 0), "1");
  EXPECT_EQ(dialog->CellText(DlgArrow::ID_SITES, 1, 1), "Cl1");
  EXPECT_EQ(dialog->CellText(DlgArrow::ID_SITES, 1, 2), " 0.50000  0.50000  0.50000");
  EXPECT_EQ(SiteVectors(0), "");
  // Every drawn atom, numbered by its place in the phase, at its cell
  // position.
  const Crystal &phase = Phase();
  ASSERT_EQ(dialog->GetAtomRows().size(), phase.atoms_.size());
  for (unsigned r = 0; r < phase.atoms_.size(); r++) {
    const wxString xyz = dialog->CellText(DlgArrow::ID_ATOMS, r, 2);
    double x[3];
    ASSERT_EQ(std::sscanf(xyz.utf8_str(), "%lf %lf %lf", &x[0], &x[1], &x[2]), 3);
    const XAtom &atom = *phase.atoms_[r];
    const float *site = phase.sites_[atom.site_]->xyz_;
    // Rock salt's sites lie at 0 and 1/2: every copy is a multiple of 1/2
    // with the parity of its site.
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(x[k] * 2, std::round(x[k] * 2), 1e-4) << r;
    }
    EXPECT_NEAR(std::fmod(x[0] + x[1] + x[2] + 8, 1.0), std::fmod(3 * site[0], 1.0), 1e-4) << r;
    EXPECT_EQ(xyz.Find("-0.00000"), wxNOT_FOUND) << xyz;
    EXPECT_EQ(dialog->CellText(DlgArrow::ID_ATOMS, r, 0), wxString::Format("%u", r + 1));
  }
  EXPECT_EQ(dialog->GetVectorList()->GetModel() ? static_cast<wxDataViewVirtualListModel *>(
                                                      dialog->GetVectorList()->GetModel())
                                                      ->GetCount()
                                                : 99u,
            0u);
  // A second request raises the open dialog.
  Command(NorixFrame::ID_VECTORS);
  EXPECT_EQ(Doc()->dialogs_[DlgArrow::kKind], dialog);
  SaveScreenshot(dialog, "VectorsDialog-new");
}

TEST_F(VectorsDialog, VectorOnASiteIsDrawnAndOkRecordsIt) {
  const std::vector<unsigned char> before = ReadViewPicture(canvas);
  ASSERT_FALSE(before.empty());
  const int undo = Doc()->MaxUndoLevel();

  NewVector(0.25, 0.25, 0);
  ASSERT_EQ(Phase().arrows_.size(), 1u);
  EXPECT_FLOAT_EQ(Phase().arrows_[0]->comp_[1], 0.25f);
  // The new row is chosen without an event: the buttons keep their state.
  EXPECT_FALSE(dialog->GetButton(DlgArrow::ID_EDIT)->IsEnabled());
  EXPECT_EQ(dialog->CellText(DlgArrow::ID_VECTORS, 0, 1), "[ 0.25000  0.25000  0.00000]");
  // The modulus is the Cartesian length: a quarter of the face diagonal.
  EXPECT_EQ(dialog->CellText(DlgArrow::ID_VECTORS, 0, 2), "1.99");
  EXPECT_EQ(Differing(before, ReadViewPicture(canvas)), 0u) << "a vector on nothing draws nothing";

  ChooseVector(0);
  EXPECT_TRUE(dialog->GetButton(DlgArrow::ID_EDIT)->IsEnabled());
  EXPECT_FALSE(dialog->GetButton(DlgArrow::ID_SET)->IsEnabled());
  SelectRows(dialog->GetSiteList(), {0});
  EXPECT_TRUE(dialog->GetButton(DlgArrow::ID_SET)->IsEnabled());
  EXPECT_FALSE(dialog->GetButton(DlgArrow::ID_REMOVE)->IsEnabled());
  Press(DlgArrow::ID_SET);
  EXPECT_EQ(SiteVectors(0), "1");
  EXPECT_TRUE(dialog->GetButton(DlgArrow::ID_REMOVE)->IsEnabled());
  // Set twice leaves one entry.
  Press(DlgArrow::ID_SET);
  EXPECT_EQ(SiteVectors(0), "1");
  ASSERT_EQ(Phase().arrows_[0]->siteIds_.size(), 1u);
  EXPECT_EQ(Phase().arrows_[0]->siteIds_[0], 1);
  // Every sodium carries it in the view at once.
  const std::vector<unsigned char> with = ReadViewPicture(canvas);
  EXPECT_GT(Differing(before, with), 200u);
  SaveViewPicture(canvas, before, "VectorsDialog-view-before");
  SaveViewPicture(canvas, with, "VectorsDialog-view-vector-on-Na1");
  SaveScreenshot(dialog, "VectorsDialog-set");

  {
    OutputCapture out;
    Press(wxID_OK);
    // A vector along [1 1 0] on a site of m-3m symmetry breaks it.
    EXPECT_NE(out.out().find("Arrow[ 1] [0.25, 0.25, 0] should be ["), std::string::npos)
        << out.out();
  }
  EXPECT_EQ(Doc()->dialogs_[DlgArrow::kKind], nullptr);
  dialog = nullptr;
  EXPECT_EQ(Doc()->MaxUndoLevel(), undo + 1);
  ASSERT_EQ(Current()->phases_[0]->arrows_.size(), 1u) << "recorded unchanged";
  EXPECT_FLOAT_EQ(Current()->phases_[0]->arrows_[0]->comp_[1], 0.25f);
  EXPECT_EQ(Differing(with, ReadViewPicture(canvas)), 0u);

  // Undo takes the vector away again.
  Command(wxID_UNDO);
  EXPECT_TRUE(Current()->phases_[0]->arrows_.empty());
  EXPECT_TRUE(Current()->phases_[0]->sites_[0]->arrowIds_.empty());
  EXPECT_EQ(Differing(before, ReadViewPicture(canvas)), 0u);
}

TEST_F(VectorsDialog, SitesAndAtomsAreAttachedApartAndRemoveTakesEverything) {
  NewVector(0, 0, 0.1);
  NewVector(0, 0.1, 0);
  ChooseVector(0);
  SelectRows(dialog->GetSiteList(), {0, 1});
  Press(DlgArrow::ID_SET);
  ChooseVector(1);
  SelectRows(dialog->GetSiteList(), {1});
  Press(DlgArrow::ID_SET);
  EXPECT_EQ(SiteVectors(0), "1");
  EXPECT_EQ(SiteVectors(1), "1, 2");

  // An atom of Cl1 gets vector 1 as well, although its site carries it.
  ShowPage(1);
  const unsigned row = AtomRowOfSite(1);
  SelectRows(dialog->GetAtomList(), {row});
  ChooseVector(0);
  EXPECT_TRUE(dialog->GetButton(DlgArrow::ID_SET)->IsEnabled());
  Press(DlgArrow::ID_SET);
  Press(DlgArrow::ID_SET);
  EXPECT_EQ(AtomVectors(row), "1");
  ASSERT_EQ(Phase().arrows_[0]->atomRows_.rows(), 1u) << "attached once";
  const XAtom &atom = *Phase().atoms_[dialog->GetAtomRows()[row]->number_ - 1];
  const int *key = Phase().arrows_[0]->atomRows_.row(0);
  EXPECT_EQ(key[0], 2);
  EXPECT_EQ(key[1], atom.op_ + 1);
  EXPECT_EQ(key[2], atom.trans_[0]);
  EXPECT_EQ(Phase().arrows_[0]->siteIds_.size(), 2u);

  // Remove on the Cl1 site takes both of its vectors, none of the atom's.
  ShowPage(0);
  SelectRows(dialog->GetSiteList(), {1});
  EXPECT_TRUE(dialog->GetButton(DlgArrow::ID_REMOVE)->IsEnabled());
  Press(DlgArrow::ID_REMOVE);
  EXPECT_EQ(SiteVectors(1), "");
  EXPECT_EQ(SiteVectors(0), "1");
  EXPECT_TRUE(Phase().arrows_[1]->siteIds_.empty());
  ASSERT_EQ(Phase().arrows_[0]->siteIds_.size(), 1u);
  EXPECT_EQ(Phase().arrows_[0]->atomRows_.rows(), 1u);
  // ... and Remove on the atom takes its own.
  ShowPage(1);
  SelectRows(dialog->GetAtomList(), {row});
  Press(DlgArrow::ID_REMOVE);
  EXPECT_EQ(AtomVectors(row), "");
  EXPECT_EQ(Phase().arrows_[0]->atomRows_.rows(), 0u);
}

TEST_F(VectorsDialog, DeletingAVectorRenumbersTheOthers) {
  NewVector(0, 0, 0.1);
  NewVector(0, 0.1, 0);
  NewVector(0.1, 0, 0);
  ChooseVector(2);
  SelectRows(dialog->GetSiteList(), {0});
  Press(DlgArrow::ID_SET);
  ShowPage(1);
  const unsigned row = AtomRowOfSite(1);
  SelectRows(dialog->GetAtomList(), {row});
  ChooseVector(2);
  Press(DlgArrow::ID_SET);
  ChooseVector(0);
  Press(DlgArrow::ID_SET);
  EXPECT_EQ(SiteVectors(0), "3");
  EXPECT_EQ(AtomVectors(row), "3, 1");

  ChooseVector(1);
  Press(DlgArrow::ID_DELETE);
  ASSERT_EQ(Phase().arrows_.size(), 2u);
  EXPECT_EQ(SiteVectors(0), "2");
  // The atom row lists by vector order now.
  EXPECT_EQ(AtomVectors(row), "1, 2");
  EXPECT_EQ(Phase().sites_[0]->arrowIds_, std::vector<int>{2});
  EXPECT_TRUE(dialog->GetButton(DlgArrow::ID_EDIT)->IsEnabled());
  EXPECT_TRUE(dialog->GetButton(DlgArrow::ID_DELETE)->IsEnabled());
  EXPECT_EQ(dialog->CellText(DlgArrow::ID_VECTORS, 1, 1), "[ 0.10000  0.00000  0.00000]");

  // Edit replaces the vector by an edited copy.
  AtomArrow *old = Phase().arrows_[1];
  ChooseVector(1);
  wxTEST_DIALOG(Press(DlgArrow::ID_EDIT), MakeVector(0.2, 0, 0, "Edit a Vector"));
  EXPECT_NE(Phase().arrows_[1], old);
  EXPECT_FLOAT_EQ(Phase().arrows_[1]->comp_[0], 0.2f);
  EXPECT_EQ(Phase().arrows_[1]->siteIds_, std::vector<int>{1});
  // A cancelled editor changes nothing.
  AtomArrow *edited = Phase().arrows_[1];
  wxTEST_DIALOG(Press(DlgArrow::ID_EDIT), CancelEditor());
  EXPECT_EQ(Phase().arrows_[1], edited);
  wxTEST_DIALOG(Press(DlgArrow::ID_NEW), CancelEditor());
  EXPECT_EQ(Phase().arrows_.size(), 2u);
}

TEST_F(VectorsDialog, PreviewSwitchAndCancelRestoreTheRecordedVectors) {
  const std::vector<unsigned char> before = ReadViewPicture(canvas);
  Scene *current = Current();
  // Across the line of sight, so that the whole arrow shows.
  NewVector(0.2, 0, 0);
  ChooseVector(0);
  SelectRows(dialog->GetSiteList(), {1});
  Press(DlgArrow::ID_SET);
  const std::vector<unsigned char> with = ReadViewPicture(canvas);
  ASSERT_GT(Differing(before, with), 100u);

  // Preview off: the view shows the recorded vectors, the work goes on in a
  // copy.
  dialog->GetPreviewBox()->SetValue(false);
  wxCommandEvent off(wxEVT_CHECKBOX, DlgArrow::ID_PREVIEW);
  off.SetInt(0);
  dialog->ProcessWindowEvent(off);
  EXPECT_FALSE(dialog->IsPreviewing());
  EXPECT_NE(dialog->GetWorking(), current);
  EXPECT_TRUE(current->phases_[0]->arrows_.empty());
  EXPECT_EQ(Differing(before, ReadViewPicture(canvas)), 0u);
  EXPECT_EQ(Phase().arrows_.size(), 1u);
  // The scale waits for the preview too.
  dialog->GetScaleField()->ChangeValue("3");
  dialog->GetScaleField()->ParseNumber();
  wxCommandEvent typed(ValueChangedEvent, dialog->GetScaleField()->GetId());
  dialog->ProcessWindowEvent(typed);
  EXPECT_EQ(dialog->GetWorking()->style_.vectorScale_, 3.0f);
  EXPECT_NE(current->style_.vectorScale_, 3.0f);

  // Preview on: the changes show.
  dialog->GetPreviewBox()->SetValue(true);
  wxCommandEvent on(wxEVT_CHECKBOX, DlgArrow::ID_PREVIEW);
  on.SetInt(1);
  dialog->ProcessWindowEvent(on);
  EXPECT_TRUE(dialog->IsPreviewing());
  ASSERT_EQ(current->phases_[0]->arrows_.size(), 1u);
  EXPECT_EQ(current->style_.vectorScale_, 3.0f);
  EXPECT_EQ(current->phases_[0]->sites_[1]->arrowIds_, std::vector<int>{1});
  EXPECT_GT(Differing(with, ReadViewPicture(canvas)), 0u) << "longer now";

  // Cancel with the preview on gives back the recorded state.
  const int undo = Doc()->MaxUndoLevel();
  const float recordedScale = Doc()->GetLatestHistory()->style_.vectorScale_;
  Press(wxID_CANCEL);
  dialog = nullptr;
  EXPECT_EQ(Doc()->dialogs_[DlgArrow::kKind], nullptr);
  EXPECT_EQ(Doc()->MaxUndoLevel(), undo);
  EXPECT_TRUE(Current()->phases_[0]->arrows_.empty());
  EXPECT_EQ(Current()->style_.vectorScale_, recordedScale);
  EXPECT_TRUE(Current()->phases_[0]->sites_[1]->arrowIds_.empty());
  EXPECT_EQ(Differing(before, ReadViewPicture(canvas)), 0u);
}

TEST_F(VectorsDialog, OkWithThePreviewOffAppliesTheWork) {
  dialog->GetPreviewBox()->SetValue(false);
  wxCommandEvent off(wxEVT_CHECKBOX, DlgArrow::ID_PREVIEW);
  dialog->ProcessWindowEvent(off);
  NewVector(0, 0, 0.2);
  ChooseVector(0);
  SelectRows(dialog->GetSiteList(), {0});
  Press(DlgArrow::ID_SET);
  EXPECT_TRUE(Current()->phases_[0]->arrows_.empty());
  OutputCapture out;
  Press(wxID_OK);
  dialog = nullptr;
  ASSERT_EQ(Current()->phases_[0]->arrows_.size(), 1u);
  EXPECT_EQ(Current()->phases_[0]->arrows_[0]->siteIds_, std::vector<int>{1});
  EXPECT_EQ(Current()->phases_[0]->sites_[0]->arrowIds_, std::vector<int>{1});
  ASSERT_EQ(Doc()->GetLatestHistory()->phases_[0]->arrows_.size(), 1u);
}

// With the preview off, Set writes the vector links of the sites the copy
// shares with the current scene; Cancel rebuilds them from the current
// scene's own vectors.
TEST_F(VectorsDialog, CancelWithThePreviewOffLeavesNoStrayLinks) {
  dialog->GetPreviewBox()->SetValue(false);
  wxCommandEvent off(wxEVT_CHECKBOX, DlgArrow::ID_PREVIEW);
  dialog->ProcessWindowEvent(off);
  NewVector(0, 0, 0.2);
  ChooseVector(0);
  SelectRows(dialog->GetSiteList(), {1});
  Press(DlgArrow::ID_SET);
  Scene *current = Current();
  Press(wxID_CANCEL);
  dialog = nullptr;
  EXPECT_TRUE(current->phases_[0]->arrows_.empty());
  EXPECT_TRUE(current->phases_[0]->sites_[1]->arrowIds_.empty());
}

// An undo in the main window while the dialog is open replaces the current
// scene; OK still records the dialog's work, in the scene now current.
TEST_F(VectorsDialog, OkAfterAnUndoElsewhereKeepsTheWork) {
  dialog->SaveLayoutAndDestroy(DlgArrow::kKind, wxID_CANCEL);
  Doc()->PushHistory(2);
  Command(NorixFrame::ID_VECTORS);
  dialog = dynamic_cast<DlgArrow *>(Doc()->dialogs_[DlgArrow::kKind]);
  ASSERT_NE(dialog, nullptr);
  NewVector(0, 0, 0.2);
  ChooseVector(0);
  SelectRows(dialog->GetSiteList(), {0});
  Press(DlgArrow::ID_SET);
  Scene *before = Current();
  Command(wxID_UNDO);
  ASSERT_NE(Current(), before);
  ASSERT_TRUE(Current()->phases_[0]->arrows_.empty());
  OutputCapture out;
  Press(wxID_OK);
  dialog = nullptr;
  ASSERT_EQ(Current()->phases_[0]->arrows_.size(), 1u);
  EXPECT_EQ(Current()->phases_[0]->sites_[0]->arrowIds_, std::vector<int>{1});
  ASSERT_EQ(Doc()->GetLatestHistory()->phases_[0]->arrows_.size(), 1u);
}

TEST_F(VectorsDialog, FiltersAndTheSelectionFollowEachOther) {
  const Crystal &phase = Phase();
  auto choose = [this](wxChoice *c, int i) {
    c->SetSelection(i);
    wxCommandEvent event(wxEVT_CHOICE, c->GetId());
    event.SetInt(i);
    event.SetEventObject(c);
    c->ProcessWindowEvent(event);
  };
  unsigned sodium = 0;
  for (unsigned long a = 0; a < phase.atoms_.size(); a++) sodium += phase.atoms_[a]->site_ == 0;
  ASSERT_GT(sodium, 0u);
  ASSERT_LT(sodium, phase.atoms_.size());

  // By element: the atom types of the scene.
  choose(dialog->GetFilterKind(), DlgArrow::FILTER_ELEMENT);
  EXPECT_TRUE(dialog->GetFilterValue()->IsEnabled());
  ASSERT_EQ(dialog->GetFilterValue()->GetCount(), Current()->atomTypes_.size());
  int naType = -1;
  for (unsigned i = 0; i < dialog->GetFilterValue()->GetCount(); i++)
    if (dialog->GetFilterValue()->GetString(i) == "Na") naType = static_cast<int>(i);
  ASSERT_GE(naType, 0);
  choose(dialog->GetFilterValue(), naType);
  EXPECT_EQ(dialog->GetAtomRows().size(), sodium);
  // By site: Cl1.
  choose(dialog->GetFilterKind(), DlgArrow::FILTER_SITE);
  EXPECT_EQ(dialog->GetFilterValue()->GetString(1), "Cl1");
  choose(dialog->GetFilterValue(), 1);
  EXPECT_EQ(dialog->GetAtomRows().size(), phase.atoms_.size() - sodium);
  // Numbers stay those of the whole list.
  EXPECT_EQ(dialog->CellText(DlgArrow::ID_ATOMS, 0, 0),
            wxString::Format("%ld", dialog->GetAtomRows()[0]->number_));
  EXPECT_EQ(dialog->CellText(DlgArrow::ID_ATOMS, 0, 1), "Cl1");

  // Rows chosen in the atom list become the view's selection.
  ShowPage(1);
  SelectRows(dialog->GetAtomList(), {0, 2});
  int selected = 0;
  for (unsigned long a = 0; a < phase.atoms_.size(); a++)
    selected += (phase.atoms_[a]->flags_ & XAtom::SELECTED) != 0;
  EXPECT_EQ(selected, 2);
  const long first = dialog->GetAtomRows()[0]->number_ - 1;
  EXPECT_TRUE(phase.atoms_[first]->flags_ & XAtom::SELECTED);
  // By state "Selected" lists exactly those.
  choose(dialog->GetFilterKind(), DlgArrow::FILTER_STATE);
  EXPECT_EQ(dialog->GetFilterValue()->GetString(0), "Selected");
  EXPECT_EQ(dialog->GetAtomRows().size(), 2u);

  // A pick in the view selects the picked atoms' rows, without touching
  // the scene's selection.
  choose(dialog->GetFilterKind(), DlgArrow::FILTER_NONE);
  EXPECT_FALSE(dialog->GetFilterValue()->IsEnabled());
  Current()->reset_all_selected_objects();
  Phase().atoms_[3]->flags_ |= XAtom::SELECTED;
  // The view finds the dialog in its slot as a follower of picks.
  SelectionFollower *follower = dynamic_cast<SelectionFollower *>(Doc()->dialogs_[3]);
  ASSERT_EQ(follower, static_cast<SelectionFollower *>(dialog));
  follower->SelectionChanged(*Current());
  wxDataViewItemArray items;
  dialog->GetAtomList()->GetSelections(items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(static_cast<wxDataViewVirtualListModel *>(dialog->GetAtomList()->GetModel())
                ->GetRow(items[0]),
            3u);
  selected = 0;
  for (unsigned long a = 0; a < phase.atoms_.size(); a++)
    selected += (phase.atoms_[a]->flags_ & XAtom::SELECTED) != 0;
  EXPECT_EQ(selected, 1);
  SaveScreenshot(dialog, "VectorsDialog-atoms");
}

TEST_F(VectorsDialog, PhaseChangeResetsTheFilterAndShowsThatPhase) {
  Crystal *second = Current()->phases_[0]->Clone(0x1010);
  second->sites_.clear();
  second->atoms_.clear();
  Current()->phases_.add(second);
  NewVector(0, 0, 1);
  auto choose = [](wxChoice *c, int i) {
    c->SetSelection(i);
    wxCommandEvent event(wxEVT_CHOICE, c->GetId());
    event.SetInt(i);
    c->ProcessWindowEvent(event);
  };
  choose(dialog->GetFilterKind(), DlgArrow::FILTER_SITE);
  dialog->GetPhaseSelector()->SetLayerList(Current()->phases_, 1);
  wxCommandEvent changed(LayerChangedEvent, DlgArrow::ID_PHASE);
  changed.SetEventObject(dialog->GetPhaseSelector());
  dialog->GetPhaseSelector()->ProcessWindowEvent(changed);
  EXPECT_EQ(dialog->GetPhaseIndex(), 1);
  EXPECT_EQ(dialog->GetFilterKind()->GetSelection(), DlgArrow::FILTER_NONE);
  EXPECT_TRUE(dialog->GetSiteRows().empty());
  EXPECT_TRUE(dialog->GetAtomRows().empty());
  EXPECT_EQ(static_cast<wxDataViewVirtualListModel *>(dialog->GetVectorList()->GetModel())
                ->GetCount(),
            0u);
  // Nothing to attach to: Set and Remove do nothing.
  Press(DlgArrow::ID_SET);
  Press(DlgArrow::ID_REMOVE);
  dialog->GetPhaseSelector()->SetLayer(0);
  dialog->GetPhaseSelector()->ProcessWindowEvent(changed);
  EXPECT_EQ(static_cast<wxDataViewVirtualListModel *>(dialog->GetVectorList()->GetModel())
                ->GetCount(),
            1u);
}

}  // namespace
