// The "Unit cell" page of the Edit Data dialog in a real main window: the
// lattice-system, space-group and setting lists and what each choice does to
// the working phase, the tied lattice parameters, a change of setting that
// keeps the structure in space (checked against cctbx), the magnetic
// settings, and the symmetry tools; Apply carries the result into the
// document.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/CellAngles.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/tools/DlgSymmetryOP.h"
#include "gui/tools/DlgTransform.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/OutputCapture.h"

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";
const std::string kGuiData = NORIX_TEST_DATA_DIR "gui/";

std::vector<DlgEdit *> EditDialogs() {
  std::vector<DlgEdit *> found;
  for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
    if (DlgEdit *d = dynamic_cast<DlgEdit *>(n->GetData()))
      if (!wxPendingDelete.Member(d)) found.push_back(d);
  return found;
}

void Click(wxWindow *window, int id) {
  wxWindow *button = window->FindWindow(id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

wxDataViewVirtualListModel *ModelOf(wxDataViewCtrl *list) {
  return static_cast<wxDataViewVirtualListModel *>(list->GetModel());
}

std::string Text(wxDataViewCtrl *list, unsigned row, unsigned col) {
  wxVariant v;
  ModelOf(list)->GetValueByRow(v, row, col);
  return std::string(v.GetString().utf8_str());
}

int SelectedRow(wxDataViewCtrl *list) {
  const wxDataViewItem item = list->GetSelection();
  return item.IsOk() ? static_cast<int>(ModelOf(list)->GetRow(item)) : -1;
}

// What a click on a row does: the row becomes the selection and the list
// tells its window.
void Choose(wxDataViewCtrl *list, unsigned row) {
  const wxDataViewItem item = ModelOf(list)->GetItem(row);
  list->UnselectAll();
  list->Select(item);
  wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, list, item);
  list->ProcessWindowEvent(event);
}

// What typing into a field and leaving it does.
void Type(nxTextCtrl *field, const char *text) {
  field->ChangeValue(text);
  field->ParseNumber();
  wxCommandEvent event(ValueChangedEvent, field->GetId());
  event.SetEventObject(field);
  field->ProcessWindowEvent(event);
}

// Cartesian position of a site (drawing frame of the cell: c2o * x).
void Cartesian(const UnitCell &cell, const float *x, double *out) {
  for (int i = 0; i < 3; i++) {
    out[i] = 0;
    for (int j = 0; j < 3; j++) out[i] += cell.c2o_(i, j) * x[j];
  }
}

// Lengths of the vectors from site 0 to every other site.
std::vector<double> SiteVectors(const Crystal &phase) {
  std::vector<double> out;
  double p0[3];
  Cartesian(phase.cell_, phase.sites_[0]->xyz_, p0);
  for (unsigned long i = 1; i < phase.sites_.size(); i++) {
    double p[3];
    Cartesian(phase.cell_, phase.sites_[i]->xyz_, p);
    out.push_back(std::sqrt((p[0] - p0[0]) * (p[0] - p0[0]) + (p[1] - p0[1]) * (p[1] - p0[1]) +
                            (p[2] - p0[2]) * (p[2] - p0[2])));
  }
  return out;
}

// Questions put through the output hook, and the answer they get.
std::vector<std::string> asked;
int answer = wxYES;
int Answer(int, const char *, const char *format, ...) {
  asked.push_back(format);
  return answer;
}

double CellDistance(double d) { return std::fabs(d - std::round(d)); }

class UnitCellPage : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibraryOnce();
    quiet_.reset(new OutputCapture);
    savedAsker_ = SaveQuestionAsker();
    savedDialog_ = IO::PrintDialog;
    SaveQuestionAsker() = [](const wxString &message, const wxString &) {
      ADD_FAILURE() << "unexpected question: " << message.utf8_str();
      return static_cast<int>(wxCANCEL);
    };
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(900, 700),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(50);
  }
  void TearDown() override {
    IO::PrintDialog = savedDialog_;
    frame->GetCanvas()->SetDocument(nullptr);
    frame->GetNotebook()->documents_.clear();
    frame->Destroy();
    PumpUntil([this] { return !wxTopLevelWindows.Find(frame) && EditDialogs().empty(); });
    SaveQuestionAsker() = savedAsker_;
    quiet_.reset();
  }

  Document *doc() { return frame->GetCanvas()->GetDocument(); }
  // Opens `path` and the Edit Data dialog on its "Unit cell" page.
  DlgEditPage *Open(const std::string &path) {
    EXPECT_TRUE(frame->OpenFile(path, 0)) << path;
    if (!doc()) return nullptr;
    wxCommandEvent event(wxEVT_MENU, NorixFrame::ID_EDIT_UNIT_CELL);
    frame->GetEventHandler()->ProcessEvent(event);
    Pump(30);
    dialog = dynamic_cast<DlgEdit *>(doc()->dialogs_[DlgEdit::kKind]);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    EXPECT_EQ(dialog->GetSelectedPage(), DlgEdit::PAGE_UNIT_CELL);
    return dialog->GetPage();
  }
  Crystal &Working(DlgEditPage *page) { return *page->GetWorkingScene()->phases_[0]; }
  std::vector<bool> Enabled(DlgEditPage *page) {
    std::vector<bool> on;
    for (int k = 0; k < 6; k++) on.push_back(page->GetCellField(k)->IsEnabled());
    return on;
  }

  NorixFrame *frame = nullptr;
  DlgEdit *dialog = nullptr;
  std::unique_ptr<OutputCapture> quiet_;

 private:
  SaveAsker savedAsker_;
  IO::DialogFunc savedDialog_ = nullptr;
};

using Flags = std::vector<bool>;

TEST_F(UnitCellPage, ShowsTheCurrentPhaseWithoutChangingIt) {
  DlgEditPage *page = Open(kRockSalt);
  ASSERT_NE(page, nullptr);
  const Crystal &phase = Working(page);
  ASSERT_EQ(phase.cell_.spgNumber_, 225);
  SaveScreenshot(dialog, "EditDataCell_page");

  wxDataViewCtrl *systems = page->GetSystemList();
  wxDataViewCtrl *groups = page->GetSpaceGroupList();
  wxDataViewCtrl *settings = page->GetSettingList();
  ASSERT_EQ(ModelOf(systems)->GetCount(), 9u);
  ASSERT_EQ(ModelOf(groups)->GetCount(), 230u);
  const char *const labels[9] = {"Molecule",   "Custom",     "Triclinic",
                                 "Monoclinic", "Orthorhombic", "Tetragonal",
                                 "Trigonal",   "Hexagonal",  "Cubic"};
  for (unsigned r = 0; r < 9; r++) EXPECT_EQ(Text(systems, r, 0), labels[r]);
  EXPECT_EQ(Text(groups, 224, 0), "225");
  EXPECT_EQ(Text(groups, 224, 1), "F m -3 m");
  EXPECT_EQ(SelectedRow(systems), 8);
  EXPECT_EQ(SelectedRow(groups), 224);
  EXPECT_EQ(SelectedRow(settings), 0);
  EXPECT_EQ(ModelOf(settings)->GetCount(), static_cast<unsigned>(nSpgSetting[224]));
  EXPECT_EQ(settings->GetColumn(1)->GetTitle(), "Setting");
  EXPECT_FALSE(page->GetMagneticBox()->GetValue());
  EXPECT_EQ(page->GetKeepGeometryChoice()->GetSelection(), 0);

  // A cubic cell: only a is free.
  EXPECT_EQ(Enabled(page), (Flags{true, false, false, false, false, false}));
  EXPECT_EQ(page->GetCellField(0)->GetValue(), "5.64020");
  EXPECT_EQ(page->GetCellField(3)->GetValue(), "90.0000");

  // Groups outside the phase's system are grey; the cubic ones are not.
  wxDataViewItemAttr attr;
  EXPECT_TRUE(ModelOf(groups)->GetAttrByRow(13, 1, attr));
  EXPECT_EQ(attr.GetColour(), wxColour(160, 160, 160, 255));
  wxDataViewItemAttr plain;
  EXPECT_FALSE(ModelOf(groups)->GetAttrByRow(194, 1, plain));

  // Showing the phase changed nothing in it.
  const Crystal &original = *doc()->GetCurrent()->phases_[0];
  for (int k = 0; k < 6; k++) EXPECT_EQ(phase.cell_.cellParam_[k], original.cell_.cellParam_[k]);
  EXPECT_EQ(phase.cell_.setting_, original.cell_.setting_);
  ASSERT_EQ(phase.sites_.size(), original.sites_.size());
}

TEST_F(UnitCellPage, SettingLabelsNameAxesOriginsAndCellChoices) {
  DlgEditPage *page = Open(kRockSalt);
  ASSERT_NE(page, nullptr);
  wxDataViewCtrl *settings = page->GetSettingList();
  // Keep the structure as it is while other groups are looked at.
  page->GetKeepGeometryChoice()->SetSelection(1);
  const struct {
    int group;
    unsigned row;
    const char *suffix;
  } cases[] = {
      {14, 0, " (Unique axis b)"},  {14, 4, " (Unique axis c)"},
      {14, 7, " (Unique axis a)"},  {14, 10, " (Unique axis b)"},
      {4, 1, " (Unique axis c)"},   {62, 0, " (a,b,c)"},
      {62, 1, " (b,a,-c)"},         {62, 5, " (a,-c,b)"},
      {227, 0, " (Origin choice 1)"}, {227, 1, " (Origin choice 2)"},
      {166, 0, " (Hexagonal axes)"}, {166, 1, " (Rhombohedral axes)"},
      {2, 0, ""},                   {194, 0, ""},
  };
  for (const auto &c : cases) {
    Choose(page->GetSpaceGroupList(), c.group - 1);
    ASSERT_GT(ModelOf(settings)->GetCount(), c.row) << c.group;
    const std::string label = Text(settings, c.row, 1);
    const std::string symbol = spaceGroup[c.group - 1][c.row]->name_;
    EXPECT_EQ(label, symbol + c.suffix) << c.group << " row " << c.row;
    EXPECT_EQ(Text(settings, c.row, 0), std::to_string(c.row + 1));
  }
  // Group 62 with origin choices counted in pairs has none; 48 does.
  Choose(page->GetSpaceGroupList(), 47);
  if (nSpgSetting[47] >= 12) {
    EXPECT_EQ(Text(settings, 3, 1),
              std::string(spaceGroup[47][3]->name_) + " (b,a,-c) (Origin choice 2)");
  }
}

TEST_F(UnitCellPage, SystemChoicesMoveTheGroupWithoutTransforming) {
  DlgEditPage *page = Open(kGuiData + "AFLOW_mC24.cif");
  ASSERT_NE(page, nullptr);
  Crystal &phase = Working(page);
  ASSERT_EQ(phase.cell_.spgNumber_, 15);
  ASSERT_EQ(phase.cell_.setting_, 1);
  const std::vector<float> sites0 = {phase.sites_[2]->xyz_[0], phase.sites_[2]->xyz_[1],
                                     phase.sites_[2]->xyz_[2]};
  const float a = phase.cell_.cellParam_[0];
  // A monoclinic phase of unique axis b: beta is free.
  EXPECT_EQ(Enabled(page), (Flags{true, true, true, false, true, false}));

  // "Monoclinic" again keeps the group and the setting.
  Choose(page->GetSystemList(), 3);
  EXPECT_EQ(phase.cell_.spgNumber_, 15);
  EXPECT_EQ(phase.cell_.setting_, 1);

  // "Cubic": the first cubic group, its first setting, b = c = a and right
  // angles without uncertainty; the sites stay where they are.
  Choose(page->GetSystemList(), 8);
  EXPECT_EQ(phase.cell_.spgNumber_, 195);
  EXPECT_EQ(phase.cell_.setting_, 1);
  EXPECT_EQ(phase.cell_.latticeId_, 7);
  EXPECT_EQ(SelectedRow(page->GetSpaceGroupList()), 194);
  for (int k = 0; k < 3; k++) EXPECT_EQ(phase.cell_.cellParam_[k], a) << k;
  for (int k = 3; k < 6; k++) {
    EXPECT_EQ(phase.cell_.cellParam_[k], 90.0f) << k;
    EXPECT_EQ(phase.cell_.cellEsd_[k], 0.0f) << k;
  }
  for (int k = 0; k < 3; k++) EXPECT_EQ(phase.sites_[2]->xyz_[k], sites0[k]) << k;
  EXPECT_EQ(Enabled(page), (Flags{true, false, false, false, false, false}));
  // The cell's matrices follow the new lattice.
  EXPECT_NEAR(phase.cell_.c2o_(0, 0), a, 1e-5);
  EXPECT_NEAR(phase.cell_.c2o_(2, 2), a, 1e-5);
  EXPECT_NEAR(phase.cell_.o2c_(2, 2), 1.0 / a, 1e-6);

  // A grey group of another system switches the system row.
  Choose(page->GetSpaceGroupList(), 61);
  EXPECT_EQ(phase.cell_.spgNumber_, 62);
  EXPECT_EQ(phase.cell_.latticeId_, 3);
  EXPECT_EQ(SelectedRow(page->GetSystemList()), 4);

  // "Custom" keeps the group; the lists are disabled and all six
  // parameters free.
  Choose(page->GetSystemList(), 1);
  EXPECT_EQ(phase.cell_.latticeId_, 0);
  EXPECT_EQ(phase.cell_.spgNumber_, 62);
  EXPECT_FALSE(page->GetSpaceGroupList()->IsEnabled());
  EXPECT_FALSE(page->GetSettingList()->IsEnabled());
  EXPECT_EQ(Enabled(page), Flags(6, true));

  // "Molecule": group 1, nothing to edit.
  Choose(page->GetSystemList(), 0);
  EXPECT_EQ(phase.cell_.latticeId_, -1);
  EXPECT_EQ(phase.cell_.spgNumber_, 1);
  EXPECT_FALSE(page->GetSpaceGroupList()->IsEnabled());
  EXPECT_EQ(Enabled(page), Flags(6, false));
  for (int k = 0; k < 6; k++) EXPECT_FALSE(page->GetCellSuField(k)->IsEnabled()) << k;
  for (int k = 0; k < 3; k++) EXPECT_EQ(phase.sites_[2]->xyz_[k], sites0[k]) << k;
}

// Which fields are free follows the setting: the unique axis of monoclinic
// settings, hexagonal or rhombohedral axes for trigonal groups.
TEST_F(UnitCellPage, TiesFollowTheSetting) {
  DlgEditPage *page = Open(kRockSalt);
  ASSERT_NE(page, nullptr);
  Crystal &phase = Working(page);
  page->GetKeepGeometryChoice()->SetSelection(1);
  Choose(page->GetSpaceGroupList(), 13);
  ASSERT_EQ(nSpgSetting[13], 18);
  for (unsigned s = 0; s < 18; s++) {
    Choose(page->GetSettingList(), s);
    ASSERT_EQ(phase.cell_.setting_, static_cast<int>(s + 1));
    const unsigned axis = (s % 9) / 3;  // b, c, a
    const Flags want = {true, true, true, axis == 2, axis == 0, axis == 1};
    EXPECT_EQ(Enabled(page), want) << "setting " << s + 1;
  }

  // Trigonal group with two settings on an untransformed cell.
  Choose(page->GetSpaceGroupList(), 165);
  EXPECT_EQ(Enabled(page), (Flags{true, false, true, false, false, false}));
  EXPECT_EQ(phase.cell_.cellParam_[5], 120.0f);
  Choose(page->GetSettingList(), 1);
  EXPECT_EQ(Enabled(page), (Flags{true, false, false, true, false, false}));
  EXPECT_EQ(phase.cell_.cellParam_[1], phase.cell_.cellParam_[0]);
  EXPECT_EQ(phase.cell_.cellParam_[2], phase.cell_.cellParam_[0]);
  EXPECT_EQ(phase.cell_.cellParam_[4], phase.cell_.cellParam_[3]);

  // Tetragonal: a edits b at once, c stays apart.
  Choose(page->GetSpaceGroupList(), 122);
  EXPECT_EQ(Enabled(page), (Flags{true, false, true, false, false, false}));
  Type(page->GetCellField(0), "4.5");
  EXPECT_EQ(phase.cell_.cellParam_[0], 4.5f);
  EXPECT_EQ(phase.cell_.cellParam_[1], 4.5f);
  const float c = phase.cell_.cellParam_[2];
  Type(page->GetCellField(2), "7.25");
  EXPECT_EQ(phase.cell_.cellParam_[2], 7.25f);
  EXPECT_EQ(phase.cell_.cellParam_[0], 4.5f);
  EXPECT_NE(c, 7.25f);

  // A cell in a transformed basis gets the ties of that basis: a cubic
  // cell on the axes (a, b, 2c) no longer ties c to a.
  Choose(page->GetSpaceGroupList(), 194);
  phase.cell_.fromStd_(2, 2) = 2.0;
  page->UpdateLatticeFields();
  EXPECT_EQ(Enabled(page), (Flags{true, false, true, false, false, false}));
}

TEST_F(UnitCellPage, EditingATiedParameterEditsItsPartners) {
  DlgEditPage *page = Open(kRockSalt);
  ASSERT_NE(page, nullptr);
  Crystal &phase = Working(page);
  Type(page->GetCellField(0), "6.1");
  for (int k = 0; k < 3; k++) EXPECT_EQ(phase.cell_.cellParam_[k], 6.1f) << k;
  EXPECT_EQ(page->GetCellField(1)->GetValue(), "6.10000");
  EXPECT_EQ(page->GetCellField(2)->GetValue(), "6.10000");
  Type(page->GetCellSuField(0), "0.002");
  for (int k = 0; k < 3; k++) EXPECT_EQ(phase.cell_.cellEsd_[k], 0.002f) << k;
  EXPECT_NEAR(phase.cell_.c2o_(1, 1), 6.1, 1e-5);
  EXPECT_NEAR(phase.cell_.o2c_(0, 0), 1 / 6.1, 1e-6);
  // Nothing reached the document.
  EXPECT_EQ(doc()->GetCurrent()->phases_[0]->cell_.cellParam_[0], 5.6402f);

  // Apply: the document takes the cell, with one undo entry.
  const int undo = doc()->MaxUndoLevel();
  Click(dialog, wxID_APPLY);
  const Crystal &applied = *doc()->GetCurrent()->phases_[0];
  for (int k = 0; k < 3; k++) EXPECT_EQ(applied.cell_.cellParam_[k], 6.1f) << k;
  EXPECT_EQ(doc()->MaxUndoLevel(), undo + 1);
}

// A lattice that no cell can have never reaches the working phase: the
// fields show the phase's values again.
TEST_F(UnitCellPage, ImpossibleLatticeEntriesAreRefused) {
  DlgEditPage *page = Open(kGuiData + "AFLOW_mC24.cif");
  ASSERT_NE(page, nullptr);
  Crystal &phase = Working(page);
  // Triclinic: every field is free.
  Choose(page->GetSystemList(), 2);
  ASSERT_EQ(Enabled(page), Flags(6, true));
  float before[6], suBefore[6];
  for (int k = 0; k < 6; k++) {
    before[k] = phase.cell_.cellParam_[k];
    suBefore[k] = phase.cell_.cellEsd_[k];
  }
  const struct {
    int field;
    bool su;
    const char *text;
  } cases[] = {
      {0, false, "0"},   {1, false, "-3"},  {2, false, "1e40*1e40"}, {3, false, "180"},
      {4, false, "0"},   {5, false, "-90"}, {4, false, "200"},       {0, true, "-0.01"},
      {3, false, "10"},  // with beta 103 and gamma 90 no cell has alpha 10
  };
  for (const auto &c : cases) {
    nxTextCtrl *field = c.su ? page->GetCellSuField(c.field) : page->GetCellField(c.field);
    Type(field, c.text);
    for (int k = 0; k < 6; k++) {
      EXPECT_EQ(phase.cell_.cellParam_[k], before[k]) << c.text << " in field " << c.field;
      EXPECT_EQ(phase.cell_.cellEsd_[k], suBefore[k]) << c.text << " in field " << c.field;
    }
    const float shown = c.su ? suBefore[c.field] : before[c.field];
    EXPECT_NEAR(field->ParseNumber(), shown, 1e-3) << c.text;
  }
  EXPECT_TRUE(std::isfinite(phase.cell_.c2o_(2, 2)));
  // A good value still goes through.
  Type(page->GetCellField(3), "95");
  EXPECT_EQ(phase.cell_.cellParam_[3], 95.0f);
}

// The page checks a typed lattice with the same test as the readers: three
// very small angles that still span a volume (readers take them) go
// through, smaller ones that span none are refused.
TEST_F(UnitCellPage, TypedAnglesMeetTheReadersCellCheck) {
  DlgEditPage *page = Open(kGuiData + "AFLOW_mC24.cif");
  ASSERT_NE(page, nullptr);
  Crystal &phase = Working(page);
  Choose(page->GetSystemList(), 2);  // triclinic: every field is free
  const struct {
    const char *angle;
    bool taken;
  } cases[] = {{"0.1", true}, {"0.05", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    const float angle = std::stof(c.angle);
    const float angles[3] = {angle, angle, angle};
    ASSERT_EQ(AnglesMakeACell(angles), c.taken);
    const float before = phase.cell_.cellParam_[3];
    for (int k = 3; k < 6; k++) {
      page->GetCellField(k)->ChangeValue(c.angle);
      page->GetCellField(k)->ParseNumber();
    }
    Type(page->GetCellField(0), "6");
    EXPECT_EQ(phase.cell_.cellParam_[3], c.taken ? angle : before);
  }
}

// A change of setting with "keep 3D geometry" re-expresses the structure:
// lattice and coordinates as cctbx's change of basis gives them, and every
// vector between two sites as long as before. With "Keep structure
// parameters unchanged" only the setting number changes.
TEST_F(UnitCellPage, ChangingTheSettingKeepsTheStructureInSpace) {
  std::ifstream in(kGuiData + "cell_settings_cctbx.txt");
  ASSERT_TRUE(in.good());
  struct Case {
    std::string file, change;
    int group = 0, setting = 0;
    double cell[6] = {};
    std::vector<std::vector<double>> sites;
  };
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word, label;
    s >> word;
    if (word == "case") {
      cases.emplace_back();
      s >> cases.back().file >> cases.back().group >> cases.back().setting >> cases.back().change;
    } else if (word == "cell") {
      for (double &v : cases.back().cell) s >> v;
    } else if (word == "site") {
      std::vector<double> x(3);
      s >> label >> x[0] >> x[1] >> x[2];
      cases.back().sites.push_back(x);
    }
  }
  ASSERT_EQ(cases.size(), 3u);

  for (const Case &c : cases) {
    SCOPED_TRACE(c.file + " " + c.change);
    DlgEditPage *page = Open(kGuiData + c.file);
    ASSERT_NE(page, nullptr);
    Crystal &phase = Working(page);
    ASSERT_EQ(phase.cell_.spgNumber_, c.group);
    ASSERT_EQ(phase.sites_.size(), c.sites.size());
    const std::vector<double> vectors = SiteVectors(phase);

    Choose(page->GetSettingList(), c.setting - 1);
    EXPECT_EQ(phase.cell_.setting_, c.setting);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(phase.cell_.cellParam_[k], c.cell[k], 2e-4) << k;
    for (unsigned long i = 0; i < c.sites.size(); i++)
      for (int k = 0; k < 3; k++)
        EXPECT_LT(CellDistance(phase.sites_[i]->xyz_[k] - c.sites[i][k]), 2e-4)
            << "site " << i << " coordinate " << k;
    const std::vector<double> after = SiteVectors(phase);
    for (unsigned long i = 0; i < vectors.size(); i++) EXPECT_NEAR(after[i], vectors[i], 1e-3) << i;

    // Relabelled with the parameters kept: the coordinates stay.
    page->GetKeepGeometryChoice()->SetSelection(1);
    const float x0 = phase.sites_[1]->xyz_[0];
    const float a = phase.cell_.cellParam_[0];
    Choose(page->GetSettingList(), 0);
    EXPECT_EQ(phase.cell_.setting_, 1);
    EXPECT_EQ(phase.sites_[1]->xyz_[0], x0);
    EXPECT_EQ(phase.cell_.cellParam_[0], a);
    Choose(page->GetSettingList(), c.setting - 1);
    EXPECT_EQ(phase.sites_[1]->xyz_[0], x0);

    // Apply carries the new setting into the document, named after it.
    const int undo = doc()->MaxUndoLevel();
    Click(dialog, wxID_APPLY);
    const UnitCell &applied = doc()->GetCurrent()->phases_[0]->cell_;
    EXPECT_EQ(applied.setting_, c.setting);
    EXPECT_STREQ(applied.spgName_, spaceGroup[c.group - 1][c.setting - 1]->name_);
    EXPECT_NEAR(applied.cellParam_[0], c.cell[0], 2e-4);
    EXPECT_EQ(doc()->MaxUndoLevel(), undo + 1);
    Click(dialog, wxID_CANCEL);
    Pump(20);
  }
}

TEST_F(UnitCellPage, RemoveSymmetryKeepsEveryAtom) {
  DlgEditPage *page = Open(kRockSalt);
  ASSERT_NE(page, nullptr);
  Scene *scene = doc()->GetCurrent();
  const unsigned long long atoms = scene->atomCount_;
  ASSERT_GT(atoms, 0u);
  Crystal &phase = Working(page);
  ASSERT_EQ(phase.sites_.size(), 2u);

  Click(page->GetPageWindow(DlgEdit::PAGE_UNIT_CELL), DlgEditPage::ID_REMOVE_SYMMETRY);
  EXPECT_EQ(phase.cell_.spgNumber_, 1);
  EXPECT_EQ(phase.cell_.setting_, 1);
  EXPECT_EQ(phase.cell_.latticeId_, 1);
  EXPECT_EQ(SelectedRow(page->GetSpaceGroupList()), 0);
  EXPECT_EQ(SelectedRow(page->GetSystemList()), 2);
  EXPECT_EQ(Enabled(page), Flags(6, true));
  // The four positions of the face-centred cell for each of Na and Cl.
  ASSERT_EQ(phase.sites_.size(), 8u);
  std::set<std::string> where;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    char key[64];
    std::snprintf(key, sizeof key, "%s %.2f %.2f %.2f", s.label_, s.xyz_[0], s.xyz_[1],
                  s.xyz_[2]);
    where.insert(key);
  }
  EXPECT_EQ(where.size(), 8u);
  EXPECT_EQ(phase.cell_.cellParam_[0], 5.6402f);

  // Applied, the document draws just as many atoms as before.
  const int undo = doc()->MaxUndoLevel();
  Click(dialog, wxID_APPLY);
  EXPECT_EQ(doc()->MaxUndoLevel(), undo + 1);
  EXPECT_EQ(doc()->GetCurrent()->phases_[0]->sites_.size(), 8u);
  EXPECT_EQ(doc()->GetCurrent()->phases_[0]->cell_.spgNumber_, 1);
  EXPECT_EQ(scene->atomCount_, atoms);
}

TEST_F(UnitCellPage, MagneticStructureListsTheBnsSettings) {
  DlgEditPage *page = Open(kGuiData + "AFLOW_mC24.cif");
  ASSERT_NE(page, nullptr);
  Crystal &phase = Working(page);
  page->GetKeepGeometryChoice()->SetSelection(1);
  Choose(page->GetSpaceGroupList(), 13);
  ASSERT_EQ(phase.cell_.spgNumber_, 14);
  const float a = phase.cell_.cellParam_[0];
  const float x = phase.sites_[2]->xyz_[0];

  wxCheckBox *box = page->GetMagneticBox();
  box->SetValue(true);
  wxCommandEvent check(wxEVT_CHECKBOX, DlgEditPage::ID_MAGNETIC);
  check.SetEventObject(box);
  check.SetInt(1);
  box->ProcessWindowEvent(check);

  const int n = nSpgSetting[13];
  EXPECT_TRUE(phase.cell_.isMagnetic());
  EXPECT_EQ(phase.cell_.setting_, n + 1);
  wxDataViewCtrl *settings = page->GetSettingList();
  EXPECT_EQ(settings->GetColumn(1)->GetTitle(), "BNS Setting");
  const ObjVector<_SpaceGroup> &list = spaceGroup[13];
  unsigned magnetic = 0;
  for (unsigned long i = 0; i < list.size(); i++)
    if (list[i]->flags_ & UnitCell::kMagnetic) magnetic++;
  ASSERT_GT(magnetic, 0u);
  ASSERT_EQ(ModelOf(settings)->GetCount(), magnetic);
  const _SpaceGroup &first = *list[n];
  EXPECT_EQ(Text(settings, 0, 0), std::to_string(first.bnsIndex_));
  EXPECT_EQ(Text(settings, 0, 1),
            std::string(first.name_) + " (OG: " + first.ogName_ + ")");
  EXPECT_EQ(SelectedRow(settings), 0);
  // A monoclinic magnetic phase keeps beta free, whatever the setting.
  Choose(settings, magnetic - 1);
  EXPECT_EQ(phase.cell_.setting_, static_cast<int>(n + magnetic));
  EXPECT_EQ(Enabled(page), (Flags{true, true, true, false, true, false}));
  // Neither the switch nor the setting moved anything.
  EXPECT_EQ(phase.cell_.cellParam_[0], a);
  EXPECT_EQ(phase.sites_[2]->xyz_[0], x);

  // Another group: its first magnetic setting.
  Choose(page->GetSpaceGroupList(), 61);
  EXPECT_EQ(phase.cell_.spgNumber_, 62);
  EXPECT_EQ(phase.cell_.setting_, nSpgSetting[61] + 1);

  // Unchecked: setting 1 and the ordinary settings again.
  box->SetValue(false);
  check.SetInt(0);
  box->ProcessWindowEvent(check);
  EXPECT_FALSE(phase.cell_.isMagnetic());
  EXPECT_EQ(phase.cell_.setting_, 1);
  EXPECT_EQ(settings->GetColumn(1)->GetTitle(), "Setting");
  EXPECT_EQ(ModelOf(settings)->GetCount(), static_cast<unsigned>(nSpgSetting[61]));
  EXPECT_EQ(phase.cell_.cellParam_[0], a);
}

// "Customize..." and "Transform..." run their dialogs modally; Cancel
// changes nothing, OK takes the result.
TEST_F(UnitCellPage, SymmetryToolsRunTheirDialogs) {
  DlgEditPage *page = Open(kRockSalt);
  ASSERT_NE(page, nullptr);
  Crystal &phase = Working(page);
  wxWindow *panel = page->GetPageWindow(DlgEdit::PAGE_UNIT_CELL);

  auto whileModal = [](const std::function<void(wxDialog *)> &inside) {
    wxTheApp->CallAfter([inside] {
      wxDialog *modal = nullptr;
      for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n;
           n = n->GetNext())
        if (wxDialog *d = dynamic_cast<wxDialog *>(n->GetData()))
          if (d->IsModal()) modal = d;
      if (!modal) {
        ADD_FAILURE() << "no modal dialog";
        return;
      }
      inside(modal);
    });
  };

  // The operators, cancelled: nothing changes.
  whileModal([](wxDialog *d) {
    DlgSymmetryOP *sym = dynamic_cast<DlgSymmetryOP *>(d);
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->GetTitle(), "Equivalent Positions");
    EXPECT_EQ(sym->GetOperatorCount(), 192u);
    sym->ClearOperators();
    Click(sym, wxID_CANCEL);
  });
  Click(panel, DlgEditPage::ID_CUSTOMIZE);
  EXPECT_EQ(phase.cell_.spgNumber_, 225);
  EXPECT_EQ(phase.cell_.latticeId_, 7);

  // The identity and the inversion alone: the phase is in P -1.
  whileModal([](wxDialog *d) {
    DlgSymmetryOP *sym = dynamic_cast<DlgSymmetryOP *>(d);
    ASSERT_NE(sym, nullptr);
    SaveScreenshot(sym, "EditDataCell_operators");
    sym->ClearOperators();
    EXPECT_FALSE(sym->AddOperator("x, y, 2z"));  // no operator of a lattice
    EXPECT_TRUE(sym->AddOperator("-x,-y,-z"));
    EXPECT_EQ(sym->GetOperatorCount(), 2u);
    Click(sym, wxID_OK);
  });
  Click(panel, DlgEditPage::ID_CUSTOMIZE);
  EXPECT_EQ(phase.cell_.spgNumber_, 2);
  EXPECT_EQ(SelectedRow(page->GetSpaceGroupList()), 1);
  EXPECT_EQ(doc()->dialogs_[DlgSymmetryOP::kKind], nullptr);

  // The checks of a change of cell: a singular matrix is refused, a change
  // of volume is put to the user.
  asked.clear();
  IO::PrintDialog = &Answer;
  whileModal([](wxDialog *d) {
    DlgTransform *t = dynamic_cast<DlgTransform *>(d);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTitle(), "Unit Cell Transformation");
    SaveScreenshot(t, "EditDataCell_transform");
    // The explanation's two pictures, P written out and the shift p, are
    // shown at their own sizes (a picture that does not load leaves a
    // place of one pixel).
    std::vector<wxSize> pictures;
    for (wxWindow *w : t->GetChildren())
      if (wxStaticBitmap *b = dynamic_cast<wxStaticBitmap *>(w)) pictures.push_back(b->GetSize());
    EXPECT_EQ(pictures, (std::vector<wxSize>{wxSize(264, 78), wxSize(90, 78)}));
    t->GetMatrixField(0, 1)->SetNumber(1);  // a' = a, b' = a + b: rows 0 and 1 alike
    t->GetMatrixField(1, 0)->SetNumber(1);
    t->GetMatrixField(0, 0)->SetNumber(1);
    t->GetMatrixField(1, 1)->SetNumber(1);
    t->GetMatrixField(1, 0)->SetNumber(1);
    EXPECT_FALSE(t->CheckMatrix());
    EXPECT_EQ(asked.size(), 1u);
    t->GetMatrixField(1, 0)->SetNumber(0);
    t->GetMatrixField(2, 2)->SetNumber(2);
    answer = wxNO;
    EXPECT_FALSE(t->CheckMatrix());
    answer = wxYES;
    EXPECT_TRUE(t->CheckMatrix());
    EXPECT_EQ(asked.size(), 3u);
    // Cancel puts the matrix back.
    Click(t, wxID_CANCEL);
  });
  Click(panel, DlgEditPage::ID_TRANSFORM);
  EXPECT_EQ(phase.cell_.fromStd_(2, 2), 1.0);
  EXPECT_EQ(phase.cell_.fromStd_(0, 1), 0.0);

  // OK with the structure kept: the new cell (a, a + b, c) with its lattice
  // and ties on the page, every site re-expressed.
  const float a = phase.cell_.cellParam_[0];
  const unsigned long sites = phase.sites_.size();
  const std::vector<double> vectors = SiteVectors(phase);
  asked.clear();
  whileModal([](wxDialog *d) {
    DlgTransform *t = dynamic_cast<DlgTransform *>(d);
    ASSERT_NE(t, nullptr);
    t->GetMatrixField(0, 1)->SetNumber(1);
    Click(t, wxID_OK);
  });
  Click(panel, DlgEditPage::ID_TRANSFORM);
  EXPECT_TRUE(asked.empty()) << "no question for a change of determinant 1";
  EXPECT_NEAR(phase.cell_.cellParam_[1], a * std::sqrt(2.0), 1e-4);
  EXPECT_NEAR(phase.cell_.cellParam_[5], 45.0, 1e-4);
  EXPECT_EQ(page->GetCellField(1)->GetValue(), wxString::Format("%.5f", a * std::sqrt(2.0)));
  EXPECT_EQ(phase.cell_.fromStd_(0, 1), 1.0);
  ASSERT_EQ(phase.sites_.size(), sites);
  const std::vector<double> after = SiteVectors(phase);
  for (unsigned long i = 0; i < vectors.size(); i++) EXPECT_NEAR(after[i], vectors[i], 1e-4) << i;
  EXPECT_EQ(doc()->dialogs_[DlgTransform::kKind], nullptr);
}

}  // namespace
