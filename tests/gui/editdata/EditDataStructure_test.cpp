// The site editor of the Edit Data dialog: cell texts and edits, sorting,
// the detail fields, the displacement kinds with their conversions
// (compared with cctbx), the Alt keys, the link to an imported file, the
// duplicate removal, the element picker, and the sites carried into the
// document by Apply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/filedlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/HKLPlane.h"
#include "core/model/IsoNotGiven.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/formats/CifWrite.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/controls/DlgPeriodicTable.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/OpenWildcard.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/tables/nxDataViewStrucEditor.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/tables/nxSortComparators.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

using Editor = nxDataViewStrucEditor;

XSite *NewSite(const char *symbol, const char *label, float x, float y, float z) {
  XSite *s = new XSite();
  s->SetSymbol(symbol);
  s->SetLabel(label);
  s->xyz_[0] = x;
  s->xyz_[1] = y;
  s->xyz_[2] = z;
  return s;
}

XSite *SiteOf(Crystal &phase, unsigned long i) { return phase.sites_[i]; }

std::string Cell(Object *site, unsigned row, unsigned column) {
  wxVariant v;
  Editor::GetSiteValue(site, nullptr, v, row, column);
  return std::string(v.GetString().utf8_str());
}

// ---- the table functions

TEST(SiteTable, CellTextsFollowTheirFormats) {
  ObjContainer<XSite> s(NewSite("Na", "Na1", 0.25f, -0.5f, 0.0f));
  s->occupancy_ = 0.5f;
  s->isoDisp_ = 0.0125f;
  const std::vector<std::string> expected = {"4",         "Na",        "Na1", " 0.250000",
                                             "-0.500000", " 0.000000", "0.5", "0.0125"};
  for (unsigned c = 0; c < expected.size(); c++) EXPECT_EQ(Cell(s.get(), 3, c), expected[c]) << c;
}

TEST(SiteTable, EditedCellsAreStoredOnlyWhenTheyRead) {
  Crystal phase(3);
  phase.sites_.add(NewSite("Na", "Na1", 0.1f, 0.2f, 0.3f));
  XSite &site = *SiteOf(phase, 0);
  const struct {
    unsigned column;
    const char *text;
    bool stored;
    float value;  // what the column's number holds afterwards
  } cases[] = {
      {3, "abc", false, 0.1f},      {3, "0.25", true, 0.25f},    {3, "0.5 xyz", true, 0.5f},
      {4, "  0.75", true, 0.75f},   {4, "", false, 0.75f},       {5, "-0.125", true, -0.125f},
      {5, "nan", false, -0.125f},   {5, "inf", false, -0.125f},  {5, "1e99", false, -0.125f},
      {6, "0.5", true, 0.5f},       {6, "x0.5", false, 0.5f},    {7, "2.5e-2", true, 0.025f},
      {0, "7", false, 0.0f},        {8, "7", false, 0.0f},
  };
  for (const auto &c : cases) {
    const bool stored = Editor::SetSiteValue(&phase.sites_, &phase, wxVariant(c.text), 0, c.column);
    EXPECT_EQ(stored, c.stored) << c.column << " '" << c.text << "'";
    if (c.column >= 3 && c.column <= 7) {
      const float now = c.column <= 5 ? site.xyz_[c.column - 3]
                                      : (c.column == 6 ? site.occupancy_ : site.isoDisp_);
      EXPECT_FLOAT_EQ(now, c.value) << c.column << " '" << c.text << "'";
    }
  }

  // Symbols keep two characters, labels ten; a new symbol lets the site
  // take its new element's look, the same symbol keeps its own.
  site.flags_ |= XSite::OWN_LOOK;
  EXPECT_TRUE(Editor::SetSiteValue(&phase.sites_, &phase, wxVariant("Na"), 0, 1));
  EXPECT_TRUE(site.flags_ & XSite::OWN_LOOK);
  EXPECT_TRUE(Editor::SetSiteValue(&phase.sites_, &phase, wxVariant("Cu2+"), 0, 1));
  EXPECT_STREQ(site.symbol_, "Cu");
  EXPECT_FALSE(site.flags_ & XSite::OWN_LOOK);
  EXPECT_TRUE(Editor::SetSiteValue(&phase.sites_, &phase, wxVariant("ABCDEFGHIJKL"), 0, 2));
  EXPECT_STREQ(site.label_, "ABCDEFGHIJ");
  // A row past the list is no site.
  EXPECT_FALSE(Editor::SetSiteValue(&phase.sites_, &phase, wxVariant("0.5"), 1, 3));

  // A phase linked to its file takes no edit.
  phase.importPath_ = "/tmp/linked.cif";
  EXPECT_FALSE(Editor::SetSiteValue(&phase.sites_, &phase, wxVariant("0.9"), 0, 3));
  EXPECT_FALSE(Editor::SetSiteValue(&phase.sites_, &phase, wxVariant("Fe"), 0, 1));
  EXPECT_STREQ(site.symbol_, "Cu");
}

std::vector<std::string> Labels(const Crystal &phase) {
  std::vector<std::string> v;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) v.push_back(phase.sites_[i]->label_);
  return v;
}

TEST(SiteTable, SortingByColumns) {
  Crystal phase(3);
  phase.sites_.add(NewSite("na", "s1", 0.5f, 0.1f, 0.0f));
  phase.sites_.add(NewSite("Zn", "s2", 0.1f, 0.3f, 0.0f));
  phase.sites_.add(NewSite("Ab", "s3", 0.9f, 0.2f, 0.0f));
  phase.sites_.add(NewSite("b", "s4", 0.3f, 0.3f, 0.0f));
  using L = std::vector<std::string>;
  Editor::SortSites(&phase.sites_, 3, false);  // x ascending
  EXPECT_EQ(Labels(phase), (L{"s2", "s4", "s1", "s3"}));
  Editor::SortSites(&phase.sites_, 3, true);   // x descending
  EXPECT_EQ(Labels(phase), (L{"s3", "s1", "s4", "s2"}));
  // Symbols byte-wise: upper-case initials before lower-case ones.
  Editor::SortSites(&phase.sites_, 1, false);
  EXPECT_EQ(Labels(phase), (L{"s3", "s2", "s4", "s1"}));
  Editor::SortSites(&phase.sites_, 2, true);
  EXPECT_EQ(Labels(phase), (L{"s4", "s3", "s2", "s1"}));
  // Equal y values keep both sites next to each other.
  Editor::SortSites(&phase.sites_, 4, false);
  EXPECT_EQ(Labels(phase)[0], "s1");
  EXPECT_EQ(Labels(phase)[1], "s3");
  // The number column sorts nothing.
  const L before = Labels(phase);
  Editor::SortSites(&phase.sites_, 0, false);
  EXPECT_EQ(Labels(phase), before);

  // A NaN key sorts without harm: every site stays in the list once.
  phase.sites_[0]->occupancy_ = std::nanf("");
  Editor::SortSites(&phase.sites_, 6, false);
  L sorted = Labels(phase);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (L{"s1", "s2", "s3", "s4"}));

  // The first entries of the comparator table order lattice planes.
  VectorBase planes;
  const double hs[] = {2, -1, 0.5};
  for (double h : hs) {
    HKLPlane *p = new HKLPlane();
    p->hkl_[0] = h;
    planes.add(p);
  }
  SortListWith(planes, 0);
  EXPECT_EQ(static_cast<HKLPlane *>(planes[0])->hkl_[0], -1);
  EXPECT_EQ(static_cast<HKLPlane *>(planes[2])->hkl_[0], 2);
  SortListWith(planes, 1);
  EXPECT_EQ(static_cast<HKLPlane *>(planes[0])->hkl_[0], 2);
}

// ---- the editor on a phase of its own

// One case of the cctbx fixture: a cell and its sites' U, beta, Uiso and B.
struct AdpCase {
  float cell[6];
  struct Site {
    float u[6], beta[6], uiso, b;
  };
  std::vector<Site> sites;
};

std::vector<AdpCase> ReadAdpFixture() {
  std::ifstream in(NORIX_TEST_DATA_DIR "gui/adp_kinds_cctbx.txt");
  std::vector<AdpCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "cell") {
      cases.emplace_back();
      for (float &p : cases.back().cell) words >> p;
    } else if (key == "site" && !cases.empty()) {
      AdpCase::Site s;
      for (float &v : s.u) words >> v;
      for (float &v : s.beta) words >> v;
      words >> s.uiso >> s.b;
      cases.back().sites.push_back(s);
    }
  }
  return cases;
}

class StructureEditor : public GuiTest {
 protected:
  void SetUp() override {
    StartLibraryOnce();  // the space-group tables
    GuiTest::SetUp();
    scene = new Scene(1);
    phase = scene->phases_[0];
    editSite = new XSite();
  }
  void TearDown() override {
    Editor::ThresholdAsker() = nullptr;
    panel->DestroyChildren();
    editor = nullptr;
    GuiTest::TearDown();
  }
  Editor *Make() {
    editor = new Editor(panel, wxID_ANY, &Editor::kCallbacks, editSite.get(), &phase->sites_,
                        phase, scene.get());
    if (!panel->GetSizer()) panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    panel->GetSizer()->Add(editor, 1, wxEXPAND);
    frame->SetSize(1000, 720);
    panel->SetSize(frame->GetClientSize());
    panel->Layout();
    editor->SetData(&phase->sites_, phase);
    Pump(50);
    return editor;
  }
  void Select(int row) {
    wxDataViewCtrl *ctrl = editor->GetCtrl();
    ctrl->Select(editor->GetModel()->GetItem(static_cast<unsigned>(row)));
    editor->RefreshDetails(nxDataViewEditList::REFRESH_SELECTION);
  }
  void Choose(wxChoice *choice, int item) {
    choice->SetSelection(item);
    wxCommandEvent e(wxEVT_CHOICE, choice->GetId());
    e.SetEventObject(choice);
    e.SetInt(item);
    choice->GetEventHandler()->ProcessEvent(e);
  }
  // Types into a numeric field and presses Enter.
  void Commit(nxTextCtrl *field, const char *text) {
    field->ChangeValue(text);
    LoseFocus(field);
  }
  void LoseFocus(wxWindow *field) {
    wxFocusEvent e(wxEVT_KILL_FOCUS, field->GetId());
    e.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(e);
  }
  void AltKey(wxWindow *field, int code) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = code;
    key.m_altDown = true;
    key.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(key);
  }
  wxButton *ButtonLabelled(const char *label) {
    for (wxWindow *w : editor->GetChildren())
      if (wxButton *b = dynamic_cast<wxButton *>(w))
        if (b->GetLabel() == label) return b;
    return nullptr;
  }

  ObjContainer<Scene> scene;
  Crystal *phase = nullptr;
  ObjContainer<XSite> editSite;
  Editor *editor = nullptr;
};

TEST_F(StructureEditor, AnEmptyPhaseShowsDisabledDetailsAndNewAppendsTheEditSite) {
  phase->isoIsB_ = 0;
  Make();
  EXPECT_EQ(editor->GetModel()->RowCount(), 0u);
  EXPECT_FALSE(editor->GetSymbolField()->IsEnabled());
  EXPECT_FALSE(editor->GetAnisoChoice()->IsEnabled());
  EXPECT_FALSE(editor->GetDeleteButton()->IsEnabled());
  EXPECT_TRUE(editor->GetNewButton()->IsEnabled());
  EXPECT_EQ(editor->GetCtrl()->GetColumnCount(), 8u);
  EXPECT_EQ(editor->GetCtrl()->GetColumn(7)->GetTitle(), "U");

  wxCommandEvent press(wxEVT_BUTTON);
  editor->AddItem(press);
  ASSERT_EQ(phase->sites_.size(), 1u);
  const XSite &s = *SiteOf(*phase, 0);
  EXPECT_STREQ(s.symbol_, "XX");
  EXPECT_STREQ(s.label_, "XX");
  EXPECT_EQ(s.occupancy_, 1.0f);
  EXPECT_EQ(s.isoDisp_, 1.0f);
  for (float t : s.aniso_) EXPECT_EQ(t, 0.0f);
  for (float x : s.xyz_) EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(editor->GetSelectedRow(), 0);
  EXPECT_TRUE(editor->GetSymbolField()->IsEnabled());
  EXPECT_EQ(editor->GetNumberField()->GetValue(), "1/1");
  EXPECT_EQ(editor->GetSymbolField()->GetValue(), "XX");
  SaveScreenshot(frame, "StructureEditor_new_site");
}

TEST_F(StructureEditor, DetailFieldsShowAndEditTheSelectedSite) {
  phase->anisoPresent_ = 1;
  phase->sites_.add(NewSite("Na", "Na1", 0.1f, 0.2f, 0.3f));
  phase->sites_.add(NewSite("Cl", "Cl1", 0.5f, 0.5f, 0.5f));
  SiteOf(*phase, 1)->aniso_[4] = 0.002f;
  Make();
  Select(0);
  EXPECT_EQ(editor->GetNumberField()->GetValue(), "1/2");
  EXPECT_EQ(editor->GetLabelField()->GetValue(), "Na1");
  // All six tensor values zero: six empty fields; one non-zero: all shown.
  for (int k = 0; k < 6; k++) EXPECT_EQ(editor->GetTensorField(k)->GetValue(), "") << k;
  EXPECT_TRUE(editor->GetTensorField(0)->IsEnabled());
  Select(1);
  EXPECT_EQ(editor->GetTensorField(0)->GetValue(), "0.000000");
  EXPECT_EQ(editor->GetTensorField(4)->GetValue(), "0.002000");

  // A committed field goes into the selected site at once, with the whole
  // edit site; text that does not read keeps the value.
  Commit(editor->GetIsoField(), "0.02");
  EXPECT_FLOAT_EQ(SiteOf(*phase, 1)->isoDisp_, 0.02f);
  EXPECT_EQ(Cell(SiteOf(*phase, 1), 1, 7), "0.02");
  Commit(editor->GetIsoField(), "abc");
  EXPECT_FLOAT_EQ(SiteOf(*phase, 1)->isoDisp_, 0.02f);
  Commit(editor->GetTensorField(0), "0.011");
  EXPECT_FLOAT_EQ(SiteOf(*phase, 1)->aniso_[0], 0.011f);
  EXPECT_FLOAT_EQ(SiteOf(*phase, 1)->aniso_[4], 0.002f);
  EXPECT_FLOAT_EQ(SiteOf(*phase, 0)->isoDisp_, 1.0f);

  // The label field keeps the ten characters a site holds; an empty one
  // gives the old label back. A new symbol clears the site's own look.
  SiteOf(*phase, 1)->flags_ |= XSite::OWN_LOOK;
  Select(1);
  editor->GetLabelField()->ChangeValue("ABCDEFGHIJKL");
  LoseFocus(editor->GetLabelField());
  EXPECT_STREQ(SiteOf(*phase, 1)->label_, "ABCDEFGHIJ");
  editor->GetLabelField()->ChangeValue("");
  LoseFocus(editor->GetLabelField());
  EXPECT_STREQ(SiteOf(*phase, 1)->label_, "ABCDEFGHIJ");
  EXPECT_EQ(editor->GetLabelField()->GetValue(), "ABCDEFGHIJ");
  editor->GetSymbolField()->ChangeValue("Cl");
  LoseFocus(editor->GetSymbolField());
  EXPECT_TRUE(SiteOf(*phase, 1)->flags_ & XSite::OWN_LOOK);
  editor->GetSymbolField()->ChangeValue("Brx");
  LoseFocus(editor->GetSymbolField());
  EXPECT_STREQ(SiteOf(*phase, 1)->symbol_, "Br");
  EXPECT_FALSE(SiteOf(*phase, 1)->flags_ & XSite::OWN_LOOK);
  EXPECT_EQ(Cell(SiteOf(*phase, 1), 1, 1), "Br");
  EXPECT_STREQ(SiteOf(*phase, 0)->symbol_, "Na");
  SaveScreenshot(frame, "StructureEditor_details");
}

// A typed label keeps what a site holds, ten bytes cut between two UTF-8
// characters as a file's labels are (XSite::SetLabel), in the label field
// as in the table; a label that did not fit is cut and the output page
// names it and what it became. One that fits says nothing.
TEST_F(StructureEditor, ATypedLabelKeepsTenCharactersAndACutOneIsSaidSo) {
  phase->sites_.add(NewSite("Na", "Na1", 0.1f, 0.2f, 0.3f));
  Make();
  Select(0);
  const struct {
    const char *typed;
    const char *kept;
  } cases[] = {
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"ABCDEFGHIJK", "ABCDEFGHIJ"},
      {"O1", "O1"},
      // "\xC3\x85" (two bytes) does not fit in the tenth byte.
      {"\xC3\x85" "BCDEFGHIJ", "\xC3\x85" "BCDEFGHI"},
      {"\xC3\x85\xC3\x85\xC3\x85\xC3\x85\xC3\x85\xC3\x85", "\xC3\x85\xC3\x85\xC3\x85\xC3\x85\xC3\x85"},
  };
  for (const auto &c : cases) {
    const bool cut = std::string(c.typed) != c.kept;
    const std::string said = "The site label " + std::string(c.typed) +
                             " is longer than the 10 characters a label holds and was cut to: " +
                             c.kept + ".\n";
    for (int way = 0; way < 2; way++) {
      SCOPED_TRACE(std::string(c.typed) + (way ? " in the table" : " in the field"));
      OutputCapture capture;
      if (way == 0) {
        editor->GetLabelField()->ChangeValue(wxString::FromUTF8(c.typed));
        LoseFocus(editor->GetLabelField());
        EXPECT_EQ(std::string(editor->GetLabelField()->GetValue().utf8_str()), c.kept);
      } else {
        EXPECT_TRUE(Editor::SetSiteValue(&phase->sites_, phase,
                                         wxVariant(wxString::FromUTF8(c.typed)), 0, 2));
      }
      EXPECT_STREQ(SiteOf(*phase, 0)->label_, c.kept);
      EXPECT_FALSE(SiteOf(*phase, 0)->flags_ & XSite::LABEL_CUT);
      EXPECT_EQ(OutputCapture::out(), cut ? said : std::string());
      EXPECT_EQ(OutputCapture::err(), "");
    }
  }
  SaveScreenshot(frame, "StructureEditor_cut_label");
}

TEST_F(StructureEditor, DisplacementKindsConvertEverySiteAsCctbxDoes) {
  const std::vector<AdpCase> cases = ReadAdpFixture();
  ASSERT_EQ(cases.size(), 2u);
  for (const AdpCase &c : cases) {
    panel->DestroyChildren();
    phase->sites_.clear();
    for (int k = 0; k < 6; k++) phase->cell_.cellParam_[k] = c.cell[k];
    phase->anisoPresent_ = 1;
    phase->anisoKind_ = 0;
    phase->isoIsB_ = 0;
    for (const AdpCase::Site &s : c.sites) {
      XSite *site = NewSite("Fe", "Fe", 0.1f, 0.2f, 0.3f);
      for (int k = 0; k < 6; k++) site->aniso_[k] = s.u[k];
      site->isoDisp_ = s.uiso;
      phase->sites_.add(site);
    }
    Make();
    Select(0);
    EXPECT_EQ(editor->GetAnisoChoice()->GetSelection(), 1);

    Choose(editor->GetAnisoChoice(), 2);  // beta
    EXPECT_EQ(phase->anisoKind_, 1);
    EXPECT_EQ(editor->GetTensorLabel(3)->GetLabel(), "beta12: ");
    for (size_t i = 0; i < c.sites.size(); i++)
      for (int k = 0; k < 6; k++)
        EXPECT_NEAR(SiteOf(*phase, i)->aniso_[k], c.sites[i].beta[k],
                    1e-6 * std::fabs(c.sites[i].beta[k]) + 1e-12)
            << i << " " << k;
    EXPECT_EQ(editor->GetTensorField(0)->GetValue(),
              wxString::Format("%.6f", SiteOf(*phase, 0)->aniso_[0]));

    // "None" disables the tensor and keeps every value; "U" converts back.
    const float kept = SiteOf(*phase, 0)->aniso_[0];
    Choose(editor->GetAnisoChoice(), 0);
    EXPECT_EQ(phase->anisoPresent_, 0);
    EXPECT_FALSE(editor->GetTensorField(0)->IsEnabled());
    EXPECT_EQ(SiteOf(*phase, 0)->aniso_[0], kept);
    Choose(editor->GetAnisoChoice(), 1);
    EXPECT_EQ(phase->anisoPresent_, 1);
    EXPECT_EQ(editor->GetTensorLabel(0)->GetLabel(), "U11: ");
    for (size_t i = 0; i < c.sites.size(); i++)
      for (int k = 0; k < 6; k++)
        EXPECT_NEAR(SiteOf(*phase, i)->aniso_[k], c.sites[i].u[k],
                    2e-6 * std::fabs(c.sites[i].u[k]) + 1e-12)
            << i << " " << k;
    // "U" again in a U phase converts nothing.
    const float u11 = SiteOf(*phase, 0)->aniso_[0];
    Choose(editor->GetAnisoChoice(), 1);
    EXPECT_EQ(SiteOf(*phase, 0)->aniso_[0], u11);

    // B = 8 pi^2 U, and back.
    Choose(editor->GetIsoChoice(), 1);
    EXPECT_EQ(phase->isoIsB_, 1);
    EXPECT_EQ(editor->GetIsoLabel()->GetLabel(), "B: ");
    EXPECT_EQ(editor->GetCtrl()->GetColumn(7)->GetTitle(), "B");
    for (size_t i = 0; i < c.sites.size(); i++)
      EXPECT_NEAR(SiteOf(*phase, i)->isoDisp_, c.sites[i].b, 1e-6 * c.sites[i].b) << i;
    EXPECT_EQ(editor->GetSelectedRow(), 0);
    Choose(editor->GetIsoChoice(), 0);
    EXPECT_EQ(editor->GetCtrl()->GetColumn(7)->GetTitle(), "U");
    for (size_t i = 0; i < c.sites.size(); i++)
      EXPECT_NEAR(SiteOf(*phase, i)->isoDisp_, c.sites[i].uiso, 1e-6 * c.sites[i].uiso) << i;
  }
  SaveScreenshot(frame, "StructureEditor_kinds");
}

// A site whose file gave no isotropic value holds a stand-in of 1 for
// drawing; the page shows the value as unknown (an empty field, "?" in the
// table) for U and for B, through other edits, an empty commit, a refused
// cell text and a change of kind, until a number is typed, even the
// stand-in's own.
TEST_F(StructureEditor, AValueTheFileDidNotGiveShowsAsUnknownUntilOneIsTyped) {
  for (int isB : {0, 1}) {
    SCOPED_TRACE(isB);
    panel->DestroyChildren();
    phase->sites_.clear();
    phase->anisoPresent_ = 0;
    phase->isoIsB_ = isB;
    phase->sites_.add(NewSite("Na", "Na1", 0, 0, 0));
    phase->sites_.add(NewSite("Cl", "Cl1", 0.5f, 0.5f, 0.5f));
    XSite &unknown = *SiteOf(*phase, 0);
    unknown.isoDisp_ = 1.0f;
    unknown.flags_ |= kSiteIsoNotGiven;
    SiteOf(*phase, 1)->isoDisp_ = 0.0125f;
    Make();
    auto expectUnknown = [&](const char *after) {
      EXPECT_TRUE(unknown.flags_ & kSiteIsoNotGiven) << after;
      EXPECT_EQ(Cell(&unknown, 0, 7), "?") << after;
      Select(0);
      EXPECT_EQ(editor->GetIsoField()->GetValue(), "") << after;
    };
    expectUnknown("opening");
    wxVariant shown;
    editor->GetModel()->GetValueByRow(shown, 0, 7);
    EXPECT_EQ(shown.GetString(), "?");
    Select(1);
    EXPECT_EQ(editor->GetIsoField()->GetValue(), "0.0125");
    EXPECT_EQ(Cell(SiteOf(*phase, 1), 1, 7), "0.0125");
    expectUnknown("the known row");
    Commit(editor->GetIsoField(), "");
    expectUnknown("an empty commit");
    Commit(editor->GetCoordinateField(0), "0.125");
    EXPECT_FLOAT_EQ(unknown.xyz_[0], 0.125f);
    expectUnknown("a coordinate edit");
    EXPECT_FALSE(Editor::SetSiteValue(&phase->sites_, phase, wxVariant("x"), 0, 7));
    expectUnknown("a cell text that is no number");
    EXPECT_TRUE(Editor::SetSiteValue(&phase->sites_, phase, wxVariant("?"), 0, 7));
    expectUnknown("a \"?\" in the cell");
    Choose(editor->GetIsoChoice(), 1 - isB);
    expectUnknown("a change of kind");
    Choose(editor->GetIsoChoice(), isB);
    expectUnknown("a change of kind back");
    SaveScreenshot(frame, isB ? "StructureEditor_unknown_B" : "StructureEditor_unknown_U");

    // The stand-in's own value typed is a value given.
    Commit(editor->GetIsoField(), "1");
    EXPECT_FALSE(unknown.flags_ & kSiteIsoNotGiven);
    EXPECT_EQ(editor->GetIsoField()->GetValue(), "1");
    EXPECT_EQ(Cell(&unknown, 0, 7), "1");
    // So is a sum typed into the empty field, which then shows it.
    unknown.flags_ |= kSiteIsoNotGiven;
    Select(0);
    Commit(editor->GetIsoField(), "0.01+0.01");
    EXPECT_FALSE(unknown.flags_ & kSiteIsoNotGiven);
    EXPECT_FLOAT_EQ(unknown.isoDisp_, 0.02f);
    EXPECT_EQ(editor->GetIsoField()->GetValue(), "0.02");
    // And a number typed into the table's cell.
    unknown.flags_ |= kSiteIsoNotGiven;
    EXPECT_TRUE(Editor::SetSiteValue(&phase->sites_, phase, wxVariant("0.03"), 0, 7));
    EXPECT_FALSE(unknown.flags_ & kSiteIsoNotGiven);
    EXPECT_EQ(Cell(&unknown, 0, 7), "0.03");
  }
}

// "?" (or ".") typed for a known value, as the table shows an unknown one
// and a CIF file writes it, makes the value unknown: in the field (left
// by the focus or by Enter) and in the table's cell alike, for U and B.
// The site then holds the stand-in a file without the value gives, and
// stays unknown through later edits of its other values.
TEST_F(StructureEditor, AQuestionMarkTypedMakesAKnownValueUnknown) {
  const struct {
    const char *how, *text;
    int isB;
  } cases[] = {{"field, focus", "?", 0}, {"field, Enter", " ? ", 1}, {"field, focus", ".", 1},
               {"cell", "?", 0},         {"cell", " . ", 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.how) + " '" + c.text + "'");
    panel->DestroyChildren();
    phase->sites_.clear();
    phase->anisoPresent_ = 0;
    phase->isoIsB_ = c.isB;
    phase->sites_.add(NewSite("Na", "Na1", 0, 0, 0));
    XSite &site = *SiteOf(*phase, 0);
    site.isoDisp_ = 0.0125f;
    Make();
    Select(0);
    ASSERT_EQ(editor->GetIsoField()->GetValue(), "0.0125");
    const std::string how = c.how;
    if (how == "cell") {
      EXPECT_TRUE(editor->GetModel()->SetValueByRow(wxVariant(c.text), 0, 7));
    } else if (how == "field, Enter") {
      nxTextCtrl *field = editor->GetIsoField();
      field->ChangeValue(c.text);
      wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
      enter.SetEventObject(field);
      field->GetEventHandler()->ProcessEvent(enter);
    } else {
      Commit(editor->GetIsoField(), c.text);
    }
    EXPECT_TRUE(site.flags_ & kSiteIsoNotGiven);
    EXPECT_FLOAT_EQ(site.isoDisp_, IsoStandIn(c.isB));
    EXPECT_EQ(Cell(&site, 0, 7), "?");
    Select(0);
    EXPECT_EQ(editor->GetIsoField()->GetValue(), "");
    Commit(editor->GetCoordinateField(0), "0.125");
    EXPECT_FLOAT_EQ(site.xyz_[0], 0.125f);
    EXPECT_TRUE(site.flags_ & kSiteIsoNotGiven);
    EXPECT_EQ(Cell(&site, 0, 7), "?");
  }
  SaveScreenshot(frame, "StructureEditor_question_mark_typed");
}

TEST_F(StructureEditor, AltKeysWalkTheRowsAndAppendCopies) {
  for (const char *l : {"A1", "A2", "A3"}) phase->sites_.add(NewSite("O", l, 0, 0, 0));
  Make();
  Select(2);
  AltKey(editor->GetLabelField(), WXK_DOWN);
  EXPECT_EQ(editor->GetSelectedRow(), 0);
  EXPECT_EQ(editor->GetLabelField()->GetValue(), "A1");
  AltKey(editor->GetLabelField(), WXK_UP);
  EXPECT_EQ(editor->GetSelectedRow(), 2);
  // The field's text is committed before the move.
  editor->GetLabelField()->ChangeValue("Z3");
  AltKey(editor->GetLabelField(), WXK_UP);
  EXPECT_EQ(editor->GetSelectedRow(), 1);
  EXPECT_STREQ(SiteOf(*phase, 2)->label_, "Z3");
  // Alt+Enter appends a copy of what was committed.
  AltKey(editor->GetIsoField(), WXK_RETURN);
  ASSERT_EQ(phase->sites_.size(), 4u);
  EXPECT_STREQ(SiteOf(*phase, 3)->label_, "A2");
  EXPECT_NE(SiteOf(*phase, 3), SiteOf(*phase, 1));
  EXPECT_EQ(editor->GetSelectedRow(), 3);
}

TEST_F(StructureEditor, ALinkedPhaseIsReadOnlyUntilUnlinked) {
  phase->sites_.add(NewSite("O", "O1", 0, 0, 0));
  phase->sites_.add(NewSite("O", "O2", 0.5f, 0, 0));
  phase->importPath_ = "/data/quartz.cif";
  Make();
  Select(0);
  EXPECT_TRUE(editor->GetLinkBox()->IsChecked());
  EXPECT_TRUE(editor->GetLinkBox()->IsEnabled());
  EXPECT_EQ(editor->GetPathField()->GetValue(), "/data/quartz.cif");
  EXPECT_FALSE(editor->GetNewButton()->IsEnabled());
  EXPECT_FALSE(editor->GetClearButton()->IsEnabled());
  EXPECT_FALSE(editor->GetDeleteButton()->IsEnabled());
  EXPECT_FALSE(editor->GetSymbolField()->IsEnabled());
  EXPECT_FALSE(editor->GetModel()->SetValueByRow(wxVariant("0.3"), 0, 3));
  // The table's Delete key removes nothing from a linked phase.
  wxKeyEvent del(wxEVT_CHAR);
  del.m_keyCode = WXK_DELETE;
  del.SetEventObject(editor->GetCtrl());
  editor->GetCtrl()->GetEventHandler()->ProcessEvent(del);
  EXPECT_EQ(phase->sites_.size(), 2u);

  auto toggle = [&](bool on) {
    editor->GetLinkBox()->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, Editor::ID_LINK);
    e.SetEventObject(editor->GetLinkBox());
    e.SetInt(on);
    editor->GetLinkBox()->GetEventHandler()->ProcessEvent(e);
  };
  toggle(false);
  EXPECT_TRUE(phase->importPath_.empty());
  EXPECT_TRUE(editor->GetNewButton()->IsEnabled());
  EXPECT_TRUE(editor->GetSymbolField()->IsEnabled());
  EXPECT_TRUE(editor->GetModel()->SetValueByRow(wxVariant("0.3"), 0, 3));
  EXPECT_FLOAT_EQ(SiteOf(*phase, 0)->xyz_[0], 0.3f);
  // The path stays in its field, so checking again links the same file.
  toggle(true);
  EXPECT_EQ(phase->importPath_, "/data/quartz.cif");
  EXPECT_FALSE(editor->GetSymbolField()->IsEnabled());
  // A phase without a file: the box is cleared and disabled.
  phase->importPath_.clear();
  editor->SetData(&phase->sites_, phase);
  EXPECT_FALSE(editor->GetLinkBox()->IsChecked());
  EXPECT_FALSE(editor->GetLinkBox()->IsEnabled());
  del.SetEventObject(editor->GetCtrl());
  Select(1);
  editor->GetCtrl()->GetEventHandler()->ProcessEvent(del);
  EXPECT_EQ(phase->sites_.size(), 1u);
}

// Rock-salt sodium with a copy at a centring translation and one a little
// off the origin.
void RockSaltWithDuplicates(Crystal &phase) {
  UnitCell &cell = phase.cell_;
  const float params[6] = {5.64f, 5.64f, 5.64f, 90, 90, 90};
  for (int k = 0; k < 6; k++) cell.cellParam_[k] = params[k];
  cell.setSpgNumber(225, 1);
  phase.sites_.clear();
  phase.sites_.add(NewSite("Na", "Na1", 0, 0, 0));
  phase.sites_.add(NewSite("Cl", "Cl1", 0.5f, 0.5f, 0.5f));
  phase.sites_.add(NewSite("Na", "Na2", 0.5f, 0.5f, 0));      // the same position
  phase.sites_.add(NewSite("Na", "Na3", 0.002f, 0, 0));       // 0.011 angstrom off
}

TEST_F(StructureEditor, DuplicateAtomsGoWithinTheThreshold) {
  RockSaltWithDuplicates(*phase);
  Make();
  // A threshold of 0, a negative one and one that is not a number act as
  // 1e-6: exact copies go, the near one stays.
  for (float t : {0.0f, -1.0f, std::nanf("")}) {
    RockSaltWithDuplicates(*phase);
    editor->SetData(&phase->sites_, phase);
    editor->RemoveDuplicates(t);
    EXPECT_EQ(Labels(*phase), (std::vector<std::string>{"Na1", "Cl1", "Na3"})) << t;
    EXPECT_EQ(editor->GetModel()->RowCount(), 3u);
  }

  // Through the button and its threshold dialog: closing the dialog with
  // the close box still removes, with the value typed.
  RockSaltWithDuplicates(*phase);
  editor->SetData(&phase->sites_, phase);
  bool asked = false;
  wxTheApp->CallAfter([&] {
    for (wxWindow *w : wxTopLevelWindows)
      if (wxDialog *d = dynamic_cast<wxDialog *>(w))
        if (d->IsModal() && d->GetTitle() == wxString::FromUTF8("Threshold (\xC3\x85)")) {
          asked = true;
          for (wxWindow *c : d->GetChildren())
            if (nxTextCtrl *f = dynamic_cast<nxTextCtrl *>(c)) {
              EXPECT_EQ(f->GetValue(), "1e-06");
              f->ChangeValue("0.05");
            }
          d->Close();
        }
  });
  wxButton *remove = ButtonLabelled("Remove duplicate atoms");
  ASSERT_NE(remove, nullptr);
  wxCommandEvent press(wxEVT_BUTTON, Editor::ID_REMOVE_DUPLICATES);
  press.SetEventObject(remove);
  remove->GetEventHandler()->ProcessEvent(press);
  EXPECT_TRUE(asked);
  EXPECT_EQ(Labels(*phase), (std::vector<std::string>{"Na1", "Cl1"}));
  EXPECT_EQ(editor->GetModel()->RowCount(), 2u);
}

TEST_F(StructureEditor, TheElementPickerSetsTheSymbol) {
  phase->sites_.add(NewSite("Na", "M1", 0, 0, 0));
  SiteOf(*phase, 0)->flags_ |= XSite::OWN_LOOK;
  Make();
  Select(0);
  auto pick = [&](int z) {
    bool picked = false;
    wxTheApp->CallAfter([&] {
      for (wxWindow *w : wxTopLevelWindows)
        if (DlgPeriodicTable *d = dynamic_cast<DlgPeriodicTable *>(w)) {
          if (!d->IsModal()) continue;
          picked = true;
          EXPECT_EQ(d->GetTitle(), "Periodic Table");
          wxWindow *b = d->FindWindow(DlgPeriodicTable::IdOfElement(z));
          wxCommandEvent e(wxEVT_BUTTON, b->GetId());
          e.SetEventObject(b);
          b->GetEventHandler()->ProcessEvent(e);
        }
    });
    wxWindow *button = editor->FindWindow(Editor::ID_SYMBOL_BUTTON);
    wxCommandEvent e(wxEVT_BUTTON, Editor::ID_SYMBOL_BUTTON);
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
    EXPECT_TRUE(picked);
  };
  pick(11);  // Na again: the site keeps its own look
  EXPECT_TRUE(SiteOf(*phase, 0)->flags_ & XSite::OWN_LOOK);
  pick(26);
  EXPECT_STREQ(SiteOf(*phase, 0)->symbol_, "Fe");
  EXPECT_FALSE(SiteOf(*phase, 0)->flags_ & XSite::OWN_LOOK);
  EXPECT_EQ(editor->GetSymbolField()->GetValue(), "Fe");
  EXPECT_EQ(Cell(SiteOf(*phase, 0), 0, 1), "Fe");
}

// ---- the page in the Edit Data dialog of a real main window

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";
const std::string kTwoPhases = NORIX_TEST_DATA_DIR "gui/LaCl3_ReS2_two_phases.cif";

int gAnswer = IO::DLG_YES;
int gQuestions = 0;
int Answer(int, const char *, const char *, ...) {
  gQuestions++;
  return gAnswer;
}

class EditDataStructure : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibraryOnce();
    quiet_.reset(new OutputCapture);
    savedDialog_ = IO::PrintDialog;
    IO::PrintDialog = Answer;
    gQuestions = 0;
    savedAsker_ = SaveQuestionAsker();
    SaveQuestionAsker() = [](const wxString &, const wxString &) {
      return static_cast<int>(wxNO);
    };
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(900, 700),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(100);
    ASSERT_TRUE(frame->OpenFile(File(), 0));
    doc = frame->GetCanvas()->GetDocument();
    ASSERT_NE(doc, nullptr);
    wxCommandEvent open(wxEVT_MENU, NorixFrame::ID_EDIT_STRUCTURE);
    frame->GetEventHandler()->ProcessEvent(open);
    Pump(50);
    dialog = dynamic_cast<DlgEdit *>(doc->dialogs_[DlgEdit::kKind]);
    ASSERT_NE(dialog, nullptr);
    page = dialog->GetPage();
    editor = page->GetStructureEditor();
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override {
    Editor::PhaseChooser() = nullptr;
    Editor::FileAsker() = nullptr;
    frame->GetCanvas()->SetDocument(nullptr);
    frame->GetNotebook()->documents_.clear();
    frame->Destroy();
    PumpUntil([this] { return !wxTopLevelWindows.Find(frame); });
    Pump(50);
    SaveQuestionAsker() = savedAsker_;
    IO::PrintDialog = savedDialog_;
    quiet_.reset();
  }
  // The file the dialog is opened on.
  virtual std::string File() { return kRockSalt; }
  void Press(wxWindow *window, int id) {
    wxWindow *button = window->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }

  NorixFrame *frame = nullptr;
  Document *doc = nullptr;
  DlgEdit *dialog = nullptr;
  DlgEditPage *page = nullptr;
  Editor *editor = nullptr;

 private:
  std::unique_ptr<OutputCapture> quiet_;
  IO::DialogFunc savedDialog_ = nullptr;
  SaveAsker savedAsker_;
};

TEST_F(EditDataStructure, SiteEditsReachTheDocumentWithOneUndoEntry) {
  EXPECT_EQ(dialog->GetSelectedPage(), DlgEdit::PAGE_STRUCTURE);
  Crystal *working = page->GetWorkingScene()->phases_[0];
  EXPECT_EQ(editor->GetPhase(), working);
  ASSERT_EQ(editor->GetModel()->RowCount(), 2u);
  SaveScreenshot(dialog, "EditDataStructure_page");

  // Edit a cell, add a site, remove another: the document sees nothing yet.
  Crystal *original = doc->GetCurrent()->phases_[0];
  EXPECT_TRUE(editor->GetModel()->SetValueByRow(wxVariant("0.01"), 0, 3));
  editor->GetCtrl()->Select(editor->GetModel()->GetItem(1));
  editor->RefreshDetails(nxDataViewEditList::REFRESH_SELECTION);
  EXPECT_EQ(editor->GetLabelField()->GetValue(), "Cl1");
  wxCommandEvent none;
  editor->AddItem(none);  // a copy of Cl1
  editor->GetCtrl()->Select(editor->GetModel()->GetItem(1));
  editor->DeleteSelected(none);
  ASSERT_EQ(working->sites_.size(), 2u);
  EXPECT_EQ(original->sites_.size(), 2u);
  EXPECT_EQ(original->sites_[0]->xyz_[0], 0.0f);

  const int undo = doc->MaxUndoLevel();
  Press(dialog, wxID_APPLY);
  Pump(20);
  Crystal *applied = doc->GetCurrent()->phases_[0];
  ASSERT_EQ(applied->sites_.size(), 2u);
  EXPECT_FLOAT_EQ(applied->sites_[0]->xyz_[0], 0.01f);
  EXPECT_STREQ(applied->sites_[1]->label_, "Cl1");
  EXPECT_EQ(doc->MaxUndoLevel(), undo + 1);
  // The page goes on editing the working copy, not the document.
  EXPECT_EQ(editor->GetPhase(), working);
}

// Apply compares the working copy as the native file writes it: the
// writer's note on a label it writes changed (a blank) is no news there,
// since nothing is saved. It was printed at every Apply.
TEST_F(EditDataStructure, ALabelWithABlankIsAppliedWithoutTheWritersNote) {
  page->GetWorkingScene()->phases_[0]->sites_[1]->SetLabel("Cl 1");
  OutputCapture::out().clear();
  Press(dialog, wxID_APPLY);
  Pump(20);
  EXPECT_STREQ(doc->GetCurrent()->phases_[0]->sites_[1]->label_, "Cl 1");
  EXPECT_EQ(OutputCapture::out().find("cannot hold"), std::string::npos) << OutputCapture::out();
}

// Rock salt whose Na1 has "?" for its isotropic value and Cl1 a number.
class EditDataUnknownValue : public EditDataStructure {
 protected:
  std::string File() override {
    const std::string path = dir_.path() + "/unknown_u.cif";
    std::ofstream(path) << "data_NaCl\n"
                           "_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
                           "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                           "_symmetry_space_group_name_H-M 'F m -3 m'\n"
                           "loop_\n_atom_site_label\n_atom_site_type_symbol\n"
                           "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                           "_atom_site_U_iso_or_equiv\n"
                           "Na1 Na 0 0 0 ?\nCl1 Cl 0.5 0.5 0.5 0.0123\n";
    return path;
  }
  TempDir dir_;
};

// The unknown value stays unknown from the file through the page and OK
// into the document, and the written CIF says so; the known one is kept.
TEST_F(EditDataUnknownValue, StaysUnknownThroughOk) {
  Crystal *working = page->GetWorkingScene()->phases_[0];
  ASSERT_EQ(working->sites_.size(), 2u);
  ASSERT_TRUE(working->sites_[0]->flags_ & kSiteIsoNotGiven);
  editor->GetCtrl()->Select(editor->GetModel()->GetItem(0));
  editor->RefreshDetails(nxDataViewEditList::REFRESH_SELECTION);
  EXPECT_EQ(editor->GetIsoField()->GetValue(), "");
  EXPECT_EQ(Cell(working->sites_[0], 0, 7), "?");
  EXPECT_EQ(Cell(working->sites_[1], 1, 7), "0.0123");
  SaveScreenshot(dialog, "EditDataStructure_unknown_value");
  // An edit elsewhere in the site is committed with it.
  EXPECT_TRUE(editor->GetModel()->SetValueByRow(wxVariant("0.01"), 0, 3));
  Press(dialog, wxID_OK);
  Pump(50);
  Crystal *applied = doc->GetCurrent()->phases_[0];
  ASSERT_EQ(applied->sites_.size(), 2u);
  EXPECT_FLOAT_EQ(applied->sites_[0]->xyz_[0], 0.01f);
  EXPECT_TRUE(applied->sites_[0]->flags_ & kSiteIsoNotGiven);
  EXPECT_FALSE(applied->sites_[1]->flags_ & kSiteIsoNotGiven);

  const std::string out = dir_.path() + "/written.cif";
  ASSERT_EQ(exportCIFfile(out, *doc->GetCurrent()), 0);
  std::ifstream in(out);
  std::string line, na, cl;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string label;
    words >> label;
    if (label == "Na1") na = line;
    if (label == "Cl1") cl = line;
  }
  EXPECT_NE(na.find(" ?"), std::string::npos) << na;
  EXPECT_NE(cl.find("0.0123"), std::string::npos) << cl;
}

// A "?" typed into Cl1's cell of the dialog's table takes its known value
// away through OK: the document's site is unknown, with the stand-in, and
// the written CIF says "?" for both sites.
TEST_F(EditDataUnknownValue, AQuestionMarkTypedReachesTheDocumentAndTheFile) {
  ASSERT_EQ(page->GetWorkingScene()->phases_[0]->sites_.size(), 2u);
  EXPECT_TRUE(editor->GetModel()->SetValueByRow(wxVariant("?"), 1, 7));
  Press(dialog, wxID_OK);
  Pump(50);
  Crystal *applied = doc->GetCurrent()->phases_[0];
  ASSERT_EQ(applied->sites_.size(), 2u);
  EXPECT_TRUE(applied->sites_[1]->flags_ & kSiteIsoNotGiven);
  EXPECT_FLOAT_EQ(applied->sites_[1]->isoDisp_, IsoStandIn(applied->isoIsB_));
  const std::string out = dir_.path() + "/written.cif";
  ASSERT_EQ(exportCIFfile(out, *doc->GetCurrent()), 0);
  std::ifstream in(out);
  int unknown = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string label;
    words >> label;
    if ((label == "Na1" || label == "Cl1") && line.find(" ?") != std::string::npos) unknown++;
  }
  EXPECT_EQ(unknown, 2);
}

TEST_F(EditDataStructure, ImportTakesTheChosenPhaseAndLinksTheFile) {
  Crystal *working = page->GetWorkingScene()->phases_[0];
  // The user keeps the second phase of the file.
  std::vector<std::string> offered;
  Editor::PhaseChooser() = [&](Scene &read) {
    for (unsigned long i = 0; i < read.phases_.size(); i++)
      offered.push_back(read.phases_[i]->title_);
    read.phases_.remove(0);
  };
  // A cancel at the lattice question changes nothing.
  gAnswer = IO::DLG_CANCEL;
  // The file dialog starts in the document's folder.
  wxString startedIn;
  std::string answer = kTwoPhases;
  Editor::FileAsker() = [&](const wxString &folder) {
    startedIn = folder;
    return wxString::FromUTF8(answer.c_str());
  };
  bool imported = editor->ImportSites();
  EXPECT_EQ(startedIn, wxString::FromUTF8(NORIX_DATA_DIR "examples/"));
  EXPECT_FALSE(imported);
  EXPECT_EQ(gQuestions, 1);
  EXPECT_EQ(offered.size(), 2u);
  EXPECT_EQ(working->sites_.size(), 2u);
  EXPECT_TRUE(working->importPath_.empty());
  EXPECT_FALSE(editor->GetLinkBox()->IsChecked());

  // Yes takes the file's cell too; through the page's button, which shows
  // every page again.
  gAnswer = IO::DLG_YES;
  Press(page, Editor::ID_IMPORT);
  EXPECT_EQ(working->importPath_, kTwoPhases) << OutputCapture::err() << OutputCapture::out();
  EXPECT_NEAR(working->cell_.cellParam_[0], 6.4191, 1e-4);  // the second phase's cell
  EXPECT_GT(working->sites_.size(), 2u);
  EXPECT_STREQ(working->sites_[0]->symbol_, "Re");
  EXPECT_EQ(editor->GetModel()->RowCount(), working->sites_.size());
  EXPECT_TRUE(editor->GetLinkBox()->IsChecked());
  EXPECT_EQ(editor->GetPathField()->GetValue(), wxString::FromUTF8(kTwoPhases.c_str()));
  EXPECT_FALSE(editor->GetNewButton()->IsEnabled());
  EXPECT_FALSE(editor->GetModel()->SetValueByRow(wxVariant("0.3"), 0, 3));
  SaveScreenshot(dialog, "EditDataStructure_imported");

  // A file that does not read changes nothing.
  answer = "/nonexistent/none.cif";
  EXPECT_FALSE(editor->ImportSites());
  EXPECT_EQ(working->importPath_, kTwoPhases);
  // Nor does a cancelled file dialog.
  answer.clear();
  EXPECT_FALSE(editor->ImportSites());
  EXPECT_EQ(working->importPath_, kTwoPhases);

  // The toolkit's file dialog when nothing stands in for it.
  Editor::FileAsker() = nullptr;
  wxTEST_DIALOG(imported = editor->ImportSites(),
                wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
  EXPECT_FALSE(imported);
}

// The file dialog of the import offers structure files only.
class CancelOpenDialog : public wxExpectModalBase<wxFileDialog, CancelOpenDialog> {
 protected:
  int OnInvoked(wxFileDialog *dialog) const override {
    EXPECT_EQ(dialog->GetWildcard(), StructureFileWildcard());
    return wxID_CANCEL;
  }
};

// The "Select data to read" dialog, answered by keeping the second phase.
class KeepSecondPhase : public wxExpectModalBase<wxDialog, KeepSecondPhase> {
 protected:
  int OnInvoked(wxDialog *dialog) const override {
    EXPECT_EQ(dialog->GetTitle(), "Select data to read");
    wxDataViewListCtrl *list = nullptr;
    for (wxWindow *child : dialog->GetChildren())
      if (!list) list = dynamic_cast<wxDataViewListCtrl *>(child);
    EXPECT_NE(list, nullptr);
    if (!list) return wxID_OK;
    EXPECT_EQ(list->GetItemCount(), 2);
    list->SetToggleValue(false, 0, 0);
    list->SetToggleValue(true, 1, 0);
    return wxID_OK;
  }
};

TEST_F(EditDataStructure, ImportOfSeveralPhasesAsksWhichToKeep) {
  Crystal *working = page->GetWorkingScene()->phases_[0];
  Editor::PhaseChooser() = nullptr;
  bool imported = false;
  wxTEST_DIALOG(imported = editor->ImportSites(), CancelOpenDialog());
  EXPECT_FALSE(imported);

  Editor::FileAsker() = [](const wxString &) { return wxString::FromUTF8(kTwoPhases.c_str()); };
  gAnswer = IO::DLG_YES;
  wxTEST_DIALOG(imported = editor->ImportSites(), KeepSecondPhase());
  EXPECT_TRUE(imported);
  EXPECT_NEAR(working->cell_.cellParam_[0], 6.4191, 1e-4);  // the second phase's cell
  EXPECT_STREQ(working->sites_[0]->symbol_, "Re");
}

}  // namespace
