// The plane table editor: its layout by option bits, the detail fields that
// keep the distance in angstrom and in units of d in step, the copies that
// replace an edited row (the old plane object, as an undo state holds it,
// never changes), the colour row, the best-plane button, and the table's
// cell functions (texts, edits, sorting).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "core/model/Crystal.h"
#include "core/model/Form.h"
#include "gui/common/Events.h"
#include "gui/tables/HKLPlaneTable.h"
#include "gui/tables/nxColorRenderer.h"
#include "gui/tables/nxDataViewHKLEditor.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/NumberWordCases.h"
#include "support/OutputCapture.h"

namespace {

Form *MakeForm(double h, double k, double l, double dist) {
  Form *f = new Form();
  f->hkl_[0] = h;
  f->hkl_[1] = k;
  f->hkl_[2] = l;
  f->dist_ = dist;
  f->colour_[0] = 10;
  f->colour_[1] = 20;
  f->colour_[2] = 30;
  f->colour_[3] = 40;
  f->flags_ = 0;
  return f;
}

// The user types `text` into a numeric field and leaves it.
void Type(nxTextCtrl *field, const wxString &text) {
  field->ChangeValue(text);
  wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
  leave.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(leave);
}

void Click(wxWindow *w, wxEventType type = wxEVT_BUTTON) {
  wxCommandEvent click(type, w->GetId());
  click.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(click);
}

double Number(nxTextCtrl *field) {
  double x = 0;
  field->GetValue().ToCDouble(&x);
  return x;
}

class PlaneTable : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // A cubic cell of edge 4 angstrom: |normal| of (1 0 0) is 0.25 per angstrom.
    phase = new Crystal(3);
    phase->AddRef();
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        phase->cell_.o2c_(i, j) = i == j ? 0.25 : 0.0;
        phase->cell_.c2o_(i, j) = i == j ? 4.0 : 0.0;
      }
    prototype = MakeForm(1, 1, 1, 0);
    prototype->w_ = 3.0;
    prototype->AddRef();
    panel->Bind(ValueChangedEvent, [this](wxCommandEvent &e) { changes.push_back(e.GetId()); });
    panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent &e) { clicks.push_back(e.GetId()); });
  }
  void TearDown() override {
    GuiTest::TearDown();
    planes.clear();
    Object::Release(prototype);
    Object::Release(phase);
  }
  nxDataViewHKLEditor *MakeEditor(unsigned flags) {
    callbacks = HKLPlaneTableCallbacks();
    nxDataViewHKLEditor *e =
        new nxDataViewHKLEditor(panel, 77, &callbacks, prototype, &planes, phase, flags);
    wxBoxSizer *s = new wxBoxSizer(wxVERTICAL);
    s->Add(e, 1, wxEXPAND);
    panel->SetSizer(s);
    panel->Layout();
    Pump();
    return e;
  }
  // Selects a row as the user does (the table reports the selection).
  void SelectRow(nxDataViewHKLEditor *e, int row) {
    const wxDataViewItem item = e->GetModel()->GetItem(row);
    e->GetCtrl()->Select(item);
    wxDataViewEvent ev(wxEVT_DATAVIEW_SELECTION_CHANGED, e->GetCtrl(), item);
    e->GetCtrl()->ProcessWindowEvent(ev);
  }

  Crystal *phase = nullptr;
  Form *prototype = nullptr;
  ObjVector<Form> planes;
  nxListCallbacks callbacks;
  std::vector<int> changes, clicks;
};

TEST_F(PlaneTable, OptionBitsChooseTheControlsAndColumns) {
  const struct {
    unsigned flags;
    bool colour, symmetry, bestPlane;
  } cases[] = {
      {0, false, false, true},
      {1, true, false, true},  // lattice planes
      {2, false, true, true},  // boundary planes
      {3, true, true, false},  // crystal forms
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flags);
    panel->DestroyChildren();
    nxDataViewHKLEditor *e = MakeEditor(c.flags);
    EXPECT_EQ(e->GetColourRow().IsBound(), c.colour);
    EXPECT_EQ(e->GetSymmetryBox() != nullptr, c.symmetry);
    EXPECT_EQ(e->GetBestPlaneButton() != nullptr, c.bestPlane);
    if (c.bestPlane) {
      EXPECT_EQ(e->GetBestPlaneButton()->GetId(), 1235);
      EXPECT_EQ(e->GetBestPlaneButton()->GetLabel(),
                "Calculate the best plane for the selected atoms");
    }
    if (c.symmetry) {
      EXPECT_EQ(e->GetSymmetryBox()->GetLabel(), "Apply symmetry operations");
    }
    wxDataViewCtrl *table = e->GetCtrl();
    ASSERT_EQ(table->GetColumnCount(), 7u);
    EXPECT_EQ(e->GetModel()->GetColumnCount(), 7u);
    const char *titles[] = {"No.", "h", "k", "l", "d (\xC3\x85)", "color", "sym."};
    for (unsigned k = 0; k < 7; k++)
      EXPECT_EQ(table->GetColumn(k)->GetTitle(), wxString::FromUTF8(titles[k])) << k;
    EXPECT_EQ(table->GetColumn(5)->IsHidden(), !c.colour);
    EXPECT_EQ(table->GetColumn(6)->IsHidden(), !c.symmetry);
    EXPECT_TRUE(table->GetColumn(1)->IsSortable());
    EXPECT_TRUE(table->GetColumn(4)->IsSortable());
    EXPECT_EQ(e->GetMultipleField()->GetToolTipText(), "d: interplanar spacing");
    // Nothing selected: the details are off, Delete too.
    EXPECT_FALSE(e->DetailsEnabled());
    EXPECT_FALSE(e->GetIndexField(0)->IsEnabled());
    EXPECT_FALSE(e->GetDeleteButton()->IsEnabled());
    // The prototype's distance follows its n: 3 / |(1 1 1) / 4|.
    EXPECT_NEAR(prototype->dist_, 3.0 / (std::sqrt(3.0) / 4.0), 1e-9);
  }
  SaveScreenshot(frame, "PlaneTable_forms_layout");
}

TEST_F(PlaneTable, DistanceAndMultipleOfDFollowEachOther) {
  planes.add(MakeForm(1, 0, 0, 2.0));
  nxDataViewHKLEditor *e = MakeEditor(1);
  Form *original = planes[0];
  original->AddRef();  // as an older undo state holds it
  SelectRow(e, 0);
  EXPECT_TRUE(e->DetailsEnabled());
  EXPECT_TRUE(e->GetDeleteButton()->IsEnabled());
  EXPECT_NEAR(Number(e->GetMultipleField()), 0.5, 1e-12);
  EXPECT_NEAR(prototype->w_, 0.5, 1e-12);
  EXPECT_NEAR(prototype->normal_[0], 0.25, 1e-12);
  EXPECT_EQ(prototype->colour_[1], 20);  // the colour row loaded the row's colour
  EXPECT_TRUE(changes.empty());          // a selection is no change

  Type(e->GetMultipleField(), "1");
  EXPECT_NEAR(Number(e->GetDistanceField()), 4.0, 1e-12);
  ASSERT_EQ(planes.size(), 1u);
  EXPECT_NE(planes[0], original);  // replaced by a copy
  EXPECT_NEAR(planes[0]->dist_, 4.0, 1e-12);
  EXPECT_NEAR(planes[0]->w_, 1.0, 1e-12);
  EXPECT_EQ(planes[0]->colour_[0], 10);
  EXPECT_NEAR(original->dist_, 2.0, 1e-12);  // the shared object is untouched
  EXPECT_NEAR(original->w_, 0.5, 1e-12);
  EXPECT_EQ(changes, std::vector<int>{77});

  // Indices and distance edits recompute n; (2 0 0) at 4 angstrom is n = 2.
  Type(e->GetIndexField(0), "2");
  EXPECT_NEAR(Number(e->GetMultipleField()), 2.0, 1e-12);
  EXPECT_EQ(planes[0]->hkl_[0], 2.0);
  Type(e->GetDistanceField(), "1");
  EXPECT_NEAR(planes[0]->w_, 0.5, 1e-12);
  EXPECT_EQ(changes, (std::vector<int>{77, 77, 77}));
  // The table shows the row's new values.
  wxVariant v;
  e->GetModel()->GetValueByRow(v, 0, 1);
  EXPECT_EQ(v.GetString(), "2");
  Object::Release(original);
}

TEST_F(PlaneTable, IndicesThatAreAllZeroAreRefused) {
  planes.add(MakeForm(1, 0, 0, 2.0));
  nxDataViewHKLEditor *e = MakeEditor(1);
  Form *row = planes[0];
  SelectRow(e, 0);
  OutputCapture out;
  Type(e->GetIndexField(0), "0");
  // A plane (0 0 0) has no spacing: n would be a division by zero.
  EXPECT_EQ(e->GetIndexField(0)->GetValue(), "1");
  EXPECT_EQ(prototype->hkl_[0], 1.0);
  EXPECT_EQ(planes[0], row);
  EXPECT_TRUE(changes.empty());
  EXPECT_NE(out.err().find("cannot all be zero"), std::string::npos);
  // The table refuses such an edit too, and text that is not a number.
  EXPECT_FALSE(e->GetModel()->SetValueByRow(wxVariant("0"), 0, 1));
  EXPECT_EQ(planes[0], row);
}

TEST_F(PlaneTable, TheColourRowEditsOnlyTheColourOfACopy) {
  planes.add(MakeForm(1, 0, 0, 2.0));
  planes[0]->flags_ = HKLPlane::EQUIVALENTS;
  nxDataViewHKLEditor *e = MakeEditor(3);
  Form *original = planes[0];
  original->AddRef();
  SelectRow(e, 0);
  EXPECT_TRUE(e->GetSymmetryBox()->GetValue());
  nxColourTool &row = e->GetColourRow();
  row.red->wxSpinCtrl::SetValue(200);
  wxSpinEvent spin(wxEVT_SPINCTRL, row.red->GetId());
  spin.SetEventObject(row.red);
  row.red->GetEventHandler()->ProcessEvent(spin);
  ASSERT_NE(planes[0], original);
  EXPECT_EQ(planes[0]->colour_[0], 200);
  EXPECT_EQ(planes[0]->colour_[3], 40);
  EXPECT_EQ(planes[0]->dist_, 2.0);
  EXPECT_EQ(planes[0]->flags_, HKLPlane::EQUIVALENTS);
  EXPECT_EQ(original->colour_[0], 10);
  EXPECT_EQ(changes, std::vector<int>{77});

  // The alpha slider too, and the colour chooser.
  Form *second = planes[0];
  wxCommandEvent open(wxEVT_BUTTON, row.alphaButton->GetId());
  open.SetEventObject(row.alphaButton);
  row.alphaButton->GetEventHandler()->ProcessEvent(open);
  wxSlider *slider = row.alphaButton->GetPopup()->GetSlider();
  slider->SetValue(255);
  wxScrollEvent drag(wxEVT_SCROLL_CHANGED, slider->GetId(), 255, wxVERTICAL);
  drag.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(drag);
  row.alphaButton->GetPopup()->Dismiss();
  EXPECT_NE(planes[0], second);
  EXPECT_EQ(planes[0]->colour_[3], 255);
  EXPECT_EQ(changes, (std::vector<int>{77, 77}));
  wxVariant packed;
  e->GetModel()->GetValueByRow(packed, 0, 5);
  EXPECT_EQ(packed.GetLong(), static_cast<long>(0xFF1E14C8));

  // The symmetry box goes into the flags of a copy.
  e->GetSymmetryBox()->SetValue(false);
  Click(e->GetSymmetryBox(), wxEVT_CHECKBOX);
  EXPECT_EQ(planes[0]->flags_ & HKLPlane::EQUIVALENTS, 0);
  EXPECT_EQ(original->flags_, HKLPlane::EQUIVALENTS);
  EXPECT_EQ(changes, (std::vector<int>{77, 77, 77}));
  SaveScreenshot(frame, "PlaneTable_colour_edit");
  Object::Release(original);
}

TEST_F(PlaneTable, WithoutASelectionTheDetailsEditThePrototypeThatNewAppends) {
  nxDataViewHKLEditor *e = MakeEditor(1);
  // Fields are disabled without a selection, but a commit still lands in
  // the prototype; the list is not touched.
  e->EnableDetails(true);
  Type(e->GetIndexField(2), "5");
  EXPECT_EQ(prototype->hkl_[2], 5.0);
  EXPECT_TRUE(planes.empty());
  EXPECT_TRUE(changes.empty());
  Click(e->GetNewButton());
  ASSERT_EQ(planes.size(), 1u);
  EXPECT_NE(planes[0], prototype);
  EXPECT_EQ(planes[0]->hkl_[2], 5.0);
  EXPECT_EQ(e->GetSelectedRow(), 0);
  EXPECT_TRUE(e->DetailsEnabled());
  EXPECT_EQ(changes, std::vector<int>{77});  // the rows changed
  EXPECT_TRUE(clicks.empty());               // "New" itself stays in the editor
}

TEST_F(PlaneTable, TheBestPlaneButtonGoesToTheDialogAndCopiesNothing) {
  planes.add(MakeForm(1, 0, 0, 2.0));
  nxDataViewHKLEditor *e = MakeEditor(1);
  Form *row = planes[0];
  SelectRow(e, 0);
  Click(e->GetBestPlaneButton());
  EXPECT_EQ(clicks, std::vector<int>{1235});
  EXPECT_EQ(planes[0], row);
  EXPECT_TRUE(changes.empty());
}

TEST_F(PlaneTable, CellFunctionsShowEditAndSortPlanes) {
  planes.add(MakeForm(1, 0, 0, 2.5));
  planes.add(MakeForm(-1, 2, 0, 1.0));
  planes.add(MakeForm(0, 0, 1, 3.0));
  planes[1]->flags_ = HKLPlane::EQUIVALENTS;
  const struct {
    unsigned row, column;
    std::string text;
  } texts[] = {{0, 0, "1"}, {2, 0, "3"}, {1, 1, "-1"}, {1, 2, "2"}, {0, 4, "2.5"}};
  for (const auto &t : texts) {
    wxVariant v;
    HKLPlaneTableGetValue(planes[t.row], phase, v, t.row, t.column);
    EXPECT_EQ(v.GetString(), t.text) << t.row << "," << t.column;
  }
  wxVariant v;
  HKLPlaneTableGetValue(planes[0], phase, v, 0, 5);
  EXPECT_EQ(v.GetLong(), 10 | 20 << 8 | 30 << 16 | 40 << 24);
  HKLPlaneTableGetValue(planes[1], phase, v, 1, 6);
  EXPECT_TRUE(v.GetBool());

  // Edits go into copies; text that is no finite number is refused.
  Form *first = planes[0];
  for (const char *bad : {"abc", "", "nan", "inf", "1e999"})
    EXPECT_FALSE(HKLPlaneTableSetValue(&planes, phase, wxVariant(bad), 0, 4)) << bad;
  EXPECT_FALSE(HKLPlaneTableSetValue(&planes, phase, wxVariant("2"), 0, 0));  // the number
  EXPECT_FALSE(HKLPlaneTableSetValue(&planes, phase, wxVariant("2"), 7, 1));  // no such row
  EXPECT_EQ(planes[0], first);
  EXPECT_TRUE(HKLPlaneTableSetValue(&planes, phase, wxVariant(" 4 "), 0, 4));
  EXPECT_NE(planes[0], first);
  EXPECT_EQ(planes[0]->dist_, 4.0);
  EXPECT_NEAR(planes[0]->w_, 1.0, 1e-12);  // n follows
  EXPECT_TRUE(HKLPlaneTableSetValue(&planes, phase, wxVariant(0x01020304L), 0, 5));
  EXPECT_EQ(planes[0]->colour_[0], 4);
  EXPECT_EQ(planes[0]->colour_[3], 1);
  EXPECT_TRUE(HKLPlaneTableSetValue(&planes, phase, wxVariant(true), 0, 6));
  EXPECT_EQ(planes[0]->flags_, HKLPlane::EQUIVALENTS);

  auto order = [&] {
    std::vector<double> d;
    for (unsigned long i = 0; i < planes.size(); i++) d.push_back(planes[i]->dist_);
    return d;
  };
  HKLPlaneTableSort(&planes, 4, true);
  EXPECT_EQ(order(), (std::vector<double>{1.0, 3.0, 4.0}));
  HKLPlaneTableSort(&planes, 1, false);  // h descending: 1, 0, -1
  EXPECT_EQ(order(), (std::vector<double>{4.0, 3.0, 1.0}));
  HKLPlaneTableSort(&planes, 0, true);  // the number column does not sort
  EXPECT_EQ(order(), (std::vector<double>{4.0, 3.0, 1.0}));
  planes[1]->dist_ = std::nan("");
  HKLPlaneTableSort(&planes, 4, true);  // a broken distance goes last
  EXPECT_EQ(planes[0]->dist_, 1.0);
  EXPECT_TRUE(std::isnan(planes[2]->dist_));
}

// A typed distance or index is a decimal number: "0x1p2" was a distance
// of 4.
TEST_F(PlaneTable, CellEditsTakeDecimalNumbersOnly) {
  planes.add(MakeForm(1, 0, 0, 2.5));
  for (const NumberWordCase &c : kNumberWordCases) {
    SCOPED_TRACE(c.word);
    for (unsigned column : {1u, 4u}) {
      EXPECT_EQ(HKLPlaneTableSetValue(&planes, phase, wxVariant(c.word), 0, column), c.number);
      if (c.number) {
        EXPECT_EQ(column == 1 ? planes[0]->hkl_[0] : planes[0]->dist_, c.value);
      }
    }
  }
}

}  // namespace
