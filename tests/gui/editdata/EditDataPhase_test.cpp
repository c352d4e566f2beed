// The Phase page of the Edit Data dialog: the table of working phases with
// New, Copy, Import..., Delete, Clear and title edits, the phase selector
// that follows it, the placement and orientation fields and what Apply makes
// of them in the document.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/scene/Scene.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/common/Events.h"
#include "gui/editdata/nxDataViewLayerEditor.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";
// Real files of one phase each.
const std::string kLaCl3 = NORIX_TEST_DATA_DIR "formats/cif/LaCl3.cif";
const std::string kSilicon = NORIX_TEST_DATA_DIR "formats/cif/gen_ase_si.cif";
const std::string kBadCif = NORIX_TEST_DATA_DIR "formats/cif/INTENTIONALLY_BAD_CIF.cif";
// Grids of values in [0, 1) and of values of both signs.
const std::string kPositiveGrid = NORIX_TEST_DATA_DIR "volume/grids/grid.xsf";
const std::string kSignedGrid = NORIX_TEST_DATA_DIR "volume/grids/field.cube";

using Titles = std::vector<std::string>;

class PhasePage : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    StartLibraryOnce();
    quiet_.reset(new OutputCapture);
    savedChooser_ = nxDataViewLayerEditor::ImportFileChooser();
    nxDataViewLayerEditor::ImportFileChooser() = [](const wxString &) {
      ADD_FAILURE() << "unexpected file dialog";
      return wxString();
    };
  }
  void TearDown() override {
    GuiTest::TearDown();
    doc_.set(nullptr);
    nxDataViewLayerEditor::ImportFileChooser() = savedChooser_;
    quiet_.reset();
  }

  // A document holding `path` as opening it does, and the dialog's page
  // over it.
  void Open(const std::string &path = kRockSalt) {
    doc_ = new Document(1);
    Scene *scene = doc_->GetCurrent();
    scene->filePath_ = path;
    ASSERT_EQ(ReadFile(*scene), 0) << path;
    doc_->PushHistory(2);
    page = new DlgEditPage(panel, doc_.get());
    wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
    box->Add(page, 1, wxEXPAND);
    panel->SetSizer(box);
    frame->SetSize(900, 900);
    panel->Layout();
    Pump();
    editor = page->GetLayerEditor();
    ASSERT_NE(editor, nullptr);
    work = page->GetWorkingScene();
  }

  void Press(wxButton *b) {
    ASSERT_TRUE(b->IsEnabled()) << b->GetLabel();
    wxCommandEvent click(wxEVT_BUTTON, b->GetId());
    click.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(click);
  }
  // The user picks a row in the table.
  void UserSelects(int row) {
    wxDataViewCtrl *table = editor->GetCtrl();
    const wxDataViewItem item = editor->GetModel()->GetItem(static_cast<unsigned>(row));
    table->Select(item);
    wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, table, item);
    table->GetEventHandler()->ProcessEvent(event);
  }
  void Spin(wxSpinCtrl *spin, int value) {
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(value);
    spin->GetEventHandler()->ProcessEvent(event);
  }
  void Choose(wxChoice *choice, int k) {
    choice->SetSelection(k);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(k);
    choice->GetEventHandler()->ProcessEvent(event);
  }
  // Types `text` into field k and leaves it.
  void Type(int k, const wxString &text) {
    nxTextCtrl *field = editor->GetField(k);
    field->ChangeValue(text);
    wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
    leave.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(leave);
  }
  int ImportThroughButton(const std::string &path) {
    wxString asked = "(not asked)";
    nxDataViewLayerEditor::ImportFileChooser() = [&](const wxString &folder) {
      asked = folder;
      return wxString::FromUTF8(path);
    };
    Press(editor->GetImportButton());
    nxDataViewLayerEditor::ImportFileChooser() = [](const wxString &) { return wxString(); };
    return asked == "(not asked)" ? -99 : 0;
  }

  Titles WorkingTitles() const {
    Titles t;
    for (unsigned long i = 0; i < work->phases_.size(); i++) t.push_back(work->phases_[i]->title_);
    return t;
  }
  Titles SelectorTitles() const {
    Titles t;
    nxLayerCombo *s = page->GetPhaseSelector();
    for (int i = 0; i < s->GetLayerCount(); i++) t.push_back(std::string(s->GetLayerText(i).utf8_str()));
    return t;
  }
  Titles TableTitles() const {
    Titles t;
    nxVirtualListModel *m = editor->GetModel();
    for (unsigned r = 0; r < m->GetCount(); r++) {
      wxVariant v;
      m->GetValueByRow(v, r, 1);
      t.push_back(std::string(v.GetString().utf8_str()));
    }
    return t;
  }
  // The table, the selector and the working list name the same phases, and
  // the table's row, the selector's entry and the current phase agree.
  void ExpectInStep(int current) {
    EXPECT_EQ(TableTitles(), WorkingTitles());
    EXPECT_EQ(SelectorTitles(), WorkingTitles());
    EXPECT_EQ(page->GetCurrentPhase(), current);
    EXPECT_EQ(editor->GetSelectedRow(), current);
    EXPECT_EQ(page->GetPhaseSelector()->index_, current);
  }
  bool DetailsEnabled() const {
    return editor->GetCopyButton()->IsEnabled() && editor->GetField(0)->IsEnabled() &&
           editor->GetPlacementSpin()->IsEnabled() && editor->GetKindChoice(0)->IsEnabled();
  }
  bool OtherPagesEnabled() const {
    for (int p = DlgEdit::PAGE_UNIT_CELL; p < DlgEdit::PAGE_COUNT; p++)
      if (!page->GetPageWindow(p)->IsEnabled()) return false;
    return true;
  }
  static std::string Label(wxStaticText *t) { return std::string(t->GetLabel().utf8_str()); }

  ObjContainer<Document> doc_;
  DlgEditPage *page = nullptr;
  nxDataViewLayerEditor *editor = nullptr;
  Scene *work = nullptr;
  std::unique_ptr<OutputCapture> quiet_;

 private:
  nxDataViewLayerEditor::FileChooser savedChooser_;
};

TEST_F(PhasePage, ShowsTheTableTheButtonsAndThePlacementControls) {
  Open();
  ASSERT_EQ(editor->GetCtrl()->GetColumnCount(), 2u);
  EXPECT_EQ(editor->GetCtrl()->GetColumn(0)->GetTitle(), "No.");
  EXPECT_EQ(editor->GetCtrl()->GetColumn(1)->GetTitle(), "Title");
  wxVariant number;
  editor->GetModel()->GetValueByRow(number, 0, 0);
  EXPECT_EQ(number.GetString(), "1");
  EXPECT_EQ(TableTitles(), WorkingTitles());

  EXPECT_EQ(editor->GetCopyButton()->GetLabel(), "Copy");
  EXPECT_EQ(editor->GetCopyButton()->GetId(), 0);
  EXPECT_EQ(editor->GetImportButton()->GetLabel(), "Import...");
  EXPECT_EQ(editor->GetImportButton()->GetId(), 1);
  // The two buttons follow "Clear" in the same column.
  wxSizer *column = editor->GetClearButton()->GetContainingSizer();
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(editor->GetImportButton()->GetContainingSizer(), column);
  ASSERT_EQ(column->GetItemCount(), 5u);
  EXPECT_EQ(column->GetItem(3)->GetWindow(), editor->GetCopyButton());

  std::vector<std::string> boxes;
  for (wxWindow *w : editor->GetChildren())
    if (wxStaticBox *b = dynamic_cast<wxStaticBox *>(w)) boxes.push_back(std::string(b->GetLabel().utf8_str()));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Positioning", "Orientation"}));

  const struct {
    wxChoice *choice;
    int id;
    std::vector<std::string> items;
    bool enabled;
  } choices[] = {
      {editor->GetKindChoice(0), 2, {"[u v w]", "(h k l)"}, true},
      {editor->GetKindChoice(1), 3, {"[u v w]", "(h k l)"}, true},
      {editor->GetRelationChoice(0), 4, {"||", "\xE2\x8A\xA5"}, false},
      {editor->GetRelationChoice(1), 5, {"||", "\xE2\x8A\xA5"}, false},
  };
  for (const auto &c : choices) {
    EXPECT_EQ(c.choice->GetId(), c.id);
    std::vector<std::string> items;
    for (unsigned i = 0; i < c.choice->GetCount(); i++)
      items.push_back(std::string(c.choice->GetString(i).utf8_str()));
    EXPECT_EQ(items, c.items) << c.id;
    EXPECT_EQ(c.choice->IsEnabled(), c.enabled) << c.id;
  }
  EXPECT_EQ(Label(editor->GetPlacementLabel()), "Global coordinate system");
  EXPECT_EQ(Label(editor->GetOrientationLabel()), "Global coordinate system");
  EXPECT_EQ(Label(editor->GetSecondKindLabel(0)), "(h k l)");
  // The first phase lies on the global system only.
  EXPECT_EQ(editor->GetPlacementSpin()->GetMax(), 0);
  // The fields show the phase's record as read: a new cell's values.
  const std::vector<float> fresh = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1};
  for (int k = 0; k < kLayerPlacementValues; k++) {
    EXPECT_EQ(editor->GetValues()[k], fresh[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(editor->GetField(k)->GetValue(), wxString::Format("%g", fresh[static_cast<size_t>(k)])) << k;
  }
  ExpectInStep(0);
  EXPECT_TRUE(DetailsEnabled());
  SaveScreenshot(frame, "EditDataPhase_page");
}

TEST_F(PhasePage, NewCopyDeleteAndClearKeepTheSelectorInStep) {
  Open();
  Crystal *original = work->phases_[0];
  const std::string title = original->title_;
  work->changeFlags_ = 0;

  // Copy: a full copy with its own sites, unknown to the data sets, titled
  // as the original, selected and current.
  Press(editor->GetCopyButton());
  ASSERT_EQ(work->phases_.size(), 2u);
  Crystal *copy = work->phases_[1];
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->title_, title);
  EXPECT_EQ(copy->phaseIndex_, -1);
  ASSERT_EQ(copy->sites_.size(), original->sites_.size());
  ASSERT_GT(copy->sites_.size(), 0u);
  EXPECT_NE(copy->sites_[0], original->sites_[0]);
  EXPECT_EQ(work->changeFlags_ & 4u, 4u);
  ExpectInStep(1);
  // The second phase may lie on the first.
  EXPECT_EQ(editor->GetPlacementSpin()->GetMax(), 1);

  // New: the template phase.
  Press(editor->GetNewButton());
  ASSERT_EQ(work->phases_.size(), 3u);
  EXPECT_EQ(work->phases_[2]->title_, "New structure");
  EXPECT_EQ(work->phases_[2]->phaseIndex_, -1);
  ExpectInStep(2);

  // The user's choice of a row makes it current; the selector's choice
  // selects the row.
  UserSelects(0);
  ExpectInStep(0);
  page->GetPhaseSelector()->SetLayer(1);
  wxCommandEvent chosen(LayerChangedEvent, DlgEditPage::ID_PHASE_SELECTOR);
  chosen.SetEventObject(page->GetPhaseSelector());
  page->GetPhaseSelector()->GetEventHandler()->ProcessEvent(chosen);
  ExpectInStep(1);

  // Delete: the row that takes its place is current.
  Press(editor->GetDeleteButton());
  EXPECT_EQ(WorkingTitles(), (Titles{title, "New structure"}));
  ExpectInStep(1);
  // Deleting the last row leaves the new last row current.
  Press(editor->GetDeleteButton());
  EXPECT_EQ(WorkingTitles(), Titles{title});
  ExpectInStep(0);

  // Deleting the only phase, or Clear, leaves nothing current, and the
  // details and the other pages off; New brings them back.
  auto expectEmpty = [&](const char *how) {
    SCOPED_TRACE(how);
    EXPECT_TRUE(work->phases_.empty());
    EXPECT_EQ(editor->GetModel()->GetCount(), 0u);
    EXPECT_EQ(page->GetCurrentPhase(), -1);
    EXPECT_EQ(page->GetPhaseSelector()->GetLayerCount(), 0);
    EXPECT_FALSE(DetailsEnabled());
    EXPECT_FALSE(editor->GetDeleteButton()->IsEnabled());
    EXPECT_TRUE(editor->GetNewButton()->IsEnabled());
    EXPECT_TRUE(editor->GetImportButton()->IsEnabled());
    EXPECT_FALSE(OtherPagesEnabled());
    // Copy with nothing selected does nothing.
    editor->CopySelected();
    EXPECT_TRUE(work->phases_.empty());
  };
  auto expectNew = [&](const char *how) {
    SCOPED_TRACE(how);
    Press(editor->GetNewButton());
    EXPECT_EQ(WorkingTitles(), Titles{"New structure"});
    ExpectInStep(0);
    EXPECT_TRUE(DetailsEnabled());
    EXPECT_TRUE(OtherPagesEnabled());
  };
  Press(editor->GetDeleteButton());
  expectEmpty("deleted");
  expectNew("after delete");
  Press(editor->GetCopyButton());
  Press(editor->GetClearButton());
  expectEmpty("cleared");
  expectNew("after clear");
}

TEST_F(PhasePage, AFreshWorkingCopyIsShownInTheTable) {
  Open();
  Press(editor->GetNewButton());
  ASSERT_EQ(work->phases_.size(), 2u);
  page->LoadFromDocument();
  page->ReloadPhaseList(0);
  ASSERT_NE(page->GetWorkingScene(), work);
  work = page->GetWorkingScene();
  ASSERT_EQ(work->phases_.size(), 1u);
  ExpectInStep(0);
  Press(editor->GetCopyButton());
  EXPECT_EQ(work->phases_.size(), 2u);
  ExpectInStep(1);
}

TEST_F(PhasePage, ATitleEditedInTheTableNamesThePhaseInTheSelectorAndAfterApply) {
  Open();
  Press(editor->GetCopyButton());
  ASSERT_EQ(page->GetCurrentPhase(), 1);
  nxVirtualListModel *model = editor->GetModel();
  // Only the title column takes an edit.
  EXPECT_FALSE(model->SetValueByRow(wxVariant("7"), 0, 0));
  EXPECT_TRUE(model->SetValueByRow(wxVariant(wxString::FromUTF8("Halite \xC3\x85")), 0, 1));
  EXPECT_EQ(work->phases_[0]->title_, "Halite \xC3\x85");
  EXPECT_EQ(SelectorTitles()[0], "Halite \xC3\x85");
  // The selector keeps its choice.
  EXPECT_EQ(page->GetPhaseSelector()->GetSelection(), 1);
  EXPECT_EQ(page->GetCurrentPhase(), 1);

  const int undo = doc_->MaxUndoLevel();
  ASSERT_TRUE(page->ApplyChanges(1, nullptr));
  Scene *scene = doc_->GetCurrent();
  ASSERT_EQ(scene->phases_.size(), 2u);
  EXPECT_EQ(scene->phases_[0]->title_, "Halite \xC3\x85");
  EXPECT_EQ(doc_->MaxUndoLevel(), undo + 1);
}

TEST_F(PhasePage, ImportAppendsEveryPhaseOfAFileAndSelectsTheLast) {
  // A file of two data blocks, each a phase.
  TempDir dir;
  const std::string twoPhases =
      dir.Write("two.cif", ReadText(kLaCl3) + "\n" + ReadText(kSilicon));
  Open();
  work->changeFlags_ = 0;
  // The file dialog starts in the folder of the document's file.
  std::string folder = kRockSalt.substr(0, kRockSalt.rfind('/') + 1);
  nxDataViewLayerEditor::ImportFileChooser() = [&](const wxString &start) {
    EXPECT_EQ(std::string(start.utf8_str()), folder);
    return wxString::FromUTF8(twoPhases);
  };
  Press(editor->GetImportButton());

  // What the file holds, read alone.
  Scene alone(1);
  alone.filePath_ = twoPhases;
  ASSERT_EQ(ReadFile(alone), 0);
  ASSERT_EQ(alone.phases_.size(), 2u);
  ASSERT_EQ(work->phases_.size(), 3u);
  for (unsigned long i = 0; i < 2; i++) {
    Crystal *imported = work->phases_[i + 1];
    EXPECT_EQ(imported->title_, alone.phases_[i]->title_);
    EXPECT_EQ(imported->sites_.size(), alone.phases_[i]->sites_.size());
    EXPECT_EQ(imported->cell_.cellParam_[0], alone.phases_[i]->cell_.cellParam_[0]);
    // The data sets do not know the new phases yet.
    EXPECT_EQ(imported->phaseIndex_, -1);
  }
  ExpectInStep(2);
  EXPECT_EQ(work->changeFlags_ & 4u, 4u);

  // Apply carries the three phases into the document as one undo step.
  const int undo = doc_->MaxUndoLevel();
  ASSERT_TRUE(page->ApplyChanges(1, nullptr));
  Scene *scene = doc_->GetCurrent();
  ASSERT_EQ(scene->phases_.size(), 3u);
  for (unsigned long i = 0; i < 3; i++) {
    EXPECT_NE(scene->phases_[i], work->phases_[i]);
    EXPECT_EQ(scene->phases_[i]->title_, work->phases_[i]->title_);
    EXPECT_EQ(scene->phases_[i]->phaseIndex_, static_cast<int>(i));
  }
  EXPECT_EQ(doc_->MaxUndoLevel(), undo + 1);
  SaveScreenshot(frame, "EditDataPhase_imported");
}

TEST_F(PhasePage, AFailedImportLeavesTheWorkingCopyAsItWas) {
  Open();
  Press(editor->GetCopyButton());
  UserSelects(0);
  const unsigned flags = work->changeFlags_ = 0;
  const Titles before = WorkingTitles();
  Crystal *first = work->phases_[0];
  TempDir dir;
  const std::string cases[] = {
      kBadCif,                                  // content a reader refuses
      dir / "missing.cif",                      // no such file
      dir.Write("empty.cif", ""),               // nothing in it
      dir.Write("unknown.qqq", "data_x\n"),     // no reader for it
      dir.Write("cut.cube", "cube\nfile\n 1 0 0 0\n"),  // a grid cut short
  };
  for (const std::string &path : cases) {
    SCOPED_TRACE(path);
    EXPECT_NE(editor->ImportFile(wxString::FromUTF8(path)), 0);
    EXPECT_EQ(WorkingTitles(), before);
    EXPECT_EQ(work->phases_[0], first);
    EXPECT_EQ(work->changeFlags_, flags);
    ExpectInStep(0);
  }
  // A cancelled file dialog reads nothing.
  nxDataViewLayerEditor::ImportFileChooser() = [](const wxString &) { return wxString(); };
  Press(editor->GetImportButton());
  EXPECT_EQ(WorkingTitles(), before);
}

// The first grid sets the value range of a scene that had none; a further
// grid widens it, and the sign class follows the widened range.
TEST_F(PhasePage, ImportedGridsWidenTheValueRange) {
  Open();
  // Each file read alone: its range and its number of phases (a cube file
  // holds the grid and the molecule as two).
  auto read = [](const std::string &path, float range[2], unsigned long &phases) {
    Scene alone(1);
    alone.filePath_ = path;
    ASSERT_EQ(ReadFile(alone), 0) << path;
    range[0] = alone.dataRange_[0];
    range[1] = alone.dataRange_[1];
    phases = alone.phases_.size();
  };
  float positive[2], both[2];
  unsigned long n1 = 0, n2 = 0;
  read(kPositiveGrid, positive, n1);
  read(kSignedGrid, both, n2);
  ASSERT_GE(positive[0], 0.0f);
  ASSERT_LT(both[0], 0.0f);
  ASSERT_GT(both[1], 0.0f);

  ASSERT_EQ(ImportThroughButton(kPositiveGrid), 0);
  ASSERT_EQ(work->phases_.size(), 1 + n1);
  EXPECT_EQ(work->dataRange_[0], positive[0]);
  EXPECT_EQ(work->dataRange_[1], positive[1]);
  EXPECT_EQ(work->isoSignMode_, 1);
  EXPECT_EQ(work->style_.isoLevels_.size(), 1u);

  ASSERT_EQ(ImportThroughButton(kSignedGrid), 0);
  ASSERT_EQ(work->phases_.size(), 1 + n1 + n2);
  EXPECT_EQ(work->dataRange_[0], std::min(positive[0], both[0]));
  EXPECT_EQ(work->dataRange_[1], std::max(positive[1], both[1]));
  EXPECT_EQ(work->isoSignMode_, 0);
  ExpectInStep(static_cast<int>(n1 + n2));

  // The document gets the range with the phases.
  ASSERT_TRUE(page->ApplyChanges(1, nullptr));
  EXPECT_EQ(doc_->GetCurrent()->dataRange_[0], work->dataRange_[0]);
  EXPECT_EQ(doc_->GetCurrent()->isoSignMode_, 0);
}

// A file's phases placed on each other keep their partners when they join
// a list that already holds phases.
TEST_F(PhasePage, ImportedPhasesKeepTheirReferencesToEachOther) {
  TempDir dir;
  const std::string path = dir / "pair.norix";
  {
    Scene pair(1);
    pair.filePath_ = kRockSalt;
    ASSERT_EQ(ReadFile(pair), 0);
    Crystal *second = pair.phases_[0]->Clone(~0u);
    second->title_ = "on top";
    second->cell_.layerTransRef_ = 0;
    second->cell_.layerOrientRef_ = 0;
    pair.phases_.add(second);
    ASSERT_EQ(save_data(path, pair), 1);
  }
  Open();
  Press(editor->GetNewButton());  // two phases before the import
  ASSERT_EQ(editor->ImportFile(wxString::FromUTF8(path)), 0);
  ASSERT_EQ(work->phases_.size(), 4u);
  EXPECT_EQ(work->phases_[3]->title_, "on top");
  EXPECT_EQ(work->phases_[2]->cell_.layerTransRef_, -1);
  EXPECT_EQ(work->phases_[3]->cell_.layerTransRef_, 2);
  EXPECT_EQ(work->phases_[3]->cell_.layerOrientRef_, 2);
  EXPECT_EQ(Label(editor->GetPlacementLabel()), "Layer 3");
}

TEST_F(PhasePage, ReferenceSpinsReachEarlierLayersOnly) {
  Open();
  Press(editor->GetCopyButton());
  Press(editor->GetCopyButton());
  ASSERT_EQ(page->GetCurrentPhase(), 2);
  Crystal *third = work->phases_[2];
  // The third phase lies on the global system or on phase 1 or 2.
  EXPECT_EQ(editor->GetPlacementSpin()->GetMin(), 0);
  EXPECT_EQ(editor->GetPlacementSpin()->GetMax(), 2);
  EXPECT_EQ(editor->GetOrientationSpin()->GetMax(), 2);
  Spin(editor->GetPlacementSpin(), 2);
  EXPECT_EQ(third->cell_.layerTransRef_, 1);
  EXPECT_EQ(Label(editor->GetPlacementLabel()), "Layer 2");
  EXPECT_EQ(third->cell_.layerOrientRef_, -1);
  Spin(editor->GetOrientationSpin(), 1);
  EXPECT_EQ(third->cell_.layerOrientRef_, 0);
  EXPECT_EQ(Label(editor->GetOrientationLabel()), "Layer 1");
  Spin(editor->GetPlacementSpin(), 0);
  EXPECT_EQ(third->cell_.layerTransRef_, -1);
  EXPECT_EQ(Label(editor->GetPlacementLabel()), "Global coordinate system");

  // A record that names the phase itself or a later one (from a file, or
  // edited elsewhere) is lowered to the phase before it when shown.
  work->phases_[1]->cell_.layerTransRef_ = 1;
  work->phases_[1]->cell_.layerOrientRef_ = 2;
  UserSelects(1);
  EXPECT_EQ(work->phases_[1]->cell_.layerTransRef_, 0);
  EXPECT_EQ(work->phases_[1]->cell_.layerOrientRef_, 0);
  EXPECT_EQ(editor->GetPlacementSpin()->GetValue(), 1);
  EXPECT_EQ(Label(editor->GetPlacementLabel()), "Layer 1");
}

// Deleting a phase moves the phases after it up; their references follow
// the phases they name, and a reference to the deleted phase falls back to
// the global system.
TEST_F(PhasePage, DeletingAPhaseKeepsTheOthersOnTheSamePartners) {
  Open();
  for (int k = 0; k < 3; k++) Press(editor->GetNewButton());
  ASSERT_EQ(work->phases_.size(), 4u);
  Crystal *third = work->phases_[2], *fourth = work->phases_[3];
  third->cell_.layerTransRef_ = 1;    // on the second phase
  third->cell_.layerOrientRef_ = 0;   // aligned with the first
  fourth->cell_.layerTransRef_ = 2;   // on the third
  fourth->cell_.layerOrientRef_ = 1;  // aligned with the second
  UserSelects(1);
  Press(editor->GetDeleteButton());
  ASSERT_EQ(work->phases_.size(), 3u);
  ASSERT_EQ(work->phases_[1], third);
  EXPECT_EQ(third->cell_.layerTransRef_, -1);
  EXPECT_EQ(third->cell_.layerOrientRef_, 0);
  EXPECT_EQ(fourth->cell_.layerTransRef_, 1);
  EXPECT_EQ(fourth->cell_.layerOrientRef_, -1);
  EXPECT_EQ(Label(editor->GetPlacementLabel()), "Global coordinate system");

  // A phase removed by another page is followed the same way.
  work->phases_.remove(0);
  page->ReloadPhaseList(0);
  EXPECT_EQ(fourth->cell_.layerTransRef_, 0);
  EXPECT_EQ(third->cell_.layerOrientRef_, -1);
  ExpectInStep(0);
}

TEST_F(PhasePage, KindChoicesSetTheKindBitsAndTheSecondRowShowsTheOtherKind) {
  Open();
  Crystal *phase = work->phases_[0];
  phase->cell_.layerOrientFlags_ = 0xC;  // bits the page leaves alone
  const struct {
    int side, k;
    int flags;
    const char *label;
  } steps[] = {
      {0, 1, 0xD, "[u v w]"},
      {1, 1, 0xF, "[u v w]"},
      {0, 0, 0xE, "(h k l)"},
      {1, 0, 0xC, "(h k l)"},
  };
  for (const auto &s : steps) {
    Choose(editor->GetKindChoice(s.side), s.k);
    EXPECT_EQ(phase->cell_.layerOrientFlags_, s.flags) << s.side << s.k;
    EXPECT_EQ(Label(editor->GetSecondKindLabel(s.side)), s.label) << s.side << s.k;
  }
  // A relation choice changes nothing.
  wxCommandEvent relation(wxEVT_CHOICE, nxDataViewLayerEditor::ID_RELATION_FIRST);
  relation.SetInt(1);
  editor->GetEventHandler()->ProcessEvent(relation);
  EXPECT_EQ(phase->cell_.layerOrientFlags_, 0xC);
  // The choices show the bits when the phase is shown again.
  phase->cell_.layerOrientFlags_ = 0x2;
  editor->SelectRow(0);
  EXPECT_EQ(editor->GetKindChoice(0)->GetSelection(), 0);
  EXPECT_EQ(editor->GetKindChoice(1)->GetSelection(), 1);
  EXPECT_EQ(Label(editor->GetSecondKindLabel(1)), "[u v w]");
}

TEST_F(PhasePage, OneEditedFieldWritesTheWholeRecord) {
  Open();
  Press(editor->GetCopyButton());
  Crystal *phase = work->phases_[1];
  // The fields were changed without a commit (the toolkit's own text): the
  // next commit of any field writes what every field holds.
  nxTextCtrl *untouched = editor->GetField(17);
  untouched->ChangeValue("0.5");
  untouched->ParseNumber();
  EXPECT_EQ(phase->cell_.layerRefUp_[2], 1.0f);
  Type(3, "1/2");
  EXPECT_EQ(phase->cell_.layerTarget_[0], 0.5f);
  EXPECT_EQ(phase->cell_.layerRefUp_[2], 0.5f);
  float record[kLayerPlacementValues];
  GetLayerPlacement(phase->cell_, record);
  for (int k = 0; k < kLayerPlacementValues; k++) EXPECT_EQ(record[k], editor->GetValues()[k]) << k;
  // The first phase is untouched.
  EXPECT_EQ(work->phases_[0]->cell_.layerTarget_[0], 0.0f);
}

// A number beyond the record's range and a direction of length zero would
// leave the phase without a place or a turn: the field gets the stored
// value back and the record keeps it.
TEST_F(PhasePage, PlacementValuesThatPlaceNothingAreRefused) {
  Open();
  Crystal *phase = work->phases_[0];
  const struct {
    std::vector<std::pair<int, const char *>> typed;
    int field;
    float kept;
  } cases[] = {
      {{{0, "1e39"}}, 0, 0.0f},
      {{{1, "-4e38*10"}}, 1, 0.0f},
      {{{6, "0"}, {7, "0"}, {8, "0"}}, 6, 1.0f},
      {{{16, "0"}, {17, "0"}}, 17, 1.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed.front().second);
    for (const auto &t : c.typed) Type(t.first, t.second);
    float record[kLayerPlacementValues];
    GetLayerPlacement(phase->cell_, record);
    EXPECT_EQ(record[c.field], c.kept);
    EXPECT_EQ(editor->GetValues()[c.field], c.kept);
    EXPECT_EQ(editor->GetField(c.field)->GetValue(), wxString::Format("%g", c.kept));
    for (float v : record) EXPECT_TRUE(std::isfinite(v));
  }
  // A direction with one component left is fine.
  Type(16, "0");
  Type(17, "2");
  EXPECT_EQ(phase->cell_.layerRefUp_[2], 2.0f);
}

// What the fields set places the phases when the document is rebuilt: the
// origin of phase 2 on the cell centre of phase 1, and phase 2's a axis
// along the global y axis with its c axis along z.
TEST_F(PhasePage, AppliedPlacementAndAlignmentPlaceThePhasesInTheDocument) {
  Open();
  Press(editor->GetCopyButton());
  ASSERT_EQ(page->GetCurrentPhase(), 1);
  Spin(editor->GetPlacementSpin(), 1);
  for (int k = 3; k < 6; k++) Type(k, "0.5");
  // This layer's [1 0 0] along the global (0 1 0); the second pair stays
  // (0 0 1) on (0 0 1).
  Type(10, "1");
  Type(9, "0");
  const int undo = doc_->MaxUndoLevel();
  ASSERT_TRUE(page->ApplyChanges(1, nullptr));
  EXPECT_EQ(doc_->MaxUndoLevel(), undo + 1);
  Scene *scene = doc_->GetCurrent();
  ASSERT_EQ(scene->phases_.size(), 2u);
  const Crystal &one = *scene->phases_[0], &two = *scene->phases_[1];
  const double a = one.cell_.cellParam_[0];
  ASSERT_GT(a, 5.0);
  EXPECT_EQ(two.cell_.layerTransRef_, 0);
  EXPECT_EQ(two.cell_.layerOrientRef_, -1);
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(one.layerOrigin_[k], 0.0, 1e-5) << k;
    EXPECT_NEAR(two.layerOrigin_[k], a / 2, 1e-4) << k;
  }
  // Columns of c2xyz_: where the cell axes a, b, c point.
  const double expected[3][3] = {{0, a, 0}, {-a, 0, 0}, {0, 0, a}};
  for (int axis = 0; axis < 3; axis++)
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(two.c2xyz_(k, axis), expected[axis][k], 1e-4) << axis << k;
}

}  // namespace
