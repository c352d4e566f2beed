// The "Volumetric data" page of the Edit Data dialog in a real main window:
// importing grids into the working copy with the operations dialog, the
// arithmetic of the import requests against the values a trusted library
// wrote, refusals that leave the working copy untouched, the texture grid,
// the interpolation factor, deleting, and what Apply and Cancel do.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/FileTypes.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/OpenWildcard.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/tables/SelectDataToRead.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

// The macros are joined to the names as adjacent string literals, so NORIX_DATA_DIR and
// NORIX_TEST_DATA_DIR must end in a slash. kGrids has to stay above the paths built from it,
// because globals in one source file are initialised from top to bottom.
const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";
const std::string kGrids = NORIX_TEST_DATA_DIR "volume/grids/";
const std::string kCube = kGrids + "field.cube";    // 5 x 6 x 7, a = 4
const std::string kChgcar = kGrids + "CHGCAR";      // the same cell and counts
const std::string kXplor = kGrids + "map.xplor";    // 6 x 4 x 5, another cell
// The same numbers as wxYES, wxNO and wxCANCEL. Tests store one of them in answer(), and Ask hands
// it to the library as the user's reply.
const int kYes = 2, kNo = 8, kCancel = 16;

// The grids the files hold, as written by the script that made them.
struct Reference {
  // Counts of intervals, not of points. An axis with n intervals has n + 1 points, both ends
  // included, so 5 x 6 x 7 means 6 * 7 * 8 = 336 values.
  int n[3];
  float cell[6];
  // The x index runs fastest, then y, then z. Point (1, 2, 3) of the cube is at 1 + 6 * (2 + 7 *
  // 3) = 139.
  std::vector<float> values;
};

// Reads reference.txt on the first call and keeps the table for the rest of the run, so a returned
// reference stays valid while a test fetches a second one. A grid takes two lines: the file name,
// three counts and six cell parameters, then the values. An unknown name makes at() throw
// std::out_of_range.
const Reference &ReferenceOf(const std::string &name) {
  static std::map<std::string, Reference> table;
  if (table.empty()) {
    std::ifstream in(kGrids + "reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream head(line);
      std::string file;
      Reference r;
      head >> file >> r.n[0] >> r.n[1] >> r.n[2];
      for (float &p : r.cell) head >> p;
      std::getline(in, line);
      std::istringstream values(line);
      // The loop ends at the first failed extraction, normally the end of the line. The number of
      // values is not checked against the counts here; a wrong number shows up later as a size
      // mismatch in ExpectValues.
      for (float v; values >> v;) r.values.push_back(v);
      table[file] = r;
    }
  }
  return table.at(name);
}

// Expected values next to actual ones, within single precision.
void ExpectValues(const std::vector<float> &actual, const std::vector<float> &expected,
                  const std::string &what) {
  // The sizes are compared first because the loop indexes both vectors with one counter. The
  // tolerance is absolute near zero and relative for large values: 2e-6 for an expected 0, 8e-6
  // for an expected 3. A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); i++)
    ASSERT_NEAR(actual[i], expected[i], 2e-6 * (1 + std::fabs(expected[i])))
        << what << " at " << i;
}

// Applies f to each value in order, so the reference values of a file can be turned into the
// result expected from a request, for example doubled after the same grid is added twice.
std::vector<float> Map(const std::vector<float> &v, const std::function<float(float)> &f) {
  std::vector<float> out;
  for (float x : v) out.push_back(f(x));
  return out;
}

std::vector<std::string> ListTexts(wxListBox *list) {
  std::vector<std::string> texts;
  for (unsigned i = 0; i < list->GetCount(); i++)
    texts.push_back(std::string(list->GetString(i).utf8_str()));
  return texts;
}

// The modal dialog with this title that is up now, if any.
wxDialog *ModalDialog(const wxString &title) {
  // Walks wxWidgets' global list of top-level windows. Asking for IsModal() as well as the title
  // passes over a dialog that exists but is not running its modal loop.
  for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
    if (wxDialog *d = dynamic_cast<wxDialog *>(n->GetData()))
      if (d->IsModal() && d->GetTitle() == title) return d;
  return nullptr;
}

// Runs `action`; once the "Choose operations" dialog is up, `inside` gets it
// and must end it.
void WithOperationsDialog(const std::function<void(wxDialog *)> &inside,
                          const std::function<void()> &action) {
  // The callback must be queued before `action` runs: ShowModal blocks inside `action`, and its
  // nested event loop is what executes the callback. It refers to locals of this function by
  // reference, so `action` has to open the dialog before it returns. If no modal loop ran the
  // callback, `ran` is still false and the final check reports it.
  bool ran = false;
  wxTheApp->CallAfter([&] {
    ran = true;
    wxDialog *d = ModalDialog("Choose operations");
    if (!d) {
      ADD_FAILURE() << "no operations dialog";
      return;
    }
    inside(d);
  });
  action();
  EXPECT_TRUE(ran);
}

wxRadioBox *RadioBox(wxDialog *d, const wxString &label) {
  // Looks at direct children only, and the label has to match exactly. The result is null when no
  // radio box fits, so callers that may meet that case have to test it.
  for (wxWindow *w : d->GetChildren())
    if (wxRadioBox *r = dynamic_cast<wxRadioBox *>(w))
      if (r->GetLabel() == label) return r;
  return nullptr;
}

// Chooses item `index` of a radio box as a click does.
void Choose(wxRadioBox *box, int index) {
  // SetSelection changes the control without sending an event. The event is therefore built by
  // hand, otherwise the dialog would not react, for instance by enabling the factor field.
  box->SetSelection(index);
  wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
  event.SetInt(index);
  event.SetEventObject(box);
  box->GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow *parent, int id) {
  // FindWindow searches nested children too, so a dialog or a page can serve as the parent. The
  // event goes to the button's own handler and, being a command event, propagates up to the window
  // that handles it. The call returns after the handlers have run.
  wxWindow *button = parent->FindWindow(id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

// Each test gets a fresh main window with rock salt open and the Edit Data dialog on its
// volumetric page. Tests change the working copy through page and look at the document through
// doc. The question and file dialog hooks are global, so SetUp saves them and TearDown puts them
// back.
class EditVolumetric : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibraryOnce();
    // Captures the program's output for the length of the test; the refusal tests read the
    // messages back through OutputCapture::err().
    quiet_.reset(new OutputCapture);
    savedAsker_ = SaveQuestionAsker();
    savedQuestion_ = IO::PrintDialog;
    savedChooser_ = DlgEditPage::VolumetricFileChooser();
    // Answers a save question with No at once, so that no modal box waits for a user during the
    // test.
    SaveQuestionAsker() = [](const wxString &, const wxString &) {
      return static_cast<int>(wxNO);
    };
    // The list and the answer are function statics that outlive a single test, so both are reset
    // before the new test can read them.
    questions().clear();
    answer() = kNo;
    IO::PrintDialog = &Ask;
    // By default a file dialog counts as a failure. A test that expects one installs its own
    // chooser over this.
    DlgEditPage::VolumetricFileChooser() = [](const std::string &) {
      ADD_FAILURE() << "unexpected file dialog";
      return std::string();
    };
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(900, 700),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(50);
    ASSERT_TRUE(frame->OpenFile(kRockSalt, 0));
    doc = frame->GetCanvas()->GetDocument();
    ASSERT_NE(doc, nullptr);
    // Sends the menu command to the frame as choosing the menu item would, so opening the dialog
    // on the right page is covered as well. The document's slot for this kind of dialog then holds
    // it.
    wxCommandEvent open(wxEVT_MENU, NorixFrame::ID_EDIT_VOLUMETRIC);
    frame->GetEventHandler()->ProcessEvent(open);
    Pump(50);
    dialog = dynamic_cast<DlgEdit *>(doc->dialogs_[DlgEdit::kKind]);
    ASSERT_NE(dialog, nullptr);
    page = dialog->GetPage();
    ASSERT_EQ(dialog->GetSelectedPage(), DlgEdit::PAGE_VOLUMETRIC);
  }
  void TearDown() override {
    // The canvas lets go of the document before the notebook's list is emptied, so it does not
    // point at a document that the list no longer holds.
    frame->GetCanvas()->SetDocument(nullptr);
    frame->GetNotebook()->documents_.clear();
    frame->Destroy();
    // Destroy() on a top-level window is deferred: the frame is deleted later from the event loop.
    // Waiting until it has left wxTopLevelWindows keeps it out of the next test. The hooks are
    // restored after that, so a question raised while the frame closes still gets the scripted
    // answer.
    PumpUntil([this] { return !wxTopLevelWindows.Find(frame); });
    Pump(20);
    IO::PrintDialog = savedQuestion_;
    SaveQuestionAsker() = savedAsker_;
    DlgEditPage::VolumetricFileChooser() = savedChooser_;
    quiet_.reset();
  }

  // Static, like answer(), because Ask is installed as a plain function pointer and has no fixture
  // object to store its state in.
  static std::vector<std::string> &questions() {
    static std::vector<std::string> v;
    return v;
  }
  static int &answer() {
    static int a = kNo;
    return a;
  }
  // The library's questions are answered with answer() and recorded.
  static int Ask(int, const char *title, const char *, ...) {
    // Records the title alone; the message format and its arguments are ignored. Tests compare the
    // whole list, so an extra question fails them as much as a missing one.
    questions().push_back(title);
    return answer();
  }

  // Looks the phase up anew at each call instead of caching it, so the tests see the object that
  // the working scene holds at that moment.
  Crystal &working() { return *page->GetWorkingScene()->phases_[0]; }
  // Dereferences volData_ without a check, so it is meant for use after an import has given the
  // phase a grid. A grid emptied by deleting its last request can still be asked for HasData().
  VolData &vol() { return *working().volData_; }
  // kind 1 addresses the density grid and kind 2 the texture grid. A request is one string of
  // sign, factor, a space and the path, for example "+1.000000E+00 " followed by the file. The
  // result is 0 on success and negative when the import is refused.
  int Import(int kind, int op, const std::string &prefix, const std::string &path) {
    return page->ImportVolumetricRequest(kind, op, prefix + path);
  }
  // The user's choice in the interpolation spin control.
  void Spin(int value) {
    nxSpinCtrl *spin = page->GetInterpolationSpin();
    // SetValue sends no event, so the spin event is delivered by hand for the page to take over
    // the new factor.
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(value);
    spin->GetEventHandler()->ProcessEvent(event);
  }

  NorixFrame *frame = nullptr;
  Document *doc = nullptr;
  DlgEdit *dialog = nullptr;
  DlgEditPage *page = nullptr;

 private:
  std::unique_ptr<OutputCapture> quiet_;
  SaveAsker savedAsker_;
  IO::DialogFunc savedQuestion_ = nullptr;
  DlgEditPage::VolumetricFileAsker savedChooser_;
};

using Texts = std::vector<std::string>;

TEST_F(EditVolumetric, ImportGoesToTheWorkingCopyAndApplyDrawsIt) {
  const Reference &cube = ReferenceOf("field.cube");
  Scene *scene = doc->GetCurrent();
  const int undo = doc->MaxUndoLevel();
  EXPECT_TRUE(ListTexts(page->GetDensityList()).empty());
  EXPECT_EQ(page->GetInterpolationSpin()->GetValue(), 1);

  // The grid's cell differs from rock salt's: "No" keeps the phase's cell.
  answer() = kNo;
  const std::string request = "+1.000000E+00 " + kCube;
  ASSERT_EQ(page->ImportVolumetricRequest(1, DlgEditPage::IMPORT_ADD, request), 0);
  // Comparing with a list of one title also proves that the cell question was asked exactly once.
  EXPECT_EQ(questions(), Texts{"Warning!"});
  EXPECT_EQ(ListTexts(page->GetDensityList()), Texts{request});
  EXPECT_EQ(working().densityImports_, Texts{request});
  for (int k = 0; k < 3; k++) EXPECT_EQ(vol().n_[k], cube.n[k]);
  ExpectValues(vol().data_, cube.values, "imported");
  EXPECT_NEAR(working().cell_.cellParam_[0], scene->phases_[0]->cell_.cellParam_[0], 1e-6);

  // Nothing has reached the document yet.
  const VolData *held = scene->phases_[0]->volData_.get();
  // Both states count as "no data" here: no grid object at all, or an object without values.
  EXPECT_TRUE(held == nullptr || !held->HasData());
  EXPECT_TRUE(scene->phases_[0]->densityImports_.empty());
  SaveScreenshot(dialog, "EditVolumetric_page");

  // The level the import derived from these random values lies above them
  // all; a level inside their range draws a surface.
  ObjVector<IsoLevel> &levels = page->GetWorkingScene()->style_.isoLevels_;
  ASSERT_EQ(levels.size(), 1u);
  // Must come after the import, which creates the level, and before Apply, whose result is checked
  // for triangles below. With a level above all values the surface would be empty.
  levels[0]->level_ = 1.0f;
  Click(dialog, wxID_APPLY);
  Pump(50);
  ASSERT_EQ(scene->phases_.size(), 1u);
  Crystal &applied = *scene->phases_[0];
  ASSERT_TRUE(applied.volData_.get() && applied.volData_->HasData());
  ExpectValues(applied.volData_->data_, cube.values, "applied");
  EXPECT_EQ(applied.densityImports_, Texts{request});
  // The whole edit, import and changed level together, costs one undo step.
  EXPECT_EQ(doc->MaxUndoLevel(), undo + 1);
  EXPECT_GT(scene->isosurface_->triangles_.rows(), 0u) << "the isosurface is drawn";
  dialog->Hide();
  frame->GetCanvas()->Refresh();
  Pump(200);
  SaveScreenshot(frame->GetCanvas(), "EditVolumetric_applied");
}

TEST_F(EditVolumetric, CancelLeavesTheDocumentWithoutData) {
  Scene *scene = doc->GetCurrent();
  Crystal *phase = scene->phases_[0];
  const int undo = doc->MaxUndoLevel();
  ASSERT_EQ(Import(1, DlgEditPage::IMPORT_ADD, "+1.000000E+00 ", kCube), 0);
  // Changes a second property of the working copy, so the test below shows that Cancel drops the
  // interpolation factor as well as the grid.
  Spin(2);
  Click(dialog, wxID_CANCEL);
  Pump(50);
  EXPECT_EQ(doc->dialogs_[DlgEdit::kKind], nullptr);
  ASSERT_EQ(scene->phases_.size(), 1u);
  // Compares addresses: Cancel must leave the very same phase object in the scene, not an equal
  // copy.
  EXPECT_EQ(scene->phases_[0], phase);
  EXPECT_TRUE(!phase->volData_.get() || !phase->volData_->HasData());
  EXPECT_TRUE(phase->densityImports_.empty());
  EXPECT_EQ(phase->densityResolution_, 1);
  EXPECT_EQ(doc->MaxUndoLevel(), undo);
}

// Each case imports the cube once as it is, then once more with `prefix`.
TEST_F(EditVolumetric, RequestsCombineTheNewValuesWithTheHeldOnes) {
  const std::vector<float> &v = ReferenceOf("field.cube").values;
  // The first import holds x at each point and the second brings x again. Multiplying with factor
  // 2 gives 2 * x * x. Dividing with factor 3 gives 3 and not 1/3, because the factor scales the
  // quotient x / x. Replacing with -2 forgets the held x and leaves -2 * x.
  const struct {
    int op;
    const char *prefix;
    std::function<float(float)> expected;
  } cases[] = {
      {DlgEditPage::IMPORT_ADD, "+1.000000E+00 ", [](float x) { return 2 * x; }},
      {DlgEditPage::IMPORT_SUBTRACT, "-1.000000E+00 ", [](float) { return 0.0f; }},
      {DlgEditPage::IMPORT_MULTIPLY, "x+2.000000E+00 ", [](float x) { return 2 * x * x; }},
      {DlgEditPage::IMPORT_DIVIDE, "/+3.000000E+00 ", [](float) { return 3.0f; }},
      {DlgEditPage::IMPORT_ADD, "+1.481847E-01 ", [](float x) { return x + 0.1481847f * x; }},
      {DlgEditPage::IMPORT_REPLACE, "-2.000000E+00 ", [](float x) { return -2 * x; }},
  };
  for (const auto &c : cases) {
    const std::string first = "+1.000000E+00 " + kCube;
    // Empties the list left by the previous case; the replacing import that follows then resets
    // the grid, so each case starts from the plain cube.
    working().densityImports_.clear();
    ASSERT_EQ(page->ImportVolumetricRequest(1, DlgEditPage::IMPORT_REPLACE, first), 0);
    ASSERT_EQ(Import(1, c.op, c.prefix, kCube), 0) << c.prefix;
    ExpectValues(vol().data_, Map(v, c.expected), c.prefix);
    // Replacing leaves the new request alone in the list.
    const Texts expected = c.op == DlgEditPage::IMPORT_REPLACE
                               ? Texts{c.prefix + kCube}
                               : Texts{first, c.prefix + kCube};
    // The phase's list and the list box are checked separately, since the page has to refresh the
    // box itself after a change to the model.
    EXPECT_EQ(working().densityImports_, expected) << c.prefix;
    EXPECT_EQ(ListTexts(page->GetDensityList()), expected) << c.prefix;
  }
}

// A grid that cannot join the held one, a file that cannot be read and a
// cancelled cell question are refused; the working copy stays exactly as it
// was, the list too.
TEST_F(EditVolumetric, ARefusedImportLeavesTheWorkingCopyAsItWas) {
  const std::vector<float> &v = ReferenceOf("field.cube").values;
  const std::string first = "+1.000000E+00 " + kCube;
  ASSERT_EQ(page->ImportVolumetricRequest(1, DlgEditPage::IMPORT_ADD, first), 0);
  // The address is kept as well as the values, so a refused import that swapped in an equal grid
  // object would still be noticed.
  const VolData *before = working().volData_.get();
  const float a = working().cell_.cellParam_[0];

  // The first case fails on the counts, 6 x 4 x 5 against 5 x 6 x 7. The second could replace the
  // grid, but the cell question is cancelled. The third has no file to read (-4), and the fourth
  // names a file that exists but has no known type (-1).
  const struct {
    int op;
    std::string path;
    int answerGiven;
    int result;
    const char *message;
  } cases[] = {
      {DlgEditPage::IMPORT_ADD, kXplor, kYes, -1, "do not match each other"},
      {DlgEditPage::IMPORT_REPLACE, kXplor, kCancel, -1, ""},
      {DlgEditPage::IMPORT_REPLACE, kGrids + "missing.cube", kYes, -4, "not found"},
      {DlgEditPage::IMPORT_REPLACE, kGrids + "reference.txt", kYes, -1,
       "not a known file type: reference.txt"},
  };
  for (const auto &c : cases) {
    answer() = c.answerGiven;
    // Drops the messages of the previous case, which could otherwise satisfy the search below.
    OutputCapture::err().clear();
    EXPECT_EQ(Import(1, c.op, "+1.000000E+00 ", c.path), c.result) << c.path;
    EXPECT_NE(OutputCapture::err().find(c.message), std::string::npos)
        << c.path << ": " << OutputCapture::err();
    EXPECT_EQ(working().densityImports_, Texts{first}) << c.path;
    EXPECT_EQ(ListTexts(page->GetDensityList()), Texts{first}) << c.path;
    EXPECT_EQ(working().volData_.get(), before) << c.path;
    ExpectValues(vol().data_, v, c.path);
    // Exact comparison is right here: the cell must be untouched, not recomputed to nearly the
    // same number.
    EXPECT_EQ(working().cell_.cellParam_[0], a) << c.path;
  }
}

TEST_F(EditVolumetric, DeleteRemovesTheSelectedRequestAndRebuilds) {
  const std::vector<float> &v = ReferenceOf("field.cube").values;
  const std::string add = "+1.000000E+00 " + kCube, twice = "+2.000000E+00 " + kCube;
  ASSERT_EQ(page->ImportVolumetricRequest(1, DlgEditPage::IMPORT_ADD, add), 0);
  ASSERT_EQ(page->ImportVolumetricRequest(1, DlgEditPage::IMPORT_ADD, twice), 0);
  // One times plus two times the file gives 3 * x. The different factors make it visible which
  // request a later deletion removed.
  ExpectValues(vol().data_, Map(v, [](float x) { return 3 * x; }), "both");
  wxWindow *volPage = page->GetPageWindow(DlgEdit::PAGE_VOLUMETRIC);

  // Without a selection nothing happens.
  page->GetDensityList()->SetSelection(wxNOT_FOUND);
  Click(volPage, DlgEditPage::ID_DELETE_DENSITY);
  EXPECT_EQ(working().densityImports_, (Texts{add, twice}));

  page->GetDensityList()->SetSelection(0);
  Click(volPage, DlgEditPage::ID_DELETE_DENSITY);
  EXPECT_EQ(working().densityImports_, Texts{twice});
  EXPECT_EQ(ListTexts(page->GetDensityList()), Texts{twice});
  // Removing the first request leaves 2 * x. Had the second one gone instead, the result would be
  // x.
  ExpectValues(vol().data_, Map(v, [](float x) { return 2 * x; }), "second alone");

  // Deleting the only entry leaves the grid empty.
  page->GetDensityList()->SetSelection(0);
  Click(volPage, DlgEditPage::ID_DELETE_DENSITY);
  EXPECT_TRUE(working().densityImports_.empty());
  EXPECT_TRUE(ListTexts(page->GetDensityList()).empty());
  EXPECT_FALSE(vol().HasData());
  // An index past the list is no entry.
  EXPECT_EQ(page->DeleteVolumetricEntry(1, 0), 1);
}

TEST_F(EditVolumetric, InterpolationRefinesTheWorkingGridOnly) {
  const Reference &cube = ReferenceOf("field.cube");
  ASSERT_EQ(Import(1, DlgEditPage::IMPORT_ADD, "+1.000000E+00 ", kCube), 0);
  Click(dialog, wxID_APPLY);
  Crystal *applied = doc->GetCurrent()->phases_[0];
  // Remembers the address of the document's grid after Apply. Refining must build a new grid for
  // the working copy and leave this object alone, which the address and the counts further down
  // confirm.
  const VolData *shared = applied->volData_.get();
  ASSERT_TRUE(shared && shared->HasData());

  Spin(2);
  EXPECT_EQ(working().densityResolution_, 2);
  for (int k = 0; k < 3; k++) EXPECT_EQ(vol().n_[k], 2 * cube.n[k]);
  // Factor 2 turns 5 x 6 x 7 intervals into 10 x 12 x 14, and with both ends that is 11 * 13 * 15
  // = 2145 points. Point (x, y, z) of the file lands on (2x, 2y, 2z); a point with an odd index on
  // some axis is an interpolated one.
  EXPECT_EQ(vol().data_.size(), 11u * 13u * 15u);
  // The points of the file keep their values.
  for (int z = 0; z <= cube.n[2]; z++)
    for (int y = 0; y <= cube.n[1]; y++)
      for (int x = 0; x <= cube.n[0]; x++)
        ASSERT_FLOAT_EQ(vol().data_[vol().Index(2 * x, 2 * y, 2 * z)],
                        cube.values[x + (cube.n[0] + 1) * (y + (cube.n[1] + 1) * z)]);
  // The document keeps its grid until Apply.
  EXPECT_EQ(applied->volData_.get(), shared);
  for (int k = 0; k < 3; k++) EXPECT_EQ(shared->n_[k], cube.n[k]);
  EXPECT_EQ(applied->densityResolution_, 1);

  // An import at factor 2 reads the file and refines the result.
  const std::vector<float> refined = vol().data_;
  ASSERT_EQ(Import(1, DlgEditPage::IMPORT_ADD, "+1.000000E+00 ", kCube), 0);
  // The counts stay at twice those of the file. Refining the already refined grid again would have
  // given four times as many intervals.
  for (int k = 0; k < 3; k++) EXPECT_EQ(vol().n_[k], 2 * cube.n[k]);
  ExpectValues(vol().data_, Map(refined, [](float x) { return 2 * x; }), "refined sum");

  Spin(1);
  for (int k = 0; k < 3; k++) EXPECT_EQ(vol().n_[k], cube.n[k]);
  // Both requests are still in force at factor 1, so the grid is the doubled file and not a single
  // copy of it.
  ExpectValues(vol().data_, Map(cube.values, [](float x) { return 2 * x; }), "back to 1");
  EXPECT_EQ(page->GetInterpolationSpin()->GetValue(), 1);
}

TEST_F(EditVolumetric, TheTextureGridFollowsTheDensityGrid) {
  const Reference &cube = ReferenceOf("field.cube"), &chg = ReferenceOf("CHGCAR");
  const std::string texture = "+1.000000E+00 " + kChgcar;
  // Without a density grid there is nothing to colour.
  EXPECT_LT(page->ImportVolumetricRequest(2, DlgEditPage::IMPORT_ADD, texture), 0);
  // The refused request must not be left in the list, where a later rebuild would pick it up.
  EXPECT_TRUE(working().textureImports_.empty());

  ASSERT_EQ(Import(1, DlgEditPage::IMPORT_ADD, "+1.000000E+00 ", kCube), 0);
  ASSERT_EQ(page->ImportVolumetricRequest(2, DlgEditPage::IMPORT_ADD, texture), 0);
  EXPECT_EQ(ListTexts(page->GetTextureList()), Texts{texture});
  ExpectValues(vol().texture_, chg.values, "texture");
  // Density and texture are two arrays of one VolData with the same counts, so an import into one
  // has to leave the other as it was.
  ExpectValues(vol().data_, cube.values, "density kept");

  // A texture of other counts is refused with the message.
  OutputCapture::err().clear();
  EXPECT_EQ(Import(2, DlgEditPage::IMPORT_ADD, "+1.000000E+00 ", kXplor), -1);
  EXPECT_NE(OutputCapture::err().find("do not match each other"), std::string::npos);
  EXPECT_EQ(working().textureImports_, Texts{texture});

  // At factor 2 both grids are refined together, and a new texture or
  // density request is read against the grid of the file, not the refined
  // one.
  Spin(2);
  ASSERT_EQ(vol().texture_.size(), vol().data_.size());
  // Copies, not references: the following imports change the arrays these are compared with.
  const std::vector<float> texture2 = vol().texture_, density2 = vol().data_;
  ASSERT_EQ(Import(2, DlgEditPage::IMPORT_ADD, "+1.000000E+00 ", kChgcar), 0);
  ExpectValues(vol().texture_, Map(texture2, [](float x) { return 2 * x; }), "texture sum");
  ExpectValues(vol().data_, density2, "density at factor 2");
  ASSERT_EQ(Import(1, DlgEditPage::IMPORT_REPLACE, "-1.000000E+00 ", kCube), 0);
  ExpectValues(vol().data_, Map(density2, [](float x) { return -x; }), "replaced density");
  // Replacing the density does not drop the texture. Both texture requests still count, which is
  // why twice the single refined texture is expected.
  ExpectValues(vol().texture_, Map(texture2, [](float x) { return 2 * x; }), "texture again");
  for (int k = 0; k < 3; k++) EXPECT_EQ(vol().n_[k], 2 * cube.n[k]);

  // Index 1 is the second of two equal requests; with it gone, the texture falls back to the
  // single refined one.
  page->GetTextureList()->SetSelection(1);
  Click(page->GetPageWindow(DlgEdit::PAGE_VOLUMETRIC), DlgEditPage::ID_DELETE_TEXTURE);
  EXPECT_EQ(working().textureImports_, Texts{texture});
  ExpectValues(vol().texture_, texture2, "one texture");
}

TEST_F(EditVolumetric, OperationsDialogWritesTheRequestPrefix) {
  // How a case ends the dialog.
  enum End { OK, CLOSE_BOX, ESCAPE };
  // Operations 0 to 4 write "+", "-", "+", "x+" and "/+" before the factor, so replacing looks
  // like adding in the prefix. "4*0.5" is evaluated to 2, while "abc" falls back to 1. Choosing a
  // preset unit after typing "5" overrides the typed number. The close box and Escape still yield
  // the chosen prefix, so they act as OK and not as a cancel.
  const struct {
    // The number of requests already held. Multiplying and dividing are offered from one request
    // on, so the dialog has five operations then and three at zero.
    int count;
    int op, unit;
    const char *typed;  // into the factor field under "Other factor", not committed
    int afterUnit;      // -1: the unit stays
    int part;           // -1: none chosen
    End end;
    const char *prefix;
  } cases[] = {
      {0, 0, 0, nullptr, -1, -1, OK, "+1.000000E+00 "},
      {0, 1, 3, "2", -1, -1, OK, "-2.000000E+00 "},
      {1, 3, 1, nullptr, -1, -1, OK, "x+1.481847E-01 "},
      {1, 4, 2, nullptr, -1, -1, OK, "/+6.748334E+00 "},
      {0, 0, 3, "5", 0, -1, OK, "+1.000000E+00 "},
      {0, 0, 3, "5", 2, -1, OK, "+6.748334E+00 "},
      {0, 2, 3, "abc", -1, -1, OK, "+1.000000E+00 "},
      {0, 1, 3, "4*0.5", -1, -1, OK, "-2.000000E+00 "},
      {0, 0, 0, nullptr, -1, 2, OK, "+1.000000E+00[2] "},
      {0, 1, 1, nullptr, -1, -1, CLOSE_BOX, "-1.481847E-01 "},
      {1, 3, 0, nullptr, -1, -1, ESCAPE, "x+1.000000E+00 "},
  };
  for (const auto &c : cases) {
    std::string prefix;
    // Starts at a value that no case expects, so the check after the dialog cannot pass by
    // accident.
    int op = -1;
    WithOperationsDialog(
        [&](wxDialog *d) {
          wxRadioBox *operation = RadioBox(d, "Operation");
          wxRadioBox *unit = RadioBox(d, "Convert the unit");
          // Finds the field by window name; "text" is the default name of a wxTextCtrl. Casting a
          // null result gives null again, so the one test below covers both a missing control and
          // one of the wrong type.
          nxTextCtrl *factor = dynamic_cast<nxTextCtrl *>(d->FindWindow("text"));
          wxChoice *part = dynamic_cast<wxChoice *>(d->FindWindow(9));
          if (!operation || !unit || !factor || !part) {
            ADD_FAILURE() << "controls missing";
            // The dialog has to be ended on this path too. Otherwise its modal loop would go on
            // running and the test would hang.
            d->EndModal(wxID_OK);
            return;
          }
          EXPECT_EQ(operation->GetCount(), c.count > 0 ? 5u : 3u);
          EXPECT_EQ(unit->GetCount(), 4u);
          EXPECT_FALSE(factor->IsEnabled());
          // A file with one data set offers no choice of data.
          EXPECT_FALSE(part->IsEnabled());
          EXPECT_EQ(part->GetSelection(), wxNOT_FOUND);
          operation->SetSelection(c.op);
          Choose(unit, c.unit);
          EXPECT_EQ(factor->IsEnabled(), c.unit == 3);
          // ChangeValue sends no text event, so the dialog learns of the typed factor only if it
          // reads the field when it ends.
          if (c.typed) factor->ChangeValue(c.typed);
          if (c.afterUnit >= 0) Choose(unit, c.afterUnit);
          // Sets the selection although the control is disabled; this checks how the index gets
          // into the prefix, here as "[2]".
          if (c.part >= 0) part->SetSelection(c.part);
          if (c.op == 3 && c.unit == 1) SaveScreenshot(d, "EditVolumetric_operations");
          if (c.end == OK) {
            Click(d, wxID_OK);
          } else if (c.end == CLOSE_BOX) {
            d->Close();
          } else {
            // wxWidgets dialogs handle Escape as a char hook event. Sending that event directly
            // works without keyboard focus on the window.
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(d);
            d->GetEventHandler()->ProcessEvent(key);
          }
          // A dialog that has been ended is no longer modal. If one of the three ways out did
          // nothing, it is closed here so that the run can go on.
          if (d->IsModal()) {
            ADD_FAILURE() << "the dialog did not end: " << c.prefix;
            d->EndModal(wxID_OK);
          }
        },
        [&] { op = page->ChooseImportOperation(prefix, c.count, kCube); });
    EXPECT_EQ(prefix, c.prefix);
    EXPECT_EQ(op, c.op) << c.prefix;
  }
}

// A general grid file of 2 x 2 x 2 intervals with two values per point,
// +w and -w, w = 1 + point index.
std::string TwoSetGrid(const TempDir &dir) {
  std::string bytes;
  // Appends the four bytes of the number in the byte order of the machine running the test; real
  // does the same for a float.
  auto word = [&](int32_t i) { bytes.append(reinterpret_cast<const char *>(&i), 4); };
  auto real = [&](float f) { bytes.append(reinterpret_cast<const char *>(&f), 4); };
  for (int32_t h : {1, 0, 0, 0}) word(h);
  std::string title = "two data sets";
  // The title field is exactly 80 bytes wide, padded with zero bytes, so that the words after it
  // start at a fixed offset.
  title.resize(80, '\0');
  bytes += title;
  for (int32_t h : {0, 0, 2, 3, 3, 3, 3, 27}) word(h);  // general, full, 2 per point, 3D
  for (float p : {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f}) real(p);
  // Two intervals per axis make 3 * 3 * 3 = 27 points. The two values of a point lie next to each
  // other: 1 and -1 for the first, 27 and -27 for the last.
  for (int i = 0; i < 27; i++) {
    real(1.0f + i);
    real(-1.0f - i);
  }
  return dir.Write("two.ggrid", bytes);
}

TEST_F(EditVolumetric, OneDataSetOfATwoSetFileIsChosenInTheDialog) {
  TempDir dir;
  const std::string path = TwoSetGrid(dir);
  std::string prefix;
  WithOperationsDialog(
      [](wxDialog *d) {
        wxChoice *part = dynamic_cast<wxChoice *>(d->FindWindow(9));
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->IsEnabled());
        part->SetSelection(2);
        Click(d, wxID_OK);
      },
      [&] { page->ChooseImportOperation(prefix, 0, path); });
  // The number in brackets counts data sets from 1, so [2] picks the negative set and [1], used
  // below, the positive one.
  EXPECT_EQ(prefix, "+1.000000E+00[2] ");
  ASSERT_EQ(page->ImportVolumetricRequest(1, DlgEditPage::IMPORT_ADD, prefix + path), 0);
  ASSERT_EQ(vol().data_.size(), 27u);
  // Small whole numbers are exact in a float, so no tolerance is needed. Point 4 must hold -5.
  for (int i = 0; i < 27; i++) ASSERT_EQ(vol().data_[i], -1.0f - i) << i;
  EXPECT_EQ(working().densityImports_, Texts{prefix + path});
  // The first data set, subtracted: the negative set doubled.
  ASSERT_EQ(Import(1, DlgEditPage::IMPORT_ADD, "-1.000000E+00[1] ", path), 0);
  // Point 4 held -5 and loses another 5, which gives -10 = -2 - 2 * 4.
  for (int i = 0; i < 27; i++) ASSERT_EQ(vol().data_[i], -2.0f - 2.0f * i) << i;
}

TEST_F(EditVolumetric, ImportButtonAsksForTheFileInTheDocumentsFolder) {
  wxWindow *volPage = page->GetPageWindow(DlgEdit::PAGE_VOLUMETRIC);
  std::vector<std::string> asked;
  // A cancelled file dialog changes nothing.
  DlgEditPage::VolumetricFileChooser() = [&](const std::string &folder) {
    asked.push_back(folder);
    return std::string();
  };
  Click(volPage, DlgEditPage::ID_IMPORT_DENSITY);
  // Everything up to and including the last slash, which is the form in which the chooser receives
  // the folder.
  const std::string folder = kRockSalt.substr(0, kRockSalt.rfind('/') + 1);
  EXPECT_EQ(asked, Texts{folder});
  EXPECT_TRUE(working().densityImports_.empty());

  DlgEditPage::VolumetricFileChooser() = [](const std::string &) { return kCube; };
  WithOperationsDialog(
      [](wxDialog *d) {
        Choose(RadioBox(d, "Convert the unit"), 2);
        Click(d, wxID_OK);
      },
      [&] { Click(volPage, DlgEditPage::ID_IMPORT_DENSITY); });
  const std::string request = "+6.748334E+00 " + kCube;
  EXPECT_EQ(working().densityImports_, Texts{request});
  EXPECT_EQ(ListTexts(page->GetDensityList()), Texts{request});
  ExpectValues(vol().data_,
               Map(ReferenceOf("field.cube").values, [](float x) { return 6.748334f * x; }),
               "converted");

  // The texture import relies on the density grid imported above. The dialog is confirmed
  // untouched, so its defaults, adding with factor 1, end up in the request.
  DlgEditPage::VolumetricFileChooser() = [](const std::string &) { return kChgcar; };
  WithOperationsDialog([](wxDialog *d) { Click(d, wxID_OK); },
                       [&] { Click(volPage, DlgEditPage::ID_IMPORT_TEXTURE); });
  EXPECT_EQ(ListTexts(page->GetTextureList()), Texts{"+1.000000E+00 " + kChgcar});
}

TEST_F(EditVolumetric, TheListsShowTheCurrentPhase) {
  ASSERT_EQ(Import(1, DlgEditPage::IMPORT_ADD, "+1.000000E+00 ", kCube), 0);
  // Gives the first phase a factor other than the default 1, so the spin control shows which phase
  // the page is displaying.
  Spin(3);
  Scene *work = page->GetWorkingScene();
  work->phases_.add(new Crystal(3));
  page->ReloadPhaseList(1);
  EXPECT_TRUE(ListTexts(page->GetDensityList()).empty());
  EXPECT_EQ(page->GetInterpolationSpin()->GetValue(), 1);
  page->SelectPhase(0);
  EXPECT_EQ(ListTexts(page->GetDensityList()), Texts{"+1.000000E+00 " + kCube});
  EXPECT_EQ(page->GetInterpolationSpin()->GetValue(), 3);
  // With no phase left there is none to select, hence the -1; the page must then empty its lists
  // and disable itself.
  work->phases_.clear();
  page->ReloadPhaseList(-1);
  EXPECT_TRUE(ListTexts(page->GetDensityList()).empty());
  EXPECT_FALSE(page->GetPageWindow(DlgEdit::PAGE_VOLUMETRIC)->IsEnabled());
}

TEST(FileFilters, EachFilterPairsLabelsWithPatterns) {
  const struct {
    const wxString *filter;
    FileFilter rows;  // the file-type table's filter it shows
    const char *first;
  } cases[] = {
      {&OpenFileWildcard(), FileFilter::All, "All Supported Files (*.*)"},
      {&StructureFileWildcard(), FileFilter::Structure, "All supported files (*.*)"},
      {&VolumetricFileWildcard(), FileFilter::Volumetric, "All Supported Files (*.*)"},
  };
  for (const auto &c : cases) {
    // The escape character 0 switches off wxSplit's default treatment of a backslash, so the text
    // is cut at each bar and nowhere else.
    const wxArrayString parts = wxSplit(*c.filter, '|', 0);
    const wxArrayString rows = wxSplit(wxString::FromUTF8(FileFilterText(c.rows)), '|', 0);
    // A wxWidgets wildcard alternates label and pattern, so the number of parts has to be even.
    // Labels sit at even indices and patterns at odd ones.
    ASSERT_EQ(parts.size() % 2, 0u) << c.first;
    ASSERT_EQ(parts.size(), rows.size()) << c.first;
    EXPECT_EQ(parts[0], c.first);
    EXPECT_EQ(parts.back(), rows.back());
  }
  const wxArrayString volumetric = wxSplit(VolumetricFileWildcard(), '|', 0);
  // Index 10 is the label of the sixth pair and index 29 the pattern of the fifteenth. Adding,
  // removing or reordering file types before them moves these numbers.
  EXPECT_EQ(volumetric[10], "Periodic Volumetric Data (text) (*.grd)");
  EXPECT_EQ(volumetric[29], "*.vasp;*.vas;*.allk;CHG;CHGCAR;PARCHG;LOCPOT;ELFCAR;POSCAR;CONTCAR");
}

// Each case: what the user does in the dialog, and the titles left.
TEST(SelectData, OnlyTheCheckedPhasesStay) {
  StartLibraryOnce();
  enum Step { SELECT_ALL, SELECT_NONE, CHECK_B, CHECK_C, CLOSE_BOX };
  // The dialog starts with just the first phase checked, so confirming it at once leaves A.
  // Checking C before B still gives B, C: the scene keeps its own order. The close box applies the
  // current checks instead of undoing them.
  const struct {
    std::vector<Step> steps;
    Texts left;
  } cases[] = {
      {{}, {"A"}},
      {{SELECT_NONE}, {}},
      {{SELECT_ALL}, {"A", "B", "C"}},
      {{SELECT_NONE, CHECK_C, CHECK_B}, {"B", "C"}},
      {{CHECK_C, CLOSE_BOX}, {"A", "C"}},
  };
  for (const auto &c : cases) {
    Scene scene(0);
    for (const char *t : {"A", "B", "C"}) {
      Crystal *phase = new Crystal(3);
      phase->title_ = t;
      scene.phases_.add(phase);
    }
    bool ran = false;
    // Queued before SelectDataToRead is called, because that call blocks in the modal loop that
    // runs this callback.
    wxTheApp->CallAfter([&] {
      ran = true;
      wxDialog *d = ModalDialog("Select data to read");
      if (!d) {
        ADD_FAILURE() << "no selection dialog";
        return;
      }
      wxDataViewListCtrl *list = nullptr;
      std::map<wxString, wxButton *> buttons;
      // The buttons are collected by label, which lets the steps name them as the user sees them.
      for (wxWindow *w : d->GetChildren()) {
        if (auto *l = dynamic_cast<wxDataViewListCtrl *>(w)) list = l;
        if (auto *b = dynamic_cast<wxButton *>(w)) buttons[b->GetLabel()] = b;
      }
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->GetItemCount(), 3);
      EXPECT_EQ(list->GetTextValue(1, 1), "B");
      // Column 0 holds the check mark and column 1 the title. This confirms the starting state
      // that the expected results build on.
      for (unsigned row = 0; row < 3; row++) EXPECT_EQ(list->GetToggleValue(row, 0), row == 0);
      auto press = [&](const char *label) {
        ASSERT_TRUE(buttons.count(label)) << label;
        Click(d, buttons[label]->GetId());
      };
      bool closed = false;
      for (Step s : c.steps) {
        if (s == SELECT_ALL) press("Select all");
        if (s == SELECT_NONE) press("Select none");
        // The arguments are value, row and column, so this checks row 1, phase B.
        if (s == CHECK_B) list->SetToggleValue(true, 1, 0);
        if (s == CHECK_C) list->SetToggleValue(true, 2, 0);
        if (s == CLOSE_BOX) {
          d->Close();
          closed = true;
        }
      }
      if (c.steps.size() == 3) SaveScreenshot(d, "EditVolumetric_select_data");
      // Skipped after the close box, which has already ended the dialog.
      if (!closed) Click(d, wxID_OK);
    });
    SelectDataToRead(scene);
    EXPECT_TRUE(ran);
    Texts left;
    for (unsigned long i = 0; i < scene.phases_.size(); i++) left.push_back(scene.phases_[i]->title_);
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
