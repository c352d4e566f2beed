// The Edit Data dialog in a real main window: opening it from the Edit Data
// menu (one dialog per document, the requested page), the working copy and
// what Apply, OK and Cancel do to the document, the crystal shape page, and
// New Structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/DialogBase.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/tables/nxDataViewHKLEditor.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/OutputCapture.h"

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

// The Edit Data dialogs that exist as windows now.
std::vector<DlgEdit *> EditDialogs() {
  std::vector<DlgEdit *> found;
  for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
    if (DlgEdit *d = dynamic_cast<DlgEdit *>(n->GetData()))
      if (!wxPendingDelete.Member(d)) found.push_back(d);
  return found;
}

void Click(wxWindow *dialog, int id) {
  wxWindow *button = dialog->FindWindow(id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

class EditData : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibraryOnce();
    // After the library's start, which installs its own output hooks.
    quiet_.reset(new OutputCapture);
    savedFlags_ = defParam.windowFlags_;
    savedAsker_ = SaveQuestionAsker();
    savedCompiler_ = Scene::compileDisplayLists_;
    defParam.windowFlags_ &= ~4;
    SaveQuestionAsker() = [](const wxString &message, const wxString &) {
      ADD_FAILURE() << "unexpected question: " << message.utf8_str();
      return static_cast<int>(wxCANCEL);
    };
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(900, 700),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(100);
  }
  void TearDown() override {
    Scene::compileDisplayLists_ = savedCompiler_;
    frame->GetCanvas()->SetDocument(nullptr);
    frame->GetNotebook()->documents_.clear();
    frame->Destroy();
    PumpUntil([this] { return !wxTopLevelWindows.Find(frame) && EditDialogs().empty(); });
    defParam.windowFlags_ = savedFlags_;
    SaveQuestionAsker() = savedAsker_;
    quiet_.reset();
  }

  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
  }
  Document *doc() { return frame->GetCanvas()->GetDocument(); }
  DlgEdit *dialogOf(Document *d) { return dynamic_cast<DlgEdit *>(d->dialogs_[DlgEdit::kKind]); }
  void OpenRockSalt() {
    ASSERT_TRUE(frame->OpenFile(kRockSalt, 0));
    ASSERT_NE(doc(), nullptr);
    ASSERT_TRUE(doc()->IsOK());
  }
  // Opens the dialog of the document on display from the Phase item.
  DlgEdit *OpenDialog() {
    Command(NorixFrame::ID_EDIT_PHASE);
    Pump(50);
    return dialogOf(doc());
  }
  std::vector<std::string> tabTexts() {
    std::vector<std::string> v;
    nxNotebook *tabs = frame->GetNotebook();
    for (size_t i = 0; i < tabs->GetPageCount(); i++)
      v.push_back(std::string(tabs->GetPageText(i).utf8_str()));
    return v;
  }
  // Runs New Structure; while its modal dialog is up, `inside` gets it.
  void NewStructure(const std::function<void(DlgEdit *)> &inside) {
    bool ran = false;
    wxTheApp->CallAfter([&] {
      std::vector<DlgEdit *> open = EditDialogs();
      DlgEdit *modal = nullptr;
      for (DlgEdit *d : open)
        if (d->IsModal()) modal = d;
      ran = true;
      if (!modal) {
        ADD_FAILURE() << "no modal Edit Data dialog";
        return;
      }
      inside(modal);
    });
    Command(wxID_NEW);
    EXPECT_TRUE(ran);
    Pump(50);
  }

  NorixFrame *frame = nullptr;
  // The builds' reports stay off the test's output; errors are kept.
  std::unique_ptr<OutputCapture> quiet_;

 private:
  int savedFlags_ = 0;
  SaveAsker savedAsker_;
  void (*savedCompiler_)(Scene &, GLContext &) = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(EditData, MenuItemsOpenOneDialogPerDocumentOnTheirPage) {
  // Without a document nothing opens.
  Command(NorixFrame::ID_EDIT_UNIT_CELL);
  EXPECT_TRUE(EditDialogs().empty());

  OpenRockSalt();
  Document *first = doc();
  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Edit Data - NaCl.cif");
  EXPECT_FALSE(dialog->IsModal());
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(dialog->GetParent(), frame->GetCanvas());
  EXPECT_EQ(dialog->GetSelectedPage(), DlgEdit::PAGE_PHASE);
  wxNotebook *book = dialog->GetPage()->GetNotebook();
  ASSERT_EQ(book->GetPageCount(), 5u);
  const Texts pages = {"Phase", "Unit cell", "Structure parameters", "Volumetric data",
                       "Crystal shape"};
  for (size_t i = 0; i < pages.size(); i++) EXPECT_EQ(book->GetPageText(i), pages[i]);
  // The modeless dialog has all three buttons.
  for (int id : {wxID_OK, wxID_CANCEL, wxID_APPLY}) EXPECT_NE(dialog->FindWindow(id), nullptr);
  SaveScreenshot(dialog, "EditData_dialog");

  // Each further request raises the same dialog; 116 to 119 show their page,
  // 115 leaves the page as it is.
  const struct {
    int id;
    int page;
  } cases[] = {
      {NorixFrame::ID_EDIT_VOLUMETRIC, DlgEdit::PAGE_VOLUMETRIC},
      {NorixFrame::ID_EDIT_PHASE, DlgEdit::PAGE_VOLUMETRIC},
      {NorixFrame::ID_EDIT_UNIT_CELL, DlgEdit::PAGE_UNIT_CELL},
      {NorixFrame::ID_EDIT_STRUCTURE, DlgEdit::PAGE_STRUCTURE},
      {NorixFrame::ID_EDIT_SHAPE, DlgEdit::PAGE_SHAPE},
  };
  for (const auto &c : cases) {
    Command(c.id);
    Pump(20);
    EXPECT_EQ(dialogOf(first), dialog) << c.id;
    EXPECT_EQ(dialog->GetSelectedPage(), c.page) << c.id;
    EXPECT_EQ(EditDialogs().size(), 1u) << c.id;
  }

  // A second document has a dialog of its own.
  ASSERT_TRUE(frame->OpenFile(kRockSalt, 0));
  ASSERT_NE(doc(), first);
  DlgEdit *second = OpenDialog();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, dialog);
  EXPECT_EQ(EditDialogs().size(), 2u);
  EXPECT_EQ(dialogOf(first), dialog);
}

TEST_F(EditData, ApplyCarriesCopiesOfTheWorkingPhasesIntoTheDocument) {
  OpenRockSalt();
  Document *d = doc();
  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  DlgEditPage *page = dialog->GetPage();
  Scene *scene = d->GetCurrent();
  Scene *work = page->GetWorkingScene();
  ASSERT_NE(work, scene);
  ASSERT_EQ(work->phases_.size(), 1u);
  EXPECT_EQ(work->changeFlags_, 18u);
  // The working phase is a copy with its own sites.
  Crystal *original = scene->phases_[0];
  Crystal *working = work->phases_[0];
  ASSERT_NE(working, original);
  ASSERT_EQ(working->sites_.size(), original->sites_.size());
  ASSERT_GT(working->sites_.size(), 0u);
  EXPECT_NE(working->sites_[0], original->sites_[0]);

  const int undoBefore = d->MaxUndoLevel();
  const unsigned long sitesBefore = original->sites_.size();
  working->sites_.remove(working->sites_.size() - 1);
  page->GetPhaseSelector()->SetLayerName(0, "Halite");
  // Nothing reaches the document before Apply.
  EXPECT_EQ(scene->phases_[0], original);
  EXPECT_EQ(original->sites_.size(), sitesBefore);

  Click(dialog, wxID_APPLY);
  Pump(20);
  EXPECT_EQ(dialogOf(d), dialog) << "Apply keeps the dialog open";
  EXPECT_EQ(d->GetCurrent(), scene);
  ASSERT_EQ(scene->phases_.size(), 1u);
  Crystal *applied = scene->phases_[0];
  EXPECT_NE(applied, working);
  EXPECT_NE(applied, original);
  EXPECT_EQ(applied->title_, "Halite");
  EXPECT_EQ(working->title_, "Halite");
  EXPECT_EQ(applied->sites_.size(), sitesBefore - 1);
  EXPECT_NE(applied->sites_[0], working->sites_[0]);
  EXPECT_EQ(d->MaxUndoLevel(), undoBefore + 1);
  EXPECT_EQ(work->changeFlags_, 0u);
  EXPECT_GT(scene->atomCount_, 0u);
  // A named scene keeps its name.
  EXPECT_EQ(scene->fileName_, "NaCl.cif");

  // Editing after Apply leaves the document alone until the next Apply,
  // which again carries fresh copies.
  working->title_ = "Rock salt";
  page->GetPhaseSelector()->SetLayerName(0, "Rock salt");
  EXPECT_EQ(applied->title_, "Halite");
  Click(dialog, wxID_APPLY);
  ASSERT_EQ(scene->phases_.size(), 1u);
  EXPECT_NE(scene->phases_[0], applied);
  EXPECT_EQ(scene->phases_[0]->title_, "Rock salt");
  EXPECT_EQ(d->MaxUndoLevel(), undoBefore + 2);

  // Cancel after Apply keeps what was applied, and its undo entries.
  Click(dialog, wxID_CANCEL);
  Pump(50);
  EXPECT_EQ(dialogOf(d), nullptr);
  EXPECT_TRUE(EditDialogs().empty());
  EXPECT_EQ(scene->phases_[0]->title_, "Rock salt");
  EXPECT_EQ(d->MaxUndoLevel(), undoBefore + 2);
}

// Apply and OK draw the applied structure: the view is painted again
// without anyone else asking for it (the test itself never refreshes).
TEST_F(EditData, ApplyAndOkRepaintTheView) {
  OpenRockSalt();
  nxGLCanvas *view = frame->GetCanvas();
  int paints = 0;
  auto count = [&paints](wxPaintEvent &event) {
    paints++;
    event.Skip();
  };
  view->Bind(wxEVT_PAINT, count);
  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  for (int button : {int(wxID_APPLY), int(wxID_OK)}) {
    SCOPED_TRACE(button);
    // The view is drawn and nothing is on its way to it.
    PumpUntil([&] { return paints > 0; });
    Pump(100);
    Crystal *working = dialog->GetPage()->GetWorkingScene()->phases_[0];
    working->sites_[0]->xyz_[0] += 0.1f;
    paints = 0;
    Click(dialog, button);
    Pump(100);
    EXPECT_GT(paints, 0) << "the applied structure is not drawn";
  }
  view->Unbind(wxEVT_PAINT, count);
}

// A tool window of another kind that records what the document tells it.
class Listener : public DialogBase {
 public:
  Listener(Document *d, int kind) : doc_(d), kind_(kind) { d->dialogs_[kind] = this; }
  ~Listener() override {
    if (doc_ && doc_->dialogs_[kind_] == this) doc_->dialogs_[kind_] = nullptr;
  }
  void SaveLayoutAndDestroy(int kind, int) override {
    if (doc_ && doc_->dialogs_[kind] == this) doc_->dialogs_[kind] = nullptr;
    doc_ = nullptr;
  }
  void OnDocumentChange(unsigned flags) override { heard.push_back(flags); }
  std::vector<unsigned> heard;

 private:
  Document *doc_;
  int kind_;
};

TEST_F(EditData, ApplyTellsTheOtherWindowsWhatTheWorkingCopyChanged) {
  OpenRockSalt();
  Document *d = doc();
  Listener other(d, 5);
  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  // The copy starts with the flags it was made with; a page that changes
  // the phase list adds 4.
  Scene *work = dialog->GetPage()->GetWorkingScene();
  work->changeFlags_ |= 4;
  work->phases_[0]->phaseIndex_ = -1;  // as a phase the document does not know yet
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(d->GetCurrent()->phases_[0]->phaseIndex_, 0);
  // Every Apply puts new phase objects into the scene: the next one is a
  // change of the phase list too, and the new phases are numbered again.
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(other.heard, (std::vector<unsigned>{22u, 4u}));
  EXPECT_EQ(d->GetCurrent()->phases_[0]->phaseIndex_, 0);
}

TEST_F(EditData, CancelLeavesTheDocumentExactlyAsItWas) {
  OpenRockSalt();
  Document *d = doc();
  Scene *scene = d->GetCurrent();
  Crystal *phase = scene->phases_[0];
  const unsigned long sites = phase->sites_.size();
  const std::string title = phase->title_;
  const float a = phase->cell_.cellParam_[0];
  const int undo = d->MaxUndoLevel();
  const unsigned long history = d->GetHistorySize();
  const unsigned char modified = scene->modified_;
  const unsigned long long atoms = scene->atomCount_;

  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  Crystal *working = dialog->GetPage()->GetWorkingScene()->phases_[0];
  working->title_ = "edited";
  working->cell_.cellParam_[0] = 7.5f;
  working->sites_.clear();
  dialog->GetPage()->GetWorkingScene()->phases_.add(new Crystal(3));
  Click(dialog, wxID_CANCEL);
  Pump(50);

  EXPECT_EQ(dialogOf(d), nullptr);
  EXPECT_TRUE(EditDialogs().empty());
  EXPECT_EQ(d->GetCurrent(), scene);
  ASSERT_EQ(scene->phases_.size(), 1u);
  EXPECT_EQ(scene->phases_[0], phase);
  EXPECT_EQ(phase->sites_.size(), sites);
  EXPECT_EQ(phase->title_, title);
  EXPECT_EQ(phase->cell_.cellParam_[0], a);
  EXPECT_EQ(d->MaxUndoLevel(), undo);
  EXPECT_EQ(d->GetHistorySize(), history);
  EXPECT_EQ(scene->modified_, modified);
  EXPECT_EQ(scene->atomCount_, atoms);
}

TEST_F(EditData, OkAppliesClosesAndTheNextDialogOpensWhereItWasClosed) {
  OpenRockSalt();
  Document *d = doc();
  const int undo = d->MaxUndoLevel();
  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  // Larger than the pages need, so the size is the one asked for.
  const wxSize fitted = dialog->GetBestSize();
  dialog->SetSize(100, 150, std::max(1000, fitted.x + 20), std::max(820, fitted.y + 20));
  Pump(50);
  const wxRect closedAt = dialog->GetRect();
  dialog->GetPage()->GetPhaseSelector()->SetLayerName(0, "Halite");
  Click(dialog, wxID_OK);
  Pump(50);
  EXPECT_EQ(dialogOf(d), nullptr);
  EXPECT_TRUE(EditDialogs().empty());
  EXPECT_EQ(d->GetCurrent()->phases_[0]->title_, "Halite");
  EXPECT_EQ(d->MaxUndoLevel(), undo + 1);
  const int *layout = d->dialogLayouts_[DlgEdit::kKind];
  EXPECT_EQ(wxRect(layout[0], layout[1], layout[2], layout[3]), closedAt);

  // The toolkit may still move a shown dialog later (under the test's bare X
  // server it centres it on its parent): the place asked for is checked as
  // the dialog is shown.
  Command(NorixFrame::ID_EDIT_PHASE);
  DlgEdit *again = dialogOf(d);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetRect(), closedAt);
}

// OK after Apply with nothing edited between them records no step of its
// own, so the first Undo goes back to the state before Apply. An edit
// between Apply and OK still gets its step, and so does OK after an Undo in
// the main window, which carries the copy onto another state.
TEST_F(EditData, OkAfterApplyRecordsOnlyTheStepsThatChangeSomething) {
  OpenRockSalt();
  Document *d = doc();
  const std::string title = d->GetCurrent()->phases_[0]->title_;
  const float x = d->GetCurrent()->phases_[0]->sites_[0]->xyz_[0];
  const int undo = d->MaxUndoLevel();

  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->GetPage()->GetPhaseSelector()->SetLayerName(0, "Halite");
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(d->MaxUndoLevel(), undo + 1);
  Click(dialog, wxID_OK);
  Pump(50);
  EXPECT_EQ(dialogOf(d), nullptr);
  EXPECT_EQ(d->GetCurrent()->phases_[0]->title_, "Halite");
  EXPECT_EQ(d->MaxUndoLevel(), undo + 1) << "OK repeated the step of Apply";
  ASSERT_TRUE(d->undo(1));
  EXPECT_EQ(d->GetCurrent()->phases_[0]->title_, title);
  ASSERT_TRUE(d->redo(1));

  // Apply, a site moved, OK: two steps, the first Undo takes the move back.
  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->GetPage()->GetPhaseSelector()->SetLayerName(0, "Rock salt");
  Click(dialog, wxID_APPLY);
  dialog->GetPage()->GetWorkingScene()->phases_[0]->sites_[0]->xyz_[0] = x + 0.1f;
  Click(dialog, wxID_OK);
  Pump(50);
  EXPECT_EQ(d->MaxUndoLevel(), undo + 3);
  ASSERT_TRUE(d->undo(1));
  EXPECT_EQ(d->GetCurrent()->phases_[0]->title_, "Rock salt");
  EXPECT_EQ(d->GetCurrent()->phases_[0]->sites_[0]->xyz_[0], x);

  // Apply, Undo in the main window, OK: the copy comes back as a new step.
  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->GetPage()->GetPhaseSelector()->SetLayerName(0, "Salt");
  Click(dialog, wxID_APPLY);
  const int applied = d->MaxUndoLevel();
  ASSERT_TRUE(d->undo(1));
  Click(dialog, wxID_OK);
  Pump(50);
  EXPECT_EQ(d->MaxUndoLevel(), applied);
  EXPECT_EQ(d->GetCurrent()->phases_[0]->title_, "Salt");
  ASSERT_TRUE(d->undo(1));
  EXPECT_NE(d->GetCurrent()->phases_[0]->title_, "Salt");
}

TEST_F(EditData, AnUnnamedSceneIsNamedAfterItsFirstPhase) {
  const struct {
    const char *fileName;
    const char *firstTitle;  // null: no phase
    const char *expected;
  } cases[] = {
      {"", "Quartz", "Quartz"},
      {"", "", "New structure"},
      {"", nullptr, "New structure"},
      {"x.cif", "Quartz", "x.cif"},
      {"", "50%s", "50%s"},
  };
  for (const auto &c : cases) {
    Scene scene(0);
    scene.fileName_ = c.fileName;
    if (c.firstTitle) {
      scene.phases_.add(new Crystal(3));
      scene.phases_[0]->title_ = c.firstTitle;
    }
    NameUnnamedScene(scene);
    EXPECT_EQ(scene.fileName_, c.expected) << c.fileName << " / "
                                           << (c.firstTitle ? c.firstTitle : "(none)");
  }

  // Through Apply: the first phase's title as the selector shows it.
  OpenRockSalt();
  doc()->GetCurrent()->fileName_.clear();
  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->GetPage()->GetPhaseSelector()->SetLayerName(0, "Quartz");
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(doc()->GetCurrent()->fileName_, "Quartz");
}

// Applying a working copy without any phase would leave a document that can
// be neither shown, edited, undone nor saved: it is refused.
TEST_F(EditData, AWorkingCopyWithoutPhasesIsNotApplied) {
  OpenRockSalt();
  Document *d = doc();
  Scene *scene = d->GetCurrent();
  Crystal *phase = scene->phases_[0];
  const int undo = d->MaxUndoLevel();
  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  DlgEditPage *page = dialog->GetPage();
  page->GetWorkingScene()->phases_.clear();
  page->ReloadPhaseList(-1);
  EXPECT_EQ(page->GetCurrentPhase(), -1);
  // With no phase only the Phase page stays usable.
  EXPECT_TRUE(page->GetPageWindow(DlgEdit::PAGE_PHASE)->IsEnabled());
  for (int p = DlgEdit::PAGE_UNIT_CELL; p < DlgEdit::PAGE_COUNT; p++)
    EXPECT_FALSE(page->GetPageWindow(p)->IsEnabled()) << p;

  for (int button : {wxID_APPLY, wxID_OK}) {
    OutputCapture::err().clear();
    Click(dialog, button);
    Pump(20);
    EXPECT_NE(OutputCapture::err(), "") << button;
    EXPECT_EQ(dialogOf(d), dialog) << button;
    ASSERT_EQ(scene->phases_.size(), 1u) << button;
    EXPECT_EQ(scene->phases_[0], phase) << button;
    EXPECT_EQ(d->MaxUndoLevel(), undo) << button;
    EXPECT_TRUE(d->IsOK());
  }

  // A phase again: the pages come back and Apply goes through.
  page->GetWorkingScene()->phases_.add(new Crystal(3));
  page->ReloadPhaseList(0);
  EXPECT_EQ(page->GetCurrentPhase(), 0);
  EXPECT_TRUE(page->GetPageWindow(DlgEdit::PAGE_UNIT_CELL)->IsEnabled());
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(d->MaxUndoLevel(), undo + 1);
  EXPECT_EQ(scene->phases_[0]->title_, "New structure");
}

// When memory runs out while the applied structure is built, the document
// gets its phases back, records nothing, and the dialog stays open.
TEST_F(EditData, AFailedRebuildLeavesTheDocumentAsItWas) {
  OpenRockSalt();
  Document *d = doc();
  Scene *scene = d->GetCurrent();
  Crystal *phase = scene->phases_[0];
  const unsigned long sites = phase->sites_.size();
  const int undo = d->MaxUndoLevel();
  const unsigned long long atoms = scene->atomCount_;
  const std::string name = scene->fileName_;
  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  DlgEditPage *page = dialog->GetPage();
  page->GetWorkingScene()->phases_[0]->sites_.clear();
  page->GetWorkingScene()->phases_.add(new Crystal(3));
  page->ReloadPhaseList(0);

  static int failures;
  failures = 1;
  static void (*real)(Scene &, GLContext &);
  real = Scene::compileDisplayLists_;
  Scene::compileDisplayLists_ = [](Scene &s, GLContext &c) {
    if (failures > 0) {
      failures--;
      throw std::bad_alloc();
    }
    if (real) real(s, c);
  };
  OutputCapture::err().clear();
  Click(dialog, wxID_OK);
  Pump(20);
  EXPECT_NE(OutputCapture::err(), "");
  EXPECT_EQ(dialogOf(d), dialog) << "the dialog stays open with the edits";
  ASSERT_EQ(scene->phases_.size(), 1u);
  EXPECT_EQ(scene->phases_[0], phase);
  EXPECT_EQ(phase->sites_.size(), sites);
  EXPECT_EQ(scene->fileName_, name);
  EXPECT_EQ(scene->atomCount_, atoms) << "rebuilt as it was";
  EXPECT_EQ(d->MaxUndoLevel(), undo);
  EXPECT_EQ(page->GetWorkingScene()->phases_.size(), 2u);

  // Once the build succeeds the same edits go through.
  Click(dialog, wxID_OK);
  Pump(20);
  EXPECT_EQ(dialogOf(d), nullptr);
  EXPECT_EQ(scene->phases_.size(), 2u);
  EXPECT_EQ(d->MaxUndoLevel(), undo + 1);
}

TEST_F(EditData, PhaseSelectorFollowsTheWorkingPhases) {
  OpenRockSalt();
  DlgEdit *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  DlgEditPage *page = dialog->GetPage();
  Scene *work = page->GetWorkingScene();
  for (const char *t : {"Second", "Third"}) {
    Crystal *c = new Crystal(3);
    c->title_ = t;
    work->phases_.add(c);
  }
  page->ReloadPhaseList(2);
  nxLayerCombo *selector = page->GetPhaseSelector();
  ASSERT_EQ(selector->GetLayerCount(), 3);
  EXPECT_EQ(selector->GetLayerText(2), "Third");
  EXPECT_EQ(page->GetCurrentPhase(), 2);
  EXPECT_EQ(selector->GetSpin()->GetValue(), 3);
  // An index outside the list keeps the current phase.
  page->SelectPhase(5);
  EXPECT_EQ(page->GetCurrentPhase(), 2);
  EXPECT_EQ(selector->GetSpin()->GetValue(), 3);

  // The user's choice in the box reaches the page through the selector's
  // event.
  selector->GetCombo()->SetSelection(1);
  wxCommandEvent pick(wxEVT_COMBOBOX, selector->GetCombo()->GetId());
  pick.SetEventObject(selector->GetCombo());
  selector->GetCombo()->GetEventHandler()->ProcessEvent(pick);
  EXPECT_EQ(page->GetCurrentPhase(), 1);
  EXPECT_EQ(selector->GetSpin()->GetValue(), 2);

  // Apply titles the phases as the selector names them; a title typed into
  // the box renames the current entry.
  selector->SetLayerName(1, "Renamed");
  EXPECT_EQ(selector->GetSelection(), 1);
  selector->SetLayer(2);
  selector->GetCombo()->SetValue("Typed");
  Pump(20);
  EXPECT_EQ(selector->GetLayerText(2), "Typed");
  EXPECT_EQ(selector->GetLayerText(1), "Renamed");
  Click(dialog, wxID_APPLY);
  Scene *scene = doc()->GetCurrent();
  ASSERT_EQ(scene->phases_.size(), 3u);
  EXPECT_EQ(scene->phases_[0]->title_, work->phases_[0]->title_);
  EXPECT_EQ(scene->phases_[1]->title_, "Renamed");
  EXPECT_EQ(scene->phases_[2]->title_, "Typed");
}

// The crystal shape page: the crystal forms of the current phase in a plane
// table, edited on the working copy (forms shared with the document are
// replaced by copies, never changed) and drawn after Apply.
void PressButton(wxWindow *w, wxEventType type = wxEVT_BUTTON) {
  wxCommandEvent event(type, w->GetId());
  event.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(event);
}

// The user types `text` into a numeric field and leaves it.
void TypeInto(nxTextCtrl *field, const wxString &text) {
  field->ChangeValue(text);
  wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
  leave.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(leave);
}

TEST_F(EditData, ShapePageEditsFormsOnCopiesThatApplyDraws) {
  OpenRockSalt();
  Document *d = doc();
  Scene *scene = d->GetCurrent();
  ASSERT_TRUE(scene->phases_[0]->forms_.empty());

  Command(NorixFrame::ID_EDIT_SHAPE);
  Pump(50);
  DlgEdit *dialog = dialogOf(d);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetSelectedPage(), DlgEdit::PAGE_SHAPE);
  DlgEditPage *page = dialog->GetPage();
  nxDataViewHKLEditor *editor = page->GetShapeEditor();
  ASSERT_NE(editor, nullptr);
  Crystal *working = page->GetWorkingScene()->phases_[0];
  EXPECT_EQ(editor->GetObjects(), &working->forms_);
  EXPECT_EQ(editor->GetPhase(), working);
  // Forms have colours and symmetry; fitting them to atoms is not offered.
  EXPECT_TRUE(editor->GetColourRow().IsBound());
  ASSERT_NE(editor->GetSymmetryBox(), nullptr);
  EXPECT_EQ(editor->GetBestPlaneButton(), nullptr);

  // {1 0 0} as a whole form, 2 angstrom from the centre: a cube.
  PressButton(editor->GetNewButton());
  ASSERT_EQ(working->forms_.size(), 1u);
  TypeInto(editor->GetIndexField(0), "1");
  TypeInto(editor->GetIndexField(1), "0");
  TypeInto(editor->GetIndexField(2), "0");
  TypeInto(editor->GetDistanceField(), "2");
  editor->GetSymmetryBox()->SetValue(true);
  PressButton(editor->GetSymmetryBox(), wxEVT_CHECKBOX);
  Form *form = working->forms_[0];
  EXPECT_EQ(form->hkl_[0], 1.0);
  EXPECT_EQ(form->dist_, 2.0);
  EXPECT_NEAR(form->w_, 2.0 / scene->phases_[0]->cell_.cellParam_[0], 1e-6);
  EXPECT_NE(form->flags_ & HKLPlane::EQUIVALENTS, 0);
  EXPECT_TRUE(scene->phases_[0]->forms_.empty()) << "nothing reaches the document before Apply";

  Click(dialog, wxID_APPLY);
  Pump(50);
  Crystal *applied = scene->phases_[0];
  ASSERT_EQ(applied->forms_.size(), 1u);
  EXPECT_EQ(applied->forms_[0]->dist_, 2.0);
  // The six faces of the cube are built for the view.
  EXPECT_EQ(applied->faces_.size(), 6u);
  EXPECT_EQ(scene->faces_.size(), 6u);

  // The document's form is shared with the working copy; an edit replaces
  // the working row by a copy, so the applied form keeps its distance.
  Form *shared = applied->forms_[0];
  EXPECT_EQ(working->forms_[0], shared);
  TypeInto(editor->GetDistanceField(), "1");
  EXPECT_NE(working->forms_[0], shared);
  EXPECT_EQ(working->forms_[0]->dist_, 1.0);
  EXPECT_EQ(shared->dist_, 2.0);

  // Another phase's forms, and the template's when no phase is left.
  PressButton(editor->GetClearButton());
  EXPECT_TRUE(working->forms_.empty());
  EXPECT_EQ(applied->forms_.size(), 1u);
  Click(dialog, wxID_CANCEL);
  Pump(50);
  // The applied cube (white, the forms' default colour) in the view.
  frame->GetCanvas()->Refresh(false);
  Pump(300);
  SaveScreenshot(frame, "EditDataShape_cube_applied");
}

TEST_F(EditData, NewStructureCancelledLeavesTheWindowAsItWas) {
  OpenRockSalt();
  Document *shown = doc();
  const std::string title(frame->GetTitle().utf8_str());
  NewStructure([](DlgEdit *d) {
    EXPECT_EQ(d->GetTitle(), "New Data");
    EXPECT_TRUE(d->IsNewData());
    EXPECT_EQ(d->FindWindow(wxID_APPLY), nullptr);
    EXPECT_NE(d->FindWindow(wxID_OK), nullptr);
    SaveScreenshot(d, "EditData_new_data");
    Click(d, wxID_CANCEL);
  });
  EXPECT_EQ(tabTexts(), Texts{"NaCl.cif"});
  EXPECT_EQ(frame->GetNotebook()->documents_.size(), 1u);
  EXPECT_EQ(doc(), shown);
  EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), title);
  EXPECT_TRUE(EditDialogs().empty());
}

TEST_F(EditData, NewStructureAcceptedAddsItsDocument) {
  // A fresh window: the new structure takes the first tab.
  NewStructure([](DlgEdit *d) {
    d->GetPage()->GetPhaseSelector()->SetLayerName(0, "Quartz");
    Click(d, wxID_OK);
  });
  nxNotebook *tabs = frame->GetNotebook();
  ASSERT_EQ(tabs->documents_.size(), 1u);
  EXPECT_EQ(tabTexts(), Texts{"Quartz"});
  EXPECT_EQ(frame->GetTitle(), "Quartz - NORIX");
  ASSERT_EQ(doc(), tabs->documents_[0]);
  Scene *scene = doc()->GetCurrent();
  EXPECT_EQ(scene->modified_, 1);
  EXPECT_EQ(doc()->GetHistorySize(), 1u);
  EXPECT_EQ(doc()->dialogs_[DlgEdit::kKind], nullptr);
  SaveScreenshot(frame, "EditData_new_structure");

  // With "New tab" a further new structure gets a tab of its own, selected.
  NewStructure([](DlgEdit *d) { Click(d, wxID_OK); });
  EXPECT_EQ(tabTexts(), (Texts{"Quartz", "New structure"}));
  EXPECT_EQ(tabs->GetSelection(), 1);
  ASSERT_EQ(tabs->documents_.size(), 2u);
  EXPECT_EQ(doc(), tabs->documents_[1]);
  EXPECT_EQ(frame->GetTitle(), "New structure - NORIX");

  // With "Current tab" an unmodified document is replaced without a
  // question.
  defParam.windowFlags_ |= 4;
  doc()->GetCurrent()->modified_ = 0;
  NewStructure([](DlgEdit *d) {
    d->GetPage()->GetPhaseSelector()->SetLayerName(0, "Third");
    Click(d, wxID_OK);
  });
  EXPECT_EQ(tabTexts(), (Texts{"Quartz", "Third"}));
  ASSERT_EQ(tabs->documents_.size(), 2u);
  EXPECT_EQ(tabs->documents_[1]->GetCurrent()->phases_[0]->title_, "Third");
  EXPECT_EQ(doc(), tabs->documents_[1]);
}

}  // namespace
